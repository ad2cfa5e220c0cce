// The create script of a model imported from a create script runs on the real database systems
// and makes the tables of the first model.

#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "ddl/zGenerateDatabase.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zStringUtils.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlRunResult;
using TarvikTest::SqlSystem;

namespace {

using GeneratedScript::CreateScript;

// Imports a script into a new model of Target and writes that model's create script into Folder.
QString ImportAndGenerate(const QString& File, const QString& Target, const QString& Folder)
{
    // A new, empty model for each call, so whatever the returned script holds came through the
    // import of File.
    TCRVDataDictionary imported;
    // Set before the import, so the script is read into a model that already has its target, and
    // CreateScript below writes for that same system.
    imported.SetTargetDBMS(Target);
    // The generation writes its folders' logs; the imported model is written as a new project.
    QStringList log;
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value and cannot stand in a function
    // that returns a QString. After a failed import the script is therefore still written, and the
    // caller goes on with what was read.
    EXPECT_EQ(ImportSQLFileIntoModel(&imported, nullptr, File, nullptr, &log), 0)
        << log.join(u"\n"_s).toStdString();
    // The result is the path of the written script, not its text: the callers hand it to
    // RunScriptFile and ReadBytes, and take an empty path as a failed generation.
    return CreateScript(imported, Folder);
}

// Ties the server a test runs on to the model target its scripts are written for. The fixture, the
// test bodies and the functions that name the test instances read it.
struct TImportTarget
{
    SqlSystem System;
    // Goes to SetTargetDBMS, such as "mysql5" for the MariaDB server. It points to a string
    // literal, so it stays valid for the whole run, and the tests convert it with fromLatin1.
    const char* Target;
};

// ImportedNames derives from this fixture, so a change to the setup or the teardown here reaches
// both suites.
class ImportedScripts : public ::testing::TestWithParam<TImportTarget>
{
protected:
    void SetUp() override
    {
        // A reason that is not empty means the test cannot run here. Skipping inside SetUp keeps
        // gtest from entering the test body, so the tests need no check of their own.
        const QString reason = GeneratedScript::SetUpImportTest(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    // gtest calls TearDown after a skipped or failed test as well, so an early return from an
    // ASSERT does not pass over this call.
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

// The rich model becomes a script, that script is imported into a second model, and only the
// script of the second model runs on the server. An object the import loses or spells wrongly thus
// shows up as a failed script or a missing table.
TEST_P(ImportedScripts, TheScriptOfTheImportedModelRuns)
{
    TRichModel rich(QString::fromLatin1(GetParam().Target), true);
    // Code is written in one system's language: tables, keys, indexes, views, domains and
    // sequences are what this proves.
    for (TCRVNamedObject* object : QList<TCRVNamedObject*>{rich.Totals, rich.KeepOrders})
        rich.Model.DeleteObject(object);
    // The trigger is held in the Triggers list of its table, so it is deleted there and not
    // through the model as the objects above are.
    rich.Orders->Triggers.DeleteObject(rich.Rate);
    // On a target without domains the column gives up its domain first and the domain goes second.
    // In the other order Total would still refer to a deleted object.
    if (!rich.Model.DatabaseSettings->enabledomains) {
        static_cast<TCRVAttribute*>(rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
        rich.Model.DeleteObject(rich.Money);
    }
    // Comes after the deletions and before the first script, so what is adapted is exactly the set
    // of objects that gets written.
    rich.Model.AdaptToTarget();

    GenerateTest::TGenerationFolders folders;
    const QString file = CreateScript(rich.Model, folders.Folder);
    ASSERT_FALSE(file.isEmpty());
    // The second generation gets its own folders, so it cannot write over the first script, which
    // is the source of the import.
    GenerateTest::TGenerationFolders again;
    // GetDBID hands on the target the first model really has, so both models are written for the
    // same one.
    const QString second = ImportAndGenerate(file, rich.Model.GetDBID(), again.Folder);
    ASSERT_FALSE(second.isEmpty());

    ScratchDatabase db(GetParam().System);
    const SqlRunResult created = db.RunScriptFile(second);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n"
                              << QString::fromUtf8(TarvikTest::ReadBytes(second)).toStdString();
    // The expected tables come from the first model and not from the imported one: a table lost in
    // the import is still asked for.
    QList<TCRVEntity*> entities;
    rich.Model.GetEntities(entities);
    // Pins the number of tables. With an empty list the loop below would check nothing and the
    // test would pass.
    ASSERT_EQ(entities.size(), 4);
    for (TCRVEntity* entity : entities) {
        // A table that exists and has no rows answers with the single row "0". The name is put in
        // without delimiters, so the server folds it by its own rules.
        const QStringList rows = db.Query(u"SELECT COUNT(*) FROM "_s + entity->GetName() + u";"_s);
        EXPECT_EQ(rows, QStringList{u"0"_s}) << entity->GetName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ImportedScripts,
                         ::testing::Values(TImportTarget{SqlSystem::SQLite, "sqlite"},
                                           TImportTarget{SqlSystem::PostgreSQL, "postgresql9"},
                                           TImportTarget{SqlSystem::MariaDB, "mysql5"},
                                           TImportTarget{SqlSystem::Firebird, "firebird15"}),
                         [](const ::testing::TestParamInfo<TImportTarget>& Info) {
                             // gtest takes only letters, digits and underscores in these names and
                             // needs each to be unique. The target is joined on with an
                             // underscore, giving an ending such as "_postgresql9".
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target;
                         });

// SQLite takes any declared type and takes the column's affinity from its whole text: a type its
// list does not know keeps all its words and its length, so both databases declare the same types.
TEST(ImportedSQLiteScript, UnknownDeclaredTypesKeepTheirWholeText)
{
    // A plain TEST has no fixture, so it asks for the reason to skip itself.
    const QString reason = GeneratedScript::SetUpImportTest(SqlSystem::SQLite);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    // Cutting a type short would change its affinity. "BLOB SUB_TYPE TEXT" has TEXT affinity
    // because of its last word, while "BLOB" alone has none of it; "FLOATING POINT(8, 2)" counts
    // as an integer type because POINT contains INT. DECIMAL and VARCHAR stand beside these as
    // ordinary types with a length.
    const QString script = uR"(CREATE TABLE t (
  id INTEGER PRIMARY KEY,
  a BLOB SUB_TYPE TEXT,
  b VARYING CHARACTER(20),
  c UNSIGNED BIG INT NOT NULL,
  d double precision nonsense,
  e NATIVE CHARACTER(70) DEFAULT 'x',
  f DECIMAL(10,5),
  g FLOATING POINT(8, 2),
  h VARCHAR(30)
);
)"_s;
    GenerateTest::TGenerationFolders folders;
    const QString file = folders.Folder + u"/original.sql"_s;
    // The import takes a path, and the same file runs on the original database below, so both
    // sides start from the same bytes.
    TarvikTest::WriteBytes(file, script.toUtf8());
    GenerateTest::TGenerationFolders again;
    const QString second = ImportAndGenerate(file, u"sqlite"_s, again.Folder);
    ASSERT_FALSE(second.isEmpty());

    ScratchDatabase original(SqlSystem::SQLite);
    ScratchDatabase generated(SqlSystem::SQLite);
    // If SQLite refused the test's own script there would be nothing to compare with, so this ends
    // the test.
    ASSERT_TRUE(original.RunScriptFile(file).Ok());
    const SqlRunResult created = generated.RunScriptFile(second);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    const QString types = u"SELECT name, type FROM pragma_table_info('t');"_s;
    EXPECT_EQ(generated.Query(types), original.Query(types))
        << QString::fromUtf8(TarvikTest::ReadBytes(second)).toStdString();
    SetDefinitionsFolder(QString());
}

// A doubled delimiter inside a delimited name stands for one delimiter of the name: the create
// script of the imported model makes the names the script made.
class ImportedNames : public ImportedScripts
{
protected:
    // Runs Script on Original and the create script of the model imported from it on Generated;
    // gives that create script, or nothing when a step failed.
    QString RunWithItsImport(const QString& Script, const ScratchDatabase& Original,
                             const ScratchDatabase& Generated)
    {
        // The script is written to a file once; the import and the original database both read
        // that file.
        GenerateTest::TGenerationFolders folders;
        const QString file = folders.Folder + u"/original.sql"_s;
        TarvikTest::WriteBytes(file, Script.toUtf8());
        GenerateTest::TGenerationFolders again;
        // The import comes before either database is touched, so when no script results both are
        // left as they were.
        const QString second = ImportAndGenerate(file, QString::fromLatin1(GetParam().Target), again.Folder);
        if (second.isEmpty())
            return QString();
        const QString text = QString::fromUtf8(TarvikTest::ReadBytes(second));
        const SqlRunResult first = Original.RunScriptFile(file);
        const SqlRunResult created = Generated.RunScriptFile(second);
        // Both results are checked with EXPECT, so one run reports a bad test script and a bad
        // generated script together.
        EXPECT_TRUE(first.Ok()) << first.Output.toStdString();
        EXPECT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << text.toStdString();
        // The text comes back only when both scripts ran. Callers must stop on an empty result, as
        // the two catalogs are not comparable then; otherwise they print the text when a
        // comparison fails.
        return first.Ok() && created.Ok() ? text : QString();
    }
};

TEST_P(ImportedNames, DoubledDelimitersComeBackAsWritten)
{
    const SqlSystem system = GetParam().System;
    // MariaDB delimits names with backticks by default, the other two with double quotes.
    const QString q = system == SqlSystem::MariaDB ? u"`"_s : u"\""_s;
    const QString qq = q + q;
    // With double quotes, the table name is written "t <&> ""x""" and stands for t <&> "x". The
    // three quotes at its end are one doubled delimiter and then the real end. One arg call fills
    // in both markers in a single pass.
    const QString script =
        (u"CREATE TABLE %1t <&> %2x%2%1 (id INTEGER NOT NULL, %1c%2d%1 INTEGER, PRIMARY KEY (id));\n"
         u"CREATE INDEX %1ix %2i%2%1 ON %1t <&> %2x%2%1 (%1c%2d%1);\n"_s)
            .arg(q, qq);
    ScratchDatabase original(system);
    ScratchDatabase generated(system);
    const QString second = RunWithItsImport(script, original, generated);
    ASSERT_FALSE(second.isEmpty());
    // The names of the tables, indexes and columns the catalog holds, keys left out.
    QString names;
    if (system == SqlSystem::SQLite)
        names =
            u"SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND name NOT LIKE 'sqlite%' "
            u"UNION ALL SELECT name FROM pragma_table_info('t <&> \"x\"') ORDER BY 1;"_s;
    else if (system == SqlSystem::PostgreSQL)
        names = u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                u"WHERE n.nspname = 'public' AND c.relkind IN ('r', 'i') AND c.relname NOT LIKE '%pkey' "
                u"UNION ALL SELECT a.attname FROM pg_attribute a WHERE a.attrelid = '\"t <&> "
                u"\"\"x\"\"\"'::regclass "
                u"AND a.attnum > 0 ORDER BY 1;"_s;
    else
        names =
            u"SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
            u"UNION ALL SELECT DISTINCT index_name FROM information_schema.statistics "
            u"WHERE table_schema = DATABASE() AND index_name <> 'PRIMARY' "
            u"UNION ALL SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() "
            u"ORDER BY 1;"_s;
    // The original's answer is itself checked against written names. Otherwise two empty or
    // equally wrong answers would pass the comparison that follows.
    const QStringList expected = original.Query(names);
    EXPECT_EQ(expected, QStringList({u"c"_s + q + u"d"_s, u"id"_s, u"ix "_s + q + u"i"_s + q,
                                     u"t <&> "_s + q + u"x"_s + q}));
    EXPECT_EQ(generated.Query(names), expected) << second.toStdString();
}

// Two tables whose names differ by a doubled delimiter only: each index, key, comment and
// alteration goes to the table the script names.
TEST_P(ImportedNames, NamesThatDifferInADelimiterOnlyAreTwoTables)
{
    const SqlSystem system = GetParam().System;
    const bool mariadb = system == SqlSystem::MariaDB;
    // MariaDB takes a double quote inside backticks as it stands.
    const QString one = mariadb ? u"`a\"b`"_s : u"\"a\"\"b\""_s;
    // Dropping the delimiter from a"b leaves exactly ab, so a lookup that strips delimiters would
    // find one table for both names.
    const QString two = mariadb ? u"`ab`"_s : u"\"ab\""_s;
    // The second table refers to the first, and c refers to the second. The columns x and y exist
    // in one table each, so an index or key that lands on the wrong table changes the catalog or
    // makes the script fail.
    QString script =
        (u"CREATE TABLE p (id INTEGER NOT NULL PRIMARY KEY);\n"
         u"CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, x INTEGER);\n"
         u"CREATE TABLE %2 (id INTEGER NOT NULL PRIMARY KEY, y INTEGER, r INTEGER, "
         u"FOREIGN KEY (r) REFERENCES %1 (id));\n"
         u"CREATE TABLE c (id INTEGER NOT NULL PRIMARY KEY, r INTEGER, FOREIGN KEY (r) REFERENCES %2 (id));\n"
         u"CREATE INDEX ix_x ON %1 (x);\n"
         u"CREATE INDEX ix_y ON %2 (y);\n"_s)
            .arg(one, two);
    // Only PostgreSQL gets the comments and the later ALTER TABLE. On the other two systems p is
    // created but nothing refers to it.
    if (system == SqlSystem::PostgreSQL)
        script += (u"COMMENT ON TABLE %1 IS 'one';\nCOMMENT ON TABLE %2 IS 'two';\n"
                   u"ALTER TABLE %1 ADD CONSTRAINT fk_p FOREIGN KEY (x) REFERENCES p (id);\n"_s)
                      .arg(one, two);
    ScratchDatabase original(system);
    ScratchDatabase generated(system);
    const QString second = RunWithItsImport(script, original, generated);
    ASSERT_FALSE(second.isEmpty());
    // Each table's columns, indexes with their columns, foreign keys and comment.
    QString catalog;
    // Each row is a table name and a text that begins with the kind of object, sorted by both, so
    // the lists compare row by row. Foreign keys are listed by columns and targets, not by
    // constraint name. Indexes the server makes itself for keys are filtered out.
    if (system == SqlSystem::SQLite)
        catalog =
            u"SELECT m.name, 'column ' || t.name FROM sqlite_master m, pragma_table_info(m.name) t "
            u"WHERE m.type = 'table' "
            u"UNION ALL SELECT m.tbl_name, 'index ' || m.name || ' ' || i.name FROM sqlite_master m, "
            u"pragma_index_info(m.name) i WHERE m.type = 'index' AND m.name NOT LIKE 'sqlite%' "
            u"UNION ALL SELECT m.name, 'fk ' || f.\"from\" || ' ' || f.\"table\" || ' ' || f.\"to\" "
            u"FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' ORDER BY 1, 2;"_s;
    else if (system == SqlSystem::PostgreSQL)
        catalog =
            u"SELECT c.relname, 'column ' || a.attname FROM pg_class c JOIN pg_attribute a ON a.attrelid = "
            u"c.oid WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 "
            u"UNION ALL SELECT c.relname, 'index ' || pg_get_indexdef(i.indexrelid) FROM pg_index i JOIN "
            u"pg_class c ON c.oid = i.indrelid WHERE c.relnamespace = 'public'::regnamespace AND NOT "
            u"i.indisprimary "
            u"UNION ALL SELECT c.relname, 'fk ' || pg_get_constraintdef(k.oid) FROM pg_constraint k JOIN "
            u"pg_class c ON c.oid = k.conrelid WHERE k.contype = 'f' AND c.relnamespace = "
            u"'public'::regnamespace "
            u"UNION ALL SELECT c.relname, 'comment ' || obj_description(c.oid, 'pg_class') FROM pg_class c "
            u"WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND "
            u"obj_description(c.oid, 'pg_class') IS NOT NULL ORDER BY 1, 2;"_s;
    else
        catalog =
            u"SELECT table_name, CONCAT('column ', column_name) FROM information_schema.columns WHERE "
            u"table_schema = DATABASE() "
            u"UNION ALL SELECT table_name, CONCAT('index ', index_name, ' ', column_name) FROM "
            u"information_schema.statistics WHERE table_schema = DATABASE() AND index_name <> 'PRIMARY' "
            u"AND index_name NOT LIKE '%ibfk%' AND index_name NOT LIKE 'FK%' "
            u"UNION ALL SELECT table_name, CONCAT('fk ', column_name, ' ', referenced_table_name, ' ', "
            u"referenced_column_name) FROM information_schema.key_column_usage WHERE table_schema = "
            u"DATABASE() AND referenced_table_name IS NOT NULL ORDER BY 1, 2;"_s;
    const QStringList expected = original.Query(catalog);
    // Shows that the query really sees the table with the delimiter in its name, so that equal but
    // empty answers cannot pass. Query joins the columns of a row with "|".
    EXPECT_TRUE(expected.contains(u"a\"b|column x"_s)) << expected.join(u"\n"_s).toStdString();
    EXPECT_EQ(generated.Query(catalog), expected) << second.toStdString();
}

// Two sequences whose names differ by a doubled delimiter only: each column's default keeps
// its own sequence.
TEST_P(ImportedNames, SequencesThatDifferInADelimiterOnlyAreTwoSequences)
{
    if (GetParam().System != SqlSystem::PostgreSQL)
        GTEST_SKIP() << "only PostgreSQL has sequences";
    // The two sequences differ in each number: 10, 2, 5, 1000 against 20, 3, 2000 and the default
    // minimum of 1. Swapped or merged sequences therefore cannot look alike.
    const QString script =
        u"CREATE SEQUENCE \"a\"\"b\" INCREMENT BY 2 START WITH 10 MINVALUE 5 MAXVALUE 1000;\n"
        u"CREATE SEQUENCE \"ab\" INCREMENT BY 3 START WITH 20 MAXVALUE 2000;\n"
        u"CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, x INTEGER DEFAULT "
        u"nextval('\"a\"\"b\"'::regclass), "
        u"y INTEGER DEFAULT nextval('\"ab\"'::regclass));\n"_s;
    ScratchDatabase original(SqlSystem::PostgreSQL);
    ScratchDatabase generated(SqlSystem::PostgreSQL);
    const QString second = RunWithItsImport(script, original, generated);
    ASSERT_FALSE(second.isEmpty());
    // The first half gives one row per sequence, such as "10 2 5 1000" for start, step, minimum
    // and maximum. The second half gives the default of each column of t, with the sequence it
    // names.
    const QString catalog = u"SELECT sequencename, concat_ws(' ', start_value, increment_by, min_value, "
                            u"max_value) FROM pg_sequences "
                            u"WHERE schemaname = 'public' "
                            u"UNION ALL SELECT a.attname, pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d "
                            u"JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum "
                            u"WHERE d.adrelid = 'public.t'::regclass ORDER BY 1;"_s;
    const QStringList expected = original.Query(catalog);
    // Two sequences and two column defaults; id has no default and so no row.
    EXPECT_EQ(expected.size(), 4) << expected.join(u"\n"_s).toStdString();
    EXPECT_EQ(generated.Query(catalog), expected) << second.toStdString();
}

// The catalog queries above treat whatever is not SQLite or PostgreSQL as MariaDB. Another system
// added here needs its own query in each of those tests.
INSTANTIATE_TEST_SUITE_P(Targets, ImportedNames,
                         ::testing::Values(TImportTarget{SqlSystem::SQLite, "sqlite"},
                                           TImportTarget{SqlSystem::PostgreSQL, "postgresql9"},
                                           TImportTarget{SqlSystem::MariaDB, "mysql5"}),
                         [](const ::testing::TestParamInfo<TImportTarget>& Info) {
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target;
                         });
