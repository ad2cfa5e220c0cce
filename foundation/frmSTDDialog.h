#pragma once

#include "foundation/frmSTD.h"

// The plain dialog of TFormSTD: its controls go on pMain.
class TFormSTDDialog : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormSTDDialog(QWidget* Owner = nullptr);
    QWidget* pMain;
};
