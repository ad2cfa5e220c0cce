#pragma once

#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"
#include "model/zDatatype.h"

#include <memory>

// A named, reusable column definition that attributes take over.
class TCRVDomain : public TCRVDatabaseObject
{
public:
    std::unique_ptr<TCRVDataType> DataType;
    // Its value is the check expression.
    std::unique_ptr<TCRVConstraint> CheckConstraint;
    // Its value is the default value.
    std::unique_ptr<TCRVConstraint> DefaultConstraint;
    QString Collate;
};
