#pragma once

// Runs SQL on real database systems through their own command-line clients (sqlite3, psql,
// mariadb, isql-fb), so tests of generated scripts do not depend on the program's drivers.
// The servers are started by scripts/servers.sh: scripts/test.sh starts them for all tests and
// exports their settings; a test run without those settings starts its own for the process.

#include <QString>
#include <QStringList>

namespace TarvikTest {

enum class SqlSystem { SQLite, PostgreSQL, MariaDB, Firebird };

QString SqlSystemName(SqlSystem System);

// Empty when the system can be used, else why not (for GTEST_SKIP).
QString SqlSystemUnavailableReason(SqlSystem System);

struct SqlRunResult
{
    int ExitCode = -1;
    QString Output; // standard output and standard error, in this order
    bool Ok() const { return ExitCode == 0; }
};

// The scratch databases on the system's server (database files of the Firebird folder): names
// "tarvik_<pid>_<unique>", pid being the test process that made them.
QStringList ScratchDatabaseNames(SqlSystem System);
// Drops the scratch databases of processes that no longer run (a killed run leaves them). The
// first ScratchDatabase of a system in a process calls it.
void DropScratchLeftovers(SqlSystem System);

// A fresh, empty database that lives as long as this object: a file for SQLite and Firebird,
// a database with a unique name on the PostgreSQL and MariaDB servers.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(SqlSystem System);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    SqlSystem System() const { return m_System; }
    // The database file (SQLite, Firebird) or the database name (PostgreSQL, MariaDB).
    QString Name() const { return m_Name; }

    // Runs a script file with the system's client; the client stops at the first error.
    SqlRunResult RunScriptFile(const QString& Path) const;
    SqlRunResult RunScript(const QString& Sql) const;

    // Runs one query and returns its rows, the fields of a row joined with "|". Throws
    // std::runtime_error with the client's output when the query fails.
    QStringList Query(const QString& Sql) const;

private:
    SqlSystem m_System;
    QString m_Name;
};

} // namespace TarvikTest
