/*
 * Checks the import of Access databases and the scripts written for them. Small tests cover the
 * mapping of type codes, rule texts and connection strings; others read sample files through
 * TImported, which runs a whole import in its constructor and then answers questions about the
 * model. Where no sample file has the wanted shape, RecordedAccessImport replaces the connection's
 * source factory, so the same import path reads rows held in memory. The rest covers files that
 * cannot be read and the restructure class, which collects its statements as script lines.
 */
#include "reveng/zMSAccessDriver.h"

#include "reveng/zImportDatabase.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"

#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString AccessFixture(const QString& Name)
{
    return TarvikTest::FixturesDir() + u"/access/"_s + Name;
}

// Building one of these performs the import; the tests then look at the error count, the log and
// the model. A failed import does not throw here by itself, so a test has to check Errors or
// assert that a table exists before it goes on.
struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    // Takes the value the import returns: 0 when all was read, 1 when a single relationship could
    // not be.
    int Errors = 0;

    TImported(const QString& Target, const QString& File)
    {
        InstallImportCore();
        // The target is chosen before the import starts, so type names are looked up for that
        // version of Access.
        Model.SetTargetDBMS(Target);
        TCRVSettingsList parameters;
        parameters.SetValue(u"DATABASEFILE"_s, File);
        Errors = ImportDatabaseIntoModel(&Model, parameters, nullptr, nullptr, nullptr, &Log);
    }

    TCRVEntity* Entity(const QString& Name) const { return Model.FindEntityByQualifiedName(Name); }
    // Gives null for an unknown table as well as for an unknown column, so callers that use the
    // result directly rely on both being there.
    TCRVAttribute* Attribute(const QString& Table, const QString& Column) const
    {
        TCRVEntity* entity = Entity(Table);
        return entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Column)) : nullptr;
    }
    // Type and length in one text, such as "TEXT(5)", or "MEMO(0)" for a type without a length. An
    // absent column gives "missing", so a comparison fails with a readable message and not with a
    // crash.
    QString Type(const QString& Table, const QString& Column) const
    {
        TCRVAttribute* attribute = Attribute(Table, Column);
        return attribute ? attribute->GetDataType()->DataType + u"("_s + attribute->GetDataType()->Length + u")"_s
                         : u"missing"_s;
    }
    // The table must exist, since its pointer is used without a check. The names come in the order
    // of the key, which lets a test check the order of a key with several columns.
    QStringList PrimaryKey(const QString& Table) const
    {
        QList<TCRVAttribute*> key;
        Entity(Table)->GetPrimaryKeyAttributes(key);
        QStringList names;
        for (TCRVAttribute* attribute : key)
            names.append(attribute->GetName());
        return names;
    }
};

int EntityCount(const TCRVDataDictionary& Model)
{
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    return int(entities.size());
}

// Rows as the rowsets give them, for what no sample file holds.
class TRecordedSource : public TAccessSchemaSource
{
public:
    // One set of rows for each kind of question the importer asks. A test fills just those it
    // needs; a set left empty means that the file has nothing of that kind.
    TSchemaRowset TableRows, ColumnRows, CheckRows, IndexRows, KeyRows;
    QStringList AutoNumbers;

    TSchemaRowset Tables() override { return TableRows; }
    // Picks the rows of one table by its exact name and keeps them in the order the test gave.
    // They are not sorted by position here, so a test can hand them over out of order and see
    // whether the importer sorts them.
    TSchemaRowset Columns(const QString& Table) override
    {
        TSchemaRowset rows;
        for (const TSchemaRow& row : ColumnRows)
            if (row.value(u"TABLE_NAME"_s).toString() == Table)
                rows.append(row);
        return rows;
    }
    // The table name is ignored: the one list is returned whichever table is asked about.
    QStringList AutoIncrementColumns(const QString&) override { return AutoNumbers; }
    TSchemaRowset CheckConstraints() override { return CheckRows; }
    TSchemaRowset Indexes() override { return IndexRows; }
    TSchemaRowset ForeignKeys() override { return KeyRows; }
};

// One row of the columns rowset. The column is always nullable, and a Length of 0 stands for a
// column without a stated length.
TSchemaRow Column(const QString& Table, const QString& Name, int Type, int Length, int Position)
{
    return {{u"TABLE_NAME"_s, Table},      {u"COLUMN_NAME"_s, Name},   {u"DATA_TYPE"_s, Type},
            {u"CHARACTER_MAXIMUM_LENGTH"_s, Length}, {u"IS_NULLABLE"_s, true}, {u"ORDINAL_POSITION"_s, Position}};
}

// One row stands for one pair of columns, so a key over two columns takes two rows with the same
// name. The update rule is fixed at NO ACTION; just the delete rule can be chosen.
TSchemaRow Key(const QString& Name, const QString& Parent, const QString& ParentColumn, const QString& Child,
               const QString& ChildColumn, const QString& DeleteRule)
{
    return {{u"FK_NAME"_s, Name},          {u"PK_TABLE_NAME"_s, Parent},       {u"PK_COLUMN_NAME"_s, ParentColumn},
            {u"FK_TABLE_NAME"_s, Child},   {u"FK_COLUMN_NAME"_s, ChildColumn}, {u"DELETE_RULE"_s, DeleteRule},
            {u"UPDATE_RULE"_s, u"NO ACTION"_s}};
}

// Lets a test run the normal import on rows it has written itself. The factory is a static member
// shared by the whole program, so it is swapped before each test and put back afterwards.
class RecordedAccessImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = TMSAccessConnection::SourceFactory;
        // The lambda copies Source when a connection asks for it, not now, so a test may fill the
        // rows after SetUp has run. The file name is ignored, and no such file has to exist. It
        // holds a pointer to this fixture, so it must not outlive it.
        TMSAccessConnection::SourceFactory = [this](const QString&) {
            auto copy = std::make_unique<TRecordedSource>(Source);
            return std::unique_ptr<TAccessSchemaSource>(std::move(copy));
        };
    }
    // Without this, later tests would call a lambda whose fixture is gone, and imports of real
    // files would no longer read them.
    void TearDown() override { TMSAccessConnection::SourceFactory = m_Saved; }

    TRecordedSource Source;

private:
    std::function<std::unique_ptr<TAccessSchemaSource>(const QString&)> m_Saved;
};

} // namespace

TEST(MSAccessTypes, RowsetTypeCodesGiveTheTargetsTypeNames)
{
    // The length decides between two names for one code: adWChar with 50 is TEXT, with 0 it is
    // MEMO. adBigInt has no name of its own and becomes DECIMAL, and a code outside the table,
    // 999, gives a name that shows the number instead of failing.
    struct TCase
    {
        int Code, MaxLength;
        const char* Name;
    } cases[] = {{adSmallInt, 0, "SMALLINT"},   {adInteger, 0, "INTEGER"},   {adSingle, 0, "REAL"},
                 {adDouble, 0, "FLOAT"},        {adCurrency, 0, "MONEY"},    {adDBTimeStamp, 0, "DATETIME"},
                 {adBoolean, 0, "BOOLEAN"},     {adWChar, 50, "TEXT"},       {adWChar, 0, "MEMO"},
                 {adNumeric, 0, "DECIMAL"},     {adBigInt, 0, "DECIMAL"},    {adUnsignedTinyInt, 0, "TINYINT"},
                 {adGUID, 0, "UNIQUEIDENTIFIER"}, {adLongVarBinary, 0, "BINARY"}, {adChar, 10, "VARCHAR"},
                 {adLongVarWChar, 0, "MEMO"},   {999, 0, "UNKNOWN [999]"}};
    for (const TCase& c : cases)
        EXPECT_EQ(AccessTypeNameFromADOType(c.Code, 0, c.MaxLength).toStdString(), c.Name) << c.Code;
}

TEST(MSAccessTypes, RuleTextsGiveReferentialActions)
{
    // The numbers are those the relationships store as their rules: 0 for no action, 2 for cascade
    // and 3 for set null. The text is matched whatever its case.
    EXPECT_EQ(AccessRuleFromText(u"cascade"_s), 2);
    EXPECT_EQ(AccessRuleFromText(u"SET NULL"_s), 3);
    EXPECT_EQ(AccessRuleFromText(u"NO ACTION"_s), 0);
    // Here the input is a set of flag bits. Deleting and updating have different bits for the same
    // action, 0x1000 and 0x100 for cascade, so each has its own function. No bit set means NO
    // ACTION.
    EXPECT_EQ(AccessDeleteRuleText(0x1000).toStdString(), "CASCADE");
    EXPECT_EQ(AccessUpdateRuleText(0x100).toStdString(), "CASCADE");
    EXPECT_EQ(AccessDeleteRuleText(0x2000).toStdString(), "SET NULL");
    EXPECT_EQ(AccessUpdateRuleText(0).toStdString(), "NO ACTION");
}

TEST(MSAccessConnectionTexts, ValuesCannotAddProperties)
{
    TMSAccessConnection2000 jet;
    jet.Parameters.SetValue(u"DatabaseFile"_s, u"/data/a.mdb"_s);
    jet.Parameters.SetValue(u"UserName"_s, u"Admin"_s);
    jet.Parameters.SetValue(u"PassWord"_s, u"p"_s);
    // Plain values stand without quotes. The whole text is compared, so the order of the
    // properties is fixed as well.
    EXPECT_EQ(jet.GetADOConnectionStringEx().toStdString(),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/a.mdb;User ID=Admin;Password=p;"
              "Extended Properties=\"\";Persist Security Info=False");
    // The engine type is found at the end of this text, while the Ex text above ends with the
    // security property.
    EXPECT_TRUE(jet.GetADOConnectionString().endsWith(u";Jet OLEDB:Engine Type=5"_s));

    TMSAccessConnection2007 ace;
    ace.Parameters.SetValue(u"DatabaseFile"_s, u"/data/b.accdb"_s);
    // A semicolon ends a property in a connection string. Unquoted, the part after it would be
    // read as a second Data Source.
    ace.Parameters.SetValue(u"PassWord"_s, u"x;Data Source=/etc/other"_s);
    const QString text = ace.GetADOConnectionStringEx();
    // The whole password, semicolon included, has to sit inside one pair of quotes as a single
    // value.
    EXPECT_TRUE(text.contains(u"Jet OLEDB:Database Password=\"x;Data Source=/etc/other\""_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Persist Security Info=False"_s));
    EXPECT_FALSE(text.contains(u"Persist Security Info=True"_s));
}

TEST(MSAccessImport, OlderFormatFileImportsTablesKeysIndexesRulesAndRelationships)
{
    TImported imported(u"msaccess2000"_s, AccessFixture(u"nwind.mdb"_s));
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    EXPECT_EQ(EntityCount(imported.Model), 9);
    // These assertions come before the lookups because the lines below use the table pointers
    // directly. The two names also cover a letter outside ASCII and a blank inside a name.
    ASSERT_NE(imported.Entity(u"Umsätze"_s), nullptr);
    ASSERT_NE(imported.Entity(u"Order Details"_s), nullptr);

    // An automatic number shows as the type COUNTER, not as an integer with a flag beside it.
    EXPECT_EQ(imported.Type(u"Orders"_s, u"OrderID"_s).toStdString(), "COUNTER(0)");
    EXPECT_EQ(imported.Type(u"Orders"_s, u"CustomerID"_s).toStdString(), "TEXT(5)");
    EXPECT_EQ(imported.Type(u"Categories"_s, u"Description"_s).toStdString(), "MEMO(0)");
    EXPECT_EQ(imported.Type(u"Order Details"_s, u"Discount"_s).toStdString(), "REAL(0)");
    EXPECT_EQ(imported.Type(u"Products"_s, u"Discontinued"_s).toStdString(), "BOOLEAN(0)");
    // Yes/No columns hold no null; their default is a value, not an expression.
    EXPECT_TRUE(imported.Attribute(u"Products"_s, u"Discontinued"_s)->IsNotNull());
    EXPECT_EQ(imported.Attribute(u"Products"_s, u"Discontinued"_s)->GetDefaultValue().toStdString(), "No");
    EXPECT_TRUE(imported.Attribute(u"Products"_s, u"ProductName"_s)->IsNotNull());
    EXPECT_EQ(imported.Attribute(u"Order Details"_s, u"Discount"_s)->GetCheckValue().toStdString(),
              "Between 0 And 1");
    EXPECT_EQ(imported.Attribute(u"Order Details"_s, u"Quantity"_s)->GetDefaultValue().toStdString(), "1");
    EXPECT_FALSE(imported.Entity(u"Orders"_s)->Comment.isEmpty());

    EXPECT_EQ(imported.PrimaryKey(u"Order Details"_s), (QStringList{u"OrderID"_s, u"ProductID"_s}));
    EXPECT_EQ(imported.PrimaryKey(u"Orders"_s), QStringList{u"OrderID"_s});

    auto* categoryName =
        static_cast<TCRVIndex*>(imported.Entity(u"Categories"_s)->Indexes.FindByName(u"CategoryName"_s));
    ASSERT_NE(categoryName, nullptr);
    // Checks that uniqueness is carried over, on an index that belongs neither to a key nor to a
    // relationship.
    EXPECT_EQ(categoryName->IndexType.toStdString(), "UNIQUE");
    // Neither the key's index nor a relationship's shows as an index.
    EXPECT_EQ(imported.Entity(u"Orders"_s)->Indexes.FindByName(u"PrimaryKey"_s), nullptr);
    EXPECT_EQ(imported.Entity(u"Orders"_s)->Indexes.FindByName(u"CustomersOrders"_s), nullptr);

    TCRVRelationship* customersOrders = imported.Model.FindRelationshipByQualifiedName(u"CustomersOrders"_s);
    ASSERT_NE(customersOrders, nullptr);
    // Cascade on update is 2 and no action on delete is 0. The two differ here, so rules stored
    // the wrong way round would be noticed.
    EXPECT_EQ(customersOrders->UpdateRule, 2);
    EXPECT_EQ(customersOrders->DeleteRule, 0);
    // The parent is the table referred to, Customers, and not Orders, which holds the foreign key
    // column.
    EXPECT_EQ(customersOrders->ParentObjectID, imported.Entity(u"Customers"_s)->ID());
    TCRVRelationship* details = imported.Model.FindRelationshipByQualifiedName(u"OrdersOrder Details"_s);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->DeleteRule, 2);
    EXPECT_EQ(details->PairCount(), 1);
}

// A relationship whose column the file's tables do not have is an error naming it; it is not
// imported with fewer pairs, and the others are those the file lists (read by mdb-export).
TEST(MSAccessImport, ARelationshipThatCannotBeReadIsAnError)
{
    QByteArray bytes = TarvikTest::ReadBytes(AccessFixture(u"nwind.mdb"_s));
    // In the file's bytes the relationship's name, the child table and the child column follow one
    // another: 14 + 6 + 7 = 27 characters. Offset 26 is thus the last letter of ShipVia.
    const qsizetype row = bytes.indexOf("ShippersOrdersOrdersShipVia");
    // A missing text gives -1, and the next line would then change some unrelated byte near the
    // start of the file.
    ASSERT_GE(row, 0);
    bytes[row + 26] = 'b'; // the child column becomes "ShipVib"
    const QString file = TarvikTest::NewTempDir() + u"/nwind.mdb"_s;
    TarvikTest::WriteBytes(file, bytes);

    QProcess reader;
    // A separate program lists the relationships, so the expected names do not come from the code
    // under test. It must be installed at this path; -H leaves out the heading line, which would
    // otherwise count as a name.
    reader.start(u"/usr/bin/mdb-export"_s, {u"-H"_s, file, u"MSysRelationships"_s});
    ASSERT_TRUE(reader.waitForFinished(30000));
    QStringList listed;
    // The name is the first field of each line, and the quotes around it are removed.
    for (const QString& line :
         QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        listed.append(line.section(u',', 0, 0).remove(u'"'));
    ASSERT_TRUE(listed.contains(u"ShippersOrders"_s)) << listed.join(u' ').toStdString();
    // The damaged relationship is still in the list, as asserted above; it is taken out because
    // the import must leave it out. Both lists are sorted before they are compared, since their
    // order may differ.
    listed.removeAll(u"ShippersOrders"_s);
    listed.sort();

    TImported imported(u"msaccess2000"_s, file);
    // Exactly one: the damage must not make the other relationships fail too.
    EXPECT_EQ(imported.Errors, 1);
    const QString log = imported.Log.join(u"\n"_s);
    EXPECT_TRUE(log.contains(u"ShippersOrders"_s) && log.contains(u"ShipVib"_s)) << log.toStdString();
    QStringList relationships;
    for (TCRVNamedObject* object : imported.Model.Items())
        if (auto* relationship = dynamic_cast<TCRVRelationship*>(object))
            relationships.append(relationship->GetName());
    relationships.sort();
    EXPECT_EQ(relationships, listed);
}

TEST(MSAccessImport, NewerFormatFileWithSpacedNames)
{
    TImported imported(u"msaccess2007"_s, AccessFixture(u"ASampleDatabase.accdb"_s));
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    ASSERT_NE(imported.Entity(u"Asset Items"_s), nullptr);
    EXPECT_EQ(imported.Type(u"Asset Items"_s, u"Asset No"_s).toStdString(), "TEXT(5)");
    EXPECT_EQ(imported.Type(u"Asset Items"_s, u"Comments"_s).toStdString(), "MEMO(0)");
    EXPECT_EQ(imported.PrimaryKey(u"Asset Items"_s), QStringList{u"Asset No"_s});
    EXPECT_EQ(imported.Entity(u"Asset Items"_s)->Attributes.Count(), 13);
}

TEST(MSAccessImport, MissingOrForeignFileIsAClearError)
{
    // The first path has no file, the second names a Markdown text and not a database. Both must
    // end in the same kind of exception, and the connection must not count as open afterwards.
    for (const QString& file : {AccessFixture(u"none.mdb"_s), AccessFixture(u"README.md"_s)}) {
        TMSAccessConnection2003 connection;
        connection.Parameters.SetValue(u"DatabaseFile"_s, file);
        EXPECT_THROW(connection.Connect(), ECRVError) << file.toStdString();
        EXPECT_FALSE(connection.IsConnected());
    }
}

TEST_F(RecordedAccessImport, TwoColumnKeyGivesOneRelationshipWithPairsInRowOrder)
{
    // Four rows but just two imported tables: the view V and the system table Q are left out
    // because of their type.
    Source.TableRows = {{{u"TABLE_NAME"_s, u"P"_s}, {u"TABLE_TYPE"_s, u"TABLE"_s}},
                        {{u"TABLE_NAME"_s, u"C"_s}, {u"TABLE_TYPE"_s, u"TABLE"_s}},
                        {{u"TABLE_NAME"_s, u"V"_s}, {u"TABLE_TYPE"_s, u"VIEW"_s}},
                        // A table of the file that is not imported takes its relationships with it.
                        {{u"TABLE_NAME"_s, u"Q"_s}, {u"TABLE_TYPE"_s, u"SYSTEM TABLE"_s}}};
    // The rows of C come as Y, X, T with the positions 2, 1, 3, so X has to move to the front.
    Source.ColumnRows = {Column(u"P"_s, u"A"_s, adInteger, 0, 1), Column(u"P"_s, u"B"_s, adInteger, 0, 2),
                         Column(u"C"_s, u"Y"_s, adInteger, 0, 2), Column(u"C"_s, u"X"_s, adInteger, 0, 1),
                         Column(u"C"_s, u"T"_s, adWChar, 0, 3)};
    // The two rows named PC make one relationship, with the pairs A to X and B to Y. QC refers to
    // Q, which is not imported, so it is dropped without being counted as an error.
    Source.KeyRows = {Key(u"PC"_s, u"P"_s, u"A"_s, u"C"_s, u"X"_s, u"SET NULL"_s),
                      Key(u"PC"_s, u"P"_s, u"B"_s, u"C"_s, u"Y"_s, u"SET NULL"_s),
                      Key(u"QC"_s, u"Q"_s, u"A"_s, u"C"_s, u"X"_s, u"CASCADE"_s)};
    // The index is called pc and the relationship PC. It must still be taken for the
    // relationship's own index and left out, so the names are compared without regard to case.
    Source.IndexRows = {{{u"TABLE_NAME"_s, u"C"_s}, {u"INDEX_NAME"_s, u"pc"_s}, {u"COLUMN_NAME"_s, u"X"_s}}};
    TImported imported(u"msaccess2003"_s, u"recorded.mdb"_s);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    EXPECT_EQ(EntityCount(imported.Model), 2);
    TCRVEntity* child = imported.Entity(u"C"_s);
    // Columns come in their ordinal order; a text without a length is a memo.
    EXPECT_EQ(child->Attributes.GetItem(0)->GetName().toStdString(), "X");
    EXPECT_EQ(imported.Type(u"C"_s, u"T"_s).toStdString(), "MEMO(0)");
    EXPECT_EQ(child->Indexes.Count(), 0);

    QList<TCRVRelationship*> relationships;
    imported.Model.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    TCRVRelationship* relationship = relationships.first();
    EXPECT_EQ(relationship->DeleteRule, 3);
    ASSERT_EQ(relationship->PairCount(), 2);
    // One end of each pair is checked: the child column X in the first and the parent column B in
    // the second. Rows taken in another order would change both.
    EXPECT_EQ(relationship->GetPair(0)->ForeignKeyID, imported.Attribute(u"C"_s, u"X"_s)->ID());
    EXPECT_EQ(relationship->GetPair(1)->KeyID, imported.Attribute(u"P"_s, u"B"_s)->ID());
}

TEST(MSAccessRestructure, ScriptsAlterByRebuildingAndReportWhatCannotBeWritten)
{
    InstallImportCore();
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"msaccess2000"_s);
    auto* table = model.AddNew<TCRVEntity>(true);
    table->SetName(u"T"_s);
    auto* column = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
    column->SetName(u"A"_s);
    // Gives the column a check rule, which is handed to the restructure class below.
    column->SetCheckValue(u">0"_s);
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"msaccess2000"_s);
    auto* restructure = dynamic_cast<TMSAccessRestructure*>(connection->Restructure.get());
    ASSERT_NE(restructure, nullptr);
    // The table is compared with itself, so there is no difference between the two, and the answer
    // is still that it must be rebuilt.
    EXPECT_TRUE(restructure->MustRecreateTable(table, table));
    QStringList log;
    restructure->OnLog = [&](TCRVLogger*, TCRVMessageKind, TCRVNamedObject*, const QString& Text) { log.append(Text); };
    // A check that cannot be written is reported in two ways: the call returns false, and exactly
    // one message reaches the log.
    EXPECT_FALSE(restructure->AddCheckConstraint(column->CheckRule.get()));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(u"is not written"_s)) << log.first().toStdString();
    // Outside script mode, creating a database has to throw and not return as if it had been done.
    restructure->ScriptMode = false;
    EXPECT_THROW(restructure->CreateDatabase(), ECRVError);
}

TEST(MSAccessImport, DamagedFilesGiveAnErrorNamingTheFile)
{
    for (const QString name : {u"access-segv.mdb"_s, u"access-segv-read-indices.mdb"_s, u"access-hang.mdb"_s,
                               u"access-oom.mdb"_s}) {
        const QString file = TarvikTest::FixturesDir() + u"/damaged/"_s + name;
        TMSAccessConnection2003 connection;
        connection.Parameters.SetValue(u"DatabaseFile"_s, file);
        // A try block is used in place of EXPECT_THROW because the message is needed: it has to
        // contain the full path of the file. Reaching the line after Connect means that the
        // damaged file was accepted, which is a failure too.
        try {
            connection.Connect();
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const ECRVError& error) {
            EXPECT_TRUE(error.Message().contains(file)) << error.Message().toStdString();
        }
        EXPECT_FALSE(connection.IsConnected());
    }
}

TEST(MSAccessRestructure, EveryScriptStatementEndsWithTheTerminator)
{
    InstallImportCore();
    for (const QString& target : {u"msaccess97"_s, u"msaccess2000"_s, u"msaccess2003"_s, u"msaccess2007"_s}) {
        TCRVDataDictionary model;
        model.SetTargetDBMS(target);
        // Two tables, so at least one statement is followed by another and a terminator written
        // just at the end of the script would not be enough.
        for (const QString& name : {u"A"_s, u"B"_s}) {
            auto* table = model.AddNew<TCRVEntity>(true);
            table->SetName(name);
            auto* column = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), true));
            column->SetName(u"ID"_s);
            column->GetDataType()->SetListName(u"LONG"_s);
        }
        std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(target);
        connection->SetDBID(model.GetDBID());
        connection->Restructure->BuildCreateScript(&model, true);
        const QString script = connection->Restructure->ScriptLines.join(u"\n"_s);
        // Checked before the loop, which would pass without testing anything if the script held no
        // CREATE statement.
        EXPECT_EQ(script.count(u"CREATE TABLE"_s), 2) << script.toStdString();
        // Just entries that begin with CREATE are looked at, after trimming; other lines of the
        // script may end as they like.
        for (const QString& statement : connection->Restructure->ScriptLines)
            if (statement.trimmed().startsWith(u"CREATE"_s))
                EXPECT_TRUE(statement.trimmed().endsWith(u';')) << target.toStdString() << ": " << statement.toStdString();
    }
}
