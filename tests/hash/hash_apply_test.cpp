// Keystream apply transforms of the eight hash methods.
#include "hash/hash.h"
#include "tests/hash/methods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using namespace hashtest;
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
    for (const char* name : {c.oneByte, c.fourByte}) {
      const Method& m = method(name);
      ExactBuf buf("abc");
      EXPECT_EQ(m.applyBufS1CaR1(buf.data(), 3, 0, chaos, 1, 1), c.state) << m.prefix;
      EXPECT_EQ(buf.bytes(), c.out) << m.prefix;
      EXPECT_EQ(m.applyBufS1CaR1(buf.data(), 3, 0, chaos, 1, 1), c.state) << m.prefix;
      EXPECT_EQ(buf.bytes(), (Bytes{'a', 'b', 'c'})) << m.prefix;
    }
  }
}

TEST(ApplyVectors, NumberTakesTheWholeState) {
  for (const Method& m : kMethods) {
    uint32_t nr = 0;
    EXPECT_EQ(m.applyNrS1C1R1(nr, 0, 1001, 1), m.h1c1c1(0, 1001)) << m.prefix;
    EXPECT_EQ(nr, m.h1c1c1(0, 1001)) << m.prefix;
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
  EXPECT_EQ(m.applyBufS1C1R1(buf.data(), 5, 0x12345678, 0, 2), 0u);
  EXPECT_EQ(buf.bytes(), text);
  EXPECT_EQ(m.applyBufS1CaR1(buf.data(), 5, 0x12345678, lastZero, 3, 2), 0u);
  EXPECT_EQ(buf.bytes(), text);
  uint32_t nr = 42;
  EXPECT_EQ(m.applyNrS1C1R1(nr, 0x12345678, 0, 3), 0u);
  EXPECT_EQ(nr, 42u);
}

// A 0 inside the array resets every advance to the same state.
TEST_P(ApplyMethod, ZeroInsideChaosArrayRepeatsOneKeystreamByte) {
  const Method& m = GetParam();
  const uint32_t chaos[] = {1001, 0, 32767, 1000};
  ExactBuf buf(Bytes(9, 0));
  const uint32_t state = m.applyBufS1CaR1(buf.data(), 9, 0x12345678, chaos, 4, 1);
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
    EXPECT_EQ(m.applyBufS1CaR1(data, c.length, 0x12345678, c.chaos, c.count, c.rounds), 0u) << c.what;
    EXPECT_EQ(buf.bytes(), text) << c.what;
    if (c.chaos == chaos && c.count == 2) {  // the single-chaos form has no array
      EXPECT_EQ(m.applyBufS1C1R1(data, c.length, 0x12345678, 1001, c.rounds), 0u) << c.what;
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
    EXPECT_EQ(m.applyNrS1CaR1(nr, 0x12345678, c.chaos, c.count, c.rounds), 0u) << c.what;
    EXPECT_EQ(nr, 0xCAFEBABEu) << c.what;
    if (c.chaos == chaos && c.count == 1) {
      EXPECT_EQ(m.applyNrS1C1R1(nr, 0x12345678, 1001, c.rounds), 0u) << c.what;
      EXPECT_EQ(nr, 0xCAFEBABEu) << c.what;
    }
  }
}

// ---- Properties on random data ----

// The arguments of one random case, and its data.
struct Args {
  uint32_t seed;
  std::vector<uint32_t> chaos;  // 1 to 4 values
  int32_t rounds;               // 1 to 3
  Bytes text;                   // minLen to minLen + spread - 1 bytes
  int64_t n() const { return static_cast<int64_t>(text.size()); }
};

Args randomArgs(Rng& rng, int64_t minLen, int64_t spread) {
  Args a{rng.u32(), rng.words(1 + rng.below(4)), static_cast<int32_t>(1 + rng.below(3)), {}};
  a.text = rng.bytes(minLen + rng.below(spread));
  return a;
}

int64_t countOf(const Args& a) { return static_cast<int64_t>(a.chaos.size()); }

// A buffer transform of a method with fixed chaos, called as
// (data, length, seed, rounds); returns the final state.
struct BufForm {
  const char* name;  // named in failure messages
  std::function<uint32_t(void*, int64_t, uint32_t, int32_t)> call;
  uint32_t operator()(void* d, int64_t n, uint32_t seed, int32_t r) const { return call(d, n, seed, r); }
};

// The array form over all of a.chaos, and the single-chaos form with a.chaos[0].
std::vector<BufForm> bufForms(const Method& m, const Args& a) {
  return {
      {"array", [&m, &a](void* d, int64_t n, uint32_t seed, int32_t r) {
         return m.applyBufS1CaR1(d, n, seed, a.chaos.data(), countOf(a), r);
       }},
      {"single", [&m, &a](void* d, int64_t n, uint32_t seed, int32_t r) {
         return m.applyBufS1C1R1(d, n, seed, a.chaos[0], r);
       }},
  };
}

// The same call on its own output restores the input and returns the same
// state, which depends on seed, chaos and the number of advances only.
TEST_P(ApplyMethod, ApplyingTwiceRestoresTheInput) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng, 1, 40);
    const int64_t n = a.n();
    for (const BufForm& apply : bufForms(m, a)) {
      SCOPED_TRACE(apply.name);
      ExactBuf buf(a.text);
      const uint32_t s1 = apply(buf.data(), n, a.seed, a.rounds);
      ASSERT_EQ(apply(buf.data(), n, a.seed, a.rounds), s1) << i;
      ASSERT_EQ(buf.bytes(), a.text) << i;
      ExactBuf other(rng.bytes(n));
      ASSERT_EQ(apply(other.data(), n, a.seed, a.rounds), s1) << i;
    }

    const uint32_t number = rng.u32();
    uint32_t nr = number;
    const uint32_t u1 = m.applyNrS1CaR1(nr, a.seed, a.chaos.data(), countOf(a), a.rounds);
    ASSERT_EQ(m.applyNrS1CaR1(nr, a.seed, a.chaos.data(), countOf(a), a.rounds), u1) << i;
    ASSERT_EQ(nr, number) << i;
    const uint32_t v1 = m.applyNrS1C1R1(nr, a.seed, a.chaos[0], a.rounds);
    ASSERT_EQ(m.applyNrS1C1R1(nr, a.seed, a.chaos[0], a.rounds), v1) << i;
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
    const Args a = randomArgs(rng, 2, 40);
    const int64_t n = a.n();
    const int64_t cut = 1 + rng.below(n - 1);  // both pieces non-empty
    const Bytes& text = a.text;
    for (int32_t rounds : {1, a.rounds}) {
      for (const BufForm& apply : bufForms(m, a)) {
        SCOPED_TRACE(apply.name);
        ExactBuf whole(text), head(Bytes(text.begin(), text.begin() + cut)),
            tail(Bytes(text.begin() + cut, text.end()));
        const uint32_t want = apply(whole.data(), n, a.seed, rounds);
        const uint32_t mid = apply(head.data(), cut, a.seed, rounds);
        ASSERT_EQ(apply(tail.data(), n - cut, mid, rounds), want) << i;
        if (rounds == 1) {
          Bytes joined = head.bytes();
          const Bytes t = tail.bytes();
          joined.insert(joined.end(), t.begin(), t.end());
          ASSERT_EQ(joined, whole.bytes()) << i;
        }
      }
    }
  }
}

// Rounds do not restart the keystream: r rounds over n bytes XOR the buffer
// with r consecutive slices of one keystream of n * r bytes.
TEST_P(ApplyMethod, RoundsContinueTheKeystream) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng, 1, 20);
    const int32_t rounds = 2 + static_cast<int32_t>(rng.below(3));
    const int64_t n = a.n();
    for (const BufForm& apply : bufForms(m, a)) {
      SCOPED_TRACE(apply.name);
      ExactBuf stream(Bytes(static_cast<size_t>(n * rounds), 0)), buf(a.text);
      const uint32_t wantState = apply(stream.data(), n * rounds, a.seed, 1);
      Bytes want = a.text;
      for (int64_t j = 0; j < n * rounds; ++j) want[static_cast<size_t>(j % n)] ^= stream.data()[j];
      ASSERT_EQ(apply(buf.data(), n, a.seed, rounds), wantState) << i;
      ASSERT_EQ(buf.bytes(), want) << i;
    }
  }
}

// An array of one chaos value is the single-chaos form.
TEST_P(ApplyMethod, OneValueArrayEqualsSingleChaos) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    const Args a = randomArgs(rng, 1, 40);
    const int64_t n = a.n();
    ExactBuf viaArray(a.text), viaSingle(a.text);
    ASSERT_EQ(m.applyBufS1CaR1(viaArray.data(), n, a.seed, a.chaos.data(), 1, a.rounds),
              m.applyBufS1C1R1(viaSingle.data(), n, a.seed, a.chaos[0], a.rounds))
        << i;
    ASSERT_EQ(viaArray.bytes(), viaSingle.bytes()) << i;
    uint32_t nrArray = 77, nrSingle = 77;
    ASSERT_EQ(m.applyNrS1CaR1(nrArray, a.seed, a.chaos.data(), 1, a.rounds),
              m.applyNrS1C1R1(nrSingle, a.seed, a.chaos[0], a.rounds))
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
      const Args a = randomArgs(rng, 1, 20);
      const int64_t n = a.n();
      ExactBuf b1(a.text), b4(a.text);
      ASSERT_EQ(four.applyBufS1CaR1(b4.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds),
                one.applyBufS1CaR1(b1.data(), n, a.seed, a.chaos.data(), countOf(a), a.rounds));
      ASSERT_EQ(four.applyBufS1C1R1(b4.data(), n, a.seed, a.chaos[0], a.rounds),
                one.applyBufS1C1R1(b1.data(), n, a.seed, a.chaos[0], a.rounds));
      ASSERT_EQ(b4.bytes(), b1.bytes()) << one.prefix << " case " << j;
      uint32_t n1 = j, n4 = j;
      ASSERT_EQ(four.applyNrS1CaR1(n4, a.seed, a.chaos.data(), countOf(a), a.rounds),
                one.applyNrS1CaR1(n1, a.seed, a.chaos.data(), countOf(a), a.rounds));
      ASSERT_EQ(four.applyNrS1C1R1(n4, a.seed, a.chaos[0], a.rounds),
                one.applyNrS1C1R1(n1, a.seed, a.chaos[0], a.rounds));
      ASSERT_EQ(n4, n1) << one.prefix << " case " << j;
    }
  }
}

}  // namespace
