/*
 * Gives dialogs a common life cycle: the constructor builds the frame, a show restores bounds and
 * loads settings, and a hide stores the bounds. Closing goes through done, which first asks
 * CloseQuery and leaves the form open when that returns False.
 */
#include "foundation/frmSTD.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zGlobals.h"
#include "foundation/zHelpRouter.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

TFormSTD::TFormSTD(QWidget* Owner) : QDialog(Owner ? Owner : ApplicationMainForm())
{
    setObjectName(QStringLiteral("FormSTD"));
    setWindowTitle(QStringLiteral("FormSTD"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    const TBaseFrame frame =
        BuildBaseFrame(this, QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Help"));
    Panel1 = frame.Panel1;
    pButtons = frame.pButtons;
    bHelp = frame.bHelp;
    bCancel = frame.bCancel;
    bOK = frame.bOK;
    connect(bHelp, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { ShowHelp(); }); });
}

TFormSTD::~TFormSTD()
{
    // By the time QWidget's own destructor hides the window, this class's hideEvent override is no
    // longer reached, so a form destroyed while visible stores its bounds here.
    if (isVisible())
        StoreBounds();
}

void TFormSTD::ShowHelp()
{
    if (!HelpUrl.isEmpty())
        ShellOpen(HelpUrl, QString(), QString(), 1);
    else
        ShowHelpTopic(HelpTopic);
}

void TFormSTD::SaveSettings() {}

void TFormSTD::LoadSettings() {}

void TFormSTD::AfterShow() {}

void TFormSTD::ArrangeButtons()
{
    ArrangeBarButtons(pButtons, {bOK, bCancel, bHelp});
}

void TFormSTD::RestoreBounds()
{
    if (IsNormalWindowState(this) && ApplicationMainForm() && StoreFormPosition && !RegistryRootKey.isEmpty())
        RestoreFormBounds(this, m_BorderStyle == bsSizeable);
}

void TFormSTD::KeepOnScreen()
{
    KeepFormOnScreen(this);
}

void TFormSTD::StoreBounds()
{
    if (IsNormalWindowState(this) && StoreFormPosition && !RegistryRootKey.isEmpty())
        StoreFormBounds(this, m_BorderStyle == bsSizeable);
}

bool TFormSTD::CloseQuery(int ModalResult)
{
    // Saving comes before the question, so settings are already saved when OnCloseQuery refuses.
    // SaveSettings can then run again on the next OK and must bear that.
    if (ModalResult == mrOk && !HandleEventErrors([this] { SaveSettings(); }))
        return false;
    bool canClose = true;
    if (OnCloseQuery && !HandleEventErrors([&] { OnCloseQuery(canClose); }))
        return false;
    return canClose;
}

void TFormSTD::done(int Result)
{
    if (CloseQuery(Result))
        QDialog::done(Result);
}

void TFormSTD::reject()
{
    done(mrCancel);
}

void TFormSTD::keyPressEvent(QKeyEvent* Event)
{
    if (!HandleEscapeKey(Event, bCancel))
        QDialog::keyPressEvent(Event);
}

void TFormSTD::showEvent(QShowEvent* Event)
{
    // Spontaneous show events come from the window system, such as on restoring a minimized
    // window, and must not load the settings again.
    if (!Event->spontaneous()) {
        ApplyApplicationFont(this);
        RunFormShowStep(
            this, m_BorderStyle == bsDialog, Position, m_Shown, [this] { RestoreBounds(); },
            [this] {
                // Decided on show because the help fields may be set after construction.
                bHelp->setVisible(!HelpUrl.isEmpty() || !HelpTopic.isEmpty());
                ArrangeButtons();
                LoadSettings();
            },
            OnShow);
        // Queued, so AfterShow runs from the event loop after this handler has returned; the call
        // is dropped if the form is destroyed first.
        QMetaObject::invokeMethod(this, &TFormSTD::WMAfterShow, Qt::QueuedConnection);
    }
    QDialog::showEvent(Event);
}

void TFormSTD::WMAfterShow()
{
    HandleEventErrors([this] { AfterShow(); });
}

void TFormSTD::hideEvent(QHideEvent* Event)
{
    // Minimizing sends a spontaneous hide, which does not count as closing.
    if (!Event->spontaneous())
        StoreBounds();
    QDialog::hideEvent(Event);
}
