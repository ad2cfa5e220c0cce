#pragma once

#include "ddl/zDBConnection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

class TDBSqlNativeConnection;

// The repository's connection to its database: one Qt SQL connection opened from the
// connection parameters of the repository's target definition ("HOST", "PORT",
// "DATABASENAME", "USERNAME", "PASSWORD"; "DATABASEFILE" for SQLite, "DATABASEDIRECTORY" for
// the local repository). Unlike the script-only drivers it runs statements and transactions.

// The file of the local repository's tables inside its folder; its presence marks a prepared
// folder.
inline const QString LocalRepositoryDatabaseFile = QStringLiteral("tvkrepo_projects.sqlite");

using TCRVRepositoryParams = QList<std::pair<QString, QVariant>>;

class TCRVRepositoryConnection : public TDBConnection
{
public:
    // DriverName is the "drivername" of the target definition; throws ECRVError for a driver
    // that has no Qt SQL client here.
    explicit TCRVRepositoryConnection(const QString& DriverName);
    ~TCRVRepositoryConnection() override;

    const QString& DriverName() const { return m_DriverName; }
    // The server family whose table script the repository ships ("sqlite", "postgresql", ...).
    QString SchemaFamily() const;

    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;

    void StartTransaction() override;
    void Commit() override;
    void Rollback();
    bool InTransaction() const { return m_InTransaction; }

    // Runs one statement with its named parameters; the number of rows it changed (0 unless
    // CountRows: table scripts have none to count).
    int Execute(const QString& SQL, const TCRVRepositoryParams& Params = {}, bool CountRows = true);
    // Runs a select; the query stays open on its first row for the caller.
    std::unique_ptr<TDBQuery> Select(const QString& SQL, const TCRVRepositoryParams& Params = {});
    // The "for update" form of a one-row select on this server.
    QString LockingSelect(const QString& Columns, const QString& Table, const QString& Where) const;

private:
    TDBSqlNativeConnection* Native() const;
    std::unique_ptr<TDBQuery> Prepare(const QString& SQL, const TCRVRepositoryParams& Params);

    QString m_DriverName;
    QString m_QtDriver;
    bool m_InTransaction = false;
};

// The Qt SQL driver that serves a definition's driver name; empty when none does.
QString RepositoryQtDriverName(const QString& DriverName);

// The statements of the shipped table script of a server family (folder "repositoryschema"
// beside the program); throws ECRVError when the family has none.
QStringList RepositorySchemaStatements(const QString& Family);
// The folder of the shipped table scripts, with a trailing "/". Tests may point it elsewhere.
QString RepositorySchemaFolder();
void SetRepositorySchemaFolder(const QString& Folder);
