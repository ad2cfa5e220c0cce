#pragma once

#include "foundation/frmSTDDialog.h"
#include "foundation/zGrid.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TCRVNamedObjectsList;
class TCRVRepository;

// The repository projects with their local state; no cell is edited.
class TCRVProjectsGrid : public TCRVGrid
{
    Q_OBJECT
public:
    TCRVProjectsGrid(QWidget* Owner, TCRVNamedObjectsList* Projects);
};

// Picks a repository project to open; also shows its history and deletes it.
class TFormRepositoryProjects : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormRepositoryProjects(QWidget* Owner, TCRVRepository* Repository);
    ~TFormRepositoryProjects() override;

    QLabel* lInformation;
    QLabel* lProjects;
    TCRVProjectsGrid* Grid;
    QPushButton* bOpenProject;
    QPushButton* bProjectHistory;
    QPushButton* bDeleteProject;
    QLabel* lAdministration;
    // The chosen project's file name; empty until Open.
    QString FileName;

    void LoadSettings() override;
    void LoadProjects();
    void OpenProject();
    void ShowHistory();
    void DeleteProject();

private:
    TCRVNamedObject* RequireFocusedRow() const;

    TCRVRepository* m_Repository; // not owned
    std::unique_ptr<TCRVNamedObjectsList> m_Projects;
};

// The history dialog of a project; registered by its unit.
extern std::function<void(TCRVRepository* Repository, const QString& FileName)> ShowRepositoryProjectHistoryHandler;

// After a login, the dialog; FileName receives the chosen project, empty when none.
void ShowRepositoryProjects(TCRVRepository* Repository, QString& FileName);
