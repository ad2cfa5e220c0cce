/*
 * Finds an entity's primary, foreign and alternate key indexes by comparing the key kind held on
 * each index.
 */
#include "diagram/dgStandIn.h"

namespace {

void IndexesOfKind(const TCRVEntity* Entity, quint8 Kind, QList<TCRVIndex*>& List)
{
    // Matches go after whatever List already holds, in the entity's own order; an index already
    // listed is skipped.
    for (int i = 0; i < Entity->Indexes.Count(); ++i)
        if (TCRVIndex* index = Entity->GetIndex(i); index->KeyKind == Kind && !List.contains(index))
            List.append(index);
}

} // namespace

void GetPrimaryKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List)
{
    IndexesOfKind(Entity, ikPrimaryKey, List);
}

void GetForeignKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List)
{
    IndexesOfKind(Entity, ikForeignKey, List);
}

void GetAlternateKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List)
{
    IndexesOfKind(Entity, ikAlternateKey, List);
}
