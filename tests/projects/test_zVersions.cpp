/*
 * Checks how a project archives versions of itself, lists and labels them, writes them into the
 * project file and reads them back. Most tests build a small project through ProjectWithModel,
 * archive it with ArchiveCurrentVersion, and then look at two places that have to agree: the
 * records in project->Versions and the text in the file named by VersionFileName. The others work
 * on bare version records or on the life of the version file and its lock. Order matters, because
 * numbers, unique labels and the text kept of the last archive depend on the archives made before.
 */
#include "projects/zVersions.h"

#include "tests/projects/ProjectTestSupport.h"

#include "projects/zProjectSettings.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zFileUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <csignal>
#include <sys/resource.h>

using namespace ProjectTest;
using namespace Qt::StringLiterals;

namespace {

class VersionsTest : public ProjectFixture
{
protected:
    // A project on a target with one entity on its main diagram.
    TCRVProjectPtr ProjectWithModel()
    {
        TCRVProjectPtr project = NewProject();
        // The target has to be set before a test archives, because the version record takes it
        // over as its DBID; ArchivingNumbersAndLabels expects to find this value there.
        project->DataDictionary->SetTargetDBMS(u"postgresql9"_s);
        project->Diagrams->AddMainDiagram();
        auto* e = project->DataDictionary->AddNew<TCRVEntity>();
        e->SetName(u"CUSTOMER"_s);
        project->Diagrams->AddObjectToDiagram(e, project->Diagrams->GetMainDiagram());
        return project;
    }

    // Gives the numbers in list order. Deleted records are not filtered out, so a version marked
    // deleted still shows up until the project has been saved and opened again.
    static QStringList Numbers(const TCRVOldVersions& Versions)
    {
        QStringList result;
        for (int i = 0; i < Versions.Count(); ++i)
            result.append(Versions.GetVersion(i)->VersionNumber);
        return result;
    }
};

TEST_F(VersionsTest, VersionInfoPropertiesAndDescription)
{
    TCRVVersionInfo info(nullptr);
    info.VersionNumber = u"12"_s;
    info.Label = u"Before the merge"_s;
    info.Comments = u"kept"_s;
    // The 30 seconds are there to show that the text form stops at minutes: 09:07:30 reads as
    // 09:07.
    info.Date = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30));
    info.VersionType = vtDataDictionaryOnly;
    EXPECT_EQ(info.GetPropertyValue(u"VersionNumber"_s), u"12"_s);
    EXPECT_EQ(info.GetPropertyValue(u"VersionLabel"_s), u"Before the merge"_s);
    EXPECT_EQ(info.GetPropertyValue(u"VersionDate"_s), u"2024-03-05 09:07"_s);
    EXPECT_EQ(info.GetPropertyValue(u"VersionType"_s), u"Data dictionary only (no diagrams)"_s);
    EXPECT_EQ(info.GetPropertyValue(u"Comments"_s), u"kept"_s);
    EXPECT_EQ(info.GetPropertySupport(u"VersionLabel"_s), psApplies);
    EXPECT_EQ(info.GetPropertySupport(u"Comments"_s), psApplies);
    EXPECT_EQ(info.GetPropertySupport(u"VersionNumber"_s), psNotApplicable);

    info.SetPropertyValue(u"VersionLabel"_s, u"Renamed"_s);
    info.SetPropertyValue(u"Comments"_s, u"new"_s);
    EXPECT_EQ(info.Label, u"Renamed"_s);
    EXPECT_EQ(info.Comments, u"new"_s);
    // Only the label is refused when empty. The same call for the comments gives an empty message,
    // which here means that no error was raised.
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { info.ValidateName(u"VersionLabel"_s, QString()); }),
              u"Version label may not be empty."_s);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { info.ValidateName(u"Comments"_s, QString()); }), QString());

    // The list starts with an entry of its own to show that FillDescription replaces what it is
    // given instead of appending to it.
    QStringList lines{u"old"_s};
    info.FillDescription(lines);
    EXPECT_EQ(lines, (QStringList{u"12"_s, u"Renamed"_s, u"Data dictionary only (no diagrams)"_s,
                                  u"2024-03-05 09:07"_s, u"new"_s}));

    // The deleted mark is not part of the XML, so equal XML alone would not show that Assign
    // copied it. That is why it gets a check of its own below.
    info.Deleted = true;
    info.DBID = u"sqlite"_s;
    TCRVVersionInfo copy(nullptr);
    copy.Assign(info, false);
    EXPECT_EQ(copy.GetXML(), info.GetXML());
    EXPECT_TRUE(copy.Deleted);
    EXPECT_EQ(copy.DBID, u"sqlite"_s);
}

TEST_F(VersionsTest, VersionInfoElementRoundTrip)
{
    TCRVVersionInfo info(nullptr);
    info.VersionNumber = u"3"_s;
    // Label and comments hold every character that the expected text shows escaped: the ampersand,
    // both angle brackets and the double quote. The line break inside the comments has to pass
    // through unchanged.
    info.Label = u"A & B <release>"_s;
    info.Comments = u"line 1\r\nline \"2\""_s;
    info.Date = QDateTime(QDate(2025, 12, 31), QTime(23, 59));
    info.VersionType = vtDataDictionaryOnly;
    info.DBID = u"postgresql9"_s;
    info.Deleted = true;
    const QString xml = info.GetXML();
    EXPECT_EQ(xml, u"\r\n<VERSIONINFO>\r\n<VERSIONNUMBER>3</VERSIONNUMBER>"
                   "\r\n<VERSIONLABEL>A &amp; B &lt;release&gt;</VERSIONLABEL>"
                   "\r\n<VERSIONDATE>2025-12-31 23:59</VERSIONDATE>"
                   "\r\n<VERSIONCOMMENTS>line 1\r\nline &quot;2&quot;</VERSIONCOMMENTS>"
                   "\r\n<VERSIONTYPE>DB</VERSIONTYPE>"
                   "\r\n<VERSIONTYPEDESC>Data dictionary only (no diagrams)</VERSIONTYPEDESC>"
                   "\r\n<VERSIONDBID>postgresql9</VERSIONDBID>\r\n</VERSIONINFO>"_s);
    TCRVVersionInfo read(nullptr);
    // The section is read out of a whole version element, with a data dictionary next to it, which
    // is how it lies in the version file.
    ReadVersionInfoSection(&read, u"<VERSION>"_s + xml + u"<DATADICT></DATADICT></VERSION>"_s);
    // The source record was marked deleted, yet the mark is not written, so the record read back
    // starts as not deleted. It is set by hand afterwards to bring both records to the same state
    // before their XML is compared.
    EXPECT_FALSE(read.Deleted);
    read.Deleted = true;
    EXPECT_EQ(read.GetXML(), xml);
}

TEST_F(VersionsTest, VersionTypeCodes)
{
    // Codes are matched with regard to case, so "DB" gives 1 but "db" gives 0. An unknown code
    // does not fail; it falls back to 0, the full version with diagrams.
    struct Case
    {
        QString Code;
        quint8 Type;
    } cases[] = {{u""_s, 0}, {u"DB"_s, 1}, {u"db"_s, 0}, {u"XYZ"_s, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VersionTypeFromCode(c.Code), c.Type) << qPrintable(c.Code);
    // Type 0 is written as an empty code, which the first row above reads back as 0. A type
    // outside the known ones, such as 2, has an empty description instead of an error.
    EXPECT_EQ(VersionTypeCode(0), QString());
    EXPECT_EQ(VersionTypeCode(1), u"DB"_s);
    EXPECT_EQ(VersionTypeDescription(0), u"Diagrams and data dictionary"_s);
    EXPECT_EQ(VersionTypeDescription(2), QString());
}

TEST_F(VersionsTest, ArchivingNumbersAndLabels)
{
    TCRVProjectPtr project = ProjectWithModel();
    TCRVOldVersions& versions = *project->Versions;
    EXPECT_EQ(versions.GetNextVersionNumber(), u"1"_s);
    // The same label is asked for three times. The suffix counts the clashes and not the versions,
    // so version 2 becomes "X 1" and version 3 becomes "X 2".
    const QString first = project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"X"_s, u"c1"_s)->Label;
    const QString second =
        project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"X"_s, QString())->Label;
    const QString third = project->ArchiveCurrentVersion(vtDataDictionaryOnly, u"X"_s, QString())->Label;
    EXPECT_EQ(first, u"X"_s);
    EXPECT_EQ(second, u"X 1"_s);
    EXPECT_EQ(third, u"X 2"_s);
    EXPECT_EQ(Numbers(versions), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(project->GetVersionLabel(u"2"_s), u"X 1"_s);
    EXPECT_EQ(project->GetVersionLabel(u"9"_s), QString());
    EXPECT_EQ(versions.GetVersion(0)->DBID, u"postgresql9"_s);
    EXPECT_EQ(versions.GetVersion(0)->Comments, u"c1"_s);

    versions.MarkDeleted(u"3"_s);
    // Marking a number that is not in the list has no effect: the next number is 4 and not 78.
    // Version 3 still counts although it is deleted, so its number is not given out twice within a
    // session.
    versions.MarkDeleted(u"77"_s);
    EXPECT_EQ(versions.GetNextVersionNumber(), u"4"_s);
    // A deleted version's label is free again.
    EXPECT_EQ(versions.MakeUniqueLabel(u"X 2"_s), u"X 2"_s);
    // The lookups treat deleted records differently. LabelExists and FindByLabel pass over them,
    // while FindByNumber still finds them.
    EXPECT_FALSE(versions.LabelExists(u"X 2"_s));
    EXPECT_EQ(versions.FindByNumber(u"3"_s)->Label, u"X 2"_s);
    EXPECT_EQ(versions.FindByLabel(u"X 2"_s), nullptr);
    // The second argument names the version that is to carry the label, and that version's own
    // record does not count as a clash. "X 1" belongs to version 2, so version 2 may keep it and
    // version 1 may not take it.
    EXPECT_TRUE(versions.IsLabelUnique(u"X 1"_s, u"2"_s));
    EXPECT_FALSE(versions.IsLabelUnique(u"X 1"_s, u"1"_s));

    // The default label of a new record names today; archiving always puts the given one.
    std::unique_ptr<TCRVVersionInfo> next = versions.CreateNextVersionInfo();
    EXPECT_EQ(next->VersionNumber, u"4"_s);
    EXPECT_EQ(next->Label, u"Version "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(next->VersionType, vtDiagramsAndDataDictionary);
    // CreateNextVersionInfo hands the new record to the caller and does not add it to the list.
    // The count stays at three, the deleted version included.
    EXPECT_EQ(versions.Count(), 3);
}

TEST_F(VersionsTest, NumbersAfterSavingAndOpeningAgain)
{
    const QString file = Folder + u"numbers.tvk"_s;
    {
        // The block ends the first project before the file is opened again, so the second project
        // can know only what was saved.
        TCRVProjectPtr project = ProjectWithModel();
        for (int i = 0; i < 3; ++i)
            project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"V"_s, QString());
        project->Versions->MarkDeleted(u"3"_s);
        project->SetFileName(file);
        project->Save();
    }
    TCRVProjectPtr reopened = NewProject();
    reopened->Open(file);
    // A version marked deleted is left out of the saved file. After opening, the highest number is
    // therefore 2 and the number 3 is given out again, unlike within the session that deleted it.
    EXPECT_EQ(Numbers(*reopened->Versions), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(reopened->Versions->GetNextVersionNumber(), u"3"_s);
}

TEST_F(VersionsTest, LabelsHighestNumberFirst)
{
    TCRVOldVersions versions;
    // The order of adding is neither ascending nor descending, and "10" is included because
    // numbers compared as text would put "2" ahead of it in a descending list.
    for (const char* number : {"2", "10", "1"}) {
        auto info = std::make_unique<TCRVVersionInfo>(&versions);
        info->VersionNumber = QLatin1String(number);
        info->Label = u"L"_s + QLatin1String(number);
        versions.Add(std::move(info));
    }
    // The stale entry has to vanish, since AddLabelsTo fills the list anew in spite of its name.
    // With true, the line for the current version comes on top of the sorted labels.
    QStringList labels{u"stale"_s};
    versions.AddLabelsTo(labels, true);
    EXPECT_EQ(labels, (QStringList{u"[  current version  ]"_s, u"L10"_s, u"L2"_s, u"L1"_s}));
    versions.MarkDeleted(u"2"_s);
    versions.AddLabelsTo(labels, false);
    EXPECT_EQ(labels, (QStringList{u"L10"_s, u"L1"_s}));
    versions.MarkAllDeleted();
    versions.AddLabelsTo(labels, false);
    EXPECT_TRUE(labels.isEmpty());
    // Deleted versions still hold their numbers: with all three marked, the highest is 10 and the
    // next one is 11.
    EXPECT_EQ(versions.GetNextVersionNumber(), u"11"_s);
}

TEST_F(VersionsTest, ReadingOneVersionFromTheVersionFile)
{
    TCRVProjectPtr project = ProjectWithModel();
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"with diagrams"_s, QString());
    // ORDERS is added between the two archives, so it tells them apart: version 1 must not know it
    // and version 2 must.
    auto* e = project->DataDictionary->AddNew<TCRVEntity>();
    e->SetName(u"ORDERS"_s);
    project->ArchiveCurrentVersion(vtDataDictionaryOnly, u"model only"_s, QString());

    const QString one = project->Versions->ReadVersionXML(u"1"_s);
    const QString two = project->Versions->ReadVersionXML(u"2"_s);
    EXPECT_TRUE(one.contains(u"<DIAGRAMS>"_s));
    EXPECT_FALSE(two.contains(u"<DIAGRAMS>"_s));
    EXPECT_FALSE(one.contains(u"ORDERS"_s));
    EXPECT_TRUE(two.contains(u"ORDERS"_s));
    EXPECT_TRUE(one.contains(u"<PROJECTSETTINGS>"_s));
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { project->Versions->ReadVersionXML(u"7"_s); }),
              u"Cannot find version \"7\" in file \""_s + project->Versions->VersionFileName + u"\"."_s);

    // Restoring a version without diagrams leaves the diagram list empty.
    project->LoadFromVersionXML(two, false);
    EXPECT_EQ(project->Diagrams->Count(), 0);
    EXPECT_NE(project->DataDictionary->FindByName(u"ORDERS"_s), nullptr);
    // Loading replaces the model and does not merge into it. ORDERS came in with the load before
    // and has to be gone after this one, while the diagram of version 1 is back.
    project->LoadFromVersionXML(one, false);
    EXPECT_EQ(project->Diagrams->Count(), 1);
    EXPECT_EQ(project->DataDictionary->FindByName(u"ORDERS"_s), nullptr);

    // The project holds version 1 at this point, which has no ORDERS. Finding the table in this
    // separate dictionary therefore shows that it was read from version 2 and not copied from the
    // project.
    TCRVDataDictionary archived;
    project->LoadVersionDataDictionary(u"2"_s, archived);
    EXPECT_NE(archived.FindByName(u"ORDERS"_s), nullptr);
    EXPECT_EQ(archived.GetDBID(), u"postgresql9"_s);
    TCRVDataDictionary current;
    // An empty number stands for the current model of the project instead of an archived one.
    project->LoadVersionDataDictionary(QString(), current);
    EXPECT_EQ(current.GetXML(), project->DataDictionary->GetXML());
}

TEST_F(VersionsTest, WritingTheArchivedVersionsForTheProjectFile)
{
    TCRVProjectPtr project = ProjectWithModel();
    for (const QString& label : {u"one"_s, u"two"_s, u"three"_s})
        project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, label, QString());
    // The label is changed after archiving, when the version file already holds "two". The text
    // written below has to carry the new label, so the record in the list wins over the one in the
    // version file.
    project->Versions->FindByNumber(u"2"_s)->Label = u"two & <more>"_s;
    project->Versions->MarkDeleted(u"3"_s);
    QString out;
    project->Versions->WriteArchivedVersions(out);

    QStringList labels;
    int position = 0;
    QString element;
    // Each call moves the position on past the element it found, and the loop ends when no further
    // VERSION element follows.
    while (TryReadXMLElement(u"VERSION"_s, position, out, element)) {
        TCRVVersionInfo info(nullptr);
        ReadVersionInfoSection(&info, element);
        labels.append(info.Label);
        // One VERSIONINFO each, the list's own.
        EXPECT_EQ(element.count(u"<VERSIONINFO>"_s), 1);
    }
    EXPECT_EQ(labels, (QStringList{u"one"_s, u"two & <more>"_s}));
    EXPECT_TRUE(out.startsWith(u"<VERSION>\r\n<VERSIONINFO>"_s));
    EXPECT_TRUE(out.endsWith(u"</VERSION>\r\n"_s));

    // A vanished version file fails the save with the system's reason; the saved file stays.
    const QString file = Folder + u"kept.tvk"_s;
    project->SetFileName(file);
    // This save succeeds while the version file still exists and leaves the bytes that the failed
    // save below must not touch.
    project->Save();
    const QByteArray saved = TarvikTest::ReadBytes(file);
    project->Versions->DeleteVersionFile();
    QString none;
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { project->Versions->WriteArchivedVersions(none); }),
              u"The archived versions cannot be read from \"%1\". No such file or directory"_s.arg(
                  project->Versions->VersionFileName));
    // The failure has to come before the project file is replaced, and the project has to go on
    // counting as changed, or the user could close it and lose work.
    EXPECT_FALSE(TarvikTest::ErrorMessage([&] { project->Save(); }).isEmpty());
    EXPECT_EQ(TarvikTest::ReadBytes(file), saved);
    EXPECT_TRUE(project->HasUnsavedChanges());
}

// The version made last is written from what was kept of it, the others from the version file:
// the same text as when every version is read back from the file.
TEST_F(VersionsTest, TheVersionMadeLastIsWrittenAsTheVersionFileHoldsIt)
{
    const auto expectAsFromTheFile = [](const TCRVProject& Project, int Versions) {
        QString kept;
        Project.Versions->WriteArchivedVersions(kept);
        EXPECT_EQ(kept.count(u"<VERSION>"_s), Versions);
        // A line break after the last element: the file no longer ends as it was left.
        AppendBytesToFile(Project.Versions->VersionFileName, "\r\n");
        QString read;
        Project.Versions->WriteArchivedVersions(read);
        EXPECT_EQ(kept, read);
    };
    const QString file = Folder + u"again.tvk"_s;
    TCRVProjectPtr project = ProjectWithModel();
    project->SetFileName(file);
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"one"_s, QString());
    // This name lies outside ASCII but within Latin-1, while the one added after the open lies
    // outside both, so the comparison covers both kinds of text.
    project->DataDictionary->AddNew<TCRVEntity>()->SetName(u"GR\u00d6SSE"_s);
    project->ArchiveCurrentVersion(vtDataDictionaryOnly, u"two"_s, u"a <comment> & more"_s);
    expectAsFromTheFile(*project, 2);
    // The check above has added a line break to the version file, so this version is appended
    // behind it. The save that follows has to find all three versions all the same.
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"three"_s, QString());
    project->Save();

    // Archived after an open: the file's versions come first, then the one kept.
    TCRVProjectPtr opened = NewProject();
    opened->Open(file);
    opened->DataDictionary->AddNew<TCRVEntity>()->SetName(u"\u4e2d\u6587"_s);
    opened->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"four"_s, QString());
    expectAsFromTheFile(*opened, 4);
    opened->Versions->MarkDeleted(u"4"_s);
    opened->ArchiveCurrentVersion(vtDataDictionaryOnly, u"five"_s, QString());
    // The list has five records by now, but version 4 is marked deleted, so four elements are
    // expected: one, two, three and five.
    expectAsFromTheFile(*opened, 4);
}

// A save takes the rest of the version archived last as its bytes when they are ASCII; the file is
// byte for byte the one written when every version is read back from the version file.
TEST_F(VersionsTest, ASaveOfTheVersionArchivedLastIsTheFileOfAFullRead)
{
    struct Case
    {
        const char* Name;
        QString Archived; // the name of a table archived with the first
        QString Label;    // of the version archived last
        QString Relabel;  // given to it after the archive, when set
        QString Added;    // a table added after the archive, when set
        bool Second;      // a second version archived after the first
        bool Dropped;     // the last version marked deleted
        bool Spliced;     // its bytes taken as they stand
    };
    // The bytes are taken as they stand only if the version archived last is still in the list and
    // its model is pure ASCII. The label plays no part, which the second and third rows show,
    // because the version record is written afresh from the list. A table added to the current
    // model after the archive plays no part either.
    const Case cases[] = {
        {"ascii", u"ORDERS"_s, u"one"_s, {}, {}, false, false, true},
        {"label not ASCII", u"ORDERS"_s, u"Gr\u00f6\u00dfe"_s, {}, {}, false, false, true},
        {"relabelled", u"ORDERS"_s, u"one"_s, u"zwei <&> \u00e9"_s, {}, false, false, true},
        {"model in the single-byte set", u"GR\u00d6SSE"_s, u"one"_s, {}, {}, false, false, false},
        {"model outside it", u"\u4e2d\u6587"_s, u"one"_s, {}, {}, false, false, false},
        {"current model outside it", u"ORDERS"_s, u"one"_s, {}, u"\u4e2d\u6587"_s, false, false, true},
        {"two versions", u"ORDERS"_s, u"one"_s, {}, u"ITEMS"_s, true, false, true},
        {"last one dropped", u"ORDERS"_s, u"one"_s, {}, {}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Folder + u"spliced.tvk"_s;
        TCRVProjectPtr project = ProjectWithModel();
        project->SetFileName(file);
        project->DataDictionary->AddNew<TCRVEntity>()->SetName(c.Archived);
        // The pointer is moved on when a second version is archived, so relabelling and dropping
        // act on the newest version in each case.
        TCRVVersionInfo* last = project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, c.Label, u"c"_s);
        if (!c.Added.isEmpty())
            project->DataDictionary->AddNew<TCRVEntity>()->SetName(c.Added);
        if (c.Second)
            last = project->ArchiveCurrentVersion(vtDataDictionaryOnly, c.Label, QString());
        if (!c.Relabel.isEmpty())
            last->Label = c.Relabel;
        if (c.Dropped)
            project->Versions->MarkDeleted(last->VersionNumber);
        QString text;
        // The view owns no bytes. It is empty when the whole text went into the string, and
        // otherwise it stands for the rest of the last version, which the string then lacks.
        QByteArrayView tail;
        project->Versions->WriteArchivedVersions(text, &tail);
        EXPECT_EQ(!tail.isEmpty(), c.Spliced);
        project->Save();
        const QByteArray spliced = TarvikTest::ReadBytes(file);
        // A line break after the last element: the file no longer ends as it was left.
        AppendBytesToFile(project->Versions->VersionFileName, "\r\n");
        project->Save();
        EXPECT_EQ(spliced, TarvikTest::ReadBytes(file));
        EXPECT_FALSE(project->HasUnsavedChanges());
    }
}

// The version file of a killed run goes at the next start; those of running projects stay.
TEST_F(VersionsTest, VersionFilesOfKilledRunsAreRemoved)
{
    // A live project keeps a lock next to its version file, under the same name with ".lock"
    // added. The cleanup below must leave both in place.
    TCRVProjectPtr running = NewProject();
    const QString live = running->Versions->VersionFileName;
    ASSERT_TRUE(QFileInfo::exists(live + u".lock"_s));
    // A lock naming a process that is gone, as a killed run leaves it.
    const QString left = VersionFolder() + u"tvkversions90.dvf"_s;
    TarvikTest::WriteBytes(left, "<VERSION></VERSION>");
    // The lock holds a process number, a program name and a host name, one to a line. The host has
    // to be this machine, because a process number says something only about the machine that gave
    // it out.
    TarvikTest::WriteBytes(left + u".lock"_s,
                           "999999999\ntarvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // There is no lock next to this file, so nothing tells whose it is or whether its run has
    // ended, and it has to stay.
    const QString unknown = VersionFolder() + u"tvkversions91.dvf"_s;
    TarvikTest::WriteBytes(unknown, "x");
    // A run of a build that locked its file with a Qt lock file.
    const QString older = VersionFolder() + u"tvkversions92.dvf"_s;
    TarvikTest::WriteBytes(older, "<VERSION></VERSION>");
    QLockFile olderLock(older + u".lock"_s);
    // The lock belongs to this test's own process, which is alive, and it is held until the end of
    // the test, so the cleanup has to respect it. A timeout of 0 means trying once without
    // waiting.
    ASSERT_TRUE(olderLock.tryLock(0));
    RemoveStaleProjectVersionFiles();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(left + u".lock"_s));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(unknown));
    EXPECT_TRUE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(older + u".lock"_s));
    running.reset();
    EXPECT_FALSE(QFileInfo::exists(live + u".lock"_s));
}

// A failed append (a full disk) leaves the version file as it was, so the next archive is whole.
TEST_F(VersionsTest, AFailedArchiveLeavesNoPartialVersion)
{
    TCRVProjectPtr project = ProjectWithModel();
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"one"_s, QString());
    const QString versions = project->Versions->VersionFileName;
    const qint64 before = QFileInfo(versions).size();
    // Writing past the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error instead, as it does on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again. The 100 bytes of room let the append begin and then break off inside the version,
    // which is longer than that.
    limited.rlim_cur = rlim_t(before + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString message = TarvikTest::ErrorMessage(
        [&] { project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"two"_s, QString()); });
    // The limit holds for every file this process writes, so it is lifted before anything else is
    // checked or written.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.startsWith(u"Cannot write file"_s)) << qPrintable(message);
    // The same size as before means that whatever part of the version got through was cut off
    // again.
    EXPECT_EQ(QFileInfo(versions).size(), before);
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"three"_s, QString());
    QString out;
    project->Versions->WriteArchivedVersions(out);
    EXPECT_TRUE(out.contains(u"three"_s));
    EXPECT_TRUE(out.contains(u"one"_s));
}

TEST_F(VersionsTest, TheVersionFileIsPrivateNumberedAndGoesWithTheProject)
{
    TCRVProjectPtr first = NewProject();
    TCRVProjectPtr second = NewProject();
    const QString a = first->Versions->VersionFileName;
    const QString b = second->Versions->VersionFileName;
    // The lowest free number is taken, so these fixed names hold only if no version file lies in
    // the folder when the test starts.
    EXPECT_EQ(a, VersionFolder() + u"tvkversions1.dvf"_s);
    EXPECT_EQ(b, VersionFolder() + u"tvkversions2.dvf"_s);
    ASSERT_TRUE(QFileInfo::exists(a));
    // The file exists as soon as the project does, before anything is archived, and that is how
    // the name is reserved.
    EXPECT_EQ(QFileInfo(a).size(), 0);
    // The mask keeps the read and write bits of group and others, and none of them may be set:
    // only the owner has access.
    EXPECT_EQ(QFile::permissions(a) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                       QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));

    // A name taken in the meantime is skipped, never shared.
    TarvikTest::WriteBytes(VersionFolder() + u"tvkversions1.dvf"_s, "someone else's");
    // Number 1 is now a foreign file and number 2 still belongs to the second project, so the
    // third project gets 3.
    TCRVProjectPtr third = NewProject();
    EXPECT_EQ(third->Versions->VersionFileName, VersionFolder() + u"tvkversions3.dvf"_s);
    EXPECT_EQ(TarvikTest::ReadBytes(VersionFolder() + u"tvkversions1.dvf"_s), QByteArray("someone else's"));
    // So is a link put at the next name, even one that leads nowhere: it is never followed.
    const QString elsewhere = TarvikTest::NewTempDir() + u"/elsewhere"_s;
    // The link leads to a file that does not exist, and for such a link QFileInfo::exists answers
    // false. A name chosen by that test alone would look free.
    ASSERT_TRUE(QFile::link(elsewhere, VersionFolder() + u"tvkversions4.dvf"_s));
    TCRVProjectPtr fourth = NewProject();
    EXPECT_EQ(fourth->Versions->VersionFileName, VersionFolder() + u"tvkversions5.dvf"_s);
    // Had the file been created through the link, it would have appeared at this place.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

TEST_F(VersionsTest, AppendingRecreatesAMissingVersionFile)
{
    TCRVProjectPtr project = ProjectWithModel();
    // The project keeps the name of its version file after the file is gone, and the next archive
    // has to create it again under that name.
    project->Versions->DeleteVersionFile();
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"again"_s, QString());
    EXPECT_TRUE(QFileInfo::exists(project->Versions->VersionFileName));
    EXPECT_TRUE(project->Versions->ReadVersionXML(u"1"_s).contains(u"<VERSIONLABEL>again</VERSIONLABEL>"_s));
}

} // namespace
