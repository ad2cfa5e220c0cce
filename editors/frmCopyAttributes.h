#pragma once

// Copies chosen attributes of one entity into any number of entities in one undo step.

#include "editors/zEditorForms.h"

class QLabel;
class QListWidget;
class TCRVEntity;

class TFormCopyAttributes : public TFormObjectEditor
{
    Q_OBJECT
public:
    TFormCopyAttributes(QWidget* Owner, TCRVEntity* Entity);

    QWidget* Panel2;
    QLabel* Label1;
    QListWidget* lbAttributes;
    QLabel* Label2;
    QListWidget* lbEntities;

    void InitializeForm() override;
    void FormShow();
    void bHelpClick();

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    void CopyAttributes();
    TCRVEntity* m_Entity;
};

// True when the dialog closed with its Copy button.
bool CopyAttributesToEntities(TCRVEntity* Entity);
