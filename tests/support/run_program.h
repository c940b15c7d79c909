// Test support: runs a program with given arguments, standard input and
// working directory, captures standard output, standard error and the exit
// code; matches output against a pattern; a temporary directory. POSIX only
// (fork, exec, poll). Link the target quib_test_support.
//
//   testsupport::RunOptions o;
//   o.args = {"-V"};
//   testsupport::RunResult r = testsupport::runProgram("/bin/true", o);
//   EXPECT_EQ(r.exitCode, 0);
#pragma once

#include <string>
#include <vector>

namespace testsupport {

enum class StdinMode {
  Bytes,    // a pipe fed with RunOptions::stdinBytes, then closed (default: empty)
  DevNull,  // /dev/null
  Closed,   // descriptor 0 closed
  File,     // opened from RunOptions::stdinPath for reading, as "< file" does
};

enum class StdoutMode {
  Capture,     // a pipe read into RunResult::out (default)
  File,        // opened from RunOptions::stdoutPath for writing, e.g. "/dev/full"
  Closed,      // descriptor 1 closed
  BrokenPipe,  // a pipe whose read end is already closed: writes fail with EPIPE
};

struct RunOptions {
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program path
  std::string stdinBytes;         // any bytes, zero bytes included
  StdinMode stdinMode = StdinMode::Bytes;
  StdoutMode stdoutMode = StdoutMode::Capture;
  std::string stdoutPath;         // for StdoutMode::File
  bool stdoutAppend = false;      // StdoutMode::File: append (">> file") instead of truncating
  std::string stdinPath;          // for StdinMode::File
  std::string cwd;                // working directory of the program; empty: inherited
  bool removeCwd = false;         // remove cwd (an empty directory) after entering it
  std::vector<std::string> env;   // extra "NAME=value" entries added to the environment
  int timeoutSec = 120;           // the program is killed after this (a hang, not a speed check)
  bool stderrClosed = false;      // descriptor 2 closed (RunResult::err stays empty)
  // When signalOnFile names a path: once that file exists and holds at least
  // signalAfterBytes bytes, the program gets signalNumber (sent once).
  std::string signalOnFile;
  long long signalAfterBytes = 1;
  int signalNumber = 0;
};

struct RunResult {
  bool started = false;  // fork and exec succeeded
  int exitCode = -1;     // exit status; -1 when ended by a signal
  int signal = 0;        // the signal that ended it, or 0
  bool timedOut = false;
  bool signalSent = false;  // RunOptions::signalNumber was sent
  std::string out;       // captured standard output (StdoutMode::Capture)
  std::string err;       // captured standard error
};

RunResult runProgram(const std::string& exe, const RunOptions& options);

// Whole-text match of `actual` against `pattern`, which is literal text except:
//   {TIME} an elapsed time as the run summary prints it ("0.012 sec",
//          "75.123 sec == 01 m 15.123 s")
//   {ANY}  any text, line ends included
bool matchText(const std::string& pattern, const std::string& actual);

// A fresh directory under $TMPDIR (or /tmp), removed with its contents at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to path()/name; true on success.
  bool write(const std::string& name, const std::string& bytes) const;
  // Reads path()/name whole; empty when it cannot be read.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

private:
  std::string path_;
};

}  // namespace testsupport
