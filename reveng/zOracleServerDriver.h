#pragma once

// The Oracle driver: a connection through Qt's ODBC driver and the Oracle ODBC driver a user
// installs (a direct host:port/service or a TNS alias), the catalog SQL over the ALL_* views,
// the all-tables import passes, the PL/SQL-aware script splitter and the rebuild rules.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"
#include "reveng/zODBCConnection.h"

#include <QString>

class TCRVEntity;
class TCRVConstraint;

// The owners whose objects an import without an owner leaves out, as one SQL list.
extern const QString OracleSystemOwners;

class TOracleQuery : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;

    void SetUniDirectional(bool Value) override;
    TDBFieldType GetBlobFieldType(TCRVAttribute* Attribute) override;
    // LOB columns take an empty LOB, BFILE a BFILENAME, RAW its hex text.
    QString GetParamMarker(TCRVAttribute* Attribute) override;
    // The LOB columns come back as locators: "RETURNING cols INTO :params ".
    QString BuildInsertStatement(TCRVEntity* Table, const TDBAttributeList& Attributes) override;
    QString BuildUpdateStatement(TCRVEntity* Table, const TDBAttributeList& SetAttributes,
                                 const TDBAttributeList& NullKeyAttributes,
                                 const TDBAttributeList& KeyAttributes) override;
    QString BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                 const TDBAttributeList& KeyAttributes) override;
};

class TOracleScript : public TDBScript
{
public:
    using TDBScript::TDBScript;

    // Statements end at ";"; a PL/SQL block (a procedure, function, package, trigger or type,
    // or an anonymous block) runs to a line holding only "/".
    void SplitScriptText() override;
    // Comments, then the SQL*Plus REM and PROMPT lines.
    void RemoveScriptComments() override;
};

class TOracleRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool DropNotNullConstraint(TCRVConstraint* Constraint) override;
    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
};

// Parameters: CONNECTIONTYPE ("Tns name" or "Direct"), TNSNAME, Host, Port, DatabaseName (the
// service name), UserName, Password, SCHEMANAME.
class TOracleConnection : public TDBOdbcConnection
{
public:
    TOracleConnection();

    QString GetDisplayName() override;
    QString GetCatalogSQL(TCatalogRequest Request) override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    void SetImportedDataType(TCRVNamedObject* Object, const QString& TypeName, const QString& Length,
                             int Precision, const QString& Scale, bool AutoNumber, int Seed,
                             int Increment) override;
    void ImportSequences(TCRVDataDictionary* DataDictionary) override;
    void ImportProcedures(TCRVDataDictionary* DataDictionary) override;
    void ImportFunctions(TCRVDataDictionary* DataDictionary) override;
    void ImportViews(TCRVDataDictionary* DataDictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    void Connect() override;
    bool IsTriggerDisabled(TCRVTrigger* Trigger) override;

    // DRIVER is the installed Oracle ODBC driver, DBQ the TNS alias or //host:port/service.
    QString ConnectionString(const QString& Driver) const;
    void ImportAllPrimaryKeys(TCRVDataDictionary* DataDictionary);
    void ImportAllCheckConstraints(TCRVDataDictionary* DataDictionary);
    void ImportAllUniqueConstraints(TCRVDataDictionary* DataDictionary);
    void ImportAllIndexes(TCRVDataDictionary* DataDictionary);
    void ImportAllTableTriggers(TCRVDataDictionary* DataDictionary);
    void ImportTableOptions(TCRVDataDictionary* DataDictionary);
    QString GetSourceText(const QString& Name, const QString& Owner, const QString& Type);
    // The attribute a NOT NULL check of one column names, its flag set; nullptr otherwise.
    TCRVAttribute* ApplyNotNullCheck(TCRVEntity* Entity, const QString& CheckText);

private:
    QString SchemaName() const;
    bool IsTns() const;
    void ForEachTablePass(TCRVDataDictionary* DataDictionary, const QString& SQL, const QString& RowError,
                          const QString& PassError,
                          const std::function<void(TCRVEntity* Entity, const TDBQuery& Query)>& Row);
    void FillEmptyCode(TCRVDataDictionary* DataDictionary, const QString& Type);
};

void RegisterOracleDriver();
