#pragma once

// TEMPORARY. The key-index routines of the model (finding an entity's primary-key, foreign-key
// and alternate-key indexes) are not in the tree yet; until they are, these stand in for them
// by the key kind the key routines give an index. This file goes when they land.

#include "model/zEntity.h"
#include "model/zIndex.h"

#include <QList>

void GetPrimaryKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
void GetForeignKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
void GetAlternateKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
