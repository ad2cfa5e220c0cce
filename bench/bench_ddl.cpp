// The create script of a model of N entities (10 attributes each, checks, defaults and comments,
// an index) with 1.5 N relationships, filled from the statement templates of the test target: every
// table with its keys, constraints, indexes, foreign keys and comments.
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"

#include "foundation/zSettingsList.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The test target, and a packages folder that holds none.
struct TTestTarget
{
    TTestTarget()
    {
        SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/tests/fixtures/definitions"));
        PackagesBaseFolder = QStringLiteral(TARVIK_SOURCE_DIR "/tests/fixtures/packages/");
    }
    ~TTestTarget()
    {
        SetDefinitionsFolder(QString());
        PackagesBaseFolder.clear();
    }
};

TCRVAttribute* AddColumn(TCRVEntity* Entity, int Table, int Column)
{
    auto* a = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
    a->SetName(QStringLiteral("COL%1_%2").arg(Table).arg(Column));
    switch (Column % 4) {
    case 0:
        a->DataType->SetListName(QStringLiteral("INTEGER"));
        break;
    case 1:
        a->DataType->SetListName(QStringLiteral("NUMERIC"));
        a->DataType->SetLength(QStringLiteral("12"));
        a->DataType->SetPrecision(2);
        a->SetCheckValue(QStringLiteral("VALUE >= 0"));
        break;
    case 2:
        a->SetDefaultValue(QStringLiteral("none"));
        a->Comment = QStringLiteral("a column");
        break;
    default:
        a->SetNotNull(true);
        break;
    }
    return a;
}

TCRVEntity* AddTable(TCRVDataDictionary& Model, int Table)
{
    auto* e = Model.AddNew<TCRVEntity>(false);
    e->SetID(Model.NewID());
    e->SetName(QStringLiteral("TABLE%1").arg(Table));
    e->Comment = QStringLiteral("table %1").arg(Table);
    e->PKConstraint->SetNameTemplate(QStringLiteral("PK_%table%"));
    for (int c = 0; c < 10; ++c)
        AddColumn(e, Table, c);
    e->GetAttribute(0)->SetPrimaryKey(true);
    auto* index = static_cast<TCRVIndex*>(e->AddChildObject(ClassOf<TCRVIndex>(), false));
    index->SetNameTemplate(QStringLiteral("IX_%table%_%counter%"));
    index->AddColumn(e->GetAttribute(3), QString());
    return e;
}

std::unique_ptr<TCRVDataDictionary> BuildModel(int Entities)
{
    auto d = std::make_unique<TCRVDataDictionary>();
    d->SetTargetDBMS(QStringLiteral("testsql"));
    QList<TCRVEntity*> entities;
    for (int i = 0; i < Entities; ++i)
        entities.append(AddTable(*d, i));
    // Every entity but the first has a parent before it, the last half a second one.
    const auto relate = [&](int Parent, int Child) {
        auto* r = d->AddNew<TCRVRelationship>(false);
        r->SetID(d->NewID());
        r->SetNameTemplate(QStringLiteral("%parent%_%child%"));
        r->FKConstraint->SetNameTemplate(QStringLiteral("FK_%relname%"));
        r->RelationshipType = rtNonIdentifying;
        r->SetParentObjectID(entities[Parent]->ID());
        r->SetChildObjectID(entities[Child]->ID());
        r->AddMissingForeignKeys();
    };
    for (int i = 1; i < Entities; ++i)
        relate((i * 7 + 3) % i, i);
    for (int i = Entities - Entities / 2 - 1; i < Entities; ++i)
        relate((i * 13 + 5) % i, i);
    d->SelectAllObjectsDeep();
    return d;
}

QString CreateScript(TCRVDataDictionary& Model)
{
    Model.ResetObjectStatusFlags();
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    QString script;
    for (TCRVEntity* entity : entities)
        script += entity->GetFullTableScript(true) + QStringLiteral("\r\n\r\n");
    return script;
}

void BM_CreateScript(benchmark::State& State)
{
    TTestTarget target;
    const std::unique_ptr<TCRVDataDictionary> model = BuildModel(int(State.range(0)));
    qsizetype size = 0;
    for (auto _ : State) {
        size = CreateScript(*model).size();
        benchmark::DoNotOptimize(size);
    }
    State.counters["chars"] = double(size);
}

// The same while the relationships are looked up through an index, as a script builder can
// keep one for a whole script.
void BM_CreateScriptWithRelationshipIndex(benchmark::State& State)
{
    TTestTarget target;
    const std::unique_ptr<TCRVDataDictionary> model = BuildModel(int(State.range(0)));
    for (auto _ : State) {
        const TRelationshipLookupScope index(model.get());
        benchmark::DoNotOptimize(CreateScript(*model).size());
    }
}

// As generation does it: a scratch copy, prepared with the options the target asks for, then
// the script.
void BM_PrepareCopyAndCreateScript(benchmark::State& State)
{
    TTestTarget target;
    const std::unique_ptr<TCRVDataDictionary> model = BuildModel(int(State.range(0)));
    TCRVSettingsList options;
    TCRVDataDictionary::SetDefaultPrepareOptions(options, *model->DatabaseSettings);
    for (auto _ : State) {
        auto copy = std::make_unique<TCRVDataDictionary>();
        copy->Assign(*model);
        copy->PrepareForGeneration(&options);
        benchmark::DoNotOptimize(CreateScript(*copy).size());
        State.PauseTiming();
        copy.reset();
        State.ResumeTiming();
    }
}

// The preparation alone, on a fresh copy each time.
void BM_PrepareForGeneration(benchmark::State& State)
{
    TTestTarget target;
    const std::unique_ptr<TCRVDataDictionary> model = BuildModel(int(State.range(0)));
    TCRVSettingsList options;
    TCRVDataDictionary::SetDefaultPrepareOptions(options, *model->DatabaseSettings);
    for (auto _ : State) {
        State.PauseTiming();
        auto copy = std::make_unique<TCRVDataDictionary>();
        copy->Assign(*model);
        State.ResumeTiming();
        copy->PrepareForGeneration(&options);
        State.PauseTiming();
        copy.reset();
        State.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CreateScript)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateScriptWithRelationshipIndex)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareCopyAndCreateScript)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareForGeneration)->Arg(2000)->Unit(benchmark::kMillisecond);
