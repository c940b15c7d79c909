// Hex-key through the built binary: word layout, padding, --rev, dropped zero
// bytes, streaming over the read block size, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;
using namespace std::string_literals;

namespace {

// The output as described for a user: non-zero bytes in groups of four, each
// group a word " 0x" + 8 hex digits (bytes reversed with --rev), the last group
// padded with its last byte, four words per line.
std::string hexModel(const std::string& data, bool reverse, long long* hexBytes = nullptr) {
  std::string bytes;
  for (char c : data)
    if (c != 0) bytes += c;
  while (!bytes.empty() && bytes.size() % 4 != 0) bytes += bytes.back();
  if (hexBytes) *hexBytes = static_cast<long long>(bytes.size());
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    std::string word;
    for (size_t k = 0; k < 4; ++k)
      word += fmt("%02X", static_cast<unsigned char>(bytes[reverse ? i + 3 - k : i + k]));
    out += " 0x" + word;
    if ((i / 4) % 4 == 3 || i + 4 == bytes.size()) out += "\n";
  }
  return out;
}

struct HexCase {
  const char* name;
  std::string input;
  bool reverse;
  std::string output;
  long long dataSize;
  long long hexBytes;
};

const HexCase kHexCases[] = {
    {"three bytes padded", "ABC", false, " 0x41424343\n", 3, 4},
    {"three bytes reversed", "ABC", true, " 0x43434241\n", 3, 4},
    {"zero bytes dropped", "A\0\0B"s, false, " 0x41424242\n", 4, 4},
    {"sixteen bytes, one line", "ABCDEFGHIJKLMNOP", false,
     " 0x41424344 0x45464748 0x494A4B4C 0x4D4E4F50\n", 16, 16},
    {"seventeen bytes, second line", "ABCDEFGHIJKLMNOPQ", false,
     " 0x41424344 0x45464748 0x494A4B4C 0x4D4E4F50\n 0x51515151\n", 17, 20},
    {"seventeen bytes reversed", "ABCDEFGHIJKLMNOPQ", true,
     " 0x44434241 0x48474645 0x4C4B4A49 0x504F4E4D\n 0x51515151\n", 17, 20},
    {"high bytes", "\xFF\x80\x01\x7F\xFE"s, false, " 0xFF80017F 0xFEFEFEFE\n", 5, 8},
};

TEST(HexKeyE2E, WordsFromInputBytes) {
  for (const HexCase& hc : kHexCases) {
    SCOPED_TRACE(hc.name);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", hc.input));
    std::vector<std::string> args = {"--hk", "-i", dir.file("in.bin"), "-o", dir.file("out.txt")};
    if (hc.reverse) args.push_back("--rev");
    const e2e::RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("out.txt"), hc.output);
    EXPECT_EQ(hexModel(hc.input, hc.reverse), hc.output);
    EXPECT_TRUE(hasInOrder(r.err, {info("input file  '" + dir.file("in.bin") + "'"),
                                   info("output file '" + dir.file("out.txt") + "'"),
                                   info(fmt("data size %lli", hc.dataSize)),
                                   info(fmt("hex bytes %lli", hc.hexBytes))}))
        << r.err;
  }
}

// Many blocks of 4095 bytes, with zero bytes and words across block edges.
TEST(HexKeyE2E, LongInputStreamsAcrossReadBlocks) {
  std::mt19937 rng(77);
  std::string data = randomBytes(rng, 20001);
  for (size_t i = 0; i < data.size(); i += 5) data[i] = 0;
  for (bool reverse : {false, true}) {
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", data));
    std::vector<std::string> args = {"--hk", "-i", dir.file("in.bin"), "-o", dir.file("out.txt")};
    if (reverse) args.push_back("--rev");
    const e2e::RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    long long hexBytes = 0;
    EXPECT_EQ(dir.read("out.txt"), hexModel(data, reverse, &hexBytes));
    EXPECT_TRUE(has(r.err, info(fmt("data size %zu", data.size()))));
    EXPECT_TRUE(has(r.err, info(fmt("hex bytes %lli", hexBytes))));
  }
}

TEST(HexKeyE2E, StandardInputToStandardOutput) {
  const e2e::RunResult r = run({"--hk"}, "ABCDE");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, " 0x41424344 0x45454545\n");
  EXPECT_TRUE(hasInOrder(r.err, {info("input file  '/dev/stdin'"), info("output file '/dev/stdout'")}));
}

TEST(HexKeyE2E, VerboseShowsDataBlocks) {
  const e2e::RunResult r = run({"--hk", "-v"}, "AB\0C"s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The hex of a block stops at its first zero byte; the length is the whole block.
  EXPECT_TRUE(has(r.err, verbose("data in : >0x4142< len 4")));
}

// The failed run removes the output file it opened: an empty chaos file left
// behind would look like a result.
TEST(HexKeyE2E, OnlyZeroBytesFailAndLeaveNoOutput) {
  for (const std::string& input : {"\0\0\0\0\0"s, ""s}) {
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", input));
    const e2e::RunResult r = run({"--hk", "-i", dir.file("in.bin"), "-o", dir.file("out.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(dir.exists("out.txt"));
    EXPECT_TRUE(hasInOrder(r.err, {info(fmt("data size %zu", input.size())), info("hex bytes 0"),
                                   error("Input too short after removing zero sequences."),
                                   error("hex-key error")}))
        << r.err;
  }
}

// What hex-key writes is a chaos file: apply with it equals apply with the words.
TEST(HexKeyE2E, OutputReadsBackAsChaosFile) {
  std::mt19937 rng(5);
  std::string key = randomBytes(rng, 70);
  key[3] = key[10] = key[11] = 0;
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("key.bin", key));
  ASSERT_EQ(run({"--hk", "-i", dir.file("key.bin"), "-o", dir.file("key.txt")}).exitCode, 0);

  std::string bytes;
  for (char c : key)
    if (c != 0) bytes += c;
  while (bytes.size() % 4 != 0) bytes += bytes.back();
  std::vector<uint32_t> chaos;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t w = 0;
    for (size_t k = 0; k < 4; ++k) w = (w << 8) | static_cast<unsigned char>(bytes[i + k]);
    chaos.push_back(w);
  }

  const std::string data = randomBytes(rng, 500);
  ASSERT_TRUE(dir.write("data.bin", data));
  const e2e::RunResult r = run({"-a", "-s", "9", "--cf", dir.file("key.txt"), "-i", dir.file("data.bin"), "-o", dir.file("out.bin")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.err, info(fmt("chaos count %zu", chaos.size()))));
  EXPECT_EQ(dir.read("out.bin"), applyModel(hash1Sma_ApplyBuf_S1CaR1, data, 9, chaos, 1));
}

// {DIR} holds in.bin.
const FailCase kFailCases[] = {
    {"missing input", {"--hk", "-i", "{DIR}/none.bin", "-o", "{DIR}/out.txt"},
     {error("Cannot open input file '{DIR}/none.bin'"), error("hex-key error")}},
    {"output cannot be opened", {"--hk", "-i", "{DIR}/in.bin", "-o", "{DIR}/no/out.txt"},
     {error("Cannot open output file '{DIR}/no/out.txt'"), error("hex-key error")}},
    {"write fails", {"--hk", "-i", "{DIR}/in.bin", "-o", "/dev/full"},
     {error("Cannot save to file '/dev/full'"), error("hex-key error")}},
    {"unknown method", {"--hk", "-m", "shash", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.txt"},
     {error("unknown method 'shash'")}},
};

TEST(HexKeyE2E, FailuresAreReportedWithTheClosingLine) {
  for (const FailCase& fc : kFailCases) {
    SCOPED_TRACE(fc.name);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", "ABCD"));
    runFailCase(fc, dir, "hex-key error");
    // Failures before the output is opened leave no output behind.
    EXPECT_FALSE(dir.exists("out.txt"));
  }
}

}  // namespace
