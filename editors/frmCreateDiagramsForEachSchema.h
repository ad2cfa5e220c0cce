#pragma once

// Confirms the diagrams per schema of the open model: those to create, to update and those that
// stand for no schema.

#include "editors/zCreateDiagramsForEachSchema.h"
#include "foundation/frmSTDDialog.h"

class QCheckBox;
class QLabel;
class QListWidget;

class TFormCreateDiagramsForEachSchema : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormCreateDiagramsForEachSchema(QWidget* Owner, const TSchemaDiagramPlan& Plan);

    QLabel* lInfo;
    QListWidget* lbNewDiagrams;
    QListWidget* lbDiagramsToUpdate;
    QListWidget* lbDiagramsToDelete;
    QCheckBox* chRenameDiagrams;
    QCheckBox* chDeleteNonLinkedDiagrams;
};

// The main window's command on the active project: shown, then run without layout.
void ShowCreateDiagramsForEachSchemaDialog();
