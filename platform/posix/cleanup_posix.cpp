// POSIX side of the output file guard and the line wipe. The handler may only
// use async-signal-safe calls: write, fstat, lstat, ftruncate, unlink, close,
// nanosleep, sigaction and raise, and lock-free atomics.
#include "platform/cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

namespace {

constexpr int kGuardSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kPathRoom = PATH_MAX;
constexpr int kMaxWipe = 256;

// The recorded file: its name with every link resolved, its identity and a
// descriptor of the guard's own on it (the run's may be closed by then).
// gArmed is set only after these are complete and cleared before they
// change, so the handler never sees half.
char gPath[kPathRoom];
dev_t gDev = 0;
ino_t gIno = 0;
int gFd = -1;
volatile sig_atomic_t gArmed = 0;
bool gHandlersInstalled = false;
std::atomic<int> gWipeWidth{0};
static_assert(std::atomic<int>::is_always_lock_free, "read by the signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "set by the signal handler");

// Writes to the output under way, the calling thread's own among them, and
// whether a signal is ending the process. Begin counts before it looks at
// gEnding, the handler sets gEnding before it looks at the count: one of
// them always sees the other.
std::atomic<int> gWrites{0};
std::atomic<bool> gEnding{false};
thread_local int tWriting = 0;
// Bound of the wait, in milliseconds: a write that hangs (a stalled network
// file system) must not keep the process from ending.
constexpr int kWaitWritesMs = 5000;

// A write of the thread the handler runs on is not under way: the handler
// interrupted it between two calls.
void waitForWrites() {
  gEnding.store(true);
  for (int ms = 0; ms < kWaitWritesMs && gWrites.load() - tWriting > 0; ++ms) {
    const timespec step{0, 1000000};
    nanosleep(&step, nullptr);
  }
}

// Emptied through the descriptor first, which reaches the file whatever
// names it has. The name is removed only when it is the file's one name and
// no link: another file put there since (by a rename, say) is not ours to
// delete, and removing one name of several would keep the data.
bool removeRecorded() {
  bool gone = ftruncate(gFd, 0) == 0;
  struct stat st {};
  if (fstat(gFd, &st) == 0 && st.st_nlink == 1) {
    struct stat at {};
    if (lstat(gPath, &at) == 0 && at.st_dev == gDev && at.st_ino == gIno && S_ISREG(at.st_mode))
      gone = unlink(gPath) == 0 || gone;
  }
  close(gFd);
  gFd = -1;
  return gone;
}

void forget() {
  gArmed = 0;
  if (gFd >= 0) close(gFd);
  gFd = -1;
}

void wipeLine() {
  const int width = gWipeWidth.load();
  if (width <= 0) return;
  char text[kMaxWipe + 2];
  const int n = width < kMaxWipe ? width : kMaxWipe;
  text[0] = '\r';
  memset(text + 1, ' ', static_cast<size_t>(n));
  text[n + 1] = '\r';
  const ssize_t ignored = write(2, text, static_cast<size_t>(n + 2));
  (void)ignored;
}

void onSignal(int sig) {
  wipeLine();
  if (gArmed) {
    gArmed = 0;
    waitForWrites();
    removeRecorded();
  }
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // Delivered once this handler returns and the signal is unblocked.
  raise(sig);
}

bool installHandlers() {
  if (gHandlersInstalled) return true;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kGuardSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kGuardSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) return false;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    if (sigaction(sig, &sa, nullptr) != 0) return false;
  }
  gHandlersInstalled = true;
  return true;
}

}  // namespace

bool fsOutFileGuardArm(const char* path, int fd) {
  forget();
  struct stat st {};
  if (path == nullptr || path[0] == 0 || fd < 0 || fstat(fd, &st) != 0) return false;
  // Resolved now: the handler cannot, and removing a symbolic link would
  // leave the data in its target.
  if (realpath(path, gPath) == nullptr) return false;
  gDev = st.st_dev;
  gIno = st.st_ino;
  gFd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (gFd < 0 || !installHandlers()) {
    forget();
    return false;
  }
  gArmed = 1;
  return true;
}

bool fsOutFileGuardRemove() {
  if (!gArmed) return true;
  gArmed = 0;
  return removeRecorded();
}

void fsOutFileGuardDisarm() { forget(); }

void fsSignalWipeLineSet(int width) {
  if (width > 0 && !installHandlers()) return;
  gWipeWidth.store(width > 0 ? width : 0);
}

bool fsOutFileWriteBegin() {
  gWrites.fetch_add(1);
  tWriting = 1;
  if (!gEnding.load()) return true;
  fsOutFileWriteEnd();
  return false;
}

void fsOutFileWriteEnd() {
  tWriting = 0;
  gWrites.fetch_sub(1);
}
