// Block kernels of the chaos-array apply: many consecutive blocks in one call.
//
// ApplyBlocks_S1CaR1(in, out, length, block, seed, chaos, count, rounds)
// cuts length bytes into blocks of `block` bytes (the last one may be
// shorter) and gives in `out` exactly what one ApplyBuf_S1CaR1 call per block
// gives, each block started with the state the previous block returned. in
// and out may be the same buffer; otherwise they must not overlap. The result
// is the state returned by the last block; the seed for length 0. Degenerate
// arguments (null pointer, length < 0, block <= 0, count <= 0, rounds <= 0)
// give 0 and write nothing. Pure: no allocation, no I/O, no state.
#pragma once

#include <cstdint>

#include "hash/hash.h"

using HashApplyBlocksFn = uint32_t(const void* in, void* out, int64_t length, int64_t block,
                                   uint32_t seed, const uint32_t* chaos, int64_t count,
                                   int32_t rounds);

uint32_t hash1Ams_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                     uint32_t seed, const uint32_t* chaos, int64_t count,
                                     int32_t rounds);
uint32_t hash1Sma_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                     uint32_t seed, const uint32_t* chaos, int64_t count,
                                     int32_t rounds);
uint32_t hash1Shams_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                       uint32_t seed, const uint32_t* chaos, int64_t count,
                                       int32_t rounds);
uint32_t hash1Smash_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                       uint32_t seed, const uint32_t* chaos, int64_t count,
                                       int32_t rounds);
// The four-byte methods share the apply of their one-byte form.
uint32_t hash4Ams_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                     uint32_t seed, const uint32_t* chaos, int64_t count,
                                     int32_t rounds);
uint32_t hash4Sma_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                     uint32_t seed, const uint32_t* chaos, int64_t count,
                                     int32_t rounds);
uint32_t hash4Shams_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                       uint32_t seed, const uint32_t* chaos, int64_t count,
                                       int32_t rounds);
uint32_t hash4Smash_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,
                                       uint32_t seed, const uint32_t* chaos, int64_t count,
                                       int32_t rounds);
