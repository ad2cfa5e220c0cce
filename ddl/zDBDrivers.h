#pragma once

#include "ddl/zDBConnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The connection of targets that only produce scripts: no native connection, no shared query,
// an empty catalog; its builder is the plain one.
class TSQLConnection : public TDBConnection
{
public:
    TSQLConnection();
    ~TSQLConnection() override;
};

using TDBConnectionCreator = std::function<std::unique_ptr<TDBConnection>()>;

// The driver ids of the target definitions ("drivername"), in the order they are compared.
const QStringList& DatabaseDriverIds();
// Every id starts as a script-only connection; a driver puts its own class in place at start-up.
// Throws ECRVError for an id that is not a driver id.
void RegisterDatabaseDriver(const QString& DriverId, const TDBConnectionCreator& Creator);
// A new, unconnected connection with an empty DBID for the driver id (compared exactly);
// throws ECRVError "Invalid database driver. Database driver "<id>" not found." for any other.
std::unique_ptr<TDBConnection> CreateDatabaseConnection(const QString& DriverId);
