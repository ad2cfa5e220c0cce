/*
 * Edits the code editor's options on working copies. LoadSettings parses the texts
 * CodeEditorOptions and SyntaxStyleSettings into two settings lists and fills the pages from them;
 * SaveSettings collects the controls and writes both texts back. On the Colors page one set of
 * controls serves all elements in turn: cbElementsClick stores it under CurrentElement before
 * showing the next element. The colour pickers go through ShowPickerColor and PickerColor, which
 * remember the stored value behind the colour on screen.
 */
#include "foundation/frmEditorOptions.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zEditor.h"
#include "foundation/zErrors.h"
#include "foundation/zSettingsListInspector.h"
#include "foundation/zStringUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using TInspector = TCRVSettingsListInspector;

// One inspector row. Caption is translated on display, while Key is used as it stands to look up
// the value, so it must match the name in the settings text.
struct TGeneralRow
{
    const char* Caption;
    const char* Key;
    // Editor, Button and Dialog take the inspector's et, bt and dk constants. Colour and font rows
    // have no editor in the cell and rely on their dialog button.
    quint8 Editor;
    quint8 Button;
    quint8 Dialog;
};

// Rows of the General page; a row without key is a category.
const TGeneralRow GeneralRows[] = {
    {"General", "", TInspector::etNone, TInspector::btNone, TInspector::dkNone},
    {"Background color", "BKColor", TInspector::etNone, TInspector::btDialog, TInspector::dkColor},
    {"Wordwrap", "Wordwrap", TInspector::etCheckBox, TInspector::btNone, TInspector::dkNone},
    {"Auto indent", "AutoIndent", TInspector::etCheckBox, TInspector::btNone, TInspector::dkNone},
    {"Back indent", "BackIndent", TInspector::etCheckBox, TInspector::btNone, TInspector::dkNone},
    {"Tab stops", "TabStops", TInspector::etText, TInspector::btUpDown, TInspector::dkNone},
    {"Left margin", "LeftMargin", TInspector::etText, TInspector::btUpDown, TInspector::dkNone},
    {"Right margin", "RightMargin", TInspector::etText, TInspector::btUpDown, TInspector::dkNone},
    {"Editor font", "Editorfont", TInspector::etNone, TInspector::btDialog, TInspector::dkFont},
    {"End of text indicator", "", TInspector::etNone, TInspector::btNone, TInspector::dkNone},
    {"End of text indicator color", "EndOfTextIndicatorColor", TInspector::etNone, TInspector::btDialog,
     TInspector::dkColor},
    {"End of text indicator width", "EndOfTextIndicatorWidth", TInspector::etText, TInspector::btUpDown,
     TInspector::dkNone},
};

// Order of the Colors page.
const char* const ElementOrder[] = {"Comments", "Numbers", "Operators", "Keywords", "Strings"};

} // namespace

TFormEditorOptions::TFormEditorOptions(QWidget* Owner) : TFormSTDDialog(Owner)
{
    setObjectName(QStringLiteral("FormEditorOptions"));
    setWindowTitle(tr("Editor options"));
    HelpTopic = QStringLiteral("codeeditor");
    resize(385, 418 + 41);

    auto* mainLayout = new QVBoxLayout(pMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    Panel2 = new QWidget(pMain);
    // At least the one-line height; taller when the text wraps.
    Panel2->setMinimumHeight(40);
    auto* infoLayout = new QVBoxLayout(Panel2);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    lInfo = new TCRVInfoLabel(Panel2);
    lInfo->SetCaption(tr("Here you can setthe options to customize the behavior of the code editor."));
    infoLayout->addWidget(lInfo);
    mainLayout->addWidget(Panel2);

    Panel3 = new QWidget(pMain);
    auto* pageLayout = new QVBoxLayout(Panel3);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(Panel3);
    pageLayout->addWidget(PageControl);
    mainLayout->addWidget(Panel3, 1);

    // Created without a parent because addTab hands the page to the tab widget, which then owns
    // it.
    tsGeneral = new QWidget;
    auto* generalLayout = new QVBoxLayout(tsGeneral);
    generalLayout->setContentsMargins(0, 0, 0, 0);
    Inspector = new TCRVSettingsListInspector(tsGeneral);
    Inspector->SetCheckBoxes(true);
    Inspector->SetSplitter(210);
    generalLayout->addWidget(Inspector);
    PageControl->addTab(tsGeneral, tr("General"));

    tsColors = new QWidget;
    cbElements = new TCRVLabeledComboBox(tsColors);
    cbElements->BoundLabel()->SetCaption(tr("Element:"));
    cbElements->SetCaptionWidth(100);
    cbElements->setEditable(false);
    cbElements->setGeometry(108, 16, 245, cbElements->sizeHint().height());
    gpElementSettings = new QGroupBox(tr("Element settings: "), tsColors);
    gpElementSettings->setGeometry(8, 56, 345, 129);
    chBold = new QCheckBox(tr("Bold"), gpElementSettings);
    chBold->move(8, 24);
    chItalic = new QCheckBox(tr("Italic"), gpElementSettings);
    chItalic->move(88, 24);
    chUnderLine = new QCheckBox(tr("Underline"), gpElementSettings);
    chUnderLine->move(168, 24);
    eTextColor = new TCRVLabeledColorPicker(gpElementSettings);
    eTextColor->BoundLabel()->SetCaption(tr("Text color:"));
    eBGColor = new TCRVLabeledColorPicker(gpElementSettings);
    eBGColor->BoundLabel()->SetCaption(tr("Background color:"));
    // The caption column as wide as the longer caption needs in this font.
    const int captionWidth =
        std::max({110, eTextColor->BoundLabel()->width() + 6, eBGColor->BoundLabel()->width() + 6});
    // Pickers are stacked by their real height: at 25 each they start at 56 and 88, and pickerTop
    // ends at 120.
    int pickerTop = 56;
    for (TCRVLabeledColorPicker* picker : {eTextColor, eBGColor}) {
        picker->SetCaptionWidth(captionWidth);
        const int height = std::max(25, picker->sizeHint().height());
        picker->setGeometry(8 + captionWidth, pickerTop, 75, height);
        pickerTop += height + 7;
    }
    // With the usual pickers 120 + 8 stays below 129 and nothing changes. Pickers 30 high end at
    // 130 and make the box 138 high.
    gpElementSettings->resize(gpElementSettings->width(), std::max(129, pickerTop + 8));
    PageControl->addTab(tsColors, tr("Colors"));

    // activated fires on a choice by the user, not on setCurrentIndex, so code that changes the
    // index has to call cbElementsClick itself. currentChanged fires in both cases.
    connect(cbElements, &QComboBox::activated, this, [this] { cbElementsClick(cbElements); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(PageControl); });
}

TFormEditorOptions::~TFormEditorOptions() = default;

void TFormEditorOptions::LoadSettings()
{
    PageControl->setCurrentWidget(tsGeneral);
    GeneralSettings.SetText(CodeEditorOptions);
    StyleSettings.SetText(SyntaxStyleSettings);

    // The rows are rebuilt on each load, so loading again does not double them.
    Inspector->Clear();
    for (const TGeneralRow& row : GeneralRows) {
        const QString key = QString::fromLatin1(row.Key);
        // Category rows have no key, so no value is looked up for them.
        Inspector->AddItem(tr(row.Caption), key, key.isEmpty() ? QString() : GeneralSettings.GetValue(key),
                           row.Editor, row.Button, QString(), row.Dialog);
    }
    Inspector->RefreshItems();

    cbElements->clear();
    for (const char* element : ElementOrder)
        cbElements->addItem(QString::fromLatin1(element));
    // This does not fire activated, hence the direct call that follows to show the first element,
    // Comments.
    cbElements->setCurrentIndex(0);
    cbElementsClick(cbElements);

    PageControl->setCurrentWidget(tsGeneral);
    PageControlChange(PageControl);
}

void TFormEditorOptions::SaveSettings()
{
    // Category rows take part in Keys with an empty key and are skipped, because they have no
    // value to write.
    for (int i = 0; i < Inspector->Keys.size(); ++i) {
        const QString& key = Inspector->Keys[i];
        if (!key.isEmpty())
            GeneralSettings.PutValue(key, Inspector->GetValue(key));
    }
    // Edits of the element on display exist only in the controls until the element changes. This
    // call stores them and must come before the style text is built, or the last edits would be
    // lost.
    cbElementsClick(cbElements);
    SyntaxStyleSettings = StyleSettings.GetText();
    CodeEditorOptions = GeneralSettings.GetText();
}

void TFormEditorOptions::cbElementsClick(QObject* Sender)
{
    // Must run while CurrentElement still names the old element. The combo box already shows the
    // new one, and storing after the switch would write the old style under the new name.
    StoreElementStyle();
    CurrentElement = cbElements->currentText();
    ShowElementStyle();
}

void TFormEditorOptions::PageControlChange(QObject* Sender)
{
    QWidget* target = PageControl->currentWidget() == tsColors ? static_cast<QWidget*>(cbElements)
                                                               : static_cast<QWidget*>(Inspector);
    // A form that is not on screen yet has no visible target, so calls made while loading then
    // leave the focus alone.
    if (target->isEnabled() && target->isVisible())
        target->setFocus();
}

void TFormEditorOptions::StoreElementStyle()
{
    // Empty until an element has been shown; before that the controls hold no style worth keeping.
    if (CurrentElement.isEmpty())
        return;
    // Five parts joined by plus signs: text colour, background colour, bold, italic, underline.
    // ShowElementStyle reads them by position, so the order must be the same in both.
    StyleSettings.PutValue(
        CurrentElement,
        JoinStrings({ColorToString(PickerColor(eTextColor, m_TextColor)),
                     ColorToString(PickerColor(eBGColor, m_BGColor)), BoolToZeroOne(chBold->isChecked()),
                     BoolToZeroOne(chItalic->isChecked()), BoolToZeroOne(chUnderLine->isChecked())},
                    QStringLiteral("+")));
}

void TFormEditorOptions::ShowElementStyle()
{
    QStringList parts;
    SplitString(StyleSettings.GetValue(CurrentElement), parts, QStringLiteral("+"));
    // A style text with parts missing or a colour that does not convert shows "no colour" there.
    while (parts.size() < 5)
        parts.append(QString());
    // Just ECRVError counts as a colour that does not convert; other exceptions pass on. The -1 it
    // yields is the mark for "no colour" that ShowPickerColor understands.
    auto color = [](const QString& Text) {
        try {
            return StringToColor(Text);
        } catch (const ECRVError&) {
            return TColor(-1);
        }
    };
    ShowPickerColor(eTextColor, m_TextColor, color(parts[0]));
    ShowPickerColor(eBGColor, m_BGColor, color(parts[1]));
    chBold->setChecked(ZeroOneToBool(parts[2]));
    chItalic->setChecked(ZeroOneToBool(parts[3]));
    chUnderLine->setChecked(ZeroOneToBool(parts[4]));
}

void TFormEditorOptions::ShowPickerColor(TCRVLabeledColorPicker* Picker, TPickerColor& Memory, TColor Value)
{
    // "No colour of its own" shows the colour the editor then uses.
    const TColor shown = Value != -1 ? Value : (Picker == eBGColor ? clWindow : clWindowText);
    // Value and Shown are set together with the picker, since PickerColor compares against Shown
    // to tell whether the user changed anything.
    Memory.Value = Value;
    Memory.Shown = ColorToQColor(shown);
    Picker->SetColor(Memory.Shown);
}

TColor TFormEditorOptions::PickerColor(TCRVLabeledColorPicker* Picker, const TPickerColor& Memory) const
{
    // An unset text colour is stored as -1 but shown as clWindowText. Left alone, it returns as
    // -1; after another colour is picked, that colour is returned. Picking exactly the shown
    // colour also counts as unchanged and gives back the stored value.
    return Picker->Color() == Memory.Shown ? Memory.Value : QColorToColor(Picker->Color());
}
