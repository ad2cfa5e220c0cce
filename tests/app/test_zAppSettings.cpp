/*
 * Checks that the application's global option variables and the settings store agree after
 * LoadApplicationSettings and SaveApplicationSettings. Each test begins with an empty store and a
 * fixed product version, and reaches the store directly through Put and Get. The variables are not
 * reset between tests, so a test gives them telling values before a load. FirstRun ties the two
 * calls together: a load sets it when the stored version is absent or different, and while it is
 * true a save writes no options, so tests that save clear it first.
 */
#include "app/zAppSettings.h"
#include "model/zPackages.h"
#include "foundation/zEditor.h"
#include "model/zRelationship.h"
#include "foundation/zGlobals.h"
#include "foundation/zMiscUtils.h"
#include "tests/app/AppTestSupport.h"

#include <QFile>

#include <sys/stat.h>

using namespace AppTest;

namespace {

class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryRootKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");
        ProductVersion = QStringLiteral("V9.2.1");
        ClearSettingsStore();
        SetBatchMode(true);
    }
    void TearDown() override { ResetBatchMode(); }
    static void Put(const QString& Key, const QVariant& Value)
    {
        // Each call opens the store anew; sync() puts the value out at once, so that the next
        // reader sees it.
        QSettings store = SettingsStore();
        store.setValue(Key, Value);
        store.sync();
    }
    static QVariant Get(const QString& Key) { return SettingsStore().value(Key); }
};

} // namespace

TEST_F(AppSettingsTest, AFirstStartPutsNewPackagesIntoTheUsersDataFolder)
{
    // The folder is a global variable that other tests use too, so it is kept here and put back at
    // the end.
    const QString userData = UserDataFolder;
    UserDataFolder = TarvikTest::NewTempDir() + QStringLiteral("/data/");
    LoadApplicationSettings();
    EXPECT_EQ(PackagesBaseFolder, UserDataFolder + QStringLiteral("packages/"));
    UserDataFolder = userData;
}

TEST_F(AppSettingsTest, AFirstStartTakesEveryDefaultAndWritesTheApplicationKey)
{
    // Values unlike the defaults, so a load that left a variable alone would show: GridSize must
    // go from 77 to 30.
    DisplayGrid = true;
    GridSize = 77;
    FKColumnNameTemplate = QStringLiteral("x");
    DataDirectory = QStringLiteral("/nowhere/");
    // Without a user data folder the packages stay in the program's folder.
    const QString userData = UserDataFolder;
    UserDataFolder.clear();
    LoadApplicationSettings();
    UserDataFolder = userData;

    EXPECT_TRUE(FirstRun);
    EXPECT_EQ(FirstRunModel, QStringLiteral("online-shop.tvk"));
    EXPECT_FALSE(DisplayGrid);
    EXPECT_TRUE(DisplayPageDividers);
    EXPECT_EQ(GridSize, 30);
    EXPECT_EQ(GridPointColor, 0);
    EXPECT_EQ(SortAttributesOrder, QStringLiteral("PRU"));
    EXPECT_TRUE(ConfirmDeletions);
    EXPECT_FALSE(AutoOpen);
    EXPECT_TRUE(DisplaySchemaNamesInObjectBrowser);
    EXPECT_EQ(FKColumnNameTemplate, QStringLiteral("%columnname%"));
    EXPECT_EQ(NameConflictResolution, 0);
    EXPECT_TRUE(FKPropagateOnDelete);
    EXPECT_TRUE(AutoCreateFK);
    EXPECT_FALSE(UseAppFont);
    EXPECT_EQ(DataDirectory, GetApplicationFolder() + QStringLiteral("dbmstemplates/"));
    EXPECT_EQ(PackagesBaseFolder, GetApplicationFolder() + QStringLiteral("packages/"));
    EXPECT_EQ(LogFilesDirectory, GetPersonalFolder() + QStringLiteral("/"));
    // Nothing was saved here; the load itself writes the version and the installation folder.
    EXPECT_EQ(Get(QStringLiteral("Application/appversionnumber")).toString(), QStringLiteral("V9.2.1"));
    EXPECT_EQ(Get(QStringLiteral("Application/installdir")).toString(), GetApplicationFolder());
}

TEST_F(AppSettingsTest, NothingIsWrittenWhileTheFirstStartIsNotOver)
{
    LoadApplicationSettings();
    ASSERT_TRUE(FirstRun);
    GridSize = 55;
    SaveApplicationSettings();
    // The key must be absent altogether, not merely hold another value.
    EXPECT_FALSE(Get(QStringLiteral("Options/gridsize")).isValid());
}

TEST_F(AppSettingsTest, SavedValuesComeBackOnTheNextStart)
{
    LoadApplicationSettings();
    // The load from an empty store has set this to true, and the save below would then write
    // nothing.
    FirstRun = false;
    DisplayGrid = true;
    GridSize = 40;
    GridPointColor = 0x123456;
    NameConflictResolution = 1;
    FKColumnNameTemplate = QStringLiteral("fk_%columnname%");
    DataDirectory = QStringLiteral("/data/tarvik/");
    LastFolder = QStringLiteral("/home/me/models/");
    SearchText = QStringLiteral("cust");
    SearchCaseSensitive = true;
    CodeEditorOptions = QStringLiteral("TabStops=4");
    UseAppFont = true;
    AppFont.SetName(QStringLiteral("Liberation Serif"));
    AppFont.SetSize(11);
    SaveApplicationSettings();

    EXPECT_EQ(Get(QStringLiteral("Options/nameconflictresolution")).toInt(), 1);
    // Switches are stored as the numbers 0 and 1.
    EXPECT_EQ(Get(QStringLiteral("Options/displaygrid")).toInt(), 1);

    // Every variable is spoiled, so that the values checked after the load can only have come from
    // the store.
    DisplayGrid = false;
    GridSize = 0;
    GridPointColor = 0;
    NameConflictResolution = 0;
    FKColumnNameTemplate.clear();
    DataDirectory.clear();
    LastFolder.clear();
    SearchText.clear();
    SearchCaseSensitive = false;
    CodeEditorOptions.clear();
    UseAppFont = false;
    AppFont.SetName(QStringLiteral("Other"));
    LoadApplicationSettings();

    EXPECT_FALSE(FirstRun);
    EXPECT_TRUE(DisplayGrid);
    EXPECT_EQ(GridSize, 40);
    EXPECT_EQ(GridPointColor, 0x123456);
    EXPECT_EQ(NameConflictResolution, 1);
    EXPECT_EQ(FKColumnNameTemplate, QStringLiteral("fk_%columnname%"));
    EXPECT_EQ(DataDirectory, QStringLiteral("/data/tarvik/"));
    EXPECT_EQ(LastFolder, QStringLiteral("/home/me/models/"));
    EXPECT_EQ(SearchText, QStringLiteral("cust"));
    EXPECT_TRUE(SearchCaseSensitive);
    EXPECT_EQ(CodeEditorOptions, QStringLiteral("TabStops=4"));
    EXPECT_TRUE(UseAppFont);
    EXPECT_EQ(AppFont.Name(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(AppFont.Size(), 11);
}

// Settings that hold what the store holds already leave the store's file as it is (every close,
// and every batch run, saves them); a changed one is written.
TEST_F(AppSettingsTest, UnchangedSettingsLeaveTheStoreUntouched)
{
    LoadApplicationSettings();
    FirstRun = false;
    GridSize = 40;
    // Comma, space and quotes are characters that the store has to escape; the same text must come
    // back at the end.
    LastFolder = QStringLiteral("/home/me/models, \"old\"/");
    SaveApplicationSettings();
    const QString file = SettingsStore().fileName();
    // Gives the file's inode number, or -1 if the file cannot be examined. A store that is
    // replaced by a new file gets another number even when the text is the same, which comparing
    // the bytes alone would miss.
    const auto identity = [&file] {
        struct stat info = {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? qint64(info.st_ino) : qint64(-1);
    };
    const qint64 written = identity();
    ASSERT_GE(written, 0);
    const QByteArray text = TarvikTest::ReadBytes(file);

    LoadApplicationSettings();
    SaveApplicationSettings();
    EXPECT_EQ(identity(), written) << "the store was written again";
    EXPECT_EQ(TarvikTest::ReadBytes(file), text);

    GridSize = 41;
    // One changed value, 40 to 41, is enough to have the store written.
    SaveApplicationSettings();
    EXPECT_EQ(Get(QStringLiteral("Options/gridsize")).toInt(), 41);
    LoadApplicationSettings();
    EXPECT_EQ(GridSize, 41);
    EXPECT_EQ(LastFolder, QStringLiteral("/home/me/models, \"old\"/"));
}

TEST_F(AppSettingsTest, AnotherVersionMakesTheStartAFirstOneAndKeepsTheOptions)
{
    Put(QStringLiteral("Application/appversionnumber"), QStringLiteral("V9.1.0"));
    // Says that the first run is over, yet the older version beside it must still make FirstRun
    // true.
    Put(QStringLiteral("Application/firstrun"), 0);
    Put(QStringLiteral("Options/gridsize"), 50);
    Put(QStringLiteral("Options/datadirectory"), QStringLiteral("/kept"));
    LoadApplicationSettings();
    EXPECT_TRUE(FirstRun);
    EXPECT_EQ(GridSize, 50);
    // The folders are read: the program ran for this user before.
    EXPECT_EQ(DataDirectory, QStringLiteral("/kept/"));
    EXPECT_EQ(Get(QStringLiteral("Application/appversionnumber")).toString(), QStringLiteral("V9.2.1"));
    // Rewritten with the value just read; the variable is what makes the start a first one.
    EXPECT_EQ(Get(QStringLiteral("Application/firstrun")).toInt(), 0);
}

TEST_F(AppSettingsTest, FoldersOfAFirstEverStartAreNotReadAndEveryFolderEndsWithASeparator)
{
    Put(QStringLiteral("Options/datadirectory"), QStringLiteral("/stored"));
    LoadApplicationSettings();
    // The store holds no version yet, so the stored folder is passed over in favour of the
    // default.
    EXPECT_EQ(DataDirectory, DefaultDataDirectory());

    Put(QStringLiteral("Options/logfilesdirectory"), QStringLiteral("C:\\logs"));
    Put(QStringLiteral("Options/packagesdirectory"), QStringLiteral("/p"));
    // The load above has written the version, so this one reads the folders. It also adds the
    // missing separator and turns backslashes round: "C:\logs" becomes "C:/logs/".
    LoadApplicationSettings();
    EXPECT_EQ(DataDirectory, QStringLiteral("/stored/"));
    EXPECT_EQ(LogFilesDirectory, QStringLiteral("C:/logs/"));
    EXPECT_EQ(PackagesBaseFolder, QStringLiteral("/p/"));
}

TEST_F(AppSettingsTest, AValueThatCannotBeReadStopsOnlyItsGroup)
{
    LoadApplicationSettings();
    Put(QStringLiteral("Options/gridpointcolor"), QStringLiteral("red"));
    Put(QStringLiteral("Options/displaygrid"), 1);
    // This is the value that ends the reading of the group: displaygrid comes before it and is
    // taken, autoopen comes after it and is not.
    Put(QStringLiteral("Options/gridsize"), QStringLiteral("many"));
    Put(QStringLiteral("Options/autoopen"), 1);
    Put(QStringLiteral("Search/text"), QStringLiteral("found"));
    GridPointColor = 7;
    AutoOpen = false;
    QStringList messages;
    messages = MessagesOf([] { LoadApplicationSettings(); });
    EXPECT_EQ(messages, QStringList{QStringLiteral("Problem reading options from registry.")});
    // Read before the bad value; the values after it keep theirs; the next group is read.
    EXPECT_TRUE(DisplayGrid);
    EXPECT_FALSE(AutoOpen);
    EXPECT_EQ(SearchText, QStringLiteral("found"));

    // With a readable size the group is read to its end, so autoopen now arrives, although the
    // colour is still "red".
    Put(QStringLiteral("Options/gridsize"), 20);
    messages = MessagesOf([] { LoadApplicationSettings(); });
    EXPECT_TRUE(messages.isEmpty());
    // A grid colour that is no number is skipped on its own.
    EXPECT_EQ(GridPointColor, 7);
    EXPECT_TRUE(AutoOpen);
}

TEST_F(AppSettingsTest, AnApplicationFontThatCannotBeReadIsSkipped)
{
    LoadApplicationSettings();
    AppFont.SetName(QStringLiteral("Keep"));
    // Only the colour field is unreadable, but the font is then rejected as a whole: the name
    // stays "Keep", and no message appears.
    Put(QStringLiteral("Options/appfont"), QStringLiteral("Liberation Sans,9,B,0,notacolour,0"));
    EXPECT_TRUE(MessagesOf([] { LoadApplicationSettings(); }).isEmpty());
    EXPECT_EQ(AppFont.Name(), QStringLiteral("Keep"));
}

TEST_F(AppSettingsTest, StoredVersionDiffersAlsoWhenThereIsNone)
{
    // The function takes the full registry path with backslashes, while Put names the same group
    // by its path inside the store.
    const QString key = RegistryRootKey + QStringLiteral("\\Application");
    // The store is empty here, and a missing version counts as a different one.
    EXPECT_TRUE(StoredVersionDiffers(key, QStringLiteral("V9.2.1")));
    Put(QStringLiteral("Application/appversionnumber"), QStringLiteral("V9.2.1"));
    EXPECT_FALSE(StoredVersionDiffers(key, QStringLiteral("V9.2.1")));
    EXPECT_TRUE(StoredVersionDiffers(key, QStringLiteral("V9.3")));
}
