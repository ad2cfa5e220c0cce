#pragma once

// TEMPORARY. Part of the model the diagrams show is still being written on other branches:
// connections, relationships with their ends, type, cardinality and phrases, text areas,
// stamps, group boxes, subcategories, views, the key-index routines, the paper-size lookup and
// the selection helper. Until they land, these declarations stand in for them; the classes that
// exist already (entities, attributes, indexes, the data dictionary) are the model's own.
//
// When the model's relationship class gets its fields, TCRVRelationshipStandIn and
// TCRVPairStandIn become TCRVRelationship and TCRVPair in the diagram units and this file goes.

#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zModelConsts.h"
#include "model/zNamedObject.h"

#include <QList>
#include <QString>
#include <QStringList>

// A model object that joins two others by their identifiers.
class TCRVConnection : public TCRVDatabaseObject
{
public:
    explicit TCRVConnection(TCRVObject* Owner) : TCRVDatabaseObject(Owner) {}
    qint32 ParentObjectID = -1;
    qint32 ChildObjectID = -1;
    bool GetConnectionEnds(qint32& ParentID, qint32& ChildID) const override
    {
        ParentID = ParentObjectID;
        ChildID = ChildObjectID;
        return true;
    }
};

class TCRVSubCategoryConnection : public TCRVConnection
{
public:
    explicit TCRVSubCategoryConnection(TCRVObject* Owner) : TCRVConnection(Owner)
    {
        ObjectKind = okSubCategoryConnection;
    }
};

struct TCRVPairStandIn
{
    qint32 KeyID = 0;
    qint32 ForeignKeyID = 0;
};

class TCRVRelationshipStandIn : public TCRVConnection
{
public:
    explicit TCRVRelationshipStandIn(TCRVObject* Owner) : TCRVConnection(Owner) { ObjectKind = okRelationship; }
    quint8 RelationshipType = 0;
    quint8 Cardinality = 0;
    bool MandatoryParent = false;
    QString ParentPhrase;
    QString ChildPhrase;
    QList<TCRVPairStandIn> Pairs;
};

class TCRVTextArea : public TCRVDatabaseObject
{
public:
    explicit TCRVTextArea(TCRVObject* Owner) : TCRVDatabaseObject(Owner)
    {
        ObjectKind = okTextArea;
        OnMainDiagram = false;
    }
    QString Text;
};

class TCRVStamp : public TCRVDatabaseObject
{
public:
    explicit TCRVStamp(TCRVObject* Owner) : TCRVDatabaseObject(Owner)
    {
        ObjectKind = okStamp;
        OnMainDiagram = false;
    }
    QString ProjectName, Created, Modified, Author, CopyRight, DBMSName;
    QStringList Properties;
};

class TCRVGroupbox : public TCRVDatabaseObject
{
public:
    explicit TCRVGroupbox(TCRVObject* Owner) : TCRVDatabaseObject(Owner)
    {
        ObjectKind = okGroupbox;
        OnMainDiagram = false;
    }
    QString ObjectCaption;
};

class TCRVSubCategory : public TCRVDatabaseObject
{
public:
    explicit TCRVSubCategory(TCRVObject* Owner) : TCRVDatabaseObject(Owner) { ObjectKind = okSubCategory; }
};

class TCRVView : public TCRVDatabaseObject
{
public:
    explicit TCRVView(TCRVObject* Owner) : TCRVDatabaseObject(Owner) { ObjectKind = okView; }
};

// The relationships of List whose child (parent) object is ID, in list order.
void StandInRelationshipsWithChild(const TCRVNamedObjectsList* List, qint32 ID,
                                   QList<TCRVRelationshipStandIn*>& Result);
void StandInRelationshipsWithParent(const TCRVNamedObjectsList* List, qint32 ID,
                                    QList<TCRVRelationshipStandIn*>& Result);

// The entity's indexes that the key routines made for its primary key, foreign keys and
// alternate keys.
void GetPrimaryKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
void GetForeignKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
void GetAlternateKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);

// Model objects for a select or highlight command (modes 0 parents, 1 children, 2 both,
// 3 transitive, 4 by the name masks of the two filter lists); Result is cleared first.
void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList);

// The index of the name, without regard to case; 4 (A4) when unknown.
int PaperSizeFromText(const QString& Text);
