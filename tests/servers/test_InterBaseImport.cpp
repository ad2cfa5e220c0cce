// The InterBase/Firebird driver against the embedded Firebird engine: a database made by the
// project's own create script imports back into the model it was made from.

#include "reveng/zImportDatabase.h"
#include "reveng/zInterBaseDriver.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/RichModel.h"
#include "tests/reveng/ModelDescription.h"
#include "tests/servers/ChinookModel.h"
#include "tests/servers/GeneratedScript.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

// The engine keeps no difference between a column check and a table check without a name (it
// names both INTEG_n), and a unique constraint comes back as the unique index behind it.
void AsTheEngineHoldsIt(TCRVDataDictionary& Model)
{
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* attribute = entity->GetAttribute(i);
            if (attribute->GetCheckValue().isEmpty() || attribute->GetDomainName().size())
                continue;
            TCRVConstraint* check = entity->AddConstraintOfType(ctCheck, clTable);
            check->SetNameTemplate(u"INTEG"_s);
            check->Value = attribute->GetCheckValue();
            attribute->SetCheckValue(QString());
        }
        for (int i = entity->Constraints.Count() - 1; i >= 0; --i) {
            TCRVConstraint* constraint = entity->GetConstraint(i);
            if (constraint->ConstraintType == ctCheck && constraint->GetName().startsWith(u"INTEG_"_s))
                constraint->SetNameTemplate(u"INTEG"_s);
            if (constraint->ConstraintType != ctUnique)
                continue;
            auto* index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), false));
            index->SetNameTemplate(constraint->GetName());
            index->IndexType = u"UNIQUE"_s;
            QStringList names;
            constraint->AttributeIDs.Entity = entity;
            constraint->AttributeIDs.GetAttributeNames(names);
            for (const QString& name : names)
                index->AddColumn(static_cast<TCRVAttribute*>(entity->Attributes.FindByName(name)), QString());
            entity->Constraints.DeleteObject(constraint);
        }
    }
}

// The description with the names as the engine folds them and the blanks of code as one.
QString Folded(TCRVDataDictionary& Model)
{
    AsTheEngineHoldsIt(Model);
    QStringList lines = ModelDescription::Describe(Model);
    for (QString& line : lines)
        line = line.toUpper().remove(QLatin1Char('"')).simplified();
    std::sort(lines.begin(), lines.end());
    return lines.join(u"\n"_s);
}

void Login(const ScratchDatabase& Db, TCRVSettingsList& parameters)
{
    parameters.SetValue(u"DatabaseName"_s, Db.Name());
    parameters.SetValue(u"UserName"_s, u"SYSDBA"_s);
}

class InterBaseImport : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(SqlSystem::Firebird);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

TEST_P(InterBaseImport, TheRichModelComesBackFromItsDatabase)
{
    TRichModel rich(QString::fromUtf8(GetParam()), true);
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    // Code in the engine's own language, with parameters of both kinds.
    rich.Rate->Code = u"CREATE TRIGGER %triggername% FOR %tablename%\r\nAFTER INSERT\r\nAS\r\nBEGIN\r\n"
                      u"  UPDATE Customer SET Rating = Rating + 1 WHERE CustomerId = NEW.CustomerId;\r\nEND"_s;
    rich.Totals->Code = u"CREATE PROCEDURE %procname% (MinTotal NUMERIC(10,2), Label VARCHAR(20))\r\n"
                        u"RETURNS (Total NUMERIC(15,2))\r\nAS\r\nBEGIN\r\n"
                        u"  SELECT SUM(Total) FROM Orders WHERE Total > :MinTotal INTO :Total;\r\n  SUSPEND;\r\nEND"_s;
    // Generators have no lower bound of their own: the import gives them 0.
    rich.OrderNumbers->Min = u"0"_s;
    rich.Model.AdaptToTarget();
    ScratchDatabase db(SqlSystem::Firebird);
    GenerateTest::TGenerationFolders folders;
    const QString file = GeneratedScript::CreateScript(rich.Model, folders.Folder);
    ASSERT_FALSE(file.isEmpty());
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(file));
    const auto created = db.RunScriptFile(file);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << script.toStdString();

    TCRVDataDictionary imported;
    imported.SetTargetDBMS(rich.Model.GetDBID());
    QStringList log;
    TCRVSettingsList login;
    Login(db, login);
    EXPECT_EQ(ImportDatabaseIntoModel(&imported, login, nullptr, nullptr, nullptr, &log), 0)
        << log.join(u"\n"_s).toStdString();
    const QString procedure = imported.FindByQualifiedName(u"P_TOTALS"_s)
                                  ? static_cast<TCRVProcedure*>(imported.FindByQualifiedName(u"P_TOTALS"_s))->Code
                                  : QString();
    EXPECT_TRUE(procedure.startsWith(u"CREATE PROCEDURE %procname%\r\n(MINTOTAL NUMERIC(10,2), LABEL VARCHAR(20))\r\n"
                                     u"RETURNS (TOTAL NUMERIC(15,2))\r\n\r\nAS\r\n"_s))
        << procedure.toStdString();
    // The procedure's head is checked above; its parameters follow on their own line.
    rich.Totals->Code.replace(u"%procname% ("_s, u"%procname%\r\n("_s);
    EXPECT_EQ(Folded(imported).toStdString(), Folded(rich.Model).toStdString())
        << script.toStdString() << "\n" << log.join(u"\n"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, InterBaseImport, ::testing::Values("firebird15", "interbase6", "interbase7"));

TEST(InterBaseDriver, TypeNamesOfTheCatalogCodes)
{
    const struct
    {
        int Type;
        int SubType;
        const char* Name;
    } cases[] = {{7, 0, "SMALLINT"}, {7, 2, "NUMERIC"}, {8, 0, "INTEGER"},   {8, 2, "DECIMAL"},
                 {8, 1, "NUMERIC"},  {16, 0, "BIGINT"}, {16, 1, "NUMERIC"},  {16, 2, "DECIMAL"},
                 {14, 0, "CHAR"},    {37, 0, "VARCHAR"}, {261, 1, "BLOB"},   {35, 0, "TIMESTAMP"},
                 {27, 0, "DOUBLE PRECISION"}, {99, 0, "VARCHAR"}};
    for (const auto& c : cases)
        EXPECT_EQ(InterBaseTypeName(c.Type, c.SubType), QString::fromLatin1(c.Name)) << c.Type << "/" << c.SubType;
}

TEST(InterBaseDriver, SystemNamesRulesAndChecks)
{
    EXPECT_TRUE(IsInterBaseSystemName(u"RDB$PRIMARY12"_s));
    EXPECT_TRUE(IsInterBaseSystemName(u"SEC$USER_NAME"_s));
    EXPECT_FALSE(IsInterBaseSystemName(u"ABC$X"_s));
    EXPECT_FALSE(IsInterBaseSystemName(u"RDB$"_s));
    EXPECT_FALSE(IsInterBaseSystemName(u"INTEG_12"_s));
    EXPECT_EQ(MapInterBaseRule(u" cascade "_s), 2);
    EXPECT_EQ(MapInterBaseRule(u"SET NULL"_s), 3);
    EXPECT_EQ(MapInterBaseRule(u"SET DEFAULT"_s), 4);
    EXPECT_EQ(MapInterBaseRule(u"RESTRICT"_s), 0);
    EXPECT_EQ(MapInterBaseRule(u"NO ACTION"_s), 0);
    EXPECT_EQ(StripEnclosingParentheses(u"(a > 0)"_s), u"a > 0"_s);
    EXPECT_EQ(StripEnclosingParentheses(u"(a > 0) and (b > 0)"_s), u"(a > 0) and (b > 0)"_s);
    EXPECT_EQ(StripEnclosingParentheses(u"((a > 0) and (b > 0))"_s), u"(a > 0) and (b > 0)"_s);
    EXPECT_EQ(StripEnclosingParentheses(u"(a = ')')"_s), u"a = ')'"_s);
}

namespace {

struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    int Errors = 0;
};

// Imports the database into a new model of Target, the options and the selection as given.
void Import(const ScratchDatabase& Db, const QString& Target, TImported& Result,
            const TCRVSettingsList* Options = nullptr, const QStringList* Selection = nullptr)
{
    Result.Model.SetTargetDBMS(Target);
    TCRVSettingsList login;
    Login(Db, login);
    Result.Errors = ImportDatabaseIntoModel(&Result.Model, login, Options, nullptr, Selection, &Result.Log);
}

class FirebirdDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString reason = GeneratedScript::SetUpImportTest(SqlSystem::Firebird);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { SetDefinitionsFolder(QString()); }
};

} // namespace

TEST_F(FirebirdDatabase, ChinookImportsWithExactlyItsTablesKeysForeignKeysAndIndexes)
{
    const std::unique_ptr<TCRVDataDictionary> chinook = ChinookSample::ChinookModel(u"firebird15"_s);
    GenerateTest::TGenerationFolders folders;
    const QString file = GeneratedScript::CreateScript(*chinook, folders.Folder);
    ASSERT_FALSE(file.isEmpty());
    ScratchDatabase db(SqlSystem::Firebird);
    const auto created = db.RunScriptFile(file);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    TImported imported;
    Import(db, u"firebird15"_s, imported);
    EXPECT_EQ(imported.Errors, 0) << imported.Log.join(u"\n"_s).toStdString();
    const QString description = Folded(imported.Model);
    EXPECT_EQ(description.toStdString(), Folded(*chinook).toStdString());
    for (const QString& kind : {u"TABLE "_s, u"FK "_s, u"INDEX "_s})
        EXPECT_EQ(description.count(QRegularExpression(u"^"_s + kind, QRegularExpression::MultilineOption)), 11)
            << kind.toStdString();
    EXPECT_EQ(description.count(QRegularExpression(u" PK "_s)), 12);
}

TEST_F(FirebirdDatabase, RenamedTableIsRebuiltWithItsRows)
{
    ScratchDatabase db(SqlSystem::Firebird);
    ASSERT_TRUE(db.RunScript(u"CREATE TABLE ITEM (ID INTEGER NOT NULL, NAME VARCHAR(20), GONE INTEGER, "
                             u"CONSTRAINT PK_ITEM PRIMARY KEY (ID));\n"
                             u"CREATE INDEX IDX_ITEM_NAME ON ITEM (NAME);\n"
                             u"INSERT INTO ITEM VALUES (1, 'Größe', 7);\nINSERT INTO ITEM VALUES (2, 'it''s', 8);\n"
                             u"COMMIT;\n"_s)
                    .Ok());
    TImported old;
    Import(db, u"firebird15"_s, old);
    ASSERT_EQ(old.Errors, 0) << old.Log.join(u"\n"_s).toStdString();
    TCRVDataDictionary renamed;
    renamed.Assign(old.Model);
    auto* item = renamed.FindEntityByQualifiedName(u"ITEM"_s);
    ASSERT_NE(item, nullptr);
    item->SetName(u"ARTICLE"_s);
    static_cast<TCRVIndex*>(item->Indexes.GetItem(0))->SetNameTemplate(u"IDX_ARTICLE_NAME"_s);
    item->PKConstraint->SetNameTemplate(u"PK_ARTICLE"_s);
    item->Attributes.DeleteObject(item->Attributes.FindByName(u"GONE"_s));
    auto* added = static_cast<TCRVAttribute*>(item->AddChildObject(ClassOf<TCRVAttribute>(), false));
    added->SetName(u"ADDED"_s);
    added->GetDataType()->SetListName(u"INTEGER"_s);

    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"interbase"_s);
    connection->SetDBID(u"firebird15"_s);
    TCRVSettingsList login;
    Login(db, login);
    connection->Parameters.Assign(login);
    connection->Connect();
    TDBRestructure& restructure = *connection->Restructure;
    EXPECT_FALSE(restructure.MustRecreateTable(old.Model.FindEntityByQualifiedName(u"ITEM"_s),
                                               old.Model.FindEntityByQualifiedName(u"ITEM"_s)));
    ASSERT_TRUE(restructure.MustRecreateTable(item, old.Model.FindEntityByQualifiedName(u"ITEM"_s)));
    restructure.StripTerminator = true;
    restructure.Model = &renamed;
    EXPECT_TRUE(restructure.RecreateTable(item, old.Model.FindEntityByQualifiedName(u"ITEM"_s)));
    EXPECT_EQ(restructure.ErrorCount, 0) << restructure.Lines.join(u"\n"_s).toStdString();
    connection->Disconnect();

    EXPECT_EQ(db.Query(u"SELECT ID, NAME, ADDED FROM ARTICLE ORDER BY ID"_s),
              QStringList({u"1|Größe|"_s, u"2|it's|"_s}));
    EXPECT_EQ(db.Query(u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ITEM'"_s),
              QStringList{u"0"_s});
    TImported rebuilt;
    Import(db, u"firebird15"_s, rebuilt);
    EXPECT_EQ(Folded(rebuilt.Model).toStdString(), Folded(renamed).toStdString());
}
