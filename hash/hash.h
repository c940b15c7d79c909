// The hash method family: seeded, keyed 32-bit hashes and keystream transforms.
//
// Eight methods share one interface: ams, sma, shams and smash, each in a
// one-byte form (hash1...) that takes one input byte per step and a four-byte
// form (hash4...) that takes a little-endian 32-bit group per step. A step mixes
// the state h, a chaos value c (the multiplier) and an input value x:
//   ams    t = c*(h + x);              h' = t + (t >> 4)
//   sma    h' = x + c*(h + (h >> 4))
//   shams  t = c*(h + (h >> 2) + x);   h' = t + (t >> 2)
//   smash  t = x + c*(h + (h >> 2));   h' = t + (t >> 2)
// all modulo 2^32. A one-byte input value is the byte repeated in all four byte
// positions (b * 0x01010101).
//
// Every function is pure: no allocation, no I/O, no state, no exceptions.
// Degenerate arguments (null pointer, negative length or count, count 0 where
// an array is needed, rounds <= 0) give a fixed result and write nothing; the
// null test comes first, so a null buffer gives 0 even with length 0.
//
// Operations, by their letters (S seed, C chaos, H hash value, R rounds,
// Buf buffer, Nr number, 1 single value, a array with count, x2 two halves):
//   H1C1C1(h, c)                   one step with c as chaos and as input
//   H1C1Ca(h, chaos, count)        H1C1C1 for each chaos value in order;
//                                  h unchanged for a null array or count <= 0
//   S1C1Buf(seed, c, data, len)    hash of the buffer; 0 for null data or
//                                  len < 0, the seed for len 0
//   HaSaCaBuf(out, count, seeds, chaos, data, len)
//                                  count lanes at once: out[k] = S1C1Buf(
//                                  seeds[k], chaos[k], data, len); returns
//                                  out[0]; 0 and nothing written for any null
//                                  pointer, len < 0 or count <= 0. out may be
//                                  seeds itself but must not overlap chaos.
//   Sx2Cx2Buf(seed, c, data, len)  (one-byte methods only) two lanes, seed and
//                                  chaos split into 16-bit halves; the result
//                                  joins the low 16 bits of each lane state
//   Alias1_Buf(data, len)          S1C1Buf with seed 0x11111111, chaos 1111111
//   ApplyBuf_S1C1R1(data, len, seed, c, rounds)
//   ApplyBuf_S1CaR1(data, len, seed, chaos, count, rounds)
//                                  XOR the buffer in place with keystream
//                                  bytes (state >> 4) & 0xFF, advancing the
//                                  state by H1C1C1 (or H1C1Ca) before each
//                                  byte, rounds passes without reset; returns
//                                  the final state, 0 for any degenerate
//                                  argument (rounds <= 0 included)
//   ApplyNr_S1C1R1(nr, seed, c, rounds)
//   ApplyNr_S1CaR1(nr, seed, chaos, count, rounds)
//                                  the same on one 32-bit number with the
//                                  whole state as keystream word
// Applying twice with the same arguments restores the data. The shared
// operations (H1C1*, Apply*) of a four-byte method equal the one-byte ones.
#pragma once

#include <cstdint>

// Operation slot types: the buffer hash and the chaos-array apply of a method.
using HashBufFn = uint32_t(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
using HashApplyBufCaFn = uint32_t(void* data, int64_t length, uint32_t seed,
                                  const uint32_t* chaos, int64_t count, int32_t rounds);

// ams, one byte per step
uint32_t hash1Ams_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash1Ams_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash1Ams_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Ams_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                            const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash1Ams_Sx2Cx2Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Ams_Alias1_Buf(const void* data, int64_t length);
uint32_t hash1Ams_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                  int32_t rounds);
uint32_t hash1Ams_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                  const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash1Ams_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos, int32_t rounds);
uint32_t hash1Ams_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                 int64_t count, int32_t rounds);

// sma, one byte per step
uint32_t hash1Sma_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash1Sma_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash1Sma_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Sma_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                            const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash1Sma_Sx2Cx2Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Sma_Alias1_Buf(const void* data, int64_t length);
uint32_t hash1Sma_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                  int32_t rounds);
uint32_t hash1Sma_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                  const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash1Sma_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos, int32_t rounds);
uint32_t hash1Sma_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                 int64_t count, int32_t rounds);

// shams, one byte per step
uint32_t hash1Shams_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash1Shams_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash1Shams_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Shams_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                              const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash1Shams_Sx2Cx2Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Shams_Alias1_Buf(const void* data, int64_t length);
uint32_t hash1Shams_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                    int32_t rounds);
uint32_t hash1Shams_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                    const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash1Shams_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos,
                                   int32_t rounds);
uint32_t hash1Shams_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                   int64_t count, int32_t rounds);

// smash, one byte per step
uint32_t hash1Smash_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash1Smash_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash1Smash_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Smash_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                              const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash1Smash_Sx2Cx2Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash1Smash_Alias1_Buf(const void* data, int64_t length);
uint32_t hash1Smash_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                    int32_t rounds);
uint32_t hash1Smash_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                    const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash1Smash_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos,
                                   int32_t rounds);
uint32_t hash1Smash_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                   int64_t count, int32_t rounds);

// ams4, four bytes per step
uint32_t hash4Ams_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash4Ams_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash4Ams_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash4Ams_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                            const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash4Ams_Alias1_Buf(const void* data, int64_t length);
uint32_t hash4Ams_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                  int32_t rounds);
uint32_t hash4Ams_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                  const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash4Ams_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos, int32_t rounds);
uint32_t hash4Ams_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                 int64_t count, int32_t rounds);

// sma4, four bytes per step
uint32_t hash4Sma_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash4Sma_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash4Sma_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash4Sma_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                            const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash4Sma_Alias1_Buf(const void* data, int64_t length);
uint32_t hash4Sma_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                  int32_t rounds);
uint32_t hash4Sma_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                  const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash4Sma_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos, int32_t rounds);
uint32_t hash4Sma_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                 int64_t count, int32_t rounds);

// shams4, four bytes per step
uint32_t hash4Shams_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash4Shams_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash4Shams_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash4Shams_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                              const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash4Shams_Alias1_Buf(const void* data, int64_t length);
uint32_t hash4Shams_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                    int32_t rounds);
uint32_t hash4Shams_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                    const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash4Shams_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos,
                                   int32_t rounds);
uint32_t hash4Shams_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                   int64_t count, int32_t rounds);

// smash4, four bytes per step
uint32_t hash4Smash_H1C1C1(uint32_t hash, uint32_t chaos);
uint32_t hash4Smash_H1C1Ca(uint32_t hash, const uint32_t* chaos, int64_t count);
uint32_t hash4Smash_S1C1Buf(uint32_t seed, uint32_t chaos, const void* data, int64_t length);
uint32_t hash4Smash_HaSaCaBuf(uint32_t* out, int64_t count, const uint32_t* seeds,
                              const uint32_t* chaos, const void* data, int64_t length);
uint32_t hash4Smash_Alias1_Buf(const void* data, int64_t length);
uint32_t hash4Smash_ApplyBuf_S1C1R1(void* data, int64_t length, uint32_t seed, uint32_t chaos,
                                    int32_t rounds);
uint32_t hash4Smash_ApplyBuf_S1CaR1(void* data, int64_t length, uint32_t seed,
                                    const uint32_t* chaos, int64_t count, int32_t rounds);
uint32_t hash4Smash_ApplyNr_S1C1R1(uint32_t& number, uint32_t seed, uint32_t chaos,
                                   int32_t rounds);
uint32_t hash4Smash_ApplyNr_S1CaR1(uint32_t& number, uint32_t seed, const uint32_t* chaos,
                                   int64_t count, int32_t rounds);
