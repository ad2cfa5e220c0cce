#pragma once

#include "foundation/frmSTD.h"

class QFrame;
class QLabel;
class QTabWidget;

// A wizard whose steps are the pages of a hidden page control; each page holds its step panel
// "pStep" + the page index, which is moved onto pMain while the step is shown.
class TFormSTDWizard : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormSTDWizard(QWidget* Owner = nullptr);

    QWidget* Panel2;
    QWidget* Panel3;
    QLabel* Image;
    QWidget* Panel4;
    QWidget* pHeader;
    QLabel* HeaderLabel;
    QFrame* Panel5;
    QWidget* pMain;
    QTabWidget* PageControl;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* pStep0;
    QWidget* pStep1;
    QPushButton* bPrevious;
    QPushButton* bNext;

    // Caption of bNext on the last step.
    QString FinishCaption;
    // Index of the shown step, from 0.
    int CurrentStep = 0;

    // Adds a page with its step panel; returns the panel.
    QWidget* AddStepPage(const QString& Caption);
    // Called for the current step before the wizard moves forward; throwing ECRVError keeps the
    // user on the step.
    virtual void LeaveStep(int Step);
    // Called after a step has been shown.
    virtual void EnterStep(int Step);
    // Throws what LeaveStep throws.
    void GoToStep(int NewStep, bool Initial);
    QWidget* FindStepPanel(int Step) const;
    void bPreviousClick();
    void bNextClick();
    // The decorative picture at the left.
    static QPixmap WizardPicture();

protected:
    void showEvent(QShowEvent* Event) override;
};
