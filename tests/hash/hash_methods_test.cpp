#include "hash/hash_methods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The method table: the accepted names of each row, in row order, with the
// two operations the row binds.
struct Row {
  std::vector<const char*> names;
  HashBufFn* s1c1Buf;
  HashApplyBufCaFn* applyBufS1CaR1;
};

const Row kRows[] = {
    {{"ams", "ams1"}, hash1Ams_S1C1Buf, hash1Ams_ApplyBuf_S1CaR1},
    {{"sma", "sma1"}, hash1Sma_S1C1Buf, hash1Sma_ApplyBuf_S1CaR1},
    {{"shams", "shams1"}, hash1Shams_S1C1Buf, hash1Shams_ApplyBuf_S1CaR1},
    {{"smash", "smash1"}, hash1Smash_S1C1Buf, hash1Smash_ApplyBuf_S1CaR1},
    {{"ams4"}, hash4Ams_S1C1Buf, hash4Ams_ApplyBuf_S1CaR1},
    {{"sma4"}, hash4Sma_S1C1Buf, hash4Sma_ApplyBuf_S1CaR1},
    {{"shams4"}, hash4Shams_S1C1Buf, hash4Shams_ApplyBuf_S1CaR1},
    {{"smash4"}, hash4Smash_S1C1Buf, hash4Smash_ApplyBuf_S1CaR1},
};

TEST(HashMethods, EveryAcceptedNameSelectsItsRow) {
  static_assert(std::size(kRows) == kHashMethodCount);
  for (size_t row = 0; row < std::size(kRows); ++row) {
    for (const char* name : kRows[row].names) {
      const HashMethod* m = hashMethodFind(name);
      ASSERT_EQ(m, &kHashMethods[row]) << name;
      EXPECT_EQ(m->s1c1Buf, kRows[row].s1c1Buf) << name;
      EXPECT_EQ(m->applyBufS1CaR1, kRows[row].applyBufS1CaR1) << name;
      EXPECT_EQ(hashMethodFind(name, static_cast<int64_t>(std::string(name).size())), m);
    }
  }
}

// Exact, case-sensitive match of the whole name against one alternative.
TEST(HashMethods, OtherNamesSelectNothing) {
  for (const char* name : {"", "AMS", "Sma", "shash", "am", "amss", "ams|ams1", "ams|", "|ams",
                           "sma ", " sma", "ams14", "sma4x", "4"}) {
    EXPECT_EQ(hashMethodFind(name), nullptr) << '"' << name << '"';
  }
  EXPECT_EQ(hashMethodFind(nullptr), nullptr);
  EXPECT_EQ(hashMethodFind(nullptr, 3), nullptr);
}

TEST(HashMethods, LengthBoundsTheName) {
  EXPECT_EQ(hashMethodFind("sma4", 3), &kHashMethods[1]);
  EXPECT_EQ(hashMethodFind("sma", -1), nullptr);
  // A zero byte inside the name is part of it, so it matches no alternative.
  EXPECT_EQ(hashMethodFind("sma\0", 4), nullptr);
}

// The rows carry every operation of their own method, and only the one-byte
// methods have the two-lane hash.
TEST(HashMethods, RowsHoldTheirMethodsOperations) {
  const unsigned char abc[] = {'a', 'b', 'c'};
  for (const HashMethod& m : kHashMethods) {
    const std::string prefix = m.prefix;
    EXPECT_EQ(m.width, prefix[4] == '1' ? 1 : 4) << prefix;
    EXPECT_EQ(m.sx2Cx2Buf != nullptr, m.width == 1) << prefix;
    EXPECT_EQ(m.alias1Buf(abc, 3), m.s1c1Buf(0x11111111, 1111111, abc, 3)) << prefix;
  }
  EXPECT_STREQ(kHashMethods[0].prefix, "hash1Ams");
  EXPECT_STREQ(kHashMethods[7].prefix, "hash4Smash");
}

}  // namespace
