/*
 * Opens and drives the repository's Qt SQL connection and reads the table script that belongs to
 * its server. The driver name of the target definition becomes a Qt driver name, Connect
 * configures that driver from the connection parameters, and Execute and Select run statements
 * that Prepare has filled with named values. SQLite transactions are plain SQL statements sent
 * through Execute, while other drivers use the transaction calls of QSqlDatabase. Both ways share
 * the flag m_InTransaction, by which Disconnect and the destructor know that something is still to
 * be rolled back.
 */
#include "repository/zRepositoryConnection.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

namespace {

// Holds the folder in a function-local static, so the getter and the setter below share one string
// that exists from the first call on.
QString& SchemaFolderOverride()
{
    static QString folder;
    return folder;
}

QString EngineMessage(const QSqlError& Error)
{
    const QString database = Error.databaseText().trimmed();
    return database.isEmpty() ? Error.text().trimmed() : database;
}

} // namespace

QString RepositoryQtDriverName(const QString& DriverName)
{
    const QString name = DriverName.toLower();
    if (name == u"sqlite" || name == u"dbisam4driver.dll")
        return QStringLiteral("QSQLITE");
    if (name == u"postgresql")
        return QStringLiteral("QPSQL");
    // The MariaDB plugin is preferred when Qt has it; otherwise QMYSQL is returned without a check
    // that it is there.
    if (name == u"mysql")
        return QSqlDatabase::isDriverAvailable(QStringLiteral("QMARIADB")) ? QStringLiteral("QMARIADB")
                                                                           : QStringLiteral("QMYSQL");
    if (name == u"interbase")
        return QStringLiteral("QIBASE");
    // Three servers share one Qt driver, so m_QtDriver cannot tell them apart; LockingSelect asks
    // SchemaFamily for that.
    if (name == u"mssqlserver" || name == u"oracle" || name == u"db2")
        return QStringLiteral("QODBC");
    return {};
}

QString RepositorySchemaFolder()
{
    if (!SchemaFolderOverride().isEmpty())
        return SchemaFolderOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/repositoryschema/");
}

void SetRepositorySchemaFolder(const QString& Folder)
{
    // An empty folder brings the default back. Otherwise a trailing separator is ensured, because
    // the file name is appended directly.
    SchemaFolderOverride() = Folder.isEmpty() ? QString() : AddTrailingBackslash(Folder);
}

// Joins the trimmed lines of a statement with single blanks until one ends in a semicolon: "create
// table a (" and "id int);" give "create table a ( id int)". A semicolon inside a line splits
// nothing, so a script starts each statement on a line of its own, and a "--" comment needs its
// own line too.
QStringList RepositorySchemaStatements(const QString& Family)
{
    const QString file = RepositorySchemaFolder() + Family + QStringLiteral(".sql");
    if (!QFileInfo::exists(file))
        throw ECRVError(QStringLiteral("The table script of the repository for \"%1\" is missing (%2).")
                            .arg(Family, file));
    QString text;
    LoadTextFile(file, text);
    QStringList statements;
    QString current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"--"))
            continue;
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + trimmed;
        if (current.endsWith(QLatin1Char(';'))) {
            current.chop(1);
            statements.append(current);
            current.clear();
        }
    }
    // A last statement without a closing semicolon still counts.
    if (!current.trimmed().isEmpty())
        statements.append(current);
    return statements;
}

TCRVRepositoryConnection::TCRVRepositoryConnection(const QString& DriverName)
    : m_DriverName(DriverName), m_QtDriver(RepositoryQtDriverName(DriverName))
{
    if (m_QtDriver.isEmpty())
        throw ECRVError(
            QStringLiteral("Invalid database driver. Database driver \"%1\" not found.").arg(DriverName));
    NativeConnection = std::make_unique<TDBSqlNativeConnection>(m_QtDriver);
    Restructure = std::make_unique<TDBRestructure>(this);
}

TCRVRepositoryConnection::~TCRVRepositoryConnection()
{
    // The rollback needs the native connection and therefore comes first. Execute reaches
    // CreateQuery, which during destruction still resolves to this class.
    if (m_InTransaction)
        Rollback();
    Restructure.reset();
}

TDBSqlNativeConnection* TCRVRepositoryConnection::Native() const
{
    return static_cast<TDBSqlNativeConnection*>(NativeConnection.get());
}

// Keeps servers apart that share a Qt driver: "Oracle" gives "oracle" although its Qt driver is
// QODBC. The dbisam4driver.dll definition runs on SQLite and so uses its script.
QString TCRVRepositoryConnection::SchemaFamily() const
{
    const QString name = m_DriverName.toLower();
    if (name == u"dbisam4driver.dll")
        return QStringLiteral("sqlite");
    return name;
}

void TCRVRepositoryConnection::Connect()
{
    QSqlDatabase database = Native()->Database();
    // Qt applies connection settings when a connection opens, so an open one is closed before they
    // change.
    if (database.isOpen())
        database.close();
    // Trims what it reads; the password is fetched without it, since blanks may belong to it.
    const auto value = [this](const char* Name) { return Parameters.GetValue(QLatin1String(Name)).trimmed(); };
    if (m_QtDriver == u"QSQLITE") {
        QString file = value("DATABASEFILE");
        const QString folder = value("DATABASEDIRECTORY");
        // An explicit file wins over the folder, which stands for the local repository's file
        // inside it.
        if (file.isEmpty() && !folder.isEmpty())
            file = AddTrailingBackslash(LocalPath(folder)) + LocalRepositoryDatabaseFile;
        if (file.isEmpty())
            throw ECRVError(QStringLiteral("The repository database file is not set."));
        database.setDatabaseName(LocalPath(file));
        // Writers of other clients wait for each other instead of failing at once.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        database.setHostName(value("HOST").isEmpty() ? value("SERVERNAME") : value("HOST"));
        bool ok = false;
        const int port = value("PORT").toInt(&ok);
        if (ok && port > 0)
            database.setPort(port);
        database.setDatabaseName(value("DATABASENAME"));
        database.setUserName(value("USERNAME"));
        // The password is kept in memory only (the settings never hold it).
        database.setPassword(Parameters.GetValue(QStringLiteral("PASSWORD")));
        if (m_QtDriver == u"QIBASE")
            database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    Native()->Open();
    // In this journal mode SQLite readers and a writer do not block each other. The mode cannot be
    // changed inside a transaction, so it is set right after opening.
    if (m_QtDriver == u"QSQLITE")
        Execute(QStringLiteral("pragma journal_mode=wal"));
}

void TCRVRepositoryConnection::Disconnect()
{
    if (m_InTransaction)
        Rollback();
    Native()->Close();
}

bool TCRVRepositoryConnection::IsConnected()
{
    return Native()->IsOpen();
}

std::unique_ptr<TDBQuery> TCRVRepositoryConnection::CreateQuery()
{
    return std::make_unique<TDBSqlQuery>(this);
}

void TCRVRepositoryConnection::StartTransaction()
{
    if (m_InTransaction)
        throw ECRVError(QStringLiteral("A repository transaction is already running."));
    if (m_QtDriver == u"QSQLITE") {
        // Immediate: the write lock is taken before the first read, so a transaction never has
        // to be given up because another client wrote after it read.
        Execute(QStringLiteral("begin immediate"));
    } else {
        QSqlDatabase database = Native()->Database();
        if (!database.transaction())
            throw ECRVError(EngineMessage(database.lastError()));
    }
    // Set last, so a begin that failed leaves no transaction to roll back.
    m_InTransaction = true;
}

void TCRVRepositoryConnection::Commit()
{
    // Cleared before the attempt, because the failure paths below end the transaction themselves.
    m_InTransaction = false;
    if (m_QtDriver == u"QSQLITE") {
        try {
            Execute(QStringLiteral("commit"));
        } catch (const ECRVError&) {
            // A commit that SQLite refuses can leave the transaction open, which would block the
            // next begin.
            Execute(QStringLiteral("rollback"));
            throw;
        }
        return;
    }
    QSqlDatabase database = Native()->Database();
    if (!database.commit()) {
        // Read before the rollback, which may replace the last error.
        const QString message = EngineMessage(database.lastError());
        database.rollback();
        throw ECRVError(message);
    }
}

void TCRVRepositoryConnection::Rollback()
{
    m_InTransaction = false;
    if (m_QtDriver == u"QSQLITE") {
        try {
            Execute(QStringLiteral("rollback"));
        } catch (const ECRVError&) {
            // nothing was open any more
        }
        return;
    }
    Native()->Database().rollback();
}

std::unique_ptr<TDBQuery> TCRVRepositoryConnection::Prepare(const QString& SQL, const TCRVRepositoryParams& Params)
{
    auto query = CreateQuery();
    query->GetSQL()->append(SQL);
    for (const auto& [name, value] : Params) {
        query->DataSet->Params();
        TDBParam* param = query->DataSet->FindParam(name);
        // An unknown name stops here, before the statement runs with a value missing.
        if (!param)
            throw ECRVError(QStringLiteral("The statement has no parameter \"%1\".").arg(name));
        param->Value = value;
    }
    return query;
}

int TCRVRepositoryConnection::Execute(const QString& SQL, const TCRVRepositoryParams& Params, bool CountRows)
{
    auto query = Prepare(SQL, Params);
    query->ExecSQL();
    const int rows = CountRows ? query->GetRowsAffected() : 0;
    query->Close();
    return rows;
}

std::unique_ptr<TDBQuery> TCRVRepositoryConnection::Select(const QString& SQL, const TCRVRepositoryParams& Params)
{
    auto query = Prepare(SQL, Params);
    query->Open();
    return query;
}

// Where is the bare condition, without the word "where". SQL Server takes its lock hint between
// table and condition, and the servers not named here get "for update" at the end.
QString TCRVRepositoryConnection::LockingSelect(const QString& Columns, const QString& Table,
                                                const QString& Where) const
{
    const QString base = QStringLiteral("select %1 from %2").arg(Columns, Table);
    if (m_QtDriver == u"QSQLITE")
        return base + QStringLiteral(" where ") + Where; // the first write locks the database
    if (m_QtDriver == u"QIBASE")
        return base + QStringLiteral(" where ") + Where + QStringLiteral(" with lock");
    if (SchemaFamily() == u"mssqlserver")
        return base + QStringLiteral(" with (updlock, rowlock) where ") + Where;
    return base + QStringLiteral(" where ") + Where + QStringLiteral(" for update");
}
