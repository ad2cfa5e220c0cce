/*
 * Reads the system tables of an InterBase or Firebird database through Qt's QIBASE driver and
 * builds model objects from them, and supplies the engine's own steps for restructuring tables.
 * Catalog rows reach the import methods through ForEachRow, are read by column name with the small
 * helpers at the top, and have their type codes, rules and source texts translated before they are
 * stored. Domains have to be in the model before the tables, whose columns look them up by name,
 * and tables before triggers and relationships, which look up their entities. DBID decides between
 * the two engines. m_InImport marks the one transaction that BeforeImport opens for the whole
 * read, which Disconnect rolls back.
 */
#include "reveng/zInterBaseDriver.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace {

const QString QtDriver = u"QIBASE"_s;

// Null when the query has no data set. The readers below turn a null field into an empty text or a
// null value instead of failing.
TDBField* Field(const TDBQuery& Query, const QString& Name)
{
    return Query.DataSet ? Query.DataSet->FindField(Name) : nullptr;
}

// A field that is not there reads as an empty text, so a column name that differs between a query
// and its reader shows up as an empty property and not as an error.
QString Text(const TDBQuery& Query, const QString& Name)
{
    const TDBField* field = Field(Query, Name);
    return field ? field->AsText() : QString();
}

// The catalog pads its names with blanks to a fixed width. Names have to pass through here before
// they are compared, looked up in the model or put into a statement.
QString Trimmed(const TDBQuery& Query, const QString& Name)
{
    return Text(Query, Name).trimmed();
}

// Gives 0 for an empty text and for one that is not a number, so a NULL and a stored 0 look the
// same here. Callers for which the difference matters ask IsNull first.
int Integer(const TDBQuery& Query, const QString& Name)
{
    return Text(Query, Name).trimmed().toInt();
}

// A missing field counts as null, which lets callers take the same path for a column the query did
// not return and for one without a value.
bool IsNull(const TDBQuery& Query, const QString& Name)
{
    const TDBField* field = Field(Query, Name);
    return !field || field->IsNull();
}

// A catalog default or check without its leading keyword ("DEFAULT", "CHECK").
QString WithoutKeyword(const QString& Text, const QString& Keyword)
{
    QString text = Text.trimmed();
    // The comparison ignores case, so "default 'N'" gives "'N'" and "CHECK (QTY > 0)" gives "(QTY
    // > 0)". A text that does not begin with the keyword comes back merely trimmed.
    if (text.left(Keyword.size()).compare(Keyword, Qt::CaseInsensitive) == 0)
        text = text.mid(Keyword.size()).trimmed();
    return text;
}

// The types whose length is read from rdb$character_length. Their rdb$field_length counts bytes
// and depends on the character set.
bool IsCharacterType(const QString& ListName)
{
    return ListName == u"VARCHAR"_s || ListName == u"CHAR"_s;
}

// The types whose size is a precision and a scale. The model keeps the precision as the type's
// length and the scale as its precision.
bool IsScaledType(const QString& ListName)
{
    return ListName == u"NUMERIC"_s || ListName == u"DECIMAL"_s;
}

// "0" for a type the target writes without a length.
QString TargetLength(const TCRVDataDictionary* Model, const QString& ListName, const QString& Length)
{
    // Without a model, or for a type the target's list does not know, the length stays as it was
    // read. Only a listed type that lacks dcLength gets "0": an INTEGER read with its 4 bytes then
    // does not end up as INTEGER(4).
    const TSLDatatypes* types = Model ? Model->DataTypes.get() : nullptr;
    if (types && types->IndexOfListName(ListName) >= 0 && !types->GetCapabilities(ListName).Contains(dcLength))
        return u"0"_s;
    return Length;
}

// Null when the object's owner is not a TCRVDataDictionary. Users of the result have to allow for
// that, as TargetLength and the domain lookup of the columns do.
TCRVDataDictionary* ModelOf(TCRVNamedObject* Object)
{
    return dynamic_cast<TCRVDataDictionary*>(GetOwningDataDictionary(Object));
}

// Odd numbers are BEFORE and even ones AFTER. A combination of events has several numbers, one for
// each order in which the events can be declared: 11 and 17 are both insert and update, and both
// give the same text. A number outside the table reads as BEFORE INSERT.
QString TriggerEvent(int Type)
{
    switch (Type) {
    case 1: return u"BEFORE INSERT"_s;
    case 2: return u"AFTER INSERT"_s;
    case 3: return u"BEFORE UPDATE"_s;
    case 4: return u"AFTER UPDATE"_s;
    case 5: return u"BEFORE DELETE"_s;
    case 6: return u"AFTER DELETE"_s;
    case 11:
    case 17: return u"BEFORE INSERT OR UPDATE"_s;
    case 12:
    case 18: return u"AFTER INSERT OR UPDATE"_s;
    case 13:
    case 25: return u"BEFORE INSERT OR DELETE"_s;
    case 14:
    case 26: return u"AFTER INSERT OR DELETE"_s;
    case 21:
    case 27: return u"BEFORE UPDATE OR DELETE"_s;
    case 22:
    case 28: return u"AFTER UPDATE OR DELETE"_s;
    case 53:
    case 59:
    case 77:
    case 89:
    case 107:
    case 113: return u"BEFORE INSERT OR UPDATE OR DELETE"_s;
    case 54:
    case 60:
    case 78:
    case 90:
    case 108:
    case 114: return u"AFTER INSERT OR UPDATE OR DELETE"_s;
    default: return u"BEFORE INSERT"_s;
    }
}

// One parameter of a procedure head, "NAME TYPE(length,scale), ".
void AppendProcedureParameter(const TDBQuery& Row, QString& List, const TCRVDataDictionary* Model)
{
    const QString fieldName = Trimmed(Row, u"field_name"_s);
    QString type;
    QString length;
    int scale = 0;
    // The engine makes a field named RDB$ and a number for a parameter declared with a plain type,
    // and its type has to be spelled out from the codes. Any other name is a domain, which is
    // written as the type and takes no length.
    if (fieldName.left(4).compare(u"RDB$"_s, Qt::CaseInsensitive) == 0) {
        type = InterBaseTypeName(Integer(Row, u"field_type"_s), Integer(Row, u"field_sub_type"_s));
        // The engine stores a scale as a negative number: NUMERIC(10,2) has precision 10 and scale
        // -2, and comes out as "NUMERIC(10,2)".
        if (IsScaledType(type)) {
            length = QString::number(Integer(Row, u"rdb$field_precision"_s));
            scale = std::abs(Integer(Row, u"rdb$field_scale"_s));
        } else {
            // Characters, not bytes: a UTF8 VARCHAR(20) takes 80 bytes.
            const bool characters = IsCharacterType(type) && !IsNull(Row, u"rdb$character_length"_s);
            length = QString::number(
                Integer(Row, characters ? u"rdb$character_length"_s : u"rdb$field_length"_s));
            scale = Integer(Row, u"rdb$field_precision"_s);
        }
    } else {
        type = fieldName;
    }
    List += Trimmed(Row, u"rdb$parameter_name"_s) + u" "_s + type.trimmed();
    if (!length.isEmpty())
        length = TargetLength(Model, type, length);
    if (!length.isEmpty() && length != u"0"_s) {
        List += u"("_s + length;
        if (scale > 0)
            List += u","_s + QString::number(scale);
        // This ending and the one below both finish with a comma and a blank.
        // GetProcedureParameters cuts exactly these two characters off the end of the list, so the
        // two endings and that cut have to change together.
        List += u"), "_s;
    } else {
        List += u" , "_s;
    }
}

} // namespace

// ---- Plain routines

QString InterBaseTypeName(int FieldType, int SubType)
{
    // Fixed-point numbers are stored as integers, and the sub type tells them apart: code 8 is
    // INTEGER with sub type 0, DECIMAL with 2 and NUMERIC with anything else. A NULL sub type
    // arrives as 0 through Integer and so gives the plain integer. Codes not listed fall to
    // VARCHAR. The names returned are the ones IsScaledType and IsCharacterType compare with.
    switch (FieldType) {
    case 7: return SubType == 0 ? u"SMALLINT"_s : u"NUMERIC"_s;
    case 8: return SubType == 0 ? u"INTEGER"_s : SubType == 2 ? u"DECIMAL"_s : u"NUMERIC"_s;
    case 9: return u"QUAD"_s;
    case 10:
    case 11: return u"FLOAT"_s;
    case 12: return u"DATE"_s;
    case 13: return u"TIME"_s;
    case 14:
    case 15: return u"CHAR"_s;
    case 16: return SubType == 0 ? u"BIGINT"_s : SubType == 2 ? u"DECIMAL"_s : u"NUMERIC"_s;
    case 17: return u"BOOLEAN"_s;
    case 27: return u"DOUBLE PRECISION"_s;
    case 35: return u"TIMESTAMP"_s;
    case 45:
    case 261: return u"BLOB"_s;
    default: return u"VARCHAR"_s;
    }
}

namespace {

// INTEG_27 gives an empty name, while INTEG_A or PK_ORDERS comes back unchanged. The empty name
// keeps a number that belongs to this one database out of the model.
QString DeclaredConstraintName(const QString& Name)
{
    // The engine names a constraint declared without a name INTEG_ and a number.
    static const QRegularExpression made(u"^INTEG_[0-9]+$"_s);
    return made.match(Name).hasMatch() ? QString() : Name;
}

} // namespace

bool IsInterBaseSystemName(const QString& Name)
{
    // Only the engine's own prefixes: a user name such as ABC$X is no system name.
    static const QStringList prefixes = {u"RDB$"_s, u"MON$"_s, u"SEC$"_s};
    // A bare prefix is no system name; at least one character has to follow it. RDB$12 is one, in
    // any letter case, and RDB$ is not.
    if (Name.size() <= 4)
        return false;
    for (const QString& prefix : prefixes)
        if (Name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// Gives the number stored in the relationship's DeleteRule and UpdateRule: 2 for CASCADE, 3 for
// SET NULL, 4 for SET DEFAULT and 0 for everything else, an empty text included. The rule is
// trimmed first because the catalog pads it with blanks.
int MapInterBaseRule(const QString& Rule)
{
    const QString rule = Rule.trimmed();
    if (rule.compare(u"CASCADE"_s, Qt::CaseInsensitive) == 0)
        return 2;
    if (rule.compare(u"SET NULL"_s, Qt::CaseInsensitive) == 0)
        return 3;
    if (rule.compare(u"SET DEFAULT"_s, Qt::CaseInsensitive) == 0)
        return 4;
    // The engine records a key declared without an action as RESTRICT, and its grammar has no
    // RESTRICT: both mean "no action".
    return 0;
}

// Removes one pair of parentheses, and only when the first one closes at the very end. "(A > 0)"
// gives "A > 0", "((A))" gives "(A)", and "(A > 0) AND (B > 0)" comes back whole, because its
// first parenthesis closes at index 6. The text has to be trimmed beforehand, since a blank at
// either end makes it return unchanged.
QString StripEnclosingParentheses(const QString& Text)
{
    if (Text.size() < 2 || !Text.startsWith(QLatin1Char('(')) || !Text.endsWith(QLatin1Char(')')))
        return Text;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        // Parentheses inside quotes are not counted, so "(C <> ')')" still loses its outer pair. A
        // doubled quote inside a literal closes it and opens it again at once, which leaves the
        // count right.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0 && i < Text.size() - 1)
            return Text; // the first parenthesis closes before the end
    }
    // A depth other than 0 means that the parentheses do not balance or a quote stays open. Such a
    // text is left as it is.
    return depth == 0 ? Text.mid(1, Text.size() - 2).trimmed() : Text;
}

// ---- Query

void TInterBaseQuery::SetUniDirectional(bool Value)
{
    // Only switching on is passed to the base class. A request to switch it off is ignored, so a
    // query that became forward-only stays so.
    if (Value)
        TDBSqlQuery::SetUniDirectional(true);
}

// ---- Connection

TInterBaseConnection::TInterBaseConnection()
{
    // Without the client the connection still serves scripts; Connect reports the missing client.
    if (QSqlDatabase::isDriverAvailable(QtDriver))
        NativeConnection = std::make_unique<TDBSqlNativeConnection>(QtDriver);
    // The qualified name says which version runs: during construction a virtual call could not
    // reach a further derived class anyway.
    SharedQuery = TInterBaseConnection::CreateQuery();
    Restructure = std::make_unique<TInterBaseRestructure>(this);
}

// Disconnect goes first, while the native connection still exists to be rolled back and closed.
// The shared query is released before the connection it is bound to.
TInterBaseConnection::~TInterBaseConnection()
{
    Disconnect();
    SharedQuery.reset();
    NativeConnection.reset();
    Restructure.reset();
}

// The flag takes the result of transaction(), so it is true only when a transaction really began.
// A second call while it is set does nothing, and a connection that is not open leaves it false.
void TInterBaseConnection::BeforeImport()
{
    // One transaction for the whole catalog read: a transaction per statement costs more than
    // most of the statements.
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        if (native->IsOpen() && !m_InImport)
            m_InImport = native->Database().transaction();
}

void TInterBaseConnection::Disconnect()
{
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get())) {
        // The flag is cleared in the same step that tests it, so a second Disconnect, such as the
        // destructor's after an explicit one, does not roll back again. A catalog read has nothing
        // to commit, so a rollback is enough to end it.
        if (std::exchange(m_InImport, false))
            native->Database().rollback();
        // A failed statement holds a transaction of its own until its query goes; an open
        // transaction keeps the database attached. A connection never opened has none, and may
        // go after the SQL library's own state (a connection held until the program exits).
        if (native->IsOpen())
            SharedQuery = CreateQuery();
        native->Close();
    }
}

// Tests the beginning of DBID in lower case, so "firebird15" counts as well. It decides whether
// ExecuteSQL may wrap a statement and whether generator comments are read.
bool TInterBaseConnection::IsFirebird() const
{
    return DBID.startsWith(u"firebird"_s);
}

QString TInterBaseConnection::GetDisplayName()
{
    return Parameters.GetValue(u"DatabaseName"_s);
}

std::unique_ptr<TDBQuery> TInterBaseConnection::CreateQuery()
{
    return std::make_unique<TInterBaseQuery>(this);
}

void TInterBaseConnection::Connect()
{
    auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get());
    // The constructor makes the native connection only when the Qt driver is available, so a null
    // here means that the client is missing.
    if (!native)
        throw ECRVError(u"The database client \"%1\" is not installed."_s.arg(QtDriver));
    // A QSqlDatabase is a handle, and a copy stands for the same connection. The values set on it
    // therefore reach the connection that is opened below; they have to be set before that, as
    // they take effect only on opening.
    QSqlDatabase database = native->Database();
    database.setDatabaseName(Parameters.GetValue(u"DatabaseName"_s));
    database.setUserName(Parameters.GetValue(u"UserName"_s));
    database.setPassword(Parameters.GetValue(u"Password"_s));
    // Names and texts arrive as UTF-8 whatever the database's own character set.
    database.setConnectOptions(u"ISC_DPB_LC_CTYPE=UTF8"_s);
    native->Open();
    // Queries made before the connection opened are bound to it again.
    SharedQuery = CreateQuery();
}

// On Firebird a change of the schema is wrapped in a block that runs it in an autonomous
// transaction. That transaction commits inside the statement, so a refusal at the commit becomes
// an error of the statement itself. "DROP TABLE T" goes out as EXECUTE BLOCK AS BEGIN EXECUTE
// STATEMENT 'DROP TABLE T' WITH AUTONOMOUS TRANSACTION; END. Everything else goes to the base
// class as written.
void TInterBaseConnection::ExecuteSQL(const QString& SQL)
{
    // The client commits a statement's own transaction without looking at the result: a change
    // the engine refuses at the commit would pass for done, and the transaction left open would
    // keep the database attached.
    static const QRegularExpression ddl(u"^\\s*(CREATE|ALTER|DROP|RECREATE|COMMENT)\\s"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    // Creating a database cannot be done from a block that runs inside an attached one, so these
    // statements are kept out of the wrapping although they begin with CREATE.
    static const QRegularExpression database(u"^\\s*CREATE\\s+(DATABASE|SCHEMA)\\s"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    // A string literal of the engine holds at most 65,535 bytes; a longer statement runs as it is.
    const QString literal = TDBRestructure::StringLiteral(SQL);
    // The limit counts UTF-8 bytes, not characters: 40,000 letters of two bytes each are 80,000
    // bytes and go out unwrapped. The 2 allows for the quotes around the literal. While the
    // import's transaction is open nothing is wrapped either.
    if (!IsFirebird() || m_InImport || !ddl.match(SQL).hasMatch() || database.match(SQL).hasMatch() ||
        literal.toUtf8().size() > 65535 + 2) {
        TDBConnection::ExecuteSQL(SQL);
        return;
    }
    TDBConnection::ExecuteSQL(u"EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT "_s + literal +
                              u" WITH AUTONOMOUS TRANSACTION; END"_s);
}

bool TInterBaseConnection::IsConnected()
{
    auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get());
    return native && native->IsOpen();
}

// Callbacks in this class call it again from inside a row, as the index import does for the
// segments of each index. A change here or in the routine below has to keep such nested reads
// working.
void TInterBaseConnection::ForEachRow(const QString& SQL, const TArguments& Arguments,
                                      const std::function<void(const TDBQuery& Query)>& Row)
{
    RunCatalogText(SQL, Arguments, Row);
}

// The list is emptied first, so nothing the caller had in it survives. The names keep the order of
// the query.
void TInterBaseConnection::FillNames(const QString& SQL, const QString& Column, QStringList& List)
{
    List.clear();
    ForEachRow(SQL, {}, [&](const TDBQuery& Query) { List.append(Trimmed(Query, Column)); });
}

void TInterBaseConnection::GetTableNames(QStringList& List, bool)
{
    // rdb$relations holds views as well as tables, and only views have an rdb$view_blr. The
    // coalesce lets in user tables whose system flag is NULL instead of 0.
    FillNames(u"select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
              u"and rdb$view_blr is null order by rdb$relation_name"_s,
              u"rdb$relation_name"_s, List);
}

void TInterBaseConnection::GetViewNames(QStringList& List, bool)
{
    FillNames(u"select r.rdb$relation_name,r.rdb$view_source, r.rdb$description from rdb$relations r "
              u"where not (rdb$view_source is null)"_s,
              u"rdb$relation_name"_s, List);
}

void TInterBaseConnection::GetProcedureNames(QStringList& List, bool)
{
    FillNames(u"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "_s, u"RDB$PROCEDURE_NAME"_s, List);
}

void TInterBaseConnection::GetSequenceNames(QStringList& List, bool)
{
    FillNames(u"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE ((RDB$SYSTEM_FLAG = 0) OR "
              u"(RDB$SYSTEM_FLAG IS NULL))"_s,
              u"RDB$GENERATOR_NAME"_s, List);
}

void TInterBaseConnection::GetDomainNames(QStringList& List, bool)
{
    FillNames(u"select RDB$FIELD_NAME as DomainName from RDB$FIELDS f where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s,
              u"DomainName"_s, List);
    // RDB$FIELDS also has a row for each column declared with a plain type, named RDB$ and a
    // number by the engine and not marked as a system object. The flag in the query does not catch
    // these, so they are removed by name.
    List.removeIf([](const QString& Name) { return IsInterBaseSystemName(Name); });
}

// False for a null trigger and for a name the catalog does not have. The triggers the engine makes
// behind check constraints are left out of the search, as ImportTriggers leaves them out.
bool TInterBaseConnection::IsTriggerDisabled(TCRVTrigger* Trigger)
{
    if (!Trigger)
        return false;
    bool disabled = false;
    ForEachRow(u"SELECT RDB$TRIGGER_NAME AS RE_TRIGGERNAME, RDB$TRIGGER_INACTIVE AS RE_TRIGGER_INACTIVE "
               u"FROM RDB$TRIGGERS WHERE((RDB$SYSTEM_FLAG = 0) or (RDB$SYSTEM_FLAG is NULL)) "
               u"and (RDB$TRIGGER_NAME not in (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)) "
               u"AND (RDB$TRIGGER_NAME = :TRIGGERNAME)"_s,
               {{u"TRIGGERNAME"_s, Trigger->GetName()}},
               [&](const TDBQuery& Query) { disabled = Integer(Query, u"RE_TRIGGER_INACTIVE"_s) != 0; });
    return disabled;
}

// A collation's number is unique only within its character set, so both numbers are needed. The
// first row gives the name; without a row it stays empty.
QString TInterBaseConnection::GetCollationName(int CollationId, int CharacterSetId)
{
    QString name;
    bool first = true;
    ForEachRow(u"select rdb$collation_name from rdb$collations where rdb$collation_id = :COLLATIONID "
               u"and rdb$character_set_id = :CHARSETID"_s,
               {{u"COLLATIONID"_s, CollationId}, {u"CHARSETID"_s, CharacterSetId}},
               [&](const TDBQuery& Query) {
                   if (std::exchange(first, false))
                       name = Trimmed(Query, u"rdb$collation_name"_s);
               });
    return name;
}

// An unknown number gives an empty name, which ColumnCharacterSet hands on as empty, meaning that
// no character set is stored.
QString TInterBaseConnection::GetCharacterSetName(int CharacterSetId)
{
    QString name;
    bool first = true;
    ForEachRow(u"select rdb$character_set_name from rdb$character_sets where rdb$character_set_id = :CHARSETID"_s,
               {{u"CHARSETID"_s, CharacterSetId}}, [&](const TDBQuery& Query) {
                   if (std::exchange(first, false))
                       name = Trimmed(Query, u"rdb$character_set_name"_s);
               });
    return name;
}

// Gives an empty name when the column uses the database's default character set, so the model
// records only what differs. In a UTF8 database a UTF8 column gives an empty name and a WIN1252
// column gives WIN1252.
QString TInterBaseConnection::ColumnCharacterSet(const QString& Name)
{
    if (!m_DefaultCharacterSetRead) {
        ForEachRow(u"select rdb$character_set_name from rdb$database"_s, {}, [&](const TDBQuery& Query) {
            m_DefaultCharacterSet = Trimmed(Query, u"rdb$character_set_name"_s);
        });
        // A database made without one holds NONE.
        if (m_DefaultCharacterSet.isEmpty())
            m_DefaultCharacterSet = u"NONE"_s;
        // Set only after the query has succeeded, so a read that throws is tried again by the next
        // call. After that the stored default serves all later columns and domains.
        m_DefaultCharacterSetRead = true;
    }
    return Name.compare(m_DefaultCharacterSet, Qt::CaseInsensitive) == 0 ? QString() : Name;
}

// ---- Tables and domains

void TInterBaseConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    Guarded(u"Error while retrieving tables."_s, [&] {
        QStringList names;
        // The names are collected completely before the first table is read, so the list of tables
        // does not depend on the queries run for each of them.
        GetTableNames(names, false);
        for (const QString& name : names) {
            // Only tables named in the selection come in, whatever the letter case; an empty
            // selection brings in none. Tables skipped here are also missing for the triggers and
            // relationships that look them up later.
            if (!ObjectSelection.contains(name, Qt::CaseInsensitive))
                continue;
            auto* entity = DataDictionary->AddNew<TCRVEntity>(true);
            entity->SetName(name);
            Guarded(u"Error while retrieving table \"%1\"."_s.arg(name), [&] {
                Log(mkInfo, entity, u"Adding table \"%1\"."_s.arg(entity->GetName()));
                NotifyObjectAdded(entity);
                // The columns come first because the indexes, unique constraints and primary key
                // read after them find their columns by name among the entity's attributes.
                ImportTableColumns(entity);
                ImportTableIndexes(entity);
                ImportTablePrimaryKey(entity);
                ImportTableCheckConstraints(entity);
                try {
                    ForEachRow(u"SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABLENAME"_s,
                               {{u"TABLENAME"_s, name}},
                               [&](const TDBQuery& Query) { entity->Comment = Text(Query, u"RDB$DESCRIPTION"_s); });
                } catch (const std::exception&) {
                    // A table without a readable comment keeps none.
                }
            });
        }
    });
}

// A single query joins each column to its field definition, array dimensions, character set and
// collation. The joins are left joins, so a column that lacks one of these still has its row. The
// order by position and then dimension puts the rows of one array column next to each other, which
// the variables kept between rows rely on.
void TInterBaseConnection::ImportTableColumns(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    Guarded(u"Error while retrieving columns for table \"%1\"."_s.arg(table), [&] {
        TCRVDataDictionary* model = ModelOf(Entity);
        TCRVAttribute* previous = nullptr;
        QString previousName;
        QStringList dimensions;
        ForEachRow(
            u"select f.rdb$field_name,f.rdb$field_source,f.rdb$null_flag,f.rdb$default_source,"
            u"fs.rdb$null_flag as domain_null_flag,"
            u"fs.rdb$field_name as domain_field_name,fs.rdb$field_type,fs.rdb$field_length,fs.rdb$field_scale,"
            u"fs.rdb$field_sub_type,"
            u"fs.rdb$segment_length,fs.rdb$dimensions,d.rdb$dimension,d.rdb$lower_bound,d.rdb$upper_bound,"
            u"fs.rdb$character_set_id,f.rdb$collation_id,cr.rdb$character_set_name,co.rdb$collation_name,"
            u"f.rdb$field_position,fs.rdb$computed_source,fs.rdb$character_length,fs.rdb$field_precision,"
            u"f.rdb$description"
            u" from rdb$relation_fields f left join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source"
            u" left join rdb$field_dimensions d on d.rdb$field_name = fs.rdb$field_name"
            u" left join rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id"
            u" left join rdb$collations co on ((f.rdb$collation_id = co.rdb$collation_id) and"
            u" (fs.rdb$character_set_id = co.rdb$character_set_id))"
            u" where f.rdb$relation_name = :TABLENAME"
            u" order by f.rdb$field_position, d.rdb$dimension"_s,
            {{u"TABLENAME"_s, table}}, [&](const TDBQuery& Row) {
                const QString name = Trimmed(Row, u"rdb$field_name"_s);
                // One dimension as "lower:upper", such as "1:10", and empty for a column that is
                // not an array.
                const QString bounds = IsNull(Row, u"rdb$dimension"_s)
                                           ? QString()
                                           : Trimmed(Row, u"rdb$lower_bound"_s) + u":"_s +
                                                 Trimmed(Row, u"rdb$upper_bound"_s);
                // An array column comes in one row per dimension: one attribute with its bounds.
                if (previous && name == previousName && !bounds.isEmpty()) {
                    // The whole list is written again for each further dimension. A column with
                    // the bounds 1:10 and 0:4 first has "[1:10]", and its second row turns that
                    // into "[1:10,0:4]" without adding another attribute.
                    dimensions.append(bounds);
                    previous->GetDataType()->SetArrayOptions(u"["_s + dimensions.join(u","_s) + u"]"_s);
                    return;
                }
                auto* attribute =
                    static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
                previous = attribute;
                previousName = name;
                dimensions = bounds.isEmpty() ? QStringList() : QStringList{bounds};
                Guarded(u"Error while retrieving column \"%1.%2\"."_s.arg(table, name), [&] {
                    attribute->SetName(name);
                    Log(mkInfo, attribute, u"Adding column \"%1.%2\"."_s.arg(table, attribute->GetName()));
                    TCRVDataType* type = attribute->GetDataType();
                    type->SetListName(InterBaseTypeName(Integer(Row, u"rdb$field_type"_s),
                                                        Integer(Row, u"rdb$field_sub_type"_s)));
                    // Copied before a domain is applied, so the choice below between precision and
                    // length goes by the type in the catalog.
                    const QString listName = type->DataType;
                    // The field source is either a user's domain or the engine's own RDB$ name for
                    // a plain type. ImportDomains leaves the latter out, so the lookup finds a
                    // domain only where one was declared, provided the domains were imported
                    // first.
                    TCRVDomain* domain =
                        model ? model->FindDomainByQualifiedName(Trimmed(Row, u"rdb$field_source"_s)) : nullptr;
                    if (domain) {
                        // The domain is applied before the catalog's own values for length,
                        // precision and character set are stored. In the other order it could
                        // overwrite them.
                        attribute->SetDomainID(domain->ID());
                        attribute->ApplyDomain();
                    }
                    if (IsScaledType(listName)) {
                        // A column declared NUMERIC(15,2) has field precision 15 and scale -2 and
                        // becomes length 15 and precision 2.
                        type->SetLength(QString::number(Integer(Row, u"rdb$field_precision"_s)));
                        type->SetPrecision(std::abs(Integer(Row, u"rdb$field_scale"_s)));
                    } else {
                        type->SetLength(QString::number(Integer(
                            Row, IsCharacterType(listName) ? u"rdb$character_length"_s : u"rdb$field_length"_s)));
                        type->SetPrecision(Integer(Row, u"rdb$field_precision"_s));
                        // With a domain the collation is the domain's, otherwise the column's own.
                        attribute->Collate =
                            domain ? domain->Collate.trimmed() : Trimmed(Row, u"rdb$collation_name"_s);
                        type->SetLength(TargetLength(model, type->DataType, type->Length));
                    }
                    // For a number the joined character set name is NULL and reads as empty, so no
                    // character set is stored.
                    type->SetCharacterSet(ColumnCharacterSet(Trimmed(Row, u"rdb$character_set_name"_s)));
                    if (!bounds.isEmpty())
                        type->SetArrayOptions(u"["_s + bounds + u"]"_s);
                    // A NOT NULL domain makes its columns NOT NULL as well.
                    attribute->SetNotNull(Integer(Row, u"rdb$null_flag"_s) == 1 ||
                                          (domain && Integer(Row, u"domain_null_flag"_s) == 1));
                    attribute->SetDefaultValue(WithoutKeyword(Text(Row, u"rdb$default_source"_s), u"DEFAULT"_s));
                    type->SetExpression(Text(Row, u"rdb$computed_source"_s));
                    // A computed column takes its type from its expression. This step stands after
                    // the others because it replaces the type name, length and collation they have
                    // set.
                    if (!type->RareTexts().Expression.trimmed().isEmpty()) {
                        type->SetListName(u"COMPUTED BY"_s);
                        type->SetLength(u"0"_s);
                        attribute->Collate.clear();
                    }
                    attribute->Comment = Trimmed(Row, u"rdb$description"_s);
                });
            });
    });
}

// Sorts the indexes of a table into three kinds: those behind a unique constraint, which become
// the constraint; those the engine made or that stand behind a primary or foreign key, which are
// skipped; and the rest, which become indexes of the model. The two queries in front collect the
// names by which the kinds are told apart.
void TInterBaseConnection::ImportTableIndexes(TCRVEntity* Entity)
{
    if (!IsOptionOn(u"RevEngIndexes"_s))
        return;
    const QString table = Entity->GetName();
    Guarded(u"Error while retrieving indexes for table \"%1\"."_s.arg(table), [&] {
        // The index behind a named primary or foreign key is the key's own: written again as an
        // index it would clash with the key's name.
        QStringList keyIndexes;
        ForEachRow(u"SELECT RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = :TABLENAME "
                   u"AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY')"_s,
                   {{u"TABLENAME"_s, table}},
                   [&](const TDBQuery& Row) { keyIndexes.append(Trimmed(Row, u"RDB$INDEX_NAME"_s)); });
        // The index behind a unique constraint comes in as the constraint.
        QHash<QString, QString> uniqueConstraints;
        // With the option off the map stays empty. The index behind a unique constraint is then
        // treated like any other: it comes in as a UNIQUE index unless it has a system name.
        if (IsOptionOn(u"RevEngUniqueConstraints"_s))
            ForEachRow(u"SELECT RDB$INDEX_NAME, RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                       u"RDB$RELATION_NAME = :TABLENAME AND RDB$CONSTRAINT_TYPE = 'UNIQUE'"_s,
                       {{u"TABLENAME"_s, table}}, [&](const TDBQuery& Row) {
                           // The key is the name of the index, and the value the name of the
                           // constraint, empty when the engine made it up.
                           uniqueConstraints.insert(
                               Trimmed(Row, u"RDB$INDEX_NAME"_s),
                               DeclaredConstraintName(Trimmed(Row, u"RDB$CONSTRAINT_NAME"_s)));
                       });
        ForEachRow(u"SELECT * FROM RDB$INDICES WHERE (RDB$RELATION_NAME = :TABLENAME) ORDER BY RDB$INDEX_ID"_s,
                   {{u"TABLENAME"_s, table}}, [&](const TDBQuery& Row) {
                       const QString name = Trimmed(Row, u"RDB$INDEX_NAME"_s);
                       // This test has to come before the one for system names: the index behind
                       // an unnamed unique constraint may itself be called RDB$ and a number, and
                       // the constraint would be lost.
                       if (const auto unique = uniqueConstraints.constFind(name);
                           unique != uniqueConstraints.constEnd()) {
                           ForEachRow(u"SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                                      u":INDEXNAME ORDER BY RDB$FIELD_POSITION"_s,
                                      {{u"INDEXNAME"_s, name}}, [&](const TDBQuery& Segment) {
                                          // Called once for each column in the order of the index,
                                          // so a constraint over two columns makes two calls with
                                          // the same constraint name.
                                          AddImportedUniqueColumn(Entity, *unique,
                                                                  Trimmed(Segment, u"RDB$FIELD_NAME"_s));
                                      });
                           return;
                       }
                       // Engine-made names catch the indexes of keys declared without a name;
                       // keyIndexes catches those that carry a name of their own.
                       if (IsInterBaseSystemName(name) || keyIndexes.contains(name))
                           return;
                       auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
                       Guarded(u"Error while retrieving index \"%1.%2\"."_s.arg(table, name), [&] {
                           index->SetNameTemplate(name);
                           Log(mkInfo, index, u"Adding index \"%1.%2\"."_s.arg(table, index->GetName()));
                           index->Comment = Text(Row, u"RDB$DESCRIPTION"_s);
                           // Both flags may be NULL in the catalog. They read as 0 then, which
                           // gives a plain ascending index.
                           index->IndexType = Integer(Row, u"RDB$UNIQUE_FLAG"_s) >= 1 ? u"UNIQUE"_s : QString();
                           index->IndexSortOption = Integer(Row, u"RDB$INDEX_TYPE"_s) >= 1 ? u"DESC"_s : u"ASC"_s;
                           ForEachRow(u"select * from rdb$index_segments where (RDB$INDEX_NAME = :INDEXNAME) "
                                      u"order by RDB$FIELD_POSITION"_s,
                                      {{u"INDEXNAME"_s, name}}, [&](const TDBQuery& Segment) {
                                          // Columns are found by name in the entity, so a segment
                                          // without a matching attribute adds nothing to the
                                          // index.
                                          if (auto* attribute = static_cast<TCRVAttribute*>(
                                                  Entity->Attributes.FindByName(Trimmed(Segment, u"RDB$FIELD_NAME"_s))))
                                              index->AddColumn(attribute, QString());
                                      });
                       });
                   });
    });
}

void TInterBaseConnection::ImportTablePrimaryKey(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    Guarded(u"Error while retrieving primary key for table \"%1\"."_s.arg(table), [&] {
        // The name is cleared before the query, so a table without a primary key, or with one the
        // engine named, does not keep a name template from the creation of the entity.
        Entity->PKConstraint->SetNameTemplate(QString());
        ForEachRow(u"SELECT * FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = :TABLENAME AND "
                   u"RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"_s,
                   {{u"TABLENAME"_s, table}}, [&](const TDBQuery& Row) {
                       Entity->PKConstraint->SetNameTemplate(
                           DeclaredConstraintName(Trimmed(Row, u"RDB$CONSTRAINT_NAME"_s)));
                       Log(mkInfo, Entity->PKConstraint.get(),
                           u"Adding primary key constraint \"%1.%2\"."_s.arg(table, Entity->PKConstraint->GetName()));
                       // The constraint row names only its index; the key's columns are the
                       // segments of that index. Reading them by position keeps the order of a
                       // composite key.
                       ForEachRow(u"SELECT * FROM RDB$INDEX_SEGMENTS WHERE (RDB$INDEX_NAME = :INDEXNAME) "
                                  u"ORDER BY RDB$FIELD_POSITION"_s,
                                  {{u"INDEXNAME"_s, Trimmed(Row, u"RDB$INDEX_NAME"_s)}}, [&](const TDBQuery& Segment) {
                                      if (auto* attribute = static_cast<TCRVAttribute*>(
                                              Entity->Attributes.FindByName(Trimmed(Segment, u"RDB$FIELD_NAME"_s))))
                                          if (!attribute->IsPrimaryKey())
                                              Entity->AddToPrimaryKey(attribute);
                                  });
                   });
    });
}

void TInterBaseConnection::ImportTableCheckConstraints(TCRVEntity* Entity)
{
    // Only the value "0" switches the check constraints off. With any other value, an empty one
    // included, they are read.
    if (Options.GetValue(u"RevEngCheckConstraints"_s) == u"0"_s)
        return;
    // The engine carries out a check through triggers, one for inserts and one for updates, with
    // the same source. Asking for trigger type 1 takes one of them; without that condition each
    // check would come in twice.
    ForEachRow(u"select A.RDB$CONSTRAINT_NAME, A.RDB$CONSTRAINT_TYPE, A.RDB$RELATION_NAME, C.RDB$TRIGGER_SOURCE "
               u"from RDB$RELATION_CONSTRAINTS A, RDB$CHECK_CONSTRAINTS B, RDB$TRIGGERS C "
               u"where (A.RDB$CONSTRAINT_TYPE = 'CHECK') and (A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) "
               u"and (B.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME) and (C.RDB$TRIGGER_TYPE = 1) "
               u"and (A.RDB$RELATION_NAME = :TABLENAME)"_s,
               {{u"TABLENAME"_s, Entity->GetName()}}, [&](const TDBQuery& Row) {
                   // "CHECK (PRICE > 0)" first loses its keyword and then its outer parentheses,
                   // and "PRICE > 0" is stored.
                   const QString text = StripEnclosingParentheses(
                       WithoutKeyword(Text(Row, u"RDB$TRIGGER_SOURCE"_s), u"CHECK"_s));
                   TCRVConstraint* constraint = Entity->AddConstraintOfType(ctCheck, clTable);
                   constraint->SetNameTemplate(
                       DeclaredConstraintName(Trimmed(Row, u"RDB$CONSTRAINT_NAME"_s)));
                   constraint->Value = text;
                   constraint->Comment.clear();
               });
}

void TInterBaseConnection::ImportDomains(TCRVDataDictionary* DataDictionary)
{
    const bool interbase = DBID.startsWith(u"interbase"_s);
    // Thrown outside Guarded, so an unsupported DBID goes straight to the caller and no domain is
    // read.
    if (!interbase && !IsFirebird())
        throw ECRVError(u"unsupported database dbid: \"%1\" found"_s.arg(DBID));
    Guarded(u"Error while retrieving domains."_s, [&] {
        ForEachRow(
            u"select f.RDB$FIELD_NAME as DomainName,f.RDB$FIELD_LENGTH as DomainLen,f.RDB$FIELD_SCALE as DomainScale,"
            u"f.RDB$FIELD_TYPE as DomainType,f.RDB$NULL_FLAG as CantBeNull,f.RDB$FIELD_SUB_TYPE as SubType,"
            u"f.RDB$DEFAULT_SOURCE as DefaultSource,f.RDB$COLLATION_ID as CollateId,"
            u"f.RDB$CHARACTER_SET_ID as CharSetId,f.RDB$VALIDATION_SOURCE as CheckConstraint,"
            u"f.RDB$SYSTEM_FLAG as SystemFlag,f.RDB$DESCRIPTION as Description,"
            u"f.RDB$FIELD_PRECISION,f.RDB$CHARACTER_LENGTH as CharLen from RDB$FIELDS f"_s,
            {}, [&](const TDBQuery& Row) {
                const QString name = Trimmed(Row, u"DomainName"_s);
                // Leaves out the rows the engine keeps for columns declared with a plain type, and
                // its own domains. Only domains declared by a user remain.
                if (IsInterBaseSystemName(name) || Integer(Row, u"SystemFlag"_s) != 0)
                    return;
                auto* domain = DataDictionary->AddNew<TCRVDomain>(true);
                try {
                    domain->SetName(name);
                    NotifyObjectAdded(domain);
                    Log(mkInfo, domain, u"Adding domain \"%1\"."_s.arg(domain->GetName()));
                    TCRVDataType* type = domain->DataType.get();
                    type->SetListName(InterBaseTypeName(Integer(Row, u"DomainType"_s), Integer(Row, u"SubType"_s)));
                    type->SetLength(QString::number(Integer(Row, u"DomainLen"_s)));
                    type->SetPrecision(Integer(Row, u"RDB$FIELD_PRECISION"_s));
                    // The byte length and precision set just above hold for the other types and
                    // are replaced here. A DECIMAL(9,3) domain has precision 9 and scale -3 and
                    // becomes length 9 and precision 3; a character domain takes its length in
                    // characters.
                    if (IsScaledType(type->DataType)) {
                        type->SetLength(QString::number(Integer(Row, u"RDB$FIELD_PRECISION"_s)));
                        type->SetPrecision(std::abs(Integer(Row, u"DomainScale"_s)));
                    } else if (IsCharacterType(type->DataType)) {
                        type->SetLength(QString::number(Integer(Row, u"CharLen"_s)));
                    }
                    // Has to come after the length is final, since it either keeps that length or
                    // replaces it with "0".
                    type->SetLength(TargetLength(DataDictionary, type->DataType, type->Length));
                    if (!IsNull(Row, u"CollateId"_s) && !IsNull(Row, u"CharSetId"_s)) {
                        const QString collation =
                            GetCollationName(Integer(Row, u"CollateId"_s), Integer(Row, u"CharSetId"_s));
                        // The character set's default collation has the set's own name.
                        if (!collation.isEmpty() && Integer(Row, u"CollateId"_s) != 0)
                            domain->Collate = collation;
                    }
                    // Numbers have no character set (a null id would read as NONE).
                    if (!IsNull(Row, u"CharSetId"_s))
                        type->SetCharacterSet(
                            ColumnCharacterSet(GetCharacterSetName(Integer(Row, u"CharSetId"_s))));
                    domain->SetDefaultValue(WithoutKeyword(Text(Row, u"DefaultSource"_s), u"DEFAULT"_s));
                    domain->SetCheckExpression(
                        StripEnclosingParentheses(WithoutKeyword(Text(Row, u"CheckConstraint"_s), u"CHECK"_s)));
                    domain->Comment = Trimmed(Row, u"Description"_s);
                } catch (const std::exception& e) {
                    // A domain that fails halfway stays in the model with the values it had got so
                    // far, and the log entry points to it. Reading goes on with the next row.
                    Log(mkError, domain, u"Error while retrieving domain \"%1\"."_s.arg(name) + ErrorText(e));
                }
            });
    });
}

// ---- Generators, triggers, procedures, views, relationships

void TInterBaseConnection::ImportSequences(TCRVDataDictionary* DataDictionary)
{
    // Descriptions of generators are read only for Firebird, and not for "firebird15". For the
    // rest the comment is left alone.
    const bool comments = IsFirebird() && DBID.compare(u"firebird15"_s, Qt::CaseInsensitive) != 0;
    Guarded(u"Error while retrieving generators."_s, [&] {
        ForEachRow(u"SELECT * FROM RDB$GENERATORS WHERE ((RDB$SYSTEM_FLAG = 0) OR (RDB$SYSTEM_FLAG IS NULL))"_s, {},
                   [&](const TDBQuery& Row) {
                       const QString name = Trimmed(Row, u"RDB$GENERATOR_NAME"_s);
                       auto* sequence = DataDictionary->AddNew<TCRVSequence>(true);
                       // A generator whose reading fails is deleted again, so none stays in the
                       // model half filled.
                       if (!Guarded(u"Error while retrieving generator \"%1\"."_s.arg(name), [&] {
                               sequence->SetName(name);
                               NotifyObjectAdded(sequence);
                               Log(mkInfo, sequence, u"Adding generator \"%1\"."_s.arg(sequence->GetName()));
                               sequence->Increment = 1;
                               sequence->Min = u"0"_s;
                               // A generator's value is the last one it gave: its next one is the start.
                               QString quoted = name;
                               // The name goes into the statement as a quoted identifier, because
                               // a parameter cannot stand for a name. Quotes keep its letter case,
                               // and a quote inside it has to be doubled: A"B is written "A""B".
                               quoted.replace(u"\""_s, u"\"\""_s);
                               sequence->Seed = 0;
                               // GEN_ID with a step of 0 returns the current value without moving
                               // the generator, so the import leaves the database as it was.
                               ForEachRow(u"SELECT GEN_ID(\"%1\", 0) AS RE_SEED FROM RDB$DATABASE"_s.arg(quoted), {},
                                          [&](const TDBQuery& Value) {
                                              const qint64 current = Text(Value, u"RE_SEED"_s).toLongLong();
                                              // The upper bound is exclusive because 1 is added
                                              // below: a current value of 41 gives the seed 42,
                                              // while 2147483647 would not fit. For a value
                                              // outside the range the seed stays 0.
                                              if (current >= INT32_MIN && current < INT32_MAX)
                                                  sequence->Seed = qint32(current + 1);
                                          });
                               if (comments)
                                   sequence->Comment = Text(Row, u"RDB$DESCRIPTION"_s);
                           }))
                           DataDictionary->DeleteObject(sequence);
                   });
    });
}

void TInterBaseConnection::ImportTriggers(TCRVDataDictionary* DataDictionary)
{
    Guarded(u"Error while retrieving triggers."_s, [&] {
        // Triggers that only serve check constraints are left out, since
        // ImportTableCheckConstraints brings those in as constraints. Within a table the order is
        // the one in which the triggers fire.
        ForEachRow(u"SELECT * FROM RDB$TRIGGERS WHERE((RDB$SYSTEM_FLAG = 0) or (RDB$SYSTEM_FLAG is NULL)) and "
                   u"(RDB$TRIGGER_NAME not in (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)) "
                   u"ORDER BY RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME"_s,
                   {}, [&](const TDBQuery& Row) {
                       const QString table = Trimmed(Row, u"RDB$RELATION_NAME"_s);
                       // A trigger that belongs to no table, or to one that is not in the model,
                       // is passed over without a log entry. The tables therefore have to be
                       // imported before this runs.
                       TCRVEntity* entity = table.isEmpty() ? nullptr : DataDictionary->FindEntityByQualifiedName(table);
                       if (!entity)
                           return;
                       const QString name = Trimmed(Row, u"RDB$TRIGGER_NAME"_s);
                       Guarded(u"Error while retrieving trigger \"%1.%2\"."_s.arg(table, name), [&] {
                           auto* trigger =
                               static_cast<TCRVTrigger*>(entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
                           trigger->SetName(name);
                           Log(mkInfo, trigger, u"Adding trigger \"%1.%2\"."_s.arg(entity->GetName(), trigger->GetName()));
                           // The catalog holds the source only from AS on, so the head is put
                           // together here from the name, the table and the decoded type: CREATE
                           // TRIGGER TR1 FOR ORDERS, then BEFORE INSERT, then the source, each on
                           // a line of its own.
                           trigger->Code = u"CREATE TRIGGER "_s + name + u" FOR "_s + table + CRLF +
                                           TriggerEvent(Integer(Row, u"RDB$TRIGGER_TYPE"_s)) + CRLF +
                                           Trimmed(Row, u"RDB$TRIGGER_SOURCE"_s);
                           trigger->Comment = Trimmed(Row, u"RDB$DESCRIPTION"_s);
                       });
                   });
    });
}

void TInterBaseConnection::ImportProcedures(TCRVDataDictionary* DataDictionary)
{
    Guarded(u"Error while retrieving procedures."_s, [&] {
        ForEachRow(u"SELECT * FROM RDB$PROCEDURES ORDER BY RDB$PROCEDURE_NAME"_s, {}, [&](const TDBQuery& Row) {
            const QString name = Trimmed(Row, u"RDB$PROCEDURE_NAME"_s);
            auto* procedure = DataDictionary->AddNew<TCRVProcedure>(true);
            Guarded(u"Error while retrieving procedure \"%1\"."_s.arg(name), [&] {
                procedure->SetName(name);
                Log(mkInfo, procedure, u"Adding procedure \"%1\"."_s.arg(procedure->GetName()));
                NotifyObjectAdded(procedure);
                // With both counts NULL the procedure has no parameters, which saves the query for
                // them.
                const QString parameters =
                    IsNull(Row, u"RDB$PROCEDURE_INPUTS"_s) && IsNull(Row, u"RDB$PROCEDURE_OUTPUTS"_s)
                        ? QString()
                        : GetProcedureParameters(procedure);
                // The name stays a placeholder to be filled in when a script is written. AS is
                // added here because the stored source begins after it.
                procedure->Code = u"CREATE PROCEDURE %procname%"_s + CRLF + parameters + u"AS"_s + CRLF +
                                  Text(Row, u"RDB$PROCEDURE_SOURCE"_s);
                procedure->Comment = Text(Row, u"RDB$DESCRIPTION"_s);
            });
        });
    });
}

// Builds the part of the head between the name and AS: the inputs in parentheses, then RETURNS
// with the outputs. The query sorts by direction and number, so both lists keep the declared
// order, which callers of the procedure depend on.
QString TInterBaseConnection::GetProcedureParameters(TCRVProcedure* Procedure)
{
    QString inputs;
    QString outputs;
    const TCRVDataDictionary* model = ModelOf(Procedure);
    ForEachRow(
        u"select pr.rdb$procedure_name, fs.rdb$field_length, pp.rdb$parameter_type, pp.rdb$parameter_name, "
        u"fs.rdb$field_precision, fs.rdb$field_scale, fs.rdb$character_length, fs.RDB$field_type as field_type, "
        u"fs.rdb$field_sub_type as field_sub_type, fs.rdb$field_name as field_name from rdb$procedures pr "
        u"left join rdb$procedure_parameters pp on pp.rdb$procedure_name = pr.rdb$procedure_name "
        u"left join rdb$fields fs on fs.rdb$field_name = pp.rdb$field_source "
        u"where pr.rdb$procedure_name = :PROCNAME "
        u"order by pr.rdb$procedure_name, pp.rdb$parameter_type, pp.rdb$parameter_number "_s,
        {{u"PROCNAME"_s, Procedure->GetName()}}, [&](const TDBQuery& Row) {
            // The left join gives a procedure without parameters one row in which everything about
            // the parameter is NULL.
            if (IsNull(Row, u"rdb$parameter_name"_s))
                return;
            const int kind = Integer(Row, u"rdb$parameter_type"_s);
            if (kind == 0)
                AppendProcedureParameter(Row, inputs, model);
            else if (kind == 1)
                AppendProcedureParameter(Row, outputs, model);
        });
    // Cuts the comma and blank after the last parameter. "ID INTEGER , NAME VARCHAR(20), " becomes
    // "(ID INTEGER , NAME VARCHAR(20))". An empty list is left empty, so no bare pair of
    // parentheses is written.
    if (!inputs.isEmpty())
        inputs = u"("_s + inputs.left(inputs.size() - 2) + u")"_s + CRLF;
    if (!outputs.isEmpty())
        outputs = u"RETURNS ("_s + outputs.left(outputs.size() - 2) + u")"_s + CRLF;
    return inputs + outputs + CRLF;
}

void TInterBaseConnection::ImportViews(TCRVDataDictionary* DataDictionary)
{
    Guarded(u"Error while retrieving views."_s, [&] {
        ForEachRow(u"select r.rdb$relation_name,r.rdb$view_source, r.rdb$description from rdb$relations r "
                   u"where not (rdb$view_source is null) order by r.rdb$relation_name"_s,
                   {}, [&](const TDBQuery& Row) {
                       const QString name = Trimmed(Row, u"rdb$relation_name"_s);
                       auto* view = DataDictionary->AddNew<TCRVView>(true);
                       Guarded(u"Error while retrieving view \"%1\"."_s.arg(name), [&] {
                           view->SetName(name);
                           Log(mkInfo, view, u"Adding view \"%1\"."_s.arg(view->GetName()));
                           NotifyObjectAdded(view);
                           const QString source = Text(Row, u"rdb$view_source"_s);
                           // A source that starts with its first word is not glued to AS.
                           const bool blank = !source.isEmpty() && source.at(0).isSpace();
                           // The stored source usually begins with the line break that followed
                           // AS, and a second one is not added. A source that begins with SELECT
                           // at once gets one.
                           view->Code = u"CREATE VIEW %viewname%"_s + CRLF + u"AS"_s + (blank ? QString() : CRLF) + source;
                           view->Comment = Text(Row, u"rdb$description"_s);
                       });
                   });
    });
}

// Each foreign key becomes a relationship in three steps: the child table is found by name, the
// rules for delete and update are read, and the pairs of columns are added, which also sets the
// parent. Both tables and their columns have to be in the model by then.
void TInterBaseConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    Guarded(u"Error while retrieving relationships."_s, [&] {
        ForEachRow(
            u"SELECT * FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
            u"ORDER BY RDB$RELATION_NAME, RDB$CONSTRAINT_NAME"_s,
            {}, [&](const TDBQuery& Row) {
                const QString name = Trimmed(Row, u"RDB$CONSTRAINT_NAME"_s);
                const QString table = Trimmed(Row, u"RDB$RELATION_NAME"_s);
                if (IsInterBaseSystemName(name))
                    return;
                TCRVEntity* child = DataDictionary->FindEntityByQualifiedName(table);
                if (!child) {
                    // Reached for a child table that is not in the model, such as one left out by
                    // the selection. No relationship exists yet, so the entry is logged without an
                    // object.
                    Log(mkError, nullptr,
                        u"Error while retrieving relationship \"%1\". Child table \"%2\" not found."_s.arg(name, table));
                    return;
                }
                auto* relationship = DataDictionary->AddNew<TCRVRelationship>(true);
                try {
                    // The relationship keeps the catalog's name even when the engine made it up,
                    // because ImportRelationshipRules looks its row up by that name. Only the
                    // foreign key constraint gets the name through DeclaredConstraintName, so
                    // INTEG_31 is not passed on to it.
                    relationship->SetNameTemplate(name);
                    relationship->SetChildObjectID(child->ID());
                    relationship->FKConstraint->SetNameTemplate(DeclaredConstraintName(name));
                    Log(mkInfo, relationship, u"Adding relationship \"%1\"."_s.arg(relationship->GetName()));
                    NotifyObjectAdded(relationship);
                    ImportRelationshipRules(relationship);
                    ImportRelationshipPairs(DataDictionary, relationship, Trimmed(Row, u"RDB$INDEX_NAME"_s), child);
                } catch (const std::exception& e) {
                    // A missing column or parent makes ImportRelationshipPairs throw, and the
                    // relationship goes as a whole. The log entry after it uses the name from the
                    // row and no object, since the object is gone.
                    DataDictionary->DeleteObject(relationship);
                    Log(mkError, nullptr, u"Error while retrieving relationship \"%1\"."_s.arg(name) + ErrorText(e));
                }
            });
    });
}

void TInterBaseConnection::ImportRelationshipRules(TCRVRelationship* Relationship)
{
    Guarded(u"Error while retrieving referential integrity rules for relationship \"%1\"."_s.arg(
                Relationship->GetName()),
            [&] {
                ForEachRow(u"SELECT * FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :CONSTRAINTNAME"_s,
                           {{u"CONSTRAINTNAME"_s, Relationship->GetName()}}, [&](const TDBQuery& Row) {
                               // The catalog gives the rules as padded words, such as "SET NULL"
                               // followed by blanks, which becomes 3.
                               Relationship->DeleteRule = quint8(MapInterBaseRule(Text(Row, u"RDB$DELETE_RULE"_s)));
                               Relationship->UpdateRule = quint8(MapInterBaseRule(Text(Row, u"RDB$UPDATE_RULE"_s)));
                           });
            });
}

// The index of the foreign key names the index of the parent's key in RDB$FOREIGN_KEY, and the
// segments of the two are matched by position. A key (A, B) that refers to (X, Y) gives the rows A
// with X and B with Y. Errors pass to ImportRelationships, which removes the relationship.
void TInterBaseConnection::ImportRelationshipPairs(TCRVDataDictionary* DataDictionary, TCRVRelationship* Relationship,
                                                   const QString& IndexName, TCRVEntity* ChildEntity)
{
    ForEachRow(u"SELECT FT.RDB$RELATION_NAME AS FKTABLE, F.RDB$FIELD_NAME AS FKFIELD, PT.RDB$RELATION_NAME AS "
               u"PKTABLE, P.RDB$FIELD_NAME AS PKFIELD FROM RDB$INDEX_SEGMENTS F, RDB$INDEX_SEGMENTS P, "
               u"RDB$INDICES FT, RDB$INDICES PT WHERE (F.RDB$INDEX_NAME = :INDEXNAME) AND "
               u"(FT.RDB$INDEX_NAME = F.RDB$INDEX_NAME) AND (P.RDB$INDEX_NAME = FT.RDB$FOREIGN_KEY) AND "
               u"(PT.RDB$INDEX_NAME = FT.RDB$FOREIGN_KEY) AND (F.RDB$FIELD_POSITION = P.RDB$FIELD_POSITION) "
               u"ORDER BY P.RDB$FIELD_POSITION"_s,
               {{u"INDEXNAME"_s, IndexName}}, [&](const TDBQuery& Row) {
                   const QString childColumn = Trimmed(Row, u"FKFIELD"_s);
                   auto* childAttribute = static_cast<TCRVAttribute*>(ChildEntity->Attributes.FindByName(childColumn));
                   // One missing column gives up the whole relationship: a key with only some of
                   // its pairs would state a different rule from the one in the database.
                   if (!childAttribute)
                       throw ECRVError(u"FK column \"%1\" not found."_s.arg(childColumn));
                   const QString parentTable = Trimmed(Row, u"PKTABLE"_s);
                   TCRVEntity* parent = DataDictionary->FindEntityByQualifiedName(parentTable);
                   if (!parent)
                       throw ECRVError(u"Parent table \"%1\" not found."_s.arg(parentTable));
                   const QString parentColumn = Trimmed(Row, u"PKFIELD"_s);
                   auto* parentAttribute = static_cast<TCRVAttribute*>(parent->Attributes.FindByName(parentColumn));
                   if (!parentAttribute)
                       throw ECRVError(u"Parent column \"%1\" not found."_s.arg(parentColumn));
                   // Set again for each row with the same parent, as all the rows come from one
                   // parent index.
                   Relationship->SetParentObjectID(parent->ID());
                   Relationship->AddPair(parentAttribute->ID(), childAttribute->ID());
               });
}

// ---- Restructure

bool TInterBaseRestructure::MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    // The engine has no statement that renames a table, so a new name means a new table and a copy
    // of the rows. The comparison respects letter case, and a missing table on either side gives
    // false.
    return NewTable && OldTable && NewTable->GetName() != OldTable->GetName();
}

// Writes a script block that drops the table's check constraints the model has no names for. Their
// names were made up by the engine and differ from one database to the next, so the block looks
// them up when it runs.
QString TInterBaseRestructure::DropUnnamedChecksStatement(TCRVEntity* Table)
{
    // The block uses EXECUTE BLOCK, which only Firebird has. For any other target the statement is
    // empty.
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings || !settings->dbmsname.startsWith(u"Firebird"_s))
        return QString();
    // The name as a script would write it, with quotes where it needs them. From it the catalog's
    // form is made: "My Table" loses its quotes and keeps its letters, orders becomes ORDERS.
    const QString table = TemplateFiller->FillTableTemplate(Table, u"%tablename%"_s);
    // The name as the catalog holds it: an unquoted one in upper case.
    const QString stored = table.startsWith(u'"') ? table.mid(1, table.size() - 2).replace(u"\"\""_s, u"\""_s)
                                                  : AsciiUpper(table);
    const QStringList named = NamedCheckLiterals(Table);
    // Checks that have a name in the model are spared, compared in upper case on both sides.
    // Without any the whole condition is dropped, because an empty NOT IN list is not valid SQL.
    const QString others =
        named.isEmpty()
            ? QString()
            : u" AND UPPER(TRIM(RDB$CONSTRAINT_NAME)) NOT IN (%1)"_s.arg(AsciiUpper(named.join(u", "_s)));
    // SET TERM makes ^ the end of a statement, so the semicolons inside the block do not cut it
    // short, and the last line puts the semicolon back. For each constraint found the block runs a
    // statement such as ALTER TABLE ORDERS DROP CONSTRAINT "INTEG_5", with quotes in the name
    // doubled, and commits it by itself.
    return u"SET TERM ^ ;"_s + CRLF + u"EXECUTE BLOCK AS"_s + CRLF +
           u"DECLARE VARIABLE c TYPE OF COLUMN RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME;"_s + CRLF +
           u"BEGIN"_s + CRLF + u"  FOR SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "_s +
           u"RDB$RELATION_NAME = "_s + StringLiteral(stored) + u" AND RDB$CONSTRAINT_TYPE = 'CHECK'"_s +
           others + u" INTO :c DO"_s + CRLF + u"    EXECUTE STATEMENT "_s +
           StringLiteral(u"ALTER TABLE "_s + table + u" DROP CONSTRAINT \""_s) +
           u" || REPLACE(TRIM(c), '\"', '\"\"') || '\"'"_s + CRLF + u"      WITH AUTONOMOUS TRANSACTION;"_s +
           CRLF + u"END"_s + CRLF + u"^"_s + CRLF + u"SET TERM ; ^"_s;
}

bool TInterBaseRestructure::FillNullsWithDefault(TCRVAttribute* Column)
{
    // False from the base class ends the step here, so no commit is written either.
    if (!TDBRestructure::FillNullsWithDefault(Column))
        return false;
    // isql runs DDL in a transaction of its own, which finds the table in use by rows updated
    // and not yet committed.
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    // The commit is added only to a script and only when the target's settings have one.
    if (ScriptMode && settings && !settings->commit.isEmpty())
        RunStatement(settings->commit + settings->TERMINATOR, nullptr);
    return true;
}

// Creates the new table, copies the rows, drops the old table with its constraints and indexes,
// and only then adds those of the new one. The copy needs both tables at once, so the old one
// cannot go earlier. Without settings or either table it returns false before any statement has
// run.
bool TInterBaseRestructure::RecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings || !NewTable || !OldTable)
        return false;
    RunStatement(TemplateFiller->FillTableTemplate(NewTable, settings->SQLCreateTempTable), NewTable);
    QString into;
    QString select;
    for (int i = 0; i < NewTable->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = NewTable->GetAttribute(i);
        // Old and new columns are matched by ID and not by name, so a renamed column keeps its
        // data. A column that is new in the model is in neither list and is not filled by the
        // copy.
        auto* old = dynamic_cast<TCRVAttribute*>(OldTable->Attributes.FindByID(attribute->ID()));
        if (!old)
            continue;
        // The two lists grow together: the value at a place in the select list goes into the
        // column at the same place in the insert list.
        into += attribute->GetDDLQualifiedName() + u","_s;
        select += CopiedValue(attribute, old) + u","_s;
    }
    // Each list ends with a comma after its last column, as in "ID,NAME,". For an empty list chop
    // does nothing.
    into.chop(1);
    select.chop(1);
    QString copy = TemplateFiller->FillTableTemplate(NewTable, settings->SQLCopyData);
    // These placeholders are filled after the general template, since they depend on both tables
    // while FillTableTemplate gets only the new one.
    copy.replace(u"%intofields%"_s, into, Qt::CaseInsensitive);
    copy.replace(u"%selectfields%"_s, select, Qt::CaseInsensitive);
    copy.replace(u"%oldtablename%"_s, OldTable->GetDDLQualifiedName(), Qt::CaseInsensitive);
    RunStatement(copy, NewTable);
    // Copies a list of the table into one of its own, so the loops and drops below do not depend
    // on the original staying unchanged. A null list gives an empty one.
    const auto objects = [](auto* List) {
        TDBObjectList result;
        for (int i = 0; List && i < List->Count(); ++i)
            result.append(List->GetItem(i));
        return result;
    };
    // Constraints go before indexes and both before the table. Their names are unique in the whole
    // database, so the new table could not take them over while the old one still held them.
    const TDBObjectList oldConstraints = objects(OldTable->GetAllConstraints());
    if (!oldConstraints.isEmpty())
        DropObjectList(oldConstraints);
    const TDBObjectList oldIndexes = objects(&OldTable->Indexes);
    if (!oldIndexes.isEmpty())
        DropObjectList(oldIndexes);
    DropObject(OldTable);
    // Foreign keys are passed over in this loop; the primary key, unique and check constraints are
    // added now that the old names are free.
    for (TCRVNamedObject* object : objects(NewTable->GetAllConstraints()))
        if (static_cast<TCRVConstraint*>(object)->ConstraintType != ctForeignKey)
            AddObject(object);
    for (TCRVNamedObject* object : objects(&NewTable->Indexes))
        AddObject(object);
    AddObjectComment(NewTable, true);
    for (int i = 0; i < NewTable->Attributes.Count(); ++i)
        AddObjectComment(NewTable->GetAttribute(i), true);
    return true;
}

void RegisterInterBaseDriver()
{
    // Registers a factory, so each request for the driver gets a connection object of its own,
    // which the caller owns. Which engine it talks to is decided later by its DBID.
    RegisterDatabaseDriver(u"interbase"_s, [] { return std::make_unique<TInterBaseConnection>(); });
}
