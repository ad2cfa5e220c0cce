/*
 * Carries the selected entries of a comparison over into the left model. Merge sorts the entries
 * other than relationships, copies the left model into LeftSnapshot, applies the entries one by
 * one, then handles relationships and finally maps schema names back. Objects of the two models
 * are matched by identifier. Left values that have to survive are read before the overwrite or
 * from the snapshot, and are written back after the assignment. Along the way m_FromRight gathers
 * the identifiers that took right-hand content, and the closing schema step relies on it being
 * complete.
 */
#include "compare/zDDMerger.h"

#include "compare/zDifferences.h"

#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <algorithm>

namespace {

// The texts that exist only in a model: to-do text, user-defined properties and note.
struct TModelTexts
{
    QString ToDo;
    QStringList Names, Values;
    QString Note;

    // Note belongs to TCRVDatabaseObject only; for other objects it stays empty here, and PutBack
    // skips it by the same cast.
    explicit TModelTexts(const TCRVNamedObject* Object)
    {
        ToDo = Object->ToDo;
        Names = Object->ExtraProperties.Names();
        Values = Object->ExtraProperties.Values();
        if (const auto* o = dynamic_cast<const TCRVDatabaseObject*>(Object))
            Note = o->Note;
    }
    void PutBack(TCRVNamedObject* Object) const
    {
        Object->ToDo = ToDo;
        // Cleared first, so that properties brought in by the right object do not remain beside
        // the saved ones.
        Object->ExtraProperties.Clear();
        for (int i = 0; i < Names.size(); ++i)
            Object->ExtraProperties.SetValue(Names[i], Values[i]);
        if (auto* o = dynamic_cast<TCRVDatabaseObject*>(Object))
            o->Note = Note;
    }
};

// Switches the propagation of foreign keys on delete off for the life of a merge.
class TNoFKPropagation
{
public:
    // The flag is global. Its former value is remembered rather than assumed, and the destructor
    // restores it even when an exception ends the merge.
    TNoFKPropagation() : m_Old(FKPropagateOnDelete) { FKPropagateOnDelete = false; }
    ~TNoFKPropagation() { FKPropagateOnDelete = m_Old; }
    TNoFKPropagation(const TNoFKPropagation&) = delete;
    TNoFKPropagation& operator=(const TNoFKPropagation&) = delete;

private:
    bool m_Old;
};

// The identifier may belong to the entity itself or to an object whose AOID leads to the entity;
// that second step is taken only once. The result is null when neither way ends at an entity.
TCRVEntity* EntityAt(const TCRVDataDictionary& Model, qint32 ID)
{
    TCRVNamedObject* o = Model.FindByID(ID);
    if (auto* e = dynamic_cast<TCRVEntity*>(o))
        return e;
    return o && o->AOID >= 0 ? dynamic_cast<TCRVEntity*>(Model.FindByID(o->AOID)) : nullptr;
}

// Hands out identifiers instead of pointers, so a caller can delete or add relationships while
// walking the result. Sorting makes the order independent of how the model stores its items.
QList<qint32> RelationshipIDs(const TCRVDataDictionary& Model)
{
    QList<qint32> ids;
    for (const TCRVNamedObject* o : Model.Items())
        if (dynamic_cast<const TCRVRelationship*>(o))
            ids.append(o->ID());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Null means either that the identifier is absent or that its object is of another type.
template <class T> T* ByID(const TCRVNamedObjectsList& List, qint32 ID)
{
    return dynamic_cast<T*>(List.FindByID(ID));
}

} // namespace

TCRVDDMerger::~TCRVDDMerger()
{
    LeftSnapshot.Clear();
}

// Lower numbers are merged first. Additions and updates climb from 1 to 14 through the kinds,
// while deletions run from 19 to 25 in the reverse order: a left-only view (20) goes before a
// left-only entity (23), and that before a left-only domain (25). Kinds and statuses without a row
// get 100 and come last.
int TCRVDDMerger::MergePriority(const TCRVDifference& Difference)
{
    struct Row
    {
        TCRVObjectKind Kind;
        int Add, Update, Delete;
    };
    // Rules are merged like views and procedures; their rows sit between views and the end.
    static const Row rows[] = {{okDomain, 1, 2, 25},       {okSequence, 3, 4, 24},   {okEntity, 5, 6, 23},
                               {okRelationship, 7, 8, 22}, {okProcedure, 9, 10, 21}, {okView, 11, 12, 20},
                               {okRule, 13, 14, 19}};
    for (const Row& r : rows) {
        if (r.Kind != Difference.ObjectKind)
            continue;
        switch (Difference.Status) {
        case dsRightOnly:
            return r.Add;
        case dsChanged:
            return r.Update;
        case dsLeftOnly:
            return r.Delete;
        default:
            return 100;
        }
    }
    return 100;
}

void TCRVDDMerger::Merge(TCRVDifferences& ADifferences)
{
    Differences = &ADifferences;
    WorkList.clear();
    m_FromRight.clear();
    for (int i = 0; i < ADifferences.Count(); ++i) {
        TCRVDifference* d = ADifferences.GetDifference(i);
        // Relationships stay out of the work list because MergeRelationships decides by the
        // selection of the child entity, not by the relationship's own entry.
        if (d->Selected && d->Status != dsUnchanged && d->ObjectKind != okRelationship)
            WorkList.append(d);
    }
    // Entries of equal priority keep their order from the differences list, which only a stable
    // sort guarantees.
    std::stable_sort(WorkList.begin(), WorkList.end(), [](const TCRVDifference* A, const TCRVDifference* B) {
        return MergePriority(*A) < MergePriority(*B);
    });
    LeftSnapshot.Clear();
    // Must happen before the first Apply: MergeEntityContent reads the old attributes, triggers,
    // constraints and indexes from here after the live ones have been freed.
    LeftSnapshot.Assign(*LeftModel);
    {
        TNoFKPropagation noPropagation;
        for (const TCRVDifference* d : std::as_const(WorkList))
            Apply(*d);
        if (!KeepRelationships)
            MergeRelationships();
    }
    // The counter may rise through the recalculation but not fall. If it stood at 50 and the
    // recalculation gives 40, 50 is put back.
    const qint32 last = LeftModel->LastID;
    LeftModel->RecalcLastID();
    LeftModel->LastID = std::max(LeftModel->LastID, last);
    MapSchemasBack();
}

// The flag given to PlainMerge promises that the object is a TCRVCodeObject, since PlainMerge
// casts without checking. Pass true only for kinds that keep this promise. Kinds not listed are
// left alone.
void TCRVDDMerger::Apply(const TCRVDifference& Difference)
{
    switch (Difference.ObjectKind) {
    case okEntity:
        EntityMerge(Difference);
        break;
    case okTextArea:
    case okSubCategory:
    case okGroupbox:
    case okSequence:
    case okStamp:
        PlainMerge(Difference, false);
        break;
    case okDomain:
        DomainMerge(Difference);
        break;
    case okProcedure:
    case okView:
    case okRule:
        PlainMerge(Difference, true);
        break;
    default:
        break;
    }
}

void TCRVDDMerger::PlainMerge(const TCRVDifference& Difference, bool Code)
{
    const qint32 id = Difference.ObjectID;
    if (Difference.Status == dsLeftOnly) {
        LeftModel->DeleteByID(id);
        return;
    }
    const TCRVNamedObject* right = RightModel->FindByID(id);
    if (!right)
        return;
    m_FromRight.insert(id);
    TCRVNamedObject* left = LeftModel->FindByID(id);
    // A changed entry whose left object is missing is treated like an addition.
    if (Difference.Status == dsRightOnly || !left) {
        LeftModel->AddCopyOfObject(*right);
        return;
    }
    // The texts and the code are copied out now because Assign overwrites them in place.
    const TModelTexts texts(left);
    const QString leftCode = Code ? static_cast<TCRVCodeObject*>(left)->Code : QString();
    left->Assign(*right, false);
    if (KeepModelTexts)
        texts.PutBack(left);
    if (Code && KeepConditionalBlocks) {
        auto* code = static_cast<TCRVCodeObject*>(left);
        code->Code = AppendPreservedBlock(leftCode, code->Code);
    }
}

void TCRVDDMerger::DomainMerge(const TCRVDifference& Difference)
{
    if (Difference.Status != dsLeftOnly) {
        PlainMerge(Difference, false);
        return;
    }
    // With KeepDomains on, a domain that exists only on the left survives even though its entry is
    // selected.
    if (KeepDomains)
        return;
    QList<TCRVAttribute*> attributes;
    LeftModel->GetAllAttributes(attributes);
    // Attributes are detached first (-1 means no domain), so that none still refers to the
    // identifier deleted below.
    for (TCRVAttribute* a : std::as_const(attributes))
        if (a->GetDomainID() == Difference.ObjectID)
            a->SetDomainID(-1);
    LeftModel->DeleteByID(Difference.ObjectID);
}

// Only a changed entity needs the detailed merge; additions and deletions concern the whole object
// and go through PlainMerge. The table scripts and the abbreviation count as model texts here and
// are kept under the same option.
void TCRVDDMerger::EntityMerge(const TCRVDifference& Difference)
{
    if (Difference.Status != dsChanged) {
        PlainMerge(Difference, false);
        return;
    }
    auto* e = ByID<TCRVEntity>(*LeftModel, Difference.ObjectID);
    const auto* f = ByID<const TCRVEntity>(*RightModel, Difference.ObjectID);
    if (!e || !f)
        return;
    m_FromRight.insert(Difference.ObjectID);
    const TModelTexts texts(e);
    const QString abbreviation = e->Abbreviation;
    const QString beginScript = e->BeginTableScript;
    const QString endScript = e->EndTableScript;
    MergeEntityContent(e, f);
    if (KeepModelTexts) {
        texts.PutBack(e);
        e->BeginTableScript = beginScript;
        e->EndTableScript = endScript;
        e->SetAbbreviation(abbreviation);
    }
}

// Rebuilds the entity from the right one, then walks the snapshot's children and restores left
// values on those whose identifier still exists. Children known only to the right keep their
// right-hand content, and those known only to the left are skipped.
void TCRVDDMerger::MergeEntityContent(TCRVEntity* E, const TCRVEntity* F)
{
    // Remembers each attribute's domain by attribute identifier, because the attributes themselves
    // are freed a few lines below.
    QHash<qint32, qint32> domains;
    for (int i = 0; i < E->Attributes.Count(); ++i)
        domains.insert(E->GetAttribute(i)->ID(), E->GetAttribute(i)->GetDomainID());
    E->Constraints.ClearAndFree();
    E->Triggers.ClearAndFree();
    E->Indexes.ClearAndFree();
    E->Attributes.ClearAndFree();
    E->Assign(*F, false);
    const auto* o = ByID<TCRVEntity>(LeftSnapshot, E->ID());
    if (!o)
        return;
    // Does nothing unless KeepConditionalBlocks is on, which is why the constraint and index loops
    // can call it without a test of their own.
    const auto inline_ = [&](const QString& Old, QString& New) {
        if (KeepConditionalBlocks)
            New = AppendPreservedInline(Old, New);
    };
    for (int i = 0; i < o->Attributes.Count(); ++i) {
        const TCRVAttribute* a0 = o->GetAttribute(i);
        auto* a = ByID<TCRVAttribute>(E->Attributes, a0->ID());
        if (!a)
            continue;
        if (KeepConditionalBlocks) {
            // Both arrays must list the rules in the same order, as the loop below pairs them by
            // position.
            const TCRVConstraint* rules0[] = {a0->CheckRule.get(), a0->DefaultRule.get(),
                                              a0->NotNullRule.get()};
            TCRVConstraint* rules[] = {a->CheckRule.get(), a->DefaultRule.get(), a->NotNullRule.get()};
            inline_(a0->CheckRule->Value, a->CheckRule->Value);
            inline_(a0->DataType->RareTexts().CharacterSet, a->DataType->EditRareTexts().CharacterSet);
            inline_(a0->Collate, a->Collate.Edit());
            inline_(a0->DefaultRule->Value, a->DefaultRule->Value);
            inline_(a0->AttributeOptions, a->AttributeOptions.Edit());
            for (int r = 0; r < 3; ++r)
                inline_(rules0[r]->ConstraintOptions, rules[r]->ConstraintOptions);
        }
        if (KeepModelTexts)
            TModelTexts(a0).PutBack(a);
        // An attribute that arrives without a domain gets its former one back only if that domain
        // still exists on the left and its physical type equals the attribute's type, ignoring
        // case. With a former domain of VARCHAR(20), an incoming varchar(20) is linked again,
        // while VARCHAR(30) stays at -1. Domain updates (priority 2) run before entity updates
        // (6), so the comparison sees the domain's merged type.
        if (KeepDomains && a->GetDomainID() == -1) {
            const qint32 domainID = domains.value(a->ID(), -1);
            const auto* domain = domainID > 0 ? ByID<TCRVDomain>(*LeftModel, domainID) : nullptr;
            if (domain &&
                domain->DataType->GetPhysicalText().compare(a->GetDataTypeText(), Qt::CaseInsensitive) == 0)
                a->SetDomainID(domainID);
        }
    }
    for (int i = 0; i < o->Triggers.Count(); ++i) {
        const auto* t0 = static_cast<const TCRVCodeObject*>(o->Triggers.GetItem(i));
        auto* t = ByID<TCRVCodeObject>(E->Triggers, t0->ID());
        if (!t)
            continue;
        if (KeepConditionalBlocks)
            t->Code = AppendPreservedBlock(t0->Code, t->Code);
        if (KeepModelTexts)
            TModelTexts(t0).PutBack(t);
    }
    for (int i = 0; i < o->Constraints.Count(); ++i) {
        const TCRVConstraint* c0 = o->GetConstraint(i);
        auto* c = ByID<TCRVConstraint>(E->Constraints, c0->ID());
        if (!c)
            continue;
        inline_(c0->ConstraintOptions, c->ConstraintOptions);
        if (KeepModelTexts)
            TModelTexts(c0).PutBack(c);
    }
    for (int i = 0; i < o->Indexes.Count(); ++i) {
        const TCRVIndex* x0 = o->GetIndex(i);
        auto* x = ByID<TCRVIndex>(E->Indexes, x0->ID());
        if (!x)
            continue;
        inline_(x0->IndexOptions, x->IndexOptions);
        if (KeepModelTexts)
            TModelTexts(x0).PutBack(x);
    }
}

// Accepts a relationship of either model: its Owner tells in which one to look up the child
// entity. Only the entry's Selected flag counts, not its status. No owner model, child or entry
// means false.
bool TCRVDDMerger::ChildEntrySelected(const TCRVNamedObject* Relationship) const
{
    const auto* r = dynamic_cast<const TCRVRelationship*>(Relationship);
    const TCRVDataDictionary* model = r ? dynamic_cast<const TCRVDataDictionary*>(r->Owner) : nullptr;
    const TCRVEntity* child = model ? EntityAt(*model, r->ChildObjectID) : nullptr;
    if (!child)
        return false;
    const TCRVDifference* entry = Differences->FindByObjectID(child->ID());
    return entry && entry->Selected;
}

// Works in three passes: delete what the right model lacks, overwrite what both have, add what the
// left lacks. Each pass takes a fresh list of identifiers and looks every object up again, so it
// never holds a pointer to something already deleted.
void TCRVDDMerger::MergeRelationships()
{
    for (qint32 id : RelationshipIDs(*LeftModel)) {
        TCRVNamedObject* left = LeftModel->FindByID(id);
        if (left && !RightModel->FindByID(id) && ChildEntrySelected(left))
            LeftModel->DeleteObject(left);
    }
    for (qint32 id : RelationshipIDs(*LeftModel)) {
        auto* left = ByID<TCRVRelationship>(*LeftModel, id);
        const auto* right = ByID<const TCRVRelationship>(*RightModel, id);
        if (left && right && ChildEntrySelected(right)) {
            left->Pairs->ClearAndFree();
            left->Assign(*right, false);
            m_FromRight.insert(id);
        }
    }
    for (qint32 id : RelationshipIDs(*RightModel)) {
        const auto* right = ByID<const TCRVRelationship>(*RightModel, id);
        if (!right || !ChildEntrySelected(right) || LeftModel->FindByID(id))
            continue;
        const TCRVEntity* child = EntityAt(*RightModel, right->ChildObjectID);
        const TCRVEntity* parent = EntityAt(*RightModel, right->ParentObjectID);
        // Both ends must exist on the left. If the parent is new on the right and its entry was
        // not selected, the relationship is not added, as it would point to a missing entity.
        if (child && parent && ByID<TCRVEntity>(*LeftModel, child->ID()) &&
            ByID<TCRVEntity>(*LeftModel, parent->ID())) {
            LeftModel->AddCopyOfObject(*right);
            m_FromRight.insert(id);
        }
    }
}

void TCRVDDMerger::MapSchemasBack()
{
    // Only what came from the right model is renamed: a left object that already used the
    // right model's schema name keeps it.
    const auto fromRight = [this](const TCRVNamedObject* O) { return m_FromRight.contains(O->ID()); };
    // For a pair with Left "A" and Right "B", a copied object in schema B moves to A, and mentions
    // of B in its code are replaced as well.
    for (int i = 0; i < SchemaMappings.Count(); ++i) {
        LeftModel->RenameSchema(SchemaMappings.Right[i], SchemaMappings.Left[i], fromRight);
        LeftModel->ReplaceSchemaInCode(SchemaMappings.Right[i], SchemaMappings.Left[i], fromRight);
    }
}
