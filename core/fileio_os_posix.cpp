// POSIX side of the descriptor calls: descriptors never translate line ends.
#include <fcntl.h>
#include <unistd.h>

#include "core/fileio_os.h"

const char* const kOsNullDevice = "/dev/null";

int osFdOpen(const char* path, OsOpenFlags f) {
  int flags = f.write ? O_WRONLY : O_RDONLY;
  if (f.create) flags |= O_CREAT;
  if (f.truncate) flags |= O_TRUNC;
  if (f.append) flags |= O_APPEND;
  return ::open(path, flags, 0666);
}

FILE* osFsOpen(const char* path, const char* mode) { return fopen(path, mode); }

bool osFdClose(int fd) { return ::close(fd) == 0; }
ssize_t osFdRead(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
ssize_t osFdWrite(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }

// Linux reports everything through errno; there is no second error value.
int osLastError() { return 0; }
void osLastErrorClear() {}
