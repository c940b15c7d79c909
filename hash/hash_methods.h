// The method registry: the eight methods of hash.h by name, each with all its
// operations, so that a program can choose a method at run time.
//
// Rows are tried in table order; a name selects the first row that lists it
// among its '|'-separated alternatives. Matching is exact and case-sensitive
// (callers that accept AMS lower-case the name first). Twelve names are
// accepted: ams, ams1, sma, sma1, shams, shams1, smash, smash1, ams4, sma4,
// shams4, smash4.
//
// Pure like the rest of the family: no allocation, no I/O, no state.
#pragma once

#include <cstdint>

#include "hash.h"

using HashH1C1C1Fn = uint32_t(uint32_t hash, uint32_t chaos);
using HashH1C1CaFn = uint32_t(uint32_t hash, const uint32_t* chaos, int64_t count);
using HashLanesFn = uint32_t(uint32_t* out, int64_t count, const uint32_t* seeds,
                             const uint32_t* chaos, const void* data, int64_t length);
using HashAliasFn = uint32_t(const void* data, int64_t length);
using HashApplyBufC1Fn = uint32_t(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                  int32_t rounds);
using HashApplyNrC1Fn = uint32_t(uint32_t& number, uint32_t seed, uint32_t chaos, int32_t rounds);
using HashApplyNrCaFn = uint32_t(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                 int64_t count, int32_t rounds);

struct HashMethod {
  const char* names;   // accepted names, '|'-separated; the first is the usual one
  const char* prefix;  // prefix of its functions in hash.h, e.g. "hash1Ams"
  int32_t width;       // input bytes per step: 1 or 4
  HashH1C1C1Fn* h1c1c1;
  HashH1C1CaFn* h1c1ca;
  HashBufFn* s1c1Buf;
  HashLanesFn* haSaCaBuf;
  HashBufFn* sx2Cx2Buf;  // one-byte methods only; null for the four-byte ones
  HashAliasFn* alias1Buf;
  HashApplyBufC1Fn* applyBufS1C1R1;
  HashApplyBufCaFn* applyBufS1CaR1;
  HashApplyNrC1Fn* applyNrS1C1R1;
  HashApplyNrCaFn* applyNrS1CaR1;
};

constexpr int kHashMethodCount = 8;

// ams, sma, shams, smash, then ams4, sma4, shams4, smash4: row i and row i + 4
// share their step.
extern const HashMethod kHashMethods[kHashMethodCount];

// The row that accepts the name of the given length (a negative length counts
// as 0); null when none does.
const HashMethod* hashMethodFind(const char* name, int64_t length);
// The same for a zero-terminated name; null for a null name.
const HashMethod* hashMethodFind(const char* name);
