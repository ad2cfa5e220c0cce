/*
 * Drives an item view that shows settings as rows under categories and lets the user edit them in
 * place, by arrows, check box or dialog. AddItem defines the items, and RefreshItems turns them
 * into Rows, a list of keys filtered by OnItemVisible. Row numbers therefore shift with visibility
 * and collapsing, and DefinitionOfRow leads from a row to its place in Values. Changes made
 * through the rows are reported by OnValueChanged, which the fixture collects in Changed.
 */
#include "foundation/zSettingsListInspector.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/foundation/PictureChecks.h"

#include "foundation/zErrors.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using TInspector = TCRVSettingsListInspector;

// Holds one inspector with three categories, a hidden option and handlers that record what
// happens. GoogleTest makes a new fixture for each test, so rows, values and Changed start fresh
// every time.
class InspectorTest : public ::testing::Test
{
protected:
    // An item with an empty key is a category, and its caption stands in Rows in place of a key.
    // The items added after it belong to it until the next category, so the order of these calls
    // is the order of the rows.
    void SetUp() override
    {
        Inspector.resize(400, 300);
        // No category is open yet, so this item gets no row.
        Inspector.AddItem(QStringLiteral("Hidden before any category"), QStringLiteral("Lost"), QString(), 1,
                          0, QString(), 0);
        Inspector.AddItem(QStringLiteral("Layout"), QString(), QString(), 0, 0, QString(), 0);
        Inspector.AddItem(QStringLiteral("Width"), QStringLiteral("Width"), QStringLiteral("10"), 1, 2,
                          QString(), 0);
        Inspector.AddItem(QStringLiteral("Visible"), QStringLiteral("Visible"), QStringLiteral("yes"), 2, 0,
                          QString(), 0);
        // The comma at the end of the pick list gives a third, empty choice, which lets the value
        // be emptied again.
        Inspector.AddItem(QStringLiteral("Align"), QStringLiteral("Align"), QStringLiteral("Left"), 1, 1,
                          QStringLiteral("Left,Right,"), 0);
        // Schema is the only item here. While it is hidden, the category has no row either.
        Inspector.AddItem(QStringLiteral("Target only"), QString(), QString(), 0, 0, QString(), 0);
        Inspector.AddItem(QStringLiteral("Schema"), QStringLiteral("Schema"), QStringLiteral("dbo"), 1, 0,
                          QString(), 0);
        Inspector.AddItem(QStringLiteral("Looks"), QString(), QString(), 0, 0, QString(), 0);
        Inspector.AddItem(QStringLiteral("Colour"), QStringLiteral("Colour"), QStringLiteral("clRed"), 0, 3,
                          QString(), 1);
        Inspector.AddItem(QStringLiteral("Note"), QStringLiteral("Note"), QStringLiteral("n"), 0, 3,
                          QString(), 3);
        // Visible is written for Schema only; for other keys it keeps what the inspector passed
        // in.
        Inspector.OnItemVisible = [this](QObject*, const QString& Key, bool& Visible) {
            if (Key == QLatin1String("Schema"))
                Visible = ShowSchema;
        };
        Inspector.OnValueChanged = [this](QObject* Sender, const QString& Key) {
            EXPECT_EQ(Sender, &Inspector);
            Changed.append(Key);
        };
        // Comes after the handlers are set, because building the rows depends on the answer of
        // OnItemVisible.
        Inspector.RefreshItems();
    }

    // Gives -1 for a key without a row, such as a hidden one. The comparison is by exact spelling,
    // and a category is found by its caption.
    int RowOf(const QString& Key) const { return int(Inspector.Rows.indexOf(Key)); }

    TInspector Inspector;
    bool ShowSchema = false;
    QStringList Changed;
};

TEST_F(InspectorTest, RowsFollowCategoriesAndVisibility)
{
    EXPECT_EQ(Inspector.Rows,
              (QStringList{"Layout", "Width", "Visible", "Align", "Looks", "Colour", "Note"}));
    // Filling in the starting values is not reported as a change.
    EXPECT_TRUE(Changed.isEmpty());
    EXPECT_EQ(Inspector.RowName(0), QStringLiteral("Layout"));
    EXPECT_EQ(Inspector.RowLevel(0), 0);
    EXPECT_TRUE(Inspector.RowReadOnly(0));
    EXPECT_EQ(Inspector.RowExpandState(0), TInspector::esExpanded);
    EXPECT_EQ(Inspector.RowLevel(1), 1);
    EXPECT_EQ(Inspector.RowExpandState(1), TInspector::esNone);
    EXPECT_FALSE(Inspector.RowReadOnly(1));
    EXPECT_EQ(Inspector.RowButtonType(1), TInspector::btUpDown);
    EXPECT_TRUE(Inspector.RowHasDialog(RowOf("Note")));
    EXPECT_FALSE(Inspector.RowHasDialog(1));
    EXPECT_EQ(Inspector.RowPickList(RowOf("Align")), (QStringList{"Left", "Right", ""}));
    // Outside the rows every answer is empty.
    EXPECT_EQ(Inspector.RowName(99), QString());
    EXPECT_EQ(Inspector.RowValue(-1), QString());
    EXPECT_FALSE(Inspector.RowReadOnly(99));
    EXPECT_EQ(Inspector.RowEditorType(99), 0);

    ShowSchema = true;
    Inspector.RefreshItems();
    // The category and its option appear together between Align and Looks, so seven rows become
    // nine, and the model has to report the same number.
    EXPECT_EQ(Inspector.Rows.mid(4, 2), (QStringList{"Target only", "Schema"}));
    EXPECT_EQ(Inspector.model()->rowCount(), 9);
}

TEST_F(InspectorTest, CollapseAndExpandKeepDefinitionOrderWithoutHiddenOptions)
{
    // The three options of Layout go and the other categories move up, which leaves four rows.
    // Expanding puts them back in the order in which they were added.
    Inspector.CollapseRow(0);
    EXPECT_EQ(Inspector.Rows, (QStringList{"Layout", "Looks", "Colour", "Note"}));
    EXPECT_EQ(Inspector.RowExpandState(0), TInspector::esCollapsed);
    Inspector.ExpandRow(0);
    EXPECT_EQ(Inspector.Rows.mid(0, 4), (QStringList{"Layout", "Width", "Visible", "Align"}));
    // By mouse: a click on the category row toggles it.
    Inspector.show();
    // Row 0 stays in place when it is toggled, so the same rectangle serves for both clicks.
    const QRect rect = Inspector.visualRect(Inspector.model()->index(0, 0));
    QTest::mouseClick(Inspector.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Inspector.RowCount(), 4);
    QTest::mouseClick(Inspector.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Inspector.RowCount(), 7);
}

TEST_F(InspectorTest, CheckBoxValuesShowAsTrueFalseAndStoreAsOneZero)
{
    const int row = RowOf("Visible");
    EXPECT_EQ(Inspector.RowValue(row), QStringLiteral("False")); // "yes" is not "1"
    Inspector.SetRowValue(row, QStringLiteral("true"));
    // GetValue finds the key without regard to letter case, while Changed records it as it was
    // defined.
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("visible")), QStringLiteral("1"));
    EXPECT_EQ(Inspector.RowValue(row), QStringLiteral("True"));
    EXPECT_EQ(Changed, QStringList{"Visible"});
    // A change from the empty value to "0" is not a change.
    Inspector.Values[Inspector.DefinitionOfRow(row)].clear();
    Inspector.SetRowValue(row, QStringLiteral("False"));
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Visible")), QStringLiteral("0"));
    EXPECT_EQ(Changed.size(), 1);
    // A click on the value cell toggles it.
    Inspector.show();
    const QRect rect = Inspector.visualRect(Inspector.model()->index(row, 1));
    // The stored "0" becomes "1" by a click in column 1, the value column.
    QTest::mouseClick(Inspector.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Visible")), QStringLiteral("1"));
}

TEST_F(InspectorTest, PickListRefusesOtherValuesAndKeepsTheOldOne)
{
    const int row = RowOf("Align");
    try {
        Inspector.SetRowValue(row, QStringLiteral("Centre"));
        // FAIL returns from the test, so a missing error ends it here and the checks below do not
        // run.
        FAIL() << "no error";
    } catch (const ECRVError& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Invalid value."));
    }
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Align")), QStringLiteral("Left"));
    EXPECT_TRUE(Changed.isEmpty());
    // The pick list is compared without regard to letter case, but the text is stored as typed:
    // "right" and not "Right".
    Inspector.SetRowValue(row, QStringLiteral("right"));
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Align")), QStringLiteral("right"));
    Inspector.SetRowValue(row, QString()); // the empty last item
    // Two entries stand for the two accepted values; the refused "Centre" left none.
    EXPECT_EQ(Changed, (QStringList{"Align", "Align"}));
}

TEST_F(InspectorTest, ArrowsStepTheNumberOrStartFromZero)
{
    const int row = RowOf("Width");
    Inspector.StepRow(row, 1);
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Width")), QStringLiteral("11"));
    // Text that is no number counts as 0, so one step up gives 1. Three steps down from there give
    // -2, as the value is not held at zero.
    Inspector.Values[Inspector.DefinitionOfRow(row)] = QStringLiteral("wide");
    Inspector.StepRow(row, 1);
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Width")), QStringLiteral("1"));
    Inspector.StepRow(row, -3);
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Width")), QStringLiteral("-2"));
}

TEST_F(InspectorTest, InPlaceEditorStoresTypedTextAndArrows)
{
    Inspector.show();
    const int row = RowOf("Width");
    // Making the row current opens its editor, a child of the viewport. The index may be in column
    // 0, although it is the value that is edited.
    Inspector.setCurrentIndex(Inspector.model()->index(row, 0));
    auto* edit = Inspector.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    edit->setText(QStringLiteral("25"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Width")), QStringLiteral("25"));
    const QList<QToolButton*> buttons = Inspector.viewport()->findChildren<QToolButton*>();
    // ASSERT, because the next line takes an element by index.
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click(); // up
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Width")), QStringLiteral("26"));
    // The open editor must follow the stored value. If it still held 25, its next commit could
    // undo the step.
    EXPECT_EQ(edit->text(), QStringLiteral("26"));
}

TEST_F(InspectorTest, DialogButtonsUseTheColourDialogAndTheOwnersEditor)
{
    // The handler has to be set up before DialogButton, because the modal dialog must be answered
    // before that call returns.
    GuiTest::OnNextModal([](QDialog* Modal) {
        auto* dialog = qobject_cast<QColorDialog*>(Modal);
        // ASSERT leaves only this lambda, not the test around it.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->accept();
    });
    Inspector.DialogButton(RowOf("Colour"));
    // The chosen colour is stored by its name, just as "clRed" was read by name to fill the
    // dialog.
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Colour")), QStringLiteral("clBlue"));

    Inspector.OnEditValue = [](QObject*, const QString& Key, QString& Value) {
        EXPECT_EQ(Key, QStringLiteral("Note"));
        // Value arrives with the current "n" and is passed by reference, so appending "ote" makes
        // "note", which the inspector then stores.
        Value += QStringLiteral("ote");
    };
    Inspector.DialogButton(RowOf("Note"));
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Note")), QStringLiteral("note"));
    EXPECT_EQ(Changed, (QStringList{"Colour", "Note"}));
}

TEST_F(InspectorTest, ColourValueIsDrawnAsASwatch)
{
    Inspector.show();
    const QRect cell = Inspector.visualRect(Inspector.model()->index(RowOf("Colour"), 1));
    const QImage image = Inspector.viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The swatch is tested half a cell height in from the left and the top. The grabbed image is
    // in device pixels while the cell is in logical ones, hence the factor ratio. The second point
    // lies 6 pixels past a square of the cell's height and must not be red, so the colour may not
    // fill the whole cell.
    const QPoint inside = cell.topLeft() + QPoint(cell.height() / 2, cell.height() / 2);
    EXPECT_EQ(image.pixelColor(inside * ratio), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor((cell.topLeft() + QPoint(cell.height() + 6, cell.height() / 2)) * ratio),
              QColor(255, 0, 0));
}

TEST_F(InspectorTest, ClearEmptiesDefinitionsAndRows)
{
    Inspector.Clear();
    EXPECT_EQ(Inspector.RowCount(), 0);
    EXPECT_TRUE(Inspector.Keys.isEmpty());
    EXPECT_EQ(Inspector.ButtonTypes.Count(), 0);
    // An unknown key is answered with an empty value and no error.
    EXPECT_EQ(Inspector.GetValue(QStringLiteral("Width")), QString());
}

} // namespace

// The value of a check-box row is drawn once, right of its box.
TEST_F(InspectorTest, ACheckBoxRowDrawsItsValueBesideTheBox)
{
    Inspector.SetCheckBoxes(true);
    Inspector.show();
    GuiTest::Settle();
    const QModelIndex index = Inspector.model()->index(RowOf("Visible"), 1);
    // The check below looks for this text in the cell, so it makes sense only if the row really
    // has it.
    ASSERT_EQ(Inspector.RowValue(index.row()), QStringLiteral("False"));
    // An empty answer means that no fault was found; otherwise the text appears in the test
    // output.
    EXPECT_EQ(GuiTest::CheckBoxCellFault(&Inspector, index, QStringLiteral("False")).toStdString(), "");
}
