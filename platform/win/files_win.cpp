// Windows side of the file identity queries.
#include <io.h>
#include <windows.h>

#include <cstring>

#include "core/utf16.h"
#include "platform/files.h"
#include "platform/win/file_id_win.h"

namespace {

bool fileIdOfHandle(HANDLE h, FileId_OnWin& id) {
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.regular = GetFileType(h) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return true;
}

int stdFdOfName(const char* path) {
  if (strcmp(path, "/dev/stdin") == 0) return 0;
  if (strcmp(path, "/dev/stdout") == 0) return 1;
  if (strcmp(path, "/dev/stderr") == 0) return 2;
  return -1;
}

}  // namespace

bool fileIdOfFd_OnWin(int fd, FileId_OnWin& id) {
  if (fd < 0) return false;
  return fileIdOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), id);
}

bool fileIdOfPath_OnWin(const char* path, FileId_OnWin& id) {
  if (path == nullptr || path[0] == 0) return false;
  const int fd = stdFdOfName(path);
  if (fd >= 0) return fileIdOfFd_OnWin(fd, id);
  // No access rights asked: reading the identity needs none, and a file
  // another program holds open is still reached. Backup semantics open
  // directories too.
  const Utf16Name<wchar_t> name(path);
  if (!name.ok()) return false;
  HANDLE h = CreateFileW(name.cstr(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = fileIdOfHandle(h, id);
  CloseHandle(h);
  return ok;
}
