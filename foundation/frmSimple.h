#pragma once

// Base of the dialogs that handle their position and buttons through four virtual operations: a
// content panel above a button bar with OK, Cancel and Help, and bounds remembered per form.

#include "foundation/zFormUtils.h"
#include "foundation/zModalResult.h"

#include <QDialog>

#include <functional>

class QPushButton;

enum TFormBorderStyle
{
    bsSizeable,
    bsDialog
};

class TFormSimple : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSimple(QWidget* Owner = nullptr);
    ~TFormSimple() override;

    QWidget* Panel1;
    TCRVButtonBar* pButtons;
    QPushButton* bHelp;
    QPushButton* bCancel;
    QPushButton* bOK;

    TFormBorderStyle BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    // The centring applied after the first show.
    TFormPosition Position = poDesigned;
    // Runs at the end of every show step.
    std::function<void()> OnShow;

    virtual void RestoreBounds();
    virtual void SaveBounds();
    virtual void ArrangeButtons();
    // Runs on every show once position and buttons are set.
    virtual void InitializeForm();
    void KeepOnScreen();

    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TFormBorderStyle m_BorderStyle = bsSizeable;
    bool m_Shown = false;
};
