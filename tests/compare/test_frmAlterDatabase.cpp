/*
 * Drives the dialog that prepares an alter script and checks what it reads from and writes back to
 * the settings lists it is given. The dialog holds pointers to the fixture's own lists, so a test
 * puts its presets into them before Open() and reads the results from the same lists after done().
 * An accepted OK stores the values, while a refused one leaves the form visible and the lists as
 * they were.
 */
#include "compare/frmAlterDatabase.h"

#include "foundation/zDialogs.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/zTargetDatabases.h"
#include "reveng/framLoadDatabase.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace GenerateTest;

namespace {

class AlterDatabaseDialog : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        // Questions are answered by SetBatchAnswer() from here on, so no test waits for a user.
        SetBatchMode(true);
        Targets.LoadDefinitions();
        Model = NewModel(u"sqlite"_s);
        AddEntity(*Model, u"Customer"_s);
        ModifyFile = Dir.filePath(u"alter.sql"_s);
    }
    void TearDown() override
    {
        // The form goes first, while the main window and the lists it points to still exist. The
        // answer is shared state and would otherwise leak into later tests.
        Form.reset();
        SetBatchAnswer(mrNone);
        GuiTest::GuiFixture::TearDown();
    }
    void Open()
    {
        Form = std::make_unique<TFormAlterDatabase>(Main(), Model.get(), &DBParams, &Options, &CompareParams,
                                                    &CompareOptions, &Directives, &Targets);
        Form->show();
        GuiTest::Settle();
    }
    QLineEdit* ModifyFileEdit() const
    {
        return qobject_cast<QLineEdit*>(Form->TargetFrame->FindParameterControl(u"SQLMODIFYFILE"_s));
    }
    QTemporaryDir Dir;
    QString ModifyFile;
    TTargetDatabases Targets;
    std::unique_ptr<TCRVDataDictionary> Model;
    TCRVSettingsList DBParams, Options, CompareParams, CompareOptions;
    QStringList Directives;
    std::unique_ptr<TFormAlterDatabase> Form;
};

} // namespace

TEST_F(AlterDatabaseDialog, StoresTheScriptFileOptionsAndTheComparisonsDirective)
{
    // The directive is set only in the comparison's options, so finding it in the combo box shows
    // that the dialog takes it from there.
    CompareOptions.SetValue(u"GENERATIONDIRECTIVE"_s, u"PROD"_s);
    Options.SetValue(u"ARCHIVEMODEL"_s, u"0"_s);
    Options.SetValue(u"EXCLUDEHEADER"_s, u"1"_s);
    Options.SetValue(u"DONOTUSETRIGGERS"_s, u"1"_s);
    Directives = {u"PROD"_s, u"TEST"_s};
    Open();
    EXPECT_EQ(Form->windowTitle(), u"Alter database"_s);
    // The box is ticked although the list said "0", and OK stores "1" below.
    EXPECT_TRUE(Form->cbArchiveModel->isChecked());
    EXPECT_EQ(Form->cbGenerationDirective->currentText(), u"PROD"_s);
    ASSERT_NE(ModifyFileEdit(), nullptr);
    ModifyFileEdit()->setText(ModifyFile);
    Form->done(mrOk);
    EXPECT_EQ(Form->result(), mrOk);
    EXPECT_EQ(DBParams.GetValue(u"SQLMODIFYFILE"_s), ModifyFile);
    EXPECT_EQ(DBParams.GetValue(u"DBID"_s), u"sqlite"_s);
    EXPECT_EQ(Options.GetValue(u"ARCHIVEMODEL"_s), u"1"_s);
    EXPECT_EQ(Options.GetValue(u"EXCLUDEHEADER"_s), u"1"_s);
    EXPECT_EQ(Options.GetValue(u"GENERATIONDIRECTIVE"_s), u"PROD"_s);
    EXPECT_EQ(Directives, (QStringList{u"PROD"_s, u"TEST"_s})); // no second "PROD"
    // An option the target does not support is stored as an empty string, even though it was
    // preset to "1".
    EXPECT_EQ(Options.GetValue(u"DONOTUSETRIGGERS"_s), Form->IsOptionEnabled(u"DONOTUSETRIGGERS"_s) ? u"1"_s : QString());
}

TEST_F(AlterDatabaseDialog, AnExistingScriptIsReplacedOnlyWhenConfirmed)
{
    SaveStringToFile(u"-- earlier script"_s, ModifyFile);
    Open();
    ModifyFileEdit()->setText(ModifyFile);
    // Answering No must stop the OK before anything is stored, hence the two counts of 0. The same
    // form is then accepted with Yes.
    SetBatchAnswer(mrNo);
    const QString message = TarvikTest::ErrorMessage([this] { Form->done(mrOk); });
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(DBParams.Count(), 0);
    EXPECT_EQ(Options.Count(), 0);
    SetBatchAnswer(mrYes);
    Form->done(mrOk);
    EXPECT_EQ(DBParams.GetValue(u"SQLMODIFYFILE"_s), ModifyFile);
}

TEST_F(AlterDatabaseDialog, AMissingScriptFileKeepsTheDialogOpen)
{
    DBParams.SetValue(u"SOMETHING"_s, u"kept"_s);
    Open();
    ModifyFileEdit()->clear();
    Form->done(mrOk);
    EXPECT_TRUE(Form->isVisible());
    // An unrelated key would be lost if the list were cleared before the input was checked.
    EXPECT_EQ(DBParams.GetValue(u"SOMETHING"_s), u"kept"_s);
}
