#pragma once

#include <QWidget>

class QSlider;
class QToolButton;
class TCRVDiagram;
class TDGCanvas;
class QPainter;

// Draws a miniature of a diagram: every shape and connector at Scale, moved by the offsets
// (canvas units times Scale) onto a white area of Width by Height.
void DrawDiagramOverview(TDGCanvas* Diagram, QPainter& Canvas, int Width, double Scale, int OffsetY,
                         int OffsetX, int Height);

class TFormNewPanAndZoom;

// The paint box of the miniature; it hands its paint and mouse events to the form.
class TPanAndZoomPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPanAndZoomPaintBox(TFormNewPanAndZoom* Form);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TFormNewPanAndZoom* m_Form;
};

// The dock window with a miniature of the active diagram and a frame over its visible part:
// clicking scrolls there, dragging the frame scrolls along, the track bar and buttons zoom.
class TFormNewPanAndZoom : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNewPanAndZoom(QWidget* Owner);

    QWidget* pToolbar;
    QWidget* pZoomButtons;
    QToolButton* sbZoomIn;
    QToolButton* sbZoomOut;
    QToolButton* sbFitToView;
    QToolButton* sbZoomTo100;
    QWidget* pTrackBar;
    QSlider* tbZoom;
    TPanAndZoomPaintBox* Paintbox;

    bool ViewDragging = false;
    QPoint GrabOffset;
    double Scale = 1.0;
    bool Painting = false;
    int OverviewLeft = 0;
    int OverviewRight = 0;
    int OverviewTop = 0;
    int OverviewBottom = 0;

    void RefreshOverview();
    void ComputeOverviewBounds();
    // Places the paint box and paints the miniature with its view frame onto Canvas.
    void FormPaint(QPainter* Canvas);
    // The view frame in paint-box pixels.
    QRect ViewRect() const;
    void tbZoomChange();
    void PaintboxMouseDown(int X, int Y);
    void PaintboxMouseMove(int X, int Y);
    void PaintboxMouseUp();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TCRVDiagram* Diagram() const;
    bool m_SettingZoom = false;
};
