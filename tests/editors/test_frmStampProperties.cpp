/*
 * Works the stamp editor by keyboard and mouse and checks the stamp's name and its ordered list of
 * visible items. The dialog is reached through EditorCalls.EditStampProperties inside the Edit
 * helper, and an accepted edit becomes one undo step. The right-hand list is what gets stored in
 * Properties; the left-hand list holds the remaining items.
 */
#include "editors/frmStampProperties.h"

#include "model/zDiagramObjects.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

class StampEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Stamp = Model()->AddNew<TCRVStamp>();
        Stamp->SetName(QStringLiteral("Title"));
        Stamp->Properties = {QStringLiteral("Author"), QStringLiteral("Project Name")};
        ID = Stamp->ID();
    }
    bool EditStamp(const std::function<void(TFormStampProperties*)>& Drive)
    {
        return Edit<TFormStampProperties>([this] { return EditorCalls.EditStampProperties(Stamp); }, Drive);
    }
    static QStringList Items(QListWidget* List)
    {
        QStringList items;
        for (int i = 0; i < List->count(); ++i)
            items << List->item(i)->text();
        return items;
    }
    static void Move(TFormStampProperties* F, QListWidget* From, const QString& Item, QAbstractButton* Button)
    {
        // The selection is cleared first, as anything still selected would move along. Item has to
        // be in From, because first() needs a result that is not empty.
        From->clearSelection();
        From->findItems(Item, Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    // The cast is unchecked, so ID must belong to a stamp. A null result passes through, and the
    // undo test asserts on it before use.
    TCRVStamp* Current() const { return static_cast<TCRVStamp*>(Model()->GetObjectByID(ID)); }

    TCRVStamp* Stamp = nullptr;
    qint32 ID = 0;
};

} // namespace

TEST_F(StampEditorTest, OpensWithTheHiddenItemsLeftAndTheShownOnesInTheirOrder)
{
    ASSERT_TRUE(EditorCalls.EditStampProperties);
    EditStamp([](TFormStampProperties* F) {
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit Stamp : Title"));
        EXPECT_EQ(F->eName->text(), QStringLiteral("Title"));
        // The setup shows two of the seven items, so the other five are expected here.
        EXPECT_EQ(Items(F->DualList->FirstList),
                  (QStringList{"Created", "Modified", "Copyright", "Target DBMS", "Diagram Name"}));
        EXPECT_EQ(Items(F->DualList->SecondList), (QStringList{"Author", "Project Name"}));
        EXPECT_EQ(F->focusWidget(), F->eName);
        F->reject();
    });
}

TEST_F(StampEditorTest, OKStoresNameAndItemsInOneUndoStep)
{
    const int before = UndoList->Count();
    const bool ok = EditStamp([](TFormStampProperties* F) {
        // End puts the caret behind the text and drops any selection, so the typing appends to
        // "Title" instead of replacing it.
        QTest::keyClick(F->eName, Qt::Key_End);
        QTest::keyClicks(F->eName, QStringLiteral(" Block"));
        Move(F, F->DualList->FirstList, QStringLiteral("Target DBMS"), F->DualList->RightButton);
        Move(F, F->DualList->SecondList, QStringLiteral("Author"), F->DualList->LeftButton);
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Stamp->GetName(), QStringLiteral("Title Block"));
    // Target DBMS joins at the end of the right list, giving Author, Project Name, Target DBMS;
    // then Author leaves and the other two keep their order.
    EXPECT_EQ(Stamp->Properties, (QStringList{"Project Name", "Target DBMS"}));
    ASSERT_EQ(UndoList->Count(), before + 1);
    Undo();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetName(), QStringLiteral("Title"));
    EXPECT_EQ(Current()->Properties, (QStringList{"Author", "Project Name"}));
}

TEST_F(StampEditorTest, BadInputIsRefusedAndNothingIsStored)
{
    // The first case breaks both rules and expects the name message, so the name is tested before
    // the items. Three blanks count as an empty name.
    const struct
    {
        const char* Name;
        bool EmptyRight;
        const char* Message;
    } cases[] = {
        {"   ", true, "Stamp name may not be empty."},
        {"   ", false, "Stamp name may not be empty."},
        {"New", true, "At least one item should be visible."},
    };
    const int before = UndoList->Count();
    for (const auto& c : cases) {
        QString message;
        const bool ok = EditStamp([&](TFormStampProperties* F) {
            F->eName->setText(QString::fromLatin1(c.Name));
            if (c.EmptyRight)
                QTest::mouseClick(F->DualList->AllLeftButton, Qt::LeftButton);
            message = PressOKExpectingRefusal(F);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, QString::fromLatin1(c.Message)) << c.Name;
        // Checked in every round, because the next one opens the editor on the same stamp and
        // relies on its old values.
        EXPECT_EQ(Stamp->GetName(), QStringLiteral("Title"));
        EXPECT_EQ(Stamp->Properties, (QStringList{"Author", "Project Name"}));
    }
    EXPECT_EQ(UndoList->Count(), before);
}
