/*
 * Imports a database's catalog into a data dictionary, lists catalog object names and runs
 * statements, on behalf of database drivers. A driver supplies the catalog SQL and the query
 * objects through hooks, whose defaults here give nothing or do nothing. ImportIntoDataDictionary
 * runs the import steps; each takes its SQL text, walks the rows in a query of its own, reads
 * values with a per-column default and adds model objects. Guarded turns an exception into a log
 * entry, so that later steps go on. The steps depend on their order: domains before tables, tables
 * before relationships, and schema names cleared only at the end.
 */
#include "ddl/zDBConnection.h"

#include "ddl/zDBQuery.h"
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zFilterUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <limits>

namespace {

// The table is built once from the catalog column list macro, with each column's name as the key.
// CatalogColumnDefault looks names up in upper case, so a name in that list has to be upper case
// or its default is not found.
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
    // A column that the row lacks and a column that is NULL both come back as nullptr, so the
    // readers below treat them alike and fall back to the default. Use IsCatalogColumnPresent
    // where the two cases must differ.
    return field && !field->IsNull() ? field : nullptr;
}

// Masks joined by ";" (an empty or ";"-ended first part takes the second directly).
QString JoinMasks(const QString& Masks, const QString& ExtraMasks)
{
    QString joined = TrimControl(Masks);
    if (ExtraMasks.isEmpty())
        return joined;
    // "A" with "B" gives "A;B", "A;" with "B" also gives "A;B", and an empty first part gives just
    // "B", so no empty mask arises at the seam.
    if (!joined.isEmpty() && !joined.endsWith(QLatin1Char(';')))
        joined += QLatin1Char(';');
    return joined + ExtraMasks;
}

} // namespace

// ---- Catalog columns

bool CatalogTextToInt64(const QString& Text, qint64& Value)
{
    // Accepts a whole number with an optional sign, surrounding blanks and a fraction of zeros,
    // since a catalog may give a numeric column as "10.00". That text yields 10, while "10.5" and
    // an empty text do not match.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)(?:\\.0*)?\\s*$"));
    const QRegularExpressionMatch match = number.match(Text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // The pattern puts no limit on the number of digits, so the range is checked here: a number
    // beyond 64 bits returns false. Value is then overwritten with 0, whereas a text that does not
    // match leaves it untouched.
    Value = match.captured(1).toLongLong(&ok);
    return ok;
}

// The two bounds treat unreadable text differently. A minimum that is no 64-bit integer leaves the
// sequence's present Min alone, while such a maximum is kept as the catalog's own text.
void SetSequenceBoundsFromCatalog(TCRVSequence* Sequence, const QString& Minimum, const QString& Maximum)
{
    qint64 value = 0;
    if (CatalogTextToInt64(Minimum, value))
        Sequence->Min = QString::number(value);
    // A maximum of 28 nines is larger than 9223372036854775807, so it fails the conversion and
    // stays as written; "100.00" converts and is stored as "100".
    Sequence->Max = CatalogTextToInt64(Maximum, value) ? QString::number(value) : Maximum;
}

// Unlike ReadCatalogInteger, which falls back to a default, this throws for text that is not an
// integer or is out of range, so a wrong number cannot slip in unnoticed. For example 2147483647
// passes and 2147483648 throws.
qint32 CatalogTextToInt32(const QString& Text, const QString& Column)
{
    qint64 value = 0;
    if (!CatalogTextToInt64(Text, value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        throw ECRVError(QStringLiteral("The value \"%1\" of %2 does not fit a 32-bit integer.").arg(Text, Column));
    return qint32(value);
}

QString CatalogColumnDefault(const QString& Column)
{
    // A column without an entry gives an empty string, which ReadCatalogInteger then turns into 0.
    return CatalogDefaults().value(AsciiUpper(Column));
}

bool IsCatalogColumnPresent(const TDBQuery& Query, const QString& Column)
{
    return Query.FieldByName(Column) != nullptr;
}

// The text comes back untrimmed. Callers that compare or join it, such as those reading schema
// names, trim it themselves.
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
    // The native value is tried first and its trimmed text second, for drivers that deliver
    // numbers as text. If neither is an integer the column's default is returned, so the caller
    // cannot tell a bad value from an absent one.
    const int value = field->Value().toInt(&ok);
    if (ok)
        return value;
    const int fromText = TrimControl(field->AsText()).toInt(&ok);
    return ok ? fromText : fallback;
}

bool ReadCatalogFlag(const TDBQuery& Query, const QString& Column)
{
    TDBField* field = CatalogField(Query, Column);
    // The stored default goes through the same TextToBool as a real value, so defaults for flag
    // columns must be written in a form that function understands.
    return TextToBool(field ? TrimControl(field->AsText()) : CatalogColumnDefault(Column));
}

// ---- Catalog texts

namespace {

// Doubles single quotes so that the name can stand between quotes in an SQL literal: it's becomes
// it''s. The surrounding quotes have to be in the catalog text itself.
QString AsLiteralPart(const QString& Name)
{
    QString text = Name;
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

// A small formatter for catalog texts: "%s" or "%S" takes the next argument with its quotes
// doubled, and "%%" gives one "%". So LIKE 'a%%' AND x = '%s' with T becomes LIKE 'a%' AND x =
// 'T'. Surplus arguments are ignored, but too few throw.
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
        // A "%" as the last character gets a null character as its kind, which matches no case
        // below and ends in the exception instead of a read past the end.
        const QChar kind = i + 1 < Text.size() ? Text[i + 1] : QChar();
        if (kind == QLatin1Char('%')) {
            result.append(c);
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('S')) {
            if (next >= Arguments.size())
                throw ECRVError(QStringLiteral("Format \"%1\" has more \"%s\" than arguments.").arg(Text));
            // The argument goes straight to the result and is not scanned again, so a "%" inside a
            // table name needs no doubling.
            result.append(AsLiteralPart(Arguments[next++]));
        } else {
            throw ECRVError(
                QStringLiteral("Format \"%1\" is invalid: a \"%\" must be written \"%%\".").arg(Text));
        }
        // Skips the character after the "%", which has been used up together with it.
        ++i;
    }
    return result;
}

QString PrepareCatalogSQL(const QString& Text, const QString& Schema, const QString& TableName)
{
    QString text = Text;
    // A "%" of the schema must stay a character when the text is formatted.
    QString schema = AsLiteralPart(Schema);
    // For example, schema a%b is inserted as a%%b, and the formatting below turns it back into
    // a%b.
    schema.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // This must happen before the formatting, which would read the start of "%schemaobject" as
    // "%s" and put the table name there. The match is case-sensitive, so the placeholder has to be
    // written in lower case.
    text.replace(QStringLiteral("%schemaobject"), schema, Qt::CaseSensitive);
    // The table name is the only argument, so a text may hold one "%s" at most; a second one
    // throws.
    return FormatCatalogSQL(text, {TableName});
}

// ---- TDBConnection

TDBConnection::TDBConnection() : DatabaseSettings(std::make_unique<TCRVDatabaseSettings>())
{
    // While this stays false, ImportIntoDataDictionary clears the schema names from the model
    // after the import. A database with schemas needs it switched on before that.
    DatabaseSettings->enableschemas = false;
}

TDBConnection::~TDBConnection()
{
    // The builder and the queries use the native connection: they go first.
    Restructure.reset();
    // The explicit resets make the order independent of the order in which the members are
    // declared.
    SharedQuery.reset();
    NativeConnection.reset();
}

// Setting the same id again does not reload the settings. An empty id is stored, which makes
// ImportIntoDataDictionary throw, but the settings loaded last stay in place.
void TDBConnection::SetDBID(const QString& Id)
{
    if (Id == DBID)
        return;
    DBID = Id;
    if (Id.isEmpty())
        return;
    // The settings get the id before they are told to load their definition.
    DatabaseSettings->DBID = Id;
    DatabaseSettings->LoadFromDefinitionFile();
}

// The callback is optional. The import calls it as soon as an object has its name, so a table is
// reported before its columns exist and a relationship before its first column pair.
void TDBConnection::NotifyObjectAdded(TCRVNamedObject* Object)
{
    if (OnObjectAdded && Object)
        OnObjectAdded(Object);
}

// Common check for ExecuteSQL and OpenSQL: without a shared query, or with one that has no
// statement list, it throws, so the callers can use the reference without testing.
TDBQuery& TDBConnection::RequireSharedQuery()
{
    if (!SharedQuery || !SharedQuery->GetSQL())
        throw ECRVError(QStringLiteral("The connection has no database to run statements on."));
    return *SharedQuery;
}

void TDBConnection::ExecuteSQL(const QString& SQL)
{
    TDBQuery& query = RequireSharedQuery();
    // There is one shared query, so this ends whatever result set an earlier OpenSQL left open.
    // Code that must keep that result uses ExecuteInNewQuery.
    query.Close();
    *query.GetSQL() = QStringList{SQL};
    query.ExecSQL();
}

void TDBConnection::OpenSQL(const QString& SQL)
{
    TDBQuery& query = RequireSharedQuery();
    query.Close();
    *query.GetSQL() = QStringList{SQL};
    // The result set stays open on the shared query for the caller to read, and lasts until the
    // next ExecuteSQL or OpenSQL.
    query.Open();
}

// Returns false only when the driver has no text for the request; a query without rows still
// returns true. Formatted decides how "%" is written in the driver's text: doubled when true,
// because the text passes through FormatCatalogSQL, and single when false.
bool TDBConnection::ForEachCatalogRow(TCatalogRequest Request,
                                      const std::function<void(const TDBQuery& Query)>& Row, bool Formatted)
{
    const QString text = GetCatalogSQL(Request);
    if (text.isEmpty())
        return false;
    // Formatting with no arguments reduces "%%" to "%" and throws on a "%s", as there is no table
    // to fill in at this level.
    RunCatalogText(Formatted ? FormatCatalogSQL(text, {}) : text, Row);
    return true;
}

void TDBConnection::RunCatalogText(const QString& Text, const std::function<void(const TDBQuery& Query)>& Row)
{
    RunCatalogText(Text, {}, Row);
}

void TDBConnection::RunCatalogText(const QString& Text, const std::vector<std::pair<QString, QVariant>>& Arguments,
                                   const std::function<void(const TDBQuery& Query)>& Row)
{
    // Every run gets its own query because runs nest: while the table rows are being walked, the
    // row callback runs the column, key and index queries. A shared query would lose the outer
    // position.
    std::unique_ptr<TDBQuery> query = CreateQuery();
    if (!query || !query->GetSQL())
        throw ECRVError(QStringLiteral("The database driver gives no query for its catalog."));
    *query->GetSQL() = QStringList{Text};
    // Parameters are bound once the statement text is in place and before the query opens.
    for (const auto& [name, value] : Arguments)
        query->SetParamByName(name, value);
    query->Open();
    // Row sees the query positioned on the current row and must not keep the reference, since the
    // query is destroyed on return. An exception from Row ends the walk, so callers wanting to go
    // on with the next row guard inside the callback.
    for (; !query->Eof(); query->Next())
        Row(*query);
    query->Close();
}

// Runs a statement that returns no rows without touching the shared query, so a result set opened
// by OpenSQL stays readable.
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

// An empty text means that the database has nothing for this request. ForEachCatalogRow and
// ForEachTableRow then skip the step without an error, so a driver needs texts only for what it
// supports.
QString TDBConnection::GetCatalogSQL(TCatalogRequest)
{
    return QString();
}

// The result tells ImportDomains whether the check has been dealt with. With true it creates no
// domain for the row; the default false lets it go on and add one.
bool TDBConnection::AddDomainCheck(TCRVDataDictionary*, const QString&, const QString&, const QString&)
{
    return false;
}

void TDBConnection::GetComputedColumnText(TCRVAttribute*) {}
// ImportIntoDataDictionary calls this and ImportTriggers directly, so a driver whose sequences or
// triggers need more than a plain catalog walk does all the work in them.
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

// With this default RunCatalogText, ExecuteInNewQuery and GetRecordCount throw, so a driver has to
// return a query with a statement list before any of them can work.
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

// An empty text makes IdentityInsertOn do nothing, which suits databases that accept explicit
// identity values without a switch. The same holds for the text that switches it off.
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

// ---- The catalog import

QString ErrorText(const std::exception& Error)
{
    // The cast is made on a pointer, so another exception type gives null and falls through to
    // what(), whose bytes are read as UTF-8.
    if (const auto* own = dynamic_cast<const ECRVError*>(&Error))
        return own->Message();
    return QString::fromUtf8(Error.what());
}

namespace {

// A default or check that the catalog gives in one pair of parentheses loses it.
QString StripOuterParentheses(const QString& Text)
{
    // One call removes one pair, so ((0)) becomes (0) and a text without parentheses is returned
    // unchanged.
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('(')) && Text.endsWith(QLatin1Char(')')))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// Builds the qualified name used for the table selection, the masks and the lookups in the model:
// "sales.Orders" with a schema, plain "Orders" without one. Callers trim the schema where the
// catalog may pad it.
QString Key(const QString& Schema, const QString& Name)
{
    return Schema.isEmpty() ? Name : Schema + QLatin1Char('.') + Name;
}

QString Body(const TDBQuery& Query)
{
    return TrimLinesRight(UnindentOneTab(ReadCatalogText(Query, RE_BODY)));
}

} // namespace

// Gives null for a name the table does not have, and the callers test for that. The cast relies on
// the list holding nothing but attributes.
TCRVAttribute* FindAttribute(TCRVEntity* Entity, const QString& Name)
{
    return static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name));
}

bool TDBConnection::IsOptionOn(const QString& Name) const
{
    // Only the exact text "0" switches an option off; any other value, an empty one included,
    // counts as on.
    return Options.GetValue(Name) != QStringLiteral("0");
}

// Runs one step and turns a standard exception into a logged error, returning false. Guards are
// nested: the inner one covers a single row, so the walk goes on, and the outer one covers the
// query itself. What the step added to the model before it failed is not undone.
bool TDBConnection::Guarded(const QString& Text, const std::function<void()>& Step)
{
    try {
        Step();
        return true;
    } catch (const std::exception& e) {
        Log(mkError, nullptr, Text + ErrorText(e));
        return false;
    }
}

void TDBConnection::ForEachTableRow(TCatalogRequest Request, TCRVEntity* Entity,
                                    const std::function<void(const TDBQuery& Query)>& Row)
{
    // The entity's schema and name are put into the text, so both must be set before this is
    // called; ImportTables does that before it starts on the columns.
    const QString text = GetCatalogSQL(Request);
    if (text.isEmpty())
        return;
    RunCatalogText(PrepareCatalogSQL(text, Entity->Schema, Entity->GetName()), Row);
}

// A table is imported only if it is listed in ObjectSelection, ignoring case, and also passes the
// masks. An empty selection therefore selects no table at all.
bool TDBConnection::IsTableSelected(const QString& Key)
{
    // A list changed in any way, also one of the same size, no longer shares the data.
    if (m_FoldedSelectionSource.constData() != ObjectSelection.constData() ||
        m_FoldedSelectionSource.size() != ObjectSelection.size()) {
        // The copy shares its data with ObjectSelection and keeps a reference to it. A later write
        // to ObjectSelection then has to detach to a new block, which is what the pointer
        // comparison above detects. Without the kept copy the block could be changed in place and
        // the folded set would go stale.
        m_FoldedSelectionSource = ObjectSelection;
        m_FoldedSelection.clear();
        for (const QString& name : std::as_const(m_FoldedSelectionSource))
            m_FoldedSelection.insert(name.toCaseFolded());
    }
    return m_FoldedSelection.contains(Key.toCaseFolded()) && PassesObjectFilter(Key);
}

void TDBConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    Guarded(QStringLiteral("Error while retrieving tables. "), [&] {
        ForEachCatalogRow(crTables, [&](const TDBQuery& Query) {
            const QString name = ReadCatalogText(Query, RE_TABLENAME);
            const QString schema = TrimControl(ReadCatalogText(Query, RE_SCHEMANAME));
            const QString key = Key(schema, name);
            if (!IsTableSelected(key))
                return;
            // Read while the row is current, together with the name and schema, and stored once
            // the entity exists.
            const QString comment = ReadCatalogText(Query, RE_COMMENT);
            Guarded(QStringLiteral("Error while retrieving table \"%1\". ").arg(name), [&] {
                // Without the model's search for a free default name (a pass over every table
                // for each table): the table's own name follows.
                auto* entity = DataDictionary->AddNew<TCRVEntity>(false);
                entity->SetID(DataDictionary->NewID());
                entity->SetName(name);
                entity->Schema = schema;
                entity->Comment = comment;
                Log(mkInfo, entity, QStringLiteral("Adding table \"%1\".").arg(entity->GetName()));
                NotifyObjectAdded(entity);
                // Columns come first because the primary key, unique constraint and index steps
                // find their columns by name in the entity. Each step has its own guard, so a
                // failure in one still lets the following ones run.
                ImportColumns(entity);
                ImportPrimaryKey(entity);
                ImportCheckConstraints(entity);
                ImportUniqueConstraints(entity);
                ImportIndexes(entity);
                ImportTableTriggers(entity);
            });
        });
    });
}

void TDBConnection::ImportColumns(TCRVEntity* Entity)
{
    Guarded(QStringLiteral("Error while retrieving columns for table \"%1\".").arg(Entity->GetName()), [&] {
        // ImportColumn takes a non-const pointer, hence the cast; its code here reads the row
        // through a const reference.
        ForEachTableRow(crColumns, Entity,
                        [&](const TDBQuery& Query) { ImportColumn(Entity, const_cast<TDBQuery*>(&Query)); });
    });
}

// Adds the column before anything that may fail inside the guard, so the attribute is returned
// even when reading its details throws. It then keeps whatever was set up to that point.
TCRVAttribute* TDBConnection::ImportColumn(TCRVEntity* Entity, TDBQuery* Query)
{
    auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    const TDBQuery& row = *Query;
    const QString name = ReadCatalogText(row, RE_COLUMNNAME);
    Guarded(QStringLiteral("Error while retrieving column \"%1.%2\".").arg(Entity->GetName(), name), [&] {
        bool required = ReadCatalogFlag(row, RE_REQUIRED);
        // Some catalogs report the opposite flag. Presence is tested rather than the value,
        // because an absent column would give its default, and inverting that would override the
        // result of the line above.
        if (IsCatalogColumnPresent(row, RE_NOTREQUIRED))
            required = !ReadCatalogFlag(row, RE_NOTREQUIRED);
        QString length = ReadCatalogText(row, RE_LENGTH);
        // A length in characters wins over the general length when it is filled in: with length
        // 100 and character length 50, the column gets 50.
        if (IsCatalogColumnPresent(row, RE_CHAR_LENGTH) && !ReadCatalogText(row, RE_CHAR_LENGTH).isEmpty())
            length = ReadCatalogText(row, RE_CHAR_LENGTH);
        attribute->SetName(name);
        attribute->SetNotNull(required);
        if (attribute->IsNotNull())
            attribute->NotNullRule->SetNameTemplate(ReadCatalogText(row, RE_NULLCONNAME));
        // The parentheses go first, then the blanks and control characters around what was inside:
        // "(0 )" becomes "0". An empty result means no default, and the rule name below is
        // skipped.
        attribute->SetDefaultValue(
            TrimTrailingBlanks(TrimControl(StripOuterParentheses(ReadCatalogText(row, RE_DEFAULTVALUE)))));
        if (!attribute->GetDefaultValue().isEmpty())
            attribute->DefaultRule->SetNameTemplate(ReadCatalogText(row, RE_DEFAULTCONNAME));
        attribute->Comment = ReadCatalogText(row, RE_COMMENT);
        attribute->Collate = ReadCatalogText(row, RE_COLLATION);
        attribute->AttributeOptions = ReadCatalogText(row, RE_COLUMNOPTIONS);
        attribute->GetDataType()->SetCharacterSet(ReadCatalogText(row, RE_CHARACTERSET));
        const QString script = ReadCatalogText(row, RE_SCRIPTDATATYPE);
        // A complete type text from the catalog replaces the separate values for type, length,
        // precision and numbering, which are then not read.
        if (!script.isEmpty())
            ParseColumnDefinition(attribute, script);
        else
            SetImportedDataType(attribute, ReadCatalogText(row, RE_DATATYPE), length,
                                ReadCatalogInteger(row, RE_PRECISION), ReadCatalogText(row, RE_SCALE),
                                ReadCatalogFlag(row, RE_AUTONUMBER), ReadCatalogInteger(row, RE_SEED),
                                ReadCatalogInteger(row, RE_INCREMENT));
        if (ReadCatalogFlag(row, RE_ISCOMPUTED))
            GetComputedColumnText(attribute);
        Log(mkInfo, attribute, QStringLiteral("Adding column \"%1.%2\".").arg(Entity->GetName(), name));
    });
    return attribute;
}

void TDBConnection::SetImportedDataType(TCRVNamedObject* Object, const QString& TypeName,
                                        const QString& Length, int Precision, const QString&, bool AutoNumber,
                                        int Seed, int Increment)
{
    TCRVDataType* type = nullptr;
    if (auto* attribute = FastDynamicCast<TCRVAttribute>(Object)) {
        auto* model = dynamic_cast<TCRVDataDictionary*>(GetOwningDataDictionary(attribute));
        // A type name that matches a domain in the model links the column to that domain instead
        // of naming a type. This works only if the domains were imported earlier, which is why
        // ImportDomains runs before ImportTables. An attribute outside a data dictionary skips the
        // search.
        if (TCRVDomain* domain = model ? model->FindDomainByName(TypeName) : nullptr) {
            attribute->SetDomainID(domain->ID());
            type = attribute->GetDataType();
        } else {
            type = attribute->GetDataType();
            type->SetListName(TypeName);
        }
    } else if (auto* domain = FastDynamicCast<TCRVDomain>(Object)) {
        type = domain->DataType.get();
        type->SetListName(TypeName);
    }
    // An object that is neither an attribute nor a domain has no type to fill and is left alone.
    if (!type)
        return;
    type->SetLength(Length);
    type->SetPrecision(Precision);
    // Seed and increment are stored only for a column that numbers itself; otherwise the values
    // read from the catalog are dropped.
    if (AutoNumber) {
        type->SetSeed(Seed);
        type->SetIncrement(Increment);
        type->SetAutoNumber(true);
    }
}

void TDBConnection::ParseColumnDefinition(TCRVNamedObject* Object, const QString& DefinitionText)
{
    // The parser is an optional callback. Without one the definition text is ignored and the
    // object's data type stays as it was.
    if (ColumnDefinitionParser)
        ColumnDefinitionParser(Object, DefinitionText);
}

void TDBConnection::ImportPrimaryKey(TCRVEntity* Entity)
{
    Guarded(
        QStringLiteral("Error while retrieving primary key for table \"%1\".").arg(Entity->GetName()), [&] {
            // Starts from an empty name, so a table for which the catalog returns no key rows does
            // not keep a default constraint name.
            Entity->PKConstraint->SetNameTemplate(QString());
            // There is one row per key column, each repeating the constraint name. Columns join
            // the key in row order, so the driver's query has to sort them by key position. The
            // IsPrimaryKey test keeps a repeated row from adding a column twice.
            ForEachTableRow(crPrimaryKey, Entity, [&](const TDBQuery& Query) {
                Entity->PKConstraint->SetNameTemplate(ReadCatalogText(Query, RE_CONNAME));
                if (TCRVAttribute* attribute = FindAttribute(Entity, ReadCatalogText(Query, RE_COLUMNNAME)))
                    if (!attribute->IsPrimaryKey())
                        Entity->AddToPrimaryKey(attribute);
            });
        });
}

// Called once per column of a unique constraint. The rows (UQ1, A) and (UQ1, B) give one
// constraint over A and B: the first call creates it and the second finds it by name.
void TDBConnection::AddImportedUniqueColumn(TCRVEntity* Entity, const QString& Name, const QString& Column)
{
    TCRVConstraint* constraint = nullptr;
    for (int i = 0; i < Entity->Constraints.Count() && !constraint; ++i) {
        TCRVConstraint* c = Entity->GetConstraint(i);
        // The type is compared too, so a check constraint with the same name is not mistaken for
        // the unique one.
        if (c->ConstraintType == ctUnique && SameText(c->GetName(), Name))
            constraint = c;
    }
    if (!constraint)
        constraint = Entity->AddConstraintOfType(ctUnique, clTable);
    constraint->SetNameTemplate(Name);
    if (TCRVAttribute* attribute = FindAttribute(Entity, Column))
        constraint->AttributeIDs.AddAttribute(attribute);
}

TCRVConstraint* TDBConnection::AddImportedCheckConstraint(TCRVEntity* Entity, const QString& Name,
                                                          const QString& Value, const QString& Comment)
{
    // Each call adds a new constraint, without the search by name that unique constraints use, so
    // the catalog query must return one row per check.
    TCRVConstraint* constraint = Entity->AddConstraintOfType(ctCheck, clTable);
    constraint->SetNameTemplate(Name);
    constraint->Value = Value;
    constraint->Comment = Comment;
    return constraint;
}

void TDBConnection::ImportUniqueConstraints(TCRVEntity* Entity)
{
    if (!IsOptionOn(QStringLiteral("RevEngUniqueConstraints")))
        return;
    Guarded(QStringLiteral("Error while retrieving unique table constraints for table \"%1\".")
                .arg(Entity->GetName()),
            [&] {
                ForEachTableRow(crUniqueConstraints, Entity, [&](const TDBQuery& Query) {
                    AddImportedUniqueColumn(Entity, ReadCatalogText(Query, RE_CONNAME),
                                            ReadCatalogText(Query, RE_COLUMNNAME));
                });
            });
}

void TDBConnection::ImportCheckConstraints(TCRVEntity* Entity)
{
    if (!IsOptionOn(QStringLiteral("RevEngCheckConstraints")))
        return;
    Guarded(QStringLiteral("Error while retrieving check table constraints for table \"%1\".")
                .arg(Entity->GetName()),
            [&] {
                ForEachTableRow(crCheckConstraints, Entity, [&](const TDBQuery& Query) {
                    AddImportedCheckConstraint(Entity, ReadCatalogText(Query, RE_CONNAME),
                                               StripOuterParentheses(ReadCatalogText(Query, RE_CONSTRAINT)),
                                               ReadCatalogText(Query, RE_COMMENT));
                });
            });
}

// Walks a query that covers many tables at once, leaving it to Lookup to find the entity for each
// row; null skips the row. SQL is run as given, without the "%" formatting, and an empty text does
// nothing.
void TDBConnection::ForEachEntityRow(
    const QString& SQL, const QString& RowError, const QString& PassError,
    const std::function<TCRVEntity*(const QString& Schema, const QString& Table)>& Lookup,
    const std::function<void(TCRVEntity* Entity, const TDBQuery& Query)>& Row)
{
    if (SQL.isEmpty())
        return;
    Guarded(PassError, [&] {
        RunCatalogText(SQL, [&](const TDBQuery& Query) {
            TCRVEntity* entity =
                Lookup(ReadCatalogText(Query, RE_SCHEMANAME), ReadCatalogText(Query, RE_TABLENAME));
            if (!entity)
                return;
            // With an empty RowError an exception from a row ends the whole pass and is logged as
            // PassError. Otherwise it is logged for that row and the walk goes on; the text then
            // needs a "%1" for the table name.
            if (RowError.isEmpty())
                Row(entity, Query);
            else
                Guarded(RowError.arg(entity->GetName()), [&] { Row(entity, Query); });
        });
    });
}

// An index comes as one row per column, so only the first row creates it and supplies its type,
// clustering, comment and options; later rows get the existing object. Added is optional and tells
// the caller which of the two happened.
TCRVIndex* TDBConnection::FindOrAddImportedIndex(TCRVEntity* Entity, const TDBQuery& Query, bool* Added)
{
    const QString name = ReadCatalogText(Query, RE_INDEXNAME);
    auto* index = static_cast<TCRVIndex*>(Entity->Indexes.FindByName(name));
    if (Added)
        *Added = !index;
    if (index)
        return index;
    index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(name);
    Log(mkInfo, index, QStringLiteral("Adding index \"%1.%2\".").arg(Entity->GetName(), name));
    QString type = ReadCatalogText(Query, RE_INDEXTYPE);
    // Replaces the catalog's spelling of the type by that of the matching code in the database
    // settings. A type without a matching code is kept as the catalog gives it.
    for (const QString& code : DatabaseSettings->idxtypecodes.Codes)
        if (SameText(code, type))
            type = code;
    index->IndexType = type;
    index->Clustering = AsciiUpper(ReadCatalogText(Query, RE_CLUSTERING));
    index->IndexSortOption = MapSortOption(ReadCatalogText(Query, RE_SORTOPTION));
    index->Comment = ReadCatalogText(Query, RE_COMMENT);
    index->IndexOptions = ReadCatalogText(Query, RE_INDEXOPTIONS);
    return index;
}

TCRVIndexColumn* TDBConnection::AddImportedIndexColumn(TCRVIndex* Index, TCRVAttribute* Attribute,
                                                       const QString& Expression, const TDBQuery& Query)
{
    // An index part without an attribute is stored as an expression. When there is an attribute,
    // the expression text is dropped so that the column is not described twice.
    TCRVIndexColumn* indexColumn = Index->AddColumn(Attribute, Attribute ? QString() : Expression);
    // Sort order is recorded per column only for databases whose settings list column order codes.
    if (indexColumn && !DatabaseSettings->idxcolumnordercodes.Codes.isEmpty())
        indexColumn->ColumnSortOption = MapSortOption(ReadCatalogText(Query, RE_SORTOPTION));
    return indexColumn;
}

// Included columns are kept as text in the index options. Starting from an empty text, A gives
// "INCLUDE (A)" and then B gives "INCLUDE (A,B)". With other options already there, the list is
// put in front of them.
void TDBConnection::AddImportedIncludedColumn(TCRVIndex* Index, const QString& Column)
{
    QString& text = Index->IndexOptions;
    const qsizetype include = text.indexOf(QStringLiteral("INCLUDE"), 0, Qt::CaseInsensitive);
    if (include < 0) {
        text = QStringLiteral("INCLUDE (") + Column + QLatin1Char(')') +
               (text.isEmpty() ? QString() : QLatin1Char(' ') + text);
        return;
    }
    // The new name goes before the first closing parenthesis after INCLUDE. If there is none, the
    // text stays as it is.
    const qsizetype close = text.indexOf(QLatin1Char(')'), include);
    if (close >= 0)
        text.insert(close, QLatin1Char(',') + Column);
}

void TDBConnection::ImportIndexes(TCRVEntity* Entity)
{
    if (!IsOptionOn(QStringLiteral("RevEngIndexes")))
        return;
    Guarded(QStringLiteral("Error while retrieving index(es) for table \"%1\".").arg(Entity->GetName()), [&] {
        ForEachTableRow(crIndexes, Entity, [&](const TDBQuery& Query) {
            TCRVIndex* index = FindOrAddImportedIndex(Entity, Query);
            const QString column = ReadCatalogText(Query, RE_COLUMNNAME);
            // An included column is not part of the index key, so it goes to the options text and
            // must not reach AddImportedIndexColumn.
            if (ReadCatalogFlag(Query, RE_INCLUDED_COLUMNNAME)) {
                AddImportedIncludedColumn(index, column);
                return;
            }
            // When the table has no column of that name, the attribute is null and the catalog's
            // text is taken as an index expression.
            AddImportedIndexColumn(index, FindAttribute(Entity, column), column, Query);
        });
    });
}

void TDBConnection::ImportTableTriggers(TCRVEntity* Entity)
{
    if (!IsOptionOn(QStringLiteral("RevEngTriggers")))
        return;
    Guarded(QStringLiteral("Error while retrieving trigger(s) for table \"%1\".").arg(Entity->GetName()),
            [&] {
                ForEachTableRow(crTableTriggers, Entity, [&](const TDBQuery& Query) {
                    const QString name = ReadCatalogText(Query, RE_TRIGGERNAME);
                    const QString body = Body(Query);
                    // The search is limited to this table's triggers. The first row creates the
                    // trigger and sets its comment; later rows only add code, so the query must
                    // return the pieces in order.
                    if (auto* trigger = static_cast<TCRVCodeObject*>(Entity->Triggers.FindByName(name))) {
                        // A long body comes in several rows; a row may end inside a word, so the pieces
                        // are joined as they stand.
                        trigger->Code += body;
                        return;
                    }
                    auto* trigger =
                        static_cast<TCRVCodeObject*>(Entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
                    trigger->SetName(name);
                    Log(mkInfo, trigger,
                        QStringLiteral("Adding trigger \"%1.%2\".").arg(Entity->GetName(), name));
                    trigger->Code = body;
                    trigger->Comment = ReadCatalogText(Query, RE_COMMENT);
                });
            });
}

void TDBConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    Guarded(QStringLiteral("Error while retrieving relationships. "), [&] {
        // One row describes one pair of columns. A foreign key over two columns comes as two rows
        // and ends up as one relationship with two pairs.
        ForEachCatalogRow(
            crRelationships,
            [&](const TDBQuery& row) {
                const QString name = ReadCatalogText(row, RE_CONNAME);
                Guarded(QStringLiteral("Error while retrieving relationship \"%1\".").arg(name), [&] {
                    TCRVEntity* child = DataDictionary->FindEntityByQualifiedName(
                        Key(ReadCatalogText(row, RE_CHILDSCHEMA), ReadCatalogText(row, RE_CHILD)));
                    TCRVEntity* parent = DataDictionary->FindEntityByQualifiedName(
                        Key(ReadCatalogText(row, RE_PARENTSCHEMA), ReadCatalogText(row, RE_PARENT)));
                    // A table that was not selected is not in the model, so relationships to or
                    // from it are passed over without a log entry.
                    if (!child || !parent)
                        return;
                    TCRVAttribute* childAttribute =
                        FindAttribute(child, ReadCatalogText(row, RE_CHILDCOLUMN));
                    TCRVAttribute* parentAttribute =
                        FindAttribute(parent, ReadCatalogText(row, RE_PARENTCOLUMN));
                    // Checked before the relationship is created, so a row with an unknown column
                    // cannot leave a relationship without pairs.
                    if (!childAttribute || !parentAttribute)
                        return;
                    TCRVRelationship* relationship = nullptr;
                    QList<TCRVRelationship*> relationships;
                    DataDictionary->GetRelationships(relationships);
                    // The child is compared as well as the name, because the same foreign key name
                    // may occur on different tables. The list is fetched anew for each row, so a
                    // relationship added by the previous row is found.
                    for (TCRVRelationship* r : relationships)
                        if (SameText(r->GetName(), name) && r->ChildObjectID == child->ID())
                            relationship = r;
                    if (!relationship) {
                        relationship = DataDictionary->AddNew<TCRVRelationship>(true);
                        relationship->SetParentObjectID(parent->ID());
                        relationship->SetChildObjectID(child->ID());
                        relationship->FKConstraint->SetNameTemplate(name);
                        relationship->SetNameTemplate(name);
                        // The rules are read from the row that creates the relationship; the later
                        // rows of a composite key only add pairs.
                        relationship->DeleteRule =
                            quint8(MapReferentialAction(ReadCatalogText(row, RE_DELETERULE)));
                        relationship->UpdateRule =
                            quint8(MapReferentialAction(ReadCatalogText(row, RE_UPDATERULE)));
                        Log(mkInfo, relationship, QStringLiteral("Adding relationship \"%1\".").arg(name));
                        NotifyObjectAdded(relationship);
                    }
                    // Runs for every row, both for a relationship just added and for one found
                    // above.
                    relationship->AddPair(parentAttribute->ID(), childAttribute->ID());
                });
            },
            true);
    });
}

void TDBConnection::ImportDomains(TCRVDataDictionary* DataDictionary)
{
    Guarded(QStringLiteral("Error while retrieving domains. "), [&] {
        ForEachCatalogRow(
            crDomains,
            [&](const TDBQuery& row) {
                const QString name = ReadCatalogText(row, RE_DOMAINNAME);
                const QString schema = TrimControl(ReadCatalogText(row, RE_SCHEMANAME));
                // Domains are subject to the masks only, not to the table selection.
                if (!PassesObjectFilter(Key(schema, name)))
                    return;
                Guarded(QStringLiteral("Error while retrieving domain \"%1\".").arg(name), [&] {
                    const QString check = StripOuterParentheses(ReadCatalogText(row, RE_CHECKCONSTRAINT));
                    // The driver is asked before a domain is added, so it can take the row over
                    // entirely. With true nothing is created, logged or reported here.
                    if (AddDomainCheck(DataDictionary, name, check, schema))
                        return;
                    auto* domain = DataDictionary->AddNew<TCRVDomain>(true);
                    domain->SetName(name);
                    domain->Schema = schema;
                    domain->SetDefaultValue(StripOuterParentheses(ReadCatalogText(row, RE_DEFAULTVALUE)));
                    domain->SetCheckExpression(check);
                    domain->Comment = ReadCatalogText(row, RE_COMMENT);
                    domain->Collate = ReadCatalogText(row, RE_COLLATION);
                    domain->DataType->SetCharacterSet(ReadCatalogText(row, RE_CHARACTERSET));
                    const QString script = ReadCatalogText(row, RE_SCRIPTDATATYPE);
                    if (!script.isEmpty())
                        ParseColumnDefinition(domain, script);
                    else
                        SetImportedDataType(
                            domain, ReadCatalogText(row, RE_DATATYPE), ReadCatalogText(row, RE_LENGTH),
                            ReadCatalogInteger(row, RE_PRECISION), ReadCatalogText(row, RE_SCALE),
                            ReadCatalogFlag(row, RE_AUTONUMBER), ReadCatalogInteger(row, RE_SEED),
                            ReadCatalogInteger(row, RE_INCREMENT));
                    Log(mkInfo, domain, QStringLiteral("Adding domain \"%1\".").arg(name));
                    NotifyObjectAdded(domain);
                });
            },
            true);
    });
}

// Shared by procedures, functions and views. NameColumn says where the name is found, and Kind is
// used only in messages, where "%1s" makes the plural, as in "views".
void TDBConnection::ImportCodeObjects(TCRVDataDictionary* DataDictionary, TCatalogRequest Request,
                                      const QString& NameColumn, const QString& Kind, bool IsView)
{
    Guarded(QStringLiteral("Error while retrieving %1s. ").arg(Kind), [&] {
        // The last argument turns formatting off for views, so their catalog text writes a single
        // "%" where the text for procedures and functions needs "%%".
        ForEachCatalogRow(
            Request,
            [&](const TDBQuery& row) {
                const QString name = ReadCatalogText(row, NameColumn);
                const QString schema = TrimControl(ReadCatalogText(row, RE_SCHEMANAME));
                const QString key = Key(schema, name);
                if (!PassesObjectFilter(key))
                    return;
                Guarded(QStringLiteral("Error while retrieving %1 \"%2\".").arg(Kind, name),
                        [&] { AddCodeObjectText(DataDictionary, IsView, schema, name, Body(row), Kind); });
            },
            !IsView);
    });
}

TCRVCodeObject* TDBConnection::AddCodeObjectText(TCRVDataDictionary* DataDictionary, bool IsView,
                                                 const QString& Schema, const QString& Name, const QString& Body,
                                                 const QString& Kind)
{
    // A long body may be spread over several rows, and a second row with the same qualified name
    // appends to the object. The cast gives null for an object that holds no code, such as a table
    // of that name, and a new object is then added.
    if (auto* existing = dynamic_cast<TCRVCodeObject*>(DataDictionary->FindByQualifiedName(Key(Schema, Name)))) {
        existing->Code += Body;
        // Null tells the caller that nothing new was added, so steps meant for new objects can be
        // left out.
        return nullptr;
    }
    TCRVCodeObject* object = IsView ? static_cast<TCRVCodeObject*>(DataDictionary->AddNew<TCRVView>(true))
                                    : DataDictionary->AddNew<TCRVProcedure>(true);
    object->SetName(Name);
    object->Schema = Schema;
    object->Code = Body;
    Log(mkInfo, object, QStringLiteral("Adding %1 \"%2\".").arg(Kind, Name));
    NotifyObjectAdded(object);
    return object;
}

void TDBConnection::ImportProcedures(TCRVDataDictionary* DataDictionary)
{
    if (IsOptionOn(QStringLiteral("RevEngProcedures")))
        ImportCodeObjects(DataDictionary, crProcedures, RE_PROCNAME, QStringLiteral("procedure"), false);
}

void TDBConnection::ImportFunctions(TCRVDataDictionary* DataDictionary)
{
    // Functions share the procedures' option, name column and message word, and are stored as
    // TCRVProcedure objects. Only the catalog request differs.
    if (IsOptionOn(QStringLiteral("RevEngProcedures")))
        ImportCodeObjects(DataDictionary, crFunctions, RE_PROCNAME, QStringLiteral("procedure"), false);
}

void TDBConnection::ImportViews(TCRVDataDictionary* DataDictionary)
{
    if (IsOptionOn(QStringLiteral("RevEngViews")))
        ImportCodeObjects(DataDictionary, crViews, RE_VIEWNAME, QStringLiteral("view"), true);
}

void TDBConnection::ImportRules(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(QStringLiteral("RevEngRules")))
        return;
    Guarded(QStringLiteral("Error while retrieving rules. "), [&] {
        // Each row becomes a rule of its own, with no joining of pieces, so a rule's whole body
        // has to be in one row.
        ForEachCatalogRow(crRules, [&](const TDBQuery& Query) {
            const QString name = ReadCatalogText(Query, RE_RULENAME);
            const QString schema = TrimControl(ReadCatalogText(Query, RE_SCHEMANAME));
            if (!PassesObjectFilter(Key(schema, name)))
                return;
            Guarded(QStringLiteral("Error while retrieving rule \"%1\".").arg(name), [&] {
                auto* rule = DataDictionary->AddNew<TCRVRule>(true);
                rule->SetName(name);
                rule->Schema = schema;
                rule->Code = Body(Query);
                rule->RuleType = ReadCatalogText(Query, RE_RULETYPE);
                Log(mkInfo, rule, QStringLiteral("Adding rule \"%1\".").arg(name));
                NotifyObjectAdded(rule);
            });
        });
    });
}

// Returns true once all steps have run, even if some of them logged errors; the log is the only
// place where those show. An empty DBID throws, and a null dictionary returns false before the
// driver's BeforeImport is called. That hook is not guarded, so an exception from it ends the
// import.
bool TDBConnection::ImportIntoDataDictionary(TCRVDataDictionary* DataDictionary)
{
    if (DBID.isEmpty())
        throw ECRVError(QStringLiteral("Please set DBID first before calling this procedure."));
    if (!DataDictionary)
        return false;
    BeforeImport();
    Log(mkInfo, nullptr,
        QStringLiteral("Reverse engineer/import ") + DatabaseSettings->dbmsname +
            QStringLiteral(" database."));
    Log(mkInfo, nullptr,
        QStringLiteral("Date/time: ") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    if (IsOptionOn(QStringLiteral("RevEngRules")))
        ImportRules(DataDictionary);
    // The option is tested here because sequences and triggers are driver hooks, which do not have
    // to test it themselves.
    if (IsOptionOn(QStringLiteral("RevEngSequences")))
        ImportSequences(DataDictionary);
    ImportDomains(DataDictionary);
    // Needs the domains in the model, since a column finds its domain by type name.
    ImportTables(DataDictionary);
    if (IsOptionOn(QStringLiteral("RevEngTriggers")))
        ImportTriggers(DataDictionary);
    if (IsOptionOn(QStringLiteral("RevEngProcedures")))
        ImportProcedures(DataDictionary);
    if (IsOptionOn(QStringLiteral("RevEngViews")))
        ImportViews(DataDictionary);
    // Comes after the tables, because both ends and their columns are looked up in the model.
    if (IsOptionOn(QStringLiteral("RevEngRelationships")))
        ImportRelationships(DataDictionary);
    // Has to wait until this point: the steps above find tables and code objects by
    // schema-qualified names.
    if (!DatabaseSettings->enableschemas)
        DataDictionary->ClearSchemaNames();
    // The catalog's names are exact.
    DataDictionary->KeepNamesOutsideNamingCase();
    // Runs last, on the finished model, so the callback sees the final names and schemas.
    if (ImportFixUps)
        ImportFixUps(DataDictionary, Options);
    return true;
}

// ---- Filters and mappings

bool TDBConnection::PassesObjectFilter(const QString& Name)
{
    const QString include = JoinMasks(IncludeMasks, ExtraIncludeMasks);
    const QString exclude = JoinMasks(ExcludeMasks, ExtraExcludeMasks);
    // Without any masks everything passes, and the matching is skipped.
    if (include.isEmpty() && exclude.isEmpty())
        return true;
    // Only -1 rejects a name at the include masks, and only 1 rejects it at the exclude masks; any
    // other result lets it through. A name that matches both lists is rejected, so exclusion wins.
    if (MatchesMaskList(Name, include) == -1)
        return false;
    return MatchesMaskList(Name, exclude) != 1;
}

// Gives the number stored in a relationship's delete and update rules: 1 restrict, 2 cascade, 3
// set null, 4 set default. Both the spaced and the underscored spellings are accepted.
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
    // Everything else, including "NO ACTION" and an empty text, means no particular action.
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
        // Names are appended to what the list already holds. With a schema the entry reads
        // "sales.Orders"; without one, or when the caller wants bare names, just "Orders".
        List.append(WithoutSchema || schema.isEmpty() ? name : schema + QLatin1Char('.') + name);
    });
}

void TDBConnection::GetSchemaNames(QStringList& List)
{
    // Schemas are collected from the table list, so one that contains no tables does not show up.
    // The Contains test keeps one entry for a schema with many tables.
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

// Gives one entry per column pair, such as "Customer.Id - Order.CustomerId", so a foreign key over
// two columns appears twice. Parent and child get their schema in front unless WithoutSchema is
// set.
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
    // A result without a row or without fields counts as 0. The value is read before Close, while
    // the row is still available.
    const int count = query->Eof() || fields.isEmpty() ? 0 : query->GetFieldValue(fields.first()).toInt();
    query->Close();
    return count;
}

void TDBConnection::DeleteAllRecords(const QString& TableName)
{
    // Removes every row, as the statement has no condition. The table name is used as given, like
    // in GetRecordCount.
    ExecuteInNewQuery(QStringLiteral("DELETE FROM ") + TableName);
}

void TDBConnection::IdentityInsertOn(const QString& TableName)
{
    const QString sql = GetIdentityInsertOnSQL(TableName);
    // Without a statement from the driver this does nothing and needs no query, so callers can use
    // it for any database.
    if (!sql.isEmpty())
        ExecuteInNewQuery(sql);
}

void TDBConnection::IdentityInsertOff(const QString& TableName)
{
    const QString sql = GetIdentityInsertOffSQL(TableName);
    if (!sql.isEmpty())
        ExecuteInNewQuery(sql);
}
