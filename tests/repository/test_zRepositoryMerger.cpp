// The three-way merge of a commit: each kind of change on each side, each kind of conflict.
#include "repository/zRepositoryMerger.h"

#include "tests/repository/RepositoryTestSupport.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include "projects/zProjectSettings.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;
using namespace TarvikTest;

namespace {

const QString Layout = u"<W>100</W><H>80</H><L>10</L><T>20</T><BRUSH>0,1</BRUSH>"_s;

Version BaseVersion()
{
    Version v;
    v.Entities = {{1, u"Customer"_s, u"c"_s, u"note"_s}, {2, u"Order"_s, u"o"_s, QString()}, {3, u"Item"_s, u"i"_s, QString()}};
    v.Controls = {{1, 1, Layout}, {2, 1, Layout}, {3, 1, Layout}};
    return v;
}

class Merge
{
public:
    Merge(const Version& Base, const Version& Latest, const Version& Local) : merger(nullptr)
    {
        merger.Base.Load(Base.Text());
        merger.Latest.Load(Latest.Text());
        merger.LoadLocalVersion(Local.Text());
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
        result.Load(merger.GetMergedProjectText());
        return result;
    }

    TCRVRepositoryMerger merger;
    TCRVRepositoryChangesList changes;
    TCRVRepositoryVersionSlot result;
};

TCRVEntity* EntityOf(TCRVRepositoryVersionSlot& Slot, qint32 ID)
{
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
            EXPECT_EQ(CountUnresolvedConflicts(merge.changes), 1);
            merge.Resolve(resolution);
            EXPECT_EQ(CountUnresolvedConflicts(merge.changes), 0);
            EXPECT_EQ(merge.Change(2)->GetPropertyValue(u"Conflict"_s), u"Resolved conflict"_s);
            TCRVRepositoryVersionSlot& result = merge.Run();
            const QString expected = resolution == ResolutionKeepLocal ? c.KeepLocal : c.KeepRepository;
            TCRVEntity* entity = EntityOf(result, 2);
            EXPECT_EQ(entity ? entity->Comment : u"<gone>"_s, expected);
            // The control goes and comes with its object.
            EXPECT_EQ(ControlText(result, 2, 1) == u"<none>"_s, expected == u"<gone>"_s);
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
        local.Diagrams.push_back({2, u"Mine"_s, QString()});
        local.Controls.push_back({1, 2, Layout});
        local.LastDiagramID = 2;
        Merge merge(base, latest, local);
        ASSERT_NE(FindChangeByDiagramID(merge.changes, 3), nullptr);
        EXPECT_EQ(FindChangeByDiagramID(merge.changes, 3)->ChangeDescription, u"New diagram"_s);
        TCRVRepositoryVersionSlot& result = merge.Run();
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
        latest.Diagrams.pop_back();
        latest.Controls.pop_back();
        local.Diagrams.back().Desc = u"edited"_s;
        Merge merge(with, latest, local);
        TCRVRepositoryMergeChange* change = FindChangeByDiagramID(merge.changes, 2);
        ASSERT_NE(change, nullptr);
        EXPECT_TRUE(change->IsHardConflict);
        EXPECT_EQ(change->ConflictDescription, u"Diagram edited but has been deleted from the repository."_s);
        merge.Resolve(resolution);
        TCRVRepositoryVersionSlot& result = merge.Run();
        const bool kept = resolution == ResolutionKeepLocal;
        EXPECT_EQ(result.Diagrams.FindByID(2) != nullptr, kept) << resolution.toStdString();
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
    TCRVRepositoryVersionSlot& result = merge.Run();
    EXPECT_EQ(result.Settings->CommonSettings.GetValue(u"AUTHOR"_s), u"bob"_s);
    EXPECT_EQ(result.Settings->CommonSettings.GetValue(u"COMPANY"_s), u"my company"_s);
}

TEST(RepositoryMerger, AnEmptyControlElementDoesNotEndTheScan)
{
    QString text = BaseVersion().Text();
    text.replace(u"<ENTITYCONTROLS>"_s, u"<ENTITYCONTROLS>\r\n<ENTC></ENTC>"_s);
    TCRVRepositoryVersionSlot slot;
    slot.Load(text);
    EXPECT_EQ(slot.DiagramObjects.Count(), 3);
    EXPECT_EQ(slot.Model->Count(), 3);
    EXPECT_EQ(slot.LastDiagramID, 1);
    EXPECT_EQ(slot.Diagrams.Count(), 1);
}

TEST(RepositoryMerger, MergedProjectTextIsAProjectFileWithOneVersion)
{
    const Version base = BaseVersion();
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
