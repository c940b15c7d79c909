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
    {"ams", hash1Ams_S1C1Buf, 0},           {"sma", hash1Sma_S1C1Buf, 1},
    {"shams", hash1Shams_S1C1Buf, 2},       {"smash", hash1Smash_S1C1Buf, 3},
    {"ams4", hash4Ams_S1C1Buf, 4},          {"sma4", hash4Sma_S1C1Buf, 5},
    {"shams4", hash4Shams_S1C1Buf, 6},      {"smash4", hash4Smash_S1C1Buf, 7},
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

Vect1p_Vobj<CxStr1p> linesOf(const std::vector<std::string>& v) {
  Vect1p_Vobj<CxStr1p> lines;
  for (const std::string& s : v) lines.addObj(CxStr1p(s.data(), static_cast<long long>(s.size())));
  return lines;
}

// Every placement the running CPU supports: the plain one always, so that it
// is checked on machines that would pick the wide one.
std::vector<ScanPlacement> placements() {
  std::vector<ScanPlacement> v{ScanPlacement::kPlain};
  if (scanPlacementSupported(ScanPlacement::kWide)) v.push_back(ScanPlacement::kWide);
  return v;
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
     for (ScanPlacement placement : placements()) {
      SCOPED_TRACE(testing::Message() << m.name << " threads " << threads << " placement "
                                      << static_cast<int>(placement));
      const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, 200 + static_cast<int>(rng() % 1500));
      ScanChaosPool pool(m.hash, columnsOf(m), lines, threads, {.placement = placement});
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
      const ScanPlacement placement = placements()[static_cast<size_t>(threads) % placements().size()];
      SCOPED_TRACE(testing::Message() << m.name << " threads " << threads << " placement "
                                      << static_cast<int>(placement));
      const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, 200 + static_cast<int>(rng() % 1500));
      const Vect1p_Vobj<CxStr1p>* const files[] = {&lines, &tiles};
      for (const Vect1p_Vobj<CxStr1p>* file : files) {
        ScanChaosPool pool(m.hash, columnsOf(m), *file, threads, {.tileBytes = 0, .placement = placement});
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
// split across threads, on a small file; from value 0 on, where the weakest
// multipliers exceed the limit.
TEST(ScanChaosPool, LongIntervalAcrossTableClearing) {
  std::mt19937 rng(99);
  const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, 40);
  for (int threads : {1, 2}) {
    for (ScanPlacement placement : placements()) {
      ScanChaosPool pool(hash1Ams_S1C1Buf, columnsOf(kMethods[0]), lines, threads,
                         {.placement = placement});
      int stops = 0;
      expectSameAsReference(pool, hash1Ams_S1C1Buf, lines, 5, 0, 2600, 3, stops);
      // The lowest multipliers (0, 1, 2, ...) stop at the limit, the rest not.
      EXPECT_GT(stops, 0);
      EXPECT_LT(stops, 1300);
    }
  }
}

// Small cases at the edges of the counting, each against the reference:
// a limit reached exactly in a tile (one conflict, limit 1: complete), and
// conflicts that only the overflow tables find, among the last lines counted
// (three copies of the longest line), with limit 1.
TEST(ScanChaosPool, EdgesOfTheLimitMatchReference) {
  std::vector<std::string> distinct;
  for (int i = 0; i < 1000; ++i) distinct.push_back(std::to_string(i * 7919).append("w"));
  for (int i = 0; i < 3; ++i) distinct.push_back("the longest line of them all");
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int64_t tileBytes;
    int64_t values;
  } cases[] = {
      {"tiled, one conflict at limit 1", {"a", "a", "b"}, 0, 40},
      {"untiled, one conflict at limit 1", {"a", "a", "b"}, kScanTileBytes, 40},
      {"overflow conflicts counted last", distinct, kScanTileBytes, 300},
      {"overflow conflicts counted last, tiled", distinct, 0, 300},
  };
  for (const auto& c : cases) {
    const Vect1p_Vobj<CxStr1p> lines = linesOf(c.lines);
    for (ScanPlacement placement : placements()) {
      for (int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << c.name << " threads " << threads << " placement "
                                        << static_cast<int>(placement));
        ScanChaosPool pool(hash1Sma_S1C1Buf, columnsOf(kMethods[1]), lines, threads,
                           {.tileBytes = c.tileBytes, .placement = placement});
        int stops = 0;
        expectSameAsReference(pool, hash1Sma_S1C1Buf, lines, 9, 1000, c.values, 1, stops);
      }
    }
  }
}

// A table keeps a value's epoch in as few as 10 bits, so it must be cleared
// before an epoch comes back: the same 1024 values counted twice on one
// thread would otherwise find their own hashes of the first time.
TEST(ScanChaosPool, SameValuesAgainAfterEveryEpochFindNoStaleHashes) {
  const Vect1p_Vobj<CxStr1p> lines = linesOf({"a", "b"});
  for (ScanPlacement placement : placements()) {
    ScanChaosPool pool(hash1Sma_S1C1Buf, columnsOf(kMethods[1]), lines, 1, {.placement = placement});
    for (int pass = 0; pass < 2; ++pass) {
      ScanValueCount out[kScanChunkValues];
      for (uint32_t first = 1000; first < 2024; first += kScanChunkValues) {
        pool.countChunk(5, first, kScanChunkValues, 0, out);
        for (const ScanValueCount& v : out) ASSERT_EQ(v.conflicts, 0) << "pass " << pass;
      }
    }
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
      const ScanPlacement placement = placements()[static_cast<size_t>(threads) % placements().size()];
      SCOPED_TRACE(testing::Message() << m.name << " threads " << threads << " placement "
                                      << static_cast<int>(placement));
      ScanChaosPool pool(m.hash, columnsOf(m), lines, threads, {.placement = placement});
      int stops = 0;
      expectSameAsReference(pool, m.hash, lines, 0, 0, 3, 0, stops);
      expectSameAsReference(pool, m.hash, lines, 77, 1000, 8, 0, stops);
      expectSameAsReference(pool, m.hash, lines, 5, 0x9E3779B1u, 2, 30000, stops);
    }
  }
}

// Each thread counts values of its own through parts up to ownSpreadLines
// lines, all the threads count each value together past that: 0 forces
// the second.
constexpr int64_t kOwn = kScanOwnSpreadLines;
constexpr int64_t kShared = 0;

// Values counted through parts (forced by small parts: 40 parts or more
// make the pool spread the hashes), by one thread or by all together:
// random files of every method, some of several blocks of lines for the
// threads to share; files of one line repeated, whose hashes all fall into
// one part and fill its chunks of 512 exactly, one short or one over; empty
// lines; limits that stop in the first part, in a later one or never.
TEST(ScanChaosPool, PartsMatchReference) {
  std::mt19937 rng(31337);
  int stops = 0;
  for (const MethodFn& m : kMethods) {
    for (int threads : {1, 2, 3}) {
      for (int64_t own : {kOwn, kShared}) {
        const ScanPlacement placement = placements()[static_cast<size_t>(threads) % placements().size()];
        const int64_t partLines = threads == 2 ? 4 : 16;
        SCOPED_TRACE(testing::Message() << m.name << " threads " << threads << " placement "
                                        << static_cast<int>(placement) << " part lines " << partLines
                                        << (own == kShared ? " shared" : " own"));
        // Three threads get several blocks of 2048 lines to share.
        const int size = threads == 3 ? 6500 + static_cast<int>(rng() % 2000)
                                      : 700 + static_cast<int>(rng() % 1500);
        const Vect1p_Vobj<CxStr1p> lines = randomLines(rng, size);
        ScanChaosPool pool(m.hash, columnsOf(m), lines, threads,
                           {.tileBytes = 0, .placement = placement, .partLines = partLines,
                            .ownSpreadLines = own});
        const uint64_t firsts[] = {0, 1 + rng() % 40, 0x7FFFFFF8u, rng(), 0xFFFFFFF0u};
        for (uint64_t first : firsts) {
          const int64_t count = std::min<int64_t>(1 + rng() % 24, 0x100000000 - static_cast<int64_t>(first));
          const int32_t limits[] = {0, 1, static_cast<int32_t>(rng() % 50), 1000000};
          expectSameAsReference(pool, m.hash, lines, rng(), first, count, limits[rng() % 4], stops);
        }
      }
    }
  }
  for (int n : {511, 512, 513, 1024, 2049}) {
    for (const char* line : {"same line", ""}) {
      const Vect1p_Vobj<CxStr1p> lines = linesOf(std::vector<std::string>(static_cast<size_t>(n), line));
      for (ScanPlacement placement : placements()) {
        for (int threads : {1, 2}) {
          const int64_t own = threads == 1 ? kOwn : kShared;
          SCOPED_TRACE(testing::Message() << n << " lines '" << line << "' threads " << threads);
          ScanChaosPool pool(hash4Ams_S1C1Buf, columnsOf(kMethods[4]), lines, threads,
                             {.placement = placement, .partLines = 8, .ownSpreadLines = own});
          for (int32_t limit : {0, 1, n - 2, n - 1})
            expectSameAsReference(pool, hash4Ams_S1C1Buf, lines, 3, 1000, 4, limit, stops);
        }
      }
    }
  }
  EXPECT_GT(stops, 0);
}

// Through parts a hash equal to the one before it is counted as a conflict
// without being spread: files of runs of equal lines, runs as long as a
// block of lines and longer (crossing into the next block), among single
// lines; by one thread and by all together; limits at the fewest conflicts
// of the values and one either side. In the first file every conflict is
// such a repeat, so those limits are met or passed before any part is
// counted.
TEST(ScanChaosPool, PartsWithRunsOfEqualLinesMatchReference) {
  struct Case {
    const char* name;
    std::vector<int> runs;  // run lengths, repeated in turn: line k repeated runs[k % size]
    int lines;
  };
  const Case cases[] = {
      {"runs of 1 to 5, in blocks of their own", {1, 2, 3, 4, 5}, 2000},
      {"a run of 3000 among single lines", {1, 1, 1, 3000, 1, 1}, 4000},
      {"runs of 2048 and 2049", {2048, 2049, 1}, 6000},
  };
  int stops = 0;
  for (const Case& c : cases) {
    std::vector<std::string> v;
    for (int k = 0; static_cast<int>(v.size()) < c.lines; ++k)
      for (int r = 0; r < c.runs[static_cast<size_t>(k) % c.runs.size()] && static_cast<int>(v.size()) < c.lines; ++r)
        v.push_back("key" + std::to_string(k));
    const Vect1p_Vobj<CxStr1p> lines = linesOf(v);
    for (ScanPlacement placement : placements()) {
      for (int threads : {1, 2, 3}) {
        for (int64_t own : {kOwn, kShared}) {
          SCOPED_TRACE(testing::Message() << c.name << " threads " << threads << " placement "
                                          << static_cast<int>(placement) << (own == kShared ? " shared" : " own"));
          ScanChaosPool pool(hash1Sma_S1C1Buf, columnsOf(kMethods[1]), lines, threads,
                             {.placement = placement, .partLines = 32, .ownSpreadLines = own});
          std::vector<ScanValueCount> all(4);
          pool.countChunk(7, 1000, 4, 0, all.data());
          const int32_t least = std::min_element(all.begin(), all.end(), [](auto& a, auto& b) {
                                  return a.conflicts < b.conflicts;
                                })->conflicts;
          for (int32_t limit : {0, 1, least - 1, least, least + 1})
            expectSameAsReference(pool, hash1Sma_S1C1Buf, lines, 7, 1000, 4, limit, stops);
        }
      }
    }
  }
  EXPECT_GT(stops, 0);
}

// A thread's overflow list has a fixed room through parts: a part whose
// overflow does not fit keeps one of each hash, and one that still does not
// is counted again in 2, 4, ... passes over ranges of its hashes. Forced by
// rooms far below the parts' overflow (parts of about 190 lines in tables of
// 1024 slots overflow by about 16): distinct lines, few lines repeated, and
// the random mix; with limits.
TEST(ScanChaosPool, PartsOverflowingTheListMatchReference) {
  struct Case {
    const char* name;
    int distinct;  // lines to draw from; 0: random lines
    int64_t listRoom;
  };
  const Case cases[] = {
      {"random, room 16", 0, 16},
      {"random, room 40", 0, 40},
      {"distinct, room 16", 12000, 16},
      {"300 lines repeated, room 16", 300, 16},
      {"random, default room", 0, 0},
  };
  std::mt19937 rng(4242);
  int stops = 0;
  for (const Case& c : cases) {
    // 12000 lines drawn from the distinct ones; all of them, in order, when
    // there are as many.
    std::vector<std::string> v;
    for (int i = 0; i < 12000 && c.distinct > 0; ++i) {
      const unsigned k = c.distinct == 12000 ? static_cast<unsigned>(i) : rng() % static_cast<unsigned>(c.distinct);
      v.push_back("line " + std::to_string(k));
    }
    const Vect1p_Vobj<CxStr1p> lines = c.distinct > 0 ? linesOf(v) : randomLines(rng, 12000);
    for (int threads : {1, 2, 3}) {
      const ScanPlacement placement = placements()[static_cast<size_t>(threads) % placements().size()];
      const int64_t own = threads == 2 ? kOwn : kShared;
      SCOPED_TRACE(testing::Message() << c.name << " threads " << threads << " placement "
                                      << static_cast<int>(placement));
      ScanChaosPool pool(hash1Sma_S1C1Buf, columnsOf(kMethods[1]), lines, threads,
                         {.placement = placement, .partLines = 256, .ownSpreadLines = own,
                          .listRoom = c.listRoom});
      const int32_t limit = threads == 2 ? 3 : 0;
      expectSameAsReference(pool, hash1Sma_S1C1Buf, lines, rng(), 1000 + rng() % 1000, 6, limit, stops);
    }
  }
  EXPECT_GT(stops, 0);
}

// A pool built straight from a lines file's text counts the lines that the
// split into a list gives: every line end, empty lines, zero bytes, long
// lines; with and without parts.
TEST(ScanChaosPool, FromTextMatchesReference) {
  std::mt19937 rng(515);
  const char* const ends[] = {"\n", "\r\n", "\r"};
  int stops = 0;
  for (int round = 0; round < 6; ++round) {
    std::string text;
    const int n = 300 + static_cast<int>(rng() % 900);
    for (int i = 0; i < n; ++i) {
      std::string line(rng() % 4 == 0 ? 70 + rng() % 40 : rng() % 6, 'a');
      for (char& c : line) c = static_cast<char>('a' + rng() % 3);
      text += line;
      text += rng() % 8 == 0 ? std::string(1, '\0') : std::string(ends[rng() % 3]);
    }
    if (round % 2 == 1) text += "last line without an end";
    const CxStr1p cx(text.data(), static_cast<long long>(text.size()));
    Vect1p_Vobj<CxStr1p> lines;
    ASSERT_TRUE(convFromTextOneNL(lines, cx));
    const int64_t partLines = round < 3 ? kScanPartLines : 4;
    ScanChaosPool pool(hash1Shams_S1C1Buf, columnsOf(kMethods[2]), cx, 1 + round % 3,
                       {.partLines = partLines});
    expectSameAsReference(pool, hash1Shams_S1C1Buf, lines, rng(), 1 + rng() % 20, 20, round % 2, stops);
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
