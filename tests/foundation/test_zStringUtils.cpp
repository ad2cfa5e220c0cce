/*
 * Checks the free helpers for searching, splitting, trimming, converting and comparing text, along
 * with small ones for dates, lists, casts and platform names. Many tests run a table of inputs and
 * expected results through one loop, and a trace or message names the row that failed. The rows
 * chiefly pin down edge cases such as empty input, limits of range, mixed line breaks and letters
 * outside ASCII. The tests share no state and do not depend on their order.
 */
#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

TEST(TextSearch, PrefixSuffixAndPositions)
{
    EXPECT_TRUE(StartsWithText(S("CREATE table"), S("create")));
    // An empty prefix matches, unlike the empty search text of PosFrom and CountOccurrences below,
    // which is never found.
    EXPECT_TRUE(StartsWithText(S("x"), S("")));
    EXPECT_FALSE(StartsWithText(S("ab"), S("abc")));
    EXPECT_TRUE(EndsWithText(S("name_ID"), S("_id")));
    EXPECT_FALSE(EndsWithText(S("id"), S("xid")));

    EXPECT_EQ(PosFrom(S("b"), S("abcb"), 0), 1);
    // The start is zero-based and the result counts from the beginning of the text, not from the
    // start: searching from 2 finds the b at 3. A negative start counts as 0.
    EXPECT_EQ(PosFrom(S("B"), S("abcb"), 2), 3);
    EXPECT_EQ(PosFrom(S("b"), S("abcb"), -5), 1);
    EXPECT_EQ(PosFrom(S(""), S("abc"), 0), -1);
    EXPECT_EQ(PosFrom(S("cd"), S("abc"), 2), -1);
    EXPECT_EQ(PosFrom(S("ä"), S("xÄ"), 0), 1); // all letters fold here

    // The limit is the position where a match must have ended. The second "ab" fills 3 and 4 and
    // so ends at 5, which fits a limit of 5 but not of 4.
    EXPECT_EQ(LastPosWithin(S("ab"), S("abxab"), 5), 3);
    EXPECT_EQ(LastPosWithin(S("ab"), S("abxab"), 4), 0); // the second one ends past the limit
    EXPECT_EQ(LastPosWithin(S("ab"), S("xyz"), 3), -1);

    // Matches may overlap: "aa" is found at 0, 1 and 2.
    EXPECT_EQ(CountOccurrences(S("aaaa"), S("aa")), 3);
    EXPECT_EQ(CountOccurrences(S("abc"), S("")), 0);

    // Latin-1 names compare as their strings do: ASCII letters fold, others stand as they are.
    for (const char* b : {"PrimaryKey", "primarykey", "PrimaryKe", "\xE9", "\xC9", ""})
        for (const QString& a : {S("PRIMARYKEY"), S("PrimaryKey"), S("é"), S("")})
            EXPECT_EQ(SameText(a, QLatin1StringView(b)), SameText(a, QString::fromLatin1(b))) << b;
}

TEST(TextSearch, WordAfterKeyword)
{
    int pos = 0;
    EXPECT_EQ(GetWordAfterKeyword(S("CREATE VIEW abc"), S("create view "), pos), S("abc"));
    // pos receives where the word starts, here after the 12 characters of the keyword with its
    // closing space. It is no starting point for the search: it still holds 12 when the next call
    // finds its match at 2. Without a match it becomes -1.
    EXPECT_EQ(pos, 12);
    EXPECT_EQ(GetWordAfterKeyword(S("x table t1\r\nnext"), S("TABLE "), pos), S("t1"));
    EXPECT_EQ(GetWordAfterKeyword(S("nothing"), S("table"), pos), S(""));
    EXPECT_EQ(pos, -1);
}

TEST(TextSearch, DigitAndIntegerTests)
{
    struct Case {
        const char* text;
        bool onlyDigits, digitString, integerText;
        int value;
    };
    // The tests differ at the edges. Empty text has no character that is not a digit, so
    // onlyDigits is true, yet it is no digit string. A lone "-" passes as integer text but
    // converts to 0. 2147483648 passes all three tests and is one too large for an int, so it
    // gives 0 as well; passing a test does not mean that the number fits.
    const Case cases[] = {
        {"", true, false, false, 0},         {"123", true, true, true, 123},
        {"-", false, false, true, 0},        {"-42", false, false, true, -42},
        {"1a", false, false, false, 0},      {"2147483647", true, true, true, 2147483647},
        {"2147483648", true, true, true, 0}, {"-2147483648", false, false, true, -2147483647 - 1},
        {" 1", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ContainsOnlyDigits(S(c.text)), c.onlyDigits);
        EXPECT_EQ(IsDigitString(S(c.text)), c.digitString);
        EXPECT_EQ(IsIntegerText(S(c.text)), c.integerText);
        EXPECT_EQ(StrToIntOrZero(S(c.text)), c.value);
    }
}

TEST(TextSplit, SplitExtractJoin)
{
    // The old content must go, as SplitString replaces the list. A delimiter at the end yields an
    // empty last item, but empty text yields no items at all.
    QStringList list{S("stale")};
    SplitString(S("a;b;"), list, S(";"));
    EXPECT_EQ(list, (QStringList{S("a"), S("b"), S("")}));
    SplitString(S(""), list, S(";"));
    EXPECT_TRUE(list.isEmpty());
    // Here the list comes first and the text second, the reverse of SplitString.
    SplitStringToList(list, S("a;;b"), S(";"));
    EXPECT_EQ(list, (QStringList{S("a"), S(""), S("b")}));

    // The delimiter must still be found after 70000 characters.
    QString longText = QString(70000, QLatin1Char('x')) + S(";y");
    SplitString(longText, list, S(";"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], S("y"));

    QString text = S("x"), token;
    // Cuts the token and its delimiter off the front of text. Without a delimiter the whole text
    // is the token and nothing remains; a delimiter at the front gives an empty token.
    ExtractToken(text, S(";"), token);
    EXPECT_EQ(token, S("x"));
    EXPECT_EQ(text, S(""));
    text = S(";x");
    ExtractToken(text, S(";"), token);
    EXPECT_EQ(token, S(""));
    EXPECT_EQ(text, S("x"));

    EXPECT_EQ(JoinStrings({S("one")}, S(", ")), S("one"));
    EXPECT_EQ(JoinStrings({S("a"), S("b")}, S(", ")), S("a, b"));
    EXPECT_EQ(JoinStrings({}, S(", ")), S(""));
}

TEST(TextSplit, TokensBeforeDelimiters)
{
    const QStringList delims{S("-"), S(" "), CRLF};
    QStringList list;
    // Tokens and delimiters alternate in the list. After the last token no delimiter is left, so
    // an empty delimiter and an empty token close it: seven items for "a-b c".
    TokenizeKeepDelimiters(S("a-b c"), list, delims);
    EXPECT_EQ(list, (QStringList{S("a"), S("-"), S("b"), S(" "), S("c"), S(""), S("")}));

    QString text = S("ab\r\ncd"), delim, token;
    TakeTokenBeforeDelimiters(text, delims, delim, token);
    EXPECT_EQ(token, S("ab"));
    // A line break is reported as "**" and not as its own characters, although both of them are
    // taken from the text.
    EXPECT_EQ(delim, S("**"));
    EXPECT_EQ(text, S("cd"));

    // On equal positions the first delimiter of the list wins.
    text = S("a<=b");
    TakeTokenBeforeDelimiters(text, {S("<="), S("<"), CRLF}, delim, token);
    EXPECT_EQ(delim, S("<="));
    EXPECT_EQ(text, S("b"));
    // A delimiter that begins another one therefore has to stand after it in the list. With "<"
    // first, "<=" is never matched and "=b" remains.
    text = S("a<=b");
    TakeTokenBeforeDelimiters(text, {S("<"), S("<="), CRLF}, delim, token);
    EXPECT_EQ(delim, S("<"));
    EXPECT_EQ(text, S("=b"));

    // A later delimiter that starts earlier replaces the best one.
    text = S("x y-z");
    // "-" is first in the list but stands at 3, while the blank stands at 1. The position counts
    // before the order of the list.
    TakeTokenBeforeDelimiters(text, delims, delim, token);
    EXPECT_EQ(token, S("x"));
    EXPECT_EQ(delim, S(" "));

    text = S("plain");
    TakeTokenBeforeDelimiters(text, delims, delim, token);
    EXPECT_EQ(token, S("plain"));
    EXPECT_EQ(delim, S(""));
    EXPECT_EQ(text, S(""));
}

TEST(TextLines, StringListText)
{
    // CR LF, CR and LF each end a line. A break at the very end adds no empty line, but two breaks
    // in a row do.
    EXPECT_EQ(TextToStringList(S("a\r\nb\rc\nd\r\n")), (QStringList{S("a"), S("b"), S("c"), S("d")}));
    EXPECT_EQ(TextToStringList(S("a\n\nb")), (QStringList{S("a"), S(""), S("b")}));
    EXPECT_TRUE(TextToStringList(S("")).isEmpty());
    // A line feed before a return is two breaks; a lone return at the end ends the last line.
    EXPECT_EQ(TextToStringList(S("a\n\rb\r\r\nc\r")), (QStringList{S("a"), S(""), S("b"), S(""), S("c")}));
    EXPECT_EQ(TextToStringList(S("\r\n\nx")), (QStringList{S(""), S(""), S("x")}));
    // The last line gets a line break too. TextToStringList ignores that one, so the lines come
    // back unchanged.
    EXPECT_EQ(StringListText({S("a"), S("b")}), S("a\r\nb\r\n"));
}

TEST(TextLines, TrimAndEdit)
{
    // The functions share one signature, so a plain function pointer lets a single loop run them
    // all.
    struct Case {
        QString (*fn)(const QString&);
        const char* in;
        const char* out;
    };
    // TrimLeadingBlanks removes spaces and line breaks but stops at a tab. RemoveCRLF takes out
    // only whole CR LF pairs. UnindentOneTab takes one tab from each line and joins the lines with
    // CR LF even where a lone LF stood, with a break at the end only if there was one.
    // RemoveBlankLines does end its result with a break, although the input had none.
    // NormalizeTypeName drops empty brackets and inner blanks but keeps the numbers of
    // "numeric(10, 2)".
    const Case cases[] = {
        {TrimLeadingBlanks, "\r\n  \tx ", "\tx "},
        {TrimTrailingBlanks, " x\t \r\n", " x\t"},
        {TrimBlanksAndLineBreaks, " \nx\r ", "x"},
        {DeleteLastChar, "ab", "a"},
        {DeleteLastChar, "", ""},
        {RemoveCRLF, "a\r\nb\rc\nd", "ab\rc\nd"},
        {UnindentOneTab, "\t\ta\r\n\tb", "\ta\r\nb"},
        {UnindentOneTab, "\ta\r\n", "a\r\n"},
        {UnindentOneTab, "\ta\n\tb", "a\r\nb"},
        {TrimLinesRight, "a \t\r\nb  ", "a\r\nb"},
        {TrimLinesRight, "a \r\n", "a\r\n"},
        {RemoveBlankLines, "a\r\n  \r\n\t\r\nb", "a\r\nb\r\n"},
        {RemoveIdentifierQuotes, "[a].\"b\".'c'.`d`", "a.b.c.d"},
        {RemoveInvalidFileNameChars, "a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {NormalizeTypeName, "varchar ( )", "VARCHAR"},
        {NormalizeTypeName, "char []", "CHAR"},
        {NormalizeTypeName, "nvarchar2", "NVARCHAR2"},
        {NormalizeTypeName, "numeric(10, 2)", "NUMERIC(10,2)"},
        {NormalizeTypeName, "", ""},
        {UpperFirstLowerRest, "hELLO", "Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.fn(S(c.in)), S(c.out));
    }
    EXPECT_EQ(PadRightWith(S("ab"), QLatin1Char('.'), 4), S("ab.."));
    // The width is a minimum: longer text is returned whole and not cut.
    EXPECT_EQ(PadRightWith(S("abcde"), QLatin1Char('.'), 4), S("abcde"));
    EXPECT_EQ(PadLeftWith(S("7"), QLatin1Char('0'), 3), S("007"));
    EXPECT_EQ(RepeatText(S("ab"), 3), S("ababab"));
    // A negative count gives empty text, with no error.
    EXPECT_EQ(RepeatText(S("ab"), -1), S(""));
}

TEST(TextFilters, StripEnclosingChar)
{
    EXPECT_EQ(StripEnclosingChar(S("\"abc\""), S("\"")), S("abc"));
    // A single quote is opening and closing mark at once and must be removed only once. Each end
    // is also handled by itself, so "abc" with only a closing quote loses it.
    EXPECT_EQ(StripEnclosingChar(S("\""), S("\"")), S(""));
    EXPECT_EQ(StripEnclosingChar(S(""), S("\"")), S(""));
    EXPECT_EQ(StripEnclosingChar(S("abc\""), S("\"")), S("abc"));
}

TEST(TextNumbers, BooleansAndFloats)
{
    // The readers accept different words and cannot stand in for each other. ZeroOneToBool takes
    // "1" and "yes" but not "true", TextToBool takes "y" and "True", and YesNoToBool refuses "1".
    // Blanks are not trimmed, so " 1" is false.
    EXPECT_TRUE(ZeroOneToBool(S("yes")));
    EXPECT_FALSE(ZeroOneToBool(S("true")));
    EXPECT_TRUE(ZeroOneToBool(S("1")));
    EXPECT_FALSE(ZeroOneToBool(S(" 1")));
    EXPECT_TRUE(TextToBool(S("y")));
    EXPECT_TRUE(TextToBool(S("True")));
    EXPECT_FALSE(TextToBool(S("0")));
    EXPECT_TRUE(YesNoToBool(S("YES")));
    EXPECT_FALSE(YesNoToBool(S("1")));
    EXPECT_EQ(BoolToZeroOne(true), S("1"));
    EXPECT_EQ(BoolToTrueFalseText(false), S("FALSE"));
    EXPECT_EQ(BoolToYesNo(true), S("Yes"));

    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(S("3,5")), 3.5);
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(S("3.25")), 3.25);
    // A comma and a point in one number are refused, since the comma is not taken as a thousands
    // separator.
    EXPECT_THROW(StrToFloatAnySeparator(S("1,000.5")), ECRVError);
    EXPECT_THROW(StrToFloatAnySeparator(S("abc")), ECRVError);
}

TEST(TextNaming, NamingCase)
{
    // Only the first letter is raised and the rest is lowered. In the other mode each letter after
    // an underscore is raised too, and a double underscore stays as it is.
    EXPECT_EQ(ApplyNamingCase(ncFirstCharUpper, S("CUSTOMER_ORDER_ID")), S("Customer_order_id"));
    EXPECT_EQ(ApplyNamingCase(ncFirstCharAfterUnderscoreUpper, S("CUSTOMER_ORDER_ID")), S("Customer_Order_Id"));
    EXPECT_EQ(ApplyNamingCase(ncFirstCharAfterUnderscoreUpper, S("order__id")), S("Order__Id"));
    EXPECT_EQ(ApplyNamingCase(ncFirstCharUpper, S("")), S(""));
    EXPECT_EQ(ApplyNamingCase(ncUpperCase, S("MixEd")), S("MIXED"));
    EXPECT_EQ(ApplyNamingCase(ncLowerCase, S("MixEd")), S("mixed"));
    EXPECT_EQ(ApplyNamingCase(ncMixedCase, S("MixEd")), S("MixEd"));
    // The result can be longer than the input, because "ß" becomes "SS": 9 characters turn into
    // 10.
    EXPECT_EQ(ApplyNamingCase(ncUpperCase, S("Größe_été")), S("GRÖSSE_ÉTÉ"));
    EXPECT_EQ(ApplyNamingCase(ncLowerCase, S("Größe_ÉTÉ")), S("größe_été"));
    EXPECT_EQ(ApplyNamingCase(ncUpperCase, S("t1.\"x y\"$@")), S("T1.\"X Y\"$@"));
    EXPECT_EQ(ApplyNamingCase(ncLowerCase, S("T1.\"X Y\"$@")), S("t1.\"x y\"$@"));
    EXPECT_EQ(ApplyNamingCase(ncLowerCase, S("ÄRGER")), S("ärger"));
    EXPECT_EQ(ApplyNamingCase(ncFirstCharAfterUnderscoreUpper, S("ÖL_ÜBER")), S("Öl_Über"));

    // A caption's index must be the mode that NamingCaseFromName returns for it, so the captions
    // have to keep the order of the modes.
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_EQ(NamingCaseFromName(NamingCaseCaptions()[mode]), mode);
    EXPECT_EQ(NamingCaseCaptions()[4], S("First char after \"_\" upper case"));
    EXPECT_EQ(NamingCaseFromName(S("upper case")), 0);
}


// The quick fold of look-up keys gives what Qt's full case folding gives, ASCII or not.
TEST(TextNaming, CaseFoldedKeys)
{
    // "A_Z@[`{~" holds the characters next to the ASCII letter ranges, which must not change. The
    // literal is split before "elvin" because e is a hex digit and would be read as part of the
    // escape.
    for (const char* text : {"", "RevEngIndexes", "varchar", "A_Z@[`{~", "Größe", "\xE2\x84\xAA" "elvin",
                             "\xC5\xBF" "tring", "ÄRGER x", "ΣΑΣ"}) {
        const QString name = S(text);
        EXPECT_EQ(CaseFolded(name), name.toCaseFolded()) << text;
    }
}
TEST(TextDates, DecodeAndParse)
{
    quint16 y, m, d;
    DecodeDateText(S("2024-02-29"), y, m, d);
    EXPECT_EQ((QList<int>{y, m, d}), (QList<int>{2024, 2, 29}));
    // One part that is no number discards the whole date, and 1980-01-01 stands in for it. The
    // month 13 below is a number and passes through.
    DecodeDateText(S("2024-xx-01"), y, m, d);
    EXPECT_EQ((QList<int>{y, m, d}), (QList<int>{1980, 1, 1}));
    DecodeDateText(S("2024-13-01"), y, m, d); // not checked here
    EXPECT_EQ(m, 13);

    quint16 h, mi;
    DecodeTimeText(S("10:30"), h, mi);
    EXPECT_EQ((QList<int>{h, mi}), (QList<int>{10, 30}));
    // Without a ":" both parts are 0, even though "10" could be read as an hour.
    DecodeTimeText(S("10"), h, mi);
    EXPECT_EQ((QList<int>{h, mi}), (QList<int>{0, 0}));

    EXPECT_EQ(ParseDateText(S("2023-7-4")), QDate(2023, 7, 4));
    // Text that does not have three parts falls back to 1980-01-01, while three numbers that form
    // no real date throw. One-digit months and days are accepted.
    EXPECT_EQ(ParseDateText(S("2023")), QDate(1980, 1, 1));
    EXPECT_THROW(ParseDateText(S("2023-13-01")), ECRVError);

    EXPECT_EQ(ParseDateTimeText(S("2023-07-04 09:05")), QDateTime(QDate(2023, 7, 4), QTime(9, 5, 0)));
    EXPECT_EQ(ParseDateTimeText(S("2023-07-04 09:05 ")), QDateTime(QDate(2023, 7, 4), QTime(9, 5, 0)));
    EXPECT_THROW(ParseDateTimeText(S("2023-07-04 09:75")), ECRVError);
    // The current time cannot be compared exactly, so only a lower bound is checked. The second of
    // slack keeps the test from depending on fractions of a second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(ParseDateTimeText(S("2023-07-04")), before); // not two parts: now
}

TEST(TextReplace, PlainAndRegex)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        bool regex, replace, wholeWord, matchCase;
        const char* result;
        int count;
    };
    // Without replace, matches are marked. Plain search then puts in the search text as typed, so
    // ABC becomes "abc", while a regex keeps the matched text. For whole words "_" is a boundary,
    // so id_x changes and ids does not. Replacing "a" by the same "a" counts 0. "^" matches at the
    // start of each line, and "\1" or "$0" in a replacement is plain text.
    const Case cases[] = {
        {"x ABC y", "abc", "", false, false, false, false, "x <BOLD>abc</BOLD> y", 1},
        {"x ABC y", "abc", "", false, false, false, true, "x ABC y", 0},
        {"id, ids id_x", "id", "key", false, true, true, false, "key, ids key_x", 1},
        {"aXa", "a", "a", false, true, false, true, "aXa", 0},
        {"abbcb", "b+", "", true, false, false, false, "a<BOLD>bb</BOLD>c<BOLD>b</BOLD>", 2},
        {"abbcb", "B+", "-", true, true, false, false, "a-c-", 2},
        {"one\r\ntwo", "^t", "T", true, true, false, true, "one\r\nTwo", 1},
        {"a1b2", "\\d", "\\1$0", true, true, false, false, "a\\1$0b\\1$0", 2},
        {"idid id", "id", "k", false, true, true, false, "idid k", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString result;
        const int n = SearchAndReplaceText(S(c.text), S(c.search), S(c.replacement), result, c.regex,
                                           c.replace, c.wholeWord, c.matchCase);
        EXPECT_EQ(result, S(c.result));
        EXPECT_EQ(n, c.count);
    }
    QString result;
    // A pattern that cannot be compiled is reported by an exception, not by a count of 0.
    EXPECT_THROW(SearchAndReplaceText(S("x"), S("("), S(""), result, true, true, false, false), ECRVError);
}

TEST(TextSimilarity, Scores)
{
    struct Case {
        const char* a;
        const char* b;
        int score;
    };
    const Case cases[] = {{"abc", "abc", 100},      {"abc", "abd", 66},
                          {"customer", "customers", 88}, {"name", "nmae", 75},
                          {"abc", "cba", 33},       {"CustomerID", "CUSTOMERID", 30},
                          {"", "abc", 0},           {"abc", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        EXPECT_EQ(SimilarityPercent(S(c.a), S(c.b)), c.score);
    }
    // Swapping the two texts gives the same score.
    EXPECT_EQ(SimilarityPercent(S("customers"), S("customer")), 88);
    // Pathological repeats stay within 0..100 and end.
    EXPECT_LE(SimilarityPercent(S("aaaaaaaaaaaaaaaaaaaa"), S("aaaa")), 100);
}

TEST(MiscLists, RemoveMergeFree)
{
    QStringList list{S("A"), S("b"), S("a"), S("c")};
    // Each listed string removes only its first match, without regard to letter case. "a" takes
    // the "A" at the front, so the later "a" stays; "C" takes "c", and "x" finds nothing.
    RemoveListedStrings(list, {S("a"), S("x"), S("C")});
    EXPECT_EQ(list, (QStringList{S("b"), S("a")}));

    int x = 1, y = 2, z = 3;
    QList<int*> dest{&x, &y};
    // With false, items already in dest are skipped, so only z is added. With true, x is added a
    // second time.
    MergeLists(dest, QList<int*>{&y, &z}, false);
    EXPECT_EQ(dest, (QList<int*>{&x, &y, &z}));
    MergeLists(dest, QList<int*>{&x}, true);
    EXPECT_EQ(dest.size(), 4);
    QList<int*> copy{&z};
    // The source comes first here, while MergeLists has the target first. The old content of copy
    // is replaced.
    CopyListItems(dest, copy);
    EXPECT_EQ(copy, dest);

    struct Counted {
        int* freed;
        ~Counted() { ++*freed; }
    };
    int freed = 0;
    QList<Counted*> owned{new Counted{&freed}, new Counted{&freed}};
    // Deletes the objects and empties the list, so no pointers to freed objects remain in it.
    FreeListObjects(owned);
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(owned.isEmpty());

    EXPECT_EQ(IntMax(-3, 2), 2);
    EXPECT_EQ(IntMin(-3, 2), -3);
    EXPECT_TRUE(IsNullVariant(QVariant()));
    // A variant that holds the number 0 has a value and is not null.
    EXPECT_FALSE(IsNullVariant(QVariant(0)));
}

namespace CastCase {
// The virtual destructor makes the type polymorphic, which dynamic_cast needs to look at the real
// class of an object.
struct Base
{
    virtual ~Base() = default;
};
struct Open : Base
{
};
struct Derived : Open
{
};
// Nothing can derive from a final class, so an object is a Sealed only if that is its exact class.
// For Open, derived classes have to be accepted as well.
struct Sealed final : Base
{
};
} // namespace CastCase

// The fast cast answers as dynamic_cast does: of the class itself, of a class derived from an
// open class, of a final class, of another class and of nothing.
TEST(MiscCasts, FastDynamicCastAnswersAsDynamicCast)
{
    using namespace CastCase;
    Base base;
    Open open;
    Derived derived;
    Sealed sealed;
    // Each object is cast to each class, so hits and misses are both covered, and the null pointer
    // must come back as null.
    const std::vector<Base*> objects{&base, &open, &derived, &sealed, nullptr};
    for (Base* o : objects) {
        EXPECT_EQ(FastDynamicCast<Open>(o), dynamic_cast<Open*>(o));
        EXPECT_EQ(FastDynamicCast<Derived>(o), dynamic_cast<Derived*>(o));
        EXPECT_EQ(FastDynamicCast<Sealed>(o), dynamic_cast<Sealed*>(o));
        EXPECT_EQ(FastDynamicCast<const Sealed>(static_cast<const Base*>(o)),
                  dynamic_cast<const Sealed*>(static_cast<const Base*>(o)));
    }
    // Names the expected address outright, as the loop only compares the two casts with each
    // other.
    EXPECT_EQ(FastDynamicCast<Open>(static_cast<Base*>(&derived)), &derived);
}

TEST(MiscPlatform, WindowsVersionNames)
{
    EXPECT_EQ(GetWindowsVersionName(5, 1), S("Windows XP"));
    EXPECT_EQ(GetWindowsVersionName(6, 1), S("Windows 7"));
    // This version appears with its plain numbers, where 5.1 and 6.1 have names of their own.
    EXPECT_EQ(GetWindowsVersionName(10, 0), S("Windows 10.0"));
    EXPECT_FALSE(GetWindowsVersionName().isEmpty());
}

} // namespace
