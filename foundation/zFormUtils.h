#pragma once

// What the two base forms and the other dialogs share: the remembered window bounds, keeping a window on the
// screen, the button bar and buttons with a modal result.

#include "foundation/zGraphicUtilsWidgets.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QDialog;
class QToolButton;
class QKeyEvent;

// The settings key of a form's remembered bounds: RegistryRootKey, "Forms\" and the form's name.
QString FormBoundsKey(const QString& FormName);
// Reads "Left", "Top" (0 when missing) and, for a sizeable form, "Width" and "Height" (the current
// size when missing) and applies them. Settings errors are ignored.
void RestoreFormBounds(QWidget* Form, bool Sizeable);
void StoreFormBounds(QWidget* Form, bool Sizeable);
// A form whose top-left corner is (0, 0) or outside every screen is centred on the main form.
void KeepFormOnScreen(QWidget* Form);
// Window state normal: neither minimised, maximised nor full screen.
bool IsNormalWindowState(const QWidget* Form);

enum TFormPosition
{
    poDesigned,
    poScreenCenter,
    poMainFormCenter
};
// Applies a centring position (the screen's or the main form's centre).
void ApplyFormPosition(QWidget* Form, TFormPosition Position);

// The show step of the base forms: RestoreBounds, a fixed size for a dialog border, the form kept
// on screen, Prepare (buttons and the form's hooks), OnShow, and on the first show the centring of
// Position.
void RunFormShowStep(QWidget* Form, bool FixedSize, TFormPosition Position, bool& Shown,
                     const std::function<void()>& RestoreBounds, const std::function<void()>& Prepare,
                     const std::function<void()>& OnShow);

// Right-aligns the standard buttons of a bar: from 8 pixels off the right edge, 5 pixels apart, in
// the bar's child order; every visible button of the bar is centred vertically.
void ArrangeBarButtons(QWidget* Bar, std::initializer_list<const QPushButton*> Standard);

// A bar whose buttons keep their distance to its right edge when it is resized.
class TCRVButtonBar : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVButtonBar(QWidget* Parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

// A panel whose children are laid out in one column inside a border of BorderWidth pixels.
QWidget* NewPanel(QWidget* Parent, int BorderWidth, const QString& Name = QString());
// A speed button of a dialog: its name, text and hint.
QToolButton* NewSpeedButton(QWidget* Parent, const QString& Name, const QString& Text, const QString& Hint);

// A 75 x 25 button; a modal result other than 0 closes its dialog with that result.
QPushButton* NewModalButton(QWidget* Parent, const QString& Caption, int ModalResult, const QString& Name);
void SetModalResult(QPushButton* Button, int ModalResult);
int ModalResultOf(const QPushButton* Button);

// The frame of the base forms: the content panel (border 4) over the 41-pixel button bar holding
// Help, Cancel and OK in that child order; OK is the default button, Cancel closes with mrCancel.
struct TBaseFrame
{
    QWidget* Panel1;
    TCRVButtonBar* pButtons;
    QPushButton* bHelp;
    QPushButton* bCancel;
    QPushButton* bOK;
};
TBaseFrame BuildBaseFrame(QDialog* Form, const QString& OKCaption, const QString& CancelCaption,
                          const QString& HelpCaption);

// Escape presses Cancel, and only when Cancel can be pressed; True when the key was Escape.
bool HandleEscapeKey(QKeyEvent* Event, QPushButton* Cancel);
