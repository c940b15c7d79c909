// The column kernel templates (see columns.h): a portable form and, on
// x86-64, AVX2 and AVX-512 forms, instantiated once per method in the method
// table (hash_methods.cpp). Private to the hash library.
//
// Each lane is a serial chain through a multiply of several cycles' latency;
// a block keeps K vectors of lanes in flight so that the multiplier is busy
// every cycle. A one-byte input value (the byte in all four byte positions)
// is made by one byte shuffle from a broadcast load of the byte column.
#pragma once

#include <cstdint>
#include <cstring>

#include "hash/columns.h"
#include "hash/steps.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUIB_COLUMNS_X86 1
#define QUIB_TARGET_AVX2 __attribute__((target("avx2")))
#define QUIB_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
#endif

namespace hash_columns {

using namespace hash_steps;

// ---- Portable: blocks of 16 lanes in plain arrays. ----

template <class M, int U>
void columnsPortable(uint32_t* out, const void* cols, int64_t stride, int64_t lanes, int64_t steps,
                     uint32_t seed, uint32_t chaos) {
  constexpr int W = 16;
  for (int64_t i0 = 0; i0 < lanes; i0 += W) {
    uint32_t h[W];
    for (int k = 0; k < W; ++k) h[k] = seed;
    for (int64_t j = 0; j < steps; ++j) {
      const int64_t at = j * stride + i0;
      for (int k = 0; k < W; ++k) {
        uint32_t x;
        if constexpr (U == 1) {
          x = static_cast<const unsigned char*>(cols)[at + k] * 0x01010101u;
        } else {
          x = static_cast<const uint32_t*>(cols)[at + k];
        }
        M::apply(h[k], chaos, x);
      }
    }
    memcpy(out + i0, h, sizeof h);
  }
}

#ifdef QUIB_COLUMNS_X86

// ---- AVX2: 8 lanes a vector. ----

typedef uint32_t V8 __attribute__((vector_size(32)));

template <class M, int U, int K>
QUIB_TARGET_AVX2 inline void blockAvx2(uint32_t* out, const void* cols, int64_t stride,
                                       int64_t steps, V8 seed, V8 chaos) {
  const V8 spread = {0, 0x01010101u, 0x02020202u, 0x03030303u,
                     0x04040404u, 0x05050505u, 0x06060606u, 0x07070707u};
  V8 h[K];
  for (int k = 0; k < K; ++k) h[k] = seed;
  for (int64_t j = 0; j < steps; ++j) {
    for (int k = 0; k < K; ++k) {
      V8 x;
      if constexpr (U == 1) {
        const auto* p = static_cast<const unsigned char*>(cols) + j * stride + 8 * k;
        const __m256i b = _mm256_broadcastsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        x = reinterpret_cast<V8>(_mm256_shuffle_epi8(b, reinterpret_cast<__m256i>(spread)));
      } else {
        const auto* p = static_cast<const uint32_t*>(cols) + j * stride + 8 * k;
        x = reinterpret_cast<V8>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
      }
      M::apply(h[k], chaos, x);
    }
  }
  for (int k = 0; k < K; ++k) memcpy(out + 8 * k, &h[k], sizeof h[k]);
}

template <class M, int U>
QUIB_TARGET_AVX2 void columnsAvx2(uint32_t* out, const void* cols, int64_t stride, int64_t lanes,
                                  int64_t steps, uint32_t seed, uint32_t chaos) {
  const V8 s = seed - V8{};
  const V8 c = chaos - V8{};
  const int64_t unit = U;
  for (int64_t i = 0; i < lanes; i += 64)
    blockAvx2<M, U, 8>(out + i, static_cast<const char*>(cols) + i * unit, stride, steps, s, c);
}

// ---- AVX-512: 16 lanes a vector. ----

typedef uint32_t V16 __attribute__((vector_size(64)));

template <class M, int U, int K>
QUIB_TARGET_AVX512 inline void blockAvx512(uint32_t* out, const void* cols, int64_t stride,
                                           int64_t steps, V16 seed, V16 chaos) {
  const V16 spread = {0,           0x01010101u, 0x02020202u, 0x03030303u,
                      0x04040404u, 0x05050505u, 0x06060606u, 0x07070707u,
                      0x08080808u, 0x09090909u, 0x0A0A0A0Au, 0x0B0B0B0Bu,
                      0x0C0C0C0Cu, 0x0D0D0D0Du, 0x0E0E0E0Eu, 0x0F0F0F0Fu};
  V16 h[K];
  for (int k = 0; k < K; ++k) h[k] = seed;
  for (int64_t j = 0; j < steps; ++j) {
    for (int k = 0; k < K; ++k) {
      V16 x;
      if constexpr (U == 1) {
        const auto* p = static_cast<const unsigned char*>(cols) + j * stride + 16 * k;
        const __m512i b = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        x = reinterpret_cast<V16>(_mm512_shuffle_epi8(b, reinterpret_cast<__m512i>(spread)));
      } else {
        const auto* p = static_cast<const uint32_t*>(cols) + j * stride + 16 * k;
        x = reinterpret_cast<V16>(_mm512_loadu_si512(p));
      }
      M::apply(h[k], chaos, x);
    }
  }
  for (int k = 0; k < K; ++k) memcpy(out + 16 * k, &h[k], sizeof h[k]);
}

template <class M, int U>
QUIB_TARGET_AVX512 void columnsAvx512(uint32_t* out, const void* cols, int64_t stride,
                                      int64_t lanes, int64_t steps, uint32_t seed, uint32_t chaos) {
  const V16 s = seed - V16{};
  const V16 c = chaos - V16{};
  const int64_t unit = U;
  int64_t i = 0;
  for (; lanes - i >= 256; i += 256)
    blockAvx512<M, U, 16>(out + i, static_cast<const char*>(cols) + i * unit, stride, steps, s, c);
  // The last 64 to 192 lanes in one block: four vectors alone would wait on
  // the multiplier's latency.
  const void* rest = static_cast<const char*>(cols) + i * unit;
  switch (lanes - i) {
    case 192: blockAvx512<M, U, 12>(out + i, rest, stride, steps, s, c); break;
    case 128: blockAvx512<M, U, 8>(out + i, rest, stride, steps, s, c); break;
    case 64: blockAvx512<M, U, 4>(out + i, rest, stride, steps, s, c); break;
    default: break;
  }
}

#endif  // QUIB_COLUMNS_X86

}  // namespace hash_columns
