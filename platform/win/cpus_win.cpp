// Windows side of the processor count and environment lookups.
#include <windows.h>

#include <bit>
#include <cstdlib>

#include "platform/cpus.h"

// Counts the set bits of the process affinity mask (0b1011 gives 3); a failed call or an empty
// mask falls back to the system's processor count, at least 1.
int osCpuCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return std::popcount(static_cast<unsigned long long>(process));
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

// An unset variable gives empty out and false.
bool osEnvSet(CxStr1p& out, const char* name) {
  const char* v = getenv(name);
  out.setCstr(v != nullptr ? v : "");
  return v != nullptr;
}
