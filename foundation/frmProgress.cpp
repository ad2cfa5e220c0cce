/*
 * Shows one shared status window while a long operation holds the program's thread. Each
 * ShowProgressForm call sets the text, shows the window if it is hidden and processes pending
 * events once, which gives the animation timer a chance to fire. Callers therefore need to call it
 * repeatedly to keep the ring turning. The animation follows visibility, because showEvent starts
 * the timer and hideEvent stops it. In batch mode no window is created and the text is written as
 * a line instead.
 */
#include "foundation/frmProgress.h"

#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

// Becomes null by itself when the main form destroys the window as its child, so the next
// ShowProgressForm builds a new one.
QPointer<TFormProgress> ProgressForm;

namespace {

const QColor Cream(255, 251, 240);
const QColor Navy(16, 46, 88);

// Drops user input while the progress window lets events run.
class TUserInputBlocker : public QObject
{
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            // The filter sits on the application object, so True ends delivery to the target. The
            // input is lost, not kept for later.
            return true;
        case QEvent::Close:
            // The window system's close request of any window (it reaches the window first).
            return Event->spontaneous() || qobject_cast<QWindow*>(Watched);
        default:
            return QObject::eventFilter(Watched, Event);
        }
    }
};

} // namespace

TProgressAnimation::TProgressAnimation(QWidget* Parent) : QWidget(Parent), m_Timer(new QTimer(this))
{
    // Twelve frames of 80 ms make one turn in 960 ms, as long as events are processed often
    // enough.
    m_Timer->setInterval(80);
    connect(m_Timer, &QTimer::timeout, this, [this] {
        m_Frame = (m_Frame + 1) % FrameCount;
        update();
    });
}

void TProgressAnimation::Play()
{
    m_Frame = 0;
    m_Timer->start();
    update();
}

void TProgressAnimation::Stop()
{
    m_Timer->stop();
}

bool TProgressAnimation::IsPlaying() const
{
    return m_Timer->isActive();
}

void TProgressAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Cream);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The margin of 6 leaves room for the dots: a 40 by 40 widget gives radius 14, and with a dot
    // radius of 3.2 the ring reaches 17.2 of the 20 available.
    const double radius = std::min(width(), height()) / 2.0 - 6;
    for (int i = 0; i < FrameCount; ++i) {
        // The head of the ring is darkest; the dots behind it fade.
        const int age = (m_Frame - i + FrameCount) % FrameCount;
        QColor dot = Navy;
        // With m_Frame 2, dot 2 has age 0 and alpha 1, while dot 3 has age (2 - 3 + 12) % 12 = 11
        // and alpha 1 - 11/14, about 0.21. Adding FrameCount keeps the remainder from going
        // negative, and the + 2 keeps the oldest dot visible.
        dot.setAlphaF(1.0 - age / double(FrameCount + 2));
        // The quarter turn subtracted puts dot 0 at the top; y grows downwards, so the ring runs
        // clockwise.
        const double a = 2 * M_PI * i / FrameCount - M_PI / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QPointF(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a)), 3.2,
                      3.2);
    }
}

TFormProgress::TFormProgress(QWidget* Owner)
    : QWidget(Owner,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FormProgress"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(487, 80);
    W7Panel1 = new QFrame(this);
    W7Panel1->setObjectName(QStringLiteral("W7Panel1"));
    W7Panel1->setGeometry(rect());
    W7Panel1->setFrameShape(QFrame::Box);
    W7Panel1->setLineWidth(1);
    QPalette pal = W7Panel1->palette();
    pal.setColor(QPalette::Window, Cream);
    pal.setColor(QPalette::WindowText, Qt::black);
    W7Panel1->setPalette(pal);
    W7Panel1->setAutoFillBackground(true);
    Label1 = new QLabel(W7Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(74, 18, 401, 51);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FAnimate = new TProgressAnimation(W7Panel1);
    FAnimate->setObjectName(QStringLiteral("FAnimate"));
    FAnimate->setGeometry(8, 8, 40, 40);
}

TFormProgress::~TFormProgress() = default;

void TFormProgress::SetProgressText(const QString& Text)
{
    Label1->setText(Text);
    // Paints at once; setText alone would wait for the next event processing.
    Label1->repaint();
}

void TFormProgress::PlayAnimation()
{
    FAnimate->Play();
}

void TFormProgress::StopAnimation()
{
    FAnimate->Stop();
}

void TFormProgress::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Only the first show centres the window; later shows leave it where it is.
    if (!m_Placed) {
        ApplyFormPosition(this, poMainFormCenter);
        m_Placed = true;
    }
    PlayAnimation();
}

void TFormProgress::hideEvent(QHideEvent* Event)
{
    StopAnimation();
    QWidget::hideEvent(Event);
}

void ShowProgressForm(const QString& Text)
{
    if (IsBatchMode()) {
        // Kept between calls, so a text repeated in a row is written once: A, A, B gives two
        // lines. An empty first text equals the initial value and writes nothing.
        static QString last;
        if (Text != last)
            WriteBatchLine(Text);
        last = Text;
        return;
    }
    if (!ProgressForm) {
        ProgressForm = new TFormProgress(ApplicationMainForm());
        // A window without an owner goes with the program.
        if (!ProgressForm->parent())
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, ProgressForm.data(),
                             &QObject::deleteLater);
    }
    ProgressForm->SetProgressText(Text);
    if (!ProgressForm->isVisible())
        ProgressForm->show();
    TUserInputBlocker blocker;
    // Installed just around processEvents, so input is dropped only during this call. Timers and
    // queued calls still run in it.
    qApp->installEventFilter(&blocker);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&blocker);
}

void HideProgressForm()
{
    if (ProgressForm)
        ProgressForm->hide();
}
