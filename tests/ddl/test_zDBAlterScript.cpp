/*
 * Checks that altering a database from one model version to another gives what the new version
 * describes. One half runs the builder against real SQLite files and compares catalog and rows
 * with a freshly created database; the other asks only for the script and compares its statements
 * for several targets. BuildAlterScript takes the new model, the old one, a flag that picks script
 * (true) or live execution (false), and an optional list of differences that limits what is
 * applied. Definitions must be set before a model is built, since its target comes from them.
 */
#include "compare/zDifferences.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDefinitionFiles.h"
#include "reveng/zImportDatabase.h"

#include "foundation/zErrors.h"

#include "tests/compare/ModelVersions.h"
#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// SQLite alters little in place: this builder rebuilds every changed table.
class TRebuildingRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;
    bool MustRecreateTable(TCRVEntity*, TCRVEntity*) override { return true; }
};

// A database file with a builder that rebuilds tables, plus queries that turn its content into
// comparable text lines.
class TSqliteDatabase
{
public:
    explicit TSqliteDatabase(const QString& File)
    {
        Connection.SetDBID(S("sqlite"));
        Connection.Parameters.SetValue(S("DATABASEFILE"), File);
        // The builder receives the address of the connection that owns it, so the two must stay
        // together in place.
        Connection.Restructure = std::make_unique<TRebuildingRestructure>(&Connection);
    }
    TSqliteTestConnection Connection;

    // The values of the column "v" of every row.
    QStringList Rows(const QString& Sql)
    {
        QStringList rows;
        // Each call opens and closes the connection itself, so tests disconnect before they use
        // it. The values are copied out first, which lets Catalog() run further queries while it
        // loops over an earlier result.
        Connection.Connect();
        Connection.OpenSQL(Sql);
        for (TDBQuery& query = *Connection.SharedQuery; !query.Eof(); query.Next())
            rows.append(query.FieldText(S("v")));
        Connection.Disconnect();
        return rows;
    }
    // The catalog as structure: tables with their columns, keys, indexes and foreign keys, and the
    // names of views and triggers. SQLite's stored texts differ after a rename, so they are left out.
    QStringList Catalog()
    {
        QStringList lines;
        for (const QString& object : Rows(S("SELECT type || ':' || name AS v FROM sqlite_master WHERE name "
                                            "NOT LIKE 'sqlite_%' ORDER BY 1"))) {
            lines.append(object);
            if (!object.startsWith(S("table:")))
                continue;
            // Drops the six characters of "table:", so "table:Orders" gives "Orders".
            const QString table = object.mid(6);
            // One line per column: name, type, NOT NULL flag, default and place in the primary
            // key. Ordering by cid makes a column in the wrong position show up as a difference.
            // The ifnull is needed because joining text with NULL gives NULL and would blank the
            // whole line.
            for (const QString& c :
                 Rows(S("SELECT name || '|' || type || '|' || \"notnull\" || '|' || ifnull(dflt_value, '') "
                        "|| '|' || pk AS v FROM pragma_table_info('%1') ORDER BY cid")
                          .arg(table)))
                lines.append(S("  column ") + c);
            // The target column is NULL when a foreign key refers to the parent's primary key
            // without naming it, hence the ifnull here as well.
            for (const QString& f : Rows(S("SELECT \"table\" || '|' || \"from\" || '|' || ifnull(\"to\", '') "
                                           "AS v FROM pragma_foreign_key_list('%1') ORDER BY 1")
                                             .arg(table)))
                lines.append(S("  fk ") + f);
            // SQLite names the indexes behind its key constraints itself, from the table name and
            // a number. That name is cut off, so "sqlite_autoindex_Orders_1|1|OrderId" is compared
            // as "1|OrderId"; other indexes keep their names.
            for (const QString& x : Rows(S("SELECT il.name || '|' || il.\"unique\" || '|' || "
                                           "group_concat(ii.name) AS v FROM pragma_index_list('%1') il, "
                                           "pragma_index_info(il.name) ii GROUP BY il.name ORDER BY il.name")
                                             .arg(table)))
                lines.append(S("  index ") + (x.startsWith(S("sqlite_autoindex")) ? x.section(u'|', 1) : x));
            for (const QString& k : Rows(
                     S("SELECT sql AS v FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(table)))
                for (const QString& part : k.split(u','))
                    if (part.contains(S("CHECK"), Qt::CaseInsensitive) ||
                        part.contains(S("UNIQUE"), Qt::CaseInsensitive))
                        lines.append(S("  clause ") + part.simplified().remove(S("_TMP")));
        }
        return lines;
    }
};

class SqliteAlter : public ::testing::Test
{
protected:
    // The folder setting outlasts a single test, so it is set for each one and cleared afterwards.
    void SetUp() override { SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions")); }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

TEST_F(SqliteAlter, VersionOneAlteredToVersionTwoEqualsAFreshCreateAndKeepsItsRows)
{
    TRichModel v1(S("sqlite"), false);
    TCRVDataDictionary v2;
    // Version 2 starts as a copy of version 1 and is changed afterwards, so its objects can still
    // be paired with the old ones after a rename.
    v2.Assign(v1.Model);
    TModelVersion2::Apply(v2, false);
    const QString folder = TarvikTest::NewTempDir();

    TSqliteDatabase altered(folder + S("/altered.db"));
    {
        // The builder gets its own copy, so whatever a build does to its model, v1 stays as it was
        // for the comparison later.
        TCRVDataDictionary model;
        model.Assign(v1.Model);
        ASSERT_TRUE(altered.Connection.Restructure->BuildCreateScript(&model, false))
            << altered.Connection.Restructure->Lines.join(S("\n")).toStdString();
    }
    altered.Connection.Connect();
    // Parents are inserted before the rows that refer to them.
    for (const char* sql :
         {"INSERT INTO Customer (CustomerId, Name, Email, Rating) VALUES (1, 'Ann', 'a@x', 3)",
          "INSERT INTO Customer (CustomerId, Name, Email, Rating) VALUES (2, 'Bob', 'b@x', 4)",
          "INSERT INTO Orders (OrderId, OrderDate, Total, CustomerId) VALUES (10, '2024-01-02', 1500, 1)",
          "INSERT INTO OrderLine (LineNo, Quantity, OrderId) VALUES (1, 5, 10)"})
        altered.Connection.ExecuteSQL(S(sql));
    altered.Connection.Disconnect();

    TCRVDataDictionary newModel, oldModel;
    newModel.Assign(v2);
    oldModel.Assign(v1.Model);
    TDBRestructure& builder = *altered.Connection.Restructure;
    // Removes what the create run left in the log, so that a failure message shows the alteration
    // alone.
    builder.Clear();
    const bool ok = builder.BuildAlterScript(&newModel, &oldModel, false, nullptr);
    ASSERT_TRUE(ok) << builder.Lines.join(S("\n")).toStdString();

    TSqliteDatabase fresh(folder + S("/fresh.db"));
    {
        TCRVDataDictionary model;
        model.Assign(v2);
        ASSERT_TRUE(fresh.Connection.Restructure->BuildCreateScript(&model, false));
    }
    EXPECT_EQ(altered.Catalog(), fresh.Catalog());
    // Read through the new names: Email has become EmailAddress, and below OrderLine has become
    // OrderItem, each with its old values. Ann went in with 3 and has 4 because of one order;
    // copying that order during the rebuild must not fire the trigger and raise her rating again.
    EXPECT_EQ(altered.Rows(S("SELECT CustomerId || '|' || Name || '|' || EmailAddress || '|' || Rating AS v "
                             "FROM Customer ORDER BY CustomerId")),
              QStringList({S("1|Ann|a@x|4"), S("2|Bob|b@x|4")})); // the order's trigger counted Ann up
    EXPECT_EQ(altered.Rows(S("SELECT OrderId || '|' || OrderDate || '|' || Total AS v FROM Orders")),
              QStringList({S("10|2024-01-02|1500")}));
    EXPECT_EQ(altered.Rows(S("SELECT LineNo || '|' || Quantity AS v FROM OrderItem")),
              QStringList({S("1|5")}));
    // Selecting from the view proves that it still works on the rebuilt tables, which its presence
    // in the catalog would not show.
    EXPECT_EQ(altered.Rows(S("SELECT count(*) AS v FROM V_BigOrders")), QStringList({S("1")}));
}

TEST_F(SqliteAlter, ALiveAlterationStopsAtItsFirstErrorAndSaysHowFarItGot)
{
    TRichModel v1(S("sqlite"), false);
    TCRVDataDictionary v2;
    v2.Assign(v1.Model);
    // The customer's rebuild cannot copy its row: the new column refuses NULL and has no default.
    TModelVersion2::Column(TModelVersion2::Named<TCRVEntity>(v2, "Customer"), S("Code"), S("INTEGER"))
        ->SetNotNull(true);
    // A second change, to another table, gives the run something that must not happen after the
    // first failure.
    TModelVersion2::Column(TModelVersion2::Named<TCRVEntity>(v2, "Orders"), S("Note"), S("VARCHAR"), S("20"));
    TSqliteDatabase altered(TarvikTest::NewTempDir() + S("/altered.db"));
    {
        TCRVDataDictionary model;
        model.Assign(v1.Model);
        ASSERT_TRUE(altered.Connection.Restructure->BuildCreateScript(&model, false));
    }
    altered.Connection.Connect();
    // One row is needed: with an empty table the copy would have nothing to refuse, and the
    // rebuild would succeed.
    altered.Connection.ExecuteSQL(
        S("INSERT INTO Customer (CustomerId, Name, Email, Rating) VALUES (1, 'Ann', 'a@x', 3)"));
    altered.Connection.Disconnect();

    TCRVDataDictionary newModel, oldModel;
    newModel.Assign(v2);
    oldModel.Assign(v1.Model);
    TDBRestructure& builder = *altered.Connection.Restructure;
    builder.Clear();
    EXPECT_FALSE(builder.BuildAlterScript(&newModel, &oldModel, false, nullptr));
    const QString log = builder.Lines.join(S("\n"));
    EXPECT_TRUE(log.contains(S("The alteration stopped at its first error, after "))) << log.toStdString();
    // Nothing after the failed copy ran: the orders table was not touched.
    EXPECT_FALSE(log.contains(S("Orders_TMP"))) << log.toStdString();
    // The failed rebuild has not cost any data: the customer's row is still there under the
    // table's own name.
    EXPECT_EQ(altered.Rows(S("SELECT Name AS v FROM Customer")), QStringList({S("Ann")}));
}

namespace {

// A builder whose data-type statement fails, as a server that refuses the change.
class TFailingTypeChange : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;
    // Throws instead of returning false, so the test also covers that the builder catches the
    // error and carries its text into the log.
    bool ModifyColumnDataType(TCRVAttribute*) override { throw ECRVError(S("cannot cast")); }
};

// The source tree's definitions for the life of a fixture, set before its models load theirs.
struct TSourceDefinitions
{
    TSourceDefinitions() { SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions")); }
    ~TSourceDefinitions() { SetDefinitionsFolder(QString()); }
};

// The definitions come in as a base class because bases are constructed before members: V1 loads
// its target in the constructor, and SetUp would run too late for that. They are also cleared only
// after the models are destroyed.
class AlterScript : public ::testing::Test, private TSourceDefinitions
{
protected:
    AlterScript() : V1(S("postgresql9"), true)
    {
        V2.Assign(V1.Model);
        Connection.SetDBID(S("postgresql9"));
    }

    // The alter script from version 1 to V2, as one text.
    QString Build(TCRVDifferences* Differences = nullptr, TDBRestructure* Builder = nullptr)
    {
        // Fresh copies for every call, so a test can build twice from the same V1 and V2 and
        // change V2 in between.
        TCRVDataDictionary model, old;
        model.Assign(V2);
        old.Assign(V1.Model);
        TDBRestructure plain(&Connection);
        TDBRestructure& builder = Builder ? *Builder : plain;
        // True asks for the script only: the statements are collected in ScriptLines, and no
        // database has to be open. Ok and Log hold the outcome of the latest call.
        Ok = builder.BuildAlterScript(&model, &old, true, Differences);
        Log = builder.Lines.join(S("\n"));
        return builder.ScriptLines.join(S("\n"));
    }
    // Changes made through this must come before Build(), which copies V2. After a rename the
    // object is found only under its new name.
    template <class T> T* InV2(const char* Name) { return TModelVersion2::Named<T>(V2, Name); }

    TRichModel V1;
    TCRVDataDictionary V2;
    TSqliteTestConnection Connection;
    bool Ok = false;
    QString Log;
};

} // namespace

TEST_F(AlterScript, EqualModelsGiveNoStatement)
{
    // Having nothing to do is a success and not an error, so Ok is true along with the empty
    // result.
    const QString script = Build();
    EXPECT_TRUE(Ok);
    EXPECT_FALSE(script.contains(S("ALTER ")));
    EXPECT_FALSE(script.contains(S("DROP ")));
    EXPECT_FALSE(script.contains(S("CREATE ")));
}

TEST_F(AlterScript, CodeObjectsAndSequences)
{
    // The placeholder is replaced by the view's quoted name when the script is written, which is
    // what the search for the CREATE statement relies on.
    InV2<TCRVView>("V_BigOrders")->Code = S("CREATE VIEW %viewname% AS SELECT OrderId FROM Orders");
    InV2<TCRVView>("V_CustomerOrders")->Comment = S("changed comment only");
    InV2<TCRVSequence>("SEQ_Orders")->Increment = 3;
    const QString script = Build();
    EXPECT_TRUE(Ok) << Log.toStdString();
    // indexOf gives -1 for text that is not found. Once the drop is known to be at 0 or later, a
    // create position above it proves both that the create exists and that it comes second.
    const qsizetype dropView = script.indexOf(S("DROP VIEW \"V_BigOrders\""));
    EXPECT_GE(dropView, 0);
    EXPECT_GT(script.indexOf(S("CREATE VIEW \"V_BigOrders\"")), dropView);
    // A view whose comment alone changed gets only the comment.
    EXPECT_FALSE(script.contains(S("DROP VIEW \"V_CustomerOrders\"")));
    EXPECT_TRUE(script.contains(S("COMMENT ON VIEW \"V_CustomerOrders\" IS 'changed comment only';")));
    // A changed sequence is altered, never dropped and created again: its counter stays.
    EXPECT_FALSE(script.contains(S("DROP SEQUENCE \"SEQ_Orders\""))) << script.toStdString();
    EXPECT_FALSE(script.contains(S("CREATE SEQUENCE \"SEQ_Orders\""))) << script.toStdString();
    EXPECT_TRUE(script.contains(S("ALTER SEQUENCE \"SEQ_Orders\" INCREMENT BY 3"))) << script.toStdString();
}

// Only names change here, so the builder has to recognise the old and new objects as the same by
// something other than the name; otherwise it would drop one and add the other.
TEST_F(AlterScript, ColumnsRenamesAndDomains)
{
    auto* customer = InV2<TCRVEntity>("Customer");
    static_cast<TCRVAttribute*>(customer->Attributes.FindByName(S("Email")))->SetName(S("Mail"));
    InV2<TCRVDomain>("DM_Money")->SetName(S("DM_Amount"));
    const QString script = Build();
    EXPECT_TRUE(Ok) << Log.toStdString();
    // A column whose name alone changed gets one rename and no modification.
    EXPECT_EQ(script.count(S("RENAME COLUMN")), 1) << script.toStdString();
    EXPECT_FALSE(script.contains(S("ALTER COLUMN \"Mail\"")));
    // The renamed domain is renamed in the database too.
    EXPECT_TRUE(script.contains(S("ALTER DOMAIN \"DM_Money\" RENAME TO \"DM_Amount\";")))
        << script.toStdString();
}

TEST_F(AlterScript, ColumnPositionsMarkMovedAndInsertedColumns)
{
    auto* orders = InV2<TCRVEntity>("Orders");
    TModelVersion2::Column(orders, S("AtEnd"), "INTEGER");
    TCRVAttribute* middle = TModelVersion2::Column(orders, S("Middle"), "INTEGER");
    // Orders now reads: first column, Middle, the other old columns, AtEnd. Both new columns were
    // appended, but only Middle has existing columns behind it.
    orders->Attributes.Move(orders->Attributes.IndexOf(middle), 1);
    TCRVDataDictionary model, old;
    model.Assign(V2);
    old.Assign(V1.Model);
    TDBRestructure builder(&Connection);
    // ColumnPositions() is called on its own here, so the two models it compares are set by hand.
    builder.Model = &model;
    builder.OtherModel = &old;
    builder.ColumnPositions();
    // The marks are put on the builder's model, so the columns are looked up in that copy and not
    // in V2.
    auto* e = TModelVersion2::Named<TCRVEntity>(model, "Orders");
    const auto* atEnd = static_cast<TCRVDatabaseObject*>(e->Attributes.FindByName(S("AtEnd")));
    const auto* inserted = static_cast<TCRVDatabaseObject*>(e->Attributes.FindByName(S("Middle")));
    // AtEnd is new, but no existing column follows it, so it needs neither mark.
    EXPECT_FALSE(atEnd->InsertedBeforeExisting || atEnd->PositionChanged);
    EXPECT_TRUE(inserted->InsertedBeforeExisting);
    // The first column stands before the insertion and has kept its place.
    EXPECT_FALSE(static_cast<TCRVDatabaseObject*>(e->GetAttribute(0))->PositionChanged);
}

TEST_F(AlterScript, DifferencesChooseWhatIsApplied)
{
    InV2<TCRVView>("V_BigOrders")->Code = S("CREATE VIEW %viewname% AS SELECT OrderId FROM Orders");
    auto* orders = InV2<TCRVEntity>("Orders");
    // Changes the trigger's body, so that a DROP TRIGGER is due as soon as its table is let
    // through.
    static_cast<TCRVCodeObject*>(orders->Triggers.GetItem(0))->Code.replace(S("+ 1"), S("+ 3"));
    TCRVDifferences differences;
    TCRVDifference* view = differences.AddDifference();
    view->ObjectID = V1.BigOrders->ID();
    // Each entry lacks one half of what is needed: the view is changed but not selected, the table
    // selected but not changed. Neither gets into the script until the missing half is supplied
    // further down.
    view->Status = dsChanged;
    view->Selected = false;
    TCRVDifference* table = differences.AddDifference();
    table->ObjectID = V1.Orders->ID();
    table->Status = dsUnchanged;
    table->Selected = true;
    QString script = Build(&differences);
    EXPECT_FALSE(script.contains(S("VIEW"))) << script.toStdString();
    EXPECT_FALSE(script.contains(S("TRIGGER"))); // a trigger follows its table's entry
    view->Selected = true;
    table->Status = dsChanged;
    script = Build(&differences);
    EXPECT_TRUE(script.contains(S("DROP VIEW")));
    EXPECT_TRUE(script.contains(S("DROP TRIGGER")));
    // With a list given, an object without an entry is left out; with no list at all, nothing is
    // left out.
    EXPECT_TRUE(TDBRestructure::IsExcludedByDifferences(V1.Customer, &differences)); // no entry
    EXPECT_FALSE(TDBRestructure::IsExcludedByDifferences(V1.Customer, nullptr));
}

TEST_F(AlterScript, AFailedDataTypeChangeFailsTheBuild)
{
    auto* customer = InV2<TCRVEntity>("Customer");
    // A new length makes the builder change the column's data type, the step that this test's
    // builder lets fail.
    static_cast<TCRVAttribute*>(customer->Attributes.FindByName(S("Name")))
        ->GetDataType()
        ->SetLength(S("90"));
    TFailingTypeChange builder(&Connection);
    Build(nullptr, &builder);
    EXPECT_FALSE(Ok);
    EXPECT_TRUE(Log.contains(S("Problem modifying data type for column \"Name\". "))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(S("cannot cast")));
}

// A column whose type the file names by a synonym of the target's list (INTEGER for INT) keeps
// its type in the alter script, as in the create script.
TEST(AlterScriptTypes, ASynonymFromAFileIsWrittenAsItsType)
{
    // Declared first, so the definitions are in place before v1 is built and are cleared only
    // after the models are gone.
    TSourceDefinitions definitions;
    TRichModel v1(S("mysql5"), false);
    TCRVDataDictionary v2;
    v2.Assign(v1.Model);
    auto* customer = TModelVersion2::Named<TCRVEntity>(v2, "Customer");
    auto* vip = static_cast<TCRVAttribute*>(customer->AddChildObject(ClassOf<TCRVAttribute>(), false));
    vip->SetName(S("Vip"));
    // Reads the type as a project file would supply it, so the synonym enters by the same route.
    vip->GetDataType()->ReadXML(S("<DTLISTNAME>INTEGER</DTLISTNAME>"));
    TSqliteTestConnection connection;
    connection.SetDBID(S("mysql5"));
    TDBRestructure builder(&connection);
    TCRVDataDictionary model, old;
    model.Assign(v2);
    old.Assign(v1.Model);
    EXPECT_TRUE(builder.BuildAlterScript(&model, &old, true, nullptr));
    const QString script = builder.ScriptLines.join(S("\n"));
    EXPECT_TRUE(script.contains(S("ADD COLUMN `Vip` INT"))) << script.toStdString();
}

// A nullable column made NOT NULL with a default: the rows holding NULL get the default, then the
// column refuses NULL; a target that has no statement for it says so in the log.
TEST(AlterScriptTargets, AColumnMadeNotNullIsAlteredOrWarnedAbout)
{
    // One target with the exact statements expected, in order, and whether the log must carry the
    // warning.
    struct TCase
    {
        const char* Target;
        QStringList Statements;
        bool Warned;
    };
    // Firebird sets the default, fills the rows that hold NULL, commits, and only then forbids
    // NULL, since the last step depends on the filled rows. For InterBase the rows are still
    // filled, but the final statement is missing and the warning takes its place.
    const TCase cases[] = {
        {"firebird15",
         {S("ALTER TABLE \"Audit\" ALTER \"Note\" SET DEFAULT '-';"),
          S("UPDATE \"Audit\" SET \"Note\" = '-' WHERE \"Note\" IS NULL;"), S("COMMIT;"),
          S("ALTER TABLE \"Audit\" ALTER \"Note\" SET NOT NULL;")},
         false},
        {"interbase6",
         {S("UPDATE \"Audit\" SET \"Note\" = '-' WHERE \"Note\" IS NULL;"), S("COMMIT;")},
         true},
    };
    TSourceDefinitions definitions;
    InstallImportCore();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        TRichModel v1(S(c.Target), false);
        TCRVDataDictionary v2;
        v2.Assign(v1.Model);
        auto* note = static_cast<TCRVAttribute*>(
            TModelVersion2::Named<TCRVEntity>(v2, "Audit")->Attributes.FindByName(S("Note")));
        note->SetNotNull(true);
        // The default is an SQL expression, so the quotes belong to the value and show up in the
        // statements.
        note->SetDefaultValue(S("'-'"));
        // One driver serves both targets; the DBID set next tells them apart. The connection's own
        // builder is used, so that the driver's statements are the ones tested.
        const std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(S("interbase"));
        connection->SetDBID(S(c.Target));
        TDBRestructure& builder = *connection->Restructure;
        TCRVDataDictionary model, old;
        model.Assign(v2);
        old.Assign(v1.Model);
        // True for both targets: a column that has to stay nullable is a warning and does not fail
        // the build.
        EXPECT_TRUE(builder.BuildAlterScript(&model, &old, true, nullptr));
        // Only real statements are compared. Blank lines, comments and the SET BAIL line are left
        // out; trimming serves this test alone, and the line is kept as it was written.
        QStringList statements;
        for (const QString& line : std::as_const(builder.ScriptLines))
            if (const QString text = line.trimmed();
                !text.isEmpty() && !text.startsWith(S("/*")) && text != S("SET BAIL ON;"))
                statements.append(line);
        EXPECT_EQ(statements, c.Statements);
        const QString log = builder.Lines.join(S("\n"));
        // Compared with the flag instead of merely expected, so a warning that appears for
        // Firebird fails the test just as a missing one for InterBase does.
        EXPECT_EQ(
            log.contains(S("Column \"Note\" of table \"Audit\" stays nullable: the target cannot make an "
                           "existing column NOT NULL.")),
            c.Warned)
            << log.toStdString();
    }
}
