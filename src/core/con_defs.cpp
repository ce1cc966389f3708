#include "core/con_defs.h"

const char* const RangeUnitNames[4] = {"M", "Ft", "Fm", "Yds"};
