// Scan-chaos through the built binary: the table against conflict counts
// computed here with std::set over the hash functions, the interval and limit
// rules, line splitting, and the failures.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;
using namespace std::string_literals;

namespace {

struct Scan {
  HashBufFn* hash = hash1Sma_S1C1Buf;
  std::vector<std::string> lines;
  std::vector<uint32_t> seeds{0};
  uint32_t start = 1000;
  uint32_t end = 32767;
  int32_t limit = 0;
  std::string method = "sma";
};

// Conflicts of one chaos value as std::set counts them, stopping as the scan
// does once a positive limit is exceeded.
int32_t conflicts(const Scan& s, uint32_t seed, uint32_t chaos, bool& complete) {
  std::set<uint32_t> seen;
  int32_t n = 0;
  complete = true;
  for (const std::string& line : s.lines) {
    if (!seen.insert(s.hash(seed, chaos, line.data(), static_cast<int64_t>(line.size()))).second) {
      ++n;
      if (s.limit > 0 && n > s.limit) {
        complete = false;
        break;
      }
    }
  }
  return n;
}

const char* tag(uint32_t v) { return v < 0x8000u ? "s" : "u"; }

// The whole standard output of a scan, with {TIME} for the elapsed time.
std::string expectedTable(const Scan& s) {
  std::string out;
  for (uint32_t seed : s.seeds) {
    out += "\n";
    out += fmt("    Chaos init  (%s) 0x%08X %11u\n", tag(s.start), s.start, s.start);
    out += fmt("    Chaos limit (%s) 0x%08X %11u\n", tag(s.end), s.end, s.end);
    out += fmt("    Seed        (%s) 0x%08X %11u\n", tag(seed), seed, seed);
    out += fmt("   Hits/Conflicts Limit %u\n", static_cast<unsigned>(s.limit));
    out += fmt("   How/Method           %s\n", s.method.c_str());
    out += "\n  n\t.chaos\tXchaos.\t.......seed\tXseed.....\t.how\n";
    int rows = 0;
    for (uint64_t c = s.start; c <= s.end; ++c) {
      const auto chaos = static_cast<uint32_t>(c);
      bool complete = true;
      const int32_t n = conflicts(s, seed, chaos, complete);
      if (s.limit != 0 && n > s.limit) continue;
      out += fmt(chaos < 0x10000u ? "%3u\t%6u\t0x%04X\t%11u\t0x%08X\t%s\n"
                                  : "%3u\t%6u\t0x%08X\t%11u\t0x%08X\t%s\n",
                 static_cast<unsigned>(n), chaos, chaos, seed, seed, s.method.c_str());
      ++rows;
    }
    out += "-.-\t-.----\t-.----\t-.---------\t-.--------\t-.-\n\n";
    out += fmt(" %i ok count | time {TIME}\n\n", rows);
  }
  return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Lines from the shipped sample, plus repeats and empty lines, which always
// conflict.
std::vector<std::string> sampleLines() {
  std::vector<std::string> lines = {"alpha", "beta", "", "gamma", "alpha", "", "x", "xy", "yx"};
  for (int i = 0; i < 60; ++i) lines.push_back(fmt("item_%d_%c", i * 37, 'a' + i % 26));
  return lines;
}

// Runs quib with args and then -i naming a file that holds text (by default the
// lines of s, one a line), checks that it succeeds with exactly the table
// computed for s, and returns the run for further checks.
e2e::RunResult runScan(const Scan& s, std::vector<std::string> args,
                       const std::optional<std::string>& text = std::nullopt) {
  e2e::TempDir dir;
  EXPECT_TRUE(dir.write("lines.txt", text ? *text : joinLines(s.lines)));
  args.insert(args.end(), {"-i", dir.file("lines.txt")});
  const e2e::RunResult r = run(args);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string want = expectedTable(s);
  EXPECT_TRUE(e2e::matchText(want, r.out)) << "want:\n" << want << "got:\n" << r.out;
  return r;
}

struct TableCase {
  const char* name;
  std::vector<std::string> chaosArgs;  // the -c values
  uint32_t start;
  uint32_t end;
};

// Low chaos values; an interval across 65536, where the hex column widens; and
// one around 0x80000000, a multiplier that keeps one bit and makes most hashes
// conflict.
const TableCase kTableCases[] = {
    {"low", {"1", "6"}, 1, 6},
    {"wide", {"65533", "0x10002"}, 65533, 65538},
    {"high bit", {"0x7FFFFFFE", "2147483650"}, 0x7FFFFFFE, 0x80000002},
};

// Rows whose conflict count is above `floor`.
int rowsOver(const std::string& table, int floor) {
  int n = 0;
  size_t pos = 0;
  while ((pos = table.find('\n', pos)) != std::string::npos) {
    ++pos;
    unsigned conflicts = 0;
    char tab = 0;
    if (sscanf(table.c_str() + pos, "%3u%c", &conflicts, &tab) == 2 && tab == '\t' &&
        static_cast<int>(conflicts) > floor)
      ++n;
  }
  return n;
}

TEST(ScanChaosE2E, TableMatchesSetCountsForEveryMethodName) {
  const std::vector<std::string> lines = sampleLines();
  int conflictsSeen = 0;
  for (const Method& m : allMethods()) {
    for (const TableCase& tc : kTableCases) {
      SCOPED_TRACE(std::string(m.name) + " " + tc.name);
      const Scan s{.hash = m.hash, .lines = lines, .seeds = {0x9E3779B9u},
                   .start = tc.start, .end = tc.end, .method = m.name};
      std::vector<std::string> args = {"--sc", "-m", m.name, "-s", "0x9E3779B9"};
      for (const std::string& c : tc.chaosArgs) args.insert(args.end(), {"-c", c});
      conflictsSeen += rowsOver(runScan(s, args).out, 2);
    }
  }
  // The repeated and empty lines give 2 conflicts; more are real hash conflicts.
  EXPECT_GT(conflictsSeen, 0);
}

TEST(ScanChaosE2E, MethodNameIsCaseFolded) {
  const Scan s{.hash = hash4Smash_S1C1Buf, .lines = {"a", "b", "c"}, .seeds = {1},
               .start = 1000, .end = 1000, .method = "smash4"};
  runScan(s, {"--sc", "-m", "SMASH4", "-s", "1", "-c", "1000"});
}

TEST(ScanChaosE2E, DefaultIntervalIs1000To32767) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("lines.txt", "a\nb\n"));
  const e2e::RunResult r = run({"--sc", "-s", "5", "-i", dir.file("lines.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "    Chaos init  (s) 0x000003E8        1000\n"));
  EXPECT_TRUE(has(r.out, "    Chaos limit (s) 0x00007FFF       32767\n"));
  EXPECT_TRUE(has(r.out, "\n 31768 ok count | time "));
  EXPECT_EQ(countOf(r.out, "\t0x00000005\tsma\n"), 31768);
  EXPECT_TRUE(has(r.out, "\t  1000\t0x03E8\t"));
  EXPECT_TRUE(has(r.out, "\t 32767\t0x7FFF\t"));
  EXPECT_FALSE(has(r.out, "\t   999\t"));
  EXPECT_FALSE(has(r.out, "\t 32768\t"));
}

// The tag tells values below 32768 ("s", fits a signed 16-bit number) from
// the rest ("u"); the edge is exactly 32768.
TEST(ScanChaosE2E, TagTurnsFromSToUAtExactly32768) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("lines.txt", "a\nb\n"));
  const e2e::RunResult r = run({"--sc", "-s", "5", "-c", "32767", "-c", "32768", "-i", dir.file("lines.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "    Chaos init  (s) 0x00007FFF       32767\n")) << r.out;
  EXPECT_TRUE(has(r.out, "    Chaos limit (u) 0x00008000       32768\n")) << r.out;
  EXPECT_TRUE(has(r.out, "    Seed        (s) 0x00000005           5\n")) << r.out;
}

TEST(ScanChaosE2E, SingleLargeValueUsesEightDigitsAndTagU) {
  const Scan s{.lines = {"one", "two", "three"}, .start = 70000, .end = 70000};
  const e2e::RunResult r = runScan(s, {"--sc", "-s", "0", "-c", "70000"});
  EXPECT_TRUE(has(r.out, "    Chaos init  (u) 0x00011170       70000\n"));
  EXPECT_TRUE(has(r.out, "    Chaos limit (u) 0x00011170       70000\n"));
  EXPECT_TRUE(has(r.out, "\t 70000\t0x00011170\t"));
}

TEST(ScanChaosE2E, ReversedIntervalScansNothing) {
  const Scan s{.lines = {"a", "b"}, .start = 2000, .end = 1000};
  const e2e::RunResult r = runScan(s, {"--sc", "-s", "0", "-c", "2000", "-c", "1000"});
  EXPECT_TRUE(has(r.out, "\n 0 ok count | time "));
}

TEST(ScanChaosE2E, FirstValueZeroKeepsTheDefaultStart) {
  const Scan s{.lines = {"a", "b"}, .start = 1000, .end = 1003};
  runScan(s, {"--sc", "-s", "0", "-c", "0", "-c", "1003"});
}

// Around the multiplier 0x80000000 most lines conflict, so a limit cuts some
// values short and keeps others.
TEST(ScanChaosE2E, LimitStopsEarlyAndHidesRows) {
  const Scan s{.hash = hash1Ams_S1C1Buf, .lines = sampleLines(), .start = 0x7FFFFFFC,
               .end = 0x80000004, .limit = 2, .method = "ams"};
  const e2e::RunResult r = runScan(s, {"--sc", "-v", "-m", "ams", "-s", "0", "-c", "0x7FFFFFFC", "-c", "0x80000004", "--cl", "2"});
  EXPECT_TRUE(has(r.out, "   Hits/Conflicts Limit 2\n"));
  int stopped = 0;
  int kept = 0;
  for (uint32_t c = s.start; c <= s.end; ++c) {
    bool complete = true;
    const int32_t n = conflicts(s, 0, c, complete);
    EXPECT_TRUE(has(r.err, verbose(fmt("%6u Chaos now", c))));
    const std::string was = verbose(fmt("was Chaos %6u Conflicts %i", c, n));
    if (complete) {
      ++kept;
      EXPECT_TRUE(has(r.err, was)) << was;
    } else {
      ++stopped;
      EXPECT_EQ(n, 3);  // stopped right at the conflict over the limit
      EXPECT_FALSE(has(r.err, fmt("was Chaos %6u ", c))) << c;
      EXPECT_FALSE(has(r.out, fmt("\t%6u\t", c))) << c;
    }
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(kept, 0);
}

TEST(ScanChaosE2E, SeveralSeedsGiveSeveralBlocks) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("seeds.txt", "7|0xFFFFFFFF\n"));
  const Scan s{.lines = {"first", "second", "third"}, .seeds = {0, 7, 0xFFFFFFFFu},
               .start = 1000, .end = 1004};
  const e2e::RunResult r = runScan(s, {"--sc", "-s", "0", "--sf", dir.file("seeds.txt"), "-c", "1000", "-c", "1004"});
  EXPECT_TRUE(has(r.out, "    Seed        (u) 0xFFFFFFFF  4294967295\n"));
}

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// Equal and empty lines conflict, so a wrong split changes the conflict count.
const SplitCase kSplitCases[] = {
    {"lf", "a\nb\na\n", {"a", "b", "a"}},
    {"crlf", "a\r\nb\r\na\r\n", {"a", "b", "a"}},
    {"cr", "a\rb\ra", {"a", "b", "a"}},
    {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"empty lines", "a\n\nb\n\n", {"a", "", "b", ""}},
    {"cr cr", "a\r\rb\r\n", {"a", "", "b"}},
    {"lf cr", "a\n\rb\n", {"a", "", "b"}},
    {"no end", "x\ny", {"x", "y"}},
    {"cr is no line content", "a\r\na\n", {"a", "a"}},
    {"empty file", "", {}},
    {"zero byte ends a line", "x\nx\nx\0tail\n"s, {"x", "x", "x", "tail"}},
};

TEST(ScanChaosE2E, LinesSplitAtLfCrAndCrLf) {
  for (const SplitCase& sc : kSplitCases) {
    SCOPED_TRACE(sc.name);
    const Scan s{.lines = sc.lines, .seeds = {3}, .start = 1000, .end = 1002};
    runScan(s, {"--sc", "-s", "3", "-c", "1000", "-c", "1002"}, sc.text);
  }
}

TEST(ScanChaosE2E, ZeroByteInLinesFileFinishesAndKeepsEarlierLines) {
  e2e::TempDir dir;
  // Three equal lines before the zero byte give two conflicts for every value.
  ASSERT_TRUE(dir.write("lines.txt", "same\nsame\nsame\0\0other\n"s));
  e2e::RunOptions o;
  o.args = {"--sc", "-s", "0", "-c", "1000", "-c", "1009", "-i", dir.file("lines.txt")};
  o.timeoutSec = 20;  // a hang here is the fault
  const e2e::RunResult r = e2e::runQuib(o);
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "\n 10 ok count | time "));
  for (uint32_t c = 1000; c <= 1009; ++c) EXPECT_TRUE(has(r.out, fmt("\n  2\t%6u\t", c))) << c;
}

// A lines file with every line end, repeats and empty lines, and the lines
// the split gives.
void randomLinesText(std::mt19937& rng, int count, std::string& text, std::vector<std::string>& lines) {
  const char* const ends[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < count; ++i) {
    std::string line;
    const unsigned kind = rng() % 10;
    if (kind == 0 && !lines.empty()) {
      line = lines[rng() % lines.size()];
    } else if (kind != 1) {
      line.resize(1 + rng() % (kind == 2 ? 90 : 9));
      for (char& c : line) c = static_cast<char>('!' + rng() % 90);
    }
    lines.push_back(line);
    // CR, then LF as the end of an empty line, would be one CR LF end.
    const bool afterCr = !text.empty() && text.back() == '\r';
    text += line + ends[line.empty() && afterCr ? 1 + rng() % 2 : rng() % 3];
  }
}

// The verbose lines of a scan, in order.
std::string expectedVerbose(const Scan& s) {
  std::string out;
  for (uint32_t seed : s.seeds) {
    for (uint64_t c = s.start; c <= s.end; ++c) {
      const auto chaos = static_cast<uint32_t>(c);
      out += verbose(fmt("%6u Chaos now", chaos));
      bool complete = true;
      const int32_t n = conflicts(s, seed, chaos, complete);
      if (complete) out += verbose(fmt("was Chaos %6u Conflicts %i", chaos, n));
    }
  }
  return out;
}

std::string chaosLinesOf(const std::string& err) {
  std::string out;
  size_t pos = 0;
  for (size_t end; (end = err.find('\n', pos)) != std::string::npos; pos = end + 1) {
    const std::string line = err.substr(pos, end + 1 - pos);
    if (has(line, "Chaos ")) out += line;
  }
  return out;
}

// The counting runs on several threads; table and verbose lines must not
// depend on how many.
TEST(ScanChaosE2E, SameTableAndVerboseLinesForEveryThreadCount) {
  std::mt19937 rng(4242);
  const std::vector<Method>& methods = allMethods();
  for (int round = 0; round < 6; ++round) {
    const Method& m = methods[rng() % methods.size()];
    Scan s{.hash = m.hash, .lines = {}, .method = m.name};
    std::string text;
    randomLinesText(rng, 50 + static_cast<int>(rng() % 400), text, s.lines);
    s.seeds = {static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng() % 5)};
    const uint32_t starts[] = {static_cast<uint32_t>(1 + rng() % 20), 65530, 0x7FFFFFF0u, 0xFFFFFFE0u};
    s.start = starts[round % 4];
    s.end = s.start + 15 + static_cast<uint32_t>(rng() % 16);
    s.limit = round % 3 == 0 ? 0 : static_cast<int32_t>(1 + rng() % 4);
    const std::vector<std::string> args = {
        "--sc", "-v", "-m", m.name, "-s", std::to_string(s.seeds[0]), "-s", std::to_string(s.seeds[1]),
        "-c", std::to_string(s.start), "-c", std::to_string(s.end), "--cl", std::to_string(s.limit)};
    const std::string want = expectedTable(s);
    const std::string wantVerbose = expectedVerbose(s);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("lines.txt", text));
    for (const char* threads : {"", "QUIB_THREADS=1", "QUIB_THREADS=2", "QUIB_THREADS=7"}) {
      SCOPED_TRACE(testing::Message() << m.name << " round " << round << " " << threads);
      e2e::RunOptions o;
      o.args = args;
      o.args.insert(o.args.end(), {"-i", dir.file("lines.txt")});
      if (*threads != 0) o.env = {threads};
      const e2e::RunResult r = e2e::runQuib(o);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(e2e::matchText(want, r.out)) << "want:\n" << want << "got:\n" << r.out;
      EXPECT_EQ(chaosLinesOf(r.err), wantVerbose);
    }
  }
}

// A reader that goes away after a few rows: the table fails part-way with the
// same message and exit code, however many threads count.
TEST(ScanChaosE2E, TableCutPartWayFails) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("lines.txt", "a\nb\nc\n"));
  for (const char* threads : {"1", "2"}) {
    e2e::RunOptions o;
    o.args = {"-c",
              "QUIB_THREADS=" + std::string(threads) +
                  " ${3:+\"$3\"} \"$0\" --sc -s 0 -i \"$1\" 2>\"$2\" | head -c 3000 >/dev/null; "
                  "exit ${PIPESTATUS[0]}",
              e2e::quibExe(), dir.file("lines.txt"), dir.file("err.txt"), e2e::quibLauncher()};
    const e2e::RunResult r = e2e::runProgram("/bin/bash", o);
    EXPECT_EQ(r.exitCode, 2) << threads;
    const std::string err = dir.read("err.txt");
    EXPECT_TRUE(hasInOrder(err, {error("Cannot write to standard output"), error("scan-chaos error")})) << err;
    EXPECT_EQ(countOf(err, "Cannot write to standard output"), 1) << err;
  }
}

// {DIR} holds lines.txt.
const FailCase kFailCases[] = {
    {"no seed", {"--sc", "-i", "{DIR}/lines.txt"},
     {error("Scan needs one seed or a seed list."), error("scan-chaos error")}},
    {"missing lines file", {"--sc", "-s", "0", "-i", "{DIR}/none.txt"},
     {error("Load file '{DIR}/none.txt'"), error("scan-chaos error")}},
    {"no lines file named", {"--sc", "-s", "0"}, {error("Load file ''"), error("scan-chaos error")}},
    {"directory as lines file", {"--sc", "-s", "0", "-i", "{DIR}"},
     {error("Load file '{DIR}'"), error("scan-chaos error")}},
    {"unknown method", {"--sc", "-s", "0", "-m", "shash", "-i", "{DIR}/lines.txt"},
     {error("unknown method 'shash'")}},
};

TEST(ScanChaosE2E, FailuresAreReportedWithTheClosingLine) {
  for (const FailCase& fc : kFailCases) {
    SCOPED_TRACE(fc.name);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("lines.txt", "a\nb\n"));
    const e2e::RunResult r = runFailCase(fc, dir, "scan-chaos error");
    EXPECT_EQ(r.out, "");
  }
}

// The table goes to standard output; one that cannot be written must fail.
TEST(ScanChaosE2E, UnwritableTableFails) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("lines.txt", "a\nb\n"));
  for (e2e::StdoutMode mode : {e2e::StdoutMode::File, e2e::StdoutMode::BrokenPipe, e2e::StdoutMode::Closed}) {
    e2e::RunOptions o;
    o.args = {"--sc", "-s", "0", "-c", "1000", "-c", "1100", "-i", dir.file("lines.txt")};
    o.stdoutMode = mode;
    o.stdoutPath = "/dev/full";
    const e2e::RunResult r = e2e::runQuib(o);
    EXPECT_EQ(r.exitCode, 2) << static_cast<int>(mode);
    EXPECT_TRUE(hasInOrder(r.err, {error("Cannot write to standard output"), error("scan-chaos error")}))
        << r.err;
    EXPECT_EQ(countOf(r.err, "Cannot write to standard output"), 1);
  }
}

}  // namespace
