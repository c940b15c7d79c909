#include "core/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/fileio_hooks.h"
#include "core/fileio_os.h"
#include "core/strutil.h"

FdReadCall fdHookRead = osFdRead;
FdWriteCall fdHookWrite = osFdWrite;

namespace {

constexpr int kRetryBudget = 5;  // failed calls in a row allowed after the first
constexpr long long kReadChunk = 4096;
constexpr long long kWriteChunkFd = 0x7ffffffe;
constexpr long long kWriteChunkFs = 0x7ffffffffffffffe;
constexpr long long kMaxTotal = 0x7ffffffffffffffe;

bool hasFlag(const char* flags, char c) { return flags != nullptr && strchr(flags, c) != nullptr; }

long long minLL(long long a, long long b) { return a < b ? a : b; }

// The retry loop shared by the readers. call(p, n) reads up to n bytes and
// returns the number read, 0 at the end of the input, or a negative value on
// failure (errno set). A zero byte is stored behind the data after every call,
// so buf needs room for count + 1 bytes; on return count holds the bytes read.
// Each call asks for at most `chunk` bytes.
template <class Call>
bool readLoop(bool handleOk, char* buf, long long& count, int& err, Call call,
              long long chunk) {
  long long want = count;
  count = 0;
  err = 0;
  if (!handleOk) {
    err = kErrBadFd;
    return false;
  }
  if (buf == nullptr || want <= 0) {
    err = kErrNoMem;
    return false;
  }
  int budget = kRetryBudget;
  for (;;) {
    err = 0;
    errno = 0;
    osLastErrorClear();
    long long r = call(buf + count, minLL(want - count, chunk));
    if (r > 0) {
      count += r;
      buf[count] = 0;
      budget = kRetryBudget;
      if (count >= want) return true;
      continue;
    }
    buf[count] = 0;
    if (r == 0) return true;
    err = errnrGetAdapt("fr");
    if (budget <= 0 || !errIsReadAgain(err)) return false;
    --budget;
  }
}

// The retry loop shared by the writers. call(p, n) moves up to n bytes and returns
// the number moved, 0 or a negative value on failure (errno set). On return count
// holds the number of bytes written.
template <class Call>
bool writeLoop(Call call, const char* data, long long& count, int& err, long long chunkMax) {
  long long want = count;
  count = 0;
  int budget = kRetryBudget;
  while (count < want) {
    err = 0;
    errno = 0;
    osLastErrorClear();
    long long r = call(data + count, minLL(want - count, chunkMax));
    if (r > 0) {
      count += r;
      budget = kRetryBudget;
      continue;
    }
    err = errnrGetAdapt("fw");
    if (budget <= 0 || !errIsWriteAgain(err)) return false;
    --budget;
  }
  return true;
}

// Argument checks of the writers; true when the caller should go on writing.
// A request of zero bytes ends here as a success with code 2.
bool writeArgsOk(bool handleOk, const char* data, long long count, int& err, bool& result) {
  err = 0;
  result = false;
  if (!handleOk) {
    err = kErrBadFd;
    return false;
  }
  if (count == 0) {
    err = kErrZeroWrite;
    result = true;
    return false;
  }
  if (data == nullptr || count < 0) {
    err = kErrNoMem;
    return false;
  }
  return true;
}

long long fdWriteCall(int fd, const char* p, long long n) {
  return static_cast<long long>(fdHookWrite(fd, p, static_cast<size_t>(n)));
}

long long fsWriteCall(FILE* fp, const char* p, long long n) {
  if (ferror(fp)) clearerr(fp);
  return static_cast<long long>(fwrite(p, 1, static_cast<size_t>(n), fp));
}

// Flushes when flags ask for it; a failed flush turns a success into a failure.
bool flushIfAsked(FILE* fp, const char* flags, bool ok, int& err) {
  if (!hasFlag(flags, 'f')) return ok;
  errno = 0;
  if (fflush(fp) == 0) return ok;
  if (ok) err = errnrGetAdapt("fw");
  return false;
}

// Moves the unwritten rest of data to its front and terminates it. When nothing
// was written the buffer is left alone: it may have no room behind count bytes.
void keepRest(char* data, long long want, long long& count) {
  long long written = count;
  count = want - written;
  if (written <= 0) return;
  memmove(data, data + written, static_cast<size_t>(count));
  data[count] = 0;
}

}  // namespace

int errnrAdapt(int errnoValue, int lastError, const char* op) {
  return osAdaptPipeError(errnoValue, lastError, op);
}

int errnrGetAdapt(const char* op) { return errnrAdapt(errno, osLastError(), op); }

bool errIsReadAgain(int code) { return code == kErrAgain || code == kErrIntr || code == kErrInval; }

bool errIsWriteAgain(int code) {
  return code == kErrAgain || code == kErrIntr || code == kErrBusy || code == kErrZeroWrite;
}

int fdOpen(const char* path, const char* mode) {
  if (path == nullptr || path[0] == 0 || mode == nullptr) return -1;
  if (strcmp(path, "/dev/stdin") == 0) return 0;
  if (strcmp(path, "/dev/stdout") == 0) return 1;
  if (strcmp(path, "/dev/stderr") == 0) return 2;
  if (strcmp(path, "/dev/null") == 0) path = kOsNullDevice;
  OsOpenFlags f;
  for (const char* m = mode; *m; ++m) {
    switch (*m) {
      case 'a': f.write = f.create = f.append = true; break;
      case 't': f.write = f.create = true; break;
      case 'w': f.write = f.create = f.truncate = true; break;
      // 'b' adds nothing: every descriptor is opened untranslated.
      default: break;
    }
  }
  return osFdOpen(path, f);
}

bool fdClose(int fd) {
  if (fd < 3) return true;
  return osFdClose(fd);
}

FILE* fsOpen(const char* path, const char* mode) {
  if (path == nullptr || path[0] == 0 || mode == nullptr) return nullptr;
  if (strcmp(path, "/dev/stdin") == 0) return stdin;
  if (strcmp(path, "/dev/stdout") == 0) return stdout;
  if (strcmp(path, "/dev/stderr") == 0) return stderr;
  if (strcmp(path, "/dev/null") == 0) path = kOsNullDevice;
  // Data streams are never translated: a text-mode stream would turn line
  // ends and end its input at a Ctrl-Z byte.
  if (strchr(mode, 'b') != nullptr) return osFsOpen(path, mode);
  char binMode[16];
  if (snprintf(binMode, sizeof binMode, "%sb", mode) >= static_cast<int>(sizeof binMode)) return nullptr;
  return osFsOpen(path, binMode);
}

bool fsClose(FILE* fp) {
  if (fp == nullptr || fp == stdin) return true;
  if (fp == stdout || fp == stderr) {
    fflush(fp);  // stays open for later users; only hand over what is buffered
    return true;
  }
  return fclose(fp) == 0;
}

int fsGetFD(FILE* fp) { return fp ? fileno(fp) : -1; }

bool cbufReadFd(int fd, char* buf, long long& count, int& err) {
  return cbufReadChunkFd(fd, buf, count, err, kReadChunk);
}

bool cbufReadChunkFd(int fd, char* buf, long long& count, int& err, long long chunk) {
  return readLoop(
      fd >= 0 && chunk > 0, buf, count, err,
      [fd](char* p, long long n) {
        return static_cast<long long>(fdHookRead(fd, p, static_cast<size_t>(n)));
      },
      chunk);
}

bool cbufReadFs(FILE* fp, char* buf, long long& count, int& err) {
  return readLoop(
      fp != nullptr, buf, count, err,
      [fp](char* p, long long n) -> long long {
        // A stale error flag would make the end of file below look like a failure.
        if (ferror(fp)) clearerr(fp);
        size_t r = fread(p, 1, static_cast<size_t>(n), fp);
        if (r > 0) return static_cast<long long>(r);
        return ferror(fp) ? -1 : 0;  // a zero read without the error flag is the end
      },
      kReadChunk);
}

bool cbufWriteCopyFd(int fd, const char* data, long long& count, int& err) {
  bool result;
  if (!writeArgsOk(fd >= 0, data, count, err, result)) {
    if (!result) count = 0;
    return result;
  }
  auto call = [fd](const char* p, long long n) { return fdWriteCall(fd, p, n); };
  return writeLoop(call, data, count, err, kWriteChunkFd);
}

bool cbufWriteCopyFs(FILE* fp, const char* data, long long& count, int& err, const char* flags) {
  bool result;
  if (!writeArgsOk(fp != nullptr, data, count, err, result)) {
    if (!result) count = 0;
    return result;
  }
  auto call = [fp](const char* p, long long n) { return fsWriteCall(fp, p, n); };
  bool ok = writeLoop(call, data, count, err, kWriteChunkFs);
  return flushIfAsked(fp, flags, ok, err);
}

bool cbufWriteMoveFd(int fd, char* data, long long& count, int& err) {
  bool result;
  if (!writeArgsOk(fd >= 0, data, count, err, result)) return result;
  long long want = count;
  auto call = [fd](const char* p, long long n) { return fdWriteCall(fd, p, n); };
  bool ok = writeLoop(call, data, count, err, kWriteChunkFd);
  keepRest(data, want, count);
  return ok;
}

bool cbufWriteMoveFs(FILE* fp, char* data, long long& count, int& err, const char* flags) {
  bool result;
  if (!writeArgsOk(fp != nullptr, data, count, err, result)) return result;
  long long want = count;
  auto call = [fp](const char* p, long long n) { return fsWriteCall(fp, p, n); };
  bool ok = writeLoop(call, data, count, err, kWriteChunkFs);
  keepRest(data, want, count);
  return flushIfAsked(fp, flags, ok, err);
}

bool strReadFd(int fd, CxStr1p& s, int& err, long long max) {
  err = 0;
  long long chunk = minLL(kReadChunk, kMaxTotal - s.length);
  if (max > 0) chunk = minLL(chunk, max);
  if (chunk <= 0 || !s.reserve(s.length + chunk + 1)) {
    err = kErrNoMem;
    return false;
  }
  long long n = chunk;
  bool ok = cbufReadFd(fd, s.data + s.length, n, err);
  s.forceLen(s.length + n);
  return ok;
}

bool strReadAllFd(int fd, CxStr1p& s, int& err, long long max) {
  err = 0;
  long long room = kMaxTotal - s.length;
  long long target = (max > 0 && max <= room) ? max : room;
  if (target <= 0) {
    err = kErrNoMem;
    return false;
  }
  long long got = 0;
  for (;;) {
    long long chunk = minLL(kReadChunk, target - got);
    if (!s.reserve(s.length + chunk + 1)) {
      err = kErrNoMem;
      return got > 0;
    }
    long long n = chunk;
    bool ok = cbufReadFd(fd, s.data + s.length, n, err);
    s.forceLen(s.length + n);
    got += n;
    if (!ok) return got > 0;
    // A short read means the reader met the end of the file.
    if (n < chunk || got >= target) return true;
  }
}

bool strWriteCopyFd(int fd, const CxStr1p& s, long long& count, int& err) {
  count = s.length;
  return cbufWriteCopyFd(fd, s.data, count, err);
}

bool strWriteMoveFd(int fd, CxStr1p& s, int& err) {
  long long count = s.length;
  bool ok = cbufWriteMoveFd(fd, s.data, count, err);
  if (count != s.length) s.forceLen(count);
  return ok;
}

bool strFileLoadFd(const CxStr1p& path, CxStr1p& out, const char* flags, long long max) {
  out.setCstr(nullptr);
  if (max < 0) return false;
  int fd = fdOpen(path.cstr(), "rb");
  if (fd < 0) return false;
  int err = 0;
  bool ok = strReadAllFd(fd, out, err, max);
  fdClose(fd);
  if (hasFlag(flags, 'n')) strReplaceNL2LF(out);
  // The reader counts a partial read as a success; a file cut short by a read
  // error is not a loaded file.
  return ok && err == 0;
}

bool strFileSaveFd(const CxStr1p& path, const CxStr1p& data, const char* flags) {
  if (path.isEmpty()) return false;
  int fd = fdOpen(path.cstr(), hasFlag(flags, 'a') ? "ab" : "wb");
  if (fd < 0) return false;
  long long count = 0;
  int err = 0;
  bool ok = strWriteCopyFd(fd, data, count, err);
  // close can report a failed write-back; the data would then be lost.
  bool closed = fdClose(fd);
  return ok && closed;
}

bool BufPod::reserve(long long n) noexcept {
  if (size >= n) return true;
  if (n <= 0) return false;
  char* p = static_cast<char*>(malloc(static_cast<size_t>(n)));
  if (p == nullptr) return false;
  if (data != nullptr && size > 0) memcpy(p, data, static_cast<size_t>(size));
  free(data);
  data = p;
  size = n;
  return true;
}

bool BufPod::fill0() noexcept {
  if (size <= 0 || data == nullptr) return false;
  memset(data, 0, static_cast<size_t>(size));
  return true;
}

void BufPod::destroy() noexcept {
  free(data);
  data = nullptr;
  size = 0;
}

bool FsFile::open(const char* path, const char* mode) noexcept {
  if (path == nullptr || path[0] == 0 || mode == nullptr || mode[0] == 0 || fp != nullptr) return false;
  fp = fsOpen(path, mode);
  fd = fsGetFD(fp);
  return fp != nullptr && fd >= 0;
}

bool FsFile::reopen(const char* path, const char* mode) noexcept {
  close();
  return open(path, mode);
}

bool FsFile::close() noexcept {
  bool ok = fsClose(fp);
  fp = nullptr;
  fd = -1;
  return ok;
}
