#pragma once

#include "foundation/frmSTDDialog.h"
#include "foundation/zGrid.h"

#include <memory>

class QLabel;
class QPushButton;
class TCRVNamedObjectsList;
class TCRVRepositoryChangesList;
class TCRVRepositoryMergeChange;
class TCRVRepositoryMerger;

// The hard conflicts of a commit; only the resolution is edited.
class TCRVConflictsGrid : public TCRVGrid
{
    Q_OBJECT
public:
    TCRVConflictsGrid(QWidget* Owner, TCRVNamedObjectsList* Conflicts);
};

// Chooses for each hard conflict which version goes into the merged project. Cancel leaves the
// resolutions as they were when the dialog opened.
class TFormResolveRepositoryConflicts : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormResolveRepositoryConflicts(QWidget* Owner, TCRVRepositoryMerger* Merger, TCRVRepositoryChangesList* Changes);
    ~TFormResolveRepositoryConflicts() override;

    QLabel* lInformation;
    TCRVConflictsGrid* Grid;
    QPushButton* bKeepAllLocal;
    QPushButton* bKeepAllRepository;
    QPushButton* bConflictDetails;

    void AfterShow() override;
    void SaveSettings() override;
    void done(int Result) override;
    void KeepAll(const QString& Resolution);
    void ShowDetails();

private:
    TCRVRepositoryMerger* m_Merger;       // not owned
    TCRVRepositoryChangesList* m_Changes; // not owned
    std::unique_ptr<TCRVNamedObjectsList> m_Conflicts;
    // The resolutions as the dialog found them, restored on Cancel.
    QList<QPair<TCRVRepositoryMergeChange*, QString>> m_Original;
};

// Shows the two versions of one conflicting object side by side.
class TFormRepositoryConflictDetails : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormRepositoryConflictDetails(QWidget* Owner, TCRVRepositoryMergeChange* Change);

    class TCRVXMLGrid* StatusGrid;
    class TCRVXMLGrid* LeftGrid;
    class TCRVXMLGrid* RightGrid;
    QLabel* lLocalName;
    QLabel* lRepositoryName;

    void AfterShow() override;
    // The details text the grids show, and the longest line's length.
    static QString DetailsText(const TCRVRepositoryMergeChange& Change, int& LongestLine);

private:
    TCRVRepositoryMergeChange* m_Change; // not owned
};

// True when closed with OK.
bool ShowResolveConflicts(TCRVRepositoryMerger* Merger, TCRVRepositoryChangesList* Changes);
void ShowConflictDetails(TCRVRepositoryMerger* Merger, TCRVRepositoryMergeChange* Change);
// Makes the commit dialog's "Resolve conflicts..." open this dialog.
void InstallResolveConflicts();
