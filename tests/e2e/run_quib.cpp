/*
 * Starts quib directly, or through the launcher fixed at build time with the binary path put first
 * in the arguments; an empty launcher means a native build.
 */
#include "tests/e2e/run_quib.h"

namespace e2e {

const char* quibExe() { return QUIB_EXE; }
const char* quibLauncher() { return QUIB_LAUNCHER; }
bool quibIsWindows() { return quibLauncher()[0] != 0; }

std::string quibPathOf(const std::string& hostPath) {
  return quibIsWindows() && !hostPath.empty() && hostPath[0] == '/' ? "z:" + hostPath : hostPath;
}

RunResult runQuib(const RunOptions& options) {
  if (!quibIsWindows()) return runProgram(quibExe(), options);
  RunOptions o = options;
  o.args.insert(o.args.begin(), quibExe());
  return runProgram(quibLauncher(), o);
}

}  // namespace e2e
