#pragma once

#include "foundation/zStringMappingList.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

class TCRVAttribute;
class TCRVDataDictionary;
class TCRVEntity;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TCRVRelationship;

// Rewrites the identifiers of a target model so that every object that corresponds to an object
// of the reference model carries the reference object's identifier, and every other one an
// identifier above the reference's range. The reference is never changed; every place where the
// target refers to a changed identifier is repaired, so the target stays a consistent model.
// The passes run from the surest sign of correspondence to the weakest.
class TCRVDataDictionaryIDMatcher
{
public:
    bool IgnoreCase = true;
    QList<TCRVNamedObject*> MatchedObjects; // not owned
    TCRVStringMappingList SchemaMappings;   // Left: reference schema, Right: target schema
    TCRVDataDictionary* Reference = nullptr;
    TCRVDataDictionary* Target = nullptr;

    void Execute();

    bool NamesEqual(const QString& A, const QString& B) const;
    bool SchemasMatch(const QString& ReferenceSchema, const QString& TargetSchema) const;
    static qint32 LowestObjectID(const TCRVNamedObjectsList& List);
    // Gives a top-level object a new identifier and repairs what refers to it in its model:
    // connection ends and stand-in links of any kind, domain and sequence links of attributes,
    // and the indexes made for a relationship.
    static void ChangeObjectID(TCRVNamedObject* Object, qint32 NewID);
    // Gives an attribute a new identifier and repairs the key pairs of the given relationships,
    // the index columns and the key and constraint attribute lists of its entity.
    static void ChangeAttributeID(TCRVAttribute* Attribute, qint32 NewID,
                                  const QList<TCRVRelationship*>& RelationshipsWithParent,
                                  const QList<TCRVRelationship*>& RelationshipsWithChild);
    static bool RelationshipKeysMatch(const TCRVRelationship* TargetRelationship,
                                      const TCRVRelationship* ReferenceRelationship);

private:
    // What refers to a top-level target object, kept by the identifier it refers to, so that a
    // change of identifier repairs its references without a scan of the model.
    struct TReference
    {
        enum TKind : quint8
        {
            rkChild,
            rkParent,
            rkStandIn,
            rkDomain,
            rkSequence,
            rkIndex
        } Kind;
        void* Holder;
    };
    QHash<qint32, QList<TReference>> m_References;
    QHash<qint32, int> m_TargetIDs; // identifier -> how many target objects hold it
    QSet<const TCRVNamedObject*> m_Matched;
    QHash<qint32, TCRVNamedObject*> m_ReferenceByID;
    // The entities at the ends of the target's relationships, which do not change.
    QHash<const TCRVRelationship*, std::pair<TCRVEntity*, TCRVEntity*>> m_Ends;
    QList<TCRVRelationship*> m_TargetRelationships;
    QHash<const TCRVEntity*, QList<TCRVRelationship*>> m_WithParent, m_WithChild;
    void IndexTarget();
    void RelationshipsOfEntity(const TCRVEntity* Entity, QList<TCRVRelationship*>& WithParent,
                               QList<TCRVRelationship*>& WithChild) const;
    TCRVEntity* ReferenceEntity(qint32 ID) const;
    bool TargetHasID(qint32 ID) const { return m_TargetIDs.value(ID) > 0; }
    void SetTargetID(TCRVNamedObject* Object, qint32 NewID);
    void Match(TCRVNamedObject* Object, qint32 NewID);
    bool IsMatched(const TCRVNamedObject* Object) const;
    void MatchByQualifiedName();
    void MatchByNameInSchemas();
    void MatchEntitiesThroughRelationships();
    void MatchEntitiesByAttributes();
    void MakeRoomInEntity(TCRVEntity* RefE, TCRVEntity* TgtE);
    void MatchChildren(TCRVEntity* RefE, TCRVEntity* TgtE);
    void MatchAttributes(TCRVEntity* RefE, TCRVEntity* TgtE);
    void MatchRelationships();
    void RenumberRest();
    QList<TCRVEntity*> MatchedEntities() const;
};

void MatchDataDictionaryIDs(TCRVDataDictionary& Reference, TCRVDataDictionary& Target,
                            const TCRVStringMappingList* Mappings);
