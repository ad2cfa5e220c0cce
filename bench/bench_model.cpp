/*
 * Times loading target definitions and their data types, and building the list of targets. The
 * definitions folder is process-wide state: each benchmark sets it before its timed loop and sets
 * it to an empty string afterwards, and the loading code finds its files through it. One pair of
 * benchmarks shares a loading loop, run over generated copies or over the repository's own
 * definitions; the last builds only the target list.
 */
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"
#include "model/zTargetDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int Copies = 100;

// A definitions folder with a hundred copies of the test target, each with its own ".typ".
class TargetCopies
{
public:
    TargetCopies()
    {
        const QString source = QStringLiteral(TARVIK_SOURCE_DIR "/tests/fixtures/definitions/");
        // The two word lists are copied once, since all the copied targets share this folder.
        for (const char* words : {"reservedwords.txt", "keywords.txt"})
            QFile::copy(source + QLatin1String(words), m_Dir.filePath(QLatin1String(words)));
        for (int i = 0; i < Copies; ++i) {
            // Padded to three digits, so 7 gives "target007", with its .def and .typ named alike.
            const QString id = QStringLiteral("target%1").arg(i, 3, 10, QLatin1Char('0'));
            QFile::copy(source + QStringLiteral("testsql.def"), m_Dir.filePath(id + QStringLiteral(".def")));
            QFile::copy(source + QStringLiteral("testsql.typ"), m_Dir.filePath(id + QStringLiteral(".typ")));
            m_IDs.append(id);
        }
    }
    QString Folder() const { return m_Dir.path(); }
    const QStringList& IDs() const { return m_IDs; }

private:
    // Deletes the folder on destruction, so a TargetCopies must outlive every use of its path.
    QTemporaryDir m_Dir;
    QStringList m_IDs;
};

// Loads the definition and the data types of every target of the folder.
void LoadTargets(benchmark::State& State, const QString& Folder, const QStringList& IDs)
{
    SetDefinitionsFolder(Folder);
    for (auto _ : State) {
        for (const QString& id : IDs) {
            TCRVDatabaseSettings settings;
            settings.DBID = id;
            settings.LoadFromDefinitionFile();
            TSLDatatypes types;
            const QString typ = DefinitionsFilePath(id + QStringLiteral(".typ"));
            // A target without a .typ file is still timed, with its type list left as constructed.
            if (QFileInfo(typ).isFile())
                types.LoadFromFile(typ);
            benchmark::DoNotOptimize(types.Count());
        }
    }
    // Rate and invert together give seconds per target: 5 iterations over 100 targets in 2 s are
    // 250 per second, shown as 0.004.
    State.counters["per_target"] =
        benchmark::Counter(double(State.iterations()) * double(IDs.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetDefinitionsFolder(QString());
}

void BM_LoadTestTargetCopies(benchmark::State& State)
{
    const TargetCopies copies;
    LoadTargets(State, copies.Folder(), copies.IDs());
}
BENCHMARK(BM_LoadTestTargetCopies)->Unit(benchmark::kMillisecond);

// The definitions the program ships.
void BM_LoadShippedDefinitions(benchmark::State& State)
{
    const QString folder = QStringLiteral(TARVIK_SOURCE_DIR "/definitions");
    QStringList ids;
    for (const QString& file : QDir(folder).entryList(QStringList{QStringLiteral("*.def")}, QDir::Files))
        ids.append(file.left(file.size() - 4));
    // With no targets the inner loop would do nothing and the per-target figure would divide by
    // zero targets.
    if (ids.isEmpty()) {
        State.SkipWithError("no definitions in definitions/ yet");
        return;
    }
    LoadTargets(State, folder, ids);
}
BENCHMARK(BM_LoadShippedDefinitions)->Unit(benchmark::kMillisecond);

void BM_ScanTargetList(benchmark::State& State)
{
    const TargetCopies copies;
    SetDefinitionsFolder(copies.Folder());
    for (auto _ : State) {
        TTargetDatabases targets;
        benchmark::DoNotOptimize(targets.Count());
    }
    SetDefinitionsFolder(QString());
}
BENCHMARK(BM_ScanTargetList)->Unit(benchmark::kMillisecond);

} // namespace
