/*
 * Checks the lists that say which objects and properties a report shows. InitPropertyCaptions
 * comes first in each test, as the lookups and the target filter are tried on filled tables. The
 * lists are then reset, written to XML and read back, or filtered for one target.
 */
#include "reports/zReportLists.h"

#include "foundation/zStringMappingList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ReportLists, CaptionsWidthsAndDefaults)
{
    TCRVReportLists lists;
    lists.InitPropertyCaptions();
    lists.ResetSelectedProperties();
    EXPECT_EQ(*lists.GetSelectedProperties(0),
              (QStringList{u"objectname"_s, u"pkconstraintname"_s, u"numattributes"_s, u"comment"_s}));
    EXPECT_EQ(lists.GetCaptionMap(7)->RightToLeft(u"Seed"_s), u"Seed");
    EXPECT_EQ(lists.GetWidthMap(7)->LeftToRight(u"Seed"_s), u"1000");
    // Keys differ between lists: seed is in lower case here but capitalised in list 7.
    EXPECT_EQ(lists.GetWidthMap(10)->LeftToRight(u"seed"_s), u"1000");
    // The trigger width table knows note and todo, which no caption offers.
    EXPECT_EQ(lists.GetWidthMap(6)->LeftToRight(u"note"_s), u"4000");
    EXPECT_EQ(lists.GetCaptionMap(6)->RightToLeft(u"note"_s), QString());
    // An index past the last list gives a null map, so callers must test the pointer before using
    // it.
    EXPECT_EQ(lists.GetCaptionMap(21), nullptr);
    EXPECT_EQ(TCRVReportLists::GetListObjectKind(21), 0);
    EXPECT_EQ(TCRVReportLists::GetListObjectKind(19), okRule);
}

TEST(ReportLists, XmlRoundTripAndMissingElements)
{
    TCRVReportLists lists;
    lists.InitPropertyCaptions();
    lists.ResetSelectedProperties();
    lists.SelectedTables = {u"public.a&b"_s, u"c"_s, QString()};
    lists.SelectedRelationships = {u"r"_s};
    *lists.GetSelectedProperties(4) = {u"indexname"_s};
    const QString xml = lists.WriteXML();

    TCRVReportLists back;
    back.InitPropertyCaptions();
    // This value differs from the one in the source object, yet both write the same XML, so the
    // text does not carry SelectedRelationships and reading leaves it alone.
    back.SelectedRelationships = {u"kept"_s};
    ASSERT_TRUE(back.ReadXML(xml));
    EXPECT_EQ(back.SelectedTables, lists.SelectedTables) << "a trailing ';' gives a last empty entry";
    EXPECT_EQ(back.WriteXML(), xml);
    EXPECT_EQ(back.SelectedRelationships, QStringList{u"kept"_s});

    // Reading text without the expected elements empties the lists that XML carries; they do not
    // keep their old content.
    back.ReadXML(u"<OTHER>x</OTHER>"_s);
    EXPECT_TRUE(back.SelectedTables.isEmpty());
    EXPECT_TRUE(back.GetSelectedProperties(0)->isEmpty());
    EXPECT_EQ(back.SelectedRelationships, QStringList{u"kept"_s});
}

TEST(ReportLists, TargetFilter)
{
    TCRVReportLists lists;
    lists.InitPropertyCaptions();
    // dBase has no schemas and no domains; comments are never removed.
    QStringList keys = {u"objectname"_s, u"schemaname"_s, u"comment"_s, u"domainname"_s, u"xqualifiednamex"_s};
    lists.LoadTargetProperties(keys, u"dbase"_s, okAttribute);
    EXPECT_TRUE(keys.contains(u"comment"_s));
    EXPECT_FALSE(keys.contains(u"schemaname"_s));
    EXPECT_FALSE(keys.contains(u"xqualifiednamex"_s));
    QStringList unchanged = keys;
    // With no target named there is nothing to filter by, so the keys stay as they are.
    lists.LoadTargetProperties(unchanged, QString(), okAttribute);
    EXPECT_EQ(unchanged, keys);
}
