/*
 * Moves lines between two lists and can keep a list of attribute IDs in step with the right-hand
 * one. Clicks and double clicks go through MoveLines, which moves one line at a time with
 * MoveToRight or MoveToLeft; the versions in TCRVAttributesSelector also add or remove the
 * attribute's ID when SyncIDs is on. LoadAttributes fills both lists from the entity, and after
 * EnableOrdering the up and down buttons rewrite the IDs in the order shown.
 */
#include "editors/zAttributesSelector.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"

#include <QListWidget>
#include <QToolButton>

TCRVAttributeDualListBox::TCRVAttributeDualListBox(QWidget* Parent) : TCRVDualListBox(Parent)
{
    // Sorting is off because the order of the right-hand lines carries meaning: ApplyOrder writes
    // the IDs in that order.
    SetSorted(false);
    // The moves run last first, so the base's own wiring of the lists and buttons is replaced.
    for (QObject* sender : std::initializer_list<QObject*>{FirstList, SecondList, RightButton, LeftButton,
                                                           AllRightButton, AllLeftButton})
        disconnect(sender, nullptr, this, nullptr);
    connect(FirstList, &QListWidget::itemDoubleClicked, this, [this] { MoveLines(FirstList, false); });
    connect(RightButton, &QToolButton::clicked, this, [this] { MoveLines(FirstList, false); });
    connect(SecondList, &QListWidget::itemDoubleClicked, this, [this] { MoveLines(SecondList, false); });
    connect(LeftButton, &QToolButton::clicked, this, [this] { MoveLines(SecondList, false); });
    connect(AllRightButton, &QToolButton::clicked, this, [this] { MoveLines(FirstList, true); });
    connect(AllLeftButton, &QToolButton::clicked, this, [this] { MoveLines(SecondList, true); });
}

void TCRVAttributeDualListBox::MoveLines(QListWidget* From, bool All)
{
    // The texts are collected before anything moves, because a move deletes an item and shifts the
    // ones after it. Collecting runs from the end, so moving A, B and C together appends C, B, A
    // to the other list.
    QStringList lines;
    for (int i = From->count() - 1; i >= 0; --i)
        if (All || From->item(i)->isSelected())
            lines << From->item(i)->text();
    FirstList->setUpdatesEnabled(false);
    SecondList->setUpdatesEnabled(false);
    for (const QString& line : lines)
        if (From == FirstList)
            MoveToRight(line);
        else
            MoveToLeft(line);
    FirstList->setUpdatesEnabled(true);
    SecondList->setUpdatesEnabled(true);
}

void TCRVAttributeDualListBox::Move(QListWidget* From, QListWidget* To, const QString& Item, bool ToLeft)
{
    // Moves the first line whose text equals Item. If none does, both lists stay as they are and
    // OnItemMoved is not called.
    for (int p = 0; p < From->count(); ++p)
        if (From->item(p)->text() == Item) {
            To->addItem(Item);
            // takeItem only detaches the item from the list, so it must be deleted here.
            // OnItemMoved then receives p, the row the line had before the move.
            delete From->takeItem(p);
            if (OnItemMoved)
                OnItemMoved(this, Item, ToLeft, p);
            return;
        }
}

void TCRVAttributeDualListBox::MoveToRight(const QString& Item)
{
    Move(FirstList, SecondList, Item, false);
}

void TCRVAttributeDualListBox::MoveToLeft(const QString& Item)
{
    Move(SecondList, FirstList, Item, true);
}

namespace {

TCRVAttribute* AttributeNamed(TCRVEntity* Entity, const QString& Name)
{
    return Entity ? dynamic_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name)) : nullptr;
}

} // namespace

void TCRVAttributesSelector::MoveToRight(const QString& Item)
{
    TCRVAttributeDualListBox::MoveToRight(Item);
    // With SyncIDs off or no ID list set, just the line moves. An Item that names no attribute of
    // the entity changes no ID either.
    if (SyncIDs && AttributeIDs)
        if (TCRVAttribute* a = AttributeNamed(Entity, Item))
            AttributeIDs->AddAttribute(a);
}

void TCRVAttributesSelector::MoveToLeft(const QString& Item)
{
    TCRVAttributeDualListBox::MoveToLeft(Item);
    if (SyncIDs && AttributeIDs)
        if (TCRVAttribute* a = AttributeNamed(Entity, Item))
            AttributeIDs->RemoveAttribute(a);
}

void TCRVAttributesSelector::LoadAttributes()
{
    // The chosen names come from the ID list, the others in the entity's own order. Without an ID
    // list, the entity's attributes all go to the left; without an entity, the left list is empty.
    QStringList chosen;
    if (AttributeIDs)
        AttributeIDs->GetAttributeNames(chosen);
    QStringList others;
    for (int i = 0; Entity && i < Entity->Attributes.Count(); ++i) {
        const TCRVAttribute* a = Entity->GetAttribute(i);
        if (!AttributeIDs || !AttributeIDs->ContainsAttribute(a))
            others << a->GetName();
    }
    SetRightItems(chosen);
    SetLeftItems(others);
}

void TCRVAttributesSelector::EnableOrdering()
{
    // Call this once: each further call would connect the buttons again and run ApplyOrder several
    // times per click.
    SetShowMoveButtons(true);
    // After the base class has moved the items.
    connect(UpButton, &QToolButton::clicked, this, [this] { ApplyOrder(); });
    connect(DownButton, &QToolButton::clicked, this, [this] { ApplyOrder(); });
}

void TCRVAttributesSelector::ApplyOrder()
{
    if (!SyncIDs || !Entity || !AttributeIDs)
        return;
    // The IDs are rebuilt from the right-hand names: B with ID 7 above A with ID 3 gives "7", "3".
    // A name the entity does not have is left out.
    QStringList ids;
    for (const QString& name : GetRightItems())
        if (TCRVNamedObject* attribute = Entity->Attributes.FindByName(name))
            ids << QString::number(attribute->ID());
    // The cast assigns just the string list part, so other members of the AttributeIDs object keep
    // their values.
    static_cast<QStringList&>(*AttributeIDs) = ids;
}
