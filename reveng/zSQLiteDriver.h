#pragma once

// The SQLite driver, over Qt SQL's QSQLITE. A table's structure is not read from the catalog
// column by column: its stored CREATE TABLE text goes through the script importer's table reader.
// Foreign keys and index columns are taken from the PRAGMAs, which state them exactly.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TCRVDataDictionary;
class TCRVEntity;
class TCRVRelationship;
class TCRVSQLParser;

class TSQLiteQuery : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;
};

class TSQLiteConnection : public TDBConnection
{
public:
    TSQLiteConnection();
    ~TSQLiteConnection() override;

    QString GetCatalogSQL(TCatalogRequest Request) override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    void ImportIndexes(TCRVEntity* Entity) override;
    void ImportTableTriggers(TCRVEntity* Entity) override;
    void ImportRelationships(TCRVDataDictionary* DataDictionary) override;
    void StartTransaction() override;
    void Commit() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBDataSet> OpenTable(const QString& TableName) override;
    // Throws "Database filename does not exist." before the engine is touched.
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;

    void ImportTableForeignKeys(TCRVDataDictionary* DataDictionary, TCRVEntity* Entity);
    // The table the text made, nullptr when none.
    TCRVEntity* ParseTableScript(TCRVDataDictionary* DataDictionary, const QString& Script);
    // The column list of the index's CREATE INDEX text, between its outer parentheses.
    QString GetIndexColumnsFromSQL(const QString& IndexName, const QString& TableName);

    QString DatabaseFile() const;
    TDBSqlNativeConnection& Native() const;

private:
    // The request for one table: "%tablename" (inside a literal) takes the name, quotes doubled.
    QString TableSQL(TCatalogRequest Request, const QString& TableName);
    void ForEachRow(const QString& SQL, const std::function<void(const TDBQuery& Query)>& Row);
    // The PRAGMA of Request (index_list, foreign_key_list) for every table in one statement, the
    // texts of Columns by the table's name in lower case; false when the engine has no PRAGMA
    // functions to join.
    bool ReadPragmaForAllTables(TCatalogRequest Request, const QStringList& Columns);
    // The texts of Columns of each row the PRAGMA of Request gives for the table: from the rows
    // read for all tables, else by a statement of its own.
    QList<QStringList> PragmaRows(TCatalogRequest Request, const QString& TableName,
                                  const QStringList& Columns);

    TCRVRelationship* NewRelationship(TCRVDataDictionary* DataDictionary);
    static QStringList ForeignKeyNames(const TCRVSQLParser& Parser, const QStringList& Tokens);

    bool m_InTransaction = false;
    QHash<QString, QStringList> m_ForeignKeyNames;
    QHash<QString, TCRVEntity*> m_EntitiesByName;
    std::unique_ptr<TCRVSQLParser> m_Parser;
    std::unique_ptr<TDBScript> m_Script;
    QSet<QString> m_UsedNames;
    int m_NameCounter = 0;
    QHash<QString, QString> m_IndexTexts;
    bool m_IndexTextsRead = false;
    QHash<QString, QList<QPair<QString, QString>>> m_Triggers;
    bool m_TriggersRead = false;
    QHash<int, QHash<QString, QList<QStringList>>> m_PragmaRows;
};

class TSQLiteRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    // An existing file is replaced only when the user agrees (headless: never).
    bool CreateDatabase() override;
    bool AltersInOneTransaction() override;
    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
    bool RecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override;
};

// Puts the SQLite driver in place of the script-only connection of "sqlite".
void RegisterSQLiteDriver();
