#include "ddl/zDBConnection.h"
#include "ddl/zDBScript.h"
#include "ddl/zParseScript.h"

#include "model/zDefinitionFiles.h"

#include "foundation/zCodePage.h"
#include "foundation/zStringUtils.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QString ChinookScript(const char* Name)
{
    const QByteArray env = qgetenv("TARVIK_TESTDATA");
    const QString folder = env.isEmpty() ? QDir::cleanPath(QStringLiteral(TARVIK_SOURCE_DIR "/../shared/testdata"))
                                         : QString::fromLocal8Bit(env);
    QFile file(folder + QStringLiteral("/chinook/") + QLatin1String(Name));
    return file.open(QIODevice::ReadOnly) ? DecodeFileText(file.readAll()) : QString();
}

// The splitter alone over the Chinook PostgreSQL script (600 KB, 15,000 value rows).
void BM_SplitChinookPostgreSQL(benchmark::State& State)
{
    const QString text = ChinookScript("Chinook_PostgreSql.sql");
    if (text.isEmpty()) {
        State.SkipWithError("Chinook_PostgreSql.sql not found (set TARVIK_TESTDATA)");
        return;
    }
    for (auto _ : State) {
        TCRVSQLScriptParser parser;
        parser.SplitMode = smTerminator;
        parser.Compact = false;
        parser.Parse(text);
        parser.Finish();
        benchmark::DoNotOptimize(parser.Count());
    }
    State.SetBytesProcessed(State.iterations() * text.size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_SplitChinookPostgreSQL)->Unit(benchmark::kMillisecond);

// The whole reading of the script: comments out, literals into the string table, the split and
// the continuations.
void BM_PrepareChinookPostgreSQL(benchmark::State& State)
{
    const QString text = ChinookScript("Chinook_PostgreSql.sql");
    if (text.isEmpty()) {
        State.SkipWithError("Chinook_PostgreSql.sql not found (set TARVIK_TESTDATA)");
        return;
    }
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    TDBConnection connection;
    connection.SetDBID(QStringLiteral("postgresql9"));
    const QStringList lines = TextToStringList(text);
    for (auto _ : State) {
        std::unique_ptr<TDBScript> script = connection.CreateScript();
        script->SourceLines = lines;
        script->Prepare();
        benchmark::DoNotOptimize(script->StatementList.size());
    }
    SetDefinitionsFolder(QString());
}
BENCHMARK(BM_PrepareChinookPostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace
