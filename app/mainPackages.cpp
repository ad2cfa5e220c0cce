// The package browser's commands, the attribute-packages menu command and packages dropped on
// the diagram.

#include "app/frmNewPackageBrowser.h"
#include "app/main.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"

#include <QMenu>

using namespace Qt::StringLiterals;

// Points the package tree at the active dictionary's packages and rebuilds it. The commands below
// call this after they add, edit or delete something, because the tree's nodes hold plain pointers
// to packages and items and show their state as of the last build.
void TFormMain::RefreshPackageBrowser()
{
    // The browser window may not exist, and callers such as RefreshBrowsers do not check for it
    // first.
    if (!FormNewPackageBrowser)
        return;
    TCRVPackageBrowserTree* tree = FormNewPackageBrowser->PackageBrowserTree;
    TCRVDataDictionary* dictionary = GetActiveDataDictionary();
    // Without a dictionary the tree gets null, so it keeps no pointer to the packages of a project
    // that has closed.
    tree->Packages = dictionary ? dictionary->Packages.get() : nullptr;
    tree->BuildTree();
}

// The answer goes back through the reference because this serves as the body of an OnConfirmDelete
// handler, which has no return value.
void TFormMain::AskDeleteDanglingPackageAttributes(bool& Confirmed)
{
    Confirmed =
        AskYesNo(u"The project contains attributes linked to non existing packages or non existing package "
                 u"items. Would you like to delete these attributes?"_s);
}

// Runs the repair of the links between attributes and packages, with the user deciding about links
// that lead nowhere. The two lists belong together by position: OldNames[i] became NewNames[i].
// Callers with no rename to report leave both out.
void TFormMain::RepairPackageLinks(const QStringList* NewNames, const QStringList* OldNames)
{
    TCRVDataDictionary* dictionary = GetActiveDataDictionary();
    if (!dictionary || !dictionary->Packages)
        return;
    TCRVPackages* packages = dictionary->Packages.get();
    // The question is attached for this one repair only. Both ways out below remove it again, so
    // that no later repair asks through this window.
    packages->OnConfirmDelete = [this](TCRVObject*, bool& Confirmed) {
        AskDeleteDanglingPackageAttributes(Confirmed);
    };
    try {
        packages->RepairAttributeLinks(NewNames, OldNames);
    } catch (...) {
        // Removed before the exception travels on; otherwise the handler would outlive the call.
        packages->OnConfirmDelete = nullptr;
        throw;
    }
    packages->OnConfirmDelete = nullptr;
}

// Prepares the popup menu for the node in focus: hides all the entries, then shows those that fit
// a package, an item or neither.
void TFormMain::PackageBrowserMouseDown()
{
    const QList<QAction*> items = {puPackageProperties,     puNewPackage,     puDeletePackage,
                                   puPackageitemproperties, puNewpackageitem, puDeletepackageitem};
    for (QAction* item : items)
        item->setVisible(false);
    // Placed after the hiding, so that without a project the menu has none of these entries.
    if (!GetActiveProject())
        return;
    TCRVTreeNode* node = FormNewPackageBrowser->PackageBrowserTree->FocusedNode();
    TCRVObject* object = node ? node->Obj : nullptr;
    if (dynamic_cast<TCRVPackage*>(object)) {
        for (QAction* item : {puPackageProperties, puNewPackage, puDeletePackage})
            item->setVisible(true);
    } else if (dynamic_cast<TCRVPackageItem*>(object)) {
        for (QAction* item : {puPackageitemproperties, puNewpackageitem, puDeletepackageitem})
            item->setVisible(true);
    } else {
        // Reached with no focused node as well, since a dynamic_cast of null gives null. A new
        // package needs no selection, the other commands do.
        puNewPackage->setVisible(true);
    }
}

void TFormMain::PackageBrowserDblClick()
{
    // Works for an item too: the properties branch picks the object to edit by the focused node,
    // not by the action passed in.
    PopupPackagesClick(puPackageProperties);
}

// Carries out the popup commands. It first works out the package and item in focus, then branches
// on the action. New objects are added before their editor opens and taken out again if the user
// does not confirm or the editor throws.
void TFormMain::PopupPackagesClick(QAction* Sender)
{
    TCRVDataDictionary* dictionary = GetActiveDataDictionary();
    if (!GetActiveProject() || !dictionary || !dictionary->Packages)
        return;
    TCRVPackages* packages = dictionary->Packages.get();
    TCRVPackageBrowserTree* tree = FormNewPackageBrowser->PackageBrowserTree;
    TCRVTreeNode* node = tree->FocusedNode();
    TCRVPackage* package = nullptr;
    TCRVPackageItem* item = nullptr;
    // A node with a parent is read as an item, its parent giving the package. A top node can only
    // give a package and leaves item null, which later tells the two cases apart.
    if (node && node->Parent) {
        item = dynamic_cast<TCRVPackageItem*>(node->Obj);
        package = dynamic_cast<TCRVPackage*>(node->Parent->Obj);
    } else if (node) {
        package = dynamic_cast<TCRVPackage*>(node->Obj);
    }
    if (!EditorCalls.EditAttributePackage)
        return;

    // A new item goes through the same branch as editing an existing one. This flag remembers that
    // it has to be deleted again when the editing is not confirmed.
    bool newItem = false;
    if (Sender == puNewpackageitem) {
        if (!package)
            return;
        item = package->AddNewItem();
        newItem = true;
        Sender = puPackageitemproperties;
    }
    if (Sender == puPackageProperties || Sender == puPackageitemproperties) {
        if (!package)
            return;
        // Read before the editor runs, because afterwards GetName already returns the new name and
        // the links could not be matched to the old one.
        const QString old = package->GetName();
        bool renamed = false;
        bool confirmed = false;
        try {
            // The cast gives both sides of the conditional a common pointer type; a package and an
            // item pointer have none of their own.
            confirmed = EditorCalls.EditAttributePackage(item ? static_cast<TCRVNamedObject*>(item) : package,
                                                         item ? 1 : 0, renamed);
        } catch (...) {
            if (newItem)
                package->Items->DeleteObject(item);
            RefreshPackageBrowser();
            throw;
        }
        if (confirmed) {
            RefreshPackageBrowser();
            if (renamed) {
                const QStringList newNames = {package->GetName()};
                const QStringList oldNames = {old};
                RepairPackageLinks(&newNames, &oldNames);
            } else {
                // Links are repaired even without a rename, only without a pair of names.
                RepairPackageLinks();
            }
        } else {
            if (newItem)
                package->Items->DeleteObject(item);
            RefreshPackageBrowser();
        }
    } else if (Sender == puNewPackage) {
        // Without a packages folder no package is made, so nothing has to be taken back.
        if (!EnsurePackagesFolder(*packages))
            return;
        TCRVPackage* added = AddNewPackage(*packages);
        bool renamed = false;
        bool confirmed = false;
        try {
            // The rename result is not used here: a package made a moment ago has no old name that
            // attributes could be linked to.
            confirmed = EditorCalls.EditAttributePackage(added, 0, renamed);
        } catch (...) {
            packages->PackageList->DeleteObject(added);
            RefreshPackageBrowser();
            throw;
        }
        if (!confirmed)
            packages->PackageList->DeleteObject(added);
        RefreshPackageBrowser();
    } else if (Sender == puDeletePackage) {
        // The null test comes first, so that neither the question nor GetName runs without a
        // package.
        if (!package || !AskYesNo(u"Are you sure you want to delete package "_s + u"\""_s +
                                  package->GetName() + u"\"?"_s))
            return;
        // The tree is emptied before the deletion, as its nodes would otherwise point to a deleted
        // package. It is filled again after the links are repaired.
        tree->Clear();
        packages->DeletePackage(package);
        RepairPackageLinks();
        RefreshPackageBrowser();
    } else if (Sender == puDeletepackageitem) {
        if (!package || !item ||
            !AskYesNo(u"Are you sure you want to delete package item "_s + u"\""_s + item->GetName() +
                      u"\"?"_s))
            return;
        tree->Clear();
        package->Items->DeleteObject(item);
        // The package file follows its items, as the links of the attributes do.
        package->SaveToFile();
        RepairPackageLinks();
        RefreshPackageBrowser();
    }
}

void TFormMain::mnuAttributePackagesClick()
{
    TCRVDataDictionary* dictionary = GetActiveDataDictionary();
    // The dialog opens without a project too, and then needs a target from elsewhere: the first of
    // the known target databases.
    QString target = dictionary ? dictionary->GetDBID() : QString();
    if (target.isEmpty() && TargetDatabases && TargetDatabases->Count() > 0)
        target = TargetDatabases->GetByIndex(0).ID;
    QStringList oldNames;
    QStringList newNames;
    EditorCalls.ShowPackagesDialog(target, oldNames, newNames);
    if (!GetActiveProject() || !dictionary)
        return;
    // Drops pairs whose name did not change. Going backwards keeps the positions still to be
    // visited valid after a removal. Old names A, B, C with new names A, X, C shrink to B and X.
    for (qsizetype i = oldNames.size() - 1; i >= 0; --i)
        if (i < newNames.size() && oldNames.at(i) == newNames.at(i)) {
            oldNames.removeAt(i);
            newNames.removeAt(i);
        }
    // Loaded again before the refresh and the repair, since both work on the dictionary's
    // packages.
    dictionary->Packages->LoadForTarget(dictionary->GetDBID());
    RefreshPackageBrowser();
    RepairPackageLinks(&newNames, &oldNames);
    // Sets the same diagram once more, so that the panel and command states follow the repaired
    // attributes.
    if (TCRVDiagram* diagram = GetActiveDiagram())
        CurrentDiagramChanged(diagram);
}

// Dropped on an entity, the package is inherited or copied into it as the user chooses. Dropped
// elsewhere, it becomes a new entity with copied attributes, without a question.
void TFormMain::DropPackage(TCRVPackage* Package, TDGObject* Under, const QPoint& Point)
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram || !Package)
        return;
    auto* entity = Under ? dynamic_cast<TCRVEntity*>(Under->ModelObject()) : nullptr;
    if (!entity) {
        // Declared outside the try block so that the handler can tell whether the entity was made
        // before the failure.
        TCRVEntity* made = nullptr;
        UndoList->BeginAction();
        try {
            made = static_cast<TCRVEntity*>(
                project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), diagram, Point.x(), Point.y(), -1, -1));
            QList<TCRVAttribute*> added;
            Package->AddCopiedAttributes(made, added);
            made->DoChange();
        } catch (...) {
            // The action is closed on this path too, to match BeginAction. The pointer serves as
            // the flag: false if the entity was never made, true if a later step failed.
            UndoList->EndAction(u"Add entity to diagram: "_s + (made ? made->GetName() : QString()), made);
            throw;
        }
        UndoList->EndAction(u"Add entity to diagram: "_s + made->GetName(), true);
        return;
    }
    const int answer = ShowMessageDialog(
        u"mbYes,mbNo,mbCancel"_s, u"+&Inherit,C&opy,&Cancel"_s,
        u"You're about to add attribute package \"%1\" to entity \"%2\". Inherit or copy the attributes?"_s
            .arg(Package->GetName(), entity->GetName()),
        dkQuestion);
    // Inherit answers mrYes and Copy answers mrNo; anything else leaves the entity untouched.
    if (answer != mrYes && answer != mrNo)
        return;
    // Applies to copying as well as inheriting, and comes before the undo action starts, so a
    // refusal leaves no action behind.
    if (Package->IsUsedByEntity(entity))
        throw ECRVError(u"Attribute package \"%1\" already used in this entity."_s.arg(Package->GetName()));
    RunInUndoAction(UndoList, u"apply attribute package"_s, true, [&] {
        // Must precede the adding, so that the undo list sees the entity without the new
        // attributes.
        UndoList->RecordChanged(entity, QString());
        QList<TCRVAttribute*> added;
        if (answer == mrYes)
            Package->AddLinkedAttributes(entity, added);
        else
            Package->AddCopiedAttributes(entity, added);
        // The new attributes can affect relationships, so these are repaired before the user is
        // asked about dangling ones.
        project->DataDictionary->RepairRelationships();
        AskDeleteDanglingRelationships();
        entity->DoChange();
    });
}
