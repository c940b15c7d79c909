/*
 * Tests the descriptor and stream layer against a scratch directory, real pipes and scripted read
 * and write calls. ScriptedCalls swaps fdHookRead and fdHookWrite for functions that replay
 * results from g_script and record the sizes asked and the bytes written. This lets the tests
 * drive the retry rules exactly: five transient failures in a row are tolerated, and any progress
 * renews that budget. Other tests cover argument errors, move-writes that keep the unwritten rest,
 * error-code adaptation, the special device names, open modes, loading and saving whole files, and
 * stream flushing.
 */
#include "core/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fileio_hooks.h"

#include "tests/support/test_util.h"

namespace {

// A scratch directory per test, removed with everything in it afterwards.
class FileIo : public ::testing::Test {
protected:
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the name of the created directory.
  void SetUp() override {
    char tmpl[] = "/tmp/quib_fileio_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // Writes the exact bytes through raw calls, creating or truncating the file, and returns its
  // path, so fixture files do not depend on the code under test.
  std::string put(const char* name, const std::string& bytes) const {
    std::string p = path(name);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return p;
  }
  static std::string slurp(const std::string& p) {
    std::string out;
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
  }

  std::string dir_;
};

// Byte i is i % 251, so zero bytes occur. Since 251 does not divide 4096, data shifted by a chunk,
// or by any offset under 251, no longer matches.
std::string allBytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

// A pipe whose ends are closed with the object; either end may be made non-blocking.
struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      r = fds[0];
      w = fds[1];
    }
  }
  ~Pipe() {
    if (r >= 0) ::close(r);
    if (w >= 0) ::close(w);
  }
  static void nonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
};

// Scripted raw calls: a step > 0 moves that many bytes (at most what was asked),
// 0 reports end of file (or a zero write), a step < 0 fails with errno -step.
// Past the script every call fails with EAGAIN.
struct Script {
  std::vector<long long> steps;
  size_t next = 0;
  int calls = 0;
  // Sizes requested by each call, in order.
  std::vector<size_t> asked;
  std::string written;
} g_script;

ssize_t scriptedStep(size_t n) {
  ++g_script.calls;
  g_script.asked.push_back(n);
  long long step = g_script.next < g_script.steps.size() ? g_script.steps[g_script.next++] : -EAGAIN;
  if (step < 0) {
    errno = static_cast<int>(-step);
    return -1;
  }
  // A positive step is capped at n, so a step of 100000 against a 4096-byte request moves 4096.
  return static_cast<ssize_t>(static_cast<size_t>(step) < n ? static_cast<size_t>(step) : n);
}
ssize_t scriptedRead(int, void* buf, size_t n) {
  ssize_t r = scriptedStep(n);
  // Scripted reads fill with 'x', which tells scripted data apart from file data.
  if (r > 0) memset(buf, 'x', static_cast<size_t>(r));
  return r;
}
ssize_t scriptedWrite(int, const void* buf, size_t n) {
  ssize_t r = scriptedStep(n);
  if (r > 0) g_script.written.append(static_cast<const char*>(buf), static_cast<size_t>(r));
  return r;
}

// Puts the scripted calls in place for the life of the object.
struct ScriptedCalls {
  FdReadCall oldRead = fdHookRead;
  FdWriteCall oldWrite = fdHookWrite;
  // g_script is reset on construction, so a second ScriptedCalls made while one is alive starts a
  // new script. It saves the hooks that are already scripted, and destruction in reverse order
  // still ends with the original calls.
  explicit ScriptedCalls(std::vector<long long> steps) {
    g_script = Script{};
    g_script.steps = std::move(steps);
    fdHookRead = scriptedRead;
    fdHookWrite = scriptedWrite;
  }
  ~ScriptedCalls() {
    fdHookRead = oldRead;
    fdHookWrite = oldWrite;
  }
};

// Each row gives the script, then whether the call succeeds, the code left in err, the raw call
// count and the bytes moved. Example: five EAGAINs, 3 bytes, then six EAGAINs take 12 calls; the 3
// bytes renew the budget, and the sixth failure in a row ends with false, code 11 and count 3.
// EINTR and EINVAL are transient for reads and EBUSY for writes, while EIO and EPIPE stop at once.
TEST(FdRetry, TransientFailuresAreRetriedFiveTimesInARow) {
  constexpr long long A = -EAGAIN;
  struct Case {
    const char* what;
    bool write;
    std::vector<long long> steps;
    bool ok;
    int err;
    int calls;
    long long moved;
  } cases[] = {
      {"read gives up on the sixth failure", false, {A, A, A, A, A, A, 9}, false, 11, 6, 0},
      {"read: progress renews the budget", false, {A, A, A, A, A, 3, A, A, A, A, A, 0}, true, 0, 12, 3},
      {"read: budget spent after progress", false, {A, A, A, A, A, 3, A, A, A, A, A, A}, false, 11, 12, 3},
      {"read retries interrupted calls", false, {-EINTR, -EINTR, 4, 0}, true, 0, 4, 4},
      {"read retries invalid-argument codes", false, {-EINVAL, -EINVAL, -EINVAL, -EINVAL, -EINVAL, -EINVAL}, false, 22, 6, 0},
      {"read stops at a hard error", false, {2, -EIO}, false, 5, 2, 2},
      {"read ends at end of file", false, {5, 0}, true, 0, 2, 5},
      {"write gives up on the sixth failure", true, {A, A, A, A, A, A, 10}, false, 11, 6, 0},
      {"write retries busy", true, {-EBUSY, -EBUSY, 10}, true, 0, 3, 10},
      {"write: progress renews the budget", true, {A, A, A, A, A, 4, A, A, A, A, A, 6}, true, 0, 12, 10},
      {"write stops at a broken pipe", true, {3, -EPIPE}, false, 32, 2, 3},
      {"write: a zero result is no progress", true, {0, 10}, false, 0, 1, 0},
  };
  for (const Case& c : cases) {
    ScriptedCalls scripted(c.steps);
    char buf[11] = "0123456789";
    long long count = 10;
    int err = -1;
    bool ok = c.write ? cbufWriteCopyFd(5, buf, count, err) : cbufReadFd(5, buf, count, err);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(g_script.calls, c.calls) << c.what;
    EXPECT_EQ(count, c.moved) << c.what;
    if (!c.write) {
      // A read terminates the buffer right after the bytes it moved.
      EXPECT_EQ(buf[count], 0) << c.what;
    }
  }
}

// Reads ask for at most 4096 bytes at a time: 4096 + 4096 + 1808 = 10000.
TEST(FdRetry, ReadsGoInChunksOf4096) {
  ScriptedCalls scripted({100000, 100000, 100000});
  std::vector<char> buf(10001);
  long long count = 10000;
  int err = -1;
  EXPECT_TRUE(cbufReadFd(5, buf.data(), count, err));
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(g_script.asked, (std::vector<size_t>{4096, 4096, 1808}));
}

// An empty non-blocking pipe never becomes readable here, so the read spends its retry budget and
// fails with code 11 and nothing read.
TEST(FdRetry, EmptyNonBlockingPipeGivesUpWithTryAgain) {
  Pipe p;
  Pipe::nonBlocking(p.r);
  char buf[8];
  long long count = 7;
  int err = 0;
  EXPECT_FALSE(cbufReadFd(p.r, buf, count, err));
  EXPECT_EQ(err, 11);
  EXPECT_EQ(count, 0);

  // The duplicated descriptor belongs to the stream, so fclose below leaves p.r for the Pipe
  // destructor.
  FILE* fp = fdopen(dup(p.r), "rb");
  ASSERT_NE(fp, nullptr);
  count = 7;
  EXPECT_FALSE(cbufReadFs(fp, buf, count, err));
  EXPECT_EQ(err, 11);
  // Once data has arrived and the writer is gone, the same stream reads to its end.
  ASSERT_EQ(::write(p.w, "abc", 3), 3);
  ::close(p.w);
  p.w = -1;
  count = 7;
  // The earlier failure does not stick to the stream: the next read returns the three bytes and
  // treats end of file as success.
  EXPECT_TRUE(cbufReadFs(fp, buf, count, err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(buf, "abc");
  fclose(fp);
}

// A negative descriptor gives code 9. A null buffer, a zero-count read or a negative count gives
// 12. A zero-count write succeeds with code 2, even with a null buffer.
TEST(FdTransfer, ArgumentErrors) {
  Pipe p;
  char buf[8] = "abc";
  struct Case {
    const char* what;
    // The copy-write rows wrap cbufWriteCopyFd in lambdas so every row fits this one
    // function-pointer type.
    bool (*call)(int fd, char* b, long long& n, int& e);
    int fd;
    bool nullBuf;
    long long count;
    bool ok;
    int err;
  } cases[] = {
      {"read, bad descriptor", cbufReadFd, -1, false, 3, false, 9},
      {"read, null buffer", cbufReadFd, p.r, true, 3, false, 12},
      {"read, count 0", cbufReadFd, p.r, false, 0, false, 12},
      {"copy-write, bad descriptor", [](int f, char* b, long long& n, int& e) { return cbufWriteCopyFd(f, b, n, e); }, -1, false, 3, false, 9},
      {"copy-write, null buffer", [](int f, char* b, long long& n, int& e) { return cbufWriteCopyFd(f, b, n, e); }, p.w, true, 3, false, 12},
      {"copy-write, negative count", [](int f, char* b, long long& n, int& e) { return cbufWriteCopyFd(f, b, n, e); }, p.w, false, -1, false, 12},
      {"copy-write, count 0", [](int f, char* b, long long& n, int& e) { return cbufWriteCopyFd(f, b, n, e); }, p.w, true, 0, true, 2},
      {"move-write, bad descriptor", cbufWriteMoveFd, -1, false, 3, false, 9},
      {"move-write, null buffer", cbufWriteMoveFd, p.w, true, 3, false, 12},
      {"move-write, count 0", cbufWriteMoveFd, p.w, false, 0, true, 2},
  };
  for (const Case& c : cases) {
    long long n = c.count;
    int err = -1;
    EXPECT_EQ(c.call(c.fd, c.nullBuf ? nullptr : buf, n, err), c.ok) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
  long long n = 3;
  int err = -1;
  EXPECT_FALSE(cbufReadFs(nullptr, buf, n, err));
  EXPECT_EQ(err, 9);
  EXPECT_FALSE(cbufWriteCopyFs(nullptr, buf, n, err, "f"));
  EXPECT_EQ(err, 9);
  EXPECT_FALSE(cbufWriteMoveFs(nullptr, buf, n, err, nullptr));
  EXPECT_EQ(err, 9);
  // Nothing reached the pipe.
  Pipe::nonBlocking(p.r);
  EXPECT_EQ(::read(p.r, buf, sizeof buf), -1);
}

// A non-blocking pipe accepts only part of 300000 bytes, and the move-write then fails with code
// 11. count is left as the unwritten rest, which now starts at buf[0] and is terminated, so
// written = size - count.
TEST(FdTransfer, MoveWriteLeavesTheUnwrittenRestInFront) {
  Pipe p;
  Pipe::nonBlocking(p.w);
  const std::string data = allBytes(300000);  // far more than a pipe holds
  std::vector<char> buf(data.begin(), data.end());
  long long count = static_cast<long long>(data.size());
  int err = 0;
  EXPECT_FALSE(cbufWriteMoveFd(p.w, buf.data(), count, err));
  EXPECT_EQ(err, 11);
  long long written = static_cast<long long>(data.size()) - count;
  ASSERT_GT(written, 0);
  ASSERT_GT(count, 0);
  EXPECT_EQ(memcmp(buf.data(), data.data() + written, static_cast<size_t>(count)), 0);
  EXPECT_EQ(buf[static_cast<size_t>(count)], 0);

  // What went out is exactly the front of the data.
  std::vector<char> got(static_cast<size_t>(written) + 1);
  long long want = written;
  int rerr = 0;
  // Reading exactly the written count succeeds because the pipe holds that many bytes.
  ASSERT_TRUE(cbufReadFd(p.r, got.data(), want, rerr));
  EXPECT_EQ(want, written);
  EXPECT_EQ(std::string(got.data(), static_cast<size_t>(written)), data.substr(0, static_cast<size_t>(written)));
}

// After 4 bytes go out and the next call fails with EPIPE, the string keeps only "efgh" with a
// matching length; a second script then writes the rest and empties the string.
TEST(FdTransfer, MoveWriteOfAStringKeepsWhatWasNotWritten) {
  ScriptedCalls scripted({4, -EPIPE});
  CxStr1p s("abcdefgh");
  int err = 0;
  EXPECT_FALSE(strWriteMoveFd(7, s, err));
  EXPECT_EQ(err, 32);
  EXPECT_STREQ(s.cstr(), "efgh");
  EXPECT_EQ(s.len(), 4);
  EXPECT_EQ(g_script.written, "abcd");

  ScriptedCalls again({100});
  EXPECT_TRUE(strWriteMoveFd(7, s, err));
  EXPECT_EQ(s.len(), 0);
  EXPECT_EQ(g_script.written, "efgh");
}

// When no byte was written, the buffer is not shifted and no terminator goes to buf[count], so the
// 'Z' past the offered bytes survives.
TEST(FdTransfer, MoveWriteWithNothingWrittenDoesNotTouchBytesBehindTheData) {
  ScriptedCalls scripted({-EPIPE});
  char buf[4] = {'a', 'b', 'c', 'Z'};  // only the first 3 bytes are offered
  long long count = 3;
  int err = 0;
  EXPECT_FALSE(cbufWriteMoveFd(7, buf, count, err));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buf[3], 'Z');
}

// Each row is errno, platform code, op tag and expected result. An 'f' tag or a null tag returns
// errno unchanged. A 'p' tag can map to another code depending on errno, the platform code and
// whether the tag ends in r or w.
TEST(ErrAdapt, PipeTagsMapPlatformCodesFileTagsKeepErrno) {
  struct Case {
    int errnoValue, lastError;
    const char* op;
    int want;
  } cases[] = {
      {22, 232, "pr", 11}, {22, 232, "pw", 32}, {22, 232, "fr", 22},
      {9, 0, "pr", 32},    {9, 183, "pw", 32},  {9, 0, "pw", 9},    {9, 0, "fw", 9},
      {0, 5, "pr", 9},     {0, 5, "fr", 0},
      {0, 6, "pw", 32},    {22, 6, "pw", 32},   {0, 6, "pr", 0},
      {0, 109, "pr", 32},  {22, 109, "fw", 22},
      {11, 0, "fr", 11},   {5, 0, "fw", 5},     {4, 0, nullptr, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errnrAdapt(c.errnoValue, c.lastError, c.op), c.want)
        << c.errnoValue << " " << c.lastError << " " << (c.op ? c.op : "null");
  // errnrGetAdapt applies the same mapping to the current errno.
  errno = EPIPE;
  EXPECT_EQ(errnrGetAdapt("fw"), 32);

  // Codes 0 to 63 are scanned to pin down the exact retry sets: EINTR, EAGAIN and EINVAL for
  // reads, and 2, EINTR, EAGAIN and EBUSY for writes.
  std::vector<int> readAgain, writeAgain;
  for (int code = 0; code < 64; ++code) {
    if (errIsReadAgain(code)) readAgain.push_back(code);
    if (errIsWriteAgain(code)) writeAgain.push_back(code);
  }
  EXPECT_EQ(readAgain, (std::vector<int>{4, 11, 22}));
  EXPECT_EQ(writeAgain, (std::vector<int>{2, 4, 11, 16}));
}

// The standard device names map to descriptors 0, 1 and 2 for every mode tried. fdClose reports
// success on them but leaves them open, as fcntl confirms.
TEST_F(FileIo, DevNamesReachStandardDescriptorsAndNullDevice) {
  for (const char* mode : {"", "r", "rb", "w", "a", "t"}) {
    EXPECT_EQ(fdOpen("/dev/stdin", mode), 0) << mode;
    EXPECT_EQ(fdOpen("/dev/stdout", mode), 1) << mode;
    EXPECT_EQ(fdOpen("/dev/stderr", mode), 2) << mode;
  }
  for (int fd : {0, 1, 2}) {
    EXPECT_TRUE(fdClose(fd));
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << fd << " was closed";
  }
  long long n = 0;
  int err = 0;
  EXPECT_TRUE(cbufWriteCopyFd(fdOpen("/dev/stdout", "w"), "", n, err));

  // The stream side maps the same names to stdin, stdout and stderr, and fsClose on these or on
  // null returns true without closing anything.
  EXPECT_EQ(fsOpen("/dev/stdin", "rb"), stdin);
  EXPECT_EQ(fsOpen("/dev/stdout", "wb"), stdout);
  EXPECT_EQ(fsOpen("/dev/stderr", "wb"), stderr);
  EXPECT_TRUE(fsClose(stdout));
  EXPECT_TRUE(fsClose(stderr));
  EXPECT_TRUE(fsClose(stdin));
  EXPECT_TRUE(fsClose(nullptr));
  EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
  EXPECT_EQ(fsGetFD(stderr), 2);
  EXPECT_EQ(fsGetFD(nullptr), -1);

  // The null device discards writes and reads as empty.
  int fd = fdOpen("/dev/null", "w");
  // /dev/null gets a real descriptor above the standard three.
  ASSERT_GE(fd, 3);
  n = 5;
  EXPECT_TRUE(cbufWriteCopyFd(fd, "hello", n, err));
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(fdClose(fd));
  CxStr1p out("junk");
  EXPECT_TRUE(strFileLoadFd("/dev/null", out, nullptr, 0));
  EXPECT_EQ(out.len(), 0);
  EXPECT_TRUE(strFileSaveFd("/dev/null", "discarded", nullptr));
  FILE* fp = fsOpen("/dev/null", "rb");
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(fsClose(fp));
}

TEST_F(FileIo, OpenRejectsEmptyArgumentsAndMissingFiles) {
  EXPECT_EQ(fdOpen("", "r"), -1);
  EXPECT_EQ(fdOpen(nullptr, "r"), -1);
  EXPECT_EQ(fdOpen(path("x").c_str(), nullptr), -1);
  EXPECT_EQ(fdOpen(path("missing").c_str(), "rb"), -1);
  EXPECT_EQ(fsOpen("", "rb"), nullptr);
  EXPECT_EQ(fsOpen(nullptr, "rb"), nullptr);
  EXPECT_EQ(fsOpen(path("x").c_str(), nullptr), nullptr);
  EXPECT_EQ(fsOpen(path("missing").c_str(), "rb"), nullptr);
}

// Each row writes "J" at the start of the opened file and compares the result. A read-only
// descriptor makes the write fail with code 9.
TEST_F(FileIo, OpenModeLetters) {
  struct Case {
    const char* mode;
    const char* before;  // null: no file yet
    bool writable;
    const char* after;
  } cases[] = {
      {"w", "hello", true, "J"},        // truncate
      {"wb", nullptr, true, "J"},       // create
      {"a", "hello", true, "helloJ"},   // append
      {"ab", nullptr, true, "J"},
      {"t", "hello", true, "Jello"},    // create, no truncation
      {"r", "hello", false, "hello"},   // read-only
      {"rb", "hello", false, "hello"},
      {"xyz", "hello", false, "hello"}, // unknown letters add nothing
  };
  for (const Case& c : cases) {
    std::string p = path("mode");
    unlink(p.c_str());
    if (c.before) put("mode", c.before);
    int fd = fdOpen(p.c_str(), c.mode);
    ASSERT_GE(fd, 3) << c.mode;
    long long n = 1;
    int err = 0;
    EXPECT_EQ(cbufWriteCopyFd(fd, "J", n, err), c.writable) << c.mode;
    if (!c.writable) {
      EXPECT_EQ(err, 9) << c.mode;
    }
    EXPECT_TRUE(fdClose(fd));
    EXPECT_EQ(slurp(p), c.after) << c.mode;
  }
  // A created file gets mode 0666 minus the bits in the process umask.
  int fd = fdOpen(path("fresh").c_str(), "w");
  ASSERT_GE(fd, 3);
  fdClose(fd);
  struct stat st;
  ASSERT_EQ(stat(path("fresh").c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and put straight back.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// max limits the bytes read and 0 means no limit, while a missing file or a negative max fails. On
// every path out is replaced, never appended to, and a loaded buffer is terminated.
TEST_F(FileIo, LoadWholeFiles) {
  const std::string binary = allBytes(1000) + std::string(3, '\0');
  const std::string big = allBytes(100000);  // many reads and string growths
  const std::string hundred = allBytes(100);
  const std::string empty;
  struct Case {
    const char* name;
    const std::string* content;  // null: no such file
    long long max;
    bool ok;
    std::string want;
  } cases[] = {
      {"missing", nullptr, 0, false, ""},
      {"empty", &empty, 0, true, ""},
      {"binary", &binary, 0, true, binary},
      {"big", &big, 0, true, big},
      {"hundred", &hundred, 10, true, hundred.substr(0, 10)},
      {"hundred-all", &hundred, 1000, true, hundred},
      {"negative-max", &hundred, -1, false, ""},
  };
  for (const Case& c : cases) {
    std::string p = c.content ? put(c.name, *c.content) : path(c.name);
    CxStr1p out("previous text");
    EXPECT_EQ(strFileLoadFd(p.c_str(), out, nullptr, c.max), c.ok) << c.name;
    EXPECT_EQ(str(out), c.want) << c.name;
    EXPECT_EQ(out.len(), static_cast<long long>(c.want.size())) << c.name;
    if (out.data) {
      EXPECT_EQ(out.data[out.len()], 0) << c.name;
    }
  }
  CxStr1p out;
  EXPECT_FALSE(strFileLoadFd("", out, nullptr, 0));
  EXPECT_FALSE(strFileLoadFd(dir_.c_str(), out, nullptr, 0));  // a directory cannot be read
}

// "n" turns both CR LF and a lone CR into LF; with no tag the bytes stay as stored.
TEST_F(FileIo, LoadCanNormaliseLineEnds) {
  std::string p = put("text", "a\r\nb\rc\n");
  CxStr1p out;
  EXPECT_TRUE(strFileLoadFd(p.c_str(), out, "n", 0));
  EXPECT_STREQ(out.cstr(), "a\nb\nc\n");
  EXPECT_TRUE(strFileLoadFd(p.c_str(), out, nullptr, 0));
  EXPECT_STREQ(out.cstr(), "a\r\nb\rc\n");
}

// Scripted reads return 5 'x' bytes and then EIO. Open itself is not scripted, so the real file
// opens normally.
TEST_F(FileIo, LoadFailsWhenAReadErrorCutsTheFileShort) {
  std::string p = put("file", "contents");
  ScriptedCalls scripted({5, -EIO});
  CxStr1p out;
  EXPECT_FALSE(strFileLoadFd(p.c_str(), out, nullptr, 0));
  EXPECT_EQ(out.len(), 5);  // what arrived before the failure stays

  // The reader itself counts the partial read as done and leaves the code.
  ScriptedCalls again({5, -EIO});
  int fd = fdOpen(p.c_str(), "rb");
  CxStr1p s(">");
  int err = 0;
  // The five bytes are appended after the existing ">" rather than replacing it.
  EXPECT_TRUE(strReadAllFd(fd, s, err, 0));
  EXPECT_EQ(err, 5);
  EXPECT_STREQ(s.cstr(), ">xxxxx");
  fdClose(fd);
}

// strReadFd appends at most count bytes, or one 4096-byte chunk when count is 0, and strReadAllFd
// appends until end of file. Both continue from the descriptor's current offset, so 10 + 4096
// bytes are already in place before the rest arrives.
TEST_F(FileIo, ReadIntoStrings) {
  const std::string data = allBytes(10000);
  std::string p = put("data", data);
  int fd = fdOpen(p.c_str(), "rb");
  ASSERT_GE(fd, 3);
  CxStr1p s("head:");
  int err = -1;
  EXPECT_TRUE(strReadFd(fd, s, err, 10));
  EXPECT_EQ(str(s), "head:" + data.substr(0, 10));
  EXPECT_TRUE(strReadFd(fd, s, err, 0));  // one chunk of 4096
  EXPECT_EQ(str(s), "head:" + data.substr(0, 4106));
  EXPECT_TRUE(strReadAllFd(fd, s, err, 0));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(str(s), "head:" + data);
  EXPECT_TRUE(strReadFd(fd, s, err, 0));  // at the end: nothing more, no error
  EXPECT_EQ(s.len(), 10005);
  EXPECT_TRUE(fdClose(fd));

  EXPECT_FALSE(strReadAllFd(-1, s, err, 0));
  EXPECT_EQ(err, 9);
  EXPECT_EQ(s.len(), 10005);
}

// A null or empty tag replaces the file and "a" appends; saving empty data still truncates or
// creates the file.
TEST_F(FileIo, SaveReplacesOrAppends) {
  std::string p = path("out");
  EXPECT_TRUE(strFileSaveFd(p.c_str(), "abc", nullptr));
  EXPECT_EQ(slurp(p), "abc");
  EXPECT_TRUE(strFileSaveFd(p.c_str(), "de", ""));
  EXPECT_EQ(slurp(p), "de");
  EXPECT_TRUE(strFileSaveFd(p.c_str(), "fg", "a"));
  EXPECT_EQ(slurp(p), "defg");
  EXPECT_TRUE(strFileSaveFd(p.c_str(), CxStr1p(), nullptr));  // empty data truncates
  EXPECT_EQ(slurp(p), "");
  EXPECT_TRUE(strFileSaveFd(path("new-empty").c_str(), CxStr1p(), "a"));
  EXPECT_EQ(slurp(path("new-empty")), "");

  // Binary data with zero bytes round-trips through save and load.
  const std::string bin = allBytes(5000);
  EXPECT_TRUE(strFileSaveFd(p.c_str(), bytes(bin), nullptr));
  CxStr1p back;
  EXPECT_TRUE(strFileLoadFd(p.c_str(), back, nullptr, 0));
  EXPECT_EQ(str(back), bin);

  EXPECT_FALSE(strFileSaveFd("", "x", nullptr));
  EXPECT_FALSE(strFileSaveFd(path("no/such/dir").c_str(), "x", nullptr));
  EXPECT_FALSE(strFileSaveFd("/dev/full", "x", nullptr));  // the write fails: not a success
}

// FsFile keeps fd equal to fileno(fp). A failed open leaves fp null and fd -1, and open refuses
// while a stream is held, whereas reopen switches to the other file.
TEST_F(FileIo, FsFileOpenCloseReopen) {
  std::string a = put("a", "first");
  std::string b = put("b", allBytes(10000));
  FsFile f;
  EXPECT_FALSE(f.open(path("missing").c_str(), "rb"));
  EXPECT_EQ(f.fp, nullptr);
  EXPECT_EQ(f.fd, -1);
  EXPECT_FALSE(f.open("", "rb"));
  EXPECT_FALSE(f.open(a.c_str(), ""));

  ASSERT_TRUE(f.open(a.c_str(), "rb"));
  EXPECT_GE(f.fd, 3);
  EXPECT_EQ(f.fd, fileno(f.fp));
  FILE* first = f.fp;
  EXPECT_FALSE(f.open(b.c_str(), "rb"));  // already holds a stream
  EXPECT_EQ(f.fp, first);

  ASSERT_TRUE(f.reopen(CxStr1p(b.c_str()), "rb"));
  std::vector<char> buf(20001);
  long long count = 20000;
  int err = -1;
  // Asking for 20000 bytes of a 10000-byte file succeeds at end of file with the real count and a
  // terminator.
  EXPECT_TRUE(cbufReadFs(f.fp, buf.data(), count, err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(std::string(buf.data(), 10000), allBytes(10000));
  EXPECT_EQ(buf[10000], 0);

  EXPECT_TRUE(f.close());
  EXPECT_EQ(f.fp, nullptr);
  EXPECT_EQ(f.fd, -1);
  EXPECT_TRUE(f.close());

  // Through the /dev/stdout name the object holds descriptor 1, which close leaves open.
  ASSERT_TRUE(f.open("/dev/stdout", "wb"));
  EXPECT_EQ(f.fd, 1);
  EXPECT_TRUE(f.close());
  EXPECT_NE(fcntl(1, F_GETFD), -1);
}

// A null tag leaves the bytes in the stream buffer while "f" flushes, so the file shows all seven
// bytes only after the second write. The move-write empties its buffer and leaves a zero at the
// front.
TEST_F(FileIo, StreamWritesWithAndWithoutFlush) {
  std::string p = path("stream");
  FsFile f;
  ASSERT_TRUE(f.open(p.c_str(), "wb"));
  long long n = 3;
  int err = -1;
  EXPECT_TRUE(cbufWriteCopyFs(f.fp, "abc", n, err, nullptr));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(slurp(p), "");  // still in the stream's buffer
  char moving[] = "defg";
  n = 4;
  EXPECT_TRUE(cbufWriteMoveFs(f.fp, moving, n, err, "f"));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(moving[0], 0);
  EXPECT_EQ(slurp(p), "abcdefg");
  n = 0;
  EXPECT_TRUE(cbufWriteCopyFs(f.fp, nullptr, n, err, "f"));
  EXPECT_EQ(err, 2);
  EXPECT_TRUE(f.close());

  // A flush that fails turns the write into a failure.
  FILE* full = fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  n = 3;
  EXPECT_FALSE(cbufWriteCopyFs(full, "abc", n, err, "f"));
  // Writes to /dev/full fail for lack of space, which is reported here as code 28.
  EXPECT_EQ(err, 28);
  fclose(full);
}

// BufPod starts null and valid, and fill0 fails without a buffer. reserve grows to exactly the
// size asked, never shrinks and keeps existing bytes, and destroy returns the object to null with
// size 0.
TEST(BufPodTest, ReserveKeepsContents) {
  BufPod b;
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(b.isValid());
  EXPECT_FALSE(b.fill0());
  ASSERT_TRUE(b.reserve(4));
  EXPECT_EQ(b.size, 4);
  memcpy(b.data, "wxyz", 4);
  EXPECT_TRUE(b.reserve(2));  // already large enough
  EXPECT_EQ(b.size, 4);
  ASSERT_TRUE(b.reserve(100));
  EXPECT_EQ(b.size, 100);  // exactly what was asked
  EXPECT_EQ(memcmp(b.data, "wxyz", 4), 0);
  EXPECT_TRUE(b.fill0());
  EXPECT_EQ(b.data[0], 0);
  EXPECT_EQ(b.data[99], 0);
  EXPECT_TRUE(b.isValid());
  b.destroy();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(b.size, 0);
  EXPECT_TRUE(b.isOk());
}

}  // namespace
