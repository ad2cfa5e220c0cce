#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The statements of a script: its entries that are no remark, no header line and not empty.
QStringList ScriptStatements(const QStringList& Lines)
{
    QStringList statements;
    for (const QString& line : Lines)
        if (!line.isEmpty() && !TrimControl(line).startsWith(S("/*")))
            statements.append(line);
    return statements;
}

// The first line of every statement.
QStringList Heads(const QStringList& Lines)
{
    QStringList heads;
    for (const QString& statement : ScriptStatements(Lines))
        heads.append(statement.section(CRLF, 0, 0));
    return heads;
}

// The texts of the remark lines and blocks, in order.
QStringList Remarks(const QStringList& Lines)
{
    QStringList remarks;
    for (const QString& line : Lines)
        for (const QString& part : line.split(CRLF))
            if (part.startsWith(S("/* ")) && !part.startsWith(S("/* ---")) && !line.startsWith(S("/* ")))
                remarks.append(part.mid(3).chopped(3).trimmed());
    return remarks;
}

// A script-only connection on the test target and its model, each test with its own.
class Builder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefinitionsFolder(TarvikTest::FixturesDir() + S("/definitions"));
        Connection.SetDBID(S("testsql"));
        Rich = std::make_unique<TRichModel>(S("testsql"), true);
    }
    void TearDown() override
    {
        Rich.reset();
        SetDefinitionsFolder(QString());
    }

    TDBRestructure& B() { return *Connection.Restructure; }
    TCRVDatabaseSettings& Target() { return *Connection.DatabaseSettings; }

    TSQLConnection Connection;
    std::unique_ptr<TRichModel> Rich;
};

// A builder whose operations fail as a driver's might.
class TFailingRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;
    bool FailDatabase = false;
    QString FailTable;
    bool CreateDatabase() override
    {
        if (FailDatabase)
            throw ECRVError(S("disk full"));
        return true;
    }
    bool CreateTable(TCRVEntity* Entity) override
    {
        if (Entity->GetName() == FailTable)
            throw ECRVError(S("no room"));
        return TDBRestructure::CreateTable(Entity);
    }
};

} // namespace

TEST_F(Builder, RunStatementAppendsOrRuns)
{
    B().ScriptMode = true;
    EXPECT_FALSE(B().RunStatement(S("* not for this target"), nullptr));
    EXPECT_FALSE(B().RunStatement(S("  \r\n "), nullptr));
    EXPECT_TRUE(B().ScriptLines.isEmpty());
    EXPECT_TRUE(B().Lines.isEmpty());
    EXPECT_TRUE(B().RunStatement(S("DROP TABLE T;\r\n"), nullptr));
    B().StripTerminator = true;
    EXPECT_TRUE(B().RunStatement(S("DROP TABLE U;\r\n"), nullptr));
    EXPECT_FALSE(B().RunStatement(S(";"), nullptr));
    EXPECT_EQ(B().ScriptLines,
              QStringList({QString(), S("DROP TABLE T;\r\n"), QString(), S("DROP TABLE U")}));

    // Not in script mode the statement runs; the script-only connection has nowhere to run it.
    B().ScriptMode = false;
    EXPECT_FALSE(B().RunStatement(S("DROP TABLE V"), Rich->Customer));
    EXPECT_EQ(B().ErrorCount, 1);
    ASSERT_EQ(B().Lines.size(), 1);
    EXPECT_TRUE(B().Lines[0].endsWith(CRLF + S("DROP TABLE V") + CRLF + S("?")))
        << B().Lines[0].toStdString();
}

TEST_F(Builder, RemarksAndTheHeader)
{
    B().IncludeRemarks = false;
    B().AddRemark(S("one"));
    B().AddRemarkBlock(S("two"));
    EXPECT_TRUE(B().ScriptLines.isEmpty());
    EXPECT_EQ(B().Lines, QStringList({S("one"), S("two")}));

    B().IncludeRemarks = true;
    Target().AddTerminatorAfterBlockComment = true;
    Target().TERMINATOR = S("#13#10GO");
    B().AddRemark(S("line"));
    B().AddRemarkBlock(S("block"));
    ASSERT_EQ(B().ScriptLines.size(), 3);
    EXPECT_EQ(B().ScriptLines[0], S("\r\n/* line */"));
    EXPECT_TRUE(B().ScriptLines[1].contains(S("/* block ")));
    EXPECT_EQ(B().ScriptLines[2], S("\r\nGO"));

    B().ScriptLines.clear();
    B().GeneratorName = S("Tarvik");
    B().GeneratorVersion = S("9");
    B().ProjectName = QString(60, QLatin1Char('p'));
    B().TargetNote = S("note");
    B().ShowAuthor = false;
    B().ModelVersion = S("3");
    B().WriteScriptHeader(S("Database creation script"));
    const QString dashes = S("/* ") + QString(70, QLatin1Char('-')) + S(" */");
    ASSERT_EQ(B().ScriptLines.size(), 10);
    EXPECT_EQ(B().ScriptLines[0], dashes);
    EXPECT_EQ(B().ScriptLines[1], S("/* ") + S("Script generated with:").leftJustified(23) +
                                      S("Tarvik 9").leftJustified(48) + S("*/"));
    EXPECT_EQ(B().ScriptLines[2], S("/* ") + S("Target DBMS:").leftJustified(23) +
                                      S("Test SQL 1.0 (note)").leftJustified(48) + S("*/"));
    EXPECT_EQ(B().ScriptLines[4],
              S("/* ") + S("Project name:").leftJustified(23) + QString(60, QLatin1Char('p')) + S("*/"));
    EXPECT_TRUE(B().ScriptLines[5].startsWith(S("/* Script type:")));
    EXPECT_TRUE(B().ScriptLines[6].startsWith(S("/* Created on:")));
    EXPECT_TRUE(B().ScriptLines[7].startsWith(S("/* Model version:")));
    EXPECT_EQ(B().ScriptLines[8], dashes);
    EXPECT_TRUE(B().ScriptLines[9].isEmpty());

    B().ScriptLines.clear();
    B().IncludeHeader = false;
    B().WriteScriptHeader(S("x"));
    EXPECT_TRUE(B().ScriptLines.isEmpty());
}

TEST_F(Builder, DatabaseScriptsKeepTheirBraces)
{
    B().ScriptMode = true;
    B().Model = &Rich->Model;
    B().DatabaseScripts.SetValue(S("BEGINDATABASESCRIPT"), S("SET x = {1}%terminator%#13#10{%terminator%}"));
    B().RunDatabaseScript(S("BEGINDATABASESCRIPT"));
    B().RunDatabaseScript(S("ENDDATABASESCRIPT"));
    EXPECT_EQ(B().ScriptLines, QStringList({QString(), S("SET x = {1};\r\n{;}")}));
}

TEST_F(Builder, StepCaptions)
{
    EXPECT_EQ(B().StepCaptions.Count(), 31);
    EXPECT_EQ(B().StepCaption(S("addtables")), S("Add tables"));
    EXPECT_EQ(B().StepCaption(S("REPAIRFOREIGNKEYCONSTRAINTS")), S("Repair/add foreign key constraints"));
    EXPECT_EQ(B().StepCaption(S("DROPTABLE"), Rich->Customer), S("Drop table \"Customer\""));
    Rich->Customer->Schema = S("sales");
    EXPECT_EQ(B().StepCaption(S("ALTERTABLE"), Rich->Customer), S("Alter table \"sales.Customer\""));
    EXPECT_EQ(B().StepCaption(S("ALTERDOMAIN"), Rich->Money), S("Alter domain \"DM_Money\""));
}

TEST_F(Builder, NamelessConstraintsDropOnlyThroughAnOptionalName)
{
    B().ScriptMode = true;
    TCRVConstraint* check = Rich->OrderLine->AddConstraintOfType(ctCheck, clTable);
    check->Value = S("LineNo > 0");
    EXPECT_FALSE(B().DropConstraint(check, S("ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%")));
    EXPECT_TRUE(B().DropConstraint(check, S("ALTER TABLE %tablename% DROP{ CONSTRAINT %constraintname%}")));
    EXPECT_EQ(ScriptStatements(B().ScriptLines), QStringList({S("ALTER TABLE \"OrderLine\" DROP")}));
    check->SetNameTemplate(S("CK"));
    EXPECT_TRUE(B().DropConstraint(check, S("ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%")));
}

TEST_F(Builder, CreateScriptInItsOrder)
{
    Target().SQLCreateFKConstraint.clear(); // foreign keys come in their own step
    B().DatabaseScripts.SetValue(S("BEGINDATABASESCRIPT"), S("-- begin"));
    B().DatabaseScripts.SetValue(S("ENDDATABASESCRIPT"), S("-- end"));
    EXPECT_TRUE(B().BuildCreateScript(&Rich->Model, true));
    EXPECT_EQ(
        Heads(B().ScriptLines),
        QStringList(
            {S("-- begin"),
             S("CREATE SEQUENCE \"SEQ_Orders\" INCREMENT BY 1 START WITH 100;"),
             S("COMMENT ON SEQUENCE \"SEQ_Orders\" IS 'Numbers of the orders';"),
             S("CREATE DOMAIN \"DM_Money\" AS NUMERIC(10,2) CHECK (VALUE >= 0);"),
             S("CREATE TABLE \"Customer\" ("),
             S("CREATE INDEX \"IDX_Customer_Name\" ON \"Customer\" (\"Name\");"),
             S("COMMENT ON TABLE \"Customer\" IS 'People who buy';"),
             S("COMMENT ON COLUMN \"Customer\".\"Name\" IS 'Full name';"),
             S("CREATE TABLE \"Orders\" ("),
             S("CREATE INDEX \"IDX_Orders_Date\" ON \"Orders\" (\"OrderDate\");"),
             S("CREATE TABLE \"OrderLine\" ("),
             S("CREATE TABLE \"Audit\" ("),
             S("ALTER TABLE \"Audit\" ADD CONSTRAINT \"FK_Customer_Audit\" FOREIGN KEY (\"CustomerId\") "
               "REFERENCES \"Customer\" (\"CustomerId\");"),
             S("ALTER TABLE \"Orders\" ADD CONSTRAINT \"FK_Customer_Orders\" FOREIGN KEY (\"CustomerId\") "
               "REFERENCES \"Customer\" (\"CustomerId\");"),
             S("ALTER TABLE \"OrderLine\" ADD CONSTRAINT \"FK_Orders_OrderLine\" FOREIGN KEY (\"OrderId\") "
               "REFERENCES \"Orders\" (\"OrderId\");"),
             S("COMMENT ON VIEW \"V_CustomerOrders\" IS 'Orders with the names of their customers';"),
             S("CREATE PROCEDURE \"P_Totals\" AS"),
             S("CREATE TRIGGER \"TR_Orders_Rate\" AFTER INSERT ON \"Orders\""),
             S("CREATE RULE \"R_KeepOrders\" AS ON DELETE TO Orders DO INSTEAD NOTHING;"),
             S("-- end")}));
    EXPECT_EQ(Remarks(B().ScriptLines),
              QStringList({S("Add sequences"), S("Add domains"), S("Add tables"), S("Add table \"Customer\""),
                           S("Add table \"Orders\""), S("Add table \"OrderLine\""), S("Add table \"Audit\""),
                           S("Add foreign key constraints"), S("Add views"), S("Add procedures"),
                           S("Add triggers"), S("Add rules")}));
    EXPECT_TRUE(B().ScriptLines[0].startsWith(S("/* ---")));
    // Every statement is preceded by exactly one empty line.
    for (qsizetype i = 1; i < B().ScriptLines.size(); ++i)
        if (ScriptStatements({B().ScriptLines[i]}).size() == 1)
            EXPECT_TRUE(B().ScriptLines[i - 1].isEmpty()) << i;
    // A constraint inside CREATE TABLE is neither a statement nor a log line of its own.
    EXPECT_TRUE(B().Lines.contains(S("Table \"Customer\" added.")));
    EXPECT_TRUE(B().Lines.filter(S("Constraint")).filter(S("UQ_Customer_Email")).isEmpty());
    EXPECT_EQ(B().Lines.filter(S("Table \"Customer\" added.")).size(), 1);
    EXPECT_EQ(B().Lines.mid(0, 1), QStringList({S("Generate a Test SQL 1.0 database.")}));
    EXPECT_TRUE(B().Lines[1].startsWith(S("Date/time: ")));
    EXPECT_EQ(B().Lines[2], S("Database created."));
}

TEST_F(Builder, SelectedOnlyLeavesOutWhatIsNotSelected)
{
    Target().SQLCreateFKConstraint.clear();
    Rich->Customer->Selected = false;
    Rich->BigOrders->Selected = false;
    Rich->OrderNumbers->Selected = false;
    Rich->CustomerOrders->FKConstraint->Selected = false;
    B().SelectedOnly = true;
    EXPECT_TRUE(B().BuildCreateScript(&Rich->Model, true));
    const QString script = B().ScriptLines.join(CRLF);
    EXPECT_FALSE(script.contains(S("CREATE TABLE \"Customer\"")));
    EXPECT_FALSE(script.contains(S("IDX_Customer_Name")));
    EXPECT_FALSE(script.contains(S("People who buy")));
    EXPECT_FALSE(script.contains(S("V_BigOrders")));
    EXPECT_FALSE(script.contains(S("SEQUENCE")));
    EXPECT_FALSE(script.contains(S("Add sequences")));
    EXPECT_FALSE(script.contains(S("FK_Customer_Orders")));
    EXPECT_TRUE(script.contains(S("FK_Orders_OrderLine")));
    EXPECT_TRUE(script.contains(S("CREATE TRIGGER")));
    Rich->Orders->Selected = false;
    B().ScriptLines.clear();
    B().BuildCreateScript(&Rich->Model, true);
    EXPECT_FALSE(B().ScriptLines.join(CRLF).contains(S("CREATE TRIGGER")));
    EXPECT_FALSE(B().ScriptLines.join(CRLF).contains(S("Add triggers")));
}

TEST_F(Builder, EmptyTemplatesAndEmptySteps)
{
    Target().SQLCreateTrigger.clear();
    Rich->Customer->Comment = S("   ");
    TCRVDataDictionary empty;
    empty.SetTargetDBMS(S("testsql"));
    EXPECT_TRUE(B().BuildCreateScript(&empty, true));
    EXPECT_EQ(Remarks(B().ScriptLines), QStringList({S("Add tables")}));
    B().ScriptLines.clear();
    B().Clear();
    EXPECT_TRUE(B().BuildCreateScript(&Rich->Model, true));
    EXPECT_TRUE(Remarks(B().ScriptLines).contains(S("Add triggers")));
    EXPECT_FALSE(B().ScriptLines.join(CRLF).contains(S("CREATE TRIGGER")));
    EXPECT_FALSE(B().ScriptLines.join(CRLF).contains(S("COMMENT ON TABLE")));
    EXPECT_EQ(B().ErrorCount, 0);

    // Without the database step: no "Database created.".
    B().Options.SetValue(S("FrdCreateDB"), S("0"));
    B().Clear();
    B().BuildCreateScript(&empty, true);
    EXPECT_FALSE(B().Lines.contains(S("Database created.")));
    B().Options.SetValue(S("FrdCreateDB"), S("false"));
    B().Clear();
    B().BuildCreateScript(&empty, true);
    EXPECT_TRUE(B().Lines.contains(S("Database created.")));
}

TEST_F(Builder, FailuresAreLogAndTheBuildGoesOn)
{
    TFailingRestructure failing(&Connection);
    failing.FailTable = S("Orders");
    int before = 0;
    int after = 0;
    failing.OnBeforeAddTable = [&](TCRVEntity*) { ++before; };
    failing.OnAfterAddTable = [&](TCRVEntity*) { ++after; };
    EXPECT_FALSE(failing.BuildCreateScript(&Rich->Model, true));
    EXPECT_EQ(failing.ErrorCount, 1);
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
    EXPECT_EQ(
        failing.Lines.filter(S("Problem adding")),
        QStringList({S("Error : Problem adding table \"Orders\". ") + CRLF + S("no room") + CRLF + S("?")}));
    EXPECT_TRUE(failing.ScriptLines.join(CRLF).contains(S("CREATE TABLE \"Audit\"")));

    // A failed database step stops the build: nothing but the header.
    TFailingRestructure noDatabase(&Connection);
    noDatabase.FailDatabase = true;
    EXPECT_FALSE(noDatabase.BuildCreateScript(&Rich->Model, true));
    EXPECT_TRUE(ScriptStatements(noDatabase.ScriptLines).isEmpty());
    EXPECT_TRUE(noDatabase.Lines.contains(S("Error : Problem creating database.") + CRLF + S("disk full") +
                                          CRLF + S("?")));
}

TEST_F(Builder, DropScriptInReverseOrder)
{
    Target().SQLCreateFKConstraint.clear();
    Target().SQLDropFKConstraint = S("ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%");
    B().BuildCreateScript(&Rich->Model, true);
    B().DatabaseScripts.SetValue(S("BEGINDROPDATABASESCRIPT"), S("-- begin drop"));
    EXPECT_TRUE(B().BuildDropScript(&Rich->Model));
    EXPECT_FALSE(B().Lines.contains(S("Database created.")));
    EXPECT_EQ(Heads(B().ScriptLines),
              QStringList({S("-- begin drop"), S("DROP TRIGGER \"TR_Orders_Rate\" ON \"Orders\";"),
                           S("DROP PROCEDURE \"P_Totals\";"), S("DROP VIEW \"V_CustomerOrders\";"),
                           S("DROP VIEW \"V_BigOrders\";"),
                           S("ALTER TABLE \"Audit\" DROP CONSTRAINT \"FK_Customer_Audit\";"),
                           S("ALTER TABLE \"Orders\" DROP CONSTRAINT \"FK_Customer_Orders\";"),
                           S("ALTER TABLE \"OrderLine\" DROP CONSTRAINT \"FK_Orders_OrderLine\";"),
                           S("DROP TABLE \"Audit\";"), S("DROP TABLE \"OrderLine\";"),
                           S("DROP INDEX \"IDX_Orders_Date\";"), S("DROP TABLE \"Orders\";"),
                           S("DROP INDEX \"IDX_Customer_Name\";"), S("DROP TABLE \"Customer\";"),
                           S("DROP DOMAIN \"DM_Money\";"), S("DROP SEQUENCE \"SEQ_Orders\";")}));
    // The table step writes its remark but drops no foreign key twice.
    EXPECT_EQ(Remarks(B().ScriptLines).mid(5, 2),
              QStringList({S("Drop table \"Audit\""), S("Drop constraints")}));
    EXPECT_EQ(B().Lines.filter(S("\"Orders.FK_Customer_Orders\" dropped.")).size(), 1);

    // An empty model: the header and the two database scripts.
    B().DatabaseScripts.SetValue(S("ENDDROPDATABASESCRIPT"), S("-- end drop"));
    TCRVDataDictionary empty;
    empty.SetTargetDBMS(S("testsql"));
    EXPECT_TRUE(B().BuildDropScript(&empty));
    EXPECT_EQ(ScriptStatements(B().ScriptLines), QStringList({S("-- begin drop"), S("-- end drop")}));
    EXPECT_TRUE(B().Lines.isEmpty());
}

TEST_F(Builder, DropScriptOfTheSelectedObjects)
{
    Rich->Orders->Selected = false;
    Rich->BigOrders->Selected = false;
    Rich->Money->Selected = false;
    B().SelectedOnly = true;
    EXPECT_TRUE(B().BuildDropScript(&Rich->Model));
    const QString script = B().ScriptLines.join(CRLF);
    EXPECT_FALSE(script.contains(S("DROP TABLE \"Orders\"")));
    EXPECT_FALSE(script.contains(S("IDX_Orders_Date")));
    EXPECT_FALSE(script.contains(S("DROP TRIGGER")));
    EXPECT_FALSE(script.contains(S("V_BigOrders")));
    EXPECT_FALSE(script.contains(S("DM_Money")));
    EXPECT_TRUE(script.contains(S("DROP TABLE \"Customer\"")));
    EXPECT_TRUE(script.contains(S("DROP VIEW \"V_CustomerOrders\"")));
}

TEST(DriverFactory, DriverIdsGiveConnections)
{
    EXPECT_EQ(DatabaseDriverIds().size(), 17);
    for (const QString& id : DatabaseDriverIds()) {
        std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(id);
        ASSERT_NE(connection, nullptr) << id.toStdString();
        EXPECT_TRUE(connection->DBID.isEmpty());
        EXPECT_NE(connection->Restructure, nullptr);
    }
    EXPECT_NE(dynamic_cast<TSQLConnection*>(CreateDatabaseConnection(S("sql")).get()), nullptr);
    for (const char* wrong : {"Oracle", "", "SQL", " sql", "testdriver"}) {
        try {
            CreateDatabaseConnection(S(wrong));
            FAIL() << wrong;
        } catch (const ECRVError& e) {
            EXPECT_EQ(e.Message(),
                      S("Invalid database driver. Database driver \"") + S(wrong) + S("\" not found."));
        }
    }
    // A driver puts its class in place of the script-only connection.
    RegisterDatabaseDriver(S("sqlite"), [] { return std::make_unique<TSqliteTestConnection>(); });
    EXPECT_NE(dynamic_cast<TSqliteTestConnection*>(CreateDatabaseConnection(S("sqlite")).get()), nullptr);
    RegisterDatabaseDriver(S("sqlite"), [] { return std::make_unique<TSQLConnection>(); });
    EXPECT_THROW(RegisterDatabaseDriver(S("nosuchdriver"), [] { return std::make_unique<TSQLConnection>(); }),
                 ECRVError);
    // The script-only connection has no catalog and no query.
    TSQLConnection script;
    EXPECT_EQ(script.CreateQuery(), nullptr);
    EXPECT_TRUE(script.IsConnected());
    QStringList names;
    script.GetTableNames(names, false);
    EXPECT_TRUE(names.isEmpty());
}

TEST(Db2Indexes, IncludeColumnsFollowTheKeyColumnsBeforeTheClustering)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
    TSQLConnection connection;
    connection.SetDBID(S("db2udb8"));
    TRichModel rich(S("db2udb8"), true);
    const struct
    {
        const char* Options;
        const char* Clustering;
        const char* Expected;
    } cases[] = {
        {"", "", "CREATE UNIQUE INDEX \"UX_Customer_Email\" ON \"Customer\" (\"Email\");"},
        {"", "CLUSTER", "CREATE UNIQUE INDEX \"UX_Customer_Email\" ON \"Customer\" (\"Email\") CLUSTER;"},
        {"INCLUDE (\"Name\")", "",
         "CREATE UNIQUE INDEX \"UX_Customer_Email\" ON \"Customer\" (\"Email\") INCLUDE (\"Name\");"},
        {"INCLUDE (\"Name\")", "CLUSTER",
         "CREATE UNIQUE INDEX \"UX_Customer_Email\" ON \"Customer\" (\"Email\") INCLUDE (\"Name\") CLUSTER;"},
    };
    auto* index = static_cast<TCRVIndex*>(rich.Customer->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(S("UX_Customer_Email"));
    index->IndexType = S("UNIQUE");
    index->AddColumn(rich.Email, QString());
    TDBRestructure& builder = *connection.Restructure;
    builder.ScriptMode = true;
    for (const auto& c : cases) {
        index->IndexOptions = S(c.Options);
        index->Clustering = S(c.Clustering);
        builder.ScriptLines.clear();
        EXPECT_TRUE(builder.CreateIndex(index));
        EXPECT_EQ(ScriptStatements(builder.ScriptLines), QStringList({S(c.Expected)}))
            << c.Options << " / " << c.Clustering;
    }
    SetDefinitionsFolder(QString());
}
