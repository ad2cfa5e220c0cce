/*
 * Checks the base behaviour of controls and the canvas that holds them: reading and writing XML,
 * clamping, moving, deleting, zooming, page layout, lookup, hit testing and painting. Control
 * bounds are kept in canvas units and turned into window pixels by the zoom, so many expectations
 * are a bound times zoom / 100. Tests that need a window attach a FakeView or paint into an image
 * and read single pixels. A box's shadow adds 4 units to its extent where the caller asks for it.
 */
#include "DiagramTestSupport.h"

#include "foundation/zErrors.h"

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// Wraps the tags in the BOXC block, the same element name that a box writes for itself.
QString ControlElement(const QString& Tags)
{
    return MakeXMLBlock(QStringLiteral("BOXC"), Tags);
}

} // namespace

// ---- Controls: reading, clamping, flags

TEST(DiagramControl, ReadClampsIntoTheDiagram)
{
    // The diagram is 1100 by 1000. Clamping gives 1100 - 200 = 900 for the first case and 1000 -
    // 200 = 800 for the last.
    struct Case
    {
        int L, W, T, H, ExpectedLeft, ExpectedTop;
    } cases[] = {
        {1000, 200, 10, 50, 900, 10},  // right edge beyond 1100 pulls it back
        {10, 1200, 10, 50, 0, 10},     // wider than the diagram: at 0, never negative
        {-5, 50, -7, 40, 0, 0},        // negative positions become 0
        {50, 100, 1000, 200, 50, 800}, // bottom edge beyond 1000
    };
    for (const Case& c : cases) {
        TDGCanvas canvas;
        PlainCanvas(canvas, 1100, 1000);
        BoxControl* box = canvas.CreateControl<BoxControl>();
        const QString tags =
            MakeXMLElement("W", QString::number(c.W)) + MakeXMLElement("H", QString::number(c.H)) +
            MakeXMLElement("L", QString::number(c.L)) + MakeXMLElement("T", QString::number(c.T));
        box->ReadXMLTags(ControlElement(tags));
        EXPECT_EQ(box->Left, c.ExpectedLeft) << c.L << "," << c.W;
        EXPECT_EQ(box->Top, c.ExpectedTop) << c.T << "," << c.H;
        // Only the position gives way. The width stays as read, even when it exceeds the diagram.
        EXPECT_EQ(box->Width, c.W);
    }
}

// An empty element is valid: all four bounds then become 100. A value that is present but not a
// number raises an error instead of falling back to that default.
TEST(DiagramControl, ReadDefaultsAndErrors)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* box = canvas.CreateControl<BoxControl>();
    box->ReadXMLTags(ControlElement(QString()));
    EXPECT_EQ(box->Left, 100);
    EXPECT_EQ(box->Top, 100);
    EXPECT_EQ(box->Width, 100);
    EXPECT_EQ(box->Height, 100);

    try {
        box->ReadXMLTags(ControlElement(MakeXMLElement("W", "wide")));
        FAIL() << "a width that is no integer must raise";
    } catch (const ECRVError& e) {
        // The message quotes the offending text, so its wording is part of what callers see.
        EXPECT_EQ(e.Message(), QStringLiteral("'wide' is not a valid integer value"));
    }
}

// "1" and "yes" in any case mean transparent. Everything else tried here counts as opaque,
// including "true" and an empty value.
TEST(DiagramControl, TransparentTextForms)
{
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"yes", true}, {"YES", true}, {"0", false},
                                                  {"true", false}, {"", false},   {"2", false}};
    for (const auto& [text, transparent] : cases) {
        TDGCanvas canvas;
        PlainCanvas(canvas);
        BoxControl* box = canvas.CreateControl<BoxControl>();
        box->ReadXMLTags(ControlElement(MakeXMLElement("TR", text)));
        EXPECT_EQ(box->GetTransparent(), transparent) << text;
    }
}

TEST(DiagramControl, AutoSizeSwitchesResizingBothWays)
{
    TDGCanvas canvas;
    BoxControl* box = canvas.CreateControl<BoxControl>();
    // The two flags start out different, to show that the earlier values are not remembered:
    // switching auto-size off sets both to true, including the width flag that was false before.
    box->CanResizeWidth = false;
    box->CanResizeHeight = true;
    box->SetAutoSize(true);
    EXPECT_FALSE(box->CanResizeWidth);
    EXPECT_FALSE(box->CanResizeHeight);
    box->SetAutoSize(false);
    EXPECT_TRUE(box->CanResizeWidth);
    EXPECT_TRUE(box->CanResizeHeight);
}

// Writes a box, reads the text into a second box and writes that one again. Comparing the two
// texts covers all written tags at once, without naming them here.
TEST(DiagramControl, XmlTagsRoundTrip)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    canvas.DiagramID = 7;
    TCRVNamedObject model(nullptr);
    model.SetID(42);
    BoxControl* box = AddBox(canvas, 120, 80, 150, 60);
    box->SetModelObject(&model);
    // Pen and font get distinctive values, since a tag that was dropped could go unnoticed if it
    // happened to equal the default of a new box.
    box->Pen().SetStyle(psDash);
    box->Pen().SetWidth(1);
    box->Pen().SetColor(0x123456);
    TFont font;
    font.SetName("Arial");
    font.SetSize(9);
    font.SetStyle(fsBold);
    font.SetColor(clNavy);
    box->SetFont(font);
    box->SetAutoSize(true);
    QString element;
    box->GetXMLElement(element);
    EXPECT_TRUE(element.startsWith("\r\n<BOXC>\r\n<ID>42</ID>\r\n<DIAGRAMID>7</DIAGRAMID>\r\n<W>150</W>"));

    BoxControl* copy = canvas.CreateControl<BoxControl>();
    // The ID in the element comes from the model object, so the copy needs the same model for the
    // texts to be equal.
    copy->SetModelObject(&model);
    copy->ReadXMLTags(element);
    QString again;
    copy->GetXMLElement(again);
    EXPECT_EQ(again, element);
}

// ---- Moving

TEST(DiagramControl, MoveByConvertsByZoomAndClamps)
{
    // DX is in window pixels and becomes DX * 100 / Zoom units. A half is rounded up: at zoom 200,
    // 1 pixel is 0.5 and moves the box by 1, while 3 pixels are 1.5 and move it by 2. At zoom 25,
    // -1 becomes -4.
    struct Case
    {
        int Zoom, DX, ExpectedDelta;
    } cases[] = {{100, 7, 7}, {50, 1, 2}, {200, 1, 1}, {200, 3, 2}, {25, -1, -4}};
    for (const Case& c : cases) {
        TDGCanvas canvas;
        PlainCanvas(canvas);
        canvas.SetZoom(c.Zoom);
        BoxControl* box = AddBox(canvas, 100, 100, 50, 50);
        box->MoveBy(c.DX, 0);
        EXPECT_EQ(box->Left, 100 + c.ExpectedDelta) << "zoom " << c.Zoom << " dx " << c.DX;
    }

    TDGCanvas canvas;
    PlainCanvas(canvas, 1000, 1000);
    BoxControl* wide = AddBox(canvas, 0, 0, 1200, 50);
    // The limit on the right would be 1000 - 1200 = -200. The limit at 0 has to win over it.
    wide->MoveBy(30, 0);
    EXPECT_EQ(wide->Left, 0) << "a control wider than the diagram must not get a negative Left";
    BoxControl* box = AddBox(canvas, 900, 900, 80, 80);
    box->MoveBy(100, 100);
    // 1000 - 80 = 920, so the box stops with its far edges on the border of the diagram.
    EXPECT_EQ(box->Left, 920);
    EXPECT_EQ(box->Top, 920);
}

// Moving by nothing must not cause repainting. A real move records two invalidations.
TEST(DiagramControl, MoveByZeroDoesNotInvalidate)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* box = AddBox(canvas, 100, 100, 50, 50);
    FakeView view(&canvas);
    // Drops whatever was recorded before, so that the counts below come from the moves alone.
    view.Invalidated.clear();
    box->MoveBy(0, 0);
    EXPECT_TRUE(view.Invalidated.empty());
    box->MoveBy(1, 0);
    EXPECT_EQ(view.Invalidated.size(), 2u);
}

// Snapping needs the grid to be both switched on for snapping and shown. It rounds down to a
// multiple of the grid size: 117 becomes 110, not the nearer 120, and 123 becomes 120.
TEST(DiagramControl, MoveBySnapsWhenTheGridIsShown)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    canvas.SetGridSize(10);
    canvas.SetShowGrid(true);
    canvas.SetSnapToGrid(true);
    BoxControl* box = AddBox(canvas, 100, 100, 50, 50);
    box->MoveBy(17, 23);
    EXPECT_EQ(box->Left, 110);
    EXPECT_EQ(box->Top, 120);
    canvas.SetShowGrid(false);
    box->MoveBy(7, 3);
    EXPECT_EQ(box->Left, 117) << "snapping with the grid hidden does nothing";
}

// A cell is written as column,row, with pages 900 wide and 1273 high. The box runs from 850 to 950
// and so crosses the page border at 900. Its four corners fall into two cells, and each cell is
// listed once.
TEST(DiagramControl, CornerCellsAreSortedWithoutDuplicates)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* box = AddBox(canvas, 850, 10, 100, 50);
    QStringList cells;
    box->AddCornerCells(cells, 900, 1273);
    EXPECT_EQ(cells, QStringList({"0,0", "1,0"}));
}

// Two boxes stand for the same model object, but only one of them is in the model's list. Deleting
// a box has to clear the references held elsewhere: connector ends, the selection, the model's
// list and the lookup by ID.
TEST(DiagramControl, DeleteLeavesModelListsAndCanvas)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    TCRVNamedObject model(nullptr);
    model.SetID(5);
    BoxControl* shown = AddBox(canvas, 10, 10, 50, 50);
    shown->SetModelObject(&model);
    model.Controls.Edit().append(shown);
    BoxControl* unlisted = AddBox(canvas, 100, 10, 50, 50);
    unlisted->SetModelObject(&model);
    // Joins the two boxes, so that deleting one of them affects a connector end.
    TDGConnector* k = Connect(canvas, shown, unlisted);
    int deleted = 0;
    canvas.OnObjectDelete = [&](TDGObject*) { ++deleted; };
    canvas.Selection->Add(shown);

    unlisted->Delete();
    // ControlCount leaves out connectors. The one created above still exists and is counted by
    // ConnectorCount at the end.
    EXPECT_EQ(canvas.ControlCount(), 1);
    EXPECT_EQ(k->ToControl(), nullptr) << "a connector never points to a deleted control";
    // The other box has the same ID and must still be found. Taking the ID out of the lookup along
    // with the first deletion would break this.
    EXPECT_EQ(canvas.FindControlByObjectID(5), shown);
    shown->Delete();
    EXPECT_EQ(canvas.ControlCount(), 0);
    EXPECT_EQ(canvas.Selection->Count(), 0);
    EXPECT_TRUE(model.Controls.isEmpty());
    EXPECT_EQ(canvas.FindControlByObjectID(5), nullptr);
    // The delete event comes once per deleted box, whether or not the box was in the model's list.
    EXPECT_EQ(deleted, 2);
    k->Changed(); // no ends: nothing routes, nothing breaks
    EXPECT_EQ(canvas.ConnectorCount(), 1);
}

// Moving a group shifts a connector's inner points if both its ends belong to the group. A
// connector leaving the group is left to routing, which adapts it to the moved end.
TEST(DiagramControl, GroupMoveShiftsOnlyInnerConnectors)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 100, 60, 40);
    BoxControl* outside = AddBox(canvas, 100, 400, 60, 40);
    TDGConnector* inner = Connect(canvas, a, b);
    TDGConnector* leaving = Connect(canvas, a, outside);

    TDGControlsList group(&canvas);
    group.Add(a);
    group.Add(b);
    EXPECT_EQ(group.GetLeft(false), 100);
    // With true the shadow allowance is added, 360 + 4. Width() is measured without it: 360 - 100
    // = 260.
    EXPECT_EQ(group.GetRight(true), 364);
    EXPECT_EQ(group.Width(), 260);

    // With routing off the shift alone shows: inner points move, the leaving connector's do not.
    inner->Active = false;
    leaving->Active = false;
    const std::vector<TDGPoint> innerBefore = inner->Points, leavingBefore = leaving->Points;
    group.MoveBy(0, 50);
    for (size_t i = 0; i < innerBefore.size(); ++i)
        EXPECT_EQ(inner->Points[i].Y, innerBefore[i].Y + 50);
    for (size_t i = 0; i < leavingBefore.size(); ++i)
        EXPECT_EQ(leaving->Points[i].Y, leavingBefore[i].Y);

    // With Active set, the next move routes this connector again, so its start follows the bottom
    // edge of the moved box.
    leaving->Active = true;
    group.MoveBy(0, 10);
    EXPECT_EQ(leaving->Points[0].Y, a->GetBottom()) << "re-routed to the moved start control";
    // MoveTo takes the new upper left corner of the whole group. The boxes keep their distance, so
    // b, 200 to the right of a, goes to 210.
    group.MoveTo(10, 20);
    EXPECT_EQ(a->Left, 10);
    EXPECT_EQ(a->Top, 20);
    EXPECT_EQ(b->Left, 210);
}

// ---- Canvas: zoom, scrolling, grid and extents

TEST(DiagramCanvas, ZoomLimitsAndScrollSteps)
{
    TDGCanvas canvas;
    PlainCanvas(canvas, 2000, 1000);
    // Values outside 10 to 200 are ignored and not clamped: after asking for 5 or 250 the zoom is
    // still 100.
    canvas.SetZoom(5);
    EXPECT_EQ(canvas.Zoom(), 100);
    canvas.SetZoom(250);
    EXPECT_EQ(canvas.Zoom(), 100);
    const std::pair<int, int> steps[] = {{10, 1}, {100, 10}, {200, 20}, {55, 5}};
    for (const auto& [zoom, step] : steps) {
        canvas.SetZoom(zoom);
        EXPECT_EQ(canvas.Zoom(), zoom);
        // The scroll step is a tenth of the zoom with the fraction dropped, so 55 gives 5. The
        // scroll range is the diagram width in window pixels.
        EXPECT_EQ(canvas.ScrollIncrement, step);
        EXPECT_EQ(canvas.HorzScrollRange, 2000 * zoom / 100);
    }
}

// Handles are placed in window pixels, so a new zoom needs new ones.
TEST(DiagramCanvas, ZoomRebuildsHandlesAndKeepsSelectionOrder)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 100, 60, 40);
    canvas.Selection->Add(b);
    canvas.Selection->Add(a);
    int changes = 0;
    canvas.OnSelectionChange = [&](TDGSelection*) { ++changes; };
    canvas.SetZoom(50);
    // One event for each selected object, although the selection is the same afterwards. A handler
    // has to expect this during a zoom change.
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(canvas.Selection->Count(), 2);
    EXPECT_EQ(canvas.Selection->Object(0), b);
    // The left edge 100 is at 50 on screen, and the handle starts 8 further left.
    EXPECT_EQ(canvas.Selection->HandlesOf(a).front()->X(), 50 - 8);
}

TEST(DiagramCanvas, PageSizesAndSnapping)
{
    TDGCanvas canvas;
    canvas.SetPaperSize(4);
    EXPECT_EQ(canvas.PageWidthUnits(), 900);
    EXPECT_EQ(canvas.PageHeightUnits(), 1273);
    canvas.SetLandscape(true);
    EXPECT_EQ(canvas.PageWidthUnits(), 1273);
    canvas.SetPaperSize(13);
    canvas.SetCustomPaperWidth(100);
    canvas.SetCustomPaperHeight(50);
    // Landscape is still on, so the custom sizes are swapped as well: the page width comes from
    // the paper height 50 and the page height from the paper width 100.
    EXPECT_EQ(canvas.PageWidthUnits(), 214);
    EXPECT_EQ(canvas.PageHeightUnits(), 429);

    canvas.SetGridSize(8);
    canvas.SetSnapToGrid(true);
    canvas.SetShowGrid(false);
    int x = 13, y = 21;
    // Snapping is on but the grid is hidden, so the point stays. The same call after showing the
    // grid rounds down to multiples of 8: 13 gives 8 and 21 gives 16.
    canvas.SnapPoint(x, y);
    EXPECT_EQ(x, 13);
    canvas.SetShowGrid(true);
    canvas.SnapPoint(x, y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 16);
    // SnapRect works in window pixels. At zoom 50 the grid step is 8 * 50 / 100 = 4, so the corner
    // goes from (13, 9) to (12, 8) and the size stays 40 by 40.
    canvas.SetZoom(50);
    TRect r = MakeRect(13, 9, 53, 49);
    canvas.SnapRect(r);
    EXPECT_EQ(r, MakeRect(12, 8, 52, 48));
}

TEST(DiagramCanvas, DiagramNeverSmallerThanContent)
{
    TDGCanvas canvas;
    PlainCanvas(canvas, 2000, 2000);
    AddBox(canvas, 900, 100, 100, 50);
    // A width that is too small is refused as a whole: the old 2000 stays and is not reduced to
    // the 1004 that would fit.
    canvas.SetDiagramWidth(1000);
    EXPECT_EQ(canvas.DiagramWidth(), 2000) << "content with shadow reaches 1004";
    canvas.SetDiagramWidth(1004);
    EXPECT_EQ(canvas.DiagramWidth(), 1004);
}

// An empty canvas has extents of 0. The first flag restricts the measurement to the selection and
// the second, where there is one, adds the shadow allowance.
TEST(DiagramCanvas, ContentExtents)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    EXPECT_EQ(canvas.GetContentLeft(false), 0);
    EXPECT_EQ(canvas.GetContentRight(false, true), 0);
    EXPECT_EQ(canvas.GetContentHeight(false, true), 0);
    BoxControl* a = AddBox(canvas, 100, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 300, 200, 60, 40);
    EXPECT_EQ(canvas.GetContentLeft(false), 100);
    EXPECT_EQ(canvas.GetContentRight(false, false), 360);
    EXPECT_EQ(canvas.GetContentRight(false, true), 364);
    // 200 + 40 for the lower box, plus 4 for the shadow.
    EXPECT_EQ(canvas.GetContentBottom(false, true), 244);
    TDGConnector* k = Connect(canvas, a, b);
    EXPECT_EQ(canvas.GetContentLeft(false), 100);
    // Changed() is deliberately not called, so the points stay where they are put and the extent
    // is measured from them.
    k->Points[1].X = k->Points[2].X = 400; // a point beyond the controls wins, without the allowance
    EXPECT_EQ(canvas.GetContentRight(false, true), 400);
    canvas.Selection->Add(b);
    // If this connector counted, its start at the first box would give a smaller value than 300.
    EXPECT_EQ(canvas.GetContentLeft(true), 300) << "the connector starts at an unselected control";
    EXPECT_EQ(canvas.GetContentWidth(true, false), 60);
}

// Pages are 900 by 1273. The boxes alone touch the cells 0,0 and 2,1, since 1900 lies in the third
// column and 1400 in the second row. The connector's extent adds the cells between them.
TEST(DiagramCanvas, UsedPageCellsSpanConnectors)
{
    TDGCanvas canvas;
    PlainCanvas(canvas, 4000, 4000);
    BoxControl* a = AddBox(canvas, 10, 10, 50, 50);
    BoxControl* b = AddBox(canvas, 1900, 1400, 50, 50);
    Connect(canvas, a, b);
    QStringList cells;
    canvas.GetUsedPageCells(cells, 900, false, 1273);
    EXPECT_EQ(cells, QStringList({"0,0", "0,1", "1,0", "1,1", "2,0", "2,1"}));
    canvas.Selection->Add(a);
    // The same list is passed again and holds just the new result, so the call replaces earlier
    // contents instead of adding to them.
    canvas.GetUsedPageCells(cells, 900, true, 1273);
    EXPECT_EQ(cells, QStringList({"0,0"}));
}

// Boxes and connectors are found through the ID of their model object, in one common lookup.
TEST(DiagramCanvas, LookupByModelObject)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    // The canvas objects keep plain pointers to the models. Holding each model through its own
    // pointer keeps its address unchanged while the vector grows.
    std::vector<std::unique_ptr<TCRVNamedObject>> models;
    for (int i = 0; i < 3; ++i) {
        models.push_back(std::make_unique<TCRVNamedObject>(nullptr));
        models.back()->SetID(10 + i);
    }
    BoxControl* a = AddBox(canvas, 10, 10, 50, 50);
    BoxControl* b = AddBox(canvas, 100, 10, 50, 50);
    a->SetModelObject(models[0].get());
    b->SetModelObject(models[1].get());
    TDGConnector* k = Connect(canvas, a, b);
    k->SetModelObject(models[2].get());
    EXPECT_EQ(canvas.FindControlByObjectID(10), a);
    EXPECT_EQ(canvas.FindControlByObjectID(12), k);
    EXPECT_FALSE(canvas.ContainsObjectID(99));
    QList<TCRVNamedObject*> all;
    canvas.GetModelObjects(all);
    EXPECT_EQ(all, QList<TCRVNamedObject*>({models[0].get(), models[1].get(), models[2].get()}));
    canvas.Selection->Add(a);
    canvas.Selection->Add(b);
    std::vector<TDGObject*> selection;
    canvas.GetSelectionWithConnectors(selection);
    // The connector was not selected itself. It is added after the controls because both its ends
    // are in the selection.
    EXPECT_EQ(selection, std::vector<TDGObject*>({a, b, k}));
    // Changing an ID on the model is followed by ReindexObjects() before the new ID is looked up.
    models[0]->SetID(77);
    canvas.ReindexObjects();
    EXPECT_EQ(canvas.FindControlByObjectID(77), a);
}

// Order of precedence at a point: ordinary controls, then connectors, then background controls. A
// group box covering the whole scene would otherwise hide the connectors drawn inside it.
TEST(DiagramCanvas, ObjectAtPointOrder)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* group = AddBox(canvas, 0, 0, 600, 400);
    group->IsBackground = true;
    BoxControl* a = AddBox(canvas, 50, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 400, 100, 60, 40);
    TDGConnector* k = Connect(canvas, a, b);
    BoxControl* over = AddBox(canvas, 200, 100, 40, 40); // lies on the connector's route
    const int y = k->Points[0].Y;
    EXPECT_EQ(canvas.ObjectAtPoint(220, y), over);
    EXPECT_EQ(canvas.ObjectAtPoint(300, y), k) << "over the group box the connector wins";
    EXPECT_EQ(canvas.ObjectAtPoint(300, 300), group);
    EXPECT_EQ(canvas.ObjectAtPoint(700, 300), nullptr);
    // A hidden connector cannot be hit, so the same point now gives the box behind it.
    k->SetHidden(true);
    EXPECT_EQ(canvas.ObjectAtPoint(300, y), group);
}

// Highlighting fades everything that is not related to the selection, and it leaves the selection
// itself alone.
TEST(DiagramCanvas, FadingAndHighlightPreconditions)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* a = AddBox(canvas, 50, 100, 60, 40);
    BoxControl* b = AddBox(canvas, 400, 100, 60, 40);
    BoxControl* c = AddBox(canvas, 400, 300, 60, 40);
    TDGConnector* ab = Connect(canvas, a, b);
    TDGConnector* bc = Connect(canvas, b, c);

    try {
        // Nothing is selected yet, so these calls have to raise an error. The call with 4 and
        // false further down accepts the empty selection.
        canvas.HighlightRelatedControls(5, QString(), true, true, QString());
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("At least one object (entity, subcategory,...) must be selected to be "
                                 "able to highlight selected controls."));
    }
    EXPECT_THROW(canvas.HighlightRelatedControls(0, QString(), true, true, QString()), ECRVError);
    EXPECT_THROW(canvas.SelectRelatedControls(1, QString(), true, QString()), ECRVError);
    EXPECT_NO_THROW(canvas.HighlightRelatedControls(4, QString(), false, true, QString()));

    canvas.Selection->Add(a);
    canvas.Selection->Add(b);
    // With a and b selected, the connector between them stays clear. The one leading to c is faded
    // together with c, although its other end is selected.
    canvas.HighlightRelatedControls(5, QString(), true, true, QString());
    EXPECT_FALSE(a->Faded());
    EXPECT_FALSE(b->Faded());
    EXPECT_TRUE(c->Faded());
    EXPECT_FALSE(ab->Faded());
    EXPECT_TRUE(bc->Faded());
    EXPECT_EQ(canvas.Selection->Count(), 2);
    canvas.Selection->Clear();
    canvas.SelectUnfadedControls();
    // Counts the two boxes. The connector between them is not faded either but is not selected.
    EXPECT_EQ(canvas.Selection->Count(), 2);
    canvas.ClearFading();
    EXPECT_FALSE(c->Faded());
}

// The window is 800 by 600, so its centre is 400 right and 300 below the scroll position.
TEST(DiagramCanvas, VisibilityCentreAndScrollToPoint)
{
    TDGCanvas canvas;
    PlainCanvas(canvas, 4000, 4000);
    FakeView view(&canvas, QSize(800, 600));
    BoxControl* near = AddBox(canvas, 100, 100, 50, 50);
    BoxControl* far = AddBox(canvas, 2000, 2000, 50, 50);
    EXPECT_TRUE(canvas.IsObjectVisible(near));
    EXPECT_FALSE(canvas.IsObjectVisible(far));
    EXPECT_EQ(canvas.GetVisibleCenter(), QPoint(400, 300));
    TCRVNamedObject model(nullptr);
    model.SetID(3);
    far->SetModelObject(&model);
    canvas.SelectObjectByID(3);
    // The object's upper left corner is brought to the middle of the window, not its centre, which
    // would give 2025 - 400.
    EXPECT_EQ(canvas.ScrollX, 2000 - 400);
    EXPECT_EQ(canvas.ScrollY, 2000 - 300);
    EXPECT_TRUE(canvas.Selection->Contains(far));
    EXPECT_TRUE(canvas.IsObjectVisible(far));
    canvas.SetZoom(50);
    // The scroll position is in window pixels and is still (1600, 1700) after the zoom change. The
    // centre is converted to canvas units, which doubles it at zoom 50.
    EXPECT_EQ(canvas.GetVisibleCenter(), QPoint((1600 + 400) * 2, (1700 + 300) * 2));
}

// ---- Painting

TEST(DiagramPainting, ControlsLandWhereTheirBoundsSay)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    canvas.SetBackgroundColor(0xFFFFFF);
    BoxControl* box = AddBox(canvas, 40, 30, 100, 50);
    box->Shadow = true;
    for (int zoom : {100, 50, 200}) {
        const QImage image = Render(canvas, QSize(400, 300), zoom);
        // Left and top belong to the box, right and bottom lie just past it. Hence r - 1 and b - 1
        // are the last painted pixels.
        const int l = 40 * zoom / 100, t = 30 * zoom / 100, r = 140 * zoom / 100, b = 80 * zoom / 100;
        EXPECT_EQ(Pixel(image, l, t), 0xFF0000u) << zoom; // brush 0x0000FF is red
        EXPECT_EQ(Pixel(image, r - 1, b - 1), 0xFF0000u) << zoom;
        EXPECT_EQ(Pixel(image, l - 1, t), 0xFFFFFFu) << zoom;
        EXPECT_EQ(Pixel(image, r, t), 0xFFFFFFu) << zoom << " the shadow starts lower";
        const int d = 4 * zoom / 100;
        // The shadow's colour is left open; the pixel just has to differ from the background. One
        // pixel further the background must show again.
        EXPECT_NE(Pixel(image, r + d - 1, b + d - 1), 0xFFFFFFu) << zoom << " shadow offset by 4 units";
        EXPECT_EQ(Pixel(image, r + d, b + d), 0xFFFFFFu) << zoom;
    }
}

// The box is 10 units wide. At zoom 10 that is one pixel and painting is skipped; at zoom 20 it is
// two pixels and the box is painted. The height is large enough in both cases.
TEST(DiagramPainting, TinyControlsAreSkipped)
{
    TDGCanvas canvas;
    PlainCanvas(canvas);
    BoxControl* box = AddBox(canvas, 40, 30, 10, 100);
    Render(canvas, QSize(100, 100), 10);
    EXPECT_EQ(box->Paints, 0) << "1 pixel wide at zoom 10";
    Render(canvas, QSize(100, 100), 20);
    EXPECT_EQ(box->Paints, 1);
}

// A paint that fails leaves the canvas able to paint: the next exposed area is drawn.
TEST(DiagramPainting, AFailedPaintDoesNotStopLaterPaints)
{
    // A box that throws from inside the canvas's paint run until Fail is cleared, and paints
    // normally afterwards.
    class FailingBox : public BoxControl
    {
    public:
        using BoxControl::BoxControl;
        void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override
        {
            if (Fail)
                throw ECRVError(QStringLiteral("failed"));
            BoxControl::PaintContent(Canvas, Rect, Zoom);
        }
        bool Fail = true;
    };
    TDGCanvas canvas;
    PlainCanvas(canvas);
    canvas.SetBackgroundColor(0xFFFFFF);
    auto* box = canvas.CreateControl<FailingBox>();
    box->Shadow = false;
    box->SetBounds(10, 10, 50, 50);
    box->Brush().SetColor(0x0000FF);
    QImage image(QSize(100, 100), QImage::Format_RGB32);
    // Black differs from both the background and the box, so a second paint that did nothing could
    // not pass.
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // The error has to reach the caller and not be swallowed by the canvas.
        EXPECT_THROW(canvas.PaintWindow(p, MakeRect(0, 0, 100, 100)), ECRVError);
    }
    box->Fail = false;
    {
        QPainter p(&image);
        canvas.PaintWindow(p, MakeRect(0, 0, 100, 100));
    }
    // The lock must have been released although the first paint was left through an exception.
    EXPECT_FALSE(canvas.SurfaceLocked());
    EXPECT_EQ(Pixel(image, 80, 80), 0xFFFFFFu) << "the background";
    EXPECT_EQ(Pixel(image, 30, 30), 0xFF0000u) << "the box";
}

// Page dividers are single lines at multiples of the page size, here 900 across and 1273 down.
// They share GridColor with the grid dots, so one of the two is switched off while the other is
// tested.
TEST(DiagramPainting, GridAndPageDividers)
{
    TDGCanvas canvas;
    canvas.SetDiagramWidth(2000);
    canvas.SetDiagramHeight(1500);
    canvas.SetBackgroundColor(0xFFFFFF);
    canvas.SetPaperSize(4);
    canvas.SetShowGrid(false);
    canvas.SetShowPageBreaks(true);
    canvas.GridColor = 0x0000FF;
    QImage image(QSize(2000, 1500), QImage::Format_RGB32);
    {
        QPainter p(&image);
        canvas.PaintWindow(p, MakeRect(0, 0, 2000, 1500));
    }
    EXPECT_EQ(Pixel(image, 900, 500), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 1800, 500), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 901, 500), 0xFFFFFFu);
    EXPECT_EQ(Pixel(image, 500, 1273), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 500, 1272), 0xFFFFFFu);

    canvas.SetShowPageBreaks(false);
    canvas.SetShowGrid(true);
    struct Case
    {
        // The distance between dots is Grid * Zoom / 100 rounded to whole pixels. 8 at zoom 10
        // gives 0.8, which becomes 1; 4 at zoom 10 gives 0.4, which becomes 0, and then no dots
        // are drawn.
        int Grid, Zoom;
        bool Drawn;
        int Step;
    } cases[] = {{8, 100, true, 8}, {8, 10, true, 1}, {4, 10, false, 0}, {30, 50, true, 15}};
    for (const Case& c : cases) {
        canvas.SetGridSize(c.Grid);
        canvas.SetZoom(c.Zoom);
        QImage grid(QSize(200, 200), QImage::Format_RGB32);
        {
            QPainter p(&grid);
            canvas.PaintWindow(p, MakeRect(0, 0, 200, 200));
        }
        if (!c.Drawn) {
            EXPECT_EQ(Pixel(grid, 0, 0), 0xFFFFFFu) << c.Grid << "@" << c.Zoom;
            continue;
        }
        // Looks at the dot in column 3 and row 2, so a wrong step would show as a shift.
        EXPECT_EQ(Pixel(grid, c.Step * 3, c.Step * 2), 0xFF0000u) << c.Grid << "@" << c.Zoom;
        EXPECT_EQ(Pixel(grid, c.Step * 3 + 1, c.Step * 2 + 1), 0xFF0000u) << "2 x 2 dots";
        // The dots are 2 pixels wide, so at a step of 1 they run into each other and leave no gap
        // to test.
        if (c.Step > 3) {
            EXPECT_EQ(Pixel(grid, c.Step * 3 + 2, c.Step * 2), 0xFFFFFFu) << c.Grid << "@" << c.Zoom;
        }
    }
}

TEST(DiagramPainting, PageDividersFollowTheScrollPosition)
{
    TDGCanvas canvas;
    canvas.SetDiagramWidth(4000);
    canvas.SetDiagramHeight(4000);
    canvas.SetBackgroundColor(0xFFFFFF);
    canvas.SetPaperSize(4);
    // Dots would have the same colour as the divider and could be mistaken for it.
    canvas.SetShowGrid(false);
    canvas.GridColor = 0x0000FF;
    FakeView view(&canvas, QSize(400, 300));
    // Scrolls through the view, as a scroll bar would, and the check that follows makes sure the
    // position has reached the canvas.
    view.SetScrollPosition(Qt::Horizontal, 700);
    ASSERT_EQ(canvas.ScrollX, 700);
    QImage image(QSize(400, 300), QImage::Format_RGB32);
    {
        QPainter p(&image);
        canvas.PaintWindow(p, MakeRect(0, 0, 400, 300));
    }
    // 900 - 700 = 200: the divider moves with the diagram and is not fixed to the window.
    EXPECT_EQ(Pixel(image, 200, 100), 0xFF0000u) << "the divider at 900 lies at window x 200";
    EXPECT_EQ(Pixel(image, 199, 100), 0xFFFFFFu);
}

namespace {

// Text measured at 100 % and painted at another zoom fits the box scaled from that measure.
TEST(DiagramFonts, ZoomedTextFitsItsScaledBox)
{
    const QString name = QStringLiteral("CUSTOMER_ORDER_LINE");
    QStringList wider;
    for (const int size : {7, 8, 9, 10, 11, 12}) {
        TFont font;
        font.SetName(QStringLiteral("Arial"));
        font.SetSize(size);
        const int measured = QFontMetrics(DGQFont(font)).horizontalAdvance(name);
        for (const int zoom : {25, 33, 50, 66, 75, 90, 125, 150, 200, 300}) {
            const int painted = QFontMetrics(DGQFont(font, zoom)).horizontalAdvance(name);
            // One pixel of excess is tolerated: a text measured as 150 may take up 76 at zoom 50.
            // Failures are collected, so that one run reports all combinations of size and zoom
            // that are too wide.
            if (painted > MulDiv(measured, zoom, 100) + 1)
                wider.append(QStringLiteral("%1 pt at %2 %: %3 > %4")
                                 .arg(size)
                                 .arg(zoom)
                                 .arg(painted)
                                 .arg(MulDiv(measured, zoom, 100)));
        }
    }
    EXPECT_TRUE(wider.isEmpty()) << wider.join(QLatin1Char('\n')).toStdString();
}

} // namespace
