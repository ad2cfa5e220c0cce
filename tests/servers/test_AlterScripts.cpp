// The alter script proven on real servers: a database created from version 1 of a model and
// filled, then altered to version 2, has the catalog of a fresh create of version 2 and keeps
// its rows, also in the tables that were rebuilt.

#include "ddl/zDBRestructure.h"

#include "model/zDefinitionFiles.h"

#include "foundation/zCodePage.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"

#include "tests/compare/ModelVersions.h"
#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

struct TAlterTarget
{
    SqlSystem System;
    const char* Target;
    bool ServerObjects;
};

// SQLite alters few things in place: there every changed table is rebuilt through a working
// table. Firebird cannot rename a table: a renamed one is rebuilt under its new name.
class TProofRestructure : public TDBRestructure
{
public:
    TProofRestructure(TDBConnection* Connection, SqlSystem System)
        : TDBRestructure(Connection), m_System(System)
    {
    }
    bool MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable) override
    {
        if (m_System == SqlSystem::Firebird)
            return NewTable->GetName() != OldTable->GetName();
        return m_System == SqlSystem::SQLite;
    }
    // isql keeps the copied rows in an open transaction, which holds the old table until it ends.
    bool AfterInsertData(TCRVEntity* Entity) override
    {
        return m_System == SqlSystem::Firebird ? RunStatement(u"COMMIT;"_s, Entity)
                                               : TDBRestructure::AfterInsertData(Entity);
    }

private:
    SqlSystem m_System;
};

// The code of the trigger, procedure and rule in each system's language.
void WriteCodeFor(SqlSystem System, TCRVDataDictionary& Model, bool Version2)
{
    auto* orders = TModelVersion2::Named<TCRVEntity>(Model, "Orders");
    auto* trigger = static_cast<TCRVCodeObject*>(orders->Triggers.GetItem(0));
    auto* totals = TModelVersion2::Named<TCRVProcedure>(Model, "P_Totals");
    const QString step = Version2 ? u"2"_s : u"1"_s;
    switch (System) {
    case SqlSystem::SQLite:
    case SqlSystem::MariaDB:
        if (totals)
            totals->Code =
                u"CREATE PROCEDURE %procname%()\r\nBEGIN\r\n  SELECT SUM(Total) FROM Orders;\r\nEND"_s;
        break;
    case SqlSystem::PostgreSQL:
        totals->Code =
            u"CREATE FUNCTION %procname%() RETURNS trigger AS $$\r\nBEGIN\r\n  UPDATE Customer SET "
            u"Rating = Rating + "_s +
            step + u" WHERE CustomerId = NEW.CustomerId;\r\n  RETURN NEW;\r\nEND\r\n$$ LANGUAGE plpgsql"_s;
        // The function changes, so the trigger that uses it must go first: it changes too.
        trigger->Code = u"CREATE TRIGGER %triggername% AFTER INSERT ON %tablename%\r\nFOR EACH ROW "_s +
                        (Version2 ? u"WHEN (NEW.Total > 0) "_s : QString()) +
                        u"EXECUTE FUNCTION P_Totals()"_s;
        break;
    case SqlSystem::Firebird:
        totals->Code =
            u"CREATE PROCEDURE %procname%\r\nRETURNS (TOTAL NUMERIC(18,2))\r\nAS\r\nBEGIN\r\n  SELECT "
            u"SUM(Total) FROM Orders INTO :TOTAL;\r\n  SUSPEND;\r\nEND"_s;
        trigger->Code =
            u"CREATE TRIGGER %triggername% FOR %tablename%\r\nAFTER INSERT AS\r\nBEGIN\r\n  UPDATE "
            u"Customer SET Rating = Rating + "_s +
            step + u" WHERE CustomerId = NEW.CustomerId;\r\nEND"_s;
        break;
    }
}

QStringList Sorted(QStringList Lines)
{
    std::sort(Lines.begin(), Lines.end());
    return Lines;
}

// Tables, columns, constraints, indexes and the other objects of the scratch database, as
// sorted lines. Positions and stored texts that a rename rewrites are left out.
QStringList CatalogOf(const ScratchDatabase& Db)
{
    QStringList lines;
    const auto add = [&](const QString& Prefix, const QString& Sql) {
        for (const QString& row : Db.Query(Sql))
            lines.append(Prefix + u' ' + row.toUpper());
    };
    switch (Db.System()) {
    case SqlSystem::SQLite: {
        const QString tables = u" FROM sqlite_master m JOIN %1 p WHERE m.type = 'table' AND m.name NOT LIKE "
                               u"'sqlite\\_%' ESCAPE '\\'"_s;
        add(u"object"_s,
            u"SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
        add(u"column"_s, u"SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk"_s +
                             tables.arg(u"pragma_table_info(m.name)"_s));
        add(u"fk"_s, u"SELECT m.name, p.\"table\", p.\"from\", p.\"to\""_s +
                         tables.arg(u"pragma_foreign_key_list(m.name)"_s));
        add(u"index"_s,
            u"SELECT m.name, CASE WHEN p.name LIKE 'sqlite\\_%' ESCAPE '\\' THEN '' ELSE p.name END, "
            u"p.\"unique\", (SELECT group_concat(name) FROM pragma_index_info(p.name))"_s +
                tables.arg(u"pragma_index_list(m.name)"_s));
        break;
    }
    case SqlSystem::PostgreSQL:
        add(u"column"_s,
            u"SELECT table_name, column_name, data_type, character_maximum_length, numeric_precision, "
            u"is_nullable, column_default, domain_name FROM information_schema.columns WHERE "
            u"table_schema = 'public'"_s);
        // A primary key the model leaves unnamed is named by the server after its table.
        add(u"constraint"_s, u"SELECT conrelid::regclass::text, CASE WHEN contype = 'p' THEN '' ELSE conname "
                             u"END, pg_get_constraintdef(oid) FROM pg_constraint WHERE connamespace = "
                             u"'public'::regnamespace"_s);
        add(u"index"_s,
            u"SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' AND indexname "
            u"NOT IN (SELECT conname FROM pg_constraint WHERE contype = 'p')"_s);
        add(u"view"_s, u"SELECT viewname, definition FROM pg_views WHERE schemaname = 'public'"_s);
        add(u"trigger"_s, u"SELECT tgname, tgrelid::regclass::text FROM pg_trigger WHERE NOT tgisinternal"_s);
        add(u"sequence"_s,
            u"SELECT sequencename, increment_by, start_value FROM pg_sequences WHERE schemaname = "
            u"'public'"_s);
        add(u"domain"_s, u"SELECT domain_name, data_type, numeric_precision FROM information_schema.domains "
                         u"WHERE domain_schema = 'public'"_s);
        add(u"rule"_s, u"SELECT rulename, definition FROM pg_rules WHERE schemaname = 'public'"_s);
        add(u"function"_s,
            u"SELECT proname, prosrc FROM pg_proc WHERE pronamespace = 'public'::regnamespace"_s);
        break;
    case SqlSystem::MariaDB:
        add(u"column"_s, u"SELECT table_name, column_name, column_type, is_nullable, column_default FROM "
                         u"information_schema.columns WHERE table_schema = DATABASE()"_s);
        add(u"constraint"_s,
            u"SELECT t.table_name, t.constraint_type, t.constraint_name, GROUP_CONCAT(k.column_name "
            u"ORDER BY k.ordinal_position), MAX(k.referenced_table_name) FROM "
            u"information_schema.table_constraints t LEFT JOIN information_schema.key_column_usage "
            u"k ON k.constraint_schema = t.constraint_schema AND k.table_name = t.table_name AND "
            u"k.constraint_name = t.constraint_name WHERE t.constraint_schema = DATABASE() GROUP BY "
            u"t.table_name, t.constraint_type, t.constraint_name"_s);
        add(u"check"_s,
            u"SELECT table_name, constraint_name, check_clause FROM information_schema.check_constraints "
            u"WHERE constraint_schema = DATABASE()"_s);
        add(u"index"_s,
            u"SELECT table_name, index_name, non_unique, GROUP_CONCAT(column_name ORDER BY seq_in_index) "
            u"FROM information_schema.statistics WHERE table_schema = DATABASE() GROUP BY table_name, "
            u"index_name, non_unique"_s);
        add(u"view"_s, u"SELECT table_name FROM information_schema.views WHERE table_schema = DATABASE()"_s);
        add(u"trigger"_s, u"SELECT trigger_name, event_object_table, action_statement FROM "
                          u"information_schema.triggers WHERE trigger_schema = DATABASE()"_s);
        add(u"routine"_s,
            u"SELECT routine_name FROM information_schema.routines WHERE routine_schema = DATABASE()"_s);
        break;
    case SqlSystem::Firebird:
        add(u"column"_s,
            u"SELECT TRIM(r.RDB$RELATION_NAME), TRIM(r.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
            u"f.RDB$FIELD_LENGTH, COALESCE(f.RDB$FIELD_PRECISION, 0), COALESCE(r.RDB$NULL_FLAG, 0), "
            u"CASE WHEN r.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' ELSE TRIM(r.RDB$FIELD_SOURCE) "
            u"END FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
            u"r.RDB$FIELD_SOURCE JOIN RDB$RELATIONS t ON t.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
            u"WHERE t.RDB$SYSTEM_FLAG = 0;"_s);
        add(u"constraint"_s, u"SELECT TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$CONSTRAINT_TYPE), "
                             u"CASE WHEN c.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_' THEN '' ELSE "
                             u"TRIM(c.RDB$CONSTRAINT_NAME) END FROM RDB$RELATION_CONSTRAINTS c WHERE "
                             u"c.RDB$CONSTRAINT_TYPE <> 'NOT NULL';"_s);
        add(u"index"_s,
            u"SELECT TRIM(i.RDB$RELATION_NAME), CASE WHEN i.RDB$INDEX_NAME STARTING WITH 'RDB$' THEN '' "
            u"ELSE TRIM(i.RDB$INDEX_NAME) END, COALESCE(i.RDB$UNIQUE_FLAG, 0), TRIM(s.RDB$FIELD_NAME) "
            u"FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            u"WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0;"_s);
        add(u"object"_s, u"SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN 'TABLE' ELSE 'VIEW' END, "
                         u"TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0;"_s);
        add(u"generator"_s, u"SELECT TRIM(RDB$GENERATOR_NAME), COALESCE(RDB$GENERATOR_INCREMENT, 1) FROM "
                            u"RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0;"_s);
        add(u"trigger"_s,
            u"SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE "
            u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_NAME NOT STARTING WITH 'CHECK_';"_s);
        add(u"procedure"_s,
            u"SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) "
            u"= 0;"_s);
        add(u"domain"_s, u"SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, COALESCE(RDB$FIELD_PRECISION, 0), "
                         u"CAST(COALESCE(RDB$VALIDATION_SOURCE, '') AS VARCHAR(200)) FROM RDB$FIELDS WHERE "
                         u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$';"_s);
        break;
    }
    return Sorted(lines);
}

class AlterScriptsOnServers : public ::testing::TestWithParam<TAlterTarget>
{
protected:
    void SetUp() override
    {
        const QString reason = TarvikTest::SqlSystemUnavailableReason(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        Folder = TarvikTest::NewTempDir() + u'/';
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }

    SqlSystem System() const { return GetParam().System; }
    QString Target() const { return QString::fromLatin1(GetParam().Target); }

    // A prepared scratch copy of Model, as generation makes one.
    static void Prepare(TCRVDataDictionary& Copy, const TCRVDataDictionary& Model)
    {
        Copy.Assign(Model);
        TCRVSettingsList options;
        TCRVDataDictionary::SetDefaultPrepareOptions(options, *Copy.DatabaseSettings);
        Copy.PrepareForGeneration(&options);
    }

    // The create script of Model (Old nil) or the alter script from Old to Model, in a file.
    QString Script(const TCRVDataDictionary& Model, const TCRVDataDictionary* Old, const QString& Name)
    {
        TSqliteTestConnection connection;
        connection.SetDBID(Target());
        TProofRestructure builder(&connection, System());
        TCRVDataDictionary model, old;
        Prepare(model, Model);
        bool ok = false;
        if (Old) {
            Prepare(old, *Old);
            ok = builder.BuildAlterScript(&model, &old, true, nullptr);
        } else {
            ok = builder.BuildCreateScript(&model, true);
        }
        EXPECT_TRUE(ok) << builder.Lines.join(u'\n').toStdString();
        const QString file = Folder + Name;
        SaveBytesToFile(file, EncodeFileText(StringListText(builder.ScriptLines)));
        return file;
    }

    static QString Text(const QString& File) { return QString::fromUtf8(TarvikTest::ReadBytes(File)); }

    QString Folder;
};

} // namespace

TEST_P(AlterScriptsOnServers, VersionOneAlteredToVersionTwoEqualsAFreshCreateAndKeepsItsRows)
{
    const bool serverObjects = GetParam().ServerObjects;
    TRichModel rich(Target(), serverObjects);
    WriteCodeFor(System(), rich.Model, false);
    TCRVDataDictionary v2;
    v2.Assign(rich.Model);
    TModelVersion2::Apply(v2, serverObjects);
    WriteCodeFor(System(), v2, true);
    if (System() == SqlSystem::MariaDB)
        // Checks get no names on this target, so a changed one cannot be dropped.
        TModelVersion2::Named<TCRVEntity>(v2, "OrderItem")->GetConstraint(0)->Value = u"Quantity > 0"_s;
    if (System() == SqlSystem::Firebird) {
        // The definition has no statements that change a column's default or nullability.
        auto* orders = TModelVersion2::Named<TCRVEntity>(v2, "Orders");
        static_cast<TCRVAttribute*>(orders->Attributes.FindByName(u"OrderDate"_s))->SetNotNull(true);
        static_cast<TCRVAttribute*>(orders->Attributes.FindByName(u"Total"_s))->SetDefaultValue(u"0"_s);
    }

    ScratchDatabase altered(System());
    const QString create1 = Script(rich.Model, nullptr, u"create1.sql"_s);
    const auto created = altered.RunScriptFile(create1);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << Text(create1).toStdString();
    const auto filled = altered.RunScript(
        u"INSERT INTO Customer (CustomerId, Name, Email, Rating) VALUES (1, 'Ann', 'a@x', 3);\n"
        u"INSERT INTO Customer (CustomerId, Name, Email, Rating) VALUES (2, 'Bob', 'b@x', 4);\n"
        u"INSERT INTO Orders (OrderId, OrderDate, Total, CustomerId) VALUES (10, '2024-01-02', 1500, 1);\n"
        u"INSERT INTO OrderLine (LineNo, Quantity, OrderId) VALUES (1, 5, 10);\n"_s);
    ASSERT_TRUE(filled.Ok()) << filled.Output.toStdString();

    const QString alter = Script(v2, &rich.Model, u"alter.sql"_s);
    const auto altering = altered.RunScriptFile(alter);
    ASSERT_TRUE(altering.Ok()) << altering.Output.toStdString() << Text(alter).toStdString();

    ScratchDatabase fresh(System());
    const QString create2 = Script(v2, nullptr, u"create2.sql"_s);
    const auto freshly = fresh.RunScriptFile(create2);
    ASSERT_TRUE(freshly.Ok()) << freshly.Output.toStdString() << Text(create2).toStdString();

    EXPECT_EQ(CatalogOf(altered).join(u'\n').toStdString(), CatalogOf(fresh).join(u'\n').toStdString())
        << Text(alter).toStdString();
    // Ann's order ran the trigger of version 1 once.
    EXPECT_EQ(
        altered.Query(u"SELECT CustomerId, Name, EmailAddress, Rating FROM Customer ORDER BY CustomerId"_s),
        QStringList({u"1|Ann|a@x|4"_s, u"2|Bob|b@x|4"_s}));
    EXPECT_EQ(altered.Query(u"SELECT OrderId, Total FROM Orders"_s).size(), 1);
    EXPECT_EQ(altered.Query(u"SELECT LineNo, Quantity FROM OrderItem"_s), QStringList({u"1|5"_s}));
    EXPECT_EQ(altered.Query(u"SELECT OrderId FROM V_BigOrders"_s), QStringList({u"10"_s}));
}

INSTANTIATE_TEST_SUITE_P(Targets, AlterScriptsOnServers,
                         ::testing::Values(TAlterTarget{SqlSystem::SQLite, "sqlite", false},
                                           TAlterTarget{SqlSystem::PostgreSQL, "postgresql9", true},
                                           TAlterTarget{SqlSystem::MariaDB, "mysql5", false},
                                           TAlterTarget{SqlSystem::Firebird, "firebird15", true}),
                         [](const ::testing::TestParamInfo<TAlterTarget>& Info) {
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target;
                         });
