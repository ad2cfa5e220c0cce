#pragma once

// TEMPORARY. The model's database objects, shapes' model classes, data dictionary, paper-size
// lookup and selection helper are being written on other branches. Until they are merged, these declarations carry the same names so
// the diagram code builds and can be tested. This file goes away when they land.

#include "foundation/zSettingsList.h"
#include "model/zNamedObject.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

class TCRVDataDictionary;
class TCRVEntity;

class TCRVDatabaseObject : public TCRVNamedObject
{
public:
    TCRVDatabaseObject() : TCRVNamedObject(nullptr) {}
    QString SchemaName;
};

class TCRVTextArea : public TCRVDatabaseObject
{
public:
    TCRVTextArea() { OnMainDiagram = false; }
    QString Text;
};

class TCRVStamp : public TCRVDatabaseObject
{
public:
    TCRVStamp() { OnMainDiagram = false; }
    QString ProjectName, Created, Modified, Author, CopyRight, DBMSName;
    QStringList Properties;
};

class TCRVGroupbox : public TCRVDatabaseObject
{
public:
    TCRVGroupbox() { OnMainDiagram = false; }
    QString ObjectCaption;
};

class TCRVSubCategory : public TCRVDatabaseObject
{
};

class TCRVView : public TCRVDatabaseObject
{
};

class TCRVDomain : public TCRVDatabaseObject
{
};

class TCRVConnection : public TCRVDatabaseObject
{
public:
    int ParentObjectID = -1;
    int ChildObjectID = -1;
};

class TCRVSubCategoryConnection : public TCRVConnection
{
};

struct TCRVPair
{
    int KeyID = 0;
    int ForeignKeyID = 0;
};

class TCRVRelationship : public TCRVConnection
{
public:
    quint8 RelationshipType = 0;
    quint8 Cardinality = 0;
    bool MandatoryParent = false;
    QString ParentPhrase, ChildPhrase;
    QList<TCRVPair> Pairs;
};

struct TCRVDataType
{
    QString DataType;
    QString PhysName;
};

class TCRVAttribute : public TCRVDatabaseObject
{
public:
    TCRVEntity* Entity = nullptr;
    TCRVDataType DataTypeValue;
    TCRVDomain* Domain = nullptr;
    bool NotNull = false;
    bool IsPrimaryKey() const;
    bool IsForeignKey() const;
    bool IsKeyAttribute() const;
    bool IsNotNull() const { return NotNull; }
    TCRVDomain* GetDomain() const { return Domain; }
    const TCRVDataType& GetDataType() const { return DataTypeValue; }
};

class TCRVIndex : public TCRVDatabaseObject
{
public:
    // 0 none, 1 primary key, 2 foreign key, 3 alternate key.
    int KeyKind = 0;
    QList<TCRVAttribute*> ColumnAttributes;
    void GetColumnAttributes(QList<TCRVAttribute*>& List) const { List.append(ColumnAttributes); }
};

class TCRVEntity : public TCRVDatabaseObject
{
public:
    TCRVDataDictionary* Dictionary = nullptr;
    QList<TCRVAttribute*> Attributes;
    QList<TCRVIndex*> Indexes;
    QList<int> PrimaryKeyIDs;
};

void GetPrimaryKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
void GetForeignKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);
void GetAlternateKeyIndexes(const TCRVEntity* Entity, QList<TCRVIndex*>& List);

// The model root as far as the diagrams use it: the top-level objects in list order.
class TCRVDataDictionary : public TCRVNamedObjectsList
{
public:
    TCRVDataDictionary() : TCRVNamedObjectsList(false) {}
    void GetRelationshipsWithChild(int ID, QList<TCRVRelationship*>& Result) const;
    void GetRelationshipsWithParent(int ID, QList<TCRVRelationship*>& Result) const;
};

// Model objects for a select or highlight command (modes 0 parents, 1 children, 2 both,
// 3 transitive, 4 by the name masks of the two filter lists); Result is cleared first.
void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList);

#include "model/zModelConsts.h"
// The index of the name, without regard to case; 4 (A4) when unknown.
int PaperSizeFromText(const QString& Text);
