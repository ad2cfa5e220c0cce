// The database systems that generated scripts are proven on, reached through their own
// command-line clients: each runs a script, reports a failing statement and shows its catalog.
#include "tests/support/SqlServers.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace TarvikTest;

namespace {

// The user tables of the database, in upper case and sorted.
QString TablesQuery(SqlSystem System)
{
    // The same expected lists serve all four systems, so each query gives one upper-case name per
    // row in a fixed order. A value outside the enumerators falls through to an empty query.
    switch (System) {
    case SqlSystem::SQLite:
        return QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1");
    case SqlSystem::PostgreSQL:
        return QStringLiteral("SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = 'public' ORDER BY 1");
    case SqlSystem::MariaDB:
        return QStringLiteral("SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY 1");
    case SqlSystem::Firebird:
        // Firebird stores unquoted names in upper case already, so no upper() is needed. TRIM
        // removes the blanks that pad the fixed-width name column, which would otherwise break the
        // comparison.
        return QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    }
    return {};
}

// Each TEST_P below runs once per system listed in the instantiation at the end.
class SqlServersTest : public ::testing::TestWithParam<SqlSystem>
{
protected:
    void SetUp() override
    {
        // An empty reason means the system can be used. Skipping in SetUp also keeps the test body
        // from running.
        const QString reason = SqlSystemUnavailableReason(GetParam());
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

TEST_P(SqlServersTest, CreatesAndDropsATable)
{
    ScratchDatabase db(GetParam());
    EXPECT_TRUE(db.Query(TablesQuery(GetParam())).isEmpty());

    const SqlRunResult created = db.RunScript(QStringLiteral(
        "CREATE TABLE smoke_a (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20));\n"
        "CREATE TABLE smoke_b (id INTEGER NOT NULL PRIMARY KEY);\n"
        "INSERT INTO smoke_a (id, name) VALUES (1, 'x');\n"));
    // An assertion rather than an expectation, because the queries below mean nothing if the
    // script failed. The client's output goes into the message.
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    EXPECT_EQ(db.Query(TablesQuery(GetParam())), QStringList({"SMOKE_A", "SMOKE_B"}));
    // A row comes back as one string with its columns joined by a bar, so id 1 and name x read as
    // 1|x.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT id, name FROM smoke_a")), QStringList({"1|x"}));

    const SqlRunResult dropped = db.RunScript(QStringLiteral("DROP TABLE smoke_a;\nDROP TABLE smoke_b;\n"));
    ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString();
    EXPECT_TRUE(db.Query(TablesQuery(GetParam())).isEmpty());
}

TEST_P(SqlServersTest, StopsAtTheFirstFailingStatement)
{
    ScratchDatabase db(GetParam());
    // The second statement fails because smoke_a exists by then. Had the client carried on,
    // SMOKE_C would appear in the list; had it undone the first statement, SMOKE_A would be
    // missing.
    const SqlRunResult result = db.RunScript(QStringLiteral(
        "CREATE TABLE smoke_a (id INTEGER NOT NULL);\n"
        "CREATE TABLE smoke_a (id INTEGER NOT NULL);\n"
        "CREATE TABLE smoke_c (id INTEGER NOT NULL);\n"));
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Output.isEmpty());
    EXPECT_EQ(db.Query(TablesQuery(GetParam())), QStringList({"SMOKE_A"}));
}

TEST_P(SqlServersTest, ScratchDatabasesAreSeparate)
{
    // Both databases are alive at once, so a shared name or shared storage would show up as
    // smoke_a in the second.
    ScratchDatabase first(GetParam());
    ScratchDatabase second(GetParam());
    EXPECT_NE(first.Name(), second.Name());
    ASSERT_TRUE(first.RunScript(QStringLiteral("CREATE TABLE smoke_a (id INTEGER);\n")).Ok());
    EXPECT_TRUE(second.Query(TablesQuery(GetParam())).isEmpty());
}

TEST_P(SqlServersTest, LeftoversOfEndedRunsAreDroppedAndRunningOnesKept)
{
    if (GetParam() == SqlSystem::SQLite)
        GTEST_SKIP() << "SQLite scratch files live in the run's own temporary folder";
    // This object has to outlive the clean-up below: it stands for a run still in progress, and
    // the leftover is made through it.
    ScratchDatabase running(GetParam());
    // No process has an id as large as the kernel's limit.
    QFile limit(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    // The file ends with a newline, hence the trim. A limit of 4194304 gives tarvik_4194304_left.
    const QString leftover = QStringLiteral("tarvik_") + QString::fromLatin1(limit.readAll().trimmed()) + QStringLiteral("_left");
    // A Firebird database is a file here, so a copy beside the running one serves as the leftover;
    // the servers get a real CREATE DATABASE.
    if (GetParam() == SqlSystem::Firebird)
        ASSERT_TRUE(QFile::copy(running.Name(), QFileInfo(running.Name()).absolutePath() + QLatin1Char('/') + leftover + QStringLiteral(".fdb")));
    else
        ASSERT_TRUE(running.RunScript(QStringLiteral("CREATE DATABASE %1;\n").arg(leftover)).Ok());
    // For Firebird, Name() is a file path while the list holds bare names, so /tmp/tarvik_7_a.fdb
    // has to become tarvik_7_a.
    const QString own = GetParam() == SqlSystem::Firebird ? QFileInfo(running.Name()).completeBaseName() : running.Name();
    // Without this check the test could pass merely because the leftover was never listed.
    ASSERT_TRUE(ScratchDatabaseNames(GetParam()).contains(leftover));

    DropScratchLeftovers(GetParam());
    const QStringList names = ScratchDatabaseNames(GetParam());
    EXPECT_FALSE(names.contains(leftover));
    EXPECT_TRUE(names.contains(own));
}

INSTANTIATE_TEST_SUITE_P(Systems, SqlServersTest,
                         ::testing::Values(SqlSystem::SQLite, SqlSystem::PostgreSQL, SqlSystem::MariaDB, SqlSystem::Firebird),
                         [](const ::testing::TestParamInfo<SqlSystem>& Info) {
                             // GoogleTest puts this text into the test name, so it must be unique
                             // per system and hold only letters, digits and underscores.
                             return SqlSystemName(Info.param).toStdString();
                         });

} // namespace
