#pragma once

#include "foundation/zObjectsTree.h"
#include "model/zNamedObject.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QTabBar;
class QToolButton;
class TCRVDataDictionary;
class TCRVDiagram;
class TCRVDiagrams;

// A diagram as a node object of the object browser.
class TCRVDiagramNode : public TCRVObject
{
public:
    explicit TCRVDiagramNode(TCRVDiagram* Diagram) : Diagram(Diagram) {}
    TCRVDiagram* const Diagram;
};

// The model of the active project as a tree: the diagrams with their folders and the objects
// grouped by kind; with a filter text a flat list of the objects whose captions match it.
class TCRVObjectBrowserTree : public TCRVObjectsTree
{
    Q_OBJECT
public:
    explicit TCRVObjectBrowserTree(QWidget* Owner = nullptr);

    TCRVDataDictionary* DataDictionary = nullptr;
    TCRVDiagrams* Diagrams = nullptr;
    // Empty, or the search masks separated by ";".
    QString FilterText;
    bool ActiveDiagramOnly() const { return m_ActiveDiagramOnly; }
    // Rebuilds when the flag changes.
    void SetActiveDiagramOnly(bool Value);

    // The folder nodes; nullptr when not built.
    TCRVTreeNode* DiagramsFolder = nullptr;
    TCRVTreeNode* EntitiesFolder = nullptr;
    TCRVTreeNode* RelationshipsFolder = nullptr;
    TCRVTreeNode* DomainsFolder = nullptr;
    TCRVTreeNode* SequencesFolder = nullptr;
    TCRVTreeNode* ProceduresFolder = nullptr;
    TCRVTreeNode* ViewsFolder = nullptr;
    TCRVTreeNode* RulesFolder = nullptr;
    // Set while BuildTree adds nodes: new nodes do not expand their parent.
    bool Building = false;

    int GetImageIndex(const TCRVTreeNode* Node) const;
    QIcon GetNodeImage(const TCRVTreeNode* Node) const override;
    // Also forgets the folder nodes and the diagram node objects.
    void Clear();
    int CompareNodes(TCRVObject* First, TCRVObject* Second, quint8 SortMode) override;
    QString GetObjectCaption(TCRVObject* Obj) const override;
    void BuildTree() override;
    // The node of a model object or a diagram (a TCRVDiagramNode); nullptr when it has none.
    TCRVTreeNode* AddObjectNode(TCRVObject* Object);
    // Adds the node of a diagram under "Diagrams" (or its folder).
    TCRVTreeNode* AddDiagramNode(TCRVDiagram* Diagram, TCRVTreeNode* Parent);
    // The object kind of a node's object (13 for a diagram) or of what a folder holds; 0 otherwise.
    TCRVObjectKind GetNodeObjectKind(const TCRVTreeNode* Node) const;
    QString GetFilterCaption(TCRVObject* Object) const;
    // The node object of a diagram, or the model object itself.
    TCRVObject* NodeObjectOf(TCRVDiagram* Diagram) const;
    // The diagram of a node, nullptr for other nodes.
    TCRVDiagram* NodeDiagram(const TCRVTreeNode* Node) const;
    // Removes the node of an object or a diagram; the focus is cleared first.
    void RemoveObjectNode(TCRVObject* Object);

private:
    TCRVTreeNode* AddNodeUnder(TCRVTreeNode* Parent, const QString& Caption, TCRVObject* Object,
                               quint8 SortMode);
    bool IsShownOnActiveDiagram(const TCRVNamedObject* Object) const;
    bool MatchesFilter(TCRVObject* Object) const;
    void AddEntityParts(TCRVTreeNode* EntityNode, TCRVNamedObject* Entity);

    bool m_ActiveDiagramOnly = false;
    std::vector<std::unique_ptr<TCRVDiagramNode>> m_DiagramNodes;
};

// The dockable object browser: the tree, the search filter and the tabs "All objects" and
// "Active diagram objects".
class TFormNewObjectBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNewObjectBrowser(QWidget* Owner = nullptr);

    QWidget* pObjects;
    QLineEdit* eObjectBrowserFilter;
    QToolButton* sbObjectBrowserSearchDelete;
    TCRVObjectBrowserTree* ObjectBrowserTree;
    QTabBar* TabSetObjectBrowser;

    static const QString SearchPrompt;

    void eObjectBrowserFilterChange();
    void eObjectBrowserFilterEnter();
    void eObjectBrowserFilterExit();
    void sbObjectBrowserSearchDeleteClick();
    void TabSetObjectBrowserClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void ShowPrompt();
    void ShowTypedTextColor();
    bool m_Changing = false;
};
