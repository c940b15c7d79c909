// The progress line of apply on standard error:
//   "~~ quib | 1 MB progress ......"
// The header is printed the first time the position reaches the next mark,
// then one dot per further million bytes; position 0 ends the line with a
// line end. All of its state (shown, last mark) lives in this object.
#pragma once

struct ApplyProgressIo {
  void (*write)(const char* text, long long n) = nullptr;  // to the console
};

class ApplyProgress {
public:
  static constexpr long long kStep = 1000000;  // bytes from one mark to the next

  // Standard error, flushed after every write.
  static ApplyProgressIo consoleIo();

  explicit ApplyProgress(const ApplyProgressIo& io) : io_(io) {}

  // position >= 1 reports (header or at most one dot), below 1 ends the line.
  void report(long long position);
  // report() twice with the end of every block in (from, to]; see apply.h.
  void reportBlocks(long long from, long long to, long long blockSize);
  // Not shown, last mark 0.
  void reset();
  bool shown() const { return shown_; }
  long long mark() const { return mark_; }

private:
  void emit(const char* text, long long n);

  ApplyProgressIo io_;
  bool shown_ = false;
  long long mark_ = 0;  // position of the last mark
};

// The one progress line of the process, the one algo_app_helper draws.
ApplyProgress& applyProgress();
