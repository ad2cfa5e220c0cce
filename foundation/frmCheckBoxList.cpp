/*
 * Asks the user to tick entries in a modal list and hands back the ticked texts. SelectItems
 * creates the form as a local, fills it, runs it and reads the ticks before the form is destroyed.
 */
#include "foundation/frmCheckBoxList.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"

#include <QListWidget>
#include <QVBoxLayout>

TFormCheckBoxList::TFormCheckBoxList(QWidget* Owner) : TFormSTDDialog(Owner)
{
    setObjectName(QStringLiteral("FormCheckBoxList"));
    resize(295, 345);
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    lInfo = new TCRVInfoLabel(pMain);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    CheckListBox = new QListWidget(pMain);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    CheckListBox->setUniformItemSizes(true);
    layout->addWidget(lInfo);
    layout->addWidget(CheckListBox, 1);
}

bool TFormCheckBoxList::SelectItems(const QString& Caption, const QString& Note, const QStringList& Items,
                                    QStringList& Checked)
{
    // Batch mode counts as a cancel: Checked stays untouched.
    if (IsBatchMode()) {
        WriteBatchLine(Caption + QStringLiteral(": [cancelled]"));
        return false;
    }
    TFormCheckBoxList form(ApplicationMainForm());
    form.setWindowTitle(Caption);
    if (!Note.isEmpty())
        form.lInfo->SetCaption(Note);
    else
        form.lInfo->hide();
    for (const QString& text : Items) {
        auto* item = new QListWidgetItem(text, form.CheckListBox);
        // The list owns the item through its parent argument; setting a check state is what makes
        // the box appear.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (form.exec() != mrOk)
        return false;
    // Replaced only after OK, in Items order: ticking C, then A, of A, B, C gives A, C. No ticks
    // gives an empty list and still true.
    Checked.clear();
    for (int i = 0; i < form.CheckListBox->count(); ++i)
        if (form.CheckListBox->item(i)->checkState() == Qt::Checked)
            Checked.append(form.CheckListBox->item(i)->text());
    return true;
}
