// Model-wide routines at two sizes, the second four times the first: a linear routine takes
// about four times as long at the second.

#include "SyntheticProject.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

// The synthetic project of that size, or the one shaped like a real schema, opened once per run.
TCRVProject& Project(int Entities, bool RealShaped = false)
{
    PrepareBenchmarkProcess();
    static QHash<int, TCRVProject*> projects;
    const int key = RealShaped ? -Entities : Entities;
    if (TCRVProject* p = projects.value(key))
        return *p;
    const QString file = BenchmarkFolder().filePath(u"modelwide%1.tvk"_s.arg(key));
    const auto write = RealShaped ? WriteRealShapedProject : WriteSyntheticProject;
    write(Entities, file, BenchmarkFolder().filePath(u"c.sql"_s), BenchmarkFolder().filePath(u"d.sql"_s));
    auto* project = new TCRVProject();
    project->Open(file);
    projects.insert(key, project);
    return *project;
}

TCRVDataDictionary& Model(int Entities)
{
    return *Project(Entities).DataDictionary;
}

void BM_AddEntitiesWithDefaultNames(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    for (auto _ : State) {
        TCRVDataDictionary model;
        for (int i = 0; i < State.range(0); ++i)
            model.AddNew<TCRVEntity>(true);
        State.PauseTiming();
        model.ClearAndFree();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_AddEntitiesWithDefaultNames)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// The model of the synthetic project built through the calls of a project's model, with the
// handlers a project sets: entities with their attributes and index, relationships that add
// their foreign keys, the repair at the end.
void BM_BuildModelThroughCalls(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    const int entities = int(State.range(0));
    for (auto _ : State) {
        TCRVProjectPtr project(new TCRVProject());
        TCRVDataDictionary& model = *project->DataDictionary;
        model.SetTargetDBMS(u"postgresql9"_s);
        QList<TCRVEntity*> added;
        for (int i = 0; i < entities; ++i)
            added.append(AddSyntheticEntity(model, i));
        for (int i = 1; i < entities; ++i) {
            AddSyntheticRelationship(model, added[i / 2], added[i]);
            if (i % 2 == 1 && i > 1)
                AddSyntheticRelationship(model, added[i - 1], added[i]);
        }
        model.RepairRelationships();
        State.PauseTiming();
        project.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_BuildModelThroughCalls)->Arg(8000)->Arg(32000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GetEntities(benchmark::State& State)
{
    const TCRVDataDictionary& model = Model(int(State.range(0)));
    for (auto _ : State) {
        QList<TCRVEntity*> entities;
        model.GetEntities(entities);
        benchmark::DoNotOptimize(entities.size());
    }
}
BENCHMARK(BM_GetEntities)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_IsForeignKeyOfAllAttributes(benchmark::State& State)
{
    const TCRVDataDictionary& model = Model(int(State.range(0)));
    QList<TCRVAttribute*> attributes;
    model.GetAllAttributes(attributes);
    for (auto _ : State) {
        int keys = 0;
        for (const TCRVAttribute* attribute : attributes)
            keys += attribute->IsForeignKey() ? 1 : 0;
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_IsForeignKeyOfAllAttributes)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AdaptToTarget(benchmark::State& State)
{
    TCRVDataDictionary& model = Model(int(State.range(0)));
    for (auto _ : State)
        model.AdaptToTarget();
}
BENCHMARK(BM_AdaptToTarget)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The model check of the project shaped like a real schema.
void BM_RealShapedModelCheck(benchmark::State& State)
{
    TCRVDataDictionary& model = *Project(int(State.range(0)), true).DataDictionary;
    for (auto _ : State)
        model.AdaptToTarget();
}
BENCHMARK(BM_RealShapedModelCheck)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Each routine that changes the model runs on a fresh copy; the copy is not timed.
template <typename TRun> void OnCopy(benchmark::State& State, TRun&& Run)
{
    const TCRVDataDictionary& model = Model(int(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        auto copy = std::make_unique<TCRVDataDictionary>();
        copy->Assign(model);
        State.ResumeTiming();
        Run(*copy);
        State.PauseTiming();
        copy.reset();
        State.ResumeTiming();
    }
}

void BM_PrepareForGeneration(benchmark::State& State)
{
    TCRVSettingsList options;
    TCRVDataDictionary::SetDefaultPrepareOptions(options, *Model(int(State.range(0))).DatabaseSettings);
    OnCopy(State, [&](TCRVDataDictionary& Copy) { Copy.PrepareForGeneration(&options); });
}
BENCHMARK(BM_PrepareForGeneration)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_MarkChangedObjects(benchmark::State& State)
{
    OnCopy(State, [&](TCRVDataDictionary& Copy) {
        Copy.MarkChangedObjects(Model(int(State.range(0))));
    });
}
BENCHMARK(BM_MarkChangedObjects)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Clear(benchmark::State& State)
{
    OnCopy(State, [](TCRVDataDictionary& Copy) { Copy.Clear(); });
}
BENCHMARK(BM_Clear)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Every setting deleted by name, the first first, then a lookup, as an editor does.
void BM_SettingsListDeleteEach(benchmark::State& State)
{
    QStringList names;
    for (int i = 0; i < State.range(0); ++i)
        names.append(u"ep_Setting%1"_s.arg(i));
    for (auto _ : State) {
        State.PauseTiming();
        TCRVSettingsList list;
        for (const QString& name : names)
            list.SetValue(name, u"value"_s);
        State.ResumeTiming();
        for (const QString& name : names) {
            list.Delete(name);
            benchmark::DoNotOptimize(list.IndexOfName(names.constLast()));
        }
    }
}
BENCHMARK(BM_SettingsListDeleteEach)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A script of n lines in which every line matches.
void BM_SearchAndReplaceRegex(benchmark::State& State)
{
    QString text;
    for (int i = 0; i < State.range(0); ++i)
        text += u"CREATE TABLE TABLE_%1 (COLUMN_1 INTEGER);\r\n"_s.arg(i);
    for (auto _ : State) {
        QString result;
        benchmark::DoNotOptimize(SearchAndReplaceText(text, u"TABLE_([0-9]+)"_s, u"T_\\1"_s, result, true,
                                                      true, false, true));
    }
}
BENCHMARK(BM_SearchAndReplaceRegex)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// n blocks over k = n / 10 symbols.
void BM_ConditionalBlocks(benchmark::State& State)
{
    const int n = int(State.range(0));
    QString text;
    QStringList symbols;
    for (int i = 0; i < n; ++i) {
        const QString symbol = u"S%1"_s.arg(i % (n / 10));
        text += u"{$IFDEF %1}line %2\r\n{$ENDIF %1}\r\n"_s.arg(symbol).arg(i);
    }
    for (int i = 0; i < n / 10; i += 2)
        symbols.append(u"S%1"_s.arg(i));
    for (auto _ : State)
        benchmark::DoNotOptimize(ResolveConditionalBlocks(text, symbols).size());
}
BENCHMARK(BM_ConditionalBlocks)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
