#include "algo/scan_progress.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/log.h"
#include "core/fileio.h"
#include "platform/cleanup.h"
#include "platform/files.h"

namespace {

// The first draw and every later one wait this long after the one before.
constexpr long long kTurnNs = 250'000'000;

// The one line shown; the log's console hook erases it through here.
ScanProgress* gShown = nullptr;

void eraseShown(int fd) {
  if (gShown != nullptr) gShown->eraseBefore(fd);
}

long long steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void writeStderr(const char* text, long long n) {
  int err = 0;
  cbufWriteCopyFs(stderr, text, n, err, "f");
}

}  // namespace

ScanProgressIo ScanProgress::consoleIo() {
  ScanProgressIo io;
  io.enabled = fsIsTerminal(2) && logGetPassLevel() <= kLogError;
  io.stdoutIsTerminal = fsIsTerminal(1);
  io.nowNs = steadyNs;
  io.write = writeStderr;
  io.wipeOnSignal = fsSignalWipeLineSet;
  return io;
}

ScanProgress::ScanProgress(const ScanProgressIo& io) : io_(io) {
  if (io_.nowNs == nullptr || io_.write == nullptr) io_.enabled = false;
  if (io_.enabled) startNs_ = lastDrawNs_ = io_.nowNs();
}

ScanProgress::~ScanProgress() { erase(); }

void ScanProgress::update(long long done, long long total, long long seed, long long seeds) {
  if (!io_.enabled || total <= 0 || seeds <= 0) return;
  const long long now = io_.nowNs();
  const long long elapsed = now - startNs_;
  // Output between two draws erases the line; it comes back at the next turn,
  // so a table streaming to the terminal does not make it flicker.
  if (now - lastDrawNs_ < kTurnNs) return;

  // Rate and time left over the whole run: all seeds scan the same interval.
  const long long allDone = (seed - 1) * total + done;
  const long long allTotal = seeds * total;
  const double rate = static_cast<double>(allDone) * 1e9 / static_cast<double>(elapsed);
  char left[32] = "";
  if (rate > 0) {
    const long long s = static_cast<long long>(static_cast<double>(allTotal - allDone) / rate);
    snprintf(left, sizeof left, " | %lld:%02lld left", s / 60, s % 60);
  }
  char line[160];
  const int n = snprintf(line + 1, sizeof line - 1,
                         "scan-chaos seed %lld/%lld | %lld/%lld chaos values (%lld%%) | %.0f/s%s",
                         seed, seeds, done, total, done * 100 / total, rate, left);
  if (n <= 0) return;
  line[0] = '\r';
  int len = n + 1 < static_cast<int>(sizeof line) ? n + 1 : static_cast<int>(sizeof line) - 1;
  // A shorter line than the last one blanks the rest of it.
  while (len < shownLen_ + 1 && len < static_cast<int>(sizeof line) - 1) line[len++] = ' ';
  // Told before the line is drawn: a signal in between wipes blanks, never
  // leaves the line behind.
  if (io_.wipeOnSignal != nullptr) io_.wipeOnSignal(len - 1);
  io_.write(line, len);
  shownLen_ = len - 1;
  lastDrawNs_ = now;
  if (gShown == nullptr) {
    gShown = this;
    logConfBeforeConsole(eraseShown);
  }
}

void ScanProgress::eraseBefore(int fd) {
  if (fd == 2 || io_.stdoutIsTerminal) erase();
}

void ScanProgress::erase() {
  if (shownLen_ <= 0) return;
  char blank[162];
  const int n = shownLen_ < 159 ? shownLen_ : 159;
  blank[0] = '\r';
  memset(blank + 1, ' ', static_cast<size_t>(n));
  blank[n + 1] = '\r';
  io_.write(blank, n + 2);
  if (io_.wipeOnSignal != nullptr) io_.wipeOnSignal(0);
  shownLen_ = 0;
  if (gShown == this) {
    gShown = nullptr;
    logConfBeforeConsole(nullptr);
  }
}
