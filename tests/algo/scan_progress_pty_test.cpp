// The progress line as a terminal sees it: the probe program runs with its
// standard error on a pseudo-terminal, on a pipe, and quiet.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// All the probe writes to its terminal (raw mode: no line-end translation).
std::string runOnPty(const char* arg) {
  struct termios raw {};
  cfmakeraw(&raw);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
  if (pid == 0) {
    execl(QUIB_PROGRESS_PROBE, QUIB_PROGRESS_PROBE, arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the probe has closed the terminal
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

std::string runOnPipe() {
  std::string out;
  FILE* p = popen(QUIB_PROGRESS_PROBE " 2>&1", "r");
  if (p == nullptr) return "popen failed";
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(ScanProgressPty, LineOnATerminalErasedBeforeTheLogAndAtTheEnd) {
  const std::string out = runOnPty("");
  const size_t logLine = out.find("~~ probe | halfway\n");
  ASSERT_NE(logLine, std::string::npos) << out;
  const size_t firstDraw = out.find("\rscan-chaos seed 1/1 | ");
  ASSERT_LT(firstDraw, logLine) << out;
  // Right before the log line: carriage return, blanks, carriage return.
  ASSERT_GE(logLine, 2u);
  EXPECT_EQ(out[logLine - 1], '\r');
  const size_t blankStart = out.rfind('\r', logLine - 2);
  ASSERT_NE(blankStart, std::string::npos);
  EXPECT_EQ(out.substr(blankStart + 1, logLine - 2 - blankStart),
            std::string(logLine - 2 - blankStart, ' '));
  // Drawn again after the log line, and erased at the end.
  EXPECT_NE(out.find("\rscan-chaos seed 1/1 | ", logLine), std::string::npos) << out;
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.substr(out.size() - 2), " \r") << out;
}

TEST(ScanProgressPty, NothingOnAPipe) { EXPECT_EQ(runOnPipe(), "~~ probe | halfway\n"); }

TEST(ScanProgressPty, NothingWhenQuiet) { EXPECT_EQ(runOnPty("quiet"), ""); }

}  // namespace
