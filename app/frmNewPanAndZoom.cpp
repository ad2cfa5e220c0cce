// The pan and zoom window: a miniature of the active diagram with a frame over the visible part.

#include "app/frmNewPanAndZoom.h"

#include "app/main.h"
#include "app/zMainGlyphs.h"
#include "diagram/dgPanel.h"
#include "foundation/zDialogs.h"
#include "diagram/zDiagram.h"
#include "projects/zProject.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// Fills the white area first, so without a diagram the result is a blank miniature. The transform
// is confined between save and restore, because FormPaint goes on to draw the view frame on the
// same painter in plain paint-box pixels.
void DrawDiagramOverview(TDGCanvas* Diagram, QPainter& Canvas, int Width, double Scale, int OffsetY,
                         int OffsetX, int Height)
{
    Canvas.fillRect(QRect(0, 0, Width, Height), Qt::white);
    if (!Diagram)
        return;
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, true);
    // Scaling comes before translating, so the offsets count in diagram units and a point p lands
    // at (p + offset) * Scale. With Scale 0.5 and OffsetX -100, x = 300 is drawn at pixel 100.
    Canvas.scale(Scale, Scale);
    Canvas.translate(OffsetX, OffsetY);
    // The painted area mapped back to diagram units: a 200 pixel wide box at Scale 0.5 with
    // OffsetX -100 covers x from 100 to 500. The lower limit of 0.001 avoids a division by zero
    // when the window leaves no height and Scale becomes 0.
    const TRect all = MakeRect(-OffsetX, -OffsetY, int(Width / std::max(Scale, 0.001)) - OffsetX,
                               int(Height / std::max(Scale, 0.001)) - OffsetY);
    Diagram->PaintObjects(Canvas, all, 100, true, false, false, false, 0, 0);
    Canvas.restore();
}

TPanAndZoomPaintBox::TPanAndZoomPaintBox(TFormNewPanAndZoom* Form) : QWidget(Form), m_Form(Form)
{
    setObjectName(QStringLiteral("Paintbox"));
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // the frame needs.
    setMouseTracking(false);
}

// The painter is opened on the paint box, not on the form, so the coordinates FormPaint draws with
// start at the corner of the box.
void TPanAndZoomPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_Form->FormPaint(&painter);
}

void TPanAndZoomPaintBox::mousePressEvent(QMouseEvent* Event)
{
    m_Form->PaintboxMouseDown(Event->position().toPoint().x(), Event->position().toPoint().y());
}

void TPanAndZoomPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    m_Form->PaintboxMouseMove(Event->position().toPoint().x(), Event->position().toPoint().y());
}

void TPanAndZoomPaintBox::mouseReleaseEvent(QMouseEvent*)
{
    m_Form->PaintboxMouseUp();
}

TFormNewPanAndZoom::TFormNewPanAndZoom(QWidget* Owner) : QWidget(Owner)
{
    setObjectName(QStringLiteral("FormNewPanAndZoom"));
    setWindowTitle(QStringLiteral("Pan and zoom"));
    resize(317, 376);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    setPalette(palette);

    pToolbar = new QWidget(this);
    pToolbar->setObjectName(QStringLiteral("pToolbar"));
    pToolbar->setGeometry(0, 0, width(), 34);
    pZoomButtons = new QWidget(pToolbar);
    pZoomButtons->setObjectName(QStringLiteral("pZoomButtons"));
    pZoomButtons->setGeometry(0, 0, 105, 34);
    const auto button = [this](const QString& Name, const QString& Hint, const QString& Glyph, int X) {
        auto* b = new QToolButton(pZoomButtons);
        b->setObjectName(Name);
        b->setToolTip(Hint);
        b->setIcon(MainGlyph(Glyph));
        b->setAutoRaise(true);
        b->setGeometry(X, 4, 24, 24);
        return b;
    };
    sbZoomIn = button(QStringLiteral("sbZoomIn"), QStringLiteral("Zoom in"), QStringLiteral("ZOOMIN"), 4);
    sbZoomOut =
        button(QStringLiteral("sbZoomOut"), QStringLiteral("Zoom out"), QStringLiteral("ZOOMOUT"), 28);
    sbFitToView = button(QStringLiteral("sbFitToView"), QStringLiteral("Fit diagram to view"),
                         QStringLiteral("FITTOVIEW"), 52);
    sbZoomTo100 =
        button(QStringLiteral("sbZoomTo100"), QStringLiteral("Zoom to 100%"), QStringLiteral("ZOOM100"), 76);
    pTrackBar = new QWidget(pToolbar);
    pTrackBar->setObjectName(QStringLiteral("pTrackBar"));
    tbZoom = new QSlider(Qt::Horizontal, pTrackBar);
    tbZoom->setObjectName(QStringLiteral("tbZoom"));
    tbZoom->setRange(10, 200);
    tbZoom->setSingleStep(1);
    tbZoom->setTickPosition(QSlider::NoTicks);
    // Set before valueChanged is connected, so this starting value does not reach a diagram.
    tbZoom->setValue(100);
    Paintbox = new TPanAndZoomPaintBox(this);
    // The box needs some size to receive a paint event at all; FormPaint, which runs from that
    // event, then gives it its real place.
    Paintbox->setGeometry(0, 0, 1, 1);

    // Turns a TFormMain command into a click handler. FormMain is looked up at each click, not
    // when the window is built, and the click does nothing while it is null.
    const auto run = [](void (TFormMain::*Command)()) {
        return [Command] {
            if (FormMain)
                HandleEventErrors([Command] { (FormMain->*Command)(); });
        };
    };
    connect(sbZoomIn, &QToolButton::clicked, this, run(&TFormMain::mnuZoomInClick));
    connect(sbZoomOut, &QToolButton::clicked, this, run(&TFormMain::mnuZoomOutClick));
    connect(sbFitToView, &QToolButton::clicked, this, run(&TFormMain::mnuFittoviewClick));
    connect(sbZoomTo100, &QToolButton::clicked, this, run(&TFormMain::mnuZoomTo100Click));
    connect(tbZoom, &QSlider::valueChanged, this, [this] { tbZoomChange(); });
}

TCRVDiagram* TFormNewPanAndZoom::Diagram() const
{
    return GetActiveDiagram();
}

// Only the toolbar is laid out here: at width 317 the track bar panel gets 212 pixels and the
// slider 200. The paint box is placed by FormPaint during the repaint requested at the end.
void TFormNewPanAndZoom::resizeEvent(QResizeEvent*)
{
    pToolbar->setGeometry(0, 0, width(), 34);
    pTrackBar->setGeometry(105, 0, std::max(0, width() - 105), 34);
    tbZoom->setGeometry(6, 7, std::max(0, pTrackBar->width() - 12), 20);
    Paintbox->update();
}

// Leaves the miniature alone while a control is dragged or a rubber band is drawn in the diagram.
// Otherwise the slider takes over the diagram's zoom.
void TFormNewPanAndZoom::RefreshOverview()
{
    TCRVDiagram* diagram = Diagram();
    if (!diagram || diagram->DragControl || diagram->RubberBanding)
        return;
    // setValue fires valueChanged at once, and the flag makes tbZoomChange ignore it. A zoom
    // outside 10 to 200 is clamped by the slider, and without the flag that clamped value would be
    // written back to the diagram.
    m_SettingZoom = true;
    tbZoom->setValue(diagram->Zoom());
    m_SettingZoom = false;
    Paintbox->update();
}

void TFormNewPanAndZoom::tbZoomChange()
{
    TCRVDiagram* diagram = Diagram();
    if (!diagram || m_SettingZoom)
        return;
    diagram->SetZoom(tbZoom->value());
    if (FormMain)
        FormMain->UpdateCommandStates();
}

// Needs an active diagram, which FormPaint checks before calling. The bounds are the content's,
// widened where the window shows more than the content.
void TFormNewPanAndZoom::ComputeOverviewBounds()
{
    TCRVDiagram* diagram = Diagram();
    OverviewLeft = diagram->GetContentLeft(false);
    OverviewTop = diagram->GetContentTop(false);
    OverviewRight = diagram->GetContentRight(false, false);
    OverviewBottom = diagram->GetContentBottom(false, false);
    const QSize client = diagram->WindowSize();
    // Content from 400 to 600 with 400 units visible becomes 300 to 700. Near the origin Low stops
    // at 0 and High takes the rest: 100 to 500 with 1000 visible becomes 0 to 1000.
    const auto widen = [](int& Low, int& High, int Visible) {
        if (Visible > High - Low) {
            const int d = (Visible - (High - Low)) / 2;
            Low = std::max(0, Low - d);
            High = Low + Visible;
        }
    };
    // Window pixels become diagram units: 800 pixels at zoom 50 show 1600 units.
    widen(OverviewLeft, OverviewRight, client.width() * 100 / diagram->Zoom());
    widen(OverviewTop, OverviewBottom, client.height() * 100 / diagram->Zoom());
    for (int* value : {&OverviewLeft, &OverviewTop, &OverviewRight, &OverviewBottom})
        *value = std::max(1, *value);
}

QRect TFormNewPanAndZoom::ViewRect() const
{
    TCRVDiagram* diagram = Diagram();
    if (!diagram)
        return QRect();
    const int zoom = diagram->Zoom();
    const QSize client = diagram->WindowSize();
    return QRect(int(std::lround((diagram->ScrollX * 100.0 / zoom - OverviewLeft) * Scale)),
                 int(std::lround((diagram->ScrollY * 100.0 / zoom - OverviewTop) * Scale)),
                 int(std::lround(client.width() * 100.0 / zoom * Scale)),
                 int(std::lround(client.height() * 100.0 / zoom * Scale)));
}

void TFormNewPanAndZoom::FormPaint(QPainter* Canvas)
{
    TCRVDiagram* diagram = Diagram();
    if (!diagram || Painting)
        return;
    // Keeps a paint that arrives during this one from entering again; every path below must reach
    // the reset at the end.
    Painting = true;
    ComputeOverviewBounds();
    const int w = std::max(1, OverviewRight - OverviewLeft);
    const int h = std::max(1, OverviewBottom - OverviewTop);
    const int availableHeight = std::max(0, height() - pToolbar->height());
    // The tighter direction decides, and 0.7 caps small diagrams. Content of 1000 by 800 in 317 by
    // 342 pixels gives 0.317, hence a box of 317 by 254.
    Scale = std::min({double(width()) / w, double(availableHeight) / h, 0.7});
    const int boxWidth = int(std::lround(w * Scale));
    const int boxHeight = int(std::lround(h * Scale));
    const QRect box((width() - boxWidth) / 2, pToolbar->height(), boxWidth, boxHeight);
    // A new size causes another paint, which computes the same box and finds nothing left to move.
    if (Paintbox->geometry() != box)
        Paintbox->setGeometry(box);
    DrawDiagramOverview(diagram, *Canvas, boxWidth, Scale, -OverviewTop, -OverviewLeft, boxHeight);
    // Must follow the assignment of Scale and the bounds, since ViewRect reads both.
    const QRect view = ViewRect();
    Canvas->fillRect(view, QColor(255, 255, 255, 50));
    Canvas->setBrush(Qt::NoBrush);
    Canvas->setPen(QPen(QColor(0, 0, 0xFF), 2));
    Canvas->drawRect(view);
    Painting = false;
}

void TFormNewPanAndZoom::PaintboxMouseDown(int X, int Y)
{
    TCRVDiagram* diagram = Diagram();
    if (!diagram)
        return;
    const QRect view = ViewRect();
    if (X > view.left() && X < view.left() + view.width() && Y > view.top() &&
        Y < view.top() + view.height()) {
        // Remembers where inside the frame it was grabbed, so that the frame does not jump its
        // corner to the pointer on the first move.
        GrabOffset = QPoint(X - view.left(), Y - view.top());
        ViewDragging = true;
        return;
    }
    ViewDragging = false;
    // Reverses the mapping of the miniature: X = 100 at Scale 0.5 with OverviewLeft 100 is diagram
    // x 300.
    diagram->ScrollToPoint(int(std::lround(X / Scale)) + OverviewLeft,
                           int(std::lround(Y / Scale)) + OverviewTop);
    Paintbox->update();
}

void TFormNewPanAndZoom::PaintboxMouseMove(int X, int Y)
{
    TCRVDiagram* diagram = Diagram();
    if (!diagram || !ViewDragging || !diagram->View())
        return;
    // The new top left corner of the visible part in diagram units. The scroll bars count zoomed
    // pixels, so 340 units at zoom 150 become position 510.
    const int x = int(std::lround((X - GrabOffset.x()) / Scale)) + OverviewLeft;
    const int y = int(std::lround((Y - GrabOffset.y()) / Scale)) + OverviewTop;
    diagram->View()->SetScrollPosition(Qt::Horizontal, x * diagram->Zoom() / 100);
    diagram->View()->SetScrollPosition(Qt::Vertical, y * diagram->Zoom() / 100);
    // Comes after both scroll bars are set and before the repaint, because ViewRect places the
    // frame from ScrollX and ScrollY.
    diagram->UpdateScrollOffsets();
    diagram->InvalidateWindow();
    Paintbox->update();
}

void TFormNewPanAndZoom::PaintboxMouseUp()
{
    ViewDragging = false;
}
