#pragma once

// A subcategory's name, note and to-do text; its parent and child entities are buttons that open
// their editors on top of this dialog.

#include "editors/zEditorForms.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCRVConnection;
class TCRVNamedObject;
class TCRVSubCategory;

class TFormSubCategory : public TFormObjectEditor
{
    Q_OBJECT
public:
    TFormSubCategory(QWidget* Owner, TCRVSubCategory* SubCategory);

    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsNote;
    QWidget* tsToDo;
    QLabel* lSubcategoryName;
    QLineEdit* eSubcategoryName;
    QGroupBox* gpParent;
    QGroupBox* gpChildren;
    QPlainTextEdit* memNote;
    QPlainTextEdit* memToDo;
    // The object buttons, parent first.
    QList<QPushButton*> ObjectButtons;

    void InitializeForm() override;
    // The one connection to the parent; throws ECRVError when there is not exactly one.
    TCRVConnection* ParentConnection() const;
    void FormShow();
    void PageControlChange();

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    QPushButton* AddObjectButton(QGroupBox* Box, TCRVNamedObject* Object,
                                 const QList<TCRVNamedObject*>& Duplicates);
    TCRVSubCategory* m_SubCategory;
};

// True on OK; the refusal of a corrupt subcategory leaves through here.
bool EditSubCategory(TCRVSubCategory* SubCategory);
