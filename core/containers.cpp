/*
 * Holds the array's capacity growth rule and the line splitter for arrays of strings.
 */
#include "core/containers.h"

#include <climits>

#include "core/strutil.h"

long long calcGrowVectTp(long long current, long long needed, long long step, long long maxCount) {
  if (needed <= 0 || needed >= maxCount) return 0;
  if (current <= 0) return needed;
  if (needed / 2 > LLONG_MAX - needed) return needed;  // x1.5 would overflow
  long long e = needed + needed / 2;
  if (step >= 2) {
    // Rounds up to the next multiple of step, e.g. needed 1000, step 1024: e = 1500, add = 548, e
    // = 2048; an exact multiple still gets one whole extra step.
    long long add = step - (e % step);
    if (e > maxCount - add) return needed;
    e += add;
  }
  return (e < maxCount && e >= needed) ? e : needed;
}

template <>
bool convFromTextOneNL<Vect1p_Vobj<CxStr1p>>(Vect1p_Vobj<CxStr1p>& list, const CxStr1p& text) noexcept {
  list.clear();
  bool ok = true;
  CxStr1p line;
  long long pos = 0;
  while (pos < text.length) {
    long long before = pos;
    bool got = strTokenOneNL(line, pos, text);
    if (pos <= before) break;  // a reader that stops moving would loop for ever
    // A failed token or copy makes the result false, but scanning goes on.
    if (!got || !list.addObj(line)) ok = false;
  }
  return ok;
}
