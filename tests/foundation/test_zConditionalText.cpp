#include "foundation/zStringUtils.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

std::vector<qsizetype> Places(const QString& Text, char16_t Char)
{
    std::vector<qsizetype> places;
    ForEachCharPlace(
        Text, Char,
        [](void* List, qsizetype At) { static_cast<std::vector<qsizetype>*>(List)->push_back(At); }, &places);
    return places;
}

TEST(Placeholders, GroupsKeptOrDropped)
{
    struct Case
    {
        const char* text;
        const char* placeholder;
        const char* value;
        const char* result;
    };
    const Case cases[] = {
        {"CREATE TABLE t {COMMENT '%comment%'}", "%comment%", "x", "CREATE TABLE t COMMENT 'x'"},
        {"CREATE TABLE t {COMMENT '%comment%'}", "%comment%", "", "CREATE TABLE t "},
        {"CREATE TABLE %tablename% {x}", "%TableName%", "t", "CREATE TABLE t {x}"},
        {"a {b %X% c} d", "%x%", "1", "a b 1 c d"},
        {"a {b %X% c} d", "%x%", "", "a  d"},
        {"{p} %x%", "%x%", "1", "{p} 1"},       // the scan back meets "}" first
        {"{a %x% {b}", "%x%", "1", "{a 1 {b}"}, // the scan forward meets "{" first
        {"{a %x%", "%x%", "", "{a "},
        {"%x%}", "%x%", "1", "1}"},
        {"{a %x%} {b %x%}", "%x%", "1", "a 1 {b 1}"}, // only the first occurrence's group
        {"{a %x%} {b %x%}", "%x%", "", " {b }"},
        {"no placeholder {here}", "%x%", "", "no placeholder {here}"},
        {"{%x%}", "", "v", "{%x%}"},
        // Braces in the value are the value's own.
        {"{COMMENT '%c%'}", "%c%", "a}b", "COMMENT 'a}b'"},
        {"{COMMENT '%c%'}", "%c%", "a{b", "COMMENT 'a{b'"},
        {"{DEFAULT %d%} NOT NULL", "%d%", "'{}'", "DEFAULT '{}' NOT NULL"},
        // "&^" in a text or a value is kept.
        {"x &^ {y %a%}", "%a%", "1", "x &^ y 1"},
        {"{&^} %a%", "%b%", "1", "{&^} %a%"},
        {"{v %a%}", "%a%", "p&^q", "v p&^q"},
        // Every occurrence in any letter case, letters that fold to ASCII ones included.
        {"%Ab% %ab%%AB% %a", "%ab%", "-", "- -- %a"},
        {"x %\u212Aey% %\u017Fx% %k\u00E9y%", "%KEY%", "v", "x v %\u017Fx% %k\u00E9y%"},
        {"%sx%", "%\u017Fx%", "v", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplacePlaceholder(S(c.text), S(c.placeholder), S(c.value)), S(c.result)) << c.text;
        // Given the places of the placeholder's sign, the same.
        if (c.placeholder[0] == '%')
            EXPECT_EQ(
                ReplacePlaceholderAtSigns(S(c.text), S(c.placeholder), S(c.value), Places(S(c.text), u'%')),
                S(c.result))
                << c.text;
    }

    // A template filled one placeholder after the other.
    QString text = S("CREATE TABLE %tablename% {COMMENT '%comment%'}{ TABLESPACE %ts%}");
    text = ReplacePlaceholder(text, S("%tablename%"), S("t"));
    text = ReplacePlaceholder(text, S("%comment%"), S("x } y"));
    text = ReplacePlaceholder(text, S("%ts%"), QString());
    EXPECT_EQ(text, S("CREATE TABLE t COMMENT 'x } y'"));
}

// The placeholder search answers as QString's case-insensitive search does (or, with
// LettersOnly, folds A-Z alone), and the replacement goes left to right without overlaps.
TEST(Placeholders, SearchAndReplaceMatchQString)
{
    struct Case
    {
        const char* text;
        const char* placeholder;
        int from;
        int lettersOnly; // the position when only A-Z fold
    };
    const Case cases[] = {
        {"PK_%Table%", "%table%", 0, 3},
        {"%TABLENAME% %table%", "%table%", 0, 12},     // a longer placeholder that begins the same
        {"%tablename", "%tablename%", 0, -1},          // cut short at the end
        {"x%", "%x%", 0, -1},
        {"%%table%%", "%table%", 0, 1},                // a "%" next to the placeholder
        {"%a%a%a%", "%a%", 1, 2},
        {"%a%a%a%", "%a%", 5, -1},
        {"%Key% %key%", "%key%", 0, 6},          // the Kelvin sign folds to k
        {"%ſeqname%", "%seqname%", 0, -1},       // the long s folds to s
        {"%kéy% %kéy%", "%key%", 0, -1},
        {"", "%a%", 0, -1},
        {"%a%", "%a%", 4, -1},
    };
    for (const Case& c : cases) {
        const QString text = S(c.text);
        const QString placeholder = S(c.placeholder);
        EXPECT_EQ(IndexOfAsciiNoCase(text, placeholder, c.from),
                  text.indexOf(QLatin1StringView(c.placeholder), c.from, Qt::CaseInsensitive))
            << c.text;
        EXPECT_EQ(IndexOfAsciiNoCase(text, placeholder, c.from, TAsciiCase::LettersOnly), c.lettersOnly)
            << c.text;
        const std::vector<qsizetype> signs = Places(text, u'%');
        EXPECT_EQ(IndexOfAsciiNoCaseAtSigns(text, placeholder, signs, c.from),
                  IndexOfAsciiNoCase(text, placeholder, c.from))
            << c.text;
        EXPECT_EQ(IndexOfAsciiNoCaseAtSigns(text, placeholder, signs, c.from, TAsciiCase::LettersOnly),
                  c.lettersOnly)
            << c.text;
        const qsizetype first = IndexOfAsciiNoCase(text, placeholder);
        if (first >= 0)
            EXPECT_EQ(ReplaceAsciiNoCase(text, placeholder, S("[%a%]"), first),
                      QString(text).replace(placeholder, S("[%a%]"), Qt::CaseInsensitive))
                << c.text;
    }
}

// The group around the first occurrence, found on long texts where the braces are looked for
// eight characters at a time, against a walk over one character after the other.
TEST(Placeholders, GroupsOfLongTexts)
{
    const auto walk = [](const QString& Text, qsizetype From, int Step, QChar Wanted, QChar Other) {
        for (qsizetype i = From; i >= 0 && i < Text.size(); i += Step) {
            if (Text[i] == Wanted)
                return i;
            if (Text[i] == Other)
                return qsizetype(-1);
        }
        return qsizetype(-1);
    };
    const auto expected = [&](const QString& Text, const QString& Value) {
        const qsizetype first = Text.indexOf(S("%x%"));
        if (first < 0)
            return Text;
        QString result = QString(Text).replace(S("%x%"), Value);
        const qsizetype start = walk(result, first - 1, -1, u'{', u'}');
        const qsizetype end = start < 0 ? -1 : walk(result, first + Value.size(), 1, u'}', u'{');
        if (end < 0)
            return result;
        if (Value.isEmpty())
            return result.remove(start, end - start + 1);
        return result.remove(end, 1).remove(start, 1);
    };
    std::mt19937 random(5);
    const char* pieces[] = {"{", "}", "a", " ", "%x%", "bcdefghij"};
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(random() % 30);
        for (int i = 0; i < count; ++i)
            text += S(pieces[random() % 6]);
        for (const QString& value : {S("v"), QString(), S("{}")})
            ASSERT_EQ(ReplacePlaceholder(text, S("%x%"), value), expected(text, value)) << text.toStdString();
    }
}

// Every place of the character, across the blocks of eight that are compared at once, and
// random templates filled both ways.
TEST(Placeholders, SignPlacesAndFillingAtThem)
{
    std::mt19937 random(7);
    const char16_t pieces[] = {u'%', u'a', u'B', u'{', u'}', u' ', 0x212A, u'%'};
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random() % 80);
        // Every other text has few signs, so that whole blocks hold none.
        const bool sparse = round % 2 == 1;
        for (int i = 0; i < length; ++i)
            text.append(QChar(sparse ? (random() % 30 == 0 ? u'%' : pieces[1 + random() % 6])
                                     : pieces[random() % 8]));
        std::vector<qsizetype> expected;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'%')
                expected.push_back(i);
        const std::vector<qsizetype> signs = Places(text, u'%');
        ASSERT_EQ(signs, expected) << text.toStdString();
        for (const char* placeholder : {"%a%", "%ab%", "%k%", "%%", "%"}) {
            const QString p = S(placeholder);
            for (qsizetype from = 0; from <= text.size(); from += 7)
                ASSERT_EQ(IndexOfAsciiNoCaseAtSigns(text, p, signs, from), IndexOfAsciiNoCase(text, p, from))
                    << text.toStdString();
            ASSERT_EQ(ReplacePlaceholderAtSigns(text, p, S("v"), signs), ReplacePlaceholder(text, p, S("v")))
                << text.toStdString();
            ASSERT_EQ(ReplacePlaceholderAtSigns(text, p, QString(), signs),
                      ReplacePlaceholder(text, p, QString()))
                << text.toStdString();
        }
    }
}

TEST(ConditionalBlocks, Resolve)
{
    struct Case
    {
        const char* text;
        const char* symbols;
        const char* result;
    };
    const Case cases[] = {
        {"a\r\n{$IFDEF ORACLE}\r\nb\r\n{$ENDIF ORACLE}\r\nc", "ORACLE", "a\r\nb\r\nc"},
        {"a\r\n{$IFDEF ORACLE}\r\nb\r\n{$ENDIF ORACLE}\r\nc", "", "a\r\nc"},
        {"{$IFNOTDEF X}\r\ny\r\n{$ENDIF X}", "", "y\r\n"},
        {"{$IFNOTDEF X}\r\ny\r\n{$ENDIF X}", "x", ""},
        {"a{$ifdef  oracle }b{$EndIf Oracle}c", " Oracle ", "abc"},
        {"a{$ifdef  oracle }b{$EndIf Oracle}c", "DB2", "ac"},
        {"{$IFDEF A}\r\nno end", "", "{$IFDEF A}\r\nno end"},
        {"{$IFDEF A}\r\nno end", "A", "{$IFDEF A}\r\nno end"},
        {"{$IFDEF A}1{$ENDIF A} {$IFDEF A}2{$ENDIF A}", "", " "},
        {"{$IFDEF A}1{$ENDIF A} {$IFDEF A}2{$ENDIF A}", "A", "1 2"},
        {"{$IFDEF A}x{$IFDEF A}y{$ENDIF A}z{$ENDIF A}", "", "z{$ENDIF A}"},
        {"{$IFDEF A}x{$IFDEF A}y{$ENDIF A}z{$ENDIF A}", "A", "xyz"},
        {"{$IFDEF }e{$ENDIF }", "A;;B", "e"},
        {"{$IFDEF B}e{$ENDIF B}", "A;;B", "e"},
        {"{$IFDEF }e{$ENDIF }", "A;B", ""},
        {"{$IFDEF A}a{$IFDEF B}b{$ENDIF B}{$ENDIF A}-", "B", "-"},  // inside a dropped block
        {"{$IFDEF A}a{$IFDEF B}b{$ENDIF B}{$ENDIF A}-", "A", "a-"}, // a dropped block inside a kept one
        {"{$IFDEF A}a{$IFNOTDEF B}b{$ENDIF B}{$ENDIF A}", "A", "ab"},
        {"no directives {$ENDIF A}", "", "no directives {$ENDIF A}"},
        {"{$IFDEF A}1{$ENDIF a}", "", ""},
        {"{$IFDEF A 1{$ENDIF A}", "", "{$IFDEF A 1{$ENDIF A}"}, // the symbol is "A 1{$ENDIF A"
        {"", "A", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveConditionalBlocksBySymbols(S(c.text), S(c.symbols)), S(c.result))
            << c.text << " / " << c.symbols;

    EXPECT_EQ(ResolveConditionalBlocks(S("{$IFDEF X}x\r\n{$ENDIF X}\r\ny"), {S(" x\t")}), S("x\r\ny"));
}

// Which line break a cut takes and which directive it finds can hang on the cuts made before it.
TEST(ConditionalBlocks, CutsInTurn)
{
    struct Case
    {
        const char* text;
        const char* symbols;
        const char* result;
    };
    const Case cases[] = {
        // A cut takes one CR LF; an LF or a lone CR stays.
        {"{$IFDEF A}\n{$ENDIF A}\n", "A", "\n\n"},
        {"{$IFDEF A}\r\n{$ENDIF A}\r", "A", "\r"},
        {"{$IFDEF A}x\r\n{$ENDIF A}\r\n\r\ny", "", "\r\ny"},
        // A CR and an LF that a dropped block kept apart go with the cut before them.
        {"{$IFDEF A}\r{$IFDEF B}x{$ENDIF B}\nz{$ENDIF A}\r\n", "A", "z"},
        // Directives side by side: the later ones go first and take the first line break.
        {"{$IFDEF A}x{$ENDIF A}{$IFDEF B}y{$ENDIF B}\r\n\r\nz", "A;B", "xy\r\nz"},
        {"{$IFDEF A}{$IFDEF B}\r\n\r\nx{$ENDIF B}{$ENDIF A}\r\n\r\n", "A;B", "x\r\n"},
        // Crossing blocks: each start goes to the first end of its own symbol.
        {"{$IFDEF A}a{$IFDEF B}b{$ENDIF A}c{$ENDIF B}d", "", "{$IFDEF A}ad"},
        {"{$IFDEF A}a{$IFDEF B}b{$ENDIF A}c{$ENDIF B}d", "B", "cd"},
        {"{$IFDEF A}a{$IFNOTDEF A}b{$ENDIF A}c{$ENDIF A}d", "", "cd"},
        // Two spellings of one symbol: both end at the last spelling of its end.
        {"{$IFDEF A}a\r\n{$ENDIF A}\r\n{$IFDEF  A }b\r\n{$ENDIF  a }\r\n", "a", "a\r\n{$ENDIF A}\r\nb\r\n"},
        // A cut that joins pieces into a directive leaves it.
        {"{$IF{$IFDEF B}x{$ENDIF B}DEF A}y{$ENDIF A}", "A", "{$IFDEF A}y{$ENDIF A}"},
        // Letters that fold to ASCII ones match as Qt folds them.
        {"{$IFDEF SK}a{$ENDIF SK} {$IFDEF S\u212A}b{$ENDIF SK}", "", " "},
        {"{$IFDEF \x01" "A\x02}x{$ENDIF A}", "A", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveConditionalBlocksBySymbols(S(c.text), S(c.symbols)), S(c.result))
            << c.text << " / " << c.symbols;
}

// Texts with their results as recorded from the pass-by-pass resolution.
TEST(ConditionalBlocks, RecordedResults)
{
    const QJsonDocument document = QJsonDocument::fromJson(
        TarvikTest::ReadBytes(TarvikTest::FixturesDir() + QStringLiteral("/conditional-blocks.json")));
    const QJsonArray cases = document.object().value(QStringLiteral("cases")).toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue& value : cases) {
        const QJsonObject c = value.toObject();
        const QString text = c.value(QStringLiteral("text")).toString();
        QStringList symbols;
        for (const QJsonValue& symbol : c.value(QStringLiteral("symbols")).toArray())
            symbols.append(symbol.toString());
        EXPECT_EQ(ResolveConditionalBlocks(text, symbols), c.value(QStringLiteral("result")).toString())
            << QJsonDocument(QJsonArray{text, QJsonArray::fromStringList(symbols)}).toJson(QJsonDocument::Compact)
                   .constData();
    }
}

TEST(ConditionalBlocks, CollectStartsAndEnds)
{
    const QString text =
        S("{$IFNOTDEF B}{$IFDEF A}{$ifdef a}{$IFDEF C}{$ENDIF c}{$ENDIF A}{$EndIf a}{$ENDIF  A }{$IFDEF D");
    QStringList starts, ends;
    CollectConditionalStarts(text, starts);
    EXPECT_EQ(starts, QStringList({S("{$IFDEF A}"), S("{$IFDEF C}"), S("{$IFNOTDEF B}")}));
    CollectConditionalEnds(text, starts, ends);
    // "{$EndIf a}" is the same directive as "{$ENDIF A}"; "{$ENDIF  A }" is spelled differently.
    EXPECT_EQ(ends, QStringList({S("{$ENDIF  A }"), S("{$ENDIF c}"), QString()}));

    CollectConditionalStarts(S("{$IFDEF A no close {$IFNOTDEF B}"), starts);
    EXPECT_EQ(starts, QStringList({S("{$IFDEF A no close {$IFNOTDEF B}"), S("{$IFNOTDEF B}")}));
    CollectConditionalStarts(QString(), starts);
    EXPECT_TRUE(starts.isEmpty());
}

TEST(ConditionalBlocks, RemovingPieces)
{
    EXPECT_EQ(RemoveDelimitedBlocks(S("<s>"), S("<e>"), S("a<S>x<E>\r\n\r\nb<s>y<e>c<s>z")),
              S("a\r\nbc<s>z"));
    EXPECT_EQ(RemoveDelimitedBlocks(S("<s>"), S("<e>"), S("<e><s>")), S("<e><s>"));
    EXPECT_EQ(RemoveDelimitedBlocks(S("<s>"), QString(), S("<s>x")), S("<s>x"));
    EXPECT_EQ(RemoveDelimitedBlocks(S("ab"), S("ab"), S("abab")), S("")); // the end may overlap the start
    EXPECT_EQ(RemoveTextAndLineBreak(S("X"), S("aX\r\nbx\nc\r\nX")), S("ab\nc\r\n"));
    EXPECT_EQ(RemoveTextAndLineBreak(QString(), S("a\r\n")), S("a\r\n"));
    EXPECT_EQ(RemoveTextAndLineBreak(S("ab"), S("aabb")), S("")); // a removal may join a new one
}

TEST(PreservedBlocks, FreeSymbol)
{
    EXPECT_EQ(GetFreePreserveSymbol(S("plain")), S("PRESERVE"));
    EXPECT_EQ(GetFreePreserveSymbol(S("{$IFDEF PRESERVE_1}")), S("PRESERVE"));
    EXPECT_EQ(GetFreePreserveSymbol(S("{$IFDEF PRESERVE}{$IFDEF PRESERVE_1}")), S("PRESERVE_2"));
    EXPECT_EQ(GetFreePreserveSymbol(S("{$ifdef preserve}{$ifdef Preserve_2}")), S("PRESERVE_1"));
    EXPECT_EQ(GetFreePreserveSymbol(S("{$IFDEF PRESERVE}{$IFDEF PRESERVE_01}{$IFDEF PRESERVE_1 }")),
              S("PRESERVE_1"));
    EXPECT_EQ(GetFreePreserveSymbol(S("{$IFDEF PRESERVE}{$IFDEF PRESERVE_3}{$IFDEF PRESERVE_1}"
                                      "{$IFDEF PRESERVE_2}{$IFDEF PRESERVE_99999999999999}")),
              S("PRESERVE_4"));
}

TEST(PreservedBlocks, AppendAndResolve)
{
    const QString block = S("{$IFDEF ORACLE}\r\nx\r\n{$ENDIF ORACLE}");
    EXPECT_EQ(AppendPreservedBlock(S("no directive\r\n"), S("a\nb")), S("a\nb"));
    EXPECT_EQ(AppendPreservedBlock(block, S("text")),
              S("text{$IFDEF PRESERVE}\r\n") + block + S("\r\n{$ENDIF PRESERVE}\r\n"));
    EXPECT_EQ(AppendPreservedBlock(block, S("a\nb\r\n")),
              S("a\r\nb\r\n{$IFDEF PRESERVE}\r\n") + block + S("\r\n{$ENDIF PRESERVE}\r\n"));
    EXPECT_EQ(AppendPreservedBlock(S("{$IFDEF PRESERVE}y{$ENDIF PRESERVE}"), QString()),
              S("{$IFDEF PRESERVE_1}\r\n{$IFDEF PRESERVE}y{$ENDIF PRESERVE}\r\n{$ENDIF PRESERVE_1}\r\n"));

    // Resolving drops the preserved block unless its symbol is defined.
    const QString merged = AppendPreservedBlock(block, S("new\r\n"));
    EXPECT_EQ(ResolveConditionalBlocksBySymbols(merged, S("ORACLE")), S("new\r\n"));
    EXPECT_EQ(ResolveConditionalBlocksBySymbols(merged, S("ORACLE;PRESERVE")), S("new\r\nx\r\n"));

    EXPECT_EQ(AppendPreservedInline(S("{$IFDEF A}x{$ENDIF A}"), S("t")), S("t"));
    EXPECT_EQ(AppendPreservedInline(S("c {$ifdef A}x{$ENDIF A}"), S("t")),
              S("t{$IFDEF PRESERVE}c {$ifdef A}x{$ENDIF A}{$ENDIF PRESERVE}"));
}

} // namespace
