/*
 * Drives a TCRVGrid in a live window through its cell editors, bound buttons, popup menu, sorting,
 * painting and stored column widths. The fixture fills a list with three TItem objects, and the
 * grid reads and writes them by property name. A typical test opens an editor with Focus, types or
 * sends a key, runs the event loop with Settle and then looks at the object and at the focused
 * cell. Owner callbacks are set per test to count events or to refuse values by throwing
 * ECRVError.
 */
#include "foundation/zGrid.h"

#include "foundation/frmMemoDialog.h"
#include "foundation/zColorUtils.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zGridEditors.h"
#include "foundation/zRegistryUtils.h"
#include "model/zNamedObject.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A model object with a few properties of each shape the grids edit.
class TItem : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    // SetRowObjectClass(ClassOf<TItem>()) selects rows by this class, which keeps a TOther in the
    // same list out of the grid.
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TItem>(); }

    // Property values by name, all held as text. A name that is not a key here, such as
    // ObjectName, goes to the base class, so the Name column edits the real object name.
    QMap<QString, QString> Props{{"Type", "INTEGER"}, {"Length", ""}, {"NotNull", "No"}, {"Default", ""},
                                 {"Comment", ""},     {"Flags", ""},  {"Kind", "a"}};
    // Counts the calls of SetPropertyValue, including those that throw or store the same text
    // again, so that a test can tell a repeated write from no write.
    int Sets = 0;

    QString GetPropertyValue(const QString& Name) const override
    {
        // The const operator[] of QMap gives an empty string for an unknown key, so contains must
        // decide first or the base class would not be reached.
        return Props.contains(Name) ? Props[Name] : TCRVNamedObject::GetPropertyValue(Name);
    }
    // Refuses bad input by throwing before anything is stored, so the old value survives. For
    // Length, "1a" throws while an empty text passes. Comment loses its outer blanks; the other
    // entries are stored exactly as given.
    void SetPropertyValue(const QString& Name, const QString& Text) override
    {
        ++Sets;
        if (Name == QLatin1String("Length") && !Text.isEmpty()) {
            bool ok = false;
            Text.toInt(&ok);
            if (!ok)
                throw ECRVError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
        }
        if (Name == QLatin1String("Default") && Text == QLatin1String("bad"))
            throw ECRVError(QStringLiteral("Bad default"));
        if (Props.contains(Name))
            Props[Name] = Name == QLatin1String("Comment") ? Text.trimmed() : Text;
        else
            TCRVNamedObject::SetPropertyValue(Name, Text);
    }
    // Once NotNull is "Yes", Default no longer applies, and the grid shows that cell as read-only
    // and grey. The comparison is exact, so a lower-case "yes" does not have this effect.
    quint8 GetPropertySupport(const QString& Name) const override
    {
        if (Name == QLatin1String("Default") && Props["NotNull"] == QLatin1String("Yes"))
            return psNotApplicable;
        return psApplies;
    }
};

// Sits in the list as an object of a foreign class, for the class filter to leave out.
class TOther : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TOther>(); }
};

// Column numbers for the tests. They must follow the order of the AddColumn calls in SetUp; a
// column inserted there needs its entry at the same place here.
enum
{
    cName,
    cType,
    cLength,
    cNotNull,
    cDefault,
    cComment,
    cFlags,
    cKind
};

// Each test gets its own window, grid and list, so callbacks, sorting and edits do not carry over
// from one test to the next.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window.resize(700, 400);
        Grid = new TCRVGrid(&Window);
        Grid->AddColumn(QStringLiteral("Name"), QStringLiteral("ObjectName"), 100, TCRVGrid::ckText,
                        QString(), QString());
        // The items are suggestions only: the editor has a line edit, and a typed text such as
        // NUMERIC is stored too.
        Grid->AddColumn(QStringLiteral("Type"), QStringLiteral("Type"), 90, TCRVGrid::ckCombo,
                        QStringLiteral("INTEGER,VARCHAR,DATE"), QString());
        Grid->AddColumn(QStringLiteral("Length"), QStringLiteral("Length"), 60, TCRVGrid::ckInteger,
                        QString(), QString());
        Grid->AddColumn(QStringLiteral("Not null"), QStringLiteral("NotNull"), 60, TCRVGrid::ckCheckBox,
                        QString(), QString());
        // The last argument names the column's background colour, which the painting test compares
        // with a pixel of the grid.
        Grid->AddColumn(QStringLiteral("Default"), QStringLiteral("Default"), 80, TCRVGrid::ckText, QString(),
                        QStringLiteral("clInfoBk"));
        Grid->AddColumn(QStringLiteral("Comment"), QStringLiteral("Comment"), 80, TCRVGrid::ckTextDialog,
                        QString(), QString());
        // The value is one comma-separated text: with A and C checked it reads "A,C".
        Grid->AddColumn(QStringLiteral("Flags"), QStringLiteral("Flags"), 80, TCRVGrid::ckValueList,
                        QStringLiteral("A,B,C"), QString());
        Grid->AddColumn(QStringLiteral("Kind"), QStringLiteral("Kind"), 60, TCRVGrid::ckPickList,
                        QStringLiteral("a,b,c"), QString());
        for (const char* name : {"ID", "NAME", "CITY"})
            Add(QString::fromLatin1(name));
        // LoadRows builds the rows from this list, so the list has to be assigned before it is
        // called.
        Grid->Objects = &List;
        // These are the outer bounds. Bound buttons take their strip out of the 660 pixels, and
        // the grid gets the full width back when they go.
        Grid->SetBounds(QRect(10, 10, 660, 300));
        Grid->LoadRows();
        Window.show();
        Window.activateWindow();
        // Editors get the keyboard focus only in an active window. If activation fails, the fatal
        // assertion ends SetUp and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    TItem* Add(const QString& Name)
    {
        auto item = std::make_unique<TItem>(nullptr);
        item->SetName(Name);
        return List.Add(std::move(item));
    }
    // Counts in the list, not in the rows: after filtering or sorting, Item(2) can stand in
    // another row. The cast is unchecked, so the index must not be that of a TOther.
    TItem* Item(int I) const { return static_cast<TItem*>(List.GetItem(I)); }
    // Focuses a cell and lets the grid open its editor.
    QWidget* Focus(int Row, int Column)
    {
        Grid->setFocus();
        Grid->selectionModel()->setCurrentIndex(Grid->CellIndex(Grid->Row(Row), Column),
                                                QItemSelectionModel::ClearAndSelect);
        // Pending events run before the editor is looked up. The result is null if the cell opened
        // none, as with a read-only cell.
        QCoreApplication::processEvents();
        return Editor();
    }
    // Null while no cell is being edited. A move to another cell opens another editor, so tests
    // ask again after a move instead of using the earlier pointer.
    QWidget* Editor() const { return Grid->IsEditing() ? Grid->EditLink()->Edit.data() : nullptr; }
    // Runs several rounds so that events posted while one round is handled get their turn as well,
    // for instance when a key stroke leads to a focus change and a new editor.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The objects outlive the window, as a form's objects outlive the form.
    TCRVNamedObjectsList List;
    QWidget Window;
    TCRVGrid* Grid = nullptr;
};

TEST_F(GridTest, RowsAreTheObjectsThatPassClassAndFilter)
{
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->model()->data(Grid->CellIndex(Grid->Row(1), cName)).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(Grid->model()->headerData(cLength, Qt::Horizontal).toString(), QStringLiteral("Length"));
    // The property holds "No", but a check box cell has no text to show.
    EXPECT_EQ(Grid->GetCellText(Grid->Row(0), cNotNull), QString());
    // The list now has four objects. The class check drops "other" and the filter drops NAME,
    // which leaves ID and CITY, so row 1 is Item(2).
    List.Add(std::make_unique<TOther>(nullptr))->SetName(QStringLiteral("other"));
    Grid->SetRowObjectClass(ClassOf<TItem>());
    Grid->OnFilterObject = [](TCRVNamedObject* Obj, bool& Include) { Include = Obj->GetName() != "NAME"; };
    Grid->LoadRows();
    ASSERT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Row(1)->Obj, Item(2));
    Grid->Objects = nullptr;
    Grid->LoadRows();
    EXPECT_EQ(Grid->RowCount(), 0);
}

TEST_F(GridTest, BoundButtonsStandBesideTheNarrowedGrid)
{
    EXPECT_EQ(Grid->geometry(), QRect(10, 10, 660, 300));
    // The flags carry no order when joined; the buttons stand as Add, Delete, Up, Down. The grid
    // gives up 660 - 635 = 25 pixels for them.
    Grid->SetVisibleButtons(TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbDelete);
    EXPECT_EQ(Grid->geometry(), QRect(10, 10, 635, 300));
    const QList<TBoundGridButton*> shown = {Grid->AddButton, Grid->DeleteButton, Grid->UpButton,
                                            Grid->DownButton};
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i]->isVisible()) << i;
        // The buttons start at x = 649 and end at 669, within the former right edge of 670. Their
        // tops are 28 apart, so the fourth is at 18 + 84 = 102, and the hidden Insert button
        // leaves no gap.
        EXPECT_EQ(shown[i]->geometry(), QRect(10 + 635 + 4, 18 + 28 * i, 20, 20)) << i;
        EXPECT_EQ(shown[i]->parentWidget(), &Window);
    }
    EXPECT_FALSE(Grid->InsertButton->isVisible());
    // The number in the name belongs to the kind of button and not to its place: Down is fourth on
    // screen but is called BoundButton_5.
    EXPECT_EQ(Grid->AddButton->objectName(), QStringLiteral("BoundButton_0"));
    EXPECT_EQ(Grid->DownButton->objectName(), QStringLiteral("BoundButton_5"));
    // A freed button is forgotten and the rest close up.
    delete Grid->DeleteButton.data();
    EXPECT_EQ(Grid->DeleteButton, nullptr);
    // Setting the same flags again lays the buttons out anew, which moves Up into the second place
    // at 46.
    Grid->SetVisibleButtons(Grid->VisibleButtons);
    EXPECT_EQ(Grid->UpButton->y(), 18 + 28);
    Grid->SetVisibleButtons(0);
    EXPECT_EQ(Grid->geometry(), QRect(10, 10, 660, 300));
}

TEST_F(GridTest, PopupMenuMirrorsTheFirstFourButtons)
{
    QMenu own;
    Grid->PopupMenu = &own;
    Grid->UpdatePopupMenu();
    EXPECT_EQ(Grid->PopupMenu, &own);
    Grid->SetAddButtonHint(QStringLiteral("Add attribute (CTRL-Insert)"));
    // Showing buttons puts ButtonMenu in the place of the owner's menu, which UpdatePopupMenu left
    // alone while no button was visible.
    Grid->SetVisibleButtons(TCRVGrid::gbAdd | TCRVGrid::gbUp);
    EXPECT_EQ(Grid->PopupMenu, Grid->ButtonMenu);
    EXPECT_EQ(Grid->AddItem->text(), QStringLiteral("Add attribute (CTRL-Insert)"));
    EXPECT_TRUE(Grid->AddItem->isVisible());
    EXPECT_FALSE(Grid->DeleteItem->isVisible());
    QObject* clicked = nullptr;
    Grid->OnButtonClick = [&](QObject* Sender) { clicked = Sender; };
    Grid->AddItem->trigger();
    // The menu item reports the button as the sender, so the owner's handler need not tell a menu
    // choice from a click.
    EXPECT_EQ(clicked, Grid->AddButton);
}

TEST_F(GridTest, MoveButtonsExchangeObjectsAndRowsAndAlwaysReport)
{
    int clicks = 0;
    Grid->OnButtonClick = [&](QObject*) { ++clicks; };
    Focus(0, cName);
    // The first row cannot move up, so the list stays as it is, yet OnButtonClick still runs.
    Grid->ButtonClick(Grid->UpButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Item(0)->GetName(), QStringLiteral("ID"));
    // ID and NAME change places both in the list and in the rows, and the focus goes along with
    // the moved object to row 1.
    Grid->ButtonClick(Grid->DownButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Item(0)->GetName(), QStringLiteral("NAME"));
    EXPECT_EQ(Item(1)->GetName(), QStringLiteral("ID"));
    EXPECT_EQ(Grid->Row(1)->Obj, Item(1));
    EXPECT_EQ(Grid->GetFocusedObject(), Item(1));
    Focus(2, cName);
    Grid->ButtonClick(Grid->DownButton);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(Item(2)->GetName(), QStringLiteral("CITY"));
}

TEST_F(GridTest, EnterWritesAndOpensTheSameColumnOneRowDown)
{
    auto* edit = qobject_cast<QLineEdit*>(Focus(0, cName));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("ID"));
    int changed = 0;
    Grid->OnValueChanged = [&](QObject* Sender) {
        EXPECT_EQ(Sender, Grid);
        ++changed;
    };
    // The outer blanks are gone by the time the name is in the object.
    edit->setText(QStringLiteral("  ORDER_ID "));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Item(0)->GetName(), QStringLiteral("ORDER_ID"));
    // One edit is reported once, although Enter also moves the focus and opens a second editor.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(1));
    EXPECT_EQ(Grid->FocusedColumn(), cName);
    auto* next = qobject_cast<QLineEdit*>(Editor());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("NAME"));
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(GridTest, ArrowsLeaveTheCellOnlyAtItsEdges)
{
    auto* edit = qobject_cast<QLineEdit*>(Focus(1, cDefault));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("abc"));
    // With the cursor at 1, the first Left only moves it to 0 inside the text. The second finds it
    // at the edge, so it stores the text and goes to the column on the left.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Left);
    Settle();
    EXPECT_EQ(Grid->FocusedColumn(), cDefault);
    EXPECT_EQ(edit->cursorPosition(), 0);
    QTest::keyClick(edit, Qt::Key_Left);
    Settle();
    EXPECT_EQ(Grid->FocusedColumn(), cNotNull);
    EXPECT_EQ(Item(1)->Props["Default"], QStringLiteral("abc"));
    // Back to the text cell: its whole text is selected, so Right moves on.
    Focus(1, cDefault);
    edit = qobject_cast<QLineEdit*>(Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));
    // In a plain line edit Shift would extend the selection; here it does not keep the focus in
    // the cell.
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Grid->FocusedColumn(), cComment);
    // Escape does nothing.
    auto* comment = qobject_cast<QLineEdit*>(Editor());
    ASSERT_NE(comment, nullptr);
    comment->setText(QStringLiteral("x"));
    QTest::keyClick(comment, Qt::Key_Escape);
    EXPECT_TRUE(Grid->IsEditing());
    EXPECT_EQ(comment->text(), QStringLiteral("x"));
    // Tab goes to the next cell.
    QTest::keyClick(comment, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(Grid->FocusedColumn(), cFlags);
    EXPECT_EQ(Item(1)->Props["Comment"], QStringLiteral("x"));
}

TEST_F(GridTest, ComboBoxesKeepUpAndDownWhileTheirListIsOpen)
{
    auto* combo = qobject_cast<QComboBox*>(Focus(0, cKind));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("a"));
    combo->showPopup();
    Settle();
    // An open list has these keys for itself: Down goes from "a" to "b" and Return picks it,
    // without moving to another row.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    Settle();
    // Picking an item writes it at once; the focus stayed in the cell.
    EXPECT_EQ(Item(0)->Props["Kind"], QStringLiteral("b"));
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(0));
    // With the list closed, Down moves to the next row.
    QTest::keyClick(combo, Qt::Key_Down);
    Settle();
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(1));

    auto* free = qobject_cast<QComboBox*>(Focus(1, cType));
    ASSERT_NE(free, nullptr);
    ASSERT_NE(free->lineEdit(), nullptr);
    // NUMERIC is not among the column's items, so this shows that Return stores free text and then
    // moves down like in a text cell.
    free->lineEdit()->setText(QStringLiteral("NUMERIC"));
    QTest::keyClick(free, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Item(1)->Props["Type"], QStringLiteral("NUMERIC"));
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(2));
}

TEST_F(GridTest, IntegerCellsTakeDigitsAndPassingThroughLeavesAnEmptyCellEmpty)
{
    auto* edit = qobject_cast<QLineEdit*>(Focus(0, cLength));
    ASSERT_NE(edit, nullptr);
    // Leaving a cell writes its value back even when nothing was typed, so an empty number must
    // not turn into "0" on the way.
    QTest::keyClick(edit, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(Item(0)->Props["Length"], QString());
    Focus(0, cLength);
    edit = qobject_cast<QLineEdit*>(Editor());
    ASSERT_NE(edit, nullptr);
    // The selection makes the first typed digit replace whatever is there. The "x" is then
    // rejected by the editor, and "1x2" becomes "12".
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1x2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Item(0)->Props["Length"], QStringLiteral("12"));
}

TEST_F(GridTest, CheckBoxCellsToggleBySpaceAndClick)
{
    int changed = 0;
    Grid->OnValueChanged = [&](QObject*) { ++changed; };
    // Lower-case "yes" counts as checked when read, while a toggle writes "No" or "Yes".
    Item(0)->Props["NotNull"] = QStringLiteral("yes");
    QWidget* check = Focus(0, cNotNull);
    ASSERT_NE(qobject_cast<QCheckBox*>(check), nullptr);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(check)->isChecked());
    QTest::keyClick(check, Qt::Key_Space);
    Settle();
    EXPECT_EQ(Item(0)->Props["NotNull"], QStringLiteral("No"));
    EXPECT_EQ(changed, 1);
    // The editor is fetched again after the toggle, and it must show the new state for the next
    // click to lead back to "Yes".
    auto* reopened = qobject_cast<QCheckBox*>(Editor());
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->isChecked());
    QTest::mouseClick(reopened, Qt::LeftButton);
    Settle();
    EXPECT_EQ(Item(0)->Props["NotNull"], QStringLiteral("Yes"));
    EXPECT_EQ(changed, 2);
    // A click into the cell of another row focuses and toggles it.
    Grid->CancelEditNode();
    const QRect cell = Grid->visualRect(Grid->CellIndex(Grid->Row(2), cNotNull));
    // The point is a third of the cell width to the right of the centre, about 20 pixels in a
    // column of 60, so the cell toggles without being hit in the middle.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, cell.center() + QPoint(cell.width() / 3, 0));
    Settle();
    EXPECT_EQ(Item(2)->Props["NotNull"], QStringLiteral("Yes"));
    // The owner can refuse a toggle.
    Grid->OnBeforeSetValue = [](QObject*, TCRVNamedObject*, const QString&, const QString&) {
        throw ECRVError(QStringLiteral("refused"));
    };
    ::testing::internal::CaptureStderr();
    // The thrown error is reported on stderr instead of leaving the event handler, and is captured
    // here. The value stays "Yes".
    QTest::keyClick(Editor(), Qt::Key_Space);
    Settle();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Item(2)->Props["NotNull"], QStringLiteral("Yes"));
}

TEST_F(GridTest, ButtonEditOpensTheTextEditorAndKeepsLongTextsWhole)
{
    auto* edit = dynamic_cast<TGridButtonEdit*>(Focus(1, cComment));
    ASSERT_NE(edit, nullptr);
    // Batch mode is off around the click so that the dialog can run. The handler has to be set up
    // before the click, because click() returns only after the dialog has been closed.
    SetBatchMode(false);
    GuiTest::OnNextModal([](QDialog* Modal) {
        auto* form = qobject_cast<TFormMemoDialog*>(Modal);
        ASSERT_NE(form, nullptr);
        form->memText->setPlainText(QString(1500, QLatin1Char('c')));
        form->accept();
    });
    edit->Button()->click();
    SetBatchMode(true);
    // The length is checked in the editor and again in the object, since either step could cut a
    // long text.
    EXPECT_EQ(edit->text().size(), 1500);
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Item(1)->Props["Comment"].size(), 1500);
}

TEST_F(GridTest, CheckListCellsTakeTheCheckedItems)
{
    auto* edit = dynamic_cast<TGridCheckListEdit*>(Focus(0, cFlags));
    ASSERT_NE(edit, nullptr);
    edit->ShowDropDown();
    Settle();
    const QList<QAction*> actions = edit->DropDown()->actions();
    ASSERT_EQ(actions.size(), 3);
    // C is checked before A, yet the text becomes "A,C": it follows the order of the items and not
    // that of the clicks.
    actions[2]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("A,C"));
    edit->DropDown()->hide();
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Item(0)->Props["Flags"], QStringLiteral("A,C"));
}

TEST_F(GridTest, UnchangedValuesAreStoredAgainWithoutEvents)
{
    int before = 0;
    int changed = 0;
    Grid->OnBeforeSetValue = [&](QObject*, TCRVNamedObject*, const QString&, const QString&) { ++before; };
    Grid->OnValueChanged = [&](QObject*) { ++changed; };
    Item(0)->Props["Kind"] = QStringLiteral("zz"); // not among the items
    auto* combo = qobject_cast<QComboBox*>(Focus(0, cKind));
    ASSERT_NE(combo, nullptr);
    // Taken after the editor has opened, so that the difference covers only the write on leaving
    // the cell. That write stores "zz" once more, and as the value is the same, neither callback
    // runs.
    const int sets = Item(0)->Sets;
    QTest::keyClick(combo, Qt::Key_Down);
    Settle();
    EXPECT_EQ(Item(0)->Sets, sets + 1);
    EXPECT_EQ(Item(0)->Props["Kind"], QStringLiteral("zz"));
    EXPECT_EQ(before, 0);
    EXPECT_EQ(changed, 0);
}

TEST_F(GridTest, RefusedValuesKeepTheFocusInTheCell)
{
    auto* edit = qobject_cast<QLineEdit*>(Focus(0, cDefault));
    ASSERT_NE(edit, nullptr);
    Grid->OnBeforeSetValue = [](QObject*, TCRVNamedObject*, const QString& Property, const QString& Value) {
        if (Property == QLatin1String("Default") && Value == QLatin1String("nope"))
            throw ECRVError(QStringLiteral("Not allowed"));
    };
    edit->setText(QStringLiteral("nope"));
    ::testing::internal::CaptureStderr();
    // Down would normally go to row 1. The refusal stops the move, and its message arrives on
    // stderr.
    QTest::keyClick(edit, Qt::Key_Down);
    Settle();
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr()).contains("Not allowed"));
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(0));
    EXPECT_EQ(Item(0)->Props["Default"], QString());
    // The very same editor stays open with the refused text, ready to be corrected, which is why
    // edit can be used further on.
    ASSERT_EQ(Editor(), edit);
    EXPECT_EQ(edit->text(), QStringLiteral("nope"));
    // The object's own refusal the same way.
    edit->setText(QStringLiteral("bad"));
    ::testing::internal::CaptureStderr();
    // The callback lets "bad" through, so this time the exception comes from SetPropertyValue of
    // the object.
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr()).contains("Bad default"));
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(0));
    edit->setText(QStringLiteral("ok"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Item(0)->Props["Default"], QStringLiteral("ok"));
    EXPECT_EQ(Grid->FocusedRow(), Grid->Row(1));
}

TEST_F(GridTest, ReadOnlyCellsOpenNoEditorAndShowGrey)
{
    // This makes Default not applicable for row 0 only; row 1 keeps "No" and stays editable.
    Item(0)->Props["NotNull"] = QStringLiteral("Yes");
    int asked = 0;
    // Leaves the flag as it came, so it counts the questions without changing an answer.
    Grid->OnCellReadOnly = [&](QObject*, TCRVNamedObject*, const QString&, bool&) { ++asked; };
    EXPECT_TRUE(Grid->IsCellReadOnly(Grid->Row(0), cDefault));
    EXPECT_FALSE(Grid->IsCellReadOnly(Grid->Row(1), cDefault));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Focus(0, cDefault), nullptr);
    EXPECT_EQ(Grid->model()
                  ->data(Grid->CellIndex(Grid->Row(0), cDefault), Qt::ForegroundRole)
                  .value<QBrush>()
                  .color(),
              QColor(160, 160, 164));
    // A column that is switched off is read-only without the owner being asked, so the counter
    // stays at 0. Its text is not greyed either, unlike that of a property that does not apply.
    Grid->ColumnEditable.SetItem(cName, 0);
    asked = 0;
    EXPECT_TRUE(Grid->IsCellReadOnly(Grid->Row(0), cName));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(Grid->model()->data(Grid->CellIndex(Grid->Row(0), cName), Qt::ForegroundRole).isValid());
    // A missing row counts as not read-only, so callers cannot take false as proof that there is a
    // cell to edit.
    EXPECT_FALSE(Grid->IsCellReadOnly(nullptr, cName));
    // The owner overrides the decision.
    Grid->OnCellReadOnly = [](QObject*, TCRVNamedObject*, const QString& Property, bool& ReadOnly) {
        ReadOnly = Property == QLatin1String("Comment");
    };
    // NotNull is still "Yes" in row 0, so the grid alone would answer read-only; the handler's
    // false replaces that.
    EXPECT_FALSE(Grid->IsCellReadOnly(Grid->Row(0), cDefault));
    EXPECT_TRUE(Grid->IsCellReadOnly(Grid->Row(0), cComment));
}

TEST_F(GridTest, ValueListsAndColumnColoursArePainted)
{
    // The trailing comma adds an empty third part, which gets a narrow box of its own.
    Item(0)->Props["Flags"] = QStringLiteral("A,B,");
    const QRect cell = Grid->visualRect(Grid->CellIndex(Grid->Row(0), cFlags));
    const QImage image = Grid->viewport()->grab().toImage();
    // Cell rectangles are in logical pixels and the image is in device pixels, so each point is
    // multiplied by this ratio before it is looked up.
    const qreal ratio = image.devicePixelRatio();
    int boxes = 0;
    bool inBox = false;
    int lastWidth = 0;
    int width = 0;
    // One pixel row just below the cell's top runs along the upper borders of the boxes, so each
    // box appears as one unbroken grey stretch.
    const int y = cell.top() + 1;
    for (int x = cell.left(); x < cell.right(); ++x) {
        const bool grey = image.pixelColor(QPoint(x, y) * ratio) == QColor(160, 160, 164);
        if (grey && !inBox) {
            ++boxes;
            width = 0;
        }
        // A width is final only when the grey ends, so lastWidth is taken at the first other pixel
        // after a box. After the loop it holds the width of the last box.
        if (grey)
            ++width;
        else if (inBox)
            lastWidth = width;
        inBox = grey;
    }
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(lastWidth, 4); // the empty last part
    const QRect colored = Grid->visualRect(Grid->CellIndex(Grid->Row(1), cDefault));
    // Default is empty in this row, so the pixel shows bare background.
    EXPECT_EQ(image.pixelColor((colored.center() + QPoint(colored.width() / 3, 0)) * ratio),
              ColorToQColor(clInfoBk));
}

TEST_F(GridTest, SortingComparesIntegersAndTextsAndLoadRowsClearsIt)
{
    Item(0)->Props["Length"] = QStringLiteral("20");
    Item(1)->Props["Length"] = QString();
    Item(2)->Props["Length"] = QStringLiteral("3");
    // Length is compared as a number: 3 comes before 20, while as texts "20" would come first. The
    // empty value goes ahead of both.
    Grid->SortRows(cLength, Qt::AscendingOrder);
    EXPECT_EQ(Grid->Row(0)->Obj, Item(1));
    EXPECT_EQ(Grid->Row(1)->Obj, Item(2));
    EXPECT_EQ(Grid->Row(2)->Obj, Item(0));
    EXPECT_EQ(Grid->header()->sortIndicatorSection(), cLength);
    Item(2)->SetName(QStringLiteral("city"));
    // Names compare without regard to case. With exact comparison the lower-case "city" would lead
    // a descending order; here it is last.
    Grid->SortRows(cName, Qt::DescendingOrder);
    EXPECT_EQ(Grid->Row(0)->Obj, Item(1)); // NAME
    EXPECT_EQ(Grid->Row(1)->Obj, Item(0)); // ID
    EXPECT_EQ(Grid->Row(2)->Obj, Item(2)); // city
    // Without a second row there is nothing to compare, and the two count as equal.
    EXPECT_EQ(Grid->CompareRows(Grid->Row(0), nullptr, cName), 0);
    // Sorting rearranged only the rows, so reloading brings back the order of the list. A section
    // of -1 means that no column carries the sort mark.
    Grid->LoadRows();
    EXPECT_EQ(Grid->Row(0)->Obj, Item(0));
    EXPECT_EQ(Grid->header()->sortIndicatorSection(), -1);
}

TEST_F(GridTest, ColumnWidthsGoToTheSettingsByCaption)
{
    // Set before the key below is built from it, so that the widths are stored under this root.
    RegistryRootKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");
    const QString key = RegistryRootKey + QStringLiteral("\\grids\\attributes");
    Grid->header()->resizeSection(cType, 123);
    Grid->SaveColumnWidths(key);
    // Each value is named after the column's caption with "_width" added, so a changed caption no
    // longer finds its stored width.
    EXPECT_EQ(OpenRegistryKey(key)->value(QStringLiteral("Type_width")).toInt(), 123);
    // Both columns are changed after saving. Type has a stored width and must return to 123; Name
    // has lost its entry, so loading must leave it at 77.
    Grid->header()->resizeSection(cType, 50);
    OpenRegistryKey(key)->remove(QStringLiteral("Name_width"));
    Grid->header()->resizeSection(cName, 77);
    Grid->LoadColumnWidths(key);
    EXPECT_EQ(Grid->header()->sectionSize(cType), 123);
    EXPECT_EQ(Grid->header()->sectionSize(cName), 77);
}

} // namespace
