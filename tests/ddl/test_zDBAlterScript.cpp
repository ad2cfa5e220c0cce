#include "compare/zDifferences.h"
#include "ddl/zDBRestructure.h"

#include "model/zDefinitionFiles.h"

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

class TSqliteDatabase
{
public:
    explicit TSqliteDatabase(const QString& File)
    {
        Connection.SetDBID(S("sqlite"));
        Connection.Parameters.SetValue(S("DATABASEFILE"), File);
        Connection.Restructure = std::make_unique<TRebuildingRestructure>(&Connection);
    }
    TSqliteTestConnection Connection;

    // The values of the column "v" of every row.
    QStringList Rows(const QString& Sql)
    {
        QStringList rows;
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
            const QString table = object.mid(6);
            for (const QString& c :
                 Rows(S("SELECT name || '|' || type || '|' || \"notnull\" || '|' || ifnull(dflt_value, '') "
                        "|| '|' || pk AS v FROM pragma_table_info('%1') ORDER BY cid")
                          .arg(table)))
                lines.append(S("  column ") + c);
            for (const QString& f : Rows(S("SELECT \"table\" || '|' || \"from\" || '|' || ifnull(\"to\", '') "
                                           "AS v FROM pragma_foreign_key_list('%1') ORDER BY 1")
                                             .arg(table)))
                lines.append(S("  fk ") + f);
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
    void SetUp() override { SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions")); }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

TEST_F(SqliteAlter, VersionOneAlteredToVersionTwoEqualsAFreshCreateAndKeepsItsRows)
{
    TRichModel v1(S("sqlite"), false);
    TCRVDataDictionary v2;
    v2.Assign(v1.Model);
    TModelVersion2::Apply(v2, false);
    const QString folder = TarvikTest::NewTempDir();

    TSqliteDatabase altered(folder + S("/altered.db"));
    {
        TCRVDataDictionary model;
        model.Assign(v1.Model);
        ASSERT_TRUE(altered.Connection.Restructure->BuildCreateScript(&model, false))
            << altered.Connection.Restructure->Lines.join(S("\n")).toStdString();
    }
    altered.Connection.Connect();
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
    EXPECT_EQ(altered.Rows(S("SELECT CustomerId || '|' || Name || '|' || EmailAddress || '|' || Rating AS v "
                             "FROM Customer ORDER BY CustomerId")),
              QStringList({S("1|Ann|a@x|4"), S("2|Bob|b@x|4")})); // the order's trigger counted Ann up
    EXPECT_EQ(altered.Rows(S("SELECT OrderId || '|' || OrderDate || '|' || Total AS v FROM Orders")),
              QStringList({S("10|2024-01-02|1500")}));
    EXPECT_EQ(altered.Rows(S("SELECT LineNo || '|' || Quantity AS v FROM OrderItem")),
              QStringList({S("1|5")}));
    EXPECT_EQ(altered.Rows(S("SELECT count(*) AS v FROM V_BigOrders")), QStringList({S("1")}));
}
