// The repository's storage format, rights, passwords and local repository, without a server.
#include "repository/zRepository.h"

#include "tests/repository/RepositoryTestSupport.h"
#include "tests/support/TestSupport.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zip.h>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

// Folds right indexes into one mask by OR-ing their bits, so repeated rights do no harm and an
// empty list gives 0, the value for no rights at all.
TCRVRepositoryRights Bits(std::initializer_list<int> Rights)
{
    TCRVRepositoryRights bits = 0;
    for (int right : Rights)
        bits |= RightBit(right);
    return bits;
}

} // namespace

TEST(RepositoryRights, RightsTextGrantsOnlyKnownRightsWithValueOne)
{
    // The short name and the long one ("Delete project") both grant a right. UPDPRJ=0 grants
    // nothing, and neither do NONE and the unknown XYZ, although both carry the value 1.
    EXPECT_EQ(ReadRightsText(u"ADDPRJ=1;Delete project=1;UPDPRJ=0;NONE=1;XYZ=1"_s),
              Bits({rrAddProject, rrDeleteProject}));
    // Names match in any letter case, but the value is compared exactly: the space in "OPENPRJ= 1"
    // is enough to lose that right.
    EXPECT_EQ(ReadRightsText(u"addprj=1;OPENPRJ= 1"_s), Bits({rrAddProject}));
    EXPECT_EQ(ReadRightsText(QString()), 0);
    EXPECT_EQ(WriteRightsText(0), QString());
    // Writing uses the short names in a fixed order, user rights before project rights, with no
    // semicolon at the end. A mask of 0 writes an empty text.
    EXPECT_EQ(WriteRightsText(AllRepositoryRights),
              u"ADDUSR=1;DELUSR=1;UPDUSR=1;ADDPRJ=1;DELPRJ=1;UPDPRJ=1;OPENPRJ=1"_s);
    EXPECT_EQ(RepositoryRightIndex(u"update PROJECT"_s), rrUpdateProject);
    EXPECT_EQ(RepositoryRightIndex(u"nothing"_s), rrNone);
    EXPECT_EQ(RepositoryPermissionIndex(u"read"_s), rpRead);
    EXPECT_EQ(RepositoryPermissionIndex(u"READ AND UPDATE"_s), rpReadAndUpdate);
    // An unknown permission text falls back to no access rather than to an error or a wider
    // permission.
    EXPECT_EQ(RepositoryPermissionIndex(u"write"_s), rpNoAccess);
}

TEST(RepositoryFormat, VersionTextToNumber)
{
    // The digits are read as one decimal number, so V9.2.1 becomes 921. A text with fewer parts
    // gives a smaller number, "9.2" becoming 92, and a text without digits gives -1.
    const std::pair<QString, int> cases[] = {{u"V9.2.1"_s, 921}, {u"V9.3.0"_s, 930}, {u"V9.1.0"_s, 910},
                                             {QString(), -1},    {u"abc"_s, -1},     {u"9.2"_s, 92}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VersionTextToNumber(text), number) << text.toStdString();
}

TEST(RepositoryPasswords, HashesAreSaltedAndVerified)
{
    const QString first = HashRepositoryPassword(u"secret"_s);
    const QString second = HashRepositoryPassword(u"secret"_s);
    EXPECT_TRUE(first.startsWith(u"pbkdf2-sha256$"_s));
    // The salt differs from call to call, so two hashes of one password cannot be compared with
    // each other. A password has to be checked through VerifyRepositoryPassword.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(u"secret"_s));
    EXPECT_TRUE(VerifyRepositoryPassword(first, u"secret"_s));
    EXPECT_FALSE(VerifyRepositoryPassword(first, u"Secret"_s));
    EXPECT_FALSE(VerifyRepositoryPassword(first, QString()));
    // The older scrambled form is still read; an empty stored value matches nothing.
    EXPECT_EQ(UnscramblePassword(ScramblePassword(u"pässword"_s)), u"pässword"_s);
    EXPECT_TRUE(VerifyRepositoryPassword(ScramblePassword(u"old"_s), u"old"_s));
    EXPECT_FALSE(VerifyRepositoryPassword(QString(), QString()));
    // A stored value with the right prefix but unusable fields after it counts as a mismatch and
    // does not throw.
    EXPECT_FALSE(VerifyRepositoryPassword(u"pbkdf2-sha256$x$y"_s, u"x"_s));
}

TEST(RepositoryPasswords, NewHashesHaveTheCurrentStrengthAndWeakerOnesAreMarked)
{
    EXPECT_GE(DefaultRepositoryHashIterations, 600000);
    // The iteration count is a global that the other tests share. It is kept here and put back on
    // the last line, so the tests that follow run with the count they expect.
    const int tests = RepositoryHashIterations;
    RepositoryHashIterations = DefaultRepositoryHashIterations;
    const QString strong = HashRepositoryPassword(u"pw"_s);
    // The fields of a hash are separated by "$": field 0 names the scheme and field 1 holds the
    // iteration count it was made with.
    EXPECT_EQ(strong.split(u'$').value(1), u"600000"_s);
    EXPECT_TRUE(VerifyRepositoryPassword(strong, u"pw"_s));
    EXPECT_FALSE(RepositoryPasswordNeedsRehash(strong));
    RepositoryHashIterations = 60000;
    const QString old = HashRepositoryPassword(u"pw"_s);
    // The old hash was made with 60000 iterations and is checked below while the setting is back
    // at the default. It still verifies, so the count has to come from the stored hash and not
    // from the current setting.
    RepositoryHashIterations = DefaultRepositoryHashIterations;
    EXPECT_TRUE(RepositoryPasswordNeedsRehash(old));
    EXPECT_TRUE(VerifyRepositoryPassword(old, u"pw"_s));
    // The scrambled form has no iteration count and is marked for rehashing as well.
    EXPECT_TRUE(RepositoryPasswordNeedsRehash(ScramblePassword(u"pw"_s)));
    RepositoryHashIterations = tests;
}

TEST(RepositoryUsers, CredentialRulesInOrder)
{
    // The cases fix the order of the checks. "ab" with an empty password reports the name, so the
    // name's length comes before the password. "an;n" with "pw" reports the password's length, so
    // both lengths come before the invalid characters. An empty expected message stands for
    // accepted input.
    const std::pair<std::pair<QString, QString>, QString> cases[] = {
        {{u"  "_s, u"pw1"_s}, u"User name may not be empty."_s},
        {{u"ab"_s, u""_s}, u"Number of characters of user name may not be less than 3."_s},
        {{u"ann"_s, u"   "_s}, u"Password may not be empty."_s},
        {{u"ann"_s, u"pw"_s}, u"Number of characters of password may not be less than 3."_s},
        {{u"an;n"_s, u"pw"_s}, u"Number of characters of password may not be less than 3."_s},
        {{u"an;n"_s, u"pw1"_s}, u"One or more invalid characters used in user name."_s},
        {{u"ann"_s, u"p|w"_s}, u"One or more invalid characters used in password."_s},
        {{u" bob "_s, u"pw1"_s}, QString()},
    };
    // The init capture gives the lambda a plain reference to the pair, as capturing a structured
    // binding directly is not accepted by every compiler.
    for (const auto& [input, message] : cases)
        EXPECT_EQ(ErrorMessage([&input = input] {
                      TCRVRepository::ValidateRepositoryCredentials(input.first, input.second);
                  }),
                  message)
            << input.first.toStdString();
}

TEST(RepositoryFormat, ArchiveHoldsOneDeflatedEntry)
{
    // The check mark lies outside ISO-8859-1 while the accented letters lie inside it, so this one
    // character forces the whole entry into UTF-8.
    const QString text = MakeProjectText(u"Shop"_s, u"Ünïcode ✓ beyond the code page"_s);
    const QByteArray bytes = ZipProjectBytes(text);
    // Beyond the single-byte code page the entry is UTF-8 and says so.
    QString utf8 = text;
    utf8.replace(uR"(encoding="iso-8859-1")"_s, uR"(encoding="utf-8")"_s);
    EXPECT_EQ(UnzipProjectBytes(bytes), utf8);
    // "é" fits the single-byte encoding, so this text comes back with its declaration unchanged.
    const QString latin = MakeProjectText(u"Café"_s, QString());
    EXPECT_EQ(UnzipProjectBytes(ZipProjectBytes(latin)), latin);

    zip_error_t error;
    zip_error_init(&error);
    // The archive is opened with libzip itself, so its layout is checked independently of
    // UnzipProjectBytes. The 0 tells libzip not to free the buffer: it still belongs to bytes,
    // which must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    EXPECT_STREQ(zip_get_name(archive, 0, 0), "project.tvk");
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, 0, 0, &system, &attributes);
    EXPECT_EQ(attributes & 0x20u, 0x20u);
    // The archive took over the source when it was opened, so closing it releases both, and the
    // source must not be freed separately.
    zip_close(archive);
    zip_error_fini(&error);

    EXPECT_FALSE(ErrorMessage([] { UnzipProjectBytes("no archive"); }).isEmpty());
    const QString file = NewTempDir() + u"/compressedproject1.zip"_s;
    // The file functions must treat the text as the byte functions do: the result read back
    // carries the UTF-8 declaration, not the one passed in.
    ZipProjectText(file, text);
    QString back;
    UnzipProjectText(file, back);
    EXPECT_EQ(back, utf8);
}

// The sizes an archive declares are not believed; what it inflates to is bounded by its real size.
TEST(RepositoryFormat, DamagedArchivesFailClearlyWithBoundedMemory)
{
    // Linux reports the peak resident size in kilobytes, hence the division. A peak does not fall
    // again, so the difference of two readings is the growth beyond the highest use so far.
    const auto peakMegabytes = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss) / 1024;
    };
    for (const char* name : {"lying-size.zip", "bomb-1g.zip"}) {
        const QByteArray bytes = ReadBytes(FixturesDir() + u"/repository/"_s + QLatin1String(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // Measured after the fixture is in memory, so that its own bytes do not count towards the
        // limit.
        const qint64 before = peakMegabytes();
        const QString message = ErrorMessage([&] { UnzipProjectBytes(bytes); });
        // Just the start of the message is fixed; the reason after it may differ between the two
        // archives.
        EXPECT_TRUE(message.startsWith(u"The project archive is damaged: its entry \"project.tvk\" "_s))
            << name << ": " << message.toStdString();
        EXPECT_LT(peakMegabytes() - before, 200) << name;
    }
    // A large real project stays well inside the bound.
    QString text = MakeProjectText(u"Big"_s, QString(), QString());
    QString body;
    // This makes about 1.5 million characters of very repetitive text. It compresses extremely
    // well, so it shows that a high compression ratio alone does not get an archive refused.
    for (int i = 0; i < 20000; ++i)
        body += u"<ENTITY><ID>%1</ID><NAME>Entity %1</NAME><COMMENT>c</COMMENT></ENTITY>\r\n"_s.arg(i);
    text.replace(u"</PROJECTSETTINGS>"_s, u"</PROJECTSETTINGS>"_s + body);
    EXPECT_EQ(UnzipProjectBytes(ZipProjectBytes(text)), text);
}

TEST(RepositoryFormat, FetchedTextGetsTheSettingsBlockInEveryProjectSettings)
{
    // The first settings element already holds a block with version 3 and the second is empty and
    // in lower case. Both must be found, and the old block must be replaced instead of gaining a
    // second one beside it.
    const QString text = u"<a><PROJECTSETTINGS>\r\n<REPOSITORYSETTINGS>\r\n<REPOSITORYVERSIONNUMBER>3</"
                         u"REPOSITORYVERSIONNUMBER>\r\n</REPOSITORYSETTINGS>\r\n<X>1</X></PROJECTSETTINGS>"
                         u"<projectsettings></projectsettings></a>"_s;
    const QString result = InsertRepositorySettings(text, 7, u"Read & update"_s, u"2026-01-02 03:04:05"_s);
    const QString block =
        u"<PROJECTSETTINGS>\r\n<REPOSITORYSETTINGS>\r\n<REPOSITORYVERSIONNUMBER>7</"
        u"REPOSITORYVERSIONNUMBER>\r\n"
        u"<REPOSITORYPROJECTPERMISSION>Read &amp; update</REPOSITORYPROJECTPERMISSION>\r\n"
        u"<REPOSITORYGETLATESTVERSIONDATE>2026-01-02 03:04:05</REPOSITORYGETLATESTVERSIONDATE>\r\n"
        u"</REPOSITORYSETTINGS>\r\n"_s;
    // The new block goes directly after the opening tag, which is rewritten in upper case while
    // the closing tag keeps its own. The line break that followed the old block stays, hence the
    // extra one before <X>.
    EXPECT_EQ(result,
              u"<a>"_s + block + u"\r\n<X>1</X></PROJECTSETTINGS>"_s + block + u"</projectsettings></a>"_s);
    EXPECT_FALSE(result.contains(u">3<"_s));
}

TEST(RepositoryFormat, LocalVersionNumberAndChangedMark)
{
    const QString folder = NewTempDir() + u'/';
    // Spaces around the number are ignored. A value that is no number, a closing tag ahead of the
    // opening one and an element left unclosed all give -1, the same answer as a file without the
    // element.
    const std::pair<QByteArray, int> cases[] = {
        {"<REPOSITORYVERSIONNUMBER> 7 </REPOSITORYVERSIONNUMBER>", 7},
        {"<REPOSITORYVERSIONNUMBER>seven</REPOSITORYVERSIONNUMBER>", -1},
        {"</REPOSITORYVERSIONNUMBER><REPOSITORYVERSIONNUMBER>7", -1},
        {"<REPOSITORYVERSIONNUMBER>7", -1},
        {"nothing", -1}};
    int n = 0;
    for (const auto& [content, number] : cases) {
        const QString file = folder + QString::number(++n) + u".tvk"_s;
        WriteBytes(file, content);
        EXPECT_EQ(ReadRepositoryVersionNumberFromFile(file), number) << content.constData();
    }
    EXPECT_EQ(ReadRepositoryVersionNumberFromFile(folder + u"missing.tvk"_s), -1);
    WriteBytes(folder + u"c.tvk"_s, "<A><REPOSITORYPROJECTCHANGED>1</REPOSITORYPROJECTCHANGED></A>");
    EXPECT_TRUE(IsRepositoryProjectChangedInFile(folder + u"c.tvk"_s));
    // This is the first file written by the loop above: it has a version number but no changed
    // mark, and a missing mark means unchanged.
    EXPECT_FALSE(IsRepositoryProjectChangedInFile(folder + u"1.tvk"_s));
}

TEST(RepositoryFormat, ProjectNameAndDescriptionComeFromCommonSettings)
{
    QString name, description;
    ReadProjectNameAndDescription(MakeProjectText(u"A &amp; B"_s, u"desc"_s), name, description);
    EXPECT_EQ(name, u"A & B"_s);
    EXPECT_EQ(description, u"desc"_s);
    // A project name outside the common settings is ignored. The name must also be emptied, or "A
    // & B" from the call before would pass for the name of this text.
    ReadProjectNameAndDescription(u"<PROJECTNAME>outside</PROJECTNAME>"_s, name, description);
    EXPECT_EQ(name, QString());
}

// Starts every test without stored connection settings and without a local repository on disk. The
// folder is removed in SetUp and not in TearDown, so files left by an interrupted run cannot reach
// the next test.
class LocalRepository : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryRootKey = u"SOFTWARE\\Corvanith\\Tarvik for Databases V9"_s;
        QSettings().remove(u"RepositoryDatabase"_s);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Corvanith"_s)
            .removeRecursively();
    }
    void TearDown() override { QSettings().remove(u"RepositoryDatabase"_s); }
    // A client of the local repository, prepared first, whose administrator "admin" starts with
    // the password "start".
    static void PrepareClient(TCRVRepository& Repository)
    {
        // This has to come before the settings are loaded: as long as the folder does not exist,
        // loading treats the local repository as not configured and returns an empty list.
        PrepareLocalRepository();
        LoadRepositoryConnectionSettings(Repository.ConnectionSettings);
        Repository.AdministratorUserName = u"admin"_s;
        Repository.InitialAdministratorPassword = HashRepositoryPassword(u"start"_s);
    }
};

TEST_F(LocalRepository, DefaultSettingsNameTheLocalRepository)
{
    EXPECT_TRUE(PrepareLocalRepository().isEmpty());
    EXPECT_TRUE(LocalRepositoryFolder.endsWith(u"/Corvanith/Repository/"_s));
    // The build ships the empty repository when it has the sqlite3 program to make it.
    if (QFile::exists(QCoreApplication::applicationDirPath() + u"/localrepositoryschema/"_s +
                      LocalRepositoryDatabaseFile))
        EXPECT_TRUE(QFile::exists(LocalRepositoryFolder + LocalRepositoryDatabaseFile));
    TCRVSettingsList settings;
    LoadRepositoryConnectionSettings(settings);
    EXPECT_EQ(settings.GetValue(u"DBID"_s), u"evalrepository"_s);
    EXPECT_EQ(settings.GetValue(u"databasedirectory"_s), LocalRepositoryFolder);
    EXPECT_EQ(settings.GetValue(u"WORKINGFOLDER"_s),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/');
    EXPECT_TRUE(IsLocalRepository(settings));

    QSettings registry;
    // The database id is recognised in any letter case. The working folder is trimmed and given
    // its closing slash, so "  /work/copies  " is read as "/work/copies/".
    registry.setValue(u"RepositoryDatabase/DBID"_s, u"EVALREPOSITORY"_s);
    registry.setValue(u"RepositoryDatabase/WORKINGFOLDER"_s, u"  /work/copies  "_s);
    registry.sync();
    LoadRepositoryConnectionSettings(settings);
    EXPECT_TRUE(IsLocalRepository(settings));
    EXPECT_EQ(settings.GetValue(u"WORKINGFOLDER"_s), u"/work/copies/"_s);

    // Without its folder the local repository counts as not configured.
    QDir(LocalRepositoryFolder).removeRecursively();
    // The list still holds the values of the previous load, so loading has to empty it first;
    // otherwise the old settings would make the missing repository look usable.
    LoadRepositoryConnectionSettings(settings);
    EXPECT_EQ(settings.Count(), 0);
}

TEST_F(LocalRepository, ServerSettingsAreTrimmedAndThePasswordIsNeverRead)
{
    QSettings registry;
    registry.setValue(u"RepositoryDatabase/DBID"_s, u"postgresql9"_s);
    registry.setValue(u"RepositoryDatabase/HOST"_s, u"  db.example  "_s);
    // A password that is present in the stored settings must not reach the connection settings,
    // while the host beside it is read and trimmed.
    registry.setValue(u"RepositoryDatabase/PASSWORD"_s, u"left-in-clear"_s);
    registry.sync();
    TCRVSettingsList settings;
    LoadRepositoryConnectionSettings(settings);
    EXPECT_EQ(settings.GetValue(u"HOST"_s), u"db.example"_s);
    EXPECT_EQ(settings.GetValue(u"PORT"_s), QString());
    EXPECT_EQ(settings.GetValue(u"PASSWORD"_s), QString());
    EXPECT_EQ(settings.GetValue(u"DBID"_s), u"postgresql9"_s);
    EXPECT_FALSE(IsLocalRepository(settings));
}

TEST_F(LocalRepository, ConnectsLogsInAndSurvivesItsMarkerBeingPrepared)
{
    TCRVRepository repository;
    PrepareClient(repository);
    repository.Connect();
    EXPECT_EQ(repository.RepositorySettings.GetValue(u"databaseversion"_s), u"1"_s);
    // The administrator is set up as "admin", so this login also shows that the letter case of a
    // user name does not matter.
    repository.Login(u"Admin"_s, u"start"_s);
    repository.AddProject(u"shop.tvk"_s, MakeProjectText(u"Shop"_s, QString()), u"first"_s);
    // The connection is closed before the file is read, so its bytes are settled and the
    // comparison below sees changes made by the preparation alone.
    repository.Disconnect();

    // A second start copies nothing over the user's repository.
    const QString marker = LocalRepositoryFolder + LocalRepositoryDatabaseFile;
    ASSERT_TRUE(QFile::exists(marker));
    const QByteArray before = ReadBytes(marker);
    EXPECT_TRUE(PrepareLocalRepository().isEmpty());
    EXPECT_EQ(ReadBytes(marker), before);
    repository.Connect();
    EXPECT_EQ(repository.GetLatestVersionNumber(u"shop.tvk"_s), 1);
}

// A repository action: the progress is shown before the connection and hidden after it, the
// connection goes whether the action succeeds, fails, or the connection itself fails.
TEST_F(LocalRepository, ActionsRunConnectedAndDisconnectWhateverHappens)
{
    TCRVRepository repository;
    PrepareClient(repository);
    QStringList shown;
    ShowRepositoryProgress = [&](const QString& Text) { shown << Text; };
    // The hook is global and its lambda refers to the local list. The guard resets it however the
    // test ends, so no later call can reach a list that is gone.
    const auto guard = qScopeGuard([] { ShowRepositoryProgress = nullptr; });
    bool connected = false;
    // The state is recorded inside the action because the connection is already gone when
    // RunConnected returns. The empty string at the end of the shown texts is the call that hides
    // the progress.
    RunConnected(
        &repository, [&] { connected = repository.Connection && repository.Connection->IsConnected(); },
        u"Working."_s);
    EXPECT_TRUE(connected);
    EXPECT_EQ(repository.Connection, nullptr);
    EXPECT_EQ(shown, QStringList({u"Working."_s, QString()}));

    shown.clear();
    EXPECT_THROW(RunConnected(
                     &repository, [] { throw ECRVError(u"failed"_s); }, u"Failing."_s),
                 ECRVError);
    EXPECT_EQ(repository.Connection, nullptr);
    EXPECT_EQ(shown, QStringList({u"Failing."_s, QString()}));

    // Without a progress text nothing is shown.
    shown.clear();
    RunConnected(&repository, [] {});
    EXPECT_TRUE(shown.isEmpty());

    // A connection that fails after its database opened does not stay open.
    TCRVRepository newer;
    LoadRepositoryConnectionSettings(newer.ConnectionSettings);
    // Marks the repository with version 99 through a complete action, so the change is stored and
    // that connection closed before the second client connects. The second client can open the
    // database but then has to refuse its version.
    RunConnected(&repository, [&] {
        repository.Connection->Execute(
            u"update tvkrepo_settings set settingvalue='99' where settingname='databaseversion'"_s);
    });
    bool ran = false;
    EXPECT_THROW(RunConnected(
                     &newer, [&] { ran = true; }, u"Connecting."_s),
                 ECRVError);
    EXPECT_FALSE(ran);
    EXPECT_EQ(newer.Connection, nullptr);
    EXPECT_EQ(shown, QStringList({u"Connecting."_s, QString()}));
}
