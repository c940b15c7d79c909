// Windows side of the output file guard. There are no SIGHUP or SIGTERM
// signals from outside: Ctrl-C, Ctrl-Break and closing the console arrive at
// a console control handler, which the system runs on a thread of its own.
// An open file cannot be deleted there, and the runtime opens files without
// letting others delete them, so the descriptor is closed first.
#include <io.h>
#include <windows.h>

#include <cstring>

#include "platform/cleanup.h"
#include "platform/os.h"
#include "platform/win/cleanup_win.h"
#include "platform/win/file_id_win.h"

namespace {

// The recorded file. gArmed is set only after the rest is complete and
// cleared (atomically, as the handler thread may race the main one) before
// it changes, so whoever clears it is the only one to remove the file.
char gPath[kOsPathArea];
FileId_OnWin gId;
int gFd = -1;
volatile LONG gArmed = 0;
bool gHandlerInstalled = false;

// Closes the recorded descriptor when it still leads to the recorded file,
// then removes the file when the path still names it: another file put there
// since is not ours to delete. Identity and removal go through one handle,
// so nothing can be swapped in between.
bool removeRecorded() {
  FileId_OnWin now;
  if (fileIdOfFd_OnWin(gFd, now) && now.isSameFile(gId)) _close(gFd);
  HANDLE h = CreateFileA(gPath, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (ok && info.dwVolumeSerialNumber == gId.volume && index == gId.index) {
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    ok = SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0;
  }
  CloseHandle(h);  // the file goes with its last handle
  return ok;
}

// Never claims the event: the next handler, in the end the system's own,
// still ends the process with its usual failure status.
BOOL WINAPI onCtrl(DWORD event) {
  outFileGuardOnCtrl_OnWin(event);
  return FALSE;
}

}  // namespace

void outFileGuardOnCtrl_OnWin(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (InterlockedExchange(&gArmed, 0) != 0) removeRecorded();
      break;
    default:
      break;
  }
}

bool fsOutFileGuardArm(const char* path, int fd) {
  InterlockedExchange(&gArmed, 0);
  FileId_OnWin id;
  if (path == nullptr || !fileIdOfFd_OnWin(fd, id)) return false;
  const size_t n = strlen(path);
  if (n == 0 || n >= sizeof gPath) return false;
  memcpy(gPath, path, n + 1);
  gId = id;
  gFd = fd;
  // A process started with Ctrl-C ignored is not sent it: it stays ignored.
  if (!gHandlerInstalled && !SetConsoleCtrlHandler(onCtrl, TRUE)) return false;
  gHandlerInstalled = true;
  InterlockedExchange(&gArmed, 1);
  return true;
}

bool fsOutFileGuardRemove() {
  if (InterlockedExchange(&gArmed, 0) == 0) return true;
  return removeRecorded();
}

void fsOutFileGuardDisarm() { InterlockedExchange(&gArmed, 0); }
