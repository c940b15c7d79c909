// File names beyond ASCII reach the file system exactly as typed, on the
// command line and in argument files: never a look-alike file (Windows used to
// read arguments in its ANSI code page, which turns an a with a macron into a
// plain "a" and unknown characters into "?"). Log lines show the name's bytes.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;

namespace {

std::set<std::string> namesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(NamesE2E, NamesBeyondAsciiReachTheirOwnFilesNotLookAlikes) {
  const struct {
    const char* in;
    const char* out;
    std::vector<std::string> lookAlikes;  // files the system's look-alike names would reach
  } cases[] = {
      {"\xC3\xA9.bin", "\xC4\x81.txt", {"a.txt", "e.bin"}},  // e acute in, a macron out
      {"\xE6\x97\xA5\xE6\x9C\xAC.bin",
       "\xEF\xBD\x83.txt",
       {"??.bin", "c.txt"}},  // two CJK signs in, fullwidth c out
  };
  const std::string data = "ABCDEFGHIJ";
  const std::string want = applyModel(hash1Sma_ApplyBuf_S1CaR1, data, 0, {1001}, 1);
  for (const auto& c : cases) {
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(c.out) + (fromFile ? ", argument file" : ", command line"));
      e2e::TempDir dir;
      ASSERT_TRUE(dir.write(c.in, data));
      for (const std::string& other : c.lookAlikes) ASSERT_TRUE(dir.write(other, "look-alike"));
      e2e::RunOptions o;
      o.cwd = dir.path();
      if (fromFile) {
        ASSERT_TRUE(dir.write("args.txt", std::string("-i ") + c.in + " -o " + c.out + "\n"));
        o.args = {"-a", "-c", "1001", "-@", "args.txt"};
      } else {
        o.args = {"-a", "-c", "1001", "-i", c.in, "-o", c.out};
      }
      const e2e::RunResult r = e2e::runQuib(o);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(hasInOrder(r.err, {info(std::string("input file  '") + c.in + "'"),
                                     info(std::string("output file '") + c.out + "'")}))
          << r.err;
      EXPECT_EQ(dir.read(c.out), want);
      for (const std::string& other : c.lookAlikes)
        EXPECT_EQ(dir.read(other), "look-alike") << other;
    }
  }
}

// Bytes that are no UTF-8 text (a Latin-1 name in an argument file) name a
// file of exactly those bytes where names are bytes; on Windows, where names
// are UTF-16, they name no file at all, and the run refuses them rather than
// guess one.
TEST(NamesE2E, NameThatIsNoUtf8TextIsExactOrRefused) {
  const std::string latin1 = "\xE9.txt";
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write("in.bin", "ABCDEFGHIJ"));
  ASSERT_TRUE(dir.write("args.txt", "-o " + latin1 + "\n"));
  e2e::RunOptions o;
  o.cwd = dir.path();
  o.args = {"-a", "-c", "1001", "-i", "in.bin", "-@", "args.txt"};
  const e2e::RunResult r = e2e::runQuib(o);
  if (e2e::quibIsWindows()) {
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(hasInOrder(
        r.err, {error("Cannot open output file '" + latin1 + "'"), error("apply error")}))
        << r.err;
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"args.txt", "in.bin"}));
  } else {
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read(latin1), applyModel(hash1Sma_ApplyBuf_S1CaR1, "ABCDEFGHIJ", 0, {1001}, 1));
  }
}

}  // namespace
