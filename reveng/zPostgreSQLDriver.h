#pragma once

// The PostgreSQL driver: a connection over Qt SQL's QPSQL driver, its catalog import from the
// pg_catalog tables, its script splitter (function bodies kept whole) and its rebuild rule.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TPostgreSQLQuery : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;

    // A full-text query column takes its value through to_tsquery.
    QString GetParamMarker(TCRVAttribute* Attribute) override;
};

class TPostgreSQLScript : public TDBScript
{
public:
    using TDBScript::TDBScript;

    // Splits at ";" outside literals and bodies; no piece is joined to the one before.
    void SplitScriptText() override;
    // Removes comments outside apostrophe literals and moves every dollar-quoted body into the
    // string table (kind 3), so its ";" and quotes neither split nor count as literals.
    void RemoveScriptComments() override;
};

class TPostgreSQLRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool CreateSequence(TCRVSequence* Sequence) override;
    bool AltersInOneTransaction() override;
    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
    // An enum takes its new values in place; one dropped or moved is an error.
    bool ModifyType(TCRVDomain* NewType, TCRVDomain* OldType) override;
    // A block that drops the table's checks whose names are not the model's.
    QString DropUnnamedChecksStatement(TCRVEntity* Table) override;
};

// Parameters: Host, Port (5432 when not a number), DatabaseName, UserName, Password, SCHEMANAME.
class TPostgreSQLConnection : public TDBConnection
{
public:
    TPostgreSQLConnection();
    ~TPostgreSQLConnection() override;

    using TArguments = std::vector<std::pair<QString, QVariant>>;

    QString GetDisplayName() override;
    QString GetSchemaFilter() override;
    QString GetCatalogSQL(TCatalogRequest Request) override;
    // Reads the columns, checks, keys, indexes and triggers of all selected tables at once; the
    // per-table steps take their rows from there.
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    bool AddDomainCheck(TCRVDataDictionary* DataDictionary, const QString& Name, const QString& CheckText,
                        const QString& Schema) override;
    void ImportColumns(TCRVEntity* Entity) override;
    void ImportIndexes(TCRVEntity* Entity) override;
    void ImportPrimaryKey(TCRVEntity* Entity) override;
    void ImportCheckConstraints(TCRVEntity* Entity) override;
    void ImportTableTriggers(TCRVEntity* Entity) override;
    void ImportRelationships(TCRVDataDictionary* DataDictionary) override;
    void ImportDomains(TCRVDataDictionary* DataDictionary) override;
    void ImportSequences(TCRVDataDictionary* DataDictionary) override;
    void ImportProcedures(TCRVDataDictionary* DataDictionary) override;
    void ImportViews(TCRVDataDictionary* DataDictionary) override;
    void StartTransaction() override;
    void Commit() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    void Connect() override;
    void ConnectToServer(QStringList* DatabaseNames = nullptr) override;
    void Disconnect() override;
    bool IsConnected() override;
    bool IsTriggerDisabled(TCRVTrigger* Trigger) override;

    // The entity's attribute of a column number of its table.
    TCRVAttribute* FindAttributeByNumber(TCRVEntity* Entity, int Number);
    // The argument text of a function: "IN a integer, OUT b text".
    QString BuildArgumentList(const QString& ArgumentTypes, const QString& AllArgumentTypes,
                              const QString& Modes, const QString& Names);

    // Runs SQL on a new query with the arguments bound to its ":name" markers and hands every
    // row to Row; the query is freed on every path.
    void ForEachRow(const QString& SQL, const TArguments& Arguments,
                    const std::function<void(const TDBQuery& Query)>& Row);

protected:
    // Columns and checks come from the table's catalog read before.
    void ForEachTableRow(TCatalogRequest Request, TCRVEntity* Entity,
                         const std::function<void(const TDBQuery& Query)>& Row) override;
    // Hands rows read before to Row as the result of their statement.
    void ForEachRowOf(const QStringList& Names, const std::vector<std::vector<QVariant>>& Rows,
                      const std::function<void(const TDBQuery& Query)>& Row);

private:
    void ImportAggregates(TCRVDataDictionary* DataDictionary);
    void ImportInheritance(TCRVDataDictionary* DataDictionary);
    // The sequences owned by columns and the identity columns, kept in the tables' end scripts.
    void ImportSequenceOwners(TCRVDataDictionary* DataDictionary);
    struct TKeyColumn
    {
        QString IndexName, Column;
    };
    struct TIndexRow
    {
        QString Name, Description, Keys, Predicate;
        bool Unique = false;
        qint64 Oid = 0;
        // The index of a unique constraint.
        bool Constraint = false;
    };
    struct TTriggerRow
    {
        QString Name, Definition, Description;
    };
    // What the import reads of one table, in the order of the per-table statements.
    struct TTableCatalog
    {
        std::vector<std::vector<QVariant>> Columns; // rows of crColumns
        std::vector<std::vector<QVariant>> Checks;  // rows of crCheckConstraints
        QHash<int, QString> ColumnNames;            // by column number
        std::vector<TKeyColumn> PrimaryKey;
        std::vector<TIndexRow> Indexes;
        std::vector<TTriggerRow> Triggers;
    };
    // Schema and table name as the catalog writes them.
    using TTableKey = std::pair<QString, QString>;
    struct TTableKeyHash
    {
        size_t operator()(const TTableKey& Key) const { return qHashMulti(0, Key.first, Key.second); }
    };

    // Node-based: a catalog handed out stays in place while others are added.
    std::unordered_map<TTableKey, TTableCatalog, TTableKeyHash> m_Catalogs;
    QStringList m_ColumnFields;
    QStringList m_CheckFields;
    // Index oid and position of an expression column: its text.
    QHash<std::pair<qint64, int>, QString> m_IndexExpressions;
    // Type names of the imported functions' arguments, by type oid.
    QHash<qint64, QString> m_TypeNames;
    // Rows of a statement: the column names and each row's values.
    struct TRows
    {
        QStringList Names;
        std::vector<std::vector<QVariant>> Rows;
    };
    // The relationships' rows, read beside the tables' catalogs of a whole import for its
    // relationships' step, which takes them.
    std::optional<TRows> m_Relationships;
    QString RelationshipsSQL(TArguments& Arguments);

    // The catalog of the entity's table; a table the import did not read is read alone.
    const TTableCatalog& CatalogOf(TCRVEntity* Entity);
    // Reads the catalogs of the tables of these oids into m_Catalogs, all or none; Beside reads
    // part of them over a second connection (of a whole import: it sees only what is committed).
    void ReadTableCatalogs(const QHash<qint64, TTableKey>& Tables, bool Beside = false);

    QString SchemaName() const;
    // "Column not in (system schemas)", or "Column = :SCHEMANAME" with the schema bound.
    QString SchemaCondition(const QString& Column, TArguments& Arguments);
    void Open(const QString& DatabaseName);
};

// The model's referential action of a pg_constraint action letter.
int ReferentialActionFromCode(const QString& Code);
// Text without the casts the catalog adds ("::text", "::date", "::regclass", "::character varying").
QString RemovePostgreSQLCasts(const QString& Text);

void RegisterPostgreSQLDriver();
