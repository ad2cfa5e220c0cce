/*
 * Gives a conversion rule access to its text fields by name. A table pairs each property name with
 * a pointer to a member, and reading and writing both resolve names through it, so they agree on
 * what is stored. Reading also composes two display texts, and the support query looks up the
 * source type to decide whether a length range applies.
 */
#include "model/zDCR.h"

#include "model/zSLDatatypes.h"

#include "foundation/zStringUtils.h"

using namespace Qt::StringLiterals;

namespace {

struct TRuleField
{
    QLatin1StringView Name;
    QString TDCRLine::*Field;
};

// A row makes a field both readable and writable by name; a field without one reads as empty and
// ignores writes.
const TRuleField RuleFields[] = {
    {"SourceDataType"_L1, &TDCRLine::SourceDataType},
    {"SourceDBID"_L1, &TDCRLine::SourceDBID},
    {"SourceLengthRangeFrom"_L1, &TDCRLine::SourceLengthRangeFrom},
    {"SourceLengthRangeTo"_L1, &TDCRLine::SourceLengthRangeTo},
    {"DestinationDataType"_L1, &TDCRLine::DestinationDataType},
    {"DestinationLengthConversion"_L1, &TDCRLine::DestinationLengthConversion},
    {"DestinationPrecisionConversion"_L1, &TDCRLine::DestinationPrecisionConversion},
    {"DestinationDBID"_L1, &TDCRLine::DestinationDBID}};

QString TDCRLine::*FieldOf(const QString& Name)
{
    for (const TRuleField& f : RuleFields)
        if (SameText(Name, f.Name))
            return f.Field;
    return nullptr;
}

} // namespace

TDCRLine::TDCRLine(TCRVObject* Owner) : TCRVNamedObject(Owner) {}

const TCRVNamedObjectClass& TDCRLine::ClassType() const
{
    return ClassOf<TDCRLine>();
}

QString TDCRLine::GetPropertyValue(const QString& PropertyName) const
{
    if (QString TDCRLine::*field = FieldOf(PropertyName))
        return this->*field;
    // Type "CHAR" with 1 and 10 reads "CHAR (1-10)", with 1 alone "CHAR (>1)"; an upper bound
    // without a lower one is not shown.
    if (SameText(PropertyName, "Source"_L1)) {
        QString text = SourceDataType;
        const QString from = TrimControl(SourceLengthRangeFrom);
        const QString to = TrimControl(SourceLengthRangeTo);
        if (!from.isEmpty())
            text += to.isEmpty() ? " (>"_L1 + from + QLatin1Char(')')
                                 : " ("_L1 + from + QLatin1Char('-') + to + QLatin1Char(')');
        return text;
    }
    if (SameText(PropertyName, "Destination"_L1)) {
        QString text = DestinationDataType;
        const QString length = TrimControl(DestinationLengthConversion);
        const QString precision = TrimControl(DestinationPrecisionConversion);
        // The comma needs both parts: 10 and 2 give " (10,2)", a precision of 2 alone gives "
        // (2)".
        if (!length.isEmpty() || !precision.isEmpty())
            text += " ("_L1 + length + (!length.isEmpty() && !precision.isEmpty() ? ","_L1 : ""_L1) +
                    precision + QLatin1Char(')');
        return text;
    }
    return QString();
}

void TDCRLine::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    // The composed "Source" and "Destination" have no row, so writing them changes nothing.
    if (QString TDCRLine::*field = FieldOf(PropertyName))
        this->*field = Text;
}

quint8 TDCRLine::GetPropertySupport(const QString& PropertyName) const
{
    if (SourceDataTypes && (SameText(PropertyName, "SourceLengthRangeFrom"_L1) ||
                            SameText(PropertyName, "SourceLengthRangeTo"_L1))) {
        const int i = SourceDataTypes->IndexOfListName(SourceDataType);
        // A type not found in the list skips this test and gets the inherited answer.
        if (i >= 0 && i < SourceDataTypes->Count() &&
            !SourceDataTypes->GetRecord(i).PhysName.contains("%L"_L1))
            return psNotApplicable;
    }
    return TCRVNamedObject::GetPropertySupport(PropertyName);
}
