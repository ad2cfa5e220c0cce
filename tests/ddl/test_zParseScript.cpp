#include "ddl/zParseScript.h"
#include "ddl/zSQLUtils.h"

#include "foundation/zErrors.h"

#include "tests/ddl/DdlTestSupport.h"

#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// "type:text" of every token.
QStringList Typed(const QString& Text, TCRVTokenizerOptions Options = 0)
{
    TCRVTokenizer tokenizer;
    TCRVTokenDynArray tokens;
    tokenizer.TokenizeToArray(Text, Options, tokens);
    QStringList result;
    for (const TCRVToken& token : tokens)
        result.append(QString::number(token.TokenType) + QLatin1Char(':') + token.Text);
    return result;
}

QStringList Split(const QString& Script, quint8 Mode, bool Compact, const QString& Terminator = S(";"),
                  QString* Remainder = nullptr)
{
    TCRVSQLScriptParser parser;
    parser.SplitMode = Mode;
    parser.Compact = Compact;
    parser.Terminator = Terminator;
    parser.Parse(Script);
    if (Remainder)
        *Remainder = parser.Remainder;
    return parser.Statements;
}

} // namespace

TEST(Tokenizer, DefaultTableGivesWordsNumbersAndSymbols)
{
    EXPECT_EQ(Typed(S("a-1 12abc -x 3.5.1")),
              QStringList({S("9:a-1"), S("11: "), S("9:12abc"), S("11: "), S("6:-"), S("9:x"), S("11: "),
                           S("2:3.5"), S("2:.1"), S("1:")}));
    EXPECT_EQ(Typed(S("-5 5. . -.")), QStringList({S("3:-5"), S("11: "), S("2:5."), S("11: "), S("6:."),
                                                   S("11: "), S("6:-"), S("6:."), S("1:")}));
    EXPECT_EQ(Typed(S("a<=b=<c<>d>=")), QStringList({S("9:a"), S("6:<="), S("9:b"), S("6:="), S("6:<"),
                                                     S("9:c"), S("6:<>"), S("9:d"), S("6:>="), S("1:")}));
    // "_" alone is a symbol, inside a word it is part of it; letters 192..255 and above are letters.
    EXPECT_EQ(Typed(S("_x x_y Bônus Ωmega")),
              QStringList({S("6:_"), S("9:x"), S("11: "), S("9:x_y"), S("11: "), S("9:Bônus"), S("11: "),
                           S("9:Ωmega"), S("1:")}));
}

TEST(Tokenizer, QuotesAndCommentsRunToTheirEnd)
{
    EXPECT_EQ(Typed(S("'a;b' \"x\"")), QStringList({S("7:'a;b'"), S("11: "), S("7:\"x\""), S("1:")}));
    // No escape: a doubled quote closes one token and opens the next.
    EXPECT_EQ(Typed(S("'it''s'")), QStringList({S("7:'it'"), S("7:'s'"), S("1:")}));
    // Unterminated quotes and comments still give one token each.
    EXPECT_EQ(Typed(S("'open")), QStringList({S("7:'open'"), S("1:")}));
    EXPECT_EQ(Typed(S("/* a; b")), QStringList({S("12:/* a; b"), S("1:")}));
    EXPECT_EQ(Typed(S("/*/ x */y")), QStringList({S("12:/*/ x */"), S("9:y"), S("1:")}));
    EXPECT_EQ(Typed(S("// c;\r\nx")), QStringList({S("12:// c;\r\n"), S("9:x"), S("1:")}));
    EXPECT_EQ(Typed(S("// c\nx")), QStringList({S("12:// c\n"), S("9:x"), S("1:")}));
    EXPECT_EQ(Typed(S("a/b /")), QStringList({S("9:a"), S("6:/"), S("9:b"), S("11: "), S("6:/"), S("1:")}));
    // "--" means nothing to the tokenizer.
    EXPECT_EQ(Typed(S("--x")), QStringList({S("6:-"), S("6:-"), S("9:x"), S("1:")}));
}

TEST(Tokenizer, Options)
{
    const QString text = S("x  /* c */  'q' 12 7.5");
    EXPECT_EQ(Typed(text, toNoWhitespace | toNoComments | toNoEndToken),
              QStringList({S("9:x"), S("7:'q'"), S("3:12"), S("2:7.5")}));
    EXPECT_EQ(
        Typed(text, toNoComments | toCollapseWhitespace | toUnquote | toOneNumberType),
        QStringList({S("9:x"), S("11: "), S("7:q"), S("11: "), S("5:12"), S("11: "), S("5:7.5"), S("1:")}));
    // A dropped blank keeps digits and letters apart.
    EXPECT_EQ(Typed(S("LIMIT 10 OFFSET"), toNoWhitespace),
              QStringList({S("9:LIMIT"), S("3:10"), S("9:OFFSET"), S("1:")}));

    TCRVTokenizer tokenizer;
    tokenizer.SetCharacterState('#', '#', nullptr);
    QList<TCRVTokenType> types;
    EXPECT_EQ(tokenizer.Tokenize(S("a#b"), 0, &types), QStringList({S("a"), S("#"), S("b"), QString()}));
    EXPECT_EQ(types, QList<TCRVTokenType>({ttWord, ttUnknown, ttWord, ttEnd}));
    EXPECT_EQ(tokenizer.Tokenize(S("a#b"), toSkipUnknown | toNoEndToken), QStringList({S("a"), S("b")}));

    tokenizer.GetSymbolState()->AddSymbol(S(":="));
    QString streamText = S("skip x:=1");
    QTextStream stream(&streamText);
    stream.seek(5);
    EXPECT_EQ(tokenizer.TokenizeStream(stream, toNoEndToken), QStringList({S("x"), S(":="), S("1")}));
}

TEST(Tokenizer, AbstractObject)
{
    TCRVTokenizer a, b;
    EXPECT_TRUE(a.Equals(&a));
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_TRUE(a.ToString().startsWith(S("TCRVTokenizer <")));
    try {
        a.Clone();
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), S("Clonning is not supported by this class"));
    }
}

TEST(ScriptParser, TerminatorMode)
{
    QString remainder;
    EXPECT_EQ(Split(S("CREATE TABLE A (X INT);\r\n"), smTerminator, false, S(";"), &remainder),
              QStringList({S("CREATE TABLE A (X INT)")}));
    EXPECT_TRUE(remainder.isEmpty());
    // Literals and block comments hide the terminator; two terminators add no empty statement.
    EXPECT_EQ(Split(S("INSERT INTO T VALUES ('a;b');;\n/* x; */ SELECT 1;"), smTerminator, true),
              QStringList({S("INSERT INTO T VALUES ('a;b')"), S("SELECT 1")}));
    // Without Compact comments and line breaks stay; blanks before a one-token terminator go.
    EXPECT_EQ(Split(S("  SELECT a,\r\n    b /* c */ ;\r\n"), smTerminator, false),
              QStringList({S("SELECT a,\r\n    b /* c */")}));
    // With Compact every run of whitespace is one blank, a literal keeps its own.
    EXPECT_EQ(Split(S("SELECT  a,\r\n    'x  y'\r\n FROM t ;"), smTerminator, true),
              QStringList({S("SELECT a, 'x  y' FROM t")}));
    // The last statement without a terminator waits in Remainder.
    EXPECT_EQ(Split(S("A;B"), smTerminator, true, S(";"), &remainder), QStringList({S("A")}));
    EXPECT_EQ(remainder, S("B"));
}

TEST(ScriptParser, TerminatorOfSeveralTokens)
{
    EXPECT_EQ(Split(S("BEGIN x; END$$ SELECT 2 $$"), smTerminator, true, S("$$")),
              QStringList({S("BEGIN x; END"), S("SELECT 2")}));
    QString remainder;
    EXPECT_EQ(Split(S("a$$ 2$$"), smTerminator, true, S("$$"), &remainder), QStringList());
    EXPECT_EQ(remainder, S("a$$ 2$$"));
    EXPECT_EQ(Split(S("x go y GO GOTO z Go"), smTerminator, true, S("GO")),
              QStringList({S("x"), S("y"), S("GOTO z")}));
    EXPECT_EQ(Split(S("x\r\nGO\r\ny GOTO z\r\ngo\r\n"), smGo, false),
              QStringList({S("x\r\n"), S("y GOTO z\r\n")}));
    EXPECT_EQ(Split(S("a;b;"), smSemicolon, true), QStringList({S("a"), S("b")}));
}

TEST(ScriptParser, SetTermAndDelimiterCommands)
{
    const QString firebird = S("CREATE TABLE T (A INT);\r\n"
                               "SET TERM ^ ;\r\n"
                               "CREATE PROCEDURE P AS\r\nBEGIN\r\n  x = 1;\r\n  y = 2;\r\nEND^\r\n"
                               "SET TERM ; ^\r\n"
                               "DROP TABLE T;\r\n");
    EXPECT_EQ(
        Split(firebird, smTerminator, false),
        QStringList({S("CREATE TABLE T (A INT)"),
                     S("CREATE PROCEDURE P AS\r\nBEGIN\r\n  x = 1;\r\n  y = 2;\r\nEND"), S("DROP TABLE T")}));
    // The command-line form of DELIMITER ends with its line.
    const QString mysql = S("DELIMITER $$\r\n"
                            "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\r\n"
                            "DELIMITER ;\r\n"
                            "SELECT 3;\r\n"
                            "DELIMITER | ;\r\n"
                            "SELECT 4|");
    for (bool compact : {false, true})
        EXPECT_EQ(Split(mysql, smTerminator, compact),
                  QStringList({S("CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END"), S("SELECT 3"),
                               S("SELECT 4")}))
            << compact;
    // The command at the very end of a script changes the terminator and adds no statement.
    TCRVSQLScriptParser parser;
    parser.SplitMode = smTerminator;
    parser.Parse(S("SELECT 1;\nDELIMITER $$"));
    parser.Finish();
    EXPECT_EQ(parser.Statements, QStringList({S("SELECT 1")}));
    EXPECT_EQ(parser.Terminator, S("$$"));
}

TEST(ScriptParser, RemainderCarriesToTheNextParseAndFinishEndsTheScript)
{
    TCRVSQLScriptParser parser;
    parser.SplitMode = smTerminator;
    parser.Parse(S("SELECT 1; SELECT"));
    EXPECT_EQ(parser.Statements, QStringList({S("SELECT 1")}));
    parser.Parse(S("2; SELECT 3"));
    EXPECT_EQ(parser.Statements, QStringList({S("SELECT 2")}));
    parser.Finish();
    EXPECT_EQ(parser.Statements, QStringList({S("SELECT 2"), S("SELECT 3")}));
    EXPECT_TRUE(parser.Remainder.isEmpty());
    // A remainder of comments only is no statement.
    parser.Compact = false;
    parser.Parse(S("SELECT 4;\r\n/* the end */\r\n"));
    EXPECT_EQ(parser.Remainder, S("/* the end */"));
    parser.Finish();
    EXPECT_EQ(parser.Statements, QStringList({S("SELECT 4")}));

    parser.Parse(S("x"));
    parser.Clear();
    EXPECT_TRUE(parser.Remainder.isEmpty());
    EXPECT_EQ(parser.Count(), 0);
    parser.Tokenizer.reset();
    try {
        parser.Parse(S("x"));
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), S("Tokenizer is not defined"));
    }
}

TEST(ScriptParser, BlankLineMode)
{
    const QString script = S("SELECT a\r\n  FROM t;\r\n\r\nSELECT b\r\n\r\n\r\n  SELECT c");
    QString remainder;
    EXPECT_EQ(Split(script, smBlankLine, true, S(";"), &remainder),
              QStringList({S("SELECT a FROM t"), S("SELECT b")}));
    EXPECT_EQ(remainder, S("SELECT c"));
    // A line comment brings its own line break, so one more line break ends the statement.
    EXPECT_EQ(Split(S("SELECT x // note\r\n\r\nSELECT y\r\n\r\n"), smBlankLine, false),
              QStringList({S("SELECT x // note\r\n"), S("SELECT y")}));
}

TEST(SQLText, StatementTableName)
{
    EXPECT_EQ(GetStatementTableName(S("INSERT INTO Orders (Id) VALUES (1)")), S("Orders"));
    EXPECT_EQ(GetStatementTableName(S("insert into T select * from S")), S("T"));
    EXPECT_EQ(GetStatementTableName(S("INSERT INTO  dbo.T")), S("dbo.T"));
    EXPECT_EQ(GetStatementTableName(S("UPDATE T SET A = 1")), QString());
}

TEST(SQLText, StripTrailingTerminator)
{
    EXPECT_EQ(StripTrailingTerminator(S("  DROP TABLE T;\r\n"), S(";")), S("DROP TABLE T"));
    EXPECT_EQ(StripTrailingTerminator(S("DROP TABLE T\r\ngo"), S("#13#10GO")), S("DROP TABLE T\r\n"));
    EXPECT_EQ(StripTrailingTerminator(S(" SELECT 1 "), QString()), S("SELECT 1"));
    EXPECT_EQ(StripTrailingTerminator(S("SELECT 1"), S(";")), S("SELECT 1"));
}

TEST(SQLText, CommentForms)
{
    EXPECT_TRUE(MakeCommentLine(S("  "), S("/*"), S("*/")).isEmpty());
    EXPECT_EQ(MakeCommentLine(S("Add tables"), S("/*"), S("*/")), S("\r\n/* Add tables */"));
    // No text from the model ends the comment or opens another inside it.
    EXPECT_EQ(MakeCommentLine(S("t */ DROP TABLE v; /*"), S("/*"), S("*/")), S("\r\n/* t * / DROP TABLE v; / * */"));
    EXPECT_EQ(MakeCommentLine(S("a\r\nDROP TABLE v;"), S("--"), QString()), S("\r\n-- a DROP TABLE v; "));
    EXPECT_EQ(MakeCommentLine(S("a**//b"), S("/*"), S("*/")), S("\r\n/* a** //b */"));
    EXPECT_TRUE(MakeCommentBlock(S("x */ y"), S("/*"), S("*/")).contains(S("/* x * / y ")));
    EXPECT_TRUE(MakeCommentBlock(S("\r\n"), S("/*"), S("*/")).isEmpty());
    const QString border = S("/* ") + QString(70, QLatin1Char('-')) + S(" */");
    EXPECT_EQ(MakeCommentBlock(S("one\r\ntwo"), S("/*"), S("*/")),
              S("\r\n") + border + S("\r\n/* ") + S("one").leftJustified(70) + S(" */\r\n/* ") +
                  S("two").leftJustified(70) + S(" */\r\n") + border);
    const QString longLine(80, QLatin1Char('x'));
    EXPECT_TRUE(MakeCommentBlock(longLine, S("--"), QString()).contains(S("-- ") + longLine + S(" \r\n")));
}
