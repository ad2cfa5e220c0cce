/*
 * Tests the comparison results window: what it ticks, hides and counts when shown, what it exports
 * and copies, and how it opens through the installed calls. The summary that follows showing goes
 * through a replaceable function, which ShowAndClose swaps for a recorder so that no modal dialog
 * blocks the test. Only the last test runs the real modal windows, closing them from timers.
 */
#include "compare/frmCompareDifferences.h"

#include "app/zServiceCalls.h"
#include "compare/frmDifferencesPanel.h"
#include "compare/zComparisonWindows.h"
#include "foundation/zDialogs.h"
#include "foundation/zFileUtils.h"
#include "tests/compare/DifferencesFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The counts start at -1, so a number that was not reported cannot pass for a real 0.
struct TSummary
{
    int Calls = 0;
    QString Left, Right;
    qint32 LeftOnly = -1, RightOnly = -1, Unchanged = -1, Changed = -1;
};

void ShowAndClose(TFormCompareDifferences& Form, TSummary& Summary)
{
    Form.ShowSummary = [&Summary](QWidget*, const QString& L, const QString& R, qint32 LO, qint32 RO, qint32 U,
                                  qint32 C) {
        // The next line overwrites the whole struct, so the call count is raised first and passed
        // back in. The other values must follow the order of the fields.
        ++Summary.Calls;
        Summary = {Summary.Calls, L, R, LO, RO, U, C};
    };
    Form.show();
    // A failed assertion returns from this helper only; the calling test goes on with the summary
    // it had.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // Leaves 20 ms of event handling for work that follows the window's appearance, before it is
    // hidden.
    QTest::qWait(20);
    Form.hide();
}

} // namespace

TEST(CompareDifferencesWindow, ShowSelectsChangedHidesIdenticalAndSummarises)
{
    auto list = CompareTest::MakeTestDifferences();
    TFormCompareDifferences form(nullptr, list.get(), u"data model"_s, u"shop"_s);
    EXPECT_EQ(form.windowTitle(), u"Comparison results"_s);
    EXPECT_EQ(form.Panel->GetLeftCaption(), u"Found in data model"_s);
    EXPECT_EQ(form.Panel->LegendLabels[3]->text(), u"Only found in shop"_s);
    EXPECT_FALSE(form.Panel->GetShowSelectedColumn());
    // Unticked before the window is shown, so the check below proves that showing it ticks the
    // changed objects again.
    list->GetDifference(0)->Selected = false;
    TSummary summary;
    ShowAndClose(form, summary);
    EXPECT_TRUE(list->GetDifference(0)->Selected);
    EXPECT_FALSE(form.Panel->FilterButtons[0]->isChecked());
    // The list has 1 + 1 + 1 + 3 = 6 differences, and one of them is unchanged.
    EXPECT_EQ(form.Panel->Filter()->rowCount(), 5); // the unchanged table is hidden
    EXPECT_EQ(summary.Calls, 1);
    EXPECT_EQ(summary.Left, u"data model"_s);
    EXPECT_EQ(summary.Right, u"shop"_s);
    EXPECT_EQ(summary.LeftOnly, 1);
    EXPECT_EQ(summary.RightOnly, 1);
    EXPECT_EQ(summary.Unchanged, 1);
    EXPECT_EQ(summary.Changed, 3);
    // Shown again: the earlier unticking is discarded and the summary comes again.
    list->GetDifference(2)->Selected = false;
    ShowAndClose(form, summary);
    EXPECT_TRUE(list->GetDifference(2)->Selected);
    EXPECT_EQ(summary.Calls, 2);
}

TEST(CompareDifferencesWindow, WithoutDifferencesTheIdenticalRowsStayShown)
{
    TCRVDifferences list;
    CompareTest::AddTestDifference(list, okEntity, "TCRVEntity", dsUnchanged, u"A"_s, u"A"_s);
    TFormCompareDifferences form(nullptr, &list, u"l"_s, u"r"_s);
    TSummary summary;
    ShowAndClose(form, summary);
    // Hiding identical rows here would leave an empty grid, so the button stays down.
    EXPECT_TRUE(form.Panel->FilterButtons[0]->isChecked());
    EXPECT_EQ(form.Panel->Filter()->rowCount(), 1);
    EXPECT_EQ(summary.Unchanged, 1);
    EXPECT_EQ(summary.Changed + summary.LeftOnly + summary.RightOnly, 0);
}

TEST(CompareDifferencesWindow, ExportEscapesTheSideNamesAndCopyDropsHighlightTags)
{
    QTemporaryDir dir;
    auto list = CompareTest::MakeTestDifferences();
    TFormCompareDifferences form(nullptr, list.get(), u"<i>model</i>"_s, u"db & co"_s);
    // The folder "out" does not exist yet, so the export asks whether to create it.
    const QString file = dir.filePath(u"out/differences.html"_s);
    SetBatchMode(true);
    SetBatchAnswer(mrYes); // create the folder
    ASSERT_TRUE(form.ExportToHTML(file));
    SetBatchAnswer(mrNone);
    const QString page = QString::fromUtf8(LoadBytesFromFile(file));
    EXPECT_TRUE(page.contains(u"<BR><B>Source:</B> &lt;i&gt;model&lt;/i&gt;<BR><B>Destination:</B> db &amp; co"_s));
    EXPECT_TRUE(page.contains(u"<B>Found in &lt;i&gt;model&lt;/i&gt;</B>"_s));
    EXPECT_FALSE(page.contains(u"<script>"_s));

    // This window is not shown, so its panel has to be filled by hand before a difference can be
    // focused.
    form.Panel->SetDifferences(list.get());
    form.Panel->RefreshRows();
    form.Panel->FocusDifference(list->GetDifference(0));
    form.pumnuCopyClick(2);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_FALSE(copied.contains(u"BOLD"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(copied.contains(u"QTY SMALLINT CHECK (QTY>0),"_s));
    // Three breaks are what four detail lines give when none follows the last.
    EXPECT_EQ(copied.count(u"\r\n"_s), 3);
}

TEST(CompareDifferencesWindow, InstalledCalls)
{
    // ComparisonCalls is global. Emptying it first makes the checks depend on the installation
    // alone, and emptying it at the end keeps the real windows out of later tests.
    ComparisonCalls = TCRVComparisonCalls();
    InstallComparisonWindows();
    EXPECT_TRUE(ComparisonCalls.ShowDifferencesWindow);
    EXPECT_TRUE(ComparisonCalls.ShowCompareOptions);
    EXPECT_TRUE(ComparisonCalls.ShowComparisonSummary);
    auto list = CompareTest::MakeTestDifferences();
    bool decision = false;
    // The timer is started before the blocking call below and fires inside its event loop. The
    // second timer starts only once the summary is closed, which leaves the results window time to
    // appear.
    QTimer::singleShot(50, [&decision] {
        // The summary opens first; close it, then take the window.
        if (QWidget* summary = QApplication::activeModalWidget(); summary && summary->objectName() == u"FormComparisonSummary"_s)
            static_cast<QDialog*>(summary)->accept();
        QTimer::singleShot(50, [&decision] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<TFormCompareDifferences*>(w); form && form->isVisible()) {
                    // The columns are read before accept() closes the window. If no window is
                    // found, decision stays false and the test fails.
                    decision = form->Panel->GetShowSelectedColumn() && form->Panel->GetShowActionColumn();
                    form->accept();
                }
        });
    });
    EXPECT_TRUE(ComparisonCalls.ShowDifferencesWindow(nullptr, list.get(), u"model"_s, u"db"_s, true));
    EXPECT_TRUE(decision);
    ComparisonCalls = TCRVComparisonCalls();
}
