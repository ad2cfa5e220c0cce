/*
 * Checks the helpers that take SQL text apart, from raw text to the data type of a column. Text
 * becomes a flat token list that is searched by index, so blanks and empty tokens hold positions
 * that the expected numbers rely on. The comment and column tests are tables whose rows run
 * through one loop, with the input text printed when a row fails. Results come back through output
 * parameters, and the helpers differ in what they do with earlier content: the tokenizer and the
 * placeholder step add to a list, while the comment step for delimited stretches replaces its
 * result.
 */
#include "foundation/zStringUtils.h"
#include "model/zDatatype.h"
#include "model/zImporterUtils.h"
#include "tests/model/ModelObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ModelTest::S;

QStringList Tokens(const QString& Text)
{
    // TokenizeSQLText appends to the list it is given, so a fresh list is needed here to get the
    // tokens of this text alone.
    QStringList tokens;
    TokenizeSQLText(Text, tokens);
    return tokens;
}

TEST(ImporterTokens, TokenizeKeepsBlanksPunctuationAndLineBreaks)
{
    // The blank after the comma is a token, and the list closes with an empty one. In the cases of
    // this test a text ending in punctuation gets one empty token at its end, a text ending in a
    // word gets two, and an empty text gets one. A CR LF pair leaves an empty token between its
    // neighbours.
    EXPECT_EQ(Tokens(S("decimal(10, 2)")),
              (QStringList{S("decimal"), S("("), S("10"), S(","), S(" "), S("2"), S(")"), S("")}));
    EXPECT_EQ(Tokens(S("a\r\nb")), (QStringList{S("a"), S(""), S("b"), S(""), S("")}));
    EXPECT_EQ(Tokens(S("")), QStringList{S("")});
    // A lone CR or LF is no delimiter; ";" is a token of its own.
    EXPECT_EQ(Tokens(S("x\ny;")), (QStringList{S("x\ny"), S(";"), S("")}));

    QStringList appended{S("keep")};
    TokenizeSQLText(S("z"), appended);
    EXPECT_EQ(appended, (QStringList{S("keep"), S("z"), S(""), S("")}));
}

TEST(ImporterTokens, SearchesInTokenLists)
{
    const QStringList t = Tokens(S("create  table Foo (a int)"));
    // create, " ", " ", table, " ", Foo, " ", (, a, " ", int, ), "", ""
    EXPECT_EQ(SkipBlankTokens(1, t), 3);
    // Empty tokens count as blank, so a search that starts among the trailing ones finds nothing
    // and gives -1.
    EXPECT_EQ(SkipBlankTokens(12, t), -1);
    // The search starts behind the given index: token 0 is "create" and not blank, yet the answer
    // is 3. GetNextToken builds on the same idea but returns the text, with an empty string when
    // nothing follows.
    EXPECT_EQ(NextNonBlankTokenIndex(0, t), 3);
    EXPECT_EQ(GetNextToken(3, t), S("Foo"));
    EXPECT_EQ(GetNextToken(11, t), S(""));
    // Token searches ignore case, here and in the FindToken call for "TABLE".
    EXPECT_TRUE(FirstTokenIs(S("CREATE"), t));
    EXPECT_FALSE(FirstTokenIs(S("table"), t));
    EXPECT_EQ(FindToken(S("TABLE"), 0, t), 3);
    EXPECT_EQ(FindToken(S("table"), 4, t), -1);
    EXPECT_EQ(FindTokenContaining(S("o"), 0, t), 5);
    // The result is the next token that is not blank, not simply the keyword's index plus one:
    // "table" is at 3, a blank at 4, so the answer is 5.
    EXPECT_EQ(IndexAfterKeyword(S("table"), 0, t), 5);
    EXPECT_EQ(IndexAfterKeyword(S("int"), 0, t), 11);
    EXPECT_EQ(IndexAfterKeyword(S("missing"), 0, t), -1);
    EXPECT_EQ(IndexAfterKeyword(S(")"), 0, t), -1); // only blanks follow

    // Walks back from index 13 to "Foo" at 5, then past the blank at 4 to "table" at 3.
    EXPECT_EQ(PrevNonBlankTokenBeforeKeyword(S("Foo"), 13, t), 3);
    EXPECT_EQ(PrevNonBlankTokenBeforeKeyword(S("create"), 13, t), -1); // index 0 does not count
    const QStringList lead = Tokens(S(" x"));
    // The step back from "x" ends at index 0 although that token is itself a blank. A caller that
    // gets 0 must therefore not assume that it points to a word.
    EXPECT_EQ(PrevNonBlankTokenBeforeKeyword(S("x"), 5, lead), 0);
}

TEST(ImporterTokens, CollectUntilKeywordAtDepthZero)
{
    const QStringList t = Tokens(S("a(b,c),d"));
    // a ( b , c ) , d "" ""
    QStringList out{S("old")};
    // The comma at index 3 lies inside the parentheses and is collected as an ordinary token. The
    // search stops at the comma at index 6, where the depth is back to zero, and leaves that comma
    // out of the list.
    EXPECT_EQ(CollectTokensUntilKeyword(S(","), 0, t, out), 6);
    EXPECT_EQ(out, (QStringList{S("old"), S("a"), S("("), S("b"), S(","), S("c"), S(")")}));

    QStringList none{S("old")};
    // A miss empties the list, including what it held before the call. A negative start index,
    // tested below, also gives -1 but leaves the list alone, so the return value does not tell the
    // two apart.
    EXPECT_EQ(CollectTokensUntilKeyword(S("x"), 0, t, none), -1);
    EXPECT_TRUE(none.isEmpty());

    QStringList untouched{S("old")};
    EXPECT_EQ(CollectTokensUntilKeyword(S(","), -1, t, untouched), -1);
    EXPECT_EQ(untouched, QStringList{S("old")});
}

TEST(ImporterTokens, TrimBlankLines)
{
    // Blank lines go from both ends only, and a line holding just a tab counts as blank. The empty
    // line between "a" and "b" has to stay.
    QStringList lines{S(""), S(" "), S("a"), S(""), S("b"), S("\t"), S("")};
    TrimBlankLines(lines);
    EXPECT_EQ(lines, (QStringList{S("a"), S(""), S("b")}));
    QStringList blanks{S(" "), S("")};
    TrimBlankLines(blanks);
    EXPECT_TRUE(blanks.isEmpty());
}

// One row for the tests that know about literals. When escape equals quote, a doubled quote stands
// for one quote inside a literal; with a backslash as escape, the backslash protects the character
// after it.
struct CommentCase
{
    const char* text;
    const char* quote;
    const char* escape;
    const char* expected;
};

TEST(ImporterComments, RemoveSQLComments)
{
    const CommentCase cases[] = {
        {"select 'a--b' -- note", "'", "'", "select 'a--b' \r\n"},
        {"x /* c */ y", "'", "'", "x  y\r\n"},
        {"a { b } c", "'", "'", "a  c\r\n"},
        {"a /* x\r\ny */ b", "'", "'", "a \r\n b\r\n"},
        {"a /* x *\r\n/ b", "'", "'", "a \r\n b\r\n"}, // the end marker may span the line break
        {"a { x */ b } c", "'", "'", "a  c\r\n"},      // a comment ends only with its own closer
        {"/* see {x} here */ y", "'", "'", " y\r\n"},
        {"a # b", "'", "'", "a \r\n"},
        {"a // b", "'", "'", "a \r\n"},
        {"x = \"http://host/p\"", "'", "'", "x = \"http://host/p\"\r\n"},
        {"SELECT THEOREM x", "'", "'", "SELECT THEOREM x\r\n"}, // "REM" only as a word
        {"a REM", "'", "'", "a \r\n"},
        {"a;REM b", "'", "'", "a;\r\n"},
        {"a rem x", "'", "'", "a rem x\r\n"},
        {"'it''s -- no' -- yes", "'", "'", "'it''s -- no' \r\n"},
        {"'a\r\n-- inside' x", "'", "'", "'a\r\n-- inside' x\r\n"}, // literals span lines
        {"'a\\' -- still' --c", "'", "\\", "'a\\' -- still' \r\n"},
        {"'a\\\r\n' -- b", "'", "\\", "'a\\\r\n' \r\n"}, // a quote that begins a line closes
        {"'open -- x", "'", "'", "'open -- x\r\n"},
    };
    for (const CommentCase& c : cases) {
        QString result;
        RemoveSQLComments(S(c.text), S(c.quote), S(c.quote), result, S(c.escape));
        EXPECT_EQ(result, S(c.expected)) << c.text;
    }
}

TEST(ImporterComments, RemoveSQLCommentsOfATargetKnowOnlyItsMarkers)
{
    const struct
    {
        // Rows for calls that pass a list of line comment markers. Markers outside the list are
        // plain text then, REM among them, while block comments and braces are still removed.
        const char* text;
        const char* lineComment;
        const char* expected;
    } cases[] = {
        {"SELECT a # b -- c", "--", "SELECT a # b \r\n"}, // "#" is XOR on PostgreSQL
        {"x // y", "--", "x // y\r\n"},
        {"REM x\r\ny", "--", "REM x\r\ny\r\n"},
        {"a # b", "#", "a \r\n"},
        {"a -- b", "#", "a \r\n"}, // "--" is a comment everywhere
        {"a { b } c /* { */ d", "--", "a  c  d\r\n"},
        {"'it''s -- no' -- yes", "--", "'it''s -- no' \r\n"},
    };
    for (const auto& c : cases) {
        QString result;
        // The quote passed here is the double quote, yet the row with 'it''s -- no' shows that
        // single-quoted literals are protected as well.
        RemoveSQLComments(S(c.text), S("\""), S("\""), result, S("'"), TargetLineComments(S(c.lineComment)));
        EXPECT_EQ(result, S(c.expected)) << c.text;
    }
    // "--" is in the list whatever the target names. An empty marker adds nothing, so no empty
    // string can get in and match everywhere.
    EXPECT_EQ(TargetLineComments(S("")), QStringList{S("--")});
    EXPECT_EQ(TargetLineComments(S("//")), (QStringList{S("--"), S("//")}));
}

TEST(ImporterComments, UndoubleQuotesInLiterals)
{
    // Doubled quotes shrink to one inside literals but not inside comments, whose text is copied
    // as it is. With a backslash as escape there is nothing to undouble, so that row comes back
    // unchanged.
    const CommentCase cases[] = {
        {"'it''s'", "'", "'", "'it's'\r\n"},
        {"'a\\'b'", "'", "\\", "'a\\'b'\r\n"},
        {"x // 'q''q'", "'", "'", "x / 'q'q'\r\n"},   // "//" opens no comment here
        {"x -- 'q''q'", "'", "'", "x -- 'q''q'\r\n"}, // a line comment keeps its quotes
        {"/* 'a''b' */ 'c''d'", "'", "'", "/* 'a''b' */ 'c'd'\r\n"},
        {"\"http://x\" 'a''b'", "'", "'", "\"http://x\" 'a'b'\r\n"},
    };
    for (const CommentCase& c : cases) {
        QString result;
        UndoubleQuotesInLiterals(S(c.text), S(c.quote), S(c.quote), result, S(c.escape));
        EXPECT_EQ(result, S(c.expected)) << c.text;
    }
}

TEST(ImporterComments, RemoveCodeComments)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a -- x\r\nREM y\r\nb", "a \r\nb\r\n"},
        {"a /* x\r\ny */ b", "a  b\r\n"},
        {"# c\r\n// d\r\n-- e\r\nkeep", "keep\r\n"},
        {"x rem y", "x \r\n"},
        {"x {c} y {d} z", "x  y  z\r\n"},
        {"x } y {z", "x } y {z\r\n"},
        {"'a--b'", "'a\r\n"}, // literals are not recognised here
        {"//*a*/*", "/*\r\n"},
    };
    for (const auto& c : cases) {
        QString result;
        RemoveCodeComments(S(c.text), result);
        EXPECT_EQ(result, S(c.expected)) << c.text;
    }
}

TEST(ImporterComments, RemoveDelimitedStretchesRepeatsUntilNoneIsLeft)
{
    QString result;
    RemoveDelimitedStretches(S("/*"), S("*/"), S("a/*x*/b/*y*/c"), result);
    EXPECT_EQ(result, S("abc"));
    // Removing the inner stretch joins a new one, which goes too.
    RemoveDelimitedStretches(S("/*"), S("*/"), S("1/ /*a*/* b */2"), result);
    EXPECT_EQ(result, S("1/ * b */2"));
    RemoveDelimitedStretches(S("/*"), S("*/"), S("1//*a*/* b */2"), result);
    EXPECT_EQ(result, S("12"));
    // Delimiters match without regard to case, and an opener without a closer is left in place.
    RemoveDelimitedStretches(S("<x>"), S("</X>"), S("a<X>1</x>b<x>open"), result);
    EXPECT_EQ(result, S("ab<x>open"));
}

TEST(ImporterNames, PlaceholdersProtectAndRestore)
{
    QStringList names;
    QString protectedText;
    // Quoted stretches are numbered before bracketed ones, whatever their place in the text. That
    // is why 'x' gets index 1 and [my col] gets index 2, although the bracket comes earlier. The
    // doubled quote does not end 'it''s'.
    ReplaceNamesByPlaceholders(S("a = 'it''s' and [my col] = 'x'"), S("'"), names, protectedText);
    EXPECT_EQ(protectedText, S("a = %s0% and %s2% = %s1%"));
    EXPECT_EQ(names, (QStringList{S("'it''s'"), S("'x'"), S("[my col]")}));
    QString back;
    ExpandNamePlaceholders(protectedText, names, back);
    EXPECT_EQ(back, S("a = 'it''s' and [my col] = 'x'"));

    // Unclosed quotes and brackets stay as they are.
    names.clear();
    ReplaceNamesByPlaceholders(S("a 'b [c"), S("'"), names, protectedText);
    EXPECT_EQ(protectedText, S("a 'b [c"));
    EXPECT_TRUE(names.isEmpty());

    // Indexes continue after the names the list already holds.
    names = QStringList{S("x")};
    ReplaceNamesByPlaceholders(S("'q'"), S("'"), names, protectedText);
    EXPECT_EQ(protectedText, S("%s1%"));

    // An index beyond the list expands to nothing, so only the two blanks remain. The next call
    // shows that the "s" may be upper case and that "%s" without number and closing percent sign
    // is ordinary text.
    ExpandNamePlaceholders(S("x %s7% y"), QStringList{S("a"), S("b")}, back);
    EXPECT_EQ(back, S("x  y"));
    ExpandNamePlaceholders(S("x %S0% y %s"), QStringList{S("a")}, back);
    EXPECT_EQ(back, S("x a y %s"));
}

TEST(ImporterNames, ProtectedTextsHoldingPercentSignsComeBackIntact)
{
    // Texts that look like placeholders themselves, or that have quotes inside brackets. What is
    // put back must not be taken for a placeholder a second time, or '%s0%' would not survive the
    // round trip.
    const QString texts[] = {S("name LIKE '%Smith%'"), S("x = '%s0%'"), S("[a'b'c] = 1"), S("[p%s0%q]")};
    for (const QString& text : texts) {
        QStringList names;
        QString protectedText, back;
        ReplaceNamesByPlaceholders(text, S("'"), names, protectedText);
        ExpandNamePlaceholders(protectedText, names, back);
        EXPECT_EQ(back, text);
    }
}

TEST(ImporterNames, DequoteTypeName)
{
    EXPECT_EQ(DequoteTypeName(S("\"dbo\".\"money\"")), S("dbo.money"));
    EXPECT_EQ(DequoteTypeName(S("[dbo].[money]")), S("dbo.money"));
    EXPECT_EQ(DequoteTypeName(S("dbo.money")), S("dbo.money"));
    EXPECT_EQ(DequoteTypeName(S("'a'.'b'")), S("a.b"));
    // A lone quote has no partner and stays. Quotes are taken off each part of a dotted name, and
    // the dot is kept.
    EXPECT_EQ(DequoteTypeName(S("\"")), S("\""));
    EXPECT_EQ(DequoteTypeName(S("")), S(""));
}

// Length is text because "max" is a valid length, while precision is a number. Seed and increment
// are 1 and 1 for a column that does not count up.
struct ColumnCase
{
    const char* text;
    const char* type;
    const char* length;
    int precision;
    const char* items;
    bool autoNumber, isUnsigned, zeroFill;
    int seed, increment;
};

TEST(ImporterColumns, ParseColumnDefinitions)
{
    // An auto-number column without readable numbers gets seed 0 and increment 1. The two are read
    // independently: IDENTITY(x,2) gives 0 and 2. In the enum row the blank between the items
    // goes, but the one inside 'x, y' stays, and so does its comma.
    const ColumnCase cases[] = {
        {"varchar(50)", "VARCHAR", "50", 0, "", false, false, false, 1, 1},
        {"DECIMAL(10,2)", "DECIMAL", "10", 2, "", false, false, false, 1, 1},
        {"decimal(10, 2)", "DECIMAL", "10", 2, "", false, false, false, 1, 1},
        {"nvarchar(max)", "NVARCHAR", "max", 0, "", false, false, false, 1, 1},
        {"numeric(8,x)", "NUMERIC", "8", 0, "", false, false, false, 1, 1},
        {"int", "INT", "0", 0, "", false, false, false, 1, 1},
        {"int(11) unsigned zerofill auto_increment", "INT", "11", 0, "", true, true, true, 0, 1},
        {"int identity(1000, 5) not null", "INT", "0", 0, "", true, false, false, 1000, 5},
        {"int identity", "INT", "0", 0, "", true, false, false, 0, 1},
        {"bigint IDENTITY(x,2)", "BIGINT", "0", 0, "", true, false, false, 0, 2},
        {"enum('x, y', 'z')", "ENUM", "0", 0, "'x, y','z'", false, false, false, 1, 1},
        {"set('a')", "SET", "0", 0, "'a'", false, false, false, 1, 1},
        {"\"dbo\".\"money\"", "DBO.MONEY", "0", 0, "", false, false, false, 1, 1},
        {"[dbo].[money](4)", "DBO.MONEY", "4", 0, "", false, false, false, 1, 1},
        {"varchar()", "VARCHAR", "0", 0, "", false, false, false, 1, 1},
    };
    for (const ColumnCase& c : cases) {
        TCRVDataType type(nullptr);
        // Old items and a precision of 9 are planted first, so that a row such as "int" passes
        // only if parsing resets both.
        type.EditRareTexts().Items = S("old");
        type.SetPrecision(9);
        ParseColumnDefinitionIntoAttribute(S(c.text), &type);
        EXPECT_EQ(type.DataType, S(c.type)) << c.text;
        EXPECT_EQ(type.Length, S(c.length)) << c.text;
        EXPECT_EQ(type.Precision, c.precision) << c.text;
        EXPECT_EQ(type.RareTexts().Items, S(c.items)) << c.text;
        EXPECT_EQ(type.AutoNumber, c.autoNumber) << c.text;
        EXPECT_EQ(type.Unsigned, c.isUnsigned) << c.text;
        EXPECT_EQ(type.ZeroFill, c.zeroFill) << c.text;
        EXPECT_EQ(type.Seed, c.seed) << c.text;
        EXPECT_EQ(type.Increment, c.increment) << c.text;
    }

    // Nothing to read: the data type stays as it was.
    TCRVDataType untouched(nullptr);
    untouched.DataType = S("KEEP");
    ParseColumnDefinitionIntoAttribute(S("  "), &untouched);
    EXPECT_EQ(untouched.DataType, S("KEEP"));

    // Under a target a synonym becomes the target's list name.
    ModelTest::TTestModel model;
    // With an entity of a model as owner the type has a target to look names up in. The types
    // above were built with nullptr, which is why DECIMAL kept its name there.
    TCRVDataType mapped(model.Add(S("E")));
    ParseColumnDefinitionIntoAttribute(S("decimal(10,2)"), &mapped);
    EXPECT_EQ(mapped.DataType, S("NUMERIC"));
    EXPECT_EQ(mapped.GetPhysicalText(), S("NUMERIC(10,2)"));
}

} // namespace
