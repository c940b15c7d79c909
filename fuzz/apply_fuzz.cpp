// The apply transform of every method: applying twice restores the data;
// block by block with the carried seed equals one pass; the per-block
// self-check passes for the real transform; the keystream generator, with a
// period buffer small enough to reach every phase, equals the block-wise
// apply; the lanes of the multi-lane buffer hash equal single calls.
#include <cstring>
#include <string>
#include <vector>

#include "algo/apply.h"
#include "fuzz/fuzz_support.h"
#include "hash/hash.h"
#include "hash/keystream.h"
#include "hash/method_kernels.h"

namespace {

struct Method {
  HashApplyBufCaFn* apply;
  HashBufFn* hash;
  uint32_t (*lanes)(uint32_t*, int64_t, const uint32_t*, const uint32_t*, const void*, int64_t);
};

const Method kMethods[] = {
    {hash1Ams_ApplyBuf_S1CaR1, hash1Ams_S1C1Buf, hash1Ams_HaSaCaBuf},
    {hash1Sma_ApplyBuf_S1CaR1, hash1Sma_S1C1Buf, hash1Sma_HaSaCaBuf},
    {hash1Shams_ApplyBuf_S1CaR1, hash1Shams_S1C1Buf, hash1Shams_HaSaCaBuf},
    {hash1Smash_ApplyBuf_S1CaR1, hash1Smash_S1C1Buf, hash1Smash_HaSaCaBuf},
    {hash4Ams_ApplyBuf_S1CaR1, hash4Ams_S1C1Buf, hash4Ams_HaSaCaBuf},
    {hash4Sma_ApplyBuf_S1CaR1, hash4Sma_S1C1Buf, hash4Sma_HaSaCaBuf},
    {hash4Shams_ApplyBuf_S1CaR1, hash4Shams_S1C1Buf, hash4Shams_HaSaCaBuf},
    {hash4Smash_ApplyBuf_S1CaR1, hash4Smash_S1C1Buf, hash4Smash_HaSaCaBuf},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return -1;
  fuzz::Input in(data, size);
  const Method& m = kMethods[in.byte() % 8];
  const uint32_t seed = in.u32();
  const int32_t rounds = 1 + in.byte() % 3;
  const size_t n = 1 + in.byte() % 8;
  std::vector<uint32_t> chaos(n);
  for (uint32_t& c : chaos) c = in.u32() | 1;  // the program refuses a chaos value of 0
  // A chaos value with many low zero bits sends the state to a short cycle, so
  // the generator below reaches its stored period within a small input.
  if (in.byte() % 2 == 0) chaos[0] <<= 5 + in.byte() % 27;
  const size_t cut = in.byte();
  const int64_t capacity = in.byte() * 16;
  const std::string original = in.rest();
  const auto len = static_cast<int64_t>(original.size());
  const auto count = static_cast<int64_t>(n);

  // Twice restores.
  std::string work = original;
  const uint32_t next = m.apply(work.data(), len, seed, chaos.data(), count, rounds);
  std::string again = work;
  const uint32_t next2 = m.apply(again.data(), len, seed, chaos.data(), count, rounds);
  FUZZ_CHECK(again == original);
  FUZZ_CHECK(next == next2);  // the seed does not depend on the bytes

  // One round: two pieces with the carried seed equal one pass; so do the
  // blocks of 4n bytes that apply uses.
  if (rounds == 1) {
    const size_t at = original.empty() ? 0 : cut % (original.size() + 1);
    std::string pieces = original;
    const uint32_t mid = m.apply(pieces.data(), static_cast<int64_t>(at), seed, chaos.data(), count, 1);
    const uint32_t end = m.apply(pieces.data() + at, len - static_cast<int64_t>(at), at == 0 ? seed : mid,
                                 chaos.data(), count, 1);
    FUZZ_CHECK(pieces == work);
    if (at < original.size()) FUZZ_CHECK(end == next);
  }
  {
    std::string blocks = original;
    uint32_t s = seed;
    const size_t b = 4 * n;
    for (size_t pos = 0; pos < blocks.size(); pos += b) {
      const size_t l = blocks.size() - pos < b ? blocks.size() - pos : b;
      std::string copy = blocks.substr(pos, l);
      const uint32_t after = m.apply(&blocks[pos], static_cast<int64_t>(l), s, chaos.data(), count, rounds);
      // The block's self-check (each block zero-terminated, as apply keeps
      // it): a changed block that restores passes.
      const std::string applied = blocks.substr(pos, l);
      std::string scratch(l + 1, '\0');
      const ApplyCheck check = applyVerifyBlock(m.apply, applied.c_str(), copy.c_str(), scratch.data(),
                                                static_cast<long long>(l), s, chaos.data(), count, rounds);
      FUZZ_CHECK(check == ApplyCheck::ok || (check == ApplyCheck::unchanged && applied == copy));
      s = after;
    }
    if (rounds == 1) FUZZ_CHECK(blocks == work);

    // The generator in two calls cut at a block boundary, the second one in
    // place.
    HashKeystreamBlocksFn* keystream = kHashMethodKernels[&m - kMethods].keystreamBlocks;
    FUZZ_CHECK(keystream != nullptr);
    std::vector<uint32_t> states(static_cast<size_t>(capacity) + 1);
    std::vector<unsigned char> bytes(static_cast<size_t>(capacity) + 1);
    HashKeystream ks;
    hashKeystreamInit(ks, seed, chaos.data(), count, states.data(), bytes.data(), capacity);
    const size_t at = original.empty() ? 0 : cut % (original.size() + 1) / b * b;
    std::string gen(original.size(), '\0');
    keystream(ks, original.data(), gen.data(), static_cast<int64_t>(at), static_cast<int64_t>(b), rounds);
    memcpy(&gen[at], original.data() + at, original.size() - at);
    const uint32_t genEnd = keystream(ks, &gen[at], &gen[at], len - static_cast<int64_t>(at),
                                      static_cast<int64_t>(b), rounds);
    FUZZ_CHECK(gen == blocks);
    FUZZ_CHECK(genEnd == s);
  }

  // Lanes equal single calls.
  std::vector<uint32_t> seeds(n), out(n, 0);
  for (size_t k = 0; k < n; ++k) seeds[k] = seed ^ static_cast<uint32_t>(k * 0x9E3779B9u);
  const uint32_t first = m.lanes(out.data(), count, seeds.data(), chaos.data(), original.data(), len);
  for (size_t k = 0; k < n; ++k) FUZZ_CHECK(out[k] == m.hash(seeds[k], chaos[k], original.data(), len));
  FUZZ_CHECK(first == out[0]);
  return 0;
}
