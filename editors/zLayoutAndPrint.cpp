#include "editors/zLayoutAndPrint.h"

#include "app/zServiceCalls.h"
#include "editors/frmPageSettings.h"
#include "editors/frmPrintPreview.h"

void InstallLayoutAndPrintDialogs()
{
    EditorCalls.ShowPrintPreview = &ShowPrintPreview;
    EditorCalls.ShowPageSetup = &ShowPageSetup;
}
