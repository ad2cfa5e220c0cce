// The commit dialog: its grid of changes and the OK button that waits for every hard conflict.
#include "repository/frmCommitChanges.h"

#include "repository/zRepositoryMerger.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The list takes ownership of the change through the move, so the returned pointer is a plain view
// of it, to be used only while Changes is alive and never deleted by the caller.
TCRVRepositoryMergeChange* AddChange(TCRVRepositoryChangesList& Changes, const QString& Name, bool Hard)
{
    auto change = std::make_unique<TCRVRepositoryMergeChange>(nullptr);
    change->SetName(Name);
    change->ChangeDescription = u"Edited object"_s;
    change->ObjectTypeDescription = u"Entity"_s;
    change->IsHardConflict = Hard;
    if (Hard)
        change->ConflictDescription = u"Object edited but has been edited in the repository also."_s;
    return Changes.Add(std::move(change));
}

} // namespace

TEST(frmCommitChanges, OkWaitsForEveryHardConflict)
{
    TCRVRepositoryChangesList changes;
    AddChange(changes, u"Order"_s, false);
    TCRVRepositoryMergeChange* hard = AddChange(changes, u"Customer"_s, true);
    TCRVRepositoryMerger merger(nullptr);
    int asked = 0;
    // Replaces the dialog that resolves conflicts. Index 1 is Customer, the second change added,
    // so resolving that one entry must be enough to release the OK button.
    ShowResolveConflictsHandler = [&](TCRVRepositoryMerger* Merger, TCRVRepositoryChangesList* Changes) {
        ++asked;
        EXPECT_EQ(Merger, &merger);
        Changes->GetChange(1)->ConflictResolution = ResolutionKeepLocal;
        return true;
    };
    TFormCommitChanges form(nullptr, &changes, &merger);
    form.show();
    form.LoadSettings();
    EXPECT_EQ(form.windowTitle(), u"Commit changes"_s);
    EXPECT_EQ(form.bOK->text(), u"Commit changes"_s);
    EXPECT_EQ(form.Grid->RowCount(), 2);
    EXPECT_FALSE(form.bOK->isEnabled());
    EXPECT_TRUE(form.bResolveConflicts->isEnabled());
    // QRect::right() is the last column inside the button, hence the + 1. With x 100 and width 80
    // it returns 179, the button ends at 180, and OK has to start at 185.
    EXPECT_EQ(form.bResolveConflicts->geometry().right() + 1, form.bOK->x() - 5);
    EXPECT_EQ(hard->GetPropertyValue(u"ConflictType"_s), u"Hard conflict (Unresolved)"_s);
    form.bResolveConflicts->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.bOK->isEnabled());
    EXPECT_FALSE(form.bResolveConflicts->isEnabled());
    EXPECT_EQ(hard->GetPropertyValue(u"ConflictType"_s), u"Hard conflict (Resolved)"_s);
    // The handler is a global holding references to this test's locals, so it must be cleared
    // before they go out of scope.
    ShowResolveConflictsHandler = nullptr;
}

// With an empty list no hard conflict is open, so OK is enabled at once and there is nothing to
// resolve.
TEST(frmCommitChanges, NoChangesStillCommits)
{
    TCRVRepositoryChangesList changes;
    TCRVRepositoryMerger merger(nullptr);
    TFormCommitChanges form(nullptr, &changes, &merger);
    form.show();
    form.LoadSettings();
    EXPECT_EQ(form.Grid->RowCount(), 0);
    EXPECT_TRUE(form.bOK->isEnabled());
    EXPECT_FALSE(form.bResolveConflicts->isEnabled());
}
