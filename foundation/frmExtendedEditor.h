#pragma once

#include "foundation/frmSTD.h"

class TCRVEditor;

// A dialog holding one code editor with its toolbar. The caller sets the title and the text,
// applies the editor settings, shows it modally and takes the text back on OK.
class TFormExtendedEditor : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormExtendedEditor(QWidget* Owner = nullptr);

    TCRVEditor* Editor = nullptr;
};
