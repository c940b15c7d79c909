// Apply through the built binary: output against the hash family's transform
// applied block by block here, round trips for every method, continuation
// through the next-seed file, verification, progress and the failures.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;
using namespace std::string_literals;

namespace {

// Turns each chaos value into its own "-c" pair in key order, so {1001, 7} becomes "-c" "1001"
// "-c" "7". The order matters because the chaos values form one sequence, the key.
std::vector<std::string> chaosArgs(const std::vector<uint32_t>& chaos) {
  std::vector<std::string> args;
  for (uint32_t c : chaos) args.insert(args.end(), {"-c", fmt("%u", c)});
  return args;
}

// Draws until it has n nonzero values, skipping zeros because the binary rejects a zero chaos
// chunk (see the "zero chaos" failure case). Each skipped zero takes one more draw from rng, which
// shifts every later value drawn from the same generator.
std::vector<uint32_t> randomChaos(std::mt19937& rng, size_t n) {
  std::vector<uint32_t> chaos;
  while (chaos.size() < n) {
    const uint32_t c = rng();
    if (c != 0) chaos.push_back(c);
  }
  return chaos;
}

// Takes the first list by value so a caller can pass a brace list directly. Returns a followed by
// b, as in cat({"-a"}, chaosArgs(c)).
std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the block table: input length, chaos key (its count n sets the 4n block size) and the
// value passed with -r.
struct BlockCase {
  const char* name;
  size_t size;
  std::vector<uint32_t> chaos;
  int32_t rounds;
};

// Sizes around the block size 4n: a short last block, an exact multiple, less
// than one block.
const BlockCase kBlockCases[] = {
    {"n1, 10 bytes", 10, {1001}, 1},
    {"n1, 3 rounds", 10, {1001}, 3},
    {"n3, exact blocks", 36, {1000, 1001, 32767}, 1},
    {"n3, short tail", 37, {7, 0xFFFFFFFF, 123456}, 2},
    {"n2, one short block", 5, {99, 100}, 1},
};

// No -m is given, so matching the sma transform also pins sma as the default method. Each case
// writes random bytes to a file, runs the binary and compares the result with the model.
TEST(ApplyE2E, OutputIsTheTransformBlockByBlock) {
  // Fixed generator seed, so each run of the test sees the same data.
  std::mt19937 rng(1);
  for (const BlockCase& bc : kBlockCases) {
    SCOPED_TRACE(bc.name);
    e2e::TempDir dir;
    // With n3 the block is 12 bytes: 36 bytes is exactly 3 blocks, while 37 is 3 blocks plus a
    // 1-byte tail. With n2 the block is 8 bytes, so 5 bytes is less than one block.
    const std::string data = randomBytes(rng, bc.size);
    ASSERT_TRUE(dir.write("in.bin", data));
    // The seed goes in as the text "0x2A" while the model gets the number 0x2A, so the run also
    // checks that hex seeds parse to the same value.
    const e2e::RunResult r = run(cat({"-a", "-s", "0x2A", "-r", fmt("%d", bc.rounds), "-i", dir.file("in.bin"), "-o", dir.file("out.bin")}, chaosArgs(bc.chaos)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("out.bin"), applyModel(hash1Sma_ApplyBuf_S1CaR1, data, 0x2A, bc.chaos, bc.rounds));
    // The log lines must come in this order. "input file" carries two spaces so its quote lines up
    // under "output file".
    EXPECT_TRUE(hasInOrder(r.err, {info(fmt("apply rounds %d", bc.rounds)),
                                   info(fmt("chaos count %zu", bc.chaos.size())),
                                   info("input file  '" + dir.file("in.bin") + "'"),
                                   info("output file '" + dir.file("out.bin") + "'"),
                                   info(fmt("data size %zu", bc.size))}))
        << r.err;
  }
}

// No -s is given, so the output must equal the fixed bytes computed for seed 0.
TEST(ApplyE2E, SeedDefaultsToZero) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", "abc"));
  ASSERT_EQ(run({"-a", "-c", "1001", "-i", dir.file("in.bin"), "-o", dir.file("out.bin")}).exitCode, 0);
  // The known transform of "abc" with seed 0 and chaos [1001] under sma.
  EXPECT_EQ(dir.read("out.bin"), "\x5F\x64\x03"s);
}

// Every method name, n = 1, 3, 16 and rounds 1, 3: applying the output again
// gives the input back, and the output is the method's transform.
class ApplyRoundTrip : public ::testing::TestWithParam<Method> {};

// The first run must produce the model's bytes, and running the same key over that output must
// restore the original data.
TEST_P(ApplyRoundTrip, AppliedTwiceRestoresTheInput) {
  const Method& m = GetParam();
  // The generator is seeded from the method name, so each method gets its own data that stays the
  // same from run to run within one build.
  std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(m.name)));
  for (size_t n : {1u, 3u, 16u}) {
    for (int32_t rounds : {1, 3}) {
      SCOPED_TRACE(fmt("n %zu rounds %d", n, rounds));
      e2e::TempDir dir;
      const std::vector<uint32_t> chaos = randomChaos(rng, n);
      const uint32_t seed = rng();
      // The length is drawn from 1000 to 1099, so how long the last block is depends on the draw
      // and on n.
      const std::string data = randomBytes(rng, 1000 + rng() % 100);
      ASSERT_TRUE(dir.write("in.bin", data));
      // Both runs share this key, so the second run applies the same transform as the first.
      const std::vector<std::string> common = cat({"-a", "-m", m.name, "-s", fmt("%u", seed), "-r", fmt("%d", rounds)}, chaosArgs(chaos));
      const e2e::RunResult r1 = run(cat(common, {"-i", dir.file("in.bin"), "-o", dir.file("mid.bin")}));
      ASSERT_EQ(r1.exitCode, 0) << r1.err;
      const std::string mid = dir.read("mid.bin");
      EXPECT_EQ(mid, applyModel(m.apply, data, seed, chaos, rounds));
      // With about a thousand random bytes, an output equal to the input would mean the key had no
      // effect.
      EXPECT_NE(mid, data);
      const e2e::RunResult r2 = run(cat(common, {"-i", dir.file("mid.bin"), "-o", dir.file("back.bin")}));
      ASSERT_EQ(r2.exitCode, 0) << r2.err;
      EXPECT_EQ(dir.read("back.bin"), data);
    }
  }
}

// Each instance is named after its method, so a failure shows which method it came from.
INSTANTIATE_TEST_SUITE_P(AllMethods, ApplyRoundTrip, ::testing::ValuesIn(allMethods()),
                         [](const ::testing::TestParamInfo<Method>& i) { return std::string(i.param.name); });

// Two pieces processed one after the other, the second with the seed saved by
// the first, give the bytes of the joined data when the first piece is a whole
// number of blocks.
TEST(ApplyE2E, NextSeedFileContinuesTheKeystream) {
  // Fixed generator seed keeps both pieces the same on every run.
  std::mt19937 rng(3);
  const std::vector<uint32_t> chaos = {1001, 4242};
  // Two chaos values give 8-byte blocks, so 8 * 50 = 400 bytes is exactly 50 blocks. That is the
  // whole-block condition the continuation needs.
  const std::string first = randomBytes(rng, 8 * 50);
  const std::string second = randomBytes(rng, 123);
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("a.bin", first));
  ASSERT_TRUE(dir.write("b.bin", second));
  // --nsf makes the first run write the seed that follows its last block.
  const e2e::RunResult r1 = run(cat({"-a", "-m", "shams", "-s", "77", "--nsf", dir.file("seed.txt"), "-i", dir.file("a.bin"), "-o", dir.file("a.out")}, chaosArgs(chaos)));
  ASSERT_EQ(r1.exitCode, 0) << r1.err;
  EXPECT_TRUE(has(r1.err, info("next seed file '" + dir.file("seed.txt") + "'")));
  uint32_t next = 0;
  // Only the next seed is used from this model call. It comes back through the out-parameter after
  // one round over the first piece.
  applyModel(hash1Shams_ApplyBuf_S1CaR1, first, 77, chaos, 1, &next);
  const std::string seedText = dir.read("seed.txt");
  // Exact equality: the file holds "0x" and eight uppercase hex digits, with no trailing newline.
  EXPECT_EQ(seedText, fmt("0x%08X", next));
  EXPECT_TRUE(std::regex_match(seedText, std::regex("0x[0-9A-F]{8}")));

  // No -s here: the seed comes only from the file the first run wrote.
  const e2e::RunResult r2 = run(cat({"-a", "-m", "shams", "--sf", dir.file("seed.txt"), "-i", dir.file("b.bin"), "-o", dir.file("b.out")}, chaosArgs(chaos)));
  ASSERT_EQ(r2.exitCode, 0) << r2.err;
  // The two outputs joined must equal one pass over the joined input starting from seed 77.
  EXPECT_EQ(dir.read("a.out") + dir.read("b.out"), applyModel(hash1Shams_ApplyBuf_S1CaR1, first + second, 77, chaos, 1));
}

// Empty input still creates an empty output file and writes the next-seed file.
TEST(ApplyE2E, EmptyInputWritesNothingAndSavesTheSeed) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", ""));
  const e2e::RunResult r = run({"-a", "-s", "42", "-c", "5", "--nsf", dir.file("seed.txt"), "-i", dir.file("in.bin"), "-o", dir.file("out.bin")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(dir.exists("out.bin"));
  EXPECT_EQ(dir.read("out.bin"), "");
  // Seed 42 is 0x2A. With no blocks processed the saved next seed is just the seed given.
  EXPECT_EQ(dir.read("seed.txt"), "0x0000002A");
  EXPECT_TRUE(has(r.err, info("data size 0")));
}

// Without -i or -o the run reads standard input and writes standard output, and logs them as
// /dev/stdin and /dev/stdout.
TEST(ApplyE2E, StandardInputToStandardOutputThroughPipes) {
  std::mt19937 rng(4);
  const std::string data = randomBytes(rng, 3000);
  const e2e::RunResult r = run({"-a", "-m", "ams4", "-s", "1", "-c", "3", "-c", "5", "-c", "7"}, data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, applyModel(hash4Ams_ApplyBuf_S1CaR1, data, 1, {3, 5, 7}, 1));
  EXPECT_TRUE(hasInOrder(r.err, {info("input file  '/dev/stdin'"), info("output file '/dev/stdout'"), info("data size 3000")}));
}

// Line ends and a Ctrl-Z byte are data like any other, in files and through
// the standard streams: a text-mode stream would turn CR LF into LF, add CR
// before LF on output and end the input at Ctrl-Z.
TEST(ApplyE2E, LineEndsAndCtrlZPassUnchanged) {
  // The data mixes CR LF, lone CR, lone LF and runs of 0x1A, which are the bytes a text-mode
  // stream would change.
  const std::string data = "ab\r\ncd\n\x1a" "ef\r\r\n\x1a\x1a\r\ngh\n\n\r"s;
  const std::vector<std::string> key = {"-a", "-m", "sma", "-s", "7", "-c", "5", "-c", "9"};
  // Computed once, so the file run and the stream run are checked against the same bytes.
  const std::string want = applyModel(hash1Sma_ApplyBuf_S1CaR1, data, 7, {5, 9}, 1);
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", data));
  const e2e::RunResult files = run(cat(key, {"-i", dir.file("in.bin"), "-o", dir.file("out.bin")}));
  ASSERT_EQ(files.exitCode, 0) << files.err;
  EXPECT_EQ(dir.read("out.bin"), want);

  // Through the standard streams, and back: applying again restores the input.
  const e2e::RunResult there = run(key, data);
  ASSERT_EQ(there.exitCode, 0) << there.err;
  EXPECT_EQ(there.out, want);
  // The first stream run's output is fed back in as standard input.
  const e2e::RunResult restored = run(key, there.out);
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(restored.out, data);
  // The log is also written without text-mode line ends: it contains no CR at all.
  EXPECT_EQ(restored.err.find('\r'), std::string::npos) << restored.err;
}

// With random data the verification finds nothing wrong, and the output matches the plain
// transform.
TEST(ApplyE2E, VerifyPassesOnGoodData) {
  std::mt19937 rng(6);
  const std::string data = randomBytes(rng, 400);
  const e2e::RunResult r = run({"-a", "--verify", "-s", "3", "-c", "1001", "-c", "77"}, data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.err, info("Verification is enabled")));
  EXPECT_EQ(r.out, applyModel(hash1Sma_ApplyBuf_S1CaR1, data, 3, {1001, 77}, 1));
}

// A one-byte block whose keystream byte is 0 comes out unchanged.
TEST(ApplyE2E, VerifyReportsAnUnchangedBlock) {
  // Searches seeds from 0 upward and stops at the first one whose transform of a single zero byte
  // is still zero. With that seed, any one-byte input comes out unchanged.
  const uint32_t chaos[] = {1001};
  uint32_t seed = 0;
  for (;; ++seed) {
    unsigned char b = 0;
    hash1Sma_ApplyBuf_S1CaR1(&b, 1, seed, chaos, 1, 1);
    if (b == 0) break;
  }
  // One byte "Z" under the found seed gives back "Z", which is what --verify reports as an
  // unchanged block.
  const e2e::RunResult r = run({"-a", "--verify", "-s", fmt("%u", seed), "-c", "1001"}, "Z");
  // The failed verification writes nothing to standard output and exits with 2.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(hasInOrder(r.err, {info("Verification is enabled"),
                                 error("Got the same text. Probably: wrong chaos or text is too short."),
                                 error("apply error")}))
      << r.err;
  // Without --verify the same run succeeds and copies the byte.
  const e2e::RunResult plain = run({"-a", "-s", fmt("%u", seed), "-c", "1001"}, "Z");
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, "Z");
}

// 2,500,000 bytes passes the 1,000,000 and 2,000,000 marks but not 3,000,000.
TEST(ApplyE2E, ProgressLineForInputOverOneMegabyte) {
  std::mt19937 rng(8);
  const std::string data = randomBytes(rng, 2500000);
  // 16 chaos values give 64-byte blocks.
  const std::vector<uint32_t> chaos = randomChaos(rng, 16);
  const std::vector<std::string> args = cat({"-a", "-s", "1"}, chaosArgs(chaos));
  const e2e::RunResult r = run(args, data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Header when the total reaches 1000000 bytes, a dot per further million.
  EXPECT_TRUE(hasInOrder(r.err, {info("output file '/dev/stdout'"), "~~ quib | 1 MB progress ..\n", info("data size 2500000")}))
      << r.err;
  EXPECT_EQ(r.out, applyModel(hash1Sma_ApplyBuf_S1CaR1, data, 1, chaos, 1));

  // -q silences the whole log, progress included, but leaves the output bytes unchanged.
  const e2e::RunResult quiet = run(cat(args, {"-q"}), data);
  ASSERT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, r.out);
}

// The marks count decimal megabytes: the header when the total reaches
// 1,000,000 bytes (with its first dot) and one dot per further 1,000,000.
TEST(ApplyE2E, ProgressMarksAtEveryMillionBytes) {
  // One row per size. line is the exact progress line expected, or null when none may appear.
  const struct {
    size_t size;
    const char* line;  // null: no progress line
  } kCases[] = {
      {999999, nullptr},
      {1000000, "~~ quib | 1 MB progress .\n"},
      {1999999, "~~ quib | 1 MB progress .\n"},
      {2000000, "~~ quib | 1 MB progress ..\n"},
      {3000000, "~~ quib | 1 MB progress ...\n"},
  };
  std::mt19937 rng(21);
  const std::vector<uint32_t> chaos = randomChaos(rng, 16);  // 64-byte blocks: a million is 15625 of them
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    // The content does not matter here, only the byte count, so a constant byte fills the input.
    const std::string data(c.size, 'p');
    const std::vector<std::string> args = cat({"-a", "-s", "1"}, chaosArgs(chaos));
    const e2e::RunResult r = run(args, data);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 999,999 bytes is one short of the first mark, so "progress" must not appear anywhere in the
    // log.
    if (c.line == nullptr) {
      EXPECT_FALSE(has(r.err, "progress")) << r.err;
    } else {
      EXPECT_TRUE(hasInOrder(r.err, {info("output file '/dev/stdout'"), c.line, info(fmt("data size %zu", c.size))}))
          << r.err;
    }
    // Whatever the size, -q must leave the log empty.
    const e2e::RunResult quiet = run(cat(args, {"-q"}), data);
    ASSERT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
  }
}

// With no -s the seed defaults to zero. One byte under a megabyte gives no progress line.
TEST(ApplyE2E, NoProgressLineBelowOneMegabyte) {
  const e2e::RunResult r = run({"-a", "-c", "5"}, std::string(999999, 'x'));
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_FALSE(has(r.err, "progress"));
}

// {DIR} holds in.bin, seeds.txt and chaos0.txt.
const FailCase kFailCases[] = {
    {"no chaos", {"-a", "-s", "1", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {error("Need at least one Chaos chunk."), error("apply error")}},
    {"two seeds", {"-a", "-s", "1", "-s", "1", "-c", "5", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {info("apply rounds 1"), error("Expected exactly one Seed value for Apply action."), error("apply error")}},
    {"two seeds from a file", {"-a", "--sf", "{DIR}/seeds.txt", "-c", "5", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {error("Expected exactly one Seed value for Apply action."), error("apply error")}},
    {"zero chaos", {"-a", "-c", "5", "-c", "0", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {info("chaos count 2"), error("Chaos chunk shall not be zero"), error("apply error")}},
    {"zero chaos from a file", {"-a", "--cf", "{DIR}/chaos0.txt", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {error("Chaos chunk shall not be zero"), error("apply error")}},
    {"missing input", {"-a", "-c", "5", "-i", "{DIR}/none.bin", "-o", "{DIR}/out.bin"},
     {error("Cannot open input file '{DIR}/none.bin'"), error("apply error")}},
    {"output cannot be opened", {"-a", "-c", "5", "-i", "{DIR}/in.bin", "-o", "{DIR}/no/out.bin"},
     {info("input file  '{DIR}/in.bin'"), error("Cannot open output file '{DIR}/no/out.bin'"), error("apply error")}},
    {"write fails", {"-a", "-c", "5", "-i", "{DIR}/in.bin", "-o", "/dev/full"},
     {error("Cannot save to file '/dev/full'"), error("apply error")}},
    {"next seed not saved", {"-a", "-c", "5", "--nsf", "/dev/full", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {info("data size 9"), error("Cannot save next seed to file '/dev/full'"), error("apply error")}},
    // Found before the output is opened.
    {"next-seed directory missing",
     {"-a", "-c", "5", "--nsf", "{DIR}/no/seed.txt", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {info("input file  '{DIR}/in.bin'"), error("Cannot save next seed to file '{DIR}/no/seed.txt'"),
      error("apply error")}},
    {"unknown method", {"-a", "-m", "shash4", "-c", "5", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     {error("unknown method 'shash4'")}},
};

// Each case gets a fresh directory with the same three files, and must end with the listed error
// lines followed by "apply error".
TEST(ApplyE2E, FailuresAreReportedWithTheClosingLine) {
  for (const FailCase& fc : kFailCases) {
    SCOPED_TRACE(fc.name);
    e2e::TempDir dir;
    // Nine bytes, which the "next seed not saved" case expects to see as "data size 9".
    ASSERT_TRUE(dir.write("in.bin", "123456789"));
    // Two seeds in one file, which Apply refuses in the "two seeds from a file" case.
    ASSERT_TRUE(dir.write("seeds.txt", "5 5\n"));
    // Two chaos values separated by '|', the second zero.
    ASSERT_TRUE(dir.write("chaos0.txt", "0x10|0\n"));
    const e2e::RunResult r = runFailCase(fc, dir, "apply error");
    // Failures before the files are opened leave no output behind.
    if (!has(r.err, "input file")) {
      EXPECT_FALSE(dir.exists("out.bin"));
    }
  }
}

}  // namespace
