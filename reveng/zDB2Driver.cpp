/*
 * Gives the shared import, query and script code what it needs to work with DB2 over ODBC. Connect
 * picks a registered driver, builds the connection string and opens it. The base import steps then
 * ask GetCatalogSQL for one statement per kind of object and read its re_ columns, while
 * MapReferentialAction and MapSortOption translate DB2's one-letter codes found in those rows. The
 * SCHEMANAME parameter decides how the catalog statements are limited. Queries and scripts come
 * from CreateQuery and CreateScript, so parameter lookup, blobs and terminator lines follow DB2's
 * habits.
 */
#include "reveng/zDB2Driver.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDatabaseSettings.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// The parentheses and quotes belong to the text, because it is appended directly after "not in ".
// A schema added here disappears from table, view, procedure, function and relationship imports
// that name no schema.
const QString DB2SystemSchemas =
    u"('SYSCAT', 'SYSIBM', 'SYSIBMADM', 'SYSSTAT','SYSTOOLS', 'SYSFUN', 'SYSPROC')"_s;

namespace {

// Shown both when no driver is registered and, through OpenOdbc, with a connection attempt, so it
// has to read well after either message.
const QString InstallHint =
    u"For connecting to DB2 you need to install the DB2 client software.  You can download it as part of DB2 "
    u"express software for free, search for DB2 express download on the internet. Its ODBC/CLI driver must "
    u"be "
    u"registered with unixODBC (package unixodbc)."_s;

} // namespace

// ---- Query

TDBParam* TDB2Query::ParamByName(const QString& Name)
{
    // Two passes over the parameters: the quoted form of the name is tried on all of them before
    // the bare form, so a quoted match wins even if a bare one stands earlier. The comparison is
    // exact, case included. Without settings both forms are the name as given.
    TDBParams* params = GetParams();
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (!params)
        return nullptr;
    const QString forms[] = {settings ? settings->QuoteDDLIdentifier(Name) : Name,
                             settings ? settings->StripDDLIdentifierQuotes(Name) : Name};
    for (const QString& form : forms)
        for (const auto& param : *params)
            if (param->Name == form)
                return param.get();
    return nullptr;
}

void TDB2Query::SetParamBlob(TDBParam* Param, const QString& FileName, TDBFieldType)
{
    // The requested type is dropped on purpose and ftBlob passed on, so a caller cannot choose a
    // text type for a large value here.
    TDBSqlQuery::SetParamBlob(Param, FileName, ftBlob);
}

// ---- Script

void TDB2Script::RemoveScriptComments()
{
    // The command line processor's terminator switch is a comment to everything else; it
    // becomes the splitter's own SET TERM statement, ended by the terminator it replaces.
    static const QRegularExpression setTerminator(u"^\\s*--#SET\\s+TERMINATOR\\s+(\\S+)\\s*$"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    // The setting spells line breaks as the literal texts "#13" and "#10", not as control
    // characters. They are cut out because the terminator must fit on the one-line SET TERM
    // statement; if only blanks are left, ";" is used.
    QString terminator = settings ? settings->TERMINATOR : u";"_s;
    terminator.remove(u"#13"_s).remove(u"#10"_s);
    if (terminator.trimmed().isEmpty())
        terminator = u";"_s;
    // Only a line with "--#" can be the switch.
    if (ScriptText.contains(u"--#"_s)) {
        // The terminator in force is carried from line to line, since each SET TERM must end with
        // the one it replaces. Starting from ";", "--#SET TERMINATOR @" becomes "SET TERM @ ;",
        // and a later "--#SET TERMINATOR ;" becomes "SET TERM ; @".
        QStringList lines = TextToStringList(ScriptText);
        for (QString& line : lines) {
            const QRegularExpressionMatch match = setTerminator.match(line);
            if (!match.hasMatch())
                continue;
            line = u"SET TERM "_s + match.captured(1) + u" "_s + terminator;
            // Has to follow the rewrite of the line, which still needs the old terminator.
            terminator = match.captured(1);
        }
        ScriptText = StringListText(lines);
    }
    // Comes last: the switch lines begin with "--", so removing comments first would lose them
    // before they were rewritten.
    TDBScript::RemoveScriptComments();
}

// ---- Connection

TDB2Connection::TDB2Connection()
{
    // The class is named because virtual dispatch in a constructor stops at this class; a
    // subclass's own CreateQuery is not used for the shared query.
    SharedQuery = TDB2Connection::CreateQuery();
    Restructure = std::make_unique<TDBRestructure>(this);
}

QString TDB2Connection::GetDisplayName()
{
    // The import dialog has no DatabaseFile: the database alias names the connection then.
    const QString file = Parameters.GetValue(u"DatabaseFile"_s);
    return file.isEmpty() ? Parameters.GetValue(u"Databasename"_s) : file;
}

QString TDB2Connection::GetCatalogSQL(TCatalogRequest Request)
{
    // With SCHEMANAME set, the filters compare with %schemaname. Without it, lists of objects
    // exclude the system schemas, and the details of one table compare with %schemaobject instead.
    const bool schema = !Parameters.GetValue(u"SCHEMANAME"_s).isEmpty();
    // Index and key columns belong to their index and constraint in its own schema: the same
    // names stand in other schemas.
    const QString filterA =
        schema ? u" AND ind.TABSCHEMA = '%schemaname'"_s : u" AND ind.TABSCHEMA = '%schemaobject'"_s;
    // The same condition without an alias, for the check and trigger queries, which read a single
    // view; filterA qualifies the column for the joined index query.
    const QString filterB =
        schema ? u" AND TABSCHEMA = '%schemaname'"_s : u" AND TABSCHEMA = '%schemaobject'"_s;
    QString sql;
    switch (Request) {
    case crTableNames:
    case crTables:
        // Only TYPE 'T' is listed, which keeps views and aliases out of the tables; views have
        // their own request.
        sql = u"SELECT TABSCHEMA as re_schemaname, TABNAME as re_tablename, REMARKS as re_comment FROM "
              u"SYSCAT.TABLES "
              u"WHERE TYPE = 'T'"_s +
              (schema ? u" AND TABSCHEMA = '%schemaname'"_s : u" AND TABSCHEMA not in "_s + DB2SystemSchemas);
        break;
    case crColumns:
        // Filters by %schemaobject even when a schema is set, unlike the other details of a table.
        // COLNO gives the columns their order in the table.
        sql = u"SELECT COLNAME as re_columnname, TYPENAME as re_datatype, LENGTH as re_length, SCALE as "
              u"re_precision, "
              u"IDENTITY as re_autonumber, NULLS as re_notrequired, COLNO as re_pos, DEFAULT as "
              u"re_defaultvalue, "
              u"REMARKS as re_comment FROM SYSCAT.COLUMNS WHERE TABNAME = '%s' AND TABSCHEMA = "
              u"'%schemaobject' ORDER "
              u"BY COLNO"_s;
        break;
    // Both requests share one statement and differ only in the constraint type, 'P' or 'U'. A key
    // over two columns yields two rows with the same re_conname, and the sort by name and COLSEQ
    // keeps them together and in key order.
    case crPrimaryKey:
    case crUniqueConstraints:
        // Constraints by their own names: the index that enforces one is named by the system.
        sql = u"SELECT con.CONSTNAME as re_conname, cols.COLNAME as re_columnname, cols.COLSEQ as re_pos, "
              u"con.REMARKS as re_comment FROM SYSCAT.TABCONST con JOIN SYSCAT.KEYCOLUSE cols ON "
              u"cols.CONSTNAME = con.CONSTNAME AND cols.TABSCHEMA = con.TABSCHEMA AND cols.TABNAME = "
              u"con.TABNAME WHERE con.TYPE = '"_s +
              (Request == crPrimaryKey ? u"P"_s : u"U"_s) + u"' AND con.TABNAME = '%s'"_s +
              (schema ? u" AND con.TABSCHEMA = '%schemaname'"_s : u" AND con.TABSCHEMA = '%schemaobject'"_s) +
              u" ORDER BY con.CONSTNAME, cols.COLSEQ ASC"_s;
        break;
    case crCheckConstraints:
        sql =
            u"SELECT CONSTNAME as re_conname, TEXT as re_constraint FROM SYSCAT.CHECKS WHERE TABNAME = '%s'"_s +
            filterB;
        break;
    case crTableTriggers:
        sql = u"SELECT TRIGNAME as re_triggername, TEXT as re_body, REMARKS as re_comment FROM "
              u"SYSCAT.TRIGGERS WHERE "
              u"TABNAME = '%s'"_s +
              filterB;
        break;
    // Carried columns are marked by re_included_columnname = 1, and their sort code 'I' maps to an
    // empty text in MapSortOption. For a unique index on A carrying B, the rows are A with 'A' or
    // 'D' and 0, then B with 'I' and 1.
    case crIndexes:
        // Indexes that enforce a key or unique constraint come with their constraint; the
        // columns a unique index carries without keying on them have COLORDER 'I'.
        sql = u"SELECT ind.INDNAME as re_indexname, cols.COLNAME as re_columnname, cols.COLORDER as "
              u"re_sortoption, CASE WHEN cols.COLORDER = 'I' THEN 1 ELSE 0 END as re_included_columnname, "
              u"CASE WHEN ind.UNIQUERULE = 'U' THEN 'UNIQUE' ELSE '' END as re_indextype, "
              u"cols.COLSEQ as re_pos, ind.REMARKS as re_comment FROM SYSCAT.INDEXES ind LEFT JOIN "
              u"SYSCAT.INDEXCOLUSE cols "
              u"on cols.INDNAME = ind.INDNAME AND cols.INDSCHEMA = ind.INDSCHEMA WHERE ind.UNIQUERULE <> 'P' "
              u"AND ind.TABNAME = '%s'"_s +
              filterA +
              u" AND NOT EXISTS (SELECT 1 FROM SYSCAT.CONSTDEP dep WHERE dep.BTYPE = 'I' AND dep.BSCHEMA = "
              u"ind.INDSCHEMA AND dep.BNAME = ind.INDNAME) ORDER BY ind.INDNAME, cols.COLSEQ ASC"_s;
        break;
    case crViews:
        // The schema test opens the WHERE clause here, so it is written out instead of using
        // filterB, which starts with AND.
        sql = u"SELECT VIEWNAME AS re_viewname, TEXT AS re_body FROM SYSCAT.VIEWS"_s +
              (schema ? u" WHERE VIEWSCHEMA = '%schemaname'"_s
                      : u" WHERE VIEWSCHEMA not in "_s + DB2SystemSchemas);
        break;
    case crProcedures:
        sql = u"SELECT PROCSCHEMA as re_schemaname, PROCNAME as re_procname, TEXT as re_body, REMARKS as "
              u"re_comment "
              u"FROM SYSCAT.PROCEDURES"_s +
              (schema ? u" WHERE PROCSCHEMA = '%schemaname'"_s
                      : u" WHERE PROCSCHEMA not in "_s + DB2SystemSchemas);
        break;
    case crFunctions:
        // No re_body is selected, so unlike procedures, functions arrive without their source
        // text.
        sql = u"SELECT FUNCSCHEMA as re_schemaname, FUNCNAME as re_procname, REMARKS as re_comment FROM "
              u"SYSCAT.FUNCTIONS"_s +
              (schema ? u" WHERE FUNCSCHEMA = '%schemaname'"_s
                      : u" WHERE FUNCSCHEMA not in "_s + DB2SystemSchemas);
        break;
    // The joins pair every parent key column with every child key column, and the COLSEQ test
    // keeps the matching ones: a two-column key gives four pairs, of which 1-1 and 2-2 remain. As
    // that test rejects nulls, a reference whose key columns are not found returns no row despite
    // the LEFT JOINs.
    case crRelationships:
        // Key columns are matched within their own table; without a schema the system
        // tables' keys stay out, as their tables do.
        sql =
            u"SELECT ref.REFTABSCHEMA as re_parentschema, ref.REFTABNAME as re_parent, ref.TABSCHEMA as "
            u"re_childschema, ref.TABNAME as re_child, pkcols.COLNAME as re_parentcolumn, pkcols.COLSEQ as "
            u"re_pos, "
            u"fkcols.COLNAME as re_childcolumn, ref.DELETERULE as re_deleterule, ref.UPDATERULE as "
            u"re_updaterule, "
            u"ref.CONSTNAME as re_conname FROM SYSCAT.REFERENCES ref LEFT JOIN SYSCAT.KEYCOLUSE pkcols ON "
            u"Pkcols.CONSTNAME = ref.REFKEYNAME AND pkcols.TABSCHEMA = ref.REFTABSCHEMA AND pkcols.TABNAME = "
            u"ref.REFTABNAME LEFT JOIN SYSCAT.KEYCOLUSE fkcols ON fkcols.CONSTNAME = ref.CONSTNAME AND "
            u"fkcols.TABSCHEMA = ref.TABSCHEMA AND fkcols.TABNAME = ref.TABNAME WHERE pkcols.COLSEQ = "
            u"fkcols.COLSEQ"_s +
            (schema ? u" AND ref.TABSCHEMA = '%schemaname'"_s
                    : u" AND ref.TABSCHEMA not in "_s + DB2SystemSchemas) +
            u" ORDER BY pkcols.COLSEQ ASC"_s;
        break;
    default:
        // A request with no DB2 statement gets an empty text and skips the schema substitution.
        return QString();
    }
    // The texts the base formats (all but the table and view lists) take "%" doubled.
    return PutSchemaName(sql, Request != crTableNames && Request != crTables && Request != crViews);
}

int TDB2Connection::MapReferentialAction(const QString& Text)
{
    // DB2 stores the rule as a letter: C is cascade, N set null, R restrict. Whatever else comes,
    // such as A for no action, gives 0.
    if (SameText(Text, u"C"_s))
        return 2;
    if (SameText(Text, u"N"_s))
        return 3;
    if (SameText(Text, u"R"_s))
        return 1;
    return 0;
}

QString TDB2Connection::MapSortOption(const QString& Text)
{
    if (Text == u"A"_s)
        return u"ASC"_s;
    if (Text == u"D"_s)
        return u"DESC"_s;
    // Also reached by 'I', the code of a carried index column, which has no sort direction.
    return QString();
}

std::unique_ptr<TDBQuery> TDB2Connection::CreateQuery()
{
    return std::make_unique<TDB2Query>(this);
}

std::unique_ptr<TDBScript> TDB2Connection::CreateScript()
{
    return std::make_unique<TDB2Script>(this);
}

QString TDB2Connection::GetConnectionString(const QString& Driver)
{
    // The driver name is escaped on its own and placed first; the other values go through
    // OdbcConnectionString. DATABASE takes the alias, so no host or port appears here.
    return u"DRIVER="_s + OdbcConnectionValue(Driver) + u";"_s +
           OdbcConnectionString({{u"DATABASE"_s, Parameters.GetValue(u"Databasename"_s)},
                                 {u"UID"_s, Parameters.GetValue(u"UserName"_s)},
                                 {u"PWD"_s, Parameters.GetValue(u"PassWord"_s)}});
}

void TDB2Connection::Connect()
{
    // The search result is checked before opening, so a missing driver is reported with the
    // install hint and not as a failed connection.
    const QString driver = FindOdbcDriver(OdbcDriverNames(), {u"DB2"_s, u"IBM"_s});
    if (driver.isEmpty())
        throw ECRVError(u"No DB2 ODBC driver is registered with the ODBC driver manager;\r\n"_s +
                        InstallHint);
    OpenOdbc(GetConnectionString(driver), InstallHint);
}

void RegisterDB2Driver()
{
    // Must run before a connection is asked for under "db2". The factory builds a new connection
    // object at each call.
    RegisterDatabaseDriver(u"db2"_s, [] { return std::make_unique<TDB2Connection>(); });
}
