/*
 * Passes each call straight on to the form's own functions.
 */
#include "foundation/zProgress.h"

#include "foundation/frmProgress.h"

void ShowProgress(const QString& Text)
{
    ShowProgressForm(Text);
}

void HideProgress()
{
    HideProgressForm();
}
