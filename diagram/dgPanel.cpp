/*
 * Connects a Qt scroll area to a diagram canvas. Input, resizing and scroll bar movements go to
 * the canvas, and the canvas calls back through the view interface to repaint, scroll and set the
 * cursor. The two hold plain pointers to each other, so SetCanvas, the destructor and
 * CanvasDestroyed must keep both ends in step. Without a canvas the panel still works, ignores the
 * input and paints a plain background.
 */
#include "diagram/dgPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The index into m_Range and m_Step.
int OrientationIndex(Qt::Orientation Orientation)
{
    return Orientation == Qt::Horizontal ? 0 : 1;
}

// Right and bottom lie one past the last pixel: a QRect at 0 with width 10 gives 10, whereas
// QRect::right() would give 9.
TRect FromPixelRect(const QRect& R)
{
    return MakeRect(R.x(), R.y(), R.x() + R.width(), R.y() + R.height());
}

} // namespace

TDGPanel::TDGPanel(TDGCanvas* Canvas, QWidget* Parent) : QAbstractScrollArea(Parent)
{
    // With the bars always shown, a changed range cannot alter the viewport's size, and
    // ScrollBarVisible can answer true without asking.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so paintEvent has to cover the whole exposed area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Moves without a pressed button are delivered too.
    viewport()->setMouseTracking(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int Value) { ScrollValueChanged(Qt::Horizontal, Value); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int Value) { ScrollValueChanged(Qt::Vertical, Value); });
    SetCanvas(Canvas);
}

TDGPanel::~TDGPanel()
{
    // The canvas is not owned: it is detached here, not deleted.
    if (m_Canvas)
        m_Canvas->SetView(nullptr);
}

void TDGPanel::SetCanvas(TDGCanvas* Canvas)
{
    if (m_Canvas == Canvas)
        return;
    // The old canvas lets go of this view before the new one takes it, so no two canvases draw
    // into one panel.
    if (m_Canvas)
        m_Canvas->SetView(nullptr);
    m_Canvas = Canvas;
    if (m_Canvas)
        m_Canvas->SetView(this);
    viewport()->update();
}

void TDGPanel::InvalidateRect(const TRect& Rect)
{
    // Only schedules the painting; Qt merges several requests into one paint event. UpdateNow
    // paints before it returns.
    viewport()->update(Rect.ToQRect());
}

void TDGPanel::InvalidateAll()
{
    viewport()->update();
}

void TDGPanel::UpdateNow()
{
    viewport()->repaint();
}

QSize TDGPanel::ClientSize() const
{
    return viewport()->size();
}

int TDGPanel::ScrollPosition(Qt::Orientation Orientation) const
{
    return Orientation == Qt::Horizontal ? horizontalScrollBar()->value() : verticalScrollBar()->value();
}

bool TDGPanel::ScrollBarVisible(Qt::Orientation Orientation) const
{
    Q_UNUSED(Orientation);
    return true;
}

// The bar limits Position to its range and, if the value changes, reports back through
// ScrollValueChanged, so the canvas also hears of its own scrolling.
void TDGPanel::SetScrollPosition(Qt::Orientation Orientation, int Position)
{
    (Orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar())->setValue(Position);
}

void TDGPanel::SetScrollRange(Qt::Orientation Orientation, int Range, int Step)
{
    // Remembered because a resize has to work out the bar's range again from the same values.
    m_Range[OrientationIndex(Orientation)] = Range;
    m_Step[OrientationIndex(Orientation)] = Step;
    ApplyRange(Orientation);
}

void TDGPanel::ApplyRange(Qt::Orientation Orientation)
{
    QScrollBar* bar = Orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int page = Orientation == Qt::Horizontal ? viewport()->width() : viewport()->height();
    const int i = OrientationIndex(Orientation);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(m_Step[i]);
    // The last position shows the end of the range at the viewport's edge: 4000 with a page of 600
    // allows 0 to 3400. A range smaller than the page gives 0 and no scrolling.
    bar->setRange(0, std::max(0, m_Range[i] - page));
}

void TDGPanel::SetCursorShape(Qt::CursorShape Shape)
{
    viewport()->setCursor(Shape);
}

void TDGPanel::CanvasDestroyed()
{
    // Must not call the canvas any more; clearing the pointer also keeps the destructor and later
    // events away from it.
    m_Canvas = nullptr;
    viewport()->update();
}

void TDGPanel::ScrollValueChanged(Qt::Orientation Orientation, int Value)
{
    if (!m_Canvas)
        return;
    const QScrollBar* bar = Orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // The last argument tells the canvas whether the user is still holding the slider.
    m_Canvas->Scrolled(Orientation, Value, bar->isSliderDown());
}

void TDGPanel::scrollContentsBy(int DX, int DY)
{
    // The canvas repaints itself with the new offsets.
    Q_UNUSED(DX);
    Q_UNUSED(DY);
}

void TDGPanel::paintEvent(QPaintEvent* Event)
{
    QPainter painter(viewport());
    if (!m_Canvas) {
        painter.fillRect(Event->rect(), palette().window());
        return;
    }
    m_Canvas->PaintWindow(painter, FromPixelRect(Event->rect()));
}

void TDGPanel::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // The page size has changed, so the bars are adjusted before the canvas is told and can read
    // scroll positions that fit.
    ApplyRange(Qt::Horizontal);
    ApplyRange(Qt::Vertical);
    if (m_Canvas)
        m_Canvas->Resized();
}

void TDGPanel::mousePressEvent(QMouseEvent* Event)
{
    setFocus(Qt::MouseFocusReason);
    if (m_Canvas)
        m_Canvas->MouseDown(Event->button(), Event->modifiers(), Event->position().toPoint().x(),
                            Event->position().toPoint().y());
}

void TDGPanel::mouseMoveEvent(QMouseEvent* Event)
{
    if (m_Canvas)
        m_Canvas->MouseMove(Event->modifiers(), Event->position().toPoint().x(),
                            Event->position().toPoint().y());
}

void TDGPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    if (m_Canvas)
        m_Canvas->MouseUp(Event->button(), Event->modifiers(), Event->position().toPoint().x(),
                          Event->position().toPoint().y());
}

void TDGPanel::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt delivers the double click in place of the second press; the canvas expects the double
    // click first and then the press, which reports it.
    if (m_Canvas && Event->button() == Qt::LeftButton)
        m_Canvas->DblClick();
    mousePressEvent(Event);
}

void TDGPanel::keyPressEvent(QKeyEvent* Event)
{
    if (m_Canvas)
        m_Canvas->KeyDown(Event->key(), Event->modifiers());
    // Accepted with or without a canvas, so the key does not travel on to the parent window.
    Event->accept();
}

void TDGPanel::keyReleaseEvent(QKeyEvent* Event)
{
    // Auto-repeat sends a release before every repeated press; only the real release ends a run.
    if (m_Canvas && !Event->isAutoRepeat())
        m_Canvas->KeyUp(Event->key(), Event->modifiers());
    Event->accept();
}

// The meta-object code of this unit lives here, so programs that use other windows of the
// library do not pull in the diagram canvas.
#include "moc_dgPanel.cpp"
