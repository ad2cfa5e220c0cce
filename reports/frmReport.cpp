/*
 * Lets the user set up a report on the active project, runs it and offers to open the result.
 * GenerateReport creates a generator, shows TFormReport on it, passes it to RunReport and checks
 * that the result file exists. The form's state lives in the widgets, in the generator (Settings,
 * DocumentEntries, ReportLists) and in Choices. ControlsToSettings and SettingsToControls copy
 * between the widgets and the rest, so code that reads or changes settings while the form is open
 * must call the first before and the second after. Property selections bypass the widgets: their
 * dialogs write straight to ReportLists on OK.
 */
#include "reports/frmReport.h"

#include "reports/zReportCommand.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportLists.h"

#include "app/zServiceCalls.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/frmProgress.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QDate>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString TemplateFilter = u"Tarvik Report Template (*.drt);;All files (*.*)"_s;
const QString TitleKeys[] = {u"Title"_s,    u"Copyright"_s,    u"Author"_s, u"Description"_s,
                             u"Database"_s, u"DatabaseType"_s, u"Date"_s};

// One chapter of the report as the form offers it: a check box with a Configure button beside it.
struct ChapterRow
{
    const char* Caption;
    // Key in the generator settings that holds "1" when the chapter is wanted and "0" when it is
    // not. With "cb" in front it is also the object name of the check box.
    const char* Switch;
    // Decides which property captions the chapter can choose from, and whether the target database
    // leaves the check box enabled or, for rules, visible.
    int Kind;
    int ListID; // -1: the table-details selection
};
// List and detail chapters alternate, which puts lists on the left and details on the right of the
// two-column grid. ListID selects the property list in ReportLists; ConfigureListClick treats 1 as
// the table details and opens the larger dialog for it. Numbers 2 to 6 do not appear here because
// SelectTableProperties uses them for the lists inside the table details.
const ChapterRow ChapterRows[] = {
    {"List of tables/entities", "INCLUDELISTOFTABLES", okEntity, 0},
    {"Table/entity details", "INCLUDEDETAILSOFTABLES", okEntity, 1},
    {"List of relationships", "INCLUDELISTOFRELATIONSHIPS", okRelationship, 17},
    {"Relationship details", "INCLUDERELATIONSHIPDETAILS", okRelationship, 18},
    {"List of views", "INCLUDELISTOFVIEWS", okView, 15},
    {"View details", "INCLUDEDETAILSOFVIEWS", okView, 16},
    {"List of procedures", "INCLUDELISTOFPROCEDURES", okProcedure, 13},
    {"Procedure details", "INCLUDEDETAILSOFPROCEDURES", okProcedure, 14},
    {"List of sequences", "INCLUDELISTOFSEQUENCES", okSequence, 11},
    {"Sequence details", "INCLUDEDETAILSOFSEQUENCES", okSequence, 12},
    {"List of domains", "INCLUDELISTOFDOMAINS", okDomain, 9},
    {"Domain details", "INCLUDEDETAILSOFDOMAINS", okDomain, 10},
    {"List of columns/attributes", "INCLUDELISTOFCOLUMNS", okAttribute, 7},
    {"Column/attribute details", "INCLUDEDETAILSOFCOLUMNS", okAttribute, 8},
    {"List of rules", "INCLUDELISTOFRULES", okRule, 19},
    {"Rule details", "INCLUDEDETAILSOFRULES", okRule, 20},
};

// A group box with its widgets one below the other.
QGroupBox* Group(const QString& Caption, std::initializer_list<QWidget*> Widgets)
{
    auto* group = new QGroupBox(Caption);
    // The callers create the widgets without a parent; adding them to this layout makes the group
    // their parent and owner. Radio buttons put in one group thereby become exclusive among
    // themselves, which the object mode and the label choice depend on.
    auto* layout = new QVBoxLayout(group);
    for (QWidget* w : Widgets)
        layout->addWidget(w);
    return group;
}

QString Key(const char* Name)
{
    return QString::fromLatin1(Name);
}

// The supported properties of a kind, ticked when selected, the selected ones first in their order;
// dragging reorders them.
QListWidget* PropertyList(QWidget* Parent, const TCRVStringMappingList& Captions, const QStringList& Selected)
{
    auto* list = new QListWidget(Parent);
    list->setObjectName(u"lbProperties"_s);
    // Moves rows within this list only; CheckedKeys later reads the new order from the rows.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    const auto add = [&](const QString& caption, const QString& key, bool on) {
        // Passing the list to the constructor appends the item and makes the list its owner, so
        // the order of the calls to add is the order on screen.
        auto* item = new QListWidgetItem(caption, list);
        // The caption is only for display. The key travels with the row, so it survives dragging
        // and is what CheckedKeys returns.
        item->setData(Qt::UserRole, key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    for (const QString& key : Selected)
        if (const QString caption = Captions.RightToLeft(key); !caption.isEmpty())
            add(caption, key, true);
    QStringList rest;
    for (int i = 0; i < Captions.Count(); ++i)
        if (!Selected.contains(Captions.Right[i]))
            rest << Captions.Left[i];
    // Unselected properties have no order of their own, so they are sorted by caption, and each
    // key is looked up again from its caption below.
    rest.sort(Qt::CaseInsensitive);
    for (const QString& caption : rest)
        add(caption, Captions.LeftToRight(caption), false);
    return list;
}

// Returns the keys of the ticked rows from top to bottom, so the result carries the order the user
// dragged them into as well as the choice. No ticks give an empty list.
QStringList CheckedKeys(const QListWidget* List)
{
    QStringList keys;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            keys << List->item(i)->data(Qt::UserRole).toString();
    return keys;
}

// Call this last, when the layout holds everything else, because the buttons are appended at its
// end. It blocks until the dialog closes and returns true only for OK, so callers can read their
// widgets afterwards and leave their data alone on false. It takes a box layout, so the dialogs
// built on a form layout add their own buttons.
bool RunDialog(QDialog& Dialog, QBoxLayout* Layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    Layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    return Dialog.exec() == QDialog::Accepted;
}

// Lower-case noun for use inside a sentence; SelectReportProperties raises the first letter where
// it starts one. Kinds without a case of their own read as "object".
QString KindNoun(int Kind)
{
    switch (Kind) {
    case okEntity: return u"table"_s;
    case okRelationship: return u"relationship"_s;
    case okDomain: return u"domain"_s;
    case okTrigger: return u"trigger"_s;
    case okSequence: return u"sequence/generator"_s;
    case okIndex: return u"index"_s;
    case okAttribute: return u"column"_s;
    case okProcedure: return u"procedure"_s;
    case okView: return u"view"_s;
    case okConstraint: return u"constraint"_s;
    case okRule: return u"rule"_s;
    default: return u"object"_s;
    }
}

} // namespace

// Edits one property list for one kind of object. Selected is both the starting state and the
// result: OK replaces it with the ticked keys in their dragged order, Cancel leaves it untouched
// and returns false. TargetID goes to GetPropertyCaptions, which supplies the properties on offer.
bool SelectReportProperties(QWidget* Owner, int Kind, QStringList& Selected, TCRVReportLists& Lists,
                            const QString& TargetID)
{
    TCRVStringMappingList captions;
    Lists.GetPropertyCaptions(TCRVObjectKind(Kind), captions, TargetID);
    QDialog dialog(Owner);
    dialog.setObjectName(u"FormItemsSelection"_s);
    const QString noun = KindNoun(Kind);
    dialog.setWindowTitle(u"Select "_s + noun + u" properties to document"_s);
    auto* layout = new QVBoxLayout(&dialog);
    // Raises only the first letter: "sequence/generator" becomes "Sequence/generator".
    layout->addWidget(new QLabel(noun.left(1).toUpper() + noun.mid(1) + u" properties to document:"_s, &dialog));
    QListWidget* list = PropertyList(&dialog, captions, Selected);
    layout->addWidget(list);
    if (!RunDialog(dialog, layout))
        return false;
    Selected = CheckedKeys(list);
    return true;
}

// Edits the table details as one unit: property list 1, the five lists shown under each table, and
// the switches that include them. Nothing reaches Settings or Lists until OK; then everything is
// written together, and Cancel returns false with both unchanged.
bool SelectTableProperties(QWidget* Owner, TCRVSettingsList& Settings, TCRVReportLists& Lists,
                           const QString& TargetID)
{
    QDialog dialog(Owner);
    dialog.setObjectName(u"FormSelectTableProperties"_s);
    dialog.setWindowTitle(u"Select table properties to document"_s);
    auto* layout = new QVBoxLayout(&dialog);
    auto* info = new QLabel(u"Select the table properties and the other lists (such as column, constraints etc) you "
                            "want to see in the documentation."_s,
                            &dialog);
    info->setWordWrap(true);
    layout->addWidget(info);
    // Same idea as ChapterRow, for the lists nested in the table details. ListID names the
    // selection in Lists, and the index of a part is shared by working and boxes.
    struct Part
    {
        const char* Caption;
        const char* Switch;
        int Kind;
        int ListID;
    };
    const Part parts[] = {{"List of columns", "INCLUDEDETAILSOFTABLESCOLUMNS", okAttribute, 2},
                          {"List of indexs", "INCLUDEDETAILSOFTABLESINDEXES", okIndex, 4},
                          {"List of constraints", "INCLUDEDETAILSOFTABLESCONSTRAINTS", okConstraint, 5},
                          {"List of triggers", "INCLUDEDETAILSOFTABLESTRIGGERS", okTrigger, 6},
                          {"List of relationships", "INCLUDEDETAILSOFTABLESRELATIONSHIPS", okRelationship, 3}};
    auto* group = new QGroupBox(u"Include the following lists under table details: "_s, &dialog);
    auto* grid = new QGridLayout(group);
    // Working copies: a cancel here also undoes the nested selections.
    QList<QStringList> working;
    QList<QCheckBox*> boxes;
    for (int i = 0; i < int(std::size(parts)); ++i) {
        // Dereferencing copies the selection, so the nested dialog changes the copy and not the
        // list in Lists.
        working << *Lists.GetSelectedProperties(parts[i].ListID);
        auto* box = new QCheckBox(QString::fromLatin1(parts[i].Caption), group);
        box->setObjectName(Key(parts[i].Switch));
        box->setChecked(Settings.GetValue(Key(parts[i].Switch)) == u"1");
        auto* configure = new QPushButton(u"Configure..."_s, group);
        // The box got its state before the connection below existed, so the button's first state
        // has to be set by hand; after that it follows the box.
        configure->setEnabled(box->isChecked());
        QObject::connect(box, &QCheckBox::toggled, configure, &QPushButton::setEnabled);
        // The index is captured by value because the loop changes it. The rest is captured by
        // reference, which holds because the button can only be clicked while RunDialog blocks
        // inside this function, when the locals still exist and working has stopped growing.
        QObject::connect(configure, &QPushButton::clicked, &dialog, [&, i] {
            SelectReportProperties(&dialog, parts[i].Kind, working[i], Lists, TargetID);
        });
        grid->addWidget(box, i, 0);
        grid->addWidget(configure, i, 1);
        boxes << box;
    }
    layout->addWidget(group);
    layout->addWidget(new QLabel(u"Properties for table details: "_s, &dialog));
    TCRVStringMappingList captions;
    Lists.GetPropertyCaptions(okEntity, captions, TargetID);
    // List 1 is shown directly, without a working copy, since the widget itself holds the changes
    // until OK.
    QListWidget* list = PropertyList(&dialog, captions, *Lists.GetSelectedProperties(1));
    layout->addWidget(list, 1);
    if (!RunDialog(dialog, layout))
        return false;
    *Lists.GetSelectedProperties(1) = CheckedKeys(list);
    // The switch and the selection are stored independently, so a list that is switched off keeps
    // its chosen properties for the next time it is switched on.
    for (int i = 0; i < int(std::size(parts)); ++i) {
        Settings.SetValue(Key(parts[i].Switch), boxes[i]->isChecked() ? u"1"_s : u"0"_s);
        *Lists.GetSelectedProperties(parts[i].ListID) = working[i];
    }
    return true;
}

// The page options of Word or PDF output, or the options of HTML output; written on OK only.
void EditOutputSettings(QWidget* Owner, TCRVSettingsList& Settings, const QString& Kind)
{
    QDialog dialog(Owner);
    auto* form = new QFormLayout(&dialog);
    // Pairs each settings key with the widget that edits it, so the loop after OK can store them
    // without knowing which of the three forms was built.
    QList<std::pair<QString, QWidget*>> edits;
    // Adds a labelled drop-down for one settings key. A stored "a4" selects the item "A4", and OK
    // then writes it back in the spelling of the item.
    const auto combo = [&](const QString& label, const QString& key, const QStringList& items) {
        auto* c = new QComboBox(&dialog);
        c->setObjectName(key);
        c->addItems(items);
        // An item equal to the value without regard to case, else none.
        int index = -1;
        for (int i = 0; i < items.size() && index < 0; ++i)
            if (SameText(items[i], Settings.GetValue(key)))
                index = i;
        c->setCurrentIndex(index);
        form->addRow(label, c);
        edits.append({key, c});
    };
    const QStringList sizes = {u"A4"_s, u"A3"_s, u"A5"_s, u"Letter"_s, u"Legal"_s, u"Executive"_s};
    const QStringList orientations = {u"Portrait"_s, u"Landscape"_s};
    if (Kind == u"HTML") {
        dialog.setObjectName(u"FormHTMLSettings"_s);
        dialog.setWindowTitle(u"HTML settings"_s);
        auto* c = new QCheckBox(u"Show object browser in details"_s, &dialog);
        c->setObjectName(u"DOPTIONSHTMLOBJECTBROWSER"_s);
        c->setChecked(ZeroOneToBool(Settings.GetValue(u"DOPTIONSHTMLOBJECTBROWSER"_s)));
        form->addRow(c);
        edits.append({u"DOPTIONSHTMLOBJECTBROWSER"_s, c});
    } else if (Kind == u"RTF") {
        dialog.setObjectName(u"FormMSWordSettings"_s);
        dialog.setWindowTitle(u"MS Word settings"_s);
        combo(u"Page orientation:"_s, u"DOPTIONSRTFPAGEORIENTATION"_s, orientations);
        combo(u"Page size:"_s, u"DOPTIONSRTFPAGESIZE"_s, sizes);
    } else {
        dialog.setObjectName(u"FormPDFSettings"_s);
        dialog.setWindowTitle(u"PDF settings"_s);
        combo(u"Page numbering:"_s, u"DOPTIONSPDFPAGENUMBERING"_s, {u"Disable"_s, u"Enable"_s});
        combo(u"Page size:"_s, u"DOPTIONSPDFPAGESIZE"_s, sizes);
        combo(u"Page orientation:"_s, u"DOPTIONSPDFPAGEORIENTATION"_s, orientations);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The type of the widget decides the form of the value: the visible text for a drop-down, "1"
    // or "0" for a check box. A new kind of editor needs its own branch here, or its value is
    // silently not stored.
    for (const auto& [key, widget] : edits) {
        if (auto* c = qobject_cast<QComboBox*>(widget))
            Settings.SetValue(key, c->currentText());
        else if (auto* b = qobject_cast<QCheckBox*>(widget))
            Settings.SetValue(key, b->isChecked() ? u"1"_s : u"0"_s);
    }
}

// Builds the widgets and their connections but puts no settings into them; that is the work of
// LoadSettings. Project may be null, and the methods that use it test for that. The generator is
// used without a test and has to outlive the form, because its settings are edited in place.
TFormReport::TFormReport(QWidget* Owner, TCRVReportGenerator* AGenerator, TCRVProject* AProject)
    : TFormSTD(Owner), Generator(AGenerator), Project(AProject)
{
    setObjectName(u"FormReport"_s);
    setWindowTitle(u"Generate report"_s);
    HelpTopic = u"Generatingreports"_s;
    bOK->setText(u"&Generate report"_s);
    resize(720, 600);
    // The base form must have given Panel1 a vertical box layout; the cast does not check it.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* info = new QLabel(u"The report generator provides customizable reporting capabilities that generate in a "
                            "variety of formats, including HTML, PDF and MS Word."_s,
                            Panel1);
    info->setWordWrap(true);
    layout->addWidget(info);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl, 1);

    // Title page
    auto* title = new QWidget;
    auto* titleForm = new QFormLayout(title);
    const char* labels[] = {"Title:", "Copyright text:", "Author:", "Description:", "Database:", "Database type:",
                            "Date:"};
    for (const char* label : labels) {
        auto* e = new QLineEdit(title);
        TitleEdits << e;
        titleForm->addRow(QString::fromLatin1(label), e);
    }
    TitleEdits[0]->setObjectName(u"eTitle"_s);
    titleForm->addRow(new QLabel(u"* Please note that a field will not be added when you leave it empty."_s, title));
    PageControl->addTab(title, u"Title page"_s);

    // Diagrams
    auto* diagrams = new QWidget;
    auto* dg = new QGridLayout(diagrams);
    dg->addWidget(new QLabel(u"Select the diagrams you want to see in the report."_s), 0, 0, 1, 3);
    dg->addWidget(new QLabel(u"Diagrams excluded:"_s), 1, 0);
    dg->addWidget(new QLabel(u"Diagrams included:"_s), 1, 2);
    lbExcluded = new QListWidget(diagrams);
    lbExcluded->setObjectName(u"lbExcluded"_s);
    lbIncluded = new QListWidget(diagrams);
    lbIncluded->setObjectName(u"lbIncluded"_s);
    auto* moveButtons = new QVBoxLayout;
    auto* bInclude = new QPushButton(u">"_s, diagrams);
    auto* bExclude = new QPushButton(u"<"_s, diagrams);
    moveButtons->addStretch();
    moveButtons->addWidget(bInclude);
    moveButtons->addWidget(bExclude);
    moveButtons->addStretch();
    dg->addWidget(lbExcluded, 2, 0);
    dg->addLayout(moveButtons, 2, 1);
    dg->addWidget(lbIncluded, 2, 2);
    // takeItem releases the item from the first list without deleting it, and addItem hands it to
    // the other one. selectedItems returns a separate list, so removing rows during the loop does
    // not disturb it.
    const auto move = [](QListWidget* from, QListWidget* to) {
        for (QListWidgetItem* item : from->selectedItems())
            to->addItem(from->takeItem(from->row(item)));
    };
    connect(bInclude, &QPushButton::clicked, this, [this, move] { move(lbExcluded, lbIncluded); });
    connect(bExclude, &QPushButton::clicked, this, [this, move] { move(lbIncluded, lbExcluded); });
    PageControl->addTab(diagrams, u"Diagrams to include"_s);

    // Objects
    auto* objects = new QWidget;
    auto* ob = new QVBoxLayout(objects);
    rbAllObjects = new QRadioButton(u"All objects"_s);
    rbActiveDiagram = new QRadioButton(u"Only objects of active diagram"_s);
    ob->addWidget(Group(u"Objects to be included: "_s, {rbAllObjects, rbActiveDiagram}));
    cbIgnoreIndexes = new QCheckBox(u"Ignore indexes on keys"_s);
    ob->addWidget(Group(u"Indexes: "_s, {cbIgnoreIndexes}));
    ob->addStretch();
    PageControl->addTab(objects, u"Objects to include"_s);

    // Elements
    auto* elements = new QWidget;
    auto* el = new QVBoxLayout(elements);
    auto* chapters = new QGroupBox(u"Chapters: "_s, elements);
    auto* cl = new QGridLayout(chapters);
    int row = 0;
    for (const ChapterRow& c : ChapterRows) {
        // The fields are filled by position, so their order must match the members of TChapter.
        TChapter chapter{new QCheckBox(QString::fromLatin1(c.Caption), chapters),
                         new QPushButton(u"Configure..."_s, chapters), c.Switch, c.Kind, c.ListID};
        chapter.Box->setObjectName(u"cb"_s + Key(c.Switch));
        // Two chapters share a grid row, each using two columns. For row 3, the relationship
        // details, this gives grid row 1 with the box in column 2 and its button in column 3.
        cl->addWidget(chapter.Box, row / 2, (row % 2) * 2);
        cl->addWidget(chapter.Configure, row / 2, (row % 2) * 2 + 1);
        // Taken before the append, so it is the position this chapter is about to get;
        // ConfigureListClick uses it to find the chapter again.
        const int index = int(Chapters.size());
        connect(chapter.Box, &QCheckBox::toggled, this, [this] { UpdateControlStates(); });
        connect(chapter.Configure, &QPushButton::clicked, this, [this, index] { ConfigureListClick(index); });
        Chapters << chapter;
        ++row;
    }
    el->addWidget(chapters);
    el->addStretch();
    PageControl->addTab(elements, u"Elements to include"_s);

    // Fonts and colors
    auto* fonts = new QWidget;
    auto* fl = new QHBoxLayout(fonts);
    // The second text is a prefix: CSSMENU stands for the keys CSSMENUFONTFAMILY, CSSMENUFONTSIZE,
    // CSSMENUCOLOR and so on, which the two copy methods put together. In the color rows below,
    // the second text is the whole key.
    const std::pair<const char*, const char*> fontRows[] = {{"Main menu font", "CSSMENU"},
                                                            {"Field header font", "CSSFIELDNAME"},
                                                            {"Field data font", "CSSFIELDDATA"},
                                                            {"Item header font", "CSSOBJECTNAME"}};
    const std::pair<const char*, const char*> colorRows[] = {{"Main menu background", "CSSMENUBACKGROUNDCOLOR"},
                                                             {"Field header background", "CSSFIELDNAMEBACKGROUND"},
                                                             {"Item header background", "CSSOBJECTNAMEBACKGROUND"},
                                                             {"Field data background", "CSSFIELDDATABACKGROUND"}};
    QList<QWidget*> fontButtons, colorButtons;
    for (const auto& [caption, prefix] : fontRows) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        const int index = int(FontPickers.size());
        FontPickers.append({b, prefix, QFont(), QColor()});
        // The handler keeps an index and not a pointer, because later appends can move the
        // elements of FontPickers. Its changes stay in the picker until ControlsToSettings stores
        // them.
        connect(b, &QPushButton::clicked, this, [this, index] {
            TFontPicker& p = FontPickers[index];
            bool ok = false;
            const QFont font = QFontDialog::getFont(&ok, p.Font, this);
            if (!ok)
                return;
            // The font is kept before the color is asked for, so cancelling the color dialog still
            // changes the font and leaves the old color. Cancelling the font dialog skips the
            // color question.
            p.Font = font;
            const QColor color = QColorDialog::getColor(p.Color, this);
            if (color.isValid())
                p.Color = color;
        });
        fontButtons << b;
    }
    for (const auto& [caption, key] : colorRows) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        const int index = int(ColorPickers.size());
        ColorPickers.append({b, key, QColor()});
        connect(b, &QPushButton::clicked, this, [this, index] {
            const QColor color = QColorDialog::getColor(ColorPickers[index].Color, this);
            // A cancelled color dialog returns an invalid color, which must not replace the
            // current one.
            if (color.isValid())
                ColorPickers[index].Color = color;
        });
        colorButtons << b;
    }
    const auto groupOf = [](const QString& caption, const QList<QWidget*>& widgets) {
        auto* group = new QGroupBox(caption);
        auto* l = new QVBoxLayout(group);
        for (QWidget* w : widgets)
            l->addWidget(w);
        l->addStretch();
        return group;
    };
    fl->addWidget(groupOf(u"Fonts: "_s, fontButtons));
    fl->addWidget(groupOf(u"Colors: "_s, colorButtons));
    PageControl->addTab(fonts, u"Fonts and colors"_s);

    // Misc. options
    auto* misc = new QWidget;
    auto* ml = new QVBoxLayout(misc);
    cbSort = new QCheckBox(u"Sort database objects"_s);
    cbIgnoreComments = new QCheckBox(u"Ignore comments in code"_s);
    ml->addWidget(Group(u"Misc. options: "_s, {cbSort, cbIgnoreComments}));
    auto* labelText = new QLabel(
        u"Logical or physical labels indicates whether labels in the report will be set to the logical (e.g. entity) "
        "or physical (e.g. table) names. The available properties for each database objects also differs for a "
        "logical and physical report."_s);
    labelText->setWordWrap(true);
    rbPhysical = new QRadioButton(u"Physical"_s);
    rbLogical = new QRadioButton(u"Logical"_s);
    ml->addWidget(Group(u"Logical or physical labels: "_s, {labelText, rbPhysical, rbLogical}));
    ml->addStretch();
    PageControl->addTab(misc, u"Misc. options"_s);

    // Conditional generation
    auto* conditional = new QWidget;
    auto* cg = new QFormLayout(conditional);
    auto* cgInfo = new QLabel(u"Conditional generation lets you generate selected parts of your data model. Please "
                              "define the generation directive(s) that must be used for the model to database "
                              "generation."_s,
                              conditional);
    cgInfo->setWordWrap(true);
    cg->addRow(cgInfo);
    cbDirective = new QComboBox(conditional);
    cbDirective->setEditable(true);
    cg->addRow(u"Generation directive:"_s, cbDirective);
    PageControl->addTab(conditional, u"Conditional generation"_s);
    // Connected only after the last page is added: QTabWidget reports a change when it gets its
    // first page, and the handler would then use controls that do not exist yet. Each page change
    // sends the widgets through the settings and back, so stored values show up in their final
    // form, such as an HTML folder with its closing slash.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        ControlsToSettings();
        SettingsToControls();
    });

    // Output
    auto* output = new QGroupBox(Panel1);
    auto* og = new QGridLayout(output);
    // Creates one output format: radio button, path and settings button. The three widgets come
    // back through the reference parameters, which are members of the form. All the radio buttons
    // share the group box as parent, so choosing one clears the others.
    const auto outputRow = [&](int r, const QString& caption, QRadioButton*& radio, QLineEdit*& edit,
                               QPushButton*& button, const QString& buttonCaption, const QString& kind) {
        radio = new QRadioButton(caption, output);
        edit = new QLineEdit(output);
        button = new QPushButton(buttonCaption, output);
        og->addWidget(radio, r, 0);
        og->addWidget(edit, r, 1);
        og->addWidget(button, r, 2);
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateControlStates(); });
        // Outlives the call that creates it, so it holds kind as a copy. The widgets are stored
        // first because the refresh afterwards rewrites them from the settings, and edits not yet
        // stored would be lost.
        connect(button, &QPushButton::clicked, this, [this, kind] {
            ControlsToSettings();
            EditOutputSettings(this, Generator->Settings, kind);
            SettingsToControls();
        });
    };
    outputRow(0, u"Output to HTML"_s, rbHTML, eHTMLFolder, bHTMLSettings, u"HTML settings..."_s, u"HTML"_s);
    outputRow(1, u"Output to MS Word"_s, rbRTF, eRTFFile, bMSWordSettings, u"MS Word settings..."_s, u"RTF"_s);
    outputRow(2, u"Output to PDF"_s, rbPDF, ePDFFile, bPDFSettings, u"PDF settings..."_s, u"PDF"_s);
    eHTMLFolder->setObjectName(u"eHTMLFolder"_s);
    eRTFFile->setObjectName(u"eRTFFile"_s);
    ePDFFile->setObjectName(u"ePDFFile"_s);
    rbHTML->setObjectName(u"rbHTML"_s);
    rbRTF->setObjectName(u"rbRTF"_s);
    rbPDF->setObjectName(u"rbPDF"_s);
    layout->addWidget(output);

    auto* templates = new QHBoxLayout;
    bLoadSettings = new QPushButton(u"Load settings..."_s, Panel1);
    bSaveSettings = new QPushButton(u"Save settings..."_s, Panel1);
    bLoadSettings->setObjectName(u"bLoadSettings"_s);
    bSaveSettings->setObjectName(u"bSaveSettings"_s);
    templates->addWidget(bLoadSettings);
    templates->addWidget(bSaveSettings);
    templates->addStretch();
    layout->addLayout(templates);
    connect(bLoadSettings, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), LastTemplateFile(), TemplateFilter);
        if (file.isEmpty())
            return;
        if (!QFileInfo::exists(file)) {
            ShowErrorMessage(u"File does not exist."_s);
            return;
        }
        // Errors are shown here and the form stays open, so the user can pick another file.
        try {
            LoadTemplateFile(file);
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
        }
    });
    connect(bSaveSettings, &QPushButton::clicked, this, [this] {
        // The template is written from the generator and Choices, not from the widgets, so the
        // current edits have to be copied there first.
        ControlsToSettings();
        // The file dialog asks before it replaces a file.
        QString file = QFileDialog::getSaveFileName(this, QString(), LastTemplateFile(), TemplateFilter);
        if (file.isEmpty())
            return;
        // Adds the extension only when there is none: "monthly" becomes "monthly.drt", while
        // "monthly.txt" is kept.
        if (QFileInfo(file).suffix().isEmpty())
            file += u".drt"_s;
        try {
            SaveTemplateFile(file);
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
        }
    });
}

// The template last loaded or saved, used as the starting point of both file dialogs. Until one
// has been remembered it is Template.drt in the user's documents folder.
QString TFormReport::LastTemplateFile()
{
    const auto key = OpenRegistryKey(u"REPORTS"_s);
    return ReadRegStringDef(*key, u"TemplateDOTdrt"_s,
                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/Template.drt"_s);
}

// Writes the generator's settings and Choices as a UTF-8 template; call ControlsToSettings first
// if the widgets may have changed. A failure to open, write or commit throws ECRVError, and the
// file name is remembered only after success.
void TFormReport::SaveTemplateFile(const QString& FileName)
{
    // QSaveFile writes to a temporary file and replaces the target in commit. When a step fails,
    // the object is destroyed without a commit and an existing template keeps its old content.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(WriteReportTemplate(*Generator, Choices).toUtf8()) < 0 || !file.commit())
        throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(FileName));
    WriteRegString(u"REPORTS"_s, u"TemplateDOTdrt"_s, FileName);
}

// Fills the generator and Choices from the file, then refreshes the widgets from them. An
// exception while reading skips the last two steps, so the file is not remembered and the widgets
// keep what they showed.
void TFormReport::LoadTemplateFile(const QString& FileName)
{
    ReadReportTemplateFile(*Generator, FileName, Choices);
    WriteRegString(u"REPORTS"_s, u"TemplateDOTdrt"_s, FileName);
    SettingsToControls();
}

void TFormReport::LoadSettings()
{
    // Has to come before the project values below: it fills the title page from DocumentEntries
    // and would overwrite them if it ran later.
    SettingsToControls();
    if (Project) {
        TitleEdits[0]->setText(Project->GetProjectName());
        TitleEdits[3]->setText(Project->GetProjectDescription());
        TitleEdits[2]->setText(Project->GetAuthor());
        TitleEdits[1]->setText(Project->GetCopyright());
        // No value is taken from the project for the database name, so the field starts empty; the
        // type below comes from the target database settings.
        TitleEdits[4]->clear();
        const TCRVDatabaseSettings* target = Project->DataDictionary->DatabaseSettings.get();
        TitleEdits[5]->setText(target ? target->dbmsname : QString());
        TitleEdits[6]->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        // Rule chapters disappear only when target settings exist and rule them out. Without
        // target settings they stay visible.
        if (target && !target->enablerules)
            for (TChapter& c : Chapters)
                if (c.Kind == okRule) {
                    c.Box->hide();
                    c.Configure->hide();
                }
    }
    UpdateControlStates();
    // If another page was open, this fires the page change handler, which stores the values set
    // above and refreshes the widgets. If the first page is already current there is no signal,
    // and they are stored by a later ControlsToSettings.
    PageControl->setCurrentIndex(0);
}

// Copies the generator settings and Choices into the widgets and overwrites what they held, so
// edits that matter must have gone through ControlsToSettings before. It can run any number of
// times: the lists are cleared before they are filled.
void TFormReport::SettingsToControls()
{
    // Holds back the page change signal during the refresh; its handler would call
    // ControlsToSettings and store half-filled widgets.
    const QSignalBlocker block(PageControl);
    TCRVSettingsList& s = Generator->Settings;
    for (int i = 0; i < 7; ++i)
        TitleEdits[i]->setText(Generator->DocumentEntries.GetValue(TitleKeys[i]));
    // Only mode 1 means the active diagram; any other value selects all objects, and
    // ControlsToSettings later stores that as 0.
    rbAllObjects->setChecked(Choices.ObjectsMode != 1);
    rbActiveDiagram->setChecked(Choices.ObjectsMode == 1);
    cbIgnoreIndexes->setChecked(Choices.IgnoreIndexesOnKeys);
    lbIncluded->clear();
    lbExcluded->clear();
    // Diagram names are stored in one string, joined by four bars. The empty case is handled apart
    // because splitting an empty string gives one empty name, which would appear as a blank row.
    const QString names = s.GetValue(u"ERDIAGRAMNAMES"_s);
    QStringList included = names.isEmpty() ? QStringList() : names.split(u"||||"_s);
    // Every stored name is shown as included, even one that matches no diagram of the project.
    lbIncluded->addItems(included);
    if (Project)
        for (int i = 0; i < Project->Diagrams->Count(); ++i) {
            const QString name = Project->Diagrams->Get(i)->Name();
            // Each match uses up one stored name, so diagrams with the same name are counted
            // properly: if "Main" is stored once and two diagrams have that name, the first counts
            // as included and the second goes to the excluded list.
            if (const qsizetype at = included.indexOf(name); at >= 0)
                included.removeAt(at);
            else
                lbExcluded->addItem(name);
        }
    for (TChapter& c : Chapters)
        c.Box->setChecked(s.GetValue(Key(c.Switch)) == u"1");
    // Text that is no color gives an invalid QColor. ControlsToSettings skips those, so the stored
    // text stays as it is until the user picks a color.
    for (TColorPicker& c : ColorPickers)
        c.Color = QColor(s.GetValue(Key(c.Key)));
    for (TFontPicker& f : FontPickers) {
        const QString prefix = Key(f.Prefix);
        f.Font = QFont(s.GetValue(prefix + u"FONTFAMILY"_s));
        // The minimum of 1 covers missing or unreadable sizes, for which toInt returns 0, since a
        // font's point size must be above zero. "12" gives 12, while "10pt" is not a number and
        // gives 1.
        f.Font.setPointSize(std::max(1, s.GetValue(prefix + u"FONTSIZE"_s).toInt()));
        f.Color = QColor(s.GetValue(prefix + u"COLOR"_s));
        // Style, weight and decoration are searched as one lower-case text, so each word is found
        // whichever of the three settings holds it. The values "Italic", "bold" and "none" give
        // "italic, bold, none", a bold italic font without underline.
        const QString words = (s.GetValue(prefix + u"FONTSTYLE"_s) + u", "_s + s.GetValue(prefix + u"FONTWEIGHT"_s) +
                               u", "_s + s.GetValue(prefix + u"FONTDECORATION"_s))
                                  .toLower();
        f.Font.setBold(words.contains(u"bold"));
        f.Font.setItalic(words.contains(u"italic"));
        f.Font.setUnderline(words.contains(u"underline"));
        // What the dialog writes for a struck-out font reads back as one.
        f.Font.setStrikeOut(words.contains(u"strikeout") || words.contains(u"line-through"));
    }
    cbSort->setChecked(s.GetValue(u"SORTOBJECTS"_s) == u"1");
    cbIgnoreComments->setChecked(s.GetValue(u"IGNORECOMMENTSINCODE"_s) == u"1");
    rbPhysical->setChecked(Choices.UsePhysicalLabel);
    rbLogical->setChecked(!Choices.UsePhysicalLabel);
    const QString type = s.GetValue(u"OUTPUTTYPE"_s);
    rbHTML->setChecked(SameText(type, u"HTML"_s));
    rbRTF->setChecked(SameText(type, u"RTF"_s));
    rbPDF->setChecked(SameText(type, u"PDF"_s));
    eHTMLFolder->setText(s.GetValue(u"OUTPUTPATHHTML"_s));
    eRTFFile->setText(s.GetValue(u"OUTPUTFILERTF"_s));
    ePDFFile->setText(s.GetValue(u"OUTPUTPATHPDF"_s));
    // Clearing first keeps the project's directives from piling up on each refresh. The box is
    // editable, so setCurrentText can also show a directive that is not among its items.
    cbDirective->clear();
    if (Project)
        cbDirective->addItems(Project->Settings->CongenDirectives);
    cbDirective->setCurrentText(s.GetValue(u"GENERATIONDIRECTIVE"_s));
    // Needed even though the toggled signals call it too: a box or radio button that already had
    // the right state sends no signal.
    UpdateControlStates();
}

// Copies the widgets into the generator settings, Choices and the project's directive list without
// checking them; the checks are in SaveSettings. It also runs on page changes, before output
// settings are edited and before a template is saved, so it must cope with incomplete input.
void TFormReport::ControlsToSettings()
{
    TCRVSettingsList& s = Generator->Settings;
    for (int i = 0; i < 7; ++i)
        Generator->DocumentEntries.SetValue(TitleKeys[i], TitleEdits[i]->text());
    // Only the included names are stored; SettingsToControls works out the excluded ones from the
    // project.
    QStringList included;
    for (int i = 0; i < lbIncluded->count(); ++i)
        included << lbIncluded->item(i)->text();
    s.SetValue(u"ERDIAGRAMNAMES"_s, included.join(u"||||"_s));
    Choices.ObjectsMode = rbActiveDiagram->isChecked() ? 1 : 0;
    Choices.IgnoreIndexesOnKeys = cbIgnoreIndexes->isChecked();
    for (TChapter& c : Chapters)
        s.SetValue(Key(c.Switch), c.Box->isChecked() ? u"1"_s : u"0"_s);
    for (const TColorPicker& c : ColorPickers)
        if (c.Color.isValid())
            s.SetValue(Key(c.Key), c.Color.name());
    for (const TFontPicker& f : FontPickers) {
        const QString prefix = Key(f.Prefix);
        s.SetValue(prefix + u"FONTFAMILY"_s, f.Font.family());
        s.SetValue(prefix + u"FONTSIZE"_s, QString::number(f.Font.pointSize()));
        if (f.Color.isValid())
            s.SetValue(prefix + u"COLOR"_s, f.Color.name());
        s.SetValue(prefix + u"FONTWEIGHT"_s, f.Font.bold() ? u"bold"_s : u"normal"_s);
        s.SetValue(prefix + u"FONTSTYLE"_s, f.Font.italic() ? u"italic"_s : u"normal"_s);
        QStringList decoration;
        if (f.Font.underline())
            decoration << u"underline"_s;
        if (f.Font.strikeOut())
            decoration << u"line-through"_s;
        // Both decorations together give "underline,line-through", and SettingsToControls finds
        // each word in that. "none" is written out so that an earlier decoration is replaced.
        s.SetValue(prefix + u"FONTDECORATION"_s, decoration.isEmpty() ? u"none"_s : decoration.join(u','));
    }
    s.SetValue(u"SORTOBJECTS"_s, cbSort->isChecked() ? u"1"_s : u"0"_s);
    s.SetValue(u"IGNORECOMMENTSINCODE"_s, cbIgnoreComments->isChecked() ? u"1"_s : u"0"_s);
    Choices.UsePhysicalLabel = rbPhysical->isChecked();
    s.SetValue(u"OUTPUTTYPE"_s, rbHTML->isChecked() ? u"HTML"_s : rbRTF->isChecked() ? u"RTF"_s : u"PDF"_s);
    // The stored folder ends in a slash: "C:/out" becomes "C:/out/". An empty field stays empty,
    // since a slash alone would name the root directory.
    QString folder = eHTMLFolder->text();
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    s.SetValue(u"OUTPUTPATHHTML"_s, folder);
    s.SetValue(u"OUTPUTFILERTF"_s, eRTFFile->text());
    s.SetValue(u"OUTPUTPATHPDF"_s, ePDFFile->text());
    const QString directive = cbDirective->currentText();
    s.SetValue(u"GENERATIONDIRECTIVE"_s, directive);
    if (Project) {
        QStringList list;
        if (!directive.isEmpty())
            list << directive;
        // Puts the current directive first, followed by those of the first six items that are not
        // yet in the list, ignoring case. With items "dev" and "prod" and the text "PROD", the
        // result is "PROD", "dev". The list therefore holds at most seven entries, and the next
        // refresh shows them in this order.
        for (int i = 0; i < cbDirective->count() && i < 6; ++i)
            if (!list.contains(cbDirective->itemText(i), Qt::CaseInsensitive))
                list << cbDirective->itemText(i);
        Project->Settings->CongenDirectives = list;
    }
}

// Derives what is enabled from the target database and the current ticks. It changes no values, so
// it can be called at any time once the constructor is done; a box that gets disabled keeps its
// tick.
void TFormReport::UpdateControlStates()
{
    // Without a project or target settings the pointer is null, and views, procedures and
    // sequences are then disabled. The other kinds do not depend on it.
    const TCRVDatabaseSettings* target = Project ? Project->DataDictionary->DatabaseSettings.get() : nullptr;
    for (TChapter& c : Chapters) {
        bool enabled = true;
        if (c.Kind == okView)
            enabled = target && target->enableviews;
        else if (c.Kind == okProcedure)
            enabled = target && target->enableprocedures;
        else if (c.Kind == okSequence)
            enabled = target && target->enablesequences;
        c.Box->setEnabled(enabled);
        c.Configure->setEnabled(c.Box->isChecked());
    }
    eHTMLFolder->setEnabled(rbHTML->isChecked());
    bHTMLSettings->setEnabled(rbHTML->isChecked());
    eRTFFile->setEnabled(rbRTF->isChecked());
    bMSWordSettings->setEnabled(rbRTF->isChecked());
    ePDFFile->setEnabled(rbPDF->isChecked());
    bPDFSettings->setEnabled(rbPDF->isChecked());
}

// Opens the property dialog for one chapter, given its index in Chapters. The result goes straight
// into the generator's lists when the dialog is accepted, so no call to ControlsToSettings is
// needed. Captions follow the project's database, or the generator's target when there is no
// project.
void TFormReport::ConfigureListClick(int Chapter)
{
    const TChapter& c = Chapters.at(Chapter);
    const QString target = Project ? Project->DataDictionary->GetDBID() : Generator->TargetDBID();
    if (c.ListID == 1)
        SelectTableProperties(this, Generator->Settings, Generator->ReportLists, target);
    else
        SelectReportProperties(this, c.Kind, *Generator->ReportLists.GetSelectedProperties(c.ListID),
                               Generator->ReportLists, target);
}

// Checks the form, then stores it together with the values derived from it. The checks come first
// and report a problem by throwing ECRVError, so a rejected form has not changed the generator
// settings through this method.
void TFormReport::SaveSettings()
{
    if (TitleEdits[0]->text().trimmed().isEmpty()) {
        // Brings the title page to the front before setting the focus, so the user sees the field
        // the message is about.
        PageControl->setCurrentIndex(0);
        TitleEdits[0]->setFocus();
        throw ECRVError(u"Title is required."_s);
    }
    if (rbHTML->isChecked()) {
        // The folder must already exist; an empty name fails here as well.
        if (!QFileInfo(eHTMLFolder->text()).isDir())
            throw ECRVError(u"HTML output directory \"%1\" does not exist."_s.arg(eHTMLFolder->text()));
    } else {
        QString file;
        if (rbPDF->isChecked()) {
            file = ePDFFile->text();
            // The comparison ignores case, so "report.pdf" passes. An empty name has no suffix and
            // is rejected here already.
            if (QFileInfo(file).suffix().toUpper() != u"PDF")
                throw ECRVError(u"Output file must have have a \".PDF\" extension."_s);
        } else if (rbRTF->isChecked()) {
            file = eRTFFile->text();
            // MS Word output needs the extension .doc, although its settings keys and output type
            // say RTF.
            if (QFileInfo(file).suffix().toUpper() != u"DOC")
                throw ECRVError(u"Output file must have have a \".DOC\" extension."_s);
        }
        // Reached with an empty name when no output format is selected, since the extension checks
        // above stop an empty PDF or Word name.
        if (file.trimmed().isEmpty())
            throw ECRVError(u"Output file name is required."_s);
        // Declining to overwrite counts as a failed check and throws, so nothing is stored.
        if (QFileInfo::exists(file) && !AskYesNo(u"File \"%1\" already exists. Overwrite?"_s.arg(file)))
            throw ECRVError(u"Please select a non existing file name."_s);
    }
    ControlsToSettings();
    TCRVSettingsList& s = Generator->Settings;
    const bool physical = Choices.UsePhysicalLabel;
    // Each key has its physical text first and its logical text second. With physical labels
    // CAPTIONENTITY becomes "Table", otherwise "Entity".
    const std::pair<const char*, std::pair<const char*, const char*>> captions[] = {
        {"CAPTIONENTITY", {"Table", "Entity"}},
        {"CAPTIONENTITIES", {"Tables", "Entities"}},
        {"CAPTIONATTRIBUTE", {"Column", "Attribute"}},
        {"CAPTIONATTRIBUTES", {"Columns", "Attributes"}},
        {"CAPTIONENTITIESLIST", {"List of tables", "List of entities"}},
        {"CAPTIONATTRIBUTESLIST", {"List of columns", "List of attributes"}},
        {"CAPTIONENTITIESDETAILS", {"Table details", "Entity details"}},
        {"CAPTIONATTRIBUTESDETAILS", {"Column details", "Attribute details"}}};
    for (const auto& [key, texts] : captions)
        s.SetValue(Key(key), QString::fromLatin1(physical ? texts.first : texts.second));
    const bool active = Choices.ObjectsMode == 1;
    // The second text applies only when the report is limited to the active diagram; otherwise
    // each key gets INCLUDEALL. In the limited case tables, relationships and rules are reduced to
    // the selected ones, procedures, views and sequences are left out, and domains are still
    // included in full.
    const std::pair<const char*, const char*> modes[] = {
        {"INCLUDETABLES", "INCLUDESELECTED"},   {"INCLUDEPROCEDURES", "DONOTINCLUDE"},
        {"INCLUDEVIEWS", "DONOTINCLUDE"},       {"INCLUDEDOMAINS", "INCLUDEALL"},
        {"INCLUDESEQUENCES", "DONOTINCLUDE"},   {"INCLUDERELATIONSHIPS", "INCLUDESELECTED"},
        {"INCLUDERULES", "INCLUDESELECTED"}};
    for (const auto& [key, mode] : modes)
        s.SetValue(Key(key), active ? Key(mode) : u"INCLUDEALL"_s);
    if (Project) {
        // Emptied first, so after an accepted form the project's report settings hold just the two
        // entries written here.
        Project->Settings->Rep_Settings.Clear();
        Project->Settings->Rep_Settings.SetValue(u"OnlyObjectsInActiveDiagram"_s, active ? u"1"_s : u"0"_s);
        Project->Settings->Rep_Settings.SetValue(u"IgnoreIndexesOnKeys"_s,
                                                 Choices.IgnoreIndexesOnKeys ? u"1"_s : u"0"_s);
    }
}

// Returns true when the dialog was accepted. The choices are left in the generator, which the
// caller must keep alive during the call and can use for the run afterwards.
bool ShowReportDialog(TCRVReportGenerator* Generator, TCRVProject* Project, QWidget* Owner)
{
    TFormReport form(Owner, Generator, Project);
    return form.exec() == QDialog::Accepted;
}

namespace {
// Serves RunReport as its hook for an image size. Width and Height supply the starting values and
// receive the result on OK; Cancel returns false and leaves them unchanged.
bool AskImageSize(int& Width, int& Height)
{
    QDialog dialog;
    dialog.setObjectName(u"FormReportImageSize"_s);
    dialog.setWindowTitle(u"Image size"_s);
    auto* form = new QFormLayout(&dialog);
    auto* w = new QSpinBox(&dialog);
    auto* h = new QSpinBox(&dialog);
    // The range is set before the value because a spin box forces values into its current range,
    // which by default ends at 99. A width of 0 is shown as 1, and 30000 as 20000.
    w->setRange(1, 20000);
    h->setRange(1, 20000);
    w->setValue(Width);
    h->setValue(Height);
    form->addRow(u"Width:"_s, w);
    form->addRow(u"Height:"_s, h);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Takes the progress form away before this dialog waits for the user.
    HideProgressForm();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Width = w->value();
    Height = h->value();
    return true;
}

// Hides the progress form when its block is left, whether the run finishes, stops early or throws.
struct ProgressScope
{
    ~ProgressScope() { HideProgressForm(); }
};
} // namespace

// Runs the whole sequence for the active project and does nothing without one. Cancelling the
// dialog or a false result from RunReport ends it quietly; a missing result file throws ECRVError
// for the caller to handle.
void GenerateReport()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TCRVReportGenerator generator;
    // Set before the dialog opens, so the generator already knows the target database while the
    // form works on it.
    generator.SetTargetDBID(project->DataDictionary->GetDBID());
    if (!ShowReportDialog(&generator, project))
        return;
    {
        // The block ends before the result is checked, so the progress form is gone when the
        // closing question or an error appears.
        ProgressScope scope;
        TReportRunHooks hooks;
        hooks.AskImageSize = AskImageSize;
        hooks.ShowProgress = [](const QString& Text) { ShowProgressForm(Text); };
        if (!RunReport(generator, *project, project->Diagrams->ActiveDiagram, hooks))
            return;
    }
    // Worked out from the generator after the run, and used below for the existence check, for
    // opening the file and in the messages.
    const QString result = ReportResultFile(generator);
    // Announced only when the file is there: a conversion that wrote nothing is a failure.
    if (!QFileInfo::exists(result))
        throw ECRVError(u"The report was not written: \""_s + QDir::toNativeSeparators(result) + u"\" is missing."_s);
    // HTML output can consist of several files, so its message names the directory; for print
    // output the question is enough.
    const bool html = !generator.IsPrintOutput();
    const QString folder = QDir::toNativeSeparators(generator.Settings.GetValue(u"OUTPUTPATHHTML"_s));
    const QString question =
        html ? u"Report generated. You can find the generated file(s) in directory \"%1\". Do you want to view the "
               "report now?"_s.arg(folder)
             : u"Report generated. Do you want to view the report now?"_s;
    if (!AskYesNo(question))
        return;
    // openUrl returns false when the file could not be handed to an application. The report exists
    // at this point, so the user gets its location as information and not as an error.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(result)))
        ShowInfoMessage(u"No application found that can open files with a \"."_s + QFileInfo(result).suffix() +
                        u"\" extension. The report is in \""_s + QDir::toNativeSeparators(result) + u"\"."_s);
}

// Makes the report available to callers that go through GenerateReportCall. Until this has run,
// the pointer does not lead to GenerateReport.
void InstallReports()
{
    GenerateReportCall = GenerateReport;
}
