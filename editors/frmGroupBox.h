#pragma once

// The caption of a group box. When the group box's name does not pass the model's name checks,
// OK renames it to a free "name_N".

#include "editors/zEditorForms.h"

#include <functional>

class QLineEdit;
class TCRVGroupbox;

class TformGroupBox : public TFormObjectEditor
{
    Q_OBJECT
public:
    TformGroupBox(QWidget* Owner, TCRVGroupbox* GroupBox);

    QLineEdit* eCaption;

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    TCRVGroupbox* m_GroupBox;
};

bool EditGroupBox(TCRVGroupbox* GroupBox);

// Where the search for a free name suffix starts (0 to 999); random unless a test sets it.
inline std::function<int()> GroupBoxNameNumber;
// The group box's name when it passes the model's name checks, otherwise the first of
// name_N, name_N+1, ... (from GroupBoxNameNumber, wrapping at 1000, then counting on) that does.
QString MakeGroupBoxNameValid(TCRVGroupbox* GroupBox);
