#pragma once

// The print preview of one diagram: the print options and scale, the pages one by one, the
// printer's setup and the print itself.

#include "diagram/zPrint.h"

#include <QDialog>
#include <QPrinter>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFormPrintPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPrintPreview(TCRVDiagram* Diagram, QWidget* Parent = nullptr);

    int PageIndex = 0;
    TCRVPrinter Printer;
    QPrinter Device;
    QCheckBox* chSelectedOnly;
    QCheckBox* chShadows;
    QCheckBox* chPrintToFit;
    QSpinBox* eScale;
    QPushButton* sbPrev;
    QPushButton* sbNext;
    QPushButton* sbPrinterSetup;
    QPushButton* sbPrint;
    QWidget* pBody;
    QLabel* pImage;
    QLabel* pProgress;

    void RefreshPreview();
    void PrintAll();

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void OptionsChanged();
    void ScaleChanged(int Value);
    void PrinterSetup();
    bool m_Initializing = true;
};

// Raises "Cannot print because the diagram window is empty." for a diagram without controls.
void ShowPrintPreview();
