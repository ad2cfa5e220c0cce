/*
 * Lets the user pick several texts from a list in a modal dialog. SelectFromStringList fills the
 * list, marks a starting row, runs the form and copies the selected texts out. In batch mode it
 * writes a line and returns an empty result without building the form.
 */
#include "foundation/frmSelectFromStringList.h"

#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"

#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormSelectFromStringList::TFormSelectFromStringList(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FormSelectFromStringList"));
    setWindowTitle(QStringLiteral("Select an item"));
    setFixedSize(264, 318);
    move(314, 292);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = NewPanel(this, 8, QStringLiteral("Panel1"));
    pButtons = new TCRVButtonBar(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->setFixedHeight(41);
    pButtons->resize(264, 41);
    layout->addWidget(Panel1, 1);
    layout->addWidget(pButtons);
    bCancel = NewModalButton(pButtons, QStringLiteral("Cancel"), mrCancel, QStringLiteral("bCancel"));
    bCancel->move(183, 7);
    bOK = NewModalButton(pButtons, QStringLiteral("OK"), mrOk, QStringLiteral("bOK"));
    bOK->move(101, 7);
    bOK->setDefault(true);
    setTabOrder(bOK, bCancel);
    lb = new QListWidget(Panel1);
    lb->setObjectName(QStringLiteral("lb"));
    lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Panel1->layout()->addWidget(lb);
    connect(lb, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
}

void TFormSelectFromStringList::FormShow()
{
    // A disabled list cannot take the focus.
    if (lb->isEnabled())
        lb->setFocus();
}

void TFormSelectFromStringList::reject()
{
    // Escape and the window's close button arrive here and so give the same result as bCancel.
    done(mrCancel);
}

void TFormSelectFromStringList::showEvent(QShowEvent* Event)
{
    if (!Event->spontaneous())
        FormShow();
    QDialog::showEvent(Event);
}

void SelectFromStringList(const QString& Caption, const QString& Current, const QStringList& Items,
                          QStringList& Selected)
{
    // Cleared before anything else, so batch mode and Cancel both return it empty. It must not be
    // the same list as Items, which is read afterwards.
    Selected.clear();
    if (IsBatchMode()) {
        WriteBatchLine(Caption + QStringLiteral(": []"));
        return;
    }
    TFormSelectFromStringList form(ApplicationMainForm());
    form.lb->addItems(Items);
    // An exact match wins over one that differs in case: with abc and ABC, Current ABC gives row
    // 1, while Abc gives row 0 through the loop below.
    int current = int(Items.indexOf(Current));
    for (int i = 0; i < Items.size() && current < 0; ++i)
        if (QString::compare(Items.at(i), Current, Qt::CaseInsensitive) == 0)
            current = i;
    // An empty list keeps -1, and then no row is made current.
    if (current < 0 && !Items.isEmpty())
        current = 0;
    // Current only: the focus rectangle moves there, nothing is selected.
    if (current >= 0)
        form.lb->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    form.setWindowTitle(Caption);
    if (form.exec() != mrOk)
        return;
    // Walks the rows from the top, so the order of clicking does not matter. OK with nothing
    // selected also returns an empty list, just like Cancel.
    for (int i = 0; i < form.lb->count(); ++i)
        if (form.lb->item(i)->isSelected())
            Selected.append(form.lb->item(i)->text());
}
