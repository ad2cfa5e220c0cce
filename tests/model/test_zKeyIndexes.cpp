/*
 * Checks the routines that recognise, renew, create and delete an entity's indexes according to
 * the key they serve. A test builds entities and relationships, adds indexes by hand, runs an
 * update and compares the index names and the counts. The update functions add to the counters
 * they are given, so the expected numbers grow through a test and are not the result of the latest
 * call alone.
 */
#include "ScriptTestSupport.h"

#include "model/zConstraint.h"
#include "model/zERDUtils.h"
#include "model/zIndex.h"

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// Both helpers turn indexes into their expanded names in list order, so a comparison covers which
// indexes exist and where they stand. After a renewal the tests fetch the index by its position
// again and leave the pointer from before alone.
class KeyIndexTest : public DictTest
{
protected:
    static QStringList Names(const QList<TCRVIndex*>& Indexes)
    {
        QStringList names;
        for (const TCRVIndex* index : Indexes)
            names.append(index->GetName());
        return names;
    }
    static QStringList IndexNames(TCRVEntity* E)
    {
        QStringList names;
        for (int i = 0; i < E->Indexes.Count(); ++i)
            names.append(E->GetIndex(i)->GetName());
        return names;
    }
};

// Groups the three counters so that one comparison checks them together; the braces in the
// expectations read created, deleted, updated.
struct Counts
{
    int Created = 0;
    int Deleted = 0;
    int Updated = 0;
    bool operator==(const Counts&) const = default;
};

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it the
// struct would be shown as raw bytes.
void PrintTo(const Counts& C, std::ostream* Out)
{
    *Out << "created " << C.Created << ", deleted " << C.Deleted << ", updated " << C.Updated;
}

TEST_F(KeyIndexTest, PrimaryKeyIndexesAreFoundAndRenewed)
{
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"X"_s}, {u"ID"_s});
    TCRVIndex* unique = AddIndexOn(t, u"OLD_%table%"_s, {Find(t, u"ID"_s)}, u"UNIQUE"_s);
    unique->Clustering = u"CLUSTERED"_s;
    unique->IndexOptions = u"opt"_s;
    // This index covers the same key column but is not unique, so it is not taken for the index of
    // the primary key.
    AddIndexOn(t, u"PLAIN"_s, {Find(t, u"ID"_s)});
    QList<TCRVIndex*> found;
    GetPrimaryKeyIndexes(t, found);
    EXPECT_EQ(Names(found), (QStringList{u"OLD_T"_s}));

    Counts c;
    // With true as the fifth argument the index keeps its own name, clustering and options. It is
    // still renewed: it moves behind PLAIN, gets its key kind and counts as one update, not as a
    // deletion and a creation.
    UpdatePrimaryKeyIndex(t, c.Created, c.Deleted, u"PK_%table%"_s, true, c.Updated);
    EXPECT_EQ(c, (Counts{0, 0, 1}));
    EXPECT_EQ(IndexNames(t), (QStringList{u"PLAIN"_s, u"OLD_T"_s}));
    TCRVIndex* renewed = t->GetIndex(1);
    EXPECT_EQ(renewed->KeyKind, ikPrimaryKey);
    EXPECT_EQ(renewed->Clustering, u"CLUSTERED"_s);
    EXPECT_EQ(renewed->IndexOptions, u"opt"_s);

    // With false the name comes from the template, PK_%table% giving PK_T for table T, and the
    // clustering is dropped.
    UpdatePrimaryKeyIndex(t, c.Created, c.Deleted, u"PK_%table%"_s, false, c.Updated);
    EXPECT_EQ(c, (Counts{0, 0, 2}));
    EXPECT_EQ(IndexNames(t), (QStringList{u"PLAIN"_s, u"PK_T"_s}));
    EXPECT_TRUE(t->GetIndex(1)->Clustering.isEmpty());

    // A key that was emptied loses its index, counted as deleted, and gets none.
    Find(t, u"ID"_s)->SetPrimaryKey(false);
    UpdatePrimaryKeyIndex(t, c.Created, c.Deleted, u"PK_%table%"_s, false, c.Updated);
    EXPECT_EQ(c, (Counts{0, 1, 2}));
    EXPECT_EQ(IndexNames(t), (QStringList{u"PLAIN"_s}));

    TCRVEntity* fresh = Entity(u"F"_s, {u"ID"_s}, {u"ID"_s});
    // A key that has no index yet gets one, so the created count goes from 0 to 1 while the other
    // two stay.
    UpdatePrimaryKeyIndex(fresh, c.Created, c.Deleted, u"PK_%table%"_s, false, c.Updated);
    EXPECT_EQ(c, (Counts{1, 1, 2}));
    EXPECT_EQ(DeletePrimaryKeyIndexes(fresh), 1);
}

TEST_F(KeyIndexTest, ForeignKeyIndexesAndTheirNames)
{
    TCRVEntity* parent = Entity(u"Customers"_s, {u"ID"_s}, {u"ID"_s});
    parent->Abbreviation = u"CU"_s;
    TCRVEntity* t = Entity(u"Orders"_s, {u"NO"_s}, {u"NO"_s});
    // Relate also gives Orders the parent's key column ID, which the indexes below are put on.
    TCRVRelationship* r = Relate(parent, t, rtNonIdentifying);
    TCRVIndex* plain = AddIndexOn(t, u"FKI"_s, {Find(t, u"ID"_s)});
    TCRVIndex* unique = AddIndexOn(t, u"UQ"_s, {Find(t, u"ID"_s)}, u"UNIQUE"_s);
    QList<TCRVIndex*> found;
    // Uniqueness decides between the two indexes on the same foreign-key column: the plain one
    // serves the foreign key, the unique one is a candidate for an alternate key.
    GetForeignKeyIndexes(t, found);
    EXPECT_EQ(found, (QList<TCRVIndex*>{plain}));
    found.clear();
    GetAlternateKeyIndexCandidates(t, found);
    EXPECT_EQ(found, (QList<TCRVIndex*>{unique}));

    Counts c;
    // The parent's name and abbreviation are put into the name template at once, while %counter%
    // stays in it as a placeholder.
    UpdateForeignKeyIndexes(t, c.Created, c.Deleted, u"IX_%parenttablename%_%parentabb%_%counter%"_s, false,
                            c.Updated);
    EXPECT_EQ(c, (Counts{0, 0, 1}));
    TCRVIndex* renewed = t->GetIndex(t->Indexes.Count() - 1);
    EXPECT_EQ(renewed->KeyKind, ikForeignKey);
    // The renewed index records its relationship, which ties it to that relationship and not just
    // to the column.
    EXPECT_EQ(renewed->RelationshipID, r->ID());
    EXPECT_EQ(renewed->NameTemplate(), u"IX_Customers_CU_%counter%"_s);

    QString name;
    // Placeholders match in any letter case, and the two abbreviations side by side give CU once,
    // not twice.
    ExpandForeignKeyIndexName(renewed, r->FKConstraint.get(), u"X_%PARENTTABLEABBREVIATION%%parentabb%"_s,
                              name);
    EXPECT_EQ(name, u"X_CU"_s);
    // A template without placeholders comes back unchanged.
    ExpandForeignKeyIndexName(unique, r->FKConstraint.get(), u"plain"_s, name);
    EXPECT_EQ(name, u"plain"_s);
    // No column of the index is a foreign-key attribute: the parent placeholders go.
    ExpandForeignKeyIndexName(AddIndexOn(t, u"N"_s, {Find(t, u"NO"_s)}), r->FKConstraint.get(),
                              u"IX_%parenttablename%_%counter%"_s, name);
    EXPECT_EQ(name, u"IX__%counter%"_s);

    // An index made for a relationship that is gone is removed.
    Dict->DeleteObject(r);
    UpdateForeignKeyIndexes(t, c.Created, c.Deleted, u"IX"_s, false, c.Updated);
    EXPECT_EQ(c, (Counts{0, 1, 1}));
    found.clear();
    t->CollectIndexesOfKind(ikForeignKey, found);
    EXPECT_TRUE(found.isEmpty());

    // A name made from a parent kept between double quotes keeps them, so that the naming case
    // leaves it apart; the abbreviation is no name of the parent.
    TCRVEntity* quoted = Entity(u"\"CUSTOMERS\""_s, {u"QID"_s}, {u"QID"_s});
    TCRVRelationship* q = Relate(quoted, t, rtNonIdentifying);
    TCRVIndex* onQuoted = AddIndexOn(t, u"Q"_s, {Find(t, u"QID"_s)});
    // The quotes of the parent go around the whole name, even for the placeholder that asks for
    // the unquoted form. The parent has no abbreviation, so %parentabb% leaves nothing behind, and
    // no quotes are added.
    const std::pair<QString, QString> quotedCases[] = {
        {u"IX_%parenttablename%_%counter%"_s, u"\"IX_CUSTOMERS_%counter%\""_s},
        {u"IX_%parent%"_s, u"\"IX_CUSTOMERS\""_s},
        {u"IX_%parentnonquotedsimpletablename%"_s, u"\"IX_CUSTOMERS\""_s},
        {u"IX_%parentabb%"_s, u"IX_"_s},
    };
    for (const auto& [nameTemplate, expected] : quotedCases) {
        ExpandForeignKeyIndexName(onQuoted, q->FKConstraint.get(), nameTemplate, name);
        EXPECT_EQ(name, expected) << nameTemplate.toStdString();
    }
}

TEST_F(KeyIndexTest, AlternateKeyIndexesFollowParentKeysThatAreNoPrimaryKey)
{
    TCRVEntity* parent = Entity(u"P"_s, {u"ID"_s, u"CODE"_s}, {u"ID"_s});
    TCRVEntity* child = Entity(u"C"_s, {u"CID"_s, u"PCODE"_s}, {u"CID"_s});
    TCRVEntity* other = Entity(u"O"_s, {u"OID"_s}, {u"OID"_s});
    // This relationship refers to the primary key of P, so P needs no further index and the counts
    // stay at zero.
    Relate(parent, other, rtNonIdentifying);
    Counts c;
    UpdateAlternateKeyIndexes(parent, c.Created, c.Deleted, u"AK_%table%"_s, false, c.Updated);
    EXPECT_EQ(c, Counts{});
    EXPECT_EQ(parent->Indexes.Count(), 0);

    // Passing false leaves the columns unpaired, so that CODE, which is not in the primary key,
    // can be paired with PCODE by hand. Only then does P need a unique index on CODE, named AK_P
    // after the template.
    TCRVRelationship* r = Relate(parent, child, rtNonIdentifying, false);
    r->AddPair(Find(parent, u"CODE"_s)->ID(), Find(child, u"PCODE"_s)->ID());
    UpdateAlternateKeyIndexes(parent, c.Created, c.Deleted, u"AK_%table%"_s, false, c.Updated);
    EXPECT_EQ(c, (Counts{1, 0, 0}));
    ASSERT_EQ(parent->Indexes.Count(), 1);
    TCRVIndex* ak = parent->GetIndex(0);
    EXPECT_EQ(ak->IndexType, u"UNIQUE"_s);
    EXPECT_EQ(ak->KeyKind, ikAlternateKey);
    EXPECT_EQ(ak->GetName(), u"AK_P"_s);
    QList<TCRVIndex*> found;
    GetAlternateKeyIndexesOfRelationship(parent, r->FKConstraint.get(), found);
    EXPECT_EQ(found, (QList<TCRVIndex*>{ak}));
    EXPECT_EQ(DeleteAlternateKeyIndexes(parent), 1);
    // Without a constraint there is nothing to index, and the result is null.
    EXPECT_EQ(CreateAlternateKeyIndex(parent, nullptr), nullptr);
}

TEST_F(KeyIndexTest, DeletingIndexesByKind)
{
    TCRVEntity* parent = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* t = Entity(u"T"_s, {u"NO"_s, u"X"_s}, {u"NO"_s});
    Relate(parent, t, rtNonIdentifying);
    // One index for each way of being recognised: unique on the key, plain on the foreign-key
    // column ID, unique and plain on X, and one on X that counts as a foreign-key index only
    // through its key kind.
    AddIndexOn(t, u"PKI"_s, {Find(t, u"NO"_s)}, u"UNIQUE"_s);
    AddIndexOn(t, u"FKI"_s, {Find(t, u"ID"_s)});
    AddIndexOn(t, u"UX"_s, {Find(t, u"X"_s)}, u"UNIQUE"_s);
    AddIndexOn(t, u"NX"_s, {Find(t, u"X"_s)});
    AddIndexOn(t, u"MADE"_s, {Find(t, u"X"_s)})->KeyKind = ikForeignKey;

    // Only NX goes, as it is neither unique, nor on a key column, nor marked with a key kind.
    DeleteNormalIndexes(t);
    EXPECT_EQ(IndexNames(t), (QStringList{u"PKI"_s, u"FKI"_s, u"UX"_s, u"MADE"_s}));
    // The two are FKI, recognised by its column, and MADE, recognised by its kind. PKI goes next,
    // which leaves UX as the one index for the last call.
    EXPECT_EQ(DeleteForeignKeyIndexes(t), 2);
    EXPECT_EQ(DeletePrimaryKeyIndexes(t), 1);
    EXPECT_EQ(DeleteAlternateKeyIndexes(t), 1);
    EXPECT_EQ(t->Indexes.Count(), 0);
}

} // namespace
