/*
 * Turns the base dialog into one of border style bsDialog and adds an empty content panel inside
 * Panel1.
 */
#include "foundation/frmSTDDialog.h"

#include <QLayout>

TFormSTDDialog::TFormSTDDialog(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(QStringLiteral("FormSTDDialog"));
    setWindowTitle(QStringLiteral("FormSTDDialog"));
    SetBorderStyle(bsDialog);
    pMain = new QWidget(Panel1);
    pMain->setObjectName(QStringLiteral("pMain"));
    Panel1->layout()->addWidget(pMain);
}
