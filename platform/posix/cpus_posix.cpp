// POSIX (Linux) side of the processor count and environment lookups.
#include <sched.h>

#include <cstdlib>
#include <thread>

#include "platform/cpus.h"

// Uses the affinity mask when CPU_COUNT exists, so a pinned process counts only its allowed
// processors; otherwise it uses hardware_concurrency, and 1 when that reports zero.
int osCpuCount() {
#ifdef CPU_COUNT
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

// An unset variable gives empty out and false.
bool osEnvSet(CxStr1p& out, const char* name) {
  const char* v = getenv(name);
  out.setCstr(v != nullptr ? v : "");
  return v != nullptr;
}
