#pragma once

#include <QString>

// The packages folder is held by the attribute packages, whose unit is not in the tree yet; the
// application settings read and write it here until that unit provides it.
inline QString PackagesBaseFolder;
