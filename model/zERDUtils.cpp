/*
 * Answers questions about the objects of a model and keeps the indexes on an entity's keys up to
 * date. Look-ups take an object list and append to a result list; those for relationships go
 * through indexes held per thread, reached by an open scope or by repeated look-ups, and fall back
 * to scanning the items. The indexes are checked against the list's revision and a counter of
 * changed connection ends. The key index routines are layered: finders recognise an index by its
 * columns or by the kind recorded on it, deleters remove what the finders return, and updaters
 * delete, create again and count.
 */
#include "model/zERDUtils.h"

#include "foundation/zFilterUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "model/zNamingUtils.h"
#include "model/zRelationship.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include "model/zConstraint.h"
#include "model/zIndex.h"
#include <functional>
#include <vector>

bool OrientationFromText(const QString& Text)
{
    return SameText(Text, QStringLiteral("LANDSCAPE"));
}

// Only 1 means landscape; any other number, negative ones included, gives PORTRAIT.
QString OrientationToText(int Orientation)
{
    return Orientation == 1 ? QStringLiteral("LANDSCAPE") : QStringLiteral("PORTRAIT");
}

// An unknown name falls back to A4. The loop runs to the end, so if two entries compared equal the
// later one would win.
int PaperSizeFromText(const QString& Text)
{
    int result = PaperSizeA4;
    for (int i = 0; i < PaperSizeCount; ++i)
        if (SameText(Text, PaperSizeNames[i]))
            result = i;
    return result;
}

// Cuts at the last dot, so "a.b.c" gives "c", a name without a dot comes back whole and "a." gives
// an empty string. Quotes are not looked at: a dot inside them cuts as well.
QString RemoveQualifier(const QString& Name)
{
    const qsizetype p = Name.lastIndexOf(QLatin1Char('.'));
    return p < 0 ? Name : Name.mid(p + 1);
}

// Fills the parts from the right. "a.b.c" gives ObjectName "c", Second "b" and First "a"; with
// TwoPart it gives ObjectName "c" and First "b", Second stays empty and "a" is dropped. The
// outputs are cleared before Name is read, so Name must not refer to one of the output strings.
void SplitQualifiedName(const QString& Name, QString& First, QString& Second, bool TwoPart, bool StripQuotes,
                        QString& ObjectName)
{
    First.clear();
    Second.clear();
    ObjectName.clear();
    QString text = Name;
    // Quote characters go from anywhere in the text, not just from the ends of a part, and they go
    // before the split. A dot between quotes therefore separates parts too: "[a.b]" becomes First
    // or Second "a" and ObjectName "b".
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

// Climbs the Owner chain and stops at the first object that is not a named object, which is then
// the result. An Item that is not a named object itself is returned as it is, and a chain that
// ends in null gives null.
TCRVObject* GetOwningDataDictionary(TCRVObject* Item)
{
    TCRVObject* current = Item;
    while (TCRVNamedObject* named = current ? current->AsNamedObject() : nullptr)
        current = named->Owner;
    return current;
}

const TCRVObject* GetOwningDataDictionary(const TCRVObject* Item)
{
    // The cast selects the non-const overload; without it the function would call itself without
    // end. The walk only reads, so constness is not abused.
    return GetOwningDataDictionary(const_cast<TCRVObject*>(Item));
}

TCRVNamedObjectsList* GetOwningModelList(TCRVObject* Item)
{
    return AsModelList(GetOwningDataDictionary(Item));
}

const TCRVNamedObjectsList* GetOwningModelList(const TCRVObject* Item)
{
    return GetOwningModelList(const_cast<TCRVObject*>(Item));
}

void FilterByClass(const TCRVObjectList& List, const TCRVNamedObjectClass& Class, TCRVObjectList& Result)
{
    for (TCRVNamedObject* o : List)
        if (o && Class.IsInstance(o))
            Result.append(o);
}

// Null entries keep their slots: only the objects between them change places.
void SortByID(TCRVObjectList& List)
{
    // With distinct IDs the selection sort below gives the plain ascending order, which a sort of
    // the non-null entries into their slots gives in n log n; equal IDs keep the selection order.
    QList<TCRVNamedObject*> items;
    items.reserve(List.size());
    for (TCRVNamedObject* o : List)
        if (o)
            items.append(o);
    std::sort(items.begin(), items.end(),
              [](const TCRVNamedObject* A, const TCRVNamedObject* B) { return A->ID() < B->ID(); });
    // After the sort equal IDs stand side by side, so one pass over neighbours finds any
    // duplicate. Without duplicates the sorted objects are dealt out to the non-null slots; with
    // one, the sorted copy is dropped and List, untouched so far, goes through the selection sort.
    if (std::adjacent_find(items.cbegin(), items.cend(), [](const TCRVNamedObject* A, const TCRVNamedObject* B) {
            return A->ID() == B->ID();
        }) == items.cend()) {
        auto next = items.cbegin();
        for (TCRVNamedObject*& o : List)
            if (o)
                o = *next++;
        return;
    }
    const int n = int(List.size());
    for (int i = 0; i < n; ++i) {
        if (!List[i])
            continue;
        int best = i;
        // The <= picks the last of several equal IDs, and that decides their order. For IDs 2(a),
        // 1, 2(b) the first round swaps to 1, 2(a), 2(b), and the second takes 2(b) and swaps to
        // 1, 2(b), 2(a). With < the order would be another one.
        for (int j = i + 1; j < n; ++j)
            if (List[j] && List[j]->ID() <= List[best]->ID())
                best = j;
        if (best != i)
            List.swapItemsAt(i, best);
    }
}

// Places an entity once no parent of it from the list is still waiting, in as many passes as that
// takes. For C, B, A, where A is the parent of B and B of C, the passes place A, then B, then C.
// Parents outside the list and relationships of an entity with itself hold nothing back. Each test
// looks up relationships through the model's items, so an open TRelationshipLookupScope on the
// model spares a scan per entity and pass.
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
            if (auto* list = AsModelList(entity->Owner)) {
                QList<TCRVEntity*> p;
                GetParentEntities(entity->ID(), list->Items(), p);
                for (TCRVEntity* parent : p)
                    if (parent && parent != entity && set.contains(parent) && !placed.contains(parent))
                        ++parents;
            }
            // Removing the entity moves the next one to position i, so i advances only when
            // nothing was removed. An entity placed here already counts as placed for those that
            // follow in the same pass.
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
    // What is left waits on a cycle of parents, directly or through an ancestor. It is appended in
    // its original order, so no entity of the input is lost and the loop still ends.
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

// A connection from an object to itself is one item and is added once. The contains test matters
// for callers that pass a Result with entries already in it.
void GetConnectionsOfObject(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result)
{
    for (TCRVNamedObject* o : List)
        if (auto* c = dynamic_cast<TCRVConnection*>(o);
            c && (c->ParentObjectID == ID || c->ChildObjectID == ID))
            if (!Result.contains(c))
                Result.append(c);
}

// Relationships of one list grouped by the ID at either end. Within a group they keep the order of
// the list, so an answer from the index reads the same as one from a scan.
struct TRelationshipLookupScope::TIndex
{
    const TCRVNamedObjectsList* List = nullptr;
    TIndex* Outer = nullptr;
    quint64 Revision = 0;
    quint64 EndChanges = 0;
    QHash<qint32, QList<TCRVRelationship*>> ByParent;
    QHash<qint32, QList<TCRVRelationship*>> ByChild;

    void Build()
    {
        ByParent.clear();
        ByChild.clear();
        // Both counters are taken along with the contents, since they are what later tells whether
        // the index still describes the list.
        Revision = List->Revision();
        EndChanges = TCRVConnectionEnd::Changes();
        for (TCRVNamedObject* o : List->Items())
            if (auto* r = FastDynamicCast<TCRVRelationship>(o)) {
                ByParent[r->ParentObjectID].append(r);
                ByChild[r->ChildObjectID].append(r);
            }
    }
};

namespace {

// The innermost open scope's index of this thread; the others hang from it through Outer. Each
// thread has its own chain, so a scope does nothing for look-ups made on another thread.
thread_local TRelationshipLookupScope::TIndex* ActiveRelationshipIndex = nullptr;

// A list that gained, lost or reordered items since the index was built gets it built again.
const TRelationshipLookupScope::TIndex* IndexFor(const TCRVObjectList& List)
{
    // Scopes nest, over one list or over two models compared with each other.
    auto* index = ActiveRelationshipIndex;
    // Lists are matched by address, not by content. Only the model's own Items() reference finds
    // its index; a copy of the items gets null here and is scanned.
    while (index && &index->List->Items() != &List)
        index = index->Outer;
    if (!index)
        return nullptr;
    // Only the revision is compared here. A connection end that is reassigned while the scope is
    // open does not renew the index, so code inside a scope must not count on finding a
    // relationship under an end it has just changed.
    if (index->Revision != index->List->Revision())
        index->Build();
    return index;
}

} // namespace

namespace {

// The index of the last scope that ended while it was still current, with the serial of its
// list: the next scope over that list takes it while the list and the ends stay as they were.
struct TKeptScopeIndex
{
    quint64 Serial = 0;
    std::unique_ptr<TRelationshipLookupScope::TIndex> Index;
};

thread_local TKeptScopeIndex KeptScopeIndex;

// Takes the list from the caller instead of following Index.List, so it can be asked about a kept
// index whose own list may no longer exist.
bool IsCurrent(const TRelationshipLookupScope::TIndex& Index, const TCRVNamedObjectsList* List)
{
    return Index.Revision == List->Revision() && Index.EndChanges == TCRVConnectionEnd::Changes();
}

} // namespace

// Opens a scope in which relationship look-ups on List are answered from an index. It either leans
// on an outer scope that is still current, takes over the index kept from an earlier scope, or
// builds a new one. In the first case, and for a null list, m_Index is not set and the destructor
// has nothing to undo.
TRelationshipLookupScope::TRelationshipLookupScope(const TCRVNamedObjectsList* List)
    : m_Outer(ActiveRelationshipIndex)
{
    if (!List)
        return;
    // A scope inside one over the same list, which has not changed since its index was built,
    // would build the same index again: that one answers.
    for (const TIndex* outer = m_Outer; outer; outer = outer->Outer)
        if (outer->List == List) {
            if (IsCurrent(*outer, List))
                return;
            // Only the nearest scope over this list is asked. If its index is out of date this
            // scope gets one of its own, which hides the outer one until it ends.
            break;
        }
    TKeptScopeIndex& kept = KeptScopeIndex;
    // The serial is compared first and against the list passed in, so the pointer stored in the
    // kept index is not followed while it is unknown whether it means this list. Releasing the
    // index empties the slot: an index belongs either to a scope or to the slot, not to both.
    if (kept.Index && kept.Serial == List->Serial() && IsCurrent(*kept.Index, List)) {
        m_Index = kept.Index.release();
    } else {
        m_Index = new TIndex;
        m_Index->List = List;
        m_Index->Build();
    }
    // Needed for a taken-over index too, whose Outer still names the scope that surrounded its
    // previous owner.
    m_Index->Outer = m_Outer;
    ActiveRelationshipIndex = m_Index;
}

// Restores the index that was active when the scope opened, so scopes must end in the reverse
// order of their opening, as local variables do. The list must outlive its scope, because its
// revision and serial are read here.
TRelationshipLookupScope::~TRelationshipLookupScope()
{
    if (!m_Index)
        return;
    ActiveRelationshipIndex = m_Outer;
    std::unique_ptr<TIndex> index(m_Index);
    // An index that is out of date is freed on return and leaves the slot alone; a current one
    // replaces whatever the slot held.
    if (IsCurrent(*index, index->List)) {
        KeptScopeIndex.Serial = index->List->Serial();
        KeptScopeIndex.Index = std::move(index);
    }
}

namespace {

// An empty result shares the index's list instead of copying it.
void AppendFound(QList<TCRVRelationship*>& Result, const QList<TCRVRelationship*>& Found)
{
    if (Result.isEmpty())
        Result = Found;
    else
        Result.append(Found);
}

} // namespace

// Without an index the ends are asked first: a virtual call is far cheaper than a cast over a
// whole model.
void GetRelationshipsWithParent(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result)
{
    // Found relationships are appended and Result is not cleared. Without an index each item is
    // called without a null test, so the list must not hold null entries, unlike those given to
    // SortByID.
    if (const auto* index = IndexFor(List)) {
        AppendFound(Result, index->ByParent.value(ID));
        return;
    }
    qint32 parent = 0;
    qint32 child = 0;
    for (TCRVNamedObject* o : List)
        if (o->GetConnectionEnds(parent, child) && parent == ID)
            if (auto* r = FastDynamicCast<TCRVRelationship>(o))
                Result.append(r);
}

void GetRelationshipsWithChild(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result)
{
    if (const auto* index = IndexFor(List)) {
        AppendFound(Result, index->ByChild.value(ID));
        return;
    }
    qint32 parent = 0;
    qint32 child = 0;
    for (TCRVNamedObject* o : List)
        if (o->GetConnectionEnds(parent, child) && child == ID)
            if (auto* r = FastDynamicCast<TCRVRelationship>(o))
                Result.append(r);
}

namespace {

// Outside a scope, the second look-up in a row on a list whose items have not changed and whose
// connections' ends have not moved builds an index; it serves until either happens. A lone
// look-up, or look-ups between changes, scan the items as before.
struct TLastingRelationshipIndex
{
    quint64 Serial = 0;
    quint64 Revision = 0;
    quint64 EndChanges = 0;
    bool Built = false;
    TRelationshipLookupScope::TIndex Index;
};

thread_local TLastingRelationshipIndex LastingRelationshipIndex;

// Returns null when the caller should go to the overload that takes the items. With three look-ups
// in a row on an unchanged list, the first notes the state and returns null, the second builds the
// index and the third just reads it. There is one slot per thread, so look-ups that alternate
// between two lists reset it each time and keep scanning.
const TRelationshipLookupScope::TIndex* LastingIndexFor(const TCRVNamedObjectsList* List)
{
    if (IndexFor(List->Items()))
        return nullptr; // a scope answers
    TLastingRelationshipIndex& lasting = LastingRelationshipIndex;
    const quint64 changes = TCRVConnectionEnd::Changes();
    if (lasting.Serial != List->Serial() || lasting.Revision != List->Revision() ||
        lasting.EndChanges != changes) {
        lasting.Serial = List->Serial();
        lasting.Revision = List->Revision();
        lasting.EndChanges = changes;
        lasting.Built = false;
        // Drops the old index at once: it may hold pointers to objects that have left the list,
        // and its memory is not needed until a second look-up asks for it.
        lasting.Index = TRelationshipLookupScope::TIndex();
        return nullptr;
    }
    if (!lasting.Built) {
        lasting.Index.List = List;
        lasting.Index.Build();
        lasting.Built = true;
    }
    return &lasting.Index;
}

} // namespace

// A null list adds nothing. If an open scope covers the list, LastingIndexFor returns null and the
// overload called below finds the scope's index itself.
void GetRelationshipsWithParent(qint32 ID, const TCRVNamedObjectsList* List, QList<TCRVRelationship*>& Result)
{
    if (!List)
        return;
    if (const auto* index = LastingIndexFor(List))
        AppendFound(Result, index->ByParent.value(ID));
    else
        GetRelationshipsWithParent(ID, List->Items(), Result);
}

void GetRelationshipsWithChild(qint32 ID, const TCRVNamedObjectsList* List, QList<TCRVRelationship*>& Result)
{
    if (!List)
        return;
    if (const auto* index = LastingIndexFor(List))
        AppendFound(Result, index->ByChild.value(ID));
    else
        GetRelationshipsWithChild(ID, List->Items(), Result);
}

// An index of connections by either end that follows its list in small steps. Update brings it
// level with the list before each search, adding new items and filing moved connections again
// where it can, and starting over where it cannot.
struct TConnectionsByEnd::TData
{
    struct TEntry
    {
        // Parent and Child are the IDs the connection is filed under, which may lag behind its
        // real ends. Moved needs these old values to find the groups the connection has to leave.
        qsizetype Position = 0;
        qint32 Parent = -1;
        qint32 Child = -1;
    };
    QHash<TCRVConnection*, TEntry> Entries;
    // The key is the address of the ParentObjectID or ChildObjectID member inside the connection,
    // which is how a moved end is traced back to its connection.
    QHash<const TCRVConnectionEnd*, TCRVConnection*> EndOwners;
    QHash<qint32, QList<TCRVConnection*>> ByEnd;
    // The list as the index last saw it.
    bool Built = false;
    quint64 Revision = 0;
    quint64 EndChanges = 0;
    qsizetype Count = 0;
    // Compared as an address only and not followed, since the object may have been deleted since
    // the last update.
    const TCRVNamedObject* Last = nullptr;

    void Enter(TCRVConnection* C, TEntry& E)
    {
        E.Parent = C->ParentObjectID;
        E.Child = C->ChildObjectID;
        ByEnd[E.Parent].append(C);
        // A connection from an object to itself is filed once. A second entry would outlive Moved,
        // which leaves each ID once and removes one entry.
        if (E.Child != E.Parent)
            ByEnd[E.Child].append(C);
    }
    void Leave(TCRVConnection* C, qint32 ID)
    {
        const auto it = ByEnd.find(ID);
        if (it == ByEnd.end())
            return;
        it->removeOne(C);
        if (it->isEmpty())
            ByEnd.erase(it);
    }
    void Add(TCRVNamedObject* Item, qsizetype Position)
    {
        auto* c = dynamic_cast<TCRVConnection*>(Item);
        if (!c)
            return;
        TEntry& e = Entries[c];
        e.Position = Position;
        EndOwners.insert(&c->ParentObjectID, c);
        EndOwners.insert(&c->ChildObjectID, c);
        Enter(c, e);
    }
    void Moved(const TCRVConnectionEnd* End)
    {
        TCRVConnection* c = EndOwners.value(End);
        // Changes of ends are counted for all connections, so the end may belong to one in another
        // list, which is passed over here.
        if (!c)
            return;
        TEntry& e = Entries[c];
        // Leaving must come before Enter, which overwrites the IDs the connection was filed under.
        // Repeating this for an end that has not really moved changes only the order within a
        // group, and Find sorts that out.
        Leave(c, e.Parent);
        if (e.Child != e.Parent)
            Leave(c, e.Child);
        Enter(c, e);
    }
    void Update(const TCRVNamedObjectsList& List)
    {
        const QList<TCRVNamedObject*>& items = List.Items();
        const quint64 revision = List.Revision();
        const qsizetype added = items.size() - Count;
        // As many changes as items more, and the last item seen still where it was: every
        // change added an item after it.
        const bool appended = Built && added >= 0 && quint64(added) == revision - Revision &&
                              (Count == 0 || items.at(Count - 1) == Last);
        QList<const TCRVConnectionEnd*> moved;
        // New items go in before the moves are applied, because a moved end may belong to one of
        // them. If MovedSince returns false the moves are not known and everything is rebuilt.
        if (appended && TCRVConnectionEnd::MovedSince(EndChanges, moved)) {
            for (qsizetype i = Count; i < items.size(); ++i)
                Add(items.at(i), i);
            for (const TCRVConnectionEnd* end : std::as_const(moved))
                Moved(end);
        } else {
            // All three tables are emptied together, as they may hold connections that have left
            // the list.
            Entries.clear();
            EndOwners.clear();
            ByEnd.clear();
            for (qsizetype i = 0; i < items.size(); ++i)
                Add(items.at(i), i);
        }
        Built = true;
        Revision = revision;
        EndChanges = TCRVConnectionEnd::Changes();
        Count = items.size();
        Last = items.isEmpty() ? nullptr : items.last();
    }
};

TConnectionsByEnd::TConnectionsByEnd(const TCRVNamedObjectsList& List)
    : m_List(List), m_Data(std::make_unique<TData>())
{
}

// Defined here and not in the class because destroying m_Data needs the complete TData.
TConnectionsByEnd::~TConnectionsByEnd() = default;

// Gives the connections that GetConnectionsOfObject finds by scanning, in the same order. Moves
// put a connection at the end of its group, so the group is sorted by position in the list; value
// returns a copy, so the index itself is not reordered.
void TConnectionsByEnd::Find(qint32 ID, QList<TCRVConnection*>& Result)
{
    m_Data->Update(m_List);
    QList<TCRVConnection*> found = m_Data->ByEnd.value(ID);
    std::sort(found.begin(), found.end(), [this](TCRVConnection* A, TCRVConnection* B) {
        return m_Data->Entries.value(A).Position < m_Data->Entries.value(B).Position;
    });
    for (TCRVConnection* c : std::as_const(found))
        if (!Result.contains(c))
            Result.append(c);
}

// Clears Result first, unlike the look-ups by one end, which append.
void GetRelationshipsOfObject(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result)
{
    Result.clear();
    QList<TCRVConnection*> connections;
    GetConnectionsOfObject(ID, List, connections);
    for (TCRVConnection* c : connections)
        if (auto* r = FastDynamicCast<TCRVRelationship>(c))
            Result.append(r);
}

// Adds one entry per relationship, so an entity joined by two relationships appears twice. The
// entity is appended untested, and callers check for null as SortEntitiesParentsFirst does.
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

// Children come before parents. An entity related to itself is added by both calls.
void GetRelatedEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result)
{
    GetChildEntities(ID, List, Result);
    GetParentEntities(ID, List, Result);
}

// Marked is how CollectIdentifyingAncestors remembers the relationships it has followed, so the
// marks have to be cleared with this before such a walk starts afresh.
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

// Parent selects both the flag to test and the end to search: an object flagged
// NeedsParentConnection is reported when its ID stands at the parent end of no connection.
// Connections being deleted still count as present, while objects being deleted are not reported.
void CollectMissingConnection(const TCRVObjectList& List, TCRVObjectList& Result, bool Parent)
{
    bool any = false;
    for (TCRVNamedObject* o : List)
        if (o && !o->Deleting && (Parent ? o->NeedsParentConnection : o->NeedsChildConnection))
            any = true;
    // Spares the pass that casts every item to a connection when no object asks for one.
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

// Appends the attributes that satisfy Matches, entity by entity in list order. StopAtFirst ends
// the whole search, not just the current entity, which is what lets IsDomainUsed stop at the first
// hit.
template <typename Pred>
void CollectAttributes(const TCRVObjectList& List, const Pred& Matches, QList<TCRVAttribute*>& Result,
                       bool StopAtFirst)
{
    for (TCRVNamedObject* o : List) {
        auto* entity = FastDynamicCast<TCRVEntity>(o);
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

// Follows identifying relationships from Entity up to its parents, each one going before its own
// ancestors. Relationships that are already marked are skipped and those followed stay marked
// afterwards, so the caller prepares and clears the marks.
void CollectIdentifyingAncestors(const QList<TCRVRelationship*>& Relationships, TCRVEntity* Entity,
                                 QList<TCRVEntity*>& Result)
{
    // Depth first, in the order of the list, with a stack of its own: a chain of thousands of
    // identifying relationships must not overflow the call stack.
    struct Frame
    {
        TCRVEntity* Child;
        qsizetype Next;
    };
    if (!Entity)
        return;
    std::vector<Frame> frames{Frame{Entity, 0}};
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.Next >= Relationships.size()) {
            frames.pop_back();
            continue;
        }
        // Next moves on before the parent's frame is pushed, so the child resumes with the
        // following relationship. The push may reallocate the vector, which is why top is not used
        // after it.
        TCRVRelationship* r = Relationships[top.Next++];
        // The mark belongs to the relationship, not to the entity: it ends cycles, yet an ancestor
        // reached by two routes is listed twice. If G is the parent of P and Q, and both are
        // parents of C, the walk from C can give P, G, Q, G.
        if (r->ChildObjectID != top.Child->ID() || r->RelationshipType == rtNonIdentifying || r->Marked)
            continue;
        r->Marked = true;
        TCRVEntity* parent = r->GetParentEntity();
        if (!parent)
            continue;
        Result.append(parent);
        frames.push_back(Frame{parent, 0});
    }
}

// Direction 0 adds only parents, 1 only children, any other value both. A subcategory is added and
// also passed through, in the direction it was reached, so the entities behind it are found as
// well.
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
        // Both ends must be in List, so a connection that leads out of the given objects adds
        // nothing.
        if (!parent || !child || !List.contains(parent) || !List.contains(child))
            continue;
        // The recursion depends on this test: a subcategory already in Result is not entered
        // again, so a ring of subcategories comes to an end.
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

// Modes 0 to 2 take the selected objects and their direct parents, children or both; 3 goes on
// until nothing new is connected. Mode 4 ignores the selection and filters All by name, and 6 adds
// the objects that share a schema with a selected one. Any other mode leaves Result empty.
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
        // Result grows while it is walked, and the size is read anew on each round, so objects
        // added here are expanded in their turn. It ends because an object is added only once. An
        // iterator would not survive the appends.
        if (Mode == 3)
            for (int i = 0; i < Result.size(); ++i)
                CollectConnectedObjects(Result[i], All, Result, Mode);
        break;
    case 4:
        // Walks All from the end, so the objects come out in reverse order.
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
            // A selected object that is not a database object is kept and searched for under an
            // empty schema.
            const QString schema = db ? db->Schema.Get() : QString();
            // The selected object was added above, so only the repeated search through All is
            // skipped for a schema already handled.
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

// Key indexes of entities: the routines of zERDUtils that find, delete, create and renew the
// indexes on primary, foreign and alternate keys.

using namespace Qt::StringLiterals;

namespace {

using TIndexList = QList<TCRVIndex*>;

bool IsUnique(const TCRVIndex* Index)
{
    return Index->IndexType == u"UNIQUE"_s;
}

QStringList ColumnIDs(const TCRVIndex* Index)
{
    QStringList ids;
    Index->GetColumnAttributeIDs(ids);
    return ids;
}

// An index without columns lies on no key.
bool LiesOn(const TCRVIndex* Index, const QStringList& IDs)
{
    // Order counts: columns 1, 2 do not lie on a key of 2, 1. The IDs are compared as text.
    return !IDs.isEmpty() && ColumnIDs(Index) == IDs;
}

const TCRVRelationship* RelationshipOf(const TCRVConstraint* FK)
{
    return FK ? FastDynamicCast<const TCRVRelationship>(FK->Owner) : nullptr;
}

// Returns 0 when the constraint has no relationship as its owner. AddOfKind reads 0 as any
// relationship, so callers must test for it before passing the result on.
qint32 RelationshipIDOf(const TCRVConstraint* FK)
{
    const TCRVRelationship* relationship = RelationshipOf(FK);
    return relationship ? relationship->ID() : 0;
}

QStringList ParentKeyIDs(const TCRVRelationship* Relationship)
{
    QList<TCRVAttribute*> attributes;
    if (Relationship)
        Relationship->GetParentKeyAttributes(attributes);
    QStringList ids;
    for (const TCRVAttribute* attribute : attributes)
        ids.append(QString::number(attribute->ID()));
    return ids;
}

void AddOnce(TIndexList& Result, TCRVIndex* Index)
{
    if (!Result.contains(Index))
        Result.append(Index);
}

// Appends to what Result already holds, each index once, which lets several finders be run one
// after another into the same list.
void AddWhere(TCRVEntity* Entity, TIndexList& Result, const std::function<bool(const TCRVIndex*)>& Test)
{
    for (int i = 0; i < Entity->Indexes.Count(); ++i)
        if (TCRVIndex* index = Entity->GetIndex(i); Test(index))
            AddOnce(Result, index);
}

void AddOfKind(TCRVEntity* Entity, TIndexList& Result, quint8 Kind, qint32 RelationshipID = 0)
{
    AddWhere(Entity, Result, [&](const TCRVIndex* Index) {
        return Index->KeyKind == Kind && (RelationshipID == 0 || Index->RelationshipID == RelationshipID);
    });
}

// The return value is the length of the list, so the list must name each index once; AddOnce sees
// to that. The pointers in it must not be used afterwards.
int DeleteIndexes(TCRVEntity* Entity, const TIndexList& Indexes)
{
    for (int i = int(Indexes.size()) - 1; i >= 0; --i)
        Entity->Indexes.DeleteObject(Indexes[i]);
    return int(Indexes.size());
}

// The indexes made for keys of Kind, then those that Find finds among the rest.
int DeleteMadeThenFound(TCRVEntity* Entity, quint8 Kind, void (*Find)(TCRVEntity*, QList<TCRVIndex*>&))
{
    TIndexList made;
    AddOfKind(Entity, made, Kind);
    // Deletes before Find runs, so an index that was made for a key and also matches one is
    // neither deleted nor counted twice. With A made, B made and matching, and C only matching,
    // this deletes 2, then 1, and returns 3.
    const int deleted = DeleteIndexes(Entity, made);
    TIndexList found;
    Find(Entity, found);
    return deleted + DeleteIndexes(Entity, found);
}

// Indexes made for a relationship that the model no longer has.
int DeleteOrphanedIndexes(TCRVEntity* Entity, quint8 Kind)
{
    const auto* model = AsModelList(Entity->Owner);
    TIndexList orphans;
    AddWhere(Entity, orphans, [&](const TCRVIndex* Index) {
        // An index without a recorded relationship is not an orphan. For an entity outside any
        // model, each index of this kind that names a relationship is one.
        return Index->KeyKind == Kind && Index->RelationshipID > 0 &&
               (model == nullptr || model->FindByID(Index->RelationshipID) == nullptr);
    });
    return DeleteIndexes(Entity, orphans);
}

// Replaces the existing indexes of one key by the index Create makes.
void RenewKeyIndex(TCRVEntity* Entity, const TIndexList& Existing, const std::function<TCRVIndex*()>& Create,
                   const std::function<QString(TCRVIndex*)>& DerivedTemplate, bool KeepExisting, int& Created,
                   int& Deleted, int& Updated)
{
    QString nameTemplate;
    QString clustering;
    QString options;
    // The settings are copied before the deletion below takes their source away. With several
    // existing indexes the first one found decides.
    if (!Existing.isEmpty()) {
        nameTemplate = Existing.first()->NameTemplate();
        clustering = Existing.first()->Clustering;
        options = Existing.first()->IndexOptions;
    }
    const int existing = DeleteIndexes(Entity, Existing);
    TCRVIndex* index = Create();
    if (index == nullptr) {
        // Nothing took the old indexes' place.
        Deleted += existing;
        return;
    }
    // The old clustering and options are carried over only together with a name template. If the
    // first existing index had none, the new index keeps the settings Create gave it and takes the
    // derived template.
    if (KeepExisting && !nameTemplate.isEmpty()) {
        index->SetNameTemplate(nameTemplate);
        index->Clustering = clustering;
        index->IndexOptions = options;
    } else {
        index->SetNameTemplate(DerivedTemplate(index));
    }
    // Replacing three indexes by one counts as 1 updated and 2 deleted, making one where there was
    // none as 1 created, and losing three without a successor, handled above, as 3 deleted.
    if (existing > 0) {
        ++Updated;
        Deleted += existing - 1;
    } else {
        ++Created;
    }
}

} // namespace

// ---- Finding

void GetIndexesMatchingPrimaryKey(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    // Without key columns there is nothing to match, whatever MatchesPrimaryKey answers for an
    // empty key.
    if (Entity->PKConstraint->AttributeIDs.isEmpty())
        return;
    AddWhere(Entity, Result,
             [](const TCRVIndex* Index) { return IsUnique(Index) && Index->MatchesPrimaryKey(); });
}

// An index counts if its columns match the key or if it was recorded as made for it. The second
// test still finds the index after the key's columns have changed.
void GetPrimaryKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    GetIndexesMatchingPrimaryKey(Entity, Result);
    AddOfKind(Entity, Result, ikPrimaryKey);
}

void GetIndexesMatchingForeignKey(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result)
{
    const QStringList ids = FK->AttributeIDs;
    AddWhere(Entity, Result, [&](const TCRVIndex* Index) {
        return !IsUnique(Index) && !Index->MatchesPrimaryKey() && LiesOn(Index, ids);
    });
}

void GetIndexesMatchingForeignKeys(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    const TCRVConstraintsList* foreignKeys = Entity->BuildForeignKeyConstraints();
    for (int i = 0; i < foreignKeys->Count(); ++i)
        GetIndexesMatchingForeignKey(Entity, foreignKeys->GetConstraint(i), Result);
}

void GetIndexesOfForeignKey(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result)
{
    GetIndexesMatchingForeignKey(Entity, FK, Result);
    // The test for 0 is needed: AddOfKind would otherwise add the foreign key indexes of all
    // relationships.
    if (const qint32 relationship = RelationshipIDOf(FK); relationship != 0)
        AddOfKind(Entity, Result, ikForeignKey, relationship);
}

void GetForeignKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    GetIndexesMatchingForeignKeys(Entity, Result);
    AddOfKind(Entity, Result, ikForeignKey);
}

// Entity is the parent side here: its unique indexes are compared with the parent key attributes
// of the relationship. Indexes on the primary key are left out, as they belong to the primary key
// finders.
void GetUniqueIndexesForRelationship(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result)
{
    const QStringList parentKey = ParentKeyIDs(RelationshipOf(FK));
    if (parentKey.isEmpty())
        return;
    AddWhere(Entity, Result, [&](const TCRVIndex* Index) {
        return IsUnique(Index) && !Index->MatchesPrimaryKey() && LiesOn(Index, parentKey);
    });
}

void GetAlternateKeyIndexesOfRelationship(TCRVEntity* Entity, const TCRVConstraint* FK,
                                          QList<TCRVIndex*>& Result)
{
    GetUniqueIndexesForRelationship(Entity, FK, Result);
    if (const qint32 relationship = RelationshipIDOf(FK); relationship != 0)
        AddOfKind(Entity, Result, ikAlternateKey, relationship);
}

void GetAlternateKeyIndexCandidates(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    QList<TCRVRelationship*> relationships;
    GetRelationshipsWithParent(Entity->ID(), AsModelList(Entity->Owner),
                               relationships);
    for (const TCRVRelationship* relationship : relationships)
        GetUniqueIndexesForRelationship(Entity, relationship->FKConstraint.get(), Result);
    // Takes in whatever the loop found and the remaining unique indexes outside the primary key,
    // so the loop decides only the order: indexes that serve a relationship come first.
    AddWhere(Entity, Result,
             [](const TCRVIndex* Index) { return IsUnique(Index) && !Index->MatchesPrimaryKey(); });
}

void GetAlternateKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result)
{
    GetAlternateKeyIndexCandidates(Entity, Result);
    AddOfKind(Entity, Result, ikAlternateKey);
}

// ---- Deleting

int DeletePrimaryKeyIndexes(TCRVEntity* Entity)
{
    TIndexList found;
    GetPrimaryKeyIndexes(Entity, found);
    return DeleteIndexes(Entity, found);
}

int DeleteForeignKeyIndexes(TCRVEntity* Entity)
{
    return DeleteMadeThenFound(Entity, ikForeignKey, GetIndexesMatchingForeignKeys);
}

int DeleteAlternateKeyIndexes(TCRVEntity* Entity)
{
    return DeleteMadeThenFound(Entity, ikAlternateKey, GetAlternateKeyIndexCandidates);
}

// Deletes indexes that are neither recorded as made for a key nor found on one by their columns.
// Since each unique index outside the primary key is an alternate key candidate, those stay as
// well.
void DeleteNormalIndexes(TCRVEntity* Entity)
{
    TIndexList keys;
    GetAlternateKeyIndexCandidates(Entity, keys);
    GetIndexesMatchingForeignKeys(Entity, keys);
    GetIndexesMatchingPrimaryKey(Entity, keys);
    TIndexList normal;
    AddWhere(Entity, normal, [&](const TCRVIndex* Index) {
        return Index->KeyKind == ikOther && !keys.contains(const_cast<TCRVIndex*>(Index));
    });
    DeleteIndexes(Entity, normal);
}

// ---- Creating and renewing

TCRVIndex* CreateAlternateKeyIndex(TCRVEntity* Entity, const TCRVConstraint* FK)
{
    const TCRVRelationship* relationship = RelationshipOf(FK);
    if (relationship == nullptr || relationship->PairCount() == 0)
        return nullptr;
    QList<TCRVAttribute*> parentKey;
    relationship->GetParentKeyAttributes(parentKey);
    // A relationship that refers to the primary key needs no alternate key index. The caller's
    // RenewKeyIndex then counts the old ones as deleted.
    if (ParentKeyIDs(relationship) == static_cast<const QStringList&>(Entity->PKConstraint->AttributeIDs))
        return nullptr;
    auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->IndexType = u"UNIQUE"_s;
    index->KeyKind = ikAlternateKey;
    // The kind and the relationship's ID let later updates find this index even if the parent key
    // changes, and recognise it as an orphan once the relationship is gone.
    index->RelationshipID = relationship->ID();
    for (const TCRVAttribute* attribute : parentKey)
        index->AddColumn(attribute, QString());
    return index;
}

void UpdatePrimaryKeyIndex(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                           bool KeepExisting, int& Updated)
{
    // Without a primary key the indexes made for it go first and are counted here. The search
    // below then finds none, so nothing is counted a second time.
    if (Entity->PKConstraint->AttributeIDs.isEmpty()) {
        TIndexList made;
        AddOfKind(Entity, made, ikPrimaryKey);
        Deleted += DeleteIndexes(Entity, made);
    }
    TIndexList existing;
    GetPrimaryKeyIndexes(Entity, existing);
    RenewKeyIndex(
        Entity, existing, [&] { return Entity->AddIndexOnPrimaryKey(); },
        [&](TCRVIndex*) { return Template; }, KeepExisting, Created, Deleted, Updated);
}

void UpdateForeignKeyIndexes(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                             bool KeepExisting, int& Updated)
{
    // Orphans go first, because the loop below starts from the foreign keys that exist and would
    // not reach indexes of a vanished relationship by their ID.
    Deleted += DeleteOrphanedIndexes(Entity, ikForeignKey);
    // A copy: renewing rebuilds the entity's list of foreign keys.
    QList<TCRVConstraint*> foreignKeys;
    for (TCRVNamedObject* item : Entity->BuildForeignKeyConstraints()->Items())
        foreignKeys.append(static_cast<TCRVConstraint*>(item));
    for (TCRVConstraint* foreignKey : foreignKeys) {
        TIndexList existing;
        GetIndexesOfForeignKey(Entity, foreignKey, existing);
        RenewKeyIndex(
            Entity, existing, [&] { return Entity->AddIndexForForeignKey(foreignKey); },
            [&](TCRVIndex* Index) {
                QString name;
                ExpandForeignKeyIndexName(Index, foreignKey, Template, name);
                return name;
            },
            KeepExisting, Created, Deleted, Updated);
    }
}

void UpdateAlternateKeyIndexes(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                               bool KeepExisting, int& Updated)
{
    Deleted += DeleteOrphanedIndexes(Entity, ikAlternateKey);
    QList<TCRVRelationship*> relationships;
    GetRelationshipsWithParent(Entity->ID(), AsModelList(Entity->Owner),
                               relationships);
    for (const TCRVRelationship* relationship : relationships) {
        const TCRVConstraint* foreignKey = relationship->FKConstraint.get();
        TIndexList existing;
        // Finds unique indexes on the parent key and those made for this relationship earlier. If
        // the relationship now refers to the primary key, CreateAlternateKeyIndex returns null and
        // the earlier ones are removed without a successor.
        GetAlternateKeyIndexesOfRelationship(Entity, foreignKey, existing);
        RenewKeyIndex(
            Entity, existing, [&] { return CreateAlternateKeyIndex(Entity, foreignKey); },
            [&](TCRVIndex*) { return Template; }, KeepExisting, Created, Deleted, Updated);
    }
}

// ---- Names

void ExpandForeignKeyIndexName(const TCRVIndex* Index, const TCRVConstraint* FK, const QString& Template,
                               QString& Name)
{
    Name = Template;
    const TCRVRelationship* relationship = RelationshipOf(FK);
    const TCRVEntity* parent = relationship ? relationship->GetParentEntity() : nullptr;
    // The code below refers to entries 3, 4 and 5 by position, so the order must not change
    // without it. The values are functions because parent may be null: they are called only after
    // it has been tested.
    const std::pair<QString, std::function<QString()>> placeholders[] = {
        {u"%parentquotedqualifiedtablename%"_s, [&] { return parent->GetDDLQualifiedName(); }},
        {u"%parentnonquotedqualifiedtablename%"_s, [&] { return parent->GetPlainQualifiedName(); }},
        {u"%parentquotedsimpletablename%"_s, [&] { return parent->GetDDLDelimitedName(); }},
        {u"%parentnonquotedsimpletablename%"_s, [&] { return parent->GetPlainName(); }},
        {u"%parenttablename%"_s, [&] { return parent->GetPlainName(); }},
        {u"%parent%"_s, [&] { return parent->GetPlainName(); }},
        {u"%parenttableabbreviation%"_s, [&] { return parent->Abbreviation; }},
        {u"%parentabb%"_s, [&] { return parent->Abbreviation; }}};
    const auto holds = [&Name](const QString& Placeholder) {
        return Name.contains(Placeholder, Qt::CaseInsensitive);
    };
    bool any = false;
    for (const auto& p : placeholders)
        any = any || holds(p.first);
    // A template without any of these placeholders is returned unchanged, including other text
    // between percent signs.
    if (!Name.contains(u'%') || !any)
        return;

    // Set when a plain form of the parent's name was put in.
    bool quoted = false;
    // Values are put in only for an index of the relationship's child entity with at least one
    // foreign key column. Otherwise the placeholders are merely removed below.
    if (parent && Index && relationship->GetChildEntity() == Index->GetEntity()) {
        const QStringList foreignKeys = relationship->GetForeignKeyNames().split(u',');
        for (int i = 0; i < Index->ColumnCount(); ++i) {
            if (!foreignKeys.contains(Index->GetColumn(i)->GetName(), Qt::CaseInsensitive))
                continue;
            // Of the two abbreviations only one is taken.
            const bool longAbbreviation = holds(u"%parenttableabbreviation%"_s);
            for (const auto& [placeholder, value] : placeholders) {
                if (placeholder == u"%parentabb%"_s && longAbbreviation)
                    continue;
                if (holds(placeholder)) {
                    quoted = quoted ||
                             (placeholders[3].first == placeholder || placeholders[4].first == placeholder ||
                              placeholders[5].first == placeholder);
                    Name.replace(placeholder, value(), Qt::CaseInsensitive);
                }
            }
        }
    }
    // Clears placeholders that got no value: with no parent, "IX_%parent%" becomes "IX_".
    for (const auto& p : placeholders)
        Name.replace(p.first, QString(), Qt::CaseInsensitive);
    // quoted can be true only where parent was not null, so it must stay the first operand to
    // guard the call on parent.
    Name = KeptInDoubleQuotes(Name, quoted && IsNameInDoubleQuotes(parent->GetName()));
}
