// The system calls behind fileio.cpp, one small implementation per system
// (fileio_os_posix.cpp, fileio_os_win.cpp), so the transfer logic itself
// stays the same everywhere. Every descriptor is opened untranslated: on
// systems with a text mode, line ends and a Ctrl-Z byte pass unchanged.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

struct OsOpenFlags {
  bool write = false;
  bool create = false;
  bool truncate = false;
  bool append = false;
};

// The system's name of the device that discards writes and reads as empty.
extern const char* const kOsNullDevice;

// Opens path untranslated, new files with permission bits 0666; -1 on failure.
// A path is bytes; where the system names files in 16-bit units (Windows) it
// is read as UTF-8, and a path that is no such text is not opened at all.
int osFdOpen(const char* path, OsOpenFlags flags);
// The stream form, with an fopen mode.
FILE* osFsOpen(const char* path, const char* mode);
bool osFdClose(int fd);
ssize_t osFdRead(int fd, void* buf, size_t n);
ssize_t osFdWrite(int fd, const void* buf, size_t n);
// errnrAdapt (fileio.h): the error reports of pipes on Windows, given as errno
// and the last-error value, turned into the codes of fileio.h; other values
// come back as errno (fileio_os_winerr.cpp, built on every system).
int osAdaptPipeError(int errnoValue, int lastError, const char* op);

// The system's own error value of the last failed call (0 where errno says
// everything), and clearing it before a call.
int osLastError();
void osLastErrorClear();
