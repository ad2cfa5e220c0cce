/*
 * Runs the live import against an SQLite file whose tables hold ready-made catalog rows, so each
 * request is a plain SELECT and its effect on the model can be checked exactly. The fixture
 * creates the rows, maps the requests to statements and selects two tables; a test may then alter
 * the catalog, options or selection before it starts the import. Results are read from the model,
 * the log lines and the error count. The last tests skip the import and hand type texts straight
 * to ColumnDefinitionParser, the step that turns a type into a domain or datatype.
 */
#include "reveng/zImportDatabase.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/TestSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The catalog of a small database as result rows of an SQLite file: one table per request.
class CatalogImport : public ::testing::Test
{
protected:
    // The order matters: the connection must be open before ExecuteSQL can store the rows, and the
    // catalog and selection must stand before a test starts its import.
    void SetUp() override
    {
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Connection.SetDBID(u"sqlite"_s);
        // SetUp runs for each test, and its CREATE TABLE statements need a database without these
        // tables, hence a file in a new folder.
        Connection.Parameters.SetValue(u"DATABASEFILE"_s, TarvikTest::NewTempDir() + u"/catalog.db"_s);
        Connection.Connect();
        // Each entry is one statement for one ExecuteSQL call. The rows hold the edge cases on
        // purpose: several spellings of the required flag, key columns "Gone" and "Nope" that no
        // table has, a trigger body cut into three rows, and a foreign key whose child table is
        // not selected.
        for (const char* statement : {
                 "CREATE TABLE t (RE_TABLENAME, RE_SCHEMANAME, RE_COMMENT)",
                 "INSERT INTO t VALUES ('Customer', 'sales', 'People'), ('Orders', 'sales', NULL), "
                 "('Skipped', 'sales', NULL)",
                 "CREATE TABLE c (tab, RE_COLUMNNAME, RE_DATATYPE, RE_LENGTH, RE_CHAR_LENGTH, RE_PRECISION, "
                 "RE_REQUIRED, RE_DEFAULTVALUE, RE_NULLCONNAME)",
                 "INSERT INTO c VALUES ('Customer', 'Id', 'INTEGER', NULL, NULL, 0, 'YES', NULL, 'NN_Id'), "
                 "('Customer', 'Name', 'VARCHAR', '10', '80', 0, 'no', NULL, 'NN_Name'), "
                 "('Customer', 'Rating', 'INTEGER', NULL, NULL, 0, '0', '((0))', NULL), "
                 "('Orders', 'OrderId', 'INTEGER', NULL, NULL, 0, '1', NULL, NULL), "
                 "('Orders', 'CustomerId', 'INTEGER', NULL, NULL, 0, 'Y', NULL, NULL), "
                 "('Orders', 'Total', 'd_money', NULL, NULL, 0, NULL, NULL, NULL)",
                 "CREATE TABLE k (tab, RE_CONNAME, RE_COLUMNNAME)",
                 "INSERT INTO k VALUES ('Customer', 'PK_Customer', 'Id'), ('Customer', 'PK_Customer', "
                 "'Gone'), "
                 "('Orders', 'PK_Orders', 'OrderId')",
                 "CREATE TABLE i (tab, RE_INDEXNAME, RE_COLUMNNAME, RE_INDEXTYPE)",
                 "INSERT INTO i VALUES ('Customer', 'IX_Name', 'Name', 'unique'), ('Customer', 'IX_Name', "
                 "'lower(Name)', 'unique')",
                 "CREATE TABLE g (tab, RE_TRIGGERNAME, RE_BODY)",
                 "INSERT INTO g VALUES ('Orders', 'TR_A', 'CREATE TRIGGER TR_A AFTER INSERT ON Orders BEG'), "
                 "('Orders', 'TR_A', 'IN SELECT 1; '), ('Orders', 'TR_A', 'END')",
                 "CREATE TABLE r (RE_CONNAME, RE_PARENTSCHEMA, RE_PARENT, RE_PARENTCOLUMN, RE_CHILDSCHEMA, "
                 "RE_CHILD, RE_CHILDCOLUMN, RE_DELETERULE, RE_UPDATERULE)",
                 "INSERT INTO r VALUES ('FK_Orders', 'sales', 'Customer', 'Id', 'sales', 'Orders', "
                 "'CustomerId', "
                 "'CASCADE', 'no action'), ('FK_Orders', 'sales', 'Customer', 'Nope', 'sales', 'Orders', "
                 "'OrderId', 'CASCADE', NULL), ('FK_Skipped', 'sales', 'Customer', 'Id', 'sales', 'Skipped', "
                 "'X', NULL, NULL)",
                 "CREATE TABLE v (RE_VIEWNAME, RE_SCHEMANAME, RE_BODY)",
                 "INSERT INTO v VALUES ('V_All', 'sales', 'CREATE VIEW V_All AS SELECT 1')",
             })
            Connection.ExecuteSQL(QString::fromUtf8(statement));
        // '%s' takes the table name and '%schemaobject' the schema. As the first is also the start
        // of the second, filling '%s' blindly would turn the schema test into
        // 'Customerchemaobject' = 'sales' and return no columns. The domain row comes from
        // constants and needs no table.
        Connection.Catalog = {
            {crTables, u"SELECT * FROM t"_s},
            {crColumns, u"SELECT * FROM c WHERE tab = '%s' AND '%schemaobject' = 'sales'"_s},
            {crPrimaryKey, u"SELECT * FROM k WHERE tab = '%s'"_s},
            {crIndexes, u"SELECT * FROM i WHERE tab = '%s'"_s},
            {crTableTriggers, u"SELECT * FROM g WHERE tab = '%s'"_s},
            {crRelationships, u"SELECT * FROM r"_s},
            {crViews, u"SELECT * FROM v"_s},
            {crDomains, u"SELECT 'D_MONEY' AS RE_DOMAINNAME, 'NUMERIC' AS RE_DATATYPE, '10' AS RE_LENGTH, "
                        u"2 AS RE_PRECISION, '(VALUE >= 0)' AS RE_CHECKCONSTRAINT"_s},
        };
        // The case differs from the rows ("SALES.customer" against sales and Customer), so names
        // must match without regard to it. Skipped is left out to show that the selection filters
        // the rows of crTables.
        Connection.ObjectSelection = QStringList{u"SALES.customer"_s, u"sales.Orders"_s};
        Model.SetTargetDBMS(u"sqlite"_s);
    }

    // Null when the name is unknown or belongs to an object of another class, so tests can use the
    // result as a yes or no. The bare name is enough here because the import clears the schemas.
    TCRVEntity* Table(const QString& Name)
    {
        return dynamic_cast<TCRVEntity*>(Model.FindByQualifiedName(Name));
    }
    // Null when the table or the column is missing.
    TCRVAttribute* Column(const QString& TableName, const QString& Name)
    {
        TCRVEntity* entity = Table(TableName);
        return entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Name)) : nullptr;
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the connection
    // settings or model objects of another.
    TSqliteTestConnection Connection;
    TCRVDataDictionary Model;
};

} // namespace

// One import carries the rows of every request in the catalog, and the checks follow them into the
// model table by table.
TEST_F(CatalogImport, RowsBecomeTheObjectsOfTheModel)
{
    ASSERT_TRUE(Connection.ImportIntoDataDictionary(&Model));
    // Rows that point to nothing are dropped without an error: the key column "Gone", the pair
    // with "Nope" and the whole of FK_Skipped leave the count at 0.
    EXPECT_EQ(Connection.ErrorCount, 0) << Connection.Lines.join(u"\n"_s).toStdString();
    // The target has no schemas: they are cleared after the import.
    ASSERT_TRUE(Table(u"Customer"_s));
    EXPECT_TRUE(Table(u"Customer"_s)->Schema.isEmpty());
    EXPECT_EQ(Table(u"Customer"_s)->Comment, u"People"_s);
    EXPECT_FALSE(Table(u"Skipped"_s));

    TCRVAttribute* id = Column(u"Customer"_s, u"Id"_s);
    EXPECT_TRUE(id->IsNotNull());
    EXPECT_TRUE(id->IsPrimaryKey());
    // The flag 'YES' makes the column required and RE_NULLCONNAME names the rule. Name has 'no'
    // and also brings a constraint name, NN_Name, which must not survive on a nullable column.
    EXPECT_EQ(id->NotNullRule->NameTemplate(), u"NN_Id"_s);
    TCRVAttribute* name = Column(u"Customer"_s, u"Name"_s);
    EXPECT_FALSE(name->IsNotNull());
    EXPECT_TRUE(name->NotNullRule->NameTemplate().isEmpty());
    // The row has RE_LENGTH 10 and RE_CHAR_LENGTH 80; the length in characters wins.
    EXPECT_EQ(name->GetDataType()->Length, u"80"_s);
    // One outer pair of parentheses is taken off: "((0))" becomes "(0)".
    EXPECT_EQ(Column(u"Customer"_s, u"Rating"_s)->GetDefaultValue(), u"(0)"_s);
    EXPECT_EQ(Table(u"Customer"_s)->PKConstraint->NameTemplate(), u"PK_Customer"_s);
    // Two rows share the name PK_Customer, one for Id and one for Gone; just Id is a column, so
    // one remains.
    EXPECT_EQ(Table(u"Customer"_s)->PKConstraint->AttributeIDs.size(), 1);

    // A type named like a domain takes the domain.
    TCRVAttribute* total = Column(u"Orders"_s, u"Total"_s);
    // The row says 'd_money' and the domain is D_MONEY, so this lookup ignores case too. The check
    // expression also loses its outer parentheses, "(VALUE >= 0)" becoming "VALUE >= 0".
    ASSERT_NE(total->GetDomain(), nullptr);
    EXPECT_EQ(total->GetDomain()->GetName(), u"D_MONEY"_s);
    EXPECT_EQ(static_cast<TCRVDomain*>(total->GetDomain())->GetCheckExpression(), u"VALUE >= 0"_s);

    // Rows with the same index name form one index, a column for each row in row order.
    // 'lower(Name)' matches no column of the table and is therefore kept as an expression.
    ASSERT_EQ(Table(u"Customer"_s)->Indexes.Count(), 1);
    auto* index = static_cast<TCRVIndex*>(Table(u"Customer"_s)->Indexes.GetItem(0));
    EXPECT_EQ(index->IndexType, u"UNIQUE"_s);
    ASSERT_EQ(index->ColumnCount(), 2);
    EXPECT_EQ(index->GetColumn(0)->GetAttribute(), name);
    EXPECT_TRUE(index->GetColumn(1)->IsExpression);

    // The rows of one body are joined as they stand: a row may end inside a word.
    ASSERT_EQ(Table(u"Orders"_s)->Triggers.Count(), 1);
    // "BEG", "IN SELECT 1; " and "END" give "BEGIN SELECT 1;END": nothing is put between the
    // pieces, and the blank that ends the second one does not reach the code.
    EXPECT_TRUE(static_cast<TCRVTrigger*>(Table(u"Orders"_s)->Triggers.GetItem(0))
                    ->Code.contains(u"BEGIN SELECT 1;END"_s));

    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    // Of the three rows, two share FK_Orders and make one relationship; the third names the
    // unselected table Skipped as child and makes none.
    ASSERT_EQ(relationships.size(), 1);
    EXPECT_EQ(relationships[0]->GetName(), u"FK_Orders"_s);
    // The pair Id to CustomerId stays, while the one with the unknown parent column Nope is left
    // out.
    EXPECT_EQ(relationships[0]->PairCount(), 1);
    // 'CASCADE' is stored as 2 and 'no action' as 0.
    EXPECT_EQ(relationships[0]->DeleteRule, 2);
    EXPECT_EQ(relationships[0]->UpdateRule, 0);
    QList<TCRVView*> views;
    Model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    // The view's own name inside its text is replaced by the placeholder %viewname%.
    EXPECT_EQ(views[0]->Code, u"CREATE VIEW %viewname% AS SELECT 1"_s);
    EXPECT_FALSE(Connection.Lines.filter(u"Adding table \"Customer\"."_s).isEmpty());
}

TEST_F(CatalogImport, AFailingStepIsLoggedAndTheImportGoesOn)
{
    // Just the column request is replaced. The statement still holds '%s', so it runs, and fails,
    // once for each selected table.
    Connection.Catalog[crColumns] = u"SELECT * FROM no_such_table WHERE '%s' = ''"_s;
    Connection.Options.SetValue(u"RevEngViews"_s, u"0"_s);
    Connection.Options.SetValue(u"RevEngIndexes"_s, u"false"_s);
    // The import reports success although steps failed; callers have to look at ErrorCount to
    // learn of them.
    ASSERT_TRUE(Connection.ImportIntoDataDictionary(&Model));
    const QStringList errors = Connection.Lines.filter(u"Error while retrieving columns for table"_s);
    // Customer and Orders are selected, so there are two errors.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(u"Error : Error while retrieving columns for table \"Customer\"."_s))
        << errors[0].toStdString();
    // The database's own message follows the import's text, which is how the unknown table's name
    // gets into the line.
    EXPECT_TRUE(errors[0].contains(u"no_such_table"_s)) << errors[0].toStdString();
    EXPECT_EQ(Connection.ErrorCount, 2);
    // The tables and their other steps are still read; only "0" switches a step off.
    EXPECT_EQ(Table(u"Orders"_s)->Triggers.Count(), 1);
    // Without columns the index holds its names as expressions.
    ASSERT_EQ(Table(u"Customer"_s)->Indexes.Count(), 1);
    EXPECT_TRUE(
        static_cast<TCRVIndex*>(Table(u"Customer"_s)->Indexes.GetItem(0))->GetColumn(0)->IsExpression);
    QList<TCRVView*> views;
    Model.GetViews(views);
    EXPECT_TRUE(views.isEmpty());
}

// No import runs here: CheckImportResult looks at a model that is empty from the start. With
// oracle10 it raises the hint, with mysql5 it stays silent, which ErrorMessage returns as an empty
// text. Without the fixture the test has to set the definitions folder itself.
TEST(CatalogImportHint, AnEmptyImportOfSomeTargetsRaisesItsHint)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary oracle;
    oracle.SetTargetDBMS(u"oracle10"_s);
    EXPECT_TRUE(
        TarvikTest::ErrorMessage([&] {
            CheckImportResult(&oracle);
        }).startsWith(u"Connection to the database is correct but no database objects were found."_s));
    TCRVDataDictionary mysql;
    mysql.SetTargetDBMS(u"mysql5"_s);
    EXPECT_TRUE(TarvikTest::ErrorMessage([&] { CheckImportResult(&mysql); }).isEmpty());
}

// The entry point creates the target's driver, connects it with the parameters, selects every
// table the catalog names when no selection is given, and hands back the log.
TEST_F(CatalogImport, ImportDatabaseIntoModelRunsTheDriverOfTheTarget)
{
    // The factory below makes a connection of its own, so it needs a copy of the catalog; the
    // lambda holds it by value.
    QHash<int, QString> catalog = Connection.Catalog;
    // The names request leaves out Orders while crTables still returns it. Orders missing from the
    // model thus proves that the list of names served as the selection.
    catalog[crTableNames] = u"SELECT RE_TABLENAME, RE_SCHEMANAME FROM t WHERE RE_TABLENAME <> 'Orders'"_s;
    // The registration outlives this test, as it belongs to no fixture member.
    RegisterDatabaseDriver(u"sqlite"_s, [catalog] {
        auto connection = std::make_unique<TSqliteTestConnection>();
        connection->Catalog = catalog;
        return std::unique_ptr<TDBConnection>(std::move(connection));
    });
    TCRVSettingsList parameters;
    // The new connection opens the file the fixture has filled, so it finds the same rows.
    parameters.SetValue(u"DATABASEFILE"_s, Connection.Parameters.GetValue(u"DATABASEFILE"_s));
    QStringList added;
    QStringList log;
    const int errors = ImportDatabaseIntoModel(
        &Model, parameters, nullptr, [&](TCRVNamedObject* Object) { added.append(Object->GetName()); },
        nullptr, &log);
    // Put back directly after the call, so that later users of "sqlite" get a TSQLConnection again
    // and not the test's one.
    RegisterDatabaseDriver(u"sqlite"_s, [] { return std::unique_ptr<TDBConnection>(new TSQLConnection()); });
    EXPECT_EQ(errors, 0) << log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(Table(u"Customer"_s));
    EXPECT_TRUE(Table(u"Skipped"_s));
    EXPECT_FALSE(Table(u"Orders"_s));
    EXPECT_TRUE(added.contains(u"Customer"_s));
    EXPECT_TRUE(log.first().startsWith(u"Reverse engineer/import "_s)) << log.first().toStdString();
}

// The selection is read as it stands at each import, also when an entry was changed in place.
TEST_F(CatalogImport, EachImportTakesTheSelectionAsItIsThen)
{
    ASSERT_TRUE(Connection.ImportIntoDataDictionary(&Model));
    EXPECT_TRUE(Table(u"Customer"_s));
    EXPECT_FALSE(Table(u"Skipped"_s));
    // The list keeps its length and only one text changes, so a selection prepared at the first
    // import and reused would still bring Customer.
    Connection.ObjectSelection[0] = u"Sales.SKIPPED"_s;
    TCRVDataDictionary second;
    second.SetTargetDBMS(u"sqlite"_s);
    ASSERT_TRUE(Connection.ImportIntoDataDictionary(&second));
    EXPECT_TRUE(second.FindByQualifiedName(u"Skipped"_s));
    EXPECT_TRUE(second.FindByQualifiedName(u"Orders"_s));
    EXPECT_FALSE(second.FindByQualifiedName(u"Customer"_s));
}

// A column type named like a domain takes the domain the model has at that moment: domains
// added, removed and renamed between the columns of a live import count.
TEST_F(CatalogImport, ColumnTypesFindTheDomainsOfTheModelAsItIsThen)
{
    // Each call makes a new table and column, parses the type into the column and returns the name
    // of the domain it got, or an empty text when it got none.
    const auto domainOf = [&](const QString& Type) {
        auto* entity = Model.AddNew<TCRVEntity>(true);
        auto* column = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        ColumnDefinitionParser(column, Type);
        const TCRVDomain* domain = column->GetDomain();
        return domain ? domain->GetName() : QString();
    };
    auto* first = Model.AddNew<TCRVDomain>(true);
    first->SetName(u"D_FIRST"_s);
    EXPECT_EQ(domainOf(u"d_first"_s), u"D_FIRST"_s);
    auto* later = Model.AddNew<TCRVDomain>(true);
    later->SetName(u"D_LATER"_s);
    EXPECT_EQ(domainOf(u"D_LATER"_s), u"D_LATER"_s);
    // After the rename the old name must find nothing and the new one must find the domain,
    // although the number of objects did not change.
    later->SetName(u"D_RENAMED"_s);
    EXPECT_EQ(domainOf(u"D_LATER"_s), QString());
    EXPECT_EQ(domainOf(u"D_RENAMED"_s), u"D_RENAMED"_s);
    Model.DeleteObject(first);
    EXPECT_EQ(domainOf(u"D_FIRST"_s), QString());
    // An item put before the known ones.
    auto* front = Model.AddNew<TCRVDomain>(true);
    front->SetName(u"D_FRONT"_s);
    // The newest item goes from the end to position 0 and shifts the others. A lookup that only
    // took in items added at the end would miss D_FRONT or find the wrong object for D_RENAMED.
    Model.Move(Model.Count() - 1, 0);
    EXPECT_EQ(domainOf(u"D_FRONT"_s), u"D_FRONT"_s);
    EXPECT_EQ(domainOf(u"D_RENAMED"_s), u"D_RENAMED"_s);
}

// PostgreSQL gives its types as format_type writes them: names of up to four words, the length
// inside the name.
TEST_F(CatalogImport, TypesOfSeveralWordsAreReadWhole)
{
    // The fixture's model targets sqlite, so this test needs a model with the PostgreSQL types.
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* entity = model.AddNew<TCRVEntity>(true);
    // Returns type and length as "TYPE|length"; a type without a length shows 0.
    const auto typeOf = [&](const QString& Type) {
        auto* column = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        ColumnDefinitionParser(column, Type);
        return (column->GetDataType()->DataType + u'|' + column->GetDataType()->Length).toStdString();
    };
    EXPECT_EQ(typeOf(u"timestamp with time zone"_s), "TIMESTAMP WITH TIME ZONE|0");
    // The length stands in the middle of the name: 3 is taken out and the words around it are
    // joined again.
    EXPECT_EQ(typeOf(u"timestamp(3) with time zone"_s), "TIMESTAMP WITH TIME ZONE|3");
    EXPECT_EQ(typeOf(u"time with time zone"_s), "TIME WITH TIME ZONE|0");
    // The words "without time zone" are dropped, leaving the plain TIMESTAMP.
    EXPECT_EQ(typeOf(u"timestamp without time zone"_s), "TIMESTAMP|0");
    EXPECT_EQ(typeOf(u"double precision"_s), "DOUBLE PRECISION|0");
    EXPECT_EQ(typeOf(u"character varying(40)"_s), "CHARACTER VARYING|40");
    EXPECT_EQ(typeOf(u"integer"_s), "INTEGER|0");
}
