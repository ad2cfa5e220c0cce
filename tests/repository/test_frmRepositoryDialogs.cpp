// The login, connection set-up and change-password dialogs, driven offscreen against a real
// repository (SQLite and PostgreSQL, each test in a scratch database of its own).
#include "repository/frmAddProjectToRepository.h"
#include "repository/frmRepositoryAdministration.h"
#include "repository/frmRepositoryUser.h"
#include "repository/frmChangePassword.h"
#include "repository/frmCompareRepositoryProjectVersions.h"
#include "repository/frmRepositoryProjectHistory.h"
#include "repository/frmRepositoryLogIn.h"
#include "repository/frmRepositoryProjects.h"
#include "repository/frmResolveRepositoryConflicts.h"
#include "repository/frmSetupRepositoryDatabaseConnection.h"
#include "repository/zRepository.h"
#include "repository/zRepositoryCommit.h"
#include "repository/zRepositoryConnection.h"
#include "repository/zRepositoryMerger.h"

#include "reveng/framLoadDatabase.h"

#include "tests/repository/RepositoryTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zModalResult.h"
#include "foundation/zGlobals.h"
#include "foundation/zXMLGrid.h"
#include "foundation/zRegistryUtils.h"

#include "compare/zDifferences.h"

#include "model/zDatabaseSettings.h"

#include "projects/zProject.h"
#include "projects/zVersions.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

// Both keys must lie under the RegistryRootKey that the fixtures set. If one side changes alone,
// the tests clear and read a place the dialogs do not write to.
const QString LoginKey = u"SOFTWARE\\Corvanith\\Tarvik for Databases V9\\RepositoryLogin"_s;
const QString DatabaseKey = u"SOFTWARE\\Corvanith\\Tarvik for Databases V9\\RepositoryDatabase"_s;

QString RegValue(const QString& Key, const QString& Name)
{
    return ReadRegStringDef(*OpenRegistryKey(Key), Name, u"<none>"_s);
}

// Run before a test, so that a name or connection stored by an earlier one can neither satisfy nor
// spoil the checks on this key.
void ClearRegKey(const QString& Key)
{
    OpenRegistryKey(Key)->remove(QString());
}

// Runs Fill on the modal dialog of type Form once it is shown.
template <class Form> void WhenShown(std::function<void(Form&)> Fill)
{
    // Twice through the event loop: the form's after-show step comes first.
    QTimer::singleShot(0, [Fill] {
        // Fill is copied into both lambdas because WhenShown returns long before they run. Call it
        // before the statement that opens the dialog: that statement blocks in the dialog's own
        // event loop, and it is this loop that delivers the timers.
        QTimer::singleShot(0, [Fill] {
            // The cast gives null when no modal dialog is open or when it is of another type, so
            // an unexpected dialog is reported as a failure instead of being filled in.
            auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            Fill(*form);
        });
    });
}

// The server parts that need no server of their own run on SQLite only.
class RepositoryDialogs : public ::testing::TestWithParam<SqlSystem>
{
protected:
    // Builds the common start state: a scratch database with an administrator, a user "writer" who
    // may add, delete, update and open projects, and a user "reader" who may only open them.
    void SetUp() override
    {
        // Checked before anything is created. A skip here also skips the test body, but googletest
        // still calls TearDown, which therefore must not rely on m_Database or m_Admin being set.
        const QString reason = SqlSystemUnavailableReason(GetParam());
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        RegistryRootKey = u"SOFTWARE\\Corvanith\\Tarvik for Databases V9"_s;
        ClearRegKey(LoginKey);
        m_Database = std::make_unique<ScratchDatabase>(GetParam());
        m_Admin = NewClient();
        m_Admin->Login(u"admin"_s, u"adm1n"_s);
        AddRepositoryUser(*m_Admin, u"writer"_s, u"ADDPRJ=1;DELPRJ=1;UPDPRJ=1;OPENPRJ=1"_s,
                          u"Read and update"_s);
        AddRepositoryUser(*m_Admin, u"reader"_s, u"OPENPRJ=1"_s, u"Read"_s);
        m_Admin->Disconnect();
        // The trailing slash is part of the value, since tests append file names directly. The
        // folder is assigned after m_Admin was made, so that client was built with the still empty
        // string; clients made later receive the real path.
        m_WorkingFolder = NewTempDir() + u"/"_s;
    }

    // The batch answer is state shared by the whole process. Without the reset, a Yes or No chosen
    // by one test would answer the questions of the next.
    void TearDown() override { SetBatchAnswer(mrNone); }

    // Derives the password from the user name, so it works only for accounts that follow this
    // pattern. A user inserted by hand, such as "limited" in the history test, has to keep to it.
    std::unique_ptr<TCRVRepository> LoggedIn(const QString& Name)
    {
        auto client = NewClient();
        client->Login(Name, Name + u"-pw"_s);
        // The login outlives the connection. Tests receive a client that is logged in but
        // disconnected, and bracket direct repository calls with Connect and Disconnect; the
        // dialogs are handed the client in its disconnected state.
        client->Disconnect();
        return client;
    }

    // Each call gives an independent client on the same scratch database, which is how a test
    // plays two users, or one user in two places.
    std::unique_ptr<TCRVRepository> NewClient() { return NewRepositoryClient(*m_Database, m_WorkingFolder); }

    // Declared before m_Admin on purpose: members are destroyed in reverse order, so the client
    // goes first while its database still exists.
    std::unique_ptr<ScratchDatabase> m_Database;
    std::unique_ptr<TCRVRepository> m_Admin;
    QString m_WorkingFolder;
};

} // namespace

// Refusals are provoked by calling SaveSettings on a form that is merely shown, so ErrorMessage
// can catch the error. The accepted input goes through the real modal dialog and its OK button
// instead.
TEST_P(RepositoryDialogs, LoginChangePasswordAndLoginWithTheNewOne)
{
    auto client = NewClient();
    // Starts from a null Connection, so the later null checks show that a dialog either never
    // connected or closed what it opened.
    client->Disconnect();
    {
        TFormRepositoryLogIn form(nullptr, client.get());
        form.show();
        EXPECT_EQ(form.windowTitle(), u"Repository log in"_s);
        EXPECT_EQ(form.ePassword->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form.eUserName->text().isEmpty());
        // A name of blanks only counts as no name at all.
        form.eUserName->setText(u"   "_s);
        EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }), u"User name required."_s);
        EXPECT_EQ(client->Connection, nullptr); // refused before the repository was contacted
        form.eUserName->setText(u"writer"_s);
        form.ePassword->setText(u"wrong"_s);
        EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }), u"Invalid user name/password combination."_s);
        EXPECT_FALSE(client->IsLoggedIn());
        // A refused login must not leave a connection open, and the next check shows that the
        // refused name is not remembered either.
        EXPECT_EQ(client->Connection, nullptr);
        EXPECT_EQ(RegValue(LoginKey, u"RepositoryUserName"_s), u"<none>"_s);
    }
    WhenShown<TFormRepositoryLogIn>([](TFormRepositoryLogIn& Form) {
        Form.eUserName->setText(u"writer"_s);
        Form.ePassword->setText(u"writer-pw"_s);
        Form.bOK->click();
    });
    ASSERT_TRUE(EnsureRepositoryLogin(client.get()));
    EXPECT_TRUE(client->IsLoggedIn());
    EXPECT_EQ(client->Connection, nullptr);
    // The name is stored only after a successful login. The last part of this test depends on it,
    // when a fresh client's dialog opens with "writer" already filled in.
    EXPECT_EQ(RegValue(LoginKey, u"RepositoryUserName"_s), u"writer"_s);
    // Logged in already: nothing is shown.
    EXPECT_TRUE(EnsureRepositoryLogin(client.get()));

    {
        TFormChangePassword form(nullptr, client.get());
        form.show();
        EXPECT_TRUE(form.bHelp->isHidden());
        // Both fields hold the same text, so the refusal can only come from the leading blank and
        // not from a mismatch.
        form.eNewPassword->setText(u" lead"_s);
        form.eConfirmPassword->setText(u" lead"_s);
        EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }), u"Spaces not allowed in password."_s);
        form.eNewPassword->setText(u"new pw"_s);
        // The two entries differ in letter case only, which shows that the confirmation is
        // compared case-sensitively.
        form.eConfirmPassword->setText(u"new PW"_s);
        EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }),
                  u"Confirmed password differs from new password."_s);
    }
    WhenShown<TFormChangePassword>([](TFormChangePassword& Form) {
        Form.eNewPassword->setText(u"new pw"_s); // a blank inside is accepted
        Form.eConfirmPassword->setText(u"new pw"_s);
        Form.bOK->click();
    });
    EXPECT_TRUE(ShowChangePassword(client.get()));
    EXPECT_EQ(client->Connection, nullptr);

    auto next = NewClient();
    // A new client is needed here: the first one is already logged in and would not have its
    // password checked again. The old password has to fail before the new one is tried.
    EXPECT_EQ(ErrorMessage([&] { next->Login(u"writer"_s, u"writer-pw"_s); }),
              u"Invalid user name/password combination."_s);
    next->Disconnect();
    WhenShown<TFormRepositoryLogIn>([](TFormRepositoryLogIn& Form) {
        EXPECT_EQ(Form.eUserName->text(), u"writer"_s); // the last login's name
        Form.ePassword->setText(u"new pw"_s);
        Form.bOK->click();
    });
    EXPECT_TRUE(EnsureRepositoryLogin(next.get()));
    EXPECT_EQ(next->UserName, u"writer"_s);
}

TEST_P(RepositoryDialogs, CancelledLoginLeavesTheClientLoggedOut)
{
    auto client = NewClient();
    client->Disconnect();
    WhenShown<TFormRepositoryLogIn>([](TFormRepositoryLogIn& Form) { Form.bCancel->click(); });
    EXPECT_FALSE(EnsureRepositoryLogin(client.get()));
    // ShowChangePassword on a client that is logged out asks for the login first, so the dialog
    // awaited here is the login form. Cancelling it ends the whole call with false.
    WhenShown<TFormRepositoryLogIn>([](TFormRepositoryLogIn& Form) { Form.bCancel->click(); });
    EXPECT_FALSE(ShowChangePassword(client.get()));
    EXPECT_FALSE(client->IsLoggedIn());
}

TEST_P(RepositoryDialogs, PasswordChangeOfAUserWithoutARowIsRefused)
{
    auto client = NewClient();
    client->Login(u"writer"_s, u"writer-pw"_s);
    m_Admin->Connect();
    // The row is removed after the client logged in, so the client still counts as logged in while
    // the account it wants to change is gone. The dialog has to report this instead of closing as
    // if the password had been stored.
    m_Admin->ExecuteStatement(u"delete from tvkrepo_users where username=:u"_s, {{u"u"_s, u"writer"_s}});
    m_Admin->Disconnect();
    client->Disconnect();
    TFormChangePassword form(nullptr, client.get());
    form.show();
    form.eNewPassword->setText(u"another"_s);
    form.eConfirmPassword->setText(u"another"_s);
    EXPECT_FALSE(ErrorMessage([&] { form.SaveSettings(); }).isEmpty());
    EXPECT_EQ(client->Connection, nullptr);
}

TEST_P(RepositoryDialogs, ProjectsDialogListsOpensAndDeletes)
{
    auto writer = LoggedIn(u"writer"_s);
    {
        TFormRepositoryProjects form(nullptr, writer.get());
        form.show();
        EXPECT_EQ(form.windowTitle(), u"Repository projects"_s);
        EXPECT_TRUE(form.bOK->isHidden());
        EXPECT_EQ(form.bCancel->text(), u"Close"_s);
        EXPECT_TRUE(form.bHelp->isHidden());
        EXPECT_EQ(form.Grid->RowCount(), 0);
        // The repository is still empty, so opening and deleting must both cope with having no
        // focused row.
        EXPECT_EQ(ErrorMessage([&] { form.OpenProject(); }), u"No project selected."_s);
        EXPECT_EQ(ErrorMessage([&] { form.DeleteProject(); }), u"No project selected."_s);
    }
    writer->Connect();
    writer->AddProject(u"shop.tvk"_s, MakeProjectText(u"Shop"_s, u"the shop"_s), QString());
    writer->AddProject(u"depot.tvk"_s, MakeProjectText(u"Depot"_s, QString()), QString());
    writer->Disconnect();
    // A local copy of version 1 with local edits.
    SaveStringToFile(
        u"<REPOSITORYVERSIONNUMBER>1</REPOSITORYVERSIONNUMBER><REPOSITORYPROJECTCHANGED>1</REPOSITORYPROJECTCHANGED>"_s,
        m_WorkingFolder + u"shop.tvk"_s);

    auto reader = LoggedIn(u"reader"_s);
    {
        TFormRepositoryProjects form(nullptr, reader.get());
        form.show();
        // The reader sees both projects, but has no right to delete, so only the button is
        // disabled and the list is not shortened.
        EXPECT_FALSE(form.bDeleteProject->isEnabled());
        EXPECT_EQ(form.Grid->RowCount(), 2);
    }

    TFormRepositoryProjects form(nullptr, writer.get());
    form.show();
    ASSERT_EQ(form.Grid->RowCount(), 2);
    EXPECT_TRUE(form.bDeleteProject->isEnabled());
    // Emits the header's signal directly, as a click on the second column would. The rows are then
    // in a known order, depot at 0 and shop at 1, and the row numbers used below rely on that.
    form.Grid->header()->sectionClicked(1); // by file name: depot, shop
    form.Grid->FocusRowOfObject(form.Grid->Row(1)->Obj);
    EXPECT_EQ(form.Grid->GetCellText(form.Grid->FocusedRow(), 1), u"shop.tvk"_s);
    EXPECT_EQ(form.Grid->GetCellText(form.Grid->FocusedRow(), 2), u"Edited (Local)"_s);
    // The local shop.tvk is marked as changed, so opening the project asks before replacing it. No
    // must leave FileName empty, because a caller would take a name there as the project to open.
    SetBatchAnswer(mrNo);
    form.OpenProject();
    EXPECT_TRUE(form.FileName.isEmpty()); // the local edits are kept, the dialog stays
    EXPECT_TRUE(form.isVisible());
    SetBatchAnswer(mrYes);
    form.OpenProject();
    EXPECT_EQ(form.FileName, u"shop.tvk"_s);

    // Shown again because the successful open above ended the dialog. The Yes set before that open
    // still applies and also answers the question of the deletion.
    form.show();
    form.Grid->FocusRowOfObject(form.Grid->Row(0)->Obj);
    form.DeleteProject();
    ASSERT_EQ(form.Grid->RowCount(), 1);
    EXPECT_EQ(form.Grid->GetCellText(form.Grid->Row(0), 1), u"shop.tvk"_s);
    // Asks the repository itself, since a row missing from the grid would not prove that the
    // project was deleted.
    writer->Connect();
    EXPECT_FALSE(writer->ProjectFileExists(u"depot.tvk"_s));
    writer->Disconnect();
}

TEST_P(RepositoryDialogs, AddingTheActiveProject)
{
    TCRVProjects projects;
    // The code under test finds the active project through this global, which now points to a
    // local object. It has to be cleared at the end of the test, before that object is destroyed.
    Projects = &projects;
    TCRVProject* project = projects.NewProject();
    project->SetProjectName(u"Shop"_s);
    project->SetFileName(NewTempDir() + u"/shop.tvk"_s);
    // Starts with a value that is not empty, so that the later check for an empty name proves the
    // call cleared it.
    QString fileName = u"x"_s;
    auto reader = LoggedIn(u"reader"_s);
    // The project lies outside the working folder too, yet the message is about rights: the rights
    // are checked first. The writer passes that check and gets the message about the folder.
    EXPECT_EQ(ErrorMessage([&] { AddActiveProjectToRepository(reader.get(), fileName); }),
              u"Insufficient rights to add a project. Please contact the repository administrator."_s);
    auto writer = LoggedIn(u"writer"_s);
    EXPECT_EQ(
        ErrorMessage([&] { AddActiveProjectToRepository(writer.get(), fileName); }),
        u"Your active project is not saved in the \"working folder\". Please copy the project to the working folder (\""_s +
            m_WorkingFolder + u"\") before adding it to the repository."_s);
    EXPECT_TRUE(fileName.isEmpty());

    // The working folder in other letter case is the working folder.
    project->SetFileName(m_WorkingFolder.toUpper() + u"shop.tvk"_s);
    // Archives three versions, v0 to v2, which a successful add is expected to mark as deleted.
    for (int i = 0; i < 3; ++i)
        project->ArchiveCurrentVersion(0, u"v%1"_s.arg(i), QString());
    // Used for three attempts in a row. Each expects to find the name "Shop" again, so it also
    // proves that the declined and the failed attempt before it did not rename the project.
    const auto fillDialog = [](TFormAddProjectToRepository& Form) {
        EXPECT_EQ(Form.eProjectFileName->text(), u"shop.tvk"_s);
        EXPECT_FALSE(Form.eProjectFileName->isEnabled());
        EXPECT_EQ(Form.eProjectName->text(), u"Shop"_s);
        Form.eProjectName->setText(u"  "_s);
        EXPECT_EQ(ErrorMessage([&] { Form.SaveSettings(); }), u"A project name is required."_s);
        Form.eProjectName->setText(u"Web shop"_s);
        Form.eProjectDescription->setPlainText(u"orders and stock"_s);
        Form.bOK->click();
    };
    // Deleted versions stay in the list with a flag, so Count() alone would not show the change.
    // With three versions the result is 3 while none is flagged and 0 once all are.
    const auto archivedLeft = [&] {
        int n = 0;
        for (int i = 0; i < project->Versions->Count(); ++i)
            n += project->Versions->GetVersion(i)->Deleted ? 0 : 1;
        return n;
    };
    // The dialog itself is confirmed here, and No answers the questions that follow it. The new
    // name typed in the dialog must therefore not have reached the project yet.
    SetBatchAnswer(mrNo);
    WhenShown<TFormAddProjectToRepository>(fillDialog);
    AddActiveProjectToRepository(writer.get(), fileName);
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(project->GetProjectName(), u"Shop"_s); // nothing changed before the questions
    EXPECT_EQ(archivedLeft(), 3);

    // A failed add keeps the archived versions and the project's name.
    writer->Connect();
    // Occupies the file name in the repository, so that the next add fails after the user has
    // agreed to everything.
    writer->AddProject(u"shop.tvk"_s, MakeProjectText(u"Other"_s, QString()), QString());
    writer->Disconnect();
    SetBatchAnswer(mrYes);
    WhenShown<TFormAddProjectToRepository>(fillDialog);
    EXPECT_FALSE(ErrorMessage([&] { AddActiveProjectToRepository(writer.get(), fileName); }).isEmpty());
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(project->GetProjectName(), u"Shop"_s);
    EXPECT_EQ(archivedLeft(), 3);
    EXPECT_EQ(writer->Connection, nullptr);

    writer->Connect();
    // Removes the project that was in the way. The following attempt still runs under the Yes set
    // above and is the one that has to succeed.
    writer->DeleteProject(u"shop.tvk"_s);
    writer->Disconnect();
    WhenShown<TFormAddProjectToRepository>(fillDialog);
    AddActiveProjectToRepository(writer.get(), fileName);
    EXPECT_EQ(fileName, u"shop.tvk"_s);
    EXPECT_EQ(project->GetProjectName(), u"Web shop"_s);
    EXPECT_EQ(project->GetProjectDescription(), u"orders and stock"_s);
    EXPECT_EQ(archivedLeft(), 0);
    writer->Connect();
    int version = 0;
    QString text;
    writer->GetLatestVersion(u"shop.tvk"_s, version, text);
    writer->Disconnect();
    // The number is 1 although another project had this file name before: the deleted project's
    // numbering is not continued.
    EXPECT_EQ(version, 1);
    QString name, description;
    ReadProjectNameAndDescription(text, name, description);
    EXPECT_EQ(name, u"Web shop"_s);
    EXPECT_EQ(description, u"orders and stock"_s);
    // The project is closed while the global still points to its list, and only then is the global
    // cleared.
    project->Close();
    Projects = nullptr;
}

TEST_P(RepositoryDialogs, ConflictOfASecondClientIsResolvedInTheDialog)
{
    const QString file = u"shop.tvk"_s;
    Version base;
    base.Entities = {{1, u"Customer"_s, QString(), QString()}, {2, u"Order"_s, QString(), QString()}};
    auto writer = LoggedIn(u"writer"_s);
    // The same user logged in through a second client. The conflict comes from two copies of one
    // version, not from two accounts.
    auto other = LoggedIn(u"writer"_s);
    writer->Connect();
    writer->AddProject(file, base.Text(), QString());
    writer->Disconnect();
    Version theirs = base;
    // Both sides change the comment of entity 1, starting from version 1. Entity 2 is left alone
    // by both, so exactly one conflict must be found.
    Find(theirs, 1)->Comment = u"theirs"_s;
    other->Connect();
    other->CommitChanges(file, theirs.Text(), u"other client"_s);
    other->Disconnect();

    Version mine = base;
    Find(mine, 1)->Comment = u"mine"_s;
    TCRVCommitHandlers handlers;
    handlers.ShowInformation = [](const QString&) {};
    int dialogs = 0;
    // Stands in for the commit dialog and opens the real dialog for conflicts from inside it,
    // first cancelled and then confirmed. Returning true tells the commit to go on.
    handlers.ShowCommitDialog = [&](TCRVRepositoryChangesList& Changes, TCRVRepositoryMerger& Merger,
                                    QString& Comment, bool) {
        ++dialogs;
        EXPECT_EQ(CountUnresolvedConflicts(Changes), 1);
        // Cancel keeps nothing of what was chosen.
        WhenShown<TFormResolveRepositoryConflicts>([](TFormResolveRepositoryConflicts& Form) {
            EXPECT_EQ(Form.Grid->RowCount(), 1);
            Form.bKeepAllRepository->click();
            Form.bCancel->click();
        });
        EXPECT_FALSE(ShowResolveConflicts(&Merger, &Changes));
        // The count is still 1 although "keep all" was clicked, so choices made in the dialog
        // reach the list of changes only when it is confirmed.
        EXPECT_EQ(CountUnresolvedConflicts(Changes), 1);
        WhenShown<TFormResolveRepositoryConflicts>([](TFormResolveRepositoryConflicts& Form) {
            // Saving is refused while a conflict has no resolution. The error leaves the dialog
            // open, so the choice can still be made and confirmed below.
            EXPECT_EQ(ErrorMessage([&] { Form.SaveSettings(); }),
                      u"You did not choose a resolution for all conflicts yet."_s);
            Form.bKeepAllRepository->click();
            // One manual choice after "keep all" stays.
            Form.Grid->Row(0)->Obj->SetPropertyValue(u"ConflictResolution"_s, ResolutionKeepLocal);
            Form.bOK->click();
        });
        EXPECT_TRUE(ShowResolveConflicts(&Merger, &Changes));
        EXPECT_EQ(CountUnresolvedConflicts(Changes), 0);
        Comment = u"resolved"_s;
        return true;
    };
    // The 1 is the version that "mine" was edited from. The repository is at 2 by now, and this
    // gap is what makes the commit merge and ask.
    ASSERT_TRUE(CommitProjectChanges(*writer, file, 1, mine.Text(), handlers));
    EXPECT_EQ(dialogs, 1);
    writer->Connect();
    int version = 0;
    QString text;
    writer->GetLatestVersion(file, version, text);
    writer->Disconnect();
    // Version 1 is the added project, 2 the other client's commit and 3 the merged result. As the
    // local side was chosen, "theirs" must be gone from its text.
    EXPECT_EQ(version, 3);
    EXPECT_TRUE(text.contains(u"mine"_s));
    EXPECT_FALSE(text.contains(u"theirs"_s));
}

TEST_P(RepositoryDialogs, HistoryCommentsComparesRollsBackAndDeletes)
{
    const QString file = u"shop.tvk"_s;
    Version v;
    v.Entities = {{1, u"Customer"_s, QString(), QString()}};
    auto writer = LoggedIn(u"writer"_s);
    writer->Connect();
    writer->AddProject(file, v.Text(), u"first"_s);
    {
        // A single version: nothing earlier to call previous, so no version 0 is proposed.
        TFormCompareRepositoryProjectVersions pick(nullptr, {1}, 1);
        EXPECT_FALSE(pick.rbPreviousVersion->isEnabled());
        EXPECT_TRUE(pick.rbVersionNumber->isChecked());
        EXPECT_EQ(pick.GetCompareVersion(), 1);
    }
    // Gives three versions with distinct content: 1 has Customer only, 2 adds Order, and 3 adds a
    // comment to Customer. The comparison and the rollback further down rely on these differences.
    v.Entities.push_back({2, u"Order"_s, QString(), QString()});
    writer->CommitChanges(file, v.Text(), u"second"_s);
    Find(v, 1)->Comment = u"people"_s;
    writer->CommitChanges(file, v.Text(), u"third"_s);
    writer->Disconnect();

    QStringList captions;
    // Starts at -1, a count that cannot occur, so a handler that was never called is told apart
    // from a comparison that found nothing.
    int differences = -1;
    // Takes the place of the window that shows the differences and records what it would have been
    // given. It holds references to locals, so it is reset at the end of the test.
    ShowVersionDifferencesHandler = [&](QWidget*, const QString& Left, const QString& Right,
                                        TCRVDifferences& Found, const TCRVDataDictionary&,
                                        const TCRVDataDictionary&) {
        captions = {Left, Right};
        differences = Found.Count();
    };
    TFormRepositoryProjectHistory form(nullptr, writer.get(), file);
    form.show();
    EXPECT_EQ(form.lInformation->text(), u"Below you find the list of changes to project \"shop.tvk\"."_s);
    ASSERT_EQ(form.Grid->RowCount(), 3);
    // The newest version comes first, so row 0 is version 3 and row 2 is version 1. The form opens
    // with row 0 selected, which is why the comment shown is "third".
    EXPECT_EQ(form.Grid->GetCellText(form.Grid->Row(0), 0), u"3"_s);
    EXPECT_EQ(form.memComments->toPlainText(), u"third"_s);
    EXPECT_FALSE(form.memComments->isReadOnly());
    EXPECT_TRUE(form.bRollback->isEnabled());
    EXPECT_TRUE(form.bOK->isHidden());
    EXPECT_TRUE(form.bHelp->isHidden());

    // The previous version of 3 is 2; the comparison names versions and users.
    WhenShown<TFormCompareRepositoryProjectVersions>([](TFormCompareRepositoryProjectVersions& Pick) {
        EXPECT_TRUE(Pick.rbPreviousVersion->isChecked());
        EXPECT_FALSE(Pick.eVersionNumber->isEnabled());
        Pick.rbVersionNumber->click();
        EXPECT_TRUE(Pick.eVersionNumber->isEnabled());
        Pick.eVersionNumber->setValue(1);
        Pick.bOK->click();
    });
    form.CompareVersions();
    // The version selected in the grid is the left side and the version picked in the dialog the
    // right one.
    EXPECT_EQ(captions, (QStringList{u"Version 3 updated by writer"_s, u"Version 1 updated by writer"_s}));
    EXPECT_GT(differences, 0);
    EXPECT_EQ(ErrorMessage([&] { form.CompareTwoVersions(3, -1); }), u"Invalid version number."_s);

    // Comments: unchanged text writes nothing, a changed one is stored.
    form.CommentsExit();
    // CommentsExit is called by hand because the test moves no keyboard focus. What was stored is
    // then read back from the repository, where item 0 is again the newest version.
    form.memComments->setPlainText(u"third, reviewed"_s);
    form.CommentsExit();
    writer->Connect();
    TCRVNamedObjectsList versions;
    writer->GetProjectVersions(file, versions);
    writer->Disconnect();
    EXPECT_EQ(versions.GetItem(0)->ExtraProperties.GetValue(u"ep_changecomment"_s), u"third, reviewed"_s);

    // Version 3 is still selected. Being the most recent, it can be neither the target of a
    // rollback nor deleted.
    EXPECT_EQ(ErrorMessage([&] { form.Rollback(); }),
              u"Selected version is already the most recent version."_s);
    EXPECT_EQ(ErrorMessage([&] { form.DeleteVersion(); }),
              u"You can't delete the selected version because it is the most recent version."_s);
    SetBatchAnswer(mrYes);
    form.Grid->FocusRowOfObject(form.Grid->Row(2)->Obj); // version 1
    // A rollback does not remove versions: it adds version 4 with the content of version 1. The
    // rows are then 4, 3, 2 and 1, so row 2, which was version 1 before, now stands for version 2.
    form.Rollback();
    ASSERT_EQ(form.Grid->RowCount(), 4);
    EXPECT_EQ(form.Grid->GetCellText(form.Grid->Row(0), 0), u"4"_s);
    form.Grid->FocusRowOfObject(form.Grid->Row(2)->Obj); // version 2
    form.DeleteVersion();
    ASSERT_EQ(form.Grid->RowCount(), 3);
    writer->Connect();
    QString text;
    int latest = 0;
    writer->GetLatestVersion(file, latest, text);
    writer->Disconnect();
    // Deleting version 2 leaves 4, 3 and 1 without renumbering. The latest text has no Order
    // because it was taken from version 1, where that entity did not exist yet.
    EXPECT_EQ(latest, 4);
    EXPECT_FALSE(text.contains(u"Order"_s));

    // The right to update with only a read permission: nothing may be changed.
    m_Admin->Connect();
    // Inserted by SQL to get a right to update together with a mere Read permission. The password
    // has to be stored as a hash, or the login that follows would be refused.
    m_Admin->ExecuteStatement(
        u"insert into tvkrepo_users (username,userpassword,userrights,defaultpermission) values (:u,:p,:r,:d)"_s,
        {{u"u"_s, u"limited"_s},
         {u"p"_s, HashRepositoryPassword(u"limited-pw"_s)},
         {u"r"_s, u"UPDPRJ=1;OPENPRJ=1"_s},
         {u"d"_s, u"Read"_s}});
    m_Admin->Disconnect();
    auto limited = LoggedIn(u"limited"_s);
    TFormRepositoryProjectHistory readOnly(nullptr, limited.get(), file);
    readOnly.show();
    EXPECT_EQ(readOnly.Grid->RowCount(), 3);
    EXPECT_FALSE(readOnly.bRollback->isEnabled());
    EXPECT_FALSE(readOnly.bDeleteVersion->isEnabled());
    EXPECT_TRUE(readOnly.memComments->isReadOnly());
    ShowVersionDifferencesHandler = nullptr;
}

// No header and no cell of the repository's lists is cut at the width they open with.
TEST_P(RepositoryDialogs, ListsShowTheirWholeHeadersAndDates)
{
    if (GetParam() != SqlSystem::SQLite)
        GTEST_SKIP() << "the lists look the same on every system";
    auto writer = LoggedIn(u"writer"_s);
    Version v;
    v.Entities = {{1, u"Customer"_s, QString(), QString()}};
    writer->Connect();
    writer->AddProject(u"shop.tvk"_s, v.Text(), u"first version"_s);
    writer->Disconnect();
    // Checks each column against two widths: sectionSizeHint is what the caption needs,
    // sizeHintForColumn what the cells need. The trace adds the caption to a failure, so the
    // column can be recognised.
    const auto expectWhole = [](TCRVGrid& Grid) {
        for (int i = 0; i < Grid.header()->count(); ++i) {
            SCOPED_TRACE(Grid.ColumnCaptions.value(i).toStdString());
            EXPECT_GE(Grid.header()->sectionSize(i), Grid.header()->sectionSizeHint(i));
            // Called through the base class because QAbstractItemView declares the function public
            // while QTreeView makes it protected. The call is virtual, so the grid's own
            // measurement is still used.
            EXPECT_GE(Grid.header()->sectionSize(i),
                      static_cast<QAbstractItemView&>(Grid).sizeHintForColumn(i));
        }
    };
    {
        TFormRepositoryProjects form(nullptr, writer.get());
        form.show();
        QApplication::processEvents();
        // An empty grid would have no cells to measure and would prove nothing about the dates, so
        // the test stops here if no row was loaded.
        ASSERT_GT(form.Grid->RowCount(), 0);
        expectWhole(*form.Grid);
    }
    {
        TFormRepositoryProjectHistory form(nullptr, writer.get(), u"shop.tvk"_s);
        form.show();
        QApplication::processEvents();
        ASSERT_GT(form.Grid->RowCount(), 0);
        expectWhole(*form.Grid);
    }
}

// With TARVIK_SCREENSHOT_DIR set, each dialog is written there as a PNG.
TEST_P(RepositoryDialogs, Pictures)
{
    const QString folder = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (folder.isEmpty() || GetParam() != SqlSystem::SQLite)
        GTEST_SKIP() << "pictures only with TARVIK_SCREENSHOT_DIR, once";
    QDir().mkpath(folder);
    // The events are processed twice so that work posted by showing the form, and work posted by
    // that in turn, is done before the picture is taken. The save is checked too, so a folder that
    // cannot be written to fails the test.
    const auto keep = [&](QWidget& Form, const QString& Name) {
        Form.show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(Form.grab().save(folder + u"/"_s + Name + u".png"_s));
        Form.hide();
    };
    auto writer = LoggedIn(u"writer"_s);
    Version v;
    v.Entities = {{1, u"Customer"_s, QString(), QString()}};
    writer->Connect();
    writer->AddProject(u"shop.tvk"_s, v.Text(), u"first version"_s);
    Find(v, 1)->Comment = u"people who order"_s;
    writer->CommitChanges(u"shop.tvk"_s, v.Text(), u"comment on the customer"_s);
    writer->Disconnect();
    {
        TFormRepositoryLogIn form(nullptr, writer.get());
        keep(form, u"repository-login"_s);
    }
    {
        TFormChangePassword form(nullptr, writer.get());
        keep(form, u"repository-change-password"_s);
    }
    {
        TCRVSettingsList settings;
        settings.SetText(
            u"DBID=postgresql9;HOST=db.example;DATABASENAME=repo;USERNAME=tvk;WORKINGFOLDER=/home/user/Tarvik"_s);
        TFormSetupRepositoryDatabaseConnection form(nullptr, &settings);
        keep(form, u"repository-setup-connection"_s);
    }
    {
        TFormRepositoryProjects form(nullptr, writer.get());
        keep(form, u"repository-projects"_s);
    }
    {
        TFormRepositoryProjectHistory form(nullptr, writer.get(), u"shop.tvk"_s);
        keep(form, u"repository-project-history"_s);
    }
    {
        // The lock is taken before the administration form is built, so the form is loaded from a
        // repository that has a locked project.
        writer->Connect();
        writer->LockProject(u"shop.tvk"_s);
        writer->Disconnect();
        TFormRepositoryAdministration form(nullptr, m_Admin.get());
        keep(form, u"repository-administration"_s);
        form.PageControl->setCurrentWidget(form.tsProjects);
        keep(form, u"repository-administration-projects"_s);
    }
    {
        TFormCompareRepositoryProjectVersions form(nullptr, {1, 2}, 2);
        keep(form, u"repository-compare-versions"_s);
    }
    {
        TCRVProjects projects;
        Projects = &projects;
        TCRVProject* project = projects.NewProject();
        project->SetProjectName(u"Shop"_s);
        project->SetProjectDescription(u"Orders and stock of the web shop"_s);
        project->SetFileName(m_WorkingFolder + u"shop.tvk"_s);
        // The form is given a parent but no project, so the project reaches it through the global
        // Projects, which must be set before this line.
        TFormAddProjectToRepository form(nullptr);
        keep(form, u"repository-add-project"_s);
        project->Close();
        Projects = nullptr;
    }
    TCRVRepositoryChangesList changes;
    auto change = std::make_unique<TCRVRepositoryMergeChange>(nullptr);
    change->SetName(u"Customer"_s);
    change->ChangeDescription = u"Edited object"_s;
    change->ObjectTypeDescription = u"Entity"_s;
    change->IsHardConflict = true;
    change->ConflictDescription = u"Object edited but has been edited in the repository also."_s;
    change->LeftName = u"Entity \"Customer\""_s;
    change->RightName = u"Entity \"Customer\""_s;
    // One line for each state: unchanged, changed, present only on the left and present only on
    // the right. A side that has no such line is given as an empty string, which keeps both
    // columns at the same number of rows.
    change->Details = {{u"Name: Customer"_s, u"Name: Customer"_s, msUnchanged},
                       {u"Comment: people who order"_s, u"Comment: buyers"_s, msChanged},
                       {u"Note: check the address"_s, QString(), msLeftOnly},
                       {QString(), u"To do: merge with Client"_s, msRightOnly}};
    // The list owns the change from here on, and the pointer is kept for the details form below.
    // It stays valid because the list is declared outside the blocks that hold the forms.
    TCRVRepositoryMergeChange* conflict = changes.Add(std::move(change));
    TCRVRepositoryMerger merger(nullptr);
    {
        TFormResolveRepositoryConflicts form(nullptr, &merger, &changes);
        keep(form, u"repository-resolve-conflicts"_s);
    }
    {
        TFormRepositoryConflictDetails form(nullptr, conflict);
        keep(form, u"repository-conflict-details"_s);
    }
}

// Runs every test of the fixture once for each system. A system that is not available on the
// machine is skipped in SetUp and does not fail.
INSTANTIATE_TEST_SUITE_P(Systems, RepositoryDialogs,
                         ::testing::Values(SqlSystem::SQLite, SqlSystem::PostgreSQL),
                         [](const ::testing::TestParamInfo<SqlSystem>& Info) {
                             // This becomes part of the test's name, so it has to be unique for
                             // each system and contain only characters that googletest accepts in
                             // names.
                             return SqlSystemName(Info.param).toStdString();
                         });

class SetupRepositoryConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryRootKey = u"SOFTWARE\\Corvanith\\Tarvik for Databases V9"_s;
        ClearRegKey(DatabaseKey);
        // The password is kept in a global for the session and not in the registry, so clearing
        // the key alone would let it pass from one test to the next.
        RepositoryConnectionPassword.clear();
    }
};

TEST_F(SetupRepositoryConnection, EmptySettingsOfferOnlyTheSystemsTheConnectionReaches)
{
    TCRVSettingsList empty;
    TFormSetupRepositoryDatabaseConnection form(nullptr, &empty);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Set up repository database connection"_s);
    // Without a stored DBID the form falls back to the local repository.
    EXPECT_EQ(form.DatabaseFrame->GetDBID(), LocalRepositoryDBID);
    EXPECT_EQ(form.PageControl->currentWidget(), form.tsDatabase);
    QStringList offered;
    for (int i = 0; i < form.DatabaseFrame->cbDatabaseType->count(); ++i)
        offered << form.DatabaseFrame->cbDatabaseType->itemText(i);
    // The systems the repository tests reach; none that needs an ODBC driver.
    EXPECT_EQ(offered,
              (QStringList{u"Local repository"_s, u"MySQL 5"_s, u"PostgreSQL 9"_s, u"Firebird 1.5"_s}));
    for (const QString& dbid : {u"mysql5"_s, u"postgresql9"_s, u"firebird15"_s}) {
        SCOPED_TRACE(dbid.toStdString());
        TCRVDatabaseSettings definition;
        definition.DBID = dbid;
        definition.LoadFromDefinitionFile();
        // Each definition names its own driver, and the mapping to a Qt driver must not end at
        // ODBC, or the system would be offered although it needs more than the Qt plug-ins.
        EXPECT_NE(RepositoryQtDriverName(definition.drivername), u"QODBC"_s);
        form.DatabaseFrame->SetDBID(dbid);
        TCRVSettingsList shown;
        form.DatabaseFrame->GetConnectionParameters(shown, false);
        for (int i = 0; i < definition.redbparams.Count(); ++i) {
            const QString name = definition.redbparams.GetName(i);
            // Only parameters that the frame shows and that have a default in the definition are
            // compared. Others are passed over, since an empty default gives nothing to check.
            if (shown.IndexOfName(name) >= 0 && !definition.redbparams.GetValue(name).isEmpty())
                EXPECT_EQ(shown.GetValue(name), definition.redbparams.GetValue(name)) << name.toStdString();
        }
    }
    // The frame checks its required parameters first; nothing is written.
    form.eWorkingFolder->setText(NewTempDir());
    // The folder is valid at this point, so the missing database name is the only complaint left.
    // The check after it shows that a refused save does not write even a part of the settings.
    EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }), u"Database name is required."_s);
    EXPECT_EQ(RegValue(DatabaseKey, u"DBID"_s), u"<none>"_s);
}

TEST_F(SetupRepositoryConnection, StoresTheConnectionWithoutThePasswordAndReadsItBack)
{
    const QString working = NewTempDir();
    TCRVSettingsList settings;
    settings.SetText(
        u"HOST=db.example;PORT=5433;DATABASENAME=repo;USERNAME=tvk;PASSWORD=s3cret;DBID=postgresql9"_s);
    TFormSetupRepositoryDatabaseConnection form(nullptr, &settings);
    form.show();
    EXPECT_EQ(form.DatabaseFrame->GetDBID(), u"postgresql9"_s);
    TCRVSettingsList shown;
    form.DatabaseFrame->GetConnectionParameters(shown, true);
    EXPECT_EQ(shown.GetValue(u"HOST"_s), u"db.example"_s);
    EXPECT_EQ(shown.GetValue(u"PORT"_s), u"5433"_s);
    EXPECT_EQ(shown.GetValue(u"SCHEMANAME"_s), QString()); // the definition's default

    form.eWorkingFolder->setText(u"  "_s);
    EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }), u"A working folder is required."_s);
    // The folder has to exist already: the form reports a missing one and does not create it. The
    // connection itself is complete here, so both refusals concern the folder alone.
    form.eWorkingFolder->setText(working + u"/missing"_s);
    EXPECT_EQ(ErrorMessage([&] { form.SaveSettings(); }),
              u"Working folder \"%1\" does not exist."_s.arg(working + u"/missing"_s));
    // Checked after both refusals, so the values found further down can only come from the save
    // that succeeds.
    EXPECT_EQ(RegValue(DatabaseKey, u"DBID"_s), u"<none>"_s);

    form.eWorkingFolder->setText(working);
    form.SaveSettings();
    EXPECT_EQ(RegValue(DatabaseKey, u"DBID"_s), u"postgresql9"_s);
    EXPECT_EQ(RegValue(DatabaseKey, u"HOST"_s), u"db.example"_s);
    EXPECT_EQ(RegValue(DatabaseKey, u"PASSWORD"_s), u"<none>"_s);
    EXPECT_EQ(RegValue(DatabaseKey, u"WORKINGFOLDER"_s), working);
    EXPECT_EQ(settings.GetValue(u"HOST"_s), u"db.example"_s); // the list passed in is left as it was

    TCRVSettingsList loaded;
    // Loading joins two sources: the connection parameters from the registry and the password from
    // memory. SetUp emptied that memory, so the password found here was put there by this test's
    // own save.
    LoadRepositoryConnectionSettings(loaded);
    EXPECT_EQ(loaded.GetValue(u"DBID"_s), u"postgresql9"_s);
    EXPECT_EQ(loaded.GetValue(u"HOST"_s), u"db.example"_s);
    EXPECT_EQ(loaded.GetValue(u"PASSWORD"_s), u"s3cret"_s); // from this session's memory
}

TEST_F(SetupRepositoryConnection, TheLocalRepositoryIsProposedInTheUsersDataFolder)
{
    // Has to run before the form is built, so that the local repository is prepared when the frame
    // fills in its proposal.
    PrepareLocalRepository();
    TCRVSettingsList settings;
    settings.SetText(u"DBID=evalrepository"_s);
    TFormSetupRepositoryDatabaseConnection form(nullptr, &settings);
    form.show();
    TCRVSettingsList shown;
    form.DatabaseFrame->GetConnectionParameters(shown, false);
    // Guards the comparison below, which would also hold if the folder and the proposal were both
    // empty.
    EXPECT_FALSE(LocalRepositoryFolder.isEmpty());
    EXPECT_EQ(shown.GetValue(u"DATABASEDIRECTORY"_s), LocalRepositoryFolder);
}

// The first login to a repository without an administrator sets one up.
TEST(RepositoryFirstUse, LoginAsksForTheAdministratorFirst)
{
    RegistryRootKey = u"SOFTWARE\\Corvanith\\Tarvik for Databases V9"_s;
    ClearRegKey(LoginKey);
    ScratchDatabase database(SqlSystem::SQLite);
    TCRVRepository client;
    client.ConnectionSettings.SetText(RepositorySettingsText(database));
    // With both values cleared the client has no administrator preset, and the first login has to
    // ask for one.
    client.AdministratorUserName.clear();
    client.InitialAdministratorPassword.clear();
    // Only the form for the administrator is awaited, and nothing is queued for a login form.
    // Setting up the account must therefore log the client in as well, as the checks after the
    // call confirm.
    WhenShown<TFormRepositoryUser>([](TFormRepositoryUser& Form) {
        EXPECT_EQ(Form.windowTitle(), u"Set up the repository administrator"_s);
        Form.eUserName->setText(u"chief"_s);
        Form.ePassword->setText(u"chief-pw"_s);
        Form.eConfirmPassword->setText(u"other"_s);
        EXPECT_EQ(ErrorMessage([&] { Form.SaveSettings(); }),
                  u"Confirmed password differs from new password."_s);
        Form.eConfirmPassword->setText(u"chief-pw"_s);
        Form.bOK->click();
    });
    ASSERT_TRUE(EnsureRepositoryLogin(&client));
    EXPECT_EQ(client.UserName, u"chief"_s);
    EXPECT_EQ(client.Rights, AllRepositoryRights);
    EXPECT_EQ(client.Connection, nullptr);
    // A second client, also without a preset, shows that the administrator was stored in the
    // repository and is not just known to the first one.
    TCRVRepository next;
    next.ConnectionSettings.SetText(RepositorySettingsText(database));
    next.AdministratorUserName.clear();
    next.Connect();
    EXPECT_TRUE(next.HasAdministrator());
    next.Login(u"chief"_s, u"chief-pw"_s);
}

TEST(RepositoryConflictDetails, ShowsBothSidesWithColumnsWideEnoughForTheLongestLine)
{
    TCRVRepositoryMergeChange change(nullptr);
    change.LeftName = u"Entity \"Customer\""_s;
    change.RightName = u"Entity \"Client\""_s;
    {
        TFormRepositoryConflictDetails form(nullptr, &change);
        form.show();
        // Called directly so that the column widths are settled here, without waiting for the
        // event loop. With no details there is no text to measure, and the column fills the grid
        // less 3 pixels.
        form.AfterShow();
        EXPECT_EQ(form.LeftGrid->RowCount(), 0);
        EXPECT_EQ(form.LeftGrid->columnWidth(0), form.LeftGrid->width() - 3);
    }
    change.Details = {{u"Name: Customer"_s, u"Name: Client"_s, msChanged},
                      {u"Comment: "_s + QString(120, u'x'), QString(), msLeftOnly},
                      {u"Note"_s, u"Note"_s, msUnchanged}};
    int longest = 0;
    const QString text = TFormRepositoryConflictDetails::DetailsText(change, longest);
    // The longest line is the comment: 9 characters for "Comment: " plus 120 for the text makes
    // 129. DetailsText hands this length back through its second argument.
    EXPECT_EQ(longest, 129);
    EXPECT_EQ(text.count(u"<DIFFITEM>"_s), 3);
    TFormRepositoryConflictDetails form(nullptr, &change);
    EXPECT_EQ(form.windowTitle(), u"Conflict details"_s);
    EXPECT_EQ(form.bOK->text(), u"Close"_s);
    form.show();
    form.AfterShow();
    EXPECT_EQ(form.StatusGrid->RowCount(), 3);
    EXPECT_EQ(form.RightGrid->CellText(form.RightGrid->Row(0), 0), u"Name: Client"_s);
    EXPECT_EQ(form.LeftGrid->CellText(form.LeftGrid->Row(0), 0), u"Name: Customer"_s);
    // The width is 8 pixels for each character of the longest line on either side, so 129 gives
    // 1032. The right grid gets the same width although its own longest line, "Name: Client", has
    // 12 characters; equal widths let both sides scroll together.
    EXPECT_EQ(form.LeftGrid->columnWidth(0), 8 * 129);
    EXPECT_EQ(form.RightGrid->columnWidth(0), 8 * 129);
    EXPECT_EQ(form.lLocalName->text(), u"Entity \"Customer\""_s);
    EXPECT_EQ(form.lRepositoryName->text(), u"Entity \"Client\""_s);
    form.RightGrid->horizontalScrollBar()->setValue(40);
    // Compares the two bars with each other and not with 40, since a scroll bar limits the value
    // to its own range.
    EXPECT_EQ(form.LeftGrid->horizontalScrollBar()->value(), form.RightGrid->horizontalScrollBar()->value());
}
