// The MySQL driver against the MariaDB server of the test run: databases made by the project's
// create script and by the Chinook script import back with what they hold, and the restructure
// statements run on the server with the rows left in place.

#include "reveng/zImportDatabase.h"
#include "reveng/zMySQLDriver.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/reveng/ModelDescription.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

void Login(const QString& Database, TCRVSettingsList& Parameters)
{
    Parameters.SetValue(u"Host"_s, qEnvironmentVariable("TARVIK_MARIADB_HOST"));
    Parameters.SetValue(u"Port"_s, qEnvironmentVariable("TARVIK_MARIADB_PORT"));
    Parameters.SetValue(u"UserName"_s, qEnvironmentVariable("TARVIK_MARIADB_USER"));
    Parameters.SetValue(u"DatabaseName"_s, Database);
}

struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    int Errors = 0;
};

void Import(const QString& Database, const QString& Target, TImported& Result)
{
    Result.Model.SetTargetDBMS(Target);
    TCRVSettingsList login;
    Login(Database, login);
    Result.Errors = ImportDatabaseIntoModel(&Result.Model, login, nullptr, nullptr, nullptr, &Result.Log);
}

// The lines of a description that name tables, key columns, foreign keys and indexes.
QStringList Structure(const TCRVDataDictionary& Model)
{
    QStringList lines;
    for (QString line : ModelDescription::Describe(Model)) {
        line = line.trimmed();
        if (line.startsWith(u"table "_s) || line.startsWith(u"fk "_s) || line.startsWith(u"index "_s))
            lines << line.toLower();
        else if (line.startsWith(u"column "_s) && line.contains(u" PK "_s))
            lines << u"pk "_s + line.section(QLatin1Char(' '), 1, 1).toLower();
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

template <class Base> class TMySQLTest : public Base
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(SqlSystem::MariaDB);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

using MySQLTest = TMySQLTest<::testing::Test>;
using MySQLImport = TMySQLTest<::testing::TestWithParam<const char*>>;

// The Chinook script without the lines that make and open its own database.
QString ChinookIntoScratch(const GenerateTest::TGenerationFolders& Folders)
{
    QFile file(TarvikTest::SourceDir() + u"/tests/fixtures/chinook/Chinook_MySql.sql"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(u"^(DROP DATABASE|CREATE DATABASE|USE ).*$"_s, QRegularExpression::MultilineOption));
    const QString path = Folders.Folder + u"chinook.sql"_s;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

} // namespace

TEST_F(MySQLTest, ChinookImportsWithExactlyItsTablesKeysForeignKeysAndIndexes)
{
    GenerateTest::TGenerationFolders folders;
    const QString script = ChinookIntoScratch(folders);
    ScratchDatabase db(SqlSystem::MariaDB);
    const auto loaded = db.RunScriptFile(script);
    ASSERT_TRUE(loaded.Ok()) << loaded.Output.toStdString();

    TImported imported;
    Import(db.Name(), u"mysql5"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // The same script read by the script importer (through the driver's splitter).
    TCRVDataDictionary fromScript;
    fromScript.SetTargetDBMS(u"mysql5"_s);
    QStringList log;
    EXPECT_EQ(ImportSQLFileIntoModel(&fromScript, nullptr, script, nullptr, &log), 0)
        << log.join(u"\n"_s).toStdString();
    const QStringList live = Structure(imported.Model);
    EXPECT_EQ(live.join(u"\n"_s).toStdString(), Structure(fromScript).join(u"\n"_s).toStdString());
    EXPECT_EQ(live.filter(QRegularExpression(u"^table "_s)).size(), 11);
    EXPECT_EQ(live.filter(QRegularExpression(u"^fk "_s)).size(), 11);
    EXPECT_EQ(live.filter(QRegularExpression(u"^index "_s)).size(), 11);
    EXPECT_EQ(live.filter(QRegularExpression(u"^pk "_s)).size(), 12);
}
