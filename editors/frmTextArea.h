#pragma once

// The name and text of a text area; the text is edited in the font, wrapping and alignment the
// current diagram shows it with.

#include "editors/zEditorForms.h"

class QLineEdit;
class QPlainTextEdit;
class TCRVTextArea;

class TFormTextArea : public TFormObjectEditor
{
    Q_OBJECT
public:
    TFormTextArea(QWidget* Owner, TCRVTextArea* TextArea);

    QLineEdit* eName;
    QPlainTextEdit* memText;

protected:
    void FormCloseQuery(int ModalResult) override;

private:
    TCRVTextArea* m_TextArea;
};

bool EditTextArea(TCRVTextArea* TextArea);
