#include "instruments/profiler_head_popups.h"

void RegisterProfilerHeadPopups() {}
