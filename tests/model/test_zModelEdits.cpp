/*
 * Checks the edits that run over a whole data dictionary: changing the case of names, listing,
 * renaming and clearing schemas, appending the objects of another dictionary and marking the
 * differences between two. The tests build a small model in Dict, call one such edit and then look
 * at the objects deep inside it, since the point is how far an edit reaches and what it leaves
 * alone.
 */
#include "ScriptTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zSequence.h"

#include "foundation/zStringUtils.h"

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to DictTest and only gives these tests a name of their own; GoogleTest makes a new
// fixture object for each test.
class ModelEditsTest : public DictTest
{
};

TEST_F(ModelEditsTest, NameCaseReachesChildrenAndTemplates)
{
    TCRVEntity* t = Entity(u"Orders"_s, {u"OrderNo"_s}, {u"OrderNo"_s});
    t->PKConstraint->SetNameTemplate(u"Pk_%table%"_s);
    TCRVAttribute* a = Find(t, u"OrderNo"_s);
    a->CheckRule->SetNameTemplate(u"Ck_%column%"_s);
    AddIndexOn(t, u"Ix_%table%"_s, {a});
    auto* trigger = static_cast<TCRVCodeObject*>(t->AddChildObject(ClassOf<TCRVTrigger>(), false));
    trigger->SetName(u"Trg_Orders"_s);
    TCRVRelationship* r = Relate(Entity(u"Customers"_s, {u"Id"_s}, {u"Id"_s}), t, rtNonIdentifying);
    r->FKConstraint->SetNameTemplate(u"Fk_%relname%"_s);

    // Templates are changed as a whole, placeholders included, which works because placeholders
    // are matched in any letter case. The relationship's own template, which this test does not
    // set, is raised as well.
    Dict->ChangeNameCase(ncUpperCase);
    EXPECT_EQ(t->GetName(), u"ORDERS"_s);
    EXPECT_EQ(a->GetName(), u"ORDERNO"_s);
    EXPECT_EQ(a->CheckRule->NameTemplate(), u"CK_%COLUMN%"_s);
    EXPECT_EQ(t->PKConstraint->NameTemplate(), u"PK_%TABLE%"_s);
    EXPECT_EQ(t->GetIndex(0)->NameTemplate(), u"IX_%TABLE%"_s);
    EXPECT_EQ(trigger->GetName(), u"TRG_ORDERS"_s);
    EXPECT_EQ(r->NameTemplate(), u"%PARENT%_%CHILD%"_s);
    EXPECT_EQ(r->FKConstraint->NameTemplate(), u"FK_%RELNAME%"_s);

    // Mixed case leaves names as they stand; the spelling from before the change to upper case
    // cannot be recovered.
    Dict->ChangeNameCase(ncMixedCase);
    EXPECT_EQ(a->GetName(), u"ORDERNO"_s);
}

// A column's rules are made when first written to; the name cases do not make them.
TEST_F(ModelEditsTest, NameCasesLeaveColumnRulesThatAreAbsentUnmade)
{
    TCRVEntity* t = Entity(u"Orders"_s, {u"OrderNo"_s, u"Note"_s}, {u"OrderNo"_s});
    TCRVAttribute* a = Find(t, u"OrderNo"_s);
    a->CheckRule->SetNameTemplate(u"Ck_%column%"_s);
    TCRVAttribute* note = Find(t, u"Note"_s);
    // Setting the format directly changes no names. Note does not fit upper case, so the next call
    // puts it between double quotes, which keep its spelling.
    Dict->DatabaseSettings->internaltextformat = ncUpperCase;
    Dict->KeepNamesOutsideNamingCase(nullptr);
    EXPECT_EQ(note->GetName(), u"\"Note\""_s);
    Dict->ChangeNameCase(ncUpperCase);
    // Find() gives the rule or null without making it, so the check does not itself create what it
    // looks for.
    EXPECT_EQ(a->CheckRule.Find()->NameTemplate(), u"CK_%COLUMN%"_s);
    for (const TCRVAttributeRule* rule : {&note->CheckRule, &note->NotNullRule, &note->DefaultRule})
        EXPECT_EQ(rule->Find(), nullptr);
}

TEST_F(ModelEditsTest, SchemasInObjectsAndInCode)
{
    TCRVEntity* a = Entity(u"A"_s);
    a->Schema = u"dbo"_s;
    Entity(u"B"_s)->Schema = u"sales"_s;
    Entity(u"C"_s)->Schema = u"dbo"_s;
    TCRVRelationship* r = Relate(a, Entity(u"D"_s), rtNonIdentifying, false);
    r->Schema = u"rel"_s;
    // The list already holds sales, so only dbo is added, and once although two entities use it.
    // The relationship's schema is not listed.
    QStringList schemas{u"sales"_s};
    Dict->GetSchemaNames(schemas);
    EXPECT_EQ(schemas, (QStringList{u"sales"_s, u"dbo"_s}));

    Dict->RenameSchema(u"dbo"_s, u"DBO"_s);
    EXPECT_EQ(a->Schema, u"DBO"_s);
    // Schemas are compared with their letter case: after the first renaming there is no dbo left,
    // and DBO stays.
    Dict->RenameSchema(u"dbo"_s, u"x"_s);
    EXPECT_EQ(a->Schema, u"DBO"_s);

    auto* v = Dict->AddNew<TCRVView>();
    // In code the schema is replaced in any letter case, after a blank, in square brackets or in
    // double quotes. The one at the very start of the text and the one after a tab stay as they
    // are.
    v->Code = u"dbo.Orders\r\nSELECT * FROM DBO.Orders JOIN [dbo].x ON (\"dbo\".y = 1)\r\n\tdbo.z"_s;
    Dict->ReplaceSchemaInCode(u"dbo"_s, u"crm"_s);
    EXPECT_EQ(v->Code,
              u"dbo.Orders\r\nSELECT * FROM crm.Orders JOIN [crm].x ON (\"crm\".y = 1)\r\n\tdbo.z"_s);

    // Clearing does reach the schema of the relationship.
    Dict->ClearSchemaNames();
    EXPECT_TRUE(a->Schema.isEmpty());
    EXPECT_TRUE(r->Schema.isEmpty());
}

TEST_F(ModelEditsTest, AppendedObjectsGetNewIdentifiersAndKeepTheirLinks)
{
    // Dict already holds an object, so the appended ones have to fit in beside it under
    // identifiers of their own.
    Entity(u"Existing"_s, {u"ID"_s}, {u"ID"_s});
    TCRVDataDictionary source;
    source.SetTargetDBMS(u"testsql"_s);
    auto* parent = source.AddNew<TCRVEntity>();
    parent->SetName(u"P"_s);
    static_cast<TCRVAttribute*>(parent->AddChildObject(ClassOf<TCRVAttribute>(), true))->SetPrimaryKey(true);
    auto* child = source.AddNew<TCRVEntity>();
    child->SetName(u"C"_s);
    auto* sequence = source.AddNew<TCRVSequence>();
    auto* relationship = source.AddNew<TCRVRelationship>();
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    relationship->AddMissingForeignKeys();
    auto* linked = static_cast<TCRVAttribute*>(child->AddChildObject(ClassOf<TCRVAttribute>(), true));
    // No domain of the source has the identifier 77, so the copy ends up with -1; the sequence
    // does exist, and the link to it has to move to its new identifier.
    linked->DomainID = 77;
    linked->SequenceID = sequence->ID();
    TCRVIndex* index = AddIndexOn(child, u"IX"_s, {linked});
    index->RelationshipID = relationship->ID();

    const int before = Dict->Count();
    // The four objects are the two entities, the sequence and the relationship. They arrive in
    // that order, so the relationship is the last item and the sequence the one before it.
    Dict->AppendObjectsWithNewIDs(source);
    ASSERT_EQ(Dict->Count(), before + 4);
    auto* copy = static_cast<TCRVRelationship*>(Dict->GetItem(Dict->Count() - 1));
    EXPECT_EQ(copy->GetParentEntity()->GetName(), u"P"_s);
    EXPECT_EQ(copy->GetChildEntity()->GetName(), u"C"_s);
    EXPECT_GT(copy->ID(), 1);
    auto* childCopy = static_cast<TCRVEntity*>(Dict->FindByID(copy->ChildObjectID));
    // The linked column was added after the foreign-key columns, so it is the last one in the copy
    // too.
    const TCRVAttribute* linkedCopy = childCopy->GetAttribute(childCopy->Attributes.Count() - 1);
    EXPECT_EQ(linkedCopy->DomainID, -1);
    EXPECT_EQ(linkedCopy->SequenceID, Dict->GetItem(Dict->Count() - 2)->ID());
    // Copies of indexes keep no relationship; the source's index follows the new identifier.
    EXPECT_EQ(index->RelationshipID, copy->ID());
    // The source itself is renumbered by the call, so its relationship now has the same identifier
    // as the copy.
    EXPECT_EQ(relationship->ID(), copy->ID());
}

TEST_F(ModelEditsTest, StatusAndComparisonFlags)
{
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"N"_s}, {u"ID"_s});
    auto* seq = Dict->AddNew<TCRVSequence>();
    auto* rule = Dict->AddNew<TCRVRule>();
    auto* view = Dict->AddNew<TCRVView>();
    TCRVRelationship* r = Relate(Entity(u"P"_s, {u"PID"_s}, {u"PID"_s}), t, rtNonIdentifying);
    t->ScriptState = 2;
    Find(t, u"ID"_s)->CommentState = 2;
    Dict->ResetObjectStatusFlags();
    EXPECT_EQ(t->ScriptState, 0);
    EXPECT_EQ(Find(t, u"ID"_s)->CommentState, 0);

    TCRVDataDictionary other;
    // An exact copy must give no differences, which guards the checks below against flags that are
    // set regardless.
    other.Assign(*Dict);
    Dict->MarkChangedObjects(other);
    for (TCRVNamedObject* item : Dict->Items()) {
        const auto* o = static_cast<TCRVDatabaseObject*>(item);
        EXPECT_FALSE(o->CompareChanged || o->CompareNew || o->CompareMissing) << qPrintable(o->GetName());
    }

    // Assign keeps the identifiers, so the counterpart of an object is found in the other
    // dictionary by the same number.
    auto* otherT = static_cast<TCRVEntity*>(other.FindByID(t->ID()));
    // A change in a column's type is reported on the entity, and on the entities of both
    // dictionaries.
    static_cast<TCRVAttribute*>(otherT->Attributes.FindByName(u"N"_s))->DataType->SetListName(u"INTEGER"_s);
    static_cast<TCRVSequence*>(other.FindByID(seq->ID()))->Increment = 5;
    static_cast<TCRVCodeObject*>(other.FindByID(rule->ID()))->Code = u"changed"_s;
    // A different delete rule alone does not mark the relationship as changed.
    static_cast<TCRVRelationship*>(other.FindByID(r->ID()))->DeleteRule = 2;
    static_cast<TCRVCodeObject*>(other.FindByID(view->ID()))->Schema = u"s"_s;
    auto* added = other.AddNew<TCRVSequence>();
    // The rule is gone from the other dictionary by the time of the comparison, so the one in Dict
    // is marked as missing. The added sequence exists only there and is marked as new on that
    // side.
    other.DeleteObject(other.FindByID(rule->ID()));
    Dict->MarkChangedObjects(other);
    EXPECT_TRUE(t->CompareChanged);
    EXPECT_TRUE(otherT->CompareChanged);
    EXPECT_TRUE(seq->CompareChanged);
    EXPECT_TRUE(view->CompareChanged);
    EXPECT_FALSE(r->CompareChanged);
    EXPECT_TRUE(added->CompareNew);
    EXPECT_TRUE(rule->CompareMissing);
    EXPECT_FALSE(t->CompareMissing);

    Dict->ClearCompareFlags();
    EXPECT_FALSE(t->CompareChanged || rule->CompareMissing);
}

} // namespace
