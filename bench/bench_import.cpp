// Importing 500 to 2,000 tables (ten columns, a primary key, an index and one or two foreign keys
// each) into a model: from an SQLite database and from a PostgreSQL create script of about 850
// bytes a table; a Firebird database of 500 such tables through the InterBase driver (embedded
// engine, the folder in TARVIK_FIREBIRD_DIR as scripts/servers.sh prepares it); and a PostgreSQL
// database of 500, 2,000 and 8,000 such tables through the PostgreSQL driver, made into a project
// and saved as the import command does, timed beside pg_dump --schema-only of the same database (the
// server in TARVIK_PG_HOST/PORT/USER; with TARVIK_BENCH_SAVED_DIR set, the saved projects stay
// there as pg_import<tables>.tvk); and the same 500 tables on
// MariaDB through the MySQL driver, timed beside mariadb-dump --no-data (TARVIK_MARIADB_*). The
// peak memory of a script import over the memory before it: a script of 60,000 such tables, and
// one of about 50 MB made of copies of the script of the real-shaped project of 8,000 tables.

#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBConnection.h"
#include "ddl/zGenerateDatabase.h"
#include "diagram/zAutoLayout.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zIntegersList.h"
#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include "foundation/zSettingsList.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "SyntheticProject.h"

#include <benchmark/benchmark.h>

#include <functional>

#include <malloc.h>

namespace {

using namespace Qt::StringLiterals;

// With a second argument of 1 a run ends the import as it was ended before: the whole model
// written to its XML text, cleared and read back; so the two are measured side by side.
struct TFixUpsOfRun
{
    explicit TFixUpsOfRun(const benchmark::State& State) : Installed(ImportFixUps)
    {
        if (State.range(1) == 1)
            ImportFixUps = [](TCRVDataDictionary* Model, const TCRVSettingsList& Options) {
                FixUpImportedModel(Model, Options);
                const QString xml = Model->GetXML();
                Model->ClearAndFree();
                Model->Clear();
                Model->LoadFromXML(xml);
            };
    }
    ~TFixUpsOfRun() { ImportFixUps = Installed; }
    std::function<void(TCRVDataDictionary*, const TCRVSettingsList&)> Installed;
};

// The script file, written once per size.
QString ScriptFile(int Tables)
{
    const QString file = BenchmarkFolder().filePath(u"import%1.sql"_s.arg(Tables));
    if (QFile::exists(file))
        return file;
    QString text;
    for (int i = 0; i < Tables; ++i) {
        text += u"CREATE TABLE public.table_%1 (\r\n    id INTEGER NOT NULL,\r\n"_s.arg(i);
        text += u"    parent_id INTEGER,\r\n    other_id INTEGER,\r\n"_s;
        text += u"    name VARCHAR(80) NOT NULL,\r\n    note VARCHAR(200) DEFAULT 'none',\r\n"_s;
        text += u"    amount NUMERIC(10,2) DEFAULT 0,\r\n    created TIMESTAMP NOT NULL,\r\n"_s;
        text += u"    flag BOOLEAN,\r\n    code CHAR(4),\r\n    rating INTEGER CHECK (rating >= 0),\r\n"_s;
        text += u"    CONSTRAINT table_%1_pkey PRIMARY KEY (id)\r\n);\r\n"_s.arg(i);
        text += u"CREATE INDEX table_%1_name_idx ON public.table_%1 (name);\r\n"_s.arg(i);
    }
    for (int i = 1; i < Tables; ++i) {
        text += u"ALTER TABLE public.table_%1 ADD CONSTRAINT table_%1_parent_fkey FOREIGN KEY (parent_id) "
                u"REFERENCES public.table_%2 (id) ON DELETE CASCADE;\r\n"_s.arg(i)
                    .arg(i - 1);
        if (i % 2 == 0)
            text += u"ALTER TABLE public.table_%1 ADD CONSTRAINT table_%1_other_fkey FOREIGN KEY (other_id) "
                    u"REFERENCES public.table_%2 (id);\r\n"_s.arg(i)
                        .arg(i / 2);
    }
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(text.toUtf8());
    return file;
}

void BM_ImportPostgreSQLScript(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int tables = int(State.range(0));
    const QString file = ScriptFile(tables);
    for (auto _ : State) {
        TCRVDataDictionary model;
        model.SetTargetDBMS(u"postgresql9"_s);
        const int errors = ImportSQLFileIntoModel(&model, nullptr, file, nullptr, nullptr);
        if (errors != 0 || model.Count() < tables)
            State.SkipWithError("the script did not import whole");
        benchmark::DoNotOptimize(model.Count());
    }
    State.counters["script_MB"] = double(QFile(file).size()) / 1e6;
    State.counters["peak_RSS_MB"] = PeakMemoryMB();
    State.SetComplexityN(tables);
}

// One table and Checks named check constraints added to it one statement each, as a dump writes
// them: each is given its default name when it is added.
void BM_ImportTableChecks(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int checks = int(State.range(0));
    const QString file = BenchmarkFolder().filePath(u"import_checks%1.sql"_s.arg(checks));
    if (!QFile::exists(file)) {
        QString text = u"CREATE TABLE public.t (\r\n    id INTEGER NOT NULL,\r\n    a INTEGER\r\n);\r\n"_s;
        for (int i = 0; i < checks; ++i)
            text += u"ALTER TABLE public.t ADD CONSTRAINT t_check_%1 CHECK (a <> %1);\r\n"_s.arg(i);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(text.toUtf8());
    }
    for (auto _ : State) {
        TCRVDataDictionary model;
        model.SetTargetDBMS(u"postgresql9"_s);
        const int errors = ImportSQLFileIntoModel(&model, nullptr, file, nullptr, nullptr);
        if (errors != 0 || model.Count() != 1)
            State.SkipWithError("the script did not import whole");
        benchmark::DoNotOptimize(model.Count());
    }
    State.SetComplexityN(checks);
}

// A create script of about MB megabytes: copies of the script of the real-shaped project of 8,000
// tables, each copy's tables named apart ("c1_table_0"); written once.
QString RealShapedScriptFile(int MB)
{
    const QString file = BenchmarkFolder().filePath(u"real_import%1.sql"_s.arg(MB));
    if (QFile::exists(file))
        return file;
    const QString project = BenchmarkFolder().filePath(u"real_import.tvk"_s);
    const QString create = BenchmarkFolder().filePath(u"real_import_create.sql"_s);
    WriteRealShapedProject(8000, project, create, BenchmarkFolder().filePath(u"real_import_drop.sql"_s));
    {
        TCRVProjectPtr opened(new TCRVProject());
        opened->Open(project);
        GenerateDatabase(opened.get(), true, TGenerateDatabaseCalls());
    }
    QFile in(create);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray script = in.readAll();
    QFile out(file);
    if (script.isEmpty() || !out.open(QIODevice::WriteOnly))
        return QString();
    for (int copy = 1; out.size() < qint64(MB) * 1000000; ++copy)
        out.write(QByteArray(script).replace("table_", "c" + QByteArray::number(copy) + "_table_"));
    return file;
}

// The import of a PostgreSQL script of Tables tables at least; the peak is that of the import
// over the memory in use before it.
void ImportScriptPeak(benchmark::State& State, const QString& File, int Tables)
{
    if (File.isEmpty()) {
        State.SkipWithError("the script could not be made");
        return;
    }
    const TFixUpsOfRun fixUps(State);
    double peak = 0;
    double kept = 0;
    for (auto _ : State) {
        // What the set-up freed goes back, so that the import does not find it at hand.
        malloc_trim(0);
        ResetPeakResident();
        const double before = PeakResident();
        {
            TCRVDataDictionary model;
            model.SetTargetDBMS(u"postgresql9"_s);
            const int errors = ImportSQLFileIntoModel(&model, nullptr, File, nullptr, nullptr);
            if (errors != 0 || model.Count() < Tables)
                State.SkipWithError("the script did not import whole");
            peak = std::max(peak, PeakResident() - before);
            malloc_trim(0);
            kept = std::max(kept, Resident() - before);
        }
    }
    const double bytes = double(QFile(File).size());
    State.counters["script MB"] = bytes / 1e6;
    State.counters["peak MB over start"] = peak / 1e6;
    State.counters["peak per script byte"] = peak / bytes;
    State.counters["model MB"] = kept / 1e6;
}

// Copies of the script of the real-shaped project, 8,000 tables each.
void BM_ImportRealShapedScript(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const QString file = RealShapedScriptFile(int(State.range(0)));
    ImportScriptPeak(State, file, int(QFile(file).size() / 9400000) * 8000);
}

// The script of ScriptFile, of about 850 bytes a table.
void BM_ImportScriptPeak(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    ImportScriptPeak(State, ScriptFile(int(State.range(0))), int(State.range(0)));
}

// The Firebird database, made once per size with isql-fb; empty when it could not be made.
QString FirebirdDatabase(int Tables)
{
    const QString folder = qEnvironmentVariable("TARVIK_FIREBIRD_DIR");
    if (folder.isEmpty())
        return QString();
    const QString database = folder + u"/bench_import%1.fdb"_s.arg(Tables);
    if (QFile::exists(database))
        return database;
    QString text = u"CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n"_s.arg(database);
    for (int i = 0; i < Tables; ++i) {
        text +=
            u"CREATE TABLE TABLE_%1 (ID INTEGER NOT NULL, PARENT_ID INTEGER, OTHER_ID INTEGER, "
            u"NAME VARCHAR(80) NOT NULL, NOTE VARCHAR(200) DEFAULT 'none', AMOUNT NUMERIC(10,2) DEFAULT 0, "
            u"CREATED TIMESTAMP NOT NULL, FLAG SMALLINT, CODE CHAR(4), RATING INTEGER CHECK (RATING >= 0), "
            u"CONSTRAINT TABLE_%1_PKEY PRIMARY KEY (ID));\n"
            u"CREATE INDEX TABLE_%1_NAME_IDX ON TABLE_%1 (NAME);\n"_s.arg(i);
    }
    for (int i = 1; i < Tables; ++i) {
        text += u"ALTER TABLE TABLE_%1 ADD CONSTRAINT TABLE_%1_PARENT_FKEY FOREIGN KEY (PARENT_ID) "
                u"REFERENCES TABLE_%2 (ID) ON DELETE CASCADE;\n"_s.arg(i)
                    .arg(i - 1);
        if (i % 2 == 0)
            text += u"ALTER TABLE TABLE_%1 ADD CONSTRAINT TABLE_%1_OTHER_FKEY FOREIGN KEY (OTHER_ID) "
                    u"REFERENCES TABLE_%2 (ID);\n"_s.arg(i)
                        .arg(i / 2);
    }
    text += u"COMMIT;\n"_s;
    const QString script = BenchmarkFolder().filePath(u"firebird%1.sql"_s.arg(Tables));
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.toUtf8());
    out.close();
    QProcess isql;
    isql.setStandardInputFile(QProcess::nullDevice());
    isql.start(u"isql-fb"_s,
               {u"-q"_s, u"-b"_s, u"-ch"_s, u"UTF8"_s, u"-user"_s, u"SYSDBA"_s, u"-i"_s, script});
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
        QFile::remove(database);
        return QString();
    }
    return database;
}

void BM_ImportFirebirdDatabase(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int tables = int(State.range(0));
    const QString database = FirebirdDatabase(tables);
    if (database.isEmpty()) {
        State.SkipWithError("no Firebird database (TARVIK_FIREBIRD_DIR and isql-fb needed)");
        return;
    }
    TCRVSettingsList login;
    login.SetValue(u"DatabaseName"_s, database);
    login.SetValue(u"UserName"_s, u"SYSDBA"_s);
    for (auto _ : State) {
        TCRVDataDictionary model;
        model.SetTargetDBMS(u"firebird15"_s);
        const int errors = ImportDatabaseIntoModel(&model, login, nullptr, nullptr, nullptr, nullptr);
        if (errors != 0 || model.Count() < tables)
            State.SkipWithError("the database did not import whole");
        benchmark::DoNotOptimize(model.Count());
    }
    State.counters["peak_RSS_MB"] = PeakMemoryMB();
}

// An SQLite database of the same tables (without the schema), made once per size by SQLite.
QString DatabaseFile(int Tables)
{
    const QString file = BenchmarkFolder().filePath(u"import%1.sqlite"_s.arg(Tables));
    if (QFile::exists(file))
        return file;
    const QString connection = u"bench%1"_s.arg(Tables);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery query(db);
        db.transaction();
        for (int i = 0; i < Tables; ++i) {
            QString text = u"CREATE TABLE table_%1 (id INTEGER NOT NULL, parent_id INTEGER"_s.arg(i);
            text += i > 0 ? u" REFERENCES table_%1 (id) ON DELETE CASCADE"_s.arg(i - 1) : QString();
            text += u", other_id INTEGER"_s;
            text += i > 1 && i % 2 == 0 ? u" REFERENCES table_%1 (id)"_s.arg(i / 2) : QString();
            text +=
                u", name VARCHAR(80) NOT NULL, note VARCHAR(200) DEFAULT 'none', amount NUMERIC(10,2) "
                u"DEFAULT 0, created TIMESTAMP NOT NULL, flag BOOLEAN, code CHAR(4), rating INTEGER CHECK "
                u"(rating >= 0), CONSTRAINT table_%1_pkey PRIMARY KEY (id))"_s.arg(i);
            query.exec(text);
            query.exec(u"CREATE INDEX table_%1_name_idx ON table_%1 (name)"_s.arg(i));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return file;
}

void BM_ImportSQLiteDatabase(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int tables = int(State.range(0));
    const QString file = DatabaseFile(tables);
    TCRVSettingsList parameters;
    parameters.SetValue(u"DATABASEFILE"_s, file);
    for (auto _ : State) {
        TCRVDataDictionary model;
        model.SetTargetDBMS(u"sqlite"_s);
        const int errors = ImportDatabaseIntoModel(&model, parameters, nullptr, nullptr, nullptr, nullptr);
        if (errors != 0 || model.Count() < tables)
            State.SkipWithError("the database did not import whole");
        benchmark::DoNotOptimize(model.Count());
    }
    State.counters["peak_RSS_MB"] = PeakMemoryMB();
    State.SetComplexityN(tables);
}

// What the import command does with an imported model when no project is open: a new project with
// a main diagram takes it, its tables and relationships laid out there, the version archived; then
// the project is saved to File. The steps that only show something are left out.
TCRVProjectPtr SaveAsImportedProject(TCRVDataDictionary& Imported, const TCRVSettingsList& Login,
                                     const QString& File)
{
    TCRVProjectPtr owner(new TCRVProject());
    TCRVProject& project = *owner;
    project.SetFileName(File);
    project.Diagrams->AddMainDiagram();
    project.Settings->UpdModel_DBParams.Assign(Login);
    project.Settings->UpdDB_DBParams.Assign(Login);
    const QString relationshipTemplate = project.GetNameTemplates().GetValue(u"RELNAMETEMPLATE"_s);
    QList<TCRVRelationship*> relationships;
    Imported.GetRelationships(relationships);
    for (TCRVRelationship* relationship : relationships)
        if (relationship->NameTemplate().isEmpty())
            relationship->SetNameTemplate(relationshipTemplate);
    project.DataDictionary->SetTargetDBMS(Imported.GetDBID());
    Imported.RepairRelationships();
    project.DataDictionary->AppendObjectsWithNewIDs(Imported);
    TCRVDiagram* main = project.Diagrams->GetMainDiagram();
    TIntegersList placed;
    project.AddUnplacedObjectsToDiagram(main, placed);
    project.Diagrams->SynchronizeWithMainDiagram();
    std::vector<TDGControl*> controls;
    main->GetControls(controls);
    TryAutoLayoutControls(main, 0, controls, nullptr, true);
    project.Diagrams->SetActiveDiagram(main);
    project.ArchiveCurrentVersion(
        0, u"Archived imported model "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s),
        u"This version has been archived automatically after importing from the database."_s);
    project.Save();
    return owner;
}

// Times the import of the server database (login from the variables EnvPrefix + HOST, PORT, USER)
// into a model of Target; with Saved, a name of the saved project to make, the making and saving of
// the project as well. Dump, the server's own schema dump, runs untimed beside each import and its
// mean goes into the counter DumpCounter, the ratio of the import to it into "ratio".
void TimeImportBesideDump(benchmark::State& State, const QString& Target, const QByteArray& EnvPrefix,
                          const QString& Database, const QString& DumpCounter,
                          const std::function<bool()>& Dump, const QString& Saved = QString())
{
    const int tables = int(State.range(0));
    TCRVSettingsList login;
    login.SetValue(u"Host"_s, qEnvironmentVariable(EnvPrefix + "HOST"));
    login.SetValue(u"Port"_s, qEnvironmentVariable(EnvPrefix + "PORT"));
    login.SetValue(u"UserName"_s, qEnvironmentVariable(EnvPrefix + "USER"));
    login.SetValue(u"DatabaseName"_s, Database);
    const TFixUpsOfRun fixUps(State);
    const QString folder = qEnvironmentVariable("TARVIK_BENCH_SAVED_DIR", BenchmarkFolder().path());
    double dumpSeconds = 0;
    double importSeconds = 0;
    int runs = 0;
    for (auto _ : State) {
        QElapsedTimer importTimer;
        importTimer.start();
        TCRVDataDictionary model;
        model.SetTargetDBMS(Target);
        const int errors = ImportDatabaseIntoModel(&model, login, nullptr, nullptr, nullptr, nullptr);
        if (errors != 0 || model.Count() < tables)
            State.SkipWithError("the database did not import whole");
        benchmark::DoNotOptimize(model.Count());
        // Freed once the time is taken, as the project stays open after an import.
        TCRVProjectPtr project;
        if (!Saved.isEmpty())
            project = SaveAsImportedProject(model, login, QDir(folder).filePath(Saved));
        importSeconds += double(importTimer.nsecsElapsed()) / 1e9;
        State.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        if (!Dump())
            State.SkipWithError("the schema dump failed");
        dumpSeconds += double(timer.nsecsElapsed()) / 1e9;
        ++runs;
        State.ResumeTiming();
    }
    State.counters["peak_RSS_MB"] = PeakMemoryMB();
    State.SetComplexityN(tables);
    State.counters[DumpCounter.toStdString()] = runs ? dumpSeconds * 1000.0 / runs : 0.0;
    State.counters["import_ms"] = runs ? importSeconds * 1000.0 / runs : 0.0;
    State.counters["ratio"] = dumpSeconds > 0 ? importSeconds / dumpSeconds : 0.0;
}

// Runs a client of the PostgreSQL server; false when it failed.
bool RunPostgreSQLClient(const QString& Program, QStringList Arguments, const QString& Database)
{
    Arguments << u"-h"_s << qEnvironmentVariable("TARVIK_PG_HOST") << u"-p"_s
              << qEnvironmentVariable("TARVIK_PG_PORT") << u"-U"_s << qEnvironmentVariable("TARVIK_PG_USER")
              << u"-d"_s << Database;
    QProcess client;
    client.setStandardInputFile(QProcess::nullDevice());
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(Program, Arguments);
    return client.waitForFinished(600000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

// With TARVIK_BENCH_KEEP_DB set, the PostgreSQL databases stay after the run and a later run
// imports them again, so that two builds save the same database.
bool KeepPostgreSQLDatabases()
{
    return !qEnvironmentVariable("TARVIK_BENCH_KEEP_DB").isEmpty();
}

// The PostgreSQL database of the script, made once per size; empty when it could not be made.
QString PostgreSQLDatabase(int Tables)
{
    if (qEnvironmentVariable("TARVIK_PG_PORT").isEmpty())
        return QString();
    const QString database = u"tarvik_bench_import%1"_s.arg(Tables);
    if (KeepPostgreSQLDatabases() &&
        RunPostgreSQLClient(u"psql"_s, {u"-q"_s, u"-c"_s, u"SELECT 1"_s}, database))
        return database;
    RunPostgreSQLClient(u"psql"_s, {u"-q"_s, u"-c"_s, u"DROP DATABASE IF EXISTS "_s + database},
                        u"postgres"_s);
    if (!RunPostgreSQLClient(u"psql"_s, {u"-q"_s, u"-c"_s, u"CREATE DATABASE "_s + database},
                             u"postgres"_s) ||
        !RunPostgreSQLClient(u"psql"_s, {u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-f"_s, ScriptFile(Tables)},
                             database))
        return QString();
    return database;
}

void BM_ImportPostgreSQLDatabase(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int tables = int(State.range(0));
    const QString database = PostgreSQLDatabase(tables);
    if (database.isEmpty()) {
        State.SkipWithError("no PostgreSQL database (TARVIK_PG_HOST/PORT/USER and psql needed)");
        return;
    }
    TimeImportBesideDump(
        State, u"postgresql9"_s, "TARVIK_PG_", database, u"pg_dump_ms"_s,
        [&] { return RunPostgreSQLClient(u"pg_dump"_s, {u"--schema-only"_s}, database); },
        u"pg_import%1.tvk"_s.arg(tables));
    if (!KeepPostgreSQLDatabases())
        RunPostgreSQLClient(u"psql"_s, {u"-q"_s, u"-c"_s, u"DROP DATABASE IF EXISTS "_s + database},
                            u"postgres"_s);
}

// Runs a client of the MariaDB server, Input (when given) on its standard input; false when it failed.
bool RunMariaDBClient(const QString& Program, QStringList Arguments, const QString& Input = QString())
{
    Arguments.prepend(u"--no-defaults"_s);
    Arguments << u"-h"_s << qEnvironmentVariable("TARVIK_MARIADB_HOST") << u"-P"_s
              << qEnvironmentVariable("TARVIK_MARIADB_PORT") << u"-u"_s << qEnvironmentVariable("TARVIK_MARIADB_USER");
    QProcess client;
    client.setStandardInputFile(Input.isEmpty() ? QProcess::nullDevice() : Input);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(Program, Arguments);
    return client.waitForFinished(600000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

// The MariaDB database of the script (its tables without the schema), made once per size; empty
// when it could not be made.
QString MariaDBDatabase(int Tables)
{
    if (qEnvironmentVariable("TARVIK_MARIADB_PORT").isEmpty())
        return QString();
    const QString database = u"tarvik_bench_import%1"_s.arg(Tables);
    const QString file = BenchmarkFolder().filePath(u"import%1_mariadb.sql"_s.arg(Tables));
    QFile in(ScriptFile(Tables));
    QFile out(file);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return QString();
    out.write(QString::fromUtf8(in.readAll()).remove(u"public."_s).toUtf8());
    out.close();
    if (!RunMariaDBClient(u"mariadb"_s, {u"-e"_s, u"DROP DATABASE IF EXISTS "_s + database + u"; CREATE DATABASE "_s +
                                                      database}) ||
        !RunMariaDBClient(u"mariadb"_s, {database}, file))
        return QString();
    return database;
}

void BM_ImportMariaDBDatabase(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int tables = int(State.range(0));
    const QString database = MariaDBDatabase(tables);
    if (database.isEmpty()) {
        State.SkipWithError("no MariaDB database (TARVIK_MARIADB_HOST/PORT/USER and mariadb needed)");
        return;
    }
    TimeImportBesideDump(State, u"mysql5"_s, "TARVIK_MARIADB_", database, u"dump_ms"_s, [&] {
        return RunMariaDBClient(u"mariadb-dump"_s, {u"--no-data"_s, database});
    });
    RunMariaDBClient(u"mariadb"_s, {u"-e"_s, u"DROP DATABASE IF EXISTS "_s + database});
}

} // namespace

BENCHMARK(BM_ImportMariaDBDatabase)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_ImportPostgreSQLDatabase)
    ->ArgsProduct({{500, 2000, 8000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_ImportFirebirdDatabase)->Arg(500)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ImportPostgreSQLScript)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK(BM_ImportTableChecks)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK(BM_ImportRealShapedScript)
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ImportScriptPeak)->ArgsProduct({{60000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_ImportSQLiteDatabase)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
