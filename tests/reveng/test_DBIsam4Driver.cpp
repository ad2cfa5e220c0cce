/*
 * Shows how far the DBISAM driver goes: it lists the tables of a folder by their files, but an
 * import from there throws and leaves the model empty. The value conversions and type names are
 * tested without a connection.
 */
#include "reveng/zDBIsam4Driver.h"

#include "reveng/zImportDatabase.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"

#include "model/zDataDictionary.h"

#include "foundation/zSettingsList.h"

#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DBISAM4Driver, FolderIsListedButItsTablesAreReportedAsUnreadable)
{
    InstallImportCore();
    const QString folder = TarvikTest::NewTempDir();
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"DBISAM4Driver.DLL"_s);
    connection->Parameters.SetValue(u"DatabaseDirectory"_s, folder);
    // The same object answers differently once a .dat file is in the folder, so the state is
    // looked up at each call.
    EXPECT_FALSE(connection->IsConnected());
    QFile table(folder + u"/customer.dat"_s);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.close();
    EXPECT_TRUE(connection->IsConnected());
    QStringList names;
    connection->GetTableNames(names, false);
    EXPECT_EQ(names, QStringList{u"customer"_s});

    TCRVDataDictionary model;
    model.SetTargetDBMS(u"dbisam4"_s);
    TCRVSettingsList parameters;
    parameters.SetValue(u"DATABASEDIRECTORY"_s, folder);
    EXPECT_ANY_THROW(ImportDatabaseIntoModel(&model, parameters, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(model.Count(), 0);
}

TEST(DBISAM4Driver, EmptyTextsTravelAsTheEngineToken)
{
    TDBISAM4Query query(nullptr);
    TDBParam param;
    // An empty text is stored as a token and turned back on reading, while "x" passes unchanged.
    query.SetParamValue(&param, QString());
    EXPECT_EQ(param.Value.toString().toStdString(), "`~~`");
    EXPECT_TRUE(query.GetParamValue(&param).toString().isEmpty());
    query.SetParamValue(&param, u"x"_s);
    EXPECT_EQ(query.GetParamValue(&param).toString().toStdString(), "x");
    EXPECT_EQ(DBISAMTypeName(14).toStdString(), "AUTOINC");
    // A number without a type of its own falls back to VARCHAR.
    EXPECT_EQ(DBISAMTypeName(99).toStdString(), "VARCHAR");
}
