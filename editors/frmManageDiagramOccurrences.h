#pragma once

// On which diagrams a model object is shown; the main diagram always shows it.

#include "foundation/frmSTDDialog.h"

class QListWidget;
class TCRVNamedObject;
class TCRVDiagrams;

class TFormManageOccurrencesInDiagrams : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormManageOccurrencesInDiagrams(QWidget* Owner, TCRVNamedObject* Object, TCRVDiagrams* Diagrams);

    QListWidget* lb;

    void LoadSettings() override;
    // The names of the ticked diagrams, in list order.
    QStringList CheckedNames() const;

private:
    TCRVNamedObject* m_Object;
    TCRVDiagrams* m_Diagrams;
};

// On OK appends the names of the ticked diagrams to DiagramNames.
bool ShowManageDiagramOccurrencesDialog(TCRVNamedObject* Object, QStringList& DiagramNames);
