#include "ddl/zGenerateDatabase.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zLogger.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"
#include "reveng/zImportDatabase.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString Text(const QString& File)
{
    return QString::fromUtf8(TarvikTest::ReadBytes(File));
}

// A generation flow on a project holding the rich model; its files and logs in a folder of the
// test, and every call of the windows recorded.
class GenerateFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        m_Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Folder = m_Folders->Folder;
        Calls.ShowErrorMessage = [this](const QString& Text) { Shown.append(u"error:"_s + Text); };
        Calls.ShowGeneratedFiles = [this](const QStringList& Files, const QString& Version) {
            Shown.append(u"files:"_s + Files.join(u';') + u'|' + Version);
        };
        Calls.UpdateCommandStates = [this] { ++CommandStateUpdates; };
    }
    void TearDown() override
    {
        Project.reset();
        m_Folders.reset();
    }

    TCRVProject* Open(const QString& Target, bool ServerObjects = false)
    {
        TRichModel rich(Target, ServerObjects);
        Project.reset(new TCRVProject());
        Project->DataDictionary->Assign(rich.Model);
        Project->SetFileName(Folder + u"shop.tvk"_s);
        Project->SetProjectName(u"Shop"_s);
        Project->SetAuthor(u"Ann"_s);
        Params().SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
        Params().SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
        return Project.get();
    }
    TCRVSettingsList& Params() const { return Project->Settings->GenDB_DBParams; }
    TCRVSettingsList& Options() const { return Project->Settings->GenDB_Options; }
    QString Generate(bool Batch = true)
    {
        return TarvikTest::ErrorMessage([&] { GenerateDatabase(Project.get(), Batch, Calls); });
    }
    QStringList LastGeneratedFiles() const { return Project->GetLastGeneratedFiles().split(u';'); }
    QStringList Logs() const { return QDir(Folder + u"logs"_s).entryList(QDir::Files); }

    QString Folder;
    TCRVProjectPtr Project;
    TGenerateDatabaseCalls Calls;
    QStringList Shown;
    int CommandStateUpdates = 0;

private:
    std::unique_ptr<GenerateTest::TGenerationFolders> m_Folders;
};

// A builder that fails on one table, in the create or in the drop build.
class TFailingRestructure : public TDBRestructure
{
public:
    using TDBRestructure::TDBRestructure;
    static inline QString FailOnCreate;
    static inline QString FailOnDrop;
    bool CreateTable(TCRVEntity* Entity) override
    {
        if (Entity->GetName() == FailOnCreate) {
            Log(mkError, Entity, u"cannot create"_s);
            return false;
        }
        return TDBRestructure::CreateTable(Entity);
    }
    bool DropTable(TCRVEntity* Entity) override
    {
        if (Entity->GetName() == FailOnDrop) {
            Log(mkError, Entity, u"cannot drop"_s);
            return false;
        }
        return TDBRestructure::DropTable(Entity);
    }
};

class TFailingConnection : public TSQLConnection
{
public:
    TFailingConnection() { Restructure = std::make_unique<TFailingRestructure>(this); }
};

// Puts a driver in place for one test.
class DriverInPlace
{
public:
    DriverInPlace(const QString& Id, const TDBConnectionCreator& Creator) : m_Id(Id)
    {
        RegisterDatabaseDriver(Id, Creator);
    }
    ~DriverInPlace()
    {
        RegisterDatabaseDriver(m_Id, [] { return std::make_unique<TSQLConnection>(); });
    }

private:
    QString m_Id;
};

// Statements run on an SQLite file in the target's database directory.
class TDirectoryConnection : public TSqliteTestConnection
{
public:
    TDirectoryConnection() { Restructure = std::make_unique<TDBRestructure>(this); }
    void Connect() override
    {
        Native().Database().setDatabaseName(Parameters.GetValue(u"DATABASEDIRECTORY"_s) + u"tables.db"_s);
        Native().Open();
    }
};

} // namespace

TEST_F(GenerateFlow, BatchWritesCreateDropAndLogThatRunOnSqlite)
{
    Open(u"sqlite"_s);
    ASSERT_EQ(Generate(), QString());

    const QStringList files = LastGeneratedFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.at(0), Folder + u"create.sql"_s);
    EXPECT_EQ(files.at(1), Folder + u"drop.sql"_s);
    EXPECT_EQ(files.at(2),
              Folder + u"logs/CreateDBLog_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"1.txt"_s);
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_EQ(CommandStateUpdates, 1);

    const QByteArray create = TarvikTest::ReadBytes(files.at(0));
    EXPECT_FALSE(create.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(create.endsWith("\r\n"));
    EXPECT_EQ(create.count("\n"), create.count("\r\n"));
    EXPECT_TRUE(create.contains("Tarvik for Databases V9.2.1"));
    EXPECT_TRUE(create.contains("shop.tvk"));
    EXPECT_TRUE(create.contains("Ann"));
    EXPECT_TRUE(Text(files.at(2)).contains(u"Table \"Customer\" added."_s))
        << Text(files.at(2)).toStdString();

    TarvikTest::ScratchDatabase db(TarvikTest::SqlSystem::SQLite);
    const TarvikTest::SqlRunResult created = db.RunScriptFile(files.at(0));
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    EXPECT_EQ(db.Query(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s),
              (QStringList{u"Audit"_s, u"Customer"_s, u"OrderLine"_s, u"Orders"_s}));
    const TarvikTest::SqlRunResult dropped = db.RunScriptFile(files.at(1));
    ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString();
    EXPECT_TRUE(db.Query(u"SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"_s).isEmpty());

    // The options the target cannot honour are forced and stay in the project.
    EXPECT_EQ(Options().GetValue(u"CHANGETEXTFORMAT"_s), u"1"_s);
    EXPECT_EQ(Options().GetValue(u"DONOTUSESEQUENCES"_s), u"1"_s);
}

// A batch run replaces a script it wrote before, but no other file.
TEST_F(GenerateFlow, BatchReplacesOnlyItsOwnScriptAndWritesNoDropScriptWithoutAName)
{
    Open(u"sqlite"_s);
    Params().SetValue(u"SQLDROPFILE"_s, QString());
    ASSERT_EQ(Generate(), QString());
    const QByteArray first = TarvikTest::ReadBytes(Folder + u"create.sql"_s);
    Project->DataDictionary->AddNew<TCRVEntity>()->SetName(u"Later"_s);
    ASSERT_EQ(Generate(), QString());
    EXPECT_NE(TarvikTest::ReadBytes(Folder + u"create.sql"_s), first);
    EXPECT_FALSE(QFile::exists(Folder + u"drop.sql"_s));
    EXPECT_EQ(LastGeneratedFiles().size(), 2);

    for (const QByteArray& other : {QByteArray("old"), QByteArray(), first.mid(first.indexOf('\n') + 1)}) {
        TarvikTest::WriteBytes(Folder + u"create.sql"_s, other);
        const QString error = Generate();
        EXPECT_TRUE(error.startsWith(u"The output file \"%1create.sql\" (SQLCREATEFILE) exists and is not a "
                                     u"script written by Tarvik for Databases"_s.arg(Folder)))
            << error.toStdString();
        EXPECT_EQ(TarvikTest::ReadBytes(Folder + u"create.sql"_s), other);
    }
    // The window asks instead.
    Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
    ASSERT_EQ(Generate(false), QString());
    EXPECT_TRUE(TarvikTest::ReadBytes(Folder + u"create.sql"_s).contains("Later"));
}

// Outputs are taken from the project's folder wherever the run starts; "\\" separates folders; an
// output that would replace the project or the other script is refused before anything is written.
TEST_F(GenerateFlow, OutputNamesResolveAgainstTheProjectAndNeverReplaceIt)
{
    Open(u"sqlite"_s);
    QDir().mkpath(Folder + u"p/out"_s);
    QDir().mkpath(Folder + u"elsewhere"_s);
    Project->SetFileName(Folder + u"p/shop.tvk"_s);
    TarvikTest::WriteBytes(Project->FileName(), "project");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Folder + u"elsewhere"_s);
    struct Case
    {
        QString Create, Drop;
        QString Error;   // the start of the refusal; empty when both are written
        QString Written; // where the create script goes
    };
    const Case cases[] = {
        {u"out/c.sql"_s, u"out\\..\\d.sql"_s, QString(), Folder + u"p/out/c.sql"_s},
        {u"out\\c2.sql"_s, QString(), QString(), Folder + u"p/out/c2.sql"_s},
        {u"./shop.tvk"_s, u"out/d.sql"_s,
         u"The output file \"%1p/shop.tvk\" (SQLCREATEFILE) is the project file."_s.arg(Folder)},
        {u"out/x.sql"_s, Folder + u"p/shop.tvk"_s, u"The output file"_s},
        {u"out/same.sql"_s, u"out/../out/same.sql"_s,
         u"The output files SQLCREATEFILE and SQLDROPFILE are the same file"_s},
    };
    for (const Case& c : cases) {
        Params().SetValue(u"SQLCREATEFILE"_s, c.Create);
        Params().SetValue(u"SQLDROPFILE"_s, c.Drop);
        const QString error = Generate();
        EXPECT_TRUE(c.Error.isEmpty() ? error.isEmpty() : error.startsWith(c.Error))
            << c.Create.toStdString() << ": " << error.toStdString();
        if (!c.Written.isEmpty())
            EXPECT_TRUE(QFile::exists(c.Written)) << c.Written.toStdString();
        EXPECT_EQ(TarvikTest::ReadBytes(Project->FileName()), QByteArray("project"));
    }
    EXPECT_TRUE(QFile::exists(Folder + u"p/d.sql"_s));
    EXPECT_FALSE(QFile::exists(Folder + u"p/out/same.sql"_s));
    EXPECT_TRUE(QDir(Folder + u"elsewhere"_s).isEmpty());
    QDir::setCurrent(previous);
}

TEST_F(GenerateFlow, HeaderAndRemarksGoOnlyForExactlyOne)
{
    const struct
    {
        const char* Value;
        bool Kept;
    } cases[] = {{"1", false}, {"0", true}, {"", true}, {"yes", true}};
    for (const auto& c : cases) {
        Open(u"sqlite"_s);
        Options().SetValue(u"EXCLUDEHEADER"_s, QString::fromLatin1(c.Value));
        Options().SetValue(u"EXCLUDEREMARKS"_s, QString::fromLatin1(c.Value));
        // Without its header a script is not known as one of this program's.
        QFile::remove(Folder + u"create.sql"_s);
        QFile::remove(Folder + u"drop.sql"_s);
        ASSERT_EQ(Generate(), QString());
        const QString create = Text(Folder + u"create.sql"_s);
        EXPECT_EQ(create.contains(u"Script generated with:"_s), c.Kept) << c.Value;
        EXPECT_EQ(create.contains(u"Add tables"_s, Qt::CaseInsensitive), c.Kept) << c.Value;
        EXPECT_TRUE(create.contains(u"CREATE TABLE"_s)) << c.Value;
    }
}

TEST_F(GenerateFlow, DatabaseScriptsFollowTheDirective)
{
    Open(u"sqlite"_s);
    Project->GetProperties().SetValue(u"BeginDatabaseScript"_s,
                                      u"-- begin{$IFDEF PROD} production{$ENDIF PROD}"_s);
    Project->GetProperties().SetValue(u"EndDropDatabaseScript"_s, u"-- dropped"_s);
    Project->DataDictionary->FindEntityByQualifiedName(u"Customer"_s)->TableOptions =
        u"{$IFDEF PROD}WITHOUT ROWID{$ENDIF PROD}"_s;
    Options().SetValue(u"GENERATIONDIRECTIVE"_s, u"TEST"_s);
    ASSERT_EQ(Generate(), QString());
    EXPECT_TRUE(Text(Folder + u"create.sql"_s).contains(u"-- begin\r\n"_s));
    EXPECT_FALSE(Text(Folder + u"create.sql"_s).contains(u"production"_s));
    EXPECT_TRUE(Text(Folder + u"drop.sql"_s).contains(u"-- dropped"_s));
    // The user's model keeps its texts.
    EXPECT_EQ(Project->DataDictionary->FindEntityByQualifiedName(u"Customer"_s)->TableOptions,
              u"{$IFDEF PROD}WITHOUT ROWID{$ENDIF PROD}"_s);

    Options().SetValue(u"GENERATIONDIRECTIVE"_s, u"PROD"_s);
    Options().SetValue(u"DONOTUSEDATABASESCRIPTS"_s, u"1"_s);
    ASSERT_EQ(Generate(), QString());
    EXPECT_FALSE(Text(Folder + u"create.sql"_s).contains(u"-- begin"_s));
    EXPECT_FALSE(Text(Folder + u"drop.sql"_s).contains(u"-- dropped"_s));
}

TEST_F(GenerateFlow, UnselectedObjectsAreLeftOutOnlyThroughTheDialog)
{
    Open(u"sqlite"_s);
    Calls.ExecuteGenerateDialog = [this](TCRVDataDictionary* Model) {
        Model->SelectAllObjectsDeep();
        Model->FindEntityByQualifiedName(u"Audit"_s)->Selected = false;
        return true;
    };
    ASSERT_EQ(Generate(false), QString());
    EXPECT_FALSE(Text(Folder + u"create.sql"_s).contains(u"Audit"_s));
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown.first().startsWith(u"files:"_s + Folder + u"create.sql;"_s))
        << Shown.first().toStdString();

    // A batch run generates every object.
    ASSERT_EQ(Generate(true), QString());
    EXPECT_TRUE(Text(Folder + u"create.sql"_s).contains(u"Audit"_s));
}

TEST_F(GenerateFlow, CancelOrARefusedFileEndsSilently)
{
    Open(u"sqlite"_s);
    Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return false; };
    ASSERT_EQ(Generate(false), QString());
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_EQ(CommandStateUpdates, 1);

    QStringList asked;
    Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
    Calls.PrepareOutputFile = [&](const QString& File) {
        asked.append(File);
        return !File.endsWith(u"drop.sql"_s);
    };
    ASSERT_EQ(Generate(false), QString());
    EXPECT_EQ(asked, (QStringList{Folder + u"create.sql"_s, Folder + u"drop.sql"_s}));
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_TRUE(Logs().isEmpty());
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(GenerateFlow, AFailedBuildWritesOnlyItsLog)
{
    DriverInPlace driver(u"sqlite"_s, [] { return std::make_unique<TFailingConnection>(); });
    TFailingRestructure::FailOnCreate = u"Orders"_s;
    TFailingRestructure::FailOnDrop.clear();
    Open(u"sqlite"_s);
    Options().SetValue(u"ARCHIVEMODEL"_s, u"1"_s);
    Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
    ASSERT_EQ(Generate(false), QString());
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_EQ(Shown.at(0),
              u"error:Database generation was not successful. The errors can be found in the logfile."_s);
    const QStringList files = LastGeneratedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(Folder + u"logs/CreateDBLog_"_s));
    EXPECT_EQ(Shown.at(1), u"files:"_s + files.first() + u'|');
    EXPECT_TRUE(Text(files.first()).contains(u"cannot create"_s));
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_EQ(Project->Versions->Count(), 0);

    // In batch mode the failure is the command's error.
    const QString error = Generate(true);
    EXPECT_TRUE(error.startsWith(u"Database generation was not successful."_s)) << error.toStdString();
    EXPECT_TRUE(error.endsWith(LastGeneratedFiles().first())) << error.toStdString();
}

TEST_F(GenerateFlow, DropScriptErrorsFailTheGenerationAndReachTheLog)
{
    DriverInPlace driver(u"sqlite"_s, [] { return std::make_unique<TFailingConnection>(); });
    TFailingRestructure::FailOnCreate.clear();
    TFailingRestructure::FailOnDrop = u"Customer"_s;
    Open(u"sqlite"_s);
    const QString error = Generate(true);
    EXPECT_TRUE(error.startsWith(u"Database generation was not successful."_s)) << error.toStdString();
    const QStringList files = LastGeneratedFiles();
    ASSERT_EQ(files.size(), 1);
    const QString log = Text(files.first());
    EXPECT_TRUE(log.contains(u"Table \"Customer\" added."_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"cannot drop"_s)) << log.toStdString();
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_FALSE(QFile::exists(Folder + u"drop.sql"_s));
}

// A batch run reports each error of its builds with its object before failing; warnings alone
// fail nothing, and the window's run leaves its errors to the log.
TEST_F(GenerateFlow, BatchReportsEveryBuildError)
{
    DriverInPlace driver(u"sqlite"_s, [] { return std::make_unique<TFailingConnection>(); });
    struct TCase
    {
        QString FailOnCreate;
        QString FailOnDrop;
        bool Batch;
        QStringList Reported;
    };
    const QList<TCase> cases = {
        {u"Orders"_s, QString(), true, {u"Orders: cannot create"_s}},
        {QString(), u"Customer"_s, true, {u"Customer: cannot drop"_s}},
        {u"Orders"_s, QString(), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FailOnCreate.toStdString() + c.FailOnDrop.toStdString());
        TFailingRestructure::FailOnCreate = c.FailOnCreate;
        TFailingRestructure::FailOnDrop = c.FailOnDrop;
        Open(u"sqlite"_s);
        Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
        QStringList reported;
        Calls.ReportMessage = [&](quint8 Kind, TCRVNamedObject* Object, const QString& Text) {
            if (Kind == mkError)
                reported.append((Object ? Object->GetName() : QString()) + u": "_s + Text);
        };
        const QString error = Generate(c.Batch);
        EXPECT_EQ(reported, c.Reported);
        if (c.Batch) {
            EXPECT_TRUE(error.startsWith(u"Database generation was not successful."_s)) << error.toStdString();
        }
        Calls.ReportMessage = nullptr;
    }
}

TEST_F(GenerateFlow, ArchivingAfterSuccessKeepsTheVersion)
{
    Open(u"sqlite"_s);
    Options().SetValue(u"ARCHIVEMODEL"_s, u"1"_s);
    Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
    ASSERT_EQ(Generate(false), QString());
    ASSERT_EQ(Project->Versions->Count(), 1);
    const TCRVVersionInfo* version = Project->Versions->GetVersion(0);
    const QString label = u"Archived generated model "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    EXPECT_EQ(version->Label, label);
    EXPECT_EQ(version->Comments,
              u"This version has been archived automatically after generating the database."_s);
    EXPECT_EQ(version->VersionType, vtDiagramsAndDataDictionary);
    EXPECT_TRUE(Shown.last().endsWith(u'|' + version->VersionNumber)) << Shown.last().toStdString();
    // The window run leaves saving to the user.
    EXPECT_FALSE(QFile::exists(Folder + u"shop.tvk"_s));

    // A batch run saves the project, or the archived version would be lost; the project makes the
    // second label of the day unique.
    ASSERT_EQ(Generate(true), QString());
    ASSERT_EQ(Project->Versions->Count(), 2);
    EXPECT_EQ(Project->Versions->GetVersion(1)->Label, label + u" 1"_s);
    TCRVProjectPtr reopened(new TCRVProject());
    reopened->Open(Folder + u"shop.tvk"_s);
    EXPECT_EQ(reopened->Versions->Count(), 2);
}

TEST_F(GenerateFlow, TheModelCheckStopsBeforeAnythingIsWritten)
{
    Open(u"sqlite"_s);
    Options().SetValue(u"CHECKMODEL"_s, u"1"_s);
    QStringList reported;
    Calls.ReportMessage = [&](quint8 Kind, TCRVNamedObject*, const QString& Text) {
        if (Kind == mkError)
            reported.append(Text);
    };
    // Two tables of one name cannot both be created.
    auto* twin = Project->DataDictionary->AddNew<TCRVEntity>();
    twin->SetName(u"Customer"_s);
    EXPECT_EQ(Generate(), u"Model contains error(s). Please correct the errors first."_s);
    EXPECT_FALSE(reported.isEmpty());
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    EXPECT_TRUE(Logs().isEmpty());

    Project->DataDictionary->DeleteObject(twin);
    reported.clear();
    EXPECT_EQ(Generate(), QString());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

// A name longer than the target takes, or names of one scope that the target's naming case folds
// into one, never reach a script: the model check reports them, and a batch run refuses them
// without the check too, naming the objects. Names between double quotes keep their case.
TEST_F(GenerateFlow, NamesLongerThanTheTargetTakesAreRefused)
{
    const QString huge(1 << 20, u'n');
    const QString tooLong = u"Names longer than PostgreSQL 9 takes:\n"_s;
    const QString folded = u"Names that PostgreSQL 9 folds into one:\n"_s;
    const struct
    {
        std::function<void(TCRVDataDictionary&, TCRVEntity&)> Edit;
        QString Refusal;
        QString Named;
        QString Checked;
    } cases[] = {
        // The prepared copy has the target's letter case.
        {[&](TCRVDataDictionary&, TCRVEntity& Table) { Table.SetName(huge); }, tooLong,
         u"Entity \""_s + huge.left(80) + u"...\": 1048576 characters, at most 63."_s,
         u"is too long. Max length is 63."_s},
        {[&](TCRVDataDictionary&, TCRVEntity& Table) { Table.Attributes.GetItem(0)->SetName(huge); }, tooLong,
         u"Attribute \"customer."_s + huge.left(71) + u"...\": 1048576 characters, at most 63."_s,
         u"is too long. Max length is 63."_s},
        {[](TCRVDataDictionary& Model, TCRVEntity&) { Model.AddNew<TCRVEntity>()->SetName(u"CUSTOMER"_s); },
         folded, u"Entity \"Customer\" and \"CUSTOMER\"."_s, u"is not unique."_s},
        {[](TCRVDataDictionary&, TCRVEntity& Table) {
             Table.Attributes.GetItem(1)->SetName(Table.Attributes.GetItem(0)->GetName().toUpper());
         },
         folded, u"Attribute \"Customer.CustomerId\" and \"Customer.CUSTOMERID\"."_s, u"is not unique."_s},
        {[](TCRVDataDictionary&, TCRVEntity& Table) {
             auto* index = static_cast<TCRVIndex*>(Table.AddChildObject(ClassOf<TCRVIndex>(), true));
             index->SetNameTemplate(u"IDX_CUSTOMER_NAME"_s);
             index->AddColumn(static_cast<TCRVAttribute*>(Table.Attributes.GetItem(2)), QString());
         },
         folded, u"Index \"IDX_Customer_Name\" and \"IDX_CUSTOMER_NAME\"."_s, u"is not unique."_s},
        {[](TCRVDataDictionary& Model, TCRVEntity&) {
             Model.AddNew<TCRVEntity>()->SetName(u"\"CUSTOMER\""_s);
         },
         QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Named.left(100).toStdString());
        Open(u"postgresql9"_s);
        TCRVEntity* customer = Project->DataDictionary->FindEntityByQualifiedName(u"Customer"_s);
        ASSERT_NE(customer, nullptr);
        c.Edit(*Project->DataDictionary, *customer);
        Options().SetValue(u"CHECKMODEL"_s, u"0"_s);
        const QString error = Generate();
        if (c.Refusal.isEmpty()) {
            EXPECT_EQ(error, QString());
            EXPECT_TRUE(QFile::exists(Folder + u"create.sql"_s));
            continue;
        }
        EXPECT_TRUE(error.startsWith(c.Refusal)) << error.left(200).toStdString();
        EXPECT_TRUE(error.contains(c.Named)) << error.toStdString();
        EXPECT_LT(error.size(), 400);
        EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
        EXPECT_TRUE(Logs().isEmpty());

        QStringList reported;
        Calls.ReportMessage = [&](quint8 Kind, TCRVNamedObject*, const QString& Text) {
            if (Kind == mkError)
                reported.append(Text);
        };
        Options().SetValue(u"CHECKMODEL"_s, u"1"_s);
        EXPECT_EQ(Generate(), u"Model contains error(s). Please correct the errors first."_s);
        EXPECT_FALSE(reported.filter(c.Checked).isEmpty()) << reported.join(u'\n').toStdString();
        Calls.ReportMessage = nullptr;
        EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    }
}

TEST_F(GenerateFlow, GenerationsKeepOnlyTheNewestLogs)
{
    Open(u"sqlite"_s);
    const int kept = MaxLogFilesKept;
    MaxLogFilesKept = 3;
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(Generate(), QString()) << i;
    MaxLogFilesKept = kept;
    const QString day = u"CreateDBLog_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
    QStringList logs = Logs();
    logs.sort();
    EXPECT_EQ(logs, (QStringList{day + u"38.txt"_s, day + u"39.txt"_s, day + u"40.txt"_s}));
}

TEST_F(GenerateFlow, AnIndependentModelIsGeneratedForTheChosenTarget)
{
    Open(u"dbindependent"_s, true);
    EXPECT_EQ(Generate(), u"Database type is required."_s);
    Params().SetValue(u"DBID"_s, u"postgresql9"_s);
    ASSERT_EQ(Generate(), QString());
    EXPECT_EQ(Project->DataDictionary->GetDBID(), u"dbindependent"_s);
    const QString create = Text(Folder + u"create.sql"_s);
    EXPECT_TRUE(create.contains(u"CREATE TABLE"_s));
    EXPECT_TRUE(create.contains(u"CREATE SEQUENCE"_s)) << create.toStdString();
}

TEST_F(GenerateFlow, TargetsWithoutTheirDriverWriteScripts)
{
    TCRVDatabaseSettings access;
    access.DBID = u"msaccess2000"_s;
    access.LoadFromDefinitionFile();
    TCRVSettingsList params;
    GetGenerationParameters(access, params);
    EXPECT_EQ(params.Names(), (QStringList{u"SQLCREATEFILE"_s, u"SQLDROPFILE"_s}));
    EXPECT_TRUE(IsScriptGenerationTarget(access));

    Open(u"msaccess2000"_s);
    ASSERT_EQ(Generate(), QString());
    EXPECT_TRUE(Text(Folder + u"create.sql"_s).contains(u"CREATE TABLE"_s));
}

TEST_F(GenerateFlow, ALiveTargetRunsItsStatementsInItsDirectory)
{
    DriverInPlace driver(u"dbase"_s, [] { return std::make_unique<TDirectoryConnection>(); });
    TCRVDatabaseSettings dbase;
    dbase.DBID = u"dbase"_s;
    dbase.LoadFromDefinitionFile();
    TCRVSettingsList params;
    GetGenerationParameters(dbase, params);
    EXPECT_EQ(params.Names(), (QStringList{u"DATABASEDIRECTORY"_s}));
    EXPECT_FALSE(IsScriptGenerationTarget(dbase));

    Open(u"dbase"_s);
    const QString directory = Folder + u"tables/"_s;
    Params().SetValue(u"DATABASEDIRECTORY"_s, directory);
    QStringList folders;
    Calls.ExecuteGenerateDialog = [](TCRVDataDictionary*) { return true; };
    Calls.ConfirmCreateDirectory = [&](const QString& Folder) {
        folders.append(Folder);
        return QDir().mkpath(Folder);
    };
    ASSERT_EQ(Generate(false), QString());
    EXPECT_EQ(folders, QStringList{directory});
    // A create-file name of the parameters writes nothing for such a target.
    EXPECT_FALSE(QFile::exists(Folder + u"create.sql"_s));
    const QStringList files = LastGeneratedFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.first(), directory);
    QSqlDatabase check = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"generated-tables"_s);
    check.setDatabaseName(directory + u"tables.db"_s);
    ASSERT_TRUE(check.open());
    EXPECT_TRUE(check.tables().contains(u"Customer"_s)) << check.tables().join(u',').toStdString();
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"generated-tables"_s);
}

TEST_F(GenerateFlow, AFileNamedWithoutAFolderGoesToTheDocumentsFolder)
{
    Open(u"sqlite"_s);
    Params().SetValue(u"SQLCREATEFILE"_s, u"shop-create.sql"_s);
    Params().SetValue(u"SQLDROPFILE"_s, u"shop-drop.sql"_s);
    QDir().mkpath(GetPersonalFolder());
    ASSERT_EQ(Generate(), QString());
    const QString create = ResolveToDocumentsFolder(u"shop-create.sql"_s);
    EXPECT_NE(create, u"shop-create.sql"_s);
    EXPECT_TRUE(QFile::exists(create));
    EXPECT_EQ(LastGeneratedFiles().first(), create);
    EXPECT_EQ(Params().GetValue(u"SQLCREATEFILE"_s), u"shop-create.sql"_s);
    QFile::remove(create);
    QFile::remove(ResolveToDocumentsFolder(u"shop-drop.sql"_s));
}

TEST_F(GenerateFlow, AScriptFileThatCannotBeWrittenIsAnError)
{
    Open(u"sqlite"_s);
    Params().SetValue(u"SQLCREATEFILE"_s, Folder + u"missing/create.sql"_s);
    EXPECT_FALSE(Generate().isEmpty());
    EXPECT_FALSE(QFile::exists(Folder + u"missing/create.sql"_s));
    Params().SetValue(u"SQLCREATEFILE"_s, QString());
    EXPECT_EQ(Generate(), u"SQL create file is required."_s);
}

namespace {

struct TServerCase
{
    TarvikTest::SqlSystem System;
    const char* Target;
    bool DomainsAndSequences;
};

class GenerateOnServers : public GenerateFlow, public ::testing::WithParamInterface<TServerCase>
{
protected:
    void SetUp() override
    {
        const QString reason = TarvikTest::SqlSystemUnavailableReason(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        GenerateFlow::SetUp();
    }
    static QString TablesQuery(TarvikTest::SqlSystem System)
    {
        return System == TarvikTest::SqlSystem::PostgreSQL
                   ? u"SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = 'public' "
                     u"AND table_type = 'BASE TABLE' ORDER BY 1"_s
                   : u"SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = "
                     u"DATABASE() "
                     u"AND table_type = 'BASE TABLE' ORDER BY 1"_s;
    }
};

} // namespace

TEST_P(GenerateOnServers, TheScriptsCreateEveryTableAndDropThemAgain)
{
    Open(QString::fromLatin1(GetParam().Target), true);
    // The bodies of the trigger and the procedure are written for no server in particular.
    Options().SetValue(u"DONOTUSETRIGGERS"_s, u"1"_s);
    Options().SetValue(u"DONOTUSEPROCEDURES"_s, u"1"_s);
    ASSERT_EQ(Generate(), QString());
    const QStringList files = LastGeneratedFiles();
    ASSERT_EQ(files.size(), 3);
    const QString create = Text(files.at(0));
    EXPECT_EQ(create.contains(u"CREATE DOMAIN"_s), GetParam().DomainsAndSequences);
    EXPECT_EQ(create.contains(u"CREATE SEQUENCE"_s), GetParam().DomainsAndSequences);

    TarvikTest::ScratchDatabase db(GetParam().System);
    const TarvikTest::SqlRunResult created = db.RunScriptFile(files.at(0));
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << Text(files.at(0)).toStdString();
    EXPECT_EQ(db.Query(TablesQuery(GetParam().System)),
              (QStringList{u"AUDIT"_s, u"CUSTOMER"_s, u"ORDERLINE"_s, u"ORDERS"_s}));
    EXPECT_EQ(
        db.Query(u"SELECT count(*) FROM information_schema.views WHERE table_schema = "_s +
                 (GetParam().System == TarvikTest::SqlSystem::PostgreSQL ? u"'public'"_s : u"DATABASE()"_s) +
                 u" AND upper(table_name) LIKE 'V\\_%'"_s)
            .value(0),
        u"2"_s);
    const TarvikTest::SqlRunResult dropped = db.RunScriptFile(files.at(1));
    ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString() << Text(files.at(1)).toStdString();
    EXPECT_TRUE(db.Query(TablesQuery(GetParam().System)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, GenerateOnServers,
                         ::testing::Values(TServerCase{TarvikTest::SqlSystem::PostgreSQL, "postgresql9",
                                                       true},
                                           TServerCase{TarvikTest::SqlSystem::MariaDB, "mysql5", false}),
                         [](const ::testing::TestParamInfo<TServerCase>& Info) {
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString();
                         });

TEST_F(GenerateFlow, TheShippedSampleCreatesEveryTableOnPostgreSQL)
{
    const QString reason = TarvikTest::SqlSystemUnavailableReason(TarvikTest::SqlSystem::PostgreSQL);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const QString copy = Folder + u"online-shop.tvk"_s;
    ASSERT_TRUE(QFile::copy(TarvikTest::SourceDir() + u"/samples/online-shop.tvk"_s, copy));
    Project.reset(new TCRVProject());
    Project->Open(copy);
    // The sample names its scripts without a folder: they go to the documents folder.
    QDir().mkpath(GetPersonalFolder());
    ASSERT_EQ(Generate(), QString());
    const QStringList files = LastGeneratedFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.at(0), ResolveToDocumentsFolder(u"online-shop.sql"_s));

    TarvikTest::ScratchDatabase db(TarvikTest::SqlSystem::PostgreSQL);
    const TarvikTest::SqlRunResult created = db.RunScriptFile(files.at(0));
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << Text(files.at(0)).toStdString();
    QStringList expected;
    for (TCRVNamedObject* object : Project->DataDictionary->Items())
        if (auto* entity = dynamic_cast<TCRVEntity*>(object))
            expected.append(entity->GetPlainQualifiedName().toUpper());
    expected.sort();
    EXPECT_EQ(db.Query(u"SELECT upper(table_schema || '.' || table_name) FROM information_schema.tables "
                       u"WHERE table_type = 'BASE TABLE' AND table_schema NOT IN ('pg_catalog', "
                       u"'information_schema') ORDER BY 1"_s),
              expected);
    const TarvikTest::SqlRunResult dropped = db.RunScriptFile(files.at(1));
    ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString() << Text(files.at(1)).toStdString();
    EXPECT_TRUE(db.Query(u"SELECT schema_name FROM information_schema.schemata WHERE schema_name = 'shop'"_s)
                    .isEmpty());
    QFile::remove(files.at(0));
    QFile::remove(files.at(1));
}
