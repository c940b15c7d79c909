// Windows side of the identity and readability queries of files.h, built on
// the volume and file index of file_id_win.h.
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include "platform/files.h"
#include "platform/win/file_id_win.h"

namespace {

HANDLE handleOfFd(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The runtime marks a standard descriptor without a handle with -2.
bool isUsableHandle(HANDLE h) {
  return h != INVALID_HANDLE_VALUE && h != nullptr && h != reinterpret_cast<HANDLE>(-2);
}

// A console, the null device or a pipe exists but has no file index.
bool isDeviceOrPipe(HANDLE h) {
  const DWORD type = GetFileType(h);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool copyId(const FileId_OnWin& w, FsFileId& id) {
  id.volume = w.volume;
  id.index = w.index;
  id.regular = w.regular;
  return true;
}

// The access rights the handle was opened with, as the system records them;
// false where the system does not tell.
bool grantedAccessOf(HANDLE h, ACCESS_MASK& granted) {
  using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  constexpr auto kFileAccessInformation = static_cast<FILE_INFORMATION_CLASS>(8);
  static const QueryFn query = [] {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll ? reinterpret_cast<QueryFn>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryInformationFile")))
                 : nullptr;
  }();
  if (query == nullptr) return false;
  IO_STATUS_BLOCK status{};
  ACCESS_MASK mask = 0;
  if (query(h, &status, &mask, sizeof mask, kFileAccessInformation) < 0) return false;
  granted = mask;
  return true;
}

}  // namespace

bool fsFileIdOfPath(const char* path, FsFileId& id) {
  id = FsFileId();
  FileId_OnWin w;
  if (fileIdOfPath_OnWin(path, w)) return copyId(w, id);
  if (path == nullptr || path[0] == 0) return false;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool device = isDeviceOrPipe(h);
  CloseHandle(h);
  return device;
}

bool fsFileIdOfFd(int fd, FsFileId& id) {
  id = FsFileId();
  FileId_OnWin w;
  if (fileIdOfFd_OnWin(fd, w)) return copyId(w, id);
  const HANDLE h = handleOfFd(fd);
  return isUsableHandle(h) && isDeviceOrPipe(h);
}

bool fsCanReadFd(int fd) {
  const HANDLE h = handleOfFd(fd);
  if (!isUsableHandle(h)) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // A read of zero bytes would wait for data on a pipe, so the right to read
  // is looked up instead; where it cannot be, the first read reports.
  ACCESS_MASK granted = 0;
  if (!grantedAccessOf(h, granted)) return true;
  return (granted & FILE_READ_DATA) != 0;
}

namespace {

// Splits path where this system splits it: at the last '/', backslash or the
// ':' of a drive ("c:x" is x in the current directory of drive c). Any other
// ':' names a stream of a file ("f:s", "f::$DATA") and stays in the name. A
// link that leads to no file is left to the system: the identity check after
// the output is opened covers it, as it covers letter case and trailing dots.
bool entryOf(const char* path, CxStr1p& dir, CxStr1p& name) {
  long long sep = -1;
  for (long long i = 0; path[i] != 0; ++i)
    if (path[i] == '/' || path[i] == '\\' || (path[i] == ':' && i == 1)) sep = i;
  if (sep < 0) {
    dir.setCstr(".");
    name.setCstr(path);
    return !name.isEmpty();
  }
  name.setCstr(path + sep + 1);
  // "c:x" is in "c:." and "c:\x" in "c:\" (the root of the drive), "\x" in "\".
  const bool keepSep = path[sep] == ':' || sep == 0 || path[sep - 1] == ':';
  dir.setCstr(path, keepSep ? sep + 1 : sep);
  if (path[sep] == ':') dir.addVal('.');
  return !name.isEmpty();
}

bool isDirectory(const CxStr1p& dir) {
  const DWORD attrs = GetFileAttributesA(dir.cstr());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool fsFileEntryOfPath(const char* path, FsFileId& dir, CxStr1p& name) {
  dir = FsFileId();
  name.setCstr("");
  CxStr1p d;
  if (path == nullptr || path[0] == 0 || !entryOf(path, d, name) || !isDirectory(d)) return false;
  FileId_OnWin w;
  if (!fileIdOfPath_OnWin(d.cstr(), w)) return false;
  return copyId(w, dir);
}

// Access rights of directories are not looked up: a directory that exists
// passes, and the save itself reports the rest.
bool fsCanWritePath(const char* path) {
  if (path == nullptr || path[0] == 0) return false;
  const DWORD attrs = GetFileAttributesA(path);
  if (attrs != INVALID_FILE_ATTRIBUTES)
    return (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
  CxStr1p d, n;
  return entryOf(path, d, n) && isDirectory(d);
}
