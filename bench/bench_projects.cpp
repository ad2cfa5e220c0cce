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

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void BuildProject(TCRVProject& Project, int Entities)
{
    TCRVDataDictionary& dict = *Project.DataDictionary;
    dict.SetTargetDBMS(u"postgresql9"_s);
    TCRVDiagram* main = Project.Diagrams->AddMainDiagram();
    TCRVEntity* previous = nullptr;
    for (int i = 0; i < Entities; ++i) {
        auto* e = dict.AddNew<TCRVEntity>();
        e->SetName(u"TABLE_%1"_s.arg(i));
        e->Comment = u"Entity number %1 of the benchmark."_s.arg(i);
        for (int a = 0; a < 5; ++a) {
            auto* attribute = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), true));
            attribute->SetName(u"COLUMN_%1"_s.arg(a));
            attribute->DataType->SetListName(a == 0 ? u"INTEGER"_s : u"VARCHAR"_s);
            if (a == 0)
                attribute->SetPrimaryKey(true);
            else
                attribute->DataType->SetLength(u"40"_s);
        }
        auto* shape = dynamic_cast<TDGControl*>(Project.Diagrams->AddObjectToDiagram(e, main));
        if (shape)
            shape->SetBounds(40 + (i % 50) * 260, 40 + (i / 50) * 220, shape->Width, shape->Height);
        if (previous) {
            auto* r = dict.AddNew<TCRVRelationship>();
            r->RelationshipType = rtNonIdentifying;
            r->SetParentObjectID(previous->ID());
            r->SetChildObjectID(e->ID());
            r->AddMissingForeignKeys();
            Project.Diagrams->AddObjectToDiagram(r, main);
        }
        previous = e;
    }
}

// The project of that size, built and saved once per run.
const SavedProject& Saved(int Entities)
{
    static std::map<int, SavedProject> saved;
    auto it = saved.find(Entities);
    if (it != saved.end())
        return it->second;
    SavedProject s;
    s.FileName = Folder().filePath(u"bench%1.tvk"_s.arg(Entities));
    TCRVProjectPtr project(new TCRVProject());
    BuildProject(*project, Entities);
    project->SetFileName(s.FileName);
    project->Save();
    s.Bytes = QFileInfo(s.FileName).size();
    return saved.emplace(Entities, s).first->second;
}

void Prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Shapes measure their texts, which needs the application's fonts.
    static int argc = 1;
    static char name[] = "bench_projects";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    UserDataFolder = Folder().path() + u"/data/"_s;
    QDir().mkpath(UserDataFolder + u"temp"_s);
}

void BM_SaveProject(benchmark::State& State)
{
    Prepare();
    const int entities = int(State.range(0));
    const SavedProject& saved = Saved(entities);
    TCRVProjectPtr project(new TCRVProject());
    project->Open(saved.FileName);
    const QString target = Folder().filePath(u"save%1.tvk"_s.arg(entities));
    project->SetFileName(target);
    for (auto _ : State)
        project->Save();
    State.counters["MB"] = double(saved.Bytes) / 1e6;
    State.SetBytesProcessed(State.iterations() * saved.Bytes);
}
BENCHMARK(BM_SaveProject)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& State)
{
    Prepare();
    const int entities = int(State.range(0));
    const SavedProject& saved = Saved(entities);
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
BENCHMARK(BM_OpenProject)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
