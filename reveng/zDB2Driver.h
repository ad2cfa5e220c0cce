#pragma once

// The DB2 driver: a connection through Qt's ODBC driver and IBM's ODBC/CLI driver that a user
// installs, the catalog SQL over the SYSCAT views (the base import steps read it), DB2's codes
// of referential actions and sort orders, and a script object that follows the command line
// processor's "--#SET TERMINATOR" lines.

#include "ddl/zDBQuery.h"
#include "ddl/zDBScript.h"
#include "reveng/zODBCConnection.h"

#include <QString>

// The schemas an import without a schema leaves out, as one SQL list.
extern const QString DB2SystemSchemas;

class TDB2Query : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;

    // The parameter of the name in the target's DDL delimiters, else of the bare name.
    TDBParam* ParamByName(const QString& Name) override;
    // Every large value goes to DB2 as a BLOB, whatever type is asked for.
    void SetParamBlob(TDBParam* Param, const QString& FileName, TDBFieldType FieldType) override;
};

class TDB2Script : public TDBScript
{
public:
    using TDBScript::TDBScript;

    // A "--#SET TERMINATOR x" line changes the terminator of the statements after it.
    void RemoveScriptComments() override;
};

// Parameters: Databasename (the database alias of the ODBC driver), UserName, PassWord,
// SCHEMANAME, DatabaseFile (shown as the name when given).
class TDB2Connection : public TDBOdbcConnection
{
public:
    TDB2Connection();

    QString GetDisplayName() override;
    QString GetCatalogSQL(TCatalogRequest Request) override;
    int MapReferentialAction(const QString& Text) override;
    QString MapSortOption(const QString& Text) override;
    // Statements run in the driver's autocommit, as the client does.
    void StartTransaction() override {}
    void Commit() override {}
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    void Connect() override;
    // The ODBC connection string for the installed driver of that name.
    virtual QString GetConnectionString(const QString& Driver);
};

void RegisterDB2Driver();
