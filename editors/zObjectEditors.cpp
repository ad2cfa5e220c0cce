/*
 * Fills the slots for the entity, relationship and other object editors, mostly with the functions
 * themselves and with lambdas where the arguments or result need adapting.
 */
#include "editors/zObjectEditors.h"

#include "app/zMainWindowCalls.h"
#include "app/zServiceCalls.h"
#include "editors/frmCopyAttributes.h"
#include "editors/frmEntity.h"
#include "editors/frmRelationship.h"
#include "editors/frmSelectTarget.h"
#include "editors/frmStampProperties.h"
#include "editors/frmSubCategory.h"

void InstallObjectEditors()
{
    // TargetDatabases is read at the time of the call, not when the slot is filled.
    EditorCalls.SelectTargetDatabase = [](const QString& Caption, bool TargetsOnly) {
        return SelectTargetDatabase(Caption, TargetsOnly, TargetDatabases);
    };
    EditorCalls.EditStampProperties = EditStampProperties;
    EditorCalls.EditSubCategory = EditSubCategory;
    EditorCalls.EditEntity = EditEntity;
    EditorCalls.EditRelationship = EditRelationship;
    EditorCalls.CopyAttributesToEntities = [](TCRVEntity* Entity) { CopyAttributesToEntities(Entity); };
}
