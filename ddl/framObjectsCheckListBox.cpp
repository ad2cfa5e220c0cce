/*
 * Shows the objects of a model as a tree of check boxes and carries the user's choice back to
 * them. Groups, Model and UnselectedKeys are the input of Fill, which builds the nodes through
 * FillGroup and AddNode. ApplySelection goes the other way: from the boxes, or from UnselectedKeys
 * alone when the tree was never filled, it clears Selected on the objects left out. Nodes hold
 * plain addresses of model objects, so the tree has to be filled again before use once those
 * objects are gone.
 */
#include "ddl/framObjectsCheckListBox.h"

#include "ddl/zGenerationOptions.h"
#include "foundation/zStringUtils.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The item data role under which a node keeps the address of its object; the first value,
// Qt::UserRole, is left free.
constexpr int ObjectRole = Qt::UserRole + 1;

// Objects in the order of their upper-cased plain qualified names.
void SortByPlainQualifiedName(QList<TCRVNamedObject*>& List)
{
    // The sort key is built once per object here instead of twice in each comparison.
    QList<std::pair<QString, TCRVNamedObject*>> keyed;
    keyed.reserve(List.size());
    for (TCRVNamedObject* o : List)
        keyed.append({TCRVDatabaseObjectsList::GetSortKey(o), o});
    // Only the keys are compared, never the addresses, and the sort is stable, so objects with
    // equal names stay in the order they were collected.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        List[i] = keyed[i].second;
}

// Objects that are not a TCRVDatabaseObject have no qualified name and fall back to their own
// name. Object must not be null.
QString PlainQualifiedName(const TCRVNamedObject* Object)
{
    if (const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object))
        return item->GetPlainQualifiedName();
    return Object->GetName();
}

// "[entity]" followed by Separator and the name when the object has one.
QString ChildCaption(const TCRVEntity* Entity, const QString& Separator, const TCRVNamedObject* Object)
{
    // With entity ORDERS, separator "." and an index IX1 this gives "[ORDERS].IX1"; a nameless
    // index gives "[ORDERS]", and without an entity the brackets stay empty.
    QString caption = u'[' + (Entity ? Entity->GetName() : QString()) + u']';
    const QString name = Object->GetName();
    if (!name.isEmpty())
        caption += Separator + name;
    return caption;
}

} // namespace

TFrameObjectsCheckListBox::TFrameObjectsCheckListBox(QWidget* Owner) : QFrame(Owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(u"Tree"_s);
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setUniformRowHeights(true);
    layout->addWidget(Tree);
}

// Keeps the address of Class, not a copy: Class must outlive the frame, and FillGroup recognizes
// the kind by that address. A group added after Fill appears at the next Fill.
void TFrameObjectsCheckListBox::AddGroup(const QString& Caption, const TCRVNamedObjectClass& Class)
{
    Groups.append({Caption, &Class});
}

// Reads back the address AddNode stored. A group node stored 0, which turns into nullptr here, so
// callers can tell groups from objects by the result.
TCRVNamedObject* TFrameObjectsCheckListBox::NodeObject(const QTreeWidgetItem* Node)
{
    return Node ? reinterpret_cast<TCRVNamedObject*>(Node->data(0, ObjectRole).value<quintptr>()) : nullptr;
}

// A null Parent makes a top-level node, and a null Object makes a group node.
QTreeWidgetItem* TFrameObjectsCheckListBox::AddNode(QTreeWidgetItem* Parent, const QString& Caption,
                                                    TCRVNamedObject* Object)
{
    auto* node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
    node->setText(0, Caption);
    node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
    if (Object) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, IsUnselected(Object) ? Qt::Unchecked : Qt::Checked);
    } else {
        // A group starts checked; once it has children its box shows theirs.
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Checked);
    }
    return node;
}

// Looks in the upper-cased set that Fill prepares, so keys match whatever their case. The set is
// not updated when boxes change.
bool TFrameObjectsCheckListBox::IsUnselected(const TCRVNamedObject* Object) const
{
    return m_UnselectedUpper.contains(GenerationObjectKey(Object).toUpper());
}

// Boxes take their state from UnselectedKeys, not from the previous tree, so changes made since
// the last ApplySelection are lost when the tree is filled again.
void TFrameObjectsCheckListBox::Fill()
{
    Tree->clear();
    m_Filled = true;
    m_UnselectedUpper.clear();
    for (const QString& key : UnselectedKeys)
        m_UnselectedUpper.insert(key.toUpper());
    if (!Model)
        return;
    // Repainting is held back while the nodes are added, which matters for models with many
    // objects.
    Tree->setUpdatesEnabled(false);
    for (const TGroup& group : Groups) {
        QTreeWidgetItem* top = AddNode(nullptr, group.Caption, nullptr);
        FillGroup(top, *group.Class);
    }
    Tree->setUpdatesEnabled(true);
}

// Picks the way of collecting by comparing class addresses. Indexes, triggers and constraints are
// reached through their entities, so they appear in entity order and, within an entity, in list
// order. Model must be set; Fill checks that.
void TFrameObjectsCheckListBox::FillGroup(QTreeWidgetItem* Group, const TCRVNamedObjectClass& Class)
{
    QList<TCRVNamedObject*> entities;
    Model->CollectOfClass(ClassOf<TCRVEntity>(), entities);
    SortByPlainQualifiedName(entities);
    auto entityOf = [](TCRVNamedObject* o) { return static_cast<TCRVEntity*>(o); };

    if (&Class == &ClassOf<TCRVIndex>() || &Class == &ClassOf<TCRVTrigger>()) {
        const bool indexes = &Class == &ClassOf<TCRVIndex>();
        for (TCRVNamedObject* o : entities) {
            TCRVEntity* entity = entityOf(o);
            const TCRVDatabaseObjectsList& list = indexes ? entity->Indexes : entity->Triggers;
            for (int i = 0; i < list.Count(); ++i)
                AddNode(Group, ChildCaption(entity, u"."_s, list.GetItem(i)), list.GetItem(i));
        }
        return;
    }
    if (&Class == &ClassOf<TCRVRelationship>()) {
        for (TCRVNamedObject* o : entities) {
            TCRVEntity* entity = entityOf(o);
            const TCRVConstraintsList* all = entity->GetAllConstraints();
            // The test of the pointer inside the condition covers an entity that returns no
            // constraint list.
            for (int i = 0; all && i < all->Count(); ++i) {
                auto* constraint = static_cast<TCRVConstraint*>(all->GetItem(i));
                if (constraint->ConstraintType == ctForeignKey)
                    AddNode(Group, ChildCaption(constraint->GetOwnerEntity(), u":"_s, constraint),
                            constraint);
            }
        }
        return;
    }
    if (&Class == &ClassOf<TCRVConstraint>()) {
        // These three nodes have no object, so they act as groups inside the group and their boxes
        // pass the state of the constraints upwards.
        QTreeWidgetItem* primary = AddNode(Group, u"Primary key constraints"_s, nullptr);
        QTreeWidgetItem* unique = AddNode(Group, u"Unique constraints"_s, nullptr);
        QTreeWidgetItem* check = AddNode(Group, u"Check constraints"_s, nullptr);
        for (TCRVNamedObject* o : entities) {
            TCRVEntity* entity = entityOf(o);
            const TCRVConstraintsList* all = entity->GetAllConstraints();
            for (int i = 0; all && i < all->Count(); ++i) {
                auto* constraint = static_cast<TCRVConstraint*>(all->GetItem(i));
                QTreeWidgetItem* parent = constraint->ConstraintType == ctPrimaryKey ? primary
                                          : constraint->ConstraintType == ctUnique   ? unique
                                          : constraint->ConstraintType == ctCheck    ? check
                                                                                     : nullptr;
                // Other kinds, foreign keys among them, are left out here. The test is needed
                // because AddNode with a null parent would put them at the top level of the tree.
                if (parent)
                    AddNode(parent,
                            ChildCaption(entity, u":"_s, constraint) + u' ' +
                                constraint->GetCompareClauseText(),
                            constraint);
            }
        }
        return;
    }

    // The entities are already collected and sorted above, so their own group reuses that list.
    QList<TCRVNamedObject*> objects;
    if (&Class == &ClassOf<TCRVEntity>())
        objects = entities;
    else {
        Model->CollectOfClass(Class, objects);
        SortByPlainQualifiedName(objects);
    }
    for (TCRVNamedObject* o : objects)
        AddNode(Group, PlainQualifiedName(o), o);
}

// Lists parents before children, level by level: the list grows while it is walked. It is walked
// by index because appending may move its storage and invalidate iterators.
QList<QTreeWidgetItem*> TFrameObjectsCheckListBox::AllNodes() const
{
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        nodes.append(Tree->topLevelItem(i));
    for (qsizetype i = 0; i < nodes.size(); ++i)
        for (int c = 0; c < nodes.at(i)->childCount(); ++c)
            nodes.append(nodes.at(i)->child(c));
    return nodes;
}

// Only ever clears Selected. An object whose box is checked keeps the flag it had, so the flags
// have to be set before this call.
void TFrameObjectsCheckListBox::ApplySelection()
{
    if (m_Filled) {
        // The tree is now the source, so the keys are rebuilt from it; a key that matches no node
        // of the tree is dropped.
        UnselectedKeys.clear();
        for (QTreeWidgetItem* node : AllNodes()) {
            TCRVNamedObject* object = NodeObject(node);
            if (object && node->checkState(0) == Qt::Unchecked) {
                object->Selected = false;
                UnselectedKeys.append(GenerationObjectKey(object));
            }
        }
        return;
    }
    if (!Model)
        return;
    // Without a tree the remembered keys decide, again without regard to case, over the objects of
    // the whole model.
    QSet<QString> unselected;
    for (const QString& key : UnselectedKeys)
        unselected.insert(key.toUpper());
    QList<TCRVNamedObject*> all;
    Model->GetAllObjectsDeep(all);
    for (TCRVNamedObject* object : all)
        if (unselected.contains(GenerationObjectKey(object).toUpper()))
            object->Selected = false;
}

// Sets only nodes without children; groups follow by their tristate flag. An empty group counts as
// such a node and takes State itself.
void TFrameObjectsCheckListBox::CheckAll(Qt::CheckState State)
{
    for (QTreeWidgetItem* node : AllNodes())
        if (node->childCount() == 0)
            node->setCheckState(0, State);
}

// Makes List the whole choice: an object outside it is unchecked, even if it was checked before.
// Objects are matched by address, not by name.
void TFrameObjectsCheckListBox::CheckObjects(const QList<TCRVNamedObject*>& List)
{
    const QSet<TCRVNamedObject*> wanted(List.begin(), List.end());
    for (QTreeWidgetItem* node : AllNodes())
        if (node->childCount() == 0)
            node->setCheckState(0, wanted.contains(NodeObject(node)) ? Qt::Checked : Qt::Unchecked);
}

// Does nothing on an empty tree, as before Fill or without groups.
void TFrameObjectsCheckListBox::FocusFirst()
{
    QTreeWidgetItem* first = Tree->topLevelItem(0);
    if (!first)
        return;
    Tree->setFocus();
    Tree->setCurrentItem(first);
    first->setExpanded(true);
}
