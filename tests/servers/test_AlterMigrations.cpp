// Migrations of a filled database through both alter flows: "update database from model" with
// the database as the source, and the alter script between two archived versions. The altered
// database has the catalog of a fresh create of the new version, and its rows and sequence
// counters survive.

#include "compare/zCompareFlows.h"
#include "compare/zDifferences.h"

#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "projects/zVersions.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/servers/ServerCatalog.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <functional>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

struct TMigrationSystem
{
    SqlSystem System;
    const char* Target;
    // Read through the program's driver; otherwise from the create script of the database.
    bool Live;
};

const TMigrationSystem Systems[] = {{SqlSystem::SQLite, "sqlite", true},
                                    {SqlSystem::PostgreSQL, "postgresql9", true},
                                    {SqlSystem::MariaDB, "mysql5", false},
                                    {SqlSystem::Firebird, "firebird15", true}};

TCRVEntity* Table(TCRVDataDictionary& Model, const QString& Name)
{
    return static_cast<TCRVEntity*>(Model.FindByName(Name));
}

TCRVAttribute* Column(TCRVEntity* Table, const QString& Name, const QString& Type, const QString& Length = {})
{
    TCRVAttribute* column = GenerateTest::AddAttribute(Table, Name);
    column->GetDataType()->SetListName(Type);
    if (!Length.isEmpty())
        column->GetDataType()->SetLength(Length);
    return column;
}

TCRVAttribute* ColumnOf(TCRVDataDictionary& Model, const QString& TableName, const QString& Name)
{
    return static_cast<TCRVAttribute*>(Table(Model, TableName)->Attributes.FindByName(Name));
}

// Orders with a nullable note: the version 1 of every migration.
void OrdersWithNotes(TCRVDataDictionary& Model)
{
    TCRVEntity* orders = GenerateTest::AddEntity(Model, u"Orders"_s);
    Column(orders, u"OrderId"_s, u"INTEGER"_s)->SetPrimaryKey(true);
    Column(orders, u"Note"_s, u"VARCHAR"_s, u"20"_s);
}

void NoteNotNullWithDefault(TCRVDataDictionary& Model)
{
    TCRVAttribute* note = ColumnOf(Model, u"Orders"_s, u"Note"_s);
    note->SetNotNull(true);
    note->SetDefaultValue(u"'none'"_s);
}

// A column before the note rebuilds the table where a new column cannot go there in place.
void RebuiltWithNoteNotNull(TCRVDataDictionary& Model)
{
    NoteNotNullWithDefault(Model);
    TCRVEntity* orders = Table(Model, u"Orders"_s);
    TCRVAttribute* code = Column(orders, u"Code"_s, u"INTEGER"_s);
    orders->Attributes.Move(orders->Attributes.IndexOf(code), 1);
}

// Orders numbered by a sequence whose definition version 2 changes.
void NumberedOrders(TCRVDataDictionary& Model)
{
    OrdersWithNotes(Model);
    auto* numbers = Model.AddNew<TCRVSequence>();
    numbers->SetName(u"SEQ_Orders"_s);
    numbers->Seed = 1;
}

void SequenceChanged(TCRVDataDictionary& Model)
{
    auto* numbers = static_cast<TCRVSequence*>(Model.FindByName(u"SEQ_Orders"_s));
    // The generators of the Firebird target have a start value only.
    if (Model.GetDBID() == u"firebird15"_s)
        numbers->Seed = 50;
    else
        numbers->Increment = 5;
}

// The next number; a Firebird generator is stepped by its caller, here as version 2's sequence.
QString NextNumber(SqlSystem System, int Step)
{
    return System == SqlSystem::Firebird ? u"SELECT GEN_ID(SEQ_Orders, %1) FROM RDB$DATABASE;\n"_s.arg(Step)
                                         : u"SELECT nextval('SEQ_Orders');\n"_s;
}

// A view over the notes, and one over that view.
void NotesWithViews(TCRVDataDictionary& Model)
{
    OrdersWithNotes(Model);
    auto* notes = Model.AddNew<TCRVView>();
    notes->SetName(u"V_Notes"_s);
    notes->PosNr = 1;
    notes->Code = u"CREATE VIEW %viewname% AS SELECT OrderId, Note FROM Orders"_s;
    auto* firstNotes = Model.AddNew<TCRVView>();
    firstNotes->SetName(u"V_FirstNotes"_s);
    firstNotes->PosNr = 2;
    firstNotes->Code = u"CREATE VIEW %viewname% AS SELECT Note FROM V_Notes WHERE OrderId < 11"_s;
}

void NoteWidened(TCRVDataDictionary& Model)
{
    ColumnOf(Model, u"Orders"_s, u"Note"_s)->GetDataType()->SetLength(u"40"_s);
}

void CommentedOrders(TCRVDataDictionary& Model)
{
    OrdersWithNotes(Model);
    Table(Model, u"Orders"_s)->Comment = u"What was bought"_s;
    ColumnOf(Model, u"Orders"_s, u"Note"_s)->Comment = u"Said by the buyer"_s;
}

void UniqueNotes(TCRVDataDictionary& Model)
{
    OrdersWithNotes(Model);
    TCRVEntity* orders = Table(Model, u"Orders"_s);
    TCRVConstraint* unique = orders->AddConstraintOfType(ctUnique, clTable);
    unique->SetNameTemplate(u"UQ_Orders_Note"_s);
    unique->GetAttributeIDs().AddAttribute(ColumnOf(Model, u"Orders"_s, u"Note"_s));
}

void ColumnAdded(TCRVDataDictionary& Model)
{
    Column(Table(Model, u"Orders"_s), u"Code"_s, u"INTEGER"_s);
}

// A new column, then NOT NULL without a default over a row that holds NULL: the server refuses
// the second step.
void NoteNotNullWithoutDefault(TCRVDataDictionary& Model)
{
    ColumnAdded(Model);
    ColumnOf(Model, u"Orders"_s, u"Note"_s)->SetNotNull(true);
    // A step after the refused one.
    TCRVEntity* orders = Table(Model, u"Orders"_s);
    auto* byCode = static_cast<TCRVIndex*>(orders->AddChildObject(ClassOf<TCRVIndex>(), true));
    byCode->SetNameTemplate(u"IX_Orders_Code"_s);
    byCode->AddColumn(ColumnOf(Model, u"Orders"_s, u"Code"_s), QString());
}

struct TMigration
{
    const char* Name;
    std::function<void(TCRVDataDictionary&)> Version1;
    std::function<void(TCRVDataDictionary&)> Version2;
    // Rows to fill version 1 with, and what version 2 must hold then, for each system.
    std::function<QString(SqlSystem)> Fill;
    std::function<QString(SqlSystem)> Query;
    QStringList Rows;
    // The systems the migration applies to.
    std::function<bool(SqlSystem)> On;
    // The alteration fails on the server: where DDL runs in a transaction the database is left
    // as it was, elsewhere it stops at its first error.
    bool Fails = false;
    // Where DDL cannot run in a transaction, the steps before the failing one, applied to
    // version 1: the database keeps them, and none after.
    std::function<void(TCRVDataDictionary&)> KeptAfterFailure = {};
};

bool DdlInATransaction(SqlSystem System)
{
    return System == SqlSystem::SQLite || System == SqlSystem::PostgreSQL;
}

// The Firebird client without its stop-at-error switch: the script itself must stop it.
TarvikTest::SqlRunResult RunWithoutBail(const ScratchDatabase& Db, const QString& Path)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(u"isql-fb"_s,
                  {u"-q"_s, u"-ch"_s, u"UTF8"_s, u"-user"_s, u"SYSDBA"_s, u"-i"_s, Path, Db.Name()});
    TarvikTest::SqlRunResult result;
    if (!process.waitForFinished(300000))
        return result;
    result.Output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString NotesFill(SqlSystem)
{
    return u"INSERT INTO Orders (OrderId, Note) VALUES (10, 'first');\n"
           u"INSERT INTO Orders (OrderId, Note) VALUES (11, NULL);\n"_s;
}

const TMigration Migrations[] = {
    {"NoteMadeNotNullWithADefaultOverNullRows",
     OrdersWithNotes,
     NoteNotNullWithDefault,
     NotesFill,
     [](SqlSystem) { return u"SELECT OrderId, COALESCE(Note, '-') FROM Orders ORDER BY OrderId"_s; },
     {u"10|first"_s, u"11|none"_s},
     [](SqlSystem) { return true; }},
    {"NoteMadeNotNullWithADefaultInARebuiltTable",
     OrdersWithNotes,
     RebuiltWithNoteNotNull,
     NotesFill,
     [](SqlSystem) { return u"SELECT OrderId, COALESCE(Note, '-') FROM Orders ORDER BY OrderId"_s; },
     {u"10|first"_s, u"11|none"_s},
     [](SqlSystem) { return true; }},
    {"ColumnUnderTwoViewsWidened",
     NotesWithViews,
     NoteWidened,
     NotesFill,
     [](SqlSystem) {
         return u"SELECT OrderId, COALESCE(Note, '-') FROM V_Notes UNION ALL SELECT 0, Note FROM V_FirstNotes ORDER BY 1"_s;
     },
     {u"0|first"_s, u"10|first"_s, u"11|-"_s},
     [](SqlSystem) { return true; }},
    {"CommentsOfARebuiltTableKept",
     CommentedOrders,
     RebuiltWithNoteNotNull,
     NotesFill,
     [](SqlSystem) { return u"SELECT OrderId, COALESCE(Note, '-') FROM Orders ORDER BY OrderId"_s; },
     {u"10|first"_s, u"11|none"_s},
     [](SqlSystem System) { return System == SqlSystem::PostgreSQL || System == SqlSystem::MariaDB; }},
    {"ColumnAddedNextToAUniqueConstraint",
     UniqueNotes,
     ColumnAdded,
     NotesFill,
     [](SqlSystem) { return u"SELECT OrderId, COALESCE(Note, '-') FROM Orders ORDER BY OrderId"_s; },
     {u"10|first"_s, u"11|-"_s},
     [](SqlSystem) { return true; }},
    {"FailedAlterationLeavesTheDatabaseAsItWas",
     OrdersWithNotes,
     NoteNotNullWithoutDefault,
     NotesFill,
     [](SqlSystem) { return u"SELECT OrderId, COALESCE(Note, '-') FROM Orders ORDER BY OrderId"_s; },
     {u"10|first"_s, u"11|-"_s},
     // On MariaDB and Firebird the column added before the refused step stays; the index after
     // it is not made.
     [](SqlSystem) { return true; },
     true,
     ColumnAdded},
    // Three numbers given out before the alteration; the next one follows them.
    {"SequenceChangedKeepsItsCounter",
     NumberedOrders,
     SequenceChanged,
     [](SqlSystem System) { return NextNumber(System, 1).repeated(3); },
     [](SqlSystem System) { return NextNumber(System, 5); },
     {u"8"_s},
     [](SqlSystem System) { return System == SqlSystem::PostgreSQL || System == SqlSystem::Firebird; }},
};

// The catalog of a fresh create of version 1 with the steps a failed alteration keeps.
QStringList KeptCatalog(const TMigration& Migration, const QString& Target, SqlSystem System,
                        const QString& Folder)
{
    TCRVProjectPtr kept(new TCRVProject());
    kept->DataDictionary->SetTargetDBMS(Target);
    Migration.Version1(*kept->DataDictionary);
    Migration.KeptAfterFailure(*kept->DataDictionary);
    kept->DataDictionary->SelectAllObjectsDeep();
    ScratchDatabase fresh(System);
    const auto created = fresh.RunScriptFile(GeneratedScript::CreateScript(*kept->DataDictionary, Folder));
    EXPECT_TRUE(created.Ok()) << created.Output.toStdString();
    return ServerCatalog::CatalogOf(fresh);
}

using TParam = std::tuple<int, int, bool>;

class AlterMigrationsOnServers : public ::testing::TestWithParam<TParam>
{
protected:
    void SetUp() override
    {
        if (!Migration().On(System()))
            GTEST_SKIP() << "not a migration of this system";
        const QString reason = GeneratedScript::SetUpImportTest(System());
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Folder = Folders->Folder;
        CompareFlowLogFolder = Folder + u"logs/"_s;
        Project.reset(new TCRVProject());
        Project->DataDictionary->SetTargetDBMS(Target());
        Migration().Version1(*Project->DataDictionary);
        Project->DataDictionary->SelectAllObjectsDeep();
        Project->SetFileName(Folder + u"migration.tvk"_s);
        Calls.ShowDifferences = [](TCRVDifferences& List, const QString&, const QString&, const QString&,
                                   const TCRVDatabaseSettings*) {
            List.SelectAllChanged();
            return true;
        };
        Calls.ShowErrorMessage = [this](const QString& Text) { Errors.append(Text); };
    }
    void TearDown() override { CompareFlowLogFolder.clear(); }

    const TMigrationSystem& Param() const { return Systems[std::get<0>(GetParam())]; }
    const TMigration& Migration() const { return Migrations[std::get<1>(GetParam())]; }
    bool Archived() const { return std::get<2>(GetParam()); }
    SqlSystem System() const { return Param().System; }
    QString Target() const { return QString::fromLatin1(Param().Target); }

    QString CreateScript(const QString& Name)
    {
        const QString named = Folder + Name;
        QFile::rename(GeneratedScript::CreateScript(*Project->DataDictionary, Folder), named);
        return named;
    }

    void Source(TCRVSettingsList& Params, const ScratchDatabase& Db, const QString& Script)
    {
        Params.Clear();
        Params.SetValue(u"DBID"_s, Target());
        if (!Param().Live) {
            Params.SetValue(u"SQLFILE"_s, Script);
            return;
        }
        switch (System()) {
        case SqlSystem::SQLite:
            Params.SetValue(u"DATABASEFILE"_s, Db.Name());
            break;
        case SqlSystem::PostgreSQL:
            Params.SetValue(u"HOST"_s, qEnvironmentVariable("TARVIK_PG_HOST"));
            Params.SetValue(u"PORT"_s, qEnvironmentVariable("TARVIK_PG_PORT"));
            Params.SetValue(u"USERNAME"_s, qEnvironmentVariable("TARVIK_PG_USER"));
            Params.SetValue(u"DATABASENAME"_s, Db.Name());
            Params.SetValue(u"SCHEMANAME"_s, u"public"_s);
            break;
        default:
            Params.SetValue(u"DATABASENAME"_s, Db.Name());
            Params.SetValue(u"USERNAME"_s, u"SYSDBA"_s);
        }
    }

    // Version 1 created and filled in Db, then the alter script to version 2 by the flow.
    QString AlterScript(const ScratchDatabase& Db)
    {
        const QString create1 = CreateScript(u"create1.sql"_s);
        const auto created = Db.RunScriptFile(create1);
        EXPECT_TRUE(created.Ok()) << created.Output.toStdString();
        const auto filled = Db.RunScript(Migration().Fill(System()));
        EXPECT_TRUE(filled.Ok()) << filled.Output.toStdString();
        const QString alter = Folder + u"alter.sql"_s;
        Project->Settings->AltDB_DBParams.SetValue(u"DBID"_s, Target());
        Project->Settings->AltDB_DBParams.SetValue(u"SQLMODIFYFILE"_s, alter);
        if (Archived()) {
            const TCRVVersionInfo* version1 =
                Project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Version one"_s, QString());
            Migration().Version2(*Project->DataDictionary);
            Project->DataDictionary->SelectAllObjectsDeep();
            TCRVSettingsList& params = Project->Settings->CompVer_DBParams;
            params.SetValue(u"FROMVERSION"_s, version1->VersionNumber);
            params.SetValue(u"TOVERSION"_s, QString());
            params.SetValue(u"DBID"_s, Target());
            UpdateDatabaseFromArchivedVersions(Project.get(), Calls);
        } else {
            Source(Project->Settings->UpdDB_DBParams, Db, create1);
            Migration().Version2(*Project->DataDictionary);
            Project->DataDictionary->SelectAllObjectsDeep();
            UpdateDatabaseFromModel(Project.get(), !Param().Live, Calls);
        }
        EXPECT_EQ(Errors.join(u'\n').toStdString(), "");
        return alter;
    }

    // "Update database from model" to version 2 run on Db through the program's driver; the log.
    QString RunLive(const ScratchDatabase& Db, const QString& Script)
    {
        Source(Project->Settings->UpdDB_DBParams, Db, Script);
        Source(Project->Settings->AltDB_DBParams, Db, Script);
        Migration().Version2(*Project->DataDictionary);
        Project->DataDictionary->SelectAllObjectsDeep();
        UpdateDatabaseFromModel(Project.get(), false, Calls);
        QString log;
        for (const QFileInfo& file : QDir(CompareFlowLogFolder).entryInfoList(QDir::Files))
            log += QString::fromUtf8(TarvikTest::ReadBytes(file.filePath()));
        return log;
    }

    std::unique_ptr<GenerateTest::TGenerationFolders> Folders;
    QString Folder;
    TCRVProjectPtr Project;
    TCompareFlowCalls Calls;
    QStringList Errors;
};

} // namespace

TEST_P(AlterMigrationsOnServers, GiveTheFreshCatalogAndKeepTheRows)
{
    ScratchDatabase db(System());
    const QString alter = AlterScript(db);
    if (HasFailure())
        return;
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(alter));
    QStringList before = ServerCatalog::CatalogOf(db);
    const auto altering = Migration().Fails && System() == SqlSystem::Firebird ? RunWithoutBail(db, alter)
                                                                               : db.RunScriptFile(alter);
    if (Migration().Fails) {
        EXPECT_FALSE(altering.Ok()) << script.toStdString();
        if (!DdlInATransaction(System())) {
            // The steps before the failing one stay, and none after it ran.
            before = KeptCatalog(Migration(), Target(), System(), Folder);
        }
        EXPECT_EQ(ServerCatalog::CatalogOf(db).join(u'\n').toStdString(), before.join(u'\n').toStdString())
            << script.toStdString();
        EXPECT_EQ(db.Query(Migration().Query(System())), Migration().Rows) << script.toStdString();
        return;
    }
    ASSERT_TRUE(altering.Ok()) << altering.Output.toStdString() << script.toStdString();
    ScratchDatabase fresh(System());
    const auto created = fresh.RunScriptFile(CreateScript(u"create2.sql"_s));
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    EXPECT_EQ(ServerCatalog::CatalogOf(db).join(u'\n').toStdString(),
              ServerCatalog::CatalogOf(fresh).join(u'\n').toStdString())
        << script.toStdString();
    EXPECT_EQ(db.Query(Migration().Query(System())), Migration().Rows) << script.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Migrations, AlterMigrationsOnServers,
    ::testing::Combine(::testing::Range(0, int(std::size(Systems))),
                       ::testing::Range(0, int(std::size(Migrations))), ::testing::Bool()),
    [](const ::testing::TestParamInfo<TParam>& Info) {
        return TarvikTest::SqlSystemName(Systems[std::get<0>(Info.param)].System).toStdString() + "_" +
               Migrations[std::get<1>(Info.param)].Name + (std::get<2>(Info.param) ? "_Archived" : "_Live");
    });

// "Update database from model" run on the live database through the program's driver: a failed
// statement stops the run; where DDL runs in a transaction it is rolled back, elsewhere the
// steps before it stay and the log says how far it got.
TEST_P(AlterMigrationsOnServers, ALiveRunStopsAtItsFirstError)
{
    if (!Migration().Fails || Archived() || !Param().Live)
        GTEST_SKIP() << "a failing alteration of a live database";
    ScratchDatabase db(System());
    const QString create1 = CreateScript(u"create1.sql"_s);
    ASSERT_TRUE(db.RunScriptFile(create1).Ok());
    ASSERT_TRUE(db.RunScript(Migration().Fill(System())).Ok());
    const QStringList before = DdlInATransaction(System())
                                   ? ServerCatalog::CatalogOf(db)
                                   : KeptCatalog(Migration(), Target(), System(), Folder);
    const QString log = RunLive(db, create1);
    EXPECT_EQ(Errors.size(), 1) << Errors.join(u'\n').toStdString();
    const QString stopped =
        DdlInATransaction(System())
            ? u"The alteration stopped at its first error and was rolled back"_s
            : u"The alteration stopped at its first error, after 1 statement(s) had run"_s;
    EXPECT_TRUE(log.contains(stopped)) << log.toStdString();
    EXPECT_EQ(ServerCatalog::CatalogOf(db).join(u'\n').toStdString(), before.join(u'\n').toStdString())
        << log.toStdString();
    EXPECT_EQ(db.Query(Migration().Query(System())), Migration().Rows) << log.toStdString();
}

// "Update database from model" run on the live database through the program's driver: a column
// made NOT NULL with a default over rows holding NULL ends as in a fresh create, the rows with
// the default.
TEST_P(AlterMigrationsOnServers, ALiveRunMakesAColumnNotNull)
{
    if (!QByteArray(Migration().Name).startsWith("NoteMadeNotNull") || Archived() || !Param().Live)
        GTEST_SKIP() << "a column made NOT NULL in a live database";
    ScratchDatabase db(System());
    const QString create1 = CreateScript(u"create1.sql"_s);
    ASSERT_TRUE(db.RunScriptFile(create1).Ok());
    ASSERT_TRUE(db.RunScript(Migration().Fill(System())).Ok());
    const QString log = RunLive(db, create1);
    EXPECT_EQ(Errors.join(u'\n').toStdString(), "") << log.toStdString();
    ScratchDatabase fresh(System());
    ASSERT_TRUE(fresh.RunScriptFile(CreateScript(u"create2.sql"_s)).Ok());
    EXPECT_EQ(ServerCatalog::CatalogOf(db).join(u'\n').toStdString(),
              ServerCatalog::CatalogOf(fresh).join(u'\n').toStdString())
        << log.toStdString();
    EXPECT_EQ(db.Query(Migration().Query(System())), Migration().Rows) << log.toStdString();
}
