// Descriptor and stream I/O with whole-file load and save.
// Transfers continue partial moves, retry transient failures a bounded number of
// times and report an errno-style code through an out-argument; nothing is printed.
// The names "/dev/stdin", "/dev/stdout", "/dev/stderr" reach the standard
// descriptors and streams, which the close functions never close; "/dev/null"
// opens the null device. Files are always opened untranslated (binary).
#pragma once

#include <cstdio>

#include "core/cxstr.h"

// Error codes (Linux errno values) used by the transfers.
constexpr int kErrNone = 0;
constexpr int kErrZeroWrite = 2;   // a write of zero bytes was asked for; still a success
constexpr int kErrIntr = 4;
constexpr int kErrBadFd = 9;
constexpr int kErrAgain = 11;
constexpr int kErrNoMem = 12;      // bad buffer or size, or the string could not grow
constexpr int kErrBusy = 16;
constexpr int kErrInval = 22;
constexpr int kErrPipe = 32;

// Turns the platform's reporting of pipe conditions into the codes above. op is
// "fr"/"fw" for file reads/writes, "pr"/"pw" for pipes. POSIX has no separate
// last-error value: callers pass 0.
int errnrAdapt(int errnoValue, int lastError, const char* op);
int errnrGetAdapt(const char* op);  // adapts errno and the system's last error
bool errIsReadAgain(int code);      // 11, 4, 22
bool errIsWriteAgain(int code);     // 11, 4, 16, 2

// Mode letters, OR-ed: a append, t write+create, w write+create+truncate, b binary;
// anything else (r included) adds nothing, so the default is read-only.
// -1 on failure or for a null/empty path or null mode.
int fdOpen(const char* path, const char* mode);
bool fdClose(int fd);  // true without closing anything for fd < 3
// mode goes to fopen with a 'b' added when it has none.
FILE* fsOpen(const char* path, const char* mode);
bool fsClose(FILE* fp);  // true for null and the standard streams (not closed)
int fsGetFD(FILE* fp);   // -1 for null

// count: bytes requested in, bytes moved out. buf needs room for count + 1 bytes:
// a zero byte is stored behind the data read. True at end of file or when count
// bytes have arrived.
bool cbufReadFd(int fd, char* buf, long long& count, int& err);
bool cbufReadFs(FILE* fp, char* buf, long long& count, int& err);
// cbufReadFd asking for up to `chunk` bytes per read instead of 4096, for
// streaming large inputs; a chunk <= 0 fails with code 9.
bool cbufReadChunkFd(int fd, char* buf, long long& count, int& err, long long chunk);
// Write count bytes; count 0 succeeds with code 2. count returns the bytes written.
bool cbufWriteCopyFd(int fd, const char* data, long long& count, int& err);
// flags containing 'f' flush the stream at the end; null means no flags.
bool cbufWriteCopyFs(FILE* fp, const char* data, long long& count, int& err, const char* flags);
// Writes and consumes: on return count holds the bytes not written, moved to the
// front of data and followed by a zero byte, so the caller can try again.
bool cbufWriteMoveFd(int fd, char* data, long long& count, int& err);
bool cbufWriteMoveFs(FILE* fp, char* data, long long& count, int& err, const char* flags);

// Appends one chunk (at most 4096 bytes, at most max when max > 0) to s.
bool strReadFd(int fd, CxStr1p& s, int& err, long long max);
// Appends everything up to end of file (at most max bytes when max > 0) to s;
// zero bytes in the data are kept.
bool strReadAllFd(int fd, CxStr1p& s, int& err, long long max);
bool strWriteCopyFd(int fd, const CxStr1p& s, long long& count, int& err);
// Leaves in s only what was not written.
bool strWriteMoveFd(int fd, CxStr1p& s, int& err);

// Loads a whole file into out (emptied first), at most max bytes when max > 0.
// flags containing 'n' turn CR LF and lone CR into LF. False when the file cannot
// be opened or a read error occurs; an empty file loads as an empty string.
bool strFileLoadFd(const CxStr1p& path, CxStr1p& out, const char* flags, long long max);
// Writes data to path, replacing the file, or appending when flags contain 'a'.
bool strFileSaveFd(const CxStr1p& path, const CxStr1p& data, const char* flags);

// Plain byte buffer on the C heap.
class BufPod {
public:
  long long size = 0;
  char* data = nullptr;

  BufPod() noexcept = default;
  BufPod(const BufPod&) = delete;
  BufPod& operator=(const BufPod&) = delete;
  ~BufPod() { destroy(); }

  // Grows to exactly n bytes keeping the contents; true at once when size >= n.
  bool reserve(long long n) noexcept;
  bool fill0() noexcept;
  void destroy() noexcept;
  bool isNull() const noexcept { return data == nullptr; }
  bool isOk() const noexcept { return size >= 0; }
  bool isValid() const noexcept { return (size > 0 && data != nullptr) || (size == 0 && data == nullptr); }
};

// An open stream with its descriptor number.
class FsFile {
public:
  int fd = -1;
  FILE* fp = nullptr;

  FsFile() noexcept = default;
  FsFile(const FsFile&) = delete;
  FsFile& operator=(const FsFile&) = delete;
  ~FsFile() { close(); }

  // Fails for an empty path or mode and when a stream is already held.
  bool open(const char* path, const char* mode) noexcept;
  bool open(const CxStr1p& path, const char* mode) noexcept { return open(path.cstr(), mode); }
  bool reopen(const char* path, const char* mode) noexcept;
  bool reopen(const CxStr1p& path, const char* mode) noexcept { return reopen(path.cstr(), mode); }
  bool close() noexcept;
  bool isOpen() const noexcept { return fp != nullptr; }
};
