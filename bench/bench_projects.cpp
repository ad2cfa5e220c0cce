// Saving and opening a project of 2,000 and 8,000 entities, each with five attributes and a
// relationship to the one before it, all shown on the main diagram.

#include "projects/zProject.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zGlobals.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "SyntheticProject.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

struct SavedProject
{
    QString FileName;
    qint64 Bytes = 0;
};

void BuildProject(TCRVProject& Project, int Entities, bool WithDiagram)
{
    TCRVDataDictionary& dict = *Project.DataDictionary;
    dict.SetTargetDBMS(u"postgresql9"_s);
    TCRVDiagram* main = WithDiagram ? Project.Diagrams->AddMainDiagram() : nullptr;
    TCRVEntity* previous = nullptr;
    for (int i = 0; i < Entities; ++i) {
        // Named here, so the model does not search for free default names.
        auto* e = dict.AddNew<TCRVEntity>(false);
        e->SetID(dict.NewID());
        e->SetName(u"TABLE_%1"_s.arg(i));
        e->Comment = u"Entity number %1 of the benchmark."_s.arg(i);
        for (int a = 0; a < 5; ++a) {
            auto* attribute = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), false));
            attribute->SetName(u"COLUMN_%1"_s.arg(a));
            attribute->DataType->SetListName(a == 0 ? u"INTEGER"_s : u"VARCHAR"_s);
            if (a == 0)
                attribute->SetPrimaryKey(true);
            else
                attribute->DataType->SetLength(u"40"_s);
        }
        auto* shape =
            main ? dynamic_cast<TDGControl*>(Project.Diagrams->AddObjectToDiagram(e, main)) : nullptr;
        if (shape)
            shape->SetBounds(40 + (i % 50) * 260, 40 + (i / 50) * 220, shape->Width, shape->Height);
        if (previous) {
            auto* r = dict.AddNew<TCRVRelationship>(false);
            r->SetID(dict.NewID());
            r->SetName(u"REL_%1"_s.arg(i));
            r->RelationshipType = rtNonIdentifying;
            r->SetParentObjectID(previous->ID());
            r->SetChildObjectID(e->ID());
            r->AddMissingForeignKeys();
            if (main)
                Project.Diagrams->AddObjectToDiagram(r, main);
        }
        previous = e;
    }
    Project.RefreshAllDiagrams();
}

// The project of that size, built and saved once per run.
const SavedProject& Saved(int Entities, bool WithDiagram = true)
{
    static std::map<std::pair<int, bool>, SavedProject> saved;
    auto it = saved.find({Entities, WithDiagram});
    if (it != saved.end())
        return it->second;
    SavedProject s;
    s.FileName =
        BenchmarkFolder().filePath(u"bench%1%2.tvk"_s.arg(Entities).arg(WithDiagram ? u"d"_s : QString()));
    TCRVProjectPtr project(new TCRVProject());
    BuildProject(*project, Entities, WithDiagram);
    project->SetFileName(s.FileName);
    project->Save();
    s.Bytes = QFileInfo(s.FileName).size();
    return saved.emplace(std::make_pair(Entities, WithDiagram), s).first->second;
}

void BM_SaveProject(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    const SavedProject& saved = Saved(entities);
    TCRVProjectPtr project(new TCRVProject());
    project->Open(saved.FileName);
    const QString target = BenchmarkFolder().filePath(u"save%1.tvk"_s.arg(entities));
    project->SetFileName(target);
    for (auto _ : State)
        project->Save();
    State.counters["MB"] = double(saved.Bytes) / 1e6;
    State.SetBytesProcessed(State.iterations() * saved.Bytes);
}
BENCHMARK(BM_SaveProject)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The real-shaped project of that size, written once per run.
const QString& RealShapedFile(int Tables)
{
    static std::map<int, QString> files;
    auto it = files.find(Tables);
    if (it != files.end())
        return it->second;
    const QString file = BenchmarkFolder().filePath(u"real%1.tvk"_s.arg(Tables));
    WriteRealShapedProject(Tables, file, BenchmarkFolder().filePath(u"real%1_create.sql"_s.arg(Tables)),
                           BenchmarkFolder().filePath(u"real%1_drop.sql"_s.arg(Tables)));
    return files.emplace(Tables, file).first->second;
}

// Saving the real-shaped project (kept in TARVIK_BENCH_SAVED_DIR when that is set). The second
// argument: 0 the save of a project that holds one archived version; 1 the archiving of the
// current version and the save after it, as an import does.
void BM_SaveRealShapedProject(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int tables = int(State.range(0));
    const bool archive = State.range(1) != 0;
    const QString& source = RealShapedFile(tables);
    const QString target = QDir(qEnvironmentVariable("TARVIK_BENCH_SAVED_DIR", BenchmarkFolder().path()))
                               .filePath(u"realsave%1_%2.tvk"_s.arg(tables).arg(archive ? 1 : 0));
    TCRVProjectPtr project;
    const auto openOne = [&] {
        project.reset(new TCRVProject());
        project->Open(source);
        project->SetFileName(target);
        if (!archive)
            project->ArchiveCurrentVersion(0, u"Archived"_s, QString());
    };
    if (!archive)
        openOne();
    for (auto _ : State) {
        if (archive) {
            State.PauseTiming();
            openOne();
            State.ResumeTiming();
            project->ArchiveCurrentVersion(0, u"Archived"_s, QString());
        }
        project->Save();
    }
    State.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
}
BENCHMARK(BM_SaveRealShapedProject)->ArgsProduct({{2000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    const SavedProject& saved = Saved(entities, State.range(1) != 0);
    for (auto _ : State) {
        TCRVProjectPtr project(new TCRVProject());
        project->Open(saved.FileName);
        benchmark::DoNotOptimize(project->DataDictionary->Count());
        State.PauseTiming();
        project.reset();
        State.ResumeTiming();
    }
    State.counters["MB"] = double(saved.Bytes) / 1e6;
    State.SetBytesProcessed(State.iterations() * saved.Bytes);
}
// The second argument: 1 with the diagram, 0 the model alone (the diagram's shapes measure
// themselves when they are read, which the model alone does not need).
BENCHMARK(BM_OpenProject)->ArgsProduct({{2000, 8000}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace
