/*
 * Keeps a tree of owned nodes and presents it to Qt views as an item model. Each model index
 * carries the address of its node, and the node's Parent and Index let the model answer for
 * parents and rows without searching. The changing methods edit the sibling vectors, renumber
 * Index and announce the change to the views in the order Qt demands. Between BeginUpdate and the
 * matching EndUpdate those single announcements are left out, and one model reset covers them all.
 */
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The nodes of the program's trees and grids: each node owns its children and knows its parent
// and its position among its siblings. TNode derives from TCRVNodeLinks<TNode>.
template <class TNode> struct TCRVNodeLinks
{
    // Null for a top-level node.
    TNode* Parent = nullptr;
    // Must equal the node's position in its sibling vector, since model indexes are built from it;
    // whoever reorders the vector has to renumber.
    int Index = 0;
    // Held by pointer so that a node keeps its address when the vector grows or is reordered;
    // model indexes store that address.
    std::vector<std::unique_ptr<TNode>> Children;

    int ChildCount() const { return int(Children.size()); }
    TNode* Child(int I) const { return Children[size_t(I)].get(); }
};

// An item model over such nodes. The views ask for what they show through data(), so nothing is
// copied out of the objects the nodes refer to. While an update is open (BeginUpdate), changes
// reach the views only at its end, as one reset.
template <class TNode> class TCRVNodeModel : public QAbstractItemModel
{
public:
    using TNodes = std::vector<std::unique_ptr<TNode>>;

    explicit TCRVNodeModel(QObject* Parent, int Columns = 1) : QAbstractItemModel(Parent), m_Columns(Columns)
    {
    }

    // The top-level nodes. Editing this vector directly tells the views nothing, so it belongs
    // inside an update or after the view has let go of the model.
    TNodes Roots;
    // The captions of the columns, for views that show a header.
    const QStringList* Captions = nullptr;

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Captions && Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 &&
            Section < Captions->size())
            return Captions->at(Section);
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void SetColumnCount(int Columns)
    {
        if (Columns == m_Columns)
            return;
        // Growing from 1 to 3 columns is announced as the insertion of columns 1 and 2, which
        // spares the views a reset. Shrinking, or any change during an open update, goes through
        // Reset.
        if (Columns > m_Columns && Live()) {
            beginInsertColumns(QModelIndex(), m_Columns, Columns - 1);
            m_Columns = Columns;
            endInsertColumns();
        } else {
            Reset([&] { m_Columns = Columns; });
        }
    }

    QModelIndex index(int Row, int Column, const QModelIndex& Parent) const override
    {
        // Children hang under column 0 alone, as rowCount also answers; an index in another column
        // is a leaf to the views.
        if (Row < 0 || Column < 0 || Column >= m_Columns || (Parent.isValid() && Parent.column() != 0))
            return QModelIndex();
        const TNodes& level = Parent.isValid() ? Node(Parent)->Children : Roots;
        return size_t(Row) < level.size() ? createIndex(Row, Column, level[size_t(Row)].get())
                                          : QModelIndex();
    }

    QModelIndex parent(const QModelIndex& Child) const override
    {
        if (!Child.isValid())
            return QModelIndex();
        // A top-level node has a null Parent, for which IndexOf gives the invalid index that Qt
        // takes as the root.
        return IndexOf(Node(Child)->Parent);
    }

    int rowCount(const QModelIndex& Parent) const override
    {
        if (!Parent.isValid())
            return int(Roots.size());
        return Parent.column() == 0 ? Node(Parent)->ChildCount() : 0;
    }

    int columnCount(const QModelIndex&) const override { return m_Columns; }

    bool hasChildren(const QModelIndex& Parent) const override { return rowCount(Parent) > 0; }

    static TNode* Node(const QModelIndex& Index)
    {
        return Index.isValid() ? static_cast<TNode*>(Index.internalPointer()) : nullptr;
    }

    QModelIndex IndexOf(const TNode* N, int Column = 0) const
    {
        // The row is taken from N->Index without a check, so N must belong to this model and be
        // numbered correctly.
        return N ? createIndex(N->Index, Column, const_cast<TNode*>(N)) : QModelIndex();
    }

    TNodes& ChildrenOf(TNode* N) { return N ? N->Children : Roots; }
    const TNodes& ChildrenOf(const TNode* N) const { return N ? N->Children : Roots; }

    TNode* Append(TNode* Parent, std::unique_ptr<TNode> N)
    {
        TNodes& siblings = ChildrenOf(Parent);
        N->Parent = Parent;
        N->Index = int(siblings.size());
        TNode* result = N.get();
        // Qt wants the announcement before the vector changes and the closing call after it. The
        // raw pointer was kept because N is moved away in between.
        if (Live())
            beginInsertRows(IndexOf(Parent), result->Index, result->Index);
        siblings.push_back(std::move(N));
        if (Live())
            endInsertRows();
        return result;
    }

    // Takes N out of the tree; the caller owns it with its children.
    std::unique_ptr<TNode> Take(TNode* N)
    {
        // N must be a node of this model. After the call it still holds its old Parent and Index
        // values, though it is no longer among the siblings.
        TNodes& siblings = ChildrenOf(N->Parent);
        const int row = N->Index;
        if (Live())
            beginRemoveRows(IndexOf(N->Parent), row, row);
        std::unique_ptr<TNode> owned = std::move(siblings[size_t(row)]);
        siblings.erase(siblings.begin() + row);
        // The nodes behind the gap move up by one: taking row 1 of four turns rows 2 and 3 into 1
        // and 2. This comes before endRemoveRows because the views may ask for indexes during that
        // call.
        Reindex(siblings, size_t(row));
        if (Live())
            endRemoveRows();
        return owned;
    }

    // Takes all children of Parent (nullptr: the top level) out of the tree.
    TNodes TakeChildren(TNode* Parent)
    {
        TNodes& children = ChildrenOf(Parent);
        TNodes removed;
        // An empty list would announce the row range 0 to -1, which Qt does not accept.
        if (children.empty())
            return removed;
        if (Live())
            beginRemoveRows(IndexOf(Parent), 0, int(children.size()) - 1);
        removed = std::move(children);
        children.clear();
        if (Live())
            endRemoveRows();
        return removed;
    }

    // Moves N to position To among its siblings.
    void MoveTo(TNode* N, int To)
    {
        TNodes& siblings = ChildrenOf(N->Parent);
        const int from = N->Index;
        To = std::clamp(To, 0, int(siblings.size()) - 1);
        if (from == To)
            return;
        const QModelIndex parent = IndexOf(N->Parent);
        const bool live = Live();
        // Qt counts the destination before the row is lifted out, hence the extra one when moving
        // down: from 1 to 3 is announced as 4, from 3 to 1 as 1. The erase and insert below work
        // with the final position To itself.
        if (live)
            beginMoveRows(parent, from, from, parent, To > from ? To + 1 : To);
        std::unique_ptr<TNode> owned = std::move(siblings[size_t(from)]);
        siblings.erase(siblings.begin() + from);
        siblings.insert(siblings.begin() + To, std::move(owned));
        Reindex(siblings, size_t(std::min(from, To)));
        if (live)
            endMoveRows();
    }

    // Stable sort of the children of Parent; the persistent indexes (selection, focus) move with
    // their nodes.
    void SortChildren(TNode* Parent, const std::function<bool(const TNode*, const TNode*)>& Less)
    {
        TNodes& children = ChildrenOf(Parent);
        if (children.size() < 2)
            return;
        Reorder([&] {
            std::stable_sort(children.begin(), children.end(),
                             [&](const std::unique_ptr<TNode>& A, const std::unique_ptr<TNode>& B) {
                                 return Less(A.get(), B.get());
                             });
            Reindex(children);
        });
    }

    // Runs Change between the layout signals and then points the persistent indexes at the new
    // rows. Change must renumber Index for whatever it moves and must not delete nodes, because
    // the indexes are translated through their node addresses afterwards.
    void Reorder(const std::function<void()>& Change)
    {
        if (!Live()) {
            Change();
            return;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Read after the signal above, since views turn the state they want to keep into
        // persistent indexes when they receive it.
        const QModelIndexList before = persistentIndexList();
        Change();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(index.isValid()
                             ? createIndex(Node(index)->Index, index.column(), index.internalPointer())
                             : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void RowChanged(const TNode* N)
    {
        if (Live() && N)
            emit dataChanged(IndexOf(N, 0), IndexOf(N, m_Columns - 1));
    }

    void AllChanged()
    {
        if (Live() && !Roots.empty())
            emit dataChanged(index(0, 0, QModelIndex()),
                             index(int(Roots.size()) - 1, m_Columns - 1, QModelIndex()));
    }

    void BeginUpdate()
    {
        // Updates may nest; the outermost one opens the reset and its matching EndUpdate closes
        // it.
        if (m_UpdateCount++ == 0)
            beginResetModel();
    }
    void EndUpdate()
    {
        // A surplus EndUpdate is ignored, so the counter does not go below zero.
        if (m_UpdateCount > 0 && --m_UpdateCount == 0)
            endResetModel();
    }
    bool Live() const { return m_UpdateCount == 0; }

    void Reset(const std::function<void()>& Change)
    {
        BeginUpdate();
        Change();
        EndUpdate();
    }

    // Calls Visit for every node in tree order (parents before children); stops when it answers
    // false.
    void ForEach(const std::function<bool(TNode*)>& Visit) const
    {
        // An explicit stack of sibling lists, each with the position to visit next, takes the
        // place of recursion. It points into the live vectors, so Visit must not add, remove or
        // reorder nodes.
        std::vector<std::pair<const TNodes*, size_t>> stack{{&Roots, 0}};
        while (!stack.empty()) {
            auto& [level, position] = stack.back();
            if (position >= level->size()) {
                stack.pop_back();
                continue;
            }
            // The position is advanced before the push below, because growing the stack can
            // invalidate the references level and position.
            TNode* node = (*level)[position++].get();
            if (!Visit(node))
                return;
            if (!node->Children.empty())
                stack.push_back({&node->Children, 0});
        }
    }

    static void Reindex(TNodes& Nodes, size_t From = 0)
    {
        for (size_t i = From; i < Nodes.size(); ++i)
            Nodes[i]->Index = int(i);
    }

private:
    int m_Columns;
    int m_UpdateCount = 0;
};
