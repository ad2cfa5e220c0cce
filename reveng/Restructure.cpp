/*
 * Keeps an editable copy of one Paradox table's structure in memory and writes it back by
 * rewriting the table. SetTableName fills the lists, in which a descriptor and its operation code
 * share the same index, so both lists must change together. The editing methods take their input
 * from the shared members Field, ValCheck and RefInt, which have to be filled before the call.
 * DoRestructure then checks the pending operations, settles the primary key, rewrites the file and
 * loads it again. Positions and field numbers count from 1, list indexes from 0, and position 0
 * means not found.
 */
#include "reveng/Restructure.h"

#include "reveng/zParadoxFiles.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

struct TTypeCode
{
    TdBasePxFieldType Type;
    quint16 Code;
};

// Searched in both directions, by type and by code, so a type or a code may appear in one entry
// only; otherwise the first entry would win and the way back would give another type.
constexpr TTypeCode PhysicalTypes[] = {
    {pxAlpha, 0x101},       {pxNumber, 0x102},        {pxMoney, 0x103},   {pxShort, 0x105},
    {pxLongInteger, 0x10B}, {pxBCD, 0x111},           {pxDate, 0x104},    {pxTime, 0x10C},
    {pxTimestamp, 0x10D},   {pxMemo, 0x106},          {pxFormattedMemo, 0x108}, {pxGraphic, 0x10A},
    {pxOLE, 0x109},         {pxLogical, 0x10E},       {pxAutoincrement, 0x10F}, {pxBinary, 0x107},
    {pxBytes, 0x110},       {dbCharacter, 0x201},     {dbFloat, 0x206},   {dbNumber, 0x202},
    {dbDate, 0x205},        {dbMemo, 0x203},          {dbLogical, 0x204}, {dbOLE, 0x208},
    {dbBinary, 0x209},      {dbLong, 0x20B},          {dbDateTime, 0x20C}, {dbDouble, 0x20D},
    {dbAutoincrement, 0x20E}, {dbBytes, 0x20A},       {dbLock, 0x207}};

// Never returns, so the range checks below can use it as a guard without a return of their own.
[[noreturn]] void DatabaseError(const QString& Text)
{
    throw ECRVError(Text);
}

// Days are counted from 1 January of the year 1 (that day is 1), times in milliseconds.
constexpr qint64 DayOne = 1721426; // the Julian day of 0001-01-01

// Example: 1970-01-01 is Julian day 2440588, so the result is 2440588 - 1721426 + 1 = 719163.
qint32 EncodeDate(const QDate& Date)
{
    return qint32(Date.toJulianDay() - DayOne + 1);
}

// The inverse of EncodeDate: 719163 + 1721426 - 1 gives Julian day 2440588 again. DayOne is 64
// bits wide, so the sum cannot overflow for any 32-bit day count.
QDate DecodeDate(qint32 Days)
{
    return QDate::fromJulianDay(Days + DayOne - 1);
}

QDate ParseDate(const QString& Text)
{
    const QDate date = QDate::fromString(Text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        throw ECRVError(u"'%1' is not a valid date (yyyy-mm-dd)."_s.arg(Text));
    return date;
}

// Tries the ISO form with optional milliseconds first, then plain hours and minutes, and throws
// only when both fail.
QTime ParseTime(const QString& Text)
{
    QTime time = QTime::fromString(Text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(Text.trimmed(), u"hh:mm"_s);
    if (!time.isValid())
        throw ECRVError(u"'%1' is not a valid time (hh:mm:ss)."_s.arg(Text));
    return time;
}

double ParseNumber(const QString& Text)
{
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok)
        throw ECRVError(u"'%1' is not a valid floating point value."_s.arg(Text));
    return value;
}

// Both bounds are inclusive. The callers narrow the result to 16 or 32 bits, so the range has to
// be checked here, before digits could be lost.
qint64 ParseInteger(const QString& Text, qint64 Low, qint64 High)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    if (!ok || value < Low || value > High)
        throw ECRVError(u"'%1' is not a valid integer value."_s.arg(Text));
    return value;
}

// The engine's packed decimal: precision, sign and places, then one digit a nibble.
constexpr int BcdPrecision = 32;

// Rounds the value to the given places, drops the point and right-aligns the digits in 32 nibbles.
// Buffer must already hold at least 18 bytes: two header bytes and sixteen bytes of digits.
void EncodeBcd(double Value, int Decimals, QByteArray& Buffer)
{
    // Keeps the number of places clear of the sign bit 0x80 that shares its byte, and within the
    // mask DecodeBcd uses.
    Decimals = std::clamp(Decimals, 0, BcdPrecision);
    const QString digits = QString::number(std::fabs(Value), 'f', Decimals).remove(u'.');
    if (digits.size() > BcdPrecision)
        throw ECRVError(u"'%1' has too many digits."_s.arg(Value));
    const QString padded = digits.rightJustified(BcdPrecision, u'0');
    Buffer[0] = char(BcdPrecision);
    // Example: -12.5 with 2 places gives the digits 1250, this byte becomes 0x82, and the last two
    // bytes of the number become 0x12 and 0x50.
    Buffer[1] = char((Value < 0 ? 0x80 : 0) | Decimals);
    for (int i = 0; i < BcdPrecision; i += 2)
        Buffer[2 + i / 2] = char((padded.at(i).digitValue() << 4) | padded.at(i + 1).digitValue());
}

double DecodeBcd(const QByteArray& Buffer)
{
    const int precision = quint8(Buffer.at(0));
    const int places = quint8(Buffer.at(1)) & 0x3F;
    double value = 0;
    // Stops at the stated precision or at the end of the buffer, whichever comes first, so a
    // precision byte that is too large cannot read past the data. An even index takes the high
    // nibble, an odd one the low nibble.
    for (int i = 0; i < precision && 2 + i / 2 < Buffer.size(); ++i) {
        const quint8 pair = quint8(Buffer.at(2 + i / 2));
        value = value * 10 + ((i % 2 == 0) ? pair >> 4 : pair & 0x0F);
    }
    // The digits were gathered as a whole number: 1250 with 2 places becomes 12.5, and the sign
    // bit then makes it -12.5.
    value /= std::pow(10.0, places);
    return (quint8(Buffer.at(1)) & 0x80) ? -value : value;
}

// Fifteen significant digits hide the binary rounding of a double, so 0.1 reads back as 0.1. Large
// values switch to exponent form, 1e15 becoming 1e+15.
QString NumberText(double Value)
{
    return QString::number(Value, 'g', 15);
}

} // namespace

// Returns 0 for a type without an entry. No entry uses code 0, so FieldTypeFromBDE turns it back
// into pxUnknown.
quint16 BDEPhysicalType(TdBasePxFieldType Type)
{
    for (const TTypeCode& entry : PhysicalTypes)
        if (entry.Type == Type)
            return entry.Code;
    return 0;
}

TdBasePxFieldType FieldTypeFromBDE(quint16 PhysicalType)
{
    for (const TTypeCode& entry : PhysicalTypes)
        if (entry.Code == PhysicalType)
            return entry.Type;
    return pxUnknown;
}

// Looks at the rules alone and not at FieldNumber, so a check that still belongs to a field can
// count as empty.
bool TBDEValCheckDesc::IsEmpty() const
{
    return !Required && MinimumFlag == vfNone && MaximumFlag == vfNone && DefaultFlag == vfNone &&
           Picture.isEmpty() && LookupCode == 0 && LookupPath.isEmpty();
}

// ---- TRestructure

TRestructure::TRestructure() = default;
TRestructure::~TRestructure() = default;

// Relative table names are resolved against this folder, so it has to be set before SetTableName
// is called with one.
void TRestructure::SetDatabaseName(const QString& Folder)
{
    m_DatabaseName = Folder;
    RefInt.MasterDatabaseName = Folder;
}

// Drops all pending edits, even when the same table is named again. An empty name leaves the
// object without a loaded table.
void TRestructure::SetTableName(const QString& FileName)
{
    Clear();
    m_TableName = FileName;
    if (FileName.isEmpty())
        return;
    LoadStructure();
    // Set only after the structure was read completely. If LoadStructure throws, the flag stays
    // false and the field editing methods and DoRestructure return without doing anything.
    m_Loaded = true;
}

// Descriptor lists and operation lists are emptied together so that their indexes keep matching.
// Field, ValCheck, RefInt and the table name keep their values.
void TRestructure::Clear()
{
    m_Loaded = false;
    Fields.clear();
    FieldOps.clear();
    ValChecks.clear();
    ValCheckOps.clear();
    RefInts.clear();
    RefIntOps.clear();
    Indexes.clear();
    IndexOps.clear();
    HadPrimaryIndex = false;
    PrimaryIndexFieldCount = 0;
}

QString TRestructure::TablePath(const QString& FileName) const
{
    if (QFileInfo(FileName).isAbsolute())
        return FileName;
    return AddTrailingBackslash(m_DatabaseName) + FileName;
}

void TRestructure::LoadStructure()
{
    TParadoxTable table;
    try {
        table = ReadParadoxStructure(TablePath(m_TableName));
    } catch (const ECRVError& error) {
        DatabaseError(u"Table could not be opened: "_s + error.Message());
    }
    TableType = u"PARADOX"_s;
    TableLevel = table.Level;
    for (int i = 0; i < table.Fields.size(); ++i) {
        TBDEFieldDesc descriptor;
        // SourceField remembers the field's place in the file as it was read. It travels with the
        // descriptor when the field moves, and WriteTable passes it on to tell which old column
        // belongs to which new one.
        descriptor.FieldNumber = i + 1;
        descriptor.SourceField = i + 1;
        descriptor.Name = table.Fields[i].Name;
        descriptor.PhysicalType = BDEPhysicalType(table.Fields[i].Type);
        descriptor.Units1 = table.Fields[i].Units1;
        descriptor.Units2 = table.Fields[i].Units2;
        Fields.append(descriptor);
        // One operation per field, added in the same step to keep both lists the same length.
        FieldOps.append(opNone);
    }
    Indexes = ReadIndexDescriptors(m_TableName);
    for (const TBDEIndexDesc& index : Indexes) {
        IndexOps.append(opNone);
        if (index.Primary) {
            // The key size and HadPrimaryIndex describe the file as loaded. ApplyPrimaryIndex
            // later compares the flag with the count at that time to tell a new key from a changed
            // or dropped one.
            PrimaryIndexFieldCount = quint16(index.FieldsInKey);
            HadPrimaryIndex = true;
        }
    }
}

// Also used by AddRefInt for the master table, so it returns its result and leaves the loaded
// structure alone. The list is empty for a table without a key and otherwise holds just the
// primary index.
QList<TBDEIndexDesc> TRestructure::ReadIndexDescriptors(const QString& TableName)
{
    TParadoxTable table;
    try {
        table = ReadParadoxStructure(TablePath(TableName));
    } catch (const ECRVError& error) {
        DatabaseError(u"Table could not be opened: "_s + error.Message());
    }
    QList<TBDEIndexDesc> indexes;
    if (table.KeyFieldCount > 0) {
        TBDEIndexDesc primary;
        primary.Primary = primary.Unique = primary.Maintained = true;
        primary.FieldsInKey = std::min(table.KeyFieldCount, MaxKeyFields);
        // A Paradox primary key is the table's leading fields, so a key of 2 fields is described
        // as field numbers 1 and 2.
        for (int i = 0; i < primary.FieldsInKey; ++i)
            primary.KeyFields[i] = i + 1;
        indexes.append(primary);
    }
    return indexes;
}

void TRestructure::SetBDEFieldType(TBDEFieldDesc& Descriptor, TdBasePxFieldType Type)
{
    Descriptor.PhysicalType = BDEPhysicalType(Type);
}

// Judges the type in Field against the table's kind and level. The range comparisons depend on the
// order in which the enumeration declares its types, so inserting or reordering values there
// changes the answers.
bool TRestructure::IsFieldTypeValid()
{
    const TdBasePxFieldType type = Field.FieldType;
    if (TableType == u"PARADOX"_s) {
        if (type >= pxAlpha && type <= pxShort)
            return TableLevel >= 3;
        if (type == pxDate)
            return TableLevel >= 3;
        if (type == pxMemo || type == pxFormattedMemo || type == pxGraphic || type == pxOLE || type == pxBinary)
            return TableLevel >= 4;
        if (type == pxLongInteger || type == pxBCD || type == pxTime || type == pxTimestamp || type == pxLogical ||
            type == pxAutoincrement || type == pxBytes)
            return TableLevel >= 5;
        return false;
    }
    if (TableType == u"DBASE"_s) {
        if (type == dbCharacter || type == dbNumber || type == dbDate || type == dbMemo || type == dbLogical)
            return TableLevel >= 3;
        if (type == dbFloat)
            return TableLevel >= 4;
        if (type == dbOLE || type == dbBinary)
            return TableLevel >= 5;
        if (type >= dbLong && type <= dbLock)
            return TableLevel >= 7;
        return false;
    }
    return false;
}

// Ignores case and returns a position from 1, or 0 when the name is unknown; subtract 1 before
// indexing Fields and test for 0 first.
int TRestructure::FieldIndex(const QString& Name)
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Copies name, sizes and type from Field but leaves FieldNumber and SourceField alone, so a
// changed field stays linked to its old column.
void TRestructure::FillFieldDescriptor(TBDEFieldDesc& Descriptor)
{
    Descriptor.Name = Field.Name;
    // A BCD field keeps its Length in Units2, where FieldDecimals looks for the decimal places;
    // LoadFieldInfo reverses this swap.
    if (Field.FieldType == pxBCD) {
        Descriptor.Units1 = 0;
        Descriptor.Units2 = Field.Length;
    } else {
        Descriptor.Units1 = Field.Length;
        Descriptor.Units2 = Field.Precision;
    }
    SetBDEFieldType(Descriptor, Field.FieldType);
}

void TRestructure::AddField(bool WithValCheck)
{
    InsertField(int(Fields.size()) + 1, WithValCheck);
}

// Takes the new field from Field. Position may be one past the last field, which appends; AddField
// relies on that.
void TRestructure::InsertField(int Position, bool WithValCheck)
{
    if (!m_Loaded)
        return;
    if (Position < 1 || Position > Fields.size() + 1)
        DatabaseError(u"Field index not in range"_s);
    // An unsuitable type is not an exception: the handler, if one is set, is told, and the
    // structure stays unchanged.
    if (!IsFieldTypeValid()) {
        if (OnFieldInappropriate)
            OnFieldInappropriate(this, Field);
        return;
    }
    // With a key of 2 fields, positions 1 and 2 are refused and 3 is the first one allowed.
    // Otherwise the new field would silently become part of the key.
    if (Position <= PrimaryIndexFieldCount)
        DatabaseError(
            u"Field \"%1\" cannot be inserted into the primary key, which consists of the table's first "
            u"%2 fields."_s.arg(Field.Name)
                .arg(PrimaryIndexFieldCount));
    TBDEFieldDesc descriptor;
    descriptor.FieldNumber = Position;
    FillFieldDescriptor(descriptor);
    Fields.insert(Position - 1, descriptor);
    FieldOps.insert(Position - 1, opAdd);
    // Checks refer to fields by number, so those at or behind the new field move up by one. This
    // has to happen before AddValCheck, or the new field would appear to own the check of the
    // field it pushed back.
    for (TBDEValCheckDesc& check : ValChecks)
        if (check.FieldNumber >= Position)
            ++check.FieldNumber;
    if (WithValCheck)
        AddValCheck(Field.Name);
}

void TRestructure::ChangeField(int Position, bool WithValCheck)
{
    if (!m_Loaded)
        return;
    if (Position < 1 || Position > Fields.size())
        DatabaseError(u"Field index not in range"_s);
    if (!IsFieldTypeValid()) {
        if (OnFieldInappropriate)
            OnFieldInappropriate(this, Field);
        return;
    }
    FillFieldDescriptor(Fields[Position - 1]);
    // A field that was added and then changed is still new to the file, so opAdd must not become
    // opModify.
    if (FieldOps[Position - 1] != opAdd)
        FieldOps[Position - 1] = opModify;
    // Runs after the descriptor was updated because the lookup is by name, and Field.Name may be a
    // new name. An existing check is still found, since it is tied to the field's number.
    if (WithValCheck)
        ChangeValCheck(Field.Name);
}

void TRestructure::MoveField(int OldPosition, int NewPosition)
{
    if (!m_Loaded || OldPosition == NewPosition)
        return;
    if (OldPosition < 1 || OldPosition > Fields.size())
        DatabaseError(u"Field index not in range: OldPos"_s);
    if (NewPosition < 1 || NewPosition > Fields.size())
        DatabaseError(u"Field index not in range: NewPos"_s);
    // The key is the first PrimaryIndexFieldCount fields: a move may reorder them, not change them.
    const int keys = PrimaryIndexFieldCount;
    // With a key of 2 fields, moving 1 to 2 is allowed, while moving 2 to 3 or 3 to 2 is refused.
    if ((OldPosition <= keys) != (NewPosition <= keys))
        DatabaseError(
            u"Field \"%1\" cannot be moved %2 the primary key, which consists of the table's first %3 "
            u"fields."_s.arg(Fields[OldPosition - 1].Name, OldPosition <= keys ? u"out of"_s : u"into"_s)
                .arg(keys));
    Fields.move(OldPosition - 1, NewPosition - 1);
    FieldOps.move(OldPosition - 1, NewPosition - 1);
    // Renumbers the checks as the fields shifted. Moving field 2 to 4 turns check numbers 2, 3, 4
    // into 4, 2, 3; moving 4 to 2 turns 2, 3, 4 into 3, 4, 2. Numbers outside that span stay.
    for (TBDEValCheckDesc& check : ValChecks) {
        if (check.FieldNumber == OldPosition)
            check.FieldNumber = NewPosition;
        else if (OldPosition < NewPosition && check.FieldNumber > OldPosition && check.FieldNumber <= NewPosition)
            --check.FieldNumber;
        else if (OldPosition > NewPosition && check.FieldNumber >= NewPosition && check.FieldNumber < OldPosition)
            ++check.FieldNumber;
    }
}

void TRestructure::DeleteField(int Position)
{
    if (!m_Loaded)
        return;
    if (Position < 1 || Position > Fields.size())
        DatabaseError(u"Field index not in range"_s);
    // Removing a key field would pull the next field into the key, because the key is defined by
    // position.
    if (Position <= PrimaryIndexFieldCount)
        DatabaseError(
            u"Field \"%1\" is part of the primary key; it cannot be deleted while the key is on it."_s.arg(
                Fields[Position - 1].Name));
    Fields.removeAt(Position - 1);
    FieldOps.removeAt(Position - 1);
    // The deleted field's check stays in the list with number 0, which belongs to no field, so a
    // lookup by name no longer reaches it. Later checks move down by one with their fields.
    for (TBDEValCheckDesc& check : ValChecks) {
        if (check.FieldNumber == Position)
            check.FieldNumber = 0;
        else if (check.FieldNumber > Position)
            --check.FieldNumber;
    }
}

// ---- Validity checks

TdBasePxFieldType TRestructure::FieldTypeOf(const QString& FieldName)
{
    // Compares names exactly, unlike FieldIndex, which ignores case. The name should therefore be
    // spelled as in Fields, and WriteValCheck takes it from there.
    for (const TBDEFieldDesc& field : Fields)
        if (field.Name == FieldName)
            return FieldTypeFromBDE(field.PhysicalType);
    return pxUnknown;
}

int TRestructure::FieldDecimals(const QString& FieldName)
{
    for (const TBDEFieldDesc& field : Fields)
        if (field.Name == FieldName)
            return field.Units2;
    return 0;
}

// Goes from name to field number to check. Names without a field stop at number 0, so they cannot
// match the checks that DeleteField left with that number.
int TRestructure::ValCheckPosition(const QString& FieldName)
{
    const int number = FieldIndex(FieldName);
    for (int i = 0; number > 0 && i < ValChecks.size(); ++i)
        if (ValChecks[i].FieldNumber == number)
            return i + 1;
    return 0;
}

bool TRestructure::HasValCheck(const QString& FieldName)
{
    return ValCheckPosition(FieldName) > 0;
}

// Tells whether the values now in ValCheck are worth storing for the field, not whether a check
// exists. Logical fields count the default value, autoincrement fields the minimum; Required or a
// complete lookup is enough for any type.
bool TRestructure::CanHaveValCheck(const QString& FieldName)
{
    if (TableType != u"PARADOX"_s)
        return false;
    const TdBasePxFieldType type = FieldTypeOf(FieldName);
    bool can = false;
    if (type >= pxAlpha && type <= pxTimestamp)
        can = !ValCheck.MinimumValue.isEmpty() || !ValCheck.MaximumValue.isEmpty() ||
              !ValCheck.DefaultValue.isEmpty() || !ValCheck.Picture.isEmpty();
    else if (type == pxLogical)
        can = !ValCheck.DefaultValue.isEmpty();
    else if (type == pxAutoincrement)
        can = !ValCheck.MinimumValue.isEmpty();
    if (!can)
        can = ValCheck.Required || (!ValCheck.LookupDatabaseName.isEmpty() && !ValCheck.LookupTableName.isEmpty());
    return can;
}

// Turns the texts in ValCheck into the stored form for the field named in Field.Name. AddValCheck
// and ChangeValCheck set that name beforehand and put the old one back afterwards.
void TRestructure::WriteValCheck(TBDEValCheckDesc& Check, bool Changing)
{
    const QString name = Fields[FieldIndex(Field.Name) > 0 ? FieldIndex(Field.Name) - 1 : 0].Name;
    const TdBasePxFieldType type = FieldTypeOf(name);
    const int decimals = FieldDecimals(name);
    Check.Required = ValCheck.Required;
    // Converts one value and stores its flag. When an existing check is changed, an empty or
    // disallowed text clears the old value; a new check has nothing to clear.
    auto value = [&](const QString& Text, bool Allowed, quint8& Flag, QByteArray& Buffer) {
        if (!Text.isEmpty() && Allowed)
            Flag = ValueTextToBDE(Text, type, Buffer, decimals);
        else if (Changing) {
            Flag = vfNone;
            Buffer.fill('\0');
        }
    };
    value(ValCheck.MinimumValue, type != pxLogical, Check.MinimumFlag, Check.Minimum);
    value(ValCheck.MaximumValue, type != pxLogical && type != pxAutoincrement, Check.MaximumFlag, Check.Maximum);
    value(ValCheck.DefaultValue, type != pxAutoincrement, Check.DefaultFlag, Check.Default);
    if (!ValCheck.Picture.isEmpty())
        Check.Picture = ValCheck.Picture.left(175);
    const bool all = ValCheck.LookupType == ltAllCorresponding;
    // Codes 1 and 2 stand for filling without help, 3 and 4 for the other access; the even code of
    // each pair covers all corresponding fields. LoadFieldInfo decodes the same numbers, so both
    // places must change together.
    Check.LookupCode = ValCheck.LookupAccess == laFillNoHelp ? (all ? 2 : 1) : (all ? 4 : 3);
    // Without a lookup table the code just computed is meaningless, so it is reset to 0 along with
    // the path.
    if (ValCheck.LookupTableName.isEmpty()) {
        Check.LookupCode = 0;
        Check.LookupPath.clear();
    } else {
        Check.LookupPath = AddTrailingBackslash(ValCheck.LookupDatabaseName) + ValCheck.LookupTableName;
    }
}

void TRestructure::AddValCheck(const QString& FieldName)
{
    const int number = FieldIndex(FieldName);
    if (number == 0)
        return;
    // This method and ChangeValCheck call each other, but on opposite conditions: from here only
    // when a check exists, from there only when none does. That keeps the calls from going round
    // in circles.
    if (HasValCheck(FieldName)) {
        ChangeValCheck(FieldName);
        return;
    }
    if (!CanHaveValCheck(FieldName))
        return;
    // WriteValCheck reads the name from Field, so the stored spelling is put there for the
    // duration of the call.
    const QString saved = Field.Name;
    Field.Name = Fields[number - 1].Name;
    TBDEValCheckDesc check;
    check.FieldNumber = number;
    WriteValCheck(check, false);
    Field.Name = saved;
    // Appended only after the conversion succeeded, so a text that cannot be parsed throws before
    // a half-filled check gets into the list.
    ValChecks.append(check);
    ValCheckOps.append(opAdd);
}

// Compares what is stored with what ValCheck now asks for and adds, blanks or rewrites the check
// accordingly. When there is neither a stored check nor a wanted one, nothing happens.
void TRestructure::ChangeValCheck(const QString& FieldName)
{
    const bool has = HasValCheck(FieldName);
    const bool can = CanHaveValCheck(FieldName);
    if (!has && can) {
        AddValCheck(FieldName);
    } else if (has && !can) {
        DeleteValCheck(FieldName);
    } else if (has && can) {
        const int position = ValCheckPosition(FieldName);
        const QString saved = Field.Name;
        Field.Name = Fields[FieldIndex(FieldName) - 1].Name;
        WriteValCheck(ValChecks[position - 1], true);
        Field.Name = saved;
        if (ValCheckOps[position - 1] != opAdd)
            ValCheckOps[position - 1] = opModify;
    }
}

void TRestructure::DeleteValCheck(const QString& FieldName)
{
    const int position = ValCheckPosition(FieldName);
    if (position == 0)
        return;
    // The entry is not removed but replaced by a blank one for the same field and marked opModify,
    // so HasValCheck still finds it and DoRestructure sees a pending change.
    TBDEValCheckDesc empty;
    empty.FieldNumber = ValChecks[position - 1].FieldNumber;
    ValChecks[position - 1] = empty;
    ValCheckOps[position - 1] = opModify;
}

// Starts from a zeroed buffer and returns the flag that says how to read it. TODAY and NOW are
// kept as flags without a value, vfNone means nothing was stored, and text that does not parse
// throws.
quint8 TRestructure::ValueTextToBDE(const QString& Text, TdBasePxFieldType Type, QByteArray& Buffer, int Decimals)
{
    Buffer = QByteArray(ValueBufferSize, '\0');
    const QString special = Text.trimmed().toUpper();
    switch (Type) {
    case pxAlpha: {
        // One byte stays for the terminator.
        const QByteArray bytes = Text.toUtf8().left(ValueBufferSize - 1);
        std::copy(bytes.begin(), bytes.end(), Buffer.begin());
        return vfValue;
    }
    case pxNumber:
    case pxMoney:
        qToLittleEndian(ParseNumber(Text), Buffer.data());
        return vfValue;
    case pxShort:
        qToLittleEndian(qint16(ParseInteger(Text, -32768, 32767)), Buffer.data());
        return vfValue;
    case pxLongInteger:
    case pxAutoincrement:
        qToLittleEndian(qint32(ParseInteger(Text, INT32_MIN, INT32_MAX)), Buffer.data());
        return vfValue;
    case pxBCD:
        EncodeBcd(ParseNumber(Text), Decimals, Buffer);
        return vfValue;
    case pxDate:
        if (special == u"TODAY"_s)
            return vfToday;
        qToLittleEndian(EncodeDate(ParseDate(Text)), Buffer.data());
        return vfValue;
    case pxTime:
        if (special == u"NOW"_s)
            return vfNow;
        qToLittleEndian(qint32(ParseTime(Text).msecsSinceStartOfDay()), Buffer.data());
        return vfValue;
    case pxTimestamp: {
        if (special == u"NOW"_s)
            return vfNow;
        const QDateTime stamp = QDateTime::fromString(Text.trimmed(), Qt::ISODate);
        if (!stamp.isValid())
            throw ECRVError(u"'%1' is not a valid date and time (yyyy-mm-dd hh:mm:ss)."_s.arg(Text));
        // Day count and time of day share one double in milliseconds: 0001-01-01 00:00:01 becomes
        // 1 * 86400000 + 1000 = 86401000. Such whole numbers are far below the limit up to which a
        // double is exact.
        const double ms = double(EncodeDate(stamp.date())) * 86400000.0 + stamp.time().msecsSinceStartOfDay();
        qToLittleEndian(ms, Buffer.data());
        return vfValue;
    }
    case pxLogical:
        if (special == u"TRUE"_s) {
            qToLittleEndian(qint32(1), Buffer.data());
            return vfValue;
        }
        // FALSE needs no write because the buffer is already zero. Any other word gives vfNone, so
        // no value is stored.
        return special == u"FALSE"_s ? vfValue : vfNone;
    default:
        return vfNone;
    }
}

QString TRestructure::BDEValueToText(TdBasePxFieldType Type, const QByteArray& Buffer)
{
    // A buffer shorter than the full size gives an empty text, so the fixed-width reads below
    // never run past its end.
    if (Buffer.size() < ValueBufferSize)
        return QString();
    switch (Type) {
    case pxAlpha: {
        const int end = Buffer.indexOf('\0');
        return QString::fromUtf8(Buffer.left(end < 0 ? ValueBufferSize - 1 : std::min(end, ValueBufferSize - 1)));
    }
    case pxNumber:
    case pxMoney: return NumberText(qFromLittleEndian<double>(Buffer.constData()));
    case pxShort: return QString::number(qFromLittleEndian<qint16>(Buffer.constData()));
    case pxLongInteger:
    case pxAutoincrement: return QString::number(qFromLittleEndian<qint32>(Buffer.constData()));
    case pxBCD: return NumberText(DecodeBcd(Buffer));
    case pxDate: return DecodeDate(qFromLittleEndian<qint32>(Buffer.constData())).toString(Qt::ISODate);
    case pxTime:
        return QTime::fromMSecsSinceStartOfDay(qFromLittleEndian<qint32>(Buffer.constData())).toString(u"hh:mm:ss.zzz"_s);
    case pxTimestamp: {
        const double ms = qFromLittleEndian<double>(Buffer.constData());
        // Splits the milliseconds again: 86401000 gives day 1 and a rest of 1000 ms, which is
        // 0001-01-01 00:00:01.
        const qint64 days = qint64(std::floor(ms / 86400000.0));
        const QDateTime stamp(DecodeDate(qint32(days)),
                              QTime::fromMSecsSinceStartOfDay(int(ms - double(days) * 86400000.0)));
        return stamp.toString(u"yyyy-MM-dd hh:mm:ss"_s);
    }
    case pxLogical: return qFromLittleEndian<qint32>(Buffer.constData()) != 0 ? u"TRUE"_s : u"FALSE"_s;
    default: return QString();
    }
}

// The way back from FillFieldDescriptor and WriteValCheck: loads a stored field and its check into
// Field and ValCheck for editing. It overwrites whatever was entered there before.
void TRestructure::LoadFieldInfo(int FieldNumber)
{
    if (FieldNumber < 1 || FieldNumber > Fields.size())
        DatabaseError(u"Field index not in range"_s);
    const TBDEFieldDesc& descriptor = Fields[FieldNumber - 1];
    Field.Name = descriptor.Name;
    Field.FieldType = FieldTypeFromBDE(descriptor.PhysicalType);
    if (Field.FieldType == pxBCD) {
        Field.Length = quint16(descriptor.Units2);
        Field.Precision = 0;
    } else {
        Field.Length = quint16(descriptor.Units1);
        Field.Precision = quint16(descriptor.Units2);
    }
    // Reset before the early return, so a field without a check does not show the values of the
    // field loaded before it.
    ValCheck = TValCheckDesc();
    const int position = ValCheckPosition(descriptor.Name);
    if (TableType != u"PARADOX"_s || position == 0)
        return;
    const TBDEValCheckDesc& check = ValChecks[position - 1];
    // The flag decides first, because for TODAY and NOW the buffer holds no date or time.
    auto text = [&](quint8 Flag, const QByteArray& Buffer) {
        switch (Flag) {
        case vfNone: return QString();
        case vfToday: return u"TODAY"_s;
        case vfNow: return u"NOW"_s;
        default: return BDEValueToText(Field.FieldType, Buffer);
        }
    };
    ValCheck.Required = check.Required;
    ValCheck.MinimumValue = text(check.MinimumFlag, check.Minimum);
    ValCheck.MaximumValue = text(check.MaximumFlag, check.Maximum);
    ValCheck.DefaultValue = text(check.DefaultFlag, check.Default);
    ValCheck.Picture = check.Picture;
    // Accepts either kind of separator: data/codes.db splits into data/ and codes.db. Without a
    // separator the position is -1, so the folder stays empty and mid(0) returns the whole name.
    const int slash = std::max(check.LookupPath.lastIndexOf(u'/'), check.LookupPath.lastIndexOf(u'\\'));
    ValCheck.LookupDatabaseName = slash >= 0 ? check.LookupPath.left(slash + 1) : QString();
    ValCheck.LookupTableName = check.LookupPath.mid(slash + 1);
    if (check.LookupCode >= 1 && check.LookupCode <= 4) {
        ValCheck.LookupType = (check.LookupCode == 2 || check.LookupCode == 4) ? ltAllCorresponding : ltCurrentField;
        ValCheck.LookupAccess = check.LookupCode <= 2 ? laFillNoHelp : laHelpAndFill;
    }
}

// ---- Referential integrity

void TRestructure::AddRefInt(const QString& Name, const QString& IndexName)
{
    // The link points at the master table's primary key, so that table is read now and has to have
    // one. Its key also decides how many fields the link pairs up.
    const QList<TBDEIndexDesc> master = ReadIndexDescriptors(RefInt.MasterTableName);
    if (master.isEmpty() || !master.first().Primary)
        DatabaseError(u"Master table does not have a primary index!"_s);
    const auto own = std::find_if(Indexes.begin(), Indexes.end(), [&](const TBDEIndexDesc& index) {
        return index.Name.compare(IndexName, Qt::CaseInsensitive) == 0;
    });
    // Without the index the key fields of the dependent table are unknown.
    if (own == Indexes.end())
        DatabaseError(u"Index \"%1\" not found."_s.arg(IndexName));
    TBDERefIntDesc descriptor;
    descriptor.Name = Name;
    descriptor.MasterTable = RefInt.MasterTableName;
    descriptor.UpdateQualifier = RefInt.ModifyOperation == urCascade ? 1 : 0;
    descriptor.DeleteQualifier = RefInt.DeleteOperation == urCascade ? 1 : 0;
    descriptor.FieldCount = master.first().FieldsInKey;
    // The fields are paired by place: the first key field of the named index with the first of the
    // master's key, and so on.
    descriptor.ThisFields = own->KeyFields;
    descriptor.MasterFields = master.first().KeyFields;
    RefInts.append(descriptor);
    RefIntOps.append(opAdd);
}

void TRestructure::DropRefInt(const QString& Name)
{
    for (int i = 0; i < RefInts.size(); ++i)
        if (RefInts[i].Name.compare(Name, Qt::CaseInsensitive) == 0) {
            // Only marked; the entry stays in RefInts, and DoRestructure treats the mark as a
            // pending operation.
            RefIntOps[i] = opDrop;
            return;
        }
    DatabaseError(u"Referential integrity not found!"_s);
}

// ---- Apply

void TRestructure::ApplyPrimaryIndex()
{
    // PrimaryIndexFieldCount is the wanted key size, HadPrimaryIndex tells whether the file had a
    // key when loaded. The two together decide between adding, changing and dropping.
    const int n = PrimaryIndexFieldCount;
    if (!HadPrimaryIndex && n > 0) {
        TBDEIndexDesc primary;
        primary.Primary = primary.Unique = primary.Maintained = true;
        Indexes.append(primary);
        IndexOps.append(opAdd);
    }
    for (int i = 0; i < Indexes.size(); ++i) {
        TBDEIndexDesc& index = Indexes[i];
        if (!index.Primary)
            continue;
        // Covers the larger of the old and new sizes. Shrinking a key from 3 fields to 1 renumbers
        // three entries, and FieldsInKey then says that one of them counts.
        const int entries = std::min(std::max(index.FieldsInKey, n), MaxKeyFields);
        for (int k = 0; k < entries; ++k)
            index.KeyFields[k] = k + 1;
        index.FieldsInKey = n;
        // Size 0 drops the key, a size without an earlier key adds it, and anything else is marked
        // opModify, even when the size is the same.
        IndexOps[i] = n == 0 ? opDrop : (!HadPrimaryIndex ? opAdd : opModify);
    }
}

void TRestructure::DoRestructure()
{
    if (!m_Loaded)
        return;
    // Sorts indexes instead of the checks themselves, so that checks and operations can be put in
    // field order together. The stable sort leaves checks with equal numbers in their earlier
    // order.
    std::vector<int> order(ValChecks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ValChecks[a].FieldNumber < ValChecks[b].FieldNumber; });
    QList<TBDEValCheckDesc> checks;
    QList<int> checkOps;
    for (int i : order) {
        checks.append(ValChecks[i]);
        checkOps.append(ValCheckOps[i]);
    }
    ValChecks = checks;
    ValCheckOps = checkOps;
    // Tested before the index or the file is changed. One pending check or link is enough to stop
    // the whole run, including field changes that could have been written.
    const bool pendingChecks = std::any_of(ValCheckOps.begin(), ValCheckOps.end(), [](int op) { return op != opNone; });
    const bool pendingRefInts = std::any_of(RefIntOps.begin(), RefIntOps.end(), [](int op) { return op != opNone; });
    if (pendingChecks || pendingRefInts)
        DatabaseError(u"Validity checks and referential integrity cannot be written to Paradox tables on this "
                      u"platform; the table is left as it was."_s);
    ApplyPrimaryIndex();
    WriteTable();
    const QString table = m_TableName;
    // Loading the table again clears the operation lists and makes each SourceField match the new
    // file, so further edits start from what is now on disk.
    SetTableName(table);
}

// Fields and sources run in parallel: the entry at an index says which old column supplies that
// field. New order, names, types and sizes all take effect in a single rewrite.
void TRestructure::WriteTable()
{
    QList<TParadoxField> fields;
    QList<int> sources;
    for (const TBDEFieldDesc& descriptor : Fields) {
        TParadoxField field;
        field.Name = descriptor.Name;
        field.Type = FieldTypeFromBDE(descriptor.PhysicalType);
        field.Units1 = descriptor.Units1;
        field.Units2 = descriptor.Units2;
        fields.append(field);
        sources.append(descriptor.SourceField);
    }
    // Stays 0 when there is no primary index or it is marked opDrop, so the table is then
    // rewritten without a key.
    int keys = 0;
    for (int i = 0; i < Indexes.size(); ++i)
        if (Indexes[i].Primary && IndexOps[i] != opDrop)
            keys = Indexes[i].FieldsInKey;
    RewriteParadoxTable(TablePath(m_TableName), fields, sources, keys);
}
