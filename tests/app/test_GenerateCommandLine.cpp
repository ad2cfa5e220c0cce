// The program run as "tarvik PROJECT.tvk -generate": no display, no question, the scripts of the
// project's target written, the exit code and standard error telling how it went.

#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zMiscUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include "tests/app/GenerateRun.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using AppTest::RunGenerate;
using AppTest::RunTarvik;
using AppTest::TGenerateRun;

namespace {

// A project of three related tables on a target, its scripts to be written into Folder.
QString SaveProject(const QString& Folder, const QString& Target)
{
    const QString file = Folder + u"/orders.tvk"_s;
    TCRVProjectPtr project(new TCRVProject());
    TCRVDataDictionary& model = *project->DataDictionary;
    model.SetTargetDBMS(Target);
    QList<TCRVEntity*> tables;
    // Each key is named after its table, giving CustomerId, OrdersId and OrderLineId. The tests
    // below look for these names in messages and in the saved file.
    for (const QString& name : {u"Customer"_s, u"Orders"_s, u"OrderLine"_s}) {
        auto* table = model.AddNew<TCRVEntity>();
        table->SetName(name);
        auto* key = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
        key->SetName(name + u"Id"_s);
        key->GetDataType()->SetListName(u"INTEGER"_s);
        key->SetPrimaryKey(true);
        tables.append(table);
    }
    // Chains each table to the next: i = 0 makes Customer the parent of Orders, i = 1 makes Orders
    // the parent of OrderLine. Three tables give two relationships.
    for (int i = 0; i + 1 < tables.size(); ++i) {
        auto* relationship = model.AddNew<TCRVRelationship>();
        // Expands to names such as Customer_Orders, which the Paradox test expects on standard
        // error.
        relationship->SetNameTemplate(u"%parent%_%child%"_s);
        relationship->RelationshipType = rtNonIdentifying;
        relationship->SetParentObjectID(tables[i]->ID());
        relationship->SetChildObjectID(tables[i + 1]->ID());
        // Comes after both ends are set, since the columns to add follow from the parent's key.
        // This is what puts CustomerId into Orders.
        relationship->AddMissingForeignKeys();
    }
    // The absolute paths end up as plain text in the project file, where later tests find and
    // replace them byte for byte. Writing them differently here would leave those replacements
    // without effect.
    project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"/out/create.sql"_s);
    project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"/out/drop.sql"_s);
    project->SetFileName(file);
    project->Save();
    return file;
}

// Gives each test a fresh home with the Documents and out folders the scripts and logs go to. Two
// processes are involved: the test itself builds projects with the model classes, then the program
// runs as a child whose folders RunTarvik points into the same home. The user data folder of the
// test process is a global, so it is redirected for the test and put back afterwards.
class GenerateCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Home = TarvikTest::NewTempDir();
        QDir().mkpath(Home + u"/Documents"_s);
        QDir().mkpath(Home + u"/out"_s);
        m_OldUserDataFolder = UserDataFolder;
        // The closing slash is needed, as names are appended directly: the next line makes
        // userdata/temp.
        UserDataFolder = Home + u"/userdata/"_s;
        QDir().mkpath(UserDataFolder + u"temp"_s);
    }
    void TearDown() override { UserDataFolder = m_OldUserDataFolder; }

    QString Home;

private:
    QString m_OldUserDataFolder;
};

} // namespace

// Judges the scripts by running them: the create script must make exactly the three tables in a
// scratch database, and the drop script must leave none.
TEST_F(GenerateCommandLine, WritesTheScriptsThatCreateEveryTable)
{
    const QString project = SaveProject(Home, u"sqlite"_s);
    const TGenerateRun run = RunGenerate(project, Home);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    ASSERT_TRUE(QFile::exists(Home + u"/out/create.sql"_s)) << run.Errors.toStdString();
    ASSERT_TRUE(QFile::exists(Home + u"/out/drop.sql"_s));
    QStringList logs;
    // The home is new, so the one log counted here can only come from this run.
    ListFilesInFolder(Home + u"/Documents/"_s, u"CreateDBLog_*.txt"_s, logs);
    EXPECT_EQ(logs.size(), 1);
    // The run ends without taking its model apart, but leaves no version file behind.
    QStringList leftOver;
    // Searches all of Home, which covers the child's data folder as well as the userdata folder of
    // this process.
    for (QDirIterator it(Home, {u"tvkversions*"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        leftOver.append(it.next());
    EXPECT_TRUE(leftOver.isEmpty()) << leftOver.join(u' ').toStdString();

    TarvikTest::ScratchDatabase db(TarvikTest::SqlSystem::SQLite);
    const TarvikTest::SqlRunResult created = db.RunScriptFile(Home + u"/out/create.sql"_s);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    // SQLite compares names by byte, so OrderLine comes before Orders: the capital L sorts ahead
    // of the small s.
    EXPECT_EQ(db.Query(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s),
              (QStringList{u"Customer"_s, u"OrderLine"_s, u"Orders"_s}));
    // Runs on the same database, so it has the tables just created to drop.
    ASSERT_TRUE(db.RunScriptFile(Home + u"/out/drop.sql"_s).Ok());
    EXPECT_TRUE(db.Query(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s).isEmpty());
}

// A batch run has no repository commands, so a repository connection it cannot read stops
// nothing.
TEST_F(GenerateCommandLine, ARepositoryConnectionThatCannotBeReadDoesNotStopTheRun)
{
    const QString project = SaveProject(Home, u"sqlite"_s);
    QDir().mkpath(Home + u"/config/Corvanith"_s);
    // RunTarvik sets the configuration folder to Home/config, so this is the settings file the
    // child will read. It has to exist before the run.
    TarvikTest::WriteBytes(Home + u"/config/Corvanith/Tarvik for Databases V9.conf"_s,
                           "[RepositoryDatabase]\nDBID=removedtarget\n");
    const TGenerateRun run = RunGenerate(project, Home);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // Success alone is not enough: the unreadable target must not even be mentioned.
    EXPECT_FALSE(run.Errors.contains(u"removedtarget"_s)) << run.Errors.toStdString();
    TarvikTest::ScratchDatabase db(TarvikTest::SqlSystem::SQLite);
    ASSERT_TRUE(db.RunScriptFile(Home + u"/out/create.sql"_s).Ok()) << run.Errors.toStdString();
    EXPECT_EQ(db.Query(u"SELECT count(*) FROM sqlite_master WHERE type = 'table'"_s), QStringList{u"3"_s});
}

// The version file of a killed run, in the user's data folder, goes at the next start; a file
// without a lock beside it is nobody's to remove.
TEST_F(GenerateCommandLine, AKilledRunsVersionFileGoesAtTheNextStart)
{
    // Lies under Home/data, the child's data folder, while this process keeps to Home/userdata.
    // The removal checked below is therefore the child's work.
    const QString temp = Home + u"/data/Corvanith/Tarvik for Databases/temp/"_s;
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString left = temp + u"tvkversions7.dvf"_s;
    TarvikTest::WriteBytes(left, "<VERSION></VERSION>");
    // Laid out like a lock of Qt's QLockFile: process ID, program name, host name. The host has to
    // be this machine, because a process ID says nothing about a process running elsewhere.
    TarvikTest::WriteBytes(left + u".lock"_s,
                           "999999999\ntarvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const QString unknown = temp + u"tvkversions8.dvf"_s;
    TarvikTest::WriteBytes(unknown, "x");
    const TGenerateRun run = RunGenerate(SaveProject(Home, u"sqlite"_s), Home);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(left + u".lock"_s));
    // The counterpart of the two checks above: with no lock beside it, a file of the same name
    // pattern has to survive.
    EXPECT_TRUE(QFileInfo::exists(unknown));
}

// A batch run shows no window, so nothing in it measures a text or draws an icon: the font
// configuration, the largest part of starting up, is never read (the font library says when it
// reads it), and no image format plugin is loaded (the plugin loader says which it loads).
TEST_F(GenerateCommandLine, ARunWithoutShapesToMeasureReadsNoFontsAndNoImageFormats)
{
    const QString project = SaveProject(Home, u"postgresql9"_s);
    QProcessEnvironment debug;
    debug.insert(u"FC_DEBUG"_s, u"1024"_s);
    debug.insert(u"QT_DEBUG_PLUGINS"_s, u"1"_s);
    const TGenerateRun run = RunTarvik({project, u"-generate"_s}, Home, debug);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    ASSERT_TRUE(QFile::exists(Home + u"/out/create.sql"_s)) << run.Errors.toStdString();
    // Proves that the plugin loader's reports reach standard error. Without it, the search for
    // image formats below would also pass if nothing had been reported.
    ASSERT_TRUE(run.Errors.contains(u"loaded library"_s)) << "the plugin loader reports what it loads";
    // The font library prints its debug text on standard output and Qt on standard error, hence
    // the two different streams.
    EXPECT_FALSE(run.Output.contains(u"config file"_s)) << run.Output.left(300).toStdString();
    // Both words must be on one line to count: other plugins may be loaded, and the image format
    // folder may be named without anything being loaded from it.
    for (const QString& line : run.Errors.split(u'\n'))
        EXPECT_FALSE(line.contains(u"loaded library"_s) && line.contains(u"imageformats"_s))
            << line.toStdString();
}

TEST_F(GenerateCommandLine, AFailureEndsWithItsMessageAndAnExitCode)
{
    const QString project = SaveProject(Home, u"sqlite"_s);
    // With its folder gone, the create script has nowhere to be written. The project itself lies
    // in Home and still opens.
    QDir(Home + u"/out"_s).removeRecursively();
    const TGenerateRun run = RunGenerate(project, Home);
    EXPECT_NE(run.ExitCode, 0);
    // RunTarvik reports -1 for a run killed after 60 seconds and -2 for a crash. Both differ from
    // 0, so this line is what demands an exit code of the program's own.
    EXPECT_GT(run.ExitCode, -1) << "the program did not end";
    EXPECT_TRUE(run.Errors.contains(Home + u"/out/create.sql"_s)) << run.Errors.toStdString();
    EXPECT_FALSE(QFile::exists(Home + u"/out/create.sql"_s));
}

TEST_F(GenerateCommandLine, CommandLineErrorsWithoutADisplayPrintAndEnd)
{
    const QString project = SaveProject(Home, u"sqlite"_s);
    // The first case has the option but no project; the second has a valid project but an option
    // one letter short.
    const struct
    {
        QStringList Arguments;
        const char* Message;
    } cases[] = {{{u"-generate"_s}, "Command line options used and no valid file was given."},
                 {{project, u"-generat"_s}, "Command line option \"-generate\" is required."}};
    for (const auto& c : cases) {
        const TGenerateRun run = RunTarvik(c.Arguments, Home);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.Message))) << run.Errors.toStdString();
    }
    // Matters most for the second case, where a project that could have been generated was named.
    EXPECT_FALSE(QFile::exists(Home + u"/out/create.sql"_s));
}

// What a Paradox folder cannot hold (validity checks of required columns, secondary indexes,
// referential integrity) fails the run, each object named on standard error; the tables are made.
TEST_F(GenerateCommandLine, ParadoxObjectsNotWrittenFailTheRun)
{
    const QString file = SaveProject(Home, u"paradox"_s);
    {
        // The block lets go of the project before the child opens the same file.
        TCRVProjectPtr project(new TCRVProject());
        project->Open(file);
        TCRVEntity* orders = project->DataDictionary->FindEntityByQualifiedName(u"Orders"_s);
        ASSERT_NE(orders, nullptr);
        auto* index = static_cast<TCRVIndex*>(orders->AddChildObject(ClassOf<TCRVIndex>(), false));
        index->SetNameTemplate(u"OrdersByCustomer"_s);
        // Attribute 0 is the table's own key, since SaveProject adds it before any foreign key.
        for (const QString& name : {u"Customer"_s, u"Orders"_s, u"OrderLine"_s})
            project->DataDictionary->FindEntityByQualifiedName(name)->GetAttribute(0)->SetNotNull(true);
        TCRVAttribute* customer = nullptr;
        // Looks for the foreign key by name, so the test does not depend on where
        // AddMissingForeignKeys places it among the columns of Orders.
        for (int i = 0; i < orders->Attributes.Count(); ++i)
            if (orders->GetAttribute(i)->GetName() == u"CustomerId"_s)
                customer = orders->GetAttribute(i);
        ASSERT_NE(customer, nullptr);
        index->AddColumn(customer, QString());
        project->Settings->GenDB_DBParams.SetValue(u"DATABASEDIRECTORY"_s, Home + u"/out"_s);
        project->Save();
    }
    const TGenerateRun run = RunGenerate(file, Home);
    EXPECT_EQ(run.ExitCode, 1) << run.Errors.toStdString();
    // Three required key columns, the secondary index and one of the two relationships, so each
    // kind of object that cannot be written is covered. The colon ties a match to a message about
    // that object, not to a mention in passing.
    for (const QString& object :
         {u"CustomerId"_s, u"OrdersId"_s, u"OrderLineId"_s, u"OrdersByCustomer"_s, u"Customer_Orders"_s})
        EXPECT_TRUE(run.Errors.contains(object + u": "_s)) << object.toStdString() << "\n"
                                                           << run.Errors.toStdString();
    // The failing exit code does not mean an empty folder: the table files have to be there all
    // the same.
    for (const QString& table : {u"Customer"_s, u"Orders"_s, u"OrderLine"_s})
        EXPECT_TRUE(QFile::exists(Home + u"/out/"_s + table + u".db"_s)) << table.toStdString();
}

// A file that loads as another model, or a script that would replace the project, is refused:
// the message on standard error, exit code 1, the project file as it was, no script.
TEST_F(GenerateCommandLine, ADamagedProjectOrAnOutputOverItIsRefused)
{
    const QString project = SaveProject(Home, u"sqlite"_s);
    // Every case starts from these bytes and changes one thing, so a refusal can be traced to that
    // change.
    const QByteArray good = TarvikTest::ReadBytes(project);
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
        QString Error;
    };
    QByteArray damaged = good;
    // Renames the first closing tag to one of equal length, so it no longer matches its opening
    // tag and the XML is broken there.
    damaged.replace(damaged.indexOf("</ENT>"), 6, "</ENX>");
    QByteArray overProject = good;
    // Points the create script at the project file itself, so writing it would destroy the
    // project.
    overProject.replace(Home.toUtf8() + "/out/create.sql", project.toUtf8());
    QByteArray markup = good;
    // 17 is the length of the empty element, 8 for the opening tag and 9 for the closing one. The
    // replacement is well-formed XML, so only a check of the value itself can refuse it.
    markup.replace(markup.indexOf("<SCHEMA></SCHEMA>"), 17, "<SCHEMA>a<B>x</B>c</SCHEMA>");
    QByteArray columnSchema = good;
    // Searching on from the column's name reaches the schema element that follows it; a search
    // from the start would find the first one in the file, as the case above does.
    const qsizetype column = columnSchema.indexOf("<NAME>CustomerId</NAME>");
    columnSchema.replace(columnSchema.indexOf("<SCHEMA></SCHEMA>", column), 17, "<SCHEMA>abc</SCHEMA>");
    const Case cases[] = {
        {"damaged", damaged, u"could not be read whole"_s},
        {"output over the project", overProject, u"is the project file"_s},
        {"markup in a value", markup, u"The text value of <SCHEMA> holds markup: \"a<B>x</B>c\""_s},
        {"schema of a column", columnSchema, u"Attribute \"Customer.CustomerId\" has a schema of its own"_s},
    };
    for (const Case& c : cases) {
        // Rewrites the whole file, so no case inherits the damage of the one before.
        TarvikTest::WriteBytes(project, c.Bytes);
        const TGenerateRun run = RunGenerate(project, Home);
        EXPECT_EQ(run.ExitCode, 1) << c.Name << ": " << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains(c.Error)) << c.Name << ": " << run.Errors.toStdString();
        // Compares with the bytes of this case, not with the good ones: a refused file must be
        // neither repaired nor saved again.
        EXPECT_EQ(TarvikTest::ReadBytes(project), c.Bytes) << c.Name;
        EXPECT_FALSE(QFile::exists(Home + u"/out/create.sql"_s)) << c.Name;
    }
}

// A project someone sent names its own outputs: a batch run writes only into the project's folder
// and the documents folder, and replaces no file that is not a script of its own.
TEST_F(GenerateCommandLine, HostileOutputPathsAreRefusedAndNothingIsWritten)
{
    const QString outside = TarvikTest::NewTempDir();
    // Stands for a user's file that no run may touch. Its content is compared after each case.
    TarvikTest::WriteBytes(outside + u"/profile"_s, "export A=1\n");
    // The link makes escape/create.sql look like a path inside the project's folder although it
    // leads out of it, so comparing path texts would not be enough.
    ASSERT_TRUE(QFile::link(outside, Home + u"/escape"_s));
    TarvikTest::WriteBytes(Home + u"/out/notes.txt"_s, "my notes\n");
    // Built from the name of the home folder, which keeps it distinct in the parent folder: a home
    // named abc gives abc-drop.sql.
    const QString above = QFileInfo(Home).fileName() + u"-drop.sql"_s;
    const QString project = SaveProject(Home, u"sqlite"_s);
    const QByteArray good = TarvikTest::ReadBytes(project);
    struct Case
    {
        const char* Name;
        QString Create, Drop;
        QString Error;
    };
    // In the dot-dot case only the drop path is bad: out/../../ goes from out to Home and then to
    // its parent. The create path is valid there, yet its script must not appear either, so both
    // paths have to be checked before anything is written.
    const Case cases[] = {
        {"absolute", outside + u"/profile"_s, QString(), u"is outside the project's folder"_s},
        {"dot-dot", Home + u"/out/create.sql"_s, u"out/../../"_s + above,
         u"is outside the project's folder"_s},
        {"link out", u"escape/create.sql"_s, QString(), u"is outside the project's folder"_s},
        {"unrelated file", u"out/notes.txt"_s, QString(), u"is not a script written by"_s},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        // Works on the text SaveProject stored. The create and drop paths differ, so each
        // replacement changes only its own setting.
        bytes.replace(Home.toUtf8() + "/out/create.sql", c.Create.toUtf8());
        bytes.replace(Home.toUtf8() + "/out/drop.sql", c.Drop.toUtf8());
        TarvikTest::WriteBytes(project, bytes);
        const TGenerateRun run = RunGenerate(project, Home);
        EXPECT_EQ(run.ExitCode, 1) << c.Name << ": " << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains(c.Error)) << c.Name << ": " << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains(u"Change SQL"_s)) << c.Name << ": " << run.Errors.toStdString();
        EXPECT_EQ(TarvikTest::ReadBytes(outside + u"/profile"_s), QByteArray("export A=1\n")) << c.Name;
        EXPECT_EQ(TarvikTest::ReadBytes(Home + u"/out/notes.txt"_s), QByteArray("my notes\n")) << c.Name;
        // Lists the folder as well as checking the content of its file, because the link case
        // would add a new create.sql beside it.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"profile"_s})
            << c.Name;
        EXPECT_FALSE(QFile::exists(Home + u"/../"_s + above)) << c.Name;
        EXPECT_FALSE(QFile::exists(Home + u"/out/create.sql"_s)) << c.Name;
        EXPECT_TRUE(QDir(Home + u"/Documents"_s).isEmpty()) << c.Name << ": a log was written";
    }
    // Lies outside the test's home, so it is removed by name in case a failing run did write it.
    // The loop uses only EXPECT checks, which do not return, so this line is reached.
    QFile::remove(Home + u"/../"_s + above);
}

TEST_F(GenerateCommandLine, TheShippedSampleGivesScriptsForItsServer)
{
    // Needs a real PostgreSQL server; where there is none the test is skipped with the reason and
    // does not fail.
    const QString reason = TarvikTest::SqlSystemUnavailableReason(TarvikTest::SqlSystem::PostgreSQL);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    // Works on a copy, so the run takes Home as the project's folder and leaves the source tree
    // alone.
    const QString sample = Home + u"/online-shop.tvk"_s;
    ASSERT_TRUE(QFile::copy(TarvikTest::SourceDir() + u"/samples/online-shop.tvk"_s, sample));
    const TGenerateRun run = RunGenerate(sample, Home);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // The script is expected in the documents folder under the project's name, unlike the projects
    // above, which set their own paths.
    const QString create = Home + u"/Documents/online-shop.sql"_s;
    ASSERT_TRUE(QFile::exists(create)) << run.Errors.toStdString();
    ASSERT_TRUE(QFile::exists(Home + u"/Documents/online-shop-drop.sql"_s));

    // The expected tables come from the sample's own model, so the test needs no list to maintain
    // when the sample changes.
    TCRVProjectPtr project(new TCRVProject());
    project->Open(sample);
    QStringList tables;
    // Items() holds other objects besides entities, and the cast gives null for those.
    for (TCRVNamedObject* object : project->DataDictionary->Items())
        if (auto* entity = dynamic_cast<TCRVEntity*>(object))
            tables.append(entity->GetPlainQualifiedName().toLower());
    tables.sort();
    // Keeps the comparison below from passing on two empty lists.
    ASSERT_FALSE(tables.isEmpty());

    TarvikTest::ScratchDatabase db(TarvikTest::SqlSystem::PostgreSQL);
    const TarvikTest::SqlRunResult created = db.RunScriptFile(create);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    // Lower case on both sides leaves the spelling of names out of the comparison. The server's
    // own schemas are excluded, as they are not part of the model.
    EXPECT_EQ(db.Query(u"SELECT lower(table_schema || '.' || table_name) FROM information_schema.tables "
                       u"WHERE table_type = 'BASE TABLE' AND table_schema NOT IN ('pg_catalog', "
                       u"'information_schema') ORDER BY 1"_s),
              tables);
}
