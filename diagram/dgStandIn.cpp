#include "diagram/dgStandIn.h"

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

bool TCRVAttribute::IsPrimaryKey() const
{
    return Entity && Entity->PrimaryKeyIDs.contains(ID());
}

bool TCRVAttribute::IsForeignKey() const
{
    if (!Entity || !Entity->Dictionary)
        return false;
    QList<TCRVRelationship*> relationships;
    Entity->Dictionary->GetRelationshipsWithChild(Entity->ID(), relationships);
    for (const TCRVRelationship* r : relationships)
        for (const TCRVPair& pair : r->Pairs)
            if (pair.ForeignKeyID == ID())
                return true;
    return false;
}

bool TCRVAttribute::IsKeyAttribute() const
{
    if (IsPrimaryKey() || IsForeignKey())
        return true;
    if (!Entity || !Entity->Dictionary)
        return false;
    QList<TCRVRelationship*> relationships;
    Entity->Dictionary->GetRelationshipsWithParent(Entity->ID(), relationships);
    for (const TCRVRelationship* r : relationships)
        for (const TCRVPair& pair : r->Pairs)
            if (pair.KeyID == ID())
                return true;
    return false;
}

namespace {

void IndexesOfKind(const TCRVEntity* Entity, int Kind, QList<TCRVIndex*>& List)
{
    for (TCRVIndex* index : Entity->Indexes)
        if (index->KeyKind == Kind)
            List.append(index);
}

} // namespace

void GetPrimaryKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List)
{
    IndexesOfKind(Entity, 1, List);
}

void GetForeignKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List)
{
    IndexesOfKind(Entity, 2, List);
}

void GetAlternateKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List)
{
    IndexesOfKind(Entity, 3, List);
}

void TCRVDataDictionary::GetRelationshipsWithChild(int ID, QList<TCRVRelationship*>& Result) const
{
    for (TCRVNamedObject* o : Items())
        if (auto r = dynamic_cast<TCRVRelationship*>(o); r && r->ChildObjectID == ID)
            Result.append(r);
}

void TCRVDataDictionary::GetRelationshipsWithParent(int ID, QList<TCRVRelationship*>& Result) const
{
    for (TCRVNamedObject* o : Items())
        if (auto r = dynamic_cast<TCRVRelationship*>(o); r && r->ParentObjectID == ID)
            Result.append(r);
}
