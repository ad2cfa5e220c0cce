// The create script of a model imported from a create script runs on the real database systems
// and makes the tables of the first model.

#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "ddl/zGenerateDatabase.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zStringUtils.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlRunResult;
using TarvikTest::SqlSystem;

namespace {

using GeneratedScript::CreateScript;

struct TImportTarget
{
    SqlSystem System;
    const char* Target;
};

class ImportedScripts : public ::testing::TestWithParam<TImportTarget>
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

TEST_P(ImportedScripts, TheScriptOfTheImportedModelRuns)
{
    TRichModel rich(QString::fromLatin1(GetParam().Target), true);
    // Code is written in one system's language: tables, keys, indexes, views, domains and
    // sequences are what this proves.
    for (TCRVNamedObject* object : QList<TCRVNamedObject*>{rich.Totals, rich.KeepOrders})
        rich.Model.DeleteObject(object);
    rich.Orders->Triggers.DeleteObject(rich.Rate);
    if (!rich.Model.DatabaseSettings->enabledomains) {
        static_cast<TCRVAttribute*>(rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
        rich.Model.DeleteObject(rich.Money);
    }
    rich.Model.AdaptToTarget();

    GenerateTest::TGenerationFolders folders;
    const QString file = CreateScript(rich.Model, folders.Folder);
    ASSERT_FALSE(file.isEmpty());
    TCRVDataDictionary imported;
    imported.SetTargetDBMS(rich.Model.GetDBID());
    // The generation writes its folders' logs; the imported model is written as a new project.
    QStringList log;
    EXPECT_EQ(ImportSQLFileIntoModel(&imported, nullptr, file, nullptr, &log), 0)
        << log.join(u"\n"_s).toStdString();
    GenerateTest::TGenerationFolders again;
    const QString second = CreateScript(imported, again.Folder);
    ASSERT_FALSE(second.isEmpty());

    ScratchDatabase db(GetParam().System);
    const SqlRunResult created = db.RunScriptFile(second);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n"
                              << QString::fromUtf8(TarvikTest::ReadBytes(second)).toStdString();
    QList<TCRVEntity*> entities;
    rich.Model.GetEntities(entities);
    ASSERT_EQ(entities.size(), 4);
    for (TCRVEntity* entity : entities) {
        const QStringList rows = db.Query(u"SELECT COUNT(*) FROM "_s + entity->GetName() + u";"_s);
        EXPECT_EQ(rows, QStringList{u"0"_s}) << entity->GetName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ImportedScripts,
                         ::testing::Values(TImportTarget{SqlSystem::SQLite, "sqlite"},
                                           TImportTarget{SqlSystem::PostgreSQL, "postgresql9"},
                                           TImportTarget{SqlSystem::MariaDB, "mysql5"},
                                           TImportTarget{SqlSystem::Firebird, "firebird15"}),
                         [](const ::testing::TestParamInfo<TImportTarget>& Info) {
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target;
                         });
