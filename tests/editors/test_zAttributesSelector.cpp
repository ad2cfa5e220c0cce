// The attribute selector: moves between the two lists and the ID list they keep in step.
#include "editors/zAttributesSelector.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Texts in display order, so comparisons check the order as well as the contents.
QStringList Items(const QListWidget* List)
{
    QStringList items;
    for (int i = 0; i < List->count(); ++i)
        items << List->item(i)->text();
    return items;
}

// Selects by text and deselects the rest. Names that are not in the list are ignored.
void Select(QListWidget* List, const QStringList& Names)
{
    List->clearSelection();
    for (int i = 0; i < List->count(); ++i)
        List->item(i)->setSelected(Names.contains(List->item(i)->text()));
}

// An entity with attributes A to D, wired to a selector and an ID list. Entity is declared first
// and therefore destroyed last, since the other two hold its address.
class AttributesSelectorTest : public ::testing::Test
{
protected:
    AttributesSelectorTest() : Entity(nullptr)
    {
        for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s}) {
            auto* a = dynamic_cast<TCRVAttribute*>(Entity.AddChildObject(ClassOf<TCRVAttribute>(), false));
            a->SetName(name);
        }
        IDs.Entity = &Entity;
        Selector.Entity = &Entity;
        Selector.AttributeIDs = &IDs;
        Selector.resize(400, 200);
    }
    QString IDOf(const QString& Name) const
    {
        // The ID list stores IDs as decimal strings. The name must exist, because the lookup
        // result is used unchecked.
        return QString::number(Entity.Attributes.FindByName(Name)->ID());
    }
    // Reads the names from the ID list and not from the widget, which makes it an independent
    // check that both agree.
    QStringList Names() const
    {
        QStringList names;
        IDs.GetAttributeNames(names);
        return names;
    }
    TCRVEntity Entity;
    TCRVAttributeIDs IDs;
    TCRVAttributesSelector Selector;
};

TEST_F(AttributesSelectorTest, LoadsTheChosenInTheirOrderAndTheOthersInAttributeOrder)
{
    Selector.LoadAttributes();
    EXPECT_EQ(Items(Selector.LeftList), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    EXPECT_TRUE(Items(Selector.RightList).isEmpty());
    // D before B is deliberately not attribute order: the right list must keep it, while the left
    // list keeps A, C.
    IDs << IDOf(u"D"_s) << IDOf(u"B"_s);
    Selector.LoadAttributes();
    EXPECT_EQ(Items(Selector.LeftList), (QStringList{u"A"_s, u"C"_s}));
    EXPECT_EQ(Items(Selector.RightList), (QStringList{u"D"_s, u"B"_s}));
}

TEST_F(AttributesSelectorTest, MovesTakeTheLinesLastFirstAndKeepTheIDsInStep)
{
    Selector.SyncIDs = true;
    Selector.LoadAttributes();
    QStringList moved;
    Selector.OnItemMoved = [&](QObject*, const QString& Item, bool ToLeft, int OldIndex) {
        // Each move is noted as item, direction and old row, so "C>2" means C left row 2 for the
        // right list.
        moved << u"%1%2%3"_s.arg(Item, ToLeft ? u"<"_s : u">"_s).arg(OldIndex);
    };
    // Rows 2, 1, 0 go in that order, each appended on the right, which gives C, B, A. Taking the
    // last first leaves the earlier rows' indexes unchanged, so the old indexes are 2, 1, 0.
    Select(Selector.LeftList, {u"A"_s, u"B"_s, u"C"_s});
    QTest::mouseClick(Selector.RightButton, Qt::LeftButton);
    EXPECT_EQ(Items(Selector.RightList), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    EXPECT_EQ(Names(), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    EXPECT_EQ(moved, (QStringList{u"C>2"_s, u"B>1"_s, u"A>0"_s}));

    Select(Selector.RightList, {u"B"_s});
    QTest::mouseClick(Selector.LeftButton, Qt::LeftButton);
    // B is appended after D and does not return to its place in attribute order.
    EXPECT_EQ(Items(Selector.LeftList), (QStringList{u"D"_s, u"B"_s}));
    EXPECT_EQ(Names(), (QStringList{u"C"_s, u"A"_s}));

    QTest::mouseClick(Selector.AllLeftButton, Qt::LeftButton);
    EXPECT_TRUE(IDs.isEmpty());
    // The right list held C, A; last first, A and then C are appended to D, B.
    EXPECT_EQ(Items(Selector.LeftList), (QStringList{u"D"_s, u"B"_s, u"A"_s, u"C"_s}));
    QTest::mouseClick(Selector.AllRightButton, Qt::LeftButton);
    EXPECT_EQ(Names(), (QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s}));
}

TEST_F(AttributesSelectorTest, WithoutSyncOnlyTheListsChange)
{
    // SyncIDs is not set here. The left list B, C, D moves over as D, C, B behind A, yet the ID
    // list still holds A alone.
    IDs << IDOf(u"A"_s);
    Selector.LoadAttributes();
    QTest::mouseClick(Selector.AllRightButton, Qt::LeftButton);
    EXPECT_EQ(Items(Selector.RightList), (QStringList{u"A"_s, u"D"_s, u"C"_s, u"B"_s}));
    EXPECT_EQ(IDs, QStringList{IDOf(u"A"_s)});
}

TEST_F(AttributesSelectorTest, DoubleClicksMoveTheSelectedLinesAndAnEmptyListMovesNothing)
{
    Selector.SyncIDs = true;
    Selector.LoadAttributes();
    Select(Selector.LeftList, {u"B"_s});
    // The signal is emitted directly, without a simulated mouse event. Row 1 is B, the line
    // selected above.
    emit Selector.LeftList->itemDoubleClicked(Selector.LeftList->item(1));
    EXPECT_EQ(Items(Selector.RightList), QStringList{u"B"_s});
    EXPECT_EQ(Names(), QStringList{u"B"_s});
    QTest::mouseClick(Selector.AllLeftButton, Qt::LeftButton);
    // The right list is empty now: a double click there does nothing.
    emit Selector.RightList->itemDoubleClicked(nullptr);
    EXPECT_TRUE(Items(Selector.RightList).isEmpty());
    EXPECT_TRUE(IDs.isEmpty());
    EXPECT_EQ(Items(Selector.LeftList).size(), 4);
}

} // namespace
