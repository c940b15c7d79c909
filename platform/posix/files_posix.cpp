#include "platform/files.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

bool idFromStat(const struct stat& st, FsFileId& id) {
  id.volume = static_cast<unsigned long long>(st.st_dev);
  id.index = static_cast<unsigned long long>(st.st_ino);
  id.regular = S_ISREG(st.st_mode);
  return true;
}

// Links followed at most, as the system bounds its own following.
constexpr int kMaxLinkHops = 40;

// The name a write to path creates: while path is a symbolic link that leads
// to no file, its target (relative to the link's directory) takes its place.
// Then split at the last '/'; a backslash or ':' is an ordinary name byte here.
bool entryOf(const char* path, std::string& dir, std::string& name) {
  std::string p = path;
  for (int hop = 0; hop < kMaxLinkHops && !p.empty(); ++hop) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || stat(p.c_str(), &st) == 0) break;
    char target[PATH_MAX];
    const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string t(target, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    p = t[0] == '/' || slash == std::string::npos ? t : p.substr(0, slash + 1) + t;
  }
  // A name that ends in '/' names a directory: no file is created there.
  if (p.empty() || p.back() == '/') return false;
  const size_t slash = p.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  name = p.substr(slash == std::string::npos ? 0 : slash + 1);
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

bool fsFileEntryOfPath(const char* path, FsFileId& dir, CxStr1p& name) {
  dir = FsFileId();
  name.setCstr("");
  std::string d, n;
  if (path == nullptr || path[0] == 0 || !entryOf(path, d, n)) return false;
  struct stat st {};
  if (stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  idFromStat(st, dir);
  return name.setCstr(n.c_str());
}

bool fsCanWritePath(const char* path) {
  if (path == nullptr || path[0] == 0) return false;
  struct stat st {};
  if (stat(path, &st) == 0) return !S_ISDIR(st.st_mode) && access(path, W_OK) == 0;
  std::string d, n;
  if (!entryOf(path, d, n) || stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return access(d.c_str(), W_OK | X_OK) == 0;
}

bool fsCanReadFd(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  char byte = 0;
  // A regular file is read where it stands without moving: one that opens but
  // cannot be read (/proc/self/mem) fails before any output is opened.
  if (S_ISREG(st.st_mode)) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0) return pread(fd, &byte, 1, at) >= 0;
  }
  // A read of zero bytes checks the access mode and moves nothing.
  return read(fd, &byte, 0) == 0;
}

bool fsIsTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }
