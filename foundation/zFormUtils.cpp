/*
 * Gives dialogs their saved bounds, placement and button row. RunFormShowStep drives a show:
 * bounds are restored, the form is brought on screen, buttons and hooks are prepared, and a first
 * show may centre it. BuildBaseFrame makes the content panel and button bar, and NewModalButton
 * ties a button to closing its dialog through a property on the button. Bounds are stored under
 * the form's object name, so that name must be set before they are read and stay the same between
 * runs.
 */
#include "foundation/zFormUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zModalResult.h"
#include "foundation/zRegistryUtils.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr const char* ModalResultProperty = "TarvikModalResult";
} // namespace

QString FormBoundsKey(const QString& FormName)
{
    QString key = RegistryRootKey;
    if (!key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    return key + QStringLiteral("Forms\\") + FormName;
}

bool IsNormalWindowState(const QWidget* Form)
{
    return !(Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void RestoreFormBounds(QWidget* Form, bool Sizeable)
{
    const auto settings = OpenRegistryKey(FormBoundsKey(Form->objectName()));
    // A value that is no integer ends the reading; what was read before stays applied.
    auto read = [&](const char* Name, int Default, int& Value) {
        try {
            Value = ReadRegIntegerDef(*settings, QLatin1String(Name), Default);
            return true;
        } catch (const ECRVError&) {
            return false;
        }
    };
    int left = 0;
    int top = 0;
    if (!read("Left", 0, left))
        return;
    // Each value is applied as soon as it is read, so a bad "Top" still leaves the stored left
    // edge in force.
    Form->move(left, Form->y());
    if (!read("Top", 0, top))
        return;
    Form->move(left, top);
    if (!Sizeable)
        return;
    int width = Form->width();
    int height = Form->height();
    if (!read("Width", Form->width(), width))
        return;
    Form->resize(width, Form->height());
    if (read("Height", Form->height(), height))
        Form->resize(width, height);
}

void StoreFormBounds(QWidget* Form, bool Sizeable)
{
    // Sizes are the window's own, without the window manager's frame, so they do not grow with
    // every store.
    const auto settings = OpenRegistryKey(FormBoundsKey(Form->objectName()));
    settings->setValue(QStringLiteral("Left"), Form->x());
    settings->setValue(QStringLiteral("Top"), Form->y());
    if (Sizeable) {
        settings->setValue(QStringLiteral("Width"), Form->width());
        settings->setValue(QStringLiteral("Height"), Form->height());
    }
}

void KeepFormOnScreen(QWidget* Form)
{
    QWidget* main = ApplicationMainForm();
    if (!IsNormalWindowState(Form) || !main)
        return;
    // One rectangle around all screens and the origin: screens 1920 and 1280 wide, side by side
    // from 0, give left 0 and right 3200.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        left = std::min(left, g.left());
        top = std::min(top, g.top());
        right = std::max(right, g.left() + g.width());
        bottom = std::max(bottom, g.top() + g.height());
    }
    const int x = Form->x();
    const int y = Form->y();
    // A corner at (0, 0) is taken as no stored position, which is what RestoreFormBounds yields
    // when both values are missing.
    if (!(x == 0 && y == 0) && left <= x && x <= right && top <= y && y <= bottom)
        return;
    const QRect m = main->frameGeometry();
    Form->move(m.left() + (m.width() - Form->width()) / 2, m.top() + (m.height() - Form->height()) / 2);
}

void ApplyFormPosition(QWidget* Form, TFormPosition Position)
{
    QRect area;
    // Without a main form, poMainFormCenter falls through to the primary screen; poDesigned leaves
    // the area null and the form where it is.
    if (Position == poMainFormCenter && ApplicationMainForm())
        area = ApplicationMainForm()->frameGeometry();
    else if (Position != poDesigned && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->geometry();
    if (area.isNull())
        return;
    Form->move(area.left() + (area.width() - Form->width()) / 2,
               area.top() + (area.height() - Form->height()) / 2);
}

void RunFormShowStep(QWidget* Form, bool FixedSize, TFormPosition Position, bool& Shown,
                     const std::function<void()>& RestoreBounds, const std::function<void()>& Prepare,
                     const std::function<void()>& OnShow)
{
    // The order matters: a fixed size must freeze the restored size, and the layout is activated
    // so that Prepare and OnShow find the children already laid out. Centring comes last and so
    // overrides the restored position, on the first show alone.
    RestoreBounds();
    if (FixedSize)
        Form->setFixedSize(Form->size());
    if (Form->layout())
        Form->layout()->activate();
    KeepFormOnScreen(Form);
    Prepare();
    if (OnShow)
        OnShow();
    if (!Shown)
        ApplyFormPosition(Form, Position);
    Shown = true;
}

void ArrangeBarButtons(QWidget* Bar, std::initializer_list<const QPushButton*> Standard)
{
    // x is the right edge for the next button. In a bar 400 wide with buttons 75 wide, the first
    // child lands at 317 and the second at 237. Hidden buttons are skipped and leave no gap.
    int x = Bar->width() - 8;
    for (QObject* child : Bar->children()) {
        auto* button = qobject_cast<QPushButton*>(child);
        if (!button || button->isHidden())
            continue;
        if (std::find(Standard.begin(), Standard.end(), button) != Standard.end()) {
            // A caption wider than the button in this font widens it.
            const int needed =
                button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) +
                16;
            // Sized before the move, since the position follows from the new width; a button never
            // shrinks here.
            button->resize(std::max(button->width(), needed),
                           std::max(button->height(), button->sizeHint().height()));
            button->move(x - button->width(), button->y());
            x -= 5 + button->width();
        }
        // The offset of 2 lifts the button above the middle: a 41-pixel bar and a 25-pixel button
        // give 20 - 12 - 2 = 6.
        button->move(button->x(), Bar->height() / 2 - button->height() / 2 - 2);
    }
}

TCRVButtonBar::TCRVButtonBar(QWidget* Parent) : QWidget(Parent) {}

void TCRVButtonBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    const int delta = Event->size().width() - Event->oldSize().width();
    // The first resize reports an old width of -1, which gives no usable difference.
    if (Event->oldSize().width() < 0 || delta == 0)
        return;
    for (QObject* child : children())
        if (auto* button = qobject_cast<QPushButton*>(child))
            button->move(button->x() + delta, button->y());
}

QWidget* NewPanel(QWidget* Parent, int BorderWidth, const QString& Name)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(Name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->setSpacing(0);
    return panel;
}

void SetModalResult(QPushButton* Button, int ModalResult)
{
    Button->setProperty(ModalResultProperty, ModalResult);
}

int ModalResultOf(const QPushButton* Button)
{
    return Button->property(ModalResultProperty).toInt();
}

QPushButton* NewModalButton(QWidget* Parent, const QString& Caption, int ModalResult, const QString& Name)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    button->resize(75, 25);
    SetModalResult(button, ModalResult);
    // The dialog closes after the button's own click handlers have run.
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        // Read at click time, so a later SetModalResult applies. This handler is connected first,
        // though, so a change made by another click handler takes effect with the next click.
        const int result = ModalResultOf(button);
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(button->window());
        if (result == 0 || !dialog)
            return;
        // Queued to the event loop so that the remaining handlers run first; the checks inside
        // cover a dialog that one of them has closed or destroyed.
        QTimer::singleShot(0, dialog, [dialog, result] {
            if (dialog && dialog->isVisible())
                dialog->done(result);
        });
    });
    return button;
}

TBaseFrame BuildBaseFrame(QDialog* Form, const QString& OKCaption, const QString& CancelCaption,
                          const QString& HelpCaption)
{
    TBaseFrame frame;
    auto* layout = new QVBoxLayout(Form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame.Panel1 = NewPanel(Form, 4, QStringLiteral("Panel1"));
    frame.pButtons = new TCRVButtonBar(Form);
    frame.pButtons->setObjectName(QStringLiteral("pButtons"));
    frame.pButtons->setFixedHeight(41);
    layout->addWidget(frame.Panel1, 1);
    layout->addWidget(frame.pButtons);
    // Creation order is child order, which ArrangeBarButtons fills from the right: Help outermost,
    // then Cancel, then OK. The tab order is set apart and runs the other way.
    frame.bHelp = NewModalButton(frame.pButtons, HelpCaption, mrNone, QStringLiteral("bHelp"));
    frame.bCancel = NewModalButton(frame.pButtons, CancelCaption, mrCancel, QStringLiteral("bCancel"));
    frame.bOK = NewModalButton(frame.pButtons, OKCaption, mrOk, QStringLiteral("bOK"));
    frame.bOK->setDefault(true);
    QWidget::setTabOrder(frame.bOK, frame.bCancel);
    QWidget::setTabOrder(frame.bCancel, frame.bHelp);
    return frame;
}

bool HandleEscapeKey(QKeyEvent* Event, QPushButton* Cancel)
{
    if (Event->key() != Qt::Key_Escape || Event->modifiers() != Qt::NoModifier)
        return false;
    // Escape is consumed even when Cancel cannot be pressed, so a caller that stops on true keeps
    // QDialog from closing by itself.
    if (Cancel && Cancel->isVisible() && Cancel->isEnabled())
        Cancel->click();
    Event->accept();
    return true;
}

QToolButton* NewSpeedButton(QWidget* Parent, const QString& Name, const QString& Text, const QString& Hint)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setText(Text);
    button->setToolTip(Hint);
    return button;
}
