/*
 * Declares the dialog for one relationship and the function that runs it; the widgets are public,
 * while the edited relationship and the state needed to compare and guard are private.
 */
#pragma once

// The relationship editor: the relationship changes only on OK, after every check has passed.

#include "editors/zEditorForms.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TCRVEntity;
class TCRVLinkedAttributesPanel;
class TCRVRelationship;
class TCRVRelationshipExample;

class TFormRelationship : public TFormObjectEditor
{
    Q_OBJECT
public:
    TFormRelationship(QWidget* Owner, bool HideLinkedAttributes, int FirstPage, TCRVRelationship* Relationship);

    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsLinkedAttributes;
    QWidget* tsConstraintOptions;
    QWidget* tsNoteComment;
    QWidget* tsToDo;
    QComboBox* cbRelationshipName;
    QLineEdit* eRelationshipName;
    QComboBox* cbFKConstraintName;
    QLineEdit* eFKConstraintName;
    QLineEdit* eFromPhrase;
    QLineEdit* eToPhrase;
    QGroupBox* rgCardinality;
    QButtonGroup* CardinalityButtons;
    QComboBox* cbRelationshipType;
    QCheckBox* chMandatoryParent;
    TCRVRelationshipExample* pExample;
    QGroupBox* gpIntegrity;
    QComboBox* cbOnDelete;
    QComboBox* cbOnUpdate;
    QPushButton* bArrangeOrder;
    TCRVLinkedAttributesPanel* LinkedAttributes;
    QPlainTextEdit* memConstraintOptions;
    QPlainTextEdit* memNote;
    QPlainTextEdit* memToDo;

    void InitializeForm() override;
    // Throws ECRVError before anything is written when a check fails.
    void ValidateAndStore();
    // Must run after any change to type, cardinality, mandatory flag or phrases, since it also
    // redraws the example.
    void MandatoryRule();
    void RefreshNames();
    void PageControlChange();

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    bool IsSubCategory() const;
    // Not owned: the form never deletes the relationship or its entities, so they must outlive it.
    TCRVRelationship* m_Relationship;
    TCRVEntity* m_Parent;
    TCRVEntity* m_Child;
    bool m_HideLinkedAttributes;
    // Type and mandatory flag at filling time, kept to detect a change on OK.
    quint8 m_InitialType = 0;
    bool m_InitialMandatory = false;
    // True while InitializeForm fills the controls; RefreshNames and MandatoryRule do nothing
    // meanwhile.
    bool m_Filling = false;
};

bool EditRelationship(TCRVRelationship* Relationship, int FirstPage, int HideLinkedAttributes);
