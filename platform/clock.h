// The system clocks. A clock that cannot be read gives zero.
#pragma once

#include <ctime>

timespec clockRealTS();  // wall clock
timespec clockBootTS();  // monotonic clock
timespec clockCpuTS();   // CPU time of the process
