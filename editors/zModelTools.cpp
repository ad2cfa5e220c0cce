#include "editors/zModelTools.h"

#include "app/zServiceCalls.h"
#include "editors/frmListResults.h"
#include "editors/frmModelCheck.h"
#include "editors/frmReplaceDatatype.h"
#include "editors/frmSchema.h"
#include "editors/frmSearchAndReplace.h"
#include "editors/frmSortAttributes.h"
#include "editors/frmUpdateKeyIndexes.h"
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
        if (OnMessage)
            form.OnMessage = [OnMessage](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                         const QString& Text) { OnMessage(Kind, Text, Item); };
        if (OnErrors)
            form.OnErrors = [OnErrors](TFormModelCheck*) { OnErrors(); };
        return form.CheckModel(ShowResult, Model, Reference);
    };
    EditorCalls.ShowSearchAndReplace = [](bool SearchOnly) { return ShowSearchAndReplace(SearchOnly); };
    EditorCalls.ShowSearchResults = [](TCRVNamedObjectsList& Results) { return ShowSearchResults(Results); };
    EditorCalls.FindAndReplaceDataType = [] { FindAndReplaceDataType(); };
    EditorCalls.EditSchemas = [](TCRVDataDictionary* DataDictionary) { EditSchemas(DataDictionary); };
    EditorCalls.SortAttributesOfEntities = [](TCRVDataDictionary* DataDictionary) {
        return DataDictionary && SortAttributesOfEntities(DataDictionary->Items());
    };
    EditorCalls.ShowUpdateKeyIndexes = [](bool& PK, bool& AK, bool& FK, int& Mode) {
        TFormUpdateKeyIndexes form(QApplication::activeWindow());
        TCRVProject* project = GetActiveProject();
        form.NameTemplates = project ? &project->Settings->NameTemplates : nullptr;
        if (form.exec() != mrOk)
            return false;
        PK = form.chPK->isChecked();
        AK = form.chAK->isChecked();
        FK = form.chFK->isChecked();
        Mode = form.GetUpdateMode();
        return true;
    };
}
