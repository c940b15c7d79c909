#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool idFromStat(const struct stat& st, FsFileId& id) {
  id.volume = static_cast<unsigned long long>(st.st_dev);
  id.index = static_cast<unsigned long long>(st.st_ino);
  id.regular = S_ISREG(st.st_mode);
  return true;
}

}  // namespace

bool fsFileIdOfPath(const char* path, FsFileId& id) {
  id = FsFileId();
  struct stat st {};
  if (path == nullptr || path[0] == 0 || stat(path, &st) != 0) return false;
  return idFromStat(st, id);
}

bool fsFileIdOfFd(int fd, FsFileId& id) {
  id = FsFileId();
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  return idFromStat(st, id);
}

bool fsCanReadFd(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // A read of zero bytes checks the access mode and moves nothing.
  char byte = 0;
  return read(fd, &byte, 0) == 0;
}
