/*
 * Checks the reading and writing of dBase, FoxPro and Clipper tables and index files, and the
 * driver that maps them to a model. The tests named XBaseFiles call the file functions directly;
 * those named XBaseDrivers build a model, let a connection create its tables and indexes in a
 * temporary folder, and read the folder back by import, by the file functions or by Perl and
 * Python readers. A table has to be created before its indexes, since an index is made over the
 * table's file. Import and creation meet only in the folder, so a test that compares two models
 * also checks what the files hold.
 */
#include "reveng/zHalcyonDriver.h"
#include "reveng/zXBaseFiles.h"

#include "reveng/zImportDatabase.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"

#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Length is text because the model takes it so; an empty text or "0" leaves the width to the
// column's type. Precision is the number of decimals.
TCRVAttribute* AddColumn(TCRVEntity* Entity, const QString& Name, const QString& Type, const QString& Length,
                         int Precision = 0)
{
    auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    attribute->SetName(Name);
    attribute->GetDataType()->SetListName(Type);
    attribute->GetDataType()->SetLength(Length);
    attribute->GetDataType()->SetPrecision(Precision);
    return attribute;
}

// A new table of the model, whose target becomes Target.
TCRVEntity* AddTable(TCRVDataDictionary& Model, const QString& Target, const QString& Name)
{
    Model.SetTargetDBMS(Target);
    auto* table = Model.AddNew<TCRVEntity>(true);
    table->SetName(Name);
    return table;
}

// The order of Columns is the order of the parts in the key. Type is "UNIQUE" or empty, Sort
// "ASC", "DESC" or empty.
TCRVIndex* AddIndex(TCRVEntity* Entity, const QString& Name, const QList<TCRVAttribute*>& Columns,
                    const QString& Type, const QString& Sort)
{
    auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(Name);
    for (TCRVAttribute* column : Columns)
        index->AddColumn(column, QString());
    index->IndexType = Type;
    index->IndexSortOption = Sort;
    return index;
}

// One line per column and index of the model's tables, as a folder of tables holds them.
QString Describe(const TCRVDataDictionary& Model)
{
    // Table, column and key names are put in upper case, since the case of a file's name may
    // differ from the model's. Index type and sort option are compared as they stand.
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            auto* attribute = static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i));
            const TCRVDataType* type = attribute->GetDataType();
            lines.append(u"%1.%2 %3(%4,%5)"_s.arg(entity->GetName().toUpper(), attribute->GetName().toUpper(),
                                                  type->DataType, type->Length)
                             .arg(type->Precision));
        }
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
            lines.append(u"%1 index %2 [%3] %4 %5"_s.arg(entity->GetName().toUpper(), index->GetName().toUpper(),
                                                         index->GetColumnsText(QString(), QString()).toUpper(),
                                                         index->IndexType, index->IndexSortOption));
        }
    }
    // Sorting makes the text independent of the order in which tables, columns and indexes were
    // read, so a changed column order goes unnoticed here. An index line comes before the column
    // lines of its table, because a blank sorts before a dot.
    lines.sort();
    return lines.join(u'\n');
}

// Each instance takes a new temporary folder, so the files of one test or loop pass cannot meet
// those of another.
struct TFolder
{
    QString Path = TarvikTest::NewTempDir();
    QString File(const QString& Name) const { return Path + u'/' + Name; }
};

// The connection's database is the folder. With ScriptMode off, CreateTable and CreateIndex act on
// the files in it.
std::unique_ptr<TDBConnection> FolderConnection(const QString& Driver, const QString& Folder)
{
    InstallImportCore();
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(Driver);
    connection->Parameters.SetValue(u"DatabaseDirectory"_s, Folder);
    connection->Restructure->ScriptMode = false;
    return connection;
}

// Returns the import's error count, which the tests expect to be 0. Warnings go to Log without
// being counted, so a test that cares about one has to look there.
int ImportFolder(TCRVDataDictionary& Model, const QString& Target, const QString& Folder, QStringList& Log)
{
    InstallImportCore();
    Model.SetTargetDBMS(Target);
    TCRVSettingsList parameters;
    parameters.SetValue(u"DATABASEDIRECTORY"_s, Folder);
    return ImportDatabaseIntoModel(&Model, parameters, nullptr, nullptr, nullptr, &Log);
}

} // namespace

// Writes one record with six kinds of field in each dialect and reads it back. Values travel as
// text, so "9.50" has to keep both decimals and the umlaut its character.
TEST(XBaseFiles, TableFieldsAndRecordsRoundTrip)
{
    TFolder folder;
    TDbfTable table;
    // The length of 300 is more than the single length byte of a field descriptor can count, so a
    // reader that took that byte alone would get 44.
    table.Fields = {{u"ID"_s, 'N', 10, 0}, {u"PRICE"_s, 'N', 10, 2}, {u"NOTES"_s, 'C', 300, 0},
                    {u"BORN"_s, 'D', 8, 0},  {u"OK"_s, 'L', 1, 0},     {u"MEMO"_s, 'M', 10, 0}};
    table.Records = {{u"1"_s, u"9.50"_s, u"ä long text"_s, u"20261219"_s, u"T"_s, QString()}};
    for (TXBaseDialect dialect : {TXBaseDialect::dBase, TXBaseDialect::FoxPro, TXBaseDialect::Clipper}) {
        // The dialect's number goes into the file name: dBase writes T0.DBF and FoxPro T1.DBF.
        const QString file = folder.File(u"T%1.DBF"_s.arg(int(dialect)));
        WriteDbfTable(file, table, dialect);
        const TDbfTable read = ReadDbfTable(file);
        ASSERT_EQ(read.Fields.size(), table.Fields.size());
        EXPECT_EQ(read.Fields[2].Length, 300);
        EXPECT_EQ(read.Fields[1].Decimals, 2);
        EXPECT_EQ(read.Records, table.Records);
    }
    // The memo field calls for a memo file beside the table even though the record's memo is
    // empty: DBT for dBase, FPT for FoxPro.
    EXPECT_TRUE(QFile::exists(folder.File(u"T0.DBT"_s)));
    EXPECT_TRUE(QFile::exists(folder.File(u"T1.FPT"_s)));

    TDbfTable bad;
    // The name has eleven characters, one more than a field name can have. The file function
    // refuses it, while the driver cuts long names before it writes.
    bad.Fields = {{u"ELEVENCHARS"_s, 'C', 5, 0}};
    EXPECT_THROW(WriteDbfTable(folder.File(u"BAD.DBF"_s), bad, TXBaseDialect::dBase), ECRVError);
    QFile junk(folder.File(u"JUNK.DBF"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table");
    junk.close();
    EXPECT_THROW(ReadDbfTable(junk.fileName()), ECRVError);
}

// MDX and CDX files collect several tags, an NTX file holds one. Both kinds are written by the
// same WriteIndexTag, which goes by the file's extension.
TEST(XBaseFiles, IndexTagsRoundTripInEachKindOfFile)
{
    TFolder folder;
    const TXBaseTag byName{u"BYNAME"_s, u"UPPER(NAME)+STR(ID)"_s, true, false};
    const TXBaseTag byDate{u"BYDATE"_s, u"BORN"_s, false, true};
    for (const QString& name : {u"T.MDX"_s, u"T.CDX"_s}) {
        const QString file = folder.File(name);
        WriteIndexTag(file, byName);
        WriteIndexTag(file, byDate);
        // A tag of the same name takes the old one's place.
        WriteIndexTag(file, TXBaseTag{u"byname"_s, u"NAME"_s, false, false});
        const QList<TXBaseTag> tags = ReadIndexTags(file);
        ASSERT_EQ(tags.size(), 2) << name.toStdString();
        // The order of the tags in a file is not part of the check, so the one named BYDATE is
        // looked up and the other taken as the replaced one.
        const TXBaseTag& date = tags[0].Name == u"BYDATE"_s ? tags[0] : tags[1];
        const TXBaseTag& other = tags[0].Name == u"BYDATE"_s ? tags[1] : tags[0];
        EXPECT_TRUE(date.Descending);
        EXPECT_FALSE(date.Unique);
        EXPECT_EQ(date.KeyExpression.toStdString(), "BORN");
        // Three writes leave two tags: names are matched without regard to case, so "byname"
        // replaced BYNAME and its key expression.
        EXPECT_EQ(other.KeyExpression.toStdString(), "NAME");
    }
    const QString ntx = folder.File(u"BYNAME.NTX"_s);
    WriteIndexTag(ntx, byName);
    const QList<TXBaseTag> single = ReadIndexTags(ntx);
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0].Unique);
    EXPECT_EQ(single[0].KeyExpression.toStdString(), "UPPER(NAME)+STR(ID)");

    QFile junk(folder.File(u"JUNK.CDX"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Four blocks of 512 bytes, filled with one value, are long enough to hold index pages but
    // make no valid ones.
    junk.write(QByteArray(2048, '\x7f'));
    junk.close();
    EXPECT_THROW(ReadIndexTags(junk.fileName()), ECRVError);

    // A key longer than the pages take is refused, and no file is written.
    for (const auto& [name, length] : {std::pair{u"LONG.MDX"_s, 1010}, std::pair{u"LONG.CDX"_s, 241}}) {
        // The last two values of the tag are the key's type and length, and the list after it
        // pairs keys with record numbers. The keys have only three letters, so it is the declared
        // length, 1010 or 241, that is refused.
        EXPECT_THROW(WriteIndexTag(folder.File(name), {u"LONG"_s, u"NAME"_s, false, false, 'C', length},
                                   {{u"Ann"_s, 1}, {u"Bob"_s, 2}}),
                     ECRVError)
            << name.toStdString();
        // The length has to be checked before the file is opened for writing, or a refusal would
        // leave an empty or partial index behind.
        EXPECT_FALSE(QFile::exists(folder.File(name)));
    }
}

// Takes a model through creation and import for each target and expects the same description. A
// character column of 300 and a number with decimals are among the columns that must keep their
// sizes.
TEST(XBaseDrivers, TablesMadeInAFolderImportBackEqualToTheirModel)
{
    for (const QString& target : {u"dbase"_s, u"foxpro"_s, u"clipper"_s}) {
        TFolder folder;
        TCRVDataDictionary model;
        TCRVEntity* customer = AddTable(model, target, u"CUSTOMER"_s);
        TCRVAttribute* id = AddColumn(customer, u"ID"_s, u"NUMBER"_s, u"10"_s);
        AddColumn(customer, u"BALANCE"_s, u"NUMBER"_s, u"12"_s, 2);
        TCRVAttribute* name = AddColumn(customer, u"NAME"_s, u"CHARACTER"_s, u"300"_s);
        AddColumn(customer, u"RATE"_s, u"FLOAT"_s, u"20"_s, 4);
        AddIndex(customer, u"BYNAME"_s, {name, id}, u"UNIQUE"_s, u"ASC"_s);
        std::unique_ptr<TDBConnection> connection = FolderConnection(target, folder.Path);
        ASSERT_TRUE(connection->Restructure->CreateTable(customer));
        // Clipper keeps one tag a file, named by the table.
        if (target != u"clipper"_s)
            AddIndex(customer, u"BYBAL"_s, {static_cast<TCRVAttribute*>(customer->Attributes.GetItem(1))},
                     QString(), u"DESC"_s);
        // The table exists by now, which CreateIndex needs. For dBase and FoxPro the second pass
        // adds a tag to the file that the first one made.
        for (int i = 0; i < customer->Indexes.Count(); ++i)
            ASSERT_TRUE(connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(customer->Indexes.GetItem(i))));
        // A folder that holds a table counts as connected; an empty one does not, as a later test
        // shows.
        EXPECT_TRUE(connection->IsConnected());

        TCRVDataDictionary imported;
        QStringList log;
        EXPECT_EQ(ImportFolder(imported, target, folder.Path, log), 0) << log.join(u"\n"_s).toStdString();
        EXPECT_EQ(Describe(imported).toStdString(), Describe(model).toStdString()) << target.toStdString();
    }
}

// Covers the limits of the format that a model does not know: names of ten characters, fixed date
// widths, and files that are already there.
TEST(XBaseDrivers, CreationRefusesWhatWouldLoseDataOrNames)
{
    TFolder folder;
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"dbase"_s);
    auto* table = model.AddNew<TCRVEntity>(true);
    table->SetName(u"T"_s);
    AddColumn(table, u"CUSTOMER_NAME_1"_s, u"CHARACTER"_s, u"10"_s);
    AddColumn(table, u"ORDER_DATE"_s, u"DATE"_s, u"0"_s);
    std::unique_ptr<TDBConnection> connection = FolderConnection(u"dbase"_s, folder.Path);
    ASSERT_TRUE(connection->Restructure->CreateTable(table));
    // CUSTOMER_NAME_1 is cut to its first ten characters, CUSTOMER_N. That is accepted as long as
    // no other field of the table ends up with the same name.
    EXPECT_EQ(ReadDbfTable(folder.File(u"T.DBF"_s)).Fields[0].Name.toStdString(), "CUSTOMER_N");
    // A date takes eight characters, yyyyMMdd, whatever length the column gives; here it gives 0.
    EXPECT_EQ(ReadDbfTable(folder.File(u"T.DBF"_s)).Fields[1].Length, 8);
    // An existing file stays as it is.
    const QByteArray before = TarvikTest::ReadBytes(folder.File(u"T.DBF"_s));
    EXPECT_THROW(connection->Restructure->CreateTable(table), ECRVError);
    EXPECT_EQ(TarvikTest::ReadBytes(folder.File(u"T.DBF"_s)), before);

    // Both names are cut to CUSTOMER_N. The clash has to be found before the file is made, so
    // nothing of the table may be on disk.
    auto* clash = model.AddNew<TCRVEntity>(true);
    clash->SetName(u"CLASH"_s);
    AddColumn(clash, u"CUSTOMER_NAME_1"_s, u"CHARACTER"_s, u"10"_s);
    AddColumn(clash, u"CUSTOMER_NAME_2"_s, u"CHARACTER"_s, u"10"_s);
    EXPECT_THROW(connection->Restructure->CreateTable(clash), ECRVError);
    EXPECT_FALSE(QFile::exists(folder.File(u"CLASH.DBF"_s)));

    // "unique" in lower case still makes a unique tag; an index of a missing table is refused.
    TCRVIndex* index = AddIndex(table, u"BYNAME"_s, {static_cast<TCRVAttribute*>(table->Attributes.GetItem(0))},
                                u"unique"_s, u"asc"_s);
    ASSERT_TRUE(connection->Restructure->CreateIndex(index));
    EXPECT_TRUE(ReadIndexTags(folder.File(u"T.MDX"_s)).first().Unique);
    // CLASH was never created. A missing table makes CreateIndex return false, where the clash of
    // names and the existing file threw an error.
    EXPECT_FALSE(connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(
        AddIndex(clash, u"X"_s, {static_cast<TCRVAttribute*>(clash->Attributes.GetItem(0))}, QString(), QString()))));
}

namespace {

// The keys of an index file as Debian's XBase::Index reads them, walking its B-tree from the root:
// "key<TAB>record" lines, then "levels N", the deepest level it went down to. Type is the reader's
// key type (C or N). MDX numbers (12 bytes of digits) and dates (doubles) come raw from the reader
// and are decoded here; the keys of others are looked up from the root, ending with "missed N",
// the count of keys the search did not find.
QStringList ReadIndexKeys(const QString& File, const QString& Tag, const QString& Type,
                          const QString& Raw = {})
{
    // The four values reach Perl as separate arguments, so paths and tags need no quoting. For
    // 'bcd' the script rebuilds a number from its bytes: the first is the exponent plus 0x34, the
    // second holds the sign in its top bit and the count of digits in the five bits above the
    // lowest two, and ten bytes of two digits each follow. With 0x36, a count of 4 and the digits
    // 1234 this gives 0.1234 * 10^2 = 12.34. A count of 0 means zero.
    QProcess reader;
    reader.start(u"/usr/bin/perl"_s, {u"-MXBase::Index"_s, u"-e"_s, uR"(my ($file, $tag, $type, $raw) = @ARGV;
my %opts = (type => $type);
$opts{tag} = $tag if $tag ne '';
my $index = XBase::Index->new($file, %opts) or die XBase::Index->errstr;
$index->prepare_select;
my ($levels, @keys) = (0);
while (my ($key, $record) = $index->fetch) {
    $levels = $index->{level} + 1 if $index->{level} + 1 > $levels;
    push @keys, $key;
    if ($raw eq 'bcd') {
        my @b = unpack 'C*', $key;
        my $count = ($b[1] >> 2) & 0x1F;
        my $digits = substr(join('', map { sprintf '%02x', $_ } @b[2 .. 11]), 0, $count);
        $key = $count ? ('0.' . $digits) * (10 ** ($b[0] - 0x34)) : 0;
        $key = -$key if $b[1] & 0x80;
    } elsif ($raw eq 'double') {
        $key = unpack 'd<', $key;
    } elsif ($type eq 'C') {
        $key =~ s/[ \0]+$//;
    }
    print "$key\t$record\n";
}
print "levels $levels\n";
if ($raw eq 'search') {
    my ($missed, %seen) = (0);
    for my $key (grep { !$seen{$_}++ } @keys) {
        $index->prepare_select_eq($key);
        my ($found) = $index->fetch;
        $missed++ unless defined $found && $found eq $key;
    }
    print "missed $missed\n";
}
)"_s,
                                      File, Tag, Type, Raw});
    // This also fails when Perl cannot be started. The text returned is no line a test expects, so
    // the comparison fails with it instead of passing on an empty result.
    if (!reader.waitForFinished(30000))
        return {u"the reader did not end"_s};
    QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString errors = QString::fromUtf8(reader.readAllStandardError()).trimmed();
    // Output on the error channel counts as a failure even with an exit code of 0. The error line
    // comes last, where the caller expects the line of missed or of levels.
    if (!errors.isEmpty() || reader.exitCode() != 0)
        lines.append(u"error: "_s + errors);
    return lines;
}

// The values of a record before they are written. A null Name and an invalid Born stand for blank
// fields, and Amount is already text with two decimals.
struct TIndexRow
{
    QString Name;
    QString Amount;
    QDate Born;
};

// Rows with repeated names, names after blanks, blank names and dates, numbers below zero unless
// NoNegatives.
QList<TIndexRow> IndexRows(int Count, bool NoNegatives)
{
    // The values are computed, not random, so a failure repeats. Row 0 is "Name 0", -20.00 and 1
    // January 1990. Name numbers repeat after 211 rows, so row 211 is "Name 0" again.
    QList<TIndexRow> rows;
    for (int i = 0; i < Count; ++i) {
        TIndexRow row;
        // Rows 7, 57, 107 and so on have no name, which gives several equal blank keys.
        row.Name = i % 50 == 7 ? QString() : u"Name %1"_s.arg((i * 37) % 211);
        if (i % 50 == 13)
            row.Name.prepend(u"  "_s);
        // The whole number runs from 0 to 4999 before 2000 is taken off, so amounts lie between
        // -20.00 and 29.99, or between 0.00 and 49.99 with NoNegatives. Within 500 rows no amount
        // occurs twice.
        row.Amount = QString::number(((i * 71) % 5000 - (NoNegatives ? 0 : 2000)) / 100.0, 'f', 2);
        // Of 500 rows, 13 have no date and the other dates all differ. A unique index over them
        // therefore keeps 488 keys: 487 dates and one blank.
        if (i % 40 != 3)
            row.Born = QDate(1990, 1, 1).addDays((i * 97) % 20000);
        rows.append(row);
    }
    return rows;
}

} // namespace

// An index made over a table that holds records has the key of every record, deleted ones too, in
// the tag's order in B-tree pages that Debian's reader walks from the root: character keys of one
// field or several, a descending number, a unique date; three levels of pages for the wide key. A
// table without records gets indexes without keys.
TEST(XBaseDrivers, IndexesOverTablesThatHoldRecordsHoldTheirKeys)
{
    // For each target the same four indexes are made over 500 records and over none. The expected
    // keys are worked out here from the rows, without the driver, and compared line by line with
    // what the Perl reader finds.
    for (const QString& target : {u"dbase"_s, u"foxpro"_s, u"clipper"_s}) {
        for (const int count : {500, 0}) {
            SCOPED_TRACE((target + u" "_s + QString::number(count)).toStdString());
            const bool clipper = target == u"clipper"_s;
            const QString extension = target == u"dbase"_s ? u".MDX"_s : (clipper ? u".NTX"_s : u".CDX"_s);
            TFolder folder;
            TCRVDataDictionary model;
            TCRVEntity* table = AddTable(model, target, u"T"_s);
            TCRVAttribute* name = AddColumn(table, u"NAME"_s, u"CHARACTER"_s, u"40"_s);
            TCRVAttribute* amount = AddColumn(table, u"AMOUNT"_s, u"NUMBER"_s, u"8"_s, 2);
            TCRVAttribute* born = AddColumn(table, u"BORN"_s, u"DATE"_s, u"0"_s);
            std::unique_ptr<TDBConnection> connection = FolderConnection(target, folder.Path);
            ASSERT_TRUE(connection->Restructure->CreateTable(table));
            // Clipper gets rows without negative amounts, because it refuses an index over them,
            // as the next test shows.
            const QList<TIndexRow> rows = IndexRows(count, clipper);
            // The driver makes the empty table, and its fields are read back so that the records
            // are written with the structure the driver chose.
            TDbfTable file = ReadDbfTable(folder.File(u"T.DBF"_s));
            for (const TIndexRow& row : rows)
                file.Records.append({row.Name, row.Amount,
                                     row.Born.isValid() ? row.Born.toString(u"yyyyMMdd"_s) : QString()});
            WriteDbfTable(folder.File(u"T.DBF"_s), file,
                          clipper ? TXBaseDialect::Clipper
                                  : (target == u"dbase"_s ? TXBaseDialect::dBase : TXBaseDialect::FoxPro));
            if (count > 0) {
                // The sixth record is deleted: an engine indexes it all the same.
                QFile dbf(folder.File(u"T.DBF"_s));
                ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
                const QByteArray header = dbf.read(12);
                const int recordLength = qFromLittleEndian<quint16>(header.constData() + 10);
                // Bytes 8 and 9 of the header give its length, 10 and 11 the length of a record.
                // Five records are skipped to reach the sixth, whose first byte is the deletion
                // mark: a blank for a live record, '*' for a deleted one.
                ASSERT_TRUE(dbf.seek(qFromLittleEndian<quint16>(header.constData() + 8) + 5 * recordLength));
                ASSERT_TRUE(dbf.putChar('*'));
            }
            struct TCase
            {
                QString Index;
                QList<TCRVAttribute*> Columns;
                QString Type, Sort;
            };
            // BYNAME has to come first: Clipper gives a table's first index the table's own file
            // name, and the path of the index file below relies on it. WIDE joins 40, 8 and 8
            // characters into a key of 56.
            const QList<TCase> cases = {{u"BYNAME"_s, {name}, u"UNIQUE"_s, u"ASC"_s},
                                        {u"WIDE"_s, {name, amount, born}, QString(), u"ASC"_s},
                                        {u"BYAMOUNT"_s, {amount}, QString(), u"DESC"_s},
                                        {u"BYBORN"_s, {born}, u"UNIQUE"_s, u"ASC"_s}};
            for (const TCase& c : cases) {
                SCOPED_TRACE(c.Index.toStdString());
                TCRVIndex* index = AddIndex(table, c.Index, c.Columns, c.Type, c.Sort);
                // The index is made after the records are written and the sixth is marked, so it
                // is built from the finished file.
                ASSERT_NO_THROW(connection->Restructure->CreateIndex(index));
                // What the key expression gives for each record, and the order of the keys.
                struct TKey
                {
                    QString Text;
                    double Number;
                    int Record;
                };
                QList<TKey> expected;
                // Joined keys are text for each target, and so is a date in Clipper. The other
                // targets keep a single date as a number.
                const bool text =
                    c.Columns.size() > 1 || c.Index == u"BYNAME"_s || (clipper && c.Index == u"BYBORN"_s);
                for (int r = 0; r < rows.size(); ++r) {
                    const TIndexRow& row = rows[r];
                    const QString date = row.Born.isValid() ? row.Born.toString(u"yyyyMMdd"_s) : QString();
                    // Record numbers start at 1, so row 0 is record 1.
                    TKey key{QString(), 0, r + 1};
                    // The parts of WIDE are padded to their field widths, so they line up from key
                    // to key: row 0 gives "Name 0" filled up to 40, then "  -20.00", then
                    // "19900101". For dBase and FoxPro a date becomes its Julian day, 2447893 for
                    // 1 January 1990, and a blank date becomes 0.
                    if (c.Index == u"BYNAME"_s)
                        key.Text = row.Name;
                    else if (c.Index == u"WIDE"_s)
                        key.Text =
                            row.Name.leftJustified(40) + row.Amount.rightJustified(8) + date.leftJustified(8);
                    else if (c.Index == u"BYAMOUNT"_s)
                        key.Number = row.Amount.toDouble();
                    else if (clipper)
                        key.Text = date;
                    else
                        key.Number = row.Born.isValid() ? double(row.Born.toJulianDay()) : 0;
                    expected.append(key);
                }
                // The sort is stable, so equal keys stay in the order of their records. The unique
                // step below depends on that.
                std::stable_sort(expected.begin(), expected.end(), [&](const TKey& a, const TKey& b) {
                    // Text is compared byte by byte after filling up to 56 characters, the width
                    // of the longest key, as keys of fixed width are. Names with blanks in front
                    // therefore come before the others.
                    if (text)
                        return a.Text.leftJustified(56).toLatin1() < b.Text.leftJustified(56).toLatin1();
                    return c.Sort == u"DESC"_s ? a.Number > b.Number : a.Number < b.Number;
                });
                // std::unique drops only neighbours, so it needs the sorted list. It keeps the
                // first of equal keys, which is the lowest record: of "Name 0" in records 1, 212
                // and 423 only record 1 stays.
                if (c.Type == u"UNIQUE"_s)
                    expected.erase(std::unique(expected.begin(), expected.end(),
                                               [&](const TKey& a, const TKey& b) {
                                                   return text ? a.Text.trimmed() == b.Text.trimmed()
                                                               : a.Number == b.Number;
                                               }),
                                   expected.end());
                QStringList want;
                for (const TKey& key : expected) {
                    // Numbers are written with up to ten significant digits here and in the
                    // reader's lines below, so that 12.50 and 12.5 give the same text. A Julian
                    // day has seven digits and loses nothing.
                    QString value = text ? key.Text : QString::number(key.Number, 'g', 10);
                    while (value.endsWith(u' '))
                        value.chop(1); // the reader drops the blanks at the end
                    want.append(value + u'\t' + QString::number(key.Record));
                }

                // Clipper has a file for each index, T.NTX for the first and the index's name for
                // the others. The other targets keep the four tags in one file named after the
                // table.
                const QString indexFile =
                    clipper ? folder.File((c.Index == u"BYNAME"_s ? u"T"_s : c.Index) + extension)
                            : folder.File(u"T"_s + extension);
                // The reader searches ascending keys that it compares as they stand.
                QString raw = c.Sort == u"ASC"_s ? u"search"_s : QString();
                // The two raw forms of dBase replace the search: amounts are decimal digits and
                // dates are doubles, and the script has to decode both before they can be
                // compared. No "missed" line follows for them.
                if (target == u"dbase"_s && !text)
                    raw = c.Index == u"BYAMOUNT"_s ? u"bcd"_s : u"double"_s;
                // An NTX file has no tag to choose, so the tag is left empty for Clipper.
                QStringList got =
                    ReadIndexKeys(indexFile, clipper ? QString() : c.Index, text ? u"C"_s : u"N"_s, raw);
                // The reader prints the keys, then the levels, then the missed count if it
                // searched. The lines are taken off in reverse, and after that only keys are left
                // in the list.
                if (raw == u"search"_s && !got.isEmpty()) {
                    EXPECT_EQ(got.takeLast().toStdString(), "missed 0");
                }
                ASSERT_FALSE(got.isEmpty());
                const QString levels = got.takeLast();
                // Only the key before the tab is rewritten; the record number after it stays.
                if (!text)
                    for (QString& line : got)
                        line = QString::number(line.section(u'\t', 0, 0).toDouble(), 'g', 10) + u'\t' +
                               line.section(u'\t', 1);
                EXPECT_EQ(got.size(), want.size());
                // The loop ends with the shorter list, so a missing or surplus key shows in the
                // size check above it. It also stops at the first difference, as one key out of
                // place would shift the rest.
                for (int i = 0; i < std::min(got.size(), want.size()); ++i) {
                    if (got[i] != want[i]) {
                        ADD_FAILURE() << "key " << i << ": " << got[i].toStdString() << " for "
                                      << want[i].toStdString();
                        break;
                    }
                }
                // Three levels mean that there are inner pages between the root and the leaves,
                // which the reader crosses both when it walks and when it searches. Without
                // records it fetches no key and reports level 0.
                if (c.Index == u"WIDE"_s) {
                    EXPECT_EQ(levels.toStdString(), count > 0 ? "levels 3" : "levels 0");
                }
            }
            if (target == u"dbase"_s) {
                // The header counts the file's pages.
                const QByteArray mdx = TarvikTest::ReadBytes(folder.File(u"T.MDX"_s));
                // The number at byte 32 counts blocks of 512 bytes. It must match the file's size
                // after four tags were added one by one.
                EXPECT_EQ(qFromLittleEndian<quint32>(mdx.constData() + 32) * 512, quint32(mdx.size()));
            }
        }
    }
}

// Clipper keeps numbers as text in its keys, in a form of its own for those below zero: such an
// index is refused and no file is written.
TEST(XBaseDrivers, AClipperIndexOverNegativeNumbersIsRefused)
{
    // One positive and one negative amount are enough: the refusal has to come from looking at the
    // values, since the column's type is the same for both.
    TFolder folder;
    TCRVDataDictionary model;
    TCRVEntity* table = AddTable(model, u"clipper"_s, u"T"_s);
    TCRVAttribute* amount = AddColumn(table, u"AMOUNT"_s, u"NUMBER"_s, u"8"_s, 2);
    std::unique_ptr<TDBConnection> connection = FolderConnection(u"clipper"_s, folder.Path);
    ASSERT_TRUE(connection->Restructure->CreateTable(table));
    TDbfTable file = ReadDbfTable(folder.File(u"T.DBF"_s));
    file.Records = {{u"1.50"_s}, {u"-2.25"_s}};
    WriteDbfTable(folder.File(u"T.DBF"_s), file, TXBaseDialect::Clipper);
    const QByteArray before = TarvikTest::ReadBytes(folder.File(u"T.DBF"_s));
    // The block is used in place of EXPECT_THROW because the message is checked too. If no error
    // comes, ADD_FAILURE records it and the checks on the files still run.
    try {
        connection->Restructure->CreateIndex(AddIndex(table, u"T"_s, {amount}, QString(), QString()));
        ADD_FAILURE() << "the index was written";
    } catch (const ECRVError& e) {
        // The message has to name the value, so that the user can find the record in the table.
        EXPECT_TRUE(e.Message().contains(u"-2.25"_s)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(folder.File(u"T.NTX"_s)));
    // Making an index may write to the table as well, so the refusal must also leave its bytes
    // alone.
    EXPECT_EQ(TarvikTest::ReadBytes(folder.File(u"T.DBF"_s)), before);
}

// The FoxPro import finds a CDX and an MDX file beside the table and takes only the CDX, so the
// tag OTHER does not appear below.
TEST(XBaseDrivers, ImportTakesTheFirstIndexFileAndParsesKeyExpressions)
{
    TFolder folder;
    TDbfTable table;
    table.Fields = {{u"ID"_s, 'N', 6, 0}, {u"NAME"_s, 'C', 20, 0}};
    WriteDbfTable(folder.File(u"people.dbf"_s), table, TXBaseDialect::FoxPro);
    // The import reduces the expression to the fields it names: UPPER(NAME) gives NAME, STR(ID)
    // gives ID, and MISSING is dropped because the table has no such field.
    WriteIndexTag(folder.File(u"people.cdx"_s), {u"BOTH"_s, u"UPPER(NAME)+STR(ID)+MISSING"_s, false, false});
    WriteIndexTag(folder.File(u"people.mdx"_s), {u"OTHER"_s, u"ID"_s, false, false});
    TCRVDataDictionary imported;
    QStringList log;
    EXPECT_EQ(ImportFolder(imported, u"foxpro"_s, folder.Path, log), 0) << log.join(u"\n"_s).toStdString();
    // The two blanks before ASC stand around the empty index type of a tag that is not unique.
    EXPECT_EQ(Describe(imported).toStdString(),
              "PEOPLE index BOTH [NAME, ID]  ASC\nPEOPLE.ID NUMBER(6,0)\nPEOPLE.NAME CHARACTER(20,0)");

    // An empty folder is no error: the connection reports that it is not connected, and the list
    // of tables stays empty.
    TFolder empty;
    EXPECT_FALSE(FolderConnection(u"clipper"_s, empty.Path)->IsConnected());
    QStringList names;
    FolderConnection(u"clipper"_s, empty.Path)->GetTableNames(names, false);
    EXPECT_TRUE(names.isEmpty());
}

// The five fields are listed with their type letters, so a system field that got through would
// make the list longer and fail the test. The integer, currency, date-time and double fields keep
// binary values, which have to come back as text.
TEST(XBaseFiles, VisualFoxProSystemFieldsAreNoColumnsAndBinaryValuesRead)
{
    const TDbfTable table = ReadDbfTable(TarvikTest::FixturesDir() + u"/xbase/vfpnulls.dbf"_s);
    QStringList names;
    for (const TDbfField& field : table.Fields)
        names.append(field.Name + u' ' + QChar::fromLatin1(field.Type));
    EXPECT_EQ(names, (QStringList{u"ID I"_s, u"PRICE Y"_s, u"SEEN T"_s, u"RATIO B"_s, u"NAME C"_s}));
    EXPECT_EQ(table.Records,
              // python3-dbf stored 19.99 as 19.9899.
              (QList<QStringList>{{u"1"_s, u"19.9899"_s, u"2026-12-19T10:15:00"_s, u"0.125"_s, u"Ann"_s},
                                  {u"2"_s, u"0"_s, QString(), u"-1.5"_s, QString()}}));
}

// An empty length and a length of 0 both count as none. For NUMBER and CHARACTER the default is 10
// for each of the three targets.
TEST(XBaseDrivers, ColumnsWithoutALengthTakeTheirTypesDefaultLength)
{
    for (const QString& target : {u"dbase"_s, u"foxpro"_s, u"clipper"_s}) {
        TFolder folder;
        TCRVDataDictionary model;
        model.SetTargetDBMS(target);
        auto* table = model.AddNew<TCRVEntity>(true);
        table->SetName(u"T"_s);
        AddColumn(table, u"ID"_s, u"NUMBER"_s, QString());
        AddColumn(table, u"NAME"_s, u"CHARACTER"_s, u"0"_s);
        std::unique_ptr<TDBConnection> connection = FolderConnection(target, folder.Path);
        ASSERT_TRUE(connection->Restructure->CreateTable(table)) << target.toStdString();
        // Read by an independent reader.
        QProcess reader;
        reader.start(u"/usr/bin/python3"_s,
                     {u"-c"_s,
                      u"import dbfread, sys\n"
                      u"t = dbfread.DBF(sys.argv[1])\n"
                      u"print(' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) "
                      u"for f in t.fields))"_s,
                      folder.File(u"T.DBF"_s)});
        ASSERT_TRUE(reader.waitForFinished(30000));
        // Each field reads name:type:length:decimals. The reader's error output is added to the
        // message, so a missing Python module can be told from a wrong table.
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed().toStdString(),
                  "ID:N:10:0 NAME:C:10:0")
            << target.toStdString() << reader.readAllStandardError().toStdString();
    }
}

// The key joins a number and a date. Both are turned into text of fixed width, so the keys sort by
// number first and then by date instead of by a sum of the two.
TEST(XBaseDrivers, IndexKeysNameTheCutFieldsAndJoinNumbersAndDatesAsText)
{
    for (const QString& target : {u"dbase"_s, u"foxpro"_s, u"clipper"_s}) {
        TFolder folder;
        TCRVDataDictionary model;
        model.SetTargetDBMS(target);
        auto* table = model.AddNew<TCRVEntity>(true);
        table->SetName(u"INVOICE"_s);
        // The column's name has eleven characters. The table holds it as CUSTOMER_I, and the key
        // expression must use that cut name or it would point at no field.
        TCRVAttribute* customer = AddColumn(table, u"customer_id"_s, u"NUMBER"_s, u"8"_s);
        TCRVAttribute* issued = AddColumn(table, u"issued"_s, u"DATE"_s, u"0"_s);
        AddIndex(table, u"BYCUST"_s, {customer, issued}, QString(), u"ASC"_s);
        std::unique_ptr<TDBConnection> connection = FolderConnection(target, folder.Path);
        ASSERT_TRUE(connection->Restructure->CreateTable(table));
        ASSERT_TRUE(connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(table->Indexes.GetItem(0))));
        const QString extension = target == u"dbase"_s    ? u"MDX"_s
                                  : target == u"foxpro"_s ? u"CDX"_s
                                                          : u"NTX"_s;
        const QList<TXBaseTag> tags = ReadIndexTags(folder.File(u"INVOICE."_s + extension));
        ASSERT_EQ(tags.size(), 1);
        EXPECT_EQ(tags[0].KeyExpression.toStdString(), "STR(CUSTOMER_I,8,0)+DTOS(ISSUED)")
            << target.toStdString();
        // A text key as long as its parts.
        EXPECT_EQ(tags[0].KeyLength, 16) << target.toStdString();
        EXPECT_EQ(tags[0].KeyType, 'C');
        // The table names its production index (Clipper has none).
        EXPECT_EQ(TarvikTest::ReadBytes(folder.File(u"INVOICE.DBF"_s)).at(28), target == u"clipper"_s ? 0 : 1);

        // The import gives the columns the names in the file, so this part checks for CUSTOMER_I
        // and does not compare with the model, which still says customer_id.
        TCRVDataDictionary imported;
        QStringList log;
        EXPECT_EQ(ImportFolder(imported, target, folder.Path, log), 0) << log.join(u"\n"_s).toStdString();
        TCRVEntity* entity = imported.FindEntityByQualifiedName(u"INVOICE"_s);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->Indexes.Count(), 1);
        EXPECT_EQ(static_cast<TCRVIndex*>(entity->Indexes.GetItem(0))
                      ->GetColumnsText(QString(), QString())
                      .toStdString(),
                  "CUSTOMER_I, ISSUED")
            << target.toStdString();
    }
}

// Date-times import as such where the target's type list has them, else as dates with a warning.
TEST(XBaseDrivers, VisualFoxProBinaryFieldsImportWithTypesThatHoldTheirValues)
{
    // The same file is imported for two targets. dBase has no date-time type, so SEEN becomes a
    // DATE there and the log says so.
    for (const QString& target : {u"foxpro"_s, u"dbase"_s}) {
        SCOPED_TRACE(target.toStdString());
        const bool foxPro = target == u"foxpro"_s;
        TFolder folder;
        ASSERT_TRUE(
            QFile::copy(TarvikTest::FixturesDir() + u"/xbase/vfpnulls.dbf"_s, folder.File(u"VFP.DBF"_s)));
        TCRVDataDictionary imported;
        QStringList log;
        // The result is 0 for dBase as well: the lost time is a warning and no error.
        EXPECT_EQ(ImportFolder(imported, target, folder.Path, log), 0) << log.join(u"\n"_s).toStdString();
        TCRVEntity* entity = imported.FindEntityByQualifiedName(u"VFP"_s);
        ASSERT_NE(entity, nullptr);
        QStringList columns;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            const auto* attribute = static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i));
            columns.append(attribute->GetName() + u' ' + attribute->GetDataType()->GetPhysicalText());
        }
        // The sizes hold what the binary fields can: ten digits for a 32-bit integer such as
        // 2147483647, and nineteen digits with four decimals for a currency value.
        EXPECT_EQ(columns, (QStringList{u"ID NUMBER(10,0)"_s, u"PRICE NUMBER(19,4)"_s,
                                        foxPro ? u"SEEN DATETIME"_s : u"SEEN DATE"_s, u"RATIO FLOAT(20,0)"_s,
                                        u"NAME CHARACTER(10)"_s}));
        EXPECT_EQ(log.join(u"\n"_s).contains(u"holds dates with times"_s), !foxPro);
    }
}

namespace {

// The fields of a table as python3-dbf describes them, or its error.
QString DbfStructure(const QString& File)
{
    // The first line of the result is the structure, with a line for each record after it. A table
    // without records gives the structure alone.
    QProcess reader;
    reader.start(u"/usr/bin/python3"_s, {u"-c"_s,
                                         u"import dbf, sys\n"
                                         u"t = dbf.Table(sys.argv[1]); t.open()\n"
                                         u"print('; '.join(t.structure()))\n"
                                         u"for r in t: print(' | '.join(repr(v) for v in r))"_s,
                                         File});
    if (!reader.waitForFinished(30000))
        return u"the reader did not end"_s;
    // The error text follows the output directly, so an error in the reader breaks the comparison
    // and shows up in its message.
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(reader.readAllStandardError()).trimmed();
}

} // namespace

// A Visual FoxPro table made by another program keeps its date-times through import and creation:
// the created table is a Visual FoxPro one with a T field, its nullable fields flagged.
TEST(XBaseDrivers, DateTimesRoundTripThroughAVisualFoxProTable)
{
    // Source and target are separate folders, because CreateTable refuses a file that already
    // exists.
    TFolder source;
    ASSERT_TRUE(QFile::copy(TarvikTest::FixturesDir() + u"/xbase/vfpnulls.dbf"_s, source.File(u"VFP.DBF"_s)));
    TCRVDataDictionary imported;
    QStringList log;
    ASSERT_EQ(ImportFolder(imported, u"foxpro"_s, source.Path, log), 0) << log.join(u"\n"_s).toStdString();
    TCRVEntity* entity = imported.FindEntityByQualifiedName(u"VFP"_s);
    ASSERT_NE(entity, nullptr);
    TFolder target;
    std::unique_ptr<TDBConnection> connection = FolderConnection(u"foxpro"_s, target.Path);
    ASSERT_TRUE(connection->Restructure->CreateTable(entity));
    // The date-time stays a T field, while the integer, currency and double fields come out as N
    // and F fields of the sizes the import gave them.
    EXPECT_EQ(DbfStructure(target.File(u"VFP.DBF"_s)).toStdString(),
              "id N(10,0); price N(19,4); seen T; ratio F(20,0); name C(10) null");

    // Values as the file keeps them, read by the other program.
    TDbfTable table;
    // The last value of a field is Required. WHEN and NAME are not required and so may be null;
    // the null bits checked below stand for these two, in that order.
    table.Fields = {{u"ID"_s, 'N', 4, 0, true},
                    {u"SEEN"_s, 'T', 8, 0, true},
                    {u"WHEN"_s, 'T', 8, 0, false},
                    {u"NAME"_s, 'C', 5, 0, false},
                    {u"NOTES"_s, 'M', 10, 0, true}};
    table.Records = {{u"1"_s, u"2026-12-19T10:15:00"_s, u"1999-01-02T23:59:59"_s, u"Ann"_s, QString()},
                     {u"2"_s, u"2000-02-29T00:00:00"_s, QString(), QString(), QString()}};
    WriteDbfTable(target.File(u"VALUES.DBF"_s), table, TXBaseDialect::FoxPro);
    EXPECT_EQ(DbfStructure(target.File(u"VALUES.DBF"_s)).toStdString(),
              "id N(4,0); seen T; when T null; name C(5) null; notes M\n"
              "1 | datetime.datetime(2026, 12, 19, 10, 15) | datetime.datetime(1999, 1, 2, 23, 59, 59) | "
              "'Ann  ' | ''\n"
              "2 | datetime.datetime(2000, 2, 29, 0, 0) | None | '     ' | ''");
    // The reader takes blanks for a null text; the documented record layout ends with the null
    // bits of WHEN and NAME, set where their value is empty.
    const QByteArray bytes = TarvikTest::ReadBytes(target.File(u"VALUES.DBF"_s));
    // The header gives its own length and that of a record, so the last byte of record n lies at
    // headerLength + n * recordLength - 1. In the first record both nullable fields are filled,
    // which gives 0x00; in the second both are empty, which gives 0x01 + 0x02 = 0x03.
    const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
    EXPECT_EQ(bytes.at(headerLength + recordLength - 1), 0x00);
    EXPECT_EQ(bytes.at(headerLength + 2 * recordLength - 1), 0x03);
    const TDbfTable back = ReadDbfTable(target.File(u"VALUES.DBF"_s));
    EXPECT_EQ(back.Records, table.Records);
    // The null bits take a byte of the record, but they must not come back as a sixth field.
    ASSERT_EQ(back.Fields.size(), 5);
    EXPECT_TRUE(back.Fields[1].Required);
    EXPECT_FALSE(back.Fields[2].Required);
    // Only Visual FoxPro tables hold date-times.
    EXPECT_THROW(WriteDbfTable(target.File(u"DBASE.DBF"_s), table, TXBaseDialect::dBase), ECRVError);

    // A key joining a text and a date-time is one text, the date-time through TTOC.
    TCRVDataDictionary model;
    TCRVEntity* visits = AddTable(model, u"foxpro"_s, u"VISITS"_s);
    TCRVAttribute* name = AddColumn(visits, u"NAME"_s, u"CHARACTER"_s, u"5"_s);
    TCRVAttribute* seen = AddColumn(visits, u"SEEN"_s, u"DATETIME"_s, QString());
    // The new index has a length of 5 characters for NAME and 14 for the date-time written as
    // yyyymmddhhmmss, 19 in all.
    AddIndex(visits, u"BYSEEN"_s, {name, seen}, QString(), u"ASC"_s);
    ASSERT_TRUE(connection->Restructure->CreateTable(visits));
    ASSERT_TRUE(connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(visits->Indexes.GetItem(0))));
    const QList<TXBaseTag> tags = ReadIndexTags(target.File(u"VISITS.CDX"_s));
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].KeyExpression.toStdString(), "NAME+TTOC(SEEN,1)");
    EXPECT_EQ(tags[0].KeyLength, 19);
    TCRVDataDictionary reread;
    // The folder now holds the other tables of this test too, so VISITS is looked up by its name.
    ASSERT_EQ(ImportFolder(reread, u"foxpro"_s, target.Path, log), 0) << log.join(u"\n"_s).toStdString();
    TCRVEntity* rereadVisits = reread.FindEntityByQualifiedName(u"VISITS"_s);
    ASSERT_NE(rereadVisits, nullptr);
    ASSERT_EQ(rereadVisits->Indexes.Count(), 1);
    // The import has to see through TTOC and its second argument to get back to the field SEEN.
    EXPECT_EQ(static_cast<TCRVIndex*>(rereadVisits->Indexes.GetItem(0))
                  ->GetColumnsText(QString(), QString())
                  .toStdString(),
              "NAME, SEEN");
}

TEST(XBaseDrivers, IndexTagsTakeTheirKeyTypeAndLengthFromTheirFields)
{
    // Each case is a single-column key with the type and length its tag must show. A dBase number
    // takes 12 bytes whatever its field's width. FoxPro keeps a number in 8 bytes, and its tag
    // reads back as 'C'. Clipper keeps numbers and dates as text, so the field's width is the
    // key's length.
    struct TCase
    {
        const char* Target;
        const char* Type;
        const char* Length;
        char KeyType; // as the file keeps it
        int KeyLength;
    } cases[] = {{"dbase", "CHARACTER", "25", 'C', 25}, {"dbase", "NUMBER", "6", 'N', 12},
                 {"dbase", "DATE", "0", 'D', 8},        {"foxpro", "CHARACTER", "25", 'C', 25},
                 {"foxpro", "NUMBER", "6", 'C', 8},     {"clipper", "NUMBER", "6", 'C', 6},
                 {"clipper", "DATE", "0", 'C', 8}};
    for (const TCase& c : cases) {
        const QString target = QString::fromLatin1(c.Target);
        TFolder folder;
        TCRVDataDictionary model;
        model.SetTargetDBMS(target);
        auto* table = model.AddNew<TCRVEntity>(true);
        table->SetName(u"T"_s);
        TCRVAttribute* key = AddColumn(table, u"K"_s, QString::fromLatin1(c.Type), QString::fromLatin1(c.Length));
        AddIndex(table, u"BYK"_s, {key}, QString(), u"ASC"_s);
        std::unique_ptr<TDBConnection> connection = FolderConnection(target, folder.Path);
        ASSERT_TRUE(connection->Restructure->CreateTable(table));
        // The table has no records, so type and length can come only from the field, not from a
        // value.
        ASSERT_TRUE(connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(table->Indexes.GetItem(0))));
        const QString extension = target == u"dbase"_s ? u"MDX"_s : target == u"foxpro"_s ? u"CDX"_s : u"NTX"_s;
        const QList<TXBaseTag> tags = ReadIndexTags(folder.File(u"T."_s + extension));
        ASSERT_EQ(tags.size(), 1);
        EXPECT_EQ(tags[0].KeyType, c.KeyType) << c.Target << " " << c.Type;
        EXPECT_EQ(tags[0].KeyLength, c.KeyLength) << c.Target << " " << c.Type;
        if (extension == u"MDX"_s) {
            // The file counts its pages; the tag's header points at its root page inside the file.
            const QByteArray data = TarvikTest::ReadBytes(folder.File(u"T.MDX"_s));
            const auto dword = [&](int At) { return qFromLittleEndian<quint32>(data.constData() + At); };
            EXPECT_EQ(qint64(dword(32)) * 512, data.size());
            // The tag's entry starts at 544, which is 512 + 32, with the number of the block that
            // holds the tag's header. That header starts with the number of its root page. The
            // root must lie behind the header and before the end of the file.
            const int header = int(dword(544)) * 512;
            EXPECT_EQ(data.at(544 + 20), c.KeyType);
            EXPECT_GT(dword(header), dword(544));
            EXPECT_LT(qint64(dword(header)) * 512, data.size());
        }
        if (extension == u"NTX"_s) {
            // The empty root page: no key, and the offsets of its item slots of 8 bytes and the key.
            const QByteArray data = TarvikTest::ReadBytes(folder.File(u"T.NTX"_s));
            // The bytes go through uchar because a plain char may be signed, and a byte above 0x7F
            // would then spoil the number.
            const auto word = [&](int At) { return int(uchar(data[At])) | int(uchar(data[At + 1])) << 8; };
            const int root = word(4), maxItems = word(18);
            EXPECT_EQ(word(root), 0);
            // The page starts with a count of 2 bytes and maxItems + 1 offsets of 2 bytes each, so
            // the first item begins right after them.
            EXPECT_EQ(word(root + 2), 2 + 2 * (maxItems + 1));
            // Neighbouring offsets lie one item apart: for the number of width 6 that is 6 + 8 =
            // 14 bytes, for the date 8 + 8 = 16.
            EXPECT_EQ(word(root + 4) - word(root + 2), c.KeyLength + 8);
        }
    }
}

// The table's first index goes to T.NTX and the second to BYB.NTX. If both went to one file, the
// later would replace the earlier, as an NTX file holds a single key.
TEST(XBaseDrivers, ClipperWritesEachIndexOfATableToAFileOfItsOwn)
{
    TFolder folder;
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"clipper"_s);
    auto* table = model.AddNew<TCRVEntity>(true);
    table->SetName(u"T"_s);
    TCRVAttribute* a = AddColumn(table, u"A"_s, u"CHARACTER"_s, u"5"_s);
    TCRVAttribute* b = AddColumn(table, u"B"_s, u"CHARACTER"_s, u"7"_s);
    AddIndex(table, u"BYA"_s, {a}, QString(), u"ASC"_s);
    AddIndex(table, u"BYB"_s, {b}, QString(), u"ASC"_s);
    std::unique_ptr<TDBConnection> connection = FolderConnection(u"clipper"_s, folder.Path);
    ASSERT_TRUE(connection->Restructure->CreateTable(table));
    // Unlike CreateTable, CreateIndex accepts a file that is already there, so indexes can be made
    // again.
    for (int pass = 0; pass < 2; ++pass) // a second generation replaces each index in its own file
        for (int i = 0; i < table->Indexes.Count(); ++i)
            ASSERT_TRUE(connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(table->Indexes.GetItem(i))));
    // The keys tell the files apart: A must still be in the table's file after B was written
    // twice.
    const QList<TXBaseTag> first = ReadIndexTags(folder.File(u"T.NTX"_s));
    const QList<TXBaseTag> second = ReadIndexTags(folder.File(u"BYB.NTX"_s));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0].KeyExpression.toStdString(), "A");
    EXPECT_EQ(second[0].KeyExpression.toStdString(), "B");
}

// An index file of its own belongs to the one table that has every field its key names; a key
// that fits several tables is named in a warning and left out.
TEST(XBaseDrivers, ClipperIndexFilesOfTheirOwnImportWithTheTableTheyKey)
{
    TFolder folder;
    TCRVDataDictionary model;
    TCRVEntity* customer = AddTable(model, u"clipper"_s, u"CUSTOMER"_s);
    // Both tables have an ID of the same type and width, so a key on ID alone cannot show which
    // table it belongs to.
    TCRVAttribute* customerId = AddColumn(customer, u"ID"_s, u"NUMBER"_s, u"6"_s);
    TCRVAttribute* name = AddColumn(customer, u"NAME"_s, u"CHARACTER"_s, u"20"_s);
    TCRVEntity* orders = AddTable(model, u"clipper"_s, u"ORDERS"_s);
    TCRVAttribute* orderId = AddColumn(orders, u"ID"_s, u"NUMBER"_s, u"6"_s);
    TCRVAttribute* total = AddColumn(orders, u"TOTAL"_s, u"NUMBER"_s, u"10"_s, 2);
    // The first index of each table goes to the file with the table's name, which settles its
    // owner although its key fits both. BYNAME and BYTOTAL get files of their own and are matched
    // by NAME and TOTAL, which only one table has.
    AddIndex(customer, u"CUSTBYID"_s, {customerId}, u"UNIQUE"_s, u"ASC"_s);
    AddIndex(customer, u"BYNAME"_s, {name, customerId}, QString(), u"ASC"_s);
    AddIndex(orders, u"ORDBYID"_s, {orderId}, QString(), u"ASC"_s);
    AddIndex(orders, u"BYTOTAL"_s, {total}, QString(), u"DESC"_s);
    std::unique_ptr<TDBConnection> connection = FolderConnection(u"clipper"_s, folder.Path);
    for (TCRVEntity* table : {customer, orders}) {
        ASSERT_TRUE(connection->Restructure->CreateTable(table));
        for (int i = 0; i < table->Indexes.Count(); ++i)
            ASSERT_TRUE(
                connection->Restructure->CreateIndex(static_cast<TCRVIndex*>(table->Indexes.GetItem(i))));
    }
    // A second index of the customers on the field both tables have.
    TCRVIndex* shared = AddIndex(customer, u"ANYID"_s, {customerId}, QString(), u"ASC"_s);
    ASSERT_TRUE(connection->Restructure->CreateIndex(shared));
    ASSERT_TRUE(QFile::exists(folder.File(u"ANYID.NTX"_s)));
    // The index is taken out of the model again while ANYID.NTX stays in the folder. The model
    // then describes what the import should find, without the index it has to leave out.
    customer->Indexes.Delete(customer->Indexes.Count() - 1);

    TCRVDataDictionary imported;
    QStringList log;
    EXPECT_EQ(ImportFolder(imported, u"clipper"_s, folder.Path, log), 0) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(Describe(imported).toStdString(), Describe(model).toStdString());
    // The file left out has to be named in the log, since the import still returns 0 and nothing
    // else would tell the user.
    EXPECT_TRUE(log.join(u"\n"_s).contains(u"ANYID.NTX"_s)) << log.join(u"\n"_s).toStdString();
}
