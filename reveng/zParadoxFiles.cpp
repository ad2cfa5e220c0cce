#include "reveng/zParadoxFiles.h"

#include "reveng/zFencedRead.h"

#include "foundation/zCodePage.h"
#include "foundation/zDeferredLibrary.h"
#include "foundation/zErrors.h"

#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// A structure as the fenced reader gives it back.
QDataStream& operator<<(QDataStream& Stream, const TParadoxTable& Table);
QDataStream& operator>>(QDataStream& Stream, TParadoxTable& Table);

namespace {

// The serial day number of 0000-12-31 in pxlib's calendar: a stored date counts from there.
constexpr long SdnOffset = 1721425;
constexpr double MillisecondsADay = 86400000.0;
// Past the year 9999.
constexpr double MaxStampMilliseconds = 3660000.0 * MillisecondsADay;

struct TPxType
{
    TdBasePxFieldType Type;
    char PxType;
    int FixedLength; // 0: the length comes from the units
};

constexpr TPxType PxTypes[] = {
    {pxAlpha, pxfAlpha, 0},        {pxDate, pxfDate, 4},          {pxShort, pxfShort, 2},
    {pxLongInteger, pxfLong, 4},   {pxMoney, pxfCurrency, 8},     {pxNumber, pxfNumber, 8},
    {pxLogical, pxfLogical, 1},    {pxMemo, pxfMemoBLOb, 0},      {pxBinary, pxfBLOb, 0},
    {pxFormattedMemo, pxfFmtMemoBLOb, 0}, {pxOLE, pxfOLE, 0},     {pxGraphic, pxfGraphic, 0},
    {pxTime, pxfTime, 4},          {pxTimestamp, pxfTimestamp, 8}, {pxAutoincrement, pxfAutoInc, 4},
    {pxBCD, pxfBCD, 17},           {pxBytes, pxfBytes, 0}};

bool IsBlob(TdBasePxFieldType Type)
{
    return Type == pxMemo || Type == pxBinary || Type == pxFormattedMemo || Type == pxOLE || Type == pxGraphic;
}

// The part of a BLOB kept in the record holds a 10-byte reference besides its data.
constexpr int BlobReference = 10;

const TPxType* ByType(TdBasePxFieldType Type)
{
    for (const TPxType& entry : PxTypes)
        if (entry.Type == Type)
            return &entry;
    return nullptr;
}

const TPxType* ByPxType(char PxType)
{
    for (const TPxType& entry : PxTypes)
        if (entry.PxType == PxType)
            return &entry;
    return nullptr;
}

// The functions of pxlib, loaded (and the library started) with the first Paradox table.
// clang-format off
#define PX_FUNCTIONS(F) \
    F(PX_boot) F(PX_new2) F(PX_delete) F(PX_open_fp) F(PX_create_file) F(PX_close) \
    F(PX_set_parameter) F(PX_set_value) F(PX_set_tablename) F(PX_get_num_fields) F(PX_get_field) \
    F(PX_get_num_records) F(PX_get_recordsize) F(PX_get_record) F(PX_get_data_alpha) \
    F(PX_get_data_double) F(PX_get_data_short) F(PX_get_data_long) F(PX_get_data_byte) \
    F(PX_insert_record) F(PX_put_recordn) F(PX_write_primary_index) F(PX_SdnToGregorian) \
    F(PX_GregorianToSdn)
// clang-format on
DEFERRED_CALLS(TPxCalls, PX_FUNCTIONS);

const TPxCalls& Px()
{
    static const TPxCalls& calls = []() -> const TPxCalls& {
        const TPxCalls& c = DeferredCalls<TPxCalls>(TARVIK_PXLIB_LIBRARY);
        c.PX_boot();
        return c;
    }();
    return calls;
}

struct TErrors
{
    QString Last;
};

QString Damaged(const QString& FileName, const QString& Reason)
{
    return u"Table \"%1\" is not a Paradox table that can be read: %2."_s.arg(FileName, Reason);
}

// The table file as pxlib reads it. pxlib follows the block numbers a file gives without
// checking them: a chain of blocks that leads out of the file has it read stale data, and one
// that leads back into itself has it loop for ever. A seek out of the file fails, and so does,
// while the table opens, a seek to a place already sought more often than a sound table needs
// (it visits each data block once); pxlib then gives up at once.
class TPxInput
{
public:
    explicit TPxInput(const QString& FileName) : m_File(FileName)
    {
        if (!m_File.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw ECRVError(u"Table \"%1\" cannot be opened: %2."_s.arg(FileName, m_File.errorString()));
        m_Size = m_File.size();
        // Read from memory: pxlib seeks before nearly every read. A small file is read whole,
        // which costs less than mapping it and giving the mapping back; a larger one is mapped.
        if (m_Size > 0 && m_Size <= WholeReadLimit) {
            m_Whole = m_File.readAll();
            if (m_Whole.size() == m_Size)
                m_Map = reinterpret_cast<const uchar*>(m_Whole.constData());
        } else if (m_Size > 0) {
            m_Map = m_File.map(0, m_Size);
        }
        // The C library passes every seek on a stream of this kind to Seek, buffered or not. Its
        // buffer is the smallest block, so that one place it seeks to holds at most one block head.
        m_Stream = fopencookie(this, "r", {&TPxInput::Read, nullptr, &TPxInput::Seek, nullptr});
        if (!m_Stream)
            throw ECRVError(u"Out of memory."_s);
        setvbuf(m_Stream, nullptr, _IOFBF, BufferSize);
    }
    ~TPxInput() { std::fclose(m_Stream); }
    TPxInput(const TPxInput&) = delete;
    TPxInput& operator=(const TPxInput&) = delete;

    FILE* Stream() const { return m_Stream; }
    void Opened()
    {
        m_Opening = false;
        m_Visits.clear();
    }
    // Why a seek failed; empty when none did.
    const QString& Refusal() const { return m_Refusal; }

private:
    static constexpr int VisitsWhileOpening = 16;
    static constexpr size_t BufferSize = 1024;
    static constexpr qint64 WholeReadLimit = 64 * 1024;

    static ssize_t Read(void* Cookie, char* Buffer, size_t Size)
    {
        auto* self = static_cast<TPxInput*>(Cookie);
        if (self->m_Map) {
            const qint64 size = std::min(qint64(Size), self->m_Size - self->m_Position);
            std::memcpy(Buffer, self->m_Map + self->m_Position, size_t(size));
            self->m_Position += size;
            return ssize_t(size);
        }
        if (self->m_File.pos() != self->m_Position && !self->m_File.seek(self->m_Position))
            return -1;
        const qint64 got = self->m_File.read(Buffer, qint64(Size));
        if (got > 0)
            self->m_Position += got;
        return ssize_t(got);
    }

    static int Seek(void* Cookie, off64_t* Offset, int Whence)
    {
        auto* self = static_cast<TPxInput*>(Cookie);
        // Asking where it stands, which the C library does for every read, is no visit.
        if (Whence == SEEK_CUR && *Offset == 0) {
            *Offset = self->m_Position;
            return 0;
        }
        const qint64 target = Whence == SEEK_SET   ? *Offset
                              : Whence == SEEK_CUR ? self->m_Position + *Offset
                                                   : self->m_Size + *Offset;
        if (target < 0 || target > self->m_Size) {
            self->m_Refusal = u"its data blocks lead past the end of the file"_s;
            return -1;
        }
        if (self->m_Opening && ++self->m_Visits[target] > VisitsWhileOpening) {
            self->m_Refusal = u"its data blocks lead round in a circle"_s;
            return -1;
        }
        self->m_Position = target;
        *Offset = target;
        return 0;
    }

    QFile m_File;
    qint64 m_Size = 0;
    QByteArray m_Whole;
    const uchar* m_Map = nullptr;
    FILE* m_Stream = nullptr;
    qint64 m_Position = 0;
    bool m_Opening = true;
    QHash<qint64, int> m_Visits;
    QString m_Refusal;
};

void ErrorHandler(pxdoc_t*, int Type, const char* Message, void* Data)
{
    if (Type != PX_Warning && Data)
        static_cast<TErrors*>(Data)->Last = QString::fromUtf8(Message);
}

// pxlib prints some warnings to stderr itself (a header record count that its blocks do not
// add up to, for one) rather than giving them to the error handler. While a table is read,
// stderr is a stream that gives each of their lines to the handler as a warning. A read runs
// alone in a process of its own (or in a fuzz target), so no other thread writes to stderr then.
class TLibraryMessages
{
public:
    explicit TLibraryMessages(TErrors* Errors) : m_Errors(Errors)
    {
        m_Stream = fopencookie(this, "w", {nullptr, &TLibraryMessages::Write, nullptr, nullptr});
        if (!m_Stream)
            return;
        setvbuf(m_Stream, nullptr, _IOLBF, 256);
        m_Saved = stderr;
        stderr = m_Stream;
    }
    ~TLibraryMessages()
    {
        if (!m_Stream)
            return;
        stderr = m_Saved;
        std::fclose(m_Stream);
        if (!m_Line.isEmpty())
            Deliver();
    }
    TLibraryMessages(const TLibraryMessages&) = delete;
    TLibraryMessages& operator=(const TLibraryMessages&) = delete;

private:
    static ssize_t Write(void* Cookie, const char* Data, size_t Size)
    {
        auto* self = static_cast<TLibraryMessages*>(Cookie);
        for (size_t i = 0; i < Size; ++i) {
            if (Data[i] == '\n')
                self->Deliver();
            else
                self->m_Line.append(Data[i]);
        }
        return ssize_t(Size);
    }
    void Deliver()
    {
        ErrorHandler(nullptr, PX_Warning, m_Line.constData(), m_Errors);
        m_Line.clear();
    }

    TErrors* m_Errors;
    FILE* m_Stream = nullptr;
    FILE* m_Saved = nullptr;
    QByteArray m_Line;
};

// One pxlib document, closed and freed with its owner.
class TPxDocument
{
public:
    TPxDocument()
    {
        m_Doc = Px().PX_new2(ErrorHandler, nullptr, nullptr, nullptr);
        if (!m_Doc)
            throw ECRVError(u"Out of memory."_s);
        m_Doc->errorhandler_user_data = &m_Errors;
    }
    ~TPxDocument()
    {
        if (m_Open)
            Px().PX_close(m_Doc);
        Px().PX_delete(m_Doc);
    }
    TPxDocument(const TPxDocument&) = delete;
    TPxDocument& operator=(const TPxDocument&) = delete;

    void Open(const QString& FileName)
    {
        if (!QFileInfo(FileName).isFile())
            throw ECRVError(u"Table \"%1\" does not exist."_s.arg(FileName));
        m_Input = std::make_unique<TPxInput>(FileName);
        m_Messages = std::make_unique<TLibraryMessages>(&m_Errors);
        if (Px().PX_open_fp(m_Doc, m_Input->Stream()) < 0) {
            // A failed open has freed the block index it began but left it in the document,
            // where closing would free it again.
            m_Doc->px_indexdata = nullptr;
            m_Doc->px_indexdatalen = 0;
            if (!m_Input->Refusal().isEmpty())
                throw ECRVError(Damaged(FileName, m_Input->Refusal()));
            Fail(u"Table \"%1\" cannot be read"_s.arg(FileName));
        }
        m_Input->Opened();
        m_Open = true;
    }
    // Why reading the opened table stopped short, when it was the file's blocks.
    QString Refusal() const { return m_Input ? m_Input->Refusal() : QString(); }

    void Create(const QString& FileName, const QString& TableName, const QList<TParadoxField>& Fields,
                int KeyFieldCount, int FileType)
    {
        std::vector<QByteArray> names;
        pxfield_t* fields = static_cast<pxfield_t*>(m_Doc->malloc(m_Doc, sizeof(pxfield_t) * std::max<size_t>(1, Fields.size()), "fields"));
        for (int i = 0; i < Fields.size(); ++i) {
            const TParadoxField& field = Fields[i];
            const TPxType* type = ByType(field.Type);
            if (!type)
                throw ECRVError(u"Field \"%1\" has a type that Paradox tables cannot hold."_s.arg(field.Name));
            const QByteArray name = field.Name.toLatin1();
            if (name.isEmpty() || name.size() > 25)
                throw ECRVError(u"Field name \"%1\" cannot be written: names are 1 to 25 characters."_s.arg(field.Name));
            fields[i].px_fname = static_cast<char*>(m_Doc->malloc(m_Doc, size_t(name.size() + 1), "name"));
            std::memcpy(fields[i].px_fname, name.constData(), size_t(name.size() + 1));
            fields[i].px_ftype = type->PxType;
            fields[i].px_flen = type->FixedLength ? type->FixedLength
                                                  : (IsBlob(field.Type) ? field.Units1 + BlobReference : field.Units1);
            fields[i].px_fdc = field.Type == pxBCD ? field.Units2 : 0;
            if (fields[i].px_flen < 1 || fields[i].px_flen > 255)
                throw ECRVError(u"Field \"%1\" cannot have the size %2."_s.arg(field.Name).arg(field.Units1));
        }
        // pxlib takes the field array over.
        if (Px().PX_create_file(m_Doc, fields, int(Fields.size()), QFile::encodeName(FileName).constData(),
                                FileType) < 0)
            Fail(u"Table \"%1\" cannot be created"_s.arg(FileName));
        m_Open = true;
        // Texts come in the table's code page (MakeValue) and are written as they are.
        Px().PX_set_value(m_Doc, "codepage", 1252);
        Px().PX_set_value(m_Doc, "numprimkeys", float(KeyFieldCount));
        Px().PX_set_tablename(m_Doc, TableName.toLatin1().constData());
    }

    [[noreturn]] void Fail(const QString& What) const
    {
        throw ECRVError(What + (m_Errors.Last.isEmpty() ? u"."_s : u": "_s + m_Errors.Last));
    }

    pxdoc_t* operator->() const { return m_Doc; }
    pxdoc_t* Get() const { return m_Doc; }
    void Close()
    {
        if (m_Open)
            Px().PX_close(m_Doc);
        m_Open = false;
    }

private:
    // Outlives the document, which reads from it until it is closed.
    std::unique_ptr<TPxInput> m_Input;
    pxdoc_t* m_Doc = nullptr;
    TErrors m_Errors;
    bool m_Open = false;
    // Goes first, while the errors it reports to are still there.
    std::unique_ptr<TLibraryMessages> m_Messages;
};

int LevelOf(int FileVersion)
{
    if (FileVersion >= 70)
        return 7;
    if (FileVersion >= 50)
        return 5;
    if (FileVersion >= 40)
        return 4;
    return 3;
}

// BCD values take 17 bytes: the first holds the sign (bit 7 set: not negative) and the number of
// decimals (bits 0 to 5), the other 16 hold 32 digits, one a half byte, the decimals last. A
// negative value has every byte inverted; all zeros is null. pxlib reads and writes them wrongly.
constexpr int BcdSize = 17;
constexpr int BcdDigits = 32;

bool IsZeros(const char* Data, int Size)
{
    return std::all_of(Data, Data + Size, [](char c) { return c == 0; });
}

// Empty for null, and for bytes that are no BCD value.
QString BcdText(const char* Data)
{
    if (IsZeros(Data, BcdSize))
        return QString();
    uchar bytes[BcdSize];
    const bool negative = !(uchar(Data[0]) & 0x80);
    for (int i = 0; i < BcdSize; ++i)
        bytes[i] = negative ? uchar(~Data[i]) : uchar(Data[i]);
    const int decimals = bytes[0] & 0x3F;
    if (decimals > BcdDigits)
        return QString();
    QString digits;
    for (int i = 0; i < BcdDigits; ++i) {
        const int digit = i % 2 ? bytes[1 + i / 2] & 0x0F : bytes[1 + i / 2] >> 4;
        if (digit > 9)
            return QString();
        digits.append(QChar(u'0' + digit));
    }
    QString whole = digits.left(BcdDigits - decimals);
    QString fraction = digits.mid(BcdDigits - decimals);
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = u"0"_s;
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const bool zero = whole == u"0"_s && fraction.isEmpty();
    return (negative && !zero ? u"-"_s : QString()) + whole +
           (fraction.isEmpty() ? QString() : u'.' + fraction);
}

// The bytes of a decimal text with the field's decimals, rounded half away from zero; false
// for a text that is no decimal number or does not fit.
bool BcdBytes(const QString& Text, int Decimals, char* Data)
{
    static const QRegularExpression number(u"^([+-]?)(\\d*)(?:\\.(\\d*))?$"_s);
    const QRegularExpressionMatch match = number.match(Text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()) || Decimals < 0 ||
        Decimals > BcdDigits)
        return false;
    const bool negative = match.captured(1) == u"-"_s;
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    const bool roundUp = fraction.size() > Decimals && fraction[Decimals] >= u'5';
    fraction = fraction.left(Decimals).leftJustified(Decimals, u'0');
    QString digits = whole + fraction;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[i] == u'9'; --i)
            digits[i] = u'0';
        if (i >= 0)
            digits[i] = QChar(digits[i].unicode() + 1);
        else
            digits.prepend(u'1');
    }
    while (digits.size() > Decimals && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > BcdDigits)
        return false;
    digits = digits.rightJustified(BcdDigits, u'0');
    uchar bytes[BcdSize] = {};
    bytes[0] = uchar(0x80 | Decimals);
    for (int i = 0; i < BcdDigits; ++i)
        bytes[1 + i / 2] |= uchar((digits[i].unicode() - u'0') << (i % 2 ? 0 : 4));
    const bool zero = digits.count(u'0') == BcdDigits;
    for (int i = 0; i < BcdSize; ++i)
        Data[i] = char(negative && !zero ? ~bytes[i] : bytes[i]);
    return true;
}

// Where each field starts in a record.
std::vector<int> FieldOffsets(pxdoc_t* Doc)
{
    std::vector<int> offsets;
    int offset = 0;
    for (int i = 0; i < Px().PX_get_num_fields(Doc); ++i) {
        offsets.push_back(offset);
        offset += Px().PX_get_field(Doc, i)->px_flen;
    }
    return offsets;
}

QString ValueText(pxdoc_t* Doc, const pxval_t* Value)
{
    if (!Value || Value->isnull)
        return QString();
    switch (Value->type) {
    case pxfAlpha:
        return QString::fromUtf8(Value->value.str.val, Value->value.str.len).trimmed();
    case pxfShort:
    case pxfLong:
    case pxfAutoInc: return QString::number(Value->value.lval);
    case pxfLogical: return Value->value.lval ? u"TRUE"_s : u"FALSE"_s;
    case pxfNumber:
    case pxfCurrency: return QString::number(Value->value.dval, 'g', 15);
    case pxfDate: {
        int year = 0, month = 0, day = 0;
        Px().PX_SdnToGregorian(Value->value.lval + SdnOffset, &year, &month, &day);
        return QDate(year, month, day).toString(Qt::ISODate);
    }
    case pxfTime: return QTime::fromMSecsSinceStartOfDay(int(Value->value.lval)).toString(u"hh:mm:ss"_s);
    case pxfTimestamp: {
        if (Value->value.dval == 0)
            return QString(); // an empty stamp
        // A damaged stamp that is no number of days within the calendar has no text.
        if (!std::isfinite(Value->value.dval) || std::abs(Value->value.dval) > MaxStampMilliseconds)
            return QString();
        const double days = std::floor(Value->value.dval / MillisecondsADay);
        int year = 0, month = 0, day = 0;
        Px().PX_SdnToGregorian(long(days) + SdnOffset, &year, &month, &day);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(Value->value.dval - days * MillisecondsADay));
        return QDateTime(QDate(year, month, day), time).toString(u"yyyy-MM-ddThh:mm:ss"_s);
    }
    default: return QString(); // the data of BLOBs lives in their own file
    }
}

// An integer, a byte or a short as pxlib decodes it; null where it finds none.
template <class TNumber>
void SetInteger(pxval_t& Value, int (*Get)(pxdoc_t*, char*, int, TNumber*), pxdoc_t* Doc,
                const pxfield_t* Field, char* Data)
{
    TNumber number = 0;
    Value.isnull = Get(Doc, Data, Field->px_flen, &number) <= 0;
    Value.value.lval = long(number);
}

// The text of a field's data as pxlib decodes it. Its whole-record call would also decode BCD
// values, wrongly, and lose the buffer of each.
QString FieldText(pxdoc_t* Doc, const pxfield_t* Field, char* Data)
{
    pxval_t value{};
    value.type = Field->px_ftype;
    switch (Field->px_ftype) {
    case pxfAlpha: {
        char* text = nullptr;
        if (Px().PX_get_data_alpha(Doc, Data, Field->px_flen, &text) <= 0 || !text)
            return QString();
        value.value.str.val = text;
        value.value.str.len = int(std::strlen(text));
        const QString result = ValueText(Doc, &value);
        Doc->free(Doc, text);
        return result;
    }
    case pxfShort:
        SetInteger(value, Px().PX_get_data_short, Doc, Field, Data);
        break;
    case pxfDate:
    case pxfTime:
    case pxfAutoInc:
    case pxfLong:
        SetInteger(value, Px().PX_get_data_long, Doc, Field, Data);
        break;
    case pxfTimestamp:
    case pxfCurrency:
    case pxfNumber: {
        // A double pxlib calls null reads as 0, as its whole-record call has it.
        double number = 0;
        if (Px().PX_get_data_double(Doc, Data, Field->px_flen, &number) > 0)
            value.value.dval = number;
        break;
    }
    case pxfLogical:
        SetInteger(value, Px().PX_get_data_byte, Doc, Field, Data);
        break;
    default:
        return QString(); // BLOBs, whose data lives in their own file, and unknown types
    }
    return ValueText(Doc, &value);
}

// A value of the field's type from its text (null when empty); a text that does not convert is an error.
pxval_t* MakeValue(pxdoc_t* Doc, const TParadoxField& Field, const QString& Text,
                   std::vector<QByteArray>& Keep)
{
    auto* value = static_cast<pxval_t*>(Doc->malloc(Doc, sizeof(pxval_t), "value"));
    std::memset(value, 0, sizeof(pxval_t));
    const TPxType* type = ByType(Field.Type);
    value->type = type ? type->PxType : pxfAlpha;
    value->isnull = 1;
    const QString text = Text.trimmed();
    if (text.isEmpty() || IsBlob(Field.Type))
        return value;
    bool ok = true;
    switch (value->type) {
    case pxfBCD:
        ok = false;
        break; // written by InsertRow
    case pxfAlpha:
    case pxfBytes: {
        // The text goes in already in the table's code page: pxlib's own conversion writes past the field.
        bool fits = true;
        Keep.push_back(value->type == pxfAlpha ? EncodeWindows1252(Text, &fits) : text.toLatin1());
        if (!fits) {
            Doc->free(Doc, value);
            throw ECRVError(
                u"\"%1\" in field \"%2\" has characters that the table's code page cannot hold."_s.arg(
                    Text, Field.Name));
        }
        value->value.str.val = Keep.back().data();
        value->value.str.len = int(Keep.back().size());
        break;
    }
    case pxfShort:
    case pxfLong:
    case pxfAutoInc: {
        const long number = text.toLong(&ok);
        const long limit = value->type == pxfShort ? 32767 : 2147483647;
        // The lowest value of each stands for null in the file.
        ok = ok && number >= -limit && number <= limit;
        value->value.lval = number;
        break;
    }
    case pxfLogical: {
        const QString upper = text.toUpper();
        ok = upper == u"TRUE"_s || upper == u"FALSE"_s || upper == u"1"_s || upper == u"0"_s;
        value->value.lval = upper == u"TRUE"_s || upper == u"1"_s;
        break;
    }
    case pxfNumber:
    case pxfCurrency: value->value.dval = text.toDouble(&ok); break;
    case pxfDate: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        ok = date.isValid();
        if (ok)
            value->value.lval = Px().PX_GregorianToSdn(date.year(), date.month(), date.day()) - SdnOffset;
        break;
    }
    case pxfTime: {
        const QTime time = QTime::fromString(text, Qt::ISODate);
        ok = time.isValid();
        value->value.lval = time.msecsSinceStartOfDay();
        break;
    }
    case pxfTimestamp: {
        const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
        ok = stamp.isValid();
        if (ok)
            value->value.dval =
                double(Px().PX_GregorianToSdn(stamp.date().year(), stamp.date().month(), stamp.date().day()) -
                       SdnOffset) *
                    MillisecondsADay +
                stamp.time().msecsSinceStartOfDay();
        break;
    }
    default: ok = false;
    }
    if (!ok && value->type != pxfBCD) {
        Doc->free(Doc, value);
        throw ECRVError(u"\"%1\" is no value of the type of field \"%2\"."_s.arg(text, Field.Name));
    }
    value->isnull = ok ? 0 : 1;
    return value;
}

// pxlib writes a text past the end of a shorter field.
void CheckLengths(const QList<TParadoxField>& Fields, const QStringList& Row, int RecordNumber)
{
    for (int i = 0; i < Fields.size() && i < Row.size(); ++i)
        if ((Fields[i].Type == pxAlpha || Fields[i].Type == pxBytes) && Row[i].size() > Fields[i].Units1)
            throw ECRVError(
                u"Record %1 holds \"%2\" in field \"%3\", longer than its %4 characters."_s.arg(RecordNumber)
                    .arg(Row[i], Fields[i].Name)
                    .arg(Fields[i].Units1));
}

void InsertRow(TPxDocument& Doc, const QList<TParadoxField>& Fields, const QStringList& Row, int RecordNumber)
{
    CheckLengths(Fields, Row, RecordNumber);
    std::vector<QByteArray> keep;
    std::vector<pxval_t*> values;
    try {
        for (int i = 0; i < Fields.size(); ++i)
            values.push_back(MakeValue(Doc.Get(), Fields[i], i < Row.size() ? Row[i] : QString(), keep));
    } catch (const ECRVError& error) {
        for (pxval_t* value : values)
            Doc->free(Doc.Get(), value);
        throw ECRVError(u"Record %1 cannot be written: %2"_s.arg(RecordNumber).arg(error.Message()));
    }
    const int position = Px().PX_insert_record(Doc.Get(), values.data());
    for (pxval_t* value : values)
        Doc->free(Doc.Get(), value);
    if (position < 0)
        Doc.Fail(u"A record cannot be written"_s);
    // BCD values were written as null; their bytes go in now.
    const std::vector<int> offsets = FieldOffsets(Doc.Get());
    QByteArray record;
    for (int i = 0; i < Fields.size(); ++i) {
        const QString text = i < Row.size() ? Row[i].trimmed() : QString();
        if (Fields[i].Type != pxBCD || text.isEmpty())
            continue;
        if (record.isEmpty()) {
            record.resize(Px().PX_get_recordsize(Doc.Get()));
            if (!Px().PX_get_record(Doc.Get(), position, record.data()))
                Doc.Fail(u"A record cannot be written"_s);
        }
        if (!BcdBytes(text, Fields[i].Units2, record.data() + offsets[size_t(i)]))
            throw ECRVError(
                u"Record %1 holds \"%2\" in field \"%3\", which is no number of %4 digits with %5 "
                u"decimals."_s.arg(RecordNumber)
                    .arg(text, Fields[i].Name)
                    .arg(BcdDigits)
                    .arg(Fields[i].Units2));
    }
    if (!record.isEmpty() && Px().PX_put_recordn(Doc.Get(), record.data(), position) < 0)
        Doc.Fail(u"A record cannot be written"_s);
}

QString PrimaryIndexFile(const QString& FileName)
{
    const QFileInfo info(FileName);
    return info.path() + u'/' + info.completeBaseName() + u".PX"_s;
}

// TableName goes in the header: a table written under a temporary name keeps its own.
void WriteTable(const QString& FileName, const QString& TableName, const QList<TParadoxField>& Fields,
                int KeyFieldCount, const QList<QStringList>& Rows)
{
    if (KeyFieldCount > Fields.size())
        throw ECRVError(u"The key has more fields than the table."_s);
    {
        TPxDocument doc;
        doc.Create(FileName, TableName, Fields, KeyFieldCount,
                   KeyFieldCount > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB);
        for (int r = 0; r < Rows.size(); ++r)
            InsertRow(doc, Fields, Rows[r], r + 1);
        if (KeyFieldCount > 0) {
            TPxDocument index;
            if (Px().PX_create_file(index.Get(), nullptr, 0,
                                    QFile::encodeName(PrimaryIndexFile(FileName)).constData(),
                                    pxfFileTypPrimIndex) < 0 ||
                Px().PX_write_primary_index(doc.Get(), index.Get()) < 0)
                index.Fail(u"The primary index of \"%1\" cannot be written"_s.arg(FileName));
            index.Close();
        }
        doc.Close();
    }
}

// The header checks pxlib does not make; a file that fails them is never handed to it.
void CheckHeader(const QString& FileName)
{
    QFile file(FileName);
    // One read of the header: no buffer of the device.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw ECRVError(u"Table \"%1\" cannot be opened: %2."_s.arg(FileName, file.errorString()));
    constexpr int FieldsStart = 0x78;
    const QByteArray head = file.read(FieldsStart);
    const auto byte = [&](int At) { return int(uchar(head[At])); };
    const auto word = [&](int At) { return byte(At) | byte(At + 1) << 8; };
    if (head.size() < FieldsStart)
        throw ECRVError(Damaged(FileName, u"the file is shorter than a table header"_s));
    const int recordSize = word(0x00), headerSize = word(0x02), fileType = byte(0x04), blockSize = byte(0x05);
    const int fieldCount = word(0x21);
    if (headerSize < FieldsStart || headerSize > file.size())
        throw ECRVError(Damaged(
            FileName,
            u"the header size %1 does not fit the file of %2 bytes"_s.arg(headerSize).arg(file.size())));
    if (fileType > 8 || !QList<int>{1, 2, 3, 4, 8, 16, 32}.contains(blockSize))
        throw ECRVError(Damaged(FileName, u"the header gives an unknown file type or block size"_s));
    if (fieldCount < 1 || fieldCount > 255 || FieldsStart + 2 * fieldCount > headerSize || recordSize < 1 ||
        recordSize > blockSize * 1024 - 6)
        throw ECRVError(Damaged(
            FileName, u"the header gives %1 fields of %2 bytes in all"_s.arg(fieldCount).arg(recordSize)));
}

TParadoxTable ReadStructure(const QString& FileName)
{
    TPxDocument doc;
    doc.Open(FileName);
    TParadoxTable table;
    const pxhead_t* head = doc->px_head;
    table.KeyFieldCount = head->px_primarykeyfields;
    table.Level = LevelOf(head->px_fileversion);
    table.RecordCount = head->px_numrecords;
    for (int i = 0; i < Px().PX_get_num_fields(doc.Get()); ++i) {
        const pxfield_t* source = Px().PX_get_field(doc.Get(), i);
        TParadoxField field;
        field.Name = QString::fromLatin1(source->px_fname);
        const TPxType* type = ByPxType(source->px_ftype);
        field.Type = type ? type->Type : pxUnknown;
        if (field.Type == pxAlpha || field.Type == pxBytes)
            field.Units1 = source->px_flen;
        else if (IsBlob(field.Type))
            field.Units1 = source->px_flen - BlobReference;
        else if (field.Type == pxBCD) {
            field.Units1 = 32;
            field.Units2 = source->px_fdc;
        }
        table.Fields.append(field);
    }
    return table;
}

QList<QStringList> ReadRecords(const QString& FileName)
{
    TPxDocument doc;
    doc.Open(FileName);
    // Only the texts of records are converted; the structure's names are taken as they are.
    Px().PX_set_parameter(doc.Get(), "targetencoding", "UTF-8");
    QList<QStringList> rows;
    const int fields = Px().PX_get_num_fields(doc.Get());
    const std::vector<int> offsets = FieldOffsets(doc.Get());
    QByteArray record(Px().PX_get_recordsize(doc.Get()), '\0');
    // A damaged header may give fields that reach past the record it sizes.
    for (int i = 0; i < fields; ++i) {
        const pxfield_t* field = Px().PX_get_field(doc.Get(), i);
        const int length =
            field->px_ftype == pxfBCD ? std::max(int(field->px_flen), BcdSize) : field->px_flen;
        if (field->px_flen < 0 || qsizetype(offsets[size_t(i)]) + length > record.size())
            doc.Fail(u"The fields of \"%1\" do not fit in its records"_s.arg(FileName));
        // pxlib copies a number into a buffer of the type's size, whatever the field's length.
        const TPxType* type = ByPxType(field->px_ftype);
        if (type && type->FixedLength && field->px_ftype != pxfBCD && field->px_flen != type->FixedLength)
            throw ECRVError(
                Damaged(FileName, u"field \"%1\" is %2 bytes long, which no field of its type is"_s
                                      .arg(QString::fromLatin1(field->px_fname))
                                      .arg(field->px_flen)));
    }
    for (int r = 0; r < Px().PX_get_num_records(doc.Get()); ++r) {
        if (!Px().PX_get_record(doc.Get(), r, record.data())) {
            if (!doc.Refusal().isEmpty())
                throw ECRVError(Damaged(FileName, doc.Refusal()));
            doc.Fail(u"Record %1 of \"%2\" cannot be read"_s.arg(r + 1).arg(FileName));
        }
        QStringList row;
        for (int i = 0; i < fields; ++i) {
            const pxfield_t* field = Px().PX_get_field(doc.Get(), i);
            char* data = record.data() + offsets[i];
            if (field->px_ftype == pxfBCD)
                row.append(BcdText(data));
            else if (field->px_ftype == pxfBytes) {
                int size = field->px_flen;
                while (size > 0 && data[size - 1] == 0)
                    --size;
                row.append(QString::fromLatin1(data, size));
            }
            // A field of all zeros is null, whatever pxlib makes of it (a null long integer is -2^31).
            else if (!IsBlob(ByPxType(field->px_ftype) ? ByPxType(field->px_ftype)->Type : pxUnknown) &&
                     IsZeros(data, field->px_flen))
                row.append(QString());
            else
                row.append(FieldText(doc.Get(), field, data));
        }
        rows.append(row);
    }
    return rows;
}

// pxlib reads what a damaged file claims without checking it: it runs in a fenced child process.
template <class TResult> TResult FencedParadoxRead(const QString& FileName, TResult (*Read)(const QString&))
{
    if (!QFileInfo(FileName).isFile())
        throw ECRVError(u"Table \"%1\" does not exist."_s.arg(FileName));
    CheckHeader(FileName);
    // Loaded before the fork: loading a library in a child of a process with threads can hang.
    Px();
    const QByteArray data = FencedRead(FileName, [&] {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << Read(FileName);
        return bytes;
    });
    TResult result;
    QDataStream stream(data);
    stream >> result;
    return result;
}

} // namespace

QDataStream& operator<<(QDataStream& Stream, const TParadoxTable& Table)
{
    Stream << qint32(Table.KeyFieldCount) << qint32(Table.Level) << qint32(Table.RecordCount)
           << qint32(Table.Fields.size());
    for (const TParadoxField& field : Table.Fields)
        Stream << field.Name << qint32(field.Type) << qint32(field.Units1) << qint32(field.Units2);
    return Stream;
}

QDataStream& operator>>(QDataStream& Stream, TParadoxTable& Table)
{
    qint32 keys = 0, level = 0, records = 0, count = 0;
    Stream >> keys >> level >> records >> count;
    Table.KeyFieldCount = keys;
    Table.Level = level;
    Table.RecordCount = records;
    Table.Fields.clear();
    Table.Fields.reserve(std::clamp(count, 0, 255));
    for (qint32 i = 0; i < count && Stream.status() == QDataStream::Ok; ++i) {
        TParadoxField field;
        qint32 type = 0, units1 = 0, units2 = 0;
        Stream >> field.Name >> type >> units1 >> units2;
        field.Type = TdBasePxFieldType(type);
        field.Units1 = units1;
        field.Units2 = units2;
        Table.Fields.append(field);
    }
    return Stream;
}

TParadoxTable ReadParadoxStructure(const QString& FileName)
{
    return FencedParadoxRead(FileName, &ReadStructure);
}

QList<QStringList> ReadParadoxRecords(const QString& FileName)
{
    return FencedParadoxRead(FileName, &ReadRecords);
}

void CreateParadoxTable(const QString& FileName, const QList<TParadoxField>& Fields, int KeyFieldCount,
                        const QList<QStringList>& Rows)
{
    if (QFileInfo::exists(FileName))
        throw ECRVError(u"File \"%1\" already exists."_s.arg(FileName));
    try {
        WriteTable(FileName, QFileInfo(FileName).completeBaseName(), Fields, KeyFieldCount, Rows);
    } catch (...) {
        QFile::remove(FileName);
        QFile::remove(PrimaryIndexFile(FileName));
        throw;
    }
}

void RewriteParadoxTable(const QString& FileName, const QList<TParadoxField>& Fields, const QList<int>& Sources,
                         int KeyFieldCount)
{
    const TParadoxTable old = ReadParadoxStructure(FileName);
    const QList<QStringList> records = ReadParadoxRecords(FileName);
    const QFileInfo info(FileName);
    // Secondary indexes would no longer match the rewritten records.
    const QStringList secondary = QDir(info.path()).entryList(
        {info.completeBaseName() + u".X??"_s, info.completeBaseName() + u".Y??"_s}, QDir::Files);
    if (!secondary.isEmpty())
        throw ECRVError(u"Table \"%1\" has secondary indexes, which cannot be rebuilt on this platform; the table "
                        u"is left as it was."_s.arg(FileName));
    if (!records.isEmpty())
        for (const QList<TParadoxField>* list : {&old.Fields, &Fields})
            for (const TParadoxField& field : *list)
                if (IsBlob(field.Type))
                    throw ECRVError(u"Table \"%1\" has memo, graphic or binary fields and records, whose data "
                                    u"cannot be moved on this platform; the table is left as it was."_s.arg(FileName));
    QList<QStringList> rows;
    for (const QStringList& record : records) {
        QStringList row;
        for (int source : Sources)
            row.append(source >= 1 && source <= record.size() ? record[source - 1] : QString());
        rows.append(row);
    }
    for (int r = 0; r < rows.size(); ++r)
        try {
            CheckLengths(Fields, rows[r], r + 1);
        } catch (const ECRVError& error) {
            throw ECRVError(u"Table \"%1\" is left as it was: %2"_s.arg(FileName, error.Message()));
        }
    const QString temporary = info.path() + u"/~"_s + info.completeBaseName() + u".db"_s;
    QFile::remove(temporary);
    QFile::remove(PrimaryIndexFile(temporary));
    try {
        WriteTable(temporary, info.completeBaseName(), Fields, KeyFieldCount, rows);
    } catch (...) {
        QFile::remove(temporary);
        QFile::remove(PrimaryIndexFile(temporary));
        throw;
    }
    QFile::remove(FileName);
    QFile::remove(PrimaryIndexFile(FileName));
    if (!QFile::rename(temporary, FileName) ||
        (KeyFieldCount > 0 && !QFile::rename(PrimaryIndexFile(temporary), PrimaryIndexFile(FileName))))
        throw ECRVError(u"Table \"%1\" cannot be replaced; its new contents are in \"%2\"."_s.arg(FileName, temporary));
}
