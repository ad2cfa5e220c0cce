/*
 * Reads a folder of .DBF tables into model entities and writes table and index files from
 * entities. On import, ImportFolderTables runs the loop and calls back for a table's columns and
 * then its indexes, because key expressions are matched against the attributes already there. On
 * generation the table file has to exist before its indexes: CreateIndex reads the records back
 * from it to build the keys. The index extension a connection is made with decides the dialect of
 * what is written.
 */
#include "reveng/zHalcyonDriver.h"

#include "reveng/zFolderTables.h"
#include "reveng/zXBaseFiles.h"

#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An extension other than .CDX and .NTX counts as dBase, so this is also the answer for .MDX.
TXBaseDialect DialectOf(const QString& IndexExtension)
{
    if (IndexExtension.compare(u".CDX"_s, Qt::CaseInsensitive) == 0)
        return TXBaseDialect::FoxPro;
    if (IndexExtension.compare(u".NTX"_s, Qt::CaseInsensitive) == 0)
        return TXBaseDialect::Clipper;
    return TXBaseDialect::dBase;
}

// CreateTable cuts field names to this length and SetKey cuts key names to it; if the two
// differed, RecordKeys would not find the fields of long-named columns.
constexpr int FieldNameLength = 10;
// The longest character key the index files take.
constexpr int MaxKeyLength = 100;

} // namespace

// The text before the first "(" decides: "Number(10,2)" becomes "NUMBER" and gives 'N'. A type
// that is not named here, CHARACTER included, is written as 'C'.
char XBaseTypeLetter(const QString& PhysicalType)
{
    const QString type = PhysicalType.section(u'(', 0, 0).trimmed().toUpper();
    if (type == u"DATE"_s)
        return 'D';
    if (type == u"DATETIME"_s)
        return 'T';
    if (type == u"LOGICAL"_s)
        return 'L';
    if (type == u"MEMO"_s)
        return 'M';
    if (type == u"NUMBER"_s)
        return 'N';
    if (type == u"FLOAT"_s)
        return 'F';
    return 'C';
}

namespace {

// The size of a column's field: fixed for dates, logicals and memo references, else the column's
// length or, without one, its type's default length.
int FieldLength(const TCRVDataType* Type, char Letter)
{
    if (Letter == 'D' || Letter == 'T')
        return 8;
    if (Letter == 'L')
        return 1;
    if (Letter == 'M')
        return 10;
    // A length that is empty or no number converts to 0 and so falls through to the default of the
    // type's definition. Without a definition the result stays 0.
    int length = Type->Length.toInt();
    TDefRec definition;
    if (length <= 0 && Type->GetTypeDefinition(definition))
        length = definition.DefLength;
    return length;
}

// A field of a key: its cut name, type letter and size.
struct TKeyPart
{
    QString Field;
    char Letter = 'C';
    int Length = 0;
    int Decimals = 0;
};

// The key of an index over the table's fields, named as the table's fields are cut. A key of
// several fields is one text: numbers and dates join it through STR and DTOS. A key of one number
// or date keeps its type, in the size the index file's kind stores it in.
void SetKey(TXBaseTag& Tag, QList<TKeyPart>& KeyParts, const TCRVIndex* Index, TXBaseDialect Dialect)
{
    QStringList parts;
    int textLength = 0;
    for (int i = 0; i < Index->ColumnCount(); ++i) {
        const TCRVIndexColumn* column = Index->GetColumn(i);
        const TCRVAttribute* attribute = column->GetAttribute();
        if (!attribute) {
            // A column without an attribute goes into the key under its own name, as a text part
            // of size 0 that adds nothing to the key length. RecordKeys still has to find a field
            // of that name once the table has records.
            parts.append(column->GetName());
            KeyParts.append({column->GetName()});
            continue;
        }
        // The same cut as in CreateTable, so the key names the field and not the longer column
        // name.
        const QString name = attribute->GetName().left(FieldNameLength).toUpper();
        const TCRVDataType* type = attribute->GetDataType();
        const char letter = XBaseTypeLetter(type->GetPhysicalText());
        const int length = FieldLength(type, letter);
        KeyParts.append({name, letter, length, type->Precision});
        textLength += length;
        // Taken for an index of one column only, and it leaves the method at once, so a key type
        // other than 'C' always means exactly one key part. RecordKeys relies on that.
        if (Index->ColumnCount() == 1 && (letter == 'N' || letter == 'F' || letter == 'D')) {
            parts.append(name);
            Tag.KeyType = letter == 'D' ? 'D' : 'N';
            // For a NUMBER(8,2) column this gives a key of 8 bytes for FoxPro, 12 for dBase and
            // the field's own 8 for Clipper; with NUMBER(10,2) only Clipper's changes, to 10.
            if (letter == 'D' || Dialect == TXBaseDialect::FoxPro)
                Tag.KeyLength = 8;
            else
                Tag.KeyLength = Dialect == TXBaseDialect::dBase ? 12 : length;
            Tag.KeyExpression = name;
            return;
        }
        // With NAME of 20 characters and PRICE as NUMBER(8,2) the expression becomes
        // NAME+STR(PRICE,8,2) and the key length 28.
        if (letter == 'N' || letter == 'F') {
            parts.append(u"STR(%1,%2,%3)"_s.arg(name).arg(length).arg(type->Precision));
        } else if (letter == 'D') {
            parts.append(u"DTOS(%1)"_s.arg(name));
        } else if (letter == 'T') {
            // yyyymmddhhmmss
            parts.append(u"TTOC(%1,1)"_s.arg(name));
            // The field's 8 bytes were added above, but its text in the key has 14 characters;
            // adding 14 - 8 = 6 corrects the sum.
            textLength += 14 - length;
        } else {
            parts.append(name);
        }
    }
    Tag.KeyExpression = parts.join(u'+');
    Tag.KeyType = 'C';
    // The sum is held between 1 and MaxKeyLength: 0 becomes 1 and 130 becomes 100.
    Tag.KeyLength = std::clamp(textLength, 1, MaxKeyLength);
}

// The keys of the table's records, read as stored, as the tag's key expression makes them.
QList<TXBaseKey> RecordKeys(const TDbfTable& Table, const TXBaseTag& Tag, const QList<TKeyPart>& Parts)
{
    // Field positions are looked up once, parallel to Parts, before the records are walked. A
    // missing field throws here, and CreateIndex adds the names of the index and table to the
    // message.
    QList<int> fields;
    for (const TKeyPart& part : Parts) {
        int field = -1;
        for (int i = 0; i < Table.Fields.size(); ++i)
            if (Table.Fields[i].Name.compare(part.Field, Qt::CaseInsensitive) == 0)
                field = i;
        if (field < 0)
            throw ECRVError(u"The table has no field \"%1\" for the key."_s.arg(part.Field));
        fields.append(field);
    }
    QList<TXBaseKey> keys;
    for (int r = 0; r < Table.Records.size(); ++r) {
        const QStringList& record = Table.Records[r];
        QString key;
        for (int i = 0; i < Parts.size(); ++i) {
            const TKeyPart& part = Parts[i];
            // A record with fewer values than fields gives an empty text here, which is padded
            // below like a blank field.
            const QString value = record.value(fields[i]);
            // A key that keeps its number or date type has one part, so the stored value is
            // assigned as it is, without padding or conversion.
            if (Tag.KeyType != 'C') {
                key = value;
            } else if (part.Letter == 'N' || part.Letter == 'F') {
                // STR(field, length, decimals) of a blank number is that of 0.
                key +=
                    QString::number(value.toDouble(), 'f', part.Decimals).rightJustified(part.Length, u' ');
            } else if (part.Letter == 'T') {
                // Brings the value into the form of TTOC(field,1): "2024-05-01T13:45:00" becomes
                // "20240501134500". A blank value becomes 14 blanks, so the parts after it keep
                // their place in the key.
                key += QString(value).remove(u'-').remove(u':').remove(u'T').leftJustified(14, u' ');
            } else {
                // Padding to the full field size keeps later parts at a fixed offset: "AB" in a
                // field of 5 takes 5 characters, as the field itself does in the expression.
                key += value.leftJustified(part.Length, u' ');
            }
        }
        // The record number comes from the list parallel to Records, not from the loop counter.
        // The keys stay in the order of the records; nothing here sorts them.
        keys.append({key, quint32(Table.RecordNumbers[r])});
    }
    return keys;
}

// The field names of a key expression, one for each part joined by "+", without the functions that
// convert them.
QStringList KeyExpressionFields(const QString& KeyExpression)
{
    // Opening names go together with their bracket, so a field called STRENGTH keeps its first
    // letters. "UPPER(NAME)+STR(PRICE,8,2)" splits into two parts, which are reduced to "NAME" and
    // "PRICE,8,2", and the cut at the comma leaves NAME and PRICE. An empty expression gives a
    // list with one empty name, not an empty list.
    static const QRegularExpression functions(u"LOWER\\(|UPPER\\(|DTOS\\(|TTOC\\(|STR\\(|\\(|\\)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList fields;
    for (QString part : KeyExpression.split(u'+')) {
        part.remove(functions);
        // STR's length and decimals follow the field.
        fields.append(part.section(u',', 0, 0).trimmed());
    }
    return fields;
}

} // namespace

// Apart from CHARACTER, the names returned here are ones XBaseTypeLetter knows, so an imported
// type can be written again; CHARACTER gets its 'C' there through the fallback. DATETIME is never
// returned: ImportTableColumns sets it from the field's own letter.
QString XBaseTypeName(int FieldTypeCode)
{
    switch (FieldTypeCode) {
    case 2: case 3: case 4: case 14: case 25: return u"NUMBER"_s;
    case 5: return u"LOGICAL"_s;
    case 6: case 7: case 8: return u"FLOAT"_s;
    case 9: case 10: case 11: return u"DATE"_s;
    case 12: case 13: case 15: case 16: case 17: case 18: case 19: case 20: case 21: return u"MEMO"_s;
    default: return u"CHARACTER"_s;
    }
}

// ---- THalcyonConnection

THalcyonConnection::THalcyonConnection(const QString& Extension) : IndexExtension(Extension)
{
    Restructure = std::make_unique<THalcyonRestructure>(this);
}

THalcyonConnection::~THalcyonConnection()
{
    // The restructure object points back to this connection. Destroying it here ends it while the
    // members of this class still exist; left to the base class, it would outlive them.
    Restructure.reset();
}

QString THalcyonConnection::Directory() const
{
    return AddTrailingBackslash(Parameters.GetValue(u"DatabaseDirectory"_s));
}

// On a file system that tells case apart, "Customer.DBF" still finds CUSTOMER.dbf. CreateIndex
// also depends on the fallback: the path returned when nothing is found is the one it creates the
// new index file under.
QString THalcyonConnection::FileInFolder(const QString& FileName) const
{
    QStringList files;
    ListFilesInFolder(Directory(), FileName, files);
    return files.isEmpty() ? QDir(Directory()).filePath(FileName) : files.first();
}

// There is no session to ask about, so the folder is listed anew at each call and counts as
// connected while it holds a .DBF file.
bool THalcyonConnection::IsConnected()
{
    QStringList files;
    ListFilesInFolder(Directory(), u"*.DBF"_s, files);
    return !files.isEmpty();
}

// Names are added to what List already holds. Table files have no schema, so the flag changes
// nothing.
void THalcyonConnection::GetTableNames(QStringList& List, bool WithoutSchema)
{
    Q_UNUSED(WithoutSchema);
    List.append(FolderTableNames(Directory(), u"*.DBF"_s));
}

void THalcyonConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    // Has to run before the loop, since ImportTableIndexes looks up each table's files in the map
    // it fills. For the other dialects the map stays empty.
    if (DialectOf(IndexExtension) == TXBaseDialect::Clipper)
        FindOwnIndexFiles();
    ImportFolderTables(*this, DataDictionary, [this](TCRVEntity* Entity) {
        ImportTableColumns(Entity);
        ImportTableIndexes(Entity);
    });
}

void THalcyonConnection::ImportTableColumns(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    try {
        const TDbfTable file = ReadDbfTable(FileInFolder(table + u".DBF"_s), false);
        for (const TDbfField& field : file.Fields) {
            auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
            // An error in one column is logged and the next column follows; the outer try catches
            // a table file that cannot be read at all.
            try {
                attribute->SetName(field.Name);
                Log(mkInfo, attribute, u"Adding column \"%1.%2\"."_s.arg(table, attribute->GetName()));
                attribute->SetNotNull(field.Required);
                TCRVDataType* type = attribute->GetDataType();
                type->SetListName(XBaseTypeName(DbfFieldTypeCode(field)));
                type->SetLength(QString::number(field.Length));
                // The decimals of a character field are not passed on as a precision.
                type->SetPrecision(field.Type == 'C' ? 0 : field.Decimals);
                // FoxPro's binary fields: the byte size is no number of digits. Integers take 10 digits,
                // currency 19 with 4 decimals, doubles the type's 20 digits.
                if (field.Type == 'I' || field.Type == 'Y') {
                    type->SetListName(u"NUMBER"_s);
                    type->SetLength(field.Type == 'I' ? u"10"_s : u"19"_s);
                    type->SetPrecision(field.Type == 'I' ? 0 : 4);
                } else if (field.Type == 'B') {
                    type->SetLength(u"20"_s);
                } else if (field.Type == 'T') {
                    type->SetListName(u"DATETIME"_s);
                }
                TDefRec definition;
                // The lookup has to follow the SetListName above, as it asks for the definition of
                // the type name now set.
                if (field.Type == 'T' && !type->GetTypeDefinition(definition)) {
                    type->SetListName(u"DATE"_s);
                    Log(mkWarning, attribute,
                        u"Column \"%1.%2\" holds dates with times; the type list has no such type, it is imported as "
                        u"DATE."_s.arg(table, attribute->GetName()));
                }
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving column \"%1.%2\"."_s.arg(table, field.Name) + ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving columns for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

void THalcyonConnection::ImportTableIndexes(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    QString indexFile;
    // The four extensions are tried in this order whatever the connection's own one is, and the
    // first file found is the one read: with both ORDERS.cdx and ORDERS.mdx present, the .cdx is
    // taken.
    for (const QString& extension : {u".ndx"_s, u".cdx"_s, u".ntx"_s, u".mdx"_s}) {
        const QString candidate = FileInFolder(table + extension);
        if (QFileInfo(candidate).isFile()) {
            indexFile = candidate;
            break;
        }
    }
    QList<TXBaseTag> tags;
    // Reading the tags is outside the try below. An error leaves the method and is logged by
    // ImportFolderTables for the table, whose columns are already in the model by then.
    if (!indexFile.isEmpty())
        tags = ReadIndexTags(indexFile);
    // The map is keyed in lower case, so the name has to be lowered here as well. A table without
    // files of its own gives an empty list.
    for (const QString& file : m_OwnIndexFiles.value(table.toLower()))
        tags.append(ReadIndexTags(file));
    for (const TXBaseTag& tag : tags) {
        auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
        try {
            index->SetNameTemplate(tag.Name);
            Log(mkInfo, index, u"Adding index \"%1.%2\"."_s.arg(table, index->GetName()));
            index->IndexType = tag.Unique ? u"UNIQUE"_s : QString();
            index->IndexSortOption = tag.Descending ? u"DESC"_s : u"ASC"_s;
            QStringList names;
            ParseIndexExpression(Entity, tag.KeyExpression, names);
            for (const QString& name : names)
                index->AddColumn(FindAttribute(Entity, name), QString());
        } catch (const std::exception& e) {
            Log(mkError, nullptr, u"Error while retrieving index \"%1.%2\"."_s.arg(table, tag.Name) + ErrorText(e));
        }
    }
}

// Parts that are no attribute of the entity are dropped: for NAME+'X' only NAME is left. The names
// that remain can be looked up by the caller without a further check.
void THalcyonConnection::ParseIndexExpression(TCRVEntity* Entity, const QString& KeyExpression, QStringList& Names)
{
    Names.clear();
    for (const QString& part : KeyExpressionFields(KeyExpression))
        if (Entity->Attributes.NameExists(part))
            Names.append(part);
}

void THalcyonConnection::FindOwnIndexFiles()
{
    m_OwnIndexFiles.clear();
    const QStringList tables = FolderTableNames(Directory(), u"*.DBF"_s);
    QList<QStringList> tableFields;
    for (const QString& table : tables) {
        QStringList fields;
        try {
            for (const TDbfField& field : ReadDbfTable(FileInFolder(table + u".DBF"_s), false).Fields)
                fields.append(field.Name);
        } catch (const std::exception&) {
            // The table's own import reports it.
        }
        // Appended after a failed read too, then as an empty list: tableFields has to stay
        // parallel to tables, and a table without fields can own no index file.
        tableFields.append(fields);
    }
    QStringList files;
    ListFilesInFolder(Directory(), u"*"_s + IndexExtension, files);
    // Sorting makes the order in which a table gets its indexes independent of the order the
    // folder lists its files in.
    files.sort();
    for (const QString& file : files) {
        if (tables.contains(QFileInfo(file).completeBaseName(), Qt::CaseInsensitive))
            continue; // the index file of that table
        QStringList key;
        try {
            // The first tag is enough, as an .NTX file is one index. A file without tags gives a
            // default tag, whose empty expression matches no table.
            key = KeyExpressionFields(ReadIndexTags(file).value(0).KeyExpression);
        } catch (const std::exception& e) {
            Log(mkError, nullptr, u"Error while retrieving index file \"%1\"."_s.arg(file) + ErrorText(e));
            continue;
        }
        // With CUSTNO+ORDERNO as the key, a table having only CUSTNO is no owner; both fields must
        // be there. One owner gets the file, several lead to the warning, and with none the file
        // is passed over.
        QStringList owners;
        for (int t = 0; t < tables.size(); ++t)
            if (!key.isEmpty() && std::all_of(key.begin(), key.end(), [&](const QString& field) {
                    return tableFields[t].contains(field, Qt::CaseInsensitive);
                }))
                owners.append(tables[t]);
        if (owners.size() == 1)
            m_OwnIndexFiles[owners.first().toLower()].append(file);
        else if (owners.size() > 1)
            Log(mkWarning, nullptr,
                u"Index file \"%1\" is not imported: the fields of its key are in the tables %2."_s.arg(
                    file, owners.join(u", "_s)));
    }
}

// ---- THalcyonRestructure

THalcyonConnection* THalcyonRestructure::Owner() const
{
    // The cast holds because THalcyonConnection makes this object and passes itself as the
    // connection.
    return static_cast<THalcyonConnection*>(Connection);
}

bool THalcyonRestructure::CreateTable(TCRVEntity* Entity)
{
    if (ScriptMode)
        return TDBRestructure::CreateTable(Entity);
    // The name becomes a file name in the folder and must stay one.
    if (!IsPlainFileName(Entity->GetName()))
        throw ECRVError(u"Table name \"%1\" cannot name a table file: use letters, digits, blanks, \"_\", \"-\" "
                        u"and \".\"."_s.arg(Entity->GetName()));
    const QString file = QDir(Owner()->Directory()).filePath(Entity->GetName() + u".DBF"_s);
    // The first test covers the exact path, the second a file whose name differs in case only.
    // Without the second, Orders.DBF could be written next to ORDERS.dbf, and FileInFolder would
    // then find two files for one table.
    if (QFileInfo::exists(file) || QFileInfo::exists(Owner()->FileInFolder(Entity->GetName() + u".DBF"_s)))
        throw ECRVError(u"File \"%1\" already exists."_s.arg(file));
    TDbfTable table;
    QStringList cutNames;
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
        TDbfField field;
        field.Name = attribute->GetName().left(FieldNameLength);
        // Two columns cut to the same field name would be one field of the table.
        const int clash = cutNames.indexOf(field.Name.toUpper());
        if (clash >= 0)
            throw ECRVError(u"Columns \"%1\" and \"%2\" have the same first %3 characters, which name a field."_s.arg(
                static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(clash))->GetName(), attribute->GetName())
                                .arg(FieldNameLength));
        // One name is added per attribute, so a position in cutNames is also the attribute's
        // position, which the message above uses. "CustomerAddress" and "CustomerAddition" both
        // give CUSTOMERAD and clash.
        cutNames.append(field.Name.toUpper());
        const TCRVDataType* type = attribute->GetDataType();
        field.Type = XBaseTypeLetter(type->GetPhysicalText());
        field.Length = FieldLength(type, field.Type);
        field.Decimals = type->Precision;
        if (field.Type == 'C' || field.Type == 'T')
            field.Decimals = 0;
        field.Required = attribute->IsNotNull();
        table.Fields.append(field);
    }
    // Written only after every column has passed, so a clash of names leaves no file behind.
    WriteDbfTable(file, table, DialectOf(Owner()->IndexExtension));
    return true;
}

bool THalcyonRestructure::CreateIndex(TCRVIndex* Index)
{
    if (ScriptMode)
        return TDBRestructure::CreateIndex(Index);
    TCRVEntity* entity = Index->GetEntity();
    if (!entity || !IsPlainFileName(entity->GetName()))
        return false;
    const QString tableFile = Owner()->FileInFolder(entity->GetName() + u".DBF"_s);
    // The table has to be created before its indexes; without its file nothing is written and the
    // result is false.
    if (!QFileInfo(tableFile).isFile())
        return false;
    TXBaseTag tag;
    tag.Name = Index->GetName();
    QList<TKeyPart> parts;
    // Fills the key type and the parts that RecordKeys needs below, so it has to come first.
    SetKey(tag, parts, Index, DialectOf(Owner()->IndexExtension));
    // "unique" in any case is a unique index.
    tag.Unique = Index->IndexType.compare(u"UNIQUE"_s, Qt::CaseInsensitive) == 0;
    tag.Descending = Index->IndexSortOption.compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
    QList<TXBaseKey> keys;
    // A table without records skips the key building and its check of the field names; its index
    // is written with no keys.
    if (ReadDbfTable(tableFile, false).RecordCount > 0) {
        try {
            keys = RecordKeys(ReadDbfTable(tableFile, true, true), tag, parts);
        } catch (const ECRVError& e) {
            throw ECRVError(u"Index \"%1\" of table \"%2\" is not written: %3"_s.arg(
                Index->GetName(), entity->GetName(), e.Message()));
        }
    }
    QString indexFile = Owner()->FileInFolder(entity->GetName() + Owner()->IndexExtension);
    if (DialectOf(Owner()->IndexExtension) == TXBaseDialect::Clipper) {
        // An .NTX file is one index: the table's first keeps the table's name, the others their own.
        if (!IsPlainFileName(tag.Name))
            throw ECRVError(u"Index name \"%1\" cannot name an index file."_s.arg(tag.Name));
        // The name stored in the file decides. If ORDERS.NTX holds ORDNO, writing ORDNO again
        // replaces it there, while BYCUST goes to BYCUST.NTX. A file of that name holding a
        // different index stops the write instead of being overwritten.
        if (QFileInfo(indexFile).isFile() &&
            ReadIndexTags(indexFile).value(0).Name.compare(tag.Name.left(11), Qt::CaseInsensitive) != 0) {
            indexFile = Owner()->FileInFolder(tag.Name + Owner()->IndexExtension);
            if (QFileInfo(indexFile).isFile() &&
                ReadIndexTags(indexFile).value(0).Name.compare(tag.Name.left(11), Qt::CaseInsensitive) != 0)
                throw ECRVError(u"File \"%1\" already holds another index."_s.arg(indexFile));
        }
        WriteIndexTag(indexFile, tag, keys);
        return true;
    }
    // In these dialects all indexes of a table go into the one file named after it, told apart by
    // their tag names.
    WriteIndexTag(indexFile, tag, keys);
    // dBase and FoxPro open a multiple-tag file of the table's name with it only when the table says so.
    SetProductionIndexFlag(tableFile);
    return true;
}

// These keys are what a model's drivername is matched with when a connection is created. Each
// factory makes a new connection, and the three classes differ in their index extension alone.
void RegisterXBaseDrivers()
{
    RegisterDatabaseDriver(u"dbase"_s, [] { return std::make_unique<TdBaseIVConnection>(); });
    RegisterDatabaseDriver(u"foxpro"_s, [] { return std::make_unique<TFoxProConnection>(); });
    RegisterDatabaseDriver(u"clipper"_s, [] { return std::make_unique<TClipperConnection>(); });
}
