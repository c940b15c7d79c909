// How the Windows C runtime reports pipe conditions, turned into the codes of
// fileio.h. The Windows port is the system that gives these last-error
// values; the mapping is built on every system because errnrAdapt takes the
// value as an argument and behaves the same everywhere.
#include <cstring>

#include "core/fileio.h"
#include "core/fileio_os.h"

namespace {

// Windows last-error values met on descriptors and pipes.
constexpr int kWinAccessDenied = 5;    // ERROR_ACCESS_DENIED
constexpr int kWinInvalidHandle = 6;   // ERROR_INVALID_HANDLE
constexpr int kWinBrokenPipe = 109;    // ERROR_BROKEN_PIPE
constexpr int kWinAlreadyExists = 183; // ERROR_ALREADY_EXISTS
constexpr int kWinNoData = 232;        // ERROR_NO_DATA: the pipe is being closed

bool isOp(const char* op, const char* tag) { return op != nullptr && strcmp(op, tag) == 0; }

}  // namespace

int osAdaptPipeError(int errnoValue, int lastError, const char* op) {
  const bool pr = isOp(op, "pr"), pw = isOp(op, "pw");
  // A pipe being closed: the reader may find data once the writer is done,
  // so it tries again; a writer's reader is gone.
  if (errnoValue == kErrInval && lastError == kWinNoData && (pr || pw)) return pr ? kErrAgain : kErrPipe;
  if (errnoValue == kErrBadFd) {
    // A pipe read with a bad descriptor is the closed end of the pipe; the
    // runtime fails a write to a pipe without a reader as a bad descriptor
    // while the last error still reads "already exists".
    if (pr || (lastError == kWinAlreadyExists && pw)) return kErrPipe;
    return kErrBadFd;
  }
  // The runtime sets no errno when reading a descriptor opened for writing
  // only: that is a bad descriptor for the read; elsewhere it is no error.
  if (errnoValue == 0 && lastError == kWinAccessDenied) return pr ? kErrBadFd : 0;
  const bool zeroOrInval = errnoValue == 0 || errnoValue == kErrInval;
  // A write to a pipe whose handle is gone or closing: its reader is gone.
  if (zeroOrInval && (lastError == kWinNoData || lastError == kWinInvalidHandle) && pw) return kErrPipe;
  // The other end of a pipe has closed, for reads and writes alike.
  if (zeroOrInval && lastError == kWinBrokenPipe && op != nullptr && strchr(op, 'p') != nullptr)
    return kErrPipe;
  return errnoValue;
}
