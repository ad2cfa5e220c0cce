/*
 * Fills three EditorCalls slots with the dialog functions, and turns an ECRVError thrown by a save
 * step into a message and a false result.
 */
#include "editors/zLayoutAndPrint.h"

#include "app/zServiceCalls.h"
#include "editors/frmAutoLayout.h"
#include "editors/frmPageSettings.h"
#include "editors/frmPrintPreview.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"

void InstallLayoutAndPrintDialogs()
{
    EditorCalls.ShowPrintPreview = &ShowPrintPreview;
    EditorCalls.ShowPageSetup = &ShowPageSetup;
    EditorCalls.ShowAutoLayoutDialog = &ShowAutoLayoutDialog;
}

bool SavedOrRefused(const std::function<void()>& Save)
{
    try {
        // Exceptions of other types pass on to the caller.
        Save();
    } catch (const ECRVError& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
    return true;
}
