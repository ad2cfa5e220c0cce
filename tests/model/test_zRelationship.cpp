/*
 * Checks how relationships carry a parent's key into the child as foreign key columns, and how a
 * repair brings columns, pairs, types and mandatory flags back into line. A typical test creates
 * entities, joins them with Relate, changes a key, a flag or an end, and then looks at attribute
 * names or calls RepairRelationships first. Other tests compare look-ups by end, rename
 * announcements, XML and model check messages after such changes. Global options for naming,
 * creating and deleting foreign keys steer the results, so tests set them before the step they
 * affect. The closing tests load and save those options and cover the bulk change mode.
 */
#include "DictTestSupport.h"

#include "model/zConstraint.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"

#include <QSettings>
#include <QThread>

#include <stdexcept>

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

class RelationshipTest : public DictTest
{
protected:
    // Entities A, B and C; A is the parent of B and of C.
    struct TFamily
    {
        TCRVEntity* A;
        TCRVEntity* B;
        TCRVEntity* C;
        TCRVRelationship* AB;
        TCRVRelationship* AC;
    };
    // The members of the braced list are evaluated from left to right, so AB enters the dictionary
    // before AC. The look-up tests compare lists in that order.
    TFamily Family()
    {
        TCRVEntity* a = Entity(u"A"_s, {u"AID"_s}, {u"AID"_s});
        TCRVEntity* b = Entity(u"B"_s, {u"BID"_s}, {u"BID"_s});
        TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
        return {a, b, c, Relate(a, b, rtNonIdentifying), Relate(a, c, rtNonIdentifying)};
    }
};

TEST_F(RelationshipTest, NewRelationshipDefaultsAndTemplateName)
{
    TCRVEntity* customers = Entity(u"Customers"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* orders = Entity(u"Orders"_s, {u"NO"_s}, {u"NO"_s});
    auto* r = Dict->AddNew<TCRVRelationship>();
    EXPECT_EQ(r->RelationshipType, rtIdentifying);
    EXPECT_EQ(r->Cardinality, 0);
    EXPECT_FALSE(r->MandatoryParent);
    EXPECT_EQ(r->UpdateRule, raNone);
    EXPECT_EQ(r->DeleteRule, raNone);
    EXPECT_EQ(r->PairCount(), 0);
    EXPECT_EQ(r->FKConstraint->ID(), 1);
    EXPECT_EQ(r->FKConstraint->ConstraintLevel, clTable);
    EXPECT_EQ(r->FKConstraint->ConstraintType, ctForeignKey);
    // -1 stands for no object at this end, and the entity look-up answers null for it.
    EXPECT_EQ(r->ParentObjectID, -1);
    EXPECT_EQ(r->GetParentEntity(), nullptr);

    r->SetNameTemplate(u"%parent%_%child%_%counter%"_s);
    r->SetParentObjectID(customers->ID());
    r->SetChildObjectID(orders->ID());
    EXPECT_EQ(r->GetName(), u"Customers_Orders_1"_s);
    // A second relationship between the same two entities with the same template must not repeat
    // the name, so the counter moves from 1 to 2.
    TCRVRelationship* second = Relate(customers, orders, rtNonIdentifying, false);
    second->SetNameTemplate(u"%parent%_%child%_%counter%"_s);
    EXPECT_EQ(second->GetName(), u"Customers_Orders_2"_s);
}

TEST_F(RelationshipTest, IdentifyingChainPropagatesKeysDownAndFollowsKeyChanges)
{
    TCRVEntity* a = Entity(u"A"_s, {u"AID"_s}, {u"AID"_s});
    TCRVEntity* b = Entity(u"B"_s, {u"BID"_s}, {u"BID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* ab = Relate(a, b);
    TCRVRelationship* bc = Relate(b, c);
    EXPECT_EQ(KeyNames(b), (QStringList{u"BID"_s, u"AID"_s}));
    // B's key already holds AID when B and C are joined, so C receives both columns of it, after
    // its own CID.
    EXPECT_EQ(KeyNames(c), (QStringList{u"CID"_s, u"BID"_s, u"AID"_s}));
    EXPECT_TRUE(Find(c, u"AID"_s)->IsNotNull());
    EXPECT_TRUE(ab->MandatoryParent);
    EXPECT_EQ(bc->GetForeignKeyNames(), u"BID,AID"_s);
    EXPECT_EQ(bc->GetPropertyValue(u"parentwithcolumns"_s), u"B (BID,AID)"_s);

    // A key attribute added to A while it is edited travels down the whole chain.
    a->SetEditing(true);
    Attribute(a, u"AREV"_s, true);
    a->SetEditing(false);
    Dict->RepairRelationships();
    EXPECT_EQ(KeyNames(b), (QStringList{u"BID"_s, u"AID"_s, u"AREV"_s}));
    // One repair covers both steps: AREV goes from A into B's key, and because B's key has grown,
    // on into C's key.
    EXPECT_EQ(KeyNames(c), (QStringList{u"CID"_s, u"BID"_s, u"AID"_s, u"AREV"_s}));
    EXPECT_EQ(ab->RelationshipType, rtIdentifying);
    EXPECT_EQ(bc->RelationshipType, rtIdentifying);
    // The repair has to use up the recorded key changes at both levels.
    EXPECT_TRUE(a->KeyChangeList.isEmpty());
    EXPECT_TRUE(b->KeyChangeList.isEmpty());
}

TEST_F(RelationshipTest, KeyAttributeLeavingTheParentKeyTakesNonIdentifyingForeignKeysWithIt)
{
    TCRVEntity* p = Entity(u"P"_s, {u"K1"_s, u"K2"_s}, {u"K1"_s, u"K2"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"K1"_s, u"K2"_s}));
    // In a non-identifying relationship the copied columns are plain attributes of the child, so
    // C's key stays CID.
    EXPECT_EQ(KeyNames(c), QStringList{u"CID"_s});

    p->SetEditing(true);
    // K2 stays an attribute of P and merely leaves its key. That is enough for the copy in C to be
    // removed and for the pairs to drop from two to one.
    Find(p, u"K2"_s)->SetPrimaryKey(false);
    p->SetEditing(false);
    Dict->RepairRelationships();
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"K1"_s}));
    EXPECT_EQ(r->PairCount(), 1);
    EXPECT_EQ(r->RelationshipType, rtNonIdentifying);
}

// Asked again and again outside a scope, the look-ups by end answer from a kept index; every way
// the ends or the items change is seen, a plain field write included.
TEST_F(RelationshipTest, LookupsByEndFollowEveryChange)
{
    const auto [a, b, c, ab, ac] = Family();
    using TList = QList<TCRVRelationship*>;
    const auto expect = [&](const TCRVNamedObjectsList* List, TCRVEntity* E, const TList& Children,
                            const TList& Parents) {
        // Three rounds, because a first answer and a repeated one may come by different ways.
        // Right after a change, the first round would show an index that is out of date.
        for (int round = 0; round < 3; ++round) {
            TList children, parents;
            GetRelationshipsWithChild(E->ID(), List, children);
            GetRelationshipsWithParent(E->ID(), List, parents);
            EXPECT_EQ(children, Children) << E->GetName().toStdString() << " round " << round;
            EXPECT_EQ(parents, Parents) << E->GetName().toStdString() << " round " << round;
        }
    };
    expect(Dict.get(), b, {ab}, {});
    expect(Dict.get(), a, {}, {ab, ac});

    // Written to the field without the setter, so no code of the relationship runs. AB now ends at
    // C and B has no parent left.
    ab->ChildObjectID = c->ID();
    expect(Dict.get(), b, {}, {});
    expect(Dict.get(), c, {ab, ac}, {});

    ac->SetParentObjectID(b->ID());
    expect(Dict.get(), a, {}, {ab});
    expect(Dict.get(), b, {}, {ac});

    // Here the ends of the existing relationships stay as they are and the number of items
    // changes, first by adding and then by deleting.
    TCRVRelationship* bc = Relate(b, c, rtNonIdentifying);
    expect(Dict.get(), c, {ab, ac, bc}, {});
    Dict->DeleteObject(ac);
    expect(Dict.get(), c, {ab, bc}, {});
    expect(Dict.get(), b, {}, {bc});

    // Another list over the same relationships has answers of its own.
    TCRVNamedObjectsList some(false);
    // This list refers to bc alone, so ab is not found through it although ab ends at C as well.
    // The dictionary's answer must not be mixed up with it.
    some.AddReference(bc);
    expect(&some, c, {bc}, {});
    expect(Dict.get(), c, {ab, bc}, {});
    {
        // The same question inside an explicit scope must give the same answer as the look-ups
        // outside one.
        const TRelationshipLookupScope scope(Dict.get());
        expect(Dict.get(), c, {ab, bc}, {});
    }
    Dict->DeleteObject(bc);
    expect(Dict.get(), c, {ab}, {});
}

// A scope inside one over the same list, or after one, answers as a scope of its own would: from
// the other scope's index while nothing changed, from one built anew when ends or items changed.
TEST_F(RelationshipTest, ScopesOverOneListAnswerTheCurrentEnds)
{
    const auto [a, b, c, ab, ac] = Family();
    using TList = QList<TCRVRelationship*>;
    const auto children = [&](TCRVEntity* E) {
        TList found;
        GetRelationshipsWithChild(E->ID(), Dict.get(), found);
        return found;
    };
    // This scope stays open to the end of the test, so each later scope over the dictionary is
    // nested in it.
    const TRelationshipLookupScope outer(Dict.get());
    EXPECT_EQ(children(c), TList{ac});
    {
        const TRelationshipLookupScope inner(Dict.get());
        EXPECT_EQ(children(c), TList{ac});
        EXPECT_EQ(children(b), TList{ab});
    }
    // The end moves while the outer scope is open, after its index has already been used. The next
    // inner scope must not take that index over: C now has two relationships and B none.
    ab->ChildObjectID = c->ID();
    {
        const TRelationshipLookupScope inner(Dict.get());
        EXPECT_EQ(children(c), (TList{ab, ac}));
        EXPECT_EQ(children(b), TList{});
    }
    // This time a new item makes the outer index outdated. The answer keeps the order of the
    // dictionary, so bc comes last.
    TCRVRelationship* bc = Relate(b, c, rtNonIdentifying);
    {
        const TRelationshipLookupScope inner(Dict.get());
        EXPECT_EQ(children(c), (TList{ab, ac, bc}));
    }
    // One after another, outside the first.
    TCRVNamedObjectsList some(false);
    some.AddReference(ac);
    // The scope ends when the lambda returns, so successive calls over the same list open one
    // scope after another instead of nesting them.
    const auto scopeAnswers = [&](const TCRVNamedObjectsList* List, TCRVEntity* E) {
        const TRelationshipLookupScope scope(List);
        TList found;
        GetRelationshipsWithChild(E->ID(), List, found);
        return found;
    };
    EXPECT_EQ(scopeAnswers(&some, c), TList{ac});
    EXPECT_EQ(scopeAnswers(&some, c), TList{ac});
    // Moves the one item of the list from C to B. The list itself is unchanged, so its count alone
    // would not reveal that the earlier answer is outdated.
    ac->ChildObjectID = b->ID();
    EXPECT_EQ(scopeAnswers(&some, c), TList{});
    EXPECT_EQ(scopeAnswers(&some, b), TList{ac});
    some.AddReference(bc);
    EXPECT_EQ(scopeAnswers(&some, c), TList{bc});
    // By now ab and bc end at C and ac ends at B, so the dictionary gives two relationships for C
    // where the short list gives one.
    EXPECT_EQ(scopeAnswers(Dict.get(), c), (TList{ab, bc}));
    EXPECT_EQ(scopeAnswers(&some, b), TList{ac});
}

TEST_F(RelationshipTest, DeletingRelationshipsAndEntitiesCascadesToForeignKeys)
{
    TCRVEntity* p = Entity(u"P"_s, {u"PID"_s}, {u"PID"_s});
    TCRVEntity* q = Entity(u"Q"_s, {u"QID"_s}, {u"QID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* pc = Relate(p, c, rtNonIdentifying);
    Relate(q, c, rtIdentifying);
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"PID"_s, u"QID"_s}));

    QStringList removed;
    QStringList changes;
    // The name is read inside the handler, while the object being removed still exists; a stored
    // pointer could not be used afterwards.
    Dict->OnObjectRemoved = [&removed](TCRVNamedObject* Item) { removed.append(Item->GetName()); };
    Dict->OnRelationshipChange = [&changes](TCRVNamedObject* Item) { changes.append(Item->GetName()); };

    // Non-identifying: its foreign key goes with it.
    Dict->DeleteObject(pc);
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"QID"_s}));
    // What is announced is the child entity that lost the column, not the deleted relationship.
    EXPECT_EQ(changes, QStringList{u"C"_s});

    // Deleting an entity deletes its relationships first; an identifying foreign key is in the
    // child's key and stays.
    removed.clear();
    Dict->DeleteObject(q);
    EXPECT_EQ(removed, (QStringList{u"Q_C"_s, u"Q"_s}));
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"QID"_s}));
}

TEST_F(RelationshipTest, ForeignKeySharedByTwoRelationshipsOrKeptByTheOptionSurvives)
{
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* p2 = Entity(u"P2"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r1 = Relate(p, c, rtNonIdentifying);
    Relate(p2, c, rtNonIdentifying); // reuses the child's ID attribute
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"ID"_s}));
    // The ID column in C also serves the relationship from P2, so it has to outlive r1.
    Dict->DeleteObject(r1);
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"ID"_s}));

    // With the option off, the column stays in the child even though no other relationship uses
    // it, unlike in the first half of the test.
    FKPropagateOnDelete = false;
    TCRVEntity* d = Entity(u"D"_s, {u"DID"_s}, {u"DID"_s});
    TCRVRelationship* r3 = Relate(p, d, rtNonIdentifying);
    Dict->DeleteObject(r3);
    EXPECT_EQ(Names(d), (QStringList{u"DID"_s, u"ID"_s}));
}

TEST_F(RelationshipTest, RenamingAnEntityRenamesItsRelationshipsAndForeignKeyConstraints)
{
    TCRVEntity* p = Entity(u"Customers"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"Orders"_s, {u"NO"_s}, {u"NO"_s});
    TCRVRelationship* r = Relate(p, c);
    // This template builds on the relationship's name, which builds on the entity names. Renaming
    // Customers therefore has to work through two levels to give FK_Clients_Orders.
    r->FKConstraint->SetNameTemplate(u"FK_%relname%"_s);
    QStringList renamed;
    Dict->OnObjectNameChanged = [&renamed](TCRVNamedObject* Item) { renamed.append(Item->GetName()); };
    p->SetName(u"Clients"_s);
    EXPECT_EQ(r->GetName(), u"Clients_Orders"_s);
    EXPECT_EQ(r->FKConstraint->GetName(), u"FK_Clients_Orders"_s);
    EXPECT_EQ(r->GetPropertyValue(u"FKConstraintName"_s), u"FK_Clients_Orders"_s);
    // The entity comes first and its relationship second. The constraint's name changes too, but
    // it is not announced on its own.
    EXPECT_EQ(renamed, (QStringList{u"Clients"_s, u"Clients_Orders"_s}));
}

// A renamed entity announces, after itself, each connection at one of its ends as the ends are
// now, once each and in the order of the model, whatever moved, came or went between renames.
TEST_F(RelationshipTest, ARenameReachesTheConnectionsAtTheEntitysEndsAsTheyAreNow)
{
    const auto [a, b, c, ab, ac] = Family();
    QList<TCRVNamedObject*> announced;
    Dict->OnObjectNameChanged = [&announced](TCRVNamedObject* Item) { announced.append(Item); };
    using TList = QList<TCRVNamedObject*>;
    // Empties the record before each rename and returns a copy, so every comparison sees the
    // announcements of one rename only.
    const auto rename = [&](TCRVEntity* E, const QString& Name) {
        announced.clear();
        E->SetName(Name);
        return announced;
    };
    EXPECT_EQ(rename(a, u"A1"_s), (TList{a, ab, ac}));
    // Repeated without any change in between, so that an answer kept from the first rename is
    // compared as well.
    EXPECT_EQ(rename(a, u"A2"_s), (TList{a, ab, ac}));
    EXPECT_EQ(rename(b, u"B1"_s), (TList{b, ab}));

    // A plain field write again: B keeps no connection and announces itself alone, while C gains
    // ab ahead of ac.
    ab->ChildObjectID = c->ID();
    EXPECT_EQ(rename(b, u"B2"_s), (TList{b}));
    EXPECT_EQ(rename(c, u"C1"_s), (TList{c, ab, ac}));

    TCRVRelationship* bc = Relate(b, c, rtNonIdentifying);
    // Both ends are C, yet the rename of C may announce it only once.
    TCRVRelationship* cc = Relate(c, c, rtNonIdentifying);
    // A connection of another class, which has to be found at its ends just like the
    // relationships.
    auto* sub = Dict->AddNew<TCRVSubCategoryConnection>();
    sub->SetParentObjectID(b->ID());
    sub->SetChildObjectID(c->ID());
    EXPECT_EQ(rename(c, u"C2"_s), (TList{c, ab, ac, bc, cc, sub}));
    EXPECT_EQ(rename(b, u"B3"_s), (TList{b, bc, sub}));

    Dict->DeleteObject(ac);
    EXPECT_EQ(rename(a, u"A3"_s), (TList{a, ab}));
    // Swaps two places in the model without touching any end. The announcements must follow, from
    // ab, bc, cc to cc, bc, ab.
    Dict->Exchange(Dict->IndexOf(ab), Dict->IndexOf(cc));
    EXPECT_EQ(rename(c, u"C3"_s), (TList{c, cc, bc, ab, sub}));

    // Ends set on a connection outside the model, and one taken out, are not the model's.
    std::unique_ptr<TCRVNamedObject> taken = Dict->Extract(bc);
    TCRVRelationship outside(nullptr);
    outside.ParentObjectID = c->ID();
    bc->ParentObjectID = c->ID();
    EXPECT_EQ(rename(c, u"C4"_s), (TList{c, cc, ab, sub}));
    // Comes back at the end of the model, so it is now announced last. Both its ends are C since
    // the write above, and it still appears once.
    Dict->Add(std::move(taken));
    // Now cc runs from C to A. It is therefore announced for both entities, and for A it precedes
    // ab because of the swap.
    cc->ChildObjectID = a->ID();
    EXPECT_EQ(rename(c, u"C5"_s), (TList{c, cc, ab, sub, bc}));
    EXPECT_EQ(rename(a, u"A4"_s), (TList{a, cc, ab}));
}

TEST_F(RelationshipTest, ForeignKeyNamesFollowTheTemplateAndTheConflictOption)
{
    FKColumnNameTemplate = u"%parenttablename%_%columnname%"_s;
    TCRVEntity* orders = Entity(u"ORDERS"_s, {u"ID"_s}, {u"ID"_s});
    // The second column already has the name the template yields for ORDERS and ID, so the new
    // column has to become ORDERS_ID1. The existing column is not taken as the foreign key.
    TCRVEntity* lines = Entity(u"LINES"_s, {u"LID"_s, u"ORDERS_ID"_s}, {u"LID"_s});
    TCRVRelationship* r = Relate(orders, lines, rtNonIdentifying);
    EXPECT_EQ(Names(lines), (QStringList{u"LID"_s, u"ORDERS_ID"_s, u"ORDERS_ID1"_s}));
    EXPECT_EQ(r->GetForeignKeyNames(), u"ORDERS_ID1"_s);

    // An attribute named like the parent's key is reused, unless names are always made new.
    TCRVEntity* items = Entity(u"ITEMS"_s, {u"IID"_s, u"ID"_s}, {u"IID"_s});
    Relate(orders, items, rtNonIdentifying);
    EXPECT_EQ(Names(items), (QStringList{u"IID"_s, u"ID"_s}));
    {
        // With 1 in force the ID column of NOTES is not reused and ORDERS_ID is created beside it.
        // The block ends the override before the old value is checked.
        TNameConflictResolutionOverride always(1);
        TCRVEntity* notes = Entity(u"NOTES"_s, {u"NID"_s, u"ID"_s}, {u"NID"_s});
        Relate(orders, notes, rtNonIdentifying);
        EXPECT_EQ(Names(notes), (QStringList{u"NID"_s, u"ID"_s, u"ORDERS_ID"_s}));
    }
    EXPECT_EQ(NameConflictResolution, 0);
}

TEST_F(RelationshipTest, NameConflictResolutionIsRestoredAfterAnException)
{
    NameConflictResolution = 0;
    try {
        // Destroyed while the exception unwinds the block, which puts the 0 back before the
        // handler runs.
        TNameConflictResolutionOverride always(1);
        EXPECT_EQ(NameConflictResolution, 1);
        throw std::runtime_error("command failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(NameConflictResolution, 0);
}

TEST_F(RelationshipTest, ForeignKeyTypesComeFromTheKeyTypeWithoutAutoNumberOrDomain)
{
    TCRVEntity* p = Entity(u"P"_s);
    TCRVAttribute* serial = Attribute(p, u"SID"_s, true);
    // A foreign key must not number itself, so the copy of a SERIAL key becomes a plain INTEGER.
    serial->GetDataType()->SetListName(u"SERIAL"_s);
    TCRVAttribute* code = Attribute(p, u"CODE"_s, true);
    code->GetDataType()->SetListName(u"VARCHAR"_s);
    code->GetDataType()->SetLength(u"12"_s);
    // Set on the parent's key only. The copy takes the type and the length 12 but not this flag.
    code->GetDataType()->SetAutoNumber(true);
    auto* domain = Dict->AddNew<TCRVDomain>();
    domain->DataType->SetListName(u"NUMERIC"_s);
    domain->DataType->SetLength(u"8"_s);
    TCRVAttribute* amount = Attribute(p, u"AMOUNT"_s, true);
    amount->SetDomainID(domain->ID());
    // Makes sure the domain is really attached, since otherwise the missing domain in the child
    // below would prove nothing.
    ASSERT_EQ(amount->GetDomain(), domain);

    TCRVEntity* c = Entity(u"C"_s);
    Relate(p, c, rtIdentifying);
    TCRVAttribute* fkSerial = Find(c, u"SID"_s);
    EXPECT_EQ(fkSerial->GetDataType()->DataType, u"INTEGER"_s);
    EXPECT_FALSE(fkSerial->GetDataType()->AutoNumber);
    TCRVAttribute* fkCode = Find(c, u"CODE"_s);
    EXPECT_EQ(fkCode->GetDataTypeText(), u"VARCHAR(12)"_s);
    EXPECT_FALSE(fkCode->GetDataType()->AutoNumber);
    TCRVAttribute* fkAmount = Find(c, u"AMOUNT"_s);
    EXPECT_EQ(fkAmount->DomainID, -1);
    // The copy loses the link to the domain but keeps its type, written out as NUMERIC(8) in the
    // attribute itself.
    EXPECT_EQ(fkAmount->GetDataTypeText(), u"NUMERIC(8)"_s);
}

TEST_F(RelationshipTest, SelfReferenceIsNeverIdentifying)
{
    TCRVEntity* e = Entity(u"EMP"_s, {u"ID"_s}, {u"ID"_s});
    // The column is created in the same entity as the key it refers to, so the template has to
    // give it another name than ID.
    FKColumnNameTemplate = u"MGR_%columnname%"_s;
    TCRVRelationship* r = Relate(e, e, rtIdentifying, false);
    // Has no effect on a relationship of an entity to itself; the entity still has its ID and
    // nothing more.
    r->PutForeignKeyIntoPrimaryKey();
    EXPECT_EQ(Names(e), QStringList{u"ID"_s});
    r->RelationshipType = rtNonIdentifying;
    r->AddMissingForeignKeys();
    EXPECT_EQ(Names(e), (QStringList{u"ID"_s, u"MGR_ID"_s}));
    // The type is forced by a field write to a value that is not allowed here, and the repair
    // turns it back, leaving MGR_ID outside the key.
    r->RelationshipType = rtIdentifying;
    Dict->RepairRelationships();
    EXPECT_EQ(r->RelationshipType, rtNonIdentifying);
    EXPECT_EQ(KeyNames(e), QStringList{u"ID"_s});
}

TEST_F(RelationshipTest, MandatoryIdentifyingStaysAndLosesTypeWithoutMandatoryParent)
{
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c);
    Dict->RepairRelationships();
    EXPECT_EQ(r->RelationshipType, rtIdentifying);
    r->MandatoryParent = false;
    Dict->RepairRelationships();
    // Without the mandatory parent it is non-identifying, and as such mandatory because its
    // foreign keys are required: so it is identifying again, in the same repair.
    EXPECT_EQ(r->RelationshipType, rtIdentifying);
    EXPECT_TRUE(r->MandatoryParent);
    // Out of the key and no longer required, the foreign key gives no reason for a mandatory
    // parent, so the repair takes the flag away.
    Find(c, u"ID"_s)->SetPrimaryKey(false);
    Find(c, u"ID"_s)->SetNotNull(false);
    Dict->RepairRelationships();
    EXPECT_FALSE(r->MandatoryParent);
}

TEST_F(RelationshipTest, ARepairAnnouncesAnOptionalRelationshipAsItIsBeforeAnyChange)
{
    // Undo records what is announced: the relationship must still be optional then.
    TFamily f = Family();
    // A first repair settles the model, so that the second one, which is recorded, starts from a
    // state that should not change.
    Dict->RepairRelationships();
    ASSERT_FALSE(f.AB->MandatoryParent);
    QStringList announced;
    Dict->OnRelationshipChange = [&](TCRVNamedObject* Item) {
        // Stores the whole XML at the moment of the announcement. A flag switched on for a while
        // and reset later would show up here although the final state looks right.
        if (Item == f.AB)
            announced << f.AB->WriteXML();
    };
    const QString before = f.AB->WriteXML();
    Dict->RepairRelationships();
    Dict->OnRelationshipChange = nullptr;
    EXPECT_FALSE(f.AB->MandatoryParent);
    // Without any announcement the loop below would pass without comparing anything.
    ASSERT_FALSE(announced.isEmpty());
    for (const QString& xml : announced)
        EXPECT_EQ(xml, before);
}

TEST_F(RelationshipTest, RepairKeepsViewConnectionsAndSubcategoryTypes)
{
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* view = Relate(p, c, rtViewConnection, false);
    TCRVRelationship* sub = Relate(p, c, rtSubCategory, false);
    // The repair switches other relationships between identifying and non-identifying, but these
    // two types must come through as they are.
    Dict->RepairRelationships();
    EXPECT_EQ(view->RelationshipType, rtViewConnection);
    EXPECT_EQ(sub->RelationshipType, rtSubCategory);
}

TEST_F(RelationshipTest, WithoutAutoCreateNothingIsCreatedAndTheRepairEnds)
{
    // Must be off before Relate, which would otherwise create the column in C at once.
    AutoCreateFK = false;
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    EXPECT_EQ(r->PairCount(), 0);
    p->SetEditing(true);
    Attribute(p, u"NEWKEY"_s, true);
    p->SetEditing(false);
    // P has a new key column without a counterpart in C. The repair has to finish with that gap
    // open instead of trying again to fill it.
    Dict->RepairRelationships();
    EXPECT_EQ(Names(c), QStringList{u"CID"_s});
    // The option also holds for a direct call, which creates nothing and returns null.
    EXPECT_EQ(r->AddForeignKeyAttribute(Find(p, u"ID"_s)), nullptr);
}

TEST_F(RelationshipTest, LostAttributesDropTheirPairs)
{
    TCRVEntity* p = Entity(u"P"_s, {u"K1"_s, u"K2"_s}, {u"K1"_s, u"K2"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    ASSERT_EQ(r->PairCount(), 2);
    // Breaks the two pairs from opposite sides: the first loses its attribute in the child, the
    // second its attribute in the parent.
    c->Attributes.DeleteObject(Find(c, u"K1"_s));
    p->Attributes.DeleteObject(Find(p, u"K2"_s));
    // Read before the repair, when both pairs are still recorded. K2 has no attribute left to
    // name, so it is skipped.
    EXPECT_EQ(r->GetPropertyValue(u"ParentColumns"_s), u"K1"_s);
    Dict->RepairRelationships();
    EXPECT_EQ(r->PairCount(), 0);
    // C still had its own K2 until now. The repair removes it together with the pair, because the
    // parent's column is gone.
    EXPECT_EQ(Names(c), QStringList{u"CID"_s});
    EXPECT_TRUE(r->ForeignKeyDeleted);
    // The flag tells about the latest repair only: this one finds nothing to delete and resets it.
    Dict->RepairRelationships();
    EXPECT_FALSE(r->ForeignKeyDeleted);
}

// A relationship whose foreign key is the child's key and required, but not marked mandatory: the
// first repair makes it mandatory, and so identifying at once, not only at the next load.
TEST_F(RelationshipTest, RepairReachesItsFixedPointInOnePass)
{
    TCRVEntity* p = Entity(u"P"_s, {u"PID"_s}, {u"PID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    TCRVAttribute* fk = Find(c, u"PID"_s);
    ASSERT_NE(fk, nullptr);
    // The state is put together by hand: the foreign key is in the key and required, while the
    // relationship claims neither.
    fk->SetPrimaryKey(true);
    fk->SetNotNull(true);
    r->MandatoryParent = false;
    r->RelationshipType = rtNonIdentifying;
    Dict->RepairRelationships();
    // The results of the first repair are kept, so that a second one can be shown to change
    // nothing more.
    const quint8 type = r->RelationshipType;
    const bool mandatory = r->MandatoryParent;
    EXPECT_EQ(type, rtIdentifying);
    EXPECT_TRUE(mandatory);
    Dict->RepairRelationships();
    EXPECT_EQ(r->RelationshipType, type);
    EXPECT_EQ(r->MandatoryParent, mandatory);
}

// The searches for cycles keep their own stacks: here the thread's stack is far smaller than the
// depth of the chain would need in calls.
TEST_F(RelationshipTest, ALongIdentifyingChainIsSearchedWithoutDeepCalls)
{
    // With the stack of 48 KB set below, this leaves about 61 bytes for each entity, too little
    // for one nested call per step.
    constexpr int length = 800;
    QList<TCRVEntity*> chain;
    for (int i = 0; i < length; ++i)
        chain.append(Entity(u"E%1"_s.arg(i)));
    for (int i = 1; i < length; ++i)
        Relate(chain[i - 1], chain[i], rtIdentifying, false);
    // The relationship added last is the last item of the dictionary, here the one from E798 to
    // E799 with the whole chain above it.
    auto* closing = static_cast<TCRVRelationship*>(Dict->GetItem(Dict->Count() - 1));
    // Starts with the wrong answer, so the check below can only pass if the thread has really
    // written its result.
    bool inCycle = true;
    QThread* thread = QThread::create([&] {
        Dict->RepairRelationships();
        inCycle = closing->IsInIdentifyingCycle();
    });
    // The stack size is taken when the thread starts, so it has to be set before that.
    thread->setStackSize(48 * 1024);
    thread->start();
    // Waiting also makes it valid to read inCycle here and to delete the thread object afterwards.
    ASSERT_TRUE(thread->wait());
    delete thread;
    EXPECT_FALSE(inCycle);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(RelationshipTest, CycleOfIdentifyingRelationshipsEndsAndIsReported)
{
    TCRVEntity* a = Entity(u"A"_s, {u"AID"_s}, {u"AID"_s});
    TCRVEntity* b = Entity(u"B"_s, {u"BID"_s}, {u"BID"_s});
    // With the parent in the name, a key that comes back round gets a new name, as AID becomes
    // A_AID in B and B_A_AID in A. Reuse of an equal name therefore cannot stop the growth.
    FKColumnNameTemplate = u"%parent%_%columnname%"_s;
    TCRVRelationship* ab = Relate(a, b);
    TCRVRelationship* ba = Relate(b, a);
    EXPECT_TRUE(ab->IsInIdentifyingCycle());
    // Each relationship has handed its key to the other; every repair pass hands the new keys on.
    Messages.clear();
    Dict->RepairRelationships();
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().startsWith(u"3:Relationship \""_s)) << Messages.last().toStdString();
    EXPECT_TRUE(Messages.last().contains(u"cycle of identifying relationships"_s));
    // An upper bound instead of an exact count: a pass around the cycle may add columns, but the
    // repair has to give up after a limited number.
    EXPECT_LT(a->Attributes.Count() + b->Attributes.Count(), 30);
    // Starting at an entity of the cycle is not enough; the relationship to X leads out of it and
    // has no way back.
    EXPECT_FALSE(Relate(a, Entity(u"X"_s), rtNonIdentifying)->IsInIdentifyingCycle());
    (void)ba;
}

TEST_F(RelationshipTest, XMLRoundTripAndDamagedPairs)
{
    TCRVEntity* p = Entity(u"P"_s, {u"K1"_s, u"K2"_s}, {u"K1"_s, u"K2"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    r->Cardinality = 2;
    r->DeleteRule = raCascade;
    r->ChildPhrase = u"belongs to <P>"_s;
    const QString xml = r->WriteXML();
    // These comparisons fix the order of the elements in the written text, which a reader of the
    // file may depend on.
    EXPECT_LT(xml.indexOf(u"<CARDINALITY>"_s), xml.indexOf(u"<RELTYPE>"_s));
    EXPECT_LT(xml.indexOf(u"<MANDATORYPARENT>"_s), xml.indexOf(u"<CHILDPHRASE>"_s));
    EXPECT_LT(xml.indexOf(u"<DELETERULE>"_s), xml.indexOf(u"<CONSTRAINT>"_s));
    EXPECT_LT(xml.indexOf(u"<CONSTRAINT>"_s), xml.indexOf(u"<PAIRS>"_s));
    // An empty phrase is left out instead of being written as an empty element.
    EXPECT_FALSE(xml.contains(u"<PARENTPHRASE>"_s));

    TCRVRelationship copy(Dict.get());
    ASSERT_TRUE(copy.ReadXML(xml));
    EXPECT_EQ(copy.WriteXML(), xml);
    EXPECT_EQ(copy.ChildPhrase, r->ChildPhrase);
    EXPECT_EQ(copy.PairCount(), 2);

    QString damaged = xml;
    // Searching from one character behind the first match finds the second KEYID, so the first
    // pair stays intact.
    const qsizetype second = damaged.indexOf(u"<KEYID>"_s, damaged.indexOf(u"<KEYID>"_s) + 1);
    // Replaces just the text between the opening and the closing tag, so the XML remains well
    // formed and only the number is unreadable.
    damaged.replace(damaged.indexOf(u">"_s, second) + 1,
                    damaged.indexOf(u"</KEYID>"_s, second) - damaged.indexOf(u">"_s, second) - 1, u"abc"_s);
    damaged.replace(u"<CONSTRAINTTYPE>4</CONSTRAINTTYPE>"_s, u"<CONSTRAINTTYPE>2</CONSTRAINTTYPE>"_s);
    TCRVRelationship broken(Dict.get());
    ASSERT_TRUE(broken.ReadXML(damaged));
    // The pair with the unreadable id is dropped and the other one is kept; reading as a whole
    // still succeeds.
    EXPECT_EQ(broken.PairCount(), 1);
    // The text said type 2, but the constraint of a relationship stays a foreign key at table
    // level whatever was read.
    EXPECT_EQ(broken.FKConstraint->ConstraintType, ctForeignKey);
    EXPECT_EQ(broken.FKConstraint->ConstraintLevel, clTable);

    QString badNumber = xml;
    badNumber.replace(u"<RELTYPE>1</RELTYPE>"_s, u"<RELTYPE>x</RELTYPE>"_s);
    TCRVRelationship failing(Dict.get());
    // A bad number in the relationship's own type is not skipped like a bad pair: reading stops
    // with an error.
    EXPECT_EQ(Message([&] { failing.ReadXML(badNumber); }), u"'x' is not a valid integer value"_s);
}

TEST_F(RelationshipTest, ModelCheckReportsAndRepairsRules)
{
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    p->Attributes.GetItem(0)->SetPropertyValue(u"Length"_s, u"10"_s);
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    // The lengths are set after Relate, so that the child's column is shorter than the parent's, 9
    // against 10, and the check has something to report.
    Find(c, u"ID"_s)->GetDataType()->SetLength(u"9"_s);
    Find(p, u"ID"_s)->GetDataType()->SetLength(u"10"_s);
    r->UpdateRule = raSetDefault; // not in the target's "RC"
    r->DeleteRule = raSetDefault;
    QStringList found;
    r->CheckObject(false, [&found](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
        // Puts the kind in front as a number, so that one comparison covers both severity and
        // text.
        found.append(QString::number(Kind) + u":"_s + Text);
    });
    EXPECT_TRUE(found.contains(
        u"2:Child attribute \"ID\" data type length is lower than parent attribute \"ID\" data type length."_s))
        << found.join(u"\n"_s).toStdString();
    // Reported but not repaired: the rule itself is supported, the column merely lacks a default,
    // so DeleteRule is still the same below.
    EXPECT_TRUE(found.contains(
        u"3:Delete rule is \"set default\" but foreign key \"ID\" has no default specified."_s));
    EXPECT_TRUE(found.contains(u"3:Update rule action not supported. Set to default."_s));
    EXPECT_FALSE(found.contains(u"3:Delete rule action not supported. Set to default."_s)); // "RCND" has it
    EXPECT_EQ(r->UpdateRule, raNone);
    EXPECT_EQ(r->DeleteRule, raSetDefault);

    auto* orphan = Dict->AddNew<TCRVRelationship>();
    // No object has this id, so the parent cannot be resolved and the check names the number in
    // its message.
    orphan->SetParentObjectID(777);
    found.clear();
    orphan->CheckObject(false,
                        [&found](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
                            found.append(QString::number(Kind) + u":"_s + Text);
                        });
    EXPECT_TRUE(found.contains(u"3:Unable to find parent object with id \"777\". Connection removed."_s));
    // Without a handler the first error stops the check before anything is repaired.
    r->UpdateRule = raSetDefault;
    // The error arrives as an exception here, and the unsupported rule set just before must still
    // be in place.
    EXPECT_FALSE(Message([&] { r->CheckObject(false, nullptr); }).isEmpty());
    EXPECT_EQ(r->UpdateRule, raSetDefault);
}

TEST(ReferentialActions, TextsAndNames)
{
    EXPECT_EQ(ReferentialActionFromText(u"Cascade"_s), raCascade);
    // The names are compared with their case, and a text that matches none of them gives raNone
    // instead of an error.
    EXPECT_EQ(ReferentialActionFromText(u"cascade"_s), raNone);
    EXPECT_EQ(ReferentialActionFromText(u"Set Default"_s), raSetDefault);
    QStringList names;
    // Bits 0, 2 and 4 select the actions with these numbers, so the names come out as None,
    // Cascade and Set Default.
    AddReferentialActionNames(TCRVReferentialActionSet::FromBits(1 | 4 | 16), names);
    EXPECT_EQ(names, (QStringList{u"None"_s, u"Cascade"_s, u"Set Default"_s}));
}

} // namespace

namespace {

TEST(ForeignKeyOptions, LoadAndSaveUnderTheirRegistryNames)
{
    const QString file = TarvikTest::NewTempDir() + u"/options.ini"_s;
    {
        // The block matters: QSettings writes its pending values when it is destroyed, so the file
        // is complete before it is opened again for loading.
        QSettings registry(file, QSettings::IniFormat);
        // One flag is stored as text and the next as a boolean; loading must read both as false.
        registry.setValue(u"fkpropagateondelete"_s, u"0"_s);
        registry.setValue(u"autocreatefk"_s, false);
        registry.setValue(u"nameconflictresolution"_s, 1);
        registry.setValue(u"fkcolumnnamegenerationoption3"_s, u"%parent%_%columnname%"_s);
    }
    {
        const QSettings registry(file, QSettings::IniFormat);
        LoadFKPropagationOptions(registry);
    }
    EXPECT_FALSE(FKPropagateOnDelete);
    EXPECT_FALSE(AutoCreateFK);
    EXPECT_EQ(NameConflictResolution, 1);
    EXPECT_EQ(FKColumnNameTemplate, u"%parent%_%columnname%"_s);

    // One option is changed before saving, so the last load can tell the newly saved values from
    // those first put into the file.
    AutoCreateFK = true;
    {
        QSettings registry(file, QSettings::IniFormat);
        SaveFKPropagationOptions(registry);
    }
    {
        // A file without any entries must bring back the defaults and not leave the values loaded
        // before.
        const QSettings empty(TarvikTest::NewTempDir() + u"/none.ini"_s, QSettings::IniFormat);
        LoadFKPropagationOptions(empty);
    }
    EXPECT_TRUE(FKPropagateOnDelete);
    EXPECT_EQ(NameConflictResolution, 0);
    EXPECT_EQ(FKColumnNameTemplate, u"%columnname%"_s);
    {
        const QSettings registry(file, QSettings::IniFormat);
        LoadFKPropagationOptions(registry);
    }
    EXPECT_FALSE(FKPropagateOnDelete);
    EXPECT_TRUE(AutoCreateFK);
    EXPECT_EQ(NameConflictResolution, 1);
    // These options are global and this test has no fixture, so it puts the defaults back itself.
    // AutoCreateFK is already true from the last load.
    FKPropagateOnDelete = true;
    NameConflictResolution = 0;
    FKColumnNameTemplate = u"%columnname%"_s;
}

// Adds nothing to its base; it gives the test below a suite name of its own.
class BulkChangeTest : public DictTest
{
};

TEST_F(BulkChangeTest, BulkChangeKeepsForeignKeysAndRebuildAppliesMandatoryParent)
{
    TCRVEntity* p = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    TCRVRelationship* r = Relate(p, c, rtNonIdentifying);
    TCRVAttribute* fk = Find(c, u"ID"_s);
    EXPECT_FALSE(fk->IsNotNull());
    // The field write alone does not reach the column, which stays nullable until the foreign keys
    // are rebuilt.
    r->MandatoryParent = true;
    Dict->RebuildAllForeignKeys();
    EXPECT_TRUE(fk->IsNotNull());
    EXPECT_TRUE(r->MandatoryParent);
    // Must be set before the deletion: in a bulk change the relationship goes but its column stays
    // in the child, where a normal deletion would take it along.
    Dict->BulkChange = true;
    Dict->DeleteObject(r);
    EXPECT_EQ(Names(c), (QStringList{u"CID"_s, u"ID"_s}));
}

} // namespace
