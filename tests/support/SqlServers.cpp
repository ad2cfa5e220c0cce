/*
 * Runs SQL by starting each database system's command-line client and reading its exit code and
 * output. The client calls all go through RunClient, with server settings taken from TARVIK_*
 * environment variables. SqlSystemUnavailableReason is what makes EnsureServers start servers and
 * set those variables, so it has to run before a server-based ScratchDatabase is built unless they
 * are already set. A ScratchDatabase creates its database in the constructor, passes its name to
 * the clients for scripts and queries, and removes it in the destructor.
 */
#include "tests/support/SqlServers.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include <signal.h>

namespace TarvikTest {

namespace {

QString Env(const char* Name)
{
    return qEnvironmentVariable(Name);
}

QString g_OwnServers; // the folder of the servers this process started, when it did

// Runs through atexit, registered after g_OwnServers was constructed, so the string still exists
// when this reads it.
void StopOwnServers()
{
    if (!g_OwnServers.isEmpty())
        QProcess::execute(QStringLiteral("bash"), {SourceDir() + QStringLiteral("/scripts/servers.sh"), QStringLiteral("stop"), g_OwnServers});
}

// Without the settings of running servers (scripts/test.sh exports them), this process starts
// its own once, outside the run's temporary folder, which is gone before the process stops them.
void EnsureServers()
{
    static bool tried = false;
    // The flag is set before the attempt, so a failed start is not repeated, with its long wait,
    // for each test that asks.
    if (tried || !Env("TARVIK_SERVERS_DIR").isEmpty())
        return;
    tried = true;
    // The process id keeps test programs that run side by side from sharing a server folder.
    const QString folder = QStringLiteral(TARVIK_BINARY_DIR) + QStringLiteral("/servers-")
                           + QString::number(QCoreApplication::applicationPid());
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVIK_SERVERS_CACHE"), QStringLiteral(TARVIK_BINARY_DIR) + QStringLiteral("/servers-cache"));
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral("bash"), {SourceDir() + QStringLiteral("/scripts/servers.sh"), QStringLiteral("start"), folder});
    // Waits up to three minutes. On failure the variables stay unset, which is how
    // SqlSystemUnavailableReason notices it.
    if (!start.waitForFinished(180000) || start.exitCode() != 0)
        return;
    // Recorded before the settings are read, so the servers are stopped at exit even when that
    // file cannot be opened.
    g_OwnServers = folder;
    std::atexit(StopOwnServers);
    QFile settings(folder + QStringLiteral("/servers.env"));
    if (!settings.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : settings.readAll().split('\n')) {
        if (!line.startsWith("export "))
            continue;
        // "export " is 7 characters long. In "export A_B=5" the equals sign is at 10, so the name
        // is the 3 characters from 7, "A_B", and the value is "5". Quotes would stay part of the
        // value.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.mid(7, equals - 7).constData(), line.mid(equals + 1));
    }
}

const char* ClientProgram(SqlSystem System)
{
    switch (System) {
    case SqlSystem::SQLite: return "sqlite3";
    case SqlSystem::PostgreSQL: return "psql";
    case SqlSystem::MariaDB: return "mariadb";
    case SqlSystem::Firebird: return "isql-fb";
    }
    return "";
}

QStringList PostgreSQLConnection(const QString& Database)
{
    // -X keeps a personal psqlrc from changing the output. ON_ERROR_STOP makes psql stop a script
    // at the first error and return a nonzero code; without it, a failing script could still end
    // with 0.
    return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), Env("TARVIK_PG_HOST"),
            QStringLiteral("-p"), Env("TARVIK_PG_PORT"), QStringLiteral("-U"), Env("TARVIK_PG_USER"),
            QStringLiteral("-d"), Database, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
}

QStringList MariaDBConnection()
{
    // The MariaDB client accepts --no-defaults only as its first argument, so callers append their
    // own options after this list.
    return {QStringLiteral("--no-defaults"), QStringLiteral("-h"), Env("TARVIK_MARIADB_HOST"),
            QStringLiteral("-P"), Env("TARVIK_MARIADB_PORT"), QStringLiteral("-u"), Env("TARVIK_MARIADB_USER"),
            QStringLiteral("--default-character-set=utf8mb4")};
}

QStringList FirebirdConnection()
{
    // -b makes isql stop at the first error and report it in its exit code. No host is given here;
    // the database is named by its file path.
    return {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
            QStringLiteral("-user"), QStringLiteral("SYSDBA")};
}

// Runs a client; InputFile, when given, becomes its standard input.
SqlRunResult RunClient(SqlSystem System, const QStringList& Arguments, const QString& InputFile = QString())
{
    QProcess process;
    process.setProgram(QString::fromLatin1(ClientProgram(System)));
    process.setArguments(Arguments);
    if (!InputFile.isEmpty())
        process.setStandardInputFile(InputFile);
    else
        process.setStandardInputFile(QProcess::nullDevice());
    SqlRunResult result;
    process.start();
    // The early returns leave ExitCode at its initial -1, so Ok() is false and Output tells why.
    if (!process.waitForStarted(30000)) {
        result.Output = QStringLiteral("cannot start ") + process.program();
        return result;
    }
    // The limit is five minutes. The second wait lets the killed process end before its QProcess
    // is destroyed.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        result.Output = QStringLiteral("timed out: ") + process.program();
        return result;
    }
    result.Output = QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
    // The exit code means nothing after a crash, so a crash is reported as -1.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

SqlRunResult RunScriptOn(SqlSystem System, const QString& Database, const QString& Path)
{
    // sqlite3 and mariadb get the script as standard input, while psql and isql open it by path.
    // The -bail option gives sqlite3 the stop at the first error that the others have by default
    // or through their connection options.
    switch (System) {
    case SqlSystem::SQLite:
        return RunClient(System, {QStringLiteral("-bail"), QStringLiteral("-batch"), Database}, Path);
    case SqlSystem::PostgreSQL:
        return RunClient(System, PostgreSQLConnection(Database) << QStringLiteral("-f") << Path);
    case SqlSystem::MariaDB:
        return RunClient(System, MariaDBConnection() << Database, Path);
    case SqlSystem::Firebird:
        return RunClient(System, FirebirdConnection() << QStringLiteral("-i") << Path << Database);
    }
    return {};
}

QString WriteTempScript(const QString& Sql)
{
    // Each script gets a folder of its own, so the fixed file name never overwrites an earlier
    // script.
    const QString path = NewTempDir() + QStringLiteral("/script.sql");
    WriteBytes(path, Sql.toUtf8());
    return path;
}

void Require(const SqlRunResult& Result, const QString& What)
{
    if (!Result.Ok())
        throw std::runtime_error((What + QStringLiteral(": ") + Result.Output).toStdString());
}

// isql's list mode prints one "NAME value" line per field and an empty line after each row.
QStringList ParseFirebirdList(const QString& Output)
{
    // For the lines "ID 7", "NAME <null>" and an empty one, the fields are "7" and "", and the row
    // is "7|".
    QStringList rows;
    QStringList fields;
    for (const QString& line : Output.split(QLatin1Char('\n'))) {
        QString text = line;
        // Trailing blanks go first, so a field with an empty value is left as its bare name; gap
        // is then -1 and the value stays empty.
        while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        if (text.isEmpty()) {
            if (!fields.isEmpty())
                rows << fields.join(QLatin1Char('|'));
            fields.clear();
            continue;
        }
        const qsizetype gap = text.indexOf(QLatin1Char(' '));
        QString value = gap < 0 ? QString() : text.mid(gap).trimmed();
        if (value == QLatin1String("<null>"))
            value.clear();
        fields << value;
    }
    // Output that ends without an empty line still has its last row collected.
    if (!fields.isEmpty())
        rows << fields.join(QLatin1Char('|'));
    return rows;
}

// Scratch databases are named "tarvik_<pid>_<unique>", so those of processes that no longer run
// can be told from those of the tests running beside this one.
QString ScratchPrefix()
{
    return QStringLiteral("tarvik_") + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_');
}

bool IsLeftover(const QString& Name)
{
    // "tarvik_4711_0f3a" splits into three parts with process id 4711. A name of another shape is
    // never taken for a leftover.
    const QStringList parts = Name.split(QLatin1Char('_'));
    if (parts.size() < 3 || parts.at(0) != QLatin1String("tarvik"))
        return false;
    bool ok = false;
    const qint64 pid = parts.at(1).toLongLong(&ok);
    // Signal 0 sends nothing and only tests whether the process exists. ESRCH means it does not; a
    // refusal for lack of permission means it does, so its database is kept. Ids of 0 or below
    // address process groups and are ruled out first.
    return ok && pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

QString SqlSystemName(SqlSystem System)
{
    switch (System) {
    case SqlSystem::SQLite: return QStringLiteral("SQLite");
    case SqlSystem::PostgreSQL: return QStringLiteral("PostgreSQL");
    case SqlSystem::MariaDB: return QStringLiteral("MariaDB");
    case SqlSystem::Firebird: return QStringLiteral("Firebird");
    }
    return {};
}

QString SqlSystemUnavailableReason(SqlSystem System)
{
    // SQLite works on plain files, so asking for it never starts a server.
    if (System != SqlSystem::SQLite)
        EnsureServers();
    const QString program = QString::fromLatin1(ClientProgram(System));
    if (QStandardPaths::findExecutable(program).isEmpty())
        return program + QStringLiteral(" is not installed (scripts/deps.sh installs it)");
    // A nonempty variable shows that the server settings are present. Firebird is checked by its
    // database folder instead of a port.
    const char* variable = nullptr;
    switch (System) {
    case SqlSystem::SQLite: return {};
    case SqlSystem::PostgreSQL: variable = "TARVIK_PG_PORT"; break;
    case SqlSystem::MariaDB: variable = "TARVIK_MARIADB_PORT"; break;
    case SqlSystem::Firebird: variable = "TARVIK_FIREBIRD_DIR"; break;
    }
    if (Env(variable).isEmpty())
        return SqlSystemName(System) + QStringLiteral(" could not be started (scripts/servers.sh)");
    return {};
}

QStringList ScratchDatabaseNames(SqlSystem System)
{
    QStringList names;
    switch (System) {
    case SqlSystem::SQLite:
        break;
    case SqlSystem::PostgreSQL:
        // A connection needs an existing database, hence "postgres". -At prints one bare name per
        // line, and the escaped underscore matches only itself rather than any character.
        names = RunClient(System, PostgreSQLConnection(QStringLiteral("postgres"))
                                      << QStringLiteral("-At") << QStringLiteral("-c")
                                      << QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'tarvik\\_%'"))
                    .Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        break;
    case SqlSystem::MariaDB:
        names = RunClient(System, MariaDBConnection() << QStringLiteral("-N") << QStringLiteral("-e")
                                                      << QStringLiteral("SHOW DATABASES LIKE 'tarvik\\_%'"))
                    .Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        break;
    case SqlSystem::Firebird:
        for (const QFileInfo& file :
             QDir(Env("TARVIK_FIREBIRD_DIR")).entryInfoList({QStringLiteral("tarvik_*.fdb")}, QDir::Files))
            names << file.completeBaseName();
        break;
    }
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

void DropScratchLeftovers(SqlSystem System)
{
    for (const QString& name : ScratchDatabaseNames(System)) {
        // Databases of live processes, this one included, are passed over, so tests running in
        // parallel keep theirs.
        if (!IsLeftover(name))
            continue;
        switch (System) {
        case SqlSystem::SQLite:
            break;
        case SqlSystem::PostgreSQL:
            // FORCE ends sessions still connected to the database, which would otherwise block the
            // drop. The result is ignored: what could not be dropped is tried again by a later
            // process.
            RunClient(System, PostgreSQLConnection(QStringLiteral("postgres"))
                                  << QStringLiteral("-c")
                                  << QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            break;
        case SqlSystem::MariaDB:
            RunClient(System, MariaDBConnection() << QStringLiteral("-e")
                                                  << QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
            break;
        case SqlSystem::Firebird:
            QFile::remove(Env("TARVIK_FIREBIRD_DIR") + QLatin1Char('/') + name + QStringLiteral(".fdb"));
            break;
        }
    }
}

ScratchDatabase::ScratchDatabase(SqlSystem System)
    : m_System(System)
{
    static std::set<SqlSystem> cleaned;
    // insert reports true only the first time a system is added, so the cleanup runs once per
    // system and process.
    if (cleaned.insert(System).second)
        DropScratchLeftovers(System);
    // Id128 gives hexadecimal digits without dashes. With 12 of them the name looks like
    // "tarvik_4711_0f3a9c52d1e8", which needs no quotes in the SQL below.
    const QString unique = ScratchPrefix() + QUuid::createUuid().toString(QUuid::Id128).left(12);
    switch (System) {
    case SqlSystem::SQLite:
        // Only the path is chosen here; sqlite3 creates the file when it first writes to it.
        m_Name = NewTempDir() + QLatin1Char('/') + unique + QStringLiteral(".sqlite");
        break;
    case SqlSystem::PostgreSQL:
        // A failure throws out of the constructor, so no object exists and its destructor does not
        // run.
        Require(RunClient(System, PostgreSQLConnection(QStringLiteral("postgres"))
                                      << QStringLiteral("-c") << QStringLiteral("CREATE DATABASE ") + unique),
                QStringLiteral("creating a PostgreSQL database"));
        m_Name = unique;
        break;
    case SqlSystem::MariaDB:
        Require(RunClient(System, MariaDBConnection() << QStringLiteral("-e")
                                                      << QStringLiteral("CREATE DATABASE ") + unique
                                                             + QStringLiteral(" CHARACTER SET utf8mb4")),
                QStringLiteral("creating a MariaDB database"));
        m_Name = unique;
        break;
    case SqlSystem::Firebird: {
        m_Name = Env("TARVIK_FIREBIRD_DIR") + QLatin1Char('/') + unique + QStringLiteral(".fdb");
        // The path goes into the statement itself, and isql is started without a database
        // argument, because the database does not exist yet.
        const QString script = WriteTempScript(QStringLiteral("CREATE DATABASE '") + m_Name
                                               + QStringLiteral("' DEFAULT CHARACTER SET UTF8;\n"));
        Require(RunClient(System, FirebirdConnection() << QStringLiteral("-i") << script),
                QStringLiteral("creating a Firebird database"));
        break;
    }
    }
}

ScratchDatabase::~ScratchDatabase()
{
    // Client results are ignored here, so a failed drop does not throw from the destructor. A
    // database left behind is found by DropScratchLeftovers in a later process.
    switch (m_System) {
    case SqlSystem::SQLite:
    case SqlSystem::Firebird:
        QFile::remove(m_Name);
        break;
    case SqlSystem::PostgreSQL:
        RunClient(m_System, PostgreSQLConnection(QStringLiteral("postgres"))
                                << QStringLiteral("-c")
                                << QStringLiteral("DROP DATABASE IF EXISTS ") + m_Name + QStringLiteral(" WITH (FORCE)"));
        break;
    case SqlSystem::MariaDB:
        RunClient(m_System, MariaDBConnection() << QStringLiteral("-e") << QStringLiteral("DROP DATABASE IF EXISTS ") + m_Name);
        break;
    }
}

SqlRunResult ScratchDatabase::RunScriptFile(const QString& Path) const
{
    return RunScriptOn(m_System, m_Name, Path);
}

SqlRunResult ScratchDatabase::RunScript(const QString& Sql) const
{
    return RunScriptFile(WriteTempScript(Sql));
}

QStringList ScratchDatabase::Query(const QString& Sql) const
{
    SqlRunResult result;
    switch (m_System) {
    case SqlSystem::SQLite:
        // Options for each client bring the output to one line per row without headings. sqlite3
        // and psql join the fields with "|" themselves.
        result = RunClient(m_System, {QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-separator"),
                                      QStringLiteral("|"), m_Name, Sql});
        break;
    case SqlSystem::PostgreSQL:
        result = RunClient(m_System, PostgreSQLConnection(m_Name) << QStringLiteral("-A") << QStringLiteral("-t")
                                                                  << QStringLiteral("-F") << QStringLiteral("|")
                                                                  << QStringLiteral("-c") << Sql);
        break;
    case SqlSystem::MariaDB:
        // -B separates fields with tabs, turned into "|" further down, and -r keeps special
        // characters in values unescaped.
        result = RunClient(m_System, MariaDBConnection() << QStringLiteral("-N") << QStringLiteral("-B")
                                                         << QStringLiteral("-r") << QStringLiteral("-e") << Sql << m_Name);
        break;
    case SqlSystem::Firebird:
        // List mode gives the "NAME value" lines that ParseFirebirdList reads. The closing
        // semicolon is added here, so Sql is passed without one.
        result = RunClient(m_System, FirebirdConnection() << QStringLiteral("-i")
                                                          << WriteTempScript(QStringLiteral("SET LIST ON;\n") + Sql
                                                                             + QStringLiteral(";\n"))
                                                          << m_Name);
        break;
    }
    // Checked before parsing, because Output also holds the error text, which would otherwise be
    // returned as rows.
    Require(result, QStringLiteral("query failed: ") + Sql);
    if (m_System == SqlSystem::Firebird)
        return ParseFirebirdList(result.Output);
    QStringList rows;
    // Empty lines are dropped, so a row whose single field is empty does not appear in the result.
    for (QString line : result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A tab inside a value becomes "|" as well and then looks like a field border.
        if (m_System == SqlSystem::MariaDB)
            line.replace(QLatin1Char('\t'), QLatin1Char('|'));
        rows << line;
    }
    return rows;
}

} // namespace TarvikTest
