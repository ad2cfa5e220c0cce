// A database dumped by its engine's own tool and imported from the dump, or imported from the
// database itself, generated and run on a fresh database of the same engine has the catalog of
// the first one, read by catalog queries.

#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/reveng/ImportFixUpsReference.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/servers/ServerCatalog.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlRunResult;
using TarvikTest::SqlSystem;

namespace {

// One run of DumpRoundTrips: the engine that holds both databases, the model's target and the file
// that makes the first database. Target goes to SetTargetDBMS as it stands, so it has to be an id
// the model knows, such as "postgresql9".
struct TDumpCase
{
    SqlSystem System;
    const char* Target;
    // A file name below tests/fixtures/dumps. The engine runs this file to make the original
    // database; the import reads the tool's dump or the live database, not the fixture itself.
    const char* Fixture;
    // Imported from the database itself instead of its dump.
    bool Live = false;
};

// The connection parameters of Db for the live import.
void Login(const ScratchDatabase& Db, TCRVSettingsList& Parameters)
{
    // Copies an environment variable into a parameter when called. An unset variable gives an
    // empty string, so the parameter is then set to an empty value instead of being left out.
    const auto set = [&](const QString& Name, const char* Variable) {
        Parameters.SetValue(Name, qEnvironmentVariable(Variable));
    };
    switch (Db.System()) {
    case SqlSystem::SQLite:
        // For SQLite the name of the scratch database serves as its file path, as it does for the
        // sqlite3 call in DumpSchema.
        Parameters.SetValue(u"DATABASEFILE"_s, Db.Name());
        break;
    case SqlSystem::PostgreSQL:
        set(u"Host"_s, "TARVIK_PG_HOST");
        set(u"Port"_s, "TARVIK_PG_PORT");
        set(u"UserName"_s, "TARVIK_PG_USER");
        break;
    case SqlSystem::MariaDB:
        set(u"Host"_s, "TARVIK_MARIADB_HOST");
        set(u"Port"_s, "TARVIK_MARIADB_PORT");
        set(u"UserName"_s, "TARVIK_MARIADB_USER");
        break;
    case SqlSystem::Firebird:
        Parameters.SetValue(u"DatabaseName"_s, Db.Name());
        Parameters.SetValue(u"UserName"_s, u"SYSDBA"_s);
        break;
    }
    // The switch fills in only host, port and user for the two server engines, so the database
    // name they share is added here. SQLite and Firebird got theirs in their own cases.
    if (Db.System() == SqlSystem::PostgreSQL || Db.System() == SqlSystem::MariaDB)
        Parameters.SetValue(u"DatabaseName"_s, Db.Name());
}

// Imports Db live when File is empty, else the script File, into Model for Target; the import's
// error count, with its log in Log.
int ImportInto(TCRVDataDictionary& Model, const char* Target, const ScratchDatabase& Db, const QString& File,
               QStringList& Log)
{
    // The target is set before either import starts, so both kinds of import work on a model that
    // already has its DBMS.
    Model.SetTargetDBMS(QString::fromUtf8(Target));
    // An empty File is the only sign for a live import. Callers that mean a script must pass a
    // path that isn't empty, or the database itself is read instead.
    if (File.isEmpty()) {
        TCRVSettingsList login;
        Login(Db, login);
        return ImportDatabaseIntoModel(&Model, login, nullptr, nullptr, nullptr, &Log);
    }
    return ImportSQLFileIntoModel(&Model, nullptr, File, nullptr, &Log);
}

// The schema of Db as the engine's dump tool writes it.
QString DumpSchema(const ScratchDatabase& Db, const QString& File)
{
    const auto env = [](const char* Name) { return qEnvironmentVariable(Name); };
    QString program;
    QStringList arguments;
    switch (Db.System()) {
    case SqlSystem::SQLite:
        program = u"sqlite3"_s;
        // sqlite3 takes the dot command as an argument, prints the CREATE statements and exits, so
        // no input has to be fed to the process.
        arguments = {Db.Name(), u".schema"_s};
        break;
    case SqlSystem::PostgreSQL:
        program = u"pg_dump"_s;
        // Only definitions are written, no rows. Host, port and user come from the same variables
        // as in Login, so the dump and the live import reach the same server.
        arguments = {u"--schema-only"_s,    u"-h"_s, env("TARVIK_PG_HOST"), u"-p"_s,
                     env("TARVIK_PG_PORT"), u"-U"_s, env("TARVIK_PG_USER"), Db.Name()};
        break;
    case SqlSystem::MariaDB:
        program = u"mariadb-dump"_s;
        // The tool accepts --no-defaults only as its first argument; it keeps option files on the
        // machine from changing the dump. Stored procedures and functions are left out of a dump
        // unless --routines asks for them, and CodeCatalogOf compares them.
        arguments = {u"--no-defaults"_s,
                     u"-h"_s,
                     env("TARVIK_MARIADB_HOST"),
                     u"-P"_s,
                     env("TARVIK_MARIADB_PORT"),
                     u"-u"_s,
                     env("TARVIK_MARIADB_USER"),
                     u"--no-data"_s,
                     u"--routines"_s,
                     Db.Name()};
        break;
    case SqlSystem::Firebird:
        program = u"isql-fb"_s;
        // The -x option extracts the DDL of the database, and -ch sets the connection's character
        // set, so names and source texts beyond ASCII are written as UTF-8.
        arguments = {u"-x"_s, u"-ch"_s, u"UTF8"_s, u"-user"_s, u"SYSDBA"_s, Db.Name()};
        break;
    }
    QProcess process;
    // Standard output goes straight to File, which must be set before start. Only standard error
    // stays in the process object, to be read for the failure text below.
    process.setStandardOutputFile(File);
    process.start(program, arguments);
    // The wait is at most 60 seconds and also gives false when the program couldn't be started.
    // The exit suffix keeps the result from being empty even when the tool wrote no error, which
    // matters because callers take an empty string as success.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError()) + u" (exit %1)"_s.arg(process.exitCode());
    return QString();
}

// What the catalog holds beyond the shared catalog lines: code texts with their blanks made
// single, enum labels, inheritance and aggregates.
QStringList CodeCatalogOf(const ScratchDatabase& Db)
{
    QStringList lines;
    const auto add = [&](const QString& Prefix, const QString& Sql) {
        // Each row is taken by value because it is changed. A body written as "BEGIN", a line
        // break, four blanks and "x" becomes "BEGIN x", so a different layout of the same code
        // doesn't count as a difference.
        for (QString row : Db.Query(Sql)) {
            row.replace(QRegularExpression(u"\\s+"_s), u" "_s);
            lines.append(Prefix + u' ' + row.trimmed());
        }
    };
    switch (Db.System()) {
    // For "CREATE VIEW v AS SELECT 1" instr finds ' AS ' at position 14 and the text kept is " AS
    // SELECT 1". How the statement's head is written, such as quotes around the name, thus plays
    // no part, while the name is still compared through its own column.
    case SqlSystem::SQLite:
        // The text after the name, as the engine keeps it: the body of a trigger, the query of a view.
        add(u"code"_s,
            u"SELECT type, name, tbl_name, replace(replace(substr(sql, instr(upper(sql), "
            u"CASE type WHEN 'trigger' THEN ' ON ' ELSE ' AS ' END)), char(13), ' '), char(10), ' ') "
            u"FROM sqlite_master WHERE type IN ('trigger', 'view')"_s);
        break;
    case SqlSystem::PostgreSQL:
        // One line for each enum type, with its labels joined in their sort order. Labels 'a|b'
        // and 'b|a' differ, so a changed order is found as well as a lost label.
        add(u"enum"_s,
            u"SELECT t.typname, string_agg(e.enumlabel, '|' ORDER BY e.enumsortorder) FROM pg_enum e "
            u"JOIN pg_type t ON t.oid = e.enumtypid GROUP BY t.typname"_s);
        add(u"inherits"_s, u"SELECT inhrelid::regclass::text, inhparent::regclass::text FROM pg_inherits"_s);
        // Limited to the public schema, since pg_aggregate also lists the aggregates built into
        // the server.
        add(u"aggregate"_s,
            u"SELECT a.aggfnoid::regproc::text, a.aggtransfn::regproc::text, "
            u"a.aggtranstype::regtype::text, a.agginitval FROM pg_aggregate a JOIN pg_proc p ON "
            u"p.oid = a.aggfnoid WHERE p.pronamespace = 'public'::regnamespace"_s);
        // Internal triggers are those the server makes itself, for example to enforce foreign
        // keys. They are left out because their names are generated and needn't agree between two
        // databases.
        add(u"trigger"_s, u"SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal"_s);
        // The server prints the definition from its parsed form, so both databases give a view's
        // query in the same style, however the script wrote it.
        add(u"view"_s, u"SELECT viewname, definition FROM pg_views WHERE schemaname = 'public'"_s);
        // Names as the server keeps them; the shared lines compare them without case.
        add(u"name"_s,
            u"SELECT c.relkind, c.relname, COALESCE(string_agg(a.attname, ',' ORDER BY a.attnum), '') FROM "
            u"pg_class c LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT "
            u"a.attisdropped WHERE c.relnamespace = 'public'::regnamespace AND c.relkind <> 'S' GROUP BY "
            u"c.relkind, c.relname"_s);
        // Primary keys are left out here, yet their names still count: the index behind a primary
        // key bears the constraint's name and is listed by the pg_class query above.
        add(u"name"_s, u"SELECT conrelid::regclass::text, conname FROM pg_constraint WHERE connamespace = "
                       u"'public'::regnamespace AND contype <> 'p'"_s);
        break;
    case SqlSystem::MariaDB:
        // The dtd_identifier column holds the return type of a function, so a changed return type
        // shows even when the body is the same.
        add(u"routine"_s, u"SELECT routine_name, routine_type, dtd_identifier, routine_definition FROM "
                          u"information_schema.routines WHERE routine_schema = DATABASE()"_s);
        // MariaDB stores a view with its tables qualified by the database name. The two scratch
        // databases exist side by side under different names, so the name is replaced by 'db' in
        // both; otherwise equal views would differ.
        add(u"view"_s, u"SELECT table_name, REPLACE(view_definition, DATABASE(), 'db') FROM "
                       u"information_schema.views WHERE table_schema = DATABASE()"_s);
        break;
    case SqlSystem::Firebird:
        // The system flag can be null, which COALESCE reads as a user object. Triggers named
        // CHECK_ are the ones Firebird makes for check constraints, with numbers of its own. The
        // cast turns the source blob into text and has room for 2000 characters.
        add(u"trigger"_s,
            u"SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_TYPE, CAST(RDB$TRIGGER_SOURCE AS VARCHAR(2000)) "
            u"FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_NAME NOT "
            u"STARTING WITH 'CHECK_';"_s);
        add(u"procedure"_s,
            u"SELECT TRIM(RDB$PROCEDURE_NAME), CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(2000)) FROM "
            u"RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"_s);
        // Tables and views share RDB$RELATIONS; only a view has a compiled query in RDB$VIEW_BLR,
        // which is what picks it out here.
        add(u"view"_s,
            u"SELECT TRIM(RDB$RELATION_NAME), CAST(RDB$VIEW_SOURCE AS VARCHAR(2000)) FROM RDB$RELATIONS "
            u"WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"_s);
        break;
    }
    // The queries don't fix the order of their rows. Sorting makes the lines comparable as one
    // text, whatever order each database returned them in.
    return ServerCatalog::Sorted(lines);
}

// The shared catalog lines. A key column of the model is NOT NULL, which SQLite shows for an
// INTEGER PRIMARY KEY only when it is written: the flag of key columns is left out there.
QStringList CatalogOf(const ScratchDatabase& Db)
{
    QStringList lines = ServerCatalog::CatalogOf(Db);
    if (Db.System() == SqlSystem::SQLite)
        for (QString& line : lines) {
            QStringList fields = line.split(u'|');
            // A column line with six fields and a last field other than 0 belongs to the key, and
            // its fourth field becomes "key". So "column t|id|INTEGER|0|x|1" and "column
            // t|id|INTEGER|1|x|1" both end as "column t|id|INTEGER|key|x|1" and compare equal. A
            // line with another number of fields is joined again just as it was split.
            if (line.startsWith(u"column "_s) && fields.size() == 6 && fields[5] != u"0"_s)
                fields[3] = u"key"_s;
            line = fields.join(u'|');
        }
    return lines;
}

// Skips the test with the reason from SetUpImportTest when the engine can't be used. A skip in
// SetUp keeps the test body from running, so the body can rely on a usable engine.
class DumpRoundTrips : public ::testing::TestWithParam<TDumpCase>
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    // The folder is set through a free function and would outlive this test object. gtest calls
    // TearDown after a skip too, so the next test starts without a folder either way.
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

// The fixture makes the original, its dump or the database itself is imported, and the script
// generated from the model makes the copy. Both catalogs are then read by queries to the engine,
// so the check doesn't depend on the importer reading its own output.
TEST_P(DumpRoundTrips, TheGeneratedScriptMakesTheDumpedCatalog)
{
    const TDumpCase& c = GetParam();
    ScratchDatabase original(c.System);
    const QString fixture =
        TarvikTest::SourceDir() + u"/tests/fixtures/dumps/"_s + QString::fromUtf8(c.Fixture);
    const SqlRunResult made = original.RunScriptFile(fixture);
    ASSERT_TRUE(made.Ok()) << made.Output.toStdString();
    const QString dump = TarvikTest::NewTempDir() + u"/dump.sql"_s;
    if (!c.Live)
        ASSERT_EQ(DumpSchema(original, dump), QString());
    // Each call reads the same source again into the model it is given. It is used for the model
    // to generate from and for the two models compared below, so all three start from the same
    // input. The lines of the log with "Error" are shown when the count isn't 0.
    const auto import = [&](TCRVDataDictionary& Imported) {
        QStringList log;
        EXPECT_EQ(ImportInto(Imported, c.Target, original, c.Live ? QString() : dump, log), 0)
            << log.filter(u"Error"_s).join(u"\n"_s).toStdString();
    };
    TCRVDataDictionary imported;
    import(imported);
    {
        // The import's last fix-up gives what the whole model's XML round trip gave.
        TCRVDataDictionary settled;
        TCRVDataDictionary reference;
        import(settled);
        // Only the reference is imported inside ThroughXML; settled is imported before it, in the
        // ordinary way. Both are fresh models, so imported isn't touched by this comparison and
        // goes to the generation as the import left it.
        ImportFixUpsReference::ThroughXML([&] { import(reference); });
        const QString expected = ImportFixUpsReference::Outcome(reference);
        EXPECT_EQ(ImportFixUpsReference::Outcome(settled).toStdString(), expected.toStdString());
    }
    GenerateTest::TGenerationFolders folders;
    // The result is the path of the script and not its text; empty means that nothing was
    // generated. The failure messages below read the file to show what was run.
    const QString script = GeneratedScript::CreateScript(imported, folders.Folder);
    ASSERT_FALSE(script.isEmpty());

    // A second database of the same engine, while the original is still there: both are queried at
    // the end, so neither may go before the comparisons.
    ScratchDatabase copy(c.System);
    const SqlRunResult created = copy.RunScriptFile(script);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n"
                              << QString::fromUtf8(TarvikTest::ReadBytes(script)).toStdString();
    // The sorted lines are joined into one text because gtest shows a line-by-line difference for
    // strings of several lines. Both comparisons use EXPECT, so a difference in the shared lines
    // doesn't hide one in the code texts.
    EXPECT_EQ(CatalogOf(copy).join(u"\n"_s).toStdString(), CatalogOf(original).join(u"\n"_s).toStdString())
        << QString::fromUtf8(TarvikTest::ReadBytes(script)).toStdString();
    EXPECT_EQ(CodeCatalogOf(copy).join(u"\n"_s).toStdString(),
              CodeCatalogOf(original).join(u"\n"_s).toStdString());
}

// Each engine runs twice, from its dump and live. The live runs of PostgreSQL and MariaDB have
// fixtures of their own, while SQLite and Firebird use one file for both.
INSTANTIATE_TEST_SUITE_P(Engines, DumpRoundTrips,
                         ::testing::Values(
                             TDumpCase{SqlSystem::SQLite, "sqlite", "sqlite.sql"},
                             TDumpCase{SqlSystem::PostgreSQL, "postgresql9", "postgresql.sql"},
                             TDumpCase{SqlSystem::MariaDB, "mysql5", "mariadb.sql"},
                             TDumpCase{SqlSystem::Firebird, "firebird15", "firebird.sql"},
                             TDumpCase{SqlSystem::SQLite, "sqlite", "sqlite.sql", true},
                             TDumpCase{SqlSystem::PostgreSQL, "postgresql9", "postgresql-live.sql", true},
                             TDumpCase{SqlSystem::MariaDB, "mysql5", "mariadb-live.sql", true},
                             TDumpCase{SqlSystem::Firebird, "firebird15", "firebird.sql", true}),
                         [](const ::testing::TestParamInfo<TDumpCase>& Info) {
                             // gtest wants unique names of letters, digits and underscores. Each
                             // engine occurs twice, so the suffix _Dump or _Live tells its two
                             // runs apart.
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() +
                                    (Info.param.Live ? "_Live" : "_Dump");
                         });

namespace {

// The numbering of the columns: on PostgreSQL the sequences of every user schema with all their
// options and the column that owns them ('a' by OWNED BY or serial, 'i' by identity), the
// identity columns and the defaults; the auto-increment columns and counters of MariaDB and
// SQLite; the generators of Firebird and their values.
QStringList SequenceCatalogOf(const ScratchDatabase& Db)
{
    // The end of a condition, appended to the PostgreSQL column query at the bottom. The query
    // stops at the schema's name, so this has to follow it directly.
    const QString user = u" NOT IN ('pg_catalog', 'information_schema', 'pg_toast')"_s;
    QStringList lines;
    const auto add = [&](const QString& Prefix, const QString& Sql) {
        for (const QString& row : Db.Query(Sql))
            lines.append(Prefix + u' ' + row);
    };
    if (Db.System() == SqlSystem::MariaDB) {
        add(u"column"_s, u"SELECT table_name, column_name, column_type, is_nullable, extra, column_default "
                         u"FROM information_schema.columns WHERE table_schema = DATABASE()"_s);
        // The counter is the value the next row gets. For a table made with AUTO_INCREMENT = 100
        // it must be 100 in the copy as well, which the column list alone wouldn't show.
        add(u"counter"_s, u"SELECT table_name, auto_increment FROM information_schema.tables WHERE "
                          u"table_schema = DATABASE()"_s);
        return ServerCatalog::Sorted(lines);
    }
    if (Db.System() == SqlSystem::SQLite) {
        add(u"column"_s,
            u"SELECT m.name, p.name, p.type, p.pk, instr(upper(m.sql), 'AUTOINCREMENT') > 0 FROM "
            u"sqlite_master m JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND "
            u"m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
        // SQLite makes this table with the first AUTOINCREMENT table, so its presence shows that
        // the engine itself took the key as one.
        add(u"table"_s, u"SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'"_s);
        return ServerCatalog::Sorted(lines);
    }
    // GEN_ID takes the generator as an identifier and not as a value, so the names are read first
    // and each is asked in its own query. A step of 0 reads the value without advancing it. Quotes
    // in a name are doubled: g"x is written as "g""x".
    if (Db.System() == SqlSystem::Firebird) {
        // A generator's value: the next one it gives follows from it.
        for (const QString& name : Db.Query(u"SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                                            u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"_s))
            add(u"generator "_s + name,
                u"SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE;"_s.arg(QString(name).replace(u'"', u"\"\""_s)));
        return ServerCatalog::Sorted(lines);
    }
    // The left joins keep sequences without an owner. The sequence of person.id made by SERIAL
    // ends in "a person.id", that of an identity column begins this part with "i", and a sequence
    // no column owns ends in "free".
    add(u"sequence"_s,
        u"SELECT n.nspname, c.relname, format_type(s.seqtypid, NULL), s.seqstart, s.seqincrement, "
        u"s.seqmin, s.seqmax, s.seqcache, s.seqcycle, COALESCE(d.deptype::text || ' ' || "
        u"d.refobjid::regclass::text || '.' || a.attname, 'free') FROM pg_sequence s JOIN pg_class c ON "
        u"c.oid = s.seqrelid JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_depend d ON "
        u"d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.refclassid = 'pg_class'::regclass "
        u"AND d.deptype IN ('a', 'i') LEFT JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = "
        u"d.refobjsubid"_s);
    // Serial and identity differ here too: a serial column has a nextval default and an empty
    // attidentity, an identity column has the flag and no default. Columns without a default give
    // an empty text. Only ordinary tables are listed, so the columns of sequences and indexes stay
    // out.
    add(u"column"_s,
        u"SELECT a.attrelid::regclass::text, a.attname, format_type(a.atttypid, a.atttypmod), "
        u"a.attnotnull, a.attidentity, COALESCE(pg_get_expr(d.adbin, d.adrelid), '') FROM pg_attribute a "
        u"JOIN pg_class c ON c.oid = a.attrelid AND c.relkind = 'r' LEFT JOIN pg_attrdef d ON d.adrelid = "
        u"a.attrelid AND d.adnum = a.attnum WHERE a.attnum > 0 AND NOT a.attisdropped AND "
        u"c.relnamespace::regnamespace::text"_s +
            user);
    return ServerCatalog::Sorted(lines);
}

// Where the import reads the database: its dump, the database itself or the script that made it.
enum class TImportFrom
{
    Dump,
    Live,
    Script
};

struct TSequenceCase
{
    SqlSystem System;
    const char* Target;
    // Becomes part of the test's name, so it may hold only letters and digits and has to be unique
    // within its engine. "AutoIncrement" can stand for both MariaDB and SQLite because the
    // engine's name comes before it.
    const char* Feature;
    // Makes the original database and, when From is Script, is also the text the import reads,
    // byte for byte.
    const char* Script;
    // The table of cases leaves this at its default; EveryWay sets it on each copy.
    TImportFrom From = TImportFrom::Dump;
};

const char* FromName(TImportFrom From)
{
    return From == TImportFrom::Dump ? "Dump" : From == TImportFrom::Live ? "Live" : "Script";
}

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TSequenceCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TSequenceCase& Case, std::ostream* Out)
{
    *Out << Case.Feature << " (" << FromName(Case.From) << ")";
}

// Works as DumpRoundTrips does: skipped when SetUpImportTest gives a reason, with the definitions
// folder reset after each test.
class SequenceRoundTrips : public ::testing::TestWithParam<TSequenceCase>
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

// Imported from the dump, the database or the script that made it, saved, read back and generated,
// the sequences and the columns they number are those of the first database, and the drop script
// takes them all.
TEST_P(SequenceRoundTrips, TheRegeneratedDatabaseHasTheSameSequences)
{
    const TSequenceCase& c = GetParam();
    ScratchDatabase original(c.System);
    const SqlRunResult made = original.RunScript(QString::fromUtf8(c.Script));
    ASSERT_TRUE(made.Ok()) << made.Output.toStdString();
    // Stays empty for a live import, which is how ImportInto knows to read the database. The two
    // other ways write their text to a file first.
    QString file;
    if (c.From != TImportFrom::Live) {
        file = TarvikTest::NewTempDir() + u"/script.sql"_s;
        if (c.From == TImportFrom::Dump)
            ASSERT_EQ(DumpSchema(original, file), QString());
        else
            TarvikTest::WriteBytes(file, QByteArray(c.Script));
    }
    TCRVDataDictionary imported;
    QStringList log;
    EXPECT_EQ(ImportInto(imported, c.Target, original, file, log), 0)
        << log.filter(u"Error"_s).join(u"\n"_s).toStdString();
    // What the saved project reads back.
    TCRVDataDictionary saved;
    // The generation below works from this second model alone, so a sequence option that the XML
    // doesn't keep shows up as a difference in the catalogs. The target is set before loading,
    // from the id of the imported model.
    saved.SetTargetDBMS(imported.GetDBID());
    saved.LoadFromXML(imported.GetXML());
    GenerateTest::TGenerationFolders folders;
    const QString script = GeneratedScript::CreateScript(saved, folders.Folder);
    ASSERT_FALSE(script.isEmpty());
    const QString text = QString::fromUtf8(TarvikTest::ReadBytes(script));

    // The schemas must exist before the script runs, as its statements name them. The names come
    // through quote_ident, so the schema S.1 of the HostileNames case arrives as "S.1" with its
    // quotes and can be put into CREATE SCHEMA as it is.
    ScratchDatabase copy(c.System);
    // The generation makes no schemas: a user's database has them.
    if (c.System == SqlSystem::PostgreSQL)
        for (const QString& schema :
             original.Query(u"SELECT quote_ident(nspname) FROM pg_namespace WHERE nspname NOT LIKE "
                            u"'pg\\_%' AND nspname NOT IN ('public', 'information_schema')"_s))
            ASSERT_TRUE(copy.RunScript(u"CREATE SCHEMA "_s + schema + u";"_s).Ok());
    const SqlRunResult created = copy.RunScriptFile(script);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << text.toStdString();
    // This has to come before the drop script, which empties the copy.
    EXPECT_EQ(SequenceCatalogOf(copy).join(u"\n"_s).toStdString(),
              SequenceCatalogOf(original).join(u"\n"_s).toStdString())
        << text.toStdString();
    // The drop script takes all of it, the sequences a table took with it too.
    const SqlRunResult dropped = copy.RunScriptFile(folders.Folder + u"drop.sql"_s);
    // The drop script lies in the folder that CreateScript was given. It must run without an
    // error: a DROP for a sequence that went with its table would fail here if the script didn't
    // allow for it.
    EXPECT_TRUE(dropped.Ok()) << dropped.Output.toStdString();
    // The query covers sequences and table columns in all user schemas, so an empty list means
    // none was left behind. The schemas made above remain, but they aren't part of the list.
    if (c.System == SqlSystem::PostgreSQL)
        EXPECT_EQ(SequenceCatalogOf(copy), QStringList());
}

namespace {

// Options are given values other than the defaults, so a lost one shows. In EngineStarts the
// engine chooses: down starts at -1, small_down at its maximum of -10 and from_min at 5.
// OwnedInCreate has an owner but no default that calls the sequence; DefaultCallsASequence is the
// reverse, so ownership and default are tested apart.
const TSequenceCase SequenceCases[] = {
    {SqlSystem::PostgreSQL, "postgresql9", "Serial",
     "CREATE TABLE person (id SERIAL PRIMARY KEY, name TEXT);"},
    {SqlSystem::PostgreSQL, "postgresql9", "BigSerial", "CREATE TABLE big (id BIGSERIAL PRIMARY KEY);"},
    {SqlSystem::PostgreSQL, "postgresql9", "IdentityAlways",
     "CREATE TABLE ident (id INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY);"},
    {SqlSystem::PostgreSQL, "postgresql9", "IdentityByDefaultWithOptions",
     "CREATE TABLE ident (id BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT BY 10 "
     "MINVALUE 5 MAXVALUE 100000 CACHE 3 CYCLE));"},
    {SqlSystem::PostgreSQL, "postgresql9", "OwnedByColumn",
     "CREATE TABLE owned (n INTEGER NOT NULL); CREATE SEQUENCE owned_n START 1; ALTER SEQUENCE owned_n OWNED "
     "BY "
     "owned.n; ALTER TABLE owned ALTER COLUMN n SET DEFAULT nextval('owned_n');"},
    {SqlSystem::PostgreSQL, "postgresql9", "OwnedInCreate",
     "CREATE TABLE owned (n BIGINT); CREATE SEQUENCE IF NOT EXISTS owned_n START 1 OWNED BY owned.n;"},
    {SqlSystem::PostgreSQL, "postgresql9", "FreeWithEveryOption",
     "CREATE SEQUENCE free_seq AS smallint INCREMENT BY -2 MINVALUE -1000 MAXVALUE 30 START WITH 20 "
     "CACHE 7 CYCLE;"},
    {SqlSystem::PostgreSQL, "postgresql9", "OtherSchema",
     "CREATE SCHEMA sales; CREATE SEQUENCE sales.order_no INCREMENT 3 START 50; CREATE TABLE "
     "sales.orders (id INTEGER DEFAULT nextval('sales.order_no') NOT NULL, s SERIAL); ALTER SEQUENCE "
     "sales.order_no OWNED BY sales.orders.id; CREATE TABLE sales.items (id INTEGER GENERATED ALWAYS "
     "AS IDENTITY);"},
    // No START and no bounds: each begins where the engine begins it.
    {SqlSystem::PostgreSQL, "postgresql9", "EngineStarts",
     "CREATE SEQUENCE up; CREATE SEQUENCE down INCREMENT -1; CREATE SEQUENCE small_down AS smallint "
     "INCREMENT BY -3 MAXVALUE -10; CREATE SEQUENCE from_min MINVALUE 5 MAXVALUE 500;"},
    {SqlSystem::PostgreSQL, "postgresql9", "DefaultCallsASequence",
     "CREATE SEQUENCE num; CREATE TABLE t (id INTEGER DEFAULT nextval('num') NOT NULL, other INTEGER);"},
    // Quotes, dots and blanks in the names the statements after the table write.
    {SqlSystem::PostgreSQL, "postgresql9", "HostileNames",
     "CREATE SCHEMA \"S.1\"; CREATE TABLE \"S.1\".\"T \"\"x\"\"\" (\"a.b\" SERIAL, \"I d\" INTEGER "
     "GENERATED ALWAYS AS IDENTITY);"},
    {SqlSystem::MariaDB, "mysql5", "AutoIncrement",
     "CREATE TABLE film (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, title TEXT);"},
    {SqlSystem::MariaDB, "mysql5", "AutoIncrementFrom",
     "CREATE TABLE film (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, PRIMARY KEY (id)) AUTO_INCREMENT = "
     "100;"},
    {SqlSystem::SQLite, "sqlite", "AutoIncrement",
     "CREATE TABLE film (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT);"},
    {SqlSystem::Firebird, "firebird15", "NewGenerators", "CREATE GENERATOR g_new; CREATE SEQUENCE s_new;"},
};

// Repeats the whole table once for each source: 15 scripts in three ways give 45 cases.
std::vector<TSequenceCase> EveryWay()
{
    std::vector<TSequenceCase> cases;
    for (const TImportFrom from : {TImportFrom::Dump, TImportFrom::Live, TImportFrom::Script})
        for (TSequenceCase c : SequenceCases) {
            // The loop variable is a copy, so the constant table keeps its rows as written.
            c.From = from;
            cases.push_back(c);
        }
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SequenceRoundTrips, ::testing::ValuesIn(EveryWay()),
                         [](const ::testing::TestParamInfo<TSequenceCase>& Info) {
                             // All three parts are needed for a unique name: the feature
                             // "AutoIncrement" occurs on two engines, and every case comes back
                             // once for each source.
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Feature + "_" + FromName(Info.param.From);
                         });
