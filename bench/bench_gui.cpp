// The own trees and grids with many model objects: filling, showing and scrolling to the end.
#include "foundation/zGrid.h"
#include "foundation/zObjectsTree.h"
#include "model/zNamedObject.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// BuildTree does nothing, so the nodes are those the benchmarks add themselves.
class TBenchTree : public TCRVObjectsTree
{
public:
    void BuildTree() override {}
};

// An object with the few properties a grid row shows.
class TBenchItem : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    // Values are computed from PosNr on each call, not stored: PosNr 300 gives Length 45 and
    // NotNull "No". Other names, such as ObjectName, go to the base class.
    QString GetPropertyValue(const QString& Name) const override
    {
        if (Name == QLatin1String("Length"))
            return QString::number(PosNr % 255);
        if (Name == QLatin1String("NotNull"))
            return PosNr % 2 ? QStringLiteral("Yes") : QStringLiteral("No");
        return TCRVNamedObject::GetPropertyValue(Name);
    }
};

// 7919 is prime, so the numbers are a shuffle of 0 to Count - 1 without duplicates unless Count is
// a multiple of it. With 10,000 objects the first names are TABLE_00000, TABLE_07919 and
// TABLE_05838. The zeros in front make text order equal number order up to five digits. The
// product fits an int only up to i = 271,181, which bounds Count.
void FillList(TCRVNamedObjectsList& List, int Count)
{
    for (int i = 0; i < Count; ++i) {
        auto item = std::make_unique<TBenchItem>(nullptr);
        // Names out of order, so the sort has work to do.
        item->SetName(QStringLiteral("TABLE_%1").arg((i * 7919) % Count, 5, 10, QLatin1Char('0')));
        item->PosNr = i;
        List.Add(std::move(item));
    }
}

// Paints the view at its top and at its end.
void ShowAndScroll(QAbstractScrollArea* View)
{
    // grab renders at once, while show alone leaves painting to the event loop, which does not run
    // here.
    View->viewport()->grab();
    View->verticalScrollBar()->setValue(View->verticalScrollBar()->maximum());
    View->viewport()->grab();
}

void BM_ObjectsTreeFillSortShow(benchmark::State& State)
{
    // Declared before the tree, so the objects outlive the nodes that refer to them.
    TCRVNamedObjectsList list;
    FillList(list, int(State.range(0)));
    for (auto _ : State) {
        TBenchTree tree;
        tree.resize(400, 600);
        tree.BeginUpdate();
        // Nodes are added unsorted and sorted once by SortTree, instead of finding a sorted place
        // for every one of them; the flag is set back afterwards.
        tree.SortOnAdd = false;
        TCRVTreeNode* folder =
            tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, TCRVObjectsTree::smCaption);
        for (TCRVNamedObject* obj : list.Items())
            tree.AddNode(folder, QString(), obj, 0);
        tree.SortTree();
        tree.SortOnAdd = true;
        tree.EndUpdate();
        tree.show();
        tree.Expand(folder);
        ShowAndScroll(&tree);
        // Looks up the object added last, so finding a node by its object is timed too.
        benchmark::DoNotOptimize(tree.FindNodeOfObject(list.GetItem(list.Count() - 1)));
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ObjectsTreeFillSortShow)->Arg(10000)->Unit(benchmark::kMillisecond);

// One object added to a sorted folder that already holds Count objects.
void BM_ObjectsTreeAddSorted(benchmark::State& State)
{
    TCRVNamedObjectsList list;
    // One object more than the folder will hold; the last is kept back for the timed loop.
    FillList(list, int(State.range(0)) + 1);
    TBenchTree tree;
    tree.SortOnAdd = false;
    TCRVTreeNode* folder =
        tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, TCRVObjectsTree::smCaption);
    for (int i = 0; i < list.Count() - 1; ++i)
        tree.AddNode(folder, QString(), list.GetItem(i), 0);
    tree.SortTree();
    tree.SortOnAdd = true;
    // With 10,001 objects this one is TABLE_02082 (10,000 * 7919 modulo 10,001), so in name order
    // it belongs well inside the folder, not at an end.
    TCRVNamedObject* last = list.GetItem(list.Count() - 1);
    for (auto _ : State) {
        TCRVTreeNode* node = tree.AddNode(folder, QString(), last, 0);
        // The node is taken out again untimed, so every iteration adds to a folder of the same
        // size.
        State.PauseTiming();
        tree.DeleteNode(node);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ObjectsTreeAddSorted)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GridLoadShow(benchmark::State& State)
{
    TCRVNamedObjectsList list;
    FillList(list, int(State.range(0)));
    for (auto _ : State) {
        TCRVGrid grid;
        grid.resize(600, 600);
        // The second argument names the property a column shows: Length and NotNull are answered
        // by TBenchItem, ObjectName by its base class.
        grid.AddColumn(QStringLiteral("Name"), QStringLiteral("ObjectName"), 200, TCRVGrid::ckText, QString(),
                       QString());
        grid.AddColumn(QStringLiteral("Length"), QStringLiteral("Length"), 80, TCRVGrid::ckInteger, QString(),
                       QString());
        grid.AddColumn(QStringLiteral("Not null"), QStringLiteral("NotNull"), 60, TCRVGrid::ckCheckBox,
                       QString(), QString());
        // The grid gets a pointer to the list, which is declared outside the loop and outlives it.
        // It has to be set before LoadRows.
        grid.Objects = &list;
        grid.LoadRows();
        grid.show();
        ShowAndScroll(&grid);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_GridLoadShow)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GridSortByName(benchmark::State& State)
{
    TCRVNamedObjectsList list;
    FillList(list, int(State.range(0)));
    TCRVGrid grid;
    grid.AddColumn(QStringLiteral("Name"), QStringLiteral("ObjectName"), 200, TCRVGrid::ckText, QString(),
                   QString());
    grid.Objects = &list;
    grid.LoadRows();
    // The direction turns on every pass; otherwise all sorts after the first would meet rows
    // already in order.
    bool ascending = true;
    for (auto _ : State) {
        grid.SortRows(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_GridSortByName)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the caller has chosen a platform. QApplication reads the
    // variable when constructed, so it must be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any widget is made. It also takes Qt's own options out of argv, so the
    // check below does not reject them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
