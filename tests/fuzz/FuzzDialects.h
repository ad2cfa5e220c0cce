#pragma once

// The SQL dialects the script targets pick from with their first input byte.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace TarvikFuzz {

inline constexpr const char* kDialects[] = {"sqlite",     "postgresql9",     "mysql5",   "firebird15",
                                            "interbase7", "mssqlserver2008", "oracle11", "db2udb8",
                                            "dbisam4",    "msaccess2000"};
inline constexpr size_t kDialectCount = std::size(kDialects);

// The dialect of an input and its script text (the input after the first byte).
inline size_t DialectOf(const uint8_t* Data, size_t Size)
{
    return Size == 0 ? 0 : Data[0] % kDialectCount;
}

} // namespace TarvikFuzz
