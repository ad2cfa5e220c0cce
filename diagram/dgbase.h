#pragma once

#include "model/zNamedObject.h"
#include "foundation/zColorUtils.h"
#include "foundation/zGraphicUtils.h"
#include "foundation/zMiscUtils.h"

#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Diagram objects and the canvas that owns them.
//
// Coordinates: canvas units are integers from the diagram's top left; at zoom 100 one unit is
// one window pixel. "Zoomed" values are canvas values times zoom / 100 (multiply, then divide,
// rounded), "scrolled-window" pixels are zoomed values from the top left of the whole diagram,
// "window" pixels are relative to the visible client area. Rectangles are TRects: right and
// bottom edges outside.

class TDGCanvas;
class TDGConnector;
class TDGControl;
class TDGObject;
class TDGSelection;

using TDGNotifyEvent = std::function<void(TDGObject* Sender)>;

// ---- Rectangle helpers
inline TRect MakeRect(int Left, int Top, int Right, int Bottom)
{
    return TRect{Left, Top, Right, Bottom};
}
inline TRect OffsetRect(const TRect& R, int DX, int DY)
{
    return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
inline TRect InflateRect(const TRect& R, int D)
{
    return TRect{R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}
inline bool RectIsEmpty(const TRect& R)
{
    return R.Right <= R.Left || R.Bottom <= R.Top;
}
// Right and bottom edges excluded, as a region holds its pixels.
inline bool PointInRectHalfOpen(int X, int Y, const TRect& R)
{
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}
// The two rectangles share at least one pixel.
bool RectsIntersect(const TRect& A, const TRect& B);
inline TRect ScaledRect(TRect R, int Zoom)
{
    ScaleRect(R, Zoom);
    return R;
}

// ---- Fonts as painted: the size in points at 96 canvas units per inch, as a pixel size, so
// that measuring and painting agree at every zoom and on every device. At another zoom the pixel
// size of 100 % is scaled and rounded down: a point size rounded first gives text wider than its
// scaled box (8 points at 150 % would be 12 points, 16 pixels, where the box has room for 15).
QFont DGQFont(const TFont& Font, int Zoom = 100);

// The raw content of the first element of Tag in Text; Default when there is none.
QString ElementContent(const QString& Tag, const QString& Text, const QString& Default);

// ---- Adapters to the model object a diagram object shows
int ModelObjectID(const TCRVNamedObject* Object);
QString ModelObjectName(const TCRVNamedObject* Object);
bool IsModelConnection(const TCRVNamedObject* Object);

// ---- Base of everything drawn on a diagram.
class TDGObject
{
public:
    explicit TDGObject(TDGCanvas* Diagram);
    virtual ~TDGObject();
    TDGObject(const TDGObject&) = delete;
    TDGObject& operator=(const TDGObject&) = delete;

    TDGCanvas* const Diagram;

    // Every change of the pen or the font runs PenChanged or FontChanged.
    TPen& Pen() { return m_Pen; }
    const TPen& Pen() const { return m_Pen; }
    TFont& Font() { return m_Font; }
    const TFont& Font() const { return m_Font; }
    // Takes every attribute of Font, then Changed.
    void SetFont(const TFont& Font);
    bool Faded() const { return m_Faded; }
    void SetFaded(bool Value);

    // 0 relational, 1 IDEF1X.
    quint8 Notation = 0;
    // Cleared while reading or restyling in bulk: Changed then neither re-routes nor refreshes handles.
    bool Active = true;
    QString ControlTag;
    TDGNotifyEvent OnChange;
    TDGNotifyEvent OnDelete;

    TCRVNamedObject* ModelObject() const { return m_ModelObject; }
    // Also keeps the canvas's lookup by identifier in step.
    void SetModelObject(TCRVNamedObject* Object);

    virtual void PenChanged();
    virtual void FontChanged();
    virtual void Invalidate();
    virtual void Changed();
    virtual void WriteXMLTags(QString& Text);
    virtual void ReadXMLTags(const QString& Text);
    // Adds the page cells of the object's corners to a sorted list without duplicates.
    virtual void AddCornerCells(QStringList& Cells, int CellWidth, int CellHeight);

    // Fires OnDelete, leaves the selection, the model object's list and the canvas, and frees the object.
    void Delete();
    void GetXMLElement(QString& Text);
    // Appends the element GetXMLElement gives to Text.
    void AppendXMLTo(QString& Text);
    int GetObjectID() const;
    TColor GetFadedLineColor() const;
    TColor GetFadedFillColor() const;

    // The drawing tools as painted: faded colours applied, the pen's width scaled by the zoom
    // (the font's size is scaled by DGQFont).
    TPen PaintPen(int Zoom) const;
    TFont PaintFont() const;

private:
    TPen m_Pen;
    TFont m_Font;
    bool m_Faded = false;
    TCRVNamedObject* m_ModelObject = nullptr;
    int m_IndexedID = 0;
    bool m_Indexed = false;
    friend class TDGCanvas;
};

// Clears an object's Active flag for its lifetime and puts the old value back, also when a
// reader throws.
class TDGInactiveScope
{
public:
    explicit TDGInactiveScope(TDGObject* Object) : m_Object(Object), m_Was(Object->Active)
    {
        Object->Active = false;
    }
    ~TDGInactiveScope() { m_Object->Active = m_Was; }
    TDGInactiveScope(const TDGInactiveScope&) = delete;
    TDGInactiveScope& operator=(const TDGInactiveScope&) = delete;

private:
    TDGObject* m_Object;
    bool m_Was;
};

int ObjectLeft(const TDGObject* Obj);
int ObjectTop(const TDGObject* Obj);
int ObjectRight(const TDGObject* Obj, bool WithShadow);
int ObjectBottom(const TDGObject* Obj, bool WithShadow);
// Inserts into a list kept sorted, ignoring duplicates.
void AddSortedUnique(QStringList& List, const QString& Item);

// ---- A rectangular shape.
class TDGControl : public TDGObject
{
public:
    explicit TDGControl(TDGCanvas* Diagram);
    ~TDGControl() override;

    // Every change of the brush runs BrushChanged.
    TBrush& Brush() { return m_Brush; }
    const TBrush& Brush() const { return m_Brush; }
    int CornerRadius() const { return m_CornerRadius; }
    bool AutoSize() const { return m_AutoSize; }

    bool IsBackground = false;
    bool SuspendConnectorUpdates = false;
    int Left = 30;
    int Top = 30;
    int Width = 100;
    int Height = 100;
    bool CanResizeWidth = true;
    bool CanResizeHeight = true;
    bool AcceptsConnectors = true;
    bool Shadow = true;
    // Fill with a horizontal gradient of the brush colour (shapes that support it).
    bool UseGradient = false;

    void Invalidate() override;
    void Changed() override;
    virtual void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom);
    virtual void FillShape(QPainter& Canvas, const TRect& Rect, int Zoom);
    virtual void BrushChanged();
    virtual void SetAutoSize(bool Value);
    virtual void SetCornerRadius(int Value);
    virtual void Paint(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY);
    virtual void PaintShadow(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY);
    virtual void PaintIfVisible(QPainter& Canvas, const TRect& Rect, int OffsetX, int Zoom, int OffsetY,
                                bool CheckRect);
    // DX, DY in window pixels.
    virtual void MoveBy(int DX, int DY);

    void WriteXMLTags(QString& Text) override;
    void ReadXMLTags(const QString& Text) override;
    void AddCornerCells(QStringList& Cells, int CellWidth, int CellHeight) override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int GetRight() const { return Left + Width; }
    int GetBottom() const { return Top + Height; }
    QPoint GetCenter() const;
    bool GetTransparent() const;
    void SetTransparent(bool Value);
    // (X, Y) in scrolled-window pixels, edges included.
    bool ContainsPoint(int X, int Y) const;
    TRect GetBoundsRect() const;
    TRect GetZoomedRect() const;
    TRect GetWindowRect() const;
    void UpdateConnectors();
    // The connectors that start or end here, in the canvas's connector order.
    void GetConnectors(std::vector<TDGConnector*>& List) const;
    // Size of the text in the control's font at zoom 100; Alignment 0 left, 1 right, 2 centre.
    QSize MeasureText(const QString& Text, int Alignment) const;
    // The brush as painted (faded fill applied).
    TBrush PaintBrush() const;

protected:
    // Stores a different value and repaints; true when it changed.
    template <class T> bool SetAndInvalidate(T& Field, T Value)
    {
        if (Field == Value)
            return false;
        Field = Value;
        Invalidate();
        return true;
    }

    int m_CornerRadius = 0;
    bool m_AutoSize = false;

private:
    TBrush m_Brush;
    // Connectors attached at either end, in creation order (which is the canvas's connector order).
    std::vector<TDGConnector*> m_Attached;
    friend class TDGConnector;
    friend class TDGCanvas;
};

struct TDGPoint
{
    int X = 0;
    int Y = 0;
    // First or last point of its connector.
    bool FixedEnd = false;
    // The segment that ends at this point is horizontal.
    bool Horizontal = false;
};

// A group of controls (not owned) measured and moved as one.
class TDGControlsList
{
public:
    explicit TDGControlsList(TDGCanvas* Diagram) : Diagram(Diagram) {}
    TDGCanvas* const Diagram;
    std::vector<TDGControl*> Items;

    int Count() const { return int(Items.size()); }
    void Add(TDGControl* Control) { Items.push_back(Control); }
    int GetLeft(bool WithShadow) const;
    int GetTop(bool WithShadow) const;
    int GetRight(bool WithShadow) const;
    int GetBottom(bool WithShadow) const;
    int Width() const { return GetRight(false) - GetLeft(false); }
    int Height() const { return GetBottom(false) - GetTop(false); }
    // Window pixels.
    void MoveBy(int DX, int DY);
    // Canvas units.
    void MoveTo(int X, int Y);
};

// ---- The line between two controls.
class TDGConnector : public TDGObject
{
public:
    explicit TDGConnector(TDGCanvas* Diagram);
    ~TDGConnector() override;

    quint8 CaptionStyle() const { return m_CaptionStyle; }
    std::vector<TDGPoint> Points;
    // Indices into Points of the segment found by HitSegment; -1 when none.
    int DragPointA = -1;
    int DragPointB = -1;
    TRect FromSymbolRect, ToSymbolRect;
    TRect FirstCaptionRect, LastCaptionRect, MiddleCaptionRect;
    QString FirstCaption, LastCaption, MiddleCaption;
    quint8 Routing() const { return m_Routing; }
    bool Hidden() const { return m_Hidden; }
    TRect EndCaptionRect;
    // Bits 2 many, 4 zero, 8 one, 16 dot, 32 diamond.
    quint8 FromSymbols = 0;
    quint8 ToSymbols = 0;
    // 0 right, 1 left, 2 bottom, 3 top.
    quint8 FromSide = 0;
    quint8 ToSide = 0;
    // 0 none, 1 a horizontal segment, 2 a vertical segment.
    quint8 DragOrientation = 0;
    TDGControl* FromControl() const { return m_FromControl; }
    TDGControl* ToControl() const { return m_ToControl; }
    void SetFromControl(TDGControl* Control);
    void SetToControl(TDGControl* Control);
    int FromRelX = 5000;
    int FromRelY = 5000;
    int ToRelX = 5000;
    int ToRelY = 5000;
    QString EndCaption;

    void Invalidate() override;
    void Changed() override;
    virtual void PaintCaptions(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY);
    virtual void PaintEndSymbols(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY);
    virtual void LayoutCaptions();
    virtual void Paint(QPainter& Canvas, int OffsetX, int Zoom, int OffsetY);
    virtual void PaintIfVisible(QPainter& Canvas, const TRect& Rect, int OffsetX, int Zoom, int OffsetY,
                                bool CheckRect);
    // The routing pipeline.
    virtual void Reroute();
    virtual void SetCaptionStyle(quint8 Value);

    void WriteXMLTags(QString& Text) override;
    void ReadXMLTags(const QString& Text) override;

    void SetRouting(quint8 Kind);
    void Straighten();
    void SetHidden(bool Value);
    // Window pixels; shifts every point without re-routing.
    void MoveBy(int DX, int DY);
    // Scrolled-window pixels.
    void HitSegment(int X, int Y);
    void DragSegment(int X, int Y);
    bool ContainsPoint(int X, int Y) const;
    quint8 SideAt(const TDGControl* Control) const;
    bool FirstSegmentHorizontal() const;
    int GetLeft() const;
    int GetRight() const;
    int GetTop() const;
    int GetBottom() const;
    void LayoutSelfLoop();

    // Steps of the pipeline, public for the layout and the tests.
    void EnsurePoints();
    void ChooseOrientation();
    void ComputeEndPoints();
    void KeepMiddleClear();
    void SetFromSide();
    void SetToSide();
    void LayoutEndCaption();
    void LayoutFirstCaption();
    void LayoutLastCaption();
    void LayoutMiddleCaption();
    QPoint GapMidPoint() const;
    // The connector's area in scrolled-window pixels (bands, symbol and caption boxes).
    std::vector<TRect> ZoomedRegion() const;
    // Bounding box of ZoomedRegion.
    TRect ZoomedBounds() const;

private:
    void SetOrientations(bool Seed);
    TRect CaptionBox(const TDGPoint& A, const TDGPoint& B, const QString& Caption) const;
    QSize CaptionSize(const QString& Caption) const;
    TRect SegmentBand(int I) const;
    int RelFromPoint(int Value, int Start, int Extent) const;
    void DetachFrom(TDGControl* Control);

    quint8 m_CaptionStyle = 0;
    quint8 m_Routing = 0;
    bool m_Hidden = false;
    TDGControl* m_FromControl = nullptr;
    TDGControl* m_ToControl = nullptr;
    quint64 m_Sequence = 0;
    friend class TDGControl;
    friend class TDGCanvas;
};

// What the canvas needs of the window that shows it. Without a view the canvas still holds,
// measures, paints and edits its objects; invalidation and scrolling then do nothing.
class TDGCanvasView
{
public:
    virtual ~TDGCanvasView() = default;
    // Window pixels, left-top-right-bottom.
    virtual void InvalidateRect(const TRect& Rect) = 0;
    virtual void InvalidateAll() = 0;
    virtual void UpdateNow() = 0;
    virtual QSize ClientSize() const = 0;
    virtual int ScrollPosition(Qt::Orientation Orientation) const = 0;
    virtual bool ScrollBarVisible(Qt::Orientation Orientation) const = 0;
    // Sets the scroll bar's position (clamped to its range); the view reports the change back
    // through TDGCanvas::Scrolled.
    virtual void SetScrollPosition(Qt::Orientation Orientation, int Position) = 0;
    virtual void SetScrollRange(Qt::Orientation Orientation, int Range, int Step) = 0;
    virtual void SetCursorShape(Qt::CursorShape Shape) = 0;
    // The canvas is being destroyed; the view lets go of it.
    virtual void CanvasDestroyed() = 0;
};

// A measured text: the font's name, size, style and pitch, and the text.
struct TDGTextSizeKey
{
    QString FontName;
    QString Text;
    int Size = 0;
    int Style = 0;
    int Pitch = 0;
    bool operator==(const TDGTextSizeKey&) const = default;
};

inline size_t qHash(const TDGTextSizeKey& Key, size_t Seed = 0)
{
    return qHashMulti(Seed, Key.FontName, Key.Text, Key.Size, Key.Style, Key.Pitch);
}

// ---- The canvas of one diagram: owns the controls, connectors and selection; zoom, grid, page
// dividers, painting, editing and the events.
class TDGCanvas
{
public:
    TDGCanvas();
    virtual ~TDGCanvas();
    TDGCanvas(const TDGCanvas&) = delete;
    TDGCanvas& operator=(const TDGCanvas&) = delete;

    // ---- Fields
    bool PanByCtrl = false;
    TColor BackgroundColor() const { return m_BackgroundColor; }
    int PageWidth() const { return m_PageWidth; }
    int PageHeight() const { return m_PageHeight; }
    int Zoom() const { return m_Zoom; }
    int GridSize() const { return m_GridSize; }
    int DiagramWidth() const { return m_DiagramWidth; }
    int DiagramHeight() const { return m_DiagramHeight; }
    bool Landscape() const { return m_Landscape; }
    quint8 PaperSize() const { return m_PaperSize; }
    int CustomPaperWidth() const { return m_CustomPaperWidth; }
    int CustomPaperHeight() const { return m_CustomPaperHeight; }
    int ScrollX = 0;
    int ScrollY = 0;
    bool SnapToGrid() const { return m_SnapToGrid; }
    bool ShowGrid() const { return m_ShowGrid; }
    bool ShowPageBreaks() const { return m_ShowPageBreaks; }
    TDGControl* DragControl = nullptr;
    TDGConnector* DragConnector = nullptr;
    bool RubberBanding = false;
    bool Resizing = false;
    bool HighlightOnClick = false;
    bool PendingDblClick = false;
    bool ConnectMode() const { return m_ConnectMode; }
    bool InsertMode() const { return m_InsertMode; }
    TRect RubberBandRect() const { return m_RubberBandRect; }
    TRect ConnectLineRect() const { return m_ConnectLineRect; }
    // 0 off, 1 armed, 2 panning.
    int PanState = 0;
    TColor GridColor = clBlack;
    int DiagramID = 0;
    TDGControl* ConnectFrom = nullptr;
    TDGControl* ConnectTo = nullptr;
    QPoint MouseDownPoint;
    QPoint MousePoint;
    std::unique_ptr<TDGSelection> Selection;
    quint8 HighlightMode = 2;
    bool KeyMoving = false;
    // Scroll bar ranges and increment as last set by UpdateScrollRanges.
    int HorzScrollRange = 4000;
    int VertScrollRange = 4000;
    int ScrollIncrement = 10;

    // ---- Events
    std::function<void(TDGCanvas* Sender, int Stage)> OnPanning;
    std::function<void(TDGCanvas* Sender)> OnAfterPaint;
    TDGNotifyEvent OnObjectChange;
    std::function<void(TDGSelection* Sender)> OnSelectionChange;
    std::function<void(TDGCanvas* Sender)> OnConnectModeChange;
    std::function<void(TDGSelection* Sender)> OnBeforeMoveSelection;
    std::function<void(TDGConnector* Sender)> OnBeforeConnectorChange;
    std::function<void(TDGConnector* Sender)> OnConnectorChanged;
    std::function<void(TDGCanvas* Sender)> OnConnect;
    std::function<void(TDGCanvas* Sender)> OnInsertObject;
    TDGNotifyEvent OnObjectRightClick;
    TDGNotifyEvent OnObjectDblClick;
    // The object pressed, or nullptr standing for the canvas itself.
    TDGNotifyEvent OnObjectMouseDown;
    TDGNotifyEvent OnObjectDelete;
    std::function<void(TDGCanvas* Sender)> OnScroll;

    // ---- View
    TDGCanvasView* View() const { return m_View; }
    void SetView(TDGCanvasView* View);
    bool HasWindow() const { return m_View != nullptr; }
    // Window pixels.
    void InvalidateWindowRect(const TRect& Rect);
    void InvalidateWindow();
    // The view reports a change of a scroll bar's position.
    void Scrolled(Qt::Orientation Orientation, int Position, bool ThumbTrack);
    // The view was resized.
    void Resized();
    int ScrollPosition(Qt::Orientation Orientation) const;
    QSize WindowSize() const;
    bool SurfaceLocked() const { return m_LockCount > 0; }

    // ---- Creation and ownership
    // Deletes every object (with their events) and frees the canvas.
    virtual void Delete();
    // The object joins the control list (z-order, on top) or the connector list (at the end).
    template <class T> T* CreateControl()
    {
        auto object = std::make_unique<T>(this);
        T* raw = object.get();
        if constexpr (std::is_base_of_v<TDGConnector, T>)
            RegisterConnector(std::move(object));
        else
            RegisterControl(std::move(object));
        HookObjectEvents(raw);
        return raw;
    }
    int ControlCount() const { return int(m_Controls.size()); }
    int ConnectorCount() const { return int(m_Connectors.size()); }
    TDGControl* GetControl(int Index) const { return m_Controls.at(Index).get(); }
    TDGConnector* GetConnector(int Index) const { return m_Connectors.at(Index).get(); }
    void GetControls(std::vector<TDGControl*>& List) const;
    int IndexOfControl(const TDGControl* Control) const;
    int IndexOfConnector(const TDGConnector* Connector) const;
    // Moves a control in the z-order (0 = bottom).
    void MoveControlInZOrder(TDGControl* Control, int NewIndex);

    // ---- Lookups by model object
    TDGObject* FindControlByObjectID(int ID) const;
    bool ContainsObjectID(int ID) const { return FindControlByObjectID(ID) != nullptr; }
    // Rebuilds the lookup by identifier after model objects got new identifiers.
    void ReindexObjects();
    void GetModelObjects(QList<TCRVNamedObject*>& List) const;
    void GetSelectionWithConnectors(std::vector<TDGObject*>& List) const;
    void GetSelectedModelObjects(QList<TCRVNamedObject*>& List, bool WithoutConnections) const;
    void GetConnectorsOfControl(const TDGControl* Control, std::vector<TDGConnector*>& List) const;
    // Scrolled-window pixels.
    TDGObject* ObjectAtPoint(int X, int Y) const;

    // ---- Fading
    void ClearFading();
    void FadeAllExcept(const std::vector<TDGObject*>& List);
    void SelectUnfadedControls();
    // FilterA and FilterB are the include and exclude name masks of mode 4.
    void SelectRelatedControls(int Mode, const QString& FilterA, bool ClearFirst, const QString& FilterB);
    void HighlightRelatedControls(int Mode, const QString& FilterA, bool SelectThem, bool LeaveSelectedOut,
                                  const QString& FilterB);
    void CollectRelatedControls(int Mode, const QString& FilterA, std::vector<TDGObject*>& Result,
                                const QString& FilterB);

    // ---- Geometry and view
    void SetZoom(int Value);
    void UpdateScrollRanges();
    void UpdateScrollOffsets();
    void SetDiagramWidth(int Value);
    void SetDiagramHeight(int Value);
    void SetBackgroundColor(TColor Value);
    void SetShowGrid(bool Value);
    void SetShowPageBreaks(bool Value);
    void SetGridSize(int Value);
    void SetPageWidth(int Value);
    void SetPageHeight(int Value);
    void SetLandscape(bool Value);
    void SetPaperSize(quint8 Value);
    void SetCustomPaperWidth(int Value);
    void SetCustomPaperHeight(int Value);
    void SetSnapToGrid(bool Value) { m_SnapToGrid = Value; }
    // Page extent in canvas units from the paper size and orientation.
    int PageWidthUnits() const;
    int PageHeightUnits() const;
    // Canvas units.
    void SnapPoint(int& X, int& Y) const;
    // Zoomed pixels.
    void SnapRect(TRect& Rect) const;
    void ScrollToPoint(int X, int Y);
    void ScrollIntoView(const TDGObject* Object);
    bool IsObjectVisible(const TDGObject* Object) const;
    void SelectObjectByID(int ID);
    QPoint GetVisibleCenter() const;
    void CenterControlBetween(TDGControl* Control, const TDGControl* A, const TDGControl* B);
    int GetContentLeft(bool SelectedOnly) const;
    int GetContentTop(bool SelectedOnly) const;
    int GetContentRight(bool SelectedOnly, bool WithShadow) const;
    int GetContentBottom(bool SelectedOnly, bool WithShadow) const;
    int GetContentWidth(bool SelectedOnly, bool WithShadow) const;
    int GetContentHeight(bool SelectedOnly, bool WithShadow) const;
    void GetUsedPageCells(QStringList& Cells, int CellWidth, bool SelectedOnly, int CellHeight) const;

    // ---- Connector ends
    static int FindFreeAttachPosition(std::vector<int> Used);
    void PlaceConnectorEnd(TDGConnector* Connector, TDGControl* Control, int Side);
    void PlaceConnectorEnds(TDGConnector* Connector);
    void SpreadConnectorEnds(TDGControl* Control, int Side);
    void SpreadAllConnectorEnds(TDGControl* Control);
    static int FindFreeMiddlePosition(const TDGConnector* Connector, std::vector<int> Used);
    void PlaceMiddleSegment(TDGConnector* Connector);
    void PlaceMiddleSegments(const std::vector<TDGConnector*>& List);
    void CollectNeighbours(TDGControl* Control, int Depth, std::vector<TDGControl*>& Result,
                           const std::vector<TDGControl*>& Allowed) const;
    void GetConnectorsOnSide(const TDGControl* Control, int Side, std::vector<TDGConnector*>& List) const;

    // ---- Painting
    void PaintObjects(QPainter& Canvas, const TRect& Rect, int Zoom, bool WithBackgroundControls,
                      bool SelectedOnly, bool WithShadows, bool CheckRect, int OffsetY, int OffsetX);
    // Paints the update rectangle Rect (window pixels) of the window; X, Y is where the top-left of
    // Rect lies on the target (0, 0 when painting straight onto the window).
    void PaintRect(QPainter& Canvas, const TRect& Rect, int X, int Y);
    void PaintGrid(QPainter& Canvas, const TRect& Rect, int OffsetX, int OffsetY);
    void PaintPageBreaks(QPainter& Canvas, const TRect& Rect, int OffsetX, int OffsetY);
    static void SaveCanvasState(QPainter& Canvas) { Canvas.save(); }
    static void RestoreCanvasState(QPainter& Canvas) { Canvas.restore(); }
    // Paints one update of the window: background, then PaintRect, with the surface locked.
    void PaintWindow(QPainter& Canvas, const TRect& UpdateRect);

    // ---- Editing
    void SetConnectMode(bool Value);
    void SetInsertMode(bool Value) { m_InsertMode = Value; }
    void StartPanMode() { PanState = 1; }
    void EndPanMode() { PanState = 0; }
    // Scrolled-window pixels, edges included.
    void SelectInRect(const TRect& Rect);
    TDGControl* ConnectableControlAt(int X, int Y) const;
    void UpdateCursor(int X, int Y);
    void SetRubberBandRect(const TRect& Rect);
    void SetConnectLineRect(const TRect& Rect);
    Qt::CursorShape Cursor() const { return m_Cursor; }
    void SetCursor(Qt::CursorShape Shape);
    // Window pixels.
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // The platform's double click, reported before the press that follows it.
    void DblClick();
    // Qt key codes; both always consume the key.
    void KeyDown(int Key, Qt::KeyboardModifiers Shift);
    void KeyUp(int Key, Qt::KeyboardModifiers Shift);

    // Text measured in a font at zoom 100: the widest line and the height of all lines.
    QSize TextSize(const TFont& Font, const QString& Text) const;

protected:
    // Frees every object without events (destruction).
    void FreeAllObjects();

private:
    void RegisterControl(std::unique_ptr<TDGControl> Control);
    void RegisterConnector(std::unique_ptr<TDGConnector> Connector);
    void HookObjectEvents(TDGObject* Object);
    std::unique_ptr<TDGObject> TakeObject(TDGObject* Object);
    void IndexObject(TDGObject* Object);
    void UnindexObject(TDGObject* Object);
    void SetTrackedRect(TRect& Field, const TRect& Rect);
    int PaperWidthMM() const;
    int PaperHeightMM() const;

    TColor m_BackgroundColor = 0xFEDAA9;
    int m_PageWidth = 900;
    int m_PageHeight = 1000;
    int m_Zoom = 100;
    int m_GridSize = 8;
    int m_DiagramWidth = 4000;
    int m_DiagramHeight = 4000;
    bool m_Landscape = false;
    quint8 m_PaperSize = 0;
    int m_CustomPaperWidth = 0;
    int m_CustomPaperHeight = 0;
    bool m_SnapToGrid = true;
    bool m_ShowGrid = true;
    bool m_ShowPageBreaks = true;
    bool m_ConnectMode = false;
    bool m_InsertMode = false;
    TRect m_RubberBandRect;
    TRect m_ConnectLineRect;
    Qt::CursorShape m_Cursor = Qt::ArrowCursor;
    int m_LockCount = 0;
    int m_LastThumbX = -1;
    int m_LastThumbY = -1;
    QPoint m_PanAnchor;
    TDGCanvasView* m_View = nullptr;
    quint64 m_NextSequence = 0;
    std::vector<std::unique_ptr<TDGControl>> m_Controls;
    std::vector<std::unique_ptr<TDGConnector>> m_Connectors;
    QHash<int, std::vector<TDGObject*>> m_ByObjectID;
    // Metrics per font (name, size, style, pitch): measuring is done for every line of every shape.
    mutable QHash<QString, std::shared_ptr<QFontMetrics>> m_Metrics;
    // Sizes of texts already measured, by font key and text: a model repeats its column names and
    // types in shape after shape.
    mutable QHash<TDGTextSizeKey, QSize> m_TextSizes;
    friend class TDGObject;
};
