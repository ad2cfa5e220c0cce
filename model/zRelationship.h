#pragma once

#include "model/zDatabaseObject.h"

#include <QString>

#include <memory>

class TCRVAttribute;
class TCRVEntity;

// One key pair of a relationship.
class TCRVPair : public TCRVDatabaseObject
{
public:
    // The parent's key attribute.
    qint32 KeyID = 0;
    // The child's foreign-key attribute.
    qint32 ForeignKeyID = 0;
};

// A foreign-key relationship from a parent entity to a child entity.
class TCRVRelationship : public TCRVDatabaseObject
{
public:
    std::unique_ptr<TCRVDatabaseObjectsList> Pairs;

    TCRVEntity* GetParentEntity() const;
    TCRVEntity* GetChildEntity() const;
    TCRVAttribute* FindParentAttribute(qint32 ID) const;
    QString GetParentKeyNames(bool Quoted) const;
    QString GetForeignKeyNames() const;
};
