/*
 * Checks how TCRVLogger turns messages into lines, counts errors, reports to OnLog and writes
 * numbered log files. Messages go in through Log, where Options chooses the prefixes, Enabled
 * decides whether lines are kept, and CollectErrors decides whether an error is collected or
 * thrown. The fixture supplies object names through the global LoggerObjectName hook, so no real
 * model object is needed. The file cases work in a fresh folder and build the expected names from
 * today's date.
 */
#include "foundation/zErrors.h"
#include "foundation/zLogger.h"
#include "tests/support/TestSupport.h"

#include <QDate>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Stands in for a model object: the logger reaches names only through LoggerObjectName.
struct FakeObject
{
    QString QualifiedName;
};

// The result is a FakeObject in disguise. It may be passed around and compared, but reading it as
// a TCRVNamedObject would be undefined; the hook set in SetUp casts it back first.
TCRVNamedObject* AsObject(FakeObject& Object)
{
    return reinterpret_cast<TCRVNamedObject*>(&Object);
}

class Logger : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoggerObjectName = [](const TCRVNamedObject* Object) {
            return reinterpret_cast<const FakeObject*>(Object)->QualifiedName;
        };
    }
    // The hook is global, so it is cleared to keep later tests from reading their objects as
    // FakeObject.
    void TearDown() override { LoggerObjectName = nullptr; }

    TCRVLogger logger;
    FakeObject attribute{QStringLiteral("ORDERS.ID")};
    FakeObject unnamed{QString()};
};

TEST_F(Logger, LinesWithTheDefaultOptions)
{
    // By default an error gets the word "Error" and its object's name, while a warning gets
    // neither. A missing or unnamed object leaves out the name together with its separator. Text
    // holding CRLF gains a last line with "?", which a bare LF does not cause.
    logger.Log(mkError, AsObject(attribute), QStringLiteral("Invalid data type."));
    logger.Log(mkWarning, AsObject(attribute), QStringLiteral("Name too long."));
    logger.Log(mkError, nullptr, QStringLiteral("No target."));
    logger.Log(mkError, AsObject(unnamed), QStringLiteral("Unnamed."));
    logger.Log(mkInfo, nullptr, QStringLiteral("first\r\nsecond"));
    logger.Log(mkHint, nullptr, QStringLiteral("lf only\nline"));
    EXPECT_EQ(logger.Lines,
              (QStringList{QStringLiteral("Error : ORDERS.ID : Invalid data type."),
                           QStringLiteral("Name too long."), QStringLiteral("Error : No target."),
                           QStringLiteral("Error : Unnamed."), QStringLiteral("first\r\nsecond\r\n?"),
                           QStringLiteral("lf only\nline")}));
    EXPECT_EQ(logger.ErrorCount, 3);
}

TEST_F(Logger, OptionBitsChooseThePrefixes)
{
    // With this bit alone the name goes before warnings, but an error shows neither name nor
    // "Error", so errors take their prefix from other bits. The extra "?" line is gone as well.
    logger.Options = loObjectPrefix;
    logger.Log(mkWarning, AsObject(attribute), QStringLiteral("w"));
    logger.Log(mkWarning, AsObject(unnamed), QStringLiteral("u"));
    logger.Log(mkError, AsObject(attribute), QStringLiteral("e"));
    logger.Log(mkFound, nullptr, QStringLiteral("a\r\nb"));
    EXPECT_EQ(logger.Lines, (QStringList{QStringLiteral("ORDERS.ID : w"), QStringLiteral("u"),
                                         QStringLiteral("e"), QStringLiteral("a\r\nb")}));
}

TEST_F(Logger, DisabledLoggerCountsAndTellsButKeepsNoLines)
{
    QStringList told;
    logger.OnLog = [&](TCRVLogger* Sender, TCRVMessageKind Kind, TCRVNamedObject* Object,
                       const QString& Message) {
        EXPECT_EQ(Sender, &logger);
        EXPECT_EQ(Object, nullptr);
        told.append(QString::number(Kind) + QLatin1Char(':') + Message);
    };
    // A disabled logger does not throw even with CollectErrors off; it still counts the error and
    // calls OnLog.
    logger.Enabled = false;
    logger.CollectErrors = false;
    EXPECT_NO_THROW(logger.Log(mkError, nullptr, QStringLiteral("quiet")));
    EXPECT_EQ(logger.ErrorCount, 1);
    EXPECT_TRUE(logger.Lines.isEmpty());

    logger.Enabled = true;
    // Once enabled, an error throws with its own text as the message, but only after the line is
    // stored and OnLog has been told, as the checks below show. The warning that follows does not
    // throw.
    try {
        logger.Log(mkError, nullptr, QStringLiteral("stop"));
        ADD_FAILURE() << "no error";
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("stop"));
    }
    EXPECT_EQ(logger.Lines, QStringList{QStringLiteral("Error : stop")});
    EXPECT_NO_THROW(logger.Log(mkWarning, nullptr, QStringLiteral("go on")));
    EXPECT_EQ(told,
              (QStringList{QStringLiteral("3:quiet"), QStringLiteral("3:stop"), QStringLiteral("2:go on")}));

    logger.Options = 0;
    // Clear resets the lines and the error count. Options and the OnLog handler survive it, which
    // is why the next message brings the told entries to four.
    logger.Clear();
    EXPECT_EQ(logger.ErrorCount, 0);
    EXPECT_TRUE(logger.Lines.isEmpty());
    EXPECT_EQ(logger.Options, 0);
    logger.CollectErrors = true;
    logger.Log(mkInfo, nullptr, QStringLiteral("after"));
    EXPECT_EQ(told.size(), 4);
}

TEST_F(Logger, SaveToFileNumbersTheLogsOfADay)
{
    const QString dir = TarvikTest::NewTempDir();
    logger.Log(mkInfo, nullptr, QStringLiteral("one"));
    logger.Log(mkError, nullptr, QStringLiteral("two"));
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The name is the prefix, an underscore, the date and a number that starts at 1 for the day.
    // Each line in the file ends with CRLF.
    const QString first = logger.SaveToFile(dir, QStringLiteral("CreateDBLog"));
    EXPECT_EQ(first, dir + QStringLiteral("/CreateDBLog_") + date + QStringLiteral("1.txt"));
    EXPECT_EQ(TarvikTest::ReadBytes(first), QByteArray("one\r\nError : two\r\n"));
    // A trailing slash on the folder gives the same path form, and the first file moves the number
    // on to 2. A folder that does not exist yields an empty name.
    EXPECT_EQ(logger.SaveToFile(dir + QLatin1Char('/'), QStringLiteral("CreateDBLog")),
              dir + QStringLiteral("/CreateDBLog_") + date + QStringLiteral("2.txt"));
    EXPECT_EQ(logger.SaveToFile(dir + QStringLiteral("/missing"), QStringLiteral("X")), QString());
}

// The next name comes from one listing of the folder: past the day's last log, also after a gap.
// Only the newest logs of the prefix stay, the older days' first; other files are never touched.
TEST_F(Logger, SaveToFileKeepsTheNewestLogsOfItsPrefix)
{
    const QString dir = TarvikTest::NewTempDir() + QLatin1Char('/');
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // None of these is a log of the prefix: one has no date, one is too short for a date and a
    // number, one has another prefix, and one carries number 0 although numbering starts at 1. All
    // four have to survive the clean-up.
    const QStringList others = {
        QStringLiteral("CreateDBLog_notes.txt"), QStringLiteral("CreateDBLog_2024.txt"),
        QStringLiteral("UpdateDBLog_202401011.txt"), QStringLiteral("CreateDBLog_202401010.txt")};
    for (const QString& name :
         others + QStringList{QStringLiteral("CreateDBLog_202401019.txt"),
                              QStringLiteral("CreateDBLog_") + date + QStringLiteral("3.txt")})
        TarvikTest::WriteBytes(dir + name, "x");
    // The limit is a global, so the old value is put back after the saves for the tests that
    // follow.
    const int kept = MaxLogFilesKept;
    MaxLogFilesKept = 5;
    QStringList written;
    // Forty saves starting at 4 reach number 43, passing from one digit to two. Age therefore has
    // to follow the number, since as text "10" sorts before "9".
    for (int i = 0; i < 40; ++i)
        written.append(QFileInfo(logger.SaveToFile(dir, QStringLiteral("CreateDBLog"))).fileName());
    MaxLogFilesKept = kept;
    EXPECT_EQ(written.first(), QStringLiteral("CreateDBLog_") + date + QStringLiteral("4.txt"));
    // With a limit of five, the files left are those at positions 35 to 39, numbers 39 to 43. The
    // log from 2024 and today's number 3 are gone.
    QStringList expected = others + written.mid(35);
    expected.sort();
    QStringList left = QDir(dir).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, expected);
}

} // namespace
