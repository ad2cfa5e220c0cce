#pragma once

// Picks the parent and the child entity of a relationship to be drawn on the current diagram;
// only the entities the diagram shows are offered.

#include "editors/zEditorForms.h"

class TCRVLabeledComboBox;

class TFormNewRelationship : public TFormObjectEditor
{
    Q_OBJECT
public:
    explicit TFormNewRelationship(QWidget* Owner);

    TCRVLabeledComboBox* cbParent;
    TCRVLabeledComboBox* cbChild;

    // 0 when no entity is chosen.
    qint32 GetParentEntityID() const;
    qint32 GetChildEntityID() const;

protected:
    void FormCloseQuery(int ModalResult) override;
};

// True on "Create", with the identifiers of the chosen entities.
bool ShowNewRelationshipDialog(qint32& ParentID, qint32& ChildID);
