// The repository client on SQLite, PostgreSQL, MariaDB and Firebird: each test in a scratch
// database of its own, where the client makes the tables on its first connect.
#include "repository/zRepository.h"
#include "repository/zRepositoryCommit.h"
#include "repository/zRepositoryMerger.h"

#include "tests/repository/RepositoryTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

// The administrator has no row in tvkrepo_users here: the name is handed to each client as
// AdministratorUserName, and its password is kept under the setting "superuser", which the login
// test empties to lock the administrator out.
const QString Admin = u"admin"_s;
const QString AdminPassword = u"adm1n"_s;

// Fixture run once per database system. It gives each test a scratch database, a logged-in
// administrator and four users whose rights and default permission differ on purpose, so that a
// refusal can be traced to one or the other. Clients a test makes are locals of its body and are
// therefore gone before TearDown releases the administrator and the database.
class RepositoryServer : public ::testing::TestWithParam<SqlSystem>
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does.
        // It then resets two null pointers, which has no effect.
        const QString reason = SqlSystemUnavailableReason(GetParam());
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        m_Database = std::make_unique<ScratchDatabase>(GetParam());
        // The hash must exist before the first NewClient, which hands it over as the initial
        // administrator password. That first connect also makes the tables the AddUser calls below
        // insert into.
        m_AdminHash = HashRepositoryPassword(AdminPassword);
        m_Admin = NewClient();
        m_Admin->Login(u" ADMIN "_s, AdminPassword);
        // The names are the roles the tests rely on. "writer" may do everything with projects;
        // "reader" holds update and delete rights but the permission Read; "nobody" takes the
        // default rights yet has no access to any project; "noopen" has the permission to update
        // but lacks the right to open.
        AddUser(u"writer"_s, u"ADDPRJ=1;DELPRJ=1;UPDPRJ=1;OPENPRJ=1"_s, u"Read and update"_s);
        AddUser(u"reader"_s, u"OPENPRJ=1;UPDPRJ=1;DELPRJ=1"_s, u"Read"_s);
        AddUser(u"nobody"_s, u"DEFRIGHTS=1"_s, u"No access"_s);
        AddUser(u"noopen"_s, u"UPDPRJ=1"_s, u"Read and update"_s);
    }

    void TearDown() override
    {
        // The client goes first, so that it no longer uses the database when the ScratchDatabase
        // is destroyed.
        m_Admin.reset();
        m_Database.reset();
    }

    // Returns a client that is connected but not logged in. Connect throws when the schema version
    // does not fit, so a test that expects such an error has to build its client itself.
    std::unique_ptr<TCRVRepository> NewClient()
    {
        auto client = std::make_unique<TCRVRepository>();
        client->ConnectionSettings.SetText(RepositorySettingsText(*m_Database));
        client->AdministratorUserName = Admin;
        client->InitialAdministratorPassword = m_AdminHash;
        // Small values, so that tests which run into a lock held by someone else do not wait long
        // before the refusal they expect.
        client->LockWaitAttempts = 2;
        client->LockWaitMilliseconds = 10;
        client->LogFileName = NewTempDir() + u"/repository.log"_s;
        client->Connect();
        return client;
    }

    // Works for users stored with the password AddUser makes by default, the name followed by
    // "-pw": "writer" logs in with "writer-pw". Each call opens a further connection, so two calls
    // act like two people at work.
    std::unique_ptr<TCRVRepository> LoggedIn(const QString& Name)
    {
        auto client = NewClient();
        client->Login(Name, Name + u"-pw"_s);
        return client;
    }

    // Users are made by the repository's administration, outside the client.
    void AddUser(const QString& Name, const QString& Rights, const QString& Permission,
                 const QString& StoredPassword = QString())
    {
        // Tests for a null string, not an empty one: leaving the argument out stores the hash of
        // the name plus "-pw", while passing u""_s, which is empty but not null, stores an empty
        // password. The login test needs that difference.
        m_Admin->ExecuteStatement(
            u"insert into tvkrepo_users (username,userpassword,userrights,defaultpermission) values (:u,:p,:r,:d)"_s,
            {{u"u"_s, Name},
             {u"p"_s, StoredPassword.isNull() ? HashRepositoryPassword(Name + u"-pw"_s) : StoredPassword},
             {u"r"_s, Rights},
             {u"d"_s, Permission}});
    }

    QString ProcessSettings() const { return RepositorySettingsText(*m_Database); }

    std::unique_ptr<ScratchDatabase> m_Database;
    QString m_AdminHash;
    std::unique_ptr<TCRVRepository> m_Admin;
};

// Where Debian's package installs the engine.
const QString FirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// The embedded Firebird engine opens a database for one process unless it runs as SuperClassic:
// the racing clients get a root folder of their own whose configuration says so.
QProcessEnvironment ClientEnvironment(SqlSystem System)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (System != SqlSystem::Firebird)
        return environment;
    const QString installed = FirebirdRoot;
    const QString root = NewTempDir();
    // firebird.conf is left out because a link to it would make the write below go through to the
    // installed file instead of creating a new one.
    for (const QString& name : QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != u"firebird.conf")
            QFile::link(installed + u'/' + name, root + u'/' + name);
    // The added text begins with a line break, so the setting stands on its own line even if the
    // installed file does not end with one.
    WriteBytes(root + u"/firebird.conf"_s,
               ReadBytes(installed + u"/firebird.conf"_s) + "\nServerMode = SuperClassic\n");
    // The engine reads its root folder from this variable when it starts, so it has to be in the
    // environment of the child process before that is launched.
    environment.insert(u"FIREBIRD"_s, root);
    return environment;
}

// Reads one column of a result row; a column is found under its name with "ep_" in front, so
// versionnumber is read as "ep_versionnumber". A missing row gives "<no row>", which makes a
// comparison fail with a readable value instead of crashing on a null pointer.
QString Prop(const TCRVNamedObject* Row, const QString& Name)
{
    return Row ? Row->ExtraProperties.GetValue(Name) : u"<no row>"_s;
}

} // namespace

TEST_P(RepositoryServer, FirstConnectMakesTablesAndSettingsAndChecksTheSchemaVersion)
{
    EXPECT_EQ(m_Admin->RepositorySettings.GetValue(u"databaseversion"_s), u"1"_s);
    EXPECT_EQ(m_Admin->RepositorySettings.GetValue(u"defaultuserrights"_s),
              u"ADDUSR=1;DELUSR=1;UPDUSR=1;ADDPRJ=1;DELPRJ=1;UPDPRJ=1;OPENPRJ=1"_s);
    // The administrator's password never reaches the client's settings.
    EXPECT_EQ(m_Admin->RepositorySettings.IndexOfName(u"superuser"_s), -1);

    const QString first =
        u"The repository database and the application that connects to the database are not compatible. "_s;
    // Pairs of a stored schema version and the error expected on connecting. The application works
    // with version 1, so 2 is newer and 0 is older. Text that is no number, such as "abc", is
    // reported as older, while a blank value is let through. An empty message means that Connect
    // must succeed.
    const std::pair<QString, QString> cases[] = {
        {u"2"_s,
         first +
             u"The repository database is newer than the application. You must update the application."_s},
        {u"0"_s,
         first +
             u"The repository database is older than the application. You must update the repository database."_s},
        {u"abc"_s,
         first +
             u"The repository database is older than the application. You must update the repository database."_s},
        {u" "_s, QString()},
        {u"1"_s, QString()}};
    for (const auto& [value, message] : cases) {
        m_Admin->WriteSetting(u"databaseversion"_s, value);
        // Built without NewClient because that connects by itself, and the exception would then be
        // thrown outside ErrorMessage.
        auto client = std::make_unique<TCRVRepository>();
        client->ConnectionSettings.SetText(ProcessSettings());
        EXPECT_EQ(ErrorMessage([&] { client->Connect(); }), message) << value.toStdString();
    }
}

TEST_P(RepositoryServer, LoginRefusesWithOneMessageAndGivesRights)
{
    const QString invalid = u"Invalid user name/password combination."_s;
    auto client = NewClient();
    // An unknown user and a wrong password give the same text, so the answer does not tell which
    // names exist. The second case differs from the right password only in its letter case, which
    // shows that passwords are case-sensitive.
    EXPECT_EQ(ErrorMessage([&] { client->Login(u"ghost"_s, u"whatever"_s); }), invalid);
    EXPECT_EQ(ErrorMessage([&] { client->Login(u"writer"_s, u"WRITER-PW"_s); }), invalid);
    EXPECT_EQ(ErrorMessage([&] { client->Login(u"  "_s, u"x"_s); }), u"User name is required."_s);
    // Failed attempts must leave the client without a user and without rights; the checks below
    // then start from a clean 0.
    EXPECT_FALSE(client->IsLoggedIn());
    EXPECT_EQ(client->Rights, 0);

    client->Login(u"writer"_s, u"writer-pw"_s);
    EXPECT_EQ(client->Rights, RightBit(rrAddProject) | RightBit(rrDeleteProject) | RightBit(rrUpdateProject) |
                                  RightBit(rrOpenProject));
    client->Login(u"nobody"_s, u"nobody-pw"_s);
    // DEFRIGHTS=1 keeps its own bit and adds the rights listed in the repository's setting, so
    // both parts must be in the expected value.
    EXPECT_EQ(client->Rights,
              RightBit(rrDefaultUserRights) |
                  ReadRightsText(client->RepositorySettings.GetValue(u"defaultuserrights"_s)));
    // The permission is looked up for the user named, not for the one logged in. An unknown user
    // gets no access rather than an error.
    EXPECT_EQ(client->GetDefaultPermission(u"reader"_s), rpRead);
    EXPECT_EQ(client->GetDefaultPermission(u"ghost"_s), rpNoAccess);

    // The administrator: name in any case with blanks, all rights, the name kept as typed.
    EXPECT_EQ(m_Admin->UserName, u" ADMIN "_s);
    EXPECT_EQ(m_Admin->Rights, AllRepositoryRights);

    // An empty stored password logs in nobody, the administrator included.
    AddUser(u"empty"_s, u"OPENPRJ=1"_s, u"Read"_s, u""_s);
    EXPECT_EQ(ErrorMessage([&] { client->Login(u"empty"_s, QString()); }), invalid);
    // Emptying the stored password shuts the administrator out altogether: neither an empty
    // password nor the former one is accepted. The initial password given to the client does not
    // step in, since the setting exists.
    m_Admin->WriteSetting(u"superuser"_s, QString());
    EXPECT_EQ(ErrorMessage([&] { client->Login(Admin, QString()); }), invalid);
    EXPECT_EQ(ErrorMessage([&] { client->Login(Admin, AdminPassword); }), invalid);
}

TEST_P(RepositoryServer, ScrambledPasswordIsAcceptedOnceAndStoredHashed)
{
    // Stores the password in the older scrambled form. The first successful login has to replace
    // it with a hash, and the second login then proves that the replaced value still fits the same
    // password.
    AddUser(u"legacy"_s, u"OPENPRJ=1"_s, u"Read"_s, ScramblePassword(u"old-pw"_s));
    auto client = NewClient();
    client->Login(u"legacy"_s, u"old-pw"_s);
    QString stored;
    // CheckUserPassword is used here to fetch what is stored, read through another client so that
    // the value comes from the database and not from the one that logged in.
    ASSERT_TRUE(m_Admin->CheckUserPassword(u"legacy"_s, stored));
    EXPECT_TRUE(IsHashedRepositoryPassword(stored));
    EXPECT_TRUE(VerifyRepositoryPassword(stored, u"old-pw"_s));
    client->Login(u"legacy"_s, u"old-pw"_s);

    // Passwords change for oneself; another user's only by the administrator.
    EXPECT_FALSE(ErrorMessage([&] { client->ChangePassword(u"writer"_s, u"taken"_s); }).isEmpty());
    client->ChangePassword(u"legacy"_s, u"new-pw"_s);
    EXPECT_EQ(ErrorMessage([&] { client->Login(u"legacy"_s, u"old-pw"_s); }),
              u"Invalid user name/password combination."_s);
    client->Login(u"legacy"_s, u"new-pw"_s);
    // Even the administrator gets an error for a user that does not exist, instead of a change
    // that silently touches no row.
    EXPECT_FALSE(ErrorMessage([&] { m_Admin->ChangePassword(u"ghost"_s, u"abc"_s); }).isEmpty());
    m_Admin->ChangePassword(Admin, u"changed"_s);
    // This client connected before the password was changed, so the login must compare with the
    // value now in the database and not with one remembered from connecting.
    client->Login(Admin, u"changed"_s);
}

TEST_P(RepositoryServer, ProjectLifecycleWithEveryRightCheckedByTheClient)
{
    const QString file = u"shop.tvk"_s;
    auto writer = LoggedIn(u"writer"_s);
    auto reader = LoggedIn(u"reader"_s);
    auto nobody = LoggedIn(u"nobody"_s);
    auto noopen = LoggedIn(u"noopen"_s);

    EXPECT_EQ(ErrorMessage([&] { reader->AddProject(file, MakeProjectText(u"Shop"_s, QString()), u"c"_s); }),
              u"Insufficient rights to add a project. Please contact the repository administrator."_s);
    // The file name is checked before anything is stored: a name that leads out of its folder
    // would later be used as a path for the working copy.
    EXPECT_EQ(ErrorMessage([&] {
                  writer->AddProject(u"../escape.tvk"_s, MakeProjectText(u"Shop"_s, QString()), u"c"_s);
              }),
              u"The project file name \"../escape.tvk\" cannot be used as a file name."_s);
    writer->AddProject(file, MakeProjectText(u"Shop"_s, u"first & only"_s), u"first commit"_s);
    EXPECT_EQ(writer->GetLatestVersionNumber(file), 1);
    EXPECT_EQ(
        ErrorMessage([&] { writer->AddProject(file, MakeProjectText(u"Other"_s, QString()), u"c"_s); }),
        u"Cannot add the project to the repository because the project file name \"shop.tvk\" is not unique."_s);
    // File name and project name must each be unique. Here the file name is new and the project
    // name is taken, and the check after it makes sure that the refused add left no project row.
    EXPECT_EQ(
        ErrorMessage([&] { writer->AddProject(u"b.tvk"_s, MakeProjectText(u"Shop"_s, QString()), u"c"_s); }),
        u"Cannot add the project to the repository because the project name \"Shop\" is not unique. Please change the name."_s);
    EXPECT_FALSE(writer->ProjectFileExists(u"b.tvk"_s));

    // Commits: numbers follow each other; a commit on an old version is refused.
    for (int i = 2; i <= 7; ++i)
        EXPECT_EQ(writer->CommitChanges(file, MakeProjectText(u"Shop"_s, QString::number(i)),
                                        u"v"_s + QString::number(i), i - 1),
                  i);
    EXPECT_FALSE(ErrorMessage([&] {
                     // Based on version 3 while 7 is the latest, so accepting it would overwrite
                     // the work of versions 4 to 7.
                     writer->CommitChanges(file, MakeProjectText(u"Shop"_s, u"x"_s), u"late"_s, 3);
                 }).isEmpty());
    EXPECT_EQ(writer->GetLatestVersionNumber(file), 7);
    writer->AddProject(u"other.tvk"_s, MakeProjectText(u"Other"_s, QString()), QString());
    EXPECT_EQ(
        ErrorMessage([&] { writer->CommitChanges(file, MakeProjectText(u"Other"_s, QString()), u"c"_s); }),
        u"Project name \"Other\" is not unique."_s);
    EXPECT_EQ(ErrorMessage([&] { writer->CommitChanges(file, MakeProjectText(u" "_s, QString()), u"c"_s); }),
              u"Project name may not be empty."_s);

    // Fetching: the repository's name and description, the version, the permission, escaped.
    QString text;
    int version = 0;
    reader->GetLatestVersion(file, version, text);
    EXPECT_EQ(version, 7);
    EXPECT_TRUE(text.contains(u"<REPOSITORYVERSIONNUMBER>7</REPOSITORYVERSIONNUMBER>"_s));
    EXPECT_TRUE(text.contains(u"<REPOSITORYPROJECTPERMISSION>Read</REPOSITORYPROJECTPERMISSION>"_s));
    EXPECT_TRUE(text.contains(u"<PROJECTDESCRIPTION>7</PROJECTDESCRIPTION>"_s));
    // Version 1 was stored with the description "first & only", yet 7 is expected: the description
    // comes from the project's row, which holds that of the latest commit, and not from the
    // version asked for.
    reader->GetProjectVersion(file, 1, text);
    EXPECT_TRUE(text.contains(u"<PROJECTDESCRIPTION>7</PROJECTDESCRIPTION>"_s));
    EXPECT_EQ(ErrorMessage([&] { reader->GetProjectVersion(file, 99, text); }),
              u"Unable to get project (shop.tvk) with version number 99."_s);
    // "nobody" has the right to open projects through the default rights but no access to this
    // one, and gets the text for a version that does not exist. "noopen" lacks the right itself
    // and is told so before the project is looked at.
    EXPECT_EQ(ErrorMessage([&] { nobody->GetProjectVersion(file, 1, text); }),
              u"Unable to get project (shop.tvk) with version number 1."_s);
    EXPECT_EQ(ErrorMessage([&] { noopen->GetProjectVersion(file, 1, text); }),
              u"Insufficient rights to open a project. Please contact the repository administrator."_s);

    // A version written by a newer program is refused.
    m_Admin->ExecuteStatement(
        u"update tvkrepo_projectversions set tarvikversionnumber=:v where versionnumber=2"_s,
        {{u"v"_s, u"V9.3.0"_s}});
    EXPECT_EQ(
        ErrorMessage([&] { reader->GetProjectVersion(file, 2, text); }),
        u"Unable to get project data from the repository because your version of Tarvik for Databases (V9.2.1) is older than the version (V9.3.0) used to save the project data in the repository. Please update your version of Tarvik for Databases."_s);

    // A reader may not write, whatever the right says.
    const QString noUpdate = u"No permission to update project \"shop.tvk\"."_s;
    // "reader" holds UPDPRJ and DELPRJ, so these refusals come from the permission Read alone. A
    // right says what a user may do at all, a permission what may be done with this project, and
    // both are needed.
    EXPECT_EQ(
        ErrorMessage([&] { reader->CommitChanges(file, MakeProjectText(u"Shop"_s, QString()), u"c"_s); }),
        noUpdate);
    EXPECT_EQ(ErrorMessage([&] { reader->LockProject(file); }), noUpdate);
    EXPECT_EQ(ErrorMessage([&] { reader->RestoreVersion(file, 1); }), noUpdate);
    EXPECT_EQ(ErrorMessage([&] { reader->SetChangeComment(file, 1, u"mine"_s); }), noUpdate);
    EXPECT_EQ(ErrorMessage([&] { reader->DeleteVersion(file, 1); }), noUpdate);
    EXPECT_EQ(ErrorMessage([&] { reader->DeleteProject(file); }),
              u"No permission to delete project \"shop.tvk\"."_s);
    EXPECT_EQ(
        ErrorMessage([&] { nobody->CommitChanges(file, MakeProjectText(u"Shop"_s, QString()), u"c"_s); }),
        u"Project with file name \"shop.tvk\" not found."_s);

    // Locks: only one holder; only the holder or the administrator releases it.
    writer->LockProject(file);
    // Locking again by the holder is no error. IsProjectLocked answers from the point of view of
    // the user who asks, so it is false for the holder and true for others who may not write now.
    writer->LockProject(file);
    EXPECT_FALSE(writer->IsProjectLocked(file));
    // A row for this project outranks the user's default permission, so "reader" may write from
    // here on. The text is in lower case and must be understood all the same.
    m_Admin->ExecuteStatement(
        u"insert into tvkrepo_permissions (prm_projectfilename,prm_username,permission) values (:f,:u,:p)"_s,
        {{u"f"_s, file}, {u"u"_s, u"reader"_s}, {u"p"_s, u"read and update"_s}});
    EXPECT_TRUE(reader->IsProjectLocked(file));
    const QString lockedBy = u"Project \"shop.tvk\" is locked by writer since "_s;
    // Only the beginning is compared, because the message goes on with the time of the lock.
    EXPECT_TRUE(ErrorMessage([&] { reader->LockProject(file); }).startsWith(lockedBy));
    EXPECT_FALSE(ErrorMessage([&] { reader->UnlockProject(file); }).isEmpty());
    EXPECT_EQ(ErrorMessage([&] { reader->RestoreVersion(file, 3); }),
              u"Project is locked. Please wait a minute and try again."_s);
    EXPECT_TRUE(ErrorMessage([&] { reader->DeleteProject(file); }).startsWith(lockedBy));
    m_Admin->UnlockProject(file);
    EXPECT_FALSE(reader->IsProjectLocked(file));
    // A project that does not exist counts as locked, so a caller who asks first will not go on to
    // write to it.
    EXPECT_TRUE(reader->IsProjectLocked(u"missing.tvk"_s));

    // Restore makes an old version the newest one.
    EXPECT_EQ(reader->RestoreVersion(file, 3), 8);
    EXPECT_FALSE(reader->IsProjectLocked(file));
    TCRVNamedObjectsList versions;
    reader->GetProjectVersions(file, versions);
    ASSERT_EQ(versions.Count(), 8);
    EXPECT_EQ(Prop(versions.GetItem(0), u"ep_versionnumber"_s), u"8"_s);
    EXPECT_EQ(Prop(versions.GetItem(0), u"ep_changecomment"_s), u"v3"_s);
    EXPECT_EQ(Prop(versions.GetItem(0), u"ep_prv_username"_s), u"reader"_s);
    reader->GetLatestVersion(file, version, text);
    EXPECT_TRUE(
        text.contains(u"<PROJECTDESCRIPTION>7</PROJECTDESCRIPTION>"_s)); // the project row's description

    // Comments and deleting versions; the latest version stays.
    reader->SetChangeComment(file, 2, u"second"_s);
    EXPECT_EQ(ErrorMessage([&] { reader->DeleteVersion(file, 8); }),
              u"The latest version of a project cannot be deleted."_s);
    // Deleting leaves versions 1 and 3 to 8, which are seven rows. The next commit still becomes
    // 9, because the number follows the latest version and not the row count, which would give 8 a
    // second time.
    reader->DeleteVersion(file, 2);
    versions.ClearAndFree();
    reader->GetProjectVersions(file, versions);
    EXPECT_EQ(versions.Count(), 7);
    EXPECT_EQ(reader->CommitChanges(file, MakeProjectText(u"Shop"_s, QString()), u"after the gap"_s), 9);

    // Delete.
    EXPECT_EQ(ErrorMessage([&] { noopen->DeleteProject(file); }),
              u"Insufficient rights to delete a project. Please contact the repository administrator."_s);
    writer->DeleteProject(file);
    EXPECT_FALSE(writer->ProjectFileExists(file));
    versions.ClearAndFree();
    // Looks into the table directly, since the project can no longer be asked for its versions.
    // Rows left behind would otherwise turn up under a new project with the same file name.
    m_Admin->OpenQuery(versions,
                       u"select versionnumber from tvkrepo_projectversions where prv_projectfilename=:f"_s,
                       {{u"f"_s, file}});
    EXPECT_EQ(versions.Count(), 0);
}

TEST_P(RepositoryServer, ProjectListShowsPermissionsAndLocalState)
{
    auto writer = LoggedIn(u"writer"_s);
    writer->AddProject(u"a.tvk"_s, MakeProjectText(u"Alpha"_s, QString()), QString());
    writer->AddProject(u"b.tvk"_s, MakeProjectText(u"Beta"_s, QString()), QString());
    writer->AddProject(u"c.tvk"_s, MakeProjectText(u"Gamma"_s, QString()), QString());
    m_Admin->ExecuteStatement(
        u"insert into tvkrepo_permissions (prm_projectfilename,prm_username,permission) values (:f,:u,:p)"_s,
        {{u"f"_s, u"b.tvk"_s}, {u"u"_s, u"nobody"_s}, {u"p"_s, u"Read"_s}});
    auto nobody = LoggedIn(u"nobody"_s);
    TCRVNamedObjectsList list;
    // "nobody" has the default permission No access, so of the three projects just b.tvk, which
    // has a permission row, may appear. Asking for the permission on a.tvk then says "not found"
    // instead of confirming that it exists.
    nobody->GetProjects(list, QString(), true, false);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(Prop(list.GetItem(0), u"ep_projectfilename"_s), u"b.tvk"_s);
    EXPECT_EQ(Prop(list.GetItem(0), u"ep_permission"_s), u"Read"_s);
    EXPECT_EQ(nobody->GetProjectPermission(u"b.tvk"_s), rpRead);
    EXPECT_EQ(ErrorMessage([&] { nobody->GetProjectPermission(u"a.tvk"_s); }),
              u"Project with file name \"a.tvk\" not found."_s);

    // Local state from the working copies.
    const QString folder = NewTempDir() + u'/';
    writer->ConnectionSettings.SetValue(u"WORKINGFOLDER"_s, folder);
    // Raises b.tvk to version 2 in the repository, while its working copy below says version 1 and
    // changed. That gives "Edited (Local and in repository)". The copy of a.tvk is changed too but
    // at the latest version, so it is "Edited (Local)"; c.tvk has no copy and is "Missing" with
    // local version 0.
    writer->CommitChanges(u"b.tvk"_s, MakeProjectText(u"Beta"_s, QString()), QString());
    WriteBytes(folder + u"a.tvk"_s,
               "<REPOSITORYVERSIONNUMBER>1</REPOSITORYVERSIONNUMBER><REPOSITORYPROJECTCHANGED>1</"
               "REPOSITORYPROJECTCHANGED>");
    WriteBytes(folder + u"b.tvk"_s,
               "<REPOSITORYVERSIONNUMBER>1</REPOSITORYVERSIONNUMBER><REPOSITORYPROJECTCHANGED>1</"
               "REPOSITORYPROJECTCHANGED>");
    list.ClearAndFree();
    writer->GetProjects(list, QString(), false, true);
    ASSERT_EQ(list.Count(), 3);
    // Names in descending order.
    EXPECT_EQ(Prop(list.GetItem(0), u"ep_projectname"_s), u"Gamma"_s);
    EXPECT_EQ(Prop(list.GetItem(0), u"ep_projectstatus"_s), u"Missing"_s);
    EXPECT_EQ(Prop(list.GetItem(0), u"ep_localversionnumber"_s), u"0"_s);
    EXPECT_EQ(Prop(list.GetItem(1), u"ep_projectstatus"_s), u"Edited (Local and in repository)"_s);
    EXPECT_EQ(Prop(list.GetItem(2), u"ep_projectstatus"_s), u"Edited (Local)"_s);
    EXPECT_EQ(Prop(list.GetItem(2), u"ep_localversionnumber"_s), u"1"_s);
    EXPECT_EQ(Prop(list.GetItem(2), u"ep_permission"_s), u"Read and update"_s);
    // A copy without a version tag cannot be matched with the repository and is shown as "Old".
    // Alpha is still at index 2 because of the descending order.
    WriteBytes(folder + u"a.tvk"_s, "no version");
    list.ClearAndFree();
    writer->GetProjects(list, QString(), false, true);
    EXPECT_EQ(Prop(list.GetItem(2), u"ep_projectstatus"_s), u"Old"_s);
}

TEST_P(RepositoryServer, TwoProcessesCommittingAtOnceNeverShareAVersion)
{
    auto writer = LoggedIn(u"writer"_s);
    const QString file = u"race.tvk"_s;
    writer->AddProject(file, MakeProjectText(u"Race"_s, QString()), u"start"_s);
    m_Admin->ExecuteStatement(
        u"insert into tvkrepo_users (username,userpassword,userrights,defaultpermission) values (:u,:p,:r,:d)"_s,
        {{u"u"_s, u"second"_s},
         {u"p"_s, HashRepositoryPassword(u"second-pw"_s)},
         {u"r"_s, u"UPDPRJ=1;OPENPRJ=1"_s},
         {u"d"_s, u"Read and update"_s}});
    // Both clients let go of the database while the processes run, and connect again afterwards to
    // look at the result. The embedded Firebird engine would otherwise keep the processes out.
    writer->Disconnect();
    m_Admin->Disconnect();
    const QString program = QCoreApplication::applicationDirPath() + u"/repository_client"_s;
    const int count = 100;
    if (GetParam() == SqlSystem::Firebird && !QFileInfo::exists(FirebirdRoot + u"/firebird.conf"_s))
        GTEST_SKIP() << "the Firebird engine is not installed where the racing clients look for it";
    const QProcessEnvironment environment = ClientEnvironment(GetParam());
    QProcess processes[2];
    const QString users[2] = {u"writer"_s, u"second"_s};
    // Both processes are started before either is waited for; waiting inside this loop would run
    // them one after the other and there would be no race.
    for (int i = 0; i < 2; ++i) {
        processes[i].setProgram(program);
        processes[i].setProcessEnvironment(environment);
        processes[i].setArguments({ProcessSettings(), Admin, m_AdminHash, users[i], users[i] + u"-pw"_s, file,
                                   QString::number(count), u"commit"_s});
        processes[i].start();
    }
    QStringList lines;
    for (QProcess& process : processes) {
        // Up to four minutes for each process. If the assertion ends the test early, the QProcess
        // destructors kill whatever is still running.
        ASSERT_TRUE(process.waitForFinished(240000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0)
            << output.toStdString() << process.readAllStandardError().toStdString();
        lines += output.split(u'\n', Qt::SkipEmptyParts);
    }
    // The program prints one line for each attempt, whether it went through or not, so 2 x 100
    // attempts must give 200 lines. Fewer would mean that an attempt ended without a report.
    ASSERT_EQ(lines.size(), 2 * count);
    QMap<int, QString> committed;
    int refused = 0;
    for (const QString& line : lines) {
        if (line.startsWith(u"ok "_s)) {
            // A success line holds "ok", the version and the comment, divided by blanks. The
            // comment is taken as one word and compared with the database below.
            const QStringList parts = line.split(u' ');
            const int version = parts[1].toInt();
            EXPECT_FALSE(committed.contains(version)) << "version used twice: " << version;
            committed.insert(version, parts[2]);
        } else {
            EXPECT_TRUE(line.startsWith(u"refused "_s)) << line.toStdString();
            // "refused " alone has 8 characters, so more than 12 leaves at least 5 for the reason.
            EXPECT_GT(line.size(), 12) << "a refusal without its reason";
            ++refused;
        }
    }
    // A version reported twice would replace its entry in the map and make the sum fall below 200,
    // so this fails as well in that case.
    EXPECT_EQ(committed.size() + refused, 2 * count);
    RecordProperty("committed", int(committed.size()));
    RecordProperty("refused", refused);
    writer->Connect();
    m_Admin->Connect();
    // Every reported commit is there, with its own comment, and the numbers have no gap.
    TCRVNamedObjectsList rows;
    m_Admin->OpenQuery(
        rows,
        u"select versionnumber, changecomment from tvkrepo_projectversions where prv_projectfilename=:f order by versionnumber"_s,
        {{u"f"_s, file}});
    // One row more than the reported commits, as AddProject made version 1. Row i must therefore
    // hold version i + 1: with 150 commits there are 151 rows, and the last one, at index 150, is
    // version 151.
    ASSERT_EQ(rows.Count(), committed.size() + 1);
    for (int i = 1; i < rows.Count(); ++i) {
        const int version = Prop(rows.GetItem(i), u"ep_versionnumber"_s).toInt();
        EXPECT_EQ(version, i + 1);
        EXPECT_EQ(Prop(rows.GetItem(i), u"ep_changecomment"_s), committed.value(version));
    }
    EXPECT_EQ(writer->GetLatestVersionNumber(file), committed.size() + 1);
    EXPECT_FALSE(writer->IsProjectLocked(file));
}

TEST_P(RepositoryServer, ClientKilledInsideACommitLeavesTheRepositoryConsistent)
{
    auto writer = LoggedIn(u"writer"_s);
    const QString file = u"killed.tvk"_s;
    writer->AddProject(file, MakeProjectText(u"Killed"_s, QString()), u"start"_s);
    writer->Disconnect(); // the embedded Firebird engine lets one process at a time in
    m_Admin->Disconnect();
    QProcess process;
    process.setProgram(QCoreApplication::applicationDirPath() + u"/repository_client"_s);
    // The last argument "pause" makes the program stop inside its commit and print "paused", which
    // gives the test a known moment at which to kill it.
    process.setArguments(
        {ProcessSettings(), Admin, m_AdminHash, u"writer"_s, u"writer-pw"_s, file, u"1"_s, u"pause"_s});
    process.start();
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    // Output is collected over several reads because the word may arrive in pieces. The loop also
    // ends when the process stops by itself or after a minute, and the assertion below then shows
    // what it printed.
    while (!output.contains("paused") && timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("paused"))
        << output.toStdString() << process.readAllStandardError().toStdString();
    // The process gets no chance to clean up. What it had not committed must be undone by the
    // database, while the lock is expected to survive, which the checks below rely on.
    process.kill();
    process.waitForFinished(10000);

    writer->Connect();
    m_Admin->Connect();
    EXPECT_EQ(writer->GetLatestVersionNumber(file), 1);
    TCRVNamedObjectsList rows;
    m_Admin->OpenQuery(rows,
                       u"select versionnumber from tvkrepo_projectversions where prv_projectfilename=:f"_s,
                       {{u"f"_s, file}});
    EXPECT_EQ(rows.Count(), 1);
    // The lock of the killed client holds for the set age, showing its holder and age, and is
    // taken over after it; the administrator frees any lock.
    AddUser(u"other"_s, u"OPENPRJ=1;UPDPRJ=1"_s, u"Read and update"_s);
    auto other = LoggedIn(u"other"_s);
    EXPECT_TRUE(other->IsProjectLocked(file));
    QString since;
    EXPECT_EQ(other->GetLockHolder(file, since), u"writer"_s);
    const QString message = ErrorMessage([&] { other->LockProject(file); });
    EXPECT_EQ(
        message,
        u"Project \"killed.tvk\" is locked by writer since %1 (0 minutes ago; a lock is taken over after 60 minutes). Please try again later."_s
            .arg(since))
        << message.toStdString();
    // The client keeps the settings it has read, so it must load them again to see the new
    // timeout. Without that it would go on with the 60 minutes from the message above.
    m_Admin->WriteSetting(u"locktimeoutminutes"_s, u"5"_s);
    other->LoadSettings();
    EXPECT_EQ(other->LockTimeoutMinutes(), 5);
    // Moves the lock's time back instead of waiting. With a timeout of 5 minutes, a lock aged 4
    // still holds and one aged 6 is free to be taken.
    const auto age = [&](int Minutes) {
        m_Admin->ExecuteStatement(
            u"update tvkrepo_projects set lockeddate=:d where projectfilename=:f"_s,
            {{u"d"_s, QDateTime::currentDateTime().addSecs(-60 * Minutes).toString(RepositoryDateTimeFormat)},
             {u"f"_s, file}});
    };
    age(4);
    EXPECT_TRUE(other->IsProjectLocked(file));
    EXPECT_FALSE(ErrorMessage([&] { other->LockProject(file); }).isEmpty());
    age(6);
    EXPECT_FALSE(other->IsProjectLocked(file));
    other->LockProject(file);
    EXPECT_EQ(other->GetLockHolder(file, since), u"other"_s);
    // The expired lock belonged to "writer", who now sees the project as locked: taking it over
    // gives it a new holder, and the former one has no claim left.
    EXPECT_TRUE(writer->IsProjectLocked(file));
    EXPECT_EQ(other->CommitChanges(file, MakeProjectText(u"Killed"_s, QString()), u"next"_s, 1), 2);
    m_Admin->UnlockProject(file);
    EXPECT_FALSE(writer->IsProjectLocked(file));
    EXPECT_EQ(writer->GetLockHolder(file, since), QString());
}

TEST_P(RepositoryServer, FailedCommitLeavesNoVersionBehind)
{
    const QString file = u"failing.tvk"_s;
    auto writer = LoggedIn(u"writer"_s);
    writer->AddProject(file, MakeProjectText(u"Failing"_s, QString()), u"start"_s);
    for (const QString& step : {u"updated"_s, u"inserted"_s}) {
        // The client calls this hook with the name of each step of a commit. Throwing from it
        // imitates a failure at exactly that point, once after the update and once after the
        // insert, and each time the whole commit must be undone.
        writer->OnCommitStep = [step](const QString& Step) {
            if (Step == step)
                throw ECRVError(u"disk full"_s);
        };
        EXPECT_EQ(
            ErrorMessage([&] { writer->CommitChanges(file, MakeProjectText(u"Failing"_s, u"x"_s), u"c"_s); }),
            u"disk full"_s);
        EXPECT_EQ(writer->GetLatestVersionNumber(file), 1) << step.toStdString();
    }
    // A failed add leaves no project, permission or version rows.
    writer->OnCommitStep = [](const QString& Step) {
        if (Step == u"inserted")
            throw ECRVError(u"disk full"_s);
    };
    EXPECT_EQ(
        ErrorMessage([&] { writer->AddProject(u"new.tvk"_s, MakeProjectText(u"New"_s, QString()), u"c"_s); }),
        u"disk full"_s);
    // The hook stays set until it is cleared, so without this line the last commit of the test
    // would fail too.
    writer->OnCommitStep = nullptr;
    TCRVNamedObjectsList rows;
    m_Admin->OpenQuery(
        rows, u"select prv_projectfilename from tvkrepo_projectversions where prv_projectfilename=:f"_s,
        {{u"f"_s, u"new.tvk"_s}});
    m_Admin->OpenQuery(rows, u"select prm_username from tvkrepo_permissions where prm_projectfilename=:f"_s,
                       {{u"f"_s, u"new.tvk"_s}});
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_FALSE(writer->ProjectFileExists(u"new.tvk"_s));
    // The failed attempts have used up no number and left no lock in the way: the next commit is
    // version 2.
    EXPECT_EQ(writer->CommitChanges(file, MakeProjectText(u"Failing"_s, QString()), u"works"_s), 2);
}

// The generator puts the system's name at the end of each test name in place of an index.
// GoogleTest accepts only letters, digits and underscores there, and the names must differ from
// each other.
INSTANTIATE_TEST_SUITE_P(Systems, RepositoryServer, ::testing::ValuesIn(RepositorySystems()),
                         [](const ::testing::TestParamInfo<SqlSystem>& Info) {
                             return SqlSystemName(Info.param).toStdString();
                         });

// ---- The commit of a project's changes

namespace {

// The starting project of the commit test. It is returned by value, so each scenario changes a
// copy of its own and everything it leaves alone stays equal to the base, which keeps it from
// being counted as a change.
Version CommitBase()
{
    Version v;
    v.Entities = {{1, u"Customer"_s, u"c"_s, QString()}, {2, u"Order"_s, u"o"_s, QString()}};
    v.Controls = {{1, 1, u"<L>1</L>"_s}, {2, 1, u"<L>2</L>"_s}};
    return v;
}

// Fetches the latest version and loads it into a model, so the check covers what a user would
// really get. The cast gives null both for an unknown ID and for an object that is no entity;
// "<gone>" keeps that apart from an empty comment.
QString CommentOf(TCRVRepository& Client, const QString& File, int EntityID)
{
    QString text;
    int version = 0;
    Client.GetLatestVersion(File, version, text);
    TCRVRepositoryVersionSlot slot;
    slot.Load(text);
    auto* entity = dynamic_cast<TCRVEntity*>(slot.Model->FindByID(EntityID));
    return entity ? entity->Comment.Get() : u"<gone>"_s;
}

} // namespace

TEST_P(RepositoryServer, CommitFlowReviewsMergesAndRetries)
{
    const QString file = u"flow.tvk"_s;
    auto writer = LoggedIn(u"writer"_s);
    auto other = LoggedIn(u"noopen"_s);
    writer->AddProject(file, CommitBase().Text(), u"start"_s);
    // "noopen" is to play the other user and must also fetch versions, which needs the right to
    // open. Rights are read at login, hence the second Login after the update.
    m_Admin->ExecuteStatement(u"update tvkrepo_users set userrights=:r where username=:u"_s,
                              {{u"r"_s, u"UPDPRJ=1;OPENPRJ=1"_s}, {u"u"_s, u"noopen"_s}});
    other->Login(u"noopen"_s, u"noopen-pw"_s);
    // CommitProjectChanges is given a client that is not connected and connects it by itself. It
    // does so again for each scenario below.
    writer->Disconnect();

    int dialogs = 0;
    QStringList information;
    TCRVCommitHandlers handlers;
    handlers.ShowInformation = [&](const QString& Text) { information.append(Text); };
    Version local = CommitBase();
    Find(local, 1)->Comment = u"mine"_s;

    // Cancel leaves the repository as it was.
    handlers.ShowCommitDialog = [&](TCRVRepositoryChangesList&, TCRVRepositoryMerger&, QString&, bool) {
        ++dialogs;
        return false;
    };
    EXPECT_FALSE(CommitProjectChanges(*writer, file, 1, local.Text(), handlers));
    EXPECT_EQ(other->GetLatestVersionNumber(file), 1);

    // Another user commits while the dialog is open, without conflict: collected again and
    // committed without a second dialog.
    dialogs = 0;
    // The dialog is shown after the changes have been collected, so a commit made inside it makes
    // that collection out of date. Theirs touches entity 2 and becomes version 2, the local change
    // touches entity 1, and the merged result becomes version 3 with both comments.
    handlers.ShowCommitDialog = [&](TCRVRepositoryChangesList& Changes, TCRVRepositoryMerger&,
                                    QString& Comment, bool) {
        ++dialogs;
        EXPECT_EQ(Changes.Count(), 1);
        Comment = u"my comment"_s;
        Version theirs = CommitBase();
        Find(theirs, 2)->Comment = u"theirs"_s;
        other->CommitChanges(file, theirs.Text(), u"their commit"_s);
        return true;
    };
    EXPECT_TRUE(CommitProjectChanges(*writer, file, 1, local.Text(), handlers));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(information.last(),
              u"Changes are saved in the repository. Latest version of the project will be loaded now."_s);
    EXPECT_EQ(other->GetLatestVersionNumber(file), 3);
    EXPECT_EQ(CommentOf(*other, file, 1), u"mine"_s);
    EXPECT_EQ(CommentOf(*other, file, 2), u"theirs"_s);
    TCRVNamedObjectsList versions;
    other->GetProjectVersions(file, versions);
    EXPECT_EQ(Prop(versions.GetItem(0), u"ep_changecomment"_s), u"my comment"_s);

    // A commit in between that conflicts: told, asked again with the comment kept.
    dialogs = 0;
    information.clear();
    // Repeats what version 3 holds for entity 2, so that the change to entity 1 is the sole local
    // one. The other user then changes the same comment from "mine" to "their edit of 1", which
    // makes the conflict.
    Version mine = CommitBase();
    Find(mine, 2)->Comment = u"theirs"_s;
    Find(mine, 1)->Comment = u"mine again"_s;
    handlers.ShowCommitDialog = [&](TCRVRepositoryChangesList& Changes, TCRVRepositoryMerger&,
                                    QString& Comment, bool Later) {
        ++dialogs;
        if (!Later) {
            Comment = u"kept comment"_s;
            Version theirs = CommitBase();
            Find(theirs, 1)->Comment = u"their edit of 1"_s;
            Find(theirs, 2)->Comment = u"theirs"_s;
            other->CommitChanges(file, theirs.Text(), u"conflicting"_s);
            return true;
        }
        // On the second call the comment typed in the first dialog must still be there. Choosing
        // the local side settles the one conflict, and "mine again" is what ends up in the
        // repository.
        EXPECT_EQ(Comment, u"kept comment"_s);
        EXPECT_EQ(CountUnresolvedConflicts(Changes), 1);
        FindChangeByObjectID(Changes, 1)->ConflictResolution = ResolutionKeepLocal;
        return true;
    };
    EXPECT_TRUE(CommitProjectChanges(*writer, file, 3, mine.Text(), handlers));
    EXPECT_EQ(dialogs, 2);
    ASSERT_GE(information.size(), 1);
    EXPECT_TRUE(
        information.first().startsWith(u"Another user committed changes to the project in the meantime."_s));
    EXPECT_EQ(CommentOf(*other, file, 1), u"mine again"_s);

    // Another user commits right after the lock was taken: collected again and committed.
    dialogs = 0;
    int interruptions = 1;
    writer->OnCommitStep = [&](const QString& Step) {
        // The count goes down only at the step "locked", because the first condition is tested
        // before it. The first time it is 1 and the other user commits; at the retry it is 0 and
        // the hook returns, since interrupting each attempt would never let the commit through.
        if (Step != u"locked"_s || interruptions-- <= 0)
            return;
        Version theirs = CommitBase();
        Find(theirs, 1)->Comment = u"mine again"_s;
        Find(theirs, 2)->Comment = u"theirs"_s;
        // Adds a note to entity 1 while the local change is to the comment of entity 2. Nothing
        // conflicts, so the changes are collected again without a second dialog.
        Find(theirs, 1)->Note = u"their note"_s;
        other->CommitChanges(file, theirs.Text(), u"right after the lock"_s);
    };
    handlers.ShowCommitDialog = [&](TCRVRepositoryChangesList&, TCRVRepositoryMerger&, QString&, bool) {
        ++dialogs;
        return true;
    };
    const int latestBefore = other->GetLatestVersionNumber(file);
    Version lateLocal = CommitBase();
    Find(lateLocal, 1)->Comment = u"mine again"_s;
    Find(lateLocal, 2)->Comment = u"late"_s;
    // An exception is turned into its text, so a failure shows the message. The inner check covers
    // the other way to fail, a return value of false.
    EXPECT_EQ(ErrorMessage([&] {
                  EXPECT_TRUE(CommitProjectChanges(*writer, file, latestBefore, lateLocal.Text(), handlers));
              }),
              QString());
    writer->OnCommitStep = nullptr;
    EXPECT_EQ(dialogs, 1);
    // The other user's commit and the merged one each add a version: starting from 5, they become
    // 6 and 7.
    EXPECT_EQ(other->GetLatestVersionNumber(file), latestBefore + 2);
    EXPECT_EQ(CommentOf(*other, file, 2), u"late"_s);
    EXPECT_FALSE(other->IsProjectLocked(file));

    // Locked by another user through every attempt: nothing written, the other user's lock kept.
    other->LockProject(file);
    const int before = other->GetLatestVersionNumber(file);
    // Agreeing to the dialog makes sure that the refusal comes from the lock and not from a
    // cancelled commit.
    handlers.ShowCommitDialog = [](TCRVRepositoryChangesList&, TCRVRepositoryMerger&, QString&, bool) {
        return true;
    };
    EXPECT_EQ(
        ErrorMessage([&] { CommitProjectChanges(*writer, file, before, mine.Text(), handlers); }),
        u"Project is locked by another user. Changes not saved in the repository. Please try again later."_s);
    EXPECT_EQ(other->GetLatestVersionNumber(file), before);
    // The flow leaves the client disconnected when it fails, so it has to connect again before it
    // can ask about the lock.
    writer->Connect();
    EXPECT_TRUE(writer->IsProjectLocked(file));
    writer->Disconnect();
    // Released before the last check, so that "reader" is refused for the missing permission and
    // not because of a lock.
    other->UnlockProject(file);

    // Without the right nothing is loaded.
    auto reader = LoggedIn(u"reader"_s);
    EXPECT_EQ(ErrorMessage([&] { CommitProjectChanges(*reader, file, before, mine.Text(), handlers); }),
              u"No permission to update project \"flow.tvk\"."_s);
}
