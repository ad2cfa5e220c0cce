#pragma once

// The MySQL driver: a connection over Qt SQL's MySQL/MariaDB client, its catalog import from
// MySQL's own SHOW statements and information_schema, its script splitter (DELIMITER commands
// and backslash escapes) and the auto-increment handling around a primary-key drop.

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TCRVAttribute;

class TMySQLQuery : public TDBSqlQuery
{
public:
    using TDBSqlQuery::TDBSqlQuery;

    // A GEOMETRY column takes its value as text through ST_GeomFromText.
    QString GetParamMarker(TCRVAttribute* Attribute) override;
    QString BuildInsertStatement(TCRVEntity* Table, const TDBAttributeList& Attributes) override;
    // Both throw ECRVError when there is no key attribute: the statement would reach every row.
    QString BuildUpdateStatement(TCRVEntity* Table, const TDBAttributeList& SetAttributes,
                                 const TDBAttributeList& NullKeyAttributes,
                                 const TDBAttributeList& KeyAttributes) override;
    QString BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                 const TDBAttributeList& KeyAttributes) override;

    // The column as MySQL statements write it: between backticks when the name holds a blank or
    // is a reserved word of the target, else its DML-qualified name.
    QString ColumnName(TCRVAttribute* Attribute) const;

private:
    QString KeyCondition(TCRVEntity* Table, const QList<TCRVAttribute*>& Keys,
                         const TDBAttributeList& NullKeyAttributes);
};

class TMySQLScript : public TDBScript
{
public:
    using TDBScript::TDBScript;

    // Splits at the current delimiter, which a DELIMITER line changes; no piece is joined to
    // the one before.
    void SplitScriptText() override;
    // Removes "--" and "#" comments and moves every literal, backslash escapes included, into
    // the string table, so an escaped quote neither ends it nor opens another.
    void RemoveScriptComments() override;
};

class TMySQLRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;

    bool BeforeDropPrimaryKey(TCRVEntity* Entity) override;
    bool ModifyColumnAfterPrimaryKeyDrop(TCRVAttribute* Attribute) override;
    bool AfterAddPrimaryKey(TCRVEntity* Entity) override;
    // A table check left unnamed is dropped by the name the server gave it.
    bool DropCheckConstraint(TCRVConstraint* Constraint) override;

private:
    // The first auto-numbered column of the table's effective primary key.
    TCRVAttribute* AutoNumberedKeyColumn(TCRVEntity* Entity);
    bool ModifyWithoutAutoNumber(TCRVAttribute* Attribute);
};

// Parameters: Host, Port (3306 when not a number), DatabaseName, UserName, Password.
class TMySQLConnection : public TDBConnection
{
public:
    TMySQLConnection();
    ~TMySQLConnection() override;

    using TArguments = std::vector<std::pair<QString, QVariant>>;

    QString GetDisplayName() override;
    void ImportTables(TCRVDataDictionary* DataDictionary) override;
    void ImportRelationships(TCRVDataDictionary* DataDictionary) override;
    void ImportTriggers(TCRVDataDictionary* DataDictionary) override;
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
    void GetTableNames(QStringList& List, bool WithoutSchema) override;
    void GetViewNames(QStringList& List, bool WithoutSchema) override;
    void GetProcedureNames(QStringList& List, bool WithoutSchema) override;

    void ReadTableStatus(TCRVEntity* Entity);
    void ReadColumns(TCRVEntity* Entity);
    void ReadIndexes(TCRVEntity* Entity);
    void ReadPrimaryKey(TCRVEntity* Entity);
    void ReadCheckConstraints(TCRVEntity* Entity);
    void ReadColumnDetails(TCRVEntity* Entity);
    static QString CleanTableComment(const QString& Comment);

    // Runs SQL on a new query with the arguments bound to its ":name" markers and hands every
    // row to Row; the query is freed on every path.
    void ForEachRow(const QString& SQL, const TArguments& Arguments,
                    const std::function<void(const TDBQuery& Query)>& Row);

private:
    struct TIndexRow
    {
        QString KeyName, ColumnName, Collation, IndexType;
        bool NonUnique = false;
        int Sequence = 0;
    };
    struct TColumnDetails
    {
        QString Column, CharacterSet, Collation, Comment;
    };
    struct TCheck
    {
        QString Name, Clause;
        bool OfColumn = false;
    };
    // What the import reads once and every table step looks up: SHOW TABLE STATUS by lower-case
    // table name, the column details of the database, each table's CREATE TABLE text and the
    // SHOW INDEX rows of the table being read.
    QHash<QString, QHash<QString, QString>> m_TableStatus;
    bool m_TableStatusRead = false;
    QHash<QString, std::vector<TColumnDetails>> m_ColumnDetails;
    bool m_ColumnDetailsRead = false;
    QString m_DefaultEngine;
    QHash<QString, std::vector<TCheck>> m_Checks;
    bool m_ChecksRead = false;
    QHash<QString, QString> m_CreateTableTexts;
    TCRVEntity* m_IndexRowsOf = nullptr;
    std::vector<TIndexRow> m_IndexRows;

    void ForgetCatalog();

    QString DatabaseName() const;
    // Targets whose DBID ends in 3 or 4 read no information_schema.
    bool ReadsInformationSchema() const;
    const std::vector<TIndexRow>& IndexRows(TCRVEntity* Entity);
    // The lower-case names of the indexes the server made for the table's foreign keys: named as
    // a key, not unique, on exactly its columns. They are the key's, not the model's.
    QSet<QString> ForeignKeyIndexNames(TCRVEntity* Entity);
    // The CREATE TABLE text of a table; empty when the server gives none.
    QString CreateTableText(const QString& Table);
    void Open(const QString& DatabaseName);
};

// A name between backticks, its own backticks doubled.
QString QuoteMySQLName(const QString& Name);
// The identifier in backticks at the front of Text (its doubled backticks made single), taken off
// Text; empty, with Text only trimmed, when Text does not start with a backtick.
QString ReadQuotedIdentifier(QString& Text);
// "(`a`, `b`)" at the front of Text into List, taken off Text.
void ReadIdentifierList(QString& Text, QStringList& List);
// The model's referential action at the front of Text, taken off Text; 1 (Restrict) when none.
int ParseReferentialAction(QString& Text);

// A foreign key read from one line of a CREATE TABLE text.
struct TMySQLForeignKey
{
    QString Name, ParentTable;
    QStringList ChildColumns, ParentColumns;
    int DeleteRule = 1;
    int UpdateRule = 1;
};
// False when the line declares no foreign key with column lists of one length.
bool ParseMySQLForeignKeyLine(const QString& Line, TMySQLForeignKey& Key);

void RegisterMySQLDriver();
