/*
 * Keeps, routes, paints and edits a diagram of shapes (controls) and the lines between them
 * (connectors). The canvas owns both lists and an index from model ID to object; a control holds
 * plain pointers to its attached connectors, which detach themselves when they go. Geometry is
 * stored in diagram units; zooming gives pixels, and subtracting the scroll offsets gives window
 * pixels. Mouse and key input passes through the canvas to the selection, which moves or resizes
 * shapes. Changed then reroutes a connector in a fixed order: points, orientation, ends, middle,
 * sides, captions.
 */
#include "diagram/dgbase.h"

#include "diagram/dgSelection.h"
#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zERDUtils.h"

#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

// ---- Helpers

bool RectsIntersect(const TRect& A, const TRect& B)
{
    // Strict comparison, so rectangles that merely share an edge do not meet: 0 to 10 and 10 to 20
    // give 10 < 10, which is false. An empty rectangle meets nothing.
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// Converts points to pixels at 96 per inch, then applies the zoom: size 10 gives 13, and at zoom
// 150 that becomes 19 because the division truncates. The product is 64 bits wide so that it
// cannot overflow, and the lower clamp matters because Qt accepts only pixel sizes above zero.
QFont DGQFont(const TFont& Font, int Zoom)
{
    QFont font = Font.ToQFont();
    const qint64 pixels = qint64(MulDiv(Font.Size(), 96, 72)) * Zoom / 100;
    font.setPixelSize(int(std::clamp<qint64>(pixels, 1, 100000)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// No model object gives -1, the same value that GetObjectID reports for a diagram object without
// one.
int ModelObjectID(const TCRVNamedObject* Object)
{
    return Object ? Object->ID() : -1;
}

QString ModelObjectName(const TCRVNamedObject* Object)
{
    return Object ? Object->GetName() : QString();
}

bool IsModelConnection(const TCRVNamedObject* Object)
{
    // The two end IDs are required by the call but dropped here; just the yes or no answer is
    // used.
    qint32 parent = 0, child = 0;
    return Object && Object->GetConnectionEnds(parent, child);
}

void AddSortedUnique(QStringList& List, const QString& Item)
{
    // The binary search relies on List being sorted already, so fill such a list through this
    // function alone. The order is that of text, not of numbers: "10,0" comes before "2,0".
    const auto it = std::lower_bound(List.begin(), List.end(), Item);
    if (it == List.end() || *it != Item)
        List.insert(it, Item);
}

// ---- TDGObject

TDGObject::TDGObject(TDGCanvas* Diagram) : Diagram(Diagram)
{
    m_Pen.SetColor(0x00FFFF);
    m_Pen.SetWidth(2);
    // The handlers are hooked after the default colour and width are set, so those two calls do
    // not reach PenChanged. They capture this, which ties the pen and font to the address of this
    // object.
    m_Pen.OnChange = [this] { PenChanged(); };
    m_Font.OnChange = [this] { FontChanged(); };
}

TDGObject::~TDGObject() = default;

void TDGObject::SetFont(const TFont& Font)
{
    m_Font.Assign(Font);
}

void TDGObject::SetFaded(bool Value)
{
    if (m_Faded == Value)
        return;
    m_Faded = Value;
    Changed();
}

// Index entries are filed under the model ID, so the old entry goes before the pointer changes and
// the new one is made after it. Setting null leaves the object out of the index.
void TDGObject::SetModelObject(TCRVNamedObject* Object)
{
    if (m_ModelObject == Object)
        return;
    Diagram->UnindexObject(this);
    m_ModelObject = Object;
    Diagram->IndexObject(this);
}

void TDGObject::PenChanged()
{
    Changed();
}

void TDGObject::FontChanged()
{
    Changed();
}

void TDGObject::Invalidate() {}

void TDGObject::Changed() {}

void TDGObject::WriteXMLTags(QString& Text)
{
    Q_UNUSED(Text);
}

void TDGObject::ReadXMLTags(const QString& Text)
{
    Q_UNUSED(Text);
}

void TDGObject::AddCornerCells(QStringList& Cells, int CellWidth, int CellHeight)
{
    Q_UNUSED(Cells);
    Q_UNUSED(CellWidth);
    Q_UNUSED(CellHeight);
}

// The object destroys itself here, so a caller must not touch it afterwards. OnDelete comes first,
// while the object is still whole and selected. Invalidate needs the geometry and the canvas, so
// it comes before the object is taken out of the lists.
void TDGObject::Delete()
{
    if (OnDelete)
        OnDelete(this);
    if (Diagram->Selection->Contains(this))
        Diagram->Selection->Remove(this);
    Invalidate();
    if (m_ModelObject)
        m_ModelObject->Controls.Edit().removeOne(this);
    // TakeObject hands over ownership, and the object is freed when self leaves scope. If the
    // canvas does not own the object, self is null and nothing is freed.
    std::unique_ptr<TDGObject> self = Diagram->TakeObject(this);
}

void TDGObject::GetXMLElement(QString& Text)
{
    Text.clear();
    AppendXMLTo(Text);
}

void TDGObject::AppendXMLTo(QString& Text)
{
    // The tag comes from ControlTag and the content from WriteXMLTags, so a derived class changes
    // what is saved by overriding the latter. Text is appended to, whereas GetXMLElement clears it
    // first.
    AppendXMLBlockStart(Text, ControlTag);
    WriteXMLTags(Text);
    AppendXMLBlockEnd(Text, ControlTag);
}

int TDGObject::GetObjectID() const
{
    return m_ModelObject ? ModelObjectID(m_ModelObject) : -1;
}

TColor TDGObject::GetFadedLineColor() const
{
    return GetShadowColor(Diagram->BackgroundColor());
}

TColor TDGObject::GetFadedFillColor() const
{
    return Diagram->BackgroundColor();
}

TPen TDGObject::PaintPen(int Zoom) const
{
    // Fading and zooming are applied to a copy, so the stored pen keeps its colour and its
    // unzoomed width for saving.
    TPen pen = m_Pen;
    if (m_Faded)
        pen.SetColor(GetFadedLineColor());
    ScalePenWidth(pen, Zoom);
    return pen;
}

TFont TDGObject::PaintFont() const
{
    TFont font = m_Font;
    if (m_Faded)
        font.SetColor(GetFadedLineColor());
    return font;
}

int ObjectLeft(const TDGObject* Obj)
{
    // A null pointer fails both casts and gives 0, as does an object that is neither a control nor
    // a connector.
    if (auto c = dynamic_cast<const TDGControl*>(Obj))
        return c->Left;
    if (auto k = dynamic_cast<const TDGConnector*>(Obj))
        return k->GetLeft();
    return 0;
}

int ObjectTop(const TDGObject* Obj)
{
    if (auto c = dynamic_cast<const TDGControl*>(Obj))
        return c->Top;
    if (auto k = dynamic_cast<const TDGConnector*>(Obj))
        return k->GetTop();
    return 0;
}

int ObjectRight(const TDGObject* Obj, bool WithShadow)
{
    int value = 0;
    if (auto c = dynamic_cast<const TDGControl*>(Obj))
        value = c->GetRight();
    else if (auto k = dynamic_cast<const TDGConnector*>(Obj))
        value = k->GetRight();
    // The shadow allowance is a flat 4 units for controls and connectors alike, whether or not the
    // control's own Shadow flag is set.
    return WithShadow ? value + 4 : value;
}

int ObjectBottom(const TDGObject* Obj, bool WithShadow)
{
    int value = 0;
    if (auto c = dynamic_cast<const TDGControl*>(Obj))
        value = c->GetBottom();
    else if (auto k = dynamic_cast<const TDGConnector*>(Obj))
        value = k->GetBottom();
    return WithShadow ? value + 4 : value;
}

// ---- TDGControl

TDGControl::TDGControl(TDGCanvas* Diagram) : TDGObject(Diagram)
{
    m_Brush.SetColor(clSilver);
    m_Brush.OnChange = [this] { BrushChanged(); };
}

TDGControl::~TDGControl()
{
    // Clears the ends of connectors that outlive this control, or their destructors would try to
    // detach from a list that is gone. The fields are written directly because SetFromControl and
    // SetToControl would erase from m_Attached during this walk.
    for (TDGConnector* c : m_Attached) {
        if (c->m_FromControl == this)
            c->m_FromControl = nullptr;
        if (c->m_ToControl == this)
            c->m_ToControl = nullptr;
    }
}

void TDGControl::PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    Q_UNUSED(Canvas);
    Q_UNUSED(Rect);
    Q_UNUSED(Zoom);
}

void TDGControl::FillShape(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    Q_UNUSED(Zoom);
    // The stored value is halved, so it acts as a diameter: 12 gives corners of radius 6, in
    // pixels and not scaled by the zoom. The rounded form uses the current pen as well as the
    // brush; the square form fills without an outline.
    if (m_CornerRadius != 0) {
        Canvas.drawRoundedRect(QRectF(Rect.ToQRect()), m_CornerRadius / 2.0, m_CornerRadius / 2.0);
    } else {
        Canvas.fillRect(Rect.ToQRect(), Canvas.brush());
    }
}

void TDGControl::BrushChanged()
{
    Invalidate();
}

void TDGControl::SetAutoSize(bool Value)
{
    if (m_AutoSize == Value)
        return;
    m_AutoSize = Value;
    // Both resize flags follow the setting and overwrite whatever a caller had put there. They are
    // set before Changed, which takes a selected shape out of the selection and adds it again.
    CanResizeWidth = !Value;
    CanResizeHeight = !Value;
    Changed();
}

void TDGControl::SetCornerRadius(int Value)
{
    if (m_CornerRadius == Value)
        return;
    m_CornerRadius = Value;
    Invalidate();
}

TBrush TDGControl::PaintBrush() const
{
    TBrush brush = m_Brush;
    if (Faded())
        brush.SetColor(GetFadedFillColor());
    return brush;
}

// Scales to pixels first and subtracts the offsets afterwards: Left 100 at zoom 50 with OffsetX 20
// lands at 30. Shapes under 2 pixels in either direction are skipped. Mind the parameter order,
// where Zoom stands between the two offsets.
void TDGControl::Paint(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY)
{
    TRect rect = ScaledRect(GetBoundsRect(), Zoom);
    if (rect.Width() < 2 || rect.Height() < 2)
        return;
    rect = OffsetRect(rect, -OffsetX, -OffsetY);
    TDGCanvas::SaveCanvasState(Canvas);
    ApplyPen(Canvas, PaintPen(Zoom));
    Canvas.setBrush(PaintBrush().ToQBrush());
    Canvas.setFont(DGQFont(PaintFont(), Zoom));
    PaintContent(Canvas, rect, Zoom);
    TDGCanvas::RestoreCanvasState(Canvas);
}

void TDGControl::PaintShadow(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY)
{
    if (!Shadow || Notation == 1)
        return;
    TRect rect = OffsetRect(ScaledRect(GetBoundsRect(), Zoom), -OffsetX, -OffsetY);
    // The shadow colour is derived from the brush the canvas has on entry, which PaintWindow sets
    // to the background colour. It must be read before the brush is replaced below, and the
    // restore at the end brings it back for the next shape's shadow.
    const TColor shadow = GetShadowColor(QColorToColor(Canvas.brush().color()));
    TDGCanvas::SaveCanvasState(Canvas);
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(ColorToQColor(shadow));
    // The shadow is shifted by 4 units in pixels, so by 2 at zoom 50 and by 8 at zoom 200.
    const int d = MulDiv(4, Zoom, 100);
    rect = OffsetRect(rect, d, d);
    FillShape(Canvas, rect, Zoom);
    TDGCanvas::RestoreCanvasState(Canvas);
}

void TDGControl::PaintIfVisible(QPainter& Canvas, const TRect& Rect, int OffsetX, int Zoom, int OffsetY,
                                bool CheckRect)
{
    // The test uses the canvas's own zoom and scroll position, not the Zoom and offsets passed in.
    // It therefore suits painting the window; for a target with another scale, pass CheckRect as
    // false.
    if (CheckRect && !RectsNear(GetWindowRect(), Rect))
        return;
    Paint(Canvas, OffsetX, Zoom, OffsetY);
}

// DX and DY are zoomed pixels: 10 at zoom 200 moves the shape by 5 units. The shape is invalidated
// before and after, so that both the old and the new place repaint. Attached connectors are not
// rerouted here; the caller does that.
void TDGControl::MoveBy(int DX, int DY)
{
    if (DX == 0 && DY == 0)
        return;
    Invalidate();
    const int zoom = Diagram->Zoom();
    // The far-edge clamp comes first, so a control wider than the diagram stays at 0.
    Left += MulDiv(DX, 100, zoom);
    if (Left + Width > Diagram->DiagramWidth())
        Left = Diagram->DiagramWidth() - Width;
    if (Left < 0)
        Left = 0;
    Top += MulDiv(DY, 100, zoom);
    if (Top + Height > Diagram->DiagramHeight())
        Top = Diagram->DiagramHeight() - Height;
    if (Top < 0)
        Top = 0;
    // Snapping comes last and rounds towards 0. Left and Top are no longer negative at this point,
    // so a snapped shape cannot slip over an edge that the clamps above have just enforced.
    Diagram->SnapPoint(Left, Top);
    Invalidate();
}

void TDGControl::WriteXMLTags(QString& Text)
{
    // Straight into the text: a diagram of thousands of shapes writes these on every save.
    AppendXMLElement(Text, QStringLiteral("ID"), GetObjectID());
    // ReadXMLTags looks up W to AS by the same tag names and does not read ID or DIAGRAMID back,
    // so a renamed tag has to change in both places.
    AppendXMLElement(Text, QStringLiteral("DIAGRAMID"), Diagram->DiagramID);
    AppendXMLElement(Text, QStringLiteral("W"), Width);
    AppendXMLElement(Text, QStringLiteral("H"), Height);
    AppendXMLElement(Text, QStringLiteral("L"), Left);
    AppendXMLElement(Text, QStringLiteral("T"), Top);
    AppendXMLElement(Text, QStringLiteral("BRUSH"), BrushToText(Brush()));
    AppendXMLElement(Text, QStringLiteral("PEN"), PenToText(Pen()));
    AppendXMLElement(Text, QStringLiteral("FONT"), FontToText(Font()));
    AppendXMLElement(Text, QStringLiteral("TR"), BoolToZeroOne(GetTransparent()));
    AppendXMLElement(Text, QStringLiteral("AS"), BoolToZeroOne(m_AutoSize));
}

QString ElementContent(const QString& Tag, const QString& Text, const QString& Default)
{
    // The search begins at the start of Text on each call, so the elements may come in any order.
    // Default is passed along for a missing element.
    int position = 0;
    QString value;
    ExtractXMLElement(Tag, position, Text, value, Default);
    return value;
}

// A missing size or position reads as 100, and numbers are clamped to 0 up to kMaxReadCoordinate.
// The diagram must already have its own width and height, because the shape is pushed back inside
// it at the end.
void TDGControl::ReadXMLTags(const QString& Text)
{
    const QString hundred = QStringLiteral("100");
    const auto read = [&](const char* Tag, const char* What) {
        return ClampReadValue(StrToIntStrict(ElementContent(QLatin1String(Tag), Text, hundred)), 0,
                              kMaxReadCoordinate, QLatin1String(What));
    };
    Width = read("W", "The width of a shape");
    Height = read("H", "The height of a shape");
    Left = read("L", "The left of a shape");
    Top = read("T", "The top of a shape");
    BrushFromText(ElementContent(QStringLiteral("BRUSH"), Text, QString()), m_Brush);
    PenFromText(ElementContent(QStringLiteral("PEN"), Text, QString()), Pen());
    FontFromText(ElementContent(QStringLiteral("FONT"), Text, QString()), Font());
    // Must follow the brush, since transparency is stored as the brush style. TR wins over the
    // style just read: a clear brush with TR 0 or without TR becomes solid.
    SetTransparent(ZeroOneToBool(ElementContent(QStringLiteral("TR"), Text, QStringLiteral("0"))));
    SetAutoSize(ZeroOneToBool(ElementContent(QStringLiteral("AS"), Text, QStringLiteral("0"))));
    // Same order as in MoveBy: far edge first, then 0, so a shape larger than the diagram ends at
    // 0 and sticks out on the far side.
    if (Left + Width > Diagram->DiagramWidth())
        Left = Diagram->DiagramWidth() - Width;
    if (Left < 0)
        Left = 0;
    if (Top + Height > Diagram->DiagramHeight())
        Top = Diagram->DiagramHeight() - Height;
    if (Top < 0)
        Top = 0;
}

void TDGControl::AddCornerCells(QStringList& Cells, int CellWidth, int CellHeight)
{
    if (CellWidth <= 0 || CellHeight <= 0)
        return;
    // Records the cells under the four corners, not those between them. With cells 100 wide, a
    // shape from 90 to 210 inside the top row adds "0,0" and "2,0" but not "1,0".
    auto cell = [&](int X, int Y) {
        AddSortedUnique(Cells,
                        QString::number(X / CellWidth) + QLatin1Char(',') + QString::number(Y / CellHeight));
    };
    cell(Left, Top);
    cell(GetRight(), Top);
    cell(GetRight(), GetBottom());
    cell(Left, GetBottom());
}

// Takes the values as given, without clamping or snapping, and leaves attached connectors where
// they are. Equal bounds return early and cause no repaint.
void TDGControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == Left && ATop == Top && AWidth == Width && AHeight == Height)
        return;
    Invalidate();
    Left = ALeft;
    Top = ATop;
    Width = AWidth;
    Height = AHeight;
    Invalidate();
}

QPoint TDGControl::GetCenter() const
{
    return QPoint(Left + Width / 2, Top + Height / 2);
}

bool TDGControl::GetTransparent() const
{
    // The brush style is the one place where transparency is kept; there is no separate flag to
    // keep in step.
    return m_Brush.Style() == bsClear;
}

void TDGControl::SetTransparent(bool Value)
{
    // Asking for the state already held returns here, so a brush that is neither clear nor solid
    // keeps its style when false is set.
    if (Value == GetTransparent())
        return;
    m_Brush.SetStyle(Value ? bsClear : bsSolid);
    Changed();
}

// X and Y are zoomed pixels with the scroll offset already added, as MouseDown passes them. The
// right and bottom edges count as inside, unlike the half-open test used for connectors.
bool TDGControl::ContainsPoint(int X, int Y) const
{
    const int zoom = Diagram->Zoom();
    const int left = MulDiv(Left, zoom, 100);
    const int top = MulDiv(Top, zoom, 100);
    const int width = MulDiv(Width, zoom, 100);
    const int height = MulDiv(Height, zoom, 100);
    return X >= left && X <= left + width && Y >= top && Y <= top + height;
}

TRect TDGControl::GetBoundsRect() const
{
    return NormalizeRect(MakeRect(Left, Top, Left + Width, Top + Height));
}

TRect TDGControl::GetZoomedRect() const
{
    return ScaledRect(GetBoundsRect(), Diagram->Zoom());
}

TRect TDGControl::GetWindowRect() const
{
    // The shadow's 4 units are added before zooming, so the result covers shape and shadow
    // together in window pixels. Invalidate and the visibility tests rely on that.
    const int shadow = Shadow ? 4 : 0;
    TRect rect = NormalizeRect(MakeRect(Left, Top, Left + Width + shadow, Top + Height + shadow));
    ScaleRect(rect, Diagram->Zoom());
    return OffsetRect(rect, -Diagram->ScrollX, -Diagram->ScrollY);
}

void TDGControl::Invalidate()
{
    if (!Diagram->HasWindow())
        return;
    // Grown by the pen width because an outline lies partly outside the bounds; without it,
    // remains of the old outline could stay behind after a move.
    Diagram->InvalidateWindowRect(InflateRect(GetWindowRect(), Pen().Width()));
}

// Takes a selected shape out and adds it again, so that its handles are made afresh for the new
// state. The shape thereby moves to the end of the selection order. While Active is false nothing
// happens.
void TDGControl::Changed()
{
    if (Active && Diagram->Selection->Contains(this)) {
        Diagram->Selection->Remove(this);
        Diagram->Selection->Add(this);
    }
}

void TDGControl::UpdateConnectors()
{
    if (SuspendConnectorUpdates)
        return;
    // Works on a copy, so a handler that attaches or detaches a connector while rerouting cannot
    // upset the loop.
    const std::vector<TDGConnector*> connectors = m_Attached;
    for (TDGConnector* c : connectors)
        c->Changed();
}

void TDGControl::GetConnectors(std::vector<TDGConnector*>& List) const
{
    List = m_Attached;
}

QSize TDGControl::MeasureText(const QString& Text, int Alignment) const
{
    Q_UNUSED(Alignment);
    // Measures with the unzoomed font, so the result is in diagram units and does not change with
    // the zoom.
    return Diagram->TextSize(Font(), Text);
}

// ---- TDGControlsList

int TDGControlsList::GetLeft(bool WithShadow) const
{
    Q_UNUSED(WithShadow);
    // Without this an empty list would report INT_MAX. The shadow flag is ignored because shadows
    // fall to the right and downwards.
    if (Items.empty())
        return 0;
    int value = INT_MAX;
    for (const TDGControl* c : Items)
        value = std::min(value, ObjectLeft(c));
    return value;
}

int TDGControlsList::GetTop(bool WithShadow) const
{
    Q_UNUSED(WithShadow);
    if (Items.empty())
        return 0;
    int value = INT_MAX;
    for (const TDGControl* c : Items)
        value = std::min(value, ObjectTop(c));
    return value;
}

int TDGControlsList::GetRight(bool WithShadow) const
{
    // The search starts at 0, which is also the answer for an empty list; a group lying wholly at
    // negative positions reports 0 too.
    int value = 0;
    for (const TDGControl* c : Items)
        value = std::max(value, ObjectRight(c, WithShadow));
    return value;
}

int TDGControlsList::GetBottom(bool WithShadow) const
{
    int value = 0;
    for (const TDGControl* c : Items)
        value = std::max(value, ObjectBottom(c, WithShadow));
    return value;
}

// Moves the shapes first and then their connectors. A connector with both ends in the group is
// shifted along, so its bends keep their place relative to the shapes, while one with an outside
// end is just rerouted.
void TDGControlsList::MoveBy(int DX, int DY)
{
    if (DX == 0 && DY == 0)
        return;
    std::vector<TDGConnector*> connectors;
    QSet<const TDGConnector*> seen;
    QSet<const TDGControl*> group;
    for (TDGControl* c : Items)
        group.insert(c);
    std::vector<TDGConnector*> own;
    for (TDGControl* c : Items) {
        c->MoveBy(DX, DY);
        // GetConnectors assigns the whole list, so own needs no clearing between shapes. A
        // connector between two members turns up twice, and seen makes sure that it is shifted
        // once.
        c->GetConnectors(own);
        for (TDGConnector* k : own)
            if (!seen.contains(k)) {
                seen.insert(k);
                connectors.push_back(k);
            }
    }
    for (TDGConnector* k : connectors)
        if (group.contains(k->FromControl()) && group.contains(k->ToControl()))
            k->MoveBy(DX, DY);
    // Rerouting follows even for shifted connectors, because a shape may have been clamped or
    // snapped and so moved by less than DX and DY.
    for (TDGConnector* k : connectors)
        k->Changed();
}

void TDGControlsList::MoveTo(int X, int Y)
{
    const int zoom = Diagram->Zoom();
    // X and Y are units but MoveBy expects zoomed pixels, hence the scaling up: from left 30 to 50
    // at zoom 200 is 40 pixels, which MoveBy turns back into 20 units.
    MoveBy(MulDiv(X - GetLeft(false), zoom, 100), MulDiv(Y - GetTop(false), zoom, 100));
}

// ---- TDGConnector

TDGConnector::TDGConnector(TDGCanvas* Diagram) : TDGObject(Diagram)
{
    // These calls come after the base constructor has hooked the pen, so they do run Changed;
    // Reroute stops there because no ends are attached yet.
    Pen().SetWidth(1);
    Pen().SetColor(clBlack);
}

TDGConnector::~TDGConnector()
{
    // Takes the connector off the lists of both shapes, which would otherwise keep a pointer to
    // freed memory. The shapes must still exist here, or have cleared these ends when they went.
    SetFromControl(nullptr);
    SetToControl(nullptr);
}

namespace {

void AttachConnector(std::vector<TDGConnector*>& Attached, TDGConnector* Connector, quint64 Sequence,
                     const std::function<quint64(const TDGConnector*)>& SequenceOf)
{
    // Keeps a shape's list ordered by sequence number, whichever connector is attached first. The
    // number is read at the time of attaching, and RegisterConnector assigns it, so register a
    // connector before setting its ends if the list is to follow registration order.
    const auto it = std::lower_bound(Attached.begin(), Attached.end(), Sequence,
                                     [&](const TDGConnector* c, quint64 s) { return SequenceOf(c) < s; });
    Attached.insert(it, Connector);
}

} // namespace

// Swaps the From end and keeps the shapes' lists in step, without rerouting. A connector stands
// once in a shape's list even when both ends sit on that shape, so the old shape is left only if
// the other end is elsewhere, and the new one joined only if the other end is not already there.
void TDGConnector::SetFromControl(TDGControl* Control)
{
    if (Control == m_FromControl)
        return;
    TDGControl* old = m_FromControl;
    m_FromControl = Control;
    if (old && old != m_ToControl)
        DetachFrom(old);
    if (Control && Control != m_ToControl)
        AttachConnector(Control->m_Attached, this, m_Sequence,
                        [](const TDGConnector* c) { return c->m_Sequence; });
}

void TDGConnector::SetToControl(TDGControl* Control)
{
    if (Control == m_ToControl)
        return;
    TDGControl* old = m_ToControl;
    m_ToControl = Control;
    if (old && old != m_FromControl)
        DetachFrom(old);
    if (Control && Control != m_FromControl)
        AttachConnector(Control->m_Attached, this, m_Sequence,
                        [](const TDGConnector* c) { return c->m_Sequence; });
}

void TDGConnector::DetachFrom(TDGControl* Control)
{
    auto& list = Control->m_Attached;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TDGConnector::SetCaptionStyle(quint8 Value)
{
    if (m_CaptionStyle == Value)
        return;
    Invalidate();
    m_CaptionStyle = Value;
    Invalidate();
}

void TDGConnector::SetHidden(bool Value)
{
    if (m_Hidden == Value)
        return;
    m_Hidden = Value;
    Invalidate();
}

quint8 TDGConnector::SideAt(const TDGControl* Control) const
{
    // For a connector that starts and ends on the same shape this reports the From side.
    return Control == m_FromControl ? FromSide : ToSide;
}

bool TDGConnector::FirstSegmentHorizontal() const
{
    // The Horizontal flag of point i describes the segment from point i - 1 to point i. The first
    // segment is therefore described by Points[1], and the flag of Points[0] belongs to no
    // segment.
    return Points.size() >= 4 && Points[1].Horizontal;
}

int TDGConnector::GetLeft() const
{
    // With no points the result stays INT_MAX, and the right and bottom counterparts give
    // -INT_MAX. Callers that combine extents should skip connectors without points, as
    // ContentExtent does.
    int value = INT_MAX;
    for (const TDGPoint& p : Points)
        value = std::min(value, p.X);
    return value;
}

int TDGConnector::GetRight() const
{
    int value = -INT_MAX;
    for (const TDGPoint& p : Points)
        value = std::max(value, p.X);
    return value;
}

int TDGConnector::GetTop() const
{
    int value = INT_MAX;
    for (const TDGPoint& p : Points)
        value = std::min(value, p.Y);
    return value;
}

int TDGConnector::GetBottom() const
{
    int value = -INT_MAX;
    for (const TDGPoint& p : Points)
        value = std::max(value, p.Y);
    return value;
}

void TDGConnector::Changed()
{
    Reroute();
}

// Lays the connector out again from its shapes and its relative end positions. The order matters:
// orientation decides which edge an end sits on, sides are read from the finished points, and
// captions are placed along them. The first and last Invalidate repaint the old and the new path.
// Without two ends, or while Active is false, nothing is done.
void TDGConnector::Reroute()
{
    if (!Active || !m_FromControl || !m_ToControl)
        return;
    Invalidate();
    EnsurePoints();
    ChooseOrientation();
    ComputeEndPoints();
    KeepMiddleClear();
    SetFromSide();
    SetToSide();
    LayoutEndCaption();
    LayoutFirstCaption();
    LayoutLastCaption();
    LayoutMiddleCaption();
    Invalidate();
}

// Gives an ordinary connector at least four points, hence three segments, and a loop on one shape
// at least five. Points beyond that number are kept.
void TDGConnector::EnsurePoints()
{
    const bool selfLoop = m_FromControl && m_FromControl == m_ToControl;
    const size_t needed = selfLoop ? 5 : 4;
    bool appended = false;
    while (Points.size() < needed) {
        Points.push_back(TDGPoint());
        appended = true;
    }
    Points.front().FixedEnd = true;
    Points.back().FixedEnd = true;
    // The default loop is drawn only when points were missing, so a loop that was dragged or
    // loaded keeps its bends.
    if (appended && selfLoop)
        LayoutSelfLoop();
}

// Leads the line out of the top and back into the right side, 40 units away from the shape. For a
// shape at (100,100) of 80 by 40 the points are (140,100), (140,60), (220,60), (220,120) and
// (180,120).
void TDGConnector::LayoutSelfLoop()
{
    if (Points.size() < 5 || !m_FromControl)
        return;
    const TDGControl& c = *m_FromControl;
    const int cx = c.Left + c.Width / 2;
    const int cy = c.Top + c.Height / 2;
    Points[0].X = cx;
    Points[0].Y = c.Top;
    Points[1].X = cx;
    Points[1].Y = c.Top - 40;
    Points[2].X = c.GetRight() + 40;
    Points[2].Y = c.Top - 40;
    Points[3].X = c.GetRight() + 40;
    Points[3].Y = cy;
    Points[4].X = c.GetRight();
    Points[4].Y = cy;
}

// Segments alternate, and Points[0] receives Seed itself, so the first segment gets the opposite.
// Seed false over four points makes the segments horizontal, vertical, horizontal.
void TDGConnector::SetOrientations(bool Seed)
{
    bool flag = Seed;
    for (TDGPoint& p : Points) {
        p.Horizontal = flag;
        flag = !flag;
    }
}

void TDGConnector::ChooseOrientation()
{
    if (!m_FromControl || !m_ToControl)
        return;
    if (m_FromControl == m_ToControl) {
        // Matches the path of LayoutSelfLoop, which leaves the shape upwards and comes back into
        // it sideways.
        SetOrientations(true);
        return;
    }
    switch (m_Routing) {
    // Routing 1 leaves and enters sideways with a vertical middle segment; routing 2 leaves and
    // enters vertically with a horizontal one.
    case 1:
        SetOrientations(false);
        break;
    case 2:
        SetOrientations(true);
        break;
    default: {
        const TDGControl* upper = m_FromControl->Top < m_ToControl->Top ? m_FromControl : m_ToControl;
        const TDGControl* lower = upper == m_FromControl ? m_ToControl : m_FromControl;
        // Automatic routing goes sideways when the lower shape begins within the height of the
        // upper one. With the upper at 100 and 50 high, a lower top of 150 still counts as side by
        // side, while 151 makes the connector leave vertically.
        const bool sideBySide = upper->Top <= lower->Top && lower->Top <= upper->Top + upper->Height;
        SetOrientations(!sideBySide);
        break;
    }
    }
}

// Places the two end points on the shapes and then squares the segments between them. It needs the
// Horizontal flags, so ChooseOrientation has to run first.
void TDGConnector::ComputeEndPoints()
{
    if (!m_FromControl || !m_ToControl || Points.size() < 2)
        return;
    const TDGControl& s = *m_FromControl;
    const TDGControl& e = *m_ToControl;
    const size_t n = Points.size();
    TDGPoint& p0 = Points[0];
    TDGPoint& pn = Points[n - 1];
    const TDGPoint& p1 = Points[1];
    const TDGPoint& pm = Points[n - 2];
    // Relative positions are ten-thousandths of the shape's side: Left 100, Width 80 and FromRelX
    // 2500 give 120. The coordinate along the end segment is then replaced by a shape edge below;
    // the one across it stays as computed here.
    p0.X = s.Left + RoundHalfEven(s.Width * FromRelX / 10000.0);
    p0.Y = s.Top + RoundHalfEven(s.Height * FromRelY / 10000.0);
    pn.X = e.Left + RoundHalfEven(e.Width * ToRelX / 10000.0);
    pn.Y = e.Top + RoundHalfEven(e.Height * ToRelY / 10000.0);
    if (m_Routing == 1) {
        // With a fixed routing the position of the middle segment decides the edge: if it lies
        // left of a shape, the line uses the left edge, otherwise the right. Both ends can thus
        // leave on the same side.
        p0.X = p1.X < s.Left ? s.Left : s.GetRight() - 1;
        pn.X = p1.X < e.Left ? e.Left : e.GetRight() - 1;
    } else if (m_Routing == 2) {
        p0.Y = p1.Y < s.Top ? s.Top : s.GetBottom() - 1;
        pn.Y = p1.Y < e.Top ? e.Top : e.GetBottom() - 1;
    } else if (&s != &e) {
        if (p1.Horizontal)
            p0.X = pn.X > p0.X ? s.GetRight() : s.Left - 1;
        else
            p0.Y = pn.Y > p0.Y ? s.GetBottom() : s.Top - 1;
        if (pn.Horizontal)
            pn.X = p0.X > pn.X ? e.GetRight() : e.Left - 1;
        else
            pn.Y = p0.Y > pn.Y ? e.GetBottom() : e.Top - 1;
    } else {
        // A loop has no other shape to face, so the edges follow its bends: the start looks at the
        // second point and the end at the last but one.
        p0.Y = p1.Y > s.Top ? s.GetBottom() : s.Top - 1;
        pn.X = s.GetRight() < pm.X ? s.GetRight() : s.Left - 1;
    }
    // Square the segments: inner points follow the start, the last one lines up with the end.
    for (size_t i = 1; i < n; ++i) {
        // For a horizontal, vertical, horizontal path from (100,50) to (300,90) with P1.X at 200,
        // P1 becomes (200,50) and P2 first takes X 200, then Y 90 from the fixed end. P1.X is the
        // one free value, which is why moving the middle segment survives a recalculation.
        TDGPoint& a = Points[i - 1];
        TDGPoint& b = Points[i];
        if (b.FixedEnd) {
            if (b.Horizontal)
                a.Y = b.Y;
            else
                a.X = b.X;
        } else if (b.Horizontal) {
            b.Y = a.Y;
        } else {
            b.X = a.X;
        }
    }
}

// Decides X and Y separately. Where the shapes overlap on an axis it takes the middle of the two
// centres, otherwise the middle of the gap: a right edge at 100 facing a left edge at 160 gives
// 130.
QPoint TDGConnector::GapMidPoint() const
{
    if (!m_FromControl || !m_ToControl)
        return QPoint(0, 0);
    const TDGControl& s = *m_FromControl;
    const TDGControl& e = *m_ToControl;
    const QPoint mid = MidPoint(s.GetCenter().x(), s.GetCenter().y(), e.GetCenter().x(), e.GetCenter().y());
    int x, y;
    if (s.GetRight() >= e.Left && e.GetRight() >= s.Left)
        x = mid.x();
    else if (s.GetRight() < e.Left)
        x = s.GetRight() + (e.Left - s.GetRight()) / 2;
    else
        x = e.GetRight() + (s.Left - e.GetRight()) / 2;
    if (s.GetBottom() >= e.Top && e.GetBottom() >= s.Top)
        y = mid.y();
    else if (s.GetBottom() < e.Top)
        y = s.GetBottom() + (e.Top - s.GetBottom()) / 2;
    else
        y = e.GetBottom() + (s.Top - e.GetBottom()) / 2;
    return QPoint(x, y);
}

// Moves bends that run through or too close to a shape. Whenever it moves one it calls
// ComputeEndPoints again, because the edges chosen for the ends and the squared points depend on
// the bends.
void TDGConnector::KeepMiddleClear()
{
    if (Points.size() < 4 || !m_FromControl || !m_ToControl)
        return;
    const size_t n = Points.size();
    TDGPoint& p0 = Points[0];
    TDGPoint& p1 = Points[1];
    TDGPoint& p2 = Points[2];
    TDGPoint& p3 = Points[3];
    const TDGPoint& pm = Points[n - 2];
    const TDGPoint& pn = Points[n - 1];
    const TDGControl& s = *m_FromControl;
    const TDGControl& e = *m_ToControl;

    if (&s == &e) {
        // A loop's upper segment may not run within about 20 units of the shape or above the
        // diagram. For a top at 100, a segment at 90 goes to 80; for a top at 10 it goes to 0. The
        // outer vertical segment gets the same treatment with X below.
        if ((s.Top - 20 < p1.Y && p1.Y < s.GetBottom() + 19) || p1.Y < 0) {
            p1.Y = std::max(s.Top - 20, 0);
            p2.Y = p1.Y;
            ComputeEndPoints();
        }
        if ((s.Left - 20 < p3.X && p3.X < s.GetRight() + 19) || p3.X < 0) {
            p3.X = std::max(s.Left - 20, 0);
            p2.X = p3.X;
            ComputeEndPoints();
        }
        return;
    }

    if (m_Routing == 0) {
        auto strictlyBetween = [](int v, int a, int b) { return std::min(a, b) < v && v < std::max(a, b); };
        const int firstLength = p1.Horizontal ? std::abs(p1.X - p0.X) : std::abs(p1.Y - p0.Y);
        const int lastLength = pn.Horizontal ? std::abs(pn.X - pm.X) : std::abs(pn.Y - pm.Y);
        // Automatic bends are kept while both end segments are longer than 10 units and P1 lies
        // between the ends. A coordinate that P1 shares with the start is exempt, since the first
        // segment runs along it. Otherwise the bends go back to the gap's middle.
        if (firstLength <= 10 || lastLength <= 10 || (p1.X != p0.X && !strictlyBetween(p1.X, p0.X, pn.X)) ||
            (p1.Y != p0.Y && !strictlyBetween(p1.Y, p0.Y, pn.Y))) {
            const QPoint gap = GapMidPoint();
            // Both coordinates are set without asking for the orientation; squaring in
            // ComputeEndPoints replaces the ones that must follow the ends.
            p1.X = p2.X = gap.x();
            p1.Y = p2.Y = gap.y();
            ComputeEndPoints();
        }
        return;
    }

    // Routings 1 and 2 keep the middle segment (at x = P1.X, respectively y = P1.Y) off both controls.
    const bool vertical = m_Routing == 1;
    auto lo = [&](const TDGControl& c) { return vertical ? c.Left : c.Top; };
    auto hi = [&](const TDGControl& c) { return vertical ? c.GetRight() : c.GetBottom(); };
    // References into the points, so one piece of code serves both routings: X for the vertical
    // middle segment, Y for the horizontal one.
    int& m1 = vertical ? p1.X : p1.Y;
    int& m2 = vertical ? p2.X : p2.Y;
    const int before1 = m1, before2 = m2;
    int v = m1;
    bool apply = false;
    if (lo(s) - 20 < m1 && m1 < hi(s) + 19) {
        // Goes 20 units before both shapes when they lie close together, or between them when the
        // gap is at least 40. For s from 120 to 200 and e from 100 to 180, a segment at 150 moves
        // to 80, clear of the two.
        v = (lo(s) >= lo(e) && hi(e) + 39 >= lo(s)) ? lo(e) - 20 : lo(s) - 20;
        apply = true;
    } else if (lo(e) - 20 < m1 && m1 < hi(e) + 19) {
        v = (lo(e) >= lo(s) && hi(s) + 39 >= lo(e)) ? lo(s) - 20 : lo(e) - 20;
        apply = true;
    }
    if (apply)
        m1 = m2 = v;
    // There was no room before the shapes, so the segment goes past the far edge of both when they
    // are close, or into the middle of the gap when they are not.
    if (m1 < 0) {
        const QPoint gap = GapMidPoint();
        if (hi(s) + 39 >= lo(e) && hi(e) + 39 >= lo(s))
            v = std::max(hi(s), hi(e)) + 19;
        else
            v = vertical ? gap.x() : gap.y();
        m1 = m2 = v;
    }
    if (m1 != before1 || m2 != before2)
        ComputeEndPoints();
}

// Derives the side from where the second point lies: 0 right, 1 left, 2 bottom, 3 top. The symbol
// box reaches 22 units outwards from the end and 7 to either side: an end at (180,120) with a line
// to the right gets side 0 and the box (180,113,202,127).
void TDGConnector::SetFromSide()
{
    if (Points.size() < 2)
        return;
    const TDGPoint& p0 = Points[0];
    const TDGPoint& p1 = Points[1];
    if (!p1.Horizontal) {
        if (p1.Y <= p0.Y) {
            FromSide = 3;
            FromSymbolRect = MakeRect(p0.X - 7, p0.Y - 22, p0.X + 7, p0.Y);
        } else {
            FromSide = 2;
            FromSymbolRect = MakeRect(p0.X - 7, p0.Y, p0.X + 7, p0.Y + 22);
        }
    } else if (p1.X <= p0.X) {
        FromSide = 1;
        FromSymbolRect = MakeRect(p0.X - 22, p0.Y - 7, p0.X, p0.Y + 7);
    } else {
        FromSide = 0;
        FromSymbolRect = MakeRect(p0.X, p0.Y - 7, p0.X + 22, p0.Y + 7);
    }
}

void TDGConnector::SetToSide()
{
    if (Points.size() < 2)
        return;
    // Mirrors SetFromSide, with the last but one point showing where the line comes from. The
    // codes are the same, so SideAt can compare either end with a side.
    const TDGPoint& pn = Points[Points.size() - 1];
    const TDGPoint& pm = Points[Points.size() - 2];
    if (!pn.Horizontal) {
        if (pm.Y <= pn.Y) {
            ToSide = 3;
            ToSymbolRect = MakeRect(pn.X - 7, pn.Y - 22, pn.X + 7, pn.Y);
        } else {
            ToSide = 2;
            ToSymbolRect = MakeRect(pn.X - 7, pn.Y, pn.X + 7, pn.Y + 22);
        }
    } else if (pm.X <= pn.X) {
        ToSide = 1;
        ToSymbolRect = MakeRect(pn.X - 22, pn.Y - 7, pn.X, pn.Y + 7);
    } else {
        ToSide = 0;
        ToSymbolRect = MakeRect(pn.X, pn.Y - 7, pn.X + 22, pn.Y + 7);
    }
}

QSize TDGConnector::CaptionSize(const QString& Caption) const
{
    // The height is that of a single "W" whatever the caption says, so an empty caption has no
    // width but still one line of height.
    const int width = Caption.isEmpty() ? 0 : Diagram->TextSize(Font(), Caption).width();
    return QSize(width, Diagram->TextSize(Font(), QStringLiteral("W")).height());
}

// Centres the caption along the stretch from A to B; when B is flagged horizontal the text sits
// above the line, otherwise across it. From (100,50) to (200,50) a text of 40 by 12 starts at
// (130,38), and the margin of 2 makes the box (128,36,172,52).
TRect TDGConnector::CaptionBox(const TDGPoint& A, const TDGPoint& B, const QString& Caption) const
{
    const QSize size = CaptionSize(Caption);
    const int w = size.width(), h = size.height();
    int left, top;
    if (B.Horizontal) {
        left = std::min(A.X, B.X) + std::abs(A.X - B.X) / 2 - w / 2;
        top = A.Y - h;
    } else {
        left = A.X - w / 2;
        top = std::min(A.Y, B.Y) + std::abs(A.Y - B.Y) / 2 - h / 2;
    }
    return InflateRect(MakeRect(left, top, left + w, top + h), 2);
}

void TDGConnector::LayoutFirstCaption()
{
    if (Points.size() >= 2)
        FirstCaptionRect = CaptionBox(Points[0], Points[1], FirstCaption);
}

void TDGConnector::LayoutLastCaption()
{
    if (Points.size() >= 2)
        LastCaptionRect = CaptionBox(Points[Points.size() - 1], Points[Points.size() - 2], LastCaption);
}

void TDGConnector::LayoutMiddleCaption()
{
    if (Points.size() < 2)
        return;
    // Picks the middle segment: four points give k = 1, the stretch from point 1 to point 2. Five
    // points give the same stretch, the upper run of a loop.
    const size_t k = Points.size() / 2 - 1;
    MiddleCaptionRect = CaptionBox(Points[k], Points[k + 1], MiddleCaption);
}

void TDGConnector::LayoutCaptions()
{
    LayoutFirstCaption();
    LayoutLastCaption();
    LayoutMiddleCaption();
}

void TDGConnector::LayoutEndCaption()
{
    if (Points.size() < 2)
        return;
    const TDGPoint& pn = Points[Points.size() - 1];
    const TDGPoint& pm = Points[Points.size() - 2];
    const QSize size = CaptionSize(EndCaption);
    const int w = size.width(), h = size.height();
    TRect r;
    // On a vertical end segment the text starts 8 units to the right, just clear of the symbol
    // box, which reaches 7 units. On a horizontal one it lies below the line, on the side away
    // from the shape.
    if (!pn.Horizontal) {
        if (pm.Y <= pn.Y)
            r = MakeRect(pn.X + 8, pn.Y - 2 - h, pn.X + 8 + w, pn.Y - 2);
        else
            r = MakeRect(pn.X + 8, pn.Y + 2, pn.X + 8 + w, pn.Y + 2 + h);
    } else if (pm.X <= pn.X) {
        r = MakeRect(pn.X - 8 - w, pn.Y + 4, pn.X - 8, pn.Y + 4 + h);
    } else {
        r = MakeRect(pn.X + 8, pn.Y + 4, pn.X + 8 + w, pn.Y + 4 + h);
    }
    EndCaptionRect = NormalizeRect(r);
}

// Reverses the end calculation of ComputeEndPoints: 130 on a side that starts at 100 and is 40
// long gives 7500. The clamp keeps an end on its shape, and a side of length 0 gives 0 instead of
// dividing by zero.
int TDGConnector::RelFromPoint(int Value, int Start, int Extent) const
{
    if (Extent == 0)
        return 0;
    return std::clamp(RoundHalfEven(double(Value - Start) / Extent * 10000.0), 0, 10000);
}

void TDGConnector::SetRouting(quint8 Kind)
{
    if (Kind == m_Routing)
        return;
    Invalidate();
    m_Routing = Kind;
    // The bends are about to move, so the connector leaves the selection; it is not added again
    // here.
    Diagram->Selection->Remove(this);
    if (Points.size() >= 4 && m_FromControl && m_ToControl) {
        const TDGControl& s = *m_FromControl;
        const TDGControl& e = *m_ToControl;
        if (Kind == 1) {
            // Sets the starting place of the middle segment: 20 units before both shapes if they
            // overlap or the gap is under 40, else the middle of the gap. Shapes from 100 to 180
            // and 150 to 230 give 80. Kind 0 sets nothing and leaves the choice to Reroute.
            const int x = (s.GetRight() + 39 >= e.Left && e.GetRight() + 39 >= s.Left)
                              ? std::min(s.Left, e.Left) - 20
                              : GapMidPoint().x();
            Points[1].X = Points[2].X = x;
        } else if (Kind == 2) {
            const int y = (s.GetBottom() + 39 >= e.Top && e.GetBottom() + 39 >= s.Top)
                              ? std::min(s.Top, e.Top) - 20
                              : GapMidPoint().y();
            Points[1].Y = Points[2].Y = y;
        }
    }
    Changed();
}

// Turns a four-point connector into one straight line if the shapes share a stretch on the axis
// across it. The new position is stored in the relative end values too, or the next reroute would
// bend the line again.
void TDGConnector::Straighten()
{
    if (Points.size() != 4 || !m_FromControl || !m_ToControl)
        return;
    Invalidate();
    const TDGControl& s = *m_FromControl;
    const TDGControl& e = *m_ToControl;
    // A left/right route between shapes that overlap in X has to go round them and cannot be
    // straight, so automatic routing takes over first. The next test does the same for top/bottom
    // routes.
    if (m_Routing == 1 && s.Left + s.Width > e.Left && e.Left + e.Width > s.Left)
        SetRouting(0);
    if (m_Routing == 2 && s.Top + s.Height > e.Top && e.Top + e.Height > s.Top)
        SetRouting(0);
    // Brings the orientation up to date, since the branch below depends on the flag of Points[1].
    Changed();
    if (Points.size() != 4)
        return;
    if (Points[1].Horizontal) {
        // Uses the middle of the shared stretch: shapes from 100 to 140 and from 120 to 200 share
        // 120 to 140, so y is 130, stored as 7500 on the first and 1250 on the second. Without a
        // shared stretch the connector stays as it is.
        const int lo = std::max(s.Top, e.Top), hi = std::min(s.GetBottom(), e.GetBottom());
        if (lo > hi)
            return;
        const int y = lo + (hi - lo) / 2;
        Points[0].Y = Points[1].Y = y;
        FromRelY = RelFromPoint(y, s.Top, s.Height);
        Points[2].Y = Points[3].Y = y;
        ToRelY = RelFromPoint(y, e.Top, e.Height);
    } else {
        const int lo = std::max(s.Left, e.Left), hi = std::min(s.GetRight(), e.GetRight());
        if (lo > hi)
            return;
        const int x = lo + (hi - lo) / 2;
        Points[0].X = Points[1].X = x;
        FromRelX = RelFromPoint(x, s.Left, s.Width);
        Points[2].X = Points[3].X = x;
        ToRelX = RelFromPoint(x, e.Left, e.Width);
    }
    SetFromSide();
    SetToSide();
    LayoutEndCaption();
    LayoutCaptions();
    Invalidate();
    // Removing and adding makes new handles at the moved points. After a change of routing above,
    // the connector is no longer selected and this is skipped.
    if (Diagram->Selection->Contains(this)) {
        Diagram->Selection->Remove(this);
        Diagram->Selection->Add(this);
    }
    Changed();
}

TRect TDGConnector::SegmentBand(int I) const
{
    const TDGPoint& b = Points[I];
    const TDGPoint& a = Points[I - 1];
    if (b.Horizontal)
        return NormalizeRect(MakeRect(b.X, b.Y - 7, a.X, b.Y + 7));
    return NormalizeRect(MakeRect(b.X - 7, b.Y, b.X + 7, a.Y));
}

// Stores the segment under the mouse for DragSegment; X and Y are zoomed pixels with the scroll
// added. Strips overlap at the bends, where the earlier segment wins. On a miss the two point
// numbers hold the last segment tried, so DragOrientation 0 is the sign that nothing was hit.
void TDGConnector::HitSegment(int X, int Y)
{
    DragOrientation = 0;
    const int zoom = Diagram->Zoom();
    for (int i = 1; i < int(Points.size()); ++i) {
        DragPointA = i - 1;
        DragPointB = i;
        const TRect band = InflateRect(ScaledRect(SegmentBand(i), zoom), 2);
        if (PointInRectHalfOpen(X, Y, band)) {
            DragOrientation = Points[i].Horizontal ? 1 : 2;
            return;
        }
    }
}

// Shifts the segment chosen by HitSegment, up and down if it is horizontal and sideways if
// vertical. Movement along the segment is ignored, and the position is kept from going below 0.
void TDGConnector::DragSegment(int X, int Y)
{
    if (DragOrientation == 0 || DragPointA < 0 || DragPointB < 0 || DragPointB >= int(Points.size()))
        return;
    const int zoom = Diagram->Zoom();
    const int last = int(Points.size()) - 1;
    const bool horizontalSegment = DragOrientation == 1;
    int v = MulDiv(horizontalSegment ? Y : X, 100, zoom);
    TDGPoint& a = Points[DragPointA];
    TDGPoint& b = Points[DragPointB];
    if (v == (horizontalSegment ? a.Y : a.X))
        return;
    Invalidate();
    v = std::max(v, 0);
    if (horizontalSegment)
        a.Y = b.Y = v;
    else
        a.X = b.X = v;
    // An end segment is tied to its shape, and rerouting computes that end from the relative
    // value, so the drag has to be stored there or Changed would undo it. A middle segment needs
    // no such step, as its position lives in the points.
    const bool touchesFirst = DragPointA == 0 || DragPointB == 0;
    const bool touchesLast = DragPointA == last || DragPointB == last;
    if (touchesFirst && m_FromControl) {
        const TDGPoint& p0 = Points[0];
        if (horizontalSegment)
            FromRelY = RelFromPoint(p0.Y, m_FromControl->Top, m_FromControl->Height);
        else
            FromRelX = RelFromPoint(p0.X, m_FromControl->Left, m_FromControl->Width);
    } else if (touchesLast && m_ToControl) {
        const TDGPoint& pn = Points[last];
        if (horizontalSegment)
            ToRelY = RelFromPoint(pn.Y, m_ToControl->Top, m_ToControl->Height);
        else
            ToRelX = RelFromPoint(pn.X, m_ToControl->Left, m_ToControl->Width);
    }
    Changed();
}

// Shifts the finished path with its symbol and caption boxes and does not reroute or clamp. DX and
// DY are zoomed pixels. The ends leave their shapes unless these move too, so
// TDGControlsList::MoveBy calls Changed afterwards.
void TDGConnector::MoveBy(int DX, int DY)
{
    Invalidate();
    const int zoom = Diagram->Zoom();
    const int dx = MulDiv(DX, 100, zoom), dy = MulDiv(DY, 100, zoom);
    for (TDGPoint& p : Points) {
        p.X += dx;
        p.Y += dy;
    }
    SetFromSide();
    SetToSide();
    LayoutEndCaption();
    LayoutCaptions();
    Invalidate();
}

// The connector's area as separate boxes, in zoomed pixels without scrolling. Hit testing,
// invalidating and the visibility check all rest on it, so anything new that Paint draws has to be
// added here or it leaves remains on the screen.
std::vector<TRect> TDGConnector::ZoomedRegion() const
{
    std::vector<TRect> rects;
    const int zoom = Diagram->Zoom();
    for (int i = 1; i < int(Points.size()); ++i)
        rects.push_back(InflateRect(ScaledRect(SegmentBand(i), zoom), 2));
    for (const TRect* r : {&FromSymbolRect, &ToSymbolRect, &EndCaptionRect, &FirstCaptionRect,
                           &LastCaptionRect, &MiddleCaptionRect}) {
        const TRect scaled = ScaledRect(*r, zoom);
        if (!RectIsEmpty(scaled))
            rects.push_back(scaled);
    }
    return rects;
}

TRect TDGConnector::ZoomedBounds() const
{
    const std::vector<TRect> rects = ZoomedRegion();
    // Without this an empty region would return the INT_MAX and INT_MIN starting values as a
    // rectangle.
    if (rects.empty())
        return TRect();
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (const TRect& x : rects) {
        l = std::min(l, x.Left);
        t = std::min(t, x.Top);
        r = std::max(r, x.Right);
        b = std::max(b, x.Bottom);
    }
    return MakeRect(l, t, r, b);
}

bool TDGConnector::ContainsPoint(int X, int Y) const
{
    for (const TRect& r : ZoomedRegion())
        if (PointInRectHalfOpen(X, Y, r))
            return true;
    return false;
}

void TDGConnector::Invalidate()
{
    if (!Diagram->HasWindow())
        return;
    // Invalidates box by box instead of the whole bounding rectangle, so the shapes enclosed by a
    // long bent line need no repaint.
    for (const TRect& r : ZoomedRegion())
        Diagram->InvalidateWindowRect(OffsetRect(r, -Diagram->ScrollX, -Diagram->ScrollY));
}

void TDGConnector::PaintIfVisible(QPainter& Canvas, const TRect& Rect, int OffsetX, int Zoom, int OffsetY,
                                  bool CheckRect)
{
    if (CheckRect) {
        const TRect target = InflateRect(Rect, 3);
        const int sx = -Diagram->ScrollX, sy = -Diagram->ScrollY;
        bool meets = false;
        // The outer bounds rule out distant connectors first; the single boxes then rule out a
        // bent line whose bounds cover the area although no part of it does. As with controls, the
        // check uses the canvas's own zoom and scroll.
        if (RectsIntersect(OffsetRect(ZoomedBounds(), sx, sy), target))
            for (const TRect& r : ZoomedRegion())
                if (RectsIntersect(OffsetRect(r, sx, sy), target)) {
                    meets = true;
                    break;
                }
        if (!meets)
            return;
    }
    Paint(Canvas, OffsetX, Zoom, OffsetY);
}

void TDGConnector::Paint(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY)
{
    if (m_Hidden)
        return;
    TDGCanvas::SaveCanvasState(Canvas);
    // The pen keeps its plain width at any zoom here, whereas PaintPen scales it for controls.
    TPen pen = Pen();
    if (Faded())
        pen.SetColor(GetFadedLineColor());
    ApplyPen(Canvas, pen);
    Canvas.setBrush(Qt::NoBrush);
    for (int i = 1; i < int(Points.size()); ++i) {
        const TDGPoint& a = Points[i - 1];
        const TDGPoint& b = Points[i];
        Canvas.drawLine(MulDiv(a.X, Zoom, 100) - OffsetX, MulDiv(a.Y, Zoom, 100) - OffsetY,
                        MulDiv(b.X, Zoom, 100) - OffsetX, MulDiv(b.Y, Zoom, 100) - OffsetY);
    }
    PaintEndSymbols(Canvas, OffsetX, Zoom, OffsetY);
    PaintCaptions(Canvas, OffsetX, Zoom, OffsetY);
    TDGCanvas::RestoreCanvasState(Canvas);
}

void TDGConnector::PaintEndSymbols(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY)
{
    if (FromSymbols == 0 && ToSymbols == 0)
        return;
    TDGCanvas::SaveCanvasState(Canvas);
    QPen pen = Canvas.pen();
    // End symbols are drawn solid even when the line itself is dashed. The saved state brings the
    // line's own pen back afterwards.
    pen.setStyle(Qt::SolidLine);
    Canvas.setPen(pen);
    // Pairs of a flag bit and the symbol number to draw, listed in painting order, which is not
    // the order of the bits. A value of 10 holds bits 2 and 8 and draws symbol 1, then symbol 3
    // over it.
    static const int order[5][2] = {{2, 1}, {8, 3}, {4, 2}, {16, 4}, {32, 5}};
    for (const auto& entry : order)
        if (FromSymbols & entry[0])
            DrawRelationshipEndSymbol(Canvas, FromSymbolRect, entry[1], FromSide, OffsetX, OffsetY, Zoom);
    for (const auto& entry : order)
        if (ToSymbols & entry[0])
            DrawRelationshipEndSymbol(Canvas, ToSymbolRect, entry[1], ToSide, OffsetX, OffsetY, Zoom);
    TDGCanvas::RestoreCanvasState(Canvas);
}

void TDGConnector::PaintCaptions(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY)
{
    const std::pair<const QString*, const TRect*> captions[] = {{&FirstCaption, &FirstCaptionRect},
                                                                {&LastCaption, &LastCaptionRect},
                                                                {&MiddleCaption, &MiddleCaptionRect},
                                                                {&EndCaption, &EndCaptionRect}};
    bool any = false;
    for (const auto& c : captions)
        any = any || !c.first->isEmpty();
    if (!any)
        return;
    const TFont font = PaintFont();
    // Font and pen are changed without saving them; the save and restore in Paint, which calls
    // this last, covers it.
    Canvas.setFont(DGQFont(font, Zoom));
    Canvas.setPen(ColorToQColor(font.Color()));
    for (const auto& c : captions) {
        if (c.first->isEmpty())
            continue;
        const TRect r = OffsetRect(ScaledRect(*c.second, Zoom), -OffsetX, -OffsetY);
        // The box was measured with the unzoomed font, so zoomed text may come out slightly larger
        // than it; without TextDontClip its edge could be cut off.
        Canvas.drawText(r.ToQRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, *c.first);
    }
}

void TDGConnector::WriteXMLTags(QString& Text)
{
    AppendXMLElement(Text, QStringLiteral("ID"), GetObjectID());
    AppendXMLElement(Text, QStringLiteral("DIAGRAMID"), Diagram->DiagramID);
    AppendXMLElement(Text, QStringLiteral("FONT"), FontToText(Font()));
    AppendXMLElement(Text, QStringLiteral("PEN"), PenToText(Pen()));
    AppendXMLElement(Text, QStringLiteral("HIDDEN"), BoolToZeroOne(m_Hidden));
    AppendXMLElement(Text, QStringLiteral("FROMRELATIVEX"), FromRelX);
    AppendXMLElement(Text, QStringLiteral("FROMRELATIVEY"), FromRelY);
    AppendXMLElement(Text, QStringLiteral("TORELATIVEX"), ToRelX);
    AppendXMLElement(Text, QStringLiteral("TORELATIVEY"), ToRelY);
    // Automatic routing writes no element, and the reader takes a missing one as automatic.
    if (m_Routing == 1)
        AppendXMLElement(Text, QStringLiteral("ROUTING"), QStringLiteral("DRTLEFTRIGHT"));
    else if (m_Routing == 2)
        AppendXMLElement(Text, QStringLiteral("ROUTING"), QStringLiteral("DRTTOPBOTTOM"));
    AppendXMLBlockStart(Text, QStringLiteral("POINTS"));
    // Just the coordinates are saved. Orientation, fixed ends, sides and boxes are worked out
    // again by Reroute after loading.
    for (const TDGPoint& p : Points) {
        AppendXMLBlockStart(Text, QStringLiteral("POINT"));
        AppendXMLElement(Text, QStringLiteral("X"), p.X);
        AppendXMLElement(Text, QStringLiteral("Y"), p.Y);
        AppendXMLBlockEnd(Text, QStringLiteral("POINT"));
    }
    AppendXMLBlockEnd(Text, QStringLiteral("POINTS"));
}

void TDGConnector::ReadXMLTags(const QString& Text)
{
    // Setting the pen and font below raises Changed; with Active off, Reroute ignores it, so a
    // half-read connector is not laid out. Nothing is rerouted at the end either, so the caller
    // has to do that once both ends are set.
    Active = false;
    PenFromText(ElementContent(QStringLiteral("PEN"), Text, QString()), Pen());
    m_Hidden = ZeroOneToBool(ElementContent(QStringLiteral("HIDDEN"), Text, QStringLiteral("0")));
    FontFromText(ElementContent(QStringLiteral("FONT"), Text, QString()), Font());
    const QString half = QStringLiteral("5000");
    // An end's place on its shape, in ten-thousandths of the side.
    const auto relative = [&](const char* Tag) {
        const int value = StrToIntOrZero(ElementContent(QLatin1String(Tag), Text, half));
        // The name for the report is made only when there is one to make.
        return value >= 0 && value <= 10000
                   ? value
                   : ClampReadValue(value, 0, 10000,
                                    QStringLiteral("The connector position %1").arg(QLatin1String(Tag)));
    };
    FromRelX = relative("FROMRELATIVEX");
    FromRelY = relative("FROMRELATIVEY");
    ToRelX = relative("TORELATIVEX");
    ToRelY = relative("TORELATIVEY");
    const QString routing = ElementContent(QStringLiteral("ROUTING"), Text, QStringLiteral("DRTAUTOROUTING"));
    // The field is written directly, because SetRouting would also deselect the connector and move
    // its bends.
    if (SameText(routing, QStringLiteral("DRTLEFTRIGHT")))
        m_Routing = 1;
    else if (SameText(routing, QStringLiteral("DRTTOPBOTTOM")))
        m_Routing = 2;
    else
        m_Routing = 0;
    Points.clear();
    const QString points = ElementContent(QStringLiteral("POINTS"), Text, QString());
    int position = 0;
    for (;;) {
        // ExtractXMLElement moves position past what it finds; an unchanged position means that no
        // further POINT exists and ends the loop.
        const int before = position;
        QString point;
        ExtractXMLElement(QStringLiteral("POINT"), position, points, point, QString());
        if (position == before)
            break;
        TDGPoint p;
        p.X = ClampReadValue(StrToIntStrict(ElementContent(QStringLiteral("X"), point, QStringLiteral("1"))),
                             -kMaxReadCoordinate, kMaxReadCoordinate, QStringLiteral("A connector point"));
        p.Y = ClampReadValue(StrToIntStrict(ElementContent(QStringLiteral("Y"), point, QStringLiteral("1"))),
                             -kMaxReadCoordinate, kMaxReadCoordinate, QStringLiteral("A connector point"));
        Points.push_back(p);
    }
    Active = true;
}

// ---- TDGCanvas: creation, ownership, view

TDGCanvas::TDGCanvas() : Selection(std::make_unique<TDGSelection>(this))
{
    // Passes the selection's event on. OnSelectionChange is looked up at the time of the call, so
    // it can be assigned or changed after construction.
    Selection->OnChange = [this](TDGSelection* Sender) {
        if (OnSelectionChange)
            OnSelectionChange(Sender);
    };
}

TDGCanvas::~TDGCanvas()
{
    // The view is told first and then forgotten, so that the clearing below can no longer reach
    // it. The selection is emptied while its objects still exist.
    if (m_View)
        m_View->CanvasDestroyed();
    m_View = nullptr;
    Selection->Clear();
    FreeAllObjects();
}

// Frees the objects outright, without the OnDelete event that TDGObject::Delete raises. The index
// and the mouse pointers are reset too, because they would point at freed objects.
void TDGCanvas::FreeAllObjects()
{
    // Connectors first: they detach themselves from their controls.
    while (!m_Connectors.empty())
        m_Connectors.pop_back();
    while (!m_Controls.empty())
        m_Controls.pop_back();
    m_ByObjectID.clear();
    DragControl = nullptr;
    DragConnector = nullptr;
    ConnectFrom = nullptr;
    ConnectTo = nullptr;
}

// Unlike the destructor, this sends each object through its own Delete, with events and model
// clean-up. Delete takes the object off the list, which is what ends the loops. The canvas frees
// itself last, so it must have been created with new and must not be used afterwards.
void TDGCanvas::Delete()
{
    Selection->Clear();
    while (!m_Controls.empty())
        m_Controls.back()->Delete();
    while (!m_Connectors.empty())
        m_Connectors.back()->Delete();
    delete this;
}

void TDGCanvas::SetView(TDGCanvasView* View)
{
    m_View = View;
    // A new view knows nothing yet, so it is given the scroll ranges, the current cursor and a
    // full repaint. Null detaches the canvas from its view.
    if (m_View) {
        UpdateScrollRanges();
        m_View->SetCursorShape(m_Cursor);
        m_View->InvalidateAll();
    }
}

void TDGCanvas::InvalidateWindowRect(const TRect& Rect)
{
    if (m_View && !RectIsEmpty(Rect))
        m_View->InvalidateRect(Rect);
}

void TDGCanvas::InvalidateWindow()
{
    if (m_View)
        m_View->InvalidateAll();
}

int TDGCanvas::ScrollPosition(Qt::Orientation Orientation) const
{
    // Without a view the offsets last stored are returned, so callers need no check of their own.
    return m_View ? m_View->ScrollPosition(Orientation) : (Orientation == Qt::Horizontal ? ScrollX : ScrollY);
}

QSize TDGCanvas::WindowSize() const
{
    return m_View ? m_View->ClientSize() : QSize(0, 0);
}

void TDGCanvas::Scrolled(Qt::Orientation Orientation, int Position, bool ThumbTrack)
{
    // The offsets are refreshed before any painting, or the picture would still show the old
    // position. While the thumb is dragged, a new position first flushes the pending repaint, and
    // then the whole window is marked again.
    UpdateScrollOffsets();
    int& last = Orientation == Qt::Horizontal ? m_LastThumbX : m_LastThumbY;
    if (ThumbTrack) {
        if (Position != last && m_View)
            m_View->UpdateNow();
        last = Position;
    }
    InvalidateWindow();
    if (OnScroll)
        OnScroll(this);
}

void TDGCanvas::Resized()
{
    UpdateScrollRanges();
    InvalidateWindow();
}

void TDGCanvas::RegisterControl(std::unique_ptr<TDGControl> Control)
{
    // The plain pointer is taken first because the move empties Control. New controls go to the
    // end of the list, which is painted last and so lies on top.
    TDGControl* raw = Control.get();
    m_Controls.push_back(std::move(Control));
    IndexObject(raw);
}

void TDGCanvas::RegisterConnector(std::unique_ptr<TDGConnector> Connector)
{
    TDGConnector* raw = Connector.get();
    // The number grows with each registration and orders connectors within a shape's m_Attached,
    // so it is set before the object is handed on.
    raw->m_Sequence = m_NextSequence++;
    m_Connectors.push_back(std::move(Connector));
    IndexObject(raw);
}

// Registering does not do this, so it has to be called for objects whose events the canvas should
// pass on. The handlers hold a pointer to the canvas and look up its events when called, so those
// may be assigned later.
void TDGCanvas::HookObjectEvents(TDGObject* Object)
{
    Object->OnChange = [this](TDGObject* Sender) {
        if (OnObjectChange)
            OnObjectChange(Sender);
    };
    Object->OnDelete = [this](TDGObject* Sender) {
        if (OnObjectDelete)
            OnObjectDelete(Sender);
    };
}

namespace {

template <class T>
typename std::vector<std::unique_ptr<T>>::iterator FindOwned(std::vector<std::unique_ptr<T>>& List,
                                                             const void* Object)
{
    // From the end: objects are mostly deleted last first.
    for (auto it = List.end(); it != List.begin();) {
        --it;
        if (it->get() == Object)
            return it;
    }
    return List.end();
}

} // namespace

// Removes an object from the canvas and gives ownership to the caller; the result is null if the
// canvas did not own it. The selection is not touched, so deselect the object beforehand as
// TDGObject::Delete does.
std::unique_ptr<TDGObject> TDGCanvas::TakeObject(TDGObject* Object)
{
    UnindexObject(Object);
    std::unique_ptr<TDGObject> owned;
    if (auto control = dynamic_cast<TDGControl*>(Object)) {
        // Connectors keep no pointer to a control that is gone.
        for (TDGConnector* c : control->m_Attached) {
            // Written directly rather than through SetFromControl, which would erase from
            // m_Attached while this loop walks it.
            if (c->m_FromControl == control)
                c->m_FromControl = nullptr;
            if (c->m_ToControl == control)
                c->m_ToControl = nullptr;
        }
        control->m_Attached.clear();
        auto it = FindOwned(m_Controls, Object);
        if (it != m_Controls.end()) {
            // Releases the object first and erases the empty slot after, so that erasing does not
            // destroy it.
            owned.reset(it->release());
            m_Controls.erase(it);
        }
    } else if (auto connector = dynamic_cast<TDGConnector*>(Object)) {
        connector->SetFromControl(nullptr);
        connector->SetToControl(nullptr);
        auto it = FindOwned(m_Connectors, Object);
        if (it != m_Connectors.end()) {
            owned.reset(it->release());
            m_Connectors.erase(it);
        }
    }
    // A mouse action may still be holding the object; a stale pointer here would be used by the
    // next MouseMove or MouseUp.
    if (DragControl == Object)
        DragControl = nullptr;
    if (DragConnector == Object)
        DragConnector = nullptr;
    if (ConnectFrom == Object)
        ConnectFrom = nullptr;
    if (ConnectTo == Object)
        ConnectTo = nullptr;
    return owned;
}

void TDGCanvas::IndexObject(TDGObject* Object)
{
    if (!Object->m_ModelObject)
        return;
    // The ID in use now is remembered, because the model object may get another one later and
    // UnindexObject must still find the entry under the old key.
    Object->m_IndexedID = ModelObjectID(Object->m_ModelObject);
    Object->m_Indexed = true;
    m_ByObjectID[Object->m_IndexedID].push_back(Object);
}

void TDGCanvas::UnindexObject(TDGObject* Object)
{
    if (!Object->m_Indexed)
        return;
    Object->m_Indexed = false;
    auto it = m_ByObjectID.find(Object->m_IndexedID);
    if (it == m_ByObjectID.end())
        return;
    auto& list = it.value();
    // Removes all entries of the object at once, so one that was indexed twice, by SetModelObject
    // and again on registering, leaves nothing behind.
    list.erase(std::remove(list.begin(), list.end(), Object), list.end());
    if (list.empty())
        m_ByObjectID.erase(it);
}

// Files the objects under their present IDs, which is needed after the IDs of model objects have
// changed.
void TDGCanvas::ReindexObjects()
{
    m_ByObjectID.clear();
    for (const auto& c : m_Controls)
        IndexObject(c.get());
    for (const auto& c : m_Connectors)
        IndexObject(c.get());
}

void TDGCanvas::GetControls(std::vector<TDGControl*>& List) const
{
    for (const auto& c : m_Controls)
        List.push_back(c.get());
}

int TDGCanvas::IndexOfControl(const TDGControl* Control) const
{
    for (int i = 0; i < int(m_Controls.size()); ++i)
        if (m_Controls[i].get() == Control)
            return i;
    return -1;
}

int TDGCanvas::IndexOfConnector(const TDGConnector* Connector) const
{
    for (int i = 0; i < int(m_Connectors.size()); ++i)
        if (m_Connectors[i].get() == Connector)
            return i;
    return -1;
}

void TDGCanvas::MoveControlInZOrder(TDGControl* Control, int NewIndex)
{
    const int from = IndexOfControl(Control);
    if (from < 0)
        return;
    // NewIndex is the place after the move: in A B C D, moving B to 3 gives A C D B. Values out of
    // range go to the nearest end. A higher index is painted later, so it lies further to the
    // front.
    NewIndex = std::clamp(NewIndex, 0, int(m_Controls.size()) - 1);
    std::unique_ptr<TDGControl> owned = std::move(m_Controls[from]);
    m_Controls.erase(m_Controls.begin() + from);
    m_Controls.insert(m_Controls.begin() + NewIndex, std::move(owned));
}

// ---- Lookups

TDGObject* TDGCanvas::FindControlByObjectID(int ID) const
{
    // Looks in the index instead of walking both lists. A control wins over a connector with the
    // same ID, and among several of a kind the one earliest in its list.
    const auto it = m_ByObjectID.constFind(ID);
    if (it == m_ByObjectID.constEnd())
        return nullptr;
    TDGObject* control = nullptr;
    TDGObject* connector = nullptr;
    int controlIndex = INT_MAX;
    int connectorIndex = INT_MAX;
    const bool several = it.value().size() > 1;
    for (TDGObject* o : it.value()) {
        // Entries are filed under the ID held at indexing time, so the current one is checked
        // again and outdated entries are passed over.
        if (ModelObjectID(o->m_ModelObject) != ID)
            continue;
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            // The place in the list costs a linear search, so it is looked up only when there is
            // something to choose between.
            const int index = several ? IndexOfControl(c) : 0;
            if (index < controlIndex) {
                controlIndex = index;
                control = o;
            }
        } else if (auto k = dynamic_cast<TDGConnector*>(o)) {
            const int index = several ? IndexOfConnector(k) : 0;
            if (index < connectorIndex) {
                connectorIndex = index;
                connector = o;
            }
        }
    }
    return control ? control : connector;
}

// Appends without clearing List, controls first. A model object shown more than once appears as
// often as it is shown.
void TDGCanvas::GetModelObjects(QList<TCRVNamedObject*>& List) const
{
    for (const auto& c : m_Controls)
        if (c->ModelObject())
            List.append(c->ModelObject());
    for (const auto& c : m_Connectors)
        if (c->ModelObject())
            List.append(c->ModelObject());
}

void TDGCanvas::GetSelectionWithConnectors(std::vector<TDGObject*>& List) const
{
    for (TDGObject* o : Selection->Objects())
        List.push_back(o);
    // A connector belongs with the selection when both its shapes are selected. Those already
    // selected themselves were added above and are left out here to avoid doubles.
    for (const auto& c : m_Connectors)
        if (c->FromControl() && c->ToControl() && Selection->Contains(c->FromControl()) &&
            Selection->Contains(c->ToControl()) && !Selection->Contains(c.get()))
            List.push_back(c.get());
}

void TDGCanvas::GetSelectedModelObjects(QList<TCRVNamedObject*>& List, bool WithoutConnections) const
{
    std::vector<TDGObject*> objects;
    GetSelectionWithConnectors(objects);
    for (TDGObject* o : objects) {
        TCRVNamedObject* m = o->ModelObject();
        if (!m || (WithoutConnections && IsModelConnection(m)))
            continue;
        List.append(m);
    }
}

void TDGCanvas::GetConnectorsOfControl(const TDGControl* Control, std::vector<TDGConnector*>& List) const
{
    for (TDGConnector* c : Control->m_Attached)
        List.push_back(c);
}

TDGObject* TDGCanvas::ObjectAtPoint(int X, int Y) const
{
    // Searches in the reverse of the painting order, so the object seen on top is found: ordinary
    // controls, then connectors, then background controls. Hidden connectors cannot be hit. X and
    // Y are zoomed pixels with the scroll added.
    for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it)
        if (!(*it)->IsBackground && (*it)->ContainsPoint(X, Y))
            return it->get();
    for (auto it = m_Connectors.rbegin(); it != m_Connectors.rend(); ++it)
        if (!(*it)->Hidden() && (*it)->ContainsPoint(X, Y))
            return it->get();
    for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it)
        if ((*it)->IsBackground && (*it)->ContainsPoint(X, Y))
            return it->get();
    return nullptr;
}

// ---- Fading

void TDGCanvas::ClearFading()
{
    for (const auto& c : m_Controls)
        c->SetFaded(false);
    for (const auto& c : m_Connectors)
        c->SetFaded(false);
}

void TDGCanvas::FadeAllExcept(const std::vector<TDGObject*>& List)
{
    QSet<const TDGObject*> kept;
    for (const TDGObject* o : List)
        kept.insert(o);
    for (const auto& c : m_Controls)
        c->SetFaded(!kept.contains(c.get()));
    // A connector stays bright when both of its shapes are kept; listing the connector itself has
    // no effect.
    for (const auto& c : m_Connectors)
        c->SetFaded(!(kept.contains(c->FromControl()) && kept.contains(c->ToControl())));
}

void TDGCanvas::SelectUnfadedControls()
{
    for (const auto& c : m_Controls)
        if (!c->Faded())
            Selection->Add(c.get());
}

void TDGCanvas::CollectRelatedControls(int Mode, const QString& FilterA, std::vector<TDGObject*>& Result,
                                       const QString& FilterB)
{
    // Mode 5 returns the selected controls as they are, without asking the model and without
    // doubles.
    if (Mode == 5) {
        for (TDGObject* o : Selection->Objects())
            if (dynamic_cast<TDGControl*>(o) && std::find(Result.begin(), Result.end(), o) == Result.end())
                Result.push_back(o);
        return;
    }
    QList<TCRVNamedObject*> all, selected, found;
    GetModelObjects(all);
    // The other modes work on model objects: what is selected, without connections, and what the
    // diagram shows go in, and the objects found are turned back into diagram objects by ID.
    GetSelectedModelObjects(selected, true);
    CollectObjectsForSelection(selected, all, Mode, FilterA, FilterB, found);
    for (TCRVNamedObject* m : found)
        if (TDGObject* o = FindControlByObjectID(ModelObjectID(m)))
            Result.push_back(o);
}

void TDGCanvas::SelectRelatedControls(int Mode, const QString& FilterA, bool ClearFirst,
                                      const QString& FilterB)
{
    if (Mode != 4 && Selection->Count() == 0)
        throw ECRVError(
            QStringLiteral("At least one object (entity, subcategory,...) must be selected to be able to "
                           "select related controls."));
    std::vector<TDGObject*> list;
    // The related objects are gathered before the selection is cleared, because the search starts
    // from it. Mode 4 is let through with nothing selected.
    CollectRelatedControls(Mode, FilterA, list, FilterB);
    if (ClearFirst)
        Selection->Clear();
    for (TDGObject* o : list)
        Selection->Add(o);
}

void TDGCanvas::HighlightRelatedControls(int Mode, const QString& FilterA, bool SelectThem,
                                         bool LeaveSelectedOut, const QString& FilterB)
{
    if (Mode != 4 && Selection->Count() == 0) {
        if (Mode == 5)
            throw ECRVError(
                QStringLiteral("At least one object (entity, subcategory,...) must be selected to be able "
                               "to highlight selected controls."));
        throw ECRVError(
            QStringLiteral("At least one object (entity, subcategory,...) must be selected to be able to "
                           "highlight related controls."));
    }
    std::vector<TDGObject*> list;
    CollectRelatedControls(Mode, FilterA, list, FilterB);
    // Adds the selected controls to the bright ones unless they are to be left out; those already
    // found are not repeated.
    if (!LeaveSelectedOut)
        for (const auto& c : m_Controls)
            if (Selection->Contains(c.get()) && std::find(list.begin(), list.end(), c.get()) == list.end())
                list.push_back(c.get());
    // The selection ends up empty unless SelectThem is set. MouseDown counts on this and adds the
    // clicked control again afterwards.
    Selection->Clear();
    FadeAllExcept(list);
    if (SelectThem)
        for (TDGObject* o : list)
            Selection->Add(o);
}

// ---- Geometry and view

void TDGCanvas::SetZoom(int Value)
{
    // A zoom outside 10 to 200 is ignored, not clamped, so the old one stays.
    if (Value < 10 || Value > 200)
        return;
    if (Value != m_Zoom) {
        // Handles are placed in zoomed pixels, so the objects are deselected at the old zoom and
        // selected again at the new one. The list is copied because Clear empties it.
        const std::vector<TDGObject*> selected = Selection->Objects();
        Selection->Clear();
        m_Zoom = Value;
        for (TDGObject* o : selected)
            Selection->Add(o);
        InvalidateWindow();
    }
    UpdateScrollRanges();
}

void TDGCanvas::UpdateScrollRanges()
{
    if (SurfaceLocked())
        return;
    // One scroll step is 10 units in pixels, so 5 at zoom 50, and never less than 1.
    ScrollIncrement = std::max(1, m_Zoom * 10 / 100);
    HorzScrollRange = MulDiv(m_DiagramWidth, m_Zoom, 100);
    VertScrollRange = MulDiv(m_DiagramHeight, m_Zoom, 100);
    if (m_View) {
        m_View->SetScrollRange(Qt::Horizontal, HorzScrollRange, ScrollIncrement);
        m_View->SetScrollRange(Qt::Vertical, VertScrollRange, ScrollIncrement);
    }
    // The view may have shifted its position to fit the new range, so the offsets are read back
    // from it.
    UpdateScrollOffsets();
}

void TDGCanvas::UpdateScrollOffsets()
{
    // While the canvas is locked, as during a paint, the offsets stay put, so one picture is not
    // drawn with two different positions.
    if (SurfaceLocked() || !m_View)
        return;
    // A hidden scroll bar counts as position 0, whatever value it still holds.
    ScrollX = m_View->ScrollBarVisible(Qt::Horizontal) ? m_View->ScrollPosition(Qt::Horizontal) : 0;
    ScrollY = m_View->ScrollBarVisible(Qt::Vertical) ? m_View->ScrollPosition(Qt::Vertical) : 0;
}

void TDGCanvas::SetDiagramWidth(int Value)
{
    // A width that would cut off existing content, shadows included, is refused without a message;
    // the old width stays in force.
    if (GetContentRight(false, true) > Value || SurfaceLocked())
        return;
    m_DiagramWidth = Value;
    UpdateScrollRanges();
    InvalidateWindow();
}

void TDGCanvas::SetDiagramHeight(int Value)
{
    if (GetContentBottom(false, true) > Value || SurfaceLocked())
        return;
    m_DiagramHeight = Value;
    UpdateScrollRanges();
    InvalidateWindow();
}

namespace {

// Stores a changed value and repaints the window when Repaint says so.
template <class T> void SetAndRepaint(T& Field, T Value, bool Repaint, TDGCanvas* Canvas)
{
    if (Field == Value)
        return;
    Field = Value;
    if (Repaint)
        Canvas->InvalidateWindow();
}

} // namespace

void TDGCanvas::SetBackgroundColor(TColor Value)
{
    SetAndRepaint(m_BackgroundColor, Value, true, this);
}

void TDGCanvas::SetShowGrid(bool Value)
{
    SetAndRepaint(m_ShowGrid, Value, true, this);
}

void TDGCanvas::SetShowPageBreaks(bool Value)
{
    SetAndRepaint(m_ShowPageBreaks, Value, true, this);
}

void TDGCanvas::SetGridSize(int Value)
{
    // The new size is stored in any case, but a repaint is worthwhile only while the grid is
    // drawn. The page setters below do the same with the page breaks.
    SetAndRepaint(m_GridSize, Value, m_ShowGrid, this);
}

void TDGCanvas::SetPageWidth(int Value)
{
    SetAndRepaint(m_PageWidth, Value, m_ShowPageBreaks, this);
}

void TDGCanvas::SetPageHeight(int Value)
{
    SetAndRepaint(m_PageHeight, Value, m_ShowPageBreaks, this);
}

void TDGCanvas::SetLandscape(bool Value)
{
    SetAndRepaint(m_Landscape, Value, m_ShowPageBreaks, this);
}

void TDGCanvas::SetPaperSize(quint8 Value)
{
    SetAndRepaint(m_PaperSize, Value, m_ShowPageBreaks, this);
}

void TDGCanvas::SetCustomPaperWidth(int Value)
{
    SetAndRepaint(m_CustomPaperWidth, Value, m_ShowPageBreaks, this);
}

void TDGCanvas::SetCustomPaperHeight(int Value)
{
    SetAndRepaint(m_CustomPaperHeight, Value, m_ShowPageBreaks, this);
}

int TDGCanvas::PaperWidthMM() const
{
    // Size 13 stands for the custom measure and has no table entry; larger numbers fall back to
    // entry 0 so that the table is not read past its end.
    if (m_PaperSize == 13)
        return m_CustomPaperWidth;
    return PaperWidths[m_PaperSize < 13 ? m_PaperSize : 0];
}

int TDGCanvas::PaperHeightMM() const
{
    if (m_PaperSize == 13)
        return m_CustomPaperHeight;
    return PaperHeights[m_PaperSize < 13 ? m_PaperSize : 0];
}

int TDGCanvas::PageWidthUnits() const
{
    // Landscape swaps width and height. In portrait a paper width of 210 gives 900 units.
    return RoundHalfEven((m_Landscape ? PaperHeightMM() : PaperWidthMM()) * 4.2857);
}

int TDGCanvas::PageHeightUnits() const
{
    return RoundHalfEven((m_Landscape ? PaperWidthMM() : PaperHeightMM()) * 4.2857);
}

// Works in units and moves towards 0: with a grid of 10, 47 becomes 40 and -3 becomes 0. Snapping
// needs the grid to be visible as well as switched on, and a grid size of 0 is ruled out before
// the division.
void TDGCanvas::SnapPoint(int& X, int& Y) const
{
    if (!m_ShowGrid || !m_SnapToGrid || m_GridSize <= 0)
        return;
    X -= X % m_GridSize;
    Y -= Y % m_GridSize;
}

void TDGCanvas::SnapRect(TRect& Rect) const
{
    if (!m_ShowGrid || !m_SnapToGrid)
        return;
    // Works in zoomed pixels, so the grid is zoomed first: 10 at zoom 150 is 15, and a left edge
    // at 47 moves to 45. The rectangle is shifted, not resized.
    const int g = MulDiv(m_GridSize, m_Zoom, 100);
    if (g <= 0)
        return;
    Rect = OffsetRect(Rect, -(Rect.Left % g), -(Rect.Top % g));
}

void TDGCanvas::ScrollToPoint(int X, int Y)
{
    if (!m_View)
        return;
    const QSize size = m_View->ClientSize();
    // Brings the point to the middle of the window: X 300 at zoom 200 in a window 400 wide asks
    // for position 400. The offsets are read back afterwards because the view may not go that far.
    m_View->SetScrollPosition(Qt::Horizontal, MulDiv(X, m_Zoom, 100) - size.width() / 2);
    m_View->SetScrollPosition(Qt::Vertical, MulDiv(Y, m_Zoom, 100) - size.height() / 2);
    UpdateScrollOffsets();
}

void TDGCanvas::ScrollIntoView(const TDGObject* Object)
{
    if (auto c = dynamic_cast<const TDGControl*>(Object))
        ScrollToPoint(c->Left, c->Top);
    else if (auto k = dynamic_cast<const TDGConnector*>(Object))
        ScrollToPoint(k->GetLeft(), k->GetTop());
}

// A control must lie wholly inside the window, while a connector is judged by the top left corner
// of its bounds, the same point ScrollIntoView goes to. Without a view the window size is 0 and
// nothing counts as visible.
bool TDGCanvas::IsObjectVisible(const TDGObject* Object) const
{
    const QSize size = WindowSize();
    const int left = MulDiv(ScrollPosition(Qt::Horizontal), 100, m_Zoom);
    const int top = MulDiv(ScrollPosition(Qt::Vertical), 100, m_Zoom);
    const int right = left + MulDiv(size.width(), 100, m_Zoom);
    const int bottom = top + MulDiv(size.height(), 100, m_Zoom);
    if (auto c = dynamic_cast<const TDGControl*>(Object))
        return c->Left > left && c->Top > top && c->GetRight() < right && c->GetBottom() < bottom;
    if (auto k = dynamic_cast<const TDGConnector*>(Object)) {
        const int x = k->GetLeft(), y = k->GetTop();
        return x > left && x < right && y > top && y < bottom;
    }
    return false;
}

void TDGCanvas::SelectObjectByID(int ID)
{
    TDGObject* o = FindControlByObjectID(ID);
    // An unknown ID leaves the current selection alone.
    if (!o)
        return;
    Selection->Clear();
    if (!IsObjectVisible(o))
        ScrollIntoView(o);
    Selection->Add(o);
}

QPoint TDGCanvas::GetVisibleCenter() const
{
    const QSize size = WindowSize();
    return QPoint(MulDiv(ScrollPosition(Qt::Horizontal) + size.width() / 2, 100, m_Zoom),
                  MulDiv(ScrollPosition(Qt::Vertical) + size.height() / 2, 100, m_Zoom));
}

void TDGCanvas::CenterControlBetween(TDGControl* Control, const TDGControl* A, const TDGControl* B)
{
    const QPoint a = A->GetCenter(), b = B->GetCenter();
    const int x = std::min(a.x(), b.x()) + std::abs(a.x() - b.x()) / 2;
    const int y = std::min(a.y(), b.y()) + std::abs(a.y() - b.y()) / 2;
    Control->SetBounds(x, y, Control->Width, Control->Height);
}

namespace {

// One extent over the counted controls and connectors: Low picks the smaller values.
int ContentExtent(const std::vector<std::unique_ptr<TDGControl>>& Controls,
                  const std::vector<std::unique_ptr<TDGConnector>>& Connectors, const TDGSelection& Selection,
                  bool SelectedOnly, bool Low, const std::function<int(const TDGControl&)>& ControlValue,
                  const std::function<int(const TDGConnector&)>& ConnectorValue, int ShadowAllowance)
{
    // Controls and connectors are measured apart because the shadow allowance belongs to the
    // controls. If nothing is counted the result is 0.
    bool haveControl = false, haveConnector = false;
    int controls = 0, connectors = 0;
    for (const auto& c : Controls) {
        if (SelectedOnly && !Selection.Contains(c.get()))
            continue;
        const int v = ControlValue(*c);
        controls = !haveControl ? v : (Low ? std::min(controls, v) : std::max(controls, v));
        haveControl = true;
    }
    for (const auto& k : Connectors) {
        // Connectors without points would bring in INT_MAX. With SelectedOnly a connector counts
        // when its From shape is selected.
        if (k->Points.empty() ||
            (SelectedOnly && !(k->FromControl() && Selection.Contains(k->FromControl()))))
            continue;
        const int v = ConnectorValue(*k);
        connectors = !haveConnector ? v : (Low ? std::min(connectors, v) : std::max(connectors, v));
        haveConnector = true;
    }
    if (!haveControl && !haveConnector)
        return 0;
    if (!haveControl)
        return connectors;
    if (Low)
        return haveConnector ? std::min(controls, connectors) : controls;
    // A connector that reaches as far as the controls sets the edge and gets no allowance;
    // otherwise the shadow is added to the controls' edge.
    if (haveConnector && connectors >= controls)
        return connectors;
    return controls + ShadowAllowance;
}

} // namespace

int TDGCanvas::GetContentLeft(bool SelectedOnly) const
{
    return ContentExtent(
        m_Controls, m_Connectors, *Selection, SelectedOnly, true, [](const TDGControl& c) { return c.Left; },
        [](const TDGConnector& k) { return k.GetLeft(); }, 0);
}

int TDGCanvas::GetContentTop(bool SelectedOnly) const
{
    return ContentExtent(
        m_Controls, m_Connectors, *Selection, SelectedOnly, true, [](const TDGControl& c) { return c.Top; },
        [](const TDGConnector& k) { return k.GetTop(); }, 0);
}

int TDGCanvas::GetContentRight(bool SelectedOnly, bool WithShadow) const
{
    return ContentExtent(
        m_Controls, m_Connectors, *Selection, SelectedOnly, false,
        [](const TDGControl& c) { return c.GetRight(); }, [](const TDGConnector& k) { return k.GetRight(); },
        WithShadow ? 4 : 0);
}

int TDGCanvas::GetContentBottom(bool SelectedOnly, bool WithShadow) const
{
    return ContentExtent(
        m_Controls, m_Connectors, *Selection, SelectedOnly, false,
        [](const TDGControl& c) { return c.GetBottom(); },
        [](const TDGConnector& k) { return k.GetBottom(); }, WithShadow ? 4 : 0);
}

int TDGCanvas::GetContentWidth(bool SelectedOnly, bool WithShadow) const
{
    return GetContentRight(SelectedOnly, WithShadow) - GetContentLeft(SelectedOnly);
}

int TDGCanvas::GetContentHeight(bool SelectedOnly, bool WithShadow) const
{
    return GetContentBottom(SelectedOnly, WithShadow) - GetContentTop(SelectedOnly);
}

// Lists the page cells that hold content, as sorted "column,row" texts without doubles. Both cell
// sizes must be above 0, or the list comes back empty.
void TDGCanvas::GetUsedPageCells(QStringList& Cells, int CellWidth, bool SelectedOnly, int CellHeight) const
{
    Cells.clear();
    if (CellWidth <= 0 || CellHeight <= 0)
        return;
    for (const auto& c : m_Controls)
        if (!SelectedOnly || Selection->Contains(c.get()))
            c->AddCornerCells(Cells, CellWidth, CellHeight);
    auto corners = [&](const TDGControl* c) {
        QStringList cells;
        const_cast<TDGControl*>(c)->AddCornerCells(cells, CellWidth, CellHeight);
        std::vector<QPoint> points;
        for (const QString& cell : cells) {
            // Takes the "column,row" text from AddCornerCells apart again, so a change of that
            // format has to be made here too.
            const QStringList parts = cell.split(QLatin1Char(','));
            points.emplace_back(parts[0].toInt(), parts[1].toInt());
        }
        return points;
    };
    for (const auto& k : m_Connectors) {
        const TDGControl* from = k->FromControl();
        const TDGControl* to = k->ToControl();
        if (!from || !to)
            continue;
        if (SelectedOnly && !(Selection->Contains(from) && Selection->Contains(to)))
            continue;
        const std::vector<QPoint> a = corners(from), b = corners(to);
        // The line's path is not examined; instead the whole block of cells between the corner
        // cells of both shapes is taken. From "0,0" to "2,1" that makes six cells.
        for (const QPoint& pa : a)
            for (const QPoint& pb : b)
                for (int x = std::min(pa.x(), pb.x()); x <= std::max(pa.x(), pb.x()); ++x)
                    for (int y = std::min(pa.y(), pb.y()); y <= std::max(pa.y(), pb.y()); ++y)
                        AddSortedUnique(Cells, QString::number(x) + QLatin1Char(',') + QString::number(y));
    }
}

// ---- Connector ends

int TDGCanvas::FindFreeAttachPosition(std::vector<int> Used)
{
    // An empty side gives the middle. With one end in use the answer is a quarter mark on its
    // other side: 5000 gives 2500 and 3000 gives 7500.
    if (Used.empty())
        return 5000;
    if (Used.size() == 1)
        return Used[0] < 5000 ? 7500 : 2500;
    std::sort(Used.begin(), Used.end());
    std::vector<int> gaps;
    // Gap k lies before Used[k], and the last one lies after the final entry. The first of the
    // largest gaps is halved: 4000 and 6000 leave 4000, 2000 and 4000, so the answer is 2000.
    gaps.push_back(Used[0]);
    for (size_t i = 0; i + 1 < Used.size(); ++i)
        gaps.push_back(Used[i + 1] - Used[i]);
    gaps.push_back(10000 - Used.back());
    const size_t k = size_t(std::max_element(gaps.begin(), gaps.end()) - gaps.begin());
    const int half = RoundHalfEven(gaps[k] / 2.0);
    return k + 1 < gaps.size() ? Used[k] - half : Used.back() + half;
}

// Finds a free place on one side of a shape and stores it as the connector's relative position;
// the path itself changes at the next Reroute. Shapes are compared by the name of their model
// object.
void TDGCanvas::PlaceConnectorEnd(TDGConnector* Connector, TDGControl* Control, int Side)
{
    if (!Connector || !Control)
        return;
    const QString name = ModelObjectName(Control->ModelObject());
    // Along the top and bottom, sides 3 and 2, ends are spread in X; along the left and right they
    // are spread in Y.
    const bool across = Side == 2 || Side == 3;
    auto nameOf = [](const TDGControl* c) { return c ? ModelObjectName(c->ModelObject()) : QString(); };
    std::vector<int> used;
    for (TDGConnector* other : Control->m_Attached) {
        if (other == Connector || other->GetObjectID() == Connector->GetObjectID())
            continue;
        if (nameOf(other->FromControl()) == name && other->FromSide == Side)
            used.push_back(across ? other->FromRelX : other->FromRelY);
        else if (nameOf(other->ToControl()) == name && other->ToSide == Side)
            used.push_back(across ? other->ToRelX : other->ToRelY);
    }
    const int position = FindFreeAttachPosition(used);
    if (nameOf(Connector->FromControl()) == name && Connector->FromSide == Side)
        (across ? Connector->FromRelX : Connector->FromRelY) = position;
    else if (nameOf(Connector->ToControl()) == name && Connector->ToSide == Side)
        (across ? Connector->ToRelX : Connector->ToRelY) = position;
}

void TDGCanvas::PlaceConnectorEnds(TDGConnector* Connector)
{
    PlaceConnectorEnd(Connector, Connector->FromControl(), Connector->FromSide);
    PlaceConnectorEnd(Connector, Connector->ToControl(), Connector->ToSide);
}

void TDGCanvas::GetConnectorsOnSide(const TDGControl* Control, int Side,
                                    std::vector<TDGConnector*>& List) const
{
    for (TDGConnector* c : Control->m_Attached)
        if (c->SideAt(Control) == Side)
            List.push_back(c);
}

// Shares out the connector ends evenly about the middle of one side. They are ordered by where the
// other shapes lie, so that neighbouring lines do not cross needlessly. Just the relative values
// change, so the connectors still have to be rerouted.
void TDGCanvas::SpreadConnectorEnds(TDGControl* Control, int Side)
{
    std::vector<TDGConnector*> connectors;
    GetConnectorsOnSide(Control, Side, connectors);
    const int n = int(connectors.size());
    if (n == 0)
        return;
    const bool across = Side == 2 || Side == 3;
    std::vector<std::pair<QString, TDGConnector*>> keyed;
    for (TDGConnector* c : connectors) {
        const TDGControl* other = c->FromControl() == Control ? c->ToControl() : c->FromControl();
        const int position = other ? (across ? other->Left : other->Top) : 0;
        // The position is padded to ten digits so that comparing texts follows the numbers: 45
        // becomes "0000000045" and sorts before 120. The object ID separates equal positions.
        keyed.emplace_back(QStringLiteral("%1").arg(position, 10, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                               QString::number(c->GetObjectID()),
                           c);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int step = 0, start = 5000;
    if (n > 1) {
        // Ends lie 1000 apart, or closer when many share the side. Three get 4000, 5000 and 6000.
        // For four, the start is moved by a further half step and they get 3500, 4500, 5500 and
        // 6500.
        step = std::min(1000, 10000 / (n - 1));
        start = 5000 - ((n - 1) / 2) * step;
        if ((n - 1) % 2 == 1)
            start -= step / 2;
    }
    for (int i = 0; i < n; ++i) {
        TDGConnector* c = keyed[i].second;
        const int value = start + i * step;
        if (c->FromControl() == Control)
            (across ? c->FromRelX : c->FromRelY) = value;
        else
            (across ? c->ToRelX : c->ToRelY) = value;
    }
}

void TDGCanvas::SpreadAllConnectorEnds(TDGControl* Control)
{
    for (int side = 0; side < 4; ++side)
        SpreadConnectorEnds(Control, side);
}

// Suggests where the middle segment can run between the two ends, away from the positions in Used.
// A result of 0 means there is no suggestion and the segment should stay where it is.
int TDGCanvas::FindFreeMiddlePosition(const TDGConnector* Connector, std::vector<int> Used)
{
    if (Connector->Points.size() < 4)
        return 0;
    const bool vertical = Connector->FromSide == 2 || Connector->FromSide == 3;
    const int a = vertical ? Connector->Points[0].Y : Connector->Points[0].X;
    const int b = vertical ? Connector->Points[3].Y : Connector->Points[3].X;
    const int lo = std::min(a, b), hi = std::max(a, b);
    // Segments that run outside the stretch between the ends are no hindrance and would produce
    // negative gaps.
    Used.erase(std::remove_if(Used.begin(), Used.end(), [&](int v) { return v < lo || v > hi; }), Used.end());
    if (Used.empty())
        return 0;
    std::sort(Used.begin(), Used.end());
    std::vector<int> gaps;
    gaps.push_back(Used[0] - lo);
    for (size_t i = 0; i + 1 < Used.size(); ++i)
        gaps.push_back(Used[i + 1] - Used[i]);
    gaps.push_back(hi - Used.back());
    // With ends at 100 and 300 and one segment at 200, both gaps are 100; the first wins and the
    // result is 150.
    const size_t k = size_t(std::max_element(gaps.begin(), gaps.end()) - gaps.begin());
    const int half = RoundHalfEven(gaps[k] / 2.0);
    return k + 1 < gaps.size() ? Used[k] - half : Used.back() + half;
}

void TDGCanvas::PlaceMiddleSegment(TDGConnector* Connector)
{
    TDGControl* start = Connector->FromControl();
    if (!start || Connector->Points.size() < 2)
        return;
    const bool across = Connector->FromSide == 2 || Connector->FromSide == 3;
    std::vector<int> used;
    for (TDGConnector* other : start->m_Attached) {
        if (other == Connector || other->GetObjectID() == Connector->GetObjectID() ||
            other->Points.size() < 2)
            continue;
        // Only connectors that leave the shared shape on the same axis run parallel in the middle
        // and can cover each other; others are not compared.
        const bool otherAcross = other->FromSide == 2 || other->FromSide == 3;
        if (!across && !otherAcross)
            used.push_back(other->Points[1].X);
        else if (across && otherAcross)
            used.push_back(other->Points[1].Y);
    }
    if (used.empty())
        return;
    const int position = FindFreeMiddlePosition(Connector, used);
    if (position == 0)
        return;
    // Moving the second point is enough, since squaring in ComputeEndPoints lines the third up
    // with it. The change shows after a reroute.
    if (across)
        Connector->Points[1].Y = position;
    else
        Connector->Points[1].X = position;
}

void TDGCanvas::PlaceMiddleSegments(const std::vector<TDGConnector*>& List)
{
    for (TDGConnector* c : List)
        PlaceMiddleSegment(c);
}

// Follows connectors outwards for Depth steps, staying within Allowed. Result also marks what has
// been visited, which stops circles. Control itself is not recorded, so a neighbour can lead back
// to it; put it in Result beforehand if it must not be added.
void TDGCanvas::CollectNeighbours(TDGControl* Control, int Depth, std::vector<TDGControl*>& Result,
                                  const std::vector<TDGControl*>& Allowed) const
{
    if (Depth <= 0)
        return;
    const std::vector<TDGConnector*> connectors = Control->m_Attached;
    for (TDGConnector* c : connectors) {
        TDGControl* other = c->FromControl() == Control ? c->ToControl() : c->FromControl();
        if (!other || std::find(Allowed.begin(), Allowed.end(), other) == Allowed.end() ||
            std::find(Result.begin(), Result.end(), other) != Result.end())
            continue;
        Result.push_back(other);
        CollectNeighbours(other, Depth - 1, Result, Allowed);
    }
}

// ---- Painting

void TDGCanvas::PaintObjects(QPainter& Canvas, const TRect& Rect, int Zoom, bool WithBackgroundControls,
                             bool SelectedOnly, bool WithShadows, bool CheckRect, int OffsetY, int OffsetX)
{
    QSet<const TDGObject*> chosen;
    if (SelectedOnly) {
        std::vector<TDGObject*> objects;
        GetSelectionWithConnectors(objects);
        for (const TDGObject* o : objects)
            chosen.insert(o);
        // With SelectedOnly the chosen set already decides what is drawn, so selected background
        // controls are let through whatever the caller asked for.
        WithBackgroundControls = true;
    }
    auto counts = [&](const TDGObject* o) { return !SelectedOnly || chosen.contains(o); };
    if (WithBackgroundControls)
        for (const auto& c : m_Controls)
            if (c->IsBackground && counts(c.get()))
                c->PaintIfVisible(Canvas, Rect, OffsetX, Zoom, OffsetY, CheckRect);
    if (WithShadows)
        for (const auto& c : m_Controls)
            if (counts(c.get()) && (!CheckRect || RectsNear(c->GetWindowRect(), Rect)))
                c->PaintShadow(Canvas, OffsetX, Zoom, OffsetY);
    for (const auto& k : m_Connectors)
        if (counts(k.get()))
            k->PaintIfVisible(Canvas, Rect, OffsetX, Zoom, OffsetY, CheckRect);
    for (const auto& c : m_Controls)
        if (!c->IsBackground && counts(c.get()))
            c->PaintIfVisible(Canvas, Rect, OffsetX, Zoom, OffsetY, CheckRect);
}

void TDGCanvas::PaintWindow(QPainter& Canvas, const TRect& UpdateRect)
{
    // A paint request that arrives while another is under way, or while the canvas is locked
    // otherwise, is dropped.
    if (SurfaceLocked())
        return;
    // Released however the paint ends: a paint that failed must not leave the canvas locked,
    // which would leave every later exposed area unpainted.
    struct TPaintLock
    {
        int& Count;
        explicit TPaintLock(int& Value) : Count(++Value) {}
        ~TPaintLock() { --Count; }
    } lock(m_LockCount);
    const TRect rect = NormalizeRect(UpdateRect);
    Canvas.fillRect(rect.ToQRect(), ColorToQColor(m_BackgroundColor));
    // Not for the fill above: PaintShadow derives its colour from the brush it finds here.
    Canvas.setBrush(ColorToQColor(m_BackgroundColor));
    PaintRect(Canvas, rect, 0, 0);
}

// Draws the layers in turn: grid, page breaks, objects, handles, then the marks of a mouse action
// on top. X and Y shift the picture further than the scroll position does. Offsets go to
// PaintObjects and the selection with Y first.
void TDGCanvas::PaintRect(QPainter& Canvas, const TRect& Rect, int X, int Y)
{
    const int offsetX = X + ScrollX;
    const int offsetY = Y + ScrollY;
    PaintGrid(Canvas, Rect, offsetX, offsetY);
    PaintPageBreaks(Canvas, Rect, offsetX, offsetY);
    PaintObjects(Canvas, Rect, m_Zoom, true, false, true, true, offsetY, offsetX);
    Selection->Paint(Canvas, Rect, offsetY, offsetX);
    if (!RectIsEmpty(m_RubberBandRect)) {
        SaveCanvasState(Canvas);
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        pen.setWidth(0);
        Canvas.setPen(pen);
        Canvas.setBrush(Qt::NoBrush);
        const TRect r = OffsetRect(m_RubberBandRect, -offsetX, -offsetY);
        // Qt draws an outline one pixel beyond the given width and height, so one is taken off to
        // stay within the rectangle that gets invalidated.
        Canvas.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        RestoreCanvasState(Canvas);
    }
    if (m_ConnectMode && ConnectFrom) {
        SaveCanvasState(Canvas);
        Canvas.setPen(QPen(Qt::black, 0));
        // Both mouse points include the scroll position, which is why the offsets are subtracted
        // to get back to the window.
        Canvas.drawLine(MouseDownPoint.x() - offsetX, MouseDownPoint.y() - offsetY, MousePoint.x() - offsetX,
                        MousePoint.y() - offsetY);
        RestoreCanvasState(Canvas);
    }
    if (OnAfterPaint)
        OnAfterPaint(this);
}

void TDGCanvas::PaintGrid(QPainter& Canvas, const TRect& Rect, int OffsetX, int OffsetY)
{
    if (!m_ShowGrid)
        return;
    const int g = MulDiv(m_GridSize, m_Zoom, 100);
    if (g <= 0)
        return;
    const int w = MulDiv(m_DiagramWidth, m_Zoom, 100);
    const int h = MulDiv(m_DiagramHeight, m_Zoom, 100);
    // Limits the work to grid columns within Rect and the diagram. With a spacing of 20, ScrollX
    // 50 and a Rect from 0 to 200, columns 2 to 13 are covered, if the diagram is that wide.
    const int i0 = (ScrollX + Rect.Left) / g, i1 = std::min((ScrollX + Rect.Right) / g + 1, w / g);
    const int j0 = (ScrollY + Rect.Top) / g, j1 = std::min((ScrollY + Rect.Bottom) / g + 1, h / g);
    if (i1 < i0 || j1 < j0)
        return;
    SaveCanvasState(Canvas);
    const QColor color = ColorToQColor(GridColor);
    // One 2 x 2 dot at every grid point, drawn as a tiled pattern so a dense grid stays cheap.
    const QRect area(i0 * g - OffsetX, j0 * g - OffsetY, (i1 - i0) * g + 2, (j1 - j0) * g + 2);
    // Dots 2 pixels wide at a spacing of 2 or less touch one another, so a plain fill gives the
    // same picture.
    if (g <= 2) {
        Canvas.fillRect(area, color);
    } else {
        QPixmap tile(g, g);
        tile.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is made into a brush; a pixmap
            // should not be used while it is being painted on.
            QPainter p(&tile);
            p.fillRect(0, 0, 2, 2, color);
        }
        QBrush brush(tile);
        // Ties the pattern to the diagram's corner. Without it the dots would stay fixed to the
        // window while scrolling and miss the grid points.
        Canvas.setBrushOrigin(-OffsetX, -OffsetY);
        Canvas.fillRect(area, brush);
    }
    RestoreCanvasState(Canvas);
}

void TDGCanvas::PaintPageBreaks(QPainter& Canvas, const TRect& Rect, int OffsetX, int OffsetY)
{
    if (!m_ShowPageBreaks)
        return;
    const int pw = PageWidthUnits(), ph = PageHeightUnits();
    if (pw <= 0 || ph <= 0)
        return;
    SaveCanvasState(Canvas);
    const QColor color = ColorToQColor(GridColor);
    const int columns = m_DiagramWidth / pw, rows = m_DiagramHeight / ph;
    auto divider = [&](TRect r, bool vertical) {
        r = ScaledRect(NormalizeRect(r), m_Zoom);
        if (!RectsNear(OffsetRect(r, -ScrollX, -ScrollY), Rect))
            return;
        // Scaling one unit can give no pixel at a low zoom or two at 200, so the line is set to
        // exactly one pixel afterwards.
        if (vertical)
            r.Right = r.Left + 1;
        else
            r.Bottom = r.Top + 1;
        Canvas.fillRect(OffsetRect(r, -OffsetX, -OffsetY).ToQRect(), color);
    };
    // Starts at 1 because the diagram's own edge is no page break. A diagram 2000 wide with pages
    // of 900 gets lines at 900 and 1800.
    for (int i = 1; i <= columns; ++i)
        divider(MakeRect(i * pw, 0, i * pw + 1, m_DiagramHeight), true);
    for (int j = 1; j <= rows; ++j)
        divider(MakeRect(0, j * ph, m_DiagramWidth, j * ph + 1), false);
    RestoreCanvasState(Canvas);
}

// ---- Editing

void TDGCanvas::SetConnectMode(bool Value)
{
    if (m_ConnectMode == Value)
        return;
    m_ConnectMode = Value;
    // Entering and leaving both start clean, so no half-drawn connection is carried over. The
    // event comes last and finds the state already reset.
    ConnectFrom = nullptr;
    ConnectTo = nullptr;
    SetConnectLineRect(TRect());
    if (OnConnectModeChange)
        OnConnectModeChange(this);
}

void TDGCanvas::SelectInRect(const TRect& Rect)
{
    // Shapes must lie wholly inside Rect, given in zoomed pixels. They are gathered first because
    // adding to the selection can run handlers, which might change m_Controls during the walk.
    std::vector<TDGControl*> inside;
    for (const auto& c : m_Controls) {
        const TRect r = c->GetZoomedRect();
        if (r.Left >= Rect.Left && r.Right <= Rect.Right && r.Top >= Rect.Top && r.Bottom <= Rect.Bottom)
            inside.push_back(c.get());
    }
    for (TDGControl* c : inside)
        Selection->Add(c);
}

TDGControl* TDGCanvas::ConnectableControlAt(int X, int Y) const
{
    // Looks at the topmost object alone: one that takes no connectors hides a suitable shape
    // beneath it.
    auto c = dynamic_cast<TDGControl*>(ObjectAtPoint(X, Y));
    return c && c->AcceptsConnectors ? c : nullptr;
}

void TDGCanvas::SetCursor(Qt::CursorShape Shape)
{
    if (m_Cursor == Shape)
        return;
    m_Cursor = Shape;
    if (m_View)
        m_View->SetCursorShape(Shape);
}

// Finds out what a press at this point would grab and shows the matching cursor. ActiveHandle set
// here is what makes MouseDown start a resize. This works for a single selected object; with
// several, no handle is offered.
void TDGCanvas::UpdateCursor(int X, int Y)
{
    Selection->ActiveHandle = 0;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (Selection->Count() == 1) {
        TDGObject* o = Selection->Object(0);
        if (dynamic_cast<TDGControl*>(o)) {
            Selection->ActiveHandle = quint8(Selection->HandleAt(X, Y));
            shape = GrabHandleCursor(Selection->ActiveHandle);
        } else if (auto k = dynamic_cast<TDGConnector*>(o)) {
            k->HitSegment(X, Y);
            shape = ConnectorPointCursor(k->DragOrientation);
        }
    }
    SetCursor(shape);
}

void TDGCanvas::SetTrackedRect(TRect& Field, const TRect& Rect)
{
    // Normalised so that a drag up or to the left works as well. The old and the new area are both
    // invalidated, which wipes the previous mark.
    const TRect normalized = NormalizeRect(Rect);
    if (normalized == Field)
        return;
    auto invalidate = [&](const TRect& r) {
        // Compared with TRect() rather than tested for emptiness: a level connection line has
        // height 0 but still needs its repaint, which the margin of 1 makes possible.
        if (!(r == TRect()))
            InvalidateWindowRect(OffsetRect(InflateRect(r, 1), -ScrollX, -ScrollY));
    };
    invalidate(Field);
    Field = normalized;
    invalidate(Field);
}

void TDGCanvas::SetRubberBandRect(const TRect& Rect)
{
    SetTrackedRect(m_RubberBandRect, Rect);
}

void TDGCanvas::SetConnectLineRect(const TRect& Rect)
{
    SetTrackedRect(m_ConnectLineRect, Rect);
}

// Decides by priority what a press begins: right click, panning, handle, insertion, double click,
// empty space, connector, control. Each branch leaves the state that MouseMove and MouseUp pick up
// again. X and Y are window pixels; p adds the scroll position.
void TDGCanvas::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const QPoint p(X + ScrollX, Y + ScrollY);
    MouseDownPoint = p;
    const bool shift = Shift.testFlag(Qt::ShiftModifier);
    if (!shift && Shift.testFlag(Qt::ControlModifier)) {
        PanByCtrl = true;
        StartPanMode();
    }
    auto mouseDown = [this](TDGObject* Object) {
        if (OnObjectMouseDown)
            OnObjectMouseDown(Object);
    };
    if (Button == Qt::RightButton) {
        if (OnObjectRightClick)
            OnObjectRightClick(ObjectAtPoint(p.x(), p.y()));
        mouseDown(nullptr);
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    // PanState 1 is ready to pan and 2 is panning; the left button leads from one to the other.
    if (PanState == 1) {
        PanState = 2;
        if (OnPanning)
            OnPanning(this, 0);
        // The anchor is scroll position plus mouse position, so MouseMove gets the new scroll
        // position by subtracting the mouse: 100 + 40 is 140, and with the mouse at 30 it scrolls
        // to 110.
        m_PanAnchor = QPoint(ScrollPosition(Qt::Horizontal) + X, ScrollPosition(Qt::Vertical) + Y);
        return;
    }
    // Checked before looking for objects, so a handle can be grabbed even where another object
    // lies under it.
    if (Selection->ActiveHandle != 0) {
        Resizing = true;
        Selection->ResizePoint = p;
        mouseDown(nullptr);
        return;
    }
    if (m_InsertMode) {
        if (OnInsertObject)
            OnInsertObject(this);
        SetInsertMode(false);
        mouseDown(nullptr);
        return;
    }
    TDGObject* o = ObjectAtPoint(p.x(), p.y());
    // DblClick merely sets a flag; the double click is carried out by the next left press that
    // gets this far, when the object under the mouse is known.
    if (PendingDblClick) {
        SetConnectMode(false);
        PendingDblClick = false;
        if (OnObjectDblClick)
            OnObjectDblClick(o);
        mouseDown(o);
        return;
    }
    // A press on empty space drops selection and fading, even with Shift, and starts the rubber
    // band.
    if (!o) {
        SetConnectMode(false);
        Selection->Clear();
        ClearFading();
        RubberBanding = true;
        mouseDown(nullptr);
        return;
    }
    mouseDown(o);
    if (auto k = dynamic_cast<TDGConnector*>(o)) {
        if (m_ConnectMode)
            return;
        if (!Selection->Contains(k)) {
            Selection->Clear();
            Selection->Add(k);
        }
        if (OnBeforeConnectorChange)
            OnBeforeConnectorChange(k);
        // Picks the segment that DragSegment will move. The event above comes first, while the
        // connector is still unchanged.
        k->HitSegment(p.x(), p.y());
        DragConnector = k;
        return;
    }
    auto c = dynamic_cast<TDGControl*>(o);
    if (!c)
        return;
    if (m_ConnectMode) {
        if (c->AcceptsConnectors)
            ConnectFrom = c;
        return;
    }
    if (HighlightOnClick) {
        if (!shift) {
            Selection->Clear();
            Selection->Add(c);
        }
        // With Shift on an empty selection there is nothing to relate to.
        if (Selection->Count() > 0)
            HighlightRelatedControls(HighlightMode, QString(), false, true, QString());
    }
    // A control already selected keeps the whole selection, so that a group can be dragged by any
    // of its members. After highlighting, which empties the selection, this is where the clicked
    // control returns to it.
    if (!Selection->Contains(c)) {
        if (!shift)
            Selection->Clear();
        Selection->Add(c);
    } else if (shift) {
        Selection->Remove(c);
    }
    DragControl = c;
    Selection->StartDrag(p.x(), p.y());
}

// Continues what MouseDown began. The branches exclude one another, so the first state that
// applies gets the movement, and the cursor is updated only when no action is running.
void TDGCanvas::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Shift);
    const QPoint p(X + ScrollX, Y + ScrollY);
    MousePoint = p;
    if (m_InsertMode)
        return;
    if (PanState == 2) {
        if (m_View) {
            m_View->SetScrollPosition(Qt::Horizontal, m_PanAnchor.x() - X);
            m_View->SetScrollPosition(Qt::Vertical, m_PanAnchor.y() - Y);
        }
        if (OnPanning)
            OnPanning(this, 1);
        // Taken anew from the position really reached. If the view stopped at its end, turning the
        // mouse round scrolls back at once instead of first making up the surplus.
        m_PanAnchor = QPoint(ScrollPosition(Qt::Horizontal) + X, ScrollPosition(Qt::Vertical) + Y);
        return;
    }
    if (PanState != 0)
        return;
    if (m_ConnectMode) {
        if (ConnectFrom)
            SetConnectLineRect(MakeRect(MouseDownPoint.x(), MouseDownPoint.y(), p.x(), p.y()));
    } else if (Resizing) {
        Selection->ResizeByHandle(p.x(), p.y());
        // Moved on after the call, so the next movement is measured from here.
        Selection->ResizePoint = p;
    } else if (DragControl) {
        Selection->DragTo(p.x(), p.y());
    } else if (DragConnector) {
        DragConnector->DragSegment(p.x(), p.y());
        Selection->UpdateConnectorHandles(DragConnector);
    } else if (RubberBanding) {
        SetRubberBandRect(MakeRect(MouseDownPoint.x(), MouseDownPoint.y(), p.x(), p.y()));
    } else if (!HighlightOnClick) {
        UpdateCursor(p.x(), p.y());
    }
}

void TDGCanvas::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Selection->ActiveHandle = 0;
    // Panning begun with Ctrl ends with the button, whereas panning switched on otherwise goes
    // back to being ready for the next press.
    if (PanByCtrl) {
        PanByCtrl = false;
        EndPanMode();
        return;
    }
    if (PanState == 2) {
        StartPanMode();
        if (OnPanning)
            OnPanning(this, 2);
        return;
    }
    const QPoint p(X + ScrollX, Y + ScrollY);
    if (m_ConnectMode && ConnectFrom) {
        ConnectTo = ConnectableControlAt(p.x(), p.y());
        // OnConnect finds both shapes in ConnectFrom and ConnectTo, so it has to run before
        // SetConnectMode clears them. Released over nothing suitable, the mode ends without a
        // connection.
        if (ConnectTo && OnConnect)
            OnConnect(this);
        SetConnectMode(false);
        return;
    }
    if (Resizing) {
        Resizing = false;
        // The shape's connectors are rerouted once, when the resize is finished.
        if (Selection->Count() > 0)
            if (auto c = dynamic_cast<TDGControl*>(Selection->Object(0)))
                c->UpdateConnectors();
    }
    if (RubberBanding) {
        RubberBanding = false;
        // The rectangle is used before it is reset, and resetting it also wipes the mark from the
        // window.
        SelectInRect(m_RubberBandRect);
        SetRubberBandRect(TRect());
    }
    if (DragControl) {
        DragControl = nullptr;
        Selection->EndDrag();
        // The event is raised before Drop and just when the mouse has left its starting point, so
        // a simple click is not reported as a move.
        if (p != MouseDownPoint && OnBeforeMoveSelection)
            OnBeforeMoveSelection(Selection.get());
        Selection->Drop(p.x(), p.y());
    }
    if (DragConnector) {
        // The field is cleared before the event, so a handler that deletes the connector or starts
        // something new finds no drag in progress.
        TDGConnector* k = DragConnector;
        DragConnector = nullptr;
        if (OnConnectorChanged)
            OnConnectorChanged(k);
    }
}

void TDGCanvas::DblClick()
{
    PendingDblClick = true;
}

// Arrow keys move the selection by one pixel, or with Ctrl by the grid size. A held key repeats
// this call, but OnBeforeMoveSelection is raised just once, until KeyUp clears KeyMoving.
void TDGCanvas::KeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    const int step = Shift.testFlag(Qt::ControlModifier) ? m_GridSize : 1;
    const bool arrow =
        Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down;
    if (!arrow)
        return;
    if (!KeyMoving) {
        if (OnBeforeMoveSelection)
            OnBeforeMoveSelection(Selection.get());
        KeyMoving = true;
    }
    switch (Key) {
    case Qt::Key_Left:
        Selection->MoveBy(-step, 0);
        break;
    case Qt::Key_Up:
        Selection->MoveBy(0, -step);
        break;
    case Qt::Key_Right:
        Selection->MoveBy(step, 0);
        break;
    case Qt::Key_Down:
        Selection->MoveBy(0, step);
        break;
    default:
        break;
    }
}

void TDGCanvas::KeyUp(int Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Key);
    Q_UNUSED(Shift);
    KeyMoving = false;
}

// Measures text in unzoomed pixels with two stores: finished sizes by font and text, and font
// metrics by font. Colour is not part of the keys because it does not affect the size.
QSize TDGCanvas::TextSize(const TFont& Font, const QString& Text) const
{
    // The key is built from the parts without joining texts: this runs for every line of every shape.
    const TDGTextSizeKey sizeKey{Font.Name(), Text, Font.Size(), int(Font.Style()), int(Font.Pitch())};
    if (const auto known = m_TextSizes.constFind(sizeKey); known != m_TextSizes.cend())
        return *known;
    const QString key = Font.Name() + QLatin1Char('|') + QString::number(Font.Size()) + QLatin1Char('|') +
                        QString::number(Font.Style()) + QLatin1Char('|') + QString::number(int(Font.Pitch()));
    auto it = m_Metrics.find(key);
    if (it == m_Metrics.end())
        it = m_Metrics.insert(key, std::make_shared<QFontMetrics>(DGQFont(Font)));
    const QFontMetrics& metrics = *it.value();
    int width = 0, lines = 0;
    qsizetype start = 0;
    // Counts lines by line feed and drops a carriage return before it: "ab", return, feed, "cd" is
    // two lines. An empty text still counts as one line, and a closing line feed adds another.
    for (;;) {
        const qsizetype end = Text.indexOf(QLatin1Char('\n'), start);
        QStringView line = QStringView(Text).mid(start, end < 0 ? -1 : end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        width = std::max(width, metrics.horizontalAdvance(line.toString()));
        ++lines;
        if (end < 0)
            break;
        start = end + 1;
    }
    // Bounded, so a long session of edits does not keep every text it ever measured.
    if (m_TextSizes.size() >= 200000)
        m_TextSizes.clear();
    return *m_TextSizes.insert(sizeKey, QSize(width, lines * metrics.height()));
}
