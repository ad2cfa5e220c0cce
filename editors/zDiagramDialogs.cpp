#include "editors/zDiagramDialogs.h"

#include "app/zServiceCalls.h"
#include "editors/frmFilters.h"

void InstallDiagramDialogs()
{
    EditorCalls.DefineIncludeAndExcludeFilter = &DefineIncludeAndExcludeFilter;
}
