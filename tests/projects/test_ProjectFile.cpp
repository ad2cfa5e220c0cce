/*
 * Saves and opens projects through real files in the fixture's folder and compares the bytes, the
 * state read back and the error texts. Most tests build a project, give it a file name, save it,
 * and then open the file with a second, fresh project, so nothing left in memory can hide a loss
 * in the file. Others feed in handmade or damaged bytes, older formats or a size limit on writing,
 * and check what a failure leaves behind. The last tests skip files and call the functions that
 * take a version's XML text apart.
 */
#include "projects/zProject.h"

#include "tests/projects/ProjectTestSupport.h"
#include "tests/projects/SampleProject.h"

#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zCodePage.h"
#include "foundation/zXMLUtils.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

using namespace ProjectTest;
using namespace Qt::StringLiterals;

namespace {

// Start of a file whose text fits the single-byte code page. Tests build expected and handmade
// files on it, so its exact bytes matter.
const QByteArray kHeader = R"(<?xml version="1.0" encoding="iso-8859-1"?><tarvik>)";

// Adds the steps that several tests share: a project with something in every part the tests look
// at, and an open-and-save cycle whose result can be compared byte by byte.
class ProjectFileTest : public ProjectFixture
{
protected:
    // The sample model with a rule and archived versions of both kinds, one of them deleted.
    TCRVProjectPtr FullProject(const QString& FileName)
    {
        // Nothing is written here. The project comes back with its file name set but unsaved, so
        // the caller must call Save before reading the file.
        TCRVProjectPtr project = NewProject();
        BuildOnlineShop(*project);
        auto* rule = project->DataDictionary->AddNew<TCRVRule>();
        rule->SetName(u"R_POSITIVE"_s);
        rule->Code = u"CREATE RULE %rulename% AS ON INSERT TO shop.PRODUCT DO INSTEAD NOTHING"_s;
        project->Settings->HiddenAttributeRules = {u"[Catalogue].BODY"_s, u"CREATED_AT"_s};
        project->RefreshAllDiagrams();
        project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, u"shop.sql"_s);
        project->Settings->Labels.SetValue(u"LABEL1"_s, u"Reviewed"_s);
        // The label holds & and < so that it survives a round trip only if it is escaped on
        // writing and unescaped on reading.
        project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"First & <draft>"_s, u"before prices"_s);
        project->ArchiveCurrentVersion(vtDataDictionaryOnly, u"Tables only"_s, QString());
        project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"Dropped"_s, QString());
        // Versions are addressed by their number as text, counted from 1 in the order of
        // archiving, so 3 is the one labelled Dropped. It is marked here and is absent from the
        // file once the project is saved.
        project->Versions->MarkDeleted(u"3"_s);
        project->SetFileName(FileName);
        return project;
    }

    // Opens a file into a new project and saves it under another name; the bytes of that file.
    QByteArray OpenAndSaveAs(const QString& From, const QString& To)
    {
        // The checks are EXPECT because a failing ASSERT returns without a value, which does not
        // compile in a function that returns QByteArray. The new name is set before Save, so the
        // file that was opened stays as it was for later comparisons.
        TCRVProjectPtr project = NewProject();
        project->Open(From);
        EXPECT_FALSE(project->HasUnsavedChanges());
        project->SetFileName(To);
        project->Save();
        return TarvikTest::ReadBytes(To);
    }

    // Puts one file name in place of another, since two files saved under different names can
    // differ in the name they hold. Bytes is a copy, so the caller's array is not changed. The
    // name must have the same bytes in the file as in UTF-8, which holds for plain ASCII paths.
    static QByteArray WithFileName(QByteArray Bytes, const QString& From, const QString& To)
    {
        return Bytes.replace(From.toUtf8(), To.toUtf8());
    }
};

TEST_F(ProjectFileTest, ANewProjectSavedAtOnce)
{
    TCRVProjectPtr project = NewProject();
    const QString file = Folder + u"new.tvk"_s;
    project->SetFileName(file);
    ASSERT_TRUE(project->Save());
    const QByteArray bytes = TarvikTest::ReadBytes(file);
    // Guards the constant itself: an accidental edit of the header would otherwise show up as a
    // puzzling mismatch further down.
    ASSERT_EQ(kHeader.size(), 51);
    const QByteArray start =
        kHeader + "\r\n\r\n<FILEFORMATVERSION>60</FILEFORMATVERSION>\r\n<VERSION>\r\n<PROJECTSETTINGS>";
    EXPECT_TRUE(bytes.startsWith(start)) << bytes.left(200).constData();
    EXPECT_TRUE(bytes.endsWith("</DIAGRAMS>\r\n</VERSION>\r\n</tarvik>")) << bytes.right(100).constData();
    // A project without archived versions holds one VERSION element, the current model.
    EXPECT_EQ(bytes.count("<VERSION>"), 1);
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    EXPECT_EQ(project->GetModified(), today);
    EXPECT_EQ(project->GetCreated(), today);
    EXPECT_EQ(project->FileFormatVersion, u"60"_s);
    // Every common setting, in its order, after the save.
    const QString text = DecodeFileText(bytes);
    int position = 0;
    QString common;
    ExtractXMLElement(u"COMMONSETTINGS"_s, position, text, common, QString());
    // Closing tags stand for settings here: 20 of them mean 20 settings, as long as no setting
    // nests another element.
    EXPECT_EQ(common.count(u"</"_s), 20);
    EXPECT_TRUE(common.contains(u"<PRINTORIENTATION>PORTRAIT</PRINTORIENTATION>"_s));
    EXPECT_FALSE(project->HasUnsavedChanges());
}

// Shows that saving is stable: what is read from a file and written again gives the same bytes
// apart from the file name, and a second cycle adds no drift.
TEST_F(ProjectFileTest, AFullProjectRoundTripsToTheSameBytes)
{
    const QString first = Folder + u"shop.tvk"_s;
    const QString second = Folder + u"shop2.tvk"_s;
    const QString third = Folder + u"shop3.tvk"_s;
    {
        // The second save follows directly on the first and must cope with a project that has just
        // been written. The bytes compared below are those of the second save. The block ends the
        // project's life before the file is opened by others.
        TCRVProjectPtr project = FullProject(first);
        project->Save();
        EXPECT_FALSE(project->HasUnsavedChanges());
        project->Save();
        EXPECT_FALSE(project->HasUnsavedChanges());
    }
    const QByteArray original = TarvikTest::ReadBytes(first);
    // The archived versions follow the current model on its line; the deleted one is gone.
    EXPECT_EQ(original.count("<VERSION>"), 3);
    EXPECT_TRUE(original.contains("</DIAGRAMS>\r\n</VERSION><VERSION>\r\n<VERSIONINFO>"));
    EXPECT_FALSE(original.contains("Dropped"));
    // With archived versions an empty line stands before the closing root tag. Without them, as in
    // the test of a new project, a single line break does.
    EXPECT_TRUE(original.endsWith("</VERSION>\r\n\r\n</tarvik>"));

    // The first comparison undoes the renaming and checks against the original. The next one opens
    // the copy and saves it a third time, so a difference that appears only on the second reading
    // is caught too.
    const QByteArray again = OpenAndSaveAs(first, second);
    EXPECT_EQ(WithFileName(again, second, first), original);
    EXPECT_EQ(OpenAndSaveAs(second, third), WithFileName(again, second, third));

    TCRVProjectPtr project = NewProject();
    project->Open(first);
    EXPECT_EQ(project->Diagrams->Count(), 3);
    EXPECT_EQ(project->Versions->Count(), 2);
    EXPECT_EQ(project->Versions->GetVersion(0)->Label, u"First & <draft>"_s);
    EXPECT_EQ(project->Versions->GetVersion(1)->VersionType, vtDataDictionaryOnly);
    EXPECT_EQ(project->Settings->HiddenAttributeRules.size(), 2);
    EXPECT_EQ(project->GetProjectName(), u"Online shop"_s);
    EXPECT_EQ(project->FileFormatVersion, u"60"_s);
    // ReadVersionXML takes the version number, counted from 1, while GetVersion takes an index
    // from 0. Number 2 is therefore the same version as index 1 above, the one archived without
    // diagrams.
    EXPECT_FALSE(project->Versions->ReadVersionXML(u"2"_s).contains(u"<DIAGRAMS>"_s));
}

// Walks one project through changes and saves. Each save must bring the answer back to false, so
// that the next true can come only from the change made just before it.
TEST_F(ProjectFileTest, UnsavedChanges)
{
    const QString file = Folder + u"changes.tvk"_s;
    TCRVProjectPtr project = NewProject();
    project->SetFileName(file);
    EXPECT_TRUE(project->HasUnsavedChanges()); // no file yet
    project->Save();
    EXPECT_FALSE(project->HasUnsavedChanges());
    // The save date alone is no change.
    project->SetModified(u"1999-01-01"_s);
    EXPECT_FALSE(project->HasUnsavedChanges());
    project->DataDictionary->AddNew<TCRVEntity>();
    EXPECT_TRUE(project->HasUnsavedChanges());
    project->Save();
    EXPECT_FALSE(project->HasUnsavedChanges());
    // Closing drops the version file, so a version archived since the save counts as a change.
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"kept?"_s, QString());
    EXPECT_TRUE(project->HasUnsavedChanges());
    project->Save();
    EXPECT_FALSE(project->HasUnsavedChanges());
    // Even a label of an archived version counts, though the current model is untouched.
    project->Versions->GetVersion(0)->Label = u"relabelled"_s;
    EXPECT_TRUE(project->HasUnsavedChanges());
}

// The format is found by searching for signatures, not by parsing: an element without its closing
// tag is enough, and so is one behind 5000 other bytes.
TEST_F(ProjectFileTest, FileFormatDetection)
{
    // Both older spellings of the version element give 30, whether they hold 3 or 3.1. The starred
    // marker gives 20 at offset 0 and at offset 9 but nothing at offset 12, so its place near the
    // start matters. Text without a signature gives an empty string.
    struct Case
    {
        QByteArray Content;
        QString Version;
    } cases[] = {
        {kHeader + "\r\n\r\n<FILEFORMATVERSION>60</FILEFORMATVERSION>", u"60"_s},
        {"<x><FILEFORMATVERSION>51</FILEFORMATVERSION>", u"51"_s},
        {"<FILEFORMATVERSION>41</FILEFORMATVERSION>", u"41"_s},
        {"<FILEFORMATVERSION>40</FILEFORMATVERSION>", u"40"_s},
        {"<FILEFORMATVERSIONNUMBER>3</FILEFORMATVERSIONNUMBER>", u"30"_s},
        {"<DATADICT><TARVIKVERSIONNUMBER>3.1</TARVIKVERSIONNUMBER>", u"30"_s},
        {"123456789***VERSION***\r\n", u"20"_s},
        {"***VERSION***", u"20"_s},
        {"123456789012***VERSION***", QString()},
        // The newest signature wins wherever it lies.
        {"***VERSION***<TARVIKVERSIONNUMBER><FILEFORMATVERSION>60", u"60"_s},
        {"plain text", QString()},
        {QByteArray(5000, 'x') + "<FILEFORMATVERSION>51", u"51"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = Folder + QString::number(++n) + u".tvk"_s;
        TarvikTest::WriteBytes(file, c.Content);
        EXPECT_EQ(DetectFileFormatVersion(file), c.Version) << c.Content.left(60).constData();
    }
    // A missing file gives an empty string and no exception. Open reports it with the same message
    // as an unknown format, as a later test checks.
    EXPECT_EQ(DetectFileFormatVersion(Folder + u"missing.tvk"_s), QString());
}

// The suffix goes behind the base name of the file, hence its leading space. Formats 40 and 41
// share a suffix but differ in their text. The current format 60 and an unknown number such as 99
// give empty strings, as there is nothing to convert.
TEST_F(ProjectFileTest, BackupSuffixesAndVersionTexts)
{
    TCRVProjectPtr project = NewProject();
    const struct
    {
        QString Version, Suffix, Text;
    } cases[] = {{u"60"_s, QString(), QString()},
                 {u"51"_s, u" tarvikv5.tvk"_s, u"version 5"_s},
                 {u"41"_s, u" tarvikv4.tvk"_s, u"version 4 (or 5)"_s},
                 {u"40"_s, u" tarvikv4.tvk"_s, u"version 4"_s},
                 {u"30"_s, u" tarvikv3.tvk"_s, u"version 3"_s},
                 {u"20"_s, u" tarvikv2.tvk"_s, u"version 2"_s},
                 {u"99"_s, QString(), QString()}};
    for (const auto& c : cases) {
        project->FileFormatVersion = c.Version;
        EXPECT_EQ(project->GetBackupFileSuffix(), c.Suffix);
        EXPECT_EQ(project->GetOldFormatVersionText(), c.Text);
    }
}

// Each damaged file must raise an error, stay as it is on disk, and leave the project empty,
// including its version file. A project filled halfway would fail the count checks at the end of
// the loop.
TEST_F(ProjectFileTest, FilesThatCannotBeOpenedChangeNothing)
{
    const QString good = Folder + u"good.tvk"_s;
    {
        TCRVProjectPtr project = FullProject(good);
        project->Save();
    }
    const QByteArray bytes = TarvikTest::ReadBytes(good);
    // The current model is written first, so the first closing tag ends it and everything behind
    // belongs to the archived versions.
    const qsizetype firstEnd = bytes.indexOf("</VERSION>");
    // The closing tag of DATADICT is 11 characters long, so taking bytes up to dict and again from
    // dict + 11 removes exactly that tag. Likewise, cutting 9 bytes off the end removes just the
    // closing root tag.
    const qsizetype dict = bytes.indexOf("</DATADICT>");
    struct Case
    {
        QString Name;
        // The bad number is put only into the part before firstEnd, so the archived versions stay
        // intact and the error must come from reading the current model. Cases without a format
        // signature fail at detection and carry the other message, which names no file.
        QByteArray Content;
        QString Message; // the start of the message; the file name follows where it stands
    } cases[] = {
        {u"unknown"_s, "<tarvik>just text</tarvik>", u"Unsupported file format."_s},
        {u"empty"_s, QByteArray(), u"Unsupported file format."_s},
        {u"cut in the model"_s, bytes.left(bytes.size() / 3), u"The project file"_s},
        {u"cut in an archive"_s, bytes.left(bytes.size() - 200), u"The project file"_s},
        {u"cut before the end"_s, bytes.left(bytes.size() - 9), u"The project file"_s},
        {u"no model"_s, kHeader + "\r\n\r\n<FILEFORMATVERSION>60</FILEFORMATVERSION>\r\n</tarvik>",
         u"The project file"_s},
        {u"model not closed"_s, bytes.left(dict) + bytes.mid(dict + 11), u"The project file"_s},
        {u"bad number"_s, bytes.left(firstEnd).replace("<POSNR>", "<POSNR>q") + bytes.mid(firstEnd),
         u"The project file"_s},
    };
    for (const Case& c : cases) {
        const QString file = Folder + c.Name + u".tvk"_s;
        TarvikTest::WriteBytes(file, c.Content);
        TCRVProjectPtr project = NewProject();
        // The name is taken before Open so that the check looks at the file the project started
        // with. QFileInfo gives size 0 for a file that does not exist as well, so either state
        // passes.
        const QString versionFile = project->Versions->VersionFileName;
        const QString message = TarvikTest::ErrorMessage([&] { project->Open(file); });
        EXPECT_TRUE(message.startsWith(c.Message)) << qPrintable(c.Name) << ": " << qPrintable(message);
        if (c.Message.startsWith(u"The project file"_s))
            EXPECT_TRUE(message.contains(file)) << qPrintable(message);
        EXPECT_EQ(TarvikTest::ReadBytes(file), c.Content) << qPrintable(c.Name);
        EXPECT_EQ(project->Versions->Count(), 0) << qPrintable(c.Name);
        EXPECT_EQ(project->DataDictionary->Count(), 0) << qPrintable(c.Name);
        EXPECT_EQ(project->Diagrams->Count(), 0) << qPrintable(c.Name);
        EXPECT_EQ(QFileInfo(versionFile).size(), 0) << qPrintable(c.Name);
    }
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { NewProject()->Open(Folder + u"missing.tvk"_s); }),
              u"Unsupported file format."_s);
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheOldFile)
{
    const QString file = Folder + u"kept.tvk"_s;
    TCRVProjectPtr project = FullProject(file);
    project->Save();
    const QByteArray before = TarvikTest::ReadBytes(file);
    // Adds at least 50 times 2000, or 100,000, characters, far more than the 1000 bytes of room
    // granted below, so the save is bound to hit the limit.
    for (int i = 0; i < 50; ++i)
        project->DataDictionary->AddNew<TCRVEntity>()->Comment = QString(2000, u'x');

    // Writes stop past a size limit, as on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    rlimit limited = old;
    limited.rlim_cur = rlim_t(before.size() + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString message = TarvikTest::ErrorMessage([&] { project->Save(); });
    // The limit holds for the whole process, including files the test program writes itself, so it
    // is lifted before any check can report a failure.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(message.startsWith(u"Cannot write file \""_s + file)) << qPrintable(message);
    EXPECT_EQ(TarvikTest::ReadBytes(file), before);
    // A temporary file left over from the broken save would appear in this list.
    QStringList left = QDir(Folder).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{u"kept.tvk"_s});
    // It works again once there is room.
    project->Save();
    EXPECT_GT(TarvikTest::ReadBytes(file).size(), before.size());
}

// The encoding is chosen by content. The first name fits the single-byte code page, where é is the
// byte E9 and € is 80. The Greek letter of the second does not, so the file is declared and
// written as UTF-8, with CE A9 for that letter.
TEST_F(ProjectFileTest, TextEncodingOfTheFile)
{
    struct Case
    {
        QString Name;
        QByteArray Declaration;
        QByteArray Bytes;
    } cases[] = {
        {u"Caf\u00e9 \u20ac"_s, kHeader, "Caf\xe9 \x80"},
        {u"\u03a9mega \u00e9"_s, R"(<?xml version="1.0" encoding="utf-8"?><tarvik>)",
         "\xce\xa9mega \xc3\xa9"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = Folder + u"enc"_s + QString::number(++n) + u".tvk"_s;
        TCRVProjectPtr project = NewProject();
        project->DataDictionary->AddNew<TCRVEntity>()->SetName(c.Name);
        project->SetProjectName(c.Name);
        project->SetFileName(file);
        project->Save();
        // Checking the raw bytes matters, since a wrong encoding used both for writing and for
        // reading would still give the right name back.
        const QByteArray bytes = TarvikTest::ReadBytes(file);
        EXPECT_TRUE(bytes.startsWith(c.Declaration + "\r\n")) << bytes.left(60).constData();
        EXPECT_TRUE(bytes.contains("<NAME>" + c.Bytes + "</NAME>"));
        TCRVProjectPtr read = NewProject();
        read->Open(file);
        EXPECT_EQ(read->DataDictionary->GetItem(0)->GetName(), c.Name);
        EXPECT_EQ(read->GetProjectName(), c.Name);
        EXPECT_FALSE(read->HasUnsavedChanges());
    }
}

// Covers the path of an older file through Open: question, start, conversion, end, loading. It
// runs three times on the same file: without a conversion, with a refusal, and with a conversion
// in place.
TEST_F(ProjectFileTest, OlderFormatsAreConvertedAfterTheQuestion)
{
    // A file in the current format that serves further down as the result of the conversion. Its
    // entity name shows that this model was loaded.
    const QString model = Folder + u"current.tvk"_s;
    {
        TCRVProjectPtr project = NewProject();
        project->DataDictionary->AddNew<TCRVEntity>()->SetName(u"CONVERTED"_s);
        project->SetFileName(model);
        project->Save();
    }
    const QString old = Folder + u"shop.tvk"_s;
    TarvikTest::WriteBytes(old, "<FILEFORMATVERSION>51</FILEFORMATVERSION> an older model");
    // Here 51 is not the format number but the suffix for version 5 followed by a counter of 1. As
    // that name is taken, the counter moves on and the backup is expected as 52.
    TarvikTest::WriteBytes(Folder + u"shop tarvikv51.tvk"_s, "an earlier backup");
    const QString expectedBackup = Folder + u"shop tarvikv52.tvk"_s;

    QStringList events;
    QString question;
    // The hooks write into events and question by reference, so both must outlive every project
    // that is watched. They are declared first for that reason.
    const auto watch = [&](TCRVProject& P) {
        P.OnConfirmConversion = [&](TCRVProject*, const QString& Message) {
            question = Message;
            events.append(u"confirm"_s);
        };
        P.OnConversionStart = [&](TCRVProject*) { events.append(u"start"_s); };
        P.OnConversionEnd = [&](TCRVProject*) { events.append(u"end"_s); };
        P.OnOtherFormatOpened = [&](TCRVProject*) { events.append(u"other format"_s); };
    };

    // No conversion is installed: the opening stops after the question, and the end is told.
    {
        TCRVProjectPtr project = NewProject();
        watch(*project);
        const QString message = TarvikTest::ErrorMessage([&] { project->Open(old); });
        EXPECT_EQ(message,
                  u"Project files of Tarvik for Databases version 5 cannot be converted by this program."_s);
        // The end is reported although the opening fails, so whatever was set up at the start can
        // be undone. The event for another format is missing, as nothing was loaded.
        EXPECT_EQ(events, (QStringList{u"confirm"_s, u"start"_s, u"end"_s}));
    }
    EXPECT_EQ(
        question,
        u"This is a project file for Tarvik for Databases version 5 and needs to be converted.\r\n\r\n"
        "For your convenience, a backup of the (original) file will be created. The original file \""_s +
            old + u"\" will be saved as \""_s + expectedBackup +
            u"\".\r\n\r\nPlease note that when you save the converted project, the project can't be "
            "opened in an older version of Tarvik for Databases anymore.\r\n\r\nDo you wish to continue?"_s);

    // A refusal stops before anything happens.
    {
        TCRVProjectPtr project = NewProject();
        // The hook has no return value: it refuses by throwing, and its message reaches the caller
        // of Open unchanged.
        project->OnConfirmConversion = [](TCRVProject*, const QString&) {
            throw ECRVError(u"User pressed cancel. Project not opened or converted."_s);
        };
        bool started = false;
        project->OnConversionStart = [&](TCRVProject*) { started = true; };
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { project->Open(old); }),
                  u"User pressed cancel. Project not opened or converted."_s);
        EXPECT_FALSE(started);
    }

    // With a conversion: the converted temporary file is loaded and removed.
    const QString converted = Folder + u"converted.tmp"_s;
    QStringList calls;
    // The conversion makes the backup itself and returns the name of a temporary file in the
    // current format. Open loads that file and then removes it, which is why the model is copied
    // and not handed out directly.
    ProjectFileConversion = [&](TCRVProject*, const QString& FileName, const QString& BackupName) {
        calls << FileName << BackupName;
        QFile::copy(FileName, BackupName);
        QFile::copy(model, converted);
        return converted;
    };
    events.clear();
    TCRVProjectPtr project = NewProject();
    watch(*project);
    project->Open(old);
    // The hook is not part of the project and holds references to locals of this test, so it must
    // be cleared before they go and before other tests run.
    ProjectFileConversion = nullptr;
    EXPECT_EQ(calls, (QStringList{old, expectedBackup}));
    EXPECT_EQ(events, (QStringList{u"confirm"_s, u"start"_s, u"end"_s, u"other format"_s}));
    EXPECT_FALSE(QFileInfo::exists(converted));
    EXPECT_TRUE(QFileInfo::exists(expectedBackup));
    // The project keeps the old name, not that of the temporary file, so Save writes over the
    // original. FileFormatVersion stays at 51 after loading and becomes 60 with the save.
    EXPECT_EQ(project->FileName(), old);
    EXPECT_EQ(project->FileFormatVersion, u"51"_s);
    EXPECT_NE(project->DataDictionary->FindByName(u"CONVERTED"_s), nullptr);
    project->Save();
    EXPECT_EQ(project->FileFormatVersion, u"60"_s);
    EXPECT_EQ(DetectFileFormatVersion(old), u"60"_s);
}

TEST_F(ProjectFileTest, RepositoryBookkeepingAcrossSaveAndOpen)
{
    const QString file = Folder + u"repo.tvk"_s;
    TCRVProjectPtr project = NewProject();
    project->SetFileName(file);
    project->Save();
    // Without repository settings a save leaves no mark of a change.
    EXPECT_EQ(project->Settings->RepositorySettings.IndexOfName(REPOSITORYPROJECTCHANGED), -1);
    TCRVSettingsList& repository = project->Settings->RepositorySettings;
    repository.SetValue(REPOSITORYVERSIONNUMBER, u"4"_s);
    repository.SetValue(REPOSITORYPROJECTPERMISSION, u"1"_s);
    project->ArchiveCurrentVersion(vtDiagramsAndDataDictionary, u"local"_s, QString());
    // Added to the repository: the archived versions go with the next save.
    project->Versions->MarkAllDeleted();
    project->Save();
    // The save itself set this value: the test put in just the version number and the permission.
    EXPECT_EQ(repository.GetValue(REPOSITORYPROJECTCHANGED), u"1"_s);
    const QByteArray bytes = TarvikTest::ReadBytes(file);
    EXPECT_TRUE(bytes.contains("<REPOSITORYPROJECTCHANGED>1</REPOSITORYPROJECTCHANGED>"));
    EXPECT_TRUE(bytes.contains("<REPOSITORYPROJECTPERMISSION>1</REPOSITORYPROJECTPERMISSION>"));
    EXPECT_EQ(bytes.count("<VERSION>"), 1);

    TCRVProjectPtr read = NewProject();
    read->Open(file);
    // The mark is in the file, as checked above, but is not taken over on opening, while the
    // permission and the version number are.
    EXPECT_EQ(read->Settings->RepositorySettings.IndexOfName(REPOSITORYPROJECTCHANGED), -1);
    EXPECT_EQ(read->Settings->RepositorySettings.GetValue(REPOSITORYPROJECTPERMISSION), u"1"_s);
    EXPECT_EQ(read->GetRepositoryVersionNumber(), 4);
}

// The project's own hooks must work during and after a load without taking loaded objects for new
// ones.
TEST_F(ProjectFileTest, LoadingReportsProgressAndKeepsItsHooks)
{
    const QString file = Folder + u"progress.tvk"_s;
    {
        TCRVProjectPtr project = FullProject(file);
        project->Save();
    }
    TCRVProjectPtr project = NewProject();
    QList<int> percents;
    int loaded = 0;
    int added = 0;
    project->OnProgress = [&](TCRVProject*, int Percent) { percents.append(Percent); };
    project->OnLoaded = [&](TCRVProject*) { ++loaded; };
    project->OnObjectAdded = [&](TCRVNamedObject*) { ++added; };
    project->Open(file);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(added, 0); // loaded objects are not new
    ASSERT_FALSE(percents.isEmpty());
    // Each percentage must be higher than the one before, so a repeated value fails as well. The
    // last one must lie from 81 to 100.
    for (qsizetype i = 1; i < percents.size(); ++i)
        EXPECT_LT(percents[i - 1], percents[i]);
    EXPECT_LE(percents.last(), 100);
    EXPECT_GT(percents.last(), 80);
    // The hooks are back after the load.
    project->DataDictionary->AddNew<TCRVEntity>();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(project->DataDictionary->OnReadProgress, nullptr);
}

// Reads into separate objects without a project, hence the null pointer, to show what happens to a
// part that the text lacks.
TEST_F(ProjectFileTest, ReadingAVersionElementPartByPart)
{
    TCRVProjectPtr project = NewProject();
    BuildOnlineShop(*project);
    const QString xml = project->GetCurrentVersionXML();
    // Settings of a text without PROJECTSETTINGS stay as they are; a missing DIAGRAMS empties the list.
    TCRVProjectSettings settings;
    settings.HiddenAttributeRules = {u"kept"_s};
    TCRVDataDictionary dict;
    TCRVDiagrams diagrams;
    diagrams.DataDictionary = &dict;
    // One diagram is added beforehand, so that the count of 0 below proves the list was emptied.
    diagrams.AddDiagram();
    int p = 0;
    QString dictOnly;
    ExtractXMLElement(u"DATADICT"_s, p, xml, dictOnly, QString());
    ReadVersionElement(nullptr, &settings, &dict, MakeXMLBlock(u"DATADICT"_s, dictOnly), &diagrams);
    EXPECT_EQ(settings.HiddenAttributeRules, QStringList{u"kept"_s});
    EXPECT_EQ(diagrams.Count(), 0);
    EXPECT_EQ(dict.GetXML(), project->DataDictionary->GetXML());
    // The order of the parts in the text does not matter; a bare DATADICT content loads too.
    ReadDataDictionarySection(&dict, dictOnly);
    EXPECT_EQ(dict.GetXML(), project->DataDictionary->GetXML());
}

TEST_F(ProjectFileTest, DiagramPartsOfAVersionText)
{
    TCRVProjectPtr project = NewProject();
    BuildOnlineShop(*project);
    const QString xml = project->GetCurrentVersionXML();
    // The entry put in beforehand shows that names are appended to the list, so callers must clear
    // it themselves. With true as the last argument the main diagram is left out.
    QStringList names{u"before"_s};
    ListDiagramNamesInXML(names, xml, false);
    EXPECT_EQ(names, (QStringList{u"before"_s, u"Main Diagram"_s, u"Sales"_s, u"Catalogue"_s}));
    names.clear();
    ListDiagramNamesInXML(names, xml, true);
    EXPECT_EQ(names, (QStringList{u"Sales"_s, u"Catalogue"_s}));

    // The name is found regardless of case. An unknown name gives an empty string, not an error.
    const QString main = FindDiagramXMLByName(u"main diagram"_s, xml);
    EXPECT_FALSE(main.isEmpty());
    EXPECT_EQ(FindDiagramXMLByName(u"Nowhere"_s, xml), QString());
    const TCRVDiagram* sales = project->Diagrams->FindByName(u"Sales"_s);
    EXPECT_EQ(ReadIDOfElement(FindDiagramXMLByName(u"Sales"_s, xml)), sales->DiagramID);

    const QString controls = ExtractDiagramControlsXML(sales->DiagramID, xml);
    EXPECT_EQ(controls.count(u"<ENTC>"_s), 6);
    EXPECT_EQ(controls.count(u"<TEXTC>"_s), 1);
    EXPECT_GT(controls.count(u"<RELC>"_s), 0);
    // The order is fixed: entities, then texts, then relations. Comparing the last text with the
    // first relation shows that the two groups do not mix.
    EXPECT_LT(controls.indexOf(u"<ENTC>"_s), controls.indexOf(u"<TEXTC>"_s));
    EXPECT_LT(controls.lastIndexOf(u"<TEXTC>"_s), controls.indexOf(u"<RELC>"_s));
    EXPECT_EQ(ExtractDiagramControlsXML(9999, xml), QString());

    // The two readers treat bad input differently. The diagram ID is -1 both when the element is
    // missing and when it is no number, whereas the plain ID is 0 when missing and raises an error
    // for text such as 1x.
    EXPECT_EQ(ReadDiagramIDOfElement(u"<ENTC><DIAGRAMID>7</DIAGRAMID></ENTC>"_s), 7);
    EXPECT_EQ(ReadDiagramIDOfElement(u"<ENTC><ID>7</ID></ENTC>"_s), -1);
    EXPECT_EQ(ReadDiagramIDOfElement(u"<DIAGRAMID>seven</DIAGRAMID>"_s), -1);
    EXPECT_EQ(ReadIDOfElement(u"<NAME>x</NAME>"_s), 0);
    // DIAGRAMID ends in the same letters as ID but must not be taken for it, so the result is 12
    // and not 3.
    EXPECT_EQ(ReadIDOfElement(u"<DIAGRAMID>3</DIAGRAMID><ID>12</ID>"_s), 12);
    EXPECT_EQ(TarvikTest::ErrorMessage([] { ReadIDOfElement(u"<ID>1x</ID>"_s); }),
              u"'1x' is not a valid integer value"_s);
}

} // namespace
