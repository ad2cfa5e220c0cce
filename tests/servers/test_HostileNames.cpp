// Names and texts that hold quotes, comment marks, terminators, placeholders and other SQL: the
// generated scripts run on the real systems make exactly those tables and columns, and nothing
// else runs (a table made before survives the create and the drop script). Names the system
// takes for one are refused before a script is written.

#include "foundation/zGlobals.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "projects/zProjectSettings.h"

#include "tests/ddl/HostileModel.h"
#include "tests/support/SqlServers.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlRunResult;
using TarvikTest::SqlSystem;

namespace {

struct TPair
{
    QString Table;
    QString Other;
    bool View;
    // Per system: true where the system takes the two names for one.
    QList<SqlSystem> OneOn;
};

struct THostileTarget
{
    SqlSystem System;
    const char* Target;
};

class HostileNames : public ::testing::TestWithParam<THostileTarget>
{
protected:
    void SetUp() override
    {
        const QString reason = TarvikTest::SqlSystemUnavailableReason(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Run = std::make_unique<HostileTest::TGenerationRun>();
    }
    void TearDown() override
    {
        Run.reset();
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

    // The rows of the query each system has for a kind of object; none where it has none.
    static QStringList QueryOf(const ScratchDatabase& Db, const QMap<SqlSystem, QString>& Queries)
    {
        const QString query = Queries.value(Db.System());
        return query.isEmpty() ? QStringList() : Db.Query(query);
    }

    // The tables, or with Views the views, of the database: each query takes the word that
    // picks the kind.
    QStringList Relations(const ScratchDatabase& Db, bool Views) const
    {
        struct TKindQuery
        {
            QString Query, Table, View;
        };
        static const QMap<SqlSystem, TKindQuery> queries = {
            {SqlSystem::SQLite,
             {u"SELECT name FROM sqlite_master WHERE type = '%1' ORDER BY 1"_s, u"table"_s, u"view"_s}},
            {SqlSystem::PostgreSQL,
             {u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
              u"'public' AND c.relkind = '%1' ORDER BY 1"_s,
              u"r"_s, u"v"_s}},
            {SqlSystem::MariaDB,
             {u"SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() AND table_type "
              u"= '%1' ORDER BY 1"_s,
              u"BASE TABLE"_s, u"VIEW"_s}},
            {SqlSystem::Firebird,
             {u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS "
              u"%1 ORDER BY 1"_s,
              u"NULL"_s, u"NOT NULL"_s}}};
        const TKindQuery& q = queries[Db.System()];
        return Db.Query(q.Query.arg(Views ? q.View : q.Table));
    }
    QStringList Tables(const ScratchDatabase& Db) const { return Relations(Db, false); }
    QStringList Views(const ScratchDatabase& Db) const { return Relations(Db, true); }

    QStringList Sequences(const ScratchDatabase& Db) const
    {
        static const QMap<SqlSystem, QString> queries = {
            {SqlSystem::PostgreSQL, u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                    u"c.relnamespace WHERE n.nspname = 'public' AND c.relkind = 'S' ORDER BY 1"_s},
            {SqlSystem::Firebird, u"SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                                  u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"_s}};
        return QueryOf(Db, queries);
    }

    static inline const QString ViewName = u"v'w */ %terminator% x"_s;
    static inline const QString SequenceName = u"s'q */ %terminator% x"_s;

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
        static const QMap<SqlSystem, QString> queries = {
            {SqlSystem::PostgreSQL,
             u"SELECT c.relname || coalesce('.' || a.attname, '') || '|' || d.description FROM pg_description d "
             u"JOIN pg_class c ON c.oid = d.objoid JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN "
             u"pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.objsubid AND d.objsubid > 0 WHERE "
             u"n.nspname = 'public' AND c.relkind = 'r' ORDER BY 1"_s},
            {SqlSystem::MariaDB,
             u"SELECT * FROM (SELECT concat(table_name, '|', table_comment) FROM information_schema.tables WHERE "
             u"table_schema = DATABASE() AND table_type = 'BASE TABLE' AND table_comment <> '' UNION ALL SELECT "
             u"concat(c.table_name, '.', c.column_name, '|', c.column_comment) FROM information_schema.columns c "
             u"JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = "
             u"c.table_name WHERE c.table_schema = DATABASE() AND t.table_type = 'BASE TABLE' AND "
             u"c.column_comment <> '') c ORDER BY 1"_s}};
        return QueryOf(Db, queries);
    }

    // A project holding a table named Table, a table or a view named Other, or both.
    TCRVProjectPtr NewProject(const QString& Table, const QString& Other, bool View) const
    {
        TCRVProjectPtr project(new TCRVProject());
        TCRVDataDictionary& model = *project->DataDictionary;
        model.SetTargetDBMS(QString::fromLatin1(GetParam().Target));
        // A key and a foreign key to itself: their names come from the table's and must stay
        // apart as the table names do.
        const auto addTable = [&](const QString& Name) {
            TCRVEntity* table = GenerateTest::AddEntity(model, Name);
            TCRVAttribute* column = GenerateTest::AddAttribute(table, u"id"_s);
            column->GetDataType()->SetListName(u"INTEGER"_s);
            column->SetPrimaryKey(true);
            table->PKConstraint->SetNameTemplate(u"PK_%table%"_s);
            auto* relationship = model.AddNew<TCRVRelationship>();
            relationship->SetNameTemplate(u"%parent%_%child%"_s);
            relationship->RelationshipType = rtNonIdentifying;
            relationship->SetParentObjectID(table->ID());
            relationship->SetChildObjectID(table->ID());
            relationship->AddMissingForeignKeys();
            relationship->FKConstraint->SetNameTemplate(u"%relname%"_s);
        };
        if (!Table.isEmpty())
            addTable(Table);
        if (!Other.isEmpty() && !View)
            addTable(Other);
        if (!Other.isEmpty() && View) {
            auto* view = GenerateTest::AddObject<TCRVView>(model, Other);
            view->Code = u"CREATE VIEW %viewname% AS SELECT 1 AS a"_s;
            if (GetParam().System == SqlSystem::Firebird)
                view->Code += u" FROM RDB$DATABASE"_s;
        }
        model.SelectAllObjectsDeep();
        project->SetFileName(Run->Folder + u"fold.tvk"_s);
        project->Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Run->Folder + u"create.sql"_s);
        project->Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Run->Folder + u"drop.sql"_s);
        return project;
    }

    // The create script of one object alone.
    QString ScriptOf(const QString& Table, const QString& Other, bool View)
    {
        TCRVProjectPtr project = NewProject(Table, Other, View);
        project->Settings->GenDB_Options.SetValue(u"CHECKMODEL"_s, u"1"_s);
        const QString error = Run->Generate(*project);
        EXPECT_EQ(error, QString());
        return Run->Script(u"create.sql"_s);
    }

    std::unique_ptr<HostileTest::TGenerationRun> Run;
};

} // namespace

TEST_P(HostileNames, TheScriptsMakeExactlyTheNamedTablesAndRunNothingElse)
{
    TCRVProjectPtr project = HostileTest::NewProject(QString::fromLatin1(GetParam().Target), Run->Folder);
    TCRVDataDictionary& model = *project->DataDictionary;
    const bool serverObjects = GetParam().System == SqlSystem::PostgreSQL || GetParam().System == SqlSystem::Firebird;
    TCRVDomain* domain = nullptr;
    if (serverObjects) {
        domain = GenerateTest::AddObject<TCRVDomain>(model, u"d\"om */ %terminator% x"_s);
        domain->DataType->SetListName(u"INTEGER"_s);
        TCRVSequence* sequence = GenerateTest::AddObject<TCRVSequence>(model, SequenceName);
        sequence->Comment = SequenceName;
        sequence->Seed = 1;
    }
    QList<TCRVEntity*> tables;
    model.GetEntities(tables);
    QStringList expected;
    for (TCRVEntity* table : tables) {
        const QString name = table->GetName();
        TCRVAttribute* column = table->GetAttribute(0);
        column->SetCheckValue(u"VALUE >= 0"_s);
        // Short names: Firebird 1.5 takes 31 characters.
        column->CheckRule->SetNameTemplate(u"CC_"_s + QString::number(expected.size()));
        // A double-quoted name in a check is the column, not a text.
        TCRVConstraint* check = table->AddConstraintOfType(ctCheck, clTable);
        check->Value = u'"' + QString(Catalogued(name)).replace(u'"', u"\"\""_s) + u"\" < 1000"_s;
        if (domain)
            GenerateTest::AddAttribute(table, u"v"_s)->SetDomainID(domain->ID());
        auto* index = static_cast<TCRVIndex*>(table->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(u'i' + name);
        index->AddColumn(column, QString());
        expected.append(Catalogued(name));
    }
    // A view on the first table; its code is the user's, its name a value.
    auto* view = GenerateTest::AddObject<TCRVView>(model, ViewName);
    view->Code = u"CREATE VIEW %viewname% AS SELECT "_s + Quoted(Catalogued(tables[0]->GetName())) + u" AS a FROM "_s +
                 Quoted(Catalogued(tables[0]->GetName()));
    // Each table the parent of the next, by its key.
    for (qsizetype i = 0; i + 1 < tables.size(); ++i) {
        auto* relationship = GenerateTest::AddObject<TCRVRelationship>(model, u"f"_s + QString::number(i));
        relationship->RelationshipType = rtNonIdentifying;
        relationship->SetParentObjectID(tables[i]->ID());
        relationship->SetChildObjectID(tables[i + 1]->ID());
        relationship->AddMissingForeignKeys();
        relationship->FKConstraint->SetNameTemplate(u"f"_s + QString::number(i));
    }
    model.SelectAllObjectsDeep();
    ASSERT_EQ(Run->Generate(*project), QString());
    ASSERT_EQ(Run->Errors, QStringList());
    const QString createScript = Run->Script(u"create.sql"_s);
    const QString dropScript = Run->Script(u"drop.sql"_s);

    ScratchDatabase db(GetParam().System);
    ASSERT_TRUE(db.RunScript(u"CREATE TABLE victim (id INTEGER);\n"_s).Ok());
    const QString victim = Catalogued(u"victim"_s);
    const SqlRunResult created = db.RunScript(createScript);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << createScript.toStdString();
    QStringList all = expected + QStringList{victim};
    all.sort();
    QStringList catalogued = Tables(db);
    catalogued.sort();
    EXPECT_EQ(catalogued, all) << createScript.toStdString();
    if (serverObjects)
        EXPECT_EQ(Sequences(db), QStringList{Catalogued(SequenceName)});
    EXPECT_EQ(Views(db), QStringList{Catalogued(ViewName)});
    // The checks hold: the names in them are the columns.
    for (const QString& name : {HostileTest::Names().at(4), HostileTest::Names().at(1)}) {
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
        for (const QString& name : HostileTest::Names())
            expectedComments += {Catalogued(name) + u'|' + name, Catalogued(name) + u'.' + Catalogued(name) + u'|' + name};
        expectedComments.sort();
        EXPECT_EQ(comments.join(u'\n').toStdString(), expectedComments.join(u'\n').toStdString());
    }
    const SqlRunResult dropped = db.RunScript(dropScript);
    ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString() << dropScript.toStdString();
    EXPECT_EQ(Tables(db), QStringList{victim}) << dropScript.toStdString();
    EXPECT_EQ(Sequences(db), QStringList()) << dropScript.toStdString();
    EXPECT_EQ(Views(db), QStringList()) << dropScript.toStdString();
}

// Names of tables and views that the system takes for one: the batch generation refuses them and
// the model check reports them; names the system keeps apart generate and run. Each pair is
// judged on the system: a refused pair fails there when its objects are made one after the other.
TEST_P(HostileNames, NamesTheSystemTakesForOneAreRefusedAndTheOthersRun)
{
    const SqlSystem system = GetParam().System;
    // It tells table names apart as its file system does; the generation takes them for one.
    if (system == SqlSystem::MariaDB)
        GTEST_SKIP() << "MariaDB's table names follow the server's file system";
    const QList<SqlSystem> all = {SqlSystem::SQLite, SqlSystem::PostgreSQL, SqlSystem::Firebird};
    const QList<SqlSystem> none;
    const QList<TPair> pairs = {
        {u"Customer"_s, u"Orders"_s, false, none},
        {u"Customer"_s, u"CUSTOMER"_s, false, all},
        // A quoted name keeps its case where the system folds the unquoted ones.
        {u"Customer"_s, u"\"CUSTOMER\""_s, false, {SqlSystem::SQLite, SqlSystem::Firebird}},
        {u"Customer"_s, u"\"customer\""_s, false, {SqlSystem::SQLite, SqlSystem::PostgreSQL}},
        {u"\"Customer\""_s, u"Customer"_s, false, {SqlSystem::SQLite}},
        // Tables and views share one set of names.
        {u"Customer"_s, u"customer"_s, true, all},
        {u"Customer"_s, u"\"Customer\""_s, true, {SqlSystem::SQLite}},
        {u"Customer"_s, u"\"CUSTOMER\""_s, true, {SqlSystem::SQLite, SqlSystem::Firebird}},
        {u"Customer"_s, u"Orders"_s, true, none},
    };
    for (const TPair& pair : pairs) {
        const bool one = pair.OneOn.contains(system);
        SCOPED_TRACE(
            (pair.Table + u" / "_s + pair.Other + (pair.View ? u" (view)"_s : QString())).toStdString());

        // Judged on the system first.
        {
            const ScratchDatabase db(system);
            const SqlRunResult first = db.RunScript(ScriptOf(pair.Table, QString(), false));
            ASSERT_TRUE(first.Ok()) << first.Output.toStdString();
            const SqlRunResult second = db.RunScript(ScriptOf(QString(), pair.Other, pair.View));
            ASSERT_EQ(second.Ok(), !one) << second.Output.toStdString();
        }

        TCRVProjectPtr project = NewProject(pair.Table, pair.Other, pair.View);
        project->Settings->GenDB_Options.SetValue(u"CHECKMODEL"_s, u"0"_s);
        const QString error = Run->Generate(*project);
        if (one) {
            EXPECT_TRUE(error.startsWith(u"Names that "_s)) << error.toStdString();
        } else {
            ASSERT_EQ(error, QString());
            const ScratchDatabase db(system);
            const SqlRunResult both = db.RunScript(Run->Script(u"create.sql"_s));
            EXPECT_TRUE(both.Ok()) << both.Output.toStdString();
        }

        QStringList reported;
        Run->Calls.ReportMessage = [&](quint8 Kind, TCRVNamedObject*, const QString& Text) {
            if (Kind == mkError)
                reported.append(Text);
        };
        project = NewProject(pair.Table, pair.Other, pair.View);
        project->Settings->GenDB_Options.SetValue(u"CHECKMODEL"_s, u"1"_s);
        const QString checked = Run->Generate(*project);
        Run->Calls.ReportMessage = nullptr;
        EXPECT_EQ(checked.isEmpty(), !one) << checked.toStdString();
        EXPECT_EQ(reported.filter(u"is not unique."_s).isEmpty(), !one) << reported.join(u'\n').toStdString();
    }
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
