/*
 * Checks how objects of a target model get the identifiers of their counterparts in a reference
 * model, and how those without a counterpart are numbered above the reference. Most tests build
 * two models, rename parts of one, give the target other numbers with Renumber, run
 * MatchDataDictionaryIDs and look at the identifiers. Matching changes the target in place, so
 * pointers taken earlier still show the result. References held by key pairs, indexes, constraints
 * and domain links have to change along with the identifiers they name.
 */
#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/RichModel.h"

#include "foundation/zSettingsList.h"
#include "model/zERDUtils.h"

#include <gtest/gtest.h>

namespace {

// Gives every object of Model, and every attribute, index, trigger and constraint, another
// identifier, repairing the references, as a model read from elsewhere would number them.
void Renumber(TCRVDataDictionary& Model, qint32 Shift)
{
    const QList<TCRVNamedObject*> items = Model.Items();
    // Goes from the last object to the first, so that where identifiers rise along the list, a
    // shifted number does not land on one still in use. With a shift of 40, changing 1 to 41 first
    // would clash with an existing 41.
    for (int i = int(items.size()) - 1; i >= 0; --i)
        TCRVDataDictionaryIDMatcher::ChangeObjectID(items[i], items[i]->ID() + Shift);
    for (TCRVNamedObject* item : items) {
        auto* e = dynamic_cast<TCRVEntity*>(item);
        if (!e)
            continue;
        // Collected after the objects were renumbered, so the entity's new identifier finds them.
        // ChangeAttributeID gets both lists so that the key pairs in these relationships can
        // follow the attribute.
        QList<TCRVRelationship*> withParent, withChild;
        GetRelationshipsWithParent(e->ID(), &Model, withParent);
        GetRelationshipsWithChild(e->ID(), &Model, withChild);
        // The first attribute becomes 100, the second 99 and so on, whatever the shift is.
        const QList<TCRVNamedObject*> attributes = e->Attributes.Items();
        // Reversed, so the order of the numbers changes too.
        for (int i = 0; i < attributes.size(); ++i)
            TCRVDataDictionaryIDMatcher::ChangeAttributeID(static_cast<TCRVAttribute*>(attributes[i]),
                                                           100 - i, withParent, withChild);
        for (TCRVNamedObject* x : e->Indexes.Items())
            x->SetID(x->ID() + 50);
        // Identifiers were changed directly, so the counters for the next free number have to be
        // brought up to date here and for the model below.
        e->Attributes.RecalcLastID();
        e->Indexes.RecalcLastID();
    }
    Model.RecalcLastID();
}

class MatcherTest : public ::testing::Test
{
protected:
    // Both models are built the same way, so they agree in names and identifiers until a test
    // changes one.
    MatcherTest() : Reference(S("postgresql9"), true), Target(S("postgresql9"), true) {}
    TRichModel Reference;
    TRichModel Target;

    // Counts entries that are changed or found on one side only. Zero means the models agree,
    // including their properties.
    int PropertyDifferences()
    {
        TCRVDifferences d;
        TCRVSettingsList none;
        CompareDataDictionaries(Reference.Model, Target.Model, d, &none, nullptr, QString(), false, true,
                                false);
        return d.ChangedCount + d.LeftOnlyCount + d.RightOnlyCount;
    }
};

} // namespace

TEST_F(MatcherTest, ARenumberedCopyGetsTheReferenceIdentifiersBack)
{
    Renumber(Target.Model, 40);
    // Shows that renumbering really broke the agreement, so that the zero after matching means
    // something.
    ASSERT_GT(PropertyDifferences(), 5);
    MatchDataDictionaryIDs(Reference.Model, Target.Model, nullptr);
    EXPECT_EQ(PropertyDifferences(), 0);
    EXPECT_EQ(Target.CustomerOrders->ID(), Reference.CustomerOrders->ID());
    EXPECT_EQ(Target.Orders->GetAttribute(2)->ID(), Reference.Orders->GetAttribute(2)->ID());
    // Key pairs, index columns and the primary key follow the attributes.
    TCRVPair* pair = Target.CustomerOrders->GetPair(0);
    EXPECT_EQ(pair->KeyID, Target.Customer->GetAttribute(0)->ID());
    EXPECT_NE(Target.Orders->Attributes.FindByID(pair->ForeignKeyID), nullptr);
    // The constraint keeps attribute identifiers as text, hence the conversion. value(0) gives an
    // empty text for an empty list, so a lost key fails the check instead of crashing.
    EXPECT_EQ(Target.Customer->PKConstraint->AttributeIDs.value(0),
              QString::number(Target.Customer->GetAttribute(0)->ID()));
    EXPECT_EQ(Target.Orders->GetIndex(0)->GetColumn(0)->AttributeID,
              Target.Orders->Attributes.FindByName(S("OrderDate"))->ID());
    // Compared with the reference's domain, because the link must hold the number that the domain
    // received by matching.
    EXPECT_EQ(Target.Orders->GetAttribute(2)->GetDomainID(), Reference.Money->ID());
}

TEST_F(MatcherTest, UnmatchedObjectsAreNumberedAboveTheReference)
{
    for (TRichModel* m : {&Reference, &Target}) {
        // With the template off, the relationship keeps the same fixed name on both sides even
        // though Customer becomes Client in one. That name is what leads to the renamed entity.
        m->CustomerOrders->UsesNameTemplate = false;
        m->CustomerOrders->SetName(S("R_CustomerOrders"));
    }
    Target.Customer->SetName(S("Client"));
    Target.BigOrders->SetName(S("V_Large"));
    auto* extra = static_cast<TCRVAttribute*>(Target.Orders->AddChildObject(ClassOf<TCRVAttribute>(), false));
    extra->SetName(S("Extra"));
    extra->GetDataType()->SetListName(S("DATE"));
    Renumber(Target.Model, 7);
    // Brings LastID up to date, so that "last" is the number from which unmatched objects are
    // counted on.
    Reference.Model.RecalcLastID();
    const qint32 last = Reference.Model.LastID;
    MatchDataDictionaryIDs(Reference.Model, Target.Model, nullptr);
    // The renamed entity is found through the name of a relationship, the renamed view is not.
    EXPECT_EQ(Target.Customer->ID(), Reference.Customer->ID());
    EXPECT_EQ(Target.BigOrders->ID(), last + 1);
    EXPECT_EQ(Target.CustomerOrders->ID(), Reference.CustomerOrders->ID());
    EXPECT_GT(Target.Orders->Attributes.FindByName(S("Extra"))->ID(), Reference.Orders->Attributes.LastID);
    // Attributes are numbered within their entity, so the new one continues from the LastID of the
    // reference's Orders and not from that of the model.
    EXPECT_EQ(Target.Orders->Attributes.FindByName(S("Extra"))->ID(),
              Reference.Orders->Attributes.LastID + 1);
    EXPECT_EQ(Target.Model.LastID, last + 1);
    for (TCRVNamedObject* item : Target.Model.Items())
        EXPECT_TRUE(Reference.Model.FindByID(item->ID()) == nullptr || item->ID() <= last)
            << item->GetName().toStdString();
}

TEST_F(MatcherTest, ClassesNamesAndSchemas)
{
    TCRVDataDictionary reference;
    reference.SetTargetDBMS(S("postgresql9"));
    TCRVDataDictionary target;
    target.SetTargetDBMS(S("postgresql9"));
    // Added before the entity of the same name, so a search by name meets the domain first.
    auto* refDomain = reference.AddNew<TCRVDomain>();
    refDomain->SetName(S("ORDERS"));
    auto* refEntity = reference.AddNew<TCRVEntity>();
    refEntity->SetName(S("ORDERS"));
    refEntity->Schema = S("a");
    auto* refView = reference.AddNew<TCRVView>();
    refView->SetName(S("Lines"));
    refView->Schema = S("a");
    auto* tgtView = target.AddNew<TCRVEntity>(); // same name, other class
    tgtView->SetName(S("Lines"));
    tgtView->Schema = S("a");
    auto* tgtEntity = target.AddNew<TCRVEntity>();
    tgtEntity->SetName(S("ORDERS"));
    tgtEntity->Schema = S("b");
    reference.RecalcLastID();
    MatchDataDictionaryIDs(reference, target, nullptr);
    // Step by name looks only at the first reference object named ORDERS, the domain.
    EXPECT_GT(tgtEntity->ID(), reference.LastID);
    EXPECT_GT(tgtView->ID(), reference.LastID);
    // Neither target object found a counterpart, so they took the next two numbers.
    EXPECT_EQ(target.LastID, reference.LastID + 2);

    // With the domain gone, the entity is the first ORDERS, and the schemas "a" and "b" alone
    // decide. The target keeps its numbers from the previous run and is matched again.
    reference.DeleteObject(refDomain);
    TCRVStringMappingList mappings;
    mappings.Add(S("a"), S("c"));
    MatchDataDictionaryIDs(reference, target, &mappings);
    EXPECT_NE(tgtEntity->ID(), refEntity->ID()); // "a" is mapped to "c" only
    mappings.Clear();
    // Now "a" stands for "B", which fits the target's "b", so schema names are compared without
    // regard to case.
    mappings.Add(S("a"), S("B"));
    MatchDataDictionaryIDs(reference, target, &mappings);
    EXPECT_EQ(tgtEntity->ID(), refEntity->ID());
}

TEST_F(MatcherTest, EntitiesWithTenEqualAttributes)
{
    // Tries both sides of the limit: with the entity renamed, nine equal attributes are too few to
    // recognise it and ten are enough.
    for (int count : {9, 10}) {
        TCRVDataDictionary reference, target;
        reference.SetTargetDBMS(S("postgresql9"));
        target.SetTargetDBMS(S("postgresql9"));
        for (TCRVDataDictionary* model : {&reference, &target}) {
            auto* e = model->AddNew<TCRVEntity>();
            // Different names keep the match by name from succeeding, so the attributes have to
            // decide.
            e->SetName(model == &reference ? S("Old") : S("New"));
            for (int i = 0; i < count; ++i) {
                auto* a = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), false));
                a->SetName(QStringLiteral("C%1").arg(i));
                a->GetDataType()->SetListName(S("INTEGER"));
            }
        }
        reference.AddNew<TCRVView>()->SetName(S("pad"));
        MatchDataDictionaryIDs(reference, target, nullptr);
        const bool matched = target.GetItem(0)->ID() == reference.GetItem(0)->ID();
        EXPECT_EQ(matched, count == 10) << count;
    }
}

TEST_F(MatcherTest, EmptySides)
{
    TCRVDataDictionary empty;
    empty.SetTargetDBMS(S("postgresql9"));
    // The model has no objects, but numbering still continues from its LastID: the target's first
    // object gets 8 and the second 9.
    empty.LastID = 7;
    const qint32 first = Target.Model.GetItem(0)->ID();
    MatchDataDictionaryIDs(empty, Target.Model, nullptr);
    EXPECT_EQ(Target.Model.GetItem(0)->ID(), 8);
    EXPECT_NE(first, 8);
    EXPECT_EQ(Target.Model.GetItem(1)->ID(), 9);
    // Connections still join the same entities.
    EXPECT_EQ(Target.CustomerOrders->GetParentEntity(), Target.Customer);
    EXPECT_EQ(Target.CustomerOrders->GetChildEntity(), Target.Orders);
    // The other way round there is nothing to number, and the call must leave the target empty.
    MatchDataDictionaryIDs(Reference.Model, empty, nullptr);
    EXPECT_EQ(empty.Count(), 0);
}

TEST_F(MatcherTest, RenamedAttributesAreFoundByTheirRulesIndexesAndPlaces)
{
    // Reference: Orders (OrderId, OrderDate, Total, CustomerId). The target calls every
    // non-key column otherwise; each is found by a different sign.
    auto* orders = Target.Orders;
    // Fetched under the old names before anything is renamed. The pointers stay usable through
    // renaming, moving and matching.
    auto* date = static_cast<TCRVAttribute*>(orders->Attributes.FindByName(S("OrderDate")));
    auto* rating = static_cast<TCRVAttribute*>(Target.Customer->Attributes.FindByName(S("Rating")));
    auto* refDate = static_cast<TCRVAttribute*>(Reference.Orders->Attributes.FindByName(S("OrderDate")));
    auto* refRating = static_cast<TCRVAttribute*>(Reference.Customer->Attributes.FindByName(S("Rating")));
    // Found by its index: IDX_Orders_Date holds it at the same place.
    date->SetName(S("Placed"));
    // Found by its check rule: same name and expression.
    refRating->CheckRule->SetName(S("CK_Rating"));
    // Differs from the reference's rule name in letter case only, which must not prevent the
    // match.
    rating->CheckRule->SetName(S("ck_rating"));
    rating->SetCheckValue(S("RATING >= 0"));
    rating->SetName(S("Score"));
    // Not at its old place, so only the rule can find it.
    auto& columns = Target.Customer->Attributes;
    columns.Move(columns.IndexOf(rating), columns.Count() - 1);
    // Taken from the reference before matching, as the values the renamed attributes are expected
    // to receive.
    const qint32 dateID = refDate->ID();
    const qint32 ratingID = refRating->ID();
    Renumber(Target.Model, 9);
    MatchDataDictionaryIDs(Reference.Model, Target.Model, nullptr);
    EXPECT_EQ(orders->Attributes.FindByName(S("Placed"))->ID(), dateID);
    EXPECT_EQ(columns.FindByName(S("Score"))->ID(), ratingID);
    // The index column must name the attribute by its new number, or the index would lose its
    // column.
    EXPECT_EQ(orders->GetIndex(0)->GetColumn(0)->AttributeID, dateID);

    // By place and type, when neither side's column is in an index.
    TRichModel reference(S("postgresql9"), true), target(S("postgresql9"), true);
    auto* line = target.OrderLine;
    static_cast<TCRVAttribute*>(line->Attributes.FindByName(S("Quantity")))->SetName(S("Count"));
    // Clears the name of the not-null rule, so that the rule cannot give the column away and place
    // and type are left to find it.
    static_cast<TCRVAttribute*>(line->Attributes.FindByName(S("Count")))->NotNullRule->SetName(QString());
    const qint32 quantityID = reference.OrderLine->Attributes.FindByName(S("Quantity"))->ID();
    Renumber(target.Model, 3);
    MatchDataDictionaryIDs(reference.Model, target.Model, nullptr);
    EXPECT_EQ(line->Attributes.FindByName(S("Count"))->ID(), quantityID);
}
