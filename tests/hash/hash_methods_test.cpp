#include "hash/hash_methods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Every accepted name with the row it must select, in row order.
struct NameCase {
  const char* name;
  int row;
  HashBufFn* s1c1Buf;
  HashApplyBufCaFn* applyBufS1CaR1;
};

const NameCase kAccepted[] = {
    {"ams", 0, hash1Ams_S1C1Buf, hash1Ams_ApplyBuf_S1CaR1},
    {"ams1", 0, hash1Ams_S1C1Buf, hash1Ams_ApplyBuf_S1CaR1},
    {"sma", 1, hash1Sma_S1C1Buf, hash1Sma_ApplyBuf_S1CaR1},
    {"sma1", 1, hash1Sma_S1C1Buf, hash1Sma_ApplyBuf_S1CaR1},
    {"shams", 2, hash1Shams_S1C1Buf, hash1Shams_ApplyBuf_S1CaR1},
    {"shams1", 2, hash1Shams_S1C1Buf, hash1Shams_ApplyBuf_S1CaR1},
    {"smash", 3, hash1Smash_S1C1Buf, hash1Smash_ApplyBuf_S1CaR1},
    {"smash1", 3, hash1Smash_S1C1Buf, hash1Smash_ApplyBuf_S1CaR1},
    {"ams4", 4, hash4Ams_S1C1Buf, hash4Ams_ApplyBuf_S1CaR1},
    {"sma4", 5, hash4Sma_S1C1Buf, hash4Sma_ApplyBuf_S1CaR1},
    {"shams4", 6, hash4Shams_S1C1Buf, hash4Shams_ApplyBuf_S1CaR1},
    {"smash4", 7, hash4Smash_S1C1Buf, hash4Smash_ApplyBuf_S1CaR1},
};

TEST(HashMethods, EveryAcceptedNameSelectsItsRow) {
  for (const NameCase& c : kAccepted) {
    const HashMethod* m = hashMethodFind(c.name);
    ASSERT_EQ(m, &kHashMethods[c.row]) << c.name;
    EXPECT_EQ(m->s1c1Buf, c.s1c1Buf) << c.name;
    EXPECT_EQ(m->applyBufS1CaR1, c.applyBufS1CaR1) << c.name;
    EXPECT_EQ(hashMethodFind(c.name, static_cast<int64_t>(std::string(c.name).size())), m);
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
