/*
 * Checks the query class that lets callers use model names, with spaces or delimiters, for
 * parameters and fields. MakeParamName encodes a name into a form a marker can have; the statement
 * builders write such markers, and ParamByName finds them again from the plain name. The plain
 * tests use a query without a connection, since names, type mapping and statement texts need no
 * database. The fixture tests run the whole path on SQLite: set the SQL, fill parameters, execute,
 * open, read fields and close.
 */
#include "ddl/zDBQuery.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A query on an SQLite file, the connection on a target whose delimiters are "[" and "]".
class SqliteQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
        // The folder has to be set first, because SetDBID loads the target's definition from it.
        // SQLite also accepts names in square brackets, so the table below can be created with
        // them.
        Connection.SetDBID(S("mssqlserver2008"));
        Connection.Parameters.SetValue(S("DATABASEFILE"), TarvikTest::NewTempDir() + S("/query.db"));
        Connection.Connect();
        Connection.ExecuteSQL(S("CREATE TABLE t ([Unit Price] NUMERIC, note TEXT, data BLOB)"));
        Query = Connection.CreateQuery();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }

    // GetSQL returns a pointer to the query's own text, so assigning through it replaces the
    // statement.
    void SetSQL(const QString& Text) { *Query->GetSQL() = QStringList{Text}; }

    TSqliteTestConnection Connection;
    std::unique_ptr<TDBQuery> Query;
};

} // namespace

TEST(Query, ParamNamesOfModelNames)
{
    // Each special character is replaced separately: the space gives _DS_ and the opening bracket
    // _DHO_, so " (" becomes _DS__DHO_ with two underscores in the middle. Letters stay as they
    // are.
    EXPECT_EQ(TDBQuery::MakeParamName(S("Unit Price (net)")), S("Unit_DS_Price_DS__DHO_net_DHC_"));
    EXPECT_EQ(TDBQuery::MakeParamName(S("a-b+c")), S("a_DM_b_DP_c"));

    TDBQuery base(nullptr);
    EXPECT_EQ(base.GetSQL(), nullptr);
    EXPECT_EQ(base.ParamByName(S("x")), nullptr);
    EXPECT_EQ(base.GetParamCount(), 0);
    EXPECT_EQ(base.FieldByName(S("x")), nullptr);
    // Eof is true without a result, so a loop that runs until Eof ends at once. The other lookups
    // give null or zero.
    EXPECT_TRUE(base.Eof());
    EXPECT_EQ(base.DriverQueryText, S("`~~`"));
    // Setting a parameter that does not exist is ignored and must not throw.
    base.SetParamByName(S("x"), 1);
}

TEST(Query, LargeObjectTypes)
{
    TCRVAttribute attribute(nullptr);
    TDBQuery query(nullptr);
    // Type names are matched without regard to case. TEXT is not treated as a large object
    // although CLOB is, and a null attribute is answered with ftUnknown.
    const std::pair<const char*, TDBFieldType> types[] = {
        {"BLOB", ftBlob}, {"longblob", ftBlob}, {"bytea", ftBlob},   {"Image", ftBlob},     {"XML", ftBlob},
        {"CLOB", ftMemo}, {"nclob", ftMemo},    {"TEXT", ftUnknown}, {"VARCHAR", ftUnknown}};
    for (const auto& [type, code] : types) {
        attribute.GetDataType()->DataType = S(type);
        EXPECT_EQ(query.GetBlobFieldType(&attribute), code) << type;
    }
    EXPECT_EQ(query.GetBlobFieldType(nullptr), ftUnknown);
}

TEST(Query, StatementsOfOneTable)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
    TCRVDataDictionary model;
    // The target supplies the square brackets that the expected statements have around each name.
    model.SetTargetDBMS(S("mssqlserver2008"));
    auto* orders = model.AddNew<TCRVEntity>();
    orders->SetName(S("Orders"));
    TDBAttributeList columns;
    for (const char* name : {"Id", "Unit Price", "A", "B"}) {
        auto* attribute =
            static_cast<TCRVAttribute*>(orders->AddChildObject(ClassOf<TCRVAttribute>(), false));
        attribute->SetName(S(name));
        columns.append(attribute);
    }
    TDBQuery query(nullptr);
    EXPECT_EQ(query.BuildInsertStatement(orders, columns.mid(0, 2)),
              S("INSERT INTO [Orders] ([Id],[Unit Price]) VALUES (:Id,:Unit_DS_Price)"));
    EXPECT_EQ(
        query.BuildUpdateStatement(orders, columns.mid(0, 2), {columns[3]}, columns.mid(2, 2)),
        S("UPDATE [Orders] SET [Id] = :Id,[Unit Price] = :Unit_DS_Price WHERE [A] = :A AND [B] IS NULL"));
    EXPECT_EQ(query.BuildDeleteStatement(orders, {}, {columns[0]}),
              S("DELETE FROM [Orders] WHERE [Id] = :Id"));
    EXPECT_EQ(query.BuildDeleteStatement(orders, {}, {}), S("DELETE FROM [Orders] WHERE "));
    // Once a schema is set, it is delimited separately and put before the table name.
    orders->Schema = S("dbo");
    EXPECT_EQ(query.BuildDeleteStatement(orders, {}, {columns[0]}),
              S("DELETE FROM [dbo].[Orders] WHERE [Id] = :Id"));
    SetDefinitionsFolder(QString());
}

TEST_F(SqliteQuery, ParametersByModelName)
{
    // The marker is both encoded and quoted, as a statement text may have it. ParamByName still
    // finds it from "Unit Price", while GetParamName returns it with its quotes.
    SetSQL(S("INSERT INTO t VALUES (:\"Unit_DS_Price\", :note, :data)"));
    ASSERT_EQ(Query->GetParamCount(), 3);
    EXPECT_EQ(Query->GetParamName(0), S("\"Unit_DS_Price\""));
    // Valid indexes are 0 to 2 here; one past the end gives null instead of failing.
    EXPECT_EQ(Query->GetParam(3), nullptr);
    TDBParam* price = Query->ParamByName(S("Unit Price"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price, Query->GetParam(0));
    EXPECT_EQ(Query->ParamByName(S("[note]")), Query->GetParam(1));
    EXPECT_EQ(Query->ParamByName(S("missing")), nullptr);
    Query->SetParamValue(price, 9.5);
    Query->SetParamByName(S("note"), S("n"));
    EXPECT_EQ(Query->GetParamValue(price).toDouble(), 9.5);

    const QString folder = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(folder + S("/in.bin"), QByteArray("\x01\x02", 2));
    // Loading from a file sets the parameter's type as well as its value.
    Query->LoadParamFromFile(S("data"), folder + S("/in.bin"), ftBlob);
    EXPECT_EQ(Query->ParamByName(S("data"))->DataType, ftBlob);
    Query->ExecSQL();
    EXPECT_EQ(Query->GetRowsAffected(), 1);
    // Only the values are cleared. The parameters stay, so the pointer taken earlier can still be
    // read.
    Query->ClearParamValues();
    EXPECT_TRUE(Query->GetParamValue(price).isNull());

    SetSQL(S("SELECT * FROM t"));
    Query->Open();
    ASSERT_FALSE(Query->Eof());
    TDBField* field = Query->FieldByName(S("Unit Price"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Query->GetFieldValue(field).toDouble(), 9.5);
    // Delimiters and case are ignored for fields too, so both spellings lead to the same object.
    EXPECT_EQ(Query->FieldByName(S("[NOTE]")), Query->FieldByName(S("note")));
    EXPECT_EQ(Query->GetFields().size(), 3);
    Query->SaveFieldToFile(Query->FieldByName(S("note")), folder + S("/note.txt"));
    // The text is written without a line end or any other extra byte.
    EXPECT_EQ(TarvikTest::ReadBytes(folder + S("/note.txt")), QByteArray("n"));
    Query->SaveFieldToFile(Query->FieldByName(S("data")), folder + S("/data.bin"));
    EXPECT_EQ(TarvikTest::ReadBytes(folder + S("/data.bin")), QByteArray("\x01\x02", 2));
    // A null field, such as a failed lookup returns, must not even create an empty file.
    Query->SaveFieldToFile(nullptr, folder + S("/none.txt"));
    EXPECT_FALSE(QFileInfo::exists(folder + S("/none.txt")));
    Query->First();
    EXPECT_FALSE(Query->Eof());
    Query->Close();
    EXPECT_TRUE(Query->Eof());
}

// A name found in one statement's fields is looked up again in the next statement's.
TEST_F(SqliteQuery, FieldsByNameFollowTheOpenStatement)
{
    // One string object serves all three statements, so a lookup remembered from an earlier result
    // would show up as a wrong field.
    const QString note = S("note");
    SetSQL(S("SELECT 'first' AS note, 1 AS a"));
    Query->Open();
    ASSERT_NE(Query->FieldByName(note), nullptr);
    EXPECT_EQ(Query->FieldText(note), S("first"));
    EXPECT_EQ(Query->FieldText(S("A")), S("1"));
    Query->Close();

    SetSQL(S("SELECT 2 AS b, 'second' AS NOTE"));
    Query->Open();
    // The column has moved from position 0 to 1 and changed its case, and the lookup has to find
    // it at its new place.
    EXPECT_EQ(Query->FieldByName(note), Query->GetFields().at(1));
    EXPECT_EQ(Query->FieldText(note), S("second"));
    EXPECT_EQ(Query->FieldByName(S("a")), nullptr);
    EXPECT_EQ(Query->FieldText(S("[b]")), S("2"));
    Query->Close();

    SetSQL(S("SELECT 3 AS a"));
    Query->Open();
    // No column of this name is left, so the answer must be null and not a field of the closed
    // result. Column a, missing from the second statement, is found again.
    EXPECT_EQ(Query->FieldByName(note), nullptr);
    EXPECT_EQ(Query->FieldText(S("A")), S("3"));
}
