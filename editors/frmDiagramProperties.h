#pragma once

// A diagram's name and description and, for a sub-diagram, which entities and subcategories it
// shows; and the routines that copy model objects onto a diagram.

#include "foundation/frmSimple.h"

#include <QList>

class QLabel;
class QTabWidget;
class QToolButton;
class TCRVDiagram;
class TCRVFilteredListBox;
class TCRVLabeledEdit;
class TCRVLabeledFilterComboBox;
class TCRVLabeledMemo;
class TCRVNamedObject;

class TFormDiagramProperties : public TFormSimple
{
    Q_OBJECT
public:
    TFormDiagramProperties(QWidget* Owner, int PageIndex, TCRVDiagram* Diagram);

    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsAddRemoveObjects;
    TCRVLabeledEdit* eDiagramName;
    TCRVLabeledMemo* memDescription;
    QWidget* Panel3;
    QToolButton* sbCheckAll;
    QToolButton* sbUncheckAll;
    QToolButton* sbCheckAllInActiveDiagram;
    QLabel* lSelected;
    QWidget* Panel2;
    QLabel* lFilter;
    TCRVLabeledFilterComboBox* cbFilter;
    QToolButton* sbFilter;
    TCRVFilteredListBox* CheckList;

    void InitializeForm() override;
    void FormShow();
    void FormCloseQuery();
    void PageControlChange();
    void sbCheckAllClick();
    void sbUncheckAllClick();
    void sbCheckAllInActiveDiagramClick();
    void sbFilterClick();
    void bHelpClick();

protected:
    void done(int Result) override;

private:
    void ApplyCheckList();
    TCRVDiagram* m_Diagram;
};

// The text of an entity or subcategory in the check list: "sales.Orders [Entity]".
QString DiagramItemText(TCRVNamedObject* Object);

// Copies the source diagram's controls of the objects the target lacks onto the target.
void AddObjectsToDiagram(const QList<TCRVNamedObject*>& Objects, TCRVDiagram* SourceDiagram,
                         TCRVDiagram* TargetDiagram);
// Copies the selected entities and subcategories of the source onto the target.
void AddSelectionToDiagram(TCRVDiagram* SourceDiagram, TCRVDiagram* TargetDiagram);

// Inside an undo action "edit diagram"; page 0 General, 1 Add/remove objects.
bool EditDiagramProperties(TCRVDiagram* Diagram, int PageIndex);
// The same with no undo action of its own.
bool EditNewDiagramProperties(TCRVDiagram* Diagram, int PageIndex);
