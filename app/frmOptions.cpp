/*
 * Shows the application-wide settings in a dialog of three tabs and writes them back when it is
 * closed with OK. The constructor creates the controls and records the rows of the stacked groups;
 * InitializeForm then loads the settings, measures those groups again and fixes the dialog size.
 * The directory groups wait until FormShow, because they use the common group width found by that
 * measuring. On closing, done lets FormCloseQuery check the input before any setting is changed; a
 * refusal travels as an ECRVError, which done reports while the dialog stays open.
 */
#include "app/frmOptions.h"

#include "app/main.h"
#include "app/zAppSettings.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zStringUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>

namespace {

// Layout measures in pixels. GroupWidth, FirstRowTop and RowStep are least values, which larger
// fonts or longer captions can exceed.
constexpr int GroupLeft = 8;
constexpr int GroupWidth = 420;
constexpr int GroupGap = 10;
constexpr int RowLeft = 12;
constexpr int FirstRowTop = 22;
constexpr int RowStep = 25;
// Least width of a control whose caption label stands left of it.
constexpr int LabeledMinWidth = 160;
constexpr int LabelGap = 6;

// The group becomes a direct child of Page, which is how LayOutGroups finds it later.
QGroupBox* NewGroup(QWidget* Page, const QString& Name, const QString& Caption)
{
    auto* group = new QGroupBox(Caption, Page);
    group->setObjectName(Name);
    return group;
}

QCheckBox* NewCheck(QWidget* Group, const QString& Name, const QString& Caption)
{
    auto* box = new QCheckBox(Caption, Group);
    box->setObjectName(Name);
    return box;
}

// T needs a constructor taking the parent and a BoundLabel method. The caption belongs to that
// separate label, so a control without one simply stays without a caption.
template <class T> T* NewLabeled(QWidget* Group, const QString& Name, const QString& Caption)
{
    auto* control = new T(Group);
    control->setObjectName(Name);
    if (control->BoundLabel())
        control->BoundLabel()->SetCaption(Caption);
    return control;
}

// Tells the two kinds of row apart for StackRows: labelled controls give their caption label,
// while check boxes fail the cast and give null.
TCRVBoundLabel* CaptionOf(QWidget* Row)
{
    auto* labeled = dynamic_cast<TCRVLabeledControl*>(Row);
    return labeled ? labeled->BoundLabel() : nullptr;
}

} // namespace

// Stacks the rows of a group from its top in the group's current font: the labelled controls
// start right of the widest caption, every row is as high as it needs, and the group grows to
// hold its rows. Called again before showing, when the dialog has its final font.
void TFormOptions::StackRows(QGroupBox* Group, const QList<QWidget*>& Rows)
{
    // Remembers the rows so that LayOutGroups can stack the group again; a repeated call just
    // replaces the entry.
    m_GroupRows.insert(Group, Rows);
    int captionWidth = 0;
    for (QWidget* row : Rows)
        if (TCRVBoundLabel* caption = CaptionOf(row)) {
            // The label must be fitted to its text in the current font before its width means
            // anything.
            caption->adjustSize();
            captionWidth = qMax(captionWidth, caption->width());
        }
    // A widest caption of 150 puts the controls at 168, and the group keeps its 420. A caption of
    // 300 puts them at 318 and widens the group to 494, which leaves the control exactly its least
    // width of 160.
    const int labeledLeft = RowLeft + captionWidth + LabelGap;
    int groupWidth = qMax(GroupWidth, labeledLeft + LabeledMinWidth + 16);
    for (QWidget* row : Rows)
        if (!CaptionOf(row))
            groupWidth = qMax(groupWidth, row->sizeHint().width() + 2 * RowLeft);
    // Keeps the first row below the group's title: a font 20 pixels high moves it from 22 to 28.
    int top = qMax(FirstRowTop, Group->fontMetrics().height() + 8);
    for (QWidget* row : Rows) {
        const bool labeled = CaptionOf(row) != nullptr;
        const int left = labeled ? labeledLeft : RowLeft;
        const int width = labeled ? groupWidth - labeledLeft - 16 : groupWidth - 2 * RowLeft;
        const int height = qMax(labeled ? 21 : 17, row->sizeHint().height());
        row->setGeometry(left, top, width, height);
        // Rows normally follow each other every 25 pixels, but one 30 pixels high moves the next
        // down by 34, so tall controls do not overlap.
        top += qMax(RowStep, height + 4);
    }
    Group->resize(groupWidth, top + 6);
}

TFormOptions::TFormOptions(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    SetBorderStyle(bsDialog);
    resize(452, 570);

    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    if (Panel1->layout())
        Panel1->layout()->addWidget(PageControl);
    // The pages are created without a parent; addTab below places them in the tab widget, which
    // then owns them.
    tsEnvironment = new QWidget;
    tsEnvironment->setObjectName(QStringLiteral("tsEnvironment"));
    tsDirectories = new QWidget;
    tsDirectories->setObjectName(QStringLiteral("tsDirectories"));
    tsForeignKeys = new QWidget;
    tsForeignKeys->setObjectName(QStringLiteral("tsForeignKeys"));
    PageControl->addTab(tsEnvironment, QStringLiteral("Environment"));
    PageControl->addTab(tsDirectories, QStringLiteral("Directories and files"));
    PageControl->addTab(tsForeignKeys, QStringLiteral("Foreign keys"));

    // ---- Environment
    gbDiagramWindow =
        NewGroup(tsEnvironment, QStringLiteral("gbDiagramWindow"), QStringLiteral("Diagram window: "));
    chDisplayGrid =
        NewCheck(gbDiagramWindow, QStringLiteral("chDisplayGrid"), QStringLiteral("Display grid"));
    eGridSize = NewLabeled<TCRVLabeledIntegerEdit>(gbDiagramWindow, QStringLiteral("eGridSize"),
                                                   QStringLiteral("Grid size:"));
    chPageDividers =
        NewCheck(gbDiagramWindow, QStringLiteral("chPageDividers"), QStringLiteral("Display page dividers"));
    eGridPointColor = NewLabeled<TCRVLabeledColorPicker>(gbDiagramWindow, QStringLiteral("eGridPointColor"),
                                                         QStringLiteral("Grid point / page divider color:"));
    chSnapToGrid =
        NewCheck(gbDiagramWindow, QStringLiteral("chSnapToGrid"), QStringLiteral("Snap objects to grid"));
    // The order of this list is the order of the rows from top to bottom. This first stacking uses
    // the font of the moment and is repeated by InitializeForm.
    StackRows(gbDiagramWindow, {chDisplayGrid, eGridSize, chPageDividers, eGridPointColor, chSnapToGrid});

    gbObjects = NewGroup(tsEnvironment, QStringLiteral("gbObjects"), QStringLiteral("Objects: "));
    chAutoSizeEntities = NewCheck(gbObjects, QStringLiteral("chAutoSizeEntities"),
                                  QStringLiteral("Automatically size entities"));
    chShadows = NewCheck(gbObjects, QStringLiteral("chShadows"), QStringLiteral("Shadows"));
    StackRows(gbObjects, {chAutoSizeEntities, chShadows});

    gbMiscellaneous =
        NewGroup(tsEnvironment, QStringLiteral("gbMiscellaneous"), QStringLiteral("Miscellaneous: "));
    chConfirmDeletions =
        NewCheck(gbMiscellaneous, QStringLiteral("chConfirmDeletions"), QStringLiteral("Confirm deletions"));
    StackRows(gbMiscellaneous, {chConfirmDeletions});

    gbProject = NewGroup(tsEnvironment, QStringLiteral("gbProject"), QStringLiteral("Project: "));
    chAutoOpen =
        NewCheck(gbProject, QStringLiteral("chAutoOpen"), QStringLiteral("Auto-reload last project"));
    StackRows(gbProject, {chAutoOpen});

    gbObjectBrowser =
        NewGroup(tsEnvironment, QStringLiteral("gbObjectBrowser"), QStringLiteral("Object browser: "));
    chDisplaySchemaNamesInObjectBrowser =
        NewCheck(gbObjectBrowser, QStringLiteral("chDisplaySchemaNamesInObjectBrowser"),
                 QStringLiteral("Display schema names in object browser"));
    StackRows(gbObjectBrowser, {chDisplaySchemaNamesInObjectBrowser});

    gbApplicationFont =
        NewGroup(tsEnvironment, QStringLiteral("gbApplicationFont"), QStringLiteral("Application font: "));
    chUseDefaultFont = NewCheck(gbApplicationFont, QStringLiteral("chUseDefaultFont"),
                                QStringLiteral("Use default font (system font)"));
    eCustomAppFont = NewLabeled<TCRVLabeledFontPicker>(gbApplicationFont, QStringLiteral("eCustomAppFont"),
                                                       QStringLiteral("Custom font:"));
    StackRows(gbApplicationFont, {chUseDefaultFont, eCustomAppFont});

    // ---- Directories and files
    const auto directoryGroup = [this](const QString& Name, const QString& Caption,
                                       const QString& Explanation, const QString& PickerName,
                                       const QString& PickerCaption, QLabel*& Label,
                                       TCRVLabeledDirectoryPicker*& Picker) {
        // Label and Picker are references to the form's own pointers, so the lambda fills in those
        // fields besides returning the group. StackRows is not used here because the wrapped
        // explanation needs a height that depends on the final width; LayOutDirectoryGroups places
        // these rows.
        QGroupBox* group = NewGroup(tsDirectories, Name, Caption);
        Label = new QLabel(Explanation, group);
        Label->setWordWrap(true);
        Picker = NewLabeled<TCRVLabeledDirectoryPicker>(group, PickerName, PickerCaption);
        return group;
    };
    gbDataDirectory = directoryGroup(
        QStringLiteral("gbDataDirectory"), QStringLiteral("Data directory: "),
        QStringLiteral(
            "The data directory is the place where temporary data files are placed that are used by "
            "Tarvik's script generator."),
        QStringLiteral("eDataDirectory"), QStringLiteral("Data directory:"), lDataDirectory, eDataDirectory);
    gbPackagesDirectory = directoryGroup(
        QStringLiteral("gbPackagesDirectory"), QStringLiteral("Packages directory: "),
        QStringLiteral(
            "The package directory is the directory where Tarvik will search for attribute packages "
            "(*.apk files)."),
        QStringLiteral("ePackagesDirectory"), QStringLiteral("Packages directory:"), lPackagesDirectory,
        ePackagesDirectory);
    gbLogFilesDirectory = directoryGroup(
        QStringLiteral("gbLogFilesDirectory"), QStringLiteral("Log files directory: "),
        QStringLiteral(
            "The log files directory is the directory where Tarvik will save the generated log files."),
        QStringLiteral("eLogFilesDirectory"), QStringLiteral("Log files directory:"), lLogFilesDirectory,
        eLogFilesDirectory);

    // ---- Foreign keys
    gbFKColumnName = NewGroup(tsForeignKeys, QStringLiteral("gbFKColumnName"),
                              QStringLiteral("Foreign key column name generation option: "));
    eFKColumnNameTemplate =
        NewLabeled<TCRVLabeledEdit>(gbFKColumnName, QStringLiteral("eFKColumnNameTemplate"),
                                    QStringLiteral("Foreign key column name template:"));
    StackRows(gbFKColumnName, {eFKColumnNameTemplate});

    gbFKPropagation = NewGroup(tsForeignKeys, QStringLiteral("gbFKPropagation"),
                               QStringLiteral("Foreign key propagation: "));
    cbNameConflictResolution =
        NewLabeled<TCRVLabeledComboBox>(gbFKPropagation, QStringLiteral("cbNameConflictResolution"),
                                        QStringLiteral("Name conflict resolution:"));
    // The position in this list is the stored value of NameConflictResolution, so the order of the
    // items must not change.
    cbNameConflictResolution->addItems({QStringLiteral("Reuse existing"), QStringLiteral("Auto (re)name")});
    chFKPropagateOnDelete = NewCheck(gbFKPropagation, QStringLiteral("chFKPropagateOnDelete"),
                                     QStringLiteral("Propagate on delete"));
    chAutoCreateFK = NewCheck(gbFKPropagation, QStringLiteral("chAutoCreateFK"),
                              QStringLiteral("Automatically create foreign keys"));
    StackRows(gbFKPropagation, {cbNameConflictResolution, chFKPropagateOnDelete, chAutoCreateFK});

    // The clicked signal does not fire for setChecked, which is why InitializeForm calls both
    // check box handlers itself after loading the values.
    connect(chDisplayGrid, &QCheckBox::clicked, this, [this] { chDisplayGridClick(); });
    connect(chUseDefaultFont, &QCheckBox::clicked, this, [this] { chUseDefaultFontClick(); });
    // Connected only after the tabs were added, so making the first tab current does not yet move
    // the focus.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
    OnShow = [this] { FormShow(); };
}

// Works in two passes, since no group can get its final width before all of the page have been
// measured. The groups are stacked downwards from Top in the order in which the constructor
// created them.
void TFormOptions::LayOutGroups(QWidget* Page, int Top)
{
    const QList<QGroupBox*> groups = Page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    for (QGroupBox* group : groups) {
        if (m_GroupRows.contains(group))
            StackRows(group, m_GroupRows.value(group));
        // Only ever grows here and is shared by the pages, so a wide group on one page also widens
        // the groups laid out afterwards on another.
        m_GroupWidth = qMax(m_GroupWidth, group->width());
    }
    for (QGroupBox* group : groups) {
        group->setGeometry(GroupLeft, Top, m_GroupWidth, group->height());
        // QRect's bottom is the last row inside the rectangle, hence the 1: a group at 10 with
        // height 100 ends at 109 and the next starts at 120.
        Top = group->geometry().bottom() + 1 + GroupGap;
    }
}

// Needs m_GroupWidth from LayOutGroups, so it must run after InitializeForm. Each group is as high
// as its wrapped explanation and its picker require.
void TFormOptions::LayOutDirectoryGroups()
{
    int top = GroupGap;
    const struct
    {
        QGroupBox* Group;
        QLabel* Label;
        TCRVLabeledDirectoryPicker* Picker;
    } groups[] = {{gbDataDirectory, lDataDirectory, eDataDirectory},
                  {gbPackagesDirectory, lPackagesDirectory, ePackagesDirectory},
                  {gbLogFilesDirectory, lLogFilesDirectory, eLogFilesDirectory}};
    for (const auto& g : groups) {
        const int labelWidth = m_GroupWidth - 16;
        // The explanation starts 4 pixels above the place of a normal first row, again moved down
        // for a large font.
        const int labelTop = qMax(FirstRowTop, g.Group->fontMetrics().height() + 8) - 4;
        // The label wraps its words, so its height can be asked for only once the width is fixed.
        g.Label->setGeometry(8, labelTop, labelWidth, g.Label->heightForWidth(labelWidth));
        const int pickerTop = g.Label->geometry().bottom() + 1 + 8;
        int captionWidth = 0;
        if (TCRVBoundLabel* caption = g.Picker->BoundLabel()) {
            caption->adjustSize();
            captionWidth = caption->width();
        }
        // Each picker starts right of its own caption; the three are not aligned with each other.
        // A caption of 110 in a group of 420 puts the picker at 124 with a width of 264.
        const int pickerLeft = 8 + captionWidth + LabelGap;
        const int pickerHeight = qMax(21, g.Picker->sizeHint().height());
        g.Picker->setGeometry(pickerLeft, pickerTop, m_GroupWidth - pickerLeft - 8 - 24, pickerHeight);
        g.Group->setGeometry(GroupLeft, top, m_GroupWidth, pickerTop + pickerHeight + 13);
        top = g.Group->geometry().bottom() + 1 + GroupGap;
    }
}

void TFormOptions::InitializeForm()
{
    chDisplayGrid->setChecked(DisplayGrid);
    eGridSize->setValue(GridSize);
    chPageDividers->setChecked(DisplayPageDividers);
    eGridPointColor->SetColor(ColorToQColor(GridPointColor));
    chSnapToGrid->setChecked(SnapToGrid);
    chAutoSizeEntities->setChecked(AutoSizeEntities);
    chShadows->setChecked(DisplayShadows);
    chConfirmDeletions->setChecked(ConfirmDeletions);
    chAutoOpen->setChecked(AutoOpen);
    chDisplaySchemaNamesInObjectBrowser->setChecked(DisplaySchemaNamesInObjectBrowser);
    // The check box states the opposite of the setting: it is ticked when UseAppFont is false.
    // FormCloseQuery turns it round again.
    chUseDefaultFont->setChecked(!UseAppFont);
    // The picker's own font carries the choice and is what FormCloseQuery reads back; the text set
    // next only displays name and size.
    eCustomAppFont->setFont(AppFont.ToQFont());
    eCustomAppFont->setText(QStringLiteral("%1, %2").arg(AppFont.Name()).arg(AppFont.Size()));
    eDataDirectory->setText(DataDirectory);
    ePackagesDirectory->setText(PackagesBaseFolder);
    eLogFilesDirectory->setText(LogFilesDirectory);
    eFKColumnNameTemplate->setText(FKColumnNameTemplate);
    // The list has two items, so a stored value above 1 is shown as the first one, and OK then
    // saves it as 0 unless another is picked.
    cbNameConflictResolution->setCurrentIndex(NameConflictResolution <= 1 ? NameConflictResolution : 0);
    chFKPropagateOnDelete->setChecked(FKPropagateOnDelete);
    chAutoCreateFK->setChecked(AutoCreateFK);

    // Brings the enabled states in line with the values just loaded.
    chDisplayGridClick();
    chUseDefaultFontClick();
    LayOutGroups(tsEnvironment, GroupGap);
    LayOutGroups(tsForeignKeys, GroupGap);
    // Once more, so that the groups of both pages have the width of the widest; groups that grew
    // for their captions widen the dialog.
    LayOutGroups(tsEnvironment, GroupGap);
    // Groups of 420 pixels need 452, the width set in the constructor, and wider groups enlarge
    // the dialog. The height follows gbApplicationFont because it is the last group created on the
    // Environment page and so stands lowest there.
    setFixedSize(qMax(width(), m_GroupWidth + 2 * GroupLeft + 16),
                 gbApplicationFont->geometry().bottom() + 1 + 130);
}

// Runs through OnShow. The focus is set here for the first page, as no tab change has announced
// it.
void TFormOptions::FormShow()
{
    LayOutDirectoryGroups();
    PageControlChange();
}

void TFormOptions::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsEnvironment)
        chDisplayGrid->setFocus();
    else if (page == tsDirectories)
        eDataDirectory->setFocus();
    else if (page == tsForeignKeys)
        eFKColumnNameTemplate->setFocus();
}

// Snapping and grid size depend on the grid being displayed. A disabled snap box keeps its tick,
// and FormCloseQuery still saves it.
void TFormOptions::chDisplayGridClick()
{
    const bool on = chDisplayGrid->isChecked();
    chSnapToGrid->setEnabled(on);
    eGridSize->setEnabled(on);
    QPalette pal = eGridSize->palette();
    // Without a colour group, setColor applies to every state of the edit, so the colour for the
    // enabled or disabled look has to be chosen here by hand.
    pal.setColor(QPalette::Text, palette().color(on ? QPalette::Active : QPalette::Disabled,
                                                 on ? QPalette::ButtonText : QPalette::Text));
    eGridSize->setPalette(pal);
}

// A disabled picker keeps its font, which is still saved on OK and is there again when the default
// font is switched off.
void TFormOptions::chUseDefaultFontClick()
{
    eCustomAppFont->setEnabled(!chUseDefaultFont->isChecked());
}

void TFormOptions::bHelpClick()
{
    ShowHelpTopic(QStringLiteral("Systemoptions"));
}

// Anything but OK leaves the settings untouched. With OK all checks come before the first
// assignment, so a refused value cannot leave the settings half changed.
void TFormOptions::FormCloseQuery(int ModalResult)
{
    if (ModalResult != mrOk)
        return;
    // Does not return: it shows the page of the faulty control and throws, which skips the rest of
    // FormCloseQuery.
    const auto refuse = [this](QWidget* Control, const QString& Message) {
        PageControl->setCurrentWidget(tsEnvironment);
        // Climbs from the control through its group to the tab page. indexOf gives -1 for widgets
        // that are no page, so only the page itself is selected.
        for (QWidget* w = Control->parentWidget(); w; w = w->parentWidget())
            if (PageControl->indexOf(w) >= 0)
                PageControl->setCurrentWidget(w);
        // Has to follow the page change, because PageControlChange puts the focus on the page's
        // default control.
        Control->setFocus();
        throw ECRVError(Message);
    };
    // Both limits are allowed: 10 and 200 pass, 9 and 201 are refused.
    if (eGridSize->value() < 10)
        refuse(eGridSize, QStringLiteral("Minimum grid size is 10."));
    if (eGridSize->value() > 200)
        refuse(eGridSize, QStringLiteral("Maximum grid size is 200."));
    // A template of blanks alone counts as empty. The trimming serves only this test; the text is
    // saved as typed.
    if (TrimControl(eFKColumnNameTemplate->text()).isEmpty())
        refuse(eFKColumnNameTemplate,
               QStringLiteral("%1 may not be empty.").arg(eFKColumnNameTemplate->BoundLabel()->Caption()));

    DisplayGrid = chDisplayGrid->isChecked();
    GridSize = eGridSize->value();
    DisplayPageDividers = chPageDividers->isChecked();
    GridPointColor = QColorToColor(eGridPointColor->Color());
    SnapToGrid = chSnapToGrid->isChecked();
    AutoSizeEntities = chAutoSizeEntities->isChecked();
    DisplayShadows = chShadows->isChecked();
    ConfirmDeletions = chConfirmDeletions->isChecked();
    AutoOpen = chAutoOpen->isChecked();
    DisplaySchemaNamesInObjectBrowser = chDisplaySchemaNamesInObjectBrowser->isChecked();
    UseAppFont = !chUseDefaultFont->isChecked();
    AssignQFont(AppFont, eCustomAppFont->font());
    DataDirectory = AddTrailingBackslash(eDataDirectory->text());
    PackagesBaseFolder = AddTrailingBackslash(ePackagesDirectory->text());
    LogFilesDirectory = AddTrailingBackslash(eLogFilesDirectory->text());
    FKColumnNameTemplate = eFKColumnNameTemplate->text();
    // A combo box without a selection reports -1, which would become 255 as quint8; the lower
    // limit makes it 0.
    NameConflictResolution = quint8(qMax(0, cbNameConflictResolution->currentIndex()));
    FKPropagateOnDelete = chFKPropagateOnDelete->isChecked();
    AutoCreateFK = chAutoCreateFK->isChecked();

    // Comes last so that the diagrams are updated from the complete set of new values.
    if (FormMain)
        FormMain->ApplyOptionsToAllDiagrams();
}

// QDialog's accept and reject both end here, so the check runs before the dialog closes. The
// inherited done is called only when nothing was refused; other kinds of exception are not caught.
void TFormOptions::done(int Result)
{
    // A refused value keeps the dialog open; its message goes to the error dialog.
    try {
        FormCloseQuery(Result);
    } catch (const ECRVError& E) {
        ShowErrorMessage(E.Message());
        return;
    }
    TFormSimple::done(Result);
}

// Returns true only for OK, and by then the settings have already been written and applied to the
// diagrams.
bool ShowOptionsDialog()
{
    TFormOptions form(FormMain);
    return form.exec() == mrOk;
}
