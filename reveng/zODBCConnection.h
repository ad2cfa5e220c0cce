#pragma once

// The ODBC road of the drivers whose engines have no Qt driver of their own (SQL Server through
// FreeTDS, Oracle and DB2 through the vendor's ODBC driver): DSN-less connection strings and the
// message that tells a user which ODBC pieces are missing.

#include "ddl/zDBConnection.h"
#include "ddl/zDBDataSet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

inline const QString OdbcQtDriver = QStringLiteral("QODBC");

// A value of a connection string: as it is when it holds none of ";{}=" and no outer blanks,
// else in braces with every "}" doubled, so no value can add a keyword of its own.
QString OdbcConnectionValue(const QString& Value);
// "KEY=value;KEY=value", the values escaped; pairs with an empty value are left out.
QString OdbcConnectionString(const std::vector<std::pair<QString, QString>>& Pairs);

// The names of the ODBC drivers the driver manager knows: the sections of the system's and the
// user's odbcinst.ini (ODBCSYSINI and ODBCINSTINI move the system file, as unixODBC does).
QStringList OdbcDriverNames();
// The first of Names that contains one of Parts (without case); empty when none does.
QString FindOdbcDriver(const QStringList& Names, const QStringList& Parts);

// True when an ODBC error says the driver manager could not find or load the driver.
bool IsOdbcDriverMissing(const QString& Message);

// The native connection of an ODBC driver, or nullptr when Qt's ODBC plugin is missing.
std::unique_ptr<TDBSqlNativeConnection> CreateOdbcNativeConnection();

// Opens Native with the connection string. Throws ECRVError: without the plugin, naming the Qt
// package; when the ODBC driver is missing, the driver's message followed by InstallHint; any
// other failure (server not reachable, login refused) with the driver's message.
void OpenOdbcConnection(TDBSqlNativeConnection* Native, const QString& ConnectionString,
                        const QString& InstallHint);

// The connection of a driver that reaches its engine through ODBC: the native connection (none
// without Qt's ODBC plugin; Connect then says what to install) and its transactions.
class TDBOdbcConnection : public TDBConnection
{
public:
    TDBOdbcConnection();
    // The shared query, the native connection, then the builder.
    ~TDBOdbcConnection() override;

    void StartTransaction() override;
    void Commit() override;
    void Disconnect() override;
    bool IsConnected() override;

protected:
    // Opens the connection string and binds the shared query to the open connection.
    void OpenOdbc(const QString& ConnectionString, const QString& InstallHint);
    TDBSqlNativeConnection* Native() const;
    // Every "%schemaname" of Text by the SCHEMANAME parameter with its quotes doubled, so it
    // stays one literal; Formatted (a text the base formats) doubles its "%" as well.
    QString PutSchemaName(QString Text, bool Formatted) const;
};
