/*
 * Drives the Generate dialog the way a user would and checks what it hands back through the
 * objects it was given: two settings lists, the list of directives and the Selected flags in the
 * model. The fixture builds a small SQLite model of two tables and a view, and tests seed the
 * lists before they open the dialog on them. Ending it with OK goes through a validating save that
 * may refuse and leave the dialog open. Lists and model belong to the fixture and outlive the
 * form, so results are read after closing, and a second dialog can start from what the first one
 * stored.
 */
#include "ddl/frmGenerate.h"

#include "ddl/framObjectsCheckListBox.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "foundation/zStringUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zTargetDatabases.h"
#include "reveng/framLoadDatabase.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace GenerateTest;

namespace {

class GenerateDialog : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        SetBatchMode(true);
        Targets.LoadDefinitions();
        // A concrete target, not the independent one, so the dialog has no choice of database to
        // offer in the tests that keep this model.
        Model = NewModel(u"sqlite"_s);
        Customer = AddEntity(*Model, u"Customer"_s);
        AddAttribute(Customer, u"id"_s, true);
        Orders = AddEntity(*Model, u"Orders"_s);
        Report = AddObject<TCRVView>(*Model, u"report"_s);
    }
    void TearDown() override
    {
        // The form was built on Main() and on raw pointers into this fixture, so it is destroyed
        // before the base fixture's own teardown runs.
        Form.reset();
        GuiTest::GuiFixture::TearDown();
    }

    // Builds the form on the fixture's current lists, so values must be seeded first. On a second
    // call the new form is constructed before the assignment destroys the old one.
    TFormGenerate* Open()
    {
        Form =
            std::make_unique<TFormGenerate>(Main(), Model.get(), &DBParams, &Options, &Directives, &Targets);
        Form->show();
        GuiTest::Settle();
        return Form.get();
    }
    // Gives null when the key has no control or the control is no line edit. Callers use the
    // result unchecked, so ask only for keys the chosen target shows.
    QLineEdit* Parameter(const QString& Key) const
    {
        return qobject_cast<QLineEdit*>(Form->TargetFrame->FindParameterControl(Key));
    }
    // Calls the save step directly, without closing, so that the text of a refusal can be
    // compared.
    QString SaveError() const
    {
        return TarvikTest::ErrorMessage([this] { Form->SaveOptions(); });
    }
    // The SQLite target requires both files. Tests about other things seed them here, so that OK
    // is not refused for a missing path.
    void SetFiles()
    {
        DBParams.SetValue(u"SQLCREATEFILE"_s, u"/tmp/create.sql"_s);
        DBParams.SetValue(u"SQLDROPFILE"_s, u"/tmp/drop.sql"_s);
    }
    // OK may be refused, in which case the form stays visible; callers check isVisible() to learn
    // which way it went.
    void Generate()
    {
        Form->done(mrOk);
        GuiTest::Settle();
    }

    TTargetDatabases Targets;
    std::unique_ptr<TCRVDataDictionary> Model;
    // These three point at objects of the model built in SetUp, so a test that assigns another
    // Model must not use them afterwards.
    TCRVEntity* Customer;
    TCRVEntity* Orders;
    TCRVView* Report;
    TCRVSettingsList DBParams;
    TCRVSettingsList Options;
    QStringList Directives;
    std::unique_ptr<TFormGenerate> Form;
};

} // namespace

TEST_F(GenerateDialog, OpensOnTheModelsTargetWithTheStoredParameters)
{
    DBParams.SetValue(u"SQLCREATEFILE"_s, u"/tmp/create.sql"_s);
    DBParams.SetValue(u"SQLDROPFILE"_s, u"/tmp/drop.sql"_s);
    Options.SetValue(u"GENERATIONDIRECTIVE"_s, u"TEST"_s);
    Options.SetValue(u"ARCHIVEMODEL"_s, u"1"_s);
    Directives = QStringList{u"TEST"_s, u"PROD"_s};
    Open();
    EXPECT_EQ(Form->windowTitle(), u"Generate database"_s);
    EXPECT_EQ(Form->TargetFrame->GetDBID(), u"sqlite"_s);
    EXPECT_FALSE(Form->TargetFrame->cbDatabaseType->isEnabled());
    EXPECT_EQ(Form->TargetFrame->cbDatabaseType->currentText(), Model->DatabaseSettings->dbmsname);
    EXPECT_EQ(Parameter(u"SQLCREATEFILE"_s)->text(), u"/tmp/create.sql"_s);
    EXPECT_EQ(Parameter(u"SQLDROPFILE"_s)->text(), u"/tmp/drop.sql"_s);
    // The stored directive is already one of the two listed, so it is picked and not added again:
    // the count stays at 2.
    EXPECT_EQ(Form->cbGenerationDirective->currentText(), u"TEST"_s);
    EXPECT_EQ(Form->cbGenerationDirective->count(), 2);
    EXPECT_TRUE(Form->cbArchiveModel->isChecked());
    EXPECT_EQ(Form->PageControl->currentWidget(), Form->tsGeneral);
    // The tree is filled only when its page opens.
    EXPECT_EQ(Form->ObjectsList->Tree->topLevelItemCount(), 0);
    QStringList groups;
    // The groups are known as soon as the dialog is open, although the tree has no items yet.
    // Opening the selection page then turns the two groups into two top-level items.
    for (const auto& g : Form->ObjectsList->Groups)
        groups.append(g.Caption);
    EXPECT_EQ(groups, (QStringList{u"Tables"_s, u"Views"_s}));
    Form->PageControl->setCurrentWidget(Form->tsSelection);
    EXPECT_EQ(Form->ObjectsList->Tree->topLevelItemCount(), 2);
}

TEST_F(GenerateDialog, RequiredParametersKeepTheDialogOpenAndTheProjectUnchanged)
{
    // Seeded so that a save which writes options before it has validated everything would be
    // noticed at the end.
    Options.SetValue(u"UNSELECTEDOBJECTS"_s, u"ENT:Customer"_s);
    Open();
    EXPECT_EQ(SaveError(), u"SQL create file is required."_s);
    Generate();
    EXPECT_TRUE(Form->isVisible());
    Parameter(u"SQLCREATEFILE"_s)->setText(u"/tmp/create.sql"_s);
    EXPECT_EQ(SaveError(), u"SQL drop file is required."_s);
    // The create file was already filled in when the drop file was refused, yet nothing was
    // stored: the lists are written only after every required value is there.
    EXPECT_EQ(DBParams.Count(), 0);
    EXPECT_EQ(Options.GetValue(u"UNSELECTEDOBJECTS"_s), u"ENT:Customer"_s);
}

TEST_F(GenerateDialog, GenerateStoresParametersOptionsAndSelection)
{
    Options.SetValue(u"DONOTUSETRIGGERS"_s, u"1"_s);
    Options.SetValue(u"DONOTUSECOMMENTS"_s, u"1"_s);
    Options.SetValue(u"GLOBALPREFIX"_s, u"T_"_s);
    // This key is expected to be gone after the save, unlike an option the target lacks, whose key
    // stays with an empty value.
    Options.SetValue(u"CHANGETEXTFORMAT"_s, u"1"_s);
    Open();
    Parameter(u"SQLCREATEFILE"_s)->setText(u"/tmp/out/create.sql"_s);
    Parameter(u"SQLDROPFILE"_s)->setText(u"drop.sql"_s);
    Form->PageControl->setCurrentWidget(Form->tsSelection);
    // Item 0 is the Tables group and its first child is Customer, which is why the save stores
    // ENT:Customer.
    Form->ObjectsList->Tree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    Form->cbGenerationDirective->setEditText(u"PROD"_s);
    Generate();
    // The checks below read what a completed save wrote, so they mean nothing if OK was refused.
    ASSERT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), int(mrOk));

    EXPECT_EQ(DBParams.GetValue(u"DBID"_s), u"sqlite"_s);
    EXPECT_EQ(DBParams.GetValue(u"SQLCREATEFILE"_s), u"/tmp/out/create.sql"_s);
    // A bare file name lands in the documents folder.
    EXPECT_EQ(DBParams.GetValue(u"SQLDROPFILE"_s), ResolveToDocumentsFolder(u"drop.sql"_s));

    EXPECT_EQ(Options.GetValue(u"UNSELECTEDOBJECTS"_s), u"ENT:Customer"_s);
    EXPECT_EQ(Options.GetValue(u"DONOTUSETRIGGERS"_s), u"1"_s);
    // An option that is offered but left off stores "0", which differs from the empty value of an
    // option the target does not offer.
    EXPECT_EQ(Options.GetValue(u"DONOTUSEDEFAULTS"_s), u"0"_s);
    EXPECT_EQ(Options.GetValue(u"GLOBALPREFIX"_s), u"T_"_s);
    // SQLite keeps no comments and no domains: those rows store nothing.
    EXPECT_GE(Options.IndexOfName(u"DONOTUSECOMMENTS"_s), 0);
    EXPECT_EQ(Options.GetValue(u"DONOTUSECOMMENTS"_s), QString());
    EXPECT_EQ(Options.GetValue(u"CONVERTDOMAINS"_s), QString());
    EXPECT_EQ(Options.IndexOfName(u"CHANGETEXTFORMAT"_s), -1);
    EXPECT_EQ(Options.GetValue(u"GENERATIONDIRECTIVE"_s), u"PROD"_s);
    EXPECT_EQ(Options.GetValue(u"ARCHIVEMODEL"_s), u"0"_s);
    // The list was empty at the start; a directive typed by hand is added to it by the save.
    EXPECT_EQ(Directives, (QStringList{u"PROD"_s}));

    // The save also sets the flags in the model itself: the one unchecked table is off, the rest
    // are on.
    EXPECT_FALSE(Customer->Selected);
    EXPECT_TRUE(Orders->Selected);
    EXPECT_TRUE(Report->Selected);
}

// While the page stays closed the stored text is kept as it is, with the unknown "gone" and the
// lower-case "orders", though it still switches off Orders, so keys match regardless of case. Once
// the page has been open the text is rebuilt from the tree: "gone" drops out and the name takes
// the model's spelling.
TEST_F(GenerateDialog, StaleKeysSurviveUntilTheSelectionPageIsOpened)
{
    SetFiles();
    Options.SetValue(u"UNSELECTEDOBJECTS"_s, u"ENT:gone,ENT:orders"_s);
    Open();
    Generate();
    EXPECT_EQ(Options.GetValue(u"UNSELECTEDOBJECTS"_s), u"ENT:gone,ENT:orders"_s);
    EXPECT_FALSE(Orders->Selected);
    EXPECT_TRUE(Customer->Selected);

    Open();
    Form->PageControl->setCurrentWidget(Form->tsSelection);
    Generate();
    EXPECT_EQ(Options.GetValue(u"UNSELECTEDOBJECTS"_s), u"ENT:Orders"_s);
}

TEST_F(GenerateDialog, NothingToGenerateIsRefused)
{
    SetFiles();
    Open();
    Form->PageControl->setCurrentWidget(Form->tsSelection);
    Form->sbUncheckAllClick();
    EXPECT_EQ(SaveError(), u"No objects to generate selected."_s);
    Generate();
    EXPECT_TRUE(Form->isVisible());

    // Tables off, a view on: still something to generate.
    Form->ObjectsList->Tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Checking the Views group reaches the view below it, as the flag of Report shows.
    Generate();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Customer->Selected);
    EXPECT_TRUE(Report->Selected);
}

TEST_F(GenerateDialog, IndependentModelPreselectsTheDefaultTarget)
{
    // Destroys the model from SetUp. With a database-independent model the target becomes a free
    // choice, and with no DBID stored yet the dialog has to pick one.
    Model = NewModel(u"dbindependent"_s);
    AddEntity(*Model, u"T"_s);
    Open();
    EXPECT_TRUE(Form->TargetFrame->cbDatabaseType->isEnabled());
    EXPECT_EQ(Form->TargetFrame->GetDBID(), u"oracle11"_s);
    QStringList names;
    Targets.GetModelTargetNames(names);
    EXPECT_EQ(Form->TargetFrame->cbDatabaseType->count(), names.size());
    // The independent entry itself is no target one can generate for, so it is missing from the
    // choices.
    EXPECT_EQ(Form->TargetFrame->cbDatabaseType->findText(Targets.NameFromID(u"dbindependent"_s)), -1);

    // A stored target is chosen again, with its parameters.
    Form.reset();
    DBParams.SetValue(u"DBID"_s, u"postgresql9"_s);
    DBParams.SetValue(u"SQLCREATEFILE"_s, u"/tmp/pg.sql"_s);
    DBParams.SetValue(u"SQLDROPFILE"_s, u"/tmp/pgdrop.sql"_s);
    Open();
    EXPECT_EQ(Form->TargetFrame->GetDBID(), u"postgresql9"_s);
    EXPECT_EQ(Parameter(u"SQLCREATEFILE"_s)->text(), u"/tmp/pg.sql"_s);
    // The settings follow the choice in the dialog, not the model, which is still independent.
    EXPECT_EQ(Form->GetChosenTargetSettings()->DBID, u"postgresql9"_s);
    // The rows follow the chosen target: PostgreSQL keeps comments.
    EXPECT_TRUE(Form->IsOptionEnabled(u"DONOTUSECOMMENTS"_s));
    Generate();
    EXPECT_EQ(DBParams.GetValue(u"DBID"_s), u"postgresql9"_s);
    EXPECT_EQ(Options.GetValue(u"DONOTUSECOMMENTS"_s), u"0"_s);
}

TEST_F(GenerateDialog, OptionRowsOfMissingFeaturesAreHidden)
{
    Open();
    Form->PageControl->setCurrentWidget(Form->tsOptions);
    // Rows holds only what is visible, options by their key and headings by their caption, so both
    // kinds can be looked up in it.
    QStringList rows = Form->OptionsGrid->Rows;
    EXPECT_TRUE(rows.contains(u"DONOTUSETRIGGERS"_s));
    EXPECT_FALSE(rows.contains(u"CONVERTDOMAINS"_s));
    EXPECT_FALSE(rows.contains(u"DONOTUSECOMMENTS"_s));
    EXPECT_TRUE(rows.contains(u"EXCLUDEHEADER"_s));
    // A heading whose rows are all hidden is left out: SQLite has no comments at all.
    EXPECT_FALSE(rows.contains(u"General options"_s));
}

TEST_F(GenerateDialog, RepositoryProjectsAreNotArchived)
{
    SetFiles();
    Options.SetValue(u"ARCHIVEMODEL"_s, u"1"_s);
    // Open() is not used because RepositoryProject has to be set between construction and show().
    Form = std::make_unique<TFormGenerate>(Main(), Model.get(), &DBParams, &Options, &Directives, &Targets);
    Form->RepositoryProject = true;
    Form->show();
    GuiTest::Settle();
    EXPECT_TRUE(Form->cbArchiveModel->isHidden());
    // Checks the hidden box on purpose: the stored "0" must come from the project's kind and not
    // from the state of the box.
    Form->cbArchiveModel->setChecked(true);
    Generate();
    EXPECT_EQ(Options.GetValue(u"ARCHIVEMODEL"_s), u"0"_s);
}

TEST_F(GenerateDialog, CancelChangesNothing)
{
    Options.SetValue(u"DONOTUSETRIGGERS"_s, u"1"_s);
    // Starts with every object selected, so that a flag cleared by the cancelled dialog would
    // show.
    Model->SelectAllObjectsDeep();
    Open();
    Parameter(u"SQLCREATEFILE"_s)->setText(u"/tmp/create.sql"_s);
    Form->PageControl->setCurrentWidget(Form->tsSelection);
    Form->sbUncheckAllClick();
    Form->done(mrCancel);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(DBParams.Count(), 0);
    EXPECT_EQ(Options.Count(), 1);
    EXPECT_TRUE(Customer->Selected);
    EXPECT_TRUE(Orders->Selected);
}

TEST_F(GenerateDialog, TheActiveDiagramsObjectsAreChecked)
{
    Open();
    // The dialog asks this callback for the diagram's objects when the button is clicked, so it
    // must be set before the click. Here the diagram holds only the view.
    Form->CollectActiveDiagramObjects = [this](QList<TCRVNamedObject*>& List) { List.append(Report); };
    Form->PageControl->setCurrentWidget(Form->tsSelection);
    Form->sbCheckAllInActiveDiagramClick();
    QTreeWidget* tree = Form->ObjectsList->Tree;
    // The button replaces the selection instead of adding to it: the tables, checked until now,
    // are switched off.
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
}
