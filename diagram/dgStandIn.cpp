#include "diagram/dgStandIn.h"

namespace {

template <class Test>
void CollectRelationships(const TCRVNamedObjectsList* List, QList<TCRVRelationshipStandIn*>& Result, Test Matches)
{
    if (!List)
        return;
    for (TCRVNamedObject* o : List->Items())
        if (auto r = dynamic_cast<TCRVRelationshipStandIn*>(o); r && Matches(*r))
            Result.append(r);
}

void IndexesOfKind(const TCRVEntity* Entity, quint8 Kind, QList<TCRVIndex*>& List)
{
    for (int i = 0; i < Entity->Indexes.Count(); ++i)
        if (TCRVIndex* index = Entity->GetIndex(i); index->KeyKind == Kind)
            List.append(index);
}

} // namespace

void StandInRelationshipsWithChild(const TCRVNamedObjectsList* List, qint32 ID,
                                   QList<TCRVRelationshipStandIn*>& Result)
{
    CollectRelationships(List, Result, [ID](const TCRVRelationshipStandIn& R) { return R.ChildObjectID == ID; });
}

void StandInRelationshipsWithParent(const TCRVNamedObjectsList* List, qint32 ID,
                                    QList<TCRVRelationshipStandIn*>& Result)
{
    CollectRelationships(List, Result, [ID](const TCRVRelationshipStandIn& R) { return R.ParentObjectID == ID; });
}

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

void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList)
{
    Q_UNUSED(SelectedObjects);
    Q_UNUSED(FirstFilterList);
    Q_UNUSED(SecondFilterList);
    Result.clear();
    if (Mode == 4)
        Result = AllObjects;
}

int PaperSizeFromText(const QString& Text)
{
    for (int i = 0; i < PaperSizeCount; ++i)
        if (Text.compare(PaperSizeNames[i], Qt::CaseInsensitive) == 0)
            return i;
    return 4;
}
