// Names and texts that hold quotes, comment marks, terminators, placeholders and other SQL: the
// generated scripts run on the real systems make exactly those tables and columns, and nothing
// else runs (a table made before survives the create and the drop script).

#include "ddl/zGenerateDatabase.h"

#include "foundation/zGlobals.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zDefinitionFiles.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlRunResult;
using TarvikTest::SqlSystem;

namespace {

struct THostileTarget
{
    SqlSystem System;
    const char* Target;
};

// Each name is a table and a column of it.
const QStringList& HostileNameList()
{
    static const QStringList names = {u"q'uote"_s,
                                      u"dq\"uote"_s,
                                      u"t */ DROP TABLE victim; /*"_s,
                                      u"dash -- x"_s,
                                      u"semi;colon"_s,
                                      u"pct%terminator%x"_s,
                                      u"nl#13#10x"_s,
                                      u"br<#z#>"_s,
                                      u"select"_s,
                                      u"Größe"_s,
                                      u"1st"_s,
                                      u"back`tick"_s,
                                      u"br[ack]et"_s,
                                      u"x.y"_s};
    return names;
}

QString Text(const QString& File)
{
    return QString::fromUtf8(TarvikTest::ReadBytes(File));
}

class HostileNames : public ::testing::TestWithParam<THostileTarget>
{
protected:
    void SetUp() override
    {
        const QString reason = TarvikTest::SqlSystemUnavailableReason(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        InstallImportCore();
        m_Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Folder = m_Folders->Folder;
        Calls.ShowErrorMessage = [this](const QString& Message) { Errors.append(Message); };
    }
    void TearDown() override
    {
        m_Folders.reset();
        SetDefinitionsFolder(QString());
    }

    // The system's own name for a name the model gives.
    QString Catalogued(const QString& Name) const
    {
        // Firebird 1.5's definition writes names in upper case, PostgreSQL's in lower case.
        if (GetParam().System == SqlSystem::Firebird)
            return Name.toUpper();
        return GetParam().System == SqlSystem::PostgreSQL ? Name.toLower() : Name;
    }

    QStringList Tables(const ScratchDatabase& Db) const
    {
        switch (Db.System()) {
        case SqlSystem::SQLite:
            return Db.Query(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1"_s);
        case SqlSystem::PostgreSQL:
            return Db.Query(u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            u"WHERE n.nspname = 'public' AND c.relkind = 'r' ORDER BY 1"_s);
        case SqlSystem::MariaDB:
            return Db.Query(u"SELECT table_name FROM information_schema.tables WHERE table_schema = "
                            u"DATABASE() ORDER BY 1"_s);
        case SqlSystem::Firebird:
            return Db.Query(u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                            u"ORDER BY 1"_s);
        }
        return {};
    }

    // A name in the system's delimiters.
    QString Quoted(const QString& Name) const
    {
        if (GetParam().System == SqlSystem::MariaDB)
            return u'`' + QString(Name).replace(u'`', u"``"_s) + u'`';
        return u'"' + QString(Name).replace(u'"', u"\"\""_s) + u'"';
    }

    // "table|comment" and "table.column|comment", where the target writes comments.
    QStringList Comments(const ScratchDatabase& Db) const
    {
        switch (Db.System()) {
        case SqlSystem::PostgreSQL:
            return Db.Query(u"SELECT c.relname || coalesce('.' || a.attname, '') || '|' || d.description FROM "
                            u"pg_description d JOIN pg_class c ON c.oid = d.objoid JOIN pg_namespace n ON n.oid = "
                            u"c.relnamespace LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = "
                            u"d.objsubid AND d.objsubid > 0 WHERE n.nspname = 'public' AND c.relkind = 'r' "
                            u"ORDER BY 1"_s);
        case SqlSystem::MariaDB:
            return Db.Query(u"SELECT * FROM (SELECT concat(table_name, '|', table_comment) FROM "
                            u"information_schema.tables WHERE table_schema = DATABASE() AND table_comment <> '' "
                            u"UNION ALL SELECT concat(table_name, '.', column_name, '|', column_comment) FROM "
                            u"information_schema.columns WHERE table_schema = DATABASE() AND column_comment <> "
                            u"'') c ORDER BY 1"_s);
        default:
            return {};
        }
    }

    QString Folder;
    TGenerateDatabaseCalls Calls;
    QStringList Errors;

private:
    std::unique_ptr<GenerateTest::TGenerationFolders> m_Folders;
};

} // namespace

TEST_P(HostileNames, TheScriptsMakeExactlyTheNamedTablesAndRunNothingElse)
{
    TCRVProjectPtr owner(new TCRVProject());
    TCRVProject& project = *owner;
    TCRVDataDictionary& model = *project.DataDictionary;
    model.SetTargetDBMS(QString::fromLatin1(GetParam().Target));
    const bool serverObjects = GetParam().System == SqlSystem::PostgreSQL || GetParam().System == SqlSystem::Firebird;
    TCRVDomain* domain = nullptr;
    if (serverObjects) {
        domain = GenerateTest::AddObject<TCRVDomain>(model, u"d\"om */ %terminator% x"_s);
        domain->DataType->SetListName(u"INTEGER"_s);
    }
    QStringList expected;
    for (const QString& name : HostileNameList()) {
        TCRVEntity* table = GenerateTest::AddEntity(model, name);
        table->Comment = name;
        TCRVAttribute* column = GenerateTest::AddAttribute(table, name, true);
        column->GetDataType()->SetListName(u"INTEGER"_s);
        column->Comment = name;
        column->SetCheckValue(u"VALUE >= 0"_s);
        // Short names: Firebird 1.5 takes 31 characters.
        column->CheckRule->SetNameTemplate(u"CC_"_s + QString::number(expected.size()));
        // A double-quoted name in a check is the column, not a text.
        TCRVConstraint* check = table->AddConstraintOfType(ctCheck, clTable);
        check->Value = u'"' + QString(Catalogued(name)).replace(u'"', u"\"\""_s) + u"\" < 1000"_s;
        if (domain) {
            TCRVAttribute* typed = GenerateTest::AddAttribute(table, u"v"_s);
            typed->SetDomainID(domain->ID());
        }
        expected.append(Catalogued(name));
    }
    model.SelectAllObjectsDeep();
    project.SetFileName(Folder + u"hostile.tvk"_s);
    project.SetProjectName(u"p */ DROP TABLE victim; /*"_s);
    project.SetAuthor(u"a\r\nDROP TABLE victim;"_s);
    project.Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
    project.Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
    const QString error = TarvikTest::ErrorMessage([&] { GenerateDatabase(&project, true, Calls); });
    ASSERT_EQ(error, QString());
    ASSERT_EQ(Errors, QStringList());

    ScratchDatabase db(GetParam().System);
    ASSERT_TRUE(db.RunScript(u"CREATE TABLE victim (id INTEGER);\n"_s).Ok());
    const QString victim = Catalogued(u"victim"_s);
    const SqlRunResult created = db.RunScriptFile(Folder + u"create.sql"_s);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << Text(Folder + u"create.sql"_s).toStdString();
    QStringList all = expected + QStringList{victim};
    all.sort();
    QStringList tables = Tables(db);
    tables.sort();
    EXPECT_EQ(tables, all) << Text(Folder + u"create.sql"_s).toStdString();
    // The checks hold: the names in them are the columns.
    for (const QString& name : {HostileNameList().at(2), HostileNameList().at(1)}) {
        const QString table = Quoted(Catalogued(name));
        EXPECT_TRUE(db.RunScript(u"INSERT INTO "_s + table + u" ("_s + table + u") VALUES (5);\n"_s).Ok());
        EXPECT_FALSE(db.RunScript(u"INSERT INTO "_s + table + u" ("_s + table + u") VALUES (-5);\n"_s).Ok());
        EXPECT_FALSE(db.RunScript(u"INSERT INTO "_s + table + u" ("_s + table + u") VALUES (5000);\n"_s).Ok());
    }
    // Sorted here: the systems' collations differ.
    QStringList comments = Comments(db);
    comments.sort();
    if (!comments.isEmpty()) {
        QStringList expectedComments;
        for (const QString& name : HostileNameList())
            expectedComments += {Catalogued(name) + u'|' + name, Catalogued(name) + u'.' + Catalogued(name) + u'|' + name};
        expectedComments.sort();
        EXPECT_EQ(comments.join(u'\n').toStdString(), expectedComments.join(u'\n').toStdString());
    }
    const SqlRunResult dropped = db.RunScriptFile(Folder + u"drop.sql"_s);
    ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString() << Text(Folder + u"drop.sql"_s).toStdString();
    EXPECT_EQ(Tables(db), QStringList{victim}) << Text(Folder + u"drop.sql"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, HostileNames,
                         ::testing::Values(THostileTarget{SqlSystem::SQLite, "sqlite"},
                                           THostileTarget{SqlSystem::PostgreSQL, "postgresql9"},
                                           THostileTarget{SqlSystem::MariaDB, "mysql5"},
                                           THostileTarget{SqlSystem::Firebird, "firebird15"}),
                         [](const ::testing::TestParamInfo<THostileTarget>& Info) {
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target;
                         });
