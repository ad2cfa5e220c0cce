// Draws what a user sees in the compare flows into TARVIK_SCREENSHOT_DIR: the differences window
// and summary of a real comparison of the sample shop with a changed script of it, the versions
// mode of the compare options, the object selection, the versions dialog and the merge wizard.
// Skipped when the variable is not set.

#include "app/frmVersions.h"
#include "compare/frmCompareOptions.h"
#include "compare/frmMergeProjectsWizard.h"
#include "compare/frmSelectObjectsFromDD.h"
#include "compare/zCompareFlows.h"
#include "compare/zComparisonWindows.h"
#include "compare/zDifferences.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zTargetDatabases.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/projects/ProjectTestSupport.h"
#include "tests/projects/SampleProject.h"
#include "tests/servers/GeneratedScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a saved sample shop as the active project, together with the target definitions
// and the directory for the pictures.
class FlowScreenshots : public ProjectTest::ProjectFixture
{
protected:
    void SetUp() override
    {
        Dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        // Checked before anything is built. GTEST_SKIP returns from SetUp at once, and the test
        // body is then not run.
        if (Dir.isEmpty())
            GTEST_SKIP() << "TARVIK_SCREENSHOT_DIR not set";
        ProjectFixture::SetUp();
        QDir().mkpath(Dir);
        InstallImportCore();
        Targets.LoadDefinitions();
        Active = NewProject();
        ProjectTest::BuildOnlineShop(*Active);
        Active->SetFileName(Folder + u"shop.tvk"_s);
        Active->Save();
    }
    // Shows the window only if it is still hidden, so one window can be saved several times as its
    // content changes. A failed wait ends this helper but not the test that called it.
    void Save(QWidget& Window, const QString& Name)
    {
        if (!Window.isVisible()) {
            Window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        }
        // Lets pending layout and paint events run before the window is grabbed.
        QTest::qWait(60);
        EXPECT_TRUE(Window.grab().save(Dir + u'/' + Name + u".png"_s));
    }
    // The shop with a coupon table and a longer customer name, saved as another project.
    QString ChangedShop()
    {
        // Built by the same function as the active project, so the two differ just by what is
        // added below.
        TCRVProjectPtr other = NewProject();
        ProjectTest::BuildOnlineShop(*other);
        TCRVDataDictionary& model = *other->DataDictionary;
        TCRVEntity* coupon = GenerateTest::AddEntity(model, u"COUPON"_s);
        GenerateTest::AddAttribute(coupon, u"COUPON_ID"_s, true)->GetDataType()->SetListName(u"INTEGER"_s);
        other->Diagrams->AddObjectToDiagram(coupon, other->Diagrams->GetMainDiagram());
        // The coupon table goes on the main diagram and on a new one, which gives the merge both a
        // changed diagram and an added one to offer.
        TCRVDiagram* marketing = other->Diagrams->AddDiagram();
        marketing->SetName(u"Marketing"_s);
        other->Diagrams->AddObjectToDiagram(coupon, marketing);
        other->SetFileName(Folder + u"shop-changed.tvk"_s);
        other->Save();
        // Only the file name leaves this method; the wizard has to read the project back from
        // disk.
        return other->FileName();
    }

    QString Dir;
    TTargetDatabases Targets;
    TCRVProjectPtr Active;
};

} // namespace

TEST_F(FlowScreenshots, DifferencesOfARealComparison)
{
    // The database is the shop's own script with one change made by its client.
    const QString script = GeneratedScript::CreateScript(*Active->DataDictionary, Folder);
    // Adds a column that the model doesn't have, so the database side has something of its own.
    TarvikTest::WriteBytes(script, TarvikTest::ReadBytes(script) +
                                       "ALTER TABLE CUSTOMER ADD NICKNAME VARCHAR(30);\n");
    TCRVSettingsList& params = Active->Settings->UpdDB_DBParams;
    params.SetValue(u"DBID"_s, u"postgresql9"_s);
    params.SetValue(u"SQLFILE"_s, script);
    // Added after the script was written, so COUPON exists only in the model and the comparison
    // finds differences in both directions.
    TCRVEntity* coupon = GenerateTest::AddEntity(*Active->DataDictionary, u"COUPON"_s);
    GenerateTest::AddAttribute(coupon, u"COUPON_ID"_s, true)->GetDataType()->SetListName(u"INTEGER"_s);
    TCompareFlowCalls calls = WindowCompareFlowCalls();
    // Without this call no options dialog comes up, and the comparison works from the parameters
    // stored in the project settings above. The other calls are cleared so that no progress
    // display gets in the way.
    calls.ExecuteCompareOptions = nullptr;
    calls.ProcessEvents = nullptr;
    calls.ShowProgress = nullptr;
    calls.HideProgress = nullptr;
    int shots = 0;
    // The summary opens on top of the window; each is drawn, then closed.
    std::function<void()> grabNext = [&] {
        // The flow below blocks while its modal windows are open, so the pictures are taken from
        // timers that fire inside their event loops.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // No dialog is open yet, so it tries again in a tenth of a second until the comparison
            // has got that far.
            QTimer::singleShot(100, grabNext);
            return;
        }
        // The summary lies on top and is therefore met first; the object name tells the two
        // windows apart.
        const bool summary = modal->objectName() != u"FormCompareDifferences"_s;
        if (summary)
            modal->resize(modal->sizeHint());
        else
            modal->resize(1000, 640);
        QTest::qWait(150);
        EXPECT_TRUE(
            modal->grab().save(Dir + (summary ? u"/comparison-summary.png"_s : u"/flow-differences.png"_s)));
        ++shots;
        // Closing the summary brings the differences window back as the active one. Only the
        // summary starts another timer, so the chain ends after the second picture, and closing
        // that window lets the flow return.
        static_cast<QDialog*>(modal)->reject();
        if (summary)
            QTimer::singleShot(100, grabNext);
    };
    // Has to be started before the call below, which doesn't return until both windows are closed.
    QTimer::singleShot(300, grabNext);
    UpdateDatabaseFromModel(Active.get(), true, calls);
    // Fails if one of the windows never appeared, which the saved pictures alone would not show.
    EXPECT_EQ(shots, 2);
}

TEST_F(FlowScreenshots, OptionsSelectionAndVersions)
{
    // Archives a version first, so that the compare options and the versions dialog have one to
    // list.
    Active->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Shop as delivered"_s,
                                  u"The first version."_s);
    {
        TFormCompareOptions form(nullptr, TFormCompareOptions::cmVersions, false,
                                 Active->DataDictionary.get(), &Active->Settings->CompVer_DBParams,
                                 &Active->Settings->CompVer_Options, &Active->Settings->CongenDirectives,
                                 &Targets);
        // Set before the form is first shown, which happens inside Save.
        form.Versions = Active->Versions.get();
        Save(form, u"compare-options-versions"_s);
    }
    {
        TFormSelectObjectsFromDD form(nullptr, *Active->DataDictionary, 0,
                                      {okEntity, okRelationship, okDomain, okSequence, okProcedure, okView});
        form.setWindowTitle(u"Select objects to compare"_s);
        form.resize(560, 520);
        Save(form, u"select-objects"_s);
    }
    {
        TFormVersions form(nullptr, Active.get());
        // Shown here and not by Save, because the button's handler is to run on a visible window;
        // Save then finds it open and only grabs it.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.bArchiveCurrentVersionClick();
        Save(form, u"versions"_s);
    }
}

TEST_F(FlowScreenshots, MergeWizard)
{
    const QString file = ChangedShop();
    // Declared before the wizard, so that the model and the differences it points to are destroyed
    // after it.
    TCRVDataDictionary other;
    TCRVDifferences differences;
    TFormMergeProjectsWizard wizard(nullptr, Active.get(), &other, &differences);
    wizard.resize(900, 620);
    Save(wizard, u"merge-1-welcome"_s);
    wizard.bNextClick();
    // The file name is entered while the file page is open, since the next step needs it to get to
    // the objects of the other project.
    wizard.eFile->setText(file);
    Save(wizard, u"merge-2-file"_s);
    wizard.bNextClick();
    Save(wizard, u"merge-3-objects"_s);
    wizard.bNextClick();
    Save(wizard, u"merge-4-add-diagrams"_s);
    wizard.bNextClick();
    Save(wizard, u"merge-5-update-diagrams"_s);
    // Two steps in a row: the page between the diagrams and the summary is passed without a
    // picture.
    wizard.bNextClick();
    wizard.bNextClick();
    Save(wizard, u"merge-6-summary"_s);
    other.Clear();
}
