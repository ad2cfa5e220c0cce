/*
 * Compares two data models, merges the differences into the left one and checks what it then
 * holds. The fixture keeps V1, a copy of it changed by TModelVersion2 (V2), and Left, the copy
 * that merges write to. CompareWith fills Differences from Left and a right model, a test adjusts
 * Selected on the entries, and MergeFrom hands both models and that list to a merger. The list
 * describes the models as they were when compared, so a test that alters a side compares again
 * before it merges.
 */
#include "compare/zDDComparer.h"
#include "compare/zDDMerger.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"

#include "tests/compare/ModelVersions.h"
#include "tests/ddl/DdlTestSupport.h"

#include "foundation/zSettingsList.h"

#include <gtest/gtest.h>

namespace {

class MergerTest : public ::testing::Test
{
protected:
    MergerTest() : V1(S("postgresql9"), true)
    {
        // Tests look up objects in both copies by V1's identifiers, so these must survive Assign.
        V2.Assign(V1.Model);
        TModelVersion2::Apply(V2, true);
        Left.Assign(V1.Model);
    }
    // Its members, such as Orders, point into V1.Model. The matching object in Left is a different
    // one and has to be fetched from Left by name or identifier.
    TRichModel V1;
    TCRVDataDictionary V2;
    TCRVDataDictionary Left;
    TCRVDifferences Differences;

    void CompareWith(const TCRVDataDictionary& Right, bool Properties = true)
    {
        TCRVSettingsList none;
        CompareDataDictionaries(Left, Right, Differences, &none, nullptr, QString(), false, Properties,
                                false);
    }
    // Checks below the counters too: an entry counted as unchanged could still hold a detail line
    // with another status, and both strings of such a line are printed.
    void ExpectNoChangedLines() const
    {
        EXPECT_EQ(Changes(), 0);
        for (int i = 0; i < Differences.Count(); ++i)
            for (const auto& item : Differences.GetDifference(i)->Details)
                if (item->Status != dsUnchanged)
                    ADD_FAILURE() << item->LeftString.toStdString() << " | "
                                  << item->RightString.toStdString();
    }
    int Changes() const
    {
        return Differences.ChangedCount + Differences.LeftOnlyCount + Differences.RightOnlyCount;
    }
    void MergeFrom(TCRVDataDictionary& Right, TCRVDDMerger& Merger)
    {
        Merger.LeftModel = &Left;
        Merger.RightModel = &Right;
        Merger.Merge(Differences);
    }
};

} // namespace

TEST_F(MergerTest, MergingVersionTwoGivesVersionTwo)
{
    CompareWith(V2);
    // Without real differences at the start, the zero expected after the merge would prove
    // nothing.
    ASSERT_GT(Changes(), 8);
    Differences.SelectAllChanged();
    const qint32 last = Left.LastID;
    TCRVDDMerger merger;
    merger.KeepDomains = false;
    MergeFrom(V2, merger);
    EXPECT_GE(Left.LastID, last);
    // Differences is reused, so each compare must replace the earlier counts, here more than 8,
    // for zero to come out.
    for (bool properties : {true, false}) {
        CompareWith(V2, properties);
        EXPECT_EQ(Changes(), 0) << properties;
    }
    // The rule's new code arrived too.
    EXPECT_EQ(TModelVersion2::Named<TCRVRule>(Left, "R_KeepOrders")->Code,
              S("ON DELETE TO Orders DO ALSO NOTIFY Orders"));
}

TEST_F(MergerTest, OrderAndWhatIsNotApplied)
{
    TCRVDifferences list;
    const struct
    {
        TCRVObjectKind Kind;
        TCRVDifferenceStatus Status;
    } entries[] = {{okDomain, dsLeftOnly},   {okEntity, dsLeftOnly}, {okEntity, dsRightOnly},
                   {okDomain, dsRightOnly},  {okView, dsChanged},    {okRule, dsChanged},
                   {okTextArea, dsRightOnly}};
    for (const auto& e : entries) {
        TCRVDifference* d = list.AddDifference();
        d->ObjectKind = e.Kind;
        d->Status = e.Status;
    }
    // The two kinds rank in opposite order: a right-only domain (entry 3) comes before a
    // right-only entity (entry 2), but a left-only entity (entry 1) before a left-only domain
    // (entry 0). Entities refer to domains, so a domain has to arrive first and leave last.
    EXPECT_LT(TCRVDDMerger::MergePriority(*list.GetDifference(3)),
              TCRVDDMerger::MergePriority(*list.GetDifference(2)));
    EXPECT_LT(TCRVDDMerger::MergePriority(*list.GetDifference(1)),
              TCRVDDMerger::MergePriority(*list.GetDifference(0)));
    EXPECT_EQ(TCRVDDMerger::MergePriority(*list.GetDifference(6)), 100);
    EXPECT_LT(TCRVDDMerger::MergePriority(*list.GetDifference(5)), 100);

    // A selected Unchanged entry changes nothing, nor does an unselected Changed one.
    V1.BigOrders->Code = S("CREATE VIEW %viewname% AS SELECT 1");
    // Left was copied in the constructor, before the view's code changed, so the old code is still
    // there to differ from V1.
    CompareWith(V1.Model);
    TCRVDifference* view = Differences.FindByObjectID(V1.BigOrders->ID());
    ASSERT_EQ(view->Status, dsChanged);
    view->Selected = false;
    Differences.FindByObjectID(V1.Customer->ID())->Selected = true;
    TCRVDDMerger merger;
    MergeFrom(V1.Model, merger);
    EXPECT_NE(TModelVersion2::Named<TCRVView>(Left, "V_BigOrders")->Code, V1.BigOrders->Code);
}

TEST_F(MergerTest, KeepFlags)
{
    // The right side: a model read from a database knows no notes and has lost a domain link
    // and a relationship.
    TCRVDataDictionary right;
    right.Assign(V1.Model);
    auto* orders = TModelVersion2::Named<TCRVEntity>(right, "Orders");
    orders->Note = QString();
    orders->Abbreviation = QString();
    orders->GetAttribute(2)->SetDomainID(-1);
    orders->GetAttribute(1)->Note = QString();
    orders->GetAttribute(0)->Comment = S("changed");
    right.DeleteObject(TModelVersion2::Named<TCRVDomain>(right, "DM_Money"));
    right.DeleteByID(V1.CustomerOrders->ID());
    // Set after right was copied from V1, so these texts exist on the left alone. Left needs a
    // fresh Assign because the constructor's copy predates them.
    V1.Orders->Note = S("keep me");
    V1.Orders->SetAbbreviation(S("ORD"));
    V1.Orders->GetAttribute(1)->Note = S("attribute note");
    Left.Assign(V1.Model);
    right.SelectAllObjectsDeep();

    CompareWith(right);
    Differences.SelectAllChanged();
    {
        TCRVDDMerger merger;
        merger.KeepRelationships = true;
        MergeFrom(right, merger);
    }
    auto* merged = TModelVersion2::Named<TCRVEntity>(Left, "Orders");
    EXPECT_EQ(merged->Note, S("keep me"));
    EXPECT_EQ(merged->Abbreviation, S("ORD"));
    EXPECT_EQ(merged->GetAttribute(1)->Note, S("attribute note"));
    // The kept texts must not block a real change: this comment differs on the right and has to
    // come through.
    EXPECT_EQ(merged->GetAttribute(0)->Comment, S("changed"));
    EXPECT_NE(TModelVersion2::Named<TCRVDomain>(Left, "DM_Money"), nullptr);
    EXPECT_EQ(merged->GetAttribute(2)->GetDomainID(), V1.Money->ID()); // same physical type
    EXPECT_NE(Left.FindByID(V1.CustomerOrders->ID()), nullptr);

    // The first merge altered Left, so the second starts again from V1 with a new compare.
    Left.Assign(V1.Model);
    CompareWith(right);
    Differences.SelectAllChanged();
    TCRVDDMerger merger;
    merger.KeepDomains = false;
    merger.KeepModelTexts = false;
    MergeFrom(right, merger);
    // KeepRelationships is left at its default here, and the relationship missing on the right is
    // removed.
    EXPECT_EQ(Left.FindByID(V1.CustomerOrders->ID()), nullptr);
    EXPECT_EQ(TModelVersion2::Named<TCRVDomain>(Left, "DM_Money"), nullptr);
    EXPECT_TRUE(TModelVersion2::Named<TCRVEntity>(Left, "Orders")->Note.isEmpty());
}

TEST_F(MergerTest, SchemaNamesMapBackOnlyOnWhatCameFromTheRight)
{
    // The left model uses "sales" already for one object; the right model calls dbo "sales".
    V1.Customer->Schema = S("sales");
    V1.Orders->Schema = S("dbo");
    Left.Assign(V1.Model);
    TCRVDataDictionary right;
    right.Assign(V1.Model);
    auto* rightOrders = TModelVersion2::Named<TCRVEntity>(right, "Orders");
    rightOrders->Schema = S("sales");
    rightOrders->Comment = S("from the database");
    right.SelectAllObjectsDeep();
    TCRVStringMappingList mappings;
    mappings.Add(S("dbo"), S("sales"));
    TCRVSettingsList none;
    CompareDataDictionaries(Left, right, Differences, &none, &mappings, QString(), false, true, false);
    Differences.SelectAllChanged();
    // Customer is not merged: its "sales" is the left model's own.
    Differences.FindByObjectID(V1.Customer->ID())->Selected = false;
    TCRVDDMerger merger;
    // The merger needs the same mapping as the comparer: Orders arrives as "sales" and must be
    // turned back into "dbo". Mapping the whole left model back would also turn Customer into
    // "dbo".
    merger.SchemaMappings.Assign(mappings);
    MergeFrom(right, merger);
    EXPECT_EQ(TModelVersion2::Named<TCRVEntity>(Left, "Orders")->Schema, S("dbo"));
    EXPECT_EQ(TModelVersion2::Named<TCRVEntity>(Left, "Orders")->Comment, S("from the database"));
    EXPECT_EQ(TModelVersion2::Named<TCRVEntity>(Left, "Customer")->Schema, S("sales"));
}

TEST_F(MergerTest, AModelComparedWithItselfAfterSaveAndReopen)
{
    TCRVDataDictionary reopened;
    // Goes through the XML text, so a property lost or altered in saving or loading shows up as a
    // changed line.
    reopened.LoadFromXML(V2.GetXML());
    reopened.SelectAllObjectsDeep();
    Left.Assign(V2);
    for (bool properties : {true, false}) {
        CompareWith(reopened, properties);
        ExpectNoChangedLines();
        EXPECT_EQ(Differences.UnchangedCount, Differences.Count());
    }
    // Matching a reopened copy with itself moves nothing.
    MatchDataDictionaryIDs(Left, reopened, nullptr);
    CompareWith(reopened, true);
    ExpectNoChangedLines();
}
