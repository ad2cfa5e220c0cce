#include "editors/zDiagramDialogs.h"

#include "app/zServiceCalls.h"
#include "editors/frmAttributeColorSettings.h"
#include "editors/frmFilters.h"

void InstallDiagramDialogs()
{
    EditorCalls.DefineIncludeAndExcludeFilter = &DefineIncludeAndExcludeFilter;
    EditorCalls.ShowAttributeColorSettings = &ShowAttributeColorSettings;
}
