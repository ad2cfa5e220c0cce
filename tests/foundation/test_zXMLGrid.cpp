/*
 * Checks the grid that shows the row elements of an XML text, through a fixture with three columns
 * and three sample rows in a window that is shown. Setting the text, row tag or filter is one step
 * and loading is another, so the tests set their input, load, and then read the cells back through
 * the grid or its model. Filtering, appended and nested rows, sorting, the side buttons and stored
 * column widths are covered.
 */
#include "foundation/zXMLGrid.h"

#include "foundation/zGlobals.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A null Status leaves the STATUS element out, while an empty one that is not null would write it
// without content; the filter and sort tests rely on a row that lacks it. Both values go in as
// they stand, so a caller has to encode them first, as with "gamma &amp; co".
QString Row(const QString& Name, const QString& Status)
{
    QString row = QStringLiteral("\r\n<ROW>\r\n<NAME>%1</NAME>").arg(Name);
    if (!Status.isNull())
        row += QStringLiteral("\r\n<STATUS>%1</STATUS>").arg(Status);
    return row + QStringLiteral("\r\n</ROW>");
}

class XMLGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window.resize(500, 300);
        Grid = new TCRVXMLGrid(&Window);
        Grid->AddColumn(QStringLiteral("Name"), QStringLiteral("NAME"), 120, true);
        // The element is named in lower case here and the row tag below too, while the text holds
        // STATUS and ROW: loading has to match names without regard to case.
        Grid->AddColumn(QStringLiteral("Status"), QStringLiteral("status"), 80, true);
        // The last argument leaves this column unbound. Its cells stay empty although it names an
        // element that the rows have, until OnGetText fills them.
        Grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("NAME"), 80, false);
        Grid->RowTag = QStringLiteral("row");
        Grid->XMLText = Row(QStringLiteral("beta"), QStringLiteral("new")) +
                        Row(QStringLiteral("Alpha"), QString()) +
                        Row(QStringLiteral("gamma &amp; co"), QStringLiteral("NEW"));
        // The handler counts loads for the tests: LoadRows calls it even when the text holds no
        // rows, LoadRowsOfTag does not.
        Grid->OnBeforeLoadRows = [this](QObject* Sender) {
            EXPECT_EQ(Sender, Grid);
            ++BeforeLoads;
        };
        Grid->SetBounds(QRect(5, 5, 450, 250));
        Window.show();
    }
    // Reads column 0 of the top-level rows in their present order, so one comparison shows
    // filtering, loading and sorting alike. Nested rows are not listed.
    QStringList Names() const
    {
        QStringList result;
        for (int i = 0; i < Grid->RowCount(); ++i)
            result << Grid->GetCellValue(Grid->Row(i), 0);
        return result;
    }

    QWidget Window;
    TCRVXMLGrid* Grid = nullptr;
    int BeforeLoads = 0;
};

TEST_F(XMLGridTest, RowsAreTheElementsThatPassTheFilter)
{
    Grid->LoadRows();
    EXPECT_EQ(Names(), (QStringList{"beta", "Alpha", "gamma & co"}));
    EXPECT_EQ(BeforeLoads, 1);
    // The model gives views the same decoded text as the grid's own methods.
    EXPECT_EQ(Grid->model()->data(Grid->model()->index(2, 0, {})).toString(), QStringLiteral("gamma & co"));
    EXPECT_EQ(Grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    // Values compare without regard to case as well: "new" passes both beta, with "new", and
    // gamma, with "NEW".
    Grid->RowFilter = QStringList{QStringLiteral("Status=new")};
    Grid->LoadRows();
    EXPECT_EQ(Names(), (QStringList{"beta", "gamma & co"}));
    // A row without the element passes only a filter with an empty value.
    Grid->RowFilter = QStringList{QStringLiteral("Status=")};
    Grid->LoadRows();
    EXPECT_EQ(Names(), QStringList{"Alpha"});
    // A row has to pass all the conditions: gamma meets the first but not the second, so beta
    // alone remains.
    Grid->RowFilter = QStringList{QStringLiteral("Status=new"), QStringLiteral("NAME=BETA")};
    Grid->LoadRows();
    EXPECT_EQ(Names(), QStringList{"beta"});
}

TEST_F(XMLGridTest, EmptyTextsAndEmptyElementsAreLoadedSoundly)
{
    Grid->LoadRows();
    // Nothing left in the text: no stale rows remain.
    Grid->XMLText.clear();
    Grid->LoadRows();
    EXPECT_EQ(Grid->RowCount(), 0);
    EXPECT_EQ(BeforeLoads, 2);
    Grid->XMLText = QStringLiteral("<OTHER>x</OTHER>");
    Grid->LoadRows();
    EXPECT_EQ(Grid->RowCount(), 0);
    EXPECT_EQ(BeforeLoads, 3);
    // A row element with empty content does not hide the rows after it.
    Grid->XMLText = Row(QStringLiteral("a"), QString()) + QStringLiteral("\r\n<ROW></ROW>") +
                    Row(QStringLiteral("b"), QString());
    Grid->LoadRows();
    EXPECT_EQ(Names(), (QStringList{"a", "", "b"}));
    // An element that is not closed ends the list.
    Grid->XMLText = Row(QStringLiteral("a"), QString()) + QStringLiteral("\r\n<ROW><NAME>b</NAME>");
    Grid->LoadRows();
    EXPECT_EQ(Names(), QStringList{"a"});
}

TEST_F(XMLGridTest, CellsColumnsAndTheFocusedRow)
{
    // A tab in a value is shown as four spaces, in the cell and in the column's joined values.
    Grid->XMLText = QStringLiteral("<ROW><NAME>a\tb</NAME></ROW>");
    Grid->LoadRows();
    ASSERT_EQ(Grid->RowCount(), 1);
    EXPECT_EQ(Grid->GetCellValue(Grid->Row(0), 0), QStringLiteral("a    b"));
    EXPECT_EQ(Grid->GetCellValue(Grid->Row(0), 1), QString());
    EXPECT_EQ(Grid->GetCellValue(Grid->Row(0), 2), QString()); // not bound
    EXPECT_EQ(Grid->GetColumnValues(0), QStringLiteral("a    b"));
    Grid->OnGetText = [](TCRVXMLGridRow*, int Column, QString& Text) {
        if (Column == 2)
            Text = QStringLiteral("filled");
    };
    EXPECT_EQ(Grid->CellText(Grid->Row(0), 2), QStringLiteral("filled"));

    Grid->XMLText =
        Row(QStringLiteral("x"), QStringLiteral("1")) + Row(QStringLiteral("y"), QStringLiteral("2"));
    Grid->LoadRows();
    EXPECT_EQ(Grid->GetColumnValues(1), QStringLiteral("1\r\n2"));
    // No row has the focus after loading, so the value is empty until a current index is set.
    EXPECT_EQ(Grid->GetFocusedValue(QStringLiteral("NAME")), QString());
    Grid->setCurrentIndex(Grid->IndexOfRow(Grid->Row(1)));
    EXPECT_EQ(Grid->GetFocusedValue(QStringLiteral("name")), QStringLiteral("y"));
    EXPECT_EQ(Grid->GetFocusedValue(QStringLiteral("MISSING")), QString());
    // The row given is the row changed.
    Grid->SetRowXML(Grid->Row(0), QStringLiteral("<NAME>z</NAME>"));
    EXPECT_EQ(Grid->GetCellValue(Grid->Row(0), 0), QStringLiteral("z"));
    EXPECT_EQ(Grid->GetCellValue(Grid->Row(1), 0), QStringLiteral("y"));
}

TEST_F(XMLGridTest, RowsOfTagAreAppendedAndOwnersMayNestRows)
{
    // Rows of a tag are added after those already there, and the last one added is returned, or
    // null if the text has none. Loading twice therefore gives four rows.
    Grid->XMLText = QStringLiteral("<ITEM><NAME>i1</NAME></ITEM><ITEM><NAME>i2</NAME></ITEM>");
    TCRVXMLGridRow* last = Grid->LoadRowsOfTag(QStringLiteral("item"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Grid->GetCellValue(last, 0), QStringLiteral("i2"));
    Grid->LoadRowsOfTag(QStringLiteral("ITEM"));
    EXPECT_EQ(Names(), (QStringList{"i1", "i2", "i1", "i2"}));
    EXPECT_EQ(Grid->LoadRowsOfTag(QStringLiteral("NONE")), nullptr);
    EXPECT_EQ(BeforeLoads, 0);

    Grid->XMLText = Row(QStringLiteral("parent"), QString()) + Row(QStringLiteral("child"), QString());
    // The handler can set Parent to hang a new row under another. Rows are added in the order of
    // the text, so Row(0) already exists when the child arrives.
    Grid->OnAddRow = [this](QObject*, const QString& RowXML, TCRVXMLGridRow*& Parent) {
        if (RowXML.contains(QLatin1String("child")))
            Parent = Grid->Row(0);
    };
    Grid->LoadRows();
    ASSERT_EQ(Grid->RowCount(), 1);
    ASSERT_EQ(Grid->Row(0)->ChildCount(), 1);
    // RowCount counts top-level rows only, here 1, but the column's values take in the nested row
    // too.
    EXPECT_EQ(Grid->GetColumnValues(0), QStringLiteral("parent\r\nchild"));
    EXPECT_TRUE(Grid->rootIsDecorated());
}

TEST_F(XMLGridTest, HeaderClicksSortOnlyWhenAsked)
{
    Grid->LoadRows();
    // A point 10 pixels into the first section, at half the header's height, so that a real click
    // lands on column 0 and not on a section's edge.
    const QPoint header(Grid->header()->sectionViewportPosition(0) + 10, Grid->header()->height() / 2);
    QTest::mouseClick(Grid->header()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(Names(), (QStringList{"beta", "Alpha", "gamma & co"}));
    Grid->SortOnHeaderClick = true;
    // The click made while sorting was off left no trace: this one counts as the first and sorts
    // ascending, and the next one turns the order round.
    QTest::mouseClick(Grid->header()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(Names(), (QStringList{"Alpha", "beta", "gamma & co"}));
    EXPECT_EQ(Grid->SortDirection(), Qt::AscendingOrder);
    QTest::mouseClick(Grid->header()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(Names(), (QStringList{"gamma & co", "beta", "Alpha"}));
    EXPECT_EQ(Grid->SortDirection(), Qt::DescendingOrder);
    // Another column starts ascending; rows without the element sort first.
    Grid->HeaderClick(1);
    EXPECT_EQ(Names().first(), QStringLiteral("Alpha"));
    EXPECT_EQ(Grid->SortColumn(), 1);
    // A column past the last one, here 5 of 3, makes any two rows equal instead of reading outside
    // the columns.
    EXPECT_EQ(Grid->CompareRows(Grid->Row(0), Grid->Row(1), 5), 0);
}

TEST_F(XMLGridTest, ButtonsAndWidths)
{
    int clicks = 0;
    Grid->OnButtonClick = [&](QObject* Sender) {
        EXPECT_EQ(Sender, Grid->DeleteButton);
        ++clicks;
    };
    // Showing buttons takes 25 pixels from the grid's width, 450 to 425. They stand 4 pixels right
    // of its new edge, at 5 + 425 + 4 = 434, the first 8 below its top and the next 28 further
    // each. Buttons not asked for take no place: Down comes right after Delete.
    Grid->SetVisibleButtons(TCRVXMLGrid::gbAdd | TCRVXMLGrid::gbDelete | TCRVXMLGrid::gbDown);
    EXPECT_EQ(Grid->geometry(), QRect(5, 5, 425, 250));
    EXPECT_EQ(Grid->AddButton->geometry(), QRect(434, 13, 20, 20));
    EXPECT_EQ(Grid->DeleteButton->geometry(), QRect(434, 41, 20, 20));
    EXPECT_EQ(Grid->DownButton->geometry(), QRect(434, 69, 20, 20));
    EXPECT_EQ(Grid->InsertButton->objectName(), QStringLiteral("BoundXMLGridButton_1"));
    Grid->SetDeleteButtonHint(QStringLiteral("Delete row"));
    EXPECT_EQ(Grid->DeleteButton->toolTip(), QStringLiteral("Delete row"));
    Grid->DeleteButton->click();
    EXPECT_EQ(clicks, 1);

    RegistryRootKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");
    const QString key = RegistryRootKey + QStringLiteral("\\grids\\xmltest");
    Grid->header()->resizeSection(1, 99);
    Grid->SaveColumnWidths(key);
    EXPECT_EQ(OpenRegistryKey(key)->value(QStringLiteral("status_width")).toInt(), 99);
    // A width that differs from the saved 99 makes sure that the 99 read afterwards comes from the
    // registry.
    Grid->header()->resizeSection(1, 10);
    Grid->LoadColumnWidths(key);
    EXPECT_EQ(Grid->header()->sectionSize(1), 99);
}

} // namespace
