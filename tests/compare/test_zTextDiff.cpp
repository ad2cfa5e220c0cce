/*
 * Checks how two lists of lines are turned into a sequence of equal, added, deleted and modified
 * records. Script runs DiffTexts and writes the records as short text, so most cases are just two
 * inputs and an expected string. One test instead replays the records to rebuild both inputs, and
 * another makes sure that lines with the same hash are still told apart.
 */
#include "compare/zTextDiff.h"

#include <gtest/gtest.h>

namespace {

// An equal or deleted record is read through its left index, an added one through its right, and a
// modified one through both. Comparing "a b c" with "a x c" gives "=a ~b>x =c".
QString Script(const QStringList& Left, const QStringList& Right)
{
    QString s;
    for (const TDiffRecord& r : DiffTexts(Left, Right)) {
        switch (r.Op) {
        case TDiffOp::Equal:
            s += QStringLiteral("=%1").arg(Left[r.Left]);
            break;
        case TDiffOp::Add:
            s += QStringLiteral("+%1").arg(Right[r.Right]);
            break;
        case TDiffOp::Delete:
            s += QStringLiteral("-%1").arg(Left[r.Left]);
            break;
        case TDiffOp::Modify:
            s += QStringLiteral("~%1>%2").arg(Left[r.Left], Right[r.Right]);
            break;
        }
        s += QLatin1Char(' ');
    }
    return s.trimmed();
}

// Splits at blanks into one line per word. Skipping empty parts makes "" an empty list; otherwise
// it would be a list with one empty line.
QStringList L(const char* Text)
{
    return QString::fromLatin1(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(TextDiff, EditScripts)
{
    struct Case
    {
        const char* Left;
        const char* Right;
        const char* Expected;
    };
    const Case cases[] = {
        {"", "", ""},
        {"a b c", "a b c", "=a =b =c"},
        {"", "x y", "+x +y"},
        {"x y", "", "-x -y"},
        {"a b c", "a x c", "=a ~b>x =c"},
        // Runs of 3 deletions and 1 addition: one Modify, then the surplus deletions.
        {"a p q r c", "a z c", "=a ~p>z -q -r =c"},
        {"a c", "a x y c", "=a +x +y =c"},
        {"a b c d e f", "x a c d f y", "+x =a -b =c =d -e =f +y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script(L(c.Left), L(c.Right)), QString::fromLatin1(c.Expected))
            << c.Left << " | " << c.Right;
}

TEST(TextDiff, CaseAndBlanksCountAndScriptsReplayToTheRightSide)
{
    EXPECT_EQ(Script({QStringLiteral("a")}, {QStringLiteral("A")}), QStringLiteral("~a>A"));
    EXPECT_EQ(Script({QStringLiteral("a b")}, {QStringLiteral("a  b")}), QStringLiteral("~a b>a  b"));
    // A longer random-like pair: the script must rebuild both sides in order.
    QStringList left, right;
    for (int i = 0; i < 400; ++i) {
        // The two sides repeat with different periods, 13 and 11, so matches are scattered among
        // many changes.
        left.append(QString::number((i * 7) % 13));
        right.append(QString::number((i * 5) % 11));
    }
    QStringList rebuiltLeft, rebuiltRight;
    int equal = 0;
    for (const TDiffRecord& r : DiffTexts(left, right)) {
        // A negative index means that the record has no line on that side, as with the left side
        // of an addition.
        if (r.Left >= 0)
            rebuiltLeft.append(left[r.Left]);
        if (r.Right >= 0)
            rebuiltRight.append(right[r.Right]);
        if (r.Op == TDiffOp::Equal) {
            EXPECT_EQ(left[r.Left], right[r.Right]);
            ++equal;
        }
    }
    EXPECT_EQ(rebuiltLeft, left);
    EXPECT_EQ(rebuiltRight, right);
    // Deleting everything and then adding everything would rebuild both sides too, so a minimum of
    // equal lines is required.
    EXPECT_GT(equal, 100);
}

TEST(TextDiff, EqualHashesAreConfirmedByTheTexts)
{
    // "plumless" and "buckeroo" share one CRC-32.
    ASSERT_EQ(TextCRC32(QStringLiteral("plumless")), TextCRC32(QStringLiteral("buckeroo")));
    EXPECT_EQ(Script({QStringLiteral("plumless")}, {QStringLiteral("buckeroo")}),
              QStringLiteral("~plumless>buckeroo"));
    // This is the well-known check value of CRC-32 for these nine digits, which pins down the
    // variant in use.
    EXPECT_EQ(TextCRC32(QStringLiteral("123456789")), 0xCBF43926u);
}

// Pairing by position would set "Comment: mine" against "Note: their note", the first line added.
// The expected scripts require the partner that describes the same thing, even when it comes
// later.
TEST(TextDiff, LinesOfAChangeBlockArePairedByWhatTheyDescribe)
{
    using namespace Qt::StringLiterals;
    struct Case
    {
        QStringList Left, Right;
        QString Expected;
    };
    const Case cases[] = {
        // A property added before a changed one is no replacement of it.
        {{u"Name: A"_s, u"Comment: mine"_s},
         {u"Name: A"_s, u"Note: their note"_s, u"Comment: theirs"_s},
         u"=Name: A +Note: their note ~Comment: mine>Comment: theirs"_s},
        // A column is never shown against a check constraint.
        {{u"CREATE TABLE T ("_s, u"  NAME VARCHAR(20),"_s, u")"_s},
         {u"CREATE TABLE T ("_s, u"  CONSTRAINT CK CHECK (X > 0),"_s, u"  NAME VARCHAR(40),"_s, u")"_s},
         u"=CREATE TABLE T ( +  CONSTRAINT CK CHECK (X > 0), ~  NAME VARCHAR(20),>  NAME VARCHAR(40), =)"_s},
        // Constraints pair by their names, and lines of nothing alike stay apart.
        {{u"CONSTRAINT A CHECK (1)"_s, u"CITY TEXT"_s},
         {u"CONSTRAINT B CHECK (1)"_s, u"CONSTRAINT A CHECK (2)"_s},
         u"+CONSTRAINT B CHECK (1) ~CONSTRAINT A CHECK (1)>CONSTRAINT A CHECK (2) -CITY TEXT"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script(c.Left, c.Right).toStdString(), c.Expected.toStdString());
}
