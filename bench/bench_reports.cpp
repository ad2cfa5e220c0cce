/*
 * Times the writing of HTML, RTF and PDF reports and the export of a diagram to an image file, all
 * over generated models. Every benchmark is a thin wrapper that hands its format or file name to
 * Run or Export. Both take their model from Shared before the timed loop starts, so the cost of
 * building it stays out of the results. Benchmarks of the same size work on the same project, so a
 * change one of them made to it would reach the later ones. File sizes and dimensions are
 * collected after the loop.
 */
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "reports/zReportCommand.h"
#include "reports/zReportGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "SyntheticProject.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// A model as the tools make them: Tables tables of 6 to 20 columns (the first the key), each
// with 0 to 3 foreign keys to earlier tables, and one diagram of everything on a grid.
struct Model
{
    TCRVProjectPtr Project{new TCRVProject()};
    explicit Model(int Tables)
    {
        PrepareBenchmarkProcess();
        TCRVDataDictionary& model = *Project->DataDictionary;
        model.SetTargetDBMS(u"postgresql9"_s);
        TCRVDiagram* diagram = Project->Diagrams->GetMainDiagram();
        if (!diagram)
            diagram = Project->Diagrams->AddMainDiagram();
        // The fixed seed gives the same column counts and relationships in every run, so timings
        // can be compared. Remainders are taken straight from the engine, whose sequence the C++
        // standard fixes, while the results of its distributions may differ between libraries.
        std::mt19937 random(58);
        QList<TCRVEntity*> entities;
        constexpr int columns = 25;
        for (int i = 0; i < Tables; ++i) {
            auto* e = model.AddNew<TCRVEntity>(false);
            e->SetID(model.NewID());
            e->SetName(u"TABLE_%1"_s.arg(i));
            e->Comment = u"Table number %1 & its <notes>"_s.arg(i);
            const int count = 6 + int(random() % 15);
            for (int a = 0; a < count; ++a) {
                auto* attribute =
                    static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), false));
                attribute->SetName(u"COLUMN_%1"_s.arg(a));
                // Column 0 is INTEGER, other multiples of 3 are DATE and the rest VARCHAR: six
                // columns give INTEGER, VARCHAR, VARCHAR, DATE, VARCHAR, VARCHAR. The length below
                // is set under the same condition, so it goes to the VARCHAR columns alone.
                attribute->DataType->SetListName(a == 0 ? u"INTEGER"_s : a % 3 ? u"VARCHAR"_s : u"DATE"_s);
                if (a == 0)
                    attribute->SetPrimaryKey(true);
                else if (a % 3)
                    attribute->DataType->SetLength(u"40"_s);
            }
            entities.append(e);
            auto* control = static_cast<TDGControl*>(Project->Diagrams->AddObjectToDiagram(e, diagram));
            // Fills rows of 25 from left to right: table 27 is in column 2 of row 1, at Left 40 +
            // 2 * 290 = 620 and Top 40 + 320 = 360.
            control->Left = 40 + (i % columns) * 290;
            control->Top = 40 + (i / columns) * 320;
        }
        // A second pass, begun once all tables exist. It starts at 1 because table 0 has no
        // earlier table to refer to, and random() % i below would divide by zero.
        for (int i = 1; i < Tables; ++i)
            for (int k = int(random() % 4); k > 0; --k) {
                auto* r = model.AddNew<TCRVRelationship>(false);
                r->SetID(model.NewID());
                r->SetNameTemplate(u"%parent%_%child%"_s);
                r->RelationshipType = rtNonIdentifying;
                // The parent's index is between 0 and i - 1, so no table refers to itself and the
                // references form no cycle. The same parent can be drawn twice: table 1 has table
                // 0 as its parent in each of its relationships.
                r->SetParentObjectID(entities[int(random() % i)]->ID());
                r->SetChildObjectID(entities[i]->ID());
                r->AddMissingForeignKeys();
                Project->Diagrams->AddObjectToDiagram(r, diagram);
            }
        model.RepairRelationships();
        diagram->RefreshAllObjects();
        Project->SetFileName(BenchmarkFolder().path() + u"/model%1.tvk"_s.arg(Tables));
    }
};

// Builds the model of a size on first request and keeps it until the process ends. The returned
// reference stays valid when other sizes are added, since the map owns the models through
// pointers. If a constructor throws, the entry stays empty and the next call tries again.
Model& Shared(int Tables)
{
    static std::map<int, std::unique_ptr<Model>> models;
    auto& m = models[Tables];
    if (!m)
        m = std::make_unique<Model>(Tables);
    return *m;
}

// Type serves twice: as the generator's OUTPUTTYPE and as part of the name of a kept folder.
void Run(benchmark::State& State, const char* Type)
{
    Model& m = Shared(int(State.range(0)));
    // TARVIK_KEEP_REPORT names a folder where the report stays, to be looked at.
    QTemporaryDir temporary;
    const QString keep = qEnvironmentVariable("TARVIK_KEEP_REPORT");
    // With a folder given, HTML at 500 tables goes to its subfolder HTML500, so formats and sizes
    // do not overwrite each other. Otherwise the temporary folder is used, which lasts until Run
    // returns and so is still there when the sizes are added up.
    const QString path = keep.isEmpty()
                             ? temporary.path()
                             : keep + u'/' + QLatin1StringView(Type) + QString::number(State.range(0));
    QDir().mkpath(path);
    for (auto _ : State) {
        // A new generator for each pass, so no settings carry over; filling them in is part of the
        // measured time. The paths for all three formats are set whatever Type is.
        TCRVReportGenerator g;
        g.SetTargetDBID(u"postgresql9"_s);
        g.Settings.SetValue(u"OUTPUTTYPE"_s, QLatin1StringView(Type));
        g.Settings.SetValue(u"OUTPUTPATHHTML"_s, path);
        g.Settings.SetValue(u"OUTPUTPATHPDF"_s, path + u"/r.pdf"_s);
        g.Settings.SetValue(u"OUTPUTFILERTF"_s, path + u"/r.doc"_s);
        g.Settings.SetValue(u"ERDIAGRAMNAMES"_s, m.Project->Diagrams->Get(0)->Name());
        g.DocumentEntries.SetValue(u"Title"_s, u"Benchmark"_s);
        RunReport(g, *m.Project, nullptr, {});
    }
    qint64 bytes = 0;
    // QDir::Files lists the folder's own files, so what lies in subfolders does not count towards
    // MB.
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files))
        bytes += f.size();
    State.counters["MB"] = double(bytes) / 1e6;
    State.counters["peakMB"] = PeakMemoryMB();
}

// The whole report: title, diagram, list and detail pages of every section.
void BM_HtmlReport(benchmark::State& State)
{
    Run(State, "HTML");
}
// Iterations(1) fixes a single report per size, where the library would otherwise repeat until its
// minimum time is reached.
BENCHMARK(BM_HtmlReport)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RtfReport(benchmark::State& State)
{
    Run(State, "RTF");
}
BENCHMARK(BM_RtfReport)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PdfReport(benchmark::State& State)
{
    Run(State, "PDF");
}
BENCHMARK(BM_PdfReport)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The diagram of everything written to File at its natural size.
void Export(benchmark::State& State, const QString& File)
{
    Model& m = Shared(int(State.range(0)));
    TCRVDiagram* d = m.Project->Diagrams->Get(0);
    // The PNG and EMF exports make the same call below and differ in this name alone, so its
    // extension is what tells the formats apart.
    const QString file = BenchmarkFolder().path() + u'/' + File;
    for (auto _ : State)
        d->ExportToImageFile(file, 0, 0, true, false, true, 100);
    // Asked for after the loop, so working out the size is not timed.
    const QSize size = d->ContentSize(true, false, 100);
    State.counters["width"] = size.width();
    State.counters["height"] = size.height();
    State.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}

void BM_ExportPNG(benchmark::State& State)
{
    Export(State, u"diagram.png"_s);
}
BENCHMARK(BM_ExportPNG)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same diagram as drawing records.
void BM_ExportEMF(benchmark::State& State)
{
    Export(State, u"diagram.emf"_s);
}
BENCHMARK(BM_ExportEMF)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
