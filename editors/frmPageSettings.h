#pragma once

// The page setup of a project: paper orientation and size for the page dividers of its diagrams,
// kept in the project's display preferences.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QRadioButton;
class QSpinBox;
class TCRVDiagrams;

class TFormPageSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPageSetup(QWidget* Parent = nullptr);

    // 0 portrait, 1 landscape.
    int Orientation = 0;
    int PaperSize = 4;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    QComboBox* cbPaperSize;
    QSpinBox* eCustomWidth;
    QSpinBox* eCustomHeight;

    // Reads the settings of the display preferences into the form.
    void LoadSettings(TCRVDiagrams& Diagrams);
    // Checks the custom size; raises ECRVError with the refusal.
    void SaveSettings();
    // Writes the settings and applies them to every diagram.
    void StoreSettings(TCRVDiagrams& Diagrams) const;

    void accept() override;

private:
    void PaperSizeChanged();
};

// Edits the page settings of the open project.
void ShowPageSetup();
