// Both C runtimes provide the POSIX clocks (mingw-w64's through its POSIX
// thread library), so one file serves every system.
#include "platform/clock.h"

namespace {

timespec readClock(clockid_t id) {
  timespec ts{};
  if (clock_gettime(id, &ts) != 0) return timespec{};
  return ts;
}

}  // namespace

timespec clockRealTS() { return readClock(CLOCK_REALTIME); }
timespec clockBootTS() { return readClock(CLOCK_MONOTONIC); }
timespec clockCpuTS() { return readClock(CLOCK_PROCESS_CPUTIME_ID); }
