#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBRestructure.h"

#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <benchmark/benchmark.h>

namespace {

TCRVAttribute* Column(TCRVEntity* Table, const QString& Name, const char* Type, const char* Length = nullptr)
{
    auto* a = static_cast<TCRVAttribute*>(Table->AddChildObject(ClassOf<TCRVAttribute>(), false));
    a->SetName(Name);
    a->GetDataType()->SetListName(QLatin1StringView(Type));
    if (Length)
        a->GetDataType()->SetLength(QLatin1StringView(Length));
    return a;
}

// Count tables of six columns, an index each, and a relationship from every table to the one
// before it.
void BuildModel(TCRVDataDictionary& Model, int Count)
{
    Model.SetTargetDBMS(QStringLiteral("postgresql9"));
    TCRVEntity* previous = nullptr;
    for (int i = 0; i < Count; ++i) {
        auto* t = Model.AddNew<TCRVEntity>();
        t->SetName(QStringLiteral("T%1").arg(i));
        Column(t, QStringLiteral("Id"), "INTEGER")->SetPrimaryKey(true);
        TCRVAttribute* name = Column(t, QStringLiteral("Name"), "VARCHAR", "60");
        name->SetNotNull(true);
        Column(t, QStringLiteral("Amount"), "NUMERIC", "10")->SetDefaultValue(QStringLiteral("0"));
        Column(t, QStringLiteral("Created"), "DATE");
        Column(t, QStringLiteral("Note"), "VARCHAR", "200");
        auto* index = static_cast<TCRVIndex*>(t->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(QStringLiteral("IX_T%1_Name").arg(i));
        index->AddColumn(name, QString());
        if (previous) {
            auto* r = Model.AddNew<TCRVRelationship>();
            r->SetNameTemplate(QStringLiteral("FK_%parent%_%child%"));
            r->RelationshipType = rtNonIdentifying;
            r->SetParentObjectID(previous->ID());
            r->SetChildObjectID(t->ID());
            r->AddMissingForeignKeys();
        }
        previous = t;
    }
    Model.SelectAllObjectsDeep();
}

// Changes 5 % of the tables of a copy: a wider column, a new column and a dropped one in turn.
void ChangeFivePercent(TCRVDataDictionary& Model)
{
    QList<TCRVEntity*> tables;
    Model.GetEntities(tables);
    for (int i = 0; i < tables.size(); i += 20) {
        TCRVEntity* t = tables[i];
        switch ((i / 20) % 3) {
        case 0:
            t->GetAttribute(1)->GetDataType()->SetLength(QStringLiteral("80"));
            break;
        case 1:
            Column(t, QStringLiteral("Extra"), "INTEGER");
            break;
        default:
            t->Attributes.Delete(4);
            break;
        }
    }
    Model.SelectAllObjectsDeep();
}

struct TPair
{
    TCRVDataDictionary Model;    // version 2
    TCRVDataDictionary Database; // version 1, as read back
    explicit TPair(int Count)
    {
        BuildModel(Model, Count);
        Database.Assign(Model);
        ChangeFivePercent(Model);
    }
};

enum TPhase
{
    phMatch = 1,
    phCompare = 2,
    phAlter = 4
};

// The database's model read back numbers its objects in its own way: the matching comes first,
// then the comparison in SQL mode and the alter script of the changed tables.
void Run(benchmark::State& State, int Phases)
{
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    const TPair pair(int(State.range(0)));
    int changed = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TCRVDataDictionary read;
        read.Assign(pair.Database);
        TCRVDataDictionary model;
        model.Assign(pair.Model);
        State.ResumeTiming();
        if (Phases & phMatch)
            MatchDataDictionaryIDs(model, read, nullptr);
        TCRVDifferences differences;
        if (Phases & (phCompare | phAlter)) {
            TCRVSettingsList options;
            CompareDataDictionaries(model, read, differences, &options, nullptr, QString(), false, false,
                                    true);
            differences.SelectAllChanged();
            changed = differences.ChangedCount;
        }
        if (Phases & phAlter) {
            TDBConnection connection;
            connection.SetDBID(QStringLiteral("postgresql9"));
            TDBRestructure builder(&connection);
            builder.BuildAlterScript(&model, &read, true, &differences);
            benchmark::DoNotOptimize(builder.ScriptLines.size());
        }
    }
    State.counters["changed"] = changed;
    SetDefinitionsFolder(QString());
}

void BM_MatchIDs(benchmark::State& State)
{
    Run(State, phMatch);
}
void BM_Compare(benchmark::State& State)
{
    Run(State, phCompare);
}
// The whole road: matching, comparison and the alter script.
void BM_CompareAndAlter(benchmark::State& State)
{
    Run(State, phMatch | phCompare | phAlter);
}
BENCHMARK(BM_MatchIDs)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compare)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompareAndAlter)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
