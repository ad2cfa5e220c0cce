/*
 * Connects the main window's slots to the model tools, adapting arguments where the two sides
 * differ. The search slots work together through SearchSettings: searching and replacing take
 * their text and options from there and not from the caller, while the result list travels between
 * them as a parameter. The wrappers keep no state of their own, so each call sees the settings and
 * the active project as they are at that moment.
 */
#include "editors/zModelTools.h"

#include "app/zServiceCalls.h"
#include "editors/frmListResults.h"
#include "editors/frmModelCheck.h"
#include "editors/frmReplaceDatatype.h"
#include "editors/frmSchema.h"
#include "editors/frmSearchAndReplace.h"
#include "editors/frmSortAttributes.h"
#include "editors/frmUpdateKeyIndexes.h"
#include "editors/zSearchReplace.h"
#include "model/zDataDictionary.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QApplication>
#include <QCheckBox>

void InstallModelTools()
{
    EditorCalls.CheckModel = [](QWidget* Owner, TCRVDataDictionary* Model, TCRVDataDictionary* Reference,
                                bool ShowResult, bool PrefixTarget,
                                const std::function<void(int, const QString&, TCRVNamedObject*)>& OnMessage,
                                const std::function<void()>& OnErrors) {
        TFormModelCheck form(Owner);
        form.PrefixTargetName = PrefixTarget;
        // The handler is set only if the caller gave one, since a wrapper around an empty function
        // would look set and throw when called. It also reorders the arguments, text before item,
        // and drops the sender.
        if (OnMessage)
            form.OnMessage = [OnMessage](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                         const QString& Text) { OnMessage(Kind, Text, Item); };
        if (OnErrors)
            form.OnErrors = [OnErrors](TFormModelCheck*) { OnErrors(); };
        return form.CheckModel(ShowResult, Model, Reference);
    };
    EditorCalls.ShowSearchAndReplace = [](bool SearchOnly) { return ShowSearchAndReplace(SearchOnly); };
    EditorCalls.ShowSearchResults = [](TCRVNamedObjectsList& Results) { return ShowSearchResults(Results); };
    EditorCalls.SearchModelProperties = [](const QList<TCRVNamedObject*>& Objects, TCRVNamedObjectsList* Results,
                                           const std::function<void(int, const QString&, TCRVNamedObject*)>& OnFound) {
        // Stays empty without OnFound, so that the search can tell there is nobody to report to.
        TSearchFoundEvent report;
        if (OnFound)
            report = [OnFound](TCRVObject*, int Kind, const QString& Text, TCRVNamedObject* Object) {
                OnFound(Kind, Text, Object);
            };
        QStringList keys;
        // Splitting an empty setting yields one empty key, and "a,,b" yields one in the middle;
        // both are skipped, leaving no keys and a, b.
        for (const QString& key : SearchSettings.SelectedScopeKeys.split(u','))
            if (!key.isEmpty())
                keys << key;
        return SearchModelProperties(SearchSettings.LastSearchText, SearchSettings.SearchCaseSensitive,
                                     SearchSettings.SearchWholeWords, report, Results, Objects, keys,
                                     SearchSettings.SearchRegularExpression);
    };
    EditorCalls.SelectedSearchHits = [](TCRVNamedObjectsList& Results) {
        QList<TCRVNamedObject*> objects;
        // Items of other types, unticked hits and hits without an object are passed over. The
        // order of the results is kept, and an object with two ticked hits is listed twice.
        for (TCRVNamedObject* item : Results.Items())
            if (auto* hit = dynamic_cast<TCRVSearchReplaceObject*>(item);
                hit && hit->Selected && hit->FoundObject)
                objects.append(hit->FoundObject);
        return objects;
    };
    EditorCalls.ReplaceInSearchResults = [](TCRVNamedObjectsList& Results) {
        // The options are read again here, so settings changed since the search apply to the
        // replacement.
        return ReplaceInSearchResults(SearchSettings.LastSearchText, SearchSettings.LastReplaceText,
                                      SearchSettings.SearchCaseSensitive, Results,
                                      SearchSettings.SearchRegularExpression, SearchSettings.SearchWholeWords);
    };
    EditorCalls.FindAndReplaceDataType = [] { FindAndReplaceDataType(); };
    EditorCalls.EditSchemas = [](TCRVDataDictionary* DataDictionary) { EditSchemas(DataDictionary); };
    EditorCalls.SortAttributesOfEntities = [](TCRVDataDictionary* DataDictionary) {
        // A null dictionary gives false before its items are touched.
        return DataDictionary && SortAttributesOfEntities(DataDictionary->Items());
    };
    EditorCalls.ShowUpdateKeyIndexes = [](bool& PK, bool& AK, bool& FK, int& Mode) {
        TFormUpdateKeyIndexes form(QApplication::activeWindow());
        TCRVProject* project = GetActiveProject();
        // This is a pointer into the active project's settings, not a copy; without a project it
        // is null.
        form.NameTemplates = project ? &project->Settings->NameTemplates : nullptr;
        if (form.exec() != mrOk)
            return false;
        // The caller's four variables are written only after OK, so a cancelled dialog leaves them
        // as they were.
        PK = form.chPK->isChecked();
        AK = form.chAK->isChecked();
        FK = form.chFK->isChecked();
        Mode = form.GetUpdateMode();
        return true;
    };
}
