/*
 * Keeps the selected objects of a diagram, draws their grab handles, and moves, aligns and resizes
 * the selected controls. The selection order, the lookup set and the handle map describe the same
 * objects and change together through Add and Remove; the handles are owned here, the objects are
 * not. Object positions are in canvas units, handles and drag outlines in zoomed pixels, and the
 * scroll offset comes off only for the window. Operations that move objects follow one pattern:
 * repaint the old place, change the geometry, notify the connectors, then place and repaint the
 * handles.
 */
#include "diagram/dgSelection.h"

#include <algorithm>
#include <climits>

// ---- TDGGrabHandle

TDGGrabHandle::TDGGrabHandle(TDGCanvas* Diagram, quint8 Index, TDGObject* Owner)
    : Diagram(Diagram), Owner(Owner), Index(Index)
{
    m_Rect = MakeRect(0, 0, 5, 5);
}

void TDGGrabHandle::SetX(int Value)
{
    m_X = Value;
    // Rebuilt from both coordinates, so X and Y may be set in either order.
    m_Rect = MakeRect(m_X, m_Y, m_X + 5, m_Y + 5);
}

void TDGGrabHandle::SetY(int Value)
{
    m_Y = Value;
    m_Rect = MakeRect(m_X, m_Y, m_X + 5, m_Y + 5);
}

TRect TDGGrabHandle::GetWindowRect() const
{
    // Three pixels of margin surround the handle. At (100, 50) with the view scrolled 20 to the
    // right, it covers 80 to 85 across in the window, and 77 to 88 with the margin.
    return InflateRect(OffsetRect(m_Rect, -Diagram->ScrollX, -Diagram->ScrollY), 3);
}

void TDGGrabHandle::Invalidate() const
{
    if (Diagram->HasWindow())
        Diagram->InvalidateWindowRect(GetWindowRect());
}

void TDGGrabHandle::Paint(QPainter& Canvas, int OffsetX, int OffsetY)
{
    TDGCanvas::SaveCanvasState(Canvas);
    Canvas.fillRect(OffsetRect(m_Rect, -OffsetX, -OffsetY).ToQRect(), Qt::black);
    TDGCanvas::RestoreCanvasState(Canvas);
}

// Handles are numbered by columns: 1 to 3 down the left side, 4 and 5 at the middle of the top and
// bottom, 6 to 8 down the right side. Index 0 belongs to connector points and gets the plain
// arrow.
Qt::CursorShape GrabHandleCursor(int Index)
{
    switch (Index) {
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 2:
    case 7:
        return Qt::SizeHorCursor;
    case 4:
    case 5:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

Qt::CursorShape ConnectorPointCursor(int Orientation)
{
    switch (Orientation) {
    case 1:
        return Qt::SizeVerCursor;
    case 2:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// ---- TDGSelection

TDGSelection::TDGSelection(TDGCanvas* Diagram) : Diagram(Diagram) {}

TDGSelection::~TDGSelection() = default;

int TDGSelection::ControlCount() const
{
    int count = 0;
    for (const TDGObject* o : m_Objects)
        if (dynamic_cast<const TDGControl*>(o))
            ++count;
    return count;
}

void TDGSelection::Add(TDGObject* Obj)
{
    if (!Obj || Contains(Obj))
        return;
    if (auto k = dynamic_cast<TDGConnector*>(Obj); k && k->Hidden())
        return;
    // A newly selected control pushes out the selected connectors; a connector added afterwards
    // stays beside the controls.
    if (dynamic_cast<TDGControl*>(Obj))
        RemoveConnectors();
    m_Objects.push_back(Obj);
    m_Set.insert(Obj);
    CreateHandles(Obj);
    InvalidateHandles(Obj);
    // Announced last, when list, set and handles already agree.
    if (OnChange)
        OnChange(this);
}

void TDGSelection::Remove(TDGObject* Obj)
{
    if (!Contains(Obj))
        return;
    // Searched from the back, so Clear, which removes the last object each time, finds it at the
    // first step.
    for (auto it = m_Objects.end(); it != m_Objects.begin();) {
        --it;
        if (*it == Obj) {
            m_Objects.erase(it);
            break;
        }
    }
    m_Set.remove(Obj);
    RemoveHandles(Obj);
}

void TDGSelection::Clear()
{
    while (!m_Objects.empty())
        Remove(m_Objects.back());
}

void TDGSelection::RemoveConnectors()
{
    // Runs backwards because Remove shifts the entries behind the removed one, and those have been
    // visited already.
    for (int i = int(m_Objects.size()) - 1; i >= 0; --i)
        if (i < int(m_Objects.size()) && dynamic_cast<TDGConnector*>(m_Objects[i]))
            Remove(m_Objects[i]);
}

const std::vector<std::unique_ptr<TDGGrabHandle>>& TDGSelection::HandlesOf(const TDGObject* Obj) const
{
    // Lets the function return a reference for objects that have no handles, without adding an
    // entry to the map.
    static const std::vector<std::unique_ptr<TDGGrabHandle>> none;
    const auto it = m_Handles.find(Obj);
    return it == m_Handles.end() ? none : it->second;
}

int TDGSelection::HandleCount() const
{
    int count = 0;
    for (const auto& entry : m_Handles)
        count += int(entry.second.size());
    return count;
}

void TDGSelection::PlaceControlHandles(TDGControl* Control,
                                       std::vector<std::unique_ptr<TDGGrabHandle>>& Handles)
{
    // The handles sit on a frame 8 pixels outside the control. For a control from (0, 0) to (100,
    // 60) the frame runs from (-8, -8) to (108, 68), hw is 55 and hh is 35, so the top middle
    // handle starts at x 47 and the right ones at x 103.
    const TRect r = InflateRect(Control->GetZoomedRect(), 8);
    const int hw = (r.Width() - 5) / 2;
    const int hh = (r.Height() - 5) / 2;
    // Runs parallel to corners: entry i is the index of the handle placed at corner i, so the two
    // lists must be changed together.
    static const quint8 order[8] = {1, 4, 6, 2, 7, 8, 5, 3};
    const QPoint corners[8] = {{r.Left, r.Top},
                               {r.Left + hw, r.Top},
                               {r.Right - 5, r.Top},
                               {r.Left, r.Top + hh},
                               {r.Right - 5, r.Top + hh},
                               {r.Right - 5, r.Bottom - 5},
                               {r.Left + hw, r.Bottom - 5},
                               {r.Left, r.Bottom - 5}};
    // Existing handles are only moved, so a resize in progress keeps the same handle objects.
    if (Handles.empty())
        for (quint8 index : order)
            Handles.push_back(std::make_unique<TDGGrabHandle>(Diagram, index, Control));
    for (size_t i = 0; i < Handles.size() && i < 8; ++i) {
        Handles[i]->SetX(corners[i].x());
        Handles[i]->SetY(corners[i].y());
    }
}

void TDGSelection::CreateHandles(TDGObject* Obj)
{
    auto& handles = m_Handles[Obj];
    // Drops old handles without repainting them; callers that move objects use RemoveHandles
    // first, while the old places are still known.
    handles.clear();
    if (auto c = dynamic_cast<TDGControl*>(Obj)) {
        PlaceControlHandles(c, handles);
    } else if (auto k = dynamic_cast<TDGConnector*>(Obj)) {
        const int zoom = Diagram->Zoom();
        for (const TDGPoint& p : k->Points) {
            auto h = std::make_unique<TDGGrabHandle>(Diagram, 0, Obj);
            // Subtracting 2 centres the 5 pixel handle on the point: x 100 at zoom 150 is pixel
            // 150, and the handle starts at 148.
            h->SetX(MulDiv(p.X, zoom, 100) - 2);
            h->SetY(MulDiv(p.Y, zoom, 100) - 2);
            handles.push_back(std::move(h));
        }
    }
}

void TDGSelection::RemoveHandles(TDGObject* Obj)
{
    const auto it = m_Handles.find(Obj);
    if (it == m_Handles.end())
        return;
    auto& handles = it->second;
    while (!handles.empty()) {
        // Repainted before it is destroyed, as the area comes from the handle itself.
        handles.back()->Invalidate();
        handles.pop_back();
    }
    m_Handles.erase(it);
}

void TDGSelection::InvalidateHandles(const TDGObject* Obj) const
{
    for (const auto& h : HandlesOf(Obj))
        h->Invalidate();
}

void TDGSelection::InvalidateAllHandles() const
{
    for (const TDGObject* o : m_Objects)
        InvalidateHandles(o);
}

// Returns the handle's index, or 0 when none is hit or the control may not be resized that way. X
// and Y are zoomed canvas pixels, without the scroll offset taken off. Connector handles are not
// considered.
int TDGSelection::HandleAt(int X, int Y) const
{
    for (const TDGObject* o : m_Objects) {
        auto c = dynamic_cast<const TDGControl*>(o);
        if (!c)
            continue;
        for (const auto& h : HandlesOf(o)) {
            if (!PointInRectInclusive(X, Y, h->Rect()))
                continue;
            const int index = h->Index;
            // Side handles need one permission, corner handles need both. The first handle hit
            // decides, even when it is refused.
            const bool allowed = (index == 2 || index == 7)   ? c->CanResizeWidth
                                 : (index == 4 || index == 5) ? c->CanResizeHeight
                                                              : c->CanResizeWidth && c->CanResizeHeight;
            return allowed ? index : 0;
        }
    }
    return 0;
}

// Derived afresh from the control's rectangle and DragOffset, so the control itself stays put
// during a drag until Drop moves it.
TRect TDGSelection::DragOutline(const TDGControl* Control) const
{
    TRect r = OffsetRect(Control->GetZoomedRect(), DragOffset.x(), DragOffset.y());
    Diagram->SnapRect(r);
    return r;
}

void TDGSelection::InvalidateDragOutlines() const
{
    if (!Diagram->HasWindow())
        return;
    for (const TDGObject* o : m_Objects)
        if (auto c = dynamic_cast<const TDGControl*>(o))
            Diagram->InvalidateWindowRect(
                OffsetRect(InflateRect(DragOutline(c), 3), -Diagram->ScrollX, -Diagram->ScrollY));
}

void TDGSelection::StartDrag(int X, int Y)
{
    Dragging = true;
    DragOffset = QPoint(0, 0);
    DragStart = QPoint(X, Y);
}

void TDGSelection::DragTo(int X, int Y)
{
    // Called with the old offset and again with the new one, so the previous outline is erased and
    // the next one drawn.
    InvalidateDragOutlines();
    DragOffset = QPoint(X - DragStart.x(), Y - DragStart.y());
    InvalidateDragOutlines();
}

void TDGSelection::EndDrag()
{
    // Needs the last DragOffset to find the outlines; with Dragging off, the repaint that follows
    // leaves them out.
    InvalidateDragOutlines();
    Dragging = false;
}

void TDGSelection::Drop(int X, int Y)
{
    DragOffset = QPoint(X - DragStart.x(), Y - DragStart.y());
    // A press and release at the same point moves nothing.
    if (DragOffset.isNull())
        return;
    MoveSelected(DragOffset);
}

void TDGSelection::MoveBy(int DX, int DY)
{
    MoveSelected(QPoint(DX, DY));
}

void TDGSelection::MoveSelected(QPoint D)
{
    // A copy, because Remove and Add change m_Objects during the loop.
    const std::vector<TDGObject*> objects = m_Objects;
    for (TDGObject* o : objects)
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            // Removed before the move so that the handles are repainted at their old place; Add
            // then builds them at the new one. Adding a control also drops selected connectors, so
            // only controls remain selected once one has been moved.
            Remove(c);
            c->MoveBy(D.x(), D.y());
            Add(c);
        }
    // Goes through the connectors of the whole diagram, selected or not. One with both ends in the
    // selection moves along as a whole, which keeps its shape.
    for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
        TDGConnector* k = Diagram->GetConnector(i);
        if (k->FromControl() && k->ToControl() && Contains(k->FromControl()) && Contains(k->ToControl()))
            k->MoveBy(D.x(), D.y());
    }
    UpdateConnectorsOfSelection();
}

void TDGSelection::UpdateConnectorsOfSelection()
{
    // Works on a copy, so a change of the selection during Changed would not disturb the loop.
    const std::vector<TDGObject*> objects = m_Objects;
    std::vector<TDGConnector*> connectors;
    for (TDGObject* o : objects)
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            c->GetConnectors(connectors);
            for (TDGConnector* k : connectors)
                k->Changed();
        }
}

void TDGSelection::UpdateConnectorHandles(TDGConnector* Connector)
{
    const auto it = m_Handles.find(Connector);
    if (it == m_Handles.end())
        return;
    const int zoom = Diagram->Zoom();
    auto& handles = it->second;
    // Handle i belongs to point i; the loop stops at the end of the shorter list.
    for (size_t i = 0; i < handles.size() && i < Connector->Points.size(); ++i) {
        const int x = MulDiv(Connector->Points[i].X, zoom, 100) - 2;
        const int y = MulDiv(Connector->Points[i].Y, zoom, 100) - 2;
        TDGGrabHandle& h = *handles[i];
        // Handles that stay in place cause no repaint.
        if (h.X() == x && h.Y() == y)
            continue;
        h.Invalidate();
        h.SetX(x);
        h.SetY(y);
        h.Invalidate();
    }
}

TDGControl* TDGSelection::LeftmostControl() const
{
    TDGControl* found = nullptr;
    // With equal left edges the control selected last wins, because of the "<=".
    for (TDGObject* o : m_Objects)
        if (auto c = dynamic_cast<TDGControl*>(o); c && (!found || c->Left <= found->Left))
            found = c;
    return found;
}

TDGControl* TDGSelection::TopmostControl() const
{
    TDGControl* found = nullptr;
    for (TDGObject* o : m_Objects)
        if (auto c = dynamic_cast<TDGControl*>(o); c && (!found || c->Top <= found->Top))
            found = c;
    return found;
}

void TDGSelection::Align(int Horizontal, int Vertical)
{
    if (Count() <= 1)
        return;
    // The extent of the selected controls themselves: connector points would pull a left edge one
    // unit out and the shadow allowance would push every right or bottom edge four units on.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (TDGObject* o : m_Objects)
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            left = std::min(left, c->Left);
            top = std::min(top, c->Top);
            right = std::max(right, c->GetRight());
            bottom = std::max(bottom, c->GetBottom());
        }
    TDGControl* leftmost = LeftmostControl();
    TDGControl* topmost = TopmostControl();
    // Both are null when only connectors are selected.
    if (!leftmost || !topmost)
        return;
    // Taken as numbers before anything moves, because the reference controls are aligned in the
    // same loop. A leftmost control at 10 with width 40 gives 30, and a control of width 20 then
    // gets Left 20.
    const int cx = leftmost->Left + leftmost->Width / 2;
    const int cy = topmost->Top + topmost->Height / 2;
    // All handles go while they still mark the old positions; they are created again once
    // everything has moved.
    for (TDGObject* o : m_Objects)
        RemoveHandles(o);
    for (TDGObject* o : m_Objects) {
        auto c = dynamic_cast<TDGControl*>(o);
        if (!c)
            continue;
        c->Invalidate();
        // Each axis works alone: 1 aligns to the near edge, 2 to the far edge, 3 to the centre of
        // the leftmost or topmost control. Any other value leaves that axis unchanged.
        if (Horizontal == 1)
            c->Left = left;
        else if (Horizontal == 2)
            c->Left = right - c->Width;
        else if (Horizontal == 3)
            c->Left = cx - c->Width / 2;
        if (Vertical == 1)
            c->Top = top;
        else if (Vertical == 2)
            c->Top = bottom - c->Height;
        else if (Vertical == 3)
            c->Top = cy - c->Height / 2;
        c->Invalidate();
    }
    // Comes before the handles are made, because those of a connector are placed on its current
    // points.
    UpdateConnectorsOfSelection();
    for (TDGObject* o : m_Objects) {
        CreateHandles(o);
        InvalidateHandles(o);
    }
}

void TDGSelection::AlignToGrid(int GridSize)
{
    // A grid size of 0 would make the remainder below divide by zero.
    if (GridSize <= 0 || ControlCount() == 0)
        return;
    auto nearest = [GridSize](int v) {
        // The doubled remainder keeps it from being negative left of zero: with grid 10, -3 gives
        // 7, so below is -10 and the nearest line is 0. A value halfway between goes up, 5 to 10.
        const int below = v - ((v % GridSize) + GridSize) % GridSize;
        return v - below < GridSize - (v - below) ? below : below + GridSize;
    };
    for (TDGObject* o : m_Objects)
        RemoveHandles(o);
    for (TDGObject* o : m_Objects)
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            c->Invalidate();
            // Only the top left corner goes to the grid; width and height stay.
            c->Left = nearest(c->Left);
            c->Top = nearest(c->Top);
            c->Invalidate();
        }
    UpdateConnectorsOfSelection();
    for (TDGObject* o : m_Objects) {
        CreateHandles(o);
        InvalidateHandles(o);
    }
}

void TDGSelection::ResizeByHandle(int X, int Y)
{
    if (Count() != 1)
        return;
    auto c = dynamic_cast<TDGControl*>(m_Objects.front());
    if (!c)
        return;
    const int h = ActiveHandle;
    // Mouse positions are zoomed pixels; the distance is taken in canvas units from both ends so
    // that steps smaller than a unit add up instead of being lost or doubled at other zooms.
    const int zoom = Diagram->Zoom();
    auto units = [zoom](int v) { return MulDiv(v, 100, zoom); };
    const bool horizontal = h == 1 || h == 2 || h == 3 || h == 6 || h == 7 || h == 8;
    const bool vertical = h == 1 || h == 3 || h == 4 || h == 5 || h == 6 || h == 8;
    // At zoom 200 a mouse move from 100 to 120 is 60 - 50 = 10 units. The distance is added to the
    // present edges and ResizePoint is not changed here, so the caller has to advance it between
    // steps or the same distance counts twice.
    const int dx = horizontal ? units(X) - units(ResizePoint.x()) : 0;
    const int dy = vertical ? units(Y) - units(ResizePoint.y()) : 0;
    int l = c->Left, t = c->Top, r = c->GetRight(), b = c->GetBottom();
    // Only the edges that the handle touches move; the opposite ones stay fixed. Handle 1 moves
    // left and top, handle 7 only the right edge.
    if (h == 1 || h == 2 || h == 3)
        l += dx;
    if (h == 6 || h == 7 || h == 8)
        r += dx;
    if (h == 1 || h == 4 || h == 6)
        t += dy;
    if (h == 3 || h == 5 || h == 8)
        b += dy;
    // A step that would leave less than 2 units in either direction is skipped as a whole, which
    // also stops an edge from being pulled past its opposite.
    if (b - t > 1 && r - l > 1) {
        c->Invalidate();
        c->Left = l;
        c->Top = t;
        c->Width = r - l;
        c->Height = b - t;
        c->Invalidate();
    }
    // Repainted at the old places here and at the new ones after PlaceControlHandles.
    InvalidateAllHandles();
    auto it = m_Handles.find(c);
    if (it != m_Handles.end())
        PlaceControlHandles(c, it->second);
    InvalidateAllHandles();
}

// OffsetY comes before OffsetX here, unlike in TDGGrabHandle::Paint. Rect is in window
// coordinates, and handles away from it are skipped.
void TDGSelection::Paint(QPainter& Canvas, const TRect& Rect, int OffsetY, int OffsetX)
{
    for (const TDGObject* o : m_Objects)
        for (const auto& h : HandlesOf(o))
            if (RectsNear(h->GetWindowRect(), Rect))
                h->Paint(Canvas, OffsetX, OffsetY);
    if (!Dragging)
        return;
    // Saved so that the white pen does not leak into what is painted next.
    TDGCanvas::SaveCanvasState(Canvas);
    Canvas.setPen(QPen(Qt::white, 1));
    for (const TDGObject* o : m_Objects)
        if (auto c = dynamic_cast<const TDGControl*>(o)) {
            const TRect r = OffsetRect(DragOutline(c), -OffsetX, -OffsetY);
            const QPoint tl(r.Left, r.Top), tr(r.Right, r.Top), br(r.Right, r.Bottom), bl(r.Left, r.Bottom);
            Canvas.drawLine(tl, tr);
            Canvas.drawLine(tr, br);
            Canvas.drawLine(br, bl);
            Canvas.drawLine(bl, tl);
        }
    TDGCanvas::RestoreCanvasState(Canvas);
}
