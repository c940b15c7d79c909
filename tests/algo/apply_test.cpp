// The --verify self-check of one apply block, with the real transform and with
// broken ones that the real hash family cannot produce.
#include "algo/apply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Not its own inverse: adds one to every byte.
uint32_t addOne(void* data, int64_t length, uint32_t, const uint32_t*, int64_t, int32_t) {
  auto* p = static_cast<unsigned char*>(data);
  for (int64_t i = 0; i < length; ++i) ++p[i];
  return 0;
}

// Its own inverse in every byte but the last, which moves on by one each time.
uint32_t lastByteDrifts(void* data, int64_t length, uint32_t, const uint32_t*, int64_t, int32_t) {
  auto* p = static_cast<unsigned char*>(data);
  for (int64_t i = 0; i + 1 < length; ++i) p[i] ^= 0x5A;
  if (length > 0) ++p[length - 1];
  return 0;
}

// Leaves the data as it is.
uint32_t identity(void*, int64_t, uint32_t, const uint32_t*, int64_t, int32_t) { return 0; }

struct Block {
  std::string original;
  std::string work;
  std::string scratch;
  explicit Block(const std::string& text) : original(text), work(text), scratch(text.size() + 1, '\xAA') {}
};

ApplyCheck check(HashApplyBufCaFn* apply, Block& b, uint32_t seed, const uint32_t* chaos,
                 int64_t count) {
  const auto len = static_cast<long long>(b.original.size());
  apply(b.work.data(), len, seed, chaos, count, 1);
  return applyVerifyBlock(apply, b.work.c_str(), b.original.c_str(), b.scratch.data(), len, seed,
                          chaos, count, 1);
}

TEST(ApplyVerifyBlock, RealTransformPasses) {
  const uint32_t chaos[] = {1001, 32767, 77};
  Block b("some data to transform, long enough");
  EXPECT_EQ(check(hash1Sma_ApplyBuf_S1CaR1, b, 5, chaos, 3), ApplyCheck::ok);
  EXPECT_NE(b.work, b.original);
}

TEST(ApplyVerifyBlock, UnchangedBlockIsReported) {
  const uint32_t chaos[] = {1001};
  Block b("abc");
  EXPECT_EQ(check(identity, b, 5, chaos, 1), ApplyCheck::unchanged);
}

TEST(ApplyVerifyBlock, TransformThatDoesNotRestoreIsReported) {
  const uint32_t chaos[] = {1001};
  Block b("abc");
  EXPECT_EQ(check(addOne, b, 5, chaos, 1), ApplyCheck::notReversible);
  EXPECT_EQ(b.work, "bcd");  // the checked block itself is left as apply made it
}

// The comparison covers the whole block: a difference in its last byte alone
// is still a block that does not restore.
TEST(ApplyVerifyBlock, BlockThatDoesNotRestoreInItsLastByteIsReported) {
  const uint32_t chaos[] = {1001};
  for (const char* text : {"x", "abcdefgh"}) {
    SCOPED_TRACE(text);
    Block b(text);
    EXPECT_EQ(check(lastByteDrifts, b, 5, chaos, 1), ApplyCheck::notReversible);
  }
}

}  // namespace
