// Keystream apply transforms of the eight hash methods.
#include "hash/hash.h"
#include "tests/hash/methods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using hashtest::ExactBuf;
using hashtest::kMethods;
using hashtest::kRandomCases;
using hashtest::Method;
using hashtest::Rng;
using Bytes = std::vector<unsigned char>;

// ---- Known values ----

TEST(ApplyVectors, AbcWithOneChaosValueAndItsInverse) {
  struct Case {
    const char* oneByte;
    const char* fourByte;
    Bytes out;
    uint32_t state;
  } cases[] = {
      {"hash1Ams", "hash4Ams", {0x8A, 0x13, 0xF8}, 0x278329B9},
      {"hash1Sma", "hash4Sma", {0x5F, 0x64, 0x03}, 0x43849607},
      {"hash1Shams", "hash4Shams", {0xA8, 0xD5, 0x65}, 0x1866F06F},
      {"hash1Smash", "hash4Smash", {0x2F, 0xA7, 0xCC}, 0xB6701AF2},
  };
  const uint32_t chaos[] = {1001};
  for (const Case& c : cases) {
    for (const Method& m : kMethods) {
      if (std::string(m.name) != c.oneByte && std::string(m.name) != c.fourByte) continue;
      ExactBuf buf("abc");
      EXPECT_EQ(m.applyBufA(buf.data(), 3, 0, chaos, 1, 1), c.state) << m.name;
      EXPECT_EQ(buf.bytes(), c.out) << m.name;
      EXPECT_EQ(m.applyBufA(buf.data(), 3, 0, chaos, 1, 1), c.state) << m.name;
      EXPECT_EQ(buf.bytes(), (Bytes{'a', 'b', 'c'})) << m.name;
    }
  }
}

TEST(ApplyVectors, NumberTakesTheWholeState) {
  for (const Method& m : kMethods) {
    uint32_t nr = 0;
    EXPECT_EQ(m.applyNr1(nr, 0, 1001, 1), m.h1c1c1(0, 1001)) << m.name;
    EXPECT_EQ(nr, m.h1c1c1(0, 1001)) << m.name;
  }
  uint32_t nr = 0;
  EXPECT_EQ(hash1Ams_ApplyNr_S1C1R1(nr, 0, 1001, 2), 0x438DB714u);
  EXPECT_EQ(nr, 0x439D89A6u);
  nr = 0;
  EXPECT_EQ(hash4Ams_ApplyNr_S1C1R1(nr, 0, 1001, 2), 0x438DB714u);
  EXPECT_EQ(nr, 0x439D89A6u);
}

class ApplyMethod : public testing::TestWithParam<Method> {};

// Chaos 0 ends every advance in state 0, so the keystream is all zero.
TEST_P(ApplyMethod, ChaosZeroLeavesDataAndGivesZero) {
  const Method& m = GetParam();
  const Bytes text = {1, 2, 3, 4, 5};
  const uint32_t lastZero[] = {1001, 7, 0};
  ExactBuf buf(text);
  EXPECT_EQ(m.applyBuf1(buf.data(), 5, 0x12345678, 0, 2), 0u);
  EXPECT_EQ(buf.bytes(), text);
  EXPECT_EQ(m.applyBufA(buf.data(), 5, 0x12345678, lastZero, 3, 2), 0u);
  EXPECT_EQ(buf.bytes(), text);
  uint32_t nr = 42;
  EXPECT_EQ(m.applyNr1(nr, 0x12345678, 0, 3), 0u);
  EXPECT_EQ(nr, 42u);
}

// A 0 inside the array resets every advance to the same state.
TEST_P(ApplyMethod, ZeroInsideChaosArrayRepeatsOneKeystreamByte) {
  const Method& m = GetParam();
  const uint32_t chaos[] = {1001, 0, 32767, 1000};
  ExactBuf buf(Bytes(9, 0));
  const uint32_t state = m.applyBufA(buf.data(), 9, 0x12345678, chaos, 4, 1);
  EXPECT_EQ(buf.bytes(), Bytes(9, static_cast<unsigned char>(state >> 4)));
  EXPECT_EQ(state, m.h1c1ca(0, chaos + 2, 2));
}

// ---- Degenerate arguments: result 0 and nothing changed ----

TEST_P(ApplyMethod, DegenerateBufferArgumentsChangeNothing) {
  const Method& m = GetParam();
  const Bytes text = {'x', 'y', 'z'};
  const uint32_t chaos[] = {1001, 1003};
  struct Case {
    const char* what;
    bool nullData;
    int64_t length;
    const uint32_t* chaos;
    int64_t count;
    int32_t rounds;
  } cases[] = {
      {"null data", true, 3, chaos, 2, 1},
      {"null data, length 0", true, 0, chaos, 2, 1},
      {"length 0", false, 0, chaos, 2, 1},
      {"length -1", false, -1, chaos, 2, 1},
      {"rounds 0", false, 3, chaos, 2, 0},
      {"rounds -1", false, 3, chaos, 2, -1},
      {"rounds min", false, 3, chaos, 2, INT32_MIN},
      {"null chaos array", false, 3, nullptr, 2, 1},
      {"count 0", false, 3, chaos, 0, 1},
      {"count -1", false, 3, chaos, -1, 1},
  };
  for (const Case& c : cases) {
    ExactBuf buf(text);
    void* data = c.nullData ? nullptr : buf.data();
    EXPECT_EQ(m.applyBufA(data, c.length, 0x12345678, c.chaos, c.count, c.rounds), 0u) << c.what;
    EXPECT_EQ(buf.bytes(), text) << c.what;
    if (c.chaos == chaos && c.count == 2) {  // the single-chaos form has no array
      EXPECT_EQ(m.applyBuf1(data, c.length, 0x12345678, 1001, c.rounds), 0u) << c.what;
      EXPECT_EQ(buf.bytes(), text) << c.what;
    }
  }
}

TEST_P(ApplyMethod, DegenerateNumberArgumentsChangeNothing) {
  const Method& m = GetParam();
  const uint32_t chaos[] = {1001};
  struct Case {
    const char* what;
    const uint32_t* chaos;
    int64_t count;
    int32_t rounds;
  } cases[] = {
      {"rounds 0", chaos, 1, 0},        {"rounds -1", chaos, 1, -1}, {"null chaos array", nullptr, 1, 1},
      {"count 0", chaos, 0, 1},         {"count -1", chaos, -1, 1},
  };
  for (const Case& c : cases) {
    uint32_t nr = 0xCAFEBABE;
    EXPECT_EQ(m.applyNrA(nr, 0x12345678, c.chaos, c.count, c.rounds), 0u) << c.what;
    EXPECT_EQ(nr, 0xCAFEBABEu) << c.what;
    if (c.chaos == chaos && c.count == 1) {
      EXPECT_EQ(m.applyNr1(nr, 0x12345678, 1001, c.rounds), 0u) << c.what;
      EXPECT_EQ(nr, 0xCAFEBABEu) << c.what;
    }
  }
}

// ---- Properties on random data ----

struct Args {
  uint32_t seed;
  std::vector<uint32_t> chaos;  // 1 to 4 values
  int32_t rounds;               // 1 to 3
};

Args randomArgs(Rng& rng) {
  return {rng.u32(), rng.words(1 + rng.below(4)), static_cast<int32_t>(1 + rng.below(3))};
}

int64_t countOf(const Args& a) { return static_cast<int64_t>(a.chaos.size()); }

// The same call on its own output restores the input and returns the same
// state, which depends on seed, chaos and the number of advances only.
TEST_P(ApplyMethod, ApplyingTwiceRestoresTheInput) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng);
    const Bytes text = rng.bytes(1 + rng.below(40));
    const int64_t n = static_cast<int64_t>(text.size());
    ExactBuf buf(text);
    const uint32_t s1 = m.applyBufA(buf.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds);
    ASSERT_EQ(m.applyBufA(buf.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds), s1) << i;
    ASSERT_EQ(buf.bytes(), text) << i;
    ExactBuf other(rng.bytes(n));
    ASSERT_EQ(m.applyBufA(other.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds), s1) << i;

    const uint32_t t1 = m.applyBuf1(buf.data(), n, a.seed, a.chaos[0], a.rounds);
    ASSERT_EQ(m.applyBuf1(buf.data(), n, a.seed, a.chaos[0], a.rounds), t1) << i;
    ASSERT_EQ(buf.bytes(), text) << i;

    const uint32_t number = rng.u32();
    uint32_t nr = number;
    const uint32_t u1 = m.applyNrA(nr, a.seed, a.chaos.data(), countOf(a), a.rounds);
    ASSERT_EQ(m.applyNrA(nr, a.seed, a.chaos.data(), countOf(a), a.rounds), u1) << i;
    ASSERT_EQ(nr, number) << i;
    const uint32_t v1 = m.applyNr1(nr, a.seed, a.chaos[0], a.rounds);
    ASSERT_EQ(m.applyNr1(nr, a.seed, a.chaos[0], a.rounds), v1) << i;
    ASSERT_EQ(nr, number) << i;
  }
}

// With one round, two consecutive pieces (the second seeded with the first
// one's result) give the bytes and the result of the joined buffer; with more
// rounds only the result still agrees.
TEST_P(ApplyMethod, PiecesContinueTheKeystream) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng);
    const Bytes text = rng.bytes(2 + rng.below(40));
    const int64_t n = static_cast<int64_t>(text.size());
    const int64_t cut = 1 + rng.below(n - 1);  // both pieces non-empty
    for (int32_t rounds : {1, a.rounds}) {
      ExactBuf whole(text), head(Bytes(text.begin(), text.begin() + cut)),
          tail(Bytes(text.begin() + cut, text.end()));
      const uint32_t want = m.applyBufA(whole.data(), n, a.seed, a.chaos.data(), countOf(a), rounds);
      const uint32_t mid = m.applyBufA(head.data(), cut, a.seed, a.chaos.data(), countOf(a), rounds);
      ASSERT_EQ(m.applyBufA(tail.data(), n - cut, mid, a.chaos.data(), countOf(a), rounds), want) << i;
      if (rounds == 1) {
        Bytes joined = head.bytes();
        const Bytes t = tail.bytes();
        joined.insert(joined.end(), t.begin(), t.end());
        ASSERT_EQ(joined, whole.bytes()) << i;
      }

      ExactBuf whole1(text), head1(Bytes(text.begin(), text.begin() + cut)),
          tail1(Bytes(text.begin() + cut, text.end()));
      const uint32_t want1 = m.applyBuf1(whole1.data(), n, a.seed, a.chaos[0], rounds);
      const uint32_t mid1 = m.applyBuf1(head1.data(), cut, a.seed, a.chaos[0], rounds);
      ASSERT_EQ(m.applyBuf1(tail1.data(), n - cut, mid1, a.chaos[0], rounds), want1) << i;
    }
  }
}

// Rounds do not restart the keystream: r rounds over n bytes XOR the buffer
// with r consecutive slices of one keystream of n * r bytes.
TEST_P(ApplyMethod, RoundsContinueTheKeystream) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng);
    const int32_t rounds = 2 + static_cast<int32_t>(rng.below(3));
    const Bytes text = rng.bytes(1 + rng.below(20));
    const int64_t n = static_cast<int64_t>(text.size());
    Bytes want = text;
    ExactBuf stream(Bytes(static_cast<size_t>(n * rounds), 0)), buf(text);
    const uint32_t wantState =
        m.applyBufA(stream.data(), n * rounds, a.seed, a.chaos.data(), countOf(a), 1);
    for (int64_t j = 0; j < n * rounds; ++j) want[static_cast<size_t>(j % n)] ^= stream.data()[j];
    ASSERT_EQ(m.applyBufA(buf.data(), n, a.seed, a.chaos.data(), countOf(a), rounds), wantState) << i;
    ASSERT_EQ(buf.bytes(), want) << i;

    ExactBuf stream1(Bytes(static_cast<size_t>(n * rounds), 0)), buf1(text);
    const uint32_t wantState1 = m.applyBuf1(stream1.data(), n * rounds, a.seed, a.chaos[0], 1);
    want = text;
    for (int64_t j = 0; j < n * rounds; ++j) want[static_cast<size_t>(j % n)] ^= stream1.data()[j];
    ASSERT_EQ(m.applyBuf1(buf1.data(), n, a.seed, a.chaos[0], rounds), wantState1) << i;
    ASSERT_EQ(buf1.bytes(), want) << i;
  }
}

// An array of one chaos value is the single-chaos form.
TEST_P(ApplyMethod, OneValueArrayEqualsSingleChaos) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng);
    const Bytes text = rng.bytes(1 + rng.below(40));
    const int64_t n = static_cast<int64_t>(text.size());
    ExactBuf viaArray(text), viaSingle(text);
    ASSERT_EQ(m.applyBufA(viaArray.data(), n, a.seed, a.chaos.data(), 1, a.rounds),
              m.applyBuf1(viaSingle.data(), n, a.seed, a.chaos[0], a.rounds))
        << i;
    ASSERT_EQ(viaArray.bytes(), viaSingle.bytes()) << i;
    uint32_t nrArray = 77, nrSingle = 77;
    ASSERT_EQ(m.applyNrA(nrArray, a.seed, a.chaos.data(), 1, a.rounds),
              m.applyNr1(nrSingle, a.seed, a.chaos[0], a.rounds))
        << i;
    ASSERT_EQ(nrArray, nrSingle) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ApplyMethod, testing::ValuesIn(kMethods), hashtest::methodName);

// Apply does not read input values, so a four-byte method transforms exactly
// as the one-byte method of the same name.
TEST(ApplyFourByte, EqualsTheOneByteMethod) {
  Rng rng;
  for (int i = 0; i < 4; ++i) {
    const Method &one = kMethods[i], &four = kMethods[i + 4];
    for (int j = 0; j < kRandomCases; ++j) {
      const Args a = randomArgs(rng);
      const Bytes text = rng.bytes(1 + rng.below(20));
      const int64_t n = static_cast<int64_t>(text.size());
      ExactBuf b1(text), b4(text);
      ASSERT_EQ(four.applyBufA(b4.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds),
                one.applyBufA(b1.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds));
      ASSERT_EQ(four.applyBuf1(b4.data(), n, a.seed, a.chaos[0], a.rounds),
                one.applyBuf1(b1.data(), n, a.seed, a.chaos[0], a.rounds));
      ASSERT_EQ(b4.bytes(), b1.bytes()) << one.name << " case " << j;
      uint32_t n1 = j, n4 = j;
      ASSERT_EQ(four.applyNrA(n4, a.seed, a.chaos.data(), countOf(a), a.rounds),
                one.applyNrA(n1, a.seed, a.chaos.data(), countOf(a), a.rounds));
      ASSERT_EQ(four.applyNr1(n4, a.seed, a.chaos[0], a.rounds),
                one.applyNr1(n1, a.seed, a.chaos[0], a.rounds));
      ASSERT_EQ(n4, n1) << one.name << " case " << j;
    }
  }
}

}  // namespace
