// Command states of the main window and the menus built from the installed target definitions.

#include "app/main.h"

#include "app/zServiceCalls.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMenuUtils.h"
#include "model/zDefinitionFiles.h"
#include "model/zModelConsts.h"
#include "model/zTargetDatabases.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// A null item is skipped, so the list of commands that UpdateCommandStates enables without a
// project may hold actions that were not created.
void SetItemEnabled(QAction* Item, bool Enabled)
{
    if (Item)
        Item->setEnabled(Enabled);
}

} // namespace

// EnableAllCommands reaches these menus through this list and not through the menu bar. A new
// popup whose items must follow the general state has to be added here.
QList<QMenu*> TFormMain::OwnedPopupMenus() const
{
    return {PopupMessagesList,           PopupMenu,     PopupTreeview,
            PopupDiagramWindow,          PopupDiagrams, PopupPackages,
            PopupHighlightRelatedObjects};
}

// Gives every command the same state. UpdateCommandStates calls it with false and then enables the
// exceptions, so it has to come before them; called later it would wipe them out.
void TFormMain::EnableAllCommands(bool Enabled)
{
    for (QToolBar* bar : AllToolBars())
        for (QAction* button : bar->actions())
            button->setEnabled(Enabled);
    cbDisplayLevel->setEnabled(Enabled);
    SetMenuEnabled(menuBar(), Enabled);
    for (QMenu* popup : OwnedPopupMenus())
        SetMenuItemsEnabled(popup, Enabled);
}

// A command that is not built into the program stays disabled whatever the state.
static void DisablePending(QWidget* Root, const std::function<bool(const QAction*)>& Available)
{
    // findChildren searches the whole object tree below Root, so actions owned by submenus are
    // found too. The loop only ever disables, which leaves the states of available commands as the
    // earlier steps set them.
    for (QAction* item : Root->findChildren<QAction*>())
        if (!Available(item))
            item->setEnabled(false);
}

// Computes all states afresh instead of adjusting the previous ones. The order matters: the
// general state comes first, then what the project allows, then the steps that only take commands
// away. Call it after any change that commands or ticks depend on.
void TFormMain::UpdateCommandStates()
{
    // No one sees the commands of a batch run.
    if (IsCommandLineBatchRun())
        return;
    // 1. Ticks of the dock windows and toolbars.
    if (aqDockingObjectBrowser) {
        // The test of the object browser stands for all four dock windows, so they have to be
        // created before this method runs outside a batch run.
        mnuObjectBrowser->setChecked(aqDockingObjectBrowser->isVisible());
        mnuPackagebrowser->setChecked(aqDockingPackageBrowser->isVisible());
        mnuPanAndZoom->setChecked(aqDockingPanAndZoom->isVisible());
        mnuMessageList->setChecked(aqDockingMessagesList->isVisible());
    }
    const struct
    {
        QAction* Item;
        QToolBar* Bar;
    } toolbars[] = {{mnuToolBarStandard, ToolBarStandard}, {mnuToolBarDrawingTools, ToolBarDrawingTools},
                    {mnuToolBarEdit, ToolBarEdit},         {mnuToolbarView, ToolBarView},
                    {mnuToolbarDatabase, ToolBarDatabase}, {mnuToolBarHelp, ToolBarHelp}};
    // Qt reports a toolbar as not visible while its main window is hidden, so the ticks show the
    // real choice only once the window is on screen.
    for (const auto& t : toolbars)
        t.Item->setChecked(t.Bar->isVisible());

    // While a project is being opened it counts as absent, so no command can reach a half-loaded
    // project.
    if (!HasActiveProject() || OpeningProject) {
        // 2. Only what works without a project.
        EnableAllCommands(false);
        for (QAction* item :
             {mnuNewProject, mnuOpenProject, mnuReopen->menuAction(), mnuExit, sbNewProject, sbOpen,
              mnuOptions, mnuResources->menuAction(), mnuSetuprepositorydatabaseconnection,
              mnuOpenprojectfromrepository, mnuRepositoryProjects, mnuChangepassword,
              mnuRepositoryAdministration, mnuImportDatabase->menuAction(), sbHelp})
            SetItemEnabled(item, true);
        // The items of a submenu are actions of their own. Enabling the menu's action above opens
        // the submenu, but its items would stay disabled without this loop.
        for (QMenu* menu : {mnuResources, mnuRestore, mnuImportDatabase, mnuToolbars, mnuHelp})
            SetMenuItemsEnabled(menu, true);
        MRUList->EnableItems();
        pDatabaseType->setText(QString());
        pZoomPercentage->setText(QString());
        mnuViewLastGenerated->setEnabled(false);
    }
    // 3. to 6., 8. and 10.: what the active project, its target and its diagram allow.
    UpdateProjectCommandStates();

    // 5. The repository commands need a repository connection.
    if (RepositorySettings.GetText().trimmed().isEmpty())
        for (QAction* item : {mnuCommitprojectchanges, mnuShowprojecthistory, mnuGetlatestversion,
                              mnuRepositoryProjects, mnuOpenprojectfromrepository, mnuChangepassword,
                              mnuRepositoryAdministration, mnuAddactiveprojecttorepository})
            item->setEnabled(false);

    // 7. The Insert items follow the pressed drawing tool.
    SetMenuItemsChecked(mnuInsert, false);
    SetMenuItemsChecked(puDiagramInsert, false);
    // Item is a position in both Insert menus, which must therefore keep the same order. With the
    // text area tool pressed, for example, the item at position 6 is ticked in each.
    // ConnectDrawingCommands relies on the same positions.
    const struct
    {
        QAction* Tool;
        int Item;
    } ticks[] = {{sbToolPointer, 0},
                 {sbToolEntity, 1},
                 {sbToolIdentifyingRelationship, 2},
                 {sbToolNonIdentifyingRelationship, 3},
                 {sbToolSubcategory, 5},
                 {sbToolTextArea, 6},
                 {sbGroupbox, 7}};
    for (const auto& t : ticks)
        if (t.Tool->isChecked()) {
            mnuInsert->actions().at(t.Item)->setChecked(true);
            puDiagramInsert->actions().at(t.Item)->setChecked(true);
        }

    // Has to follow the steps that enable commands, since one of them could otherwise switch an
    // unavailable command on again.
    DisablePending(this, [this](const QAction* Item) { return IsCommandAvailable(Item); });

    // 9.
    UpdateCaption();
    UpdateDiagramButton();
}

// ---- Target menus

void TFormMain::RebuildTargetMenus()
{
    // The definitions are loaded first, because both menus and the file check read their names and
    // IDs from TargetDatabases.
    TargetDatabases->LoadDefinitions();
    FillDataTypeMenu();
    FillImportMenu();
    CreateMissingTargetFiles();
}

void TFormMain::FillDataTypeMenu()
{
    // The menu is filled again after each new target definition, so the old items have to go first
    // or every name would appear twice.
    FreeMenuItems(mnuManageDataTypes);
    QStringList names;
    TargetDatabases->GetAllNames(names);
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names) {
        auto* item = new QAction(name, mnuManageDataTypes);
        item->setObjectName(QStringLiteral("ManageDataTypesItem"));
        mnuManageDataTypes->addAction(item);
        // Without a dialog to call, the item stays in the menu but gets no handler.
        if (!TargetFileCalls.ShowDataTypesDialog) {
            MarkPending(item);
            continue;
        }
        // The ID is looked up by name at the moment of the click. Ampersands in an action's text
        // mark the shortcut letter and are not part of the name, so they are removed before the
        // lookup.
        connect(item, &QAction::triggered, this, [this, item] {
            RunCommand([item] {
                const QString id =
                    TargetDatabases->GetByName(QString(item->text()).remove(QLatin1Char('&'))).ID;
                TargetFileCalls.ShowDataTypesDialog(id);
            });
        });
    }
}

void TFormMain::FillImportMenu()
{
    FreeMenuItems(mnuImportDatabase);
    QStringList families;
    TargetDatabases->GetFamilyNames(families);
    families.sort(Qt::CaseInsensitive);
    QStringList names;
    TargetDatabases->GetNames(names, true);
    names.sort(Qt::CaseInsensitive);
    for (const QString& family : families) {
        // A family without any importer gets no submenu, which would otherwise be empty.
        if (!TargetDatabases->FamilyHasImporter(family))
            continue;
        auto* familyItem = new QMenu(family, mnuImportDatabase);
        mnuImportDatabase->addMenu(familyItem);
        // Later versions sort later: the newest comes first.
        for (int i = names.size() - 1; i >= 0; --i) {
            const QString& name = names[i];
            if (DBMSFamilyName(name).compare(family, Qt::CaseInsensitive) != 0 ||
                !TargetDatabases->HasImporterByName(name))
                continue;
            const TTargetDatabaseEntry target = TargetDatabases->GetByName(name);
            auto* targetItem = new QMenu(name, familyItem);
            familyItem->addMenu(targetItem);
            // This lambda captures by reference because it is called only within the current pass
            // of the loop. The click handler inside it runs much later and therefore holds copies
            // of the item and the handler.
            const auto addImport = [&](const QString& Caption, const std::function<void(int)>& Handler) {
                auto* item = new QAction(Caption, targetItem);
                // The import handlers receive this number, the target's position in the sorted
                // names list, not an ID. With the names A, B and C, the items of C carry 2. The
                // list behind the handlers has to be built and sorted in the same way.
                item->setData(i);
                targetItem->addAction(item);
                if (!Handler) {
                    MarkPending(item);
                    return;
                }
                connect(item, &QAction::triggered, this, [this, item, Handler] {
                    RunCommand([item, Handler] { Handler(item->data().toInt()); });
                });
            };
            if (target.NativeImporterAvailable)
                addImport(QStringLiteral("Import from ") + name + QStringLiteral(" database..."),
                          ImportCalls.ImportDatabaseItemClick);
            if (target.TargetType == ttSQL)
                addImport(QStringLiteral("Import ") + name + QStringLiteral(" SQL file..."),
                          ImportCalls.ImportSQLFileItemClick);
        }
    }
}

void TFormMain::CreateMissingTargetFiles()
{
    const QString folder = GetDefinitionsFolder();
    for (const QString& id : TargetDatabases->IDs()) {
        for (const QString& extension : {QStringLiteral(".typ"), QStringLiteral(".def")}) {
            // The parts are simply joined, so the folder must end with a separator. An ID of abc
            // leads to abc.typ and abc.def.
            const QString file = folder + id + extension;
            if (QFileInfo::exists(file))
                continue;
            // A program folder without write access keeps its files as they are.
            try {
                // The try block sits inside the loops, so one file that cannot be created does not
                // stop the others.
                CreateEmptyFile(file);
            } catch (const std::exception&) {
            }
        }
    }
}

void TFormMain::mnuCreateNewDatabaseDefinitionFileClick()
{
    // The menus are rebuilt only if the call exists and reports a new definition; a cancelled
    // dialog leaves them alone.
    if (TargetFileCalls.CreateNewTargetDBMS && TargetFileCalls.CreateNewTargetDBMS())
        RebuildTargetMenus();
}

void TFormMain::mnuEditdatatypeconversionrulesClick()
{
    TargetFileCalls.ShowDCREditor();
}
