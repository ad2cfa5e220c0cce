/*
 * Draws the comparison windows to picture files and exports the hand-made differences list as HTML
 * into the same directory. Each window lives in its own block: it is shown, waited for, grabbed
 * and destroyed before the next one opens. The model, targets and settings lists are declared
 * outside the blocks, as the forms receive pointers to them.
 */
#include "compare/frmAlterDatabase.h"
#include "compare/frmCompareDifferences.h"
#include "compare/frmCompareOptions.h"
#include "compare/frmDifferencesPanel.h"
#include "compare/zDifferencesHTML.h"
#include "foundation/zSettingsList.h"
#include "model/zTargetDatabases.h"

#include "tests/compare/DifferencesFixture.h"
#include "tests/ddl/GenerateTestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Draws the comparison windows into TARVIK_SCREENSHOT_DIR, with the HTML export of hostile texts
// beside them; skipped when the variable is not set.
TEST(ComparisonScreenshots, WindowsAndExport)
{
    const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TARVIK_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    auto list = CompareTest::MakeTestDifferences();
    {
        TFormCompareDifferences form(nullptr, list.get(), u"data model"_s, u"shop <db>"_s);
        // The callback is cleared so that the window is drawn alone, without a summary being
        // called up.
        form.ShowSummary = nullptr;
        form.Panel->SetShowSelectedColumn(true);
        form.Panel->SetShowActionColumn(true);
        form.resize(900, 640);
        form.show();
        // A grab is only useful once the window is on the screen, so the test stops here if it
        // never gets there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Panel->FocusDifference(list->GetDifference(0));
        // Runs the event loop for a moment, so that the change of focus is painted before the
        // picture is taken.
        QTest::qWait(50);
        EXPECT_TRUE(form.grab().save(dir + u"/differences-window.png"_s));
        TCRVSettingsList settings;
        settings.SetValue(u"FILENAME"_s, dir + u"/differences.html"_s);
        ASSERT_TRUE(form.ExportToHTML(dir + u"/differences.html"_s));
    }
    TTargetDatabases targets;
    targets.LoadDefinitions();
    auto model = GenerateTest::NewModel(u"postgresql9"_s);
    GenerateTest::AddEntity(*model, u"Customer"_s, u"sales"_s);
    // The parameters and directives go to both forms below, while each form has its own list of
    // comparison options.
    TCRVSettingsList params, options, compareOptions, alterParams, alterOptions;
    QStringList directives;
    {
        TFormCompareOptions form(nullptr, TFormCompareOptions::cmUpdateDatabase, true, model.get(), &params, &options,
                                 &directives, &targets);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(30);
        EXPECT_TRUE(form.grab().save(dir + u"/compare-options.png"_s));
        // The same form is drawn three times, once for each page, with a short wait after every
        // switch so that the new page is laid out.
        form.PageControl->setCurrentWidget(form.tsOptions);
        QTest::qWait(30);
        EXPECT_TRUE(form.grab().save(dir + u"/compare-options-options.png"_s));
        form.PageControl->setCurrentWidget(form.tsObjectFiltering);
        QTest::qWait(30);
        EXPECT_TRUE(form.grab().save(dir + u"/compare-options-filtering.png"_s));
    }
    {
        TFormAlterDatabase form(nullptr, model.get(), &alterParams, &alterOptions, &params, &compareOptions,
                                &directives, &targets);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(30);
        EXPECT_TRUE(form.grab().save(dir + u"/alter-database.png"_s));
    }
}
