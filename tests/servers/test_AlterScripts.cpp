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
#include "tests/servers/ServerCatalog.h"
#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/SqliteTestConnection.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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

    EXPECT_EQ(ServerCatalog::CatalogOf(altered).join(u'\n').toStdString(),
              ServerCatalog::CatalogOf(fresh).join(u'\n').toStdString())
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
