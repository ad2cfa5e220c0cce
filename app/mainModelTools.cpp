// The commands on the whole model: checking it, searching and replacing in it, switching its
// target, schemas, key indexes and data types.
#include "app/main.h"

#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagrams.h"
#include "foundation/frmCheckBoxList.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zProgress.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zModelConsts.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

// Runs the commands that act on the whole active model. Most of the real work is delegated to the
// optional function slots in EditorCalls, to the model or to the project, while the methods here
// handle prompts, progress display, undo bookkeeping and refreshing. RunModelCheck is shared by
// the check command and the target switch: it returns true on success or when there is nothing to
// check, and reports failure by throwing ECRVError, so callers that want to go on must catch it.
// Edits made object by object are recorded between BeginAction and EndAction; changes that bypass
// that recording end in ClearUndo instead.
bool TFormMain::RunModelCheck(bool ShowResult, TCRVDataDictionary* Model, bool ClearMessages,
                              bool PrefixTarget)
{
    if (!EditorCalls.CheckModel || !Model)
        return true;
    if (ClearMessages)
        FormNewMessagesList->MessagesPanel->Clear();
    TCRVDataDictionary* active = GetActiveDataDictionary();
    // The check adapts the model; the undo list is cleared only when that changed something,
    // since its older actions then hold texts from before the check.
    const QString before = Model == active ? Model->GetXML() : QString();
    const bool ok = EditorCalls.CheckModel(
        this, Model, active, ShowResult, PrefixTarget,
        [this](int Kind, const QString& Text, TCRVNamedObject* Object) {
            FormNewMessagesList->MessagesPanel->AddMessage(TCRVMessageKind(Kind), Object, Text);
        },
        [this] {
            if (aqDockingMessagesList && !aqDockingMessagesList->isVisible())
                aqDockingMessagesList->show();
        });
    if (Model == active && Model->GetXML() != before)
        ClearUndo();
    if (!ok) {
        QApplication::processEvents();
        if (aqDockingMessagesList)
            aqDockingMessagesList->show();
        throw ECRVError(u"Model contains error(s). Please correct the errors first."_s);
    }
    return true;
}

// A model with a concrete target is checked directly. A database-independent one can be checked as
// it is, or converted in a temporary copy for each DBMS the user picks, so the active model keeps
// its target.
void TFormMain::mnuCheckModelClick()
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    const bool independent = TargetTypeFromText(model->DatabaseSettings->targettype) == ttDatabaseIndependent;
    if (!independent) {
        try {
            RunModelCheck(true, model, true, false);
        } catch (const ECRVError&) {
            // The messages window shows the errors.
        }
        return;
    }
    if (!AskYesNo(
            u"Your data model is a database-independent data model. Would you like to validate the data "
            "model for a specific DBMS?"_s)) {
        RunModelCheck(true, model, true, false);
        return;
    }
    QStringList names;
    TargetDatabases->GetNames(names, true);
    QStringList chosen;
    if (!TFormCheckBoxList::SelectItems(
            u"Select target DBMS's"_s,
            u"Your model is a database-independent model. You can select the target "
            "DBMS's against which you want to do the validation."_s,
            names, chosen))
        return;
    // Answering No ends the whole run, not just this target: with A, B and C chosen, a No at B
    // leaves A checked and C untouched.
    for (const QString& name : chosen) {
        if (!AskYesNo(u"Your database-independent data model will now be validated for target DBMS \"%1\". "
                      "Continue?"_s.arg(name)))
            return;
        TCRVDataDictionary copy;
        copy.Assign(*model);
        // The new target has to be set first, because ChangeTargetDBMS is given the ID being left,
        // here still readable from the untouched source model. AdaptToTarget then works on the
        // converted copy.
        copy.SetTargetDBMS(TargetDatabases->IDFromName(name));
        copy.ChangeTargetDBMS(model->GetDBID());
        copy.AdaptToTarget();
        try {
            // Messages are not cleared, so the results of several targets collect in one list, and
            // the target prefix tells them apart. Because the copy is not the active model, the
            // undo list stays as it is. A failed check is swallowed so that the next target still
            // gets its turn.
            RunModelCheck(false, &copy, false, true);
        } catch (const ECRVError&) {
        }
        copy.Clear();
    }
}

// Serves two callers: with Report set, hits go to the messages panel; with Results given, they are
// collected for a later replace. Returns true only when the search function exists and counts at
// least one hit.
bool TFormMain::SearchModel(TCRVNamedObjectsList* Results, bool Report)
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return false;
    ShowProgress(u"Searching."_s);
    // The destructor closes the progress display on every way out, including an exception thrown
    // by the search.
    struct THide
    {
        ~THide() { HideProgress(); }
    } hide;
    QList<TCRVNamedObject*> objects;
    model->GetAllObjectsDeep(objects);
    // Stays an empty std::function when Report is false, so the search function must test it
    // before calling it.
    std::function<void(int, const QString&, TCRVNamedObject*)> report;
    if (Report)
        report = [this](int Kind, const QString& Text, TCRVNamedObject* Object) {
            FormNewMessagesList->MessagesPanel->AddMessage(TCRVMessageKind(Kind), Object, Text);
        };
    return EditorCalls.SearchModelProperties && EditorCalls.SearchModelProperties(objects, Results, report) > 0;
}

void TFormMain::mnuSearchClick()
{
    if (EditorCalls.ShowSearchAndReplace && EditorCalls.ShowSearchAndReplace(true))
        SearchModel(nullptr, true);
}

// Search, selection and replacement run in sequence, and each step can end the command. Both the
// "Nothing found" error and a cancelled result list come before BeginAction, so neither leaves an
// undo action open.
void TFormMain::mnuSearchAndReplaceClick()
{
    if (!EditorCalls.ShowSearchAndReplace || !EditorCalls.ShowSearchAndReplace(false))
        return;
    TCRVNamedObjectsList results;
    SearchModel(&results, false);
    if (results.Count() == 0)
        throw ECRVError(u"Nothing found."_s);
    if (!EditorCalls.ShowSearchResults || !EditorCalls.ShowSearchResults(results))
        return;
    ShowProgress(u"Replacing text for selected search results."_s);
    // One undo action brings back every object the replacement changed.
    UndoList->BeginAction();
    const QList<TCRVNamedObject*> hits =
        EditorCalls.SelectedSearchHits ? EditorCalls.SelectedSearchHits(results) : QList<TCRVNamedObject*>();
    // Climbs from each hit to the outermost named object below the data dictionary, since that is
    // the unit recorded for undo. With owners H, A, B, dictionary, a hit on H moves to A, then to
    // B, and B is recorded. Several hits inside one object record that object repeatedly. This
    // must happen before the replacement, while the old texts are still there.
    for (TCRVNamedObject* object : hits) {
        while (object && !dynamic_cast<TCRVDataDictionary*>(object->Owner) &&
               dynamic_cast<TCRVNamedObject*>(object->Owner))
            object = static_cast<TCRVNamedObject*>(object->Owner);
        if (object)
            UndoList->RecordChanged(object, QString());
    }
    int changed = 0;
    try {
        if (EditorCalls.ReplaceInSearchResults)
            changed = EditorCalls.ReplaceInSearchResults(results);
    } catch (...) {
        // Some texts may already have been replaced when the exception arrives, so the action is
        // closed as changed, and the error then travels on.
        UndoList->EndAction(u"replacing text"_s, true);
        HideProgress();
        throw;
    }
    UndoList->EndAction(u"replacing text"_s, changed > 0);
    HideProgress();
    if (changed > 0) {
        GetActiveProject()->RefreshAllDiagrams();
        ShowInfoMessage(u"Finished. %1 properties affected."_s.arg(changed));
    }
}

void TFormMain::mnuSwitchTargetDatabaseClick()
{
    SwitchTargetDBMS();
}

// Converts the active model in place. The undo list is cleared afterwards, so the switch can't be
// taken back with undo.
void TFormMain::SwitchTargetDBMS()
{
    TCRVProject* project = GetActiveProject();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!project || !model || !EditorCalls.SelectTargetDatabase)
        return;
    const QString chosen = EditorCalls.SelectTargetDatabase(u"Select new target DBMS"_s, true);
    if (chosen.isEmpty())
        return;
    const QString old = model->GetDBID();
    // Compared without regard to case, and thrown before anything has been modified.
    if (chosen.compare(old, Qt::CaseInsensitive) == 0)
        throw ECRVError(u"Selected target DBMS is already the current target DBMS."_s);
    QApplication::processEvents();
    // Copied now because SetTargetDBMS and the conversion follow, and the closing message needs
    // the name from before them.
    const QString oldName = model->DatabaseSettings->dbmsname;
    model->SetTargetDBMS(chosen);
    if (FormNewObjectBrowser)
        FormNewObjectBrowser->ObjectBrowserTree->Clear();
    // Takes the previous ID; the new one is already set in the model at this point.
    model->ChangeTargetDBMS(old);
    try {
        // The switch stands even if the check fails. RunModelCheck has by then brought up the
        // messages window, so the exception carries nothing more that is needed here.
        RunModelCheck(false, model, false, false);
    } catch (const ECRVError&) {
    }
    // The model's texts changed under every recorded action.
    ClearUndo();
    UpdateCommandStates();
    project->RefreshAllDiagrams();
    RefreshBrowsers();
    // Both names go into a single arg call, which fills the two placeholders at once; a percent
    // sequence inside the first name is therefore not taken for a placeholder.
    ShowInfoMessage(u"Project converted from target DBMS \"%1\" to target DBMS \"%2\"."_s.arg(
        oldName, model->DatabaseSettings->dbmsname));
}

void TFormMain::mnuManageSchemasownersClick()
{
    if (TCRVDataDictionary* model = GetActiveDataDictionary()) {
        EditorCalls.EditSchemas(model);
        RefreshBrowsers();
        GetActiveProject()->RefreshAllDiagrams();
    }
}

void TFormMain::mnuFindAndReplaceDataTypeClick()
{
    EditorCalls.FindAndReplaceDataType();
}

void TFormMain::mnuUpdateIndexesClick()
{
    UpdateKeyIndexes();
}

// Mode 2 only deletes key indexes. Other modes go through the update functions, with keep true for
// mode 0 alone. The three flags choose which kinds of key are handled.
void TFormMain::UpdateKeyIndexes()
{
    TCRVProject* project = GetActiveProject();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!project || !model || !EditorCalls.ShowUpdateKeyIndexes)
        return;
    bool pk = true, ak = true, fk = true;
    int mode = 2;
    if (!EditorCalls.ShowUpdateKeyIndexes(pk, ak, fk, mode))
        return;
    QApplication::processEvents();
    if (!AskYesNo(mode == 2
                      ? u"This option will delete indexes on keys. Do you want to continue?"_s
                      : u"This option will delete and create indexes on keys when necessary. Do you want "
                        "to continue?"_s))
        return;
    const TCRVSettingsList& templates = project->Settings->NameTemplates;
    const QString pkTemplate = templates.GetValue(u"PKINDEXNAMETEMPLATE"_s);
    const QString fkTemplate = templates.GetValue(u"FKINDEXNAMETEMPLATE"_s);
    const QString akTemplate = templates.GetValue(u"AKINDEXNAMETEMPLATE"_s);
    ShowProgress(u"Updating indexes on keys."_s);
    int added = 0, deleted = 0, updated = 0;
    const bool keep = mode == 0;
    UndoList->BeginAction();
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        // Recorded before its indexes are touched, and for every entity, whether or not anything
        // changes in it.
        UndoList->RecordChanged(entity, QString());
        if (mode == 2) {
            if (fk)
                deleted += DeleteForeignKeyIndexes(entity);
            if (ak)
                deleted += DeleteAlternateKeyIndexes(entity);
            if (pk)
                deleted += DeletePrimaryKeyIndexes(entity);
            continue;
        }
        if (fk)
            UpdateForeignKeyIndexes(entity, added, deleted, fkTemplate, keep, updated);
        if (ak)
            UpdateAlternateKeyIndexes(entity, added, deleted, akTemplate, keep, updated);
        if (pk)
            UpdatePrimaryKeyIndex(entity, added, deleted, pkTemplate, keep, updated);
    }
    // A run that altered nothing is closed as unchanged: 0 added, 2 deleted and 0 updated gives
    // true, three zeros give false.
    UndoList->EndAction(u"updating indexes on keys"_s, added + deleted + updated > 0);
    HideProgress();
    RefreshBrowsers();
    if (mode == 2)
        ShowInfoMessage(u"Indexes on keys have been updated: %1 indexes deleted."_s.arg(deleted));
    else
        ShowInfoMessage(
            u"Indexes on keys have been updated: %1 indexes added, %2 indexes deleted and %3 indexes "
            "updated."_s.arg(added)
                .arg(deleted)
                .arg(updated));
}

// Does nothing unless the object behind the popup menu is an entity.
void TFormMain::ShowTableSQL(int Kind)
{
    auto* entity = PopupObject ? dynamic_cast<TCRVEntity*>(PopupObject->ModelObject()) : nullptr;
    if (!entity)
        return;
    static const char* const captions[] = {"SQL for Select", "SQL for Insert", "SQL for Update"};
    // The edited text is not kept.
    EditTextWithCaption(entity->GetDMLStatementText(Kind), QLatin1String(captions[qBound(0, Kind, 2)]));
}

// The EditorCalls slots are tested once, when this runs, so they must be filled beforehand; a slot
// set later leaves its menu item unconnected.
void TFormMain::ConnectModelToolCommands()
{
    Connect(puTableSQLSelect, [this] { ShowTableSQL(0); });
    Connect(puTableSQLInsert, [this] { ShowTableSQL(1); });
    Connect(puTableSQLUpdate, [this] { ShowTableSQL(2); });
    const struct
    {
        QAction* Item;
        bool Available;
        void (TFormMain::*Handler)();
    } forwards[] = {
        {mnuSearchreplacenames, bool(EditorCalls.ShowNamingTool), &TFormMain::mnuSearchreplacenamesClick},
        {mnuHiddenAttributes, bool(EditorCalls.ShowHiddenAttributesDialog), &TFormMain::mnuHiddenAttributesClick},
        {mnuShowHideRelationships, bool(EditorCalls.ShowHiddenRelationshipsDialog),
         &TFormMain::mnuShowHideRelationshipsClick},
    };
    // Items that already have a command are skipped, so they don't get a second handler. The
    // handler is captured by value because the table is a local that is gone by the time the item
    // is clicked.
    for (const auto& forward : forwards)
        if (forward.Available && !IsCommandAvailable(forward.Item))
            Connect(forward.Item, [this, handler = forward.Handler] { (this->*handler)(); });
    if (EditorCalls.ApplyNameTemplatesDialog)
        for (QAction* item : mnuApplynametemplates->actions())
            if (!IsCommandAvailable(item))
                Connect(item, [this, item] { mnuApplyNameTemplateClick(item); });
}

// Calls its slot without a test, relying on ConnectModelToolCommands to connect it only when the
// slot is filled. The next two handlers rely on the same.
void TFormMain::mnuSearchreplacenamesClick()
{
    EditorCalls.ShowNamingTool();
}

void TFormMain::mnuHiddenAttributesClick()
{
    EditorCalls.ShowHiddenAttributesDialog();
}

void TFormMain::mnuShowHideRelationshipsClick()
{
    EditorCalls.ShowHiddenRelationshipsDialog();
}

// Turns the clicked item into its template key by comparing action pointers; an item absent from
// the table does nothing.
void TFormMain::mnuApplyNameTemplateClick(QAction* Item)
{
    const struct
    {
        QAction* Item;
        const char* Key;
    } keys[] = {
        {mnuApplyNameTemplatePrimarykey, "PKCONNAMETEMPLATE"},
        {mnuApplyNameTemplateForeignkey, "FKCONNAMETEMPLATE"},
        {mnuApplyNameTemplateNotnullconstraints, "NOTNULLCONNAMETEMPLATE"},
        {mnuApplyNameTemplateDefaultconstraints, "DEFAULTCONNAMETEMPLATE"},
        {mnuApplyNameTemplateUniqueconstraints, "TUCONNAMETEMPLATE"},
        {mnuApplyNameTemplateChecktableconstraints, "TCCONNAMETEMPLATE"},
        {mnuApplyNameTemplateCheckcolumnconstraints, "CCONNAMETEMPLATE"},
        {mnuApplyNameTemplateRelationshipnames, "RELNAMETEMPLATE"},
    };
    for (const auto& key : keys)
        if (key.Item == Item)
            EditorCalls.ApplyNameTemplatesDialog(QLatin1String(key.Key));
}

// Puts the given dictionary into the project by writing it to XML together with the project's
// current settings and diagrams, then loading that text back. The given object is only read from
// here, and its ownership is not taken over.
void TFormMain::ReplaceModel(TCRVDataDictionary* DataDictionary)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !DataDictionary)
        return;
    // Both callbacks are detached so that the load can't call them while the old objects are being
    // removed.
    const auto removed = std::exchange(project->OnObjectRemoved, nullptr);
    const auto progress = std::exchange(project->OnProgress, nullptr);
    // Reads the dictionary pointer from the project at the time of the call, so the undo list gets
    // whichever dictionary the project holds after the load. It runs on failure too; otherwise the
    // project would stay without callbacks and the undo list without a dictionary.
    const auto attach = [&] {
        project->OnObjectRemoved = removed;
        project->OnProgress = progress;
        UndoList->DataDictionary = project->DataDictionary.get();
    };
    UndoList->DataDictionary = nullptr;
    // Messages are added with pointers to model objects, so they have to go before the load clears
    // those objects.
    FormNewMessagesList->MessagesPanel->Clear();
    ClearBrowsers();
    // Composed before the load clears the project's own model and diagrams.
    const QString xml = TrimXMLText(
        ComposeVersionXML(nullptr, project->Settings.get(), DataDictionary, project->Diagrams.get()));
    try {
        project->LoadFromVersionXML(xml, false);
    } catch (...) {
        attach();
        throw;
    }
    attach();
}

// Fills in the project's relationship name template only where a relationship has none, leaving
// individually set templates alone.
void TFormMain::SetDefaultRelationshipNameTemplates(TCRVDataDictionary* DataDictionary)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !DataDictionary)
        return;
    const QString name = project->Settings->NameTemplates.GetValue(u"RELNAMETEMPLATE"_s);
    QList<TCRVRelationship*> relationships;
    DataDictionary->GetRelationships(relationships);
    for (TCRVRelationship* relationship : relationships)
        if (relationship->NameTemplate().isEmpty())
            relationship->SetNameTemplate(name);
}

void TFormMain::mnuSmartrelationshipfinderClick()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    QList<TCRVRelationship*> before;
    dictionary->GetRelationships(before);
    QString message;
    EditorCalls.FindSmartRelationships(dictionary, message);
    if (!message.isEmpty()) {
        ShowInfoMessage(u"Smart Relationship Finder did not find \"new\" potential relationships."_s);
        return;
    }
    QList<TCRVRelationship*> after;
    dictionary->GetRelationships(after);
    // New relationships are detected by count alone: 5 before and 7 after goes on, while equal
    // counts end the command with nothing refreshed.
    if (after.size() == before.size())
        return;
    // The new relationships came in outside any undo action, so no older step may undo past them.
    ClearUndo();
    TIntegersList placed;
    // Placement on the main diagram comes first, because the synchronization that follows works
    // from that diagram.
    project->AddUnplacedObjectsToDiagram(project->Diagrams->GetMainDiagram(), placed);
    project->Diagrams->SynchronizeWithMainDiagram();
    project->RefreshAllDiagrams();
    RefreshBrowsers();
    UpdateCommandStates();
}
