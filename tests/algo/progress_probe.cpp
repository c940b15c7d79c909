// Shows the scan-chaos progress line on the real standard error for under a
// second, logs one line in the middle, then ends; with "quiet" as argument
// messages are quiet. Run by the pseudo-terminal test.
#include <chrono>
#include <cstring>
#include <thread>

#include "algo/scan_progress.h"
#include "app/log.h"

int main(int argc, char** argv) {
  logInitTimeNone("probe");
  if (argc > 1 && strcmp(argv[1], "quiet") == 0) logConfPassLevel(3);
  ScanProgress progress(ScanProgress::consoleIo());
  for (int i = 1; i <= 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    progress.update(i * 10, 100, 1, 1);
    if (i == 4) logPrint(kLogInfo, "halfway");
  }
  return 0;
}
