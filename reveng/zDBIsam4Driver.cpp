/*
 * Lists the DBISAM tables of a folder and refuses to read or run anything on them. The connection
 * answers from the folder's files alone, while ImportTables and the query's Open and ExecSQL all
 * end in the same error from NoEngine. What does work in the query is moving values: an empty text
 * set as a parameter is stored as a token and turned back on reading, so that it stays distinct
 * from null.
 */
#include "reveng/zDBIsam4Driver.h"

#include "reveng/zFolderTables.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString EmptyTextToken = u"`~~`"_s;

// Marked noreturn, so callers need no code after it; it reports the folder as the user entered it.
[[noreturn]] void NoEngine(const QString& Folder)
{
    throw ECRVError(u"The DBISAM tables of \"%1\" cannot be opened: their file format is not public and no DBISAM "
                    u"engine exists on this platform."_s.arg(Folder));
}

} // namespace

QString DBISAMTypeName(int FieldTypeCode)
{
    // A code without a case, 13 for example, becomes VARCHAR, so the result is never empty.
    switch (FieldTypeCode) {
    case 1: return u"VARCHAR"_s;
    case 23: return u"CHAR"_s;
    case 35: return u"GUID"_s;
    case 16: return u"MEMO"_s;
    case 15: return u"BLOB"_s;
    case 17: return u"GRAPHIC"_s;
    case 9: return u"DATE"_s;
    case 10: return u"TIME"_s;
    case 11: return u"TIMESTAMP"_s;
    case 5: return u"BOOLEAN"_s;
    case 2: return u"SMALLINT"_s;
    case 4: return u"WORD"_s;
    case 3: return u"INTEGER"_s;
    case 14: return u"AUTOINC"_s;
    case 25: return u"LARGEINT"_s;
    case 6: return u"FLOAT"_s;
    case 7: return u"MONEY"_s;
    case 8: return u"DECIMAL"_s;
    case 12: return u"BYTES"_s;
    default: return u"VARCHAR"_s;
    }
}

// ---- TDBISAM4Connection

TDBISAM4Connection::TDBISAM4Connection()
{
    DriverQueryText = EmptyTextToken;
    // Within the constructor this resolves to this class's CreateQuery, and the query receives a
    // pointer to the connection still being built.
    SharedQuery = CreateQuery();
}

TDBISAM4Connection::~TDBISAM4Connection()
{
    // The shared query was given this connection, so it is destroyed here, before the base parts
    // of the connection go.
    SharedQuery.reset();
}

QString TDBISAM4Connection::Directory() const
{
    return AddTrailingBackslash(Parameters.GetValue(u"DatabaseDirectory"_s));
}

QString TDBISAM4Connection::GetDisplayName()
{
    return Parameters.GetValue(u"DatabaseDirectory"_s);
}

// There is nothing to open, and IsConnected gives the same answer before and after this call.
void TDBISAM4Connection::Connect()
{
}

void TDBISAM4Connection::Disconnect()
{
}

bool TDBISAM4Connection::IsConnected()
{
    // Connected means that the folder holds at least one table file; an empty folder counts as not
    // connected.
    QStringList files;
    ListFilesInFolder(Directory(), u"*.DAT"_s, files);
    return !files.isEmpty();
}

void TDBISAM4Connection::GetTableNames(QStringList& List, bool WithoutSchema)
{
    Q_UNUSED(WithoutSchema);
    // Names are added to what the caller's list already holds; the list is not cleared.
    List.append(FolderTableNames(Directory(), u"*.dat"_s));
}

void TDBISAM4Connection::ImportTables(TCRVDataDictionary*)
{
    NoEngine(GetDisplayName());
}

std::unique_ptr<TDBQuery> TDBISAM4Connection::CreateQuery()
{
    return std::make_unique<TDBISAM4Query>(this);
}

// ---- TDBISAM4Query

TDBISAM4Query::TDBISAM4Query(TDBConnection* Connection) : TDBParamsQuery(Connection)
{
    DriverQueryText = EmptyTextToken;
}

void TDBISAM4Query::Open()
{
    // A query without a connection still raises the error, with an empty folder name.
    NoEngine(Connection ? Connection->GetDisplayName() : QString());
}

void TDBISAM4Query::ExecSQL()
{
    Open();
}

QVariant TDBISAM4Query::GetFieldValue(TDBField* Field)
{
    const QVariant value = TDBParamsQuery::GetFieldValue(Field);
    // Only string values are compared, so numbers, binary data and nulls pass unchanged.
    if (value.typeId() == QMetaType::QString && value.toString() == u"`"_s)
        return QString(u""_s);
    return value;
}

bool TDBISAM4Query::IsFieldNull(TDBField* Field)
{
    // Asks the base class directly, so the raw value is tested before any replacement. A missing
    // field gives false, not null.
    return Field && TDBParamsQuery::GetFieldValue(Field).isNull();
}

QVariant TDBISAM4Query::GetParamValue(TDBParam* Param)
{
    const QVariant value = TDBParamsQuery::GetParamValue(Param);
    // Undoes SetParamValue: an empty text goes in, "`~~`" is stored, and an empty text comes out.
    // Both compare with this query's DriverQueryText, so it must not change in between.
    if (value.typeId() == QMetaType::QString && value.toString() == DriverQueryText)
        return QString(u""_s);
    return value;
}

void TDBISAM4Query::SetParamValue(TDBParam* Param, const QVariant& Value)
{
    // A null variant is not of string type and is therefore stored as null, not as the token.
    if (Value.typeId() == QMetaType::QString && Value.toString().isEmpty())
        TDBParamsQuery::SetParamValue(Param, DriverQueryText);
    else
        TDBParamsQuery::SetParamValue(Param, Value);
}

void RegisterDBISAM4Driver()
{
    RegisterDatabaseDriver(u"DBISAM4Driver.DLL"_s, [] { return std::make_unique<TDBISAM4Connection>(); });
}
