#pragma once

#include "foundation/frmSTDDialog.h"
#include "foundation/zGrid.h"

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCRVDataDictionary;
class TCRVDifferences;
class TCRVNamedObjectsList;
class TCRVRepository;

// The versions of one repository project; no cell is edited.
class TCRVProjectVersionsGrid : public TCRVGrid
{
    Q_OBJECT
public:
    TCRVProjectVersionsGrid(QWidget* Owner, TCRVNamedObjectsList* Versions);
};

// The versions of a repository project: comments, comparison, rollback and deletion.
class TFormRepositoryProjectHistory : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormRepositoryProjectHistory(QWidget* Owner, TCRVRepository* Repository, const QString& FileName);
    ~TFormRepositoryProjectHistory() override;

    QLabel* lInformation;
    TCRVProjectVersionsGrid* Grid;
    QTabWidget* PageControl;
    QPlainTextEdit* memComments;
    QPushButton* bCompareVersions;
    QPushButton* bRollback;
    QPushButton* bDeleteVersion;

    void LoadSettings() override;
    void LoadHistory();
    void FocusChanged();
    // Stores the memo's text as the selected version's comment when it changed.
    void CommentsExit();
    void CompareVersions();
    void CompareTwoVersions(int A, int B);
    void Rollback();
    void DeleteVersion();
    TCRVNamedObject* SelectedRow() const { return m_Selected; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool IsLatestVersion();
    int SelectedVersion() const;
    QString UserOfVersion(int Version) const;

    TCRVRepository* m_Repository; // not owned
    QString m_FileName;
    std::unique_ptr<TCRVNamedObjectsList> m_Versions;
    TCRVNamedObject* m_Selected = nullptr;
    bool m_MayUpdate = false;
};

// Shows the differences of two versions; registered by the comparison window's unit. Left and
// Right are the two models, the captions name each version and its user.
extern std::function<void(QWidget* Owner, const QString& LeftCaption, const QString& RightCaption,
                          TCRVDifferences& Differences, const TCRVDataDictionary& Left, const TCRVDataDictionary& Right)>
    ShowVersionDifferencesHandler;

// After a login, the history dialog of that project.
void ShowRepositoryProjectHistory(TCRVRepository* Repository, const QString& FileName);
// Makes the projects dialog's "Project history..." open this dialog.
void InstallRepositoryProjectHistory();
