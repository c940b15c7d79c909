// The progress line of a long scan-chaos run on a terminal:
//   "scan-chaos seed 1/3 | 12000/31768 chaos values (37%) | 4100/s | 0:12 left"
// One line on standard error that rewrites itself in place, drawn only when
// the output is enabled (standard error is a terminal and messages are not
// quiet), at most four times a second and not before the scan has run a
// quarter of a second. It is erased before anything else is written to
// standard error (and to standard output when that is a terminal too) through
// the log and echo functions, and when the object goes away, so no specified
// output ever contains it.
#pragma once

struct ScanProgressIo {
  bool enabled = false;
  bool stdoutIsTerminal = false;  // output to standard output erases the line too
  long long (*nowNs)() = nullptr;                    // monotonic clock
  void (*write)(const char* text, long long n) = nullptr;  // to the terminal
  // Told the width of the line shown (0: none), so that a signal that ends
  // the process wipes it; may be null.
  void (*wipeOnSignal)(int width) = nullptr;
};

class ScanProgress {
public:
  // Standard error, the monotonic clock, enabled when standard error is a
  // terminal and the log's pass level lets errors through.
  static ScanProgressIo consoleIo();

  explicit ScanProgress(const ScanProgressIo& io);
  ~ScanProgress();
  ScanProgress(const ScanProgress&) = delete;
  ScanProgress& operator=(const ScanProgress&) = delete;

  // Reports done of total chaos values for seed number seed (1-based) of
  // seeds; draws the line when it is due.
  void update(long long done, long long total, long long seed, long long seeds);
  // Removes the line from the terminal, if it is shown.
  void erase();
  // erase() before output to descriptor fd (1 or 2) that would land on it.
  void eraseBefore(int fd);
  bool shown() const { return shownLen_ > 0; }

private:
  ScanProgressIo io_;
  long long startNs_ = 0;
  long long lastDrawNs_ = 0;
  int shownLen_ = 0;
};
