#include "ddl/zDBConnection.h"

#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"

#include "model/zDatabaseSettings.h"

#include "foundation/zErrors.h"
#include "foundation/zFilterUtils.h"
#include "foundation/zStringUtils.h"

#include <QHash>

namespace {

const QHash<QString, QString>& CatalogDefaults()
{
    static const QHash<QString, QString> defaults = {
#define TDB_CATALOG_DEFAULT(Name, Kind, Default) {QStringLiteral(#Name), QStringLiteral(Default)},
        TDB_CATALOG_COLUMNS(TDB_CATALOG_DEFAULT)
#undef TDB_CATALOG_DEFAULT
    };
    return defaults;
}

// The column's field when the row has a value in it.
TDBField* CatalogField(const TDBQuery& Query, const QString& Column)
{
    TDBField* field = Query.FieldByName(Column);
    return field && !field->IsNull() ? field : nullptr;
}

// Masks joined by ";" (an empty or ";"-ended first part takes the second directly).
QString JoinMasks(const QString& Masks, const QString& ExtraMasks)
{
    QString joined = TrimControl(Masks);
    if (ExtraMasks.isEmpty())
        return joined;
    if (!joined.isEmpty() && !joined.endsWith(QLatin1Char(';')))
        joined += QLatin1Char(';');
    return joined + ExtraMasks;
}

} // namespace

// ---- Catalog columns

QString CatalogColumnDefault(const QString& Column)
{
    return CatalogDefaults().value(AsciiUpper(Column));
}

bool IsCatalogColumnPresent(const TDBQuery& Query, const QString& Column)
{
    return Query.FieldByName(Column) != nullptr;
}

QString ReadCatalogText(const TDBQuery& Query, const QString& Column)
{
    TDBField* field = CatalogField(Query, Column);
    return field ? field->AsText() : CatalogColumnDefault(Column);
}

int ReadCatalogInteger(const TDBQuery& Query, const QString& Column)
{
    const int fallback = CatalogColumnDefault(Column).toInt();
    TDBField* field = CatalogField(Query, Column);
    if (!field)
        return fallback;
    bool ok = false;
    const int value = field->Value().toInt(&ok);
    if (ok)
        return value;
    const int fromText = TrimControl(field->AsText()).toInt(&ok);
    return ok ? fromText : fallback;
}

bool ReadCatalogFlag(const TDBQuery& Query, const QString& Column)
{
    TDBField* field = CatalogField(Query, Column);
    return TextToBool(field ? TrimControl(field->AsText()) : CatalogColumnDefault(Column));
}

// ---- Catalog texts

namespace {

QString AsLiteralPart(const QString& Name)
{
    QString text = Name;
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

QString FormatCatalogSQL(const QString& Text, const QStringList& Arguments)
{
    QString result;
    result.reserve(Text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != QLatin1Char('%')) {
            result.append(c);
            continue;
        }
        const QChar kind = i + 1 < Text.size() ? Text[i + 1] : QChar();
        if (kind == QLatin1Char('%')) {
            result.append(c);
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('S')) {
            if (next >= Arguments.size())
                throw ECRVError(QStringLiteral("Format \"%1\" has more \"%s\" than arguments.").arg(Text));
            result.append(AsLiteralPart(Arguments[next++]));
        } else {
            throw ECRVError(
                QStringLiteral("Format \"%1\" is invalid: a \"%\" must be written \"%%\".").arg(Text));
        }
        ++i;
    }
    return result;
}

QString PrepareCatalogSQL(const QString& Text, const QString& Schema, const QString& TableName)
{
    QString text = Text;
    // A "%" of the schema must stay a character when the text is formatted.
    QString schema = AsLiteralPart(Schema);
    schema.replace(QLatin1Char('%'), QStringLiteral("%%"));
    text.replace(QStringLiteral("%schemaobject"), schema, Qt::CaseSensitive);
    return FormatCatalogSQL(text, {TableName});
}

// ---- TDBConnection

TDBConnection::TDBConnection() : DatabaseSettings(std::make_unique<TCRVDatabaseSettings>())
{
    DatabaseSettings->enableschemas = false;
}

TDBConnection::~TDBConnection()
{
    // The builder and the queries use the native connection: they go first.
    Restructure.reset();
    SharedQuery.reset();
    NativeConnection.reset();
}

void TDBConnection::SetDBID(const QString& Id)
{
    if (Id == DBID)
        return;
    DBID = Id;
    if (Id.isEmpty())
        return;
    DatabaseSettings->DBID = Id;
    DatabaseSettings->LoadFromDefinitionFile();
}

void TDBConnection::NotifyObjectAdded(TCRVNamedObject* Object)
{
    if (OnObjectAdded && Object)
        OnObjectAdded(Object);
}

TDBQuery& TDBConnection::RequireSharedQuery()
{
    if (!SharedQuery || !SharedQuery->GetSQL())
        throw ECRVError(QStringLiteral("The connection has no database to run statements on."));
    return *SharedQuery;
}

void TDBConnection::ExecuteSQL(const QString& SQL)
{
    TDBQuery& query = RequireSharedQuery();
    query.Close();
    *query.GetSQL() = QStringList{SQL};
    query.ExecSQL();
}

void TDBConnection::OpenSQL(const QString& SQL)
{
    TDBQuery& query = RequireSharedQuery();
    query.Close();
    *query.GetSQL() = QStringList{SQL};
    query.Open();
}

bool TDBConnection::ForEachCatalogRow(TCatalogRequest Request,
                                      const std::function<void(const TDBQuery& Query)>& Row)
{
    const QString text = GetCatalogSQL(Request);
    if (text.isEmpty())
        return false;
    std::unique_ptr<TDBQuery> query = CreateQuery();
    if (!query || !query->GetSQL())
        throw ECRVError(QStringLiteral("The database driver gives no query for its catalog."));
    *query->GetSQL() = QStringList{text};
    query->Open();
    for (; !query->Eof(); query->Next())
        Row(*query);
    query->Close();
    return true;
}

void TDBConnection::ExecuteInNewQuery(const QString& SQL)
{
    std::unique_ptr<TDBQuery> query = CreateQuery();
    if (!query || !query->GetSQL())
        throw ECRVError(QStringLiteral("The connection has no database to run statements on."));
    *query->GetSQL() = QStringList{SQL};
    query->ExecSQL();
}

// ---- Hooks and import steps that need a driver

void TDBConnection::BeforeImport() {}

QString TDBConnection::GetDisplayName()
{
    return QString();
}

QString TDBConnection::GetSchemaFilter()
{
    return QString();
}

QString TDBConnection::GetCatalogSQL(TCatalogRequest)
{
    return QString();
}

bool TDBConnection::AddDomainCheck(TCRVDataDictionary*, const QString&, const QString&, const QString&)
{
    return false;
}

void TDBConnection::GetComputedColumnText(TCRVAttribute*) {}
void TDBConnection::ImportSequences(TCRVDataDictionary*) {}
void TDBConnection::ImportTriggers(TCRVDataDictionary*) {}
void TDBConnection::StartTransaction() {}
void TDBConnection::Commit() {}
void TDBConnection::Connect() {}
void TDBConnection::ConnectToServer(QStringList*) {}
void TDBConnection::Disconnect() {}

bool TDBConnection::IsConnected()
{
    return true;
}

std::unique_ptr<TDBQuery> TDBConnection::CreateQuery()
{
    return nullptr;
}

std::unique_ptr<TDBScript> TDBConnection::CreateScript()
{
    return std::make_unique<TDBScript>(this);
}

std::unique_ptr<TDBDataSet> TDBConnection::OpenTable(const QString&)
{
    return nullptr;
}

QString TDBConnection::GetIdentityInsertOnSQL(const QString&)
{
    return QString();
}

QString TDBConnection::GetIdentityInsertOffSQL(const QString&)
{
    return QString();
}

bool TDBConnection::IsTriggerDisabled(TCRVTrigger*)
{
    return false;
}

// The catalog import turns the rows of the requests into model objects; it comes with the
// import of a database into a model and until then reads nothing.
void TDBConnection::ImportTables(TCRVDataDictionary*) {}
void TDBConnection::ImportColumns(TCRVEntity*) {}
TCRVAttribute* TDBConnection::ImportColumn(TCRVEntity*, TDBQuery*)
{
    return nullptr;
}
void TDBConnection::ImportIndexes(TCRVEntity*) {}
void TDBConnection::ImportPrimaryKey(TCRVEntity*) {}
void TDBConnection::ImportCheckConstraints(TCRVEntity*) {}
void TDBConnection::ImportUniqueConstraints(TCRVEntity*) {}
void TDBConnection::ImportTableTriggers(TCRVEntity*) {}
void TDBConnection::SetImportedDataType(TCRVNamedObject*, const QString&, const QString&, int, const QString&,
                                        bool, int, int)
{
}
void TDBConnection::ParseColumnDefinition(TCRVNamedObject*, const QString&) {}
void TDBConnection::ImportRelationships(TCRVDataDictionary*) {}
void TDBConnection::ImportDomains(TCRVDataDictionary*) {}
void TDBConnection::ImportProcedures(TCRVDataDictionary*) {}
void TDBConnection::ImportFunctions(TCRVDataDictionary*) {}
void TDBConnection::ImportViews(TCRVDataDictionary*) {}
void TDBConnection::ImportRules(TCRVDataDictionary*) {}

bool TDBConnection::ImportIntoDataDictionary(TCRVDataDictionary* DataDictionary)
{
    if (DBID.isEmpty())
        throw ECRVError(QStringLiteral("Please set DBID first before calling this procedure."));
    if (!DataDictionary)
        return false;
    throw ECRVError(QStringLiteral("Importing a database into a model is not available in this version."));
}

// ---- Filters and mappings

bool TDBConnection::PassesObjectFilter(const QString& Name)
{
    const QString include = JoinMasks(IncludeMasks, ExtraIncludeMasks);
    const QString exclude = JoinMasks(ExcludeMasks, ExtraExcludeMasks);
    if (include.isEmpty() && exclude.isEmpty())
        return true;
    if (MatchesMaskList(Name, include) == -1)
        return false;
    return MatchesMaskList(Name, exclude) != 1;
}

int TDBConnection::MapReferentialAction(const QString& Text)
{
    if (SameText(Text, QStringLiteral("CASCADE")))
        return 2;
    if (SameText(Text, QStringLiteral("SET NULL")) || SameText(Text, QStringLiteral("SET_NULL")))
        return 3;
    if (SameText(Text, QStringLiteral("RESTRICT")))
        return 1;
    if (SameText(Text, QStringLiteral("SET DEFAULT")) || SameText(Text, QStringLiteral("SET_DEFAULT")))
        return 4;
    return 0;
}

QString TDBConnection::MapSortOption(const QString& Text)
{
    return AsciiUpper(Text);
}

// ---- Name lists

void TDBConnection::GetObjectNames(TCatalogRequest Request, const QString& Column, QStringList& List,
                                   bool WithoutSchema)
{
    ForEachCatalogRow(Request, [&](const TDBQuery& Query) {
        const QString name = ReadCatalogText(Query, Column);
        const QString schema = TrimControl(ReadCatalogText(Query, RE_SCHEMANAME));
        List.append(WithoutSchema || schema.isEmpty() ? name : schema + QLatin1Char('.') + name);
    });
}

void TDBConnection::GetSchemaNames(QStringList& List)
{
    ForEachCatalogRow(crTableNames, [&](const TDBQuery& Query) {
        const QString schema = TrimControl(ReadCatalogText(Query, RE_SCHEMANAME));
        if (!schema.isEmpty() && !List.contains(schema))
            List.append(schema);
    });
}

void TDBConnection::GetTableNames(QStringList& List, bool WithoutSchema)
{
    GetObjectNames(crTableNames, RE_TABLENAME, List, WithoutSchema);
}

void TDBConnection::GetViewNames(QStringList& List, bool WithoutSchema)
{
    GetObjectNames(crViews, RE_VIEWNAME, List, WithoutSchema);
}

void TDBConnection::GetProcedureNames(QStringList& List, bool WithoutSchema)
{
    GetObjectNames(crProcedures, RE_PROCNAME, List, WithoutSchema);
}

void TDBConnection::GetSequenceNames(QStringList& List, bool WithoutSchema)
{
    GetObjectNames(crSequences, RE_SEQUENCENAME, List, WithoutSchema);
}

void TDBConnection::GetDomainNames(QStringList& List, bool WithoutSchema)
{
    GetObjectNames(crDomains, RE_DOMAINNAME, List, WithoutSchema);
}

void TDBConnection::GetRelationshipNames(QStringList& List, bool WithoutSchema)
{
    ForEachCatalogRow(crRelationships, [&](const TDBQuery& Query) {
        QString parent = ReadCatalogText(Query, RE_PARENT);
        QString child = ReadCatalogText(Query, RE_CHILD);
        const QString parentSchema = ReadCatalogText(Query, RE_PARENTSCHEMA);
        if (!WithoutSchema && !parentSchema.isEmpty()) {
            parent = parentSchema + QLatin1Char('.') + parent;
            child = ReadCatalogText(Query, RE_CHILDSCHEMA) + QLatin1Char('.') + child;
        }
        List.append(parent + QLatin1Char('.') + ReadCatalogText(Query, RE_PARENTCOLUMN) +
                    QStringLiteral(" - ") + child + QLatin1Char('.') +
                    ReadCatalogText(Query, RE_CHILDCOLUMN));
    });
}

// ---- Rows

int TDBConnection::GetRecordCount(const QString& TableName)
{
    std::unique_ptr<TDBQuery> query = CreateQuery();
    if (!query || !query->GetSQL())
        throw ECRVError(QStringLiteral("The connection has no database to run statements on."));
    *query->GetSQL() = QStringList{QStringLiteral("SELECT COUNT(*) FROM ") + TableName};
    query->Open();
    const QList<TDBField*> fields = query->GetFields();
    const int count = query->Eof() || fields.isEmpty() ? 0 : query->GetFieldValue(fields.first()).toInt();
    query->Close();
    return count;
}

void TDBConnection::DeleteAllRecords(const QString& TableName)
{
    ExecuteInNewQuery(QStringLiteral("DELETE FROM ") + TableName);
}

void TDBConnection::IdentityInsertOn(const QString& TableName)
{
    const QString sql = GetIdentityInsertOnSQL(TableName);
    if (!sql.isEmpty())
        ExecuteInNewQuery(sql);
}

void TDBConnection::IdentityInsertOff(const QString& TableName)
{
    const QString sql = GetIdentityInsertOffSQL(TableName);
    if (!sql.isEmpty())
        ExecuteInNewQuery(sql);
}
