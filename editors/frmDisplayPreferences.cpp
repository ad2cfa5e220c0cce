/*
 * Builds a dialog around a table of entries, each tying one preference key to the widget that
 * edits it; reading, storing and preview all go through that table. The constructor creates the
 * widgets, registers their entries and then builds a sample entity on a diagram of its own.
 * LoadSettings leads to InitializeForm, which fills the widgets from the stored preferences and
 * paints the sample; SaveSettings leads to StorePreferences, which writes the entries back and
 * recolours the shapes of the active project. The preview reads the widgets and the entries'
 * fonts, so it shows values before they are stored.
 */
#include "editors/frmDisplayPreferences.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zColorUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Groups of keys; reading and writing walk them in different orders.
enum : int
{
    // An entry is read or written when its group number comes up in ReadOrder or WriteOrder, so a
    // group added here has to be added to both arrays or its keys are skipped.
    gEntityFonts,
    gEntityColors,
    gIndicators,
    gViews,
    gTextAreas,
    gStamps,
    gCaption,
    gConnectors,
    gSubCategories,
    gGroupBoxes,
    gGradient
};
// The order has an effect on what is shown: InitializeForm passes one TFont through all font keys,
// and a key without a font of its own takes over the one read before it. Moving a group therefore
// changes what such keys display.
constexpr int ReadOrder[] = {gEntityFonts, gEntityColors, gIndicators,    gViews,      gTextAreas, gStamps,
                             gCaption,     gConnectors,   gSubCategories, gGroupBoxes, gGradient};
// Differs from ReadOrder only in that the views come before the indicators. Each value is formed
// from its own entry alone, so this order decides nothing but the sequence of the SetValue calls.
constexpr int WriteOrder[] = {gEntityFonts, gEntityColors, gViews,         gIndicators, gTextAreas, gStamps,
                              gCaption,     gConnectors,   gSubCategories, gGroupBoxes, gGradient};

// Used both as the label's width and in the left edge of the control beside it, so the two move
// together when it changes.
constexpr int CaptionWidth = 120;
// The least distance between the tops of two rows. A control 21 pixels high leaves a gap of 3; a
// taller row pushes the next one down by its own height plus 3.
constexpr int RowHeight = 24;
// Names the last attribute of the sample and is also the text that the sample's OnGetLineKey
// handler looks for, so both uses have to stay the same string.
const QString SampleForeignKey = u"FK_ContactID"_s;

QGroupBox* NewGroup(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* g = new QGroupBox(Caption, Parent);
    g->setObjectName(Name);
    return g;
}

// Stacks the rows of Group from its top: labelled controls right of a 120-pixel caption, the
// others from the left edge.
void StackRows(QGroupBox* Group, const QList<QWidget*>& Rows, int Width)
{
    // Three labelled rows that keep their 21 pixels stand at 20, 44 and 68; top is then 92 and the
    // box becomes 98 pixels high.
    int top = 20;
    for (QWidget* row : Rows) {
        if (auto* labeled = dynamic_cast<TCRVLabeledControl*>(row)) {
            labeled->SetCaptionWidth(CaptionWidth);
            // With Width 230 the control runs from 128 to 222, which leaves 8 pixels at the right
            // edge as well. The label is positioned only after this, when the control has its
            // final rectangle.
            row->setGeometry(8 + CaptionWidth, top, Width - CaptionWidth - 16, 21);
            labeled->PositionLabel();
        } else {
            row->setGeometry(8, top, Width - 16, qMax(21, row->sizeHint().height()));
        }
        top += qMax(RowHeight, row->height() + 3);
    }
    // The size is fixed here, without a layout, because the constructor reads height() of these
    // boxes straight afterwards to stack them into columns.
    Group->setFixedSize(Width, top + 6);
}

// T has to be constructible from its parent alone and to offer BoundLabel(), which carries the
// caption.
template <class T> T* NewRow(QGroupBox* Group, const QString& Name, const QString& Caption)
{
    auto* control = new T(Group);
    control->setObjectName(Name);
    control->BoundLabel()->SetCaption(Caption);
    return control;
}

QCheckBox* NewCheck(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

TCRVLabeledComboBox* NewChoice(QGroupBox* Group, const QString& Name, const QString& Caption,
                               const QStringList& Items)
{
    auto* box = NewRow<TCRVLabeledComboBox>(Group, Name, Caption);
    box->addItems(Items);
    return box;
}

// A group box of radio buttons, numbered in order.
QGroupBox* NewRadioGroup(QWidget* Parent, const QString& Name, const QString& Caption,
                         const QStringList& Items, QButtonGroup*& Buttons)
{
    QGroupBox* g = NewGroup(Parent, Name, Caption);
    auto* layout = new QVBoxLayout(g);
    Buttons = new QButtonGroup(g);
    for (int i = 0; i < Items.size(); ++i) {
        auto* radio = new QRadioButton(Items.at(i), g);
        // The button's id is its position in Items. ReadEntry looks the stored number up with
        // button() and EntryValue writes checkedId(), so reordering the items changes the meaning
        // of stored values.
        Buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    return g;
}

// A combo box entry stores the position in its list, not the text. Here the two agree: "3" stands
// at index 3, and a list that began with "1" would shift every stored width.
const QStringList LineWidths{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
// Stored by position too, so "Dot" is written as 2. New styles can only be added at the end
// without changing what stored numbers mean.
const QStringList LineStyles{u"Solid"_s, u"Dash"_s, u"Dot"_s, u"Dash Dot"_s};

} // namespace

// Preferences is kept as a plain pointer and has to outlive the form. No value is read here: the
// widgets and entries come first, then the handlers that are derived from the entries, and the
// sample last. InitializeForm fills in the values later.
TFormDisplayPreferences::TFormDisplayPreferences(QWidget* Owner, TCRVDisplayPreferences* Preferences)
    : TFormSTDDialog(Owner), m_Preferences(Preferences)
{
    setObjectName(u"FormDisplayPreferences"_s);
    setWindowTitle(u"Display preferences"_s);
    HelpTopic = u"Settingprojectdisplayprefer"_s;
    resize(640, 540);
    auto* main = new QVBoxLayout(pMain);
    main->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(pMain);
    PageControl->setObjectName(u"PageControl"_s);
    main->addWidget(PageControl);

    // ---- Entities
    tsEntities = new QWidget;
    tsEntities->setObjectName(u"tsEntities"_s);
    PageControl->addTab(tsEntities, u"Entities"_s);
    auto* entities = new QHBoxLayout(tsEntities);
    pcEntities = new QTabWidget(tsEntities);
    pcEntities->setObjectName(u"pcEntities"_s);
    pcEntities->setFixedWidth(290);
    entities->addWidget(pcEntities);
    const auto subPage = [this](const QString& Name, const QString& Caption) {
        auto* page = new QWidget;
        page->setObjectName(Name);
        pcEntities->addTab(page, Caption);
        return page;
    };
    tsEntityFonts = subPage(u"tsEntityFonts"_s, u"Entity fonts"_s);
    tsEntityColors = subPage(u"tsEntityColors"_s, u"Entity colors"_s);
    tsIndicators = subPage(u"tsIndicators"_s, u"Indicators"_s);

    QGroupBox* gbFonts = NewGroup(tsEntityFonts, u"gbEntityFonts"_s, u"Fonts: "_s);
    gbFonts->move(4, 4);
    // The key serves twice: as the preference key and, with an "e" before it, as the object name
    // of the picker, so EntNameFont is edited by eEntNameFont.
    const struct
    {
        const char* Key;
        const char* Caption;
    } entityFonts[] = {{"EntNameFont", "Entity name font:"},
                       {"EntAttrFont", "Attributes font:"},
                       {"EntPKFont", "Primary key font:"},
                       {"EntFKFont", "Foreign key font:"}};
    QList<QWidget*> rows;
    for (const auto& f : entityFonts) {
        auto* picker =
            NewRow<TCRVLabeledFontPicker>(gbFonts, u"e"_s + QLatin1String(f.Key), QLatin1String(f.Caption));
        AddEntry(QLatin1String(f.Key), pkFont, gEntityFonts, picker);
        rows << picker;
    }
    StackRows(gbFonts, rows, 230);

    QGroupBox* gbColors = NewGroup(tsEntityColors, u"gbEntityColors"_s, u"Colors: "_s);
    gbColors->move(4, 4);
    auto* entLine = NewRow<TCRVLabeledColorPicker>(gbColors, u"eDefEntLineColor"_s, u"Default line color:"_s);
    auto* entFill = NewRow<TCRVLabeledColorPicker>(gbColors, u"eDefEntColor"_s, u"Default color:"_s);
    AddEntry("DefEntLineColor", pkColor, gEntityColors, entLine);
    AddEntry("DefEntColor", pkColor, gEntityColors, entFill);
    StackRows(gbColors, {entLine, entFill}, 230);

    auto* indicators = new QVBoxLayout(tsIndicators);
    QGroupBox* gbPosition = NewRadioGroup(tsIndicators, u"rgIndicatorPosition"_s, u"Indicator position"_s,
                                          {u"Left"_s, u"Right"_s}, rgIndicatorPosition);
    // A radio entry needs both objects: the group box is what Control() returns for the key, while
    // the button group carries the value.
    AddEntry("IndicatorPosition", pkRadio, gIndicators, gbPosition, rgIndicatorPosition);
    indicators->addWidget(gbPosition);
    chUseIndicatorLine = NewCheck(tsIndicators, u"chUseIndicatorLine"_s, u"Line next to the indicator"_s);
    AddEntry("UseIndicatorLine", pkFlag, gIndicators, chUseIndicatorLine);
    indicators->addWidget(chUseIndicatorLine);
    QGroupBox* gbTexts = NewGroup(tsIndicators, u"gbIndicatorTexts"_s, u"Indicator texts: "_s);
    auto* pk = NewRow<TCRVLabeledEdit>(gbTexts, u"ePKIndicator"_s, u"PK:"_s);
    auto* fk = NewRow<TCRVLabeledEdit>(gbTexts, u"eFKIndicator"_s, u"FK:"_s);
    auto* pf = NewRow<TCRVLabeledEdit>(gbTexts, u"ePFIndicator"_s, u"PK/FK:"_s);
    // The labelled edits are kept as plain QLineEdit pointers, which is enough to read their texts
    // and to switch them to read-only.
    ePKIndicator = pk;
    eFKIndicator = fk;
    ePFIndicator = pf;
    AddEntry("PKIndicator", pkText, gIndicators, pk);
    AddEntry("FKIndicator", pkText, gIndicators, fk);
    AddEntry("PFIndicator", pkText, gIndicators, pf);
    StackRows(gbTexts, {pk, fk, pf}, 230);
    indicators->addWidget(gbTexts);
    QGroupBox* gbStyle = NewRadioGroup(
        tsIndicators, u"rgIndicatorStyle"_s, u"Indicator style: "_s,
        {u"Text indicators"_s, u"Version 2 style bitmaps"_s, u"Version 3 style bitmaps"_s}, rgIndicatorStyle);
    AddEntry("IndicatorBitmaps", pkRadio, gIndicators, gbStyle, rgIndicatorStyle);
    indicators->addWidget(gbStyle);
    indicators->addStretch(1);

    QGroupBox* gbExample = NewGroup(tsEntities, u"gbExample"_s, u"Entity example:"_s);
    auto* example = new QVBoxLayout(gbExample);
    imgExample = new QLabel(gbExample);
    imgExample->setObjectName(u"imgExample"_s);
    imgExample->setMinimumSize(200, 200);
    imgExample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    example->addWidget(imgExample);
    entities->addWidget(gbExample, 1);

    // ---- Other objects
    tsOtherObjects = new QWidget;
    tsOtherObjects->setObjectName(u"tsOtherObjects"_s);
    PageControl->addTab(tsOtherObjects, u"Other objects"_s);
    const auto group = [this](const QString& Name, const QString& Caption) {
        return NewGroup(tsOtherObjects, Name, Caption);
    };
    gbStamps = group(u"gbStamps"_s, u"Stamps: "_s);
    AddShapeDefaults(gbStamps, u"StampFont"_s, u"Stamp"_s, gStamps, true);

    gbConnectors = group(u"gbConnectors"_s, u"Connectors: "_s);
    auto* captionFont = NewRow<TCRVLabeledFontPicker>(gbConnectors, u"eCaptionFont"_s, u"Caption font:"_s);
    auto* conLine =
        NewRow<TCRVLabeledColorPicker>(gbConnectors, u"eDefConLineColor"_s, u"Default line color:"_s);
    // The caption font stands in the connectors' box but has a key group of its own. The box only
    // decides where a control is shown, the group when its key is read and written.
    AddEntry("CaptionFont", pkFont, gCaption, captionFont);
    AddEntry("DefConLineColor", pkColor, gConnectors, conLine);
    StackRows(gbConnectors, {captionFont, conLine}, 220);

    gbTextAreas = group(u"gbTextAreas"_s, u"Text areas: "_s);
    AddShapeDefaults(gbTextAreas, u"TextAreaFont"_s, u"TextArea"_s, gTextAreas, true);

    gbSubCategories = group(u"gbSubCategories"_s, u"SubCategories: "_s);
    auto* subLine =
        NewRow<TCRVLabeledColorPicker>(gbSubCategories, u"eDefSubCatLineColor"_s, u"Default line color:"_s);
    AddEntry("DefSubCatLineColor", pkColor, gSubCategories, subLine);
    StackRows(gbSubCategories, {subLine}, 220);

    gbGroupBoxes = group(u"gbGroupBoxes"_s, u"Group boxes: "_s);
    // Group boxes get no transparency check box, so no key DefGroupBoxTransparent is read or
    // written by this form.
    AddShapeDefaults(gbGroupBoxes, u"GroupBoxFont"_s, u"GroupBox"_s, gGroupBoxes, false);

    // The views' values pass through the hidden group unchanged.
    gbViews = group(u"gbViews"_s, u"Views: "_s);
    auto* viewName = NewRow<TCRVLabeledFontPicker>(gbViews, u"eViewNameFont"_s, u"View name font:"_s);
    auto* viewCode = NewRow<TCRVLabeledFontPicker>(gbViews, u"eViewCodeFont"_s, u"View code font:"_s);
    auto* viewLine =
        NewRow<TCRVLabeledColorPicker>(gbViews, u"eDefViewLineColor"_s, u"Default line color:"_s);
    auto* viewFill = NewRow<TCRVLabeledColorPicker>(gbViews, u"eDefViewColor"_s, u"Default color:"_s);
    AddEntry("ViewNameFont", pkFont, gViews, viewName);
    AddEntry("ViewCodeFont", pkFont, gViews, viewCode);
    AddEntry("DefViewLineColor", pkColor, gViews, viewLine);
    AddEntry("DefViewColor", pkColor, gViews, viewFill);
    StackRows(gbViews, {viewName, viewCode, viewLine, viewFill}, 220);
    gbViews->hide();

    // Two columns, 4 pixels from the top and left, 10 apart.
    const auto column = [](const QList<QGroupBox*>& Groups, int Left) {
        int top = 4;
        for (QGroupBox* g : Groups) {
            g->move(Left, top);
            top += g->height() + 10;
        }
    };
    // The boxes are 220 pixels wide with gaps of 10, so the columns begin at 4, 234 and 464. This
    // has to run after the rows are stacked, since the next top is computed from each box's final
    // height.
    column({gbStamps, gbConnectors}, 4);
    column({gbTextAreas, gbSubCategories, gbGroupBoxes}, 4 + 220 + 10);
    gbViews->move(4 + 2 * (220 + 10), 4);

    // ---- Miscellaneous
    tsMiscellaneous = new QWidget;
    tsMiscellaneous->setObjectName(u"tsMiscellaneous"_s);
    PageControl->addTab(tsMiscellaneous, u"Miscellaneous"_s);
    chUseGradient = NewCheck(tsMiscellaneous, u"chUseGradient"_s, u"Use gradient"_s);
    chUseGradient->move(8, 8);
    AddEntry("UseGradient", pkFlag, gGradient, chUseGradient);

    // Every change of the entity values repaints the example.
    for (const auto& e : m_Entries) {
        // RefreshExample takes its values from these three groups only; a change in another group
        // cannot alter the picture.
        if (e->Group != gEntityFonts && e->Group != gEntityColors && e->Group != gIndicators)
            continue;
        if (auto* picker = dynamic_cast<TCRVLabeledBitButton*>(e->Widget))
            picker->OnChange = [this](QObject*) { RefreshExample(); };
        else if (auto* check = qobject_cast<QCheckBox*>(e->Widget))
            connect(check, &QCheckBox::toggled, this, [this] { RefreshExample(); });
        else if (auto* edit = qobject_cast<QLineEdit*>(e->Widget))
            connect(edit, &QLineEdit::textChanged, this, [this] { RefreshExample(); });
    }
    // A font picker's change also updates the font it stands for.
    for (const auto& e : m_Entries)
        if (auto* picker = qobject_cast<TCRVLabeledFontPicker*>(e->Widget)) {
            // The entries are held through unique_ptr, so this pointer stays good for the handler
            // even if the vector moves its elements.
            TEntry* entry = e.get();
            // OnChange holds a single handler, and this assignment comes after the loop above. The
            // new handler therefore has to repaint the example itself when the font is one of the
            // entity fonts.
            const bool preview = e->Group == gEntityFonts;
            picker->OnChange = [this, entry, picker, preview](QObject*) {
                // EntryValue writes the entry's TFont, not the picker's QFont, so a font chosen in
                // the picker has to be copied over or it would be lost on OK.
                AssignQFont(entry->Font, picker->font());
                ShowFont(*entry);
                if (preview)
                    RefreshExample();
            };
        }
    // idClicked is emitted for clicks of the user, not for setChecked(). Loading the form does not
    // come through these handlers, which is why InitializeForm updates the edits and the example
    // on its own.
    connect(rgIndicatorPosition, &QButtonGroup::idClicked, this, [this] { RefreshExample(); });
    connect(rgIndicatorStyle, &QButtonGroup::idClicked, this, [this] {
        UpdateIndicatorEdits();
        RefreshExample();
    });
    BuildSample();
}

TFormDisplayPreferences::~TFormDisplayPreferences()
{
    // The sample shape goes with its diagram, before the sample entity it shows.
    m_SampleDiagram.reset();
    m_SampleEntity.reset();
}

void TFormDisplayPreferences::AddShapeDefaults(QGroupBox* Group, const QString& Font, const QString& Stem,
                                               int KeyGroup, bool Transparent)
{
    // For the stem "Stamp" this is "DefStamp", which gives the keys DefStampLineColor,
    // DefStampColor, DefStampLineWidth, DefStampLineStyle and DefStampTransparent. The font key is
    // passed whole, as StampFont. StorePreferences spells the colour keys out again, so a changed
    // stem has to be changed there too.
    const QString def = u"Def"_s + Stem;
    auto* font = NewRow<TCRVLabeledFontPicker>(Group, u"e"_s + Font, u"Default font:"_s);
    auto* line =
        NewRow<TCRVLabeledColorPicker>(Group, u"e"_s + def + u"LineColor"_s, u"Default line color:"_s);
    auto* fill = NewRow<TCRVLabeledColorPicker>(Group, u"e"_s + def + u"Color"_s, u"Default color:"_s);
    auto* width = NewChoice(Group, u"cb"_s + def + u"LineWidth"_s, u"Default line width:"_s, LineWidths);
    auto* style = NewChoice(Group, u"cb"_s + def + u"LineStyle"_s, u"Default line style:"_s, LineStyles);
    AddEntry(Font, pkFont, KeyGroup, font);
    AddEntry(def + u"LineColor"_s, pkColor, KeyGroup, line);
    AddEntry(def + u"Color"_s, pkColor, KeyGroup, fill);
    AddEntry(def + u"LineWidth"_s, pkIndex, KeyGroup, width);
    AddEntry(def + u"LineStyle"_s, pkIndex, KeyGroup, style);
    QList<QWidget*> rows{font, line, fill, width, style};
    if (Transparent) {
        auto* clear = NewCheck(Group, u"ch"_s + def + u"Transparent"_s, u"Default transparent"_s);
        AddEntry(def + u"Transparent"_s, pkFlag, KeyGroup, clear);
        rows << clear;
    }
    StackRows(Group, rows, 220);
}

// Kind has to match the real type of Widget, because ReadEntry and EntryValue cast by Kind without
// a check: pkText expects a QLineEdit, pkIndex a QComboBox, pkFlag a QCheckBox. Buttons is needed
// for pkRadio and stays null otherwise.
void TFormDisplayPreferences::AddEntry(const QString& Key, TKind Kind, int Group, QWidget* Widget,
                                       QButtonGroup* Buttons)
{
    auto e = std::make_unique<TEntry>();
    e->Key = Key;
    e->Kind = Kind;
    e->Group = Group;
    e->Widget = Widget;
    e->Buttons = Buttons;
    m_Entries.push_back(std::move(e));
}

// A linear search that returns the first match or null. What an unknown key means is left to the
// callers: PickerFont throws, SetPickerFont does nothing and Control returns null.
TFormDisplayPreferences::TEntry* TFormDisplayPreferences::Find(const QString& Key) const
{
    for (const auto& e : m_Entries)
        if (SameText(e->Key, Key))
            return e.get();
    return nullptr;
}

QWidget* TFormDisplayPreferences::Control(const QString& Key) const
{
    TEntry* e = Find(Key);
    return e ? e->Widget : nullptr;
}

TCRVLabeledFontPicker* TFormDisplayPreferences::FontPicker(const QString& Key) const
{
    return qobject_cast<TCRVLabeledFontPicker*>(Control(Key));
}

// Null for an unknown key and also for a key that another kind of control edits. RefreshExample
// uses the result at once, which relies on the constructor having registered both entity colours.
TCRVLabeledColorPicker* TFormDisplayPreferences::ColorPicker(const QString& Key) const
{
    return qobject_cast<TCRVLabeledColorPicker*>(Control(Key));
}

// The reference leads into the entry itself. A caller that changes the font through it updates
// neither the picker's caption nor the example; SetPickerFont does both.
TFont& TFormDisplayPreferences::PickerFont(const QString& Key)
{
    TEntry* e = Find(Key);
    if (!e || e->Kind != pkFont)
        throw ECRVError(u"No font is edited under "_s + Key);
    return e->Font;
}

void TFormDisplayPreferences::SetPickerFont(const QString& Key, const TFont& Font)
{
    TEntry* e = Find(Key);
    if (!e || e->Kind != pkFont)
        return;
    e->Font.Assign(Font);
    ShowFont(*e);
    if (e->Group == gEntityFonts)
        RefreshExample();
}

// Works in one direction, from the entry to the picker; the way back is the picker's OnChange
// handler. The caption is the font's name and size, separated by a comma.
void TFormDisplayPreferences::ShowFont(TEntry& E)
{
    auto* picker = static_cast<TCRVLabeledFontPicker*>(E.Widget);
    picker->setFont(E.Font.ToQFont());
    picker->setText(u"%1, %2"_s.arg(E.Font.Name()).arg(E.Font.Size()));
}

// Reads the stored preferences, never the widgets. StorePreferences depends on that: before its
// writing loop this returns the old numbers, after it the new ones.
int TFormDisplayPreferences::IntValue(const QString& Key) const
{
    int value = 0;
    if (TryStrToIntStrict(m_Preferences->GetValue(Key), value))
        return value;
    // Not a number: the key's default, so the dialog still opens and OK stores a sound value.
    const TCRVDisplayPreferences defaults;
    // The defaults come from a freshly constructed preferences object. If the key has no number
    // there either, the result is 0.
    return TryStrToIntStrict(defaults.GetValue(Key), value) ? value : 0;
}

// LastFont goes in and out: InitializeForm passes the same object to every call and only font
// entries change it. Numbers pass through IntValue with its fallback, while flags and texts are
// taken as they are stored.
void TFormDisplayPreferences::ReadEntry(TEntry& E, TFont& LastFont)
{
    const QString& key = E.Key;
    switch (E.Kind) {
    case pkFont:
        // One font serves every key, so an absent key shows the font read before it.
        try {
            FontFromText(m_Preferences->GetValue(key), LastFont);
        } catch (const ECRVError&) {
            // A colour name that cannot be read keeps the fields read before it.
        }
        // Copied into the entry, so that the next font key can change LastFont without altering
        // this one.
        E.Font.Assign(LastFont);
        ShowFont(E);
        break;
    case pkColor:
        static_cast<TCRVLabeledColorPicker*>(E.Widget)->SetColor(ColorToQColor(TColor(IntValue(E.Key))));
        break;
    case pkFlag:
        // Only the exact text "1" checks the box; an empty or any other value leaves it unchecked
        // and is written back as "0" on OK.
        static_cast<QCheckBox*>(E.Widget)->setChecked(m_Preferences->GetValue(key) == u"1"_s);
        break;
    case pkIndex: {
        auto* box = static_cast<QComboBox*>(E.Widget);
        const int index = IntValue(E.Key);
        // An index outside the list shows no selection instead of a wrong one. With the five line
        // widths a stored 7 gives -1 here, and EntryValue later writes 0 for it.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
        break;
    }
    case pkRadio:
        if (QAbstractButton* b = E.Buttons->button(IntValue(E.Key)))
            b->setChecked(true);
        else if (E.Buttons->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so exclusiveness is
            // lifted for a moment. After this no button is checked and checkedId() returns -1, the
            // state for a stored number without a button.
            E.Buttons->setExclusive(false);
            E.Buttons->checkedButton()->setChecked(false);
            E.Buttons->setExclusive(true);
        }
        break;
    case pkText:
        static_cast<QLineEdit*>(E.Widget)->setText(m_Preferences->GetValue(key));
        break;
    }
}

// The counterpart of ReadEntry: each kind is turned back into the text form that ReadEntry
// accepts. Fonts come from the entry, all other kinds from the widget.
QString TFormDisplayPreferences::EntryValue(const TEntry& E) const
{
    switch (E.Kind) {
    case pkFont:
        return FontToText(E.Font);
    case pkColor:
        return QString::number(QColorToColor(static_cast<TCRVLabeledColorPicker*>(E.Widget)->Color()));
    case pkFlag:
        return static_cast<QCheckBox*>(E.Widget)->isChecked() ? u"1"_s : u"0"_s;
    case pkIndex:
        // Without a selection currentIndex() is -1, which is raised to 0 so that no negative index
        // is stored. The radio case below does the same with checkedId().
        return QString::number(qMax(0, static_cast<QComboBox*>(E.Widget)->currentIndex()));
    case pkRadio:
        return QString::number(qMax(0, E.Buttons->checkedId()));
    case pkText:
        return static_cast<QLineEdit*>(E.Widget)->text();
    }
    return {};
}

// Within a group the entries are read in the order in which the constructor added them. The entity
// fonts thus come as name, attributes, primary key and foreign key, so a missing EntPKFont shows
// the attributes font, and a missing EntFKFont the primary key font.
void TFormDisplayPreferences::InitializeForm()
{
    TFont font;
    for (int group : ReadOrder)
        for (const auto& e : m_Entries)
            if (e->Group == group)
                ReadEntry(*e, font);
    PageControl->setCurrentWidget(tsEntities);
    pcEntities->setCurrentWidget(tsEntityFonts);
    UpdateIndicatorEdits();
    RefreshExample();
}

void TFormDisplayPreferences::UpdateIndicatorEdits()
{
    // The id is 0 for text indicators and -1 when nothing is checked; both leave the three texts
    // editable. The bitmap styles, 1 and 2, make them read-only, and their contents are kept and
    // still stored.
    const bool text = rgIndicatorStyle->checkedId() <= 0;
    for (QLineEdit* edit : {ePKIndicator, eFKIndicator, ePFIndicator})
        edit->setReadOnly(!text);
}

void TFormDisplayPreferences::BuildSample()
{
    // The sample can be built without an open project; the entity then gets a null dictionary.
    TCRVProject* project = GetActiveProject();
    m_SampleEntity = std::make_unique<TCRVEntity>(project ? project->DataDictionary.get() : nullptr);
    m_SampleEntity->SetName(u"Customer"_s);
    for (const QString& name : {u"Customer_id"_s, u"Name"_s, u"Company"_s, SampleForeignKey}) {
        auto* a =
            dynamic_cast<TCRVAttribute*>(m_SampleEntity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        a->SetName(name);
        if (name == u"Customer_id"_s)
            a->SetPrimaryKey(true);
    }
    m_SampleDiagram = std::make_unique<TCRVDiagram>();
    m_SampleDiagram->SetBackgroundColor(QColorToColor(palette().color(QPalette::Window)));
    m_SampleControl =
        dynamic_cast<TDGEntityControl*>(m_SampleDiagram->AddControlForObject(m_SampleEntity.get()));
    // The pointer stays null in this case, and RefreshExample then returns before it touches the
    // shape.
    if (!m_SampleControl)
        return;
    m_SampleControl->Left = 10;
    m_SampleControl->Top = 10;
    m_SampleControl->Shadow = false;
    // The sample has no relationship, so its last attribute is shown as a foreign key here.
    m_SampleControl->OnGetLineKey = [](TDGEntityControl*, QString& Key) {
        // Key is passed by reference and holds the text of one line, in which the name starts
        // after 11 characters. For the line of FK_ContactID the first three characters become " F
        // "; three replace three, so the name keeps its place. Shorter texts and other names are
        // left alone.
        if (Key.size() > 11 && Key.mid(11) == SampleForeignKey)
            Key.replace(0, 3, u" F "_s);
    };
}

// Copies the current input into the sample shape, paints that shape into an image and shows the
// image in the label. It runs after each change and writes nothing to the stored preferences.
void TFormDisplayPreferences::RefreshExample()
{
    TDGEntityControl* c = m_SampleControl;
    if (!c)
        return;
    c->Active = false;
    c->SetNameFont(PickerFont(u"EntNameFont"_s));
    c->SetFont(PickerFont(u"EntAttrFont"_s));
    c->SetPKFont(PickerFont(u"EntPKFont"_s));
    c->SetFKFont(PickerFont(u"EntFKFont"_s));
    c->Brush().SetColor(QColorToColor(ColorPicker(u"DefEntColor"_s)->Color()));
    c->Pen().SetColor(QColorToColor(ColorPicker(u"DefEntLineColor"_s)->Color()));
    // With no button checked the id is -1, which as quint8 would become 255, so it is raised to 0
    // before the conversion. The bitmap style below is treated alike.
    c->IndicatorPosition = quint8(qMax(0, rgIndicatorPosition->checkedId()));
    c->UseIndicatorLine = chUseIndicatorLine->isChecked();
    c->PKIndicator = ePKIndicator->text();
    c->FKIndicator = eFKIndicator->text();
    c->PFIndicator = ePFIndicator->text();
    c->IndicatorBitmaps = quint8(qMax(0, rgIndicatorStyle->checkedId()));
    c->Active = true;
    c->Changed();
    // The label can still be small before its first layout; the image is at least 200 by 200
    // pixels even then, and grows with the label afterwards.
    const QSize size = imgExample->size().expandedTo(QSize(200, 200));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is converted: a QImage should not be read as
        // finished while a QPainter is still active on it.
        QPainter painter(&image);
        m_SampleDiagram->PaintObjects(painter, MakeRect(0, 0, size.width(), size.height()), 100, true, false,
                                      false, false, 0, 0);
    }
    imgExample->setPixmap(QPixmap::fromImage(image));
}

// The order is essential: the old default colours are collected before the loop overwrites them,
// and the shapes are recoloured afterwards by comparing with the old and assigning the new ones.
// Without an active project the values are stored and nothing is recoloured.
void TFormDisplayPreferences::StorePreferences()
{
    // The comparisons below look their old colours up by these keys. A key that is compared but
    // not listed would yield a default TColor from the hash, and shapes of that colour would be
    // recoloured by mistake.
    static const char* const colorKeys[] = {
        "DefEntLineColor",  "DefEntColor",          "DefViewLineColor", "DefViewColor",
        "DefConLineColor",  "DefTextAreaLineColor", "DefTextAreaColor", "DefGroupBoxLineColor",
        "DefGroupBoxColor", "DefStampLineColor",    "DefStampColor"};
    QHash<QString, TColor> old;
    for (const char* key : colorKeys)
        old.insert(QLatin1String(key), TColor(IntValue(QLatin1String(key))));
    for (int group : WriteOrder)
        for (const auto& e : m_Entries)
            if (e->Group == group)
                m_Preferences->SetValue(e->Key, EntryValue(*e));
    // By now m_Preferences holds the new values, so the same IntValue that supplied the old
    // colours returns the new ones.
    const auto now = [this](const char* Key) { return TColor(IntValue(QLatin1String(Key))); };

    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TCRVDiagrams* diagrams = project->Diagrams.get();
    diagrams->ApplyDisplayPreferences();
    // Fill and line are judged apart, and only a colour equal to the old default is replaced. With
    // an old fill of 255 and a new one of 128, a shape filled with 255 turns to 128 and one filled
    // with 7 keeps its colour. When FillWhenTransparent is false, a transparent shape keeps its
    // fill even if it equals the old default.
    const auto recolor = [&](TDGControl* C, const char* Fill, const char* Line, bool FillWhenTransparent) {
        if (C->Brush().Color() == old.value(QLatin1String(Fill)) &&
            (FillWhenTransparent || !C->GetTransparent()))
            C->Brush().SetColor(now(Fill));
        if (C->Pen().Color() == old.value(QLatin1String(Line)))
            C->Pen().SetColor(now(Line));
        C->Invalidate();
    };
    for (int d = 0; d < diagrams->Count(); ++d) {
        TCRVDiagram* diagram = diagrams->Get(d);
        for (int i = 0; i < diagram->ControlCount(); ++i) {
            TDGControl* c = diagram->GetControl(i);
            // Shapes of views are entity shapes here and follow the entity defaults.
            if (dynamic_cast<TDGEntityControl*>(c))
                recolor(c, "DefEntColor", "DefEntLineColor", true);
            else if (dynamic_cast<TDGTextAreaControl*>(c))
                recolor(c, "DefTextAreaColor", "DefTextAreaLineColor", false);
            else if (dynamic_cast<TDGGroupBoxControl*>(c))
                recolor(c, "DefGroupBoxColor", "DefGroupBoxLineColor", false);
            else if (dynamic_cast<TDGStampControl*>(c))
                recolor(c, "DefStampColor", "DefStampLineColor", true);
        }
        for (int i = 0; i < diagram->ConnectorCount(); ++i) {
            TDGConnector* c = diagram->GetConnector(i);
            // Connectors have a default for the line colour only, so the pen is all that is
            // compared. Unlike the shapes, they are invalidated only when their colour changes.
            if (c->Pen().Color() == old.value(u"DefConLineColor"_s)) {
                c->Pen().SetColor(now("DefConLineColor"));
                c->Invalidate();
            }
        }
    }
}

// False stands both for a missing project and for a cancelled dialog. The form works on the
// project's own preferences object, so nothing has to be copied back after exec().
bool EditDisplayPreferences()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return false;
    TFormDisplayPreferences form(ApplicationMainForm(), project->Diagrams->DisplayPreferences.get());
    return form.exec() == QDialog::Accepted;
}
