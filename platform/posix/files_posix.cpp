#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

bool fsIsSameRegularFile(int fd, const char* path) {
  if (fd < 0 || path == nullptr) return false;
  struct stat a {};
  struct stat b {};
  if (fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) return false;
  if (stat(path, &b) != 0 || !S_ISREG(b.st_mode)) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool fsIsTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }
