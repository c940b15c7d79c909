// Input and output safety of apply and hex-key: the same file as input and
// output is refused before anything is truncated, a read error is a failure
// (not an early end of input), and devices stay usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;

namespace {

struct Action {
  const char* name;
  std::vector<std::string> args;
  const char* closing;
};

const Action kActions[] = {
    {"apply", {"-a", "-s", "1", "-c", "1001"}, "apply error"},
    {"hex-key", {"--hk"}, "hex-key error"},
};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(IoSafetyE2E, SameFileAsInputAndOutputIsRefusedAndKept) {
  const std::string content = "precious data that must survive\n";
  for (const Action& act : kActions) {
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("data.bin", content));
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(link(dir.file("data.bin").c_str(), dir.file("sub/hard.bin").c_str()), 0);
    struct Variant {
      const char* name;
      std::string out;
    };
    const Variant variants[] = {
        {"same name", dir.file("data.bin")},
        {"second path", dir.file("sub/../data.bin")},
        {"hard link", dir.file("sub/hard.bin")},
    };
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(act.name) + ", " + v.name);
      const e2e::RunResult r = run(with(act.args, {"-i", dir.file("data.bin"), "-o", v.out}));
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(hasInOrder(r.err, {info("input file  '" + dir.file("data.bin") + "'"),
                                     error("Input and output are the same file '" + v.out + "'"),
                                     error(act.closing)}))
          << r.err;
      EXPECT_FALSE(has(r.err, "output file '"));
      EXPECT_EQ(dir.read("data.bin"), content);
    }
  }
}

// Relative names from the working directory, spelled differently.
TEST(IoSafetyE2E, SameFileByRelativeNamesIsRefused) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("data.bin", "keep me"));
  e2e::RunOptions o;
  o.args = {"-a", "-c", "5", "-i", "data.bin", "-o", "./data.bin"};
  o.cwd = dir.path();
  const e2e::RunResult r = e2e::runQuib(o);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(has(r.err, error("Input and output are the same file './data.bin'")));
  EXPECT_EQ(dir.read("data.bin"), "keep me");
}

// Standard output redirected to the input file (as "quib -a -i f >> f" would
// do) is the same file too: reading what it appends would never end.
TEST(IoSafetyE2E, StandardOutputOnTheInputFileIsRefused) {
  if (e2e::quibIsWindows())
    GTEST_SKIP() << "Wine gives no file identity for a standard handle redirected to a file "
                    "(GetFileInformationByHandle fails on it), so the program cannot see the match there";
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("data.bin", ""));
  e2e::RunOptions o;
  o.args = {"-a", "-c", "5", "-i", dir.file("data.bin")};
  o.stdoutMode = e2e::StdoutMode::File;
  o.stdoutPath = dir.file("data.bin");
  const e2e::RunResult r = e2e::runQuib(o);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(hasInOrder(r.err, {error("Input and output are the same file '/dev/stdout'"), error("apply error")}))
      << r.err;
}

TEST(IoSafetyE2E, DirectoryAsInputIsAReadError) {
  // Windows refuses to open a directory as a file at all.
  const std::string failure = e2e::quibIsWindows() ? "Cannot open input file '" : "Cannot read from file '";
  for (const Action& act : kActions) {
    SCOPED_TRACE(act.name);
    e2e::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    const e2e::RunResult r = run(with(act.args, {"-i", dir.file("sub"), "-o", dir.file("out.bin")}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(hasInOrder(r.err, {error(failure + dir.file("sub") + "'"), error(act.closing)})) << r.err;
    EXPECT_FALSE(has(r.err, "data size"));
  }
}

TEST(IoSafetyE2E, NullDeviceAsInputAndOutputWorks) {
  const e2e::RunResult r = run({"-a", "-c", "5", "-i", "/dev/null", "-o", "/dev/null"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(hasInOrder(r.err, {info("input file  '/dev/null'"), info("output file '/dev/null'"), info("data size 0")}));

  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", "ABCD"));
  const e2e::RunResult hk = run({"--hk", "-i", dir.file("in.bin"), "-o", "/dev/null"});
  EXPECT_EQ(hk.exitCode, 0) << hk.err;
}

}  // namespace
