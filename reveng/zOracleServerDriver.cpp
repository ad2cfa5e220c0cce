/*
 * Connects to Oracle through ODBC, reads its catalog into the model and writes the SQL that
 * differs from the common driver's. The SCHEMANAME parameter steers the import: when set, queries
 * are limited to that owner, and when empty, most of them leave out Oracle's own accounts instead.
 * ImportTables lets the base create the tables first, then runs one query per kind of detail over
 * the whole catalog and finds each row's table by its qualified name. Procedure, function and
 * trigger texts come from ALL_SOURCE, line by line. The query class handles LOB columns through a
 * RETURNING clause, and the script class cuts scripts at ";" and "/" while keeping PL/SQL blocks
 * whole.
 */
#include "reveng/zOracleServerDriver.h"

#include "reveng/zODBCConnection.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zModelConsts.h"
#include "model/zSequence.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zTextLines.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

// The accounts that Oracle's releases create for their own use, those of 10g and 11g and the ones
// that 12c and later add.
const QString OracleSystemOwners =
    u"('CTXSYS', 'DBSNMP', 'FLOWS_020100', 'MDSYS', 'SYS', 'OUTLN', 'ORDSYS', 'DSSYS', 'ORDPLUGINS', "
    u"'WKSYS', "
    u"'WMSYS', 'CHANGEMANAGER', 'SYSTEM', 'XDB', 'TSMSYS', 'OLAPSYS', 'FLOWS_FILES', 'ANONYMOUS', "
    u"'APPQOSSYS', 'AUDSYS', 'DBSFWUSER', 'DIP', 'DVF', 'DVSYS', 'EXFSYS', 'GGSYS', 'GSMADMIN_INTERNAL', "
    u"'GSMCATUSER', 'GSMUSER', 'LBACSYS', 'MDDATA', 'MGMT_VIEW', 'OJVMSYS', 'ORACLE_OCM', 'ORDDATA', "
    u"'REMOTE_SCHEDULER_AGENT', 'SI_INFORMTN_SCHEMA', 'SPATIAL_CSW_ADMIN_USR', 'SPATIAL_WFS_ADMIN_USR', "
    u"'SYS$UMF', 'SYSBACKUP', 'SYSDG', 'SYSKM', 'SYSMAN', 'SYSRAC', 'XS$NULL')"_s;

namespace {

// Reaches the user by two ways: Connect adds it when no Oracle driver is registered, and OpenOdbc
// adds it when the registered driver cannot be loaded.
const QString InstallHint =
    u"For connecting to Oracle you need the Oracle Instant Client with its ODBC driver (the "
    u"\"instantclient-odbc\" package of the Oracle client) registered with unixODBC (package unixodbc)."_s;

// Doubles the quotes for use inside a literal: O'NEIL becomes O''NEIL. The caller writes the
// surrounding quotes. Schema names put in through "%schemaname" get the same treatment from
// PutSchemaName and must not pass through here as well.
QString Literal(const QString& Name)
{
    QString text = Name;
    return text.replace(u"'"_s, u"''"_s);
}

// Builds the name under which the data dictionary is searched: "HR" and "EMP" give "HR.EMP", an
// empty schema gives "EMP".
QString Key(const QString& Schema, const QString& Name)
{
    return Schema.isEmpty() ? Name : Schema + u"."_s + Name;
}

QString Text(const TDBQuery& Query, const QString& Name)
{
    return ReadCatalogText(Query, Name);
}

// Gives an empty text for a null attribute or one without a data type, so callers can compare type
// names without testing first.
QString ListName(const TCRVAttribute* Attribute)
{
    return Attribute && Attribute->GetDataType() ? Attribute->GetDataType()->DataType : QString();
}

// These are the types whose value is left out of the statement proper and bound in its RETURNING
// clause. BFILE is not one of them, since it only points to a file outside the database.
bool IsLob(const TCRVAttribute* Attribute)
{
    const QString type = AsciiUpper(ListName(Attribute));
    return type == u"BLOB"_s || type == u"CLOB"_s || type == u"NCLOB"_s;
}

// Connect appends this to every ECRVError it passes on, so it starts with line breaks that set it
// off from the driver's message.
const QString AdviceText =
    u"\r\n\r\nCommon mistakes:\r\n\r\n* Case sensitive\r\nAll fields (database name, schema/owner "
    u"etc) are case sensitive when connecting to an Oracle database. Please be sure you use the "
    u"correct casing.\r\n\r\n* Special characters in password\r\nSometimes, special characters "
    u"such as %, $, # etc in the password will result in a \u201CNET: Invalid SID\u201D error. "
    u"Please try to connect with a different user/password.\r\n\r\n* Firewall\r\nYour firewall "
    u"can block TCP/IP connections to your server. You will see the  \u201CNET: Invalid SID\u201D "
    u"error in that case. It is also possible that traffic from Tarvik for Databases is blocked "
    u"on the client side.\r\n\r\n* Owner/Schema name\r\nWhen you don't see any tables but you can "
    u"connect to your Oracle database, then please try it with an empty Owner/Schema name field."_s;

} // namespace

// ---- Query

void TOracleQuery::SetUniDirectional(bool Value)
{
    // Forward-only once asked for; a request to switch it off leaves the query as it is.
    if (auto* dataSet = dynamic_cast<TDBSqlDataSet*>(DataSet.get()); dataSet && Value)
        dataSet->UniDirectional = true;
}

// The base chooses first and its answer stands for every type not named here. The names are
// compared whole, so "LONG RAW" does not fall under "RAW" or "LONG" by accident.
TDBFieldType TOracleQuery::GetBlobFieldType(TCRVAttribute* Attribute)
{
    TDBFieldType type = TDBSqlQuery::GetBlobFieldType(Attribute);
    const QString name = AsciiUpper(ListName(Attribute));
    if (name == u"BLOB"_s || name == u"LONG BLOB"_s || name == u"BFILE"_s)
        type = ftOraBlob;
    else if (name == u"CLOB"_s || name == u"NCLOB"_s)
        type = ftOraClob;
    else if (name == u"LONG"_s || name == u"LONG RAW"_s || name == u"RAW"_s)
        type = ftBlob;
    return type;
}

QString TOracleQuery::GetParamMarker(TCRVAttribute* Attribute)
{
    const QString marker = u":"_s + GetParamNameOfAttribute(Attribute);
    const QString type = ListName(Attribute);
    // A LOB column is written as an empty LOB, not as a parameter. The parameter for its value
    // appears in the RETURNING clause that WithReturning adds, so the two must agree on which
    // types are LOBs.
    if (type == u"BLOB"_s)
        return u"EMPTY_BLOB()"_s;
    if (type == u"BFILE"_s)
        return u"BFILENAME("_s + marker + u")"_s;
    if (type == u"CLOB"_s || type == u"NCLOB"_s)
        return u"EMPTY_CLOB()"_s;
    if (type == u"RAW"_s)
        return u"RAWTOHEX(%1)"_s.arg(marker);
    return marker;
}

namespace {

// Adds the clause that ties each LOB column to its parameter. An insert with the CLOB columns A
// and B ends in "RETURNING A,B INTO" followed by the parameters of A and B. Without LOB columns
// the statement comes back unchanged.
QString WithReturning(QString Statement, const TDBAttributeList& Attributes, TDBQuery& Query)
{
    QStringList columns;
    QStringList params;
    for (TCRVAttribute* attribute : Attributes)
        if (IsLob(attribute)) {
            // Both lists grow together because RETURNING pairs columns and parameters by position.
            columns << attribute->GetPlainQualifiedNameDML();
            params << u":"_s + Query.GetParamNameOfAttribute(attribute);
        }
    if (!columns.isEmpty())
        Statement += u" RETURNING "_s + columns.join(u","_s) + u" INTO "_s + params.join(u","_s) + u" "_s;
    return Statement;
}

} // namespace

QString TOracleQuery::BuildInsertStatement(TCRVEntity* Table, const TDBAttributeList& Attributes)
{
    return WithReturning(TDBSqlQuery::BuildInsertStatement(Table, Attributes), Attributes, *this);
}

QString TOracleQuery::BuildUpdateStatement(TCRVEntity* Table, const TDBAttributeList& SetAttributes,
                                           const TDBAttributeList& NullKeyAttributes,
                                           const TDBAttributeList& KeyAttributes)
{
    // Only the columns being set are searched for LOBs. The key columns appear in the condition
    // alone and get no RETURNING entry.
    return WithReturning(
        TDBSqlQuery::BuildUpdateStatement(Table, SetAttributes, NullKeyAttributes, KeyAttributes),
        SetAttributes, *this);
}

QString TOracleQuery::BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                           const TDBAttributeList& KeyAttributes)
{
    QString sql = u"DELETE FROM "_s + Table->GetDMLQualifiedName() + u" WHERE "_s;
    // Walking the table's columns rather than KeyAttributes puts the conditions in table order. A
    // column listed only in NullKeyAttributes is passed over. For the keys A and B, with B null,
    // the condition reads A = its marker AND (B is NULL).
    for (int i = 0; i < Table->Attributes.Count(); ++i) {
        TCRVAttribute* attribute = Table->GetAttribute(i);
        if (!KeyAttributes.contains(attribute))
            continue;
        // In SQL a comparison with NULL is never true, so a null key value needs its own test or
        // the row would not be found.
        if (NullKeyAttributes.contains(attribute))
            sql += u"("_s + attribute->GetDMLQualifiedName() + u" is NULL) AND "_s;
        else
            sql += attribute->GetDMLQualifiedName() + u" = "_s + GetParamMarker(attribute) + u" AND "_s;
    }
    // Each condition leaves " AND " behind it; the five characters of the last one are cut off.
    if (EndsWithText(sql, u" AND "_s))
        sql.chop(5);
    return sql;
}

// ---- Script

void TOracleScript::RemoveScriptComments()
{
    // Comments and literals are dealt with before the lines are looked at, so a literal that spans
    // lines cannot have a line beginning with REM taken out of it.
    QString text;
    RemoveSQLComments(ScriptText, u"'"_s, u"'"_s, text, u"'"_s, QStringList{u"--"_s});
    // The SQL*Plus commands REM and PROMPT take their line.
    QString kept;
    kept.reserve(text.size());
    TTextLines lines(text);
    QStringView line;
    while (lines.Next(line)) {
        const QStringView trimmed = line.trimmed();
        // Only a line that begins with a letter of "R" or "P" in upper case can be one.
        const bool command = !trimmed.isEmpty() && (trimmed[0].unicode() >= 128 ||
                                                    trimmed[0].toUpper() == u'R' || trimmed[0].toUpper() == u'P');
        if (command) {
            // Seven characters are enough for the longer command, "PROMPT " with its blank. The
            // blank is part of the test, so a line starting with REMOTE_ID or PROMPTS is kept.
            const QString head = trimmed.left(7).toString().toUpper();
            if (head.startsWith(u"REM "_s) || head.startsWith(u"PROMPT "_s))
                continue;
        }
        // Every kept line ends in CRLF, whatever line end it had and even if it was the last one.
        kept += line;
        kept += CRLF;
    }
    ScriptText = std::move(kept);
}

// Collects text in "current" and turns it into a statement at each terminator. Outside a block
// that is a ";" or a line holding only "/"; inside a block only the "/" line counts, because
// PL/SQL uses ";" within its body. RemoveScriptComments must have run before, or a ";" in a
// literal or comment would cut a statement in two.
void TOracleScript::SplitScriptText()
{
    StatementList.clear();
    // Matches the start of a text that holds semicolons of its own. PACKAGE and TYPE cover their
    // BODY forms too, as only the first word is tested. CREATE TABLE does not match, and the word
    // boundary keeps a name such as BEGIN_DATE from counting as BEGIN.
    static const QRegularExpression block(u"^\\s*(DECLARE\\b|BEGIN\\b|CREATE\\s+(OR\\s+REPLACE\\s+)?((NON)?"
                                          u"EDITIONABLE\\s+)?(PROCEDURE|FUNCTION|"
                                          u"PACKAGE|TRIGGER|TYPE)\\b)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    QString current;
    auto add = [&] {
        // Blank pieces are dropped, so ";;" or a "/" line right after a ";" adds no empty
        // statement.
        const QString statement = current.trimmed();
        current.resize(0);
        if (!statement.isEmpty())
            StatementList.push_back(std::make_unique<TCRVStatement>(TCRVStatement{statement}));
    };
    // Literals and comments are gone by now: every ";" outside a block and every "/" line
    // ends a statement.
    bool inBlock = false;
    TTextLines lines(ScriptText);
    QStringView line;
    while (lines.Next(line)) {
        // The slash must stand alone on its line; a division sign within a line is left in the
        // statement. This is also the only way out of a block before the script ends.
        if (line.trimmed() == u"/") {
            add();
            inBlock = false;
            continue;
        }
        // A block can start only where a statement starts. With text already pending, a line that
        // begins with BEGIN or DECLARE belongs to that statement and leaves the mode as it is.
        if (!inBlock && QStringView(current).trimmed().isEmpty() && block.match(line).hasMatch())
            inBlock = true;
        if (inBlock) {
            current += line;
            current += CRLF;
            continue;
        }
        qsizetype start = 0;
        // Cuts one line into as many statements as it holds: "DROP TABLE A; DROP TABLE B" adds the
        // first at the ";" and leaves the second pending until a later terminator.
        for (qsizetype i = line.indexOf(u';'); i >= 0; i = line.indexOf(u';', i + 1)) {
            current += line.sliced(start, i - start);
            add();
            start = i + 1;
            // A block may begin behind a ";" on the same line. In "DROP TABLE A; BEGIN NULL; END;"
            // the scan stops after the first ";", and the rest goes into the block uncut.
            if (block.match(line.sliced(start)).hasMatch()) {
                inBlock = true;
                break;
            }
        }
        current += line.sliced(start);
        current += CRLF;
    }
    // The last statement needs no terminator: whatever is still pending, an open block included,
    // becomes a statement.
    add();
}

// ---- Restructure

bool TOracleRestructure::DropNotNullConstraint(TCRVConstraint* Constraint)
{
    // Taken before the base tries, so that afterwards an unchanged count shows that no statement
    // failed. A count of 2 before and 3 after means that the drop was tried and refused, and the
    // result is then false.
    const int errors = ErrorCount;
    if (TDBRestructure::DropNotNullConstraint(Constraint))
        return true;
    // An unnamed NOT NULL that no statement can name counts as dropped; a statement that
    // failed does not.
    return Constraint && Constraint->GetName().isEmpty() && ErrorCount == errors;
}

// Decides whether a change can be made by altering the columns or needs a new table. One column
// whose old type is in the binary group and whose type name differs now is enough.
bool TOracleRestructure::MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    if (!NewTable || !OldTable)
        return false;
    for (int i = 0; i < OldTable->Attributes.Count(); ++i) {
        TCRVAttribute* old = OldTable->GetAttribute(i);
        // Columns are paired by ID, not by name, so a renamed column is still compared with its
        // old self. A column without a counterpart was dropped and has no type change to look at.
        auto* counterpart = static_cast<TCRVAttribute*>(NewTable->Attributes.FindByID(old->ID()));
        if (!counterpart || &counterpart->ClassType() != &old->ClassType())
            continue;
        // Only the old type's group is asked for. A change from another group into a binary type
        // does not force a new table by this test, and neither does a change of length alone,
        // since only the type names are compared.
        if (ListName(counterpart) != ListName(old) && old->GetDataType()->GetTypeGroup() == dtgBinary)
            return true;
    }
    return false;
}

// ---- Connection

TOracleConnection::TOracleConnection()
{
    // The shared query exists before any connection is open. OpenOdbc replaces it with a new one
    // once the connection stands.
    SharedQuery = TOracleConnection::CreateQuery();
    Restructure = std::make_unique<TOracleRestructure>(this);
}

// An empty name means that no owner was chosen. The import steps test for this to decide between a
// filter on one owner and their wider query.
QString TOracleConnection::SchemaName() const
{
    return Parameters.GetValue(u"SCHEMANAME"_s);
}

// Any other value, an empty one included, means a connection by host, port and database name.
bool TOracleConnection::IsTns() const
{
    return SameText(Parameters.GetValue(u"CONNECTIONTYPE"_s).trimmed(), u"Tns name"_s);
}

QString TOracleConnection::GetDisplayName()
{
    // The form follows the connection that is made: only a TNS connection shows its alias.
    if (IsTns())
        return Parameters.GetValue(u"UserName"_s) + u"@"_s + Parameters.GetValue(u"TNSNAME"_s);
    const QString database = Parameters.GetValue(u"DatabaseName"_s);
    // For the user app and the database ORCL on db1 this gives "app@ORCL on db1:1521:ORCL".
    return Parameters.GetValue(u"UserName"_s) + u"@"_s + database + u" on "_s +
           Parameters.GetValue(u"Host"_s) + u":"_s + Parameters.GetValue(u"Port"_s) + u":"_s + database;
}

namespace {

// A dropped table waits in the recycle bin under a BIN$ name.
QString NotInRecycleBin(const QString& Table)
{
    // Table is the alias with its dot, such as "t.", or empty. The "%" stands single here, which
    // fits only requests whose text is not formatted by the base; the two table requests that use
    // it are of that kind.
    return u" AND "_s + Table + u"table_name NOT LIKE 'BIN$%'"_s;
}

} // namespace

// Returns the query for one kind of catalog object, with the columns renamed to the names the
// import reads. Each query has a form for one owner and a wider one for an empty schema name. The
// schema name is put in at the end, in one place.
QString TOracleConnection::GetCatalogSQL(TCatalogRequest Request)
{
    const bool owner = !SchemaName().isEmpty();
    QString sql;
    switch (Request) {
    case crTableNames:
        sql = u"SELECT owner as re_schemaname, table_name as re_tablename FROM all_tables WHERE"_s +
              (owner ? u" owner='%schemaname'"_s : u" OWNER NOT IN "_s + OracleSystemOwners) +
              NotInRecycleBin(QString());
        break;
    case crTables:
        sql = u"SELECT t.owner as re_schemaname, t.table_name as re_tablename, c.comments as re_comment FROM "
              u"all_tables t, all_tab_comments c"_s +
              (owner ? u" WHERE t.owner = c.owner AND t.table_name = c.table_name AND t.owner='%schemaname'"_s
                     : u" WHERE t.owner = c.owner AND t.table_name = c.table_name AND t.OWNER NOT IN "_s +
                           OracleSystemOwners) +
              NotInRecycleBin(u"t."_s);
        break;
    // Two marks remain in this text after this method: '%s' for the table and '%schemaobject' for
    // its owner. PutSchemaName replaces only the exact "%schemaname", so it leaves both alone.
    case crColumns:
        sql =
            u"select col.column_name as re_columnname ,col.data_type as re_datatype ,col.data_length as "
            u"re_length "
            u",col.char_length as re_char_length ,col.data_precision as re_precision ,col.data_scale as "
            u"re_scale "
            u",col.nullable as re_notrequired ,col.column_id as re_pos ,col.data_default as re_defaultvalue "
            u",col.character_set_name as re_characterset , c.COMMENTS as re_comment FROM ALL_TAB_COLUMNS "
            u"col, "
            u"ALL_COL_COMMENTS c WHERE col.TABLE_NAME = '%s' AND col.TABLE_NAME = c.TABLE_NAME AND "
            u"col.COLUMN_NAME = c.COLUMN_NAME AND col.OWNER = '%schemaobject'  AND col.OWNER = c.OWNER"_s +
            (owner ? u" AND (col.OWNER='%schemaname')"_s : QString()) + u" ORDER BY col.COLUMN_ID"_s;
        break;
    case crViews:
        sql = u"SELECT VIEW_NAME AS re_viewname ,TEXT AS re_body, OWNER as RE_SCHEMANAME FROM"_s +
              (owner ? u" ALL_VIEWS WHERE OWNER='%schemaname'"_s
                     : u" ALL_VIEWS WHERE OWNER NOT IN "_s + OracleSystemOwners);
        break;
    // Both kinds are listed by the same query and differ only in the object type. It returns names
    // without source; FillEmptyCode fetches the text afterwards.
    case crProcedures:
    case crFunctions:
        sql =
            u"SELECT OWNER as re_schemaname,OBJECT_NAME as re_procname FROM ALL_OBJECTS WHERE OBJECT_TYPE='"_s +
            (Request == crProcedures ? u"PROCEDURE"_s : u"FUNCTION"_s) + u"'"_s +
            (owner ? u" AND (OWNER='%schemaname')"_s : u" AND OWNER NOT IN "_s + OracleSystemOwners);
        break;
    case crSequences:
        sql = u"SELECT SEQUENCE_OWNER RE_SCHEMANAME, SEQUENCE_NAME RE_SEQUENCENAME FROM ALL_SEQUENCES "_s +
              (owner ? u" WHERE SEQUENCE_OWNER='%schemaname' "_s
                     : u" WHERE SEQUENCE_OWNER NOT IN "_s + OracleSystemOwners);
        break;
    // Finds the parent through the constraint that the foreign key refers to, which may be a
    // primary key or a unique one. The equal positions pair the columns: a key of two columns
    // gives two rows, where a join without that condition would give four.
    case crRelationships:
        sql =
            u"SELECT pkc.OWNER as re_parentschema , pkc.TABLE_NAME as re_parent , pkacc.COLUMN_NAME as "
            u"re_parentcolumn , fkc.OWNER as re_childschema , fkc.TABLE_NAME as re_child , fkacc.COLUMN_NAME "
            u"as "
            u"re_childcolumn , pkacc.POSITION as re_pos , fkc.DELETE_RULE as re_deleterule , "
            u"fkc.constraint_name as "
            u"re_conname , pkc.constraint_name as re_parentconname , fkc.deferrable as re_deferrable FROM "
            u"ALL_CONS_COLUMNS pkacc, ALL_CONS_COLUMNS fkacc, ALL_CONSTRAINTS pkc, ALL_CONSTRAINTS fkc WHERE"_s;
        // The joins are the same in both branches. With a schema name, the filter is on the owner
        // of the parent table, so a child table of another owner that refers to it is listed as
        // well.
        if (owner)
            sql +=
                u" pkacc.constraint_name = pkc.constraint_name AND pkacc.owner = pkc.owner AND pkacc.owner = "
                u"'%schemaname' AND pkacc.table_name = pkc.table_name AND fkacc.constraint_name = "
                u"fkc.constraint_name "
                u"AND fkacc.owner = fkc.owner AND fkacc.table_name = fkc.table_name AND pkacc.position = "
                u"fkacc.position AND pkc.constraint_name = fkc.r_constraint_name AND pkc.owner = fkc.r_owner "
                u"AND "
                u"(pkc.constraint_type = 'U' or pkc.constraint_type = 'P') AND fkc.constraint_type = 'R'"_s;
        else
            sql += u" (pkc.constraint_type = 'U' OR pkc.constraint_type = 'P') AND fkc.constraint_type = 'R' "
                   u"AND "
                   u"pkacc.constraint_name = pkc.constraint_name AND pkacc.owner = pkc.owner AND "
                   u"pkacc.table_name = "
                   u"pkc.table_name AND fkacc.constraint_name = fkc.constraint_name AND fkacc.owner = "
                   u"fkc.owner AND "
                   u"fkacc.table_name = fkc.table_name AND pkacc.position = fkacc.position AND "
                   u"pkc.constraint_name = "
                   u"fkc.r_constraint_name AND pkc.owner = fkc.r_owner"_s;
        // Within one foreign key the column pairs come in key order. Rows of different keys are
        // mixed, since the constraint name is no part of the order.
        sql += u" ORDER BY pkacc.POSITION ASC"_s;
        break;
    default:
        return QString();
    }
    // The texts the base formats (per table, or as a whole) take "%" doubled.
    const bool formatted = Request == crColumns || Request == crProcedures || Request == crFunctions ||
                           Request == crRelationships;
    return PutSchemaName(sql, formatted);
}

QString TOracleConnection::ConnectionString(const QString& Driver) const
{
    // A TNS connection gives just the alias and leaves the address to the Oracle client. Otherwise
    // the address is written out, for example //db1:1521/ORCL.
    const QString server = IsTns() ? Parameters.GetValue(u"TNSNAME"_s).trimmed()
                                   : u"//"_s + Parameters.GetValue(u"Host"_s).trimmed() + u":"_s +
                                         Parameters.GetValue(u"Port"_s).trimmed() + u"/"_s +
                                         Parameters.GetValue(u"DatabaseName"_s).trimmed();
    // The text has to contain "DRIVER=", as this makes Qt use it whole instead of as the name of a
    // data source. Each value is escaped on its own, so a password "a;b" is written as PWD={a;b};
    // an empty user name or password leaves its pair out.
    return u"DRIVER="_s + OdbcConnectionValue(Driver) + u";"_s +
           OdbcConnectionString({{u"DBQ"_s, server},
                                 {u"UID"_s, Parameters.GetValue(u"UserName"_s)},
                                 {u"PWD"_s, Parameters.GetValue(u"Password"_s)}});
}

void TOracleConnection::Connect()
{
    const QString driver = FindOdbcDriver(OdbcDriverNames(), {u"Oracle"_s});
    try {
        // Thrown inside the try on purpose: the handler below adds the general advice to this
        // message as well.
        if (driver.isEmpty())
            throw ECRVError(u"No Oracle ODBC driver is registered with the ODBC driver manager;\r\n"_s +
                            InstallHint);
        OpenOdbc(ConnectionString(driver), InstallHint);
    } catch (const ECRVError& error) {
        // By now the message may already hold the install hint, so the user reads the error first,
        // then the hint, then the advice.
        throw ECRVError(error.Message() + AdviceText);
    }
}

std::unique_ptr<TDBQuery> TOracleConnection::CreateQuery()
{
    return std::make_unique<TOracleQuery>(this);
}

std::unique_ptr<TDBScript> TOracleConnection::CreateScript()
{
    return std::make_unique<TOracleScript>(this);
}

// Asks the server on each call instead of keeping the state from the import. A null trigger, or
// one the catalog does not list, counts as enabled.
bool TOracleConnection::IsTriggerDisabled(TCRVTrigger* Trigger)
{
    if (!Trigger)
        return false;
    QString sql = u"SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME,  table_name as "
                  u"RE_TABLENAME, status as RE_DISABLED FROM ALL_TRIGGERS  WHERE TRIGGER_NAME = '"_s +
                  Literal(Trigger->GetName()) + u"' "_s;
    // A trigger of the same name may belong to another owner's table.
    auto* table = dynamic_cast<TCRVEntity*>(Trigger->Owner);
    // Without a table or a schema the search goes by trigger name alone, and the first row found
    // decides.
    if (table && !table->Schema.isEmpty())
        sql += u" AND TABLE_OWNER = '"_s + Literal(table->Schema) + u"' "_s;
    bool disabled = false;
    bool first = true;
    RunCatalogText(sql, [&](const TDBQuery& Query) {
        if (first)
            disabled = Text(Query, RE_DISABLED) == u"DISABLED"_s;
        first = false;
    });
    return disabled;
}

// ---- Import steps

void TOracleConnection::ForEachTablePass(
    TCRVDataDictionary* DataDictionary, const QString& SQL, const QString& RowError, const QString& PassError,
    const std::function<void(TCRVEntity* Entity, const TDBQuery& Query)>& Row)
{
    // The pattern behind the table passes: put the schema name in, run one query for the whole
    // catalog and hand each row to Row together with its table. The text is not treated as
    // formatted, so a "%" in it stays single. The query must return the owner and the table name
    // under the names the import reads, as the table is found by these two.
    ForEachEntityRow(
        PutSchemaName(SQL, false), RowError, PassError,
        [&](const QString& Schema, const QString& Table) {
            return DataDictionary->FindEntityByQualifiedName(Key(Schema, Table));
        },
        Row);
}

void TOracleConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    // The base creates the tables and columns first. The passes below look both up by name and
    // would find nothing to attach their rows to if they ran earlier.
    TDBConnection::ImportTables(DataDictionary);
    ImportAllPrimaryKeys(DataDictionary);
    ImportAllCheckConstraints(DataDictionary);
    ImportAllUniqueConstraints(DataDictionary);
    ImportAllIndexes(DataDictionary);
    ImportAllTableTriggers(DataDictionary);
    ImportTableOptions(DataDictionary);
}

void TOracleConnection::ImportAllPrimaryKeys(TCRVDataDictionary* DataDictionary)
{
    // The filter begins with AND because it follows the join conditions. Its "%schemaname" is
    // replaced later, in ForEachTablePass.
    const QString owner = SchemaName().isEmpty() ? QString() : u" AND COLS.OWNER='%schemaname' "_s;
    ForEachTablePass(
        DataDictionary,
        u"SELECT C.CONSTRAINT_NAME as re_conname, COLS.COLUMN_NAME as re_columnname, C.TABLE_NAME as "
        u"re_tablename ,COLS.POSITION as re_pos, C.OWNER as re_schemaname FROM ALL_CONSTRAINTS "
        u"C,ALL_CONS_COLUMNS COLS WHERE C.CONSTRAINT_TYPE = 'P' AND COLS.TABLE_NAME=C.TABLE_NAME AND "
        u"COLS.CONSTRAINT_NAME=C.CONSTRAINT_NAME AND c.OWNER=COLS.OWNER"_s +
            owner + u" ORDER BY C.TABLE_NAME, C.OWNER, COLS.POSITION ASC"_s,
        QString(), u"Error while retrieving primary keys for tables. "_s,
        [&](TCRVEntity* Entity, const TDBQuery& Query) {
            // A key of several columns comes as several rows, each with the same constraint name,
            // so the name is simply set again. The order by position matters: the columns join the
            // key in the order in which the rows arrive.
            Entity->PKConstraint->SetNameTemplate(Text(Query, RE_CONNAME));
            if (TCRVAttribute* attribute = FindAttribute(Entity, Text(Query, RE_COLUMNNAME)))
                if (!attribute->IsPrimaryKey())
                    Entity->AddToPrimaryKey(attribute);
        });
}

// Turns a check that says no more than "this column is not null" into the column's own rule and
// returns that column. "QTY" IS NOT NULL, quoted or not, gives QTY; QTY > 0 gives null.
TCRVAttribute* TOracleConnection::ApplyNotNullCheck(TCRVEntity* Entity, const QString& CheckText)
{
    // Only a check of exactly one column: "A" IS NOT NULL AND "B" IS NOT NULL stays a check.
    static const QRegularExpression notNull(u"^\\s*(\"[^\"]+\"|[A-Za-z0-9_$#]+)\\s+IS\\s+NOT\\s+NULL\\s*$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = notNull.match(CheckText);
    if (!match.hasMatch())
        return nullptr;
    // A quoted name loses its quotes, because the model's columns are searched by the bare name.
    QString column = match.captured(1);
    if (column.startsWith(u'"'))
        column = column.mid(1, column.size() - 2);
    TCRVAttribute* attribute = FindAttribute(Entity, column);
    // If the table has no such column the result is null, as for a text that does not match, and
    // the caller then keeps the text as an ordinary check.
    if (attribute)
        attribute->SetNotNull(true);
    return attribute;
}

void TOracleConnection::ImportAllCheckConstraints(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngCheckConstraints"_s))
        return;
    const QString owner = SchemaName().isEmpty() ? QString() : u" AND (OWNER='%schemaname')"_s;
    ForEachTablePass(
        DataDictionary,
        u"SELECT C.CONSTRAINT_NAME as re_conname,C.SEARCH_CONDITION as re_constraint,  C.TABLE_NAME as "
        u"re_tablename, C.OWNER as re_schemaname  FROM ALL_CONSTRAINTS C WHERE C.CONSTRAINT_TYPE = 'C' "_s +
            owner,
        u"Error while retrieving check table constraint for table \"%1\". "_s,
        u"Error while retrieving check constraints for tables. "_s,
        [&](TCRVEntity* Entity, const TDBQuery& Query) {
            const QString name = Text(Query, RE_CONNAME);
            QString text = Text(Query, RE_CONSTRAINT);
            if (text.startsWith(u'(') && text.endsWith(u')'))
                text = text.mid(1, text.size() - 2);
            // Oracle keeps NOT NULL as a check constraint of type C, so these rows hold both
            // kinds. Without this test every required column would bring a table check as well.
            // The constraint's name is kept on the column's rule.
            if (TCRVAttribute* attribute = ApplyNotNullCheck(Entity, text)) {
                attribute->NotNullRule->SetNameTemplate(name);
                return;
            }
            AddImportedCheckConstraint(Entity, name, text, Text(Query, RE_COMMENT));
        });
}

void TOracleConnection::ImportAllUniqueConstraints(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngUniqueConstraints"_s))
        return;
    const QString owner = SchemaName().isEmpty() ? QString() : u" AND COLS.OWNER='%schemaname' "_s;
    ForEachTablePass(
        DataDictionary,
        u"SELECT C.CONSTRAINT_NAME as re_conname, COLS.COLUMN_NAME as re_columnname, COLS.POSITION as "
        u"re_pos, C.TABLE_NAME as re_tablename, C.OWNER as re_schemaname  FROM ALL_CONSTRAINTS "
        u"C,ALL_CONS_COLUMNS COLS WHERE C.CONSTRAINT_TYPE = 'U' AND COLS.TABLE_NAME=C.TABLE_NAME AND "
        u"COLS.CONSTRAINT_NAME=C.CONSTRAINT_NAME AND c.OWNER= COLS.OWNER"_s +
            owner + u" ORDER BY COLS.POSITION ASC"_s,
        u"Error while retrieving unique constraints for table \"%1\". "_s,
        u"Error while retrieving unique constraints for tables. "_s,
        [&](TCRVEntity* Entity, const TDBQuery& Query) {
            // One row stands for one column of a constraint. The rows are ordered by position
            // only, so those of two constraints can come mixed; the constraint name passed with
            // each row tells them apart.
            AddImportedUniqueColumn(Entity, Text(Query, RE_CONNAME), Text(Query, RE_COLUMNNAME));
        });
}

void TOracleConnection::ImportAllIndexes(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngIndexes"_s))
        return;
    // Comes on top of the list of system owners, which this query applies even when a schema name
    // is set. The indexes of a system account are therefore not read even if its name is given.
    const QString owner = SchemaName().isEmpty() ? QString() : u" AND IND.TABLE_OWNER='%schemaname' "_s;
    // The marks (+) make the join to the expressions an outer one. Most index columns have no
    // expression, and with a plain join they would be missing from the result. The order by index
    // name and position keeps the columns of an index in sequence.
    ForEachTablePass(
        DataDictionary,
        u"SELECT IND.INDEX_NAME AS re_indexname,  IND.TABLE_OWNER AS re_schemaname,  COLS.COLUMN_NAME AS "
        u"re_columnname,  COLS.DESCEND AS re_sortoption,  IND.UNIQUENESS AS re_indextype,  IND.TABLE_NAME as "
        u"re_tablename,  EXPS.COLUMN_EXPRESSION as re_expression  FROM ALL_INDEXES IND, ALL_IND_COLUMNS "
        u"COLS, "
        u"ALL_IND_EXPRESSIONS EXPS  WHERE IND.TABLE_OWNER NOT IN "_s +
            OracleSystemOwners +
            u" AND IND.TABLE_NAME = COLS.TABLE_NAME  AND IND.TABLE_OWNER = COLS.TABLE_OWNER  AND "
            u"IND.INDEX_NAME = "
            u"COLS.INDEX_NAME  AND COLS.TABLE_NAME = EXPS.TABLE_NAME(+)  AND COLS.INDEX_NAME = "
            u"EXPS.INDEX_NAME(+)  AND "
            u"COLS.TABLE_OWNER = EXPS.TABLE_OWNER(+)  AND COLS.COLUMN_POSITION = EXPS.COLUMN_POSITION(+) "_s +
            owner + u" ORDER BY IND.INDEX_NAME, COLS.COLUMN_POSITION ASC "_s,
        u"Error while retrieving index for table \"%1\". "_s,
        u"Error while retrieving indexes for tables. "_s, [&](TCRVEntity* Entity, const TDBQuery& Query) {
            bool added = false;
            // The first row of an index creates it and sets "added"; the rows that follow find it
            // again and only add their columns. The type is therefore checked once for each index.
            TCRVIndex* index = FindOrAddImportedIndex(Entity, Query, &added);
            // "NONUNIQUE" is no index type of the target: the type stays empty.
            if (added && !DatabaseSettings->idxtypecodes.Codes.contains(index->IndexType))
                index->IndexType.clear();
            // For a descending column the server gives a generated column name and the expression
            // "CREATED" in quotes. Taking off the first and last of its nine characters leaves
            // CREATED, which is a column. A real expression such as UPPER("NAME") matches no
            // column that way, so the attribute stays null and the expression text is passed on.
            const QString column = Text(Query, RE_COLUMNNAME);
            const QString expression = Text(Query, RE_EXPRESSION);
            TCRVAttribute* attribute = FindAttribute(Entity, column);
            // A descending column is listed as the expression of its quoted name.
            if (!attribute && expression.size() >= 2)
                attribute = FindAttribute(Entity, expression.mid(1, expression.size() - 2));
            AddImportedIndexColumn(index, attribute, expression, Query);
        });
}

void TOracleConnection::ImportAllTableTriggers(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngTriggers"_s))
        return;
    const QString owner = SchemaName().isEmpty() ? QString() : u"WHERE OWNER = '%schemaname' "_s;
    ForEachTablePass(
        DataDictionary,
        u"SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME, table_name as "
        u"RE_TABLENAME  FROM ALL_TRIGGERS "_s +
            owner,
        u"Error while retrieving trigger for table \"%1\". "_s,
        u"Error while retrieving triggers for tables. "_s, [&](TCRVEntity* Entity, const TDBQuery& Query) {
            const QString name = Text(Query, RE_TRIGGERNAME);
            // A trigger the table already has under this name is used again, so no second one
            // appears. Its code is read anew in either case.
            auto* trigger = static_cast<TCRVCodeObject*>(Entity->Triggers.FindByName(name));
            if (!trigger) {
                trigger = static_cast<TCRVCodeObject*>(Entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
                trigger->SetName(name);
                Log(mkInfo, trigger, u"Adding trigger \"%1.%2\"."_s.arg(Entity->GetName(), name));
            }
            // The text in ALL_SOURCE starts with the object's type and name, without CREATE, so
            // the words before it are added here.
            trigger->Code = u"CREATE OR REPLACE "_s + GetSourceText(name, Entity->Schema, u"TRIGGER"_s);
        });
}

// Rebuilds the physical clauses of CREATE TABLE from one row of DBA_TABLES and stores them as
// text, one clause to a line. The result replaces any options the table had. The query has a guard
// of its own, since DBA_TABLES can be read only with extra rights.
void TOracleConnection::ImportTableOptions(TCRVDataDictionary* DataDictionary)
{
    const QString owner = SchemaName().isEmpty() ? QString() : u" WHERE OWNER='%schemaname' "_s;
    Guarded(u"Error while retrieving table options. "_s, [&] {
        RunCatalogText(
            PutSchemaName(u"SELECT * FROM DBA_TABLES"_s + owner + u" ORDER BY TABLE_NAME, OWNER ASC"_s,
                          false),
            [&](const TDBQuery& Query) {
                TCRVEntity* entity = DataDictionary->FindEntityByQualifiedName(
                    Key(Text(Query, u"OWNER"_s), Text(Query, u"TABLE_NAME"_s)));
                if (!entity)
                    return;
                QStringList lines;
                // Writes a clause only when the result has the column and the column has a value.
                // This lets the same code read the results of servers whose DBA_TABLES differ in
                // their columns.
                auto option = [&](const QString& Keyword, const QString& Column) {
                    if (IsCatalogColumnPresent(Query, Column) && !Text(Query, Column).isEmpty())
                        lines << Keyword + Text(Query, Column);
                };
                const QString cluster = Text(Query, u"CLUSTER_NAME"_s);
                // A table in a cluster takes its storage from the cluster, so it gets a CLUSTER
                // clause instead of the space, storage and tablespace clauses.
                if (cluster.isEmpty()) {
                    option(u"PCTFREE "_s, u"PCT_FREE"_s);
                    option(u"PCTUSED "_s, u"PCT_USED"_s);
                    option(u"INITRANS "_s, u"INI_TRANS"_s);
                    bool storage = false;
                    // One value among these five opens the STORAGE clause, so it is never written
                    // with empty brackets. The increase and free list settings are written inside
                    // it but do not open it by themselves. An initial extent of 65536 becomes
                    // "INITIAL 65536".
                    for (const QString& column : {u"MIN_EXTENTS"_s, u"MAX_EXTENTS"_s, u"BUFFER_POOL"_s,
                                                  u"INITIAL_EXTENT"_s, u"NEXT_EXTENT"_s})
                        storage = storage || !Text(Query, column).isEmpty();
                    if (storage) {
                        lines << u"STORAGE ("_s;
                        option(u"    INITIAL "_s, u"INITIAL_EXTENT"_s);
                        option(u"    NEXT "_s, u"NEXT_EXTENT"_s);
                        option(u"    MINEXTENTS "_s, u"MIN_EXTENTS"_s);
                        option(u"    MAXEXTENTS "_s, u"MAX_EXTENTS"_s);
                        option(u"    PCTINCREASE "_s, u"PCT_INCREASE"_s);
                        option(u"    FREELISTS "_s, u"FREELISTS"_s);
                        option(u"    FREELIST GROUPS "_s, u"FREELIST_GROUPS"_s);
                        option(u"    BUFFER_POOL "_s, u"BUFFER_POOL"_s);
                        lines << u") "_s;
                    }
                    option(u"TABLESPACE "_s, u"TABLESPACE_NAME"_s);
                } else {
                    // Reads which columns of this table form the cluster key. For the cluster
                    // EMP_DEPT on the column DEPTNO the clause is CLUSTER EMP_DEPT(DEPTNO); if no
                    // columns are found, it is left out.
                    QString sql = u"SELECT * FROM dba_clu_columns WHERE TABLE_NAME = '"_s +
                                  Literal(Text(Query, u"TABLE_NAME"_s)) + u"'  AND CLUSTER_NAME = '"_s +
                                  Literal(cluster) + u"' "_s;
                    if (!Text(Query, u"OWNER"_s).isEmpty())
                        sql += u" AND OWNER = '"_s + Literal(Text(Query, u"OWNER"_s)) + u"'"_s;
                    QStringList columns;
                    RunCatalogText(sql, [&](const TDBQuery& Columns) {
                        columns << Text(Columns, u"TAB_COLUMN_NAME"_s);
                    });
                    if (!columns.isEmpty())
                        lines << u"CLUSTER "_s + cluster + u"("_s + columns.join(u","_s) + u")"_s;
                }
                if (SameText(Text(Query, u"LOGGING"_s).trimmed(), u"YES"_s))
                    lines << u"LOGGING"_s;
                // The flags are trimmed before the comparison because Oracle pads some of them
                // with blanks. CACHE and ROWDEPENDENCIES are written in their positive or negative
                // form, whereas LOGGING and MONITORING appear only when they are on.
                lines << (SameText(Text(Query, u"CACHE"_s).trimmed(), u"Y"_s) ? u"CACHE"_s : u"NOCACHE"_s);
                if (SameText(Text(Query, u"MONITORING"_s).trimmed(), u"YES"_s))
                    lines << u"MONITORING"_s;
                lines << (SameText(Text(Query, u"DEPENDENCIES"_s).trimmed(), u"ENABLED"_s)
                              ? u"ROWDEPENDENCIES"_s
                              : u"NOROWDEPENDENCIES"_s);
                QString options;
                for (const QString& line : lines)
                    options += line + CRLF;
                entity->TableOptions = options;
            });
    });
}

// Joins the source of one stored object from ALL_SOURCE, which holds one row for each line. The
// order by LINE is needed, because the server promises no order without it. An empty owner leaves
// the search to name and type.
QString TOracleConnection::GetSourceText(const QString& Name, const QString& Owner, const QString& Type)
{
    QString source;
    Guarded(u"Error while retrieving code for object \"%1\"."_s.arg(Name), [&] {
        QString sql = u"SELECT * FROM ALL_SOURCE WHERE NAME='"_s + Literal(Name) + u"' AND TYPE='"_s +
                      Literal(Type) + u"'"_s;
        if (!Owner.isEmpty())
            sql += u" AND OWNER='"_s + Literal(Owner) + u"'"_s;
        sql += u" ORDER BY LINE ASC"_s;
        RunCatalogText(sql, [&](const TDBQuery& Query) {
            QString line = Text(Query, u"TEXT"_s);
            // First to LF, then to CRLF: replacing LF directly would turn an existing CRLF into CR
            // CR LF.
            line.replace(CRLF, u"\n"_s);
            source += line.replace(u"\n"_s, CRLF);
        });
    });
    return source;
}

// Goes through all procedures of the dictionary but touches only those without code. Type must fit
// the objects that are still empty, since each of them gets code here, if only the leading words,
// and is then passed over by later calls.
void TOracleConnection::FillEmptyCode(TCRVDataDictionary* DataDictionary, const QString& Type)
{
    QList<TCRVProcedure*> procedures;
    DataDictionary->GetProcedures(procedures);
    for (TCRVProcedure* procedure : procedures) {
        if (!procedure->Code.isEmpty())
            continue;
        QString text = GetSourceText(procedure->GetName(), procedure->Schema, Type);
        if (Type == u"PROCEDURE"_s) {
            qsizetype start = 0;
            while (start < text.size() && (text[start] == u' ' || text[start] == u'\r' ||
                                           text[start] == u'\n' || text[start] == u'\t'))
                ++start;
            // Leading blanks go first so that the keyword test below sees the start of the text.
            text = text.mid(start);
            // One blank between the keyword and the name, whatever stood there.
            if (text.startsWith(u"PROCEDURE"_s)) {
                // The keyword has nine characters; the blanks behind it are skipped and one is put
                // back. "PROCEDURE   RAISE_PAY" becomes "PROCEDURE RAISE_PAY". A keyword in
                // another case is left as it stands.
                QString rest = text.mid(9);
                qsizetype blank = 0;
                while (blank < rest.size() && rest[blank].isSpace())
                    ++blank;
                text = u"PROCEDURE "_s + rest.mid(blank);
            }
        }
        procedure->Code = u"CREATE OR REPLACE "_s + text;
    }
}

void TOracleConnection::ImportProcedures(TCRVDataDictionary* DataDictionary)
{
    TDBConnection::ImportProcedures(DataDictionary);
    // Has to run before the functions are imported. Otherwise they would be looked up as
    // procedures, would get code without a body, and the later pass for functions would skip them.
    FillEmptyCode(DataDictionary, u"PROCEDURE"_s);
    // The import road asks for procedures only: the functions come with them.
    ImportFunctions(DataDictionary);
}

void TOracleConnection::ImportFunctions(TCRVDataDictionary* DataDictionary)
{
    TDBConnection::ImportFunctions(DataDictionary);
    FillEmptyCode(DataDictionary, u"FUNCTION"_s);
}

void TOracleConnection::ImportViews(TCRVDataDictionary* DataDictionary)
{
    // The base must have read the view texts by now, because the header is put in front of what
    // Code holds. The mark %viewname% is left in the text instead of the name.
    TDBConnection::ImportViews(DataDictionary);
    QList<TCRVView*> views;
    DataDictionary->GetViews(views);
    for (TCRVView* view : views)
        view->Code = u"CREATE OR REPLACE VIEW %viewname%"_s + CRLF + u"AS"_s + CRLF + view->Code;
}

void TOracleConnection::ImportSequences(TCRVDataDictionary* DataDictionary)
{
    if (!IsOptionOn(u"RevEngSequences"_s))
        return;
    Guarded(u"Error while retrieving sequences."_s, [&] {
        const QString sql =
            SchemaName().isEmpty()
                ? u"SELECT * FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER NOT IN "_s + OracleSystemOwners
                : u"SELECT * FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER='"_s + Literal(SchemaName()) + u"'"_s;
        // The sequence is created, named and announced before its numbers are read. The inner
        // guard covers only the numbers, so its message can name the one sequence whose values
        // could not be read.
        RunCatalogText(sql, [&](const TDBQuery& Query) {
            const QString name = Text(Query, u"SEQUENCE_NAME"_s);
            auto* sequence = DataDictionary->AddNew<TCRVSequence>(true);
            sequence->SetName(name);
            sequence->Schema = Text(Query, u"SEQUENCE_OWNER"_s);
            Log(mkInfo, sequence, u"Adding sequence \"%1\"."_s.arg(name));
            NotifyObjectAdded(sequence);
            Guarded(u"Error while retrieving sequence \"%1\"."_s.arg(name), [&] {
                sequence->Increment = CatalogTextToInt32(Text(Query, u"INCREMENT_BY"_s), u"INCREMENT_BY"_s);
                // Bounds keep every digit: 19 digits fit 64 bits, a larger bound stays text.
                SetSequenceBoundsFromCatalog(sequence, Text(Query, u"MIN_VALUE"_s), Text(Query, u"MAX_VALUE"_s));
                // The seed is the sequence's present position, not the value it once started with,
                // so a sequence created from the model goes on from there.
                sequence->Seed = CatalogTextToInt32(Text(Query, u"LAST_NUMBER"_s), u"LAST_NUMBER"_s);
                // Only an "N" switches these off; any other text, an empty one included, counts as
                // on.
                sequence->Cycle = SameText(Text(Query, u"CYCLE_FLAG"_s), u"N"_s) ? u"nocycle"_s : u"cycle"_s;
                sequence->Order = SameText(Text(Query, u"ORDER_FLAG"_s), u"N"_s) ? u"noorder"_s : u"order"_s;
                // "nocache" stands unless the size is a number above zero: 20 gives "20", while 0
                // or a text that is no number changes nothing.
                sequence->Cache = u"nocache"_s;
                bool ok = false;
                const int cache = Text(Query, u"CACHE_SIZE"_s).toInt(&ok);
                if (ok && cache > 0)
                    sequence->Cache = QString::number(cache);
            });
        });
    });
}

void TOracleConnection::SetImportedDataType(TCRVNamedObject* Object, const QString& TypeName,
                                            const QString& Length, int Precision, const QString& Scale, bool,
                                            int, int)
{
    TCRVDataType* type = nullptr;
    // Columns and domains both carry a data type; any other object, or one without a type, is left
    // as it is.
    if (auto* attribute = dynamic_cast<TCRVAttribute*>(Object))
        type = attribute->GetDataType();
    else if (auto* domain = dynamic_cast<TCRVDomain*>(Object))
        type = domain->DataType.get();
    if (!type)
        return;
    // TIMESTAMP(6) WITH TIME ZONE, INTERVAL DAY(2) TO SECOND(6): the script parser reads them.
    if (TypeName.contains(u'(')) {
        ParseColumnDefinition(Object, TypeName);
        return;
    }
    type->SetListName(TypeName);
    // For NUMBER(10,2) the length becomes "10" and the precision 2, so the model's length holds
    // the catalog's precision and its precision holds the scale. A blank scale counts as 0. Types
    // without a precision, such as VARCHAR2, take the catalog's length.
    if (SameText(type->DataType, u"NUMBER"_s) || Precision != 0) {
        type->SetLength(QString::number(Precision));
        type->SetPrecision(Scale.trimmed().isEmpty() ? 0 : Scale.trimmed().toInt());
    } else {
        type->SetLength(Length);
    }
}

void RegisterOracleDriver()
{
    // Ties the name "oracle" to a function that makes a new connection on each call, so no
    // connection is made by registering.
    RegisterDatabaseDriver(u"oracle"_s, [] { return std::make_unique<TOracleConnection>(); });
}
