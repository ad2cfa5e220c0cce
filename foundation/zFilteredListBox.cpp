/*
 * Fills the list rows from AllItems through the mask filter and reports what is checked and
 * hidden. The owner sets AllItems, the disabled texts and FilterText, then calls ApplyFilter;
 * changes to them do not rebuild the rows before that. Each row keeps its object pointer as item
 * data, and lookups back into AllItems compare both text and object. Both counts run through their
 * setters, which notify the owner and refresh the labels.
 */
#include "foundation/zFilteredListBox.h"

#include "foundation/zFilterUtils.h"

#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Rows of one line of the box's font plus 3 pixels.
class TFixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        size.setHeight(Option.fontMetrics.height() + 3);
        return size;
    }
};

constexpr int ObjectRole = Qt::UserRole + 1;

bool ContainsText(const QStringList& List, const QString& Text)
{
    return List.contains(Text, Qt::CaseInsensitive);
}

// The entry that stands for an item: the same text and object, else the first with the text
// (two items may share a name, so the object decides between them).
qsizetype IndexOfItem(const TCRVItemList& List, const QString& Text, const TCRVNamedObject* Object)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < List.size(); ++i)
        if (QString::compare(List.at(i).Text, Text, Qt::CaseInsensitive) == 0) {
            if (List.at(i).Object == Object)
                return i;
            if (first < 0)
                first = i;
        }
    return first;
}

TCRVNamedObject* ItemObject(const QListWidgetItem* Item)
{
    // The pointer was stored as void* made from a TCRVNamedObject*, so it must be cast back to
    // that same type. A row without the data gives null.
    return static_cast<TCRVNamedObject*>(Item->data(ObjectRole).value<void*>());
}

} // namespace

TCRVFilteredListBox::TCRVFilteredListBox(QWidget* Parent) : QListWidget(Parent)
{
    setItemDelegate(new TFixedHeightDelegate(this));
    // Qt may then reuse one row's size for the others, which holds because the delegate gives
    // every row the same height.
    setUniformItemSizes(true);
    // itemChanged also fires for changes made by code; m_Updating keeps those from recounting
    // after each row.
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!m_Updating)
            ClickCheck();
    });
}

void TCRVFilteredListBox::ApplyFilter()
{
    QStringList texts;
    texts.reserve(AllItems.size());
    for (const TCRVListItem& item : AllItems)
        texts.append(item.Text);
    // Runs before the rows are touched, since an invalid mask throws here.
    if (!FilterText.isEmpty())
        FilterStringsByMaskText(texts, FilterText);

    // The filter only deletes, so the kept texts are a subsequence of AllItems.
    TCRVItemList shown;
    // Walks both lists in step to regain the objects: from A, B, C with A and C kept, B fails
    // against C and is passed over. Items with equal text are kept or dropped together, so none
    // gets another's object.
    qsizetype next = 0;
    for (const TCRVListItem& item : AllItems)
        if (next < texts.size() && texts.at(next) == item.Text) {
            shown.append(item);
            ++next;
        }
    // Stable, so items that compare equal keep their AllItems order.
    if (m_Sorted)
        std::stable_sort(shown.begin(), shown.end(), [](const TCRVListItem& A, const TCRVListItem& B) {
            return SortedListLess(A.Text, B.Text);
        });

    m_Updating = true;
    clear();
    for (const TCRVListItem& entry : shown) {
        auto* item = new QListWidgetItem(entry.Text);
        item->setData(ObjectRole, QVariant::fromValue(static_cast<void*>(entry.Object)));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
        bool checked = true;
        if (ContainsText(DisabledItems, entry.Text)) {
            flags &= ~Qt::ItemIsEnabled;
            checked = ContainsText(CheckedDisabledItems, entry.Text);
        }
        item->setFlags(flags);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        addItem(item);
    }
    m_Updating = false;
    // Counted, so a disabled unchecked item does not read as selected.
    SetCheckedCount(CountCheckedShown());
    SetExcludedCount(int(AllItems.size()) - count());
}

TCRVNamedObject* TCRVFilteredListBox::GetItemObject(int Index) const
{
    const QListWidgetItem* shown = item(Index);
    if (!shown)
        return nullptr;
    const qsizetype i = IndexOfItem(AllItems, shown->text(), ItemObject(shown));
    return i < 0 ? nullptr : AllItems.at(i).Object;
}

bool TCRVFilteredListBox::IsItemChecked(int Index) const
{
    const QListWidgetItem* shown = item(Index);
    return shown && shown->checkState() == Qt::Checked;
}

void TCRVFilteredListBox::SetItemChecked(int Index, bool Checked)
{
    if (QListWidgetItem* shown = item(Index)) {
        // Sets the check without a recount, so a caller that changes checks must call
        // UpdateCheckedCount afterwards, as SetAllChecked and SetCheckedItems do.
        m_Updating = true;
        shown->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
        m_Updating = false;
    }
}

bool TCRVFilteredListBox::IsItemEnabled(int Index) const
{
    const QListWidgetItem* shown = item(Index);
    return shown && (shown->flags() & Qt::ItemIsEnabled);
}

// List goes both ways: its texts choose the rows to check, then it is refilled with the checked
// rows that are not disabled. Entries hidden by the filter thus drop out of it, and the objects
// passed in are not compared.
void TCRVFilteredListBox::SetCheckedItems(TCRVItemList& List)
{
    for (int i = 0; i < count(); ++i) {
        const QString text = item(i)->text();
        const bool listed = std::any_of(List.cbegin(), List.cend(), [&](const TCRVListItem& entry) {
            return QString::compare(entry.Text, text, Qt::CaseInsensitive) == 0;
        });
        SetItemChecked(i, listed);
    }
    GetCheckedItems(List);
    UpdateCheckedCount();
}

void TCRVFilteredListBox::CheckAll()
{
    SetAllChecked(true);
}

void TCRVFilteredListBox::UncheckAll()
{
    SetAllChecked(false);
}

void TCRVFilteredListBox::SetAllChecked(bool Checked)
{
    for (int i = 0; i < count(); ++i)
        SetItemChecked(i, Checked);
    UpdateCheckedCount();
}

void TCRVFilteredListBox::GetCheckedItems(TCRVItemList& List) const
{
    List.clear();
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* shown = item(i);
        // A disabled row that is checked is left out here though CountCheckedShown includes it, so
        // the count can exceed the size of this list.
        if (shown->checkState() == Qt::Checked && !ContainsText(DisabledItems, shown->text()))
            List.append({shown->text(), ItemObject(shown)});
    }
}

void TCRVFilteredListBox::GetCheckedObjects(QList<TCRVNamedObject*>& List) const
{
    TCRVItemList items;
    GetCheckedItems(items);
    List.clear();
    for (const TCRVListItem& entry : items)
        List.append(entry.Object);
}

void TCRVFilteredListBox::GetUncheckedItems(TCRVItemList& List) const
{
    // Starts from all items and strikes out one entry per checked row, so items hidden by the
    // filter count as unchecked. With A, B, C, where C is hidden and A checked, the result is B
    // and C. The object picks the right entry among equal names.
    List = AllItems;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* shown = item(i);
        if (shown->checkState() != Qt::Checked)
            continue;
        const qsizetype found = IndexOfItem(List, shown->text(), ItemObject(shown));
        if (found >= 0)
            List.removeAt(found);
    }
}

void TCRVFilteredListBox::GetUncheckedObjects(QList<TCRVNamedObject*>& List) const
{
    TCRVItemList items;
    GetUncheckedItems(items);
    List.clear();
    for (const TCRVListItem& entry : items)
        List.append(entry.Object);
}

QString TCRVFilteredListBox::CheckedCountText() const
{
    return QStringLiteral("%1 of %2 items selected.").arg(m_CheckedCount).arg(AllItems.size());
}

QString TCRVFilteredListBox::ExcludedCountText() const
{
    if (m_ExcludedCount == 0)
        return QStringLiteral("No items excluded by filter.");
    return QStringLiteral("%1 of %2 items excluded by filter.").arg(m_ExcludedCount).arg(AllItems.size());
}

void TCRVFilteredListBox::SetCheckedCount(int Value)
{
    // Stored before the callback so that the handler can read the new count; the label is written
    // last.
    m_CheckedCount = Value;
    if (OnCheckedCountChange)
        OnCheckedCountChange(this);
    if (CheckedCountLabel)
        CheckedCountLabel->setText(CheckedCountText());
}

void TCRVFilteredListBox::SetExcludedCount(int Value)
{
    m_ExcludedCount = Value;
    if (OnExcludedCountChange)
        OnExcludedCountChange(this);
    if (ExcludedCountLabel)
        ExcludedCountLabel->setText(ExcludedCountText());
}

int TCRVFilteredListBox::CountCheckedShown() const
{
    int checked = 0;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            ++checked;
    return checked;
}

void TCRVFilteredListBox::UpdateCheckedCount()
{
    SetCheckedCount(CountCheckedShown());
}

void TCRVFilteredListBox::ClickCheck()
{
    UpdateCheckedCount();
}
