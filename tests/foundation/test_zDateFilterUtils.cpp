/*
 * Checks how date texts are read and written, and how names are picked by lists of masks. S and DT
 * build the inputs and expected values, and tables of cases mostly feed one call per row, with the
 * input streamed into the failure text. The date tests read, write, then do both in a round trip.
 * The mask tests go from matching one name, through an include and exclude pair, to filtering a
 * list in place.
 */
#include "foundation/zDateUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zFilterUtils.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// No zone is given, so the value is in local time, and what it stands for depends on the zone of
// the process.
QDateTime DT(int Y, int Mo, int D, int H, int Mi, int Sec, int Ms = 0)
{
    return QDateTime(QDate(Y, Mo, D), QTime(H, Mi, Sec, Ms));
}

TEST(DateTexts, Reading)
{
    struct Case
    {
        const char* text;
        QDateTime value;
    };
    // Blank text is not an error: it gives one second past midnight on 1 January 2000. A missing
    // time means midnight and a bare year means 1 January. Text after the seconds is ignored.
    const Case cases[] = {
        {"", DT(2000, 1, 1, 0, 0, 1)},
        {" \t ", DT(2000, 1, 1, 0, 0, 1)},
        {"2024-03-05 14:07:09", DT(2024, 3, 5, 14, 7, 9)},
        {"2011-07-04", DT(2011, 7, 4, 0, 0, 0)},
        {"2011-07-04 9:05:00", DT(2011, 7, 4, 0, 0, 0)}, // fields at fixed places
        {"2011-07-04 23:59", DT(2011, 7, 4, 23, 59, 0)},
        {"2011", DT(2011, 1, 1, 0, 0, 0)},
        {"0999-12-31 01:02:03", DT(999, 12, 31, 1, 2, 3)},
        {"2024-02-29 00:00:00xyz", DT(2024, 2, 29, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToDateTimeYMD(S(c.text)), c.value) << c.text;

    // A leading blank is refused here because it shifts each field by one place, although a text
    // of blanks alone is accepted above. 2023 is no leap year, and QDate has no year 0.
    for (const char* bad : {"2024-13-01", "2023-02-29", "abcd-01-01", "2024-01-01 24:00:00",
                            "2024-01-01 10:60:00", " 2024-01-01 10:00:00", "0000-01-01"})
        EXPECT_THROW(StrToDateTimeYMD(S(bad)), ECRVError) << bad;
}

TEST(DateTexts, WritingAndRoundTrip)
{
    // Milliseconds are dropped, not rounded: 9.750 seconds are written as 09.
    EXPECT_EQ(DateTimeToStrYMD(DT(2024, 3, 5, 14, 7, 9, 750)), S("2024-03-05 14:07:09"));
    EXPECT_EQ(DateTimeToStrYMD(DT(999, 1, 2, 3, 4, 5)), S("0999-01-02 03:04:05"));
    EXPECT_EQ(DateTimeToStrYMD(QDateTime()), S("1899-12-30 00:00:00"));
    // These values carry no milliseconds, since the text would lose them and the comparison would
    // fail.
    for (const QDateTime& v : {DT(1899, 12, 30, 0, 0, 0), DT(2000, 2, 29, 23, 59, 59), DT(1, 1, 1, 12, 0, 0),
                               DT(9999, 12, 31, 23, 59, 59), DT(2024, 10, 27, 2, 30, 0)})
        EXPECT_EQ(StrToDateTimeYMD(DateTimeToStrYMD(v)), v) << DateTimeToStrYMD(v).toStdString();
}

// A written date comes back as written also where the local zone skips or repeats an hour.
TEST(DateTexts, DaylightSavingHours)
{
    // qgetenv gives an empty array for an unset variable, which decides at the end between
    // unsetting TZ and writing the old value back.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again; changing the variable alone may leave the earlier zone in
    // use.
    tzset();
    // In Berlin 02:30 does not exist on 31 March 2024, as clocks jump from 02:00 to 03:00, and it
    // occurs twice on 27 October.
    for (const char* text : {"2024-03-31 02:30:00", "2024-10-27 02:30:00", "2024-03-31 03:00:00"}) {
        EXPECT_TRUE(StrToDateTimeYMD(S(text)).isValid()) << text;
        EXPECT_EQ(DateTimeToStrYMD(StrToDateTimeYMD(S(text))), S(text));
    }
    if (oldZone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

TEST(NameFilters, MaskLists)
{
    struct Case
    {
        const char* name;
        const char* masks;
        // 1 is a match, 0 means the mask text is blank, and -1 means no mask matched. A lone
        // separator is not blank, so it gives -1.
        int result;
    };
    // Case is ignored, also beyond ASCII. The row with many stars has no b to find, so a matcher
    // that tries each split of the name would take extremely long.
    const Case cases[] = {
        {"ORDERS", "ord*", 1},
        {"ORDERS", "cust*; ord*", 1},
        {"ORDERS", " ; ", -1},
        {"ORDERS", "", 0},
        {"ORDERS", "  ", 0},
        {"ORDERS", "cust*", -1},
        {"ORDERS", "ORDER", -1}, // the whole name must match
        {"ORDERS", "?RDERS", 1},
        {"ORDERS", "??RDERS", -1},
        {"ORDERS", "[a-p]rder[!a-r]", 1},
        {"ORDERS", "[!o]*", -1},
        {"ORDERS", "*S", 1},
        {"ORDERS", "*R*R*", 1},
        {"o-x", "o[-]x", 1},
        {"o]x", "o]x", 1},
        {"äpfel", "Ä*", 1},
        {"", "*", 1},
        {"", "?", -1},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*b", -1},
        {"ORDERS", "ord*;[x", 1}, // a later mask is not needed
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMaskList(S(c.name), S(c.masks)), c.result) << c.name << " / " << c.masks;

    try {
        // The first mask does not match, so the broken second one is reached; the error quotes it
        // without its surrounding blanks.
        MatchesMaskList(S("ORDERS"), S("cust*; [abc "));
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), S("'[abc' is an invalid mask at (5)"));
    }
}

TEST(NameFilters, IncludesAndExcludes)
{
    EXPECT_FALSE(IsIncludedByFilter(S("TMP_A"), QString(), S("TMP*")));
    EXPECT_TRUE(IsIncludedByFilter(S("ORDERS"), QString(), S("TMP*")));
    EXPECT_FALSE(IsIncludedByFilter(S("CUST"), S("ORD*"), QString()));
    // A lone separator holds no mask: as the exclude text it drops nothing, while as the include
    // text in the last check it lets nothing in.
    EXPECT_TRUE(IsIncludedByFilter(S("ORD_TMP"), S("ORD*"), S(";")));
    EXPECT_FALSE(IsIncludedByFilter(S("ORD_TMP"), S("ORD*"), S("*TMP")));
    EXPECT_FALSE(IsIncludedByFilter(S("X"), S(";"), QString()));
}

TEST(NameFilters, FilteringLists)
{
    const QStringList names = {S("ACCOUNT"), S("ABC"), S("ORDERS"), S("AB_X"), S("A")};
    struct Case
    {
        const char* maskText;
        QStringList kept;
    };
    // The parts apply in turn to what is left. For "A*;-AB*" the first part drops ORDERS, then the
    // second drops ABC and AB_X, which leaves ACCOUNT and A.
    const Case cases[] = {
        {"A*;-AB*", {S("ACCOUNT"), S("A")}},
        {"-*", {}},
        {"", names},
        {" - ", names},
        {"-AB*;;", {S("ACCOUNT"), S("ORDERS"), S("A")}},
        {"A*;*T", {S("ACCOUNT")}}, // an include after another narrows the list
        {"A*;O*", {}},
    };
    for (const Case& c : cases) {
        QStringList list = names;
        FilterStringsByMaskText(list, S(c.maskText));
        EXPECT_EQ(list, c.kept) << c.maskText;
    }

    QStringList list = names;
    // True removes the matching names, and false keeps only those.
    FilterStringsByMask(list, S("ab*;o*"), true);
    EXPECT_EQ(list, QStringList({S("ACCOUNT"), S("A")}));
    list = names;
    FilterStringsByMask(list, S("ab*;o*"), false);
    EXPECT_EQ(list, QStringList({S("ABC"), S("ORDERS"), S("AB_X")}));
    FilterStringsByMask(list, S(" "), false);
    EXPECT_EQ(list.size(), 3);
    // The list must be unchanged when a mask is invalid, so its size is checked again after the
    // exception.
    EXPECT_THROW(FilterStringsByMask(list, S("[a"), false), ECRVError);
    EXPECT_EQ(list.size(), 3);
}

} // namespace
