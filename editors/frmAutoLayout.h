#pragma once

// The layout dialog of a diagram: the layout settings, trial layouts on a temporary copy of the
// diagram shown in a preview, and on OK the last trial taken over into the diagram.

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCRVDiagram;
class TCRVSettingsList;
class TDGControl;

class TFormAutolayout : public QDialog
{
    Q_OBJECT
public:
    TFormAutolayout(TCRVDiagram* Diagram, TCRVSettingsList* Settings, bool WithSchemas, QWidget* Parent = nullptr);
    ~TFormAutolayout() override;

    TCRVDiagram* Diagram;
    TCRVDiagram* TempDiagram;
    std::vector<TDGControl*> LayoutControls;
    bool LayoutGenerated = false;

    QButtonGroup* rgMethod;
    QCheckBox* chStraightenLines;
    QCheckBox* chAutosizeControls;
    QButtonGroup* rgGrouping;
    QSpinBox* eMin;
    QSpinBox* eMax;
    QComboBox* cbDirection;
    QPushButton* btnGenerate;
    QLabel* pPreview;

    void LoadSettings();
    // Raises ECRVError with the refusal.
    void StoreLayoutSettings(TCRVSettingsList& Target) const;
    void GenerateLayout();
    void DrawPreview();
    // Takes the settings and, after a trial, the arrangement over; raises ECRVError on a refusal.
    void SaveSettings();
    void accept() override;

private:
    TCRVSettingsList* m_Settings;
};

// True when the dialog closed with OK.
bool ShowAutoLayoutDialog(TCRVDiagram* Diagram);
