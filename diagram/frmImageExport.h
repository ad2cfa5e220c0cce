#pragma once

// The two small dialogs of the diagram image export: the options asked before an export and the
// size of the bitmap.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFormImageExportOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TFormImageExportOptions(QWidget* Parent = nullptr);
    QCheckBox* chShadows;
    QCheckBox* chWhiteBackground;
    QCheckBox* chSelectedOnly;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
};

class TFormResizeBitmap : public QDialog
{
    Q_OBJECT
public:
    explicit TFormResizeBitmap(QWidget* Parent = nullptr);
    // Shows the current size; the fields start with the values given.
    void Setup(int CurrentWidth, int CurrentHeight, bool ShowInfo, int NewWidth, int NewHeight);

    QLabel* lInfo;
    QGroupBox* gbCurrent;
    QLabel* lCurrentSize;
    QGroupBox* gbNew;
    QSpinBox* edWidth;
    QSpinBox* edHeight;
    QCheckBox* chPreserveAspectRatio;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void WidthChanged(int Value);
    void HeightChanged(int Value);
    double m_Ratio = 1.0;
};

// True with the new size when the user confirms with OK.
bool ShowResizeBitmapDialog(int CurrentWidth, int CurrentHeight, bool ShowInfo, int& Height, int& Width);
