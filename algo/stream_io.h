// Large-buffer streaming for apply and hex-key. The input is read in big
// chunks, ahead on a thread when asked (for inputs whose reads never stall,
// such as regular files); the output is handed in big chunks to a writer
// thread that writes them in order. Both go through the core descriptor
// transfers with their retry rules. Memory is a fixed set of buffers.
// Nothing here logs: the callers word the messages. When no thread can be
// started, the same work is done on the caller's thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/fileio.h"

// True when reads of the open input never wait for a writer (a regular file),
// so reading ahead on a thread can always be stopped.
bool streamCanReadAhead(int fd);

class StreamReader {
public:
  StreamReader() = default;
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;
  ~StreamReader() { stop(); }

  // Buffers for chunks of `chunk` bytes; `ahead` reads on a thread. False
  // when the buffers cannot be reserved.
  bool start(int fd, long long chunk, bool ahead);
  // The next chunk: `chunk` bytes, fewer only at the end of the input, with a
  // zero byte behind; len 0 at the end. False on a read error (nothing of that
  // chunk is delivered). The data stays valid until the next call.
  bool next(const char*& data, long long& len);
  // Ends the read-ahead and waits for the thread.
  void stop();

private:
  static constexpr int kSlots = 3;
  struct Slot {
    BufPod buf;
    long long len = 0;
    bool ok = true;
  };
  bool readInto(Slot& s);
  void run();

  int fd_ = -1;
  long long chunk_ = 0;
  bool ahead_ = false;
  Slot slots_[kSlots];
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  long long produced_ = 0;  // chunks read (the last one may be the end or a failure)
  long long taken_ = 0;     // chunks handed to the caller
  bool stopping_ = false;
  bool finished_ = false;  // the end or a failure was reached: no more chunks follow
};

class StreamWriter {
public:
  StreamWriter() = default;
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;
  ~StreamWriter() { finish(); }

  // Buffers of `capacity` bytes and the writer thread. False when the
  // buffers cannot be reserved.
  bool start(int fd, long long capacity);
  // The buffer to fill next, capacity() bytes.
  char* buffer() { return slots_[submitted_ % kSlots].buf.data; }
  long long capacity() const { return capacity_; }
  // Queues len bytes of buffer() for writing and makes the next buffer
  // current, waiting while all are queued. False once any write has failed.
  bool submit(long long len);
  // Waits until every queued byte is written and ends the thread. False when
  // any write failed.
  bool finish();

private:
  static constexpr int kSlots = 3;
  struct Slot {
    BufPod buf;
    long long len = 0;
  };
  bool writeChunk(const char* data, long long len);
  void run();

  int fd_ = -1;
  long long capacity_ = 0;
  Slot slots_[kSlots];
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  long long submitted_ = 0;
  long long written_ = 0;  // chunks done, written or dropped after a failure
  bool failed_ = false;
  bool closing_ = false;
  bool threaded_ = false;  // false: submit writes at once
};
