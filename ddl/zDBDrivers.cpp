/*
 * Keeps the table that leads from a driver id to the function making its connection, filled on
 * first use with the script-only connection for each known id. A driver replaces the creator of
 * its id through RegisterDatabaseDriver, and CreateDatabaseConnection then calls whichever creator
 * stands there. Registering changes later connections only.
 */
#include "ddl/zDBDrivers.h"

#include "ddl/zDBRestructure.h"

#include "foundation/zErrors.h"

#include <vector>

namespace {

struct TDriverEntry
{
    QString Id;
    TDBConnectionCreator Creator;
};

std::unique_ptr<TDBConnection> NewSQLConnection()
{
    return std::make_unique<TSQLConnection>();
}

// Built inside the function, so the table is ready for a driver that registers itself during
// static initialisation, whatever the order of the source files.
std::vector<TDriverEntry>& Drivers()
{
    static std::vector<TDriverEntry> drivers = [] {
        std::vector<TDriverEntry> entries;
        for (const QString& id : DatabaseDriverIds())
            entries.push_back({id, NewSQLConnection});
        return entries;
    }();
    return drivers;
}

// The pointer leads into the table, so a change made through it lasts; nullptr for an unknown id.
TDriverEntry* FindDriver(const QString& DriverId)
{
    for (TDriverEntry& entry : Drivers())
        if (entry.Id == DriverId)
            return &entry;
    return nullptr;
}

} // namespace

TSQLConnection::TSQLConnection()
{
    Restructure = std::make_unique<TDBRestructure>(this);
}

TSQLConnection::~TSQLConnection()
{
    // The builder holds a pointer back to this connection, so it goes first, while the
    // connection's other members still exist.
    Restructure.reset();
}

const QStringList& DatabaseDriverIds()
{
    static const QStringList ids = {
        QStringLiteral("db2"),          QStringLiteral("oracle"),       QStringLiteral("mssqlserver"),
        QStringLiteral("msaccess97"),   QStringLiteral("msaccess2000"), QStringLiteral("msaccess2003"),
        QStringLiteral("msaccess2007"), QStringLiteral("interbase"),    QStringLiteral("mysql"),
        QStringLiteral("postgresql"),   QStringLiteral("paradox"),      QStringLiteral("dbase"),
        QStringLiteral("clipper"),      QStringLiteral("foxpro"),       QStringLiteral("DBISAM4Driver.DLL"),
        QStringLiteral("sqlite"),       QStringLiteral("sql")};
    return ids;
}

void RegisterDatabaseDriver(const QString& DriverId, const TDBConnectionCreator& Creator)
{
    TDriverEntry* entry = FindDriver(DriverId);
    if (!entry || !Creator)
        throw ECRVError(QStringLiteral("\"%1\" is not a database driver.").arg(DriverId));
    entry->Creator = Creator;
}

std::unique_ptr<TDBConnection> CreateDatabaseConnection(const QString& DriverId)
{
    const TDriverEntry* entry = FindDriver(DriverId);
    if (!entry)
        throw ECRVError(
            QStringLiteral("Invalid database driver. Database driver \"%1\" not found.").arg(DriverId));
    return entry->Creator();
}
