#include "hash/hash_methods.h"

#include <cstring>

#define QUIB_HASH_ROW(NAMES, P, W, SX2)                                                          \
  {                                                                                              \
    NAMES, #P, W, P##_H1C1C1, P##_H1C1Ca, P##_S1C1Buf, P##_HaSaCaBuf, SX2, P##_Alias1_Buf,      \
        P##_ApplyBuf_S1C1R1, P##_ApplyBuf_S1CaR1, P##_ApplyNr_S1C1R1, P##_ApplyNr_S1CaR1         \
  }

const HashMethod kHashMethods[kHashMethodCount] = {
    QUIB_HASH_ROW("ams|ams1", hash1Ams, 1, hash1Ams_Sx2Cx2Buf),
    QUIB_HASH_ROW("sma|sma1", hash1Sma, 1, hash1Sma_Sx2Cx2Buf),
    QUIB_HASH_ROW("shams|shams1", hash1Shams, 1, hash1Shams_Sx2Cx2Buf),
    QUIB_HASH_ROW("smash|smash1", hash1Smash, 1, hash1Smash_Sx2Cx2Buf),
    QUIB_HASH_ROW("ams4", hash4Ams, 4, nullptr),
    QUIB_HASH_ROW("sma4", hash4Sma, 4, nullptr),
    QUIB_HASH_ROW("shams4", hash4Shams, 4, nullptr),
    QUIB_HASH_ROW("smash4", hash4Smash, 4, nullptr),
};

#undef QUIB_HASH_ROW

namespace {

// True when one of the '|'-separated alternatives equals the n bytes of name.
bool isOneOf(const char* name, size_t n, const char* alts) {
  for (const char* p = alts;; ++p) {
    const char* end = strchr(p, '|');
    const size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
    if (len == n && (n == 0 || memcmp(p, name, n) == 0)) return true;
    if (end == nullptr) return false;
    p = end;
  }
}

}  // namespace

const HashMethod* hashMethodFind(const char* name, int64_t length) {
  if (name == nullptr) return nullptr;
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  for (const HashMethod& row : kHashMethods)
    if (isOneOf(name, n, row.names)) return &row;
  return nullptr;
}

const HashMethod* hashMethodFind(const char* name) {
  return name ? hashMethodFind(name, static_cast<int64_t>(strlen(name))) : nullptr;
}
