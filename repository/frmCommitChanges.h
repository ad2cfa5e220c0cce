#pragma once

#include "foundation/frmSTD.h"
#include "foundation/zGrid.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TCRVRepository;
class TCRVRepositoryChangesList;
class TCRVRepositoryMerger;

// The grid of the commit's changes; nothing in it is edited.
class TCRVChangesGrid : public TCRVGrid
{
    Q_OBJECT
public:
    explicit TCRVChangesGrid(QWidget* Owner, TCRVRepositoryChangesList* Changes);
};

// The commit dialog: the changes with their conflicts and the comment. OK stays disabled while a
// hard conflict has no resolution.
class TFormCommitChanges : public TFormSTD
{
    Q_OBJECT
public:
    TFormCommitChanges(QWidget* Owner, TCRVRepositoryChangesList* Changes, TCRVRepositoryMerger* Merger);

    QLabel* lInformation;
    TCRVChangesGrid* Grid;
    QLabel* lComments;
    QPlainTextEdit* memChangeComment;
    QPushButton* bResolveConflicts;

    void LoadSettings() override;
    void RefreshState();

private:
    TCRVRepositoryChangesList* m_Changes;
    TCRVRepositoryMerger* m_Merger;
};

// The conflict dialog that "Resolve conflicts..." opens; registered by its unit. True when the
// user confirmed resolutions.
extern std::function<bool(TCRVRepositoryMerger* Merger, TCRVRepositoryChangesList* Changes)> ShowResolveConflictsHandler;
// Makes the user log in when nobody is; registered by the login dialog's unit. False when cancelled.
extern std::function<bool(TCRVRepository* Repository)> EnsureRepositoryLoginHandler;

// A header click sorts the grid by that column; the same column again toggles the order.
void SortGridOnHeaderClick(TCRVGrid* Grid);

// Commits the active repository project's changes; true when committed, false when cancelled.
bool CommitActiveProjectChanges(TCRVRepository* Repository);
