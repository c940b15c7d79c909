#include "hash/hash_methods.h"

#include <cstring>
#include <functional>

#include "hash/columns_kernels.h"
#include "hash/method_kernels.h"

// The methods, one line each: accepted names, function prefix, step, bytes
// per step, pair hash (one-byte methods only). Everything the program binds
// for a method - the public registry entry and the private kernels - is made
// from its line, so a new method is one more line here.
#define QUIB_HASH_METHOD_LIST(ROW)                                \
  ROW("ams|ams1", hash1Ams, Ams, 1, hash1Ams_Sx2Cx2Buf)           \
  ROW("sma|sma1", hash1Sma, Sma, 1, hash1Sma_Sx2Cx2Buf)           \
  ROW("shams|shams1", hash1Shams, Shams, 1, hash1Shams_Sx2Cx2Buf) \
  ROW("smash|smash1", hash1Smash, Smash, 1, hash1Smash_Sx2Cx2Buf) \
  ROW("ams4", hash4Ams, Ams, 4, nullptr)                          \
  ROW("sma4", hash4Sma, Sma, 4, nullptr)                          \
  ROW("shams4", hash4Shams, Shams, 4, nullptr)                    \
  ROW("smash4", hash4Smash, Smash, 4, nullptr)

#define QUIB_PUBLIC_ROW(NAMES, P, M, W, SX2)                                                   \
  {NAMES,                   #P,                      W,                                        \
   P##_H1C1C1,              P##_H1C1Ca,              P##_S1C1Buf,                              \
   P##_HaSaCaBuf,           SX2,                     P##_Alias1_Buf,                           \
   P##_ApplyBuf_S1C1R1,     P##_ApplyBuf_S1CaR1,     P##_ApplyNr_S1C1R1,                       \
   P##_ApplyNr_S1CaR1},

const HashMethod kHashMethods[kHashMethodCount] = {QUIB_HASH_METHOD_LIST(QUIB_PUBLIC_ROW)};

// The column kernels read a byte (one-byte methods) or a 32-bit group
// (four-byte methods) per step.
#ifdef QUIB_COLUMNS_X86
#define QUIB_COLUMNS_OF(M, W)                                                                  \
  hash_columns::columnsPortable<hash_steps::M, W>, hash_columns::columnsAvx2<hash_steps::M, W>, \
      hash_columns::columnsAvx512<hash_steps::M, W>
#else
#define QUIB_COLUMNS_OF(M, W) hash_columns::columnsPortable<hash_steps::M, W>, nullptr, nullptr
#endif

#define QUIB_KERNEL_ROW(NAMES, P, M, W, SX2) \
  {W, QUIB_COLUMNS_OF(M, W), P##_ApplyBlocks_S1CaR1, P##_KeystreamBlocks},

const HashMethodKernels kHashMethodKernels[kHashMethodCount] = {
    QUIB_HASH_METHOD_LIST(QUIB_KERNEL_ROW)};

#undef QUIB_KERNEL_ROW
#undef QUIB_COLUMNS_OF
#undef QUIB_PUBLIC_ROW
#undef QUIB_HASH_METHOD_LIST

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

const HashMethodKernels* hashMethodKernelsOf(const HashMethod* method) {
  const std::less<const HashMethod*> before;
  if (method == nullptr || before(method, kHashMethods) ||
      !before(method, kHashMethods + kHashMethodCount))
    return nullptr;
  return &kHashMethodKernels[method - kHashMethods];
}

const HashMethod* hashMethodFind(const char* name) {
  return name ? hashMethodFind(name, static_cast<int64_t>(strlen(name))) : nullptr;
}
