// POSIX side of the output file guard. The handler may only use
// async-signal-safe calls: stat, unlink, sigaction and raise.
#include "platform/cleanup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

constexpr int kGuardSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kPathRoom = 4096;

// The recorded file. gArmed is set only after the path and identity are
// complete and cleared before they change, so the handler never sees half.
char gPath[kPathRoom];
dev_t gDev = 0;
ino_t gIno = 0;
volatile sig_atomic_t gArmed = 0;
bool gHandlersInstalled = false;

// Removes the recorded file when the path still leads to it: another file put
// there since (by a rename, say) is not ours to delete.
bool removeRecorded() {
  struct stat st {};
  if (stat(gPath, &st) != 0) return true;
  if (st.st_dev != gDev || st.st_ino != gIno) return true;
  return unlink(gPath) == 0;
}

void onSignal(int sig) {
  if (gArmed) {
    gArmed = 0;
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
  gArmed = 0;
  struct stat st {};
  if (path == nullptr || fd < 0 || fstat(fd, &st) != 0) return false;
  const size_t n = strlen(path);
  if (n == 0 || n >= kPathRoom) return false;
  memcpy(gPath, path, n + 1);
  gDev = st.st_dev;
  gIno = st.st_ino;
  if (!installHandlers()) return false;
  gArmed = 1;
  return true;
}

bool fsOutFileGuardRemove() {
  if (!gArmed) return true;
  gArmed = 0;
  return removeRecorded();
}

void fsOutFileGuardDisarm() { gArmed = 0; }
