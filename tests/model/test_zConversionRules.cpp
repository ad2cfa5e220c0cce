/*
 * Checks the rules that translate datatypes and function calls from a source database to a
 * destination. A test loads a semicolon-separated rule file for one source, which filters and
 * sorts the lines, and then converts single values and compares the outcome. When no rule applies,
 * the conversion returns false and hands the input back unchanged. The last test covers a single
 * rule line as an editable object, with its properties, display texts and the support values that
 * depend on the source datatype.
 */
#include "model/zDCR.h"
#include "model/zSLDatatypes.h"

#include "tests/support/TestSupport.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ModelTest;

QString Fixture(const char* Name)
{
    return TarvikTest::FixturesDir() + S("/definitions/") + S(Name);
}

// Puts the text into a fresh temporary directory, so the fixed file name cannot clash between
// tests. The rules are written as bytes, which keeps the \r\n line ends as given.
QString WriteRules(const char* Text)
{
    const QString path = TarvikTest::NewTempDir() + S("/rules.dcr");
    TarvikTest::WriteBytes(path, Text);
    return path;
}

// The outcome of one conversion. The three values are meaningful even when Done is false, since
// they then repeat the input.
struct Converted
{
    bool Done;
    QString Type;
    QString Length;
    qint32 Precision;
};

// Precision has no initial value here, so ConvertDataType has to fill its outputs on failure too;
// the tests read them in both cases.
Converted Convert(const TSLDataTypeConversionRules& Rules, const char* Type, const char* Length,
                  qint32 Precision)
{
    Converted c;
    c.Done = Rules.ConvertDataType(S(Type), S(Length), Precision, c.Type, c.Length, c.Precision);
    return c;
}

TEST(DataTypeConversion, RangedRulesComeBeforeOpenOnes)
{
    // The open rule stands first in the file; sorting puts it last.
    const QString path = WriteRules("src;VARCHAR;;;NCLOB;;\r\n"
                                    "src;VARCHAR;256;4000;CLOB;;\r\n"
                                    "src;VARCHAR;1;255;VARCHAR2;;\r\n");
    TSLDataTypeConversionRules rules;
    // The source name is matched without regard to case: SRC picks the lines that begin with src.
    rules.LoadRulesForSource(path, S("SRC"));
    EXPECT_EQ(rules.Lines().last(), S("src;VARCHAR;;;NCLOB;;"));
    // 100 lies in 1-255 and 300 in 256-4000, so the ranged rules win. 5000 is outside both and
    // falls through to the open rule; if that one were tried first, it would take the other two as
    // well.
    EXPECT_EQ(Convert(rules, "VARCHAR", "100", 0).Type, S("VARCHAR2"));
    EXPECT_EQ(Convert(rules, "varchar", "300", 0).Type, S("CLOB"));
    EXPECT_EQ(Convert(rules, "VARCHAR", "5000", 0).Type, S("NCLOB"));
    const Converted none = Convert(rules, "INTEGER", "10", 3);
    EXPECT_FALSE(none.Done);
    EXPECT_EQ(none.Type, S("INTEGER"));
    EXPECT_EQ(none.Length, S("10"));
    EXPECT_EQ(none.Precision, 3);
}

TEST(DataTypeConversion, TheFixtureRules)
{
    TSLDataTypeConversionRules rules;
    // The fixture holds rules for several sources. Loading keeps those of the requested one, which
    // the loop over the lines confirms.
    rules.LoadRulesForSource(Fixture("testsql.dcr"), S("othersql"));
    EXPECT_EQ(rules.Lines().size(), 8); // header, the other source and the empty line are gone
    for (const QString& line : rules.Lines())
        EXPECT_TRUE(line.startsWith(S("othersql;"))) << qPrintable(line);

    struct Case
    {
        const char* Type;
        const char* Length;
        qint32 Precision;
        bool Done;
        const char* NewType;
        const char* NewLength;
        qint32 NewPrecision;
    };
    // Lengths are texts, so "max" can be matched by a rule, and a destination without a length
    // comes back as "0", as NUMBER 5,2 does when it becomes INTEGER. For MONEY the new precision 4
    // is settled first and then added to the length: 20 + 4 = 24, where the old precision 0 would
    // have left 20.
    const Case cases[] = {{"VARCHAR", "100", 0, true, "VARCHAR", "100", 0},
                          {"VARCHAR", "300", 0, true, "TEXT", "300", 0},
                          {"VARCHAR", "9000", 0, true, "TEXT", "9000", 0},
                          {"VARCHAR", "max", 0, true, "TEXT", "0", 0}, // the rule bound by MAX
                          {"VARCHAR", "0", 0, true, "TEXT", "0", 0},   // only the open rule takes no length
                          {"NUMBER", "5", 2, true, "INTEGER", "0", 0},
                          {"NUMBER", "12", 3, true, "NUMERIC", "14", 2},
                          {"MONEY", "20", 0, true, "NUMERIC", "24", 4}, // +PREC with the new precision
                          {"IMAGE", "0", 0, false, "IMAGE", "0", 0}};   // no destination: never applies
    for (const Case& c : cases) {
        const Converted r = Convert(rules, c.Type, c.Length, c.Precision);
        EXPECT_EQ(r.Done, c.Done) << c.Type << " " << c.Length;
        EXPECT_EQ(r.Type, S(c.NewType)) << c.Type << " " << c.Length;
        EXPECT_EQ(r.Length, S(c.NewLength)) << c.Type << " " << c.Length;
        EXPECT_EQ(r.Precision, c.NewPrecision) << c.Type << " " << c.Length;
    }

    TSLDataTypeConversionRules third;
    third.LoadRulesForSource(Fixture("testsql.dcr"), S("THIRDSQL"));
    EXPECT_EQ(third.Lines(), QStringList{S("thirdsql;VARCHAR;;;CHAR;;")});
}

TEST(DataTypeConversion, LengthAndPrecisionConversions)
{
    // A signed number is relative to the old length: 20 with +10 gives 30. PREC in place of the
    // number adds the precision passed as the last argument.
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), S("+10"), 0), S("30"));
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), S("-5"), 0), S("15"));
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), S("+PREC"), 2), S("22"));
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), S("+prec"), 2), S("22"));
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("MAX"), S("+10"), 0),
              S("MAX")); // nothing to add to
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), S("MAX"), 0), S("MAX"));
    // A text that is neither a signed number nor PREC is taken literally as the new length, just
    // as MAX is. An empty conversion keeps the old one.
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), S("+X"), 0), S("+X"));
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(S("20"), QString(), 0), S("20"));

    EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(5, S("-2")), 3);
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(5, S("+2")), 7);
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(5, S("4")), 4);
    // Precision is a number and cannot take a literal text, so anything unreadable leaves the old
    // value of 5.
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(5, S("abc")), 5);
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(5, S("+x")), 5);
    EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(5, QString()), 5);
}

TEST(FunctionConversion, ExactAndPrefixRules)
{
    TSLFunctionConversionRules rules;
    rules.LoadRulesForSource(Fixture("testsql.fcr"), S("OTHERSQL"));
    EXPECT_EQ(rules.Lines().size(), 4); // the rule without a source function is refused
    struct Case
    {
        const char* Expression;
        bool Done;
        const char* Result;
    };
    // Blanks and case in the call do not matter. A rule for a bare function name swaps the name
    // and keeps the arguments, as DATEADD shows. newid() is converted to an empty text, so success
    // must be read from the return value and not from the result.
    const Case cases[] = {{"getdate()", true, "CURRENT_TIMESTAMP"},
                          {"GETDATE ( )", true, "CURRENT_TIMESTAMP"},
                          {"DATEADD(day,1,x)", true, "DATE_ADD(day,1,x)"},
                          {"date", true, "CURRENT_DATE()"},
                          {"DATE()", true, "CURRENT_DATE()"},
                          {"DATETIME2(3)", false, "DATETIME2(3)"}, // DATE is no prefix of another word
                          {"newid()", true, ""},
                          {"now()", false, "now()"},
                          {"", false, ""}};
    for (const Case& c : cases) {
        // Declared inside the loop so that a result left over from the previous case cannot hide
        // an output that was not written.
        QString result;
        EXPECT_EQ(rules.ConvertExpression(S(c.Expression), result), c.Done) << c.Expression;
        EXPECT_EQ(result, S(c.Result)) << c.Expression;
    }

    const QString path = TarvikTest::NewTempDir() + S("/f.fcr");
    // The first rule names the whole call and replaces it completely. The second names just the
    // function, so len(name) keeps its argument list and becomes LENGTH(name).
    TarvikTest::WriteBytes(path, "src;GETDATE();NOW()\r\nsrc;LEN;LENGTH\r\n");
    TSLFunctionConversionRules spec;
    spec.LoadRulesForSource(path, S("src"));
    QString result;
    EXPECT_TRUE(spec.ConvertExpression(S("getdate()"), result));
    EXPECT_EQ(result, S("NOW()"));
    EXPECT_TRUE(spec.ConvertExpression(S("len(name)"), result));
    EXPECT_EQ(result, S("LENGTH(name)"));
}

TEST(ConversionRuleLine, PropertiesAndDisplayTexts)
{
    TDCRLine line(nullptr);
    line.SetPropertyValue(S("sourcedatatype"), S("VARCHAR"));
    // The blanks around the 1 must not show up in the display text, which reads (1-255) below.
    line.SetPropertyValue(S("SourceLengthRangeFrom"), S(" 1 "));
    line.SetPropertyValue(S("SourceLengthRangeTo"), S("255"));
    line.SetPropertyValue(S("DestinationDataType"), S("VARCHAR2"));
    line.SetPropertyValue(S("DestinationLengthConversion"), S("+10"));
    line.SetPropertyValue(S("DestinationDBID"), S("testsql"));
    // A rule line has no name of its own: setting ObjectName is accepted without effect, and
    // reading it gives an empty text.
    line.SetPropertyValue(S("ObjectName"), S("ignored"));
    EXPECT_EQ(line.GetPropertyValue(S("SOURCEDATATYPE")), S("VARCHAR"));
    EXPECT_EQ(line.GetPropertyValue(S("DestinationDBID")), S("testsql"));
    EXPECT_EQ(line.GetPropertyValue(S("ObjectName")), QString());
    EXPECT_TRUE(line.Name().isEmpty());
    EXPECT_EQ(line.GetPropertyValue(S("Source")), S("VARCHAR (1-255)"));
    EXPECT_EQ(line.GetPropertyValue(S("Destination")), S("VARCHAR2 (+10)"));
    // An upper bound of blanks counts as no bound, so the range is shown as open: (>1) instead of
    // (1-255).
    line.SourceLengthRangeTo = S("  ");
    line.DestinationPrecisionConversion = S("2");
    EXPECT_EQ(line.GetPropertyValue(S("Source")), S("VARCHAR (>1)"));
    EXPECT_EQ(line.GetPropertyValue(S("Destination")), S("VARCHAR2 (+10,2)"));
    // With one of the two conversions missing, the comma goes too: (+10,2) becomes (2).
    line.DestinationLengthConversion.clear();
    EXPECT_EQ(line.GetPropertyValue(S("Destination")), S("VARCHAR2 (2)"));
    // Neither bound is left now, so the parentheses disappear as well.
    line.SourceLengthRangeFrom.clear();
    line.DestinationPrecisionConversion.clear();
    EXPECT_EQ(line.GetPropertyValue(S("Source")), S("VARCHAR"));
    EXPECT_EQ(line.GetPropertyValue(S("Destination")), S("VARCHAR2"));

    EXPECT_EQ(line.GetPropertySupport(S("SourceLengthRangeFrom")), psApplies); // no source types known
    TSLDatatypes types;
    types.LoadFromFile(Fixture("testsql.typ"));
    // The line holds a pointer to the list and looks its source type up there when asked for
    // support.
    line.SourceDataTypes = &types;
    EXPECT_EQ(line.GetPropertySupport(S("SourceLengthRangeFrom")), psApplies);
    // The type list gives this type no length, so a length range makes no sense for it. The
    // destination type is still needed, and its row stays available.
    line.SourceDataType = S("date");
    EXPECT_EQ(line.GetPropertySupport(S("SourceLengthRangeFrom")), psNotApplicable);
    EXPECT_EQ(line.GetPropertySupport(S("SourceLengthRangeTo")), psNotApplicable);
    EXPECT_EQ(line.GetPropertySupport(S("DestinationDataType")), psApplies);
    // A type missing from the list may well have a length, so the range rows stay open to the
    // user, as they do without a list.
    line.SourceDataType = S("unknown");
    EXPECT_EQ(line.GetPropertySupport(S("SourceLengthRangeTo")), psApplies);
    // A line can be created from its class type alone, with no owner. The created object lives
    // until the end of the statement, long enough for the cast to be tested.
    EXPECT_NE(dynamic_cast<TDCRLine*>(CreateObjectOfClass(line.ClassType(), nullptr).get()), nullptr);
}

} // namespace
