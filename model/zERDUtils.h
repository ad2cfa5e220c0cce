#pragma once

#include <QList>

class TCRVNamedObjectsList;
class TCRVRelationship;

// The relationships of List whose parent (child) object ID is ID, appended in list order.
void GetRelationshipsWithParent(qint32 ID, const TCRVNamedObjectsList* List,
                                QList<TCRVRelationship*>& Result);
void GetRelationshipsWithChild(qint32 ID, const TCRVNamedObjectsList* List, QList<TCRVRelationship*>& Result);
