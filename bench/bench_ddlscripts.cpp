/*
 * Times the handling of SQL scripts in both directions. Reading is measured on the Chinook script,
 * first with the statement splitter alone and then with the full preparation, and on generated
 * scripts whose delimiters stay open. Writing is measured by building the create script of a
 * generated SQLite model. The benchmarks that need a target set the process-wide definitions
 * folder before they create connections or models and empty it at their end.
 */
#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"
#include "ddl/zParseScript.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "reveng/zPostgreSQLDriver.h"

#include "foundation/zCodePage.h"
#include "foundation/zStringUtils.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// A file that cannot be opened gives an empty string, which the callers test for and report as a
// skipped benchmark.
QString ChinookScript(const char* Name)
{
    QFile file(QStringLiteral(TARVIK_SOURCE_DIR "/tests/fixtures/chinook/") + QLatin1String(Name));
    return file.open(QIODevice::ReadOnly) ? DecodeFileText(file.readAll()) : QString();
}

// The splitter alone over the Chinook PostgreSQL script (600 KB, 15,000 value rows).
void BM_SplitChinookPostgreSQL(benchmark::State& State)
{
    const QString text = ChinookScript("Chinook_PostgreSql.sql");
    if (text.isEmpty()) {
        State.SkipWithError("Chinook_PostgreSql.sql not found in tests/fixtures/chinook");
        return;
    }
    for (auto _ : State) {
        TCRVSQLScriptParser parser;
        // The mode and the Compact flag are set before Parse, which works by them; Finish follows
        // once the whole text has been handed over.
        parser.SplitMode = smTerminator;
        parser.Compact = false;
        parser.Parse(text);
        parser.Finish();
        benchmark::DoNotOptimize(parser.Count());
    }
    // Counts the text as it lies in memory, two bytes for each QChar: 600,000 characters are 1.2
    // million bytes per iteration.
    State.SetBytesProcessed(State.iterations() * text.size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_SplitChinookPostgreSQL)->Unit(benchmark::kMillisecond);

// The whole reading of the script: comments out, literals into the string table, the split and
// the continuations.
void BM_PrepareChinookPostgreSQL(benchmark::State& State)
{
    const QString text = ChinookScript("Chinook_PostgreSql.sql");
    if (text.isEmpty()) {
        // Leaves before the definitions folder is set, so there is nothing to put back on this
        // path.
        State.SkipWithError("Chinook_PostgreSql.sql not found in tests/fixtures/chinook");
        return;
    }
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    TDBConnection connection;
    connection.SetDBID(QStringLiteral("postgresql9"));
    // Split into lines once, outside the loop, so that the time is that of Prepare and of setting
    // up the script object.
    const QStringList lines = TextToStringList(text);
    for (auto _ : State) {
        // A new script each time, because Prepare fills the statement list of the object it is
        // called on.
        std::unique_ptr<TDBScript> script = connection.CreateScript();
        script->SourceLines = lines;
        script->Prepare();
        benchmark::DoNotOptimize(script->StatementList.size());
    }
    SetDefinitionsFolder(QString());
}
BENCHMARK(BM_PrepareChinookPostgreSQL)->Unit(benchmark::kMillisecond);

// Scripts whose delimiters never close: Arg 0 a PostgreSQL script of distinct dollar tags, Arg 1
// an SQL Server script of brackets, each of Arg(1) thousand characters. The reading stays linear.
void BM_PrepareOpenDelimiters(benchmark::State& State)
{
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    const qsizetype size = State.range(1) * 1000;
    QString text;
    // Lines are added until the size is reached, so the last one may run a little over. The
    // counter makes each tag unique: $t0$ opens in the first line and does not occur again, so no
    // later tag can close it. The bracket line is 11 characters long, which makes 18,182 lines for
    // 200,000 characters.
    for (int i = 0; text.size() < size; ++i)
        text +=
            State.range(0) == 0 ? QStringLiteral("SELECT $t%1$;\n").arg(i) : QStringLiteral("SELECT [a;\n");
    const QStringList lines = TextToStringList(text);
    // Both connections are declared outside the loop because the scripts are made from them and
    // must not outlive them.
    TPostgreSQLConnection postgreSQL;
    TDBConnection sqlServer;
    sqlServer.SetDBID(QStringLiteral("mssqlserver2008"));
    for (auto _ : State) {
        std::unique_ptr<TDBScript> script =
            State.range(0) == 0 ? std::make_unique<TPostgreSQLScript>(&postgreSQL) : sqlServer.CreateScript();
        script->SourceLines = lines;
        script->Prepare();
        benchmark::DoNotOptimize(script->StatementList.size());
    }
    SetDefinitionsFolder(QString());
}
// The product of the two lists gives two runs, (0, 200) and (1, 200).
BENCHMARK(BM_PrepareOpenDelimiters)->ArgsProduct({{0, 1}, {200}})->Unit(benchmark::kMillisecond);

// Count tables of eight columns and an index each; every table but the first is the child of an
// earlier one.
void BuildModel(TCRVDataDictionary& Model, int Count)
{
    Model.SetTargetDBMS(QStringLiteral("sqlite"));
    QList<TCRVEntity*> tables;
    // New objects without default names: making a unique name for each would cost more than the
    // script.
    for (int i = 0; i < Count; ++i) {
        // Without the default setup the object gets its ID by hand; the relationships below refer
        // to the tables by these IDs.
        auto* table = Model.AddNew<TCRVEntity>(false);
        table->SetID(Model.NewID());
        table->SetName(QStringLiteral("Table%1").arg(i));
        for (int c = 0; c < 8; ++c) {
            auto* column =
                static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
            column->SetName(QStringLiteral("T%1Column%2").arg(i).arg(c));
            // Even columns are INTEGER and odd ones VARCHAR, so the primary key in column 0 is an
            // integer and the indexed, NOT NULL column 1 a text.
            column->GetDataType()->SetListName(c % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
            if (c == 0)
                column->SetPrimaryKey(true);
            if (c == 1)
                column->SetNotNull(true);
        }
        auto* index = static_cast<TCRVIndex*>(table->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(QStringLiteral("IDX_Table%1").arg(i));
        index->AddColumn(table->GetAttribute(1), QString());
        if (i > 0) {
            auto* relationship = Model.AddNew<TCRVRelationship>(false);
            relationship->SetID(Model.NewID());
            relationship->RelationshipType = rtNonIdentifying;
            // The parent i / 2 is smaller than i for every i from 1 on, so it is already in the
            // list: table 1 refers to 0, tables 2 and 3 to 1, tables 4 and 5 to 2. A table is thus
            // the parent of at most two others.
            relationship->SetParentObjectID(tables[i / 2]->ID());
            relationship->SetChildObjectID(table->ID());
            relationship->AddMissingForeignKeys();
            relationship->SetNameTemplate(QStringLiteral("R_%1").arg(i));
            relationship->FKConstraint->SetNameTemplate(QStringLiteral("FK_%1").arg(i));
        }
        tables.append(table);
    }
    Model.SelectAllObjectsDeep();
}

// The create script of a 2,000-table model for the SQLite target.
void BM_CreateScript(benchmark::State& State)
{
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    TCRVDataDictionary model;
    BuildModel(model, int(State.range(0)));
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(QStringLiteral("sqlite"));
    connection->SetDBID(QStringLiteral("sqlite"));
    // The builder belongs to the connection, which therefore has to live until the line count is
    // read after the loop.
    TDBRestructure& builder = *connection->Restructure;
    for (auto _ : State) {
        // Both the lines and the builder's own state are reset, so that each iteration starts a
        // script from nothing and the count at the end is that of one script.
        builder.ScriptLines.clear();
        builder.Clear();
        if (!builder.BuildCreateScript(&model, true))
            State.SkipWithError("the create script has errors");
        benchmark::DoNotOptimize(builder.ScriptLines.size());
    }
    State.counters["script_lines"] = double(builder.ScriptLines.size());
    SetDefinitionsFolder(QString());
}
BENCHMARK(BM_CreateScript)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
