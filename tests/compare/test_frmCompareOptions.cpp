/*
 * Covers the options of a comparison: which ones a target enables, how the options dialog stores
 * them, and which objects are left out. Open() builds a form over the fixture's lists, and
 * done(mrOk) checks the input before it writes to them. Because the lists outlive the form, a
 * second Open() shows what carries over from one use to the next. The last test works on the
 * object selection window alone and derives the unselected objects from both ticks and filters.
 */
#include "compare/frmCompareOptions.h"

#include "compare/zComparisonOptions.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "model/zDatabaseSettings.h"
#include "model/zTargetDatabases.h"
#include "projects/zVersions.h"
#include "reveng/framLoadDatabase.h"
#include "compare/framCompareVersions.h"
#include "compare/frmSelectObjectsFromDD.h"
#include "editors/zFilterGrid.h"
#include "model/zCodeObjects.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace GenerateTest;

namespace {

class CompareOptionsDialog : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        SetBatchMode(true);
        Targets.LoadDefinitions();
        Script = Dir.filePath(u"db.sql"_s);
        // The file has to exist, because an OK with a missing script is refused.
        SaveStringToFile(u"CREATE TABLE A (X INTEGER);"_s, Script);
    }
    void TearDown() override
    {
        // The form is destroyed before the main window's fixture is taken down and before the
        // lists and model it points to.
        Form.reset();
        GuiTest::GuiFixture::TearDown();
    }
    TFormCompareOptions* Open(const QString& DBID, int Mode = TFormCompareOptions::cmUpdateDatabase)
    {
        // The model is made once. A second Open() therefore works on the same objects, and a test
        // that has set Model itself keeps its own, in which case DBID is not used.
        if (!Model) {
            Model = NewModel(DBID);
            AddEntity(*Model, u"Customer"_s, u"sales"_s);
            AddEntity(*Model, u"Orders"_s);
        }
        // The new form is constructed before the assignment destroys an earlier one, so for a
        // moment both point to the same lists.
        Form = std::make_unique<TFormCompareOptions>(Main(), Mode, true, Model.get(), &DBParams, &Options,
                                                     &Directives, &Targets);
        // The versions are no constructor argument and are handed over before the form is shown.
        Form->Versions = &Versions;
        Form->show();
        GuiTest::Settle();
        return Form.get();
    }
    QTemporaryDir Dir;
    QString Script;
    TTargetDatabases Targets;
    std::unique_ptr<TCRVDataDictionary> Model;
    TCRVSettingsList DBParams;
    TCRVSettingsList Options;
    QStringList Directives;
    TCRVOldVersions Versions;
    std::unique_ptr<TFormCompareOptions> Form;
};

} // namespace

TEST(ComparisonOptionKeys, EnablingFollowsTheTarget)
{
    TCRVDatabaseSettings sqlite;
    sqlite.DBID = u"sqlite"_s;
    sqlite.LoadFromDefinitionFile();
    TCRVDatabaseSettings postgres;
    postgres.DBID = u"postgresql9"_s;
    postgres.LoadFromDefinitionFile();
    EXPECT_FALSE(IsComparisonOptionEnabled(&sqlite, u"DONOTUSESEQUENCESEED"_s));
    EXPECT_TRUE(IsComparisonOptionEnabled(&postgres, u"DONOTUSESEQUENCESEED"_s));
    EXPECT_FALSE(IsComparisonOptionEnabled(&sqlite, u"DONOTUSESCHEMANAMES"_s));
    // The key is in lower case here: the lookup ignores case.
    EXPECT_TRUE(IsComparisonOptionEnabled(&postgres, u"donotuseschemanames"_s));
    EXPECT_TRUE(IsComparisonOptionEnabled(&sqlite, u"DONOTUSECASE"_s));
    // Without settings there is no target to rule an option out, so even the one SQLite lacks
    // counts as enabled.
    EXPECT_TRUE(IsComparisonOptionEnabled(nullptr, u"DONOTUSESEQUENCESEED"_s));
    int keys = 0;
    // Rows without a key are not options and are left out of the count. Adding or removing an
    // option means changing the number below.
    for (const auto& row : ComparisonOptionRows())
        keys += row.Key.isEmpty() ? 0 : 1;
    EXPECT_EQ(keys, 30);
}

TEST_F(CompareOptionsDialog, StoresTheOptionsTheTargetSupportsAndEmptiesTheOthers)
{
    // Two of these presets do not apply to SQLite. They must come back empty rather than keep the
    // old "1" and "a=b", which would otherwise still be stored for a target that cannot use them.
    Options.SetValue(u"DONOTUSESEQUENCESEED"_s, u"1"_s);
    Options.SetValue(u"DONOTUSECASE"_s, u"1"_s);
    Options.SetValue(u"SCHEMAMAPPINGS"_s, u"a=b"_s);
    DBParams.SetValue(u"SQLFILE"_s, Script);
    Open(u"sqlite"_s);
    EXPECT_EQ(Form->windowTitle(), u"Compare to database and update database (Load from SQL file)"_s);
    EXPECT_FALSE(Form->PageControl->isTabVisible(Form->PageControl->indexOf(Form->tsSchemaMapping)));
    EXPECT_EQ(Form->eSQLFile->text(), Script);
    Form->done(mrOk);
    EXPECT_EQ(Form->result(), mrOk);
    EXPECT_EQ(DBParams.GetValue(u"SQLFILE"_s), Script);
    EXPECT_EQ(DBParams.GetValue(u"DBID"_s), u"sqlite"_s);
    EXPECT_EQ(Options.GetValue(u"DONOTUSECASE"_s), u"1"_s);
    EXPECT_EQ(Options.GetValue(u"DONOTUSESEQUENCESEED"_s), QString());
    // This key was not preset, so the "1" is the dialog's own default.
    EXPECT_EQ(Options.GetValue(u"DONOTUSETABLESCRIPTS"_s), u"1"_s);
    EXPECT_EQ(Options.GetValue(u"SCHEMAMAPPINGS"_s), QString());
    EXPECT_EQ(Options.GetValue(u"SCHEMASTOEXCLUDE"_s), QString());
    EXPECT_EQ(Options.GetValue(u"EXCLUDEOBJECTSWITHOUTSCHEMANAME"_s), QString());
    // The filtering choice is stored as its English text, not as a number.
    EXPECT_EQ(Options.GetValue(u"OBJECTFILTERING"_s), u"Compare all objects"_s);
}

TEST_F(CompareOptionsDialog, AMissingScriptKeepsTheDialogOpenAndTheListsUntouched)
{
    DBParams.SetValue(u"SQLFILE"_s, Dir.filePath(u"gone.sql"_s));
    Options.SetValue(u"DONOTUSECASE"_s, u"1"_s);
    Open(u"sqlite"_s);
    const QString message = TarvikTest::ErrorMessage([this] { Form->done(mrOk); });
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(DBParams.GetValue(u"SQLFILE"_s), Dir.filePath(u"gone.sql"_s));
    EXPECT_EQ(Options.GetValue(u"DONOTUSECASE"_s), u"1"_s);
    // A successful OK adds keys such as OBJECTFILTERING, so a count of 1 shows that nothing was
    // written before the check failed.
    EXPECT_EQ(Options.Count(), 1);
}

TEST_F(CompareOptionsDialog, SchemasMappingsAndExcludedSchemas)
{
    DBParams.SetValue(u"SQLFILE"_s, Script);
    Open(u"postgresql9"_s);
    ASSERT_TRUE(Form->PageControl->isTabVisible(Form->PageControl->indexOf(Form->tsSchemaMapping)));
    Form->bAddSchemaMapping->click();
    // The new row already holds "Schema1" in column 0. Only column 1 is typed, which gives
    // "Schema1=crm" when stored.
    ASSERT_EQ(Form->SchemaMappings->rowCount(), 1);
    Form->SchemaMappings->item(0, 1)->setText(u"crm"_s);
    // Customer is in the schema "sales" and Orders has none, so the list has a single entry.
    ASSERT_EQ(Form->lbSchemas->count(), 1);
    Form->rbSchemas->setChecked(true);
    EXPECT_TRUE(Form->lbSchemas->isEnabled());
    EXPECT_FALSE(Form->bSelectObjects->isEnabled());
    // What gets stored is the unticked schemas, each ended by a line break, so unticking the only
    // one gives "sales\r\n".
    Form->lbSchemas->item(0)->setCheckState(Qt::Unchecked);
    // The box says include but the key says exclude, so an unticked box is stored as "1".
    Form->cbIncludeWithoutSchema->setChecked(false);
    Form->done(mrOk);
    EXPECT_EQ(Options.GetValue(u"SCHEMAMAPPINGS"_s), u"Schema1=crm"_s);
    EXPECT_EQ(Options.GetValue(u"OBJECTFILTERING"_s), u"Select schemas"_s);
    EXPECT_EQ(Options.GetValue(u"SCHEMASTOEXCLUDE"_s), u"sales\r\n"_s);
    EXPECT_EQ(Options.GetValue(u"EXCLUDEOBJECTSWITHOUTSCHEMANAME"_s), u"1"_s);
    // Shown again, the mapping and the filtering choice come back.
    Open(u"postgresql9"_s);
    EXPECT_EQ(Form->SchemaMappings->rowCount(), 1);
    EXPECT_TRUE(Form->rbSchemas->isChecked());
}

TEST_F(CompareOptionsDialog, RecentDirectivesStayUniqueAndCancelRestoresTheSelection)
{
    // Seven entries, with "c" among them. Choosing it moves it to the front instead of adding it
    // twice, and the list is cut to six, which drops "g".
    Directives = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s};
    DBParams.SetValue(u"SQLFILE"_s, Script);
    Open(u"sqlite"_s);
    Form->cbGenerationDirective->setEditText(u"c"_s);
    Form->done(mrOk);
    EXPECT_EQ(Directives, (QStringList{u"c"_s, u"a"_s, u"b"_s, u"d"_s, u"e"_s, u"f"_s}));
    EXPECT_EQ(Options.GetValue(u"GENERATIONDIRECTIVE"_s), u"c"_s);

    // Leaves just the first object selected, a state that differs from the "all selected" the form
    // starts with, so the restoring can be told apart from doing nothing.
    for (TCRVNamedObject* item : Model->Items())
        item->Selected = false;
    Model->Items().front()->Selected = true;
    Open(u"sqlite"_s);
    for (const TCRVNamedObject* item : Model->Items())
        EXPECT_TRUE(item->Selected); // every show starts with all objects
    // Cancel puts back the selection from before the form was shown: the first object on, the last
    // one off.
    Form->done(mrCancel);
    EXPECT_TRUE(Model->Items().front()->Selected);
    EXPECT_FALSE(Model->Items().back()->Selected);
}

TEST_F(CompareOptionsDialog, TheVersionsModeTakesTheTargetFromTheVersionsAndRefusesOneVersionTwice)
{
    // Builds a version entry and hands its ownership to Versions.
    const auto add = [this](const QString& Number, const QString& Label, const QString& DBID) {
        auto version = std::make_unique<TCRVVersionInfo>(&Versions);
        version->VersionNumber = Number;
        version->Label = Label;
        version->DBID = DBID;
        Versions.Add(std::move(version));
    };
    add(u"1"_s, u"Version one"_s, u"sqlite"_s);
    // Its target's definition was deleted since.
    add(u"2"_s, u"Lost target"_s, u"gone"_s);
    // Setting the model here keeps Open() from adding its usual entities.
    Model = NewModel(u"dbindependent"_s);
    Open(u"dbindependent"_s, TFormCompareOptions::cmVersions);
    TFrameCompareVersions* frame = Form->VersionsFrame;
    ASSERT_TRUE(frame->isVisible());
    EXPECT_FALSE(Form->ConnectionFrame->isVisible());
    EXPECT_EQ(frame->GetToVersionLabel(), CurrentVersionCaption);
    // The current version is represented by an empty number, which is also what TOVERSION holds
    // after OK.
    EXPECT_EQ(frame->GetToVersionNumber(), QString());

    frame->SetFromVersion(u"Lost target"_s);
    // Neither side supplies a known target here, so the database type is left to the user. Once a
    // version with a known one is chosen, its type is taken over and the box is locked.
    EXPECT_TRUE(frame->cbDatabaseType->isEnabled());
    EXPECT_EQ(frame->GetDBID(), u"oracle11"_s) << "two versions without a known target keep the preset";
    frame->SetFromVersion(u"Version one"_s);
    EXPECT_FALSE(frame->cbDatabaseType->isEnabled());
    EXPECT_EQ(frame->GetDBID(), u"sqlite"_s);
    EXPECT_EQ(frame->GetFromVersionNumber(), u"1"_s);

    // Both sides are now the current version.
    frame->SetFromVersion(CurrentVersionCaption);
    // "From and to data model version may not be the same." keeps the dialog open.
    Form->done(mrOk);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(DBParams.Count(), 0);

    frame->SetFromVersion(u"Version one"_s);
    Form->done(mrOk);
    EXPECT_EQ(DBParams.GetValue(u"FROMVERSION"_s), u"1"_s);
    EXPECT_EQ(DBParams.GetValue(u"TOVERSION"_s), QString());
    EXPECT_EQ(DBParams.GetValue(u"DBID"_s), u"sqlite"_s);
    EXPECT_EQ(Options.GetValue(u"OBJECTFILTERING"_s), u"Compare all objects"_s);
}

TEST_F(CompareOptionsDialog, SelectingObjectsCountsWhatTheFilterHidesAsUnselected)
{
    Model = NewModel(u"sqlite"_s);
    for (const QString& name : {u"TMP_A"_s, u"ORDERS"_s, u"TMP_B"_s})
        AddEntity(*Model, name);
    AddObject<TCRVProcedure>(*Model, u"P_TOTALS"_s);
    Model->SelectAllObjectsDeep();
    TFormSelectObjectsFromDD form(Main(), *Model, 0, {okEntity, okProcedure});
    form.show();
    GuiTest::Settle();
    EXPECT_EQ(form.PageControl->tabText(0), u"Entities"_s);
    // The target has no procedures: their tab is hidden and no procedure is reported.
    EXPECT_FALSE(form.IsTabShown(2));
    // Everything is selected at this point, so the empty result also shows that the procedure on
    // the hidden tab is not counted.
    EXPECT_TRUE(form.UnselectedIDs().isEmpty());

    TCRVFilterGrid* tables = form.Grids[0];
    tables->FiltersText = u"Temporary tables+Include+And+Table=Name=Starts with=TMP_(-)"_s;
    // The names have to be in the combo box before findText() looks for one, since it returns -1
    // for an unknown text.
    tables->LoadFilterNames();
    tables->FilterCombo->setCurrentIndex(tables->FilterCombo->findText(u"Temporary tables"_s));
    tables->FilterComboChange();
    // ORDERS is still ticked, but the filter hides it, and a hidden object counts as unselected.
    EXPECT_EQ(form.UnselectedIDs(), QList<qint32>({Model->FindByName(u"ORDERS"_s)->ID()}));
    // TMP_B passes the filter, so only its missing tick puts it in the result, next to the hidden
    // ORDERS.
    form.Lists[0].FindByName(u"TMP_B"_s)->Selected = false;
    QList<qint32> expected({Model->FindByName(u"ORDERS"_s)->ID(), Model->FindByName(u"TMP_B"_s)->ID()});
    QList<qint32> unselected = form.UnselectedIDs();
    // Both lists are sorted because the order of the IDs is not part of what is tested.
    std::sort(unselected.begin(), unselected.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unselected, expected);
}
