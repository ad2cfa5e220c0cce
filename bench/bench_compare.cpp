/*
 * Times the comparison of two data models and the building of the script that alters one into the
 * other. For the synthetic benchmarks a pair is built in memory, one side is changed in a
 * twentieth of its tables, and Run sends fresh copies of both through the phases named in a bit
 * mask. The real-shaped pair goes through a project file instead, is kept between runs and is
 * compared with a text of replacement rules. The definitions folder is state of the whole process:
 * it is set before any model is built, and Run empties it again when it ends.
 */
#include "SyntheticProject.h"

#include "compare/zComparisonRules.h"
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
#include "projects/zProject.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The order of the calls fixes the positions of the columns, and ChangeFivePercent relies on them:
// it widens attribute 1 and deletes attribute 4. With a null Length the type keeps whatever length
// SetListName leaves it.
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
        // The first table has no predecessor and so no foreign key: 500 tables give 499
        // relationships. Both ends must be set before AddMissingForeignKeys, which needs to know
        // whose key goes into which child.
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
    // Comes last so that the selection covers the tables and relationships just made.
    Model.SelectAllObjectsDeep();
}

// Changes 5 % of the tables of a copy: a wider column, a new column and a dropped one in turn.
void ChangeFivePercent(TCRVDataDictionary& Model)
{
    QList<TCRVEntity*> tables;
    Model.GetEntities(tables);
    // Every 20th table is changed, and i / 20 picks the kind of change: T0 gets the wider column,
    // T20 the new one, T40 loses one, T60 is widened again. 500 tables give 25 changed ones, 2000
    // give 100.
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
            // Position 4 is Note in the tables of BuildModel, which neither the index nor the
            // relationships use. A model passed in here needs at least five columns in each table
            // this case reaches.
            t->Attributes.Delete(4);
            break;
        }
    }
    Model.SelectAllObjectsDeep();
}

// The copy has to be taken before the changes, or both sides would be equal and there would be
// nothing to compare or alter.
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

// Single bits, so that phases can be joined with | and tested with & in Run: all three together
// are 7.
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
        // Each iteration works on its own copies, made while the clock stands still, so no
        // iteration sees what matching or script building did to the models of the one before.
        State.PauseTiming();
        TCRVDataDictionary read;
        read.Assign(pair.Database);
        TCRVDataDictionary model;
        model.Assign(pair.Model);
        State.ResumeTiming();
        if (Phases & phMatch)
            MatchDataDictionaryIDs(model, read, nullptr);
        TCRVDifferences differences;
        // The alter script is built from the differences, so asking for phAlter alone still runs
        // the comparison.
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
    // The value of the last iteration; it stays 0 when matching is the only phase.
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
// One iteration each, so a reported time is a single measurement and the model pair is built once
// for it.
BENCHMARK(BM_MatchIDs)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compare)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompareAndAlter)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The list takes ownership of the rule; the returned pointer is borrowed and must not be deleted
// by the caller.
TCRVComparisonRule* AddRule(TCRVNamedObjectsList& Rules, const char* Find, const char* Replace, bool Regex,
                            bool WholeWords = false)
{
    auto* rule = new TCRVComparisonRule(nullptr);
    rule->TextToFind = QString::fromUtf8(Find);
    rule->ReplaceText = QString::fromUtf8(Replace);
    rule->IsRegularExpression = Regex;
    rule->WholeWordsOnly = WholeWords;
    Rules.Add(std::unique_ptr<TCRVNamedObject>(rule));
    return rule;
}

// Rules of the kinds users write: clauses that do not matter dropped, spellings made one.
QString SeveralRules()
{
    TCRVNamedObjectsList rules;
    AddRule(rules, "\\s+TABLESPACE\\s+\\w+", "", true);
    AddRule(rules, "CHARACTER VARYING", "VARCHAR", false, true);
    AddRule(rules, "TIMESTAMP\\s+WITH\\s+TIME\\s+ZONE", "TIMESTAMPTZ", true);
    // Matches NUMERIC(10,0) as well as NUMERIC(10, 0). The replacement does not refer to the
    // captured digits, so both become plain NUMERIC.
    AddRule(rules, "NUMERIC\\((\\d+),\\s*0\\)", "NUMERIC", true);
    AddRule(rules, "DEFAULT\\s+now\\(\\)", "DEFAULT CURRENT_TIMESTAMP", true);
    AddRule(rules, "INT4", "INTEGER", false, true);
    AddRule(rules, "^\\s*--.*$", "", true);
    // The rules are handed on as text, so the list and its rules can go when the function returns.
    return SaveComparisonRules(rules);
}

// A real-shaped model of that size opened twice, the second copy changed as ChangeFivePercent
// changes it; both keep the identifiers of the file.
struct TRealPair
{
    TCRVProjectPtr Left{new TCRVProject()};
    TCRVProjectPtr Right{new TCRVProject()};
    explicit TRealPair(int Tables)
    {
        const QString file = BenchmarkFolder().filePath(QStringLiteral("compare%1.tvk").arg(Tables));
        WriteRealShapedProject(Tables, file, BenchmarkFolder().filePath(QStringLiteral("c.sql")),
                               BenchmarkFolder().filePath(QStringLiteral("d.sql")));
        Left->Open(file);
        Right->Open(file);
        // The right side gets the same selection at the end of ChangeFivePercent; the left one is
        // not changed and needs its own call. Here the changed model is the second argument of the
        // comparison, while in Run it is the first.
        Left->DataDictionary->SelectAllObjectsDeep();
        ChangeFivePercent(*Right->DataDictionary);
    }
};

// Builds the pair for a size on first use and keeps it until the process ends. The library may
// call a benchmark function several times while it looks for an iteration count, and each call
// would otherwise write and open the project again. References into a std::map stay valid when
// other sizes are added.
const TRealPair& RealPair(int Tables)
{
    static std::map<int, std::unique_ptr<TRealPair>> pairs;
    std::unique_ptr<TRealPair>& pair = pairs[Tables];
    if (!pair)
        pair = std::make_unique<TRealPair>(Tables);
    return *pair;
}

// Comparing two real-shaped models in SQL mode, as the database comparison does, with the rules
// text of SeveralRules.
void BM_CompareRealShapedWithRules(benchmark::State& State)
{
    PrepareBenchmarkProcess();
    // The other benchmarks of this file leave no definitions folder behind.
    SetDefinitionsFolder(QStringLiteral(TARVIK_SOURCE_DIR "/definitions"));
    // Needs the benchmark folder and the definitions prepared above, because the first call for a
    // size writes and opens the project file.
    const TRealPair& pair = RealPair(int(State.range(0)));
    const QString rules = SeveralRules();
    int changed = 0;
    for (auto _ : State) {
        TCRVDifferences differences;
        TCRVSettingsList options;
        CompareDataDictionaries(*pair.Left->DataDictionary, *pair.Right->DataDictionary, differences,
                                &options, nullptr, rules, false, false, true);
        // Read before the list is emptied below; the emptying itself is kept out of the measured
        // time.
        changed = differences.ChangedCount;
        State.PauseTiming();
        differences.ClearAndFree();
        State.ResumeTiming();
    }
    State.counters["changed"] = changed;
}
BENCHMARK(BM_CompareRealShapedWithRules)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
