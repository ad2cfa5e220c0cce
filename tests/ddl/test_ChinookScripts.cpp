#include "ddl/zDBConnection.h"
#include "ddl/zDBScript.h"
#include "ddl/zParseScript.h"

#include "model/zDefinitionFiles.h"

#include "foundation/zStringUtils.h"

#include "foundation/zCodePage.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

QString ChinookText(const QString& Name)
{
    return DecodeFileText(TarvikTest::ReadBytes(TarvikTest::FixturesDir() + S("/chinook/") + Name));
}

// The number of value rows of the file: lines that begin with blanks and "(".
int FileRowCount(const QString& Text)
{
    int rows = 0;
    for (QStringView line : QStringView(Text).split(QLatin1Char('\n')))
        rows += line.startsWith(QLatin1Char(' ')) && line.trimmed().startsWith(QLatin1Char('('));
    return rows;
}

QMap<QString, int> FirstWords(const QStringList& Statements)
{
    QMap<QString, int> words;
    for (const QString& statement : Statements)
        ++words[statement.section(QLatin1Char(' '), 0, 0).toUpper()];
    return words;
}

} // namespace

// Scripts whose literals carry no prefix: the splitter alone cuts them right.
TEST(ChinookScripts, SplitterCutsEveryStatement)
{
    struct Case
    {
        const char* File;
        int Statements;
        QMap<QString, int> Words;
    };
    const QList<Case> cases = {
        {"Chinook_Sqlite.sql", 57, {{S("DROP"), 11}, {S("CREATE"), 22}, {S("INSERT"), 24}}},
        {"Chinook_Oracle.sql",
         52,
         {{S("GRANT"), 3},
          {S("CONNECT"), 1},
          {S("CREATE"), 11},
          {S("ALTER"), 11},
          {S("INSERT"), 24},
          {S("COMMIT"), 1},
          {S("EXIT"), 1}}},
    };
    for (const Case& c : cases) {
        const QString text = ChinookText(S(c.File));
        TCRVSQLScriptParser parser;
        parser.SplitMode = smTerminator;
        parser.Parse(text);
        EXPECT_TRUE(parser.Remainder.isEmpty()) << c.File;
        EXPECT_EQ(parser.Count(), c.Statements) << c.File;
        EXPECT_EQ(FirstWords(parser.Statements), c.Words) << c.File;
        // Every value row is in one INSERT statement, literals with ";" or "--" included.
        int rows = 0;
        for (const QString& statement : parser.Statements)
            if (statement.startsWith(S("INSERT")))
                rows += int(statement.count(S("), (")) + 1);
        EXPECT_EQ(rows, FileRowCount(text)) << c.File;
        EXPECT_EQ(parser.Statements.filter(S("'Sully Erna; Tony Rombola'")).size(), 1) << c.File;
    }
}

// The system's way of reading a script: comments out, literals into the string table, then the
// target's terminator. Every statement of every Chinook script comes out, the last one too.
TEST(ChinookScripts, ScriptObjectPreparesEveryScript)
{
    struct Case
    {
        const char* File;
        const char* Target;
        int Statements;       // each on its own
        int JoinedStatements; // continuations joined to the CREATE, ALTER or DROP before them
    };
    const Case cases[] = {
        {"Chinook_Sqlite.sql", "sqlite", 57, 33}, {"Chinook_PostgreSql.sql", "postgresql9", 60, 35},
        {"Chinook_MySql.sql", "mysql5", 60, 35},  {"Chinook_Oracle.sql", "oracle11", 52, 23},
        {"Chinook_Db2.sql", "db2udb8", 57, 33},   {"Chinook_SqlServer.sql", "mssqlserver2008", 37, 35},
    };
    SetDefinitionsFolder(TarvikTest::SourceDir() + S("/definitions"));
    for (const Case& c : cases) {
        const QString text = ChinookText(S(c.File));
        TDBConnection connection;
        connection.SetDBID(S(c.Target));
        for (bool join : {false, true}) {
            std::unique_ptr<TDBScript> script = connection.CreateScript();
            script->JoinContinuations = join;
            script->SourceLines = TextToStringList(text);
            script->Prepare();
            EXPECT_EQ(int(script->StatementList.size()), join ? c.JoinedStatements : c.Statements) << c.File;
            QStringList statements;
            for (const auto& statement : script->StatementList)
                statements.append(statement->SQL);
            int rows = 0;
            for (const QString& statement : statements)
                rows += int(statement.count(S("), (")) + statement.count(S("),\r\n    (")));
            const int inserts = int(statements.join(CRLF).count(S("INSERT INTO")));
            EXPECT_EQ(rows + inserts, FileRowCount(text)) << c.File;
            EXPECT_TRUE(script->StringTable.contains(S("'Sully Erna; Tony Rombola'"))) << c.File;
            EXPECT_TRUE(script->StringTable.contains(S("'Quanta Gente Veio ver--Bônus De Carnaval'")))
                << c.File;
        }
    }
    SetDefinitionsFolder(QString());
}
