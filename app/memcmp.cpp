/*
 * Compares byte ranges through memcmp, folded to -1, 0 or 1; the null-tolerant forms settle null
 * pointers first, and the two-length forms compare the shared prefix, then the lengths.
 */
#include "app/memcmp.h"

#include <cstring>

namespace {

// Maps any memcmp result to -1, 0 or 1.
int signOf(int v) { return (v > 0) - (v < 0); }

}  // namespace

int memCmpRef(const void* a, const void* b, long long n) {
  if (n <= 0) return 0;
  return signOf(memcmp(a, b, static_cast<size_t>(n)));
}

int memCmp(const void* a, const void* b, long long n) {
  if (n <= 0) return 0;
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return signOf(memcmp(a, b, static_cast<size_t>(n)));
}

int memCmp4(const void* a, long long na, const void* b, long long nb) {
  // A negative length counts as empty: two empty ranges give 0, and a positive length against an
  // empty one gives 1.
  if (na < 0 || nb < 0) {
    if (na > 0 && nb <= 0) return 1;
    if (na <= 0 && nb <= 0) return 0;
    return -1;
  }
  int r = memCmp(a, b, na < nb ? na : nb);
  if (r != 0) return r;
  // With the shared prefix equal, the shorter range orders first, e.g. 2 bytes against 3 gives -1.
  return (na > nb) - (na < nb);
}

bool memIsEqRef(const void* a, const void* b, long long n) {
  return n <= 0 || memcmp(a, b, static_cast<size_t>(n)) == 0;
}

bool memIsExact(const void* a, const void* b, long long n) {
  if (n <= 0) return true;
  if (a == nullptr || b == nullptr) return a == b;
  return memcmp(a, b, static_cast<size_t>(n)) == 0;
}

bool memIsExact4(const void* a, long long na, const void* b, long long nb) {
  if (na < 0 || nb < 0) return na <= 0 && nb <= 0;
  if (na != nb) return false;
  return memIsExact(a, b, na);
}
