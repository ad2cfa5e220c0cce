/*
 * Checks an Oracle driver without a server: catalogue import, catalogue statements, connection
 * strings, script splitting, statement building and restructuring. The fixture tests load a
 * recorded catalogue into a connection, import it into a dictionary with the same DBMS id and
 * inspect the objects that come out. The plain tests further down build their own connections and
 * models and look at the text these produce. The definitions folder has to be set before a DBMS id
 * is chosen on a connection or model, and both fixture and plain tests keep that order. Line ends
 * in expected texts are carriage return plus line feed, so a change of line end shows up as a
 * failure.
 */
#include "reveng/zOracleServerDriver.h"

#include "reveng/zImportDatabase.h"
#include "reveng/zODBCConnection.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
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

using TRecordedOracle = TarvikTest::TRecordedConnection<TOracleConnection, TOracleQuery>;

// GoogleTest builds a new fixture object for each TEST_F. A parameter or object selection set by
// one test is therefore gone in the next, and Model and Errors start out empty.
class OracleDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Connection.SetDBID(u"oracle11"_s);
        Connection.Catalog.Load(TarvikTest::FixturesDir() + u"/catalogs/oracle11.txt"_s);
        // Keeps error messages alone, so hints and warnings of an import do not fail a test. A
        // test that cares must look at Errors itself; the handler does not raise a failure.
        Connection.OnLog = [this](TCRVLogger*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
            if (Kind == mkError)
                Errors << Text;
        };
        // The model gets the same id as the connection, so imported types are looked up among
        // those of the same DBMS.
        Model.SetTargetDBMS(u"oracle11"_s);
    }
    // Imports three named tables of one schema. ASSERT_TRUE returns from this helper and not from
    // the test that called it, so the helper has to stay void and the test's own assertions still
    // run after a failed import.
    void Import()
    {
        Connection.ObjectSelection = {u"SHOP.CUSTOMER"_s, u"SHOP.ORDERS"_s, u"SHOP.EVENTS"_s};
        ASSERT_TRUE(Connection.ImportIntoDataDictionary(&Model));
    }
    // Gives null when the table was not imported. The import test relies on that to show that a
    // table is absent.
    TCRVEntity* Table(const QString& Name) { return Model.FindEntityByQualifiedName(u"SHOP."_s + Name); }
    // Dereferences the table at once, so call it just for a table known to be in the model. The
    // import test asserts that CUSTOMER exists before its first call here.
    TCRVAttribute* Column(const QString& TableName, const QString& Name)
    {
        return static_cast<TCRVAttribute*>(Table(TableName)->Attributes.FindByName(Name));
    }

    TRecordedOracle Connection;
    TCRVDataDictionary Model;
    QStringList Errors;
};

// Splits a script as the driver would, but runs nothing: a connection that is not opened supplies
// the script object, and the helper collects the statements from it. The DBMS id is set before
// CreateScript so that the script belongs to a configured connection.
QStringList Statements(const QString& Script)
{
    TOracleConnection connection;
    connection.SetDBID(u"oracle11"_s);
    std::unique_ptr<TDBScript> script = connection.CreateScript();
    return ScriptStatements(*script, TextToStringList(Script));
}

} // namespace

TEST_F(OracleDriver, TheFactoryMakesTheConnectionWithItsScriptAndBuilder)
{
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"oracle"_s);
    ASSERT_NE(dynamic_cast<TOracleConnection*>(connection.get()), nullptr);
    // The script is a temporary that lives until the end of this statement, which is long enough
    // to look at its dynamic type. Keep the pointer in a variable if more is to be checked.
    EXPECT_NE(dynamic_cast<TOracleScript*>(connection->CreateScript().get()), nullptr);
    EXPECT_NE(dynamic_cast<TOracleRestructure*>(connection->Restructure.get()), nullptr);
}

// The owner list is one piece of SQL text, so the search includes the quotes. Without them SYS
// would also be found inside 'SYSTEM' or 'AUDSYS', and a missing entry would go unnoticed.
TEST_F(OracleDriver, TablesOfTheRecycleBinAndOfTodaysSystemAccountsAreLeftOut)
{
    // The accounts the releases since 10g install for their own use.
    for (const char* account :
         {"'SYS'", "'SYSTEM'", "'AUDSYS'", "'APPQOSSYS'", "'DBSNMP'", "'DVSYS'", "'GSMADMIN_INTERNAL'",
          "'LBACSYS'", "'OJVMSYS'", "'ORDDATA'", "'SYSBACKUP'", "'XS$NULL'"})
        EXPECT_TRUE(OracleSystemOwners.contains(QString::fromUtf8(account))) << account;
    // A dropped table waits in the recycle bin under a BIN$ name.
    for (const QString& schema : {u"HR"_s, QString()}) {
        // The table statements have one form for a given schema and one for an empty one. The
        // recycle bin filter has to be in both, so the loop goes through HR and then the empty
        // name.
        Connection.Parameters.SetValue(u"SCHEMANAME"_s, schema);
        for (TCatalogRequest request : {crTableNames, crTables})
            EXPECT_TRUE(Connection.GetCatalogSQL(request).contains(u"table_name NOT LIKE 'BIN$%'"_s))
                << int(request) << schema.toStdString();
    }
}

// The same requests run twice, first with an owner and then without. With an owner the statement
// filters on that name; without one it shuts out the system accounts instead.
TEST_F(OracleDriver, CatalogStatementsWithAndWithoutAnOwner)
{
    // crRelationships is not in this list because its owner filter sits on the referenced table's
    // side and it has no system account filter. It gets its own checks below.
    const TCatalogRequest requests[] = {crTableNames, crTables,    crColumns,  crViews,
                                        crProcedures, crFunctions, crSequences};
    // The quote in the name shows that the value is escaped for an SQL literal: O'HARA has to
    // arrive as 'O''HARA'. Unescaped, the literal would end after the O and the statement would be
    // broken.
    Connection.Parameters.SetValue(u"SCHEMANAME"_s, u"O'HARA"_s);
    for (TCatalogRequest request : requests) {
        const QString sql = Connection.GetCatalogSQL(request);
        EXPECT_TRUE(sql.contains(u"'O''HARA'"_s)) << int(request) << sql.toStdString();
        // 'CTXSYS' stands for the whole system account list here: with an owner given, that list
        // has no business in the statement.
        EXPECT_FALSE(sql.contains(u"'CTXSYS'"_s)) << int(request);
    }
    // Only the referenced side of a foreign key belongs to the owner.
    EXPECT_TRUE(Connection.GetCatalogSQL(crRelationships).contains(u"pkacc.owner = 'O''HARA'"_s));
    // An empty schema name means no owner filter, which switches the statements to their second
    // form.
    Connection.Parameters.SetValue(u"SCHEMANAME"_s, QString());
    // crColumns is let through by the second half of the condition: it is run like the others, but
    // its statement need not contain the account list.
    for (TCatalogRequest request : requests)
        EXPECT_TRUE(Connection.GetCatalogSQL(request).contains(u"NOT IN "_s + OracleSystemOwners) ||
                    request == crColumns)
            << int(request);
    EXPECT_FALSE(Connection.GetCatalogSQL(crRelationships).contains(u"NOT IN"_s));
    // An empty statement tells the caller that this request has no catalogue query of its own. The
    // recorded import below still yields primary keys, indexes and triggers, so the driver gets
    // those by another way than these requests.
    for (TCatalogRequest request : {crPrimaryKey, crIndexes, crTableTriggers, crDomains, crRules})
        EXPECT_TRUE(Connection.GetCatalogSQL(request).isEmpty()) << int(request);
}

// Follows one import through to tables, types, constraints, indexes, triggers, options,
// relationships, views and procedures. The expected values belong to the recorded oracle11.txt, so
// a change to that recording has to be matched here.
TEST_F(OracleDriver, RecordedCatalogBecomesTheModel)
{
    Import();
    // The collected messages are printed on failure, since the later checks alone would not tell
    // why an object is missing.
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u"\n"_s).toStdString();
    ASSERT_TRUE(Table(u"CUSTOMER"_s));
    // OTHER.CUSTOMER shares its table name with a selected table, so this fails if the selection
    // is matched by name without the schema. SKIPPED is in the right schema but was not selected.
    EXPECT_FALSE(Model.FindEntityByQualifiedName(u"OTHER.CUSTOMER"_s));
    EXPECT_FALSE(Table(u"SKIPPED"_s));
    EXPECT_EQ(Table(u"CUSTOMER"_s)->Comment, u"People who buy"_s);

    // NUMBER(10,2) keeps 10 and 2; a NUMBER without precision gets length 0; FLOAT(126) 126.
    EXPECT_EQ(Column(u"ORDERS"_s, u"TOTAL"_s)->GetDataType()->Length, u"10"_s);
    EXPECT_EQ(Column(u"ORDERS"_s, u"TOTAL"_s)->GetDataType()->Precision, 2);
    EXPECT_EQ(Column(u"ORDERS"_s, u"ID"_s)->GetDataType()->Length, u"0"_s);
    EXPECT_EQ(Column(u"CUSTOMER"_s, u"RATING"_s)->GetDataType()->Length, u"126"_s);
    EXPECT_EQ(Column(u"CUSTOMER"_s, u"NAME"_s)->GetDataType()->Length, u"80"_s);
    // The type name comes out bare and the fractional digits go into Length. It is the same split
    // that turns TIMESTAMP(3) into TIMESTAMP and 3 in the data type test below.
    EXPECT_EQ(Column(u"CUSTOMER"_s, u"CREATED"_s)->GetDataType()->DataType, u"TIMESTAMP"_s);
    EXPECT_EQ(Column(u"CUSTOMER"_s, u"CREATED"_s)->GetDataType()->Length, u"6"_s);
    EXPECT_TRUE(Column(u"CUSTOMER"_s, u"ID"_s)->IsPrimaryKey());
    EXPECT_EQ(Table(u"CUSTOMER"_s)->PKConstraint->NameTemplate(), u"PK_CUSTOMER"_s);

    // A NOT NULL check names the column's not-null constraint; a check of two columns stays a
    // check, and a bracketed check loses its brackets.
    EXPECT_TRUE(Column(u"CUSTOMER"_s, u"NAME"_s)->IsNotNull());
    // SYS_C names are the ones Oracle gives to constraints the user left unnamed. The name is
    // kept, because a later statement that drops the constraint needs it.
    EXPECT_EQ(Column(u"CUSTOMER"_s, u"NAME"_s)->NotNullRule->NameTemplate(), u"SYS_C0011233"_s);
    TCRVEntity* orders = Table(u"ORDERS"_s);
    // Each check becomes name:condition in stored order, so the one comparison below covers names,
    // texts, order and number. A NOT NULL check wrongly kept as a check constraint would show up
    // as an extra entry.
    QStringList checks;
    for (int i = 0; i < orders->Constraints.Count(); ++i)
        if (orders->GetConstraint(i)->ConstraintType == ctCheck)
            checks << orders->GetConstraint(i)->NameTemplate() + u":"_s + orders->GetConstraint(i)->Value;
    EXPECT_EQ(checks, (QStringList{u"CK_ORDERS_STATUS:STATUS IN ('O', 'C')"_s,
                                   u"CK_ORDERS_AB:\"A\" IS NOT NULL AND \"B\" IS NOT NULL"_s}));
    // The two-column check ends in IS NOT NULL, like a plain not-null check. Column A must stay
    // nullable, or the import would have read the condition as a rule for a single column.
    EXPECT_FALSE(Column(u"ORDERS"_s, u"A"_s)->IsNotNull());

    TCRVEntity* customer = Table(u"CUSTOMER"_s);
    // The loop keeps the last unique constraint it meets and leaves null when there is none, which
    // the assertion after it catches before the pointer is used.
    TCRVConstraint* unique = nullptr;
    for (int i = 0; i < customer->Constraints.Count(); ++i)
        if (customer->GetConstraint(i)->ConstraintType == ctUnique)
            unique = customer->GetConstraint(i);
    ASSERT_NE(unique, nullptr);
    EXPECT_EQ(unique->AttributeIDs.size(), 2);

    // A function-based index keeps its expression; a descending column finds its attribute.
    auto* lower = static_cast<TCRVIndex*>(customer->Indexes.FindByName(u"IX_CUSTOMER_LOWER"_s));
    // A static_cast of a null pointer stays null, so this assertion also covers an index that
    // FindByName did not find.
    ASSERT_NE(lower, nullptr);
    // A plain index has an empty type, while a unique one such as IX_ORDERS_TOTAL below carries
    // the word UNIQUE.
    EXPECT_TRUE(lower->IndexType.isEmpty());
    EXPECT_TRUE(lower->GetColumn(0)->IsExpression);
    EXPECT_EQ(lower->GetColumn(0)->ColumnExpression, u"LOWER(\"EMAIL\")"_s);
    auto* total = static_cast<TCRVIndex*>(orders->Indexes.FindByName(u"IX_ORDERS_TOTAL"_s));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->IndexType, u"UNIQUE"_s);
    // Has to be an assertion that stops the test, because the next lines read the column at index
    // 1.
    ASSERT_EQ(total->ColumnCount(), 2);
    // Compares pointers, so the index column has to refer to the model's own attribute and not
    // just to one of the same name. Oracle treats a descending index column as an expression,
    // which the import has to trace back to TOTAL.
    EXPECT_EQ(total->GetColumn(1)->GetAttribute(), Column(u"ORDERS"_s, u"TOTAL"_s));
    EXPECT_EQ(total->GetColumn(1)->ColumnSortOption, u"DESC"_s);

    ASSERT_EQ(orders->Triggers.Count(), 1);
    // The source lines joined with their own line ends behind the head (the fix-ups put the
    // name placeholder in).
    const QString trigger = static_cast<TCRVTrigger*>(orders->Triggers.GetItem(0))->Code;
    EXPECT_TRUE(trigger.startsWith(u"CREATE OR REPLACE TRIGGER "_s)) << trigger.toStdString();
    // Searches for the middle part of the text, because the name between the head and BEFORE is
    // replaced by a placeholder. The carriage returns and line feeds are part of the match.
    EXPECT_TRUE(trigger.contains(
        u" BEFORE INSERT ON ORDERS\r\nFOR EACH ROW\r\nBEGIN\r\n  :NEW.ID := S_ORDERS.NEXTVAL;\r\nEND"_s));
    EXPECT_TRUE(Connection.IsTriggerDisabled(static_cast<TCRVTrigger*>(orders->Triggers.GetItem(0))));

    // The stored options have no line end after the last line. The test adds one, so that the
    // expected text can be written with a line end on each line.
    EXPECT_EQ(customer->TableOptions + u"\r\n"_s,
              u"PCTFREE 10\r\nINITRANS 1\r\nSTORAGE (\r\n    INITIAL 65536\r\n    NEXT "
              u"1048576\r\n    MINEXTENTS 1\r\n    MAXEXTENTS 2147483645\r\n    BUFFER_POOL "
              u"DEFAULT\r\n) \r\nTABLESPACE USERS\r\nLOGGING\r\nNOCACHE\r\nMONITORING\r\n"
              u"NOROWDEPENDENCIES\r\n"_s);
    // A table in a cluster takes its storage from the cluster, so no PCTFREE, STORAGE or
    // TABLESPACE part is expected, just the cluster with its column and the two flags.
    EXPECT_EQ(Table(u"EVENTS"_s)->TableOptions + u"\r\n"_s,
              u"CLUSTER C_EVT(EVENT_ID)\r\nCACHE\r\nROWDEPENDENCIES\r\n"_s);

    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    EXPECT_EQ(relationships[0]->DeleteRule, 2);

    QList<TCRVView*> views;
    Model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views[0]->Code.contains(u"SELECT ID, TOTAL FROM ORDERS"_s)) << views[0]->Code.toStdString();
    QList<TCRVProcedure*> procedures;
    Model.GetProcedures(procedures);
    // Functions and procedures share one list in the model: the two entries are P_ADD_ORDER and
    // F_TOTAL.
    ASSERT_EQ(procedures.size(), 2);
    // One blank between PROCEDURE and the name; the fix-ups put the name placeholder in.
    TCRVProcedure* add = Model.FindProcedureByQualifiedName(u"SHOP.P_ADD_ORDER"_s);
    EXPECT_TRUE(add->Code.startsWith(u"CREATE OR REPLACE PROCEDURE %procname% (p_customer NUMBER) AS\r\n"_s))
        << add->Code.toStdString();
    // Compares the whole text: the head is added in capitals, the source keeps its own lower case,
    // the name gives way to the placeholder, and the text stops at end without a semicolon.
    EXPECT_EQ(Model.FindProcedureByQualifiedName(u"SHOP.F_TOTAL"_s)->Code,
              u"CREATE OR REPLACE function %procname% return number is\r\nbegin return 1; end"_s);
}

// Calls the view and sequence imports on their own, without the object selection that Import sets.
TEST_F(OracleDriver, ViewsGetTheirHeadAndSequencesEveryDigit)
{
    Connection.ImportViews(&Model);
    QList<TCRVView*> views;
    Model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    // The catalogue supplies a view's query, while the model wants a full statement. The head with
    // the name placeholder therefore has to stand directly before SELECT.
    EXPECT_TRUE(views[0]->Code.startsWith(u"CREATE OR REPLACE VIEW %viewname%\r\nAS\r\nSELECT"_s))
        << views[0]->Code.toStdString();

    Connection.ImportSequences(&Model);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u"\n"_s).toStdString();
    TCRVSequence* orders = Model.FindSequenceByQualifiedName(u"SHOP.S_ORDERS"_s);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Min, u"1"_s);
    // The bound has 28 digits, and a signed 64-bit integer ends at 19 digits. Min and Max are
    // therefore texts; read through a number, this value would overflow or lose digits.
    EXPECT_EQ(orders->Max, u"9999999999999999999999999999"_s);
    // The seed is compared as a number, unlike the bounds.
    EXPECT_EQ(orders->Seed, 41);
    EXPECT_EQ(orders->Cache, u"20"_s);
    EXPECT_EQ(orders->Cycle, u"nocycle"_s);
    EXPECT_EQ(orders->Order, u"noorder"_s);
    TCRVSequence* big = Model.FindSequenceByQualifiedName(u"SHOP.S_BIG"_s);
    // The lowest signed 64-bit value has to come through with its sign and each digit, as does the
    // highest one below.
    EXPECT_EQ(big->Min, u"-9223372036854775808"_s);
    EXPECT_EQ(big->Max, u"9223372036854775807"_s);
    // Switched off, the cache becomes the word nocache; otherwise it is the count as text, such as
    // 20 for S_ORDERS.
    EXPECT_EQ(big->Cache, u"nocache"_s);
    EXPECT_EQ(big->Cycle, u"cycle"_s);
}

// Calls the type conversion directly, with the values a catalogue row would bring, so a wrong rule
// shows up here without an import around it.
TEST_F(OracleDriver, SetImportedDataTypeReadsNumbersAndBracketedTypes)
{
    auto* table = Model.AddNew<TCRVEntity>();
    struct Case
    {
        const char* Type;
        const char* Length;
        int Precision;
        // The scale is text while the precision is a number, so an empty scale can be told from a
        // scale of 0.
        const char* Scale;
        const char* WantType;
        const char* WantLength;
        int WantPrecision;
    };
    // For NUMBER the reported length of 22 is dropped: precision 10 becomes Length and scale 2
    // becomes Precision. A NUMBER with precision 0 gets Length 0, FLOAT takes 126, VARCHAR2 keeps
    // its 30, and TIMESTAMP(3) gives up the bracket and takes 3 instead of the reported 11.
    const Case cases[] = {
        {"NUMBER", "22", 10, "2", "NUMBER", "10", 2},        {"NUMBER", "22", 0, "", "NUMBER", "0", 0},
        {"FLOAT", "22", 126, "", "FLOAT", "126", 0},         {"VARCHAR2", "30", 0, "", "VARCHAR2", "30", 0},
        {"TIMESTAMP(3)", "11", 0, "3", "TIMESTAMP", "3", 0},
    };
    for (const Case& c : cases) {
        // A new attribute for each case, so that no length or precision is left over from the case
        // before.
        auto* attribute = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
        Connection.SetImportedDataType(attribute, QString::fromUtf8(c.Type), QString::fromUtf8(c.Length),
                                       c.Precision, QString::fromUtf8(c.Scale), false, 0, 0);
        EXPECT_EQ(attribute->GetDataType()->DataType, QString::fromUtf8(c.WantType)) << c.Type;
        EXPECT_EQ(attribute->GetDataType()->Length, QString::fromUtf8(c.WantLength)) << c.Type;
        EXPECT_EQ(attribute->GetDataType()->Precision, c.WantPrecision) << c.Type;
    }
}

TEST(OracleConnectionTexts, ConnectionFormsAndAdvice)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TOracleConnection connection;
    connection.SetDBID(u"oracle11"_s);
    connection.Parameters.SetValue(u"Host"_s, u"db.example.test"_s);
    connection.Parameters.SetValue(u"Port"_s, u"1521"_s);
    connection.Parameters.SetValue(u"DatabaseName"_s, u"ORCL"_s);
    connection.Parameters.SetValue(u"UserName"_s, u"scott"_s);
    // A semicolon separates the parts of an ODBC connection string. The password therefore has to
    // come out in braces, or the driver would read ti and take ger for another part.
    connection.Parameters.SetValue(u"Password"_s, u"ti;ger"_s);
    // Set from the start, although the direct forms do not use it: the exact comparisons below
    // would fail if the alias got into them.
    connection.Parameters.SetValue(u"TNSNAME"_s, u"SALES"_s);
    // An empty connection type connects directly, and is shown so.
    for (const char* type : {"", "Direct", "anything"}) {
        // The empty text and an unknown word must give the same result as Direct, so the direct
        // form is the fallback.
        connection.Parameters.SetValue(u"CONNECTIONTYPE"_s, QString::fromUtf8(type));
        EXPECT_EQ(connection.GetDisplayName(), u"scott@ORCL on db.example.test:1521:ORCL"_s) << type;
        EXPECT_EQ(connection.ConnectionString(u"Oracle 19"_s),
                  u"DRIVER=Oracle 19;DBQ=//db.example.test:1521/ORCL;UID=scott;PWD={ti;ger}"_s);
    }
    // With this type the alias replaces host, port and database, both in the display name and in
    // DBQ.
    connection.Parameters.SetValue(u"CONNECTIONTYPE"_s, u"TNS NAME"_s);
    EXPECT_EQ(connection.GetDisplayName(), u"scott@SALES"_s);
    EXPECT_TRUE(connection.ConnectionString(u"Oracle 19"_s).contains(u"DBQ=SALES;"_s));
    // Without an Oracle ODBC driver the message says what to install; the advice follows always.
    const QString message = TarvikTest::ErrorMessage([&] { connection.Connect(); });
    // Depends on the machine that runs the test. Where an Oracle ODBC driver is installed, Connect
    // fails for another reason and the advice to install one is not expected.
    if (FindOdbcDriver(OdbcDriverNames(), {u"Oracle"_s}).isEmpty())
        EXPECT_TRUE(message.contains(u"Oracle Instant Client"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"\r\n\r\nCommon mistakes:\r\n\r\n* Case sensitive\r\n"_s));
    EXPECT_TRUE(message.endsWith(u"please try it with an empty Owner/Schema name field."_s));
    // The two blanks before the opening quotation mark belong to the message, and the curly marks
    // are written as escapes to keep the source file independent of its encoding.
    EXPECT_TRUE(message.contains(u"You will see the  \u201CNET: Invalid SID\u201D error"_s));
    // The connection string contains the password, so the error text must not simply pass that
    // string on.
    EXPECT_FALSE(message.contains(u"ti;ger"_s));
}

// Checks statement texts and blob types; the connection is not opened. The attributes are, by
// index, the BLOB ID, the CLOB TXT, the NUMBER N and the RAW R.
TEST(OracleQuery, LobColumnsComeBackAsLocators)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"oracle11"_s);
    auto* table = model.AddNew<TCRVEntity>();
    table->SetName(u"DOC"_s);
    TDBAttributeList attributes;
    for (const auto& [name, type] : {std::pair{"ID", "BLOB"}, std::pair{"TXT", "CLOB"},
                                     std::pair{"N", "NUMBER"}, std::pair{"R", "RAW"}}) {
        auto* attribute = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
        attribute->SetName(QString::fromUtf8(name));
        attribute->GetDataType()->SetListName(QString::fromUtf8(type));
        attributes << attribute;
    }
    TOracleConnection connection;
    connection.SetDBID(u"oracle11"_s);
    TOracleQuery query(&connection);
    const QString insert = query.BuildInsertStatement(table, attributes);
    // A large object is inserted empty and filled through its locator afterwards, so the value
    // list holds EMPTY_BLOB() and EMPTY_CLOB() in place of binds. N is bound plainly, and R goes
    // through RAWTOHEX.
    EXPECT_TRUE(insert.contains(u"EMPTY_BLOB(),EMPTY_CLOB(),:N,RAWTOHEX(:R)"_s)) << insert.toStdString();
    // The RETURNING part hands back the locators of the two columns inserted empty. The trailing
    // blank is part of the generated text.
    EXPECT_TRUE(insert.endsWith(u" RETURNING ID,TXT INTO :ID,:TXT "_s)) << insert.toStdString();
    // Without a large object there is no locator to fetch, so the clause must be missing.
    EXPECT_FALSE(query.BuildInsertStatement(table, {attributes[2]}).contains(u"RETURNING"_s));
    EXPECT_EQ(query.GetBlobFieldType(attributes[0]), ftOraBlob);
    EXPECT_EQ(query.GetBlobFieldType(attributes[1]), ftOraClob);
    EXPECT_EQ(query.GetBlobFieldType(attributes[3]), ftBlob);
    // R is in both lists and comes out as an IS NULL test, while N is just in the second and is
    // compared with a bind. In SQL a comparison with NULL is not true, so = :R would not find the
    // row.
    const QString remove = query.BuildDeleteStatement(table, {attributes[3]}, {attributes[2], attributes[3]});
    EXPECT_TRUE(remove.endsWith(u" = :N AND (\"R\" is NULL)"_s) ||
                remove.endsWith(u" = :N AND (R is NULL)"_s))
        << remove.toStdString();
    EXPECT_TRUE(remove.startsWith(u"DELETE FROM "_s));
}

// A PL/SQL block contains semicolons of its own, so it ends at a line with a slash, while plain
// SQL ends at its semicolon. The script mixes both kinds to show that the splitter changes back
// after a block.
TEST(OracleScript, BlocksRunToTheirSlashLine)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    const QStringList statements = Statements(
        u"REM a comment line\r\n  prompt Creating things\r\n"
        u"CREATE OR REPLACE PROCEDURE p AS\r\nBEGIN\r\n  NULL; -- a; comment\r\n  "
        u"DBMS_OUTPUT.PUT_LINE('a;/b');\r\nEND;\r\n/\r\n"
        u"CREATE TABLE t (x NUMBER); CREATE TABLE u (y NUMBER);\r\n"
        u"CREATE OR REPLACE PACKAGE BODY pk AS\r\n  PROCEDURE q IS BEGIN NULL; END;\r\nEND pk;\r\n/\r\n"
        u"BEGIN\r\n  p;\r\nEND;\r\n/\r\n"_s);
    // Five statements: the procedure, the two tables written on one line, the package body and the
    // anonymous block. The REM and prompt lines yield none.
    ASSERT_EQ(statements.size(), 5) << statements.join(u"\n----\n"_s).toStdString();
    EXPECT_TRUE(statements[0].startsWith(u"CREATE OR REPLACE PROCEDURE p AS"_s));
    // The text runs past the semicolons in the comment and in the literal 'a;/b', and the slash
    // line itself is left out.
    EXPECT_TRUE(statements[0].endsWith(u"END;"_s));
    EXPECT_TRUE(statements[0].contains(u"NULL;"_s));
    EXPECT_EQ(statements[1], u"CREATE TABLE t (x NUMBER)"_s);
    EXPECT_EQ(statements[2], u"CREATE TABLE u (y NUMBER)"_s);
    EXPECT_TRUE(statements[3].startsWith(u"CREATE OR REPLACE PACKAGE BODY pk AS"_s));
    // The END; of the inner procedure q does not close the package; the slash line after END pk;
    // does.
    EXPECT_TRUE(statements[3].endsWith(u"END pk;"_s));
    EXPECT_EQ(statements[4], u"BEGIN\r\n  p;\r\nEND;"_s);

    // Only REM and PROMPT as words of their own start an SQL*Plus line that goes.
    TOracleConnection connection;
    connection.SetDBID(u"oracle11"_s);
    std::unique_ptr<TDBScript> script = connection.CreateScript();
    script->Lines = {u"  rem x"_s, u"PROMPT hi"_s, u"REMARK stays"_s, u"REM"_s, u"PROMPTLY stays"_s};
    script->RemoveComments();
    // A bare REM stays as well, so the word has to be followed by something for the line to go.
    // Case and leading blanks do not matter, as "  rem x" shows.
    EXPECT_EQ(script->Lines, (QStringList{u"REMARK stays"_s, u"REM"_s, u"PROMPTLY stays"_s}));
}

TEST(OracleScript, TheScriptImporterReadsAShopScript)
{
    // Plain tests do not run the fixture's SetUp, so the import core has to be installed here
    // before a script is imported.
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"oracle11"_s);
    QStringList log;
    const int errors = ImportSQLFileIntoModel(
        &model, nullptr, TarvikTest::FixturesDir() + u"/scripts/oracle-shop.sql"_s, nullptr, &log);
    // The filter looks for rror, which finds both Error and error.
    EXPECT_EQ(errors, 0) << log.filter(u"rror"_s).join(u"\n"_s).toStdString();
    QList<TCRVEntity*> tables;
    model.GetEntities(tables);
    EXPECT_EQ(tables.size(), 3);
    TCRVEntity* line = model.FindEntityByQualifiedName(u"ORDER_LINE"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->PKConstraint->AttributeIDs.size(), 2);
    QList<TCRVRelationship*> relationships;
    model.GetRelationships(relationships);
    EXPECT_EQ(relationships.size(), 2);
    QList<TCRVView*> views;
    model.GetViews(views);
    EXPECT_EQ(views.size(), 1);
    QList<TCRVProcedure*> procedures;
    model.GetProcedures(procedures);
    ASSERT_EQ(procedures.size(), 1);
    // Shows that the body was not cut at an inner semicolon, since the part with COMMIT; is still
    // there.
    EXPECT_TRUE(procedures[0]->Code.contains(u"COMMIT;"_s)) << procedures[0]->Code.toStdString();
    QList<TCRVSequence*> sequences;
    model.GetSequences(sequences);
    EXPECT_EQ(sequences.size(), 1);
    TCRVEntity* orders = model.FindEntityByQualifiedName(u"ORDERS"_s);
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(orders->Triggers.Count(), 1);
    // The trigger has to hang on the table it belongs to, and its body has to be there with it.
    EXPECT_TRUE(static_cast<TCRVTrigger*>(orders->Triggers.GetItem(0))->Code.contains(u"NEXTVAL"_s));
}

namespace {

// Holds the same table twice: New is what a test edits, Old is how the table was before. Table
// points into New, so it is valid as long as this object lives.
struct TOracleModels
{
    TCRVDataDictionary New;
    TCRVDataDictionary Old;
    TCRVEntity* Table = nullptr;

    TOracleModels()
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        New.SetTargetDBMS(u"oracle11"_s);
        Table = New.AddNew<TCRVEntity>();
        Table->SetName(u"DOC"_s);
        for (const auto& [name, type] : {std::pair{"BODY", "BLOB"}, std::pair{"NAME", "VARCHAR2"}}) {
            auto* attribute =
                static_cast<TCRVAttribute*>(Table->AddChildObject(ClassOf<TCRVAttribute>(), true));
            attribute->SetName(QString::fromUtf8(name));
            attribute->GetDataType()->SetListName(QString::fromUtf8(type));
        }
        // Comes after both columns are in place, so the two models start out equal and what a test
        // changes later is the whole difference.
        Old.Assign(New);
    }
    TCRVAttribute* Column(const QString& Name)
    {
        return static_cast<TCRVAttribute*>(Table->Attributes.FindByName(Name));
    }
    // Looks the table up in the old model by its original name, so it goes on working when a test
    // changes the new one.
    TCRVEntity* Was() { return Old.FindEntityByQualifiedName(u"DOC"_s); }
};

} // namespace

TEST(OracleRestructure, OnlyAChangedBinaryColumnRebuilds)
{
    const std::pair<const char*, std::function<void(TOracleModels&)>> cases[] = {
        {"BLOB to CLOB",
         [](TOracleModels& M) { M.Column(u"BODY"_s)->GetDataType()->SetListName(u"CLOB"_s); }},
        {"VARCHAR2 to CLOB",
         [](TOracleModels& M) { M.Column(u"NAME"_s)->GetDataType()->SetListName(u"CLOB"_s); }},
        {"BLOB renamed", [](TOracleModels& M) { M.Column(u"BODY"_s)->SetName(u"CONTENT"_s); }},
    };
    // Runs parallel to cases by index: a new case needs its answer here at the same place.
    // Changing a BLOB to a CLOB needs a new table; VARCHAR2 to CLOB and a renamed BLOB do not.
    const bool rebuild[] = {true, false, false};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case edits a fresh pair of models, so the changes do not add up.
        TOracleModels models;
        cases[i].second(models);
        TOracleConnection connection;
        connection.SetDBID(u"oracle11"_s);
        EXPECT_EQ(connection.Restructure->MustRecreateTable(models.Table, models.Was()), rebuild[i])
            << cases[i].first;
    }
}

TEST(OracleRestructure, AnUnnamedNotNullCountsAsDroppedOnlyWhenNothingFailed)
{
    TOracleModels models;
    TOracleConnection connection;
    connection.SetDBID(u"oracle11"_s);
    TDBRestructure& builder = *connection.Restructure;
    // The builder compares two models, and its template filler holds the old one separately, so
    // the three pointers are set together.
    builder.Model = &models.New;
    builder.OtherModel = &models.Old;
    builder.TemplateFiller->OldModel = &models.Old;
    TCRVAttribute* name = models.Column(u"NAME"_s);
    name->SetNotNull(true);
    // An empty name stands for a not-null rule whose constraint name is not known.
    name->NotNullRule->SetNameTemplate(QString());
    // The shipped template cannot name the constraint: nothing to run, so it counts as dropped.
    builder.ScriptMode = false;
    EXPECT_TRUE(builder.DropNotNullConstraint(name->NotNullRule.get()));
    // A template that runs a statement for it: run against a connection that is not open, the
    // statement fails, and that is no success.
    connection.DatabaseSettings->SQLDropNotNullConstraint =
        u"ALTER TABLE %tablename% MODIFY %constraintcolumn%{ CONSTRAINT %constraintname%} NULL"_s;
    // The counter goes on counting over the builder's life, so the test compares with the value
    // before the call.
    const int errors = builder.ErrorCount;
    EXPECT_FALSE(builder.DropNotNullConstraint(name->NotNullRule.get()));
    EXPECT_GT(builder.ErrorCount, errors);
    // In script mode the statement is collected in ScriptLines and not run, so the same template
    // succeeds although the connection is still closed.
    builder.ScriptMode = true;
    EXPECT_TRUE(builder.DropNotNullConstraint(name->NotNullRule.get()));
    // With no name, the part of the template in braces drops out: MODIFY %constraintcolumn%{
    // CONSTRAINT %constraintname%} NULL becomes MODIFY "NAME" NULL. Joining the lines with blanks
    // makes the check independent of line breaks.
    EXPECT_TRUE(builder.ScriptLines.join(u" "_s).contains(u"MODIFY \"NAME\" NULL"_s))
        << builder.ScriptLines.join(u"\n"_s).toStdString();
}
