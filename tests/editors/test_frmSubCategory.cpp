/*
 * Exercises the subcategory editor: the parent and child entities it shows as buttons, the fields
 * it stores, its refusal of a wrong number of parents, and the saved project. The fixture's
 * subcategory starts without connections, and the editor demands exactly one parent, so a test
 * that wants the dialog first links an entity with Connect. EditSub goes through
 * EditorCalls.EditSubCategory and hands the shown form to a callback that must close it. The last
 * test also edits a stamp, so both kinds of edit pass through one save and reopen.
 */
#include "editors/frmStampProperties.h"
#include "editors/frmSubCategory.h"

#include "foundation/zErrors.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

class SubCategoryEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Sub = Model()->AddNew<TCRVSubCategory>();
        Sub->SetName(QStringLiteral("KIND"));
        Sub->Note = QStringLiteral("note");
        ID = Sub->ID();
    }
    TCRVEntity* AddEntity(const QString& Name, const QString& Schema = QString())
    {
        auto* entity = Model()->AddNew<TCRVEntity>();
        entity->SetName(Name);
        entity->Schema = Schema;
        return entity;
    }
    // The direction matters: an entity given as Parent becomes the parent of the subcategory, one
    // given as Child becomes one of its children.
    void Connect(TCRVNamedObject* Parent, TCRVNamedObject* Child)
    {
        auto* connection = Model()->AddNew<TCRVConnection>();
        connection->SetParentObjectID(Parent->ID());
        connection->SetChildObjectID(Child->ID());
    }
    bool EditSub(const std::function<void(TFormSubCategory*)>& Drive)
    {
        return Edit<TFormSubCategory>([this] { return EditorCalls.EditSubCategory(Sub); }, Drive);
    }
    static QStringList Captions(QGroupBox* Box)
    {
        QStringList captions;
        // findChildren follows the order of the child objects. The expected captions and the index
        // used for clicking a button both rely on that order.
        for (QPushButton* b : Box->findChildren<QPushButton*>())
            captions << b->text();
        return captions;
    }
    TCRVSubCategory* Current() const { return static_cast<TCRVSubCategory*>(Model()->GetObjectByID(ID)); }

    TCRVSubCategory* Sub = nullptr;
    qint32 ID = 0;
};

} // namespace

TEST_F(SubCategoryEditorTest, ShowsTheParentAndTheChildrenWithTheirSchemaWhereNamesRepeat)
{
    ASSERT_TRUE(EditorCalls.EditSubCategory);
    Connect(AddEntity(QStringLiteral("PARTY")), Sub);
    // Only ORDERS occurs twice, so only its two captions get the schema. PERSON has the schema "a"
    // as well but is shown bare.
    for (const auto& [name, schema] : {std::pair{"ORDERS", "a"}, {"ORDERS", "b"}, {"PERSON", "a"}, {"FIRM", ""}})
        Connect(Sub, AddEntity(QString::fromLatin1(name), QString::fromLatin1(schema)));
    EditSub([](TFormSubCategory* F) {
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit subcategory : KIND"));
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsGeneral);
        EXPECT_EQ(F->eSubcategoryName->text(), QStringLiteral("KIND"));
        EXPECT_EQ(F->memNote->toPlainText(), QStringLiteral("note"));
        EXPECT_EQ(Captions(F->gpParent), QStringList{"PARTY"});
        EXPECT_EQ(Captions(F->gpChildren), (QStringList{"ORDERS (a)", "ORDERS (b)", "PERSON", "FIRM"}));
        EXPECT_GE(F->gpChildren->minimumHeight(), 144);
        EXPECT_EQ(F->height(), 346);
        // A button opens that entity's editor on its attributes page, over this dialog.
        TCRVEntity* opened = nullptr;
        int page = -1;
        // This replaces the real entity editor: it records the arguments and returns false, so no
        // second dialog opens. It captures locals by reference and may only be called while this
        // callback runs.
        EditorCalls.EditEntity = [&](TCRVEntity* E, TCRVNamedObject*, QList<TCRVEntity*>&, int, int Page) {
            opened = E;
            page = Page;
            return false;
        };
        // Index 2 is PERSON, after ORDERS (a) and ORDERS (b) at 0 and 1.
        QTest::mouseClick(F->gpChildren->findChildren<QPushButton*>().at(2), Qt::LeftButton);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetName(), QStringLiteral("PERSON"));
        EXPECT_EQ(page, 1);
        EXPECT_TRUE(F->isVisible());
        F->reject();
    });
}

TEST_F(SubCategoryEditorTest, OKStoresNameNoteAndToDoInOneUndoStep)
{
    Connect(AddEntity(QStringLiteral("PARTY")), Sub);
    const int before = UndoList->Count();
    EXPECT_TRUE(EditSub([](TFormSubCategory* F) {
        // The blanks around the name are trimmed on the way to the model, which ends up with
        // "TYPE".
        F->eSubcategoryName->setText(QStringLiteral("  TYPE "));
        F->PageControl->setCurrentWidget(F->tsNote);
        // Turning to the page has to move the focus into its memo, so that typing can start at
        // once.
        EXPECT_EQ(F->focusWidget(), F->memNote);
        F->memNote->setPlainText(QStringLiteral("new note"));
        F->PageControl->setCurrentWidget(F->tsToDo);
        QTest::keyClicks(F->memToDo, QStringLiteral("check"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_EQ(Sub->GetName(), QStringLiteral("TYPE"));
    EXPECT_EQ(Sub->Note, QStringLiteral("new note"));
    EXPECT_EQ(Sub->ToDo, QStringLiteral("check"));
    ASSERT_EQ(UndoList->Count(), before + 1);
    Undo();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetName(), QStringLiteral("KIND"));
    EXPECT_EQ(Current()->Note, QStringLiteral("note"));
    EXPECT_TRUE(Current()->ToDo.isEmpty());
}

TEST_F(SubCategoryEditorTest, ASubcategoryWithoutExactlyOneParentIsRefused)
{
    const QString message = QStringLiteral(
        "Sub-Category \"KIND\" is corrupt. The Sub Category must have and can only have one parent entity.");
    // The parents add up over the rounds: the first adds none, the second adds P0 and P1, which
    // makes two. A further number in this list would come on top of those.
    for (int parents : {0, 2}) {
        for (int i = 0; i < parents; ++i)
            Connect(AddEntity(QStringLiteral("P%1").arg(i)), Sub);
        try {
            // Called directly instead of through EditSub, because the error is expected in place
            // of a dialog and a callback would have nothing to drive.
            EditorCalls.EditSubCategory(Sub);
            ADD_FAILURE() << parents << " parents opened the editor";
        } catch (const ECRVError& E) {
            EXPECT_EQ(E.Message(), message) << parents;
        }
        // The throw must not leave a dialog open behind it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(SubCategoryEditorTest, TheEditsOfStampAndSubcategoryComeBackFromTheSavedProject)
{
    // Without this parent the editor would throw instead of opening.
    Connect(AddEntity(QStringLiteral("PARTY")), Sub);
    auto* stamp = Model()->AddNew<TCRVStamp>();
    stamp->SetName(QStringLiteral("Title"));
    // The ID is what carries over: after the reopen both objects are fetched anew, and the old
    // pointers are not used again.
    const qint32 stampID = stamp->ID();
    ASSERT_TRUE(EditSub([](TFormSubCategory* F) {
        F->eSubcategoryName->setText(QStringLiteral("TYPE"));
        F->memToDo->setPlainText(QStringLiteral("review"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    ASSERT_TRUE(Edit<TFormStampProperties>([&] { return EditorCalls.EditStampProperties(stamp); },
                                           [](TFormStampProperties* F) {
                                               // This sets the right list directly instead of
                                               // moving items. The order, Diagram Name before
                                               // Author, has to survive the saving too.
                                               F->DualList->SetRightItems({"Diagram Name", "Author"});
                                               GuiTest::ClickButton(F, QStringLiteral("OK"));
                                           }));
    SaveAndReopen(QStringLiteral("edited.tvk"));
    // Stops here when the reopen failed, since the lookups below need the loaded model.
    if (HasFatalFailure())
        return;
    auto* sub = static_cast<TCRVSubCategory*>(Model()->GetObjectByID(ID));
    auto* savedStamp = static_cast<TCRVStamp*>(Model()->GetObjectByID(stampID));
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(savedStamp, nullptr);
    EXPECT_EQ(sub->GetName(), QStringLiteral("TYPE"));
    EXPECT_EQ(sub->ToDo, QStringLiteral("review"));
    EXPECT_EQ(savedStamp->Properties, (QStringList{"Diagram Name", "Author"}));
}
