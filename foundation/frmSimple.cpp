/*
 * Builds a dialog from the shared base frame and ties its bounds and buttons to being shown and
 * hidden. A show asked for by the program hands RunFormShowStep the callbacks that restore bounds,
 * arrange buttons and initialize; a hide asked for by the program stores the bounds. Saving and
 * restoring both depend on the normal window state and on the border style, so SetBorderStyle
 * belongs before the show.
 */
#include "foundation/frmSimple.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

TFormSimple::TFormSimple(QWidget* Owner) : QDialog(Owner ? Owner : ApplicationMainForm())
{
    setObjectName(QStringLiteral("FormSimple"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const TBaseFrame frame =
        BuildBaseFrame(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), QStringLiteral("&Help"));
    Panel1 = frame.Panel1;
    pButtons = frame.pButtons;
    bHelp = frame.bHelp;
    bCancel = frame.bCancel;
    bOK = frame.bOK;
    ApplyApplicationFont(this);
}

TFormSimple::~TFormSimple()
{
    // Bounds are stored when the form is hidden; a form destroyed while shown stores them here.
    if (isVisible())
        TFormSimple::SaveBounds();
}

void TFormSimple::SetBorderStyle(TFormBorderStyle Value)
{
    m_BorderStyle = Value;
}

void TFormSimple::RestoreBounds()
{
    // Restoring also needs a main form to exist; saving does not.
    if (IsNormalWindowState(this) && ApplicationMainForm())
        RestoreFormBounds(this, m_BorderStyle == bsSizeable);
}

void TFormSimple::SaveBounds()
{
    if (IsNormalWindowState(this))
        StoreFormBounds(this, m_BorderStyle == bsSizeable);
}

void TFormSimple::ArrangeButtons()
{
    ArrangeBarButtons(pButtons, {bOK, bCancel, bHelp});
}

void TFormSimple::InitializeForm() {}

void TFormSimple::KeepOnScreen()
{
    KeepFormOnScreen(this);
}

void TFormSimple::reject()
{
    // Closes with mrCancel as the result code instead of leaving the code to QDialog::reject.
    done(mrCancel);
}

void TFormSimple::keyPressEvent(QKeyEvent* Event)
{
    if (!HandleEscapeKey(Event, bCancel))
        QDialog::keyPressEvent(Event);
}

void TFormSimple::showEvent(QShowEvent* Event)
{
    // Spontaneous show events come from the window system, as when a minimized window returns, and
    // must not repeat the show step.
    if (!Event->spontaneous()) {
        RunFormShowStep(
            this, m_BorderStyle == bsDialog, Position, m_Shown, [this] { RestoreBounds(); },
            [this] {
                ArrangeButtons();
                InitializeForm();
            },
            OnShow);
    }
    QDialog::showEvent(Event);
}

void TFormSimple::hideEvent(QHideEvent* Event)
{
    if (!Event->spontaneous())
        SaveBounds();
    QDialog::hideEvent(Event);
}
