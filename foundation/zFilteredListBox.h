#pragma once

// A check list box that shows a filtered view of a larger list of named items and counts the
// checked and the hidden ones.

#include "foundation/corvanithctrls.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

class TCRVNamedObject;

// One entry of an item list: its text and the model object behind it (not owned).
struct TCRVListItem
{
    QString Text;
    TCRVNamedObject* Object = nullptr;
};
using TCRVItemList = QList<TCRVListItem>;

class TCRVFilteredListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TCRVFilteredListBox(QWidget* Parent = nullptr);

    // Filled by the owning form, in any order.
    TCRVItemList AllItems;
    // Texts of items shown disabled, and of the disabled ones shown checked.
    QStringList DisabledItems;
    QStringList CheckedDisabledItems;
    // Kept for the owning form, which shows these unchecked and disabled and skips them.
    QStringList LockedItems;
    // Mask text of the filter; empty shows every item.
    QString FilterText;
    QPointer<QLabel> ExcludedCountLabel;
    QPointer<QLabel> CheckedCountLabel;
    TNotifyEvent OnExcludedCountChange;
    TNotifyEvent OnCheckedCountChange;

    bool Sorted() const { return m_Sorted; }
    void SetSorted(bool Value) { m_Sorted = Value; }
    int CheckedCount() const { return m_CheckedCount; }
    int ExcludedCount() const { return m_ExcludedCount; }

    // Rebuilds the shown items from AllItems and the filter; all shown items start checked except
    // the disabled ones. Throws ECRVError for an invalid mask, leaving the shown items as they were.
    void ApplyFilter();
    TCRVNamedObject* GetItemObject(int Index) const;
    void SetCheckedItems(TCRVItemList& List);
    void CheckAll();
    void UncheckAll();
    void SetAllChecked(bool Checked);
    void GetCheckedItems(TCRVItemList& List) const;
    void GetCheckedObjects(QList<TCRVNamedObject*>& List) const;
    void GetUncheckedItems(TCRVItemList& List) const;
    void GetUncheckedObjects(QList<TCRVNamedObject*>& List) const;
    QString CheckedCountText() const;
    QString ExcludedCountText() const;
    void SetCheckedCount(int Value);
    void SetExcludedCount(int Value);
    void UpdateCheckedCount();
    bool IsItemChecked(int Index) const;
    void SetItemChecked(int Index, bool Checked);
    bool IsItemEnabled(int Index) const;

protected:
    // The user toggled a check.
    void ClickCheck();

private:
    int CountCheckedShown() const;
    bool m_Sorted = true;
    bool m_Updating = false;
    int m_CheckedCount = 0;
    int m_ExcludedCount = 0;
};
