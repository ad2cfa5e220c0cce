/*
 * Checks the database connection at two levels: the base class alone, which has no database behind
 * it, and a test connection that runs real statements on an SQLite file. The plain tests cover
 * loading of target settings, the object filter, the small mappings and the functions that put
 * names into catalog SQL. The fixture tests fill ordinary tables whose columns carry the RE_
 * names, assign SELECT texts over them to Connection.Catalog, and read the name lists back through
 * the connection. Error cases go through ErrorOf, which turns a thrown ECRVError into text that
 * can be compared.
 */
#include "ddl/zDBConnection.h"
#include "ddl/zDBQuery.h"
#include "ddl/zDBScript.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zNamedObject.h"

#include "foundation/zErrors.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// An empty result means that Action threw no ECRVError, or one without a message. Exceptions of
// other types are not caught here and fail the test that made the call.
QString ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const ECRVError& e) {
        return e.Message();
    }
    return QString();
}

// A connected SQLite database with a table "catalog" that stands for a driver's catalog.
class SqliteConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path must be in the parameters before Connect, which opens the database they name.
        // SetUp runs again for each test, so tables are created anew in each one.
        Connection.Parameters.SetValue(S("DATABASEFILE"), TarvikTest::NewTempDir() + S("/test.db"));
        Connection.Connect();
    }

    void Exec(const QString& SQL) { Connection.ExecuteSQL(SQL); }

    TSqliteTestConnection Connection;
};

} // namespace

TEST(Connection, TargetIsLoadedOnceForEachNewId)
{
    // The folder setting outlives this test, so the last line resets it. The checks in between are
    // EXPECTs, which do not leave the test early when they fail.
    SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
    TDBConnection connection;
    EXPECT_TRUE(connection.DBID.isEmpty());
    EXPECT_FALSE(connection.DatabaseSettings->enableschemas);
    connection.SetDBID(S("sqlite"));
    EXPECT_EQ(connection.DatabaseSettings->DBID, S("sqlite"));
    const QString name = connection.DatabaseSettings->dbmsname;
    EXPECT_FALSE(name.isEmpty());
    // The changed name acts as a marker: loading the definition again would overwrite it. Finding
    // "changed" after the second SetDBID shows that an unchanged id loads nothing.
    connection.DatabaseSettings->dbmsname = S("changed");
    connection.SetDBID(S("sqlite"));
    EXPECT_EQ(connection.DatabaseSettings->dbmsname, S("changed"));
    // An empty id clears DBID but keeps the settings loaded before, so filled settings do not
    // prove that a target is chosen.
    connection.SetDBID(QString());
    EXPECT_TRUE(connection.DBID.isEmpty());
    EXPECT_EQ(connection.DatabaseSettings->dbmsname, S("changed"));
    // A missing definition throws once; the id is kept, so the same id again loads nothing.
    EXPECT_FALSE(ErrorOf([&] { connection.SetDBID(S("nosuchtarget")); }).isEmpty());
    EXPECT_EQ(connection.DBID, S("nosuchtarget"));
    EXPECT_TRUE(ErrorOf([&] { connection.SetDBID(S("nosuchtarget")); }).isEmpty());
    SetDefinitionsFolder(QString());
}

TEST(Connection, BaseHasNoDatabase)
{
    TDBConnection connection;
    // The base reports itself connected although it cannot run anything, so IsConnected alone is
    // no promise that CreateQuery returns a query. Callers that accept a base connection have to
    // check for null.
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.CreateQuery(), nullptr);
    EXPECT_EQ(connection.OpenTable(S("T")), nullptr);
    std::unique_ptr<TDBScript> script = connection.CreateScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Connection, &connection);
    EXPECT_FALSE(ErrorOf([&] { connection.ExecuteSQL(S("SELECT 1")); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { connection.GetRecordCount(S("T")); }).isEmpty());
    // Empty catalog texts: every name list stays empty.
    QStringList names;
    connection.GetSchemaNames(names);
    connection.GetTableNames(names, false);
    connection.GetRelationshipNames(names, false);
    EXPECT_TRUE(names.isEmpty());
    // The missing DBID is reported before the argument matters: null gives this message while no
    // id is set, and a plain false once there is one.
    EXPECT_EQ(ErrorOf([&] { connection.ImportIntoDataDictionary(nullptr); }),
              S("Please set DBID first before calling this procedure."));
    connection.DBID = S("x");
    EXPECT_FALSE(connection.ImportIntoDataDictionary(nullptr));

    TCRVNamedObject* added = nullptr;
    // No handler is set yet, so this call must return quietly instead of calling an empty
    // function.
    connection.NotifyObjectAdded(nullptr);
    connection.OnObjectAdded = [&](TCRVNamedObject* Object) { added = Object; };
    TCRVNamedObject object(nullptr);
    connection.NotifyObjectAdded(&object);
    EXPECT_EQ(added, &object);
}

TEST(Connection, ObjectFilterAndMappings)
{
    TDBConnection connection;
    EXPECT_TRUE(connection.PassesObjectFilter(S("anything")));
    // Without include masks every name passes; with one, a name has to match it. Matching ignores
    // case, so "a1" passes "A*".
    connection.IncludeMasks = S("A*");
    EXPECT_FALSE(connection.PassesObjectFilter(S("B1")));
    EXPECT_TRUE(connection.PassesObjectFilter(S("a1")));
    connection.IncludeMasks.clear();
    connection.ExcludeMasks = S("TMP*");
    EXPECT_FALSE(connection.PassesObjectFilter(S("TMP_X")));
    EXPECT_TRUE(connection.PassesObjectFilter(S("X")));
    // The extra masks join the others.
    connection.ExtraExcludeMasks = S("OLD*");
    EXPECT_FALSE(connection.PassesObjectFilter(S("OLD_X")));
    EXPECT_FALSE(connection.PassesObjectFilter(S("TMP_X")));
    connection.ExcludeMasks.clear();
    connection.ExtraExcludeMasks.clear();
    // The other three mask lists are empty here, so the extra include mask is enough by itself to
    // shut out "C1".
    connection.ExtraIncludeMasks = S("B*");
    EXPECT_TRUE(connection.PassesObjectFilter(S("B1")));
    EXPECT_FALSE(connection.PassesObjectFilter(S("C1")));

    // Case does not matter and an underscore counts as a space, so "Set_Default" and "SET DEFAULT"
    // both give 4. "NO ACTION" and an empty text share 0 and cannot be told apart afterwards.
    const std::pair<const char*, int> actions[] = {{"CASCADE", 2},     {"cascade", 2},   {"SET NULL", 3},
                                                   {"set_null", 3},    {"RESTRICT", 1},  {"SET DEFAULT", 4},
                                                   {"Set_Default", 4}, {"NO ACTION", 0}, {"", 0}};
    for (const auto& [text, action] : actions)
        EXPECT_EQ(connection.MapReferentialAction(S(text)), action) << text;
    EXPECT_EQ(connection.MapSortOption(S("desc")), S("DESC"));
}

TEST(Connection, CatalogTextsTakeNamesAsLiterals)
{
    // A quote inside a name is doubled so that it cannot end the literal, and "%%" comes out as
    // one percent sign.
    EXPECT_EQ(FormatCatalogSQL(S("WHERE name = '%s' AND x LIKE 'a%%'"), {S("O'Brien")}),
              S("WHERE name = 'O''Brien' AND x LIKE 'a%'"));
    EXPECT_EQ(FormatCatalogSQL(S("SELECT 1"), {}), S("SELECT 1"));
    // A slot without a name for it is an error, and so is a single percent sign that starts no
    // known slot, as in 'x%'.
    EXPECT_FALSE(ErrorOf([] { FormatCatalogSQL(S("WHERE a = '%s'"), {}); }).isEmpty());
    EXPECT_FALSE(ErrorOf([] { FormatCatalogSQL(S("WHERE a LIKE 'x%'"), {}); }).isEmpty());
    // The schema name holds a percent sign and a quote on purpose. The percent sign must survive
    // as plain text and not be read as a slot, and the quote is doubled, so dbo%' becomes
    // 'dbo%'''.
    EXPECT_EQ(PrepareCatalogSQL(S("WHERE s = '%schemaobject' AND t = '%s' AND u = '%schemaobject'"),
                                S("dbo%'"), S("T")),
              S("WHERE s = 'dbo%''' AND t = 'T' AND u = 'dbo%'''"));
    // "%schemaobject" is replaced as written only.
    EXPECT_EQ(PrepareCatalogSQL(S("'%SCHEMAOBJECT'"), S("x"), S("T")), S("'TCHEMAOBJECT'"));
}

TEST_F(SqliteConnection, StatementsRunOnTheSharedQuery)
{
    Exec(S("CREATE TABLE t (id INTEGER, name TEXT)"));
    Exec(S("INSERT INTO t VALUES (1, 'a'), (2, NULL)"));
    Connection.OpenSQL(S("SELECT id, name FROM t ORDER BY id"));
    TDBQuery& query = *Connection.SharedQuery;
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldText(S("NAME")), S("a"));
    query.Next();
    EXPECT_TRUE(query.FieldText(S("name")).isEmpty());
    // FieldText gives an empty text for NULL, so only IsFieldNull tells NULL from an empty string.
    // For a null field pointer it answers false, so a missing column has to be detected through
    // FieldByName.
    EXPECT_TRUE(query.IsFieldNull(query.FieldByName(S("name"))));
    EXPECT_FALSE(query.IsFieldNull(nullptr));
    EXPECT_EQ(Connection.QueriesCreated, 0);

    EXPECT_EQ(Connection.GetRecordCount(S("t")), 2);
    Connection.DeleteAllRecords(S("t"));
    EXPECT_EQ(Connection.GetRecordCount(S("t")), 0);
    // The counter is read again because the calls above may have raised it; only the difference
    // across the two identity calls counts.
    const int queries = Connection.QueriesCreated;
    Connection.IdentityInsertOn(S("t"));
    Connection.IdentityInsertOff(S("t"));
    EXPECT_EQ(Connection.QueriesCreated, queries);

    EXPECT_TRUE(ErrorOf([&] { Exec(S("INSERT INTO missing VALUES (1)")); }).contains(S("missing")));
    // The connection opens again after a close, and its shared query works on.
    Connection.Disconnect();
    EXPECT_FALSE(Connection.IsConnected());
    Connection.Connect();
    // The file outlives the close, so table t is still there. Its rows were deleted earlier, which
    // leaves this row as the only one.
    Exec(S("INSERT INTO t VALUES (3, 'c')"));
    EXPECT_EQ(Connection.GetRecordCount(S("t")), 1);
}

TEST_F(SqliteConnection, NameListsReadTheCatalogColumns)
{
    Exec(S("CREATE TABLE cat (RE_TABLENAME TEXT, RE_SCHEMANAME TEXT, RE_VIEWNAME TEXT)"));
    Exec(S("INSERT INTO cat VALUES ('T1', 'A', 'V1'), ('T2', 'A', NULL), ('T3', ' B ', 'V3'), ('T4', NULL, "
           "'V4')"));
    Connection.Catalog[crTableNames] = S("SELECT * FROM cat");
    Connection.Catalog[crViews] = S("SELECT * FROM cat WHERE RE_VIEWNAME IS NOT NULL");
    QStringList names;
    Connection.GetTableNames(names, false);
    // The schema is trimmed, so ' B ' gives "B.T3", and a NULL schema gives "T4" without a leading
    // dot. Passing true leaves the schema out of each name.
    EXPECT_EQ(names, QStringList({S("A.T1"), S("A.T2"), S("B.T3"), S("T4")}));
    names.clear();
    Connection.GetTableNames(names, true);
    EXPECT_EQ(names, QStringList({S("T1"), S("T2"), S("T3"), S("T4")}));
    // The list starts with "B" to show that names are appended without duplicates: A occurs twice
    // in the table and is added once, B is not repeated, and the NULL schema adds nothing.
    names = QStringList({S("B")});
    Connection.GetSchemaNames(names);
    EXPECT_EQ(names, QStringList({S("B"), S("A")}));
    names.clear();
    Connection.GetViewNames(names, false);
    EXPECT_EQ(names, QStringList({S("A.V1"), S("B.V3"), S("V4")}));
    // A request the driver has no text for makes no query.
    const int queries = Connection.QueriesCreated;
    names.clear();
    Connection.GetProcedureNames(names, false);
    Connection.GetSequenceNames(names, false);
    Connection.GetDomainNames(names, false);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(Connection.QueriesCreated, queries);

    Exec(
        S("CREATE TABLE fk (RE_PARENTSCHEMA TEXT, RE_PARENT TEXT, RE_PARENTCOLUMN TEXT, RE_CHILDSCHEMA TEXT, "
          "RE_CHILD TEXT, RE_CHILDCOLUMN TEXT)"));
    Exec(S("INSERT INTO fk VALUES ('s', 'P', 'a', 'c', 'C', 'x'), ('s', 'P', 'b', 'c', 'C', 'y'), "
           "('', 'Q', 'k', '', 'D', 'k')"));
    Connection.Catalog[crRelationships] = S("SELECT * FROM fk");
    names.clear();
    Connection.GetRelationshipNames(names, false);
    // Each row makes its own entry, so the two column pairs between P and C give two names. Empty
    // schemas drop their dot on both sides.
    EXPECT_EQ(names, QStringList({S("s.P.a - c.C.x"), S("s.P.b - c.C.y"), S("Q.k - D.k")}));
    names.clear();
    Connection.GetRelationshipNames(names, true);
    EXPECT_EQ(names.first(), S("P.a - C.x"));
}

TEST_F(SqliteConnection, CatalogColumnsHaveDefaults)
{
    Connection.OpenSQL(
        S("SELECT 'yes' AS re_required, NULL AS RE_SEED, ' 12 ' AS RE_PRECISION, 'x' AS RE_POS, "
          "NULL AS RE_COMMENT"));
    const TDBQuery& query = *Connection.SharedQuery;
    // The column was selected as re_required, so the lookup ignores case, and 'yes' counts as
    // true. A flag whose column is absent reads as false.
    EXPECT_TRUE(ReadCatalogFlag(query, RE_REQUIRED));
    EXPECT_FALSE(ReadCatalogFlag(query, RE_NOTREQUIRED));
    // Seed is NULL and increment was not selected at all, yet both fall back to 1. Precision ' 12
    // ' is trimmed to 12, and 'x' is no number, so the position becomes 0.
    EXPECT_EQ(ReadCatalogInteger(query, RE_SEED), 1);
    EXPECT_EQ(ReadCatalogInteger(query, RE_INCREMENT), 1);
    EXPECT_EQ(ReadCatalogInteger(query, RE_PRECISION), 12);
    EXPECT_EQ(ReadCatalogInteger(query, RE_POS), 0);
    EXPECT_TRUE(ReadCatalogText(query, RE_COMMENT).isEmpty());
    // Presence is about the column, not its value: the comment is NULL in this row and still
    // counts as present.
    EXPECT_TRUE(IsCatalogColumnPresent(query, RE_COMMENT));
    EXPECT_FALSE(IsCatalogColumnPresent(query, RE_CHAR_LENGTH));
    EXPECT_EQ(CatalogColumnDefault(S("re_seed")), S("1"));
}
