#pragma once

// The Paradox driver: a folder of ".db" tables, read and created through reveng/zParadoxFiles
// and changed through TRestructure. There is no SQL engine for these tables here: generation to
// a folder creates the tables themselves, a script gets the target's statements.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include <QString>
#include <QStringList>

#include <memory>

class TCRVDataDictionary;
class TCRVEntity;
class TCRVIndex;
class TCRVConstraint;
class TRestructure;

// The model type name of a field type's ordinal in the data-access layer.
QString ParadoxTypeNameFromFieldType(int FieldType);

class TParadoxConnection : public TDBConnection
{
public:
    TParadoxConnection();
    ~TParadoxConnection() override;

    const QString TableNameQuote = QStringLiteral("\"");
    const QString ColumnNameQuote;
    const QString FileExtension = QStringLiteral(".db");

    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    void ImportRelationships(TCRVDataDictionary* DataDictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    bool IsConnected() override;
    void GetTableNames(QStringList& List, bool WithoutSchema) override;
    virtual void ImportValidityChecks(TCRVEntity* Entity);

    void ImportTableColumns(TCRVEntity* Entity);
    // Per index other than a Paradox table's primary one: name, unique "1"/"0", descending
    // "1"/"0", the field numbers of its key, "***".
    void GetIndexDescriptions(const QString& TableName, QStringList& List);
    void ImportTableIndexes(TCRVEntity* Entity);
    void ImportPrimaryKey(TCRVEntity* Entity);
    void ImportTableRelationships(TCRVEntity* Entity);

    QString Directory() const;
    QString TableFile(const QString& TableName) const;

private:
    // The structure of the table's file, read anew unless the import of one table keeps it.
    TRestructure* TableStructure(const QString& TableName);
    std::unique_ptr<TRestructure> m_Structure;
    QString m_StructureFile;
    bool m_KeepStructure = false;
};

// No SQL engine runs on the folder: statements are built, never run.
class TParadoxQuery : public TDBParamsQuery
{
public:
    using TDBParamsQuery::TDBParamsQuery;

    void Open() override;
    void ExecSQL() override;
};

class TParadoxRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool CreateTable(TCRVEntity* Entity) override;
    bool CreateIndex(TCRVIndex* Index) override;
    bool AddPKConstraint(TCRVConstraint* Constraint) override;
    bool AddFKConstraint(TCRVConstraint* Constraint) override;

    // The CREATE TABLE text of a table in the folder.
    QString BuildParadoxCreateTable(TCRVEntity* Entity) const;
    // The first index of the child whose columns are exactly the key's, in order.
    TCRVIndex* FindForeignKeyIndex(TCRVConstraint* Constraint) const;

private:
    TParadoxConnection* Owner() const;
};

void RegisterParadoxDriver();
