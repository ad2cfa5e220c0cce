// The compare flows without a server: which objects take part, and where each flow stops
// without touching the model, the database or the archive. The flows on real databases are in
// tests/servers/test_CompareFlows.cpp.

#include "compare/zCompareFlows.h"

#include "compare/zDifferences.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringMappingList.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The names come in the order of Items(), joined by single spaces, so an expected value such as
// "T1 T2 T4" checks the order of the objects as well as which of them are ticked.
QString SelectedNames(const TCRVDataDictionary& Model)
{
    QStringList names;
    for (const TCRVNamedObject* item : Model.Items())
        if (item->Selected)
            names.append(item->GetName());
    return names.join(u' ');
}

// "A.T2" becomes entity T2 in schema A, while a name without a dot, such as "T1", gets a null
// schema and so counts as an object without a schema name.
void Fill(TCRVDataDictionary& Model, const QStringList& Tables)
{
    for (const QString& table : Tables) {
        const QStringList parts = table.split(u'.');
        GenerateTest::AddEntity(Model, parts.last(), parts.size() > 1 ? parts.first() : QString());
    }
}

TEST(SelectObjectsToCompare, FollowsTheObjectFilteringOfTheOptions)
{
    // Each row gives the options and the tables that must be ticked on either side afterwards. The
    // model holds T1, A.T2 and T3, the other side T1, B.T2 and C.T4. With A excluded, T2 falls out
    // on both sides, because the mapping makes B the counterpart of A. An exclusion text of blanks
    // and line ends names no schema, so in the third row only the flag works: it removes T1 and
    // T3, which have no schema, and leaves T2 and T4.
    const struct
    {
        const char* Filtering;
        QString Exclude;
        bool ExcludeNoSchema;
        QString ModelSide;
        QString OtherSide;
    } cases[] = {
        {"Compare all objects", u"A"_s, true, u"T1 T2 T3"_s, u"T1 T2 T4"_s},
        // Schema A of the model is schema B of the database.
        {"Select schemas", u"A"_s, false, u"T1 T3"_s, u"T1 T4"_s},
        {"Select schemas", u" \r\n"_s, true, u"T2"_s, u"T2 T4"_s},
        {"Select schemas", QString(), false, u"T1 T2 T3"_s, u"T1 T2 T4"_s},
        // The active model's ticks hold; what only the database has stays in.
        {"Select individual objects", QString(), false, u"T1 T2"_s, u"T1 T2 T4"_s},
    };
    for (const auto& c : cases) {
        TCRVDataDictionary active, model, other;
        Fill(active, {u"T1"_s, u"A.T2"_s, u"T3"_s});
        active.SelectAllObjectsDeep();
        // The cleared tick of T3 counts only in the "Select individual objects" row. The rows that
        // compare everything or filter by schema can expect T3 on the model side again, so those
        // modes do not go by the earlier ticks.
        active.FindByName(u"T3"_s)->Selected = false;
        model.Assign(active);
        Fill(other, {u"T1"_s, u"B.T2"_s, u"C.T4"_s});
        // Shared IDs make T1 and T2 the same objects on both sides. T4 gets an ID of its own, so
        // it has no counterpart in the active model whose tick could rule it out.
        other.FindByName(u"T1"_s)->SetID(active.FindByName(u"T1"_s)->ID());
        other.FindByName(u"T2"_s)->SetID(active.FindByName(u"T2"_s)->ID());
        other.FindByName(u"T4"_s)->SetID(99);
        TCRVSettingsList options;
        options.SetValue(u"OBJECTFILTERING"_s, QString::fromLatin1(c.Filtering));
        options.SetValue(u"SCHEMASTOEXCLUDE"_s, c.Exclude);
        options.SetValue(u"EXCLUDEOBJECTSWITHOUTSCHEMANAME"_s, c.ExcludeNoSchema ? u"1"_s : u"0"_s);
        TCRVStringMappingList mappings;
        // The lower-case "a" has to match schema A, so the lookup must ignore case; otherwise B.T2
        // would stay ticked in the row that excludes A.
        mappings.Add(u"a"_s, u"B"_s);
        SelectObjectsToCompare(&active, model, other, options, mappings);
        EXPECT_EQ(SelectedNames(model), c.ModelSide) << c.Filtering << " " << c.Exclude.toStdString();
        EXPECT_EQ(SelectedNames(other), c.OtherSide) << c.Filtering << " " << c.Exclude.toStdString();
    }
}

// A project on Target whose database is the script of its own model plus Extra.
class CompareFlowStops : public ::testing::Test
{
protected:
    // The database script is created from the model as it stands here, with CUSTOMER alone. What a
    // test adds to the model afterwards is therefore missing in the database, and what it passes
    // in Extra is missing in the model.
    void Open(const QString& Target, const QString& Extra = QString())
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        InstallImportCore();
        Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        CompareFlowLogFolder = Folders->Folder + u"logs/"_s;
        Project.reset(new TCRVProject());
        TCRVDataDictionary& model = *Project->DataDictionary;
        model.SetTargetDBMS(Target);
        TCRVEntity* customer = GenerateTest::AddEntity(model, u"CUSTOMER"_s);
        GenerateTest::AddAttribute(customer, u"ID"_s, true)->GetDataType()->SetListName(u"INTEGER"_s);
        model.SelectAllObjectsDeep();
        Project->SetFileName(Folders->Folder + u"flows.tvk"_s);
        const QString script = GeneratedScript::CreateScript(model, Folders->Folder);
        TarvikTest::WriteBytes(script, TarvikTest::ReadBytes(script) + Extra.toUtf8());
        // Both directions read the same script as their database, so a test can run either flow,
        // or both in turn, after one Open.
        for (TCRVSettingsList* params :
             {&Project->Settings->UpdDB_DBParams, &Project->Settings->UpdModel_DBParams}) {
            params->SetValue(u"DBID"_s, Target);
            params->SetValue(u"SQLFILE"_s, script);
        }
        Project->Settings->AltDB_DBParams.SetValue(u"SQLMODIFYFILE"_s, Folders->Folder + u"alter.sql"_s);
        // With archiving on, the version count of the project shows whether a database update got
        // as far as its archive step: 0 after a stop, 1 after a completed run.
        Project->Settings->AltDB_Options.SetValue(u"ARCHIVEMODEL"_s, u"1"_s);
        // The callbacks append to Said in the order they are called, so a test can check both the
        // wording and the sequence of what the user would see. Questions are answered with yes; a
        // test that needs another answer must replace AskYesNo after Open, which sets it again on
        // each call.
        Calls.ShowInformation = [this](const QString& Text) { Said.append(Text); };
        Calls.AskYesNo = [this](const QString& Text) {
            Said.append(Text);
            return true;
        };
        Calls.ShowAlterOptions = [this](TCRVDataDictionary*, int) {
            Said.append(u"alter options"_s);
            return true;
        };
    }
    // The definitions folder and the log folder are kept outside the fixture object, so without
    // this reset they would carry over into the tests that run next in the same process.
    void TearDown() override
    {
        CompareFlowLogFolder.clear();
        SetDefinitionsFolder(QString());
    }

    // Declared first and so destroyed last: the settings of the project hold paths below this
    // folder.
    std::unique_ptr<GenerateTest::TGenerationFolders> Folders;
    TCRVProjectPtr Project;
    TCompareFlowCalls Calls;
    QStringList Said;
};

TEST_F(CompareFlowStops, ACancelledStepLeavesDatabaseModelAndArchiveAlone)
{
    Open(u"sqlite"_s, u"CREATE TABLE EXTRA (ID INTEGER);\n"_s);
    // The whole model as XML, taken before any flow runs, so that the comparison at the end
    // catches a change in whatever part of the model the XML covers.
    const QString before = ComposeVersionXML(nullptr, nullptr, Project->DataDictionary.get(), nullptr);
    int read = 0;
    Calls.ShowProgress = [&](const QString&) { ++read; };
    Calls.ExecuteCompareOptions = [](int, bool) { return false; };
    UpdateDatabaseFromModel(Project.get(), true, Calls);
    UpdateModelFromDatabase(Project.get(), true, Calls);
    EXPECT_EQ(read, 0) << "nothing is read after a cancelled options dialog";

    // An unset ExecuteCompareOptions does not stop a flow. It goes on as if the options had been
    // accepted and reaches the differences window, the next point where the user can cancel.
    Calls.ExecuteCompareOptions = nullptr;
    Calls.ShowDifferences = [](TCRVDifferences&, const QString&, const QString&, const QString&,
                               const TCRVDatabaseSettings*) { return false; };
    UpdateDatabaseFromModel(Project.get(), true, Calls);
    EXPECT_FALSE(QFile::exists(Folders->Folder + u"alter.sql"_s));

    // Every difference unticked: nothing to merge, nothing archived.
    Calls.ShowDifferences = [](TCRVDifferences& List, const QString&, const QString&, const QString&,
                               const TCRVDatabaseSettings*) {
        for (int i = 0; i < List.Count(); ++i)
            List.GetDifference(i)->Selected = false;
        return true;
    };
    UpdateModelFromDatabase(Project.get(), true, Calls);
    // Said is compared as a whole, so this also proves that the three cancelled runs before it
    // showed no message and asked no question.
    EXPECT_EQ(Said, QStringList({u"No objects to update selected. Data model will not be updated."_s}));
    EXPECT_EQ(Project->Versions->Count(), 0);
    EXPECT_EQ(ComposeVersionXML(nullptr, nullptr, Project->DataDictionary.get(), nullptr), before);
}

TEST_F(CompareFlowStops, TheAlterScriptIsWrittenAfterTheModelWasArchived)
{
    Open(u"sqlite"_s);
    // Added after Open has written the script, so ORDERS exists only in the model and the alter
    // script has to create it.
    GenerateTest::AddEntity(*Project->DataDictionary, u"ORDERS"_s);
    QStringList files;
    Calls.ShowGeneratedFiles = [&](const QStringList& Files, const QString& Archived) {
        files = Files;
        Said.append(u"archived "_s + Archived);
    };
    UpdateDatabaseFromModel(Project.get(), true, Calls);
    ASSERT_EQ(Project->Versions->Count(), 1);
    EXPECT_TRUE(
        Project->Versions->GetVersion(0)->Label.startsWith(u"Archived model before update database "_s));
    // Exactly two entries: the alter options come before the generated files, and no question is
    // asked, as creating ORDERS drops nothing. The text handed over as Archived is the number of
    // the version just stored.
    EXPECT_EQ(Said, QStringList({u"alter options"_s,
                                 u"archived "_s + Project->Versions->GetVersion(0)->VersionNumber}));
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.first(), Folders->Folder + u"alter.sql"_s);
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(files.first()));
    EXPECT_TRUE(script.contains(u"CREATE TABLE \"ORDERS\""_s)) << script.toStdString();
}

// A ticked deletion of a domain is carried out where the database could hold the domain.
TEST_F(CompareFlowStops, ATickedDomainDeletionIsCarriedOut)
{
    Open(u"postgresql9"_s);
    // The domain is created after the script was written, so the database lacks it and the compare
    // offers its deletion.
    auto* money = Project->DataDictionary->AddNew<TCRVDomain>();
    money->SetName(u"MONEY_AMOUNT"_s);
    money->DataType->SetListName(u"NUMERIC"_s);
    // ShowDifferences is unset, so the flow goes on with the ticks as the compare leaves them, and
    // the deletion of the domain is among them.
    UpdateModelFromDatabase(Project.get(), true, Calls);
    EXPECT_FALSE(Project->DataDictionary->FindByName(u"MONEY_AMOUNT"_s));
    ASSERT_FALSE(Said.isEmpty());
    EXPECT_EQ(Said.last(), u"Your data model has been updated."_s);
}

// A column renamed in the model reads as a drop and an add of one type: the window says it may be a
// rename, and the drop of the database's column and table runs or is written only after a Yes.
TEST_F(CompareFlowStops, DropsOfColumnsAndTablesAreMarkedAndAskedFor)
{
    for (const bool answer : {false, true}) {
        // EXTRA has ID, OLDNAME and NOTE in the database, but ID, NOTE and NEWNAME in the model,
        // all INTEGER. ID and NOTE pair up by name, which leaves one column of the same type on
        // each side, and that gives the rename hint. GONE has no counterpart in the model and
        // gives the table drop.
        Open(u"sqlite"_s, u"CREATE TABLE EXTRA (ID INTEGER, OLDNAME INTEGER, NOTE INTEGER);\n"
                          u"CREATE TABLE GONE (ID INTEGER);\n"_s);
        TCRVEntity* extra = GenerateTest::AddEntity(*Project->DataDictionary, u"EXTRA"_s);
        for (const QString& column : {u"ID"_s, u"NOTE"_s, u"NEWNAME"_s})
            GenerateTest::AddAttribute(extra, column, false)->GetDataType()->SetListName(u"INTEGER"_s);
        Project->DataDictionary->SelectAllObjectsDeep();
        QStringList actions;
        Calls.ShowDifferences = [&actions](TCRVDifferences& List, const QString&, const QString&,
                                           const QString&, const TCRVDatabaseSettings*) {
            List.SelectAllChanged();
            for (int i = 0; i < List.Count(); ++i)
                actions.append(List.GetDifference(i)->Description);
            return true;
        };
        Calls.AskYesNo = [this, answer](const QString& Text) {
            Said.append(Text);
            return answer;
        };
        UpdateDatabaseFromModel(Project.get(), true, Calls);
        // Nothing stands before the first bar because CUSTOMER is equal on both sides and has an
        // empty description; EXTRA and GONE follow.
        EXPECT_EQ(actions.join(u" | "_s).toStdString(),
                  " | Alter in database; NEWNAME possibly renamed from OLDNAME | Drop from database");
        // Entry 0 is "alter options" and entry 1 the question, so the column and the table are
        // asked for together, not one by one.
        ASSERT_EQ(Said.size(), 2) << Said.join(u'\n').toStdString();
        EXPECT_EQ(Said[1].toStdString(),
                  "The alter step drops column OLDNAME of table EXTRA, table GONE; its "
                  "data will be lost. Continue?");
        // After a No there is neither a script nor an archived version, so the question has to
        // come before both are made.
        EXPECT_EQ(QFile::exists(Folders->Folder + u"alter.sql"_s), answer);
        EXPECT_EQ(Project->Versions->Count(), answer ? 1 : 0);
        // Open makes a new project and folder but leaves Said alone; without this the second pass
        // would find four entries instead of two.
        Said.clear();
    }
}

} // namespace

namespace {

TEST_F(CompareFlowStops, RelationshipsTheDatabaseLacksAreKeptWhenTheUserSaysSo)
{
    Open(u"sqlite"_s,
         u"CREATE TABLE ORDERS (ORDER_ID INTEGER NOT NULL, ID INTEGER, PRIMARY KEY (ORDER_ID));\n"_s);
    TCRVDataDictionary& model = *Project->DataDictionary;
    TCRVEntity* orders = GenerateTest::AddEntity(model, u"ORDERS"_s);
    GenerateTest::AddAttribute(orders, u"ORDER_ID"_s, true)->GetDataType()->SetListName(u"INTEGER"_s);
    auto* relationship = model.AddNew<TCRVRelationship>();
    relationship->RelationshipType = 1;
    relationship->SetParentObjectID(model.FindByName(u"CUSTOMER"_s)->ID());
    relationship->SetChildObjectID(orders->ID());
    // The foreign keys follow from the two ends of the relationship, so parent and child have to
    // be set before this call.
    relationship->AddMissingForeignKeys();
    // AskYesNo still gives the default yes from Open, which here means that the relationships are
    // kept.
    UpdateModelFromDatabase(Project.get(), true, Calls);
    EXPECT_TRUE(
        Said.contains(u"You have no relationships defined in your database, but do have relationships in "
                      u"your model. Keep relationships in your model?"_s))
        << Said.join(u'\n').toStdString();
    QList<TCRVRelationship*> kept;
    model.GetRelationships(kept);
    // Exactly one: the update has neither removed the relationship nor added a second one.
    EXPECT_EQ(kept.size(), 1);
    ASSERT_FALSE(Said.isEmpty());
    EXPECT_EQ(Said.last(), u"Your data model has been updated."_s);
}

} // namespace
