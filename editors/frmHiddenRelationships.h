#pragma once

// Which relationship lines of the active diagram are shown.

#include "foundation/frmSTDDialog.h"
#include "foundation/zGrid.h"
#include "model/zNamedObject.h"

class QPushButton;
class TCRVDiagram;

// Only the tick column is edited in place.
class TCRVHiddenRelationshipsGrid : public TCRVGrid
{
    Q_OBJECT
public:
    explicit TCRVHiddenRelationshipsGrid(QWidget* Owner = nullptr);
};

class TFormHiddenRelationships : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormHiddenRelationships(QWidget* Owner, TCRVDiagram* Diagram);

    TCRVHiddenRelationshipsGrid* Grid;
    QPushButton* sbCheckAll;
    QPushButton* sbUncheckAll;
    TCRVNamedObjectsList Rows;

    void LoadSettings() override;
    void SaveSettings() override;
    void SetAllSelected(bool Value);

private:
    TCRVDiagram* m_Diagram;
    int m_SortColumn = -1;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
};

void ShowHiddenRelationshipsDialog();
