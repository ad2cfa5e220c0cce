/*
 * Checks the steps that tidy a model after a script or database has been imported. The first tests
 * build small models by hand, run one fix-up on each and compare code texts, column defaults,
 * indexes or the order of objects. The last one imports whole fixtures twice, once inside
 * ImportFixUpsReference::ThroughXML and once directly, and expects the same outcome both times.
 * Tests that choose a target database point the definitions folder at the source tree before they
 * do so.
 */
#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"

#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include "tests/reveng/ImportFixUpsReference.h"
#include "tests/reveng/SQLiteImport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ImportFixUps, HeadsOfCodeTakeTheirPlaceholders)
{
    TCRVDataDictionary model;
    auto* view = model.AddNew<TCRVView>();
    view->SetName(u"monthly"_s);
    // The name is found whatever its case, "monthly" against MONTHLY, and the schema in front of
    // it goes too: the whole of SALES.MONTHLY becomes one placeholder.
    EXPECT_EQ(ParameterizeViewHead(view, u"create or replace view SALES.MONTHLY as select 1"_s),
              u"create or replace view %viewname% as select 1"_s);
    auto* procedure = model.AddNew<TCRVProcedure>();
    procedure->SetName(u"P1"_s);
    // The parameter list is no part of the name.
    EXPECT_EQ(ParameterizeProcedureHead(procedure, u"CREATE PROCEDURE p1(a INT) AS x"_s),
              u"CREATE PROCEDURE %procname%(a INT) AS x"_s);
    auto* trigger = model.AddNew<TCRVTrigger>();
    trigger->SetName(u"TR_A"_s);
    // The code creates TR_B while the object is called TR_A, so the head must come back unchanged.
    // A placeholder here would rename the trigger when the code is written out again.
    EXPECT_EQ(ParameterizeTriggerHead(trigger, u"CREATE TRIGGER TR_B FOR t"_s),
              u"CREATE TRIGGER TR_B FOR t"_s);
    // Quotes around both parts do not hide the name: "dbo"."TR_A" is replaced as a whole, so no
    // quote or schema is left beside the placeholder.
    EXPECT_EQ(ParameterizeTriggerHead(trigger, u"CREATE TRIGGER \"dbo\".\"TR_A\" FOR t"_s),
              u"CREATE TRIGGER %triggername% FOR t"_s);
}

TEST(ImportFixUps, NormalizeImportedCodeTrimsTerminatorsTypesAndDefaults)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    struct Case
    {
        const char* Target;
        const char* Code;
        const char* Expected;
    };
    const Case cases[] = {
        {"postgresql9", "  CREATE VIEW v AS SELECT 1;  \r\n", "CREATE VIEW %viewname% AS SELECT 1"},
        // A two-character terminator stands for GO; the line break before it stays.
        {"mssqlserver2008", "CREATE VIEW v AS SELECT 1\r\nGO", "CREATE VIEW %viewname% AS SELECT 1\r\n"},
    };
    for (const Case& c : cases) {
        TCRVDataDictionary model;
        model.SetTargetDBMS(QString::fromUtf8(c.Target));
        // Just the SQL Server case sets a terminator of its own; the PostgreSQL case runs with
        // what its definitions give and must lose a semicolon as well as the blanks around the
        // code.
        if (model.GetDBID() == u"mssqlserver2008"_s)
            model.DatabaseSettings->TERMINATOR = u"#13#10GO"_s;
        auto* view = model.AddNew<TCRVView>();
        view->SetName(u"v"_s);
        view->Code = QString::fromUtf8(c.Code);
        TCRVSettingsList options;
        NormalizeImportedCode(&model, options);
        EXPECT_EQ(view->Code, QString::fromUtf8(c.Expected)) << c.Target;
        // With this option the name stays in the code. The text is set afresh first, because the
        // earlier pass has already put a placeholder into it and would leave nothing to tell the
        // two results apart.
        options.SetValue(u"DoNotReplaceNamesByParams"_s, u"1"_s);
        view->Code = u"CREATE VIEW v AS SELECT 1"_s;
        NormalizeImportedCode(&model, options);
        EXPECT_EQ(view->Code, u"CREATE VIEW v AS SELECT 1"_s) << c.Target;
    }

    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* entity = model.AddNew<TCRVEntity>();
    // Adds one more column to the same entity, so a single normalizing pass below handles the four
    // defaults together. The default is stored as given here, quotes included.
    const auto column = [&](const QString& Type, const QString& Length, const QString& Default) {
        auto* a = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        a->GetDataType()->SetListName(Type);
        a->GetDataType()->SetLength(Length);
        a->SetDefaultValue(Default);
        return a;
    };
    // The quotes around a text default are taken off: 'abc' is kept as abc, and the length 10 of
    // the CHAR stays.
    TCRVAttribute* quoted = column(u"CHAR"_s, u"10"_s, u"'abc'"_s);
    // Two quotes with nothing between them are left alone. Stripped, they would be an empty
    // string, which is what a column without a default has.
    TCRVAttribute* empty = column(u"VARCHAR"_s, u"5"_s, u"''"_s);
    // A single quote encloses nothing and is dropped, which leaves no default at all.
    TCRVAttribute* lone = column(u"INTEGER"_s, u"10"_s, u"'"_s);
    TCRVAttribute* blanks = column(u"VARCHAR"_s, u"5"_s, u"   "_s);
    NormalizeImportedCode(&model, TCRVSettingsList());
    EXPECT_EQ(quoted->GetDefaultValue(), u"abc"_s);
    EXPECT_EQ(quoted->GetDataType()->Length, u"10"_s);
    EXPECT_EQ(empty->GetDefaultValue(), u"''"_s);
    EXPECT_EQ(lone->GetDefaultValue(), QString());
    // INTEGER takes no length.
    EXPECT_EQ(lone->GetDataType()->Length, u"0"_s);
    // A default of blanks alone gains quotes instead of losing them, so three blanks stay visible
    // as a value. The quote comes from the model's settings and is not written into the test.
    EXPECT_EQ(blanks->GetDefaultValue(),
              model.DatabaseSettings->QUOTE + u"   "_s + model.DatabaseSettings->QUOTE);
}

TEST(ImportFixUps, KeyIndexesGoOnlyWhenTheirOptionIsZero)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* entity = model.AddNew<TCRVEntity>();
    // b is added before a, so the order of the attributes is b, a. The names of the variables run
    // the other way on purpose of the check below.
    auto* b = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    auto* a = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    // The key is marked on a first and then on b, the reverse of the attribute order, so the sort
    // has something to change.
    a->SetPrimaryKey(true);
    b->SetPrimaryKey(true);
    auto* index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    // A unique index on the key, in the key's order once that is sorted.
    index->IndexType = u"UNIQUE"_s;
    index->AddColumn(b, QString());
    index->AddColumn(a, QString());
    // The key follows the order of the attributes.
    SortImportedPrimaryKeys(&model);
    QList<TCRVAttribute*> key;
    entity->GetPrimaryKeyAttributes(key);
    EXPECT_EQ(key, (QList<TCRVAttribute*>{b, a}));
    // Without the option the index stays, so a missing value does not count as zero. The same
    // model is then used again with "0", and just that second call may remove the index.
    TCRVSettingsList options;
    RemoveKeyIndexesAfterImport(&model, options);
    EXPECT_EQ(entity->Indexes.Count(), 1);
    options.SetValue(u"RevEngIndexesOnPK"_s, u"0"_s);
    RemoveKeyIndexesAfterImport(&model, options);
    EXPECT_EQ(entity->Indexes.Count(), 0);
}

// A routine comes after the routines its code calls, so a body checked when it is created finds
// them; the others keep the order they were read in, and a cycle stays as read.
TEST(ImportFixUps, RoutinesFollowTheRoutinesTheyCall)
{
    TCRVDataDictionary model;
    // The code carries %procname% in place of the routine's own name, as it does after
    // normalizing. The names of the routines it calls stand in the body as plain text, and the
    // order has to be found from them.
    const auto add = [&](const char* Name, const char* Code) {
        auto* procedure = model.AddNew<TCRVProcedure>();
        procedure->SetName(QString::fromUtf8(Name));
        procedure->Code = QString::fromUtf8(Code);
    };
    add("add_two",
        "CREATE FUNCTION %procname%(x int) RETURNS int LANGUAGE sql AS 'SELECT add_one(add_one(x))'");
    add("total", "CREATE AGGREGATE %procname%(int) (SFUNC = public.sum_state, STYPE = int)");
    add("add_one", "CREATE FUNCTION %procname%(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 1'");
    add("sum_state", "CREATE FUNCTION %procname%(a int, b int) RETURNS int LANGUAGE sql AS 'SELECT a + b'");
    add("ping", "CREATE FUNCTION %procname%() RETURNS int LANGUAGE sql AS 'SELECT pong()'");
    add("pong", "CREATE FUNCTION %procname%() RETURNS int LANGUAGE sql AS 'SELECT ping()'");
    SortImportedCodeObjects(&model);
    QList<TCRVProcedure*> procedures;
    model.GetProcedures(procedures);
    QStringList names;
    for (TCRVProcedure* procedure : procedures)
        names << procedure->GetName();
    // add_two was read first but calls add_one, so add_one moves ahead of it. total names
    // public.sum_state, which shows that a schema in front does not hide a call, and sum_state
    // comes before it. ping and pong call each other; pong is expected first, and the sort has to
    // end in spite of the circle.
    EXPECT_EQ(names.join(u","_s), u"add_one,add_two,sum_state,total,pong,ping"_s);
    // A view over a view comes after it.
    for (const char* name : {"big_orders", "orders_of_customers"}) {
        auto* view = model.AddNew<TCRVView>();
        view->SetName(QString::fromUtf8(name));
        // Comparing with a QByteArray compares the characters; two plain char pointers would
        // compare addresses. big_orders is added first though it reads from orders_of_customers,
        // so the order has to change.
        view->Code = name == QByteArray("big_orders")
                         ? u"CREATE VIEW %viewname% AS SELECT * FROM orders_of_customers WHERE total > 100"_s
                         : u"CREATE VIEW %viewname% AS SELECT * FROM orders"_s;
    }
    // The routines sorted above are still in the model, so this call works on a model that holds
    // both kinds of code object.
    SortImportedCodeObjects(&model);
    QList<TCRVView*> views;
    model.GetViews(views);
    // Must stop the test on failure, since the next line takes the first element.
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->GetName(), u"orders_of_customers"_s);
}

// The identifiers and links of an import are settled object by object; the model, the project
// saved and the create script are those that writing the whole model to XML and reading it back
// gave.
TEST(ImportFixUps, SettlingObjectByObjectGivesWhatTheWholeRoundTripGave)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    // File is null for the one case whose script is generated below.
    struct Case
    {
        const char* Target;
        const char* File; // under the fixtures; a .sqlite file is imported as a database
    };
    const Case cases[] = {
        {"sqlite", "dumps/sqlite.sql"},
        {"sqlite", "dumps/sqlite.dump.sql"},
        {"postgresql9", "dumps/postgresql.sql"},
        {"postgresql9", "dumps/postgresql-live.sql"},
        {"postgresql9", "dumps/postgresql.dump.sql"},
        {"mysql5", "dumps/mariadb.sql"},
        {"mysql5", "dumps/mariadb-live.sql"},
        {"mysql5", "dumps/mariadb.dump.sql"},
        {"firebird15", "dumps/firebird.sql"},
        {"db2udb8", "scripts/db2-shop.sql"},
        {"oracle11", "scripts/oracle-shop.sql"},
        {"mssqlserver2008", "scripts/sqlserver-shop.sql"},
        {"sqlite", "chinook/Chinook_Sqlite.sql"},
        {"postgresql9", "chinook/Chinook_PostgreSql.sql"},
        {"mysql5", "chinook/Chinook_MySql.sql"},
        {"oracle11", "chinook/Chinook_Oracle.sql"},
        {"db2udb8", "chinook/Chinook_Db2.sql"},
        {"mssqlserver2008", "chinook/Chinook_SqlServer.sql"},
        {"sqlite", "chinook/Chinook_Sqlite.sqlite"},
        // Texts with markup characters, blanks and line breaks at their ends and inside,
        // non-ASCII letters, empty and absent defaults and checks.
        {"postgresql9", "scripts/settle-edges.sql"},
        {"mysql5", "scripts/settle-edges-mysql.sql"},
        {"sqlite", "scripts/settle-edges.sql"},
        // More tables and foreign keys than the settle takes in one batch.
        {"postgresql9", nullptr},
    };
    QString many;
    // Table t5 gets varchar(15), from 10 + 5 % 7, a key "up" to t2, from 5 / 2, and a key "prev"
    // to t4. t0 has no key, and t1 has just "up", because both of its keys would lead to t0. That
    // makes 259 + 258 = 517 foreign keys over 260 tables.
    for (int i = 0; i < 260; ++i) {
        const QString table = u"t%1"_s.arg(i);
        many +=
            u"CREATE TABLE %1 (id integer PRIMARY KEY, name varchar(%2) NOT NULL DEFAULT 'n%1'"_s.arg(table)
                .arg(10 + i % 7);
        if (i > 0)
            many += u", up integer REFERENCES t%1 (id)"_s.arg(i / 2);
        if (i > 1)
            many += u", prev integer REFERENCES t%1 (id)"_s.arg(i - 1);
        many += u");\n"_s;
    }
    const QString manyFile = TarvikTest::NewTempDir() + u"/many.sql"_s;
    TarvikTest::WriteBytes(manyFile, many.toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "many.sql");
        const QString fixture =
            c.File ? TarvikTest::FixturesDir() + u"/"_s + QString::fromUtf8(c.File) : manyFile;
        // Both runs go through this one function, each with a new model, so the surrounding
        // ThroughXML call is the only difference between them.
        const auto import = [&] {
            auto model = std::make_unique<TCRVDataDictionary>();
            QStringList log;
            if (fixture.endsWith(u".sqlite"_s)) {
                // A database fixture is copied to a new folder and opened there, so the import
                // works on a file of its own. The case's Target is not read in this branch.
                const QString file = TarvikTest::NewTempDir() + u"/db.sqlite"_s;
                TarvikTest::WriteBytes(file, TarvikTest::ReadBytes(fixture));
                ImportSQLiteDatabase(*model, file, log);
            } else {
                model->SetTargetDBMS(QString::fromUtf8(c.Target));
                ImportSQLFileIntoModel(model.get(), nullptr, fixture, nullptr, &log);
            }
            return model;
        };
        std::unique_ptr<TCRVDataDictionary> reference;
        // The import has to run inside the call, not before it, for the reference way of settling
        // to apply to it.
        ImportFixUpsReference::ThroughXML([&] { reference = import(); });
        const std::unique_ptr<TCRVDataDictionary> settled = import();
        // Equal last identifiers show that both ways handed out numbers up to the same point,
        // which a comparison of names alone would miss.
        EXPECT_EQ(settled->LastID, reference->LastID);
        const QString expected = ImportFixUpsReference::Outcome(*reference);
        // Two failed imports could give equal but nearly empty outcomes; this keeps such a pair
        // from passing.
        EXPECT_GT(expected.size(), 1000);
        // 260 tables and 517 relationships make 777 objects, just above the limit of 770, so an
        // import that lost more than a few of them is noticed.
        if (!c.File)
            EXPECT_GT(settled->Count(), 3 * 260 - 10);
        EXPECT_EQ(ImportFixUpsReference::Outcome(*settled).toStdString(), expected.toStdString());
    }
}
