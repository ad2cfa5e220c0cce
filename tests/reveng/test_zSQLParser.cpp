/*
 * Feeds SQL scripts of several database systems to the importer and compares the resulting model
 * with what each script states. Scripts pass through ImportText or ImportFile into a new model,
 * which comes back in a TImport together with the log and the error count. Table and Column then
 * find objects without regard to letter case or quotes, and Canonical turns a whole model into
 * text that can be compared across dialects. ImportFile names the definitions folder again at each
 * call, because that setting is shared by the whole process. The cases range from a complete
 * sample database to broken scripts, statement splitting, delimited names and sequences.
 */
#include "reveng/zSQLParser.h"

#include "reveng/zImportDatabase.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "foundation/zStringUtils.h"

#include "tests/reveng/ModelDescription.h"
#include "tests/reveng/SQLiteImport.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Owns the model, so every entity, column or sequence a test looks up is valid only as long as the
// TImport lives. Keep the result in a local variable before calling Table or Column on it. The
// unique_ptr makes it movable but not copyable.
struct TImport
{
    std::unique_ptr<TCRVDataDictionary> Model = std::make_unique<TCRVDataDictionary>();
    QStringList Log;
    // The value returned by ImportSQLFileIntoModel. The test of broken scripts expects it to equal
    // the number of log lines that hold "Error : ".
    int Errors = 0;
};

// The definitions folder is named before the target, and the target before the import, because the
// script is read by the rules of its target. A failed statement does not stop the import: it shows
// in Errors and Log, and the model keeps what could be read.
TImport ImportFile(const QString& Target, const QString& File, const TCRVSettingsList* Options = nullptr)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TImport result;
    result.Model->SetTargetDBMS(Target);
    result.Errors = ImportSQLFileIntoModel(result.Model.get(), Options, File, nullptr, &result.Log);
    return result;
}

// The script goes through a real file in a new temporary folder, so reading and decoding the file
// are part of each test. The text is written as UTF-8.
TImport ImportText(const QString& Target, const QString& Script, const TCRVSettingsList* Options = nullptr)
{
    const QString file = TarvikTest::NewTempDir() + u"/script.sql"_s;
    TarvikTest::WriteBytes(file, Script.toUtf8());
    return ImportFile(Target, file, Options);
}

// The name without the double quotes around it that keep it outside the target's letter case;
// quotes inside it are its own.
QString WithoutOuterQuotes(const QString& Name)
{
    // Only the pair at the two ends goes. The name "a"b" becomes a"b here, while Bare would give
    // ab and so make two different tables of the delimiter tests look alike.
    return IsNameInDoubleQuotes(Name) ? Name.mid(1, Name.size() - 2) : Name;
}

// The name without the quotes that keep its case.
QString Bare(const QString& Name)
{
    // Takes out double quotes wherever they stand, so it suits only comparisons in which a quote
    // inside the name does not matter.
    return QString(Name).remove(u'"');
}

// The qualified lookup comes first, so that dbo.Orders finds the table in its schema; the cast
// turns away an object of another kind with that name. The second pass compares bare names without
// case and takes the first match. Tables that differ only in case or quotes therefore need a
// direct lookup in the model.
TCRVEntity* Table(const TImport& Import, const QString& Name)
{
    if (auto* entity = dynamic_cast<TCRVEntity*>(Import.Model->FindByQualifiedName(Name)))
        return entity;
    QList<TCRVEntity*> entities;
    Import.Model->GetEntities(entities);
    for (TCRVEntity* entity : entities)
        if (Bare(entity->GetName()).compare(Name, Qt::CaseInsensitive) == 0)
            return entity;
    return nullptr;
}

// Null stands for a table that was not found as well as for a column that was not found, so one
// check of the result covers both.
TCRVAttribute* Column(const TImport& Import, const QString& TableName, const QString& Name)
{
    TCRVEntity* entity = Table(Import, TableName);
    if (!entity)
        return nullptr;
    for (int i = 0; i < entity->Attributes.Count(); ++i)
        if (Bare(entity->GetAttribute(i)->GetName()).compare(Name, Qt::CaseInsensitive) == 0)
            return entity->GetAttribute(i);
    return nullptr;
}

// Names without case, underscores and the quotes that keep a name's case, types left out: what every
// dialect of the script states alike.
QString Canonical(const TCRVDataDictionary& Model)
{
    // ArtistId, artist_id and "ArtistId" all become artistid, so the naming styles of the dialects
    // do not show as differences.
    const auto name = [](const QString& Text) {
        return Bare(Text).toLower().remove(QLatin1Char('_'));
    };
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        QStringList columns;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* a = entity->GetAttribute(i);
            const TCRVDataType* t = a->GetDataType();
            // The order of the arg() calls matters, since each call fills the lowest markers still
            // open: the first takes %1 and %2, the precision %3, and the last %4 and %5.
            columns.append(
                u"%1 %2,%3%4%5"_s.arg(name(a->GetName()), t->Length)
                    .arg(t->Precision)
                    .arg(a->IsNotNull() ? u" NN"_s : QString(), a->IsPrimaryKey() ? u" PK"_s : QString()));
        }
        lines.append(name(entity->GetName()) + u": "_s + columns.join(u"; "_s));
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    QStringList keys;
    for (TCRVRelationship* r : relationships) {
        QStringList pairs;
        for (int i = 0; i < r->PairCount(); ++i)
            pairs.append(name(r->FindParentAttribute(r->GetPair(i)->KeyID)->GetName()) + u"="_s +
                         name(r->FindChildAttribute(r->GetPair(i)->ForeignKeyID)->GetName()));
        keys.append(u"%1->%2 %3"_s.arg(name(r->GetParentEntity()->GetName()),
                                       name(r->GetChildEntity()->GetName()), pairs.join(u","_s)));
    }
    // Scripts can state a foreign key inside CREATE TABLE or in a later ALTER TABLE, which changes
    // the order in which relationships arise. Sorting takes that order out of the comparison.
    keys.sort();
    return (lines + keys).join(u"\n"_s);
}

// The one expected text for all dialects and for the database file, in the format of Canonical, so
// a change of that format has to be made here too. A relationship reads parent->child and then
// parent column=child column: "employee->customer employeeid=supportrepid" says that
// customer.supportrepid refers to employee.employeeid. The line employee->employee is a table that
// refers to itself, and playlisttrack has a key of two columns.
const char* const ChinookModel = R"(album: albumid 0,0 NN PK; title 160,0 NN; artistid 0,0 NN
artist: artistid 0,0 NN PK; name 120,0
customer: customerid 0,0 NN PK; firstname 40,0 NN; lastname 20,0 NN; company 80,0; address 70,0; city 40,0; state 40,0; country 40,0; postalcode 10,0; phone 24,0; fax 24,0; email 60,0 NN; supportrepid 0,0
employee: employeeid 0,0 NN PK; lastname 20,0 NN; firstname 20,0 NN; title 30,0; reportsto 0,0; birthdate 0,0; hiredate 0,0; address 70,0; city 40,0; state 40,0; country 40,0; postalcode 10,0; phone 24,0; fax 24,0; email 60,0
genre: genreid 0,0 NN PK; name 120,0
invoice: invoiceid 0,0 NN PK; customerid 0,0 NN; invoicedate 0,0 NN; billingaddress 70,0; billingcity 40,0; billingstate 40,0; billingcountry 40,0; billingpostalcode 10,0; total 10,2 NN
invoiceline: invoicelineid 0,0 NN PK; invoiceid 0,0 NN; trackid 0,0 NN; unitprice 10,2 NN; quantity 0,0 NN
mediatype: mediatypeid 0,0 NN PK; name 120,0
playlist: playlistid 0,0 NN PK; name 120,0
playlisttrack: playlistid 0,0 NN PK; trackid 0,0 NN PK
track: trackid 0,0 NN PK; name 200,0 NN; albumid 0,0; mediatypeid 0,0 NN; genreid 0,0; composer 220,0; milliseconds 0,0 NN; bytes 0,0; unitprice 10,2 NN
album->track albumid=albumid
artist->album artistid=artistid
customer->invoice customerid=customerid
employee->customer employeeid=supportrepid
employee->employee employeeid=reportsto
genre->track genreid=genreid
invoice->invoiceline invoiceid=invoiceid
mediatype->track mediatypeid=mediatypeid
playlist->playlisttrack playlistid=playlistid
track->invoiceline trackid=trackid
track->playlisttrack trackid=trackid)";

} // namespace

// The structure must come out the same for each dialect. What may differ is stated in the case
// table: the schema, three type names, the number of indexes, whether foreign keys have names, and
// their rules.
TEST(ChinookImport, EveryDialectGivesTheModelOfItsScript)
{
    struct Case
    {
        const char* File;
        const char* Target;
        const char* Schema;    // of every table
        const char* TitleType; // Album.Title
        const char* TotalType; // Invoice.Total
        const char* DateType;  // Invoice.InvoiceDate
        int Indexes;           // the script's CREATE INDEX statements
        bool NamedKeys;        // foreign keys written with CONSTRAINT names
        int Rule;              // update and delete rule of every foreign key (NO ACTION: the start)
    };
    // Two rows stand out: Oracle expects no index at all, and MySql expects a rule other than 0 on
    // its foreign keys. Only SqlServer expects a schema, and only Sqlite has foreign keys without
    // names.
    const Case cases[] = {
        {"Sqlite", "sqlite", "", "NVARCHAR", "NUMERIC", "DATETIME", 11, false, 0},
        {"PostgreSql", "postgresql9", "", "VARCHAR", "NUMERIC", "TIMESTAMP", 11, true, 0},
        {"MySql", "mysql5", "", "NVARCHAR", "DECIMAL", "DATETIME", 11, true, 1},
        {"Oracle", "oracle11", "", "VARCHAR2", "NUMBER", "DATE", 0, true, 0},
        {"Db2", "db2udb8", "", "VARCHAR", "DECIMAL", "DATE", 11, true, 0},
        {"SqlServer", "mssqlserver2008", "dbo", "NVARCHAR", "NUMERIC", "DATETIME", 11, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const QString file =
            TarvikTest::FixturesDir() + u"/chinook/Chinook_"_s + QString::fromUtf8(c.File) + u".sql"_s;
        const TImport import = ImportFile(QString::fromUtf8(c.Target), file);
        EXPECT_EQ(import.Errors, 0) << import.Log.filter(u"Error"_s).join(u"\n"_s).toStdString();
        EXPECT_EQ(Canonical(*import.Model).toStdString(), std::string(ChinookModel));

        QList<TCRVEntity*> entities;
        import.Model->GetEntities(entities);
        int indexes = 0;
        for (TCRVEntity* entity : entities) {
            EXPECT_EQ(entity->Schema, QString::fromUtf8(c.Schema));
            for (int i = 0; i < entity->Indexes.Count(); ++i) {
                auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
                ++indexes;
                // Every index of the script backs a foreign key and is named after its column.
                ASSERT_EQ(index->ColumnCount(), 1);
                // Case and underscores are dropped on both sides before the search:
                // IFK_AlbumArtistId becomes ifkalbumartistid, which contains artistid.
                EXPECT_TRUE(index->GetName().toLower().remove(u'_').contains(
                    Bare(index->GetColumn(0)->GetAttribute()->GetName()).toLower().remove(u'_')))
                    << index->GetName().toStdString();
            }
            // No column is expected to have a default, so a text found here would be another part
            // of the column definition misread as one.
            for (int i = 0; i < entity->Attributes.Count(); ++i)
                EXPECT_TRUE(entity->GetAttribute(i)->GetDefaultValue().isEmpty());
        }
        EXPECT_EQ(indexes, c.Indexes);
        // Gives an empty text when the table or column is not found; the comparison with the
        // expected type then fails with a readable message. The parameter Table hides the helper
        // function of that name inside the lambda.
        const auto type = [&](const char* Table, const char* Name) {
            for (TCRVEntity* entity : entities)
                if (Bare(entity->GetName()).toLower().remove(u'_') == QLatin1String(Table))
                    for (int i = 0; i < entity->Attributes.Count(); ++i)
                        if (Bare(entity->GetAttribute(i)->GetName()).toLower().remove(u'_') == QLatin1String(Name))
                            return entity->GetAttribute(i)->GetDataType()->DataType;
            return QString();
        };
        EXPECT_EQ(type("album", "title"), QString::fromUtf8(c.TitleType));
        EXPECT_EQ(type("invoice", "total"), QString::fromUtf8(c.TotalType));
        EXPECT_EQ(type("invoice", "invoicedate"), QString::fromUtf8(c.DateType));
        QList<TCRVRelationship*> relationships;
        import.Model->GetRelationships(relationships);
        for (TCRVRelationship* r : relationships) {
            // Compares two truth values, so it checks both directions: with NamedKeys set, a name
            // must start with fk or end with _fkey, and for Sqlite a name must do neither.
            EXPECT_EQ(Bare(r->GetName()).toLower().startsWith(u"fk"_s) || r->GetName().endsWith(u"_fkey"_s),
                      c.NamedKeys)
                << r->GetName().toStdString();
            EXPECT_EQ(r->UpdateRule, c.Rule);
            EXPECT_EQ(r->DeleteRule, c.Rule);
        }
    }
}

// The database made from that script: tables and keys from the stored CREATE TABLE texts,
// relationships and indexes from the PRAGMAs, the key index SQLite made itself left out.
TEST(ChinookImport, TheSQLiteDatabaseGivesTheModelOfItsScript)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    const QString file = TarvikTest::NewTempDir() + u"/chinook.sqlite"_s;
    // The import opens a copy in a temporary folder, so nothing done to the database while it is
    // open can reach the fixture.
    TarvikTest::WriteBytes(
        file, TarvikTest::ReadBytes(TarvikTest::FixturesDir() + u"/chinook/Chinook_Sqlite.sqlite"_s));
    TCRVDataDictionary model;
    QStringList log;
    EXPECT_EQ(ImportSQLiteDatabase(model, file, log), 0) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(Canonical(model).toStdString(), std::string(ChinookModel));
    QList<TCRVEntity*> entities;
    model.GetEntities(entities);
    ASSERT_EQ(entities.size(), 11);
    QStringList indexes;
    for (TCRVEntity* entity : entities)
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
            // Each index reads Table.Index(columns) with its type right behind the bracket. The
            // expected text has nothing there, so it also states that none of these indexes is
            // marked unique.
            indexes.append(u"%1.%2(%3)%4"_s.arg(entity->GetName(), index->GetName(),
                                                index->GetColumnsText(QString(), QString()),
                                                index->IndexType));
        }
    indexes.sort();
    EXPECT_EQ(indexes.join(u" "_s).toStdString(),
              "Album.IFK_AlbumArtistId(ArtistId) Customer.IFK_CustomerSupportRepId(SupportRepId) "
              "Employee.IFK_EmployeeReportsTo(ReportsTo) Invoice.IFK_InvoiceCustomerId(CustomerId) "
              "InvoiceLine.IFK_InvoiceLineInvoiceId(InvoiceId) InvoiceLine.IFK_InvoiceLineTrackId(TrackId) "
              "PlaylistTrack.IFK_PlaylistTrackPlaylistId(PlaylistId) "
              "PlaylistTrack.IFK_PlaylistTrackTrackId(TrackId) "
              "Track.IFK_TrackAlbumId(AlbumId) Track.IFK_TrackGenreId(GenreId) "
              "Track.IFK_TrackMediaTypeId(MediaTypeId)");
    // Exactly one line is expected. A table added again while relationships or indexes are read
    // would log a second one.
    EXPECT_EQ(log.filter(u"Adding table \"Track\"."_s).size(), 1);
    EXPECT_EQ(static_cast<TCRVAttribute*>(
                  model.FindEntityByQualifiedName(u"Track"_s)->Attributes.FindByName(u"UnitPrice"_s))
                  ->GetDataType()
                  ->DataType,
              u"NUMERIC"_s);
}

// Three MySQL statements carry many clauses at once, and each check names the field in which one
// clause must end up. A clause that runs on too far would show twice: in its own field and in the
// one whose text it swallowed.
TEST(ScriptImport, ReadersOfColumnsKeysAndOptions)
{
    const TImport import = ImportText(u"mysql5"_s, uR"(
create table Cust (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, email varchar(80) UNIQUE,
  ts timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  note varchar(10) DEFAULT 'It''s' COMMENT 'first', kind ENUM('a','b'),
  qty int CONSTRAINT ck_qty CHECK (qty > 0), UNIQUE KEY uq_email (email)
) COMMENT = 'Customers' ENGINE=InnoDB DEFAULT CHARSET=utf8;
CREATE TABLE `Order Items` (`line` int, `cust` int,
  CONSTRAINT fk_cust FOREIGN KEY (`cust`) REFERENCES Cust (id) ON DELETE SET NULL ON UPDATE CASCADE);
ALTER TABLE `Order Items` ADD COLUMN extra decimal(10, 2) NOT NULL DEFAULT ((0));
)"_s);
    EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
    TCRVEntity* cust = Table(import, u"Cust"_s);
    ASSERT_TRUE(cust);
    EXPECT_EQ(cust->Comment, u"Customers"_s);
    // The options written after the comment stay.
    EXPECT_EQ(cust->TableOptions.trimmed(), u"ENGINE=InnoDB DEFAULT CHARSET=utf8"_s);
    TCRVAttribute* id = Column(import, u"Cust"_s, u"id"_s);
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_TRUE(id->GetDataType()->AutoNumber);
    TCRVAttribute* ts = Column(import, u"Cust"_s, u"ts"_s);
    EXPECT_TRUE(ts->IsNotNull());
    EXPECT_EQ(ts->GetDefaultValue(), u"CURRENT_TIMESTAMP"_s);
    EXPECT_EQ(ts->AttributeOptions, u"ON UPDATE CURRENT_TIMESTAMP"_s);
    TCRVAttribute* note = Column(import, u"Cust"_s, u"note"_s);
    // The value, not its MySQL spelling: generation quotes it again.
    EXPECT_EQ(note->GetDefaultValue(), u"It's"_s);
    EXPECT_EQ(note->Comment, u"first"_s);
    EXPECT_EQ(Column(import, u"Cust"_s, u"kind"_s)->GetDataType()->RareTexts().Items, u"'a','b'"_s);
    EXPECT_EQ(Column(import, u"Cust"_s, u"qty"_s)->GetCheckValue(), u"qty > 0"_s);
    // The column email is unique in two ways, and each goes to its own place: UNIQUE in the column
    // makes a constraint, while UNIQUE KEY uq_email makes an index of type UNIQUE. So one of each
    // is expected, not two of either kind.
    int unique = 0;
    for (int i = 0; i < cust->Constraints.Count(); ++i)
        unique += cust->GetConstraint(i)->ConstraintType == ctUnique;
    EXPECT_EQ(unique, 1);
    ASSERT_EQ(cust->Indexes.Count(), 1);
    EXPECT_EQ(static_cast<TCRVIndex*>(cust->Indexes.GetItem(0))->IndexType, u"UNIQUE"_s);

    TCRVEntity* items = Table(import, u"Order Items"_s);
    ASSERT_TRUE(items);
    // Two columns come from CREATE TABLE, the third from the later ALTER TABLE, which has to find
    // a table whose name holds a blank.
    ASSERT_EQ(items->Attributes.Count(), 3);
    TCRVAttribute* extra = Column(import, u"Order Items"_s, u"extra"_s);
    // Length is kept as text and Precision as a number, so decimal(10, 2) is checked as "10" and
    // 2. The blank after the comma belongs to neither.
    EXPECT_EQ(extra->GetDataType()->Length, u"10"_s);
    EXPECT_EQ(extra->GetDataType()->Precision, 2);
    // Both pairs of brackets are taken off: DEFAULT ((0)) is stored as plain 0.
    EXPECT_EQ(extra->GetDefaultValue(), u"0"_s);
    QList<TCRVRelationship*> relationships;
    import.Model->GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    EXPECT_EQ(relationships[0]->GetName(), u"fk_cust"_s);
    // The model stores SET NULL as 3 and CASCADE as 2. The script gives the two actions different
    // values, so a mix-up of delete and update would be noticed.
    EXPECT_EQ(relationships[0]->DeleteRule, 3);
    EXPECT_EQ(relationships[0]->UpdateRule, 2);
    EXPECT_EQ(relationships[0]->PairCount(), 1);
}

// Several statements refer to things that come later or not at all. The table child names parent
// before it exists and gives no column, so the key has to wait for parent and then use its primary
// key. The trigger trg_b names a table that the script never creates.
TEST(ScriptImport, DomainsSequencesCodeAndComments)
{
    const TImport import = ImportText(u"postgresql9"_s, uR"(
CREATE DOMAIN d_price AS NUMERIC(10,2) DEFAULT (0) CHECK (VALUE >= 0);
CREATE SEQUENCE seq_a START WITH 100 INCREMENT BY 10 MINVALUE 1 MAXVALUE 999999 CACHE 20 NOCYCLE;
CREATE TABLE child (id int DEFAULT nextval('seq_a'::regclass), parent_id int CONSTRAINT nn_p NOT NULL
  CONSTRAINT fk_parent REFERENCES parent, price d_price, v int DEFAULT NULL);
CREATE TABLE parent (id int PRIMARY KEY);
COMMENT ON TABLE child IS 'Children';
COMMENT ON COLUMN child.price IS 'Price; with a semicolon';
CREATE OR REPLACE VIEW v_a AS SELECT id FROM child;
CREATE FUNCTION f_x() RETURNS int AS $$ SELECT 1 $$ LANGUAGE sql;
CREATE TRIGGER trg_a BEFORE INSERT ON child FOR EACH ROW EXECUTE PROCEDURE f_x();
CREATE TRIGGER trg_b BEFORE INSERT ON missing FOR EACH ROW EXECUTE PROCEDURE f_x();
CREATE INDEX ix_child ON child (parent_id DESC) WITH (fillfactor = 80);
)"_s);
    // The trigger on a table that does not exist is the one error.
    EXPECT_EQ(import.Errors, 1);
    EXPECT_EQ(
        import.Log.filter(u"Error : "_s),
        QStringList{u"Error : Invalid trigger \"trg_b\". Table \"missing\" not found in list of tables."_s});
    auto* domain = dynamic_cast<TCRVDomain*>(import.Model->FindByQualifiedName(u"d_price"_s));
    ASSERT_TRUE(domain);
    // The brackets around the domain's default are removed just as they are for a column: DEFAULT
    // (0) gives 0.
    EXPECT_EQ(domain->GetDefaultValue(), u"0"_s);
    EXPECT_EQ(domain->GetCheckExpression(), u"VALUE >= 0"_s);
    auto* sequence = dynamic_cast<TCRVSequence*>(import.Model->FindByQualifiedName(u"seq_a"_s));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->Seed, 100);
    EXPECT_EQ(sequence->Increment, 10);
    EXPECT_EQ(sequence->Min, u"1"_s);
    EXPECT_EQ(sequence->Max, u"999999"_s);
    EXPECT_EQ(sequence->Cache, u"20"_s);
    // In the target's spelling.
    EXPECT_EQ(sequence->Cycle, u"NO CYCLE"_s);
    // A regclass literal names its sequence.
    EXPECT_EQ(Column(import, u"child"_s, u"id"_s)->SequenceID, sequence->ID())
        << import.Log.join(u"\n"_s).toStdString();
    EXPECT_EQ(Column(import, u"child"_s, u"price"_s)->GetDomainID(), domain->ID());
    // The semicolon stands inside a literal and must not end the COMMENT statement there.
    EXPECT_EQ(Column(import, u"child"_s, u"price"_s)->Comment, u"Price; with a semicolon"_s);
    // DEFAULT NULL says no more than having no default, so nothing is stored for it.
    EXPECT_TRUE(Column(import, u"child"_s, u"v"_s)->GetDefaultValue().isEmpty());
    EXPECT_EQ(Table(import, u"child"_s)->Comment, u"Children"_s);
    QList<TCRVRelationship*> relationships;
    import.Model->GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    // Named after the constraint of the key, not the first one of the column.
    EXPECT_EQ(relationships[0]->GetName(), u"fk_parent"_s);
    // The column carries two CONSTRAINT names, and each belongs to the clause behind it: nn_p to
    // NOT NULL, fk_parent to the reference.
    EXPECT_EQ(Column(import, u"child"_s, u"parent_id"_s)->NotNullRule->NameTemplate(), u"nn_p"_s);
    QList<TCRVView*> views;
    import.Model->GetViews(views);
    ASSERT_EQ(views.size(), 1);
    // The view's own name is replaced by a placeholder, while other names in the code, such as
    // child, stay as written. Procedures and triggers below are treated alike with %procname% and
    // %triggername%.
    EXPECT_EQ(views[0]->Code, u"CREATE OR REPLACE VIEW %viewname% AS SELECT id FROM child"_s);
    QList<TCRVProcedure*> procedures;
    import.Model->GetProcedures(procedures);
    ASSERT_EQ(procedures.size(), 1);
    EXPECT_TRUE(procedures[0]->Code.startsWith(u"CREATE FUNCTION %procname%() RETURNS int"_s));
    TCRVEntity* child = Table(import, u"child"_s);
    // Only trg_a is attached. The other trigger, whose table is not there, is reported and dropped
    // instead of being given to some other table.
    ASSERT_EQ(child->Triggers.Count(), 1);
    EXPECT_TRUE(static_cast<TCRVTrigger*>(child->Triggers.GetItem(0))
                    ->Code.startsWith(u"CREATE TRIGGER %triggername% BEFORE INSERT ON child"_s));
    ASSERT_EQ(child->Indexes.Count(), 1);
    auto* index = static_cast<TCRVIndex*>(child->Indexes.GetItem(0));
    // The target keeps the order per column.
    ASSERT_EQ(index->ColumnCount(), 1);
    EXPECT_EQ(index->GetColumn(0)->ColumnSortOption, u"DESC"_s);
    EXPECT_EQ(index->IndexOptions, u"WITH (fillfactor = 80)"_s);
}

// A broken script gives what it can and one error line for each problem.
TEST(ScriptImport, BrokenScriptsReportEachProblem)
{
    const TImport import = ImportText(u"postgresql9"_s, uR"(
CREATE TABLE a (id int PRIMARY KEY);
CRATE TABLE b (id int);
ALTER TABLE nowhere ADD PRIMARY KEY (id);
CREATE TABLE c (id int REFERENCES never (id));
CREATE TABLE e (id int, name varchar(20);
CREATE TABLE d (name varchar(10) DEFAULT 'open
, x int)"_s);
    // The six are the misspelled CREATE, the ALTER of an unknown table, the open column list of e,
    // the quote left open in d, the column list of d left open along with it, and the parent
    // "never". The last comes at the end although table c stands before e, because a foreign key
    // is judged only after the statements have been read.
    EXPECT_EQ(import.Errors, 6) << import.Log.join(u"\n"_s).toStdString();
    const QStringList errors = import.Log.filter(u"Error : "_s);
    ASSERT_EQ(errors.size(), 6);
    EXPECT_TRUE(errors[0].startsWith(u"Error : Unknown statement skipped: CRATE TABLE b"_s));
    EXPECT_EQ(
        errors[1],
        u"Error : Unable to add constraint defined in alter table statement because table \"nowhere\" can't be found."_s);
    EXPECT_EQ(errors[2], u"Error : The column list of table \"e\" is not closed."_s);
    EXPECT_TRUE(errors[3].contains(u"Statement 6 (line 7) holds a quoted text that is not closed"_s));
    EXPECT_EQ(errors[4], u"Error : The column list of table \"d\" is not closed."_s);
    EXPECT_EQ(errors[5], u"Error : Invalid relationship \"\". Parent entity (\"never\") not found."_s);
    // A fault inside a table does not cost the table itself: c loses only its relationship, and d
    // and e stay with what could be read. Table b is not asked for, because its statement was
    // skipped.
    for (const char* name : {"a", "c", "d", "e"})
        EXPECT_TRUE(Table(import, QString::fromUtf8(name))) << name;
    EXPECT_TRUE(Column(import, u"a"_s, u"id"_s)->IsPrimaryKey());

    // A file that is not there is refused before anything is read.
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    // The name is passed with a blank at each end, and the message shows it without them, so it is
    // trimmed before the file is looked for.
    EXPECT_EQ(TarvikTest::ErrorMessage(
                  [&] { ImportSQLFileIntoModel(&model, nullptr, u" /no/such.sql "_s, nullptr, nullptr); }),
              u"Database structure dump file (sql file) \"/no/such.sql\" does not exist."_s);
}

TEST(ScriptImport, RestoreLiteralsInOnePass)
{
    TCRVSQLParser parser;
    // Literals count from 0, and %s0% stands for the first. In the text below %s0% becomes '%s1%'
    // and stays so, %s1% becomes the second literal with #13#10 turned into a real line break, and
    // %s9% and %Sx% have no entry and vanish. Replacing one number after another over the whole
    // text would wrongly fill the inner %s1% as well.
    parser.Literals = {u"'%s1%'"_s, u"'x#13#10y'"_s};
    // A literal that looks like a placeholder is not read again; an unknown number goes.
    EXPECT_EQ(parser.RestoreLiterals(u"a %s0% b %s1% c %s9% d %Sx%"_s), u"a '%s1%' b 'x\r\ny' c  d "_s);
    // When the content of the outer pair is itself quoted as a whole, both layers come off. A
    // single quote in the middle, as in "we'ird tab" below, is part of the name.
    EXPECT_EQ(UnquoteIdentifier(u"\"'x'\""_s), u"x"_s);
    EXPECT_EQ(UnquoteIdentifier(u"[Order Items]"_s), u"Order Items"_s);
    // A doubled delimiter inside stands for one; other quote characters stay.
    const std::pair<QString, QString> names[] = {
        {u"'it''s'"_s, u"it's"_s},   {u"\"a\"\"b\""_s, u"a\"b"_s}, {u"[a]]b]"_s, u"a]b"_s},
        {u"[a[b]"_s, u"a[b"_s},      {u"`x``y`"_s, u"x`y"_s},       {u"\"we'ird tab\""_s, u"we'ird tab"_s},
        {u"\"''\""_s, QString()}, {u"'"_s, QString()}};
    // The last pair is a lone delimiter with nothing to close it; it must give an empty name.
    for (const auto& [quoted, plain] : names)
        EXPECT_EQ(UnquoteIdentifier(quoted), plain) << quoted.toStdString();
}

// In this dialect rules and defaults are objects of their own that later calls bind to a column or
// a type. The reader has to remember them by name until then: r_pos is bound to the column Qty and
// to the type ssn, df_zero to Qty. Two ways of making a type, CREATE TYPE and sp_addtype, both
// have to give a domain.
TEST(ScriptImport, ServerRulesDefaultsTypesAndExtendedProperties)
{
    const TImport import = ImportText(u"mssqlserver2008"_s, uR"(
CREATE TYPE dbo.Phone FROM varchar(20) NOT NULL
GO
EXEC sp_addtype N'ssn', N'varchar(11)', 'NOT NULL'
GO
CREATE RULE r_pos AS @value > 0
GO
CREATE DEFAULT df_zero AS 0
GO
CREATE TABLE [dbo].[Orders] ([Id] int NOT NULL, [Qty] int, [Phone] dbo.Phone, [Kept] int CHECK (Kept < 9))
GO
EXEC sp_bindrule 'r_pos', 'dbo.Orders.Qty'
GO
EXEC sp_bindrule 'r_pos', 'ssn'
GO
EXEC sp_bindefault 'df_zero', 'dbo.Orders.Qty'
GO
EXEC sp_bindrule 'r_missing', 'dbo.Orders.Kept'
GO
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_Orders_Id] DEFAULT ((0)) FOR [Id]
GO
ALTER TABLE [dbo].[Orders] WITH CHECK ADD CONSTRAINT [CK_Id] CHECK ([Id] >= 0)
GO
ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [CK_No] CHECK ([Id] < 10)
GO
CREATE UNIQUE INDEX dbo.ix_a ON dbo.Orders (Qty DESC, Id)
GO
EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Order lines', @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Orders'
GO
EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'How many', @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Orders', @level2type = N'COLUMN', @level2name = N'Qty'
GO
CREATE PROCEDURE dbo.p_x AS SELECT 1
GO
ALTER PROCEDURE dbo.p_x AS SELECT 2
GO
)"_s);
    // Binding a rule that was never created leaves the column's check as it was, and says so.
    EXPECT_EQ(import.Errors, 1) << import.Log.join(u"\n"_s).toStdString();
    auto* phone = dynamic_cast<TCRVDomain*>(import.Model->FindByQualifiedName(u"dbo.Phone"_s));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->DataType->DataType, u"VARCHAR"_s);
    EXPECT_EQ(phone->DataType->Length, u"20"_s);
    auto* ssn = dynamic_cast<TCRVDomain*>(import.Model->FindByQualifiedName(u"ssn"_s));
    ASSERT_TRUE(ssn);
    EXPECT_EQ(ssn->DataType->Length, u"11"_s);
    // The rule's text is taken over as it stands, with its variable @value. It is not rewritten to
    // a column's name, neither for this type nor for the column Qty below.
    EXPECT_EQ(ssn->GetCheckExpression(), u"@value > 0"_s);
    TCRVEntity* orders = Table(import, u"dbo.Orders"_s);
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->Comment, u"Order lines"_s);
    TCRVAttribute* qty = Column(import, u"dbo.Orders"_s, u"Qty"_s);
    EXPECT_EQ(qty->GetCheckValue(), u"@value > 0"_s);
    EXPECT_EQ(qty->GetDefaultValue(), u"0"_s);
    // Both descriptions come from sp_addextendedproperty. The one with a level2 entry goes to the
    // column, and the one without it goes to the table.
    EXPECT_EQ(qty->Comment, u"How many"_s);
    EXPECT_EQ(Column(import, u"dbo.Orders"_s, u"Kept"_s)->GetCheckValue(), u"Kept < 9"_s);
    // Phone is the name of the column and of its type. The type must be recognised as the domain
    // made above, with the schema in front of it.
    EXPECT_EQ(Column(import, u"dbo.Orders"_s, u"Phone"_s)->GetDomainID(), phone->ID());
    TCRVAttribute* id = Column(import, u"dbo.Orders"_s, u"Id"_s);
    // The default arrives in a later ALTER TABLE ... FOR [Id]. Its value is stored without the
    // double brackets and its constraint name goes to the column's default rule.
    EXPECT_EQ(id->GetDefaultValue(), u"0"_s);
    EXPECT_EQ(id->DefaultRule->NameTemplate(), u"DF_Orders_Id"_s);
    QStringList checks;
    for (int i = 0; i < orders->Constraints.Count(); ++i)
        if (orders->GetConstraint(i)->ConstraintType == ctCheck)
            checks.append(orders->GetConstraint(i)->GetName() + u" "_s + orders->GetConstraint(i)->Value);
    // Of the two checks added by ALTER TABLE only the one written WITH CHECK is in the list;
    // CK_No, written WITH NOCHECK, is left out. The check of the column Kept belongs to the column
    // and is not counted among the table's constraints either.
    EXPECT_EQ(checks, QStringList{u"CK_Id [Id] >= 0"_s});
    ASSERT_EQ(orders->Indexes.Count(), 1);
    auto* index = static_cast<TCRVIndex*>(orders->Indexes.GetItem(0));
    // The script writes dbo.ix_a, and the schema in front is not taken into the index name.
    EXPECT_EQ(index->GetName(), u"ix_a"_s);
    EXPECT_EQ(index->IndexType, u"UNIQUE"_s);
    EXPECT_EQ(index->ColumnCount(), 2);
    // ALTER PROCEDURE gives the procedure read before its new code.
    QList<TCRVProcedure*> procedures;
    import.Model->GetProcedures(procedures);
    ASSERT_EQ(procedures.size(), 1);
    EXPECT_EQ(procedures[0]->Schema, u"dbo"_s);
    EXPECT_TRUE(procedures[0]->Code.endsWith(u"SELECT 2"_s)) << procedures[0]->Code.toStdString();
}

// A script cut anywhere imports without failing: every table before the cut is there, a cut
// inside a literal or a column list is logged.
TEST(ScriptImport, ScriptsCutAnywhereImportWhatTheyHold)
{
    const QString full = QString::fromUtf8(
        TarvikTest::ReadBytes(TarvikTest::FixturesDir() + u"/chinook/Chinook_PostgreSql.sql"_s));
    // Only the part before the first INSERT is cut up, since the rows behind it add no tables. The
    // ASSERT makes sure that such a part exists; otherwise left() would be given -1 and return the
    // whole script.
    const qsizetype ddlEnd = full.indexOf(u"INSERT INTO"_s);
    ASSERT_GT(ddlEnd, 0);
    const QString ddl = full.left(ddlEnd);
    // Each round imports the script again, 211 characters longer than before, so the cuts fall
    // inside names, column lists and keywords alike. The first round has cut = 0: an empty script
    // must import without failing and give no table.
    for (qsizetype cut = 0; cut < ddl.size(); cut += 211) {
        const QString part = ddl.left(cut);
        const TImport import = ImportText(u"postgresql9"_s, part);
        QList<TCRVEntity*> entities;
        import.Model->GetEntities(entities);
        // A CREATE TABLE cut before its name makes nothing.
        static const QRegularExpression named(u"CREATE TABLE\\s+\\w"_s);
        EXPECT_EQ(entities.size(), int(part.count(named))) << cut;
        // A table cut inside its columns says so.
        const qsizetype lastTable = part.lastIndexOf(u"CREATE TABLE"_s);
        // The message is required only when the last table has an opening bracket and no ");"
        // after it. A cut between the table name and the bracket has begun no column list, so
        // nothing is asked of it.
        if (lastTable >= 0 && !part.mid(lastTable).contains(u");"_s) && part.mid(lastTable).contains(u'('))
            EXPECT_FALSE(import.Log.filter(u"is not closed"_s).isEmpty()) << cut;
    }
}

// A terminator inside a trigger's or routine's BEGIN ... END ends no statement: the body comes
// whole, END and all, and what follows it is read too.
TEST(ScriptImport, CompoundBodiesStayWhole)
{
    struct TCase
    {
        const char* Target;
        const char* Script;
        const char* Inside; // the code of the trigger's last statement
    };
    // Each script holds words that upset a simple count of BEGIN and END. The sqlite one has CASE
    // ... END, a column named "end" and NEW.end; mysql5 has END IF and END CASE; firebird15 has an
    // inner block whose END is followed by no semicolon. Counting one END too many closes the
    // trigger early, and one too few swallows the table behind it.
    const TCase cases[] = {
        {"sqlite", R"(CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, "end" TEXT);
CREATE TRIGGER tr AFTER INSERT ON t
BEGIN
  UPDATE t SET v = 'a;b' WHERE id = NEW.id;
  SELECT CASE WHEN NEW.v IS NULL THEN RAISE(ABORT, 'no') END;
  UPDATE t SET "end" = NEW.end WHERE id = NEW.id;
END;
CREATE TABLE after_it (id INTEGER);
)",
         "\"end\" = NEW.end"},
        {"mysql5", R"(CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10));
CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW
BEGIN
  IF NEW.v IS NULL THEN
    SET NEW.v = 'x;y';
  END IF;
  CASE NEW.id WHEN 1 THEN SET NEW.v = 'one'; ELSE SET NEW.v = 'other'; END CASE;
  SET NEW.id = NEW.id + 1;
END;
CREATE TABLE after_it (id INT);
)",
         "NEW.id = NEW.id + "},
        {"firebird15", R"(CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, v VARCHAR(10));
CREATE TRIGGER tr FOR t ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE n INTEGER;
BEGIN
  n = 1;
  IF (NEW.v IS NULL) THEN BEGIN NEW.v = 'z'; END
  NEW.id = NEW.id + n;
END;
CREATE TABLE after_it (id INTEGER);
)",
         "NEW.id = NEW.id + "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        const TImport import = ImportText(QString::fromUtf8(c.Target), QString::fromUtf8(c.Script));
        EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
        TCRVEntity* t = Table(import, u"t"_s);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->Triggers.Count(), 1);
        const QString code = static_cast<TCRVTrigger*>(t->Triggers.GetItem(0))->Code;
        // The code ends with the word END itself: the semicolon behind it closes the statement and
        // is not part of the body.
        EXPECT_TRUE(code.endsWith(u"END"_s)) << code.toStdString();
        EXPECT_TRUE(code.contains(QString::fromUtf8(c.Inside))) << code.toStdString();
        // This table follows the trigger, so finding it shows that the body ended where it should
        // and did not run on to the end of the script.
        EXPECT_TRUE(Table(import, u"after_it"_s)) << import.Log.join(u"\n"_s).toStdString();
    }
}

// A body or dollar quote that never closes is an error that names its line.
TEST(ScriptImport, UnclosedBodiesAreErrorsWithTheirLine)
{
    const TImport sqlite = ImportText(u"sqlite"_s, uR"(CREATE TABLE t (id INTEGER);
CREATE TRIGGER tr AFTER INSERT ON t
BEGIN
  DELETE FROM t;
)"_s);
    const QStringList sqliteErrors = sqlite.Log.filter(u"Error : "_s);
    ASSERT_EQ(sqliteErrors.size(), 1) << sqlite.Log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(sqliteErrors[0].contains(u"statement at line 2 is not closed"_s))
        << sqliteErrors[0].toStdString();

    // The text after an open tag is read as plain SQL, so the statements after it are not lost.
    const TImport pg = ImportText(u"postgresql9"_s, uR"(CREATE TABLE t (id int);
CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $fn$
BEGIN
  RETURN 1;
END;
CREATE TABLE u (id int);
)"_s);
    const QStringList pgErrors = pg.Log.filter(u"Error : "_s);
    // Here at least one error is asked for, not exactly one, because pieces of the function body
    // are now read as statements and may add lines of their own. The line about the open tag must
    // be the first.
    ASSERT_FALSE(pgErrors.isEmpty()) << pg.Log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(pgErrors[0].contains(u"$fn$ at line 2 is not closed"_s)) << pgErrors[0].toStdString();
    EXPECT_TRUE(Table(pg, u"u"_s));
}

// T-SQL needs no terminator between statements: every statement of a batch is read.
TEST(ScriptImport, EveryStatementOfABatchIsRead)
{
    // No semicolon stands in this script, so a statement can be recognised only by its opening
    // words. Two places look like a beginning and are none: the literal 'create table x' in a
    // default, and GRANT CREATE TABLE TO someone.
    const TImport import = ImportText(u"mssqlserver2012"_s, uR"(CREATE TABLE [dbo].[a] (
  [id] INT NOT NULL CONSTRAINT [pk_a] PRIMARY KEY,
  [note] VARCHAR(20) DEFAULT ('create table x')
)
CREATE TABLE [dbo].[b] (
  [id] INT NOT NULL PRIMARY KEY,
  [a_id] INT NULL
)
CREATE INDEX [ix_b] ON [dbo].[b] ([a_id])
ALTER TABLE [dbo].[b] ADD CONSTRAINT [fk_b_a] FOREIGN KEY ([a_id]) REFERENCES [dbo].[a] ([id])
GRANT CREATE TABLE TO someone
GO
)"_s);
    EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
    ASSERT_TRUE(Table(import, u"dbo.a"_s));
    TCRVEntity* b = Table(import, u"dbo.b"_s);
    ASSERT_TRUE(b) << import.Log.join(u"\n"_s).toStdString();
    EXPECT_EQ(b->Attributes.Count(), 2);
    EXPECT_EQ(b->Indexes.Count(), 1);
    QList<TCRVRelationship*> relationships;
    import.Model->GetRelationships(relationships);
    EXPECT_EQ(relationships.size(), 1);
    // Reading the words behind GRANT as a statement of their own would have made a table with this
    // name.
    EXPECT_FALSE(Table(import, u"TO"_s));
}

// The names of Objects, sorted and joined by ",".
template <class T> QString SortedNames(const QList<T*>& Objects)
{
    // Any class with a GetName() will do, so the same helper serves tables, views and procedures.
    // Sorting makes the text independent of the order in which the model holds them.
    QStringList names;
    for (const T* object : Objects)
        names << object->GetName();
    names.sort();
    return names.join(u","_s);
}

// What pg_dump --schema-only writes for a small made-up database comes into the model whole.
TEST(ScriptImport, PostgreSQLDumpComesWhole)
{
    const TImport import = ImportFile(u"postgresql9"_s, TarvikTest::SourceDir() +
                                                            u"/tests/fixtures/dumps/postgresql.dump.sql"_s);
    EXPECT_EQ(import.Errors, 0) << import.Log.filter(u"Error"_s).join(u"\n"_s).toStdString();
    // ALTER FUNCTION ... OWNER TO neither replaces a body nor adds a second function.
    QList<TCRVProcedure*> procedures;
    import.Model->GetProcedures(procedures);
    for (TCRVProcedure* procedure : procedures)
        EXPECT_TRUE(procedure->Code.startsWith(u"CREATE "_s)) << procedure->Code.toStdString();
    EXPECT_EQ(SortedNames(procedures), u"add_one,add_two,person_touch,sum_state,total_of"_s);
    // The enum keeps its labels, a comma in one too.
    TCRVDomain* mood = import.Model->FindDomainByQualifiedName(u"public.mood"_s);
    // An enum type comes into the model as a domain. The column of that type then points to it by
    // id instead of repeating the labels.
    ASSERT_TRUE(mood);
    EXPECT_EQ(mood->DataType->DataType, u"ENUM"_s);
    EXPECT_EQ(mood->DataType->RareTexts().Items, u"'happy','so so','a,b'"_s);
    EXPECT_EQ(Column(import, u"public.person"_s, u"feeling"_s)->GetDomainID(), mood->ID());
    // Columns named like keywords are columns.
    for (const char* name : {"key", "check"})
        EXPECT_TRUE(Column(import, u"public.person"_s, QString::fromUtf8(name))) << name;
    // A child table keeps INHERITS and shows its parent's columns first.
    TCRVEntity* employee = Table(import, u"public.employee"_s);
    ASSERT_TRUE(employee);
    EXPECT_TRUE(employee->TableOptions.contains(u"INHERITS (public.person)"_s))
        << employee->TableOptions.toStdString();
    QStringList columns;
    for (int i = 0; i < employee->Attributes.Count(); ++i)
        columns << employee->GetAttribute(i)->GetName();
    // The table's own column, salary, stands last, after the columns it has from person. A child
    // that listed only its own columns would fail here.
    EXPECT_EQ(columns.join(u","_s), u"id,name,feeling,key,check,touched,salary"_s);
    // A quoted mixed-case table and its lower-case twin are two tables; quoted columns keep their letters.
    QList<TCRVEntity*> tables;
    import.Model->GetEntities(tables);
    // Quotes are part of the stored name where the letter case must be kept, and a quote sorts
    // before letters, so "OrderLine" comes first in the list.
    EXPECT_EQ(SortedNames(tables), u"\"OrderLine\",employee,invoice,order,orderline,person"_s);
    // The model is asked directly and not through Table(), whose second pass ignores case and
    // quotes, the very things that tell this table from orderline.
    TCRVEntity* line = import.Model->FindEntityByQualifiedName(u"public.\"OrderLine\""_s);
    ASSERT_TRUE(line);
    columns.clear();
    for (int i = 0; i < line->Attributes.Count(); ++i)
        columns << line->GetAttribute(i)->GetName();
    EXPECT_EQ(columns.join(u","_s), u"\"lineId\",\"userId\",\"Mixed Case\""_s);
}

// What mariadb-dump --no-data --routines writes comes into the model whole: the code in the
// versioned comments, keys without a name, columns named like keywords.
TEST(ScriptImport, MariaDBDumpComesWhole)
{
    const TImport import =
        ImportFile(u"mysql5"_s, TarvikTest::SourceDir() + u"/tests/fixtures/dumps/mariadb.dump.sql"_s);
    EXPECT_EQ(import.Errors, 0) << import.Log.filter(u"Error"_s).join(u"\n"_s).toStdString();
    TCRVEntity* film = Table(import, u"film"_s);
    ASSERT_TRUE(film);
    for (const char* name : {"fulltext", "key", "rating", "features"})
        EXPECT_TRUE(Column(import, u"film"_s, QString::fromUtf8(name))) << name;
    EXPECT_EQ(Column(import, u"film"_s, u"features"_s)->GetDataType()->RareTexts().Items,
              u"'Trailers','Deleted Scenes','Behind the Scenes'"_s);
    QStringList indexes;
    for (int i = 0; i < film->Indexes.Count(); ++i) {
        auto* index = static_cast<TCRVIndex*>(film->Indexes.GetItem(i));
        // Name and column count are checked together: title:3 is one index over three columns, not
        // three indexes.
        indexes << index->NameTemplate() + u":"_s + QString::number(index->ColumnCount());
    }
    indexes.sort();
    EXPECT_EQ(indexes.join(u","_s), u"ft:1,key:1,title:3"_s);
    ASSERT_EQ(film->Triggers.Count(), 1);
    const QString trigger = static_cast<TCRVTrigger*>(film->Triggers.GetItem(0))->Code;
    // The trigger holds an inner END IF and must still reach its final END, so both are looked
    // for.
    EXPECT_TRUE(trigger.contains(u"END IF"_s)) << trigger.toStdString();
    EXPECT_TRUE(trigger.trimmed().endsWith(u"END"_s)) << trigger.toStdString();
    QList<TCRVView*> views;
    import.Model->GetViews(views);
    // A dump writes a view first in a temporary form, with constants for its columns, and replaces
    // it further down. NULL AS in the code would mean that the temporary form was kept.
    for (TCRVView* view : views)
        EXPECT_FALSE(view->Code.contains(u"NULL AS"_s)) << view->Code.toStdString();
    EXPECT_EQ(SortedNames(views), u"film_titles,g_titles"_s);
    QList<TCRVProcedure*> procedures;
    import.Model->GetProcedures(procedures);
    EXPECT_EQ(procedures.size(), 2);
}

// For systems with no engine here, the model holds every table, column, key, index, view and
// trigger that the script's own statements make, compound trigger bodies and batches of several
// statements included.
TEST(ScriptImport, ScriptsOfSystemsWithoutAnEngineComeWhole)
{
    struct TCase
    {
        const char* Target;
        const char* Script;
    };
    // The three scripts state one model in different ways. In the SQL Server script some
    // statements follow each other without a terminator. The Oracle trigger has a DECLARE part
    // before its BEGIN and is closed by a line with a single slash. The Db2 trigger opens with
    // BEGIN ATOMIC and holds two statements.
    const TCase cases[] = {
        {"mssqlserver2012", R"(CREATE TABLE [dbo].[a] (
  [id] INT NOT NULL,
  [name] NVARCHAR(40) NULL,
  CONSTRAINT [pk_a] PRIMARY KEY CLUSTERED ([id])
)
CREATE UNIQUE NONCLUSTERED INDEX [ix_a_name] ON [dbo].[a] ([name])
GO
CREATE TABLE [dbo].[b] ([id] INT NOT NULL PRIMARY KEY, [a_id] INT NULL, [note] VARCHAR(10) NULL)
CREATE INDEX [ix_b] ON [dbo].[b] ([a_id]);
ALTER TABLE [dbo].[b] ADD CONSTRAINT [fk_b_a] FOREIGN KEY ([a_id]) REFERENCES [dbo].[a] ([id])
GO
CREATE VIEW [dbo].[v_a] AS SELECT [id], [name] FROM [dbo].[a]
GO
CREATE TRIGGER [dbo].[tr_a] ON [dbo].[a] AFTER INSERT AS
BEGIN
  SET NOCOUNT ON;
  UPDATE [dbo].[b] SET [note] = 'x;y' WHERE [a_id] IN (SELECT [id] FROM inserted);
END
GO
)"},
        {"oracle11",
         R"(CREATE TABLE a (id NUMBER(10) NOT NULL, name VARCHAR2(40), CONSTRAINT pk_a PRIMARY KEY (id));
CREATE UNIQUE INDEX ix_a_name ON a (name);
CREATE TABLE b (id NUMBER(10) NOT NULL PRIMARY KEY, a_id NUMBER(10), note VARCHAR2(10));
CREATE INDEX ix_b ON b (a_id);
ALTER TABLE b ADD CONSTRAINT fk_b_a FOREIGN KEY (a_id) REFERENCES a (id);
CREATE VIEW v_a AS SELECT id, name FROM a;
CREATE OR REPLACE TRIGGER tr_a AFTER INSERT ON a FOR EACH ROW
DECLARE
  n NUMBER;
BEGIN
  n := 1;
  UPDATE b SET note = 'x;y' WHERE a_id = :NEW.id;
END;
/
)"},
        {"db2udb8",
         R"(CREATE TABLE a (id INTEGER NOT NULL, name VARCHAR(40), CONSTRAINT pk_a PRIMARY KEY (id));
CREATE UNIQUE INDEX ix_a_name ON a (name);
CREATE TABLE b (id INTEGER NOT NULL PRIMARY KEY, a_id INTEGER, note VARCHAR(10));
CREATE INDEX ix_b ON b (a_id);
ALTER TABLE b ADD CONSTRAINT fk_b_a FOREIGN KEY (a_id) REFERENCES a (id);
CREATE VIEW v_a AS SELECT id, name FROM a;
CREATE TRIGGER tr_a AFTER INSERT ON a REFERENCING NEW AS n FOR EACH ROW MODE DB2SQL
BEGIN ATOMIC
  UPDATE b SET note = 'x;y' WHERE a_id = n.id;
  UPDATE b SET note = 'z' WHERE a_id = n.id + 1;
END;
)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        const TImport import = ImportText(QString::fromUtf8(c.Target), QString::fromUtf8(c.Script));
        EXPECT_EQ(import.Errors, 0) << import.Log.filter(u"Error"_s).join(u"\n"_s).toStdString();
        QList<TCRVEntity*> tables;
        import.Model->GetEntities(tables);
        ASSERT_EQ(tables.size(), 2) << import.Log.join(u"\n"_s).toStdString();
        int columns = 0, keys = 0, indexes = 0, triggers = 0;
        QString trigger;
        for (TCRVEntity* table : tables) {
            columns += table->Attributes.Count();
            for (int i = 0; i < table->Attributes.Count(); ++i)
                keys += table->GetAttribute(i)->IsPrimaryKey() ? 1 : 0;
            indexes += table->Indexes.Count();
            triggers += table->Triggers.Count();
            if (table->Triggers.Count() > 0)
                trigger = static_cast<TCRVTrigger*>(table->Triggers.GetItem(0))->Code;
        }
        // The totals are summed over both tables: two columns in a and three in b. The key of a
        // comes from a named constraint and that of b from the column itself. One index lies on
        // a.name and one on b.a_id.
        EXPECT_EQ(columns, 5);
        EXPECT_EQ(keys, 2);
        EXPECT_EQ(indexes, 2);
        ASSERT_EQ(triggers, 1);
        // The literal holds a semicolon. Finding it whole in the code shows that the body was not
        // cut there and that literals taken out for reading were put back.
        EXPECT_TRUE(trigger.contains(u"'x;y'"_s) && trigger.trimmed().endsWith(u"END"_s))
            << trigger.toStdString();
        QList<TCRVRelationship*> relationships;
        import.Model->GetRelationships(relationships);
        EXPECT_EQ(relationships.size(), 1);
        QList<TCRVView*> views;
        import.Model->GetViews(views);
        EXPECT_EQ(views.size(), 1);
    }
}

// A doubled delimiter inside a delimited name stands for one delimiter character of the name,
// for a table, a column, an index, a view and a sequence.
// Two tables whose names differ by a delimiter inside one only: each keeps its own indexes and
// foreign keys, those read with its CREATE TABLE and those waiting for a parent made later too.
TEST(ScriptImport, NamesThatDifferInADelimiterOnlyKeepTheirOwnObjects)
{
    // A lookup that dropped the inner delimiter would take a"b and ab for one table and give both
    // indexes and both keys to the first. In the sqlite and mysql5 scripts the foreign keys are
    // read before the table later exists and have to wait; in the SQL Server script they are added
    // by ALTER TABLE once it does.
    const struct
    {
        const char* Target;
        QString Script;
        QString One; // the name of the first table in the model
    } cases[] = {
        {"sqlite", uR"(CREATE TABLE "a""b" (id INTEGER PRIMARY KEY, x INTEGER REFERENCES later (id));
CREATE TABLE "ab" (id INTEGER PRIMARY KEY, y INTEGER REFERENCES later (id));
CREATE TABLE later (id INTEGER PRIMARY KEY);
CREATE INDEX ix_x ON "a""b" (x);
CREATE INDEX ix_y ON "ab" (y);
)"_s,
         u"a\"b"_s},
        {"mysql5",
         uR"(CREATE TABLE `a"b` (id int NOT NULL, x int, PRIMARY KEY (id), KEY ix_x (x), FOREIGN KEY (x) REFERENCES later (id));
CREATE TABLE `ab` (id int NOT NULL, y int, PRIMARY KEY (id), KEY ix_y (y), FOREIGN KEY (y) REFERENCES later (id));
CREATE TABLE later (id int NOT NULL, PRIMARY KEY (id));
)"_s,
         u"a\"b"_s},
        {"mssqlserver2008", uR"(CREATE TABLE [a]]b] (id int NOT NULL PRIMARY KEY, x int)
GO
CREATE TABLE [ab] (id int NOT NULL PRIMARY KEY, y int)
GO
CREATE TABLE later (id int NOT NULL PRIMARY KEY)
GO
CREATE INDEX ix_x ON [a]]b] (x)
GO
CREATE INDEX ix_y ON [ab] (y)
GO
ALTER TABLE [a]]b] ADD CONSTRAINT fk_x FOREIGN KEY (x) REFERENCES later (id)
GO
ALTER TABLE [ab] ADD CONSTRAINT fk_y FOREIGN KEY (y) REFERENCES later (id)
GO
)"_s,
         u"a]b"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        const TImport import = ImportText(QString::fromLatin1(c.Target), c.Script);
        EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
        // Each table becomes a line with its indexes, and each foreign key a line with its child
        // table and column pair. An object given to the wrong table therefore shows in the text,
        // which mere counts would not reveal.
        QStringList lines;
        QList<TCRVEntity*> entities;
        import.Model->GetEntities(entities);
        for (TCRVEntity* entity : entities) {
            QStringList parts;
            for (const TCRVNamedObject* index : entity->Indexes.Items())
                parts << WithoutOuterQuotes(index->GetName());
            lines << WithoutOuterQuotes(entity->GetName()) + u": "_s + parts.join(u", "_s);
        }
        QList<TCRVRelationship*> relationships;
        import.Model->GetRelationships(relationships);
        for (TCRVRelationship* r : relationships)
            lines << u"fk "_s + WithoutOuterQuotes(r->GetChildEntity()->GetName()) + u" "_s +
                         ModelDescription::Pairs(r);
        lines.sort();
        // The expected lines already stand in sorted order for either delimiter, because both the
        // double quote and the closing bracket sort before the letter b.
        EXPECT_EQ(lines.join(u"\n"_s).toStdString(),
                  QStringList({c.One + u": ix_x"_s, u"ab: ix_y"_s, u"fk "_s + c.One + u" id=x"_s,
                               u"fk ab id=y"_s, u"later: "_s})
                      .join(u"\n"_s)
                      .toStdString())
            << import.Log.join(u"\n"_s).toStdString();
    }
}

// Two sequences whose names differ by a delimiter inside one only: each column takes the
// sequence its default names.
TEST(ScriptImport, SequencesThatDifferInADelimiterOnlyNumberTheirOwnColumns)
{
    // The default quotes its sequence twice: a literal in single quotes holds a name in double
    // quotes, in which a doubled quote again stands for one. So '"a""b"' names a"b, while '"ab"'
    // names the other sequence.
    const TImport import = ImportText(u"postgresql9"_s, uR"(CREATE SEQUENCE "a""b" START WITH 10;
CREATE SEQUENCE "ab" START WITH 20;
CREATE TABLE t (id integer NOT NULL, x integer DEFAULT nextval('"a""b"'::regclass), y integer DEFAULT nextval('"ab"'::regclass));
)"_s);
    EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
    QList<TCRVSequence*> sequences;
    import.Model->GetSequences(sequences);
    ASSERT_EQ(sequences.size(), 2);
    for (TCRVSequence* sequence : sequences) {
        // The start values 10 and 20 tell the sequences apart without using their names, which are
        // what is being tested. The one that starts at 10 has to number x, and the other y.
        const char* column = sequence->Seed == 10 ? "x" : "y";
        EXPECT_EQ(Column(import, u"t"_s, QString::fromLatin1(column))->SequenceID, sequence->ID()) << column;
    }
}

// A sequence that states no START begins where its engine begins it; one that states it keeps it.
TEST(ScriptImport, SequencesWithoutAStartBeginWhereTheirEngineDoes)
{
    struct TCase
    {
        const char* Target;
        const char* Statement;
        int Seed;
        // Empty unless the script states a lower bound. A start worked out from the engine's rules
        // must not be stored here as if the script had given it.
        const char* Min;
    };
    // A rising sequence starts at its lower bound and a falling one at its upper bound. MINVALUE 5
    // MAXVALUE 50 gives 5, and INCREMENT BY -2 MAXVALUE -10 gives -10. With no bound stated,
    // PostgreSQL, Oracle and Db2 start at 1 or, when falling, at -1, while SQL Server takes the
    // end of the type's range, such as 255 for a falling tinyint. A stated START comes before all
    // of this.
    const TCase cases[] = {
        {"postgresql9", "CREATE SEQUENCE s;", 1, ""},
        {"postgresql9", "CREATE SEQUENCE s NO MINVALUE;", 1, ""},
        {"postgresql9", "CREATE SEQUENCE s INCREMENT -1;", -1, ""},
        {"postgresql9", "CREATE SEQUENCE s AS smallint INCREMENT BY -2 MAXVALUE -10;", -10, ""},
        {"postgresql9", "CREATE SEQUENCE s MINVALUE 5 MAXVALUE 50;", 5, "5"},
        {"postgresql9", "CREATE SEQUENCE s MINVALUE -5;", -5, "-5"},
        {"postgresql9", "CREATE SEQUENCE s START WITH 0 MINVALUE 0;", 0, "0"},
        {"postgresql9", "CREATE SEQUENCE s START 7;", 7, ""},
        {"oracle10", "CREATE SEQUENCE s;", 1, ""},
        {"oracle10", "CREATE SEQUENCE s INCREMENT BY -1;", -1, ""},
        {"oracle10", "CREATE SEQUENCE s MINVALUE 10;", 10, "10"},
        {"db2udb8", "CREATE SEQUENCE s;", 1, ""},
        {"db2udb8", "CREATE SEQUENCE s INCREMENT BY -1 MAXVALUE -3;", -3, ""},
        // The bounds of the type; a BIGINT's do not fit the model.
        {"mssqlserver2012", "CREATE SEQUENCE dbo.s AS int;", INT32_MIN, ""},
        {"mssqlserver2012", "CREATE SEQUENCE s AS tinyint INCREMENT BY -1;", 255, ""},
        {"mssqlserver2012", "CREATE SEQUENCE s MINVALUE 1;", 1, "1"},
        // A new generator's value is 0: the first one it gives is 1.
        {"firebird15", "CREATE GENERATOR s;", 1, ""},
        {"firebird15", "CREATE SEQUENCE s;", 1, ""},
    };
    for (const TCase& c : cases) {
        const TImport import = ImportText(QString::fromLatin1(c.Target), QString::fromLatin1(c.Statement));
        QList<TCRVSequence*> sequences;
        import.Model->GetSequences(sequences);
        // Stops the test before sequences[0] is read from an empty list. The message names the
        // target and the statement, since this loop sets no trace of its own.
        ASSERT_EQ(sequences.size(), 1) << c.Target << ": " << c.Statement;
        EXPECT_EQ(sequences[0]->Seed, c.Seed) << c.Target << ": " << c.Statement;
        EXPECT_EQ(sequences[0]->Min, QString::fromLatin1(c.Min)) << c.Target << ": " << c.Statement;
    }
}

// A column whose default calls a sequence of the script is numbered by it, and the saved project
// says so; a column that only owns a sequence is not.
TEST(ScriptImport, ASequenceInTheDefaultMarksTheColumnNumbered)
{
    // The sequence s_a is created after the table that uses it, so the link can be made only once
    // the script has been read. Column b is merely named by OWNED BY, and c asks for a sequence
    // that no statement creates. Both stay without a number, and the unknown name does not count
    // as an error.
    const TImport import = ImportText(
        u"postgresql9"_s,
        uR"(CREATE TABLE t (a integer DEFAULT nextval('s_a'::regclass), b integer, c integer DEFAULT nextval('missing'));
CREATE SEQUENCE s_a;
CREATE SEQUENCE s_b OWNED BY t.b;
)"_s);
    EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
    const struct
    {
        const char* Name;
        bool Numbered;
    } columns[] = {{"a", true}, {"b", false}, {"c", false}};
    for (const auto& column : columns) {
        TCRVAttribute* attribute = Column(import, u"t"_s, QString::fromLatin1(column.Name));
        ASSERT_TRUE(attribute) << column.Name;
        EXPECT_EQ(attribute->SimulateAutoNumber, column.Numbered) << column.Name;
        // The id -1 marks a column without a sequence. It must agree with the flag, so that no
        // column is marked as numbered with nothing to number it.
        EXPECT_EQ(attribute->SequenceID != -1, column.Numbered) << column.Name;
    }
    // The model is written to XML and read into a second one, because a flag that was set only in
    // memory would be lost when the project is saved. The new model gets its target before
    // loading.
    TCRVDataDictionary saved;
    saved.SetTargetDBMS(import.Model->GetDBID());
    saved.LoadFromXML(import.Model->GetXML());
    QList<TCRVEntity*> entities;
    saved.GetEntities(entities);
    ASSERT_EQ(entities.size(), 1);
    // Columns are taken by position here: 0 is a, which is numbered, and 1 is b, which is not.
    EXPECT_TRUE(entities[0]->GetAttribute(0)->SimulateAutoNumber);
    EXPECT_FALSE(entities[0]->GetAttribute(1)->SimulateAutoNumber);
}

// The names hold the delimiter in the middle and at the very end, where it meets the closing one.
// A reader that stops at the first delimiter, or that takes a doubled one for the end and a new
// start, gives a shorter or different name.
TEST(ScriptImport, DoubledDelimitersInNamesStandForOne)
{
    struct TCase
    {
        const char* Target;
        QString Script;
        QString Quote; // the delimiter the names hold
    };
    // The same statements for every target that delimits names with double quotes, a sequence
    // first where the target has one.
    const QString quoted =
        uR"(CREATE TABLE "t <&> ""x""" (id INTEGER NOT NULL, "c""d" INTEGER, CONSTRAINT "pk ""k""" PRIMARY KEY (id));
CREATE INDEX "ix ""i""" ON "t <&> ""x""" ("c""d");
CREATE VIEW "v ""w""" AS SELECT id FROM "t <&> ""x""";
)"_s;
    // For PostgreSQL the schema public is put only before the name in CREATE TABLE. The index and
    // the view still use the table's name without a schema and have to find it all the same.
    const TCase cases[] = {
        {"postgresql9",
         u"CREATE SEQUENCE public.\"s \"\"q\"\"\";\n"_s +
             QString(quoted).replace(u"TABLE \"t"_s, u"TABLE public.\"t"_s),
         u"\""_s},
        {"sqlite", quoted, u"\""_s},
        {"firebird15", u"CREATE GENERATOR \"s \"\"q\"\"\";\n"_s + quoted, u"\""_s},
        {"oracle10", u"CREATE SEQUENCE \"s \"\"q\"\"\";\n"_s + quoted, u"\""_s},
        {"db2udb8", u"CREATE SEQUENCE \"s \"\"q\"\"\";\n"_s + quoted, u"\""_s},
        {"mysql5",
         uR"(CREATE TABLE `t <&> ``x``` (id int NOT NULL, `c``d` int, PRIMARY KEY (id), KEY `ix ``i``` (`c``d`));
CREATE VIEW `v ``w``` AS SELECT id FROM `t <&> ``x```;
)"_s,
         u"`"_s},
        {"mssqlserver2008",
         uR"(CREATE TABLE [dbo].[t <&> [x]]] ([id] int NOT NULL, [c]]d] int, CONSTRAINT [pk [k]]] PRIMARY KEY ([id]))
GO
CREATE INDEX [ix [i]]] ON [dbo].[t <&> [x]]] ([c]]d])
GO
CREATE VIEW [v [w]]] AS SELECT id FROM [t <&> [x]]]
GO
)"_s,
         u"]"_s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        const QString q = c.Quote;
        // Square brackets come as a pair, and only the closing one is doubled inside a name. So [t
        // <&> [x]]] stands for t <&> [x], with the inner opening bracket written once. With the
        // other delimiters both sides are the same character.
        const QString open = q == u"]"_s ? u"["_s : q;
        const TImport import = ImportText(QString::fromLatin1(c.Target), c.Script);
        EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
        QList<TCRVEntity*> entities;
        import.Model->GetEntities(entities);
        QStringList tables;
        for (TCRVEntity* entity : entities)
            tables.append(WithoutOuterQuotes(entity->GetName()));
        // With double quotes this gives t <&> "x", and with brackets t <&> [x].
        const QString table = u"t <&> "_s + open + u"x"_s + q;
        ASSERT_EQ(tables, QStringList{table}) << import.Log.join(u"\n"_s).toStdString();
        TCRVEntity* entity = entities.front();
        QStringList columns;
        for (const TCRVNamedObject* column : entity->Attributes.Items())
            columns.append(WithoutOuterQuotes(column->GetName()));
        EXPECT_EQ(columns, QStringList({u"id"_s, u"c"_s + q + u"d"_s}));
        QStringList indexes;
        for (const TCRVNamedObject* index : entity->Indexes.Items())
            indexes.append(WithoutOuterQuotes(index->GetName()));
        // Asks only that the stated index is there, so further indexes of the table would not
        // disturb the check.
        EXPECT_TRUE(indexes.contains(u"ix "_s + open + u"i"_s + q)) << indexes.join(u"|"_s).toStdString();
        QList<TCRVView*> views;
        import.Model->GetViews(views);
        ASSERT_EQ(views.size(), 1);
        EXPECT_EQ(WithoutOuterQuotes(views.front()->GetName()), u"v "_s + open + u"w"_s + q);
        // Limits the check to the scripts that create a sequence. The sqlite script has none, and
        // neither have the two whose names use another delimiter. What remains uses double quotes,
        // so the expected name can be written out.
        if (q == u"\""_s && QString::fromLatin1(c.Target) != u"sqlite"_s) {
            QList<TCRVSequence*> sequences;
            import.Model->GetSequences(sequences);
            ASSERT_EQ(sequences.size(), 1);
            EXPECT_EQ(WithoutOuterQuotes(sequences.front()->GetName()), u"s \"q\""_s);
        }
    }
}

// A statement's literals go once it is read: a foreign key read after the table it refers to
// still finds its delimited names, and the names written in delimiters keep their letters.
TEST(ScriptImport, DeferredKeysAndDelimitedNamesOutliveTheirStatements)
{
    // Before the tables, one of more delimited names than a block of literals holds: the blocks
    // read go while the rest is read.
    QString padding = u"CREATE TABLE \"Pad\" (\"Col0\" integer"_s;
    // Col0 is already in the text, so the loop adds Col1 to Col2499. That makes 2500 columns and,
    // with the table, 2501 delimited names in one statement.
    for (int i = 1; i < 2500; ++i)
        padding += u", \"Col%1\" integer"_s.arg(i);
    padding += u");\n"_s;
    // The same script runs once alone and once behind the large table. Both rounds must give the
    // same lines, so what is released after the large statement may not take away names that the
    // foreign keys still need.
    for (const QString& before : {QString(), padding}) {
        const TImport import =
            ImportText(u"postgresql9"_s, before + uR"(CREATE TABLE "Child" ("Id" integer PRIMARY KEY,
    "ParentRef" integer REFERENCES "Parent" ("Key"), note varchar(20) DEFAULT 'it''s');
CREATE TABLE "Parent" ("Key" integer PRIMARY KEY, "Label" varchar(10) NOT NULL DEFAULT 'x');
ALTER TABLE "Child" ADD CONSTRAINT "Again" FOREIGN KEY ("ParentRef") REFERENCES "Parent" ("Key");
)"_s);
        EXPECT_EQ(import.Errors, 0) << import.Log.join(u"\n"_s).toStdString();
        QStringList lines;
        QList<TCRVEntity*> entities;
        import.Model->GetEntities(entities);
        for (TCRVEntity* entity : entities) {
            // The large table is checked by its column count and its first and last column, where
            // a lost or shifted name would show. It is then left out of the lines so that both
            // rounds can share one expected text.
            if (entity->GetName() == u"\"Pad\""_s) {
                ASSERT_EQ(entity->Attributes.Count(), 2500);
                EXPECT_EQ(entity->GetAttribute(0)->GetName(), u"\"Col0\""_s);
                EXPECT_EQ(entity->GetAttribute(2499)->GetName(), u"\"Col2499\""_s);
                continue;
            }
            QStringList columns;
            for (int i = 0; i < entity->Attributes.Count(); ++i)
                columns << entity->GetAttribute(i)->GetName() + u"="_s +
                               entity->GetAttribute(i)->GetDefaultValue();
            lines << entity->GetName() + u": "_s + columns.join(u", "_s);
        }
        QList<TCRVRelationship*> relationships;
        import.Model->GetRelationships(relationships);
        for (TCRVRelationship* r : relationships)
            lines << r->GetName() + u" "_s + r->GetChildEntity()->GetName() + u" "_s +
                         ModelDescription::Pairs(r);
        // The lines are not sorted, so their order counts. The key named "Again", whose parent is
        // known when ALTER TABLE is read, stands before the key from CREATE TABLE, which had to
        // wait for "Parent". That second key has no name, so its line begins with a blank. The
        // default 'it''s' is stored as it's, and note has no quotes because the script wrote it
        // without any.
        EXPECT_EQ(lines.join(u"\n"_s).toStdString(), R"("Child": "Id"=, "ParentRef"=, note=it's
"Parent": "Key"=, "Label"=x
"Again" "Child" "Key"="ParentRef"
 "Child" "Key"="ParentRef")")
            << import.Log.join(u"\n"_s).toStdString();
    }
}
