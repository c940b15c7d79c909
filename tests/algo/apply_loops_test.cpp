// The large-buffer loop of apply against its block-by-block reference loop:
// the same output, next seed, result and standard error (progress line and
// messages included), over sizes around the block and chunk sizes, every
// method, files and pipes.
#include "tests/algo/stream_loops.h"

namespace {

using namespace streamtest;

TEST_F(StreamLoops, ApplyEqualsTheReferenceForEveryMethodAndSize) {
  std::mt19937 rng(9);
  const char* methods[] = {"ams", "sma", "shams", "smash", "ams4", "sma4", "shams4", "smash4"};
  const long long chunk = 1 << 20;
  for (const char* method : methods) {
    for (size_t n : {1u, 3u, 16u}) {
      const long long b = 4 * static_cast<long long>(n);
      const long long chunkBytes = chunk / b * b;
      for (int32_t rounds : {1, 3}) {
        ApplyArgs a;
        a.method = method;
        for (size_t i = 0; i < n; ++i) a.chaos.push_back(rng() | 1);
        a.seed = rng();
        a.rounds = rounds;
        a.verify = rng() % 2 == 0;
        // Sizes around a chunk cost the reference a write per block: one of
        // them per method and block size, with the input kind alternating.
        std::vector<long long> sizes = {0, 1, b - 1, b, b + 1, static_cast<long long>(rng() % 5000)};
        if (rounds == 1) sizes.push_back(rng() % 2 == 0 ? chunkBytes - 1 : chunkBytes + 1);
        for (long long size : sizes) {
          for (Io io : {Io::files, Io::pipes}) {
            if (size > 5000 && (io == Io::pipes) != (n == 3)) continue;
            SCOPED_TRACE(testing::Message() << method << " n " << n << " rounds " << rounds << " size "
                                            << size << (io == Io::pipes ? " pipes" : " files"));
            expectSame(applyAction, randomBytes(rng, static_cast<size_t>(size)), io, applyConf(a, dir_));
          }
        }
      }
    }
  }
}

// Long inputs draw the progress line; its dots depend on the block size.
TEST_F(StreamLoops, ApplyProgressLineIsTheReferences) {
  std::mt19937 rng(10);
  const std::string data = randomBytes(rng, 3000007);
  for (size_t n : {1u, 3u, 16u, 100u}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    ApplyArgs a;
    for (size_t i = 0; i < n; ++i) a.chaos.push_back(rng() | 1);
    a.seed = 5;
    expectSame(applyAction, data, n == 3 ? Io::pipes : Io::files, applyConf(a, dir_));
  }
}

// Blocks of any size, also over a million bytes, taken a chunk at a time.
TEST_F(StreamLoops, ProgressOverChunksEqualsTwoCallsPerBlock) {
  Vars vars;
  for (long long b : {4LL, 12LL, 64LL, 999999LL, 1000000LL, 1000001LL, 2500000LL}) {
    for (long long chunkBlocks : {1LL, 7LL, 100000LL}) {
      SCOPED_TRACE(testing::Message() << "block " << b << " chunk blocks " << chunkBlocks);
      const long long total = 7654321 + b / 2;
      const long long chunk = b * chunkBlocks;
      applyProgressReset();
      testing::internal::CaptureStderr();
      for (long long pos = 0; pos < total;) {
        pos = std::min(pos + b, total);
        algo_app_helper(pos);
        algo_app_helper(pos);
      }
      algo_app_helper(0);
      const std::string perBlock = testing::internal::GetCapturedStderr();
      applyProgressReset();
      testing::internal::CaptureStderr();
      for (long long pos = 0; pos < total; pos += chunk) applyProgressBlocks(pos, std::min(pos + chunk, total), b);
      algo_app_helper(0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), perBlock);
      EXPECT_NE(perBlock.find("progress ."), std::string::npos);
    }
  }
}

// A block deep in the input whose keystream leaves it unchanged: the blocks
// before it are written, then the verification fails on it.
TEST_F(StreamLoops, ApplyVerifyFailsOnTheSameBlock) {
  const uint32_t chaos[] = {1001};
  const size_t size = 4 * 300000 + 1;  // the last block is one byte
  std::string zeros(size, '\0');
  uint32_t seed = 0;
  for (;; ++seed) {
    std::string ks = zeros;
    hash1Sma_ApplyBuf_S1CaR1(ks.data(), static_cast<int64_t>(size), seed, chaos, 1, 1);
    if (ks.back() == 0) break;
  }
  std::mt19937 rng(11);
  std::string data = randomBytes(rng, size);
  ApplyArgs a;
  a.chaos = {1001};
  a.seed = seed;
  a.verify = true;
  for (Io io : {Io::files, Io::pipes}) {
    const Outcome ref = run(applyAction, AlgoPath::reference, data, io, applyConf(a, dir_));
    EXPECT_FALSE(ref.ok);
    EXPECT_EQ(ref.out.size(), size - 1);
    EXPECT_NE(ref.err.find("Got the same text."), std::string::npos) << ref.err;
    EXPECT_EQ(run(applyAction, AlgoPath::fast, data, io, applyConf(a, dir_)), ref);
  }
}

// Chaos values whose keystream repeats within the first chunk (period 11312
// for ams with 1000, 5619 for smash with 1..16): the later chunks take the
// stored period, carried across chunks and rounds.
TEST_F(StreamLoops, ApplyPastTheKeystreamPeriodEqualsTheReference) {
  std::mt19937 rng(13);
  struct Case {
    const char* method;
    std::vector<uint32_t> chaos;
    int32_t rounds;
    bool verify;
    Io io;
  };
  const Case cases[] = {
      {"ams", {1000}, 1, false, Io::files},
      {"smash4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 3, true, Io::pipes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ApplyArgs a;
    a.method = c.method;
    a.chaos = c.chaos;
    a.seed = 1;
    a.rounds = c.rounds;
    a.verify = c.verify;
    expectSame(applyAction, randomBytes(rng, 2500003), c.io, applyConf(a, dir_));
  }
}

// Inputs of several chunks: with more than one round a chunk must end on a
// whole block (12-byte blocks do not divide a chunk), and on a regular file
// the reader runs ahead, which must never refill the chunk still being
// applied (six chunks give it room to try).
TEST_F(StreamLoops, ApplyOverSeveralChunksEqualsTheReference) {
  std::mt19937 rng(16);
  struct Case {
    const char* name;
    size_t chaosCount;
    int32_t rounds;
    bool verify;
    size_t size;
  };
  const Case cases[] = {
      {"two rounds over 12-byte blocks", 3, 2, false, 1100003},
      {"read ahead over six chunks", 16, 1, true, 6 * (size_t(1) << 20) + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyArgs a;
    for (size_t i = 0; i < c.chaosCount; ++i) a.chaos.push_back(rng() | 1);
    a.seed = rng();
    a.rounds = c.rounds;
    a.verify = c.verify;
    expectSame(applyAction, randomBytes(rng, c.size), Io::files, applyConf(a, dir_));
  }
}

// The next seed carries a whole-block first piece over to a second one.
TEST_F(StreamLoops, ApplyNextSeedContinuesAcrossRuns) {
  std::mt19937 rng(12);
  const std::string first = randomBytes(rng, 12 * 100000);
  const std::string second = randomBytes(rng, 777);
  ApplyArgs a;
  a.chaos = {7, 1001, 65537};
  a.seed = 3;
  const Outcome one = run(applyAction, AlgoPath::fast, first, Io::files, applyConf(a, dir_));
  ASSERT_TRUE(one.ok);
  a.seed = static_cast<uint32_t>(std::stoul(one.nextSeed, nullptr, 16));
  const Outcome two = run(applyAction, AlgoPath::fast, second, Io::pipes, applyConf(a, dir_));
  a.seed = 3;
  const Outcome joined = run(applyAction, AlgoPath::reference, first + second, Io::files, applyConf(a, dir_));
  EXPECT_EQ(one.out + two.out, joined.out);
  EXPECT_EQ(two.nextSeed, joined.nextSeed);
}

}  // namespace
