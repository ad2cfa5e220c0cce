#pragma once

// The packages folder is held by the attribute packages.
#include "model/zPackages.h"
