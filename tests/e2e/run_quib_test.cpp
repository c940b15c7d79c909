// The harness itself: large input and output both ways without a deadlock,
// exit codes, working directory, and the text patterns.
#include "tests/e2e/run_quib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunProgram, MovesLargeDataBothWaysAndKeepsZeroBytes) {
  std::string data;
  // Byte i*7 runs through all 256 values, zero included, and 1 MiB is far more than a pipe buffer
  // holds, so cat blocks unless the runner reads output while still writing input.
  for (int i = 0; i < (1 << 20); ++i) data.push_back(static_cast<char>(i * 7));
  e2e::RunOptions o;
  o.stdinBytes = data;
  const e2e::RunResult r = e2e::runProgram("/bin/cat", o);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  // Compared with == so a failure does not print a megabyte of bytes.
  EXPECT_TRUE(r.out == data);
  EXPECT_EQ(r.err, "");
}

TEST(RunProgram, ExitCodeStderrAndWorkingDirectory) {
  e2e::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  e2e::RunOptions o;
  // Reading made back from dir shows the working directory was applied; pwd only makes stdout
  // non-empty.
  o.args = {"-c", "pwd; echo oops >&2; printf x > made; exit 3"};
  o.cwd = dir.path();
  const e2e::RunResult r = e2e::runProgram("/bin/sh", o);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, "oops\n");
  EXPECT_EQ(dir.read("made"), "x");
  EXPECT_FALSE(r.out.empty());
}

TEST(RunProgram, StdinModes) {
  e2e::RunOptions o;
  o.args = {"-c", "cat; echo rc=$?"};
  o.stdinMode = e2e::StdinMode::DevNull;
  // With /dev/null cat sees end of input at once and exits 0; with stdin closed its read fails and
  // it exits 1.
  EXPECT_EQ(e2e::runProgram("/bin/sh", o).out, "rc=0\n");
  o.stdinMode = e2e::StdinMode::Closed;
  EXPECT_EQ(e2e::runProgram("/bin/sh", o).out, "rc=1\n");
}

TEST(RunProgram, SignalAndMissingProgram) {
  e2e::RunOptions o;
  o.args = {"-c", "kill -9 $$"};
  const e2e::RunResult killed = e2e::runProgram("/bin/sh", o);
  // A killed child reports its signal and exitCode -1; a program that cannot start gives 127.
  EXPECT_EQ(killed.signal, 9);
  EXPECT_EQ(killed.exitCode, -1);
  EXPECT_EQ(e2e::runProgram("/nonexistent/prog", {}).exitCode, 127);
}

// {TIME} needs three decimals plus "sec", optionally followed by a breakdown; {ANY} may be empty
// and spans newlines; the whole text must match; all other characters are literal.
TEST(MatchText, Table) {
  struct {
    const char* pattern;
    const char* text;
    bool match;
  } const cases[] = {
      {"a.b", "a.b", true},
      {"a.b", "axb", false},
      {"Time {TIME} |", "Time 0.012 sec |", true},
      {"Time {TIME} |", "Time 75.123 sec == 01 m 15.123 s |", true},
      {"Time {TIME}\n", "Time 90000.000 sec == 1 d 01 h 00 m 00.000 s\n", true},
      {"Time {TIME}", "Time 0.01 sec", false},
      {"Time {TIME}", "Time sec", false},
      {"x{ANY}y", "x\n\nzy", true},
      {"x{ANY}", "x", true},
      {"{ANY}b{ANY}", "abc", true},
      {"{ANY}b", "abc", false},
      {"(a)[b]*", "(a)[b]*", true},
  };
  for (const auto& c : cases) EXPECT_EQ(e2e::matchText(c.pattern, c.text), c.match) << c.pattern;
}

}  // namespace
