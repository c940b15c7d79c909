// End-to-end test support: runs the built quib binary as a user would, with
// given arguments, standard input and working directory, and captures
// standard output, standard error and the exit code.
//
//   e2e::RunOptions o;
//   o.args = {"-V"};
//   e2e::RunResult r = e2e::runQuib(o);
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_TRUE(e2e::matchText("\n~~ quib | Done | Time {TIME} | ret_code: 0\n", r.err));
//
// Link the target quib_e2e_support; it knows the path of the quib binary and
// makes sure the binary is built first. Configured with QUIB_E2E_EXE (another
// build's program) and QUIB_E2E_LAUNCHER (a command put in front of it, e.g.
// Wine for the Windows quib.exe), the same tests check that program. The
// program runner, the text match and TempDir are those of tests/support.
#pragma once

#include <string>

#include "tests/support/run_program.h"

namespace e2e {

using testsupport::matchText;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::runProgram;
using testsupport::StdinMode;
using testsupport::StdoutMode;
using testsupport::TempDir;

// Absolute path of the quib binary under test.
const char* quibExe();
// The command that starts it, or "" when it is started directly.
const char* quibLauncher();
// The program under test is the Windows one (started through Wine).
bool quibIsWindows();
// An absolute host path as the program under test sees it: Wine shows the
// root directory as drive Z: ("z:/tmp/x" after the program's slash conversion).
std::string quibPathOf(const std::string& hostPath);

// Runs quib through its launcher when there is one.
RunResult runQuib(const RunOptions& options);

}  // namespace e2e
