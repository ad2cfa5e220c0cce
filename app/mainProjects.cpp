// The main window's project commands, its answers to the events of the open project, the undo
// commands, the browsers and the command states that depend on the project.

#include "app/main.h"

#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/dgPanel.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zIntegersList.h"
#include "foundation/zMenuUtils.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zProgress.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zPackages.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Clears a flag or text when a step ends, also by an exception.
template <class TFunc> class TAtExit
{
public:
    // The type of the lambda is deduced from the argument, so callers write only TAtExit and a
    // name. The name matters: an unnamed temporary would run its function at the end of the same
    // statement.
    explicit TAtExit(TFunc Func) : m_Func(std::move(Func)) {}
    // Runs on return, at the end of the block and while an exception unwinds. A destructor is
    // noexcept by default, so a function that throws here would end the program.
    ~TAtExit() { m_Func(); }
    // A copy would run the same function a second time.
    TAtExit(const TAtExit&) = delete;
    TAtExit& operator=(const TAtExit&) = delete;

private:
    // The lambdas passed in this file often capture locals by reference. Those locals must be
    // declared before the guard, so that they are still alive when it runs.
    TFunc m_Func;
};

QString NotSavedMessage(const QString& FileName)
{
    return QLatin1Char('"') + FileName + QStringLiteral("\" not saved.");
}

// Gives null for a null project, so callers can pass on what GetActiveProject returns.
TCRVDiagram* MainDiagramOf(TCRVProject* Project)
{
    return Project ? Project->Diagrams->GetMainDiagram() : nullptr;
}

} // namespace

// ---- The lists of the run

void TFormMain::CreateUndoList()
{
    // Held by a plain pointer until FreeUndoList. The two handlers lead back into the window: one
    // refreshes everything after an undo, the other keeps the menu caption right.
    UndoList = new TCRVUndoList;
    UndoList->OnUndo = [this](TCRVUndoList*) { UndoPerformed(); };
    UndoList->OnChange = [this](TCRVUndoList*) { UndoListChanged(); };
}

void TFormMain::FreeUndoList()
{
    delete UndoList;
    // Set to null so that a second call deletes nothing.
    UndoList = nullptr;
}

// Makes the project list and the panel that shows the current diagram. Adding and removing
// projects share one handler, which resets undo; a change of the active project has its own, which
// connects the project to the window.
void TFormMain::CreateProjectList()
{
    Projects = new TCRVProjects;
    Projects->HostControl = pContainer;
    Projects->TargetDatabases = TargetDatabases;
    Projects->OnProjectAdded = [this](TCRVProject*) { ProjectsChanged(); };
    Projects->OnProjectRemoved = [this](TCRVProject*) { ProjectsChanged(); };
    Projects->OnActiveProjectChanged = [this](TCRVProject*) { ActiveProjectChanged(); };
    // One panel serves all diagrams; CurrentDiagramChanged gives it another canvas each time. It
    // stays hidden until there is one to show.
    DiagramPanel = new TDGPanel(nullptr, pContainer);
    DiagramPanel->setObjectName(QStringLiteral("DiagramPanel"));
    DiagramPanel->hide();
    pContainer->layout()->addWidget(DiagramPanel);
}

// Takes the project down in a fixed order: the list's handlers first, then the canvas, then the
// project's own handlers, and only then the closing and the deletion. Closing earlier would call
// into a window that is being taken apart.
void TFormMain::FreeProjectList()
{
    if (!Projects)
        return;
    // The window is going: the closing project calls back into nothing.
    Projects->OnProjectAdded = nullptr;
    Projects->OnProjectRemoved = nullptr;
    Projects->OnActiveProjectChanged = nullptr;
    // The panel still refers to a diagram of the project, so it has to let go before the project
    // closes.
    if (DiagramPanel)
        DiagramPanel->SetCanvas(nullptr);
    if (TCRVProject* project = Projects->GetActiveProject()) {
        DetachProjectEvents(project);
        // After a batch generation the program ends: taking a large model apart object by
        // object would only keep it waiting, and the operating system takes the memory back.
        project->Close(!GenerationEndsTheRun);
    }
    delete Projects;
    // HasActiveProject and the two queries below test for null and then answer that there is no
    // project.
    Projects = nullptr;
}

// The list is tested as well, since this can be asked before the list is made and after it is
// gone.
bool TFormMain::HasActiveProject() const
{
    return Projects && Projects->GetActiveProject();
}

QString TFormMain::ActiveProjectFileName() const
{
    const TCRVProject* project = Projects ? Projects->GetActiveProject() : nullptr;
    return project ? project->FileName() : QString();
}

// Returns -1 when no project is active.
int TFormMain::ActiveRepositoryVersionNumber() const
{
    const TCRVProject* project = Projects ? Projects->GetActiveProject() : nullptr;
    return project ? project->GetRepositoryVersionNumber() : -1;
}

// ---- Browsers

QWidget* TFormMain::CreateObjectBrowser()
{
    FormNewObjectBrowser = new TFormNewObjectBrowser(this);
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    // With this policy Qt sends the signal handled below instead of opening a menu by itself.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& Point) {
        // A right click selects the node under the mouse first.
        if (TCRVTreeNode* node = tree->NodeOfIndex(tree->indexAt(Point)))
            tree->SetFocusedNode(node);
        // For an item view the point is relative to the viewport, not to the whole widget, so the
        // viewport has to translate it. Using the tree itself would shift the menu by the header
        // and frame.
        PopupTreeview->popup(tree->viewport()->mapToGlobal(Point));
    });
    return FormNewObjectBrowser;
}

// Only the object browser is emptied here; the package browser follows in RefreshPackageBrowser.
void TFormMain::ClearBrowsers()
{
    if (FormNewObjectBrowser)
        FormNewObjectBrowser->ObjectBrowserTree->Clear();
}

void TFormMain::RefreshBrowsers()
{
    // A batch run makes no browsers.
    if (!FormNewObjectBrowser)
        return;
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    // Cleared before the sources change, because the nodes still refer to objects of what was
    // shown before.
    tree->Clear();
    TCRVProject* project = GetActiveProject();
    // Both sources become null without a project, so the tree holds no pointer into a closed one.
    tree->DataDictionary = project ? project->DataDictionary.get() : nullptr;
    tree->Diagrams = project ? project->Diagrams.get() : nullptr;
    // Nobody sees the browser of a batch run.
    if (!IsCommandLineBatchRun())
        tree->BuildTree();
    // Needs no test of its own, since it returns at once when there is no package browser.
    RefreshPackageBrowser();
}

void TFormMain::ProjectsChanged()
{
    // The list reports a project added or removed after the active project changed; undo never
    // crosses projects, and the browsers keep showing what is active.
    TCRVProject* project = GetActiveProject();
    if (!project)
        ClearBrowsers();
    // The recorded steps refer to objects of one project and could not be replayed on another, so
    // they go whenever the list of projects changes.
    UndoList->Clear();
    // Set after the clearing, so that new steps are recorded against the dictionary that is active
    // now.
    UndoList->DataDictionary = project ? project->DataDictionary.get() : nullptr;
    UndoListChanged();
}

// ---- Command states that depend on the project

void TFormMain::UpdateProjectCommandStates()
{
    // Works in stages: commands that need a fully open project, then those that depend on the
    // target database, then the checks that mirror the current diagram, and last the undo entry
    // and the repository text. While a project is opening, the first and third stages are skipped.
    TCRVProject* project = GetActiveProject();
    if (project && !OpeningProject) {
        // Switches everything on first; the lines below take back what does not apply. In the
        // other order their work would be undone.
        EnableAllCommands(true);
        mnuAligntoGrid->setEnabled(DisplayGrid && !SnapToGrid);
        const QString dbid = project->DataDictionary->GetDBID();
        const QString targetName = TargetDatabases->NameFromID(dbid);
        // An ID that the list of targets does not know is shown as it is, so the panel is not left
        // empty.
        pDatabaseType->setText(targetName.isEmpty() ? dbid : targetName);
        mnuViewLastGenerated->setEnabled(!project->GetLastGeneratedFiles().trimmed().isEmpty());
        if (!project->IsRepositoryProject()) {
            for (QAction* item : {mnuCommitprojectchanges, mnuShowprojecthistory, mnuGetlatestversion})
                item->setEnabled(false);
        } else {
            // A project that comes from the repository cannot be added to it again.
            mnuAddactiveprojecttorepository->setEnabled(false);
            mnuVersions->setEnabled(false);
            const QString permission =
                project->Settings->RepositorySettings.GetValue(QStringLiteral("REPOSITORYPROJECTPERMISSION"))
                    .trimmed();
            // Saving stays possible only with exactly this permission, whatever its case. An empty
            // value or one such as "Read" switches off the save commands and the button.
            if (permission.compare(QLatin1String("Read and update"), Qt::CaseInsensitive) != 0) {
                mnuSaveProject->setEnabled(false);
                mnuSaveProjectAs->setEnabled(false);
                sbSave->setEnabled(false);
            }
        }
    }

    // Runs during opening too, since it depends only on the target's settings. Without settings
    // the entries keep their last state.
    if (project) {
        if (const TCRVDatabaseSettings* target = project->DataDictionary->DatabaseSettings.get()) {
            mnuViewSequences->setVisible(target->enablesequences);
            mnuViewSequences->setText(target->seqslabel + QStringLiteral("..."));
            mnuViewProcedures->setVisible(target->enableprocedures);
            mnuViewRules->setVisible(target->enablerules);
            mnuViewViews->setVisible(target->enableviews);
            for (QAction* item :
                 {mnuManageSchemasowners, mnuCreateDiagramsForEachSchema, mnuSchemasSeparator})
                item->setVisible(target->enableschemas);
            const int targetType = TargetTypeFromText(target->targettype);
            // Sets a submenu and its two sources together. With Enabled true, a target of type
            // ttSQL and no native importer, the submenu and its file entry are on and the database
            // entry is off. With Enabled false all three are off.
            const auto compareMenu = [&](QMenu* Menu, bool Enabled, QAction* FromFile,
                                         QAction* FromDatabase) {
                Menu->menuAction()->setEnabled(Enabled);
                FromFile->setEnabled(Enabled && (targetType == ttSQL || targetType == ttDatabaseIndependent));
                FromDatabase->setEnabled(
                    Enabled && (targetType == ttDatabaseIndependent || target->renativeimporteravailable));
            };
            compareMenu(mnuCompareToDatabaseAndUpdateModel, target->enableupdatemodel,
                        mnuUpdateModelLoadfromSQLfile, mnuUpdateModelConnecttodatabase);
            compareMenu(mnuCompareToDatabaseAndUpdateDatabase, target->enableupdatedatabase,
                        mnuUpdateDatabaseLoadfromSQLfile, mnuUpdateDatabaseConnecttodatabase);
            mnuCompareArchivedModelsAndUpdateDatabase->setEnabled(target->enableupdatedatabase);
            mnuApplyNameTemplatePrimarykey->setVisible(target->enablepkconstraintnames);
            mnuApplyNameTemplateForeignkey->setVisible(target->enablefkconstraintnames);
            mnuApplyNameTemplateChecktableconstraints->setVisible(target->enablechecktableconstraintnames);
            mnuApplyNameTemplateCheckcolumnconstraints->setVisible(target->enablecheckcolumnconstraintnames);
            mnuApplyNameTemplateUniqueconstraints->setVisible(target->enableuniqueconstraintnames);
            mnuApplyNameTemplateNotnullconstraints->setVisible(target->enablenotnullconstraintnames);
            mnuApplyNameTemplateDefaultconstraints->setVisible(target->enabledefaultconstraintnames);
            mnuApplyNameTemplateRelationshipnames->setVisible(true);
        }
    }

    TCRVDiagram* diagram = project ? project->GetCurrentDiagram() : nullptr;
    if (diagram && !OpeningProject) {
        // Pairs each menu with the diagram's value for it. The value is used as a position in the
        // menu, so the order of the entries must match the values, and a separator counts as an
        // entry.
        const struct
        {
            QMenu* Menu;
            int Index;
        } choices[] = {{mnuDisplayLevel, diagram->DisplayLevel},
                       {mnuIndexesToDisplay, diagram->IndexesToDisplay},
                       {mnuDataTypeDisplayLevel, diagram->VisibleAttributes},
                       {mnuEntitycaptionstyle, diagram->EntityCaptionStyle},
                       {mnuCaptionStyle, diagram->CaptionStyle}};
        for (const auto& c : choices) {
            SetMenuItemsChecked(c.Menu, false);
            const QList<QAction*> items = c.Menu->actions();
            // A value outside the menu leaves all its entries unchecked instead of reading past
            // the list. A value of 2 checks the third entry.
            if (c.Index >= 0 && c.Index < items.size())
                items[c.Index]->setChecked(true);
        }
        mnuShowPrimaryKeyIndicator->setChecked(diagram->ShowPKIndicator);
        mnuShowForeignKeyIndicator->setChecked(diagram->ShowFKIndicator);
        mnuShowNotNullIndicator->setChecked(diagram->ShowNotNullIndicator);
        mnuShowIndexIndicator->setChecked(diagram->ShowIndexIndicator);
        // Membership is chosen by hand only in diagrams other than the main one.
        mnuAddRemoveObjects->setEnabled(!diagram->IsMainDiagram);
        {
            // The box only has to show the level here. Without the blocker, setting it would
            // signal a change as if the user had made one.
            const QSignalBlocker blocker(cbDisplayLevel);
            // Kept within 0 to 3: a level of 5 would show the entry at index 3.
            cbDisplayLevel->setCurrentIndex(qBound(0, int(diagram->DisplayLevel), 3));
        }
        pZoomPercentage->setText(QString::number(diagram->Zoom()) + QLatin1Char('%'));
        mnuNotationDefault->setChecked(diagram->Notation == 0);
        mnuNotationIDEF1X->setChecked(diagram->Notation == 1);
        // The indicators submenu does not apply to the notation checked as IDEF1X, which has the
        // value 1.
        mnuIndicators->menuAction()->setEnabled(diagram->Notation != 1);
    }

    // Comes after EnableAllCommands, which knows nothing of the undo list, and holds with or
    // without a project.
    mnuUndo->setEnabled(UndoList->Count() > 0);

    QString status;
    if (project && project->IsRepositoryProject()) {
        // The parts are joined in a fixed order, leaving out empty ones. Version 7 without a date
        // and with permission "Read" gives "*Repository project* [Version: 7] - [Permission(s):
        // Read]" after two blanks.
        status =
            QStringLiteral("  *Repository project* [Version: %1]").arg(project->GetRepositoryVersionNumber());
        const QString date = project->GetRepositoryLatestVersionDate();
        if (!date.isEmpty())
            status += QStringLiteral(" - [Download date: %1]").arg(date);
        const QString permission =
            project->Settings->RepositorySettings.GetValue(QStringLiteral("REPOSITORYPROJECTPERMISSION"))
                .trimmed();
        if (!permission.isEmpty())
            status += QStringLiteral(" - [Permission(s): %1]").arg(permission);
    }
    // An unchanged text is not set again, which spares the panel an update, as this method runs
    // often. For other projects the text is empty and removes an old one.
    if (Panel2->text() != status)
        Panel2->setText(status);
}

void TFormMain::UpdateDiagramButton()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    bDiagram->setText(diagram ? diagram->Name() : QStringLiteral("No active diagram"));
    // Measuring text is of no use when the button is not seen; only the caption is kept right.
    if (IsCommandLineBatchRun())
        return;
    // The width follows the caption with 26 pixels to spare, so it has to be set again after each
    // change of the name or the font.
    bDiagram->setGeometry(0, 0, QFontMetrics(bDiagram->font()).horizontalAdvance(bDiagram->text()) + 26,
                          pDiagram->height());
}

void TFormMain::ShowDiagramList()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    // Filled anew on each opening, so added, renamed and deleted diagrams need no upkeep here.
    PopupDiagrams->clear();
    for (int i = 0; i < project->Diagrams->Count(); ++i) {
        QAction* entry = PopupDiagrams->addAction(project->Diagrams->Get(i)->Name());
        // RunCommand wraps the choice. The entry is captured by value, as the loop variable is
        // gone by the time the user clicks.
        connect(entry, &QAction::triggered, this,
                [this, entry] { RunCommand([this, entry] { DiagramListItemClick(entry); }); });
    }
    PopupDiagrams->popup(bDiagram->mapToGlobal(QPoint(0, bDiagram->height())));
}

// Finds the diagram by the name in the entry, not by position. If no diagram has that name any
// more, the current one stays.
void TFormMain::DiagramListItemClick(QAction* Item)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !Item)
        return;
    if (TCRVDiagram* diagram = project->Diagrams->FindByName(QString(Item->text()).remove(QLatin1Char('&'))))
        project->Diagrams->SetActiveDiagram(diagram);
}

// ---- Opening, saving and closing

void TFormMain::OpenProjectFile(const QString& FileName)
{
    // The open project is closed first. If the user cancels or its saving fails, it stays open and
    // the new file is not touched.
    if (!CloseProjectWithPrompt())
        return;
    // An empty name asks for a new project. This comes before the guard below, so creating one
    // never counts as opening.
    if (FileName.isEmpty()) {
        NewProject();
        return;
    }
    SetStatusText(QStringLiteral("Opening project..."));
    // While this is set, UpdateProjectCommandStates leaves the project commands alone and the
    // container caption stays hidden, so a half-read project offers nothing to click.
    OpeningProject = true;
    // The flag is reset before the two updates because both read it; in the other order the window
    // would stay as it was during opening. This runs after a failure too.
    const TAtExit reset([this] {
        SetStatusText(QString());
        OpeningProject = false;
        UpdateContainerCaption();
        UpdateCommandStates();
    });
    // Declared outside the try block so that the handler knows whether a project was made at all.
    TCRVProject* project = nullptr;
    try {
        project = Projects->NewProject();
        // Set before Open, so that it already holds while the diagrams are read.
        project->Diagrams->ShapesShown = !GenerationEndsTheRun;
        project->Open(FileName);
        TIntegersList placed;
        project->AddUnplacedObjectsToDiagram(MainDiagramOf(project), placed);
    } catch (...) {
        // The project that could not be opened goes; what was open before was closed already.
        if (project && Projects->GetActiveProject() == project)
            project->Close();
        throw;
    }
    // Reached only after a complete open, so a file that failed does not enter the list of recent
    // files.
    MRUList->AddFile(FileName);
}

// Asks for the target before anything is made. An empty answer, from a cancelled choice or a
// missing selector, leaves the window without a project, because the previous one is closed by
// then.
void TFormMain::NewProject()
{
    const QString dbid = EditorCalls.SelectTargetDatabase
                             ? EditorCalls.SelectTargetDatabase(QStringLiteral("Select target DBMS"), false)
                             : QString();
    if (dbid.isEmpty())
        return;
    TCRVProject* project = Projects->NewProject();
    // The target is set before the main diagram is added, so the diagram starts with a dictionary
    // that knows its database.
    project->DataDictionary->SetTargetDBMS(dbid);
    project->Diagrams->AddMainDiagram();
    SetStatusText(QString());
    // No file is loaded here, so the step that OnLoaded starts for opened files is called
    // directly.
    AfterProjectOpened();
}

// Writes the active project under its current file name and returns true only if that worked. The
// caller must make sure that a project is active. A refusal and a failed save both give false, and
// exceptions pass through.
bool TFormMain::SaveActiveProject()
{
    TCRVProject* project = GetActiveProject();
    // What the open could not read is not in the model; the save would drop it from the file.
    if (!project->ReadProblems.isEmpty() &&
        !AskYesNo(
            QStringLiteral("Parts of this project could not be read when it was opened (see the messages "
                           "list). Saving writes the project without them. Save anyway?")))
        return false;
    SetStatusText(QStringLiteral("Saving Project..."));
    // Clears the status text on every way out, including an exception from the save.
    const TAtExit reset([this] { SetStatusText(QString()); });
    if (project->Save()) {
        // The file now matches the model, so the next save has nothing left to warn about.
        project->ReadProblems.clear();
        return true;
    }
    ShowInfoMessage(NotSavedMessage(project->FileName()));
    return false;
}

void TFormMain::SaveProject()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    // A project without a file on disk, such as a new one, has to be given a name first.
    if (QFileInfo::exists(project->FileName()))
        SaveActiveProject();
    else
        SaveProjectAs();
}

// The save writes to the name the project carries, so the new name is set first and put back if
// the save fails. The repository version number is treated the same way.
void TFormMain::SaveProjectAs()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    QFileDialog* dialog = ProjectFileDialog(true);
    dialog->setWindowTitle(QStringLiteral("Save Project"));
    dialog->selectFile(project->FileName());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString fileName = dialog->selectedFiles().constFirst();
    // Remembered before the questions below, so the folder is kept even if the user then declines.
    LastFolder = ExtractFolderPart(fileName);
    if (QFileInfo::exists(fileName) && !ConfirmOverwriteFile(fileName))
        return;
    TCRVSettingsList& repository = project->Settings->RepositorySettings;
    // Read before it is emptied, since both failure paths need the old value.
    const QString oldVersionNumber = repository.GetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"));
    if (project->IsRepositoryProject()) {
        if (!AskYesNo(
                QStringLiteral("This is a repository project. Save as will save the project as a stand-alone "
                               "project. Do you wish to continue?")))
            return;
        // Emptied only after the user agreed; it is the link to the repository that a stand-alone
        // project must not keep.
        repository.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QString());
    }
    // A save that fails leaves the project as it was: its name and its link to the repository.
    const QString oldFileName = project->FileName();
    project->SetFileName(fileName);
    bool saved = false;
    try {
        saved = SaveActiveProject();
    } catch (...) {
        // The same two steps stand below for a save that only reports false, because an exception
        // skips that code.
        project->SetFileName(oldFileName);
        repository.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), oldVersionNumber);
        throw;
    }
    if (!saved) {
        project->SetFileName(oldFileName);
        repository.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), oldVersionNumber);
        return;
    }
    MRUList->AddFile(fileName);
}

bool TFormMain::CloseProject()
{
    return CloseProjectWithPrompt();
}

// Returns true if no project is left open, so callers can go on. False means that the user
// cancelled or that the save did not succeed, and the project is still open.
bool TFormMain::CloseProjectWithPrompt()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return true;
    // A batch run has nobody to answer, so it closes without saving.
    if (!BatchMode && HasLocalEdits(project)) {
        const int answer = AskYesNoCancel(QStringLiteral("Save changes to project \"") + project->FileName() +
                                          QStringLiteral("\" ?"));
        if (answer == mrYes) {
            if (!QFileInfo::exists(project->FileName()))
                MRUList->AddFile(project->FileName());
            bool saved = false;
            try {
                saved = SaveActiveProject();
            } catch (const ECRVError& e) {
                // The error is shown here and saved stays false, which keeps the project open with
                // its edits. Exceptions of other types pass on to the caller.
                ShowErrorMessage(e.Message());
            }
            if (!saved)
                return false;
        } else if (answer != mrNo)
            return false;
    }
    // Reached after a successful save, after the answer No, or when there was nothing to ask.
    project->Close();
    return true;
}

// ---- Events of the project

void TFormMain::AttachProjectEvents(TCRVProject* Project)
{
    // The handlers capture the window, so they must not outlive it; DetachProjectEvents takes them
    // off again. A handler added here needs its counterpart there.
    Project->OnActiveDiagramChanged = [this](TCRVDiagram* Diagram) { CurrentDiagramChanged(Diagram); };
    Project->OnObjectRemoved = [this](TCRVNamedObject* Object, TDGObject* DiagramObject) {
        ObjectDeleting(Object, DiagramObject);
    };
    Project->OnDiagramRemoved = [this](TCRVDiagram* Diagram) { DiagramDeleting(Diagram); };
    // Called before the change, so that the undo list records the object's state from before it.
    Project->OnObjectChanging = [this](TCRVNamedObject* Object) {
        UndoList->RecordChanged(Object, QString());
    };
    Project->OnObjectAdded = [this](TCRVNamedObject* Object) { ObjectAdded(Object); };
    Project->OnDiagramAdded = [this](TCRVDiagram* Diagram) { DiagramAdded(Diagram); };
    Project->OnDiagramRenamed = [this](TCRVDiagram*) { ProjectPropertiesChanged(); };
    Project->OnFileNameChanged = [this](TCRVProject*) { UpdateCommandStates(); };
    // Loading ends in the same method that NewProject calls directly, so both ways finish alike.
    Project->OnLoaded = [this](TCRVProject*) { AfterProjectOpened(); };
    Project->OnProgress = [this](TCRVProject*, int Percent) { ShowOpenProgress(Percent); };
    Project->OnConfirmConversion = [](TCRVProject*, const QString& Message) { ConfirmConversion(Message); };
    Project->OnConversionStart = [](TCRVProject*) { ShowConversionProgress(); };
    Project->OnConversionEnd = [](TCRVProject*) { HideProgress(); };
    // The answer goes back through the reference and is empty if no selector is available.
    Project->OnSelectTargetDBMS = [this](TCRVProject* Sender, QString& Target) {
        Target = AskTargetForOldFormat(Sender);
    };
    Project->OnOtherFormatOpened = [this](TCRVProject* Sender) { FinishConversion(Sender); };
    Project->OnConversionMessage = [](TCRVProject*, const QString& Message) { ShowInfoMessage(Message); };
}

// Must cover every handler that AttachProjectEvents sets. One left behind would call into the
// window while the project closes.
void TFormMain::DetachProjectEvents(TCRVProject* Project)
{
    Project->OnActiveDiagramChanged = nullptr;
    Project->OnObjectRemoved = nullptr;
    Project->OnDiagramRemoved = nullptr;
    Project->OnObjectChanging = nullptr;
    Project->OnObjectAdded = nullptr;
    Project->OnDiagramAdded = nullptr;
    Project->OnDiagramRenamed = nullptr;
    Project->OnFileNameChanged = nullptr;
    Project->OnLoaded = nullptr;
    Project->OnProgress = nullptr;
    Project->OnConfirmConversion = nullptr;
    Project->OnConversionStart = nullptr;
    Project->OnConversionEnd = nullptr;
    Project->OnSelectTargetDBMS = nullptr;
    Project->OnOtherFormatOpened = nullptr;
    Project->OnConversionMessage = nullptr;
}

// Connects the window to the project that is active now, or empties it if there is none. The
// previous diagram leaves the panel first; then browsers, undo, events and diagram follow, and the
// command states come last because they read all of these.
void TFormMain::ActiveProjectChanged()
{
    TCRVProject* project = GetActiveProject();
    if (!project) {
        if (FormNewMessagesList)
            FormNewMessagesList->MessagesPanel->Clear();
        SetStatusText(QStringLiteral("No active project"));
        // The layout is saved when the last project goes and restored at the end when one becomes
        // active, before and after the diagram window changes its visibility.
        SaveDockingLayout();
    }
    DiagramPanel->SetCanvas(nullptr);
    DiagramPanel->hide();
    // Showing a part of the window lays it out, which measures texts; a batch run shows nothing.
    if (!IsCommandLineBatchRun())
        aqDockingDiagramWindow->setVisible(project != nullptr);
    if (project) {
        RefreshBrowsers();
        // Set before the events are attached, as their handlers start recording into the undo
        // list.
        UndoList->DataDictionary = project->DataDictionary.get();
        AttachProjectEvents(project);
        project->Diagrams->SetActiveDiagram(MainDiagramOf(project));
        // Called directly, so the panel gets its canvas whether or not the line above raised the
        // event.
        CurrentDiagramChanged(project->GetCurrentDiagram());
    }
    UpdateCommandStates();
    if (project && !IsCommandLineBatchRun())
        RestoreDockingLayout();
}

// Brings the window in line with the given diagram. Null is allowed and leaves the panel empty
// and, outside a batch run, hidden.
void TFormMain::CurrentDiagramChanged(TCRVDiagram* Diagram)
{
    DiagramPanel->SetCanvas(Diagram);
    AttachDiagramEvents(Diagram);
    if (!IsCommandLineBatchRun())
        DiagramPanel->setVisible(Diagram != nullptr);
    UpdateContainerCaption();
    // A tool chosen for the previous diagram is not carried over. Without a diagram there is
    // nothing to hand a tool to, so only the button is set.
    if (Diagram)
        SelectDrawingTool(sbToolPointer);
    else if (!sbToolPointer->isChecked())
        sbToolPointer->setChecked(true);
    UpdateCommandStates();
    // A tree limited to the active diagram has other contents now; a full tree does not depend on
    // the diagram and is left alone.
    if (FormNewObjectBrowser && FormNewObjectBrowser->ObjectBrowserTree->ActiveDiagramOnly())
        FormNewObjectBrowser->ObjectBrowserTree->BuildTree();
}

void TFormMain::UpdateContainerCaption()
{
    // The caption fills the empty container, so it gives way to a diagram. It also stays hidden
    // while a project opens, to avoid appearing for a moment.
    pContainerCaption->setVisible(!DiagramPanel->Canvas() && !m_Blocked && !OpeningProject);
}

// Runs before the object goes, while it can still be recorded. The shape is recorded ahead of the
// object it shows, and either of them can be null.
void TFormMain::ObjectDeleting(TCRVNamedObject* Object, TDGObject* DiagramObject)
{
    if (DiagramObject)
        UndoList->RecordDeleted(DiagramObject);
    // With only a shape removed, the model object lives on and must keep its node and its
    // messages.
    if (!Object)
        return;
    UndoList->RecordDeleted(Object);
    if (dynamic_cast<TCRVDatabaseObject*>(Object) && FormNewObjectBrowser)
        FormNewObjectBrowser->ObjectBrowserTree->RemoveObjectNode(Object);
    // Messages refer to their object, so the panel has to let go of one that is about to
    // disappear.
    FormNewMessagesList->MessagesPanel->ForgetObject(Object);
}

void TFormMain::DiagramDeleting(TCRVDiagram* Diagram)
{
    UndoList->RecordDeleted(Diagram);
    if (!FormNewObjectBrowser)
        return;
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    // The tree knows a diagram by an object of its own, so the node is found through that and not
    // through the diagram itself.
    tree->RemoveObjectNode(tree->NodeObjectOf(Diagram));
}

// Recording and showing are kept apart, so that an object can be shown without an undo step.
void TFormMain::ObjectAdded(TCRVNamedObject* Object)
{
    UndoList->RecordAdded(Object);
    ShowAddedObject(Object);
}

void TFormMain::ShowAddedObject(TCRVNamedObject* Object)
{
    if (!FormNewObjectBrowser)
        return;
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    // The focus moves to the new node only if the tree made one.
    if (TCRVTreeNode* node = tree->AddObjectNode(Object))
        tree->SetFocusedNode(node);
}

void TFormMain::DiagramAdded(TCRVDiagram* Diagram)
{
    if (FormNewObjectBrowser)
        FormNewObjectBrowser->ObjectBrowserTree->AddDiagramNode(Diagram, nullptr);
}

// Follows a renamed diagram: the button shows the new name and the project renews its stamps.
void TFormMain::ProjectPropertiesChanged()
{
    UpdateDiagramButton();
    if (TCRVProject* project = GetActiveProject())
        project->UpdateStamps();
}

void TFormMain::ShowOpenProgress(int Percent)
{
    SetStatusText(QStringLiteral("Opening project..  ") + QString::number(Percent) + QLatin1Char('%'));
}

// The event has no result to refuse with, so a No has to be an exception. It leaves Open and
// reaches the handler in OpenProjectFile, which closes the project.
void TFormMain::ConfirmConversion(const QString& Message)
{
    if (!AskYesNo(Message))
        throw ECRVError(QStringLiteral("User pressed cancel. Project not opened or converted."));
}

void TFormMain::ShowConversionProgress()
{
    ShowProgress(
        QStringLiteral("Converting file to the latest file format version. Please note that this may take "
                       "a while for larger project because all archived versions of your data model will "
                       "be converted also."));
}

// Tells the user what the conversion does and where the backup goes, then asks for the target.
// Without a selector the result is empty.
QString TFormMain::AskTargetForOldFormat(TCRVProject* Project)
{
    const QString fileName = Project->FileName();
    const QString backup = Project->ConversionBackupName;
    ShowInfoMessage(
        QStringLiteral(
            "The file \"%1\" has the old file format (Tarvik v2.x). The file will now be converted. First "
            "step in the conversion is to specify the target DBMS. You only have to do this conversion "
            "once.\r\n\r\nPlease note that files saved in Tarvik for Databases v6 cannot be opened in "
            "previous version of Tarvik.\r\n\r\nA backup of the file in the old format will be created "
            "automatically. The backup file is named \"%2\".")
            .arg(fileName, backup));
    return EditorCalls.SelectTargetDatabase
               ? EditorCalls.SelectTargetDatabase(QStringLiteral("Select new target DBMS"), true)
               : QString();
}

// Finishes a converted project in two steps that can both apply: format "20" gets its messages,
// placing and older indicator style, and any format number below 60 gets the gradient preference.
void TFormMain::FinishConversion(TCRVProject* Project)
{
    TCRVDataDictionary* dictionary = Project->DataDictionary.get();
    TCRVDisplayPreferences* preferences = Project->Diagrams->DisplayPreferences.get();
    if (Project->FileFormatVersion == QLatin1String("20")) {
        TCRVDiagram* diagram = Project->GetCurrentDiagram();
        TCRVMessagesPanel* messages = FormNewMessagesList->MessagesPanel;
        const auto reportToDo = [messages](TCRVNamedObject* Object) {
            if (Object->ToDo.isEmpty())
                return;
            messages->AddMessage(mkWarning, Object, Object->ToDo);
            Object->ToDo.clear();
        };
        for (TCRVNamedObject* object : dictionary->Items()) {
            if (auto* entity = dynamic_cast<TCRVEntity*>(object)) {
                if (entity->ToDo == QLatin1String("Center")) {
                    // Here the text is a marker and not a remark. It is cleared before the tests
                    // below, so it goes even if the shape cannot be placed.
                    entity->ToDo.clear();
                    QList<TCRVEntity*> related;
                    GetRelatedEntities(entity->ID(), dictionary->Items(), related);
                    auto* shape =
                        diagram ? dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(entity->ID()))
                                : nullptr;
                    // Only an entity with exactly two related ones has a middle to be placed in.
                    if (related.size() == 2 && shape && related[0] && related[1]) {
                        auto* a = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(related[0]->ID()));
                        auto* b = dynamic_cast<TDGControl*>(diagram->FindControlByObjectID(related[1]->ID()));
                        if (a && b) {
                            // Takes the middle between the two centres. A shape at 100 with width
                            // 80 has its centre at 140, one at 300 with width 120 at 360, so cx is
                            // 250. A shape 60 wide then gets Left 220. Integer division drops
                            // halves.
                            const int cx = (a->Left + a->Width / 2 + b->Left + b->Width / 2) / 2;
                            const int cy = (a->Top + a->Height / 2 + b->Top + b->Height / 2) / 2;
                            shape->Left = cx - shape->Width / 2;
                            shape->Top = cy - shape->Height / 2;
                            entity->DoChange();
                        }
                    }
                }
                // Runs for every entity, marked or not, because the attributes carry remarks of
                // their own.
                for (TCRVNamedObject* attribute : entity->Attributes.Items())
                    reportToDo(attribute);
            } else if (dynamic_cast<TCRVDomain*>(object) || dynamic_cast<TCRVRelationship*>(object))
                reportToDo(object);
        }
        ShowInfoMessage(
            QStringLiteral("Conversion was successful. You can find the conversion messages in the messages "
                           "list."));
        ShowInfoMessage(QStringLiteral("In the old version of Tarvik for Databases, a foreign key was always "
                                       "created after creating a new "
                                       "relationship. The new version of Tarvik is more flexible regarding "
                                       "foreign keys. If you go to the Options "
                                       "dialog and set the \"Foreign Key Name Conflict Resolution\" option "
                                       "to \"Auto (Re)Name\" then Tarvik "
                                       "behaves the same regarding foreign keys as in the old version."));
        ShowInfoMessage(QStringLiteral("In Tarvik version 4 and higher you've got many new display "
                                       "preferences. Because you converted an old "
                                       "file, Tarvik will now automatically use the old version's style. You "
                                       "can change this style in the "
                                       "Display Preferences dialog under menu \"File\""));
        // Preferences are only stored by SetValue; the call after them hands them to the diagrams.
        preferences->SetValue(QStringLiteral("IndicatorBitmaps"), QStringLiteral("1"));
        preferences->SetValue(QStringLiteral("UseIndicatorLine"), QStringLiteral("0"));
        preferences->SetValue(QStringLiteral("IndicatorPosition"), QStringLiteral("0"));
        Project->Diagrams->ApplyDisplayPreferences();
    }
    bool isNumber = false;
    const int format = Project->FileFormatVersion.toInt(&isNumber);
    // Text that is not a number counts as 60 and so changes nothing. Format "20" passes this test
    // too and gets the gradient on top of the settings above.
    if ((isNumber ? format : 60) < 60) {
        preferences->SetValue(QStringLiteral("UseGradient"), QStringLiteral("1"));
        Project->Diagrams->ApplyDisplayPreferences();
    }
    ShowInfoMessage(QStringLiteral("File converted succesfully."));
}

// Completes a project that was loaded or newly made: fills the browsers, selects the main diagram,
// reports what could not be read, repairs package links, adapts the model to its target and draws
// the diagrams.
void TFormMain::AfterProjectOpened()
{
    // Pending events are handled before the project is fetched, since they can change which
    // project is active.
    QApplication::processEvents();
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    RefreshBrowsers();
    if (FormNewObjectBrowser)
        FormNewObjectBrowser->ObjectBrowserTree->collapseAll();
    project->Diagrams->SetActiveDiagram(MainDiagramOf(project));

    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    TCRVMessagesPanel* messages = FormNewMessagesList->MessagesPanel;
    // One handler for both sources below. Each message first resets the mark for new messages and
    // then selects itself, so the latest one ends up selected.
    const TCRVMessageEvent report = [messages](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                               const QString& Text) {
        messages->ResetFirstNew();
        messages->AddMessage(Kind, Item, Text);
        messages->SelectCurrent();
    };
    // Reported ahead of the repairs, so the list starts with what is missing from the file.
    for (const QString& problem : project->ReadProblems)
        report(project->DataDictionary.get(), mkError, nullptr, problem);
    if (TCRVPackages* packages = dictionary->Packages.get()) {
        packages->OnMessage = report;
        packages->OnConfirmDelete = [](TCRVObject*, bool& Confirmed) {
            Confirmed =
                AskYesNo(QStringLiteral("The project contains attributes linked to non existing packages or "
                                        "non existing package items. Would you like to delete these "
                                        "attributes?"));
        };
        // The question belongs to this repair only and is taken off at the end of the block, also
        // if the repair throws.
        const TAtExit detach([packages] { packages->OnConfirmDelete = nullptr; });
        packages->RepairAttributeLinks();
    }
    // Puts the reporting handler in and keeps the one that was there. It is declared outside the
    // inner block so that it outlives the guard that refers to it.
    const TCRVMessageEvent previous = std::exchange(dictionary->OnMessage, report);
    {
        const TAtExit detach([dictionary, &previous] { dictionary->OnMessage = previous; });
        // Comes after the package repair, so it works on attributes whose links are already
        // settled.
        dictionary->AdaptToTarget();
    }
    // Drawing waits until the model has stopped changing. A run that ends with the generation has
    // nobody to draw for.
    if (!GenerationEndsTheRun)
        project->RefreshAllDiagrams();
    UpdateCommandStates();
}

// ---- Undo

void TFormMain::ClearUndo()
{
    // The menu entry is reset here as well, so it is right whether or not the clearing raises
    // OnChange.
    UndoList->Clear();
    mnuUndo->setText(QStringLiteral("Undo"));
    mnuUndo->setEnabled(false);
}

// Mirrors the list in the menu: plain and disabled when empty, otherwise with the caption of the
// action at index 0. A caption "Move" reads "Undo Move".
void TFormMain::UndoListChanged()
{
    if (UndoList->Count() == 0) {
        mnuUndo->setText(QStringLiteral("Undo"));
        mnuUndo->setEnabled(false);
    } else {
        mnuUndo->setText(QStringLiteral("Undo ") + UndoList->GetAction(0)->Caption);
        mnuUndo->setEnabled(true);
    }
}

// Rebuilds browsers and diagrams as a whole, because the handlers that follow single changes are
// off during the replay.
void TFormMain::UndoPerformed()
{
    RefreshBrowsers();
    if (TCRVProject* project = GetActiveProject()) {
        project->RefreshAllDiagrams();
        DiagramPanel->viewport()->update();
    }
    UndoListChanged();
}

void TFormMain::mnuUndoClick()
{
    TCRVProject* project = GetActiveProject();
    // Tested again here, as the command could arrive while its menu entry is out of date.
    if (!project || UndoList->Count() == 0)
        return;
    // The replay goes without the project following step by step; UndoPerformed refreshes it all.
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    TCRVDiagrams* diagrams = project->Diagrams.get();
    // Each exchange takes a handler out and keeps it for the guard below. A handler added to the
    // dictionary that follows single changes has to be treated the same way.
    const auto changed = std::exchange(dictionary->OnObjectChanged, nullptr);
    const auto added = std::exchange(dictionary->OnObjectAdded, nullptr);
    const auto renamed = std::exchange(dictionary->OnObjectNameChanged, nullptr);
    const auto objectChange = std::exchange(diagrams->OnObjectChange, nullptr);
    // Puts the handlers back even if the replay throws; otherwise the project would stop following
    // its own changes.
    const TAtExit reattach([&] {
        dictionary->OnObjectChanged = changed;
        dictionary->OnObjectAdded = added;
        dictionary->OnObjectNameChanged = renamed;
        diagrams->OnObjectChange = objectChange;
    });
    UndoList->Undo(project);
    UpdateCommandStates();
}

// ---- Options and folders of the diagram tree

void TFormMain::ApplyOptionsToAllDiagrams()
{
    // The reference makes the lines below write to the shared options themselves. The open
    // diagrams hold values of their own and are set one by one afterwards.
    TCRVDiagramApplicationOptions& options = DiagramApplicationOptions();
    options.SnapToGrid = SnapToGrid;
    options.GridSize = GridSize;
    options.GridPointColor = GridPointColor;
    options.AutoSizeEntities = AutoSizeEntities;
    options.DisplayShadows = DisplayShadows;
    options.DisplayGrid = DisplayGrid;
    options.DisplayPageDividers = DisplayPageDividers;
    if (TCRVProject* project = GetActiveProject())
        for (int i = 0; i < project->Diagrams->Count(); ++i) {
            TCRVDiagram* diagram = project->Diagrams->Get(i);
            diagram->SetSnapToGrid(SnapToGrid);
            diagram->SetGridSize(GridSize);
            diagram->GridColor = GridPointColor;
            diagram->AutoSizeEntities = AutoSizeEntities;
            diagram->Shadows = DisplayShadows;
            diagram->SetShowGrid(DisplayGrid);
            diagram->SetShowPageBreaks(DisplayPageDividers);
            // Follows the settings above because it passes them on to the shapes; only then are
            // the objects refreshed and the window repainted.
            diagram->ApplyDisplaySettingsToControls();
            diagram->RefreshAllObjects();
            diagram->InvalidateWindow();
        }
    // Showing the grid is not enough: the command must also be available at all, since options can
    // change without a project.
    mnuAligntoGrid->setEnabled(IsCommandAvailable(mnuAligntoGrid) && DisplayGrid && !SnapToGrid);
    TFont systemFont;
    AssignIconTitleFont(systemFont);
    // The system's icon title font stands in when the user has not chosen one. The same choice is
    // handed to the options at the end.
    setFont(UseAppFont ? AppFont.ToQFont() : systemFont.ToQFont());
    ApplyApplicationFont(this);
    // The status panels and the diagram bar keep their own fonts; the bar's button is sized to its
    // caption again.
    ApplyFontToStatusPanels();
    UpdateDiagramButton();
    options.MainWindowFont.Assign(UseAppFont ? AppFont : systemFont);
}

void TFormMain::putvNewDiagramFolderClick()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    QString name;
    // The suggested name comes from the project. The result is trimmed, and a blank one ends the
    // command without a folder.
    InputText(QStringLiteral("Name for new folder"), QStringLiteral("New folder name"),
              project->Diagrams->NewFolderName(), name);
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // Tested before the folder is added, so a duplicate name leaves the project unchanged.
    if (!project->Diagrams->IsFolderNameFree(name))
        throw ECRVError(QStringLiteral("Folder name is not unique."));
    project->Diagrams->AddFolder(name);
    FormNewObjectBrowser->ObjectBrowserTree->BuildTree();
}

// The folder is identified by the caption of the focused node, so the caption must be its name.
void TFormMain::putvRenameDiagramFolderClick()
{
    TCRVProject* project = GetActiveProject();
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    TCRVTreeNode* node = tree->FocusedNode();
    if (!project || !node)
        return;
    QString name;
    InputText(QStringLiteral("Rename diagram folder"), QStringLiteral("New folder name"), node->Caption,
              name);
    name = name.trimmed();
    if (name.isEmpty())
        return;
    project->Diagrams->RenameFolder(node->Caption, name);
    tree->BuildTree();
    // Rebuilding replaces the nodes, so the folder is taken from the tree afterwards and opened
    // again. The node fetched above must not be used from here on.
    tree->Expand(tree->DiagramsFolder);
}

// Deletes by caption, as renaming does, and without a question to the user.
void TFormMain::putvDeleteDiagramFolderClick()
{
    TCRVProject* project = GetActiveProject();
    TCRVObjectBrowserTree* tree = FormNewObjectBrowser->ObjectBrowserTree;
    TCRVTreeNode* node = tree->FocusedNode();
    if (!project || !node)
        return;
    project->Diagrams->DeleteFolder(node->Caption);
    tree->BuildTree();
    tree->Expand(tree->DiagramsFolder);
}

// ---- Commands that open the object editors' dialogs

void TFormMain::mnuProjectOptionsClick()
{
    // These commands go through the EditorCalls table, so this file needs no include of the
    // dialogs themselves.
    EditorCalls.EditProjectProperties();
}

void TFormMain::mnuDisplayPreferencesClick()
{
    EditorCalls.EditDisplayPreferences();
}

void TFormMain::mnuPrintClick()
{
    EditorCalls.ShowPrintPreview();
}

void TFormMain::mnuPagesetupClick()
{
    EditorCalls.ShowPageSetup();
}

void TFormMain::mnuAutoLayOutClick()
{
    TCRVProject* project = GetActiveProject();
    // The dialog works on one diagram, so nothing opens without a project or a current diagram.
    if (TCRVDiagram* diagram = project ? project->GetCurrentDiagram() : nullptr)
        EditorCalls.ShowAutoLayoutDialog(diagram);
}

void TFormMain::mnuAlignClick()
{
    EditorCalls.ShowAlignDialog();
}

void TFormMain::mnuToDoListClick()
{
    EditorCalls.ShowToDoList();
}

void TFormMain::mnuDiagramClick()
{
    if (TCRVDiagram* diagram = GetActiveDiagram())
        EditorCalls.EditDiagramProperties(diagram, 0);
}

void TFormMain::mnuAddRemoveObjectsClick()
{
    // Opens the same editor as the diagram command, with 1 instead of 0 as its second argument.
    if (TCRVDiagram* diagram = GetActiveDiagram())
        EditorCalls.EditDiagramProperties(diagram, 1);
}

// Shared by the menu commands below, which differ only in the kind of object. Without a dictionary
// nothing opens.
void TFormMain::EditObjectsOfKind(int Kind)
{
    if (TCRVDataDictionary* dictionary = GetActiveDataDictionary())
        EditorCalls.EditGridObjects(dictionary, Kind, -1, false);
}

void TFormMain::mnuDomainsClick()
{
    EditObjectsOfKind(okDomain);
}

void TFormMain::mnuViewSequencesClick()
{
    EditObjectsOfKind(okSequence);
}

void TFormMain::mnuViewProceduresClick()
{
    EditObjectsOfKind(okProcedure);
}

void TFormMain::mnuViewViewsClick()
{
    EditObjectsOfKind(okView);
}

void TFormMain::mnuViewRulesClick()
{
    EditObjectsOfKind(okRule);
}

void TFormMain::mnuSortAttributesClick()
{
    TCRVDataDictionary* dictionary = GetActiveDataDictionary();
    // The tree is rebuilt only if the dialog reports true, since otherwise the order it shows
    // still holds.
    if (dictionary && EditorCalls.SortAttributesOfEntities(dictionary))
        FormNewObjectBrowser->ObjectBrowserTree->BuildTree();
}
