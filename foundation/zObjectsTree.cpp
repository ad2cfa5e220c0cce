#include "foundation/zObjectsTree.h"

#include "foundation/zStringUtils.h"
#include "model/zNamedObject.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMimeData>
#include <QSet>

#include <algorithm>

namespace {

qint64 MonotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// ASCII case-insensitive order; a text that is a prefix of the other sorts first.
int CompareTextAscii(const QString& A, const QString& B)
{
    return QString::compare(AsciiUpper(A), AsciiUpper(B), Qt::CaseSensitive);
}

void Reindex(std::vector<std::unique_ptr<TCRVTreeNode>>& Nodes, size_t From = 0)
{
    for (size_t i = From; i < Nodes.size(); ++i)
        Nodes[i]->Index = int(i);
}

} // namespace

// ---------------------------------------------------------------- model

class TCRVObjectsTreeModel : public QAbstractItemModel
{
public:
    explicit TCRVObjectsTreeModel(TCRVObjectsTree* Tree) : QAbstractItemModel(Tree), m_Tree(Tree) {}

    QModelIndex index(int Row, int Column, const QModelIndex& Parent) const override
    {
        if (Column != 0 || Row < 0)
            return QModelIndex();
        if (!Parent.isValid())
            return Row < m_Tree->RootCount() ? createIndex(Row, 0, m_Tree->Root(Row)) : QModelIndex();
        TCRVTreeNode* parent = Node(Parent);
        return Row < parent->ChildCount() ? createIndex(Row, 0, parent->Child(Row)) : QModelIndex();
    }

    QModelIndex parent(const QModelIndex& Child) const override
    {
        if (!Child.isValid())
            return QModelIndex();
        TCRVTreeNode* parent = Node(Child)->Parent;
        return parent ? createIndex(parent->Index, 0, parent) : QModelIndex();
    }

    int rowCount(const QModelIndex& Parent) const override
    {
        if (!Parent.isValid())
            return m_Tree->RootCount();
        return Parent.column() == 0 ? Node(Parent)->ChildCount() : 0;
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    bool hasChildren(const QModelIndex& Parent) const override { return rowCount(Parent) > 0; }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid())
            return QVariant();
        switch (Role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return m_Tree->NodeText(Node(Index));
        case Qt::DecorationRole: {
            const QIcon icon = m_Tree->GetNodeImage(Node(Index));
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        if (!Index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }

    QStringList mimeTypes() const override { return {TCRVObjectsTree::NodesMimeType()}; }

    QMimeData* mimeData(const QModelIndexList& Indexes) const override
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << quintptr(m_Tree);
        for (const QModelIndex& index : Indexes)
            stream << quintptr(Node(index));
        auto* data = new QMimeData;
        data->setData(TCRVObjectsTree::NodesMimeType(), bytes);
        return data;
    }

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    static TCRVTreeNode* Node(const QModelIndex& Index)
    {
        return static_cast<TCRVTreeNode*>(Index.internalPointer());
    }
    QModelIndex IndexOf(const TCRVTreeNode* N) const
    {
        return N ? createIndex(N->Index, 0, const_cast<TCRVTreeNode*>(N)) : QModelIndex();
    }

    bool Live() const { return m_Tree->m_UpdateCount == 0; }
    void BeginInsert(TCRVTreeNode* Parent, int Row)
    {
        if (Live())
            beginInsertRows(IndexOf(Parent), Row, Row);
    }
    void EndInsert()
    {
        if (Live())
            endInsertRows();
    }
    void BeginRemove(TCRVTreeNode* Parent, int First, int Last)
    {
        if (Live())
            beginRemoveRows(IndexOf(Parent), First, Last);
    }
    void EndRemove()
    {
        if (Live())
            endRemoveRows();
    }
    void NodeChanged(const TCRVTreeNode* N)
    {
        if (Live() && N) {
            const QModelIndex index = IndexOf(N);
            emit dataChanged(index, index, {Qt::DisplayRole});
        }
    }
    void AllChanged()
    {
        if (Live())
            emit layoutChanged();
    }

    // Reorders through Change and moves the persistent indexes (selection, focus) with their nodes.
    void Reorder(const std::function<void()>& Change)
    {
        if (!Live()) {
            Change();
            return;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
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

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    TCRVObjectsTree* m_Tree;
};

// ---------------------------------------------------------------- tree

TCRVObjectsTree::TCRVObjectsTree(QWidget* Owner) : QTreeView(Owner)
{
    m_Model = new TCRVObjectsTreeModel(this);
    setModel(m_Model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // In-process drags only; the drop mark is not shown.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);
}

TCRVObjectsTree::~TCRVObjectsTree()
{
    // The view must not ask the model while the nodes go.
    setModel(nullptr);
    while (!m_Roots.empty()) {
        std::unique_ptr<TCRVTreeNode> node = std::move(m_Roots.back());
        m_Roots.pop_back();
        FreeNode(std::move(node));
    }
}

QString TCRVObjectsTree::NodesMimeType()
{
    return QStringLiteral("application/x-tarvik-tree-nodes");
}

std::vector<std::unique_ptr<TCRVTreeNode>>& TCRVObjectsTree::ChildrenOf(TCRVTreeNode* Node)
{
    return Node ? Node->Children : m_Roots;
}

TCRVTreeNode* TCRVObjectsTree::AddNode(TCRVTreeNode* Parent, const QString& Caption, TCRVObject* Obj,
                                       quint8 SortMode)
{
    auto node = std::make_unique<TCRVTreeNode>();
    if (Obj) {
        node->Obj = Obj;
    } else {
        node->Caption = Caption;
        node->SortMode = SortMode;
    }
    node->Parent = Parent;
    auto& siblings = ChildrenOf(Parent);
    node->Index = int(siblings.size());
    TCRVTreeNode* result = node.get();
    m_Model->BeginInsert(Parent, result->Index);
    siblings.push_back(std::move(node));
    m_Model->EndInsert();
    if (Parent) {
        if (ShowFolderCounts && !Parent->Parent)
            m_Model->NodeChanged(Parent);
        if (SortOnAdd)
            Sort(Parent);
    }
    return result;
}

QString TCRVObjectsTree::GetNodeCaption(const TCRVTreeNode* Node) const
{
    return Node ? Node->Caption : QString();
}

TCRVTreeNode* TCRVObjectsTree::FindChildByCaption(const TCRVTreeNode* Parent, const QString& Text) const
{
    if (!Parent)
        return nullptr;
    for (const auto& child : Parent->Children)
        if (child->Caption == Text)
            return child.get();
    return nullptr;
}

TCRVObject* TCRVObjectsTree::GetNodeObject(const TCRVTreeNode* Node) const
{
    return Node && Node->Caption.isEmpty() ? Node->Obj : nullptr;
}

TCRVTreeNode* TCRVObjectsTree::FindNodeOfObject(const TCRVObject* Obj) const
{
    if (!Obj)
        return nullptr;
    std::vector<const std::vector<std::unique_ptr<TCRVTreeNode>>*> stack;
    std::vector<size_t> positions;
    stack.push_back(&m_Roots);
    positions.push_back(0);
    while (!stack.empty()) {
        const auto& level = *stack.back();
        size_t& position = positions.back();
        if (position >= level.size()) {
            stack.pop_back();
            positions.pop_back();
            continue;
        }
        TCRVTreeNode* node = level[position++].get();
        if (GetNodeObject(node) == Obj)
            return node;
        if (!node->Children.empty()) {
            stack.push_back(&node->Children);
            positions.push_back(0);
        }
    }
    return nullptr;
}

int TCRVObjectsTree::GetNodeLevel(const TCRVTreeNode* Node) const
{
    if (!Node)
        return -1;
    int level = 0;
    for (const TCRVTreeNode* parent = Node->Parent; parent; parent = parent->Parent)
        ++level;
    return level;
}

bool TCRVObjectsTree::HasAncestor(const TCRVTreeNode* Node, const TCRVTreeNode* Ancestor) const
{
    if (!Node || !Ancestor)
        return false;
    for (const TCRVTreeNode* parent = Node->Parent; parent; parent = parent->Parent)
        if (parent == Ancestor)
            return true;
    return false;
}

TCRVObject* TCRVObjectsTree::GetSelectedObject() const
{
    return GetNodeObject(FocusedNode());
}

void TCRVObjectsTree::SetSelectedObject(TCRVObject* Obj)
{
    if (TCRVTreeNode* node = FindNodeOfObject(Obj))
        SetFocusedNode(node);
}

int TCRVObjectsTree::CompareNodes(TCRVObject* First, TCRVObject* Second, quint8 SortMode)
{
    if (SortMode != smCaption || !First || !Second)
        return 0;
    if (!dynamic_cast<TCRVNamedObject*>(First) || !dynamic_cast<TCRVNamedObject*>(Second))
        return 0;
    return CompareTextAscii(GetObjectCaption(First), GetObjectCaption(Second));
}

QString TCRVObjectsTree::GetObjectCaption(TCRVObject* Obj) const
{
    const auto* named = dynamic_cast<const TCRVNamedObject*>(Obj);
    return named ? named->GetName() : QString();
}

QIcon TCRVObjectsTree::GetNodeImage(const TCRVTreeNode*) const
{
    return QIcon();
}

QString TCRVObjectsTree::NodeText(const TCRVTreeNode* Node) const
{
    if (!Node)
        return QString();
    if (!Node->Caption.isEmpty()) {
        if (ShowFolderCounts && !Node->Parent)
            return Node->Caption + QStringLiteral(" (") + QString::number(Node->ChildCount()) +
                   QLatin1Char(')');
        return Node->Caption;
    }
    if (Node->Obj)
        return GetObjectCaption(Node->Obj);
    return QStringLiteral("[nil]");
}

QString TCRVObjectsTree::SearchCaption(const TCRVTreeNode* Node) const
{
    if (!Node)
        return QString();
    return Node->Caption.isEmpty() && Node->Obj ? GetObjectCaption(Node->Obj) : Node->Caption;
}

int TCRVObjectsTree::CompareRecords(const TCRVTreeNode* A, const TCRVTreeNode* B)
{
    if (!A || !B || !A->Caption.isEmpty())
        return 0;
    const quint8 mode = A->Parent ? A->Parent->SortMode : 0;
    return CompareNodes(A->Obj, GetNodeObject(B), mode);
}

TCRVTreeNode* TCRVObjectsTree::FocusedNode() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? TCRVObjectsTreeModel::Node(index) : nullptr;
}

void TCRVObjectsTree::SetFocusedNode(TCRVTreeNode* Node)
{
    const QModelIndex index = IndexOfNode(Node);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        scrollTo(index);
}

TCRVTreeNode* TCRVObjectsTree::NodeOfIndex(const QModelIndex& Index) const
{
    return Index.isValid() && Index.model() == m_Model ? TCRVObjectsTreeModel::Node(Index) : nullptr;
}

QModelIndex TCRVObjectsTree::IndexOfNode(const TCRVTreeNode* Node) const
{
    return m_Model->IndexOf(Node);
}

void TCRVObjectsTree::Expand(TCRVTreeNode* Node, bool Recursive)
{
    if (!Node)
        return;
    if (Recursive)
        expandRecursively(IndexOfNode(Node));
    else
        expand(IndexOfNode(Node));
}

void TCRVObjectsTree::Sort(TCRVTreeNode* Node, bool Recursive)
{
    auto& children = ChildrenOf(Node);
    if (children.size() > 1) {
        m_Model->Reorder([&] {
            std::stable_sort(
                children.begin(), children.end(),
                [this](const std::unique_ptr<TCRVTreeNode>& A, const std::unique_ptr<TCRVTreeNode>& B) {
                    return CompareRecords(A.get(), B.get()) < 0;
                });
            Reindex(children);
        });
    }
    if (Recursive)
        for (const auto& child : children)
            Sort(child.get(), true);
}

void TCRVObjectsTree::FreeNode(std::unique_ptr<TCRVTreeNode> Node)
{
    while (!Node->Children.empty()) {
        std::unique_ptr<TCRVTreeNode> child = std::move(Node->Children.back());
        Node->Children.pop_back();
        FreeNode(std::move(child));
    }
    if (OnFreeNode)
        OnFreeNode(Node.get());
}

void TCRVObjectsTree::DeleteNode(TCRVTreeNode* Node)
{
    if (!Node)
        return;
    TCRVTreeNode* parent = Node->Parent;
    auto& siblings = ChildrenOf(parent);
    const int row = Node->Index;
    m_Model->BeginRemove(parent, row, row);
    std::unique_ptr<TCRVTreeNode> owned = std::move(siblings[size_t(row)]);
    siblings.erase(siblings.begin() + row);
    Reindex(siblings, size_t(row));
    m_Model->EndRemove();
    FreeNode(std::move(owned));
    if (parent && !parent->Parent && ShowFolderCounts)
        m_Model->NodeChanged(parent);
}

void TCRVObjectsTree::DeleteChildren(TCRVTreeNode* Node)
{
    auto& children = ChildrenOf(Node);
    if (children.empty())
        return;
    m_Model->BeginRemove(Node, 0, int(children.size()) - 1);
    std::vector<std::unique_ptr<TCRVTreeNode>> removed = std::move(children);
    children.clear();
    m_Model->EndRemove();
    while (!removed.empty()) {
        std::unique_ptr<TCRVTreeNode> node = std::move(removed.back());
        removed.pop_back();
        FreeNode(std::move(node));
    }
    if (Node && !Node->Parent && ShowFolderCounts)
        m_Model->NodeChanged(Node);
}

void TCRVObjectsTree::Clear()
{
    BeginUpdate();
    DeleteChildren(nullptr);
    EndUpdate();
}

void TCRVObjectsTree::RefreshTexts()
{
    m_Model->AllChanged();
    viewport()->update();
}

void TCRVObjectsTree::BeginUpdate()
{
    if (m_UpdateCount++ == 0)
        m_Model->BeginReset();
}

void TCRVObjectsTree::EndUpdate()
{
    if (m_UpdateCount > 0 && --m_UpdateCount == 0)
        m_Model->EndReset();
}

QList<TCRVTreeNode*> TCRVObjectsTree::DraggedNodes(const QMimeData* Data) const
{
    QList<TCRVTreeNode*> result;
    if (!Data || !Data->hasFormat(NodesMimeType()))
        return result;
    QByteArray bytes = Data->data(NodesMimeType());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    quintptr tree = 0;
    stream >> tree;
    if (tree != quintptr(this))
        return result;
    while (!stream.atEnd()) {
        quintptr pointer = 0;
        stream >> pointer;
        result.append(reinterpret_cast<TCRVTreeNode*>(pointer));
    }
    // Only nodes that still belong to the tree.
    QSet<const TCRVTreeNode*> nodes;
    std::function<void(const std::vector<std::unique_ptr<TCRVTreeNode>>&)> collect =
        [&](const std::vector<std::unique_ptr<TCRVTreeNode>>& Level) {
            for (const auto& node : Level) {
                nodes.insert(node.get());
                collect(node->Children);
            }
        };
    collect(m_Roots);
    result.removeIf([&](TCRVTreeNode* Node) { return !nodes.contains(Node); });
    return result;
}

TCRVTreeNode* TCRVObjectsTree::NextVisible(TCRVTreeNode* Node) const
{
    if (!Node)
        return m_Roots.empty() ? nullptr : m_Roots.front().get();
    if (!Node->Children.empty() && isExpanded(IndexOfNode(Node)))
        return Node->Children.front().get();
    for (TCRVTreeNode* node = Node; node; node = node->Parent) {
        const auto& siblings = node->Parent ? node->Parent->Children : m_Roots;
        if (size_t(node->Index + 1) < siblings.size())
            return siblings[size_t(node->Index + 1)].get();
    }
    return nullptr;
}

void TCRVObjectsTree::keyboardSearch(const QString& Search)
{
    if (Search.isEmpty() || m_Roots.empty())
        return;
    const qint64 now = MonotonicMs();
    if (now - m_LastSearchKey > QApplication::keyboardInputInterval())
        m_Search.clear();
    m_LastSearchKey = now;
    // A longer search text may still match the focused node; a new one starts after it.
    const bool extending = !m_Search.isEmpty();
    m_Search += Search;
    TCRVTreeNode* start = FocusedNode();
    TCRVTreeNode* node = start && extending ? start : NextVisible(start);
    if (!node)
        node = NextVisible(nullptr);
    TCRVTreeNode* first = node;
    do {
        if (SameText(SearchCaption(node).left(m_Search.size()), m_Search)) {
            SetFocusedNode(node);
            return;
        }
        node = NextVisible(node);
        if (!node)
            node = NextVisible(nullptr);
    } while (node && node != first);
}
