#pragma once

#include "foundation/frmSTDDialog.h"
#include "foundation/zColorUtils.h"
#include "foundation/zSettingsList.h"

class QCheckBox;
class QGroupBox;
class QTabWidget;
class TCRVInfoLabel;
class TCRVLabeledColorPicker;
class TCRVLabeledComboBox;
class TCRVSettingsListInspector;

// The options of the code editor: general options in an inspector, the styles of the highlighted
// elements on a page of their own. Writes CodeEditorOptions and SyntaxStyleSettings on OK only.
class TFormEditorOptions : public TFormSTDDialog
{
    Q_OBJECT
public:
    explicit TFormEditorOptions(QWidget* Owner = nullptr);
    ~TFormEditorOptions() override;

    void LoadSettings() override;
    void SaveSettings() override;
    void cbElementsClick(QObject* Sender = nullptr);
    void PageControlChange(QObject* Sender = nullptr);
    void StoreElementStyle();
    void ShowElementStyle();

    QWidget* Panel2 = nullptr;
    TCRVInfoLabel* lInfo = nullptr;
    QWidget* Panel3 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsColors = nullptr;
    TCRVLabeledComboBox* cbElements = nullptr;
    QGroupBox* gpElementSettings = nullptr;
    QCheckBox* chBold = nullptr;
    QCheckBox* chItalic = nullptr;
    QCheckBox* chUnderLine = nullptr;
    TCRVLabeledColorPicker* eTextColor = nullptr;
    TCRVLabeledColorPicker* eBGColor = nullptr;
    TCRVSettingsListInspector* Inspector = nullptr;

    TCRVSettingsList GeneralSettings;
    TCRVSettingsList StyleSettings;
    QString CurrentElement;

private:
    // A picker shows a colour; the colour value it stands for is kept so that an untouched picker
    // gives back exactly the stored colour (desktop colours and "none" included).
    struct TPickerColor
    {
        TColor Value = -1;
        QColor Shown;
    };
    void ShowPickerColor(TCRVLabeledColorPicker* Picker, TPickerColor& Memory, TColor Value);
    TColor PickerColor(TCRVLabeledColorPicker* Picker, const TPickerColor& Memory) const;

    TPickerColor m_TextColor;
    TPickerColor m_BGColor;
};
