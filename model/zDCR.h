#pragma once

#include "model/zNamedObject.h"

class TSLDatatypes;

// One data-type conversion rule with its fields as named properties, for the rule editor.
class TDCRLine : public TCRVNamedObject
{
public:
    explicit TDCRLine(TCRVObject* Owner);
    const TCRVNamedObjectClass& ClassType() const override;

    const TSLDatatypes* SourceDataTypes = nullptr; // not owned
    QString SourceDBID;
    QString SourceDataType;
    QString SourceLengthRangeFrom;
    QString SourceLengthRangeTo;
    QString DestinationDataType;
    QString DestinationLengthConversion;
    QString DestinationPrecisionConversion;
    QString DestinationDBID;

    // The eight fields by name, and the display texts "Source" and "Destination"; any other
    // name gives the empty text.
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    // The length range is shown read-only for a source type that takes no length.
    quint8 GetPropertySupport(const QString& PropertyName) const override;
};
