/*
 * Builds create and drop SQL from a sample model and proves it on a real SQLite database file. The
 * connection's Restructure object turns the model into script lines, ReadBack parses these into
 * statements with the system's own script parser, and Run executes them. CheckDatabase then
 * compares the objects in the file with the expected names and provokes refusals to see that the
 * constraints work. The tests take this path with plain scripts, with direct execution and with a
 * prepared copy of the model. Model, connection and database file belong to one test, so the file
 * starts out empty.
 */
#include "ddl/zDBRestructure.h"
#include "ddl/zDBScript.h"

#include "model/zDefinitionFiles.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The statements of a script file as the system reads it back, literals put back in place.
QStringList ReadBack(TDBConnection& Connection, const QStringList& ScriptLines)
{
    // Prepare splits the lines into statements and leaves marks such as %s3% in their SQL, where 3
    // is the key of the literal in StringTable. The loop below puts the literals back, because the
    // marks themselves are not SQL.
    std::unique_ptr<TDBScript> script = Connection.CreateScript();
    script->SourceLines = TextToStringList(StringListText(ScriptLines));
    script->Prepare();
    static const QRegularExpression token(S("%s(\\d+)%"));
    QStringList statements;
    for (const auto& statement : script->StatementList) {
        QString text = statement->SQL;
        for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at)) {
            const QRegularExpressionMatch match = token.match(text, at);
            QString literal = script->StringTable.value(match.captured(1).toInt());
            literal.replace(S("#13#10"), CRLF);
            text.replace(at, match.capturedLength(), literal);
            // The search goes on behind the inserted literal, so text inside a literal that looks
            // like a mark is not replaced in turn.
            at += literal.size();
        }
        statements.append(text);
    }
    return statements;
}

// A generation of the rich model for the SQLite target on a database file of its own.
class SqliteGeneration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
        Rich = std::make_unique<TRichModel>(S("sqlite"), false);
        Connection.SetDBID(S("sqlite"));
        // A new temporary folder for each test keeps objects of one test from clashing with the
        // CREATE statements of the next.
        Connection.Parameters.SetValue(S("DATABASEFILE"), TarvikTest::NewTempDir() + S("/generated.db"));
    }
    void TearDown() override
    {
        // The model goes while the definitions folder is still set. Connection is a plain member
        // and outlives TearDown.
        Rich.reset();
        SetDefinitionsFolder(QString());
    }

    // An ECRVError is not caught here: it ends the test as a failure. Use Failure where a refusal
    // is expected.
    void Run(const QStringList& Statements)
    {
        for (const QString& statement : Statements)
            Connection.ExecuteSQL(statement);
    }
    // "type:name" of every object of the database but SQLite's own.
    QSet<QString> DatabaseObjects()
    {
        QSet<QString> objects;
        // The filter also hides the sqlite_autoindex entries that SQLite makes for UNIQUE
        // constraints, so only indexes created by name are compared.
        Connection.OpenSQL(S("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"));
        for (TDBQuery& query = *Connection.SharedQuery; !query.Eof(); query.Next())
            objects.insert(query.FieldText(S("type")) + QLatin1Char(':') + query.FieldText(S("name")));
        return objects;
    }
    // Returns the error's message, or an empty string when the statement ran. Errors of other
    // types pass through.
    QString Failure(const QString& Statement)
    {
        try {
            Connection.ExecuteSQL(Statement);
        } catch (const ECRVError& e) {
            return e.Message();
        }
        return QString();
    }
    // The database holds what the model describes and behaves by its keys, checks and trigger.
    void CheckDatabase()
    {
        EXPECT_EQ(
            DatabaseObjects(),
            QSet<QString>({S("table:Customer"), S("table:Orders"), S("table:OrderLine"), S("table:Audit"),
                           S("index:IDX_Customer_Name"), S("index:IDX_Orders_Date"), S("view:V_BigOrders"),
                           S("view:V_CustomerOrders"), S("trigger:TR_Orders_Rate")}));
        // SQLite leaves foreign keys unenforced by default and the setting belongs to the
        // connection. Without it the order for customer 99 below could be accepted. The inserts
        // use fixed keys, so this check can run once per database file.
        Run({S("PRAGMA foreign_keys = ON"),
             S("INSERT INTO Customer (CustomerId, Name, Email) VALUES (1, 'Ann', 'a@x')"),
             S("INSERT INTO Orders (OrderId, OrderDate, CustomerId) VALUES (10, '2024-01-01', 1)"),
             S("INSERT INTO OrderLine (OrderId, LineNo, Quantity) VALUES (10, 1, 5)")});
        Connection.OpenSQL(S("SELECT Rating FROM Customer WHERE CustomerId = 1"));
        // The insert gave no Rating, so the 1 has to come from the generated schema.
        EXPECT_EQ(Connection.SharedQuery->FieldText(S("Rating")), S("1"));
        Connection.OpenSQL(S("SELECT Name FROM V_CustomerOrders"));
        EXPECT_EQ(Connection.SharedQuery->FieldText(S("Name")), S("Ann"));
        EXPECT_TRUE(
            Failure(S("INSERT INTO Orders (OrderId, OrderDate, CustomerId) VALUES (11, '2024-01-02', 99)"))
                .contains(S("FOREIGN KEY")));
        EXPECT_TRUE(Failure(S("INSERT INTO OrderLine (OrderId, LineNo, Quantity) VALUES (10, 2, 0)"))
                        .contains(S("CHECK")));
        EXPECT_TRUE(Failure(S("INSERT INTO Customer (CustomerId, Name, Email) VALUES (2, 'Bob', 'a@x')"))
                        .contains(S("UNIQUE")));
        EXPECT_TRUE(
            Failure(S("INSERT INTO Customer (CustomerId, Email) VALUES (3, 'c@x')")).contains(S("NOT NULL")));
        // Needs the row of customer 1, since an UPDATE that touches no row would break no CHECK.
        EXPECT_TRUE(Failure(S("UPDATE Customer SET Rating = -1")).contains(S("CHECK")));
    }

    std::unique_ptr<TRichModel> Rich;
    TSqliteTestConnection Connection;
};

} // namespace

TEST_F(SqliteGeneration, ScriptsRunAndRemoveEverything)
{
    TDBRestructure& builder = *Connection.Restructure;
    ASSERT_TRUE(builder.BuildCreateScript(&Rich->Model, true)) << builder.Lines.join(S("\n")).toStdString();
    // A copy is taken because the drop build reuses the builder and puts its own script into
    // ScriptLines.
    const QStringList createScript = builder.ScriptLines;
    ASSERT_TRUE(builder.BuildDropScript(&Rich->Model)) << builder.Lines.join(S("\n")).toStdString();
    const QStringList dropScript = builder.ScriptLines;

    Connection.Connect();
    const QStringList statements = ReadBack(Connection, createScript);
    // Four tables, two indexes, two views and one trigger make nine, the same objects
    // CheckDatabase names.
    EXPECT_EQ(statements.size(), 9);
    Run(statements);
    CheckDatabase();
    Run(ReadBack(Connection, dropScript));
    EXPECT_TRUE(DatabaseObjects().isEmpty());
}

// A column stands in its table: a schema set on it never qualifies it in the script.
TEST_F(SqliteGeneration, ColumnsAreNeverQualifiedByASchema)
{
    for (TCRVEntity* table : {Rich->Audit, Rich->Customer, Rich->Orders, Rich->OrderLine})
        for (int i = 0; i < table->Attributes.Count(); ++i)
            static_cast<TCRVAttribute*>(table->Attributes.GetItem(i))->Schema = S("abc");
    TDBRestructure& builder = *Connection.Restructure;
    ASSERT_TRUE(builder.BuildCreateScript(&Rich->Model, true)) << builder.Lines.join(S("\n")).toStdString();
    Connection.Connect();
    // SQLite takes no schema before a column name in CREATE TABLE, so a qualified column would
    // show up here as a syntax error. Failure is used instead of Run so that the message comes
    // with the offending statement.
    for (const QString& statement : ReadBack(Connection, builder.ScriptLines))
        EXPECT_EQ(Failure(statement), QString()) << statement.toStdString();
    CheckDatabase();
}

TEST_F(SqliteGeneration, StatementsRunDirectlyOnTheConnection)
{
    TDBRestructure& builder = *Connection.Restructure;
    // The database scripts belong to script files only.
    builder.DatabaseScripts.SetValue(S("BEGINDATABASESCRIPT"), S("CREATE TABLE Marker (x INT)"));
    // With false as second argument the statements are executed instead of written. Had the
    // database script run too, CheckDatabase would find the extra table Marker.
    ASSERT_TRUE(builder.BuildCreateScript(&Rich->Model, false)) << builder.Lines.join(S("\n")).toStdString();
    // Remarks still go into the script lines; statements and the header do not.
    EXPECT_FALSE(builder.ScriptLines.join(CRLF).contains(S("Script generated with:")));
    EXPECT_TRUE(builder.ScriptLines.join(CRLF).contains(S("Add tables")));
    EXPECT_FALSE(builder.ScriptLines.join(CRLF).contains(S("CREATE TABLE")));
    // The test has not connected yet, still the objects are in the file afterwards: the build
    // opens the connection itself and closes it again.
    EXPECT_FALSE(Connection.IsConnected());
    EXPECT_EQ(builder.Lines.filter(S("SQL executed: ")).size(), 9);
    Connection.Connect();
    CheckDatabase();

    // A statement the database refuses is an error of the build, which goes on.
    Connection.Disconnect();
    TRichModel again(S("sqlite"), false);
    builder.Clear();
    EXPECT_FALSE(builder.BuildCreateScript(&again.Model, false));
    // The nine objects of the first build still exist, so each of the nine statements is refused
    // and counted, and none of them stops the build.
    EXPECT_EQ(builder.ErrorCount, 9);
    ASSERT_FALSE(builder.Lines.filter(S("already exists")).isEmpty());
    EXPECT_TRUE(builder.Lines.filter(S("already exists")).first().contains(S("CREATE TABLE \"Customer\"")));

    ASSERT_TRUE(builder.BuildDropScript(&Rich->Model));
    Connection.Connect();
    Run(ReadBack(Connection, builder.ScriptLines));
    EXPECT_TRUE(DatabaseObjects().isEmpty());
}

// The generation's own road: a scratch copy of the model prepared with the target's options.
TEST_F(SqliteGeneration, PreparedCopyOfTheModel)
{
    TCRVDataDictionary copy;
    copy.Assign(Rich->Model);
    TCRVSettingsList options;
    // The options are the defaults for the settings that SetDBID loaded in SetUp.
    TCRVDataDictionary::SetDefaultPrepareOptions(options, *Connection.DatabaseSettings);
    copy.PrepareForGeneration(&options);
    TDBRestructure& builder = *Connection.Restructure;
    // Restricts the build to selected objects. CheckDatabase still expects the full set, so
    // preparing the copy must leave everything selected.
    builder.SelectedOnly = true;
    ASSERT_TRUE(builder.BuildCreateScript(&copy, true)) << builder.Lines.join(S("\n")).toStdString();
    const QStringList createScript = builder.ScriptLines;
    ASSERT_TRUE(builder.BuildDropScript(&copy));
    Connection.Connect();
    Run(ReadBack(Connection, createScript));
    CheckDatabase();
    Run(ReadBack(Connection, builder.ScriptLines));
    EXPECT_TRUE(DatabaseObjects().isEmpty());
}
