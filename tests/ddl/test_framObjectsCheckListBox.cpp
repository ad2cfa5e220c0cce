/*
 * Checks the tree in which the user picks the objects to generate. Fill builds a node per group
 * and object from the model and unchecks what the stored UnselectedKeys name; ApplySelection
 * carries the checks over to the objects' Selected flags and rewrites the keys. Groups and
 * children reflect each other's check state. Groups must be added and the model set before Fill,
 * while ApplySelection also works from the keys alone when the tree was not filled.
 */
#include "ddl/framObjectsCheckListBox.h"

#include "ddl/zGenerationOptions.h"

#include "model/zConstraint.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace GenerateTest;

namespace {

// A small model with names chosen for the edge cases: Customer and CUSTOMER differ in case and
// schema, and there is no sequence, so one group stays empty.
class ObjectsCheckList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Model = NewModel(u"postgresql9"_s);
        Orders = AddEntity(*Model, u"orders"_s, u"sales"_s);
        Customer = AddEntity(*Model, u"Customer"_s);
        Upper = AddEntity(*Model, u"CUSTOMER"_s, u"other"_s);
        Report = AddObject<TCRVView>(*Model, u"report"_s);
        Money = AddObject<TCRVDomain>(*Model, u"money"_s);
        Frame.Model = Model.get();
        // The order of these calls gives the indexes used by Group: 0 tables, 1 views, 2 domains,
        // 3 sequences.
        Frame.AddGroup(u"Tables"_s, ClassOf<TCRVEntity>());
        Frame.AddGroup(u"Views"_s, ClassOf<TCRVView>());
        Frame.AddGroup(u"Domains"_s, ClassOf<TCRVDomain>());
        Frame.AddGroup(u"Sequences"_s, ClassOf<TCRVSequence>());
    }

    // Gives null for an index outside the tree, so call it after Fill.
    QTreeWidgetItem* Group(int Index) const { return Frame.Tree->topLevelItem(Index); }
    static QStringList Captions(const QTreeWidgetItem* Group)
    {
        QStringList captions;
        for (int i = 0; i < Group->childCount(); ++i)
            captions.append(Group->child(i)->text(0));
        return captions;
    }

    // Frame keeps a raw pointer to the model. Members are destroyed in reverse order, so the frame
    // goes first; keep Model declared above it.
    std::unique_ptr<TCRVDataDictionary> Model;
    TCRVEntity* Orders;
    TCRVEntity* Customer;
    TCRVEntity* Upper;
    TCRVView* Report;
    TCRVDomain* Money;
    TFrameObjectsCheckListBox Frame;
};

} // namespace

TEST_F(ObjectsCheckList, GroupsListTheirObjectsByQualifiedName)
{
    Frame.Fill();
    ASSERT_EQ(Frame.Tree->topLevelItemCount(), 4);
    EXPECT_EQ(Group(0)->text(0), u"Tables"_s);
    // Sorted by the text shown, schema included: orders was added first but comes last as
    // sales.orders. Tests below rely on these positions.
    EXPECT_EQ(Captions(Group(0)), (QStringList{u"Customer"_s, u"other.CUSTOMER"_s, u"sales.orders"_s}));
    EXPECT_EQ(Captions(Group(1)), (QStringList{u"report"_s}));
    EXPECT_EQ(TFrameObjectsCheckListBox::NodeObject(Group(1)->child(0)), Report);
    // A group node stands for no object.
    EXPECT_EQ(TFrameObjectsCheckListBox::NodeObject(Group(0)), nullptr);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(Group(g)->checkState(0), Qt::Checked);
    // An empty group stays checked.
    EXPECT_EQ(Group(3)->childCount(), 0);
}

TEST_F(ObjectsCheckList, StoredKeysUncheckWithoutRegardToCase)
{
    // A key is the kind, a colon and the qualified name. The first matches Customer despite its
    // case, and the last fits no object and has no effect.
    Frame.UnselectedKeys = {u"ent:CUSTOMER"_s, u"VIEW:report"_s, u"ENT:gone"_s};
    Frame.Fill();
    EXPECT_EQ(Group(0)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Group(0)->child(1)->checkState(0), Qt::Checked); // other schema
    // One of three tables is unchecked, so the group is partial. The view is the only one in its
    // group, which therefore becomes unchecked altogether.
    EXPECT_EQ(Group(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(Group(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Group(2)->checkState(0), Qt::Checked);
}

TEST_F(ObjectsCheckList, ApplyingTheTreeRewritesTheKeys)
{
    Frame.UnselectedKeys = {u"ENT:gone"_s};
    Frame.Fill();
    Group(0)->child(2)->setCheckState(0, Qt::Unchecked);
    Group(2)->setCheckState(0, Qt::Unchecked);
    // Selects everything first, so that the cleared flags checked below can only come from
    // ApplySelection.
    Model->SelectAllObjectsDeep();
    Frame.ApplySelection();
    // The keys are rebuilt from the tree in its order, so ENT:gone, which has no node, disappears.
    // Unchecking the group of domains reached money below it.
    EXPECT_EQ(Frame.UnselectedKeys, (QStringList{u"ENT:sales.orders"_s, u"DOMAIN:money"_s}));
    EXPECT_FALSE(Orders->Selected);
    EXPECT_FALSE(Money->Selected);
    EXPECT_TRUE(Customer->Selected);
    EXPECT_TRUE(Report->Selected);
}

TEST_F(ObjectsCheckList, AnUnfilledTreeAppliesTheStoredKeys)
{
    Frame.UnselectedKeys = {u"ENT:customer"_s, u"ENT:gone"_s};
    Model->SelectAllObjectsDeep();
    Frame.ApplySelection();
    // Both tables named customer in the default schema go; the stale key stays.
    EXPECT_FALSE(Customer->Selected);
    // The key of this table would carry its schema, as in other.CUSTOMER, so ENT:customer does not
    // match it.
    EXPECT_TRUE(Upper->Selected);
    EXPECT_TRUE(Orders->Selected);
    // Without a filled tree there is nothing to rebuild the keys from, so they stay as stored.
    EXPECT_EQ(Frame.UnselectedKeys, (QStringList{u"ENT:customer"_s, u"ENT:gone"_s}));
}

TEST_F(ObjectsCheckList, SelectAllDeselectAllAndTheDiagramsObjects)
{
    Frame.Fill();
    Frame.CheckAll(Qt::Unchecked);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(Group(g)->checkState(0), Qt::Unchecked) << g;
    Frame.CheckAll(Qt::Checked);
    EXPECT_EQ(Group(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(Group(3)->checkState(0), Qt::Checked);

    Frame.CheckObjects({Orders, Report});
    // CheckObjects replaces the former checks rather than adding to them: all were checked before,
    // and now one of three tables is. The empty group of sequences loses its check too.
    EXPECT_EQ(Group(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(Group(0)->child(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(Group(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(Group(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Group(3)->checkState(0), Qt::Unchecked);
}

TEST_F(ObjectsCheckList, TheFirstGroupTakesTheFocus)
{
    Frame.Fill();
    Frame.FocusFirst();
    EXPECT_EQ(Frame.Tree->currentItem(), Group(0));
    EXPECT_TRUE(Group(0)->isExpanded());
}

TEST(ObjectsCheckListParts, TheGroupsOfTableParts)
{
    auto model = NewModel(u"postgresql9"_s);
    TCRVEntity* customer = AddEntity(*model, u"Customer"_s);
    // A key column here and one in Orders give the two primary keys counted below.
    TCRVAttribute* id = AddAttribute(customer, u"Id"_s, true);
    TCRVAttribute* email = AddAttribute(customer, u"Email"_s);
    TCRVEntity* orders = AddEntity(*model, u"Orders"_s);
    AddAttribute(orders, u"No"_s, true);
    auto* relationship = model->AddNew<TCRVRelationship>();
    relationship->SetNameTemplate(u"%parent%_%child%"_s);
    relationship->RelationshipType = rtNonIdentifying;
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    // Gives Orders the column that refers to Customer.
    relationship->AddMissingForeignKeys();
    auto* index = static_cast<TCRVIndex*>(customer->AddChildObject(ClassOf<TCRVIndex>(), false));
    index->UsesNameTemplate = false;
    index->SetName(u"IX_Email"_s);
    index->AddColumn(email, QString());
    auto* trigger = static_cast<TCRVTrigger*>(orders->AddChildObject(ClassOf<TCRVTrigger>(), false));
    trigger->SetName(u"TR_Orders"_s);
    TCRVConstraint* unique = customer->AddConstraintOfType(ctUnique, clTable);
    unique->UsesNameTemplate = false;
    unique->SetName(u"UQ_Email"_s);
    unique->GetAttributeIDs().AddAttribute(email);
    Q_UNUSED(id);

    TFrameObjectsCheckListBox frame;
    frame.Model = model.get();
    frame.AddGroup(u"Indexes"_s, ClassOf<TCRVIndex>());
    frame.AddGroup(u"Triggers"_s, ClassOf<TCRVTrigger>());
    frame.AddGroup(u"Foreign keys"_s, ClassOf<TCRVRelationship>());
    frame.AddGroup(u"Constraints"_s, ClassOf<TCRVConstraint>());
    // The key is taken from the function that names objects for the stored list, and has to be set
    // before Fill reads it.
    frame.UnselectedKeys = {GenerationObjectKey(index)};
    frame.Fill();
    QTreeWidget* tree = frame.Tree;
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), u"[Customer].IX_Email"_s);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), u"[Orders].TR_Orders"_s);
    ASSERT_EQ(tree->topLevelItem(2)->childCount(), 1);
    // A foreign key is listed under the child table, which holds the referring column, not under
    // the parent Customer.
    EXPECT_TRUE(tree->topLevelItem(2)->child(0)->text(0).startsWith(u"[Orders]"_s));
    QTreeWidgetItem* constraints = tree->topLevelItem(3);
    // Constraints are divided by type into fixed sub-groups, which appear even when empty: no
    // check constraint was added, yet its group is there.
    ASSERT_EQ(constraints->childCount(), 3);
    EXPECT_EQ(constraints->child(0)->text(0), u"Primary key constraints"_s);
    EXPECT_EQ(constraints->child(1)->text(0), u"Unique constraints"_s);
    EXPECT_EQ(constraints->child(2)->text(0), u"Check constraints"_s);
    EXPECT_EQ(constraints->child(0)->childCount(), 2);
    ASSERT_EQ(constraints->child(1)->childCount(), 1);
    EXPECT_TRUE(constraints->child(1)->child(0)->text(0).startsWith(u"[Customer]:UQ_Email UNIQUE"_s))
        << constraints->child(1)->child(0)->text(0).toStdString();

    // Unchecking the constraints unchecks their sub-groups and leaves the objects out.
    constraints->setCheckState(0, Qt::Unchecked);
    // The change passes through the sub-group to the constraint below it, whose Selected flag and
    // key are checked after ApplySelection.
    EXPECT_EQ(constraints->child(1)->checkState(0), Qt::Unchecked);
    model->SelectAllObjectsDeep();
    frame.ApplySelection();
    EXPECT_FALSE(unique->Selected);
    // Left out because of the key stored before Fill, not because of the unchecking above.
    EXPECT_FALSE(index->Selected);
    EXPECT_TRUE(trigger->Selected);
    EXPECT_TRUE(frame.UnselectedKeys.contains(GenerationObjectKey(unique)));
}
