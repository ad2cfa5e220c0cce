/*
 * Drives the entity editor as a modal dialog on an open project and checks the model while the
 * dialog is open and after it has closed. The body of a test mostly runs inside the dialog: a
 * callback is registered, the editor is opened, and the callback works the widgets and must end by
 * closing the form, since the opening call returns only then. Afterwards the tests compare the
 * entity's XML image, the number of undo actions and the list of changed entities with what they
 * noted before. A page has to be shown before its buttons are clicked, and pending events have to
 * be handled before results are read.
 */
#include "editors/frmEntity.h"
#include "editors/zAttributesSelector.h"

#include "diagram/zDiagram.h"
#include "editors/zEditorForms.h"
#include "foundation/frmSelectFromStringList.h"
#include "foundation/zCodePanel.h"
#include "foundation/zGrid.h"
#include "foundation/zGridEditors.h"
#include "foundation/zPropertiesEditor.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "projects/zProjectSettings.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Column numbers of the attribute grid, as TypeIntoCell and CellIndex take them. They have to
// match the column order of the grid; a shifted column would send the typed text into the wrong
// property.
enum
{
    cName = 1,
    cDataType = 2,
    cLength = 3,
    cPK = 5
};

// Each test starts with two entities, CUSTOMER with ID and NAME and ORDERS with ORDERNO. The order
// matters, because tests address attributes by position: 0 is ID and 1 is NAME, so a row added to
// CUSTOMER is row 2.
class EntityEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Customer = AddEntityWithAttributes(QStringLiteral("CUSTOMER"), {"ID", "NAME"});
        Orders = AddEntityWithAttributes(QStringLiteral("ORDERS"), {"ORDERNO"});
    }
    // Opens the editor with child kind 0, so no new child is asked for. The result tells whether
    // something was stored, not which button closed the dialog: OK without changes gives false,
    // and Cancel after a switch that stored the first entity gives true.
    bool EditEntity(TCRVEntity* Entity, const std::function<void(TFormEntity*)>& Drive, int Page = -1)
    {
        // Emptied for each opening, because some tests open the editor several times and others
        // compare the list exactly.
        Changed.clear();
        return Edit<TFormEntity>([&] { return EditorCalls.EditEntity(Entity, nullptr, Changed, 0, Page); },
                                 Drive);
    }
    // Handling one event can post another, for instance a focus change that starts a cell editor.
    // Several passes let such follow-up events run before the caller looks at the result.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Types Text into a cell of the attribute grid through its editor.
    static void TypeIntoCell(TFormEntity* F, int Row, int Column, const QString& Text)
    {
        TypeIntoGridCell(F->AttributeGrid, Row, Column, Text);
    }
    static void ClickAdd(TFormEntity* F) { Click(F->AttributeGrid->AddButton); }
    // Presses a button with the mouse as a user would, so it must be on the page currently shown.
    // A failed ASSERT here leaves just this helper; the test goes on, and its message carries the
    // tooltip to tell which button was meant.
    static void Click(QToolButton* Button)
    {
        ASSERT_TRUE(Button);
        ASSERT_TRUE(Button->isVisible()) << Button->toolTip().toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
        Settle();
    }
    // Types Text into the editor of Property in a properties editor and leaves it.
    static void TypeIntoEditor(TPropertiesEditor* Editor, const QString& Property, const QString& Text)
    {
        // Items and Editors run in parallel, so the position of the property found in Items also
        // selects its edit widget. The value -1 means not found and stops the helper before it is
        // used as an index.
        int i = -1;
        for (int k = 0; k < int(Editor->Items.size()); ++k)
            if (Editor->Items[size_t(k)]->PropertyName == Property)
                i = k;
        ASSERT_GE(i, 0) << Property.toStdString();
        auto* edit = qobject_cast<QLineEdit*>(Editor->Editors[i]);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisibleTo(Editor->window())) << Property.toStdString();
        // After the grid has opened its cell editor, which takes the focus.
        GuiTest::Settle(30);
        // A dialog that closed before may have left the editor's window inactive.
        Editor->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(Editor->window(), 1000);
        // Typing needs the real keyboard focus, which is why the window was activated first. The
        // check below reports a lost focus here, rather than as a missing value later.
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus()) << Property.toStdString();
        // Selecting the old text makes the typed text replace it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, Text);
        // Moving the focus to the OK button without pressing it makes the editor store its text.
        // Callers read the model value right after this helper returns.
        Editor->window()->findChild<QPushButton*>(QStringLiteral("bOK"))->setFocus();
        Settle();
    }
    TCRVEntity* ByName(const QString& Name) const
    {
        QList<TCRVEntity*> entities;
        Model()->GetEntities(entities);
        for (TCRVEntity* e : entities)
            if (e->GetName() == Name)
                return e;
        return nullptr;
    }

    // These pointers are set anew for each test. An entity edited in the dialog is looked up by
    // its ID after Undo or SaveAndReopen, since the object behind the pointer may have been
    // replaced by then.
    TCRVEntity* Customer = nullptr;
    TCRVEntity* Orders = nullptr;
    // Filled by the editor with the entities it stored, in the order they were stored.
    QList<TCRVEntity*> Changed;
};

} // namespace

TEST_F(EntityEditorTest, ShowsTheEntityAndOKWithoutChangesLeavesNoUndoAction)
{
    ASSERT_TRUE(EditorCalls.EditEntity);
    Customer->Abbreviation = QStringLiteral("CUS");
    const int before = UndoList->Count();
    // Pressing OK with nothing edited counts as no change, so the result is false, as after
    // Cancel.
    EXPECT_FALSE(EditEntity(Customer, [](TFormEntity* F) {
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit entity : CUSTOMER"));
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("CUSTOMER"));
        EXPECT_EQ(F->eAbbreviation->text(), QStringLiteral("CUS"));
        EXPECT_EQ(F->cbEntities->currentText(), QStringLiteral("CUSTOMER"));
        EXPECT_EQ(F->cbEntities->count(), 2);
        EXPECT_EQ(F->PageControl->tabText(F->PageControl->indexOf(F->tsAttributes)),
                  QStringLiteral("Att&ributes"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        EXPECT_EQ(F->AttributeGrid->RowCount(), 2);
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_TRUE(Changed.isEmpty());
    EXPECT_EQ(UndoList->Count(), before);
    // The entity is marked as being edited while the dialog is open. The mark must be gone after
    // closing, also when nothing was stored.
    EXPECT_FALSE(Customer->Editing);
}

TEST_F(EntityEditorTest, GeneralFieldsAndAttributeEditsAreStoredAsOneUndoAction)
{
    const int before = UndoList->Count();
    EXPECT_TRUE(EditEntity(Customer, [this](TFormEntity* F) {
        F->eEntityName->setText(QStringLiteral("CLIENT"));
        F->eAbbreviation->setText(QStringLiteral("CL"));
        F->cbSchemaName->setCurrentText(QStringLiteral("sales"));
        F->memTableOptions->setPlainText(QStringLiteral("WITH (fillfactor=70)"));
        F->memPKConstraintOptions->setPlainText(QStringLiteral("DEFERRABLE"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        // CUSTOMER has two attributes, so the new row gets index 2, which the cells typed below
        // rely on.
        ClickAdd(F);
        ASSERT_EQ(F->AttributeGrid->RowCount(), 3);
        TypeIntoCell(F, 2, cName, QStringLiteral("CITY"));
        TypeIntoCell(F, 2, cDataType, QStringLiteral("VARCHAR"));
        TypeIntoCell(F, 2, cLength, QStringLiteral("40"));
        // Marks ID in row 0 as the key. The key list checked later must therefore hold this one
        // attribute and not the new CITY.
        TypeIntoCell(F, 0, cPK, QStringLiteral("Yes"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_EQ(Changed, QList<TCRVEntity*>{Customer});
    EXPECT_EQ(Customer->GetName(), QStringLiteral("CLIENT"));
    EXPECT_EQ(Customer->Schema, QStringLiteral("sales"));
    EXPECT_EQ(Customer->Abbreviation, QStringLiteral("CL"));
    EXPECT_EQ(Customer->TableOptions, QStringLiteral("WITH (fillfactor=70)"));
    EXPECT_EQ(Customer->PKConstraint->ConstraintOptions, QStringLiteral("DEFERRABLE"));
    ASSERT_EQ(Customer->Attributes.Count(), 3);
    TCRVAttribute* city = Customer->GetAttribute(2);
    EXPECT_EQ(city->GetName(), QStringLiteral("CITY"));
    EXPECT_EQ(city->GetPropertyValue(QStringLiteral("DataType")), QStringLiteral("VARCHAR"));
    EXPECT_EQ(city->GetPropertyValue(QStringLiteral("Length")), QStringLiteral("40"));
    QList<TCRVAttribute*> key;
    Customer->GetPrimaryKeyAttributes(key);
    ASSERT_EQ(key.size(), 1);
    EXPECT_EQ(key.first()->GetName(), QStringLiteral("ID"));
    const QString script = Customer->GetFullTableScript(false);
    EXPECT_TRUE(script.contains(QStringLiteral("CITY"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("fillfactor=70"))) << script.toStdString();

    // Name, options, new attribute and key are one undo action, so the single Undo below has to
    // take all of them back together.
    ASSERT_EQ(UndoList->Count(), before + 1);
    // Taken before Undo, because the restored entity is found by its ID and the old pointer is not
    // used again.
    const qint32 id = Customer->ID();
    Undo();
    auto* restored = static_cast<TCRVEntity*>(Model()->GetObjectByID(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetName(), QStringLiteral("CUSTOMER"));
    EXPECT_TRUE(restored->Schema.isEmpty());
    EXPECT_EQ(restored->Attributes.Count(), 2);
    EXPECT_TRUE(restored->PKConstraint->ConstraintOptions.isEmpty());
}

TEST_F(EntityEditorTest, CancelLeavesTheEntityAndItsAttributesAsTheyWere)
{
    // The XML image covers the entity with its attributes, so comparing two images finds any
    // difference that is written to the project.
    const QString image = Customer->WriteXML();
    const int before = UndoList->Count();
    EXPECT_FALSE(EditEntity(Customer, [](TFormEntity* F) {
        F->eEntityName->setText(QStringLiteral("OTHER"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        TypeIntoCell(F, 0, cName, QStringLiteral("RENAMED"));
        // The rows go from 2 to 3 and back to 2. The count alone would not show what Cancel has to
        // repair, so the image comparison after closing decides.
        QTest::mouseClick(F->AttributeGrid->DeleteButton, Qt::LeftButton);
        Settle();
        EXPECT_EQ(F->AttributeGrid->RowCount(), 2);
        // A hidden button of a child panel bears the same caption.
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Customer->WriteXML(), image);
    EXPECT_EQ(UndoList->Count(), before);
    EXPECT_FALSE(Customer->Editing);
}

TEST_F(EntityEditorTest, RefusedInputKeepsTheDialogOpenAndStoresNothing)
{
    // A second CUSTOMER may exist as long as its schema differs. It is there for the case in which
    // the edited entity moves into the schema sales and their qualified names collide.
    auto* other = AddEntityWithAttributes(QStringLiteral("CUSTOMER"), {"X"});
    other->Schema = QStringLiteral("sales");
    struct Case
    {
        QString Name;
        QString Schema;
        QString Message;
    };
    const int maxLength = Model()->DatabaseSettings->maxtablenamelength;
    // One character over the limit of the current target database, so the test holds for whatever
    // length that database allows.
    const QString tooLong(maxLength + 1, u'N');
    // The lower case "orders" collides with ORDERS, so names are compared without regard to case.
    // The message repeats the name as it was typed.
    const QList<Case> cases = {
        {QString(), QString(), QStringLiteral("Entity name may not be empty.")},
        {QStringLiteral("orders"), QString(), QStringLiteral("Entity name \"orders\" is not unique.")},
        // The new schema makes the qualified name of another entity.
        {QStringLiteral("CUSTOMER"), QStringLiteral("sales"),
         QStringLiteral("Entity name \"sales.CUSTOMER\" is not unique.")},
        {tooLong, QString(),
         QStringLiteral("Entity name \"%1\" is too long. Max length is %2.").arg(tooLong).arg(maxLength)},
    };
    for (const Case& c : cases) {
        const QString image = Customer->WriteXML();
        const int before = UndoList->Count();
        EditEntity(Customer, [&](TFormEntity* F) {
            F->eEntityName->setText(c.Name);
            F->cbSchemaName->setCurrentText(c.Schema);
            // A valid change beside the refused name. It must not be stored either, which the
            // image comparison after closing shows.
            F->eAbbreviation->setText(QStringLiteral("CHANGED"));
            EXPECT_EQ(PressExpectingMessage(F, QStringLiteral("OK")), c.Message);
            EXPECT_TRUE(F->isVisible());
            // The refused OK left the dialog open, so the callback has to close it itself or the
            // modal call would not return.
            F->reject();
        });
        EXPECT_EQ(Customer->WriteXML(), image) << c.Name.toStdString();
        EXPECT_EQ(UndoList->Count(), before);
    }
}

TEST_F(EntityEditorTest, PrimaryKeyOptionsAreStoredAlsoWithoutConstraintNames)
{
    // With constraint names switched off, a name typed into the dialog must not reach the model,
    // while the constraint options still must.
    Model()->DatabaseSettings->enablepkconstraintnames = false;
    Customer->AddToPrimaryKey(Customer->GetAttribute(0));
    // A known earlier name shows whether the dialog leaves it alone: PK_NEW is typed below, and
    // PK_OLD has to be there after OK.
    Customer->PKConstraint->SetNameTemplate(QStringLiteral("PK_OLD"));
    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        EXPECT_TRUE(F->memPKConstraintOptions->isVisibleTo(F));
        F->cbPrimaryKeyConstraintName->setCurrentText(QStringLiteral("PK_NEW"));
        F->memPKConstraintOptions->setPlainText(QStringLiteral("USING INDEX TABLESPACE fast"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_EQ(Customer->PKConstraint->ConstraintOptions, QStringLiteral("USING INDEX TABLESPACE fast"));
    EXPECT_EQ(Customer->PKConstraint->NameTemplate(), QStringLiteral("PK_OLD"));
}

TEST_F(EntityEditorTest, SwitchingStoresTheFirstEntityAndCancelRevertsOnlyTheSecond)
{
    const int before = UndoList->Count();
    const QString ordersImage = Orders->WriteXML();
    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        F->eAbbreviation->setText(QStringLiteral("CU"));
        // Going to the next entity stores the current one as OK would, with its own undo action.
        // Cancel later no longer reaches it.
        QTest::mouseClick(F->sbNextEntity, Qt::LeftButton);
        Settle();
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("ORDERS"));
        EXPECT_EQ(F->windowTitle(), QStringLiteral("Edit entity : ORDERS"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        // ORDERS gets a new attribute as well as a new abbreviation, so Cancel has to revert both
        // its children and its own fields.
        ClickAdd(F);
        F->eAbbreviation->setText(QStringLiteral("OR"));
        // A hidden button of a child panel bears the same caption.
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Changed, QList<TCRVEntity*>{Customer});
    EXPECT_EQ(Customer->Abbreviation, QStringLiteral("CU"));
    EXPECT_EQ(Orders->WriteXML(), ordersImage);
    // One action for CUSTOMER, stored by the switch, and none for the cancelled ORDERS.
    EXPECT_EQ(UndoList->Count(), before + 1);
}

TEST_F(EntityEditorTest, TheEditsComeBackFromTheSavedProject)
{
    ASSERT_TRUE(EditEntity(Orders, [](TFormEntity* F) {
        F->eAbbreviation->setText(QStringLiteral("ORD"));
        F->memNote->setPlainText(QStringLiteral("orders note"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        // ORDERS starts with one attribute, so the added row is row 1.
        TypeIntoCell(F, 1, cName, QStringLiteral("AMOUNT"));
        TypeIntoCell(F, 1, cDataType, QStringLiteral("NUMERIC"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    // Taken after OK and before saving, so the comparison below tests that the edits survive
    // writing and reading the file.
    const QString image = Orders->WriteXML();
    const qint32 id = Orders->ID();
    SaveAndReopen(QStringLiteral("entity.tvk"));
    // A fatal failure inside SaveAndReopen leaves just that function. Without this check the test
    // would go on with a project that may not be open.
    if (HasFatalFailure())
        return;
    auto* orders = dynamic_cast<TCRVEntity*>(Model()->GetObjectByID(id));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->WriteXML(), image);
    EXPECT_EQ(orders->Abbreviation, QStringLiteral("ORD"));
    EXPECT_TRUE(orders->GetFullTableScript(false).contains(QStringLiteral("AMOUNT")));
}

TEST_F(EntityEditorTest, EnterInTheEntityBoxSwitchesOrSaysThereIsNoSuchEntity)
{
    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        F->eAbbreviation->setText(QStringLiteral("CU"));
        F->cbEntities->setEditText(QStringLiteral("NOSUCH"));
        QString message;
        // Registered before the key press, because the message is modal and the key press does not
        // return until the message has been closed.
        GuiTest::OnNextModal([&](QDialog* D) {
            if (auto* m = qobject_cast<TFormDialog*>(D))
                message = m->Memo->toPlainText();
            GuiTest::ClickButton(D, QStringLiteral("OK"));
        });
        QTest::keyClick(F->cbEntities, Qt::Key_Return);
        GuiTest::Settle(30);
        EXPECT_EQ(message, QStringLiteral("No entity found with name \"NOSUCH\". Please try again."));
        EXPECT_TRUE(F->isVisible());
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("CUSTOMER"));
        F->cbEntities->setEditText(QStringLiteral("ORDERS"));
        // The name exists this time, so Enter switches instead of closing the dialog through its
        // default button. The switch stores the abbreviation of CUSTOMER, which the Cancel below
        // therefore does not take back.
        QTest::keyClick(F->cbEntities, Qt::Key_Return);
        EXPECT_TRUE(F->isVisible());
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("ORDERS"));
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Customer->Abbreviation, QStringLiteral("CU"));
}

namespace {

// A grid's caption panel shows the nothing-selected text and hides its content.
void ExpectEmptyPane(TCaptionPanel* Panel, const QString& Text)
{
    // The object name in the failure text tells which of the panels was wrong, since several tests
    // pass different ones.
    EXPECT_EQ(Panel->Caption(), Text) << Panel->objectName().toStdString();
    // Direct children are enough, as a hidden widget hides everything inside it. Visibility is
    // asked relative to the panel, so the check also works for a panel on a page that is not
    // shown.
    for (QWidget* child : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(child->isVisibleTo(Panel)) << child->objectName().toStdString();
}

} // namespace

TEST_F(EntityEditorTest, IndexTriggerAndConstraintsAreEditedInPlaceAndStoredAsOneUndoAction)
{
    const int before = UndoList->Count();
    // Kept for the end of the test, where the project has been reopened and the entity must be
    // found again by ID.
    const qint32 id = Customer->ID();
    EXPECT_TRUE(EditEntity(Customer, [this](TFormEntity* F) {
        // Indexes: one column per chosen attribute, one already there adds nothing.
        F->PageControl->setCurrentWidget(F->tsIndexes);
        ExpectEmptyPane(F->pIdxGeneral, QStringLiteral("No index selected."));
        Click(F->IndexGrid->AddButton);
        ASSERT_NE(F->CurrentIndex, nullptr);
        EXPECT_EQ(F->pIdxGeneral->Caption(), QString());
        // The target has no index code lists: the column grid has the page alone.
        EXPECT_FALSE(F->IndexEditor->isVisibleTo(F));
        EXPECT_TRUE(F->pIdxAttrSelector->isVisibleTo(F));
        // Prepares the answer to the column selection that the next click opens. The names are
        // copied into the inner callback because it runs after this lambda has returned, when the
        // caller's temporary list is gone.
        const auto choose = [](const QStringList& Names) {
            GuiTest::OnNextModal([Names](QDialog* D) {
                auto* form = qobject_cast<TFormSelectFromStringList*>(D);
                ASSERT_NE(form, nullptr);
                EXPECT_EQ(form->windowTitle(), QStringLiteral("Select index column"));
                // Sets the selection of every row, on or off, so a row that the dialog had
                // selected beforehand does not slip into the result.
                for (int i = 0; i < form->lb->count(); ++i)
                    form->lb->item(i)->setSelected(Names.contains(form->lb->item(i)->text()));
                GuiTest::ClickButton(D, QStringLiteral("OK"));
            });
        };
        choose({QStringLiteral("NAME")});
        Click(F->IndexColumnGrid->AddButton);
        // NAME is already a column, so this choice adds just ID. The index then has two columns,
        // in the order they were added: NAME, ID.
        choose({QStringLiteral("NAME"), QStringLiteral("ID")});
        Click(F->IndexColumnGrid->AddButton);
        ASSERT_EQ(F->CurrentIndex->ColumnCount(), 2);
        EXPECT_EQ(F->CurrentIndex->GetColumn(0)->GetName(), QStringLiteral("NAME"));
        EXPECT_EQ(F->CurrentIndex->GetColumn(1)->GetName(), QStringLiteral("ID"));
        EXPECT_EQ(F->IndexColumnGrid->RowCount(), 2);
        // An expression column, then deleted again.
        Click(F->IndexColumnGrid->InsertButton);
        // The insert button adds a column without asking for an attribute, so no callback is
        // prepared. The count goes from 2 to 3 and, after deleting, back to 2.
        EXPECT_EQ(F->CurrentIndex->ColumnCount(), 3);
        Click(F->IndexColumnGrid->DeleteButton);
        EXPECT_EQ(F->CurrentIndex->ColumnCount(), 2);
        // Cell 0, 0 of the index grid is the name of the only index. The edit goes to the index at
        // once, before OK.
        TypeIntoGridCell(F->IndexGrid, 0, 0, QStringLiteral("IX_CUSTOMER_NAME"));
        EXPECT_EQ(F->CurrentIndex->NameTemplate(), QStringLiteral("IX_CUSTOMER_NAME"));
        F->IdxPageControl->setCurrentWidget(F->tsIdxNoteComment);
        EXPECT_EQ(F->IdxPageControl->tabText(F->IdxPageControl->currentIndex()), QStringLiteral("&3. Note"));
        F->memIdxNote->setPlainText(QStringLiteral("index note"));

        // Triggers: the code typed into the panel is stored when the focus leaves it.
        F->PageControl->setCurrentWidget(F->tsTriggers);
        ExpectEmptyPane(F->pTrgGeneral, QStringLiteral("No trigger selected."));
        Click(F->TriggerGrid->AddButton);
        ASSERT_NE(F->CurrentTrigger, nullptr);
        F->TriggerCodePanel->SetCode(
            QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT ON CUSTOMER"));
        // Leaving the code panel stores the code.
        F->activateWindow();
        (void)QTest::qWaitForWindowActive(F, 1000);
        // The panel must have the focus before the page changes, as it is the loss of focus that
        // stores the code. Showing the To do page then moves the focus to its memo.
        F->TriggerCodePanel->SetFocus();
        F->TrgPageControl->setCurrentWidget(F->tsTrgToDo);
        EXPECT_TRUE(F->memTrgToDo->hasFocus());
        // The trigger has the code already while the dialog is open, which proves that leaving the
        // panel stored it and not OK.
        EXPECT_TRUE(F->CurrentTrigger->Code.contains(QStringLiteral("BEFORE INSERT")));
        F->memTrgToDo->setPlainText(QStringLiteral("check the trigger"));

        // Constraints: a unique one whose attributes come from the selector, and a check.
        Project()->GetNameTemplates().SetValue(QStringLiteral("TUCONNAMETEMPLATE"),
                                               QStringLiteral("UQ_%tablename%"));
        F->PageControl->setCurrentWidget(F->tsTableConstraints);
        ExpectEmptyPane(F->pTCGeneral, QStringLiteral("No table constraint selected."));
        Click(F->ConstraintGrid->AddButton);
        ASSERT_NE(F->CurrentConstraint, nullptr);
        EXPECT_EQ(F->CurrentConstraint->ConstraintType, ctUnique);
        EXPECT_EQ(F->CurrentConstraint->ConstraintLevel, clTable);
        // The constraint keeps the template with its placeholder. It is resolved in the script,
        // where the end of the test looks for UQ_CUSTOMER.
        EXPECT_EQ(F->CurrentConstraint->NameTemplate(), QStringLiteral("UQ_%tablename%"));
        EXPECT_TRUE(F->pTCAttrSelector->isVisibleTo(F));
        EXPECT_FALSE(F->CheckConstraintEditor->isVisibleTo(F));
        TCRVAttributesSelector* selector = F->AttributesSelector;
        EXPECT_EQ(selector->GetLeftItems(), (QStringList{"ID", "NAME"}));
        // Item 1 of the left list is NAME. The right button moves it into the constraint, which
        // leaves ID unused.
        selector->FirstList->item(1)->setSelected(true);
        QTest::mouseClick(selector->RightButton, Qt::LeftButton);
        EXPECT_EQ(selector->GetRightItems(), QStringList{"NAME"});
        // On this grid the two buttons differ in kind as well: Add made a unique constraint,
        // Insert makes a check constraint.
        Click(F->ConstraintGrid->InsertButton);
        ASSERT_NE(F->CurrentConstraint, nullptr);
        EXPECT_EQ(F->CurrentConstraint->ConstraintType, ctCheck);
        // The focused check constraint swaps the selector for the check editor.
        EXPECT_FALSE(F->pTCAttrSelector->isVisibleTo(F));
        EXPECT_TRUE(F->CheckConstraintEditor->isVisibleTo(F));
        // The helper moves the focus away after typing, so the expression is already in the
        // constraint when the next line reads it.
        TypeIntoEditor(F->CheckConstraintEditor, QStringLiteral("checkconstraint"), QStringLiteral("ID > 0"));
        EXPECT_EQ(F->CurrentConstraint->Value, QStringLiteral("ID > 0"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    // An index, a trigger and two constraints were added and edited on three pages, and still one
    // undo action covers them.
    EXPECT_EQ(UndoList->Count(), before + 1);
    ASSERT_EQ(Customer->Indexes.Count(), 1);
    auto* index = static_cast<TCRVIndex*>(Customer->Indexes.GetItem(0));
    EXPECT_EQ(index->Note, QStringLiteral("index note"));
    ASSERT_EQ(Customer->Triggers.Count(), 1);
    auto* trigger = static_cast<TCRVCodeObject*>(Customer->Triggers.GetItem(0));
    EXPECT_TRUE(trigger->Code.contains(QStringLiteral("BEFORE INSERT"))) << trigger->Code.toStdString();
    EXPECT_EQ(trigger->ToDo, QStringLiteral("check the trigger"));
    ASSERT_EQ(Customer->Constraints.Count(), 2);
    auto* unique = Customer->Constraints.GetConstraint(0);
    // A constraint refers to its attributes by ID, not by name. The list must hold the single ID
    // of NAME, attribute 1, as text.
    EXPECT_EQ(unique->GetAttributeIDs(), QStringList{QString::number(Customer->GetAttribute(1)->ID())});
    const QString script = Customer->GetFullTableScript(false);
    // One piece from each child: the index name, the constraint name with the table name filled
    // in, the check expression and the trigger code with its %triggername% part left out of the
    // search.
    for (const char* part : {"IX_CUSTOMER_NAME", "UQ_CUSTOMER", "ID > 0", "BEFORE INSERT ON CUSTOMER"})
        EXPECT_TRUE(script.contains(QLatin1String(part))) << part << "\n" << script.toStdString();

    // The saved project opens again equal.
    const QString edited = Customer->WriteXML();
    SaveAndReopen(QStringLiteral("children.tvk"));
    if (HasFatalFailure())
        return;
    auto* reopened = dynamic_cast<TCRVEntity*>(Model()->GetObjectByID(id));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->WriteXML(), edited);
}

TEST_F(EntityEditorTest, UndoTakesBackTheChildrenAndCancelLeavesThemAsTheyWere)
{
    const QString image = Customer->WriteXML();
    const int before = UndoList->Count();
    // Used by both runs below, so that Cancel and OK followed by Undo are tested against the same
    // additions and the same image.
    const auto addOneOfEach = [](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsIndexes);
        // Ctrl+Insert adds on the page shown.
        F->ActionAdd->trigger();
        Settle();
        F->PageControl->setCurrentWidget(F->tsTriggers);
        Click(F->TriggerGrid->AddButton);
        F->PageControl->setCurrentWidget(F->tsTableConstraints);
        Click(F->ConstraintGrid->InsertButton);
    };
    EXPECT_FALSE(EditEntity(Customer, [&](TFormEntity* F) {
        addOneOfEach(F);
        // The new index is in the entity itself while the dialog is still open. Cancel therefore
        // has to remove it actively and cannot just drop a copy.
        EXPECT_EQ(Customer->Indexes.Count(), 1);
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(Customer->WriteXML(), image);
    EXPECT_EQ(UndoList->Count(), before);

    EXPECT_TRUE(EditEntity(Customer, [&](TFormEntity* F) {
        addOneOfEach(F);
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    // One index, one trigger and one check constraint make three children in total.
    EXPECT_EQ(Customer->Indexes.Count() + Customer->Triggers.Count() + Customer->Constraints.Count(), 3);
    ASSERT_EQ(UndoList->Count(), before + 1);
    const qint32 id = Customer->ID();
    // A single Undo must give exactly the image from before the first run, with none of the
    // children left.
    Undo();
    auto* restored = static_cast<TCRVEntity*>(Model()->GetObjectByID(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->WriteXML(), image);
}

TEST_F(EntityEditorTest, DeletingTheLastChildRowLeavesNoRowFocused)
{
    // Two indexes are added directly, without the dialog, so there is one row left after the last
    // has been deleted.
    Customer->AddChildObject(ClassOf<TCRVIndex>(), true);
    Customer->AddChildObject(ClassOf<TCRVIndex>(), true);
    EditEntity(Customer, [](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsIndexes);
        // Focuses the second index, the last row. No row follows it that could take over the focus
        // once it is deleted.
        F->IndexGrid->FocusRowOfObject(F->Entity->Indexes.GetItem(1));
        Settle();
        // The delete action works on the page shown, here the indexes, so the page had to be
        // selected first.
        F->ActionDelete->trigger();
        Settle();
        EXPECT_EQ(F->Entity->Indexes.Count(), 1);
        EXPECT_EQ(F->IndexGrid->GetFocusedObject(), nullptr);
        // The current index must be cleared along with the focus. Otherwise the panels would go on
        // editing an index that is no longer in the entity.
        EXPECT_EQ(F->CurrentIndex, nullptr);
        EXPECT_EQ(F->pIdxGeneral->Caption(), QStringLiteral("No index selected."));
        F->reject();
    });
    // Closing with reject() also takes back the deletion, so both indexes are there again.
    EXPECT_EQ(Customer->Indexes.Count(), 2);
}

TEST_F(EntityEditorTest, AttributePropertyEditorsShowTheTargetsParametersAndStoreThem)
{
    // An entity without attributes has no row to focus, which gives the empty state of the
    // attribute panels.
    auto* empty = AddEntityWithAttributes(QStringLiteral("EMPTY"), {});
    EditEntity(empty, [](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ExpectEmptyPane(F->pAttrGeneral, QStringLiteral("No attribute selected."));
        ExpectEmptyPane(F->pAttrNote, QStringLiteral("No attribute selected."));
        // The visible sub-pages only are numbered: no attribute or constraint options here.
        QStringList captions;
        // Hidden tabs are skipped, and the captions collected must run from 1 to 4 without a gap.
        for (int i = 0; i < F->AttrPageControl->count(); ++i)
            if (F->AttrPageControl->isTabVisible(i))
                captions << F->AttrPageControl->tabText(i);
        EXPECT_EQ(captions, (QStringList{"&1. General", "&2. Advanced", "&3. Note", "&4. To do"}));
        F->reject();
    });

    EXPECT_TRUE(EditEntity(Customer, [](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsAttributes);
        TypeIntoCell(F, 1, cDataType, QStringLiteral("VARCHAR"));
        // Focusing the row makes its attribute the current one for the property editors. The
        // events have to be handled first, before CurrentAttribute is compared.
        F->AttributeGrid->FocusRowOfObject(F->Entity->GetAttribute(1));
        Settle();
        ASSERT_EQ(F->CurrentAttribute, F->Entity->GetAttribute(1));
        EXPECT_EQ(F->pAttrGeneral->Caption(), QString());
        TypeIntoEditor(F->AttrGeneralEditor, QStringLiteral("DefaultValue"), QStringLiteral("'unknown'"));
        EXPECT_EQ(F->CurrentAttribute->GetPropertyValue(QStringLiteral("DefaultValue")),
                  QStringLiteral("'unknown'"));
        F->AttrPageControl->setCurrentWidget(F->tsAttrNote);
        F->memAttrNote->setPlainText(QStringLiteral("name note"));
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    TCRVAttribute* name = Customer->GetAttribute(1);
    EXPECT_EQ(name->Note, QStringLiteral("name note"));
    // The default value must also reach the generated script, not just the property read inside
    // the dialog.
    EXPECT_TRUE(Customer->GetFullTableScript(false).contains(QStringLiteral("'unknown'")));
}

TEST_F(EntityEditorTest, InsertPutsTheNewAttributeAtTheFocusedRow)
{
    auto* entity = AddEntityWithAttributes(QStringLiteral("WIDE"), {"A", "B", "C", "D"});
    EditEntity(entity, [](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsAttributes);
        // Focuses C at index 2. The new attribute takes that place and C moves to index 3, so the
        // entity has five attributes and the new one is current.
        F->AttributeGrid->FocusRowOfObject(F->Entity->GetAttribute(2));
        Settle();
        // Calls the button's handler directly with the insert item, so this test does not depend
        // on the button being visible.
        F->AttributeButtonClick(F->AttributeGrid->InsertItem);
        Settle();
        ASSERT_EQ(F->Entity->Attributes.Count(), 5);
        EXPECT_EQ(F->Entity->GetAttribute(3)->GetName(), QStringLiteral("C"));
        EXPECT_EQ(F->CurrentAttribute, F->Entity->GetAttribute(2));
        F->reject();
    });
}

TEST_F(EntityEditorTest, DeletingAPackageAttributeAsksAndTakesTheWholePackage)
{
    // CREATED and CHANGED form the package AUDIT, while ALONE is the only member of SINGLE. This
    // covers the case with a question and the case without one on the same entity.
    auto* entity = AddEntityWithAttributes(QStringLiteral("AUDITED"), {"ID", "CREATED", "CHANGED", "ALONE"});
    for (int i : {1, 2})
        entity->GetAttribute(i)->PackageName = QStringLiteral("AUDIT");
    entity->GetAttribute(3)->PackageName = QStringLiteral("SINGLE");
    // No comes first and must leave the attributes as they are. Each pass ends with reject(), so
    // the Yes pass starts again from all four attributes.
    for (const bool yes : {false, true}) {
        // Declared outside the dialog callback because the text is compared after the dialog has
        // closed.
        QString question;
        EditEntity(entity, [&](TFormEntity* F) {
            F->PageControl->setCurrentWidget(F->tsAttributes);
            // A package of one attribute goes without a question.
            F->AttributeGrid->FocusRowOfObject(F->Entity->GetAttribute(3));
            Settle();
            Click(F->AttributeGrid->DeleteButton);
            // Four attributes less ALONE make three. No answer has been prepared at this point, so
            // the deletion has to go through without a question.
            EXPECT_EQ(F->Entity->Attributes.Count(), 3);
            F->AttributeGrid->FocusRowOfObject(F->Entity->GetAttribute(1));
            Settle();
            EXPECT_TRUE(F->pPackageCaption->isVisibleTo(F));
            GuiTest::OnNextModal([&](QDialog* D) {
                if (auto* m = qobject_cast<TFormDialog*>(D))
                    question = m->Memo->toPlainText();
                GuiTest::ClickButton(D, yes ? QStringLiteral("Yes") : QStringLiteral("No"));
            });
            Click(F->AttributeGrid->DeleteButton);
            GuiTest::Settle(30);
            // Yes removes CREATED and CHANGED together and leaves ID: 3 - 2 = 1. No leaves all
            // three.
            EXPECT_EQ(F->Entity->Attributes.Count(), yes ? 1 : 3);
            F->reject();
        });
        EXPECT_TRUE(question.startsWith(
            QStringLiteral("Attribute is part of a package. When you delete this attribute, "
                           "the following attributes will deleted: CREATED, CHANGED.")))
            << question.toStdString();
        EXPECT_EQ(entity->Attributes.Count(), 4);
    }
}

TEST_F(EntityEditorTest, ThePreviewShowsTheUnsavedEditsAndChangesNothing)
{
    const QString image = Customer->WriteXML();
    EditEntity(Customer, [](TFormEntity* F) {
        F->eEntityName->setText(QStringLiteral("CLIENT"));
        F->PageControl->setCurrentWidget(F->tsAttributes);
        ClickAdd(F);
        TypeIntoCell(F, 2, cName, QStringLiteral("CITY"));
        // Showing the page builds the script, so the name and the new attribute have to be entered
        // before this step.
        F->PageControl->setCurrentWidget(F->tsPreviewSQL);
        Settle();
        const QString preview = F->PreviewPanel->GetCode();
        EXPECT_TRUE(preview.contains(QStringLiteral("CLIENT"))) << preview.toStdString();
        EXPECT_TRUE(preview.contains(QStringLiteral("CITY"))) << preview.toStdString();
        // The preview contains CLIENT although the entity is still called CUSTOMER. The typed name
        // must not be left in the model by building the preview.
        EXPECT_EQ(F->Entity->GetName(), QStringLiteral("CUSTOMER"));
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    });
    EXPECT_EQ(Customer->WriteXML(), image);
}

TEST_F(EntityEditorTest, ANewEntityIsKeptWithItsUndoActionOnOKAndTakenAwayOnCancel)
{
    // New entities take their schema from this project setting. It is set before the editor opens,
    // so that the created entity can be checked against it.
    Project()->Settings->CommonSettings.SetValue(QStringLiteral("DefaultSchemaName"),
                                                 QStringLiteral("sales"));
    QList<TCRVEntity*> entities;
    Model()->GetEntities(entities);
    const int count = int(entities.size());
    const int before = UndoList->Count();
    // Lives outside the callback because the entity is needed after the dialog has closed, for the
    // list of changes and for its ID.
    TCRVEntity* created = nullptr;
    EXPECT_TRUE(EditEntity(Customer, [&](TFormEntity* F) {
        ASSERT_TRUE(F->sbNewEntity->isEnabled());
        F->eAbbreviation->setText(QStringLiteral("CU"));
        // Creating a new entity first stores the one being edited. CUSTOMER has a changed
        // abbreviation, so it gets an undo action of its own here.
        F->ActionNewEntity->trigger();
        Settle();
        created = F->Entity;
        ASSERT_NE(created, Customer);
        EXPECT_EQ(created->Schema, QStringLiteral("sales"));
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsGeneral);
        // The new entity already has a shape on a diagram while the dialog is open; it is not
        // placed there by OK.
        EXPECT_FALSE(created->Controls.isEmpty());
        // Unchanged, it still counts as changed.
        GuiTest::ClickButton(F, QStringLiteral("OK"));
    }));
    EXPECT_EQ(Changed, (QList<TCRVEntity*>{Customer, created}));
    // Two actions: the edit of CUSTOMER, stored on the way to the new entity, and the new entity
    // itself.
    ASSERT_EQ(UndoList->Count(), before + 2);
    entities.clear();
    Model()->GetEntities(entities);
    EXPECT_EQ(int(entities.size()), count + 1);
    const qint32 id = created->ID();
    // Takes back the latest action only, the creation. The edit of CUSTOMER stays on the list.
    Undo();
    EXPECT_EQ(Model()->GetObjectByID(id), nullptr);

    // Cancelled, the new entity leaves the model again and no undo action.
    const int afterUndo = UndoList->Count();
    // ORDERS is left unedited, so moving on from it stores nothing. With the new entity cancelled
    // too, the result is false and the undo count does not change.
    EXPECT_FALSE(EditEntity(Orders, [&](TFormEntity* F) {
        Click(F->sbNewEntity);
        ASSERT_NE(F->Entity, Orders);
        F->eEntityName->setText(QStringLiteral("NEWONE"));
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
    entities.clear();
    Model()->GetEntities(entities);
    EXPECT_EQ(int(entities.size()), count);
    EXPECT_EQ(UndoList->Count(), afterUndo);
}

TEST_F(EntityEditorTest, TypingInTheEntityBoxCompletesTheFirstNameThatBeginsSo)
{
    // A second name that begins with CUSTOMER, so the completion has to move on to it as soon as a
    // further letter rules out the shorter name.
    AddEntityWithAttributes(QStringLiteral("CUSTOMERORDER"), {"ID"});
    EXPECT_FALSE(EditEntity(Orders, [](TFormEntity* F) {
        QLineEdit* edit = F->cbEntities->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("cu"));
        EXPECT_EQ(edit->text(), QStringLiteral("CUSTOMER"));
        // The completed rest stays selected, so the next typed letter replaces it. After "cu" the
        // box holds CUSTOMER with STOMER selected.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("STOMER"));
        // The letters "stomer" still fit CUSTOMER. The final "o" does not, and the completion
        // changes to CUSTOMERORDER. The lower case input takes the spelling of the name found.
        QTest::keyClicks(edit, QStringLiteral("stomero"));
        EXPECT_EQ(edit->text(), QStringLiteral("CUSTOMERORDER"));
        QTest::keyClick(F->cbEntities, Qt::Key_Return);
        EXPECT_EQ(F->eEntityName->text(), QStringLiteral("CUSTOMERORDER"));
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
    }));
}

TEST_F(EntityEditorTest, AChildOfTheKindAskedForIsAddedAndShownAtOnce)
{
    struct Case
    {
        int Kind;
        // A pointer to the member that holds the page, because the form does not exist yet when
        // the table of cases is built. It is resolved on the open form inside the callback.
        QWidget* TFormEntity::*Page;
    };
    for (const Case& c : {Case{okIndex, &TFormEntity::tsIndexes}, Case{okTrigger, &TFormEntity::tsTriggers},
                          Case{okConstraint, &TFormEntity::tsTableConstraints}}) {
        const QString image = Customer->WriteXML();
        Changed.clear();
        // Calls the editor directly, since the EditEntity helper of the fixture passes kind 0. The
        // list of changes therefore has to be cleared here too.
        Edit<TFormEntity>([&] { return EditorCalls.EditEntity(Customer, nullptr, Changed, c.Kind, -1); },
                          [&](TFormEntity* F) {
                              EXPECT_EQ(F->PageControl->currentWidget(), F->*c.Page) << c.Kind;
                              QTest::mouseClick(F->bCancel, Qt::LeftButton);
                          });
        // Cancel takes the new child away again.
        EXPECT_EQ(Customer->WriteXML(), image) << c.Kind;
    }
    // Pressing OK without any further edit must still report a change, because the child added on
    // opening is one.
    EXPECT_TRUE(
        Edit<TFormEntity>([&] { return EditorCalls.EditEntity(Customer, nullptr, Changed, okIndex, -1); },
                          [](TFormEntity* F) {
                              EXPECT_NE(F->CurrentIndex, nullptr);
                              GuiTest::ClickButton(F, QStringLiteral("OK"));
                          }));
    EXPECT_EQ(Customer->Indexes.Count(), 1);
}

TEST_F(EntityEditorTest, ANewEntityOfTheMainWindowStaysOnOKWithoutChangesAndGoesOnCancel)
{
    // Counts afresh on each call, so the test can compare the model before and after every use of
    // the menu.
    const auto entityCount = [this] {
        QList<TCRVEntity*> entities;
        Model()->GetEntities(entities);
        return int(entities.size());
    };
    // An earlier action, so that the caption has something to go back to.
    RunInUndoAction(UndoList, QStringLiteral("earlier step"), true,
                    [this] { UndoList->RecordChanged(Customer, QString()); });
    const int count = entityCount();
    const int before = UndoList->Count();

    // A prepared callback serves one dialog, so each use of the menu below gets its own before it
    // is triggered.
    GuiTest::OnNextModal([](QDialog* D) {
        ASSERT_NE(qobject_cast<TFormEntity*>(D), nullptr);
        GuiTest::ClickButton(D, QStringLiteral("OK"));
    });
    Form()->mnuNewEntity->trigger();
    GuiTest::Settle(30);
    EXPECT_EQ(entityCount(), count + 1);
    // The new entity is stored as one action although nothing was edited in the dialog, and the
    // Undo caption names that action.
    ASSERT_EQ(UndoList->Count(), before + 1);
    EXPECT_EQ(Form()->mnuUndo->text(), QStringLiteral("Undo add entity"));

    GuiTest::OnNextModal(
        [](QDialog* D) { QTest::mouseClick(qobject_cast<TFormEntity*>(D)->bCancel, Qt::LeftButton); });
    Form()->mnuNewEntity->trigger();
    GuiTest::Settle(30);
    EXPECT_EQ(entityCount(), count + 1);
    EXPECT_EQ(UndoList->Count(), before + 1);
    // The cancelled entity must leave neither an action nor a changed caption. The caption still
    // belongs to the entity kept in the first round.
    EXPECT_EQ(Form()->mnuUndo->text(), QStringLiteral("Undo add entity"));

    // Undoes the kept entity, so the latest action is again the earlier step. The next Cancel must
    // then leave that caption in place.
    Form()->mnuUndo->trigger();
    GuiTest::OnNextModal(
        [](QDialog* D) { QTest::mouseClick(qobject_cast<TFormEntity*>(D)->bCancel, Qt::LeftButton); });
    Form()->mnuNewEntity->trigger();
    GuiTest::Settle(30);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(UndoList->Count(), before);
    EXPECT_EQ(Form()->mnuUndo->text(), QStringLiteral("Undo earlier step"));
}

TEST_F(EntityEditorTest, EscapeInAGridLeavesTheGridAndClosingWithEditsAsks)
{
    const QString image = Customer->WriteXML();
    EXPECT_TRUE(EditEntity(Customer, [&](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsAttributes);
        Settle();
        // Escape in a cell's editor does nothing: the typing stays and so does the dialog.
        TCRVGrid* grid = F->AttributeGrid;
        F->activateWindow();
        (void)QTest::qWaitForWindowActive(F, 1000);
        grid->setFocus();
        // Making the name cell of the first row current opens its editor once the events have been
        // handled, which the IsEditing check confirms.
        grid->selectionModel()->setCurrentIndex(grid->CellIndex(grid->Row(0), cName),
                                                QItemSelectionModel::ClearAndSelect);
        GuiTest::Settle();
        ASSERT_TRUE(grid->IsEditing());
        auto* edit = qobject_cast<QLineEdit*>(grid->EditLink()->Edit.data());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, u"TYPED"_s);
        QTest::keyClick(edit, Qt::Key_Escape);
        GuiTest::Settle();
        EXPECT_TRUE(F->isVisible());
        EXPECT_TRUE(grid->IsEditing());
        EXPECT_EQ(edit->text(), u"TYPED"_s);
        // Types the old name back and ends the cell edit with Enter, so the attribute is still
        // called ID when the entity is checked after OK.
        edit->selectAll();
        QTest::keyClicks(edit, u"ID"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        GuiTest::Settle();
        // Escape on the grid itself leaves it; the dialog stays open.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        GuiTest::Settle();
        EXPECT_TRUE(F->isVisible());
        EXPECT_FALSE(grid->hasFocus());

        // With an edit, Cancel asks; No keeps the dialog and the edit.
        F->eAbbreviation->setText(u"CU"_s);
        // Turns off the fixture's own answer, so that the question reaches the callback below and
        // its text can be checked. It is turned on again before OK.
        AnswerDiscardQuestions = false;
        QStringList asked;
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* message = qobject_cast<TFormDialog*>(D);
            ASSERT_NE(message, nullptr);
            asked << message->Memo->toPlainText();
            GuiTest::ClickButton(D, u"No"_s);
        });
        QTest::mouseClick(F->bCancel, Qt::LeftButton);
        GuiTest::Settle(30);
        // Comparing the whole list also shows that the question came exactly once.
        EXPECT_EQ(asked, QStringList{u"Discard the changes to entity \"CUSTOMER\"?"_s});
        EXPECT_TRUE(F->isVisible());
        EXPECT_EQ(F->eAbbreviation->text(), u"CU"_s);
        AnswerDiscardQuestions = true;
        GuiTest::ClickButton(F, u"OK"_s);
    }));
    EXPECT_EQ(Customer->Abbreviation, u"CU"_s);
    EXPECT_EQ(Customer->GetAttribute(0)->GetName(), u"ID"_s);
    // The abbreviation is the only lasting edit, and it is enough to make the image differ from
    // the first one.
    EXPECT_NE(Customer->WriteXML(), image);
}

TEST_F(EntityEditorTest, AttributeRowsFitTheirTextAndCheckBoxesInTheGridsFont)
{
    EXPECT_FALSE(EditEntity(Customer, [](TFormEntity* F) {
        F->PageControl->setCurrentWidget(F->tsAttributes);
        TCRVGrid* grid = F->AttributeGrid;
        // The font is set on the grid while the size is read from the form. The second pass is
        // thus 1.5 times the form's size and does not build on the pass before.
        for (const double scale : {1.0, 1.5}) {
            QFont font = F->font();
            font.setPointSizeF(font.pointSizeF() * scale);
            grid->setFont(font);
            // Lays the rows out right away. Without it visualRect could still give the height from
            // the previous font.
            grid->doItemsLayout();
            Settle();
            const int height = grid->visualRect(grid->CellIndex(grid->Row(0), cName)).height();
            // Below the text the grid draws its line; the underscore of a name must stay clear of it.
            EXPECT_GE(height, QFontMetrics(font).height() + 6) << scale;
            // A row must hold the taller of text and check box, each with 6 pixels to spare. With
            // a small font the check box is the one that decides.
            EXPECT_GE(height, grid->CheckHeight + 6) << scale;
        }
        // The font of the grid is not an edit of the entity, so OK still reports that nothing
        // changed.
        GuiTest::ClickButton(F, u"OK"_s);
    }));
}

TEST_F(EntityEditorTest, CancelWithoutEditsClosesWithoutAQuestion)
{
    // With the automatic answer off, an unwanted question would turn up among the collected
    // messages instead of being answered silently.
    AnswerDiscardQuestions = false;
    for (TCRVEntity* entity : {Customer, Orders}) {
        const QStringList said = AppTest::MessagesOf([&] {
            EditEntity(entity, [](TFormEntity* F) {
                // Shows each page once, because filling a page's controls could be mistaken for an
                // edit. Cancel must not ask after that, for either entity.
                for (int i = 0; i < F->PageControl->count(); ++i)
                    F->PageControl->setCurrentIndex(i);
                Settle();
                QTest::mouseClick(F->bCancel, Qt::LeftButton);
            });
        });
        EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    }
}
