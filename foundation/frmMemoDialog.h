#pragma once

#include "foundation/frmSTD.h"

class QPlainTextEdit;

// A text editor dialog.
class TFormMemoDialog : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormMemoDialog(QWidget* Owner = nullptr);
    QWidget* Panel2;
    QPlainTextEdit* memText;
    void FormShow();
};

// Result gets Text edited in the editor dialog when it closes with OK, else Text unchanged.
void EditTextInMemoDialog(const QString& Text, QString& Result);
