// POSIX (Linux) side of the start-up services.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/strutil.h"
#include "platform/os.h"
#include "platform/path.h"
#include "platform/startup.h"

namespace {

int g_stdFdSaved[3] = {-1, -1, -1};
char g_stdoutBuf[512];
char g_stderrBuf[512];

// The text must not hide bytes behind a zero: the system would see a shorter name.
bool isWholeCstr(const CxStr1p& p) {
  return !p.isEmpty() && static_cast<long long>(strlen(p.cstr())) == p.len();
}

// Resolves links in every component; realpath gives up on link cycles (ELOOP)
// and on results beyond PATH_MAX, so it always ends.
bool isExeFile(const CxStr1p& p) {
  if (!isWholeCstr(p)) return false;
  char* real = realpath(p.cstr(), nullptr);
  if (real == nullptr) return false;
  struct stat st;
  const bool ok = stat(real, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
  free(real);
  return ok;
}

// "./x", ".//x" and "././x" name x in the same directory.
void delLeadingDotSlash(CxStr1p& p) {
  while (p.len() >= 2 && p.data[0] == '.' && p.data[1] == '/') {
    long long n = 2;
    while (n < p.len() && p.data[n] == '/') ++n;
    p.delSpan(0, n);
  }
}

CxStr1p exeIfFile(const CxStr1p& p) { return isExeFile(p) ? p : CxStr1p(); }

// argv[0] as the process was started, read from /proc so that no argument
// needs to be passed around; false when it is missing or too long.
bool readArgv0Set(CxStr1p& out) {
  out.setCstr("");
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[kOsPathArea];
  long long got = 0;
  while (got < kOsPathArea) {
    ssize_t n = read(fd, buf + got, static_cast<size_t>(kOsPathArea - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
    if (memchr(buf, 0, static_cast<size_t>(got)) != nullptr) break;
  }
  close(fd);
  const void* end = memchr(buf, 0, static_cast<size_t>(got));
  if (end == nullptr) return false;  // no end of the first word within the limit
  return out.setCstr(buf, static_cast<const char*>(end) - buf) && !out.isEmpty();
}

bool readSelfExeSet(CxStr1p& out) {
  out.setCstr("");
  char buf[kOsPathArea];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return false;  // full buffer: maybe cut
  return out.setCstr(buf, n) && !out.isEmpty();
}

// A found name is trusted only when it is the running file itself: argv[0] is
// chosen by the starting process and may name some other program in PATH.
bool isSelfExe(const CxStr1p& p) {
  struct stat self, st;
  if (stat("/proc/self/exe", &self) != 0) return true;  // nothing to compare with
  return stat(p.cstr(), &st) == 0 && st.st_dev == self.st_dev && st.st_ino == self.st_ino;
}

}  // namespace

bool osCwdSet(CxStr1p& out) {
  char buf[kOsPathArea];
  if (getcwd(buf, sizeof buf) == nullptr) {
    out.setCstr("");
    return false;
  }
  return out.setCstr(buf) && !out.isEmpty();
}

CxStr1p fsFindExeInPathAndDir(const CxStr1p& name, const CxStr1p& dir) {
  // No ".exe" suffix here: the name is searched as it is written.
  if (!isWholeCstr(name)) return CxStr1p();
  CxStr1p cand(name);
  if (cand.data[0] == '/') return exeIfFile(cand);

  CxStr1p joined;
  if (cand.hasVal('/')) {
    // The system takes a name with a directory from the working directory, never from PATH.
    delLeadingDotSlash(cand);
    pathJoinSet(joined, dir, cand);
    return exeIfFile(joined);
  }

  // PATH directories in order (empty entries skipped), then dir. dir is tried on
  // its own, not appended to the list, since ':' is a valid byte in its name.
  CxStr1p list(getenv("PATH"));
  CxStr1p tok;
  long long pos = 0;
  while (strToken(tok, pos, list, CxStr1p(":"), nullptr)) {
    pathJoinSet(joined, tok, cand);
    if (isExeFile(joined)) return joined;
  }
  if (dir.isEmpty()) return CxStr1p();
  pathJoinSet(joined, dir, cand);
  return exeIfFile(joined);
}

bool osExePathFindSet(CxStr1p& out, const CxStr1p& origCwd) {
  CxStr1p word;
  if (readArgv0Set(word)) {
    CxStr1p found = fsFindExeInPathAndDir(word, origCwd);
    // A relative PATH entry gives a relative hit; it was resolved from the
    // working directory, which at start-up is the original one.
    if (!found.isEmpty() && found.data[0] != '/' && !origCwd.isEmpty()) {
      delLeadingDotSlash(found);
      pathJoinSet(found, origCwd, found);
    }
    if (!found.isEmpty() && found.data[0] == '/' && isSelfExe(found)) return out.setMove(static_cast<CxStr1p&&>(found));
  }
  return readSelfExeSet(out);
}

bool fsInitStdFdHold() {
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (fcntl(i, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every lower one is open by now.
    // Standard input may only be written, standard output and error only read.
    const int fd = open("/dev/null", (i == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (fd == i) continue;
    if (fd >= 0) close(fd);
    ok = false;
  }
  return ok;
}

bool fsInitStdFdSave() {
  if (g_stdFdSaved[2] > 0) return true;
  // Copies numbered above 2 cannot take the place of a closed standard descriptor.
  for (int i = 0; i < 3; ++i)
    if (g_stdFdSaved[i] < 0) g_stdFdSaved[i] = fcntl(i, F_DUPFD_CLOEXEC, 3);
  return true;
}

int fsStdFdSaved(int i) { return (i >= 0 && i < 3) ? g_stdFdSaved[i] : -1; }

bool fsInitStd012Binary() {
  fflush(stdout);
  fflush(stderr);
  return true;  // no text mode on POSIX: bytes pass unchanged already
}

bool fsInitStd12BufferedLine() {
  fflush(stdout);
  fflush(stderr);
  const bool okOut = setvbuf(stdout, g_stdoutBuf, _IOLBF, sizeof g_stdoutBuf) == 0;
  const bool okErr = setvbuf(stderr, g_stderrBuf, _IOLBF, sizeof g_stderrBuf) == 0;
  return okOut && okErr;
}

bool fsInitSigPipeIgnore() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGPIPE, &sa, nullptr) == 0;
}
