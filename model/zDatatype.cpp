/*
 * Holds one data type's settings, such as its name, length, precision and flags, and derives the
 * physical texts from them. The type definitions are looked up through the owner chain at each
 * use; without a dictionary at its top, most derived answers are empty and most checks pass. A
 * setter that really changes a value runs DoChange, which refills PhysName and the two physical
 * rare texts from the definition's templates. ReadXML stores its fields directly and runs DoChange
 * once, after the last of them. ValidateName tests a proposed value without storing it, while
 * CheckObject tests the stored ones and corrects some of them.
 */
#include "model/zDatatype.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"

using namespace Qt::StringLiterals;

namespace {

// The capability behind each property whose support the target's types decide.
struct PropertyCapability
{
    QLatin1StringView Property;
    int Capability;
};
// GetPropertySupport takes the first entry whose name matches. A property without an entry here,
// such as DataType, is reported as supported (0) whatever the target.
const PropertyCapability PropertyCapabilities[] = {
    {"Length"_L1, dcLength},
    {"Precision"_L1, dcPrecision},
    {"Items"_L1, dcItems},
    {"Expression"_L1, dcExpression},
    {"CharacterSet"_L1, dcCharacterSet},
    {"Collation"_L1, dcCollation},
    {"SubType"_L1, dcSubType},
    {"SegmentSize"_L1, dcSegmentSize},
    {"DTOptions"_L1, dcDataTypeOptions},
    {"ArrayOptions"_L1, dcArrayOptions},
    {"Increment"_L1, dcIncrement},
    {"Seed"_L1, dcSeed},
    {"Unsigned"_L1, dcUnsigned},
    {"ZeroFill"_L1, dcZeroFill},
    {"AutoNumber"_L1, dcAutoNumber},
};

bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// The whole trimmed text has to be a number that fits 32 bits: " 12 " gives 12, while "", "12a"
// and "3000000000" all give Default.
qint32 XMLInteger(const QString& Text, qint32 Default)
{
    bool ok = false;
    const qint32 value = Text.trimmed().toInt(&ok);
    return ok ? value : Default;
}

} // namespace

TCRVDataType::TCRVDataType(TCRVObject* AOwner) : Owner(AOwner)
{
    InitNewDataType();
}

// Climbs the owners until it meets null or an object that is not a named object, and only that
// last object is asked whether it is the dictionary. Nothing is cached, so a change of owner takes
// effect at the next call. The result can be null and stays the property of the dictionary.
TSLDatatypes* TCRVDataType::GetDataTypes() const
{
    TCRVObject* o = Owner;
    while (TCRVNamedObject* named = o ? o->AsNamedObject() : nullptr)
        o = named->Owner;
    TCRVDataDictionary* dictionary = o ? o->AsDataDictionary() : nullptr;
    return dictionary ? dictionary->DataTypes.get() : nullptr;
}

// Reading never allocates: an object without a record of its own answers with one shared record of
// empty texts. Writers have to go through EditRareTexts instead, which gives the object its own.
const TCRVDataType::TRareTexts& TCRVDataType::RareTexts() const
{
    static const TRareTexts none;
    return m_RareTexts ? *m_RareTexts : none;
}

TCRVDataType::TRareTexts& TCRVDataType::EditRareTexts()
{
    if (!m_RareTexts)
        m_RareTexts = std::make_unique<TRareTexts>();
    return *m_RareTexts;
}

// DataType has to be set before ResetToTypeDefaults, which looks up the default length and
// precision by that name.
void TCRVDataType::InitNewDataType()
{
    PhysName.clear();
    SetRareText(&TRareTexts::PhysAutoNumberText, QString());
    SetRareText(&TRareTexts::PhysExtraText, QString());
    // Stored without their setters: the change at the end works out what each change of theirs
    // would, and a model's reader makes thousands of data types.
    Length = u"0"_s;
    Precision = 0;
    Seed = 1;
    Increment = 1;
    SetRareText(&TRareTexts::Items, QString());
    Unsigned = false;
    ZeroFill = false;
    AllowZeroLength = false;
    AutoNumber = false;
    TDefRec record;
    const TSLDatatypes* types = GetDataTypes();
    DataType = types && types->GetDefaultDataType(record) ? record.ListName : QString();
    ResetToTypeDefaults();
    // The list name was stored without a setter, and a default with no default length changes
    // nothing above: the physical texts would stay empty.
    DoChange();
}

// The comparison spares the refill of the physical texts when nothing changed. The field is
// written before DoChange because DoChange reads the fields, not Value.
template <typename T> void TCRVDataType::Store(T& Field, const T& Value)
{
    if (Field == Value)
        return;
    Field = Value;
    DoChange();
}

// Does for a rare text what Store does for a plain field. The comparison reads through RareTexts,
// so setting an empty text on an object without a record returns early and allocates nothing.
void TCRVDataType::StoreRare(QString TRareTexts::*Field, const QString& Value)
{
    if (RareTexts().*Field == Value)
        return;
    EditRareTexts().*Field = Value;
    DoChange();
}

// Writes without running DoChange, which is why DoChange itself can use it for the physical texts
// without calling itself again. An empty value is dropped when there is no record, since a missing
// record already reads as empty.
void TCRVDataType::SetRareText(QString TRareTexts::*Field, QString Value)
{
    if (m_RareTexts || !Value.isEmpty())
        EditRareTexts().*Field = std::move(Value);
}

// A name or synonym the target knows is stored as the list's own name; an unknown one is kept as
// given, for CheckObject to map later. Length, precision and the other settings stay as they are:
// a caller that wants the new type's defaults calls ResetToTypeDefaults afterwards, as
// SetPropertyValue does.
void TCRVDataType::SetListName(const QString& Value)
{
    QString name = Value;
    if (const TSLDatatypes* types = GetDataTypes()) {
        const int index = types->IndexOfNameOrSynonym(Value);
        if (index >= 0)
            name = types->ListNameIndex().value(index);
    }
    Store(DataType, name);
}

// The length is text and is stored unchecked, as are the values of the setters below; ranges are
// tested in ValidateName and CheckObject. "0" stands for no length.
void TCRVDataType::SetLength(const QString& Value)
{
    Store(Length, Value);
}
void TCRVDataType::SetPrecision(qint32 Value)
{
    Store(Precision, Value);
}
void TCRVDataType::SetSeed(qint32 Value)
{
    Store(Seed, Value);
}
void TCRVDataType::SetIncrement(qint32 Value)
{
    Store(Increment, Value);
}
void TCRVDataType::SetUnsigned(bool Value)
{
    Store(Unsigned, Value);
}
void TCRVDataType::SetZeroFill(bool Value)
{
    Store(ZeroFill, Value);
}
void TCRVDataType::SetAllowZeroLength(bool Value)
{
    Store(AllowZeroLength, Value);
}
void TCRVDataType::SetAutoNumber(bool Value)
{
    Store(AutoNumber, Value);
}
void TCRVDataType::SetItems(const QString& Value)
{
    StoreRare(&TRareTexts::Items, Value);
}
void TCRVDataType::SetExpression(const QString& Value)
{
    StoreRare(&TRareTexts::Expression, Value);
}
void TCRVDataType::SetCharacterSet(const QString& Value)
{
    StoreRare(&TRareTexts::CharacterSet, Value);
}
void TCRVDataType::SetCollation(const QString& Value)
{
    StoreRare(&TRareTexts::Collation, Value);
}
void TCRVDataType::SetSubType(const QString& Value)
{
    StoreRare(&TRareTexts::SubType, Value);
}
void TCRVDataType::SetSegmentSize(const QString& Value)
{
    StoreRare(&TRareTexts::SegmentSize, Value);
}
void TCRVDataType::SetDataTypeOptions(const QString& Value)
{
    StoreRare(&TRareTexts::DTOptions, Value);
}
void TCRVDataType::SetArrayOptions(const QString& Value)
{
    StoreRare(&TRareTexts::ArrayOptions, Value);
}

// Refills the physical texts even though no value here has changed, which the setters would not do
// because they return early on an equal value.
void TCRVDataType::Changed()
{
    DoChange();
}

// Without definitions nothing is reset. With definitions but an unknown type name, length and
// precision keep their values while the other settings still go back to their defaults. Each
// setter that changes something refills the physical texts, so this can run DoChange several
// times.
void TCRVDataType::ResetToTypeDefaults()
{
    if (GetDataTypes() == nullptr)
        return;
    TDefRec record;
    if (GetTypeDefinition(record)) {
        SetLength(QString::number(record.DefLength));
        SetPrecision(record.DefPrecision);
    }
    SetSeed(1);
    SetIncrement(1);
    SetUnsigned(false);
    SetZeroFill(false);
    SetAllowZeroLength(false);
    SetAutoNumber(false);
    SetItems(QString());
    SetExpression(QString());
    SetCharacterSet(QString());
    SetCollation(QString());
    SetSubType(QString());
    SetSegmentSize(QString());
    SetDataTypeOptions(QString());
    SetArrayOptions(QString());
}

// Hands out a copy, so the caller may keep or alter it freely. On false, Record is left as it came
// in.
bool TCRVDataType::GetTypeDefinition(TDefRec& Record) const
{
    const TSLDatatypes* types = GetDataTypes();
    if (types == nullptr)
        return false;
    const TDefRec* record = types->FindRecord(DataType);
    if (record == nullptr)
        return false;
    Record = *record;
    return true;
}

int TCRVDataType::GetTypeGroup() const
{
    TDefRec record;
    return GetTypeDefinition(record) ? TypeGroupFromText(record.TypeGroup) : dtgUnknown;
}

bool TCRVDataType::RequiresLength() const
{
    const TSLDatatypes* types = GetDataTypes();
    return types && types->HasLengthParameter(DataType);
}

// Unlike the length test, this one also depends on the current Length, so the answer can change
// when only the length does.
bool TCRVDataType::RequiresPrecision() const
{
    const TSLDatatypes* types = GetDataTypes();
    return types && types->HasPrecisionParameter(DataType, Length);
}

// Takes a snapshot of the settings for the template and build functions. AutoNumber and DataType
// are not part of it, so the callers that need them pass them separately.
TDataTypeValues TCRVDataType::GetValues() const
{
    TDataTypeValues v;
    v.Length = Length;
    v.Precision = Precision;
    v.Seed = Seed;
    v.Increment = Increment;
    v.Unsigned = Unsigned;
    v.ZeroFill = ZeroFill;
    v.AllowZeroLength = AllowZeroLength;
    const TRareTexts& rare = RareTexts();
    v.Items = rare.Items;
    v.Expression = rare.Expression;
    v.CharacterSet = rare.CharacterSet;
    v.Collation = rare.Collation;
    v.SubType = rare.SubType;
    v.SegmentSize = rare.SegmentSize;
    v.DTOptions = rare.DTOptions;
    v.ArrayOptions = rare.ArrayOptions;
    return v;
}

// Built afresh at each call from the current values, with the auto number flag taken into account;
// it is not the stored PhysName.
QString TCRVDataType::GetPhysicalText() const
{
    const TSLDatatypes* types = GetDataTypes();
    return types ? types->BuildPhysicalDataType(AutoNumber, DataType, GetValues()) : QString();
}

QString TCRVDataType::GetAutoNumberText() const
{
    const TSLDatatypes* types = GetDataTypes();
    return types ? types->BuildAutoNumberClause(AutoNumber, DataType, GetValues()) : QString();
}

QString TCRVDataType::GetPhysicalTypeName() const
{
    const TSLDatatypes* types = GetDataTypes();
    return types ? types->BuildPhysicalTypeName(DataType, GetValues()) : QString();
}

// Null when there is no owner or when the owner is not a named object; ReportMessage copes with
// both.
TCRVNamedObject* TCRVDataType::MessageObject() const
{
    return dynamic_cast<TCRVNamedObject*>(Owner);
}

// With a handler, messages of every kind go to it and the caller carries on afterwards. Without
// one, an error is thrown as ECRVError and any other kind is dropped silently. The sender passed
// on is the named owner, or this data type when there is none.
void TCRVDataType::ReportMessage(TCRVMessageKind Kind, const QString& Text, const TCRVMessageEvent& Handler)
{
    if (TCRVNamedObject* owner = MessageObject(); Handler)
        Handler(owner ? static_cast<TCRVObject*>(owner) : this, Kind, owner, Text);
    else if (Kind == mkError)
        throw ECRVError(Text);
}

// A name that matches nothing gives an empty text, the same answer as a property that is empty.
// PhysName can be read here but has no branch in SetPropertyValue, because it is derived.
QString TCRVDataType::GetPropertyValue(const QString& PropertyName) const
{
    const QString& n = PropertyName;
    if (Is(n, "DataType"_L1))
        return DataType;
    if (Is(n, "Length"_L1))
        return Length;
    if (Is(n, "Precision"_L1))
        return QString::number(Precision);
    if (Is(n, "Seed"_L1))
        return QString::number(Seed);
    if (Is(n, "Increment"_L1))
        return QString::number(Increment);
    if (Is(n, "AutoNumber"_L1))
        return BoolToYesNo(AutoNumber);
    if (Is(n, "Items"_L1))
        return RareTexts().Items;
    if (Is(n, "Unsigned"_L1))
        return BoolToYesNo(Unsigned);
    if (Is(n, "ZeroFill"_L1))
        return BoolToYesNo(ZeroFill);
    if (Is(n, "Expression"_L1))
        return RareTexts().Expression;
    if (Is(n, "CharacterSet"_L1))
        return RareTexts().CharacterSet;
    if (Is(n, "Collation"_L1))
        return RareTexts().Collation;
    if (Is(n, "SubType"_L1))
        return RareTexts().SubType;
    if (Is(n, "SegmentSize"_L1))
        return RareTexts().SegmentSize;
    if (Is(n, "DTOptions"_L1))
        return RareTexts().DTOptions;
    if (Is(n, "ArrayOptions"_L1))
        return RareTexts().ArrayOptions;
    if (Is(n, "PhysName"_L1))
        return PhysName;
    return QString();
}

// Texts are converted and stored without range checks, and an unknown property name is ignored.
void TCRVDataType::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    const QString& n = PropertyName;
    const bool yes = YesNoToBool(Text);
    if (Is(n, "DataType"_L1)) {
        // A different type name brings that type's defaults, so the name is set first and the
        // reset then looks up the new definition. Setting the name already held keeps length,
        // precision and the rest. To load several properties by name, set DataType first, or its
        // reset overwrites the others.
        if (Text != DataType) {
            SetListName(Text);
            ResetToTypeDefaults();
        }
    } else if (Is(n, "Length"_L1)) {
        SetLength(Text);
    } else if (Is(n, "Precision"_L1)) {
        SetPrecision(LeadingIntegerValue(Text));
    } else if (Is(n, "Seed"_L1)) {
        SetSeed(LeadingIntegerValue(Text));
    } else if (Is(n, "Increment"_L1)) {
        SetIncrement(LeadingIntegerValue(Text));
    } else if (Is(n, "AutoNumber"_L1)) {
        SetAutoNumber(yes);
    } else if (Is(n, "Items"_L1)) {
        SetItems(Text);
    } else if (Is(n, "Unsigned"_L1)) {
        SetUnsigned(yes);
    } else if (Is(n, "ZeroFill"_L1)) {
        SetZeroFill(yes);
    } else if (Is(n, "Expression"_L1)) {
        SetExpression(Text);
    } else if (Is(n, "CharacterSet"_L1)) {
        SetCharacterSet(Text);
    } else if (Is(n, "Collation"_L1)) {
        SetCollation(Text);
    } else if (Is(n, "SubType"_L1)) {
        SetSubType(Text);
    } else if (Is(n, "SegmentSize"_L1)) {
        SetSegmentSize(Text);
    } else if (Is(n, "DTOptions"_L1)) {
        SetDataTypeOptions(Text);
    } else if (Is(n, "ArrayOptions"_L1)) {
        SetArrayOptions(Text);
    }
}

// Returns 0 when the property is supported or nothing is known against it, 1 when the target has
// the capability but the current type lacks it, and 2 when the target's combined capabilities lack
// it.
quint8 TCRVDataType::GetPropertySupport(const QString& PropertyName) const
{
    const TSLDatatypes* types = GetDataTypes();
    if (types == nullptr)
        return 0;
    for (const PropertyCapability& pc : PropertyCapabilities) {
        if (!Is(PropertyName, pc.Property))
            continue;
        if (!types->AllCapabilities().Contains(pc.Capability))
            return 2;
        return types->GetCapabilities(DataType).Contains(pc.Capability) ? 0 : 1;
    }
    return 0;
}

// Checks Value against the current DataType before it is stored. The handler passed on is empty,
// so ReportMessage throws at the first problem and the statements after it do not run; a normal
// return means no objection was found.
void TCRVDataType::ValidateName(const QString& PropertyName, const QString& Value)
{
    const TSLDatatypes* types = GetDataTypes();
    if (types == nullptr)
        return;
    const TDataTypeCapabilities caps = types->GetCapabilities(DataType);
    TDefRec record;
    const bool known = GetTypeDefinition(record);
    const qint32 number = LeadingIntegerValue(Value);
    const TCRVMessageEvent noHandler;
    if (Is(PropertyName, "Length"_L1)) {
        // A text that is not a plain digit string, for example "max", is let through here without
        // further checks.
        if (!caps.Contains(dcLength) || !IsDigitString(Value))
            return;
        bool inRange = false;
        // With a MaxLength of 255, "300" fails the comparison, while "99999999999" does not fit 32
        // bits, clears inRange and is refused even if the type sets no maximum. A MaxLength below
        // 1 means that there is no limit.
        const qint32 length = Value.toInt(&inRange);
        // A digit string past the range of a length is too long, not negative.
        if (!inRange || (known && record.MaxLength >= 1 && length > record.MaxLength))
            ReportMessage(mkError, u"Length for data type \"%1\" exceeds max length."_s.arg(DataType),
                          noHandler);
        if (inRange && length == 0 && RequiresLength())
            ReportMessage(mkError, u"Length is required for data type \"%1\"."_s.arg(DataType), noHandler);
    } else if (Is(PropertyName, "Precision"_L1)) {
        if (!caps.Contains(dcPrecision))
            return;
        if (number < 0)
            ReportMessage(mkError, u"Precision may not be less than zero."_s, noHandler);
        if (number == 0 && RequiresPrecision())
            ReportMessage(mkError, u"Precision is required for data type \"%1\"."_s.arg(DataType), noHandler);
    } else if (Is(PropertyName, "Items"_L1)) {
        // Only types of the group "Set" must have items; other types with the capability may leave
        // them empty.
        if (caps.Contains(dcItems) && known && record.TypeGroup == u"Set"_s && TrimControl(Value).isEmpty())
            ReportMessage(mkError, u"At least one item is required for data type \"%1\"."_s.arg(DataType),
                          noHandler);
    } else if (Is(PropertyName, "Increment"_L1)) {
        if (caps.Contains(dcIncrement) && number == 0)
            ReportMessage(mkError, u"Increment can not be zero for data type \"%1\"."_s.arg(DataType),
                          noHandler);
    } else if (Is(PropertyName, "DataType"_L1)) {
        if (types->IndexOfListName(Value) < 0)
            ReportMessage(mkError, u"Data type \"%1\" does not exist in list of data types."_s.arg(Value),
                          noHandler);
    }
}

// Copies the fields directly, the physical texts included, and runs no DoChange. Owner is left
// alone, so the texts remain those worked out for the source until Changed or an effective setter
// refills them from this object's own definitions.
void TCRVDataType::Assign(const TCRVDataType& Source, bool)
{
    const TCRVDataType* s = &Source;
    Precision = s->Precision;
    Seed = s->Seed;
    Increment = s->Increment;
    Unsigned = s->Unsigned;
    ZeroFill = s->ZeroFill;
    AllowZeroLength = s->AllowZeroLength;
    AutoNumber = s->AutoNumber;
    Length = s->Length;
    // The rare texts are copied by value into this object's own record, so later edits on one side
    // do not reach the other. A source without a record frees this one's, which also clears texts
    // set earlier.
    if (s->m_RareTexts)
        EditRareTexts() = *s->m_RareTexts;
    else
        m_RareTexts.reset();
    DataType = s->DataType;
    PhysName = s->PhysName;
}

// The result is true whenever the method returns; problems show only through Handler or an
// exception. With a handler, all checks run and settings the type does not allow are corrected.
// Without one, the first error throws, and since each message comes before its correction, that
// setting is left as it was.
bool TCRVDataType::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    const TSLDatatypes* types = GetDataTypes();
    if (types == nullptr)
        return true;
    if (types->IndexOfListName(DataType) < 0) {
        // An empty list means that no name could be checked, so this throws even when a handler is
        // given.
        if (types->Count() == 0)
            throw ECRVError(u"Cannot validate datatype(s). Please ensure that the database type file(*.typ) "
                            u"located in the definitions folder of your installation folder is valid."_s);
        TDefRec mapped;
        QString message;
        types->MapSourceDataType(0, DataType, mapped, message);
        // The mapped name is stored before the warning goes out, so a handler that looks at this
        // object already sees the new type.
        if (!mapped.ListName.isEmpty())
            SetListName(mapped.ListName);
        if (!message.isEmpty())
            ReportMessage(mkWarning, message, Handler);
    }
    TDefRec record;
    // A name that is still unknown is judged by the rules of the list's first type, though the
    // messages go on naming DataType. Record 0 exists, because an empty list has already thrown
    // above.
    if (!GetTypeDefinition(record))
        record = types->GetRecord(0);

    const TDataTypeCapabilities caps = types->GetCapabilities(record.ListName);
    const qint32 length = LeadingIntegerValue(Length);
    const auto error = [&](const QString& Text) { ReportMessage(mkError, Text, Handler); };
    const auto named = [&](const QString& Pattern) { return Pattern.arg(DataType); };

    if (caps.Contains(dcItems) && record.TypeGroup == u"Set"_s && TrimControl(RareTexts().Items).isEmpty())
        error(named(u"At least one item is required for data type \"%1\"."_s));
    // A maximum below 1 counts as no limit, as in ValidateName.
    if (length > 0 && caps.Contains(dcLength) && record.MaxLength >= 1 && length > record.MaxLength)
        error(named(u"Length for data type \"%1\" exceeds max length."_s));
    if (length < 0 && caps.Contains(dcLength))
        error(u"Length may not be less than zero."_s);
    if (caps.Contains(dcPrecision) && Precision < 0)
        error(u"Precision may not be less than zero."_s);
    // A zero increment matters here only while AutoNumber is on, whereas ValidateName refuses it
    // for a type with the capability regardless of that flag.
    if (caps.Contains(dcIncrement) && AutoNumber && Increment == 0)
        error(named(u"Increment can not be zero for data type \"%1\"."_s));
    // This check and those down to the items report first and then correct through the setter, so
    // that the physical texts follow the corrected value.
    if (!caps.Contains(dcUnsigned) && Unsigned) {
        error(named(u"Unsigned not allowed for data type \"%1\". Unsigned set to false."_s));
        SetUnsigned(false);
    }
    if (!caps.Contains(dcZeroFill) && ZeroFill) {
        error(named(u"Zerofill not allowed for data type \"%1\". Zerofill set to false."_s));
        SetZeroFill(false);
    }
    // Decided by the definition's own EnableAutoNumber, not by a capability as in the neighbouring
    // checks.
    if (!record.EnableAutoNumber && AutoNumber) {
        error(named(u"Identity not allowed for data type \"%1\". Identity set to false."_s));
        SetAutoNumber(false);
    }
    // The comparison is on the text, so anything but "0" counts as a length, including "max" and
    // an empty text.
    if (!caps.Contains(dcLength) && Length != u"0"_s) {
        error(named(u"No length allowed for data type \"%1\". Length set to zero."_s));
        SetLength(u"0"_s);
    }
    if (!caps.Contains(dcPrecision) && Precision != 0) {
        error(named(u"No precision allowed for data type \"%1\". Precision set to zero."_s));
        SetPrecision(0);
    }
    if (!caps.Contains(dcItems) && !RareTexts().Items.isEmpty()) {
        error(named(u"No items allowed for data type \"%1\". Items deleted."_s));
        SetItems(QString());
    }
    // A template with "[(%L" or "[%L" can do without a length. For example, "varchar[(%L)]" passes
    // with length "0", while "varchar(%L)" is reported. There is no value to correct to, so the
    // length stays "0".
    if (Length == u"0"_s && caps.Contains(dcLength) && !record.PhysName.contains(u"[(%L"_s) &&
        !record.PhysName.contains(u"[%L"_s))
        error(named(u"Length is required for data type \"%1\"."_s));
    return true;
}

// Works out the derived texts from the current fields. It writes fields directly or through
// SetRareText, because the public setters would call back into it. Without definitions it leaves
// the texts untouched; with definitions but an unknown type it clears them, so that no text of a
// former type lingers.
void TCRVDataType::DoChange()
{
    const TSLDatatypes* types = GetDataTypes();
    if (types == nullptr)
        return;
    // The definition's own record, not a copy: this runs on every change of every data type.
    const TDefRec* record = types->FindRecord(DataType);
    // A name read from a file may be a synonym of the list's: it stands for the list's name.
    if (!record)
        if (const QString listName = types->FindBySynonym(DataType); !listName.isEmpty()) {
            // Stored directly, not through SetListName, and looked up again so that the templates
            // below belong to the name now held.
            DataType = listName;
            record = types->FindRecord(DataType);
        }
    if (!record) {
        PhysName.clear();
        SetRareText(&TRareTexts::PhysExtraText, QString());
        SetRareText(&TRareTexts::PhysAutoNumberText, QString());
        return;
    }
    // The same name as the definition's shares its text.
    if (DataType == record->ListName)
        DataType = record->ListName;
    const TDataTypeValues values = GetValues();
    PhysName = FillDataTypeTemplate(record->PhysName, values, false);
    // An empty result does not create a rare record, so types without extra or auto number text
    // stay small.
    SetRareText(&TRareTexts::PhysExtraText, FillDataTypeTemplate(record->PhysExtra, values, false));
    SetRareText(&TRareTexts::PhysAutoNumberText, FillDataTypeTemplate(record->PhysAutoNumber, values, false));
}

// The block is tagged DT whatever tag the caller asks for.
void TCRVDataType::AppendXMLElementTo(QString& XML, const QString&) const
{
    AppendXMLBlockStart(XML, u"DT"_s);
    AppendXMLContent(XML);
    AppendXMLBlockEnd(XML, u"DT"_s);
}

QString TCRVDataType::WriteXMLElement(const QString& Tag) const
{
    QString xml;
    AppendXMLElementTo(xml, Tag);
    return xml;
}

// Leaves out zero length and precision, false flags and empty texts; ReadXML supplies the same
// defaults for missing elements, so the two have to change together. Seed and increment are
// written even at their default of 1. The physical texts are not written, because ReadXML has
// DoChange work them out again.
void TCRVDataType::AppendXMLContent(QString& t) const
{
    AppendXMLElement(t, u"DTLISTNAME"_s, DataType);
    if (Length != u"0"_s)
        AppendXMLElement(t, u"LE"_s, Length);
    if (Precision != 0)
        AppendXMLElement(t, u"PR"_s, Precision);
    AppendXMLElement(t, u"SD"_s, Seed);
    AppendXMLElement(t, u"INC"_s, Increment);
    const auto flag = [&t](const QString& Tag, bool Value) {
        if (Value)
            AppendXMLElement(t, Tag, u"1"_s);
    };
    flag(u"UNS"_s, Unsigned);
    flag(u"ZF"_s, ZeroFill);
    flag(u"AZL"_s, AllowZeroLength);
    const TRareTexts& rare = RareTexts();
    AddXMLElementIfNotEmpty(t, u"ITMS"_s, rare.Items);
    flag(u"AN"_s, AutoNumber);
    AddXMLElementIfNotEmpty(t, u"EXPR"_s, rare.Expression);
    AddXMLElementIfNotEmpty(t, u"CHARSET"_s, rare.CharacterSet);
    AddXMLElementIfNotEmpty(t, u"COLLATION"_s, rare.Collation);
    AddXMLElementIfNotEmpty(t, u"SUBTYPE"_s, rare.SubType);
    AddXMLElementIfNotEmpty(t, u"SGSIZE"_s, rare.SegmentSize);
    AddXMLElementIfNotEmpty(t, u"DTOPT"_s, rare.DTOptions);
    AddXMLElementIfNotEmpty(t, u"AROPT"_s, rare.ArrayOptions);
}

// A missing element takes its default and a malformed number does too, so the method returns true
// for whatever text it is given.
bool TCRVDataType::ReadXML(const QString& Text)
{
    const TCRVOwnXMLElements own(Text);
    DataType = own.Value(u"DTLISTNAME"_s, QString());
    Length = own.Value(u"LE"_s, u"0"_s);
    Precision = XMLInteger(own.Value(u"PR"_s, u"0"_s), 0);
    Seed = XMLInteger(own.Value(u"SD"_s, u"1"_s), 1);
    Increment = XMLInteger(own.Value(u"INC"_s, u"1"_s), 1);
    Unsigned = ZeroOneToBool(own.Value(u"UNS"_s, u"0"_s));
    ZeroFill = ZeroOneToBool(own.Value(u"ZF"_s, u"0"_s));
    AllowZeroLength = ZeroOneToBool(own.Value(u"AZL"_s, u"0"_s));
    AutoNumber = ZeroOneToBool(own.Value(u"AN"_s, u"0"_s));
    // Drops the old record first, so no text from before the read survives. The loop below then
    // creates a new one only if some element is not empty.
    m_RareTexts.reset();
    const std::pair<QString TRareTexts::*, QString> rare[] = {
        {&TRareTexts::Items, u"ITMS"_s},           {&TRareTexts::Expression, u"EXPR"_s},
        {&TRareTexts::CharacterSet, u"CHARSET"_s}, {&TRareTexts::Collation, u"COLLATION"_s},
        {&TRareTexts::SubType, u"SUBTYPE"_s},      {&TRareTexts::SegmentSize, u"SGSIZE"_s},
        {&TRareTexts::DTOptions, u"DTOPT"_s},      {&TRareTexts::ArrayOptions, u"AROPT"_s}};
    for (const auto& [field, tag] : rare)
        SetRareText(field, own.Value(tag, QString()));
    // Has to come after all fields are read, since the templates are filled from them. It also
    // replaces a synonym read as the type name by the list's own name.
    DoChange();
    return true;
}
