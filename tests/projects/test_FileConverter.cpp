// Project files of the older formats opened through the file conversion: the backup, the model
// each format holds, and the current format after a save.
#include "projects/zFileConverter.h"

#include "tests/projects/ProjectTestSupport.h"
#include "tests/support/SqlServers.h"

#include "projects/zOldFormat.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"

#include "ddl/zGenerateDatabase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <QFileInfo>

#include <latch>
#include <thread>

using namespace ProjectTest;
using namespace Qt::StringLiterals;

namespace {

// The names the conversion takes in the shared temporary folder.
QString ScratchName(int N)
{
    return GetTempFolder() + u"tvkconvert%1.dcf"_s.arg(N);
}

// Every entry of a scratch name, links that lead nowhere included.
QStringList ScratchEntries()
{
    return QDir(GetTempFolder())
        .entryList({u"tvkconvert*.dcf"_s},
                   QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class FileConverter : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        InstallFileConverter();
    }
    void TearDown() override
    {
        ProjectFileConversion = nullptr;
        AskYesNoHandler = nullptr;
        ProjectFixture::TearDown();
    }

    // A copy of a fixture in the test's folder.
    QString Copy(const QString& Name)
    {
        const QString path = Folder + Name;
        QFile::copy(TarvikTest::FixturesDir() + u"/oldformats/"_s + Name, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Opens a copy of the fixture; a format-20 file is converted for Target.
    TCRVProjectPtr Open(const QString& Name, const QString& Target = u"postgresql9"_s)
    {
        TCRVProjectPtr project = NewProject();
        project->OnSelectTargetDBMS = [Target](TCRVProject*, QString& Chosen) { Chosen = Target; };
        project->OnConversionMessage = [this](TCRVProject*, const QString& Message) { Messages << Message; };
        project->Open(Copy(Name));
        return project;
    }

    QStringList Messages;

    static TCRVEntity* Entity(TCRVProject& Project, const QString& Name)
    {
        QList<TCRVEntity*> entities;
        Project.DataDictionary->GetEntities(entities);
        for (TCRVEntity* e : entities)
            if (e->Name() == Name)
                return e;
        return nullptr;
    }
    static TCRVAttribute* Attribute(TCRVEntity* Entity, const QString& Name)
    {
        for (int i = 0; Entity && i < Entity->Attributes.Count(); ++i)
            if (Entity->GetAttribute(i)->Name() == Name)
                return Entity->GetAttribute(i);
        return nullptr;
    }
};

TEST_F(FileConverter, TheOldestTextFormatBecomesTheModelItDescribes)
{
    TCRVProjectPtr project = Open(u"shop-v2.tvk"_s);
    EXPECT_EQ(project->FileFormatVersion, u"20"_s);
    EXPECT_TRUE(QFileInfo::exists(Folder + u"shop-v2 tarvikv21.tvk"_s));
    EXPECT_EQ(project->GetProjectName(), u"Shop v2"_s);
    // The archived version after the first is not read, and the user is told so.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.at(0).startsWith(u"The file holds 1 archived version(s)"_s))
        << Messages.at(0).toStdString();

    TCRVDataDictionary& model = *project->DataDictionary;
    EXPECT_EQ(model.GetDBID(), u"postgresql9"_s);
    QList<TCRVEntity*> entities;
    model.GetEntities(entities);
    QStringList names;
    for (TCRVEntity* e : entities)
        names << e->Name();
    // The many-to-many relationship is resolved through an entity of its name; nothing after the
    // end of the first version is read.
    EXPECT_EQ(names.join(u','), u"CUSTOMER,ORDERS,PRODUCT,ORDER_PRODUCT"_s);

    TCRVEntity* customer = Entity(*project, u"CUSTOMER"_s);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Comment, u"People who order"_s);
    TCRVAttribute* id = Attribute(customer, u"CUSTOMER_ID"_s);
    TCRVAttribute* name = Attribute(customer, u"NAME"_s);
    ASSERT_TRUE(id && name);
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_FALSE(name->IsPrimaryKey());
    EXPECT_EQ(name->NotNullRule->Value, u"1"_s);
    EXPECT_EQ(name->CheckRule->Value, u"NAME <> ''"_s);
    bool nameIsUnique = false;
    for (int i = 0; i < customer->Constraints.Count(); ++i) {
        TCRVConstraint* c = customer->GetConstraint(i);
        if (c->ConstraintType == ctUnique && c->GetAttributeIDs() == QStringList{QString::number(name->ID())})
            nameIsUnique = c->NameTemplate() == u"TUC_%table%_%counter%"_s;
    }
    EXPECT_TRUE(nameIsUnique);
    ASSERT_EQ(customer->Indexes.Count(), 1);
    EXPECT_EQ(customer->GetIndex(0)->Name(), u"IX_CUSTOMER_NAME"_s);

    QList<TCRVRelationship*> relationships;
    model.GetRelationships(relationships);
    QStringList relationshipNames;
    for (TCRVRelationship* r : relationships)
        relationshipNames << r->Name();
    // The two relationships of the resolved many-to-many take the relationship name template.
    EXPECT_EQ(relationshipNames.join(u','), u"CUST_ORD,ORDERS_ORDER_PRODUCT,PRODUCT_ORDER_PRODUCT"_s);
    TCRVRelationship* placed = relationships.value(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ParentObjectID, customer->ID());
    EXPECT_EQ(placed->ChildObjectID, Entity(*project, u"ORDERS"_s)->ID());
    ASSERT_EQ(placed->PairCount(), 1);
    EXPECT_EQ(placed->GetPair(0)->KeyID, id->ID());

    QList<TCRVDomain*> domains;
    model.GetDomains(domains);
    ASSERT_EQ(domains.size(), 1);
    // Each value stays one literal, a quote in it doubled.
    EXPECT_EQ(domains.at(0)->CheckConstraint->Value, u"VALUE IN ('N','O''K')"_s);

    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Name(), u"Main Diagram"_s);
}

TEST_F(FileConverter, AFormat30FileGetsItsConstraintsTriggersSettingsAndArchivedVersions)
{
    TCRVProjectPtr project = Open(u"library-v3.tvk"_s);
    EXPECT_EQ(project->FileFormatVersion, u"30"_s);
    EXPECT_TRUE(QFileInfo::exists(Folder + u"library-v3 tarvikv31.tvk"_s));
    EXPECT_EQ(project->GetProjectName(), u"Library v3"_s);
    const TCRVSettingsList& common = project->Settings->CommonSettings;
    EXPECT_EQ(common.GetValue(u"DEFTABLEOPTIONS"_s), u"TABLESPACE users"_s);
    EXPECT_EQ(common.GetValue(u"BEGINDATABASESCRIPT"_s), u"-- begin & go"_s);
    EXPECT_EQ(project->Settings->NameTemplates.GetValue(u"RELNAMETEMPLATE"_s), u"FK_%parent%_%child%"_s);

    TCRVEntity* book = Entity(*project, u"BOOK"_s);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Comment, u"Books on the shelves"_s);
    EXPECT_EQ(book->PKConstraint->NameTemplate(), u"BOOK_KEY"_s);
    TCRVAttribute* id = Attribute(book, u"BOOK_ID"_s);
    TCRVAttribute* isbn = Attribute(book, u"ISBN"_s);
    TCRVAttribute* printed = Attribute(book, u"PRINTED"_s);
    ASSERT_TRUE(id && isbn && printed);
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_FALSE(isbn->IsPrimaryKey());
    EXPECT_EQ(isbn->NotNullRule->Value, u"1"_s);
    EXPECT_EQ(isbn->NotNullRule->NameTemplate(), u"NN_%table%_%column%"_s);
    // Required without a check: no check text.
    EXPECT_EQ(isbn->CheckRule->Value, QString());
    EXPECT_EQ(printed->CheckRule->Value, u"PRINTED < 2100"_s);
    EXPECT_EQ(printed->CheckRule->NameTemplate(), u"CK_PRINTED"_s);
    EXPECT_EQ(printed->DefaultRule->Value, u"1999"_s);
    EXPECT_EQ(printed->DefaultRule->NameTemplate(), u"DEF_%table%_%column%"_s);
    QStringList constraints;
    for (int i = 0; i < book->Constraints.Count(); ++i) {
        TCRVConstraint* c = book->GetConstraint(i);
        constraints << QString::number(c->ConstraintType) + u' ' + c->NameTemplate() + u' ' + c->Value +
                           u' ' + c->GetAttributeIDs().join(u',');
    }
    EXPECT_EQ(constraints.join(u'\n').toStdString(), "1 CK_BOOK BOOK_ID > 0 \n2 TUC_%table%_%counter%  2");
    ASSERT_EQ(book->Triggers.Count(), 1);
    EXPECT_EQ(book->GetTrigger(0)->Code.toStdString(),
              "CREATE OR REPLACE TRIGGER %triggername%\r\nAFTER UPDATE ON "
              "%quotedqualifiedtablename%\r\nBEGIN\r\n  NULL;\r\nEND;");

    QList<TCRVDomain*> domains;
    project->DataDictionary->GetDomains(domains);
    ASSERT_EQ(domains.size(), 1);
    EXPECT_EQ(domains.at(0)->CheckConstraint->Value, u"VALUE > 1400"_s);
    EXPECT_EQ(domains.at(0)->DefaultConstraint->Value, u"2000"_s);
    EXPECT_EQ(domains.at(0)->Comment, u"A year of print"_s);

    // The controls that the old format kept in the objects are on the main diagram.
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->FindControlByObjectID(book->ID()), nullptr);

    ASSERT_EQ(project->Versions->Count(), 1);
    TCRVVersionInfo* archived = project->Versions->GetVersion(0);
    EXPECT_EQ(archived->VersionNumber, u"4"_s);
    EXPECT_EQ(archived->Label, u"Archived version 4"_s);
    EXPECT_EQ(archived->VersionType, 0);
    EXPECT_EQ(archived->Comments, u"Before the loans"_s);
    EXPECT_EQ(archived->DBID, u"oracle9"_s);
}

TEST_F(FileConverter, AFormat51FileGetsItsSettingsRebuiltAndItsNotesAsDescriptions)
{
    TCRVProjectPtr project = Open(u"parts-v5.tvk"_s);
    EXPECT_EQ(project->FileFormatVersion, u"51"_s);
    EXPECT_TRUE(QFileInfo::exists(Folder + u"parts-v5 tarvikv51.tvk"_s));
    EXPECT_EQ(project->GetProjectName(), u"Parts v5"_s);
    EXPECT_EQ(project->Settings->CommonSettings.GetValue(u"DEFINDEXOPTIONS"_s), u"PCTFREE 10"_s);
    EXPECT_EQ(project->Settings->CommonSettings.GetValue(u"BEGINDATABASESCRIPT"_s), u"-- start"_s);
    EXPECT_EQ(project->Settings->NameTemplates.GetValue(u"INDEXNAMETEMPLATE"_s), u"IX_%table%_%counter%"_s);
    // A template the file does not hold keeps the program's own.
    EXPECT_FALSE(project->Settings->NameTemplates.GetValue(u"PKCONNAMETEMPLATE"_s).isEmpty());

    TCRVEntity* part = Entity(*project, u"PART"_s);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Comment, u"Parts we keep"_s);
    EXPECT_EQ(Attribute(part, u"PART_ID"_s)->Comment, u"The key"_s);
    // User-defined properties survive the conversion.
    EXPECT_EQ(part->ExtraProperties.GetValue(u"ep_owner"_s), u"stock"_s);
    ASSERT_NE(project->Diagrams->GetMainDiagram(), nullptr);
    EXPECT_NE(project->Diagrams->GetMainDiagram()->FindControlByObjectID(part->ID()), nullptr);

    ASSERT_EQ(project->Versions->Count(), 1);
    TCRVVersionInfo* archived = project->Versions->GetVersion(0);
    EXPECT_EQ(archived->VersionNumber, u"2"_s);
    EXPECT_EQ(archived->Label, u"Second"_s);
    EXPECT_EQ(archived->DBID, u"postgresql9"_s);
}

TEST_F(FileConverter, AConvertedProjectSavesInTheCurrentFormatAndOpensAgainEqual)
{
    // The create script of a project as it stands.
    const auto script = [this](TCRVProject& Project, const QString& Name) {
        Project.Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + Name);
        Project.Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + Name + u".drop"_s);
        TGenerateDatabaseCalls calls;
        QStringList errors;
        calls.ShowErrorMessage = [&errors](const QString& Message) { errors << Message; };
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { GenerateDatabase(&Project, true, calls); }), QString());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        QString text = QString::fromUtf8(TarvikTest::ReadBytes(Folder + Name));
        // The header names the moment of generation.
        return text.mid(text.indexOf(u"CREATE"_s));
    };
    for (const QString& name : {u"shop-v2.tvk"_s, u"library-v3.tvk"_s, u"parts-v5.tvk"_s}) {
        SCOPED_TRACE(name.toStdString());
        TCRVProjectPtr project = Open(name);
        const QString converted = script(*project, u"converted.sql"_s);
        const QString model = project->DataDictionary->GetXML();
        EXPECT_TRUE(converted.contains(u"CREATE TABLE"_s));
        ASSERT_TRUE(project->Save());
        EXPECT_EQ(DetectFileFormatVersion(project->FileName()), u"60"_s);
        TCRVProjectPtr again = NewProject();
        again->Open(project->FileName());
        EXPECT_EQ(again->FileFormatVersion, u"60"_s);
        EXPECT_EQ(again->DataDictionary->GetXML().toStdString(), model.toStdString());
        EXPECT_EQ(again->Versions->Count(), project->Versions->Count());
        EXPECT_EQ(script(*again, u"reopened.sql"_s).toStdString(), converted.toStdString());
    }
}

TEST_F(FileConverter, TheOldestFormatsLinkTableTakesBothKeysAndItsScriptRunsOnSQLite)
{
    if (const QString why = TarvikTest::SqlSystemUnavailableReason(TarvikTest::SqlSystem::SQLite);
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TCRVProjectPtr project = Open(u"shop-v2.tvk"_s, u"sqlite"_s);
    QList<TCRVRelationship*> relationships;
    project->DataDictionary->GetRelationships(relationships);
    int links = 0;
    for (TCRVRelationship* r : relationships)
        if (r->GetChildEntity() && r->GetChildEntity()->Name() == u"ORDER_PRODUCT"_s) {
            ++links;
            EXPECT_EQ(r->RelationshipType, rtIdentifying) << r->Name().toStdString();
            EXPECT_TRUE(r->MandatoryParent);
            EXPECT_EQ(r->PairCount(), 1) << r->Name().toStdString();
        }
    EXPECT_EQ(links, 2);

    // The text area keeps its three lines.
    QList<TCRVTextArea*> areas;
    project->DataDictionary->GetTextAreas(areas);
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas.at(0)->Text, u"First line\r\nSecond line\r\nThird line"_s);

    project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"shop.sql"_s);
    project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"shop-drop.sql"_s);
    TGenerateDatabaseCalls calls;
    QStringList errors;
    calls.ShowErrorMessage = [&errors](const QString& Message) { errors << Message; };
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { GenerateDatabase(project.get(), true, calls); }), QString());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    TarvikTest::ScratchDatabase database(TarvikTest::SqlSystem::SQLite);
    const TarvikTest::SqlRunResult run = database.RunScriptFile(Folder + u"shop.sql"_s);
    ASSERT_TRUE(run.Ok()) << run.Output.toStdString();
    // Name, primary-key position, parent table and column of each column of the link table.
    EXPECT_EQ(database.Query(
                  u"SELECT c.name, c.pk, f.\"table\", f.\"to\" FROM pragma_table_info('ORDER_PRODUCT') c "
                  "LEFT JOIN pragma_foreign_key_list('ORDER_PRODUCT') f ON f.\"from\" = c.name "
                  "ORDER BY c.cid"_s),
              (QStringList{u"ORDER_ID|1|ORDERS|ORDER_ID"_s, u"PRODUCT_ID|2|PRODUCT|PRODUCT_ID"_s}));
}

TEST_F(FileConverter, ACutCopyOfEachOlderFileIsReportedUnderItsOwnName)
{
    for (const QString& name : {u"shop-v2.tvk"_s, u"library-v3.tvk"_s, u"parts-v5.tvk"_s}) {
        // The oldest format's file ends in a version that is never read.
        const QList<double> parts =
            name == u"shop-v2.tvk"_s ? QList<double>{0.3, 0.6} : QList<double>{0.3, 0.6, 0.98};
        for (const double part : parts) {
            SCOPED_TRACE((name + u' ' + QString::number(part)).toStdString());
            const QByteArray bytes =
                TarvikTest::ReadBytes(TarvikTest::FixturesDir() + u"/oldformats/"_s + name);
            const QString cut = Folder + u"cut-"_s + name;
            QFile::remove(cut);
            TarvikTest::WriteBytes(cut, bytes.left(qsizetype(bytes.size() * part)));
            Messages.clear();
            TCRVProjectPtr project = NewProject();
            project->OnSelectTargetDBMS = [](TCRVProject*, QString& Chosen) { Chosen = u"postgresql9"_s; };
            project->OnConversionMessage = [this](TCRVProject*, const QString& Message) {
                Messages << Message;
            };
            const QString error = TarvikTest::ErrorMessage([&] { project->Open(cut); });
            const QString said = (Messages + QStringList{error}).join(u'\n');
            EXPECT_TRUE(said.contains(u'"' + cut + u'"')) << said.toStdString();
            EXPECT_FALSE(said.contains(u"tvkconvert"_s)) << said.toStdString();
            EXPECT_TRUE(said.contains(u"cut short"_s) || said.contains(u"damaged"_s)) << said.toStdString();
            project.reset();
            EXPECT_EQ(ScratchEntries().join(u' ').toStdString(), "");
        }
    }
}

TEST_F(FileConverter, RefusalsLeaveTheFileAsItWas)
{
    // A format of a later program is no format of this one.
    const QString future = Folder + u"future.tvk"_s;
    const QByteArray futureBytes =
        "<?xml version=\"1.0\"?><tarvik>\r\n<FILEFORMATVERSION>70</FILEFORMATVERSION>\r\n"
        "<VERSION></VERSION>\r\n</tarvik>";
    TarvikTest::WriteBytes(future, futureBytes);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { NewProject()->Open(future); }), u"Unsupported file format."_s);
    EXPECT_EQ(TarvikTest::ReadBytes(future), futureBytes);

    // No target chosen for the oldest format: the backup exists, the file is unchanged.
    const QString old = Copy(u"shop-v2.tvk"_s);
    const QByteArray oldBytes = TarvikTest::ReadBytes(old);
    TCRVProjectPtr project = NewProject();
    project->OnSelectTargetDBMS = [](TCRVProject*, QString& Chosen) { Chosen.clear(); };
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { project->Open(old); }), u"Conversion aborted by user."_s);
    EXPECT_EQ(TarvikTest::ReadBytes(old), oldBytes);
    EXPECT_EQ(TarvikTest::ReadBytes(Folder + u"shop-v2 tarvikv21.tvk"_s), oldBytes);
}

// ---- Scratch files of the conversion in the shared temporary folder

TEST_F(FileConverter, ATemporaryFolderThatTakesNoFileIsReportedUnderTheUsersName)
{
    const QString old = Copy(u"parts-v5.tvk"_s);
    const QByteArray bytes = TarvikTest::ReadBytes(old);
    const QByteArray temp = qgetenv("TMPDIR");
    // A file where the folder should be: no file can be made below it.
    TarvikTest::WriteBytes(Folder + u"notafolder"_s, "");
    qputenv("TMPDIR", QFile::encodeName(Folder + u"notafolder"_s));
    QString error;
    {
        TCRVProjectPtr project = NewProject();
        error = TarvikTest::ErrorMessage([&] { project->Open(old); });
    }
    qputenv("TMPDIR", temp);
    EXPECT_TRUE(error.startsWith(u"The project file \""_s + old + u"\" cannot be converted"_s))
        << error.toStdString();
    EXPECT_FALSE(error.contains(u"tvkconvert"_s)) << error.toStdString();
    EXPECT_EQ(TarvikTest::ReadBytes(old), bytes);
}

TEST_F(FileConverter, LinksPutAtTheScratchNamesAreNeverWrittenThrough)
{
    const QString other = TarvikTest::NewTempDir() + u'/';
    TarvikTest::WriteBytes(other + u"kept"_s, "someone else's");
    // Links that lead nowhere around one to an existing file, at the first names the converter tries.
    const QStringList targets = {other + u"made1"_s, other + u"kept"_s, other + u"made3"_s};
    for (int i = 0; i < targets.size(); ++i)
        ASSERT_TRUE(QFile::link(targets.at(i), ScratchName(i + 1)));
    const QStringList links = ScratchEntries();
    ASSERT_EQ(links.size(), 3);
    for (const QString& name : {u"shop-v2.tvk"_s, u"library-v3.tvk"_s, u"parts-v5.tvk"_s}) {
        SCOPED_TRACE(name.toStdString());
        TCRVProjectPtr project;
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { project = Open(name); }).toStdString(), "");
        ASSERT_TRUE(project);
        QList<TCRVEntity*> entities;
        project->DataDictionary->GetEntities(entities);
        EXPECT_FALSE(entities.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(other + u"made1"_s));
        EXPECT_FALSE(QFileInfo::exists(other + u"made3"_s));
        EXPECT_EQ(TarvikTest::ReadBytes(other + u"kept"_s), QByteArray("someone else's"));
        // The links stay as they were; the conversion's own files are gone.
        EXPECT_EQ(ScratchEntries().join(u' ').toStdString(), links.join(u' ').toStdString());
        for (int i = 0; i < targets.size(); ++i)
            EXPECT_EQ(QFileInfo(ScratchName(i + 1)).symLinkTarget().toStdString(),
                      targets.at(i).toStdString());
    }
    for (int i = 0; i < targets.size(); ++i)
        QFile::remove(ScratchName(i + 1));
}

TEST_F(FileConverter, ConversionsAtOnceEachConvertTheirOwnFile)
{
    // The oldest format takes two scratch files, one after the other.
    const QString fixture = TarvikTest::FixturesDir() + u"/oldformats/shop-v2.tvk"_s;
    const QStringList targets = {u"postgresql9"_s, u"sqlite"_s};
    const auto open = [&](const QString& Into, const QString& Target, QString& Error) {
        QDir().mkpath(Folder + Into);
        const QString path = Folder + Into + u"/shop-v2.tvk"_s;
        if (!QFileInfo::exists(path))
            QFile::copy(fixture, path);
        TCRVProjectPtr project = NewProject();
        project->OnSelectTargetDBMS = [Target](TCRVProject*, QString& Chosen) { Chosen = Target; };
        Error = TarvikTest::ErrorMessage([&] { project->Open(path); });
        return Error.isEmpty() ? project->DataDictionary->GetXML() : QString();
    };
    // What each converts to on its own.
    QStringList expected;
    for (const QString& target : targets) {
        QString error;
        expected << open(u"alone-"_s + target, target, error);
        ASSERT_EQ(error.toStdString(), "");
    }
    ASSERT_NE(expected.at(0), expected.at(1));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QStringList models(targets.size()), errors(targets.size());
        std::latch start(targets.size());
        std::vector<std::thread> runs;
        for (int i = 0; i < targets.size(); ++i)
            runs.emplace_back([&, i] {
                start.arrive_and_wait();
                models[i] = open(u"%1-%2"_s.arg(targets.at(i)).arg(round), targets.at(i), errors[i]);
            });
        for (std::thread& run : runs)
            run.join();
        for (int i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(errors.at(i).toStdString(), "") << targets.at(i).toStdString();
            EXPECT_TRUE(models.at(i) == expected.at(i)) << targets.at(i).toStdString();
        }
    }
    EXPECT_EQ(ScratchEntries().join(u' ').toStdString(), "");
}

// ---- The reader of the oldest format on its own

class OldFormatReader : public ProjectFixture
{
protected:
    // A file of the oldest format: the header, then the given lines from line 16 and the end of
    // the version.
    QString Write(const QStringList& Header, const QStringList& Body)
    {
        QStringList lines = {
            u"***VERSION***"_s, u"2.5"_s,  QString(), u"P"_s,   u"D"_s,    u"A"_s,    u"C"_s,    QString(),
            u"2004-01-01"_s,    QString(), u"800"_s,  u"600"_s, QString(), QString(), QString(), QString()};
        for (int i = 0; i < Header.size(); i += 2)
            lines[Header.at(i).toInt()] = Header.at(i + 1);
        const QString path = TarvikTest::NewTempDir() + u"/old.tvk"_s;
        TarvikTest::WriteBytes(
            path, (lines + Body + QStringList{u"***ENDOFVERSION***"_s}).join(u"\r\n"_s).toUtf8() + "\r\n");
        return path;
    }
    QString Convert(const QString& Path, const std::function<bool(const QString&)>& Answer = {})
    {
        TCRVOldFormat reader(Path);
        reader.TargetDBMS = u"postgresql9"_s;
        reader.OnQuestion = Answer;
        QString xml;
        reader.Convert(xml);
        return xml;
    }
};

TEST_F(OldFormatReader, HeaderAndSections)
{
    const QStringList entities = {
        u"***ENTITY***"_s, u"A"_s, QString(), QString(), QString(), u"0"_s, u"0"_s, u"10"_s, u"10"_s,
        u"***ENTITY***"_s, u"B"_s, QString(), QString(), QString(), u"0"_s, u"0"_s, u"10"_s, u"10"_s};
    // Sizes that are no numbers take the defaults.
    QString xml = Convert(Write({u"10"_s, u"x"_s, u"11"_s, u"x"_s}, entities));
    EXPECT_TRUE(xml.contains(u"<W>2000</W>\r\n<H>1000</H>"_s)) << xml.toStdString();

    // A many-to-many relationship: an entity in the middle and two generated relationships.
    const QStringList manyToMany =
        entities +
        QStringList{u"***RELATION***"_s, u"AB"_s, QString(), QString(), u"0:N"_s, u"1:N"_s, u"A"_s, u"B"_s,
                    QString(),           u"0"_s,  u"0"_s,    QString(), QString()};
    xml = Convert(Write({}, manyToMany));
    EXPECT_TRUE(xml.contains(u"<NAME>AB</NAME>"_s));
    EXPECT_TRUE(xml.contains(u"<TODO>Center</TODO>"_s));
    EXPECT_TRUE(xml.contains(u"<NAME>RELATIONSHIP1</NAME>"_s));
    EXPECT_TRUE(xml.contains(u"<NAME>RELATIONSHIP2</NAME>"_s));

    // A 1:1 relationship asks which end is the parent; No makes the second one the parent.
    const QStringList oneToOne =
        entities +
        QStringList{u"***RELATION***"_s, u"AB"_s, QString(), QString(), u"1:1"_s, u"0:1"_s, u"A"_s, u"B"_s,
                    QString(),           u"0"_s,  u"0"_s};
    QString asked;
    xml = Convert(Write({}, oneToOne), [&](const QString& Question) {
        asked = Question;
        return false;
    });
    EXPECT_TRUE(asked.startsWith(u"Conversion question: Found a 1:1 or 0:1 relationship named \"AB\""_s));
    EXPECT_TRUE(xml.contains(u"<PARENTOBJECTID>2</PARENTOBJECTID>"_s)) << xml.toStdString();
    EXPECT_TRUE(xml.contains(u"<CHILDOBJECTID>1</CHILDOBJECTID>"_s));
    EXPECT_TRUE(xml.contains(u"<CARDINALITY>2</CARDINALITY>"_s));

    // A text area keeps its lines.
    xml = Convert(Write({}, {u"***TEXTAREA***"_s, u"T"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"0"_s, u"0"_s,
                             u"1"_s, u"Arial"_s, u"one"_s, u"two"_s, u"three"_s, u"***ENDOFTEXTAREA***"_s}));
    EXPECT_TRUE(xml.contains(u"<TEXT>one\r\ntwo\r\nthree</TEXT>"_s));
}

TEST_F(OldFormatReader, Failures)
{
    TCRVOldFormat reader(Write({}, {}));
    reader.TargetDBMS = u"nosuchtarget"_s;
    QString xml;
    const QString message = TarvikTest::ErrorMessage([&] { reader.Convert(xml); });
    EXPECT_TRUE(message.startsWith(u"File conversion error. Unable to find data type file \""_s))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(u"nosuchtarget.typ\"."_s));

    const QStringList noType = {u"***ENTITY***"_s,
                                u"A"_s,
                                QString(),
                                QString(),
                                QString(),
                                u"0"_s,
                                u"0"_s,
                                u"10"_s,
                                u"10"_s,
                                u"***ATTRIBUTE***"_s,
                                u"A"_s,
                                u"X"_s,
                                u"-"_s,
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                u"No"_s,
                                u"No"_s,
                                u"No"_s,
                                QString(),
                                QString(),
                                QString()};
    EXPECT_TRUE(TarvikTest::ErrorMessage([&] {
                    Convert(Write({}, noType));
                }).startsWith(u"This file is directly generated using one of our old ImportERs."_s));
    const QStringList badIndex = {u"***INDEX***"_s, u"A"_s, u"IX"_s, u"0"_s, u"0"_s, QString(), u"two"_s};
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { Convert(Write({}, badIndex)); }),
              u"'two' is not a valid integer value"_s);
    // A count of key columns that runs past the file's end names no lines: refused, not read as
    // a million unnamed columns.
    const QStringList pastTheEnd = {u"***INDEX***"_s, u"A"_s,    u"IX"_s,     u"0"_s,
                                    u"0"_s,           QString(), u"1000000"_s};
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { Convert(Write({}, pastTheEnd)); }),
              u"The index \"IX\" names 1000000 key columns, more lines than the file holds after it."_s);
}

TEST(OldTriggerHeaders, ByTargetAndEvent)
{
    EXPECT_EQ(OldTriggerHeader(u"oracle8"_s, 0),
              u"CREATE OR REPLACE TRIGGER %triggername%\r\nBEFORE INSERT ON %quotedqualifiedtablename%"_s);
    EXPECT_EQ(OldTriggerHeader(u"mssqlserver2000"_s, 0),
              u"CREATE TRIGGER %triggername%\r\nON %quotedqualifiedtablename%\r\nFOR INSERT AS"_s);
    EXPECT_EQ(OldTriggerHeader(u"db2udb8"_s, 4),
              u"CREATE TRIGGER %triggername%\r\nNO CASCADE BEFORE DELETE ON %quotedqualifiedtablename%"_s);
    EXPECT_EQ(OldTriggerHeader(u"informix9"_s, 5),
              u"CREATE OR REPLACE TRIGGER %triggername%\r\nAFTER DELETE ON "
              u"%quotedqualifiedtablename%\r\nFOR EACH ROW"_s);
    EXPECT_EQ(OldTriggerHeader(u"firebird15"_s, 2),
              u"CREATE TRIGGER %triggername% FOR %quotedqualifiedtablename%\r\nBEFORE UPDATE AS"_s);
    EXPECT_EQ(OldTriggerHeader(u"sqlite"_s, 0), QString());
    EXPECT_EQ(OldTriggerHeader(u"oracle9"_s, 6), QString());
}

} // namespace
