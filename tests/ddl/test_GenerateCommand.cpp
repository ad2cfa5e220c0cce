// The generate command as the main window runs it: the generate dialog on the active project,
// the scripts written, the generated-files dialog with the archived version.

#include "ddl/frmGenerate.h"
#include "ddl/frmGeneratedFiles.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zGenerateDatabase.h"

#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "foundation/zGlobals.h"
#include "model/zDataDictionary.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"
#include "reveng/framLoadDatabase.h"
#include "reveng/zImportDatabase.h"

#include "tests/ddl/RichModel.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a project with the rich model for "sqlite" and points the application's global
// folders and project list at the test's own temporary folder and members. TearDown has to undo
// each of these, because the globals outlive the fixture.
class GenerateCommand : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        InstallImportCore();
        InstallGenerateDatabaseCommand();
        // The slash is added here because the tests append file names directly.
        Folder = TarvikTest::NewTempDir() + u'/';
        QDir().mkpath(Folder + u"data/temp"_s);
        m_OldUserDataFolder = UserDataFolder;
        UserDataFolder = Folder + u"data/"_s;
        m_OldLogFolder = LogFilesDirectory;
        LogFilesDirectory = Folder;
        // The global points into this fixture, so it is valid only until TearDown clears it.
        Projects = &m_Projects;
        TRichModel rich(u"sqlite"_s, false);
        Project = m_Projects.NewProject();
        Project->DataDictionary->Assign(rich.Model);
    }
    void TearDown() override
    {
        // The project is closed while the global list and folders still belong to this test; they
        // are put back afterwards, and the base class ends last, as it began first.
        Project->Close();
        Projects = nullptr;
        LogFilesDirectory = m_OldLogFolder;
        UserDataFolder = m_OldUserDataFolder;
        GuiTest::GuiFixture::TearDown();
    }

    QString Folder;
    TCRVProject* Project = nullptr;

private:
    TCRVProjects m_Projects;
    QString m_OldUserDataFolder;
    QString m_OldLogFolder;
};

// Gives null when the frame has no control for the key or when the control is not a line edit, so
// a key that may be missing has to be tested before use.
QLineEdit* Parameter(TFormGenerate* Form, const QString& Key)
{
    return qobject_cast<QLineEdit*>(Form->TargetFrame->FindParameterControl(Key));
}

} // namespace

// Walks the whole command through two nested modal dialogs. The values seen in the second one are
// copied into locals and checked after the command has returned, when the dialogs are closed.
TEST_F(GenerateCommand, TheDialogDecidesTheScriptsAndTheResultsShowThem)
{
    ASSERT_TRUE(GenerateDatabaseCall);
    QStringList results;
    QString archived;
    // Each handler is set before the step that opens its dialog, because that step does not return
    // until the dialog is closed. For the same reason the results handler is set inside this one,
    // before Generate is clicked.
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        auto* form = qobject_cast<TFormGenerate*>(Dialog);
        ASSERT_TRUE(form);
        Parameter(form, u"SQLCREATEFILE"_s)->setText(Folder + u"create.sql"_s);
        Parameter(form, u"SQLDROPFILE"_s)->setText(Folder + u"drop.sql"_s);
        form->cbArchiveModel->setChecked(true);
        GuiTest::OnNextModal([&](QDialog* Next) {
            auto* files = qobject_cast<TFormGeneratedFiles*>(Next);
            ASSERT_TRUE(files) << Next->metaObject()->className();
            EXPECT_EQ(files->windowTitle(), u"Results"_s);
            for (int i = 0; i < files->FileList->count(); ++i)
                results.append(files->FileList->item(i)->text());
            archived = files->eArchivedVersion->text();
            GuiTest::ClickButton(files, u"Close"_s);
        });
        GuiTest::ClickButton(form, u"Generate"_s);
    });
    GenerateDatabaseCall(false, false);
    GuiTest::Settle();

    // Stops here if the results dialog never came, since the list is then empty and the positions
    // below would be out of range.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.at(0), Folder + u"create.sql"_s);
    // Only the beginning is compared, as the rest of the log's name is not fixed.
    EXPECT_TRUE(results.at(2).startsWith(Folder + u"CreateDBLog_"_s));
    EXPECT_TRUE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_TRUE(archived.startsWith(u"Archived generated model "_s)) << archived.toStdString();
    // What was typed and ticked in the dialog has to arrive in the project's settings, the check
    // box as "1".
    EXPECT_EQ(Project->Settings->GenDB_DBParams.GetValue(u"SQLCREATEFILE"_s), Folder + u"create.sql"_s);
    EXPECT_EQ(Project->Settings->GenDB_Options.GetValue(u"ARCHIVEMODEL"_s), u"1"_s);
    EXPECT_EQ(Project->GetLastGeneratedFiles(), results.join(u';'));

    // The last generated files again, without the versioning.
    ASSERT_TRUE(LastGeneratedFilesCall);
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), u"Last generated files"_s);
        EXPECT_TRUE(Dialog->findChild<QListWidget*>()->count() == 3);
        Dialog->done(mrOk);
    });
    LastGeneratedFilesCall(Project->GetLastGeneratedFiles().split(u';'));
}

TEST_F(GenerateCommand, CancelWritesNothing)
{
    // Both file names are set beforehand, so the missing scripts below are due to Cancel and not
    // to empty parameters.
    Project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
    Project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormGenerate*>(Dialog);
        ASSERT_TRUE(form);
        QTest::mouseClick(form->bCancel, Qt::LeftButton);
    });
    GenerateDatabaseCall(false, false);
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_TRUE(Project->GetLastGeneratedFiles().isEmpty());
}

TEST_F(GenerateCommand, AnExistingScriptIsOverwrittenOnlyAfterTheQuestion)
{
    Project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
    Project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
    TarvikTest::WriteBytes(Folder + u"create.sql"_s, "old");
    GuiTest::OnNextModal([](QDialog* Dialog) {
        // The question appears while the click on Generate is still being handled, so its answer
        // must be waiting before the click.
        GuiTest::AnswerNext(u"No"_s);
        GuiTest::ClickButton(Dialog, u"Generate"_s);
    });
    GenerateDatabaseCall(false, false);
    GuiTest::Settle();
    EXPECT_EQ(TarvikTest::ReadBytes(Folder + u"create.sql"_s), QByteArray("old"));
    // "No" to the one existing file ends the whole run: the drop script, which was not there and
    // needed no question, is not written either.
    EXPECT_FALSE(QFile::exists(Folder + u"drop.sql"_s));
}

TEST_F(GenerateCommand, ATypedPasswordIsUsedButNeverSaved)
{
    // A desktop target whose driver runs statements asks for its connection, password included.
    RegisterDatabaseDriver(u"msaccess2000"_s, [] {
        // Takes the place of the target's driver with a connection that opens DATABASEFILE through
        // Qt's QSQLITE, so the statements really run although the file is called "shop.mdb" and no
        // Access is needed.
        struct TLive : TSqliteTestConnection
        {
            TLive() { Restructure = std::make_unique<TDBRestructure>(this); }
        };
        return std::make_unique<TLive>();
    });
    TCRVDataDictionary& model = *Project->DataDictionary;
    // The rich model of SetUp is replaced by a single table with a key, enough for a run against a
    // live connection.
    model.Clear();
    model.SetTargetDBMS(u"msaccess2000"_s);
    auto* table = model.AddNew<TCRVEntity>();
    table->SetName(u"Customer"_s);
    auto* key = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
    key->SetName(u"Id"_s);
    key->SetPrimaryKey(true);
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        auto* form = qobject_cast<TFormGenerate*>(Dialog);
        ASSERT_TRUE(form);
        // Shows that the dialog asks for a password at all, and guards the use of the control two
        // lines on.
        ASSERT_TRUE(Parameter(form, u"PASSWORD"_s));
        Parameter(form, u"DATABASEFILE"_s)->setText(Folder + u"shop.mdb"_s);
        Parameter(form, u"PASSWORD"_s)->setText(u"s3cret"_s);
        GuiTest::OnNextModal([](QDialog* Next) {
            QString text;
            // If another dialog than the results comes up, its text is printed with the failure,
            // which tells what went wrong in the run.
            for (const QTextEdit* memo : Next->findChildren<QTextEdit*>())
                text += memo->toPlainText();
            EXPECT_TRUE(qobject_cast<TFormGeneratedFiles*>(Next)) << text.toStdString();
            Next->done(mrOk);
        });
        GuiTest::ClickButton(form, u"Generate"_s);
    });
    GenerateDatabaseCall(false, false);
    GuiTest::Settle();
    RegisterDatabaseDriver(u"msaccess2000"_s, [] { return std::make_unique<TSQLConnection>(); });

    // The password stays in the project's settings in memory; the checks below are about what
    // reaches the disk.
    EXPECT_EQ(Project->Settings->GenDB_DBParams.GetValue(u"PASSWORD"_s), u"s3cret"_s);
    Project->SetFileName(Folder + u"shop.tvk"_s);
    Project->Save();
    const QByteArray file = TarvikTest::ReadBytes(Folder + u"shop.tvk"_s);
    // The counterpart of the next check: the database file name was saved, so the password is not
    // missing merely because no parameters were written.
    EXPECT_TRUE(file.contains(Folder.toUtf8() + "shop.mdb"));
    EXPECT_FALSE(file.contains("s3cret"));
    QStringList logs;
    for (const QString& name : QDir(Folder).entryList({u"CreateDBLog_*"_s}))
        logs.append(QString::fromUtf8(TarvikTest::ReadBytes(Folder + name)));
    EXPECT_FALSE(logs.join(u'\n').contains(u"s3cret"_s));
}
