/*
 * Renumbers a target data dictionary so that objects corresponding to ones in a reference
 * dictionary carry the same identifiers. Execute first raises all target identifiers above both
 * number ranges, so that from then on a reference identifier found in the target means a match
 * already made. Passes from strict to loose then pair objects by name, by relationship and by
 * attribute list, after which the children of matched entities and finally the relationships are
 * paired. RenumberRest gives what is left numbers following the reference's last one. Each change
 * of an identifier also rewrites the fields that refer to it, through the index built by
 * IndexTarget for dictionary objects and through ChangeAttributeID and SetChildID for children.
 */
#include "compare/zIDMatcher.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zSequence.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QSet>

#include <algorithm>

namespace {

// Compares the identity of the class descriptions, not their content, so an object of a derived
// class does not equal one of its base class.
bool SameClass(const TCRVNamedObject* A, const TCRVNamedObject* B)
{
    return &A->ClassType() == &B->ClassType();
}

// Objects that are not database objects have no qualified name here and are keyed by their bare
// name.
QString PlainQualifiedName(const TCRVNamedObject* Object)
{
    const auto* o = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return o ? o->GetPlainQualifiedName() : Object->GetName();
}

// The first object of each upper-cased key, as a scan in list order would find it.
template <class Key> QHash<QString, TCRVNamedObject*> FirstByKey(const TCRVNamedObjectsList& List, Key KeyOf)
{
    QHash<QString, TCRVNamedObject*> result;
    for (TCRVNamedObject* item : List.Items())
        if (const QString key = KeyOf(item).toUpper(); !result.contains(key))
            result.insert(key, item);
    return result;
}

QString SchemaOf(const TCRVNamedObject* Object)
{
    const auto* o = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return o ? o->Schema.Get() : QString();
}

// A trigger's identifier is also kept by the attributes that number through it.
void SetChildID(TCRVEntity* Entity, TCRVNamedObject* Child, qint32 NewID)
{
    // Read before SetID overwrites it, since the attributes below are found by the old number.
    const qint32 old = Child->ID();
    Child->SetID(NewID);
    if (dynamic_cast<TCRVTrigger*>(Child))
        for (TCRVNamedObject* item : Entity->Attributes.Items())
            if (auto* a = static_cast<TCRVAttribute*>(item); a->TriggerID == old)
                a->TriggerID = NewID;
}

// Scans the whole list and so works in any order, which matters while children are being
// renumbered and their list is not sorted by identifier.
bool ListHasID(const TCRVNamedObjectsList& List, qint32 ID)
{
    for (const TCRVNamedObject* item : List.Items())
        if (item->ID() == ID)
            return true;
    return false;
}

} // namespace

// IgnoreCase governs only comparisons made here; the name keys of FirstByKey are upper-cased
// whatever its value.
bool TCRVDataDictionaryIDMatcher::NamesEqual(const QString& A, const QString& B) const
{
    return A.compare(B, IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// A reference schema without a mapping accepts every target schema. With dbo mapped to sales, an
// object of dbo matches one in Sales but not one in hr, while an unmapped app matches both. If a
// schema is mapped twice, the later row wins, as the loop runs to the end.
bool TCRVDataDictionaryIDMatcher::SchemasMatch(const QString& ReferenceSchema,
                                               const QString& TargetSchema) const
{
    QString mapped;
    bool found = false;
    for (int i = 0; i < SchemaMappings.Count(); ++i)
        if (SchemaMappings.Left[i].toUpper() == ReferenceSchema.toUpper()) {
            mapped = SchemaMappings.Right[i];
            found = true;
        }
    return !found || mapped.toUpper() == TargetSchema.toUpper();
}

// Gives -1 for an empty list. Callers in this class check for that first, because the result
// enters their offset.
qint32 TCRVDataDictionaryIDMatcher::LowestObjectID(const TCRVNamedObjectsList& List)
{
    if (List.Count() == 0)
        return -1;
    qint32 low = List.GetItem(0)->ID();
    for (const TCRVNamedObject* item : List.Items())
        low = std::min(low, item->ID());
    return low;
}

// Changes one identifier and finds the references by scanning the owning dictionary, so it needs
// no index from IndexTarget and does not update one either. During Execute the change has to go
// through SetTargetID instead, which keeps the index and the count of used identifiers in step.
void TCRVDataDictionaryIDMatcher::ChangeObjectID(TCRVNamedObject* Object, qint32 NewID)
{
    const qint32 old = Object->ID();
    Object->SetID(NewID);
    // Without an owning dictionary there is nothing to search, so only the object's own number
    // changes.
    auto* dictionary = dynamic_cast<TCRVDataDictionary*>(Object->Owner);
    if (!dictionary || old == NewID)
        return;
    // Connections may end at any kind (views, subcategories), and any object may stand for
    // another; all of them follow the object.
    for (TCRVNamedObject* item : dictionary->Items()) {
        if (auto* c = dynamic_cast<TCRVConnection*>(item)) {
            if (c->ChildObjectID == old)
                c->SetChildObjectID(NewID);
            if (c->ParentObjectID == old)
                c->SetParentObjectID(NewID);
        }
        if (item->AOID == old)
            item->AOID = NewID;
    }
    const bool domain = dynamic_cast<TCRVDomain*>(Object) != nullptr;
    const bool sequence = dynamic_cast<TCRVSequence*>(Object) != nullptr;
    const bool relationship = dynamic_cast<TCRVRelationship*>(Object) != nullptr;
    // Only these three kinds are referred to from inside entities: domains and sequences by
    // attributes, relationships by indexes.
    if (!domain && !sequence && !relationship)
        return;
    for (TCRVNamedObject* item : dictionary->Items()) {
        auto* entity = dynamic_cast<TCRVEntity*>(item);
        if (!entity)
            continue;
        if (relationship) {
            for (TCRVNamedObject* x : entity->Indexes.Items())
                if (auto* index = static_cast<TCRVIndex*>(x); index->RelationshipID == old)
                    index->RelationshipID = NewID;
            continue;
        }
        for (TCRVNamedObject* x : entity->Attributes.Items()) {
            auto* a = static_cast<TCRVAttribute*>(x);
            if (domain && a->DomainID == old)
                a->SetDomainID(NewID);
            if (sequence && a->SequenceID == old)
                a->SetSequenceID(NewID);
        }
    }
}

// Gives an attribute a new identifier and carries it to the relationship pairs, index columns and
// constraints that name it. Attribute numbers are matched entity by entity and can repeat in
// another entity, so both lists must hold only relationships of the attribute's own entity. Where
// that entity is the child the pair's ForeignKeyID is meant, where it is the parent the KeyID; a
// relationship of an entity with itself belongs in both lists.
void TCRVDataDictionaryIDMatcher::ChangeAttributeID(TCRVAttribute* Attribute, qint32 NewID,
                                                    const QList<TCRVRelationship*>& RelationshipsWithParent,
                                                    const QList<TCRVRelationship*>& RelationshipsWithChild)
{
    const qint32 old = Attribute->ID();
    Attribute->SetID(NewID);
    if (old == NewID)
        return;
    for (TCRVRelationship* r : RelationshipsWithChild)
        for (int i = 0; i < r->PairCount(); ++i)
            if (r->GetPair(i)->ForeignKeyID == old)
                r->GetPair(i)->ForeignKeyID = NewID;
    for (TCRVRelationship* r : RelationshipsWithParent)
        for (int i = 0; i < r->PairCount(); ++i)
            if (r->GetPair(i)->KeyID == old)
                r->GetPair(i)->KeyID = NewID;
    TCRVEntity* entity = Attribute->GetEntity();
    if (!entity)
        return;
    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TCRVIndex* index = entity->GetIndex(i);
        for (int c = 0; c < index->ColumnCount(); ++c)
            if (index->GetColumn(c)->AttributeID == old)
                index->GetColumn(c)->AttributeID = NewID;
    }
    // Constraints keep their attribute identifiers as text, so the old and new numbers are
    // compared and stored in decimal form.
    const QString oldText = QString::number(old);
    const QString newText = QString::number(NewID);
    const auto repair = [&](TCRVConstraint* Constraint) {
        for (QString& id : Constraint->AttributeIDs)
            if (id == oldText)
                id = newText;
    };
    repair(entity->PKConstraint.get());
    // Table checks list the attributes they mention too.
    for (int i = 0; i < entity->Constraints.Count(); ++i)
        repair(entity->GetConstraint(i));
}

// True if each key pair of the reference relationship also occurs in the target one, in whatever
// order: (1,4),(2,5) matches (2,5),(1,4). A reference without pairs passes at once. The pairs are
// compared by attribute identifier, so this means something only after the attributes of both end
// entities were matched.
bool TCRVDataDictionaryIDMatcher::RelationshipKeysMatch(const TCRVRelationship* TargetRelationship,
                                                        const TCRVRelationship* ReferenceRelationship)
{
    bool all = true;
    for (int i = 0; i < ReferenceRelationship->PairCount() && all; ++i) {
        const TCRVPair* p = ReferenceRelationship->GetPair(i);
        bool found = false;
        for (int j = 0; j < TargetRelationship->PairCount() && !found; ++j)
            found = TargetRelationship->GetPair(j)->KeyID == p->KeyID &&
                    TargetRelationship->GetPair(j)->ForeignKeyID == p->ForeignKeyID;
        all = found;
    }
    if (all)
        return true;
    // With differing pairs, equal names of the foreign key constraints still count. Two missing or
    // empty names do not, or unnamed constraints would all match each other.
    const QString a =
        TargetRelationship->FKConstraint ? TargetRelationship->FKConstraint->GetName() : QString();
    const QString b =
        ReferenceRelationship->FKConstraint ? ReferenceRelationship->FKConstraint->GetName() : QString();
    return !a.isEmpty() && !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Records who refers to which target identifier, so that SetTargetID need not scan the dictionary
// for each change. It has to run after the used identifiers were counted, as it drops references
// to numbers that no target object has, and before the first renumbering, as it keys them by the
// current numbers.
void TCRVDataDictionaryIDMatcher::IndexTarget()
{
    m_References.clear();
    m_Ends.clear();
    m_TargetRelationships.clear();
    m_WithParent.clear();
    m_WithChild.clear();
    // Kind tells SetTargetID which field of Holder to rewrite.
    const auto add = [&](qint32 ID, TReference::TKind Kind, void* Holder) {
        if (TargetHasID(ID))
            m_References[ID].append({Kind, Holder});
    };
    for (TCRVNamedObject* item : Target->Items()) {
        if (auto* c = dynamic_cast<TCRVConnection*>(item)) {
            add(c->ChildObjectID, TReference::rkChild, c);
            add(c->ParentObjectID, TReference::rkParent, c);
        }
        if (item->AOID >= 0)
            add(item->AOID, TReference::rkStandIn, item);
        if (auto* r = dynamic_cast<TCRVRelationship*>(item)) {
            // The end entities are resolved once and kept as pointers, which stay right while the
            // identifiers change. An end may be null, so users of m_Ends test both.
            m_Ends.insert(r, {r->GetParentEntity(), r->GetChildEntity()});
            m_TargetRelationships.append(r);
            m_WithParent[r->GetParentEntity()].append(r);
            m_WithChild[r->GetChildEntity()].append(r);
        }
        if (auto* e = dynamic_cast<TCRVEntity*>(item)) {
            for (TCRVNamedObject* x : e->Attributes.Items()) {
                auto* a = static_cast<TCRVAttribute*>(x);
                add(a->DomainID, TReference::rkDomain, a);
                add(a->SequenceID, TReference::rkSequence, a);
            }
            for (TCRVNamedObject* x : e->Indexes.Items())
                add(static_cast<TCRVIndex*>(x)->RelationshipID, TReference::rkIndex, x);
        }
    }
}

// Moves one target object to NewID together with everything that refers to it. If table 5 becomes
// 105, a connection with child 5 is set to 105 and its entry is filed under 105, so a later move
// from 105 to 3 finds it again.
void TCRVDataDictionaryIDMatcher::SetTargetID(TCRVNamedObject* Object, qint32 NewID)
{
    const qint32 old = Object->ID();
    if (old == NewID)
        return;
    // The count says how many objects hold a number. The entry goes away at zero, so that the
    // number reads as unused again.
    if (--m_TargetIDs[old] <= 0)
        m_TargetIDs.remove(old);
    Object->SetID(NewID);
    ++m_TargetIDs[NewID];
    const QList<TReference> references = m_References.take(old);
    for (const TReference& r : references) {
        switch (r.Kind) {
        case TReference::rkChild:
            static_cast<TCRVConnection*>(r.Holder)->SetChildObjectID(NewID);
            break;
        case TReference::rkParent:
            static_cast<TCRVConnection*>(r.Holder)->SetParentObjectID(NewID);
            break;
        case TReference::rkStandIn:
            static_cast<TCRVNamedObject*>(r.Holder)->AOID = NewID;
            break;
        case TReference::rkDomain:
            static_cast<TCRVAttribute*>(r.Holder)->SetDomainID(NewID);
            break;
        case TReference::rkSequence:
            static_cast<TCRVAttribute*>(r.Holder)->SetSequenceID(NewID);
            break;
        case TReference::rkIndex:
            static_cast<TCRVIndex*>(r.Holder)->RelationshipID = NewID;
            break;
        }
    }
    // Appended, not assigned, because NewID may already have references of its own in the index.
    if (!references.isEmpty())
        m_References[NewID].append(references);
}

void TCRVDataDictionaryIDMatcher::RelationshipsOfEntity(const TCRVEntity* Entity,
                                                        QList<TCRVRelationship*>& WithParent,
                                                        QList<TCRVRelationship*>& WithChild) const
{
    WithParent = m_WithParent.value(Entity);
    WithChild = m_WithChild.value(Entity);
}

// Null when the identifier is unknown in the reference or belongs to something other than an
// entity.
TCRVEntity* TCRVDataDictionaryIDMatcher::ReferenceEntity(qint32 ID) const
{
    return dynamic_cast<TCRVEntity*>(m_ReferenceByID.value(ID));
}

void TCRVDataDictionaryIDMatcher::Match(TCRVNamedObject* Object, qint32 NewID)
{
    // An entity moved again by a later candidate stays one entry of the list.
    if (!m_Matched.contains(Object)) {
        m_Matched.insert(Object);
        MatchedObjects.append(Object);
    }
    SetTargetID(Object, NewID);
}

bool TCRVDataDictionaryIDMatcher::IsMatched(const TCRVNamedObject* Object) const
{
    return m_Matched.contains(Object);
}

// The strictest pass: equal qualified name, case ignored, and equal class. Relationships are left
// to MatchRelationships, which needs their end entities matched first.
void TCRVDataDictionaryIDMatcher::MatchByQualifiedName()
{
    const auto byName = FirstByKey(*Reference, PlainQualifiedName);
    for (TCRVNamedObject* t : Target->Items()) {
        if (dynamic_cast<TCRVRelationship*>(t) || IsMatched(t))
            continue;
        TCRVNamedObject* r = byName.value(PlainQualifiedName(t).toUpper());
        // All target numbers were raised above the reference's range, so a reference number
        // present in the target is already given away. The test keeps two target objects from
        // sharing it.
        if (r && SameClass(r, t) && !TargetHasID(r->ID()))
            Match(t, r->ID());
    }
}

// Takes up what the qualified names left over, such as dbo.Orders in the reference and
// sales.Orders in the target. Only the bare names must agree, provided that SchemasMatch accepts
// the two schemas.
void TCRVDataDictionaryIDMatcher::MatchByNameInSchemas()
{
    const auto byName = FirstByKey(*Reference, [](const TCRVNamedObject* O) { return O->GetName(); });
    for (TCRVNamedObject* t : Target->Items()) {
        if (dynamic_cast<TCRVRelationship*>(t) || IsMatched(t))
            continue;
        TCRVNamedObject* r = byName.value(t->GetName().toUpper());
        if (r && SameClass(r, t) && !TargetHasID(r->ID()) && SchemasMatch(SchemaOf(r), SchemaOf(t)))
            Match(t, r->ID());
    }
}

// Finds renamed entities by a relationship whose name is the same on both sides. If it joins
// Customer to Order in the reference and Client to Order in the target, the shared Order shows
// that Client stands where Customer stood, and Client takes Customer's identifier.
void TCRVDataDictionaryIDMatcher::MatchEntitiesThroughRelationships()
{
    const auto byName = FirstByKey(*Reference, PlainQualifiedName);
    for (TCRVNamedObject* item : Target->Items()) {
        auto* e = dynamic_cast<TCRVEntity*>(item);
        if (!e || IsMatched(e))
            continue;
        for (TCRVRelationship* r : m_TargetRelationships) {
            const auto [parent, child] = m_Ends.value(r);
            if (!parent || !child || (parent != e && child != e))
                continue;
            auto* rr = dynamic_cast<TCRVRelationship*>(byName.value(PlainQualifiedName(r).toUpper()));
            if (!rr || !rr->GetParentEntity() || !rr->GetChildEntity())
                continue;
            // The candidate is the reference end at E's own place, found through the other end.
            TCRVEntity* candidate = nullptr;
            if (parent == e && NamesEqual(rr->GetChildEntity()->GetName(), child->GetName()))
                candidate = rr->GetParentEntity();
            else if (child == e && NamesEqual(rr->GetParentEntity()->GetName(), parent->GetName()))
                candidate = rr->GetChildEntity();
            // The loop goes on after a match, so a later relationship that leads to another free
            // candidate moves the entity again. The number it held before then becomes free.
            if (candidate && SameClass(candidate, e) && !TargetHasID(candidate->ID()))
                Match(e, candidate->ID());
        }
    }
}

// The last resort for entities: the same attributes with the same names and data types in the same
// order, here with case respected. Names of the entities play no part.
void TCRVDataDictionaryIDMatcher::MatchEntitiesByAttributes()
{
    QList<TCRVEntity*> candidates;
    Reference->GetEntities(candidates);
    // Runs backwards so that removing an entry does not shift the ones still to be visited.
    for (int i = int(candidates.size()) - 1; i >= 0; --i)
        if (TargetHasID(candidates[i]->ID()))
            candidates.removeAt(i);
    if (candidates.isEmpty())
        return;
    for (TCRVNamedObject* item : Target->Items()) {
        auto* e = dynamic_cast<TCRVEntity*>(item);
        // Entities with fewer than 10 attributes are passed over; short lists can easily agree
        // between unrelated tables.
        if (!e || IsMatched(e) || e->Attributes.Count() < 10)
            continue;
        for (TCRVEntity* c : std::as_const(candidates)) {
            if (c->Attributes.Count() != e->Attributes.Count())
                continue;
            bool same = true;
            for (int i = 0; i < c->Attributes.Count() && same; ++i)
                same = c->GetAttribute(i)->GetName() == e->GetAttribute(i)->GetName() &&
                       c->GetAttribute(i)->GetDataTypeText() == e->GetAttribute(i)->GetDataTypeText();
            // Tested again because the candidate list is not shortened when a match in this loop
            // uses one up.
            if (same && !TargetHasID(c->ID()))
                Match(e, c->ID());
        }
    }
}

QList<TCRVEntity*> TCRVDataDictionaryIDMatcher::MatchedEntities() const
{
    QList<TCRVEntity*> result;
    for (TCRVNamedObject* o : MatchedObjects)
        if (auto* e = dynamic_cast<TCRVEntity*>(o))
            result.append(e);
    return result;
}

// Raises the child identifiers of a matched entity above those of its reference entity, each of
// the four lists in its own number range. MatchAttributes and RenumberRest rely on this: a child
// number up to the reference's LastID then means a matched child. LastID is recalculated for the
// target lists only, so those of the reference must be up to date.
void TCRVDataDictionaryIDMatcher::MakeRoomInEntity(TCRVEntity* RefE, TCRVEntity* TgtE)
{
    QList<TCRVRelationship*> withParent, withChild;
    RelationshipsOfEntity(TgtE, withParent, withChild);
    TCRVNamedObjectsList* tgtLists[] = {&TgtE->Attributes, &TgtE->Indexes, &TgtE->Triggers,
                                        &TgtE->Constraints};
    TCRVNamedObjectsList* refLists[] = {&RefE->Attributes, &RefE->Indexes, &RefE->Triggers,
                                        &RefE->Constraints};
    for (int l = 0; l < 4; ++l) {
        TCRVNamedObjectsList& list = *tgtLists[l];
        if (list.Count() == 0)
            continue;
        list.RecalcLastID();
        // For target children 1 to 3 and a reference LastID of 5 the offset is 5 + 3 - 1 + 1 = 8,
        // giving 9 to 11. The added count leaves 6 to 8 free for RenumberRest, should all three
        // stay unmatched.
        const qint32 offset =
            std::max(list.LastID, refLists[l]->LastID) + list.Count() - LowestObjectID(list) + 1;
        for (TCRVNamedObject* item : list.Items()) {
            // Only attributes are named by relationship pairs, index columns and constraints,
            // hence their own way of renumbering.
            if (l == 0)
                ChangeAttributeID(static_cast<TCRVAttribute*>(item), item->ID() + offset, withParent,
                                  withChild);
            else
                SetChildID(TgtE, item, item->ID() + offset);
        }
        list.RecalcLastID();
    }
}

// Pairs attributes by name first, then tries the reference attributes left over against ever
// weaker evidence: an equal check rule, an equal not-null rule with the same data type, the same
// place in the same indexes, and last the same position in the entity. Each find takes over the
// reference identifier at once, so later passes see it as used.
void TCRVDataDictionaryIDMatcher::MatchAttributes(TCRVEntity* RefE, TCRVEntity* TgtE)
{
    QList<TCRVRelationship*> withParent, withChild;
    RelationshipsOfEntity(TgtE, withParent, withChild);
    const auto isFree = [&](qint32 ID) { return !ListHasID(TgtE->Attributes, ID); };
    const auto take = [&](TCRVAttribute* T, qint32 ID) { ChangeAttributeID(T, ID, withParent, withChild); };
    int matched = 0;
    for (TCRVNamedObject* item : TgtE->Attributes.Items()) {
        auto* r = static_cast<TCRVAttribute*>(RefE->Attributes.FindByName(item->GetName()));
        if (r && isFree(r->ID())) {
            take(static_cast<TCRVAttribute*>(item), r->ID());
            ++matched;
        }
    }
    if (matched == RefE->Attributes.Count())
        return;
    QList<TCRVAttribute*> u;
    for (TCRVNamedObject* item : RefE->Attributes.Items())
        if (isFree(item->ID()))
            u.append(static_cast<TCRVAttribute*>(item));
    const qint32 refLast = RefE->Attributes.LastID;
    // Runs one kind of search over the reference attributes still open. It goes backwards because
    // a find removes its entry from the list.
    const auto pass = [&](const std::function<TCRVAttribute*(TCRVAttribute*)>& Find) {
        for (int i = int(u.size()) - 1; i >= 0; --i) {
            TCRVAttribute* a = u[i];
            if (!isFree(a->ID()))
                continue;
            if (TCRVAttribute* t = Find(a)) {
                take(t, a->ID());
                u.removeAt(i);
            }
        }
    };
    // Name and value must both be filled in and agree. Without the tests for empty, attributes
    // that have no rule would all look alike.
    const auto sameRule = [](const TCRVConstraint* A, const TCRVConstraint* B) {
        return !A->GetName().isEmpty() && !A->Value.isEmpty() &&
               A->GetName().compare(B->GetName(), Qt::CaseInsensitive) == 0 &&
               A->Value.compare(B->Value, Qt::CaseInsensitive) == 0;
    };
    pass([&](TCRVAttribute* A) -> TCRVAttribute* {
        for (int i = 0; i < TgtE->Attributes.Count(); ++i)
            if (sameRule(A->CheckRule.get(), TgtE->GetAttribute(i)->CheckRule.get()))
                return TgtE->GetAttribute(i);
        return nullptr;
    });
    pass([&](TCRVAttribute* A) -> TCRVAttribute* {
        for (int i = 0; i < TgtE->Attributes.Count(); ++i) {
            TCRVAttribute* t = TgtE->GetAttribute(i);
            // The first target attribute with the same rule decides: if its data type differs, the
            // search ends without a match.
            if (sameRule(A->NotNullRule.get(), t->NotNullRule.get()))
                return A->GetDataTypeText().compare(t->GetDataTypeText(), Qt::CaseInsensitive) == 0 ? t
                                                                                                    : nullptr;
        }
        return nullptr;
    });
    pass([&](TCRVAttribute* A) -> TCRVAttribute* {
        QList<TCRVIndex*> refIndexes;
        RefE->CollectIndexesWithAttribute(A, refIndexes);
        if (refIndexes.isEmpty())
            return nullptr;
        for (int i = 0; i < TgtE->Attributes.Count(); ++i) {
            TCRVAttribute* t = TgtE->GetAttribute(i);
            // Unmatched attributes were raised above refLast by MakeRoomInEntity, so a lower
            // number belongs to one that is already matched.
            if (t->ID() <= refLast)
                continue;
            QList<TCRVIndex*> tgtIndexes;
            TgtE->CollectIndexesWithAttribute(t, tgtIndexes);
            if (tgtIndexes.size() != refIndexes.size())
                continue;
            bool all = true;
            for (const TCRVIndex* x : std::as_const(refIndexes)) {
                const TCRVIndex* y = nullptr;
                for (const TCRVIndex* candidate : std::as_const(tgtIndexes))
                    if (candidate->GetName().compare(x->GetName(), Qt::CaseInsensitive) == 0) {
                        y = candidate;
                        break;
                    }
                // Each index is asked with its own side's identifier, as t still carries its
                // raised one. If A is the second column of an index, t must be the second column
                // of the target index of that name.
                if (!y || x->IndexOfAttributeID(A->ID()) != y->IndexOfAttributeID(t->ID())) {
                    all = false;
                    break;
                }
            }
            if (all)
                return t;
        }
        return nullptr;
    });
    pass([&](TCRVAttribute* A) -> TCRVAttribute* {
        const int p = RefE->Attributes.IndexOf(A);
        if (p < 0 || p >= TgtE->Attributes.Count())
            return nullptr;
        TCRVAttribute* t = TgtE->GetAttribute(p);
        QList<TCRVIndex*> a, b;
        RefE->CollectIndexesWithAttribute(A, a);
        TgtE->CollectIndexesWithAttribute(t, b);
        const bool sameType = t->GetDataType()->GetPhysicalText().compare(A->GetDataType()->GetPhysicalText(),
                                                                          Qt::CaseInsensitive) == 0;
        // Position is weak evidence, so the physical types must agree and neither attribute may be
        // part of an index, which the pass before would have judged.
        return t->ID() > refLast && sameType && a.isEmpty() && b.isEmpty() ? t : nullptr;
    });
}

// Matches the attributes and then the indexes, triggers and constraints by name, case ignored. The
// attributes' part also prepares MatchRelationships, which compares keys by attribute identifier.
void TCRVDataDictionaryIDMatcher::MatchChildren(TCRVEntity* RefE, TCRVEntity* TgtE)
{
    MatchAttributes(RefE, TgtE);
    TCRVNamedObjectsList* tgtLists[] = {&TgtE->Indexes, &TgtE->Triggers, &TgtE->Constraints};
    TCRVNamedObjectsList* refLists[] = {&RefE->Indexes, &RefE->Triggers, &RefE->Constraints};
    for (int l = 0; l < 3; ++l) {
        for (TCRVNamedObject* item : tgtLists[l]->Items()) {
            for (TCRVNamedObject* r : refLists[l]->Items()) {
                if (r->GetName().compare(item->GetName(), Qt::CaseInsensitive) != 0)
                    continue;
                // Unnamed constraints of different kinds are not the same constraint.
                const auto* rc = dynamic_cast<const TCRVConstraint*>(r);
                const auto* tc = dynamic_cast<const TCRVConstraint*>(item);
                if (rc && tc && rc->ConstraintType != tc->ConstraintType)
                    continue;
                // The first reference child that fits decides. If its number is already taken, the
                // target child keeps its raised one until RenumberRest.
                if (!ListHasID(*tgtLists[l], r->ID()))
                    SetChildID(TgtE, item, r->ID());
                break;
            }
        }
    }
    // Brings the matched constraints to the front in the order of the reference. With C1, C2, C3
    // there and X, C2, C1 here, C1 changes places with X and C2 stays, giving C1, C2, X; p grows
    // only when a counterpart is found, so C3 leaves no gap.
    int p = 0;
    for (TCRVNamedObject* r : RefE->Constraints.Items()) {
        for (int i = 0; i < TgtE->Constraints.Count(); ++i)
            if (TgtE->Constraints.GetItem(i)->ID() == r->ID()) {
                TgtE->Constraints.Exchange(i, p++);
                break;
            }
    }
}

void TCRVDataDictionaryIDMatcher::MatchRelationships()
{
    // The reference relationships by their end entities, each list sorted by identifier.
    QList<TCRVRelationship*> references;
    Reference->GetRelationships(references);
    QHash<QPair<qint32, qint32>, QList<TCRVRelationship*>> byEnds;
    for (TCRVRelationship* r : std::as_const(references)) {
        const TCRVEntity* rp = r->GetParentEntity();
        const TCRVEntity* rc = r->GetChildEntity();
        if (rp && rc)
            byEnds[{rp->ID(), rc->ID()}].append(r);
    }
    // Matched entities now have equal numbers on both sides, so the pair of end identifiers can
    // serve as the key. An unmatched end still has a raised number that no reference entity has,
    // and finds nothing.
    for (TCRVRelationship* t : m_TargetRelationships) {
        if (IsMatched(t))
            continue;
        const auto [parent, child] = m_Ends.value(t);
        if (!parent || !child)
            continue;
        // Several relationships can join the same two entities; those already given away are
        // dropped and the keys decide among the rest.
        QList<TCRVRelationship*> same = byEnds.value({parent->ID(), child->ID()});
        for (int i = int(same.size()) - 1; i >= 0; --i)
            if (TargetHasID(same[i]->ID()))
                same.removeAt(i);
        for (TCRVRelationship* r : std::as_const(same))
            if (RelationshipKeysMatch(t, r)) {
                Match(t, r->ID());
                break;
            }
    }
}

// Replaces the raised numbers that remain by ones directly after the reference's last, first for
// the dictionary's objects and then for the children of matched entities. Children of unmatched
// entities were not raised and keep their numbers.
void TCRVDataDictionaryIDMatcher::RenumberRest()
{
    qint32 next = Reference->LastID;
    for (TCRVNamedObject* item : Target->Items())
        if (!IsMatched(item))
            SetTargetID(item, ++next);
    Target->RecalcLastID();
    for (TCRVEntity* tgt : MatchedEntities()) {
        TCRVEntity* ref = ReferenceEntity(tgt->ID());
        if (!ref)
            continue;
        QList<TCRVRelationship*> withParent, withChild;
        RelationshipsOfEntity(tgt, withParent, withChild);
        TCRVNamedObjectsList* tgtLists[] = {&tgt->Attributes, &tgt->Indexes, &tgt->Triggers,
                                            &tgt->Constraints};
        TCRVNamedObjectsList* refLists[] = {&ref->Attributes, &ref->Indexes, &ref->Triggers,
                                            &ref->Constraints};
        for (int l = 0; l < 4; ++l) {
            qint32 last = refLists[l]->LastID;
            // Kept fixed while last grows: it marks the end of the reference's numbers, and
            // children up to it are matched and stay as they are.
            const qint32 limit = last;
            for (TCRVNamedObject* item : tgtLists[l]->Items()) {
                if (item->ID() <= limit)
                    continue;
                if (l == 0)
                    ChangeAttributeID(static_cast<TCRVAttribute*>(item), ++last, withParent, withChild);
                else
                    SetChildID(tgt, item, ++last);
            }
            tgtLists[l]->RecalcLastID();
        }
    }
}

// Runs the whole match on Target in place; Reference is only read. Without either dictionary it
// returns with an empty list of matches. The order of the steps matters, since each one relies on
// the numbers the earlier ones have set.
void TCRVDataDictionaryIDMatcher::Execute()
{
    MatchedObjects.clear();
    m_Matched.clear();
    if (!Reference || !Target)
        return;
    m_TargetIDs.clear();
    for (const TCRVNamedObject* item : Target->Items())
        ++m_TargetIDs[item->ID()];
    m_ReferenceByID.clear();
    for (TCRVNamedObject* item : Reference->Items())
        m_ReferenceByID.insert(item->ID(), item);
    IndexTarget();
    if (Target->Count() > 0) {
        Target->RecalcLastID();
        const qint32 max = std::max(Target->LastID, Reference->LastID);
        // With target numbers 3 to 12 on 4 objects and a reference LastID of 20, the offset is 20
        // + 4 - 3 + 1 = 22 and the objects move to 25 to 34. RenumberRest hands out 21 to 24 at
        // most, so it cannot meet a number that is still raised.
        const qint32 offset = max + Target->Count() - LowestObjectID(*Target) + 1;
        const QList<TCRVNamedObject*> items = Target->Items();
        for (TCRVNamedObject* item : items)
            SetTargetID(item, item->ID() + offset);
    }
    MatchByQualifiedName();
    MatchByNameInSchemas();
    MatchEntitiesThroughRelationships();
    MatchEntitiesByAttributes();
    const QList<TCRVEntity*> entities = MatchedEntities();
    // An entity's children must be raised before they are matched, or an old child number could
    // pass for one taken from the reference.
    for (TCRVEntity* tgt : entities)
        if (TCRVEntity* ref = ReferenceEntity(tgt->ID()))
            MakeRoomInEntity(ref, tgt);
    for (TCRVEntity* tgt : entities)
        if (TCRVEntity* ref = ReferenceEntity(tgt->ID()))
            MatchChildren(ref, tgt);
    // Needs the final numbers of matched entities and attributes, and has to come before
    // RenumberRest, which gives every unmatched object a new number.
    MatchRelationships();
    RenumberRest();
    // Lookups by identifier search a sorted list; unmatched objects keep their order among themselves.
    Target->SortByID();
}

// Changes the identifiers in Target. Without Mappings the matcher has no schema mapping, so a name
// match is accepted across all schemas.
void MatchDataDictionaryIDs(TCRVDataDictionary& Reference, TCRVDataDictionary& Target,
                            const TCRVStringMappingList* Mappings)
{
    TCRVDataDictionaryIDMatcher matcher;
    if (Mappings)
        matcher.SchemaMappings.Assign(*Mappings);
    matcher.Reference = &Reference;
    matcher.Target = &Target;
    matcher.Execute();
}
