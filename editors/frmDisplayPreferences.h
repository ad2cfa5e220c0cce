#pragma once

// The project's display preferences: fonts, default colours, line widths and styles, indicators
// and gradient of every diagram. OK writes them, applies them to all diagrams and recolours the
// shapes that still showed an old default colour. A stored number that is not an integer reads
// as the key's default, so a damaged project still opens the dialog.

#include "foundation/frmSTDDialog.h"
#include "foundation/zGraphicUtils.h"

#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TCRVDiagram;
class TCRVDisplayPreferences;
class TCRVEntity;
class TCRVLabeledColorPicker;
class TCRVLabeledFontPicker;
class TDGEntityControl;

class TFormDisplayPreferences : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormDisplayPreferences(QWidget* Owner, TCRVDisplayPreferences* Preferences);
    ~TFormDisplayPreferences() override;

    QTabWidget* PageControl;
    QWidget* tsEntities;
    QWidget* tsOtherObjects;
    QWidget* tsMiscellaneous;
    QTabWidget* pcEntities;
    QWidget* tsEntityFonts;
    QWidget* tsEntityColors;
    QWidget* tsIndicators;
    QLabel* imgExample;
    QGroupBox* gbStamps;
    QGroupBox* gbConnectors;
    QGroupBox* gbTextAreas;
    QGroupBox* gbSubCategories;
    QGroupBox* gbGroupBoxes;
    QGroupBox* gbViews;
    QButtonGroup* rgIndicatorPosition;
    QButtonGroup* rgIndicatorStyle;
    QCheckBox* chUseIndicatorLine;
    QLineEdit* ePKIndicator;
    QLineEdit* eFKIndicator;
    QLineEdit* ePFIndicator;
    QCheckBox* chUseGradient;

    // The control that edits Key (a picker, check box, combo box, edit or radio group box).
    QWidget* Control(const QString& Key) const;
    TCRVLabeledFontPicker* FontPicker(const QString& Key) const;
    TCRVLabeledColorPicker* ColorPicker(const QString& Key) const;
    // The font a font picker stands for (its colour included).
    TFont& PickerFont(const QString& Key);
    void SetPickerFont(const QString& Key, const TFont& Font);
    TDGEntityControl* SampleControl() const { return m_SampleControl; }

    void InitializeForm();
    void RefreshExample();
    void UpdateIndicatorEdits();
    void StorePreferences();

    void LoadSettings() override { InitializeForm(); }
    void SaveSettings() override { StorePreferences(); }

private:
    enum TKind
    {
        pkFont,
        pkColor,
        pkFlag,
        pkIndex,
        pkText,
        pkRadio
    };
    struct TEntry
    {
        QString Key;
        TKind Kind;
        int Group;
        QWidget* Widget;
        QButtonGroup* Buttons = nullptr;
        TFont Font;
    };
    TEntry* Find(const QString& Key) const;
    void AddEntry(const QString& Key, TKind Kind, int Group, QWidget* Widget,
                  QButtonGroup* Buttons = nullptr);
    void ReadEntry(TEntry& E, TFont& LastFont);
    QString EntryValue(const TEntry& E) const;
    int IntValue(const QString& Key) const;
    // The font, line colour, fill, line width, line style and (with Transparent) transparency
    // of one kind of shape, under the keys Font and "Def" Stem ...
    void AddShapeDefaults(QGroupBox* Group, const QString& Font, const QString& Stem, int KeyGroup,
                          bool Transparent);
    void ShowFont(TEntry& E);
    void BuildSample();

    TCRVDisplayPreferences* m_Preferences;
    std::vector<std::unique_ptr<TEntry>> m_Entries;
    std::unique_ptr<TCRVEntity> m_SampleEntity;
    std::unique_ptr<TCRVDiagram> m_SampleDiagram;
    TDGEntityControl* m_SampleControl = nullptr;
};

// The dialog on the active project's preferences; true when closed with OK.
bool EditDisplayPreferences();
