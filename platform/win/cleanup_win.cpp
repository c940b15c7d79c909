// Windows side of the output file guard. There are no SIGHUP or SIGTERM
// signals from outside: Ctrl-C, Ctrl-Break and closing the console arrive at
// a console control handler, which the system runs on a thread of its own
// while the main thread goes on. An open file cannot be deleted there, and
// the runtime opens files without letting others delete them, so the
// descriptor is closed first.
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstring>

#include "core/utf16.h"
#include "platform/cleanup.h"
#include "platform/win/cleanup_win.h"
#include "platform/win/file_id_win.h"

namespace {

// The recorded file. Every step holds gLock, so the handler thread and the
// main thread never work on it at once, and the main thread cannot finish the
// run while the handler removes the file.
SRWLOCK gLock = SRWLOCK_INIT;
// The name in the system's units, made when the guard is armed: the handler
// thread must not allocate. A name reaches the system in at most 32767 units.
wchar_t gPath[32768];
FileId_OnWin gId;
int gFd = -1;
bool gArmed = false;
bool gHandlerInstalled = false;
constexpr int kMaxWipe = 256;
volatile long gWipeWidth = 0;

// Writes to the output under way on the run's threads, and whether a console
// event is ending the process. Begin counts before it looks at gEnding, the
// handler sets gEnding before it looks at the count: one of them always sees
// the other. The handler's thread never writes.
std::atomic<int> gWrites{0};
std::atomic<bool> gEnding{false};
// Bound of the wait, in milliseconds: a write that hangs must not keep the
// process from ending.
constexpr int kWaitWritesMs = 5000;

void waitForWrites() {
  gEnding.store(true);
  for (int ms = 0; ms < kWaitWritesMs && gWrites.load() > 0; ++ms) Sleep(1);
}

class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&gLock); }
  ~Locked() { ReleaseSRWLockExclusive(&gLock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Closes the recorded descriptor when it still leads to the recorded file,
// then opens the file by its path and, when it is still the recorded one,
// empties it, so that every name of it (another hard link, a link to it)
// leads to no data, and deletes it when that is its only name. Identity,
// emptying and removal go through one handle, so nothing can be swapped in
// between; the name opened with links followed is the file itself, so a link
// the user made stays.
bool removeRecorded() {
  FileId_OnWin now;
  if (fileIdOfFd_OnWin(gFd, now) && now.isSameFile(gId)) _close(gFd);
  HANDLE h = CreateFileW(gPath, DELETE | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (ok && info.dwVolumeSerialNumber == gId.volume && index == gId.index) {
    FILE_END_OF_FILE_INFO empty{};
    ok = SetFileInformationByHandle(h, FileEndOfFileInfo, &empty, sizeof empty) != 0;
    if (info.nNumberOfLinks == 1 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      FILE_DISPOSITION_INFO gone{};
      gone.DeleteFile = TRUE;
      ok = SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0 || ok;
    }
  }
  CloseHandle(h);  // the file goes with its last handle
  return ok;
}

// Wipes the line drawn in place on standard error, if one is shown.
void wipeLine() {
  const long width = gWipeWidth;
  if (width <= 0) return;
  char text[kMaxWipe + 2];
  const int n = width < kMaxWipe ? static_cast<int>(width) : kMaxWipe;
  text[0] = '\r';
  memset(text + 1, ' ', static_cast<size_t>(n));
  text[n + 1] = '\r';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(n + 2), &written, nullptr);
}

// Caller holds gLock. True when nothing was recorded or the file is gone.
bool takeAndRemove() {
  if (!gArmed) return true;
  gArmed = false;
  return removeRecorded();
}

bool isEndingEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return true;
    default:
      return false;
  }
}

// Ends the process itself, with the lock still held: left to the system's
// handler, the main thread could report success first (and under Wine the
// system's handler exits with 0). Terminating skips the
// runtime's clean-up, which could wait for a lock of a stopped thread.
BOOL WINAPI onCtrl(DWORD event) {
  if (!isEndingEvent(event)) return FALSE;
  wipeLine();
  waitForWrites();
  AcquireSRWLockExclusive(&gLock);
  takeAndRemove();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

// Caller holds gLock.
bool installHandler() {
  // A process started with Ctrl-C ignored is not sent it: it stays ignored.
  if (!gHandlerInstalled && !SetConsoleCtrlHandler(onCtrl, TRUE)) return false;
  gHandlerInstalled = true;
  return true;
}

}  // namespace

void outFileGuardOnCtrl_OnWin(unsigned long event) {
  if (!isEndingEvent(event)) return;
  Locked lock;
  takeAndRemove();
}

bool fsOutFileGuardArm(const char* path, int fd) {
  Locked lock;
  gArmed = false;
  FileId_OnWin id;
  if (path == nullptr || !fileIdOfFd_OnWin(fd, id)) return false;
  const Utf16Name<wchar_t> name(path);
  const long long n = name.count();
  if (n == 0 || n >= static_cast<long long>(sizeof gPath / sizeof gPath[0])) return false;
  memcpy(gPath, name.cstr(), static_cast<size_t>(n + 1) * sizeof gPath[0]);
  gId = id;
  gFd = fd;
  if (!installHandler()) return false;
  gArmed = true;
  return true;
}

bool fsOutFileGuardRemove() {
  Locked lock;
  return takeAndRemove();
}

void fsOutFileGuardDisarm() {
  Locked lock;
  gArmed = false;
}

void fsSignalWipeLineSet(int width) {
  if (width > 0) {
    Locked lock;
    if (!installHandler()) return;
  }
  InterlockedExchange(&gWipeWidth, width > 0 ? width : 0);
}

bool fsOutFileWriteBegin() {
  gWrites.fetch_add(1);
  if (!gEnding.load()) return true;
  gWrites.fetch_sub(1);
  return false;
}

void fsOutFileWriteEnd() { gWrites.fetch_sub(1); }
