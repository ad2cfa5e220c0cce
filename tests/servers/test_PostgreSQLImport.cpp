// The PostgreSQL driver against the PostgreSQL server of the test run: databases made by the
// project's create script and by the Chinook script import back with what they hold.

#include "reveng/zImportDatabase.h"
#include "reveng/zPostgreSQLDriver.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDDLUtils.h"

#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/reveng/ModelDescription.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/servers/ImportTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

// Host, port and user come from the environment of the test run, the database from the caller; no
// password is set. A schema is not set here either: Import adds one when it is asked for. Values
// that differ from these, as in the failure cases, have to be set after the call. An empty
// Database is for the test that lists the databases of the server.
void Login(const QString& Database, TCRVSettingsList& Parameters)
{
    Parameters.SetValue(u"Host"_s, qEnvironmentVariable("TARVIK_PG_HOST"));
    Parameters.SetValue(u"Port"_s, qEnvironmentVariable("TARVIK_PG_PORT"));
    Parameters.SetValue(u"UserName"_s, qEnvironmentVariable("TARVIK_PG_USER"));
    Parameters.SetValue(u"DatabaseName"_s, Database);
}

// The outcome of one import, filled in place by Import. Pointers to tables, views or triggers
// taken from Model are good only while this object lives.
struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    // The return value of the import; before Import has run, the zero says nothing.
    int Errors = 0;
};

// Sets the target before the import, so the model has its dialect when objects come in. Without a
// Schema the tables of all the test's schemas are read, with one only those of that schema.
void Import(const QString& Database, const QString& Target, TImported& Result,
            const QString& Schema = QString())
{
    Result.Model.SetTargetDBMS(Target);
    TCRVSettingsList login;
    Login(Database, login);
    // The parameter is left out rather than set to an empty text when no schema is asked for.
    if (!Schema.isEmpty())
        login.SetValue(u"SCHEMANAME"_s, Schema);
    Result.Errors = ImportDatabaseIntoModel(&Result.Model, login, nullptr, nullptr, nullptr, &Result.Log);
}

using PostgreSQLTest = ImportTest::TServerTest<SqlSystem::PostgreSQL, ::testing::Test>;
using PostgreSQLImport = ImportTest::TServerTest<SqlSystem::PostgreSQL, ::testing::TestWithParam<const char*>>;

// The server's default schema and the indexes' ASC (which the script leaves out) do not count.
void WithoutDefaults(QString& Line)
{
    // Turns "table public.album" into "table album" and "(name ASC)" into "(name)". It is
    // case-sensitive and takes ASC only right before a closing parenthesis. ExpectChinookStructure
    // gets this function as its last argument.
    Line.replace(u"table public."_s, u"table "_s).replace(u" ASC)"_s, u")"_s);
}

} // namespace

// The same data by two routes, through the server's catalog and through the script parser, has to
// give the same structure.
TEST_F(PostgreSQLTest, ChinookImportsWithExactlyItsTablesKeysForeignKeysAndIndexes)
{
    GenerateTest::TGenerationFolders folders;
    // Besides the statements that drop and create a database, the pattern takes out the \c lines,
    // with which psql would leave the scratch database for another one.
    const QString script = ImportTest::ChinookIntoScratch(folders, u"Chinook_PostgreSql.sql"_s,
                                                          u"^(DROP DATABASE|CREATE DATABASE|\\\\c ).*$"_s);
    ScratchDatabase db(SqlSystem::PostgreSQL);
    const auto loaded = db.RunScriptFile(script);
    // A script that loaded in part would make the comparison below fail for the wrong reason, so
    // the test ends here with the server's output.
    ASSERT_TRUE(loaded.Ok()) << loaded.Output.toStdString();

    TImported imported;
    Import(db.Name(), u"postgresql9"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // The same script read by the script importer (through the driver's splitter).
    ImportTest::ExpectChinookStructure(imported.Model, u"postgresql9"_s, script, WithoutDefaults);
}

// One thing is wrong in each login. The error has to carry the expected words, and nothing may
// have been added to the model.
TEST_F(PostgreSQLTest, FailedConnectionsSayWhyAndImportNothing)
{
    // A null field leaves the working value from Login in place. The missing database and the
    // unreachable server share a fragment of the message; the unknown user has to be named in it.
    struct
    {
        const char* What;
        const char* Port;
        const char* User;
        const char* Database;
        const char* Expected;
    } cases[] = {
        {"missing database", nullptr, nullptr, "tarvik_no_such_database", "CaSe Sensitive"},
        {"unknown user", nullptr, "tarvik_no_such_user", nullptr, "tarvik_no_such_user"},
        {"server down", "1", nullptr, nullptr, "CaSe Sensitive"},
    };
    ScratchDatabase db(SqlSystem::PostgreSQL);
    for (const auto& c : cases) {
        // Made anew in each round, so that a leftover of an earlier case cannot change the count.
        TCRVDataDictionary model;
        model.SetTargetDBMS(u"postgresql9"_s);
        TCRVSettingsList login;
        Login(c.Database ? QString::fromUtf8(c.Database) : db.Name(), login);
        if (c.Port)
            login.SetValue(u"Port"_s, QString::fromUtf8(c.Port));
        if (c.User)
            login.SetValue(u"UserName"_s, QString::fromUtf8(c.User));
        // The direct call takes no log, because the error itself is what the case looks at.
        const QString error = TarvikTest::ErrorMessage(
            [&] { ImportDatabaseIntoModel(&model, login, nullptr, nullptr, nullptr, nullptr); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Expected))) << c.What << ": " << error.toStdString();
        EXPECT_EQ(model.Count(), 0) << c.What;
    }
}

namespace {

// Each table with its schema: its columns in order (key columns with "*"), checks, indexes with
// their columns and options, and triggers; then the foreign keys between qualified names.
std::string TableLines(const TCRVDataDictionary& Model)
{
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        QStringList parts;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            const TCRVAttribute* attribute = entity->GetAttribute(i);
            // The star follows the column and says nothing of the order within the key: a key of
            // (sub, no) on columns no and sub still gives "no*; sub*".
            parts << attribute->GetName() + (attribute->IsPrimaryKey() ? u"*"_s : QString());
        }
        // Constraints of other types are left out of the line, and for a check only its expression
        // is given, not its name.
        for (int i = 0; i < entity->Constraints.Count(); ++i)
            if (entity->GetConstraint(i)->ConstraintType == ctCheck)
                parts << u"check "_s + entity->GetConstraint(i)->Value;
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
            // The fix-ups' round trip writes the sort order the catalog leaves out.
            const QString columns = index->GetColumnsText(QString(), QString()).remove(u" ASC"_s);
            // The three texts are put in by one call, so a percent sign inside a name or an option
            // is not taken for a placeholder. An index without options would leave a blank at the
            // end, which trimmed takes off.
            parts << u"index %1 (%2) %3"_s.arg(index->GetName(), columns, index->IndexOptions).trimmed();
        }
        for (int i = 0; i < entity->Triggers.Count(); ++i)
            parts << u"trigger "_s + entity->Triggers.GetItem(i)->GetName();
        lines << entity->Schema + u"."_s + entity->GetName() + u": "_s + parts.join(u"; "_s);
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    // The parent is written before the child, then the column pairs: "fk item_parent a.item -> b
    // x.item [id=parent]".
    for (TCRVRelationship* r : relationships)
        lines << u"fk %1 %2.%3 -> %4.%5 [%6]"_s.arg(r->FKConstraint->GetName(), r->GetParentEntity()->Schema,
                                                  r->GetParentEntity()->GetName(), r->GetChildEntity()->Schema,
                                                  r->GetChildEntity()->GetName(), ModelDescription::Pairs(r));
    // Sorts by character code, so a name in double quotes comes before the same name in plain
    // letters. The expected lists in the tests are written in that order.
    std::sort(lines.begin(), lines.end());
    return lines.join(u"\n"_s).toStdString();
}

} // namespace

// Catalogs read once for all tables go back to their own table: one name in two schemas and in
// two cases, columns numbered past a dropped one, one schema alone, and a table the import did not
// read (read by itself then).
TEST_F(PostgreSQLTest, EachTableGetsItsOwnCatalogRows)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // Three tables are called item, one of them with a capital. Dropping gone leaves its number
    // unused, so the columns of "b x".item are numbered 2 to 5; code that took a number for a
    // position would be off by one. The key names its columns in the reverse of their order in the
    // table.
    ASSERT_TRUE(db.RunScript(
                      u"CREATE SCHEMA a; CREATE SCHEMA \"b x\";\n"
                      u"CREATE TABLE a.item (id integer PRIMARY KEY, "
                      u"name varchar(20) NOT NULL CHECK (name <> ''));\n"
                      u"CREATE INDEX item_name ON a.item (name);\n"
                      u"CREATE TABLE \"b x\".\"Item\" (code char(2) PRIMARY KEY CHECK (code <> 'zz'));\n"
                      u"CREATE TABLE \"b x\".item (gone integer, no integer NOT NULL, sub integer NOT NULL, "
                      u"label text, parent integer, PRIMARY KEY (sub, no));\n"
                      u"ALTER TABLE \"b x\".item DROP COLUMN gone;\n"
                      u"CREATE INDEX item_label ON \"b x\".item (lower(label), parent) WHERE label <> '';\n"
                      u"ALTER TABLE \"b x\".item ADD CONSTRAINT item_parent FOREIGN KEY (parent) "
                      u"REFERENCES a.item (id);\n"
                      u"CREATE FUNCTION a.f() RETURNS trigger AS $$ BEGIN RETURN NEW; END; $$ LANGUAGE plpgsql;\n"
                      u"CREATE TRIGGER item_touch BEFORE INSERT ON \"b x\".\"Item\" FOR EACH ROW "
                      u"EXECUTE FUNCTION a.f();"_s)
                    .Ok());
    // Columns appear in table order with both key columns marked. The cast on the empty string is
    // the server's own addition to the index condition.
    const QString item =
        u"b x.item: no*; sub*; label; parent; index item_label (lower(label), parent) WHERE (label <> ''::text)"_s;
    // A name the server keeps in capitals keeps them in quotes.
    const QString upperItem = u"b x.\"Item\": code*; check code <> 'zz'::bpchar; trigger item_touch"_s;
    // First with no schema named, so that rows of all three tables arrive together and have to be
    // told apart.
    TImported all;
    Import(db.Name(), u"postgresql9"_s, all);
    EXPECT_EQ(all.Errors, 0) << all.Log.join(u"\n"_s).toStdString();
    // The server writes the check of a.item with casts to text on both sides; they are gone here
    // and only the parentheses around name remain. The bpchar cast of the other check stays.
    EXPECT_EQ(TableLines(all.Model),
              QStringList({u"a.item: id*; name; check (name) <> ''; index item_name (name)"_s, upperItem, item,
                           u"fk item_parent a.item -> b x.item [id=parent]"_s})
                  .join(u"\n"_s)
                  .toStdString());
    // Now one schema alone, from the same database; its tables have to look as they did in the
    // full import.
    TImported one;
    Import(db.Name(), u"postgresql9"_s, one, u"b x"_s);
    EXPECT_EQ(one.Errors, 0) << one.Log.join(u"\n"_s).toStdString();
    // The foreign key is missing from this list, because its parent table is in schema a and was
    // not read.
    EXPECT_EQ(TableLines(one.Model), QStringList({upperItem, item}).join(u"\n"_s).toStdString());

    // The third way: a connection used directly, for a table that no import has listed. Its
    // readers are called one by one.
    TPostgreSQLConnection connection;
    connection.SetDBID(u"postgresql9"_s);
    Login(db.Name(), connection.Parameters);
    connection.Connect();
    TCRVDataDictionary alone;
    alone.SetTargetDBMS(u"postgresql9"_s);
    auto* entity = alone.AddNew<TCRVEntity>();
    entity->SetName(u"item"_s);
    // Needed as well as the name, since a.item has the same name and other columns.
    entity->Schema = u"b x"_s;
    // The columns come first, because the key that is read next marks columns that must already be
    // there.
    connection.ImportColumns(entity);
    connection.ImportPrimaryKey(entity);
    connection.ImportCheckConstraints(entity);
    connection.ImportIndexes(entity);
    connection.ImportTableTriggers(entity);
    EXPECT_EQ(connection.ErrorCount, 0) << connection.Lines.join(u"\n"_s).toStdString();
    // The line has to equal the one from the full import. Foreign keys would be lines of their own
    // and are not read here.
    EXPECT_EQ(TableLines(alone), item.toStdString());
}

// Two schemas with the same table and trigger names: each trigger's state is its own.
TEST_F(PostgreSQLTest, TriggersOfTheSameNameInTwoSchemasKeepTheirOwnState)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // Both triggers have the name tr and both tables the name t, so only the schema tells them
    // apart. Just the one in s1 is disabled; a lookup without the schema could answer with the
    // state of the other.
    ASSERT_TRUE(
        db.RunScript(
              u"CREATE FUNCTION f() RETURNS trigger AS $$ BEGIN RETURN NEW; END; $$ LANGUAGE plpgsql;\n"
              u"CREATE SCHEMA s1; CREATE SCHEMA s2;\n"
              u"CREATE TABLE s1.t (a integer); CREATE TABLE s2.t (a integer);\n"
              u"CREATE TRIGGER tr BEFORE INSERT ON s1.t FOR EACH ROW EXECUTE FUNCTION f();\n"
              u"CREATE TRIGGER tr BEFORE INSERT ON s2.t FOR EACH ROW EXECUTE FUNCTION f();\n"
              u"ALTER TABLE s1.t DISABLE TRIGGER tr;"_s)
            .Ok());
    TImported imported;
    Import(db.Name(), u"postgresql9"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // The state is asked of a live connection for a trigger that another connection imported, so
    // the trigger has to be found by what the model knows of it.
    TPostgreSQLConnection connection;
    connection.SetDBID(u"postgresql9"_s);
    Login(db.Name(), connection.Parameters);
    connection.Connect();
    QList<TCRVEntity*> entities;
    imported.Model.GetEntities(entities);
    int triggers = 0;
    for (TCRVEntity* entity : entities)
        for (int i = 0; i < entity->Triggers.Count(); ++i) {
            auto* trigger = static_cast<TCRVTrigger*>(entity->Triggers.GetItem(i));
            const QString schema = entity->Schema;
            // The server's own answer for this very trigger, "t" when it is disabled. Expected
            // values are taken from here and not written into the test.
            const QStringList state = db.Query(
                u"SELECT t.tgenabled = 'D' FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE "
                u"t.tgname = 'tr' AND c.relname = 't' AND c.relnamespace = '%1'::regnamespace;"_s.arg(
                    schema));
            // Exactly one row, or the comparison below would look at the wrong trigger or at none.
            ASSERT_EQ(state.size(), 1) << schema.toStdString();
            // For s1 both sides should be true, for s2 both false.
            EXPECT_EQ(connection.IsTriggerDisabled(trigger), state[0] == u"t"_s) << schema.toStdString();
            ++triggers;
        }
    // Without this count the test would pass if no trigger had been imported, since the loops
    // would have nothing to check.
    EXPECT_EQ(triggers, 2);
    connection.Disconnect();
}

// Tables, views and domains come in by schema and name, whatever order the server's plan gives
// its rows in: made in another order, and read once more with the sort the planner likes least.
TEST_F(PostgreSQLTest, ObjectsComeInByNameWhateverPlanTheServerPicks)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // The objects are made in no order of name, in two schemas that take turns. The table delta is
    // created under another name and renamed, so its place by creation differs from its place by
    // name. The two checks of the domain are declared with the later name first.
    ASSERT_TRUE(db.RunScript(u"CREATE SCHEMA s;\n"
                             u"CREATE TABLE zeta (a integer); CREATE TABLE s.omega (a integer);\n"
                             u"CREATE TABLE mid (a integer); CREATE TABLE s.gamma (a integer);\n"
                             u"CREATE TABLE alpha (a integer); CREATE TABLE beta (a integer);\n"
                             u"CREATE TABLE old (a integer); ALTER TABLE old RENAME TO delta;\n"
                             u"CREATE VIEW zv AS SELECT a FROM zeta; CREATE VIEW av AS SELECT a FROM alpha;\n"
                             u"CREATE DOMAIN zd AS integer; CREATE DOMAIN ad AS integer "
                             u"CONSTRAINT z_chk CHECK (VALUE > 0) CONSTRAINT a_chk CHECK (VALUE < 100);"_s)
                    .Ok());
    // Imports the database afresh at each call and lists the objects as the model holds them. The
    // lines are not sorted, in contrast to the other helpers, since the order is what is tested.
    const auto order = [&] {
        TImported imported;
        Import(db.Name(), u"postgresql9"_s, imported);
        EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
        QStringList lines;
        QList<TCRVEntity*> entities;
        imported.Model.GetEntities(entities);
        for (TCRVEntity* entity : entities)
            lines << entity->Schema + u"."_s + entity->GetName();
        QList<TCRVView*> views;
        imported.Model.GetViews(views);
        for (TCRVView* view : views)
            lines << u"view "_s + view->GetName();
        QList<TCRVDomain*> domains;
        imported.Model.GetDomains(domains);
        // A domain without a check leaves a blank after its name, which trimmed removes: "domain
        // zd".
        for (TCRVDomain* domain : domains)
            lines << u"domain %1 %2"_s.arg(domain->GetName(), domain->GetCheckExpression()).trimmed();
        return lines.join(u"\n"_s).toStdString();
    };
    // Schema public comes before s, and within each schema the names go up. The domain's checks
    // are joined by name as well, so a_chk gives the first condition and z_chk the second, in
    // parentheses.
    const std::string expected =
        "public.alpha\npublic.beta\npublic.delta\npublic.mid\npublic.zeta\ns.gamma\n"
        "s.omega\nview av\nview zv\ndomain ad VALUE < 100 AND (VALUE > 0)\ndomain zd";
    EXPECT_EQ(order(), expected);
    // A setting made on the database holds for sessions opened from then on. The next call of
    // order connects anew and so gets it; an open connection would go on with the old plans.
    ASSERT_TRUE(db.RunScript(u"ALTER DATABASE \""_s + db.Name() + u"\" SET enable_sort = off;"_s).Ok());
    EXPECT_EQ(order(), expected);
}

// A comment is an object's own when it is filed under the object's catalog: large objects made
// with the oids of two views, a check, an index, a trigger and a domain carry comments of their
// own. A view's comment row that is not its own made a second row of the view, whose body came twice.
TEST_F(PostgreSQLTest, CommentsComeFromTheObjectsOwnCatalog)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // An oid is unique only within its catalog, so a large object may be created with the oid of a
    // view or an index. The block does this for six objects and comments each large object. A
    // query that joins comments by oid alone then finds a second comment, or one where the object
    // has none.
    ASSERT_TRUE(
        db.RunScript(
              u"CREATE TABLE item (id integer PRIMARY KEY, n integer, CONSTRAINT item_pair CHECK (n > id));\n"
              u"CREATE INDEX item_n_idx ON item (n);\n"
              u"CREATE FUNCTION f() RETURNS trigger AS $$ BEGIN RETURN NEW; END; $$ LANGUAGE plpgsql;\n"
              u"CREATE TRIGGER item_touch BEFORE INSERT ON item FOR EACH ROW EXECUTE FUNCTION f();\n"
              u"COMMENT ON TRIGGER item_touch ON item IS 'the trigger';\n"
              u"CREATE DOMAIN amount AS integer;\n"
              u"CREATE VIEW v_plain AS SELECT id FROM item;\n"
              u"CREATE VIEW v_noted AS SELECT n FROM item; COMMENT ON VIEW v_noted IS 'the view';\n"
              u"DO $$ DECLARE o oid; BEGIN FOR o IN SELECT c.oid FROM pg_class c WHERE c.relname IN\n"
              u"('v_plain', 'v_noted', 'item_n_idx') UNION ALL SELECT oid FROM pg_constraint\n"
              u"WHERE conname = 'item_pair' UNION ALL\n"
              u"SELECT oid FROM pg_trigger WHERE tgname = 'item_touch'\n"
              u"UNION ALL SELECT 'amount'::regtype::oid LOOP PERFORM lo_create(o);\n"
              u"EXECUTE format('COMMENT ON LARGE OBJECT %s IS %L', o, 'a large object'); END LOOP; END $$;"_s)
            .Ok());
    // The expected lines come from the server: obj_description takes the catalog's name along with
    // the oid and so returns the object's own comment. Of the five objects other than views, here
    // only the trigger has one. For views the first line of the definition is taken.
    const QStringList expected = db.Query(
        u"SELECT 'view ' || relname || ': ' || split_part(pg_get_viewdef(oid), E'\\n', 1) FROM pg_class\n"
        u"WHERE relkind = 'v' AND relnamespace = 'public'::regnamespace UNION ALL\n"
        u"SELECT 'check ' || conname || ': ' || coalesce(obj_description(oid, 'pg_constraint'), '')\n"
        u"FROM pg_constraint WHERE conname = 'item_pair' UNION ALL\n"
        u"SELECT 'index ' || relname || ': ' || coalesce(obj_description(oid, 'pg_class'), '')\n"
        u"FROM pg_class WHERE relname = 'item_n_idx' UNION ALL\n"
        u"SELECT 'trigger ' || tgname || ': ' || coalesce(obj_description(oid, 'pg_trigger'), '')\n"
        u"FROM pg_trigger WHERE NOT tgisinternal UNION ALL\n"
        u"SELECT 'domain ' || typname || ': ' || coalesce(obj_description(oid, 'pg_type'), '')\n"
        u"FROM pg_type WHERE typtype = 'd' AND typnamespace = 'public'::regnamespace ORDER BY 1"_s);
    // Two views, a check, an index, a trigger and a domain. A different number would mean that the
    // expected list itself is wrong.
    ASSERT_EQ(expected.size(), 6);
    TImported imported;
    Import(db.Name(), u"postgresql9"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    QStringList lines;
    // Writes the same form as the query above, "kind name: comment", so the two lists can be
    // compared as text.
    const auto add = [&](const QString& Kind, const TCRVNamedObject* Object, const QString& Comment) {
        lines << Kind + u" "_s + Object->GetName() + u": "_s + Comment;
    };
    QList<TCRVView*> views;
    imported.Model.GetViews(views);
    // The first line of the server's body, once in the view's code.
    for (TCRVView* view : views) {
        // The view's code starts with a heading that ends in AS on its own line. What follows is
        // the server's body, and its first line is taken from there.
        const QString first =
            view->Code.section(u"\r\nAS\r\n"_s, 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        const qsizetype times = view->Code.count(first);
        // The server begins a view's definition with a blank, which trimmed took off and which is
        // put back here to match the query. When the line is found twice, the text becomes "2
        // times ..." and the comparison fails with the count in view.
        add(u"view"_s, view, times == 1 ? u" "_s + first : u"%1 times %2"_s.arg(times).arg(first));
    }
    QList<TCRVDomain*> domains;
    imported.Model.GetDomains(domains);
    for (TCRVDomain* domain : domains)
        add(u"domain"_s, domain, domain->Comment);
    QList<TCRVEntity*> entities;
    imported.Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        for (int i = 0; i < entity->Constraints.Count(); ++i) {
            auto* constraint = static_cast<TCRVConstraint*>(entity->Constraints.GetItem(i));
            // Constraints that are not checks have no line in the expected list, so they are left
            // out here too.
            if (constraint->ConstraintType == ctCheck)
                add(u"check"_s, constraint, constraint->Comment);
        }
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
            add(u"index"_s, index, index->Comment);
        }
        for (int i = 0; i < entity->Triggers.Count(); ++i) {
            auto* trigger = static_cast<TCRVTrigger*>(entity->Triggers.GetItem(i));
            add(u"trigger"_s, trigger, trigger->Comment);
        }
    }
    // Both lists are in order of text now, the other one through its ORDER BY; the order of import
    // plays no part.
    lines.sort();
    EXPECT_EQ(lines.join(u"\n"_s).toStdString(), expected.join(u"\n"_s).toStdString());
}

// Defaults are read without their table (which would have the server open it for each), a
// generated column's expression with it: it names the table's columns.
TEST_F(PostgreSQLTest, DefaultsAndGeneratedColumnsComeAsTheServerWritesThem)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // One column for each kind of default: a sequence, a number, an expression with a function, a
    // generated column, and a literal with a quote in it.
    ASSERT_TRUE(
        db.RunScript(u"CREATE TABLE t (id serial PRIMARY KEY, a integer DEFAULT 7, "
                     u"b text DEFAULT 'x' || now()::text, c integer GENERATED ALWAYS AS (a * 2) STORED, "
                     u"d varchar(5) DEFAULT 'n''o');"_s)
            .Ok());
    TImported imported;
    Import(db.Name(), u"postgresql9"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // Unlike the MySQL names, the qualified name includes the schema, here the server's default
    // one.
    const TCRVEntity* table = imported.Model.FindEntityByQualifiedName(u"public.t"_s);
    ASSERT_NE(table, nullptr);
    QStringList defaults;
    for (int i = 0; i < table->Attributes.Count(); ++i)
        defaults << table->GetAttribute(i)->GetName() + u"="_s + table->GetAttribute(i)->GetDefaultValue();
    // Casts are gone: nextval loses its regclass, and now()::text leaves its parentheses behind. A
    // default that is one literal comes as its plain value, n'o, while the literal inside an
    // expression keeps its quotes. The generated column gives its expression without the outer
    // parentheses.
    EXPECT_EQ(defaults.join(u"; "_s).toStdString(),
              "id=nextval('t_id_seq'); a=7; b='x' || (now()); c=a * 2; d=n'o");
}

// Logs in with no database named and asks the connection for the names of those on the server.
TEST_F(PostgreSQLTest, ServerListsItsDatabases)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    TPostgreSQLConnection connection;
    Login(QString(), connection.Parameters);
    connection.Parameters.SetValue(u"Port"_s, qEnvironmentVariable("TARVIK_PG_PORT"));
    QStringList names;
    connection.ConnectToServer(&names);
    EXPECT_TRUE(names.contains(db.Name())) << names.join(u","_s).toStdString();
    // The server has a template0 that takes no connections, so it is not to be offered for import.
    EXPECT_FALSE(names.contains(u"template0"_s));
}

namespace {

// The description as the server gives it back: names folded, its default schema, type names,
// casts and defaults of its own, and the view text that it writes anew (views by name).
QString Folded(TCRVDataDictionary& Model)
{
    // Changes the model itself, so the imported and the rich model both have to go through here.
    // PostgreSQL gives a check without a name one that ends in _check, which is what the function
    // given here looks for.
    ModelDescription::ChecksAndUniquesAsTheServerHolds(
        Model, u"CHECK"_s, [](const QString& Name) { return Name.endsWith(u"_check"_s); });
    QStringList lines = ModelDescription::Describe(Model);
    // The server writes a number compared with a numeric column as a cast: "(0)::numeric" becomes
    // "0".
    static const QRegularExpression casts(u"\\((\\d+)\\)::numeric"_s);
    for (QString& line : lines) {
        // Names without quotes are folded to lower case by the server. Lowering all the text and
        // dropping the quotes makes both sides alike, and has to come before the replacements
        // below, which are written in lower case.
        line = line.simplified().toLower().remove(QLatin1Char('"'));
        line.replace(casts, u"\\1"_s);
        line.replace(u"character varying("_s, u"varchar("_s).replace(u" asc)"_s, u")"_s);
        // The server writes EXECUTE FUNCTION for a trigger that was created with EXECUTE
        // PROCEDURE; the two mean the same.
        line.replace(u"public."_s, QString()).replace(u"execute function"_s, u"execute procedure"_s);
        // A sequence made without limits has them filled in by the server: 1, the largest bigint
        // and a cache of 1. They are turned back into the empty fields of a model that left them
        // out.
        line.replace(u"min[1] max[9223372036854775807] cycle[no cycle] order[] cache[ 1]"_s,
                     u"min[] max[] cycle[no cycle] order[] cache[ ]"_s);
        // Only views are cut to their name. Functions and triggers stay whole in this text, so
        // their code is compared along with the rest.
        if (line.startsWith(u"view "_s))
            line = line.section(QLatin1Char(' '), 0, 1);
    }
    // The order of objects differs between the model and the catalog and is not part of this
    // comparison.
    std::sort(lines.begin(), lines.end());
    return lines.join(u"\n"_s);
}

} // namespace

// The model becomes a script, the script a database and the database a model again, and the first
// and last have to read the same. Code objects are in the model for both targets, and the code of
// triggers and functions is compared in the description itself.
TEST_P(PostgreSQLImport, TheRichModelComesBackFromItsDatabase)
{
    const QString target = QString::fromUtf8(GetParam());
    TRichModel rich(target, true);
    // Rules are not imported.
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    // Code in the server's own language: a trigger function and the trigger that runs it.
    rich.Totals->Code = u"CREATE OR REPLACE FUNCTION %procname% () RETURNS trigger AS\r\n$BODY$\r\nBEGIN\r\n"
                        u"  UPDATE Customer SET Rating = Rating + 1 WHERE CustomerId = NEW.CustomerId;\r\n"
                        u"  RETURN NEW; -- one # and one ';' in the body\r\nEND;\r\n$BODY$\r\nLANGUAGE 'plpgsql' VOLATILE "_s;
    // A trigger's name takes no schema in PostgreSQL.
    rich.Rate->Code = u"CREATE TRIGGER %quotedsimpletriggername% AFTER INSERT ON %tablename% FOR EACH ROW EXECUTE "
                      u"PROCEDURE p_totals()"_s;
    // Comes before AdaptToTarget, as do all the other changes, so that the script and the
    // comparison see the same model.
    ModelDescription::AddHostileNames(rich.Model);
    // A second schema whose name needs quotes, holding a parent and a child of another schema.
    for (const QString& name : {u"Straße Größe"_s, u"Audit"_s})
        static_cast<TCRVEntity*>(rich.Model.FindByName(name))->Schema = u"Lager's Ü"_s;
    rich.Model.AdaptToTarget();
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // Made ahead of the script, because the two tables moved to this schema need it as soon as
    // they are created. Its name has a quote, a blank and an umlaut.
    ASSERT_TRUE(db.RunScript(u"CREATE SCHEMA \"Lager's Ü\";"_s).Ok());
    GenerateTest::TGenerationFolders folders;
    const QString file = GeneratedScript::CreateScript(rich.Model, folders.Folder);
    // With no file there would be nothing to run, so the test ends here.
    ASSERT_FALSE(file.isEmpty());
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(file));
    const auto created = db.RunScriptFile(file);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << script.toStdString();
    // A used sequence keeps its seed: the start, not the value it has reached.
    db.Query(u"SELECT nextval('seq_orders'), nextval('seq_orders')"_s);

    TImported imported;
    Import(db.Name(), target, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // The script is added to the message, since a difference may come from the way the database
    // was made as well as from the way it was read.
    EXPECT_EQ(Folded(imported.Model).toStdString(), Folded(rich.Model).toStdString()) << script.toStdString();
    QList<TCRVView*> views;
    imported.Model.GetViews(views);
    // The texts of the views are outside the comparison above, so their number and their heading
    // are tested here.
    ASSERT_EQ(views.size(), 2);
    for (TCRVView* view : views)
        EXPECT_TRUE(view->Code.startsWith(u"CREATE OR REPLACE VIEW %viewname%\r\nAS\r\nSELECT "_s))
            << view->Code.toStdString();
}

// The two targets change the dialect of the script and of the import; the server behind them is
// the same.
INSTANTIATE_TEST_SUITE_P(Targets, PostgreSQLImport, ::testing::Values("postgresql9", "postgresql83"));

// Covers the choice between adding a column in place and rebuilding the table, then a rebuild that
// fails, and at last one that works, all on the same two rows.
TEST_F(PostgreSQLTest, TableWithAColumnInFrontIsRebuiltWithItsRows)
{
    ScratchDatabase db(SqlSystem::PostgreSQL);
    // The quote and the umlauts in the names would show a loss of characters in the copy from the
    // old table to the new.
    ASSERT_TRUE(db.RunScript(u"CREATE TABLE item (id INTEGER NOT NULL, name VARCHAR(20), gone INTEGER, "
                             u"CONSTRAINT pk_item PRIMARY KEY (id));\n"
                             u"CREATE INDEX idx_item_name ON item (name);\n"
                             u"INSERT INTO item VALUES (1, 'Größe', 7), (2, 'it''s', 8);\n"_s)
                    .Ok());
    TImported old;
    Import(db.Name(), u"postgresql9"_s, old);
    ASSERT_EQ(old.Errors, 0) << old.Log.join(u"\n"_s).toStdString();
    TCRVEntity* oldItem = old.Model.FindEntityByQualifiedName(u"public.item"_s);
    ASSERT_NE(oldItem, nullptr);
    TCRVDataDictionary changed;
    // The copy takes the changes, while the imported model goes on describing the table as it is
    // on the server.
    changed.Assign(old.Model);
    auto* item = changed.FindEntityByQualifiedName(u"public.item"_s);
    item->Attributes.DeleteObject(item->Attributes.FindByName(u"gone"_s));
    auto* added = static_cast<TCRVAttribute*>(item->AddChildObject(ClassOf<TCRVAttribute>(), false));
    added->SetName(u"added"_s);
    added->GetDataType()->SetListName(u"INTEGER"_s);

    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"postgresql"_s);
    connection->SetDBID(u"postgresql9"_s);
    Login(db.Name(), connection->Parameters);
    connection->Connect();
    TDBRestructure& restructure = *connection->Restructure;
    // A column at the end is added in place; in front of the kept ones it needs a rebuild.
    EXPECT_FALSE(restructure.MustRecreateTable(item, oldItem));
    // The order was id, name, added; moving the last to the front gives added, id, name.
    // PostgreSQL adds a column at the end only, so this order cannot be reached by altering the
    // table.
    item->Attributes.Move(item->Attributes.Count() - 1, 0);
    ASSERT_TRUE(restructure.MustRecreateTable(item, oldItem));
    restructure.StripTerminator = true;
    // The new model is set but the old one is not yet, and so the first attempt below is expected
    // to fail.
    restructure.Model = &changed;
    // A copy that fails leaves the old table and its rows.
    EXPECT_FALSE(restructure.RecreateTable(item, oldItem));
    // Both rows are still there under the old name, so the old table was not given up before the
    // copy had worked.
    EXPECT_EQ(db.Query(u"SELECT count(*) FROM item"_s), QStringList{u"2"_s});
    // The failed attempt leaves its new table behind, and the second attempt would collide with
    // it. The quotes are needed for the capitals in the name.
    db.RunScript(u"DROP TABLE \"item_TMP\";"_s);
    // The failed attempt was counted. Without the reset, the check for zero after the second
    // attempt would report the first one's errors.
    restructure.ErrorCount = 0;
    // The copy names the old table through the old model, as the alter build sets it.
    restructure.TemplateFiller->OldModel = &old.Model;
    EXPECT_TRUE(restructure.RecreateTable(item, oldItem));
    EXPECT_EQ(restructure.ErrorCount, 0) << restructure.Lines.join(u"\n"_s).toStdString();
    connection->Disconnect();

    // The added column is NULL in both rows and shows here as nothing after the last bar, where
    // the MySQL tests see the word NULL.
    EXPECT_EQ(db.Query(u"SELECT id, name, added FROM item ORDER BY id"_s), QStringList({u"1|Größe|"_s, u"2|it's|"_s}))
        << restructure.Lines.join(u"\n"_s).toStdString();
    // Asks the catalog for the order of the columns. Numbers of 0 and below belong to system
    // columns, and dropped columns keep their entry, so both are left out.
    EXPECT_EQ(db.Query(u"SELECT attname FROM pg_attribute WHERE attrelid = 'item'::regclass AND attnum > 0 AND NOT "
                       u"attisdropped ORDER BY attnum"_s),
              QStringList({u"added"_s, u"id"_s, u"name"_s}));
}
