#pragma once

// A stamp's name and which of its items it shows, in which order.

#include "editors/zAttributesSelector.h"
#include "editors/zEditorForms.h"

class QLabel;
class QLineEdit;
class TCRVStamp;

class TFormStampProperties : public TFormObjectEditor
{
    Q_OBJECT
public:
    TFormStampProperties(QWidget* Owner, TCRVStamp* Stamp);

    QWidget* Panel2;
    QLabel* lName;
    QLineEdit* eName;
    TCRVAttributeDualListBox* DualList;

    void InitializeForm() override;
    void FormShow();

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    TCRVStamp* m_Stamp;
};

// True on OK.
bool EditStampProperties(TCRVStamp* Stamp);
