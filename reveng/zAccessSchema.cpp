/*
 * Reads the schema of an MS Access file through libmdb and serves it as rowsets with OLE DB style
 * column names. OpenAccessFile loads the library and has TReadAccessSchema::Read run in a fenced
 * child process, where a TMdbSchemaSource does the reading. The result comes back as one byte
 * stream, which the constructor of TReadAccessSchema unpacks in the order it was written. From
 * then on calls are answered from memory, and the file is not opened again.
 */
#include "reveng/zAccessSchema.h"

#include "reveng/zFencedRead.h"

#include "foundation/zDeferredLibrary.h"
#include "foundation/zErrors.h"

#include <QDataStream>
#include <QFileInfo>
#include <QHash>

#include <mdbtools.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Relationship attribute bits of MSysRelationships.
constexpr int RelationshipNotEnforced = 0x2;
// The update and delete rules use separate bits of the same number, so one relationship can carry
// both: 0x1100 cascades updates and deletions.
constexpr int RelationshipUpdateCascade = 0x100;
constexpr int RelationshipUpdateSetNull = 0x200;
constexpr int RelationshipDeleteCascade = 0x1000;
constexpr int RelationshipDeleteSetNull = 0x2000;

// The longest text column and the greatest decimal precision the format allows.
constexpr int MaxTextLength = 255;
constexpr int MaxNumericPrecision = 28;

// The functions of libmdb, loaded with the first MS Access file.
// clang-format off
#define MDB_FUNCTIONS(F) \
    F(mdb_open) F(mdb_close) F(mdb_read_catalog) F(mdb_is_user_table) F(mdb_read_table) \
    F(mdb_read_columns) F(mdb_read_indices) F(mdb_free_tabledef) F(mdb_table_get_prop) \
    F(mdb_col_get_prop) F(mdb_bind_column_by_name) F(mdb_rewind_table) F(mdb_fetch_row)
// clang-format on
DEFERRED_CALLS(TMdbCalls, MDB_FUNCTIONS);

// All libmdb functions are called through this table, so the program can start without the
// library; it is needed only once an Access file is opened.
const TMdbCalls& Mdb()
{
    return DeferredCalls<TMdbCalls>(TARVIK_MDB_LIBRARY);
}

// A null pointer, which libmdb returns for a property that is not set, becomes an empty string.
QString Utf8(const char* Text)
{
    return Text ? QString::fromUtf8(Text) : QString();
}

// Maps libmdb column types to the ADO type numbers that the DATA_TYPE column carries.
int ADOTypeOf(const MdbColumn& Column)
{
    switch (Column.col_type) {
    case MDB_BOOL: return adBoolean;
    case MDB_BYTE: return adUnsignedTinyInt;
    case MDB_INT: return adSmallInt;
    case MDB_LONGINT: return adInteger;
    case MDB_MONEY: return adCurrency;
    case MDB_FLOAT: return adSingle;
    case MDB_DOUBLE: return adDouble;
    case MDB_DATETIME: return adDate;
    case MDB_BINARY: return adBinary;
    case MDB_TEXT: return adWChar;
    case MDB_OLE: return adLongVarBinary;
    case MDB_MEMO: return adLongVarWChar;
    case MDB_REPID: return adGUID;
    case MDB_NUMERIC: return adNumeric;
    // Attachment and multi-value fields appear as a long integer.
    case MDB_COMPLEX: return adInteger;
    // An unmapped type keeps its own number, moved up by 1000 to stay clear of the ADO numbers
    // used above: 99 would give 1099.
    default: return 1000 + Column.col_type;
    }
}

// Owns one table definition with its columns and indexes, and frees it at the end of the scope. An
// object that exists has been read completely; otherwise the constructor has thrown.
class TMdbTable
{
public:
    // When a constructor throws, the destructor does not run, so each failure after the first
    // frees the definition itself before throwing.
    explicit TMdbTable(MdbCatalogEntry* Entry) : m_Table(Mdb().mdb_read_table(Entry))
    {
        if (!m_Table)
            throw ECRVError(u"The table \"%1\" cannot be read."_s.arg(Utf8(Entry->object_name)));
        // num_cols is the count the file claims, columns->len the number really read. The loops
        // over columns run to num_cols, so a mismatch would take them past the end of the array.
        if (!Mdb().mdb_read_columns(m_Table) || m_Table->num_cols != m_Table->columns->len) {
            Mdb().mdb_free_tabledef(m_Table);
            throw ECRVError(
                u"The columns of the table \"%1\" cannot be read."_s.arg(Utf8(Entry->object_name)));
        }
        Mdb().mdb_read_indices(m_Table);
        // The same check for indexes, whose loop runs to num_idxs. It looks at the array because
        // the call above does not report its outcome here.
        if (!m_Table->indices || m_Table->num_idxs != m_Table->indices->len) {
            Mdb().mdb_free_tabledef(m_Table);
            throw ECRVError(
                u"The indexes of the table \"%1\" cannot be read."_s.arg(Utf8(Entry->object_name)));
        }
    }
    ~TMdbTable() { Mdb().mdb_free_tabledef(m_Table); }
    // Not copyable, since two owners would free the same definition twice.
    TMdbTable(const TMdbTable&) = delete;
    TMdbTable& operator=(const TMdbTable&) = delete;

    MdbTableDef* operator->() const { return m_Table; }
    MdbTableDef* Get() const { return m_Table; }
    // Index is the position in the array, counted from 0, and has to be below num_cols;
    // g_ptr_array_index does not check it.
    MdbColumn* Column(unsigned Index) const
    {
        return static_cast<MdbColumn*>(g_ptr_array_index(m_Table->columns, Index));
    }
    // Key column numbers of indexes count from 1.
    MdbColumn* ColumnByNumber(int Number) const
    {
        // col_num counts from 0, so key number 3 is the column with col_num 2. The search goes by
        // number because gaps in the numbering would make it differ from the array position. A
        // number without a column gives nullptr, which callers have to test.
        for (unsigned i = 0; i < m_Table->num_cols; ++i)
            if (Column(i)->col_num + 1 == Number)
                return Column(i);
        return nullptr;
    }

private:
    MdbTableDef* m_Table;
};

// Reads rowsets directly from an open file, each on first request. It owns the libmdb handle, and
// the catalog entries used by its methods belong to that handle, so they are valid only while this
// object lives.
class TMdbSchemaSource final : public TAccessSchemaSource
{
public:
    // Fails with an error of its own for a missing file, an unreadable format and an unreadable
    // catalog. In the last case the handle is already open and is closed here, as the destructor
    // does not run after a throw.
    explicit TMdbSchemaSource(const QString& FileName)
    {
        if (!QFileInfo(FileName).isFile())
            throw ECRVError(u"Database file \"%1\" does not exist."_s.arg(FileName));
        m_Mdb = Mdb().mdb_open(QFile::encodeName(FileName).constData(), MDB_NOFLAGS);
        if (!m_Mdb)
            throw ECRVError(u"\"%1\" is not an MS Access database file that can be read."_s.arg(FileName));
        if (!Mdb().mdb_read_catalog(m_Mdb, MDB_TABLE)) {
            Mdb().mdb_close(m_Mdb);
            throw ECRVError(u"The catalog of \"%1\" cannot be read."_s.arg(FileName));
        }
        // Remembered for ReadColumns, because Jet 3 stores text with one byte per character and
        // later formats count two.
        m_Jet3 = IS_JET3(m_Mdb);
    }
    ~TMdbSchemaSource() override { Mdb().mdb_close(m_Mdb); }

    // The file does not change while it is open: each rowset is read once.
    TSchemaRowset Tables() override { return Once(m_Tables, [this] { return ReadTables(); }); }
    TSchemaRowset CheckConstraints() override
    {
        return Once(m_CheckConstraints, [this] { return ReadCheckConstraints(); });
    }
    TSchemaRowset Indexes() override { return Once(m_Indexes, [this] { return ReadIndexes(); }); }
    TSchemaRowset ForeignKeys() override { return Once(m_ForeignKeys, [this] { return ReadForeignKeys(); }); }
    TSchemaRowset Columns(const QString& TableName) override
    {
        // Tests with contains, so that an empty result is remembered as well and an unknown table
        // is not searched for again.
        if (!m_Columns.contains(TableName))
            m_Columns.insert(TableName, ReadColumns(TableName));
        return m_Columns.value(TableName);
    }
    QStringList AutoIncrementColumns(const QString& TableName) override
    {
        if (!m_AutoIncrement.contains(TableName))
            m_AutoIncrement.insert(TableName, ReadAutoIncrementColumns(TableName));
        return m_AutoIncrement.value(TableName);
    }

private:
    // The optional tells "not read yet" from "read and empty". If Read throws, the slot stays
    // unset and the next call tries again.
    template <class TRead> static TSchemaRowset Once(std::optional<TSchemaRowset>& Slot, const TRead& Read)
    {
        if (!Slot)
            Slot = Read();
        return *Slot;
    }

    // Lists system tables too, told apart by TABLE_TYPE.
    TSchemaRowset ReadTables() const
    {
        TSchemaRowset rows;
        for (MdbCatalogEntry* entry : TableEntries()) {
            TSchemaRow row;
            row[u"TABLE_NAME"_s] = Utf8(entry->object_name);
            row[u"TABLE_TYPE"_s] = Mdb().mdb_is_user_table(entry) ? u"TABLE"_s : u"SYSTEM TABLE"_s;
            // Only user tables are opened for their description, so a system table that cannot be
            // read does not make the whole list fail.
            if (Mdb().mdb_is_user_table(entry)) {
                TMdbTable table(entry);
                row[u"DESCRIPTION"_s] = Utf8(Mdb().mdb_table_get_prop(table.Get(), "Description"));
            }
            rows.append(row);
        }
        return rows;
    }

    // Gives one row per column, in the order of the array. An unknown table gives no rows, while a
    // length or precision outside the format's limits throws and ends the reading.
    TSchemaRowset ReadColumns(const QString& TableName) const
    {
        TSchemaRowset rows;
        MdbCatalogEntry* entry = FindTable(TableName);
        if (!entry)
            return rows;
        TMdbTable table(entry);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const MdbColumn& column = *table.Column(i);
            TSchemaRow row;
            row[u"TABLE_NAME"_s] = TableName;
            row[u"COLUMN_NAME"_s] = Utf8(column.name);
            row[u"DATA_TYPE"_s] = ADOTypeOf(column);
            row[u"COLUMN_FLAGS"_s] = column.is_fixed ? 0x10 : 0;
            if (column.col_type == MDB_TEXT) {
                // col_size is in bytes. Outside Jet 3 a size of 510 gives 255 characters, the
                // longest allowed, and 512 gives 256 and is refused. A size of 1 gives 0 and is
                // refused too.
                const int length = m_Jet3 ? column.col_size : column.col_size / 2;
                if (length < 1 || length > MaxTextLength)
                    throw ECRVError(
                        u"The text column \"%1\" of the table \"%2\" claims the length %3, which the "
                        u"format does not allow."_s.arg(Utf8(column.name), TableName)
                            .arg(length));
                row[u"CHARACTER_MAXIMUM_LENGTH"_s] = length;
            } else if (column.col_type == MDB_MEMO)
                row[u"CHARACTER_MAXIMUM_LENGTH"_s] = 0;
            else if (column.col_type == MDB_BINARY)
                row[u"CHARACTER_MAXIMUM_LENGTH"_s] = column.col_size;
            if (column.col_type == MDB_NUMERIC) {
                // Precision 18 with scale 4 passes; precision 0 or 29 fails, and so does scale 6
                // with precision 5.
                if (column.col_prec < 1 || column.col_prec > MaxNumericPrecision ||
                    column.col_scale > column.col_prec)
                    throw ECRVError(
                        u"The decimal column \"%1\" of the table \"%2\" claims the precision %3 and "
                        u"scale %4, which the format does not allow."_s.arg(Utf8(column.name), TableName)
                            .arg(column.col_prec)
                            .arg(column.col_scale));
                row[u"NUMERIC_PRECISION"_s] = column.col_prec;
                row[u"NUMERIC_SCALE"_s] = column.col_scale;
            }
            // A column without the property gives an empty string and counts as nullable; only
            // "yes", in any case, makes it required.
            const QString required = Utf8(Mdb().mdb_col_get_prop(&column, "Required"));
            row[u"IS_NULLABLE"_s] = required.compare(u"yes"_s, Qt::CaseInsensitive) != 0;
            // The pointer itself is tested, so a default that is present but empty still sets
            // COLUMN_HASDEFAULT. Without a default the row has no COLUMN_DEFAULT entry.
            const char* defaultValue = Mdb().mdb_col_get_prop(&column, "DefaultValue");
            row[u"COLUMN_HASDEFAULT"_s] = defaultValue != nullptr;
            if (defaultValue)
                row[u"COLUMN_DEFAULT"_s] = Utf8(defaultValue);
            row[u"DESCRIPTION"_s] = Utf8(Mdb().mdb_col_get_prop(&column, "Description"));
            row[u"ORDINAL_POSITION"_s] = column.col_num + 1;
            rows.append(row);
        }
        return rows;
    }

    // Returns the names of the columns libmdb marks as automatically numbered long integers, and
    // an empty list for an unknown table.
    QStringList ReadAutoIncrementColumns(const QString& TableName) const
    {
        QStringList names;
        if (MdbCatalogEntry* entry = FindTable(TableName)) {
            TMdbTable table(entry);
            for (unsigned i = 0; i < table->num_cols; ++i)
                if (table.Column(i)->is_long_auto)
                    names.append(Utf8(table.Column(i)->name));
        }
        return names;
    }

    // Turns the validation rules of single columns into check constraints, one row per rule.
    TSchemaRowset ReadCheckConstraints() const
    {
        TSchemaRowset rows;
        ForEachUserTable([&](const TMdbTable& table, const QString& tableName) {
            for (unsigned i = 0; i < table->num_cols; ++i) {
                const char* rule = Mdb().mdb_col_get_prop(table.Column(i), "ValidationRule");
                // An unset rule is null and a cleared one may be an empty string; neither makes a
                // constraint.
                if (!rule || !*rule)
                    continue;
                TSchemaRow row;
                // The name is put together from table and column, which keeps it distinct for each
                // column: Orders and Qty give "[Orders].[Qty].ValidationRule".
                row[u"CONSTRAINT_NAME"_s] =
                    u"[%1].[%2].ValidationRule"_s.arg(tableName, Utf8(table.Column(i)->name));
                row[u"CHECK_CLAUSE"_s] = Utf8(rule);
                rows.append(row);
            }
        });
        return rows;
    }

    // Gives one row per key column, not per index: an index over two columns appears as two rows
    // with the same INDEX_NAME and the positions 1 and 2.
    TSchemaRowset ReadIndexes() const
    {
        TSchemaRowset rows;
        ForEachUserTable([&](const TMdbTable& table, const QString& tableName) {
            for (unsigned i = 0; i < table->num_idxs; ++i) {
                const auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
                // key_col_num has room for MDB_MAX_IDX_COLS entries; the second condition stops a
                // larger num_keys from reading past it.
                for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                    const MdbColumn* column = table.ColumnByNumber(index->key_col_num[k]);
                    // A key number without a matching column is left out. The positions of the
                    // others do not move up, so a gap can remain in ORDINAL_POSITION.
                    if (!column)
                        continue;
                    TSchemaRow row;
                    row[u"TABLE_NAME"_s] = tableName;
                    row[u"INDEX_NAME"_s] = Utf8(index->name);
                    row[u"PRIMARY_KEY"_s] = index->index_type == 1;
                    row[u"UNIQUE"_s] = (index->flags & MDB_IDX_UNIQUE) != 0;
                    row[u"COLUMN_NAME"_s] = Utf8(column->name);
                    row[u"ORDINAL_POSITION"_s] = int(k + 1);
                    rows.append(row);
                }
            }
        });
        return rows;
    }

    // Reads the relationships from the rows of the system table MSysRelationships, where each row
    // links one pair of columns. The rows are collected, sorted so that the pairs of one
    // relationship stand together, and then turned into a rowset.
    TSchemaRowset ReadForeignKeys() const
    {
        struct TPair
        {
            QString Name, Child, ChildColumn, Parent, ParentColumn;
            int Ordinal = 0, Flags = 0;
        };
        QList<TPair> pairs;
        MdbCatalogEntry* entry = FindTable(u"MSysRelationships"_s);
        // A file without this table simply has no foreign keys; that is not an error.
        if (!entry)
            return {};
        TMdbTable table(entry);
        // Bound buffers hold one value of the current row each.
        enum { Name, Flags, Column, Object, ColumnName, Referenced, ReferencedColumn, Count };
        // The names stand in the order of the enum above, which indexes names, buffers and lengths
        // alike. A new column has to be added at the same place in both.
        const char* columns[Count] = {"szRelationship", "grbit", "icolumn", "szObject",
                                      "szColumn", "szReferencedObject", "szReferencedColumn"};
        // libmdb writes each fetched value to the bound addresses, so neither the buffers nor the
        // lengths may be resized until the last row has been fetched.
        std::vector<std::vector<char>> buffers(Count, std::vector<char>(MDB_BIND_SIZE + 1));
        std::vector<int> lengths(Count);
        // A negative result means that the column could not be bound. Going on would leave its
        // buffer empty for every row, so the reading stops with an error.
        for (int i = 0; i < Count; ++i)
            if (Mdb().mdb_bind_column_by_name(table.Get(), const_cast<gchar*>(columns[i]), buffers[i].data(),
                                              &lengths[i]) < 0)
                throw ECRVError(u"The relationships of the file cannot be read."_s);
        // Starts the fetch at the first row.
        Mdb().mdb_rewind_table(table.Get());
        while (Mdb().mdb_fetch_row(table.Get())) {
            // Takes exactly as many bytes as the fetch reported, so leftovers of a longer value
            // from an earlier row are not included.
            auto text = [&](int i) { return QString::fromUtf8(buffers[i].data(), lengths[i]); };
            // The values follow the order of TPair's members, not that of the enum. szObject is
            // the child that holds the foreign key, szReferencedObject its parent. Text that is
            // not a number gives 0.
            TPair pair{text(Name), text(Object), text(ColumnName), text(Referenced), text(ReferencedColumn),
                       text(Column).toInt(), text(Flags).toInt()};
            // Relationships the engine does not enforce are no foreign keys.
            if (pair.Flags & RelationshipNotEnforced)
                continue;
            pairs.append(pair);
        }
        // Sorts by name, then by position in the key: (B, 0), (A, 1), (A, 0) becomes (A, 0), (A,
        // 1), (B, 0). The result does not depend on the order of rows in the file.
        std::stable_sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) {
            return a.Name != b.Name ? a.Name < b.Name : a.Ordinal < b.Ordinal;
        });
        TSchemaRowset rows;
        for (const TPair& pair : pairs) {
            TSchemaRow row;
            row[u"FK_NAME"_s] = pair.Name;
            row[u"PK_TABLE_NAME"_s] = pair.Parent;
            row[u"PK_COLUMN_NAME"_s] = pair.ParentColumn;
            row[u"FK_TABLE_NAME"_s] = pair.Child;
            row[u"FK_COLUMN_NAME"_s] = pair.ChildColumn;
            // icolumn counts from 0, the rowset from 1.
            row[u"ORDINAL"_s] = pair.Ordinal + 1;
            row[u"UPDATE_RULE"_s] = AccessUpdateRuleText(pair.Flags);
            row[u"DELETE_RULE"_s] = AccessDeleteRuleText(pair.Flags);
            rows.append(row);
        }
        return rows;
    }

private:
    // The table exists only during the call of Step and is freed right after it, so Step may not
    // keep pointers into it. A table that cannot be read throws and ends the walk.
    void ForEachUserTable(const std::function<void(const TMdbTable& Table, const QString& Name)>& Step) const
    {
        for (MdbCatalogEntry* entry : TableEntries())
            if (Mdb().mdb_is_user_table(entry))
                Step(TMdbTable(entry), Utf8(entry->object_name));
    }

    // The catalog can hold other kinds of objects, so the type is tested. The entries stay the
    // property of the handle.
    QList<MdbCatalogEntry*> TableEntries() const
    {
        QList<MdbCatalogEntry*> entries;
        for (unsigned i = 0; i < m_Mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_Mdb->catalog, i));
            if (entry->object_type == MDB_TABLE)
                entries.append(entry);
        }
        return entries;
    }

    // Compares names exactly, including case, and finds system tables as well, which
    // ReadForeignKeys relies on. Returns nullptr when there is no such table.
    MdbCatalogEntry* FindTable(const QString& Name) const
    {
        for (MdbCatalogEntry* entry : TableEntries())
            if (Utf8(entry->object_name) == Name)
                return entry;
        return nullptr;
    }

    MdbHandle* m_Mdb = nullptr;
    std::optional<TSchemaRowset> m_Tables, m_CheckConstraints, m_Indexes, m_ForeignKeys;
    QHash<QString, TSchemaRowset> m_Columns;
    QHash<QString, QStringList> m_AutoIncrement;
    bool m_Jet3 = false;
};

// The whole catalog, read at once in a fenced child process and served from memory.
class TReadAccessSchema final : public TAccessSchemaSource
{
public:
    // Runs in the child process and writes the stream: the tables, then name, columns and
    // automatic columns of each user table, then constraints, indexes and foreign keys. An error
    // thrown while reading leaves no partial result.
    static QByteArray Read(const QString& FileName)
    {
        TMdbSchemaSource source(FileName);
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        const TSchemaRowset tables = source.Tables();
        stream << tables;
        // No count is written for these blocks; the reader works it out from the table rows
        // already in the stream.
        for (const TSchemaRow& row : tables)
            if (row.value(u"TABLE_TYPE"_s).toString() == u"TABLE"_s) {
                const QString name = row.value(u"TABLE_NAME"_s).toString();
                stream << name << source.Columns(name) << source.AutoIncrementColumns(name);
            }
        stream << source.CheckConstraints() << source.Indexes() << source.ForeignKeys();
        return data;
    }

    // Mirrors Read step by step. A change to the order, the types or the TABLE_TYPE condition has
    // to be made in both, or all later values are read from the wrong place.
    explicit TReadAccessSchema(const QByteArray& Data)
    {
        QDataStream stream(Data);
        stream >> m_Tables;
        // One block follows for each row of type TABLE: with two user tables and one system table,
        // two blocks are read.
        for (const TSchemaRow& row : m_Tables)
            if (row.value(u"TABLE_TYPE"_s).toString() == u"TABLE"_s) {
                QString name;
                TSchemaRowset columns;
                QStringList autoIncrement;
                stream >> name >> columns >> autoIncrement;
                m_Columns.insert(name, columns);
                m_AutoIncrement.insert(name, autoIncrement);
            }
        stream >> m_CheckConstraints >> m_Indexes >> m_ForeignKeys;
    }

    TSchemaRowset Tables() override { return m_Tables; }
    // Only user tables were written to the stream, so system tables give an empty rowset here,
    // just like unknown names.
    TSchemaRowset Columns(const QString& TableName) override { return m_Columns.value(TableName); }
    QStringList AutoIncrementColumns(const QString& TableName) override
    {
        return m_AutoIncrement.value(TableName);
    }
    TSchemaRowset CheckConstraints() override { return m_CheckConstraints; }
    TSchemaRowset Indexes() override { return m_Indexes; }
    TSchemaRowset ForeignKeys() override { return m_ForeignKeys; }

private:
    TSchemaRowset m_Tables, m_CheckConstraints, m_Indexes, m_ForeignKeys;
    QHash<QString, TSchemaRowset> m_Columns;
    QHash<QString, QStringList> m_AutoIncrement;
};

} // namespace

std::unique_ptr<TAccessSchemaSource> OpenAccessFile(const QString& FileName)
{
    // Tested before the library is loaded and a child started, so a wrong path is reported
    // directly.
    if (!QFileInfo(FileName).isFile())
        throw ECRVError(u"Database file \"%1\" does not exist."_s.arg(FileName));
    // libmdb trusts the file's catalog: a damaged file can crash it or make it allocate without end.
    // It is loaded before the fork: loading a library in a child of a process with threads can hang.
    Mdb();
    // Only bytes come back from the child, since pointers into its memory mean nothing here; that
    // is why the schema is written to a stream and rebuilt.
    return std::make_unique<TReadAccessSchema>(
        FencedRead(FileName, [&FileName] { return TReadAccessSchema::Read(FileName); }));
}

// Cascade is tested first and wins if both bits are set: 0x100 and 0x300 give CASCADE, 0x200 gives
// SET NULL, 0 gives NO ACTION.
QString AccessUpdateRuleText(int RelationshipFlags)
{
    if (RelationshipFlags & RelationshipUpdateCascade)
        return u"CASCADE"_s;
    return RelationshipFlags & RelationshipUpdateSetNull ? u"SET NULL"_s : u"NO ACTION"_s;
}

// The same order of tests on the delete bits: 0x1000 and 0x3000 give CASCADE, 0x2000 gives SET
// NULL. Update bits have no effect, so 0x100 gives NO ACTION.
QString AccessDeleteRuleText(int RelationshipFlags)
{
    if (RelationshipFlags & RelationshipDeleteCascade)
        return u"CASCADE"_s;
    return RelationshipFlags & RelationshipDeleteSetNull ? u"SET NULL"_s : u"NO ACTION"_s;
}
