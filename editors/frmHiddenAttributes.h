#pragma once

// The project's rules that hide attributes on diagrams, one name match a line.

#include "foundation/frmSTDDialog.h"

class QPlainTextEdit;

class TFormHiddenAttributes : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormHiddenAttributes(QWidget* Owner, QStringList* Rules);

    QPlainTextEdit* memHiddenAttributes;
    bool Changed = false;

    void LoadSettings() override;
    void SaveSettings() override;
    void AfterShow() override;

private:
    QStringList* m_Rules;
};

bool ShowHiddenAttributesDialog();
