// A model of N entities with 10 attributes each and 1.5 N relationships whose foreign keys are
// propagated: written as DATADICT, read back (which repairs it), and repaired once more.
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TFolder
{
    TFolder() { SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/tests/fixtures/definitions")); }
    ~TFolder() { SetDefinitionsFolder(QString()); }
};

// Built without default names (a default name is searched among all objects).
std::unique_ptr<TCRVDataDictionary> BuildModel(int Entities)
{
    auto d = std::make_unique<TCRVDataDictionary>();
    d->SetTargetDBMS(QStringLiteral("testsql"));
    QList<TCRVEntity*> entities;
    for (int i = 0; i < Entities; ++i) {
        auto* e = d->AddNew<TCRVEntity>(false);
        e->SetID(d->NewID());
        e->SetName(QStringLiteral("T%1").arg(i));
        for (int a = 0; a < 10; ++a) {
            auto* attribute = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), false));
            attribute->SetName(QStringLiteral("T%1_C%2").arg(i).arg(a));
            if (a == 0)
                attribute->SetPrimaryKey(true);
        }
        entities.append(e);
    }
    // Identifying relationships only from the first quarter into the rest, so keys grow one
    // level deep; the others are non-identifying.
    const int relationships = Entities * 3 / 2;
    for (int k = 0; k < relationships; ++k) {
        const int parent = (k * 7) % Entities;
        int child = (k * 13 + 1) % Entities;
        if (child == parent)
            child = (child + 1) % Entities;
        auto* r = d->AddNew<TCRVRelationship>(false);
        r->SetID(d->NewID());
        r->SetNameTemplate(QStringLiteral("%parent%_%child%"));
        const bool identifying = parent < Entities / 4 && child >= Entities / 4;
        r->RelationshipType = identifying ? rtIdentifying : rtNonIdentifying;
        r->SetParentObjectID(entities[parent]->ID());
        r->SetChildObjectID(entities[child]->ID());
        r->AddMissingForeignKeys();
    }
    d->RepairRelationships();
    return d;
}

void BM_WriteDataDict(benchmark::State& State)
{
    TFolder folder;
    const std::unique_ptr<TCRVDataDictionary> d = BuildModel(int(State.range(0)));
    qsizetype size = 0;
    for (auto _ : State) {
        const QString xml = d->GetXML();
        size = xml.size();
        benchmark::DoNotOptimize(size);
    }
    State.counters["chars"] = double(size);
}

void BM_ReadDataDict(benchmark::State& State)
{
    TFolder folder;
    const QString xml = BuildModel(int(State.range(0)))->GetXML();
    for (auto _ : State) {
        auto d = std::make_unique<TCRVDataDictionary>();
        d->LoadFromXML(xml);
        benchmark::DoNotOptimize(d->Count());
        State.PauseTiming();
        d.reset(); // freeing is not what is measured
        State.ResumeTiming();
    }
}

void BM_RepairRelationships(benchmark::State& State)
{
    TFolder folder;
    TCRVDataDictionary d;
    d.LoadFromXML(BuildModel(int(State.range(0)))->GetXML());
    for (auto _ : State)
        d.RepairRelationships();
}

} // namespace

BENCHMARK(BM_WriteDataDict)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataDict)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairRelationships)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
