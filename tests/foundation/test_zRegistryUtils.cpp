/*
 * Checks registry-style settings kept in a file and the registration of a file type on a
 * freedesktop system. Backslash-separated keys are turned into settings groups relative to the
 * global RegistryRootKey, and values are then written, reopened and read with defaults. The
 * fixture sets that root and empties the store before each test, so no test depends on another's
 * values. The file type test reads back the generated MIME and desktop files and checks their
 * exact lines.
 */
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zRegistryUtils.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString Root = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");

class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root must be set before the store is opened, because keys are resolved against it.
        RegistryRootKey = Root;
        OpenRegistryKey(QString())->clear();
    }
    void TearDown() override { RegistryRootKey.clear(); }
};

TEST_F(Registry, KeysBecomeGroupsBelowTheRootKey)
{
    EXPECT_EQ(RegistryKeyToGroup(Root + QStringLiteral("\\Forms\\frmAbout")),
              QStringLiteral("Forms/frmAbout"));
    // The root is matched without regard to case, and a trailing backslash is dropped.
    EXPECT_EQ(RegistryKeyToGroup(Root.toUpper() + QStringLiteral("\\MRU\\")), QStringLiteral("MRU"));
    EXPECT_EQ(RegistryKeyToGroup(Root), QString());
    // The root matches only as a whole key. Here " V10" continues its last part, so the key counts
    // as unrelated and keeps its full path, with slashes in place of backslashes.
    EXPECT_EQ(RegistryKeyToGroup(Root + QStringLiteral(" V10\\X")),
              QStringLiteral("SOFTWARE/Corvanith/Tarvik for Databases V9 V10/X"));
    // The store lives in the test's folder, never in the user's settings.
    EXPECT_TRUE(OpenRegistryKey(Root)->fileName().startsWith(TarvikTest::RunTempDir()));
}

TEST_F(Registry, StringsAreWrittenAndReadWithDefaults)
{
    const QString key = Root + QStringLiteral("\\Options");
    WriteRegString(key, QStringLiteral("lastdirectory"), QStringLiteral("/home/u/models/"));
    QString value;
    ReadRegString(key, QStringLiteral("lastdirectory"), QStringLiteral("def"), value);
    EXPECT_EQ(value, QStringLiteral("/home/u/models/"));
    ReadRegString(key, QStringLiteral("absent"), QStringLiteral("def"), value);
    EXPECT_EQ(value, QStringLiteral("def"));
    ReadRegString(Root + QStringLiteral("\\Nowhere"), QStringLiteral("lastdirectory"), QString(), value);
    EXPECT_EQ(value, QString());

    const auto open = OpenRegistryKey(key);
    EXPECT_EQ(ReadRegStringDef(*open, QStringLiteral("lastdirectory"), QString()),
              QStringLiteral("/home/u/models/"));
    EXPECT_EQ(open->group(), QStringLiteral("Options"));
}

TEST_F(Registry, TypedValuesReadOrRefuse)
{
    const QString key = Root + QStringLiteral("\\Options");
    WriteRegString(key, QStringLiteral("one"), QStringLiteral("1"));
    WriteRegString(key, QStringLiteral("zero"), QStringLiteral("0"));
    WriteRegString(key, QStringLiteral("five"), QStringLiteral("-5"));
    WriteRegString(key, QStringLiteral("word"), QStringLiteral("abc"));
    {
        const auto open = OpenRegistryKey(key);
        open->setValue(QStringLiteral("flag"), true);
        open->sync();
    }
    const auto open = OpenRegistryKey(key); // read back from the file, where every value is text
    EXPECT_TRUE(ReadRegBoolDef(*open, QStringLiteral("one"), false));
    EXPECT_FALSE(ReadRegBoolDef(*open, QStringLiteral("zero"), true));
    // Any number other than zero reads as true, so -5 does too.
    EXPECT_TRUE(ReadRegBoolDef(*open, QStringLiteral("five"), false));
    EXPECT_TRUE(ReadRegBoolDef(*open, QStringLiteral("flag"), false));
    EXPECT_TRUE(ReadRegBoolDef(*open, QStringLiteral("absent"), true));
    EXPECT_EQ(ReadRegIntegerDef(*open, QStringLiteral("five"), 0), -5);
    EXPECT_EQ(ReadRegIntegerDef(*open, QStringLiteral("absent"), 42), 42);
    // The default stands in for a missing value only. Text that is present but not numeric raises
    // ECRVError, so a damaged setting is not silently replaced.
    EXPECT_THROW(ReadRegBoolDef(*open, QStringLiteral("word"), false), ECRVError);
    EXPECT_THROW(ReadRegIntegerDef(*open, QStringLiteral("word"), 0), ECRVError);
}

TEST(FileType, RegistersAMimeTypeAndADesktopEntryInTheUserDataFolder)
{
    // ProductName is global and ends up in the desktop entry's Name line. It is cleared straight
    // after the call so that later tests do not see it.
    ProductName = QStringLiteral("Tarvik for Databases");
    RegisterFileType(QStringLiteral(".tvk"), QStringLiteral("Tarvik Project File"));
    ProductName.clear();

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Stops before any file is read if the data folder lies outside the temporary folder of this
    // run.
    ASSERT_TRUE(dataHome.startsWith(TarvikTest::RunTempDir()));
    EXPECT_EQ(FileTypeMimeName(QStringLiteral("Tarvik Project File")),
              QStringLiteral("application/x-tarvik-project-file"));

    const QString mime = QString::fromUtf8(
        TarvikTest::ReadBytes(dataHome + QStringLiteral("/mime/packages/x-tarvik-project-file.xml")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<mime-type type=\"application/x-tarvik-project-file\">")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<comment>Tarvik Project File</comment>")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.tvk\"/>")));

    const QString program = QCoreApplication::applicationFilePath();
    const QString desktopId = QFileInfo(program).completeBaseName() + QStringLiteral(".desktop");
    const QString entry =
        QString::fromUtf8(TarvikTest::ReadBytes(dataHome + QStringLiteral("/applications/") + desktopId));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The surrounding line breaks make sure that the whole line matches. arg replaces just the
    // numbered marker, so %f stays in the text, where the desktop entry standard uses it for the
    // opened file.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"%1\" %f\n").arg(program))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-tarvik-project-file;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName=Tarvik for Databases\n")));
}

} // namespace
