// The model check and a search over every searchable property of a large model.
#include "editors/zSearchReplace.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Entities of eight attributes, the first the key.
std::unique_ptr<TCRVDataDictionary> NewModel(int Entities)
{
    // Set for the whole process and left set when the model is returned.
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    auto model = std::make_unique<TCRVDataDictionary>();
    model->SetTargetDBMS(QStringLiteral("postgresql9"));
    for (int e = 0; e < Entities; ++e) {
        auto* entity = model->AddNew<TCRVEntity>(false);
        entity->SetID(model->NewID());
        entity->SetName(QStringLiteral("TABLE_%1").arg(e));
        entity->Note = QStringLiteral("note of table %1").arg(e);
        for (int a = 0; a < 8; ++a) {
            auto* attribute = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            attribute->SetName(QStringLiteral("COLUMN_%1").arg(a));
            // Even columns are INTEGER and odd ones VARCHAR of length 40, so each entity has four
            // of each; COLUMN_0 is the key.
            attribute->DataType->SetListName(a % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
            if (a % 2)
                attribute->DataType->SetLength(QStringLiteral("40"));
            if (a == 0)
                attribute->SetPrimaryKey(true);
        }
    }
    return model;
}

void BM_ModelCheck(benchmark::State& State)
{
    auto model = NewModel(int(State.range(0)));
    // The same model is adapted in each iteration, so later passes meet what the first one left.
    for (auto _ : State)
        model->AdaptToTarget();
    // The entity count is the N that Complexity() fits the times at 2000 and 8000 against.
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_ModelCheck)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SearchEveryProperty(benchmark::State& State)
{
    auto model = NewModel(int(State.range(0)));
    // Objects and property keys are gathered before the loop, so only the search is timed. The
    // list holds plain pointers, so the model has to stay alive while it is used.
    QList<TCRVNamedObject*> objects;
    model->GetAllObjectsDeep(objects);
    QStringList keys;
    for (const TSearchScopeCategory& c : BuildSearchScope(*model->DatabaseSettings))
        for (const TSearchScopeEntry& e : c.Entries)
            keys << e.Key;
    for (auto _ : State) {
        // A new hit list per iteration keeps results from piling up across passes. Each entity has
        // one column named COLUMN_7, so the number of possible name matches grows with the model.
        TCRVNamedObjectsList hits;
        benchmark::DoNotOptimize(SearchModelProperties(QStringLiteral("column_7"), false, false, {}, &hits, objects,
                                                       keys, false));
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_SearchEveryProperty)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
