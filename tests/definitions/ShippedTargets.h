#pragma once

#include <iterator>
#include <string>
#include <vector>

namespace ShippedTargets {

// Every target the program ships, by the identifier the program knows it by.
inline const char* const TargetIDs[] = {
    "dbindependent",   "oracle9",         "oracle10",        "oracle11",        "mssqlserver2000",
    "mssqlserver2005", "mssqlserver2008", "mssqlserver2012", "mssqlserver2014", "azure1",
    "mysql4",          "mysql5",          "postgresql83",    "postgresql9",     "interbase6",
    "interbase7",      "firebird15",      "db2udb8",         "msaccess97",      "msaccess2000",
    "msaccess2003",    "msaccess2007",    "sqlite",          "dbisam4",         "paradox",
    "dbase",           "foxpro",          "clipper",         "evalrepository"};

inline std::vector<std::string> TargetList()
{
    return {std::begin(TargetIDs), std::end(TargetIDs)};
}

} // namespace ShippedTargets
