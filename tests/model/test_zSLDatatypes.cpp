/*
 * Checks the list of SQL data types loaded from a semicolon-separated definition file, and the
 * templates from which physical type text is made. The first tests call FillDataTypeTemplate with
 * hand-made values; the later ones start from the fixture, from small files in a temporary folder
 * or from lines set directly, and then look types up, change them or save them. Several ask the
 * same question before and after a change, because remembered answers have to follow the lines.
 * Expected indexes and counts depend on the order and number of entries in testsql.typ, so adding
 * or moving a type there shifts them.
 */
#include "model/zSLDatatypes.h"

#include "foundation/zErrors.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <vector>

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ModelTest;

// The loading and the byte comparison in LoadAndSaveTheFixture both read this path, so a test that
// saves has to write somewhere else.
QString FixtureTyp()
{
    return TarvikTest::FixturesDir() + S("/definitions/testsql.typ");
}

// Each caller gets a list of its own by value, so a test can rename, delete or edit entries
// without disturbing the next one.
TSLDatatypes LoadFixture()
{
    TSLDatatypes types;
    types.LoadFromFile(FixtureTyp());
    return types;
}

// A bracketed part stays when its own placeholder has a value and is dropped whole otherwise. In
// "NUMERIC[(%L[,%P])]" a length of 10 with precision 0 loses just the inner ",%P" and gives
// "NUMERIC(10)". With length 0 the outer part goes and takes the inner one along, so precision 2
// cannot save it.
TEST(DataTypeTemplates, OptionalPartsAndEscapes)
{
    struct Case
    {
        const char* Template;
        // Length is text because "MAX" has to pass through as it is. An empty string and "0" both
        // count as no length, as the NUMERIC rows show.
        const char* Length;
        int Precision;
        const char* Expected;
    };
    // The rows after VARCHAR cover the bracket syntax itself: a part without a placeholder is
    // dropped, "~" makes the next bracket plain text, and a "[" that is never closed stays in the
    // result while its "%L" is still replaced.
    const Case cases[] = {{"NUMERIC[(%L[,%P])]", "0", 0, "NUMERIC"},
                          {"NUMERIC[(%L[,%P])]", "10", 0, "NUMERIC(10)"},
                          {"NUMERIC[(%L[,%P])]", "10", 2, "NUMERIC(10,2)"},
                          {"NUMERIC[(%L[,%P])]", "0", 2, "NUMERIC"},
                          {"NUMERIC[(%L[,%P])]", "", 0, "NUMERIC"},
                          {"VARCHAR(%L)", "MAX", 0, "VARCHAR(MAX)"},
                          {"INT[ NOT NULL]", "10", 2, "INT"},
                          {"INT~[~]", "0", 0, "INT[]"},
                          // An escaped bracket is plain once its part is filled, so the outer level
                          // takes "[5]" for a part of its own, which has no placeholder.
                          {"[~[%L~]]", "5", 0, ""},
                          {"VARCHAR[(%L)", "10", 0, "VARCHAR[(10)"},
                          {"A[x][(%L)]b]", "3", 0, "A"}, // a later "]" closes the first part
                          {"", "10", 0, ""}};
    for (const Case& c : cases) {
        TDataTypeValues v;
        v.Length = S(c.Length);
        v.Precision = c.Precision;
        EXPECT_EQ(FillDataTypeTemplate(S(c.Template), v, false), S(c.Expected))
            << c.Template << " " << c.Length;
    }
}

// Word placeholders bring their keywords with them: "%SUBTYPE" with value 1 becomes "SUB_TYPE 1",
// and a flag such as Unsigned becomes the bare keyword. The same object gathers values from step
// to step, so the order of the checks matters: the BLOB and SET templates must be tried before
// SubType and SegmentSize are set.
TEST(DataTypeTemplates, FlagsAndWordPlaceholders)
{
    TDataTypeValues v;
    v.Seed = 1; // the defaults of a column's data type
    v.Increment = 1;
    v.Unsigned = true;
    // The zero-fill flag was not set, so its part disappears together with the blank inside its
    // brackets. Keeping the blank inside the part is what avoids a stray space at the end.
    EXPECT_EQ(FillDataTypeTemplate(S("[ %UNSIGNED][ %ZEROFILL]"), v, false), S(" UNSIGNED"));
    // Seed and increment do not fill the parts of subtype, segment size and items.
    EXPECT_EQ(FillDataTypeTemplate(S("BLOB[ %SUBTYPE][ %SEGMENTSIZE]"), v, false), S("BLOB"));
    EXPECT_EQ(FillDataTypeTemplate(S("SET[(%ITEMS)]"), v, false), S("SET"));
    v.SubType = S("1");
    v.SegmentSize = S("80");
    EXPECT_EQ(FillDataTypeTemplate(S("BLOB[ %SUBTYPE][ %SEGMENTSIZE]"), v, false),
              S("BLOB SUB_TYPE 1 SEGMENT SIZE 80"));
    EXPECT_EQ(FillDataTypeTemplate(S("(%s,%i)"), v, false), S("(1,1)"));  // replacing ignores case,
    EXPECT_EQ(FillDataTypeTemplate(S("[(%s,%i)]"), v, false), QString()); // the filled test does not
    // This flag has no keyword of its own and is written as the word "True", unlike the character
    // set and collation beside it.
    v.AllowZeroLength = true;
    v.CharacterSet = S("utf8");
    v.Collation = S("de_DE");
    EXPECT_EQ(FillDataTypeTemplate(S("[ %CHARACTERSET][ %COLLATION][ %ALLOWZEROLENGTH]"), v, false),
              S(" CHARACTER SET utf8 COLLATE de_DE True"));
}

TEST(DataTypeTemplates, ValuesAreNotTakenForTemplateText)
{
    TDataTypeValues v;
    // The seed is set on purpose: "%Smith%" begins with the seed placeholder "%S". If the inserted
    // expression were scanned again, the result would read "name LIKE '7mith%'".
    v.Seed = 7;
    v.Expression = S("name LIKE '%Smith%'");
    EXPECT_EQ(FillDataTypeTemplate(S("AS (%EXPRESSION)"), v, false), S("AS (name LIKE '%Smith%')"));
    v.Items = S("[%ITEMS]"); // a part brought in by a value ends instead of refilling for ever
    // The exact text is left open here; what counts is that the call returns and that the result
    // is not empty.
    EXPECT_FALSE(FillDataTypeTemplate(S("SET[(%ITEMS)]"), v, false).isEmpty());
}

// Fillings are remembered: asking again, in any order, with inputs that differ in any one value
// gives each input's own text.
TEST(DataTypeTemplates, RepeatedFillingsAnswerEachInput)
{
    // The template has a placeholder for each value that varies below, so two inputs mixed up in
    // the remembered fillings would show as a wrong text.
    const QString text = S("(%L)[ %SUBTYPE][ %CHARACTERSET][(%ITEMS)]");
    QList<TDataTypeValues> inputs(4);
    inputs[0].Length = S("5");
    // Each further input is a copy of the first with one more value set. A memory that left that
    // one value out of its comparison would answer with "(5)" or with a neighbour's text.
    inputs[1] = inputs[0];
    inputs[1].SubType = S("2");
    inputs[2] = inputs[0];
    inputs[2].CharacterSet = S("latin1");
    inputs[3] = inputs[0];
    inputs[3].Items = S("'a','b'");
    const QStringList expected = {S("(5)"), S("(5) SUB_TYPE 2"), S("(5) CHARACTER SET latin1"),
                                  S("(5)('a','b')")};
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < inputs.size(); ++k) {
            // The middle round runs backwards, from index 3 down to 0, so an answer that depends
            // on what was asked just before would be caught. The other two rounds run forwards.
            const int i = round == 1 ? int(inputs.size()) - 1 - k : k;
            EXPECT_EQ(FillDataTypeTemplate(text, inputs[i], false), expected[i]) << round << ' ' << i;
            // Same input with the last argument switched: for these values both settings must give
            // the same text, also when the other setting was asked a moment earlier.
            EXPECT_EQ(FillDataTypeTemplate(text, inputs[i], true), expected[i]) << round << ' ' << i;
        }
    // With no value at all the bracketed part vanishes, and an empty result has to be remembered
    // and returned like any other text.
    TDataTypeValues none;
    EXPECT_EQ(FillDataTypeTemplate(S("[(%L)]"), none, true), QString());
    EXPECT_EQ(FillDataTypeTemplate(S("[(%L)]x"), none, false), S("x"));
}

// Loading must keep the file's order, since other tests use positions: INTEGER is first at index 0
// and COMPUTED last at index 18.
TEST(DataTypes, LoadAndSaveTheFixture)
{
    const TSLDatatypes types = LoadFixture();
    ASSERT_EQ(types.Count(), 19);
    EXPECT_EQ(types.ListNameIndex().first(), S("INTEGER"));
    EXPECT_EQ(types.ListNameIndex().last(), S("COMPUTED"));
    // The union over the whole list. No fixture type uses the zero-length option, so that one bit
    // must stay out, which shows that the set is collected from the entries and not simply filled.
    const TDataTypeCapabilities all = types.AllCapabilities();
    for (int bit : {dcLength, dcPrecision, dcZeroFill, dcUnsigned, dcSeed, dcIncrement, dcItems, dcAutoNumber,
                    dcExpression, dcCharacterSet, dcSubType, dcSegmentSize, dcDataTypeOptions, dcArrayOptions,
                    dcCollation})
        EXPECT_TRUE(all.Contains(bit)) << bit;
    EXPECT_FALSE(all.Contains(dcAllowZeroLength));

    // The fixture is in the written form: saving it gives the same bytes.
    const QString copy = TarvikTest::NewTempDir() + S("/copy.typ");
    // Comparing raw bytes also covers line ends, blank lines between groups and the header. A
    // fixture edited by hand therefore has to keep the exact form that SaveToFile writes.
    types.SaveToFile(copy);
    EXPECT_EQ(TarvikTest::ReadBytes(copy), TarvikTest::ReadBytes(FixtureTyp()));
}

// One set of values is offered to every type, and each type takes just what its own definition
// asks for. INTEGER ignores the length of 20, NUMERIC uses length and precision, and TINYINT uses
// length and the unsigned flag.
TEST(DataTypes, PhysicalTextOfEveryFixtureType)
{
    const TSLDatatypes types = LoadFixture();
    TDataTypeValues v;
    v.Length = S("20");
    v.Precision = 4;
    v.Seed = 100;
    v.Increment = 5;
    v.Unsigned = true;
    v.Items = S("'a','b'");
    // Square brackets mark optional parts in a template, but these come from a value and must
    // reach the COMPUTED text unchanged.
    v.Expression = S("[price]*[qty]");
    v.CharacterSet = S("latin1");
    v.SubType = S("TEXT");
    v.ArrayOptions = S("[3]");
    v.DTOptions = S("NOT NULL");
    struct Case
    {
        const char* ListName;
        bool AutoNumber;
        const char* Expected;
    };
    // The flag asks for auto numbering, yet it has an effect only where the type supports it:
    // INTEGER gains the identity clause from seed 100 and increment 5, while SMALLINT stays bare.
    // The last two rows show that names match in any case and that an unknown name gives an empty
    // text instead of an error.
    const Case cases[] = {
        {"INTEGER", true, "INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT BY 5)"},
        {"INTEGER", false, "INTEGER"},
        {"SMALLINT", true, "SMALLINT"},
        {"BIGINT", false, "BIGINT"},
        {"NUMERIC", false, "NUMERIC(20,4)"},
        {"TINYINT", false, "TINYINT(20) UNSIGNED"},
        {"FLOAT", false, "FLOAT(20)"},
        {"DOUBLE PRECISION", false, "DOUBLE PRECISION"},
        {"VARCHAR", false, "VARCHAR(20) CHARACTER SET latin1"},
        {"CHAR", false, "CHAR(20) CHARACTER SET latin1"},
        {"TEXT", false, "TEXT"},
        {"DATE", false, "DATE"},
        {"TIMESTAMP", false, "TIMESTAMP(20)"},
        {"BLOB", false, "BLOB SUB_TYPE TEXT"},
        {"SERIAL", true, "SERIAL"},
        {"ENUM", false, "ENUM('a','b')"},
        {"BOOLEAN", false, "BOOLEAN"},
        {"INTARRAY", false, "INTEGER[3] NOT NULL"},
        {"XMLDOC", false, "XML"},
        {"COMPUTED", false, "AS ([price]*[qty])"},
        {"integer", false, "INTEGER"},
        {"NOSUCHTYPE", false, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(types.BuildPhysicalDataType(c.AutoNumber, S(c.ListName), v), S(c.Expected)) << c.ListName;

    // The type name alone leaves out the expression of a computed type but still fills in length
    // and precision.
    EXPECT_EQ(types.BuildPhysicalTypeName(S("COMPUTED"), v), S("COMPUTED"));
    EXPECT_EQ(types.BuildPhysicalTypeName(S("NUMERIC"), v), S("NUMERIC(20,4)"));
    // The clause starts with its own blank, so it can be appended directly to the type name. It is
    // empty when auto numbering is not asked for or the type has none.
    EXPECT_EQ(types.BuildAutoNumberClause(true, S("INTEGER"), v),
              S(" GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT BY 5)"));
    EXPECT_EQ(types.BuildAutoNumberClause(false, S("INTEGER"), v), QString());
    EXPECT_EQ(types.BuildAutoNumberClause(true, S("TEXT"), v), QString());
}

// Lines holding nothing but blanks or tabs are dropped, and both "\r\n" and "\n" end a line. The
// last line needs no line end, as the second file shows.
TEST(DataTypes, HeaderAndBlankLinesOnLoad)
{
    const QString dir = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(dir + S("/a.typ"),
                           "LONG;LONG;;;String\r\n  \r\nINT;INT;;;Exact Numeric\r\n\t\r\n");
    TarvikTest::WriteBytes(dir + S("/b.typ"), "list name;x\nINT;INT;;;Exact Numeric");
    TSLDatatypes a;
    a.LoadFromFile(dir + S("/a.typ"));
    EXPECT_EQ(a.Lines(), QStringList{S("INT;INT;;;Exact Numeric")}); // LONG was taken for the header
    TSLDatatypes b;
    b.LoadFromFile(dir + S("/b.typ"));
    // Here the first line is kept as an entry, so the INT line stands at index 1, not 0.
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.IndexOfListName(S("LIST NAME")), 0);

    EXPECT_FALSE(Message([&] { a.LoadFromFile(dir + S("/missing.typ")); }).isEmpty());
}

// Saving writes the header and then a blank line before each new run of one group. Types are not
// gathered by group: C is a String like A, but stays behind the Boolean B and gets a block of its
// own.
TEST(DataTypes, SavingGroupsAndUnknownGroups)
{
    const QString dir = TarvikTest::NewTempDir();
    TSLDatatypes types;
    // Lines may be short in memory. On saving, each is padded to the full sixteen fields, with 0
    // for numbers and flags and nothing for texts.
    types.Lines() = QStringList{S("A;A;;;String"), S("B;B;;;Boolean"), S("C;C;;;String")};
    types.SaveToFile(dir + S("/g.typ"));
    EXPECT_EQ(TarvikTest::ReadBytes(dir + S("/g.typ")),
              (TSLDatatypes::HeaderLine + S("\r\n\r\nA;A;;;String;0;0;0;0;0;;0;;0;0;0\r\n\r\n"
                                            "B;B;;;Boolean;0;0;0;0;0;;0;;0;0;0\r\n\r\n"
                                            "C;C;;;String;0;0;0;0;0;;0;;0;0;0\r\n"))
                  .toUtf8());
    types.Lines().append(S("D;D;;;Strings"));
    EXPECT_EQ(Message([&] { types.SaveToFile(dir + S("/h.typ")); }),
              S("Unknown string for typegroup in data types file."));
    // The group must be checked before the file is created; otherwise a failed save would leave a
    // partial file behind.
    EXPECT_FALSE(QFile::exists(dir + S("/h.typ")));
    EXPECT_EQ(TypeGroupFromText(S("Computed By")), dtgComputedBy);
    // Group names are matched exactly, including case, unlike the list names.
    EXPECT_FALSE(Message([] { TypeGroupFromText(S("string")); }).isEmpty());
}

// Numbers are read leniently: leading blanks are skipped and reading stops at the first non-digit,
// so " 12abc" gives 12, while "x" and an empty field give 0. Flags accept "1" as well as "yes" in
// either case. Formatting then writes the cleaned values, so parsing and formatting again does not
// restore the original text.
TEST(DataTypes, ParseAndFormatLines)
{
    const TDefRec r = TSLDatatypes::ParseDataTypeLine(S("X;PX;;;String; 12abc;-3;yes;1;0;FK;;a,b;x;YES"));
    EXPECT_EQ(r.ListName, S("X"));
    EXPECT_EQ(r.DefLength, 12);
    EXPECT_EQ(r.DefPrecision, -3);
    EXPECT_TRUE(r.IsDefaultDataType);
    EXPECT_TRUE(r.EnableAutoNumber);
    EXPECT_EQ(r.FKPhysName, S("FK"));
    EXPECT_EQ(r.MaxLength, 0);
    EXPECT_EQ(r.DefinitionID, 0);
    EXPECT_TRUE(r.ViewInDomainOnly);
    EXPECT_FALSE(r.CreateAsType); // missing trailing field
    EXPECT_EQ(TSLDatatypes::FormatDataTypeLine(r), S("X;PX;;;String;12;-3;1;1;0;FK;0;a,b;0;1;0"));
}

// A synonym's answer follows every change of the lines, however it is made.
TEST(DataTypes, SynonymAnswersFollowTheLines)
{
    TSLDatatypes types = LoadFixture();
    // The position stays valid through the replacement and the text edit below, because neither
    // moves an entry.
    const int boolean = types.IndexOfListName(S("BOOLEAN"));
    ASSERT_GE(boolean, 0);
    EXPECT_EQ(types.FindBySynonym(S("bool")), S("BOOLEAN"));
    EXPECT_EQ(types.FindBySynonym(S("flag")), QString());

    EXPECT_EQ(types.IndexOfNameOrSynonym(S("bool")), boolean);
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("flag")), -1);

    TDefRec record = types.GetRecord(boolean);
    record.Synonyms = S("FLAG");
    // GetRecord hands out a copy, so the new synonym takes effect only once the record is written
    // back. "bool" must then stop answering, although it was found a moment ago.
    types.ReplaceDataType(boolean, record);
    EXPECT_EQ(types.FindBySynonym(S("bool")), QString());
    EXPECT_EQ(types.FindBySynonym(S("flag")), S("BOOLEAN"));
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("bool")), -1);
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("flag")), boolean);

    // This edit goes straight into the text of the line, past the list's own methods. Remembered
    // answers must therefore be checked against the lines and not merely dropped in
    // ReplaceDataType and the like.
    types.Lines()[boolean].replace(S(";FLAG;"), S(";FLAG,BOOL;"));
    EXPECT_EQ(types.FindBySynonym(S("bool")), S("BOOLEAN"));
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("bool")), boolean);

    // The copy has to keep its own lines and answers when the original loses the entry.
    const TSLDatatypes copy = types;
    types.DeleteDataType(boolean);
    EXPECT_EQ(types.FindBySynonym(S("bool")), QString());
    EXPECT_EQ(copy.FindBySynonym(S("bool")), S("BOOLEAN"));
    // Two lists asked by turns, as a conversion asks them.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(types.IndexOfNameOrSynonym(S("bool")), -1);
        EXPECT_EQ(copy.IndexOfNameOrSynonym(S("bool")), boolean);
    }
}

// Forgetting the names asked changes no answer, before or after a change of the lines.
TEST(DataTypes, AnswersOnceTheAskedNamesAreForgotten)
{
    TSLDatatypes types = LoadFixture();
    // Two spellings of one name, a synonym, two unknown names and an empty one, so found and
    // not-found answers are both compared.
    const QStringList names = {S("varchar"), S("VARCHAR"), S("bool"), S("flag"), S("nope"), QString()};
    // Joins the three lookups for each name into one text, which lets a single comparison cover
    // them all.
    const auto answers = [&] {
        QStringList all;
        for (const QString& name : names)
            all << QString::number(types.IndexOfListName(name)) + S(":") + types.FindBySynonym(name) + S(":") +
                       QString::number(types.IndexOfNameOrSynonym(name));
        return all;
    };
    const QStringList before = answers();
    types.ForgetAskedNames();
    EXPECT_EQ(answers(), before);

    const int boolean = types.IndexOfListName(S("BOOLEAN"));
    // Forgetting comes before the edit here, so the lookups afterwards must be worked out from the
    // new text.
    types.ForgetAskedNames();
    types.Lines()[boolean].replace(S(";BOOL;"), S(";FLAG;"));
    EXPECT_EQ(types.FindBySynonym(S("flag")), S("BOOLEAN"));
    EXPECT_EQ(types.FindBySynonym(S("bool")), QString());
}

TEST(DataTypes, Lookups)
{
    TSLDatatypes types = LoadFixture();
    EXPECT_EQ(types.IndexOfListName(S("varchar")), 7);
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("int4")), 0);
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("character varying")), 7);
    // Definition identifiers are separate from positions: BLOB has identifier 13 but stands at
    // index 12.
    EXPECT_EQ(types.IndexOfDefinitionID(13), types.IndexOfListName(S("BLOB")));
    EXPECT_EQ(types.FindBySynonym(S("bool")), S("BOOLEAN"));
    EXPECT_EQ(types.GetByNameOrSynonym(S("DEC")).ListName, S("NUMERIC"));
    EXPECT_EQ(Message([&] { types.GetByListName(S("Nope")); }),
              S("Data type with list name \"Nope\" not found."));
    EXPECT_EQ(Message([&] { types.GetByNameOrSynonym(S("Nope")); }),
              S("Data type with list name \"Nope\" not found."));
    // With 19 entries the highest valid index is 18, so the count itself is the first one refused.
    EXPECT_EQ(Message([&] { types.GetRecord(types.Count()); }), S("List index out of bounds (19)."));
    EXPECT_EQ(Message([&] { types.GetRecord(-1); }), S("List index out of bounds (-1)."));

    TDefRec def;
    ASSERT_TRUE(types.GetDefaultDataType(def));
    EXPECT_EQ(def.ListName, S("VARCHAR"));
    EXPECT_EQ(types.GetAutoNumberTypeName(), S("SERIAL"));
    EXPECT_TRUE(types.IsNumeric(S("FLOAT")));
    EXPECT_FALSE(types.IsNumeric(S("TEXT")));
    EXPECT_FALSE(types.IsNumeric(S("unknown")));
    EXPECT_TRUE(types.IsCreateAsType(S("XMLDOC")));
    EXPECT_TRUE(types.HasLengthParameter(S("VARCHAR")));
    // A parameter counts here only if the type cannot do without it. NUMERIC can stand without a
    // length, so it reports none, although its capabilities below do include precision.
    EXPECT_FALSE(types.HasLengthParameter(S("NUMERIC")));
    EXPECT_FALSE(types.HasLengthParameter(S("unknown")));
    EXPECT_FALSE(types.HasPrecisionParameter(S("NUMERIC"), S("10"))); // the precision is optional there
    EXPECT_FALSE(types.HasPrecisionParameter(S("VARCHAR"), S("10")));
    EXPECT_TRUE(types.GetCapabilities(S("NUMERIC")).Contains(dcPrecision));
    EXPECT_TRUE(types.GetCapabilities(S("nosuch")).IsEmpty());
    // Each field brings its placeholders alone; auto numbering needs none.
    const struct
    {
        const char* line;
        std::vector<int> capabilities;
    } lines[] = {{"PLAIN;PLAIN;;;Integer;0;0;0;1;0;;0;;0;0;0", {dcAutoNumber}},
                 {"SEEDED;SEEDED;;IDENTITY(%S);Integer;0;0;0;0;0;;0;;0;0;0", {dcSeed}},
                 {"EXTRA;EXTRA;%UNSIGNED;;Integer;0;0;0;0;0;;0;;0;0;0", {dcUnsigned}},
                 {"LONG;LONG(%L);;;String;0;0;0;0;0;;0;;0;0;0", {dcLength}}};
    for (const auto& c : lines) {
        TSLDatatypes one;
        one.AddDataType(TSLDatatypes::ParseDataTypeLine(S(c.line)));
        TDataTypeCapabilities expected;
        for (int bit : c.capabilities)
            expected.Include(bit);
        EXPECT_EQ(one.GetCapabilities(one.ListNameIndex().first()), expected) << c.line;
    }

    EXPECT_EQ(types.GetDataTypeXML(12),
              S("\r\n<DATATYPEDEF>\r\n<LISTNAME>BLOB</LISTNAME>\r\n<PHYSNAME>BLOB</PHYSNAME>"
                "\r\n<TYPEGROUP>Binary</TYPEGROUP>\r\n</DATATYPEDEF>"));
    EXPECT_EQ(types.GetAllDataTypesXML().count(S("<DATATYPEDEF>")), 19);
    EXPECT_FALSE(Message([&] { types.GetDataTypeXML(19); }).isEmpty());

    QStringList selectable;
    types.GetSelectableListNames(selectable);
    EXPECT_FALSE(selectable.contains(S("XMLDOC")));
    // One less than the count, because XMLDOC is left out.
    EXPECT_EQ(selectable.size(), 18);

    // From here on the list is changed step by step, and each check relies on the changes before
    // it. Deleting index 0 moves the rest down by one, which takes VARCHAR from 7 to 6.
    types.SetListNameAt(0, S("INT"));
    EXPECT_EQ(types.IndexOfListName(S("int")), 0);
    EXPECT_EQ(types.IndexOfListName(S("INTEGER")), -1);
    types.DeleteDataType(0);
    EXPECT_EQ(types.IndexOfListName(S("SMALLINT")), 0);
    types.SetDefaultDataType(S("smallint"));
    ASSERT_TRUE(types.GetDefaultDataType(def));
    EXPECT_EQ(def.ListName, S("SMALLINT"));
    // Setting a new default has to clear the flag on the old one, or the list would hold two.
    EXPECT_FALSE(types.GetRecord(6).IsDefaultDataType); // VARCHAR, now at index 6
}

TEST(DataTypes, FirstDefaultLastAutoNumberAndSortedNames)
{
    TSLDatatypes types;
    // Two entries are marked as default and the first wins; the same two carry the auto-number
    // mark in the tenth field and there the last wins. The third differs from the first only in
    // case and in its later fields, and adds no name to the sorted text under either setting.
    types.Lines() = QStringList{S("b;B;;;String;0;0;1;0;1"), S("A;A;;;String;0;0;1;0;1"),
                                S("B;B;;;String;0;0;0;0;0;;0;;0;1")};
    TDefRec def;
    ASSERT_TRUE(types.GetDefaultDataType(def));
    EXPECT_EQ(def.ListName, S("b"));
    EXPECT_EQ(types.GetAutoNumberTypeName(), S("A"));
    EXPECT_EQ(types.GetListNamesText(true), S("A,b"));
    EXPECT_EQ(types.GetListNamesText(false), S("A,b"));

    TSLDatatypes none;
    // When there is no default the record passed in must stay untouched, so callers have to look
    // at the return value.
    def.ListName = S("kept");
    EXPECT_FALSE(none.GetDefaultDataType(def));
    EXPECT_EQ(def.ListName, S("kept"));
}

// The source type is tried by definition identifier, then by list name, synonym and family, and at
// last the default type is taken with a message. Identifier 12 wins over the name "whatever"; 0
// means that the name decides.
TEST(DataTypes, MapSourceDataType)
{
    const TSLDatatypes types = LoadFixture();
    TDefRec r;
    QString message;
    types.MapSourceDataType(12, S("whatever"), r, message);
    EXPECT_EQ(r.ListName, S("TIMESTAMP"));
    EXPECT_TRUE(message.isEmpty());
    types.MapSourceDataType(0, S("bigint"), r, message);
    EXPECT_EQ(r.ListName, S("BIGINT"));
    types.MapSourceDataType(0, S("INT8"), r, message);
    EXPECT_EQ(r.ListName, S("BIGINT"));
    types.MapSourceDataType(0, S("nvarchar"), r, message); // by family: VARCHAR2 is not here, VARCHAR is
    EXPECT_EQ(r.ListName, S("VARCHAR"));
    EXPECT_TRUE(message.isEmpty());
    types.MapSourceDataType(0, S("GEOMETRY"), r, message);
    EXPECT_EQ(r.ListName, S("VARCHAR"));
    EXPECT_EQ(message,
              S("No exact match found for source data type \"GEOMETRY\". Overall default data type will be "
                "used:\"VARCHAR\"."));

    TSLDatatypes noSynonyms;
    const QString dir = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(dir + S("/n.typ"), "INTEGER;INTEGER;;;Exact Numeric\r\n");
    noSynonyms.LoadFromFile(dir + S("/n.typ"));
    // Without synonyms the family still leads from "int" to INTEGER. The message left by the
    // GEOMETRY call must also be cleared, not just left alone, when a match is found.
    noSynonyms.MapSourceDataType(0, S("int"), r, message);
    EXPECT_EQ(r.ListName, S("INTEGER"));
    EXPECT_TRUE(message.isEmpty());
    r.ListName = S("unchanged");
    noSynonyms.MapSourceDataType(0, S("GEOMETRY"), r, message); // no default type at all
    EXPECT_EQ(r.ListName, S("unchanged"));
    EXPECT_TRUE(message.endsWith(S("used:\"\".")));

    QStringList family;
    EXPECT_TRUE(TSLDatatypes::GetDataTypeFamily(S("tinyint"), family));
    EXPECT_EQ(family.first(), S("INTEGER")); // the first family that holds it
    EXPECT_FALSE(TSLDatatypes::GetDataTypeFamily(S("GEOMETRY"), family));
}

// Placeholders outside brackets make length and precision required, in contrast to NUMERIC in the
// fixture.
TEST(DataTypes, SynonymsAndRequiredParameters)
{
    TSLDatatypes types;
    const QString dir = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(dir + S("/s.typ"),
                           "X;DECIMAL(%L,%P);;;Exact Numeric;0;0;0;0;0;;0;INT4, INTEGER\r\n");
    types.LoadFromFile(dir + S("/s.typ"));
    EXPECT_TRUE(types.HasPrecisionParameter(S("X"), S("10")));
    EXPECT_TRUE(types.HasLengthParameter(S("X")));
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("INT4")), 0);
    EXPECT_EQ(types.IndexOfNameOrSynonym(S("INTEGER")), -1);
    // Synonyms are split at the comma and keep their blanks, so the second one is " INTEGER" and
    // is found only with its leading blank.
    EXPECT_EQ(types.IndexOfNameOrSynonym(S(" integer")), 0);
}

} // namespace
