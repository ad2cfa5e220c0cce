/*
 * Checks the DB2 driver without a DB2 server. Catalog statements are compared as text, while the
 * import test answers them from a recorded catalog file, so the rows take the usual path from the
 * connection into the model. Query parameters, the connection string and the message of a failed
 * connect are tested on their own. The script test splits an SQL file into statements and then
 * imports the same file, which ties the splitter to the objects it must yield.
 */
#include "reveng/zDB2Driver.h"

#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zStringUtils.h"

#include "tests/support/RecordedCatalog.h"
#include "tests/support/TestSupport.h"
#include "tests/reveng/ScriptStatements.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TRecordedDB2 = TarvikTest::TRecordedConnection<TDB2Connection, TDB2Query>;

// Gives each test a connection set to db2udb8. It has no recorded rows until a test calls
// Catalog.Load; tests that just look at statement texts do without.
class DB2Driver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Connection.SetDBID(u"db2udb8"_s);
    }
    TRecordedDB2 Connection;
};

} // namespace

TEST_F(DB2Driver, TheFactoryMakesTheConnectionWithItsScript)
{
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"db2"_s);
    ASSERT_NE(dynamic_cast<TDB2Connection*>(connection.get()), nullptr);
    // The temporary script lives until the end of the full expression, so the pointer from the
    // cast may be compared here but must not be kept. The same holds for the query below.
    EXPECT_NE(dynamic_cast<TDB2Script*>(connection->CreateScript().get()), nullptr);
    EXPECT_NE(dynamic_cast<TDB2Query*>(connection->CreateQuery().get()), nullptr);
}

TEST_F(DB2Driver, CatalogStatementsFollowTheSchema)
{
    Connection.Parameters.SetValue(u"SCHEMANAME"_s, u"SALES"_s);
    EXPECT_TRUE(Connection.GetCatalogSQL(crTables).endsWith(u" AND TABSCHEMA = 'SALES'"_s));
    EXPECT_TRUE(Connection.GetCatalogSQL(crRelationships).contains(u" AND ref.TABSCHEMA = 'SALES'"_s));
    // A quote in the schema name is doubled for the SQL literal, and "%" has to stay as it is,
    // though the statement is later filled in through "%" placeholders.
    Connection.Parameters.SetValue(u"SCHEMANAME"_s, u"O'K%"_s);
    EXPECT_TRUE(Connection.GetCatalogSQL(crTables).endsWith(u" AND TABSCHEMA = 'O''K%'"_s));
    // Texts the base formats keep their "%" through the formatting.
    EXPECT_EQ(
        PrepareCatalogSQL(Connection.GetCatalogSQL(crCheckConstraints), u"X"_s, u"T"_s),
        u"SELECT CONSTNAME as re_conname, TEXT as re_constraint FROM SYSCAT.CHECKS WHERE TABNAME = 'T' AND "
        u"TABSCHEMA = 'O''K%'"_s);
    // Without a schema parameter the table list excludes the system schemas, and the statements
    // for one table take the schema handed to PrepareCatalogSQL, here SALES. With the parameter
    // set it was the other way round: "X" was passed above, yet 'O''K%' stands in the result.
    Connection.Parameters.SetValue(u"SCHEMANAME"_s, QString());
    EXPECT_TRUE(Connection.GetCatalogSQL(crTables).endsWith(u" AND TABSCHEMA not in "_s + DB2SystemSchemas));
    // The literal has 63 characters, so cutting both sides to the last 58 drops its "WHERE" and
    // compares the rest.
    EXPECT_EQ(PrepareCatalogSQL(Connection.GetCatalogSQL(crColumns), u"SALES"_s, u"ORDERS"_s).right(58),
              u"WHERE TABNAME = 'ORDERS' AND TABSCHEMA = 'SALES' ORDER BY COLNO"_s.right(58));
    // Key columns are joined within their constraint's schema and table.
    EXPECT_TRUE(Connection.GetCatalogSQL(crPrimaryKey).contains(u"cols.TABSCHEMA = con.TABSCHEMA"_s));
    // A join on the constraint name alone would mix the columns of constraints that have the same
    // name on different tables.
    EXPECT_TRUE(Connection.GetCatalogSQL(crRelationships).contains(u"fkcols.TABNAME = ref.TABNAME"_s));
    // The driver has no statement for these requests and says so with an empty text.
    for (TCatalogRequest request : {crDomains, crSequences, crRules})
        EXPECT_TRUE(Connection.GetCatalogSQL(request).isEmpty());

    // The codes count in either case, as "n" shows, and an empty code gives 0 like "A". Sort
    // options below are stricter: "D" means DESC, but "d" gives an empty text.
    const std::pair<const char*, int> actions[] = {{"C", 2}, {"n", 3}, {"R", 1}, {"A", 0}, {"", 0}};
    for (const auto& [code, action] : actions)
        EXPECT_EQ(Connection.MapReferentialAction(QString::fromUtf8(code)), action) << code;
    EXPECT_EQ(Connection.MapSortOption(u"A"_s), u"ASC"_s);
    EXPECT_EQ(Connection.MapSortOption(u"D"_s), u"DESC"_s);
    EXPECT_EQ(Connection.MapSortOption(u"I"_s), QString());
    EXPECT_EQ(Connection.MapSortOption(u"d"_s), QString());
}

TEST_F(DB2Driver, RecordedCatalogBecomesTheModel)
{
    Connection.Catalog.Load(TarvikTest::FixturesDir() + u"/catalogs/db2.txt"_s);
    QStringList errors;
    // Gathers just the error messages, so that a failure prints their text and not merely a count.
    // The lambda refers to the local list, which therefore has to live as long as the import runs.
    Connection.OnLog = [&](TCRVLogger*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
        if (Kind == mkError)
            errors << Text;
    };
    Connection.ObjectSelection = {u"SALES.CUSTOMER"_s, u"SALES.ORDERS"_s};
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"db2udb8"_s);
    ASSERT_TRUE(Connection.ImportIntoDataDictionary(&model));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"\n"_s).toStdString();
    // Unlike the SQLite import, this target keeps its schemas, so tables are looked up with their
    // qualified names.
    TCRVEntity* customer = model.FindEntityByQualifiedName(u"SALES.CUSTOMER"_s);
    ASSERT_NE(customer, nullptr);
    auto column = [&](TCRVEntity* Table, const char* Name) {
        return static_cast<TCRVAttribute*>(Table->Attributes.FindByName(QString::fromUtf8(Name)));
    };
    EXPECT_TRUE(column(customer, "ID")->GetDataType()->AutoNumber);
    EXPECT_TRUE(column(customer, "ID")->IsPrimaryKey());
    EXPECT_TRUE(column(customer, "NAME")->IsNotNull());
    EXPECT_FALSE(column(customer, "BALANCE")->IsNotNull());
    EXPECT_EQ(column(customer, "BALANCE")->GetDataType()->Length, u"10"_s);
    // Length is a text and Precision a number, hence the different forms of the two expected
    // values.
    EXPECT_EQ(column(customer, "BALANCE")->GetDataType()->Precision, 2);
    EXPECT_EQ(column(customer, "NAME")->Comment, u"Full name"_s);

    // Keys and unique constraints by their own names; their indexes are the system's.
    EXPECT_EQ(customer->PKConstraint->NameTemplate(), u"PK_CUSTOMER"_s);
    QStringList uniques;
    for (int i = 0; i < customer->Constraints.Count(); ++i) {
        const TCRVConstraint* c = customer->GetConstraint(i);
        // The list also holds constraints of other kinds, which must not get into the comparison.
        if (c->ConstraintType != ctUnique)
            continue;
        // The constraint stores ids of columns; the list needs to know the table before it can
        // turn them into names.
        c->AttributeIDs.Entity = customer;
        QStringList columns;
        c->AttributeIDs.GetAttributeNames(columns);
        uniques << c->GetName() + u'(' + columns.join(u',') + u')';
    }
    EXPECT_EQ(uniques, QStringList{u"UQ_CUSTOMER_NAME(NAME)"_s});
    // These are the two indexes checked below. An index that merely backs the primary key or the
    // unique constraint would raise the count.
    EXPECT_EQ(customer->Indexes.Count(), 2);

    auto* balance = static_cast<TCRVIndex*>(customer->Indexes.FindByName(u"IX_CUSTOMER_BAL"_s));
    ASSERT_NE(balance, nullptr);
    ASSERT_EQ(balance->ColumnCount(), 1);
    EXPECT_EQ(balance->GetColumn(0)->ColumnSortOption, u"DESC"_s);
    EXPECT_EQ(balance->IndexType, QString());
    // A unique index keys on its own columns and carries its INCLUDE columns.
    auto* code = static_cast<TCRVIndex*>(customer->Indexes.FindByName(u"UX_CUSTOMER_CODE"_s));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->IndexType, u"UNIQUE"_s);
    // NAME must not become a second key column: the index would then demand unique pairs of CODE
    // and NAME instead of unique codes. It goes into IndexOptions.
    ASSERT_EQ(code->ColumnCount(), 1);
    EXPECT_EQ(code->GetColumn(0)->GetAttribute(), column(customer, "CODE"));
    EXPECT_EQ(code->IndexOptions, u"INCLUDE (NAME)"_s);

    TCRVEntity* orders = model.FindEntityByQualifiedName(u"SALES.ORDERS"_s);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Triggers.Count(), 1);
    QList<TCRVRelationship*> relationships;
    model.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    // 1 is what MapReferentialAction makes of "R", and 0 what it makes of "A".
    EXPECT_EQ(relationships[0]->DeleteRule, 1);
    EXPECT_EQ(relationships[0]->UpdateRule, 0);
    QList<TCRVView*> views;
    model.GetViews(views);
    EXPECT_EQ(views.size(), 1);
    QList<TCRVProcedure*> procedures;
    model.GetProcedures(procedures);
    EXPECT_EQ(procedures.size(), 1);
}

TEST_F(DB2Driver, ParametersByTheirQuotedOrBareNameAndLargeValuesAsBlobs)
{
    // Assigning the SQL text is enough to create the parameters; ParamByName finds them without
    // any prepare step in between.
    TDB2Query query(&Connection);
    *query.GetSQL() = QStringList{u"INSERT INTO T (A, B) VALUES (:\"Order Id\", :NOTE)"_s};
    ASSERT_NE(query.ParamByName(u"Order Id"_s), nullptr);
    // The lookup takes the name without quotes, but the parameter keeps them in Name, as written
    // in the statement.
    EXPECT_EQ(query.ParamByName(u"Order Id"_s)->Name, u"\"Order Id\""_s);
    ASSERT_NE(query.ParamByName(u"NOTE"_s), nullptr);
    EXPECT_EQ(query.ParamByName(u"NONE"_s), nullptr);
    const QString file = TarvikTest::NewTempDir() + u"/note.txt"_s;
    TarvikTest::WriteBytes(file, "text");
    // The file's content is loaded into the value as bytes, and the type becomes ftBlob even
    // though ftMemo was asked for.
    query.SetParamBlob(query.ParamByName(u"NOTE"_s), file, ftMemo);
    EXPECT_EQ(query.ParamByName(u"NOTE"_s)->DataType, ftBlob);
    EXPECT_EQ(query.ParamByName(u"NOTE"_s)->Value.toByteArray(), QByteArray("text"));
}

TEST_F(DB2Driver, ConnectionStringAndMissingDriver)
{
    Connection.Parameters.SetValue(u"Databasename"_s, u"SHOP"_s);
    Connection.Parameters.SetValue(u"UserName"_s, u"db2inst1"_s);
    Connection.Parameters.SetValue(u"PassWord"_s, u"pa;ss"_s);
    // A semicolon separates the entries of an ODBC connection string, so a password that contains
    // one is put in braces; the other values stay bare.
    EXPECT_EQ(Connection.GetConnectionString(u"IBM DB2 ODBC DRIVER"_s),
              u"DRIVER=IBM DB2 ODBC DRIVER;DATABASE=SHOP;UID=db2inst1;PWD={pa;ss}"_s);
    EXPECT_EQ(Connection.GetDisplayName(), u"SHOP"_s);
    // Once a database file is set it is displayed in place of the database name.
    Connection.Parameters.SetValue(u"DatabaseFile"_s, u"shop.db"_s);
    EXPECT_EQ(Connection.GetDisplayName(), u"shop.db"_s);
    // A plain connection in place of the recorded one, so that Connect really tries and fails.
    TDB2Connection real;
    real.SetDBID(u"db2udb8"_s);
    real.Parameters.SetValue(u"PassWord"_s, u"pa;ss"_s);
    const QString message = TarvikTest::ErrorMessage([&] { real.Connect(); });
    EXPECT_FALSE(message.isEmpty());
    // The advice to install the client is expected only where no ODBC driver with DB2 or IBM in
    // its name is found; elsewhere the attempt fails with another message. In both cases the
    // password must not appear in it.
    if (FindOdbcDriver(OdbcDriverNames(), {u"DB2"_s, u"IBM"_s}).isEmpty())
        EXPECT_TRUE(message.contains(
            u";\r\nFor connecting to DB2 you need to install the DB2 client software.  You can"_s))
            << message.toStdString();
    EXPECT_FALSE(message.contains(u"pa;ss"_s));
}

TEST(DB2Script, TerminatorLinesKeepCompoundStatementsWhole)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TDB2Connection connection;
    connection.SetDBID(u"db2udb8"_s);
    std::unique_ptr<TDBScript> script = connection.CreateScript();
    // Has to be set before ScriptStatements, which calls Prepare and with it splits the text.
    script->JoinContinuations = false;
    const QStringList statements = ScriptStatements(
        *script,
        TextToStringList(
            QString::fromUtf8(TarvikTest::ReadBytes(TarvikTest::FixturesDir() + u"/scripts/db2-shop.sql"_s))),
        [](const QString& SQL) { return SQL.trimmed(); });
    // An assertion, because the checks below read the entries 7 to 9 by position.
    ASSERT_EQ(statements.size(), 10) << statements.join(u"\n----\n"_s).toStdString();
    EXPECT_TRUE(statements[7].startsWith(u"CREATE TRIGGER SALES.TR_LINE_AI"_s));
    EXPECT_TRUE(statements[7].endsWith(u"END"_s)) << statements[7].toStdString();
    EXPECT_TRUE(statements[8].startsWith(u"CREATE PROCEDURE SALES.P_CLOSE"_s));
    // The semicolons inside the body did not end the statement; a splitter that cut at each of
    // them would yield more than ten pieces.
    EXPECT_TRUE(statements[8].contains(u"QUANTITY = 0;"_s));
    EXPECT_TRUE(statements[9].startsWith(u"COMMENT ON TABLE"_s));

    TCRVDataDictionary model;
    model.SetTargetDBMS(u"db2udb8"_s);
    QStringList log;
    // The same file now goes through the whole import, from the splitter to the objects of the
    // model.
    const int errors = ImportSQLFileIntoModel(
        &model, nullptr, TarvikTest::FixturesDir() + u"/scripts/db2-shop.sql"_s, nullptr, &log);
    // "rror" finds both "Error" and "error" in the log.
    EXPECT_EQ(errors, 0) << log.filter(u"rror"_s).join(u"\n"_s).toStdString();
    QList<TCRVEntity*> tables;
    model.GetEntities(tables);
    EXPECT_EQ(tables.size(), 3);
    TCRVEntity* line = model.FindEntityByQualifiedName(u"SALES.ORDER_LINE"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->PKConstraint->AttributeIDs.size(), 2);
    ASSERT_EQ(line->Triggers.Count(), 1);
    EXPECT_TRUE(static_cast<TCRVTrigger*>(line->Triggers.GetItem(0))->Code.contains(u"N.QUANTITY"_s));
    QList<TCRVRelationship*> relationships;
    model.GetRelationships(relationships);
    EXPECT_EQ(relationships.size(), 2);
    QList<TCRVView*> views;
    model.GetViews(views);
    EXPECT_EQ(views.size(), 1);
    QList<TCRVProcedure*> procedures;
    model.GetProcedures(procedures);
    ASSERT_EQ(procedures.size(), 1);
    EXPECT_TRUE(procedures[0]->Code.contains(u"DELETE FROM"_s));
    // The semicolon within the quoted comment must not split the statement either, or the text
    // would end after "People".
    EXPECT_EQ(model.FindEntityByQualifiedName(u"SALES.CUSTOMER"_s)->Comment, u"People; who buy"_s);
}
