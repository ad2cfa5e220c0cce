#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "reports/zReportGenerator.h"

#include <QDir>
#include <QTemporaryDir>

#include "SyntheticProject.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 500 tables of ten columns with a key, chained by 499 relationships.
struct Model
{
    TCRVDataDictionary Dictionary;
    Model()
    {
        PrepareBenchmarkProcess();
        Dictionary.SetTargetDBMS(QStringLiteral("postgresql9"));
        TCRVEntity* previous = nullptr;
        for (int i = 0; i < 500; ++i) {
            auto* e = Dictionary.AddNew<TCRVEntity>();
            e->SetName(QStringLiteral("TABLE_%1").arg(i));
            e->Comment = QStringLiteral("Table number %1 & its <notes>").arg(i);
            for (int a = 0; a < 10; ++a) {
                auto* attribute =
                    static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), true));
                attribute->SetName(QStringLiteral("COLUMN_%1").arg(a));
                attribute->GetDataType()->DataType = QStringLiteral("INTEGER");
                if (a == 0)
                    attribute->SetPrimaryKey(true);
            }
            if (previous) {
                auto* r = Dictionary.AddNew<TCRVRelationship>();
                r->ParentObjectID = previous->ID();
                r->ChildObjectID = e->ID();
            }
            previous = e;
        }
    }
};

Model& Shared()
{
    static Model model;
    return model;
}

void Run(benchmark::State& State, const char* Type)
{
    Model& m = Shared();
    QTemporaryDir folder;
    for (auto _ : State) {
        TCRVReportGenerator g;
        g.SetTargetDBID(QStringLiteral("postgresql9"));
        g.Settings.SetValue(QStringLiteral("OUTPUTTYPE"), QLatin1StringView(Type));
        g.Settings.SetValue(QStringLiteral("OUTPUTPATHHTML"), folder.path());
        g.Settings.SetValue(QStringLiteral("OUTPUTPATHPDF"), folder.path() + QStringLiteral("/r.pdf"));
        g.Settings.SetValue(QStringLiteral("OUTPUTFILERTF"), folder.path() + QStringLiteral("/r.doc"));
        g.DocumentEntries.SetValue(QStringLiteral("Title"), QStringLiteral("Benchmark"));
        g.Generate(&m.Dictionary);
    }
}

// The whole HTML report of 500 tables: title, diagram, list and detail pages of every section.
void BM_HtmlReport500Tables(benchmark::State& State)
{
    Run(State, "HTML");
}
BENCHMARK(BM_HtmlReport500Tables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdfReport500Tables(benchmark::State& State)
{
    Run(State, "PDF");
}
BENCHMARK(BM_PdfReport500Tables)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RtfReport500Tables(benchmark::State& State)
{
    Run(State, "RTF");
}
BENCHMARK(BM_RtfReport500Tables)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
