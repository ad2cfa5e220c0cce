#pragma once

// The catalog of an MS Access file as schema rowsets: one row per table, column, validation
// rule, index key column and foreign-key column pair, with the column names and type codes the
// rowsets of the data-access layer carry. The driver reads these rows; the file is read through
// libmdb, which only reads.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <memory>

using TSchemaRow = QVariantHash;
using TSchemaRowset = QList<TSchemaRow>;

// The data-access layer's column type codes the rowsets use.
enum TADODataType : int
{
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205
};

class TAccessSchemaSource
{
public:
    virtual ~TAccessSchemaSource() = default;
    // TABLE_NAME, TABLE_TYPE ("TABLE", "SYSTEM TABLE", "LINK"), DESCRIPTION.
    virtual TSchemaRowset Tables() = 0;
    // TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_FLAGS, CHARACTER_MAXIMUM_LENGTH (absent for
    // types without one), NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, COLUMN_HASDEFAULT,
    // COLUMN_DEFAULT, DESCRIPTION, ORDINAL_POSITION; the rows of one table.
    virtual TSchemaRowset Columns(const QString& TableName) = 0;
    // The auto-number columns of the table.
    virtual QStringList AutoIncrementColumns(const QString& TableName) = 0;
    // CONSTRAINT_NAME ("[table].[column].ValidationRule"), CHECK_CLAUSE.
    virtual TSchemaRowset CheckConstraints() = 0;
    // TABLE_NAME, INDEX_NAME, PRIMARY_KEY, UNIQUE, COLUMN_NAME, ORDINAL_POSITION; one row per key
    // column.
    virtual TSchemaRowset Indexes() = 0;
    // FK_NAME, PK_TABLE_NAME, PK_COLUMN_NAME, FK_TABLE_NAME, FK_COLUMN_NAME, ORDINAL, UPDATE_RULE,
    // DELETE_RULE ("CASCADE", "SET NULL" or "NO ACTION"); one row per column pair.
    virtual TSchemaRowset ForeignKeys() = 0;
};

// Opens the file read-only; throws ECRVError with the reason when it cannot be read.
std::unique_ptr<TAccessSchemaSource> OpenAccessFile(const QString& FileName);

// The referential actions an Access relationship's attribute bits give.
QString AccessUpdateRuleText(int RelationshipFlags);
QString AccessDeleteRuleText(int RelationshipFlags);
