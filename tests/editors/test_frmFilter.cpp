// The user's object filters: evaluation over model objects and the stored text form.
#include "editors/frmFilter.h"

#include "app/zAppSettings.h"
#include "tests/app/AppTestSupport.h"

#include "foundation/zStringMappingList.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds filters in memory, runs them against a small model of two tables and a view, then writes
// filters to their stored text and reads them back. SetUp supplies the objects and the map from
// property captions to property keys, and Filter turns rows of four strings into rules. The tests
// move from single operators to combined rules, then to the text form, damaged text and the
// application settings. Matches needs both an object and the caption map, so the evaluation tests
// pass Names along. GoogleTest makes a new fixture for each test, so renaming Customer in one does
// not reach the next.
class ObjectFilters : public ::testing::Test
{
protected:
    // The names are picked for the edge cases. "xCUSTOMERx" holds "customer" but neither starts
    // nor ends with it, Empty gives the operators an empty value, and the view's name also
    // contains CUSTOMER, so only its kind or schema sets it apart.
    void SetUp() override
    {
        Model = std::make_unique<TCRVDataDictionary>();
        Customer = Model->AddNew<TCRVEntity>();
        Customer->SetName(u"xCUSTOMERx"_s);
        Customer->Schema = u"sales"_s;
        Empty = Model->AddNew<TCRVEntity>();
        Empty->SetName(QString());
        Empty->Schema = u"sales"_s;
        View = Model->AddNew<TCRVView>();
        View->SetName(u"V_CUSTOMER"_s);
        View->Schema = u"report"_s;
        // The first text is what a rule names as its property, the second the key under which the
        // object is asked for the value.
        Names.Add(u"Name"_s, u"ObjectName"_s);
        Names.Add(u"Schema name"_s, u"SchemaName"_s);
    }
    // Each row must hold kind, property, operator and value in that order, since at() accepts no
    // missing index. The caller owns the returned filter and may still rename it before handing it
    // to a list.
    static std::unique_ptr<TCRVFilter> Filter(quint8 Type, quint8 Clause, const QList<QStringList>& Rules)
    {
        auto f = std::make_unique<TCRVFilter>(nullptr);
        f->SetName(u"F"_s);
        f->FilterType = Type;
        f->AndOrClause = Clause;
        for (const QStringList& r : Rules) {
            TCRVFilterRule* rule = f->AddRule();
            // Values go in as text, so an operator caption such as "Starts with" passes through
            // the same translation as user input. The keys are lower case here and mixed case
            // elsewhere, because property names are matched without regard to case.
            rule->SetPropertyValue(u"objecttype"_s, r.at(0));
            rule->SetPropertyValue(u"objectproperty"_s, r.at(1));
            rule->SetPropertyValue(u"operator"_s, r.at(2));
            rule->SetPropertyValue(u"filtervalue"_s, r.at(3));
        }
        return f;
    }
    std::unique_ptr<TCRVDataDictionary> Model;
    // These three pointers are borrowed from Model and are not deleted here.
    TCRVEntity* Customer = nullptr;
    TCRVEntity* Empty = nullptr;
    TCRVView* View = nullptr;
    TCRVStringMappingList Names;
};

// Unknown texts never fail but fall back: a kind to okNone, an operator to foContains.
TEST_F(ObjectFilters, KindAndOperatorTexts)
{
    // Case is ignored, and "Table" and "Entity/table" are two spellings of one kind.
    EXPECT_EQ(ObjectKindFromText(u"Table"_s), okEntity);
    EXPECT_EQ(ObjectKindFromText(u"table"_s), okEntity);
    EXPECT_EQ(ObjectKindFromText(u"Entity/table"_s), okEntity);
    EXPECT_EQ(ObjectKindFromText(u"View"_s), okView);
    EXPECT_EQ(ObjectKindFromText(u"Attribute/column"_s), okAttribute);
    EXPECT_EQ(ObjectKindFromText(QString()), okNone);
    EXPECT_EQ(ObjectKindFromText(u"no such kind"_s), okNone);
    EXPECT_EQ(OperatorFromText(u"is NOT equal to"_s), foIsNotEqualTo);
    EXPECT_EQ(OperatorFromText(u"Greater than"_s), foContains);
}

TEST_F(ObjectFilters, OperatorsOverNames)
{
    struct Case
    {
        const char* Operator;
        const char* Value;
        bool Customer; // "xCUSTOMERx"
        bool Empty;    // no name
    };
    // An empty operand is the case to watch. "Contains" with it holds for neither name, so "Does
    // not contain" holds for both, while "Starts with" and "Ends with" hold for both. "Is equal
    // to" with it picks out just the object without a name.
    const Case cases[] = {
        {"Contains", "customer", true, false},
        {"Contains", "", false, false},
        {"Does not contain", "", true, true},
        {"Does not contain", "cust", false, true},
        {"Starts with", "", true, true},
        {"Starts with", "XC", true, false},
        {"Does not start with", "xc", false, true},
        {"Ends with", "", true, true},
        {"Ends with", "RX", true, false},
        {"Does not end with", "rx", false, true},
        {"Is equal to", "", false, true},
        {"Is equal to", "XCUSTOMERX", true, false},
        {"Is not equal to", "xcustomerx", false, true},
    };
    for (const Case& c : cases) {
        auto f = Filter(ftInclude, acAnd,
                        {{QString(), u"Name"_s, QString::fromUtf8(c.Operator), QString::fromUtf8(c.Value)}});
        EXPECT_EQ(f->Matches(Customer, Names), c.Customer) << c.Operator << " " << c.Value;
        EXPECT_EQ(f->Matches(Empty, Names), c.Empty) << c.Operator << " " << c.Value;
    }
    // Only a-z are folded: other letters compare as they are.
    Customer->SetName(u"ÄBC"_s);
    EXPECT_FALSE(Filter(ftInclude, acAnd, {{QString(), u"Name"_s, u"Contains"_s, u"äbc"_s}})
                     ->Matches(Customer, Names));
    // Here the first letter is identical and "bc" folds onto "BC", so the failure above came from
    // the umlaut alone.
    EXPECT_TRUE(Filter(ftInclude, acAnd, {{QString(), u"Name"_s, u"Contains"_s, u"Äbc"_s}})
                    ->Matches(Customer, Names));
}

TEST_F(ObjectFilters, KindsPropertiesAndClauses)
{
    // A rule on tables never holds for a view; one without a kind is tested on every kind.
    auto tables = Filter(ftInclude, acAnd, {{u"Table"_s, u"Name"_s, u"Contains"_s, u"CUSTOMER"_s}});
    EXPECT_TRUE(tables->Matches(Customer, Names));
    // The view's name does contain CUSTOMER, so the kind alone makes this false.
    EXPECT_FALSE(tables->Matches(View, Names));
    auto any = Filter(ftInclude, acAnd, {{QString(), u"Name"_s, u"Contains"_s, u"CUSTOMER"_s}});
    EXPECT_TRUE(any->Matches(View, Names));
    // An unmapped property is used as the key; an unknown key gives an empty value.
    EXPECT_TRUE(Filter(ftInclude, acAnd, {{QString(), u"SchemaName"_s, u"Is equal to"_s, u"report"_s}})
                    ->Matches(View, Names));
    // The empty value goes through the operator like a real one, and empty equals the empty
    // operand.
    EXPECT_TRUE(Filter(ftInclude, acAnd, {{QString(), u"Nonsense"_s, u"Is equal to"_s, QString()}})
                    ->Matches(View, Names));

    // The two rules split the objects: Customer is in "sales" but does not start with "V_", while
    // V_CUSTOMER is in "report" and does. And therefore fails for Customer, and Or passes both.
    const QStringList inSales{QString(), u"Schema name"_s, u"Is equal to"_s, u"sales"_s};
    const QStringList startsV{QString(), u"Name"_s, u"Starts with"_s, u"V_"_s};
    EXPECT_FALSE(Filter(ftInclude, acAnd, {inSales, startsV})->Matches(Customer, Names));
    EXPECT_TRUE(Filter(ftInclude, acOr, {inSales, startsV})->Matches(Customer, Names));
    EXPECT_TRUE(Filter(ftInclude, acOr, {inSales, startsV})->Matches(View, Names));
    // Exclude inverts; without rules an Include filter passes nothing and an Exclude one everything.
    EXPECT_TRUE(Filter(ftExclude, acAnd, {inSales, startsV})->Matches(Customer, Names));
    // No rules counts as false before the type is applied, even with And, which might be expected
    // to hold over an empty set. Exclude then turns that false into true.
    EXPECT_FALSE(Filter(ftInclude, acAnd, {})->Matches(Customer, Names));
    EXPECT_TRUE(Filter(ftExclude, acOr, {})->Matches(Customer, Names));
}

TEST_F(ObjectFilters, TextFormRoundTrip)
{
    TCRVNamedObjectsList list;
    auto a = Filter(ftExclude, acOr,
                    {{u"Table"_s, u"Name"_s, u"Starts with"_s, u"TMP_"_s},
                     {u"View"_s, u"Schema name"_s, u"Is equal to"_s, u"old"_s}});
    a->SetName(u"Scratch"_s);
    // The list takes the filter over, so the name has to be set before the move.
    list.Add(std::move(a));
    auto b = Filter(ftInclude, acAnd, {});
    b->SetName(u"Nothing"_s);
    list.Add(std::move(b));
    QString text;
    // A filter is name, type, clause and rules joined by "+". Rules are separated by "#", the four
    // fields of a rule by "=", and filters by "(-)". A filter without rules keeps the "+" after
    // its clause.
    FiltersToText(list, text);
    // The plain form stays what it always was.
    EXPECT_EQ(text, u"Scratch+Exclude+Or+Table=Name=Starts with=TMP_#View=Schema name=Is equal to=old(-)"
                    u"Nothing+Include+And+"_s);

    TCRVNamedObjectsList read;
    FiltersFromText(text, read);
    ASSERT_EQ(read.Count(), 2);
    // Writing the list that was just read compares all stored fields in one step.
    QString again;
    FiltersToText(read, again);
    EXPECT_EQ(again, text);
    const auto* first = static_cast<const TCRVFilter*>(read.GetItem(0));
    EXPECT_EQ(first->GetPropertyValue(u"FilterType"_s), u"Exclude"_s);
    ASSERT_EQ(first->Rules.Count(), 2);
    EXPECT_EQ(first->Rules.GetItem(1)->GetPropertyValue(u"Operator"_s), u"Is equal to"_s);

    QStringList names;
    FilterNamesFromText(names, text);
    EXPECT_EQ(names, (QStringList{u"Scratch"_s, u"Nothing"_s}));
    TCRVFilter f(nullptr);
    EXPECT_TRUE(LoadFilterByName(f, u"SCRATCH"_s, text));
    EXPECT_EQ(f.Rules.Count(), 2);
    // A failed search still overwrites f with the filters it passes, so a caller must check the
    // result before using the object.
    EXPECT_FALSE(LoadFilterByName(f, u"Missing"_s, text));
    EXPECT_EQ(f.Name(), u"Nothing"_s); // the last one read

    // The text from before is replaced, not appended to.
    FiltersToText(TCRVNamedObjectsList(), text);
    EXPECT_EQ(text, QString());
    // Reading empties the list first, so the two earlier filters go, and empty text adds no
    // nameless one.
    FiltersFromText(QString(), read);
    EXPECT_EQ(read.Count(), 0);

    // Type and clause are read in any case, and the closing "+" yields no blank rule. The values
    // left from the search above are replaced.
    f.FromText(u"f+exclude+or+"_s);
    EXPECT_EQ(f.FilterType, ftExclude);
    EXPECT_EQ(f.AndOrClause, acOr);
    EXPECT_EQ(f.Rules.Count(), 0);
}

TEST_F(ObjectFilters, SeparatorsInNamesAndValuesSurvive)
{
    // The values hold whole separators, parts of them and percent signs. "%2B literal" already
    // looks like a coded plus and must come back as those characters, not as "+".
    const QStringList values{u"a+b"_s, u"#1=2"_s, u"x(-)y"_s, u"50%"_s, u"%2B literal"_s, u"((-)"_s, u"(-"_s};
    TCRVNamedObjectsList list;
    for (const QString& v : values) {
        // The property carries a field separator as well, so escaping has to cover more than the
        // value. It is never evaluated, so it need not exist.
        auto f = Filter(ftInclude, acAnd, {{u"Table"_s, u"Na=me"_s, u"Contains"_s, v}});
        f->SetName(v + u" filter"_s);
        list.Add(std::move(f));
    }
    QString text;
    FiltersToText(list, text);
    TCRVNamedObjectsList read;
    FiltersFromText(text, read);
    // An unescaped "(-)" would cut one filter into two pieces and change this count.
    ASSERT_EQ(read.Count(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const auto* f = static_cast<const TCRVFilter*>(read.GetItem(i));
        EXPECT_EQ(f->Name(), values.at(i) + u" filter"_s);
        ASSERT_EQ(f->Rules.Count(), 1);
        const auto* r = static_cast<const TCRVFilterRule*>(f->Rules.GetItem(0));
        EXPECT_EQ(r->FilterValue, values.at(i));
        EXPECT_EQ(r->ObjectProperty, u"Na=me"_s);
    }
    // A "%" that starts no code is written as it is.
    EXPECT_EQ(EscapeFilterText(u"50%"_s), u"50%"_s);
}

TEST_F(ObjectFilters, DamagedStoredTextReadsWithoutError)
{
    TCRVNamedObjectsList read;
    // A piece without name, a piece with only a name, and a rule with too few fields.
    FiltersFromText(u"(-)Lonely(-)Short+Include+And+Table=Name"_s, read);
    // The text splits into an empty piece, "Lonely" and "Short...". The empty one is dropped.
    ASSERT_EQ(read.Count(), 2);
    const auto* lonely = static_cast<const TCRVFilter*>(read.GetItem(0));
    EXPECT_EQ(lonely->Name(), u"Lonely"_s);
    EXPECT_EQ(lonely->FilterType, ftInclude);
    const auto* shortRule = static_cast<const TCRVFilter*>(read.GetItem(1));
    ASSERT_EQ(shortRule->Rules.Count(), 1);
    const auto* r = static_cast<const TCRVFilterRule*>(shortRule->Rules.GetItem(0));
    EXPECT_EQ(r->ObjectProperty, u"Name"_s);
    // "Table=Name" fills the first two fields, and the missing operator and value fall back to
    // foContains and empty. As "Contains" with an empty operand never holds, such a rule matches
    // nothing.
    EXPECT_EQ(r->Operator, foContains);
    EXPECT_EQ(r->FilterValue, QString());
}

} // namespace

namespace {

// The filters live in the user's settings; names and values with the text form's separators come
// back from a save and a new start, and evaluate as before.
TEST_F(ObjectFilters, KeptThroughTheUserSettings)
{
    AppTest::ClearSettingsStore();
    // Loading from an emptied store sets the defaults, so values from an earlier test are not
    // saved below.
    LoadApplicationSettings();
    FirstRun = false;
    TCRVNamedObjectsList list;
    auto mine = Filter(ftInclude, acOr,
                       {{u"Table"_s, u"Name"_s, u"Contains"_s, u"a+b=(-)"_s},
                        {QString(), u"Schema name"_s, u"Is equal to"_s, u"report"_s}});
    mine->SetName(u"Mine # 1"_s);
    list.Add(std::move(mine));
    auto tables = Filter(ftExclude, acAnd, {{u"Table"_s, u"Name"_s, u"Starts with"_s, u"x"_s}});
    tables->SetName(u"Not x"_s);
    list.Add(std::move(tables));
    FiltersToText(list, ::ObjectFilters);
    SaveApplicationSettings();
    // The fixture's name hides the setting's, hence "::".
    ::ObjectFilters.clear();
    // The variable was emptied after the save, so what it holds now can only come from the store.
    LoadApplicationSettings();

    TCRVNamedObjectsList read;
    FiltersFromText(::ObjectFilters, read);
    ASSERT_EQ(read.Count(), 2);
    const auto* first = static_cast<const TCRVFilter*>(read.GetItem(0));
    EXPECT_EQ(first->Name(), u"Mine # 1"_s);
    ASSERT_EQ(first->Rules.Count(), 2);
    EXPECT_EQ(static_cast<const TCRVFilterRule*>(first->Rules.GetItem(0))->FilterValue, u"a+b=(-)"_s);
    // The table rule cannot hold for a view, but the schema is "report", and Or needs just one
    // rule. Customer fails both.
    EXPECT_TRUE(first->Matches(View, Names));
    EXPECT_FALSE(first->Matches(Customer, Names));
    const auto* second = static_cast<const TCRVFilter*>(read.GetItem(1));
    // "xCUSTOMERx" starts with "x", and Exclude turns that match into false. For the view the
    // table rule does not hold, so Exclude lets it pass.
    EXPECT_FALSE(second->Matches(Customer, Names));
    EXPECT_TRUE(second->Matches(View, Names));
    QStringList names;
    FilterNamesFromText(names, ::ObjectFilters);
    EXPECT_EQ(names, (QStringList{u"Mine # 1"_s, u"Not x"_s}));
    // The next tests start from the defaults again.
    AppTest::ClearSettingsStore();
    // The settings are globals that outlive the fixture, so clearing the store alone would leave
    // this test's filters in memory.
    LoadApplicationSettings();
}

} // namespace
