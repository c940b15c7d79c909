// Files read whole have bounds: a device that never ends or a huge file is
// refused with a message naming it instead of filling memory, and the lines
// file of scan-chaos, which has no bound, ends in its load error when memory
// runs out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/run_quib.h"

namespace {

const std::string kWrongArgs = "!! quib | Wrong app arguments\n";
const std::string kFailed1 = "\n!! quib | Errors 1 | Time {TIME} | error: 2\n";

constexpr size_t kMiB = size_t(1) << 20;

TEST(FileBoundsE2E, FilesReadWholeAreBounded) {
  struct Case {
    const char* name;
    bool devices;  // names Linux devices
    std::vector<std::string> args;
    std::vector<std::pair<std::string, size_t>> blankFiles;  // name, size: blanks only
    std::string tail;                                        // appended to the last blank file
    std::string err;
    int exitCode;
  };
  const Case cases[] = {
      {"EndlessArgumentFile", true, {"-@", "/dev/zero"}, {}, "",
       "!! quib | Argument file '/dev/zero': more than 64 MiB of argument files to read\n" +
           kWrongArgs,
       2},
      {"EndlessChaosFile", true, {"--hk", "--cf", "/dev/urandom"}, {}, "",
       "!! quib | Wrong chaos file '/dev/urandom': larger than 16 MiB\n" + kFailed1, 2},
      {"EndlessSeedFile", true, {"--hk", "--sf", "/dev/zero"}, {}, "",
       "!! quib | Wrong seed file '/dev/zero': larger than 16 MiB\n" + kFailed1, 2},
      // Taken: the run goes on to the method.
      {"SeedFileAtTheBound", false, {"--hk", "-m", "bogus", "--sf", "s"}, {{"s", 16 * kMiB}}, "",
       "!! quib | unknown method 'bogus'\n" + kFailed1, 2},
      {"SeedFileOverTheBound", false, {"--hk", "-m", "bogus", "--sf", "s"},
       {{"s", 16 * kMiB + 1}}, "",
       "!! quib | Wrong seed file 's': larger than 16 MiB\n" + kFailed1, 2},
      {"ArgumentFileOverTheBound", false, {"--hk", "-@", "a"}, {{"a", 64 * kMiB + 1}}, "",
       "!! quib | Argument file 'a': more than 64 MiB of argument files to read\n" + kWrongArgs, 2},
      // 40 MiB read twice: the bound holds for all files of a command line.
      {"ArgumentFilesOverTheBoundTogether", false, {"--hk", "-@", "a"}, {{"a", 40 * kMiB}},
       "-@ a",
       "!! quib | Argument file 'a': more than 64 MiB of argument files to read\n" + kWrongArgs, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.devices && e2e::quibIsWindows()) continue;
    e2e::TempDir dir;
    for (const auto& [name, size] : c.blankFiles) {
      std::string bytes(size, ' ');
      bytes.append(c.tail);
      ASSERT_TRUE(dir.write(name, bytes));
    }
    e2e::RunOptions o;
    o.args = c.args;
    o.cwd = dir.path();
    const e2e::RunResult r = e2e::runQuib(o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(e2e::matchText(c.err, r.err)) << r.err;
    EXPECT_EQ(r.exitCode, c.exitCode);
  }
}

// The address space limited from 12 MiB (enough to start) up to what the scan needs: memory
// runs out while the lines file is loaded, split into lines, laid out for the
// counters or given to the counting threads. Every run either prints the
// whole table or ends with the load error; none crashes.
TEST(FileBoundsE2E, ScanChaosOutOfMemoryEndsInTheLoadError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limits tried";
#endif
  if (e2e::quibIsWindows()) GTEST_SKIP() << "address space limits are a POSIX shell feature";
  e2e::TempDir dir;
  std::string lines;
  char buf[16];
  for (int i = 0; i < 400000; ++i) {
    std::snprintf(buf, sizeof buf, "%07x\n", i);
    lines.append(buf);
  }
  ASSERT_TRUE(dir.write("lines.txt", lines));
  int failed = 0;
  int passed = 0;
  for (int kib = 12000; kib <= 120000; kib += 4000) {
    SCOPED_TRACE(testing::Message() << "ulimit -v " << kib);
    e2e::RunOptions o;
    o.args = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"", e2e::quibExe(),
              "--sc", "-s", "0", "-c", "1000", "-c", "1001", "-i", "lines.txt"};
    o.cwd = dir.path();
    const e2e::RunResult r = e2e::runProgram("/bin/sh", o);
    ASSERT_EQ(r.signal, 0) << r.err;
    if (r.exitCode == 0) {
      ++passed;
      EXPECT_NE(r.out.find(" 2 ok count"), std::string::npos) << r.out;
    } else {
      ++failed;
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(e2e::matchText("!! quib | Load file 'lines.txt'\n!! quib | scan-chaos error\n"
                                 "\n!! quib | Errors 2 | Time {TIME} | error: 2\n",
                                 r.err))
          << r.err;
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(passed, 0);
}

}  // namespace
