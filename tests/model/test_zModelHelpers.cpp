/*
 * Checks the free helper functions around the model: text forms of paper sizes and qualified
 * names, sorting, finding connected objects, usage lookups and the expansion of name templates.
 * Most tests build a few entities through the fixture and compare exact lists or names. Two tests
 * hold a fast implementation against a plain one: SortByID against a selection sort written here,
 * and template expansion with its shortcuts against the same function with them switched off.
 */
#include "DictTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zDiagramObjects.h"
#include "model/zERDUtils.h"
#include "model/zIndex.h"
#include "model/zNamingUtils.h"
#include "model/zSequence.h"

#include <QRandomGenerator>

#include <memory>

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to DictTest; the tests that need no dictionary use plain TEST instead.
class ModelHelpersTest : public DictTest
{
};

TEST(PaperAndNames, TextForms)
{
    // Sizes are matched in any letter case, and an unknown one such as B7 falls back to 4, the
    // number of A4.
    EXPECT_EQ(PaperSizeFromText(u"a4"_s), 4);
    EXPECT_EQ(PaperSizeFromText(u"B7"_s), 4);
    EXPECT_EQ(PaperSizeFromText(u"custom"_s), 13);
    EXPECT_EQ(PaperSizeFromText(u"LEGAL"_s), 1);
    EXPECT_TRUE(OrientationFromText(u"landscape"_s));
    EXPECT_EQ(OrientationToText(1), u"LANDSCAPE"_s);
    // A number that stands for no orientation gives portrait.
    EXPECT_EQ(OrientationToText(7), u"PORTRAIT"_s);
    EXPECT_EQ(RemoveQualifier(u"a.b.c"_s), u"c"_s);
    // What follows the last dot is returned, which is nothing when the dot ends the name.
    EXPECT_EQ(RemoveQualifier(u"a."_s), u""_s);
    EXPECT_EQ(RemoveQualifier(u"abc"_s), u"abc"_s);

    struct Case
    {
        QString Name;
        bool TwoPart;
        bool Strip;
        QString First, Second, Object;
    };
    // Names are taken apart from the right, so x.y.db.dbo.T loses x and y. In the two-part form
    // the part before the object goes to First and Second stays empty: [db].[dbo].[T1] gives dbo
    // and T1, and db is dropped. Without stripping, the quotes remain a part of the piece.
    const Case cases[] = {
        {u"[db].[dbo].[T1]"_s, false, true, u"db"_s, u"dbo"_s, u"T1"_s},
        {u"[db].[dbo].[T1]"_s, true, true, u"dbo"_s, u""_s, u"T1"_s},
        {u"x.y.db.dbo.T"_s, false, false, u"db"_s, u"dbo"_s, u"T"_s},
        {u"\"s\".T"_s, false, false, u""_s, u"\"s\""_s, u"T"_s},
        {u"s."_s, true, true, u"s"_s, u""_s, u""_s},
        {u""_s, false, true, u""_s, u""_s, u""_s},
    };
    for (const Case& c : cases) {
        // The outputs start with junk to show that all three are overwritten, also when a part is
        // absent or the whole name is empty.
        QString first = u"junk"_s, second = u"junk"_s, object = u"junk"_s;
        SplitQualifiedName(c.Name, first, second, c.TwoPart, c.Strip, object);
        EXPECT_EQ(first, c.First) << c.Name.toStdString();
        EXPECT_EQ(second, c.Second) << c.Name.toStdString();
        EXPECT_EQ(object, c.Object) << c.Name.toStdString();
    }
}

TEST_F(ModelHelpersTest, SortsByIDAndParentsFirst)
{
    TCRVEntity* a = Entity(u"A"_s, {u"AID"_s}, {u"AID"_s});
    TCRVEntity* b = Entity(u"B"_s, {u"BID"_s}, {u"BID"_s});
    TCRVEntity* self = Entity(u"S"_s, {u"SID"_s}, {u"SID"_s});
    // B is the parent of A, and S refers to itself, which must not keep it waiting for itself.
    Relate(b, a, rtNonIdentifying);
    Relate(self, self, rtNonIdentifying);
    QList<TCRVEntity*> list{a, b, self};
    // In the first pass A waits for B, then B and S are placed; A follows in the second pass.
    SortEntitiesParentsFirst(list);
    // An entity placed in a pass lets the next ones of the same pass follow at once.
    EXPECT_EQ(list, (QList<TCRVEntity*>{b, self, a}));

    TCRVEntity* x = Entity(u"X"_s, {u"XID"_s}, {u"XID"_s});
    TCRVEntity* y = Entity(u"Y"_s, {u"YID"_s}, {u"YID"_s});
    Relate(x, y, rtNonIdentifying);
    Relate(y, x, rtNonIdentifying);
    // Each of the two is the parent of the other, so neither can come first. The sort still has to
    // end, and it keeps the order given.
    QList<TCRVEntity*> mutual{y, x};
    SortEntitiesParentsFirst(mutual);
    EXPECT_EQ(mutual, (QList<TCRVEntity*>{y, x}));

    // The identifiers are changed last, because the relationships above refer to their entities by
    // identifier.
    a->SetID(5);
    b->SetID(3);
    self->SetID(9);
    QList<TCRVEntity*> ids{a, b, self};
    SortByID(ids);
    EXPECT_EQ(ids, (QList<TCRVEntity*>{b, a, self}));
}

// Against the selection sort the order is defined by: nulls keep their places, equal IDs come
// in its order (the last of them first).
TEST(SortByID, SameOrderAsTheSelectionSort)
{
    // The list is taken by value, so the caller's stays unsorted. The comparison with <= picks the
    // last of several equal IDs, and the swap also moves the displaced object to that place: three
    // equal objects a, b, c become c, b, a after the first step and c, a, b after the second. A
    // stable sort, or a plain reversal of equals, would therefore give a different order.
    const auto selection = [](TCRVObjectList List) {
        for (int i = 0; i < List.size(); ++i) {
            if (!List[i])
                continue;
            int best = i;
            for (int j = i + 1; j < List.size(); ++j)
                if (List[j] && List[j]->ID() <= List[best]->ID())
                    best = j;
            List.swapItemsAt(i, best);
        }
        return List;
    };
    // Owns the objects for the whole test, since the lists hold bare pointers. Growing the vector
    // moves the owners, not the objects, so pointers already in a list stay valid.
    std::vector<std::unique_ptr<TCRVNamedObject>> objects;
    // The fixed seed gives the same lists in each run, so the round number in a failure message is
    // enough to find the list again.
    QRandomGenerator random(22);
    for (int round = 0; round < 200; ++round) {
        TCRVObjectList list;
        // The length runs from 0 to 11, so empty lists and lists of one are covered too.
        const int n = random.bounded(12);
        const bool distinct = round % 2 == 0;
        for (int i = 0; i < n; ++i) {
            // About one entry in five is null.
            if (random.bounded(5) == 0) {
                list.append(nullptr);
                continue;
            }
            objects.push_back(std::make_unique<TCRVNamedObject>(nullptr));
            // In even rounds the IDs are out of order but distinct: the first four places give
            // 100, 143, 186 and 79, and no two can meet because 7 divides neither 50 nor 100. In
            // odd rounds they come from 0 to 3, which makes equal ones frequent.
            objects.back()->SetID(distinct ? 100 - 7 * i + (i % 3) * 50 : random.bounded(4));
            list.append(objects.back().get());
        }
        // SortByID works in place, so it gets a copy and the reference sort still sees the
        // original order.
        TCRVObjectList sorted = list;
        SortByID(sorted);
        ASSERT_EQ(sorted, selection(list)) << "round " << round;
    }
}

TEST_F(ModelHelpersTest, ConnectedObjectsAndSelections)
{
    TCRVEntity* top = Entity(u"Top"_s, {u"T"_s}, {u"T"_s});
    TCRVEntity* mid = Entity(u"Mid"_s, {u"M"_s}, {u"M"_s});
    TCRVEntity* low = Entity(u"Low"_s, {u"L"_s}, {u"L"_s});
    TCRVEntity* side = Entity(u"Side"_s, {u"S"_s}, {u"S"_s});
    // Top is the parent of Mid, and both Mid and Side are parents of Low, so Side can be reached
    // from Top only by going down to Low and up again.
    Relate(top, mid, rtNonIdentifying);
    Relate(mid, low, rtNonIdentifying);
    Relate(side, low, rtNonIdentifying);
    const TCRVObjectList all = Dict->Items();

    TCRVObjectList result;
    // Mode 1 adds the children of the selected objects and mode 0, below, their parents. The
    // result of the call before is replaced, as Low is no longer in the second list.
    CollectObjectsForSelection({mid}, all, 1, QString(), QString(), result);
    EXPECT_EQ(result, (TCRVObjectList{mid, low}));
    CollectObjectsForSelection({mid}, all, 0, QString(), QString(), result);
    EXPECT_EQ(result, (TCRVObjectList{mid, top}));
    // Mode 3 follows relationships in both directions until nothing new turns up, so Top brings in
    // all four entities, Side among them.
    CollectObjectsForSelection({top}, all, 3, QString(), QString(), result);
    EXPECT_EQ(result.size(), 4);
    EXPECT_TRUE(result.contains(side));
    // Mode 4 needs no selection and picks by name mask: of the four entities only Mid and Side
    // contain an i, and the later one comes first.
    CollectObjectsForSelection({}, all, 4, u"*i*"_s, QString(), result);
    EXPECT_EQ(result, (TCRVObjectList{side, mid}));
    // Mode 5 gives an empty result here, although an object is selected and the list was filled
    // before.
    CollectObjectsForSelection({top}, all, 5, QString(), QString(), result);
    EXPECT_TRUE(result.isEmpty());

    QList<TCRVEntity*> related;
    // Low has no children, so the entities related to it are its two parents.
    GetRelatedEntities(low->ID(), all, related);
    EXPECT_EQ(related, (QList<TCRVEntity*>{mid, side}));
    QList<TCRVRelationship*> rels;
    // Mid is counted as the child of Top and as the parent of Low, which makes two.
    GetRelationshipsOfObject(mid->ID(), all, rels);
    EXPECT_EQ(rels.size(), 2);
}

TEST_F(ModelHelpersTest, DomainAndSequenceUsage)
{
    TCRVEntity* e = Entity(u"E"_s, {u"A"_s, u"B"_s});
    // The numbers need not belong to existing objects, as the lookups only compare what the
    // columns store. Using different ones shows that a sequence's number is not taken for a
    // domain's.
    Find(e, u"B"_s)->DomainID = 42;
    Find(e, u"A"_s)->SequenceID = 43;
    EXPECT_TRUE(IsDomainUsed(42, Dict->Items()));
    EXPECT_FALSE(IsDomainUsed(43, Dict->Items()));
    // The list starts with a null entry, which must be gone afterwards: the call empties the list
    // before filling it.
    QList<TCRVAttribute*> users{nullptr};
    GetAttributesUsingSequence(43, Dict->Items(), users);
    EXPECT_EQ(users, QList<TCRVAttribute*>{Find(e, u"A"_s)});
}

// A name made from a name kept between double quotes goes between them too, so that the naming
// case leaves it apart from the name made from the unquoted one.
TEST_F(ModelHelpersTest, NamesMadeFromQuotedNamesKeepTheQuotes)
{
    // The two names differ only in quotes and letter case, so names made from them would fall
    // together in upper case if the quotes were lost.
    TCRVEntity* quoted = Entity(u"\"ORDERS\""_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* plain = Entity(u"Orders"_s, {u"ID"_s}, {u"ID"_s});
    TCRVRelationship* r = Relate(quoted, plain, rtNonIdentifying);
    TCRVRelationship* back = Relate(plain, plain, rtNonIdentifying);
    auto* index = static_cast<TCRVIndex*>(quoted->AddChildObject(ClassOf<TCRVIndex>(), true));
    TCRVConstraint* unique = quoted->AddConstraintOfType(ctUnique, clTable);
    struct Case
    {
        const TCRVNamedObject* Object;
        QString Template;
        QString Expected;
    };
    // The quotes are taken off the part and put around the finished name: "ORDERS" and Orders give
    // "ORDERS_Orders", not a name with quotes in its middle. The relationship's quoted name passes
    // them on to its foreign key, while the relationship between unquoted tables gets none. A
    // template that brings its own quotes does not get a second pair.
    const Case cases[] = {
        {quoted->PKConstraint.get(), u"PK_%table%"_s, u"\"PK_ORDERS\""_s},
        {plain->PKConstraint.get(), u"PK_%table%"_s, u"PK_Orders"_s},
        {unique, u"TUC_%tablename%_%counter%"_s, u"\"TUC_ORDERS_1\""_s},
        {index, u"IDX_%table%_%counter%"_s, u"\"IDX_ORDERS_1\""_s},
        {r, u"%parent%_%child%"_s, u"\"ORDERS_Orders\""_s},
        {r->FKConstraint.get(), u"FK_%relname%"_s, u"\"FK_ORDERS_Orders\""_s},
        {back->FKConstraint.get(), u"FK_%relname%"_s, u"FK_Orders_Orders"_s},
        // Forms that are no plain name stay as they were.
        {quoted->PKConstraint.get(), u"PK_%tableabb%"_s, u"PK_"_s},
        {index, u"%quotedsimpletablename%_i"_s, u"\"ORDERS\"_i"_s},
        {quoted->PKConstraint.get(), u"\"PK_%table%\""_s, u"\"PK_ORDERS\""_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandNameTemplate(c.Object, c.Template), c.Expected) << c.Template.toStdString();
}

TEST_F(ModelHelpersTest, NameTemplatesByClass)
{
    TCRVEntity* orders = Entity(u"Orders"_s, {u"ID"_s, u"Code"_s}, {u"ID"_s});
    orders->SetAbbreviation(u"ORD"_s);
    orders->Schema = u"sales"_s;
    TCRVEntity* customers = Entity(u"Customers"_s, {u"CID"_s}, {u"CID"_s});
    customers->SetAbbreviation(u"CUS"_s);

    struct Case
    {
        const TCRVNamedObject* Object;
        QString Template;
        QString Expected;
    };
    TCRVRelationship* r = Relate(customers, orders, rtNonIdentifying);
    // The order of adding matters for %counter%, which numbers an object among its siblings: the
    // primary key is 0, this constraint 1 and the check after it 2.
    TCRVConstraint* unique = orders->AddConstraintOfType(ctUnique, clTable);
    // The constraint needs a column of its own, or %column% would have nothing to stand for.
    unique->GetAttributeIDs().AddAttribute(Find(orders, u"Code"_s));
    TCRVConstraint* check = orders->AddConstraintOfType(ctCheck, clTable);
    auto* index = static_cast<TCRVIndex*>(orders->AddChildObject(ClassOf<TCRVIndex>(), true));
    // A parent whose name, put in, makes a placeholder of what is around it.
    TCRVRelationship* fromChild = Relate(Entity(u"child"_s, {u"K"_s}, {u"K"_s}), customers, rtNonIdentifying);
    // A placeholder that does not apply to the object's class stays in the text, such as %seqname%
    // for an index, or %parentabb% for a relationship, where %childabb% does work. Replacement
    // goes on in the text already changed: for the parent named child, %%parent%% first becomes
    // %child% and then Customers, the name of the child table.
    const Case cases[] = {
        {orders->PKConstraint.get(), u"PK_%table%_%counter%"_s, u"PK_Orders_0"_s},
        {check, u"TCC_%TABLE%_%Counter%"_s, u"TCC_Orders_2"_s},
        {unique, u"TUC_%tableabb%_%column%"_s, u"TUC_ORD_Code"_s},
        {index, u"IDX_%table%_%counter%"_s, u"IDX_Orders_1"_s},
        {index, u"IDX_%seqname%"_s, u"IDX_%seqname%"_s},
        {orders, u"no placeholders"_s, u"no placeholders"_s},
        {orders, u"%quotedqualifiedtablename%"_s, u"\"sales\".\"Orders\""_s},
        // A placeholder that begins a longer one, any letter case, a "%" left at the end, and the
        // long s that the case-insensitive search folds to an s.
        {orders, u"%TableName%_%table%%"_s, u"Orders_Orders%"_s},
        {orders, u"%quoted\u017Fimpletablename%"_s, u"\"Orders\""_s},
        {Find(orders, u"Code"_s), u"%table%.%columnname%#%counter%"_s, u"Orders.Code#2"_s},
        {r, u"%parent%_%child%"_s, u"Customers_Orders"_s},
        {r, u"%parentabb%-%parenttableabbreviation%"_s, u"%parentabb%-CUS"_s},
        {r, u"%childabb%/%parentcolumn%/%childcolumn%"_s, u"ORD/CID/CID"_s},
        {r, u"%childquotedsimpletablename%|%parentquotedsimpletablename%"_s,
         u"\"sales\".\"Orders\"|\"Customers\""_s},
        {r->FKConstraint.get(), u"FK_%relname%"_s, u"FK_Customers_Orders"_s},
        {fromChild, u"%%parent%%"_s, u"Customers"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandNameTemplate(c.Object, c.Template), c.Expected) << c.Template.toStdString();

    // A relationship whose template names the relationship itself takes its stored name there.
    r->SetName(u"Stored"_s);
    r->SetNameTemplate(u"R_%relname%"_s);
    EXPECT_EQ(r->GetName(), u"R_Stored"_s);
    r->FKConstraint->SetNameTemplate(u"FK_%relname%"_s);
    EXPECT_EQ(r->FKConstraint->GetName(), u"FK_R_Stored"_s);
}

// Placeholders a template surely lacks are passed over without a search; every placeholder and
// form, in any letter case, next to others, doubled signs, quoted and empty names and a sign that
// folds to a letter give the names of the search for each.
TEST_F(ModelHelpersTest, NameTemplatesShortcutsGiveTheNamesOfTheFullSearch)
{
    TCRVEntity* orders = Entity(u"Orders"_s, {u"ID"_s, u"Code"_s}, {u"ID"_s});
    orders->SetAbbreviation(u"ORD"_s);
    orders->Schema = u"sales"_s;
    TCRVEntity* quoted = Entity(u"\"Lines\""_s, {u"LID"_s, u"Note"_s}, {u"LID"_s});
    // A name that, put in, makes a placeholder of what is around it.
    TCRVEntity* table = Entity(u"table"_s, {u"TID"_s}, {u"TID"_s});
    TCRVRelationship* r = Relate(orders, quoted, rtNonIdentifying);
    TCRVRelationship* odd = Relate(table, orders, rtNonIdentifying);
    // The two placeholders stand side by side, and the parent is called table, so between the
    // percent signs of a template around it its name could be read as a placeholder.
    odd->SetNameTemplate(u"%child%%parent%"_s);
    TCRVConstraint* unique = orders->AddConstraintOfType(ctUnique, clTable);
    unique->GetAttributeIDs().AddAttribute(Find(orders, u"Code"_s));
    TCRVConstraint* check = quoted->AddConstraintOfType(ctCheck, clTable);
    // One index is on the entity with a plain name and an abbreviation, the other on the entity
    // with a quoted name and none, so both kinds of owner are covered.
    auto* index = static_cast<TCRVIndex*>(orders->AddChildObject(ClassOf<TCRVIndex>(), true));
    auto* bare = static_cast<TCRVIndex*>(quoted->AddChildObject(ClassOf<TCRVIndex>(), true));
    auto* trigger = static_cast<TCRVCodeObject*>(orders->AddChildObject(ClassOf<TCRVTrigger>(), true));
    trigger->SetName(u"trg"_s);
    auto* domain = Dict->AddNew<TCRVDomain>();
    domain->SetName(u"\"Money\""_s);
    auto* view = Dict->AddNew<TCRVView>();
    view->SetName(u"V1"_s);
    auto* sequence = Dict->AddNew<TCRVSequence>();
    sequence->SetName(u"S1"_s);
    // Objects of different classes are needed because the class decides which placeholders are
    // replaced and which stay as text.
    const TCRVNamedObject* objects[] = {orders,
                                        quoted,
                                        table,
                                        Find(orders, u"Code"_s),
                                        Find(quoted, u"Note"_s),
                                        orders->PKConstraint.get(),
                                        quoted->PKConstraint.get(),
                                        unique,
                                        check,
                                        r,
                                        odd,
                                        r->FKConstraint.get(),
                                        odd->FKConstraint.get(),
                                        index,
                                        bare,
                                        trigger,
                                        domain,
                                        view,
                                        sequence};
    // The names are tried on all the objects, also where they do not apply, since a shortcut must
    // not touch those either. Many begin with or contain another one, as with table, tableabb and
    // tablename, so a shortcut that looks at a part of the name could go wrong here. A new
    // placeholder belongs in this list too, or the comparison does not cover it.
    const QString placeholders[] = {
        u"child"_s,
        u"childabb"_s,
        u"childcolumn"_s,
        u"childnonquotedqualifiedtablename"_s,
        u"childnonquotedsimpletablename"_s,
        u"childquotedqualifiedtablename"_s,
        u"childquotedsimpletablename"_s,
        u"childtableabbreviation"_s,
        u"childtablename"_s,
        u"column"_s,
        u"columnname"_s,
        u"counter"_s,
        u"domainname"_s,
        u"nonquotedqualifieddomainname"_s,
        u"nonquotedqualifiedrelname"_s,
        u"nonquotedqualifiedseqname"_s,
        u"nonquotedqualifiedtablename"_s,
        u"nonquotedqualifiedtriggername"_s,
        u"nonquotedqualifiedviewname"_s,
        u"nonquotedsimpledomainname"_s,
        u"nonquotedsimplerelname"_s,
        u"nonquotedsimpleseqname"_s,
        u"nonquotedsimpletablename"_s,
        u"nonquotedsimpletriggername"_s,
        u"nonquotedsimpleviewname"_s,
        u"parent"_s,
        u"parentabb"_s,
        u"parentcolumn"_s,
        u"parentnonquotedqualifiedtablename"_s,
        u"parentnonquotedsimpletablename"_s,
        u"parentquotedqualifiedtablename"_s,
        u"parentquotedsimpletablename"_s,
        u"parenttableabbreviation"_s,
        u"parenttablename"_s,
        u"quotedqualifieddomainname"_s,
        u"quotedqualifiedrelname"_s,
        u"quotedqualifiedseqname"_s,
        u"quotedqualifiedtablename"_s,
        u"quotedqualifiedtriggername"_s,
        u"quotedqualifiedviewname"_s,
        u"quotedsimpledomainname"_s,
        u"quotedsimplerelname"_s,
        u"quotedsimpleseqname"_s,
        u"quotedsimpletablename"_s,
        u"quotedsimpletriggername"_s,
        u"quotedsimpleviewname"_s,
        u"relationshipname"_s,
        u"relname"_s,
        u"seqname"_s,
        u"table"_s,
        u"tableabb"_s,
        u"tableabbreviation"_s,
        u"tablename"_s,
        u"trigger"_s,
        u"triggername"_s,
        u"view"_s,
        u"viewname"_s,
    };
    // Edge cases around the percent sign: none, one, a pair with nothing between, an unclosed
    // placeholder and doubled signs. The Kelvin sign U+212A folds to a k in a case-insensitive
    // search, so a shortcut that looks only at plain letters could disagree with the search.
    QStringList templates = {u""_s,
                             u"%"_s,
                             u"%%"_s,
                             u"plain"_s,
                             u"%table"_s,
                             u"%%table%%"_s,
                             u"%TABLE%_%Column%"_s,
                             u"%table%%table%"_s,
                             u"%tab\u212Ae%"_s,
                             u"%tableabb%%"_s,
                             u"{%table%}%counter%"_s,
                             u"\"%relname%\""_s,
                             u"%%parent%%_%%child%%"_s};
    // Each placeholder is tried alone, and then in upper case together with a counter and a second
    // copy followed by a stray percent sign.
    for (const QString& p : placeholders) {
        templates.append(u'%' + p + u'%');
        templates.append(u"X_%"_s + p.toUpper() + u"%_%counter%_%"_s + p + u"%%"_s);
    }
    for (const QString& t : templates)
        for (const TCRVNamedObject* o : objects) {
            // The switch is global, so it is turned off just for the reference name and on again
            // before the comparison. No assertion stands between the two calls, and the loop ends
            // with the shortcuts on.
            SetNameTemplateShortcuts(false);
            const QString searched = ExpandNameTemplate(o, t);
            SetNameTemplateShortcuts(true);
            EXPECT_EQ(ExpandNameTemplate(o, t), searched)
                << t.toStdString() << " of " << o->Name().toStdString();
        }
    // The comparison above would also pass if both ways gave the same wrong name, so a few results
    // are fixed here. The first goes through two templates: the relationship expands to
    // Orderstable, and its foreign key puts FK_ ahead of that.
    EXPECT_EQ(ExpandNameTemplate(odd->FKConstraint.get(), u"FK_%relname%"_s), u"FK_Orderstable"_s);
    // The child's name is quoted, so the whole result is. It has no abbreviation, which leaves the
    // underscore at the end.
    EXPECT_EQ(ExpandNameTemplate(r, u"%PARENT%_%child%_%childabb%"_s), u"\"Orders_Lines_\""_s);
    EXPECT_EQ(ExpandNameTemplate(unique, u"TUC_%tableabb%_%COLUMN%_%counter%"_s), u"TUC_ORD_Code_1"_s);
    EXPECT_EQ(ExpandNameTemplate(sequence, u"%seqname%_%viewname%"_s), u"S1_%viewname%"_s);
}

} // namespace
