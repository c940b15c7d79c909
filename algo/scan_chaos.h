// The reference conflict count of scan-chaos, kept apart so that a faster
// scan can be checked against it value for value.
#pragma once

#include <cstdint>

#include "core/containers.h"
#include "hash/hash.h"

// Conflicts among the hashes of `lines` for one seed and chaos value: a line
// whose hash equals the hash of an earlier line counts one. With limit32 > 0
// the count stops as soon as it exceeds limit32 (complete is then false).
// The straightforward way: one hash and one insert into an ordered set per
// line; `set` is emptied before and after.
int32_t scanChaosConflictsRef(Set_Kobj<long long>& set, HashBufFn* hash,
                              const Vect1p_Vobj<CxStr1p>& lines, uint32_t seed, uint32_t chaos,
                              int32_t limit32, bool& complete);

// Prints the closing line of a seed's table: rows printed (the whole 32-bit
// interval may print more than 2^31) and the elapsed-time text.
bool scanChaosOkCountLine(long long rows, const char* elapsed);
