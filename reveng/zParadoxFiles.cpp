#include "reveng/zParadoxFiles.h"

#include "foundation/zErrors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The serial day number of 0000-12-31 in pxlib's calendar: a stored date counts from there.
constexpr long SdnOffset = 1721425;
constexpr double MillisecondsADay = 86400000.0;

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

void Boot()
{
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    Q_UNUSED(booted);
}

struct TErrors
{
    QString Last;
};

void ErrorHandler(pxdoc_t*, int Type, const char* Message, void* Data)
{
    if (Type != PX_Warning && Data)
        static_cast<TErrors*>(Data)->Last = QString::fromUtf8(Message);
}

// One pxlib document, closed and freed with its owner.
class TPxDocument
{
public:
    TPxDocument()
    {
        Boot();
        m_Doc = PX_new2(ErrorHandler, nullptr, nullptr, nullptr);
        if (!m_Doc)
            throw ECRVError(u"Out of memory."_s);
        m_Doc->errorhandler_user_data = &m_Errors;
    }
    ~TPxDocument()
    {
        if (m_Open)
            PX_close(m_Doc);
        PX_delete(m_Doc);
    }
    TPxDocument(const TPxDocument&) = delete;
    TPxDocument& operator=(const TPxDocument&) = delete;

    void Open(const QString& FileName)
    {
        if (!QFileInfo(FileName).isFile())
            throw ECRVError(u"Table \"%1\" does not exist."_s.arg(FileName));
        if (PX_open_file(m_Doc, QFile::encodeName(FileName).constData()) < 0)
            Fail(u"Table \"%1\" cannot be read"_s.arg(FileName));
        m_Open = true;
        PX_set_parameter(m_Doc, "targetencoding", "UTF-8");
    }

    void Create(const QString& FileName, const QList<TParadoxField>& Fields, int KeyFieldCount, int FileType)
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
        if (PX_create_file(m_Doc, fields, int(Fields.size()), QFile::encodeName(FileName).constData(), FileType) < 0)
            Fail(u"Table \"%1\" cannot be created"_s.arg(FileName));
        m_Open = true;
        PX_set_parameter(m_Doc, "inputencoding", "UTF-8");
        PX_set_parameter(m_Doc, "targetencoding", "CP1252");
        PX_set_value(m_Doc, "codepage", 1252);
        PX_set_value(m_Doc, "numprimkeys", float(KeyFieldCount));
        PX_set_tablename(m_Doc, QFileInfo(FileName).completeBaseName().toLatin1().constData());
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
            PX_close(m_Doc);
        m_Open = false;
    }

private:
    pxdoc_t* m_Doc = nullptr;
    TErrors m_Errors;
    bool m_Open = false;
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

QString ValueText(pxdoc_t* Doc, const pxval_t* Value)
{
    if (!Value || Value->isnull)
        return QString();
    switch (Value->type) {
    case pxfAlpha:
    case pxfBCD: return QString::fromUtf8(Value->value.str.val, Value->value.str.len).trimmed();
    case pxfShort:
    case pxfLong:
    case pxfAutoInc: return QString::number(Value->value.lval);
    case pxfLogical: return Value->value.lval ? u"TRUE"_s : u"FALSE"_s;
    case pxfNumber:
    case pxfCurrency: return QString::number(Value->value.dval, 'g', 15);
    case pxfDate: {
        int year = 0, month = 0, day = 0;
        PX_SdnToGregorian(Value->value.lval + SdnOffset, &year, &month, &day);
        return QDate(year, month, day).toString(Qt::ISODate);
    }
    case pxfTime: return QTime::fromMSecsSinceStartOfDay(int(Value->value.lval)).toString(u"hh:mm:ss"_s);
    case pxfTimestamp: {
        if (Value->value.dval == 0)
            return QString(); // an empty stamp
        const double days = std::floor(Value->value.dval / MillisecondsADay);
        int year = 0, month = 0, day = 0;
        PX_SdnToGregorian(long(days) + SdnOffset, &year, &month, &day);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(Value->value.dval - days * MillisecondsADay));
        return QDateTime(QDate(year, month, day), time).toString(u"yyyy-MM-ddThh:mm:ss"_s);
    }
    default: return QString(); // the data of BLOBs lives in their own file
    }
}

// A value of the field's type from its text; a text that does not convert is null.
pxval_t* MakeValue(pxdoc_t* Doc, const TParadoxField& Field, const QString& Text, std::vector<QByteArray>& Keep)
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
    case pxfAlpha:
    case pxfBCD:
    case pxfBytes: {
        Keep.push_back(value->type == pxfAlpha ? Text.toUtf8() : text.toLatin1());
        value->value.str.val = Keep.back().data();
        value->value.str.len = int(Keep.back().size());
        break;
    }
    case pxfShort:
    case pxfLong:
    case pxfAutoInc: value->value.lval = text.toLong(&ok); break;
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
            value->value.lval = PX_GregorianToSdn(date.year(), date.month(), date.day()) - SdnOffset;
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
                double(PX_GregorianToSdn(stamp.date().year(), stamp.date().month(), stamp.date().day()) - SdnOffset) *
                    MillisecondsADay +
                stamp.time().msecsSinceStartOfDay();
        break;
    }
    default: ok = false;
    }
    value->isnull = ok ? 0 : 1;
    return value;
}

void InsertRow(TPxDocument& Doc, const QList<TParadoxField>& Fields, const QStringList& Row)
{
    std::vector<QByteArray> keep;
    std::vector<pxval_t*> values;
    for (int i = 0; i < Fields.size(); ++i)
        values.push_back(MakeValue(Doc.Get(), Fields[i], i < Row.size() ? Row[i] : QString(), keep));
    const int result = PX_insert_record(Doc.Get(), values.data());
    for (pxval_t* value : values)
        Doc->free(Doc.Get(), value);
    if (result < 0)
        Doc.Fail(u"A record cannot be written"_s);
}

QString PrimaryIndexFile(const QString& FileName)
{
    const QFileInfo info(FileName);
    return info.path() + u'/' + info.completeBaseName() + u".PX"_s;
}

void WriteTable(const QString& FileName, const QList<TParadoxField>& Fields, int KeyFieldCount,
                const QList<QStringList>& Rows)
{
    if (KeyFieldCount > Fields.size())
        throw ECRVError(u"The key has more fields than the table."_s);
    {
        TPxDocument doc;
        doc.Create(FileName, Fields, KeyFieldCount, KeyFieldCount > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB);
        for (const QStringList& row : Rows)
            InsertRow(doc, Fields, row);
        if (KeyFieldCount > 0) {
            TPxDocument index;
            if (PX_create_file(index.Get(), nullptr, 0, QFile::encodeName(PrimaryIndexFile(FileName)).constData(),
                               pxfFileTypPrimIndex) < 0 ||
                PX_write_primary_index(doc.Get(), index.Get()) < 0)
                index.Fail(u"The primary index of \"%1\" cannot be written"_s.arg(FileName));
            index.Close();
        }
        doc.Close();
    }
}

} // namespace

TParadoxTable ReadParadoxStructure(const QString& FileName)
{
    TPxDocument doc;
    doc.Open(FileName);
    TParadoxTable table;
    const pxhead_t* head = doc->px_head;
    table.KeyFieldCount = head->px_primarykeyfields;
    table.Level = LevelOf(head->px_fileversion);
    table.RecordCount = head->px_numrecords;
    for (int i = 0; i < PX_get_num_fields(doc.Get()); ++i) {
        const pxfield_t* source = PX_get_field(doc.Get(), i);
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

QList<QStringList> ReadParadoxRecords(const QString& FileName)
{
    TPxDocument doc;
    doc.Open(FileName);
    QList<QStringList> rows;
    const int fields = PX_get_num_fields(doc.Get());
    for (int r = 0; r < PX_get_num_records(doc.Get()); ++r) {
        pxval_t** values = PX_retrieve_record(doc.Get(), r);
        if (!values)
            doc.Fail(u"Record %1 of \"%2\" cannot be read"_s.arg(r + 1).arg(FileName));
        QStringList row;
        for (int i = 0; i < fields; ++i) {
            row.append(ValueText(doc.Get(), values[i]));
            if (values[i]) {
                if ((values[i]->type == pxfAlpha || values[i]->type == pxfBCD || values[i]->type == pxfBytes) &&
                    !values[i]->isnull)
                    doc->free(doc.Get(), values[i]->value.str.val);
                doc->free(doc.Get(), values[i]);
            }
        }
        doc->free(doc.Get(), values);
        rows.append(row);
    }
    return rows;
}

void CreateParadoxTable(const QString& FileName, const QList<TParadoxField>& Fields, int KeyFieldCount,
                        const QList<QStringList>& Rows)
{
    if (QFileInfo::exists(FileName))
        throw ECRVError(u"File \"%1\" already exists."_s.arg(FileName));
    try {
        WriteTable(FileName, Fields, KeyFieldCount, Rows);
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
    const QString temporary = info.path() + u"/~"_s + info.completeBaseName() + u".db"_s;
    QFile::remove(temporary);
    QFile::remove(PrimaryIndexFile(temporary));
    try {
        WriteTable(temporary, Fields, KeyFieldCount, rows);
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
