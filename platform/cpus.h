// Processor count and environment lookups for sizing worker threads.
#pragma once

#include "core/cxstr.h"

// CPUs this process may run on (its affinity mask where the system has one),
// at least 1.
int osCpuCount();

// The value of environment variable name; false and empty when it is unset.
bool osEnvSet(CxStr1p& out, const char* name);
