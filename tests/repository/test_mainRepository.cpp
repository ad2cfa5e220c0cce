// The main window's repository commands, driven through its menu against a real repository
// (SQLite and PostgreSQL, each test in a scratch database of its own): add the active project,
// commit, get the latest version over local changes, open from the repository, the history and
// the password.
#include "tests/app/AppTestSupport.h"
#include "tests/repository/RepositoryTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include "app/main.h"
#include "app/zServiceCalls.h"
#include "foundation/corvanithctrls.h"
#include "foundation/frmDialog.h"
#include "foundation/frmExtendedEditor.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGrid.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "diagram/zDiagrams.h"
#include "projects/zProject.h"
#include "repository/frmAddProjectToRepository.h"
#include "repository/frmRepositoryAdministration.h"
#include "repository/frmRepositoryUser.h"
#include "repository/frmChangePassword.h"
#include "repository/frmCommitChanges.h"
#include "repository/frmRepositoryLogIn.h"
#include "repository/frmRepositoryProjectHistory.h"
#include "repository/frmRepositoryProjects.h"
#include "repository/frmSetupRepositoryDatabaseConnection.h"
#include "reveng/framLoadDatabase.h"
#include "repository/zRepository.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

// Makes the dialog step that nearly every script here starts with: it fills in the log-in form and
// presses OK. The ASSERT leaves only the returned function, so a wrong dialog is reported by its
// title and its fields are not touched, while the test body itself runs on.
std::function<void(QDialog*)> LogIn(const QString& Name, const QString& Password)
{
    // Both strings are captured by value, because the step runs later, when the arguments of the
    // LogIn call are gone.
    return [Name, Password](QDialog* Dialog) {
        auto* form = qobject_cast<TFormRepositoryLogIn*>(Dialog);
        ASSERT_NE(form, nullptr) << Dialog->windowTitle().toStdString();
        form->eUserName->setText(Name);
        form->ePassword->setText(Password);
        form->bOK->click();
    };
}

using AppTest::TModalScript;

// Gives each test a main window joined to a scratch repository of the system under test, with a
// working folder and an ordinary user named writer. The window and the clients from NewClient work
// on the same database, so a test can change the repository behind the window's back and see how
// its commands react.
class MainRepository : public AppTest::MainWindowFixture, public ::testing::WithParamInterface<SqlSystem>
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, then
        // with no window started here and m_Database null.
        const QString reason = SqlSystemUnavailableReason(GetParam());
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        PrepareEnvironment();
        InstallRepositoryDialogs();
        // Answers the choice of a target database with a fixed one. It has to be in place before a
        // test creates a project.
        EditorCalls.SelectTargetDatabase = [](const QString&, bool) { return u"postgresql9"_s; };
        StartWindow();
        m_Database = std::make_unique<ScratchDatabase>(GetParam());
        // The closing slash matters: the tests append file names straight to this string.
        m_WorkingFolder = NewTempDir() + u"/"_s;
        auto admin = NewClient();
        admin->Login(u"admin"_s, u"adm1n"_s);
        // AddRepositoryUser is given no password here, yet the tests log in as writer with one, so
        // the helper and the LogIn steps must agree on it. The user holds the project rights but
        // is no administrator, which the administration test depends on.
        AddRepositoryUser(*admin, u"writer"_s, u"ADDPRJ=1;DELPRJ=1;UPDPRJ=1;OPENPRJ=1"_s,
                          u"Read and update"_s);
        admin->Disconnect();
        // The connection text is loaded first and the working folder set after it, so that the
        // folder of this test is the one that stands.
        Form()->RepositorySettings.SetText(RepositorySettingsText(*m_Database));
        Form()->RepositorySettings.SetValue(u"WORKINGFOLDER"_s, m_WorkingFolder);
        // The settings were written directly, not through the set-up dialog, so the menu has to be
        // told to work out again which commands are enabled.
        Form()->UpdateCommandStates();
    }
    // The base class goes first, while the replaced calls are still in place. Both call tables are
    // global, so they are put back to their defaults here; otherwise the next test would inherit
    // them.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        EditorCalls = TCRVEditorCalls();
        RepositoryCalls = TCRVRepositoryCalls();
    }

    // A client of its own beside the window's, on the same database and folder. It comes without a
    // user: the caller logs in and disconnects.
    std::unique_ptr<TCRVRepository> NewClient() { return NewRepositoryClient(*m_Database, m_WorkingFolder); }

    // A new project named Shop with the entity CUSTOMER, saved as FileName in the working folder.
    TCRVProject* NewSavedProject(const QString& FileName)
    {
        Form()->mnuNewProject->trigger();
        GuiTest::Settle();
        // The check below is an EXPECT because ASSERT macros cannot be used in a function that
        // returns a value. The returned pointer holds only until the window closes or reloads the
        // project.
        TCRVProject* project = GetActiveProject();
        EXPECT_NE(project, nullptr);
        project->SetProjectName(u"Shop"_s);
        AddEntity(u"CUSTOMER"_s);
        // The path is set before Save, so the file lands in the working folder, where the
        // repository commands look for it.
        project->SetFileName(m_WorkingFolder + FileName);
        EXPECT_TRUE(project->Save());
        return project;
    }
    // On the main diagram, as the drawing tool puts it.
    static void AddEntity(const QString& Name)
    {
        // Without a main diagram the entity goes straight into the data dictionary; either way
        // HasEntity finds it by name. Nothing is saved here, so the project has unsaved changes
        // until the test calls Save.
        TCRVProject* project = GetActiveProject();
        TCRVDiagram* main = project->Diagrams->GetMainDiagram();
        auto* entity = main ? static_cast<TCRVEntity*>(project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(),
                                                                                      main, 100, 80, -1, -1))
                            : project->DataDictionary->AddNew<TCRVEntity>();
        ASSERT_NE(entity, nullptr);
        entity->SetName(Name);
    }
    // Also false when no project is open, so a test that expects an entity to be gone should check
    // as well that a project is there, for example with OpenVersion.
    static bool HasEntity(const QString& Name)
    {
        return GetActiveDataDictionary() &&
               GetActiveDataDictionary()->FindEntityByQualifiedName(Name) != nullptr;
    }
    // The -1 for no open project differs from every version the tests expect, so comparing with 1,
    // 2 or 3 also proves that a project is open.
    static int OpenVersion()
    {
        return GetActiveProject() ? GetActiveProject()->GetRepositoryVersionNumber() : -1;
    }

    // Created in SetUp and destroyed with the fixture object, thus after TearDown has finished
    // with the window.
    std::unique_ptr<ScratchDatabase> m_Database;
    QString m_WorkingFolder;
};

// One project taken through three versions: adding it makes 1, the window's commit makes 2,
// another client's commit makes 3. Each part starts from the state the part before left, so the
// order cannot be changed.
TEST_P(MainRepository, AddCommitAndGetTheLatestVersionThroughTheMenu)
{
    TFormMain& f = *Form();
    NewSavedProject(u"shop.tvk"_s);
    EXPECT_TRUE(f.mnuAddactiveprojecttorepository->isEnabled());
    EXPECT_FALSE(f.mnuCommitprojectchanges->isEnabled());
    EXPECT_FALSE(f.mnuGetlatestversion->isEnabled());

    TModalScript add;
    // The steps are used one for each dialog, in the order the dialogs open, while message boxes
    // end up in Messages. No Answer is set here and the question whether to continue is still
    // agreed to, so agreement is what a script replies by default.
    add.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), [](QDialog* Dialog) {
                     auto* form = qobject_cast<TFormAddProjectToRepository*>(Dialog);
                     ASSERT_NE(form, nullptr);
                     EXPECT_EQ(form->eProjectFileName->text(), u"shop.tvk"_s);
                     form->bOK->click();
                 }};
    add.Run([&] { f.mnuAddactiveprojecttorepository->trigger(); });
    EXPECT_EQ(
        add.Messages,
        QStringList({u"Your active project will be added to the repository. Continue?"_s,
                     u"Active project has been added to the repository."_s,
                     u"Your active project was added to the repository. The project will now be closed and "
                     "the repository version will be loaded."_s}));
    // The project was closed and loaded again from the repository, so it is fetched anew; a
    // pointer kept from NewSavedProject would no longer be valid.
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveProject()->FileName(), m_WorkingFolder + u"shop.tvk"_s);
    EXPECT_EQ(OpenVersion(), 1);
    EXPECT_TRUE(HasEntity(u"CUSTOMER"_s));
    EXPECT_TRUE(f.mnuCommitprojectchanges->isEnabled());
    EXPECT_TRUE(f.mnuGetlatestversion->isEnabled());
    // The three commands have swapped their states: a project that is in the repository can be
    // committed and fetched, but not added again.
    EXPECT_FALSE(f.mnuAddactiveprojecttorepository->isEnabled());
    EXPECT_TRUE(f.Panel2->text().contains(u"*Repository project* [Version: 1]"_s))
        << f.Panel2->text().toStdString();

    AddEntity(u"ORDERS"_s);
    ASSERT_TRUE(GetActiveProject()->Save());
    TModalScript commit;
    commit.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), [](QDialog* Dialog) {
                        auto* form = qobject_cast<TFormCommitChanges*>(Dialog);
                        ASSERT_NE(form, nullptr);
                        form->memChangeComment->setPlainText(u"orders added"_s);
                        form->bOK->click();
                    }};
    commit.Run([&] { f.mnuCommitprojectchangesClick(); });
    // The commit leaves the window on the new version, and ORDERS in it shows that the local
    // change went into the commit.
    EXPECT_EQ(OpenVersion(), 2);
    EXPECT_TRUE(HasEntity(u"ORDERS"_s));
    // The fetched file is the repository's version, not the local save.
    EXPECT_FALSE(IsRepositoryProjectChangedInFile(m_WorkingFolder + u"shop.tvk"_s));

    // Nothing changed on either side: fetched without a question.
    TModalScript same;
    // Only the log-in is scripted. Any question would be recorded in Messages and fail the check
    // below.
    same.Steps = {LogIn(u"writer"_s, u"writer-pw"_s)};
    same.Run([&] { f.mnuGetlatestversion->trigger(); });
    EXPECT_TRUE(same.Messages.isEmpty()) << same.Messages.join(u'|').toStdString();
    EXPECT_EQ(OpenVersion(), 2);

    // Another client commits version 3.
    auto other = NewClient();
    other->Login(u"writer"_s, u"writer-pw"_s);
    int latest = 0;
    QString text;
    other->GetLatestVersion(u"shop.tvk"_s, latest, text);
    // The replacement does nothing if the tag is not found in exactly this form; the later check
    // for the name Shop 3 would show that.
    text.replace(u"<PROJECTNAME>Shop</PROJECTNAME>"_s, u"<PROJECTNAME>Shop 3</PROJECTNAME>"_s);
    // The commit returns the number of the new version. The window knows nothing of it and stays
    // at 2.
    EXPECT_EQ(other->CommitChanges(u"shop.tvk"_s, text, u"renamed"_s), 3);
    other->Disconnect();

    const QString question =
        u"You may have made changes locally. Continue and overwrite the local changes?"_s;
    // Kept to compare addresses: after a refusal the very same project object must still be open,
    // not a reloaded one.
    TCRVProject* before = GetActiveProject();
    TModalScript refuse;
    refuse.Steps = {LogIn(u"writer"_s, u"writer-pw"_s)};
    refuse.Answer = u"No"_s;
    refuse.Run([&] { f.mnuGetlatestversion->trigger(); });
    // The project has not been edited since the fetch that asked nothing; only the repository has
    // moved, from 2 to 3. A difference in version is therefore enough for the question.
    EXPECT_EQ(refuse.Messages, QStringList{question});
    EXPECT_EQ(GetActiveProject(), before);
    EXPECT_EQ(OpenVersion(), 2);

    TModalScript accept;
    accept.Steps = {LogIn(u"writer"_s, u"writer-pw"_s)};
    accept.Run([&] { f.mnuGetlatestversion->trigger(); });
    EXPECT_EQ(accept.Messages, QStringList{question});
    EXPECT_EQ(OpenVersion(), 3);
    EXPECT_EQ(GetActiveProject()->GetProjectName(), u"Shop 3"_s);

    // Unsaved edits at the same version are local changes too.
    AddEntity(u"ITEMS"_s);
    ASSERT_TRUE(GetActiveProject()->HasUnsavedChanges());
    // The script is used again and Messages keeps what earlier runs recorded, so it is emptied
    // first; otherwise the list would hold the question twice.
    refuse.Messages.clear();
    refuse.Run([&] { f.mnuGetlatestversion->trigger(); });
    EXPECT_EQ(refuse.Messages, QStringList{question});
    EXPECT_TRUE(HasEntity(u"ITEMS"_s));
    // So is a save that was not committed.
    ASSERT_TRUE(GetActiveProject()->Save());
    refuse.Messages.clear();
    refuse.Run([&] { f.mnuGetlatestversion->trigger(); });
    EXPECT_EQ(refuse.Messages, QStringList{question});
    accept.Messages.clear();
    accept.Run([&] { f.mnuGetlatestversion->trigger(); });
    EXPECT_EQ(accept.Messages, QStringList{question});
    // The version is 3 before and after this fetch, so the number alone would not show that
    // anything was loaded. The missing ITEMS does.
    EXPECT_FALSE(HasEntity(u"ITEMS"_s));
    EXPECT_EQ(OpenVersion(), 3);

    TModalScript history;
    // Starts at -1 so that the check after the run fails if the history dialog never opens.
    int rows = -1;
    history.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), [&rows](QDialog* Dialog) {
                         auto* form = qobject_cast<TFormRepositoryProjectHistory*>(Dialog);
                         ASSERT_NE(form, nullptr);
                         rows = form->Grid->RowCount();
                         // The newest version is in the first row, with its number in the first
                         // column. The three rows are the add and the two commits.
                         EXPECT_EQ(form->Grid->GetCellText(form->Grid->Row(0), 0), u"3"_s);
                         form->reject();
                     }};
    history.Run([&] { f.mnuShowprojecthistory->trigger(); });
    EXPECT_EQ(rows, 3);
}

// The open project and the file in the working folder are two different files here. Fetching
// writes to the working folder, so the saved edits there are what must survive a refusal.
TEST_P(MainRepository, GetLatestAsksBeforeItOverwritesUncommittedSavesOfAnotherCopy)
{
    TFormMain& f = *Form();
    NewSavedProject(u"shop.tvk"_s);
    TModalScript add;
    add.Steps = {LogIn(u"writer"_s, u"writer-pw"_s),
                 [](QDialog* Dialog) { qobject_cast<TFormAddProjectToRepository*>(Dialog)->bOK->click(); }};
    add.Run([&] { f.mnuAddactiveprojecttorepository->trigger(); });
    ASSERT_EQ(OpenVersion(), 1);
    // The working folder's copy is saved with edits; the user opens a copy from elsewhere.
    AddEntity(u"SAVED"_s);
    ASSERT_TRUE(GetActiveProject()->Save());
    // The copy has the same file name in another folder and is taken after the save, so it
    // contains SAVED too.
    const QString elsewhere = NewTempDir() + u"/shop.tvk"_s;
    ASSERT_TRUE(QFile::copy(m_WorkingFolder + u"shop.tvk"_s, elsewhere));
    f.OpenProjectFile(elsewhere);
    ASSERT_EQ(GetActiveProject()->FileName(), elsewhere);
    // The version number came along with the copied file, so the window still treats the copy as
    // version 1 of a repository project.
    ASSERT_EQ(OpenVersion(), 1);

    TModalScript refuse;
    refuse.Steps = {LogIn(u"writer"_s, u"writer-pw"_s)};
    refuse.Answer = u"No"_s;
    refuse.Run([&] { f.mnuGetlatestversion->trigger(); });
    EXPECT_EQ(refuse.Messages,
              QStringList{u"You may have made changes locally. Continue and overwrite the local changes?"_s});
    // The file still differs from what was fetched, so the refused command did not write over it.
    EXPECT_TRUE(IsRepositoryProjectChangedInFile(m_WorkingFolder + u"shop.tvk"_s));
    EXPECT_EQ(GetActiveProject()->FileName(), elsewhere);
}

// Opening from the repository replaces the open project, so the question about saving must come
// before anything is fetched. The test goes through cancelling, discarding and opening with
// nothing to lose.
TEST_P(MainRepository, OpenFromTheRepositoryAsksToSaveTheOpenProject)
{
    TFormMain& f = *Form();
    auto writer = NewClient();
    writer->Login(u"writer"_s, u"writer-pw"_s);
    // Added by a client and not through the window, so it is the only project in the repository;
    // the draft below stays a local file. The row count of 1 in pickStock depends on that.
    writer->AddProject(u"stock.tvk"_s, MakeProjectText(u"Stock"_s, u"the stock"_s), QString());
    writer->Disconnect();
    EXPECT_TRUE(f.mnuRepositoryProjects->isEnabled());

    TCRVProject* open = NewSavedProject(u"draft.tvk"_s);
    AddEntity(u"UNSAVED"_s);
    const auto pickStock = [](QDialog* Dialog) {
        auto* form = qobject_cast<TFormRepositoryProjects*>(Dialog);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->Grid->RowCount(), 1);
        // OpenProject works on the focused row, so the row is focused first, through the object it
        // stands for.
        form->Grid->FocusRowOfObject(form->Grid->Row(0)->Obj);
        form->OpenProject();
    };
    TModalScript cancel;
    cancel.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), pickStock};
    cancel.Answer = u"Cancel"_s;
    cancel.Run([&] { f.mnuRepositoryProjects->trigger(); });
    ASSERT_EQ(cancel.Messages.size(), 1);
    EXPECT_TRUE(cancel.Messages.at(0).startsWith(u"Save changes to project"_s))
        << cancel.Messages.at(0).toStdString();
    EXPECT_EQ(GetActiveProject(), open);
    EXPECT_TRUE(HasEntity(u"UNSAVED"_s));
    // Cancelling left no stock.tvk behind, so the question was asked before the file was written.
    EXPECT_FALSE(QFileInfo::exists(m_WorkingFolder + u"stock.tvk"_s));

    TModalScript discard;
    discard.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), pickStock};
    discard.Answer = u"No"_s;
    // A different menu command from the one above, leading to the same log-in and the same project
    // list.
    discard.Run([&] { f.mnuOpenprojectfromrepository->trigger(); });
    EXPECT_EQ(discard.Messages.size(), 1);
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveProject()->FileName(), m_WorkingFolder + u"stock.tvk"_s);
    EXPECT_EQ(GetActiveProject()->GetProjectName(), u"Stock"_s);
    EXPECT_EQ(OpenVersion(), 1);
    // The draft kept what was saved of it.
    EXPECT_TRUE(QFileInfo::exists(m_WorkingFolder + u"draft.tvk"_s));

    // The fetched project as it came is no unsaved change, though its text is laid out otherwise.
    TModalScript close;
    // Cancel makes a wrong question visible twice: it would be recorded, and the project would
    // stay open. The same script is run again below, where the question is expected and Cancel
    // keeps the project.
    close.Answer = u"Cancel"_s;
    close.Run([&] { f.mnuCloseProject->trigger(); });
    EXPECT_TRUE(close.Messages.isEmpty()) << close.Messages.join(u'|').toStdString();
    EXPECT_EQ(GetActiveProject(), nullptr);
    discard.Messages.clear();
    discard.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), pickStock};
    discard.Run([&] { f.mnuOpenprojectfromrepository->trigger(); });
    // No project was open this time, so there was nothing to ask about.
    EXPECT_TRUE(discard.Messages.isEmpty()) << discard.Messages.join(u'|').toStdString();
    ASSERT_NE(GetActiveProject(), nullptr);
    AddEntity(u"LOCAL"_s);
    close.Run([&] { f.mnuCloseProject->trigger(); });
    ASSERT_EQ(close.Messages.size(), 1);
    EXPECT_TRUE(close.Messages.at(0).startsWith(u"Save changes to project"_s));
    EXPECT_NE(GetActiveProject(), nullptr);
}

// The file name in the repository becomes part of a path in the working folder, so a name that
// would lead anywhere else has to be refused before a file is written.
TEST_P(MainRepository, AFetchedNameThatIsNoPlainFileNameIsRefused)
{
    TFormMain& f = *Form();
    TCRVProject* open = NewSavedProject(u"shop.tvk"_s);
    // Written by another program straight into the tables.
    auto admin = NewClient();
    admin->Login(u"admin"_s, u"adm1n"_s);
    // The statement goes around AddProject and puts the name into the table as it is, passed as a
    // bound value.
    admin->ExecuteStatement(
        u"insert into tvkrepo_projects (projectfilename,projectname,latestversion) values (:f,:n,1)"_s,
        {{u"f"_s, u"../escape.tvk"_s}, {u"n"_s, u"Escape"_s}});
    admin->Disconnect();
    auto writer = NewClient();
    writer->Login(u"writer"_s, u"writer-pw"_s);
    writer->Disconnect();
    // One name leads to the parent folder, one into a subfolder and one is a folder itself. Only
    // the first is in the table, yet all three give the same error, so it is the name that is
    // refused and not a missing project.
    for (const QString& name : {u"../escape.tvk"_s, u"sub/escape.tvk"_s, u".."_s})
        EXPECT_EQ(ErrorMessage([&] { f.FetchRepositoryProject(writer.get(), name); }),
                  u"The project file name \"%1\" cannot be used as a file name."_s.arg(name));
    EXPECT_EQ(GetActiveProject(), open);
    // Resolves to escape.tvk beside the working folder, where the file would have landed.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_WorkingFolder).absoluteFilePath(u"../escape.tvk"_s)));
    // The writer was disconnected before the calls and has no connection after them either.
    EXPECT_EQ(writer->Connection, nullptr);
}

TEST_P(MainRepository, ChangePasswordThroughTheMenu)
{
    TFormMain& f = *Form();
    EXPECT_TRUE(f.mnuChangepassword->isEnabled());
    TModalScript change;
    change.Steps = {LogIn(u"writer"_s, u"writer-pw"_s), [](QDialog* Dialog) {
                        auto* form = qobject_cast<TFormChangePassword*>(Dialog);
                        ASSERT_NE(form, nullptr);
                        form->eNewPassword->setText(u"fresh"_s);
                        form->eConfirmPassword->setText(u"fresh"_s);
                        form->bOK->click();
                    }};
    change.Run([&] { f.mnuChangepassword->trigger(); });
    // Checked through a separate client, so the result comes from the database and not from
    // anything the window remembers. The same client can log in after its failed attempt.
    auto client = NewClient();
    EXPECT_EQ(ErrorMessage([&] { client->Login(u"writer"_s, u"writer-pw"_s); }),
              u"Invalid user name/password combination."_s);
    client->Login(u"writer"_s, u"fresh"_s);
    EXPECT_TRUE(client->IsLoggedIn());
    client->Disconnect();

    // Without connection settings the commands that need the repository are off.
    f.RepositorySettings.Clear();
    f.UpdateCommandStates();
    EXPECT_FALSE(f.mnuChangepassword->isEnabled());
    EXPECT_FALSE(f.mnuOpenprojectfromrepository->isEnabled());
    EXPECT_TRUE(f.mnuSetuprepositorydatabaseconnection->isEnabled());
}

TEST_P(MainRepository, AdministrationThroughTheMenuAddsAUserWhoLogsIn)
{
    TFormMain& f = *Form();
    EXPECT_TRUE(f.mnuRepositoryAdministration->isEnabled());
    // A user who is no administrator is refused.
    TModalScript refused;
    // The log-in itself succeeds; it is the missing administrator role that stops the command, so
    // no further dialog step is needed.
    refused.Steps = {LogIn(u"writer"_s, u"writer-pw"_s)};
    refused.Run([&] { f.mnuRepositoryAdministration->trigger(); });
    EXPECT_EQ(refused.Messages,
              QStringList{u"Only the repository administrator can manage users and permissions."_s});

    TModalScript script;
    QStringList listed;
    script.Steps = {LogIn(u"admin"_s, u"adm1n"_s),
                    [&](QDialog* Dialog) {
                        auto* form = qobject_cast<TFormRepositoryAdministration*>(Dialog);
                        ASSERT_NE(form, nullptr) << Dialog->windowTitle().toStdString();
                        // Outside the script's own step, so the script can fill the dialog this opens.
                        QTimer::singleShot(0, form, [&listed, form] {
                            form->bAddUser->click();
                            for (int i = 0; i < form->UsersGrid->RowCount(); ++i)
                                listed << form->UsersGrid->Row(i)->Obj->ExtraProperties.GetValue(
                                    u"ep_username"_s);
                            // The added user is selected: it gets its own rights.
                            form->cbRights[rrDefaultUserRights]->setChecked(false);
                            form->cbRights[rrOpenProject]->setChecked(true);
                            // The permission value serves directly as the index, so the entries of
                            // the box must be in the order of the permission constants.
                            form->cbDefaultPermission->setCurrentIndex(rpRead);
                            // Apply stores the rights and the permission; the Cancel after it only
                            // closes the dialog and does not take them back.
                            form->bApplyUser->click();
                            form->bCancel->click();
                        });
                    },
                    [](QDialog* Dialog) {
                        auto* form = qobject_cast<TFormRepositoryUser*>(Dialog);
                        ASSERT_NE(form, nullptr) << Dialog->windowTitle().toStdString();
                        form->eUserName->setText(u"carla"_s);
                        form->ePassword->setText(u"carla-pw"_s);
                        form->eConfirmPassword->setText(u"carla-pw"_s);
                        form->bOK->click();
                    }};
    script.Run([&] { f.mnuRepositoryAdministration->trigger(); });
    EXPECT_TRUE(script.Messages.isEmpty()) << script.Messages.join(u"\n"_s).toStdString();
    // The administrator is not in the list, and carla comes before writer although she was added
    // later.
    EXPECT_EQ(listed, (QStringList{u"carla"_s, u"writer"_s}));
    auto client = NewClient();
    client->Login(u"carla"_s, u"carla-pw"_s);
    // Compared for equality, not for a set bit: with the default rights switched off, opening
    // projects must be the only right left.
    EXPECT_EQ(client->Rights, RightBit(rrOpenProject));
    EXPECT_EQ(client->GetDefaultPermission(u"carla"_s), rpRead);
}

TEST_P(MainRepository, SettingUpTheConnectionReloadsTheWindowsSettings)
{
    // The parameter makes no difference to a local repository, so the test runs for one system
    // only.
    if (GetParam() != SqlSystem::SQLite)
        GTEST_SKIP() << "the local repository needs no server";
    TFormMain& f = *Form();
    const QString before = f.RepositorySettings.GetText();
    TModalScript cancel;
    cancel.Steps = {[](QDialog* Dialog) {
        ASSERT_NE(qobject_cast<TFormSetupRepositoryDatabaseConnection*>(Dialog), nullptr);
        Dialog->reject();
    }};
    cancel.Run([&] { f.mnuSetuprepositorydatabaseconnection->trigger(); });
    EXPECT_EQ(f.RepositorySettings.GetText(), before);

    // A fresh local repository: its set-up names the administrator.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Corvanith"_s)
        .removeRecursively();
    // The folder was removed first, because the administrator is asked for only when the
    // repository is new; with an old one there the second step would have no dialog to fill.
    PrepareLocalRepository();
    const QString working = NewTempDir();
    TModalScript local;
    local.Steps = {[&working](QDialog* Dialog) {
                       auto* form = qobject_cast<TFormSetupRepositoryDatabaseConnection*>(Dialog);
                       ASSERT_NE(form, nullptr);
                       auto* types = form->DatabaseFrame->cbDatabaseType;
                       types->setCurrentIndex(types->findText(u"Local repository"_s));
                       // Qt sends activated only when a user picks an entry, not for
                       // setCurrentIndex, so the signal is sent by hand to make the frame react to
                       // the new type.
                       emit types->activated(types->currentIndex());
                       form->eWorkingFolder->setText(working);
                       form->bOK->click();
                   },
                   [](QDialog* Dialog) {
                       auto* form = qobject_cast<TFormRepositoryUser*>(Dialog);
                       ASSERT_NE(form, nullptr) << Dialog->windowTitle().toStdString();
                       // The same form class also adds ordinary users, so the title is what tells
                       // the two uses apart.
                       EXPECT_EQ(form->windowTitle(), u"Set up the repository administrator"_s);
                       form->eUserName->setText(u"keeper"_s);
                       form->ePassword->setText(u"keeper-pw"_s);
                       form->eConfirmPassword->setText(u"keeper-pw"_s);
                       form->bOK->click();
                   }};
    local.Run([&] { f.mnuSetuprepositorydatabaseconnection->trigger(); });
    EXPECT_TRUE(local.Messages.isEmpty()) << local.Messages.join(u'|').toStdString();
    EXPECT_EQ(f.RepositorySettings.GetValue(u"DBID"_s), LocalRepositoryDBID);
    // The folder was typed without a closing slash and is stored with one, as the rest of the code
    // needs it for appending file names.
    EXPECT_EQ(f.RepositorySettings.GetValue(u"WORKINGFOLDER"_s), working + u"/"_s);
    // Checked before the comparison below, which would also hold if both sides were empty.
    EXPECT_FALSE(LocalRepositoryFolder.isEmpty());
    EXPECT_EQ(f.RepositorySettings.GetValue(u"DATABASEDIRECTORY"_s), LocalRepositoryFolder);
    // No UpdateCommandStates is called here: the window has to refresh its commands itself after
    // the set-up.
    EXPECT_TRUE(f.mnuOpenprojectfromrepository->isEnabled());
    // Built from the window's new settings and not with NewClient, which would lead to the scratch
    // database. It therefore has to connect before it can log in.
    TCRVRepository client;
    client.ConnectionSettings.Assign(f.RepositorySettings);
    client.Connect();
    client.Login(u"keeper"_s, u"keeper-pw"_s);
    EXPECT_EQ(client.Rights, AllRepositoryRights);
}

// The main window with a fetched repository project, its Repository menu and the text editor:
// written to TARVIK_SCREENSHOT_DIR, under a virtual X display.
TEST_P(MainRepository, Pictures)
{
    // The pictures do not depend on the database system, so one run is enough.
    if (qEnvironmentVariableIsEmpty("TARVIK_SCREENSHOT_DIR") || GetParam() != SqlSystem::SQLite)
        GTEST_SKIP() << "pictures only with TARVIK_SCREENSHOT_DIR, once";
    TFormMain& f = *Form();
    f.resize(1180, 800);
    NewSavedProject(u"shop.tvk"_s);
    TModalScript add;
    add.Steps = {LogIn(u"writer"_s, u"writer-pw"_s),
                 [](QDialog* Dialog) { qobject_cast<TFormAddProjectToRepository*>(Dialog)->bOK->click(); }};
    add.Run([&] { f.mnuAddactiveprojecttorepository->trigger(); });
    ASSERT_EQ(OpenVersion(), 1);
    GuiTest::SavePicture(GuiTest::WindowPicture(&f), u"main-repository-project"_s);

    // popup returns at once, unlike exec, so the open menu can be pictured by the next line and
    // then hidden.
    f.mnuRepository->popup(f.mapToGlobal(QPoint(400, 30)));
    GuiTest::SavePicture(GuiTest::WindowPicture(f.mnuRepository), u"main-repository-menu"_s);
    f.mnuRepository->hide();

    SetBatchMode(false);
    // Has to be registered before the editor is opened, because EditTextWithCaption returns only
    // when the dialog is closed, which the click on Cancel here does. Batch mode is off just for
    // this dialog and is switched on again afterwards.
    GuiTest::OnNextModal([](QDialog* Dialog) {
        GuiTest::SavePicture(GuiTest::WindowPicture(Dialog), u"main-text-editor"_s);
        qobject_cast<TFormExtendedEditor*>(Dialog)->bCancel->click();
    });
    EditTextWithCaption(u"select *\r\nfrom CUSTOMER\r\nwhere ID = 1"_s, u"SQL for Select"_s);
    SetBatchMode(true);
}

// Runs every test above once for each system. The function turns the system's name into the last
// part of the test name, which GoogleTest allows to contain only letters, digits and underscores
// and which must be unique.
INSTANTIATE_TEST_SUITE_P(Systems, MainRepository, ::testing::Values(SqlSystem::SQLite, SqlSystem::PostgreSQL),
                         [](const auto& Info) { return SqlSystemName(Info.param).toStdString(); });

} // namespace
