/*
 * Proposes relationships by comparing names and data types. FindCandidates takes the entities in
 * ID order, looks for each primary key among the attributes and indexes of the other entities,
 * removes repeats and drops pairs that are already related. The choice is the Checked flag of each
 * candidate, and CreateChosenRelationships turns the checked ones into relationships. Each search
 * starts by emptying the lists, so earlier ticks are lost. Candidates hold plain pointers to
 * attributes, so these must stay alive in between.
 */
#include "editors/zSmartRelationshipFinder.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zStringUtils.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString Names(const QList<TCRVAttribute*>& List)
{
    QStringList names;
    for (const TCRVAttribute* a : List)
        names.append(a->GetName());
    return names.join(u", "_s);
}

int KeySize(TCRVEntity* Entity)
{
    QList<TCRVAttribute*> key;
    if (Entity)
        Entity->GetPrimaryKeyAttributes(key);
    return int(key.size());
}

} // namespace

TCRVEntity* TPotentialRelationship::GetParentEntity() const
{
    return ParentAttributes.isEmpty() ? nullptr : ParentAttributes.first()->GetEntity();
}

TCRVEntity* TPotentialRelationship::GetChildEntity() const
{
    return ChildAttributes.isEmpty() ? nullptr : ChildAttributes.first()->GetEntity();
}

QString TPotentialRelationship::GetParentAttributeNames() const
{
    return Names(ParentAttributes);
}

QString TPotentialRelationship::GetChildAttributeNames() const
{
    return Names(ChildAttributes);
}

bool AttributesMatch(TCRVAttribute* Key, TCRVAttribute* Child)
{
    const QString pe = AsciiUpper(Key->GetEntity() ? Key->GetEntity()->GetName() : QString());
    const QString pa = AsciiUpper(Key->GetName());
    const QString ca = AsciiUpper(Child->GetName());
    // A key column of the child passes only when the child's key has more columns than the
    // parent's. One column against one is refused, while a two-column link table can still point
    // to a one-column key.
    if (Child->IsPrimaryKey() && KeySize(Child->GetEntity()) <= KeySize(Key->GetEntity()))
        return false;
    if (Child->GetDataType()->DataType != Key->GetDataType()->DataType)
        return false;
    if (ca == u"NAME"_s || ca == u"DESCRIPTION"_s || ca == u"DESC"_s)
        return false;
    // The words are looked for anywhere in the name, so UPDATEDBY is refused because it contains
    // DATE.
    for (const char* word : {"DATE", "ADDED", "CITY", "STATE", "STREET", "ADDRESS"})
        if (ca.contains(QLatin1String(word)))
            return false;
    // The length limits keep short names from matching everywhere: two columns both called ID do
    // not pass the equality test. The key ID of ORDERS finds ORDERID through the plural test,
    // since the name starts with ORDER and ends with ID.
    const bool match = (pa.size() > 3 && ca == pa) || (pe.size() > 5 && ca.contains(pe)) ||
                       (pa.size() >= 6 && ca.startsWith(pa)) || (pa.size() >= 6 && ca.endsWith(pa)) ||
                       (ca.startsWith(pe) && ca.endsWith(pa)) ||
                       (pe.endsWith(u'S') && ca.startsWith(pe.chopped(1)) && ca.endsWith(pa)) ||
                       (ca.size() > 6 && pa.size() > 6 && SimilarityPercent(ca, pa) >= 80);
    return match && !Child->IsForeignKey();
}

bool AttributeListsMatch(const QList<TCRVAttribute*>& Keys, const QList<TCRVAttribute*>& Children)
{
    if (Keys.isEmpty() || Keys.size() != Children.size())
        return false;
    for (qsizetype i = 0; i < Keys.size(); ++i)
        if (!AttributesMatch(Keys[i], Children[i]))
            return false;
    return true;
}

void TCRVSmartRelationshipFinder::AddCandidate(const QList<TCRVAttribute*>& Parent,
                                               const QList<TCRVAttribute*>& Child)
{
    auto candidate = std::make_unique<TPotentialRelationship>();
    candidate->ParentAttributes = Parent;
    candidate->ChildAttributes = Child;
    Candidates.push_back(std::move(candidate));
}

void TCRVSmartRelationshipFinder::CollectCandidatesForParent(TCRVEntity* Parent)
{
    QList<TCRVAttribute*> key;
    Parent->GetPrimaryKeyAttributes(key);
    if (key.isEmpty())
        return;
    for (TCRVEntity* child : Entities) {
        if (child == Parent)
            continue;
        QList<TCRVAttribute*> matched;
        for (TCRVAttribute* k : key) {
            TCRVAttribute* found = nullptr;
            for (int i = 0; i < child->Attributes.Count() && !found; ++i)
                if (AttributesMatch(k, child->GetAttribute(i)))
                    found = child->GetAttribute(i);
            if (!found)
                break;
            // When two key columns find the same attribute it is stored once, so matched stays
            // shorter than key and the size test below drops the attempt.
            if (!matched.contains(found))
                matched.append(found);
        }
        if (matched.size() == key.size())
            AddCandidate(key, matched);
        // Indexes are tried as well, since their columns can match the key where the first-match
        // search above stopped at others. The same columns may be added twice;
        // RemoveDuplicateCandidates clears that.
        for (int i = 0; i < child->Indexes.Count(); ++i) {
            QList<TCRVAttribute*> columns;
            static_cast<TCRVIndex*>(child->Indexes.GetItem(i))->GetColumnAttributes(columns);
            if (AttributeListsMatch(key, columns))
                AddCandidate(key, columns);
        }
    }
}

void TCRVSmartRelationshipFinder::RemoveDuplicateCandidates()
{
    // Walks backwards and removes at most one twin per step. With A, B, A the last A removes the
    // first, i moves from 2 to 1 to stay on the same entry, and the loop goes on with B.
    for (qsizetype i = qsizetype(Candidates.size()) - 1; i >= 0; --i) {
        if (i >= qsizetype(Candidates.size()))
            continue;
        const TPotentialRelationship& c = *Candidates[size_t(i)];
        for (size_t j = 0; j < Candidates.size(); ++j) {
            const TPotentialRelationship& o = *Candidates[j];
            if (qsizetype(j) != i && o.GetParentEntity() == c.GetParentEntity() &&
                o.GetChildEntity() == c.GetChildEntity() &&
                o.GetChildAttributeNames() == c.GetChildAttributeNames() &&
                o.GetParentAttributeNames() == c.GetParentAttributeNames()) {
                Candidates.erase(Candidates.begin() + qsizetype(j));
                if (qsizetype(j) < i)
                    --i;
                // The erase destroyed what o refers to, so the inner loop must end here.
                break;
            }
        }
    }
}

void TCRVSmartRelationshipFinder::FindCandidates()
{
    Candidates.clear();
    Entities.clear();
    DataDictionary->GetEntities(Entities);
    // Sorting by ID makes the candidate order independent of how the dictionary lists its
    // entities.
    std::stable_sort(Entities.begin(), Entities.end(),
                     [](const TCRVEntity* A, const TCRVEntity* B) { return A->ID() < B->ID(); });
    for (TCRVEntity* parent : Entities)
        CollectCandidatesForParent(parent);
    RemoveDuplicateCandidates();
    QList<TCRVRelationship*> relationships;
    DataDictionary->GetRelationships(relationships);
    for (TCRVRelationship* r : relationships) {
        TCRVEntity* parent = r->GetParentEntity();
        TCRVEntity* child = r->GetChildEntity();
        // One existing relationship in either direction removes all candidates of the pair,
        // whatever columns they use.
        std::erase_if(Candidates, [&](const std::unique_ptr<TPotentialRelationship>& c) {
            return (c->GetParentEntity() == parent && c->GetChildEntity() == child) ||
                   (c->GetParentEntity() == child && c->GetChildEntity() == parent);
        });
    }
}

void TCRVSmartRelationshipFinder::CreateChosenRelationships(const QString& NameTemplate,
                                                            const QString& FKNameTemplate)
{
    for (const auto& candidate : Candidates) {
        if (!candidate->Checked)
            continue;
        auto* relationship = DataDictionary->AddNew<TCRVRelationship>(true);
        // Both attribute lists are non-empty, as CollectCandidatesForParent adds no others, so
        // each has a first attribute to take the entity from.
        relationship->SetParentObjectID(candidate->GetParentEntity()->ID());
        relationship->SetChildObjectID(candidate->GetChildEntity()->ID());
        relationship->SetNameTemplate(NameTemplate);
        relationship->FKConstraint->SetNameTemplate(FKNameTemplate);
        for (qsizetype i = 0; i < candidate->ChildAttributes.size() && i < candidate->ParentAttributes.size();
             ++i)
            if (candidate->ChildAttributes[i] && candidate->ParentAttributes[i])
                relationship->AddPair(candidate->ParentAttributes[i]->ID(),
                                      candidate->ChildAttributes[i]->ID());
    }
}
