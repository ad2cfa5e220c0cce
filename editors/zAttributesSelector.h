#pragma once

// Two lists with move buttons for choosing attributes. The general form moves names; the
// attribute form fills the lists from an entity and an attribute-ID list (a constraint's columns)
// and, with SyncIDs, keeps that list in step with every move. Several entries moved together are
// taken from the last to the first, so they arrive in the other list in reverse order.

#include "foundation/corvanithctrls.h"

#include <functional>

class TCRVAttributeIDs;
class TCRVEntity;

class TCRVAttributeDualListBox : public TCRVDualListBox
{
    Q_OBJECT
public:
    explicit TCRVAttributeDualListBox(QWidget* Parent = nullptr);

    QListWidget*& LeftList = FirstList;
    QListWidget*& RightList = SecondList;
    QLabel*& LeftLabel = FirstLabel;
    QLabel*& RightLabel = SecondLabel;
    std::function<void(QObject* Sender, const QString& Item, bool ToLeft, int OldIndex)> OnItemMoved;

    virtual void MoveToLeft(const QString& Item);
    virtual void MoveToRight(const QString& Item);
    void MoveItemToLeft(const QString& Item) override { MoveToLeft(Item); }
    void MoveItemToRight(const QString& Item) override { MoveToRight(Item); }

private:
    // Moves the selected lines (or all) of From, last first.
    void MoveLines(QListWidget* From, bool All);
    void Move(QListWidget* From, QListWidget* To, const QString& Item, bool ToLeft);
};

class TCRVAttributesSelector : public TCRVAttributeDualListBox
{
    Q_OBJECT
public:
    explicit TCRVAttributesSelector(QWidget* Parent = nullptr) : TCRVAttributeDualListBox(Parent) {}

    TCRVEntity* Entity = nullptr;
    TCRVAttributeIDs* AttributeIDs = nullptr;
    bool SyncIDs = false;

    void MoveToLeft(const QString& Item) override;
    void MoveToRight(const QString& Item) override;
    void LoadAttributes();
    // Shows the up and down buttons of the right list; with SyncIDs the ID list follows its order.
    void EnableOrdering();

private:
    void ApplyOrder();
};
