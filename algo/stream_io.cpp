#include "algo/stream_io.h"

#include <system_error>

#include "platform/cleanup.h"
#include "platform/files.h"

namespace {

// Starts f on a new thread; false when the system has no thread to give, and
// the caller then does the work itself.
template <class F>
bool startThread(std::thread& t, F f) {
  try {
    t = std::thread(f);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

bool streamCanReadAhead(int fd) {
  FsFileId id;
  return fsFileIdOfFd(fd, id) && id.regular;
}

bool StreamReader::start(int fd, long long chunk, bool ahead) {
  fd_ = fd;
  chunk_ = chunk;
  ahead_ = ahead;
  const int used = ahead ? kSlots : 1;
  for (int i = 0; i < used; ++i)
    if (!slots_[i].buf.reserve(chunk + 1)) return false;
  if (ahead_) ahead_ = startThread(thread_, [this] { run(); });
  return true;
}

bool StreamReader::readInto(Slot& s) {
  int err = 0;
  s.len = chunk_;
  s.ok = cbufReadChunkFd(fd_, s.buf.data, s.len, err, chunk_);
  return s.ok && s.len > 0;
}

void StreamReader::run() {
  for (;;) {
    Slot* s = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The slot handed out last stays the caller's until the next call.
      cv_.wait(lock, [this] { return stopping_ || produced_ - taken_ < kSlots - 1; });
      if (stopping_) return;
      s = &slots_[produced_ % kSlots];
    }
    const bool more = readInto(*s);
    std::lock_guard<std::mutex> lock(mutex_);
    ++produced_;
    cv_.notify_all();
    if (!more) return;
  }
}

bool StreamReader::next(const char*& data, long long& len) {
  data = nullptr;
  len = 0;
  if (!ahead_) {
    if (finished_) return true;
    Slot& s = slots_[0];
    finished_ = !readInto(s);
    data = s.buf.data;
    len = s.ok ? s.len : 0;
    return s.ok;
  }
  Slot* s = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_) return true;
    cv_.wait(lock, [this] { return produced_ > taken_; });
    s = &slots_[taken_ % kSlots];
    ++taken_;
    finished_ = !s->ok || s->len == 0;
    cv_.notify_all();
  }
  data = s->buf.data;
  len = s->ok ? s->len : 0;
  return s->ok;
}

void StreamReader::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cv_.notify_all();
  }
  thread_.join();
}

bool StreamWriter::start(int fd, long long capacity) {
  fd_ = fd;
  capacity_ = capacity;
  for (Slot& s : slots_)
    if (!s.buf.reserve(capacity)) return false;
  threaded_ = startThread(thread_, [this] { run(); });
  return true;
}

// Told to the output file guard, so that a signal that ends the process
// empties the output only after a write under way is done.
bool StreamWriter::writeChunk(const char* data, long long len) {
  if (!fsOutFileWriteBegin()) return false;
  long long count = len;
  int err = 0;
  const bool ok = cbufWriteCopyFd(fd_, data, count, err);
  fsOutFileWriteEnd();
  return ok;
}

void StreamWriter::run() {
  for (;;) {
    Slot* s = nullptr;
    bool drop = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [this] { return closing_ || written_ < submitted_; });
      if (written_ == submitted_) return;  // closing with nothing left
      s = &slots_[written_ % kSlots];
      drop = failed_;
    }
    // After a failure the rest is dropped so that the caller never waits.
    bool ok = true;
    if (!drop) ok = writeChunk(s->buf.data, s->len);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ok) failed_ = true;
    ++written_;
    cv_.notify_all();
  }
}

bool StreamWriter::submit(long long len) {
  if (!threaded_) {
    if (len > 0 && !failed_) failed_ = !writeChunk(buffer(), len);
    return !failed_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (len > 0) {
    slots_[submitted_ % kSlots].len = len;
    ++submitted_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return submitted_ - written_ < kSlots; });
  }
  return !failed_;
}

bool StreamWriter::finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      cv_.notify_all();
    }
    thread_.join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}
