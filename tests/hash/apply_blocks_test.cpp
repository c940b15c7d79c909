// The block kernels against one ApplyBuf_S1CaR1 call per block.
#include "hash/apply_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/hash/methods.h"

namespace {

using namespace hashtest;
using Bytes = std::vector<unsigned char>;

class ApplyBlocks : public testing::TestWithParam<Method> {};

// Each kernel call must match applyPerBlock, which applies one buffer call per block to a copy and
// returns the final state, across every combination of chaos count, rounds and length.
TEST_P(ApplyBlocks, EqualsOneApplyPerBlock) {
  const Method& m = GetParam();
  HashApplyBlocksFn* blocks = kernelsOf(m).applyBlocks;
  ASSERT_NE(blocks, nullptr);
  Rng rng;
  for (int64_t n : {1, 3, 16}) {
    // A block holds four bytes per chaos value: with n 3 the block is 12 bytes, so lengths 1, 11,
    // 12, 13, 84, 87 and 1000 give a lone short block, exact fits and short last blocks.
    const int64_t block = 4 * n;
    for (int32_t rounds : {1, 2, 3}) {
      for (int64_t length : {int64_t{1}, block - 1, block, block + 1, 7 * block, 7 * block + 3, int64_t{1000}}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " rounds " << rounds << " length " << length);
        const std::vector<uint32_t> chaos = rng.words(n);
        const uint32_t seed = rng.u32();
        const Bytes data = rng.bytes(length);
        Bytes want = data;
        const uint32_t wantState = applyPerBlock(m, want, block, seed, chaos, rounds);

        ExactBuf in(data);
        // Prefilled with 0xAA so that any output byte the kernel leaves unwritten shows up as a
        // mismatch.
        ExactBuf out(Bytes(static_cast<size_t>(length), 0xAA));
        EXPECT_EQ(blocks(in.data(), out.data(), length, block, seed, chaos.data(), n, rounds), wantState);
        EXPECT_EQ(out.bytes(), want);
        EXPECT_EQ(in.bytes(), data);  // the input is only read

        // Reading and writing the same buffer must give the same bytes and state as two separate
        // buffers.
        ExactBuf same(data);  // in place
        EXPECT_EQ(blocks(same.data(), same.data(), length, block, seed, chaos.data(), n, rounds), wantState);
        EXPECT_EQ(same.bytes(), want);
      }
    }
  }
}

TEST_P(ApplyBlocks, EmptyAndDegenerateArguments) {
  HashApplyBlocksFn* blocks = kernelsOf(GetParam()).applyBlocks;
  ASSERT_NE(blocks, nullptr);
  const uint32_t chaos[] = {1001};
  unsigned char b[4] = {1, 2, 3, 4};
  EXPECT_EQ(blocks(b, b, 0, 4, 77, chaos, 1, 1), 77u);  // no block: the state stays the seed
  // Null buffers or chaos, a negative length, block 0, count 0 and rounds 0 each return 0, and b
  // must stay as it was, which the last check confirms.
  EXPECT_EQ(blocks(nullptr, b, 4, 4, 77, chaos, 1, 1), 0u);
  EXPECT_EQ(blocks(b, nullptr, 4, 4, 77, chaos, 1, 1), 0u);
  EXPECT_EQ(blocks(b, b, -1, 4, 77, chaos, 1, 1), 0u);
  EXPECT_EQ(blocks(b, b, 4, 0, 77, chaos, 1, 1), 0u);
  EXPECT_EQ(blocks(b, b, 4, 4, 77, nullptr, 1, 1), 0u);
  EXPECT_EQ(blocks(b, b, 4, 4, 77, chaos, 0, 1), 0u);
  EXPECT_EQ(blocks(b, b, 4, 4, 77, chaos, 1, 0), 0u);
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(AllMethods, ApplyBlocks, testing::ValuesIn(kMethods), methodName);

// Every row has its own block kernel; a record outside the registry has none.
TEST(ApplyBlocksOf, EveryRowHasItsKernelAndNoOtherRecord) {
  for (int i = 0; i < kHashMethodCount; ++i)
    for (int j = 0; j < i; ++j) EXPECT_NE(kernelsOf(kMethods[i]).applyBlocks, kernelsOf(kMethods[j]).applyBlocks);
  // A copy of a registry row has equal contents at another address, and the lookup finds no
  // kernels for it.
  const HashMethod copy = kHashMethods[1];
  EXPECT_EQ(hashMethodKernelsOf(&copy), nullptr);
  EXPECT_EQ(hashMethodKernelsOf(nullptr), nullptr);
}

}  // namespace
