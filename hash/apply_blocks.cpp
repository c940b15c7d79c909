// Block kernels of the chaos-array apply. With one round the blocks are one
// continuous keystream, so the whole length is a single pass; with more
// rounds each block takes its passes before the next starts. One chaos value
// keeps the multiplier in a register and the loop is the bare step chain.
#include "hash/apply_blocks.h"

#include "hash/steps.h"

namespace {

using namespace hash_steps;

// One pass of `len` bytes from in to out; returns the state after the last
// advance (len >= 1).
template <class M>
uint32_t pass(const unsigned char* in, unsigned char* out, int64_t len, uint32_t s,
              const uint32_t* chaos, int64_t count) {
  if (count == 1) {
    const uint32_t c = chaos[0];
    for (int64_t j = 0; j < len; ++j) {
      s = M::step(s, c, c);
      out[j] = static_cast<unsigned char>(in[j] ^ (s >> 4));
    }
    return s;
  }
  for (int64_t j = 0; j < len; ++j) {
    for (int64_t i = 0; i < count; ++i) s = M::step(s, chaos[i], chaos[i]);
    out[j] = static_cast<unsigned char>(in[j] ^ (s >> 4));
  }
  return s;
}

template <class M>
uint32_t applyBlocks(const void* inData, void* outData, int64_t length, int64_t block,
                     uint32_t seed, const uint32_t* chaos, int64_t count, int32_t rounds) {
  if (inData == nullptr || outData == nullptr || chaos == nullptr || length < 0 || block <= 0 ||
      count <= 0 || rounds <= 0)
    return 0;
  const auto* in = static_cast<const unsigned char*>(inData);
  auto* out = static_cast<unsigned char*>(outData);
  if (length == 0) return seed;
  if (rounds == 1) return pass<M>(in, out, length, seed, chaos, count);
  uint32_t s = seed;
  for (int64_t pos = 0; pos < length; pos += block) {
    const int64_t len = length - pos < block ? length - pos : block;
    // Later rounds work on what the first one wrote.
    s = pass<M>(in + pos, out + pos, len, s, chaos, count);
    for (int32_t r = 1; r < rounds; ++r) s = pass<M>(out + pos, out + pos, len, s, chaos, count);
  }
  return s;
}

}  // namespace

#define QUIB_APPLY_BLOCKS(P, M)                                                                 \
  uint32_t P##_ApplyBlocks_S1CaR1(const void* in, void* out, int64_t length, int64_t block,     \
                                  uint32_t seed, const uint32_t* chaos, int64_t count,          \
                                  int32_t rounds) {                                             \
    return applyBlocks<M>(in, out, length, block, seed, chaos, count, rounds);                  \
  }

QUIB_APPLY_BLOCKS(hash1Ams, Ams)
QUIB_APPLY_BLOCKS(hash1Sma, Sma)
QUIB_APPLY_BLOCKS(hash1Shams, Shams)
QUIB_APPLY_BLOCKS(hash1Smash, Smash)
QUIB_APPLY_BLOCKS(hash4Ams, Ams)
QUIB_APPLY_BLOCKS(hash4Sma, Sma)
QUIB_APPLY_BLOCKS(hash4Shams, Shams)
QUIB_APPLY_BLOCKS(hash4Smash, Smash)
