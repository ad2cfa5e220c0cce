#pragma once

#include "diagram/dgbase.h"

#include <QAbstractScrollArea>

// The window that shows one diagram canvas: scroll bars, painting of the exposed area, and the
// mouse and keyboard handed to the canvas. The canvas keeps the objects, the zoom and the
// editing state; this window holds no geometry of its own.
class TDGPanel : public QAbstractScrollArea, public TDGCanvasView
{
    Q_OBJECT
public:
    explicit TDGPanel(TDGCanvas* Canvas, QWidget* Parent = nullptr);
    ~TDGPanel() override;

    TDGCanvas* Canvas() const { return m_Canvas; }
    void SetCanvas(TDGCanvas* Canvas);

    // TDGCanvasView
    void InvalidateRect(const TRect& Rect) override;
    void InvalidateAll() override;
    void UpdateNow() override;
    QSize ClientSize() const override;
    int ScrollPosition(Qt::Orientation Orientation) const override;
    bool ScrollBarVisible(Qt::Orientation Orientation) const override;
    void SetScrollPosition(Qt::Orientation Orientation, int Position) override;
    void SetScrollRange(Qt::Orientation Orientation, int Range, int Step) override;
    void SetCursorShape(Qt::CursorShape Shape) override;
    void CanvasDestroyed() override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void scrollContentsBy(int DX, int DY) override;

private:
    void ApplyRange(Qt::Orientation Orientation);
    void ScrollValueChanged(Qt::Orientation Orientation, int Value);

    TDGCanvas* m_Canvas = nullptr;
    int m_Range[2] = {4000, 4000};
    int m_Step[2] = {10, 10};
};
