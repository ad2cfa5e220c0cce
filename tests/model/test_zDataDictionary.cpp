/*
 * Exercises the data dictionary, the model that owns entities, domains, relationships and other
 * diagram objects, by building it in memory, writing it as XML and reading it back. Most checks
 * compare whole XML texts or recorded event lists, so a change in group order, numbering or
 * reporting shows up even where no single property is tested. Tests work on the fixture's Dict,
 * and those that load, copy or paste into another model create further dictionaries beside it.
 * Several of the later tests run a fast path and a plain reference path over the same input and
 * require equal results, problem lists included.
 */
#include "DictTestSupport.h"

#include "foundation/zXMLUtils.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// GoogleTest creates a new instance for each TEST_F, so the contents of Dict and its event
// handlers never carry over from one test to the next. The members are protected because every
// TEST_F becomes a subclass that calls them.
class DataDictionaryTest : public DictTest
{
protected:
    // A model with one object of every kind and a few relationships.
    void BuildSampleModel()
    {
        // The domain comes first because the column Total is linked to it further down by its id,
        // which must exist by then.
        auto* domain = Dict->AddNew<TCRVDomain>();
        domain->SetName(u"Amount"_s);
        domain->DataType->SetListName(u"NUMERIC"_s);
        domain->SetCheckExpression(u"value > 0"_s);
        TCRVEntity* customers = Entity(u"Customers"_s, {u"ID"_s, u"Name"_s}, {u"ID"_s});
        customers->Schema = u"sales"_s;
        // The ampersand, angle brackets and quotes are characters that XML has to escape, so every
        // test that reloads the sample also covers escaping and unescaping.
        customers->Comment = u"People & firms <who> \"buy\""_s;
        TCRVEntity* orders = Entity(u"Orders"_s, {u"NO"_s, u"Total"_s}, {u"NO"_s});
        Find(orders, u"Total"_s)->SetDomainID(domain->ID());
        TCRVEntity* lines = Entity(u"Lines"_s, {u"LNO"_s}, {u"LNO"_s});
        Relate(customers, orders, rtNonIdentifying);
        // The key of Orders is NO alone, since the link from Customers is non-identifying. Lines
        // therefore receives one foreign key column from Orders and none that stems from
        // Customers.
        Relate(orders, lines, rtIdentifying);
        Relate(customers, lines, rtViewConnection, false);
        auto* seq = Dict->AddNew<TCRVSequence>();
        seq->Max = u"1000"_s;
        auto* view = Dict->AddNew<TCRVView>();
        view->Code += u"SELECT * FROM Orders"_s;
        // Values are read back without line breaks at their ends, so the sample has none there.
        Dict->AddNew<TCRVProcedure>()->Code = u"CREATE PROCEDURE %procname%\r\nBEGIN END"_s;
        auto* rule = Dict->AddNew<TCRVRule>();
        rule->Code = u"x"_s;
        auto* text = Dict->AddNew<TCRVTextArea>();
        text->Text = u"line 1\r\nline 2"_s;
        auto* stamp = Dict->AddNew<TCRVStamp>();
        stamp->Properties = QStringList{u"Author"_s, u"Created"_s};
        stamp->Author = u"me"_s;
        auto* box = Dict->AddNew<TCRVGroupbox>();
        box->ObjectCaption = u"Sales"_s;
        auto* sub = Dict->AddNew<TCRVSubCategory>();
        auto* in = Dict->AddNew<TCRVSubCategoryConnection>();
        // Connections hold their ends as ids, not pointers. Together the two lead from Customers
        // through the subcategory to Orders, and the deletion test relies on exactly one of them
        // having the subcategory as its child.
        in->SetParentObjectID(customers->ID());
        in->SetChildObjectID(sub->ID());
        auto* out = Dict->AddNew<TCRVSubCategoryConnection>();
        out->SetParentObjectID(sub->ID());
        out->SetChildObjectID(orders->ID());
        // Runs last, when every object and both ends of each connection are in place, so the text
        // that the tests write comes from a model a repair has already passed over.
        Dict->RepairRelationships();
    }

    // Loads the text into a dictionary of its own, so whatever the result contains must have come
    // through the XML and not from Dict.
    QString Reloaded(const QString& XML)
    {
        TCRVDataDictionary other;
        other.LoadFromXML(XML);
        return other.GetXML();
    }
};

TEST_F(DataDictionaryTest, EmptyModelWritesEveryGroup)
{
    // Every group is written even when it has no objects, and each element is preceded by a line
    // break, with none after the last. LASTID is 1 before any object exists, which is why the
    // first object of a model gets id 2.
    const QString expected =
        u"\r\n<DATADICT>\r\n<DBID>testsql</DBID>\r\n<LASTID>1</LASTID>"_s
        "\r\n<DOMAINS>\r\n</DOMAINS>\r\n<ENTITIES>\r\n</ENTITIES>\r\n<SUBCATEGORIES>\r\n</SUBCATEGORIES>"
        "\r\n<TEXTAREAS>\r\n</TEXTAREAS>\r\n<GROUPBOXES>\r\n</GROUPBOXES>\r\n<STAMPS>\r\n</STAMPS>"
        "\r\n<SEQUENCES>\r\n</SEQUENCES>\r\n<PROCEDURES>\r\n</PROCEDURES>\r\n<VIEWS>\r\n</VIEWS>"
        "\r\n<RELATIONSHIPS>\r\n</RELATIONSHIPS>\r\n<SUBCATEGORYCONNECTIONS>\r\n</SUBCATEGORYCONNECTIONS>"
        "\r\n<RULES>\r\n</RULES>\r\n</DATADICT>"_s;
    EXPECT_EQ(Dict->GetXML(), expected);
}

TEST_F(DataDictionaryTest, RoundTripGivesTheSameBytes)
{
    BuildSampleModel();
    const QString xml = Dict->GetXML();
    // Makes sure the sample really contains a relationship whose kind is written as 3, so that the
    // comparisons below cover it.
    EXPECT_TRUE(xml.contains(u"<RELTYPE>3</RELTYPE>"_s));
    const QString again = Reloaded(xml);
    EXPECT_EQ(again, xml);
    // A second pass over the reloaded text tells two failures apart: if only the first comparison
    // fails, the text settles after one load, and if this one fails too, it does not come back to
    // the original.
    EXPECT_EQ(Reloaded(again), xml);

    // Assign is judged by the XML it leads to, so a field that is written to XML but forgotten
    // when copying makes this fail.
    TCRVDataDictionary copy;
    copy.Assign(*Dict);
    EXPECT_EQ(copy.GetXML(), xml);
}

// A load that is told when the objects' texts are taken out lets the caller drop the text then:
// nothing of it is read afterwards, and the model is the one a load of the kept text gives.
TEST_F(DataDictionaryTest, TextLetGoOnceTakenLeavesTheSameModel)
{
    BuildSampleModel();
    for (int i = 0; i < 300; ++i) // more objects than a batch of texts holds
        Entity(u"T%1"_s.arg(i), {u"A"_s, u"B\u00e9"_s}, {u"A"_s});
    Entity(u"\u03a9"_s, {u"A"_s}, {u"A"_s}); // beyond Latin-1, in the last batch
    Dict->LastID += 50; // a counter no repair would find again
    const QString xml = Dict->GetXML();
    QString text = xml;
    // A QString shares its characters with the one it was copied from. Without the detach, the
    // fill below would write to a fresh buffer and leave the characters being loaded untouched, so
    // a late read would go unnoticed.
    text.detach();
    TCRVDataDictionary other;
    // Starts at -1 because 0 is the expected result, so a callback that never runs cannot pass for
    // one that saw an empty model.
    int calls = 0, objectsThen = -1;
    other.LoadFromXML(text, [&] {
        ++calls;
        objectsThen = other.Count();
        text.fill(u'#'); // what a later read would find
    });
    EXPECT_EQ(calls, 1);
    // The callback runs before the first object is in the model, so the objects must be built from
    // what was taken out of the text by then.
    EXPECT_EQ(objectsThen, 0);
    EXPECT_EQ(other.LastID, Dict->LastID);
    EXPECT_EQ(other.GetXML(), xml);
}

TEST_F(DataDictionaryTest, LoadRestoresObjectsInIDOrderWithTheirLinks)
{
    BuildSampleModel();
    TCRVDataDictionary other;
    QStringList loaded;
    // Records the names in the order of loading, which follows the groups of the text and differs
    // from the order by id that the finished model has.
    other.OnObjectLoaded = [&loaded](TCRVObject*, TCRVNamedObject* Item, const QString&) {
        loaded.append(Item->GetName());
    };
    other.LoadFromXML(Dict->GetXML());
    EXPECT_FALSE(other.Loading);
    EXPECT_EQ(other.Count(), Dict->Count());
    EXPECT_EQ(loaded.first(), u"Amount"_s); // domains are read first
    // Strictly ascending ids prove two things at once: the list is sorted by id although the
    // groups are read one after another, and no id occurs twice.
    for (int i = 1; i < other.Count(); ++i)
        EXPECT_LT(other.GetItem(i - 1)->ID(), other.GetItem(i)->ID());
    TCRVEntity* orders = other.FindEntityByQualifiedName(u"Orders"_s);
    ASSERT_NE(orders, nullptr);
    // The domain was named Amount, so finding it as AMOUNT shows that the lookup ignores letter
    // case. Comparing pointers proves that the column is linked to the domain object of the loaded
    // model itself.
    EXPECT_EQ(Find(orders, u"Total"_s)->GetDomain(), other.FindDomainByName(u"AMOUNT"_s));
    // The qualified name is accepted with brackets and in other letter case than the stored sales
    // and Customers.
    EXPECT_EQ(other.FindEntityByQualifiedName(u"[sales].[customers]"_s)->Comment,
              u"People & firms <who> \"buy\""_s);
    QList<TCRVRelationship*> rels;
    other.GetRelationships(rels);
    ASSERT_EQ(rels.size(), 3);
    // Index 1 is the second relationship the sample created, since relationships come back in id
    // order. Its name is made of the parent's and the child's name.
    EXPECT_EQ(rels[1]->GetName(), u"Orders_Lines"_s);
    EXPECT_EQ(rels[1]->GetChildEntity()->GetName(), u"Lines"_s);
    EXPECT_EQ(other.LastID, Dict->LastID);
}

TEST_F(DataDictionaryTest, TargetFallsBackToOracle9AndRefusesPathNames)
{
    const QString folder = TarvikTest::NewTempDir();
    // The test definitions are copied under the name oracle9, so the fallback target is found in
    // the temporary folder and does not depend on the shipped definition files.
    for (const char* ext : {".def", ".typ"})
        ASSERT_TRUE(QFile::copy(FixtureFolder() + u"/testsql"_s + QLatin1String(ext),
                                folder + u"/oracle9"_s + QLatin1String(ext)));
    DefinitionsFolder inFolder(folder);
    TCRVDataDictionary d;
    // The text names neither a target nor a counter. The target becomes oracle9, and the counter
    // is raised to the highest id found, 5, so that the next new object cannot collide with T.
    d.LoadFromXML(u"<DATADICT><ENTITIES><ENT><NAME>T</NAME><ID>5</ID></ENT></ENTITIES></DATADICT>"_s);
    EXPECT_EQ(d.GetDBID(), u"oracle9"_s);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.LastID, 5);

    TCRVDataDictionary bad;
    // An id with a path in it is refused before it is stored. The load ends with an exception, yet
    // the Loading flag must be down again and the target still empty.
    EXPECT_EQ(Message([&] { bad.LoadFromXML(u"<DATADICT><DBID>../oracle9</DBID></DATADICT>"_s); }),
              u"Invalid target DBMS id \"../oracle9\": it cannot name a definition file."_s);
    EXPECT_TRUE(bad.GetDBID().isEmpty());
    EXPECT_FALSE(bad.Loading);
}

TEST(DataDictionaryShipped, ModelWithoutTargetOpensOnTheShippedDefault)
{
    // This is a plain TEST, so nothing of the fixture is set up and the definitions have to come
    // from where the program itself finds them. A DBMS name and at least one data type line show
    // that both kinds of definition were read.
    TCRVDataDictionary d;
    d.LoadFromXML(u"<DATADICT><LASTID>3</LASTID></DATADICT>"_s);
    EXPECT_EQ(d.GetDBID(), u"oracle9"_s);
    EXPECT_FALSE(d.DatabaseSettings->dbmsname.isEmpty());
    EXPECT_GT(d.DataTypes->Lines().size(), 0);
}

TEST_F(DataDictionaryTest, CounterOfAnEmptyModelWithoutLastIDStartsAtOne)
{
    TCRVDataDictionary d;
    d.LoadFromXML(u"<DATADICT><DBID>testsql</DBID></DATADICT>"_s);
    // With no LASTID and no objects the counter is 1, and NewID raises it before returning it, so
    // the first id handed out is 2.
    EXPECT_EQ(d.LastID, 1);
    EXPECT_EQ(d.NewID(), 2);
    TCRVDataDictionary bad;
    // These elements stand without a DATADICT element around them, and the counter is still read:
    // its bad value is what the error names.
    EXPECT_EQ(Message([&] { bad.LoadFromXML(u"<DBID>testsql</DBID><LASTID>x</LASTID>"_s); }),
              u"'x' is not a valid integer value"_s);
}

TEST_F(DataDictionaryTest, DamagedModelIsRepairedAndReported)
{
    BuildSampleModel();
    QString xml = Dict->GetXML();
    // Both entities are looked up in the undamaged model, because the ids needed for the edits
    // below are taken from there.
    TCRVEntity* customers = Dict->FindEntityByQualifiedName(u"sales.Customers"_s);
    TCRVEntity* orders = Dict->FindEntityByQualifiedName(u"Orders"_s);
    // The relationship Customers -> Orders loses its parent: the entity element goes.
    const qsizetype start = xml.indexOf(u"<ENT>"_s);
    // The 6 is the length of the closing tag, so the cut takes the whole element. The check that
    // follows makes sure that the first entity in the text is Customers before it is removed.
    const qsizetype end = xml.indexOf(u"</ENT>"_s, start) + 6;
    ASSERT_TRUE(xml.mid(start, end - start).contains(u"<NAME>Customers</NAME>"_s));
    xml.remove(start, end - start);
    // Two attributes of Orders with one ID, and a relationship element outside its group.
    const QString ordersNo = QString::number(Find(orders, u"NO"_s)->ID());
    const QString ordersTotal = QString::number(Find(orders, u"Total"_s)->ID());
    // Attribute ids count per entity, so the same number may stand in several places of the text.
    // Searching onward from the name of Total makes sure that its own ID element is the one
    // replaced.
    const qsizetype totalAt = xml.indexOf(u"<NAME>Total</NAME>"_s);
    const qsizetype idAt = xml.indexOf(u"<ID>"_s + ordersTotal + u"</ID>"_s, totalAt);
    ASSERT_GT(idAt, 0);
    // The 9 stands for the four characters of the opening and the five of the closing ID tag. With
    // a two-digit id, 11 characters are replaced.
    xml.replace(idAt, 9 + ordersTotal.size(), u"<ID>"_s + ordersNo + u"</ID>"_s);
    xml.replace(u"</DATADICT>"_s,
                u"<REL><NAME>Loose</NAME><ID>900</ID><PARENTOBJECTID>%1</PARENTOBJECTID><CHILDOBJECTID>%1"
                "</CHILDOBJECTID><RELTYPE>1</RELTYPE></REL></DATADICT>"_s.arg(orders->ID()));
    // A group box without caption.
    xml.replace(u"<OBJECTCAPTION>Sales</OBJECTCAPTION>"_s, u"<OBJECTCAPTION></OBJECTCAPTION>"_s);

    TCRVDataDictionary d;
    QStringList messages;
    QStringList removed;
    // The kind is put in front of each text as a number, so a failing check below prints it along
    // with the messages.
    d.OnMessage = [&messages](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
        messages.append(QString::number(Kind) + u":"_s + Text);
    };
    d.OnObjectRemoved = [&removed](TCRVNamedObject* Item) { removed.append(Item->GetName()); };
    d.LoadFromXML(xml);

    TCRVEntity* o = d.FindEntityByQualifiedName(u"Orders"_s);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(d.FindEntityByQualifiedName(u"sales.Customers"_s), nullptr);
    // The relationship that lost its parent is gone; the child keeps the columns it had.
    EXPECT_TRUE(std::any_of(removed.begin(), removed.end(), [](const QString& n) {
        return n.endsWith(u"_Orders"_s);
    })) << removed.join(u","_s).toStdString();
    // ID is the column that Orders had received from Customers as a foreign key. Removing the
    // broken relationship must not take it away, since it may hold data the user still needs in
    // the entity.
    EXPECT_NE(Find(o, u"ID"_s), nullptr);
    // Of the two attributes with one id, the first read, NO, keeps it and Total gets another. A
    // lookup by the id therefore finds NO again.
    EXPECT_EQ(o->Attributes.FindByID(Find(o, u"NO"_s)->ID()), Find(o, u"NO"_s));
    EXPECT_NE(Find(o, u"Total"_s)->ID(), Find(o, u"NO"_s)->ID());
    EXPECT_NE(d.FindByID(900), nullptr); // read from outside the RELATIONSHIPS group
    // The box that lost its caption comes back with the caption Groupbox1 while its name is
    // Groupbox2, so it has to be looked up under the second number.
    auto* box = static_cast<TCRVGroupbox*>(d.FindByName(u"Groupbox2"_s));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ObjectCaption, u"Groupbox1"_s);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString& m) {
        return m.contains(u"has no parent entity and was removed"_s);
    })) << messages.join(u"\n"_s).toStdString();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const QString& m) { return m.contains(u"of another attribute"_s); }));
    (void)customers;
}

TEST_F(DataDictionaryTest, TruncatedModelsLoadOrFailWithAMessage)
{
    BuildSampleModel();
    const QString xml = Dict->GetXML();
    // Dividing by 60 and adding 1 gives at most 60 cuts and a step that is never zero. For 6000
    // characters the step is 101 and the cuts run from 0, the empty text, to 5959.
    for (qsizetype cut = 0; cut < xml.size(); cut += xml.size() / 60 + 1) {
        TCRVDataDictionary d;
        // Only the program's own error type is accepted, and it must carry a message. Any other
        // exception leaves the try block and fails the test.
        try {
            d.LoadFromXML(xml.left(cut));
        } catch (const ECRVError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // Holds after a completed load as well as after one that ended with an exception.
        EXPECT_FALSE(d.Loading);
        // Whatever was read is a usable model.
        d.RepairRelationships();
        EXPECT_FALSE(d.GetXML().isEmpty());
    }
}

TEST_F(DataDictionaryTest, DuplicateTopLevelIDsGetNewOnes)
{
    // Three objects claim id 7, and the counter stands at 7 too. The first one read, A, keeps the
    // id. B then gets 8 and V gets 9, because the entities are read before the views, and each
    // change is reported once.
    const QString xml =
        u"<DATADICT><DBID>testsql</DBID><LASTID>7</LASTID><ENTITIES><ENT><NAME>A</NAME><ID>7</ID></ENT>"
        "<ENT><NAME>B</NAME><ID>7</ID></ENT></ENTITIES><VIEWS><VIEW><NAME>V</NAME><ID>7</ID></VIEW></VIEWS>"
        "</DATADICT>"_s;
    TCRVDataDictionary d;
    QStringList messages;
    d.OnMessage = [&messages](TCRVObject*, TCRVMessageKind, TCRVNamedObject*, const QString& Text) {
        messages.append(Text);
    };
    d.LoadFromXML(xml);
    ASSERT_EQ(d.Count(), 3);
    EXPECT_EQ(d.FindByID(7)->GetName(), u"A"_s);
    EXPECT_EQ(d.FindByName(u"B"_s)->ID(), 8);
    EXPECT_EQ(d.FindByName(u"V"_s)->ID(), 9);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(DataDictionaryTest, NewObjectsGetDefaultNamesAndCode)
{
    auto* view = Dict->AddNew<TCRVView>();
    EXPECT_EQ(view->GetName(), u"View1"_s);
    EXPECT_EQ(view->Code, u"CREATE VIEW %viewname% AS\r\n"_s);
    EXPECT_EQ(Dict->AddNew<TCRVView>()->GetName(), u"View2"_s);
    EXPECT_EQ(Dict->AddNew<TCRVProcedure>()->Code, u"CREATE PROCEDURE %procname%\r\n"_s);
    // The base of a default name is not always the class name: rules count from Rules1 and text
    // areas from Text Area1.
    EXPECT_EQ(Dict->AddNew<TCRVRule>()->GetName(), u"Rules1"_s);
    EXPECT_EQ(Dict->AddNew<TCRVTextArea>()->GetName(), u"Text Area1"_s);
    auto* seq = Dict->AddNew<TCRVSequence>();
    EXPECT_EQ(seq->IntegerType, u"SMALLINT"_s);
    // Six objects precede or include this one: two views, a procedure, a rule, a text area and the
    // sequence. Their ids run from 2 to 7, across all kinds, from one counter.
    EXPECT_EQ(seq->ID(), 7);

    QStringList added;
    Dict->OnObjectAdded = [&added](TCRVNamedObject* Item) { added.append(Item->GetName()); };
    TCRVEntity* e = Entity(u"E"_s);
    Attribute(e, u"A"_s);
    ASSERT_EQ(added.size(), 2); // the entity, then its attribute while it still has no name
    // The event fires while the entity still has its default name; the helper sets E only
    // afterwards. A listener must not rely on the final name at this point.
    EXPECT_EQ(added[0], u"Entity1"_s);
}

TEST_F(DataDictionaryTest, PasteRenamesRenumbersAndRewiresConnections)
{
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVEntity* other = Entity(u"Other"_s, {u"OID"_s}, {u"OID"_s});
    Relate(p, c, rtNonIdentifying);
    Relate(other, c, rtNonIdentifying);
    // The objects were created as P, C, Other and the two relationships, so indexes 3 and 4 are
    // the links from P to C and from Other to C. Other is left out of the clip on purpose.
    const QString clip = p->WriteXMLElement(QString()) + c->WriteXMLElement(QString()) +
                         Dict->GetItem(3)->WriteXMLElement(QString()) +
                         Dict->GetItem(4)->WriteXMLElement(QString());
    const int before = Dict->Count();
    QStringList appended;
    Dict->OnObjectAppended = [&appended](TCRVNamedObject* Item) { appended.append(Item->GetName()); };
    Dict->ReadObjectsFromXML(clip, true, true);
    ASSERT_EQ(Dict->Count(), before + 4);
    auto* p1 = static_cast<TCRVEntity*>(Dict->FindByName(u"P1"_s));
    auto* c1 = static_cast<TCRVEntity*>(Dict->FindByName(u"C1"_s));
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(c1, nullptr);
    EXPECT_GT(p1->ID(), other->ID());
    // Pasted objects are appended in the order of the clip: P1 at before, C1 one further, then the
    // two relationships. The casts depend on that order, as they check nothing themselves.
    auto* r1 = static_cast<TCRVRelationship*>(Dict->GetItem(before + 2));
    auto* r2 = static_cast<TCRVRelationship*>(Dict->GetItem(before + 3));
    // Both ends of this relationship were pasted along with it, so both now lead to the copies.
    EXPECT_EQ(r1->GetParentEntity(), p1);
    EXPECT_EQ(r1->GetChildEntity(), c1);
    EXPECT_EQ(r2->GetParentEntity(), other); // its parent was not pasted
    // The child stays C although a copy C1 exists: when one end is not among the pasted objects,
    // the relationship keeps both of its old ends.
    EXPECT_EQ(r2->GetChildEntity(), c);
    EXPECT_EQ(appended.size(), 4);
}

TEST_F(DataDictionaryTest, PastedAttributesFollowPastedDomains)
{
    auto* domain = Dict->AddNew<TCRVDomain>();
    domain->SetName(u"Money"_s);
    TCRVEntity* e = Entity(u"E"_s, {u"Price"_s});
    Find(e, u"Price"_s)->SetDomainID(domain->ID());
    const QString clip = domain->WriteXMLElement(QString()) + e->WriteXMLElement(QString());
    // The names Money and E are taken in this model, so the copies become Money1 and E1.
    Dict->ReadObjectsFromXML(clip, true, false);
    auto* money1 = Dict->FindDomainByName(u"Money1"_s);
    auto* e1 = static_cast<TCRVEntity*>(Dict->FindByName(u"E1"_s));
    ASSERT_NE(money1, nullptr);
    ASSERT_NE(e1, nullptr);
    // The copied column follows the copied domain, and the next line makes sure that the original
    // column was not moved along with it.
    EXPECT_EQ(Find(e1, u"Price"_s)->GetDomain(), money1);
    EXPECT_EQ(Find(e, u"Price"_s)->GetDomain(), domain);
}

// Into another model: the domain's old id is there no domain, or another one.
TEST_F(DataDictionaryTest, AttributesPastedIntoAnotherModelKeepTheirDomains)
{
    auto* domain = Dict->AddNew<TCRVDomain>();
    domain->SetName(u"Money"_s);
    domain->DataType->SetListName(u"NUMERIC"_s);
    TCRVEntity* e = Entity(u"E"_s, {u"Price"_s});
    Find(e, u"Price"_s)->SetDomainID(domain->ID());
    const QString clip = domain->WriteXMLElement(QString()) + e->WriteXMLElement(QString());
    // In the first round the old domain id means nothing in the target model. In the second it
    // belongs to a domain named Text, so a column that kept the bare number would be linked
    // without any error to the wrong domain.
    for (const bool otherDomainHasTheID : {false, true}) {
        TCRVDataDictionary other;
        other.SetTargetDBMS(Dict->GetDBID());
        if (otherDomainHasTheID) {
            auto* d = other.AddNew<TCRVDomain>();
            d->SetName(u"Text"_s);
            // Set after AddNew to override the id given there and force the clash.
            d->SetID(domain->ID());
        }
        other.ReadObjectsFromXML(clip, true, false);
        auto* pasted = static_cast<TCRVEntity*>(other.FindByName(u"E"_s));
        ASSERT_NE(pasted, nullptr);
        const TCRVDomain* linked = Find(pasted, u"Price"_s)->GetDomain();
        ASSERT_NE(linked, nullptr) << otherDomainHasTheID;
        EXPECT_EQ(linked->GetName(), u"Money"_s) << otherDomainHasTheID;
        // The links are bookkeeping for one paste. An entry left behind could redirect ids in a
        // later paste that has nothing to do with this one.
        EXPECT_TRUE(other.PastedLinks.isEmpty());
    }
}

TEST_F(DataDictionaryTest, LookupsAndMatching)
{
    BuildSampleModel();
    QList<TCRVAttribute*> attributes;
    Dict->GetAllAttributes(attributes);
    // Customers has its own 2. Orders has NO, Total and the foreign key ID, and Lines has LNO and
    // the foreign key NO, which makes 7; the view connection adds no column.
    EXPECT_EQ(attributes.size(), 2 + 3 + 2); // Orders and Lines carry foreign keys
    QList<TCRVEntity*> parentsFirst;
    Dict->GetEntitiesParentsFirst(parentsFirst);
    ASSERT_EQ(parentsFirst.size(), 3);
    EXPECT_EQ(parentsFirst[0]->GetName(), u"Customers"_s);
    EXPECT_EQ(parentsFirst[2]->GetName(), u"Lines"_s);
    QList<TCRVCodeObject*> code;
    Dict->GetCodeObjects(code);
    // The sample gives Code to three objects: a view, a procedure and a rule.
    EXPECT_EQ(code.size(), 3);

    TCRVDataDictionary copy;
    copy.Assign(*Dict);
    TCRVEntity* orders = Dict->FindEntityByQualifiedName(u"Orders"_s);
    TCRVAttribute* total = Find(orders, u"Total"_s);
    // The argument belongs to Dict and the result must belong to the copy, so the pointers have to
    // differ while the name agrees.
    TCRVNamedObject* match = copy.FindMatchingObject(total);
    ASSERT_NE(match, nullptr);
    EXPECT_NE(match, total);
    EXPECT_EQ(match->GetName(), u"Total"_s);
    auto* rel = static_cast<TCRVRelationship*>(copy.FindByName(u"Orders_Lines"_s));
    ASSERT_NE(rel, nullptr);
    // Matching also reaches parts of an object that do not stand in the model's own list, here the
    // first column pair of a relationship.
    EXPECT_EQ(copy.FindMatchingObject(
                  static_cast<TCRVRelationship*>(Dict->FindByName(u"Orders_Lines"_s))->GetPair(0)),
              rel->GetPair(0));
    EXPECT_EQ(copy.FindMatchingObject(nullptr), nullptr);
}

// The foreign keys of the model are those of every entity's whole constraint list, in its
// order, also when a table constraint of an entity is a foreign key itself.
TEST_F(DataDictionaryTest, ForeignKeyConstraintsFollowTheWholeLists)
{
    BuildSampleModel();
    // The reference: collects every constraint of the model and keeps the foreign keys, in the
    // order found. The direct query must give the same pointers in the same order.
    const auto fromWholeLists = [this] {
        QList<TCRVConstraint*> all, keys;
        Dict->GetAllConstraints(all);
        for (TCRVConstraint* c : all)
            if (c->ConstraintType == ctForeignKey)
                keys.append(c);
        return keys;
    };
    QList<TCRVConstraint*> keys;
    EXPECT_TRUE(Dict->GetForeignKeyConstraints(keys));
    EXPECT_EQ(keys.size(), 2); // the view connection has no key
    EXPECT_EQ(keys, fromWholeLists());

    TCRVEntity* lines = Dict->FindEntityByQualifiedName(u"Lines"_s);
    // A foreign key added by hand to the entity, with no relationship behind it. A query that
    // looked only at relationships would miss it.
    auto* own = static_cast<TCRVConstraint*>(lines->AddChildObject(ClassOf<TCRVConstraint>(), false));
    own->SetName(u"A_OWN_KEY"_s);
    own->ConstraintType = ctForeignKey;
    own->ConstraintLevel = clTable;
    EXPECT_TRUE(Dict->GetForeignKeyConstraints(keys));
    // The same list is passed again and holds 3 entries, not 5, so the call replaces the earlier
    // contents instead of adding to them.
    EXPECT_EQ(keys.size(), 3);
    EXPECT_TRUE(keys.contains(own));
    EXPECT_EQ(keys, fromWholeLists());

    TCRVDataDictionary empty;
    // The result tells whether any key was found, and the list is emptied even when there is none,
    // so a caller never sees leftovers.
    EXPECT_FALSE(empty.GetForeignKeyConstraints(keys));
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(DataDictionaryTest, DeletingASubcategoryConnectionRemovesTheSubcategory)
{
    BuildSampleModel();
    QList<TCRVSubCategory*> subs;
    Dict->GetSubCategories(subs);
    ASSERT_EQ(subs.size(), 1);
    // The id is copied now because the subcategory is gone by the time of the last check, when
    // reading it through the pointer would no longer be allowed.
    const qint32 subID = subs[0]->ID();
    TCRVNamedObject* in = nullptr;
    for (TCRVNamedObject* o : Dict->Items())
        if (auto* c = dynamic_cast<TCRVSubCategoryConnection*>(o); c && c->ChildObjectID == subID)
            in = c;
    ASSERT_NE(in, nullptr);
    Dict->DeleteObject(in);
    EXPECT_EQ(Dict->FindByID(subID), nullptr);
}

} // namespace

namespace {

// Clearing the whole model removes the objects in the order, and with the cascades, that
// deleting the last object again and again gives.
TEST_F(DataDictionaryTest, DeleteAllObjectsRemovesInTheOrderOfDeletingTheLast)
{
    // Builds a web with awkward deletions: A, B and C refer to each other in a ring, A also refers
    // to itself, a subcategory sits between A and C, and a note is attached to B. Dict is reached
    // through this, so the second call fills the new dictionary.
    const auto build = [this] {
        TCRVEntity* a = Entity(u"A"_s, {u"AID"_s}, {u"AID"_s});
        TCRVEntity* b = Entity(u"B"_s, {u"BID"_s}, {u"BID"_s});
        Relate(a, b, rtNonIdentifying);
        TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
        Relate(b, c, rtIdentifying);
        Relate(c, a, rtNonIdentifying);
        auto* sub = Dict->AddNew<TCRVSubCategory>();
        auto* in = Dict->AddNew<TCRVSubCategoryConnection>();
        in->SetParentObjectID(a->ID());
        in->SetChildObjectID(sub->ID());
        auto* out = Dict->AddNew<TCRVSubCategoryConnection>();
        out->SetParentObjectID(sub->ID());
        out->SetChildObjectID(c->ID());
        auto* note = Dict->AddNew<TCRVTextArea>();
        note->AOID = b->ID();
        Entity(u"D"_s, {u"DID"_s}, {u"DID"_s});
        Relate(a, a, rtNonIdentifying);
    };
    const auto removals = [](TCRVDataDictionary& Model, QStringList& Removed) {
        // Name and id are recorded together, so two objects of the same name cannot be mistaken
        // for each other in the comparison.
        Model.OnObjectRemoved = [&Removed](TCRVNamedObject* Item) {
            Removed.append(Item->GetName() + u'#' + QString::number(Item->ID()));
        };
    };
    QStringList all, oneByOne;
    build();
    removals(*Dict, all);
    Dict->DeleteAllObjects();
    EXPECT_EQ(Dict->Count(), 0);

    // A new dictionary restarts the id counter. Without it, the second build would get other ids
    // than the first and the recorded lists could not match.
    Dict = std::make_unique<TCRVDataDictionary>();
    Dict->SetTargetDBMS(u"testsql"_s);
    build();
    removals(*Dict, oneByOne);
    // The count is read again in each round, since one deletion can take several objects with it.
    while (Dict->Count() > 0)
        Dict->DeleteObject(Dict->GetItem(Dict->Count() - 1));
    EXPECT_EQ(all, oneByOne);
    // The build makes 12 objects: four entities, four relationships, a subcategory with two
    // connections and a note. The bound keeps two equally incomplete lists from passing.
    EXPECT_GE(all.size(), 12);
    // The handler writes to a local list that ends with this function, while Dict lives on in the
    // fixture. Left in place, it could be called with the list already gone.
    Dict->OnObjectRemoved = nullptr;
}

} // namespace

// Default names after names were taken by hand, renamed (also by letter case only), deleted,
// put under a template or pasted; every step gives the name and identifier shown.
TEST_F(DataDictionaryTest, DefaultNamesSkipEveryTakenName)
{
    enum TStep
    {
        AddEntity,    // a new entity with its default name
        AddUnnamed,   // a new entity, then Text set by hand
        AddAttribute, // a new attribute of the entity Target with its default name
        AddTrigger,   // a new trigger of the entity Target with its default name
        AddRelation,  // a new relationship with its default name
        Rename,       // Target ("entity" or "entity.attribute") renamed to Text
        Remove,       // the entity Target deleted
        TemplateText, // the name template of Target set to Text, not yet in use
        TemplateOn,   // Target's name taken from its template, by a plain field write
        Paste         // a copy of the entity Target pasted
    };
    struct TCase
    {
        TStep Step;
        const char16_t* Target;
        const char16_t* Text;
        const char16_t* Name; // of the new object, or of Target after the step ("" once deleted);
                              // the stored name follows in brackets where it is not the name
        qint32 ID;            // of the new object
    };
    // Rows build on each other, so inserting one changes the names and ids after it. Once Entity2
    // has become ENTITY5, the next entity takes the free Entity2, then comes Entity4, then
    // Entity6, because 5 is taken regardless of letter case. Names are reused but ids are not:
    // after Entity1, id 2, is removed, the new Entity1 gets id 11. A template text blocks no name
    // until it is switched on. Attributes and triggers each count their ids from 2 within their
    // entity.
    const TCase cases[] = {
        {AddEntity, u"", u"", u"Entity1", 2},
        {AddEntity, u"", u"", u"Entity2", 3},
        {AddEntity, u"", u"", u"Entity3", 4},
        {Rename, u"Entity2", u"ENTITY5", u"ENTITY5", 0},
        {AddEntity, u"", u"", u"Entity2", 5},
        {AddEntity, u"", u"", u"Entity4", 6},
        {AddEntity, u"", u"", u"Entity6", 7},
        {AddUnnamed, u"", u"entity7", u"entity7", 8},
        {AddEntity, u"", u"", u"Entity8", 9},
        {Rename, u"Entity8", u"entity8", u"entity8", 0},
        {AddEntity, u"", u"", u"Entity9", 10},
        {Remove, u"Entity1", u"", u"", 0},
        {AddEntity, u"", u"", u"Entity1", 11},
        {TemplateText, u"Entity3", u"Entity10", u"Entity3", 0},
        {AddEntity, u"", u"", u"Entity10", 12},
        {TemplateOn, u"Entity3", u"", u"Entity10(Entity3)", 0},
        {AddEntity, u"", u"", u"Entity3", 13},
        {Remove, u"Entity6", u"", u"", 0},
        {Remove, u"Entity9", u"", u"", 0},
        {AddEntity, u"", u"", u"Entity6", 14},
        {AddEntity, u"", u"", u"Entity9", 15},
        {AddEntity, u"", u"", u"Entity11", 16},
        {AddAttribute, u"Entity2", u"", u"Attribute_1", 2},
        {AddAttribute, u"Entity2", u"", u"Attribute_2", 3},
        {Rename, u"Entity2.Attribute_1", u"ATTRIBUTE_3", u"ATTRIBUTE_3", 0},
        {AddAttribute, u"Entity2", u"", u"Attribute_1", 4},
        {AddAttribute, u"Entity2", u"", u"Attribute_4", 5},
        {AddTrigger, u"Entity2", u"", u"Trg_Entity21", 2},
        {Rename, u"Entity2", u"Orders", u"Orders", 0},
        {AddTrigger, u"Orders", u"", u"Trg_Orders1", 3},
        {AddRelation, u"", u"", u"(Relationship1)", 17},
        {AddRelation, u"", u"", u"(Relationship1)", 18},
        {Paste, u"Entity4", u"", u"Entity41", 19},
        {Paste, u"Entity4", u"", u"Entity42", 20},
        {AddEntity, u"", u"", u"Entity2", 21},
    };
    // Resolves "entity" or "entity.attribute" by the names valid at the time of the call, and
    // gives null when the first part is not found. The cast is right only because each row with a
    // dot names an entity before it.
    const auto object = [this](const QString& Path) -> TCRVNamedObject* {
        const qsizetype dot = Path.indexOf(u'.');
        TCRVNamedObject* o = Dict->FindByName(dot < 0 ? Path : Path.left(dot));
        if (o == nullptr || dot < 0)
            return o;
        return static_cast<TCRVEntity*>(o)->Attributes.FindByName(Path.mid(dot + 1));
    };
    QStringList got;
    QStringList expected;
    for (const TCase& c : cases) {
        const QString target = QString::fromUtf16(c.Target);
        const QString text = QString::fromUtf16(c.Text);
        // Looked up before the step is carried out, since a rename or deletion makes the old name
        // useless afterwards.
        TCRVNamedObject* subject = target.isEmpty() ? nullptr : object(target);
        auto* entity = dynamic_cast<TCRVEntity*>(subject);
        TCRVNamedObject* made = nullptr;
        switch (c.Step) {
        case AddEntity:
            made = Dict->AddNew<TCRVEntity>(true);
            break;
        case AddUnnamed:
            made = Dict->AddNew<TCRVEntity>(false);
            // Created without a default name, the entity is given its id and name by hand, so its
            // name is taken without the default naming having a part in it.
            made->SetID(Dict->NewID());
            made->SetName(text);
            break;
        case AddAttribute:
            made = entity->AddChildObject(ClassOf<TCRVAttribute>(), true);
            break;
        case AddTrigger:
            made = entity->AddChildObject(ClassOf<TCRVTrigger>(), true);
            break;
        case AddRelation:
            made = Dict->AddNew<TCRVRelationship>(true);
            break;
        case Rename:
            subject->SetName(text);
            break;
        case Remove:
            Dict->DeleteObject(subject);
            break;
        case TemplateText:
            subject->SetNameTemplate(text);
            break;
        case TemplateOn:
            // The field is written directly, without a setter that could note the change. The next
            // default names must still treat Entity10 as taken and Entity3 as free.
            subject->UsesNameTemplate = true;
            break;
        case Paste: {
            // The position of the pasted object is the count before the paste, which holds only if
            // exactly one object was added; the assertion checks that first.
            const int before = Dict->Count();
            Dict->ReadObjectsFromXML(subject->WriteXMLElement(QString()), true, true);
            ASSERT_EQ(Dict->Count(), before + 1);
            made = Dict->GetItem(before);
            break;
        }
        }
        // The row's index in the table, taken from its address, leads each entry so that a
        // mismatch points to the row that caused it.
        const QString step = QString::number(int(&c - cases)) + u' ';
        // Shows the name in effect and, where it differs, the stored one in brackets. A new
        // relationship without ends has an empty name in effect and appears as (Relationship1).
        const auto named = [](const TCRVNamedObject* O) {
            return O->Name() == O->GetName() ? O->GetName() : O->GetName() + u'(' + O->Name() + u')';
        };
        // After a removal subject points to a deleted object, so its name is looked up again
        // instead, and an empty text means that it is no longer found.
        if (made)
            got.append(step + named(made) + u'#' + QString::number(made->ID()));
        else if (c.Step == Remove)
            got.append(step + (object(target) ? object(target)->GetName() : QString()));
        else
            got.append(step + named(subject));
        // The id is compared only for rows that made an object, which is why the other rows can
        // leave it at 0.
        expected.append(step + QString::fromUtf16(c.Name) + (made ? u'#' + QString::number(c.ID) : QString()));
    }
    EXPECT_EQ(got, expected);
}

// The whole-text balance check passes over the objects whose texts the reading found balanced and
// still reports what a walk of every tag reports, also where a comment, a CDATA section or a tag
// left open inside one object runs on into the next ones.
TEST_F(DataDictionaryTest, BalanceCheckOverObjectsReadReportsAsTheWholeWalk)
{
    const QString target = Dict->GetDBID();
    // Builds 60 small entities with the damage just before the closing tag of number At and the
    // text Later inside the name of number 40. An At of 0 matches no entity and leaves the model
    // whole.
    const auto model = [&target](const QString& Damage, int At, const QString& Later = QString()) {
        QString xml = u"<DATADICT>\r\n<DBID>%1</DBID>\r\n<ENTITIES>"_s.arg(target);
        for (int i = 1; i <= 60; ++i)
            xml += u"\r\n<ENT>\r\n<ID>%1</ID>\r\n<NAME>T%1%2</NAME><ATTRIBUTES><ATTR><ID>%3</ID></ATTR>"
                   "</ATTRIBUTES>%4\r\n</ENT>"_s.arg(i)
                       .arg(i == 40 ? Later : QString())
                       .arg(1000 + i)
                       .arg(i == At ? Damage : QString());
        return xml + u"\r\n</ENTITIES>\r\n<LASTID>2000</LASTID>\r\n</DATADICT>"_s;
    };
    const struct
    {
        const char* Name;
        QString XML;
    } cases[] = {
        {"whole", model(QString(), 0)},
        {"comment left open", model(u"<!-- x"_s, 20)},
        {"comment ended in a later object", model(u"<!-- x"_s, 20, u"-->"_s)},
        {"CDATA ended in a later object", model(u"<![CDATA[ x"_s, 20, u"]]>"_s)},
        {"declaration ended in a later object", model(u"<? x"_s, 20, u"?>"_s)},
        {"tag left open", model(u"<"_s, 20)},
        {"element left open", model(u"<X>"_s, 20)},
        {"stray closing tag", model(u"</X>"_s, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList whole;
        {
            const TCRVReadProblemScope problems;
            (void)ScanXMLChildren(c.XML);
            whole = problems.Problems();
        }
        TCRVDataDictionary d;
        // Must exist before the load, because it gathers the texts found balanced while the
        // objects are read.
        const TCRVBalancedTexts balanced;
        {
            // Takes up what the load itself reports, so that only the findings of the balance
            // check are compared below.
            const TCRVReadProblemScope problems;
            d.LoadFromXML(c.XML);
        }
        const auto places = balanced.PlacesIn(c.XML);
        // Without a lower bound the test would also pass if nothing were skipped. With the damage
        // in object 20, the 19 before it are whole, so 15 leaves some room.
        EXPECT_GE(places.size(), 15u); // the objects before the damage at least are passed over
        const TCRVReadProblemScope problems;
        ReportUnbalancedXML(c.XML, places);
        EXPECT_EQ(problems.Problems(), whole);
        // Guards the reference itself: each damaged text must give at least one problem and the
        // whole one none, or two empty lists could agree by accident.
        EXPECT_EQ(whole.isEmpty(), QString::fromLatin1(c.Name) == u"whole"_s);
    }
}

// Entities and relationships are read side by side while nothing listens to the model; the model
// and its read problems are those of reading one object at a time (which a listener gets), also
// where an entity or a relationship has the id of a domain that columns name.
TEST_F(DataDictionaryTest, ObjectsReadSideBySideAsReadInTurn)
{
    const QString target = Dict->GetDBID();
    // 300 entities, three batches, each with a column of domain 2, one of domain 3, one of none;
    // entities 5, 150 and 290 have a column with a schema of its own. Entity Clash and, when
    // given, relationship RelationshipClash take the id ClashID. Entities 7 and 8 have names past
    // ASCII, one of them past Latin-1.
    const auto name = [](int I) { return I == 7 ? u"T\u03bb7"_s : I == 8 ? u"T\u00e98"_s : u"T%1"_s.arg(I); };
    // The id ranges are kept apart: domains at 2 and 3, entities from 11 to 310, relationships
    // from 1001. So an id clash arises only where a case asks for one. For i = 4 the relationship
    // R4 has id 1004 and joins the entities with ids 14 and 15.
    const auto model = [&target, &name](int Domain3ID, int Clash, int ClashID, int RelationshipClash = -1) {
        QString xml = u"<DATADICT>\r\n<DBID>%1</DBID>\r\n<LASTID>5000</LASTID>\r\n<DOMAINS>"_s.arg(target);
        for (const auto& [id, type] : {std::pair{2, u"NUMERIC"_s}, std::pair{Domain3ID, u"VARCHAR"_s}})
            xml +=
                u"\r\n<DOMAIN>\r\n<NAME>D%1</NAME>\r\n<ID>%1</ID>\r\n<DT>\r\n<DTLISTNAME>%2</DTLISTNAME>\r\n"
                "<LE>12</LE>\r\n</DT>\r\n</DOMAIN>"_s.arg(id)
                    .arg(type);
        xml += u"\r\n</DOMAINS>\r\n<ENTITIES>"_s;
        for (int i = 1; i <= 300; ++i) {
            xml += u"\r\n<ENT>\r\n<NAME>%1</NAME>\r\n<ID>%2</ID>\r\n<ATTRIBUTES>"_s.arg(name(i)).arg(
                i == Clash ? ClashID : 10 + i);
            int column = 0;
            // The value -1 stands for a column without a domain, and only such a column can get
            // the schema that later serves as a marker in the problem list.
            for (const int domain : {2, Domain3ID, -1})
                xml +=
                    u"\r\n<ATTR>\r\n<NAME>C%1</NAME>\r\n<ID>%1</ID>\r\n<SCHEMA>%2</SCHEMA>\r\n<DOMAINID>%3</"
                    u"DOMAINID>"
                    "\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n</DT>\r\n</ATTR>"_s.arg(++column)
                        .arg(domain == -1 && (i == 5 || i == 150 || i == 290) ? u"s%1"_s.arg(i) : QString())
                        .arg(domain);
            xml += u"\r\n</ATTRIBUTES>\r\n</ENT>"_s;
        }
        xml += u"\r\n</ENTITIES>\r\n<RELATIONSHIPS>"_s;
        for (int i = 1; i < 300; i += 3)
            xml += u"\r\n<REL>\r\n<NAME>R%1</NAME>\r\n<ID>%2</ID>\r\n<PARENTOBJECTID>%3</PARENTOBJECTID>\r\n"
                   "<CHILDOBJECTID>%4</CHILDOBJECTID>\r\n</REL>"_s.arg(i)
                       .arg(i == RelationshipClash ? ClashID : 1000 + i)
                       .arg(10 + i)
                       .arg(11 + i);
        return xml + u"\r\n</RELATIONSHIPS>\r\n</DATADICT>"_s;
    };
    // Clashes are placed early and late among the entities, and once on a relationship. When
    // entity 100 takes id 2, id 110 is no longer in the text, so R100 also loses the parent it
    // names. In the case of two domains both are written as D2 with id 2, but with different
    // types.
    const struct
    {
        const char* Name;
        QString XML;
    } cases[] = {
        {"ids of their own", model(3, -1, 0)},
        {"an early entity with a domain's id", model(3, 100, 2)},
        {"a late entity with a domain's id", model(3, 280, 3)},
        {"two domains of one id", model(2, -1, 0)},
        {"a relationship with a domain's id", model(3, -1, 2, 151)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto read = [&c](bool Listened, QStringList& Problems) {
            TCRVDataDictionary d;
            // The handler does nothing; its mere presence makes the load read the objects one at a
            // time.
            if (Listened)
                d.OnObjectChanged = [](TCRVNamedObject*) {};
            const TCRVReadProblemScope problems;
            d.LoadFromXML(c.XML);
            Problems = problems.Problems();
            return d.GetXML();
        };
        QStringList sideBySide, inTurn;
        // Each call has its own dictionary and its own problem list, so the order in which the two
        // arguments are evaluated does not matter.
        EXPECT_EQ(read(false, sideBySide), read(true, inTurn));
        EXPECT_EQ(sideBySide, inTurn);
        // Gives the position of the first problem that mentions the schema, or -1. The markers sit
        // in entities 5, 150 and 290, so ascending positions show that problems found in parallel
        // are reported in the order of the text.
        const auto at = [&sideBySide](const QString& Schema) {
            for (qsizetype k = 0; k < sideBySide.size(); ++k)
                if (sideBySide[k].contains(Schema))
                    return k;
            return qsizetype(-1);
        };
        EXPECT_TRUE(at(u"\"s5\""_s) >= 0 && at(u"\"s5\""_s) < at(u"\"s150\""_s) &&
                    at(u"\"s150\""_s) < at(u"\"s290\""_s))
            << sideBySide.join(u'\n').toStdString();
    }
    TCRVDataDictionary d;
    d.LoadFromXML(cases[0].XML);
    // Entity 250 has id 260 and lies far back in the text. Its first column must point to D2 and
    // its second to D3, so the links are checked directly and not only through equal XML.
    auto* entity = dynamic_cast<TCRVEntity*>(d.FindByID(10 + 250));
    ASSERT_NE(entity, nullptr);
    const auto* money = static_cast<TCRVAttribute*>(entity->Attributes.FindByID(1));
    const auto* code = static_cast<TCRVAttribute*>(entity->Attributes.FindByID(2));
    ASSERT_TRUE(money && code);
    ASSERT_TRUE(money->GetDomain() && code->GetDomain());
    EXPECT_EQ(money->GetDomain()->GetName(), u"D2"_s);
    EXPECT_EQ(code->GetDomain()->GetName(), u"D3"_s);
    // One plain ASCII name, one beyond Latin-1 and one within it, as each may be stored
    // differently while it is being read.
    for (const int i : {6, 7, 8})
        EXPECT_EQ(d.FindByID(10 + i)->GetName(), name(i));
}

// The settling of a live import writes and reads back entities and relationships side by side
// when nothing listens to the model: the model, the order of the objects and the problems their
// reading reports are those of settling them in turn; an entity with a domain's id is settled in
// turn.
TEST_F(DataDictionaryTest, SettlingSideBySideAsSettlingInTurn)
{
    BuildSampleModel();
    for (int i = 0; i < 700; ++i) // more entities than a batch holds
        Entity(u"T%1"_s.arg(i), {u"A"_s, u"B"_s}, {u"A"_s});
    const QString xml = Dict->GetXML();
    // Loads the same text anew on every call, so the runs start from equal models and differ only
    // in the clash and the listener.
    const auto settled = [&xml](bool Clash, bool Listened, QStringList& Problems) {
        TCRVDataDictionary d;
        d.LoadFromXML(xml);
        QList<TCRVEntity*> entities;
        d.GetEntities(entities);
        // Counters above the largest value the reader accepts give one problem each when the
        // entities are read back. With the entities far apart in the list, the comparison also
        // covers the order of the reports.
        entities[100]->Attributes.LastID = kMaxReadCounter + 1; // reported when read back
        entities[600]->Attributes.LastID = kMaxReadCounter + 2;
        // Changed after the load, so the text can appear in the result only if settling writes the
        // live object and not what was loaded before.
        entities[300]->Comment = u"settled"_s;
        if (Clash) {
            QList<TCRVDomain*> domains;
            d.GetDomains(domains);
            entities[650]->SetID(domains.first()->ID());
        }
        // Attached after the load, so both runs load in the same way and only the settling
        // differs.
        if (Listened)
            d.OnObjectChanged = [](TCRVNamedObject*) {};
        const TSettleSideBySideScope sideBySide;
        // Opened after the load as well, so the numbers checked below count only the problems of
        // the settling.
        const TCRVReadProblemScope problems;
        d.SettleAsLoaded();
        Problems = problems.Problems();
        return d.GetXML();
    };
    for (const bool clash : {false, true}) {
        SCOPED_TRACE(clash ? "an entity with a domain's id" : "ids of their own");
        QStringList sideBySide, inTurn;
        const QString result = settled(clash, false, sideBySide);
        EXPECT_EQ(result, settled(clash, true, inTurn));
        EXPECT_EQ(sideBySide, inTurn);
        // Two problems come from the oversized counters, and the entity that shares an id with a
        // domain adds the third.
        EXPECT_EQ(sideBySide.size(), clash ? 3 : 2);
        EXPECT_TRUE(result.contains(u"<DESC>settled</DESC>"_s));
        // The sample's 3 entities and the 700 added ones: none may be lost or doubled when the
        // batches are put together again.
        EXPECT_EQ(result.count(u"<ENT>"_s), 703);
    }
}
