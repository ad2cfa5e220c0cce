/*
 * Exercises TCRVDataType, the data type of a column, against a test model whose target supplies
 * the list of known types. The tests follow a value through creation, setters and named properties
 * into the physical text, then out to XML and back. Validation is covered twice, as a check of one
 * property before it is taken over and as a check of the whole object that also repairs. Many
 * tests write fields directly to skip the setters, since the setters rebuild the physical name. A
 * type made with a null owner has no target, and several tests use it to show what remains without
 * one.
 */
#include "tests/model/ModelObjectsTestSupport.h"

#include "foundation/zXMLUtils.h"
#include "model/zDatatype.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// A data type of an entity of the test model.
struct TDataTypeCase
{
    // The members are initialised in this order: Entity needs the finished Model, and Type needs
    // Entity. Moving one of them up would hand on a pointer that is not yet set.
    TTestModel Model;
    TCRVEntity* Entity = Model.Add(S("E"));
    TCRVDataType Type{Entity};

    // Switches through the property, so a new name resets the values to the defaults of that type.
    // Naming the type already set resets nothing, so values from earlier steps then remain.
    TDataTypeCase& As(const QString& ListName)
    {
        Type.SetPropertyValue(S("DataType"), ListName);
        return *this;
    }
};

TEST(DataType, NewTypeTakesTheTargetDefault)
{
    TDataTypeCase c;
    EXPECT_EQ(c.Type.DataType, S("VARCHAR"));
    EXPECT_EQ(c.Type.Length, S("50"));
    EXPECT_EQ(c.Type.Seed, 1);
    EXPECT_EQ(c.Type.Increment, 1);
    EXPECT_EQ(c.Type.PhysName, S("VARCHAR(50)"));
    EXPECT_EQ(c.Type.GetPhysicalText(), S("VARCHAR(50)"));

    // Without an owner there is no target default to take, so the name stays empty and the length
    // is "0" instead of "50".
    TCRVDataType loose(nullptr);
    EXPECT_TRUE(loose.DataType.isEmpty());
    EXPECT_EQ(loose.Length, S("0"));
    EXPECT_TRUE(loose.GetPhysicalText().isEmpty());
}

TEST(DataType, NewTypeFillsItsPhysicalNameWhateverTheDefault)
{
    // A default without a default length changes no value while the type is made.
    const struct
    {
        const char* Default;
        const char* PhysName;
    } cases[] = {{"INTEGER", "INTEGER"}, {"DATE", "DATE"}, {"VARCHAR", "VARCHAR(50)"}};
    for (const auto& c : cases) {
        TTestModel model;
        // The default has to be set before the attribute is added, because a new type takes it
        // over while it is being made.
        model.DataTypes().SetDefaultDataType(S(c.Default));
        TCRVEntity* entity = model.Add(S("E"));
        const TCRVAttribute* attribute = TTestModel::AddAttribute(entity, S("ID"));
        EXPECT_EQ(attribute->DataType->DataType, S(c.Default));
        // INTEGER and DATE bring no default length and appear bare, while VARCHAR brings 50 and
        // becomes VARCHAR(50).
        EXPECT_EQ(attribute->DataType->PhysName, S(c.PhysName)) << c.Default;
        EXPECT_EQ(attribute->GetPropertyValue(S("PhysName")), S(c.PhysName)) << c.Default;
    }
}

TEST(DataType, DefaultValuesWriteThreeElementsAndReadBack)
{
    TCRVDataType loose(nullptr);
    // The list name, seed and increment are written even at their defaults, here an empty name and
    // 1 and 1. Other values are left out while they are at their defaults. The argument does not
    // show up in the result.
    EXPECT_EQ(loose.WriteXMLElement(S("ignored")),
              MakeXMLBlock(S("DT"), MakeXMLElement(S("DTLISTNAME"), QString()) +
                                        MakeXMLElement(S("SD"), S("1")) + MakeXMLElement(S("INC"), S("1"))));

    // Gives the optional values something other than their default, so that each of their elements
    // has to appear in the XML.
    TCRVDataType full(nullptr);
    full.DataType = S("ENUM");
    full.Length = S("MAX");
    full.Precision = 2;
    full.Seed = 5;
    full.Increment = -3;
    full.Unsigned = full.ZeroFill = full.AllowZeroLength = full.AutoNumber = true;
    full.EditRareTexts().Items = S("'a&b','<c>',\"d\"");
    full.EditRareTexts().Expression = S("x+1");
    full.EditRareTexts().CharacterSet = S("latin1");
    full.EditRareTexts().Collation = S("C");
    full.EditRareTexts().SubType = S("1");
    full.EditRareTexts().SegmentSize = S("80");
    full.EditRareTexts().DTOptions = S("o");
    full.EditRareTexts().ArrayOptions = S("[10]");
    const QString xml = full.WriteXMLElement(QString());
    // Ampersand, angle brackets and double quotes are escaped, while the single quotes around the
    // items stay as they are.
    EXPECT_TRUE(xml.contains(S("<ITMS>'a&amp;b','&lt;c&gt;',&quot;d&quot;</ITMS>")));
    const QStringList order{S("DTLISTNAME"), S("LE"),      S("PR"),     S("SD"),    S("INC"),  S("UNS"),
                            S("ZF"),         S("AZL"),     S("ITMS"),   S("AN"),    S("EXPR"), S("CHARSET"),
                            S("COLLATION"),  S("SUBTYPE"), S("SGSIZE"), S("DTOPT"), S("AROPT")};
    // Each tag must start after the one before it. A missing tag gives -1 and fails as well, and
    // the first is found past 0 because the DT element opens the text.
    qsizetype at = 0;
    for (const QString& tag : order) {
        const qsizetype p = xml.indexOf(u'<' + tag + u'>');
        EXPECT_GT(p, at) << tag.toStdString();
        at = p;
    }

    TCRVDataType back(nullptr);
    QString content;
    int position = 0;
    // ReadXML takes what stands inside the DT element, so the outer element is removed first.
    ExtractXMLElement(S("DT"), position, xml, content, QString());
    back.ReadXML(content);
    // Writing the copy again compares the stored values in one step. The items are also compared
    // directly, to show that the escaped characters come back as they were.
    EXPECT_EQ(back.WriteXMLElement(QString()), xml);
    EXPECT_EQ(back.RareTexts().Items, full.RareTexts().Items);

    // Reading replaces the former state: the length "9", the unsigned flag and the collation have
    // no element in this XML and fall back to their defaults. The precision "x" is no number and
    // gives 0, and "yes" in small letters counts as true.
    TCRVDataType defaults(nullptr);
    defaults.Length = S("9");
    defaults.Unsigned = true;
    defaults.EditRareTexts().Collation = S("C");
    defaults.ReadXML(MakeXMLElement(S("DTLISTNAME"), S("X")) + MakeXMLElement(S("PR"), S("x")) +
                     MakeXMLElement(S("AN"), S("yes")));
    EXPECT_EQ(defaults.Length, S("0"));
    EXPECT_EQ(defaults.Precision, 0);
    EXPECT_EQ(defaults.Seed, 1);
    EXPECT_FALSE(defaults.Unsigned);
    EXPECT_TRUE(defaults.RareTexts().Collation.isEmpty());
    EXPECT_TRUE(defaults.AutoNumber);
}

TEST(DataType, SettersActOnRealChangesAndStoreListNames)
{
    TDataTypeCase c;
    // A marker written straight into the field. Setting the length to the 50 it already has leaves
    // the marker alone, while 70 rebuilds the name as VARCHAR(70).
    c.Type.PhysName = S("stale");
    c.Type.SetLength(S("50"));
    EXPECT_EQ(c.Type.PhysName, S("stale"));
    c.Type.SetLength(S("70"));
    EXPECT_EQ(c.Type.PhysName, S("VARCHAR(70)"));

    // The setter looks the name up regardless of case and also by synonym, then stores the
    // spelling of the list, so "dec" becomes NUMERIC.
    c.Type.SetListName(S("varchar"));
    EXPECT_EQ(c.Type.DataType, S("VARCHAR"));
    c.Type.SetListName(S("character varying"));
    EXPECT_EQ(c.Type.DataType, S("VARCHAR"));
    c.Type.SetListName(S("dec"));
    EXPECT_EQ(c.Type.DataType, S("NUMERIC"));
    // An unknown name is kept as given, but no physical name can be built for it.
    c.Type.SetListName(S("NoSuchType"));
    EXPECT_EQ(c.Type.DataType, S("NoSuchType"));
    EXPECT_TRUE(c.Type.PhysName.isEmpty());
    EXPECT_TRUE(c.Type.GetPhysicalText().isEmpty());
}

TEST(DataType, SwitchingTheTypeResetsToItsDefaults)
{
    TDataTypeCase c;
    c.Type.SetPropertyValue(S("Unsigned"), S("yes"));
    c.Type.SetPropertyValue(S("Items"), S("a"));
    c.Type.SetPropertyValue(S("Seed"), S("7"));
    c.Type.SetPropertyValue(S("Collation"), S("C"));
    c.As(S("NUMERIC"));
    EXPECT_EQ(c.Type.Length, S("10"));
    EXPECT_EQ(c.Type.Precision, 0);
    EXPECT_EQ(c.Type.Seed, 1);
    EXPECT_FALSE(c.Type.Unsigned);
    EXPECT_TRUE(c.Type.RareTexts().Items.isEmpty());
    EXPECT_TRUE(c.Type.RareTexts().Collation.isEmpty());
    // Setting the same name again resets nothing.
    c.Type.SetPropertyValue(S("Precision"), S("2abc"));
    c.Type.SetPropertyValue(S("DataType"), S("NUMERIC"));
    // The 2 comes from the leading digit of "2abc"; the rest of the text is dropped.
    EXPECT_EQ(c.Type.Precision, 2);
}

TEST(DataType, PhysicalTexts)
{
    TDataTypeCase c;
    c.As(S("NUMERIC"));
    // The precision shows only beside a length: 10 and 2 give NUMERIC(10,2), but 0 and 2 give
    // plain NUMERIC.
    const struct
    {
        const char* length;
        int precision;
        const char* text;
    } numeric[] = {
        {"0", 0, "NUMERIC"}, {"10", 0, "NUMERIC(10)"}, {"10", 2, "NUMERIC(10,2)"}, {"0", 2, "NUMERIC"}};
    for (const auto& n : numeric) {
        // The same object runs through the rows, so both values are set each time and none is left
        // over from the row before.
        c.Type.SetLength(S(n.length));
        c.Type.SetPrecision(n.precision);
        EXPECT_EQ(c.Type.GetPhysicalText(), S(n.text));
    }

    c.As(S("INTEGER"));
    EXPECT_TRUE(c.Type.GetAutoNumberText().isEmpty());
    c.Type.SetAutoNumber(true);
    c.Type.SetSeed(5);
    c.Type.SetIncrement(2);
    // The text starts with a space because it is appended directly to the type name.
    EXPECT_EQ(c.Type.GetAutoNumberText(),
              S(" GENERATED BY DEFAULT AS IDENTITY (START WITH 5 INCREMENT BY 2)"));
    EXPECT_EQ(c.Type.GetPhysicalText(),
              S("INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 5 INCREMENT BY 2)"));
    // The type name alone leaves out the identity clause that GetPhysicalText adds.
    EXPECT_EQ(c.Type.GetPhysicalTypeName(), S("INTEGER"));
    EXPECT_EQ(c.Type.RareTexts().PhysAutoNumberText,
              S(" GENERATED BY DEFAULT AS IDENTITY (START WITH 5 INCREMENT BY 2)"));

    // The switch also ends the automatic numbering, so the text below holds the default length 50
    // and the collation but no identity clause.
    c.As(S("VARCHAR"));
    c.Type.SetCollation(S("de_DE"));
    EXPECT_EQ(c.Type.GetPhysicalText(), S("VARCHAR(50) COLLATE de_DE"));
    EXPECT_EQ(c.Type.RareTexts().PhysExtraText, S(" COLLATE de_DE"));
    EXPECT_EQ(c.Type.GetTypeGroup(), dtgString);
    EXPECT_TRUE(c.Type.RequiresLength());
    c.As(S("CHAR"));
    EXPECT_FALSE(c.Type.RequiresLength());
}

TEST(DataType, PropertiesAndTheirSupport)
{
    TDataTypeCase c;
    c.As(S("TINYINT"));
    // Property names and yes/no values are matched regardless of case, and the value reads back as
    // "Yes".
    c.Type.SetPropertyValue(S("zerofill"), S("YES"));
    c.Type.SetPropertyValue(S("Length"), S("3"));
    EXPECT_EQ(c.Type.GetPropertyValue(S("ZeroFill")), S("Yes"));
    EXPECT_EQ(c.Type.GetPropertyValue(S("PhysName")), S("TINYINT(3)"));
    EXPECT_EQ(c.Type.GetPropertyValue(S("datatype")), S("TINYINT"));
    EXPECT_EQ(c.Type.GetPropertyValue(S("ObjectName")), S(""));
    // For TINYINT this write is not taken over, unlike the one to ZeroFill above.
    c.Type.SetPropertyValue(S("AllowZeroLength"), S("Yes"));
    EXPECT_FALSE(c.Type.AllowZeroLength);

    // The result is 0 if the current type takes the property, 1 if only other types of the target
    // do, and 2 if none of them does.
    EXPECT_EQ(c.Type.GetPropertySupport(S("ZeroFill")), 0);
    EXPECT_EQ(c.Type.GetPropertySupport(S("Collation")), 1); // the character types take one
    EXPECT_EQ(c.Type.GetPropertySupport(S("Comment")), 0);
    c.As(S("VARCHAR"));
    EXPECT_EQ(c.Type.GetPropertySupport(S("Collation")), 0);
    EXPECT_EQ(c.Type.GetPropertySupport(S("ZeroFill")), 1);

    // A target none of whose types takes a collation hides it.
    const QString folder = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(folder + S("/small.typ"),
                           TSLDatatypes::HeaderLine.toUtf8() +
                               "\r\n\r\n"
                               "INTEGER;INTEGER;;;Exact Numeric;0;0;1;0;0;;0;;1;0;0\r\n"
                               "VARCHAR;VARCHAR(%L);;;String;50;0;0;0;0;;100;;8;0;0\r\n");
    // Loading replaces the list that c.Type already uses, so its answers change at once. Its name
    // VARCHAR is in the new list too, and so Length is still supported.
    c.Model.DataTypes().LoadFromFile(folder + S("/small.typ"));
    EXPECT_EQ(c.Type.GetPropertySupport(S("Collation")), 2);
    EXPECT_EQ(c.Type.GetPropertySupport(S("Length")), 0);
}

TEST(DataType, ValidateNameRaisesTheFirstFinding)
{
    TDataTypeCase c;
    // The value under test is passed to ValidateName and need not be stored first. An empty result
    // means that nothing was raised.
    const auto validate = [&](const char* Type, const char* Property, const char* Value) {
        c.As(S(Type));
        return Message([&] { c.Type.ValidateName(S(Property), S(Value)); });
    };
    // The word MAX counts as a length, so it meets the requirement that "0" fails in the next
    // check.
    EXPECT_EQ(validate("VARCHAR", "Length", "MAX"), S(""));
    EXPECT_EQ(validate("VARCHAR", "Length", "0"), S("Length is required for data type \"VARCHAR\"."));
    EXPECT_EQ(validate("VARCHAR", "Length", "20000000"),
              S("Length for data type \"VARCHAR\" exceeds max length."));
    // Digits past the range of a whole number are too long a length, not a negative one.
    EXPECT_EQ(validate("VARCHAR", "Length", "99999999999"),
              S("Length for data type \"VARCHAR\" exceeds max length."));
    EXPECT_EQ(validate("CHAR", "Length", "0"), S(""));
    EXPECT_EQ(validate("INTEGER", "Length", "0"), S("")); // takes no length
    EXPECT_EQ(validate("NUMERIC", "Precision", "-1"), S("Precision may not be less than zero."));
    // Items made up of blanks count as no items.
    EXPECT_EQ(validate("ENUM", "Items", "  "), S("At least one item is required for data type \"ENUM\"."));
    // A zero increment is refused here even though automatic numbering is off.
    EXPECT_EQ(validate("INTEGER", "Increment", "0"),
              S("Increment can not be zero for data type \"INTEGER\"."));
    EXPECT_EQ(validate("INTEGER", "DataType", "Nope"),
              S("Data type \"Nope\" does not exist in list of data types."));
    EXPECT_EQ(validate("INTEGER", "DataType", "INT"),
              S("Data type \"INT\" does not exist in list of data types."));
    // The name must be in the list itself, though in any case: "bigint" passes, while "INT" above
    // is refused.
    EXPECT_EQ(validate("INTEGER", "DataType", "bigint"), S(""));

    // Without an owner there is no list to compare with, so an unknown name is not reported.
    TCRVDataType loose(nullptr);
    EXPECT_EQ(Message([&] { loose.ValidateName(S("DataType"), S("Nope")); }), S(""));
}

// One run of the object check: change spoils a fresh type by writing its fields directly, messages
// lists the expected findings in order, and repaired tests the corrected value. It is null where
// the row expects no repair.
struct CheckCase
{
    const char* type;
    std::function<void(TCRVDataType&)> change;
    QStringList messages;
    std::function<bool(const TCRVDataType&)> repaired;
};

TEST(DataType, ModelCheckReportsAndRepairs)
{
    const CheckCase cases[] = {
        {"INTEGER",
         [](TCRVDataType& T) { T.Length = S("10"); },
         {S("No length allowed for data type \"INTEGER\". Length set to zero.")},
         [](const TCRVDataType& T) { return T.Length == S("0"); }},
        {"INTEGER",
         [](TCRVDataType& T) { T.Unsigned = true; },
         {S("Unsigned not allowed for data type \"INTEGER\". Unsigned set to false.")},
         [](const TCRVDataType& T) { return !T.Unsigned; }},
        {"INTEGER",
         [](TCRVDataType& T) { T.ZeroFill = true; },
         {S("Zerofill not allowed for data type \"INTEGER\". Zerofill set to false.")},
         [](const TCRVDataType& T) { return !T.ZeroFill; }},
        {"DATE",
         [](TCRVDataType& T) { T.AutoNumber = true; },
         {S("Identity not allowed for data type \"DATE\". Identity set to false.")},
         [](const TCRVDataType& T) { return !T.AutoNumber; }},
        {"INTEGER",
         [](TCRVDataType& T) { T.Precision = 3; },
         {S("No precision allowed for data type \"INTEGER\". Precision set to zero.")},
         [](const TCRVDataType& T) { return T.Precision == 0; }},
        {"TEXT",
         [](TCRVDataType& T) { T.EditRareTexts().Items = S("a"); },
         {S("No items allowed for data type \"TEXT\". Items deleted.")},
         [](const TCRVDataType& T) { return T.RareTexts().Items.isEmpty(); }},
        {"ENUM", [](TCRVDataType&) {}, {S("At least one item is required for data type \"ENUM\".")}, nullptr},
        {"NUMERIC",
         [](TCRVDataType& T) { T.Length = S("39"); },
         {S("Length for data type \"NUMERIC\" exceeds max length.")},
         nullptr},
        {"NUMERIC",
         [](TCRVDataType& T) { T.Precision = -1; },
         {S("Precision may not be less than zero.")},
         nullptr},
        {"FLOAT",
         [](TCRVDataType& T) { T.Length = S("-2"); },
         {S("Length may not be less than zero.")},
         nullptr},
        {"INTEGER",
         [](TCRVDataType& T) {
             // INTEGER allows automatic numbering, in contrast to DATE above, so the increment is
             // the single finding.
             T.AutoNumber = true;
             T.Increment = 0;
         },
         {S("Increment can not be zero for data type \"INTEGER\".")},
         nullptr},
        {"VARCHAR",
         [](TCRVDataType& T) { T.Length = S("0"); },
         {S("Length is required for data type \"VARCHAR\".")},
         nullptr},
        {"VARCHAR", [](TCRVDataType& T) { T.Length = S("MAX"); }, {}, nullptr},
        {"CHAR", [](TCRVDataType& T) { T.Length = S("0"); }, {}, nullptr},
    };
    for (const CheckCase& k : cases) {
        TDataTypeCase c;
        c.As(S(k.type));
        k.change(c.Type);
        TMessages m;
        // The result is true even when errors are found, so the findings have to be read from the
        // handler.
        EXPECT_TRUE(c.Type.CheckObject(false, m.Handler()));
        EXPECT_EQ(m.Texts, k.messages) << k.type;
        // An empty std::function tests as false, which skips the rows without a repair.
        if (k.repaired) {
            EXPECT_TRUE(k.repaired(c.Type)) << k.type;
        }
        for (TCRVMessageKind kind : m.Kinds)
            EXPECT_EQ(kind, mkError);
    }
}

TEST(DataType, ModelCheckMapsUnknownTypesAndStopsWithoutAHandler)
{
    TDataTypeCase c;
    // Writing the field skips both the lookup and the reset, so the check meets the unmapped name
    // together with the VARCHAR length 50.
    c.Type.DataType = S("int4");
    TMessages m;
    c.Type.CheckObject(false, m.Handler());
    EXPECT_EQ(c.Type.DataType, S("INTEGER"));
    // The length of the former type does not fit the mapped one.
    EXPECT_EQ(m.Texts, QStringList{S("No length allowed for data type \"INTEGER\". Length set to zero.")});

    m = TMessages();
    c.Type.DataType = S("GEOMETRY");
    // The first check left the length at "0", which VARCHAR would report as missing. With 20 the
    // warning about the mapping is the single message.
    c.Type.Length = S("20");
    c.Type.CheckObject(false, m.Handler());
    EXPECT_EQ(c.Type.DataType, S("VARCHAR"));
    EXPECT_EQ(m.Kinds, QList<TCRVMessageKind>{mkWarning});
    EXPECT_TRUE(m.Texts.value(0).startsWith(S("No exact match found for source data type \"GEOMETRY\".")));
    // The message names the owner, not the data type.
    EXPECT_EQ(m.Senders.value(0), c.Entity);

    c.As(S("INTEGER"));
    c.Type.Unsigned = true;
    // With no handler to report to, the first finding is raised instead, and it is raised before
    // the repair, so Unsigned is still true afterwards.
    EXPECT_EQ(Message([&] { c.Type.CheckObject(false, {}); }),
              S("Unsigned not allowed for data type \"INTEGER\". Unsigned set to false."));
    EXPECT_TRUE(c.Type.Unsigned);

    const QString empty = TarvikTest::NewTempDir() + S("/empty.typ");
    TarvikTest::WriteBytes(empty, QByteArray());
    // An empty file leaves no types to check against. This is raised even though a handler is
    // given.
    c.Model.DataTypes().LoadFromFile(empty);
    EXPECT_EQ(
        Message([&] { c.Type.CheckObject(false, m.Handler()); }),
        S("Cannot validate datatype(s). Please ensure that the database type file(*.typ) located in the "
          "definitions folder of your installation folder is valid."));
}

TEST(DataType, AssignCopiesEveryValue)
{
    TDataTypeCase c;
    c.As(S("INTEGER"));
    c.Type.SetAutoNumber(true);
    c.Type.SetSeed(9);
    c.Type.SetDataTypeOptions(S("o"));
    TCRVDataType copy(nullptr);
    // A value that the source lacks, to show that Assign clears it instead of merging the two.
    copy.SetCharacterSet(S("latin1"));
    copy.Assign(c.Type, false);
    EXPECT_EQ(copy.DataType, S("INTEGER"));
    EXPECT_TRUE(copy.AutoNumber);
    EXPECT_EQ(copy.Seed, 9);
    EXPECT_EQ(copy.RareTexts().DTOptions, S("o"));
    // The finished identity text is copied along with the values it was built from, so the copy
    // has it without an owner.
    EXPECT_EQ(copy.RareTexts().PhysAutoNumberText, c.Type.RareTexts().PhysAutoNumberText);
    EXPECT_EQ(copy.Length, S("0"));
    EXPECT_TRUE(copy.RareTexts().CharacterSet.isEmpty());
    // A source without any of the rarely set texts leaves none of the copy's.
    copy.Assign(TCRVDataType(nullptr), false);
    EXPECT_TRUE(copy.RareTexts().DTOptions.isEmpty());
    EXPECT_TRUE(copy.RareTexts().PhysAutoNumberText.isEmpty());
}

} // namespace
