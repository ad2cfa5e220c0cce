#include "editors/zDiagramDialogs.h"

#include "app/zServiceCalls.h"
#include "editors/frmAlign.h"
#include "editors/frmAttributeColorSettings.h"
#include "editors/frmHiddenAttributes.h"
#include "editors/frmHiddenRelationships.h"
#include "editors/frmManageDiagramOccurrences.h"
#include "editors/frmShowHideEntityAttributes.h"
#include "editors/frmFilters.h"

void InstallDiagramDialogs()
{
    EditorCalls.DefineIncludeAndExcludeFilter = &DefineIncludeAndExcludeFilter;
    EditorCalls.ShowAttributeColorSettings = &ShowAttributeColorSettings;
    EditorCalls.ShowAlignDialog = &ShowAlignDialog;
    EditorCalls.ShowHiddenAttributesDialog = [] { ShowHiddenAttributesDialog(); };
    EditorCalls.ShowHiddenRelationshipsDialog = &ShowHiddenRelationshipsDialog;
    EditorCalls.ShowManageDiagramOccurrencesDialog = &ShowManageDiagramOccurrencesDialog;
    EditorCalls.ShowEntityAttributesVisibilityDialog = &ShowEntityAttributesVisibilityDialog;
}
