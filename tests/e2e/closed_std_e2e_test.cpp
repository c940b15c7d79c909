// Closed standard descriptors: a file that the run opens must never take the
// number of a closed descriptor 0, 1 or 2 (log lines would land in the output,
// data in the log). Each action runs with every combination of closed
// descriptors and must either give the same output as a normal run or fail
// with the message it gives for an unusable standard stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/actions_e2e_util.h"

using namespace e2e_actions;

namespace {

// Where a run takes its input and puts its output.
struct Shape {
  const char* name;
  std::vector<std::string> args;  // {DIR} is the test directory
  bool readsStdin;                // input through descriptor 0
  bool writesStdout;              // result through descriptor 1
  const char* stdinFailure;       // error line when descriptor 0 is closed
  const char* stdoutFailure;      // error line when descriptor 1 is closed
  const char* closing;            // the action's closing error line
  const char* outFile;            // file holding the result, or null for standard output
};

const char kStdinRead[] = "Cannot read from file '/dev/stdin'";
const char kStdoutSave[] = "Cannot save to file '/dev/stdout'";

const Shape kShapes[] = {
    {"apply files", {"-a", "-s", "3", "-c", "1001", "-v", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     false, false, nullptr, nullptr, "apply error", "out.bin"},
    {"apply stdin", {"-a", "-s", "3", "-c", "1001", "-v", "-o", "{DIR}/out.bin"},
     true, false, kStdinRead, nullptr, "apply error", "out.bin"},
    {"apply stdout", {"-a", "-s", "3", "-c", "1001", "-v", "-i", "{DIR}/in.bin"},
     false, true, nullptr, kStdoutSave, "apply error", nullptr},
    {"hex-key files", {"--hk", "-v", "-i", "{DIR}/in.bin", "-o", "{DIR}/out.bin"},
     false, false, nullptr, nullptr, "hex-key error", "out.bin"},
    {"hex-key stdin", {"--hk", "-v", "-o", "{DIR}/out.bin"},
     true, false, kStdinRead, nullptr, "hex-key error", "out.bin"},
    {"hex-key stdout", {"--hk", "-v", "-i", "{DIR}/in.bin"},
     false, true, nullptr, kStdoutSave, "hex-key error", nullptr},
    {"scan-chaos file", {"--sc", "-s", "7", "-c", "1000", "-c", "1040", "-i", "{DIR}/lines.txt"},
     false, true, nullptr, "Cannot write to standard output", "scan-chaos error", nullptr},
    {"scan-chaos stdin", {"--sc", "-s", "7", "-c", "1000", "-c", "1040", "-i", "/dev/stdin"},
     true, true, "Load file '/dev/stdin'", "Cannot write to standard output", "scan-chaos error", nullptr},
};

// The scan table ends with the elapsed time, which differs from run to run.
std::string withoutTime(const std::string& out) { return out.substr(0, out.find(" ok count | time ")); }

struct Closed {
  const char* name;
  bool in, out, err;
};

const Closed kClosed[] = {
    {"0", true, false, false},     {"1", false, true, false},    {"2", false, false, true},
    {"0 1", true, true, false},    {"0 2", true, false, true},   {"1 2", false, true, true},
    {"0 1 2", true, true, true},
};

TEST(ClosedStdE2E, EveryActionKeepsItsDataApartFromClosedDescriptors) {
  if (e2e::quibIsWindows())
    GTEST_SKIP() << "cannot exist on Windows: a program there starts with standard handles, not "
                    "with closed POSIX descriptors; closing the descriptors of the Wine process "
                    "does not map to them (the held-descriptor step is tested in the platform "
                    "unit tests)";
  std::mt19937 rng(11);
  const std::string data = randomBytes(rng, 3000);
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i * 7919) + "\n";

  for (const Shape& shape : kShapes) {
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write("in.bin", data));
    ASSERT_TRUE(dir.write("lines.txt", lines));
    auto result = [&](const e2e::RunResult& r) {
      return shape.outFile ? dir.read(shape.outFile) : withoutTime(r.out);
    };
    e2e::RunOptions normal;
    normal.args = withDir(shape.args, dir.path());
    normal.stdinBytes = has(shape.name, "scan-chaos") ? lines : data;
    const e2e::RunResult ref = e2e::runQuib(normal);
    ASSERT_EQ(ref.exitCode, 0) << shape.name << "\n" << ref.err;
    const std::string expected = result(ref);
    ASSERT_FALSE(expected.empty());

    for (const Closed& c : kClosed) {
      SCOPED_TRACE(std::string(shape.name) + ", closed " + c.name);
      if (shape.outFile) std::remove(dir.file(shape.outFile).c_str());
      e2e::RunOptions o = normal;
      if (c.in) o.stdinMode = e2e::StdinMode::Closed;
      if (c.out) o.stdoutMode = e2e::StdoutMode::Closed;
      o.stderrClosed = c.err;
      const e2e::RunResult r = e2e::runQuib(o);

      const char* failure = (c.in && shape.readsStdin) ? shape.stdinFailure
                            : (c.out && shape.writesStdout) ? shape.stdoutFailure
                                                            : nullptr;
      if (failure == nullptr) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(result(r) == expected) << "output differs from a normal run";
        EXPECT_FALSE(has(r.out, "~~ quib")) << "log lines in the output";
        if (!c.err) {
          EXPECT_TRUE(has(r.err, "Done | Time ")) << r.err;
        }
      } else {
        EXPECT_EQ(r.exitCode, 2);
        if (!c.err) {
          EXPECT_TRUE(hasInOrder(r.err, {error(failure), error(shape.closing)})) << r.err;
        }
        // A failed run leaves no output file behind.
        if (shape.outFile) {
          EXPECT_FALSE(dir.exists(shape.outFile));
        }
      }
    }
  }
}

}  // namespace
