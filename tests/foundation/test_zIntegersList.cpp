/*
 * Checks how TIntegersList turns comma text into numbers and back, and how TCRVStringMappingList
 * finds pairs in both directions. Items copies an integer list into a QList so that whole contents
 * compare in one step. The mapping cases rely on Left and Right being parallel, with equal indexes
 * forming a pair. Each case changes its list step by step, so later expectations depend on the
 * earlier calls.
 */
#include "foundation/zErrors.h"
#include "foundation/zIntegersList.h"
#include "foundation/zStringMappingList.h"
#include "foundation/zXMLUtils.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

QList<qint32> Items(const TIntegersList& List)
{
    return QList<qint32>(List.begin(), List.end());
}

TEST(IntegersList, CommaText)
{
    TIntegersList list;
    EXPECT_EQ(list.GetCommaText(), QString());
    list.Add(5);
    list.Add(-2);
    EXPECT_EQ(list.Add(10), 2);
    EXPECT_EQ(list.GetCommaText(), S("5,-2,10"));

    struct Case
    {
        const char* text;
        QList<qint32> items;
    };
    // One list serves all the cases, so text left over from the case before would show. Tokens
    // that are not whole 32-bit numbers are dropped without an error: 2147483648 is one too large,
    // and the quoted "5 6" is a single token with a space in it.
    const Case cases[] = {
        {"", {}},
        {"1,,2", {1, 2}},
        {"3, 1,x,2", {3, 1, 2}},
        {"  7 8\t9\r\n10 ", {7, 8, 9, 10}},
        {"\"4\",\"5 6\",\"1\"\"\",+3", {4, 3}},
        {"2147483647,2147483648,-2147483648,-2147483649", {2147483647, -2147483647 - 1}},
        {"1,", {1}},
        {"1.5,0x10,12a", {}},
    };
    for (const Case& c : cases) {
        list.SetCommaText(S(c.text));
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
}

TEST(IntegersList, XMLForm)
{
    TIntegersList list;
    EXPECT_EQ(list.GetXML(S("IDS")), S("\r\n<IDS>\r\n</IDS>"));
    for (qint32 v : {3, -1, 2})
        list.Add(v);
    const QString xml = list.GetXML(S("Ids"));
    EXPECT_EQ(xml, S("\r\n<Ids>3,-1,2\r\n</Ids>"));

    int pos = 0;
    QString content;
    // The element is written as Ids but asked for as IDS, so the lookup has to ignore case.
    ExtractXMLElement(S("IDS"), pos, xml, content, QString());
    TIntegersList back;
    back.Add(99);
    back.SetCommaText(content);
    EXPECT_EQ(Items(back), Items(list));
}

TEST(IntegersList, ItemsAndIndexErrors)
{
    TIntegersList list;
    for (qint32 v : {4, 1, 3, 1})
        list.Add(v);
    EXPECT_EQ(list.IndexOf(1), 1);
    EXPECT_EQ(list.IndexOf(7), -1);
    list.Sort();
    EXPECT_EQ(Items(list), QList<qint32>({1, 1, 3, 4}));
    // From 1,1,3,4 the steps give 9,1,3,4, then 4,1,3,9, then 4,1,3,9,5 and at last 4,3,9,5. Index
    // 4 equals the count, so that insert appends.
    list.SetItem(0, 9);
    list.Exchange(0, 3);
    list.Insert(4, 5);
    list.Delete(1);
    EXPECT_EQ(Items(list), QList<qint32>({4, 3, 9, 5}));
    EXPECT_EQ(list.GetItem(3), 5);
    EXPECT_THROW(list.GetItem(4), ECRVError);
    EXPECT_THROW(list.GetItem(-1), ECRVError);
    EXPECT_THROW(list.SetItem(4, 0), ECRVError);
    EXPECT_THROW(list.Delete(4), ECRVError);
    EXPECT_THROW(list.Insert(6, 0), ECRVError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringMapping, Lookups)
{
    TCRVStringMappingList map;
    map.Add(S("a"), S("1"));
    map.Add(S("b"), S("1"));
    map.Add(S("a"), S("2"));
    // Among equal keys the pair added last wins, in both directions: "a" gives "2", and "1" gives
    // "b" rather than the earlier "a".
    EXPECT_EQ(map.LeftToRight(S("a")), S("2"));
    EXPECT_EQ(map.LeftToRight(S("A")), QString());
    EXPECT_EQ(map.LeftToRightIgnoreCase(S("A")), S("2"));
    EXPECT_EQ(map.RightToLeft(S("1")), S("b"));
    EXPECT_EQ(map.RightToLeft(S("3")), QString());

    TCRVStringMappingList copy;
    copy.Add(S("x"), S("y"));
    copy.Assign(map);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.LeftToRight(S("b")), S("1"));

    // An index past the end is ignored, while a negative one throws.
    map.Delete(5);
    EXPECT_EQ(map.Count(), 3);
    EXPECT_THROW(map.Delete(-1), ECRVError);
    // Removing the newest "a" pair uncovers the older one.
    map.Delete(2);
    EXPECT_EQ(map.LeftToRight(S("a")), S("1"));

    // A pair whose right side is missing gives nothing.
    map.Right.removeLast();
    EXPECT_EQ(map.LeftToRight(S("b")), QString());
    EXPECT_EQ(map.LeftToRightIgnoreCase(S("B")), QString());
    map.Delete(1);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Right.size(), 1);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
}

TEST(StringMapping, LoadFromText)
{
    TCRVStringMappingList map;
    map.Add(S("old"), S("kept"));
    // A line splits at its first "=", so A=B=C keeps "B=C" on the right, and spaces stay. CRLF, LF
    // and a lone CR each end a line. Lines without "=" or with both sides empty are skipped, and
    // new pairs go after those already held.
    LoadStringMappingFromText(S("INT=INTEGER\r\nA=B=C\n x = y \rno pair\r\n=\r\nx=\n=y\r\n"), map);
    EXPECT_EQ(map.Left, QStringList({S("old"), S("INT"), S("A"), S(" x "), S("x"), S("")}));
    EXPECT_EQ(map.Right, QStringList({S("kept"), S("INTEGER"), S("B=C"), S(" y "), S(""), S("y")}));
}

} // namespace
