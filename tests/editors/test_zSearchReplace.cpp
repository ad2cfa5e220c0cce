// Search and replace of texts and of data types over a model on a shipped target.
#include "editors/zSearchReplace.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// These tests drive text search and replace, and data type matching and replacement, over a small
// model built anew for each test. Text tests flatten the model into a list, collect hits from
// chosen property keys and hand the same hit list to the replace step, which reads each hit's
// selection. Data type tests fill one options object and change it step by step, so later checks
// depend on the values and model changes left by earlier ones. The fixture's objects are shared by
// all helpers through plain pointers into the model.
class SearchReplace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is set outside the model, so it would outlast the test if TearDown did not
        // set it back to an empty string.
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Model = std::make_unique<TCRVDataDictionary>();
        Model->SetTargetDBMS(u"postgresql9"_s);
        Customer = Entity(u"CUSTOMER"_s, u"dbo"_s);
        Name = Attribute(Customer, u"CUST_NAME"_s, u"VARCHAR"_s, u"50"_s);
        Note = Attribute(Customer, u"NOTE"_s, u"VARCHAR"_s, u"MAX"_s);
        Id = Attribute(Customer, u"ID"_s, u"INTEGER"_s, QString());
        Money = Model->AddNew<TCRVDomain>();
        Money->SetName(u"D_MONEY"_s);
        Money->DataType->SetListName(u"NUMERIC"_s);
        Money->DataType->SetLength(u"12"_s);
        Money->DataType->SetPrecision(2);
        Rule = Model->AddNew<TCRVRule>();
        Rule->SetName(u"R_CUSTOMER"_s);
        Rule->Code = u"CREATE RULE ON customer"_s;
    }
    void TearDown() override
    {
        // From here the plain pointers to the entity, attributes, domain and rule must not be
        // used; googletest builds a new fixture object for each test, so none are carried over.
        Model.reset();
        SetDefinitionsFolder(QString());
    }
    TCRVEntity* Entity(const QString& EntityName, const QString& Schema)
    {
        auto* e = Model->AddNew<TCRVEntity>();
        e->SetName(EntityName);
        e->Schema = Schema;
        return e;
    }
    static TCRVAttribute* Attribute(TCRVEntity* E, const QString& AttributeName, const QString& Type,
                                    const QString& Length)
    {
        // The static cast relies on the class passed to AddChildObject being the same one that is
        // cast to.
        auto* a = static_cast<TCRVAttribute*>(E->AddChildObject(ClassOf<TCRVAttribute>(), false));
        a->SetName(AttributeName);
        a->DataType->SetListName(Type);
        a->DataType->SetLength(Length);
        return a;
    }
    QList<TCRVNamedObject*> AllObjects() const
    {
        QList<TCRVNamedObject*> all;
        Model->GetAllObjectsDeep(all);
        return all;
    }
    // Gives one value per hit in hit order, so a joined comparison checks number, order and
    // content at once. An object found through two properties appears twice.
    static QStringList Column(const TCRVNamedObjectsList& Hits, const QString& Property)
    {
        QStringList values;
        for (TCRVNamedObject* hit : Hits.Items())
            values << hit->ExtraProperties.GetValue(Property);
        return values;
    }

    std::unique_ptr<TCRVDataDictionary> Model;
    TCRVEntity* Customer = nullptr;
    TCRVAttribute* Name = nullptr;
    TCRVAttribute* Note = nullptr;
    TCRVAttribute* Id = nullptr;
    TCRVDomain* Money = nullptr;
    TCRVRule* Rule = nullptr;
};

TEST_F(SearchReplace, TheScopeFollowsTheTarget)
{
    // Keeps the order of categories and their entries, which the check on the first key relies on.
    const auto keys = [](const QList<TSearchScopeCategory>& Scope) {
        QStringList all;
        for (const TSearchScopeCategory& c : Scope)
            for (const TSearchScopeEntry& e : c.Entries)
                all << e.Key;
        return all;
    };
    const QStringList postgres = keys(BuildSearchScope(*Model->DatabaseSettings));
    EXPECT_TRUE(postgres.contains(u"View_Code"_s));
    EXPECT_TRUE(postgres.contains(u"Text Area_Text"_s));
    EXPECT_TRUE(postgres.contains(u"SubCategory_ObjectName"_s));
    EXPECT_EQ(postgres.first(), u"Entity_ObjectName"_s);
    // A second dictionary takes the other target, so the fixture's model keeps its own.
    TCRVDataDictionary files;
    files.SetTargetDBMS(u"dbase"_s);
    const QStringList dbase = keys(BuildSearchScope(*files.DatabaseSettings));
    EXPECT_FALSE(dbase.contains(u"View_Code"_s));
    EXPECT_FALSE(dbase.contains(u"Trigger_Code"_s));
    EXPECT_TRUE(dbase.contains(u"Entity_ObjectName"_s));
}

TEST_F(SearchReplace, HitsLieOnlyInPropertiesOfTheirKind)
{
    Customer->Note = u"cust notes"_s;
    TCRVNamedObjectsList hits;
    // The flags after the text are case sensitivity and whole words; the last argument turns on
    // regular expressions. Each matching property is a hit of its own: the entity gives name and
    // note, the rule gives name and code, and CUST_NAME gives one, which makes 5.
    const int count = SearchModelProperties(u"cust"_s, false, false, {}, &hits, AllObjects(),
                                            {u"Entity_ObjectName"_s, u"Entity_Note"_s,
                                             u"Attribute_ObjectName"_s, u"Rule_ObjectName"_s, u"Rule_Code"_s},
                                            false);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Column(hits, u"ep_objectname"_s).join(u'|'),
              u"dbo.CUSTOMER|dbo.CUSTOMER|dbo.CUSTOMER.CUST_NAME|R_CUSTOMER|R_CUSTOMER"_s);
    EXPECT_EQ(Column(hits, u"ep_objecttype"_s).join(u'|'), u"Entity|Entity|Attribute|Rules|Rules"_s);
    // The tagged part is written as the search text was typed.
    EXPECT_EQ(hits.GetItem(0)->ExtraProperties.GetValue(u"ep_displaytext"_s), u"<BOLD>cust</BOLD>OMER"_s);
    EXPECT_EQ(Column(hits, u"ep_propname"_s).join(u'|'), u"ObjectName|Note|ObjectName|ObjectName|Code"_s);

    // Whole words, case and regular expressions.
    EXPECT_EQ(
        SearchModelProperties(u"cust"_s, false, true, {}, nullptr, AllObjects(), {u"Entity_Note"_s}, false),
        1);
    // The note holds "cust" in small letters, so the case-sensitive search finds nothing. With no
    // callback and no hit list, only the returned count is used.
    EXPECT_EQ(
        SearchModelProperties(u"CUST"_s, true, false, {}, nullptr, AllObjects(), {u"Entity_Note"_s}, false),
        0);
    // Whole words do not apply to a regular expression.
    EXPECT_EQ(SearchModelProperties(u"CU.T_"_s, false, true, {}, nullptr, AllObjects(),
                                    {u"Attribute_ObjectName"_s}, true),
              1);
    QStringList found;
    // Hits can also be reported through the callback alone. The entity's note contains "notes"
    // too, but its key is not in the list, so only the attribute NOTE is reported.
    SearchModelProperties(
        u"note"_s, false, false,
        [&found](TCRVObject*, int Kind, const QString& Text, TCRVNamedObject*) {
            found << QString::number(Kind) + u' ' + Text;
        },
        nullptr, AllObjects(), {u"Attribute_ObjectName"_s}, false);
    EXPECT_EQ(found, QStringList{u"0 <BOLD>note</BOLD>"_s});
}

TEST_F(SearchReplace, OnlySelectedHitsAreReplacedAndOnlyRealChangesCount)
{
    TCRVNamedObjectsList hits;
    SearchModelProperties(u"CUST"_s, true, false, {}, &hits, AllObjects(),
                          {u"Entity_ObjectName"_s, u"Attribute_ObjectName"_s}, false);
    // An assertion that stops the test, because the next line reads the second hit.
    ASSERT_EQ(hits.Count(), 2);
    hits.GetItem(1)->Selected = false;
    // The first hit was never marked, so this also shows that hits start out selected. Only the
    // matched part changes: CUSTOMER becomes CLIENT plus OMER.
    EXPECT_EQ(ReplaceInSearchResults(u"CUST"_s, u"CLIENT"_s, true, hits, false, false), 1);
    EXPECT_EQ(Customer->GetName(), u"CLIENTOMER"_s);
    EXPECT_EQ(Name->GetName(), u"CUST_NAME"_s);
    // The same text again changes nothing and counts nothing.
    hits.GetItem(1)->Selected = true;
    EXPECT_EQ(ReplaceInSearchResults(u"CUST_NAME"_s, u"CUST_NAME"_s, true, hits, false, false), 0);
    // Both hits are selected now, but CLIENTOMER has no "_NAME" to match, so only the attribute
    // counts.
    EXPECT_EQ(ReplaceInSearchResults(u"(\\w+)_NAME"_s, u"FULL_NAME"_s, true, hits, true, false), 1);
    EXPECT_EQ(Name->GetName(), u"FULL_NAME"_s);
}

TEST_F(SearchReplace, DataTypesMatchByTypeLengthAndDomain)
{
    TReplaceDataTypeOptions o;
    o.SearchType = u"VARCHAR"_s;
    o.IgnoreLength = true;
    EXPECT_TRUE(DataTypeMatches(Name, o));
    EXPECT_TRUE(DataTypeMatches(Note, o));
    o.IgnoreLength = false;
    o.SearchLength = 50;
    EXPECT_TRUE(DataTypeMatches(Name, o));
    EXPECT_FALSE(DataTypeMatches(Note, o));
    // MAX is no number: it counts as length 0.
    o.SearchLength = 0;
    EXPECT_TRUE(DataTypeMatches(Note, o));

    // From here the attribute takes its type from the domain. A search type starting with "@"
    // names a domain, and the length of 99 does not prevent the match although the domain has 12.
    Id->SetDomainID(Money->ID());
    o.SearchType = u"@D_MONEY"_s;
    o.SearchLength = 99;
    // The domain decides length and precision.
    EXPECT_TRUE(DataTypeMatches(Id, o));
    // A domain is not a user of itself, so searching by its name does not match it.
    EXPECT_FALSE(DataTypeMatches(Money, o));

    // ID was created as INTEGER but is found as NUMERIC, the type of its domain.
    o.SearchType = u"NUMERIC"_s;
    o.IgnoreLength = true;
    o.ReplaceInDomains = false;
    TCRVNamedObjectsList hits;
    CollectDataTypeHits(*Model, o, hits);
    EXPECT_EQ(Column(hits, u"ep_objectname"_s), QStringList{u"dbo.CUSTOMER.ID"_s});
    o.ReplaceInDomains = true;
    TCRVNamedObjectsList withDomains;
    CollectDataTypeHits(*Model, o, withDomains);
    EXPECT_EQ(Column(withDomains, u"ep_objecttype"_s).join(u','), u"Attribute,Domain"_s);
}

TEST_F(SearchReplace, ReplacingADataTypeKeepsWhatTheOptionsKeep)
{
    TReplaceDataTypeOptions o;
    o.SearchType = u"VARCHAR"_s;
    o.ReplaceType = u"CHAR"_s;
    o.PreserveLength = true;
    ReplaceDataType(Note, o, *Model);
    EXPECT_EQ(Note->DataType->DataType, u"CHAR"_s);
    // A kept length is kept as written.
    EXPECT_EQ(Note->DataType->Length, u"MAX"_s);
    o.PreserveLength = false;
    o.ReplaceLength = 20;
    ReplaceDataType(Name, o, *Model);
    EXPECT_EQ(Name->DataType->Length, u"20"_s);

    // By a domain: attributes take it, domains stay.
    o.SearchType = u"INTEGER"_s;
    // The domain is found although its name is written in small letters here.
    o.ReplaceType = u"@d_money"_s;
    ReplaceDataType(Id, o, *Model);
    EXPECT_EQ(Id->GetDomainID(), Money->ID());
    // The domain does match this search; it stays unchanged because the replacement is itself a
    // domain.
    o.SearchType = u"NUMERIC"_s;
    ReplaceDataType(Money, o, *Model);
    EXPECT_EQ(Money->DataType->DataType, u"NUMERIC"_s);
    // An object that no longer matches is left alone.
    o.SearchType = u"DATE"_s;
    // The attribute became CHAR above, so a search for DATE must not write TEXT into it.
    o.ReplaceType = u"TEXT"_s;
    ReplaceDataType(Name, o, *Model);
    EXPECT_EQ(Name->DataType->DataType, u"CHAR"_s);
}

} // namespace
