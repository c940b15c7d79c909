#include "core/containers.h"

#include <climits>

long long calcGrowVectTp(long long current, long long needed, long long step, long long maxCount) {
  if (needed <= 0 || needed >= maxCount) return 0;
  if (current <= 0) return needed;
  if (needed / 2 > LLONG_MAX - needed) return needed;  // x1.5 would overflow
  long long e = needed + needed / 2;
  if (step >= 2) {
    long long add = step - (e % step);
    if (e > maxCount - add) return needed;
    e += add;
  }
  return (e < maxCount && e >= needed) ? e : needed;
}
