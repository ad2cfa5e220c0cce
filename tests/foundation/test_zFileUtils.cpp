/*
 * Checks the file routines against real files in new temporary folders, mostly by the exact bytes
 * left on disk. Text routines are held to their rules for line ends, the saving routines to
 * leaving the old file in place until the new one is complete, and range reads and searches to
 * exact offsets. Two fixtures clear the globals their tests change: the handler that answers
 * questions, and the product texts from which data folder and update page names are built.
 */
#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using TarvikTest::NewTempDir;
using TarvikTest::ReadBytes;
using TarvikTest::WriteBytes;

namespace {

// Expects Folder without a slash at its end, as NewTempDir returns it, and a plain Latin-1 name.
QString Join(const QString& Folder, const char* Name)
{
    return Folder + QLatin1Char('/') + QLatin1String(Name);
}

// ---- Whole files and lines

TEST(FileLines, LoadTextFileEndsEveryLineWithCRLF)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "a.txt");
    // The old content shows that a missing file empties the text, and neither leaves it alone nor
    // raises an error.
    QString text = QStringLiteral("stale");
    LoadTextFile(Join(dir, "missing.txt"), text);
    EXPECT_EQ(text, QString());

    // The last line has no end in the file and gets one in the text.
    WriteBytes(file, "a\nb");
    LoadTextFile(file, text);
    EXPECT_EQ(text, QStringLiteral("a\r\nb\r\n"));

    // The byte E9 before a carriage return is no valid UTF-8, so the file is read by the code
    // page. A lone carriage return ends a line just as CRLF does, which makes two lines.
    WriteBytes(file, "caf\xe9\rx\r\n"); // Windows-1252
    LoadTextFile(file, text);
    EXPECT_EQ(text, QStringLiteral("caf\u00e9\r\nx\r\n"));
}

TEST(FileLines, SaveStringAndEmptyFileReplaceTheFile)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "s.txt");
    // Longer than what is saved next, so a file that was overwritten without being cut would show
    // its old tail.
    WriteBytes(file, "old content that is longer");
    SaveStringToFile(QString(), file);
    // An empty string still counts as one line, so the file holds a bare line end and is not
    // empty.
    EXPECT_EQ(ReadBytes(file), QByteArray("\r\n"));
    SaveStringToFile(QStringLiteral("x\ny"), file);
    // Only the end of the text gets CRLF; the line feed inside is written as it is, unlike in
    // CopyTextFile.
    EXPECT_EQ(ReadBytes(file), QByteArray("x\ny\r\n"));
    CreateEmptyFile(file);
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST(FileLines, CopyTextFileWritesCRLFAndNeedsTheSource)
{
    const QString dir = NewTempDir();
    WriteBytes(Join(dir, "src.txt"), "one\ntwo");
    CopyTextFile(Join(dir, "src.txt"), Join(dir, "dst.txt"));
    EXPECT_EQ(ReadBytes(Join(dir, "dst.txt")), QByteArray("one\r\ntwo\r\n"));
    // The source has to be found before the destination is touched, or the earlier copy would be
    // lost to a failed call.
    EXPECT_THROW(CopyTextFile(Join(dir, "none.txt"), Join(dir, "dst.txt")), ECRVError);
    EXPECT_EQ(ReadBytes(Join(dir, "dst.txt")), QByteArray("one\r\ntwo\r\n"));
}

TEST(FileLines, AppendRoutinesCreateAndAppend)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "app.txt");
    AppendTextToFile(file, QStringLiteral("a"));
    AppendTextToFile(file, QStringLiteral("b\n"));
    // AppendTextToFile adds no line end: "a" and "b\n" join to one line. The first call also
    // creates the file.
    EXPECT_EQ(ReadBytes(file), QByteArray("ab\n"));
    AppendLinesToFile(file, QStringLiteral("x\ny"));
    // An empty text has no lines and leaves the file as it is.
    AppendLinesToFile(file, QString());
    EXPECT_EQ(ReadBytes(file), QByteArray("ab\nx\r\ny\r\n"));
    // In a list, by contrast, an empty string is a line, hence the second CRLF at the end.
    AppendLinesToFileStream(file, {QStringLiteral("p"), QString()});
    EXPECT_EQ(ReadBytes(file), QByteArray("ab\nx\r\ny\r\np\r\n\r\n"));
}

TEST(FileLines, AppendLogLineAddsATimeStampedLine)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "log.txt");
    AppendLogLine(file, QStringLiteral("started"));
    // Anchored at both ends, so the file may hold this one line, its CRLF included, and nothing
    // else.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d [0-2]\\d:[0-5]\\d:[0-5]\\d started\r\n$"));
    EXPECT_TRUE(stamp.match(QString::fromUtf8(ReadBytes(file))).hasMatch()) << ReadBytes(file).constData();

    // Line feeds and an unfinished last line. The old lines must be closed first, or the new entry
    // would run on behind "lines".
    WriteBytes(file, "old\nlines");
    AppendLogLine(file, QStringLiteral("next"));
    const QStringList lines = TextToStringList(QString::fromUtf8(ReadBytes(file)));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("lines"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" next")));
    // The earlier lines come out with CRLF as well, so the log ends up with one kind of line end.
    EXPECT_TRUE(ReadBytes(file).startsWith("old\r\nlines\r\n"));
}

// ---- Saving never destroys

TEST(SafeSave, AFailedWriteLeavesTheOldFile)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "project.tvk");
    WriteBytes(file, "precious");
    // The callback fails after part of the data is out. Its own exception has to reach the caller,
    // and the file must still hold the old bytes.
    EXPECT_THROW(WriteFileSafely(file,
                                 [](QIODevice& Out) {
                                     Out.write("half written");
                                     throw ECRVError(QStringLiteral("disk full"));
                                 }),
                 ECRVError);
    EXPECT_EQ(ReadBytes(file), QByteArray("precious"));
    // Looks for leftovers of the broken write; hidden entries are included, because a temporary
    // file could have such a name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("project.tvk")});

    const QString message =
        TarvikTest::ErrorMessage([&] { SaveBytesToFile(Join(dir, "no/such/folder.txt"), "x"); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \""))) << message.toStdString();

    SaveBytesToFile(file, "new");
    EXPECT_EQ(ReadBytes(file), QByteArray("new"));
}

// The bytes of the joined and encoded text, also for lines that end inside a surrogate pair
// and for more lines than one block holds.
TEST(SafeSave, ALinesWriterWritesTheBytesOfTheWholeText)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "create.sql");
    // Together the two halves form one character outside the basic plane; alone, neither is valid
    // text.
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    // No line at all and one empty line give different files. The fourth list ends a line with a
    // high half and starts the next with a low one: the line end between them must keep them from
    // being joined into a character. The last list has three million characters, enough to fill
    // more than one block.
    const QStringList cases[] = {
        {},
        {QString()},
        {QStringLiteral("CREATE TABLE \"Straße\""), QString(), QStringLiteral("€ 10"),
         QString(high) + QString(low) + QStringLiteral(" smile")},
        {QStringLiteral("cut ") + QString(high), QString(low) + QStringLiteral(" after"), QString(low),
         QString(high)},
        QStringList(3000, QString(1000, QChar(u'é'))),
    };
    for (const QStringList& lines : cases) {
        // The same file serves all cases, so each Commit also has to replace what the case before
        // it left.
        TSafeLinesWriter writer(file);
        for (const QString& line : lines)
            writer.WriteLine(line);
        writer.Commit();
        // The yardstick joins the lines first and encodes them in one piece; writing line by line
        // must not differ from it in a single byte.
        EXPECT_EQ(ReadBytes(file), EncodeFileText(StringListText(lines))) << lines.size();
    }
}

TEST(SafeSave, ALinesWriterReplacesTheFileOnlyOnCommit)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "create.sql");
    WriteBytes(file, "old script");
    {
        // Lives in a block of its own, so it is destroyed without a Commit, and the written line
        // must vanish with it.
        TSafeLinesWriter writer(file);
        writer.WriteLine(QStringLiteral("new script"));
        EXPECT_EQ(ReadBytes(file), QByteArray("old script"));
    }
    EXPECT_EQ(ReadBytes(file), QByteArray("old script"));
    // The abandoned writer leaves no temporary file beside the old script either.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("create.sql")});

    // Neither creating the writer nor writing a line may raise the error here, as both stand
    // outside ErrorMessage. It comes out at Commit.
    TSafeLinesWriter missing(Join(dir, "no/such/folder.sql"));
    missing.WriteLine(QStringLiteral("x"));
    const QString message = TarvikTest::ErrorMessage([&] { missing.Commit(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \""))) << message.toStdString();
}

// ---- Byte ranges and searches

TEST(FileRanges, ReadFileBytesIsInclusiveAndStopsAtTheEnd)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "r.txt");
    WriteBytes(file, "0123456789");
    // Both ends belong to the range: 2 to 4 are three bytes.
    EXPECT_EQ(ReadFileBytes(file, 2, 4), QStringLiteral("234"));
    EXPECT_EQ(ReadFileBytes(file, 8, 20), QStringLiteral("89"));
    // Offset 10 is just past the last byte, which gives an empty text and no error; so does an end
    // that lies before the start.
    EXPECT_EQ(ReadFileBytes(file, 10, 12), QString());
    EXPECT_EQ(ReadFileBytes(file, 5, 4), QString());
    EXPECT_EQ(ReadFileBytes(Join(dir, "missing.txt"), 5, 4), QString()); // the file is not looked at

    // With a range that is not empty the file has to be opened, so now its absence is an error.
    const QString missing = Join(dir, "missing.txt");
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { ReadFileBytes(missing, 0, 1); }),
              QStringLiteral("File \"%1\" does not exist.").arg(missing));
}

// A large range is read in parts side by side; what comes back, and where the file stands after,
// are those of QIODevice::read.
TEST(FileRanges, ReadFromFileReadsAsTheDevice)
{
    const QString file = Join(NewTempDir(), "large.bin");
    // 20 MiB and 7 bytes: large, and no multiple of a round block size, so the last part is a
    // short one. The loop below gives every byte its value.
    QByteArray bytes(20 * 1024 * 1024 + 7, Qt::Uninitialized);
    // The quotient adds a shift every 4099 bytes, so the pattern does not merely repeat: byte 0 is
    // 0, byte 1 is 131, byte 4099 is 81. A part put in the wrong place would show.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 4099) % 251);
    WriteBytes(file, bytes);
    // A small read, one from an odd offset to the exact end, a large one in the middle, one that
    // asks for 1024 bytes more than remain, and one that starts at the end.
    const struct
    {
        qint64 Start;
        qint64 Length;
    } ranges[] = {{0, 16},
                  {3, bytes.size() - 3},
                  {12345, 17 * 1024 * 1024 + 1},
                  {1024, bytes.size()},
                  {bytes.size(), 10}};
    for (const auto& range : ranges) {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(in.seek(range.Start));
        const QByteArray read = ReadFromFile(in, range.Length);
        // Compared as a condition, since EXPECT_EQ would print both arrays of many megabytes on a
        // failure.
        EXPECT_TRUE(read == bytes.mid(range.Start, range.Length)) << range.Start << " " << range.Length;
        // For the range that starts at 1024 and asks for the whole size, this is the size of the
        // file, not 1024 beyond it.
        const qint64 end = qMin<qint64>(range.Start + range.Length, bytes.size());
        EXPECT_EQ(in.pos(), end) << range.Start;
        // Reads on from there, to prove that the device really continues at that place and does
        // not just report it.
        EXPECT_EQ(in.read(4), bytes.mid(end, 4)) << range.Start;
    }
}

TEST(FileRanges, FindTextInFileFindsMatchesAcrossBlocks)
{
    const QString dir = NewTempDir();
    const QString file = Join(dir, "f.tvk");
    const QByteArray tag = "<FILEFORMATVERSION>60";
    WriteBytes(file, QByteArray(100, 'x') + tag + QByteArray(50, 'y'));
    EXPECT_EQ(FindTextInFile(file, QString::fromLatin1(tag), 0), 100);
    // A match that begins exactly at the start offset counts; one byte further, at 101, it is
    // missed.
    EXPECT_EQ(FindTextInFile(file, QString::fromLatin1(tag), 100), 100);
    EXPECT_EQ(FindTextInFile(file, QString::fromLatin1(tag), 101), -1);
    EXPECT_EQ(FindTextInFile(file, QString(), 0), -1);
    // A missing file gives -1, the same as no match, and raises no error.
    EXPECT_EQ(FindTextInFile(Join(dir, "none"), QStringLiteral("x"), 0), -1);
    EXPECT_EQ(FindTextInFile(file, QStringLiteral("<fileformatversion>"), 0), -1); // exact bytes

    // A match that straddles the 2048-byte blocks, and one that begins inside a partial match.
    WriteBytes(file, QByteArray(2040, 'a') + "aaab" + QByteArray(3000, 'c') + "END");
    // Bytes 0 to 2042 are "a" and the "b" is at 2043, so the match starts at 2041. After a failed
    // partial match the search may move on by one byte only, or it would skip this start.
    EXPECT_EQ(FindTextInFile(file, QStringLiteral("aab"), 0), 2041);
    EXPECT_EQ(FindTextInFile(file, QStringLiteral("aab"), 2042), -1);
    // The result counts from the beginning of the file, not from the start offset 3.
    EXPECT_EQ(FindTextInFile(file, QStringLiteral("END"), 3), 2044 + 3000);
}

// ---- Names and folders

TEST(FileNames, FolderAndBareNameParts)
{
    // A path with the folder and the bare name expected from it.
    struct Case
    {
        const char *path, *folder, *bare;
    };
    // The folder keeps its last separator, slash or backslash, and is empty when there is none.
    // Only the last extension is cut, so "b.c.txt" gives "b.c". In ".hidden" everything counts as
    // extension and the bare name is empty.
    const Case cases[] = {
        {"/a/b.c.txt", "/a/", "b.c"},         {"name.txt", "", "name"},  {"/a/b/", "/a/b/", ""},
        {"c:\\a\\noext", "c:\\a\\", "noext"}, {"/x/.hidden", "/x/", ""}, {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFolderPart(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(ExtractBareFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.bare)) << c.path;
    }
    // An empty path stays empty; a separator added here would turn it into the root folder.
    // Despite its name the routine appends a slash.
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(LocalPath(QStringLiteral("c:\\a\\b.tvk")), QStringLiteral("c:/a/b.tvk"));
    EXPECT_EQ(ResolveToDocumentsFolder(QStringLiteral("/a/b.db")), QStringLiteral("/a/b.db"));
    // A bare name is placed in the documents folder, while a path with a folder passes through
    // unchanged.
    EXPECT_EQ(ResolveToDocumentsFolder(QStringLiteral("b.db")),
              GetPersonalFolder() + QStringLiteral("/b.db"));
}

TEST(FileNames, MakeUniqueFileNameStartsAtOneAndSkipsTakenNames)
{
    const QString dir = NewTempDir();
    EXPECT_EQ(MakeUniqueFileName(dir, QStringLiteral("report"), QStringLiteral(".html")),
              Join(dir, "report1.html"));
    WriteBytes(Join(dir, "report1.html"), "x");
    QDir(dir).mkdir(QStringLiteral("report2.html")); // a folder takes the name as well
    // The folder is given with a slash this time, and the result must not contain two.
    EXPECT_EQ(MakeUniqueFileName(dir + QLatin1Char('/'), QStringLiteral("report"), QStringLiteral(".html")),
              Join(dir, "report3.html"));
    // A link that leads nowhere is no free name: a writer would follow it.
    ASSERT_TRUE(QFile::link(Join(dir, "nowhere.html"), Join(dir, "report3.html")));
    // QFile::exists follows links and reports a dangling one as absent, so the link itself has to
    // be looked for.
    EXPECT_EQ(MakeUniqueFileName(dir, QStringLiteral("report"), QStringLiteral(".html")),
              Join(dir, "report4.html"));
}

TEST(FileNames, CreateUniqueFileMakesAPrivateEmptyFileAndSkipsEveryEntryOfTheName)
{
    const QString dir = NewTempDir();
    const QString other = NewTempDir();
    // Names 1 to 4 are taken in four ways: by a file, a link to a file, a link to nothing and a
    // folder. The first free number is therefore 5.
    WriteBytes(Join(dir, "s1.tmp"), "theirs");
    WriteBytes(Join(other, "target"), "linked");
    ASSERT_TRUE(QFile::link(Join(other, "target"), Join(dir, "s2.tmp")));
    ASSERT_TRUE(QFile::link(Join(other, "missing"), Join(dir, "s3.tmp")));
    QDir(dir).mkdir(QStringLiteral("s4.tmp"));

    // Success must not touch the reason, so the old text has to be there afterwards.
    QString why = QStringLiteral("stale");
    const QString name = CreateUniqueFile(dir, QStringLiteral("s"), QStringLiteral(".tmp"), &why);
    EXPECT_EQ(name, Join(dir, "s5.tmp"));
    EXPECT_EQ(why, QStringLiteral("stale"));
    const QFileInfo made(name);
    EXPECT_TRUE(made.isFile() && !made.isSymLink());
    EXPECT_EQ(made.size(), 0);
    // Qt also reports the rights of the current user, which are masked out. What remains must be
    // reading and writing for the owner, with nothing for group or others.
    EXPECT_EQ(made.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadBytes(Join(dir, "s1.tmp")), QByteArray("theirs"));
    EXPECT_EQ(ReadBytes(Join(other, "target")), QByteArray("linked"));
    // Opening s3.tmp through its link would have created this file in the other folder.
    EXPECT_FALSE(QFileInfo::exists(Join(other, "missing")));
    // The next call does not take the file just made.
    EXPECT_EQ(CreateUniqueFile(dir + QLatin1Char('/'), QStringLiteral("s"), QStringLiteral(".tmp")),
              Join(dir, "s6.tmp"));

    // A folder that takes no file gives no name, and says why.
    EXPECT_EQ(CreateUniqueFile(Join(dir, "none"), QStringLiteral("s"), QStringLiteral(".tmp"), &why),
              QString());
    EXPECT_FALSE(why.isEmpty());
    // On failure the reason is written anew, not left over from the call before.
    EXPECT_NE(why, QStringLiteral("stale"));
}

TEST(FileNames, ListFilesInFolderMatchesWithoutRegardToCase)
{
    const QString dir = NewTempDir() + QLatin1Char('/');
    WriteBytes(dir + QStringLiteral("a.db"), "");
    // Upper case must match "*.db", while c.dbf must not: the pattern covers the whole name. A
    // folder such as sub.db is listed like a file.
    WriteBytes(dir + QStringLiteral("B.DB"), "");
    WriteBytes(dir + QStringLiteral("c.dbf"), "");
    WriteBytes(dir + QStringLiteral("noext"), "");
    QDir(dir).mkdir(QStringLiteral("sub.db"));

    // Results are added to the list, so what the caller already had in it stays.
    QStringList list{QStringLiteral("kept")};
    ListFilesInFolder(dir, QStringLiteral("*.db"), list);
    // Folder listings have no fixed order. Sorting puts "B" before "a", and "kept" behind the
    // paths, as they begin with a slash.
    list.sort();
    EXPECT_EQ(list, (QStringList{dir + QStringLiteral("B.DB"), dir + QStringLiteral("a.db"),
                                 dir + QStringLiteral("sub.db"), QStringLiteral("kept")}));

    QStringList all;
    ListFilesInFolder(dir, QStringLiteral("*.*"), all);
    // "*.*" also takes a name without a dot: four files and one folder, without the entries "."
    // and "..".
    EXPECT_EQ(all.size(), 5);
    EXPECT_FALSE(all.contains(dir + QStringLiteral(".")));
}

// ---- Copy with prompt

class CopyWithPrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = NewTempDir();
        source = Join(dir, "src.bin");
        dest = Join(dir, "dst.bin");
        // The length is given because the data starts with a zero byte, at which a C string would
        // end. A copy that treats it as text would show.
        WriteBytes(source, QByteArray("\x00\x01new", 5));
        WriteBytes(dest, "old");
    }
    // The handler is global and may refer to local variables of the test that set it, so it must
    // be gone before the next test.
    void TearDown() override { AskYesNoHandler = nullptr; }
    QString dir, source, dest;
};

TEST_F(CopyWithPrompt, CopiesWithoutAQuestionWhenNotAsked)
{
    // Throws if it is called, so a question that should not be asked fails the test.
    AskYesNoHandler = [](const QString&) -> bool { throw std::logic_error("asked"); };
    EXPECT_TRUE(CopyFileWithPrompt(source, dest, false));
    EXPECT_EQ(ReadBytes(dest), QByteArray("\x00\x01new", 5));
}

TEST_F(CopyWithPrompt, AsksBeforeOverwriting)
{
    QString asked;
    bool answer = false;
    // Holds answer by reference, so the change below turns the same handler from no to yes.
    AskYesNoHandler = [&](const QString& Question) {
        asked = Question;
        return answer;
    };
    EXPECT_FALSE(CopyFileWithPrompt(source, dest, true));
    EXPECT_EQ(asked, QStringLiteral("The destination file %1 does already exist. Overwrite?").arg(dest));
    EXPECT_EQ(ReadBytes(dest), QByteArray("old"));

    answer = true;
    EXPECT_TRUE(CopyFileWithPrompt(source, dest, true));
    EXPECT_EQ(ReadBytes(dest), QByteArray("\x00\x01new", 5));

    asked.clear();
    // Asking is switched on, but with no file at the destination there is nothing to ask.
    EXPECT_TRUE(CopyFileWithPrompt(source, Join(dir, "fresh.bin"), true));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CopyWithPrompt, HeadlessAnswerIsNoAndAMissingSourceFails)
{
    // No handler is set here, and without one the answer is no: the call returns false and the old
    // file stays.
    EXPECT_FALSE(CopyFileWithPrompt(source, dest, true));
    EXPECT_EQ(ReadBytes(dest), QByteArray("old"));
    const QString missing = Join(dir, "gone.bin");
    // A missing source is an error with a message, not a false, which callers would take for a
    // refusal.
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { CopyFileWithPrompt(missing, dest, false); }),
              QStringLiteral("Source file %1 does not exist.").arg(missing));
}

// ---- Folders and product texts

class ProductGlobals : public ::testing::Test
{
protected:
    // These globals feed the folder and page names, so values left behind would change the results
    // of later tests.
    void TearDown() override
    {
        ProductName.clear();
        ProductVersion.clear();
        ProductFolderName.clear();
        UserDataFolder.clear();
        LastFolder.clear();
    }
};

TEST_F(ProductGlobals, InitUserDataFolderPreparesTheDataFolder)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Asserted before anything is created: InitUserDataFolder makes real folders, and they must
    // land in the temporary folder of the test run and not in the user's data.
    ASSERT_TRUE(dataHome.startsWith(TarvikTest::RunTempDir()));
    EXPECT_EQ(GetLocalAppDataFolder(), dataHome + QLatin1Char('/'));

    ProductName = QStringLiteral("Tarvik for Databases");
    // No data folder has been set up yet, so the temporary folder is used.
    EXPECT_EQ(GetUserDataFolderOrTemp(), GetTempFolder());
    InitUserDataFolder();
    const QString expected = dataHome + QStringLiteral("/Corvanith/Tarvik for Databases/");
    // The folder name was empty and is taken from the product name.
    EXPECT_EQ(ProductFolderName, ProductName);
    EXPECT_EQ(UserDataFolder, expected);
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("temp")).isDir());
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("samples")).isDir());
    EXPECT_EQ(GetUserDataFolderOrTemp(), expected);

    // A data folder that has vanished is not used.
    ProductFolderName = QStringLiteral("Other");
    // Names a folder that was not created. The routine has to check the disk and not just whether
    // the text is filled.
    UserDataFolder = dataHome + QStringLiteral("/Corvanith/NotThere/");
    EXPECT_EQ(GetUserDataFolderOrTemp(), GetTempFolder());
}

TEST_F(ProductGlobals, UpdatePageNamesAndLastFolder)
{
    ProductName = QStringLiteral("Tarvik for Databases");
    ProductVersion = QStringLiteral("V9.2.1");
    // The leading V goes and dots turn into dashes, which also holds for a first number of two
    // digits below.
    EXPECT_EQ(GetVersionTag(), QStringLiteral("9-2-1"));
    // The product name is put in lower case with dashes for blanks, then the version tag follows.
    EXPECT_EQ(GetCheckForUpdatesPageName(), QStringLiteral("tarvik-for-databases-9-2-1.html"));
    EXPECT_TRUE(GetCheckForUpdatesURL().endsWith(QStringLiteral("/cfu/tarvik-for-databases-9-2-1.html")));
    EXPECT_TRUE(GetCheckForUpdatesURL().startsWith(QStringLiteral("https://")));
    ProductVersion = QStringLiteral("V10.0");
    EXPECT_EQ(GetVersionTag(), QStringLiteral("10-0"));

    // A folder of blanks counts as none; a real one comes back unchanged.
    LastFolder = QStringLiteral("  ");
    EXPECT_EQ(GetLastFolder(), QString());
    LastFolder = QStringLiteral("/home/x/");
    EXPECT_EQ(GetLastFolder(), QStringLiteral("/home/x/"));
}

TEST(SpecialFolders, KnownNumbersAndTrailingSlashes)
{
    // A number that stands for no known folder gives an empty text.
    EXPECT_EQ(GetSpecialFolder(12345), QString());
    EXPECT_EQ(GetPersonalFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The documents folder comes without a slash at its end, unlike the temporary and application
    // folders, so a caller has to add one before a file name.
    EXPECT_FALSE(GetPersonalFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetApplicationFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST(SpecialFolders, ATemporaryFolderNamedButMissingIsNotTheCurrentFolder)
{
    const QByteArray temp = qgetenv("TMPDIR");
    // Changes the environment of the whole process, so the old value is put back before the check,
    // which may fail.
    qputenv("TMPDIR", "/nonexistent-tarvik-temp/deeper");
    const QString folder = GetTempFolder();
    // A null array means the variable was not set, which is different from set but empty, so it is
    // removed again and not set to nothing.
    if (temp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temp);
    // Scratch files would otherwise be made relative to wherever the program was started.
    EXPECT_EQ(folder, QStringLiteral("/tmp/"));
}

} // namespace
