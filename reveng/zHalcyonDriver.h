#pragma once

// The xBase drivers (dBase, FoxPro, Clipper): a folder of ".DBF" tables read and written through
// the table and index files of reveng/zXBaseFiles. There is no SQL; generation to a folder
// creates the table files and index tags themselves, a script gets the target's statements.

#include "ddl/zDBConnection.h"
#include "ddl/zDBRestructure.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TCRVDataDictionary;
class TCRVEntity;
class TCRVIndex;

class THalcyonConnection : public TDBConnection
{
public:
    explicit THalcyonConnection(const QString& IndexExtension);
    ~THalcyonConnection() override;

    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    bool IsConnected() override;
    void GetTableNames(QStringList& List, bool WithoutSchema) override;

    void ImportTableColumns(TCRVEntity* Entity);
    void ImportTableIndexes(TCRVEntity* Entity);
    void ParseIndexExpression(TCRVEntity* Entity, const QString& KeyExpression, QStringList& Names);

    QString Directory() const;
    // The file of a table or index in the folder, found without regard to the case of its name;
    // the name as given when there is none.
    QString FileInFolder(const QString& FileName) const;
    const QString IndexExtension;

private:
    // Clipper's index files named after their index: each belongs to the one table of the folder
    // that has every field its key names. Keyed by the table's name in lower case.
    void FindOwnIndexFiles();
    QHash<QString, QStringList> m_OwnIndexFiles;
};

class TdBaseIVConnection : public THalcyonConnection
{
public:
    TdBaseIVConnection() : THalcyonConnection(QStringLiteral(".MDX")) {}
};

class TFoxProConnection : public THalcyonConnection
{
public:
    TFoxProConnection() : THalcyonConnection(QStringLiteral(".CDX")) {}
};

class TClipperConnection : public THalcyonConnection
{
public:
    TClipperConnection() : THalcyonConnection(QStringLiteral(".NTX")) {}
};

class THalcyonRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool CreateTable(TCRVEntity* Entity) override;
    bool CreateIndex(TCRVIndex* Index) override;

private:
    THalcyonConnection* Owner() const;
};

// The xBase type letter of a column's physical type text.
char XBaseTypeLetter(const QString& PhysicalType);
// The model type name of a field's data-access type code.
QString XBaseTypeName(int FieldTypeCode);

void RegisterXBaseDrivers();
