/*
 * Checks the data set layer over Qt SQL, from finding parameter markers in a statement to binding
 * values, running it and reading rows back. A native connection wraps one Qt connection that is
 * registered on first use, and data sets borrow it by pointer. Assigning SQL rebuilds the
 * parameter list, values are then set by name, and ExecSQL or Open sends the statement. The
 * fixture gives each test a database file with one table, and failures are expected as ECRVError.
 */
#include "ddl/zDBDataSet.h"

#include "foundation/zErrors.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace {

// Names are kept in the order and number in which the markers occur, so an extra or missing marker
// shows up in the comparison.
QStringList MarkerNames(const QString& SQL)
{
    QStringList names;
    for (const TDBParamMarker& marker : FindParamMarkers(SQL))
        names.append(marker.Name);
    return names;
}

// A fresh SQLite database file with one table.
class SqliteDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Connection = std::make_unique<TDBSqlNativeConnection>(S("QSQLITE"));
        // QSqlDatabase is a handle to a shared connection, so the file name set on this copy
        // reaches the connection that Open uses. The name must be set before Open.
        QSqlDatabase database = m_Connection->Database();
        database.setDatabaseName(TarvikTest::NewTempDir() + S("/data.db"));
        m_Connection->Open();
        Exec(S("CREATE TABLE t (id INTEGER, name TEXT, data BLOB)"));
    }
    // Data sets local to a test body are destroyed before TearDown runs, so none of them still
    // points to the connection freed here.
    void TearDown() override { m_Connection.reset(); }

    void Exec(const QString& SQL)
    {
        TDBSqlDataSet dataSet(m_Connection.get());
        dataSet.SQL = QStringList{SQL};
        dataSet.ExecSQL();
    }

    std::unique_ptr<TDBSqlNativeConnection> m_Connection;
};

} // namespace

TEST(DataSet, ParamMarkers)
{
    EXPECT_EQ(MarkerNames(S("INSERT INTO t VALUES (:id, :Unit_DS_Price, :\"a b\", :$x)")),
              QStringList({S("id"), S("Unit_DS_Price"), S("\"a b\""), S("$x")}));
    // Literals, quoted names, comments, casts and assignments hold no markers.
    EXPECT_EQ(MarkerNames(
                  S("SELECT ':no', \"a:b\", [c:d], x::text, y := 1 -- :no\n/* :no */ FROM t WHERE a = :yes")),
              QStringList({S("yes")}));
    const auto markers = FindParamMarkers(S("a=:p1"));
    ASSERT_EQ(markers.size(), 1u);
    // Start counts from zero and points at the colon, and Length includes it: in "a=:p1" the
    // marker ":p1" starts at 2 and is 3 long.
    EXPECT_EQ(markers[0].Start, 2);
    EXPECT_EQ(markers[0].Length, 3);
}

TEST(DataSet, UnknownClientIsRefused)
{
    // The name is checked in the constructor, even though the Qt connection itself is only made
    // later, when first used.
    EXPECT_THROW(TDBSqlNativeConnection(S("QNOSUCHDRIVER")), ECRVError);
}

// A connection made and never used (a script generation's) loads no driver and leaves nothing
// in Qt's list of connections; one that was used is taken off that list when freed.
TEST(DataSet, ConnectionIsMadeWhenFirstUsed)
{
    const QStringList before = QSqlDatabase::connectionNames();
    {
        TDBSqlNativeConnection unused(S("QSQLITE"));
        TDBSqlDataSet dataSet(&unused);
        EXPECT_FALSE(unused.IsOpen());
        // Closing something never used must not create the Qt connection just to close it, so the
        // list is compared after both calls.
        unused.Close();
        dataSet.Close();
        EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    {
        TDBSqlNativeConnection used(S("QSQLITE"));
        // Calling Database() is what registers the connection in Qt's list; Open is not needed for
        // that.
        EXPECT_EQ(used.Database().driverName(), S("QSQLITE"));
        EXPECT_TRUE(QSqlDatabase::connectionNames().contains(used.ConnectionName()));
        used.Database().setDatabaseName(S(":memory:"));
        used.Open();
        EXPECT_TRUE(used.IsOpen());
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

TEST_F(SqliteDataSet, ParametersBindByNameEveryTimeTheyOccur)
{
    TDBSqlDataSet insert(m_Connection.get());
    insert.SQL = QStringList{S("INSERT INTO t VALUES (:id, :\"the name\", :data)")};
    ASSERT_EQ(insert.Params().size(), 3u);
    // Lookup ignores case, so "ID" finds :id. A quoted marker keeps its quotes as part of its name
    // and is looked up with them.
    insert.FindParam(S("ID"))->Value = 7;
    insert.FindParam(S("\"the name\""))->Value = S("seven; 'quoted'");
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    insert.FindParam(S("data"))->Value = QByteArray("\x00\x01\x02", 3);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);
    // A changed text keeps the values of the names it still has.
    insert.SQL = QStringList{S("INSERT INTO t (id, name) VALUES (:id + 1, :id)")};
    ASSERT_EQ(insert.Params().size(), 1u);
    EXPECT_EQ(insert.FindParam(S("id"))->Value.toInt(), 7);
    insert.ExecSQL();

    TDBSqlDataSet select(m_Connection.get());
    select.SQL = QStringList{S("SELECT id, name, data FROM t ORDER BY id")};
    select.Open();
    ASSERT_TRUE(select.Active());
    ASSERT_EQ(select.FieldCount(), 3);
    // The field is fetched once and read again after Next, so it must follow the current row and
    // not keep the first value.
    TDBField* name = select.FindField(S("NAME"));
    ASSERT_NE(name, nullptr);
    ASSERT_FALSE(select.Eof());
    EXPECT_EQ(select.FindField(S("id"))->Value().toInt(), 7);
    EXPECT_EQ(name->AsText(), S("seven; 'quoted'"));
    EXPECT_EQ(select.FindField(S("data"))->Value().toByteArray(), QByteArray("\x00\x01\x02", 3));
    select.Next();
    ASSERT_FALSE(select.Eof());
    EXPECT_EQ(select.FindField(S("id"))->Value().toInt(), 8);
    EXPECT_EQ(name->AsText(), S("7"));
    EXPECT_TRUE(select.FindField(S("data"))->IsNull());
    EXPECT_TRUE(select.FindField(S("data"))->AsText().isEmpty());
    select.Next();
    EXPECT_TRUE(select.Eof());
    select.First();
    EXPECT_EQ(select.FindField(S("id"))->Value().toInt(), 7);
    EXPECT_EQ(select.FindField(S("missing")), nullptr);
    // Fields of an open result are read-only, and setting one throws.
    EXPECT_THROW(name->SetValue(S("x")), ECRVError);
    select.Close();
    EXPECT_FALSE(select.Active());
    EXPECT_EQ(select.FieldCount(), 0);
}

TEST_F(SqliteDataSet, FilesAndErrors)
{
    const QString folder = TarvikTest::NewTempDir();
    // The byte 0xff is not valid UTF-8 and the zero would end a C string, so the output matches
    // only if nothing on the way treats the data as text.
    TarvikTest::WriteBytes(folder + S("/in.bin"), QByteArray("\xff\x00z", 3));
    TDBSqlDataSet insert(m_Connection.get());
    insert.SQL = QStringList{S("INSERT INTO t (id, data) VALUES (1, :data)")};
    insert.Params().front()->LoadFromFile(folder + S("/in.bin"), ftBlob);
    insert.ExecSQL();

    TDBSqlDataSet select(m_Connection.get());
    select.SQL = QStringList{S("SELECT data, id FROM t")};
    select.Open();
    select.FindField(S("data"))->SaveToFile(folder + S("/out.bin"));
    EXPECT_EQ(TarvikTest::ReadBytes(folder + S("/out.bin")), QByteArray("\xff\x00z", 3));

    TDBSqlDataSet bad(m_Connection.get());
    bad.SQL = QStringList{S("SELECT x FROM nowhere")};
    // Assigning the faulty text raises nothing; the error comes from Open, and its message has to
    // name the missing table.
    try {
        bad.Open();
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_TRUE(e.Message().contains(S("nowhere"))) << e.Message().toStdString();
    }
    // A data set may be created and given SQL without a connection; only opening it is refused.
    TDBSqlDataSet unbound(nullptr);
    unbound.SQL = QStringList{S("SELECT 1")};
    EXPECT_THROW(unbound.Open(), ECRVError);
}
