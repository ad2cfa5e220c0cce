/*
 * Checks how two data dictionaries are compared object by object and what ends up in the list of
 * differences. Each test takes two equal models, changes one or both, runs the comparison and
 * looks up the entry of an object by its ID. An entry holds a status, the names and text lines of
 * both sides and one detail per line. The comparison works either on scripts or, in property mode,
 * on descriptions of the properties, and comparison rules, case, selection and schema mappings
 * decide which deviations count.
 */
#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/support/TestSupport.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringMappingList.h"
#include "model/zDiagramObjects.h"

#include <gtest/gtest.h>

namespace {

// Left and Right are built in the same way, so their objects carry matching IDs and an ID taken
// from either model finds the common entry. The models are equal until a test changes one, so each
// reported difference comes from the lines of that test.
class ComparerTest : public ::testing::Test
{
protected:
    ComparerTest() : Left(S("postgresql9"), true), Right(S("postgresql9"), true) {}

    TRichModel Left;
    TRichModel Right;
    TCRVDifferences Differences;

    // Options must not reach the comparison as null, so an empty list stands in for it, while
    // Mappings is passed on as it is. Differences is used again by each call, and the counts a
    // test reads belong to the latest one.
    void Compare(bool Properties, bool Highlight = true, bool IgnoreCase = false,
                 const QString& Rules = QString(), const TCRVSettingsList* Options = nullptr,
                 const TCRVStringMappingList* Mappings = nullptr)
    {
        TCRVSettingsList none;
        CompareDataDictionaries(Left.Model, Right.Model, Differences, Options ? Options : &none, Mappings,
                                Rules, IgnoreCase, Properties, Highlight);
    }
    // Returns null for an object without an entry, which several tests expect.
    TCRVDifference* Of(qint32 ID) const { return Differences.FindByObjectID(ID); }
    static int NonEqualLines(const TCRVDifference* D)
    {
        int n = 0;
        for (const auto& item : D->Details)
            n += item->Status != dsUnchanged;
        return n;
    }
};

} // namespace

TEST_F(ComparerTest, EqualModelsAndWhatGetsNoEntry)
{
    // The second pass compares into the list filled by the first, in the other mode, and must
    // again find no difference.
    for (bool properties : {false, true}) {
        Compare(properties);
        EXPECT_EQ(Differences.ChangedCount + Differences.LeftOnlyCount + Differences.RightOnlyCount, 0);
        EXPECT_GT(Differences.UnchangedCount, 8);
        EXPECT_EQ(Of(Left.CustomerOrders->ID()), nullptr); // relationships have no entry of their own
        const TCRVDifference* orders = Of(Left.Orders->ID());
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->ObjectClassName, S("TCRVEntity"));
        EXPECT_EQ(orders->ObjectKind, okEntity);
        EXPECT_EQ(orders->LeftName, S("Orders"));
        EXPECT_FALSE(orders->LeftText.isEmpty());
    }
    // Source and Reference are not set here, which must end in an error and not in an empty
    // result.
    TCRVDDComparer comparer;
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { comparer.Compare(Differences, false, false, QString(), true); }),
              S("Missing source and/or reference data dictionary."));
}

TEST_F(ComparerTest, NotesDifferOnlyInPropertyMode)
{
    Right.Email->Note = S("ask first");
    // The script mode does not see the note of a column; property mode does, and there it accounts
    // for exactly one line.
    Compare(false);
    EXPECT_EQ(Of(Left.Customer->ID())->Status, dsUnchanged);
    Compare(true);
    const TCRVDifference* d = Of(Left.Customer->ID());
    EXPECT_EQ(d->Status, dsChanged);
    EXPECT_EQ(NonEqualLines(d), 1);
    EXPECT_EQ(Differences.ChangedCount, 1);
}

TEST_F(ComparerTest, ChangedWordsAreHighlighted)
{
    Right.Email->GetDataType()->SetLength(S("150"));
    Compare(true);
    const TCRVDifference* d = Of(Left.Customer->ID());
    ASSERT_EQ(d->Status, dsChanged);
    const TCRVDiffDetailsItem* changed = nullptr;
    for (const auto& item : d->Details)
        if (item->Status == dsChanged)
            changed = item.get();
    ASSERT_NE(changed, nullptr);
    // Only the words that differ are marked: "Email" is the same on both sides and stays outside
    // the tags, while the type with its length is enclosed as one word.
    EXPECT_EQ(changed->LeftString, S("Email <BOLD>VARCHAR(120)</BOLD>"));
    EXPECT_EQ(changed->RightString, S("Email <BOLD>VARCHAR(150)</BOLD>"));
    Compare(true, false);
    for (const auto& item : Of(Left.Customer->ID())->Details)
        EXPECT_FALSE(item->LeftString.contains(S("<BOLD>")));
}

TEST_F(ComparerTest, CaseRulesAndTrailingBlanks)
{
    // Each step of this test sets the code on the right anew from the left one, so the earlier
    // deviations do not add up.
    Right.BigOrders->Code = Left.BigOrders->Code.toLower();
    Compare(false);
    EXPECT_EQ(Of(Left.BigOrders->ID())->Status, dsChanged);
    Compare(false, true, true);
    const TCRVDifference* d = Of(Left.BigOrders->ID());
    EXPECT_EQ(d->Status, dsUnchanged);
    // Ignoring case must affect only the comparison. The text kept for display still has the upper
    // case of the left model and is neither lowered nor taken from the right.
    EXPECT_TRUE(d->LeftText.join(S("\n")).contains(S("CREATE VIEW")));
    EXPECT_FALSE(d->LeftText.join(S("\n")).contains(S("select")));

    Right.BigOrders->Code = Left.BigOrders->Code + S("   ");
    Compare(true);
    EXPECT_EQ(Of(Left.BigOrders->ID())->Status, dsUnchanged);

    // The suffix exists only on the right, and the rule cuts it off before the texts are compared,
    // so the view counts as unchanged.
    Right.BigOrders->Code = Left.BigOrders->Code + S(" TABLESPACE fast");
    const QString rule = S("<CRNAME>ts</CRNAME><CRTTF> TABLESPACE \\w+</CRTTF><CRRT></CRRT><CRWW>No</CRWW>"
                           "<CRCS>No</CRCS><CRREGEX>Yes</CRREGEX>");
    Compare(false, true, false, rule);
    EXPECT_EQ(Of(Left.BigOrders->ID())->Status, dsUnchanged);
}

// A comparer loads the rules of a Compare once; compared again with other rules it uses those.
TEST_F(ComparerTest, EachCompareAppliesItsOwnRules)
{
    Right.BigOrders->Code = Left.BigOrders->Code + S(" TABLESPACE fast");
    const QString tablespace = S("<CRNAME>ts</CRNAME><CRTTF> TABLESPACE \\w+</CRTTF><CRRT></CRRT>"
                                 "<CRWW>No</CRWW><CRCS>No</CRCS><CRREGEX>Yes</CRREGEX>");
    // This rule is case-sensitive and looks for FAST, but the code ends in "fast", so it finds
    // nothing and the view stays changed.
    const QString fast = S("<CRNAME>f</CRNAME><CRTTF> TABLESPACE FAST</CRTTF><CRRT></CRRT>"
                           "<CRWW>No</CRWW><CRCS>Yes</CRCS><CRREGEX>No</CRREGEX>");
    // One comparer serves all the cases, as rules left over from an earlier call could not show up
    // with a new object each time.
    TCRVDDComparer comparer;
    comparer.Source = &Left.Model;
    comparer.Reference = &Right.Model;
    // The order of the rows matters. "no rules" after "expression" shows that old rules are
    // dropped, and "expression again" shows that they are loaded anew when they return.
    const struct
    {
        const char* Case;
        QString Rules;
        TCRVDifferenceStatus Status;
    } cases[] = {
        {"expression", tablespace, dsUnchanged},
        {"no rules", QString(), dsChanged},
        {"expression again", tablespace, dsUnchanged},
        {"plain, case-sensitive, other case", fast, dsChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        comparer.Compare(Differences, false, false, c.Rules, true);
        ASSERT_NE(Of(Left.BigOrders->ID()), nullptr);
        EXPECT_EQ(Of(Left.BigOrders->ID())->Status, c.Status);
    }
    // A description asked for with rules other than the last Compare's.
    EXPECT_TRUE(comparer.DescribeObject(Right.BigOrders, QString()).contains(S("TABLESPACE")));
    EXPECT_FALSE(comparer.DescribeObject(Right.BigOrders, tablespace).contains(S("TABLESPACE")));
    // A pattern that does not compile stops the comparison with an error that quotes the pattern.
    const QString unclosed = S("<CRNAME>u</CRNAME><CRTTF>(</CRTTF><CRRT></CRRT><CRWW>No</CRWW>"
                               "<CRCS>No</CRCS><CRREGEX>Yes</CRREGEX>");
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { comparer.Compare(Differences, false, false, unclosed, true); }),
              S("Invalid regular expression \"(\": missing closing parenthesis"));
}

TEST_F(ComparerTest, OneSidedSelectedAndRuleObjects)
{
    Left.Model.DeleteObject(Left.BigOrders);
    Right.Model.DeleteObject(Right.Audit);
    Right.KeepOrders->Code = S("ON DELETE TO Orders DO INSTEAD SELECT 1");
    // The view is unticked on the left and its code differs on the right, so it would show up as
    // changed if the selection were ignored.
    Left.NamedOrders->Selected = false;
    Right.NamedOrders->Code = S("CREATE VIEW x AS SELECT 2");
    Compare(true);
    const TCRVDifference* added = Of(Right.BigOrders->ID());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Status, dsRightOnly);
    // The side without the object is filled up to the same number of lines, so that both texts can
    // be shown side by side.
    EXPECT_EQ(added->LeftText.size(), added->RightText.size());
    EXPECT_TRUE(added->LeftName.isEmpty());
    const TCRVDifference* removed = Of(Left.Audit->ID());
    EXPECT_EQ(removed->Status, dsLeftOnly);
    EXPECT_EQ(removed->Details.size(), size_t(removed->LeftText.size()));
    // Rules are described in property mode too, so a changed rule is seen.
    EXPECT_EQ(Of(Left.KeepOrders->ID())->Status, dsChanged);
    // Unselected on the left: no entry at all.
    EXPECT_EQ(Of(Left.NamedOrders->ID()), nullptr);
    // The view unticked on the left does not turn up as right-only either; the single entry is
    // BigOrders.
    EXPECT_EQ(Differences.RightOnlyCount, 1);
    EXPECT_EQ(Differences.LeftOnlyCount, 1);
}

TEST_F(ComparerTest, TextAreasAndSchemaMappings)
{
    auto* area = Left.Model.AddNew<TCRVTextArea>();
    area->Text = S("left");
    area->Selected = true;
    // The copy keeps the ID of the original, which is how it is found again in the next line.
    Right.Model.AddCopyOfObject(*area);
    static_cast<TCRVTextArea*>(Right.Model.FindByID(area->ID()))->Text = S("right");
    // Both copies are ticked, so that the missing entry after the first compare is due to the
    // option and not to the selection.
    Right.Model.FindByID(area->ID())->Selected = true;
    Compare(true);
    EXPECT_EQ(Of(area->ID()), nullptr);
    TCRVSettingsList keep;
    // Text areas take part only with this option on. The same two areas that gave no entry before
    // now give a changed one.
    keep.SetValue(S("DONOTDELETETEXTAREASANDGROUPBOXES"), S("1"));
    Compare(true, true, false, QString(), &keep);
    ASSERT_NE(Of(area->ID()), nullptr);
    EXPECT_EQ(Of(area->ID())->Status, dsChanged);

    Left.Orders->Schema = S("dbo");
    Right.Orders->Schema = S("sales");
    Compare(false);
    EXPECT_EQ(Of(Left.Orders->ID())->Status, dsChanged);
    TCRVStringMappingList mappings;
    mappings.Add(S("dbo"), S("sales"));
    Compare(false, true, false, QString(), nullptr, &mappings);
    const TCRVDifference* d = Of(Left.Orders->ID());
    // With the mapping, both sides show the same combined schema, "dbo<>sales", so the different
    // schema names no longer count as a difference in the name.
    EXPECT_EQ(d->LeftName, S("dbo<>sales.Orders"));
    EXPECT_EQ(d->RightName, d->LeftName);
    EXPECT_EQ(Left.Orders->Schema, S("dbo")); // the callers' models are untouched
}
