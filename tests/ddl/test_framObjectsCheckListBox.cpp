#include "ddl/framObjectsCheckListBox.h"

#include "ddl/zGenerationOptions.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace GenerateTest;

namespace {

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
        Frame.AddGroup(u"Tables"_s, ClassOf<TCRVEntity>());
        Frame.AddGroup(u"Views"_s, ClassOf<TCRVView>());
        Frame.AddGroup(u"Domains"_s, ClassOf<TCRVDomain>());
        Frame.AddGroup(u"Sequences"_s, ClassOf<TCRVSequence>());
    }

    QTreeWidgetItem* Group(int Index) const { return Frame.Tree->topLevelItem(Index); }
    static QStringList Captions(const QTreeWidgetItem* Group)
    {
        QStringList captions;
        for (int i = 0; i < Group->childCount(); ++i)
            captions.append(Group->child(i)->text(0));
        return captions;
    }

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
    EXPECT_EQ(Captions(Group(0)), (QStringList{u"Customer"_s, u"other.CUSTOMER"_s, u"sales.orders"_s}));
    EXPECT_EQ(Captions(Group(1)), (QStringList{u"report"_s}));
    EXPECT_EQ(TFrameObjectsCheckListBox::NodeObject(Group(1)->child(0)), Report);
    EXPECT_EQ(TFrameObjectsCheckListBox::NodeObject(Group(0)), nullptr);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(Group(g)->checkState(0), Qt::Checked);
    // An empty group stays checked.
    EXPECT_EQ(Group(3)->childCount(), 0);
}

TEST_F(ObjectsCheckList, StoredKeysUncheckWithoutRegardToCase)
{
    Frame.UnselectedKeys = {u"ent:CUSTOMER"_s, u"VIEW:report"_s, u"ENT:gone"_s};
    Frame.Fill();
    EXPECT_EQ(Group(0)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Group(0)->child(1)->checkState(0), Qt::Checked); // other schema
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
    Model->SelectAllObjectsDeep();
    Frame.ApplySelection();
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
    EXPECT_TRUE(Upper->Selected);
    EXPECT_TRUE(Orders->Selected);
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
