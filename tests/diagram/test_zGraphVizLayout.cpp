/*
 * Tests the layout that hands a diagram's boxes and connectors to Graphviz. One test checks the
 * graph text and applies a handwritten answer, which needs no layout run. The others run the
 * layout on a sample, on 500 entities and on a short chain, and check the resulting positions for
 * overlaps and for parents lying above their children.
 */
#include "LayoutTestSupport.h"

#include "diagram/zGraphVizLayout.h"
#include "foundation/zErrors.h"

using namespace DiagramTest;

namespace {

// The parent of every relationship at the controls lies above its child.
int ParentsNotAbove(TDGCanvas& Canvas)
{
    int wrong = 0;
    for (int i = 0; i < Canvas.ConnectorCount(); ++i) {
        const TDGConnector* k = Canvas.GetConnector(i);
        // A connector from a box to itself is left out, since a box cannot lie above itself. Equal
        // tops count as wrong.
        if (k->FromControl() != k->ToControl() && k->FromControl()->Top >= k->ToControl()->Top)
            ++wrong;
    }
    return wrong;
}

} // namespace

TEST(DiagramGraphViz, GraphText)
{
    TDGCanvas c;
    PlainCanvas(c);
    TDGControl* a = AddBox(c, 0, 0, 200, 100);
    TDGControl* b = AddBox(c, 0, 0, 50, 40);
    // Not among the layout's controls, so neither this box nor its connector may appear in the
    // text.
    TDGControl* outside = AddBox(c, 0, 0, 50, 40);
    Connect(c, a, b);
    Connect(c, a, outside);
    Connect(c, b, b);
    TCRVGraphVizLayout layout(&c);
    // The node names follow the positions in Items. Nodes are larger than their boxes by 80 across
    // and 90 down: 200 x 100 becomes 280 x 190.
    layout.Controls.Items = {a, b};
    // Written as rankdir=LR with the edges turned round, so the connector from a to b reads c1 ->
    // c0.
    layout.Direction = "Right to left";
    // Shapes without a model object keep a node each.
    EXPECT_EQ(layout.MakeGraph(), "digraph G {\r\n  ordering=out;\r\n rankdir=LR;\r\n"
                                  "\"c0\" [shape=box,width=280,height=190];\r\n"
                                  "\"c1\" [shape=box,width=130,height=130];\r\n"
                                  "\"c1\" -> \"c0\" [label=\"e-1\"];\r\n"
                                  "\"c1\" -> \"c1\" [label=\"e-1\"];\r\n}\r\n");
    layout.Direction = "Top to bottom";
    EXPECT_TRUE(layout.MakeGraph().contains(" rankdir=TB;\r\n\"c0\""));
    EXPECT_TRUE(layout.MakeGraph().contains("\"c0\" -> \"c1\""));

    // Centres with y growing upwards become top-left corners; a decimal comma reads as a point.
    layout.ApplyAnswer("graph 1 1000 800\nnode c0 300,4 700 280 190 c0 solid box black lightgrey\n"
                       "node \"c1\" 100.5 100 130 130 c1 solid box black lightgrey\nedge c1 c0 4 0 0\nstop\n");
    // Half of the box's own size is taken off the centre, not half of the node's: 300.4 - 100
    // gives 200. The height is counted from the top of the 800 high graph: 800 - 700 - 50 gives
    // 50.
    EXPECT_EQ(a->Left, 200);
    EXPECT_EQ(a->Top, 50);
    EXPECT_EQ(b->Left, 100 - 25);
    EXPECT_EQ(b->Top, 700 - 20);
    EXPECT_THROW(layout.ApplyAnswer("graph 1 10 10\nnode c0 x 1 1 1\n"), ECRVError);
    layout.ApplyAnswer(QString());
    EXPECT_EQ(a->Left, 200) << "an empty answer moves nothing";
}

TEST(DiagramGraphViz, SampleAnd500EntitiesRankedWithoutOverlaps)
{
    SampleScene sample;
    TCRVGraphVizLayout a(sample.D);
    a.Direction = "Top to bottom";
    a.Run(AllControls(*sample.D));
    EXPECT_EQ(Overlaps(AllControls(*sample.D)), QStringList());
    EXPECT_EQ(ParentsNotAbove(*sample.D), 0);
    for (TDGControl* c : AllControls(*sample.D))
        EXPECT_GE(c->Top, 0);
    TCRVImageView view;
    sample.D->ExportToBitmap(view, true, false, false, 100);
    SaveImage(view.Bitmap, "layout-graphviz-sample.png");

    // No direction is set here, so this run also checks that parents lie above by default.
    LargeModel big(500);
    TDGConnector* k = big.D->GetConnector(0);
    TCRVGraphVizLayout b(big.D);
    std::vector<TDGControl*> all = AllControls(*big.D);
    b.Run(all);
    EXPECT_EQ(Overlaps(all), QStringList());
    EXPECT_EQ(ParentsNotAbove(*big.D), 0);
    EXPECT_EQ(k->Routing(), 0);
}

TEST(DiagramGraphViz, DirectionOfTheSettingsTurnsTheRanks)
{
    // A chain of three: its ranks run down the picture from top to bottom, across it from left to right.
    const auto layOut = [](const QString& Direction) {
        TDGCanvas c;
        PlainCanvas(c);
        std::vector<TDGControl*> chain = {AddBox(c, 0, 0, 120, 60), AddBox(c, 0, 0, 120, 60),
                                          AddBox(c, 0, 0, 120, 60)};
        Connect(c, chain[0], chain[1]);
        Connect(c, chain[1], chain[2]);
        TCRVSettingsList settings;
        settings.SetValue(QStringLiteral("AutoLayoutDirection"), Direction);
        AutoLayoutControls(&c, 2, chain, &settings);
        // Positions are copied out because the canvas and its boxes end with the lambda.
        std::vector<QPoint> corners;
        for (const TDGControl* b : chain)
            corners.emplace_back(b->Left, b->Top);
        return corners;
    };
    const std::vector<QPoint> down = layOut(QStringLiteral("Top to bottom"));
    const std::vector<QPoint> across = layOut(QStringLiteral("Left to right"));
    // All three boxes have one size, so a straight chain shares its left edges going down and its
    // tops going across.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GT(down[i].y(), down[i - 1].y()) << i;
        EXPECT_EQ(down[i].x(), down[0].x()) << i;
        EXPECT_GT(across[i].x(), across[i - 1].x()) << i;
        EXPECT_EQ(across[i].y(), across[0].y()) << i;
    }
}
