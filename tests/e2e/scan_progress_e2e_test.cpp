// The scan-chaos progress line of the real program: standard error on a
// pseudo-terminal shows it and erases it before the log lines; the table on
// standard output is the same as in a run without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/run_quib.h"

namespace {

struct PtyRun {
  int exitCode = -1;
  int signal = 0;   // the signal that ended the program, or 0
  std::string out;  // standard output (a file)
  std::string err;  // all that reached the terminal
};

// Runs quib with standard error (and standard input) on a pseudo-terminal in
// raw mode and standard output into outPath. With sendOnDraw, that signal is
// sent once the progress line has been drawn.
PtyRun runWithTerminal(const std::vector<std::string>& args, const std::string& outPath, int sendOnDraw = 0) {
  PtyRun r;
  struct termios raw {};
  cfmakeraw(&raw);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
  if (pid == 0) {
    const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(e2e::quibExe()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(e2e::quibExe(), argv.data());
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) r.err.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the program has ended
    if (sendOnDraw != 0 && r.err.find("\rscan-chaos seed") != std::string::npos) {
      kill(pid, sendOnDraw);
      sendOnDraw = 0;
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

// The table without the elapsed time of its closing line.
std::string withoutTime(const std::string& table) {
  std::string s = table;
  const size_t at = s.find(" ok count | time ");
  if (at != std::string::npos) s.erase(at, s.find('\n', at) - at);
  return s;
}

class ScanProgressE2E : public testing::Test {
protected:
  void SetUp() override {
    std::mt19937 rng(7);
    std::string text;
    for (int i = 0; i < 4000; ++i) {
      for (unsigned k = 0, n = 4 + rng() % 12; k < n; ++k) text += static_cast<char>('a' + rng() % 26);
      text += '\n';
    }
    ASSERT_TRUE(dir_.write("lines.txt", text));
    // The line is first drawn after a quarter of a second: the interval is
    // sized from a timed run so that the scan lasts about two seconds in any
    // build (sanitizer builds are many times slower). The timed run is long
    // enough that the start of the process does not dominate it, and the
    // margin absorbs a machine that is busier while timing than after.
    const auto t0 = std::chrono::steady_clock::now();
    const e2e::RunResult r = e2e::runQuib(opts({"-c", "1000", "-c", "9191"}));
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const double values = 8192.0 * 2.0 / (sec > 1e-3 ? sec : 1e-3);
    end_ = std::to_string(1000 + static_cast<long>(values < 1024 ? 1024 : values > 2e6 ? 2e6 : values));
  }

  e2e::RunOptions opts(std::vector<std::string> extra) const {
    e2e::RunOptions o;
    o.args = {"--sc", "-s", "0", "-i", dir_.file("lines.txt")};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    return o;
  }

  e2e::TempDir dir_;
  std::string end_;
};

TEST_F(ScanProgressE2E, ShownOnATerminalAndErasedBeforeTheLog) {
  const std::vector<std::string> args = {"--sc", "-s", "0", "-i", dir_.file("lines.txt"),
                                         "-c", "1000", "-c", end_};
  const PtyRun t = runWithTerminal(args, dir_.file("out.txt"));
  ASSERT_EQ(t.exitCode, 0) << t.err;
  const size_t draw = t.err.find("\rscan-chaos seed 1/1 | ");
  ASSERT_NE(draw, std::string::npos) << t.err;
  // The run summary (an empty log line, then the summary line) comes after
  // the line was wiped: carriage return, blanks, carriage return; nothing of
  // the progress line follows it.
  const size_t summary = t.err.find("\n~~ quib | Done | Time ");
  ASSERT_NE(summary, std::string::npos) << t.err;
  ASSERT_GT(summary, draw);
  ASSERT_GE(summary, 2u);
  EXPECT_EQ(t.err[summary - 1], '\r');
  const size_t wipe = t.err.rfind('\r', summary - 2);
  ASSERT_NE(wipe, std::string::npos);
  EXPECT_EQ(t.err.substr(wipe + 1, summary - 2 - wipe), std::string(summary - 2 - wipe, ' '));
  EXPECT_EQ(t.err.find("scan-chaos seed", summary), std::string::npos) << t.err;

  // The table is the one of a run without a terminal.
  const e2e::RunResult plain = e2e::runQuib(opts({"-c", "1000", "-c", end_}));
  ASSERT_EQ(plain.exitCode, 0);
  EXPECT_EQ(withoutTime(dir_.read("out.txt")), withoutTime(plain.out));
}

// A signal that ends the run wipes the line first, so the shell's next
// output starts on a clean line; the run still ends by the signal.
TEST_F(ScanProgressE2E, WipedWhenASignalEndsTheRun) {
  const std::vector<std::string> args = {"--sc", "-s", "0", "-i", dir_.file("lines.txt"),
                                         "-c", "1000", "-c", end_};
  const PtyRun t = runWithTerminal(args, dir_.file("out.txt"), SIGTERM);
  EXPECT_EQ(t.signal, SIGTERM) << t.err;
  const size_t draw = t.err.rfind("\rscan-chaos seed 1/1 | ");
  ASSERT_NE(draw, std::string::npos) << t.err;
  // The last draw, then carriage return, blanks over all of it, carriage
  // return, and nothing after.
  ASSERT_GE(t.err.size(), 2u);
  EXPECT_EQ(t.err.back(), '\r');
  const size_t wipe = t.err.rfind('\r', t.err.size() - 2);
  ASSERT_GT(wipe, draw) << t.err;
  const size_t blanks = t.err.size() - 2 - wipe;
  EXPECT_EQ(t.err.substr(wipe + 1, blanks), std::string(blanks, ' '));
  EXPECT_GE(blanks, wipe - draw - 1);
}

TEST_F(ScanProgressE2E, NothingOnATerminalWhenQuiet) {
  const std::vector<std::string> args = {"--sc", "-q", "-s", "0", "-i", dir_.file("lines.txt"),
                                         "-c", "1000", "-c", end_};
  const PtyRun t = runWithTerminal(args, dir_.file("out.txt"));
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_EQ(t.err, "");
}

}  // namespace
