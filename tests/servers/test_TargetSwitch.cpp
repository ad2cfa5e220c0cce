// The sample project switched from one target family to the next: its types are converted by
// the conversion rules, and the converted project's create script runs on that family's server
// and its drop script leaves the database empty.
#include "ddl/zGenerateDatabase.h"

#include "foundation/zGlobals.h"
#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::SqlSystem;

namespace {

// One stop on the tour: the target to convert to, the server that runs its scripts and the query
// that counts its tables.
struct TSwitchStep
{
    // The database ID given to the model, which also starts the names of the generated script
    // files.
    const char* Target;
    SqlSystem System;
    const char* TablesQuery;
};

// The order matters, since each step converts what the step before left behind: firebird15 starts
// from the mysql5 types, not from the sample's own. The queries leave out system tables and, where
// the catalog lists them together, views.
const TSwitchStep kSteps[] = {
    {"mysql5", SqlSystem::MariaDB,
     "SELECT count(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_type = 'BASE "
     "TABLE'"},
    {"firebird15", SqlSystem::Firebird,
     "SELECT count(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"},
    {"sqlite", SqlSystem::SQLite, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"},
    {"postgresql9", SqlSystem::PostgreSQL,
     "SELECT count(*) FROM information_schema.tables WHERE table_schema NOT IN ('pg_catalog', "
     "'information_schema') AND table_type = 'BASE TABLE'"},
};

class TargetSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The definitions folder is a global setting, so TearDown clears it again for the tests
        // that follow.
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        InstallImportCore();
        m_Folders = std::make_unique<GenerateTest::TGenerationFolders>();
    }
    void TearDown() override
    {
        m_Folders.reset();
        SetDefinitionsFolder(QString());
    }
    // Created anew for each test and released in TearDown.
    std::unique_ptr<GenerateTest::TGenerationFolders> m_Folders;
};

TEST_F(TargetSwitch, TheSampleSwitchedThroughEveryFamilyRunsOnEachServer)
{
    // Paths are built by plain concatenation, so this folder has to end with a separator.
    const QString folder = m_Folders->Folder;
    // The test opens a copy, which leaves the sample in the source tree untouched.
    QFile::copy(TarvikTest::SourceDir() + u"/samples/online-shop.tvk"_s, folder + u"shop.tvk"_s);
    TCRVProjectPtr project(new TCRVProject());
    project->Open(folder + u"shop.tvk"_s);
    TCRVDataDictionary& model = *project->DataDictionary;
    QList<TCRVEntity*> entities;
    model.GetEntities(entities);
    // Counted once before any switch; every server must later report this same number.
    const int tables = int(entities.size());
    // Guards against a project that loaded little or nothing, where comparing 0 with 0 would prove
    // nothing.
    ASSERT_GT(tables, 5);
    // Code and the project's own scripts are written in one system's language; the tables, keys
    // and checks move between them.
    for (const char* option :
         {"DONOTUSETRIGGERS", "DONOTUSEPROCEDURES", "DONOTUSEVIEWS", "DONOTUSEDATABASESCRIPTS"})
        project->Settings->GenDB_Options.SetValue(QLatin1String(option), u"1"_s);
    for (const TSwitchStep& step : kSteps) {
        const QString target = QLatin1String(step.Target);
        SCOPED_TRACE(step.Target);
        // Looked up here but acted on only after generation, so conversion is still checked
        // without a server and the next step still starts from this target.
        const QString reason = TarvikTest::SqlSystemUnavailableReason(step.System);
        // The old ID must be read before SetTargetDBMS replaces it, because ChangeTargetDBMS needs
        // to know which system the types come from.
        const QString old = model.GetDBID();
        model.SetTargetDBMS(target);
        model.ChangeTargetDBMS(old);
        model.AdaptToTarget();
        EXPECT_EQ(model.GetDBID(), target);
        // The target in the file name keeps the steps apart, as in mysql5-create.sql and
        // sqlite-create.sql.
        project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, folder + target + u"-create.sql"_s);
        project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, folder + target + u"-drop.sql"_s);
        TGenerateDatabaseCalls calls;
        QStringList errors;
        // Errors can surface in two ways, through this callback or as the text ErrorMessage
        // returns for the call, and both must stay empty.
        calls.ShowErrorMessage = [&errors](const QString& Message) { errors << Message; };
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { GenerateDatabase(project.get(), true, calls); }).toStdString(), "");
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // A missing server counts as a failure here, not a skip, but the loop goes on to the
        // remaining families.
        if (!reason.isEmpty()) {
            ADD_FAILURE() << reason.toStdString();
            continue;
        }
        // Declared inside the loop, so each family starts with a scratch database of its own.
        TarvikTest::ScratchDatabase db(step.System);
        const TarvikTest::SqlRunResult created = db.RunScriptFile(folder + target + u"-create.sql"_s);
        // A failure ends the whole test, and the message shows the generated script next to the
        // client's output.
        ASSERT_TRUE(created.Ok())
            << created.Output.toStdString()
            << QString::fromUtf8(TarvikTest::ReadBytes(folder + target + u"-create.sql"_s)).toStdString();
        // The count is a single row. value(0) yields an empty string if no row came back, so the
        // comparison fails instead of reading past the end, and trimming drops any padding from
        // the client.
        EXPECT_EQ(db.Query(QLatin1String(step.TablesQuery)).value(0).trimmed(), QString::number(tables));
        const TarvikTest::SqlRunResult dropped = db.RunScriptFile(folder + target + u"-drop.sql"_s);
        ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString();
        // The drop script must remove every table, so the count has to be an actual 0; an empty
        // answer would not match.
        EXPECT_EQ(db.Query(QLatin1String(step.TablesQuery)).value(0).trimmed(), u"0"_s);
    }
}

} // namespace
