// The hash method family. Each public function is a thin instance of a
// template over the method's step and the input width, so the eight methods
// share one body per operation and every inner loop inlines to plain integer
// arithmetic.
#include "hash/hash.h"

#include <bit>
#include <cstring>

#include "hash/steps.h"

namespace {

using namespace hash_steps;

// ---- Input values of a buffer, handed one by one to f. ----

// One-byte methods: each byte repeated in all four byte positions.
struct Bytes1 {
  template <class F>
  static void forEach(const unsigned char* p, int64_t n, F&& f) {
    for (int64_t i = 0; i < n; ++i) f(p[i] * 0x01010101u);
  }
};

// Four-byte methods: little-endian groups of four; a short last group is read
// byte by byte with the missing high bytes as zero, so nothing past p[n-1] is
// touched.
struct Bytes4 {
  static uint32_t load(const unsigned char* p) {
    if constexpr (std::endian::native == std::endian::little) {
      uint32_t w;
      memcpy(&w, p, 4);
      return w;
    } else {
      return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
  }

  template <class F>
  static void forEach(const unsigned char* p, int64_t n, F&& f) {
    const int64_t full = n & ~int64_t(3);
    for (int64_t i = 0; i < full; i += 4) f(load(p + i));
    switch (n & 3) {
      case 3: f(p[full] | uint32_t(p[full + 1]) << 8 | uint32_t(p[full + 2]) << 16); break;
      case 2: f(p[full] | uint32_t(p[full + 1]) << 8); break;
      case 1: f(p[full]); break;
      default: break;
    }
  }
};

// ---- Operations shared by both input widths. ----

template <class M>
uint32_t h1c1c1(uint32_t h, uint32_t c) {
  return M::step(h, c, c);
}

template <class M>
uint32_t h1c1ca(uint32_t h, const uint32_t* chaos, int64_t count) {
  if (chaos == nullptr) return h;
  for (int64_t i = 0; i < count; ++i) h = M::step(h, chaos[i], chaos[i]);
  return h;
}

template <class Adv>
uint32_t applyBuf(void* data, int64_t length, uint32_t seed, Adv adv, int32_t rounds) {
  if (data == nullptr || length <= 0 || rounds <= 0) return 0;
  auto* p = static_cast<unsigned char*>(data);
  uint32_t s = seed;
  for (int32_t r = 0; r < rounds; ++r) {
    for (int64_t j = 0; j < length; ++j) {
      s = adv(s);
      p[j] ^= static_cast<unsigned char>(s >> 4);
    }
  }
  return s;
}

template <class Adv>
uint32_t applyNr(uint32_t& number, uint32_t seed, Adv adv, int32_t rounds) {
  if (rounds <= 0) return 0;
  uint32_t s = seed;
  uint32_t n = number;
  for (int32_t r = 0; r < rounds; ++r) {
    s = adv(s);
    n ^= s;
  }
  number = n;
  return s;
}

// ---- Buffer hashes. ----

template <class M, class In>
uint32_t s1c1Buf(uint32_t seed, uint32_t c, const void* data, int64_t length) {
  if (data == nullptr || length < 0) return 0;
  uint32_t h = seed;
  In::forEach(static_cast<const unsigned char*>(data), length,
              [&](uint32_t x) { h = M::step(h, c, x); });
  return h;
}

// One block of up to W lanes over the whole buffer. The lane states live in
// fixed-size local arrays (padding lanes run with chaos 0, which is harmless),
// so the loop over lanes has a constant trip count and cannot alias the
// caller's arrays: the compiler unrolls it, keeps every state in a register and
// vectorises what pays on the target. Each lane is a serial chain through a
// multiply, so the speed comes from running many chains side by side.
template <class M, class In, int W>
void laneBlock(uint32_t* out, const uint32_t* seeds, const uint32_t* chaos, int64_t lanes,
               const unsigned char* p, int64_t length) {
  uint32_t h[W];
  uint32_t c[W];
  for (int k = 0; k < W; ++k) {
    h[k] = k < lanes ? seeds[k] : 0;
    c[k] = k < lanes ? chaos[k] : 0;
  }
  In::forEach(p, length, [&](uint32_t x) {
    for (int k = 0; k < W; ++k) h[k] = M::step(h[k], c[k], x);
  });
  for (int k = 0; k < lanes; ++k) out[k] = h[k];
}

// Lanes are independent, so they are run block by block over the buffer
// rather than byte by byte over all lanes; the results are the same. Blocks of
// 16 with one block of 8 for a short rest measured fastest (wider blocks waste
// padding lanes, narrower ones leave the multiplier idle).
template <class M, class In>
uint32_t haSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds, const uint32_t* chaos,
                   const void* data, int64_t length) {
  if (data == nullptr || out == nullptr || seeds == nullptr || chaos == nullptr || length < 0 ||
      count <= 0)
    return 0;
  const auto* p = static_cast<const unsigned char*>(data);
  constexpr int kWide = 16;
  constexpr int kNarrow = 8;
  int64_t k = 0;
  for (; count - k > kNarrow; k += kWide) {
    const int64_t lanes = count - k < kWide ? count - k : kWide;
    laneBlock<M, In, kWide>(out + k, seeds + k, chaos + k, lanes, p, length);
  }
  if (k < count) laneBlock<M, In, kNarrow>(out + k, seeds + k, chaos + k, count - k, p, length);
  return out[0];
}

// Two full 32-bit lanes started from the 16-bit halves of seed and chaos.
template <class M>
uint32_t sx2Cx2Buf(uint32_t seed, uint32_t c, const void* data, int64_t length) {
  if (data == nullptr || length < 0) return 0;
  uint32_t hi = seed >> 16, lo = seed & 0xFFFFu;
  const uint32_t chi = c >> 16, clo = c & 0xFFFFu;
  Bytes1::forEach(static_cast<const unsigned char*>(data), length, [&](uint32_t x) {
    hi = M::step(hi, chi, x);
    lo = M::step(lo, clo, x);
  });
  return hi << 16 | (lo & 0xFFFFu);
}

constexpr uint32_t kAliasSeed = 0x11111111u;
constexpr uint32_t kAliasChaos = 1111111u;

}  // namespace

// The nine operations of a method; P is its name prefix, M its step, In its
// input width.
#define QUIB_HASH_METHOD(P, M, In)                                                              \
  uint32_t P##_H1C1C1(uint32_t hash, uint32_t chaos) { return h1c1c1<M>(hash, chaos); }         \
  uint32_t P##_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count) {                    \
    return h1c1ca<M>(hash, chaos, count);                                                       \
  }                                                                                             \
  uint32_t P##_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length) {       \
    return s1c1Buf<M, In>(seed, chaos, data, length);                                           \
  }                                                                                             \
  uint32_t P##_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,                  \
                         const uint32_t* chaos, const void* data, int64_t length) {             \
    return haSaCaBuf<M, In>(out, count, seeds, chaos, data, length);                            \
  }                                                                                             \
  uint32_t P##_Alias1_Buf(const void* data, int64_t length) {                                   \
    return s1c1Buf<M, In>(kAliasSeed, kAliasChaos, data, length);                               \
  }                                                                                             \
  uint32_t P##_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,       \
                               int32_t rounds) {                                                \
    return applyBuf(data, length, seed, Advance1<M>{chaos}, rounds);                            \
  }                                                                                             \
  uint32_t P##_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,                       \
                               const uint32_t* chaos, int64_t count, int32_t rounds) {          \
    if (chaos == nullptr || count <= 0) return 0;                                               \
    return applyBuf(data, length, seed, AdvanceA<M>{chaos, count}, rounds);                     \
  }                                                                                             \
  uint32_t P##_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos, int32_t rounds) { \
    return applyNr(number, seed, Advance1<M>{chaos}, rounds);                                   \
  }                                                                                             \
  uint32_t P##_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,           \
                              int64_t count, int32_t rounds) {                                  \
    if (chaos == nullptr || count <= 0) return 0;                                               \
    return applyNr(number, seed, AdvanceA<M>{chaos, count}, rounds);                            \
  }

#define QUIB_HASH_SX2(P, M)                                                                 \
  uint32_t P##_Sx2Cx2Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length) { \
    return sx2Cx2Buf<M>(seed, chaos, data, length);                                         \
  }

QUIB_HASH_METHOD(hash1Ams, Ams, Bytes1)
QUIB_HASH_METHOD(hash1Sma, Sma, Bytes1)
QUIB_HASH_METHOD(hash1Shams, Shams, Bytes1)
QUIB_HASH_METHOD(hash1Smash, Smash, Bytes1)
QUIB_HASH_METHOD(hash4Ams, Ams, Bytes4)
QUIB_HASH_METHOD(hash4Sma, Sma, Bytes4)
QUIB_HASH_METHOD(hash4Shams, Shams, Bytes4)
QUIB_HASH_METHOD(hash4Smash, Smash, Bytes4)

QUIB_HASH_SX2(hash1Ams, Ams)
QUIB_HASH_SX2(hash1Sma, Sma)
QUIB_HASH_SX2(hash1Shams, Shams)
QUIB_HASH_SX2(hash1Smash, Smash)
