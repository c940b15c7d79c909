// Windows side of the identity and readability queries of files.h, built on
// the volume and file index of file_id_win.h.
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <cstdlib>
#include <cstring>

#include "core/utf16.h"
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

// The identity of a disk file for which the system gives no volume and file
// index together. Under Wine a handle inherited from the host's shell is such
// a file: it still tells its file index (the host's inode, the same index the
// file shows by name) but no volume. Whatever stays unknown matches every
// file, so a standard handle on the input is refused, never written.
bool partIdOfDiskFile(HANDLE h, FsFileId& id) {
  id.volumeUnknown = id.indexUnknown = true;
  id.regular = true;
  FILE_STANDARD_INFO st{};
  if (GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st) && st.Directory)
    id.regular = false;
  FILE_ID_INFO full{};
  if (GetFileInformationByHandleEx(h, FileIdInfo, &full, sizeof full)) {
    unsigned long long low = 0, high = 0;
    memcpy(&low, full.FileId.Identifier, sizeof low);
    memcpy(&high, full.FileId.Identifier + sizeof low, sizeof high);
    // A file index is 64 bits; an identifier that needs more is not one.
    if (high == 0) {
      id.index = low;
      id.indexUnknown = false;
    }
    if (full.VolumeSerialNumber != 0) {
      id.volume = full.VolumeSerialNumber;
      id.volumeUnknown = false;
    }
  }
  return true;
}

// The full identity of the file open on h, found by the final path name of
// the handle (which asks no access rights of it) when the file there is the
// same one as far as part tells; false where the system gives no such name
// (Wine, for a handle inherited from the host).
bool idByFinalPath(HANDLE h, const FsFileId& part, FsFileId& id) {
  const DWORD need =
      GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (need == 0) return false;
  wchar_t* name = static_cast<wchar_t*>(malloc(need * sizeof(wchar_t)));
  if (name == nullptr) return false;
  const DWORD got =
      GetFinalPathNameByHandleW(h, name, need, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  HANDLE f = got > 0 && got < need
                 ? CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                 : INVALID_HANDLE_VALUE;
  free(name);
  if (f == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(f, &info) != 0;
  CloseHandle(f);
  const unsigned long long index =
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (!ok || (!part.indexUnknown && index != part.index) ||
      (!part.volumeUnknown && info.dwVolumeSerialNumber != part.volume))
    return false;
  id = FsFileId();
  id.volume = info.dwVolumeSerialNumber;
  id.index = index;
  id.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return true;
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
  if (strcmp(path, "/dev/stdin") == 0) return fsFileIdOfFd(0, id);
  if (strcmp(path, "/dev/stdout") == 0) return fsFileIdOfFd(1, id);
  if (strcmp(path, "/dev/stderr") == 0) return fsFileIdOfFd(2, id);
  const Utf16Name<wchar_t> name(path);
  if (!name.ok()) return false;
  HANDLE h = CreateFileW(name.cstr(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
  if (!isUsableHandle(h)) return false;
  if (isDeviceOrPipe(h)) return true;
  if (GetFileType(h) != FILE_TYPE_DISK) return false;
  // A disk file without a full identity: its final path name may still lead
  // to one; if not, the part the system tells stands, the rest unknown.
  partIdOfDiskFile(h, id);
  FsFileId full;
  if (idByFinalPath(h, id, full)) id = full;
  return true;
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
  const Utf16Name<wchar_t> name(dir.cstr());
  const DWORD attrs = name.ok() ? GetFileAttributesW(name.cstr()) : INVALID_FILE_ATTRIBUTES;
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
  const Utf16Name<wchar_t> wide(path);
  if (!wide.ok()) return false;
  const DWORD attrs = GetFileAttributesW(wide.cstr());
  if (attrs != INVALID_FILE_ATTRIBUTES)
    return (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
  CxStr1p d, n;
  return entryOf(path, d, n) && isDirectory(d);
}
