/*
 * Checks the SQL Server side of the reverse-engineering code: the catalog SQL chosen for a target
 * ID, the model built from the answers, the splitting of scripts into statements, and the decision
 * to rebuild a changed table. Import tests run against a recorded connection, which answers
 * catalog statements from stored results and keeps the statements sent, so both the resulting
 * model and the SQL can be checked. The target ID set with SetDBID steers nearly everything and is
 * set before a statement, script or import is asked for. The last groups work without a recording:
 * they compare texts directly, or build two models in memory and change one of them.
 */
#include "reveng/zSQLServerDriver.h"

#include "reveng/zImportDatabase.h"
#include "reveng/zODBCConnection.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDDLUtils.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "foundation/zStringUtils.h"

#include "tests/support/RecordedCatalog.h"
#include "tests/support/TestSupport.h"
#include "tests/reveng/ScriptStatements.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TRecordedSQLServer = TarvikTest::TRecordedConnection<TSQLServerConnection, TMSSQLQuery>;

// The members are built anew for each test, so recorded statements, the model and the collected
// errors never leak from one test into the next. Import fills all three; a test that needs another
// target or a poorer catalog skips it and sets up the pieces itself.
class SQLServerDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This runs before each test of the fixture only. The plain TEST cases do not pass through
        // here, so those that need the import core or the definitions folder set them in their own
        // bodies.
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    }

    // The recorded catalog of a 2012 database; the tables of the selection are imported.
    void Import(const QString& DBID = u"mssqlserver2012"_s)
    {
        // The ID goes to the connection here and to the model below, so that SQL and data types
        // are chosen for the same target. The recording loaded next is the 2012 one whatever ID is
        // passed.
        Connection.SetDBID(DBID);
        Connection.Catalog.Load(TarvikTest::FixturesDir() + u"/catalogs/sqlserver2012.txt"_s);
        // The names are qualified because Customer exists in two schemas. A recorded table that is
        // not listed here must stay out of the model, which the lookup of sales.Skipped checks.
        Connection.ObjectSelection = {u"sales.Customer"_s, u"sales.Orders"_s, u"dbo.Customer"_s};
        // Only error messages are kept; other kinds are dropped, so an empty or filtered list
        // speaks for failures alone. The lambda writes into the fixture's own list, which
        // therefore grows over all imports of one test.
        Connection.OnLog = [this](TCRVLogger*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
            if (Kind == mkError)
                Errors << Text;
        };
        Model.SetTargetDBMS(DBID);
        // A true result does not mean that no error was logged: the recorded catalog holds a
        // sequence that fails, and the import still returns true. A fatal assertion leaves only
        // this helper, so the calling test goes on after it.
        ASSERT_TRUE(Connection.ImportIntoDataDictionary(&Model));
    }
    // Name carries the schema, as in "sales.Customer"; the bare table name would not tell the two
    // Customer tables apart.
    TCRVEntity* Table(const QString& Name) { return Model.FindEntityByQualifiedName(Name); }
    // Gives null for an unknown table instead of failing, so that the calling test can report the
    // missing object itself. The static cast relies on the Attributes list holding nothing but
    // attributes.
    TCRVAttribute* Column(const QString& TableName, const QString& Name)
    {
        TCRVEntity* table = Table(TableName);
        return table ? static_cast<TCRVAttribute*>(table->Attributes.FindByName(Name)) : nullptr;
    }
    // Works like Column. The null result is also used on purpose, to show that an index has not
    // landed on the table of the same name in the other schema.
    TCRVIndex* Index(const QString& TableName, const QString& Name)
    {
        TCRVEntity* table = Table(TableName);
        return table ? static_cast<TCRVIndex*>(table->Indexes.FindByName(Name)) : nullptr;
    }
    // Picks from the recorded statements those holding Text in either letter case. An empty result
    // proves that a statement was not sent, provided the code under test has run on this same
    // connection.
    QStringList SentContaining(const QString& Text) const
    {
        return Connection.Catalog.Statements.filter(Text, Qt::CaseInsensitive);
    }

    TRecordedSQLServer Connection;
    TCRVDataDictionary Model;
    QStringList Errors;
};

// Splits a script as the given target would and returns the statement texts. The connection is
// declared before the script, so it is destroyed after it and outlives the object it made.
QStringList Statements(const QString& DBID, const QString& Script)
{
    TSQLServerConnection connection;
    connection.SetDBID(DBID);
    std::unique_ptr<TDBScript> script = connection.CreateScript();
    return ScriptStatements(*script, TextToStringList(Script));
}

} // namespace

TEST_F(SQLServerDriver, TheFactoryMakesTheConnectionWithItsScriptAndBuilder)
{
    // The factory gets only the ID and returns the base type; the casts below show which classes
    // really stand behind it. The script and query made inside the checks are temporaries that
    // live until the end of their own statement, long enough for the cast.
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"mssqlserver"_s);
    ASSERT_NE(dynamic_cast<TSQLServerConnection*>(connection.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMSSQLScript*>(connection->CreateScript().get()), nullptr);
    EXPECT_NE(dynamic_cast<TSQLServerRestructure*>(connection->Restructure.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMSSQLQuery*>(connection->CreateQuery().get()), nullptr);
}

TEST(SQLServerCatalog, TheGenerationFollowsTheEndOfTheTargetId)
{
    // Several IDs may share a generation: 2014 is read with the 2012 catalog, and both 7 and 2000
    // count as Legacy. The upper-case 2008 entry shows that letter case plays no part.
    const std::pair<const char*, TSQLServerGeneration> cases[] = {
        {"mssqlserver2014", TSQLServerGeneration::V2012}, {"mssqlserver2012", TSQLServerGeneration::V2012},
        {"MSSQLSERVER2008", TSQLServerGeneration::V2008}, {"mssqlserver2005", TSQLServerGeneration::V2005},
        {"azure1", TSQLServerGeneration::Azure},          {"mssqlserver2000", TSQLServerGeneration::Legacy},
        {"mssqlserver7", TSQLServerGeneration::Legacy},
    };
    for (const auto& [id, generation] : cases)
        EXPECT_EQ(SQLServerGeneration(QString::fromUtf8(id)), generation) << id;
}

TEST(SQLServerCatalog, TheSchemaFilterStaysOneLiteralInEveryStatement)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    // These requests are put to GetCatalogSQL, while the second list goes to GetBulkCatalogSQL,
    // whose statements cover all tables at once. A request belongs to one of the two: crColumns
    // has a bulk text but an empty plain one.
    const TCatalogRequest plain[] = {crTableNames, crTables, crViews, crProcedures, crRelationships};
    const TCatalogRequest bulk[] = {crColumns,          crPrimaryKey,    crUniqueConstraints,
                                    crCheckConstraints, crTableTriggers, crIndexes};
    // The 2000 target is left out because it has no bulk statement for unique constraints, so the
    // checks below could not hold for every request.
    for (const char* id : {"mssqlserver2012", "mssqlserver2005", "azure1"}) {
        SCOPED_TRACE(id);
        TSQLServerConnection connection;
        connection.SetDBID(QString::fromUtf8(id));
        // A schema name with a quote is the hard case: it must arrive as 'O''Neil', with the quote
        // doubled. Left single, it would end the literal early and turn the rest of the name into
        // SQL.
        connection.Parameters.SetValue(u"SCHEMANAME"_s, u"O'Neil"_s);
        for (TCatalogRequest request : plain) {
            const QString sql = connection.GetCatalogSQL(request);
            EXPECT_TRUE(sql.contains(u"'O''Neil'"_s)) << int(request) << sql.toStdString();
            // A placeholder still in the text would mean that the filter was never filled in.
            EXPECT_FALSE(sql.contains(u"%schemaname"_s));
        }
        for (TCatalogRequest request : bulk) {
            const QString sql = connection.GetBulkCatalogSQL(request);
            EXPECT_TRUE(sql.contains(u"'O''Neil'"_s)) << int(request) << sql.toStdString();
            // A bulk statement returns rows of many tables, so it has to name the schema of each
            // row. Without that column, rows of two tables with the same name could not be told
            // apart.
            EXPECT_TRUE(sql.contains(u"re_schemaname"_s, Qt::CaseInsensitive)) << int(request);
        }
        // With no schema given, the condition has to disappear. A comparison with an empty name
        // would match no schema and the import would silently find nothing.
        connection.Parameters.SetValue(u"SCHEMANAME"_s, QString());
        for (TCatalogRequest request : bulk)
            EXPECT_FALSE(connection.GetBulkCatalogSQL(request).contains(u"= '')"_s)) << int(request);
        // Without a chosen schema the system schema is still shut out. The text is matched with
        // its leading WHERE and its outer spaces, so the condition must open the clause and stay
        // apart from what follows it.
        EXPECT_TRUE(connection.GetBulkCatalogSQL(crIndexes).contains(u" WHERE s.name <> 'sys' "_s));
        EXPECT_TRUE(connection.GetBulkCatalogSQL(crUniqueConstraints).contains(u" WHERE s.name <> 'sys' "_s));
        // A check is joined to its table within its schema.
        EXPECT_TRUE(connection.GetBulkCatalogSQL(crCheckConstraints)
                        .contains(u"CC.CONSTRAINT_SCHEMA=TC.CONSTRAINT_SCHEMA"_s));
        // Requests answered by the all-tables passes have no text of their own.
        EXPECT_TRUE(connection.GetCatalogSQL(crColumns).isEmpty());
        EXPECT_TRUE(connection.GetCatalogSQL(crFunctions).isEmpty());
    }
}

TEST(SQLServerCatalog, EachGenerationReadsItsOwnCatalog)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    // One connection is switched from target to target, so the checks also show that the SQL
    // follows the latest SetDBID and does not stay with the texts of the target before.
    TSQLServerConnection connection;
    connection.SetDBID(u"azure1"_s);
    // For azure1 neither table nor column comments are asked for: the re_comment column and the
    // extended_properties source are both absent from the statements.
    EXPECT_FALSE(connection.GetCatalogSQL(crTables).contains(u"re_comment"_s));
    EXPECT_TRUE(connection.GetCatalogSQL(crViews).contains(u"sys.all_sql_modules"_s));
    EXPECT_FALSE(connection.GetBulkCatalogSQL(crColumns).contains(u"extended_properties"_s));
    connection.SetDBID(u"mssqlserver2012"_s);
    EXPECT_TRUE(connection.GetCatalogSQL(crTables).contains(u"re_comment"_s));
    EXPECT_TRUE(connection.GetCatalogSQL(crTables).contains(u"microsoft_database_tools_support"_s));
    EXPECT_TRUE(connection.GetBulkCatalogSQL(crColumns).contains(u"re_columnoptions"_s));
    EXPECT_TRUE(connection.GetBulkCatalogSQL(crIndexes).contains(u"filter_definition"_s));
    connection.SetDBID(u"mssqlserver2005"_s);
    // Column options and index filters are asked for on 2012 but not on 2005. The two negative
    // checks mirror the positive ones above, so a text shared by mistake between the generations
    // fails here.
    EXPECT_FALSE(connection.GetBulkCatalogSQL(crColumns).contains(u"re_columnoptions"_s));
    EXPECT_FALSE(connection.GetBulkCatalogSQL(crIndexes).contains(u"filter_definition"_s));
    connection.SetDBID(u"mssqlserver2000"_s);
    EXPECT_TRUE(connection.GetCatalogSQL(crTables).contains(u"sysproperties"_s));
    // The legacy statement returns a constant schema name, so the schema of a column row says
    // nothing about the owner of its table. LegacyColumnsFindTheirTableByName shows how the import
    // copes with that.
    EXPECT_TRUE(connection.GetBulkCatalogSQL(crColumns).contains(u"'dbo' AS re_schemaname"_s));
    // An empty text means that this target has no bulk statement for the request.
    EXPECT_TRUE(connection.GetBulkCatalogSQL(crUniqueConstraints).isEmpty());
    EXPECT_TRUE(connection.GetBulkCatalogSQL(crIndexes).contains(u"sysindexkeys"_s));
    EXPECT_TRUE(
        connection.GetCatalogSQL(crRelationships).contains(u"INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS"_s));
}

TEST_F(SQLServerDriver, RecordedCatalogBecomesTheModel)
{
    Import();
    // Only the sequence whose start does not fit fails (its own test).
    EXPECT_EQ(Errors.filter(u"S_Bad"_s).size(), Errors.size()) << Errors.join(u"\n"_s).toStdString();

    // The same table name in two schemas: every pass finds the right one.
    ASSERT_TRUE(Table(u"sales.Customer"_s));
    ASSERT_TRUE(Table(u"dbo.Customer"_s));
    // This table is not in the selection set by Import, so it must not appear.
    EXPECT_FALSE(Table(u"sales.Skipped"_s));
    EXPECT_EQ(Table(u"sales.Customer"_s)->Comment, u"People who buy"_s);
    // The count of one is what matters: had the column pass matched by bare name, the columns of
    // sales.Customer would have been added here too. The key names and clusterings below test the
    // same mix-up for the key pass.
    EXPECT_EQ(Table(u"dbo.Customer"_s)->Attributes.Count(), 1);
    EXPECT_EQ(Table(u"dbo.Customer"_s)->PKConstraint->NameTemplate(), u"PK_LegacyCustomer"_s);
    EXPECT_EQ(Table(u"dbo.Customer"_s)->PKConstraint->PKClustering, u"NONCLUSTERED"_s);
    EXPECT_EQ(Table(u"sales.Customer"_s)->PKConstraint->PKClustering, u"CLUSTERED"_s);
    EXPECT_TRUE(Index(u"dbo.Customer"_s, u"IX_Legacy"_s));
    EXPECT_FALSE(Index(u"sales.Customer"_s, u"IX_Legacy"_s));

    TCRVAttribute* id = Column(u"sales.Customer"_s, u"Id"_s);
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_TRUE(id->GetDataType()->AutoNumber);
    // Seed and increment are read as two separate numbers, so this column corresponds to
    // IDENTITY(100,5).
    EXPECT_EQ(id->GetDataType()->Seed, 100);
    EXPECT_EQ(id->GetDataType()->Increment, 5);
    EXPECT_EQ(id->Comment, u"Key of a customer"_s);
    EXPECT_EQ(Column(u"sales.Customer"_s, u"Name"_s)->GetDataType()->Length, u"50"_s);
    EXPECT_TRUE(Column(u"sales.Customer"_s, u"Name"_s)->IsNotNull());
    EXPECT_EQ(Column(u"sales.Customer"_s, u"Name"_s)->Collate, u"Latin1_General_CI_AS"_s);
    // Length is a text and not a number because it must also hold the word "max".
    EXPECT_EQ(Column(u"sales.Customer"_s, u"Email"_s)->GetDataType()->Length, u"max"_s);
    EXPECT_EQ(Column(u"sales.Customer"_s, u"Guid"_s)->AttributeOptions, u"ROWGUIDCOL"_s);
    // For a decimal type the model keeps the total digits in Length and the decimals in Precision,
    // so DECIMAL(10,2) becomes "10" and 2.
    EXPECT_EQ(Column(u"sales.Orders"_s, u"Price"_s)->GetDataType()->Length, u"10"_s);
    EXPECT_EQ(Column(u"sales.Orders"_s, u"Price"_s)->GetDataType()->Precision, 2);
    // A column of a user type takes the domain.
    ASSERT_NE(Column(u"sales.Orders"_s, u"Amount"_s)->GetDomain(), nullptr);

    // Defaults lose the catalog's parentheses and text quotes; a CAST keeps its own AS.
    const std::pair<const char*, const char*> defaults[] = {
        {"Rating", "0"}, {"Guid", "newid()"}, {"Code", "CAST('x' AS varchar(10))"}, {"Label", "N'new'"}};
    // Label keeps its quotes because of the N prefix, whereas CleanDefaultText strips a plain
    // quoted text such as 'abc' to abc.
    for (const auto& [column, value] : defaults)
        EXPECT_EQ(Column(u"sales.Customer"_s, QString::fromUtf8(column))->GetDefaultValue(),
                  QString::fromUtf8(value))
            << column;
    EXPECT_EQ(Column(u"sales.Customer"_s, u"Rating"_s)->DefaultRule->NameTemplate(), u"DF_Customer_Rating"_s);

    // A computed column: nullable, its expression read by the column's own id.
    TCRVAttribute* computed = Column(u"sales.Customer"_s, u"FullName"_s);
    // A computed column gets a type name of its own in the model, and its formula is held in the
    // data type's Expression, not in the default value.
    EXPECT_EQ(computed->GetDataType()->DataType, u"COMPUTEDFIELD"_s);
    EXPECT_EQ(computed->GetDataType()->RareTexts().Expression, u"([Name]+N' <'+[Email]+N'>')"_s);
    EXPECT_FALSE(computed->IsNotNull());

    TCRVEntity* orders = Table(u"sales.Orders"_s);
    // Name and expression are joined into one text so that a single comparison covers both, as
    // well as the number and order of the checks. The expressions carry no enclosing parentheses,
    // but the inner (0) of the second one stays.
    QStringList checks;
    for (int i = 0; i < orders->Constraints.Count(); ++i)
        if (orders->GetConstraint(i)->ConstraintType == ctCheck)
            checks << orders->GetConstraint(i)->NameTemplate() + u":"_s + orders->GetConstraint(i)->Value;
    EXPECT_EQ(checks, (QStringList{u"CK_Orders_Status:[Status]='C' OR [Status]='O'"_s,
                                   u"CK_Orders_Total:[Total]>=(0)"_s}));

    TCRVEntity* customer = Table(u"sales.Customer"_s);
    // The loop keeps the last unique constraint it meets. Constraints of every kind share one
    // list, which is why the type is tested first.
    TCRVConstraint* unique = nullptr;
    for (int i = 0; i < customer->Constraints.Count(); ++i)
        if (customer->GetConstraint(i)->ConstraintType == ctUnique)
            unique = customer->GetConstraint(i);
    ASSERT_NE(unique, nullptr);
    EXPECT_EQ(unique->NameTemplate(), u"UQ_Customer_Email"_s);
    // The constraint spans two columns although its name mentions one, so several catalog rows
    // must have been gathered into one constraint.
    EXPECT_EQ(unique->AttributeIDs.size(), 2);

    // A filtered index with two included columns: the INCLUDE list, then the whole filter.
    TCRVIndex* filtered = Index(u"sales.Customer"_s, u"IX_Customer_Name"_s);
    ASSERT_NE(filtered, nullptr);
    // The included columns and the filter are held as one option text. They are not index columns:
    // ColumnCount below is 2 and covers the key columns alone.
    EXPECT_EQ(filtered->IndexOptions, u"INCLUDE (Email,Code) WHERE ([Rating]>(0))"_s);
    ASSERT_EQ(filtered->ColumnCount(), 2);
    EXPECT_EQ(filtered->GetColumn(1)->ColumnSortOption, u"DESC"_s);
    EXPECT_EQ(filtered->Clustering, u"NONCLUSTERED"_s);
    EXPECT_EQ(Index(u"sales.Orders"_s, u"IX_Orders_Customer"_s)->IndexType, u"UNIQUE"_s);

    // A trigger text in two rows, joined as it stands.
    ASSERT_EQ(orders->Triggers.Count(), 1);
    // The phrase must be found unbroken. A line end or blank added where two rows meet could split
    // it and damage the trigger code.
    EXPECT_TRUE(
        static_cast<TCRVTrigger*>(orders->Triggers.GetItem(0))->Code.contains(u"SELECT 'inserted' FROM"_s));

    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    EXPECT_EQ(relationships[0]->DeleteRule, 2);
    EXPECT_EQ(relationships[0]->UpdateRule, 0);
    // Comparing pointers shows that the relationship is tied to the very table object of the
    // model, not to a copy or to the Customer of the other schema.
    EXPECT_EQ(relationships[0]->GetParentEntity(), customer);

    QList<TCRVView*> views;
    Model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    // As with the trigger, the phrase has to come through whole.
    EXPECT_TRUE(views[0]->Code.contains(u"OrderId, Total FROM"_s)) << views[0]->Code.toStdString();
    // The view code is stored without a closing semicolon; trimming first keeps trailing blanks or
    // line ends from hiding one.
    EXPECT_FALSE(views[0]->Code.trimmed().endsWith(u";"_s));
    QList<TCRVProcedure*> procedures;
    Model.GetProcedures(procedures);
    EXPECT_EQ(procedures.size(), 2);

    QList<TCRVDomain*> domains;
    Model.GetDomains(domains);
    ASSERT_EQ(domains.size(), 2);
    TCRVDomain* amount = Model.FindDomainByName(u"d_amount"_s);
    EXPECT_EQ(amount->GetDefaultValue(), u"0"_s);
    // The check expression speaks of "value" without the @ sign, in the same form that
    // CleanDefaultText gives to the text of a bound rule.
    EXPECT_EQ(amount->GetCheckExpression(), u"value >= 0"_s);
    EXPECT_EQ(Model.FindDomainByName(u"d_code"_s)->DataType->Length, u"10"_s);
}

TEST_F(SQLServerDriver, SequencesKeepEveryDigitOfTheirBounds)
{
    Import();
    QList<TCRVSequence*> sequences;
    Model.GetSequences(sequences);
    ASSERT_EQ(sequences.size(), 3);
    TCRVSequence* order = Model.FindSequenceByQualifiedName(u"sales.S_Order"_s);
    ASSERT_NE(order, nullptr);
    // Bounds are kept as text. These two are the limits of a 64-bit integer, which a detour
    // through a floating-point number would round.
    EXPECT_EQ(order->Min, u"-9223372036854775808"_s);
    EXPECT_EQ(order->Max, u"9223372036854775807"_s);
    EXPECT_EQ(order->IntegerType, u"bigint"_s);
    EXPECT_EQ(order->Cycle, u"NO CYCLE"_s);
    EXPECT_EQ(order->CacheCode, u"CACHE"_s);
    EXPECT_EQ(order->Cache, u"50"_s);
    TCRVSequence* huge = Model.FindSequenceByQualifiedName(u"sales.S_Huge"_s);
    // This bound has 38 digits and does not fit a 64-bit integer at all, so any numeric conversion
    // on the way into the model would lose it.
    EXPECT_EQ(huge->Max, u"99999999999999999999999999999999999999"_s);
    EXPECT_EQ(huge->Increment, 10);
    EXPECT_EQ(huge->Cycle, u"CYCLE"_s);
    // A sequence without a cache is told apart by CacheCode. S_Order above has the code CACHE and
    // its size of 50 in a separate field.
    EXPECT_EQ(huge->CacheCode, u"NO CACHE"_s);
    // A start beyond the model's 32-bit seed fails its row, loudly.
    ASSERT_EQ(Errors.size(), 1);
    // The message has to name the sequence, since that is how a user learns which object was left
    // incomplete. The other sequences are checked above, so one bad row does not stop the pass.
    EXPECT_TRUE(Errors[0].startsWith(u"Error while retrieving sequence \"S_Bad\"."_s))
        << Errors[0].toStdString();
}

TEST_F(SQLServerDriver, OlderServersAreAskedForNoSequences)
{
    for (const char* id : {"mssqlserver2008", "mssqlserver2005", "mssqlserver2000", "azure1"}) {
        // The list is emptied for each target, so a statement found afterwards can only come from
        // that target, and the ID printed on failure is the right one.
        Connection.Catalog.Statements.clear();
        Connection.SetDBID(QString::fromUtf8(id));
        TCRVDataDictionary model;
        model.SetTargetDBMS(QString::fromUtf8(id));
        // The step is called directly instead of through a whole import, which keeps the other
        // passes out of the picture and needs no recorded results.
        Connection.ImportSequences(&model);
        EXPECT_TRUE(SentContaining(u"sys.sequences"_s).isEmpty()) << id;
    }
}

TEST_F(SQLServerDriver, AFailingPassIsLoggedAndTheImportGoesOn)
{
    // Only tables and columns are recorded: every other pass fails as a whole, and the import
    // still ends with what it read.
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mssqlserver2012"_s);
    // A connection of its own is used here with results added by hand, because the fixture's
    // recording would answer the passes that are meant to fail.
    TRecordedSQLServer connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    TarvikTest::TRecordedResult tables;
    // The key is a fragment of the tables statement, the same one that
    // EachGenerationReadsItsOwnCatalog looks for. If the catalog SQL loses that text, this test
    // has to change with it.
    tables.Keys = {u"microsoft_database_tools_support"_s};
    tables.Columns = {u"re_tablename"_s, u"re_schemaname"_s};
    tables.Rows = {{u"Orders"_s, u"sales"_s}};
    connection.Catalog.Add(tables);
    TarvikTest::TRecordedResult columns;
    columns.Keys = {u"sys.syscolumns"_s};
    columns.Columns = {u"re_schemaname"_s, u"re_tablename"_s, u"re_columnname"_s, u"re_datatype"_s};
    // One row is enough: schema and table name lead it to sales.Orders, and the attribute count of
    // 1 below shows that it arrived.
    columns.Rows = {{u"sales"_s, u"Orders"_s, u"OrderId"_s, u"int"_s}};
    connection.Catalog.Add(columns);
    connection.ObjectSelection = {u"sales.Orders"_s};
    QStringList errors;
    connection.OnLog = [&](TCRVLogger*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
        if (Kind == mkError)
            errors << Text;
    };
    // Sequences are turned off through the import options, so the errors collected here come from
    // the other passes.
    connection.Options.SetValue(u"RevEngSequences"_s, u"0"_s);
    // The result stays true although several passes fail. Callers therefore cannot read
    // completeness from it and have to look at the log.
    ASSERT_TRUE(connection.ImportIntoDataDictionary(&model));
    EXPECT_NE(model.FindEntityByQualifiedName(u"sales.Orders"_s), nullptr);
    EXPECT_EQ(model.FindEntityByQualifiedName(u"sales.Orders"_s)->Attributes.Count(), 1);
    // The text joins the name of the failed pass to the cause reported by the recording, so both
    // parts must reach the log. The filter looks for the message among many, as the number of
    // failing passes is not fixed here.
    EXPECT_FALSE(errors.filter(u"Error while retrieving indexes for tables. No recorded result"_s).isEmpty())
        << errors.join(u"\n"_s).toStdString();
    EXPECT_FALSE(errors.filter(u"Error while retrieving primary keys for tables. "_s).isEmpty());
    EXPECT_FALSE(errors.filter(u"Error while retrieving views."_s).isEmpty());
}

TEST_F(SQLServerDriver, NameListsComeFromTheCatalog)
{
    Connection.SetDBID(u"mssqlserver2012"_s);
    Connection.Catalog.Load(TarvikTest::FixturesDir() + u"/catalogs/sqlserver2012.txt"_s);
    QStringList names;
    Connection.GetTableNames(names, false);
    EXPECT_EQ(names, (QStringList{u"dbo.Customer"_s, u"sales.Customer"_s}));
    // The list still holds the table names from the call before. Getting exactly the two schemas
    // back shows that the method replaces the contents and does not append.
    Connection.GetSchemaNames(names);
    EXPECT_EQ(names, (QStringList{u"dbo"_s, u"sales"_s}));
    // A server without sys.schemas gives an empty list, no error.
    TRecordedSQLServer legacy;
    legacy.SetDBID(u"mssqlserver2000"_s);
    // The stale entry proves that the list is cleared even on a target where there are no schemas
    // to read.
    names = QStringList{u"stale"_s};
    legacy.GetSchemaNames(names);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(SQLServerDriver, LegacyColumnsFindTheirTableByName)
{
    // Legacy catalogs report every column under "dbo", whoever owns the table.
    Connection.SetDBID(u"mssqlserver2000"_s);
    TarvikTest::TRecordedResult tables;
    // Two keys are given for this result: the source table of the legacy statement and its comment
    // column.
    tables.Keys = {u"FROM sysobjects o"_s, u"re_comment"_s};
    tables.Columns = {u"re_schemaname"_s, u"re_tablename"_s, u"re_comment"_s};
    tables.Rows = {{u"sales"_s, u"Orders"_s, QVariant()}};
    TarvikTest::TRecordedResult columns;
    columns.Keys = {u"FROM syscolumns c"_s};
    columns.Columns = {u"re_schemaname"_s, u"re_tablename"_s, u"re_columnname"_s, u"re_datatype"_s,
                       u"re_notrequired"_s};
    // The row differs from its table twice: the schema is dbo instead of sales, and the name ends
    // in a blank. It must still reach sales.Orders. The "0" under re_notrequired turns into a NOT
    // NULL column, checked at the end.
    columns.Rows = {{u"dbo"_s, u"Orders "_s, u"OrderId"_s, u"int"_s, u"0"_s}};
    Connection.Catalog.Add(tables);
    Connection.Catalog.Add(columns);
    Connection.ObjectSelection = {u"sales.Orders"_s};
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mssqlserver2000"_s);
    // ImportTables alone brings in the columns as well, so no other step has to be called before
    // the attributes can be checked.
    Connection.ImportTables(&model);
    TCRVEntity* orders = model.FindEntityByQualifiedName(u"sales.Orders"_s);
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(orders->Attributes.Count(), 1);
    EXPECT_TRUE(orders->GetAttribute(0)->IsNotNull());
    // No sys.schemas on these servers: the statement of the key clustering is not sent.
    EXPECT_TRUE(SentContaining(u"is_primary_key = 1"_s).isEmpty());
}

TEST_F(SQLServerDriver, TriggerStateIsAskedInTheTriggersOwnSchema)
{
    Import();
    // The first trigger is taken without a search because sales.Orders has exactly one in the
    // recording, as RecordedCatalogBecomesTheModel asserts.
    auto* trigger = static_cast<TCRVTrigger*>(Table(u"sales.Orders"_s)->Triggers.GetItem(0));
    // The state is asked from the server at this moment, after the import. The recorded statement
    // list is what lets the next lines look at the question itself.
    EXPECT_TRUE(Connection.IsTriggerDisabled(trigger));
    const QStringList sent = SentContaining(u"EXECISTRIGGERDISABLED"_s);
    ASSERT_EQ(sent.size(), 1);
    // The trigger name must be compared as a quoted literal inside the statement, in exactly this
    // form.
    EXPECT_TRUE(sent[0].contains(u"(o.name = 'TR_Orders_Audit')"_s));
}

TEST(SQLServerImportSteps, CleanDefaultText)
{
    TSQLServerConnection connection;
    // At most two pairs of parentheses are removed, so (((1))) ends as (1), and ((newid())) keeps
    // the pair that belongs to the call. For a text starting with CREATE DEFAULT or CREATE RULE
    // the part after AS counts, and @value loses its @ in either letter case.
    const std::pair<const char*, const char*> cases[] = {
        {"((0))", "0"},
        {"((newid()))", "newid()"},
        {"('abc')", "abc"},
        {"CREATE DEFAULT d_zero\r\nAS 0", "0"},
        {"CREATE RULE r AS @value > 0 AND @VALUE < 10", "value > 0 AND value < 10"},
        // Not a bound default: the AS of a cast stays.
        {"(CAST(getdate() AS date))", "CAST(getdate() AS date)"},
        {"(((1)))", "(1)"},
        {"", ""},
    };
    for (const auto& [text, cleaned] : cases)
        EXPECT_EQ(connection.CleanDefaultText(QString::fromUtf8(text)), QString::fromUtf8(cleaned)) << text;
}

TEST(SQLServerImportSteps, ImportedDataTypesTakeTheServersLengths)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mssqlserver2012"_s);
    auto* table = model.AddNew<TCRVEntity>();
    TSQLServerConnection connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    // Type to Scale are what the catalog reports; the Want fields are what the model must hold
    // after the conversion.
    struct Case
    {
        const char* Type;
        const char* Length;
        int Precision;
        const char* Scale;
        const char* WantLength;
        int WantPrecision;
    };
    // Unicode types report bytes, two for each character: nchar with 21 gives 21 / 2 = 10 by
    // whole-number division, and NVARCHAR with 100 gives 50. A length of -1 or MAX becomes "max".
    // DECIMAL ignores its byte length 9 and takes precision 10 as Length and scale 2 as Precision;
    // FLOAT likewise takes 53. VARBINARY counts bytes anyway, so 16 stays.
    const Case cases[] = {
        {"NVARCHAR", "100", 50, "", "50", 50}, {"nchar", "21", 0, "", "10", 0},
        {"NVARCHAR", "-1", -1, "", "max", -1}, {"VARCHAR", "MAX", 0, "", "max", 0},
        {"DECIMAL", "9", 10, "2", "10", 2},    {"FLOAT", "0", 53, "", "53", 53},
        {"VARBINARY", "16", 0, "", "16", 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new attribute, so nothing set by the case before can make the next one
        // pass.
        auto* attribute = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
        connection.SetImportedDataType(attribute, QString::fromUtf8(c.Type), QString::fromUtf8(c.Length),
                                       c.Precision, QString::fromUtf8(c.Scale), false, 0, 0);
        EXPECT_EQ(attribute->GetDataType()->Length, QString::fromUtf8(c.WantLength))
            << c.Type << " " << c.Length;
        EXPECT_EQ(attribute->GetDataType()->Precision, c.WantPrecision) << c.Type << " " << c.Length;
    }
}

TEST(SQLServerQuery, MarkersAndParameterValues)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mssqlserver2012"_s);
    auto* table = model.AddNew<TCRVEntity>();
    TSQLServerConnection connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    TMSSQLQuery query(&connection);
    // Some types need a conversion around the parameter because a plainly bound value would not
    // have the column's type; the others use the bare marker. The length is put into the marker
    // for VARBINARY only, though every case below sets it to 16.
    const std::pair<const char*, const char*> cases[] = {
        {"MONEY", "CONVERT(MONEY,:Col)"},
        {"HIERARCHYID", "CAST(:Col AS hierarchyid)"},
        {"VARBINARY", "CONVERT(VARBINARY(16),:Col)"},
        {"XML", ":Col"},
        {"INT", ":Col"},
    };
    for (const auto& [type, marker] : cases) {
        auto* attribute = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
        attribute->SetName(u"Col"_s);
        attribute->GetDataType()->SetListName(QString::fromUtf8(type));
        attribute->GetDataType()->SetLength(u"16"_s);
        EXPECT_EQ(query.GetParamMarker(attribute), QString::fromUtf8(marker)) << type;
    }
    TDBParam param;
    // Booleans are turned into 1 and 0, the form of a BIT value. The text "true" further down must
    // pass unchanged, so the type of the value decides and not its content.
    param.Value = true;
    EXPECT_EQ(query.GetParamValue(&param), QVariant(1));
    param.Value = false;
    EXPECT_EQ(query.GetParamValue(&param), QVariant(0));
    param.Value = u"true"_s;
    EXPECT_EQ(query.GetParamValue(&param), QVariant(u"true"_s));
}

TEST(SQLServerConnectionTexts, NamesAndConnectionStringsCannotChangeTheirStatement)
{
    TSQLServerConnection connection;
    EXPECT_EQ(connection.GetIdentityInsertOnSQL(u"Order Items"_s), u"SET IDENTITY_INSERT [Order Items] ON"_s);
    // The name is split at the dot and each part is bracketed. The closing bracket inside the
    // second part is doubled, so x] becomes [x]] and everything after it remains part of the name
    // instead of starting a new statement.
    EXPECT_EQ(connection.GetIdentityInsertOffSQL(u"sales.x]; DROP TABLE t"_s),
              u"SET IDENTITY_INSERT [sales].[x]]; DROP TABLE t] OFF"_s);
    // Parts that are bracketed already are not bracketed again, and the dot inside [a.b] does not
    // split the name.
    EXPECT_EQ(connection.GetIdentityInsertOnSQL(u"[dbo].[a.b]"_s), u"SET IDENTITY_INSERT [dbo].[a.b] ON"_s);

    // The server parameter uses the SQL Server habit of writing the port after a comma. The
    // connection string must separate the two into SERVER and PORT, while the display name shows
    // them as entered.
    connection.Parameters.SetValue(u"ServerName"_s, u"db.example.test,1450"_s);
    connection.Parameters.SetValue(u"DatabaseName"_s, u"Shop"_s);
    connection.Parameters.SetValue(u"UserName"_s, u"sa"_s);
    // The value holds a semicolon and a closing brace, both special in an ODBC connection string.
    // It has to be wrapped in braces with the inner brace doubled; otherwise it would end early
    // and its rest be read as further settings.
    connection.Parameters.SetValue(u"Password"_s, u"p;w}d"_s);
    EXPECT_EQ(connection.ConnectionString(u"Shop"_s),
              u"DRIVER={FreeTDS};SERVER=db.example.test;PORT=1450;DATABASE=Shop;UID=sa;PWD={p;w}}d};"
              u"TDS_Version=7.4;ClientCharset=UTF-8"_s);
    EXPECT_EQ(connection.GetDisplayName(), u"Shop on db.example.test,1450"_s);
    // A named instance follows a backslash and carries no port, so it stays whole in SERVER and
    // the PORT entry is absent.
    connection.Parameters.SetValue(u"ServerName"_s, u"host\\SQLEXPRESS"_s);
    // With this mode Trusted_Connection takes the place of UID and PWD. The mode is matched here
    // in lower case, and the empty database name drops the DATABASE entry altogether.
    connection.Parameters.SetValue(u"AuthenticationMode"_s, u"windows authentication"_s);
    connection.Parameters.SetValue(u"UserName"_s, QString());
    connection.Parameters.SetValue(u"Password"_s, QString());
    EXPECT_EQ(
        connection.ConnectionString(QString()),
        u"DRIVER={FreeTDS};SERVER=host\\SQLEXPRESS;Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8"_s);
}

// No server runs here: a refused connection and a missing driver end in messages, never a crash.
TEST(SQLServerConnectionTexts, ConnectFailuresTellWhatIsWrong)
{
    // The missing driver shows up in two different wordings: an unknown driver name, or a known
    // one whose library cannot be opened. A refused login must not count, since advice to install
    // something would mislead the user there.
    EXPECT_TRUE(IsOdbcDriverMissing(
        u"[unixODBC][Driver Manager]Data source name not found and no default driver specified QODBC: Unable to connect"_s));
    EXPECT_TRUE(
        IsOdbcDriverMissing(u"[unixODBC][Driver Manager]Can't open lib 'FreeTDS' : file not found"_s));
    EXPECT_FALSE(IsOdbcDriverMissing(u"Login failed for user 'sa'."_s));

    TSQLServerConnection connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    connection.Parameters.SetValue(u"ServerName"_s, u"127.0.0.1,9"_s);
    connection.Parameters.SetValue(u"DatabaseName"_s, u"Shop"_s);
    connection.Parameters.SetValue(u"UserName"_s, u"sa"_s);
    connection.Parameters.SetValue(u"Password"_s, u"Secret-42"_s);
    // The connect is expected to throw, and the helper returns the text of the error. That text is
    // shown to users, so the password from the connection string must not appear in it.
    const QString message = TarvikTest::ErrorMessage([&] { connection.Connect(); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(u"Secret-42"_s)) << message.toStdString();
    // After the failed attempt the object must report itself as closed, not as half connected.
    EXPECT_FALSE(connection.IsConnected());
    // Without its ODBC plugin Qt cannot even try; the message names the packages.
    EXPECT_TRUE(TarvikTest::ErrorMessage([] {
                    // The null pointer takes the place of the native connection that cannot be
                    // made without the plugin.
                    OpenOdbcConnection(nullptr, u"DRIVER={FreeTDS}"_s, u"x"_s);
                }).contains(u"libqt6sql6-odbc"_s));
    // A driver name the driver manager does not know gives the hint of what to install.
    std::unique_ptr<TDBSqlNativeConnection> native = CreateOdbcNativeConnection();
    // From here on a real native connection is needed, so the machine running the tests must have
    // Qt's ODBC plugin.
    ASSERT_NE(native, nullptr);
    const QString missing = TarvikTest::ErrorMessage([&] {
        // The third argument is the advice for the user. It has to come last, after the driver
        // manager's own message, and only because the driver is missing.
        OpenOdbcConnection(native.get(), u"DRIVER={No Such Driver};SERVER=x"_s, u"Install the thing."_s);
    });
    EXPECT_TRUE(missing.endsWith(u"Install the thing."_s)) << missing.toStdString();
}

TEST(SQLServerScript, BatchesEndAtGoLinesOnly)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    // The script mixes real separators with look-alikes. GO ends a batch when it stands on a line
    // of its own, in any letter case and also with a count; inside a comment or a literal it is
    // plain text. Semicolons split statements too, except within a BEGIN and END block, and the
    // END of a CASE must not close such a block.
    const QString script =
        u"CREATE TABLE a (x INT)\r\nGO\r\n"
        u"-- GO in a comment\r\n/* and\r\nGO\r\nhere */\r\n"
        u"INSERT INTO a VALUES (1); INSERT INTO a VALUES (2)\r\ngo 2\r\n"
        u"CREATE PROCEDURE p AS\r\nBEGIN\r\n  IF 1 = 1\r\n  BEGIN\r\n    SELECT 'GO;';\r\n"
        u"    SELECT CASE WHEN x = 1 THEN 'a' END FROM a;\r\n  END;\r\n  SELECT 2;\r\nEND\r\nGO\r\n"
        u"IF 1 = 1 BEGIN SELECT 1; SELECT 2; END; BEGIN TRAN; COMMIT;\r\n"
        u"DECLARE @begin INT; SET @begin = 1;\r\n"
        u"SELECT 'x\r\nGO\r\ny'\r\n"_s;
    const QStringList statements = Statements(u"mssqlserver2012"_s, script);
    // The count is asserted before the list is indexed. It also shows that "go 2" does not repeat
    // its batch: the two inserts come out once each, as entries 1 and 2.
    ASSERT_EQ(statements.size(), 10) << statements.join(u"\n----\n"_s).toStdString();
    EXPECT_EQ(statements[0], u"CREATE TABLE a (x INT)"_s);
    EXPECT_EQ(statements[1], u"INSERT INTO a VALUES (1)"_s);
    EXPECT_EQ(statements[2], u"INSERT INTO a VALUES (2)"_s);
    // The procedure is one statement with its nested blocks and a literal holding "GO;".
    EXPECT_TRUE(statements[3].startsWith(u"CREATE PROCEDURE p AS"_s));
    EXPECT_TRUE(statements[3].endsWith(u"END"_s));
    EXPECT_TRUE(statements[3].contains(u"SELECT 2;"_s));
    // The block keeps IF and both of its selects together as one statement, although semicolons
    // stand between them.
    EXPECT_TRUE(statements[4].startsWith(u"IF 1 = 1 BEGIN"_s));
    EXPECT_TRUE(statements[4].endsWith(u"END"_s));
    // BEGIN TRAN opens no block. If it were counted as one, COMMIT and all that follows would be
    // swallowed while waiting for an END.
    EXPECT_EQ(statements[5], u"BEGIN TRAN"_s);
    EXPECT_EQ(statements[6], u"COMMIT"_s);
    // The word begin as part of a variable name is no keyword either, so the DECLARE and the SET
    // are split at their semicolon.
    EXPECT_EQ(statements[7], u"DECLARE @begin INT"_s);
    EXPECT_EQ(statements[8], u"SET @begin = 1"_s);
    // Literals are taken out of the statement and leave %s behind. That is how the GO line inside
    // this text is kept from ending the batch.
    EXPECT_TRUE(statements[9].startsWith(u"SELECT %s"_s)) << statements[9].toStdString();
}

TEST(SQLServerScript, DynamicSQLWrappersGiveTheirInnerStatements)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TSQLServerConnection connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    std::unique_ptr<TDBScript> script = connection.CreateScript();
    // The lines cover both spellings of the wrapper, with and without "@statement =", and EXEC as
    // well as execute. A line holding only a quote closes the wrapper in the first two batches; in
    // the third it closes an ordinary literal and must be left alone.
    script->SourceLines = {u"EXEC dbo.sp_executesql @statement = N'"_s,
                           u"CREATE VIEW v AS SELECT ''a'' AS x"_s,
                           u"'"_s,
                           u"GO"_s,
                           u"execute dbo.sp_executesql N'"_s,
                           u"CREATE PROCEDURE p AS SELECT 1"_s,
                           u"'"_s,
                           u"GO"_s,
                           u"INSERT INTO t VALUES ('two"_s,
                           u"'"_s,
                           u")"_s};
    // Prepare turns SourceLines into StatementList and StringTable, so the lines have to be set
    // before it and the results read after it.
    script->Prepare();
    ASSERT_EQ(script->StatementList.size(), 3u);
    EXPECT_TRUE(script->StatementList[0]->SQL.startsWith(u"CREATE VIEW v AS SELECT %s"_s));
    // Inside the wrapper the quotes were doubled; unwrapping halves them, so ''a'' becomes the
    // ordinary literal 'a', which then moves to the string table and leaves %s in the SQL.
    EXPECT_TRUE(script->StringTable.contains(u"'a'"_s)) << script->StringTable.join(u"|"_s).toStdString();
    // Neither the wrapper nor its surrounding line ends may remain, hence the exact comparison.
    EXPECT_EQ(script->StatementList[1]->SQL, u"CREATE PROCEDURE p AS SELECT 1"_s);
    // A lone quote inside a literal of its own is part of the literal.
    EXPECT_TRUE(script->StringTable.contains(u"'two#13#10'"_s))
        << script->StringTable.join(u"|"_s).toStdString();
    EXPECT_TRUE(script->StatementList[2]->SQL.startsWith(u"INSERT INTO t VALUES (%s"_s));
}

TEST(SQLServerScript, TheScriptImporterReadsAShopScript)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mssqlserver2012"_s);
    QStringList log;
    // Here the whole path runs, from the script file through the splitter into the model. The
    // return value is the number of errors, and the log gives the texts printed when it is not
    // zero.
    const int errors = ImportSQLFileIntoModel(
        &model, nullptr, TarvikTest::FixturesDir() + u"/scripts/sqlserver-shop.sql"_s, nullptr, &log);
    EXPECT_EQ(errors, 0) << log.filter(u"rror"_s).join(u"\n"_s).toStdString();
    QList<TCRVEntity*> tables;
    model.GetEntities(tables);
    EXPECT_EQ(tables.size(), 4);
    TCRVEntity* customer = model.FindEntityByQualifiedName(u"dbo.Customer"_s);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Attributes.Count(), 4);
    EXPECT_TRUE(
        static_cast<TCRVAttribute*>(customer->Attributes.FindByName(u"CustomerId"_s))->IsPrimaryKey());
    // The default value contains line ends, a GO line and a semicolon. It comes back complete only
    // if the splitter treats the literal as one piece and its line ends are restored afterwards.
    EXPECT_TRUE(static_cast<TCRVAttribute*>(customer->Attributes.FindByName(u"Note"_s))
                    ->GetDefaultValue()
                    .contains(u"say\r\nGO\r\ntwice;"_s));
    EXPECT_EQ(customer->Indexes.Count(), 1);
    TCRVEntity* line = model.FindEntityByQualifiedName(u"dbo.OrderLine"_s);
    ASSERT_NE(line, nullptr);
    // The key of this table consists of two columns, so both must be attached to the one
    // constraint.
    EXPECT_EQ(line->PKConstraint->AttributeIDs.size(), 2);
    QList<TCRVRelationship*> relationships;
    model.GetRelationships(relationships);
    EXPECT_EQ(relationships.size(), 3);
    QList<TCRVView*> views;
    model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views[0]->Code.contains(u"GROUP BY"_s));
    QList<TCRVProcedure*> procedures;
    model.GetProcedures(procedures);
    ASSERT_EQ(procedures.size(), 1);
    // The semicolon inside the message must not cut the procedure short; the INSERT checked next
    // proves that more than one of its statements was kept.
    EXPECT_TRUE(procedures[0]->Code.contains(u"'Too many lines; stop'"_s))
        << procedures[0]->Code.toStdString();
    EXPECT_TRUE(procedures[0]->Code.contains(u"INSERT INTO"_s));
    TCRVEntity* product = model.FindEntityByQualifiedName(u"dbo.Product"_s);
    ASSERT_EQ(product->Triggers.Count(), 1);
    // The trigger is found under its table, not in a list of the model, and its body must be
    // complete as well.
    EXPECT_TRUE(
        static_cast<TCRVTrigger*>(product->Triggers.GetItem(0))->Code.contains(u"ROLLBACK TRANSACTION"_s));
}

namespace {

// A table of the target with an identity key, a text column and a rowversion column, and the
// model of the database before the change (the same objects with the same identifiers).
struct TSQLServerModels
{
    TCRVDataDictionary New;
    TCRVDataDictionary Old;
    TCRVEntity* Table = nullptr;

    // Builds the new table first and copies it last. A test then changes only New, so whatever
    // differs between the two models is exactly the change under test.
    TSQLServerModels()
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        New.SetTargetDBMS(u"mssqlserver2012"_s);
        Table = New.AddNew<TCRVEntity>();
        Table->SetName(u"Item"_s);
        Table->Schema = u"dbo"_s;
        for (const auto& [name, type] :
             {std::pair{"Id", "INT"}, std::pair{"Name", "NVARCHAR"}, std::pair{"Ver", "TIMESTAMP"}}) {
            auto* attribute =
                static_cast<TCRVAttribute*>(Table->AddChildObject(ClassOf<TCRVAttribute>(), true));
            attribute->SetName(QString::fromUtf8(name));
            attribute->GetDataType()->SetListName(QString::fromUtf8(type));
        }
        // The identity is set before the copy so that both models have it. Set afterwards, it
        // would look like a change in every test.
        Column(u"Id"_s)->GetDataType()->SetAutoNumber(true);
        Old.Assign(New);
    }
    // Looks in the new table only; after a test has deleted a column it can no longer be found
    // here.
    TCRVAttribute* Column(const QString& Name)
    {
        return static_cast<TCRVAttribute*>(Table->Attributes.FindByName(Name));
    }
    // The search runs in Old under the original name, so it still finds the table after a test has
    // moved the new one to another schema.
    TCRVEntity* Was() { return Old.FindEntityByQualifiedName(u"dbo.Item"_s); }
    // A negative Position leaves the column at the end, where it was added. Position 1 moves it
    // from index 3 to index 1 and gives Id, Extra, Name, Ver. The column exists in New only.
    TCRVAttribute* AddColumn(const QString& Name, int Position)
    {
        auto* attribute = static_cast<TCRVAttribute*>(Table->AddChildObject(ClassOf<TCRVAttribute>(), true));
        attribute->SetName(Name);
        attribute->GetDataType()->SetListName(u"INT"_s);
        if (Position >= 0)
            Table->Attributes.Move(Table->Attributes.IndexOf(attribute), Position);
        return attribute;
    }
};

} // namespace

TEST(SQLServerRestructure, WhenATableMustBeRebuilt)
{
    struct Case
    {
        const char* Change;
        std::function<void(TSQLServerModels&)> Apply;
        bool Rebuild;
    };
    // SQL Server adds columns only at the end of a table and cannot switch the identity property
    // of an existing column. A new column in the middle, a moved one or a changed identity
    // therefore needs a rebuild, while an appended column or a dropped plain one can be done in
    // place.
    const Case cases[] = {
        {"nothing", [](TSQLServerModels&) {}, false},
        {"a column at the end", [](TSQLServerModels& M) { M.AddColumn(u"Extra"_s, -1); }, false},
        {"a column between others", [](TSQLServerModels& M) { M.AddColumn(u"Extra"_s, 1); }, true},
        {"another schema", [](TSQLServerModels& M) { M.Table->Schema = u"sales"_s; }, true},
        {"a moved column", [](TSQLServerModels& M) { M.Column(u"Name"_s)->PositionChanged = true; }, true},
        {"identity switched on",
         [](TSQLServerModels& M) { M.Column(u"Name"_s)->GetDataType()->SetAutoNumber(true); }, true},
        {"identity dropped", [](TSQLServerModels& M) { M.Table->Attributes.DeleteObject(M.Column(u"Id"_s)); },
         true},
        {"a plain column dropped",
         [](TSQLServerModels& M) { M.Table->Attributes.DeleteObject(M.Column(u"Name"_s)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Change);
        // The changes are destructive, so every case starts from a new pair of models.
        TSQLServerModels models;
        c.Apply(models);
        TSQLServerConnection connection;
        connection.SetDBID(u"mssqlserver2012"_s);
        EXPECT_EQ(connection.Restructure->MustRecreateTable(models.Table, models.Was()), c.Rebuild);
    }
    // On a target without schemas another schema is no reason to rebuild.
    TSQLServerModels models;
    models.Table->Schema = u"sales"_s;
    TSQLServerConnection connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    // The table is moved to another schema exactly as in the case above; only this setting
    // differs, so it alone turns the answer from true to false.
    connection.DatabaseSettings->enableschemas = false;
    EXPECT_FALSE(connection.Restructure->MustRecreateTable(models.Table, models.Was()));
}

TEST(SQLServerRestructure, ARebuildCopiesNoRowversionAndWrapsIdentityValues)
{
    for (bool identity : {true, false}) {
        SCOPED_TRACE(identity);
        TSQLServerModels models;
        if (!identity) {
            models.Column(u"Id"_s)->GetDataType()->SetAutoNumber(false);
            // Old is copied again after the identity is removed. Otherwise the two models would
            // differ in it, and the loop would test a change of identity instead of a table
            // without one.
            models.Old.Assign(models.New);
        }
        TSQLServerConnection connection;
        connection.SetDBID(u"mssqlserver2012"_s);
        TDBRestructure& builder = *connection.Restructure;
        // In script mode the statements are collected in ScriptLines instead of being run, so no
        // open connection is needed. The builder and its template filler each need to be given the
        // old model.
        builder.ScriptMode = true;
        builder.Model = &models.New;
        builder.OtherModel = &models.Old;
        builder.TemplateFiller->OldModel = &models.Old;
        ASSERT_TRUE(builder.RecreateTable(models.Table, models.Was()));
        const QString script = builder.ScriptLines.join(u"\n"_s);
        const qsizetype insert = script.indexOf(u"INSERT INTO"_s);
        ASSERT_GE(insert, 0) << script.toStdString();
        // Cuts out the copy statement from INSERT INTO up to its first FROM, which covers the
        // target columns as well as the selected ones. The whole script would not do, because
        // CREATE TABLE rightly names the rowversion column.
        const QString copy = script.mid(insert, script.indexOf(u"FROM"_s, insert) - insert);
        EXPECT_TRUE(copy.contains(u"Name"_s)) << copy.toStdString();
        // The server generates rowversion values itself and refuses explicit ones, so naming the
        // column in the copy would make the whole statement fail.
        EXPECT_FALSE(copy.contains(u"Ver"_s)) << copy.toStdString();
        // Existing key values can be written into an identity column only while IDENTITY_INSERT is
        // on. For a table without identity the same command is an error, so it must be absent
        // there.
        EXPECT_EQ(script.contains(u"IDENTITY_INSERT"_s), identity) << script.toStdString();
    }
    // A new identity column has nothing to copy: no explicit identity values.
    TSQLServerModels models;
    TSQLServerConnection connection;
    connection.SetDBID(u"mssqlserver2012"_s);
    // Serial exists in the new model only, so the old table has no values for it. The server
    // numbers the rows, and the next check expects false.
    models.AddColumn(u"Serial"_s, -1)->GetDataType()->SetAutoNumber(true);
    EXPECT_FALSE(connection.Restructure->UseInsertDataScripts(models.Table, models.Was()));
    // Comparing the old table with itself is the counterpart: its identity column Id exists on
    // both sides, so its values have to be carried over.
    EXPECT_TRUE(connection.Restructure->UseInsertDataScripts(models.Was(), models.Was()));
}

TEST(SQLServerCatalog, CodeTextsAreReadInUnicode)
{
    // TEXT and VARCHAR hold the code page of the database only; a view or trigger text and a
    // table or column comment are read whole. SQL Server 2000 has no MAX; its comments fit 4000.
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    // Code is the cast expected around view and trigger texts, Comment the one around table and
    // column comments. They are separate because SQL Server 2000 reads the first as NTEXT and the
    // second with a fixed limit.
    struct TCase
    {
        const char* Id;
        const char* Code;
        const char* Comment; // nullptr: comments are not read
    };
    const TCase cases[] = {{"mssqlserver2012", "AS NVARCHAR(MAX))", "AS NVARCHAR(MAX)) AS re_comment"},
                           {"mssqlserver2005", "AS NVARCHAR(MAX))", "AS NVARCHAR(MAX)) AS re_comment"},
                           {"azure1", "AS NVARCHAR(MAX))", nullptr},
                           {"mssqlserver2000", "AS NTEXT)", "AS NVARCHAR(4000)) AS re_comment"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        TSQLServerConnection connection;
        connection.SetDBID(QString::fromUtf8(c.Id));
        // A view text comes from a plain request and a trigger text from a bulk one, so both ways
        // of building the SQL are covered.
        for (const QString& sql :
             {connection.GetCatalogSQL(crViews), connection.GetBulkCatalogSQL(crTableTriggers)}) {
            EXPECT_FALSE(sql.contains(u" AS TEXT)"_s, Qt::CaseInsensitive)) << sql.toStdString();
            EXPECT_TRUE(sql.contains(QString::fromUtf8(c.Code))) << sql.toStdString();
        }
        for (const QString& sql :
             {connection.GetCatalogSQL(crTables), connection.GetBulkCatalogSQL(crColumns)}) {
            // The blank before VARCHAR matters: it keeps the search from hitting NVARCHAR, which
            // is the wanted type.
            EXPECT_FALSE(sql.contains(u"AS VARCHAR("_s, Qt::CaseInsensitive)) << sql.toStdString();
            // For azure1 there is no cast to look for; the check against VARCHAR above still
            // applies to it.
            if (c.Comment)
                EXPECT_TRUE(sql.contains(QString::fromUtf8(c.Comment))) << sql.toStdString();
        }
    }
}
