/*
 * Builds ODBC connection strings, finds registered ODBC drivers and opens a Qt native connection,
 * with errors that say what to install. A derived connection picks a driver, builds its string and
 * calls OpenOdbc, which opens the native connection and then makes a new shared query on it. The
 * native connection is null when Qt's ODBC plugin is missing, so the transaction and state methods
 * test for it first.
 */
#include "reveng/zODBCConnection.h"

#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include "foundation/zErrors.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

QString OdbcConnectionValue(const QString& Value)
{
    // An empty value counts as plain. "a;b}c" becomes "{a;b}}c}": the outer braces hide the ";"
    // and the doubled brace does not end the value.
    const bool plain = !Value.contains(u';') && !Value.contains(u'{') && !Value.contains(u'}') &&
                       !Value.contains(u'=') && Value.trimmed() == Value;
    if (plain)
        return Value;
    QString escaped = Value;
    escaped.replace(u"}"_s, u"}}"_s);
    return u"{"_s + escaped + u"}"_s;
}

QString OdbcConnectionString(const std::vector<std::pair<QString, QString>>& Pairs)
{
    QStringList parts;
    for (const auto& [key, value] : Pairs)
        if (!value.isEmpty())
            parts << key + u"="_s + OdbcConnectionValue(value);
    return parts.join(u";"_s);
}

QStringList OdbcDriverNames()
{
    // The defaults apply only when a variable is not set. An absolute ODBCINSTINI replaces the
    // folder as well, because QDir leaves absolute paths alone.
    const QString folder = qEnvironmentVariable("ODBCSYSINI", u"/etc"_s);
    const QString file = qEnvironmentVariable("ODBCINSTINI", u"odbcinst.ini"_s);
    QStringList names;
    for (const QString& path : {QDir(folder).filePath(file), QDir::home().filePath(u".odbcinst.ini"_s)}) {
        QFile ini(path);
        if (!ini.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(ini.readAll()).split(u'\n')) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed != u"[ODBC]"_s &&
                !names.contains(trimmed.mid(1, trimmed.size() - 2)))
                names << trimmed.mid(1, trimmed.size() - 2);
        }
    }
    return names;
}

QString FindOdbcDriver(const QStringList& Names, const QStringList& Parts)
{
    // The order of Names decides, not that of Parts: the first name wins even if it matches only
    // the last part.
    for (const QString& name : Names)
        for (const QString& part : Parts)
            if (name.contains(part, Qt::CaseInsensitive))
                return name;
    return QString();
}

bool IsOdbcDriverMissing(const QString& Message)
{
    // unixODBC: IM002 "Data source name not found and no default driver specified", IM003 and
    // "Can't open lib" when the registered library is gone.
    for (const QString& sign : {u"IM002"_s, u"IM003"_s, u"Data source name not found"_s, u"Can't open lib"_s,
                                u"no default driver"_s})
        if (Message.contains(sign, Qt::CaseInsensitive))
            return true;
    return false;
}

std::unique_ptr<TDBSqlNativeConnection> CreateOdbcNativeConnection()
{
    if (!QSqlDatabase::isDriverAvailable(OdbcQtDriver))
        return nullptr;
    return std::make_unique<TDBSqlNativeConnection>(OdbcQtDriver);
}

void OpenOdbcConnection(TDBSqlNativeConnection* Native, const QString& ConnectionString,
                        const QString& InstallHint)
{
    // The plugin's absence is reported here, at connect time, so a connection object can still be
    // made and configured without it.
    if (!Native)
        throw ECRVError(u"Qt's ODBC database driver (QODBC) is not installed. Please install the package "
                        u"libqt6sql6-odbc and the ODBC driver manager unixodbc."_s);
    QSqlDatabase database = Native->Database();
    // Qt reads the settings below only while opening, so an open connection is closed first.
    if (database.isOpen())
        database.close();
    // Qt takes a text with "DRIVER=" as the whole connection string; user and password are in it.
    database.setDatabaseName(ConnectionString);
    // Qt would add a login left from an earlier open to the string, beside its own UID and PWD.
    database.setUserName(QString());
    database.setPassword(QString());
    database.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=15"_s);
    try {
        Native->Open();
    } catch (const ECRVError& error) {
        // The string holds the password: it stays out of the message.
        database.setDatabaseName(QString());
        // The install hint is added only for a driver the manager cannot find or load; a refused
        // login is passed on unchanged.
        if (IsOdbcDriverMissing(error.Message()))
            throw ECRVError(error.Message() + u";"_s + u"\r\n"_s + InstallHint);
        throw;
    }
}

TDBOdbcConnection::TDBOdbcConnection()
{
    NativeConnection = CreateOdbcNativeConnection();
}

TDBOdbcConnection::~TDBOdbcConnection()
{
    // The query works on the native connection, so it goes first.
    SharedQuery.reset();
    NativeConnection.reset();
    Restructure.reset();
}

QString TDBOdbcConnection::PutSchemaName(QString Text, bool Formatted) const
{
    QString schema = Parameters.GetValue(u"SCHEMANAME"_s);
    schema.replace(u"'"_s, u"''"_s);
    // The doubled "%" returns to one when the base formats the text: "A%B" travels as "A%%B".
    if (Formatted)
        schema.replace(u"%"_s, u"%%"_s);
    return Text.replace(u"%schemaname"_s, schema, Qt::CaseSensitive);
}

TDBSqlNativeConnection* TDBOdbcConnection::Native() const
{
    return static_cast<TDBSqlNativeConnection*>(NativeConnection.get());
}

void TDBOdbcConnection::OpenOdbc(const QString& ConnectionString, const QString& InstallHint)
{
    // When this throws, the old shared query stays in place.
    OpenOdbcConnection(Native(), ConnectionString, InstallHint);
    // Queries made before the connection opened are bound to it again.
    SharedQuery = CreateQuery();
}

void TDBOdbcConnection::StartTransaction()
{
    if (IsConnected())
        Native()->Database().transaction();
}

void TDBOdbcConnection::Commit()
{
    if (IsConnected())
        Native()->Database().commit();
}

void TDBOdbcConnection::Disconnect()
{
    if (Native())
        Native()->Close();
}

bool TDBOdbcConnection::IsConnected()
{
    return Native() && Native()->IsOpen();
}
