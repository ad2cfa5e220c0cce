#pragma once

#include "diagram/dgbase.h"

#include <QPoint>
#include <QSet>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The selected objects of one canvas and their grab handles.

// One small square of a selected object: handles 1 to 8 of a control (1 top left, 2 left middle,
// 3 bottom left, 4 top middle, 5 bottom middle, 6 top right, 7 right middle, 8 bottom right), or
// index 0 for a point of a connector.
class TDGGrabHandle
{
public:
    TDGGrabHandle(TDGCanvas* Diagram, quint8 Index, TDGObject* Owner);
    virtual ~TDGGrabHandle() = default;

    int X() const { return m_X; }
    int Y() const { return m_Y; }
    void SetX(int Value);
    void SetY(int Value);
    TDGCanvas* const Diagram;
    TDGObject* const Owner;
    const quint8 Index;
    // (X, Y, X + 5, Y + 5), scrolled-window pixels.
    TRect Rect() const { return m_Rect; }

    TRect GetWindowRect() const;
    void Invalidate() const;
    virtual void Paint(QPainter& Canvas, int OffsetX, int OffsetY);

private:
    int m_X = 0;
    int m_Y = 0;
    TRect m_Rect;
};

class TDGSelection
{
public:
    explicit TDGSelection(TDGCanvas* Diagram);
    ~TDGSelection();

    TDGCanvas* const Diagram;
    // In the order of adding.
    const std::vector<TDGObject*>& Objects() const { return m_Objects; }
    int Count() const { return int(m_Objects.size()); }
    TDGObject* Object(int Index) const { return m_Objects.at(Index); }
    QPoint DragStart;
    bool Dragging = false;
    quint8 ActiveHandle = 0;
    QPoint ResizePoint;
    QPoint DragOffset;
    std::function<void(TDGSelection* Sender)> OnChange;

    bool Contains(const TDGObject* Obj) const { return m_Set.contains(Obj); }
    int ControlCount() const;
    void Add(TDGObject* Obj);
    void Remove(TDGObject* Obj);
    void Clear();
    void RemoveConnectors();

    void StartDrag(int X, int Y);
    void DragTo(int X, int Y);
    void EndDrag();
    void Drop(int X, int Y);
    // Window pixels (the arrow keys).
    void MoveBy(int DX, int DY);
    // Modes 0 leave, 1 left / top, 2 right / bottom, 3 centre.
    void Align(int Horizontal, int Vertical);
    // Each selected control's corner to the nearest point of the grid of GridSize units.
    void AlignToGrid(int GridSize);
    void ResizeByHandle(int X, int Y);
    int HandleAt(int X, int Y) const;
    void Paint(QPainter& Canvas, const TRect& Rect, int OffsetY, int OffsetX);
    void UpdateConnectorHandles(TDGConnector* Connector);
    void UpdateConnectorsOfSelection();
    TDGControl* LeftmostControl() const;
    TDGControl* TopmostControl() const;

    // The handles of a selected object, in order (empty for others).
    const std::vector<std::unique_ptr<TDGGrabHandle>>& HandlesOf(const TDGObject* Obj) const;
    int HandleCount() const;

private:
    void CreateHandles(TDGObject* Obj);
    void RemoveHandles(TDGObject* Obj);
    void PlaceControlHandles(TDGControl* Control, std::vector<std::unique_ptr<TDGGrabHandle>>& Handles);
    void InvalidateHandles(const TDGObject* Obj) const;
    void InvalidateAllHandles() const;
    void InvalidateDragOutlines() const;
    TRect DragOutline(const TDGControl* Control) const;
    void MoveSelected(QPoint D);

    std::vector<TDGObject*> m_Objects;
    QSet<const TDGObject*> m_Set;
    // Handles per selected object; walking m_Objects gives them in the order they were made.
    std::unordered_map<const TDGObject*, std::vector<std::unique_ptr<TDGGrabHandle>>> m_Handles;
};

Qt::CursorShape GrabHandleCursor(int Index);
Qt::CursorShape ConnectorPointCursor(int Orientation);
