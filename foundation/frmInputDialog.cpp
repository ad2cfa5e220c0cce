/*
 * Builds a one-line prompt that holds both an edit box and an editable combo box and shows one of
 * them. The constructor with choices runs the plain one first, then swaps the two. FormShow runs
 * through OnShow, once texts and font are set, to stack the rows and focus the visible field.
 */
#include "foundation/frmInputDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TFormInputDialog::TFormInputDialog(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(QStringLiteral("FormInputDialog"));
    setWindowTitle(QString());
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    resize(433, 147);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    lInfo = new QLabel(Panel2);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->move(16, 16);
    lQuestion = new QLabel(Panel2);
    lQuestion->setObjectName(QStringLiteral("lQuestion"));
    lQuestion->move(16, 48);
    eAnswer = new QLineEdit(Panel2);
    eAnswer->setObjectName(QStringLiteral("eAnswer"));
    eAnswer->setGeometry(16, 64, 393, 21);
    cbAnswer = new QComboBox(Panel2);
    cbAnswer->setObjectName(QStringLiteral("cbAnswer"));
    cbAnswer->setEditable(true);
    cbAnswer->setInsertPolicy(QComboBox::NoInsert);
    cbAnswer->hide();
    lQuestion->setBuddy(eAnswer);
    bHelp->hide();
    OnShow = [this] { FormShow(); };
}

TFormInputDialog::TFormInputDialog(QWidget* Owner, const QStringList& Choices) : TFormInputDialog(Owner)
{
    // The combo box takes the edit's place and width but keeps its own natural height.
    cbAnswer->setGeometry(eAnswer->x(), eAnswer->y(), eAnswer->width(), cbAnswer->sizeHint().height());
    cbAnswer->addItems(Choices);
    // Like a new combo box of the platform: items listed, none chosen.
    cbAnswer->setCurrentIndex(-1);
    cbAnswer->show();
    eAnswer->hide();
    lQuestion->setBuddy(cbAnswer);
}

void TFormInputDialog::FormShow()
{
    // The rows follow each other by the height of their text in the dialog's font; the dialog
    // grows by what they need beyond the usual places.
    lInfo->adjustSize();
    lQuestion->adjustSize();
    // QRect::bottom is the last row inside, hence the + 1. An info text 40 high at 16 ends at 56,
    // which moves the question from 48 to 64.
    lQuestion->move(lQuestion->x(), std::max(48, lInfo->geometry().bottom() + 1 + 8));
    const int answerTop = std::max(64, lQuestion->geometry().bottom() + 1 + 2);
    for (QWidget* answer : {static_cast<QWidget*>(eAnswer), static_cast<QWidget*>(cbAnswer)})
        answer->move(answer->x(), answerTop);
    const QWidget* shown = cbAnswer->isHidden() ? static_cast<QWidget*>(eAnswer) : cbAnswer;
    const int extra = shown->geometry().bottom() + 1 + 13 - Panel2->height();
    if (extra > 0) {
        // A form of fixed height ignores resize, so its fixed height itself must be raised.
        if (minimumHeight() == maximumHeight())
            setFixedHeight(height() + extra);
        else
            resize(width(), height() + extra);
    }
    for (QWidget* answer : {static_cast<QWidget*>(eAnswer), static_cast<QWidget*>(cbAnswer)})
        if (!answer->isHidden() && answer->isEnabled())
            answer->setFocus();
}
