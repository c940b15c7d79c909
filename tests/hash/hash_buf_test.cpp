// Buffer hashes and the step operations of the eight hash methods.
#include "hash/hash.h"
#include "tests/hash/methods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace hashtest;

// ---- Known values ----

TEST(HashVectors, AbcWithSeedZero) {
  // Each row gives the seed-0 hash of "abc" under three chaos values; the hash4Sma and hash4Smash
  // rows repeat one value because three bytes make a single group and their first step from seed 0
  // does not depend on chaos.
  struct Case {
    const char* method;
    uint32_t chaos1000, chaos1001, chaos32767;
  } cases[] = {
      {"hash1Ams", 0xDA1405F1, 0x1F8BDDCE, 0x862A8921},
      {"hash1Sma", 0xCE06792B, 0x3F28999F, 0x0A1F11CA},
      {"hash1Shams", 0x29C34E82, 0xE78D8DE6, 0x84BA161C},
      {"hash1Smash", 0xD583257F, 0x7D986978, 0x01E94C82},
      {"hash4Ams", 0x8C7BCF96, 0x8CE5681D, 0xBBD9EF78},
      {"hash4Sma", 0x00636261, 0x00636261, 0x00636261},
      {"hash4Shams", 0xA5465DA2, 0xA5C2989B, 0xDD006506},
      {"hash4Smash", 0x007C3AF9, 0x007C3AF9, 0x007C3AF9},
  };
  // An exact-size copy, so a read past the third byte is caught in the sanitizer build.
  ExactBuf abc("abc");
  for (const Case& c : cases) {
    const Method& m = method(c.method);
    EXPECT_EQ(m.s1c1Buf(0, 1000, abc.data(), 3), c.chaos1000) << c.method;
    EXPECT_EQ(m.s1c1Buf(0, 1001, abc.data(), 3), c.chaos1001) << c.method;
    EXPECT_EQ(m.s1c1Buf(0, 32767, abc.data(), 3), c.chaos32767) << c.method;
  }
}

// "abcd" is one full group and "abcde" adds a one-byte tail; hash4Sma of "abcd" is just the four
// bytes read little-endian, 0x64636261, so the first group from seed 0 comes through unchanged.
TEST(HashVectors, FourByteGroupThenTail) {
  struct Case {
    const char* method;
    uint32_t abcd, abcde;
  } cases[] = {
      {"hash4Ams", 0x9125681D, 0x93F9FE97},
      {"hash4Sma", 0x64636261, 0x11256844},
      {"hash4Shams", 0xAAC2989B, 0xC78A667B},
      {"hash4Smash", 0x7D7C3AF9, 0x6AD00C31},
  };
  ExactBuf abcd("abcd"), abcde("abcde");
  for (const Case& c : cases) {
    const Method& m = method(c.method);
    EXPECT_EQ(m.s1c1Buf(0, 1001, abcd.data(), 4), c.abcd) << c.method;
    EXPECT_EQ(m.s1c1Buf(0, 1001, abcde.data(), 5), c.abcde) << c.method;
  }
}

// The byte 0xFF must be read as 255; a sign-extended read where char is signed would give other
// values.
TEST(HashVectors, BytesAreUnsigned) {
  struct Case {
    const char* method;
    uint32_t want;
  } cases[] = {
      {"hash1Ams", 0x0FFFFBD8},
      {"hash1Sma", 0xFFFFFFFF},
      {"hash1Shams", 0x3FFFFB1C},
      {"hash1Smash", 0x3FFFFFFE},
  };
  ExactBuf ff("\xFF");  // a negative char where char is signed
  for (const Case& c : cases) EXPECT_EQ(method(c.method).s1c1Buf(0, 1001, ff.data(), 1), c.want);
}

// Chaos values 0 and all-ones give the same results as 1001 here; hash1Sma of "a" is the byte 0x61
// repeated in every position of the state.
TEST(HashVectors, FirstStepFromSeedZeroIgnoresChaosInSmaAndSmash) {
  ExactBuf a("a"), abc("abc");
  for (uint32_t chaos : {0u, 1u, 1001u, 0xFFFFFFFFu}) {
    EXPECT_EQ(hash1Sma_S1C1Buf(0, chaos, a.data(), 1), 0x61616161u) << chaos;
    EXPECT_EQ(hash1Smash_S1C1Buf(0, chaos, a.data(), 1), 0x79B9B9B9u) << chaos;
    EXPECT_EQ(hash4Sma_S1C1Buf(0, chaos, abc.data(), 3), 0x00636261u) << chaos;
    EXPECT_EQ(hash4Smash_S1C1Buf(0, chaos, abc.data(), 3), 0x007C3AF9u) << chaos;
  }
}

// With chaos 0, Ams and Shams return 0 for any seed and every length from 1 to 9, which covers
// single groups and each tail length for the four-byte methods.
TEST(HashVectors, ChaosZeroZeroesAmsAndShams) {
  Rng rng;
  for (const char* name : {"hash1Ams", "hash1Shams", "hash4Ams", "hash4Shams"}) {
    for (int64_t n = 1; n <= 9; ++n) {
      ExactBuf buf(rng.bytes(n));
      EXPECT_EQ(method(name).s1c1Buf(rng.u32(), 0, buf.data(), n), 0u) << name << " " << n;
    }
  }
}

// Each four-byte name must give the same step values as its one-byte name; for hash1Sma, one step
// from state 0 yields 0x3E9, the chaos value 1001 itself.
TEST(HashVectors, StepOperations) {
  const uint32_t chaos[] = {1000, 1001, 32767};
  struct Case {
    const char* oneByte;
    const char* fourByte;
    uint32_t h1c1c1, h1c1ca;  // H1C1C1(0, 1001), H1C1Ca(0, chaos)
  } cases[] = {
      {"hash1Ams", "hash4Ams", 0x00103EB2, 0xA1543612},
      {"hash1Sma", "hash4Sma", 0x000003E9, 0xA0123FB9},
      {"hash1Shams", "hash4Shams", 0x00131C95, 0xE1117176},
      {"hash1Smash", "hash4Smash", 0x000004E3, 0xD0267F55},
  };
  for (const Case& c : cases) {
    for (const char* name : {c.oneByte, c.fourByte}) {
      const Method& m = method(name);
      EXPECT_EQ(m.h1c1c1(0, 1001), c.h1c1c1) << name;
      EXPECT_EQ(m.h1c1ca(0, chaos, 3), c.h1c1ca) << name;
    }
  }
}

// Only one-byte methods have a two-halves form; for hash1Sma, 0x6363999F takes its low half 0x999F
// from the low half of the single hash 0x3F28999F.
TEST(HashVectors, TwoHalvesLanes) {
  struct Case {
    HashBufFn* f;
    uint32_t want;
  } cases[] = {
      {hash1Ams_Sx2Cx2Buf, 0x0000DDCE},
      {hash1Sma_Sx2Cx2Buf, 0x6363999F},
      {hash1Shams_Sx2Cx2Buf, 0x00008DE6},
      {hash1Smash_Sx2Cx2Buf, 0x3C3B6978},
  };
  ExactBuf abc("abc");
  for (const Case& c : cases) EXPECT_EQ(c.f(0, 1001, abc.data(), 3), c.want);
}

// The alias takes no seed or chaos; the property test below pins it to seed 0x11111111 and chaos
// 1111111.
TEST(HashVectors, AliasWithBuiltInSeedAndChaos) {
  struct Case {
    const char* method;
    uint32_t want;
  } cases[] = {
      {"hash1Ams", 0x07A59C42},   {"hash1Sma", 0x460BD253},   {"hash1Shams", 0xE3BAE231},
      {"hash1Smash", 0x008B5255}, {"hash4Ams", 0x0D3BF767},   {"hash4Sma", 0xB28341CF},
      {"hash4Shams", 0xB4E18658}, {"hash4Smash", 0xBB1FD531},
  };
  ExactBuf abc("abc");
  for (const Case& c : cases) EXPECT_EQ(method(c.method).alias1Buf(abc.data(), 3), c.want) << c.method;
}

// The lane-0 values repeat the chaos-1001 results of the tables above, for "abc" and "abcde", and
// the returned value is lane 0.
TEST(HashVectors, LanesGiveTheColumnsOfTheSingleHash) {
  struct Case {
    const char* method;
    const char* text;
    uint32_t lane0, lane1;  // chaos 1001 and 32767, seeds 0
  } cases[] = {
      {"hash1Ams", "abc", 0x1F8BDDCE, 0x862A8921},     {"hash1Sma", "abc", 0x3F28999F, 0x0A1F11CA},
      {"hash1Shams", "abc", 0xE78D8DE6, 0x84BA161C},   {"hash1Smash", "abc", 0x7D986978, 0x01E94C82},
      {"hash4Ams", "abcde", 0x93F9FE97, 0xB0B9D925},   {"hash4Sma", "abcde", 0x11256844, 0x6199E7DE},
      {"hash4Shams", "abcde", 0xC78A667B, 0xF92AE1A9}, {"hash4Smash", "abcde", 0x6AD00C31, 0x0A004459},
  };
  const uint32_t seeds[] = {0, 0}, chaos[] = {1001, 32767};
  for (const Case& c : cases) {
    ExactBuf text(c.text);
    // Prefilled with 7 so that a lane left unwritten is visible.
    uint32_t out[2] = {7, 7};
    EXPECT_EQ(method(c.method).haSaCaBuf(out, 2, seeds, chaos, text.data(), text.len()), c.lane0);
    EXPECT_EQ(out[0], c.lane0) << c.method;
    EXPECT_EQ(out[1], c.lane1) << c.method;
  }
}

// Rows 4 to 7 are the four-byte methods: one zero byte completes the group of "abc" and changes
// nothing, while a second zero starts a new group and must change the hash.
TEST(HashVectors, ZeroPaddingToAFullGroupHashesAlike) {
  ExactBuf abc("abc"), abc0("abc\0", 4), abc00("abc\0\0", 5);
  for (int i = 4; i < 8; ++i) {
    const Method& m = kMethods[i];
    EXPECT_EQ(m.s1c1Buf(0, 1001, abc.data(), 3), m.s1c1Buf(0, 1001, abc0.data(), 4)) << m.prefix;
    EXPECT_NE(m.s1c1Buf(0, 1001, abc0.data(), 4), m.s1c1Buf(0, 1001, abc00.data(), 5)) << m.prefix;
  }
}

// ---- Degenerate arguments ----

class HashBufMethod : public testing::TestWithParam<Method> {};

// A null pointer gives 0 even with length 0, so the null check comes before the length check; only
// valid data with length 0 returns the seed, or the alias's built-in seed 0x11111111.
TEST_P(HashBufMethod, DegenerateBufferArguments) {
  const Method& m = GetParam();
  ExactBuf buf("xyz");
  struct Case {
    const void* data;
    int64_t length;
    uint32_t hash, alias;  // S1C1Buf(0x12345678, 1001, ...) and Alias1_Buf
  } cases[] = {
      {nullptr, 0, 0, 0},  // the null test comes first
      {nullptr, 3, 0, 0},
      {nullptr, -1, 0, 0},
      {buf.data(), -1, 0, 0},
      {buf.data(), INT64_MIN, 0, 0},
      {buf.data(), 0, 0x12345678, 0x11111111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(m.s1c1Buf(0x12345678, 1001, c.data, c.length), c.hash);
    EXPECT_EQ(m.alias1Buf(c.data, c.length), c.alias);
    // sx2Cx2Buf is null for methods without a two-halves form; at length 0 it returns 0x12345678
    // whole, since the high half 0x1234 and the low half 0x5678 are joined back together.
    if (m.sx2Cx2Buf) {
      EXPECT_EQ(m.sx2Cx2Buf(0x12345678, 1001, c.data, c.length), c.hash);
    }
  }
}

// A null array, or a count of 0 or less, leaves the state as given, and an array of one value is
// the single step.
TEST_P(HashBufMethod, DegenerateChaosArray) {
  const Method& m = GetParam();
  const uint32_t chaos[] = {1001};
  EXPECT_EQ(m.h1c1ca(0xABCDEF01, nullptr, 1), 0xABCDEF01u);
  EXPECT_EQ(m.h1c1ca(0xABCDEF01, nullptr, 0), 0xABCDEF01u);
  EXPECT_EQ(m.h1c1ca(0xABCDEF01, chaos, 0), 0xABCDEF01u);
  EXPECT_EQ(m.h1c1ca(0xABCDEF01, chaos, -1), 0xABCDEF01u);
  EXPECT_EQ(m.h1c1ca(0xABCDEF01, chaos, 1), m.h1c1c1(0xABCDEF01, 1001));
}

// Each invalid argument must return 0 and write no lane; the 0xEE pattern is reset before every
// case to show any write.
TEST_P(HashBufMethod, DegenerateLaneArgumentsWriteNothing) {
  const Method& m = GetParam();
  ExactBuf buf("xyz");
  const uint32_t seeds[] = {5, 6}, chaos[] = {1001, 1003};
  uint32_t out[2];
  struct Case {
    const char* what;
    bool nullOut;
    int64_t count;
    const uint32_t* seeds;
    const uint32_t* chaos;
    const void* data;
    int64_t length;
  } cases[] = {
      {"null out", true, 2, seeds, chaos, buf.data(), 3},
      {"null seeds", false, 2, nullptr, chaos, buf.data(), 3},
      {"null chaos", false, 2, seeds, nullptr, buf.data(), 3},
      {"null data", false, 2, seeds, chaos, nullptr, 3},
      {"null data, length 0", false, 2, seeds, chaos, nullptr, 0},
      {"count 0", false, 0, seeds, chaos, buf.data(), 3},
      {"count -1", false, -1, seeds, chaos, buf.data(), 3},
      {"length -1", false, 2, seeds, chaos, buf.data(), -1},
  };
  for (const Case& c : cases) {
    out[0] = out[1] = 0xEEEEEEEE;
    EXPECT_EQ(m.haSaCaBuf(c.nullOut ? nullptr : out, c.count, c.seeds, c.chaos, c.data, c.length), 0u)
        << c.what;
    EXPECT_EQ(out[0], 0xEEEEEEEEu) << c.what;
    EXPECT_EQ(out[1], 0xEEEEEEEEu) << c.what;
  }
  // Length 0 is valid: the seeds come back.
  EXPECT_EQ(m.haSaCaBuf(out, 2, seeds, chaos, buf.data(), 0), 5u);
  EXPECT_EQ(out[0], 5u);
  EXPECT_EQ(out[1], 6u);
}

// ---- Properties on random data ----

// Lane k of the multi-lane hash is the single hash with seeds[k] and chaos[k],
// for lane counts across the block sizes and with the seeds array as output.
TEST_P(HashBufMethod, LanesEqualSingleHashes) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    // From 1 to 40 lanes over 0 to 69 bytes, so lane counts on either side of any block size get
    // exercised.
    const int64_t count = 1 + rng.below(40);
    ExactBuf data(rng.bytes(rng.below(70)));
    std::vector<uint32_t> seeds = rng.words(count), chaos = rng.words(count);
    std::vector<uint32_t> out(static_cast<size_t>(count), 0xEEEEEEEE);
    const uint32_t r = m.haSaCaBuf(out.data(), count, seeds.data(), chaos.data(), data.data(), data.len());
    for (int64_t k = 0; k < count; ++k) {
      const uint32_t want = m.s1c1Buf(seeds[k], chaos[k], data.data(), data.len());
      ASSERT_EQ(out[k], want) << "case " << i << " lane " << k << " of " << count;
    }
    ASSERT_EQ(r, out[0]);
    // With seeds as the output array, each lane's seed has to be read before that lane is
    // overwritten.
    std::vector<uint32_t> inPlace = seeds;
    m.haSaCaBuf(inPlace.data(), count, inPlace.data(), chaos.data(), data.data(), data.len());
    ASSERT_EQ(inPlace, out) << "case " << i << " in place";
  }
}

// Hashing on from a hash continues it: the state is all there is. For the
// four-byte methods the cut must fall on a group boundary.
TEST_P(HashBufMethod, HashContinuesFromAPrefix) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    std::vector<unsigned char> all = rng.bytes(rng.below(60));
    // The cut is rounded down to a multiple of the width: for width 4 a draw of 7 gives 4, while
    // width 1 keeps any cut from 0 to the full size.
    const int64_t cut = rng.below(static_cast<int64_t>(all.size()) + 1) / m.width * m.width;
    ExactBuf whole(all), head(std::vector<unsigned char>(all.begin(), all.begin() + cut)),
        tail(std::vector<unsigned char>(all.begin() + cut, all.end()));
    const uint32_t seed = rng.u32(), chaos = rng.u32();
    const uint32_t mid = m.s1c1Buf(seed, chaos, head.data(), head.len());
    ASSERT_EQ(m.s1c1Buf(mid, chaos, tail.data(), tail.len()),
              m.s1c1Buf(seed, chaos, whole.data(), whole.len()))
        << "case " << i << " cut " << cut << " of " << whole.len();
  }
}

TEST_P(HashBufMethod, AliasIsTheHashWithBuiltInSeedAndChaos) {
  const Method& m = GetParam();
  Rng rng;
  for (int i = 0; i < kRandomCases; ++i) {
    ExactBuf data(rng.bytes(rng.below(40)));
    // The alias must equal the plain hash with seed 0x11111111 and chaos 1111111 for any data from
    // 0 to 39 bytes.
    ASSERT_EQ(m.alias1Buf(data.data(), data.len()), m.s1c1Buf(0x11111111, 1111111, data.data(), data.len()));
  }
}

// Runs every HashBufMethod test once for each row of kMethods, each named by methodName.
INSTANTIATE_TEST_SUITE_P(Methods, HashBufMethod, testing::ValuesIn(kMethods), hashtest::methodName);

// The two-halves hash is two single hashes from the 16-bit halves of seed and
// chaos, their low halves joined.
TEST(HashTwoHalves, EqualsTwoSingleHashesFromTheHalves) {
  Rng rng;
  // Rows 0 to 3 are the one-byte methods, the only ones with a two-halves form.
  for (int i = 0; i < 4; ++i) {
    const Method& m = kMethods[i];
    for (int j = 0; j < kRandomCases; ++j) {
      ExactBuf data(rng.bytes(rng.below(40)));
      const uint32_t seed = rng.u32(), chaos = rng.u32();
      const uint32_t hi = m.s1c1Buf(seed >> 16, chaos >> 16, data.data(), data.len());
      const uint32_t lo = m.s1c1Buf(seed & 0xFFFF, chaos & 0xFFFF, data.data(), data.len());
      // For seed 0x12345678, the high hash starts from 0x1234 and the low hash from 0x5678, and
      // the result puts the low 16 bits of the high hash above the low 16 bits of the low hash.
      ASSERT_EQ(m.sx2Cx2Buf(seed, chaos, data.data(), data.len()), hi << 16 | (lo & 0xFFFF))
          << m.prefix << " case " << j;
    }
  }
}

// A four-byte hash of a buffer with a short last group equals the hash of the
// buffer padded with zero bytes to a full group; the exact-size heap copy makes
// the sanitizer build catch a tail read past the end.
TEST(HashFourByte, ShortTailEqualsZeroPaddedGroup) {
  Rng rng;
  for (int i = 4; i < 8; ++i) {
    const Method& m = kMethods[i];
    for (int j = 0; j < kRandomCases; ++j) {
      std::vector<unsigned char> bytes = rng.bytes(rng.below(24));
      std::vector<unsigned char> padded = bytes;
      while (padded.size() % 4) padded.push_back(0);
      ExactBuf exact(bytes), full(padded);
      const uint32_t seed = rng.u32(), chaos = rng.u32();
      const uint32_t want = m.s1c1Buf(seed, chaos, full.data(), full.len());
      ASSERT_EQ(m.s1c1Buf(seed, chaos, exact.data(), exact.len()), want) << m.prefix << " len " << exact.len();
      uint32_t out[3];
      // Lanes 1 and 2 differ only so that several lanes run together; just lane 0, with the plain
      // seed and chaos, is checked against the padded hash.
      const uint32_t seeds[3] = {seed, seed, 1}, chaoses[3] = {chaos, 1, chaos};
      m.haSaCaBuf(out, 3, seeds, chaoses, exact.data(), exact.len());
      ASSERT_EQ(out[0], want) << m.prefix << " len " << exact.len();
      // The alias has to read the short tail the same way as the plain hash.
      ASSERT_EQ(m.alias1Buf(exact.data(), exact.len()), m.alias1Buf(full.data(), full.len()));
    }
  }
}

// The step operations do not read a buffer, so the four-byte methods share
// them with the one-byte methods of the same name.
TEST(HashFourByte, StepOperationsEqualTheOneByteOnes) {
  Rng rng;
  // Pairs row i with row i + 4, the four-byte method of the same name.
  for (int i = 0; i < 4; ++i) {
    const Method &one = kMethods[i], &four = kMethods[i + 4];
    for (int j = 0; j < kRandomCases; ++j) {
      const uint32_t h = rng.u32(), c = rng.u32();
      ASSERT_EQ(four.h1c1c1(h, c), one.h1c1c1(h, c)) << one.prefix;
      // Arrays of 0 to 5 chaos values, so the empty array, which returns the state unchanged, is
      // covered too.
      std::vector<uint32_t> chaos = rng.words(rng.below(6));
      ASSERT_EQ(four.h1c1ca(h, chaos.data(), static_cast<int64_t>(chaos.size())),
                one.h1c1ca(h, chaos.data(), static_cast<int64_t>(chaos.size())))
          << one.prefix;
    }
  }
}

}  // namespace
