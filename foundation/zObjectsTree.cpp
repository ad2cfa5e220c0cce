/*
 * A tree view whose nodes are either folders with a caption of their own or stand for a model
 * object. Texts and icons are worked out from the node when the view asks, so captions of objects
 * are not stored in the tree. Nodes are added through the node model; on deletion they first leave
 * the model and then go through FreeNode, which shows each one to OnFreeNode before it is
 * destroyed. The objects themselves are not deleted here. Sorting works within one parent at a
 * time and follows that parent's SortMode.
 */
#include "foundation/zObjectsTree.h"

#include "foundation/zStringUtils.h"
#include "model/zNamedObject.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMimeData>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace {

// Counts from its own first call, so just the difference between two results has a meaning.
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

} // namespace

// ---------------------------------------------------------------- model

class TCRVObjectsTreeModel : public TCRVNodeModel<TCRVTreeNode>
{
public:
    explicit TCRVObjectsTreeModel(TCRVObjectsTree* Tree) : TCRVNodeModel<TCRVTreeNode>(Tree), m_Tree(Tree) {}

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
            // An empty variant for a missing icon makes the view lay out the row without room for
            // one.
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
        // The tree's address goes first, then one address per dragged node; DraggedNodes reads
        // them back in this order. The addresses mean something inside this process alone.
        stream << quintptr(m_Tree);
        for (const QModelIndex& index : Indexes)
            stream << quintptr(Node(index));
        auto* data = new QMimeData;
        data->setData(TCRVObjectsTree::NodesMimeType(), bytes);
        return data;
    }

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

private:
    TCRVObjectsTree* m_Tree;
};

// ---------------------------------------------------------------- tree

TCRVObjectsTree::TCRVObjectsTree(QWidget* Owner) : QTreeView(Owner)
{
    m_Model = new TCRVObjectsTreeModel(this);
    setModel(m_Model);
    setHeaderHidden(true);
    // The view measures one row and uses its height for all, which holds as long as rows do not
    // differ in height.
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
    auto& roots = m_Model->Roots;
    while (!roots.empty()) {
        std::unique_ptr<TCRVTreeNode> node = std::move(roots.back());
        // The slot is removed before the node is freed, so an OnFreeNode handler that looks at the
        // tree does not meet an empty pointer. No row signals are needed, as the view has already
        // let go of the model.
        roots.pop_back();
        FreeNode(std::move(node));
    }
}

QString TCRVObjectsTree::NodesMimeType()
{
    return QStringLiteral("application/x-tarvik-tree-nodes");
}

int TCRVObjectsTree::RootCount() const
{
    return int(m_Model->Roots.size());
}

TCRVTreeNode* TCRVObjectsTree::Root(int I) const
{
    return m_Model->Roots[size_t(I)].get();
}

TCRVTreeNode* TCRVObjectsTree::AddNode(TCRVTreeNode* Parent, const QString& Caption, TCRVObject* Obj,
                                       quint8 SortMode)
{
    auto node = std::make_unique<TCRVTreeNode>();
    // With an object, Caption and SortMode are ignored. The empty caption is what marks an object
    // node for GetNodeObject, NodeText and CompareRecords.
    if (Obj) {
        node->Obj = Obj;
    } else {
        node->Caption = Caption;
        node->SortMode = SortMode;
    }
    TCRVTreeNode* result = m_Model->Append(Parent, std::move(node));
    if (Parent) {
        // The text of a top-level folder includes its child count, so its row has to be redrawn
        // after an addition.
        if (ShowFolderCounts && !Parent->Parent)
            m_Model->RowChanged(Parent);
        // Sorts the whole sibling list again for each added node. Top-level nodes are not sorted
        // here, having no parent whose mode could apply.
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
    TCRVTreeNode* result = nullptr;
    // Searches the whole tree in order and stops at the first match. A null Obj is kept out
    // because every folder node answers null and would match it.
    if (Obj)
        m_Model->ForEach([&](TCRVTreeNode* Node) {
            if (GetNodeObject(Node) == Obj)
                result = Node;
            return !result;
        });
    return result;
}

int TCRVObjectsTree::GetNodeLevel(const TCRVTreeNode* Node) const
{
    if (!Node)
        return -1;
    // Counts the ancestors: 0 for a top-level node, 1 for its children.
    int level = 0;
    for (const TCRVTreeNode* parent = Node->Parent; parent; parent = parent->Parent)
        ++level;
    return level;
}

bool TCRVObjectsTree::HasAncestor(const TCRVTreeNode* Node, const TCRVTreeNode* Ancestor) const
{
    if (!Node || !Ancestor)
        return false;
    // The walk begins at the parent, so a node is not its own ancestor.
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
    // An object without a node leaves the focus where it was.
    if (TCRVTreeNode* node = FindNodeOfObject(Obj))
        SetFocusedNode(node);
}

int TCRVObjectsTree::CompareNodes(TCRVObject* First, TCRVObject* Second, quint8 SortMode)
{
    // 0 means equal, and since the sort is stable such nodes keep the order they had.
    if (SortMode != smCaption || !First || !Second)
        return 0;
    if (!dynamic_cast<TCRVNamedObject*>(First) || !dynamic_cast<TCRVNamedObject*>(Second))
        return 0;
    // During a Sort the captions come from its table, so each object is asked for its caption once
    // and not at every comparison. Outside a Sort they are fetched directly.
    if (!m_SortCaptions)
        return CompareTextAscii(GetObjectCaption(First), GetObjectCaption(Second));
    // Copies: taking the second caption may grow the table under a reference to the first.
    const auto caption = [this](TCRVObject* Obj) -> QString {
        auto it = m_SortCaptions->find(Obj);
        if (it == m_SortCaptions->end())
            it = m_SortCaptions->insert(Obj, GetObjectCaption(Obj));
        return *it;
    };
    const QString first = caption(First);
    return CompareTextAscii(first, caption(Second));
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
        // A top-level folder "Tables" with three children reads "Tables (3)"; folders further down
        // show their plain caption.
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
    // Leaves out the child count and the "[nil]" mark that NodeText may add, so typed text is
    // compared with the bare caption.
    return Node->Caption.isEmpty() && Node->Obj ? GetObjectCaption(Node->Obj) : Node->Caption;
}

int TCRVObjectsTree::CompareRecords(const TCRVTreeNode* A, const TCRVTreeNode* B)
{
    // A folder compares equal to anything. When B is the folder, GetNodeObject gives null below
    // and CompareNodes answers 0 as well.
    if (!A || !B || !A->Caption.isEmpty())
        return 0;
    // The mode belongs to the common parent; top-level nodes have none and use 0.
    const quint8 mode = A->Parent ? A->Parent->SortMode : 0;
    return CompareNodes(A->Obj, GetNodeObject(B), mode);
}

TCRVTreeNode* TCRVObjectsTree::FocusedNode() const
{
    const QModelIndex index = currentIndex();
    return TCRVObjectsTreeModel::Node(index);
}

void TCRVObjectsTree::SetFocusedNode(TCRVTreeNode* Node)
{
    const QModelIndex index = IndexOfNode(Node);
    // A null Node gives an invalid index, which clears the focus and the selection.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        scrollTo(index);
}

TCRVTreeNode* TCRVObjectsTree::NodeOfIndex(const QModelIndex& Index) const
{
    // An index of another model carries a foreign pointer that must not be read as a node, hence
    // the model check.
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
    QHash<TCRVObject*, QString> captions;
    // The outermost call owns the caption table and its recursive calls share it. The guard resets
    // the pointer on every way out, exceptions included; otherwise CompareNodes would later use a
    // table that is gone.
    const bool outermost = m_SortCaptions == nullptr;
    if (outermost)
        m_SortCaptions = &captions;
    const auto reset = qScopeGuard([this, outermost] {
        if (outermost)
            m_SortCaptions = nullptr;
    });
    m_Model->SortChildren(
        Node, [this](const TCRVTreeNode* A, const TCRVTreeNode* B) { return CompareRecords(A, B) < 0; });
    // Reached even when this level had fewer than two nodes to sort. A null Node starts from the
    // top level.
    if (Recursive)
        for (const auto& child : m_Model->ChildrenOf(Node))
            Sort(child.get(), true);
}

void TCRVObjectsTree::FreeNode(std::unique_ptr<TCRVTreeNode> Node)
{
    // Children go before their parent and last to first, so a handler can still read the Parent of
    // the node it receives, while that node's own children are already gone. The node is destroyed
    // when this call returns.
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
    // Read first, because Node is destroyed by the next statement.
    TCRVTreeNode* parent = Node->Parent;
    // Take removes the row from the views before OnFreeNode runs for the node and its descendants.
    FreeNode(m_Model->Take(Node));
    if (parent && !parent->Parent && ShowFolderCounts)
        m_Model->RowChanged(parent);
}

void TCRVObjectsTree::DeleteChildren(TCRVTreeNode* Node)
{
    // All rows leave the model in one step; the nodes are then freed from this local list, out of
    // reach of the views.
    auto removed = m_Model->TakeChildren(Node);
    if (removed.empty())
        return;
    while (!removed.empty()) {
        std::unique_ptr<TCRVTreeNode> node = std::move(removed.back());
        removed.pop_back();
        FreeNode(std::move(node));
    }
    if (Node && !Node->Parent && ShowFolderCounts)
        m_Model->RowChanged(Node);
}

void TCRVObjectsTree::Clear()
{
    // Folds the removal into a reset. OnFreeNode handlers run while this update is still open.
    BeginUpdate();
    DeleteChildren(nullptr);
    EndUpdate();
}

void TCRVObjectsTree::RefreshTexts()
{
    m_Model->AllChanged();
    // The model's signal names the top-level rows alone; repainting the viewport makes the nested
    // rows fetch their texts again too.
    viewport()->update();
}

void TCRVObjectsTree::BeginUpdate()
{
    m_Model->BeginUpdate();
}

void TCRVObjectsTree::EndUpdate()
{
    m_Model->EndUpdate();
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
    // Nodes dragged from another tree give an empty list; the address is compared and not
    // followed.
    if (tree != quintptr(this))
        return result;
    while (!stream.atEnd()) {
        quintptr pointer = 0;
        stream >> pointer;
        result.append(reinterpret_cast<TCRVTreeNode*>(pointer));
    }
    // Only nodes that still belong to the tree.
    QSet<const TCRVTreeNode*> nodes;
    // A node may have been deleted since the drag began, so the addresses are checked against the
    // living nodes before anyone follows them.
    m_Model->ForEach([&](TCRVTreeNode* Node) {
        nodes.insert(Node);
        return true;
    });
    result.removeIf([&](TCRVTreeNode* Node) { return !nodes.contains(Node); });
    return result;
}

// The next node in display order, passing over collapsed branches. Null asks for the first
// top-level node, and null is returned after the last one, which lets keyboardSearch wrap round.
TCRVTreeNode* TCRVObjectsTree::NextVisible(TCRVTreeNode* Node) const
{
    const auto& roots = m_Model->Roots;
    if (!Node)
        return roots.empty() ? nullptr : roots.front().get();
    if (!Node->Children.empty() && isExpanded(IndexOfNode(Node)))
        return Node->Children.front().get();
    // Climbs until some ancestor has a following sibling: after the last child of root 0 comes
    // root 1.
    for (TCRVTreeNode* node = Node; node; node = node->Parent) {
        const auto& siblings = m_Model->ChildrenOf(node->Parent);
        if (size_t(node->Index + 1) < siblings.size())
            return siblings[size_t(node->Index + 1)].get();
    }
    return nullptr;
}

void TCRVObjectsTree::keyboardSearch(const QString& Search)
{
    if (Search.isEmpty() || m_Model->Roots.empty())
        return;
    const qint64 now = MonotonicMs();
    // A pause longer than the system's typing interval starts a new search text.
    if (now - m_LastSearchKey > QApplication::keyboardInputInterval())
        m_Search.clear();
    m_LastSearchKey = now;
    // A longer search text may still match the focused node; a new one starts after it.
    const bool extending = !m_Search.isEmpty();
    m_Search += Search;
    TCRVTreeNode* start = FocusedNode();
    // Typing "t" moves on from the focused node, so repeating it after a pause steps through the
    // matches. A quick "a" after it makes "ta", which is tried on the focused node first.
    TCRVTreeNode* node = start && extending ? start : NextVisible(start);
    if (!node)
        node = NextVisible(nullptr);
    TCRVTreeNode* first = node;
    // The starting node is tested before the loop condition is, so a tree with one node is
    // searched too. The walk wraps at the end and stops on returning to its start; without a match
    // the focus stays put.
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
