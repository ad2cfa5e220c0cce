// The three-way merge of a commit: each kind of change on each side, each kind of conflict.
#include "repository/zRepositoryMerger.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/projects/ProjectTestSupport.h"
#define TARVIK_QSTRING_PRINTTO
#include "tests/repository/RepositoryTestSupport.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

// The layout every control starts with. As all versions share it, a layout difference in a test
// comes from that test's own edit.
const QString Layout = u"<W>100</W><H>80</H><L>10</L><T>20</T><BRUSH>0,1</BRUSH>"_s;

// Three entities, each with one control on diagram 1, which the version brings along by itself.
// Tests copy this value for the latest and the local version and edit the copies, so whatever they
// leave alone is equal on all sides.
Version BaseVersion()
{
    Version v;
    v.Entities = {{1, u"Customer"_s, u"c"_s, u"note"_s}, {2, u"Order"_s, u"o"_s, QString()}, {3, u"Item"_s, u"i"_s, QString()}};
    v.Controls = {{1, 1, Layout}, {2, 1, Layout}, {3, 1, Layout}};
    return v;
}

// Takes a commit through its steps: the constructor loads the three versions and collects the
// changes, Resolve answers the hard conflicts, and Run merges and reads the result back. Resolve
// has to come before Run, as the answers are stored in the changes that the merge reads.
class Merge
{
public:
    Merge(const Version& Base, const Version& Latest, const Version& Local) : merger(nullptr)
    {
        merger.LoadVersionTexts(Base.Text(), Latest.Text(), Local.Text());
        // Renumbering comes before collecting, so the changes carry the final numbers. Without it,
        // objects added under the same number on both sides would be taken for one object.
        merger.RenumberNewLocalObjects();
        merger.CollectChanges(changes);
    }

    TCRVRepositoryMergeChange* Change(qint32 ID) { return FindChangeByObjectID(changes, ID); }

    void Resolve(const QString& Resolution)
    {
        for (int i = 0; i < changes.Count(); ++i)
            if (changes.GetChange(i)->IsHardConflict)
                changes.GetChange(i)->SetPropertyValue(u"ConflictResolution"_s, Resolution);
    }

    // The merged project, read back as a version.
    TCRVRepositoryVersionSlot& Run()
    {
        merger.Merge(changes);
        // The merged text is loaded again, so the tests check what a reader of the saved project
        // would get. The returned reference belongs to this object and must not outlive it.
        result.Load(merger.GetMergedProjectText());
        return result;
    }

    TCRVRepositoryMerger merger;
    TCRVRepositoryChangesList changes;
    TCRVRepositoryVersionSlot result;
};

TCRVEntity* EntityOf(TCRVRepositoryVersionSlot& Slot, qint32 ID)
{
    // Gives null both when the number is missing and when it belongs to something other than an
    // entity, so tests can use null to mean deleted.
    return dynamic_cast<TCRVEntity*>(Slot.Model->FindByID(ID));
}

QString ControlText(TCRVRepositoryVersionSlot& Slot, qint32 ID, qint32 DiagramID)
{
    for (const TCRVNamedObject* item : Slot.DiagramObjects.Items()) {
        const auto* control = static_cast<const TCRVDiagramObject*>(item);
        if (control->ID() == ID && control->DiagramID == DiagramID)
            return control->Text;
    }
    return u"<none>"_s;
}

} // namespace

TEST(RepositoryMerger, OneSidedChangesNeedNoQuestion)
{
    const Version base = BaseVersion();
    Version latest = base, local = base;
    Find(latest, 2)->Comment = u"repository edit"_s;
    Find(local, 1)->Comment = u"local edit"_s;
    Find(local, 1)->Note = u"my note"_s;
    Remove(local, 3);
    Merge merge(base, latest, local);
    // The diagram lost a control: an edit of the diagram too.
    ASSERT_EQ(merge.changes.Count(), 3);
    EXPECT_EQ(FindChangeByDiagramID(merge.changes, 1)->ChangeDescription, u"Edited diagram"_s);
    EXPECT_EQ(merge.Change(1)->ChangeDescription, u"Edited object"_s);
    EXPECT_EQ(merge.Change(1)->GetPropertyValue(u"ConflictType"_s), u"No conflict"_s);
    EXPECT_EQ(merge.Change(1)->ObjectTypeDescription, u"Entity"_s);
    EXPECT_EQ(merge.Change(3)->ChangeDescription, u"Deleted object"_s);
    // The local version no longer has this object, so its name has to come from a version that
    // still does.
    EXPECT_EQ(merge.Change(3)->GetPropertyValue(u"ObjectName"_s), u"Item"_s);
    EXPECT_EQ(CountUnresolvedConflicts(merge.changes), 0);
    TCRVRepositoryVersionSlot& result = merge.Run();
    EXPECT_EQ(EntityOf(result, 1)->Comment, u"local edit"_s);
    // The repository's texts are kept only where the user left them as they were.
    EXPECT_EQ(EntityOf(result, 1)->Note, u"my note"_s);
    EXPECT_EQ(EntityOf(result, 2)->Comment, u"repository edit"_s);
    EXPECT_EQ(EntityOf(result, 3), nullptr);
    EXPECT_EQ(ControlText(result, 3, 1), u"<none>"_s);
    EXPECT_EQ(result.Settings->CommonSettings.GetValue(u"PROJECTNAME"_s), u"Shop"_s);
}

// A save writes the stamp's modification date: that alone is no change to commit.
TEST(RepositoryMerger, AStampThatOnlyGotANewDateIsUnchanged)
{
    Version base = BaseVersion();
    base.StampModified = u"2026-01-01"_s;
    Version local = base;
    local.StampModified = u"2026-02-02"_s;
    Merge merge(base, base, local);
    EXPECT_EQ(merge.changes.Count(), 0);
    local.Entities[0].Comment = u"edited"_s;
    // The local version still has the newer stamp here, and the count of 1 shows that the stamp
    // adds nothing to a real edit.
    Merge edited(base, base, local);
    EXPECT_EQ(edited.changes.Count(), 1);
}

TEST(RepositoryMerger, ObjectsAddedOnBothSidesAtOnceBothSurvive)
{
    const Version base = BaseVersion();
    Version latest = base, local = base;
    latest.Entities.push_back({11, u"Invoice"_s, QString(), QString()});
    latest.Controls.push_back({11, 1, Layout});
    latest.LastID = 11;
    local.Entities.push_back({11, u"Payment"_s, QString(), QString()});
    // The unusual position marks the local control, so the checks below can tell whether it
    // followed its entity to the new number.
    local.Controls.push_back({11, 1, u"<L>500</L>"_s});
    local.LastID = 11;
    Merge merge(base, latest, local);
    // The local object is numbered after everything the latest version holds.
    ASSERT_NE(FindChangeByObjectID(merge.changes, 12), nullptr);
    EXPECT_EQ(merge.Change(12)->ChangeDescription, u"New object"_s);
    TCRVRepositoryVersionSlot& result = merge.Run();
    EXPECT_EQ(EntityOf(result, 11)->Name(), u"Invoice"_s);
    EXPECT_EQ(EntityOf(result, 12)->Name(), u"Payment"_s);
    EXPECT_TRUE(ControlText(result, 12, 1).contains(u"<L>500</L>"_s));
    EXPECT_FALSE(ControlText(result, 11, 1).contains(u"<L>500</L>"_s));
}

TEST(RepositoryMerger, HardConflictsFollowTheChosenResolution)
{
    struct Case
    {
        const char* What;
        // In the edits below, L is the latest version in the repository and M is the local one.
        std::function<void(Version& Latest, Version& Local)> Edit;
        QString Description;
        // Expected comment of entity 2 after "Keep local version" / "Keep repository version";
        // "<gone>" when it is deleted.
        QString KeepLocal;
        QString KeepRepository;
    };
    const Case cases[] = {
        {"edited on both sides",
         [](Version& L, Version& M) {
             Find(L, 2)->Comment = u"theirs"_s;
             Find(L, 2)->Note = u"their note"_s;
             Find(M, 2)->Comment = u"mine"_s;
         },
         u"Object edited but has been edited in the repository also."_s, u"mine"_s, u"theirs"_s},
        {"edited locally, deleted in the repository",
         [](Version& L, Version& M) {
             Remove(L, 2);
             Find(M, 2)->Comment = u"mine"_s;
         },
         u"Object edited but has been deleted from the repository."_s, u"mine"_s, u"<gone>"_s},
        {"deleted locally, edited in the repository",
         [](Version& L, Version& M) {
             Find(L, 2)->Comment = u"theirs"_s;
             Remove(M, 2);
         },
         u"Object deleted but has been edited in the repository."_s, u"<gone>"_s, u"theirs"_s},
    };
    // Three cases with two answers each make six merges. Each builds its versions anew, because an
    // answer changes the state of the collected changes.
    for (const Case& c : cases)
        for (const QString& resolution : {ResolutionKeepLocal, ResolutionKeepRepository}) {
            SCOPED_TRACE(std::string(c.What) + " / " + resolution.toStdString());
            const Version base = BaseVersion();
            Version latest = base, local = base;
            c.Edit(latest, local);
            Merge merge(base, latest, local);
            ASSERT_NE(merge.Change(2), nullptr);
            EXPECT_TRUE(merge.Change(2)->IsHardConflict);
            EXPECT_EQ(merge.Change(2)->ConflictDescription, c.Description);
            EXPECT_EQ(merge.Change(2)->GetPropertyValue(u"ConflictType"_s), u"Hard conflict (Unresolved)"_s);
            EXPECT_EQ(merge.Change(2)->LeftName, u"Entity \"Order\""_s);
            // The details put the two sides' properties side by side, paired by property.
            const TCRVRepositoryMergeChange& change = *merge.Change(2);
            EXPECT_FALSE(change.LeftText.isEmpty());
            // The repository side has a comment to show just where it still has the entity; where
            // it deleted it, the right text must not contain one.
            const bool repositoryKeeps = c.KeepRepository != u"<gone>"_s;
            EXPECT_EQ(change.RightText.join(QString()).contains(u"Comment: theirs"_s), repositoryKeeps);
            if (repositoryKeeps) {
                bool paired = false;
                // One matching line is enough. The left side is checked by its property name
                // alone, because this also runs for the entity deleted locally, which has no
                // "mine" to show.
                for (const TCRVMergeDetailLine& line : change.Details)
                    paired =
                        paired || (line.Status == msChanged && line.LeftString.startsWith(u"Comment: "_s) &&
                                   line.RightString == u"Comment: theirs"_s);
                EXPECT_TRUE(paired);
            }
            EXPECT_EQ(CountUnresolvedConflicts(merge.changes), 1);
            merge.Resolve(resolution);
            EXPECT_EQ(CountUnresolvedConflicts(merge.changes), 0);
            EXPECT_EQ(merge.Change(2)->GetPropertyValue(u"Conflict"_s), u"Resolved conflict"_s);
            TCRVRepositoryVersionSlot& result = merge.Run();
            const QString expected = resolution == ResolutionKeepLocal ? c.KeepLocal : c.KeepRepository;
            TCRVEntity* entity = EntityOf(result, 2);
            // A deleted entity is turned into the same marker the cases use, so one comparison
            // covers both kept and deleted entities.
            EXPECT_EQ(entity ? entity->Comment.Get() : u"<gone>"_s, expected);
            // The control goes and comes with its object.
            EXPECT_EQ(ControlText(result, 2, 1) == u"<none>"_s, expected == u"<gone>"_s);
            // The title is compared as a std::string, by its characters and not by its address.
            // The note was changed in the repository alone, so keeping the local version settles
            // the comment but does not undo the note.
            if (entity && c.What == std::string("edited on both sides") && resolution == ResolutionKeepLocal)
                EXPECT_EQ(entity->Note, u"their note"_s); // the repository's texts stay
        }
}

TEST(RepositoryMerger, DeletedOnBothSidesIsNoConflict)
{
    const Version base = BaseVersion();
    Version latest = base, local = base;
    Remove(latest, 3);
    Remove(local, 3);
    Merge merge(base, latest, local);
    // The deletion is still listed as a change although the repository has already made it, but it
    // asks no question and merging it a second time does no harm.
    ASSERT_NE(merge.Change(3), nullptr);
    EXPECT_EQ(merge.Change(3)->ChangeDescription, u"Deleted object"_s);
    EXPECT_FALSE(merge.Change(3)->IsHardConflict);
    EXPECT_EQ(EntityOf(merge.Run(), 3), nullptr);
}

TEST(RepositoryMerger, ControlLayoutsMergeElementByElement)
{
    const Version base = BaseVersion();
    Version latest = base, local = base;
    // Resized locally only: no listed change, yet the size arrives.
    local.Controls[0].Layout = u"<W>300</W><H>90</H><L>10</L><T>20</T><BRUSH>0,1</BRUSH>"_s;
    // Moved locally, recoloured in the repository (and in other letter case, which is no change).
    local.Controls[1].Layout = u"<W>100</W><H>80</H><L>400</L><T>500</T><BRUSH>0,1</BRUSH>"_s;
    // This control is changed on both sides but in different elements: position locally, brush in
    // the repository. The merge has to take each element from the side that changed it.
    latest.Controls[1].Layout = u"<W>100</W><H>80</H><L>10</L><T>20</T><BRUSH>0,255</BRUSH>"_s;
    latest.Controls[2].Layout = u"<w>100</w><H>80</H><L>10</L><T>20</T><BRUSH>0,1</BRUSH>"_s;
    Merge merge(base, latest, local);
    // The move edits the diagram (a soft conflict with the repository's recolouring); no object changed.
    ASSERT_EQ(merge.changes.Count(), 1);
    EXPECT_EQ(merge.changes.GetChange(0)->ChangeDescription, u"Edited diagram"_s);
    EXPECT_EQ(merge.changes.GetChange(0)->GetPropertyValue(u"ConflictType"_s), u"Soft conflict"_s);
    TCRVRepositoryVersionSlot& result = merge.Run();
    EXPECT_TRUE(ControlText(result, 1, 1).contains(u"<W>300</W><H>90</H>"_s));
    const QString moved = ControlText(result, 2, 1);
    // Against the base values 10, 20 and "0,1", the local side changed the position to 400 and 500
    // and the repository changed the brush to "0,255". The merged control has all three new
    // values.
    EXPECT_TRUE(moved.contains(u"<L>400</L><T>500</T>"_s)) << moved.toStdString();
    EXPECT_TRUE(moved.contains(u"<BRUSH>0,255</BRUSH>"_s)) << moved.toStdString();
}

TEST(RepositoryMerger, DiagramsNewEditedAndDeleted)
{
    const Version base = BaseVersion();
    {
        // A new local diagram is numbered after the latest version's diagrams; its controls follow.
        Version latest = base, local = base;
        latest.Diagrams.push_back({2, u"Theirs"_s, QString()});
        latest.LastDiagramID = 2;
        // Both sides give their new diagram number 2. The latest version's last diagram number is
        // 2, so the local one becomes 3, and the control placed on it must name diagram 3 as well.
        local.Diagrams.push_back({2, u"Mine"_s, QString()});
        local.Controls.push_back({1, 2, Layout});
        local.LastDiagramID = 2;
        Merge merge(base, latest, local);
        ASSERT_NE(FindChangeByDiagramID(merge.changes, 3), nullptr);
        EXPECT_EQ(FindChangeByDiagramID(merge.changes, 3)->ChangeDescription, u"New diagram"_s);
        TCRVRepositoryVersionSlot& result = merge.Run();
        // The counter has to rise with the renumbered diagram, or the next new diagram would get a
        // number already in use.
        EXPECT_EQ(result.LastDiagramID, 3);
        ASSERT_NE(result.Diagrams.FindByID(3), nullptr);
        EXPECT_EQ(result.Diagrams.FindByID(3)->Name(), u"Mine"_s);
        EXPECT_EQ(result.Diagrams.FindByID(2)->Name(), u"Theirs"_s);
        EXPECT_NE(ControlText(result, 1, 3), u"<none>"_s);
    }
    for (const QString& resolution : {ResolutionKeepLocal, ResolutionKeepRepository}) {
        // Edited locally, deleted in the repository: asked, not dropped.
        Version with = base;
        with.Diagrams.push_back({2, u"Side"_s, u"x"_s});
        with.Controls.push_back({1, 2, Layout});
        with.LastDiagramID = 2;
        Version latest = with, local = with;
        // Takes away the diagram and the one control on it, as both were added last. The local
        // copy keeps them and edits the description.
        latest.Diagrams.pop_back();
        latest.Controls.pop_back();
        local.Diagrams.back().Desc = u"edited"_s;
        // The base is the version that already has the diagram. Against the plain base the local
        // diagram would count as new and not as deleted by the repository.
        Merge merge(with, latest, local);
        TCRVRepositoryMergeChange* change = FindChangeByDiagramID(merge.changes, 2);
        ASSERT_NE(change, nullptr);
        EXPECT_TRUE(change->IsHardConflict);
        EXPECT_EQ(change->ConflictDescription, u"Diagram edited but has been deleted from the repository."_s);
        merge.Resolve(resolution);
        TCRVRepositoryVersionSlot& result = merge.Run();
        const bool kept = resolution == ResolutionKeepLocal;
        EXPECT_EQ(result.Diagrams.FindByID(2) != nullptr, kept) << resolution.toStdString();
        // The control shares the fate of its diagram: it is kept with the local answer and gone
        // with the repository's.
        EXPECT_EQ(ControlText(result, 1, 2) != u"<none>"_s, kept) << resolution.toStdString();
    }
}

TEST(RepositoryMerger, SettingsMergeByName)
{
    Version base = BaseVersion();
    base.Common = {{u"AUTHOR"_s, u"ann"_s}, {u"COMPANY"_s, u"acme"_s}};
    Version latest = base, local = base;
    latest.Common[u"AUTHOR"_s] = u"bob"_s;
    latest.Common[u"COMPANY"_s] = u"their company"_s;
    local.Common[u"COMPANY"_s] = u"my company"_s;
    Merge merge(base, latest, local);
    // No answer is given before the merge. AUTHOR was changed in the repository alone, so "bob"
    // arrives; COMPANY was changed on both sides, and the local value wins without a question.
    TCRVRepositoryVersionSlot& result = merge.Run();
    EXPECT_EQ(result.Settings->CommonSettings.GetValue(u"AUTHOR"_s), u"bob"_s);
    EXPECT_EQ(result.Settings->CommonSettings.GetValue(u"COMPANY"_s), u"my company"_s);
}

TEST(RepositoryMerger, AnEmptyControlElementDoesNotEndTheScan)
{
    QString text = BaseVersion().Text();
    // The empty element goes ahead of the three real controls. A scan that took empty content for
    // the end of the list would find none of them, so the count of 3 shows that it is skipped.
    text.replace(u"<ENTITYCONTROLS>"_s, u"<ENTITYCONTROLS>\r\n<ENTC></ENTC>"_s);
    TCRVRepositoryVersionSlot slot;
    slot.Load(text);
    EXPECT_EQ(slot.DiagramObjects.Count(), 3);
    EXPECT_EQ(slot.Model->Count(), 3);
    EXPECT_EQ(slot.LastDiagramID, 1);
    EXPECT_EQ(slot.Diagrams.Count(), 1);
}

// The three versions are read on threads of their own; each slot holds what a read of its text
// alone gives, a latest version that is the base shares its model, a failure of any comes out.
TEST(RepositoryMerger, VersionsReadSideBySideAreThoseReadOneByOne)
{
    const Version base = BaseVersion();
    Version latest = base, local = base;
    Find(latest, 2)->Comment = u"repository edit"_s;
    Find(local, 1)->Note = u"my note"_s;
    // Joins settings, model and display preferences as text with the last diagram number. Diagrams
    // and controls enter by their count, so a difference inside one of them would not show here.
    const auto textOf = [](const TCRVRepositoryVersionSlot& Slot) {
        return Slot.Settings->GetXML() + Slot.Model->GetXML() + QString::number(Slot.LastDiagramID) +
               Slot.DisplayPreferences + QString::number(Slot.Diagrams.Count()) +
               QString::number(Slot.DiagramObjects.Count());
    };
    for (const bool latestIsBase : {false, true}) {
        SCOPED_TRACE(latestIsBase ? "latest is the base" : "latest edited");
        const QString texts[] = {base.Text(), latestIsBase ? base.Text() : latest.Text(), local.Text()};
        TCRVRepositoryMerger merger(nullptr);
        merger.LoadVersionTexts(texts[0], texts[1], texts[2]);
        // The slots stand in the same order as the texts, so index i names the same version in
        // both arrays.
        const TCRVRepositoryVersionSlot* read[] = {&merger.Base, &merger.Latest, &merger.Local};
        for (int i = 0; i < 3; ++i) {
            TCRVRepositoryVersionSlot alone;
            alone.Load(texts[i]);
            EXPECT_EQ(textOf(*read[i]), textOf(alone)) << i;
        }
        // When both texts are equal, the latest and the base slot hold the same model object. Code
        // that changes one of the two models would then change the other as well.
        EXPECT_EQ(merger.Latest.Model == merger.Base.Model, latestIsBase);
    }
    QString bad = local.Text();
    bad.replace(u"<DBID>"_s, u"<DBID>../"_s);
    // Makes sure the replacement found its tag. If it had not, the text would still be valid and
    // the loads below would have nothing to fail on.
    ASSERT_NE(bad, local.Text());
    // Puts the bad text in each of the three places in turn. The error arises on a reading thread
    // and has to reach the caller as an ECRVError, whichever version caused it.
    for (int failing = 0; failing < 3; ++failing) {
        QString texts[] = {base.Text(), latest.Text(), local.Text()};
        texts[failing] = bad;
        TCRVRepositoryMerger merger(nullptr);
        EXPECT_THROW(merger.LoadVersionTexts(texts[0], texts[1], texts[2]), ECRVError) << failing;
    }
}

TEST(RepositoryMerger, MergedProjectTextIsAProjectFileWithOneVersion)
{
    const Version base = BaseVersion();
    // With three equal versions there is nothing to merge, so the text shows the frame that is
    // written regardless of changes, including the three controls of the base.
    Merge merge(base, base, base);
    merge.merger.Merge(merge.changes);
    const QString text = merge.merger.GetMergedProjectText();
    EXPECT_TRUE(text.startsWith(uR"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)"_s + CRLF +
                                u"\r\n<FILEFORMATVERSION>60</FILEFORMATVERSION>\r\n\r\n<VERSION>"_s));
    EXPECT_TRUE(text.endsWith(u"</VERSION></tarvik>"_s));
    EXPECT_TRUE(text.contains(u"<DisplayPreferences>"_s));
    EXPECT_TRUE(text.contains(u"<DiagramFolders>"_s));
    EXPECT_EQ(text.count(u"<ENTC>"_s), 3);
}

// ---- Merges of real models: property by property, references checked, the result generated

namespace {

// Merges whole models instead of short texts. Edited makes a version from a changed shop, Collect
// loads it against the untouched shop, Opened saves the merge and opens it as a project, and
// Catalog runs its create script to show what a database makes of it.
class ModelMerge : public ProjectTest::ProjectFixture
{
protected:
    // Customer 1-n orders; a product table nothing refers to.
    static std::unique_ptr<TCRVDataDictionary> Shop()
    {
        // Base, latest and local version come from separate calls of this method. The objects have
        // to be created in the same order each time so that they get the same numbers, by which
        // the merge recognises them.
        auto model = GenerateTest::NewModel(u"sqlite"_s);
        TCRVEntity* customer = GenerateTest::AddEntity(*model, u"CUSTOMER"_s);
        GenerateTest::AddAttribute(customer, u"CUSTOMER_ID"_s, true);
        GenerateTest::AddAttribute(customer, u"NAME"_s);
        GenerateTest::AddAttribute(customer, u"CITY"_s);
        TCRVEntity* orders = GenerateTest::AddEntity(*model, u"ORDERS"_s);
        GenerateTest::AddAttribute(orders, u"ORDER_ID"_s, true);
        GenerateTest::AddAttribute(orders, u"NOTE_TEXT"_s);
        TCRVEntity* product = GenerateTest::AddEntity(*model, u"PRODUCT"_s);
        GenerateTest::AddAttribute(product, u"PRODUCT_ID"_s, true);
        // Comes last because the relationship looks up both tables by name, and because it adds
        // the CUSTOMER_ID column to ORDERS behind the table's own columns.
        Relate(*model, u"CUSTOMER"_s, u"ORDERS"_s);
        return model;
    }

    static TCRVRelationship* Relate(TCRVDataDictionary& Model, const QString& Parent, const QString& Child)
    {
        auto* r = Model.AddNew<TCRVRelationship>();
        r->RelationshipType = rtNonIdentifying;
        r->SetParentObjectID(Model.FindByName(Parent)->ID());
        r->SetChildObjectID(Model.FindByName(Child)->ID());
        // Parent and child must both be set by now, as the columns added to the child are derived
        // from the parent's key.
        r->AddMissingForeignKeys();
        return r;
    }

    static TCRVEntity* Table(TCRVDataDictionary& Model, const QString& Name)
    {
        return dynamic_cast<TCRVEntity*>(Model.FindByName(Name));
    }

    static TCRVAttribute* Column(TCRVDataDictionary& Model, const QString& Table_, const QString& Name)
    {
        // The result is null when the table or the column is missing, so tests can also use this
        // method to ask whether a column exists.
        TCRVEntity* entity = Table(Model, Table_);
        return entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Name)) : nullptr;
    }

    static QString Text(const TCRVDataDictionary& Model)
    {
        // Fresh settings and no diagrams go into every text, so versions made here differ in their
        // models alone.
        TCRVProjectSettings settings;
        return ComposeVersionXML(nullptr, &settings, &Model, nullptr);
    }

    // The base model with an edit made on a copy of it.
    static QString Edited(const std::function<void(TCRVDataDictionary&)>& Edit)
    {
        // The edit works on a newly built shop, so edits of one case cannot leak into another or
        // into the base.
        auto model = Shop();
        Edit(*model);
        return Text(*model);
    }

    // The changes of a commit of Local over Latest, both made from the shop.
    static void Collect(TCRVRepositoryMerger& Merger, TCRVRepositoryChangesList& Changes,
                        const QString& Latest, const QString& Local)
    {
        Merger.LoadVersionTexts(Text(*Shop()), Latest, Local);
        Merger.RenumberNewLocalObjects();
        Merger.CollectChanges(Changes);
    }

    // The merged project, opened as a project file is.
    TCRVProjectPtr Opened(TCRVRepositoryMerger& Merger, const TCRVRepositoryChangesList& Changes)
    {
        Merger.Merge(Changes);
        const QString file = Folder + u"merged.tvk"_s;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The bytes have to match the iso-8859-1 declaration at the head of the merged text. The
        // file is closed before the project opens it, so nothing is left in the write buffer.
        out.write(Merger.GetMergedProjectText().toLatin1());
        out.close();
        TCRVProjectPtr project = NewProject();
        project->Open(file);
        return project;
    }

    // The project's create script run on a fresh SQLite database: the columns of each table as
    // "TABLE.COLUMN", and each foreign key as "TABLE.COLUMN->PARENT".
    QStringList Catalog(TCRVProject& Project)
    {
        // The generator returns its message as text, and an empty one means the script was
        // written. The script then runs on a new database, so the catalog shows this project's
        // tables and nothing from an earlier case.
        EXPECT_EQ(GenerateTest::GenerateCreateScript(Project, Folder + u"merged.sql"_s), QString());
        TarvikTest::ScratchDatabase database(TarvikTest::SqlSystem::SQLite);
        const TarvikTest::SqlRunResult run = database.RunScriptFile(Folder + u"merged.sql"_s);
        EXPECT_TRUE(run.Ok()) << run.Output.toStdString();
        return GenerateTest::SQLiteColumnsAndKeys(database);
    }
};

} // namespace

TEST_F(ModelMerge, EditsOfDifferentPropertiesMergeAndConflictsAreWhereBothChangedOneProperty)
{
    if (const QString why = TarvikTest::SqlSystemUnavailableReason(TarvikTest::SqlSystem::SQLite);
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    using TEdit = std::function<void(TCRVDataDictionary&)>;
    struct Case
    {
        const char* What;
        TEdit Repository;
        TEdit Mine;
        bool Conflict;
        // Checks of the merged model, with the local side kept where there is a conflict.
        std::function<void(TCRVDataDictionary&)> Check;
        QStringList Columns; // of CUSTOMER on SQLite
    };
    // The order counts, as the columns are compared as a list: a merge that kept all attributes
    // but moved one would fail.
    const QStringList shopColumns = {u"CUSTOMER.CUSTOMER_ID"_s, u"CUSTOMER.NAME"_s, u"CUSTOMER.CITY"_s};
    const Case cases[] = {
        {"different attributes of one entity",
         [](TCRVDataDictionary& M) { Column(M, u"CUSTOMER"_s, u"CITY"_s)->Comment = u"their city"_s; },
         [](TCRVDataDictionary& M) { Column(M, u"CUSTOMER"_s, u"NAME"_s)->Comment = u"my name"_s; }, false,
         [](TCRVDataDictionary& M) {
             EXPECT_EQ(Column(M, u"CUSTOMER"_s, u"CITY"_s)->Comment, u"their city"_s);
             EXPECT_EQ(Column(M, u"CUSTOMER"_s, u"NAME"_s)->Comment, u"my name"_s);
         },
         shopColumns},
        {"a comment and a note of one entity",
         [](TCRVDataDictionary& M) { Table(M, u"CUSTOMER"_s)->Note = u"their note"_s; },
         [](TCRVDataDictionary& M) { Table(M, u"CUSTOMER"_s)->Comment = u"my comment"_s; }, false,
         [](TCRVDataDictionary& M) {
             EXPECT_EQ(Table(M, u"CUSTOMER"_s)->Note, u"their note"_s);
             EXPECT_EQ(Table(M, u"CUSTOMER"_s)->Comment, u"my comment"_s);
         },
         shopColumns},
        {"both sides add an attribute to one entity",
         [](TCRVDataDictionary& M) { GenerateTest::AddAttribute(Table(M, u"CUSTOMER"_s), u"PHONE"_s); },
         [](TCRVDataDictionary& M) { GenerateTest::AddAttribute(Table(M, u"CUSTOMER"_s), u"EMAIL"_s); },
         false,
         [](TCRVDataDictionary& M) {
             EXPECT_NE(Column(M, u"CUSTOMER"_s, u"PHONE"_s), nullptr);
             EXPECT_NE(Column(M, u"CUSTOMER"_s, u"EMAIL"_s), nullptr);
         },
         // The local addition follows the local attribute before it.
         shopColumns + QStringList{u"CUSTOMER.EMAIL"_s, u"CUSTOMER.PHONE"_s}},
        {"the same property on both sides",
         [](TCRVDataDictionary& M) {
             Column(M, u"CUSTOMER"_s, u"NAME"_s)->Comment = u"their name"_s;
             Table(M, u"CUSTOMER"_s)->Note = u"their note"_s;
         },
         [](TCRVDataDictionary& M) { Column(M, u"CUSTOMER"_s, u"NAME"_s)->Comment = u"my name"_s; }, true,
         [](TCRVDataDictionary& M) {
             EXPECT_EQ(Column(M, u"CUSTOMER"_s, u"NAME"_s)->Comment, u"my name"_s);
             // What only one side changed stays whatever the answer.
             EXPECT_EQ(Table(M, u"CUSTOMER"_s)->Note, u"their note"_s);
         },
         shopColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TCRVRepositoryMerger merger(nullptr);
        TCRVRepositoryChangesList changes;
        Collect(merger, changes, Edited(c.Repository), Edited(c.Mine));
        // The customer exists in the base, so its number is the same in all versions and
        // renumbering the new local objects does not touch it.
        const qint32 customer = merger.Base.Model->FindByName(u"CUSTOMER"_s)->ID();
        TCRVRepositoryMergeChange* change = FindChangeByObjectID(changes, customer);
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->IsHardConflict, c.Conflict);
        if (c.Conflict) {
            // The details put the property of each side against the other's.
            bool paired = false;
            for (const TCRVMergeDetailLine& line : change->Details)
                if (line.Status == msChanged)
                    paired = paired || (line.LeftString.contains(u"my name"_s) &&
                                        line.RightString.contains(u"their name"_s));
            EXPECT_TRUE(paired);
            // The answer is given just for the case that conflicts; the other three have to merge
            // without one.
            change->SetPropertyValue(u"ConflictResolution"_s, ResolutionKeepLocal);
        }
        TCRVProjectPtr merged = Opened(merger, changes);
        c.Check(*merged->DataDictionary);
        QStringList columns;
        for (const QString& column : Catalog(*merged))
            if (column.startsWith(u"CUSTOMER."_s))
                columns << column;
        EXPECT_EQ(columns, c.Columns);
    }
}

TEST_F(ModelMerge, AnEntityDeletedOnOneSideThatTheOtherRelatedToIsAConflict)
{
    if (const QString why = TarvikTest::SqlSystemUnavailableReason(TarvikTest::SqlSystem::SQLite);
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Relating PRODUCT to ORDERS also adds PRODUCT_ID to ORDERS. The two edits therefore meet in
    // the reference to PRODUCT, although neither side edits the product's own properties.
    const auto relate = [](TCRVDataDictionary& M) { Relate(M, u"PRODUCT"_s, u"ORDERS"_s); };
    const auto remove = [](TCRVDataDictionary& M) { M.DeleteObject(M.FindByName(u"PRODUCT"_s)); };
    struct Case
    {
        const char* What;
        std::function<void(TCRVDataDictionary&)> Repository, Mine;
    };
    const Case cases[] = {{"deleted locally, related in the repository", relate, remove},
                          {"related locally, deleted in the repository", remove, relate}};
    for (const Case& c : cases)
        for (const QString& resolution : {ResolutionKeepLocal, ResolutionKeepRepository}) {
            SCOPED_TRACE(std::string(c.What) + " / " + resolution.toStdString());
            TCRVRepositoryMerger merger(nullptr);
            TCRVRepositoryChangesList changes;
            Collect(merger, changes, Edited(c.Repository), Edited(c.Mine));
            // One question for the whole matter: the product, the relationship and the column in
            // ORDERS depend on each other and are settled by a single answer.
            EXPECT_EQ(CountUnresolvedConflicts(changes), 1);
            QList<TCRVRepositoryMergeChange*> conflicts;
            CollectConflicts(changes, conflicts);
            ASSERT_EQ(conflicts.size(), 1);
            // Both sides are shown.
            EXPECT_FALSE(conflicts[0]->LeftName.isEmpty());
            EXPECT_FALSE(conflicts[0]->RightName.isEmpty());
            EXPECT_FALSE(conflicts[0]->Details.empty());
            // The list holds pointers to the collected changes, not copies, so the answer set here
            // is the one the merge reads.
            conflicts[0]->SetPropertyValue(u"ConflictResolution"_s, resolution);
            TCRVProjectPtr merged = Opened(merger, changes);
            // The side kept decides whether the product and its relationship stay; they never part.
            const bool product = merged->DataDictionary->FindByName(u"PRODUCT"_s) != nullptr;
            const bool key = Column(*merged->DataDictionary, u"ORDERS"_s, u"PRODUCT_ID"_s) != nullptr;
            // Product and key column must be present or absent together. A column without its
            // product would refer to a table the script does not create.
            EXPECT_EQ(product, key);
            // The deletion stands when the side that deleted is the side kept. Deleted locally
            // with the local answer compares true with true, and related locally with the
            // repository's answer compares false with false; the other two pairs keep the product.
            const bool keepsDelete =
                std::string(c.What).starts_with("deleted locally") == (resolution == ResolutionKeepLocal);
            EXPECT_EQ(product, !keepsDelete);
            QStringList orders;
            for (const QString& column : Catalog(*merged))
                if (column.startsWith(u"ORDERS."_s))
                    orders << column;
            QStringList expected = {u"ORDERS.ORDER_ID"_s, u"ORDERS.NOTE_TEXT"_s,
                                    u"ORDERS.CUSTOMER_ID->CUSTOMER"_s};
            // The key to CUSTOMER is expected in all four runs, so settling the conflict must not
            // disturb the relationship that was there before. The key to PRODUCT comes last and
            // appears just where the product stayed.
            if (product)
                expected << u"ORDERS.PRODUCT_ID->PRODUCT"_s;
            EXPECT_EQ(orders, expected);
        }
}
