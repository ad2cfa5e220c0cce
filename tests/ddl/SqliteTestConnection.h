#pragma once

#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include <QHash>
#include <QSqlDatabase>

// A connection to an SQLite database file through Qt SQL, as a driver builds one: its native
// connection, its shared query, the plain script builder and its catalog texts (set by the
// test). DATABASEFILE names the file.
class TSqliteTestConnection : public TDBConnection
{
public:
    TSqliteTestConnection()
    {
        NativeConnection = std::make_unique<TDBSqlNativeConnection>(QStringLiteral("QSQLITE"));
        SharedQuery = TSqliteTestConnection::CreateQuery();
        --QueriesCreated;
        Restructure = std::make_unique<TDBRestructure>(this);
    }

    QHash<int, QString> Catalog;
    int QueriesCreated = 0;

    TDBSqlNativeConnection& Native() { return static_cast<TDBSqlNativeConnection&>(*NativeConnection); }

    std::unique_ptr<TDBQuery> CreateQuery() override
    {
        ++QueriesCreated;
        return std::make_unique<TDBSqlQuery>(this);
    }
    QString GetCatalogSQL(TCatalogRequest Request) override { return Catalog.value(int(Request)); }
    void Connect() override
    {
        Native().Database().setDatabaseName(Parameters.GetValue(QStringLiteral("DATABASEFILE")));
        Native().Open();
    }
    void Disconnect() override { Native().Close(); }
    bool IsConnected() override { return Native().IsOpen(); }
};
