// Generating the database of a project of 2,000 entities (eight attributes, an index and on
// average one and a half relationships each) for PostgreSQL: the program run from the command
// line, the same work in this process (open, then generate), and the generation alone.

#include "ddl/zGenerateDatabase.h"

#include "foundation/zGlobals.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "SyntheticProject.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

// The project file, built and saved once per run.
QString ProjectFile(int Entities)
{
    const QString file = BenchmarkFolder().filePath(u"generate%1.tvk"_s.arg(Entities));
    // The name carries the entity count, so sizes do not mix and benchmarks of the same size share
    // one file.
    if (QFileInfo::exists(file))
        return file;
    TCRVProjectPtr project(new TCRVProject());
    TCRVDataDictionary& model = *project->DataDictionary;
    model.SetTargetDBMS(u"postgresql9"_s);
    QList<TCRVEntity*> entities;
    for (int i = 0; i < Entities; ++i) {
        TCRVEntity* entity = AddSyntheticEntity(model, i);
        entities.append(entity);
    }
    // Three relationships for every two entities: 2,000 entities give 3,000. The multipliers 7 and
    // 13 spread both ends over the model without random numbers, so the project has the same links
    // in every run.
    for (int k = 0; k < Entities * 3 / 2; ++k) {
        const int parent = (k * 7) % Entities;
        int child = (k * 13 + 1) % Entities;
        // Keeps a relationship from joining an entity to itself. With 5 entities, k = 4 gives 3
        // for both ends, and the child moves on to 4. With an even count the two never meet, as
        // they differ by 6k + 1, which is odd.
        if (child == parent)
            child = (child + 1) % Entities;
        AddSyntheticRelationship(model, entities[parent], entities[child]);
    }
    model.RepairRelationships();
    // The script paths are saved with the project, so whoever opens it later, this process or the
    // program, takes them from the file.
    project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s,
                                               BenchmarkFolder().filePath(u"create.sql"_s));
    project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, BenchmarkFolder().filePath(u"drop.sql"_s));
    // Save takes no path, so the name has to be set before it.
    project->SetFileName(file);
    project->Save();
    return file;
}

// Open and generate in this process.
void BM_GenerateProject(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const QString file = ProjectFile(int(State.range(0)));
    for (auto _ : State) {
        TCRVProjectPtr project(new TCRVProject());
        project->Open(file);
        GenerateDatabase(project.get(), true, TGenerateDatabaseCalls());
        // Freeing the project is kept out of the measured time; opening and generating stay in it.
        State.PauseTiming();
        project.reset();
        State.ResumeTiming();
    }
    // Read after the loop, so it is the size of the script as last written, in units of 1,000,000
    // bytes.
    State.counters["script MB"] = double(QFileInfo(BenchmarkFolder().filePath(u"create.sql"_s)).size()) / 1e6;
}
// The program itself: "tarvik PROJECT.tvk -generate", without a display.
void BM_CommandLine(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const QString file = ProjectFile(int(State.range(0)));
    const QString home = BenchmarkFolder().path() + u"/home"_s;
    QDir().mkpath(home + u"/Documents"_s);
    // The child gets a changed copy of the environment; this process keeps its own. Home,
    // configuration and data folders point into the benchmark folder, so the user's own settings
    // play no part in the run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.remove(u"DISPLAY"_s);
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    // The program is looked for beside the benchmark's executable.
    const QString program = QCoreApplication::applicationDirPath() + u"/tarvik"_s;
    for (auto _ : State) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {file, u"-generate"_s});
        // Waits up to ten minutes (600,000 ms). A program that could not be started also ends
        // here, as the wait then returns false.
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            // SkipWithError does not leave the loop by itself, so the break has to follow.
            State.SkipWithError(process.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_CommandLine)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GenerateProject)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The generation alone, on a project opened once.
void BM_GenerateOpenedProject(benchmark::State& State)
{
    // Opening comes before the loop and is not timed; the iterations all generate from the same
    // model in memory.
    PrepareBenchmarkProcess();
    TCRVProjectPtr project(new TCRVProject());
    project->Open(ProjectFile(int(State.range(0))));
    for (auto _ : State)
        GenerateDatabase(project.get(), true, TGenerateDatabaseCalls());
}
// Same size and iteration count as BM_GenerateProject, so the difference between the two is
// roughly the cost of opening.
BENCHMARK(BM_GenerateOpenedProject)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
