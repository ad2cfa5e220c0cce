#include "ddl/zDBConnection.h"
#include "ddl/zDBScript.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zStringUtils.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QStringList Statements(const TDBScript& Script)
{
    QStringList list;
    for (const auto& statement : Script.StatementList)
        list.append(statement->SQL);
    return list;
}

// A script on a connection of the shipped target Id.
class ScriptOnTarget
{
public:
    explicit ScriptOnTarget(const QString& Id)
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
        Connection.SetDBID(Id);
        Script = Connection.CreateScript();
    }
    ~ScriptOnTarget() { SetDefinitionsFolder(QString()); }

    QStringList Prepare(const QString& Text)
    {
        Script->SourceLines = TextToStringList(Text);
        Script->Prepare();
        return Statements(*Script);
    }

    TDBConnection Connection;
    std::unique_ptr<TDBScript> Script;
};

} // namespace

TEST(Script, LiteralsGoIntoTheStringTable)
{
    QStringList table;
    EXPECT_EQ(TDBScript::AddToStringTable(S("a\r\nb"), 0, table), 0);
    EXPECT_EQ(TDBScript::AddToStringTable(S("x"), 1, table), 1);
    EXPECT_EQ(TDBScript::AddToStringTable(S("y"), 2, table), 2);
    EXPECT_EQ(TDBScript::AddToStringTable(S("z"), 7, table), 0);
    EXPECT_EQ(table, QStringList({S("'a#13#10b'"), S("\"x\""), S("[y]")}));

    ScriptOnTarget on(S("sqlite"));
    EXPECT_EQ(on.Prepare(S("INSERT INTO t VALUES ('a;b', \"c;d\", [e;f]);\r\nSELECT\t'two\r\nlines';")),
              QStringList({S("INSERT INTO t VALUES (%s0%, %s2%, %s3%);\r\nSELECT %s1%")}));
    EXPECT_EQ(on.Script->StringTable,
              QStringList({S("'a;b'"), S("'two#13#10lines'"), S("\"c;d\""), S("[e;f]")}));
}

TEST(Script, OpenDelimitersLeaveTheLiteralsAfterThem)
{
    ScriptOnTarget on(S("sqlite"));
    const struct
    {
        const char* Text;
        QStringList Statements;
        QStringList Table;
    } cases[] = {
        // No bracket closes: each stays, the literals after them still go into the table.
        {"SELECT [a, [b, 'c;d';\r\nSELECT \"e\", [f",
         {S("SELECT [a, [b, %s0%;\r\nSELECT %s1%, [f")},
         {S("'c;d'"), S("\"e\"")}},
        // Doubled closes stay inside, up to the first single one.
        {"SELECT [x]]y], [p]]]], [q];", {S("SELECT %s0%, %s1%")}, {S("[x]]y]"), S("[p]]]], [q]")}},
        {"SELECT [o]], [x]", {S("SELECT %s0%")}, {S("[o]], [x]")}},
        // The first quote finds no single close; the second one does.
        {"SELECT \"\"\", 'b'", {S("SELECT \"%s1%, %s0%\r\n\"")}, {S("'b'"), S("\"\"")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(on.Prepare(S(c.Text)), c.Statements) << c.Text;
        EXPECT_EQ(on.Script->StringTable, c.Table) << c.Text;
    }
}

TEST(Script, ContinuationsJoinTheStatementBefore)
{
    ScriptOnTarget on(S("sqlite"));
    const QString text = S("CREATE TABLE T1 (A INT);\r\nINSERT INTO T1 VALUES (1);\r\n"
                           "-- a comment; with a terminator\r\n"
                           "/* and another; */ DROP TABLE T1;\r\nGRANT x");
    EXPECT_EQ(on.Prepare(text), QStringList({S("CREATE TABLE T1 (A INT);\r\nINSERT INTO T1 VALUES (1)"),
                                             S("DROP TABLE T1;\r\nGRANT x")}));
    on.Script->JoinContinuations = false;
    // The last statement needs no terminator.
    EXPECT_EQ(on.Prepare(text), QStringList({S("CREATE TABLE T1 (A INT)"), S("INSERT INTO T1 VALUES (1)"),
                                             S("DROP TABLE T1"), S("GRANT x")}));
}

TEST(Script, PrepareReportsItsSteps)
{
    ScriptOnTarget on(S("sqlite"));
    QStringList log;
    on.Script->OnLog = [&](TDBScript* Sender, TCRVMessageKind Kind, const QString& Text) {
        EXPECT_EQ(Sender, on.Script.get());
        EXPECT_EQ(Kind, mkInfo);
        log.append(Text);
    };
    // An unbalanced quote leaves the rest of the text as it is.
    EXPECT_EQ(on.Prepare(S("SELECT 'open; SELECT 2")), QStringList({S("SELECT 'open; SELECT 2\r\n'")}));
    EXPECT_EQ(log,
              QStringList({S("Start prepare."), S("Preparing the SQL script."), S("Building strings table."),
                           S("End prepare."), S("Start parsing."), S("End parsing.")}));
}

TEST(Script, TerminatorOfTheTarget)
{
    // "GO" ends a statement in any case; only the blanks before it in its own spelling go.
    ScriptOnTarget server(S("mssqlserver2008"));
    EXPECT_EQ(
        server.Prepare(S("CREATE TABLE a (x INT);\r\nGO\r\nCREATE VIEW v AS SELECT 'go' AS g\r\ngo\r\n")),
        QStringList({S("CREATE TABLE a (x INT);"), S("CREATE VIEW v AS SELECT %s0% AS g\r\n")}));
    ScriptOnTarget firebird(S("firebird15"));
    EXPECT_EQ(firebird.Prepare(S("SET TERM ^ ;\r\nCREATE PROCEDURE p AS BEGIN x = 1; END^\r\nSET TERM ; ^\r\n"
                                 "DROP PROCEDURE p;")),
              QStringList({S("CREATE PROCEDURE p AS BEGIN x = 1; END"), S("DROP PROCEDURE p")}));
}
