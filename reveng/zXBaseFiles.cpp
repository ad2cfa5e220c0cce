#include "reveng/zXBaseFiles.h"

#include "foundation/zErrors.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int DbfHeaderSize = 32;
constexpr int DbfFieldSize = 32;
constexpr int FoxProBacklinkSize = 263;

QByteArray ReadFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(u"File \"%1\" cannot be read: %2"_s.arg(FileName, file.errorString()));
    return file.readAll();
}

void WriteFile(const QString& FileName, const QByteArray& Data)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Data) != Data.size())
        throw ECRVError(u"File \"%1\" cannot be written: %2"_s.arg(FileName, file.errorString()));
}

quint16 Le16(const QByteArray& Data, int Offset)
{
    return qFromLittleEndian<quint16>(Data.constData() + Offset);
}

quint32 Le32(const QByteArray& Data, int Offset)
{
    return qFromLittleEndian<quint32>(Data.constData() + Offset);
}

void PutLe16(QByteArray& Data, int Offset, quint16 Value)
{
    qToLittleEndian(Value, Data.data() + Offset);
}

void PutLe32(QByteArray& Data, int Offset, quint32 Value)
{
    qToLittleEndian(Value, Data.data() + Offset);
}

void PutBe16(QByteArray& Data, int Offset, quint16 Value)
{
    qToBigEndian(Value, Data.data() + Offset);
}

void PutBe32(QByteArray& Data, int Offset, quint32 Value)
{
    qToBigEndian(Value, Data.data() + Offset);
}

// A zero-terminated text of at most Size bytes.
QString FixedText(const QByteArray& Data, int Offset, int Size)
{
    QByteArray bytes = Data.mid(Offset, Size);
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromLatin1(bytes).trimmed();
}

void PutFixedText(QByteArray& Data, int Offset, int Size, const QString& Text)
{
    const QByteArray bytes = Text.toLatin1().left(Size);
    std::copy(bytes.begin(), bytes.end(), Data.begin() + Offset);
}

bool IsFoxProVersion(quint8 Version)
{
    return Version == 0x30 || Version == 0x31 || Version == 0x32 || Version == 0xF5;
}

bool HasMemo(const TDbfTable& Table)
{
    return std::any_of(Table.Fields.begin(), Table.Fields.end(), [](const TDbfField& f) { return f.Type == 'M'; });
}

QString MemoFileName(const QString& TableFile, TXBaseDialect Dialect)
{
    const QFileInfo info(TableFile);
    return info.path() + u'/' + info.completeBaseName() + (Dialect == TXBaseDialect::FoxPro ? u".FPT"_s : u".DBT"_s);
}

// ---- Index files

// ---- Keys

// A key as the index file stores it, the bytes that order it and its record.
struct TIndexEntry
{
    QByteArray Key;
    QByteArray Order;
    quint32 Record = 0;
};

QByteArray TextKey(const QString& Value, int Length)
{
    return Value.toLatin1().left(Length).leftJustified(Length, ' ');
}

// Big-endian bytes that order as the values do: positives with the sign bit set, negatives with
// every bit inverted.
QByteArray OrderedDouble(double Value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &Value, sizeof bits);
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    QByteArray bytes(8, '\0');
    qToBigEndian(bits, bytes.data());
    return bytes;
}

// A 'D' key's Julian day (0 for a blank date) or an 'N' key's value (0 for a blank one).
double KeyNumber(const TXBaseKey& Key, char Type)
{
    const QString text = Key.Value.trimmed();
    if (text.isEmpty())
        return 0;
    if (Type == 'D') {
        const QDate date = QDate::fromString(text, u"yyyyMMdd"_s);
        if (!date.isValid())
            throw ECRVError(u"The key \"%1\" of record %2 is no date."_s.arg(text).arg(Key.Record));
        return double(date.toJulianDay());
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw ECRVError(u"The key \"%1\" of record %2 is no number."_s.arg(text).arg(Key.Record));
    return value;
}

// A number in the 12 bytes of a numeric ".MDX" key: 0x34 plus the count of whole digits (minus
// the zeros behind the point), the count of digits stored shifted by 2 with bit 0 set and the sign
// in bit 7, then the digits without leading and trailing zeros, two a byte, the first high.
QByteArray MdxNumber(const TXBaseKey& Key)
{
    KeyNumber(Key, 'N'); // refuses a value that is no number
    QString text = Key.Value.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    QString whole = text.section(u'.', 0, 0);
    QString fraction = text.section(u'.', 1);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString digits = whole + fraction;
    int exponent = int(whole.size());
    if (whole.isEmpty())
        while (digits.startsWith(u'0')) {
            digits.remove(0, 1);
            --exponent;
        }
    digits = digits.left(20);
    QByteArray bytes(12, '\0');
    bytes[0] = char(0x34 + exponent);
    bytes[1] = char((std::min<int>(int(digits.size()), 31) << 2) | 0x01 |
                    (negative && !digits.isEmpty() ? 0x80 : 0));
    for (int i = 0; i < digits.size(); ++i) {
        const int digit = digits.at(i).unicode() - u'0';
        bytes[2 + i / 2] = char(bytes.at(2 + i / 2) | (i % 2 == 0 ? digit << 4 : digit));
    }
    return bytes;
}

// The kinds of index file.
enum class TIndexKind
{
    Ntx,
    Mdx,
    Cdx
};

// A key as a file of the kind stores it: text blank-padded to the key's length; ".NTX" keeps
// numbers and dates as text, ".MDX" numbers in its decimal form and dates as little-endian
// doubles of their Julian day, ".CDX" both as ordered doubles.
TIndexEntry EncodeKey(const TXBaseTag& Tag, const TXBaseKey& Key, TIndexKind Kind)
{
    TIndexEntry entry;
    entry.Record = Key.Record;
    if (Tag.KeyType == 'C' || (Kind == TIndexKind::Ntx && Tag.KeyType == 'D')) {
        entry.Key = TextKey(Key.Value, Tag.KeyLength);
        entry.Order = entry.Key;
        return entry;
    }
    const double value = KeyNumber(Key, Tag.KeyType);
    entry.Order = OrderedDouble(value);
    if (Kind == TIndexKind::Ntx) {
        if (value < 0)
            throw ECRVError(u"The negative key %1 of record %2 cannot be written to the index file."_s
                                .arg(Key.Value.trimmed())
                                .arg(Key.Record));
        const QByteArray text = Key.Value.trimmed().toLatin1();
        if (text.size() > Tag.KeyLength)
            throw ECRVError(u"The key %1 of record %2 is longer than its field."_s.arg(Key.Value.trimmed())
                                .arg(Key.Record));
        entry.Key = text.rightJustified(Tag.KeyLength, ' ');
    } else if (Kind == TIndexKind::Cdx) {
        entry.Key = entry.Order;
    } else if (Tag.KeyType == 'D') {
        entry.Key = QByteArray(8, '\0');
        qToLittleEndian(value, entry.Key.data());
    } else {
        entry.Key = MdxNumber(Key);
    }
    entry.Key = entry.Key.leftJustified(Tag.KeyLength, '\0', true);
    return entry;
}

// The keys in the tag's order, records of one key in their own order; a unique tag keeps the first
// record of each key.
QList<TIndexEntry> SortedEntries(const TXBaseTag& Tag, const QList<TXBaseKey>& Keys, TIndexKind Kind)
{
    QList<TIndexEntry> entries;
    for (const TXBaseKey& key : Keys)
        entries.append(EncodeKey(Tag, key, Kind));
    std::sort(entries.begin(), entries.end(), [&](const TIndexEntry& a, const TIndexEntry& b) {
        if (a.Order != b.Order)
            return Tag.Descending ? b.Order < a.Order : a.Order < b.Order;
        return a.Record < b.Record;
    });
    if (Tag.Unique)
        entries.erase(
            std::unique(entries.begin(), entries.end(),
                        [](const TIndexEntry& a, const TIndexEntry& b) { return a.Order == b.Order; }),
            entries.end());
    return entries;
}

// Splits Count items into Parts runs of nearly equal size; the sizes.
QList<int> EvenRuns(int Count, int Parts)
{
    QList<int> sizes;
    for (int i = 0; i < Parts; ++i)
        sizes.append(Count / Parts + (i < Count % Parts ? 1 : 0));
    return sizes;
}

int CeilDiv(int Value, int Divisor)
{
    return (Value + Divisor - 1) / Divisor;
}

QString Extension(const QString& FileName)
{
    return QFileInfo(FileName).suffix().toUpper();
}

// ".NTX": one tag, a header page of 1024 bytes and an empty root page.
constexpr int NtxPage = 1024;

QList<TXBaseTag> ReadNtx(const QByteArray& Data, const QString& FileName)
{
    if (Data.size() < NtxPage)
        throw ECRVError(u"\"%1\" is not an index file."_s.arg(FileName));
    TXBaseTag tag;
    tag.KeyExpression = FixedText(Data, 22, 256);
    tag.Unique = Data.at(278) != 0;
    tag.Descending = Data.at(280) != 0;
    tag.Name = FixedText(Data, 538, 12);
    tag.KeyLength = Le16(Data, 14);
    if (tag.Name.isEmpty())
        tag.Name = QFileInfo(FileName).completeBaseName();
    return {tag};
}

// The header page, then the B-tree's pages, each written after its children. A page holds the
// offsets of its item slots behind its item count; an item is the offset of the page of smaller
// keys, the record and the key. Keys stand in the inner pages too, between their children; an
// inner page's slot behind its last item holds the page of the greatest keys.
QByteArray WriteNtx(const TXBaseTag& Tag, const QList<TIndexEntry>& Entries)
{
    QByteArray data(NtxPage, '\0');
    PutLe16(data, 0, 6);
    PutLe16(data, 2, 1);
    const int keySize = std::clamp(Tag.KeyLength, 1, 250);
    PutLe16(data, 12, keySize + 8);
    PutLe16(data, 14, keySize);
    const int maxItems = (NtxPage - 4) / (keySize + 10) - 1;
    PutLe16(data, 18, quint16(maxItems));
    PutLe16(data, 20, quint16(maxItems / 2));
    PutFixedText(data, 22, 255, Tag.KeyExpression);
    data[278] = Tag.Unique ? 1 : 0;
    data[280] = Tag.Descending ? 1 : 0;
    PutFixedText(data, 538, 11, Tag.Name.toUpper());
    const int itemsStart = 2 + (maxItems + 1) * 2;
    // Appends a page of the items and the offsets of the children (none in a leaf) before each and
    // behind the last.
    const auto addPage = [&](const QList<const TIndexEntry*>& Items, const QList<quint32>& Children) {
        QByteArray page(NtxPage, '\0');
        PutLe16(page, 0, quint16(Items.size()));
        for (int i = 0; i <= maxItems; ++i)
            PutLe16(page, 2 + 2 * i, quint16(itemsStart + i * (keySize + 8)));
        for (int i = 0; i <= Items.size(); ++i) {
            const int item = itemsStart + i * (keySize + 8);
            if (i < Children.size())
                PutLe32(page, item, Children[i]);
            if (i < Items.size()) {
                PutLe32(page, item + 4, Items[i]->Record);
                const QByteArray& key = Items[i]->Key;
                std::copy(key.begin(), key.begin() + std::min<int>(keySize, key.size()),
                          page.begin() + item + 8);
            }
        }
        const quint32 offset = quint32(data.size());
        data.append(page);
        return offset;
    };
    // The keys a tree of each height holds.
    QList<qint64> capacity = {maxItems};
    while (capacity.last() < Entries.size())
        capacity.append(maxItems + (maxItems + 1) * capacity.last());
    // Writes the tree of the given height over Count keys from First on; its root's offset. The
    // keys are shared out evenly among the fewest children that hold them.
    std::function<quint32(int, int, int)> addTree = [&](int First, int Count, int Height) -> quint32 {
        QList<const TIndexEntry*> items;
        QList<quint32> children;
        if (Height == 0) {
            for (int i = First; i < First + Count; ++i)
                items.append(&Entries[i]);
            return addPage(items, children);
        }
        const qint64 below = capacity[Height - 1];
        const int count = std::max(2, int((Count + 1 + below) / (below + 1)));
        int at = First;
        for (const int size : EvenRuns(Count - (count - 1), count)) {
            children.append(addTree(at, size, Height - 1));
            at += size;
            if (children.size() < count)
                items.append(&Entries[at++]);
        }
        return addPage(items, children);
    };
    const quint32 root = addTree(0, int(Entries.size()), int(capacity.size()) - 1);
    PutLe32(data, 4, root);
    PutLe32(data, 8, quint32(data.size()));
    return data;
}

// ".NDX": one tag, its key expression at 24 in a 512-byte header.
QList<TXBaseTag> ReadNdx(const QByteArray& Data, const QString& FileName)
{
    if (Data.size() < 512)
        throw ECRVError(u"\"%1\" is not an index file."_s.arg(FileName));
    TXBaseTag tag;
    tag.Name = QFileInfo(FileName).completeBaseName();
    tag.KeyExpression = FixedText(Data, 24, 488);
    tag.Unique = Data.at(23) != 0;
    return {tag};
}

// ".MDX": a header block, a tag table of 32-byte entries at 544 and one 512-byte header block
// per tag behind it.
constexpr int MdxBlock = 512;
constexpr int MdxTagTable = 544;
// The blocks of tag headers and pages: two 512-byte pages.
constexpr int MdxTagBlock = 2 * MdxBlock;
constexpr int MdxTagEntry = 32;
constexpr int MdxMaxTags = 47;
constexpr quint8 MdxDescending = 0x08;
constexpr quint8 MdxUnique = 0x40;

QList<TXBaseTag> ReadMdx(const QByteArray& Data, const QString& FileName)
{
    if (Data.size() < 2 * MdxBlock || Data.at(0) != 2)
        throw ECRVError(u"\"%1\" is not a multiple index file."_s.arg(FileName));
    QList<TXBaseTag> tags;
    const int count = Le16(Data, 28);
    for (int i = 0; i < count && i < MdxMaxTags; ++i) {
        const int entry = MdxTagTable + i * MdxTagEntry;
        const qint64 header = qint64(Le32(Data, entry)) * MdxBlock;
        if (header <= 0 || header + MdxBlock > Data.size())
            throw ECRVError(u"The index file \"%1\" is damaged."_s.arg(FileName));
        TXBaseTag tag;
        tag.Name = FixedText(Data, entry + 4, 11);
        const quint8 flags = quint8(Data.at(header + 8));
        tag.Descending = flags & MdxDescending;
        tag.Unique = flags & MdxUnique;
        tag.KeyExpression = FixedText(Data, header + 24, 220);
        tag.KeyType = Data.at(header + 9);
        tag.KeyLength = Le16(Data, int(header) + 12);
        tags.append(tag);
    }
    return tags;
}

QByteArray WriteMdx(QByteArray Data, const TXBaseTag& Tag, const QString& TableName,
                    const QList<TIndexEntry>& Entries)
{
    if (Data.isEmpty()) {
        // The header and the whole tag table come before the first tag.
        Data = QByteArray(MdxTagTable + MdxMaxTags * MdxTagEntry, '\0');
        Data[0] = 2;
        const QDate today = QDate::currentDate();
        Data[1] = char(today.year() - 1900);
        Data[2] = char(today.month());
        Data[3] = char(today.day());
        PutFixedText(Data, 4, 16, TableName.toUpper());
        PutLe16(Data, 20, 2);
        PutLe16(Data, 22, 2 * MdxBlock);
        Data[24] = 1; // the production index of its table
        Data[25] = MdxMaxTags;
        Data[26] = MdxTagEntry;
    } else {
        ReadMdx(Data, TableName); // refuses a file that is not one
    }
    int count = Le16(Data, 28);
    int slot = count;
    for (int i = 0; i < count; ++i)
        if (FixedText(Data, MdxTagTable + i * MdxTagEntry + 4, 11).compare(Tag.Name, Qt::CaseInsensitive) == 0)
            slot = i;
    if (slot >= MdxMaxTags)
        throw ECRVError(u"An index file holds at most %1 tags."_s.arg(MdxMaxTags));
    // A tag's header block and its B-tree's pages go to the end, the leaves first and each level
    // of inner pages behind the one below it; a replaced tag's blocks stay as unused space. A
    // page holds its key count, then items of a record (leaves) or a page of smaller keys (inner
    // pages) with the key, the greatest of that page in an inner one; an inner page's last
    // child, of the greatest keys, has no key and stands behind the items.
    const int header = int(Data.size());
    Data.append(QByteArray(MdxTagBlock, '\0'));
    // An item is a record number and the key, in whole 4-byte words.
    const int itemLength = (Tag.KeyLength + 4 + 3) / 4 * 4;
    const int maxKeys = (MdxTagBlock - 12) / itemLength;
    if (Tag.KeyLength < 1 || maxKeys < 1)
        throw ECRVError(u"A key of %1 bytes cannot be written to an index file."_s.arg(Tag.KeyLength));
    struct TPage
    {
        quint32 Block;
        const TIndexEntry* Greatest;
    };
    const auto addPage = [&](const QList<quint32>& Refs, const QList<const TIndexEntry*>& Keys) {
        QByteArray page(MdxTagBlock, '\0');
        PutLe32(page, 0, quint32(Keys.size()));
        for (int i = 0; i < Refs.size(); ++i) {
            const int item = 8 + i * itemLength;
            PutLe32(page, item, Refs[i]);
            if (i < Keys.size() && Keys[i])
                std::copy(Keys[i]->Key.begin(), Keys[i]->Key.end(), page.begin() + item + 4);
        }
        const quint32 block = quint32(Data.size() / MdxBlock);
        Data.append(page);
        return block;
    };
    QList<TPage> level;
    int at = 0;
    for (const int size : EvenRuns(int(Entries.size()), std::max(1, CeilDiv(int(Entries.size()), maxKeys)))) {
        QList<quint32> records;
        QList<const TIndexEntry*> keys;
        for (int i = at; i < at + size; ++i) {
            records.append(Entries[i].Record);
            keys.append(&Entries[i]);
        }
        level.append({addPage(records, keys), size > 0 ? keys.last() : nullptr});
        at += size;
    }
    while (level.size() > 1) {
        QList<TPage> above;
        int first = 0;
        for (const int size : EvenRuns(int(level.size()), CeilDiv(int(level.size()), maxKeys + 1))) {
            QList<quint32> children;
            QList<const TIndexEntry*> keys;
            for (int i = first; i < first + size; ++i) {
                children.append(level[i].Block);
                if (i + 1 < first + size)
                    keys.append(level[i].Greatest);
            }
            above.append({addPage(children, keys), level[first + size - 1].Greatest});
            first += size;
        }
        level = above;
    }
    const quint32 root = level.first().Block;
    if (slot == count)
        PutLe16(Data, 28, quint16(++count));
    const quint32 pages = quint32(Data.size() / MdxBlock);
    PutLe32(Data, 32, pages);
    PutLe32(Data, 36, pages); // the first free page
    PutLe32(Data, 40, 0);
    const int entry = MdxTagTable + slot * MdxTagEntry;
    std::fill(Data.begin() + entry, Data.begin() + entry + MdxTagEntry, '\0');
    PutLe32(Data, entry, quint32(header / MdxBlock));
    PutFixedText(Data, entry + 4, 10, Tag.Name.toUpper());
    Data[entry + 15] = 0x10;
    Data[entry + 20] = Tag.KeyType;
    Data[header + 8] = char((Tag.Descending ? MdxDescending : 0) | (Tag.Unique ? MdxUnique : 0));
    PutLe32(Data, header, root);
    PutLe32(Data, header + 4, pages);
    Data[header + 9] = Tag.KeyType;
    PutLe16(Data, header + 12, quint16(Tag.KeyLength));
    PutLe16(Data, header + 14, quint16(maxKeys));
    PutLe16(Data, header + 18, quint16(itemLength));
    Data[header + 23] = Tag.Unique ? 1 : 0;
    PutFixedText(Data, header + 24, 219, Tag.KeyExpression);
    return Data;
}

// ".CDX": a compound index. Its tag directory is a compact index whose keys are the tag names and
// whose record numbers are the offsets of the tags' headers; every header (1024 bytes, key
// expression at 512) is followed by its root node (512 bytes).
constexpr int CdxHeader = 1024;
constexpr int CdxNode = 512;
constexpr int CdxNameLength = 10;
constexpr quint8 CdxUnique = 0x01;
constexpr quint8 CdxCompact = 0x20;
constexpr quint8 CdxCompound = 0x40;

QByteArray EmptyCdxLeaf()
{
    QByteArray node(CdxNode, '\0');
    PutLe16(node, 0, 3); // root and leaf
    PutLe32(node, 4, 0xFFFFFFFF);
    PutLe32(node, 8, 0xFFFFFFFF);
    PutLe16(node, 12, CdxNode - 24);
    return node;
}

QByteArray CdxTagHeader(const TXBaseTag& Tag, int RootOffset)
{
    QByteArray header(CdxHeader, '\0');
    PutLe32(header, 0, quint32(RootOffset));
    PutLe32(header, 4, 0xFFFFFFFF);
    PutLe16(header, 12, quint16(Tag.KeyLength));
    header[14] = char(CdxCompact | (Tag.Unique ? CdxUnique : 0));
    header[15] = 1;
    PutLe16(header, 502, Tag.Descending ? 1 : 0);
    const QByteArray expression = Tag.KeyExpression.toLatin1().left(CdxNode - 1);
    PutLe16(header, 510, quint16(expression.size() + 1));
    std::copy(expression.begin(), expression.end(), header.begin() + CdxHeader - CdxNode);
    return header;
}

struct TCdxEntry
{
    QString Name;
    quint32 Offset;
};

// Entries of a compact leaf: fixed-size bit fields (record, duplicate count, trailing count) from
// the front, the keys' own bytes packed from the back.
QList<TCdxEntry> ReadCdxLeaf(const QByteArray& Data, int Node, int KeyLength)
{
    QList<TCdxEntry> entries;
    const int count = Le16(Data, Node + 2);
    const quint32 recordMask = Le32(Data, Node + 14);
    const int recordBits = quint8(Data.at(Node + 20));
    const int duplicateBits = quint8(Data.at(Node + 21));
    const quint8 duplicateMask = quint8(Data.at(Node + 18));
    const quint8 trailMask = quint8(Data.at(Node + 19));
    const int bytesPerEntry = quint8(Data.at(Node + 23));
    const int trailBits = quint8(Data.at(Node + 22));
    if (bytesPerEntry < 1 || bytesPerEntry > 8 || recordBits + duplicateBits + trailBits > 64 ||
        24 + count * bytesPerEntry > CdxNode || KeyLength < 1 || KeyLength > CdxNode)
        throw ECRVError(u"The tag directory of the index file is damaged."_s);
    int keyEnd = Node + CdxNode;
    QByteArray previous(KeyLength, ' ');
    for (int i = 0; i < count; ++i) {
        quint64 bits = 0;
        for (int b = bytesPerEntry - 1; b >= 0; --b)
            bits = (bits << 8) | quint8(Data.at(Node + 24 + i * bytesPerEntry + b));
        const quint32 record = quint32(bits) & recordMask;
        const int duplicates = int((bits >> recordBits) & duplicateMask);
        const int trailing = int((bits >> (recordBits + duplicateBits)) & trailMask);
        const int own = KeyLength - duplicates - trailing;
        if (own < 0 || keyEnd - own < Node + 24)
            throw ECRVError(u"The tag directory of the index file is damaged."_s);
        keyEnd -= own;
        QByteArray key = previous.left(duplicates) + Data.mid(keyEnd, own) + QByteArray(trailing, ' ');
        previous = key;
        entries.append({QString::fromLatin1(key).trimmed(), record});
    }
    return entries;
}

// The bits of a compact leaf's entry: the record's, and those of each of the two counts.
struct TCdxLeafBits
{
    int Record;
    int Count;
    int Bytes;
};

TCdxLeafBits CdxLeafBits(int KeyLength, quint32 LastRecord)
{
    int count = 1;
    while ((1 << count) <= KeyLength)
        ++count;
    int record = 1;
    while (record < 32 && (quint64(1) << record) <= LastRecord)
        ++record;
    const int bytes = std::max(3, CeilDiv(record + 2 * count, 8));
    return {std::min(32, bytes * 8 - 2 * count), count, bytes};
}

// The bytes a key of a compact leaf shares with the key before it (not counting that key's pad
// bytes at the end) and its own pad bytes at the end.
std::pair<int, int> CdxCounts(const QByteArray& Previous, int PreviousTrailing, const QByteArray& Key,
                              char Pad)
{
    const int length = int(Key.size());
    int duplicates = 0;
    while (duplicates < Previous.size() - PreviousTrailing && Previous.at(duplicates) == Key.at(duplicates))
        ++duplicates;
    int trailing = 0;
    while (trailing < length - duplicates && Key.at(length - 1 - trailing) == Pad)
        ++trailing;
    return {duplicates, trailing};
}

// A compact leaf of the keys (all of one length) and their records: bit fields of the record and
// the two counts from the front, the keys' own bytes from the back. Empty when they do not fit.
QByteArray CdxLeafNode(const QList<QByteArray>& Keys, const QList<quint32>& Records, char Pad,
                       const TCdxLeafBits& Bits)
{
    QByteArray node = EmptyCdxLeaf();
    PutLe32(node, 14, quint32((quint64(1) << Bits.Record) - 1));
    node[18] = char((1 << Bits.Count) - 1);
    node[19] = char((1 << Bits.Count) - 1);
    node[20] = char(Bits.Record);
    node[21] = char(Bits.Count);
    node[22] = char(Bits.Count);
    node[23] = char(Bits.Bytes);
    PutLe16(node, 2, quint16(Keys.size()));
    int keyEnd = CdxNode;
    QByteArray previous;
    int previousTrailing = 0;
    for (int i = 0; i < Keys.size(); ++i) {
        const QByteArray& key = Keys[i];
        const auto [duplicates, trailing] = CdxCounts(previous, previousTrailing, key, Pad);
        const QByteArray own = key.mid(duplicates, key.size() - duplicates - trailing);
        keyEnd -= int(own.size());
        if (keyEnd < 24 + (i + 1) * Bits.Bytes)
            return {};
        std::copy(own.begin(), own.end(), node.begin() + keyEnd);
        const quint64 bits = Records[i] | (quint64(duplicates) << Bits.Record) |
                             (quint64(trailing) << (Bits.Record + Bits.Count));
        for (int b = 0; b < Bits.Bytes; ++b)
            node[24 + i * Bits.Bytes + b] = char(bits >> (8 * b));
        previous = key;
        previousTrailing = trailing;
    }
    PutLe16(node, 12, quint16(keyEnd - 24 - Keys.size() * Bits.Bytes));
    return node;
}

// The tag directory: the names' offsets in 24 bits, 4 bits for each count.
QByteArray CdxLeaf(QList<TCdxEntry> Entries)
{
    std::sort(Entries.begin(), Entries.end(),
              [](const TCdxEntry& a, const TCdxEntry& b) { return a.Name < b.Name; });
    QList<QByteArray> names;
    QList<quint32> offsets;
    for (const TCdxEntry& entry : Entries) {
        names.append(entry.Name.toUpper().toLatin1().left(CdxNameLength).leftJustified(CdxNameLength, ' '));
        offsets.append(entry.Offset);
    }
    const QByteArray node = CdxLeafNode(names, offsets, ' ', {24, 4, 4});
    if (node.isEmpty())
        throw ECRVError(u"Too many tags for one index file."_s);
    return node;
}

// The tag's B-tree behind its header: compact leaves, then each level of inner nodes (entries of
// the greatest key of a child, its record and the child's offset, both big-endian) behind the one
// below it, the nodes of a level linked to their neighbours; the root's offset.
quint32 AddCdxTree(QByteArray& Data, const TXBaseTag& Tag, const QList<TIndexEntry>& Entries)
{
    if (Entries.isEmpty()) {
        Data.append(EmptyCdxLeaf());
        return quint32(Data.size() - CdxNode);
    }
    // Longer keys would leave an inner node room for one entry.
    constexpr int MaxKeyLength = 240;
    if (Tag.KeyLength < 1 || Tag.KeyLength > MaxKeyLength)
        throw ECRVError(u"A key of %1 bytes cannot be written to an index file."_s.arg(Tag.KeyLength));
    constexpr quint16 Root = 1, Leaf = 2;
    const char pad = Tag.KeyType == 'C' ? ' ' : '\0';
    quint32 lastRecord = 0;
    for (const TIndexEntry& entry : Entries)
        lastRecord = std::max(lastRecord, entry.Record);
    const TCdxLeafBits bits = CdxLeafBits(Tag.KeyLength, lastRecord);
    // The leaves take as many keys as fit.
    QList<std::pair<int, int>> runs;
    int first = 0, used = 0, previousTrailing = 0;
    for (int i = 0; i < Entries.size(); ++i) {
        const QByteArray& key = Entries[i].Key;
        auto [duplicates, trailing] =
            CdxCounts(i == first ? QByteArray() : Entries[i - 1].Key, previousTrailing, key, pad);
        if (i > first && used + bits.Bytes + key.size() - duplicates - trailing > CdxNode - 24) {
            runs.append({first, i - first});
            first = i;
            used = 0;
            std::tie(duplicates, trailing) = CdxCounts(QByteArray(), 0, key, pad);
        }
        used += bits.Bytes + int(key.size()) - duplicates - trailing;
        previousTrailing = trailing;
    }
    runs.append({first, int(Entries.size()) - first});
    struct TNode
    {
        QByteArray Data;
        const TIndexEntry* Greatest;
    };
    QList<TNode> level;
    for (const auto& [from, count] : runs) {
        QList<QByteArray> keys;
        QList<quint32> records;
        for (int i = from; i < from + count; ++i) {
            keys.append(Entries[i].Key);
            records.append(Entries[i].Record);
        }
        level.append({CdxLeafNode(keys, records, pad, bits), &Entries[from + count - 1]});
    }
    const auto addLevel = [&](QList<TNode>& Nodes, quint16 Attributes) {
        const quint32 base = quint32(Data.size());
        for (int i = 0; i < Nodes.size(); ++i) {
            QByteArray& node = Nodes[i].Data;
            PutLe16(node, 0, quint16(Attributes | (Nodes.size() == 1 ? Root : 0)));
            PutLe32(node, 4, i == 0 ? 0xFFFFFFFF : base + quint32(i - 1) * CdxNode);
            PutLe32(node, 8, i + 1 == Nodes.size() ? 0xFFFFFFFF : base + quint32(i + 1) * CdxNode);
            Data.append(node);
        }
        return base;
    };
    quint32 base = addLevel(level, Leaf);
    const int maxEntries = (CdxNode - 12) / (Tag.KeyLength + 8);
    while (level.size() > 1) {
        QList<TNode> above;
        int child = 0;
        for (const int size : EvenRuns(int(level.size()), CeilDiv(int(level.size()), maxEntries))) {
            QByteArray node(CdxNode, '\0');
            PutLe16(node, 2, quint16(size));
            for (int i = 0; i < size; ++i, ++child) {
                const int entry = 12 + i * (Tag.KeyLength + 8);
                const TIndexEntry* greatest = level[child].Greatest;
                std::copy(greatest->Key.begin(), greatest->Key.end(), node.begin() + entry);
                PutBe32(node, entry + Tag.KeyLength, greatest->Record);
                PutBe32(node, entry + Tag.KeyLength + 4, base + quint32(child) * CdxNode);
            }
            above.append({node, level[child - 1].Greatest});
        }
        level = above;
        base = addLevel(level, 0);
    }
    return base;
}

QList<TXBaseTag> ReadCdx(const QByteArray& Data, const QString& FileName)
{
    if (Data.size() < CdxHeader + CdxNode || !(quint8(Data.at(14)) & CdxCompound))
        throw ECRVError(u"\"%1\" is not a compound index file."_s.arg(FileName));
    const qint64 root = Le32(Data, 0);
    if (root <= 0 || root + CdxNode > Data.size() || !(Le16(Data, int(root)) & 2))
        throw ECRVError(u"The tag directory of \"%1\" cannot be read."_s.arg(FileName));
    QList<TXBaseTag> tags;
    for (const TCdxEntry& entry : ReadCdxLeaf(Data, int(root), Le16(Data, 12))) {
        const qint64 header = entry.Offset;
        if (header <= 0 || header + CdxHeader > Data.size())
            throw ECRVError(u"The index file \"%1\" is damaged."_s.arg(FileName));
        TXBaseTag tag;
        tag.Name = entry.Name;
        tag.Unique = quint8(Data.at(header + 14)) & CdxUnique;
        tag.Descending = Le16(Data, header + 502) == 1;
        tag.KeyLength = Le16(Data, int(header) + 12);
        const int length = Le16(Data, header + 510);
        tag.KeyExpression = FixedText(Data, header + CdxHeader - CdxNode, std::max(0, length));
        tags.append(tag);
    }
    return tags;
}

QByteArray WriteCdx(QByteArray Data, const TXBaseTag& Tag, const QList<TIndexEntry>& Entries)
{
    QList<TCdxEntry> entries;
    if (Data.isEmpty()) {
        TXBaseTag directory;
        directory.KeyLength = CdxNameLength;
        Data = CdxTagHeader(directory, CdxHeader);
        Data[14] = char(CdxCompact | CdxCompound | CdxUnique);
        Data.append(EmptyCdxLeaf());
    } else {
        ReadCdx(Data, QString()); // refuses a file that is not one
        entries = ReadCdxLeaf(Data, int(Le32(Data, 0)), Le16(Data, 12));
    }
    const auto existing = std::find_if(entries.begin(), entries.end(), [&](const TCdxEntry& e) {
        return e.Name.compare(Tag.Name.left(CdxNameLength), Qt::CaseInsensitive) == 0;
    });
    const int header = int(Data.size());
    Data.append(CdxTagHeader(Tag, 0));
    PutLe32(Data, header, AddCdxTree(Data, Tag, Entries));
    if (existing != entries.end())
        existing->Offset = quint32(header); // the old header stays as unused space
    else
        entries.append({Tag.Name.toUpper().left(CdxNameLength), quint32(header)});
    const QByteArray leaf = CdxLeaf(entries);
    const int root = int(Le32(Data, 0));
    std::copy(leaf.begin(), leaf.end(), Data.begin() + root);
    return Data;
}

// FoxPro keeps integers, currency, date-times and doubles in binary; the rest is text, without
// the blanks around it (but those in front of a character field's text when AsStored).
QString ValueText(const TDbfField& Field, const char* Data, bool FoxPro, bool AsStored)
{
    if (FoxPro) {
        if (Field.Type == 'I' && Field.Length == 4)
            return QString::number(qFromLittleEndian<qint32>(Data));
        if (Field.Type == 'Y' && Field.Length == 8) {
            const qint64 units = qFromLittleEndian<qint64>(Data);
            // Four decimals, without the zeros at the end.
            QString text = QString::number(std::abs(units / 10000)) + u'.' +
                           QString::number(std::abs(units % 10000)).rightJustified(4, u'0');
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
            return (units < 0 ? u"-"_s : QString()) + text;
        }
        if (Field.Type == 'B' && Field.Length == 8)
            return QString::number(qFromLittleEndian<double>(Data), 'g', 17);
        // Visual FoxPro's memo references are binary block numbers, 0 for none.
        if (Field.Type == 'M' && Field.Length == 4) {
            const quint32 block = qFromLittleEndian<quint32>(Data);
            return block == 0 ? QString() : QString::number(block);
        }
        if (Field.Type == 'T' && Field.Length == 8) {
            const qint32 day = qFromLittleEndian<qint32>(Data);
            const qint32 milliseconds = qFromLittleEndian<qint32>(Data + 4);
            if (day <= 0 || milliseconds < 0 || milliseconds >= 86400000)
                return QString();
            const QDate date = QDate::fromJulianDay(day);
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(milliseconds))
                .toString(u"yyyy-MM-ddThh:mm:ss"_s);
        }
    }
    QString text = QString::fromLatin1(Data, Field.Length);
    if (!AsStored || Field.Type != 'C')
        return text.trimmed();
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

int DbfFieldTypeCode(const TDbfField& Field)
{
    switch (Field.Type) {
    case 'C': return 1;
    // Numbers are exact: a NUMBER(10,2) column stays one.
    case 'N': return Field.Length > 9 ? 25 : 3;
    case 'I': return 3;
    case 'F':
    case 'B': return 6;
    case 'Y': return 7;
    case 'L': return 5;
    case 'D': return 9;
    case 'T': return 11;
    case 'M': return 16;
    case 'G': return 17;
    case 'P': return 15;
    default: return 0;
    }
}

TDbfTable ReadDbfTable(const QString& FileName, bool WithRecords, bool AsStored)
{
    QByteArray data;
    if (WithRecords) {
        data = ReadFile(FileName);
    } else {
        // The header says how long it is; the records stay on disk.
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ECRVError(u"File \"%1\" cannot be read: %2"_s.arg(FileName, file.errorString()));
        data = file.read(DbfHeaderSize);
        if (data.size() == DbfHeaderSize)
            data += file.read(qMax(0, int(Le16(data, 8)) - DbfHeaderSize));
    }
    if (data.size() < DbfHeaderSize + 1)
        throw ECRVError(u"\"%1\" is not a table file."_s.arg(FileName));
    const quint8 version = quint8(data.at(0));
    const quint32 recordCount = Le32(data, 4);
    const int headerLength = Le16(data, 8);
    const int recordLength = Le16(data, 10);
    if (headerLength < DbfHeaderSize + 1 || headerLength > data.size() || recordLength < 1)
        throw ECRVError(u"\"%1\" is not a table file."_s.arg(FileName));
    const bool foxPro = IsFoxProVersion(version);
    TDbfTable table;
    table.RecordCount = int(std::min<quint32>(recordCount, std::numeric_limits<int>::max()));
    // Where each field of the table starts in a record.
    QList<int> positions;
    int offset = 1;
    for (int at = DbfHeaderSize; at + DbfFieldSize <= headerLength && data.at(at) != '\r'; at += DbfFieldSize) {
        TDbfField field;
        field.Name = FixedText(data, at, 11);
        field.Type = char(QChar::fromLatin1(data.at(at + 11)).toUpper().toLatin1());
        field.Length = quint8(data.at(at + 16));
        field.Decimals = quint8(data.at(at + 17));
        // Long character fields keep their 16-bit length in the length and decimal bytes.
        if (field.Type == 'C') {
            field.Length = Le16(data, at + 16);
            field.Decimals = 0;
        }
        // Only the later FoxPro tables flag the fields that take a null.
        field.Required = foxPro && version != 0xF5 && !(quint8(data.at(at + 18)) & 0x02);
        // Visual FoxPro's hidden system fields (_NullFlags) take room in the record but are no column.
        const bool system = foxPro && version != 0xF5 && (quint8(data.at(at + 18)) & 0x01);
        if (!system) {
            table.Fields.append(field);
            positions.append(offset);
        }
        offset += field.Length;
    }
    if (offset > recordLength)
        throw ECRVError(u"The fields of \"%1\" do not fit its records."_s.arg(FileName));
    if (WithRecords) {
        // No more records than the file holds, whatever the header counts.
        const qint64 stored = (data.size() - headerLength) / recordLength;
        table.Records.reserve(qsizetype(std::min<qint64>(recordCount, stored)));
        table.RecordNumbers.reserve(table.Records.capacity());
    }
    for (quint32 r = 0; WithRecords && r < recordCount; ++r) {
        const qint64 start = qint64(headerLength) + qint64(r) * recordLength;
        if (start + recordLength > data.size())
            break;
        if (data.at(start) == '*' && !AsStored)
            continue;
        QStringList values;
        values.reserve(table.Fields.size());
        for (int i = 0; i < table.Fields.size(); ++i)
            values.append(
                ValueText(table.Fields[i], data.constData() + start + positions[i], foxPro, AsStored));
        table.Records.append(values);
        table.RecordNumbers.append(int(r) + 1);
    }
    return table;
}

void WriteDbfTable(const QString& FileName, const TDbfTable& Table, TXBaseDialect Dialect)
{
    const bool memo = HasMemo(Table);
    // Date-times exist in Visual FoxPro tables only: such a table takes that form, its memo
    // references binary and its nullable fields flagged in the hidden _NullFlags field.
    const bool visual =
        Dialect == TXBaseDialect::FoxPro && std::any_of(Table.Fields.begin(), Table.Fields.end(),
                                                        [](const TDbfField& f) { return f.Type == 'T'; });
    quint8 version = memo ? 0x83 : 0x03;
    if (visual)
        version = 0x30;
    else if (Dialect == TXBaseDialect::FoxPro)
        version = memo ? 0xF5 : 0x03;
    else if (Dialect == TXBaseDialect::dBase && memo)
        version = 0x8B;
    QList<TDbfField> fields = Table.Fields;
    // The bit of each nullable field in _NullFlags, -1 for the others.
    QList<int> nullBits(fields.size(), -1);
    int nullable = 0;
    int recordLength = 1;
    for (int i = 0; i < fields.size(); ++i) {
        TDbfField& field = fields[i];
        if (field.Name.isEmpty() || field.Name.size() > 10 || QString::fromLatin1(field.Name.toLatin1()) != field.Name)
            throw ECRVError(u"Field name \"%1\" cannot be written: names are 1 to 10 characters."_s.arg(field.Name));
        if (!QByteArrayView(visual ? "CNFLDMT" : "CNFLDM").contains(field.Type))
            throw ECRVError(u"Field \"%1\" has a type that cannot be written."_s.arg(field.Name));
        if (visual) {
            if (field.Type == 'T')
                field.Length = 8;
            else if (field.Type == 'M')
                field.Length = 4;
            if (!field.Required)
                nullBits[i] = nullable++;
        }
        const int maxLength = field.Type == 'C' ? 65535 : 255;
        if (field.Length < 1 || field.Length > maxLength)
            throw ECRVError(u"Field \"%1\" cannot have the length %2."_s.arg(field.Name).arg(field.Length));
        recordLength += field.Length;
    }
    constexpr quint8 SystemField = 0x01, NullableField = 0x02, BinaryField = 0x04;
    QList<quint8> flags(fields.size(), 0);
    for (int i = 0; i < fields.size(); ++i)
        if (nullBits[i] >= 0)
            flags[i] = NullableField;
    if (nullable > 0) {
        fields.append({u"_NullFlags"_s, '0', (nullable + 7) / 8, 0, true});
        flags.append(SystemField | BinaryField);
        recordLength += fields.last().Length;
    }
    if (recordLength > 65535)
        throw ECRVError(u"The records of \"%1\" are too long."_s.arg(FileName));
    const int headerLength =
        DbfHeaderSize + int(fields.size()) * DbfFieldSize + 1 + (version == 0x30 ? FoxProBacklinkSize : 0);
    QByteArray data(headerLength, '\0');
    data[0] = char(version);
    const QDate today = QDate::currentDate();
    data[1] = char(today.year() - 1900);
    data[2] = char(today.month());
    data[3] = char(today.day());
    PutLe32(data, 4, quint32(Table.Records.size()));
    PutLe16(data, 8, quint16(headerLength));
    PutLe16(data, 10, quint16(recordLength));
    if (visual && memo)
        data[28] = char(0x02);
    int at = DbfHeaderSize;
    int displacement = 1;
    for (int i = 0; i < fields.size(); ++i) {
        const TDbfField& field = fields[i];
        PutFixedText(data, at, 10, field.Name.toUpper());
        data[at + 11] = field.Type;
        PutLe32(data, at + 12, quint32(displacement));
        if (field.Type == 'C') {
            PutLe16(data, at + 16, quint16(field.Length));
        } else {
            data[at + 16] = char(field.Length);
            data[at + 17] = char(field.Decimals);
        }
        data[at + 18] = char(flags[i]);
        displacement += field.Length;
        at += DbfFieldSize;
    }
    data[at] = '\r';
    for (const QStringList& record : Table.Records) {
        QByteArray row(recordLength, ' ');
        QByteArray nulls(nullable > 0 ? fields.last().Length : 0, '\0');
        int position = 1;
        for (int i = 0; i < Table.Fields.size(); ++i) {
            const TDbfField& field = fields[i];
            const QString text = i < record.size() ? record[i] : QString();
            if (nullBits[i] >= 0 && text.isEmpty())
                nulls[nullBits[i] / 8] = char(nulls[nullBits[i] / 8] | (1 << (nullBits[i] % 8)));
            QByteArray cell;
            if (visual && (field.Type == 'T' || field.Type == 'M')) {
                cell = QByteArray(field.Length, '\0');
                if (field.Type == 'T' && !text.isEmpty()) {
                    const QDateTime value = QDateTime::fromString(text, Qt::ISODate);
                    if (!value.isValid())
                        throw ECRVError(
                            u"The value \"%1\" of field \"%2\" is no date and time."_s.arg(text, field.Name));
                    PutLe32(cell, 0, quint32(value.date().toJulianDay()));
                    PutLe32(cell, 4, quint32(value.time().msecsSinceStartOfDay()));
                } else if (field.Type == 'M' && !text.isEmpty()) {
                    PutLe32(cell, 0, text.toUInt());
                }
            } else {
                const QByteArray value = text.toLatin1();
                if (value.size() > field.Length)
                    throw ECRVError(u"The value \"%1\" does not fit field \"%2\"."_s.arg(text, field.Name));
                // Numbers stand right-aligned, everything else left-aligned.
                cell = field.Type == 'N' || field.Type == 'F' ? value.rightJustified(field.Length, ' ')
                                                              : value.leftJustified(field.Length, ' ');
            }
            std::copy(cell.begin(), cell.end(), row.begin() + position);
            position += field.Length;
        }
        std::copy(nulls.begin(), nulls.end(), row.begin() + position);
        data.append(row);
    }
    data.append('\x1A');
    WriteFile(FileName, data);
    if (memo) {
        QByteArray memoData(512, '\0');
        if (Dialect == TXBaseDialect::FoxPro) {
            PutBe32(memoData, 0, 8); // next free block with blocks of 64 bytes
            PutBe16(memoData, 6, 64);
        } else {
            PutLe32(memoData, 0, 1);
            if (Dialect == TXBaseDialect::dBase)
                PutLe16(memoData, 20, 512);
        }
        WriteFile(MemoFileName(FileName, Dialect), memoData);
    }
}

QList<TXBaseTag> ReadIndexTags(const QString& FileName)
{
    const QByteArray data = ReadFile(FileName);
    const QString extension = Extension(FileName);
    if (extension == u"NTX"_s)
        return ReadNtx(data, FileName);
    if (extension == u"NDX"_s)
        return ReadNdx(data, FileName);
    if (extension == u"MDX"_s)
        return ReadMdx(data, FileName);
    if (extension == u"CDX"_s)
        return ReadCdx(data, FileName);
    throw ECRVError(u"\"%1\" is not an index file of a known kind."_s.arg(FileName));
}

void WriteIndexTag(const QString& FileName, const TXBaseTag& Tag, const QList<TXBaseKey>& Keys)
{
    const QString extension = Extension(FileName);
    const QByteArray existing = QFileInfo::exists(FileName) ? ReadFile(FileName) : QByteArray();
    if (extension == u"NTX"_s)
        WriteFile(FileName, WriteNtx(Tag, SortedEntries(Tag, Keys, TIndexKind::Ntx)));
    else if (extension == u"MDX"_s)
        WriteFile(FileName, WriteMdx(existing, Tag, QFileInfo(FileName).completeBaseName(),
                                     SortedEntries(Tag, Keys, TIndexKind::Mdx)));
    else if (extension == u"CDX"_s)
        WriteFile(FileName, WriteCdx(existing, Tag, SortedEntries(Tag, Keys, TIndexKind::Cdx)));
    else
        throw ECRVError(u"\"%1\" is not an index file of a known kind."_s.arg(FileName));
}

void SetProductionIndexFlag(const QString& TableFileName)
{
    constexpr int FlagsOffset = 28;
    QFile file(TableFileName);
    if (!file.open(QIODevice::ReadWrite) || file.size() < DbfHeaderSize || !file.seek(FlagsOffset))
        throw ECRVError(u"File \"%1\" cannot be written: %2"_s.arg(TableFileName, file.errorString()));
    char flags = 0;
    if (!file.getChar(&flags) || !file.seek(FlagsOffset) || !file.putChar(char(flags | 0x01)))
        throw ECRVError(u"File \"%1\" cannot be written: %2"_s.arg(TableFileName, file.errorString()));
}
