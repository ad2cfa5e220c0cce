#pragma once

// Base of the dialogs that handle help and settings through four virtual operations; position and
// buttons are fixed. The frame is that of TFormSimple.

#include "foundation/frmSimple.h"

class TFormSTD : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSTD(QWidget* Owner = nullptr);
    ~TFormSTD() override;

    QWidget* Panel1;
    TCRVButtonBar* pButtons;
    QPushButton* bHelp;
    QPushButton* bCancel;
    QPushButton* bOK;

    // Help keyword shown through the help router.
    QString HelpTopic;
    // Document or web address opened by the desktop; takes precedence over HelpTopic.
    QString HelpUrl;
    // The bounds are restored on show and stored when the form closes.
    bool StoreFormPosition = true;
    TFormBorderStyle BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { m_BorderStyle = Value; }
    TFormPosition Position = poDesigned;
    std::function<void()> OnShow;
    // Asked on every attempt to close; setting CanClose to False keeps the form open.
    std::function<void(bool& CanClose)> OnCloseQuery;

    virtual void ShowHelp();
    // Runs when the form closes with OK, before OnCloseQuery.
    virtual void SaveSettings();
    // Runs on every show.
    virtual void LoadSettings();
    // Runs once the shown window has processed its pending events.
    virtual void AfterShow();

    void ArrangeButtons();
    void RestoreBounds();
    void KeepOnScreen();
    void StoreBounds();
    // False keeps the form open: an exception of SaveSettings is shown and refuses the close.
    bool CloseQuery(int ModalResult);
    void done(int Result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void WMAfterShow();
    TFormBorderStyle m_BorderStyle = bsSizeable;
    bool m_Shown = false;
};
