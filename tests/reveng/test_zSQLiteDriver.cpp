/*
 * Checks the SQLite import and restructuring from both ends: real database files are created with
 * plain SQL, read back into a model and compared as sorted text, while pairs of in-memory models
 * drive the decision to rebuild a table and the script that does it. The import tests run
 * MakeDatabase, then Import, then turn tables, columns and relationships into strings so that one
 * comparison shows a whole difference. The restructuring tests start from two equal models and
 * alter the new one. The fixture sets up the import core and the definitions folder before each
 * test body runs.
 */
#include "reveng/zSQLiteDriver.h"

#include "reveng/zImportDatabase.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDDLUtils.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include "tests/ddl/RichModel.h"
#include "tests/reveng/SQLiteImport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A database file made by SQLite itself from the statements.
QString MakeDatabase(const QStringList& Statements)
{
    const QString file = TarvikTest::NewTempDir() + u"/test.sqlite"_s;
    // Qt keeps connections in a registry shared by the whole program, so a random name avoids
    // replacing one that is already open.
    const QString name = QUuid::createUuid().toString();
    {
        // The handle and the queries live in this inner scope because QSqlDatabase::removeDatabase
        // must run after they are destroyed; otherwise Qt warns that the connection is still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        for (const QString& statement : Statements) {
            QSqlQuery query(db);
            // A failed statement is reported with SQLite's own message and the remaining ones
            // still run, so one bad line of SQL may cause several failures. ASSERT_TRUE cannot be
            // used here, since it needs a function that returns void.
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return file;
}

// Gathers what one import leaves behind. The entities handed out by Table are looked up in Model,
// so keep this object alive while using them.
struct TImported
{
    TCRVDataDictionary Model;
    QStringList Log;
    int Errors = 0;
};

// Fills Result in place. The target is set before the import starts, and leaving Selection null
// imports without a restriction to named tables.
void Import(TImported& Result, const QString& File, const QStringList* Selection = nullptr)
{
    Result.Model.SetTargetDBMS(u"sqlite"_s);
    TCRVSettingsList parameters;
    parameters.SetValue(u"DATABASEFILE"_s, File);
    Result.Errors =
        ImportDatabaseIntoModel(&Result.Model, parameters, nullptr, nullptr, Selection, &Result.Log);
}

// Gives null for a table the model does not hold, which the selection test relies on; check the
// result before dereferencing it if the table may be absent.
TCRVEntity* Table(TImported& Import, const QString& Name)
{
    return Import.Model.FindEntityByQualifiedName(Name);
}

// Writes each pair as parent=child in stored order, so a key over two columns reads "a=ha,b=hb".
// The attribute lookups are dereferenced directly, so both ends of each pair must exist.
QString Pairs(const TCRVRelationship* Relationship)
{
    QStringList pairs;
    for (int i = 0; i < Relationship->PairCount(); ++i)
        pairs.append(Relationship->FindParentAttribute(Relationship->GetPair(i)->KeyID)->GetName() + u"="_s +
                     Relationship->FindChildAttribute(Relationship->GetPair(i)->ForeignKeyID)->GetName());
    return pairs.join(u","_s);
}

// Gives one line per relationship, with the numeric update rule after u and the delete rule after
// d. In the expected values below CASCADE appears as 2 and an absent clause as 0, so
// "customer->orders id=cust_id u0 d2" cascades on delete.
QStringList Relationships(TImported& Import)
{
    QList<TCRVRelationship*> relationships;
    Import.Model.GetRelationships(relationships);
    QStringList lines;
    // The three names go in with a single arg call, which does not search inserted text for
    // further markers. The later calls do, but a name such as "a b%s" is unharmed because a marker
    // needs a digit after the percent sign.
    for (TCRVRelationship* r : relationships)
        lines.append(u"%1->%2 %3 u%4 d%5"_s
                         .arg(r->GetParentEntity()->GetName(), r->GetChildEntity()->GetName(), Pairs(r))
                         .arg(r->UpdateRule)
                         .arg(r->DeleteRule));
    // Sorting makes the comparison independent of the order in the model, while the order of pairs
    // within a line is kept and still tested.
    lines.sort();
    return lines;
}

// A null entity gives an empty list, so a table that was not imported shows up as a failed
// comparison instead of a crash.
QStringList Columns(TCRVEntity* Entity)
{
    QStringList names;
    for (int i = 0; Entity && i < Entity->Attributes.Count(); ++i)
        names.append(Entity->GetAttribute(i)->GetName());
    return names;
}

} // namespace

class SQLiteDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    }
};

// The temporary connection lives until the end of the full expression, so the cast pointer is
// still valid when compared. A null result or another connection class both give null and fail the
// test.
TEST_F(SQLiteDriver, TheFactoryMakesTheSQLiteConnection)
{
    EXPECT_NE(dynamic_cast<TSQLiteConnection*>(CreateDatabaseConnection(u"sqlite"_s).get()), nullptr);
}

// SQLite by default creates a file that does not exist when it is opened. The check therefore has
// to come before opening, or a mistyped path would yield a new empty database instead of an error.
TEST_F(SQLiteDriver, AMissingFileFailsBeforeAnyConnection)
{
    TSQLiteConnection connection;
    connection.Parameters.SetValue(u"DATABASEFILE"_s, TarvikTest::NewTempDir() + u"/none.sqlite"_s);
    // A try block is used because the exact text matters as well as the exception type. FAIL is
    // reached if Connect returns normally, and it leaves the test at once.
    try {
        connection.Connect();
        FAIL() << "no exception";
    } catch (const ECRVError& e) {
        EXPECT_STREQ(e.what(), "Database filename does not exist.");
    }
    EXPECT_FALSE(connection.IsConnected());
}

TEST_F(SQLiteDriver, TablesKeysIndexesAndTriggers)
{
    // The default with brackets, the check with a quoted comma and the SQL comment between two
    // columns are all text that a simple split on commas or brackets would cut in the wrong place.
    // The newline in the string ends the SQL comment, so region is still a column.
    const QString file = MakeDatabase({
        u"CREATE TABLE customer (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT DEFAULT 'a b (c)', "
        "-- the code of the region\n region TEXT CHECK (region <> 'x, y'))"_s,
        // A column REFERENCES without a column list must not swallow the columns after it.
        u"CREATE TABLE orders (id INTEGER PRIMARY KEY, cust_id INTEGER REFERENCES customer ON DELETE "
        u"CASCADE, "
        "note TEXT, \"my col\" TEXT)"_s,
        u"CREATE INDEX ix_note ON orders(note DESC)"_s,
        u"CREATE INDEX ix_expr ON orders(lower(note), \"my col\" COLLATE NOCASE DESC)"_s,
        u"CREATE UNIQUE INDEX ux_cust ON orders(cust_id ASC, id)"_s,
        u"CREATE TABLE head (a INTEGER, b INTEGER, PRIMARY KEY (a, b))"_s,
        u"CREATE TABLE line (n INTEGER, ha INTEGER, hb INTEGER, "
        "FOREIGN KEY (ha, hb) REFERENCES head (a, b) ON UPDATE CASCADE)"_s,
        u"CREATE TRIGGER tr_orders AFTER INSERT ON orders BEGIN UPDATE orders SET note = 'n' WHERE id = new.id; END"_s,
        u"CREATE VIEW v_orders AS SELECT id, note FROM orders"_s,
    });
    TImported import;
    Import(import, file);
    EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();

    QList<TCRVEntity*> entities;
    import.Model.GetEntities(entities);
    // sqlite_sequence, made by AUTOINCREMENT, is not a table of the model.
    EXPECT_EQ(entities.size(), 4);
    // Both columns after the REFERENCES clause must be present, and "my col" must arrive without
    // its quotes.
    EXPECT_EQ(Columns(Table(import, u"orders"_s)),
              (QStringList{u"id"_s, u"cust_id"_s, u"note"_s, u"my col"_s}));
    EXPECT_EQ(Columns(Table(import, u"customer"_s)), (QStringList{u"id"_s, u"name"_s, u"region"_s}));
    auto* name = static_cast<TCRVAttribute*>(Table(import, u"customer"_s)->Attributes.FindByName(u"name"_s));
    // The model holds the bare value: the outer SQL quotes are gone while the spaces and brackets
    // inside remain.
    EXPECT_EQ(name->GetDefaultValue(), u"a b (c)"_s);
    auto* region =
        static_cast<TCRVAttribute*>(Table(import, u"customer"_s)->Attributes.FindByName(u"region"_s));
    // The brackets around the check are removed, but the quotes around 'x, y' belong to the
    // expression and must survive.
    EXPECT_EQ(region->GetCheckValue(), u"region <> 'x, y'"_s);
    EXPECT_TRUE(static_cast<TCRVAttribute*>(Table(import, u"orders"_s)->Attributes.FindByName(u"id"_s))
                    ->IsPrimaryKey());

    // One relationship per key, pairs in key order; a key without parent columns takes the parent's key.
    EXPECT_EQ(Relationships(import),
              (QStringList{u"customer->orders id=cust_id u0 d2"_s, u"head->line a=ha,b=hb u2 d0"_s}))
        << Relationships(import).join(u"\n"_s).toStdString();

    // Each index is written as name[type](column direction,...), which puts uniqueness, column
    // order and sort direction into one comparable string.
    TCRVEntity* orders = Table(import, u"orders"_s);
    QStringList indexes;
    for (int i = 0; i < orders->Indexes.Count(); ++i) {
        auto* index = static_cast<TCRVIndex*>(orders->Indexes.GetItem(i));
        QStringList columns;
        for (int c = 0; c < index->ColumnCount(); ++c)
            columns.append(index->GetColumn(c)->GetAttribute()->GetName() + u" "_s +
                           index->GetColumn(c)->ColumnSortOption);
        indexes.append(index->GetName() + u"["_s + index->IndexType + u"]("_s + columns.join(u","_s) +
                       u")"_s);
    }
    indexes.sort();
    // In ix_expr the expression lower(note) names no plain column and is left out, so one column
    // remains. For ux_cust the explicit ASC is kept, while id has no direction and therefore ends
    // in a bare space.
    EXPECT_EQ(indexes, (QStringList{u"ix_expr[](my col DESC)"_s, u"ix_note[](note DESC)"_s,
                                    u"ux_cust[UNIQUE](cust_id ASC,id )"_s}));
    // SQLite creates an automatic index for the two-column primary key of head; it must not turn
    // up as an index of the model.
    EXPECT_EQ(Table(import, u"head"_s)->Indexes.Count(), 0);

    // An assertion rather than an expectation, because the next line takes the first trigger and
    // dereferences it.
    ASSERT_EQ(orders->Triggers.Count(), 1);
    auto* trigger = static_cast<TCRVTrigger*>(orders->Triggers.GetItem(0));
    EXPECT_EQ(trigger->GetName(), u"tr_orders"_s);
    EXPECT_TRUE(trigger->Code.contains(u"UPDATE orders SET note = 'n'"_s)) << trigger->Code.toStdString();
    QList<TCRVView*> views;
    import.Model.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->GetName(), u"v_orders"_s);
    EXPECT_EQ(import.Log.filter(u"Adding index \"orders.ix_note\"."_s).size(), 1);
}

// The %s in table and column names would be altered if a name were ever used as a format string,
// and the space and the apostrophe need correct quoting in every query that carries them.
TEST_F(SQLiteDriver, NamesWithQuotesAndTheSelection)
{
    const QString file = MakeDatabase({
        u"CREATE TABLE \"a b%s\" (id INTEGER PRIMARY KEY, \"%s\" TEXT)"_s,
        u"CREATE INDEX \"ix it's\" ON \"a b%s\" (\"%s\")"_s,
        u"CREATE TABLE kid (id INTEGER, p INTEGER REFERENCES \"a b%s\"(id))"_s,
        u"CREATE TRIGGER tr AFTER INSERT ON \"a b%s\" BEGIN SELECT 1; END"_s,
        u"CREATE TABLE other (x INTEGER)"_s,
        u"CREATE TRIGGER tr_other AFTER INSERT ON other BEGIN SELECT 1; END"_s,
    });
    TImported import;
    // KID is written in capitals although the table is called kid, so the relationship expected at
    // the end also proves that the selection ignores case.
    const QStringList selection{u"a b%s"_s, u"KID"_s};
    Import(import, file, &selection);
    EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
    TCRVEntity* quoted = Table(import, u"a b%s"_s);
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(Columns(quoted), (QStringList{u"id"_s, u"%s"_s}));
    ASSERT_EQ(quoted->Indexes.Count(), 1);
    EXPECT_EQ(static_cast<TCRVIndex*>(quoted->Indexes.GetItem(0))->GetColumnsText(QString(), QString()),
              u"%s"_s);
    EXPECT_EQ(quoted->Triggers.Count(), 1);
    // The table other exists in the file but not in the selection, so it must be missing from the
    // model.
    EXPECT_EQ(Table(import, u"other"_s), nullptr);
    EXPECT_EQ(Relationships(import), (QStringList{u"a b%s->kid id=p u0 d0"_s}));
}

// Both import steps must catch their own failure, count it and log it, because an exception
// leaving either one would end this test before the checks.
TEST_F(SQLiteDriver, AFailingStepIsLoggedAndTheImportGoesOn)
{
    const QString file = MakeDatabase({u"CREATE TABLE t (id INTEGER PRIMARY KEY)"_s});
    TSQLiteConnection connection;
    connection.SetDBID(u"sqlite"_s);
    connection.Parameters.SetValue(u"DATABASEFILE"_s, file);
    connection.Connect();
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"sqlite"_s);
    auto* entity = model.AddNew<TCRVEntity>();
    entity->SetName(u"t"_s);
    // Closing the connection after a successful Connect makes the queries of the next two calls
    // fail, while the file and the entity themselves are in order.
    connection.Disconnect();
    connection.ImportIndexes(entity);
    connection.ImportTableForeignKeys(&model, entity);
    // One error for each of the two steps: the second still ran after the first had failed.
    ASSERT_EQ(connection.ErrorCount, 2);
    EXPECT_TRUE(connection.Lines.filter(u"Error while retrieving index(es) for table \"t\"."_s).size() == 1);
    EXPECT_TRUE(connection.Lines.filter(u"Error while retrieving relationships."_s).size() == 1);
}

// ---- Restructure

TEST_F(SQLiteDriver, CreateDatabaseAsksBeforeItReplacesAFile)
{
    // The table kept is the marker that tells the old file from a new one when the table names are
    // read back.
    const QString file = MakeDatabase({u"CREATE TABLE kept (x INTEGER)"_s});
    TSQLiteConnection connection;
    connection.SetDBID(u"sqlite"_s);
    connection.Parameters.SetValue(u"DATABASEFILE"_s, file);
    // The handler is shared state outside this test, so it is saved here and put back at the end.
    // The lambdas below capture locals by reference and must not stay installed after the loop.
    const auto saved = AskYesNoHandler;
    QStringList questions;
    // The refusal comes first because it has to leave the file in place for the second round; in
    // the other order the marker table would already be gone.
    for (const bool answer : {false, true}) {
        AskYesNoHandler = [&](const QString& Question) {
            questions.append(Question);
            return answer;
        };
        if (answer) {
            EXPECT_TRUE(connection.Restructure->CreateDatabase());
        } else {
            // A refusal is reported as an exception and not as a false return, so callers have to
            // be ready to catch it.
            EXPECT_THROW(connection.Restructure->CreateDatabase(), ECRVError);
        }
        // Reopening the file checks what is on disk: after no it still lists kept, after yes it
        // lists no tables.
        connection.Connect();
        QStringList tables;
        connection.GetTableNames(tables, true);
        connection.Disconnect();
        EXPECT_EQ(tables, answer ? QStringList() : QStringList{u"kept"_s});
    }
    AskYesNoHandler = saved;
    EXPECT_EQ(questions.size(), 2);
    // A new file is made without a question.
    connection.Parameters.SetValue(u"DATABASEFILE"_s, TarvikTest::NewTempDir() + u"/new.sqlite"_s);
    // With no handler installed, creating the new file cannot depend on an answer from one.
    AskYesNoHandler = nullptr;
    EXPECT_TRUE(connection.Restructure->CreateDatabase());
    EXPECT_TRUE(QFile::exists(connection.Parameters.GetValue(u"DATABASEFILE"_s)));
    AskYesNoHandler = saved;
}

namespace {

// The model of the database and the target model, the same objects with the same identifiers.
struct TTwoModels
{
    // Rich is the new side and Old a copy taken in the constructor, before a test changes
    // anything. Whatever a test then does to Rich is the whole difference between them.
    TRichModel Rich{u"sqlite"_s, false};
    TCRVDataDictionary Old;
    TTwoModels() { Old.Assign(Rich.Model); }
    TCRVEntity* New(const QString& Name) { return Rich.Model.FindEntityByQualifiedName(Name); }
    TCRVEntity* Was(const QString& Name) { return Old.FindEntityByQualifiedName(Name); }
    // Looks in the new model, so changes made through the result leave Old untouched. The table
    // has to exist, as it is dereferenced unchecked.
    TCRVAttribute* Column(const QString& Table, const QString& Name)
    {
        return static_cast<TCRVAttribute*>(New(Table)->Attributes.FindByName(Name));
    }
};

} // namespace

// Each row applies one change to the new model and states whether the table must be rebuilt. The
// unchanged model and the added column are the two cases that expect false.
TEST_F(SQLiteDriver, MustRecreateTableOnEveryChangeButANewColumn)
{
    struct Case
    {
        const char* Change;
        std::function<void(TTwoModels&)> Apply;
        bool Rebuild;
    };
    const Case cases[] = {
        {"nothing", [](TTwoModels&) {}, false},
        {"a new column",
         [](TTwoModels& M) {
             auto* a = static_cast<TCRVAttribute*>(
                 M.New(u"Customer"_s)->AddChildObject(ClassOf<TCRVAttribute>(), false));
             a->SetName(u"Phone"_s);
             a->GetDataType()->SetListName(u"VARCHAR"_s);
         },
         false},
        {"a dropped column",
         [](TTwoModels& M) {
             M.New(u"Customer"_s)->Attributes.DeleteObject(M.Column(u"Customer"_s, u"Email"_s));
         },
         true},
        {"a name that differs in case",
         [](TTwoModels& M) { M.Column(u"Customer"_s, u"Name"_s)->SetName(u"NAME"_s); }, true},
        {"a changed default",
         [](TTwoModels& M) { M.Column(u"Customer"_s, u"Rating"_s)->SetDefaultValue(u"1"_s); }, true},
        {"a changed type",
         [](TTwoModels& M) { M.Column(u"Customer"_s, u"Name"_s)->GetDataType()->SetLength(u"90"_s); }, true},
        {"not null", [](TTwoModels& M) { M.Column(u"Customer"_s, u"Email"_s)->SetNotNull(true); }, true},
        {"a moved column", [](TTwoModels& M) { M.Column(u"Customer"_s, u"Email"_s)->PositionChanged = true; },
         true},
        {"a changed table check",
         [](TTwoModels& M) { M.New(u"OrderLine"_s)->GetConstraint(0)->Value = u"Quantity > 1"_s; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Change);
        // Fresh models for each case keep changes from adding up; otherwise the first change that
        // needs a rebuild would make the later ones pass as well.
        TTwoModels models;
        c.Apply(models);
        // The table to compare is picked by the text of the case: the check change touches
        // OrderLine, the others Customer. A new case on another table, or a reworded label, needs
        // this choice adjusted too.
        const QString table =
            QString::fromUtf8(c.Change) == u"a changed table check"_s ? u"OrderLine"_s : u"Customer"_s;
        TSQLiteConnection connection;
        connection.SetDBID(u"sqlite"_s);
        EXPECT_EQ(connection.Restructure->MustRecreateTable(models.New(table), models.Was(table)), c.Rebuild);
    }
    // A new foreign key of a table that is otherwise the same.
    TTwoModels models;
    // The relationship is added to the new model alone, so the old OrderLine has no counterpart
    // for its key.
    auto* relationship = models.Rich.Model.AddNew<TCRVRelationship>();
    relationship->RelationshipType = rtNonIdentifying;
    relationship->SetParentObjectID(models.New(u"Customer"_s)->ID());
    relationship->SetChildObjectID(models.New(u"OrderLine"_s)->ID());
    relationship->AddMissingForeignKeys();
    TSQLiteConnection connection;
    connection.SetDBID(u"sqlite"_s);
    EXPECT_TRUE(
        connection.Restructure->MustRecreateTable(models.New(u"OrderLine"_s), models.Was(u"OrderLine"_s)));
}

// Phone is new and Rating is dropped, so CustomerId, Name and Email are the shared columns that
// the copy must carry over.
TEST_F(SQLiteDriver, RecreateTableCopiesTheSharedColumnsUnderAWorkingName)
{
    TTwoModels models;
    auto* phone = static_cast<TCRVAttribute*>(
        models.New(u"Customer"_s)->AddChildObject(ClassOf<TCRVAttribute>(), false));
    phone->SetName(u"Phone"_s);
    phone->GetDataType()->SetListName(u"VARCHAR"_s);
    models.New(u"Customer"_s)->Attributes.DeleteObject(models.Column(u"Customer"_s, u"Rating"_s));
    TSQLiteConnection connection;
    connection.SetDBID(u"sqlite"_s);
    TDBRestructure& builder = *connection.Restructure;
    // In script mode the statements are collected in ScriptLines, which is why this test opens no
    // connection and needs no database file.
    builder.ScriptMode = true;
    // The builder and its template filler each hold a pointer to the old model, and both have to
    // be set before RecreateTable.
    builder.Model = &models.Rich.Model;
    builder.OtherModel = &models.Old;
    builder.TemplateFiller->OldModel = &models.Old;
    ASSERT_TRUE(builder.RecreateTable(models.New(u"Customer"_s), models.Was(u"Customer"_s)));
    const QString script = builder.ScriptLines.join(u"\n"_s);
    // The working name appears in the script, but both entities must carry their real name again
    // afterwards.
    EXPECT_EQ(models.New(u"Customer"_s)->GetName(), u"Customer"_s);
    EXPECT_EQ(models.Was(u"Customer"_s)->GetName(), u"Customer"_s);
    // The order protects the data: rows are copied before the old table is dropped, and the rename
    // has to wait until the name is free. Indexes come last because dropping a table in SQLite
    // drops its indexes with it.
    const QStringList expected = {
        u"CREATE TABLE \"Customer_TMP\""_s,
        u"INSERT INTO \"Customer_TMP\" (\"CustomerId\",\"Name\",\"Email\")"_s,
        u"SELECT \"CustomerId\",\"Name\",\"Email\" FROM \"Customer\""_s,
        u"DROP TABLE \"Customer\""_s,
        u"ALTER TABLE \"Customer_TMP\" RENAME TO \"Customer\""_s,
        u"CREATE INDEX"_s,
    };
    // Each search starts where the previous text was found, so the right statements in the wrong
    // order fail. A missing text leaves the position unchanged, and the remaining texts are still
    // checked.
    qsizetype at = 0;
    for (const QString& text : expected) {
        const qsizetype found = script.indexOf(text, at);
        EXPECT_GE(found, 0) << text.toStdString() << "\n" << script.toStdString();
        if (found >= 0)
            at = found;
    }
    // The dropped column may appear neither in the new table nor in the copied column lists.
    EXPECT_FALSE(script.contains(u"Rating"_s));
}
