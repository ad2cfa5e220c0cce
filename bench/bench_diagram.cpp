/*
 * Times the diagram code: painting, PNG export, automatic layout, connector updates, refreshing,
 * moving a selection, and writing and reading the diagrams as XML. The work is done on generated
 * grids of entities. Most benchmarks share one diagram of 2,000 entities that is built on first
 * use, so zoom, scroll position and selection are put back after use. The export and each layout
 * method have a diagram of 500 entities of their own.
 */
#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "diagram/zGraphVizLayout.h"
#include "diagram/zImageExport.h"
#include "diagram/zSugiyamaLayout.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

// QGuiApplication keeps references to argc and argv, so these are static and outlive the call. The
// platform has to be in the environment before the constructor reads it. The static initialiser
// makes later calls do nothing, and the application is left alive until the process ends.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_diagram";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

// Entities (2,000 unless told) of five attributes on a grid of the diagram, joined by one and a
// half times as many relationships between neighbours.
struct LargeDiagram
{
    // The list and its diagram refer to objects of the dictionary. Members are destroyed in
    // reverse order, so the dictionary, declared first, goes last.
    TCRVDataDictionary Dictionary;
    TCRVDiagrams List;
    TCRVDiagram* Diagram;

    explicit LargeDiagram(int Count = 2000)
    {
        EnsureApplication();
        List.DataDictionary = &Dictionary;
        Diagram = List.AddMainDiagram();
        // One counter numbers entities and relationships alike, so no ID occurs twice: with 2,000
        // entities they take 1 to 2000 and the relationships 2001 to 5000.
        int id = 1;
        std::vector<TCRVEntity*> entities;
        constexpr int columns = 50;
        for (int i = 0; i < Count; ++i) {
            TCRVEntity* entity = Dictionary.Add(std::make_unique<TCRVEntity>(&Dictionary));
            entity->SetID(id++);
            entity->LoadedID = entity->ID();
            entity->SetName(QStringLiteral("ENTITY_%1").arg(i));
            for (int a = 0; a < 5; ++a) {
                auto* attribute =
                    static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
                attribute->SetName(QStringLiteral("ATTRIBUTE_%1").arg(a));
                attribute->GetDataType()->DataType = QStringLiteral("INTEGER");
                if (a == 0)
                    attribute->SetPrimaryKey(true);
            }
            entities.push_back(entity);
        }
        // A fixed seed, and the remainder instead of a library distribution: the standard fixes
        // the numbers of mt19937, so the same diagram comes out on every run and platform.
        std::mt19937 random(7);
        std::vector<TCRVRelationship*> relationships;
        for (int i = 0; i < Count * 3 / 2; ++i) {
            const int from = int(random() % entities.size());
            // The steps lead to the entity on the right, the one below, and the two diagonally
            // below. The sum wraps at the end: from 1990 a step of 50 gives 2040 % 2000 = 40. With
            // more than 51 entities no relationship can join an entity to itself.
            const int step = std::array<int, 4>{1, columns, columns + 1, columns - 1}[random() % 4];
            const int to = (from + step) % int(entities.size());
            auto* relationship = Dictionary.Add(std::make_unique<TCRVRelationship>(&Dictionary));
            relationship->SetID(id++);
            relationship->LoadedID = relationship->ID();
            // The IDs are set directly and no foreign keys are added, so every entity keeps its
            // five attributes and shapes of equal content.
            relationship->ParentObjectID = entities[from]->ID();
            relationship->ChildObjectID = entities[to]->ID();
            relationship->RelationshipType = quint8(i % 2);
            relationship->Cardinality = quint8(i % 4);
            relationships.push_back(relationship);
        }
        for (int i = 0; i < int(entities.size()); ++i) {
            auto* c = static_cast<TDGControl*>(List.AddObjectToDiagram(entities[i], Diagram));
            // Entity 51 is in column 1 of row 1 and lands at 300, 300. The last of 2,000 lies at
            // 12780, 10180, which the window sizes and scroll positions below are chosen to fit.
            c->Left = 40 + (i % columns) * 260;
            c->Top = 40 + (i / columns) * 260;
        }
        // Connectors come after all the entities, so that the controls at both ends are already on
        // the diagram.
        for (TCRVRelationship* r : relationships)
            List.AddObjectToDiagram(r, Diagram);
        Diagram->RefreshAllObjects();
    }
};

// Built by whichever benchmark asks first, before its timed loop. What a benchmark changes here is
// seen by those that run after it.
LargeDiagram& Shared()
{
    static LargeDiagram diagram;
    return diagram;
}

// The image is made once and painted over in each iteration. Scroll and zoom are put back at the
// end because the diagram is shared.
void PaintArea(benchmark::State& State, int Zoom, QSize Size, QPoint Scroll)
{
    LargeDiagram& d = Shared();
    d.Diagram->SetZoom(Zoom);
    d.Diagram->ScrollX = Scroll.x();
    d.Diagram->ScrollY = Scroll.y();
    QImage image(Size, QImage::Format_RGB32);
    for (auto _ : State) {
        QPainter painter(&image);
        d.Diagram->PaintWindow(painter, MakeRect(0, 0, Size.width(), Size.height()));
    }
    d.Diagram->ScrollX = d.Diagram->ScrollY = 0;
    d.Diagram->SetZoom(100);
}

// A full window of the diagram at zoom 100, scrolled into the middle.
void BM_PaintWindowZoom100(benchmark::State& State)
{
    PaintArea(State, 100, QSize(1920, 1080), QPoint(5000, 4000));
}
BENCHMARK(BM_PaintWindowZoom100)->Unit(benchmark::kMillisecond);

// The whole diagram at zoom 25: every shape and connector painted.
void BM_PaintWholeDiagramZoom25(benchmark::State& State)
{
    // At a quarter of its size the last entity starts at 3195, 2545, so the image of 3400 by 2900
    // holds the whole grid.
    PaintArea(State, 25, QSize(3400, 2900), QPoint(0, 0));
}
BENCHMARK(BM_PaintWholeDiagramZoom25)->Unit(benchmark::kMillisecond);

// A window of the diagram at zoom 25 (about a quarter of the diagram).
void BM_PaintWindowZoom25(benchmark::State& State)
{
    // The window covers 7680 by 4320 units of the diagram, which is 30 columns and 17 rows or
    // about 510 of the 2,000 entities.
    PaintArea(State, 25, QSize(1920, 1080), QPoint(0, 0));
}
BENCHMARK(BM_PaintWindowZoom25)->Unit(benchmark::kMillisecond);

// The whole diagram of 500 entities written as a PNG file at its natural size.
void BM_ExportPNG500(benchmark::State& State)
{
    static LargeDiagram d(500);
    // The process ID in the name keeps two benchmark processes from writing the same file.
    const QString file = QDir::temp().filePath(QStringLiteral("tarvik-bench-%1.png").arg(QCoreApplication::applicationPid()));
    for (auto _ : State)
        d.Diagram->ExportToImageFile(file, 0, 0, true, false, true, 100);
    const QSize size = d.Diagram->ContentSize(true, false, 100);
    // The first factor is a double, so the product is not computed in int and cannot overflow it.
    State.counters["pixels"] = double(size.width()) * size.height();
    QFile::remove(file);
}
BENCHMARK(BM_ExportPNG500)->Unit(benchmark::kMillisecond);

// One layout method over 500 entities and 750 relationships.
template <class TLayout> void LayOut500(benchmark::State& State)
{
    // A static in a template exists once per instantiation, so each layout method has its own
    // diagram and does not start from positions the other one left.
    static LargeDiagram d(500);
    std::vector<TDGControl*> controls;
    d.Diagram->GetControls(controls);
    for (auto _ : State) {
        TLayout layout(d.Diagram);
        layout.Run(controls);
    }
}

void BM_LayeredLayout500(benchmark::State& State)
{
    LayOut500<TCRVSugiyamaLayout>(State);
}
BENCHMARK(BM_LayeredLayout500)->Unit(benchmark::kMillisecond);

// Through the bridge library.
void BM_GraphVizLayout500(benchmark::State& State)
{
    LayOut500<TCRVGraphVizLayout>(State);
}
BENCHMARK(BM_GraphVizLayout500)->Unit(benchmark::kMillisecond);

// Tells every connector that it has changed although no entity has moved, so the cost is that of
// the connectors alone.
void BM_RouteAllConnectors(benchmark::State& State)
{
    LargeDiagram& d = Shared();
    for (auto _ : State)
        for (int i = 0; i < d.Diagram->ConnectorCount(); ++i)
            d.Diagram->GetConnector(i)->Changed();
}
BENCHMARK(BM_RouteAllConnectors)->Unit(benchmark::kMillisecond);

// The constructor has already refreshed once, so this measures repeated refreshes, not the first
// one.
void BM_RefreshAllObjects(benchmark::State& State)
{
    LargeDiagram& d = Shared();
    for (auto _ : State)
        d.Diagram->RefreshAllObjects();
}
BENCHMARK(BM_RefreshAllObjects)->Unit(benchmark::kMillisecond);

void BM_WriteDiagramsBlock(benchmark::State& State)
{
    LargeDiagram& d = Shared();
    QString text;
    for (auto _ : State)
        d.List.WriteXML(text);
    // A QChar takes two bytes, hence the factor.
    State.SetBytesProcessed(State.iterations() * text.size() * 2);
}
BENCHMARK(BM_WriteDiagramsBlock)->Unit(benchmark::kMillisecond);

void BM_ReadDiagramsBlock(benchmark::State& State)
{
    LargeDiagram& d = Shared();
    QString text;
    d.List.WriteXML(text);
    for (auto _ : State) {
        TCRVDiagrams list;
        list.DataDictionary = &d.Dictionary;
        list.ReadXML(text);
        State.PauseTiming();
        // Reading puts the controls of the new list on the objects of the shared dictionary as
        // well. They are taken off again outside the measured time, and while the list still
        // exists, because the test reads the Diagram of each control. Without this they would pile
        // up with every iteration.
        for (TCRVNamedObject* o : d.Dictionary.Items())
            o->Controls.Edit().removeIf([&](TDGObject* c) { return c->Diagram != d.Diagram; });
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * text.size() * 2);
}
BENCHMARK(BM_ReadDiagramsBlock)->Unit(benchmark::kMillisecond);

// A drag of a hundred selected controls by one step, as the arrow keys do.
void BM_MoveSelection(benchmark::State& State)
{
    LargeDiagram& d = Shared();
    d.Diagram->SetShowGrid(false);
    for (int i = 0; i < 100; ++i)
        d.Diagram->Selection->Add(d.Diagram->GetControl(i * 7));
    int direction = 1;
    for (auto _ : State) {
        d.Diagram->Selection->MoveBy(direction, 0);
        // Going back and forth keeps the controls within one step of where they started, however
        // many iterations run.
        direction = -direction;
    }
    d.Diagram->Selection->Clear();
}
BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMillisecond);

} // namespace
