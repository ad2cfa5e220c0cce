#pragma once

#include "model/zDatabaseObject.h"
#include "model/zDatabaseSettings.h"
#include "model/zPackages.h"
#include "model/zSLDatatypes.h"

#include <memory>

// The model of one project version: the list of its top-level objects, with the target
// definition, the target's data types and the attribute packages that every object of the model
// reaches through its owner chain.
class TCRVDataDictionary : public TCRVDatabaseObjectsList
{
public:
    std::unique_ptr<TCRVDatabaseSettings> DatabaseSettings;
    std::unique_ptr<TSLDatatypes> DataTypes;
    std::unique_ptr<TCRVPackages> Packages;
};
