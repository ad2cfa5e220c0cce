#pragma once

// The xBase table and index files: DBF tables with their field descriptors in the dBase, FoxPro
// and Clipper forms, and the tag descriptions of the index files (".NTX" one tag, ".MDX" and
// ".CDX" several). The index files written here carry their tags' descriptions (name, key
// expression, unique and descending flags) and the keys of the table's records in the B-tree
// pages of each kind.

#include <QList>
#include <QString>
#include <QStringList>

enum class TXBaseDialect
{
    dBase,
    FoxPro,
    Clipper
};

struct TDbfField
{
    QString Name;
    char Type = 'C';
    // Character fields longer than 255 keep the high byte of their length in Decimals on disk.
    int Length = 10;
    int Decimals = 0;
    bool Required = false;
};

struct TDbfTable
{
    QList<TDbfField> Fields;
    // One text per field; memo fields hold their block reference.
    QList<QStringList> Records;
    // The number of each record of Records in the file, from 1.
    QList<int> RecordNumbers;
    // As the header counts them, deleted records included; read with or without the records.
    int RecordCount = 0;
};

// The data-access field type code a field's type letter and size stand for.
int DbfFieldTypeCode(const TDbfField& Field);

// Throws ECRVError when the file cannot be read or is not a table. Without records only the
// header is read. Values come without the blanks around them; AsStored, as an index sees the
// records: deleted ones too, character fields with the blanks in front of their text.
TDbfTable ReadDbfTable(const QString& FileName, bool WithRecords = true, bool AsStored = false);
// Writes a new table (and its empty memo file when a field is a memo); throws ECRVError when a
// field cannot be written (name, type, size) or the file cannot be written. A FoxPro table with a
// date-time field is a Visual FoxPro one, where fields that are not Required take a null.
void WriteDbfTable(const QString& FileName, const TDbfTable& Table, TXBaseDialect Dialect);

struct TXBaseTag
{
    QString Name;
    QString KeyExpression;
    bool Unique = false;
    bool Descending = false;
    // 'C', 'N' or 'D', and the bytes a key takes in the file. ".NTX" and ".CDX" keep no key type;
    // their tags read back as 'C'.
    char KeyType = 'C';
    int KeyLength = 10;
};

// The tags of an index file, by its extension; throws ECRVError when it cannot be read.
QList<TXBaseTag> ReadIndexTags(const QString& FileName);
// Marks the table as having a production (structural) index file, which an engine then opens
// with it; throws ECRVError when the table cannot be written.
void SetProductionIndexFlag(const QString& TableFileName);
// The key of one record: for a 'C' tag its text, for 'N' the number as text, for 'D' the date as
// yyyymmdd (blank for none).
struct TXBaseKey
{
    QString Value;
    quint32 Record = 0;
};

// Adds the tag with the keys of the table's records to the index file (".NTX": the file is the
// tag), replacing a tag of that name; creates the file when there is none. The keys go into the
// pages in the tag's order, a unique tag keeping the first record of each key. Throws ECRVError
// when a key cannot be written in the file's kind.
void WriteIndexTag(const QString& FileName, const TXBaseTag& Tag, const QList<TXBaseKey>& Keys = {});
