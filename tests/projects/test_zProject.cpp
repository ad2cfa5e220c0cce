/*
 * Exercises a project as the link between its model, its diagrams and its settings, with real
 * objects of all three and callbacks that record what happens and in which order. Some tests take
 * a lone project from the fixture; those that need an active project or a set of target databases
 * build a project list and let it create the project. State outside the tests, namely the global
 * project list, the definitions folder and the files in the personal folder, is put back by the
 * test that changes it. Projects made by a list are closed before the objects they refer to go out
 * of scope.
 */
#include "projects/zProject.h"

#include "tests/projects/ProjectTestSupport.h"

#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zIntegersList.h"
#include "foundation/zMiscUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"

#include <QFileInfo>

using namespace ProjectTest;
using namespace Qt::StringLiterals;

namespace {

// The class shares its name with the helper namespace named in the using directive above. Lookup
// from inside the unnamed namespace finds the class first, so TEST_F(ProjectTest, ...) means this
// fixture; outside that namespace the name would be ambiguous.
class ProjectTest : public ProjectFixture
{
protected:
    // The entity is created in the dictionary first and named afterwards, so whatever reacts to
    // the adding runs before this name is set. Tests use the returned pointer without deleting it.
    TCRVEntity* AddEntity(TCRVProject& Project, const QString& Name)
    {
        auto* e = Project.DataDictionary->AddNew<TCRVEntity>();
        e->SetName(Name);
        return e;
    }
};

TEST_F(ProjectTest, ProjectListLifecycle)
{
    TCRVProjects list;
    QStringList events;
    // The handler also runs with null when no project is active any more, which is logged as a
    // separate event.
    list.OnActiveProjectChanged = [&](TCRVProject* P) { events.append(P ? u"active"_s : u"active none"_s); };
    list.OnProjectAdded = [&](TCRVProject*) { events.append(u"added"_s); };
    list.OnProjectRemoved = [&](TCRVProject*) { events.append(u"removed"_s); };
    QObject host;
    list.HostControl = &host;

    // The new project becomes active by itself and takes over the list's host control; there was
    // no active project before it, so the previous one is null.
    TCRVProject* first = list.NewProject();
    EXPECT_EQ(list.GetActiveProject(), first);
    EXPECT_EQ(list.PreviousProject, nullptr);
    EXPECT_EQ(first->ProjectList, &list);
    EXPECT_EQ(first->HostControl, &host);
    EXPECT_EQ(first->FileName(), GetPersonalFolder() + u"/Project1.tvk"_s);
    EXPECT_EQ(first->GetProperties().GetValue(u"PROJECTFILENAME"_s), first->FileName());
    EXPECT_EQ(ActiveProjectDiagrams, first->Diagrams.get());
    // A new project only has a file name, nothing is on disk yet. Putting a file there makes
    // Project1.tvk taken, and the next project has to move on to number 2.
    TarvikTest::WriteBytes(first->FileName(), "taken");

    TCRVProject* second = list.NewProject();
    EXPECT_EQ(second->FileName(), GetPersonalFolder() + u"/Project2.tvk"_s);
    EXPECT_EQ(list.GetActiveProject(), second);
    EXPECT_EQ(list.PreviousProject, first);
    EXPECT_EQ(list.Count(), 2);
    // For each new project the change of the active project is reported before the adding, so a
    // handler for the former may meet a project whose adding it has not heard of.
    EXPECT_EQ(events, (QStringList{u"active"_s, u"added"_s, u"active"_s, u"added"_s}));

    // Copied out before Close, since the project is not to be used afterwards; the file itself
    // must be gone by then.
    const QString versionFile = second->Versions->VersionFileName;
    events.clear();
    second->Close();
    EXPECT_EQ(events, (QStringList{u"active none"_s, u"removed"_s}));
    // Closing the active project does not bring the previous one back: both pointers become null
    // although one project is still in the list. That is why the first one is activated by hand
    // below.
    EXPECT_EQ(list.GetActiveProject(), nullptr);
    EXPECT_EQ(list.PreviousProject, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(ActiveProjectDiagrams, nullptr);
    EXPECT_FALSE(QFileInfo::exists(versionFile));

    list.SetActiveProject(first);
    first->Close();
    EXPECT_EQ(list.Count(), 0);
    // This file lies in the personal folder and not in a temporary one. Left behind, it would give
    // the first project of the next run another number and fail the name check above.
    QFile::remove(GetPersonalFolder() + u"/Project1.tvk"_s);
}

TEST_F(ProjectTest, GlobalAccessToTheActiveProject)
{
    TCRVProjects list;
    // The global points at a local list, so it has to be cleared before the list goes out of
    // scope. The checks in between are EXPECTs, which do not leave the test early and skip the
    // clearing.
    Projects = &list;
    EXPECT_EQ(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveDataDictionary(), nullptr);
    EXPECT_EQ(GetActiveDiagram(), nullptr);
    TCRVProject* project = list.NewProject();
    TCRVDiagram* main = project->Diagrams->AddMainDiagram();
    // GetActiveDiagram goes through the active project to that project's active diagram, so both
    // have to be set for it to return something.
    project->Diagrams->SetActiveDiagram(main);
    EXPECT_EQ(GetActiveProject(), project);
    EXPECT_EQ(GetActiveDataDictionary(), project->DataDictionary.get());
    EXPECT_EQ(GetActiveDiagram(), main);
    EXPECT_EQ(project->GetCurrentDiagram(), main);
    project->Close();
    EXPECT_EQ(GetActiveProject(), nullptr);
    Projects = nullptr;
}

TEST_F(ProjectTest, DefaultPropertiesAndAccessors)
{
    TCRVProjectPtr project = NewProject();
    // Held by reference: what the setters further down write is read back through this same list.
    const TCRVSettingsList& common = project->GetProperties();
    ASSERT_EQ(common.Count(), 20);
    // First and last name are checked together with the count, which pins both ends of the list of
    // defaults.
    EXPECT_EQ(common.GetName(0), u"PROJECTFILENAME"_s);
    EXPECT_EQ(common.GetName(19), u"ENDDROPDATABASESCRIPT"_s);
    EXPECT_EQ(common.GetValue(u"PRINTORIENTATION"_s), u"PORTRAIT"_s);
    EXPECT_EQ(common.GetValue(u"PRINTPAGETYPE"_s), u"A4"_s);
    EXPECT_EQ(common.GetValue(u"AUTOCREATEINDEXESONKEYS"_s), u"0"_s);
    const TCRVSettingsList& templates = project->GetNameTemplates();
    ASSERT_EQ(templates.Count(), 13);
    EXPECT_EQ(templates.GetValue(u"PKCONNAMETEMPLATE"_s), u"PK_%table%"_s);
    EXPECT_EQ(templates.GetValue(u"AKINDEXNAMETEMPLATE"_s), u"IDX_%table%_%counter%_AK"_s);
    EXPECT_EQ(project->LastPercentage, -1);

    project->SetProjectName(u"Shop"_s);
    project->SetProjectDescription(u"d"_s);
    project->SetAuthor(u"Ann"_s);
    project->SetCopyright(u"(c)"_s);
    project->SetCreated(u"2024-01-02"_s);
    project->SetModified(u"2024-01-03"_s);
    project->SetLastGeneratedFiles(u"a.sql"_s);
    EXPECT_EQ(common.GetValue(u"PROJECTNAME"_s), u"Shop"_s);
    // The setter fills the entry that was there from the start, so the name keeps its place in the
    // list.
    EXPECT_EQ(common.GetName(4), u"PROJECTNAME"_s);
    EXPECT_EQ(common.GetValue(u"COPYRIGHT"_s), u"(c)"_s);
    EXPECT_EQ(project->GetProjectDescription(), u"d"_s);
    EXPECT_EQ(project->GetAuthor(), u"Ann"_s);
    EXPECT_EQ(project->GetCreated(), u"2024-01-02"_s);
    EXPECT_EQ(project->GetModified(), u"2024-01-03"_s);
    EXPECT_EQ(project->GetLastGeneratedFiles(), u"a.sql"_s);
    // Still 20 after seven setters: none of them appended a second entry for a name that has a
    // default.
    EXPECT_EQ(common.Count(), 20);
}

TEST_F(ProjectTest, SettingTheSameFileNameFiresNothing)
{
    TCRVProjectPtr project = NewProject();
    int changes = 0;
    project->OnFileNameChanged = [&](TCRVProject*) { ++changes; };
    project->SetFileName(u"/x/a.tvk"_s);
    project->SetFileName(u"/x/a.tvk"_s);
    // Names are compared with case, so a.tvk and A.tvk differ. Of the three calls the first and
    // the third count, the repeated one does not, which gives 2.
    project->SetFileName(u"/x/A.tvk"_s);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(project->GetProperties().GetValue(u"PROJECTFILENAME"_s), u"/x/A.tvk"_s);
}

TEST_F(ProjectTest, StampsFollowTheProperties)
{
    TCRVProjects list;
    TTargetDatabases targets;
    targets.LoadDefinitions();
    // The list looks up the display name of a target here, so the definitions have to be loaded
    // before a stamp is filled.
    list.TargetDatabases = &targets;
    TCRVProject* project = list.NewProject();
    project->DataDictionary->SetTargetDBMS(u"postgresql9"_s);
    auto* stamp = project->DataDictionary->AddNew<TCRVStamp>();
    // Creating the project touched no stamp; a property change reaches every stamp at once.
    EXPECT_TRUE(stamp->ProjectName.isEmpty());
    int changes = 0;
    stamp->OnChange = [&](TCRVObject*) { ++changes; };
    project->SetProjectName(u"Shop"_s);
    EXPECT_EQ(stamp->ProjectName, u"Shop"_s);
    // The dictionary holds the id postgresql9, while the stamp shows the name found for it among
    // the targets.
    EXPECT_EQ(stamp->DBMSName, u"PostgreSQL 9"_s);
    // Project name and DBMS name both changed, yet the stamp reports a single change for the whole
    // update.
    EXPECT_EQ(changes, 1);
    project->SetAuthor(u"Ann"_s);
    project->SetCopyright(u"(c)"_s);
    project->SetCreated(u"2024-01-01"_s);
    project->SetModified(u"2024-02-02"_s);
    EXPECT_EQ(stamp->Author, u"Ann"_s);
    EXPECT_EQ(stamp->CopyRight, u"(c)"_s);
    EXPECT_EQ(stamp->Created, u"2024-01-01"_s);
    EXPECT_EQ(stamp->Modified, u"2024-02-02"_s);
    // The targets are declared after the list and so are destroyed before it; the project is
    // closed while they still exist.
    project->Close();
}

TEST_F(ProjectTest, AStampOfATargetThatIsNotInstalledIsReported)
{
    TCRVProjects list;
    // The installed targets are those of an empty folder.
    SetDefinitionsFolder(TarvikTest::NewTempDir());
    const TTargetDatabases none;
    // The folder is a setting of the whole process, so it is put back at once for the tests that
    // follow.
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    ASSERT_EQ(none.Count(), 0);
    list.TargetDatabases = &none;
    TCRVProject* project = list.NewProject();
    project->DataDictionary->SetTargetDBMS(u"postgresql9"_s);
    QStringList messages;
    // Set before the stamp is created, so a message sent by the creation itself would be caught as
    // well.
    project->DataDictionary->OnMessage = [&](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*,
                                             const QString& Text) {
        messages.append(QString::number(Kind) + u':' + Text);
    };
    auto* stamp = project->DataDictionary->AddNew<TCRVStamp>();
    project->SetProjectName(u"Shop"_s);
    EXPECT_EQ(stamp->ProjectName, u"Shop"_s);
    // Without a definition there is no display name, and the stamp falls back to the id.
    EXPECT_EQ(stamp->DBMSName, u"postgresql9"_s);
    // Exactly one message: adding the stamp sends none, the change of the project name sends this
    // one. The number in front is the message kind.
    EXPECT_EQ(messages, QStringList{u"2:Unable to find target DBMS with id \"postgresql9\"."_s});

    // Such a project is saved and opened again.
    const QString file = Folder + u"stamp.tvk"_s;
    project->SetFileName(file);
    project->Save();
    TCRVProject* again = list.NewProject();
    again->Open(file);
    EXPECT_EQ(again->DataDictionary->CountOfClass(ClassOf<TCRVStamp>()), 1);
    again->Close();
    project->Close();
}

TEST_F(ProjectTest, NewObjectsTakeTheNameTemplates)
{
    TCRVProjectPtr project = NewProject();
    // The defaults are set before anything is added, because objects take them at the moment of
    // their creation.
    project->GetProperties().SetValue(u"DEFTABLEOPTIONS"_s, u"WITH (fillfactor=70)"_s);
    project->GetProperties().SetValue(u"DEFINDEXOPTIONS"_s, u"TABLESPACE fast"_s);
    project->GetNameTemplates().SetValue(u"DEFAULTSCHEMANAME"_s, u"shop"_s);
    project->GetNameTemplates().SetValue(u"RELNAMETEMPLATE"_s, u"FK_%child%"_s);
    QList<TCRVNamedObject*> added;
    project->OnObjectAdded = [&](TCRVNamedObject* O) { added.append(O); };

    // What is expected for one target: whether table and index options are taken over, and whether
    // the default schema is.
    struct Case
    {
        QString Target;
        bool Options;
        bool Schemas;
    };
    // Both rounds use the same project, so only the change of target can explain that the second
    // entity gets neither options nor schema. The name templates apply in both rounds.
    for (const Case& c : {Case{u"postgresql9"_s, true, true}, Case{u"firebird15"_s, false, false}}) {
        project->DataDictionary->SetTargetDBMS(c.Target);
        TCRVEntity* e = AddEntity(*project, u"T_"_s + c.Target);
        EXPECT_EQ(e->PKConstraint->NameTemplate(), u"PK_%table%"_s);
        EXPECT_EQ(e->TableOptions, c.Options ? u"WITH (fillfactor=70)"_s : QString()) << qPrintable(c.Target);
        EXPECT_EQ(e->Schema, c.Schemas ? u"shop"_s : QString()) << qPrintable(c.Target);
        auto* a = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), true));
        EXPECT_EQ(a->CheckRule->NameTemplate(), u"CC_%table%_%column%"_s);
        EXPECT_EQ(a->NotNullRule->NameTemplate(), u"NN_%table%_%column%"_s);
        EXPECT_EQ(a->DefaultRule->NameTemplate(), u"DEF_%table%_%column%"_s);
        auto* i = static_cast<TCRVIndex*>(e->AddChildObject(ClassOf<TCRVIndex>(), true));
        EXPECT_EQ(i->NameTemplate(), u"IDX_%table%_%counter%"_s);
        EXPECT_EQ(i->IndexOptions, c.Options ? u"TABLESPACE fast"_s : QString()) << qPrintable(c.Target);
    }
    auto* r = project->DataDictionary->AddNew<TCRVRelationship>();
    EXPECT_EQ(r->NameTemplate(), u"FK_%child%"_s);
    // The constraint has a template of its own and does not take the one set for relationships
    // above.
    EXPECT_EQ(r->FKConstraint->NameTemplate(), u"%relname%"_s);
    // Two rounds of entity, attribute and index make six, the relationship is the seventh. The key
    // constraint and the rules that come with their owners are not reported.
    EXPECT_EQ(added.size(), 7);
    EXPECT_EQ(added.last(), r);
}

TEST_F(ProjectTest, RenamingADiagramRewritesItsHidingRules)
{
    TCRVProjectPtr project = NewProject();
    // A rule is either a bare attribute name or has a diagram name in brackets before it. The four
    // cover a match, a rule without a diagram, a match in other case and a diagram whose name
    // merely begins the same.
    project->Settings->HiddenAttributeRules = {u"[ERD].CUSTOMER_ID"_s, u"CUSTOMER_ID"_s, u"[erd].NOTE"_s,
                                               u"[ERD2].X"_s};
    TCRVDiagram* diagram = project->Diagrams->AddDiagram();
    // Named before the handler is set, so this first change of name is not among the recorded
    // ones.
    diagram->SetName(u"ERD"_s);
    QList<TCRVDiagram*> renamed;
    project->OnDiagramRenamed = [&](TCRVDiagram* D) { renamed.append(D); };
    diagram->SetName(u"Sales"_s);
    EXPECT_EQ(renamed, QList<TCRVDiagram*>{diagram});
    // The diagram name is matched as a whole and without regard to case: [erd] is rewritten,
    // [ERD2] stays. The order of the rules and the attribute part are kept.
    EXPECT_EQ(project->Settings->HiddenAttributeRules,
              (QStringList{u"[Sales].CUSTOMER_ID"_s, u"CUSTOMER_ID"_s, u"[Sales].NOTE"_s, u"[ERD2].X"_s}));
}

TEST_F(ProjectTest, HiddenAttributesByName)
{
    TCRVProjectPtr project = NewProject();
    TCRVEntity* e = AddEntity(*project, u"T"_s);
    auto* note = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), true));
    note->SetName(u"NOTE"_s);
    auto* id = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), true));
    id->SetName(u"ID"_s);
    TCRVDiagram* main = project->Diagrams->AddDiagram();
    main->SetName(u"Main"_s);
    TCRVDiagram* other = project->Diagrams->AddDiagram();
    other->SetName(u"Other"_s);
    EXPECT_EQ(project->IndexOfHiddenAttributeRule(main, id), -1);
    // The first rule has no diagram and holds on both; the second holds on Main only. The result
    // is the position of the matching rule, here 0 or 1, and -1 when none matches. NOTE is found
    // by the rule written in lower case.
    project->Settings->HiddenAttributeRules = {u"note"_s, u"[Main].ID"_s};
    EXPECT_EQ(project->IndexOfHiddenAttributeRule(main, note), 0);
    EXPECT_EQ(project->IndexOfHiddenAttributeRule(other, note), 0);
    EXPECT_EQ(project->IndexOfHiddenAttributeRule(main, id), 1);
    EXPECT_EQ(project->IndexOfHiddenAttributeRule(other, id), -1);
    bool hidden = false;
    project->Diagrams->OnQueryAttributeHidden(main, id, hidden);
    EXPECT_TRUE(hidden);
    // The flag is still true from the query before, so the handler has to write false and not
    // merely leave the flag alone.
    project->Diagrams->OnQueryAttributeHidden(other, id, hidden);
    EXPECT_FALSE(hidden);
}

TEST_F(ProjectTest, DeletingAModelObjectDeletesItsShapesFirst)
{
    TCRVProjectPtr project = NewProject();
    TCRVEntity* e = AddEntity(*project, u"CUSTOMER"_s);
    QList<TCRVDiagram*> diagrams;
    for (int i = 0; i < 3; ++i) {
        diagrams.append(project->Diagrams->AddDiagram());
        ASSERT_NE(project->Diagrams->AddObjectToDiagram(e, diagrams.last()), nullptr);
    }
    project->Diagrams->SetActiveDiagram(diagrams.first());
    QStringList events;
    // Called once for each shape, with no model object, and once for the model object. The entity
    // can still be read in that last call, where its number of shapes is logged.
    project->OnObjectRemoved = [&](TCRVNamedObject* Model, TDGObject* Shape) {
        events.append(Model ? u"model:"_s + QString::number(e->Controls.size()) : u"shape"_s);
        EXPECT_TRUE(Model || Shape);
    };
    project->DataDictionary->DeleteObject(e);
    // The shapes are reported by the diagrams that have been active (here each, as each was
    // active when added); the model object comes last, without its shapes.
    EXPECT_EQ(events, (QStringList{u"shape"_s, u"shape"_s, u"shape"_s, u"model:0"_s}));
    for (TCRVDiagram* d : diagrams)
        EXPECT_EQ(d->ControlCount(), 0);
}

TEST_F(ProjectTest, UnplacedObjectsLandOnTheGivenDiagram)
{
    TCRVProjectPtr project = NewProject();
    project->DataDictionary->SetTargetDBMS(u"postgresql9"_s);
    TCRVDiagram* main = project->Diagrams->AddMainDiagram();
    TCRVDiagram* second = project->Diagrams->AddDiagram();
    TCRVEntity* a = AddEntity(*project, u"A"_s);
    TCRVEntity* b = AddEntity(*project, u"B"_s);
    auto* text = project->DataDictionary->AddNew<TCRVTextArea>();
    auto* r = project->DataDictionary->AddNew<TCRVRelationship>();
    // The relationship refers to its ends by id, so both entities have to exist first.
    r->SetParentObjectID(a->ID());
    r->SetChildObjectID(b->ID());
    TIntegersList placed;
    project->AddUnplacedObjectsToDiagram(second, placed);
    // The text area gets a shape too, as checked below, but its id is not reported: the list holds
    // the two entities and the relationship.
    EXPECT_EQ(placed.GetCommaText(),
              QString::number(a->ID()) + u',' + QString::number(b->ID()) + u',' + QString::number(r->ID()));
    for (TCRVEntity* e : {a, b}) {
        auto* shape = dynamic_cast<TDGControl*>(second->FindControlByObjectID(e->ID()));
        ASSERT_NE(shape, nullptr);
        // Both entities land on the same spot; the call does not spread them out.
        EXPECT_EQ(shape->Left, 100);
        EXPECT_EQ(shape->Top, 100);
        EXPECT_NE(main->FindControlByObjectID(e->ID()), nullptr);
    }
    auto* textShape = dynamic_cast<TDGControl*>(second->FindControlByObjectID(text->ID()));
    ASSERT_NE(textShape, nullptr);
    EXPECT_EQ(textShape->Left, 10);
    EXPECT_EQ(textShape->Top, 10);
    // A text area does not go to the main diagram.
    EXPECT_EQ(main->FindControlByObjectID(text->ID()), nullptr);
    // Nothing left to place.
    TIntegersList again;
    project->AddUnplacedObjectsToDiagram(second, again);
    EXPECT_EQ(again.Count(), 0);
}

TEST_F(ProjectTest, ObjectsAreCreatedOnTheProjectsOwnDiagramsOnly)
{
    TCRVProjectPtr project = NewProject();
    TCRVProjectPtr other = NewProject();
    TCRVDiagram* main = project->Diagrams->AddMainDiagram();
    TCRVDiagram* second = project->Diagrams->AddDiagram();
    TCRVDiagram* foreign = other->Diagrams->AddMainDiagram();
    // A diagram of another project and a null one are refused before anything is created, so the
    // dictionary stays empty. The two -1 stand where a relationship gets the ids of its ends.
    EXPECT_EQ(project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), foreign, 5, 5, -1, -1), nullptr);
    EXPECT_EQ(project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), nullptr, 5, 5, -1, -1), nullptr);
    EXPECT_EQ(project->DataDictionary->Count(), 0);

    TCRVNamedObject* a = project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), second, 240, 120, -1, -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), u"Entity1"_s);
    auto* shape = dynamic_cast<TDGControl*>(second->FindControlByObjectID(a->ID()));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Left, 240);
    EXPECT_EQ(shape->Top, 120);
    // Asked for on the second diagram, the entity gets a shape on the main diagram as well.
    EXPECT_NE(main->FindControlByObjectID(a->ID()), nullptr);
    TCRVNamedObject* b = project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), second, 500, 120, -1, -1);
    // The last two arguments become parent and child, in this order.
    TCRVNamedObject* r =
        project->CreateObjectOnDiagram(ClassOf<TCRVRelationship>(), second, 0, 0, a->ID(), b->ID());
    auto* relationship = dynamic_cast<TCRVRelationship*>(r);
    ASSERT_NE(relationship, nullptr);
    EXPECT_EQ(relationship->ParentObjectID, a->ID());
    EXPECT_EQ(relationship->ChildObjectID, b->ID());
    EXPECT_NE(second->FindControlByObjectID(r->ID()), nullptr);
}

TEST_F(ProjectTest, ClipboardTextOfObjectsAndTheirShapes)
{
    TCRVProjectPtr project = NewProject();
    project->DataDictionary->SetTargetDBMS(u"postgresql9"_s);
    TCRVDiagram* main = project->Diagrams->AddMainDiagram();
    TCRVDiagram* second = project->Diagrams->AddDiagram();
    TCRVNamedObject* a = project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), second, 40, 40, -1, -1);
    a->SetName(u"CUSTOMER"_s);
    const QString text = project->GetObjectsXMLWithControls({a}, second);
    EXPECT_TRUE(text.contains(u"<NAME>CUSTOMER</NAME>"_s));
    // The entity has shapes on both diagrams, but only the one on the given diagram is written.
    // Without a diagram the text holds the object alone.
    EXPECT_EQ(text.count(u"<ENTC>"_s), 1);
    EXPECT_EQ(project->GetObjectsXMLWithControls({a}, nullptr).count(u"<ENTC>"_s), 0);

    // The original is still there, so the copy needs an id and a name of its own. It is placed on
    // the main diagram too, like an object created there by hand.
    project->PasteObjectsXML(text, second, false);
    EXPECT_EQ(project->DataDictionary->Count(), 2);
    TCRVNamedObject* copy = project->DataDictionary->GetItem(1);
    EXPECT_NE(copy->ID(), a->ID());
    EXPECT_NE(copy->GetName(), u"CUSTOMER"_s);
    EXPECT_NE(second->FindControlByObjectID(copy->ID()), nullptr);
    EXPECT_NE(main->FindControlByObjectID(copy->ID()), nullptr);
}

TEST_F(ProjectTest, RepositoryBookkeeping)
{
    TCRVProjectPtr project = NewProject();
    TCRVSettingsList& repository = project->Settings->RepositorySettings;
    // Text that is no number gives -1, and blanks around a number are ignored. A negative number
    // is returned as it stands, so the test for a repository project has to be "0 or more": -3 is
    // none, 0 is one.
    struct Case
    {
        QString Text;
        int Number;
    } cases[] = {{QString(), -1}, {u"abc"_s, -1}, {u"0"_s, 0}, {u" 12 "_s, 12}, {u"-3"_s, -3}};
    for (const Case& c : cases) {
        repository.SetValue(REPOSITORYVERSIONNUMBER, c.Text);
        EXPECT_EQ(project->GetRepositoryVersionNumber(), c.Number) << qPrintable(c.Text);
        EXPECT_EQ(project->IsRepositoryProject(), c.Number >= 0) << qPrintable(c.Text);
    }
    EXPECT_EQ(project->GetRepositoryLatestVersionDate(), QString());
    repository.SetValue(REPOSITORYGETLATESTVERSIONDATE, u" 2024-05-06 07:08:09 "_s);
    // The time is dropped and the date is shown in the short form of the current locale. The
    // expected text is made the same way, so the test does not depend on the machine's language.
    EXPECT_EQ(project->GetRepositoryLatestVersionDate(),
              QLocale().toString(QDate(2024, 5, 6), QLocale::ShortFormat));
    repository.SetValue(REPOSITORYGETLATESTVERSIONDATE, u"not a date"_s);
    EXPECT_EQ(project->GetRepositoryLatestVersionDate(), QString());
}

} // namespace
