/*
 * Fills the slots through which other code opens the model-wide dialogs, so it has to run before
 * the first of those calls.
 */
#include "editors/zModelEditors.h"

#include "app/zServiceCalls.h"
#include "editors/frmApplyNameTemplates.h"
#include "editors/frmChangeCase.h"
#include "editors/frmDiagramProperties.h"
#include "editors/frmGrid.h"
#include "editors/frmPackages.h"
#include "editors/frmProjectOptions.h"
#include "editors/frmQueryBuilder.h"
#include "editors/frmToDoList.h"

void InstallModelEditors()
{
    EditorCalls.EditProjectProperties = [] { EditProjectProperties(); };
    EditorCalls.ApplyNameTemplatesDialog = [](const QString& Key) { ApplyNameTemplatesDialog(Key); };
    EditorCalls.ShowNamingTool = [] { ShowNamingTool(); };
    EditorCalls.ShowToDoList = ShowToDoList;
    EditorCalls.EditDiagramProperties = EditDiagramProperties;
    // The slot takes only the diagram; the second argument is fixed at 0 here.
    EditorCalls.EditNewDiagramProperties = [](TCRVDiagram* Diagram) { return EditNewDiagramProperties(Diagram, 0); };
    EditorCalls.AddSelectionToDiagram = AddSelectionToDiagram;
    EditorCalls.EditGridObjects = [](TCRVDataDictionary* Dictionary, int Kind, int ID, bool New) {
        return EditGridObjects(Dictionary, Kind, ID, New);
    };
    EditorCalls.EditAttributePackage = EditAttributePackage;
    EditorCalls.ShowPackagesDialog = ShowPackagesDialog;
    // This slot stands outside EditorCalls. The widget it receives is ignored, and SQL is passed
    // on by reference, so the builder can change the caller's text.
    QueryBuilderCall = [](QWidget*, QString& SQL) { return ShowQueryBuilder(SQL); };
}
