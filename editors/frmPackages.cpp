/*
 * Shows the attribute packages of a target DBMS in a grid and edits a single package with its
 * attributes. The list window loads its packages for the chosen target, finds the package of the
 * focused row by name and passes it to EditAttributePackage, which runs the editor window and
 * saves after OK. The editor changes the package's items directly, so it takes an XML copy at the
 * start and rebuilds the items from it when closed without OK. Name, description and to-do text
 * reach the package in ApplyChanges.
 */
#include "editors/frmPackages.h"

#include "app/frmNewPackageBrowser.h"
#include "app/zMainWindowCalls.h"
#include "editors/zModelEditors.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zGrid.h"
#include "foundation/zPropertiesEditor.h"
#include "foundation/zXMLGrid.h"
#include "foundation/zXMLUtils.h"
#include "model/zDefinitionFiles.h"
#include "model/zPackages.h"
#include "model/zSLDatatypes.h"
#include "model/zTargetDatabases.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Keys for the stored column widths of the two grids. Each key is read in a window's constructor
// and written in its destructor, so both places must use the same one.
const QString kPackagesKey = u"grids\\packages"_s;
const QString kItemsKey = u"grids\\packageitems"_s;

QPlainTextEdit* MemoOn(QWidget* Page, const QString& Name)
{
    auto* layout = new QVBoxLayout(Page);
    auto* memo = new QPlainTextEdit(Page);
    memo->setObjectName(Name);
    layout->addWidget(memo);
    return memo;
}

// An XML element's decoded value inside a row's content.
QString RowValue(const TCRVXMLGrid* Grid, const QString& Tag)
{
    return Grid->GetFocusedValue(Tag);
}

} // namespace

// ---------------------------------------------------------------- the list of packages

TFormPackages::TFormPackages(QWidget* Owner, const QString& TargetID)
    : TFormSimple(Owner), Packages(std::make_unique<TCRVPackages>(nullptr)), Target(TargetID),
      InitialTarget(TargetID)
{
    setObjectName(u"FormPackages"_s);
    setWindowTitle(u"Packages"_s);
    resize(420, 400);
    bOK->setText(u"Close"_s);
    bCancel->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(u"Panel3"_s);
    Panel3->setFixedHeight(52);
    cbTargetDBMS = NewLabeled<TCRVLabeledComboBox>(Panel3, u"cbTargetDBMS"_s,
                                                   u"Show packages for the following target DBMS:"_s);
    cbTargetDBMS->BoundLabel()->SetCaption(u"Show packages for the following target DBMS:"_s);
    cbTargetDBMS->SetLabelPosition(lpAbove);
    cbTargetDBMS->setGeometry(4, 22, 250, 24);
    layout->addWidget(Panel3);
    QStringList names;
    // Without TargetDatabases the box stays empty, and LoadTarget then works with an empty target.
    if (TargetDatabases) {
        TargetDatabases->GetNames(names, false);
        cbTargetDBMS->addItems(names);
        cbTargetDBMS->setCurrentText(TargetDatabases->NameFromID(TargetID));
    }

    auto* host = new QWidget(Panel1);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    Grid = new TCRVXMLGrid(host);
    Grid->setObjectName(u"Grid"_s);
    Grid->RowTag = u"PACKAGE"_s;
    Grid->AddColumn(u"Package name"_s, u"NAME"_s, 140, true);
    Grid->AddColumn(u"Description"_s, u"DESCR"_s, 190, true);
    Grid->SetVisibleButtons(TCRVXMLGrid::gbAdd | TCRVXMLGrid::gbDelete);
    Grid->SetAddButtonHint(u"Add package (CTRL-Insert)"_s);
    Grid->SetDeleteButtonHint(u"Delete package (CTRL-Del)"_s);
    Grid->LoadColumnWidths(kPackagesKey);
    row->addWidget(Grid, 1);
    row->addSpacing(25);
    layout->addWidget(host, 1);
    // A failed save in EditAttributePackage is thrown on to its caller, so the grid handlers run
    // inside HandleEventErrors.
    Grid->OnButtonClick = [this](QObject* Sender) {
        HandleEventErrors([this, Sender] { GridButtonClick(Sender); });
    };
    connect(Grid, &QTreeView::doubleClicked, this, [this] { HandleEventErrors([this] { GridDblClick(); }); });
    // Connected after the box is filled and preset, so that filling it does not start a load. The
    // first load is the direct LoadTarget call below.
    connect(cbTargetDBMS, &QComboBox::currentIndexChanged, this,
            [this] { HandleEventErrors([this] { cbTargetDBMSChange(); }); });
    bHelp->setProperty("HelpTopic", u"Attributepackages"_s);

    // The packages must be loaded before their names are collected. Both lists start equal and
    // keep their positions: with A, B at the start, renaming B to C leaves OriginalNames at A, B
    // and makes NewNames A, C.
    LoadTarget();
    for (int i = 0; i < Packages->PackageList->Count(); ++i)
        OriginalNames << Packages->GetPackage(i)->GetName();
    NewNames = OriginalNames;
}

TFormPackages::~TFormPackages()
{
    // The grid is a child widget and still exists here; Qt deletes the children later, in the base
    // class destructor.
    Grid->SaveColumnWidths(kPackagesKey);
}

void TFormPackages::LoadTarget()
{
    const QString name = cbTargetDBMS->currentText();
    // Target has to follow the box, because GridDblClick compares it with InitialTarget before it
    // records a rename.
    Target = name.isEmpty() || !TargetDatabases ? QString() : TargetDatabases->GetByName(name).ID;
    Packages->LoadForTarget(Target);
    ReloadGrid();
}

void TFormPackages::cbTargetDBMSChange()
{
    LoadTarget();
}

void TFormPackages::ReloadGrid()
{
    // The grid shows XML text, not the package objects, so a change to a package appears after
    // this reload.
    Grid->XMLText = Packages->GetXML();
    Grid->LoadRows();
}

TCRVPackage* TFormPackages::FocusedPackage() const
{
    if (!Grid->FocusedRow())
        return nullptr;
    // The row holds text alone, so its name is the link back to the object. This works while the
    // grid has been reloaded since the last rename. The cast relies on PackageList holding nothing
    // but TCRVPackage objects.
    return static_cast<TCRVPackage*>(Packages->PackageList->FindByName(RowValue(Grid, u"NAME"_s)));
}

void TFormPackages::GridDblClick()
{
    TCRVPackage* package = FocusedPackage();
    if (!package)
        return;
    // Copied before the editor runs, because the editor renames this same object.
    const QString old = package->GetName();
    bool renamed = false;
    if (!EditAttributePackage(package, 0, renamed))
        return;
    // Renames count for the target the window opened with, since a package of another target may
    // bear the same name. The search uses the name before this edit, so repeated renames follow
    // on: A to B and then B to C turns the entry A into B and then C, while OriginalNames keeps A.
    // A name that is not in the list, such as that of a package added here, is skipped.
    if (renamed && Target == InitialTarget) {
        const qsizetype at = NewNames.indexOf(old);
        if (at >= 0)
            NewNames[at] = package->GetName();
    }
    // Reloaded even without a rename, because the description column may have changed.
    ReloadGrid();
}

void TFormPackages::GridButtonClick(QObject* Sender)
{
    if (Sender == Grid->AddButton) {
        if (!EnsurePackagesFolder(*Packages))
            return;
        // The package joins the list before it is edited. If the editor is cancelled, nothing has
        // been saved by it and the new entry is taken out again. An accepted package has at least
        // one attribute, because ApplyChanges refuses an empty one.
        TCRVPackage* package = AddNewPackage(*Packages);
        bool renamed = false;
        if (!EditAttributePackage(package, 0, renamed))
            Packages->PackageList->DeleteObject(package);
        ReloadGrid();
    } else if (Sender == Grid->DeleteButton) {
        if (TCRVPackage* package = FocusedPackage()) {
            Packages->DeletePackage(package);
            ReloadGrid();
        }
    }
}

// ---------------------------------------------------------------- one package

TFormAttributePackage::TFormAttributePackage(QWidget* Owner, int PageIndex, TCRVPackage* APackage)
    : TFormSimple(Owner), Package(APackage)
{
    setObjectName(u"FormAttributePackage"_s);
    setWindowTitle(u"Edit package : "_s + Package->GetName());
    resize(560, 500);
    PageControl = NewPageControl(this);
    tsGeneral = NewPage(PageControl, u"tsGeneral"_s, u"&General"_s);
    eName = NewLabeled<TCRVLabeledEdit>(tsGeneral, u"eName"_s, u"Package name:"_s, 100);
    eName->move(110, 16);
    tsAttributes = NewPage(PageControl, u"tsAttributes"_s, u"&Attributes"_s);
    tsDescription = NewPage(PageControl, u"tsDescription"_s, u"&Description"_s);
    memDescription = MemoOn(tsDescription, u"memDescription"_s);
    tsToDo = NewPage(PageControl, u"tsToDo"_s, u"&To Do"_s);
    memToDo = MemoOn(tsToDo, u"memToDo"_s);

    auto* attributes = new QVBoxLayout(tsAttributes);
    auto* host = new QWidget(tsAttributes);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    ItemGrid = new TCRVGrid(host);
    ItemGrid->setObjectName(u"ItemGrid"_s);
    row->addWidget(ItemGrid, 1);
    row->addSpacing(25);
    attributes->addWidget(host, 1);
    pAttributeProperties = new QWidget(tsAttributes);
    pAttributeProperties->setObjectName(u"pAttributeProperties"_s);
    pAttributeProperties->setFixedHeight(170);
    auto* props = new QVBoxLayout(pAttributeProperties);
    props->setContentsMargins(0, 0, 0, 0);
    Panel6 = new QLabel(u"Properties"_s, pAttributeProperties);
    Panel6->setObjectName(u"Panel6"_s);
    props->addWidget(Panel6);
    ItemPageControl = new QTabWidget(pAttributeProperties);
    ItemPageControl->setObjectName(u"ItemPageControl"_s);
    props->addWidget(ItemPageControl, 1);
    attributes->addWidget(pAttributeProperties);
    tsItemGeneral = NewPage(ItemPageControl, u"tsItemGeneral"_s, u"General"_s);
    tsItemConstraints = NewPage(ItemPageControl, u"tsItemConstraints"_s, u"Constraints"_s);
    auto panelOn = [](QWidget* Page, const QString& Name) {
        auto* layout = new QVBoxLayout(Page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new QWidget(Page);
        panel->setObjectName(Name);
        layout->addWidget(panel);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        return panel;
    };
    pGeneral = panelOn(tsItemGeneral, u"pGeneral"_s);
    pConstraints = panelOn(tsItemConstraints, u"pConstraints"_s);

    // The state that Cancel returns to. It is taken before the grid and the property editors are
    // attached to the items, so it holds no edit made in this window.
    SavedItemsXML = Package->Items->WriteClassXML(ClassOf<TCRVPackageItem>(), u"PACKAGEITEMS"_s);
    ItemPageControl->setCurrentWidget(tsItemGeneral);

    GeneralEditor = new TPropertiesEditor(pGeneral);
    GeneralEditor->setObjectName(u"GeneralEditor"_s);
    GeneralEditor->EmptyText = u"No attribute selected."_s;
    pGeneral->layout()->addWidget(GeneralEditor);
    ConstraintsEditor = new TPropertiesEditor(pConstraints);
    ConstraintsEditor->setObjectName(u"ConstraintsEditor"_s);
    ConstraintsEditor->EmptyText = u"No attribute selected."_s;
    pConstraints->layout()->addWidget(ConstraintsEditor);
    constexpr quint8 edit = TPropertiesEditor::ekEdit;
    constexpr quint8 list = TPropertiesEditor::ekPickList;
    const QString yesNo = u"Yes,No"_s;
    GeneralEditor->AddEditItem(1, 1, 0, u"Length"_s, u"Length"_s, edit, QString());
    GeneralEditor->AddEditItem(1, 1, 0, u"Precision"_s, u"Precision"_s, edit, QString());
    GeneralEditor->AddEditItem(1, 2, 0, u"Items"_s, u"Items"_s, edit, QString());
    GeneralEditor->AddEditItem(1, 3, 0, u"Expression"_s, u"Expression"_s, edit, QString());
    GeneralEditor->AddEditItem(1, 4, 0, u"Characterset"_s, u"Characterset"_s, edit, QString());
    GeneralEditor->AddEditItem(2, 1, 0, u"Zerofill"_s, u"Zerofill"_s, list, yesNo);
    GeneralEditor->AddEditItem(2, 2, 0, u"Unsigned"_s, u"Unsigned"_s, list, yesNo);
    GeneralEditor->AddEditItem(2, 3, 0, u"Autoincrement"_s, u"Autonumber"_s, list, yesNo);
    GeneralEditor->AddEditItem(2, 4, 0, u"Seed"_s, u"Seed"_s, edit, QString());
    GeneralEditor->AddEditItem(2, 4, 0, u"Increment"_s, u"Increment"_s, edit, QString());
    ConstraintsEditor->AddEditItem(1, 1, 0, u"Check constraint"_s, u"CheckConstraint"_s, edit, QString());
    ConstraintsEditor->AddEditItem(1, 2, 0, u"Default value"_s, u"DefaultValue"_s, edit, QString());

    QStringList types;
    // A package without an owning list or without data types gets an empty choice of types.
    if (TCRVPackages* packages = Package->GetPackages(); packages && packages->DataTypes)
        packages->DataTypes->GetSelectableListNames(types);
    types.sort(Qt::CaseInsensitive);
    ItemGrid->SetRowObjectClass(ClassOf<TCRVPackageItem>());
    ItemGrid->Objects = Package->Items.get();
    ItemGrid->AddColumn(u"Attribute name"_s, u"ObjectName"_s, 140, TCRVGrid::ckText, QString(), QString());
    ItemGrid->AddColumn(u"Data type"_s, u"DataType"_s, 140, TCRVGrid::ckCombo, types.join(u','), QString());
    ItemGrid->AddColumn(u"Not null"_s, u"NotNull"_s, 50, TCRVGrid::ckCheckBox, QString(), QString());
    ItemGrid->AddColumn(u"Description"_s, u"Comment"_s, 140, TCRVGrid::ckText, QString(), QString());
    ItemGrid->SetVisibleButtons(TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbDelete);
    ItemGrid->SetAddButtonHint(u"Add attribute (CTRL-Insert)"_s);
    ItemGrid->SetDeleteButtonHint(u"Delete attribute (CTRL-Del)"_s);
    ItemGrid->SetMoveUpButtonHint(u"Move attribute upwards"_s);
    ItemGrid->SetMoveDownButtonHint(u"Move attribute downwards"_s);
    ItemGrid->UpdatePopupMenu();
    ItemGrid->LoadColumnWidths(kItemsKey);
    // Checks a name before the grid stores it. When the focus is on Cancel the check is left out:
    // the edit is about to be undone by RestoreItems, so a bad name need not hold up the closing.
    ItemGrid->OnBeforeSetValue = [this](QObject*, TCRVNamedObject* Obj, const QString& Property,
                                        const QString& Value) {
        if (focusWidget() == bCancel || !Obj)
            return;
        Obj->ValidateName(Property, Value);
    };
    // A changed cell belongs to the same item that the property editors show, so they are read
    // again.
    ItemGrid->OnValueChanged = [this](QObject*) { ItemFocusChanged(); };
    ItemGrid->OnButtonClick = [this](QObject* Sender) {
        HandleEventErrors([this, Sender] { ItemButtonClick(Sender); });
    };
    connect(ItemGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ItemFocusChanged(); });

    auto* add = new QAction(this);
    add->setObjectName(u"ActionAdd"_s);
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    connect(add, &QAction::triggered, this, [this] { ActionAddExecute(); });
    addAction(add);
    auto* remove = new QAction(this);
    remove->setObjectName(u"ActionDelete"_s);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(remove, &QAction::triggered, this, [this] { ActionDeleteExecute(); });
    addAction(remove);

    // Limits the index to the four pages, so 7 opens the last one, "To Do". The page is chosen
    // before the signal is connected; FormShow makes the first call of PageControlChange itself.
    PageControl->setCurrentIndex(std::clamp(PageIndex, 0, 3));
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    bHelp->setProperty("HelpTopic", u"SettAttributepackageproperties"_s);
    OnShow = [this] { FormShow(); };
}

TFormAttributePackage::~TFormAttributePackage()
{
    // The items belong to the package, which outlives this window. The grid and both property
    // editors are detached here, before Qt destroys them as child widgets.
    ItemGrid->SaveColumnWidths(kItemsKey);
    ItemGrid->Objects = nullptr;
    GeneralEditor->SetEditObject(nullptr);
    ConstraintsEditor->SetEditObject(nullptr);
}

void TFormAttributePackage::InitializeForm()
{
    TFormSimple::InitializeForm();
    eName->setText(Package->GetName());
    memDescription->setPlainText(Package->Comment);
    memToDo->setPlainText(Package->ToDo);
    // The edit starts at 110, and 148 leaves 38 free to its right. A page 500 wide gives an edit
    // of 352; a page 200 wide would give 52 and gets the minimum of 100.
    eName->resize(std::max(100, tsGeneral->width() - 148), eName->height());
}

void TFormAttributePackage::resizeEvent(QResizeEvent* Event)
{
    TFormSimple::resizeEvent(Event);
    eName->resize(std::max(100, tsGeneral->width() - 148), eName->height());
}

void TFormAttributePackage::FormShow()
{
    // Sets up the starting page first, which focuses the first attribute if the attributes page is
    // open. A requested item is handled last, so that it overrides this choice.
    PageControlChange();
    ItemGrid->LoadRows();
    CurrentItem = nullptr;
    ItemFocusChanged();
    if (FocusObject) {
        // Changing the page runs PageControlChange, which moves the focus to the first row. The
        // wanted row must therefore be focused after it.
        PageControl->setCurrentWidget(tsAttributes);
        ItemGrid->setFocus();
        ItemGrid->FocusRowOfObject(FocusObject);
    }
    // The request holds for one showing.
    FocusObject = nullptr;
}

void TFormAttributePackage::PageControlChange()
{
    ItemGrid->LoadRows();
    if (PageControl->currentWidget() == tsGeneral) {
        eName->setFocus();
    } else if (PageControl->currentWidget() == tsAttributes) {
        ItemGrid->setFocus();
        if (Package->Items->Count() > 0)
            ItemGrid->FocusRowOfObject(Package->GetItem(0));
    }
    ItemFocusChanged();
}

void TFormAttributePackage::ItemFocusChanged()
{
    // With no focused attribute the cast gives null, and both property editors are emptied. The
    // object must be set before ReadValues, which reads from it.
    CurrentItem = dynamic_cast<TCRVPackageItem*>(ItemGrid->GetFocusedObject());
    for (TPropertiesEditor* editor : {GeneralEditor, ConstraintsEditor}) {
        editor->SetEditObject(CurrentItem);
        editor->ReadValues();
        editor->update();
    }
}

void TFormAttributePackage::ItemButtonClick(QObject* Sender)
{
    // The item to focus after the reload. It stays null when the last item of the list was
    // deleted, and then no row is chosen here.
    TCRVPackageItem* shown = nullptr;
    if (Sender == ItemGrid->AddButton) {
        shown = Package->AddNewItem();
    } else if (Sender == ItemGrid->DeleteButton) {
        // The item is taken from the grid itself, so the deletion applies to the row focused at
        // this moment.
        auto* item = dynamic_cast<TCRVPackageItem*>(ItemGrid->GetFocusedObject());
        if (!item)
            return;
        const QString description = u"item \"%1\""_s.arg(item->GetName());
        // The main window's own question is used when it is installed, otherwise a plain yes/no
        // box. Both get the same description of the item.
        if (MainWindowCalls.ConfirmDelete
                ? !MainWindowCalls.ConfirmDelete(description)
                : !AskYesNo(u"Are you sure that you want to delete %1?"_s.arg(description)))
            return;
        // The position is read before the deletion, as the next item moves into it. Deleting index
        // 1 of three items focuses the one that had index 2.
        const int index = Package->Items->IndexOf(item);
        // CurrentItem and the property editors let go of the item before it is deleted, so that
        // none of them keeps a pointer to it.
        CurrentItem = nullptr;
        for (TPropertiesEditor* editor : {GeneralEditor, ConstraintsEditor})
            editor->SetEditObject(nullptr);
        Package->Items->DeleteObject(item);
        if (index < Package->Items->Count())
            shown = Package->GetItem(index);
    } else {
        return;
    }
    ItemGrid->LoadRows();
    if (shown)
        ItemGrid->FocusRowOfObject(shown);
    ItemFocusChanged();
}

void TFormAttributePackage::ActionAddExecute()
{
    // The shortcut belongs to the whole window, so the page is tested here. The call goes through
    // the grid's button, which keeps one path for mouse and keyboard.
    if (PageControl->currentWidget() == tsAttributes && ItemGrid->AddButton)
        ItemGrid->ButtonClick(ItemGrid->AddButton);
}

void TFormAttributePackage::ActionDeleteExecute()
{
    if (PageControl->currentWidget() == tsAttributes && ItemGrid->DeleteButton)
        ItemGrid->ButtonClick(ItemGrid->DeleteButton);
}

void TFormAttributePackage::ApplyChanges()
{
    // Ends an open cell edit first, so that the items are complete before they are checked and
    // saved.
    ItemGrid->EndEditNode();
    const QString name = eName->text();
    if (name.trimmed().isEmpty())
        throw ECRVError(u"Package name may not be empty."_s);
    if (Package->Items->Count() == 0)
        throw ECRVError(u"Package has no attribute."_s);
    // An unchanged name skips these checks, because the package's own file would count as a
    // duplicate.
    if (name != Package->GetName()) {
        // The name becomes a file name in the packages folder.
        if (!IsPlainFileName(name.trimmed()))
            throw ECRVError(u"Package name \"%1\" may not contain a path separator or \"..\"."_s.arg(name));
        const TCRVPackages* packages = Package->GetPackages();
        // The file name is the trimmed package name plus ".apk": for "Money" the folder is
        // searched for "Money.apk". A package without an owning list has no folder to search, so
        // this check is skipped.
        if (packages &&
            QFileInfo::exists(FindFileNoCase(packages->GetPackagesFolder(), name.trimmed() + u".apk"_s)))
            throw ECRVError(u"There already exists a package named \"%1\"."_s.arg(name));
    }
    // The package is written to from here on, after the last check that can throw.
    Package->SetName(name);
    Package->Comment = memDescription->toPlainText();
    Package->ToDo = memToDo->toPlainText();
}

void TFormAttributePackage::RestoreItems()
{
    // Equal XML means that no item was changed, added, removed or moved, so the existing objects
    // can stay.
    if (Package->Items->WriteClassXML(ClassOf<TCRVPackageItem>(), u"PACKAGEITEMS"_s) == SavedItemsXML)
        return;
    // The grid and the property editors are detached before ClearAndFree destroys the items they
    // point to.
    ItemGrid->Objects = nullptr;
    CurrentItem = nullptr;
    for (TPropertiesEditor* editor : {GeneralEditor, ConstraintsEditor})
        editor->SetEditObject(nullptr);
    Package->Items->ClearAndFree();
    // TryReadXMLElement moves the position past the element it has read, so the loop takes the
    // saved items in their old order and ends when none is left. They are new objects: a pointer
    // to an item taken before this must not be used afterwards.
    int position = 0;
    QString element;
    while (TryReadXMLElement(u"PACKAGEITEM"_s, position, SavedItemsXML, element))
        Package->Items->Add(std::make_unique<TCRVPackageItem>(Package))->ReadXML(element);
}

void TFormAttributePackage::done(int Result)
{
    if (Result == mrOk) {
        // Moving the focus to OK takes it out of the field being edited, so that a pending entry
        // can be finished before the checks.
        bOK->setFocus();
        try {
            ApplyChanges();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            // Returning without the base call keeps the window open with the user's entries.
            return;
        }
    } else {
        // Qt leads Cancel, Escape and the close box here as well, so each of them undoes the item
        // edits.
        RestoreItems();
    }
    TFormSimple::done(Result);
}

bool EditAttributePackage(TCRVNamedObject* Object, int PageIndex, bool& Renamed)
{
    Renamed = false;
    auto* package = dynamic_cast<TCRVPackage*>(Object);
    auto* item = dynamic_cast<TCRVPackageItem*>(Object);
    // An item opens its package; an object that is neither an item nor a package ends in false.
    if (item)
        package = item->GetPackage();
    if (!package)
        return false;
    // Kept for two uses: to put the name back after a failed save, and to find out whether it
    // changed.
    const QString old = package->GetName();
    TFormAttributePackage form(ApplicationMainForm(), PageIndex, package);
    form.FocusObject = item;
    if (form.exec() != mrOk)
        return false;
    try {
        package->SaveToFile();
    } catch (const ECRVError&) {
        // A package that could not be written keeps its old name, as its file does.
        package->SetName(old);
        throw;
    }
    Renamed = package->GetName() != old;
    return true;
}

void ShowPackagesDialog(const QString& TargetID, QStringList& OriginalNames, QStringList& NewNames)
{
    TFormPackages form(ApplicationMainForm(), TargetID);
    // The result is not needed. Edits take effect inside the window, so the names are handed back
    // however it is closed.
    form.exec();
    form.GetOriginalNames(OriginalNames);
    form.GetNewNames(NewNames);
}
