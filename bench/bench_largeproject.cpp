// The whole road on synthetic projects of 500, 2,000 and 8,000 entities: open the project file,
// prepare the model, build and write the create and drop scripts. Measured in this process
// (time, and the peak resident memory of the road) and as the program itself,
// "tarvik FILE -generate" without a display (time and the peak memory of that process).
//
// With TARVIK_BASE_PROGRAM naming another build's tarvik, that program runs the same projects
// too, and the run fails unless both write the same create and drop scripts byte for byte.

#include "SyntheticProject.h"

#include "ddl/zGenerateDatabase.h"
#include "projects/zProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace Qt::StringLiterals;

QString CreateFile(int Entities)
{
    return BenchmarkFolder().filePath(u"create%1.sql"_s.arg(Entities));
}

QString DropFile(int Entities)
{
    return BenchmarkFolder().filePath(u"drop%1.sql"_s.arg(Entities));
}

QString ProjectFile(int Entities)
{
    const QString file = BenchmarkFolder().filePath(u"synthetic%1.tvk"_s.arg(Entities));
    if (!QFileInfo::exists(file))
        WriteSyntheticProject(Entities, file, CreateFile(Entities), DropFile(Entities));
    return file;
}

// The peak resident set of this process since the last reset, in bytes.
double PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0;
}

void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_WholeRoad(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    const QString file = ProjectFile(entities);
    double peak = 0;
    for (auto _ : State) {
        ResetPeakResident();
        const double before = PeakResident();
        {
            TCRVProjectPtr project(new TCRVProject());
            project->Open(file);
            GenerateDatabase(project.get(), true, TGenerateDatabaseCalls());
        }
        peak = std::max(peak, PeakResident() - before);
    }
    State.counters["file MB"] = double(QFileInfo(file).size()) / 1e6;
    State.counters["peak MB (road)"] = peak / 1e6;
}
BENCHMARK(BM_WholeRoad)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TRunResult
{
    bool OK = false;
    double Seconds = 0;
    double PeakBytes = 0;
};

// Runs Program with the project and -generate; the peak memory is that of the child alone.
TRunResult RunProgram(const QString& Program, const QString& File)
{
    const QString home = BenchmarkFolder().path() + u"/home"_s;
    QDir().mkpath(home + u"/Documents"_s);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
            entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
            entry.rfind("XDG_DATA_HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.toStdString());
    env.push_back("XDG_CONFIG_HOME=" + (home + u"/config"_s).toStdString());
    env.push_back("XDG_DATA_HOME=" + (home + u"/data"_s).toStdString());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = Program.toStdString();
    std::string project = File.toStdString();
    std::string option = "-generate";
    char* argv[] = {program.data(), project.data(), option.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    TRunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            result.OK = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            result.PeakBytes = double(usage.ru_maxrss) * 1024.0;
        }
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

QByteArray ReadAll(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RunCommandLine(benchmark::State& State, const QString& Program)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    const QString file = ProjectFile(entities);
    double peak = 0;
    for (auto _ : State) {
        const TRunResult run = RunProgram(Program, file);
        if (!run.OK) {
            State.SkipWithError("the program failed");
            return;
        }
        State.SetIterationTime(run.Seconds);
        peak = std::max(peak, run.PeakBytes);
    }
    State.counters["file MB"] = double(QFileInfo(file).size()) / 1e6;
    State.counters["peak MB"] = peak / 1e6;
}

// This build's program.
void BM_CommandLine(benchmark::State& State)
{
    RunCommandLine(State, QCoreApplication::applicationDirPath() + u"/tarvik"_s);
    if (qEnvironmentVariableIsEmpty("TARVIK_BASE_PROGRAM"))
        return;
    // The scripts of this build against those of the base program, written next.
    const int entities = int(State.range(0));
    const QByteArray create = ReadAll(CreateFile(entities));
    const QByteArray drop = ReadAll(DropFile(entities));
    if (create.isEmpty() || drop.isEmpty()) {
        State.SkipWithError("no scripts written");
        return;
    }
    const TRunResult base = RunProgram(qEnvironmentVariable("TARVIK_BASE_PROGRAM"), ProjectFile(entities));
    if (!base.OK)
        State.SkipWithError("the base program failed");
    else if (ReadAll(CreateFile(entities)) != create || ReadAll(DropFile(entities)) != drop)
        State.SkipWithError("the scripts differ from those of the base program");
    else
        State.counters["scripts same as base"] = 1;
}
BENCHMARK(BM_CommandLine)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The base program, when named, for the before figures of the same run.
void BM_CommandLineBase(benchmark::State& State)
{
    if (qEnvironmentVariableIsEmpty("TARVIK_BASE_PROGRAM")) {
        State.SkipWithError("TARVIK_BASE_PROGRAM is not set");
        return;
    }
    RunCommandLine(State, qEnvironmentVariable("TARVIK_BASE_PROGRAM"));
}
BENCHMARK(BM_CommandLineBase)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
