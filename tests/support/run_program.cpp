/*
 * Starts a program in a forked child whose standard streams, working directory and signal
 * dispositions come from RunOptions, then has the parent feed standard input and drain both
 * outputs in one poll loop until every pipe is closed, the deadline passes or, while a signal is
 * still to be sent, the child ends. The child ends with code 126 when its own set-up fails and 127
 * when execve fails, both seen through RunResult::exitCode. matchText compares output with a
 * literal pattern holding {ANY} and {TIME} by backtracking. TempDir wraps an mkdtemp directory
 * whose files are addressed by name through file().
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

// The parent's environment, copied into the child's envp ahead of the extra RunOptions::env
// entries.
extern char** environ;

namespace testsupport {

namespace {

// Resetting to -1 makes repeated calls harmless and lets the loop's fd >= 0 checks treat the
// descriptor as gone.
void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Monotonic, so a change of the wall clock cannot move the deadline; 2 s and 500000000 ns give
// 2500.
long long nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void childExec(const RunOptions& o, const char* exe, char* const* argv,
                            char* const* envp, int inRead, int outWrite, int errWrite) {
  // The harness ignores SIGPIPE for itself; the program starts with the default.
  signal(SIGPIPE, SIG_DFL);
  // Signals the tests send must reach the program with their default action,
  // even when the test runner was started with them ignored or blocked.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  // The signal mask survives fork and execve, so an empty mask unblocks whatever the runner had
  // blocked.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // rmdir runs after chdir, so the program starts inside a directory that no longer exists.
  if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
  if (o.removeCwd && rmdir(o.cwd.c_str()) != 0) _exit(126);

  switch (o.stdinMode) {
    case StdinMode::Bytes:
      if (dup2(inRead, 0) < 0) _exit(126);
      break;
    case StdinMode::DevNull: {
      // If descriptor 0 was free, open returns 0 and dup2 is a no-op, so that descriptor must not
      // be closed.
      const int fd = open("/dev/null", O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
      if (fd != 0) close(fd);
      break;
    }
    case StdinMode::Closed:
      close(0);
      break;
    case StdinMode::File: {
      const int fd = open(o.stdinPath.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
      if (fd != 0) close(fd);
      break;
    }
  }
  switch (o.stdoutMode) {
    case StdoutMode::Capture:
    case StdoutMode::BrokenPipe:
      // For BrokenPipe the read end was closed before fork, so this write end has no reader.
      if (dup2(outWrite, 1) < 0) _exit(126);
      break;
    case StdoutMode::File: {
      const int fd = open(o.stdoutPath.c_str(),
                          O_WRONLY | O_CREAT | (o.stdoutAppend ? O_APPEND : O_TRUNC), 0666);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
      if (fd != 1) close(fd);
      break;
    }
    case StdoutMode::Closed:
      close(1);
      break;
  }
  if (o.stderrClosed)
    close(2);
  else if (dup2(errWrite, 2) < 0)
    _exit(126);
  // The pipes carry O_CLOEXEC, so every unused end closes at exec; the dup2 copies lose the flag
  // and stay open.
  execve(exe, argv, envp);
  _exit(127);
}

// True while the child has not ended; it is not reaped here.
bool childRunning(pid_t pid) {
  // WNOWAIT leaves the child unreaped for the final waitpid; si_pid stays 0 while no child has
  // ended.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

}  // namespace

RunResult runProgram(const std::string& exe, const RunOptions& o) {
  // A program that exits before reading its input must not kill the harness.
  signal(SIGPIPE, SIG_IGN);
  RunResult r;

  // argv and envp point into these strings, so they must outlive fork.
  std::vector<std::string> argStore;
  argStore.push_back(exe);
  argStore.insert(argStore.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
  envStore.insert(envStore.end(), o.env.begin(), o.env.end());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  // Any failed pipe2 closes every descriptor opened so far; started stays false.
  if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
      pipe2(errPipe, O_CLOEXEC) != 0) {
    for (int* p : {inPipe, outPipe, errPipe}) {
      closeFd(p[0]);
      closeFd(p[1]);
    }
    return r;
  }
  if (o.stdoutMode == StdoutMode::BrokenPipe) closeFd(outPipe[0]);

  const pid_t pid = fork();
  if (pid == 0) childExec(o, exe.c_str(), argv.data(), envp.data(), inPipe[0], outPipe[1], errPipe[1]);
  // The parent must close the child's ends, or the output pipes would never reach end of file.
  closeFd(inPipe[0]);
  closeFd(outPipe[1]);
  closeFd(errPipe[1]);
  if (pid < 0) {
    closeFd(inPipe[1]);
    closeFd(outPipe[0]);
    closeFd(errPipe[0]);
    return r;
  }
  r.started = true;

  int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
  // With nothing to feed, closing the write end at once gives the child end of file on its first
  // read.
  if (o.stdinMode != StdinMode::Bytes || o.stdinBytes.empty()) closeFd(inFd);
  if (o.stdoutMode != StdoutMode::Capture) closeFd(outFd);
  // Non-blocking, so a write larger than the pipe's free room returns a partial count instead of
  // stalling the loop.
  if (inFd >= 0) fcntl(inFd, F_SETFL, fcntl(inFd, F_GETFL) | O_NONBLOCK);
  size_t inDone = 0;
  const long long deadline = nowMs() + o.timeoutSec * 1000LL;

  // Feed stdin and drain both outputs together, so that no pipe fills up
  // while the other side waits. With a signal to send, the file is watched
  // every few milliseconds until then.
  const bool watch = !o.signalOnFile.empty() && o.signalNumber != 0;
  auto sendSignalWhenDue = [&] {
    if (!watch || r.signalSent) return;
    struct stat st {};
    if (stat(o.signalOnFile.c_str(), &st) == 0 && st.st_size >= o.signalAfterBytes) {
      kill(pid, o.signalNumber);
      r.signalSent = true;
    }
  };
  // Once all pipes are closed, the loop goes on only while a pending signal waits for a child that
  // still runs.
  while (inFd >= 0 || outFd >= 0 || errFd >= 0 || (watch && !r.signalSent && childRunning(pid))) {
    sendSignalWhenDue();
    pollfd fds[3];
    int n = 0;
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    const long long left = deadline - nowMs();
    // The killed child is reaped below, leaving exitCode -1 and signal set to SIGKILL.
    if (left <= 0) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // Five-millisecond slices keep the file size checked often while the signal is pending.
    const int slice = watch && !r.signalSent ? 5 : 1000;
    const int rc = poll(fds, n, static_cast<int>(left > slice ? slice : left));
    if (rc < 0 && errno != EINTR) break;
    for (int i = 0; i < n && rc > 0; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = write(inFd, o.stdinBytes.data() + inDone, o.stdinBytes.size() - inDone);
        if (w > 0) inDone += static_cast<size_t>(w);
        // EPIPE or another hard error ends feeding just as writing the last byte does.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || inDone == o.stdinBytes.size())
          closeFd(inFd);
      } else {
        char buf[4096];
        const ssize_t got = read(fds[i].fd, buf, sizeof buf);
        if (got > 0) {
          (fds[i].fd == outFd ? r.out : r.err).append(buf, static_cast<size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          // End of file or a hard error retires that output; EAGAIN and EINTR keep it for the next
          // poll.
          closeFd(fds[i].fd == outFd ? outFd : errFd);
        }
      }
    }
  }
  closeFd(inFd);
  closeFd(outFd);
  closeFd(errFd);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

namespace {

// Length of the elapsed-time text at the start of `s`, or -1.
long long timeTextLen(const char* b, const char* e) {
  static const std::regex kTime(
      R"(-?[0-9]+\.[0-9]{3} sec( == -?([0-9]+ d )?([0-9]{2} h )?([0-9]{2} m )?[0-9]{2}\.[0-9]{3} s)?)");
  std::cmatch m;
  if (!std::regex_search(b, e, m, kTime, std::regex_constants::match_continuous)) return -1;
  return m.length(0);
}

bool matchFrom(const std::string& pat, size_t pi, const std::string& act, size_t ai) {
  while (pi < pat.size()) {
    if (pat.compare(pi, 5, "{ANY}") == 0) {
      // Tries every split, starting with all the remaining text, so {ANY} takes as much as it can;
      // k counts down from act.size() to ai.
      for (size_t k = act.size() + 1; k-- > ai;)
        if (matchFrom(pat, pi + 5, act, k)) return true;
      return false;
    }
    // {TIME} consumes exactly the regex's match with no shorter retry: for "0.012 sec\n" against
    // "{TIME}\n", n is 9 and the newline then matches.
    if (pat.compare(pi, 6, "{TIME}") == 0) {
      const long long n = timeTextLen(act.data() + ai, act.data() + act.size());
      if (n < 0) return false;
      ai += static_cast<size_t>(n);
      pi += 6;
      continue;
    }
    if (ai >= act.size() || act[ai] != pat[pi]) return false;
    ++ai;
    ++pi;
  }
  // A whole-text match: text left in actual after the pattern fails.
  return ai == act.size();
}

}  // namespace

bool matchText(const std::string& pattern, const std::string& actual) {
  return matchFrom(pattern, 0, actual, 0);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the trailing XXXXXX in tmpl's buffer; on failure path_ stays empty.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quib-e2e-XXXXXX";
  if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
}

TempDir::~TempDir() {
  // An empty path_ means creation failed, so nothing is removed.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(file(name), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream f(file(name), std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened inserts no bytes, giving an empty string.
  s << f.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const {
  struct stat st {};
  // True for a directory as well as a file.
  return stat(file(name).c_str(), &st) == 0;
}

}  // namespace testsupport
