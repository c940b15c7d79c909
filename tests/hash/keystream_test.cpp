// The keystream generator against one ApplyBuf_S1CaR1 call per block, through
// its searching, recording and periodic phases and with the calls cut at
// odd places.
#include "hash/keystream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/hash/methods.h"

namespace {

using namespace hashtest;
using Bytes = std::vector<unsigned char>;
using Words = std::vector<uint32_t>;

// A generator with its own period buffers.
struct Generator {
  Words states;
  Bytes bytes;
  HashKeystream ks;
  Generator(uint32_t seed, const Words& chaos, int64_t capacity)
      : states(static_cast<size_t>(capacity)), bytes(static_cast<size_t>(capacity)) {
    hashKeystreamInit(ks, seed, chaos.data(), static_cast<int64_t>(chaos.size()),
                      capacity > 0 ? states.data() : nullptr, capacity > 0 ? bytes.data() : nullptr,
                      capacity);
  }
};

// The data through the generator in pieces of unit * 1, 1023, 25013, ...
// bytes (whole blocks when more than one round), each call returning the
// state of the plain chain so far.
uint32_t inPieces(HashKeystreamBlocksFn* f, Generator& g, Bytes& data, int64_t block,
                  int32_t rounds) {
  static const int64_t kPieces[] = {1, 1023, 25013, 3, 77777};
  const int64_t unit = rounds == 1 ? 1 : block;
  const auto n = static_cast<int64_t>(data.size());
  uint32_t s = g.ks.state;
  for (int64_t pos = 0, k = 0; pos < n; ++k) {
    const int64_t want = unit * kPieces[k % 5];
    const int64_t len = n - pos < want ? n - pos : want;
    s = f(g.ks, data.data() + pos, data.data() + pos, len, block, rounds);
    pos += len;
  }
  return s;
}

struct Case {
  Words chaos;
  int64_t length;
  bool periodic;  // the stored period is reached
};

class Keystream : public testing::TestWithParam<Method> {};

TEST_P(Keystream, EqualsOneApplyPerBlockInEveryPhase) {
  const Method& m = GetParam();
  HashKeystreamBlocksFn* f = kernelsOf(m).keystreamBlocks;
  ASSERT_NE(f, nullptr);
  const Words one{1000}, three{5, 77, 1001}, sixteen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Case cases[] = {
      {one, 0, false},
      {one, 5, false},
      {one, 2 << 20, true},
      {three, 4099, false},
      {three, 1 << 20, true},
      {sixteen, 1 << 20, true},
      {{2}, 1 << 20, true},         // an even chaos value
      {{3, 0, 5}, 100000, true},    // a zero: the state is constant, period 1
  };
  Rng rng;
  for (const Case& c : cases) {
    const auto n = static_cast<int64_t>(c.chaos.size());
    const int64_t block = 4 * n;
    for (int32_t rounds : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " chaos[0] " << c.chaos[0] << " length "
                                      << c.length << " rounds " << rounds);
      const uint32_t seed = 1;
      const Bytes data = rng.bytes(c.length);
      Bytes want = data;
      const uint32_t wantState = applyPerBlock(m, want, block, seed, c.chaos, rounds);

      Generator whole(seed, c.chaos, 1 << 20);
      ExactBuf in(data);
      ExactBuf out(Bytes(data.size(), 0xAA));
      EXPECT_EQ(f(whole.ks, in.data(), out.data(), c.length, block, rounds), wantState);
      EXPECT_EQ(out.bytes(), want);
      EXPECT_EQ(in.bytes(), data);  // the input is only read
      if (c.periodic) {
        EXPECT_EQ(whole.ks.phase, kKeystreamPeriodic);
      }

      Generator cut(seed, c.chaos, 1 << 20);
      Bytes pieces = data;
      EXPECT_EQ(inPieces(f, cut, pieces, block, rounds), wantState);
      EXPECT_EQ(pieces, want);
      EXPECT_EQ(cut.ks.phase, whole.ks.phase);
    }
  }
}

TEST_P(Keystream, EmptyAndDegenerateArguments) {
  HashKeystreamBlocksFn* f = kernelsOf(GetParam()).keystreamBlocks;
  ASSERT_NE(f, nullptr);
  const Words chaos{1001};
  Generator g(77, chaos, 16);
  unsigned char b[4] = {1, 2, 3, 4};
  EXPECT_EQ(f(g.ks, b, b, 0, 4, 1), 77u);  // no byte: the state stays the seed
  EXPECT_EQ(f(g.ks, nullptr, b, 4, 4, 1), 0u);
  EXPECT_EQ(f(g.ks, b, nullptr, 4, 4, 1), 0u);
  EXPECT_EQ(f(g.ks, b, b, -1, 4, 1), 0u);
  EXPECT_EQ(f(g.ks, b, b, 4, 0, 1), 0u);
  EXPECT_EQ(f(g.ks, b, b, 4, 4, 0), 0u);
  HashKeystream none;
  hashKeystreamInit(none, 77, nullptr, 1, nullptr, nullptr, 0);
  EXPECT_EQ(f(none, b, b, 4, 4, 1), 0u);
  hashKeystreamInit(none, 77, chaos.data(), 0, nullptr, nullptr, 0);
  EXPECT_EQ(f(none, b, b, 4, 4, 1), 0u);
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(f(g.ks, b, b, 0, 4, 1), 77u);  // the failed calls left the generator alone
}

INSTANTIATE_TEST_SUITE_P(AllMethods, Keystream, testing::ValuesIn(kMethods), methodName);

// The buffer capacity decides how far the generator gets; the output never
// depends on it. The period of hash1Ams with chaos 1000 is 11312.
TEST(KeystreamCapacity, OutputDoesNotDependOnTheBuffer) {
  const Method& m = method("hash1Ams");
  const Words chaos{1000};
  struct Row {
    int64_t capacity;
    int32_t phase;
  };
  const Row rows[] = {
      {0, kKeystreamPlain},          // no buffer
      {1000, kKeystreamPlain},       // gives up: the cycle is longer
      {11312, kKeystreamPlain},      // the search window, a power of two, outgrows it
      {1 << 14, kKeystreamPeriodic}, // one period stored
      {1 << 15, kKeystreamPeriodic}, // repeated twice, the remainder unused
  };
  Rng rng;
  const Bytes data = rng.bytes(1 << 20);
  Bytes want = data;
  const uint32_t wantState = applyPerBlock(m, want, 4, 9, chaos, 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "capacity " << r.capacity);
    Generator g(9, chaos, r.capacity);
    Bytes got = data;
    EXPECT_EQ(inPieces(hash1Ams_KeystreamBlocks, g, got, 4, 1), wantState);
    EXPECT_EQ(got, want);
    EXPECT_EQ(g.ks.phase, r.phase);
    if (r.phase == kKeystreamPeriodic) {
      EXPECT_EQ(g.ks.period, 11312);
    }
  }
}

// One byte per call: every call returns the state of the plain chain, also
// the calls that end exactly at the end of the stored span (one period of
// 11312 here), where the next byte starts over at the span's beginning.
TEST(KeystreamCapacity, OneByteCallsReturnTheChainAtEveryWrap) {
  const Method& m = method("hash1Ams");
  const Words chaos{1000};
  Generator g(9, chaos, 1 << 14);
  uint32_t want = 9;
  int wraps = 0;
  for (int64_t i = 0; i < 10 * 11312 + 7; ++i) {
    unsigned char got = static_cast<unsigned char>(i);
    unsigned char ref = got;
    want = m.applyBufS1CaR1(&ref, 1, want, chaos.data(), 1, 1);
    ASSERT_EQ(hash1Ams_KeystreamBlocks(g.ks, &got, &got, 1, 4, 1), want) << "byte " << i;
    ASSERT_EQ(got, ref) << "byte " << i;
    if (g.ks.phase == kKeystreamPeriodic && g.ks.index == 0) ++wraps;
  }
  EXPECT_GE(wraps, 2);
}

// Blocks of any size, not only apply's 4n bytes, past the periodic phase.
TEST(KeystreamBlocks, AnyBlockSize) {
  const Method& m = method("hash1Smash");
  Rng rng;
  for (const Words& chaos : {Words{1000}, Words{3, 0, 5}}) {
    for (int64_t block : {1, 5, 7, 13}) {
      for (int32_t rounds : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "chaos[0] " << chaos[0] << " block " << block
                                        << " rounds " << rounds);
        const Bytes data = rng.bytes(300001);
        Bytes want = data;
        const uint32_t wantState = applyPerBlock(m, want, block, 4, chaos, rounds);
        Generator g(4, chaos, 1 << 16);
        Bytes got = data;
        EXPECT_EQ(inPieces(hash1Smash_KeystreamBlocks, g, got, block, rounds), wantState);
        EXPECT_EQ(got, want);
        EXPECT_EQ(g.ks.phase, kKeystreamPeriodic);
      }
    }
  }
}

// Every row has its own generator kernel; a record outside the registry has none.
TEST(KeystreamOf, EveryRowHasItsKernelAndNoOtherRecord) {
  for (int i = 0; i < kHashMethodCount; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_NE(kernelsOf(kMethods[i]).keystreamBlocks, kernelsOf(kMethods[j]).keystreamBlocks);
  const HashMethod copy = kHashMethods[7];
  EXPECT_EQ(hashMethodKernelsOf(&copy), nullptr);
  EXPECT_EQ(hashMethodKernelsOf(nullptr), nullptr);
}

}  // namespace
