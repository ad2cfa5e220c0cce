// The import dialog (source, remembered parameters, options) and the object selection that
// follows an import.
#include "reveng/frmImportDatabase.h"
#include "reveng/framLoadDatabase.h"
#include "reveng/framLoadSQLFile.h"
#include "reveng/frmSelectObjectsToAddToProject.h"
#include "reveng/zSQLParser.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zFileUtils.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zGlobals.h"
#include "foundation/zModalResult.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"

#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The test target of the fixtures, with the import parameters and keys given.
class ImportDialogs : public GuiTest::GuiFixture
{
protected:
    // Gives each test its own copy of the definitions, so that SetDefinitionKey can rewrite
    // testsql.def without changing the fixtures other tests read. The folder is named before
    // LoadDefinitions runs, and the remembered settings are emptied last.
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        m_Folder = TarvikTest::NewTempDir();
        const QString source = TarvikTest::FixturesDir() + u"/definitions/"_s;
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + name, m_Folder + u'/' + name);
        SetDefinitionsFolder(m_Folder);
        Targets.LoadDefinitions();
        // Parameters or a table filter stored by an earlier run would otherwise turn up in the new
        // dialog and hide what the definition itself supplies.
        for (const QString& key : {TFormImportDatabase::StoredParametersKey(u"testsql"_s),
                                   TFormSelectObjectsToAddToProject::SettingsKey()})
            OpenRegistryKey(key)->remove(QString());
    }
    // The definitions folder is state outside the fixture. It is reset here so that the next test
    // does not start with the temporary folder of this one.
    void TearDown() override
    {
        SetDefinitionsFolder(QString());
        GuiTest::GuiFixture::TearDown();
    }
    // Swaps one "Key=value" line of the test's own testsql.def. It runs before NewForm, because
    // the dialog is expected to show the changed values as soon as it opens. Key must already
    // stand at the start of a line other than the first.
    void SetDefinitionKey(const QString& Key, const QString& Value)
    {
        const QString file = m_Folder + u"/testsql.def"_s;
        QString text = QString::fromUtf8(TarvikTest::ReadBytes(file));
        // The search text includes the line break before the key, so a longer key that merely ends
        // in the same letters does not match. The +1 then steps from that break to the first
        // letter of the key.
        const qsizetype from = text.indexOf(u'\n' + Key + u'=') + 1;
        const qsizetype to = text.indexOf(u'\n', from);
        // The replaced range stops short of the line feed and takes the carriage return with it,
        // so the new text has to bring its own to keep the line ending as it was.
        text.replace(from, to - from, Key + u'=' + Value + u'\r');
        TarvikTest::WriteBytes(file, text.toUtf8());
    }
    // The target id and both lists are set before show(). The lists belong to the fixture and
    // outlive the form, so a test can read them after the dialog has closed, or open a second
    // dialog on the same store.
    std::unique_ptr<TFormImportDatabase> NewForm(bool FromSQLFile)
    {
        auto form = std::make_unique<TFormImportDatabase>(Main(), FromSQLFile, &Targets);
        form->DBID = u"testsql"_s;
        form->Options = &Options;
        form->DBParams = &Parameters;
        form->show();
        GuiTest::Settle();
        return form;
    }
    // The cast gives null when the control is not a line edit. Callers use the result at once, so
    // they ask only for keys that their redbparams line lists.
    static QLineEdit* Edit(TFormImportDatabase* Form, const QString& Key)
    {
        return qobject_cast<QLineEdit*>(Form->FrameLoadDatabase->FindParameterControl(Key));
    }
    // Looks for the visible caption, whereas IsOptionShown takes the option's name. The result -1
    // means that no row carries the caption.
    static int OptionRow(TFormImportDatabase* Form, const QString& Caption)
    {
        for (int row = 0; row < Form->OptionsInspector->RowCount(); ++row)
            if (Form->OptionsInspector->RowName(row) == Caption)
                return row;
        return -1;
    }

    TTargetDatabases Targets;
    TCRVSettingsList Options;
    // Filled when the dialog is accepted. After a cancelled or refused dialog the tests expect it
    // to be empty still.
    TCRVSettingsList Parameters;

private:
    QString m_Folder;
};

// Two dialogs run against one store: the first is cancelled, the second accepted. Both ways out
// must leave the password out of the store, while only acceptance fills Parameters.
TEST_F(ImportDialogs, ParametersAreRememberedPerTargetButNeverThePassword)
{
    SetDefinitionKey(u"redbparams"_s, u"DATABASENAME=;USERNAME=;PASSWORD=builtin"_s);
    {
        auto form = NewForm(false);
        EXPECT_EQ(form->windowTitle(), u"Import a Test SQL 1.0 database"_s);
        EXPECT_TRUE(form->FrameLoadSQLFile->isHidden());
        // The definition's default stands on the first run.
        EXPECT_EQ(Edit(form.get(), u"PASSWORD"_s)->text(), u"builtin"_s);
        Edit(form.get(), u"DATABASENAME"_s)->setText(u"sales"_s);
        Edit(form.get(), u"USERNAME"_s)->setText(u"ann"_s);
        Edit(form.get(), u"PASSWORD"_s)->setText(u"secret"_s);
        // Cancelled: the typed parameters are stored all the same.
        form->reject();
    }
    const auto stored = OpenRegistryKey(TFormImportDatabase::StoredParametersKey(u"testsql"_s));
    EXPECT_EQ(ReadRegStringDef(*stored, u"DATABASENAME"_s, QString()), u"sales"_s);
    EXPECT_FALSE(stored->contains(u"PASSWORD"_s));
    EXPECT_EQ(Parameters.Count(), 0);

    auto form = NewForm(false);
    EXPECT_EQ(Edit(form.get(), u"DATABASENAME"_s)->text(), u"sales"_s);
    EXPECT_EQ(Edit(form.get(), u"USERNAME"_s)->text(), u"ann"_s);
    // Neither the typed "secret" nor the definition's default "builtin" appears on the second run;
    // the user has to enter the password again.
    EXPECT_EQ(Edit(form.get(), u"PASSWORD"_s)->text(), QString());
    Edit(form.get(), u"PASSWORD"_s)->setText(u"again"_s);
    form->done(mrOk);
    EXPECT_EQ(form->result(), mrOk);
    // The caller gets the password for the connection; the store still lacks it.
    EXPECT_EQ(Parameters.GetValue(u"PASSWORD"_s), u"again"_s);
    EXPECT_EQ(Parameters.GetValue(u"DATABASENAME"_s), u"sales"_s);
    EXPECT_FALSE(
        OpenRegistryKey(TFormImportDatabase::StoredParametersKey(u"testsql"_s))->contains(u"PASSWORD"_s));
}

// An empty DATABASENAME must stop done(mrOk), leave the dialog on screen and hand nothing to the
// caller. Filling that one field is enough for the second attempt, although USERNAME is still
// empty, so being listed in redbparams does not make a parameter required.
TEST_F(ImportDialogs, AMissingRequiredParameterKeepsTheDialogOpen)
{
    SetDefinitionKey(u"redbparams"_s, u"DATABASENAME=;USERNAME="_s);
    auto form = NewForm(false);
    SetBatchMode(true);
    form->done(mrOk);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Parameters.Count(), 0);
    Edit(form.get(), u"DATABASENAME"_s)->setText(u"sales"_s);
    form->done(mrOk);
    EXPECT_FALSE(form->isVisible());
}

// The rows depend on the definition's switches and labels. With seqslabel=Generators the row for
// sequences would read "Load generators", so a search for that caption must give -1 once
// enablesequences is 0.
TEST_F(ImportDialogs, TheOptionsFollowTheTargetAndTheTicks)
{
    SetDefinitionKey(u"enablesequences"_s, u"0"_s);
    SetDefinitionKey(u"enablerelationships"_s, u"0"_s);
    SetDefinitionKey(u"seqslabel"_s, u"Generators"_s);
    auto form = NewForm(true);
    EXPECT_EQ(form->windowTitle(), u"Import a Test SQL 1.0 SQL file"_s);
    EXPECT_TRUE(form->FrameLoadDatabase->isHidden());
    EXPECT_EQ(form->FrameLoadSQLFile->GetDBID(), u"testsql"_s);
    EXPECT_FALSE(form->IsOptionShown(u"RevEngSequences"_s));
    EXPECT_TRUE(form->IsOptionShown(u"RevEngViews"_s));
    EXPECT_EQ(OptionRow(form.get(), u"Load generators"_s), -1);
    // Ticked keeps the key indexes: the import removes those of a kind whose row is off.
    const int row = OptionRow(form.get(), u"Import indexes on foreign keys"_s);
    ASSERT_GE(row, 0);
    form->OptionsInspector->SetRowValue(row, u"False"_s);
    form->FrameLoadSQLFile->SetSQLFileName(u"/tmp/model.sql"_s);
    form->done(mrOk);
    EXPECT_EQ(form->SQLFileName, u"/tmp/model.sql"_s);
    QStringList options;
    for (int i = 0; i < Options.Count(); ++i)
        options.append(Options.GetName(i) + u'=' + Options.GetValue(Options.GetName(i)));
    // An option without a row is handed over too: RevEngSequences is 1 although it is not shown.
    // RevEngRelationships is 0 after enablerelationships=0, and RevEngIndexesOnFK is 0 from the
    // row set to False above. The comparison also fixes the order of the names.
    EXPECT_EQ(options.join(u' '),
              u"RevEngSequences=1 RevEngViews=1 RevEngTriggers=1 RevEngProcedures=1 RevEngIndexesOnPK=1 "
              u"RevEngIndexesOnFK=0 RevEngIndexesOnAK=1 RevEngRelationships=0"_s);
}

// A model of a parent, its child and a third table read from a script.
class ObjectSelection : public ImportDialogs
{
protected:
    void SetUp() override
    {
        ImportDialogs::SetUp();
        const QString file = TarvikTest::NewTempDir() + u"/model.sql"_s;
        TarvikTest::WriteBytes(
            file, "CREATE TABLE parent (id INTEGER PRIMARY KEY);\n"
                  "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id));\n"
                  "CREATE TABLE other (id INTEGER PRIMARY KEY);\n");
        // From here the project's own definitions replace the test target's, because the model
        // needs the real sqlite target to read the script.
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Model.SetTargetDBMS(u"sqlite"_s);
        QStringList log;
        // A fatal failure in SetUp keeps the test body from running, so no selection is tried on a
        // model that was read only in part.
        ASSERT_EQ(ImportSQLFileIntoModel(&Model, nullptr, file, {}, &log), 0)
            << log.join(u'\n').toStdString();
    }
    // Asks the model anew at each call, since a selection deletes entities and a list kept from
    // before would point to deleted ones.
    QStringList EntityNames() const
    {
        QList<TCRVEntity*> entities;
        Model.GetEntities(entities);
        QStringList names;
        for (TCRVEntity* e : entities)
            names.append(e->GetName());
        return names;
    }
    TCRVDataDictionary Model;
};

// Tries both ways of leaving an object out: "parent" is unticked, "other" is hidden by the filter.
// Only "child" stays. Its relationship goes with the parent, yet the column parent_id must survive
// even with FKPropagateOnDelete switched on, and the flag must read true again afterwards.
TEST_F(ObjectSelection, UntickedAndFilteredOutObjectsLeaveTheModelTheForeignKeyStays)
{
    const bool propagate = FKPropagateOnDelete;
    FKPropagateOnDelete = true;
    // The handler is registered before the call, because the modal dialog does not return control
    // to the test until it has been closed.
    GuiTest::OnNextModal([](QDialog* D) {
        auto* form = qobject_cast<TFormSelectObjectsToAddToProject*>(D);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Tables.List->count(), 3);
        // SQLite has no sequences.
        EXPECT_FALSE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->Sequences.Page)));
        EXPECT_TRUE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->Views.Page)));
        // The filter hides "other", ticked as it was.
        form->Tables.FilterList->setEditText(u"-other"_s);
        form->Tables.FilterList->Click();
        // The leading minus makes the filter an exclusion: of three rows, the two that do not
        // match "other" remain.
        ASSERT_EQ(form->Tables.List->count(), 2);
        for (int i = 0; i < form->Tables.List->count(); ++i)
            if (form->Tables.List->item(i)->text() == u"parent"_s)
                form->Tables.List->SetItemChecked(i, false);
        GuiTest::ClickButton(D, u"OK"_s);
    });
    EXPECT_TRUE(SelectObjectsToAddToProject(&Model));
    EXPECT_EQ(EntityNames(), QStringList{u"child"_s});
    auto* child = dynamic_cast<TCRVEntity*>(Model.FindByName(u"child"_s));
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child->Attributes.FindByName(u"parent_id"_s), nullptr);
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    EXPECT_TRUE(relationships.isEmpty());
    EXPECT_TRUE(FKPropagateOnDelete);
    FKPropagateOnDelete = propagate;
    // The filter is offered again next time.
    EXPECT_EQ(ReadRegStringDef(*OpenRegistryKey(TFormSelectObjectsToAddToProject::SettingsKey()),
                               u"tablesfilter"_s, QString()),
              u"-other"_s);
}

// Cancel must take effect before anything is deleted: the caller gets false, and the three tables
// read in SetUp are still in the model.
TEST_F(ObjectSelection, CancelKeepsEveryObject)
{
    GuiTest::AnswerNext(u"Cancel"_s);
    EXPECT_FALSE(SelectObjectsToAddToProject(&Model));
    EXPECT_EQ(EntityNames().size(), 3);
}

} // namespace
