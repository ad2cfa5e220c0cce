#include "model/zERDUtils.h"

#include "foundation/zFilterUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "model/zRelationship.h"

#include <QHash>
#include <QSet>

bool OrientationFromText(const QString& Text)
{
    return SameText(Text, QStringLiteral("LANDSCAPE"));
}

QString OrientationToText(int Orientation)
{
    return Orientation == 1 ? QStringLiteral("LANDSCAPE") : QStringLiteral("PORTRAIT");
}

int PaperSizeFromText(const QString& Text)
{
    int result = PaperSizeA4;
    for (int i = 0; i < PaperSizeCount; ++i)
        if (SameText(Text, PaperSizeNames[i]))
            result = i;
    return result;
}

QString RemoveQualifier(const QString& Name)
{
    const qsizetype p = Name.lastIndexOf(QLatin1Char('.'));
    return p < 0 ? Name : Name.mid(p + 1);
}

void SplitQualifiedName(const QString& Name, QString& First, QString& Second, bool TwoPart, bool StripQuotes,
                        QString& ObjectName)
{
    First.clear();
    Second.clear();
    ObjectName.clear();
    QString text = Name;
    if (StripQuotes) {
        static const QString quotes = QStringLiteral("[]\"'`");
        QString stripped;
        stripped.reserve(text.size());
        for (QChar c : text)
            if (!quotes.contains(c))
                stripped += c;
        text = stripped;
    }
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char('.'));
    const int n = int(parts.size());
    ObjectName = parts[n - 1];
    if (TwoPart) {
        if (n >= 2)
            First = parts[n - 2];
    } else {
        if (n >= 2)
            Second = parts[n - 2];
        if (n >= 3)
            First = parts[n - 3];
    }
}

TCRVObject* GetOwningDataDictionary(TCRVObject* Item)
{
    TCRVObject* current = Item;
    while (auto* named = dynamic_cast<TCRVNamedObject*>(current))
        current = named->Owner;
    return current;
}

const TCRVObject* GetOwningDataDictionary(const TCRVObject* Item)
{
    return GetOwningDataDictionary(const_cast<TCRVObject*>(Item));
}

void FilterByClass(const TCRVObjectList& List, const TCRVNamedObjectClass& Class, TCRVObjectList& Result)
{
    for (TCRVNamedObject* o : List)
        if (o && Class.IsInstance(o))
            Result.append(o);
}

void SortByID(TCRVObjectList& List)
{
    const int n = int(List.size());
    for (int i = 0; i < n; ++i) {
        if (!List[i])
            continue;
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (List[j] && List[j]->ID() <= List[best]->ID())
                best = j;
        if (best != i)
            List.swapItemsAt(i, best);
    }
}

void SortEntitiesParentsFirst(QList<TCRVEntity*>& List)
{
    const QSet<TCRVEntity*> set(List.begin(), List.end());
    QList<TCRVEntity*> work = List;
    QSet<TCRVEntity*> placed;
    List.clear();
    bool placedAny = true;
    while (placedAny && !work.isEmpty()) {
        placedAny = false;
        int i = 0;
        while (i < work.size()) {
            TCRVEntity* entity = work[i];
            int parents = 0;
            if (auto* list = dynamic_cast<TCRVNamedObjectsList*>(entity->Owner)) {
                QList<TCRVEntity*> p;
                GetParentEntities(entity->ID(), list->Items(), p);
                for (TCRVEntity* parent : p)
                    if (parent && parent != entity && set.contains(parent) && !placed.contains(parent))
                        ++parents;
            }
            if (parents == 0) {
                work.removeAt(i);
                List.append(entity);
                placed.insert(entity);
                placedAny = true;
            } else {
                ++i;
            }
        }
    }
    List.append(work);
}

void GetConnectionsWithParent(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result)
{
    for (TCRVNamedObject* o : List)
        if (auto* c = dynamic_cast<TCRVConnection*>(o); c && c->ParentObjectID == ID)
            Result.append(c);
}

void GetConnectionsWithChild(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result)
{
    for (TCRVNamedObject* o : List)
        if (auto* c = dynamic_cast<TCRVConnection*>(o); c && c->ChildObjectID == ID)
            Result.append(c);
}

void GetConnectionsOfObject(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result)
{
    for (TCRVNamedObject* o : List)
        if (auto* c = dynamic_cast<TCRVConnection*>(o);
            c && (c->ParentObjectID == ID || c->ChildObjectID == ID))
            if (!Result.contains(c))
                Result.append(c);
}

struct TRelationshipLookupScope::TIndex
{
    const TCRVObjectList* Items = nullptr;
    QHash<qint32, QList<TCRVRelationship*>> ByParent;
    QHash<qint32, QList<TCRVRelationship*>> ByChild;
};

namespace {

thread_local TRelationshipLookupScope::TIndex* ActiveRelationshipIndex = nullptr;

const TRelationshipLookupScope::TIndex* IndexFor(const TCRVObjectList& List)
{
    const auto* index = ActiveRelationshipIndex;
    return index && index->Items == &List ? index : nullptr;
}

} // namespace

TRelationshipLookupScope::TRelationshipLookupScope(const TCRVNamedObjectsList* List)
    : m_Outer(ActiveRelationshipIndex)
{
    if (!List)
        return;
    m_Index = new TIndex;
    m_Index->Items = &List->Items();
    for (TCRVNamedObject* o : List->Items())
        if (auto* r = dynamic_cast<TCRVRelationship*>(o)) {
            m_Index->ByParent[r->ParentObjectID].append(r);
            m_Index->ByChild[r->ChildObjectID].append(r);
        }
    ActiveRelationshipIndex = m_Index;
}

TRelationshipLookupScope::~TRelationshipLookupScope()
{
    if (m_Index)
        ActiveRelationshipIndex = m_Outer;
    delete m_Index;
}

void GetRelationshipsWithParent(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result)
{
    if (const auto* index = IndexFor(List)) {
        Result.append(index->ByParent.value(ID));
        return;
    }
    for (TCRVNamedObject* o : List)
        if (auto* r = dynamic_cast<TCRVRelationship*>(o); r && r->ParentObjectID == ID)
            Result.append(r);
}

void GetRelationshipsWithChild(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result)
{
    if (const auto* index = IndexFor(List)) {
        Result.append(index->ByChild.value(ID));
        return;
    }
    for (TCRVNamedObject* o : List)
        if (auto* r = dynamic_cast<TCRVRelationship*>(o); r && r->ChildObjectID == ID)
            Result.append(r);
}

void GetRelationshipsWithParent(qint32 ID, const TCRVNamedObjectsList* List, QList<TCRVRelationship*>& Result)
{
    if (List)
        GetRelationshipsWithParent(ID, List->Items(), Result);
}

void GetRelationshipsWithChild(qint32 ID, const TCRVNamedObjectsList* List, QList<TCRVRelationship*>& Result)
{
    if (List)
        GetRelationshipsWithChild(ID, List->Items(), Result);
}

void GetRelationshipsOfObject(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result)
{
    Result.clear();
    QList<TCRVConnection*> connections;
    GetConnectionsOfObject(ID, List, connections);
    for (TCRVConnection* c : connections)
        if (auto* r = dynamic_cast<TCRVRelationship*>(c))
            Result.append(r);
}

void GetChildEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result)
{
    QList<TCRVRelationship*> rels;
    GetRelationshipsWithParent(ID, List, rels);
    for (TCRVRelationship* r : rels)
        Result.append(r->GetChildEntity());
}

void GetParentEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result)
{
    QList<TCRVRelationship*> rels;
    GetRelationshipsWithChild(ID, List, rels);
    for (TCRVRelationship* r : rels)
        Result.append(r->GetParentEntity());
}

void GetRelatedEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result)
{
    GetChildEntities(ID, List, Result);
    GetParentEntities(ID, List, Result);
}

void SetConnectionsMarked(bool Value, const TCRVObjectList& List)
{
    for (TCRVNamedObject* o : List)
        if (dynamic_cast<TCRVConnection*>(o))
            o->Marked = Value;
}

void CollectAliasObjects(qint32 ID, const TCRVObjectList& List, TCRVObjectList& Result)
{
    for (TCRVNamedObject* o : List)
        if (o && !o->Deleting && o->AOID == ID)
            Result.append(o);
}

namespace {

// The IDs at one end of every connection of the list.
QSet<qint32> ConnectionEnds(const TCRVObjectList& List, bool Parent)
{
    QSet<qint32> ids;
    for (TCRVNamedObject* o : List)
        if (auto* c = dynamic_cast<TCRVConnection*>(o))
            ids.insert(Parent ? c->ParentObjectID : c->ChildObjectID);
    return ids;
}

void CollectMissingConnection(const TCRVObjectList& List, TCRVObjectList& Result, bool Parent)
{
    bool any = false;
    for (TCRVNamedObject* o : List)
        if (o && !o->Deleting && (Parent ? o->NeedsParentConnection : o->NeedsChildConnection))
            any = true;
    if (!any)
        return;
    const QSet<qint32> ends = ConnectionEnds(List, Parent);
    for (TCRVNamedObject* o : List)
        if (o && !o->Deleting && (Parent ? o->NeedsParentConnection : o->NeedsChildConnection) &&
            !ends.contains(o->ID()))
            Result.append(o);
}

} // namespace

void CollectObjectsMissingParentConnection(const TCRVObjectList& List, TCRVObjectList& Result)
{
    CollectMissingConnection(List, Result, true);
}

void CollectObjectsMissingChildConnection(const TCRVObjectList& List, TCRVObjectList& Result)
{
    CollectMissingConnection(List, Result, false);
}

namespace {

template <typename Pred>
void CollectAttributes(const TCRVObjectList& List, const Pred& Matches, QList<TCRVAttribute*>& Result,
                       bool StopAtFirst)
{
    for (TCRVNamedObject* o : List) {
        auto* entity = dynamic_cast<TCRVEntity*>(o);
        if (!entity)
            continue;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            auto* a = static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i));
            if (Matches(a)) {
                Result.append(a);
                if (StopAtFirst)
                    return;
            }
        }
    }
}

} // namespace

bool IsDomainUsed(qint32 DomainID, const TCRVObjectList& List)
{
    QList<TCRVAttribute*> found;
    CollectAttributes(
        List, [DomainID](const TCRVAttribute* a) { return a->DomainID == DomainID; }, found, true);
    return !found.isEmpty();
}

void GetAttributesUsingDomain(qint32 DomainID, const TCRVObjectList& List, QList<TCRVAttribute*>& Result)
{
    Result.clear();
    CollectAttributes(
        List, [DomainID](const TCRVAttribute* a) { return a->DomainID == DomainID; }, Result, false);
}

void GetAttributesUsingSequence(qint32 SequenceID, const TCRVObjectList& List, QList<TCRVAttribute*>& Result)
{
    Result.clear();
    CollectAttributes(
        List, [SequenceID](const TCRVAttribute* a) { return a->SequenceID == SequenceID; }, Result, false);
}

void CollectIdentifyingAncestors(const QList<TCRVRelationship*>& Relationships, TCRVEntity* Entity,
                                 QList<TCRVEntity*>& Result)
{
    if (!Entity)
        return;
    for (TCRVRelationship* r : Relationships) {
        if (r->ChildObjectID != Entity->ID() || r->RelationshipType == rtNonIdentifying || r->Marked)
            continue;
        r->Marked = true;
        TCRVEntity* parent = r->GetParentEntity();
        if (!parent)
            continue;
        Result.append(parent);
        CollectIdentifyingAncestors(Relationships, parent, Result);
    }
}

void CollectConnectedObjects(TCRVNamedObject* Item, const TCRVObjectList& List, TCRVObjectList& Result,
                             int Direction)
{
    if (!Item)
        return;
    QList<TCRVConnection*> connections;
    GetConnectionsOfObject(Item->ID(), List, connections);
    for (TCRVConnection* c : connections) {
        TCRVNamedObject* parent = c->GetParentObject();
        TCRVNamedObject* child = c->GetChildObject();
        if (!parent || !child || !List.contains(parent) || !List.contains(child))
            continue;
        if (Direction != 0 && Item == parent && !Result.contains(child)) {
            Result.append(child);
            if (dynamic_cast<TCRVSubCategory*>(child))
                CollectConnectedObjects(child, List, Result, 1);
        }
        if (Direction != 1 && Item == child && !Result.contains(parent)) {
            Result.append(parent);
            if (dynamic_cast<TCRVSubCategory*>(parent))
                CollectConnectedObjects(parent, List, Result, 0);
        }
    }
}

void CollectObjectsForSelection(const TCRVObjectList& Selected, const TCRVObjectList& All, int Mode,
                                const QString& IncludeMasks, const QString& ExcludeMasks,
                                TCRVObjectList& Result)
{
    Result.clear();
    switch (Mode) {
    case 0:
    case 1:
    case 2:
    case 3:
        for (TCRVNamedObject* o : Selected) {
            if (!o)
                continue;
            if (!Result.contains(o))
                Result.append(o);
            CollectConnectedObjects(o, All, Result, Mode);
        }
        if (Mode == 3)
            for (int i = 0; i < Result.size(); ++i)
                CollectConnectedObjects(Result[i], All, Result, Mode);
        break;
    case 4:
        for (int i = int(All.size()) - 1; i >= 0; --i) {
            auto* o = dynamic_cast<TCRVDatabaseObject*>(All[i]);
            if (!o || dynamic_cast<TCRVConnection*>(o))
                continue;
            if (IsIncludedByFilter(o->GetPlainQualifiedName(), IncludeMasks, ExcludeMasks))
                Result.append(o);
        }
        break;
    case 6: {
        QStringList schemas;
        for (TCRVNamedObject* o : Selected) {
            if (!o)
                continue;
            if (!Result.contains(o))
                Result.append(o);
            auto* db = dynamic_cast<TCRVDatabaseObject*>(o);
            const QString schema = db ? db->Schema : QString();
            if (schemas.contains(schema))
                continue;
            schemas.append(schema);
            for (TCRVNamedObject* other : All)
                if (auto* d = dynamic_cast<TCRVDatabaseObject*>(other);
                    d && d->Schema == schema && !Result.contains(d))
                    Result.append(d);
        }
        break;
    }
    default:
        break;
    }
}
