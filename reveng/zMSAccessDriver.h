#pragma once

// The MS Access driver. The file's catalog is read as schema rowsets (reveng/zAccessSchema);
// nothing on this platform writes such files, so generation for the Access targets produces
// scripts, and the operations only the file's own catalog could do are reported as not done.

#include "reveng/zAccessSchema.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include <functional>
#include <memory>

class TCRVDataDictionary;
class TCRVEntity;

// The type name of a column from its rowset type code; "TEXT" without a length is "MEMO".
QString AccessTypeNameFromADOType(int DataType, int ColumnFlags, int MaxLength);
// The referential action of a rowset rule text.
int AccessRuleFromText(const QString& Text);

// A script-only connection for generation: only the import reads the file.
class TMSAccessConnection : public TSQLConnection
{
public:
    TMSAccessConnection();
    ~TMSAccessConnection() override;

    // Opens a file's rowsets; tests put recorded rows in its place.
    static inline std::function<std::unique_ptr<TAccessSchemaSource>(const QString& FileName)> SourceFactory =
        OpenAccessFile;

    QString GetDisplayName() override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    void ImportRelationships(TCRVDataDictionary* DataDictionary) override;
    void StartTransaction() override;
    void Commit() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    void GetTableNames(QStringList& List, bool WithoutSchema) override;

    // The connection texts of the data-access layer for this file; values are quoted so that
    // none can add a property, and the password is never kept in the open connection.
    virtual QString GetADOConnectionString();
    virtual QString GetADOConnectionStringEx();

    void ImportTableColumns(TCRVEntity* Entity);
    void ImportAllIndexes(TCRVDataDictionary* DataDictionary);
    void ImportAllPrimaryKeys(TCRVDataDictionary* DataDictionary);

protected:
    TAccessSchemaSource& Source();
    QString EngineType;
    bool AceProvider = false;

private:
    std::unique_ptr<TAccessSchemaSource> m_Source;
};

class TMSAccessConnection97 : public TMSAccessConnection
{
public:
    TMSAccessConnection97();
};

class TMSAccessConnection2000 : public TMSAccessConnection
{
public:
    TMSAccessConnection2000();
};

class TMSAccessConnection2003 : public TMSAccessConnection
{
public:
    TMSAccessConnection2003() = default;
};

class TMSAccessConnection2007 : public TMSAccessConnection
{
public:
    TMSAccessConnection2007();
};

// Files are read only: statements are built, never run on the file.
class TMSAccessQuery : public TDBQuery
{
public:
    using TDBQuery::TDBQuery;

    void Open() override;
    void ExecSQL() override;
    QString BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                 const TDBAttributeList& KeyAttributes) override;
};

class TMSAccessRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    void CollectChangedTablesOld(TDBObjectList& List, TCRVDifferences* Differences) override;
    void CollectChangedTablesNew(TDBObjectList& List, TCRVDifferences* Differences) override;
    bool AddCheckConstraint(TCRVConstraint* Constraint) override;
    bool DropCheckConstraint(TCRVConstraint* Constraint) override;
    bool RenameTable(TCRVEntity* Entity) override;
    bool CreateDatabase() override;
    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
};

// Puts the Access driver in place of the script-only connection of the four Access ids.
void RegisterMSAccessDriver();
