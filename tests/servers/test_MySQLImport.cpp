// The MySQL driver against the MariaDB server of the test run: databases made by the project's
// create script and by the Chinook script import back with what they hold, and the restructure
// statements run on the server with the rows left in place.

#include "reveng/zImportDatabase.h"
#include "reveng/zMySQLDriver.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zCodeObjects.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zAttribute.h"
#include "model/zDatatype.h"
#include "model/zRelationship.h"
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
// password is set. Import and the tests that open a connection themselves all go through here. A
// test that wants another value, such as the failure cases with their port or password, has to set
// it after this call, or the value given here would replace it. An empty Database stands for a
// login to the server as a whole, which the listing test uses.
void Login(const QString& Database, TCRVSettingsList& Parameters)
{
    Parameters.SetValue(u"Host"_s, qEnvironmentVariable("TARVIK_MARIADB_HOST"));
    Parameters.SetValue(u"Port"_s, qEnvironmentVariable("TARVIK_MARIADB_PORT"));
    Parameters.SetValue(u"UserName"_s, qEnvironmentVariable("TARVIK_MARIADB_USER"));
    Parameters.SetValue(u"DatabaseName"_s, Database);
}

// What one import leaves behind, filled in place by Import. The tests hold pointers to objects
// inside Model, so a TImported has to stay in scope as long as those pointers are used.
struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    // Takes the return value of ImportDatabaseIntoModel. It is 0 before the import as well, so a
    // zero counts as success only once Import has run.
    int Errors = 0;
};

// The target is set before the import, so the model has its dialect when the first object comes
// in. Messages go to Result.Log, which the tests print when an expectation fails. Connections that
// must fail are tested with a direct call under ErrorMessage, not through this helper.
void Import(const QString& Database, const QString& Target, TImported& Result)
{
    Result.Model.SetTargetDBMS(Target);
    TCRVSettingsList login;
    Login(Database, login);
    Result.Errors = ImportDatabaseIntoModel(&Result.Model, login, nullptr, nullptr, nullptr, &Result.Log);
}

using MySQLTest = ImportTest::TServerTest<SqlSystem::MariaDB, ::testing::Test>;
using MySQLImport = ImportTest::TServerTest<SqlSystem::MariaDB, ::testing::TestWithParam<const char*>>;

} // namespace

// Compares two routes to the same model: the script run on the server and imported from its
// catalog, and the script parsed without a server. A difference points at the catalog queries or
// at the parser.
TEST_F(MySQLTest, ChinookImportsWithExactlyItsTablesKeysForeignKeysAndIndexes)
{
    GenerateTest::TGenerationFolders folders;
    // The pattern takes out the lines that drop, create or select a database. With a USE line left
    // in, the tables would land in a database of the script's own choice and the scratch database
    // would stay empty.
    const QString script = ImportTest::ChinookIntoScratch(folders, u"Chinook_MySql.sql"_s,
                                                          u"^(DROP DATABASE|CREATE DATABASE|USE ).*$"_s);
    ScratchDatabase db(SqlSystem::MariaDB);
    const auto loaded = db.RunScriptFile(script);
    // Stops here when the load fails: importing half a database would only add misleading
    // differences to the real error.
    ASSERT_TRUE(loaded.Ok()) << loaded.Output.toStdString();

    TImported imported;
    Import(db.Name(), u"mysql5"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // The same script read by the script importer (through the driver's splitter).
    ImportTest::ExpectChinookStructure(imported.Model, u"mysql5"_s, script);
}

namespace {

// The description as the server gives it back: no checks (the driver reads none), unique
// constraints as their unique indexes, the index the server makes for a foreign key, its type
// names, defaults, character sets and engines (views by name).
QString AsTheServerHolds(TCRVDataDictionary& Model)
{
    // This step and the removal of indexes below change Model itself, not a copy. The caller
    // passes the imported and the rich model through the same changes, so that both descriptions
    // are cut down in the same way.
    ModelDescription::ChecksAndUniquesAsTheServerHolds(Model, u"CHECK"_s, [](const QString&) { return true; });
    // The server indexes a foreign key's columns under the key's name.
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    // An index is matched by the name of the foreign key alone, whatever its columns are. A
    // relationship without a child entity is passed over.
    for (TCRVRelationship* relationship : relationships)
        if (TCRVEntity* child = relationship->GetChildEntity())
            if (TCRVNamedObject* index = child->Indexes.FindByName(relationship->FKConstraint->GetName()))
                child->Indexes.DeleteObject(index);
    // A display width is the server's addition: "column id int(11,0)" becomes "column id
    // int(0,0)". The blank before int is part of the pattern, so a bigint(20,0) keeps its width.
    static const QRegularExpression displayWidth(u"^(column .* int)\\(\\d+,0\\)"_s);
    // Drops a fraction of zeros that the server adds to a decimal default: "default[0.00]" becomes
    // "default[0]", while "default[1.50]" does not match and stays.
    static const QRegularExpression decimals(u"default\\[(\\d+)\\.0+\\]"_s);
    static const QRegularExpression checkAndDomain(u" check\\[.*\\] domain\\[.*\\]$"_s);
    QStringList lines;
    for (QString line : ModelDescription::Describe(Model)) {
        // Has to come before the patterns, which are written in lower case and with single blanks.
        // It also makes names that differ in case alone compare as equal.
        line = line.simplified().toLower();
        // MySQL has no domains; a column's check is not read.
        if (line.startsWith(u"constraint "_s) || line.startsWith(u"domain "_s))
            continue;
        line.replace(displayWidth, u"\\1(0,0)"_s).replace(decimals, u"default[\\1]"_s);
        line.replace(checkAndDomain, QString());
        // Code objects by name: their code is compared on its own.
        if (line.startsWith(u"view "_s) || line.startsWith(u"trigger "_s) || line.startsWith(u"procedure "_s))
            line = line.section(QLatin1Char(' '), 0, 1);
        // A code object is down to its first two words by now: "view v_x select ..." has become
        // "view v_x". A name with a blank in it is cut after its first word, in both models alike.
        lines << line;
    }
    // The model and the server hold their objects in different orders. Sorting makes the
    // comparison one of content, so a change of order alone does not show in this text.
    std::sort(lines.begin(), lines.end());
    return lines.join(u"\n"_s);
}

} // namespace

// A full round trip: the rich model is written as a create script, the script makes a database,
// and the import of that database has to describe itself like the model it started from. What
// AsTheServerHolds evens out is outside the comparison, which is why code is looked at separately
// at the end.
TEST_P(MySQLImport, TheRichModelComesBackFromItsDatabase)
{
    const QString target = QString::fromUtf8(GetParam());
    // Views, triggers and procedures came to MySQL with version 5, so the mysql4 run builds the
    // model without them and ends before the code is compared.
    const bool codeObjects = target != u"mysql4"_s;
    TRichModel rich(target, codeObjects);
    // Removed before the script is written, so it is missing from both sides of the comparison.
    // The pointer may be null, and it must not be used after the deletion.
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    // The body has a semicolon inside a literal and another at the end of its inner statement.
    // Splitting the script at either would send the server half a procedure. The placeholder for
    // the name is expected back from the import too.
    if (codeObjects)
        rich.Totals->Code = u"CREATE PROCEDURE %procname%()\r\nBEGIN\r\n  SELECT 'a;b', SUM(Total) FROM Orders;\r\nEND"_s;
    // Actions that the foreign-key reader takes from the CREATE TABLE text.
    rich.CustomerOrders->DeleteRule = raSetNull;
    rich.CustomerOrders->UpdateRule = raCascade;
    // Comes before AdaptToTarget and before the script, as do the changes above: the model
    // compared at the end has to be the very one the database was made from.
    ModelDescription::AddHostileNames(rich.Model);
    rich.Model.AdaptToTarget();
    ScratchDatabase db(SqlSystem::MariaDB);
    GenerateTest::TGenerationFolders folders;
    const QString file = GeneratedScript::CreateScript(rich.Model, folders.Folder);
    // An empty path means that no script was made; nothing after this line would make sense then.
    ASSERT_FALSE(file.isEmpty());
    // Read only to be shown when a later step fails; the server gets the file itself.
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(file));
    const auto created = db.RunScriptFile(file);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << script.toStdString();

    TImported imported;
    Import(db.Name(), target, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // Compared as std::string, because gtest prints such texts readably and shows which of their
    // lines differ.
    EXPECT_EQ(AsTheServerHolds(imported.Model).toStdString(), AsTheServerHolds(rich.Model).toStdString())
        << script.toStdString();
    if (!codeObjects)
        return;
    // Code comes back whole: the trigger on its table's placeholder, the procedure with its body.
    auto code = [&](const QString& Name) {
        // Triggers hang on their tables and are collected by GetAllTriggers; the other code
        // objects stand among the model's own items. The cast leaves out the items that are no
        // code objects, such as tables.
        QList<TCRVCodeObject*> objects;
        imported.Model.GetAllTriggers(objects);
        for (TCRVNamedObject* object : imported.Model.Items())
            if (auto* item = dynamic_cast<TCRVCodeObject*>(object))
                objects << item;
        // The name has to match exactly, case included. Simplified text is returned, so line
        // breaks and indents do not count, though each word of the code does.
        for (TCRVCodeObject* item : objects)
            if (item->GetName() == Name)
                return item->Code.simplified();
        // An object that did not come back gives an empty text, which differs from the procedure
        // code set above and so fails the comparison instead of passing unnoticed.
        return QString();
    };
    EXPECT_EQ(code(u"TR_Orders_Rate"_s).toStdString(), rich.Rate->Code.simplified().toStdString());
    EXPECT_EQ(code(u"P_Totals"_s).toStdString(), rich.Totals->Code.simplified().toStdString());
    QList<TCRVView*> views;
    imported.Model.GetViews(views);
    // The server rewrites a view's text, so the count and the opening words are tested here, not
    // the whole statement.
    ASSERT_EQ(views.size(), 2);
    for (TCRVView* view : views)
        EXPECT_TRUE(view->Code.startsWith(u"CREATE VIEW "_s)) << view->Code.toStdString();
}

// Both targets run against the same server; the value changes the dialect of the script and of the
// import, not the database behind them.
INSTANTIATE_TEST_SUITE_P(Targets, MySQLImport, ::testing::Values("mysql5", "mysql4"));

// Uses tables written by hand, in forms the create script need not produce: names with backticks,
// blanks, commas and reserved words, and options the server keeps in places of its own.
TEST_F(MySQLTest, ServerFormsComeBackAsTheTableHoldsThem)
{
    ScratchDatabase db(SqlSystem::MariaDB);
    // The order of the statements matters: the foreign key of the third table refers to the two
    // key columns of the first, in the order of that key. A doubled backtick stands for one inside
    // a quoted name, so the first table is called odd`name.
    const auto made = db.RunScript(
        u"CREATE TABLE `odd``name` (id INT NOT NULL AUTO_INCREMENT, `first name` VARCHAR(20) NOT NULL DEFAULT '', "
        u"note TEXT, kind ENUM('a','b') DEFAULT 'a', changed TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE "
        u"CURRENT_TIMESTAMP, code CHAR(3) CHARACTER SET ascii COLLATE ascii_bin COMMENT 'it''s a code', "
        u"PRIMARY KEY (id, `first name`), FULLTEXT KEY ft_note (note), KEY ix_down (code DESC, kind)) "
        u"COMMENT 'odd table';\n"
        u"CREATE TABLE `order` (id INT PRIMARY KEY, name VARCHAR(10), KEY ix_name (name)) ENGINE=MEMORY;\n"
        u"CREATE TABLE `with, comma` (id INT PRIMARY KEY, `odd id` INT, `odd name` VARCHAR(20) NOT NULL, "
        u"CONSTRAINT `fk, odd` FOREIGN KEY (`odd id`, `odd name`) REFERENCES `odd``name` (id, `first name`) "
        u"ON DELETE CASCADE ON UPDATE NO ACTION);\n"
        u"CREATE VIEW v_text AS SELECT 'black and white' AS colour, ' FROM ' AS word FROM `order`;\n"
        u"CREATE FUNCTION `double it`(a INT, b VARCHAR(5)) RETURNS INT DETERMINISTIC RETURN a * 2;\n"
        u"CREATE PROCEDURE p_none() SELECT 1;\n"_s);
    ASSERT_TRUE(made.Ok()) << made.Output.toStdString();

    TImported imported;
    Import(db.Name(), u"mysql5"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    // The lookup takes the bare name with a single backtick: quoting belongs to the SQL text and
    // not to the model.
    auto* odd = imported.Model.FindEntityByQualifiedName(u"odd`name"_s);
    ASSERT_NE(odd, nullptr) << imported.Log.join(u"\n"_s).toStdString();
    EXPECT_EQ(odd->Comment, u"odd table"_s);
    // Made in the server's own engine, as a table made without one.
    EXPECT_EQ(odd->TableOptions, QString());
    auto attribute = [&](TCRVEntity* Entity, const QString& Name) {
        return static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name));
    };
    // The columns are id, first name, note, kind, changed and code. A wrong count ends the test
    // before they are looked up and dereferenced by name.
    ASSERT_EQ(odd->Attributes.Count(), 6);
    EXPECT_TRUE(attribute(odd, u"id"_s)->GetDataType()->AutoNumber);
    // Defaults are kept as SQL text with their quotes, so an empty string as default is told apart
    // from an empty text.
    EXPECT_EQ(attribute(odd, u"first name"_s)->GetDefaultValue(), u"''"_s);
    EXPECT_TRUE(attribute(odd, u"first name"_s)->IsNotNull());
    EXPECT_FALSE(attribute(odd, u"note"_s)->IsNotNull());
    // The automatic update is held apart from the default, although the server's column definition
    // has them side by side.
    EXPECT_EQ(attribute(odd, u"changed"_s)->AttributeOptions, u"ON UPDATE CURRENT_TIMESTAMP"_s);
    EXPECT_EQ(attribute(odd, u"code"_s)->GetDataType()->RareTexts().CharacterSet, u"ascii"_s);
    EXPECT_EQ(attribute(odd, u"code"_s)->Collate, u"ascii_bin"_s);
    // The comment is stored as its plain value, with the doubled quote of the SQL literal
    // resolved.
    EXPECT_EQ(attribute(odd, u"code"_s)->Comment, u"it's a code"_s);
    // The key in key order, the blank in a name no obstacle.
    EXPECT_TRUE(attribute(odd, u"id"_s)->IsPrimaryKey());
    EXPECT_TRUE(attribute(odd, u"first name"_s)->IsPrimaryKey());
    // A full-text index holds no order; only a descending column makes a DESC index.
    auto* fullText = static_cast<TCRVIndex*>(odd->Indexes.FindByName(u"ft_note"_s));
    ASSERT_NE(fullText, nullptr);
    EXPECT_EQ(fullText->IndexType, u"FULLTEXT"_s);
    EXPECT_EQ(fullText->IndexSortOption, QString());
    auto* down = static_cast<TCRVIndex*>(odd->Indexes.FindByName(u"ix_down"_s));
    ASSERT_NE(down, nullptr);
    // An assertion, because the next lines reach into the first two entries by position.
    ASSERT_EQ(down->Columns.size(), 2u);
    EXPECT_EQ(down->Columns[0]->ColumnSortOption, u"DESC"_s);
    EXPECT_EQ(down->Columns[1]->ColumnSortOption, QString());
    // A table named by a reserved word keeps its key and its (unordered HASH) index.
    auto* order = imported.Model.FindEntityByQualifiedName(u"order"_s);
    ASSERT_NE(order, nullptr);
    // MEMORY is not the server's default engine, so it has to be kept as an option; the first
    // table, made without an engine, has none.
    EXPECT_EQ(order->TableOptions, u"ENGINE = MEMORY"_s);
    EXPECT_TRUE(attribute(order, u"id"_s)->IsPrimaryKey());
    auto* hash = static_cast<TCRVIndex*>(order->Indexes.FindByName(u"ix_name"_s));
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->IndexSortOption, QString());
    // A foreign key of two columns whose names need backticks.
    QList<TCRVRelationship*> relationships;
    imported.Model.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    EXPECT_EQ(relationships[0]->FKConstraint->GetName(), u"fk, odd"_s);
    // In this script ON DELETE CASCADE reads as 2 and ON UPDATE NO ACTION as 1. Two different
    // actions are used so that a mix-up of the two rules would show.
    EXPECT_EQ(relationships[0]->DeleteRule, 2);
    EXPECT_EQ(relationships[0]->UpdateRule, 1);
    EXPECT_EQ(relationships[0]->Pairs->Count(), 2);
    // The view is a view only, its literals as written.
    QList<TCRVEntity*> entities;
    imported.Model.GetEntities(entities);
    // The script makes three tables and one view. A view taken for a table would make this four.
    EXPECT_EQ(entities.size(), 3);
    QList<TCRVView*> views;
    imported.Model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    // The name is replaced by its placeholder, and the select keyword is in lower case because the
    // server writes the stored view in its own form.
    EXPECT_TRUE(views[0]->Code.startsWith(u"CREATE VIEW %viewname% AS select"_s)) << views[0]->Code.toStdString();
    // This literal and the next hold words that are SQL keywords outside quotes. Code that looked
    // for keywords without minding the quotes would change them.
    EXPECT_TRUE(views[0]->Code.contains(u"'black and white'"_s)) << views[0]->Code.toStdString();
    EXPECT_TRUE(views[0]->Code.contains(u"' FROM '"_s)) << views[0]->Code.toStdString();
    // Functions with their parameters and result; a procedure without parameters keeps its "()".
    QList<TCRVProcedure*> procedures;
    imported.Model.GetProcedures(procedures);
    ASSERT_EQ(procedures.size(), 2);
    // Sorted by name, so that the function "double it" is at 0 and p_none at 1 whatever order the
    // server lists them in.
    std::sort(procedures.begin(), procedures.end(),
              [](TCRVProcedure* A, TCRVProcedure* B) { return A->GetName() < B->GetName(); });
    EXPECT_EQ(procedures[0]->GetName(), u"double it"_s);
    // The parameters come back as written, the result type in the server's own form: INT has
    // become int(11).
    EXPECT_EQ(procedures[0]->Code, u"CREATE FUNCTION %procname%(a INT, b VARCHAR(5))\r\n RETURNS int(11)\r\nRETURN a * 2"_s);
    EXPECT_EQ(procedures[1]->Code, u"CREATE PROCEDURE %procname%()\r\nSELECT 1"_s);
}

// Runs the import with logins that are each wrong in one point. The error has to name the cause,
// and the model has to be as empty afterwards as it was before.
TEST_F(MySQLTest, FailedConnectionsSayWhyAndImportNothing)
{
    // A null field keeps the working value from Login, so a case breaks just the one thing it
    // names. Expected is a part of the message, not the whole of it.
    struct
    {
        const char* What;
        const char* Port;
        const char* Password;
        const char* Database;
        const char* Expected;
    } cases[] = {
        {"missing database", nullptr, nullptr, "tarvik_no_such_database", "tarvik_no_such_database"},
        {"wrong password", nullptr, "wrong", nullptr, "Access denied"},
        {"server down", "1", nullptr, nullptr, "Can't connect"},
    };
    ScratchDatabase db(SqlSystem::MariaDB);
    for (const auto& c : cases) {
        // A new model for each case, so that the count at the end speaks of this attempt alone.
        TCRVDataDictionary model;
        model.SetTargetDBMS(u"mysql5"_s);
        TCRVSettingsList login;
        Login(c.Database ? QString::fromUtf8(c.Database) : db.Name(), login);
        if (c.Port)
            login.SetValue(u"Port"_s, QString::fromUtf8(c.Port));
        if (c.Password)
            login.SetValue(u"Password"_s, QString::fromUtf8(c.Password));
        // Called directly and without a log, since here the error itself is wanted and not the
        // error count.
        const QString error = TarvikTest::ErrorMessage(
            [&] { ImportDatabaseIntoModel(&model, login, nullptr, nullptr, nullptr, nullptr); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Expected))) << c.What << ": " << error.toStdString();
        // Checked in all cases, though only one of them sets that password. The label with the
        // same word is printed by the test and is not part of the error.
        EXPECT_FALSE(error.contains(u"wrong"_s)) << c.What << ": the password is not shown";
        EXPECT_EQ(model.Count(), 0) << c.What;
    }
}

// Connects without naming a database, the state a user is in before choosing one, and asks for the
// list.
TEST_F(MySQLTest, ServerListsItsDatabases)
{
    ScratchDatabase db(SqlSystem::MariaDB);
    TMySQLConnection connection;
    Login(QString(), connection.Parameters);
    QStringList names;
    connection.ConnectToServer(&names);
    // Looks for its own database only: the server holds others, and which ones depends on what
    // else is there.
    EXPECT_TRUE(names.contains(db.Name())) << names.join(u","_s).toStdString();
}

// Changes a table in five ways at once, renames another, and lets the alter run on the live
// server. The rows are read back afterwards, since a statement can succeed and still lose data.
TEST_F(MySQLTest, AlteredTablesKeepTheirRowsAndTheirAutoIncrement)
{
    ScratchDatabase db(SqlSystem::MariaDB);
    // The ids are left to the server, which counts 1 and 2. The umlaut and the quote would show a
    // wrong character set or wrong escaping in a step that copies values.
    ASSERT_TRUE(db.RunScript(u"CREATE TABLE item (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(20) NOT NULL, gone "
                             u"INT, price DECIMAL(8,2), PRIMARY KEY (id));\n"
                             u"INSERT INTO item (name, gone, price) VALUES ('Größe', 7, 1.5), ('it''s', 8, 2.25);\n"
                             u"CREATE TABLE `old name` (id INT NOT NULL PRIMARY KEY, v VARCHAR(10));\n"
                             u"INSERT INTO `old name` VALUES (1, 'one');\n"_s)
                    .Ok());
    TImported old;
    Import(db.Name(), u"mysql5"_s, old);
    ASSERT_EQ(old.Errors, 0) << old.Log.join(u"\n"_s).toStdString();
    TCRVDataDictionary changed;
    // The edits go into a copy and the imported model stays as it was: the alter script is made
    // from the difference between the two.
    changed.Assign(old.Model);
    auto* item = changed.FindEntityByQualifiedName(u"item"_s);
    ASSERT_NE(item, nullptr);
    auto column = [](TCRVEntity* Entity, const QString& Name) {
        return static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name));
    };
    item->Attributes.DeleteObject(column(item, u"gone"_s));
    auto* added = static_cast<TCRVAttribute*>(item->AddChildObject(ClassOf<TCRVAttribute>(), false));
    added->SetName(u"added"_s);
    added->GetDataType()->SetListName(u"INTEGER"_s);
    // Widens the length from 8 to 10 and leaves the scale alone, so the server should end with
    // decimal(10,2).
    column(item, u"price"_s)->GetDataType()->SetLength(u"10"_s);
    // A wider key over the auto-increment column: the server refuses to drop the old one while
    // the column counts up.
    item->AddToPrimaryKey(column(item, u"name"_s));
    auto* renamed = changed.FindEntityByQualifiedName(u"old name"_s);
    ASSERT_NE(renamed, nullptr);
    // The renamed table and its renamed column have to be recognised as the old ones. Taken for
    // new ones, they would be dropped and created, and the row would be gone.
    renamed->SetName(u"new name"_s);
    column(renamed, u"v"_s)->SetName(u"new v"_s);

    // The driver is chosen by the name of the system, the version of its dialect by SetDBID after
    // that.
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"mysql"_s);
    connection->SetDBID(u"mysql5"_s);
    Login(db.Name(), connection->Parameters);
    connection->Connect();
    // A reference into the connection, so it can be used after Disconnect but not after the
    // connection object is gone.
    TDBRestructure& restructure = *connection->Restructure;
    restructure.StripTerminator = true;
    // The wanted model comes first, the present one second. This call runs the statements as well
    // as building them: nothing else in the test sends them, yet the queries below see their
    // effect.
    EXPECT_TRUE(restructure.BuildAlterScript(&changed, &old.Model, false, nullptr))
        << restructure.Lines.join(u"\n"_s).toStdString();
    EXPECT_EQ(restructure.ErrorCount, 0) << restructure.Lines.join(u"\n"_s).toStdString();
    const QString script = restructure.ScriptLines.join(u"\n"_s);
    // This remark marks the step that takes the counting off the column before its key is dropped.
    // The later look for AUTO_INCREMENT in the table shows that it was put back.
    EXPECT_TRUE(script.contains(u"Remove autoinc for PK drop"_s)) << script.toStdString();
    connection->Disconnect();

    // The price of 1.5 reads as 1.50 in a column of scale 2, before and after the change. The
    // added column had no value to take and is NULL in the old rows.
    EXPECT_EQ(db.Query(u"SELECT id, name, price, added FROM item ORDER BY id"_s),
              QStringList({u"1|Größe|1.50|NULL"_s, u"2|it's|2.25|NULL"_s}))
        << script.toStdString();
    const QString table = db.Query(u"SHOW CREATE TABLE item"_s).join(u"\n"_s);
    EXPECT_TRUE(table.contains(u"AUTO_INCREMENT"_s)) << table.toStdString();
    // The order counts: name was added to a key that already held id, so it comes second.
    EXPECT_TRUE(table.contains(u"PRIMARY KEY (`id`,`name`)"_s)) << table.toStdString();
    EXPECT_TRUE(table.contains(u"decimal(10,2)"_s)) << table.toStdString();
    EXPECT_FALSE(table.contains(u"`gone`"_s)) << table.toStdString();
    EXPECT_EQ(db.Query(u"SELECT id, `new v` FROM `new name`"_s), QStringList{u"1|one"_s}) << script.toStdString();
}

// Calls RecreateTable directly, the way a table is changed when altering it in place will not do:
// a new table is made, the rows are copied and the old one gives way.
TEST_F(MySQLTest, RebuiltTableKeepsItsRows)
{
    ScratchDatabase db(SqlSystem::MariaDB);
    ASSERT_TRUE(db.RunScript(u"CREATE TABLE item (id INTEGER NOT NULL, name VARCHAR(20), gone INTEGER, "
                             u"CONSTRAINT pk_item PRIMARY KEY (id));\n"
                             u"CREATE INDEX idx_item_name ON item (name);\n"
                             u"INSERT INTO item VALUES (1, 'Größe', 7), (2, 'it''s', 8);\n"_s)
                    .Ok());
    TImported old;
    Import(db.Name(), u"mysql5"_s, old);
    ASSERT_EQ(old.Errors, 0) << old.Log.join(u"\n"_s).toStdString();
    TCRVEntity* oldItem = old.Model.FindEntityByQualifiedName(u"item"_s);
    ASSERT_NE(oldItem, nullptr);
    TCRVDataDictionary changed;
    changed.Assign(old.Model);
    auto* item = changed.FindEntityByQualifiedName(u"item"_s);
    item->Attributes.DeleteObject(item->Attributes.FindByName(u"gone"_s));
    auto* added = static_cast<TCRVAttribute*>(item->AddChildObject(ClassOf<TCRVAttribute>(), false));
    added->SetName(u"added"_s);
    added->GetDataType()->SetListName(u"INTEGER"_s);
    // The columns are id, name and added at this point. Moving the one at 2 to 0 gives added, id,
    // name, the order asked of the server at the end.
    item->Attributes.Move(item->Attributes.Count() - 1, 0);

    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"mysql"_s);
    connection->SetDBID(u"mysql5"_s);
    Login(db.Name(), connection->Parameters);
    connection->Connect();
    TDBRestructure& restructure = *connection->Restructure;
    restructure.StripTerminator = true;
    // RecreateTable is called here without BuildAlterScript, so both models have to be handed over
    // first: the new one for the table to make, the old one for the table to copy from.
    restructure.Model = &changed;
    restructure.TemplateFiller->OldModel = &old.Model;
    EXPECT_TRUE(restructure.RecreateTable(item, oldItem));
    EXPECT_EQ(restructure.ErrorCount, 0) << restructure.Lines.join(u"\n"_s).toStdString();
    connection->Disconnect();

    EXPECT_EQ(db.Query(u"SELECT id, name, added FROM item ORDER BY id"_s),
              QStringList({u"1|Größe|NULL"_s, u"2|it's|NULL"_s}))
        << restructure.Lines.join(u"\n"_s).toStdString();
    // Asks the server's catalog for the positions, because the query above names its columns and
    // would give the same rows in whatever order they stood.
    EXPECT_EQ(db.Query(u"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '"_s + db.Name() +
                       u"' AND TABLE_NAME = 'item' ORDER BY ORDINAL_POSITION"_s),
              QStringList({u"added"_s, u"id"_s, u"name"_s}));
}

// The index the server makes for a foreign key belongs to the key; an index made for it stays,
// as does one of the key's name on other columns.
TEST_F(MySQLTest, TheServersOwnIndexOfAForeignKeyIsNotReadAsAnIndex)
{
    ScratchDatabase db(SqlSystem::MariaDB);
    // The two indexes are made before the foreign keys. The server then uses ix_b for fk_b, and
    // fk_d for the key of that name, since d is its leading column. Only fk_a finds no index and
    // gets one from the server.
    ASSERT_TRUE(
        db.RunScript(u"CREATE TABLE parent (id INTEGER NOT NULL PRIMARY KEY);\n"
                     u"CREATE TABLE child (id INTEGER NOT NULL PRIMARY KEY, a INTEGER, b INTEGER, "
                     u"c INTEGER, d INTEGER);\n"
                     u"CREATE INDEX ix_b ON child (b);\n"
                     u"CREATE INDEX fk_d ON child (d, c);\n"
                     u"ALTER TABLE child ADD CONSTRAINT fk_a FOREIGN KEY (a) REFERENCES parent (id);\n"
                     u"ALTER TABLE child ADD CONSTRAINT fk_b FOREIGN KEY (b) REFERENCES parent (id);\n"
                     u"ALTER TABLE child ADD CONSTRAINT fk_d FOREIGN KEY (d) REFERENCES parent (id);\n"_s)
            .Ok());
    TImported imported;
    Import(db.Name(), u"mysql5"_s, imported);
    ASSERT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    TCRVEntity* child = imported.Model.FindEntityByQualifiedName(u"child"_s);
    ASSERT_NE(child, nullptr);
    QStringList indexes;
    for (int i = 0; i < child->Indexes.Count(); ++i)
        indexes.append(child->Indexes.GetItem(i)->GetName());
    indexes.sort();
    // The index the server made for fk_a is missing; fk_d stays although a foreign key has its
    // name, because it covers d and c while the key covers d alone.
    EXPECT_EQ(indexes.join(u", "_s).toStdString(), "fk_d, ix_b");
    QList<TCRVRelationship*> relationships;
    imported.Model.GetRelationships(relationships);
    // Leaving out an index must not take its foreign key with it, so all three keys are expected.
    EXPECT_EQ(relationships.size(), 3);
}
