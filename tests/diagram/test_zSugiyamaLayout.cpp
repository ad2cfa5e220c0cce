/*
 * Runs the layered layout on small hand-made graphs, a sample diagram and large models, and checks
 * the layers it builds, where the shapes end up and which connectors keep their route. The layout
 * gets a list of controls and moves them in place; its Layers and Nodes are read after the run,
 * together with the boxes. The last test lays out the same model with GraphViz first and uses its
 * line crossings as the measure.
 */
#include "LayoutTestSupport.h"

#include "diagram/zGraphVizLayout.h"
#include "diagram/zSugiyamaLayout.h"

using namespace DiagramTest;

namespace {

struct SmallGraph
{
    TDGCanvas C;
    std::vector<TDGControl*> Boxes;
    explicit SmallGraph(int Count)
    {
        PlainCanvas(C, 8000, 8000);
        for (int i = 0; i < Count; ++i)
            Boxes.push_back(AddEntityBox(i));
    }
    // Entity shapes, since only their connectors count as edges.
    TDGControl* AddEntityBox(int I)
    {
        auto* e = C.CreateControl<TDGEntityControl>();
        // The boxes start 7 and 5 apart and are at least 100 x 60, so neighbours overlap until a
        // layout moves them. Box 5 gets (535, 525) and 140 x 90.
        e->SetBounds(500 + I * 7, 500 + I * 5, 100 + I % 3 * 20, 60 + I % 2 * 30);
        return e;
    }
    // The indexes are not checked and must be below Count. The edge runs from A to B, which puts A
    // in the higher layer when there is no cycle.
    void Link(int A, int B) { Connect(C, Boxes[size_t(A)], Boxes[size_t(B)]); }
};

} // namespace

TEST(DiagramLayered, ChainDummyAndCycle)
{
    SmallGraph g(3);
    g.Link(0, 1);
    g.Link(1, 2);
    // This edge skips the layer of box 1, which is what calls for a dummy there.
    g.Link(0, 2);
    TCRVSugiyamaLayout layout(&g.C);
    layout.Options = aloResetRouting;
    layout.Run(g.Boxes);
    ASSERT_EQ(layout.Layers.size(), 3u);
    EXPECT_EQ(g.Boxes[0]->Top, 40);
    // Box 0 is alone in its layer and 60 high, so the next layer starts at 40 + 60 + 90 = 190.
    EXPECT_EQ(g.Boxes[1]->Top, 40 + g.Boxes[0]->Height + 90);
    EXPECT_GT(g.Boxes[2]->Top, g.Boxes[1]->Top);
    // The long edge has a dummy of width 200 in the middle layer.
    ASSERT_EQ(layout.Layers[1].size(), 2u);
    int dummies = 0;
    for (const TNode* n : layout.Layers[1])
        if (n->Dummy) {
            ++dummies;
            EXPECT_EQ(n->Width, 200);
        }
    EXPECT_EQ(dummies, 1);
    EXPECT_GE(g.Boxes[1]->Left, 30) << "never left of 30";

    // Two edges in opposite directions cannot both run downwards. The boxes must still get a layer
    // each; which one comes first is left open.
    SmallGraph cycle(2);
    cycle.Link(0, 1);
    cycle.Link(1, 0);
    TCRVSugiyamaLayout second(&cycle.C);
    second.Options = 0;
    second.Run(cycle.Boxes);
    EXPECT_EQ(second.Layers.size(), 2u);
    EXPECT_NE(cycle.Boxes[0]->Top, cycle.Boxes[1]->Top);
}

TEST(DiagramLayered, UnconnectedControlsFillLayersOfSixteen)
{
    SmallGraph g(40);
    TCRVSugiyamaLayout layout(&g.C);
    layout.Options = 0;
    layout.Run(g.Boxes);
    // 40 boxes without edges: 16 + 16 + 8.
    ASSERT_EQ(layout.Layers.size(), 3u);
    EXPECT_EQ(layout.Layers[0].size(), 16u);
    EXPECT_EQ(layout.Layers[1].size(), 16u);
    EXPECT_EQ(layout.Layers[2].size(), 8u);
    EXPECT_EQ(Overlaps(g.Boxes), QStringList());
}

TEST(DiagramLayered, SampleAnd500EntitiesWithoutOverlapsAndOtherRoutingKept)
{
    SampleScene sample;
    ASSERT_NE(sample.D, nullptr);
    ASSERT_GE(sample.D->ControlCount(), 5);
    TCRVSugiyamaLayout a(sample.D);
    a.Run(AllControls(*sample.D));
    EXPECT_EQ(Overlaps(AllControls(*sample.D)), QStringList());
    TCRVImageView view;
    sample.D->ExportToBitmap(view, true, false, false, 100);
    SaveImage(view.Bitmap, "layout-layered-sample.png");

    LargeModel big(500);
    // The first 400 entities are laid out; a connector between two of the others keeps its route.
    std::vector<TDGControl*> all = AllControls(*big.D), part(all.begin(), all.begin() + 400);
    // The others stand ten to a row, away from their old places: number 437 goes to (22100,
    // 10750).
    for (size_t i = 400; i < all.size(); ++i)
        all[i]->Left = 20000 + int(i % 10) * 300, all[i]->Top = int(i / 10) * 250;
    TDGConnector* outside = nullptr;
    for (int i = 0; i < big.D->ConnectorCount() && !outside; ++i) {
        TDGConnector* k = big.D->GetConnector(i);
        const auto isPart = [&](const TDGControl* c) { return std::find(part.begin(), part.end(), c) != part.end(); };
        // Both ends must be outside the part, and a connector from a shape to itself is passed
        // over.
        if (!isPart(k->FromControl()) && !isPart(k->ToControl()) && k->FromControl() != k->ToControl())
            outside = k;
    }
    ASSERT_NE(outside, nullptr);
    outside->Changed();
    outside->SetRouting(1);
    const quint8 routing = outside->Routing();
    // Routing and points are read after SetRouting, so they show the state just before the run.
    const std::vector<QPoint> points = PointsOf(outside);
    TCRVSugiyamaLayout b(big.D);
    b.Run(part);
    EXPECT_EQ(Overlaps(part), QStringList());
    EXPECT_EQ(outside->Routing(), routing);
    EXPECT_EQ(PointsOf(outside), points);
    // Edges run downwards wherever no cycle had to be broken.
    int down = 0, edges = 0;
    for (const auto& n : b.Nodes)
        for (const TEdge& e : n->OutEdges) {
            ++edges;
            // The comparison adds 0 or 1, so the counts agree only if each edge ends in a later
            // layer; one within a layer would fail too.
            down += e.Target->Layer > e.Source->Layer;
        }
    EXPECT_EQ(down, edges);
}

TEST(DiagramLayered, ToolsMadeModelsWithoutOverlapsAndCrossingsNearDot)
{
    for (const int count : {200, 500}) {
        SCOPED_TRACE(count);
        ToolsModel model(count);
        const std::vector<TDGControl*> all = AllControls(*model.D);
        TCRVGraphVizLayout dot(model.D);
        dot.Direction = QStringLiteral("Top to bottom");
        dot.Run(all);
        // Both layouts move the same shapes, so dot's crossings have to be counted before the
        // second run.
        const int dotCrossings = StraightCrossings(*model.D);
        TCRVSugiyamaLayout layered(model.D);
        layered.Run(all);
        EXPECT_EQ(Overlaps(all), QStringList());
        const int crossings = StraightCrossings(*model.D);
        // Up to 30 percent more crossings than dot, rounded down: 27 would allow 35, and 0 allows
        // none.
        EXPECT_LE(crossings, dotCrossings * 13 / 10) << "dot: " << dotCrossings;
        // The count is part of the key because a second value under the same key would replace the
        // first.
        RecordProperty(QStringLiteral("crossings%1").arg(count).toStdString(),
                       QStringLiteral("%1 against dot's %2").arg(crossings).arg(dotCrossings).toStdString());
    }
}
