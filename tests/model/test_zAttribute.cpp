/*
 * Tests a column of a model: its properties, its not-null, default and check rules, its numbering
 * by a sequence, the model check, saving and reading as XML, and copying. Most tests start from a
 * TAttributeCase, change one of its two columns through setters, property names or plain fields,
 * and compare what the getters, the written XML or the reported messages give. Plain field writes
 * are used to reach states that the setters would prevent or add to. The later tests deal with
 * rules that a column does not hold as objects: they must read, save and copy like empty ones, and
 * must not be made by mere reading.
 */
#include "tests/model/ModelObjectsTestSupport.h"

#include "foundation/zXMLUtils.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ModelTest;

namespace {

// An entity Orders with an INTEGER column ID and a VARCHAR column Name, built anew for each test.
// The members are initialised in the order of their declaration, so Model must stay first. That
// order also fixes the identifiers: the rule cases further down expect 2 for the column ID and 3
// for Name, so another object added before them would change those texts.
struct TAttributeCase
{
    TTestModel Model;
    TCRVEntity* Orders = Model.Add(S("Orders"));
    TCRVAttribute* ID = TTestModel::AddAttribute(Orders, S("ID"), S("INTEGER"));
    TCRVAttribute* Name = TTestModel::AddAttribute(Orders, S("Name"), S("VARCHAR"));
};

TEST(Attribute, NewAttributeAndItsRules)
{
    TAttributeCase c;
    TCRVAttribute* a = c.ID;
    EXPECT_EQ(a->ObjectKind, okAttribute);
    EXPECT_EQ(a->DomainID, -1);
    EXPECT_EQ(a->SequenceID, -1);
    EXPECT_EQ(a->TriggerID, -1);
    EXPECT_EQ(a->PackageItem, -1);
    EXPECT_FALSE(a->IsNotNull());
    EXPECT_TRUE(a->GetDefaultValue().isEmpty());
    // Each rule is paired with its fixed identifier and its constraint type. The identifiers 1, 2
    // and 3 number the rules within the column and are not taken from the model's NewID.
    const std::pair<TCRVConstraint*, std::pair<int, quint8>> rules[] = {
        {a->NotNullRule.get(), {1, ctNotNull}},
        {a->DefaultRule.get(), {2, ctDefault}},
        {a->CheckRule.get(), {3, ctCheck}}};
    for (const auto& [rule, idType] : rules) {
        EXPECT_EQ(rule->ID(), idType.first);
        EXPECT_EQ(rule->ConstraintType, idType.second);
        EXPECT_EQ(rule->ConstraintLevel, clColumn);
        EXPECT_EQ(rule->AttributeIDs, QStringList{QString::number(a->ID())});
    }
    // A new identifier must reach the rules as well, since their lists refer to the column by it:
    // the list of the check rule goes over to 17.
    a->SetID(17);
    EXPECT_EQ(a->CheckRule->AttributeIDs, QStringList{S("17")});
    EXPECT_EQ(a->GetQualifiedName(), S("Orders.ID"));
    EXPECT_EQ(a->GetDataTypeText(), S("INTEGER"));
    // The column was given the type name alone, so the length 50 comes with the choice of VARCHAR.
    EXPECT_EQ(c.Name->GetDisplayDataTypeText(), S("VARCHAR(50)"));
}

// The three rules hold one shared list of the attribute's identifier; a change to one rule's
// list is that rule's alone, and binding the rules again undoes it.
TEST(Attribute, RulesKeepTheirOwnIdentifierLists)
{
    TAttributeCase c;
    TCRVAttribute* a = c.Name;
    // Taken before the changes below, as the value that an untouched list must still have.
    const QStringList own{QString::number(a->ID())};
    a->NotNullRule->AttributeIDs.append(S("99"));
    // Writes into an element in place, where a list still shared with the other rules would show
    // the 5 in all of them.
    a->CheckRule->AttributeIDs.first() = S("5");
    EXPECT_EQ(a->NotNullRule->AttributeIDs, QStringList({own.first(), S("99")}));
    EXPECT_EQ(a->CheckRule->AttributeIDs, QStringList{S("5")});
    EXPECT_EQ(a->DefaultRule->AttributeIDs, own);

    a->SetNotNull(true);
    a->SetCheckValue(S("Name <> ''"));
    (void)c.Orders->GetAllConstraints();
    for (const TCRVConstraint* rule : {a->NotNullRule.get(), a->DefaultRule.get(), a->CheckRule.get()})
        EXPECT_EQ(rule->AttributeIDs, own);

    a->SetID(41);
    // The list is emptied between two changes of the identifier, so the 42 expected below shows
    // that SetID fills the list afresh and does not look for the old 41 in it.
    a->DefaultRule->AttributeIDs.clear();
    a->SetID(42);
    for (const TCRVConstraint* rule : {a->NotNullRule.get(), a->DefaultRule.get(), a->CheckRule.get()})
        EXPECT_EQ(rule->AttributeIDs, QStringList{S("42")});
    (void)c.Orders->GetAllConstraints();
    EXPECT_EQ(a->CheckRule->AttributeIDs, QStringList{S("42")});
}

TEST(Attribute, PrimaryKeyMakesTheColumnRequired)
{
    TAttributeCase c;
    // PrimaryKey and PK are two names of one property. The value is taken in any of the spellings
    // used here and reads back as Yes.
    c.ID->SetPropertyValue(S("PrimaryKey"), S("yes"));
    EXPECT_TRUE(c.ID->IsPrimaryKey());
    EXPECT_TRUE(c.ID->IsNotNull());
    EXPECT_EQ(c.ID->GetPropertyValue(S("PK")), S("Yes"));
    EXPECT_EQ(c.ID->GetPropertyValue(S("Key")), S("(PK)"));
    EXPECT_FALSE(c.ID->IsForeignKey());
    EXPECT_TRUE(c.ID->IsKeyAttribute());
    EXPECT_EQ(c.Name->GetPropertyValue(S("Key")), S(""));
    // Leaving the primary key takes back the key alone; the NOT NULL that came with it stays.
    c.ID->SetPropertyValue(S("PK"), S("No"));
    EXPECT_FALSE(c.ID->IsPrimaryKey());
    EXPECT_TRUE(c.ID->IsNotNull());

    // Asking whether NOT NULL can be changed on a key attribute makes it NOT NULL.
    c.ID->SetPrimaryKey(true);
    // Comes after SetPrimaryKey, which sets NOT NULL itself, to get a key column that is not
    // required.
    c.ID->SetNotNull(false);
    EXPECT_EQ(c.ID->GetPropertySupport(S("NotNull")), 1);
    EXPECT_TRUE(c.ID->IsNotNull());
    EXPECT_EQ(c.Name->GetPropertySupport(S("NotNull")), 0);
    EXPECT_EQ(c.Name->GetPropertySupport(S("Key")), 1);

    // The setting is looked at when the key is set, so a column made a key from here on is not
    // made required.
    c.Model.Settings().pkalwaysnotnull = false;
    c.Name->SetPrimaryKey(true);
    EXPECT_FALSE(c.Name->IsNotNull());
}

TEST(Attribute, PropertiesReadAndWrite)
{
    TAttributeCase c;
    TCRVAttribute* a = c.Name;
    a->SetPropertyValue(S("Length"), S("80"));
    a->SetPropertyValue(S("Collate"), S("C"));
    // Yes/no properties ignore case on writing; the table below expects the one spelling Yes on
    // reading.
    a->SetPropertyValue(S("NotNull"), S("YES"));
    a->SetPropertyValue(S("DefaultValue"), S("'x'"));
    a->SetPropertyValue(S("CheckConstraint"), S("Name <> ''"));
    a->SetPropertyValue(S("CheckConstraintNameTemplate"), S("CK"));
    a->SetPropertyValue(S("checkconstraintoptions"), S("NOVALIDATE"));
    a->SetPropertyValue(S("AttributeOptions"), S("opt"));
    // The character set is a property of the column by name but is stored with the data type, as
    // the check on RareTexts shows.
    a->SetPropertyValue(S("CharacterSet"), S("UTF8"));
    EXPECT_EQ(a->DataType->Length, S("80"));
    EXPECT_EQ(a->DataType->RareTexts().CharacterSet, S("UTF8"));
    // Property names with the text each must give. The data type appears in several forms: the
    // script form adds the character set, the physical and display forms stop at VARCHAR(80), and
    // DataType is the bare type name. Rows that were not written above, such as Precision or
    // RefersTo, fix what an unset property reads as.
    const std::pair<const char*, const char*> values[] = {
        {"Length", "80"},
        {"Precision", "0"},
        {"PhysName", "VARCHAR(80)"},
        {"GetScriptDataType", "VARCHAR(80) CHARACTER SET UTF8"},
        {"GetDisplayDataType", "VARCHAR(80)"},
        {"DataType", "VARCHAR"},
        {"NotNull", "Yes"},
        {"Collate", "C"},
        {"CheckConstraint", "Name <> ''"},
        {"CheckConstraintName", "CK"},
        {"CheckConstraintNameTemplate", "CK"},
        {"checkconstraintoptions", "NOVALIDATE"},
        {"DefaultValue", "'x'"},
        {"DefaultConstraintName", ""}, // the target has no default constraint names
        {"AttributeOptions", "opt"},
        {"CharacterSet", "UTF8"}, // from the data type
        {"DomainName", ""},
        {"RefersTo", ""},
        {"AttributeSequence", ""},
        {"AutoNumberTrigger", "No"},
        {"AutoNumberDefault", "No"},
        {"ObjectName", "Name"},
    };
    for (const auto& [property, value] : values)
        EXPECT_EQ(a->GetPropertyValue(S(property)), S(value)) << property;

    // A change of type drops the length that belonged to the old one: 80 under VARCHAR becomes 0
    // under INTEGER, which takes no length.
    a->SetPropertyValue(S("DataType"), S("INTEGER"));
    EXPECT_EQ(a->DataType->DataType, S("INTEGER"));
    EXPECT_EQ(a->DataType->Length, S("0"));
    a->SetPropertyValue(S("Seed"), S("4"));
    EXPECT_EQ(a->DataType->Seed, 4);
}

// Up to the package part, the expected answers follow a pattern: 2 where the target's settings
// leave the property out, 1 where the type of this column rules it out, and 0 otherwise. Length
// shows the difference on one target, with 1 for the INTEGER column and 0 for the VARCHAR one.
TEST(Attribute, PropertySupportFollowsTheTargetAndNumbering)
{
    TAttributeCase c;
    TCRVAttribute* a = c.ID;
    EXPECT_EQ(a->GetPropertySupport(S("Collate")), 0);
    EXPECT_EQ(a->GetPropertySupport(S("Comment")), 0);
    EXPECT_EQ(a->GetPropertySupport(S("NotNullConstraintName")), 2);
    EXPECT_EQ(a->GetPropertySupport(S("DefaultConstraintNameTemplate")), 2);
    EXPECT_EQ(a->GetPropertySupport(S("CheckConstraintName")), 0);
    EXPECT_EQ(a->GetPropertySupport(S("AutoNumberTrigger")), 2);
    EXPECT_EQ(a->GetPropertySupport(S("AutoNumberDefault")), 2);
    EXPECT_EQ(a->GetPropertySupport(S("AttributeSequence")), 2);
    EXPECT_EQ(a->GetPropertySupport(S("Length")), 1); // INTEGER takes no length
    EXPECT_EQ(c.Name->GetPropertySupport(S("Length")), 0);
    // Settings are read at each call, so a change counts at once for columns that already exist.
    c.Model.Settings().enablecolumncollate = false;
    c.Model.Settings().enablecolumncomments = false;
    EXPECT_EQ(a->GetPropertySupport(S("Collate")), 2);
    EXPECT_EQ(a->GetPropertySupport(S("Comment")), 2);

    // The numbering mode decides which properties apply: mode 1 opens the trigger property, mode 3
    // the default and the sequence.
    c.Model.Settings().simulateautonumber = 1;
    EXPECT_EQ(a->GetPropertySupport(S("AutoNumberTrigger")), 0);
    c.Model.Settings().simulateautonumber = 3;
    EXPECT_EQ(a->GetPropertySupport(S("AutoNumberDefault")), 0);
    EXPECT_EQ(a->GetPropertySupport(S("AttributeSequence")), 0);
    EXPECT_EQ(c.Name->GetPropertySupport(S("AttributeSequence")), 1); // not numeric

    // A linked package item fixes the values: with no such package the rules above apply.
    a->PackageName = S("P");
    a->PackageItem = -1;
    EXPECT_EQ(a->GetPropertySupport(S("Collate")), 0);
    a->PackageItem = 0;
    EXPECT_EQ(a->GetPropertySupport(S("Collate")), 2);
    EXPECT_EQ(a->GetPackageItemName(), S(""));
}

TEST(Attribute, NumberingThroughTheDefault)
{
    TAttributeCase c;
    // In this mode a linked sequence shows up as the default value of the column, built from the
    // template below.
    c.Model.Settings().simulateautonumber = 3;
    // Uses all five placeholders, the first in mixed case to show that case does not matter. With
    // schema app and name Order_Seq they become "app"."Order_Seq", app.Order_Seq, "Order_Seq",
    // Order_Seq and Order_Seq.
    c.Model.Settings().autonumberdefaulttemplate =
        S("nextval(%QuotedQualifiedSeqName%|%nonquotedqualifiedseqname%|%quotedsimpleseqname%|"
          "%nonquotedsimpleseqname%|%seqname%)");
    TTestSequence* seq = c.Model.Add<TTestSequence>(S("Order_Seq"));
    seq->Schema = S("app");
    // The sequence is looked up by name without regard to case; the property then reads back with
    // the sequence's own spelling.
    c.ID->SetPropertyValue(S("AttributeSequence"), S("order_seq"));
    EXPECT_EQ(c.ID->SequenceID, seq->ID());
    EXPECT_TRUE(c.ID->GetAutoNumberDefault());
    EXPECT_EQ(c.ID->GetDefaultValue(),
              S("nextval(\"app\".\"Order_Seq\"|app.Order_Seq|\"Order_Seq\"|Order_Seq|Order_Seq)"));
    EXPECT_EQ(c.ID->GetPropertyValue(S("AttributeSequence")), S("Order_Seq"));
    EXPECT_TRUE(c.ID->WriteXML().contains(MakeXMLElement(S("SEQID"), QString::number(seq->ID()))));

    // The default came from the sequence, so it goes with the link and the column has no default
    // left.
    c.ID->SetSequenceID(-1);
    EXPECT_FALSE(c.ID->GetAutoNumberDefault());
    EXPECT_TRUE(c.ID->GetDefaultValue().isEmpty());

    // Only a sequence numbers a column: an entity of the same name is no sequence.
    TCRVEntity* clash = c.Model.Add(S("Clash"));
    // Differs from the entity only in case and is added after it, so a lookup that took the first
    // object of that name would find the entity.
    TTestSequence* clashSeq = c.Model.Add<TTestSequence>(S("clash"));
    c.ID->SetSequenceByName(S("CLASH"));
    EXPECT_EQ(c.ID->SequenceID, clashSeq->ID());
    // The plain field takes any identifier. GetValidSequenceID looks at the kind of the object
    // behind it and answers -1 for an entity.
    c.ID->SequenceID = clash->ID();
    EXPECT_EQ(c.ID->GetValidSequenceID(), -1);

    // Under another numbering mode, or on a non-numeric type, the link is written as -1.
    c.ID->SequenceID = seq->ID();
    c.Model.Settings().simulateautonumber = 0;
    EXPECT_TRUE(c.ID->WriteXML().contains(MakeXMLElement(S("SEQID"), S("-1"))));
    c.Model.Settings().simulateautonumber = 2;
    // Written to the field, because SetSequenceID in this mode would also bring a trigger into
    // being, as the next test shows. The same link is refused on the VARCHAR column and valid on
    // the INTEGER one.
    c.Name->SequenceID = seq->ID();
    EXPECT_EQ(c.Name->GetValidSequenceID(), -1);
    EXPECT_EQ(c.ID->GetValidSequenceID(), seq->ID());
}

TEST(Attribute, NumberingThroughATrigger)
{
    TAttributeCase c;
    // In this mode a linked sequence is served by a trigger of the entity, which SetSequenceID
    // makes and removes.
    c.Model.Settings().simulateautonumber = 2;
    TTestSequence* seq = c.Model.Add<TTestSequence>(S("S"));
    c.ID->SetSequenceID(seq->ID());
    ASSERT_EQ(c.Orders->Triggers.Count(), 1);
    TCRVCodeObject* trigger = c.Orders->GetTrigger(0);
    // Copied out now, since the trigger leaves the entity further down and its pointer must not be
    // used after that.
    const qint32 triggerID = trigger->ID();
    EXPECT_EQ(trigger->GetName(), S("Trg_Orders1"));
    // The trigger holds the template as it stands in the settings, with no placeholder filled in.
    EXPECT_EQ(trigger->Code, c.Model.Settings().autonumbertriggertemplate);
    EXPECT_EQ(c.ID->TriggerID, triggerID);
    EXPECT_TRUE(c.ID->GetAutoNumberTrigger());
    EXPECT_EQ(c.ID->GetValidTriggerID(), triggerID);
    EXPECT_TRUE(c.ID->WriteXML().contains(MakeXMLElement(S("AUTONUMBERTRIGGER"), S("1"))));

    // Taking the link away removes the trigger from the entity. The column keeps the old number in
    // TriggerID, so code that needs a living trigger has to ask GetValidTriggerID.
    c.ID->SetSequenceID(-1);
    EXPECT_EQ(c.Orders->Triggers.Count(), 0);
    EXPECT_FALSE(c.ID->GetAutoNumberTrigger());
    EXPECT_EQ(c.ID->TriggerID, triggerID); // kept, but no longer valid
    EXPECT_EQ(c.ID->GetValidTriggerID(), -1);
}

TEST(Attribute, ModelCheck)
{
    TAttributeCase c;
    // Runs the check with a fresh collector and returns the texts alone. CheckObject is expected
    // to return true even when it reports something, so the result of a case lies in the messages.
    // Comparing whole lists also catches extra messages and a changed order.
    const auto check = [](TCRVAttribute* A) {
        TMessages m;
        EXPECT_TRUE(A->CheckObject(false, m.Handler()));
        return m.Texts;
    };
    EXPECT_TRUE(check(c.ID).isEmpty());

    c.ID->SetPrimaryKey(true);
    // Has to follow SetPrimaryKey, which would otherwise make the column required again and leave
    // nothing to report.
    c.ID->SetNotNull(false);
    EXPECT_EQ(check(c.ID), QStringList{S("Primary key attribute must be not null (required).")});

    TCRVAttribute* data = TTestModel::AddAttribute(c.Orders, S("Data"), S("BLOB"));
    data->SetDefaultValue(S("x"));
    EXPECT_EQ(check(data), QStringList{S("Binary data type \"BLOB\" does not allow a default value.")});

    c.Model.Settings().uniquealwaysnotnull = true;
    // Two unique constraints hold the column, yet a single message is expected for both.
    for (int i = 0; i < 2; ++i)
        c.Orders->AddConstraintOfType(ctUnique, clTable)->AttributeIDs.AddAttribute(c.Name);
    EXPECT_EQ(check(c.Name),
              QStringList{S(
                  "Attribute is part of one or more unique constraint(s) but is not defined as not null.")});

    TCRVAttribute* counter = TTestModel::AddAttribute(c.Orders, S("Counter"), S("INTEGER"));
    counter->DataType->SetAutoNumber(true);
    EXPECT_EQ(check(counter), QStringList{S("Autonumber/AUTO_INCREMENT attribute must be required.")});

    TCRVAttribute* bad = TTestModel::AddAttribute(c.Orders, S("select"), S("INTEGER"));
    // Set on the field itself, past the data type's own setter, so that an INTEGER with a length
    // reaches the check.
    bad->DataType->Length = S("5");
    bad->SetNotNull(true);
    // One column can give several messages, here the name first and then the length. The second
    // text tells of a change made to the model: the check also repairs, so a run of it can alter
    // the column.
    EXPECT_EQ(check(bad),
              (QStringList{S("Attribute name \"select\" contains a reserved word."),
                           S("No length allowed for data type \"INTEGER\". Length set to zero.")}));

    // A stale domain link goes.
    bad->DomainID = 12345;
    // The messages do not matter here; the call is made for its effect on the domain link.
    check(bad);
    EXPECT_EQ(bad->DomainID, -1);
}

TEST(Attribute, ValidateName)
{
    TAttributeCase c;
    // Message gives the text of the error that was thrown, or an empty string when none was. The
    // new name id collides with the other column ID, so names are compared without regard to case.
    EXPECT_EQ(Message([&] { c.Name->ValidateName(S("ObjectName"), S("id")); }),
              S("Attribute name \"id\" is not unique."));
    EXPECT_EQ(Message([&] { c.Name->ValidateName(S("ObjectName"), S("")); }),
              S("Attribute name may not be empty."));
    // An empty message means that the value was accepted.
    EXPECT_EQ(Message([&] { c.Name->ValidateName(S("ObjectName"), S("Title")); }), S(""));
    EXPECT_EQ(Message([&] { c.Name->ValidateName(S("DataType"), S("@Money")); }), S(""));
    EXPECT_EQ(Message([&] { c.Name->ValidateName(S("DataType"), S("Nope")); }),
              S("Data type \"Nope\" does not exist in list of data types."));
    // A length of 0 counts as no length, which VARCHAR does not allow.
    EXPECT_EQ(Message([&] { c.Name->ValidateName(S("Length"), S("0")); }),
              S("Length is required for data type \"VARCHAR\"."));
}

TEST(Attribute, XMLRoundTripAndReading)
{
    TAttributeCase c;
    TCRVAttribute* a = c.Name;
    // Values that differ from the defaults, so that a field lost in saving or reading changes the
    // text.
    a->SimulateAutoNumber = true;
    a->PackageName = S("Pkg");
    a->PackageItem = 2;
    a->Collate = S("C");
    a->AttributeOptions = S("opt");
    a->SetNotNull(true);
    a->SetCheckValue(S("Name <> ''"));
    a->SetDefaultValue(S("'n/a'"));
    a->CheckRule->SetNameTemplate(S("CK_N"));
    const QString xml = a->WriteXML();
    // The column's own elements in the order in which they are written. The part before them comes
    // from the shared object data and is left open, hence the comparison with the end of the text.
    // An element added or moved in WriteXML has to be followed here.
    const QString tail =
        MakeXMLElement(S("DOMAINID"), S("-1")) + a->DataType->WriteXMLElement(QString()) +
        MakeXMLElement(S("AUTONUM"), S("1")) + MakeXMLElement(S("PKGNAME"), S("Pkg")) +
        MakeXMLElement(S("PKGITEM"), S("2")) + MakeXMLElement(S("COLLATE"), S("C")) +
        MakeXMLElement(S("ATTROPT"), S("opt")) + a->NotNullRule->WriteXMLElement(S("NNCON")) +
        a->CheckRule->WriteXMLElement(S("CCON")) + a->DefaultRule->WriteXMLElement(S("DEFCON"));
    EXPECT_TRUE(xml.endsWith(tail));

    // Starts without a name because reading supplies it, together with the identifier of the
    // source. Both columns then stand under Orders with the same name and number, which reading
    // does not object to.
    TCRVAttribute* back = TTestModel::AddAttribute(c.Orders, QString());
    back->ReadXML(xml);
    EXPECT_EQ(back->WriteXML(), xml);
    EXPECT_EQ(back->CheckRule->NameTemplate(), S("CK_N"));

    // Rules read from the element keep their type and level, and hold the attribute's ID.
    TCRVAttribute* odd = TTestModel::AddAttribute(c.Orders, QString());
    // Hand-written input with things that WriteXML does not give for this column: the flag as the
    // word yes, a not-null rule that claims type 2 and level 2, and a link to a domain that does
    // not exist. The flag is taken, the rule keeps its own type and level, and the link becomes
    // -1.
    odd->ReadXML(MakeXMLElement(S("ID"), S("9")) + MakeXMLElement(S("SIMULATEAUTONUMBER"), S("yes")) +
                 MakeXMLBlock(S("NNCON"), MakeXMLElement(S("VALUE"), S("1")) +
                                              MakeXMLElement(S("CONTYPE"), S("2")) +
                                              MakeXMLElement(S("CONLEVEL"), S("2"))) +
                 MakeXMLElement(S("DOMAINID"), S("4711")));
    EXPECT_EQ(odd->ID(), 9);
    EXPECT_TRUE(odd->SimulateAutoNumber);
    EXPECT_TRUE(odd->IsNotNull());
    EXPECT_EQ(odd->NotNullRule->ConstraintType, ctNotNull);
    EXPECT_EQ(odd->NotNullRule->ConstraintLevel, clColumn);
    EXPECT_EQ(odd->NotNullRule->AttributeIDs, QStringList{S("9")});
    // The default and check rules are not in the text and still answer with their fixed numbers.
    EXPECT_EQ(odd->DefaultRule->ID(), 2);
    EXPECT_EQ(odd->CheckRule->ID(), 3);
    EXPECT_EQ(odd->DomainID, -1);

    // Text where a number is expected ends in an ECRVError and is not read as 0.
    EXPECT_EQ(Message([&] { odd->ReadXML(MakeXMLElement(S("SEQID"), S("one"))); }),
              S("'one' is not a valid integer value"));
}

TEST(Attribute, AssignCopiesTypeRulesAndLinks)
{
    TAttributeCase c;
    c.Name->SetNotNull(true);
    c.Name->SetDefaultValue(S("d"));
    c.Name->Collate = S("C");
    c.Name->NullText = S("NULL");
    // No sequence has this number. Assign copies the link as it is and leaves the question of
    // validity to GetValidSequenceID.
    c.Name->SequenceID = 5;
    c.Name->AutoNumberTrigger = true; // without a valid trigger it does not count
    c.Name->DataType->SetLength(S("12"));
    // Has Orders as its owner but is not added to the entity's children, so it lives on the stack
    // and the entity does not list it.
    TCRVAttribute copy(c.Orders);
    copy.Assign(*c.Name, false);
    EXPECT_EQ(copy.GetName(), S("Name"));
    EXPECT_EQ(copy.ID(), c.Name->ID());
    EXPECT_TRUE(copy.IsNotNull());
    EXPECT_EQ(copy.GetDefaultValue(), S("d"));
    EXPECT_EQ(copy.Collate, S("C"));
    EXPECT_EQ(copy.NullText, S("NULL"));
    EXPECT_EQ(copy.SequenceID, 5);
    EXPECT_FALSE(copy.AutoNumberTrigger);
    EXPECT_EQ(copy.DataType->Length, S("12"));
    // The identifier is copied too, so the rules of the copy name the source's number and not one
    // of their own.
    EXPECT_EQ(copy.DefaultRule->AttributeIDs, QStringList{QString::number(c.Name->ID())});
}

// Every field a copy takes, from the base classes to the column's own: set on the source, copied
// over a column that holds other values, then copied back to the defaults from a new column.
TEST(Attribute, AssignCopiesEveryValue)
{
    using A = TCRVAttribute;
    // Gives t1 for the source and t2 for the target.
    const auto text = [](int V) { return S("t%1").arg(V); };
    const auto number = [](auto V) { return QString::number(V); };
    // One row for each plain value: Set stores variant 1 or 2 of it, Read turns it into text. The
    // numbers start from a different ten in each row, so a value copied into the wrong field is
    // noticed. Flags are true for variant 1, except OnMainDiagram, which is turned round because
    // variant 1 must differ from a new column. AutoNumberTrigger has no row, since without a valid
    // trigger it is not copied as set. A new field that Assign copies needs a row here.
    const struct
    {
        const char* Name;
        std::function<void(A&, int)> Set;
        std::function<QString(const A&)> Read;
    } fields[] = {
        {"Name", [&](A& a, int v) { a.SetName(text(v)); }, [](const A& a) { return a.Name(); }},
        {"NameTemplate", [&](A& a, int v) { a.SetNameTemplate(text(v)); },
         [](const A& a) { return a.NameTemplate(); }},
        {"ID", [](A& a, int v) { a.SetID(10 + v); }, [&](const A& a) { return number(a.ID()); }},
        {"LoadedID", [](A& a, int v) { a.LoadedID = 20 + v; },
         [&](const A& a) { return number(a.LoadedID); }},
        {"PosNr", [](A& a, int v) { a.PosNr = 30 + v; }, [&](const A& a) { return number(a.PosNr); }},
        {"AOID", [](A& a, int v) { a.AOID = 40 + v; }, [&](const A& a) { return number(a.AOID); }},
        {"ToDo", [&](A& a, int v) { a.ToDo = text(v); }, [](const A& a) { return a.ToDo.Get(); }},
        {"Labels",
         [&](A& a, int v) {
             // The empty second label tests that empty entries survive. Read adds the count, so
             // the source gives t1|/2 and a lost entry would show.
             a.Labels = QStringList{text(v), QString()};
         },
         [](const A& a) { return a.Labels.Get().join(u'|') + S("/%1").arg(a.Labels.size()); }},
        {"ExtraProperties", [&](A& a, int v) { a.ExtraProperties.SetValue(S("ep_a"), text(v)); },
         [](const A& a) { return a.ExtraProperties.GetText(); }},
        {"Marked", [](A& a, int v) { a.Marked = v == 1; }, [&](const A& a) { return number(a.Marked); }},
        {"Selected", [](A& a, int v) { a.Selected = v == 1; },
         [&](const A& a) { return number(a.Selected); }},
        {"Deleting", [](A& a, int v) { a.Deleting = v == 1; },
         [&](const A& a) { return number(a.Deleting); }},
        {"OnMainDiagram", [](A& a, int v) { a.OnMainDiagram = v != 1; },
         [&](const A& a) { return number(a.OnMainDiagram); }},
        {"NeedsParentConnection", [](A& a, int v) { a.NeedsParentConnection = v == 1; },
         [&](const A& a) { return number(a.NeedsParentConnection); }},
        {"NeedsChildConnection", [](A& a, int v) { a.NeedsChildConnection = v == 1; },
         [&](const A& a) { return number(a.NeedsChildConnection); }},
        {"Schema", [&](A& a, int v) { a.Schema = text(v); }, [](const A& a) { return a.Schema.Get(); }},
        {"Comment", [&](A& a, int v) { a.Comment = text(v); }, [](const A& a) { return a.Comment.Get(); }},
        {"Note", [&](A& a, int v) { a.Note = text(v); }, [](const A& a) { return a.Note.Get(); }},
        {"DateModified", [&](A& a, int v) { a.DateModified = text(v); },
         [](const A& a) { return a.DateModified.Get(); }},
        {"CommentState", [](A& a, int v) { a.CommentState = v; },
         [&](const A& a) { return number(a.CommentState); }},
        {"ScriptState", [](A& a, int v) { a.ScriptState = v; },
         [&](const A& a) { return number(a.ScriptState); }},
        {"CompareChanged", [](A& a, int v) { a.CompareChanged = v == 1; },
         [&](const A& a) { return number(a.CompareChanged); }},
        {"CompareNew", [](A& a, int v) { a.CompareNew = v == 1; },
         [&](const A& a) { return number(a.CompareNew); }},
        {"CompareMissing", [](A& a, int v) { a.CompareMissing = v == 1; },
         [&](const A& a) { return number(a.CompareMissing); }},
        {"PositionChanged", [](A& a, int v) { a.PositionChanged = v == 1; },
         [&](const A& a) { return number(a.PositionChanged); }},
        {"InsertedBeforeExisting", [](A& a, int v) { a.InsertedBeforeExisting = v == 1; },
         [&](const A& a) { return number(a.InsertedBeforeExisting); }},
        {"DomainID", [](A& a, int v) { a.DomainID = 50 + v; },
         [&](const A& a) { return number(a.DomainID); }},
        {"SequenceID", [](A& a, int v) { a.SequenceID = 60 + v; },
         [&](const A& a) { return number(a.SequenceID); }},
        {"TriggerID", [](A& a, int v) { a.TriggerID = 70 + v; },
         [&](const A& a) { return number(a.TriggerID); }},
        {"PackageItem", [](A& a, int v) { a.PackageItem = 80 + v; },
         [&](const A& a) { return number(a.PackageItem); }},
        {"AutoNumberDefault", [](A& a, int v) { a.AutoNumberDefault = v == 1; },
         [&](const A& a) { return number(a.AutoNumberDefault); }},
        {"SimulateAutoNumber", [](A& a, int v) { a.SimulateAutoNumber = v == 1; },
         [&](const A& a) { return number(a.SimulateAutoNumber); }},
        {"Collate", [&](A& a, int v) { a.Collate = text(v); }, [](const A& a) { return a.Collate.Get(); }},
        {"AttributeOptions", [&](A& a, int v) { a.AttributeOptions = text(v); },
         [](const A& a) { return a.AttributeOptions.Get(); }},
        {"NullText", [&](A& a, int v) { a.NullText = text(v); }, [](const A& a) { return a.NullText.Get(); }},
        {"PackageName", [&](A& a, int v) { a.PackageName = text(v); },
         [](const A& a) { return a.PackageName.Get(); }},
    };
    TAttributeCase c;
    A source(c.Orders), target(c.Orders);
    // Stays untouched and supplies the default values, for the guard below and for the copy back.
    const A fresh(c.Orders);
    // Guards the comparisons that follow: if source and target, or source and a new column,
    // already read the same, a field that Assign forgets would go unnoticed. The test stops at
    // such a row and names it.
    for (const auto& field : fields) {
        field.Set(source, 1);
        field.Set(target, 2);
        ASSERT_NE(field.Read(source), field.Read(target)) << field.Name;
        ASSERT_NE(field.Read(source), field.Read(fresh)) << field.Name;
    }
    target.Assign(source, false);
    for (const auto& field : fields)
        EXPECT_EQ(field.Read(target), field.Read(source)) << field.Name;
    // The way back shows that Assign also writes default and empty values and does not skip them.
    target.Assign(fresh, false);
    for (const auto& field : fields)
        EXPECT_EQ(field.Read(target), field.Read(fresh)) << field.Name;
}

} // namespace

namespace {

// Each rule as saving, naming and scripting see it.
QString RuleStates(const TCRVAttribute& A)
{
    // Writes each rule as one text: its number, L with the loaded identifier, the column
    // identifiers, then value, name template, name, script state, compare mark, and type/level. An
    // empty not-null rule of a column read with identifier 7 gives 1 L1 7 v= t=(null) n= s0 c0
    // 5/1. The mark (null) keeps a template that was never set apart from one that is merely
    // empty.
    QStringList states;
    for (const TCRVConstraint* rule : {A.NotNullRule.get(), A.DefaultRule.get(), A.CheckRule.get()})
        states.append(S("%1 L%2 %3 v=%4 t=%5%6 n=%7 s%8 c%9 ")
                          .arg(rule->ID())
                          .arg(rule->LoadedID)
                          .arg(rule->AttributeIDs.join(u','), rule->Value, rule->NameTemplate(),
                               rule->NameTemplate().isNull() ? S("(null)") : QString(), rule->GetName())
                          .arg(rule->ScriptState)
                          .arg(int(rule->CompareChanged)) +
                      S("%1/%2").arg(rule->ConstraintType).arg(rule->ConstraintLevel));
    return states.join(S("; "));
}

// The three empty rules of a column read (Loaded 1) or not (0) with the identifier ID.
QString EmptyRules(int Loaded, int ID)
{
    // Each arg call fills its marker in all three rules at once. The end of each part is the
    // constraint type and level, as in 5/1 for not null.
    return S("1 L%1 %2 v= t=(null) n= s0 c0 5/1; 2 L%1 %2 v= t=(null) n= s0 c0 6/1; "
             "3 L%1 %2 v= t=(null) n= s0 c0 1/1")
        .arg(Loaded)
        .arg(ID);
}

// A rule that was never set is the one the column held before it was first written to: new,
// read from an element without it, copied from another column, or read over one with state.
TEST(Attribute, AnAbsentRuleReadsAsTheRuleItStandsFor)
{
    // Holds a name and the identifier 7 but no rule elements, so a column read from it has to do
    // without rules.
    const QString plain = MakeXMLElement(S("NAME"), S("Code")) + MakeXMLElement(S("ID"), S("7"));
    const auto set = [](TCRVAttribute* A) {
        A->SetNotNull(true);
        A->SetDefaultValue(S("0"));
        A->SetCheckValue(S("Code > 0"));
    };
    // The texts expected after the calls in set. The not-null rule stores 1 as its value; the
    // markers are the same as in EmptyRules.
    const QString setRules = S("1 L%1 %2 v=1 t=(null) n= s0 c0 5/1; 2 L%1 %2 v=0 t=(null) n= s0 c0 6/1; "
                               "3 L%1 %2 v=Code > 0 t=(null) n= s0 c0 1/1");
    // Make brings the column into a state and States is what RuleStates must then give. The column
    // under test is ID; the rows that copy use Name of the same case as the source.
    const struct
    {
        const char* Name;
        std::function<void(TAttributeCase&, TCRVAttribute*)> Make;
        QString States;
    } cases[] = {
        {"new", [](TAttributeCase&, TCRVAttribute*) {}, EmptyRules(0, 2)},
        {"read", [&](TAttributeCase&, TCRVAttribute* A) { A->ReadXML(plain); }, EmptyRules(1, 7)},
        {"read, then set",
         [&](TAttributeCase&, TCRVAttribute* A) {
             // Reading comes first because it replaces the rules; the values set afterwards must
             // land in rules that still carry the loaded mark 1 and identifier 7.
             A->ReadXML(plain);
             set(A);
         },
         setRules.arg(1).arg(7)},
        {"new, then set", [&](TAttributeCase&, TCRVAttribute* A) { set(A); }, setRules.arg(0).arg(2)},
        // An element that holds the value alone reads as the absent rule with it: its empty
        // template is the unset one.
        {"read with a not-null rule",
         [&](TAttributeCase&, TCRVAttribute* A) {
             // The column reads its own text back, so it keeps identifier 2 while the loaded mark
             // goes from 0 to 1. Only the value of rule 1 differs from the empty state.
             A->SetNotNull(true);
             A->ReadXML(A->WriteXML());
         },
         EmptyRules(1, 2).replace(S("1 L1 2 v= "), S("1 L1 2 v=1 "))},
        {"read, then emptied",
         [&](TAttributeCase&, TCRVAttribute* A) {
             // Setting a rule to false or to an empty text must lead back to the absent state,
             // with nothing to tell the two apart.
             A->ReadXML(plain);
             A->SetNotNull(false);
             A->SetDefaultValue(QString());
         },
         EmptyRules(1, 7)},
        {"read with rules, then read without",
         [&](TAttributeCase&, TCRVAttribute* A) {
             // The first read leaves the column with a value; the second, from a text without
             // rules, has to clear it and the template rather than keep what the text does not
             // mention.
             A->SetNotNull(true);
             A->CheckRule->SetNameTemplate(S("CK_%column%"));
             A->ReadXML(A->WriteXML());
             A->ReadXML(plain);
         },
         EmptyRules(1, 7)},
        {"a rule with a compare mark read over",
         [&](TAttributeCase&, TCRVAttribute* A) {
             // The compare mark is not part of the saved text, and reading leaves it in place: the
             // default rule still shows c1 afterwards.
             A->DefaultRule->CompareChanged = true;
             A->ReadXML(plain);
         },
         EmptyRules(1, 7).replace(S("s0 c0 6/1"), S("s0 c1 6/1"))},
        {"new takes a read one",
         [&](TAttributeCase& C, TCRVAttribute* A) {
             // The source now has identifier 7 and the loaded mark, and the copy must show both
             // although no rule was ever set on either side.
             C.Name->ReadXML(plain);
             A->Assign(*C.Name, false);
         },
         EmptyRules(1, 7)},
        {"read with rules takes a new one",
         [&](TAttributeCase& C, TCRVAttribute* A) {
             // Gives the target rules of its own, which must give way to the empty ones of a new
             // column. The expected text has loaded mark 0 and identifier 3, both from Name.
             A->SetNotNull(true);
             A->DefaultRule->SetNameTemplate(S("DF_%column%"));
             A->ReadXML(A->WriteXML());
             A->Assign(*C.Name, false);
         },
         EmptyRules(0, 3)},
        {"a rule with a script mark takes a read one",
         [&](TAttributeCase& C, TCRVAttribute* A) {
             C.Name->ReadXML(plain);
             // Unlike the compare mark under ReadXML, this mark does not survive: Assign puts the
             // source's 0 in its place.
             A->CheckRule->ScriptState = 2;
             A->Assign(*C.Name, false);
         },
         EmptyRules(1, 7)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // A new model for each row, so that the identifiers start again and ID has 2 and Name 3 as
        // the expected texts assume.
        TAttributeCase c;
        // With constraint names switched on for all three rules, an empty name in the states comes
        // from the missing template and not from the target.
        c.Model.Settings().enablenotnullconstraintnames = true;
        c.Model.Settings().enabledefaultconstraintnames = true;
        c.Model.Settings().enablecheckcolumnconstraintnames = true;
        testCase.Make(c, c.ID);
        EXPECT_EQ(RuleStates(*c.ID), testCase.States);
        // Saved, read back and saved again, the column is the same.
        TCRVAttribute* back = TTestModel::AddAttribute(c.Orders, QString());
        // Compared by the saved text and not by RuleStates, since marks such as the compare mark
        // are not saved.
        back->ReadXML(c.ID->WriteXML());
        EXPECT_EQ(back->WriteXML(), c.ID->WriteXML());
    }
}

} // namespace

namespace {

// Tells whether exactly the named rule objects exist. It must go through Find, which gives null
// for a rule that was not made; access that makes the rule would change what is being tested.
bool HasRules(const TCRVAttribute& A, bool NotNull, bool Default, bool Check)
{
    return (A.NotNullRule.Find() != nullptr) == NotNull && (A.DefaultRule.Find() != nullptr) == Default &&
           (A.CheckRule.Find() != nullptr) == Check;
}

// A column holds the rules it has: reading, saving, scripting and emptying make none; NOT NULL
// is held without its rule until the rule is asked for.
TEST(Attribute, RulesAreMadeOnlyWhenWritten)
{
    TAttributeCase c;
    TCRVAttribute* a = c.Name;
    EXPECT_TRUE(HasRules(*a, false, false, false));
    // Writing an empty value to an absent rule changes nothing and must not make an object for it.
    a->SetNotNull(false);
    a->SetDefaultValue(QString());
    a->DefaultRule.SetNameTemplate(QString());
    EXPECT_FALSE(a->IsNotNull());
    EXPECT_TRUE(a->GetCheckValue().isEmpty());
    // Kept as the text of a column without rules, to be read over a required one further down.
    const QString plain = a->WriteXML();
    a->GetColumnScript();
    // Takes messages and drops them; the check runs here to show that it makes no rules.
    a->CheckObject(false, [](TCRVObject*, TCRVMessageKind, TCRVNamedObject*, const QString&) {});
    EXPECT_TRUE(HasRules(*a, false, false, false));

    a->SetNotNull(true);
    // A template has no such short form as the NOT NULL value above, so setting it makes the check
    // rule.
    a->CheckRule.SetNameTemplate(S("CK_%column%"));
    EXPECT_TRUE(a->IsNotNull());
    EXPECT_TRUE(HasRules(*a, false, false, true));
    const QString xml = a->WriteXML();
    EXPECT_TRUE(HasRules(*a, false, false, true));
    TCRVAttribute* back = TTestModel::AddAttribute(c.Orders, QString());
    back->ReadXML(xml);
    EXPECT_TRUE(back->IsNotNull());
    // The check rule has only its template, which is not saved; the not-null rule read holds
    // nothing but its value.
    EXPECT_TRUE(HasRules(*back, false, false, false));
    // The rule made from the held value writes what the absent one wrote.
    ASSERT_NE(a->NotNullRule.Held(), nullptr);
    EXPECT_EQ(a->WriteXML(), xml);
    // Reading a text without rules over a column that is required must also drop the value held
    // without an object.
    back->ReadXML(plain);
    EXPECT_TRUE(HasRules(*back, false, false, false));

    TCRVAttribute copy(c.Orders);
    // A default value is likewise held without its rule object.
    copy.SetDefaultValue(S("1"));
    EXPECT_TRUE(HasRules(copy, false, false, false));
    EXPECT_EQ(copy.GetDefaultValue(), S("1"));
    // The source has no rules and no held values, so the default 1 has to be cleared by the copy.
    copy.Assign(*back, false);
    EXPECT_TRUE(HasRules(copy, false, false, false));
    EXPECT_TRUE(copy.GetDefaultValue().isEmpty());
    // By now the not-null rule of a exists, made by the call to Held above, and its check rule
    // since the template was set. The copy gets these two and no default rule.
    copy.Assign(*a, false);
    EXPECT_TRUE(HasRules(copy, true, false, true));
    EXPECT_TRUE(copy.IsNotNull());
    EXPECT_EQ(copy.CheckRule.Find()->NameTemplate(), S("CK_%column%"));

    // A held value comes back empty and goes with the rule's other values.
    TCRVAttribute held(c.Orders);
    held.SetNotNull(true);
    // Switching on and off again must leave no trace, so the saved text equals that of a column
    // just made.
    held.SetNotNull(false);
    EXPECT_FALSE(held.IsNotNull());
    EXPECT_EQ(held.WriteXML(), TCRVAttribute(c.Orders).WriteXML());
    held.SetNotNull(true);
    // The target has a not-null rule object from the earlier copy, while the source holds the bare
    // value. After Assign the rule must answer with that value, as the text 1.
    copy.Assign(held, false);
    EXPECT_TRUE(copy.IsNotNull());
    EXPECT_EQ(copy.NotNullRule->Value, S("1"));
}

} // namespace
