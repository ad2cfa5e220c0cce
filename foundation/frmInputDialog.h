#pragma once

#include "foundation/frmSimple.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The one-line prompt: a question over an edit box, or over a combo box of choices.
class TFormInputDialog : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormInputDialog(QWidget* Owner = nullptr);
    // The form that offers Choices in the combo box in place of the edit box.
    TFormInputDialog(QWidget* Owner, const QStringList& Choices);

    QWidget* Panel2;
    QLabel* lQuestion;
    QLineEdit* eAnswer;
    QLabel* lInfo;
    QComboBox* cbAnswer;
    void FormShow();
};
