/*
 * Offers a sorted list with an edit box for finding an item by its first letters. The event filter
 * ties the two together: typing selects the first match, while arrow keys and clicks copy the
 * selected item into the edit and return the focus there. The answer is the selected row, not the
 * typed text, and ShowPickList returns it after OK.
 */
#include "foundation/frmPickList.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zStringUtils.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

TFormPickList::TFormPickList(QWidget* Owner, const QStringList& Items, const QString& HelpTopic)
    : TFormSimple(Owner), m_HelpTopic(HelpTopic)
{
    setObjectName(QStringLiteral("FormPickList"));
    resize(323, 380);
    Panel2 = NewPanel(Panel1, 4, QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(30);
    eText = new QLineEdit(Panel3);
    eText->setObjectName(QStringLiteral("eText"));
    eText->setGeometry(0, 2, Panel3->width(), 21);
    ListBox = new QListWidget(Panel2);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox->setUniformItemSizes(true);
    // The list's viewport is watched separately because mouse events arrive there, while key
    // events go to the list itself.
    for (QObject* watched : {static_cast<QObject*>(Panel3), static_cast<QObject*>(eText),
                             static_cast<QObject*>(ListBox), static_cast<QObject*>(ListBox->viewport())})
        watched->installEventFilter(this);
    Panel2->layout()->addWidget(Panel3);
    Panel2->layout()->addWidget(ListBox);

    bHelp->setVisible(!HelpTopic.isEmpty());
    connect(bHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_HelpTopic); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] {
        ShowSelectedInEdit();
        done(mrOk);
    });

    QStringList sorted = Items;
    // Works on a copy, so the caller's list keeps its order. Items that compare equal stay in the
    // order given.
    std::stable_sort(sorted.begin(), sorted.end(), SortedListLess);
    ListBox->addItems(sorted);
    if (ListBox->count() > 0) {
        eText->setText(ListBox->item(0)->text());
        SelectRow(0);
    }
    OnShow = [this] { FormShow(); };
}

void TFormPickList::FormShow()
{
    eText->setFocus();
}

int TFormPickList::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = ListBox->selectedItems();
    return selected.isEmpty() ? -1 : ListBox->row(selected.constFirst());
}

void TFormPickList::SelectRow(int Row)
{
    // Clears the current item as well as the selection, so that no row stays marked as current.
    if (Row < 0) {
        ListBox->clearSelection();
        ListBox->setCurrentItem(nullptr);
        return;
    }
    ListBox->setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
}

QString TFormPickList::GetPickedText() const
{
    const int row = SelectedRow();
    // Typed text that matches no item leaves no row selected and so gives an empty string.
    return row < 0 ? QString() : ListBox->item(row)->text();
}

void TFormPickList::ShowSelectedInEdit()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    eText->setText(ListBox->item(row)->text());
    eText->setFocus();
    eText->end(false);
}

void TFormPickList::FindTypedItem()
{
    // With Alpha, Beta and Bravo, "b" selects Beta, "br" selects Bravo and "bx" clears the
    // selection. An empty edit matches the first item.
    const QString typed = AsciiUpper(eText->text());
    for (int i = 0; i < ListBox->count(); ++i)
        if (AsciiUpper(ListBox->item(i)->text().left(typed.size())) == typed) {
            SelectRow(i);
            ListBox->scrollToItem(ListBox->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    SelectRow(-1);
}

bool TFormPickList::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Panel3 && Event->type() == QEvent::Resize) {
        // Panel3 has no layout, so the edit must follow its width by hand.
        eText->resize(Panel3->width(), eText->height());
    } else if (Watched == eText && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        const int row = SelectedRow();
        // Without a selection row is -1, so Down goes to the first item. Neither key wraps around
        // at the ends.
        if (key == Qt::Key_Down && ListBox->count() > 0 && row < ListBox->count() - 1) {
            SelectRow(row + 1);
            ListBox->setFocus();
            ShowSelectedInEdit();
        } else if (key == Qt::Key_Up && row > 0) {
            SelectRow(row - 1);
            ListBox->setFocus();
            ShowSelectedInEdit();
        }
    } else if (Watched == eText && Event->type() == QEvent::KeyRelease) {
        // Done on release because at the key press the edit does not contain the new character
        // yet.
        FindTypedItem();
    } else if (Watched == ListBox &&
               (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease)) {
        // The list moves its selection first, then the edit shows it.
        const bool handled = TFormSimple::eventFilter(Watched, Event);
        if (Event->type() == QEvent::KeyRelease)
            ShowSelectedInEdit();
        // The base filter has already seen this event above, so returning here keeps it from
        // running twice.
        return handled;
    } else if (Watched == ListBox->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        // The filter runs before the list handles the release, so the call is queued to read the
        // selection afterwards.
        QMetaObject::invokeMethod(this, &TFormPickList::ShowSelectedInEdit, Qt::QueuedConnection);
    }
    return TFormSimple::eventFilter(Watched, Event);
}

QString ShowPickList(const QStringList& Items, const QString& Caption, const QString& HelpTopic)
{
    if (IsBatchMode()) {
        // Batch mode logs the caption with an empty answer and never creates the form.
        WriteBatchLine(Caption + QStringLiteral(": []"));
        return QString();
    }
    TFormPickList form(ApplicationMainForm(), Items, HelpTopic);
    form.setWindowTitle(Caption);
    // Cancel and OK without a selection both give an empty string, so the caller cannot tell them
    // apart.
    return form.exec() == mrOk ? form.GetPickedText() : QString();
}
