/*
 * Checks how the settings of a target DBMS are loaded from definition files and saved to them, and
 * how they are then used to quote names, write literals and default values, and describe
 * connections. A DefinitionsFolder names the folder and DBID the .def file in it, so both must be
 * set before LoadFromDefinitionFile or SaveToDefinitionFile is called. Tests that write files do
 * so in temporary folders, which leaves the shared fixtures as they are. Several tests need no
 * file at all, because they call free routines on plain text or fill the settings fields by hand.
 */
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zErrors.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ModelTest;

// A fresh definitions folder holding a copy of the test target.
QString CopyOfFixtures()
{
    // The whole folder is copied, not just testsql.def, because a definition refers to word list
    // files that are looked up beside it.
    const QString dir = TarvikTest::NewTempDir();
    for (const QString& name : QDir(FixtureFolder()).entryList(QDir::Files))
        QFile::copy(FixtureFolder() + QLatin1Char('/') + name, dir + QLatin1Char('/') + name);
    return dir;
}

TCRVSmallSet SetOf(std::initializer_list<int> Values)
{
    TCRVSmallSet set;
    for (int v : Values)
        set.Include(v);
    return set;
}

QStringList Entries(const TCRVSettingsList& List)
{
    // Turns the list into name=value lines in its own order, so that order and content are
    // compared together. An entry with neither name nor value shows as "=".
    QStringList entries;
    for (int i = 0; i < List.Count(); ++i)
        entries.append(List.GetName(i) + S("=") + List.GetValue(List.GetName(i)));
    return entries;
}

TEST(TargetDefinition, ReadsTheTestTarget)
{
    DefinitionsFolder folder(FixtureFolder());
    TCRVDatabaseSettings d;
    d.DBID = S("TestSQL"); // found without regard to case
    // The file is testsql.def, yet DBID keeps the spelling it was given.
    d.LoadFromDefinitionFile();
    EXPECT_EQ(d.DBID, S("TestSQL"));
    EXPECT_EQ(d.dbmsname, S("Test SQL 1.0"));
    EXPECT_EQ(d.drivername, S("testdriver"));
    EXPECT_TRUE(d.precisionincludescale);
    EXPECT_EQ(d.QUOTE, S("'"));
    EXPECT_EQ(d.DELIMITERDDLBEGIN, S("\""));
    EXPECT_EQ(d.commit, S("COMMIT;"));
    EXPECT_EQ(d.internaltextformat, 2); // "Lower case", written under the key InternalTextFormat
    EXPECT_EQ(d.applyprefixto, SetOf({okEntity, okView}));
    EXPECT_FALSE(d.uniquealwaysnotnull);
    EXPECT_EQ(d.maxtablenamelength, 63);
    EXPECT_EQ(d.maxconstraintnamelength, 63); // 0x3F
    EXPECT_EQ(d.schemalabel, S("Schema"));    // present but empty
    // Text keeps the line as written, while Codes splits it at the semicolons. The leading
    // semicolon thus yields an empty first code, which is not the same as having no codes, as with
    // idxcasecodes.
    EXPECT_EQ(d.pkclustering.Text, S(";CLUSTERED;NONCLUSTERED"));
    EXPECT_EQ(d.pkclustering.Codes, (QStringList{S(""), S("CLUSTERED"), S("NONCLUSTERED")}));
    EXPECT_EQ(d.idxcasecodes.Codes, QStringList());
    EXPECT_EQ(d.seqintegertypes, (QStringList{S("SMALLINT"), S("INTEGER"), S("BIGINT")}));
    EXPECT_EQ(d.ruletypes, (QStringList{S("INSTEAD"), S("ALSO")}));
    // This template comes back with a real line break, whereas the SQL templates further down keep
    // their #13#10 as text.
    EXPECT_EQ(d.autonumbertriggertemplate, S("CREATE TRIGGER %triggername% BEFORE INSERT ON "
                                             "%tablename%\r\nFOR EACH ROW EXECUTE PROCEDURE %procname%()"));
    EXPECT_EQ(d.refintondelete, SetOf({0, 1, 2, 3, 4}));
    // The file lists the actions as letters, here RC: R adds 1 and C adds 2, and 0 is in the set
    // without a letter.
    EXPECT_EQ(d.refintonupdate, SetOf({0, 1, 2}));
    EXPECT_EQ(Entries(d.fedbparams),
              (QStringList{S("SQLCREATEFILE=create.sql"), S("SQLDROPFILE=drop.sql"), S("DATABASENAME=")}));
    // A choice of connection types unfolds into several entries: one named with GRP in front that
    // holds the whole choice, one preset to the first option, Direct, and one for each parameter
    // of the options.
    EXPECT_EQ(Entries(d.redbparams),
              (QStringList{S("GRPCONNECTIONTYPE=((Direct|Client)(HOST=localhost;PORT=5432|SERVICENAME=))"),
                           S("CONNECTIONTYPE=Direct"), S("HOST=localhost"), S("PORT=5432"), S("SERVICENAME="),
                           S("DATABASENAME="), S("USERNAME="), S("PASSWORD=")}));

    // Only the first equals sign parts key and value, and a semicolon inside the value starts no
    // comment.
    EXPECT_EQ(d.SQLCopyData, S("INSERT INTO %tablename% (%columnlist%) SELECT %columnlist% FROM "
                               "%temptablename% WHERE a=b; -- keeps \"=\" and \";\""));
    EXPECT_EQ(d.SQLCreateTable,
              S("CREATE TABLE %tablename% (#13#10%tablecolumns%{,#13#10  %pkconstraint%}{,#13#10  "
                "%tableconstraints%}#13#10){ %tableoptions%}%terminator%")); // templates are held as written
    EXPECT_TRUE(d.SQLDropColumn.isEmpty());

    EXPECT_EQ(d.ReservedWords.size(), 7);
    // A line with the default: prefix stays in ReservedWords as written, and the part after the
    // prefix also goes to DefaultValueKeywords.
    EXPECT_TRUE(d.ReservedWords.contains(S("DEFAULT:CURRENT_DATE")));
    EXPECT_EQ(d.DefaultValueKeywords, (QStringList{S("CURRENT_DATE"), S("CURRENT_TIMESTAMP"), S("NULL")}));
    EXPECT_EQ(d.Keywords.size(), 4);

    EXPECT_TRUE(d.SupportsCheckConstraintNames());
    EXPECT_FALSE(d.SupportsAnyConstraintOptions()); // no constraint takes options
    EXPECT_TRUE(d.SupportsAnyObjectComments());
}

TEST(TargetDefinition, DefaultsOfAnEmptyDefinition)
{
    const QString dir = TarvikTest::NewTempDir();
    // The file holds nothing but a section header, so the values below are the defaults used for
    // missing keys.
    TarvikTest::WriteBytes(dir + S("/empty.def"), "[general]\r\n");
    DefinitionsFolder folder(dir);
    TCRVDatabaseSettings d;
    d.DBID = S("empty");
    d.LoadFromDefinitionFile();
    EXPECT_EQ(d.dbmsname, S("default target"));
    EXPECT_EQ(d.targettype, S("SQL"));
    EXPECT_TRUE(d.drivername.isEmpty());
    EXPECT_EQ(d.QUOTE, S("\""));
    EXPECT_EQ(d.BLOCKCOMMENTBEGIN, S("//"));
    EXPECT_EQ(d.TERMINATOR, S(";"));
    EXPECT_EQ(d.internaltextformat, 0);
    EXPECT_EQ(d.applyprefixto, SetOf({okEntity}));
    EXPECT_TRUE(d.uniquealwaysnotnull);
    EXPECT_TRUE(d.pkimplicitunique);
    // 30 is the length limit used when the definition gives none.
    EXPECT_EQ(d.maxviewnamelength, 30);
    EXPECT_TRUE(d.enableindexes);
    EXPECT_FALSE(d.enabletriggers);
    EXPECT_TRUE(d.EnableSeqCache);
    // The built-in code lists also open with an empty code.
    EXPECT_EQ(d.idxordercodes.Codes, (QStringList{S(""), S("ASC"), S("DESC")}));
    EXPECT_EQ(d.idxtypecodes.Codes, (QStringList{S(""), S("UNIQUE")}));
    EXPECT_EQ(d.seqlabel, S("Sequence"));
    EXPECT_EQ(d.autoinclabel, S("Identity"));
    EXPECT_EQ(d.refintondelete, SetOf({0, 1, 2, 3, 4}));
    EXPECT_EQ(d.refintonupdate, SetOf({0}));
    EXPECT_EQ(d.redbparams.Count(), 0);
    int templates = 0;
// Adds 1 for each template key whose field is empty. A key added to TCRV_SQL_TEMPLATE_KEYS with an
// empty default changes the number expected below.
#define COUNT_EMPTY_TEMPLATE(Key) templates += d.Key.isEmpty() ? 1 : 0;
    TCRV_SQL_TEMPLATE_KEYS(COUNT_EMPTY_TEMPLATE)
#undef COUNT_EMPTY_TEMPLATE
    EXPECT_EQ(templates, 97);
    EXPECT_TRUE(d.ReservedWords.isEmpty()); // no word lists in that folder
    EXPECT_FALSE(d.SupportsAnyObjectComments());
}

TEST(TargetDefinition, ValueRules)
{
    const QString dir = TarvikTest::NewTempDir();
    // Each key here bends one rule of the file format: a value that is empty, malformed, repeated,
    // in the wrong case or padded with blanks.
    TarvikTest::WriteBytes(dir + S("/edge.def"), "[general]\n"
                                                 "drivername=\n"
                                                 "precisionincludescale=yes\n"
                                                 "dbmsname=first\n"
                                                 "dbmsname=second\n"
                                                 "[general]\n"
                                                 "targettype=Paradox\n"
                                                 "[namelengths]\n"
                                                 "maxtablenamelength=abc\n"
                                                 "maxcolumnnamelength=0x40\n"
                                                 "[scriptelements]\n"
                                                 "internaltextformat=upper case\n"
                                                 "QUOTE=\n"
                                                 "[prefixes]\n"
                                                 "applyprefixto=Entity; View\n"
                                                 "[refint]\n"
                                                 "refintondelete=rc\n"
                                                 "[schemas]\n"
                                                 "schemalabel=   \n"
                                                 "schemaslabel=Owners\n"
                                                 "[keybehaviour]\n"
                                                 "pkontop=2\n");
    DefinitionsFolder folder(dir);
    TCRVDatabaseSettings d;
    d.DBID = S("edge");
    d.LoadFromDefinitionFile();
    EXPECT_TRUE(d.drivername.isEmpty());
    // The word yes does not turn a switch on, but pkontop=2 does, so 1 is not the only number that
    // counts as on.
    EXPECT_FALSE(d.precisionincludescale);
    EXPECT_TRUE(d.pkontop);
    // The first of two equal keys counts. The targettype in the second [general] section has no
    // effect either, and the default SQL remains.
    EXPECT_EQ(d.dbmsname, S("first"));
    EXPECT_EQ(d.targettype, S("SQL"));
    // Text that is no number gives the default of 30, while 0x40 is read as hexadecimal: 4 * 16 =
    // 64.
    EXPECT_EQ(d.maxtablenamelength, 30);
    EXPECT_EQ(d.maxcolumnnamelength, 64);
    EXPECT_EQ(d.internaltextformat, 0);
    // A QUOTE that is present but empty stays empty; the default double quote is for a missing
    // key. The labels differ: a blank schemalabel falls back to Schema.
    EXPECT_TRUE(d.QUOTE.isEmpty());
    // The parts are not trimmed, so the blank in front of View keeps it from being recognised.
    EXPECT_EQ(d.applyprefixto, SetOf({okEntity}));
    // The action letters count in upper case only, so rc adds nothing to the 0.
    EXPECT_EQ(d.refintondelete, SetOf({0}));
    EXPECT_EQ(d.schemalabel, S("Schema"));
    EXPECT_EQ(d.schemaslabel, S("Owners"));
}

TEST(TargetDefinition, FailedLoadsAndUnsafeIds)
{
    DefinitionsFolder folder(FixtureFolder());
    TCRVDatabaseSettings d;
    d.DBID = S("testsql");
    d.LoadFromDefinitionFile();
    d.DBID = S("gone");
    EXPECT_EQ(
        Message([&] { d.LoadFromDefinitionFile(); }),
        S("Database definition file \"gone.def\" not found. Project is based on a non existing target DBMS. "
          "Did you remove a definition (*.def) file?"));
    // The failed load has emptied the word lists, code lists and parameters, while the plain
    // fields keep the values of the last good load. After such an error the object holds a mix of
    // both.
    EXPECT_TRUE(d.ReservedWords.isEmpty());
    EXPECT_TRUE(d.idxordercodes.Codes.isEmpty());
    EXPECT_EQ(d.fedbparams.Count(), 0);
    EXPECT_EQ(d.dbmsname, S("Test SQL 1.0")); // the other fields stay as they were

    // The id becomes part of a file name, so ids that are empty or contain separators, ".." or a
    // semicolon are refused. The message differs from the one for a missing file: ../testsql is
    // rejected for its form, not because nothing was found.
    for (const char* id : {"../testsql", "a/b", "", "..", "x;y"}) {
        d.DBID = S(id);
        EXPECT_TRUE(Message([&] { d.LoadFromDefinitionFile(); }).startsWith(S("Invalid target DBMS id")))
            << id;
    }
}

TEST(TargetDefinition, SecondLoadKeepsNothingOfTheFirst)
{
    const QString dir = CopyOfFixtures();
    // Names word lists that do not exist and leaves out nearly everything else, so whatever the
    // first load filled must be emptied by the second.
    TarvikTest::WriteBytes(dir + S("/bare.def"),
                           "[general]\r\nreservedwordsfile=none.txt\r\nkeywordsfile=none.txt\r\n");
    DefinitionsFolder folder(dir);
    TCRVDatabaseSettings d;
    d.DBID = S("testsql");
    d.LoadFromDefinitionFile();
    d.DBID = S("bare");
    d.LoadFromDefinitionFile();
    EXPECT_EQ(d.redbparams.Count(), 0);
    EXPECT_EQ(d.fedbparams.Count(), 0);
    EXPECT_TRUE(d.pkclustering.Codes.isEmpty());
    EXPECT_TRUE(d.seqintegertypes.isEmpty());
    // A missing word list file is no error; the list is just empty.
    EXPECT_TRUE(d.ReservedWords.isEmpty());
    EXPECT_TRUE(d.DefaultValueKeywords.isEmpty());
    EXPECT_TRUE(d.Keywords.isEmpty());
    EXPECT_TRUE(d.SQLCreateTable.isEmpty());
}

// A load of a definition read before reads what the files hold now, also when a change keeps
// their sizes and falls within one tick of the file clock.
TEST(TargetDefinition, ALoadReadsTheFilesAsTheyAreNow)
{
    const QString dir = TarvikTest::NewTempDir();
    // Writes both files each time. The quote is one byte and the words used have three letters, so
    // the file sizes never change between the writes.
    const auto write = [&](const char* Quote, const char* Words) {
        TarvikTest::WriteBytes(dir + S("/t.def"), QByteArray("[general]\r\nreservedwordsfile=w.txt\r\n"
                                                             "[scriptelements]\r\nQUOTE=") +
                                                      Quote + "\r\n");
        TarvikTest::WriteBytes(dir + S("/w.txt"), Words);
    };
    DefinitionsFolder folder(dir);
    // Each load uses a new settings object, so an outdated value could only come from something
    // kept between loads.
    const auto load = [] {
        TCRVDatabaseSettings d;
        d.DBID = S("t");
        d.LoadFromDefinitionFile();
        return std::pair(d.QUOTE, d.ReservedWords);
    };
    write("'", "ONE\r\n");
    EXPECT_EQ(load(), std::pair(S("'"), QStringList{S("ONE")}));
    EXPECT_EQ(load(), std::pair(S("'"), QStringList{S("ONE")}));
    // Here the definition alone changes, by one byte of the same width.
    write("`", "ONE\r\n");
    EXPECT_EQ(load(), std::pair(S("`"), QStringList{S("ONE")}));
    // Now the definition is rewritten with the same bytes and only the word list differs, so each
    // file has to be checked for itself.
    write("`", "TWO\r\n");
    EXPECT_EQ(load(), std::pair(S("`"), QStringList{S("TWO")}));
    // The definition still names the list, but the words read before must not survive the removal
    // of their file.
    QFile::remove(dir + S("/w.txt"));
    EXPECT_EQ(load(), std::pair(S("`"), QStringList()));
}

TEST(TargetDefinition, WritingBackChangesOnlyTheChangedKeys)
{
    const QString dir = CopyOfFixtures();
    DefinitionsFolder folder(dir);
    const QByteArray original = TarvikTest::ReadBytes(dir + S("/testsql.def"));
    TCRVDatabaseSettings d;
    d.DBID = S("testsql");
    d.LoadFromDefinitionFile();
    d.SaveToDefinitionFile();
    // Saving straight after a load must leave the file the same byte for byte, including its order
    // and line ends.
    EXPECT_EQ(TarvikTest::ReadBytes(dir + S("/testsql.def")), original);

    d.dbmsname = S("Copy of Test SQL");
    d.enableviews = false;
    d.SQLDropColumn = S("ALTER TABLE %tablename% DROP %colname%%terminator%");
    // A value has to fit on one line, so the line break is written as #13#10 and turned back on
    // loading.
    d.autonumberdefaulttemplate = S("line one\r\nline two");
    d.SaveToDefinitionFile();
    // The expected text is the original with four replacements, so a change to any other line
    // makes the comparison fail.
    QString expected = QString::fromUtf8(original);
    expected.replace(S("dbmsname=Test SQL 1.0"), S("dbmsname=Copy of Test SQL"));
    expected.replace(S("enableviews=1"), S("enableviews=0"));
    // The line end belongs to the search text, so the replacement matches only while the key is
    // empty.
    expected.replace(S("SQLDropColumn=\r\n"),
                     S("SQLDropColumn=ALTER TABLE %tablename% DROP %colname%%terminator%\r\n"));
    expected.replace(S("autonumberdefaulttemplate=nextval('%seqname%')"),
                     S("autonumberdefaulttemplate=line one#13#10line two"));
    EXPECT_EQ(QString::fromUtf8(TarvikTest::ReadBytes(dir + S("/testsql.def"))), expected);

    // A second object makes sure that the values compared come from the file and not from fields
    // still in memory.
    TCRVDatabaseSettings again;
    again.DBID = S("testsql");
    again.LoadFromDefinitionFile();
    EXPECT_EQ(again.autonumberdefaulttemplate, d.autonumberdefaulttemplate);
    EXPECT_EQ(Entries(again.redbparams), Entries(d.redbparams));
}

TEST(TargetDefinition, EveryKeyReadsBackAfterWriting)
{
    // Both definitions are written from scratch, so every key is written from its field.
    const QString dir = CopyOfFixtures();
    DefinitionsFolder folder(dir);
    TCRVDatabaseSettings a;
    a.DBID = S("testsql");
    a.LoadFromDefinitionFile();
    // Only the id changes: the fields loaded from testsql go into a file that does not exist yet.
    a.DBID = S("written");
    a.SaveToDefinitionFile();
    TCRVDatabaseSettings b;
    b.DBID = S("written");
    b.LoadFromDefinitionFile();
    b.DBID = S("rewritten");
    b.SaveToDefinitionFile();
    const QString first = QString::fromUtf8(TarvikTest::ReadBytes(dir + S("/written.def")));
    // Written, read and written again, the text must be the same. A key whose value reads back as
    // something else makes the two files differ.
    EXPECT_EQ(first, QString::fromUtf8(TarvikTest::ReadBytes(dir + S("/rewritten.def"))));
    EXPECT_TRUE(first.contains(S("\r\nInternalTextFormat=Lower case\r\n")));
    // The set {0, 1, 2} is written as RC; the 0 has no letter.
    EXPECT_TRUE(first.contains(S("\r\nrefintonupdate=RC\r\n")));
    EXPECT_TRUE(first.contains(S("\r\napplyprefixto=Entity;View\r\n")));
    // The unfolded entries are folded back: the GRP entry returns to its key CONNECTIONTYPE, and
    // the preset option and the HOST, PORT and SERVICENAME entries are not written a second time.
    // The fixture's own order and values thus survive the round trip.
    EXPECT_TRUE(first.contains(
        S("\r\nredbparams=CONNECTIONTYPE=((Direct|Client)(HOST=localhost;PORT=5432|SERVICENAME=));"
          "DATABASENAME=;USERNAME=;PASSWORD=\r\n")));
    EXPECT_TRUE(first.endsWith(S("SQLStartTransAction=BEGIN;\r\nSQLEndTransAction=COMMIT;\r\n")));
    EXPECT_EQ(Entries(b.redbparams), Entries(a.redbparams));
    EXPECT_EQ(b.autonumbertriggertemplate, a.autonumbertriggertemplate);
}

TEST(TargetDefinition, WritingIntoAPartialFileAndFailing)
{
    const QString dir = TarvikTest::NewTempDir();
    // This file has a comment, a section the settings do not know, and line ends of \n alone, and
    // the save has to keep all three.
    TarvikTest::WriteBytes(dir + S("/part.def"), "; my comment\n[general]\ndbmsname=Part\n\n[mine]\nx=1\n");
    {
        DefinitionsFolder folder(dir);
        TCRVDatabaseSettings d;
        d.DBID = S("part");
        d.LoadFromDefinitionFile();
        d.SaveToDefinitionFile();
        const QString text = QString::fromUtf8(TarvikTest::ReadBytes(dir + S("/part.def")));
        // Keys missing from an existing section are added behind its last key, before the blank
        // line that parts it from the next section.
        EXPECT_TRUE(text.startsWith(S("; my comment\n[general]\ndbmsname=Part\ntargettype=SQL\n")))
            << qPrintable(text);
        // Sections the file lacks go to the end, behind [mine] and a blank line, and hold the
        // default values. The new lines use the \n of the file.
        EXPECT_TRUE(text.contains(S("\n\n[mine]\nx=1\n\n[scriptelements]\nBLOCKCOMMENTBEGIN=//\n")));
        EXPECT_TRUE(text.contains(S("\n[sqlcommands]\nSQLCreateTable=\n")));
    }
    // The folder does not exist, so the file cannot be created and the save has to raise an error.
    DefinitionsFolder folder(dir + S("/no/such/folder"));
    TCRVDatabaseSettings d;
    d.DBID = S("part");
    EXPECT_TRUE(Message([&] { d.SaveToDefinitionFile(); }).startsWith(S("Unable to write to ")));
}

TEST(TargetDefinition, FreeRoutines)
{
    // Type names are compared without regard to case, and a name that is not known, such as
    // Oracle, counts as ttSQL.
    EXPECT_EQ(TargetTypeFromText(S("ms access 2000")), 5);
    EXPECT_EQ(TargetTypeFromText(S("DATABASE INDEPENDENT")), ttDatabaseIndependent);
    EXPECT_EQ(TargetTypeFromText(S("Oracle")), ttSQL);
    // Unknown characters are skipped: D adds 4 and R adds 1, and 0 is in the result whatever the
    // text says.
    EXPECT_EQ(RefIntActionsFromText(S("xDyR")), SetOf({0, 1, 4}));
    // The letters follow the order of the numbers, 2 before 4, which gives CD.
    EXPECT_EQ(RefIntActionsToText(SetOf({0, 4, 2})), S("CD"));
    EXPECT_EQ(RefIntActionsToText(SetOf({0})), QString());
    // Case and order are free, and the unknown kind "other" is passed over without an error.
    EXPECT_EQ(ObjectKindsFromText(S("view;INDEX;trigger;Sequence;entity;other")),
              SetOf({okEntity, okTrigger, okSequence, okIndex, okView}));
    // The kinds are written in a fixed order, whatever the order in which they were put into the
    // set.
    EXPECT_EQ(ObjectKindsToText(SetOf({okView, okEntity, okIndex})), S("Entity;Index;View"));
    EXPECT_EQ(ObjectKindsToText(TCRVSmallSet()), QString());
}

TEST(TargetDefinition, FilesAreFoundWithoutRegardToCase)
{
    const QString dir = TarvikTest::NewTempDir() + S("/");
    // The three spellings of dup are separate files only where the file system tells case apart.
    // The last check, which expects three of them, would fail elsewhere.
    for (const char* name : {"Keys.TXT", "b.txt", "dup.txt", "DUP.txt", "Dup.TXT"})
        TarvikTest::WriteBytes(dir + QLatin1String(name), "x");
    // The expected match is taken from a listing of the folder, so the test does not assume how
    // names that differ in case alone are sorted.
    const QStringList dupes = QDir(dir).entryList({S("dup.txt"), S("DUP.txt"), S("Dup.TXT")}, QDir::Files);
    // Pairs the name asked for with the name that must come back. An exact name is returned as it
    // is, a name without a match comes back as asked, and an empty one gives just the folder.
    const struct
    {
        const char* Asked;
        QString Found;
    } cases[] = {
        {"b.txt", S("b.txt")},
        {"KEYS.txt", S("Keys.TXT")},
        {"B.TXT", S("b.txt")},
        {"none.txt", S("none.txt")},
        {"", QString()},
        // Names that differ in case alone: the first of the folder's listing in name order.
        {"dUp.txt", dupes.value(0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFileNoCase(dir, QLatin1String(c.Asked)), dir + c.Found) << c.Asked;
    EXPECT_EQ(dupes.size(), 3);
}

TEST(IdentifierQuoting, Delimiting)
{
    struct Case
    {
        const char* Name;
        const char* Begin;
        const char* End;
        const char* Expected;
    };
    // Surrounding brackets, single, double or back quotes are removed from each part before the
    // new delimiters go on. A closing delimiter inside a part is doubled, so a]b becomes [a]]b];
    // without delimiters the quote characters are dropped, so O'Brien becomes OBrien. Points split
    // the name and empty parts are kept, so a..b becomes [a].[].[b], but a wholly empty name stays
    // empty.
    const Case cases[] = {{"", "[", "]", ""},
                          {"[Order Lines]", "[", "]", "[Order Lines]"},
                          {"[Order Lines]", "\"", "\"", "\"Order Lines\""},
                          {"O'Brien", "[", "]", "[O'Brien]"},
                          {"O'Brien", "", "", "OBrien"},
                          {"a]b", "[", "]", "[a]]b]"},
                          {"x\"; DROP TABLE y; --", "\"", "\"", "\"x\"\"; DROP TABLE y; --\""},
                          {"'t'.[u]", "\"", "\"", "\"t\".\"u\""},
                          {"dbo.Customer", "[", "]", "[dbo].[Customer]"},
                          {"a..b", "[", "]", "[a].[].[b]"},
                          {"a.", "[", "]", "[a].[]"},
                          {"`x`.\"y\"", "<<", ">>", "<<x>>.<<y>>"},
                          {"MixedCase", "", "", "MixedCase"}};
    for (const Case& c : cases)
        EXPECT_EQ(QuoteQualifiedIdentifier(S(c.Name), S(c.Begin), S(c.End)), S(c.Expected)) << c.Name;

    // A name and a schema holding dots are two parts.
    EXPECT_EQ(QuoteIdentifierPart(S("x.y"), S("\""), S("\"")), S("\"x.y\""));
    // The end delimiter is doubled here as well, and an empty part gets no delimiters at all.
    EXPECT_EQ(QuoteIdentifierPart(S("p\"k"), S("\""), S("\"")), S("\"p\"\"k\""));
    EXPECT_EQ(QuoteIdentifierPart(S(""), S("\""), S("\"")), S(""));
    {
        TCRVDatabaseSettings quoting;
        quoting.DELIMITERDDLBEGIN = S("`");
        quoting.DELIMITERDDLEND = S("`");
        // Schema and name are quoted one by one, so exactly two parts come out. Joined first and
        // then split at the points, the same text would give four. Without a schema there is no
        // leading point.
        EXPECT_EQ(quoting.QuoteDDLName(S("s.1"), S("x.y`z")), S("`s.1`.`x.y``z`"));
        EXPECT_EQ(quoting.QuoteDDLName(QString(), S("x.y")), S("`x.y`"));
    }

    TCRVDatabaseSettings d;
    // While no delimiters are set, quoting comes down to stripping the old quotes.
    EXPECT_EQ(d.QuoteDDLIdentifier(S("[a].b")), d.StripDDLIdentifierQuotes(S("[a].b")));
    d.DELIMITERDDLBEGIN = S("[");
    d.DELIMITERDDLEND = S("]");
    // The DML delimiters differ from the DDL ones, so a routine that used the wrong pair would
    // show.
    d.DELIMITERDMLBEGIN = S("\"");
    d.DELIMITERDMLEND = S("\"");
    EXPECT_EQ(d.QuoteDDLIdentifier(S("dbo.T")), S("[dbo].[T]"));
    EXPECT_EQ(d.QuoteDMLIdentifier(S("dbo.T")), S("\"dbo\".\"T\""));
    EXPECT_EQ(d.QuoteDDLIdentifier(QString()), QString());
    EXPECT_EQ(d.StripDMLIdentifierQuotes(S("[a]")), S("a"));
}

TEST(IdentifierQuoting, LiteralsAndDefaultValues)
{
    DefinitionsFolder folder(FixtureFolder());
    TCRVDatabaseSettings d;
    d.DBID = S("testsql");
    d.LoadFromDefinitionFile(); // QUOTE is the single quote
    EXPECT_EQ(d.QuoteStringLiteral(S("it's"), false), S("'it''s'"));
    // A pair of double quotes around the value is replaced, not kept as content, even though the
    // target's own quote is the single one.
    EXPECT_EQ(d.QuoteStringLiteral(S("\"abc\""), false), S("'abc'"));
    // A lone quote is treated as a surrounding one and removed, which leaves the empty literal.
    // Kept as content, it would be doubled and give four quotes.
    EXPECT_EQ(d.QuoteStringLiteral(S("'"), false), S("''"));
    // The second argument decides what an empty value gives: false yields no text at all, true an
    // empty literal.
    EXPECT_EQ(d.QuoteStringLiteral(QString(), false), QString());
    EXPECT_EQ(d.QuoteStringLiteral(QString(), true), S("''"));
    // MySQL reads a backslash as an escape: doubled, it cannot hide the closing quote.
    EXPECT_EQ(d.QuoteStringLiteral(S("C:\\x\\"), false), S("'C:\\x\\'"));
    {
        TCRVDatabaseSettings mysql;
        // The id alone makes the difference, as no definition is loaded here. Each backslash is
        // doubled, so the last one stands for itself and the quote after it still ends the
        // literal.
        mysql.DBID = S("mysql5");
        EXPECT_EQ(mysql.QuoteStringLiteral(S("C:\\x\\"), false), S("'C:\\\\x\\\\'"));
    }

    struct Case
    {
        const char* Value;
        int Group;
        const char* Expected;
    };
    // Square brackets mark an expression: they are removed and the content stays unquoted, even
    // for a string type. Numbers, keywords in any case and values that already open with a quote
    // also pass unchanged, so "x keeps its single quote mark. MYCURRENT_DATE merely contains a
    // keyword and is quoted like other text.
    const Case cases[] = {{"[now()]", dtgString, "now()"},
                          {"[now()]", dtgExactNumeric, "now()"},
                          {"0", dtgExactNumeric, "0"},
                          {"1.5", dtgApproximateNumeric, "1.5"},
                          {"abc", dtgString, "'abc'"},
                          {"it's", dtgString, "'it''s'"},
                          {"CURRENT_TIMESTAMP(3)", dtgDateAndTime, "CURRENT_TIMESTAMP(3)"},
                          {"current_date", dtgDateAndTime, "current_date"},
                          {"'x'", dtgString, "'x'"},
                          {"\"x", dtgString, "\"x"},
                          {"", dtgString, ""},
                          {"", dtgExactNumeric, ""},
                          {"MYCURRENT_DATE", dtgString, "'MYCURRENT_DATE'"}};
    for (const Case& c : cases)
        EXPECT_EQ(d.FormatDefaultValue(S(c.Value), c.Group), S(c.Expected)) << c.Value;

    d.QUOTE.clear(); // no quote character: the standard one
    EXPECT_EQ(d.QuoteStringLiteral(S("a"), false), S("'a'"));
    // Only the first character of QUOTE is used: the x disappears, and the double quote inside the
    // value is doubled.
    d.QUOTE = S("\"x");
    EXPECT_EQ(d.QuoteStringLiteral(S("a\"b"), false), S("\"a\"\"b\""));
}

TEST(IdentifierQuoting, DefaultValueKeywords)
{
    const QStringList keywords = {S("CURRENT_TIMESTAMP"), S("SYSDATE")};
    EXPECT_TRUE(IsDefaultValueKeyword(S("current_timestamp"), keywords));
    // The keyword must open the text and end there as a word. A bracket or a blank may follow, as
    // in "sysdate - 1", but SYSDATE2 goes on with a digit and is a different word.
    EXPECT_TRUE(IsDefaultValueKeyword(S("CURRENT_TIMESTAMP(3)"), keywords));
    EXPECT_TRUE(IsDefaultValueKeyword(S(" sysdate - 1 "), keywords));
    EXPECT_FALSE(IsDefaultValueKeyword(S("SYSDATE2"), keywords));
    EXPECT_FALSE(IsDefaultValueKeyword(S("   "), keywords));
    EXPECT_FALSE(IsDefaultValueKeyword(S("SYSDATE"), QStringList()));
}

TEST(IdentifierQuoting, WordListFiles)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString elsewhere = TarvikTest::NewTempDir() + S("/words.txt");
    TarvikTest::WriteBytes(elsewhere, "ONE\r\n\r\n default:x \r\n");
    // The definition asks for keys.txt, so this file is found only if the lookup ignores case.
    TarvikTest::WriteBytes(dir + S("/Keys.TXT"), "K1\nK2\n");
    QString stored = elsewhere; // a path stored with Windows separators
    stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
    TarvikTest::WriteBytes(dir + S("/w.def"), ("[general]\r\nreservedwordsfile=" + stored.toUtf8() +
                                               "\r\nkeywordsfile=keys.txt\r\n"));
    DefinitionsFolder folder(dir);
    TCRVDatabaseSettings d;
    d.DBID = S("w");
    d.LoadFromDefinitionFile();
    // Empty lines and outer blanks are kept, while the line break at the end of the file adds no
    // further entry.
    EXPECT_EQ(d.ReservedWords, (QStringList{S("ONE"), S(""), S(" default:x ")}));
    EXPECT_TRUE(d.DefaultValueKeywords.isEmpty()); // the prefix must open the line
    EXPECT_EQ(d.Keywords, (QStringList{S("K1"), S("K2")}));
    TarvikTest::WriteBytes(elsewhere, "default:x \r\n");
    // Reads the words again without a new load of the definition, using the file name that the
    // earlier load left behind.
    d.LoadReservedWords();
    // The blank after the word belongs to the keyword; only the prefix is cut off.
    EXPECT_EQ(d.DefaultValueKeywords, QStringList{S("x ")});
}

TEST(ConnectionParameters, GroupsExpand)
{
    QStringList lines;
    // In a group, bars part the options and their parameter lists, and semicolons part the
    // parameters within a list. The first option becomes the preset value.
    ParseParameterGroups(lines, S("CONNECTIONTYPE=((Direct|Client)(HOST=;PORT=1521|TNSNAME=))"));
    EXPECT_EQ(lines, (QStringList{S("GRPCONNECTIONTYPE=((Direct|Client)(HOST=;PORT=1521|TNSNAME=))"),
                                  S("CONNECTIONTYPE=Direct"), S("HOST="), S("PORT=1521"), S("TNSNAME=")}));

    TCRVSettingsList list;
    lines.clear();
    // HOST occurs in both parameter lists, and the first value, h1, is kept in a single entry. The
    // empty parts left by ";;" and by the last semicolon disappear.
    ParseParameterGroups(lines, S("USERNAME=sa;MODE=((A|B)(HOST=h1;PORT=1|HOST=h2;FILE=f));;PASSWORD=;"));
    list.AssignStrings(lines);
    EXPECT_EQ(Entries(list),
              (QStringList{S("USERNAME=sa"), S("GRPMODE=((A|B)(HOST=h1;PORT=1|HOST=h2;FILE=f))"), S("MODE=A"),
                           S("HOST=h1"), S("PORT=1"), S("FILE=f"), S("PASSWORD=")}));

    // Any number of groups, and "#" in values, keep their own places.
    QString text;
    // arg fills in every %1, while #1 is plain text and must come through unchanged. Twelve groups
    // bring in two-digit numbers, so P1 and P10 have to be told apart.
    for (int g = 0; g < 12; ++g)
        text += QStringLiteral("P%1=((a%1|b)(X%1=#1))").arg(g) + (g < 11 ? S(";") : QString());
    lines.clear();
    ParseParameterGroups(lines, text);
    // Each group gives three lines: the GRP entry, the preset option and one parameter. Twelve
    // groups make 36, and group 10 starts at index 3 * 10 = 30. The assertion stops the test on
    // another size, because the indexes below could lie outside the list.
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines[30], S("GRPP10=((a10|b)(X10=#1))"));
    EXPECT_EQ(lines[31], S("P10=a10"));
    EXPECT_EQ(lines[32], S("X10=#1"));

    lines.clear();
    ParseParameterGroups(lines, S("M=((A|B))")); // no parameter lists
    EXPECT_EQ(lines, (QStringList{S("GRPM=((A|B))"), S("M=A")}));
}

TEST(ConnectionParameters, PlainListsKeepTheirEmptyParts)
{
    const QString dir = TarvikTest::NewTempDir();
    TarvikTest::WriteBytes(dir + S("/p.def"), "[forwardengineering]\nfedbparams=DATABASENAME=;PORT=1521;\n"
                                              "[reverseengineering]\nredbparams=A=1;;B=2;\n");
    DefinitionsFolder folder(dir);
    TCRVDatabaseSettings d;
    d.DBID = S("p");
    d.LoadFromDefinitionFile();
    // The last semicolon leaves an empty part, which fedbparams keeps as an entry without a name.
    // In redbparams the empty parts are dropped, as they are when groups are unfolded.
    EXPECT_EQ(Entries(d.fedbparams), (QStringList{S("DATABASENAME="), S("PORT=1521"), S("=")}));
    EXPECT_EQ(Entries(d.redbparams), (QStringList{S("A=1"), S("B=2")}));
}

TEST(ConnectionParameters, CaptionsAndDescriptions)
{
    EXPECT_EQ(ConnectionParameterCaption(S("port")), S("Port"));
    EXPECT_EQ(ConnectionParameterCaption(S("SCHEMANAME")), S("Schema/owner"));
    EXPECT_EQ(ConnectionParameterCaption(S("nosuch")), QString());
    // Keys are found in any case, but captions must match exactly: the caption is Port, so port
    // finds no key.
    EXPECT_EQ(ConnectionParameterKeyFromCaption(S("port")), QString());
    EXPECT_EQ(ConnectionParameterKeyFromCaption(S("TNS name")), S("TNSNAME"));

    TCRVSettingsList p;
    // Every parameter is filled in, so each description shows which ones its driver picks.
    p.SetText(S("DATABASENAME=db;HOST=h;PORT=1521;USERNAME=u;DATABASEFILE=f.mdb;DATABASEDIRECTORY=/"
                "d;PASSWORD=secret"));
    struct Case
    {
        const char* Driver;
        const char* Expected;
    };
    // File-based drivers show the file or the folder, interbase the database alone, and others
    // database and host. The name oracle is matched by case, so Oracle gets the general form. The
    // password appears in none of the texts.
    const Case cases[] = {{"oracle", "u@db on h:1521:db"},
                          {"msaccess2000", "f.mdb"},
                          {"MYSQL", "db on h"},
                          {"interbase", "db"},
                          {"sqlite", "f.mdb"},
                          {"dbase", "/d"},
                          {"DBISAM4Driver.DLL", "/d"},
                          {"Oracle", "db on h"}};
    for (const Case& c : cases)
        EXPECT_EQ(DescribeConnection(S(c.Driver), p), S(c.Expected)) << c.Driver;
    p.SetValue(S("SCHEMANAME"), S("hr"));
    p.SetValue(S("SERVERNAME"), S("srv"));
    // The schema is added at the end. Oracle still shows HOST although SERVERNAME is now set,
    // while for postgres the server name takes the place of the host.
    EXPECT_EQ(DescribeConnection(S("oracle"), p), S("u@db on h:1521:db:hr"));
    EXPECT_EQ(DescribeConnection(S("postgres"), p), S("db on srv"));
}

TEST(ConnectionParameters, OutputFilesAndFolders)
{
    TCRVSettingsList names;
    // This list says which parameters are asked for, and the next one holds their values. Names
    // are matched across the two without regard to case.
    names.SetText(S("sqlcreatefile=;SQLDROPFILE=;DATABASENAME=;DatabaseDirectory=;SQLMODIFYFILE="));
    TCRVSettingsList values;
    values.SetText(S("SQLCREATEFILE=c.sql;SQLDROPFILE=;SQLMODIFYFILE=m.sql"));
    QStringList files = {S("kept")};
    // The result counts the files added, not the length of the list, and the entry already there
    // stays in front. SQLDROPFILE has no value and is left out, and DATABASENAME is no file
    // parameter.
    EXPECT_EQ(CollectGenerationOutputFiles(names, values, files), 2);
    EXPECT_EQ(files, (QStringList{S("kept"), S("c.sql"), S("m.sql")}));
    QStringList folders;
    // A folder that is asked for but has no value still counts and is added as an empty text,
    // unlike an empty file name.
    EXPECT_EQ(CollectGenerationOutputDirectories(names, values, folders), 1);
    EXPECT_EQ(folders, QStringList{QString()});
}

} // namespace
