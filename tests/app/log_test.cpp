/*
 * Exercises the logger, the echo helpers and the memory-compare helpers by reading back what they
 * write. The LogTest fixture clears global logger state with logZero, installs the time-less
 * preset for app name "quib", and makes a memory buffer the only sink. logged() then returns the
 * buffer bytes from `from` up to memUsed. Redirect points stdout or stderr at a temporary file so
 * echo output can be captured. matchesShape checks time-stamped lines digit by digit. Each fixture
 * test ends with logZero, so no sink or count carries into the next test.
 */
#include "app/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Reads everything written so far to a descriptor that refers to a file.
std::string readFd(int fd) {
  std::string out;
  char buf[4096];
  off_t off = 0;
  for (;;) {
    // pread reads at an explicit offset, so the file position that the writer keeps at the end
    // never moves. A return of 0 (end of file) or -1 (error) ends the loop.
    ssize_t n = pread(fd, buf, sizeof buf, off);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    off += n;
  }
  return out;
}

std::string readStream(FILE* f) {
  // Flushing first moves the stream's buffered bytes into the file, so the descriptor read sees
  // them.
  fflush(f);
  return readFd(fileno(f));
}

// Points a standard stream's descriptor at a temporary file (or at `target`)
// until finish(); a failed flush leaves nothing behind in the stream.
class Redirect {
 public:
  // The stream is flushed before the swap so that earlier buffered text does not land in the
  // capture. The old descriptor is kept in saved_. With no target, the tmpfile handle is kept in
  // tmp_ so finish() can read it back and fclose can remove it. dup2 makes the stream's own
  // descriptor number refer to the new file.
  explicit Redirect(FILE* stream, const char* target = nullptr) : stream_(stream), fd_(fileno(stream)) {
    fflush(stream_);
    saved_ = dup(fd_);
    file_ = target ? open(target, O_WRONLY) : fileno(tmp_ = tmpfile());
    dup2(file_, fd_);
  }
  ~Redirect() { finish(); }
  // finish() can be called more than once: after the first call saved_ is -1, so the destructor's
  // call returns "" and touches nothing.
  std::string finish() {
    if (saved_ < 0) return "";
    fflush(stream_);
    // Purging drops bytes that a failed flush could not write, for example to /dev/full, and
    // clearerr resets the error flag. Without these, that text and the error state would carry
    // over to the real stream once it is restored.
    __fpurge(stream_);
    clearerr(stream_);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
    // Only a temporary file is read back. A named target returns "" and only its descriptor is
    // closed.
    std::string out = tmp_ ? readFd(file_) : "";
    if (tmp_)
      fclose(tmp_);
    else
      close(file_);
    return out;
  }

 private:
  FILE* stream_;
  int fd_;
  // -1 means no redirection is active. finish() relies on this value.
  int saved_ = -1;
  int file_ = -1;
  FILE* tmp_ = nullptr;
};

// Matches text against a shape: '#' is one digit, '*' one or more digits,
// every other byte stands for itself.
bool matchesShape(const char* text, const char* shape) {
  // For example, shape "*.##" matches "12.34": '*' takes "12", '.' matches itself, and each '#'
  // takes one digit. If the text ends early, its 0 byte fails any digit test or literal
  // comparison.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (; *shape != 0; ++shape) {
    if (*shape == '*') {
      if (!digit(*text)) return false;
      while (digit(*text)) ++text;
    } else if (*shape == '#') {
      if (!digit(*text++)) return false;
    } else if (*shape != *text++) {
      return false;
    }
  }
  // The text must be used up as well, so "12.345" fails against "*.##".
  return *text == 0;
}

// Builds the line the preset is expected to write: for example, logLine("~~ ", "hi") gives "~~
// quib | hi\n".
std::string logLine(const std::string& prefix, const std::string& msg) { return prefix + "quib | " + msg + "\n"; }

// The program's preset with the memory buffer as the only sink.
class LogTest : public ::testing::Test {
 protected:
  char mem[8192];

  void SetUp() override {
    // Clearing first drops any configuration, counts or sinks left by an earlier test before the
    // preset is installed.
    logZero();
    ASSERT_TRUE(logInitTimeNone("quib"));
    // The preset writes to stderr (see the presets test). useMem removes that stream so the memory
    // buffer is the only sink.
    useMem(sizeof mem);
  }
  void TearDown() override { logZero(); }

  // `used` is how many bytes already in mem the logger should treat as written. logConf rejects
  // sizes and used values that break the buffer rule, which the ASSERT catches.
  void useMem(long long size, long long used = 0) {
    from = 0;
    LogConf c = logGetConf();
    c.fileAll = nullptr;
    c.memBuf = mem;
    c.memSize = size;
    ASSERT_TRUE(logConf(c, used));
  }
  long long from = 0;  // start of what logged() returns

  // Reads the bytes from `from` up to the logger's current used count, so each test sees only the
  // lines written after the last mark or clear.
  std::string logged() const {
    return std::string(mem + from, static_cast<size_t>(logGetStat().memUsed - from));
  }
  // Starts logged() at the end of what is in the buffer, keeping the counts.
  void mark() { from = logGetStat().memUsed; }
  // Empties the buffer; installing the configuration again clears the counts.
  void clearMem() {
    from = 0;
    LogConf c = logGetConf();
    ASSERT_TRUE(logConf(c, 0));
  }
};

TEST_F(LogTest, PrefixAndCountPerLevelClass) {
  struct Case {
    int level;
    const char* prefix;
    int cls;
  } cases[] = {
      {0, "~~ ", 0}, {1, "!_ ", 1}, {2, "!! ", 2}, {-1, "~_ ", 3},
      {7, "~_ ", 3}, {3, "~_ ", 3}, {INT_MIN, "~_ ", 3}, {INT_MAX, "~_ ", 3},
  };
  // Lines below the pass level are dropped. INT_MIN lets even the INT_MIN case through.
  logConfPassLevel(INT_MIN);
  for (const Case& c : cases) {
    mark();
    // Levels 0, 1 and 2 have their own class and prefix. Every other level, including -1, 3, 7,
    // INT_MIN and INT_MAX, falls into class 3 with prefix "~_ ".
    long long before = logGetStat().counts[c.cls];
    EXPECT_TRUE(logPrint(c.level, "hello %s", "you")) << c.level;
    EXPECT_EQ(logged(), logLine(c.prefix, "hello you")) << c.level;
    EXPECT_EQ(logGetStat().counts[c.cls], before + 1) << c.level;
  }
  // Any class other than 0..2 reads class 3.
  EXPECT_EQ(logGetCount(3), 5);
  // Five of the eight cases land in class 3, so the count is 5.
  EXPECT_EQ(logGetCount(-5), 5);
  EXPECT_EQ(logGetCount(1000), 5);
  // Only the level-2 case reached class 2.
  EXPECT_EQ(logGetCount(2), 1);
}

TEST_F(LogTest, LineShape) {
  struct Case {
    const char* name;
    std::function<bool()> print;
    std::string want;
  } cases[] = {
      {"printf conventions", [] { return logPrint(0, "%lli|%i|%u|%X|%s", -5LL, 7, 8u, 255u, "s"); },
       logLine("~~ ", "-5|7|8|FF|s")},
      {"trailing blanks removed", [] { return logPrint(0, "abc   "); }, logLine("~~ ", "abc")},
      {"only blanks are removed", [] { return logPrint(0, "abc\t "); }, logLine("~~ ", "abc\t")},
      {"empty message", [] { return logPrint(2, "%s", ""); }, "!! quib |\n"},
      {"embedded line end kept", [] { return logPrint(1, "a\nb"); }, logLine("!_ ", "a\nb")},
  };
  // Each case starts from an empty buffer, so logged() holds only that case's line.
  for (const Case& c : cases) {
    clearMem();
    EXPECT_TRUE(c.print()) << c.name;
    EXPECT_EQ(logged(), c.want) << c.name;
  }
}

TEST_F(LogTest, AppName) {
  // With an empty name, the name and its following space disappear, which leaves "~~ | m".
  logConfAppName("");
  EXPECT_TRUE(logPrint(0, "m"));
  EXPECT_EQ(logged(), "~~ | m\n");

  clearMem();
  // A 50-character name is stored cut to 40 characters, and the line uses the cut name.
  std::string longName(50, 'n');
  logConfAppName(longName.c_str());
  EXPECT_EQ(std::string(logGetConf().appName), std::string(40, 'n'));
  EXPECT_TRUE(logPrint(0, "m"));
  EXPECT_EQ(logged(), "~~ " + std::string(40, 'n') + " | m\n");
}

// An empty format writes only the line end and does not count as a line. A null format writes
// nothing and returns false.
TEST_F(LogTest, EmptyFormatIsABareLineEndAndNotCounted) {
  EXPECT_TRUE(logPrint(2, ""));
  EXPECT_EQ(logged(), "\n");
  EXPECT_EQ(logGetCount(2), 0);
  EXPECT_FALSE(logPrint(0, nullptr));
  EXPECT_EQ(logged(), "\n");
  EXPECT_EQ(logGetCount(0), 0);
}

// The 5000 x's are cut so the whole line is 4095 bytes. The line end sits at index 4094, so index
// 4093 is the last x.
TEST_F(LogTest, LongMessageIsCutKeepingTheLineEnd) {
  std::string msg(5000, 'x');
  EXPECT_TRUE(logPrint(0, "%s", msg.c_str()));
  std::string line = logged();
  ASSERT_EQ(line.size(), 4095u);
  EXPECT_EQ(line.substr(0, 11), "~~ quib | x");
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line[4093], 'x');

  // A longer line end is kept whole as well.
  LogConf c = logGetConf();
  // A 7-byte line end " <end>\n" replaces "\n" for class 0. The line stays 4095 bytes, and its
  // last 8 bytes are one x followed by the whole end: 4095 - 8 = 4087.
  strcpy(c.levels[0].afterMsg, " <end>\n");
  ASSERT_TRUE(logConf(c, 0));
  EXPECT_TRUE(logPrint(0, "%s", msg.c_str()));
  line = logged();
  ASSERT_EQ(line.size(), 4095u);
  EXPECT_EQ(line.substr(4095 - 8), "x <end>\n");
}

TEST_F(LogTest, PassLevelFiltersBeforeCounting) {
  struct Case {
    int pass;
    int level;
    bool shown;
  } cases[] = {
      {0, -1, false}, {0, 0, true},  {-1, -1, true}, {3, 2, false},
      {3, 0, false},  {3, -1, false}, {3, 3, true},  {3, 9, true},
  };
  // The cases show that a line is written only when its level is at least the pass level. For
  // example, pass 3 drops level 2 but keeps levels 3 and 9. A line that is dropped is not counted
  // either.
  for (const Case& c : cases) {
    clearMem();
    logConfPassLevel(c.pass);
    EXPECT_EQ(logGetPassLevel(), c.pass);
    long long before = logGetCount(c.level);
    EXPECT_TRUE(logPrint(c.level, "m")) << c.pass << " " << c.level;
    EXPECT_EQ(logged().empty(), !c.shown) << c.pass << " " << c.level;
    EXPECT_EQ(logGetCount(c.level), before + (c.shown ? 1 : 0)) << c.pass << " " << c.level;
  }
  // An empty line is filtered too.
  clearMem();
  // At pass 3 even a bare line end from level 2 is dropped.
  logConfPassLevel(3);
  EXPECT_TRUE(logPrint(2, ""));
  EXPECT_EQ(logged(), "");
}

TEST_F(LogTest, MemoryBufferRule) {
  LogConf c = logGetConf();
  struct Case {
    long long size, used;
    bool kept;
  } cases[] = {
      {0, 0, false}, {-1, 0, false}, {16, 16, false}, {16, -1, false}, {16, 15, true}, {16, 0, true},
  };
  // A buffer is accepted only when size > 0 and 0 <= used < size, which leaves room for the
  // terminator. Size 16 with used 16, or with used -1, is rejected. A rejected buffer returns
  // false and is not installed.
  for (const Case& k : cases) {
    c.memBuf = mem;
    c.memSize = k.size;
    EXPECT_EQ(logConf(c, k.used), k.kept) << k.size << " " << k.used;
    EXPECT_EQ(logGetConf().memBuf, k.kept ? mem : nullptr) << k.size << " " << k.used;
  }
  // No buffer at all is fine.
  c.memBuf = nullptr;
  // With no buffer, `used` is not checked. The configuration has no file or descriptor sink
  // either, so nothing can take the line and logPrint fails.
  EXPECT_TRUE(logConf(c, 99));
  EXPECT_FALSE(logPrint(0, "no sink"));
}

TEST_F(LogTest, MemoryBufferAppendsAfterTheUsedPartAndFillsUp) {
  memcpy(mem, "abc", 3);
  // The first 3 bytes already hold "abc" and are kept. The logger writes its terminator at index
  // 3, just after them.
  useMem(40, 3);
  EXPECT_EQ(logGetStat().memUsed, 3);
  EXPECT_EQ(mem[3], 0);
  EXPECT_TRUE(logPrint(0, "12345"));  // 16 bytes: 19 of 39 used
  EXPECT_EQ(logged(), "abc" + logLine("~~ ", "12345"));

  // The setters keep what is in use.
  logConfPassLevel(0);
  // Changing a single setting keeps the memory sink's used count instead of clearing it the way a
  // full logConf(c, 0) does.
  logConfThreadSync(true);
  EXPECT_TRUE(logGetConf().threadSync);
  EXPECT_EQ(logGetStat().memUsed, 19);

  // 20 more bytes fill it exactly (39 and the terminator): still a success.
  EXPECT_TRUE(logPrint(0, "123456789"));
  EXPECT_EQ(logGetStat().memUsed, 39);
  // Nothing more fits: the line is lost and the write counts as failed.
  EXPECT_FALSE(logPrint(0, "x"));
  EXPECT_EQ(logGetStat().memUsed, 39);
  EXPECT_EQ(mem[39], 0);

  // A fresh 16-byte buffer has 15 usable bytes. "~~ quib | abcdefghijkl\n" is 23 bytes, so only
  // its first 15 bytes, "~~ quib | abcde", are kept, the terminator follows them, and the call
  // fails.
  useMem(16);
  EXPECT_FALSE(logPrint(0, "abcdefghijkl"));
  EXPECT_EQ(logGetStat().memUsed, 15);
  EXPECT_STREQ(mem, "~~ quib | abcde");
}

TEST_F(LogTest, EverySinkGetsTheLevelsItTakes) {
  FILE* files[6];
  for (FILE*& f : files) ASSERT_NE(f = tmpfile(), nullptr);
  LogConf c = logGetConf();
  c.fileAll = files[0];
  c.fileLow = files[1];
  c.fileHigh = files[2];
  c.fdAll = fileno(files[3]);
  c.fdLow = fileno(files[4]);
  c.fdHigh = fileno(files[5]);
  // Pass level -1 lets the level -1 line through. The expected contents show that levels -1 and 0
  // go to the low sinks, levels 1 and 2 go to the high sinks, and every level goes to the "all"
  // sinks.
  c.passLevel = -1;
  ASSERT_TRUE(logConf(c, 0));
  const std::string lines[] = {logLine("~_ ", "v"), logLine("~~ ", "i"), logLine("!_ ", "w"), logLine("!! ", "e")};
  EXPECT_TRUE(logPrint(-1, "v"));
  EXPECT_TRUE(logPrint(0, "i"));
  EXPECT_TRUE(logPrint(1, "w"));
  EXPECT_TRUE(logPrint(2, "e"));
  const std::string all = lines[0] + lines[1] + lines[2] + lines[3];
  const std::string low = lines[0] + lines[1];
  const std::string high = lines[2] + lines[3];
  const std::string want[6] = {all, low, high, all, low, high};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(readStream(files[i]), want[i]) << "sink " << i;
  EXPECT_EQ(logged(), all);
  // Clearing the logger before closing the streams means it no longer holds FILE pointers that are
  // about to be closed.
  logZero();
  for (FILE* f : files) fclose(f);
}

TEST_F(LogTest, AFailedSinkMakesTheLineFail) {
  // Every write to /dev/full fails for lack of space, so both the stream and the raw descriptor on
  // it give a sink that always fails.
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  int fullFd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fullFd, 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct Case {
    const char* name;
    std::function<void(LogConf&)> set;
  } cases[] = {
      {"stream on a full disk", [&](LogConf& c) { c.fileAll = full; }},
      {"high stream on a full disk", [&](LogConf& c) { c.fileHigh = full; }},
      {"descriptor on a full disk", [&](LogConf& c) { c.fdAll = fullFd; }},
      {"closed descriptor", [&](LogConf& c) { c.fdLow = 1000; }},
  };
  for (const Case& k : cases) {
    LogConf c = logGetConf();
    c.fileAll = nullptr;
    c.fileHigh = nullptr;
    c.fdAll = fds[1];  // a working sink next to the failing one
    c.fdLow = 0;
    k.set(c);
    ASSERT_TRUE(logConf(c, 0));
    // Only the "closed descriptor" case sets fdLow. It logs at level 0 to reach that low sink. The
    // other cases log at level 2 to reach the "all" and high sinks.
    EXPECT_FALSE(logPrint(c.fdLow ? 0 : 2, "m")) << k.name;
    EXPECT_GT(logGetStat().memUsed, 0) << k.name;  // the memory sink still got it
    // Clearing the error flag and purging the unwritten bytes keeps one case's failure from
    // carrying into the next case that uses `full`.
    clearerr(full);
    __fpurge(full);
  }
  // The working pipe received every line.
  char buf[256];
  // The descriptor case replaces fdAll with fullFd, so the pipe gets only three lines: two level-2
  // lines and then the level-0 line from the last case.
  ssize_t n = read(fds[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0),
            logLine("!! ", "m") + logLine("!! ", "m") + logLine("~~ ", "m"));
  logZero();
  fclose(full);
  close(fullFd);
  close(fds[0]);
  close(fds[1]);
}

TEST(LogUnconfigured, NothingIsPrintedWithoutSinks) {
  logZero();
  // stderr is captured to show that an unconfigured logger does not fall back to it.
  Redirect err(stderr);
  EXPECT_FALSE(logPrint(2, "lost"));
  EXPECT_EQ(err.finish(), "");
}

TEST(LogPresets, EachPresetStampsItsClasses) {
  struct Case {
    const char* name;
    bool (*init)(const char*);
    unsigned timeMask;
  } cases[] = {
      {"none", logInitTimeNone, 0x0},
      {"important", logInitTimeImportant, 0x8},
      {"errors", logInitTimeErrors, 0xE},
      {"always", logInitTimeAlways, 0xF},
  };
  const char* prefixes[4] = {"~~ ", "!_ ", "!! ", "~_ "};
  for (const Case& k : cases) {
    logZero();
    logConfPassLevel(-1);
    logConfThreadSync(true);
    // The name "x" and the logged line below give the presets something to reset. After init, the
    // name must be "quib", the count 0 and memUsed 0.
    ASSERT_TRUE(logInitTimeNone("x"));
    LogConf before = logGetConf();
    before.fileAll = nullptr;
    char mem[64];
    before.memBuf = mem;
    before.memSize = sizeof mem;
    logConf(before, 0);
    logPrint(0, "counted");
    // The pass level and thread sync set before the init must survive it, while sinks, counts and
    // buffer use are reset.
    ASSERT_TRUE(k.init("quib")) << k.name;
    LogConf c = logGetConf();
    EXPECT_STREQ(c.appName, "quib");
    EXPECT_EQ(c.timeKind, eLogFnTimeApp);
    EXPECT_EQ(c.timeDecimals, 3);
    EXPECT_EQ(c.passLevel, -1) << k.name;
    EXPECT_TRUE(c.threadSync) << k.name;
    EXPECT_EQ(c.fileAll, stderr);
    EXPECT_EQ(c.fileLow, nullptr);
    EXPECT_EQ(c.fileHigh, nullptr);
    EXPECT_EQ(c.fdAll + c.fdLow + c.fdHigh, 0);
    EXPECT_EQ(c.memBuf, nullptr);
    EXPECT_EQ(logGetCount(0), 0) << k.name;
    EXPECT_EQ(logGetStat().memUsed, 0);
    for (int i = 0; i < 4; ++i) {
      const LogConfLevel& e = c.levels[i];
      EXPECT_STREQ(e.prefix, prefixes[i]);
      EXPECT_STREQ(e.nameFmt, "%s ");
      EXPECT_STREQ(e.levelFmt, "");
      // Bit i of timeMask says whether class i gets the "%s " time format. For example, 0xE stamps
      // classes 1, 2 and 3 but not class 0.
      EXPECT_STREQ(e.timeFmt, (k.timeMask >> i) & 1 ? "%s " : "") << k.name << " " << i;
      EXPECT_STREQ(e.levelFmt2, "");
      EXPECT_STREQ(e.beforeMsg, "| ");
      EXPECT_STREQ(e.afterMsg, "\n");
    }
  }
  logZero();
}

TEST_F(LogTest, TimeStamps) {
  struct Case {
    const char* name;
    ELogFnTime kind;
    int decimals;
    const char* fmt;
    const char* shape;  // of the whole line
  } cases[] = {
      {"application time", eLogFnTimeApp, 3, "%s ", "~~ quib *.### | m\n"},
      {"no decimals", eLogFnTimeApp, 0, "%s ", "~~ quib * | m\n"},
      {"boot clock", eLogFnTimeBoot, 6, "[%s] ", "~~ quib [*.######] | m\n"},
      {"cpu time", eLogFnTimeCpu, 9, "%s ", "~~ quib *.######### | m\n"},
      {"wall clock", eLogFnTimeUtc, 3, "%Y-%m-%dT%H:%M:%SZ ", "~~ quib ####-##-##T##:##:##.###Z | m\n"},
      {"wall clock, nine digits", eLogFnTimeUtc2, 12, "%H:%M:%S ", "~~ quib ##:##:##.######### | m\n"},
      {"wall clock, no seconds", eLogFnTimeUtc, 3, "%H:%M ", "~~ quib ##:## | m\n"},
      {"wall clock, no decimals", eLogFnTimeUtc, 0, "%S ", "~~ quib ## | m\n"},
      {"literal percent", eLogFnTimeUtc, 2, "%%S=%S ", "~~ quib %S=##.## | m\n"},
      {"kind none", eLogFnTimeNone, 3, "%s ", "~~ quib | m\n"},
      {"unknown kind", static_cast<ELogFnTime>(9), 3, "%s ", "~~ quib | m\n"},
  };
  // The shapes show how the fraction is added: it follows the seconds field with `decimals`
  // digits. It is capped at nine digits (12 asks for more). It is left out when decimals is 0 or
  // the format has no %S. The "none" kind and an unknown kind drop the stamp along with its
  // trailing space.
  for (const Case& k : cases) {
    clearMem();
    ASSERT_TRUE(logConfTimeStamp(k.kind, k.decimals, k.fmt));
    EXPECT_TRUE(logPrint(0, "m"));
    EXPECT_TRUE(matchesShape(logged().c_str(), k.shape)) << k.name << ": " << logged();
  }
  // The format is copied to every class and cut to 40 characters.
  std::string longFmt(45, 'f');
  // The 45-character format ends up as 40 characters in all four classes.
  logConfTimeStamp(eLogFnTimeApp, 3, longFmt.c_str());
  for (const LogConfLevel& e : logGetConf().levels) EXPECT_EQ(std::string(e.timeFmt), std::string(40, 'f'));
}

TEST_F(LogTest, PrintLinesNumbersEachLine) {
  struct Case {
    const char* head;
    const char* text;
    const char* tail;
    bool noNumbers;
    std::vector<std::string> lines;
  } cases[] = {
      {"H", "a\nb", "T", false, {"H (1) aT", "H (2) bT"}},
      {"", "a\r\nb\n", "", false, {"(1) a", "(2) b"}},
      {"", "a\n\nb", "", false, {"(1) a", "(2)", "(3) b"}},
      {"H", "a\nb", "", true, {"Ha", "Hb"}},
      {"H", "", "T", false, {"H (-) T"}},
      {"", "", "", false, {"(-)"}},
      {nullptr, nullptr, nullptr, false, {"(-)"}},
  };
  for (const Case& k : cases) {
    clearMem();
    long long before = logGetCount(1);
    EXPECT_TRUE(logPrintLines(1, k.head, k.text, k.tail, k.noNumbers));
    // Each call writes a blank line before and after its block. CRLF counts as one break, a final
    // line end adds no empty line, and an empty line's trailing blank is removed. Empty or null
    // text gives one "(-)" line. The count rises by one per line written.
    std::string want = "\n";
    for (const std::string& l : k.lines) want += logLine("!_ ", l);
    want += "\n";
    EXPECT_EQ(logged(), want) << (k.text ? k.text : "(null)");
    EXPECT_EQ(logGetCount(1), before + static_cast<long long>(k.lines.size()));
  }
  // A line that cannot be written makes the whole call fail.
  useMem(24);
  EXPECT_FALSE(logPrintLines(0, "", "a\nbbbbbbbbbbbbbbbbbbb", "", false));
}

// ---- echo family -----------------------------------------------------------

class EchoStream : public ::testing::Test {
 protected:
  FILE* f = nullptr;
  void SetUp() override { ASSERT_NE(f = tmpfile(), nullptr); }
  void TearDown() override { fclose(f); }
  std::string written() { return readStream(f); }
};

TEST_F(EchoStream, WritesTextAndLineEnd) {
  // The text splits into "x", "y", "" and "z". The expected output shows that echoLines writes
  // head, optional number, line and tail for each line, and that empty text writes nothing at all.
  CxStr1p lines("x\r\ny\n\nz");
  EXPECT_TRUE(echos2stream(f));
  EXPECT_TRUE(echos2stream(f, "a"));
  EXPECT_TRUE(echos2stream(f, "a", nullptr, "c"));
  EXPECT_TRUE(echos2stream(f, "1", "2", "3", "4", "5"));
  EXPECT_TRUE(echof2stream(f, "%s-%lli-%02X", "x", -5LL, 10u));
  EXPECT_TRUE(echof2stream(f, nullptr));
  EXPECT_TRUE(echoLines2stream(f, "<", lines, ">"));
  EXPECT_TRUE(echoLines2stream(f, nullptr, lines, nullptr, "[", "] "));
  EXPECT_TRUE(echoLines2stream(f, "<", CxStr1p(""), ">"));
  EXPECT_EQ(written(),
            "\n"
            "a\n"
            "ac\n"
            "12345\n"
            "x--5-0A\n"
            "\n"
            "<x>\n<y>\n<>\n<z>\n"
            "[1] x\n[2] y\n[3] \n[4] z\n");
}

TEST(EchoFailures, FullDiskAndMissingStreamReturnFalse) {
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  struct Case {
    const char* name;
    std::function<bool(FILE*)> call;
  } cases[] = {
      {"echos2stream()", [](FILE* s) { return echos2stream(s); }},
      {"echos2stream(a)", [](FILE* s) { return echos2stream(s, "a"); }},
      {"echof2stream", [](FILE* s) { return echof2stream(s, "%i", 1); }},
      {"echoLines2stream", [](FILE* s) { return echoLines2stream(s, "", CxStr1p("a\nb"), ""); }},
  };
  for (const Case& k : cases) {
    // With full buffering, stdio reports a failed write only when it flushes. Trying all three
    // modes checks that each helper still returns false.
    for (int mode : {_IOFBF, _IOLBF, _IONBF}) {
      setvbuf(full, nullptr, mode, 0);
      EXPECT_FALSE(k.call(full)) << k.name << " mode " << mode;
      __fpurge(full);
      clearerr(full);
    }
    // A null stream is refused with false.
    EXPECT_FALSE(k.call(nullptr)) << k.name;
  }
  fclose(full);

  // Standard output on a full disk.
  Redirect out(stdout, "/dev/full");
  EXPECT_FALSE(echos("x"));
  EXPECT_FALSE(echos());
  EXPECT_FALSE(echof("%s", "x"));
  EXPECT_FALSE(echon(5));
  EXPECT_FALSE(echoLines("", CxStr1p("a"), ""));
  // finish() purges the bytes that could not be written, so they do not reach the real stdout.
  out.finish();
}

TEST(EchoStandardStreams, EachMemberWritesItsText) {
  struct Case {
    const char* name;
    bool toErr;
    std::function<bool()> call;
    const char* want;
  } cases[] = {
      {"echos0", false, [] { return echos(); }, "\n"},
      {"echos1", false, [] { return echos("a"); }, "a\n"},
      {"echos2", false, [] { return echos("a", "b"); }, "ab\n"},
      {"echos3", false, [] { return echos("a", nullptr, "c"); }, "ac\n"},
      {"echos4", false, [] { return echos("a", "b", "c", "d"); }, "abcd\n"},
      {"echos5", false, [] { return echos("a", "b", "c", "d", "e"); }, "abcde\n"},
      {"echos2err", true, [] { return echos2err("e", "r", "r"); }, "err\n"},
      {"echos2err0", true, [] { return echos2err(); }, "\n"},
      {"echof", false, [] { return echof("%u-%s", 7u, "x"); }, "7-x\n"},
      {"echof2err", true, [] { return echof2err("%i", -3); }, "-3\n"},
      {"echoc", false, [] { return echoc('A'); }, "('A' 0x41 65)\n"},
      {"echoc line end", false, [] { return echoc('\n'); }, "('?' 0x0A 10)\n"},
      {"echoc high byte", true, [] { return echoc2err(static_cast<char>(0xE9)); }, "('?' 0xE9 233)\n"},
      {"echon", false, [] { return echon(-42); }, "-42\n"},
      {"echon2err", true, [] { return echon2err(LLONG_MAX); }, "9223372036854775807\n"},
      {"echod", false, [] { return echod(1.5); }, "1.500000000\n"},
      {"echod2err", true, [] { return echod2err(-0.25); }, "-0.250000000\n"},
      {"echodp", false, [] { return echodp(3.0, 2); }, "3.00\n"},
      {"echodp2err", true, [] { return echodp2err(3.0, 0); }, "3\n"},
      {"echold", false, [] { return echold(0.5L); }, "0.500000000\n"},
      {"echold2err", true, [] { return echold2err(2.0L); }, "2.000000000\n"},
      {"echoldp", false, [] { return echoldp(1.25L, 3); }, "1.250\n"},
      {"echoldp2err", true, [] { return echoldp2err(1.25L, 1); }, "1.2\n"},
      {"echosUntilTerm2", true, [] { return echosUntilTerm2("END", "a", "b", "END", "c", nullptr); }, "ab\n"},
      {"echosUntilTerm2 null", true, [] { return echosUntilTerm2(nullptr, "a", "b", nullptr); }, "ab\n"},
      {"echosUntilTerm2 first", true, [] { return echosUntilTerm2("a", "a", "b", nullptr); }, "\n"},
      {"echosUntilTerm2 no term", true, [] { return echosUntilTerm2("z", "a", nullptr); }, "a\n"},
      {"echoLines", false, [] { return echoLines("-", CxStr1p("a\nb"), ";", "", ": "); }, "-1: a;\n-2: b;\n"},
      {"echoLines2err", true, [] { return echoLines2err("", CxStr1p("q"), ""); }, "q\n"},
      {"echof2path empty", false, [] { return echof2path("", "p%i", 1); }, "p1\n"},
      {"echof2path stdout", false, [] { return echof2path("/Dev/StdOut", "p%i", 2); }, "p2\n"},
      {"echof2path stderr", true, [] { return echof2path("/DEV/STDERR", "p%i", 3); }, "p3\n"},
  };
  for (const Case& k : cases) {
    // Both standard streams are captured so the test can also check that the other stream received
    // nothing.
    Redirect other(k.toErr ? stdout : stderr);
    Redirect r(k.toErr ? stderr : stdout);
    EXPECT_TRUE(k.call()) << k.name;
    // echoc shows a printable character in quotes and '?' for a line end or a byte above 0x7F,
    // followed by the hexadecimal and decimal value. echosUntilTerm2 stops at the terminator or at
    // null. echof2path treats "" and any-case /dev/stdout or /dev/stderr as the standard streams.
    EXPECT_EQ(r.finish(), k.want) << k.name;
    EXPECT_EQ(other.finish(), "") << k.name;
  }
}

TEST(EchoToPath, AppendsToTheNamedFile) {
  std::string path = ::testing::TempDir() + "echo_path_test.txt";
  // Removing any file left from an earlier run keeps the appended content to exactly these two
  // lines.
  unlink(path.c_str());
  EXPECT_TRUE(echof2path(path.c_str(), "a%i", 1));
  EXPECT_TRUE(echof2path(path.c_str(), "b%i", 2));
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readStream(f), "a1\nb2\n");
  fclose(f);
  unlink(path.c_str());

  Redirect out(stdout);
  // /dev/null in any letter case takes the text without it reaching stdout.
  EXPECT_TRUE(echof2path("/dev/null", "x"));
  EXPECT_TRUE(echof2path("/Dev/Null", "x"));
  EXPECT_EQ(out.finish(), "");
  EXPECT_FALSE(echof2path("/dev/full", "x"));
  EXPECT_FALSE(echof2path((::testing::TempDir() + "no/such/dir/file").c_str(), "x"));
  std::string tooLong(PATH_MAX, 'p');
  // A name of PATH_MAX characters has no room left for its terminator, and the call fails.
  EXPECT_FALSE(echof2path(tooLong.c_str(), "x"));
}

// ---- memory comparison -----------------------------------------------------

TEST(MemCompare, SignOfTheFirstDifference) {
  const char* abc = "abc";
  const char* abd = "abd";
  const unsigned char high[] = {0x80};
  const unsigned char low[] = {0x01};
  struct Case {
    const void* a;
    const void* b;
    long long n;
    int cmp;
    bool exact;
  } cases[] = {
      {abc, abd, 3, -1, false},  {abd, abc, 3, 1, false}, {abc, abd, 2, 0, true},
      {abc, abc, 3, 0, true},    {abc, abd, 0, 0, true},  {abc, abd, -1, 0, true},
      {high, low, 1, 1, false},  // bytes compare as unsigned
      {nullptr, abc, 1, -1, false}, {abc, nullptr, 1, 1, false}, {nullptr, nullptr, 5, 0, true},
      {nullptr, abc, 0, 0, true},
  };
  for (const Case& c : cases) {
    // The result is only the sign: -1, 0 or 1. A length of 0 or less compares nothing, so the two
    // sides are equal. Null orders before non-null, and two nulls are equal.
    EXPECT_EQ(memCmp(c.a, c.b, c.n), c.cmp) << c.n;
    EXPECT_EQ(memIsExact(c.a, c.b, c.n), c.exact) << c.n;
    // The Ref variants are checked only where no null pointer would be read: when nothing is
    // compared, or when both pointers are real.
    if (c.n <= 0 || (c.a != nullptr && c.b != nullptr)) {
      EXPECT_EQ(memCmpRef(c.a, c.b, c.n), c.cmp) << c.n;
      EXPECT_EQ(memIsEqRef(c.a, c.b, c.n), c.exact) << c.n;
    }
  }
}

TEST(MemCompare, TwoLengths) {
  const char* ab = "ab";
  const char* abc = "abc";
  const char* b = "b";
  struct Case {
    const void* a;
    long long na;
    const void* b;
    long long nb;
    int cmp;
    bool exact;
  } cases[] = {
      {ab, 2, abc, 3, -1, false},     // shorter prefix orders first
      {abc, 3, ab, 2, 1, false},
      {abc, 3, abc, 3, 0, true},
      {b, 1, abc, 3, 1, false},       // first byte decides before the lengths
      {ab, 0, abc, 0, 0, true},
      {nullptr, 0, nullptr, 0, 0, true},
      {nullptr, 2, ab, 2, -1, false},
      {ab, 2, nullptr, 2, 1, false},
      {nullptr, 2, nullptr, 2, 0, true},
      {nullptr, 2, ab, 0, 1, false},  // length decides when nothing is compared
      {ab, -1, abc, 3, -1, false},    // a negative length
      {ab, 2, abc, -1, 1, false},
      {ab, -1, abc, 0, 0, true},
      {ab, 0, abc, -7, 0, true},
      {ab, -1, abc, -1, 0, true},
  };
  // The common prefix is compared first, then the lengths decide. A negative length acts as 0. For
  // example, {nullptr, 2, ab, 0} compares no bytes, and the longer side wins with 1.
  for (const Case& c : cases) {
    EXPECT_EQ(memCmp4(c.a, c.na, c.b, c.nb), c.cmp) << c.na << " " << c.nb;
    EXPECT_EQ(memIsExact4(c.a, c.na, c.b, c.nb), c.exact) << c.na << " " << c.nb;
  }
}

}  // namespace
