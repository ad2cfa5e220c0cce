/*
 * Tests the differences panel from its filtered, sortable list down to the painting of a single
 * detail line. Rows go from the list of differences through a model and a filter to the grid, and
 * focusing a row fills a second model that three detail grids share. The tests that add or replace
 * detail lines move the focus away and back so that the grids load them. Geometry, scrolling and
 * header pictures need real widgets, so the fixture shows the panel before a test starts.
 */
#include "compare/frmDifferencesPanel.h"

#include "tests/compare/DifferencesFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DifferencesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        List = CompareTest::MakeTestDifferences();
        Panel.resize(900, 600);
        // The images and filter buttons are set up first, then the list, and RefreshRows() brings
        // its rows into the grid.
        Panel.SetImagesAndFilters(DifferencesImageList());
        Panel.SetDifferences(List.get());
        Panel.RefreshRows();
        Panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    }
    // Reads the rows in the order shown, going back through the filter to the difference behind
    // each. An object found only on the right has no left name, so its right name stands in.
    QStringList ShownLeftNames() const
    {
        QStringList names;
        for (int row = 0; row < Panel.Filter()->rowCount(); ++row) {
            const QModelIndex index = Panel.Filter()->index(row, TCRVDifferencesModel::colLeftName);
            const TCRVDifference* d = Panel.Model()->DifferenceAt(Panel.Filter()->mapToSource(index).row());
            names << (d->LeftName.isEmpty() ? d->RightName : d->LeftName);
        }
        return names;
    }
    // Declared before the panel, so it is destroyed after the panel that points to it.
    std::unique_ptr<TCRVDifferences> List;
    TCRVDifferencesPanel Panel;
};

} // namespace

TEST_F(DifferencesPanelTest, StatusAndKindButtonsFilterRows)
{
    // The first four buttons stand for statuses and the other six for kinds of object. A row needs
    // its status button down and, if its kind has a button, that one too.
    ASSERT_EQ(Panel.FilterButtons.size(), 10);
    EXPECT_EQ(ShownLeftNames().size(), 6);
    Panel.FilterButtons[0]->click(); // "Identical" up
    EXPECT_FALSE(ShownLeftNames().contains(u"CUSTOMERS"_s));
    Panel.FilterButtons[0]->click();
    EXPECT_TRUE(ShownLeftNames().contains(u"CUSTOMERS"_s));
    // Every kind button up: only the text area is left, it has no kind button.
    for (int i = 4; i < 10; ++i)
        Panel.FilterButtons[i]->click();
    EXPECT_EQ(ShownLeftNames(), QStringList{u"Note"_s});
    Panel.FilterButtons[1]->click(); // "Different" up hides it too
    EXPECT_TRUE(ShownLeftNames().isEmpty());
    // Everything is filtered out at this point, so getting six rows back shows that both groups of
    // buttons are reset.
    Panel.ResetFilters();
    EXPECT_EQ(ShownLeftNames().size(), 6);
}

TEST_F(DifferencesPanelTest, CheckBoxesAndCheckAll)
{
    TCRVDifferencesModel* model = Panel.Model();
    // Row 1 is the unchanged pair. It has nothing to alter, so its box can be neither ticked by
    // the user nor set through the model.
    const QModelIndex unchanged = model->index(1, TCRVDifferencesModel::colSelected);
    EXPECT_FALSE(model->flags(unchanged) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->setData(unchanged, Qt::Checked, Qt::CheckStateRole));
    Panel.UncheckAllButton->click();
    for (int i = 0; i < List->Count(); ++i)
        EXPECT_FALSE(List->GetDifference(i)->Selected);
    Panel.CheckAllButton->click();
    // Ticking all passes over the unchanged row as well, hence the exception for 1.
    for (int i = 0; i < List->Count(); ++i)
        EXPECT_EQ(List->GetDifference(i)->Selected, i != 1) << i;
    // A click on the check box of the first row unticks it.
    const QModelIndex first = Panel.Filter()->mapFromSource(model->index(0, TCRVDifferencesModel::colSelected));
    EXPECT_TRUE(model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(List->GetDifference(0)->Selected);
    EXPECT_TRUE(first.isValid());
    Panel.SetShowSelectedColumn(false);
    EXPECT_FALSE(Panel.GetShowSelectedColumn());
    // The button to tick everything goes away together with the column it works on.
    EXPECT_FALSE(Panel.CheckAllButton->isVisible());
}

TEST_F(DifferencesPanelTest, SortingByStatusAndCaptions)
{
    // The rows are sorted by the number of the status, which the cell gives under UserRole, so the
    // order does not depend on any shown text.
    Panel.Grid->sortByColumn(TCRVDifferencesModel::colStatus, Qt::AscendingOrder);
    QList<int> statuses;
    for (int row = 0; row < Panel.Filter()->rowCount(); ++row)
        statuses << Panel.Filter()->index(row, TCRVDifferencesModel::colStatus).data(Qt::UserRole).toInt();
    EXPECT_TRUE(std::is_sorted(statuses.begin(), statuses.end()));
    EXPECT_EQ(statuses.front(), dsLeftOnly);
    EXPECT_EQ(statuses.back(), dsRightOnly);

    // One caption feeds two places, the header of the list and the header of the details, and both
    // are checked.
    Panel.SetLeftCaption(u"Model"_s);
    Panel.SetRightCaption(u"Database"_s);
    EXPECT_EQ(Panel.GetLeftCaption(), u"Model"_s);
    EXPECT_EQ(Panel.Model()->headerData(TCRVDifferencesModel::colRightName, Qt::Horizontal, Qt::DisplayRole),
              u"Database"_s);
    EXPECT_EQ(Panel.DetailsModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole), u"Model"_s);
    // The legend and the filter buttons share their index, so number 2 is the left-only status in
    // both.
    Panel.SetLeftOnlyCaption(u"Only in model"_s);
    EXPECT_EQ(Panel.LegendLabels[2]->text(), u"Only in model"_s);
    EXPECT_EQ(Panel.FilterButtons[2]->toolTip(), u"Only in model"_s);
}

TEST_F(DifferencesPanelTest, DetailsOfTheFocusedDifference)
{
    Panel.FocusDifference(List->GetDifference(0));
    ASSERT_EQ(Panel.FocusedDifference(), List->GetDifference(0));
    TCRVDifferencesDetailsModel* details = Panel.DetailsModel();
    ASSERT_EQ(details->rowCount(), 4);
    // In the details, column 0 is the left text, 1 the icon and 2 the right text. RawTextRole
    // returns the stored string as it is.
    EXPECT_EQ(details->index(1, 0).data().toString(), u"  QTY INTEGER CHECK (QTY<0),"_s);
    EXPECT_EQ(details->index(1, 2).data(TCRVDifferencesDetailsModel::RawTextRole).toString(),
              List->GetDifference(0)->Details[1]->RightString);
    EXPECT_FALSE(details->index(1, 1).data(Qt::DecorationRole).isNull());

    // A very long line widens its own side only, by its width and the 2-pixel margins.
    List->GetDifference(2)->Details[0]->LeftString = QString(300, u'x');
    Panel.FocusDifference(List->GetDifference(2));
    EXPECT_EQ(Panel.LeftDetailsGrid->columnWidth(0),
              QFontMetrics(Panel.LeftDetailsGrid->font()).horizontalAdvance(QString(300, u'x')) + 4);
    // The short side is not narrowed to its text but fills its grid.
    EXPECT_EQ(Panel.RightDetailsGrid->columnWidth(2), Panel.RightDetailsGrid->viewport()->width());

    Panel.Clear();
    EXPECT_EQ(details->rowCount(), 0);
    EXPECT_EQ(Panel.Model()->rowCount(), 0);
}

// The left texts, the icons and the right texts are three grids side by side; whichever scrolls,
// the others keep its lines and the sides its offset.
TEST_F(DifferencesPanelTest, DetailsAreThreeGridsScrolledTogether)
{
    TCRVDifference* difference = List->GetDifference(0);
    // The 100 extra letters make both sides wider than their grids, and the 80 lines make them
    // higher, so both directions can scroll.
    for (int i = 0; i < 80; ++i)
        difference->AddDetail(dsChanged, u"left line %1 "_s.arg(i) + QString(100, u'l'),
                              u"right line %1 "_s.arg(i) + QString(100, u'r'));
    // Going to another difference and back makes this a real change of focus, so the added lines
    // are loaded even if the first difference was already focused. With its own four lines that
    // makes 84.
    Panel.FocusDifference(List->GetDifference(2));
    Panel.FocusDifference(difference);
    QApplication::processEvents();
    ASSERT_EQ(Panel.DetailsModel()->rowCount(), 84);
    QTableView* grids[] = {Panel.LeftDetailsGrid, Panel.IconGrid, Panel.RightDetailsGrid};
    for (int g = 0; g < 3; ++g) {
        ASSERT_TRUE(grids[g]);
        // The three grids show one model, and each hides the two columns that belong to the
        // others.
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(grids[g]->isColumnHidden(column), column != g) << g << column;
        EXPECT_TRUE(grids[g]->isVisible()) << g;
    }
    EXPECT_EQ(Panel.IconGrid->parentWidget()->width(), 33);
    EXPECT_EQ(Panel.IconGrid->columnWidth(1), 30);
    EXPECT_LT(Panel.LeftDetailsGrid->geometry().right(), Panel.IconGrid->parentWidget()->geometry().left());
    EXPECT_LT(Panel.IconGrid->parentWidget()->geometry().right(), Panel.RightDetailsGrid->geometry().left());
    // The left grid follows the vertical position of the others without a bar of its own, and the
    // icons have no use for a horizontal one.
    EXPECT_EQ(Panel.LeftDetailsGrid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Panel.IconGrid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Panel.LeftDetailsGrid->model()->headerData(0, Qt::Horizontal).toString(), u"Found in source"_s);
    EXPECT_EQ(Panel.RightDetailsGrid->model()->headerData(2, Qt::Horizontal).toString(),
              u"Found in destination"_s);

    // Gives "vertical/horizontal" for the left, icon and right grid in turn, so one comparison
    // covers all six positions.
    const auto offsets = [&] {
        std::string text;
        for (QTableView* grid : grids)
            text += std::to_string(grid->verticalScrollBar()->value()) + "/" +
                    std::to_string(grid->horizontalScrollBar()->value()) + " ";
        return text;
    };
    // A scroll bar cuts a value down to its maximum. Without enough room, the positions set below
    // would not be reached and the texts would differ for the wrong reason.
    ASSERT_GT(Panel.RightDetailsGrid->verticalScrollBar()->maximum(), 20);
    ASSERT_GT(Panel.LeftDetailsGrid->horizontalScrollBar()->maximum(), 200);
    Panel.RightDetailsGrid->verticalScrollBar()->setValue(20);
    EXPECT_EQ(offsets(), "20/0 20/0 20/0 ");
    // Scrolling sideways moves both text sides but not the icons, so the middle entry stays at
    // 20/0.
    Panel.LeftDetailsGrid->horizontalScrollBar()->setValue(200);
    EXPECT_EQ(offsets(), "20/200 20/0 20/200 ");
    // Scrolling from the icons moves all three vertically, and the sideways offset of 200 is kept.
    Panel.IconGrid->verticalScrollBar()->setValue(5);
    EXPECT_EQ(offsets(), "5/200 5/0 5/200 ");
    // The rows on top are the same line in the three.
    EXPECT_EQ(Panel.LeftDetailsGrid->rowAt(0), Panel.RightDetailsGrid->rowAt(0));
    EXPECT_EQ(Panel.IconGrid->rowAt(0), Panel.RightDetailsGrid->rowAt(0));
    // One focused line for the three.
    Panel.RightDetailsGrid->setCurrentIndex(Panel.DetailsModel()->index(7, 2));
    EXPECT_EQ(Panel.LeftDetailsGrid->currentIndex().row(), 7);
    EXPECT_EQ(Panel.IconGrid->currentIndex().row(), 7);
}

TEST_F(DifferencesPanelTest, DetailsShowAHorizontalBarOnlyOnASideWiderThanItsGrid)
{
    struct Case
    {
        int LeftLength, RightLength;
        bool LeftBar, RightBar;
    };
    // The cases go through no bar, one on either side and both. A left length of 0 selects the
    // tagged text instead of plain letters.
    const Case cases[] = {
        {10, 10, false, false},
        {150, 10, true, false},
        {10, 150, false, true},
        {150, 150, true, true},
        // Highlight tags take no width.
        {0, 10, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        TCRVDifference* difference = List->GetDifference(0);
        // All cases reuse the same difference, so the lines of the previous one have to go first.
        difference->Details.clear();
        // Repeated four times below, this is 4 x 23 = 92 stored characters of which 40 are
        // visible. Counting the tags as width would make the line more than twice as wide as it is
        // drawn.
        const QString tagged = u"<BOLD>"_s + QString(10, u'x') + u"</BOLD>"_s;
        for (int i = 0; i < 60; ++i)
            difference->AddDetail(dsChanged, c.LeftLength ? QString(c.LeftLength, u'l') : tagged.repeated(4),
                                  QString(std::max(c.RightLength, 1), u'r'));
        Panel.FocusDifference(List->GetDifference(2));
        Panel.FocusDifference(difference);
        // Run twice, because showing or hiding a bar changes the size of a grid, and that can post
        // further events.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(Panel.LeftDetailsGrid->horizontalScrollBar()->isVisible(), c.LeftBar) << n;
        EXPECT_EQ(Panel.RightDetailsGrid->horizontalScrollBar()->isVisible(), c.RightBar) << n;
        // The rows keep one visible area, so the lines stay level with the icons.
        const int rows = Panel.IconGrid->viewport()->height();
        // A bar on one side takes height from that side only unless the others give up the same
        // amount. Unequal heights would let the grids scroll to different ends.
        EXPECT_EQ(Panel.LeftDetailsGrid->viewport()->height(), rows) << n;
        EXPECT_EQ(Panel.RightDetailsGrid->viewport()->height(), rows) << n;
        QScrollBar* lines = Panel.RightDetailsGrid->verticalScrollBar();
        // At the very end a difference in height would show up as different lines at the bottom
        // edge, so the last visible row is compared there.
        lines->setValue(lines->maximum());
        EXPECT_EQ(Panel.LeftDetailsGrid->rowAt(rows - 1), Panel.RightDetailsGrid->rowAt(rows - 1)) << n;
        EXPECT_EQ(Panel.IconGrid->rowAt(rows - 1), Panel.RightDetailsGrid->rowAt(rows - 1)) << n;
        // Pictures are written only when the variable names a folder; a normal run leaves no files
        // behind.
        if (!qEnvironmentVariableIsEmpty("TARVIK_SCREENSHOT_DIR"))
            Panel.grab().save(qEnvironmentVariable("TARVIK_SCREENSHOT_DIR") +
                              u"/details-bars-%1.png"_s.arg(n));
        // Numbers the case in failure messages and in the picture's file name.
        ++n;
    }
}

// The caption of a side whose lines are far wider than its grid stays centred over the part in
// view, wherever the side is scrolled to.
TEST_F(DifferencesPanelTest, DetailsCaptionsStayInViewOverLongLines)
{
    TCRVDifference* difference = List->GetDifference(0);
    for (int i = 0; i < 10; ++i)
        difference->AddDetail(dsChanged, QString(400, u'l'), u"r"_s);
    Panel.FocusDifference(List->GetDifference(2));
    Panel.FocusDifference(difference);
    QApplication::processEvents();
    QTableView* grid = Panel.LeftDetailsGrid;
    // With a column over four times as wide as the view, a caption centred in the column would be
    // out of sight at the start, which is what the test has to notice.
    ASSERT_GT(grid->columnWidth(0), 4 * grid->viewport()->width());
    QHeaderView* header = grid->horizontalHeader();
    // The span of the caption's dark pixels in the header's picture.
    const auto caption = [&] {
        const QImage image = header->grab().toImage();
        int first = -1, last = -1;
        // Goes through the picture column by column. One dark pixel is enough to count a column,
        // so the inner loop stops there. Both ends stay -1 if nothing dark is found.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 100) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::pair(first, last);
    };
    QScrollBar* bar = grid->horizontalScrollBar();
    // The start, the middle and the end of the scroll range.
    for (const int value : {0, bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(value);
        QApplication::processEvents();
        const auto [first, last] = caption();
        ASSERT_GE(first, 0) << value;
        const int width = header->viewport()->width();
        // The middle of the caption may be up to 9 pixels off the middle of the view.
        EXPECT_LT(std::abs((first + last) / 2 - width / 2), 10) << value << " " << first << "-" << last;
        // A span below half the width makes sure that a caption was measured and not something
        // dark running across the whole header.
        EXPECT_LT(last - first, width / 2) << value;
        if (!qEnvironmentVariableIsEmpty("TARVIK_SCREENSHOT_DIR"))
            Panel.grab().save(qEnvironmentVariable("TARVIK_SCREENSHOT_DIR") +
                              u"/details-caption-%1.png"_s.arg(value));
    }
}

TEST(DifferencesDetails, HighlightedPiecesArePaintedRedOnCream)
{
    // Tags are matched in either case, and the fourth piece even mixes them. The last tag is not
    // closed, so it stays in the text as "e<BOLD>f" and is not highlighted, which leaves five
    // pieces.
    const auto pieces = SplitHighlightedText(u"a <BOLD>b</BOLD> c <bold>d</BOLD>e<BOLD>f"_s);
    ASSERT_EQ(pieces.size(), 5);
    EXPECT_EQ(pieces[1], (QPair<QString, bool>(u"b"_s, true)));
    EXPECT_EQ(pieces[2], (QPair<QString, bool>(u" c "_s, false)));
    EXPECT_EQ(pieces[3], (QPair<QString, bool>(u"d"_s, true)));
    EXPECT_EQ(pieces[4], (QPair<QString, bool>(u"e<BOLD>f"_s, false)));

    TCRVDifferences list;
    CompareTest::AddTestDifference(list, okEntity, "TCRVEntity", dsChanged, u"T"_s, u"T"_s)
        ->AddDetail(dsChanged, u"<BOLD>WWWW</BOLD> a <BOLD>WWWW</BOLD>"_s, u"x"_s);
    TCRVDifferencesDetailsModel model;
    model.SetDifference(list.GetDifference(0));
    TCRVDifferencesDetailsDelegate delegate;
    // The delegate paints straight into an image, so no view is needed. White is neither of the
    // two backgrounds looked for below.
    QImage image(300, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = QFont(u"Courier New"_s, 9);
    option.palette = QApplication::palette();
    delegate.paint(&painter, option, model.index(0, 0));
    // Painting is finished before the pixels are read.
    painter.end();
    QSet<QRgb> colours;
    // Samples a single line at half the height of the 20-pixel image, where it runs through the
    // letters.
    for (int x = 0; x < image.width(); ++x)
        colours.insert(image.pixel(x, 10));
    // Exact values can be expected of the backgrounds, since they are filled areas.
    EXPECT_TRUE(colours.contains(qRgb(0xFD, 0xF5, 0xDF)));
    EXPECT_TRUE(colours.contains(qRgb(0xDB, 0xF1, 0xF3)));
    bool red = false;
    // Smoothed letter edges blend with the background, so the text is recognised by a range of
    // reds instead of one exact colour.
    for (QRgb c : colours)
        red = red || (qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120);
    EXPECT_TRUE(red);
}
