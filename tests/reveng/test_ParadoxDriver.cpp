/*
 * Exercises Paradox tables as files on disk, edits of a table's description, and a driver that
 * turns a model into tables in a folder and back. The file tests write fields and rows of text,
 * read them back and compare, or feed in damaged files and expect an error. A restructure loads
 * its description once folder and table name are set, takes the new field from its Field member,
 * and changes the file when DoRestructure runs. Field positions in its calls count from one, while
 * lists such as Fields are indexed from zero. Where a change is refused, several tests compare the
 * file's bytes to show that nothing was written.
 */
#include "reveng/Restructure.h"
#include "reveng/zBDEDriver.h"
#include "reveng/zParadoxFiles.h"

#include "reveng/zImportDatabase.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"

#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TFolder
{
    QString Path = TarvikTest::NewTempDir();
    QString File(const QString& Name) const { return Path + u'/' + Name; }
};

// Tests address these fields by position: ID is 1, NAME 2, BORN 3, HEIGHT 4, ACTIVE 5 and SEEN 6.
// A change of order here breaks their expected values.
const QList<TParadoxField> PeopleFields = {{u"ID"_s, pxLongInteger},      {u"NAME"_s, pxAlpha, 20},
                                           {u"BORN"_s, pxDate},           {u"HEIGHT"_s, pxNumber},
                                           {u"ACTIVE"_s, pxLogical},      {u"SEEN"_s, pxTimestamp}};
// Values are text in the form the reader gives back, in the order of PeopleFields. QString()
// stands for null, and QString treats null and empty as equal, so a comparison does not tell the
// two apart. The umlaut checks the conversion of characters.
const QList<QStringList> PeopleRows = {
    {u"1"_s, u"Müller"_s, u"1970-05-17"_s, u"1.82"_s, u"TRUE"_s, u"2026-12-19T10:15:00"_s},
    {u"2"_s, u"Ng"_s, QString(), u"1.6"_s, u"FALSE"_s, QString()}};

// A description set by hand, for what the files made here cannot show (older levels, checks).
class TDescribedRestructure : public TRestructure
{
public:
    // Sets the members before the table name, because LoadStructure reads them and has to find
    // them filled when the description is loaded.
    TDescribedRestructure(const QString& Type, int Level, int FieldCount)
    {
        m_Type = Type;
        m_Level = Level;
        m_Count = FieldCount;
        SetTableName(u"described.db"_s);
    }

protected:
    // Replaces reading a file: makes F1, F2 and so on, text fields of length 10 numbered from one.
    // FieldOps gets an entry for each field, since the two lists run in parallel.
    void LoadStructure() override
    {
        TableType = m_Type;
        TableLevel = m_Level;
        for (int i = 1; i <= m_Count; ++i) {
            Fields.append({i, u"F%1"_s.arg(i), BDEPhysicalType(pxAlpha), 10, 0, i});
            FieldOps.append(opNone);
        }
    }

private:
    QString m_Type;
    int m_Level = 7;
    int m_Count = 0;
};

// Lists the field each check points to, in the order of the checks, so that one comparison shows
// how an operation renumbered them.
QList<int> CheckFieldNumbers(const TRestructure& Restructure)
{
    QList<int> numbers;
    for (const TBDEValCheckDesc& check : Restructure.ValChecks)
        numbers.append(check.FieldNumber);
    return numbers;
}

// The length is text like the model's own; the default "0" is for types that have no length.
TCRVAttribute* AddColumn(TCRVEntity* Entity, const QString& Name, const QString& Type, const QString& Length = u"0"_s)
{
    auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    attribute->SetName(Name);
    attribute->GetDataType()->SetListName(Type);
    attribute->GetDataType()->SetLength(Length);
    return attribute;
}

// Builds a driver for a folder without opening it. Script mode is switched off so that CreateTable
// makes real files instead of collecting statements.
std::unique_ptr<TDBConnection> FolderConnection(const QString& Folder)
{
    InstallImportCore();
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"paradox"_s);
    connection->Parameters.SetValue(u"DatabaseDirectory"_s, Folder);
    connection->Restructure->ScriptMode = false;
    return connection;
}

} // namespace

TEST(ParadoxFiles, TablesKeepTheirFieldsKeyAndRecords)
{
    TFolder folder;
    const QString file = folder.File(u"people.db"_s);
    CreateParadoxTable(file, PeopleFields, 1, PeopleRows);
    const TParadoxTable table = ReadParadoxStructure(file);
    EXPECT_EQ(table.KeyFieldCount, 1);
    EXPECT_EQ(table.RecordCount, 2);
    ASSERT_EQ(table.Fields.size(), PeopleFields.size());
    // The length of a text field has to survive in the file, since values are later checked
    // against it.
    EXPECT_EQ(table.Fields[1].Units1, 20);
    EXPECT_EQ(table.Fields[2].Type, pxDate);
    EXPECT_EQ(ReadParadoxRecords(file), PeopleRows);
    // A table with a key has its primary index in a file of its own beside it, with the extension
    // PX.
    EXPECT_TRUE(QFile::exists(folder.File(u"people.PX"_s)));
    // The file is already there, and creating a table must not replace it.
    EXPECT_THROW(CreateParadoxTable(file, PeopleFields, 0), ECRVError);
    EXPECT_THROW(ReadParadoxStructure(folder.File(u"missing.db"_s)), ECRVError);
}

TEST(ParadoxRestructure, FieldOperationsRenumberValidityChecks)
{
    TDescribedRestructure restructure(u"PARADOX"_s, 7, 6);
    // One check for each field; the list of operations grows with the list of checks, as the two
    // belong together by index.
    for (int i = 1; i <= 6; ++i)
        restructure.ValChecks.append(TBDEValCheckDesc{i}), restructure.ValCheckOps.append(opNone);
    restructure.Field = {u"NEW"_s, pxAlpha, 5, 0};
    // Inserting before position 1 moves all six fields back by one, so checks 1 to 6 now point to
    // 2 to 7.
    restructure.InsertField(1, false);
    EXPECT_EQ(CheckFieldNumbers(restructure), (QList<int>{2, 3, 4, 5, 6, 7}));
    restructure.DeleteField(3); // the field of the second check
    // The deleted field's check stays in the list with number 0, and the checks behind it move
    // down by one: 2,3,4,5,6,7 becomes 2,0,3,4,5,6.
    EXPECT_EQ(CheckFieldNumbers(restructure), (QList<int>{2, 0, 3, 4, 5, 6}));
    restructure.MoveField(2, 5);
    // The field moved from 2 to 5 takes its check along, and the fields at 3, 4 and 5 each move
    // one down. The check set to 0 belongs to no field and stays 0.
    EXPECT_EQ(CheckFieldNumbers(restructure), (QList<int>{5, 0, 2, 3, 4, 6}));
    // Index 4 is position 5. The order is now NEW, F3, F4, F5, F1, F6.
    EXPECT_EQ(restructure.Fields[4].Name.toStdString(), "F1");

    // Pairs a call that must be refused with its exact message. There are six fields at this
    // point, so 9 lies past the end, and 0 lies before the first as positions start at one.
    struct TCase
    {
        const char* Expected;
        std::function<void()> Step;
    } refusals[] = {{"Field index not in range", [&] { restructure.DeleteField(9); }},
                    {"Field index not in range: OldPos", [&] { restructure.MoveField(0, 2); }},
                    {"Field index not in range: NewPos", [&] { restructure.MoveField(2, 9); }},
                    {"Field index not in range", [&] { restructure.LoadFieldInfo(0); }},
                    {"Referential integrity not found!", [&] { restructure.DropRefInt(u"none"_s); }}};
    for (const TCase& c : refusals) {
        try {
            c.Step();
            // Reached when the step did not throw. ADD_FAILURE records the failure and the loop
            // goes on with the next case.
            ADD_FAILURE() << c.Expected;
        } catch (const ECRVError& e) {
            EXPECT_STREQ(e.what(), c.Expected);
        }
    }
}

TEST(ParadoxRestructure, FieldTypesFollowTheTableLevel)
{
    TDescribedRestructure level4(u"PARADOX"_s, 4, 1);
    bool refused = false;
    // This handler is how the caller learns that a field type does not suit the table; AddField
    // itself does not throw here.
    level4.OnFieldInappropriate = [&](TRestructure*, TFieldDesc&) { refused = true; };
    level4.Field = {u"FLAG"_s, pxLogical, 0, 0};
    level4.AddField(false);
    EXPECT_TRUE(refused);
    // The refused logical field was not added, as level 4 has no such type. A memo is allowed
    // there, so the next call brings the count to 2.
    EXPECT_EQ(level4.Fields.size(), 1);
    level4.Field = {u"NOTE"_s, pxMemo, 10, 0};
    level4.AddField(false);
    EXPECT_EQ(level4.Fields.size(), 2);

    TDescribedRestructure dbase(u"DBASE"_s, 7, 1);
    dbase.Field = {u"L"_s, dbLong, 0, 0};
    EXPECT_TRUE(dbase.IsFieldTypeValid());
    dbase.Field = {u"P"_s, pxAlpha, 10, 0};
    // The types belong to a family: a Paradox text type is not valid in a dBase table, even with a
    // fitting length.
    EXPECT_FALSE(dbase.IsFieldTypeValid());
    // A required flag alone makes a check on a Paradox table, none on a dBase one.
    dbase.ValCheck.Required = true;
    EXPECT_FALSE(dbase.CanHaveValCheck(u"F1"_s));
    TDescribedRestructure paradox(u"PARADOX"_s, 7, 1);
    paradox.ValCheck.Required = true;
    EXPECT_TRUE(paradox.CanHaveValCheck(u"F1"_s));
    // The field was described as F1, so its name is found without regard to case.
    paradox.AddValCheck(u"f1"_s);
    ASSERT_EQ(paradox.ValChecks.size(), 1);
    EXPECT_EQ(paradox.ValCheckOps.first(), opAdd);
    paradox.ValCheck = TValCheckDesc();
    paradox.ChangeValCheck(u"F1"_s);
    // Changing the check to an empty description leaves its entry in the list. The entry is
    // emptied and not removed, so the parallel list of operations still matches.
    EXPECT_TRUE(paradox.ValChecks.first().IsEmpty());
}

// Goes through text to stored form and back. The flag says what the text was: a value, the words
// today or now, or nothing usable.
TEST(ParadoxRestructure, ValuesConvertToTheirStoredFormsAndBack)
{
    // Back is compared just for rows that hold a value. It need not equal Text: a time gains
    // milliseconds, a timestamp gets a blank in place of the T, and true becomes TRUE. The words
    // today and now are accepted in any case, and " today " also shows that outer blanks are cut
    // off.
    struct TCase
    {
        TdBasePxFieldType Type;
        const char* Text;
        quint8 Flag;
        const char* Back;
    } cases[] = {{pxDate, " today ", vfToday, ""},
                 {pxTime, "Now", vfNow, ""},
                 {pxTimestamp, "NOW", vfNow, ""},
                 {pxDate, "2026-12-19", vfValue, "2026-12-19"},
                 {pxTime, "10:15:30", vfValue, "10:15:30.000"},
                 {pxTimestamp, "1999-12-31T23:59:59", vfValue, "1999-12-31 23:59:59"},
                 {pxLogical, "true", vfValue, "TRUE"},
                 {pxLogical, "yes", vfNone, ""},
                 {pxShort, "-32768", vfValue, "-32768"},
                 {pxLongInteger, "123456789", vfValue, "123456789"},
                 {pxNumber, "2.5", vfValue, "2.5"},
                 {pxBCD, "-12.5", vfValue, "-12.5"},
                 {pxMemo, "x", vfNone, ""}};
    for (const TCase& c : cases) {
        QByteArray buffer;
        EXPECT_EQ(TRestructure::ValueTextToBDE(QString::fromUtf8(c.Text), c.Type, buffer, 2), c.Flag) << c.Text;
        // The buffer has its full size whatever the flag, so a caller can copy a fixed number of
        // bytes even when there is no value.
        ASSERT_EQ(buffer.size(), ValueBufferSize);
        if (c.Flag == vfValue)
            EXPECT_EQ(TRestructure::BDEValueToText(c.Type, buffer).toStdString(), c.Back) << c.Text;
    }
    QByteArray buffer;
    // A long text keeps its terminator.
    TRestructure::ValueTextToBDE(QString(300, u'x'), pxAlpha, buffer, 0);
    // The 300 characters are cut to the buffer size less one, which leaves the last byte for the
    // terminating zero.
    EXPECT_EQ(TRestructure::BDEValueToText(pxAlpha, buffer).size(), ValueBufferSize - 1);
    EXPECT_THROW(TRestructure::ValueTextToBDE(u"12/19/2026"_s, pxDate, buffer, 0), ECRVError);
    // A short goes up to 32767, so 70000 is refused rather than wrapped round to another number.
    EXPECT_THROW(TRestructure::ValueTextToBDE(u"70000"_s, pxShort, buffer, 0), ECRVError);
}

// Takes one file through several edits at once and then through changes that must be refused.
TEST(ParadoxRestructure, RestructureKeepsTheRecordsAndRefusesWhatItCannotWrite)
{
    TFolder folder;
    const QString file = folder.File(u"people.db"_s);
    CreateParadoxTable(file, PeopleFields, 0, PeopleRows);
    TRestructure restructure;
    restructure.SetDatabaseName(folder.Path);
    restructure.SetTableName(u"people.db"_s);
    // The table was made without a key, and this flag reflects the file as it was loaded.
    EXPECT_FALSE(restructure.HadPrimaryIndex);
    restructure.Field = {u"CITY"_s, pxAlpha, 30, 0};
    // The new field goes in at 2, giving ID, CITY, NAME, BORN, HEIGHT, ACTIVE, SEEN. That is why
    // HEIGHT is now at 5 and NAME at 3 in the calls below.
    restructure.InsertField(2, false);
    restructure.DeleteField(5); // HEIGHT
    restructure.Field = {u"FULLNAME"_s, pxAlpha, 40, 0};
    restructure.ChangeField(3, false); // NAME, renamed and longer
    // The key is made of the first fields of the table, so a count is enough to describe it: here
    // ID and CITY.
    restructure.PrimaryIndexFieldCount = 2;
    restructure.DoRestructure();
    // After the rewrite the object describes the new file, so it can be used for a second
    // restructure, as happens below.
    EXPECT_TRUE(restructure.HadPrimaryIndex);
    EXPECT_EQ(restructure.PrimaryIndexFieldCount, 2);
    const TParadoxTable table = ReadParadoxStructure(file);
    EXPECT_EQ(table.KeyFieldCount, 2);
    EXPECT_EQ(table.Fields[2].Name.toStdString(), "FULLNAME");
    // CITY has no source and is null in both rows, HEIGHT is gone, and NAME keeps its values under
    // its new name.
    EXPECT_EQ(ReadParadoxRecords(file),
              (QList<QStringList>{{u"1"_s, QString(), u"Müller"_s, u"1970-05-17"_s, u"TRUE"_s, u"2026-12-19T10:15:00"_s},
                                  {u"2"_s, QString(), u"Ng"_s, QString(), u"FALSE"_s, QString()}}));
    // A count of 0 takes the key away. The last step of this test needs the table without one.
    restructure.PrimaryIndexFieldCount = 0;
    restructure.DoRestructure();
    EXPECT_EQ(ReadParadoxStructure(file).KeyFieldCount, 0);

    // Checks and integrity rules have no file here: nothing is written, and the caller is told.
    const QByteArray before = TarvikTest::ReadBytes(file);
    restructure.ValCheck.DefaultValue = u"x"_s;
    restructure.AddValCheck(u"CITY"_s);
    EXPECT_THROW(restructure.DoRestructure(), ECRVError);
    // The bytes are the same as before, so the refusal came before anything was written.
    EXPECT_EQ(TarvikTest::ReadBytes(file), before);

    // The master is the table itself, which lost its key above. A reference needs a primary index
    // to point to, hence the message.
    restructure.RefInt.MasterTableName = u"people.db"_s;
    try {
        restructure.AddRefInt(u"R"_s, u"X"_s);
        ADD_FAILURE();
    } catch (const ECRVError& e) {
        EXPECT_STREQ(e.what(), "Master table does not have a primary index!");
    }
}

// Makes tables from a model and imports the folder into a second model. Differences between the
// two show what the files cannot hold.
TEST(ParadoxDriver, TablesMadeInAFolderImportBackWithTheirKeys)
{
    TFolder folder;
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"paradox"_s);
    auto* orders = model.AddNew<TCRVEntity>(true);
    orders->SetName(u"orders"_s);
    // Drives both the creation and the comparison: a column is called C_ and its type, and its
    // index is its place in the table. Add a type here and both halves check it.
    const QStringList types = {u"INTEGER"_s, u"VARCHAR"_s, u"SMALLINT"_s, u"FLOAT"_s, u"MONEY"_s,
                               u"DATE"_s,    u"TIME"_s,    u"DATETIME"_s, u"BIT"_s,  u"AUTOINC"_s};
    for (const QString& type : types)
        AddColumn(orders, u"C_"_s + type, type, type == u"VARCHAR"_s ? u"25"_s : u"0"_s);
    orders->AddToPrimaryKey(static_cast<TCRVAttribute*>(orders->Attributes.GetItem(0)));
    static_cast<TCRVAttribute*>(orders->Attributes.GetItem(0))->SetNotNull(true);
    // The key is on B, the second column. Paradox can put a key just on the leading fields, so B
    // has to be moved before A.
    auto* wrongKey = model.AddNew<TCRVEntity>(true);
    wrongKey->SetName(u"wrongkey"_s);
    AddColumn(wrongKey, u"A"_s, u"INTEGER"_s);
    wrongKey->AddToPrimaryKey(AddColumn(wrongKey, u"B"_s, u"INTEGER"_s));

    std::unique_ptr<TDBConnection> connection = FolderConnection(folder.Path);
    // The connection has not been opened; the check after the two CreateTable calls shows that
    // making a table opens it.
    EXPECT_FALSE(connection->IsConnected());
    QStringList log;
    connection->Restructure->OnLog = [&](TCRVLogger*, TCRVMessageKind, TCRVNamedObject*, const QString& Text) {
        log.append(Text);
    };
    ASSERT_TRUE(connection->Restructure->CreateTable(orders));
    ASSERT_TRUE(connection->Restructure->CreateTable(wrongKey));
    // One message for each table, in the order they were made. The test stops here on another
    // number, because the next lines read both entries.
    ASSERT_EQ(log.size(), 2) << log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(log[0].contains(u"not null"_s)) << log[0].toStdString(); // the key column's required flag
    EXPECT_TRUE(log[1].contains(u"moved to the front"_s)) << log[1].toStdString();
    EXPECT_TRUE(connection->IsConnected());

    InstallImportCore();
    TCRVDataDictionary imported;
    imported.SetTargetDBMS(u"paradox"_s);
    TCRVSettingsList parameters;
    // The name is in capitals here and in mixed case in FolderConnection, and both spellings have
    // to reach the driver.
    parameters.SetValue(u"DATABASEDIRECTORY"_s, folder.Path);
    QStringList importLog;
    // Returns the number of errors, and the log is printed when there are some.
    EXPECT_EQ(ImportDatabaseIntoModel(&imported, parameters, nullptr, nullptr, nullptr, &importLog), 0)
        << importLog.join(u"\n"_s).toStdString();
    TCRVEntity* back = imported.FindEntityByQualifiedName(u"orders"_s);
    ASSERT_NE(back, nullptr);
    // Stops the test when the number of columns differs, since the loop reads both lists with the
    // same index.
    ASSERT_EQ(back->Attributes.Count(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        const auto* attribute = static_cast<TCRVAttribute*>(back->Attributes.GetItem(i));
        EXPECT_EQ(attribute->GetName(), u"C_"_s + types[i]);
        // Each type has to come back under the name it was created with, so two model types must
        // not end up in one file type.
        EXPECT_EQ(attribute->GetDataType()->DataType.toStdString(), types[i].toStdString());
    }
    EXPECT_EQ(static_cast<TCRVAttribute*>(back->Attributes.GetItem(1))->GetDataType()->Length.toStdString(), "25");
    QList<TCRVAttribute*> key;
    back->GetPrimaryKeyAttributes(key);
    ASSERT_EQ(key.size(), 1);
    EXPECT_EQ(key.first()->GetName().toStdString(), "C_INTEGER");
    // The key column is not null after the import, although making the table logged a message
    // about that flag.
    EXPECT_TRUE(key.first()->IsNotNull());
    // The key column came first, and the key is the model's.
    TCRVEntity* moved = imported.FindEntityByQualifiedName(u"wrongkey"_s);
    QList<TCRVAttribute*> movedKey;
    moved->GetPrimaryKeyAttributes(movedKey);
    ASSERT_EQ(movedKey.size(), 1);
    EXPECT_EQ(movedKey.first()->GetName().toStdString(), "B");
    // B is first in the file. The order of columns is thus not kept when the key demands another
    // one.
    EXPECT_EQ(moved->Attributes.GetItem(0)->GetName().toStdString(), "B");
}

// Files damaged in different ways must end in an error and not in a crash or an endless read. The
// error may come from reading the structure or from reading the records; for two of the files one
// of the two has to fail.
TEST(ParadoxFiles, DamagedTablesGiveAnErrorNamingTheFile)
{
    for (const QString name :
         {u"paradox-hang.db"_s, u"paradox-ub-nan-time.db"_s, u"paradox-fields-past-record.db"_s}) {
        const QString file = TarvikTest::FixturesDir() + u"/damaged/"_s + name;
        try {
            (void)ReadParadoxStructure(file);
            (void)ReadParadoxRecords(file);
            // A stamp that is no number reads as no value.
            if (name == u"paradox-ub-nan-time.db"_s)
                continue;
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const ECRVError& error) {
            // The message holds the full path, so a user who imports a whole folder can tell which
            // table is damaged.
            EXPECT_TRUE(error.Message().contains(file)) << error.Message().toStdString();
        }
    }
}

// Opening walks the chain of data blocks, which the reader watches for circles.
TEST(ParadoxFiles, TablesOfManyBlocksReadWhole)
{
    TFolder folder;
    const QString file = folder.File(u"many.db"_s);
    const QList<TParadoxField> fields = {{u"ID"_s, pxLongInteger}, {u"NAME"_s, pxAlpha, 30}};
    QList<QStringList> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.append({QString::number(i), u"Name %1"_s.arg(i)});
    CreateParadoxTable(file, fields, 1, rows);
    // Makes certain the file has enough blocks for the test to mean something. A record takes 4
    // bytes for the number and 30 for the name, so 3000 records are 102000 bytes, above the limit
    // of 81920.
    ASSERT_GT(QFileInfo(file).size(), 40 * 2048);
    EXPECT_EQ(ReadParadoxStructure(file).RecordCount, rows.size());
    EXPECT_EQ(ReadParadoxRecords(file), rows);
}

// pxlib prints a header's record count that its blocks do not add up to on stderr itself; the
// reader keeps it off there and reads the records the header counts.
TEST(ParadoxFiles, ARecordCountTheBlocksDoNotAddUpToStaysOffStandardError)
{
    TFolder folder;
    const QString file = folder.File(u"count.db"_s);
    CreateParadoxTable(file, PeopleFields, 1, PeopleRows);
    QFile table(file);
    ASSERT_TRUE(table.open(QIODevice::ReadWrite));
    ASSERT_TRUE(table.seek(6)); // the record count, 4 bytes, low byte first
    // The length is given because the text contains zero bytes; without it the array would end
    // after the first byte. The header now counts 1 record while the block still holds 2.
    ASSERT_EQ(table.write(QByteArray("\x01\x00\x00\x00", 4)), 4);
    // Closing writes out the buffered change before the reader opens the same file.
    table.close();
    // Both reads have to happen between this call and GetCapturedStderr, which ends the capture
    // and returns what was printed.
    testing::internal::CaptureStderr();
    const TParadoxTable structure = ReadParadoxStructure(file);
    const QList<QStringList> rows = ReadParadoxRecords(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(structure.RecordCount, 1);
    // The header's count wins: the second row is still in the block but is not returned.
    EXPECT_EQ(rows, QList<QStringList>{PeopleRows[0]});
}

// The checks' own messages, not those of the fence that ends a reader that hangs or fails.
TEST(ParadoxFiles, TablesTheLibraryWouldLoopOrFailOnAreRefusedByTheirCheck)
{
    // StructureReads marks a table whose description can be read although its records cannot. The
    // wrong field length is such a case, while a bad chain of blocks stops both reads.
    const struct
    {
        QString Name, Reason;
        bool StructureReads;
    } cases[] = {{u"paradox-blocks-circle.db"_s, u"its data blocks lead round in a circle"_s, false},
                 {u"paradox-blocks-past-end.db"_s, u"its data blocks lead past the end of the file"_s, false},
                 {u"paradox-number-field-too-long.db"_s,
                  u"field \"PRICE\" is 16 bytes long, which no field of its type is"_s, true}};
    for (const auto& test : cases) {
        const QString file = TarvikTest::FixturesDir() + u"/damaged/"_s + test.Name;
        // The form of arg with two values fills both places in one pass, so a per cent sign in the
        // path is not taken for a place to fill.
        const QString expected =
            u"Table \"%1\" is not a Paradox table that can be read: %2."_s.arg(file, test.Reason);
        for (const bool records : {false, true}) {
            if (!records && test.StructureReads) {
                // Runs for the structure pass of the field length case, and the loop then goes on
                // to the records, where the refusal is expected.
                EXPECT_NO_THROW((void)ReadParadoxStructure(file)) << test.Name.toStdString();
                continue;
            }
            try {
                if (records)
                    (void)ReadParadoxRecords(file);
                else
                    (void)ReadParadoxStructure(file);
                ADD_FAILURE() << test.Name.toStdString() << " was read";
            } catch (const ECRVError& error) {
                // Compares the whole message and not a part of it, because a general error about a
                // reader that failed would also name the file.
                EXPECT_EQ(error.Message().toStdString(), expected.toStdString());
            }
        }
    }
}

TEST(ParadoxRestructure, ShorteningAFieldBelowAStoredValueIsRefused)
{
    TFolder folder;
    const QString file = folder.File(u"people.db"_s);
    CreateParadoxTable(file, PeopleFields, 1, PeopleRows);
    // Taken before the attempt, to prove that a refused rewrite leaves the table as it was.
    const QByteArray before = TarvikTest::ReadBytes(file);
    QList<TParadoxField> fields = PeopleFields;
    fields[1].Units1 = 5; // "Müller" has 6 characters
    try {
        // The third argument names the source of each new field by its old position, counted from
        // one. Here nothing moves, so the length is the sole change.
        RewriteParadoxTable(file, fields, {1, 2, 3, 4, 5, 6}, 1);
        ADD_FAILURE() << "the table was rewritten";
    } catch (const ECRVError& error) {
        EXPECT_TRUE(error.Message().contains(u"Müller"_s)) << error.Message().toStdString();
    }
    EXPECT_EQ(TarvikTest::ReadBytes(file), before);
    // The rewrite works on a second file whose name begins with a tilde. It has to be gone after a
    // failure, too.
    EXPECT_FALSE(QFile::exists(folder.File(u"~people.db"_s)));
    // Six characters fit exactly, so the limit is inclusive and the umlaut counts as one.
    fields[1].Units1 = 6;
    RewriteParadoxTable(file, fields, {1, 2, 3, 4, 5, 6}, 1);
    EXPECT_EQ(ReadParadoxRecords(file), PeopleRows);
    EXPECT_THROW(CreateParadoxTable(folder.File(u"short.db"_s), {{u"A"_s, pxAlpha, 2}}, 0, {{u"abc"_s}}),
                 ECRVError);
    // A table that could not be filled is not left behind half made.
    EXPECT_FALSE(QFile::exists(folder.File(u"short.db"_s)));
}

namespace {

// The records of the first data block as the documented format lays them out: a header of
// HeaderSize bytes with the field types and sizes from 0x78, then blocks that open with 6 bytes
// (next block, previous block, offset of the last record).
struct TRawParadox
{
    int RecordSize = 0;
    QList<QPair<int, int>> Fields; // type, size
    QList<QByteArray> Records;

    // Reads the file without the library under test, so a mistake made alike in writing and
    // reading does not cancel out. It covers the first block alone, enough for a table of a few
    // records.
    explicit TRawParadox(const QString& File)
    {
        const QByteArray data = TarvikTest::ReadBytes(File);
        // Numbers in the header are stored low byte first. The casts to uchar matter, as a plain
        // char may be negative and would spoil the higher bits.
        const auto word = [&](int At) { return int(uchar(data[At])) | int(uchar(data[At + 1])) << 8; };
        RecordSize = word(0x00);
        const int headerSize = word(0x02);
        for (int i = 0; i < word(0x21); ++i)
            Fields.append({uchar(data[0x78 + 2 * i]), uchar(data[0x79 + 2 * i])});
        for (const QPair<int, int>& field : Fields)
            m_Sizes.append(field.first == 0x17 ? 17 : field.second); // BCD values take 17 bytes
        // The block stores the offset of its last record, not a count. With three records it is
        // twice the record size and the loop runs three times; in a block without records it is
        // negative, which the signed type keeps, and the loop does not run.
        const int lastOffset = qint16(word(headerSize + 4));
        for (int at = 0; at <= lastOffset; at += RecordSize)
            Records.append(data.mid(headerSize + 6 + at, RecordSize));
    }
    // Fields lie side by side without gaps, so the start is the sum of the sizes before it. Both
    // indexes count from zero.
    QByteArray Field(int Record, int Index) const
    {
        int offset = 0;
        for (int i = 0; i < Index; ++i)
            offset += m_Sizes[i];
        return Records[Record].mid(offset, m_Sizes[Index]);
    }

private:
    // The bytes a value takes in a record. It is kept apart from Fields, which holds the size as
    // the header states it, because the two differ for BCD.
    QList<int> m_Sizes;
};

// The tests use both countings of these fields: AMOUNT, a BCD with 32 digits and 2 decimals, has
// index 2 here and position 3 in a source list.
const QList<TParadoxField> EveryTypeFields = {
    {u"ID"_s, pxLongInteger}, {u"NAME"_s, pxAlpha, 12}, {u"AMOUNT"_s, pxBCD, 32, 2}, {u"PRICE"_s, pxMoney},
    {u"COUNT"_s, pxShort},    {u"BORN"_s, pxDate},      {u"AT"_s, pxTime},           {u"SEEN"_s, pxTimestamp},
    {u"ACTIVE"_s, pxLogical}, {u"RATE"_s, pxNumber},    {u"CODE"_s, pxBytes, 4}};
// The second row is null in all but its key. The third has negative numbers and midnight, which
// must not be taken for null. Its short is -32767, stored as 0001 once the top bit is flipped;
// -32768 would become 0000, which is null.
const QList<QStringList> EveryTypeRows = {
    {u"1"_s, u"Müller"_s, u"1234.5"_s, u"19.99"_s, u"7"_s, u"1970-05-17"_s, u"10:15:30"_s,
     u"2026-12-19T10:15:00"_s, u"TRUE"_s, u"0.125"_s, u"AB"_s},
    {u"2"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
     QString(), QString()},
    {u"-3"_s, u"x"_s, u"-0.07"_s, u"-5"_s, u"-32767"_s, u"1899-12-31"_s, u"00:00:00"_s,
     u"2000-01-01T00:00:00"_s, u"FALSE"_s, u"-1e+20"_s, u"Z"_s}};

} // namespace

// Checks the bytes on disk as well as the values, because other programs read these files. The
// second half inserts a field and expects the old values unchanged.
TEST(ParadoxFiles, EveryFieldTypeKeepsItsValuesThroughARestructure)
{
    TFolder folder;
    const QString file = folder.File(u"every.db"_s);
    CreateParadoxTable(file, EveryTypeFields, 1, EveryTypeRows);
    EXPECT_EQ(ReadParadoxRecords(file), EveryTypeRows);

    // A long integer is stored big-endian with its top bit flipped; null is all zeros.
    const TRawParadox raw(file);
    ASSERT_EQ(raw.Records.size(), 3);
    // The number 1 is 00000001 and becomes 80000001 with its top bit flipped. In the third row -3
    // is fffffffd and becomes 7ffffffd, so plain byte order also sorts negative numbers before
    // positive ones.
    EXPECT_EQ(raw.Field(0, 0).toHex().toStdString(), "80000001");
    EXPECT_EQ(raw.Field(2, 0).toHex().toStdString(), "7ffffffd");
    EXPECT_EQ(raw.Field(1, 4).toHex().toStdString(), "0000"); // a null short
    // BCD: sign and decimals, then 32 digits; a negative value inverted.
    // A BCD field's size in the header is its number of decimals.
    EXPECT_EQ(raw.Fields[2], (QPair<int, int>{0x17, 2}));
    // The first byte 82 is the sign bit for a value that is not negative plus 2 decimals. The
    // digits end in 123450, which is 1234.50.
    EXPECT_EQ(raw.Field(0, 2).toHex().toStdString(), "8200000000000000000000000000123450");
    EXPECT_EQ(raw.Field(1, 2).toHex().toStdString(), "0000000000000000000000000000000000");
    // For -0.07 the positive form would be 82, zeros and a final 07. With the bits inverted, 82
    // becomes 7d, 00 becomes ff and 07 becomes f8.
    EXPECT_EQ(raw.Field(2, 2).toHex().toStdString(), "7dfffffffffffffffffffffffffffffff8");

    QList<TParadoxField> fields = EveryTypeFields;
    fields.insert(1, {u"ADDED"_s, pxAlpha, 5});
    // The 0 at the second place marks a field without a source, which comes out null. The other
    // numbers are old positions, so the fields behind it keep their values.
    RewriteParadoxTable(file, fields, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1);
    QList<QStringList> expected = EveryTypeRows;
    for (QStringList& row : expected)
        row.insert(1, QString());
    EXPECT_EQ(ReadParadoxRecords(file), expected);
    // AMOUNT moved from index 2 to 3, and its number of decimals has to move with it.
    EXPECT_EQ(ReadParadoxStructure(file).Fields[3].Units2, 2);
    // The header names the table, not the temporary file it was written as. The name follows the
    // field types and the name pointers; the rest of the header block is the library's padding.
    const QByteArray bytes = TarvikTest::ReadBytes(file);
    // With 12 fields this is 120 + 24 + 4 + 48 = 196. A change in the number of fields moves the
    // name.
    const qsizetype nameAt = 0x78 + 2 * fields.size() + 4 + 4 * fields.size();
    // Six bytes, to include the zero that ends the name. On failure the message shows where the
    // name really is.
    EXPECT_EQ(bytes.mid(nameAt, 6), QByteArray("every\0", 6)) << bytes.indexOf("every");
}

TEST(ParadoxFiles, ValuesThatDoNotFitTheirFieldAreRefused)
{
    TFolder folder;
    const QString file = folder.File(u"every.db"_s);
    CreateParadoxTable(file, EveryTypeFields, 1, EveryTypeRows);
    const QByteArray before = TarvikTest::ReadBytes(file);
    // Field is an index from zero into the list. The third case has room for 32 digits of which 31
    // are decimals, leaving one whole digit, while 1234.5 needs four.
    struct TCase
    {
        int Field;
        TParadoxField Type;
    } cases[] = {{1, {u"NAME"_s, pxNumber}},         // "Müller" is no number
                 {2, {u"AMOUNT"_s, pxShort}},        // 1234.5
                 {2, {u"AMOUNT"_s, pxBCD, 32, 31}}}; // 4 whole digits and 31 decimals
    for (const TCase& c : cases) {
        QList<TParadoxField> fields = EveryTypeFields;
        fields[c.Field] = c.Type;
        EXPECT_THROW(RewriteParadoxTable(file, fields, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1), ECRVError)
            << c.Type.Name.toStdString();
        // Checked in each round, so the next case again starts from the original table.
        EXPECT_EQ(TarvikTest::ReadBytes(file), before);
    }
    // More decimals than the field holds are rounded half away from zero.
    QList<TParadoxField> fields = EveryTypeFields;
    // No decimals at all, so 1234.5 lies exactly between two numbers. The file is really rewritten
    // this time.
    fields[2].Units2 = 0;
    RewriteParadoxTable(file, fields, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1);
    const QList<QStringList> rows = ReadParadoxRecords(file);
    EXPECT_EQ(rows[0][2].toStdString(), "1235");
    // -0.07 rounds to zero and has to lose its sign: the text is 0, not -0.
    EXPECT_EQ(rows[2][2].toStdString(), "0");
}

// With a key on the first two fields, an edit may reorder fields inside the key or behind it, but
// must not carry a field across that border.
TEST(ParadoxRestructure, TheKeyStaysOnItsFields)
{
    TFolder folder;
    const QString file = folder.File(u"people.db"_s);
    CreateParadoxTable(file, PeopleFields, 2, PeopleRows);
    TRestructure restructure;
    restructure.SetDatabaseName(folder.Path);
    restructure.SetTableName(u"people.db"_s);
    ASSERT_EQ(restructure.PrimaryIndexFieldCount, 2);
    EXPECT_THROW(restructure.MoveField(1, 3), ECRVError); // ID out of the key
    EXPECT_THROW(restructure.MoveField(4, 2), ECRVError); // HEIGHT into it
    EXPECT_THROW(restructure.DeleteField(2), ECRVError);
    restructure.Field = {u"CITY"_s, pxAlpha, 30, 0};
    // Position 1 lies inside the key, so a field put there would push NAME out of it.
    EXPECT_THROW(restructure.InsertField(1, false), ECRVError);
    // The refused calls above changed nothing, so this starts from ID, NAME, BORN, HEIGHT, ACTIVE,
    // SEEN. Swapping the two key fields is allowed, as the same fields still form the key.
    restructure.MoveField(2, 1); // within the key
    restructure.MoveField(6, 3);
    // After SEEN moved to 3 the order is NAME, ID, SEEN, BORN, HEIGHT, ACTIVE, so HEIGHT is at 5.
    restructure.DeleteField(5); // HEIGHT
    restructure.DoRestructure();
    const TParadoxTable table = ReadParadoxStructure(file);
    EXPECT_EQ(table.KeyFieldCount, 2);
    QStringList names;
    for (const TParadoxField& field : table.Fields)
        names.append(field.Name);
    EXPECT_EQ(names, (QStringList{u"NAME"_s, u"ID"_s, u"SEEN"_s, u"BORN"_s, u"ACTIVE"_s}));
    // The values follow their fields to the new places. Müller sorts before Ng, so the rows stay
    // in the same order although the key now begins with the name.
    EXPECT_EQ(ReadParadoxRecords(file),
              (QList<QStringList>{{u"Müller"_s, u"1"_s, u"2026-12-19T10:15:00"_s, u"1970-05-17"_s, u"TRUE"_s},
                                  {u"Ng"_s, u"2"_s, QString(), QString(), u"FALSE"_s}}));
}
