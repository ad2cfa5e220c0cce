/*
 * Checks the selection of a canvas: what may be selected together, where handles sit and which of
 * them resize, and how selected controls are resized, dragged, moved and aligned. The tests start
 * from the same small scene of two boxes and a connector, with a counter for selection events.
 * Handles and mouse positions are in window pixels, while control bounds are in canvas units, so
 * the zoom enters wherever the two meet. Resizing relies on ActiveHandle and ResizePoint being set
 * first, and a drop relies on an earlier StartDrag.
 */
#include "DiagramTestSupport.h"

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// Two boxes side by side with a connector between them. The event handler keeps the address of
// this object, so a Scene has to stay where it was constructed and must not be copied or moved.
struct Scene
{
    TDGCanvas Canvas;
    BoxControl* A;
    BoxControl* B;
    TDGConnector* K;
    int Changes = 0;
    Scene()
    {
        PlainCanvas(Canvas);
        A = AddBox(Canvas, 100, 100, 60, 40);
        B = AddBox(Canvas, 300, 100, 60, 40);
        K = Connect(Canvas, A, B);
        // Installed after the controls are created, so Changes counts what a test does and nothing
        // from the set-up.
        Canvas.OnSelectionChange = [this](TDGSelection*) { ++Changes; };
    }
    TDGSelection& Sel() { return *Canvas.Selection; }
};

// X() and Y() give the corner of a 5 x 5 square, so adding 2 leads to its middle pixel. If the
// object has no such handle, the returned point lies far outside the scene.
QPoint HandleCentre(TDGSelection& S, TDGObject* O, int Index)
{
    for (const auto& h : S.HandlesOf(O))
        if (h->Index == Index)
            return QPoint(h->X() + 2, h->Y() + 2);
    return QPoint(-100, -100);
}

} // namespace

// Selecting is not symmetrical: a control removes a selected connector, but a connector joins
// selected controls.
TEST(DiagramSelection, ControlsPushOutConnectorsAndEventsFireOnAddOnly)
{
    Scene s;
    s.Sel().Add(s.K);
    s.Sel().Add(s.A);
    EXPECT_FALSE(s.Sel().Contains(s.K)) << "adding a control removes the selected connector";
    s.Sel().Add(s.K);
    EXPECT_TRUE(s.Sel().Contains(s.A)) << "adding a connector keeps the controls";
    // One event for each of the three additions so far: connector, box, connector again.
    EXPECT_EQ(s.Changes, 3);
    s.Sel().Add(s.A);
    EXPECT_EQ(s.Changes, 3) << "already selected";
    s.Sel().Remove(s.A);
    s.Sel().Clear();
    EXPECT_EQ(s.Changes, 3) << "Remove and Clear fire nothing";
    EXPECT_EQ(s.Sel().HandleCount(), 0);
    s.K->SetHidden(true);
    // A hidden object cannot be selected, and the refused attempt raises no event.
    s.Sel().Add(s.K);
    EXPECT_EQ(s.Sel().Count(), 0);
    EXPECT_EQ(s.Changes, 3);
}

// Handles are listed in the order in which they are built, not by Index, and the table follows
// that order. The middle ones are placed at half of the enlarged size less one handle: (76 - 5) /
// 2 = 35 across and (56 - 5) / 2 = 25 down. Those on the far edges start 5 before the edge, for
// example 168 - 5 = 163.
TEST(DiagramSelection, HandlePositions)
{
    Scene s;
    s.Sel().Add(s.A);
    const auto& handles = s.Sel().HandlesOf(s.A);
    ASSERT_EQ(handles.size(), 8u);
    // Zoomed rectangle (100,100,160,140) enlarged by 8: (92,92,168,148); hw 35, hh 25.
    const int expected[8][3] = {{1, 92, 92},   {4, 127, 92},  {6, 163, 92},  {2, 92, 117},
                                {7, 163, 117}, {8, 163, 143}, {5, 127, 143}, {3, 92, 143}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(handles[i]->Index, expected[i][0]);
        EXPECT_EQ(handles[i]->X(), expected[i][1]) << "handle " << expected[i][0];
        EXPECT_EQ(handles[i]->Y(), expected[i][2]) << "handle " << expected[i][0];
    }
    s.Sel().Clear();
    s.Sel().Add(s.K);
    // A connector gets one handle per route point, shifted by 2 so that the square is centred on
    // the point.
    ASSERT_EQ(s.Sel().HandlesOf(s.K).size(), s.K->Points.size());
    EXPECT_EQ(s.Sel().HandlesOf(s.K)[0]->X(), s.K->Points[0].X - 2);
    EXPECT_EQ(s.Sel().HandleAt(s.K->Points[0].X, s.K->Points[0].Y), 0) << "connector points do not resize";
}

// HandleAt answers with an index only if that handle may resize the control; otherwise it gives 0,
// although the handle is still shown.
TEST(DiagramSelection, HandleAtHonoursResizeFlags)
{
    Scene s;
    s.Sel().Add(s.A);
    for (int index = 1; index <= 8; ++index) {
        const QPoint p = HandleCentre(s.Sel(), s.A, index);
        EXPECT_EQ(s.Sel().HandleAt(p.x(), p.y()), index);
    }
    s.A->SetAutoSize(true);
    EXPECT_EQ(s.Sel().HandlesOf(s.A).size(), 8u) << "shown, but none resizes";
    for (int index = 1; index <= 8; ++index) {
        const QPoint p = HandleCentre(s.Sel(), s.A, index);
        EXPECT_EQ(s.Sel().HandleAt(p.x(), p.y()), 0);
    }
    // Switching auto-size off sets both resize flags to true, so the height flag has to be cleared
    // after this call and not before it.
    s.A->SetAutoSize(false);
    s.A->CanResizeHeight = false;
    for (int index = 1; index <= 8; ++index) {
        const QPoint p = HandleCentre(s.Sel(), s.A, index);
        // With the height fixed, 2 and 7 remain, the middles of the left and right edges. A corner
        // changes both dimensions and is refused as a whole.
        EXPECT_EQ(s.Sel().HandleAt(p.x(), p.y()), (index == 2 || index == 7) ? index : 0) << index;
    }
}

TEST(DiagramSelection, ResizeByHandle)
{
    Scene s;
    s.Sel().Add(s.A);
    // Handle 8 is the lower right corner. The pointer goes from (165, 145) to (185, 155), which
    // adds 20 to the width and 10 to the height.
    s.Sel().ActiveHandle = 8;
    s.Sel().ResizePoint = QPoint(165, 145);
    s.Sel().ResizeByHandle(185, 155);
    EXPECT_EQ(s.A->Width, 80);
    EXPECT_EQ(s.A->Height, 50);
    // Position 5 in the list holds the handle with index 8. The new right edge is 180, the
    // enlargement adds 8 and the handle's own size takes off 5.
    EXPECT_EQ(s.Sel().HandlesOf(s.A)[5]->X(), 180 - 5 + 8) << "handles follow the new size";

    s.Sel().ActiveHandle = 7;
    s.Sel().ResizePoint = QPoint(185, 125);
    // 100 to the left would make a width of 80 - 100 = -20. The later move to 106 would leave 80 -
    // 79 = 1. In both cases the old size stays.
    s.Sel().ResizeByHandle(85, 125);
    EXPECT_EQ(s.A->Width, 80) << "inside out is refused";
    s.Sel().ResizeByHandle(106, 125);
    EXPECT_EQ(s.A->Width, 80) << "1 unit wide is refused";
    // The upper left corner moves the position and changes the size together, so that the right
    // edge remains at 180.
    s.Sel().ActiveHandle = 1;
    s.Sel().ResizePoint = QPoint(95, 95);
    s.Sel().ResizeByHandle(85, 90);
    EXPECT_EQ(s.A->Left, 90);
    EXPECT_EQ(s.A->Top, 95);
    EXPECT_EQ(s.A->GetRight(), 180);
}

// One pixel is half a unit here. Since ResizePoint advances with every step, the halves must not
// be rounded separately: rounding up would add 20 units and rounding down none.
TEST(DiagramSelection, ResizeAtOtherZoomsMovesByCanvasUnits)
{
    Scene s;
    s.Canvas.SetZoom(200);
    s.Sel().Add(s.A);
    s.Sel().ActiveHandle = 8;
    // Twenty one-pixel steps at zoom 200 make ten canvas units, not twenty.
    QPoint p(330, 290);
    s.Sel().ResizePoint = p;
    for (int i = 0; i < 20; ++i) {
        p += QPoint(1, 1);
        s.Sel().ResizeByHandle(p.x(), p.y());
        s.Sel().ResizePoint = p;
    }
    EXPECT_EQ(s.A->Width, 70);
    EXPECT_EQ(s.A->Height, 50);
}

// Moves A and B by (30, 50). Their common connector is shifted as a whole, whereas the one to the
// unselected box gets a new route.
TEST(DiagramSelection, DropMovesSelectionAndInnerConnectors)
{
    Scene s;
    BoxControl* c = AddBox(s.Canvas, 100, 400, 60, 40);
    TDGConnector* toC = Connect(s.Canvas, s.A, c);
    s.K->Points[1].X = s.K->Points[2].X = 200; // off the gap's middle, kept when both ends move
    s.Sel().Add(s.A);
    s.Sel().Add(s.B);
    s.Changes = 0;
    s.Sel().StartDrag(120, 120);
    s.Sel().Drop(120, 120);
    EXPECT_EQ(s.A->Left, 100);
    EXPECT_EQ(s.Changes, 0) << "a drop at the start moves nothing";

    s.Sel().StartDrag(120, 120);
    s.Sel().DragTo(150, 170);
    EXPECT_EQ(s.Sel().DragOffset, QPoint(30, 50));
    // The drag is ended before the drop, as on releasing the mouse. The start point given to
    // StartDrag still counts, since Drop works out the distance from it.
    s.Sel().EndDrag();
    s.Sel().Drop(150, 170);
    EXPECT_EQ(s.A->Left, 130);
    EXPECT_EQ(s.A->Top, 150);
    EXPECT_EQ(s.B->Left, 330);
    EXPECT_EQ(s.Changes, 2) << "one change per moved control";
    // 200 + 30. A new route would have put the middle at (190 + 330) / 2 = 260 instead.
    EXPECT_EQ(s.K->Points[1].X, 230) << "the inner points moved with both ends";
    EXPECT_EQ(s.K->Points[0].Y, 170);
    // The box now spans 130 to 190, so the start on its bottom edge is at the centre, 160.
    EXPECT_EQ(toC->Points[0].X, 160) << "a connector to an unselected control is re-routed";
    EXPECT_EQ(s.Sel().Object(0), s.A) << "order kept";
}

// At zoom 50 one window pixel is two canvas units, in both directions.
TEST(DiagramSelection, MoveByKeysConvertsWindowPixels)
{
    Scene s;
    s.Canvas.SetZoom(50);
    s.Sel().Add(s.A);
    s.Sel().MoveBy(1, -1);
    EXPECT_EQ(s.A->Left, 102);
    EXPECT_EQ(s.A->Top, 98);
}

// The first argument aligns horizontally (1 left, 2 right, 3 centred), the second vertically (1
// top, 2 bottom), and 0 leaves that direction alone. The calls build on one another, so the
// positions after one are the input of the next.
TEST(DiagramSelection, Align)
{
    Scene s;
    BoxControl* c = AddBox(s.Canvas, 200, 300, 100, 20);
    s.Sel().Add(s.A);
    s.Sel().Align(2, 0);
    EXPECT_EQ(s.A->Left, 100) << "one object: nothing";

    s.Sel().Add(s.B);
    s.Sel().Add(c);
    s.Sel().Align(2, 0);
    EXPECT_EQ(s.B->Left, 300) << "the rightmost control stays where it is";
    EXPECT_EQ(s.A->GetRight(), 360);
    EXPECT_EQ(c->GetRight(), 360);
    // After the first alignment c is leftmost, at 360 - 100 = 260, and the highest top is 100.
    s.Sel().Align(1, 1);
    EXPECT_EQ(s.A->Left, 260);
    EXPECT_EQ(c->Left, 260);
    EXPECT_EQ(s.B->Top, 100);
    EXPECT_EQ(c->Top, 100);
    s.A->Left = 50;
    // A now spans 50 to 110 with its centre at 80, so c, 100 wide, goes to 80 - 50 = 30. That
    // makes c the leftmost control at the end.
    s.Sel().Align(3, 2);
    EXPECT_EQ(s.A->Left, 50) << "centred on the leftmost control";
    EXPECT_EQ(c->Left, 80 - 50);
    EXPECT_EQ(c->GetBottom(), 140);
    EXPECT_EQ(s.Sel().HandleCount(), 24) << "handles rebuilt";
    EXPECT_EQ(s.Sel().LeftmostControl(), c);
}

TEST(DiagramSelection, PaintsHandlesAndDragOutline)
{
    Scene s;
    s.Canvas.SetBackgroundColor(0xFFFFFF);
    s.Sel().Add(s.A);
    QImage image(QSize(400, 300), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        s.Sel().StartDrag(110, 110);
        s.Sel().DragTo(130, 110);
        s.Sel().Paint(p, MakeRect(0, 0, 400, 300), 0, 0);
    }
    EXPECT_EQ(Pixel(image, 92, 92), 0x000000u);
    EXPECT_EQ(Pixel(image, 96, 96), 0x000000u);
    EXPECT_EQ(Pixel(image, 97, 97), 0xFFFFFFu) << "5 x 5 squares";
    // The drag outline is white and would not show on the first image, so the selection is painted
    // again on black.
    image.fill(Qt::black);
    {
        QPainter p(&image);
        s.Sel().Paint(p, MakeRect(0, 0, 400, 300), 0, 0);
    }
    // The box's left edge, 100, moved by the drag offset of 20. The edge at the old place is not
    // drawn.
    EXPECT_EQ(Pixel(image, 120, 120), 0xFFFFFFu) << "white outline at the dragged place";
    EXPECT_EQ(Pixel(image, 100, 120), 0x000000u);
}
