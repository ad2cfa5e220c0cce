/*
 * Checks the list of target databases read from a folder of ".def" files: how entries are built,
 * when files are read, how lookups fail and which targets each name list holds. Each list test
 * first creates a DefinitionsFolder and then the TTargetDatabases, in that order, because the list
 * finds its files through that folder. Most tests share the small set written by TargetsFolder, so
 * a definition added there changes the counts and name lists expected further down. The last test
 * reads the real definitions of the source tree instead.
 */
#include "model/zTargetDatabases.h"

#include "foundation/zFileUtils.h"
#include "tests/model/ModelTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace ModelTest;
using namespace Qt::StringLiterals;

// Takes its list by value, so the caller's order stays as it was. Needed because entries stand in
// folder order, which the expected lists do not try to predict.
QStringList Sorted(QStringList List)
{
    std::sort(List.begin(), List.end());
    return List;
}

// A folder of small definitions: two versions of one product, an independent target, the local
// repository, a desktop target with an upper-case extension, an SQL-only target and odd names.
QString TargetsFolder()
{
    // Nine definitions count; notes.txt must be passed over for its extension. Settings left out
    // matter as much as those given: no target type means SQL, and a missing flag means 0.
    const QString dir = TarvikTest::NewTempDir();
    auto def = [&](const char* File, const QByteArray& Text) {
        TarvikTest::WriteBytes(dir + S("/") + S(File), Text);
    };
    def("ora10.def",
        "[general]\ndbmsname=Oracle 10g\ndrivername=oracle\n[reverseengineering]\n"
        "renativeimporteravailable=1\n[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
    def("ora11.def", "[general]\ndbmsname=Oracle 11g\n[supported]\nenableupdatedatabase=1\n");
    def("indep.def", "[general]\ndbmsname=Independent\ntargettype=database independent\n"
                     "[supported]\nenableupdatemodel=1\n[reverseengineering]\nrenativeimporteravailable=1\n");
    def("evalrepository.def", "[general]\ndbmsname=Local repository\n[supported]\nenableupdatemodel=1\n"
                              "enableupdatedatabase=1\n[reverseengineering]\nrenativeimporteravailable=1\n");
    def("MSA.DEF", "[general]\ndbmsname=MS Access 2000\ntargettype=MS Access 2000\n[reverseengineering]\n"
                   "renativeimporteravailable=1\n[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
    def("script.def",
        "[general]\ndbmsname=Script\n[supported]\nenableupdatemodel=1\nenableupdatedatabase=yes\n");
    def("long.def", "[general]\ndbmsname=A name that is longer than forty characters in all\n");
    def("an_identifier_longer_than_thirty.def", "[general]\ndbmsname=Long id\n");
    def("semi.def", "[general]\ndbmsname=Semi;Paradox\n");
    def("notes.txt", "[general]\ndbmsname=not a definition\n");
    return dir;
}

TEST(TargetList, ScanAndEntries)
{
    DefinitionsFolder folder(TargetsFolder());
    const TTargetDatabases targets;
    ASSERT_EQ(targets.Count(), 9);
    // The parts are identifier, name, target type, native importer, model update and database
    // update. The script target ends in 0 because its "yes" for the database update is not a
    // number.
    EXPECT_TRUE(targets.Entries().contains(S("ora10;Oracle 10g;SQL;1;1;1")));
    EXPECT_TRUE(targets.Entries().contains(S("MSA;MS Access 2000;MS Access 2000;1;1;1")));
    EXPECT_TRUE(targets.Entries().contains(S("script;Script;SQL;0;1;0")));

    // Identifiers and names are found in any case, while the entry keeps the spelling of the file.
    const TTargetDatabaseEntry msa = targets.GetByID(S("msa"));
    EXPECT_EQ(msa.Name, S("MS Access 2000"));
    EXPECT_EQ(msa.TargetType, 5);
    EXPECT_TRUE(msa.NativeImporterAvailable);
    EXPECT_TRUE(msa.UpdateModelEnabled);
    EXPECT_EQ(targets.GetByName(S("oracle 11G")).ID, S("ora11"));
    EXPECT_EQ(targets.NameFromID(S("ORA10")), S("Oracle 10g"));
    EXPECT_EQ(targets.IDFromName(S("independent")), S("indep"));
    EXPECT_EQ(targets.GetIndependentTargetID(), S("indep"));
    // NameFromID answers an unknown identifier with an empty text and IndexOfName with -1, where
    // GetByID and GetByName raise an error.
    EXPECT_EQ(targets.NameFromID(S("none")), QString());
    EXPECT_EQ(targets.IndexOfName(S("none")), -1);

    // Cut names and identifiers: found only by their cut form.
    EXPECT_EQ(targets.GetByID(S("an_identifier_longer_than_thir")).Name, S("Long id"));
    EXPECT_EQ(targets.IndexOfName(S("A name that is longer than forty characters in all")), -1);
    EXPECT_GE(targets.IndexOfName(S("A name that is longer than forty charact")), 0);
    // A ";" in a name moves the parts behind it.
    const TTargetDatabaseEntry semi = targets.GetByID(S("semi"));
    // The entry is split at each ";", so "Paradox" lands in the place of the target type and gives
    // 2, and the real type slips into the importer part.
    EXPECT_EQ(semi.Name, S("Semi"));
    EXPECT_EQ(semi.TargetType, 2);
}

// The definitions are read side by side, and a later list reads again only the files that
// changed: the entries stay in the order of the files either way.
TEST(TargetList, ChangedDefinitionsReadAgainInOrder)
{
    const QString dir = TarvikTest::NewTempDir();
    QStringList ids;
    for (int i = 0; i < 40; ++i) {
        // Padding to two digits makes text order equal number order; without it "t10" would sort
        // before "t2", and the comparison with the sorted folder order would fail.
        const QString id = u"t%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        ids << id;
        TarvikTest::WriteBytes(dir + u'/' + id + u".def"_s,
                               "[general]\ndbmsname=Target " + id.toUtf8() + "\n");
    }
    DefinitionsFolder folder(dir);
    const auto idsOf = [](const TTargetDatabases& Targets) {
        QStringList found;
        for (int i = 0; i < Targets.Count(); ++i)
            found << Targets.GetByIndex(i).ID;
        return found;
    };
    // The folder's own order, in which the entries stand.
    QStringList paths;
    ListFilesInFolder(dir + u'/', u"*.def"_s, paths);
    QStringList inFolderOrder;
    for (const QString& path : paths)
        inFolderOrder << QFileInfo(path).completeBaseName();
    ASSERT_EQ(Sorted(inFolderOrder), ids);
    const TTargetDatabases first;
    // Asking for each entry also reads each of the 40 definitions, so the second list has earlier
    // results that it can reuse.
    EXPECT_EQ(idsOf(first), inFolderOrder);
    TarvikTest::WriteBytes(dir + u"/t07.def"_s, "[general]\ndbmsname=Renamed target\n");
    const TTargetDatabases second;
    EXPECT_EQ(idsOf(second), inFolderOrder);
    // The changed file must show its new name, and its neighbour the old one, which also shows
    // that results were not shifted by one place.
    EXPECT_EQ(second.NameFromID(u"t07"_s), u"Renamed target"_s);
    EXPECT_EQ(second.NameFromID(u"t08"_s), u"Target t08"_s);
}

// A file is read when its entry is first asked for: a lookup by identifier reads only that
// target's file, so an edit made after the scan shows in the entries not read before it.
TEST(TargetList, DefinitionReadOnFirstUse)
{
    const QString dir = TarvikTest::NewTempDir();
    const auto write = [&](const char* ID, const QByteArray& Name) {
        TarvikTest::WriteBytes(dir + u'/' + S(ID) + u".def"_s, "[general]\ndbmsname=" + Name + "\n");
    };
    write("first", "First");
    write("second", "Second");
    write("third", "Third");
    DefinitionsFolder folder(dir);
    const TTargetDatabases targets;
    // Counting and listing identifiers needs just the file names, so no definition has been read
    // up to here.
    EXPECT_EQ(targets.Count(), 3);
    EXPECT_EQ(Sorted(targets.IDs()), (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    // This reads the first definition and fixes its name for this list; the edits that follow come
    // too late for it but in time for the other two.
    EXPECT_EQ(targets.NameFromID(u"first"_s), u"First"_s);
    write("first", "First edited");
    write("second", "Second edited");
    write("third", "Third edited");
    EXPECT_EQ(targets.NameFromID(u"first"_s), u"First"_s);
    EXPECT_EQ(targets.GetByID(u"SECOND"_s).Name, u"Second edited"_s);
    // Asking for the entries reads whatever is still unread: the third appears edited, while the
    // first keeps the text it was read with.
    EXPECT_TRUE(targets.Entries().contains(u"third;Third edited;SQL;0;0;0"_s));
    EXPECT_TRUE(targets.Entries().contains(u"first;First;SQL;0;0;0"_s));
    EXPECT_EQ(targets.IDFromName(u"second edited"_s), u"second"_s);
}

// A missing folder is no error by itself and gives an empty list. Errors come only when a
// particular target is asked for, and their text names the index problem, the identifier or the
// name.
TEST(TargetList, Errors)
{
    DefinitionsFolder folder(TarvikTest::NewTempDir() + S("/missing"));
    TTargetDatabases targets;
    EXPECT_EQ(targets.Count(), 0);
    EXPECT_EQ(Message([&] { targets.GetByIndex(0); }), S("Target DBMS not found. Index out of bounds."));
    EXPECT_EQ(Message([&] { targets.GetByID(S("x")); }), S("Unable to find target DBMS with id \"x\"."));
    EXPECT_EQ(Message([&] { targets.GetByName(S("y")); }), S("Unable to find target DBMS with name \"y\"."));
    EXPECT_EQ(Message([&] { targets.HasImporterByName(S("y")); }),
              S("Unable to find target DBMS with name \"y\"."));
    // These two methods append to the list they are given, so with no targets the earlier content
    // must remain.
    QStringList names = {S("kept")};
    targets.GetNames(names, false);
    targets.GetModelTargetNames(names);
    EXPECT_EQ(names, QStringList{S("kept")});
}

TEST(TargetList, NameLists)
{
    DefinitionsFolder folder(TargetsFolder());
    const TTargetDatabases targets;
    const QString longName = S("A name that is longer than forty charact");
    QStringList names;
    targets.GetNames(names, false);
    EXPECT_EQ(names.size(), 9);
    EXPECT_TRUE(names.contains(S("Local repository")));
    names.clear();
    // With the switch set, the independent target is left out.
    targets.GetNames(names, true);
    EXPECT_FALSE(names.contains(S("Independent")));

    names = QStringList{S("first")};
    targets.GetAllNames(names);
    EXPECT_EQ(names.first(), S("first"));
    // This list drops the local repository but keeps the independent target, and the model list
    // below drops both, which leaves seven of the nine.
    EXPECT_FALSE(names.contains(S("Local repository")));
    EXPECT_TRUE(names.contains(S("Independent")));

    names.clear();
    targets.GetModelTargetNames(names);
    EXPECT_EQ(Sorted(names), Sorted({longName, S("Long id"), S("MS Access 2000"), S("Oracle 10g"),
                                     S("Oracle 11g"), S("Script"), S("Semi")}));

    names.clear();
    // With true, SQL targets that allow model updates are listed, importer or not, so Script is in
    // and MS Access is out. With false a native importer is required, which turns the two around.
    // The independent target and the local repository have both settings and still appear in
    // neither.
    targets.GetUpdateModelTargetNames(names, true);
    EXPECT_EQ(Sorted(names), Sorted({S("Oracle 10g"), S("Script")}));
    names.clear();
    targets.GetUpdateModelTargetNames(names, false);
    EXPECT_EQ(Sorted(names), Sorted({S("Oracle 10g"), S("MS Access 2000")}));

    names.clear();
    targets.GetUpdateDatabaseTargetNames(names, true);
    EXPECT_EQ(Sorted(names), Sorted({S("Oracle 10g"), S("Oracle 11g")})); // "yes" is not a number
    names.clear();
    // Here false adds MS Access to the SQL targets. Oracle 11g stays although it has no native
    // importer, so that condition applies to model updates and not to database updates.
    targets.GetUpdateDatabaseTargetNames(names, false);
    EXPECT_EQ(Sorted(names), Sorted({S("Oracle 10g"), S("Oracle 11g"), S("MS Access 2000")}));

    names = QStringList{S("emptied")};
    // Unlike the other name lists, this one empties the list first. Both Oracle versions fold into
    // one family, and the independent target has none.
    targets.GetFamilyNames(names);
    EXPECT_EQ(Sorted(names), Sorted({S("Oracle"), S("MS Access"), S("Local"), S("Script"),
                                     S("A name that is longer than forty"), S("Long"), S("Semi")}));
}

// A family is the name without its last word, whatever that word is: "MS Access 2000" gives "MS
// Access", and a single word such as "SQLite" stays whole.
TEST(TargetList, FamiliesAndImporters)
{
    EXPECT_EQ(DBMSFamilyName(S("Oracle 10g")), S("Oracle"));
    EXPECT_EQ(DBMSFamilyName(S("MS Access 2000")), S("MS Access"));
    EXPECT_EQ(DBMSFamilyName(S("SQLite")), S("SQLite"));

    DefinitionsFolder folder(TargetsFolder());
    const TTargetDatabases targets;
    EXPECT_TRUE(targets.HasImporterByName(S("Oracle 11g"))); // an SQL target
    EXPECT_TRUE(targets.HasImporterByName(S("MS Access 2000")));
    EXPECT_FALSE(targets.HasImporterByName(S("Semi"))); // Paradox without native importer
    EXPECT_TRUE(targets.FamilyHasImporter(S("Oracle")));
    EXPECT_FALSE(targets.FamilyHasImporter(S("oracle"))); // families compare exactly
    EXPECT_FALSE(targets.FamilyHasImporter(S("Semi")));
}

// The driver is read by identifier without building a list. A definition without a driver name and
// an empty identifier both give an empty text; only an identifier with no file behind it is an
// error.
TEST(TargetList, DriverOfATarget)
{
    DefinitionsFolder folder(TargetsFolder());
    EXPECT_EQ(GetDriverNameForDBID(S("ORA10")), S("oracle"));
    EXPECT_EQ(GetDriverNameForDBID(S("ora11")), QString());
    EXPECT_EQ(GetDriverNameForDBID(QString()), QString());
    EXPECT_TRUE(Message([] {
                    GetDriverNameForDBID(S("gone"));
                }).startsWith(S("Database definition file \"gone.def\" not found.")));
}

} // namespace

// Comparing with a blank added means that only whole words count: "MS" would clash with "MS
// Access", but "SQL" not with "SQLite". A family compared with itself cannot match, since it never
// begins with itself plus a blank.
TEST(TargetList, EachShippedSystemIsOneFamily)
{
    // A family whose name begins another's would list one system twice in the import menu.
    DefinitionsFolder folder(TarvikTest::SourceDir() + S("/definitions"));
    const TTargetDatabases targets;
    QStringList families;
    targets.GetFamilyNames(families);
    for (const QString& family : families)
        for (const QString& other : families)
            EXPECT_FALSE(other.startsWith(family + u' '))
                << family.toStdString() << " / " << other.toStdString();
    // Guards against an empty family list, for which the loops above would pass without checking
    // anything.
    EXPECT_TRUE(families.contains(S("Microsoft SQL Server")));
}
