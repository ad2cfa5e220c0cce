// A repository's first use and its administration on SQLite, PostgreSQL and MariaDB: the
// administrator is named by the set-up, users and permissions come from the administration code.
#include "repository/zRepository.h"

#include "tests/repository/RepositoryTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include "foundation/zErrors.h"

#include "model/zNamedObject.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

// Gives each test an empty scratch database on the system of its parameter and a folder of its
// own. No repository client exists until a test asks for one, so the first client meets a database
// that nobody has used.
class FreshRepository : public ::testing::TestWithParam<SqlSystem>
{
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, so the tests can rely on m_Database
        // being set.
        const QString reason = SqlSystemUnavailableReason(GetParam());
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        m_Database = std::make_unique<ScratchDatabase>(GetParam());
        // The slash at the end lets file names be appended directly, as for the log file below.
        m_Folder = NewTempDir() + u'/';
    }

    // A client of an installation that configures no administrator.
    std::unique_ptr<TCRVRepository> Client()
    {
        auto client = std::make_unique<TCRVRepository>();
        client->ConnectionSettings.SetText(RepositorySettingsText(*m_Database));
        client->ConnectionSettings.SetValue(u"WORKINGFOLDER"_s, m_Folder);
        // Both are cleared so that, whatever a new client starts with, it brings no administrator
        // of its own. What it knows of one then comes from the repository.
        client->AdministratorUserName.clear();
        client->InitialAdministratorPassword.clear();
        client->LogFileName = m_Folder + u"repository.log"_s;
        // Connects only; the tests log in themselves, often several clients as different users.
        client->Connect();
        return client;
    }

    // Asks the scratch database directly and not through a repository client, so it shows what is
    // really stored.
    QStringList Rows(const QString& Sql) const { return m_Database->Query(Sql); }

    std::unique_ptr<ScratchDatabase> m_Database;
    QString m_Folder;
};

// Collects one property of each row in the order of the list, so a comparison checks the order as
// well.
QStringList Names(const TCRVNamedObjectsList& List, const QString& Property)
{
    QStringList names;
    for (TCRVNamedObject* row : List.Items())
        names << row->ExtraProperties.GetValue(Property);
    return names;
}

} // namespace

// Follows a repository from its first connection to the deletion of a user. The steps build on
// each other: the users added early are the ones later renamed, limited and deleted, so a step
// moved or dropped changes what the later ones find.
TEST_P(FreshRepository, SetUpNamesTheAdministratorWhoAddsUsersThatLogIn)
{
    const QString invalid = u"Invalid user name/password combination."_s;
    auto first = Client();
    // No administrator yet, and no empty password stored for one.
    EXPECT_FALSE(first->HasAdministrator());
    EXPECT_EQ(Rows(u"select count(*) from tvkrepo_settings where settingname='superuser'"_s),
              QStringList{u"0"_s});
    // Before set-up a login fails with the same message as a wrong password does.
    EXPECT_EQ(ErrorMessage([&] { first->Login(u"admin"_s, QString()); }), invalid);
    // A password of blanks alone counts as empty.
    EXPECT_EQ(ErrorMessage([&] { first->SetUpAdministrator(u"boss"_s, u"  "_s); }),
              u"Password may not be empty."_s);

    // The name goes in with blanks around it and is stored without them: the login below and the
    // refusal of a second "boss" both use the bare name.
    first->SetUpAdministrator(u" boss "_s, u"b0ss-pw"_s);
    // Set-up also logs the client in, with every right.
    EXPECT_TRUE(first->IsLoggedIn());
    EXPECT_EQ(first->Rights, AllRepositoryRights);
    EXPECT_EQ(ErrorMessage([&] { first->SetUpAdministrator(u"other"_s, u"other-pw"_s); }),
              u"The repository has an administrator already."_s);
    // A client of another installation learns the administrator from the repository.
    auto second = Client();
    EXPECT_TRUE(second->HasAdministrator());
    EXPECT_EQ(ErrorMessage([&] { second->SetUpAdministrator(u"other"_s, u"other-pw"_s); }),
              u"The repository has an administrator already."_s);
    EXPECT_EQ(ErrorMessage([&] { second->Login(u"boss"_s, u"wrong"_s); }), invalid);
    // The administrator's name is matched without regard to case, like the names of users.
    second->Login(u"BOSS"_s, u"b0ss-pw"_s);
    EXPECT_EQ(second->Rights, AllRepositoryRights);

    second->AddUser(u"anna"_s, u"anna-pw"_s, RightBit(rrOpenProject) | RightBit(rrUpdateProject),
                    rpReadAndUpdate);
    second->AddUser(u"bert"_s, u"bert-pw"_s, RightBit(rrDefaultUserRights), rpRead);
    EXPECT_EQ(ErrorMessage([&] { second->AddUser(u"anna"_s, u"again"_s, 0, rpRead); }),
              u"A user \"anna\" exists already."_s);
    // The administrator is kept in the settings and not among the users, yet the name is taken all
    // the same.
    EXPECT_EQ(ErrorMessage([&] { second->AddUser(u"boss"_s, u"again"_s, 0, rpRead); }),
              u"A user \"boss\" exists already."_s);
    EXPECT_EQ(ErrorMessage([&] { second->AddUser(u"x;y"_s, u"pw1"_s, 0, rpRead); }),
              u"One or more invalid characters used in user name."_s);
    // Passwords are stored hashed.
    for (const QString& stored : Rows(u"select userpassword from tvkrepo_users"_s))
        EXPECT_TRUE(IsHashedRepositoryPassword(stored)) << stored.toStdString();

    auto anna = Client();
    anna->Login(u"anna"_s, u"anna-pw"_s);
    // Without the bit for default rights, a user has exactly the rights given.
    EXPECT_EQ(anna->Rights, RightBit(rrOpenProject) | RightBit(rrUpdateProject));
    auto bert = Client();
    bert->Login(u"bert"_s, u"bert-pw"_s);
    // With that bit, login adds the rights from the repository's defaultuserrights setting, and
    // the bit itself stays set.
    EXPECT_EQ(bert->Rights, RightBit(rrDefaultUserRights) |
                                ReadRightsText(bert->RepositorySettings.GetValue(u"defaultuserrights"_s)));
    EXPECT_EQ(bert->GetDefaultPermission(u"bert"_s), rpRead);

    // Users manage nothing; the administrator everything.
    const QString only = u"Only the repository administrator can manage users and permissions."_s;
    EXPECT_EQ(
        ErrorMessage([&] { anna->AddUser(u"carl"_s, u"carl-pw"_s, AllRepositoryRights, rpReadAndUpdate); }),
        only);
    EXPECT_EQ(ErrorMessage([&] { bert->SetUserRights(u"bert"_s, AllRepositoryRights); }), only);
    TCRVNamedObjectsList users;
    EXPECT_EQ(ErrorMessage([&] { anna->GetUsers(users); }), only);
    second->GetUsers(users);
    // The administrator is missing from the list, having no row in the users table.
    EXPECT_EQ(Names(users, u"ep_username"_s), (QStringList{u"anna"_s, u"bert"_s}));
    // Even the administrator is not given the stored hashes: the property is absent, not just
    // empty.
    for (TCRVNamedObject* row : users.Items())
        EXPECT_EQ(row->ExtraProperties.IndexOfName(u"ep_userpassword"_s), -1);
    // The list doesn't free its rows by itself here; the test does it once it has read them.
    users.ClearAndFree();

    second->AddProject(u"shop.tvk"_s, MakeProjectText(u"Shop"_s, QString()), u"first"_s);
    second->SetUserRights(u"bert"_s, RightBit(rrOpenProject));
    // The default shuts bert out while the project lets him read. The checks below show that the
    // project's own permission wins over the default.
    second->SetUserDefaultPermission(u"bert"_s, rpNoAccess);
    second->SetProjectPermission(u"shop.tvk"_s, u"bert"_s, rpRead);
    // Logs in again before reading Rights, so that the changed rights are the ones in the client.
    bert->Login(u"bert"_s, u"bert-pw"_s);
    EXPECT_EQ(bert->Rights, RightBit(rrOpenProject));
    EXPECT_EQ(bert->GetDefaultPermission(u"bert"_s), rpNoAccess);
    EXPECT_EQ(bert->GetProjectPermission(u"shop.tvk"_s), rpRead);
    TCRVNamedObjectsList permissions;
    second->GetUserPermissions(u"bert"_s, permissions);
    EXPECT_EQ(Names(permissions, u"ep_permission"_s), QStringList{u"Read"_s});
    permissions.ClearAndFree();
    // A permission of -1 takes away the project's own entry, and the default of no access applies
    // again. The project is then reported as not found, so the user doesn't learn that it exists.
    second->SetProjectPermission(u"shop.tvk"_s, u"bert"_s, -1);
    EXPECT_EQ(ErrorMessage([&] { bert->GetProjectPermission(u"shop.tvk"_s); }),
              u"Project with file name \"shop.tvk\" not found."_s);
    EXPECT_EQ(ErrorMessage([&] { second->SetProjectPermission(u"none.tvk"_s, u"bert"_s, rpRead); }),
              u"Project with file name \"none.tvk\" not found."_s);

    // The administrator sets another user's password without giving the old one.
    second->ChangePassword(u"anna"_s, u"anna-2"_s);
    EXPECT_EQ(ErrorMessage([&] { anna->Login(u"anna"_s, u"anna-pw"_s); }), invalid);
    second->RenameUser(u"anna"_s, u"annika"_s);
    EXPECT_EQ(ErrorMessage([&] { second->RenameUser(u"annika"_s, u"bert"_s); }),
              u"A user \"bert\" exists already."_s);
    // The new name works with the password set before the rename, so renaming leaves the password
    // alone. The old name is unknown from then on.
    anna->Login(u"annika"_s, u"anna-2"_s);
    EXPECT_EQ(ErrorMessage([&] { second->SetUserRights(u"anna"_s, 0); }), u"Unknown user (\"anna\")."_s);

    // Gives the permission again, as -1 removed it above; otherwise the count of 0 after the
    // deletion would prove nothing.
    second->SetProjectPermission(u"shop.tvk"_s, u"bert"_s, rpRead);
    second->DeleteUser(u"bert"_s);
    EXPECT_EQ(ErrorMessage([&] { bert->Login(u"bert"_s, u"bert-pw"_s); }), invalid);
    EXPECT_EQ(Rows(u"select count(*) from tvkrepo_permissions where prm_username='bert'"_s),
              QStringList{u"0"_s});
}

// A configured administrator replaces the empty password an older client stored, never the reverse.
TEST_P(FreshRepository, AnEmptyAdministratorPasswordIsReplacedAndNeverWritten)
{
    auto old = Client();
    // Puts in an administrator entry with nothing in it, as an older client would have left it.
    old->WriteSetting(u"superuser"_s, QString());
    // Built by hand because Client() clears the very two values this test needs.
    auto configured = std::make_unique<TCRVRepository>();
    configured->ConnectionSettings.SetText(RepositorySettingsText(*m_Database));
    configured->AdministratorUserName = u"admin"_s;
    configured->InitialAdministratorPassword = HashRepositoryPassword(u"adm1n"_s);
    configured->Connect();
    // The login works only if the configured hash has taken the place of the empty entry.
    configured->Login(u"admin"_s, u"adm1n"_s);
    // A client without the configured value changes nothing.
    auto plain = Client();
    EXPECT_TRUE(plain->HasAdministrator());
    // This client was given no password, so the login also shows that the hash is still in the
    // repository after it connected.
    plain->Login(u"Admin"_s, u"adm1n"_s);
    EXPECT_EQ(plain->Rights, AllRepositoryRights);
}

// One rule on every server: a name is one user whatever its letter case; two rows whose names
// differ only so (put in by hand) are neither user.
TEST_P(FreshRepository, UserNamesAreOneUserWhateverTheirCaseOnEveryServer)
{
    const QString invalid = u"Invalid user name/password combination."_s;
    auto admin = Client();
    admin->SetUpAdministrator(u"boss"_s, u"b0ss-pw"_s);
    // Leaves out the bits for default rights and for none. Login then has nothing to add, and the
    // rights can be compared exactly.
    const TCRVRepositoryRights own = AllRepositoryRights & ~RightBit(rrDefaultUserRights) & ~RightBit(rrNone);
    admin->AddUser(u"erik"_s, u"erik-pw"_s, own, rpReadAndUpdate);
    EXPECT_EQ(ErrorMessage([&] { admin->AddUser(u"ERIK"_s, u"other-pw"_s, 0, rpRead); }),
              u"A user \"ERIK\" exists already."_s);
    auto erik = Client();
    erik->Login(u" Erik "_s, u"erik-pw"_s);
    EXPECT_EQ(erik->Rights, own);
    // Users may change their own password, and "own" is decided without regard to case as well.
    erik->ChangePassword(u"ERIK"_s, u"erik-2"_s);
    erik->Login(u"erik"_s, u"erik-2"_s);
    admin->AddProject(u"shop.tvk"_s, MakeProjectText(u"Shop"_s, QString()), u"first"_s);
    // The lock is taken by one client and released by another under a different spelling. To the
    // second client the project doesn't count as locked, because the holder is the same user.
    erik->LockProject(u"shop.tvk"_s);
    auto again = Client();
    again->Login(u"ERIK"_s, u"erik-2"_s);
    EXPECT_FALSE(again->IsProjectLocked(u"shop.tvk"_s));
    again->UnlockProject(u"shop.tvk"_s);

    // Rows of "dave" and "Dave" from an older repository (where the database let them in).
    if (GetParam() == SqlSystem::MariaDB)
        return; // its key compares without case: the rows cannot both exist
    // The unique index would refuse the second row. The rows are then inserted by SQL, since
    // AddUser turns down a name that differs only in case.
    admin->ExecuteStatement(u"drop index tvkrepo_users_name"_s);
    for (const QString& name : {u"dave"_s, u"Dave"_s})
        admin->ExecuteStatement(
            u"insert into tvkrepo_users (username,userpassword,userrights,defaultpermission) values (:u,:p,'OPENPRJ=1;UPDPRJ=1','Read and update')"_s,
            {{u"u"_s, name}, {u"p"_s, HashRepositoryPassword(name + u"-pw"_s)}});
    // Kept to show further down that none of the refused calls touched this row.
    const QString before = Rows(u"select userpassword from tvkrepo_users where username='Dave'"_s).join(u',');
    auto dave = Client();
    // Each password is right for its own row, but the name finds two rows, so neither login is let
    // in.
    EXPECT_EQ(ErrorMessage([&] { dave->Login(u"dave"_s, u"dave-pw"_s); }), invalid);
    EXPECT_EQ(ErrorMessage([&] { dave->Login(u"Dave"_s, u"Dave-pw"_s); }), invalid);
    EXPECT_FALSE(ErrorMessage([&] { dave->ChangePassword(u"Dave"_s, u"taken"_s); }).isEmpty());
    EXPECT_FALSE(ErrorMessage([&] { admin->ChangePassword(u"dave"_s, u"taken"_s); }).isEmpty());
    EXPECT_EQ(Rows(u"select userpassword from tvkrepo_users where username='Dave'"_s).join(u','), before);
    EXPECT_FALSE(ErrorMessage([&] { admin->SetUserRights(u"dave"_s, 0); }).isEmpty());
    // The administrator renames one of them; then both log in as the users they are.
    admin->ExecuteStatement(u"update tvkrepo_users set username='Dave2' where username='Dave'"_s);
    // Only one row matches now, whatever the case. The renamed user keeps the password made from
    // the old spelling, which is why "Dave-pw" is used below.
    dave->Login(u"DAVE"_s, u"dave-pw"_s);
    auto dave2 = Client();
    dave2->Login(u"dave2"_s, u"Dave-pw"_s);
    // The counterpart to the lock above: two different users now, so one sees the other's lock and
    // cannot release it.
    dave->LockProject(u"shop.tvk"_s);
    EXPECT_TRUE(dave2->IsProjectLocked(u"shop.tvk"_s));
    EXPECT_FALSE(ErrorMessage([&] { dave2->UnlockProject(u"shop.tvk"_s); }).isEmpty());
    EXPECT_FALSE(ErrorMessage([&] { dave2->ChangePassword(u"dave"_s, u"taken"_s); }).isEmpty());
}

// The program's rights are only as strong as the database account: with an account that may only
// read, a user logs in and fetches, and nothing can change a row, not even the administrator.
TEST_P(FreshRepository, ReadOnlyDatabaseAccountLogsInAndFetchesAndChangesNothing)
{
    if (GetParam() == SqlSystem::SQLite)
        GTEST_SKIP() << "SQLite has no database accounts";
    // The repository is set up with the full account first. On PostgreSQL the grant below reaches
    // only tables that exist when it is given, so this order matters.
    auto admin = Client();
    admin->SetUpAdministrator(u"boss"_s, u"b0ss-pw"_s);
    admin->AddUser(u"rita"_s, u"rita-pw"_s, RightBit(rrOpenProject) | RightBit(rrUpdateProject),
                   rpReadAndUpdate);
    admin->AddProject(u"shop.tvk"_s, MakeProjectText(u"Shop"_s, QString()), u"first"_s);
    admin->Disconnect();

    QString role = u"ro_"_s + m_Database->Name().toLower();
    // The name goes into SQL without quotes on PostgreSQL, so only lower-case letters, digits and
    // underscores are kept.
    role.remove(QRegularExpression(u"[^a-z0-9_]"_s));
    const bool postgres = GetParam() == SqlSystem::PostgreSQL;
    // On MariaDB an account is a name together with the host it connects from; on PostgreSQL the
    // role name is enough.
    const QString account = postgres ? role : u"'%1'@'127.0.0.1'"_s.arg(role);
    const SqlRunResult made = m_Database->RunScript(
        postgres ? u"create role %1 login; grant select on all tables in schema public to %1;"_s.arg(role)
                 : u"create user %1; grant select on %2.* to %1;"_s.arg(account, m_Database->Name()));
    ASSERT_TRUE(made.Ok()) << made.Output.toStdString();
    // Removes the account when the test ends, also after a failed assertion further down. It is
    // declared before the reader, so the reader is destroyed first. On PostgreSQL the role's
    // grants have to go before the role can be dropped.
    struct Drop
    {
        const ScratchDatabase& Database;
        QString Sql;
        ~Drop() { Database.RunScript(Sql); }
    } drop{*m_Database,
           postgres ? u"drop owned by %1; drop role %1;"_s.arg(role) : u"drop user %1;"_s.arg(account)};

    // The date of the last login is part of the comparison: the logins below must succeed although
    // they cannot record it.
    const QStringList before = Rows(u"select username, userpassword, lastlogindate from tvkrepo_users"_s) +
                               Rows(u"select latestversion, lockedby from tvkrepo_projects"_s);
    auto reader = std::make_unique<TCRVRepository>();
    reader->ConnectionSettings.SetText(RepositorySettingsText(*m_Database));
    // Replaces the user name that came with the settings text; host, port and database stay the
    // same.
    reader->ConnectionSettings.SetValue(u"USERNAME"_s, role);
    reader->ConnectionSettings.SetValue(u"WORKINGFOLDER"_s, m_Folder);
    reader->LogFileName = m_Folder + u"repository.log"_s;
    reader->Connect();
    reader->Login(u"rita"_s, u"rita-pw"_s);
    int version = 0;
    QString text;
    reader->GetLatestVersion(u"shop.tvk"_s, version, text);
    EXPECT_EQ(version, 1);
    EXPECT_TRUE(text.contains(u"<PROJECTNAME>Shop</PROJECTNAME>"_s));
    EXPECT_FALSE(ErrorMessage([&] { reader->LockProject(u"shop.tvk"_s); }).isEmpty());
    EXPECT_FALSE(ErrorMessage([&] {
                     reader->CommitChanges(u"shop.tvk"_s, MakeProjectText(u"Shop"_s, u"d"_s), u"c"_s);
                 }).isEmpty());
    EXPECT_FALSE(ErrorMessage([&] { reader->ChangePassword(u"rita"_s, u"new-pw"_s); }).isEmpty());
    // The same client, now with every right the program can give; the database account still
    // refuses the changes.
    reader->Login(u"boss"_s, u"b0ss-pw"_s);
    EXPECT_FALSE(ErrorMessage([&] {
                     reader->AddUser(u"mallory"_s, u"m-pw"_s, AllRepositoryRights, rpReadAndUpdate);
                 }).isEmpty());
    EXPECT_FALSE(ErrorMessage([&] { reader->SetUserRights(u"rita"_s, AllRepositoryRights); }).isEmpty());
    EXPECT_EQ(Rows(u"select username, userpassword, lastlogindate from tvkrepo_users"_s) +
                  Rows(u"select latestversion, lockedby from tvkrepo_projects"_s),
              before);
}

// A hash of fewer iterations than new ones get is stored again at the next login.
TEST_P(FreshRepository, LoginStoresAWeakerHashAgain)
{
    auto admin = Client();
    admin->SetUpAdministrator(u"boss"_s, u"b0ss-pw"_s);
    // The count is a global value shared by all tests, so it is halved for this one user and put
    // back at once. With the tests' 1000, the user's hash is made with 500.
    const int current = RepositoryHashIterations;
    RepositoryHashIterations = current / 2;
    admin->AddUser(u"olga"_s, u"olga-pw"_s, RightBit(rrOpenProject), rpRead);
    RepositoryHashIterations = current;
    // The administrator has no row in this table, so the first row is the new user's. With no row
    // at all, value(0) would give an empty text.
    const QString weak = Rows(u"select userpassword from tvkrepo_users"_s).value(0);
    EXPECT_TRUE(RepositoryPasswordNeedsRehash(weak));
    auto olga = Client();
    // A hash cannot be strengthened without the password, and at login the password is at hand.
    olga->Login(u"olga"_s, u"olga-pw"_s);
    const QString stored = Rows(u"select userpassword from tvkrepo_users"_s).value(0);
    EXPECT_NE(stored, weak);
    EXPECT_FALSE(RepositoryPasswordNeedsRehash(stored));
    // A second login leaves the row as it is, so the hash is written once and not at each login.
    olga->Login(u"olga"_s, u"olga-pw"_s);
    EXPECT_EQ(Rows(u"select userpassword from tvkrepo_users"_s).value(0), stored);
}

// After a restart the session holds no database password: the connection asks for it once.
TEST_P(FreshRepository, ConnectionAsksForTheDatabasePasswordWhenTheServerWantsOne)
{
    if (GetParam() != SqlSystem::MariaDB)
        GTEST_SKIP() << "the test servers of the other systems trust their loopback clients";
    QString account = u"pw_"_s + m_Database->Name().toLower();
    account.remove(QRegularExpression(u"[^a-z0-9_]"_s));
    const QString user = u"'%1'@'127.0.0.1'"_s.arg(account);
    ASSERT_TRUE(m_Database
                    ->RunScript(u"create user %1 identified by 's3cret'; grant all on %2.* to %1;"_s.arg(
                        user, m_Database->Name()))
                    .Ok());
    // Declared before the clients, so they are destroyed before their account is dropped.
    struct Drop
    {
        const ScratchDatabase& Database;
        QString Sql;
        ~Drop() { Database.RunScript(Sql); }
    } drop{*m_Database, u"drop user %1;"_s.arg(user)};
    // Cleared first, so a password kept from an earlier test cannot answer in place of the
    // question.
    RepositoryConnectionPassword.clear();
    int asked = 0;
    QString answer = u"wrong"_s;
    // Counts the questions and hands over whatever answer holds at that moment, so the test can
    // change the reply between connections. Returning true stands for an answer given.
    AskRepositoryConnectionPassword = [&](QString& Password) {
        ++asked;
        Password = answer;
        return true;
    };
    // Makes a client for the new account with an empty password and doesn't connect it, so each
    // connection can be counted on its own.
    const auto client = [&] {
        auto c = std::make_unique<TCRVRepository>();
        c->ConnectionSettings.SetText(RepositorySettingsText(*m_Database) + u";PASSWORD="_s);
        c->ConnectionSettings.SetValue(u"USERNAME"_s, account);
        return c;
    };
    auto refused = client();
    // A wrong answer ends the attempt with an error; the count of 1 shows that the question isn't
    // repeated.
    EXPECT_FALSE(ErrorMessage([&] { refused->Connect(); }).isEmpty());
    EXPECT_EQ(asked, 1);
    answer = u"s3cret"_s;
    // The refused password was not kept: this client asks again, which brings the count to 2.
    auto first = client();
    first->Connect();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(RepositoryConnectionPassword, u"s3cret"_s);
    // The session keeps it: the next client asks nothing.
    auto next = client();
    next->Connect();
    EXPECT_EQ(asked, 2);
    // The function refers to this test's local variables, so it has to be taken out before they
    // are gone. The password is cleared as well, so that it doesn't reach the next test.
    AskRepositoryConnectionPassword = nullptr;
    RepositoryConnectionPassword.clear();
}

// Runs each test once for each of the three systems. The system's name becomes part of the test's
// name, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Systems, FreshRepository,
                         ::testing::Values(SqlSystem::SQLite, SqlSystem::PostgreSQL, SqlSystem::MariaDB),
                         [](const ::testing::TestParamInfo<SqlSystem>& Info) {
                             return SqlSystemName(Info.param).toStdString();
                         });
