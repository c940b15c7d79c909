// The fast conflict count against the reference count, value for value: random
// lines files, intervals, limits and seeds, every method, several thread
// counts, values counted one by one and several at a time.
#include "algo/scan_fast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "algo/scan_chaos.h"
#include "hash/method_kernels.h"

namespace {

struct MethodFn {
  const char* name;
  HashBufFn* hash;
  int row;  // its row of the method registry; -1: none, no column kernel
};

// The eight method hashes, and one buffer hash without a column kernel, which
// the pool calls line by line.
const MethodFn kMethods[] = {
    {"ams", hash1Ams_S1C1Buf, 0},      {"sma", hash1Sma_S1C1Buf, 1},
    {"shams", hash1Shams_S1C1Buf, 2},  {"smash", hash1Smash_S1C1Buf, 3},
    {"ams4", hash4Ams_S1C1Buf, 4},     {"sma4", hash4Sma_S1C1Buf, 5},
    {"shams4", hash4Shams_S1C1Buf, 6}, {"smash4", hash4Smash_S1C1Buf, 7},
    {"sma halves", hash1Sma_Sx2Cx2Buf, -1},
};

// The column kernel the program binds for the method: from its row.
HashColumnsKernel columnsOf(const MethodFn& m) {
  if (m.row < 0) return {};
  EXPECT_EQ(kHashMethods[m.row].s1c1Buf, m.hash) << m.name;
  return hashColumnsFor(kHashMethodKernels[m.row]);
}

// Lines as a lines file gives them after the split, plus zero bytes: repeats,
// empty lines, many short lines of few lengths (full kernel lanes), and long
// lines of many lengths (too few a length to fill lanes).
Vect1p_Vobj<CxStr1p> randomLines(std::mt19937& rng, int count) {
  std::vector<std::string> v;
  for (int i = 0; i < count; ++i) {
    const unsigned kind = rng() % 16;
    std::string s;
    if (kind == 0 && !v.empty()) {
      s = v[rng() % v.size()];
    } else if (kind == 1) {
      s = "";
    } else if (kind == 2) {
      s.resize(65 + rng() % 300);
      for (char& c : s) c = static_cast<char>(rng());
    } else {
      s.resize(1 + rng() % 12);
      for (char& c : s) c = static_cast<char>(kind == 3 ? rng() : 'a' + rng() % 4);
    }
    v.push_back(s);
  }
  Vect1p_Vobj<CxStr1p> lines;
  for (const std::string& s : v) lines.addObj(CxStr1p(s.data(), static_cast<long long>(s.size())));
  return lines;
}

void expectSameAsReference(ScanChaosPool& pool, HashBufFn* hash, const Vect1p_Vobj<CxStr1p>& lines,
                           uint32_t seed, uint64_t first, int64_t count, int32_t limit,
                           int& stops) {
  std::vector<ScanValueCount> got(static_cast<size_t>(kScanChunkValues));
  Set_Kobj<long long> set;
  for (int64_t done = 0; done < count; done += kScanChunkValues) {
    const int64_t n = std::min(kScanChunkValues, count - done);
    pool.countChunk(seed, first + static_cast<uint64_t>(done), n, limit, got.data());
    for (int64_t i = 0; i < n; ++i) {
      const auto chaos = static_cast<uint32_t>(first + static_cast<uint64_t>(done + i));
      bool complete = true;
      const int32_t want = scanChaosConflictsRef(set, hash, lines, seed, chaos, limit, complete);
      ASSERT_EQ(got[static_cast<size_t>(i)].conflicts, want) << "chaos " << chaos << " seed " << seed << " limit " << limit;
      ASSERT_EQ(got[static_cast<size_t>(i)].complete, complete) << "chaos " << chaos;
      if (!complete) ++stops;
    }
  }
}

TEST(ScanChaosPool, MatchesReferenceForRandomFilesMethodsLimitsAndThreads) {
  std::mt19937 rng(777);
  int stops = 0;
  for (const MethodFn& m : kMethods) {
    for (int threads : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << m.name << " threads " << threads);
      const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, 200 + static_cast<int>(rng() % 1500));
      ScanChaosPool pool(m.hash, columnsOf(m), lines, threads);
      ASSERT_EQ(pool.threads(), threads);
      // Low multipliers and the top bit give many conflicts; 0 makes almost
      // every hash equal; random values few.
      const uint64_t firsts[] = {0, 1 + rng() % 40, 0x7FFFFFF8u, 65530, rng(), 0xFFFFFFF0u};
      for (uint64_t first : firsts) {
        const int64_t count = std::min<int64_t>(1 + rng() % 24, 0x100000000 - static_cast<int64_t>(first));
        const int32_t limits[] = {0, 1, static_cast<int32_t>(rng() % 50), 1000000};
        const int32_t limit = limits[rng() % 4];
        expectSameAsReference(pool, m.hash, lines, rng(), first, count, limit, stops);
      }
    }
  }
  EXPECT_GT(stops, 0);  // the limits really cut counts short
}

// Several chaos values hashed together (forced by a tile size of 0 bytes):
// the random files, and a file whose lengths span several tiles of one
// length, a tail, long lines in a kernel group and long lines one by one.
TEST(ScanChaosPool, TiledMatchesReference) {
  std::mt19937 rng(4242);
  auto ofLength = [&](int n, int length, std::vector<std::string>& v) {
    for (int i = 0; i < n; ++i) {
      std::string s(static_cast<size_t>(length), 'a');
      for (char& c : s) c = static_cast<char>('a' + rng() % 3);
      v.push_back(s);
    }
  };
  std::vector<std::string> v;
  ofLength(2600, 6, v);
  ofLength(300, 100, v);
  for (int length = 65; length < 75; ++length) ofLength(2, length, v);
  v.push_back("");
  v.push_back(v[7]);
  std::shuffle(v.begin(), v.end(), rng);
  Vect1p_Vobj<CxStr1p> tiles;
  for (const std::string& s : v) tiles.addObj(CxStr1p(s.data(), static_cast<long long>(s.size())));
  int stops = 0;
  for (const MethodFn& m : kMethods) {
    for (int threads : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << m.name << " threads " << threads);
      const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, 200 + static_cast<int>(rng() % 1500));
      const Vect1p_Vobj<CxStr1p>* const files[] = {&lines, &tiles};
      for (const Vect1p_Vobj<CxStr1p>* file : files) {
        ScanChaosPool pool(m.hash, columnsOf(m), *file, threads, 0);
        // Counts that leave a thread fewer values than a tile holds.
        const uint64_t firsts[] = {0, 1 + rng() % 40, 65530, rng(), 0xFFFFFFF0u};
        for (uint64_t first : firsts) {
          const int64_t count = std::min<int64_t>(1 + rng() % 30, 0x100000000 - static_cast<int64_t>(first));
          const int32_t limits[] = {0, 1, static_cast<int32_t>(rng() % 50), 1000000};
          expectSameAsReference(pool, m.hash, *file, rng(), first, count, limits[rng() % 4], stops);
        }
      }
    }
  }
  EXPECT_GT(stops, 0);
}

// More values than a table keeps apart before it is cleared, and a chunk
// split across threads, on a small file.
TEST(ScanChaosPool, LongIntervalAcrossTableClearing) {
  std::mt19937 rng(99);
  const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, 40);
  for (int threads : {1, 2}) {
    ScanChaosPool pool(hash1Ams_S1C1Buf, columnsOf(kMethods[0]), lines, threads);
    int stops = 0;
    expectSameAsReference(pool, hash1Ams_S1C1Buf, lines, 5, 1000, 2600, 3, stops);
  }
}

// Enough lines for the 16-bit first table: short lines of few letters give
// repeats and many equal hashes; the interval runs past the clearing of that
// table (every few values) and past values of 0 and 1, where most hashes are
// equal and the overflow tables fill up.
TEST(ScanChaosPool, ManyLinesMatchReference) {
  std::mt19937 rng(2026);
  std::vector<std::string> v;
  for (int i = 0; i < 100000; ++i) {
    std::string s(1 + rng() % 7, 'a');
    for (char& c : s) c = static_cast<char>('a' + rng() % 6);
    v.push_back(s);
  }
  Vect1p_Vobj<CxStr1p> lines;
  for (const std::string& s : v) lines.addObj(CxStr1p(s.data(), static_cast<long long>(s.size())));
  const MethodFn methods[] = {kMethods[1], kMethods[6]};  // sma, shams4
  for (const MethodFn& m : methods) {
    for (int threads : {1, 2}) {
      SCOPED_TRACE(testing::Message() << m.name << " threads " << threads);
      ScanChaosPool pool(m.hash, columnsOf(m), lines, threads);
      int stops = 0;
      expectSameAsReference(pool, m.hash, lines, 0, 0, 3, 0, stops);
      expectSameAsReference(pool, m.hash, lines, 77, 1000, 8, 0, stops);
      expectSameAsReference(pool, m.hash, lines, 5, 0x9E3779B1u, 2, 30000, stops);
    }
  }
}

TEST(ScanChaosPool, NoLinesNoConflicts) {
  const Vect1p_Vobj<CxStr1p> lines;
  ScanChaosPool pool(hash4Sma_S1C1Buf, columnsOf(kMethods[5]), lines, 2);
  ScanValueCount out[3];
  pool.countChunk(0, 1000, 3, 1, out);
  for (const ScanValueCount& v : out) {
    EXPECT_EQ(v.conflicts, 0);
    EXPECT_TRUE(v.complete);
  }
}

}  // namespace
