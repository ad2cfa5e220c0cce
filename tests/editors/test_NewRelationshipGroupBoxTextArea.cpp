// The new-relationship, group box and text area dialogs, driven through their controls.
#include "editors/frmGroupBox.h"
#include "editors/frmNewRelationship.h"
#include "editors/frmTextArea.h"
#include "editors/zDiagramDialogs.h"

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/corvanithctrls.h"
#include "model/zDiagramObjects.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Fixture for the small edit dialogs, with helpers that put objects on the project's main diagram.
// The new-relationship dialog offers only entities shown there, so adding one to the model alone
// is not enough.
class SmallEditDialogsTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Before the main window is made, so its commands find the dialogs.
        InstallDiagramDialogs();
        EditorFixture::SetUp();
    }
    void TearDown() override
    {
        // The group box test puts lambdas in this hook that hold references to its own locals, so
        // the hook must be cleared before another test can call it.
        GroupBoxNameNumber = nullptr;
        EditorFixture::TearDown();
    }
    TCRVDiagram* Diagram() const { return Project()->Diagrams->GetMainDiagram(); }
    // Puts the object on the main diagram and returns its shape, which callers need in order to
    // set fonts and other looks that belong to the shape.
    TDGObject* Show(TCRVNamedObject* Object)
    {
        return Project()->Diagrams->AddObjectToDiagram(Object, Diagram());
    }
    // Makes an entity that is both in the model and on the diagram. Its single attribute is named
    // after it, so ORDERS gets ORDERS_ID.
    TCRVEntity* ShownEntity(const QString& Name, const QString& Schema)
    {
        TCRVEntity* e = AddEntityWithAttributes(Name, {Name + u"_ID"_s});
        e->Schema = Schema;
        Show(e);
        return e;
    }
    static QStringList Items(const QComboBox* Box)
    {
        QStringList items;
        for (int i = 0; i < Box->count(); ++i)
            items << Box->itemText(i);
        return items;
    }
};

TEST_F(SmallEditDialogsTest, NewRelationshipOffersTheDiagramsEntitiesAndRequiresBoth)
{
    // Two entities share the name ORDERS, so the dialog has to add the schema to tell them apart,
    // while customer is unique and is listed by name alone.
    ShownEntity(u"ORDERS"_s, u"b"_s);
    TCRVEntity* customer = ShownEntity(u"customer"_s, u"a"_s);
    TCRVEntity* orders = ShownEntity(u"ORDERS"_s, u"a"_s);
    // In the model but not on the diagram, so it must be absent from both lists.
    AddEntityWithAttributes(u"HIDDEN"_s, {u"ID"_s});
    qint32 parent = 0, child = 0;
    bool created = false;
    GuiTest::OnNextModal([&](QDialog* D) {
        auto* F = qobject_cast<TFormNewRelationship*>(D);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->windowTitle(), u"New relationship"_s);
        EXPECT_EQ(F->bOK->text(), u"Create"_s);
        EXPECT_FALSE(F->bHelp->isVisible());
        // Sorting ignores case: a plain character comparison would put the capital O of ORDERS
        // before the small c of customer. Equal names are ordered by schema.
        EXPECT_EQ(Items(F->cbParent), (QStringList{u"customer"_s, u"ORDERS (a)"_s, u"ORDERS (b)"_s}));
        EXPECT_EQ(Items(F->cbChild), Items(F->cbParent));
        EXPECT_EQ(F->cbParent->currentIndex(), -1);
        EXPECT_EQ(F->focusWidget(), F->cbParent);
        // Both entities are missing at this point, and the parent is reported first. The message
        // leaves the dialog open, so the same handler can go on to fill in the fields.
        EXPECT_EQ(PressExpectingMessage(F, u"Create"_s), u"Parent entity is required."_s);
        // Index 1 is "ORDERS (a)", the entity held in orders, and its ID is expected for both
        // results below.
        F->cbParent->setCurrentIndex(1);
        EXPECT_EQ(PressExpectingMessage(F, u"Create"_s), u"Child entity is required."_s);
        // One entity may be both.
        F->cbChild->setCurrentIndex(1);
        F->bOK->click();
    });
    created = ShowNewRelationshipDialog(parent, child);
    EXPECT_TRUE(created);
    EXPECT_EQ(parent, orders->ID());
    EXPECT_EQ(child, orders->ID());

    // Closing without creating must return false.
    GuiTest::OnNextModal([&](QDialog* D) { D->reject(); });
    EXPECT_FALSE(ShowNewRelationshipDialog(parent, child));
    (void)customer;
}

// Runs the menu command twice, first with the relationship editor confirmed and then cancelled,
// and compares the model and undo counts around each run.
TEST_F(SmallEditDialogsTest, NewRelationshipCommandDrawsItAndOpensItsEditor)
{
    TCRVEntity* customer = ShownEntity(u"CUSTOMER"_s, {});
    TCRVEntity* orders = ShownEntity(u"ORDERS"_s, {});
    // The parent needs a primary key, because its key attribute is what the relationship adds to
    // ORDERS as a foreign key.
    customer->AddToPrimaryKey(customer->GetAttribute(0));
    ASSERT_TRUE(Form()->mnuNewRelationship->isEnabled());
    // Confirmed first, so the cancelled one has an older action before it that must stay.
    for (const bool confirm : {true, false}) {
        const int relationships = Model()->Count();
        const int actions = UndoList->Count();
        TCRVRelationship* edited = nullptr;
        // Stands in for the relationship editor: it records which relationship was opened and
        // answers with confirm. It refers to variables of this loop pass, so each pass installs
        // its own.
        EditorCalls.EditRelationship = [&](TCRVRelationship* R, int, int) {
            edited = R;
            return confirm;
        };
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* F = qobject_cast<TFormNewRelationship*>(D);
            ASSERT_NE(F, nullptr);
            F->cbParent->setCurrentIndex(F->cbParent->findText(u"CUSTOMER"_s));
            F->cbChild->setCurrentIndex(F->cbChild->findText(u"ORDERS"_s));
            F->bOK->click();
        });
        Form()->mnuNewRelationship->trigger();
        // Lets queued events run before edited and the counts are read.
        GuiTest::Settle(30);
        ASSERT_NE(edited, nullptr) << confirm;
        if (!confirm) {
            // Cancelling takes back everything the command did: the object count and the undo
            // count are those from before this pass, and the top action is the one left by the
            // confirmed pass.
            EXPECT_EQ(Model()->Count(), relationships);
            EXPECT_EQ(UndoList->Count(), actions);
            EXPECT_EQ(UndoList->GetAction(0)->Caption, u"add relationship"_s);
            // The foreign key the drawing added went with it.
            EXPECT_EQ(orders->Attributes.Count(), 2);
            continue;
        }
        EXPECT_EQ(edited->GetParentEntity(), customer);
        EXPECT_EQ(edited->GetChildEntity(), orders);
        // A relationship drawn by this command starts as non-identifying.
        EXPECT_EQ(edited->RelationshipType, rtNonIdentifying);
        EXPECT_NE(Diagram()->FindControlByObjectID(edited->ID()), nullptr);
        // Drawing, the foreign key and the confirmed edit together add exactly one action. ORDERS
        // then has two attributes, its own ORDERS_ID and the foreign key.
        ASSERT_EQ(UndoList->Count(), actions + 1);
        EXPECT_EQ(UndoList->GetAction(0)->Caption, u"add relationship"_s);
        EXPECT_EQ(orders->Attributes.Count(), 2);
    }
    // One undo takes the drawn relationship and its foreign key away.
    const qint32 ordersID = orders->ID();
    Undo();
    // The entity is looked up again by its ID because undo may put a different object in its
    // place; the old pointer is not used after this.
    auto* restored = dynamic_cast<TCRVEntity*>(Model()->GetObjectByID(ordersID));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Attributes.Count(), 1);
    QList<TCRVNamedObject*> relationships;
    Model()->CollectOfClass(ClassOf<TCRVRelationship>(), relationships);
    EXPECT_TRUE(relationships.isEmpty());
}

TEST_F(SmallEditDialogsTest, GroupBoxCaptionAndItsName)
{
    auto* box = Model()->AddNew<TCRVGroupbox>();
    box->SetName(u"Area"_s);
    // An empty caption becomes the name at once, also when the dialog is cancelled.
    ASSERT_TRUE(EditorCalls.EditGroupBox);
    EXPECT_FALSE(Edit<TformGroupBox>([&] { return EditorCalls.EditGroupBox(box); },
                                     [](TformGroupBox* F) {
                                         EXPECT_EQ(F->windowTitle(), u"Edit groupbox : Area"_s);
                                         EXPECT_EQ(F->eCaption->text(), u"Area"_s);
                                         EXPECT_EQ(F->focusWidget(), F->eCaption);
                                         F->eCaption->setText(u"Changed"_s);
                                         F->reject();
                                     }));
    EXPECT_EQ(box->ObjectCaption, u"Area"_s);

    EXPECT_FALSE(Edit<TformGroupBox>([&] { return EditGroupBox(box); },
                                     [](TformGroupBox* F) {
                                         // A caption of blanks counts as empty and is refused, and
                                         // the stored caption stays as it was.
                                         F->eCaption->setText(u"   "_s);
                                         EXPECT_EQ(PressOKExpectingRefusal(F),
                                                   u"Caption of groupbox may not be empty."_s);
                                     }));
    EXPECT_EQ(box->ObjectCaption, u"Area"_s);

    EXPECT_TRUE(Edit<TformGroupBox>([&] { return EditGroupBox(box); },
                                    [](TformGroupBox* F) {
                                        // Blanks matter only to the emptiness check: the caption
                                        // is stored as typed, with its leading space, and the name
                                        // of the box does not follow it.
                                        F->eCaption->setText(u" Sales area"_s);
                                        F->bOK->click();
                                    }));
    EXPECT_EQ(box->ObjectCaption, u" Sales area"_s);
    EXPECT_EQ(box->GetName(), u"Area"_s);
}

TEST_F(SmallEditDialogsTest, ACollidingGroupBoxNameGetsAFreeNumber)
{
    // Takes the plain name and the numbers 7, 8 and 0, so that the search for a free name has
    // something to step over.
    AddEntityWithAttributes(u"AREA"_s, {u"ID"_s});
    AddEntityWithAttributes(u"AREA_7"_s, {u"ID"_s});
    AddEntityWithAttributes(u"AREA_8"_s, {u"ID"_s});
    AddEntityWithAttributes(u"AREA_0"_s, {u"ID"_s});
    auto* box = Model()->AddNew<TCRVGroupbox>();
    box->SetName(u"AREA"_s);
    // The numbers taken are passed over, and the count wraps at 1000.
    const struct
    {
        int Start;
        const char* Name;
    } cases[] = {{7, "AREA_9"}, {999, "AREA_999"}};
    // Starting at 7, the numbers 7 and 8 are taken, which gives AREA_9; 999 is free and is used at
    // once. The function only returns a name and does not rename the box, otherwise the second
    // case would start from AREA_9.
    for (const auto& c : cases) {
        GroupBoxNameNumber = [&] { return c.Start; };
        EXPECT_EQ(MakeGroupBoxNameValid(box), QLatin1String(c.Name));
    }
    // Now 999 is taken too, so the count wraps to 0, finds that taken as well and ends at 1.
    AddEntityWithAttributes(u"AREA_999"_s, {u"ID"_s});
    GroupBoxNameNumber = [] { return 999; };
    EXPECT_EQ(MakeGroupBoxNameValid(box), u"AREA_1"_s);

    GroupBoxNameNumber = [] { return 7; };
    const int before = UndoList->Count();
    // Pressing OK without touching the caption is enough to rename the colliding box, and the
    // rename is part of the edit's single undo action.
    EXPECT_TRUE(
        Edit<TformGroupBox>([&] { return EditGroupBox(box); }, [](TformGroupBox* F) { F->bOK->click(); }));
    EXPECT_EQ(box->GetName(), u"AREA_9"_s);
    EXPECT_EQ(UndoList->Count(), before + 1);
    // A name that passes stays.
    EXPECT_EQ(MakeGroupBoxNameValid(box), u"AREA_9"_s);
}

TEST_F(SmallEditDialogsTest, TextAreaNameAndText)
{
    auto* note = Model()->AddNew<TCRVTextArea>();
    note->SetName(u"Note"_s);
    note->Text = u"first"_s;
    // Word wrap, alignment and font belong to the shape on the diagram, so the note has to be
    // shown before they can be set.
    auto* shape = dynamic_cast<TDGTextAreaControl*>(Show(note));
    ASSERT_NE(shape, nullptr);
    shape->SetWordWrap(true);
    shape->SetAlignment(1);
    TFont courier;
    courier.SetName(u"Courier New"_s);
    courier.SetSize(14);
    shape->SetFont(courier);
    ASSERT_TRUE(EditorCalls.EditTextArea);

    EXPECT_FALSE(Edit<TFormTextArea>(
        [&] { return EditorCalls.EditTextArea(note); },
        [](TFormTextArea* F) {
            EXPECT_EQ(F->windowTitle(), u"Edit Text Area : Note"_s);
            EXPECT_EQ(F->eName->text(), u"Note"_s);
            EXPECT_EQ(F->memText->toPlainText(), u"first"_s);
            EXPECT_EQ(F->focusWidget(), F->eName);
            // The text field takes its look from the shape: the 14 point size, wrapping at the
            // widget's width, and right alignment for the shape's value 1.
            EXPECT_EQ(F->memText->font().pointSize(), 14);
            EXPECT_EQ(F->memText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            EXPECT_EQ(F->memText->document()->defaultTextOption().alignment(), Qt::AlignRight);
            F->eName->setText(u"   "_s);
            EXPECT_EQ(PressOKExpectingRefusal(F), u"Text area name may not be empty."_s);
        }));
    EXPECT_EQ(note->GetName(), u"Note"_s);

    EXPECT_FALSE(Edit<TFormTextArea>([&] { return EditTextArea(note); },
                                     [](TFormTextArea* F) {
                                         // Rejecting must discard the typed text, so the note
                                         // keeps "first".
                                         F->memText->setPlainText(u"lost"_s);
                                         F->reject();
                                     }));
    EXPECT_EQ(note->Text, u"first"_s);

    EXPECT_TRUE(Edit<TFormTextArea>([&] { return EditTextArea(note); },
                                    [](TFormTextArea* F) {
                                        // Unlike a group box caption, the name is trimmed before
                                        // it is stored: "  Remark " becomes "Remark". The text
                                        // keeps its line break.
                                        F->eName->setText(u"  Remark "_s);
                                        F->memText->setPlainText(u"line 1\nline 2"_s);
                                        F->bOK->click();
                                    }));
    EXPECT_EQ(note->GetName(), u"Remark"_s);
    EXPECT_EQ(note->Text, u"line 1\nline 2"_s);
    // The edit is a single step, so one undo brings the old name back.
    Undo();
    EXPECT_EQ(Model()->FindByID(note->ID()) ? Model()->FindByID(note->ID())->GetName() : QString(),
              u"Note"_s);
}

} // namespace

namespace {

// Creates a group box and confirms it, then creates a text area and cancels it. Only the second
// creation may be taken back.
TEST_F(SmallEditDialogsTest, ACancelledNewObjectTakesBackOnlyItsOwnUndoStep)
{
    const int before = UndoList->Count();
    GuiTest::OnNextModal([](QDialog* D) {
        auto* F = qobject_cast<TformGroupBox*>(D);
        ASSERT_NE(F, nullptr);
        F->bOK->click();
    });
    Form()->AddNewObjectAtCursor(okGroupbox);
    const int after = UndoList->Count();
    // The confirmed group box must have left an action behind; otherwise the checks after the
    // cancel could not show that older steps survive.
    ASSERT_GT(after, before);
    const QString kept = UndoList->GetAction(0)->Caption;
    GuiTest::OnNextModal([](QDialog* D) {
        auto* F = qobject_cast<TFormTextArea*>(D);
        ASSERT_NE(F, nullptr);
        F->bCancel->click();
    });
    Form()->AddNewObjectAtCursor(okTextArea);
    GuiTest::Settle(30);
    // Both the count and the top caption are compared: the count shows that the cancelled step is
    // gone, and the caption shows that the group box's action is still on top.
    ASSERT_EQ(UndoList->Count(), after);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, kept);
    QList<TCRVTextArea*> areas;
    Model()->GetTextAreas(areas);
    // The text area itself must have left the model along with its undo step.
    EXPECT_TRUE(areas.isEmpty());
}

} // namespace
