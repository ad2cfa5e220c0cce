// The parts of the PostgreSQL driver that need no server: its script splitter, its catalog
// texts, its rebuild rule and its small mappings.

#include "reveng/zImportDatabase.h"
#include "reveng/zPostgreSQLDriver.h"
#include "reveng/zSQLParser.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"

#include "tests/support/TestSupport.h"
#include "tests/reveng/ScriptStatements.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs Script through a fresh TPostgreSQLScript as a list of lines, cut at each "\n", and returns
// the simplified statements. Table receives the bodies and literals that the statements name by
// placeholder; leave it null when only the statements matter.
QStringList Split(const QString& Script, QStringList* Table = nullptr)
{
    // Declared before the script that points to it, so it is destroyed after it.
    TPostgreSQLConnection connection;
    TPostgreSQLScript script(&connection);
    return ScriptStatements(script, Script.split(u"\n"_s), SimplifiedStatement, Table);
}

} // namespace

TEST(PostgreSQLScript, BodiesStayWholeAndOnlyDoubleDashStartsAComment)
{
    QStringList table;
    const QStringList statements = Split(
        u"CREATE FUNCTION f() RETURNS int AS $BODY$ BEGIN RETURN 1; -- it's\nEND; $BODY$ LANGUAGE plpgsql;\n"
        u"CREATE FUNCTION g() RETURNS int AS $$ SELECT 2; $$ LANGUAGE sql;\n"
        u"CREATE FUNCTION h() RETURNS text AS $fn$ SELECT 'a;b' || $x$ $fn$ LANGUAGE sql;\n"
        u"SELECT 5 # 3, 'x -- y'; -- gone\n"
        u"CREATE TABLE \"a;b\" (c int)"_s,
        &table);
    // An assertion and not an expectation, because the lines below index up to statements[4]. The
    // semicolons inside the bodies, in 'a;b' and in "a;b" must not split, and the last statement
    // counts although no semicolon ends it.
    ASSERT_EQ(statements.size(), 5) << statements.join(u"\n"_s).toStdString();
    // The number in the placeholder is the index into table: %s0% stands for table[0].
    EXPECT_EQ(statements[0], u"CREATE FUNCTION f() RETURNS int AS %s0% LANGUAGE plpgsql"_s);
    // The comment is cut inside the body too, so the apostrophe of "it's" opens no string. The
    // space before "--" stays, and the line break is kept as #13#10.
    EXPECT_EQ(table[0], u"$BODY$ BEGIN RETURN 1; #13#10END; $BODY$"_s);
    EXPECT_EQ(table[1], u"$$ SELECT 2; $$"_s);
    // The first tag wins: "$x$" inside the $fn$ body is no tag of its own.
    EXPECT_EQ(table[2], u"$fn$ SELECT 'a;b' || $x$ $fn$"_s);
    // "#" is an operator in PostgreSQL, so the text after it has to survive. Only the start is
    // compared, which leaves the number of the literal's placeholder open.
    EXPECT_TRUE(statements[3].startsWith(u"SELECT 5 # 3, %s"_s)) << statements[3].toStdString();
    // A quoted identifier is replaced by a placeholder just like a string.
    EXPECT_TRUE(statements[4].startsWith(u"CREATE TABLE %s"_s)) << statements[4].toStdString();
    // An open tag is no body: the text stays and splits as plain SQL.
    EXPECT_EQ(Split(u"SELECT $BODY$ a; SELECT 1"_s).size(), 2);
}

TEST(PostgreSQLScript, OpenTagsAreReportedAtTheirLineAndLaterTagsStillClose)
{
    TPostgreSQLConnection connection;
    TPostgreSQLScript script(&connection);
    QStringList errors;
    // Only errors are collected, so messages of other kinds cannot upset the comparison at the
    // end.
    script.OnLog = [&](TDBScript*, TCRVMessageKind Kind, const QString& Text) {
        if (Kind == mkError)
            errors << Text;
    };
    QStringList table;
    // The $a$ of the first line closes at the fourth, so everything between, $b$ and $c$ included,
    // is body 0. The $a$ of the fifth line has no partner after it and stays as text, while the
    // $d$ behind it closes on the sixth line and becomes body 1.
    const QStringList statements =
        ScriptStatements(script,
                         {u"SELECT $a$ x;"_s, u"SELECT $b$b$c$ y $c$;"_s, u"SELECT $b$ z;"_s,
                          u"SELECT $a$;"_s, u"SELECT $a$ $d$;"_s, u"SELECT 2 $d$"_s},
                         SimplifiedStatement, &table);
    // "$b$" closes at its next place after the tag, not in the "$b$" that overlaps its end.
    EXPECT_EQ(table, QStringList({u"$a$ x;#13#10SELECT $b$b$c$ y $c$;#13#10SELECT $b$ z;#13#10SELECT $a$"_s,
                                  u"$d$;#13#10SELECT 2 $d$"_s}));
    EXPECT_EQ(statements, QStringList({u"SELECT %s0%"_s, u"SELECT $a$ %s1%"_s}));
    EXPECT_EQ(errors,
              QStringList({u"The quoted body opened by $a$ at line 5 is not closed; it is read as plain "
                           u"SQL."_s}));
}

// Takes the same body rules through a whole file import, with the function placed between two
// tables.
TEST(PostgreSQLScript, FunctionsOfAScriptImportWithTheirWholeBody)
{
    // The folder setting outlives this test's objects, which is why the last line sets it back.
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    InstallImportCore();
    const QString path = TarvikTest::NewTempDir() + u"/f.sql"_s;
    TarvikTest::WriteBytes(path, "CREATE TABLE t (a int);\n"
               "CREATE OR REPLACE FUNCTION f() RETURNS integer AS\n$BODY$\nBEGIN\n  UPDATE t SET a = a + 1;\n"
               "  RETURN 5 # 3; -- it's\nEND;\n$BODY$\nLANGUAGE 'plpgsql' VOLATILE;\n"
               "CREATE TABLE u (b int);\n");
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    QStringList log;
    EXPECT_EQ(ImportSQLFileIntoModel(&model, nullptr, path, nullptr, &log), 0) << log.join(u"\n"_s).toStdString();
    // Null both when nothing is named f and when the object found is no procedure; the assertion
    // below stops before it is used.
    auto* procedure = dynamic_cast<TCRVProcedure*>(model.FindByName(u"f"_s));
    ASSERT_TRUE(procedure) << log.join(u"\n"_s).toStdString();
    // The file has "\n" line ends, but the model holds "\r\n". The comment is gone together with
    // the space before it.
    EXPECT_TRUE(procedure->Code.contains(u"RETURN 5 # 3;\r\nEND;\r\n$BODY$"_s)) << procedure->Code.toStdString();
    // Finding u shows that splitting resumed correctly after the function's body.
    EXPECT_TRUE(model.FindByName(u"u"_s));
    SetDefinitionsFolder(QString());
}

TEST(PostgreSQLConnection, CatalogTextsQuoteTheSchemaAndUseTodaysCatalog)
{
    TPostgreSQLConnection connection;
    // With no SCHEMANAME set, the filter is a list of system schemas to leave out; once a name is
    // set, the catalog texts compare with that one schema instead.
    EXPECT_EQ(connection.GetSchemaFilter(), u"('pg_catalog','information_schema')"_s);
    EXPECT_TRUE(connection.GetCatalogSQL(crTables).endsWith(
        u" AND n.nspname not in ('pg_catalog','information_schema') ORDER BY n.nspname, c.relname"_s));
    EXPECT_TRUE(connection.GetCatalogSQL(crProcedures)
                    .endsWith(u"INNER JOIN pg_language l ON l.oid = p.prolang WHERE n.nspname not in "
                              u"('pg_catalog','information_schema')"_s));
    // The name carries both awkward characters: the apostrophe must be doubled for SQL, and the
    // "%" must not be taken for a format directive.
    connection.Parameters.SetValue(u"SCHEMANAME"_s, u"it's 100%"_s);
    EXPECT_TRUE(connection.GetCatalogSQL(crTables).endsWith(
        u" AND n.nspname = 'it''s 100%' ORDER BY n.nspname, c.relname"_s));
    // Requests that are formatted afterwards keep their "%" a character.
    // Domains of the schema and those its columns use from other schemas.
    const QString domains = FormatCatalogSQL(connection.GetCatalogSQL(crDomains), {});
    EXPECT_TRUE(domains.contains(u" AND (n.nspname = 'it''s 100%' OR t.oid IN (SELECT a.atttypid "_s))
        << domains.toStdString();
    // The schema is tested a second time under the alias cn, and needs the same quoting there.
    EXPECT_TRUE(domains.contains(u" cn.nspname = 'it''s 100%' AND "_s)) << domains.toStdString();
    // Newer PostgreSQL servers no longer have these catalog columns, and a query that names one
    // fails as a whole.
    for (TCatalogRequest request : {crColumns, crCheckConstraints, crDomains})
        for (const char* gone : {"adsrc", "consrc", "tgisconstraint"})
            EXPECT_FALSE(connection.GetCatalogSQL(request).contains(QString::fromLatin1(gone))) << request;
    // An empty text is the answer for requests that have no catalog query here, so a caller has to
    // check for it before running anything.
    for (TCatalogRequest request : {crPrimaryKey, crUniqueConstraints, crTableTriggers, crIndexes, crFunctions,
                                    crRelationships, crRules})
        EXPECT_EQ(connection.GetCatalogSQL(request), QString()) << request;
    EXPECT_EQ(connection.GetCatalogSQL(TCatalogRequest(15)), QString());
    connection.Parameters.SetValue(u"DatabaseName"_s, u"db"_s);
    connection.Parameters.SetValue(u"Host"_s, u"h"_s);
    EXPECT_EQ(connection.GetDisplayName(), u"db on h"_s);
}

TEST(PostgreSQLConnection, DomainChecksJoinOnlyInTheirOwnSchema)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* domain = model.AddNew<TCRVDomain>();
    domain->SetName(u"d"_s);
    domain->Schema = u"a"_s;
    TPostgreSQLConnection connection;
    // An empty check is refused, and so is one for a domain of the same name in another schema.
    // The expression compared at the end shows that neither left a trace.
    EXPECT_FALSE(connection.AddDomainCheck(&model, u"d"_s, QString(), u"a"_s));
    EXPECT_FALSE(connection.AddDomainCheck(&model, u"d"_s, u"VALUE > 1"_s, u"b"_s));
    EXPECT_TRUE(connection.AddDomainCheck(&model, u"d"_s, u"VALUE > 0"_s, u"a"_s));
    EXPECT_TRUE(connection.AddDomainCheck(&model, u"d"_s, u"VALUE < 9"_s, u"a"_s));
    // The first check is stored as it is; a later one is joined with AND inside parentheses, so
    // that an OR within it could not change the meaning of the whole.
    EXPECT_EQ(domain->GetCheckExpression(), u"VALUE > 0 AND (VALUE < 9)"_s);
}

TEST(PostgreSQLDriver, ActionsCastsAndRebuilds)
{
    // The letters are PostgreSQL's own action codes: a no action, r restrict, c cascade, n set
    // null, d set default. The catalog stores them in lower case, so "R" also covers the other
    // case, and an empty code maps to 0 like no action.
    const std::pair<const char*, int> actions[] = {{"c", 2}, {"R", 1}, {"d", 4}, {"n", 3}, {"a", 0}, {"", 0}};
    for (const auto& [code, rule] : actions)
        EXPECT_EQ(ReferentialActionFromCode(QString::fromLatin1(code)), rule) << code;
    EXPECT_EQ(RemovePostgreSQLCasts(u"nextval('s'::regclass)"_s), u"nextval('s')"_s);
    // The type name has two words and is in upper case; both words must go with the cast.
    EXPECT_EQ(RemovePostgreSQLCasts(u"'x'::CHARACTER VARYING"_s), u"'x'"_s);

    TCRVDataDictionary oldModel;
    oldModel.SetTargetDBMS(u"postgresql9"_s);
    auto* table = oldModel.AddNew<TCRVEntity>();
    table->SetName(u"t"_s);
    for (const QString& name : {u"a"_s, u"b"_s})
        static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false))->SetName(name);
    TCRVDataDictionary newModel;
    newModel.Assign(oldModel);
    auto* same = static_cast<TCRVEntity*>(newModel.FindByName(u"t"_s));
    TPostgreSQLConnection connection;
    // The connection keeps ownership, so this pointer is valid only while the connection lives.
    auto* restructure = static_cast<TPostgreSQLRestructure*>(connection.Restructure.get());
    // The new table comes first and the old one second. An unchanged copy needs no rebuild.
    EXPECT_FALSE(restructure->MustRecreateTable(same, table));
    // A column at the end is added in place; one before a kept column needs a rebuild.
    static_cast<TCRVAttribute*>(same->AddChildObject(ClassOf<TCRVAttribute>(), false))->SetName(u"c"_s);
    EXPECT_FALSE(restructure->MustRecreateTable(same, table));
    // Turns a, b, c into c, a, b. PostgreSQL can only append a column to an existing table, so
    // this order cannot be reached in place.
    same->Attributes.Move(2, 0);
    EXPECT_TRUE(restructure->MustRecreateTable(same, table));

    TCRVSequence sequence(nullptr);
    EXPECT_TRUE(sequence.Min.isEmpty());
}

TEST(PostgreSQLQuery, AFullTextQueryColumnTakesItsValueThroughToTsquery)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* table = model.AddNew<TCRVEntity>();
    TPostgreSQLConnection connection;
    TPostgreSQLQuery query(&connection);
    const std::pair<const char*, const char*> cases[] = {
        {"TSQUERY", "to_tsquery(:Col)"},
        {"TSVECTOR", ":Col"},
        {"TEXT", ":Col"},
    };
    for (const auto& [type, marker] : cases) {
        // Each pass adds another attribute named Col to the same table, so the marker has to
        // follow from the type of the attribute passed in, not from its name.
        auto* attribute = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
        attribute->SetName(u"Col"_s);
        attribute->GetDataType()->SetListName(QString::fromUtf8(type));
        // For TSQUERY the bound text goes through to_tsquery, which parses it into a query; the
        // other two types take the bare parameter.
        EXPECT_EQ(query.GetParamMarker(attribute), QString::fromUtf8(marker)) << type;
    }
}
