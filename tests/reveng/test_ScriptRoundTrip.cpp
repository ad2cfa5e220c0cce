#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"
#include "reveng/zSQLiteDriver.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zStringUtils.h"

#include "tests/ddl/RichModel.h"
#include "tests/reveng/ModelDescription.h"
#include "tests/reveng/SQLiteImport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using ModelDescription::Describe;

struct TRoundTrip
{
    QString Script;
    QStringList Log;
    int Errors = 0;
    QStringList Before;
    QStringList After;
};

TRoundTrip RoundTrip(TCRVDataDictionary& Model)
{
    TRoundTrip result;
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(Model.DatabaseSettings->drivername);
    connection->SetDBID(Model.GetDBID());
    connection->Restructure->BuildCreateScript(&Model, true);
    result.Script = connection->Restructure->ScriptLines.join(CRLF);
    const QString file = TarvikTest::NewTempDir() + u"/create.sql"_s;
    TarvikTest::WriteBytes(file, result.Script.toUtf8());
    TCRVDataDictionary imported;
    imported.SetTargetDBMS(Model.GetDBID());
    // The script holds the model's names as they are, not in the target's naming case, as a
    // target without one writes them: the import takes them so.
    imported.DatabaseSettings->internaltextformat = ncMixedCase;
    result.Errors = ImportSQLFileIntoModel(&imported, nullptr, file, nullptr, &result.Log);
    result.Before = Describe(Model);
    result.After = Describe(imported);
    return result;
}

} // namespace

class ScriptRoundTrip : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    }
};

TEST_P(ScriptRoundTrip, TheCreateScriptImportsIntoTheSameModel)
{
    TRichModel rich(QString::fromUtf8(GetParam()), true);
    if (!rich.Model.DatabaseSettings->enabledomains) {
        // Without domains the column keeps the domain's type as its own.
        static_cast<TCRVAttribute*>(rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
        rich.Model.DeleteObject(rich.Money);
    }
    // A rule is read into the importer's rule list only, to be bound to columns: it is no object.
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    // The target's own check first: what it cannot hold is not generated.
    rich.Model.AdaptToTarget();
    const TRoundTrip trip = RoundTrip(rich.Model);
    EXPECT_EQ(trip.Errors, 0) << trip.Log.join(u"\n"_s).toStdString() << "\n" << trip.Script.toStdString();
    EXPECT_EQ(trip.After.join(u"\n"_s).toStdString(), trip.Before.join(u"\n"_s).toStdString())
        << trip.Script.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, ScriptRoundTrip,
                         ::testing::Values("sqlite", "postgresql9", "mysql5", "firebird15", "oracle10",
                                           "mssqlserver2008"));

// The rich model generated into an SQLite database by the driver, then imported from it.
TEST_F(ScriptRoundTrip, TheSQLiteDatabaseOfTheCreateScriptImportsIntoTheSameModel)
{
    TRichModel rich(u"sqlite"_s, true);
    static_cast<TCRVAttribute*>(rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
    rich.Model.DeleteObject(rich.Money);
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    rich.Model.AdaptToTarget();

    const QString file = TarvikTest::NewTempDir() + u"/rich.sqlite"_s;
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"sqlite"_s);
    connection->SetDBID(u"sqlite"_s);
    connection->Parameters.SetValue(u"DATABASEFILE"_s, file);
    ASSERT_TRUE(connection->Restructure->BuildCreateScript(&rich.Model, false))
        << connection->Restructure->Lines.join(u"\n"_s).toStdString();

    TCRVDataDictionary imported;
    QStringList log;
    EXPECT_EQ(ImportSQLiteDatabase(imported, file, log), 0) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(Describe(imported).join(u"\n"_s).toStdString(),
              Describe(rich.Model).join(u"\n"_s).toStdString())
        << log.join(u"\n"_s).toStdString();
}

// A quote, a blank, a reserved word and letters beyond ASCII in the names of a table, its
// columns, its key, its index and its foreign key.
TEST_P(ScriptRoundTrip, HostileNamesSurvive)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(QString::fromUtf8(GetParam()));
    ModelDescription::AddHostileNames(model);
    model.SelectAllObjectsDeep();

    const TRoundTrip trip = RoundTrip(model);
    EXPECT_EQ(trip.Errors, 0) << trip.Log.join(u"\n"_s).toStdString() << "\n" << trip.Script.toStdString();
    EXPECT_EQ(trip.After.join(u"\n"_s).toStdString(), trip.Before.join(u"\n"_s).toStdString())
        << trip.Script.toStdString();
}
