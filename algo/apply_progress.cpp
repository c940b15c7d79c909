/*
 * Keeps apply's progress line state (header shown, last mark) and prints through the io write
 * hook, standard error by default. report takes one position at a time; reportBlocks replays the
 * block loop's paired calls and skips those that print nothing.
 */
#include "algo/apply_progress.h"

#include <cstdio>

#include "core/cxstr.h"
#include "core/fileio.h"
#include "platform/startup.h"

namespace {

void writeStderr(const char* text, long long n) {
  int err = 0;
  cbufWriteCopyFs(stderr, text, n, err, "f");
}

}  // namespace

ApplyProgressIo ApplyProgress::consoleIo() {
  ApplyProgressIo io;
  io.write = writeStderr;
  return io;
}

void ApplyProgress::emit(const char* text, long long n) {
  if (io_.write != nullptr && n > 0) io_.write(text, n);
}

void ApplyProgress::report(long long position) {
  if (position >= 1) {
    // With mark 0, position 999999 prints nothing; 1000000 prints the header, and the next call at
    // 1000000 prints a dot and moves the mark there.
    if (position < mark_ + kStep) return;
    if (!shown_) {
      // The header does not move the mark: the next call at this position
      // prints the first dot.
      CxStr1p header("~~ ");
      header.addObj(fsExeName());
      header.addCstr(" | 1 MB progress ");
      emit(header.cstr(), header.len());
      shown_ = true;
    } else {
      mark_ += kStep;
      emit(".", 1);
    }
  } else if (shown_) {
    emit("\n", 1);
    shown_ = false;
  }
}

void ApplyProgress::reportBlocks(long long from, long long to, long long blockSize) {
  if (to <= from) return;
  const long long blocks = (to - from + blockSize - 1) / blockSize;
  long long k = 1;
  while (k <= blocks) {
    const long long position = k < blocks ? from + k * blockSize : to;
    const long long threshold = mark_ + kStep;
    if (position < threshold) {
      // Calls below the threshold print nothing: go to the first block that reaches it.
      if (to < threshold) return;
      // Ceiling division: from 0, threshold 1000000 and 4096-byte blocks give k = 245, the block
      // ending at 1003520.
      const long long reach = (threshold - from + blockSize - 1) / blockSize;
      k = reach < blocks ? reach : blocks;
      continue;
    }
    report(position);
    report(position);
    ++k;
  }
}

void ApplyProgress::reset() {
  shown_ = false;
  mark_ = 0;
}

ApplyProgress& applyProgress() {
  static ApplyProgress progress(ApplyProgress::consoleIo());
  return progress;
}
