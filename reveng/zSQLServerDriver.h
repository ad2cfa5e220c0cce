#pragma once

// The SQL Server driver: a connection through Qt's ODBC driver and FreeTDS (a DSN-less
// connection string), the catalog SQL of every server generation, the all-tables import
// passes, the T-SQL script splitter (batches at "GO") and the rebuild rules of its tables.
// The generation is told by the ending of the target id: "azure1", "2012"/"2014", "2008",
// "2005", anything else the legacy system tables.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"
#include "reveng/zODBCConnection.h"

#include <QString>
#include <QVariant>

#include <functional>

class TCRVEntity;

enum class TSQLServerGeneration
{
    Azure,
    V2012,
    V2008,
    V2005,
    Legacy
};

TSQLServerGeneration SQLServerGeneration(const QString& DBID);

class TMSSQLQuery : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;

    void SetUniDirectional(bool Value) override;
    // A boolean value goes to the server as 1 or 0.
    QVariant GetParamValue(TDBParam* Param) override;
    // Money and binary values are converted to the column's type, hierarchyid cast.
    QString GetParamMarker(TCRVAttribute* Attribute) override;
};

class TMSSQLScript : public TDBScript
{
public:
    using TDBScript::TDBScript;

    // Batches end at a line holding only "GO"; a batch that creates a procedure, function,
    // trigger or view is one statement, others split at ";" outside BEGIN ... END and CASE ... END.
    void SplitScriptText() override;
    // Unwraps statements scripted as dynamic SQL (sp_executesql N'...'), then removes comments.
    void RemoveScriptComments() override;
};

class TSQLServerRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
    bool UseInsertDataScripts(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
    bool BeforeInsertData(TCRVEntity* Entity) override;
    bool AfterInsertData(TCRVEntity* Entity) override;

protected:
    // The server fills rowversion (TIMESTAMP) columns itself.
    bool CopiesColumnData(TCRVAttribute* Attribute) override;
};

// Parameters: ServerName ("host", "host,port", "host:port" or "host\instance"), DatabaseName,
// AuthenticationMode, UserName, Password, SCHEMANAME.
class TSQLServerConnection : public TDBOdbcConnection
{
public:
    TSQLServerConnection();

    QString GetDisplayName() override;
    QString GetCatalogSQL(TCatalogRequest Request) override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    TCRVAttribute* ImportColumn(TCRVEntity* Entity, TDBQuery* Query) override;
    void GetComputedColumnText(TCRVAttribute* Attribute) override;
    void SetImportedDataType(TCRVNamedObject* Object, const QString& TypeName, const QString& Length,
                             int Precision, const QString& Scale, bool AutoNumber, int Seed,
                             int Increment) override;
    void ImportDomains(TCRVDataDictionary* DataDictionary) override;
    void ImportSequences(TCRVDataDictionary* DataDictionary) override;
    void ImportProcedures(TCRVDataDictionary* DataDictionary) override;
    void ImportViews(TCRVDataDictionary* DataDictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    std::unique_ptr<TDBDataSet> OpenTable(const QString& TableName) override;
    void Connect() override;
    void ConnectToServer(QStringList* DatabaseNames = nullptr) override;
    void GetSchemaNames(QStringList& List) override;
    QString GetIdentityInsertOnSQL(const QString& TableName) override;
    QString GetIdentityInsertOffSQL(const QString& TableName) override;
    bool IsTriggerDisabled(TCRVTrigger* Trigger) override;

    // The catalog SQL of the requests read for all tables at once.
    QString GetBulkCatalogSQL(TCatalogRequest Request);
    // The ODBC connection string of the parameters; Database empty leaves the database out.
    QString ConnectionString(const QString& Database) const;

    void ImportAllColumns(TCRVDataDictionary* DataDictionary);
    void ImportAllPrimaryKeys(TCRVDataDictionary* DataDictionary);
    void ImportAllCheckConstraints(TCRVDataDictionary* DataDictionary);
    void ImportAllUniqueConstraints(TCRVDataDictionary* DataDictionary);
    void ImportAllIndexes(TCRVDataDictionary* DataDictionary);
    void ImportAllTableTriggers(TCRVDataDictionary* DataDictionary);
    QString CleanDefaultText(const QString& Text);

private:
    TSQLServerGeneration Generation() const { return SQLServerGeneration(DBID); }
    QString SchemaName() const;
    // Every "%schemaname" by the schema filter, quotes doubled (and "%" for formatted texts).
    // One all-tables pass: the rows of the request, each with the entity of its table.
    void ForEachTableOfRows(TCRVDataDictionary* DataDictionary, TCatalogRequest Request,
                            const QString& RowError, const QString& PassError, bool UniqueLookup,
                            const std::function<void(TCRVEntity* Entity, const TDBQuery& Query)>& Row);
    void ImportCodeRows(TCRVDataDictionary* DataDictionary, TCatalogRequest Request,
                        const QString& NameColumn, bool IsView);
};

// The name as a bracketed identifier, each dotted part on its own; a part already in brackets
// or double quotes stays as written.
QString SQLServerQuotedName(const QString& Name);

void RegisterSQLServerDriver();
