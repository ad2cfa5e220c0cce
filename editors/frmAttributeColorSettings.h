#pragma once

// The colours of the attribute lines of one entity shape: pick attributes, give them a palette
// colour, a custom one or none ("Background"); OK hands them to the shape as one undo step.

#include "foundation/frmSimple.h"
#include "foundation/zColorUtils.h"

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class TAttrColorSetting;
class TDGEntityControl;

class TformAttributeColorSettings : public TFormSimple
{
    Q_OBJECT
public:
    TformAttributeColorSettings(QWidget* Owner, TDGEntityControl* EntityControl);
    ~TformAttributeColorSettings() override;

    QListWidget* lbAttributeColors;
    QWidget* panColors;
    QList<QPushButton*> PaletteButtons;
    QPushButton* btnBackground;
    QPushButton* btnCustom;

    void FormShow();
    void ApplyColor(TColor Color);
    void ResetToBackground();
    void StoreColors();
    // The colour box of item Index: its own colour, else the shape's fill colour.
    TColor ItemColor(int Index) const;
    bool ItemHasColor(int Index) const { return m_Settings.at(size_t(Index)) != nullptr; }

private:
    TDGEntityControl* m_Control;
    TColor m_FillColor;
    std::vector<std::unique_ptr<TAttrColorSetting>> m_Settings; // one per item, nullptr for none
};

inline constexpr TColor AttributePaletteColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xF0CAA6};

void ShowAttributeColorSettings(TDGEntityControl* EntityControl);
