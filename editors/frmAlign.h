#pragma once

// Lines up the selected shapes of the current diagram by their sides or centres.

#include "foundation/frmSimple.h"

class QButtonGroup;
class QGroupBox;

class TFormAlign : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormAlign(QWidget* Owner);

    QGroupBox* rgHorizontal;
    QGroupBox* rgVertical;
    QButtonGroup* HorizontalChoice;
    QButtonGroup* VerticalChoice;

    int HorizontalMode() const;
    int VerticalMode() const;
};

void ShowAlignDialog();
