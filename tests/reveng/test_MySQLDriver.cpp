// The parts of the MySQL driver that need no server: its script splitter, its foreign-key reader,
// its table comments, its row statements and its primary-key hooks.

#include "reveng/zImportDatabase.h"
#include "reveng/zMySQLDriver.h"
#include "reveng/zSQLParser.h"

#include "ddl/zDBDataSet.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"

#include "foundation/zErrors.h"

#include "tests/support/TestSupport.h"
#include "tests/reveng/ScriptStatements.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a connection set up for mysql5 but not opened, which is enough for splitting
// scripts and building statements.
class MySQLDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        InstallImportCore();
        Connection.SetDBID(u"mysql5"_s);
    }
    // The folder is a setting of the whole program, so it is cleared again and the next test does
    // not depend on this one.
    void TearDown() override { SetDefinitionsFolder(QString()); }

    // Uses a new script object for each call, so a delimiter changed in one script does not carry
    // over into the next. When Table is given, it receives the quoted texts that were replaced by
    // numbered placeholders.
    QStringList Split(const QString& Script, QStringList* Table = nullptr)
    {
        TMySQLScript script(&Connection);
        return ScriptStatements(script, Script.split(u"\n"_s), SimplifiedStatement, Table);
    }

    TMySQLConnection Connection;
};

} // namespace

TEST_F(MySQLDriver, DelimiterCommandsKeepBodiesWholeAndBackslashesEscapeQuotes)
{
    QStringList table;
    // The semicolons in the comments, in the quoted texts and in the procedure bodies must not end
    // a statement. The DELIMITER lines change what does end one and are no statements themselves,
    // which leaves five.
    const QStringList statements =
        Split(u"# a comment; with a semicolon\n"
              u"INSERT INTO t VALUES ('it\\'s; here', \"a \\\" b; # -- no comment\", 'x''y;'); -- gone;\n"
              u"SELECT 5--3, `a#b` /* gone; */ FROM t;\n"
              u"DELIMITER $$\n"
              u"CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND$$\n"
              u"DELIMITER //\n"
              u"CREATE PROCEDURE q() BEGIN SELECT 3; END//\n"
              u"delimiter ;\n"
              u"CREATE TABLE `a;b` (c INT);"_s,
              &table);
    ASSERT_EQ(statements.size(), 5) << statements.join(u"\n"_s).toStdString();
    // Each quoted text becomes a placeholder with its place in the table. The numbers run on over
    // the whole script: three texts here, so the backtick name in the next statement is %s3%.
    EXPECT_EQ(statements[0], u"INSERT INTO t VALUES (%s0%, %s1%, %s2%)"_s);
    EXPECT_EQ(table.mid(0, 3),
              QStringList({u"'it\\'s; here'"_s, u"\"a \\\" b; # -- no comment\""_s, u"'x''y;'"_s}));
    // "--" without a blank after it is two minus signs; a backtick name may hold a "#".
    EXPECT_EQ(statements[1], u"SELECT 5--3, %s3% FROM t"_s);
    EXPECT_EQ(table[3], u"`a#b`"_s);
    // With $$ as delimiter the inner semicolons are part of the body. The line breaks have become
    // blanks, and the $$ itself is gone.
    EXPECT_EQ(statements[2], u"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END"_s);
    EXPECT_EQ(statements[3], u"CREATE PROCEDURE q() BEGIN SELECT 3; END"_s);
    // The semicolon is inside a backtick name; cutting there would give two broken statements and
    // a count of six.
    EXPECT_TRUE(statements[4].startsWith(u"CREATE TABLE %s"_s)) << statements[4].toStdString();
}

TEST_F(MySQLDriver, ProceduresOfADelimiterScriptImportWithTheirWholeBody)
{
    const QString path = TarvikTest::NewTempDir() + u"/p.sql"_s;
    // The table u after "DELIMITER ;" is there to show that the normal delimiter applies again
    // once the procedure has been read.
    TarvikTest::WriteBytes(path, "CREATE TABLE t (a INT, b VARCHAR(10) DEFAULT 'it\\'s');\n"
                                 "DELIMITER $$\n"
                                 "CREATE PROCEDURE p()\nBEGIN\n  UPDATE t SET a = a + 1;\n  SELECT 'a;b';\nEND$$\n"
                                 "DELIMITER ;\n"
                                 "CREATE TABLE u (c INT);\n");
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mysql5"_s);
    QStringList log;
    EXPECT_EQ(ImportSQLFileIntoModel(&model, nullptr, path, nullptr, &log), 0) << log.join(u"\n"_s).toStdString();
    auto* procedure = dynamic_cast<TCRVProcedure*>(model.FindByName(u"p"_s));
    ASSERT_TRUE(procedure) << log.join(u"\n"_s).toStdString();
    // The file has plain line feeds, but the stored code has CR LF. Finding the lines through to
    // END shows that neither the first inner semicolon nor the one in 'a;b' cut the body short.
    EXPECT_TRUE(procedure->Code.contains(u"UPDATE t SET a = a + 1;\r\n  SELECT 'a;b';\r\nEND"_s))
        << procedure->Code.toStdString();
    EXPECT_TRUE(model.FindByName(u"u"_s));
}

TEST(MySQLForeignKeys, CreateTableLinesGiveTheirKeys)
{
    // Delete and Update are the rule numbers: 2 for cascade, 3 for set null, 4 for set default,
    // and 1 both for NO ACTION and for a clause that is absent. A doubled backtick stands for one,
    // so `f``k, 2` is the name f`k, 2, and its comma separates nothing. Two child columns against
    // one parent column is no valid key, and the line is refused.
    struct
    {
        const char* Line;
        bool Found;
        const char* Name;
        const char* Parent;
        int Columns, Delete, Update;
    } cases[] = {
        {"CONSTRAINT `fk` FOREIGN KEY (`a`, `b`) REFERENCES `p` (`x`, `y`) ON DELETE CASCADE,", true, "fk", "p", 2, 2, 1},
        {"CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `p` (`x`) ON DELETE SET NULL ON UPDATE NO ACTION", true, "fk",
         "p", 1, 3, 1},
        {"constraint `f``k, 2` foreign key (`a b`) references `p``q` (`x`) on update set default", true, "f`k, 2",
         "p`q", 1, 1, 4},
        {"CONSTRAINT `fk` FOREIGN KEY (`a`, `b`) REFERENCES `p` (`x`)", false, "", "", 0, 0, 0},
        {"KEY `fk` (`a`)", false, "", "", 0, 0, 0},
        {"CONSTRAINT `c` CHECK (`a` > 0)", false, "", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TMySQLForeignKey key;
        const QString line = QString::fromUtf8(c.Line);
        ASSERT_EQ(ParseMySQLForeignKeyLine(line, key), c.Found) << c.Line;
        // For a line that is refused just the result counts; what the key holds then is not
        // checked.
        if (!c.Found)
            continue;
        EXPECT_EQ(key.Name, QString::fromUtf8(c.Name)) << c.Line;
        EXPECT_EQ(key.ParentTable, QString::fromUtf8(c.Parent)) << c.Line;
        EXPECT_EQ(key.ChildColumns.size(), c.Columns) << c.Line;
        EXPECT_EQ(key.DeleteRule, c.Delete) << c.Line;
        EXPECT_EQ(key.UpdateRule, c.Update) << c.Line;
    }
    TMySQLForeignKey key;
    // The loop above compares just the number of columns. This checks the names and their order on
    // both sides, with a blank inside one name.
    ASSERT_TRUE(ParseMySQLForeignKeyLine(u"CONSTRAINT `k` FOREIGN KEY (`a b`, `c`) REFERENCES `p` (`x`, `y`)"_s, key));
    EXPECT_EQ(key.ChildColumns, QStringList({u"a b"_s, u"c"_s}));
    EXPECT_EQ(key.ParentColumns, QStringList({u"x"_s, u"y"_s}));
}

TEST(MySQLTableComments, TheServersOwnPartsAreLeftOut)
{
    // When the server's part stands alone nothing remains; after a comment of the user's own, the
    // "; " in front of it goes as well. A comment of blanks comes back unchanged, so there is no
    // general trimming.
    const std::pair<const char*, const char*> cases[] = {
        {"InnoDB free: 4096 kB; (`a`) REFER `db`/`p`(`x`)", ""},
        {"Customers; InnoDB free: 4096 kB", "Customers"},
        {"   ", "   "},
        {"plain", "plain"},
    };
    for (const auto& [comment, expected] : cases)
        EXPECT_EQ(TMySQLConnection::CleanTableComment(QString::fromUtf8(comment)), QString::fromUtf8(expected)) << comment;
}

TEST_F(MySQLDriver, RowStatementsQuoteReservedAndBlankNamesAndNeedAKey)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mysql5"_s);
    auto* table = model.AddNew<TCRVEntity>();
    table->SetName(u"t"_s);
    auto add = [&](const QString& Name, const QString& Type) {
        auto* attribute = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
        attribute->SetName(Name);
        attribute->GetDataType()->SetListName(Type);
        return attribute;
    };
    TCRVAttribute* order = add(u"order"_s, u"INTEGER"_s);
    TCRVAttribute* first = add(u"first name"_s, u"VARCHAR"_s);
    TCRVAttribute* plain = add(u"plain"_s, u"INTEGER"_s);
    TCRVAttribute* shape = add(u"shape"_s, u"GEOMETRY"_s);
    TMySQLQuery query(&Connection);
    // Names that MySQL would misread get backticks: "order" is a reserved word, and "first name"
    // has a blank. A plain name comes out as the model itself writes it.
    EXPECT_EQ(query.ColumnName(order), u"`order`"_s);
    EXPECT_EQ(query.ColumnName(first), u"`first name`"_s);
    EXPECT_EQ(query.ColumnName(plain), plain->GetDMLQualifiedName());
    // The columns appear in the order of the list. The geometry value is passed as text, so its
    // parameter is wrapped in a function that turns it into a shape.
    const QString insert = query.BuildInsertStatement(table, {order, first, shape});
    EXPECT_TRUE(insert.contains(u"(`order`,`first name`,"_s)) << insert.toStdString();
    EXPECT_TRUE(insert.endsWith(u",ST_GeomFromText(:shape))"_s)) << insert.toStdString();
    // The lists are the columns to set, the key columns whose old value is null, and the whole
    // key. "first name" is in the second list and gets IS NULL, since a comparison with = NULL
    // matches no row in SQL.
    const QString update = query.BuildUpdateStatement(table, {plain}, {first}, {order, first});
    EXPECT_TRUE(update.endsWith(u" WHERE `order` = :order AND `first name` IS NULL"_s)) << update.toStdString();
    // The key in the table's order, whatever order the list has.
    const QString remove = query.BuildDeleteStatement(table, {}, {plain, order});
    // The list names plain before order, but the condition starts with order, the first column of
    // the table.
    EXPECT_TRUE(remove.endsWith(u" WHERE `order` = :order AND "_s + plain->GetDMLQualifiedName() + u" = :plain"_s))
        << remove.toStdString();
    // Without a key the statement would reach every row.
    EXPECT_THROW(query.BuildUpdateStatement(table, {plain}, {}, {}), ECRVError);
    EXPECT_THROW(query.BuildDeleteStatement(table, {}, {}), ECRVError);
}

TEST_F(MySQLDriver, DroppingAnAutoIncrementKeyTakesTheCounterOffAndBack)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mysql5"_s);
    auto* table = model.AddNew<TCRVEntity>();
    table->SetName(u"t"_s);
    auto* id = static_cast<TCRVAttribute*>(table->AddChildObject(ClassOf<TCRVAttribute>(), false));
    id->SetName(u"id"_s);
    id->GetDataType()->SetListName(u"INTEGER"_s);
    id->SetPrimaryKey(true);
    auto* restructure = static_cast<TMySQLRestructure*>(Connection.Restructure.get());
    // In script mode the statements are collected in ScriptLines, so the test can read them
    // without a server.
    restructure->ScriptMode = true;
    restructure->Model = &model;
    // A key without a counter needs neither step.
    EXPECT_FALSE(restructure->BeforeDropPrimaryKey(table));
    EXPECT_FALSE(restructure->AfterAddPrimaryKey(table));
    EXPECT_TRUE(restructure->ScriptLines.join(u"\n"_s).trimmed().isEmpty())
        << restructure->ScriptLines.join(u"\n"_s).toStdString();
    // MySQL accepts an AUTO_INCREMENT column just as part of a key, so the counter has to come off
    // before the key is dropped and can return once there is a key again.
    id->GetDataType()->SetAutoNumber(true);
    EXPECT_TRUE(restructure->BeforeDropPrimaryKey(table));
    const QString before = restructure->ScriptLines.join(u"\n"_s);
    EXPECT_TRUE(before.contains(u"Remove autoinc for PK drop"_s)) << before.toStdString();
    EXPECT_TRUE(before.contains(u"MODIFY"_s)) << before.toStdString();
    EXPECT_FALSE(before.contains(u"AUTO_INCREMENT"_s)) << before.toStdString();
    // Taking the counter off is a matter of the script alone: the model's column must still have
    // its flag, because AfterAddPrimaryKey depends on it to put the counter back.
    EXPECT_TRUE(id->GetDataType()->AutoNumber);
    EXPECT_TRUE(restructure->AfterAddPrimaryKey(table));
    // Looks just at what was added after the earlier text, since before.size() is where the first
    // step ended.
    EXPECT_TRUE(restructure->ScriptLines.join(u"\n"_s).mid(before.size()).contains(u"AUTO_INCREMENT"_s))
        << restructure->ScriptLines.join(u"\n"_s).toStdString();
}

TEST_F(MySQLDriver, APortThatIsNoNumberMeansTheDefaultPort)
{
    // The whole text has to be a number once blanks around it are removed: " 3307 " gives 3307,
    // while "3307abc" is not read as far as its digits go but falls back to 3306.
    const std::pair<const char*, int> cases[] = {{"", 3306}, {"abc", 3306}, {"3307abc", 3306}, {" 3307 ", 3307}};
    for (const auto& [port, expected] : cases) {
        TMySQLConnection connection;
        connection.Parameters.SetValue(u"Host"_s, u"127.0.0.1"_s);
        connection.Parameters.SetValue(u"Port"_s, QString::fromUtf8(port));
        connection.Parameters.SetValue(u"DatabaseName"_s, u"tarvik_none"_s);
        // Whether a server answers there does not matter: the port asked for does.
        TarvikTest::ErrorMessage([&] { connection.Connect(); });
        // The native connection has to exist even when connecting failed, because it holds the
        // port that was used.
        auto* native = dynamic_cast<TDBSqlNativeConnection*>(connection.NativeConnection.get());
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->Database().port(), expected) << port;
    }
}
