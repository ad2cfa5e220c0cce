#pragma once

#include "foundation/zNodeModel.h"

#include <QHash>
#include <QTreeView>

#include <functional>

class TCRVObject;
class TCRVObjectsTreeModel;

// One node of an objects tree: either an object node (Obj set, no caption) or a folder node (a
// caption and the sort mode of its children). The tree owns its nodes, never the objects.
struct TCRVTreeNode : TCRVNodeLinks<TCRVTreeNode>
{
    TCRVObject* Obj = nullptr;
    QString Caption;
    // How the children of a folder are ordered: 0 none, 1 by position (a descendant's order),
    // 2 by caption; always 0 in an object node.
    quint8 SortMode = 0;
};

// Tree of model objects grouped under caption folders. Texts are asked of the objects whenever
// the view paints, so the tree shows renames without being rebuilt. Descendants fill it in
// BuildTree; a descendant that adds many nodes brackets them with BeginUpdate/EndUpdate and
// switches SortOnAdd off, then sorts once.
class TCRVObjectsTree : public QTreeView
{
    Q_OBJECT
public:
    enum : quint8
    {
        smNone = 0,
        smPosition = 1,
        smCaption = 2
    };

    explicit TCRVObjectsTree(QWidget* Owner = nullptr);
    ~TCRVObjectsTree() override;

    // A top-level folder shows the number of its direct children behind its caption.
    bool ShowFolderCounts = true;
    // After each added node the children of its parent are sorted again.
    bool SortOnAdd = true;

    // Appends a child of Parent (nullptr: a top-level node). With an object the node is an object
    // node (no caption, sort mode 0); otherwise a folder node.
    TCRVTreeNode* AddNode(TCRVTreeNode* Parent, const QString& Caption, TCRVObject* Obj, quint8 SortMode);
    QString GetNodeCaption(const TCRVTreeNode* Node) const;
    // The first direct child whose caption equals Text exactly.
    TCRVTreeNode* FindChildByCaption(const TCRVTreeNode* Parent, const QString& Text) const;
    TCRVObject* GetNodeObject(const TCRVTreeNode* Node) const;
    // The first node in tree order (parents before children, collapsed ones included).
    TCRVTreeNode* FindNodeOfObject(const TCRVObject* Obj) const;
    // 0 for a top-level node, -1 for nullptr.
    int GetNodeLevel(const TCRVTreeNode* Node) const;
    bool HasAncestor(const TCRVTreeNode* Node, const TCRVTreeNode* Ancestor) const;
    TCRVObject* GetSelectedObject() const;
    // Focuses and selects the node of Obj; nothing happens when it has none.
    void SetSelectedObject(TCRVObject* Obj);

    virtual int CompareNodes(TCRVObject* First, TCRVObject* Second, quint8 SortMode);
    virtual QString GetObjectCaption(TCRVObject* Obj) const;
    virtual void BuildTree() = 0;
    // The picture of a node; none in the base.
    virtual QIcon GetNodeImage(const TCRVTreeNode* Node) const;

    // ---- The tree itself
    int RootCount() const;
    TCRVTreeNode* Root(int I) const;
    // The text the node shows.
    QString NodeText(const TCRVTreeNode* Node) const;
    TCRVTreeNode* FocusedNode() const;
    void SetFocusedNode(TCRVTreeNode* Node);
    TCRVTreeNode* NodeOfIndex(const QModelIndex& Index) const;
    QModelIndex IndexOfNode(const TCRVTreeNode* Node) const;
    void Expand(TCRVTreeNode* Node, bool Recursive = false);
    // Orders the children of Node (nullptr: the top level) by the comparison; equal nodes keep
    // their order. Recursive sorts every level below as well.
    void Sort(TCRVTreeNode* Node, bool Recursive = false);
    void SortTree() { Sort(nullptr, true); }
    void DeleteNode(TCRVTreeNode* Node);
    void DeleteChildren(TCRVTreeNode* Node);
    void Clear();
    // Repaints the texts after objects changed.
    void RefreshTexts();
    // While updating, added nodes reach the view only at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Runs for every node that is freed, children before their parent.
    std::function<void(TCRVTreeNode* Node)> OnFreeNode;

    // The MIME type under which dragged nodes travel within the program.
    static QString NodesMimeType();
    // The nodes of a drag that started in this tree.
    QList<TCRVTreeNode*> DraggedNodes(const QMimeData* Data) const;

    void keyboardSearch(const QString& Search) override;

protected:
    // The text incremental search compares: the object's caption, or the folder caption without
    // its count.
    QString SearchCaption(const TCRVTreeNode* Node) const;

private:
    int CompareRecords(const TCRVTreeNode* A, const TCRVTreeNode* B);
    void FreeNode(std::unique_ptr<TCRVTreeNode> Node);
    TCRVTreeNode* NextVisible(TCRVTreeNode* Node) const;

    TCRVObjectsTreeModel* m_Model;
    QString m_Search;
    qint64 m_LastSearchKey = 0;
    // While a sort runs, each object's caption is taken once: a caption may be a name built from
    // a template, far dearer than a comparison.
    QHash<TCRVObject*, QString>* m_SortCaptions = nullptr;
};
