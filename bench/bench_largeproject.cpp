// The whole road on synthetic projects of 500, 2,000 and 8,000 entities, and on projects of as
// many tables shaped like real schemas (the RealShaped benchmarks): open the project file,
// prepare the model, build and write the create and drop scripts. Measured in this process
// (time, and the peak resident memory of the road) and as the program itself,
// "tarvik FILE -generate" without a display (time and the peak memory of that process).
//
// With TARVIK_BASE_PROGRAM naming another build's tarvik, that program runs the same projects
// too, and the run fails unless both write the same create and drop scripts byte for byte
// (but for the minute of their "Created on" lines).

#include "SyntheticProject.h"

#include "ddl/zGenerateDatabase.h"
#include "projects/zProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {


using namespace Qt::StringLiterals;

enum TShape
{
    Synthetic,
    RealShaped,
};

const char16_t* ShapeName(TShape Shape)
{
    return Shape == RealShaped ? u"real" : u"synthetic";
}

QString CreateFile(int Entities, TShape Shape)
{
    return BenchmarkFolder().filePath(
        u"create_%1%2.sql"_s.arg(QString::fromUtf16(ShapeName(Shape))).arg(Entities));
}

QString DropFile(int Entities, TShape Shape)
{
    return BenchmarkFolder().filePath(
        u"drop_%1%2.sql"_s.arg(QString::fromUtf16(ShapeName(Shape))).arg(Entities));
}

QString ProjectFile(int Entities, TShape Shape)
{
    const QString file =
        BenchmarkFolder().filePath(u"%1%2.tvk"_s.arg(QString::fromUtf16(ShapeName(Shape))).arg(Entities));
    if (!QFileInfo::exists(file)) {
        const auto write = Shape == RealShaped ? WriteRealShapedProject : WriteSyntheticProject;
        write(Entities, file, CreateFile(Entities, Shape), DropFile(Entities, Shape));
    }
    return file;
}

void WholeRoad(benchmark::State& State, TShape Shape)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    const QString file = ProjectFile(entities, Shape);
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
    State.counters["peak MB over start"] = peak / 1e6;
}

void BM_WholeRoad(benchmark::State& State)
{
    WholeRoad(State, Synthetic);
}
BENCHMARK(BM_WholeRoad)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray ReadAll(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A script without its "Created on" line, which tells the minute of the run.
QByteArray ScriptWithoutDate(const QString& FileName)
{
    QByteArray text = ReadAll(FileName);
    const qsizetype at = text.indexOf("/* Created on:");
    if (at >= 0) {
        const qsizetype end = text.indexOf('\n', at);
        text.remove(at, end < 0 ? text.size() - at : end - at);
    }
    return text;
}

struct TRunResult
{
    bool OK = false;
    int Status = 0;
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
    const std::string errorPath = BenchmarkFolder().filePath(u"child.err"_s).toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TRunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    result.Status = -spawned;
    if (spawned == 0) {
        // The high-water mark of the child, read until it ends: the rusage of a child started
        // from this large process would count this process's mark as well.
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        int code = 0;
        while (waitpid(pid, &code, WNOHANG) == 0) {
            std::ifstream lines(status);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("VmHWM:", 0) == 0)
                    result.PeakBytes = std::max(result.PeakBytes, std::stod(line.substr(6)) * 1024.0);
            usleep(5000);
        }
        result.Status = code;
        result.OK = WIFEXITED(code) && WEXITSTATUS(code) == 0;
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

void RunCommandLine(benchmark::State& State, const QString& Program, TShape Shape)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    const QString file = ProjectFile(entities, Shape);
    double peak = 0;
    // The first start in the run's home folder sets that folder up; it is not measured.
    static QSet<QString> started;
    if (!started.contains(Program)) {
        started.insert(Program);
        RunProgram(Program, file);
    }
    for (auto _ : State) {
        const TRunResult run = RunProgram(Program, file);
        if (!run.OK) {
            static std::string message;
            message = "the program failed (wait status " + std::to_string(run.Status) +
                      "): " + ReadAll(BenchmarkFolder().filePath(u"child.err"_s)).right(300).toStdString();
            State.SkipWithError(message.c_str());
            return;
        }
        State.SetIterationTime(run.Seconds);
        peak = std::max(peak, run.PeakBytes);
    }
    State.counters["file MB"] = double(QFileInfo(file).size()) / 1e6;
    State.counters["peak MB"] = peak / 1e6;
}

// This build's program.
void CommandLine(benchmark::State& State, TShape Shape)
{
    PrepareBenchmarkProcess(); // the program's folder is known once the application exists
    RunCommandLine(State, QCoreApplication::applicationDirPath() + u"/tarvik"_s, Shape);
    if (qEnvironmentVariableIsEmpty("TARVIK_BASE_PROGRAM"))
        return;
    // The scripts of this build against those of the base program, written next.
    const int entities = int(State.range(0));
    const QByteArray create = ScriptWithoutDate(CreateFile(entities, Shape));
    const QByteArray drop = ScriptWithoutDate(DropFile(entities, Shape));
    if (create.isEmpty() || drop.isEmpty()) {
        State.SkipWithError("no scripts written");
        return;
    }
    const TRunResult base =
        RunProgram(qEnvironmentVariable("TARVIK_BASE_PROGRAM"), ProjectFile(entities, Shape));
    if (!base.OK)
        State.SkipWithError("the base program failed");
    else if (ScriptWithoutDate(CreateFile(entities, Shape)) != create ||
             ScriptWithoutDate(DropFile(entities, Shape)) != drop)
        State.SkipWithError("the scripts differ from those of the base program");
    else
        State.counters["scripts same as base"] = 1;
}

// The sizes and runs of the program's benchmarks; one table gives the fixed start-up of a run.
void CommandLineRuns(benchmark::internal::Benchmark* Runs)
{
    Runs->Arg(1)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(5)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

void BM_CommandLine(benchmark::State& State)
{
    CommandLine(State, Synthetic);
}
BENCHMARK(BM_CommandLine)->Apply(CommandLineRuns);

// The base program, when named, for the before figures of the same run.
void CommandLineBase(benchmark::State& State, TShape Shape)
{
    if (qEnvironmentVariableIsEmpty("TARVIK_BASE_PROGRAM")) {
        State.SkipWithError("TARVIK_BASE_PROGRAM is not set");
        return;
    }
    RunCommandLine(State, qEnvironmentVariable("TARVIK_BASE_PROGRAM"), Shape);
}

void BM_CommandLineBase(benchmark::State& State)
{
    CommandLineBase(State, Synthetic);
}
BENCHMARK(BM_CommandLineBase)->Apply(CommandLineRuns);

void BM_RealShapedWholeRoad(benchmark::State& State)
{
    WholeRoad(State, RealShaped);
}
BENCHMARK(BM_RealShapedWholeRoad)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RealShapedCommandLine(benchmark::State& State)
{
    CommandLine(State, RealShaped);
}
BENCHMARK(BM_RealShapedCommandLine)->Apply(CommandLineRuns);

void BM_RealShapedCommandLineBase(benchmark::State& State)
{
    CommandLineBase(State, RealShaped);
}
BENCHMARK(BM_RealShapedCommandLineBase)->Apply(CommandLineRuns);

} // namespace
