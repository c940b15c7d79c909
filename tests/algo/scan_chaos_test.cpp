// The reference conflict count of scan-chaos against a plain std::set count.
#include "algo/scan_chaos.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

Vect1p_Vobj<CxStr1p> makeLines(const std::vector<std::string>& v) {
  Vect1p_Vobj<CxStr1p> lines;
  for (const std::string& s : v) lines.addObj(CxStr1p(s.data(), static_cast<long long>(s.size())));
  return lines;
}

// Conflicts as a std::set sees them, with the same early stop over the limit.
int32_t conflictsBySet(HashBufFn* hash, const std::vector<std::string>& v, uint32_t seed,
                       uint32_t chaos, int32_t limit, bool& complete) {
  std::set<uint32_t> seen;
  int32_t conflicts = 0;
  complete = true;
  for (const std::string& s : v) {
    if (!seen.insert(hash(seed, chaos, s.data(), static_cast<int64_t>(s.size()))).second) {
      ++conflicts;
      if (limit > 0 && conflicts > limit) {
        complete = false;
        break;
      }
    }
  }
  return conflicts;
}

// Short lines over a small alphabet, with repeats and empty lines, so that both
// true repeats and hash conflicts of the weak low chaos values occur.
std::vector<std::string> randomLines(std::mt19937& rng, int count) {
  std::vector<std::string> v;
  for (int i = 0; i < count; ++i) {
    std::string s(rng() % 4, 'a');
    for (char& c : s) c = static_cast<char>('a' + rng() % 3);
    v.push_back(s);
  }
  return v;
}

TEST(ScanChaosConflictsRef, MatchesSetCountForEveryMethodAndLimit) {
  HashBufFn* const methods[] = {hash1Ams_S1C1Buf, hash1Sma_S1C1Buf, hash1Shams_S1C1Buf,
                                hash1Smash_S1C1Buf, hash4Ams_S1C1Buf, hash4Sma_S1C1Buf,
                                hash4Shams_S1C1Buf, hash4Smash_S1C1Buf};
  std::mt19937 rng(12345);
  Set_Kobj<long long> set;
  int earlyStops = 0;
  for (HashBufFn* hash : methods) {
    const std::vector<std::string> v = randomLines(rng, 60);
    const Vect1p_Vobj<CxStr1p> lines = makeLines(v);
    for (int32_t limit : {0, 1, 5, 30, 100}) {
      for (uint32_t chaos : {1u, 2u, 16u, 1000u, 1001u, 32767u, 65536u, 0xFFFFFFFFu}) {
        const uint32_t seed = rng();
        bool completeRef = false;
        bool completeSet = false;
        const int32_t got = scanChaosConflictsRef(set, hash, lines, seed, chaos, limit, completeRef);
        const int32_t want = conflictsBySet(hash, v, seed, chaos, limit, completeSet);
        ASSERT_EQ(got, want) << "limit " << limit << " chaos " << chaos << " seed " << seed;
        ASSERT_EQ(completeRef, completeSet);
        ASSERT_EQ(set.count(), 0);  // the set is left empty for the next value
        if (!completeRef) ++earlyStops;
      }
    }
  }
  EXPECT_GT(earlyStops, 0);  // the limit cases really stopped early
}

TEST(ScanChaosConflictsRef, RepeatedAndEmptyLinesAlwaysConflict) {
  const Vect1p_Vobj<CxStr1p> lines = makeLines({"", "x", "", "x", "x", "y"});
  Set_Kobj<long long> set;
  bool complete = false;
  // Two empty lines give one conflict, three equal lines two.
  EXPECT_GE(scanChaosConflictsRef(set, hash1Sma_S1C1Buf, lines, 0, 1000, 0, complete), 3);
  EXPECT_TRUE(complete);
  // Limit 2: stops at the third conflict.
  EXPECT_EQ(scanChaosConflictsRef(set, hash1Sma_S1C1Buf, lines, 0, 1000, 2, complete), 3);
  EXPECT_FALSE(complete);
}

TEST(ScanChaosConflictsRef, NoLinesNoConflicts) {
  const Vect1p_Vobj<CxStr1p> lines;
  Set_Kobj<long long> set;
  bool complete = false;
  EXPECT_EQ(scanChaosConflictsRef(set, hash1Ams_S1C1Buf, lines, 7, 1000, 1, complete), 0);
  EXPECT_TRUE(complete);
}

// The row count of a seed reaches 2^32 over the whole 32-bit interval; the
// text below 2^31 is the one the table always had.
TEST(ScanChaosOkCountLine, CountsRowsIn64Bits) {
  const struct {
    long long rows;
    const char* text;
  } cases[] = {
      {0, " 0 ok count | time 1.000 sec\n"},
      {31768, " 31768 ok count | time 1.000 sec\n"},
      {2147483647, " 2147483647 ok count | time 1.000 sec\n"},
      {2147483649, " 2147483649 ok count | time 1.000 sec\n"},
      {4294967296, " 4294967296 ok count | time 1.000 sec\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const bool ok = scanChaosOkCountLine(c.rows, "1.000 sec");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    EXPECT_TRUE(ok);
  }
}

}  // namespace
