// Windows side of the descriptor calls: the C runtime's descriptors, always
// in binary mode (text mode would turn line ends and stop at a Ctrl-Z byte).
// Names go to the wide calls: the narrow ones read bytes in the ANSI code
// page, which swaps characters it lacks for look-alikes (an a with a macron
// becomes a plain "a", so another file is opened).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "core/fileio_os.h"
#include "core/utf16.h"

const char* const kOsNullDevice = "nul";

int osFdOpen(const char* path, OsOpenFlags f) {
  int flags = (f.write ? _O_WRONLY : _O_RDONLY) | _O_BINARY | _O_NOINHERIT;
  if (f.create) flags |= _O_CREAT;
  if (f.truncate) flags |= _O_TRUNC;
  if (f.append) flags |= _O_APPEND;
  const Utf16Name<wchar_t> name(path);
  if (!name.ok()) {
    errno = EILSEQ;
    return -1;
  }
  // The runtime knows only the owner's read and write bits of 0666.
  return _wopen(name.cstr(), flags, _S_IREAD | _S_IWRITE);
}

FILE* osFsOpen(const char* path, const char* mode) {
  const Utf16Name<wchar_t> name(path), wideMode(mode);
  if (!name.ok() || !wideMode.ok()) {
    errno = EILSEQ;
    return nullptr;
  }
  return _wfopen(name.cstr(), wideMode.cstr());
}

bool osFdClose(int fd) { return _close(fd) == 0; }

// The runtime counts in unsigned int; callers move at most 2^31 - 2 per call.
ssize_t osFdRead(int fd, void* buf, size_t n) {
  return _read(fd, buf, static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
}

ssize_t osFdWrite(int fd, const void* buf, size_t n) {
  return _write(fd, buf, static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
}

int osLastError() { return static_cast<int>(GetLastError()); }
void osLastErrorClear() { SetLastError(0); }
