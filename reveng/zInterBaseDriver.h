#pragma once

// The InterBase/Firebird driver: a connection over Qt SQL's QIBASE driver, its catalog import
// from the RDB$ system tables, and the rebuild of a renamed table.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TCRVProcedure;
class TCRVRelationship;

class TInterBaseQuery : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;

    // Forward-only fetching, once on, stays on.
    void SetUniDirectional(bool Value) override;
};

class TInterBaseRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
    bool RecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
    // In a script the filled rows are committed before the column's DDL.
    bool FillNullsWithDefault(TCRVAttribute* Column) override;
    // Firebird: a block that drops the table's checks whose names are not the model's.
    QString DropUnnamedChecksStatement(TCRVEntity* Table) override;
};

// Parameters: DatabaseName (a database file or host:path), UserName, Password.
class TInterBaseConnection : public TDBConnection
{
public:
    TInterBaseConnection();
    ~TInterBaseConnection() override;

    using TArguments = std::vector<std::pair<QString, QVariant>>;

    // The catalog is read in one transaction, ended by Disconnect.
    void BeforeImport() override;
    QString GetDisplayName() override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    void ImportRelationships(TCRVDataDictionary* DataDictionary) override;
    void ImportDomains(TCRVDataDictionary* DataDictionary) override;
    void ImportSequences(TCRVDataDictionary* DataDictionary) override;
    void ImportTriggers(TCRVDataDictionary* DataDictionary) override;
    void ImportProcedures(TCRVDataDictionary* DataDictionary) override;
    void ImportViews(TCRVDataDictionary* DataDictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    void Connect() override;
    void Disconnect() override;
    // Firebird: a DDL statement runs in an autonomous transaction of a block, whose commit, where
    // the engine checks the change, fails the statement.
    void ExecuteSQL(const QString& SQL) override;
    bool IsConnected() override;
    void GetTableNames(QStringList& List, bool WithoutSchema) override;
    void GetViewNames(QStringList& List, bool WithoutSchema) override;
    void GetProcedureNames(QStringList& List, bool WithoutSchema) override;
    void GetSequenceNames(QStringList& List, bool WithoutSchema) override;
    void GetDomainNames(QStringList& List, bool WithoutSchema) override;
    bool IsTriggerDisabled(TCRVTrigger* Trigger) override;

    QString GetCollationName(int CollationId, int CharacterSetId);
    QString GetCharacterSetName(int CharacterSetId);
    // The column's character set, empty where it is the database's default.
    QString ColumnCharacterSet(const QString& Name);

    void ImportTableColumns(TCRVEntity* Entity);
    void ImportTableIndexes(TCRVEntity* Entity);
    void ImportTablePrimaryKey(TCRVEntity* Entity);
    void ImportTableCheckConstraints(TCRVEntity* Entity);
    QString GetProcedureParameters(TCRVProcedure* Procedure);
    void ImportRelationshipRules(TCRVRelationship* Relationship);
    void ImportRelationshipPairs(TCRVDataDictionary* DataDictionary, TCRVRelationship* Relationship,
                                 const QString& IndexName, TCRVEntity* ChildEntity);

    // Runs SQL on a new query with the arguments bound to its ":name" markers and hands every
    // row to Row; the query is freed on every path.
    void ForEachRow(const QString& SQL, const TArguments& Arguments,
                    const std::function<void(const TDBQuery& Query)>& Row);

private:
    bool m_InImport = false;
    bool m_DefaultCharacterSetRead = false;
    QString m_DefaultCharacterSet;

    bool IsFirebird() const;
    void FillNames(const QString& SQL, const QString& Column, QStringList& List);
};

// The model's data-type name of an RDB$FIELD_TYPE code and its sub-type.
QString InterBaseTypeName(int FieldType, int SubType);
// True for the names of the engine's own objects (RDB$, MON$, SEC$ and the generated
// RDB$PRIMARY1-style names).
bool IsInterBaseSystemName(const QString& Name);
// The model's referential action of an RDB$REF_CONSTRAINTS rule: 1 Restrict, 2 Cascade,
// 3 Set Null, 4 Set Default, 0 for anything else.
int MapInterBaseRule(const QString& Rule);
// Text without the parentheses that enclose all of it ("(a) and (b)" keeps them).
QString StripEnclosingParentheses(const QString& Text);

// Puts TInterBaseConnection in place for the driver id "interbase".
void RegisterInterBaseDriver();
