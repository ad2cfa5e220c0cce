/*
 * Checks how connectors between boxes are routed, moved, attached, captioned, stored as XML and
 * painted. A test typically builds its own canvas, places boxes at round coordinates, joins them
 * with Connect and compares the resulting points with numbers worked out from the box edges. Tests
 * that write to a connector's fields directly then call Changed(), which routes again from the
 * current state and corrects middle points lying too near a control. Side numbers recur
 * throughout: 0 is right, 1 left, 2 bottom and 3 top. Relative attach positions run from 0 to
 * 10000 along a side.
 */
#include "DiagramTestSupport.h"

#include "foundation/zErrors.h"

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// Turns the points into QPoint values, so a whole route can be compared with a literal list in one
// expectation and a mismatch shows all of it.
std::vector<QPoint> PointsOf(const TDGConnector* K)
{
    std::vector<QPoint> out;
    for (const TDGPoint& p : K->Points)
        out.emplace_back(p.X, p.Y);
    return out;
}

} // namespace

// The start lies on the right edge, 100 + 60 = 160, but the end stops one unit short of the other
// box, at 299. The middle is taken between the box edges, (160 + 300) / 2 = 230. With both ends at
// y 120 the two middle points coincide, yet the route still has four points.
TEST(DiagramRouting, SideBySideGetsAVerticalMiddleInTheGap)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 100, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    EXPECT_EQ(PointsOf(k), std::vector<QPoint>({{160, 120}, {230, 120}, {230, 120}, {299, 120}}));
    EXPECT_TRUE(k->FirstSegmentHorizontal());
    EXPECT_EQ(k->FromSide, 0);
    EXPECT_EQ(k->ToSide, 1);
    // A symbol box is 22 long and 14 across, centred on the line: 120 - 7 = 113 to 120 + 7 = 127.
    // It grows from the connector's end into the gap, so the start box begins at 160 and the end
    // box finishes at 299.
    EXPECT_EQ(k->FromSymbolRect, MakeRect(160, 113, 182, 127));
    EXPECT_EQ(k->ToSymbolRect, MakeRect(277, 113, 299, 127));
}

// The same rule turned by 90 degrees: the start is on the bottom edge at 140, the end one above
// the lower box at 299, and the middle at (140 + 300) / 2 = 220.
TEST(DiagramRouting, StackedGetsAVerticalFirstSegment)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 100, 300, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    EXPECT_EQ(PointsOf(k), std::vector<QPoint>({{130, 140}, {130, 220}, {130, 220}, {130, 299}}));
    EXPECT_FALSE(k->FirstSegmentHorizontal());
    EXPECT_EQ(k->FromSide, 2);
    EXPECT_EQ(k->ToSide, 3);

    // Reversed: the end above the start.
    TDGConnector* back = Connect(canvas, b, a);
    // The unit offset belongs to the top edge of the lower box, not to the connector's end, so the
    // reversed route has the same points in the opposite order.
    EXPECT_EQ(PointsOf(back), std::vector<QPoint>({{130, 299}, {130, 220}, {130, 220}, {130, 140}}));
    EXPECT_EQ(back->FromSide, 3);
}

// A connector from a control to itself has five points instead of four. It leaves one above the
// top centre, rises to 40 above the control, passes 40 right of it (160 + 40 = 200) and comes back
// to the middle of the right edge.
TEST(DiagramRouting, SelfLoop)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* c = AddBox(canvas, 100, 100, 60, 40);
    TDGConnector* k = Connect(canvas, c, c);
    EXPECT_EQ(PointsOf(k), std::vector<QPoint>({{130, 99}, {130, 60}, {200, 60}, {200, 120}, {160, 120}}));
    std::vector<TDGConnector*> attached;
    c->GetConnectors(attached);
    EXPECT_EQ(attached, std::vector<TDGConnector*>({k})) << "listed once although both ends are here";

    // Middle points pushed into the band around the control go back to 20 above it.
    k->Points[1].Y = k->Points[2].Y = 150;
    k->Changed();
    EXPECT_EQ(k->Points[1].Y, 80);
    EXPECT_EQ(k->Points[2].Y, 80);
    // Points 2 and 3 share the loop's outer vertical segment, so both get the new X. Setting one
    // alone would leave a slanted line.
    k->Points[3].X = k->Points[2].X = 170;
    k->Changed();
    EXPECT_EQ(k->Points[3].X, 80) << "within 19 right of the control: to 20 left of it";
}

// Routing 2 leaves both controls vertically, which makes the segment between points 1 and 2
// horizontal. A case puts that segment at DraggedY, and Changed() either keeps it or moves it to
// 20 above a control.
TEST(DiagramRouting, TopBottomMiddleKeepsClearOfTheControls)
{
    struct Case
    {
        // Boxes are 40 high. For 150 and 120 the tops differ by 30, so the higher one counts and
        // 120 - 20 = 100 is expected. For 400 and 100 the dragged 410 runs through the start
        // control alone, which gives 400 - 20 = 380.
        int StartTop, EndTop, DraggedY, ExpectedY;
    } cases[] = {
        {100, 120, 130, 80},  // through the start, start higher
        {150, 120, 160, 100}, // start lower, within 39: above the higher (end) control
        {400, 100, 410, 380}, // far apart: above the start control
        {100, 120, 40, 40},   // already clear: kept
    };
    for (const Case& c : cases) {
        TDGCanvas canvas;
        PlainCanvas(canvas);
        BoxControl* a = AddBox(canvas, 100, c.StartTop, 60, 40);
        BoxControl* b = AddBox(canvas, 300, c.EndTop, 60, 40);
        TDGConnector* k = Connect(canvas, a, b);
        k->SetRouting(2);
        EXPECT_FALSE(k->FirstSegmentHorizontal());
        // Both ends of the horizontal segment move together, as a drag would move them.
        k->Points[1].Y = k->Points[2].Y = c.DraggedY;
        k->Changed();
        EXPECT_EQ(k->Points[1].Y, c.ExpectedY) << c.StartTop << "/" << c.EndTop << " at " << c.DraggedY;
        EXPECT_EQ(k->Points[2].Y, c.ExpectedY);
    }
}

// Choosing a routing explicitly computes a new middle. When the boxes are apart it falls between
// 160 and 300; when they overlap sideways it goes outside them, because there is no gap to use.
TEST(DiagramRouting, SetRoutingPlacesTheMiddle)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 400, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    // Selected beforehand so that the test can see SetRouting take the connector out of the
    // selection.
    canvas.Selection->Add(k);
    k->SetRouting(1);
    EXPECT_FALSE(canvas.Selection->Contains(k));
    EXPECT_TRUE(k->FirstSegmentHorizontal());
    EXPECT_EQ(k->Points[1].X, 230) << "apart: the gap's middle";
    // This differs from the automatic route, which starts at 160 for a box of the same bounds.
    EXPECT_EQ(k->Points[0].X, 159) << "left-right pushes to Right - 1";
    // The left edges are now 100 and 120. The leftmost is 100, so the middle is expected at 100 -
    // 20 = 80.
    b->SetBounds(120, 400, 60, 40);
    // Going through 0 makes the following call a real change of mode instead of a repeat of the
    // current one.
    k->SetRouting(0);
    k->SetRouting(1);
    EXPECT_EQ(k->Points[1].X, 80) << "within 39 units: 20 left of the leftmost";
}

// The boxes share the rows from 110 to 140, and the line is laid through the middle of that band,
// at 125. Both ends move there, while the boxes themselves stay put.
TEST(DiagramRouting, StraightenAlignsOverlappingControls)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 110, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    k->Straighten();
    for (const TDGPoint& p : k->Points)
        EXPECT_EQ(p.Y, 125);
    // The line's height expressed relative to each box: (125 - 100) / 40 of 10000 is 6250 at the
    // start, and (125 - 110) / 40 is 3750 at the end.
    EXPECT_EQ(k->FromRelY, 6250);
    EXPECT_EQ(k->ToRelY, 3750);

    // This box overlaps the first one neither in rows nor in columns, so no straight line can join
    // them and the route has to stay as it was.
    BoxControl* c = AddBox(canvas, 500, 500, 60, 40);
    TDGConnector* apart = Connect(canvas, a, c);
    const std::vector<QPoint> before = PointsOf(apart);
    apart->Straighten();
    EXPECT_EQ(PointsOf(apart), before);
}

// A drag takes two steps: HitSegment picks the segment under the point and stores it in
// DragOrientation and DragPointA, then DragSegment moves that segment. The boxes are 100 high, so
// one unit of movement is 100 in FromRelY.
TEST(DiagramRouting, DraggingTheFirstSegmentSlidesTheStart)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 100);
    BoxControl* b = AddBox(canvas, 300, 100, 60, 100);
    TDGConnector* k = Connect(canvas, a, b);
    k->SetRouting(1);
    k->HitSegment(170, 150);
    // Orientation 1 is a horizontal segment, which moves up and down; 2 is a vertical one, which
    // moves sideways. ASSERT is used because the drags below mean nothing if another segment was
    // hit.
    ASSERT_EQ(k->DragOrientation, 1);
    EXPECT_EQ(k->DragPointA, 0);
    k->DragSegment(170, 130);
    // (130 - 100) * 10000 / 100 = 3000. The attach position is what changes, and points 0 and 1
    // follow it.
    EXPECT_EQ(k->FromRelY, 3000);
    EXPECT_EQ(k->Points[0].Y, 130);
    EXPECT_EQ(k->Points[1].Y, 130);
    EXPECT_EQ(k->Points[3].Y, 150) << "the end stays";
    k->DragSegment(170, -50);
    EXPECT_EQ(k->FromRelY, 0) << "never above the control";

    // The middle segment drags sideways and keeps its place.
    k->HitSegment(k->Points[1].X, 125);
    ASSERT_EQ(k->DragOrientation, 2);
    k->DragSegment(250, 125);
    EXPECT_EQ(k->Points[1].X, 250);
    EXPECT_EQ(k->Points[2].X, 250);
}

// The band around a line is not symmetrical: for a line at y 120 it reaches from 111 to 128, both
// included.
TEST(DiagramRouting, HitTestingBands)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 100, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    EXPECT_TRUE(k->ContainsPoint(200, 120));
    EXPECT_TRUE(k->ContainsPoint(200, 120 - 9));
    EXPECT_FALSE(k->ContainsPoint(200, 120 - 10));
    EXPECT_TRUE(k->ContainsPoint(200, 120 + 8));
    EXPECT_FALSE(k->ContainsPoint(200, 120 + 9));
    canvas.SetZoom(50);
    // ContainsPoint takes window coordinates. At zoom 50 the window point (100, 60) is canvas
    // point (200, 120), which is on the line, while window y 70 is canvas y 140.
    EXPECT_TRUE(k->ContainsPoint(100, 60));
    EXPECT_FALSE(k->ContainsPoint(100, 70));
}

TEST(DiagramRouting, FreeAttachPositions)
{
    // With one position in use the answer is the quarter point of the other half, so 6000 gives
    // 2500 and not 3000, the middle of the free part. With several, the middle of the widest gap
    // is taken: 3000 to 9000 gives 6000. In {0, 5000} the first half is used.
    const std::pair<std::vector<int>, int> cases[] = {
        {{}, 5000},        {{6000}, 2500},       {{4999}, 7500},
        {{0, 5000}, 2500}, {{2000, 8000}, 5000}, {{1000, 3000, 9000}, 6000},
    };
    for (const auto& [used, expected] : cases)
        EXPECT_EQ(TDGCanvas::FindFreeAttachPosition(used), expected);
}

// Ends are spread 1000 apart around 5000 while that fits. Twelve ends would need 11000, so the
// step shrinks to 10000 / 11 = 909, and eleven steps run from 1 to 10000.
TEST(DiagramRouting, SpreadConnectorEnds)
{
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {5000}},
        {2, {4500, 5500}},
        {3, {4000, 5000, 6000}},
        {12, {1, 910, 1819, 2728, 3637, 4546, 5455, 6364, 7273, 8182, 9091, 10000}},
    };
    for (const auto& [n, expected] : cases) {
        TDGCanvas canvas;
        PlainCanvas(canvas, 4000, 4000);
        // The small boxes lie between y 120 and 920, within the hub's 100 to 1100, so all
        // connectors leave at the right side and are spread together.
        BoxControl* hub = AddBox(canvas, 100, 100, 60, 1000);
        std::vector<TDGConnector*> ks;
        // Created bottom up, so the order by the other end's Top is the reverse of creation.
        for (int i = n - 1; i >= 0; --i)
            ks.insert(ks.begin(), Connect(canvas, hub, AddBox(canvas, 400, 120 + i * 70, 40, 30)));
        for (TDGConnector* k : ks)
            ASSERT_EQ(k->FromSide, 0);
        canvas.SpreadConnectorEnds(hub, 0);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(ks[i]->FromRelY, expected[i]) << n << " connectors, #" << i;
    }
}

// PlaceConnectorEnds looks at the positions that other connectors already use on the same side of
// the control. The objects get distinct IDs so that they can be told apart.
TEST(DiagramRouting, PlaceConnectorEndAvoidsOthersOnTheSide)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    TCRVNamedObject hubModel(nullptr), m1(nullptr), m2(nullptr), r1(nullptr), r2(nullptr);
    hubModel.SetID(1);
    hubModel.SetName("HUB");
    m1.SetID(2);
    m2.SetID(3);
    r1.SetID(4);
    r2.SetID(5);
    BoxControl* hub = AddBox(canvas, 100, 100, 60, 200);
    hub->SetModelObject(&hubModel);
    BoxControl* x = AddBox(canvas, 400, 120, 40, 30);
    x->SetModelObject(&m1);
    BoxControl* y = AddBox(canvas, 400, 200, 40, 30);
    y->SetModelObject(&m2);
    TDGConnector* first = Connect(canvas, hub, x);
    first->SetModelObject(&r1);
    // Sets the one occupied position explicitly. As 5000 does not lie in the first half, the free
    // place expected for the second connector is 2500.
    first->FromRelY = 5000;
    TDGConnector* second = Connect(canvas, hub, y);
    second->SetModelObject(&r2);
    canvas.PlaceConnectorEnds(second);
    EXPECT_EQ(second->FromRelY, 2500);
}

TEST(DiagramRouting, CaptionsAndEndCaption)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 400, 100, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    k->FirstCaption = "has";
    k->EndCaption = "P";
    k->Changed();
    const QSize text = canvas.TextSize(k->Font(), "has");
    // The caption's height is that of a "W" in the connector's font, not of the caption text
    // itself.
    const int h = canvas.TextSize(k->Font(), "W").height();
    // First segment from (160,120) to (280,120): centred above it.
    const int left = 160 + 60 - text.width() / 2;
    // The box is widened by 2 on all sides. Its lower edge therefore lies 2 below the line at 120,
    // while the text itself ends on the line.
    EXPECT_EQ(k->FirstCaptionRect, MakeRect(left - 2, 120 - h - 2, left + text.width() + 2, 120 + 2));
    const int w = canvas.TextSize(k->Font(), "P").width();
    // The end caption finishes 8 left of the end point at 399, and its top is 4 below the line.
    EXPECT_EQ(k->EndCaptionRect, MakeRect(399 - 8 - w, 124, 399 - 8, 124 + h));
}

// Writes a connector, reads it into a second one and compares the two texts, then feeds single
// tags to see what missing or malformed values become.
TEST(DiagramRouting, XmlRoundTripAndReadRules)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    canvas.DiagramID = 3;
    TCRVNamedObject model(nullptr);
    model.SetID(9);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 400, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    k->SetModelObject(&model);
    k->ControlTag = "RELC";
    k->SetRouting(2);
    // A value other than the 5000 a missing tag gives, so losing it on the way would show in the
    // comparison.
    k->FromRelX = 2500;
    QString element;
    k->GetXMLElement(element);
    EXPECT_TRUE(element.contains("\r\n<ROUTING>DRTTOPBOTTOM</ROUTING>\r\n<POINTS>\r\n<POINT>\r\n<X>"));

    TDGConnector* copy = canvas.CreateControl<TDGConnector>();
    copy->SetModelObject(&model);
    copy->ControlTag = "RELC";
    copy->ReadXMLTags(element);
    EXPECT_TRUE(copy->Active);
    EXPECT_EQ(copy->Routing(), 2);
    EXPECT_EQ(PointsOf(copy), PointsOf(k));
    QString again;
    copy->GetXMLElement(again);
    EXPECT_EQ(again, element);

    // The routing text is matched without regard to case, and an unknown word falls back to 0
    // instead of raising an error.
    const std::pair<const char*, int> routings[] = {
        {"drtleftright", 1}, {"DrtTopBottom", 2}, {"sideways", 0}};
    for (const auto& [text, kind] : routings) {
        copy->ReadXMLTags(MakeXMLElement("ROUTING", text));
        EXPECT_EQ(copy->Routing(), kind) << text;
    }
    // A relative position that is no number becomes 0, while a missing one becomes 5000. Reading
    // also resets what the text leaves out, so the points of the earlier read are gone.
    copy->ReadXMLTags(MakeXMLElement("FROMRELATIVEX", "abc") + MakeXMLElement("TORELATIVEY", "7000"));
    EXPECT_EQ(copy->FromRelX, 0);
    EXPECT_EQ(copy->FromRelY, 5000);
    EXPECT_EQ(copy->ToRelY, 7000);
    EXPECT_TRUE(copy->Points.empty());
    // A missing coordinate becomes 1. Unlike a relative position, a coordinate that is present but
    // not a number raises an error.
    copy->ReadXMLTags(MakeXMLBlock("POINTS", MakeXMLBlock("POINT", MakeXMLElement("Y", "4"))));
    ASSERT_EQ(copy->Points.size(), 1u);
    EXPECT_EQ(copy->Points[0].X, 1);
    EXPECT_EQ(copy->Points[0].Y, 4);
    EXPECT_THROW(copy->ReadXMLTags(MakeXMLBlock("POINTS", MakeXMLBlock("POINT", MakeXMLElement("X", "x")))),
                 ECRVError);
}

TEST(DiagramRouting, PaintsLineAndSymbols)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    canvas.SetBackgroundColor(0xFFFFFF);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 100, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    k->ToSymbols = 8; // a bar 7 units from the far edge of the symbol box
    for (int zoom : {100, 50}) {
        const QImage image = Render(canvas, QSize(500, 300), zoom);
        // x 200 lies between the two symbol boxes, so the line itself is tested there. The check
        // two units above it, still one pixel away at zoom 50, shows that the line is thin.
        EXPECT_EQ(Pixel(image, 200 * zoom / 100, 120 * zoom / 100), 0x000000u) << zoom;
        EXPECT_EQ(Pixel(image, 200 * zoom / 100, 118 * zoom / 100), 0xFFFFFFu) << zoom;
    }
    const QImage image = Render(canvas, QSize(500, 300), 100);
    // The end symbol box starts at 277, and 277 + 7 = 284. Row 115 is inside the box but off the
    // line at 120, so a dark pixel must come from the bar.
    EXPECT_EQ(Pixel(image, 284, 115), 0x000000u) << "bar of the end symbol";
    k->SetHidden(true);
    const QImage hidden = Render(canvas, QSize(500, 300), 100);
    EXPECT_EQ(Pixel(hidden, 200, 120), 0xFFFFFFu);
}

// FindFreeMiddlePosition does the arithmetic on a given list of occupied positions, and
// PlaceMiddleSegment applies the result to the connector on the canvas.
TEST(DiagramRouting, MiddleSegmentsAvoidEachOther)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    TCRVNamedObject m1(nullptr), m2(nullptr);
    m1.SetID(1);
    m2.SetID(2);
    BoxControl* hub = AddBox(canvas, 100, 100, 60, 200);
    BoxControl* x = AddBox(canvas, 400, 100, 40, 30);
    BoxControl* y = AddBox(canvas, 400, 200, 40, 30);
    TDGConnector* first = Connect(canvas, hub, x);
    first->SetModelObject(&m1);
    TDGConnector* second = Connect(canvas, hub, y);
    second->SetModelObject(&m2);
    ASSERT_EQ(first->Points[1].X, second->Points[1].X) << "both in the middle of the same gap";
    // Range 160..399 from the second's end points; with the first's middle at 280 the gap
    // 160..280 is the larger one, so the middle goes to its centre.
    EXPECT_EQ(TDGCanvas::FindFreeMiddlePosition(second, {280}), 220);
    // With 200 occupied, the wider gap is the one on its right, up to the far control, and 300 is
    // its middle.
    EXPECT_EQ(TDGCanvas::FindFreeMiddlePosition(second, {200}), 300);
    EXPECT_EQ(TDGCanvas::FindFreeMiddlePosition(second, {20, 900}), 0) << "nothing within the range";
    canvas.PlaceMiddleSegment(second);
    EXPECT_EQ(second->Points[1].X, 220) << "away from the first connector's middle at 280";
    // 220 is clear of both controls, so routing again has no reason to bring the middle back to
    // 280.
    second->Changed();
    EXPECT_EQ(second->Points[2].X, 220) << "the route keeps the placed middle";
}

// The search follows connectors in either direction, up to the given number of steps, and skips
// controls missing from the allowed list. One branch is finished before the next begins, so c,
// reached through b, comes before the direct neighbour d.
TEST(DiagramRouting, CollectNeighboursDepthFirst)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 10, 10, 40, 30);
    BoxControl* b = AddBox(canvas, 200, 10, 40, 30);
    BoxControl* c = AddBox(canvas, 400, 10, 40, 30);
    BoxControl* d = AddBox(canvas, 10, 300, 40, 30);
    BoxControl* outside = AddBox(canvas, 200, 300, 40, 30);
    Connect(canvas, a, b);
    Connect(canvas, b, c);
    Connect(canvas, d, a);
    Connect(canvas, a, outside);
    const std::vector<TDGControl*> allowed = {a, b, c, d};
    std::vector<TDGControl*> result;
    // From a the search reaches b, and from b it finds a and c; then it returns to a and finds d.
    // The start gets in because nothing has listed it yet.
    canvas.CollectNeighbours(a, 2, result, allowed);
    EXPECT_EQ(result, std::vector<TDGControl*>({b, a, c, d}))
        << "the start is found again unless it is listed";
    result = {a};
    canvas.CollectNeighbours(a, 2, result, allowed);
    EXPECT_EQ(result, std::vector<TDGControl*>({a, b, c, d}));
    result = {a};
    // With one step, c is out of reach, because it is joined to b only.
    canvas.CollectNeighbours(a, 1, result, allowed);
    EXPECT_EQ(result, std::vector<TDGControl*>({a, b, d}));
}
