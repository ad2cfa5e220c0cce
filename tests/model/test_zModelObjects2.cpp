// Text areas, stamps, group boxes, subcategories and connections; domains, sequences, views,
// procedures, rules and triggers.
#include "DictTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zSequence.h"

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// Fixture for model object tests that build on a dictionary. Its helper turns the messages of a
// check into plain strings, so a test can compare both their kind and their wording.
class ModelObjectsTest : public DictTest
{
protected:
    // Collects each reported message as its kind number, a colon and the text, so "3:Trigger
    // contains no code." pins both. The result of CheckObject itself is dropped, so a test sees
    // only what was reported.
    QStringList Check(TCRVNamedObject* Object)
    {
        QStringList found;
        Object->CheckObject(
            false, [&found](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
                found.append(QString::number(Kind) + u":"_s + Text);
            });
        return found;
    }
};

TEST_F(ModelObjectsTest, ConnectionsFindTheirEndsInTheirList)
{
    // A new connection has no ends: the parent identifier is -1 and both look-ups give null. The
    // ends are kept as identifiers and resolved when asked for, so setting the two IDs is enough
    // to get the objects back.
    auto* c = Dict->AddNew<TCRVSubCategoryConnection>();
    EXPECT_EQ(c->ParentObjectID, -1);
    EXPECT_EQ(c->GetParentObject(), nullptr);
    EXPECT_EQ(c->GetChildObject(), nullptr);
    TCRVEntity* e = Entity(u"E"_s);
    auto* sub = Dict->AddNew<TCRVSubCategory>();
    c->SetParentObjectID(e->ID());
    c->SetChildObjectID(sub->ID());
    EXPECT_EQ(c->GetParentObject(), e);
    EXPECT_EQ(c->GetChildObject(), sub);

    // No element name is passed in, yet the text opens with SUBCATEGORYCONNECTION, so the class
    // supplies its own tag.
    const QString xml = c->WriteXMLElement(QString());
    EXPECT_TRUE(xml.startsWith(u"\r\n<SUBCATEGORYCONNECTION>"_s));
    EXPECT_TRUE(xml.contains(
        u"<PARENTOBJECTID>%1</PARENTOBJECTID>\r\n<CHILDOBJECTID>%2</CHILDOBJECTID>"_s.arg(e->ID()).arg(
            sub->ID())));

    TCRVSubCategoryConnection read(Dict.get());
    read.ReadXML(u"<NAME>x</NAME><PARENTOBJECTID>4</PARENTOBJECTID>"_s);
    EXPECT_EQ(read.ParentObjectID, 4);
    EXPECT_EQ(read.ChildObjectID, 1); // a missing end reads as 1
    // An absent end and an empty one differ. The absent CHILDOBJECTID above quietly became 1,
    // while an empty element is converted as a number and raises the error with '' as the bad
    // value.
    EXPECT_EQ(Message([&] { read.ReadXML(u"<CHILDOBJECTID></CHILDOBJECTID>"_s); }),
              u"'' is not a valid integer value"_s);
}

TEST_F(ModelObjectsTest, StampsTextAreasAndGroupBoxes)
{
    auto* stamp = Dict->AddNew<TCRVStamp>();
    EXPECT_FALSE(stamp->OnMainDiagram);
    // The property names are joined with semicolons in a single element, and reading splits them
    // again.
    stamp->Properties = QStringList{u"Author"_s, u"Created"_s};
    stamp->Author = u"A & B"_s;
    const QString xml = stamp->WriteXML();
    EXPECT_TRUE(xml.contains(u"<PROPERTIES>Author;Created</PROPERTIES>"_s));
    TCRVStamp read(Dict.get());
    // The old entry shows that reading replaces the list and does not add to it.
    read.Properties = QStringList{u"old"_s};
    read.ReadXML(xml);
    EXPECT_EQ(read.Properties, (QStringList{u"Author"_s, u"Created"_s}));
    EXPECT_EQ(read.Author, u"A & B"_s);
    // Text without a PROPERTIES element clears the list that the previous read filled.
    read.ReadXML(u"<NAME>s</NAME>"_s);
    EXPECT_TRUE(read.Properties.isEmpty());
    TCRVStamp empty(Dict.get());
    // A list holding one empty string joins to the same empty text as a list with no entries, so
    // it comes back as an empty list and not with one blank entry.
    empty.Properties = QStringList{QString()};
    TCRVStamp back(Dict.get());
    back.ReadXML(empty.WriteXML());
    EXPECT_TRUE(back.Properties.isEmpty());

    auto* text = Dict->AddNew<TCRVTextArea>();
    // Set as "text" and fetched as "Text": the property name is matched without regard to case.
    text->SetPropertyValue(u"text"_s, u"note"_s);
    EXPECT_EQ(text->GetPropertyValue(u"Text"_s), u"note"_s);
    TCRVTextArea copy(Dict.get());
    copy.Assign(*text, true);
    EXPECT_EQ(copy.Text, u"note"_s);
    EXPECT_TRUE(copy.Controls.isEmpty());

    auto* box = Dict->AddNew<TCRVGroupbox>();
    box->ObjectCaption = u"Sales"_s;
    TCRVGroupbox boxCopy(Dict.get());
    boxCopy.ReadXML(box->WriteXML());
    EXPECT_EQ(boxCopy.ObjectCaption, u"Sales"_s);
}

TEST_F(ModelObjectsTest, DomainsGuardDeletionAndCheckThemselves)
{
    auto* domain = Dict->AddNew<TCRVDomain>();
    domain->SetName(u"D"_s);
    EXPECT_EQ(domain->GetPropertySupport(u"Comment"_s), psNotSupported);
    // No attribute refers to the domain yet, which is what the check reports. The same check at
    // the end of this test must no longer say so once an attribute uses it.
    EXPECT_TRUE(Check(domain).contains(u"2:Domain declared but never used."_s));
    // An expression of blanks counts as no expression, so its element is left out of the XML.
    domain->SetCheckExpression(u"   "_s);
    EXPECT_FALSE(domain->WriteXML().contains(u"<CCON>"_s));
    domain->SetDefaultValue(u"1"_s);
    // The default value set just before conflicts with a binary type; the message quotes the
    // type's list name.
    domain->DataType->SetListName(u"BLOB"_s);
    EXPECT_TRUE(Check(domain).contains(u"3:Binary data type \"BLOB\" does not allow a default value."_s));

    // Whether the domain is created as a type follows its data type at the time of the call: true
    // for XMLDOC, false again after the switch to INTEGER.
    domain->DataType->SetListName(u"XMLDOC"_s);
    EXPECT_TRUE(domain->IsCreatedAsType());
    domain->DataType->SetListName(u"INTEGER"_s);
    EXPECT_FALSE(domain->IsCreatedAsType());

    TCRVDomain read(Dict.get());
    domain->SetCheckExpression(u"value > 0"_s);
    domain->Collate = u"C"_s;
    read.ReadXML(domain->WriteXML());
    EXPECT_EQ(read.GetCheckExpression(), u"value > 0"_s);
    EXPECT_EQ(read.GetDefaultValue(), u"1"_s);
    EXPECT_EQ(read.Collate, u"C"_s);
    // Besides the texts, the two constraints inside the domain must keep their own types after
    // reading, or the check and the default could not be told apart.
    EXPECT_EQ(read.CheckConstraint->ConstraintType, ctCheck);
    EXPECT_EQ(read.DefaultConstraint->ConstraintType, ctDefault);
    // Asked for by name, the constraint gives its expression text.
    EXPECT_EQ(read.GetPropertyValue(u"CheckConstraint"_s), u"value > 0"_s);

    TCRVEntity* e = Entity(u"E"_s, {u"A"_s});
    // The attribute refers to the domain by identifier. From then on CanDelete raises an error
    // that names the domain.
    Find(e, u"A"_s)->SetDomainID(domain->ID());
    EXPECT_EQ(Message([&] { domain->CanDelete(); }),
              u"Unable to delete domain \"D\" because one or more attributes use this domain."_s);
    EXPECT_FALSE(Check(domain).contains(u"2:Domain declared but never used."_s));
}

TEST_F(ModelObjectsTest, SequencesTakeTargetDefaultsAndLoseUnsupportedOptions)
{
    auto* seq = Dict->AddNew<TCRVSequence>();
    EXPECT_EQ(seq->IntegerType, u"SMALLINT"_s);
    // Bad numbers are treated differently by property: a bad Seed silently becomes 0, a bad
    // Increment raises an error.
    seq->SetPropertyValue(u"Seed"_s, u"abc"_s);
    EXPECT_EQ(seq->Seed, 0);
    EXPECT_EQ(Message([&] { seq->SetPropertyValue(u"Increment"_s, u"abc"_s); }),
              u"'abc' is not a valid integer value"_s);
    seq->Order = u"ORDER"_s;
    // The check also changes the object: it reports the unsupported order code and clears it. The
    // whole list is compared, so a second message would fail the test.
    const QStringList found = Check(seq);
    EXPECT_EQ(found, QStringList{u"2:Order code not supported by target DBMS. Order code deleted."_s});
    EXPECT_TRUE(seq->Order.isEmpty());
    EXPECT_EQ(seq->GetPropertySupport(u"Order"_s), psNotSupported);

    seq->Seed = 5;
    seq->Max = u"99"_s;
    TCRVSequence read(Dict.get());
    read.ReadXML(seq->WriteXML());
    EXPECT_EQ(read.Seed, 5);
    EXPECT_EQ(read.Max, u"99"_s);
    // With no seed in the text the value is 1, unlike the 0 that unreadable text gave through
    // SetPropertyValue.
    TCRVSequence noSeed(Dict.get());
    noSeed.ReadXML(u"<NAME>s</NAME>"_s);
    EXPECT_EQ(noSeed.Seed, 1);

    TCRVEntity* e = Entity(u"E"_s, {u"A"_s, u"B"_s});
    // Two attributes share the sequence, hence the 2 in the message. The test never names the
    // sequence, so Sequence1 is the name it got when it was added.
    Find(e, u"A"_s)->SequenceID = seq->ID();
    Find(e, u"B"_s)->SequenceID = seq->ID();
    EXPECT_EQ(
        Message([&] { seq->CanDelete(); }),
        u"Unable to delete sequence \"Sequence1\" because 2 attributes are associated with this sequence."_s);
}

TEST_F(ModelObjectsTest, CodeObjectsTriggersAndRules)
{
    auto* rule = Dict->AddNew<TCRVRule>();
    EXPECT_EQ(rule->RuleType, u"INSTEAD"_s);
    // ALSO differs from the starting value INSTEAD, so the read below proves that the value
    // travelled through the XML.
    rule->SetPropertyValue(u"RuleType"_s, u"ALSO"_s);
    TCRVRule read(Dict.get());
    read.ReadXML(rule->WriteXML());
    EXPECT_EQ(read.RuleType, u"ALSO"_s);
    // Support for comments depends on the kind of object: rules and views have it here, procedures
    // do not.
    EXPECT_EQ(rule->GetPropertySupport(u"Comment"_s), psApplies);
    EXPECT_EQ(Dict->AddNew<TCRVView>()->GetPropertySupport(u"Comment"_s), psApplies);
    EXPECT_EQ(Dict->AddNew<TCRVProcedure>()->GetPropertySupport(u"Comment"_s), psNotSupported);

    TCRVEntity* orders = Entity(u"Orders"_s, {u"ID"_s});
    TCRVEntity* other = Entity(u"Other"_s);
    // The new trigger is named from its entity and a number, Trg_ + Orders + 1. The cast holds
    // because the class passed in is the trigger class.
    auto* t1 = static_cast<TCRVTrigger*>(orders->AddChildObject(ClassOf<TCRVTrigger>(), true));
    EXPECT_EQ(t1->GetName(), u"Trg_Orders1"_s);
    // Code made only of blanks and line breaks counts as no code.
    t1->Code = u"  \r\n "_s;
    EXPECT_TRUE(Check(t1).contains(u"3:Trigger contains no code."_s));
    auto* t2 = static_cast<TCRVTrigger*>(orders->AddChildObject(ClassOf<TCRVTrigger>(), true));
    t2->SetName(u"Trg_Orders1"_s);
    EXPECT_TRUE(Check(t2).contains(u"3:Trigger name \"Trg_Orders1\" is not unique."_s));
    // Trigger names need to be unique only within one entity: the same name is reported for a
    // second trigger of Orders but not for this one on Other.
    auto* t3 = static_cast<TCRVTrigger*>(other->AddChildObject(ClassOf<TCRVTrigger>(), true));
    t3->SetName(u"Trg_Orders1"_s);
    EXPECT_FALSE(Check(t3).contains(u"3:Trigger name \"Trg_Orders1\" is not unique."_s));

    EXPECT_TRUE(t1->CanDelete());
    // Linking an attribute to the trigger turns it into the trigger's autonumber attribute, and
    // CanDelete, true a line before, now raises an error.
    Find(orders, u"ID"_s)->TriggerID = t1->ID();
    EXPECT_EQ(t1->GetAutonumberAttribute(), Find(orders, u"ID"_s));
    EXPECT_EQ(
        Message([&] { t1->CanDelete(); }),
        u"Unable to delete trigger \"Trg_Orders1\" because one or more attributes are associated with this "
        "trigger."_s);
}

TEST(FormatSelectText, LaysOutViewCode)
{
    QString result;
    // The opening word keeps its case, while AS, SELECT, FROM and WHERE become upper case. Each
    // further column starts a line with its comma in front, and the text ends with one space.
    FormatSelectText(u"create view v as select a, b from t where x = 1"_s, result);
    EXPECT_EQ(result, u"create view v AS\r\nSELECT a\r\n,b\r\nFROM t\r\nWHERE x = 1 "_s);
    FormatSelectText(u"select a, b from t"_s, result);
    EXPECT_TRUE(result.startsWith(u"select a\r\n,b\r\nFROM t"_s)) << result.toStdString();

    const QString condition =
        u"select a from t where alpha_value = 1 and beta_value = 2 or gamma_value = 3 and "
        "delta_value = 4 and epsilon_value = 5"_s;
    // A long condition is broken before AND and OR, with one space of indent. The short condition
    // below stays on its line, so both sides of the choice are covered.
    FormatSelectText(condition, result);
    EXPECT_TRUE(result.contains(u"\r\n AND beta_value = 2\r\n OR gamma_value"_s)) << result.toStdString();
    FormatSelectText(u"select a from t where x = 1 and y = 2"_s, result);
    EXPECT_FALSE(result.contains(u"\r\n AND"_s));
}

TEST(FormatSelectText, LeavesLiteralsAndQuotedNamesAsTheyAre)
{
    QString result;
    // Commas, double blanks, -- and the word from inside quotes must stay untouched. The doubled
    // quote in it''s does not end the literal, so the from after it is no keyword.
    FormatSelectText(u"select `a b`, 'x,  y -- z' as c from \"t, u\" where d = 'it''s  from '"_s, result);
    EXPECT_EQ(result, u"select `a b`\r\n,'x,  y -- z' AS c\r\nFROM \"t, u\"\r\nWHERE d = 'it''s  from ' "_s);
    // Square brackets quote a name too: the comma in [a,b] does not start a new column line.
    FormatSelectText(u"select [a,b] from t"_s, result);
    EXPECT_EQ(result, u"select [a,b]\r\nFROM t "_s);
}

} // namespace
