#pragma once

#include <QList>
#include <QString>

#include <memory>

class TCRVObject;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TCRVConnection;
class TCRVRelationship;
class TCRVEntity;
class TCRVAttribute;
class TCRVConstraint;
class TCRVIndex;
struct TCRVNamedObjectClass;

// Free routines over model objects and lists of them. An object list is any list of model
// objects, usually the items of the data dictionary. Results are appended unless a routine says
// it clears its result first; nothing here creates model objects.

using TCRVObjectList = QList<TCRVNamedObject*>;

// ---- Paper settings
bool OrientationFromText(const QString& Text);
QString OrientationToText(int Orientation);
// The index in PaperSizeNames (case ignored, the last match wins); 4 (A4) when none matches.
int PaperSizeFromText(const QString& Text);

// ---- Names
// The part after the last "."; Name itself without one.
QString RemoveQualifier(const QString& Name);
// ObjectName is the last dotted part. With TwoPart, First is the part before it; otherwise
// Second is that part and First the one before it.
void SplitQualifiedName(const QString& Name, QString& First, QString& Second, bool TwoPart, bool StripQuotes,
                        QString& ObjectName);

// ---- Owner walk: the first owner that is not a named object (the model of every model object);
// Item itself when it is not a named object.
TCRVObject* GetOwningDataDictionary(TCRVObject* Item);
const TCRVObject* GetOwningDataDictionary(const TCRVObject* Item);
// That owner as a list of model objects; null when it is none.
TCRVNamedObjectsList* GetOwningModelList(TCRVObject* Item);
const TCRVNamedObjectsList* GetOwningModelList(const TCRVObject* Item);

// ---- Filters and order
void FilterByClass(const TCRVObjectList& List, const TCRVNamedObjectClass& Class, TCRVObjectList& Result);
// Ascending by ID; among equal IDs the selection order, the last taken first. Null entries stay.
void SortByID(TCRVObjectList& List);
template <typename T> void SortByID(QList<T*>& List)
{
    TCRVObjectList l(List.begin(), List.end());
    SortByID(l);
    for (int i = 0; i < l.size(); ++i)
        List[i] = static_cast<T*>(l[i]);
}
// An entity comes after every entity of the list that is its parent; cycles keep their order.
void SortEntitiesParentsFirst(QList<TCRVEntity*>& List);

// ---- Connections and relationships by the ID of one end, in list order
void GetConnectionsWithParent(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result);
void GetConnectionsWithChild(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result);
void GetConnectionsOfObject(qint32 ID, const TCRVObjectList& List, QList<TCRVConnection*>& Result);
void GetRelationshipsWithParent(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result);
void GetRelationshipsWithChild(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result);
// The same over the items of a list; nothing for no list.
void GetRelationshipsWithParent(qint32 ID, const TCRVNamedObjectsList* List,
                                QList<TCRVRelationship*>& Result);
void GetRelationshipsWithChild(qint32 ID, const TCRVNamedObjectsList* List, QList<TCRVRelationship*>& Result);
// While one is alive, the relationship lookups by end over List's items answer from an index
// instead of scanning the list each time; the index is built again after the list gained, lost or
// reordered items. The ends of its relationships may not change during the scope.
class TRelationshipLookupScope
{
public:
    explicit TRelationshipLookupScope(const TCRVNamedObjectsList* List);
    ~TRelationshipLookupScope();
    TRelationshipLookupScope(const TRelationshipLookupScope&) = delete;
    TRelationshipLookupScope& operator=(const TRelationshipLookupScope&) = delete;

    struct TIndex;

private:
    TIndex* m_Index = nullptr;
    TIndex* m_Outer = nullptr;
};
// The connections among a list's items by the IDs at their ends, kept between look-ups and
// brought up to date at the cost of what changed: items added at the end and ends moved on this
// thread; any other change of the items builds it anew.
class TConnectionsByEnd
{
public:
    explicit TConnectionsByEnd(const TCRVNamedObjectsList& List);
    ~TConnectionsByEnd();
    TConnectionsByEnd(const TConnectionsByEnd&) = delete;
    TConnectionsByEnd& operator=(const TConnectionsByEnd&) = delete;

    // What GetConnectionsOfObject appends from the list's items, in their order.
    void Find(qint32 ID, QList<TCRVConnection*>& Result);

private:
    struct TData;
    const TCRVNamedObjectsList& m_List;
    std::unique_ptr<TData> m_Data;
};
// Clears Result first.
void GetRelationshipsOfObject(qint32 ID, const TCRVObjectList& List, QList<TCRVRelationship*>& Result);
// Entities may be null (a relationship without that end); duplicates are kept.
void GetChildEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result);
void GetParentEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result);
void GetRelatedEntities(qint32 ID, const TCRVObjectList& List, QList<TCRVEntity*>& Result);
void SetConnectionsMarked(bool Value, const TCRVObjectList& List);

// ---- Collectors of the cascading delete; objects being deleted are skipped
void CollectAliasObjects(qint32 ID, const TCRVObjectList& List, TCRVObjectList& Result);
void CollectObjectsMissingParentConnection(const TCRVObjectList& List, TCRVObjectList& Result);
void CollectObjectsMissingChildConnection(const TCRVObjectList& List, TCRVObjectList& Result);

// ---- Usage of domains and sequences by the attributes of the list's entities
bool IsDomainUsed(qint32 DomainID, const TCRVObjectList& List);
// Both clear Result first.
void GetAttributesUsingDomain(qint32 DomainID, const TCRVObjectList& List, QList<TCRVAttribute*>& Result);
void GetAttributesUsingSequence(qint32 SequenceID, const TCRVObjectList& List, QList<TCRVAttribute*>& Result);

// ---- Walks over connected objects
// Depth first through the relationships (not Non Identifying, not yet Marked) whose child is
// Entity; marks each relationship it follows. The caller clears the marks first.
void CollectIdentifyingAncestors(const QList<TCRVRelationship*>& Relationships, TCRVEntity* Entity,
                                 QList<TCRVEntity*>& Result);
// Direction 1 children, 0 parents, any other value both; subcategories pass the walk on.
void CollectConnectedObjects(TCRVNamedObject* Item, const TCRVObjectList& List, TCRVObjectList& Result,
                             int Direction);
// The diagram's select commands: modes 0-3 connected objects, 4 by name masks, 6 by schema.
void CollectObjectsForSelection(const TCRVObjectList& Selected, const TCRVObjectList& All, int Mode,
                                const QString& IncludeMasks, const QString& ExcludeMasks,
                                TCRVObjectList& Result);

// ---- Key indexes of an entity. FK is a relationship's foreign-key constraint; finders append
// each index once, in the entity's index order; deleters delete the last found first.
// When the primary key has attributes: the "UNIQUE" indexes on exactly its attributes.
void GetIndexesMatchingPrimaryKey(TCRVEntity* Entity, QList<TCRVIndex*>& Result);
// The above, then the indexes made for the primary key.
void GetPrimaryKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result);
// The indexes that are not "UNIQUE", do not match the primary key and lie on exactly FK's attributes.
void GetIndexesMatchingForeignKey(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result);
void GetIndexesMatchingForeignKeys(TCRVEntity* Entity, QList<TCRVIndex*>& Result);
// The matching ones, then those made for FK's relationship.
void GetIndexesOfForeignKey(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result);
void GetForeignKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result);
// In the parent: the "UNIQUE" indexes, other than the primary key's, on exactly the parent key of
// FK's relationship.
void GetUniqueIndexesForRelationship(TCRVEntity* Entity, const TCRVConstraint* FK, QList<TCRVIndex*>& Result);
void GetAlternateKeyIndexesOfRelationship(TCRVEntity* Entity, const TCRVConstraint* FK,
                                          QList<TCRVIndex*>& Result);
void GetAlternateKeyIndexCandidates(TCRVEntity* Entity, QList<TCRVIndex*>& Result);
void GetAlternateKeyIndexes(TCRVEntity* Entity, QList<TCRVIndex*>& Result);
// Each returns how many indexes it deleted.
int DeletePrimaryKeyIndexes(TCRVEntity* Entity);
int DeleteForeignKeyIndexes(TCRVEntity* Entity);
int DeleteAlternateKeyIndexes(TCRVEntity* Entity);
// Deletes every index that belongs to no key; every "UNIQUE" index counts as a key index.
void DeleteNormalIndexes(TCRVEntity* Entity);
// Nil when the relationship has no pairs or its parent key is the entity's primary key.
TCRVIndex* CreateAlternateKeyIndex(TCRVEntity* Entity, const TCRVConstraint* FK);
// Renew the key indexes of the entity; the counters are only ever increased. With KeepExisting a
// renewed index keeps the name template, clustering and options of the one it replaces.
void UpdatePrimaryKeyIndex(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                           bool KeepExisting, int& Updated);
void UpdateForeignKeyIndexes(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                             bool KeepExisting, int& Updated);
void UpdateAlternateKeyIndexes(TCRVEntity* Entity, int& Created, int& Deleted, const QString& Template,
                               bool KeepExisting, int& Updated);
// Template with the parent placeholders of a foreign-key index name filled from the parent of FK's
// relationship, or removed when no column of the index is a foreign-key attribute of it.
void ExpandForeignKeyIndexName(const TCRVIndex* Index, const TCRVConstraint* FK, const QString& Template,
                               QString& Name);
