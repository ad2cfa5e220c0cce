#pragma once

#include "model/zDatabaseObject.h"

#include <memory>

// One attribute package; an item's position in Items is what a linked attribute records.
class TCRVPackage : public TCRVDatabaseObject
{
public:
    using TCRVDatabaseObject::TCRVDatabaseObject;

    std::unique_ptr<TCRVDatabaseObjectsList> Items;
};

// The attribute packages of one target.
class TCRVPackages : public TCRVDatabaseObject
{
public:
    using TCRVDatabaseObject::TCRVDatabaseObject;

    std::unique_ptr<TCRVDatabaseObjectsList> PackageList;
};
