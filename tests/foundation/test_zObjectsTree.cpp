/*
 * Checks the objects tree, whose nodes are either folders with a caption and a sort mode or
 * entries that stand for a model object. AddNode builds the tree by hand in each case, and the
 * checks then read it through node lookups, the Qt model, the focus or the callbacks. Sorting goes
 * through CompareNodes, which the test tree extends with an order by position. The fixture owns
 * the objects, while the tree's nodes merely refer to them.
 */
#include "foundation/zObjectsTree.h"

#include "model/zNamedObject.h"

#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A tree as the browsers build it: folders at the top, objects below.
class TTestTree : public TCRVObjectsTree
{
public:
    using TCRVObjectsTree::SearchCaption;
    // Left empty because each case adds its own nodes.
    void BuildTree() override {}
    // Mode 1: by position number.
    int CompareNodes(TCRVObject* First, TCRVObject* Second, quint8 SortMode) override
    {
        // The base result stands for every other mode, and also when either node has no object, as
        // there is no position to compare then.
        const int base = TCRVObjectsTree::CompareNodes(First, Second, SortMode);
        if (SortMode != smPosition || !First || !Second)
            return base;
        // The difference is negative when the first object has the lower position. The cast relies
        // on the cases adding only objects that come from Make.
        return static_cast<TCRVNamedObject*>(First)->PosNr - static_cast<TCRVNamedObject*>(Second)->PosNr;
    }
};

class ObjectsTreeTest : public ::testing::Test
{
protected:
    TCRVNamedObject* Make(const QString& Name, int PosNr = 0)
    {
        // Each object has its own allocation, so the pointers handed out stay valid when the
        // vector grows.
        Objects.push_back(std::make_unique<TCRVNamedObject>(nullptr));
        Objects.back()->SetName(Name);
        Objects.back()->PosNr = PosNr;
        return Objects.back().get();
    }
    QStringList ChildTexts(const TCRVTreeNode* Node) const
    {
        QStringList result;
        for (int i = 0; i < Node->ChildCount(); ++i)
            result << Tree.NodeText(Node->Child(i));
        return result;
    }

    // Declared before the tree and so destroyed after it, which keeps the objects alive as long as
    // nodes refer to them.
    std::vector<std::unique_ptr<TCRVNamedObject>> Objects;
    TTestTree Tree;
};

TEST_F(ObjectsTreeTest, FoldersShowTheirCountsAtTheTopOnly)
{
    TCRVTreeNode* entities = Tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, 2);
    for (const char* name : {"a", "b", "c"})
        Tree.AddNode(entities, QString(), Make(QString::fromLatin1(name)), 0);
    TCRVTreeNode* inner = Tree.AddNode(entities, QStringLiteral("Entities"), nullptr, 0);
    Tree.AddNode(inner, QString(), Make(QStringLiteral("d")), 0);
    // A top-level folder adds a count to its caption, while the nested folder with the same
    // caption shows none. The model returns the same text, but the caption used for searching
    // leaves the count out.
    EXPECT_EQ(Tree.NodeText(entities), QStringLiteral("Entities (4)"));
    EXPECT_EQ(Tree.NodeText(inner), QStringLiteral("Entities"));
    EXPECT_EQ(Tree.model()->data(Tree.IndexOfNode(entities)).toString(), QStringLiteral("Entities (4)"));
    EXPECT_EQ(Tree.SearchCaption(entities), QStringLiteral("Entities"));
    Tree.ShowFolderCounts = false;
    EXPECT_EQ(Tree.NodeText(entities), QStringLiteral("Entities"));
    // A record with neither object nor caption.
    TCRVTreeNode* empty = Tree.AddNode(nullptr, QString(), nullptr, 0);
    EXPECT_EQ(Tree.NodeText(empty), QStringLiteral("[nil]"));
}

TEST_F(ObjectsTreeTest, LookupsBetweenNodesAndObjects)
{
    TCRVTreeNode* folder = Tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, 0);
    TCRVTreeNode* sub = Tree.AddNode(folder, QStringLiteral("Sub"), nullptr, 0);
    TCRVNamedObject* orders = Make(QStringLiteral("Orders"));
    // For a node with an object the given caption and sort mode are discarded, so "ignored" and 2
    // end up as an empty caption and 0.
    TCRVTreeNode* first = Tree.AddNode(sub, QStringLiteral("ignored"), orders, 2);
    // The same object now has two nodes. The search goes depth first and so finds the nested one
    // in the first folder before this top-level one.
    TCRVTreeNode* second = Tree.AddNode(nullptr, QString(), orders, 0);
    Tree.AddNode(nullptr, QString(), nullptr, 0);

    EXPECT_EQ(first->Caption, QString());
    EXPECT_EQ(first->SortMode, 0);
    EXPECT_EQ(Tree.GetNodeObject(first), orders);
    EXPECT_EQ(Tree.GetNodeObject(folder), nullptr);
    EXPECT_EQ(Tree.GetNodeObject(nullptr), nullptr);
    EXPECT_EQ(Tree.GetNodeCaption(sub), QStringLiteral("Sub"));
    EXPECT_EQ(Tree.GetNodeCaption(nullptr), QString());
    EXPECT_EQ(Tree.FindNodeOfObject(orders), first); // depth first, collapsed nodes included
    EXPECT_NE(second, first);
    // A node without an object exists at the top, yet looking for null must not return it.
    EXPECT_EQ(Tree.FindNodeOfObject(nullptr), nullptr);
    EXPECT_EQ(Tree.FindChildByCaption(folder, QStringLiteral("Sub")), sub);
    // Captions are compared with case. Without a parent nothing is found, even though a top-level
    // folder carries that caption.
    EXPECT_EQ(Tree.FindChildByCaption(folder, QStringLiteral("sub")), nullptr);
    EXPECT_EQ(Tree.FindChildByCaption(nullptr, QStringLiteral("Entities")), nullptr);
    EXPECT_EQ(Tree.GetNodeLevel(first), 2);
    EXPECT_EQ(Tree.GetNodeLevel(folder), 0);
    EXPECT_EQ(Tree.GetNodeLevel(nullptr), -1);
    EXPECT_TRUE(Tree.HasAncestor(first, folder));
    EXPECT_TRUE(Tree.HasAncestor(first, sub));
    // A node does not count as its own ancestor, and null on either side gives false.
    EXPECT_FALSE(Tree.HasAncestor(first, first));
    EXPECT_FALSE(Tree.HasAncestor(folder, first));
    EXPECT_FALSE(Tree.HasAncestor(nullptr, folder));
    EXPECT_FALSE(Tree.HasAncestor(first, nullptr));
}

TEST_F(ObjectsTreeTest, SelectedObjectFollowsTheFocus)
{
    TCRVTreeNode* folder = Tree.AddNode(nullptr, QStringLiteral("Views"), nullptr, 2);
    TCRVNamedObject* view = Make(QStringLiteral("v_orders"));
    Tree.AddNode(folder, QString(), view, 0);
    EXPECT_EQ(Tree.GetSelectedObject(), nullptr);
    // Moves both the focus and the selection to the object's node.
    Tree.SetSelectedObject(view);
    EXPECT_EQ(Tree.GetSelectedObject(), view);
    EXPECT_TRUE(Tree.selectionModel()->isSelected(Tree.IndexOfNode(Tree.FindNodeOfObject(view))));
    // An object that is not in the tree leaves focus and selection as they were.
    Tree.SetSelectedObject(Make(QStringLiteral("other")));
    EXPECT_EQ(Tree.GetSelectedObject(), view);
    // A folder has no object, so focusing it makes the selected object null.
    Tree.SetFocusedNode(folder);
    EXPECT_EQ(Tree.GetSelectedObject(), nullptr);
}

TEST_F(ObjectsTreeTest, FoldersOrderTheirChildrenByTheirSortMode)
{
    // The last argument is the sort mode for the children: 2 orders by caption, 1 by position
    // number and 0 keeps the order of adding.
    TCRVTreeNode* byCaption = Tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, 2);
    TCRVTreeNode* unsorted = Tree.AddNode(nullptr, QStringLiteral("Diagrams"), nullptr, 0);
    TCRVTreeNode* byPosition = Tree.AddNode(nullptr, QStringLiteral("Attributes"), nullptr, 1);
    for (const char* name : {"beta", "Alpha", "alp"}) {
        Tree.AddNode(byCaption, QString(), Make(QString::fromLatin1(name)), 0);
        Tree.AddNode(unsorted, QString(), Make(QString::fromLatin1(name)), 0);
    }
    Tree.AddNode(byPosition, QString(), Make(QStringLiteral("third"), 3), 0);
    Tree.AddNode(byPosition, QString(), Make(QStringLiteral("first"), 1), 0);
    Tree.AddNode(byPosition, QString(), Make(QStringLiteral("second"), 2), 0);
    // Captions are compared without case and a shorter prefix comes first. With case, "Alpha"
    // would stand before "alp".
    EXPECT_EQ(ChildTexts(byCaption), (QStringList{"alp", "Alpha", "beta"}));
    EXPECT_EQ(ChildTexts(unsorted), (QStringList{"beta", "Alpha", "alp"}));
    EXPECT_EQ(ChildTexts(byPosition), (QStringList{"first", "second", "third"}));

    // Top-level additions keep their order; a bulk fill sorts once at the end.
    Tree.SortOnAdd = false;
    Tree.AddNode(byCaption, QString(), Make(QStringLiteral("aaa")), 0);
    EXPECT_EQ(Tree.NodeText(byCaption->Child(3)), QStringLiteral("aaa"));
    // Renaming shows at once, and the selection moves with its node when sorting.
    static_cast<TCRVNamedObject*>(Tree.GetNodeObject(byCaption->Child(2)))->SetName(QStringLiteral("zeta"));
    // This is the former "beta", at row 2. Sorting brings "aaa" to the front and pushes it to row
    // 3, and the focus must follow the node instead of staying on the row.
    Tree.SetFocusedNode(byCaption->Child(2));
    Tree.SortTree();
    EXPECT_EQ(ChildTexts(byCaption), (QStringList{"aaa", "alp", "Alpha", "zeta"}));
    EXPECT_EQ(Tree.NodeText(Tree.FocusedNode()), QStringLiteral("zeta"));
    EXPECT_EQ(Tree.currentIndex().row(), 3);
    // The top level is not sorted, otherwise "Attributes" would now be first.
    EXPECT_EQ(Tree.NodeText(Tree.Root(0)), QStringLiteral("Entities (4)"));
}

TEST_F(ObjectsTreeTest, IncrementalSearchMatchesCaptionPrefixesOfVisibleNodes)
{
    TCRVTreeNode* entities = Tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, 2);
    for (const char* name : {"beta", "Alpha", "alp"})
        Tree.AddNode(entities, QString(), Make(QString::fromLatin1(name)), 0);
    TCRVTreeNode* views = Tree.AddNode(nullptr, QStringLiteral("Views"), nullptr, 2);
    Tree.AddNode(views, QString(), Make(QStringLiteral("vAlpha")), 0);
    Tree.show();
    // Only visible nodes are searched, so this folder is opened while the other one stays
    // collapsed.
    Tree.Expand(entities);
    Tree.setFocus();
    // "alp" is a prefix of both names, and the "h" moves the match on to "Alpha". Case is ignored.
    QTest::keyClicks(&Tree, QStringLiteral("alph"));
    EXPECT_EQ(Tree.NodeText(Tree.FocusedNode()), QStringLiteral("Alpha"));
    // Waits longer than Qt's typing interval so that the next keys start a new search text instead
    // of extending "alph".
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // The count is not part of a folder's caption; collapsed children are not searched.
    QTest::keyClicks(&Tree, QStringLiteral("views"));
    EXPECT_EQ(Tree.FocusedNode(), views);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // "vAlpha" would match, but its folder is collapsed, so the focus stays where it was.
    QTest::keyClicks(&Tree, QStringLiteral("va"));
    EXPECT_EQ(Tree.FocusedNode(), views);
}

TEST_F(ObjectsTreeTest, DeletingFreesChildrenFirstAndUpdatesTheFolder)
{
    TCRVTreeNode* folder = Tree.AddNode(nullptr, QStringLiteral("Rules"), nullptr, 0);
    TCRVTreeNode* sub = Tree.AddNode(folder, QStringLiteral("Sub"), nullptr, 0);
    Tree.AddNode(sub, QString(), Make(QStringLiteral("r1")), 0);
    Tree.AddNode(folder, QString(), Make(QStringLiteral("r2")), 0);
    QStringList freed;
    // The callback runs while the node can still give its text, which is how the order of freeing
    // is recorded.
    Tree.OnFreeNode = [&](TCRVTreeNode* Node) { freed << Tree.NodeText(Node); };
    Tree.DeleteNode(sub);
    EXPECT_EQ(freed, (QStringList{"r1", "Sub"}));
    EXPECT_EQ(Tree.NodeText(folder), QStringLiteral("Rules (1)"));
    // The remaining child moves from index 1 to 0, so the stored index is renewed after a
    // deletion.
    EXPECT_EQ(folder->Child(0)->Index, 0);
    Tree.Clear();
    EXPECT_EQ(Tree.RootCount(), 0);
    // Clear reports its nodes too: two were freed before, and "r2" and its folder make four.
    EXPECT_EQ(freed.size(), 4);
}

TEST_F(ObjectsTreeTest, DraggedNodesTravelOnlyWithinTheTree)
{
    TCRVTreeNode* folder = Tree.AddNode(nullptr, QStringLiteral("Entities"), nullptr, 0);
    TCRVTreeNode* node = Tree.AddNode(folder, QString(), Make(QStringLiteral("e")), 0);
    // mimeData returns a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(Tree.model()->mimeData({Tree.IndexOfNode(node)}));
    EXPECT_EQ(Tree.DraggedNodes(data.get()), QList<TCRVTreeNode*>{node});
    TTestTree other;
    // Another tree gets nothing from this data, so nodes cannot be dropped into a tree they do not
    // belong to.
    EXPECT_TRUE(other.DraggedNodes(data.get()).isEmpty());
    Tree.DeleteNode(node);
    // The data outlives the node, so the tree has to leave out a node deleted since the drag began
    // instead of returning a stale pointer.
    EXPECT_TRUE(Tree.DraggedNodes(data.get()).isEmpty());
}

} // namespace
