/*
 * Lets the user choose target, options, directive and objects for generating a database, and
 * connects the generator to the program's windows. Execute hands the form pointers to the active
 * project's own lists; FillOptionsInspector copies them into the controls, and SaveOptions writes
 * them back when the dialog is confirmed. Which options apply depends on the target chosen at that
 * moment, so the option rows are refreshed whenever their page is opened. The generation itself is
 * not started by the form: InstallGenerateDatabaseCommand passes the generator a set of callbacks,
 * and the dialog is one of them.
 */
#include "ddl/frmGenerate.h"

#include "app/zMainWindowCalls.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "ddl/framObjectsCheckListBox.h"
#include "ddl/frmGenerationScripts.h"
#include "ddl/frmGeneratedFiles.h"
#include "ddl/zGenerationOptions.h"
#include "diagram/zDiagram.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zProgress.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "foundation/zStringUtils.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/framLoadDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QLabel* NewWrappedLabel(QWidget* Parent, const QString& Text)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    return label;
}

QToolButton* NewSelectionButton(QWidget* Parent, const QString& Hint, QStyle::StandardPixmap Icon)
{
    auto* button = new QToolButton(Parent);
    button->setToolTip(Hint);
    button->setIcon(Parent->style()->standardIcon(Icon));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Builds the controls only; their content comes later, from InitializeForm, because Execute sets
// RepositoryProject and CollectActiveDiagramObjects after construction. The model, the three lists
// and the targets are borrowed and have to outlive the form.
TFormGenerate::TFormGenerate(QWidget* Owner, TCRVDataDictionary* AModel, TCRVSettingsList* ADBParams,
                             TCRVSettingsList* AOptions, QStringList* ACongenDirectives,
                             const TTargetDatabases* ATargets)
    : TFormSimple(Owner), Model(AModel), DBParams(ADBParams), Options(AOptions),
      CongenDirectives(ACongenDirectives), Targets(ATargets)
{
    setObjectName(u"FormGenerate"_s);
    setWindowTitle(u"Generate database"_s);
    bOK->setText(u"Generate"_s);
    bOK->setObjectName(u"bOK"_s);
    resize(560, 540);

    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    lInfo = NewWrappedLabel(Panel1,
                            u"The generate database tool will generate the database with the selected "
                            u"database objects. Output will be a SQL file with the create statements or a "
                            u"database file for flat-file databases."_s);
    lInfo->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(lInfo);

    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl, 1);

    // Made without a parent, as addTab hands the page over to PageControl, which then owns it. The
    // other pages do the same.
    tsGeneral = new QWidget();
    auto* general = new QVBoxLayout(tsGeneral);
    TargetFrame = new TFrameLoadDatabase(tsGeneral);
    TargetFrame->CaptionWidth = 130;
    TargetFrame->TargetDatabases = Targets;
    TargetFrame->SetPurpose(TFrameLoadDatabase::puGenerate);
    TargetFrame->SetShowStoredConnection(false);
    TargetFrame->SetShowTestConnection(false);
    TargetFrame->SetShowInfo(false);
    general->addWidget(TargetFrame, 1);
    PageControl->addTab(tsGeneral, u"General"_s);

    tsOptions = new QWidget();
    auto* options = new QVBoxLayout(tsOptions);
    OptionsGrid = new TCRVSettingsListInspector(tsOptions);
    OptionsGrid->setObjectName(u"OptionsGrid"_s);
    OptionsGrid->SetCheckBoxes(true);
    OptionsGrid->SetSplitter(210);
    // Asked for the rows of the grid, so that options the chosen target does not have are hidden.
    // The answer changes with the target, and the grid learns of that through RefreshItems.
    OptionsGrid->OnItemVisible = [this](QObject*, const QString& Key, bool& Visible) {
        Visible = IsOptionEnabled(Key);
    };
    options->addWidget(OptionsGrid);
    PageControl->addTab(tsOptions, u"Options"_s);

    tsConditional = new QWidget();
    auto* conditional = new QVBoxLayout(tsConditional);
    conditional->addWidget(NewWrappedLabel(
        tsConditional,
        u"Conditional generation lets you generate selected parts of your data model. Please define "
        u"the generation directive(s) that must be used for the model to database generation."_s));
    conditional->addWidget(new QLabel(u"Generation directive:"_s, tsConditional));
    cbGenerationDirective = new QComboBox(tsConditional);
    cbGenerationDirective->setObjectName(u"cbGenerationDirective"_s);
    cbGenerationDirective->setEditable(true);
    // Typed text is not added to the items by the combo; SaveOptions passes it to the history
    // separately.
    cbGenerationDirective->setInsertPolicy(QComboBox::NoInsert);
    conditional->addWidget(cbGenerationDirective);
    conditional->addStretch(1);
    PageControl->addTab(tsConditional, u"Conditional generation"_s);

    tsSelection = new QWidget();
    auto* selection = new QVBoxLayout(tsSelection);
    selection->addWidget(NewWrappedLabel(
        tsSelection,
        u"The list below shows all objects in your data model. Please select the database objects you "
        u"want to generate. Note that constraints and indexes of non selected entities will not be "
        u"generated."_s));
    auto* buttons = new QHBoxLayout();
    sbCheckAll = NewSelectionButton(tsSelection, u"Select all"_s, QStyle::SP_DialogYesButton);
    sbUncheckAll = NewSelectionButton(tsSelection, u"Deselect all"_s, QStyle::SP_DialogNoButton);
    sbCheckAllInActiveDiagram = NewSelectionButton(
        tsSelection, u"Select all objects of your active diagram"_s, QStyle::SP_FileDialogDetailedView);
    buttons->addWidget(sbCheckAll);
    buttons->addWidget(sbUncheckAll);
    buttons->addWidget(sbCheckAllInActiveDiagram);
    buttons->addStretch(1);
    selection->addLayout(buttons);
    ObjectsList = new TFrameObjectsCheckListBox(tsSelection);
    ObjectsList->Model = Model;
    selection->addWidget(ObjectsList, 1);
    PageControl->addTab(tsSelection, u"Selection"_s);

    cbArchiveModel = new QCheckBox(u"Archive current model"_s, pButtons);
    cbArchiveModel->setObjectName(u"cbArchiveModel"_s);
    // Placed by hand and not through a layout, so adjustSize is needed to make room for the
    // caption.
    cbArchiveModel->move(8, 12);
    cbArchiveModel->adjustSize();

    // Connected after the pages are added, because adding the first page to a QTabWidget already
    // emits currentChanged, and PageControlChange would then run on a form still without content.
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this] { HandleEventErrors([this] { PageControlChange(); }); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
    connect(sbCheckAll, &QToolButton::clicked, this, [this] { sbCheckAllClick(); });
    connect(sbUncheckAll, &QToolButton::clicked, this, [this] { sbUncheckAllClick(); });
    connect(sbCheckAllInActiveDiagram, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { sbCheckAllInActiveDiagramClick(); }); });
}

TFormGenerate::~TFormGenerate() = default;

// The settings that decide which options exist for the target now chosen, or null when none is
// chosen. The result belongs to the model or to this form; a pointer to loaded settings lasts
// until another target is asked for, so callers should not keep it.
TCRVDatabaseSettings* TFormGenerate::GetChosenTargetSettings()
{
    const QString id = TargetFrame->GetDBID();
    // For the model's own target the live settings count, not those in the definition file.
    if (Model && SameText(id, Model->GetDBID()))
        return Model->DatabaseSettings.get();
    if (id.isEmpty())
        return nullptr;
    // The last loaded target is kept, as IsOptionEnabled comes here for every single option and
    // would otherwise read the definition file each time.
    if (!TargetSettings || TargetSettings->DBID != id) {
        auto settings = std::make_unique<TCRVDatabaseSettings>();
        settings->DBID = id;
        settings->LoadFromDefinitionFile();
        // Assigned after loading, so an exception from the load leaves the former settings in
        // place.
        TargetSettings = std::move(settings);
    }
    return TargetSettings.get();
}

bool TFormGenerate::IsOptionEnabled(const QString& Key)
{
    return IsGenerationOptionEnabled(GetChosenTargetSettings(), Key);
}

void TFormGenerate::InitializeForm()
{
    // An error while filling is dealt with here and does not reach the caller of InitializeForm.
    HandleEventErrors([this] { FillOptionsInspector(); });
}

void TFormGenerate::FillOptionsInspector()
{
    OptionsGrid->Clear();
    // Rows without a key carry no value. The kind becomes the inspector's number: 0 for a heading,
    // 1 for text and 2 for the rest, the check boxes.
    for (const TGenerationOptionRow& row : GenerationOptionRows())
        OptionsGrid->AddItem(row.Caption, row.Key, row.Key.isEmpty() ? QString() : Options->GetValue(row.Key),
                             row.Kind == TGenerationOptionRow::rkHeading ? 0
                             : row.Kind == TGenerationOptionRow::rkText  ? 1
                                                                         : 2,
                             0, QString(), 0);

    // Archiving is not offered for a repository project. The option is switched off in Options
    // itself, so the check box set below reads it as off, and SaveOptions tests for the hidden
    // box.
    if (RepositoryProject) {
        Options->SetValue(u"ARCHIVEMODEL"_s, u"0"_s);
        cbArchiveModel->hide();
    }
    cbArchiveModel->setChecked(IsGenerationOptionOn(*Options, u"ARCHIVEMODEL"_s));

    QStringList names;
    if (Targets)
        Targets->GetModelTargetNames(names);
    TargetFrame->SetDatabaseTypes(names);

    const TCRVDatabaseSettings* own = Model ? Model->DatabaseSettings.get() : nullptr;
    // The target can be chosen freely only for a model whose target type reads as 10; otherwise
    // the choice is locked to the model's own id. Without a model, own is null, so the locked
    // branch runs with an empty id.
    const bool independent = own && TargetTypeFromText(own->targettype) == 10;
    if (!independent) {
        TargetFrame->SetDatabaseTypeEnabled(false);
        TargetFrame->SetDBID(Model ? Model->GetDBID() : QString());
        // With nothing stored yet, the frame keeps the parameters it already has.
        if (DBParams->Count() > 0)
            TargetFrame->SetConnectionParameters(*DBParams);
    } else {
        TargetFrame->SetDatabaseTypeEnabled(true);
        // The stored parameters belong to the stored id, so they are applied only together with
        // it. A project without one starts at "oracle11" and takes no parameters.
        const QString stored = DBParams->GetValue(u"DBID"_s);
        if (!stored.isEmpty()) {
            TargetFrame->SetDBID(stored);
            TargetFrame->SetConnectionParameters(*DBParams);
        } else
            TargetFrame->SetDBID(u"oracle11"_s);
    }
    // Has to follow SetDBID, since the visibility of each row is worked out from the id in
    // TargetFrame.
    OptionsGrid->RefreshItems();

    cbGenerationDirective->clear();
    cbGenerationDirective->addItems(*CongenDirectives);
    // Set after addItems, because a combo that was empty makes its first item current and would
    // show that instead of the stored directive.
    cbGenerationDirective->setEditText(Options->GetValue(u"GENERATIONDIRECTIVE"_s));

    ObjectsList->Groups.clear();
    ObjectsList->AddGroup(u"Tables"_s, ClassOf<TCRVEntity>());
    // The groups follow the model's own settings, even when another target is chosen on the first
    // page. Without a model, tables are the only group.
    if (own) {
        if (own->enabledomains)
            ObjectsList->AddGroup(u"Domains"_s, ClassOf<TCRVDomain>());
        if (own->enableviews)
            ObjectsList->AddGroup(u"Views"_s, ClassOf<TCRVView>());
        if (own->enableprocedures)
            ObjectsList->AddGroup(u"Procedures"_s, ClassOf<TCRVProcedure>());
        if (own->enablesequences)
            ObjectsList->AddGroup(u"Sequences"_s, ClassOf<TCRVSequence>());
        if (own->enablerules)
            ObjectsList->AddGroup(u"Rules"_s, ClassOf<TCRVRule>());
    }
    // The project stores the objects left out, not those picked, so an object added to the model
    // since then is not among the keys.
    ObjectsList->UnselectedKeys = CommaTextToStringList(Options->GetValue(u"UNSELECTEDOBJECTS"_s));
    resize(width(), 500);
    PageControl->setCurrentWidget(tsGeneral);
}

void TFormGenerate::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    // The tree is filled on the first visit to the page; later visits find it filled and keep the
    // ticks the user has set.
    if (page == tsSelection && ObjectsList->Tree->topLevelItemCount() == 0) {
        ObjectsList->Fill();
        ObjectsList->FocusFirst();
    } else if (page == tsOptions)
        OptionsGrid->RefreshItems();
}

// Needs a Model, which Execute makes sure of. The checks come first: the project's lists are
// cleared only after they have passed, so a refused OK leaves the stored parameters and options as
// they were.
void TFormGenerate::SaveOptions()
{
    TargetFrame->CheckRequiredParameters();
    // Everything is selected before ApplySelection, so that no flag from an earlier generation is
    // carried over.
    Model->SelectAllObjectsDeep();
    ObjectsList->ApplySelection();
    bool anySelected = false;
    // One selected object is enough. Only the model's own items are looked at, not the constraints
    // or indexes inside an entity.
    for (const TCRVNamedObject* item : Model->Items())
        if (item->Selected) {
            anySelected = true;
            break;
        }
    if (!anySelected)
        throw ECRVError(u"No objects to generate selected."_s);

    // Emptied first, so no parameter of a formerly chosen target remains. The id is stored along
    // with them, because FillOptionsInspector reads it to restore the choice.
    DBParams->Clear();
    TargetFrame->GetConnectionParameters(*DBParams, false);
    DBParams->SetValue(u"DBID"_s, TargetFrame->GetDBID());

    // From here on the list is built anew, so whatever should survive has to be set again below.
    // The option values come from the grid, which still holds them.
    Options->Clear();
    Options->SetValue(u"UNSELECTEDOBJECTS"_s, StringListCommaText(ObjectsList->UnselectedKeys));
    for (const TGenerationOptionRow& row : GenerationOptionRows()) {
        if (row.Key.isEmpty())
            continue;
        QString value;
        // An option the target does not have is stored as an empty value, which differs from "0"
        // for a box left unticked. For a check box, anything but "1" becomes "0", an empty value
        // included.
        if (IsOptionEnabled(row.Key)) {
            value = OptionsGrid->GetValue(row.Key);
            if (row.Kind == TGenerationOptionRow::rkCheckBox)
                value = value == "1"_L1 ? u"1"_s : u"0"_s;
        }
        Options->SetValue(row.Key, value);
    }
    Options->SetValue(u"GENERATIONDIRECTIVE"_s, cbGenerationDirective->currentText());
    // The items are collected first and the current text is passed beside them, as a newly typed
    // directive is not yet among the items. The result replaces the project's own list.
    QStringList history;
    for (int i = 0; i < cbGenerationDirective->count(); ++i)
        history.append(cbGenerationDirective->itemText(i));
    *CongenDirectives = UpdateDirectiveHistory(cbGenerationDirective->currentText(), history);
    Options->SetValue(u"ARCHIVEMODEL"_s,
                      !cbArchiveModel->isHidden() && cbArchiveModel->isChecked() ? u"1"_s : u"0"_s);
}

void TFormGenerate::done(int Result)
{
    // If saving fails, the base is not called and the dialog stays open. Cancel goes straight to
    // the base and saves nothing.
    if (Result == mrOk && !HandleEventErrors([this] { SaveOptions(); }))
        return;
    TFormSimple::done(Result);
}

void TFormGenerate::bHelpClick()
{
    ShowHelpTopic(u"Generatingdatabases"_s);
}

void TFormGenerate::sbCheckAllClick()
{
    ObjectsList->CheckAll(Qt::Checked);
}

void TFormGenerate::sbUncheckAllClick()
{
    ObjectsList->CheckAll(Qt::Unchecked);
}

void TFormGenerate::sbCheckAllInActiveDiagramClick()
{
    QList<TCRVNamedObject*> objects;
    if (CollectActiveDiagramObjects)
        CollectActiveDiagramObjects(objects);
    // The count is fixed before the loop, which appends to the same list. With 3 objects from the
    // diagram and 4 parts appended, it still ends after index 2 and does not walk through the
    // parts.
    const qsizetype shown = objects.size();
    for (qsizetype i = 0; i < shown; ++i) {
        auto* entity = FastDynamicCast<TCRVEntity>(objects.at(i));
        // Objects other than entities stay in the list and add nothing to it.
        if (!entity)
            continue;
        const TCRVConstraintsList* constraints = entity->GetAllConstraints();
        // The constraints list may be null, which the loop condition covers.
        for (int c = 0; constraints && c < constraints->Count(); ++c)
            objects.append(constraints->GetItem(c));
        for (int c = 0; c < entity->Indexes.Count(); ++c)
            objects.append(entity->Indexes.GetItem(c));
        for (int c = 0; c < entity->Triggers.Count(); ++c)
            objects.append(entity->Triggers.GetItem(c));
    }
    ObjectsList->CheckObjects(objects);
}

// Shows the dialog for the active project and tells whether it was confirmed, in which case the
// choices are already in the project's settings. Without a project or model it returns false and
// shows nothing.
bool TFormGenerate::Execute(TCRVDataDictionary* AModel)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !AModel)
        return false;
    // The program's list of targets; a list of its own where the main window has none.
    std::optional<TTargetDatabases> own;
    // Declared before the form, the fallback list is destroyed after it, so the pointer the form
    // holds stays valid.
    const TTargetDatabases* targets = TargetDatabases;
    if (!targets)
        targets = &own.emplace();
    TCRVProjectSettings& settings = *project->Settings;
    TFormGenerate form(nullptr, AModel, &settings.GenDB_DBParams, &settings.GenDB_Options,
                       &settings.CongenDirectives, targets);
    form.RepositoryProject = project->IsRepositoryProject();
    // The diagram is looked up when the button is pressed; without an active one the list stays
    // empty.
    form.CollectActiveDiagramObjects = [](QList<TCRVNamedObject*>& List) {
        if (const TCRVDiagram* diagram = GetActiveDiagram())
            diagram->GetModelObjects(List);
    };
    return form.exec() == mrOk;
}

// Connects the generator to dialogs, progress and messages. The lambdas capture nothing, so the
// returned set can be copied and kept freely.
TGenerateDatabaseCalls WindowGenerateDatabaseCalls()
{
    TGenerateDatabaseCalls calls;
    calls.ExecuteGenerateDialog = [](TCRVDataDictionary* Model) { return TFormGenerate::Execute(Model); };
    calls.ReportMessage = [](quint8 Kind, TCRVNamedObject* Object, const QString& Text) {
        // The message panel is tried only outside batch mode. In batch mode, or when the panel is
        // not there or does not take the message, errors and warnings are written as a line, such
        // as "Orders: text" for an object named Orders, and other kinds are dropped.
        if (IsBatchMode() || !MainWindowCalls.AddMessage || !MainWindowCalls.AddMessage(Kind, Object, Text)) {
            if (Kind == mkError || Kind == mkWarning)
                WriteBatchLine((Object ? Object->GetName() + u": "_s : QString()) + Text);
        }
    };
    calls.ShowProgress = [](const QString& Text) { ShowProgress(Text); };
    calls.HideProgress = [] { HideProgress(); };
    calls.ShowErrorMessage = [](const QString& Text) { ShowErrorMessage(Text); };
    calls.ConfirmCreateDirectory = [](const QString& Folder) { return ConfirmCreateDirectory(Folder); };
    calls.PrepareOutputFile = [](const QString& FileName) { return PrepareOutputFile(FileName); };
    calls.ShowGeneratedFiles = [](const QStringList& Files, const QString& ArchivedVersion) {
        ShowGeneratedFilesDialog(Files, ArchivedVersion);
    };
    calls.UpdateCommandStates = [] {
        if (MainWindowCalls.UpdateCommandStates)
            MainWindowCalls.UpdateCommandStates();
    };
    return calls;
}

// Assigns the main window's three generation commands. The log folder and the callbacks are taken
// anew at each run, so a folder changed after installation is still used.
void InstallGenerateDatabaseCommand()
{
    GenerateDatabaseCall = [](bool, bool Batch) {
        GenerationLogFolder = LogFilesDirectory;
        TGenerateDatabaseCalls calls = WindowGenerateDatabaseCalls();
        // Set only for a batch run that ends with the generation; every interactive run leaves it
        // false. It has to be set before the calls are handed to GenerateDatabase.
        calls.PrepareModelInPlace = Batch && GenerationEndsTheRun;
        GenerateDatabase(GetActiveProject(), Batch, calls);
    };
    GenerationScriptsCall = [] { ShowGenerationScriptsDialog(); };
    LastGeneratedFilesCall = [](const QStringList& Files) { ShowLastGeneratedFilesDialog(Files); };
}
