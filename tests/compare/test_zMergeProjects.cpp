// Merging another project file into the active one: the refused source files, the comparison
// with its preselection, the (sub)diagram lists with names in other letter case, the summary and
// the merge itself, diagrams included.

#include "compare/zMergeProjects.h"

#include "compare/zCompareFlows.h"
#include "compare/zDifferences.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/projects/ProjectTestSupport.h"
#include "tests/projects/SampleProject.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Every test starts from the online shop saved as the active project. LoadAndCompare fills Source,
// VersionText and Differences, and the listing and merging calls read them, so it has to run
// before either.
class ProjectMerge : public ProjectTest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Active = NewProject();
        ProjectTest::BuildOnlineShop(*Active);
        // The project is saved under a known name so that a test can offer this very file as its
        // own merge source and expect a refusal.
        Active->SetFileName(Folder + u"active.tvk"_s);
        Active->Save();
    }

    // The shop with a new table on the main diagram and on a new "Marketing" diagram, the order
    // number sequence gone, the sales diagram without the payment, and the catalogue diagram in capitals.
    QString SaveChangedShop()
    {
        // The source comes from the same builder as the active project, so every difference the
        // tests find stems from the edits that follow.
        TCRVProjectPtr other = NewProject();
        ProjectTest::BuildOnlineShop(*other);
        TCRVDataDictionary& model = *other->DataDictionary;
        TCRVEntity* coupon = GenerateTest::AddEntity(model, u"COUPON"_s);
        GenerateTest::AddAttribute(coupon, u"COUPON_ID"_s, true);
        model.DeleteObject(model.FindByName(u"SEQ_ORDER_NO"_s));
        TCRVDiagrams& diagrams = *other->Diagrams;
        // The coupon goes on two diagrams because they reach the active project differently:
        // Marketing has to be chosen by name, while the main diagram appears in none of the lists.
        diagrams.AddObjectToDiagram(coupon, diagrams.GetMainDiagram());
        TCRVDiagram* marketing = diagrams.AddDiagram();
        marketing->SetName(u"Marketing"_s);
        diagrams.AddObjectToDiagram(coupon, marketing);
        TCRVDiagram* sales = diagrams.FindByName(u"Sales"_s);
        // This takes only the shape off the diagram. PAYMENT stays in the model, so the object
        // comparison reports nothing for it and Sales alone counts as changed.
        sales->FindControlByObjectID(model.FindByName(u"PAYMENT"_s)->ID())->Delete();
        diagrams.FindByName(u"Catalogue"_s)->SetName(u"CATALOGUE"_s);
        other->SetFileName(Folder + u"other.tvk"_s);
        other->Save();
        return other->FileName();
    }

    // Returns the text of the error that loading File raises, empty if it raises none. The model
    // and version are locals, so a refused file leaves the fixture's Source untouched.
    QString Refusal(const QString& File)
    {
        TCRVDataDictionary other;
        QString version;
        return TarvikTest::ErrorMessage([&] { LoadMergeSource(*Active, File, other, version); });
    }

    // Turns each difference that is not unchanged into one line of name, action and tick, such as
    // "COUPON Add to project [x]".
    static QStringList Actions(TCRVDifferences& Differences)
    {
        QStringList lines;
        for (int i = 0; i < Differences.Count(); ++i) {
            const TCRVDifference* d = Differences.GetDifference(i);
            if (d->Status != dsUnchanged)
                lines.append(d->GetName() + u' ' + d->Description + (d->Selected ? u" [x]"_s : u" [ ]"_s));
        }
        // Sorting frees the expected lists from the order in which the comparison yields its
        // differences.
        lines.sort();
        return lines;
    }

    // The active model is the left side and the source the right one, so an object that only the
    // source has gets the status dsRightOnly.
    void LoadAndCompare(const QString& File)
    {
        LoadMergeSource(*Active, File, Source, VersionText);
        CompareForMerge(*Active->DataDictionary, Source, Differences);
    }
    void TearDown() override
    {
        // As a member, Source would otherwise keep its objects until the fixture is destroyed,
        // which happens after the base class has torn down.
        Source.Clear();
        ProjectFixture::TearDown();
    }

    // A test may replace this project, but only before LoadAndCompare, because the differences are
    // taken against its model.
    TCRVProjectPtr Active;
    TCRVDataDictionary Source;
    // Carries the preselection from the comparison into the merge; the tests pass it on without
    // changing a tick.
    TCRVDifferences Differences;
    // Comes from the same load as Source, and the two are handed on together to ListMergeDiagrams
    // and MergeProjects, so they must belong to one file.
    QString VersionText;
};

} // namespace

// Each case breaks one condition: the file exists, it is not the active project, its format is new
// enough, and its target DBMS matches. The full message is compared, so a source refused for
// another reason fails the test.
TEST_F(ProjectMerge, RefusesASourceThatCannotBeMerged)
{
    const QString old = Folder + u"old.tvk"_s;
    // The file holds nothing but a format version, so its refusal shows that an old version is
    // reported even where there is no model to read.
    TarvikTest::WriteBytes(
        old, "<?xml version=\"1.0\"?><tarvik><FILEFORMATVERSION>51</FILEFORMATVERSION></tarvik>");
    TCRVProjectPtr other = NewProject();
    // The target is given by its identifier, "sqlite", while the expected message shows the
    // display name, "SQLite 3".
    other->DataDictionary->SetTargetDBMS(u"sqlite"_s);
    other->SetFileName(Folder + u"sqlite.tvk"_s);
    other->Save();
    const struct
    {
        QString File;
        QString Message;
    } cases[] = {
        {Folder + u"missing.tvk"_s, u"File \"%1missing.tvk\" does not exist."_s.arg(Folder)},
        {Active->FileName(), u"File \"%1\" may not be the active project."_s.arg(Active->FileName())},
        {old, u"Merging projects is only supported for projects saved in V6.0.0 or higher. Please "
              u"convert/save the "
              u"other project first."_s},
        {other->FileName(),
         u"Target DBMS of active project (\"%1\") and the other project (\"SQLite 3\") are "
         u"different. Target DBMS's of both projects must be identical."_s.arg(
             Active->DataDictionary->DatabaseSettings->dbmsname)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.File), c.Message) << c.File.toStdString();
}

// Follows the whole flow in its required order: load, compare, list the diagrams, store the
// choices in the settings, merge. The checks then cover the model, the diagrams and the archived
// version.
TEST_F(ProjectMerge, MergesTheChosenObjectsAndDiagrams)
{
    const QString file = SaveChangedShop();
    LoadAndCompare(file);
    // What only the source has is preselected, what only the active project has is not.
    EXPECT_EQ(Actions(Differences),
              QStringList({u"COUPON Add to project [x]"_s, u"SEQ_ORDER_NO Delete from project [ ]"_s}));

    // Each subdiagram lands in one list according to the edits in SaveChangedShop. The main
    // diagram is in none of them, although it gained the coupon.
    TMergeDiagramLists lists;
    ListMergeDiagrams(*Active, VersionText, Source, lists);
    EXPECT_EQ(lists.ToAdd, QStringList({u"Marketing"_s}));
    // The same diagram in capitals is the same diagram, never also one to add.
    EXPECT_EQ(lists.Unchanged, QStringList({u"Catalogue"_s}));
    EXPECT_EQ(lists.ToUpdate, QStringList({u"Sales"_s}));
    EXPECT_EQ(lists.ToDelete, QStringList());

    // The chosen diagrams reach MergeProjects through the active project's settings, not as
    // arguments. Object choices travel separately, as the ticks in Differences.
    TCRVSettingsList& settings = Active->Settings->Merge_Settings;
    settings.SetValue(u"MERGEFILE"_s, file);
    settings.SetValue(u"DIAGRAMSTOADD"_s, u"Marketing"_s);
    settings.SetValue(u"DIAGRAMSTOUPDATE"_s, u"Sales"_s);
    QString information;
    TCompareFlowCalls calls;
    // Only the information callback is set, to catch the closing message; the others keep their
    // defaults.
    calls.ShowInformation = [&](const QString& Text) { information = Text; };
    MergeProjects(Active.get(), Source, Differences, VersionText, calls);

    EXPECT_EQ(information, u"Projects merged successfully."_s);
    TCRVDataDictionary& model = *Active->DataDictionary;
    const TCRVNamedObject* coupon = model.FindByName(u"COUPON"_s);
    // A fatal check, because the coupon's identifier is needed for the shape lookups below.
    ASSERT_TRUE(coupon);
    EXPECT_TRUE(model.FindByName(u"SEQ_ORDER_NO"_s)) << "an unticked deletion is not applied";
    const TCRVDiagrams& diagrams = *Active->Diagrams;
    ASSERT_TRUE(diagrams.FindByName(u"Marketing"_s));
    EXPECT_TRUE(diagrams.FindByName(u"Marketing"_s)->FindControlByObjectID(coupon->ID()));
    // The main diagram gets the new shape without having been named in the settings.
    EXPECT_TRUE(diagrams.GetMainDiagram()->FindControlByObjectID(coupon->ID()));
    const TCRVDiagram* sales = diagrams.FindByName(u"Sales"_s);
    // Updating Sales takes over the removal of the payment shape but keeps the customer. The
    // lookup by name also relies on PAYMENT still being in the merged model.
    EXPECT_FALSE(sales->FindControlByObjectID(model.FindByName(u"PAYMENT"_s)->ID()));
    EXPECT_TRUE(sales->FindControlByObjectID(model.FindByName(u"CUSTOMER"_s)->ID()));
    // The main diagram, Sales and Catalogue were there before, and Marketing makes four. A
    // CATALOGUE added beside Catalogue would make five.
    EXPECT_EQ(diagrams.Count(), 4);
    EXPECT_EQ(diagrams.ActiveDiagram, diagrams.GetMainDiagram());
    // The merge stores the model as it was before as exactly one version, and its comment names
    // the source file from MERGEFILE.
    ASSERT_EQ(Active->Versions->Count(), 1);
    EXPECT_TRUE(Active->Versions->GetVersion(0)->Label.startsWith(u"Archived model before merging "_s));
    EXPECT_EQ(Active->Versions->GetVersion(0)->Comments,
              u"This version has been archived before merging the project with \"%1\"."_s.arg(file));
}

// Shapes find their objects by identifier, and the same table can have different identifiers in
// two projects. Diagrams therefore have to be compared and merged by what the shapes stand for,
// not by the raw numbers.
TEST_F(ProjectMerge, KeepsTheShapesOfDiagramsWhenTheProjectsNumberTheirObjectsDifferently)
{
    TCRVProjectPtr other = NewProject();
    // Objects made and deleted first shift every identifier of the source.
    for (int i = 0; i < 7; ++i)
        other->DataDictionary->DeleteObject(
            GenerateTest::AddEntity(*other->DataDictionary, u"GONE%1"_s.arg(i)));
    ProjectTest::BuildOnlineShop(*other);
    other->SetFileName(Folder + u"shifted.tvk"_s);
    other->Save();
    // Guards the premise: with equal identifiers the rest of the test would pass without proving
    // anything.
    ASSERT_NE(other->DataDictionary->FindByName(u"CUSTOMER"_s)->ID(),
              Active->DataDictionary->FindByName(u"CUSTOMER"_s)->ID());
    LoadAndCompare(other->FileName());

    TMergeDiagramLists lists;
    ListMergeDiagrams(*Active, VersionText, Source, lists);
    // Differing identifiers alone must not make a diagram count as changed.
    EXPECT_EQ(lists.ToUpdate, QStringList());
    EXPECT_EQ(lists.Unchanged, QStringList({u"Sales"_s, u"Catalogue"_s}));

    const TCRVDiagram* sales = Active->Diagrams->FindByName(u"Sales"_s);
    const int shapes = sales->ControlCount();
    // Without shapes to begin with, the later comparison of counts could succeed as zero against
    // zero.
    ASSERT_GT(shapes, 0);
    TCRVSettingsList& settings = Active->Settings->Merge_Settings;
    settings.SetValue(u"MERGEFILE"_s, other->FileName());
    // Sales is chosen although it is listed as unchanged, which forces its shapes through the
    // update.
    settings.SetValue(u"DIAGRAMSTOUPDATE"_s, u"Sales"_s);
    MergeProjects(Active.get(), Source, Differences, VersionText, TCompareFlowCalls());
    // The diagram is looked up again, so the checks do not depend on the merge having kept the
    // earlier object.
    sales = Active->Diagrams->FindByName(u"Sales"_s);
    EXPECT_EQ(sales->ControlCount(), shapes);
    // The lookup uses the active model's identifier, so a shape still carrying the source's number
    // would not be found.
    EXPECT_TRUE(sales->FindControlByObjectID(Active->DataDictionary->FindByName(u"CUSTOMER"_s)->ID()));
}

TEST_F(ProjectMerge, TheSummaryCountsTheChoicesAndSaysWhetherTheModelIsArchived)
{
    const QString file = SaveChangedShop();
    LoadAndCompare(file);
    // The three lists are the diagrams to add, delete and update, and the last argument says
    // whether the model is archived. The object counts come from Differences: the ticked COUPON
    // gives one addition, the unticked SEQ_ORDER_NO no deletion.
    const QStringList archived =
        MergeSummaryLines(file, Differences, {u"Marketing"_s}, {}, {u"Sales"_s, u"Catalogue"_s}, true);
    EXPECT_EQ(archived[1], file);
    // The lines are checked by position: objects from 7, subdiagrams from 15, the archive at 22. A
    // line inserted into the summary shifts these numbers.
    EXPECT_EQ(archived.mid(7, 3), QStringList({u"Add 1 objects to the active project."_s,
                                               u"Delete 0 objects from the active project."_s,
                                               u"Update 0 objects in the active project."_s}));
    // An empty diagram list has a sentence of its own, whereas an object count of zero is written
    // as a number.
    EXPECT_EQ(archived.mid(15, 3),
              QStringList({u"Add 1 subdiagrams (Marketing) to the active project."_s,
                           u"No subdiagrams will be deleted."_s,
                           u"Update 2 subdiagrams (Sales, Catalogue) in the active project."_s}));
    EXPECT_EQ(archived[22], u"Your current model will be archived prior to merging the projects."_s);
    EXPECT_EQ(archived.last(), u"Click \"Finish\" to start merging the projects."_s);
    // A repository project is merged without an archive, and the summary says so.
    const QStringList repository = MergeSummaryLines(file, Differences, {}, {}, {}, false);
    // The position is still 22 with all three lists empty, because each list takes one line
    // whatever its length.
    EXPECT_EQ(repository[22], u"A repository project is not archived: the repository keeps its versions."_s);
}

TEST_F(ProjectMerge, TheSourcesTextAreasArriveAndTheMergedProjectGeneratesAndRuns)
{
    // The test ends by running the merged script on SQLite, so it is skipped with the reason where
    // that is unavailable.
    if (const QString why = TarvikTest::SqlSystemUnavailableReason(TarvikTest::SqlSystem::SQLite);
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Customers on SQLite; the source adds orders of a customer, a comment and a text area on
    // the main diagram and on a diagram of its own.
    const auto shop = [this](const QString& Name, bool Source) {
        TCRVProjectPtr project = NewProject();
        TCRVDataDictionary& model = *project->DataDictionary;
        model.SetTargetDBMS(u"sqlite"_s);
        TCRVEntity* customer = GenerateTest::AddEntity(model, u"CUSTOMER"_s);
        GenerateTest::AddAttribute(customer, u"CUSTOMER_ID"_s, true);
        TCRVAttribute* name = GenerateTest::AddAttribute(customer, u"NAME"_s);
        TCRVDiagrams& diagrams = *project->Diagrams;
        diagrams.AddObjectToDiagram(customer, diagrams.AddMainDiagram());
        if (Source) {
            name->Comment = u"As the customer writes it"_s;
            TCRVEntity* orders = GenerateTest::AddEntity(model, u"ORDERS"_s);
            GenerateTest::AddAttribute(orders, u"ORDER_ID"_s, true);
            auto* r = model.AddNew<TCRVRelationship>();
            // A non-identifying relationship gives ORDERS a CUSTOMER_ID column outside its primary
            // key.
            r->RelationshipType = rtNonIdentifying;
            r->SetParentObjectID(customer->ID());
            r->SetChildObjectID(orders->ID());
            // Both ends have to be set first, since the missing column is derived from the
            // parent's key. Nothing else here creates ORDERS.CUSTOMER_ID.
            r->AddMissingForeignKeys();
            auto* area = model.AddNew<TCRVTextArea>();
            area->Text = u"Orders ship within a day."_s;
            diagrams.AddObjectToDiagram(orders, diagrams.GetMainDiagram());
            diagrams.AddObjectToDiagram(area, diagrams.GetMainDiagram());
            TCRVDiagram* notes = diagrams.AddDiagram();
            notes->SetName(u"Notes"_s);
            // The same text area is placed a second time, so one object has shapes on two
            // diagrams.
            diagrams.AddObjectToDiagram(area, notes);
        }
        project->SetFileName(Folder + Name);
        project->Save();
        return project;
    };
    // Replaces the shop from SetUp, so that both sides are small and share the SQLite target,
    // without which the load would be refused.
    Active = shop(u"customers.tvk"_s, false);
    const TCRVProjectPtr source = shop(u"orders.tvk"_s, true);
    LoadAndCompare(source->FileName());

    // Model against model: objects are described by their properties.
    const TCRVDifference* customer = nullptr;
    const TCRVDifference* area = nullptr;
    for (int i = 0; i < Differences.Count(); ++i) {
        const TCRVDifference* d = Differences.GetDifference(i);
        if (d->ObjectKind == okEntity && d->GetName() == u"CUSTOMER"_s)
            customer = d;
        if (d->ObjectKind == okTextArea)
            area = d;
    }
    ASSERT_NE(customer, nullptr);
    // The comment on the NAME column is enough to mark its whole table as changed.
    EXPECT_EQ(customer->Status, dsChanged);
    EXPECT_TRUE(customer->LeftText.contains(u"Name: CUSTOMER"_s))
        << customer->LeftText.join(u'\n').toStdString();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Status, dsRightOnly);
    EXPECT_TRUE(area->Selected);

    TCRVSettingsList& settings = Active->Settings->Merge_Settings;
    settings.SetValue(u"MERGEFILE"_s, source->FileName());
    settings.SetValue(u"DIAGRAMSTOADD"_s, u"Notes"_s);
    // No tick was touched, so this merge applies the comparison's own preselection.
    MergeProjects(Active.get(), Source, Differences, VersionText, TCompareFlowCalls());
    QList<TCRVTextArea*> areas;
    Active->DataDictionary->GetTextAreas(areas);
    // The area sits on two diagrams but must arrive as one object, to which the shapes on both
    // then refer.
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0]->Text, u"Orders ship within a day."_s);
    const TCRVDiagram* notes = Active->Diagrams->FindByName(u"Notes"_s);
    ASSERT_NE(notes, nullptr);
    EXPECT_NE(notes->FindControlByObjectID(areas[0]->ID()), nullptr);
    EXPECT_NE(Active->Diagrams->GetMainDiagram()->FindControlByObjectID(areas[0]->ID()), nullptr);

    // The merged project's script builds the tables, the key and the comment's column on SQLite.
    EXPECT_EQ(GenerateTest::GenerateCreateScript(*Active, Folder + u"merged.sql"_s), QString());
    TarvikTest::ScratchDatabase database(TarvikTest::SqlSystem::SQLite);
    const TarvikTest::SqlRunResult run = database.RunScriptFile(Folder + u"merged.sql"_s);
    ASSERT_TRUE(run.Ok()) << run.Output.toStdString();
    // Columns come in table and column order, so the foreign key column added by the relationship
    // follows ORDER_ID, with its parent after the arrow.
    EXPECT_EQ(GenerateTest::SQLiteColumnsAndKeys(database),
              (QStringList{u"CUSTOMER.CUSTOMER_ID"_s, u"CUSTOMER.NAME"_s, u"ORDERS.ORDER_ID"_s,
                           u"ORDERS.CUSTOMER_ID->CUSTOMER"_s}));
}
