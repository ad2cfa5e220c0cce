// The compare flows end to end on real databases: a database brought in line with a changed
// model (or with a later archived version) has the catalog of a fresh create and keeps its rows;
// a model brought in line with a database its own client changed gets exactly those changes,
// and one undo gives the model back.

#include "compare/zCompareFlows.h"
#include "compare/zComparisonWindows.h"
#include "compare/zDifferences.h"

#include "app/zUndo.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zVersions.h"

#include "bench/SyntheticProject.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/servers/ServerCatalog.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

// One parameter set of the suite. A system may stand in the list twice, once per way of reading
// it: MariaDB runs with Live true and with Live false, so each test body must work for both ways
// or skip one of them.
struct TFlowSystem
{
    SqlSystem System;
    // The definition the model is generated for; it goes into the model through SetTargetDBMS and
    // into the flow parameters as DBID, so both sides of a comparison speak of the same target.
    const char* Target;
    // Read through the program's driver; otherwise from a script of the database.
    bool Live;
};

// Adds a column and hands it back, so that a caller can chain SetPrimaryKey or SetDomainID on it.
// An empty Length leaves the length of the type untouched, as for INTEGER.
TCRVAttribute* Column(TCRVEntity* Table, const QString& Name, const QString& Type, const QString& Length = {})
{
    TCRVAttribute* column = GenerateTest::AddAttribute(Table, Name);
    column->GetDataType()->SetListName(Type);
    if (!Length.isEmpty())
        column->GetDataType()->SetLength(Length);
    return column;
}

// Looks the name up among all objects of the model and casts without a check, so the name must
// belong to a table. A missing name comes back as null, which the tests use to prove that a table
// is there or gone; elsewhere the caller must know that it exists.
TCRVEntity* Table(TCRVDataDictionary& Model, const char* Name)
{
    return static_cast<TCRVEntity*>(Model.FindByName(QString::fromLatin1(Name)));
}

// Customer and its orders; version 2 adds a column and a table.
void BuildVersion1(TCRVDataDictionary& Model)
{
    TCRVEntity* customer = GenerateTest::AddEntity(Model, u"Customer"_s);
    Column(customer, u"CustomerId"_s, u"INTEGER"_s)->SetPrimaryKey(true);
    Column(customer, u"Name"_s, u"VARCHAR"_s, u"40"_s);
    TCRVEntity* orders = GenerateTest::AddEntity(Model, u"Orders"_s);
    Column(orders, u"OrderId"_s, u"INTEGER"_s)->SetPrimaryKey(true);
    Column(orders, u"Note"_s, u"VARCHAR"_s, u"20"_s);
    // Both ends must be set before AddMissingForeignKeys, which puts the customer's key into
    // Orders. That is where the CustomerId column comes from that Fill writes to, and why Orders
    // has three columns although only two are added by hand.
    auto* relationship = Model.AddNew<TCRVRelationship>();
    relationship->SetNameTemplate(u"FK_Customer_Orders"_s);
    relationship->RelationshipType = 1;
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    relationship->AddMissingForeignKeys();
    relationship->FKConstraint->SetNameTemplate(u"FK_Customer_Orders"_s);
    // The selection is renewed after the last object is made, so that it takes in the foreign key
    // column as well. Whoever adds objects later has to repeat it, as ApplyVersion2 does.
    Model.SelectAllObjectsDeep();
}

// Needs a model that went through BuildVersion1, since the customer table is used without a null
// check. The additions must stay equal to ClientChanges: Phone with length 30, and Shipment with
// its key and a Carrier of length 40.
void ApplyVersion2(TCRVDataDictionary& Model)
{
    Column(Table(Model, "Customer"), u"Phone"_s, u"VARCHAR"_s, u"30"_s);
    TCRVEntity* shipment = GenerateTest::AddEntity(Model, u"Shipment"_s);
    Column(shipment, u"ShipmentId"_s, u"INTEGER"_s)->SetPrimaryKey(true);
    Column(shipment, u"Carrier"_s, u"VARCHAR"_s, u"40"_s);
    Model.SelectAllObjectsDeep();
}

// The model's text; the last identifier given out only rises, also through an undo.
std::string ModelXML(const TCRVDataDictionary& Model)
{
    // The whole LASTID element is cut out, not just its number. A text with <LASTID>12</LASTID>
    // before an update and one with <LASTID>15</LASTID> after its undo thus compare equal when the
    // rest of the model is the same.
    return ComposeVersionXML(nullptr, nullptr, &Model, nullptr)
        .remove(QRegularExpression(u"<LASTID>\\d+</LASTID>"_s))
        .toStdString();
}

// What the database client does to version 1 so it becomes version 2.
const QString ClientChanges = u"ALTER TABLE Customer ADD Phone VARCHAR(30);\n"
                              u"CREATE TABLE Shipment (ShipmentId INTEGER NOT NULL, Carrier VARCHAR(40), "
                              u"PRIMARY KEY (ShipmentId));\n"_s;

// Runs a flow without its windows. SetUp makes a project holding version 1 and puts recording
// functions into Calls; a test then changes the model or the database, runs one flow and reads
// from Shown, Sides, Errors and Generated what a user would have seen. The alter script is
// afterwards run on a scratch database and its catalog compared with that of a fresh create.
class CompareFlowsOnServers : public ::testing::TestWithParam<TFlowSystem>
{
protected:
    void SetUp() override
    {
        // A reason means the system cannot be tested here, and the test is skipped before any
        // member is set. GoogleTest still calls TearDown then, which therefore uses none of the
        // members.
        const QString reason = GeneratedScript::SetUpImportTest(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Folder = Folders->Folder;
        // A setting shared by the whole process, not a member of the project: it points into this
        // test's own folder and has to be reset in TearDown, or a later test would inherit a
        // folder that is no longer its own.
        CompareFlowLogFolder = Folder + u"logs/"_s;
        Project.reset(new TCRVProject());
        // The target comes before BuildVersion1, so the columns are added to a model that already
        // knows its system. The test that builds its own projects from version 1 keeps the same
        // order.
        Project->DataDictionary->SetTargetDBMS(Target());
        BuildVersion1(*Project->DataDictionary);
        Project->SetFileName(Folder + u"flows.tvk"_s);
        // Stands in for the window with the differences: it selects everything that changed, notes
        // what would be listed and answers as if the OK button had been pressed. The list is read
        // during the call only; what the tests need later is copied into strings.
        Calls.ShowDifferences = [this](TCRVDifferences& List, const QString& Left, const QString& Right,
                                       const QString& OKCaption, const TCRVDatabaseSettings*) {
            List.SelectAllChanged();
            // Cleared on each call, so after a second comparison Shown holds the result of that
            // one alone. Names are put in lower case because servers fold unquoted names
            // differently: PostgreSQL gives customer and Firebird CUSTOMER, and both become
            // "customer Alter in database".
            Shown.clear();
            for (int i = 0; i < List.Count(); ++i)
                if (List.GetDifference(i)->Status != dsUnchanged)
                    Shown.append(List.GetDifference(i)->GetName().toLower() + u' ' +
                                 List.GetDifference(i)->Description);
            // The order in which the flow lists its differences is no part of what is tested;
            // sorted, the entries can be compared as one joined text.
            Shown.sort();
            // The single lines that differ, left value against right value. They are not compared,
            // but printed when an expectation on Shown fails, to tell why an object counts as
            // changed.
            Details.clear();
            for (int i = 0; i < List.Count(); ++i)
                for (const auto& line : List.GetDifference(i)->Details)
                    if (line->Status != dsUnchanged)
                        Details += (line->LeftString + u" <> "_s + line->RightString + u'\n').toStdString();
            Sides = Left + u" | "_s + Right + u" | "_s + OKCaption;
            return true;
        };
        // Errors are gathered and never cleared within a test, so in a test that loops over both
        // flows an error of the first pass also shows in the second. Generated, in contrast, keeps
        // the last call only.
        Calls.ShowErrorMessage = [this](const QString& Text) { Errors.append(Text); };
        Calls.ShowGeneratedFiles = [this](const QStringList& Files, const QString&) { Generated = Files; };
    }
    void TearDown() override { CompareFlowLogFolder.clear(); }

    SqlSystem System() const { return GetParam().System; }
    // The differences the flow shows: the customer's new column and the new table; the orders
    // table is read back as it was made.
    std::string Expected(const QString& Changed, const QString& Added) const
    {
        // The entries stand in the sorted order of Shown. With "Alter in database" and "Create in
        // database" the result is "customer Alter in database, shipment Create in database"; an
        // entry for orders would make the comparison fail.
        return (u"customer "_s + Changed + u", shipment "_s + Added).toStdString();
    }
    QString Target() const { return QString::fromLatin1(GetParam().Target); }

    // Gives the generated script the caller's name, so that create1.sql and fresh.sql can lie side
    // by side in one folder. Tests rely on the name: they hand create1.sql to Source or extend it
    // with the client's statements.
    QString CreateScript(const TCRVDataDictionary& Model, const QString& Name)
    {
        const QString file = GeneratedScript::CreateScript(Model, Folder);
        const QString named = Folder + Name;
        QFile::rename(file, named);
        return named;
    }

    // Returns nothing because GoogleTest's ASSERT macros can only be used in a void function; the
    // output of the server is attached to the failure.
    void Create(const ScratchDatabase& Db, const TCRVDataDictionary& Model, const QString& Name)
    {
        // The second schema of the PostgreSQL models is the database owner's.
        if (System() == SqlSystem::PostgreSQL) {
            // PostgreSQL refuses objects in a schema that does not exist, so this has to run
            // before the create script. The altered and the fresh database both pass through here,
            // so the schema is on both sides when their catalogs are compared.
            ASSERT_TRUE(Db.RunScript(u"CREATE SCHEMA IF NOT EXISTS sales;\n"_s).Ok());
        }
        const auto created = Db.RunScriptFile(CreateScript(Model, Name));
        ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    }

    // The source parameters of Db: a connection, or a script that rebuilds it (Script).
    void Source(TCRVSettingsList& Params, const ScratchDatabase& Db, const QString& Script)
    {
        // Emptied first, so that no value of another kind of source is left beside the new ones.
        Params.Clear();
        Params.SetValue(u"DBID"_s, Target());
        if (!GetParam().Live) {
            // In this mode the flow gets no connection at all, and Db is not looked at. The caller
            // must see to it that the script describes the same structure as the database on which
            // the alter script will run.
            Params.SetValue(u"SQLFILE"_s, Script);
            return;
        }
        switch (System()) {
        case SqlSystem::SQLite:
            Params.SetValue(u"DATABASEFILE"_s, Db.Name());
            break;
        case SqlSystem::PostgreSQL:
            // The server is the one named by the environment of the test run; only the database
            // name changes from test to test, as each scratch database has its own.
            Params.SetValue(u"HOST"_s, qEnvironmentVariable("TARVIK_PG_HOST"));
            Params.SetValue(u"PORT"_s, qEnvironmentVariable("TARVIK_PG_PORT"));
            Params.SetValue(u"USERNAME"_s, qEnvironmentVariable("TARVIK_PG_USER"));
            Params.SetValue(u"DATABASENAME"_s, Db.Name());
            // Names the main schema only, yet objects of the sales schema are expected to be found
            // too: the read-back test adds a domain and an enum there and wants no difference.
            Params.SetValue(u"SCHEMANAME"_s, u"public"_s);
            break;
        case SqlSystem::MariaDB:
            Params.SetValue(u"HOST"_s, qEnvironmentVariable("TARVIK_MARIADB_HOST"));
            Params.SetValue(u"PORT"_s, qEnvironmentVariable("TARVIK_MARIADB_PORT"));
            Params.SetValue(u"USERNAME"_s, qEnvironmentVariable("TARVIK_MARIADB_USER"));
            Params.SetValue(u"DATABASENAME"_s, Db.Name());
            break;
        // Of the systems in this suite only Firebird gets here. It needs no host or port, just the
        // database and SYSDBA, the administrator's name on every Firebird server.
        default:
            Params.SetValue(u"DATABASENAME"_s, Db.Name());
            Params.SetValue(u"USERNAME"_s, u"SYSDBA"_s);
        }
    }

    // The alter step writes its script to alter.sql.
    QString AlterScriptTarget()
    {
        const QString file = Folder + u"alter.sql"_s;
        // Has to be called before the flow runs, and again after Project was replaced, because the
        // parameters belong to the settings of that one project.
        Project->Settings->AltDB_DBParams.SetValue(u"DBID"_s, Target());
        Project->Settings->AltDB_DBParams.SetValue(u"SQLMODIFYFILE"_s, file);
        return file;
    }

    // The update of the database from archived Version to the current model.
    void UpdateFromArchivedVersion(const TCRVVersionInfo& Version)
    {
        // No database is named here, just the two versions and the target, so the alter script is
        // worked out from models alone. Where it is written comes from other parameters, those
        // AlterScriptTarget fills, so that call has to come first.
        TCRVSettingsList& params = Project->Settings->CompVer_DBParams;
        params.SetValue(u"FROMVERSION"_s, Version.VersionNumber);
        params.SetValue(u"TOVERSION"_s, QString());
        params.SetValue(u"DBID"_s, Target());
        UpdateDatabaseFromArchivedVersions(Project.get(), Calls);
    }

    // Needs a database that Fill has filled and a project whose current model is the later
    // version, since the fresh database is created from that model. First the script must run,
    // then the catalogs must match, then the old rows must still be there.
    void ExpectAlteredEqualsFresh(const ScratchDatabase& Altered, const QString& AlterScript)
    {
        const QString script = QString::fromUtf8(TarvikTest::ReadBytes(AlterScript));
        const auto altering = Altered.RunScriptFile(AlterScript);
        ASSERT_TRUE(altering.Ok()) << altering.Output.toStdString() << script.toStdString();
        ScratchDatabase fresh(System());
        Create(fresh, *Project->DataDictionary, u"fresh.sql"_s);
        // The catalogs are joined into one text with a line per entry, so that a failure prints
        // the differing lines; the alter script is added to the message because it is the usual
        // place to look next.
        EXPECT_EQ(ServerCatalog::CatalogOf(Altered).join(u'\n').toStdString(),
                  ServerCatalog::CatalogOf(fresh).join(u'\n').toStdString())
            << script.toStdString();
        // Only columns of version 1 are asked for, so the same check serves each test, whatever a
        // later version adds. The rows come back as one string each with a bar between the values.
        EXPECT_EQ(Altered.Query(u"SELECT CustomerId, Name FROM Customer ORDER BY CustomerId"_s),
                  QStringList({u"1|Ann"_s, u"2|Bob"_s}));
        EXPECT_EQ(Altered.Query(u"SELECT OrderId, Note FROM Orders"_s), QStringList({u"10|first"_s}));
    }

    // Customers go in before the order that refers to customer 1, or the foreign key would refuse
    // it. The order's values also pass the checks used further down, before and after their
    // change: 10 is above 0 and neither 5 nor 6, and 'first' is not empty, '-' or 'x'.
    static void Fill(const ScratchDatabase& Db)
    {
        const auto filled =
            Db.RunScript(u"INSERT INTO Customer (CustomerId, Name) VALUES (1, 'Ann');\n"
                         u"INSERT INTO Customer (CustomerId, Name) VALUES (2, 'Bob');\n"
                         u"INSERT INTO Orders (OrderId, Note, CustomerId) VALUES (10, 'first', 1);\n"_s);
        ASSERT_TRUE(filled.Ok()) << filled.Output.toStdString();
    }

    // Declared before the other members, so it is destroyed after them: the folders outlive the
    // project whose files lie in them.
    std::unique_ptr<GenerateTest::TGenerationFolders> Folders;
    QString Folder;
    TCRVProjectPtr Project;
    // SetUp fills in what all flows need. The tests that update the model add AskYesNo and
    // ReplaceModel themselves, with functions that refer to their local variables, and so run the
    // flow while those are in scope.
    TCompareFlowCalls Calls;
    QStringList Shown, Errors, Generated;
    QString Sides;
    std::string Details;
};

} // namespace

TEST_P(CompareFlowsOnServers, UpdateDatabaseFromModelGivesTheFreshCatalogAndKeepsTheRows)
{
    ScratchDatabase db(System());
    // Database, rows and create1.sql must all be made before ApplyVersion2 changes the model;
    // after it, the project can only generate version 2 and the two sides would be alike.
    Create(db, *Project->DataDictionary, u"create1.sql"_s);
    Fill(db);
    Source(Project->Settings->UpdDB_DBParams, db, Folder + u"create1.sql"_s);
    ApplyVersion2(*Project->DataDictionary);
    const QString alter = AlterScriptTarget();

    // The second argument tells the flow to read a script instead of a connection, so it must
    // agree with what Source stored: both follow from Live.
    UpdateDatabaseFromModel(Project.get(), !GetParam().Live, Calls);

    EXPECT_EQ(Errors.join(u"\n"_s).toStdString(), "");
    EXPECT_EQ(Shown.join(u", "_s).toStdString(), Expected(u"Alter in database"_s, u"Create in database"_s))
        << Details;
    EXPECT_TRUE(Sides.startsWith(u"data model | "_s)) << Sides.toStdString();
    EXPECT_TRUE(Sides.endsWith(u" | Alter database/update database..."_s)) << Sides.toStdString();
    // The alter script comes first and the log second. The name of the log is checked by its start
    // only, and the project must remember both paths as one text joined by semicolons.
    ASSERT_EQ(Generated.size(), 2);
    EXPECT_EQ(Generated[0], alter);
    EXPECT_TRUE(QFileInfo(Generated[1]).fileName().startsWith(u"UpdateDBLog_"_s));
    EXPECT_EQ(Project->GetLastGeneratedFiles(), Generated.join(u';'));
    ExpectAlteredEqualsFresh(db, alter);
}

TEST_P(CompareFlowsOnServers, UpdateModelFromDatabaseTakesTheClientsChangesAndUndoGivesTheModelBack)
{
    ScratchDatabase db(System());
    Create(db, *Project->DataDictionary, u"create1.sql"_s);
    const auto changed = db.RunScript(ClientChanges);
    ASSERT_TRUE(changed.Ok()) << changed.Output.toStdString();
    const QString script = Folder + u"database.sql"_s;
    // The script variant cannot see the database, so the client's statements are appended to the
    // create script. Both variants thus start from the same changed structure.
    TarvikTest::WriteBytes(script, TarvikTest::ReadBytes(Folder + u"create1.sql"_s) + ClientChanges.toUtf8());
    Source(Project->Settings->UpdModel_DBParams, db, script);
    // Taken before the update, as this is the text the model must have again after the undo.
    const std::string before = ModelXML(*Project->DataDictionary);
    QStringList questions;
    Calls.AskYesNo = [&](const QString& Question) {
        questions.append(Question);
        return true;
    };
    QString information;
    Calls.ShowInformation = [&](const QString& Text) { information = Text; };
    TCRVUndoList undo;
    // The undo list works on the model through a plain pointer, so the project and its model have
    // to stay in place until Undo has run.
    undo.DataDictionary = Project->DataDictionary.get();
    Calls.ReplaceModel = [&](TCRVProject* P, TCRVDataDictionary& Result) {
        ReplaceModelWithUndo(&undo, P, Result);
    };

    UpdateModelFromDatabase(Project.get(), !GetParam().Live, Calls);

    EXPECT_EQ(Shown.join(u", "_s).toStdString(), Expected(u"Update in model"_s, u"Add to model"_s))
        << Details;
    // The number in the question must be that of the listed differences: with the customer and the
    // shipment it reads "update 2 object(s)".
    EXPECT_EQ(questions.join(u'\n').toStdString(),
              u"You are about to add,delete and/or update %1 object(s) in your data model. Continue?"_s
                  .arg(Shown.size())
                  .toStdString());
    EXPECT_EQ(information, u"Your data model has been updated."_s);
    TCRVDataDictionary& model = *Project->DataDictionary;
    const auto* phone =
        static_cast<TCRVAttribute*>(Table(model, "Customer")->Attributes.FindByName(u"Phone"_s));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->GetDataType()->Length, u"30"_s);
    ASSERT_TRUE(Table(model, "Shipment"));
    EXPECT_EQ(Table(model, "Shipment")->Attributes.Count(), 2);
    // The objects the model had keep its spelling of their names.
    EXPECT_EQ(Table(model, "Customer")->GetName(), u"Customer"_s);
    // The server may hand the names back in another case, such as customerid or CUSTOMERID. The
    // column must keep the model's spelling and its first place, so it was matched with the one
    // read and not dropped and added again.
    EXPECT_TRUE(Table(model, "Customer")->Attributes.FindByName(u"CustomerId"_s));
    EXPECT_EQ(Table(model, "Customer")->Attributes.Items().first()->GetName(), u"CustomerId"_s);
    // OrderId, Note and the foreign key CustomerId: reading the relationship back must not add a
    // second key column.
    EXPECT_EQ(Table(model, "Orders")->Attributes.Count(), 3);
    // The flow archives the model before it changes it, and does so once for the whole update.
    ASSERT_EQ(Project->Versions->Count(), 1);
    EXPECT_TRUE(Project->Versions->GetVersion(0)->Label.startsWith(u"Archived model before update "_s));
    // A second comparison finds the model and the database alike.
    Calls.AskYesNo = nullptr;
    // Emptied so that the text checked below can only come from the second run. That run selects
    // nothing, so it must end with the message and without a question.
    information.clear();
    UpdateModelFromDatabase(Project.get(), !GetParam().Live, Calls);
    EXPECT_EQ(Shown.join(u", "_s).toStdString(), "") << Details;
    EXPECT_EQ(information, u"No objects to update selected. Data model will not be updated."_s);

    // Still one action after two runs: the comparison without a result left nothing to undo.
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, u"update model"_s);
    undo.Undo(Project.get());
    EXPECT_EQ(ModelXML(model), before);
}

// PostgreSQL objects of a second schema used by the orders: a domain and an enum, and a trigger
// with its function.
struct TSalesObjects
{
    // The pointers belong to the rich model. Once that is assigned to the project, the tests look
    // the copies up by the ID of these objects, as a change made through the pointers would not
    // reach the project.
    TCRVDomain* Code = nullptr;
    TCRVDomain* State = nullptr;
    TCRVProcedure* Stamp = nullptr;
    TCRVTrigger* Stamping = nullptr;
};

// To be called after AdaptRichModel and before AdaptToTarget, so that the new columns are adapted
// with the rest. The domains are made before the columns, which need their IDs.
TSalesObjects AddSalesObjects(TRichModel& Rich)
{
    TSalesObjects sales;
    sales.Code = Rich.Model.AddNew<TCRVDomain>();
    sales.Code->SetName(u"DM_Code"_s);
    sales.Code->Schema = u"sales"_s;
    sales.Code->DataType->SetListName(u"VARCHAR"_s);
    sales.Code->DataType->SetLength(u"10"_s);
    sales.Code->SetCheckExpression(u"VALUE <> ''"_s);
    sales.State = Rich.Model.AddNew<TCRVDomain>();
    sales.State->SetName(u"OrderState"_s);
    sales.State->Schema = u"sales"_s;
    sales.State->DataType->SetListName(u"ENUM"_s);
    sales.State->DataType->SetItems(u"'new','paid'"_s);
    Column(Rich.Orders, u"Code"_s, u"VARCHAR"_s, u"10"_s)->SetDomainID(sales.Code->ID());
    Column(Rich.Orders, u"State"_s, u"ENUM"_s)->SetDomainID(sales.State->ID());
    sales.Stamp = Rich.Model.AddNew<TCRVProcedure>();
    sales.Stamp->SetName(u"F_Orders_Stamp"_s);
    // The generator puts the object's name in place of %procname%, whereas the trigger below names
    // the function literally. Whoever renames the function must change the trigger's code as well.
    sales.Stamp->Code = u"CREATE FUNCTION %procname%() RETURNS trigger AS $$\r\nBEGIN\r\n  NEW.Code := "
                        u"upper(NEW.Code);\r\n  RETURN NEW;\r\nEND\r\n$$ LANGUAGE plpgsql"_s;
    sales.Stamping = static_cast<TCRVTrigger*>(Rich.Orders->AddChildObject(ClassOf<TCRVTrigger>(), false));
    sales.Stamping->SetName(u"TR_Orders_Stamp"_s);
    sales.Stamping->Code = u"CREATE TRIGGER %triggername% BEFORE INSERT OR UPDATE ON %tablename% FOR EACH "
                           u"ROW EXECUTE FUNCTION F_Orders_Stamp()"_s;
    return sales;
}

// The rich model in the words of the system under test, on its scratch database.
void AdaptRichModel(TRichModel& Rich, SqlSystem System)
{
    // Code written in one system's language.
    for (TCRVNamedObject* object : QList<TCRVNamedObject*>{Rich.Totals, Rich.KeepOrders})
        Rich.Model.DeleteObject(object);
    Rich.Orders->Triggers.DeleteObject(Rich.Rate);
    // MariaDB has no domains: the model writes its domain out into the columns.
    if (!Rich.Model.DatabaseSettings->enabledomains || System == SqlSystem::MariaDB) {
        // The column gives up its domain before the domain is deleted, so that it does not refer
        // to an object that is gone.
        static_cast<TCRVAttribute*>(Rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
        Rich.Model.DeleteObject(Rich.Money);
    }
    if (!Rich.Model.DatabaseSettings->enablesequences)
        Rich.Model.DeleteObject(Rich.OrderNumbers);
    Rich.CustomerOrders->DeleteRule = raRestrict;
    Rich.CustomerOrders->UpdateRule = raRestrict;
    static_cast<TCRVAttribute*>(Rich.Orders->Attributes.FindByName(u"OrderDate"_s))
        ->SetDefaultValue(u"CURRENT_DATE"_s);
}

// Generated, created and read back live, every object of the rich model is found as it was made.
TEST_P(CompareFlowsOnServers, AModelReadBackFromItsDatabaseShowsNoDifference)
{
    if (!GetParam().Live)
        GTEST_SKIP() << "read back live only";
    TRichModel rich(Target(), true);
    AdaptRichModel(rich, System());
    if (System() == SqlSystem::PostgreSQL)
        AddSalesObjects(rich);
    rich.Model.AdaptToTarget();
    // Replaces the version 1 that SetUp built; only the rich model is created and compared here.
    Project->DataDictionary->Assign(rich.Model);
    Project->DataDictionary->SelectAllObjectsDeep();
    ScratchDatabase db(System());
    Create(db, *Project->DataDictionary, u"create.sql"_s);
    Source(Project->Settings->UpdDB_DBParams, db, QString());
    AlterScriptTarget();

    UpdateDatabaseFromModel(Project.get(), false, Calls);

    // Errors is looked at first because Shown starts out empty: it would also be empty if the flow
    // had stopped before it listed any differences.
    EXPECT_EQ(Errors.join(u"\n"_s).toStdString(), "");
    EXPECT_EQ(Shown.join(u", "_s).toStdString(), "") << Details;
}

// A changed domain, enum and trigger of a second schema: the alter script gives the catalog of a
// fresh create, in both flows.
TEST_P(CompareFlowsOnServers, ChangedDomainEnumAndTriggerAreAlteredToTheFreshCatalog)
{
    if (System() != SqlSystem::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL's domains and enums";
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archived versions" : "live database");
        TRichModel rich(Target(), true);
        AdaptRichModel(rich, System());
        TSalesObjects sales = AddSalesObjects(rich);
        rich.Model.AdaptToTarget();
        // Each pass gets a project of its own, so versions archived and parameters set in the
        // first pass have no part in the second. The file name and the script target must
        // therefore be set again.
        Project.reset(new TCRVProject());
        Project->SetFileName(Folder + u"flows.tvk"_s);
        Project->DataDictionary->Assign(rich.Model);
        Project->DataDictionary->SelectAllObjectsDeep();
        ScratchDatabase db(System());
        Create(db, *Project->DataDictionary, u"create1.sql"_s);
        // Archived before the three changes below, so that the version holds the state the
        // database was created from.
        const TCRVVersionInfo* version1 =
            Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Version one"_s, QString());
        TCRVDataDictionary& model = *Project->DataDictionary;
        static_cast<TCRVDomain*>(model.FindByID(sales.Code->ID()))->SetCheckExpression(u"VALUE <> '-'"_s);
        // The new value goes to the end of the list. PostgreSQL can add a value to an existing
        // enum type, so the columns that use it need not be rebuilt.
        static_cast<TCRVDomain*>(model.FindByID(sales.State->ID()))
            ->DataType->SetItems(u"'new','paid','sent'"_s);
        TCRVEntity* orders = Table(model, "Orders");
        // The trigger no longer fires on UPDATE, while its function stays as it was. The expected
        // list shows both facts: the change counts as one of the orders table, and the function is
        // not listed.
        orders->GetTrigger(orders->Triggers.IndexOf(orders->Triggers.FindByName(u"TR_Orders_Stamp"_s)))
            ->Code =
            u"CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename% FOR EACH ROW EXECUTE FUNCTION "
            u"F_Orders_Stamp()"_s;
        model.SelectAllObjectsDeep();
        const QString alter = AlterScriptTarget();
        if (archived) {
            UpdateFromArchivedVersion(*version1);
        } else {
            Source(Project->Settings->UpdDB_DBParams, db, QString());
            UpdateDatabaseFromModel(Project.get(), false, Calls);
        }

        EXPECT_EQ(Errors.join(u"\n"_s).toStdString(), "");
        EXPECT_EQ(Shown.join(u", "_s).toStdString(),
                  "dm_code Alter in database, orders Alter in database, orderstate Alter in database")
            << Details;
        const QString script = QString::fromUtf8(TarvikTest::ReadBytes(alter));
        const auto altering = db.RunScriptFile(alter);
        ASSERT_TRUE(altering.Ok()) << altering.Output.toStdString() << script.toStdString();
        // The same comparison as in ExpectAlteredEqualsFresh, but without its check of the rows,
        // as this database was never filled.
        ScratchDatabase fresh(System());
        Create(fresh, model, u"fresh.sql"_s);
        EXPECT_EQ(ServerCatalog::CatalogOf(db).join(u'\n').toStdString(),
                  ServerCatalog::CatalogOf(fresh).join(u'\n').toStdString())
            << script.toStdString();
    }
}

// An enum cannot lose a value in place: the build fails and writes no script.
TEST_P(CompareFlowsOnServers, AnEnumThatLosesAValueFailsTheAlterBuild)
{
    if (System() != SqlSystem::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL's enums";
    TRichModel rich(Target(), true);
    AdaptRichModel(rich, System());
    const TSalesObjects sales = AddSalesObjects(rich);
    rich.Model.AdaptToTarget();
    Project->DataDictionary->Assign(rich.Model);
    Project->DataDictionary->SelectAllObjectsDeep();
    const TCRVVersionInfo* version1 =
        Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Version one"_s, QString());
    // Both values are still in the list, but in reverse order. PostgreSQL can add or rename a
    // value of an enum type and has no statement that reorders them, so there is nothing the alter
    // script could say.
    static_cast<TCRVDomain*>(Project->DataDictionary->FindByID(sales.State->ID()))
        ->DataType->SetItems(u"'paid','new'"_s);
    Project->DataDictionary->SelectAllObjectsDeep();
    const QString alter = AlterScriptTarget();

    UpdateFromArchivedVersion(*version1);

    EXPECT_EQ(Errors.join(u"\n"_s).toStdString(),
              "Error(s) while building the alter script. The script was not written. Please view the "
              "generated logfile.");
    // The folder belongs to this test alone, so a file of that name could only come from this
    // build.
    EXPECT_FALSE(QFileInfo::exists(alter));
}

// 500 tables of a real shape, 50 of them changed by the database's client: the comparison
// finds those 50, the alter script touches nothing else, and once it ran nothing is left.
TEST_P(CompareFlowsOnServers, ALargeDatabaseChangedInFiftyTablesGivesOnlyThoseChanges)
{
    if (System() != SqlSystem::PostgreSQL)
        GTEST_SKIP() << "one server is enough for the size";
    const QString file = Folder + u"large.tvk"_s;
    WriteRealShapedProject(500, file, Folder + u"large_create.sql"_s, Folder + u"large_drop.sql"_s);
    Project.reset(new TCRVProject());
    Project->Open(file);
    Project->DataDictionary->SelectAllObjectsDeep();
    ScratchDatabase db(System());
    Create(db, *Project->DataDictionary, u"create.sql"_s);
    QString changes;
    QStringList changed;
    // Runs over 5, 15, 25 up to 495, which makes 50 tables. Those with i % 20 equal to 5, such as
    // table_5 and table_25, get a column; the others, such as table_15, get an index. That is 25
    // of each kind.
    for (int i = 5; i < 500; i += 10) {
        const QString table = u"table_%1"_s.arg(i);
        changed.append(table);
        changes += i % 20 == 5 ? u"ALTER TABLE %1 ADD extra INTEGER;\n"_s.arg(table)
                               : u"CREATE INDEX %1_extra ON %1 (%1_id);\n"_s.arg(table);
    }
    const auto made = db.RunScript(changes);
    ASSERT_TRUE(made.Ok()) << made.Output.toStdString();
    Source(Project->Settings->UpdDB_DBParams, db, QString());
    const QString alter = AlterScriptTarget();

    UpdateDatabaseFromModel(Project.get(), false, Calls);

    EXPECT_EQ(Errors.join(u"\n"_s).toStdString(), "");
    QStringList expected;
    for (const QString& table : std::as_const(changed))
        expected.append(table + u" Alter in database"_s);
    // Sorted as text, like Shown, so table_105 comes before table_15 in both lists.
    expected.sort();
    EXPECT_EQ(Shown.join(u", "_s).toStdString(), expected.join(u", "_s).toStdString()) << Details;
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(alter));
    // An underscore counts as a word character, so \b does not match after the digits in
    // table_15_extra or table_15_id. Only names that are a table's whole name are found, and each
    // foreign one is noted once.
    static const QRegularExpression tableName(u"\\btable_\\d+\\b"_s);
    QStringList others;
    for (auto match = tableName.globalMatch(script); match.hasNext();)
        if (const QString name = match.next().captured(); !changed.contains(name) && !others.contains(name))
            others.append(name);
    EXPECT_EQ(others.join(u", "_s).toStdString(), "") << script.toStdString();
    const auto altering = db.RunScriptFile(alter);
    ASSERT_TRUE(altering.Ok()) << altering.Output.toStdString();

    // The script has run on the database by now, so reading it again must find it equal to the
    // model.
    UpdateDatabaseFromModel(Project.get(), false, Calls);
    EXPECT_EQ(Shown.join(u", "_s).toStdString(), "") << Details;
}

// A table the database's client dropped leaves the model and its diagram; one undo brings back
// both.
TEST_P(CompareFlowsOnServers, UndoOfAnUpdateThatDroppedATableBringsBackItsShape)
{
    // The script reader takes no DROP statements.
    if (!GetParam().Live)
        GTEST_SKIP() << "read back live only";
    TCRVDiagram* diagram = Project->Diagrams->AddMainDiagram();
    TCRVDataDictionary& model = *Project->DataDictionary;
    // The ID is kept because the table object itself leaves the model; it serves to ask the
    // diagram before the update, after it and after the undo.
    const qint32 orders = Table(model, "Orders")->ID();
    for (TCRVNamedObject* item : model.Items())
        if (dynamic_cast<TCRVEntity*>(item) || dynamic_cast<TCRVRelationship*>(item))
            Project->Diagrams->AddObjectToDiagram(item, diagram);
    ASSERT_TRUE(diagram->ContainsObjectID(orders));
    ScratchDatabase db(System());
    Create(db, model, u"create1.sql"_s);
    const QString drop = u"DROP TABLE Orders;\n"_s;
    const auto changed = db.RunScript(drop);
    ASSERT_TRUE(changed.Ok()) << changed.Output.toStdString();
    const QString script = Folder + u"database.sql"_s;
    TarvikTest::WriteBytes(script, TarvikTest::ReadBytes(Folder + u"create1.sql"_s) + drop.toUtf8());
    Source(Project->Settings->UpdModel_DBParams, db, script);
    Calls.AskYesNo = [](const QString&) { return true; };
    TCRVUndoList undo;
    undo.DataDictionary = &model;
    Calls.ReplaceModel = [&](TCRVProject* P, TCRVDataDictionary& Result) {
        ReplaceModelWithUndo(&undo, P, Result);
    };

    UpdateModelFromDatabase(Project.get(), !GetParam().Live, Calls);

    ASSERT_FALSE(Table(model, "Orders"));
    // Fetched anew after the update, and again after the undo, instead of using the earlier
    // pointer, since either step may put another diagram object in its place.
    diagram = Project->Diagrams->GetMainDiagram();
    ASSERT_TRUE(diagram);
    EXPECT_FALSE(diagram->ContainsObjectID(orders));
    ASSERT_EQ(undo.Count(), 1);
    undo.Undo(Project.get());
    ASSERT_TRUE(Table(model, "Orders"));
    diagram = Project->Diagrams->GetMainDiagram();
    ASSERT_TRUE(diagram);
    EXPECT_TRUE(diagram->ContainsObjectID(orders));
}

TEST_P(CompareFlowsOnServers, ArchivedVersionsGiveTheAlterScriptOfTheLaterVersion)
{
    ScratchDatabase db(System());
    Create(db, *Project->DataDictionary, u"create1.sql"_s);
    Fill(db);
    // The archived version must be taken before ApplyVersion2, as it is the older side of the
    // comparison and has to match the database made above.
    const TCRVVersionInfo* version1 =
        Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Version one"_s, QString());
    ApplyVersion2(*Project->DataDictionary);
    const QString alter = AlterScriptTarget();

    UpdateFromArchivedVersion(*version1);

    EXPECT_EQ(Errors.join(u"\n"_s).toStdString(), "");
    // The current model stands on the left and the archived version, under its label, on the
    // right.
    EXPECT_EQ(Sides, u"Current version of data model | Version one | Alter database/update database..."_s);
    EXPECT_EQ(Shown.join(u", "_s).toStdString(), "customer Alter in database, shipment Create in database")
        << Details;
    // The script was written without reading the database; that it fits is proven by running it on
    // the one created and filled as version 1.
    ExpectAlteredEqualsFresh(db, alter);
}

// Checks the model leaves unnamed are named by the server; changed in a later version, the
// alter script drops them by those names, whether it is written between the archived versions
// (the names are not known then) or against the database.
TEST_P(CompareFlowsOnServers, ChangedUnnamedChecksAreAlteredFromArchivedVersions)
{
    for (const bool archived : {true, false}) {
        SCOPED_TRACE(archived ? "archived versions" : "database");
        Project.reset(new TCRVProject());
        Project->SetFileName(Folder + u"flows.tvk"_s);
        Project->DataDictionary->SetTargetDBMS(Target());
        BuildVersion1(*Project->DataDictionary);
        TCRVEntity* orders = Table(*Project->DataDictionary, "Orders");
        // Four checks in all: two unnamed on the table, one named and one on the Note column. Only
        // the second and the one on Note change later, so the script has to pick the right ones
        // among those named by the server and leave the others in place.
        TCRVConstraint* first = orders->AddConstraintOfType(ctCheck, clTable);
        first->Value = u"OrderId > 0"_s;
        TCRVConstraint* second = orders->AddConstraintOfType(ctCheck, clTable);
        second->Value = u"OrderId <> 5"_s;
        TCRVConstraint* named = orders->AddConstraintOfType(ctCheck, clTable);
        named->SetNameTemplate(u"CK_Orders_Note"_s);
        named->Value = u"Note <> 'x'"_s;
        auto* note = static_cast<TCRVAttribute*>(orders->Attributes.FindByName(u"Note"_s));
        note->SetCheckValue(u"Note <> ''"_s);
        Project->DataDictionary->SelectAllObjectsDeep();
        ScratchDatabase db(System());
        Create(db, *Project->DataDictionary, u"create1.sql"_s);
        Fill(db);
        const TCRVVersionInfo* version1 =
            Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Version one"_s, QString());
        // Changed after the version was archived and the database filled. The stored row passes
        // the new conditions as well, so adding them cannot fail on existing data.
        second->Value = u"OrderId <> 6"_s;
        note->SetCheckValue(u"Note <> '-'"_s);
        const QString alter = AlterScriptTarget();

        if (archived) {
            UpdateFromArchivedVersion(*version1);
        } else {
            Source(Project->Settings->UpdDB_DBParams, db, Folder + u"create1.sql"_s);
            UpdateDatabaseFromModel(Project.get(), !GetParam().Live, Calls);
        }

        EXPECT_EQ(Errors.join(u"\n"_s).toStdString(), "");
        // Two changed checks give one entry, as both belong to the orders table.
        EXPECT_EQ(Shown.join(u", "_s).toStdString(), "orders Alter in database") << Details;
        ExpectAlteredEqualsFresh(db, alter);
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, CompareFlowsOnServers,
                         ::testing::Values(TFlowSystem{SqlSystem::SQLite, "sqlite", true},
                                           TFlowSystem{SqlSystem::PostgreSQL, "postgresql9", true},
                                           TFlowSystem{SqlSystem::MariaDB, "mysql5", false},
                                           TFlowSystem{SqlSystem::MariaDB, "mysql5", true},
                                           TFlowSystem{SqlSystem::Firebird, "firebird15", true}),
                         [](const ::testing::TestParamInfo<TFlowSystem>& Info) {
                             // GoogleTest wants a different name for each parameter set. System
                             // and target are the same for the two MariaDB entries, so the ending
                             // _Live or _Script is what tells them apart.
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target + (Info.param.Live ? "_Live" : "_Script");
                         });
