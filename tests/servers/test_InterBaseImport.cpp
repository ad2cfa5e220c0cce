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
#include "tests/servers/ImportTestSupport.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

namespace {

// The description with the names as the engine folds them and the blanks of code as one.
QString Folded(TCRVDataDictionary& Model)
{
    // The engine names a column check and an unnamed table check alike (INTEG_n), and the
    // import takes such a check as unnamed.
    ModelDescription::ChecksAndUniquesAsTheServerHolds(Model, u"INTEG"_s, [](const QString& Name) {
        // Tells the description which check names count as no name: an empty one and the engine's
        // own, such as INTEG_12. Without it a check that was unnamed in the first model would
        // differ from the same check after the import.
        return Name.isEmpty() || Name.startsWith(u"INTEG_"_s);
    });
    QStringList lines = ModelDescription::Describe(Model);
    // Upper case, no double quotes and single blanks, so Orders, "Orders" and ORDERS read alike.
    // The comparison therefore cannot show a difference in case or quoting alone.
    for (QString& line : lines)
        line = line.toUpper().remove(QLatin1Char('"')).simplified();
    // Sorted after the folding, since folding changes the text that is sorted. The order in which
    // the catalog returns objects does not count, and a change of order goes unnoticed.
    std::sort(lines.begin(), lines.end());
    return lines.join(u"\n"_s);
}

// Used for the imports and for the connections the tests open themselves. No password is given, as
// the embedded engine does not check one.
void Login(const ScratchDatabase& Db, TCRVSettingsList& parameters)
{
    parameters.SetValue(u"DatabaseName"_s, Db.Name());
    parameters.SetValue(u"UserName"_s, u"SYSDBA"_s);
}

// Tests that need the embedded Firebird engine.
template <class Base> using TFirebirdTest = ImportTest::TServerTest<SqlSystem::Firebird, Base>;

// The parameter is the target id of the model; the engine underneath is Firebird for each of them.
class InterBaseImport : public TFirebirdTest<::testing::TestWithParam<const char*>>
{
};

} // namespace

// The model is changed to what this engine can hold, written as a script, run and imported again.
// Both models are then turned into folded text and compared, so a property the description covers
// cannot get lost unnoticed.
TEST_P(InterBaseImport, TheRichModelComesBackFromItsDatabase)
{
    TRichModel rich(QString::fromUtf8(GetParam()), true);
    // The pointer is tested first because the rich model may come without this object.
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    // Code in the engine's own language, with parameters of both kinds.
    rich.Rate->Code = u"CREATE TRIGGER %triggername% FOR %tablename%\r\nAFTER INSERT\r\nAS\r\nBEGIN\r\n"
                      u"  UPDATE Customer SET Rating = Rating + 1 WHERE CustomerId = NEW.CustomerId;\r\nEND"_s;
    // The placeholder %procname% stands for the name in the model's code, and the import puts the
    // same placeholder back, so the two codes can be compared. The head has input parameters and a
    // RETURNS list, which the import has to tell apart.
    rich.Totals->Code = u"CREATE PROCEDURE %procname% (MinTotal NUMERIC(10,2), Label VARCHAR(20))\r\n"
                        u"RETURNS (Total NUMERIC(15,2))\r\nAS\r\nBEGIN\r\n"
                        u"  SELECT SUM(Total) FROM Orders WHERE Total > :MinTotal INTO :Total;\r\n  SUSPEND;\r\nEND"_s;
    // Added before AdaptToTarget, so these names go through the same adaptation as the rest of the
    // model.
    ModelDescription::AddHostileNames(rich.Model);
    // Generators have no lower bound of their own: the import gives them 0.
    rich.OrderNumbers->Min = u"0"_s;
    // The last change before the script is written: an edit made after it would reach the script
    // without being adapted.
    rich.Model.AdaptToTarget();
    ScratchDatabase db(SqlSystem::Firebird);
    GenerateTest::TGenerationFolders folders;
    const QString file = GeneratedScript::CreateScript(rich.Model, folders.Folder);
    ASSERT_FALSE(file.isEmpty());
    // Read only to be shown when a check fails.
    const QString script = QString::fromUtf8(TarvikTest::ReadBytes(file));
    const auto created = db.RunScriptFile(file);
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << script.toStdString();

    TCRVDataDictionary imported;
    imported.SetTargetDBMS(rich.Model.GetDBID());
    QStringList log;
    TCRVSettingsList login;
    Login(db, login);
    // No options and no selection are given, so the comparison below expects the whole database
    // back.
    EXPECT_EQ(ImportDatabaseIntoModel(&imported, login, nullptr, nullptr, nullptr, &log), 0)
        << log.join(u"\n"_s).toStdString();
    // The name was created without delimiters, so the engine holds it in upper case. If the
    // procedure is missing the code stays empty, and the next check fails instead of the test
    // using a null pointer.
    const QString procedure = imported.FindByQualifiedName(u"P_TOTALS"_s)
                                  ? static_cast<TCRVProcedure*>(imported.FindByQualifiedName(u"P_TOTALS"_s))->Code
                                  : QString();
    // Firebird stores the source of a procedure from its body on, not the head as typed. The
    // import writes the head anew from the catalog: names in upper case, the parameters on their
    // own line and an empty line before AS.
    EXPECT_TRUE(procedure.startsWith(u"CREATE PROCEDURE %procname%\r\n(MINTOTAL NUMERIC(10,2), LABEL VARCHAR(20))\r\n"
                                     u"RETURNS (TOTAL NUMERIC(15,2))\r\n\r\nAS\r\n"_s))
        << procedure.toStdString();
    // The procedure's head is checked above; its parameters follow on their own line.
    rich.Totals->Code.replace(u"%procname% ("_s, u"%procname%\r\n("_s);
    // Compared as std::string because gtest prints a line by line difference for long texts of
    // that type.
    EXPECT_EQ(Folded(imported).toStdString(), Folded(rich.Model).toStdString())
        << script.toStdString() << "\n" << log.join(u"\n"_s).toStdString();
}

// The same engine serves all three target ids, so this covers what the import does per target and
// not different servers.
INSTANTIATE_TEST_SUITE_P(Targets, InterBaseImport, ::testing::Values("firebird15", "interbase6", "interbase7"));

TEST(InterBaseDriver, TypeNamesOfTheCatalogCodes)
{
    // The subtype decides among the exact numbers: type 8 is INTEGER with 0, NUMERIC with 1 and
    // DECIMAL with 2. Type 7 gives NUMERIC for subtype 2, unlike 8 and 16. A code that is not
    // known, here 99, falls back to VARCHAR.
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
    // A system name is one of the engine's prefixes, its "$" and something after it. A "$" alone
    // does not make one, so ABC$X stays a user's name and is imported.
    EXPECT_TRUE(IsInterBaseSystemName(u"RDB$PRIMARY12"_s));
    EXPECT_TRUE(IsInterBaseSystemName(u"SEC$USER_NAME"_s));
    EXPECT_FALSE(IsInterBaseSystemName(u"ABC$X"_s));
    // The bare prefix with nothing after it does not count.
    EXPECT_FALSE(IsInterBaseSystemName(u"RDB$"_s));
    // The engine makes names of this form too, but for constraints; they are recognised elsewhere
    // by their INTEG_ start.
    EXPECT_FALSE(IsInterBaseSystemName(u"INTEG_12"_s));
    // Blanks around the rule and its case do not matter. The numbers are those the model keeps in
    // DeleteRule and UpdateRule.
    EXPECT_EQ(MapInterBaseRule(u" cascade "_s), 2);
    EXPECT_EQ(MapInterBaseRule(u"SET NULL"_s), 3);
    EXPECT_EQ(MapInterBaseRule(u"SET DEFAULT"_s), 4);
    EXPECT_EQ(MapInterBaseRule(u"RESTRICT"_s), 0);
    // NO ACTION and RESTRICT give the same number, so a model cannot tell afterwards which of the
    // two the database had.
    EXPECT_EQ(MapInterBaseRule(u"NO ACTION"_s), 0);
    EXPECT_EQ(StripEnclosingParentheses(u"(a > 0)"_s), u"a > 0"_s);
    // The first parenthesis closes after the first 0 and not at the end, so the outer two are no
    // pair. Stripping them would leave "a > 0) and (b > 0".
    EXPECT_EQ(StripEnclosingParentheses(u"(a > 0) and (b > 0)"_s), u"(a > 0) and (b > 0)"_s);
    // One pair encloses everything and goes; the result is the text of the case above, which must
    // then stay as it is.
    EXPECT_EQ(StripEnclosingParentheses(u"((a > 0) and (b > 0))"_s), u"(a > 0) and (b > 0)"_s);
    // The parenthesis inside the quotes is text. If it were counted, the pair would seem to close
    // there and the real one would stay.
    EXPECT_EQ(StripEnclosingParentheses(u"(a = ')')"_s), u"a = ')'"_s);
}

namespace {

// What one import yields. It is filled in place by Import, and the tests print Log when Errors is
// not the number they expect.
struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    // The return value of ImportDatabaseIntoModel: 0 when all went well, 1 for the single missing
    // parent table in CatalogCasesImportSoundly.
    int Errors = 0;
};

// Imports the database into a new model of Target, the options and the selection as given.
void Import(const ScratchDatabase& Db, const QString& Target, TImported& Result,
            const TCRVSettingsList* Options = nullptr, const QStringList* Selection = nullptr)
{
    Result.Model.SetTargetDBMS(Target);
    TCRVSettingsList login;
    Login(Db, login);
    // Nothing is asserted here, because one of the tests expects an error. Each caller checks the
    // count itself.
    Result.Errors = ImportDatabaseIntoModel(&Result.Model, login, Options, nullptr, Selection, &Result.Log);
}

// For tests that use one fixed target, firebird15, and so need no parameter.
class FirebirdDatabase : public TFirebirdTest<::testing::Test>
{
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
    // Equality alone would also hold if both models lacked the same objects; the counts below rule
    // that out.
    EXPECT_EQ(description.toStdString(), Folded(*chinook).toStdString());
    // The pattern is tied to the start of a line, so the word TABLE or INDEX further along a line
    // is not counted.
    for (const QString& kind : {u"TABLE "_s, u"FK "_s, u"INDEX "_s})
        EXPECT_EQ(description.count(QRegularExpression(u"^"_s + kind, QRegularExpression::MultilineOption)), 11)
            << kind.toStdString();
    // This mark stands within a line, so it is counted without the anchor. The folding leaves no
    // blank at the start of a line, so the leading blank in the pattern is always a separator.
    EXPECT_EQ(description.count(QRegularExpression(u" PK "_s)), 12);
}

// Renames a table, drops one column and adds another, then checks three things: the rows, that the
// old table is gone, and that a new import equals the changed model.
TEST_F(FirebirdDatabase, RenamedTableIsRebuiltWithItsRows)
{
    ScratchDatabase db(SqlSystem::Firebird);
    // The two names carry letters outside ASCII and a doubled quote, which a copy of the rows
    // could damage. GONE has values so that dropping it really drops data.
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
    // The changes are made to a copy. The imported model stays as the database is and serves as
    // the old side of the comparison.
    renamed.Assign(old.Model);
    auto* item = renamed.FindEntityByQualifiedName(u"ITEM"_s);
    ASSERT_NE(item, nullptr);
    item->SetName(u"ARTICLE"_s);
    // Firebird keeps index and constraint names unique in the whole database, not per table. Under
    // their old names the new index and key would clash with those of ITEM as long as both tables
    // exist.
    static_cast<TCRVIndex*>(item->Indexes.GetItem(0))->SetNameTemplate(u"IDX_ARTICLE_NAME"_s);
    item->PKConstraint->SetNameTemplate(u"PK_ARTICLE"_s);
    item->Attributes.DeleteObject(item->Attributes.FindByName(u"GONE"_s));
    // The new column may be null and has no default, so the existing rows can be taken over
    // without a value for it.
    auto* added = static_cast<TCRVAttribute*>(item->AddChildObject(ClassOf<TCRVAttribute>(), false));
    added->SetName(u"ADDED"_s);
    added->GetDataType()->SetListName(u"INTEGER"_s);

    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"interbase"_s);
    connection->SetDBID(u"firebird15"_s);
    TCRVSettingsList login;
    Login(db, login);
    // The parameters have to be in place before Connect, which uses them to open the database.
    connection->Parameters.Assign(login);
    connection->Connect();
    TDBRestructure& restructure = *connection->Restructure;
    // A table compared with itself needs no rebuild. This shows that the true below comes from the
    // changes and is not the answer to everything.
    EXPECT_FALSE(restructure.MustRecreateTable(old.Model.FindEntityByQualifiedName(u"ITEM"_s),
                                               old.Model.FindEntityByQualifiedName(u"ITEM"_s)));
    ASSERT_TRUE(restructure.MustRecreateTable(item, old.Model.FindEntityByQualifiedName(u"ITEM"_s)));
    restructure.StripTerminator = true;
    // The restructuring works towards this model, so it gets the changed one and not the imported
    // one.
    restructure.Model = &renamed;
    EXPECT_TRUE(restructure.RecreateTable(item, old.Model.FindEntityByQualifiedName(u"ITEM"_s)));
    // The errors are counted apart from the return value, so both are checked, and the collected
    // lines are printed on failure.
    EXPECT_EQ(restructure.ErrorCount, 0) << restructure.Lines.join(u"\n"_s).toStdString();
    connection->Disconnect();

    // Read through the scratch database and not through the connection that did the work. The last
    // field is empty because ADDED is null: row 1 reads "1|Größe|".
    EXPECT_EQ(db.Query(u"SELECT ID, NAME, ADDED FROM ARTICLE ORDER BY ID"_s),
              QStringList({u"1|Größe|"_s, u"2|it's|"_s}));
    EXPECT_EQ(db.Query(u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ITEM'"_s),
              QStringList{u"0"_s});
    TImported rebuilt;
    Import(db, u"firebird15"_s, rebuilt);
    // Covers what the row check cannot see: the renamed index and key, the dropped column and the
    // type of the new one.
    EXPECT_EQ(Folded(rebuilt.Model).toStdString(), Folded(renamed).toStdString());
}

namespace {

// One script for all the cases of the test below. The quoted "$" names belong to the user and must
// not be taken for system names. Q is the parent of R but is left out of the selection. SET TERM
// changes the terminator because the bodies of the triggers and the procedure contain semicolons.
const char* const CatalogCases = R"(CREATE DOMAIN "ABC$X" AS INTEGER;
CREATE DOMAIN D_REQUIRED AS INTEGER NOT NULL;
CREATE DOMAIN D_NAME AS VARCHAR(20) CHARACTER SET UTF8 DEFAULT 'abc' CHECK (VALUE <> '') COLLATE UNICODE_CI;
CREATE GENERATOR G_ONE;
SET GENERATOR G_ONE TO 5;
CREATE TABLE P (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK_P PRIMARY KEY (A, B));
CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(20) CHARACTER SET UTF8, AMOUNT NUMERIC(15,2),
  RATE DECIMAL(9,3), REQ D_REQUIRED, NAMED D_NAME, ODD "ABC$X", GRID INTEGER[1:3, 0:4], A INTEGER, B INTEGER,
  X INTEGER DEFAULT 0, TOTAL COMPUTED BY (A + B),
  CONSTRAINT CK_BOTH CHECK ((A > 0) and (B > 0)));
CREATE DESCENDING INDEX IDX_T_AB ON T (A, B);
CREATE UNIQUE INDEX "ABC$IDX" ON T (X);
CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, PA INTEGER, PB INTEGER,
  CONSTRAINT FK_C_P FOREIGN KEY (PA, PB) REFERENCES P (A, B) ON DELETE CASCADE ON UPDATE SET NULL);
CREATE TABLE Q (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, QID INTEGER, CONSTRAINT FK_R_Q FOREIGN KEY (QID) REFERENCES Q (ID));
CREATE VIEW V AS SELECT ID FROM T;
SET TERM ^ ;
CREATE TRIGGER TR_T FOR T ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN NEW.X = 1; END^
CREATE TRIGGER TR_OFF FOR T INACTIVE AFTER DELETE AS BEGIN END^
CREATE PROCEDURE PR (A INTEGER, B VARCHAR(20), D D_REQUIRED) RETURNS (C NUMERIC(9,2)) AS BEGIN C = A; SUSPEND; END^
SET TERM ; ^
COMMIT;
)";

// Gives null when the table or the column is missing; Type handles that, while the direct uses
// below rely on the column being there.
TCRVAttribute* Column(TCRVDataDictionary& Model, const QString& Table, const QString& Name)
{
    TCRVEntity* entity = Model.FindEntityByQualifiedName(Table);
    return entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Name)) : nullptr;
}

// Puts a column's type in one text to compare, such as "NUMERIC(15,2)", with " NN" added when it
// is not null.
QString Type(TCRVDataDictionary& Model, const QString& Table, const QString& Name)
{
    const TCRVAttribute* a = Column(Model, Table, Name);
    // A missing column gives a text that matches no type, so the check fails with a readable
    // message.
    if (!a)
        return u"missing"_s;
    const TCRVDataType* t = a->GetDataType();
    return u"%1(%2,%3)%4"_s.arg(t->DataType, t->Length).arg(t->Precision).arg(a->IsNotNull() ? u" NN"_s : QString());
}

} // namespace

TEST_F(FirebirdDatabase, CatalogCasesImportSoundly)
{
    ScratchDatabase db(SqlSystem::Firebird);
    const auto created = db.RunScript(QString::fromUtf8(CatalogCases));
    ASSERT_TRUE(created.Ok()) << created.Output.toStdString();
    // Q is left out on purpose, so the foreign key from R finds no parent table.
    const QStringList selection = {u"P"_s, u"T"_s, u"C"_s, u"R"_s};
    TImported imported;
    Import(db, u"firebird15"_s, imported, nullptr, &selection);
    TCRVDataDictionary& m = imported.Model;
    // Columns: lengths in characters, scales, NOT NULL of a domain, an array as one column.
    EXPECT_EQ(Type(m, u"T"_s, u"N"_s), u"VARCHAR(20,0)"_s);
    EXPECT_EQ(Type(m, u"T"_s, u"AMOUNT"_s), u"NUMERIC(15,2)"_s);
    EXPECT_EQ(Type(m, u"T"_s, u"RATE"_s), u"DECIMAL(9,3)"_s);
    // The column itself has no NOT NULL; it comes from the domain D_REQUIRED.
    EXPECT_EQ(Type(m, u"T"_s, u"REQ"_s), u"INTEGER(0,0) NN"_s);
    // A computed column has "COMPUTED BY" in place of a type, and its expression is kept apart
    // with the parentheses it was written in.
    EXPECT_EQ(Type(m, u"T"_s, u"TOTAL"_s), u"COMPUTED BY(0,0)"_s);
    EXPECT_EQ(Column(m, u"T"_s, u"TOTAL"_s)->GetDataType()->RareTexts().Expression, u"(A + B)"_s);
    EXPECT_EQ(Column(m, u"T"_s, u"X"_s)->GetDefaultValue(), u"0"_s);
    EXPECT_EQ(Column(m, u"T"_s, u"NAMED"_s)->GetDomainName(), u"D_NAME"_s);
    EXPECT_EQ(Column(m, u"T"_s, u"ODD"_s)->GetDomainName(), u"ABC$X"_s);
    TCRVEntity* t = m.FindEntityByQualifiedName(u"T"_s);
    ASSERT_NE(t, nullptr);
    // The array column GRID counts once although it has two dimensions.
    EXPECT_EQ(t->Attributes.Count(), 12);
    EXPECT_EQ(Column(m, u"T"_s, u"GRID"_s)->GetDataType()->RareTexts().ArrayOptions, u"[1:3,0:4]"_s);
    // Checks keep the parentheses that are not around the whole expression.
    ASSERT_EQ(t->Constraints.Count(), 1);
    // The script has a second pair of parentheses around the whole condition, and none of it is
    // left. The engine also records NOT NULL as constraints; the count of 1 shows that these are
    // not imported as checks.
    EXPECT_EQ(t->GetConstraint(0)->Value, u"(A > 0) and (B > 0)"_s);
    // Indexes: the descending one with both columns, the user's own "$" name, no key index.
    QStringList indexes;
    for (int i = 0; i < t->Indexes.Count(); ++i) {
        auto* x = static_cast<TCRVIndex*>(t->Indexes.GetItem(i));
        indexes.append(u"%1 %2 %3 (%4)"_s.arg(x->GetName(), x->IndexType, x->IndexSortOption,
                                               x->GetColumnsText(QString(), QString())));
    }
    // The two blanks after IDX_T_AB are the empty index type. The index behind the primary key is
    // missing from the list, as the key itself brings it.
    EXPECT_EQ(indexes, QStringList({u"IDX_T_AB  DESC (A, B)"_s, u"ABC$IDX UNIQUE ASC (X)"_s}));
    // Domains: the user's "$" name stays, the check and collation come through.
    auto* named = static_cast<TCRVDomain*>(m.FindDomainByQualifiedName(u"D_NAME"_s));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetCheckExpression(), u"VALUE <> ''"_s);
    // The model holds a text default without its quotes; generation quotes it again.
    EXPECT_EQ(named->GetDefaultValue(), u"abc"_s);
    EXPECT_EQ(named->Collate, u"UNICODE_CI"_s);
    EXPECT_EQ(named->DataType->Length, u"20"_s);
    EXPECT_NE(m.FindDomainByQualifiedName(u"ABC$X"_s), nullptr);
    // Generator with its value, trigger events, procedure head, view code.
    auto* generator = static_cast<TCRVSequence*>(m.FindByQualifiedName(u"G_ONE"_s));
    ASSERT_NE(generator, nullptr);
    // Set to 5, the generator gives 6 next.
    EXPECT_EQ(generator->Seed, 6);
    ASSERT_EQ(t->Triggers.Count(), 2);
    QStringList triggers;
    for (int i = 0; i < t->Triggers.Count(); ++i)
        triggers.append(static_cast<TCRVTrigger*>(t->Triggers.GetItem(i))->Code.section(u"\r\n"_s, 1, 1));
    // Sorted because the order of the triggers is not what is checked. The inactive trigger is
    // imported like the active one.
    triggers.sort();
    EXPECT_EQ(triggers, QStringList({u"AFTER DELETE"_s, u"BEFORE INSERT OR UPDATE"_s}));
    auto* procedure = static_cast<TCRVProcedure*>(m.FindByQualifiedName(u"PR"_s));
    ASSERT_NE(procedure, nullptr);
    // The parameter D keeps the name of its domain instead of the INTEGER behind it.
    EXPECT_TRUE(procedure->Code.startsWith(u"CREATE PROCEDURE %procname%\r\n(A INTEGER , B VARCHAR(20), D D_REQUIRED )\r\n"
                                           u"RETURNS (C NUMERIC(9,2))\r\n\r\nAS\r\n"_s))
        << procedure->Code.toStdString();
    auto* view = static_cast<TCRVView*>(m.FindByQualifiedName(u"V"_s));
    ASSERT_NE(view, nullptr);
    // Would appear if the AS of the head and the stored SELECT were joined without a blank between
    // them.
    EXPECT_FALSE(view->Code.contains(u"ASSELECT"_s)) << view->Code.toStdString();
    // Relationships: the actions and both pairs in order; a parent outside the selection.
    QList<TCRVRelationship*> relationships;
    m.GetRelationships(relationships);
    // Only C to P is left: the key from R was dropped because Q is not in the model.
    ASSERT_EQ(relationships.size(), 1);
    EXPECT_EQ(relationships.first()->GetName(), u"FK_C_P"_s);
    EXPECT_EQ(relationships.first()->DeleteRule, 2);
    EXPECT_EQ(relationships.first()->UpdateRule, 3);
    // Each pair is the parent's column and then the child's, in the order of the key.
    EXPECT_EQ(ModelDescription::Pairs(relationships.first()), u"A=PA,B=PB"_s);
    // The missing parent counts as one error and does not stop the import; the rest of the model
    // was checked above.
    EXPECT_EQ(imported.Errors, 1) << imported.Log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(imported.Log.join(u"\n"_s).contains(
        u"Error while retrieving relationship \"FK_R_Q\".Parent table \"Q\" not found."_s))
        << imported.Log.join(u"\n"_s).toStdString();

    // Without the index option no index is read.
    TCRVSettingsList options;
    options.SetValue(u"RevEngIndexes"_s, u"0"_s);
    TImported bare;
    Import(db, u"firebird15"_s, bare, &options, &selection);
    // The same table had two indexes in the first import, so the option makes the difference.
    EXPECT_EQ(bare.Model.FindEntityByQualifiedName(u"T"_s)->Indexes.Count(), 0);

    // Name lists and the trigger state.
    TInterBaseConnection connection;
    connection.SetDBID(u"firebird15"_s);
    Login(db, connection.Parameters);
    connection.Connect();
    QStringList names;
    // One list serves all these calls. Each expected result holds only the names of its own call,
    // so a call must replace what the list held.
    connection.GetDomainNames(names, false);
    names.sort();
    EXPECT_EQ(names, QStringList({u"ABC$X"_s, u"D_NAME"_s, u"D_REQUIRED"_s}));
    connection.GetTableNames(names, false);
    // Not sorted by the test: the driver gives the tables in order of name, while the script made
    // P first. Q is listed too, as the selection belongs to the import.
    EXPECT_EQ(names, QStringList({u"C"_s, u"P"_s, u"Q"_s, u"R"_s, u"T"_s}));
    connection.GetSequenceNames(names, false);
    EXPECT_EQ(names, QStringList{u"G_ONE"_s});
    connection.GetProcedureNames(names, false);
    EXPECT_EQ(names, QStringList{u"PR"_s});
    connection.GetViewNames(names, false);
    EXPECT_EQ(names, QStringList{u"V"_s});
    for (int i = 0; i < t->Triggers.Count(); ++i) {
        auto* trigger = static_cast<TCRVTrigger*>(t->Triggers.GetItem(i));
        // The state is asked of the database for a trigger of the model; only TR_OFF was created
        // inactive.
        EXPECT_EQ(connection.IsTriggerDisabled(trigger), trigger->GetName() == u"TR_OFF"_s);
    }
    EXPECT_EQ(connection.GetCharacterSetName(0), u"NONE"_s);
    connection.Disconnect();
}

// A statement too long for the literal of the block that runs DDL on its own runs as it is.
TEST_F(FirebirdDatabase, DDLOfAnyLengthRunsThroughTheConnection)
{
    ScratchDatabase db(SqlSystem::Firebird);
    QStringList columns;
    for (int i = 0; i < 4000; ++i)
        columns << u"COLUMN_NUMBER_%1 INTEGER"_s.arg(i);
    // With 4000 columns the statement comes to 110,908 characters.
    const QString wide = u"CREATE TABLE WIDE (%1)"_s.arg(columns.join(u", "_s));
    // Guards the test itself: with fewer or shorter columns the statement would fit the literal,
    // and the long path would no longer be tested.
    ASSERT_GT(wide.size(), 65535);
    TInterBaseConnection connection;
    connection.SetDBID(u"firebird15"_s);
    Login(db, connection.Parameters);
    connection.Connect();
    connection.ExecuteSQL(wide);
    // The short statement does fit the literal, so its own quotes have to survive being quoted
    // once more.
    connection.ExecuteSQL(u"CREATE TABLE NARROW (A INTEGER, B VARCHAR(10) DEFAULT 'x''y')"_s);
    connection.Disconnect();
    // Both tables are counted in the catalog through the scratch database, which shows that the
    // statements took effect beyond the connection that ran them.
    EXPECT_EQ(db.Query(u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'WIDE'"_s),
              QStringList{u"4000"_s});
    EXPECT_EQ(db.Query(u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'NARROW'"_s),
              QStringList{u"2"_s});
}

TEST(InterBaseDriver, UnsupportedTargetEndsTheDomainStep)
{
    TInterBaseConnection connection;
    // The id is set directly on the member and Connect is not called: the target is refused before
    // a database is needed.
    connection.DBID = u"xyz"_s;
    TCRVDataDictionary model;
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { connection.ImportDomains(&model); }),
              u"unsupported database dbid: \"xyz\" found"_s);
}
