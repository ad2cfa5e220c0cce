#pragma once

// The order of a relationship's linked attribute pairs, one line "parent <-> child" each. The
// auto-arrange button writes its order into the pair lists at once, so Cancel keeps it.

#include "editors/zEditorForms.h"

class QListWidget;
class QPushButton;
class QToolButton;
class TCRVAttribute;
class TCRVRelationship;

class TFormArrangeLinkedAttributesOrder : public TFormObjectEditor
{
    Q_OBJECT
public:
    TFormArrangeLinkedAttributesOrder(QWidget* Owner, TCRVRelationship* Relationship,
                                      QList<TCRVAttribute*>& ParentAttributes,
                                      QList<TCRVAttribute*>& ChildAttributes);

    QListWidget* lb;
    QToolButton* sbUp;
    QToolButton* sbDown;
    QPushButton* bAutoArrange;

    void FillList();
    // Swaps the selected line with its neighbour (Step -1 up, +1 down).
    void MoveLine(int Step);
    void AutoArrange();

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    TCRVRelationship* m_Relationship;
    QList<TCRVAttribute*>& m_ParentAttributes;
    QList<TCRVAttribute*>& m_ChildAttributes;
};
