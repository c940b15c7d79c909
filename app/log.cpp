/*
 * Builds log lines from a layout chosen by level class and sends each line to every configured
 * sink: a shared FILE, low and high FILEs, matching file descriptors and a memory buffer. The
 * configuration and the counters live in file-level state. Presets and the logConf setters replace
 * or patch that state, then recompute the cached field lengths and recheck the memory buffer.
 * logPrint assembles prefix, name, level, time stamp, message and suffix into a line of at most
 * 4095 characters, and emitLine writes it, calling the console hook before standard output or
 * standard error.
 */
#include "app/log.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "app/console_hook.h"
#include "app/elapsed.h"
#include "core/conv.h"
#include "core/fileio.h"
#include "core/strutil.h"

namespace {

constexpr long long kLineSize = 4096;            // one log line and its terminator
constexpr long long kLineMax = kLineSize - 1;    // characters a line may hold
constexpr int kFieldMax = kLogFieldSize - 1;     // characters a configuration field may hold

// Lengths of the fields logPrint measures, cached per level class.
struct FieldLens {
  long long prefix;
  long long nameFmt;
  long long timeFmt;
  long long beforeMsg;
  long long afterMsg;
};

LogConf gConf{};  // all zero until a preset is installed: no sinks, nothing printed
LogStat gStat{};
// Indexed by level class; stale until recomputeLens runs after any change to gConf.
FieldLens gLens[4]{};
void (*gBeforeConsole)(int fd) = nullptr;

// Levels 0, 1 and 2 are their own class, and every other level falls into class 3, negative ones
// included, because the cast turns a negative level into a large unsigned value.
int levelClass(int level) { return static_cast<unsigned>(level) < 3u ? level : 3; }

// Copies at most kFieldMax characters and always terminates, so a longer source is cut and a null
// source gives an empty field.
void copyField(char (&dst)[kLogFieldSize], const char* src) {
  size_t n = src ? strnlen(src, kFieldMax) : 0;
  if (n > 0) memcpy(dst, src, n);
  dst[n] = 0;
}

// A configuration handed in by value may hold unterminated fields.
void terminateFields(LogConf& c) {
  for (LogConfLevel& e : c.levels) {
    char* fields[] = {e.prefix, e.nameFmt, e.levelFmt, e.timeFmt, e.levelFmt2, e.beforeMsg, e.afterMsg};
    for (char* f : fields) f[kFieldMax] = 0;
  }
  c.appName[kFieldMax] = 0;
}

void recomputeLens() {
  for (int i = 0; i < 4; ++i) {
    const LogConfLevel& e = gConf.levels[i];
    gLens[i] = FieldLens{static_cast<long long>(strlen(e.prefix)), static_cast<long long>(strlen(e.nameFmt)),
                         static_cast<long long>(strlen(e.timeFmt)), static_cast<long long>(strlen(e.beforeMsg)),
                         static_cast<long long>(strlen(e.afterMsg))};
  }
}

// Keeps the memory buffer only when `used` leaves room for the terminator.
bool applyMemRule(long long used) {
  // Without a buffer there is nothing to keep, and the counter is only reset.
  if (gConf.memBuf == nullptr) {
    gStat.memUsed = 0;
    return true;
  }
  // used must lie in 0..memSize-1: memSize 100 accepts 0..99 and terminates at memBuf[used]. Any
  // other value drops the buffer and returns false.
  if (gConf.memSize > 0 && used >= 0 && used < gConf.memSize) {
    gStat.memUsed = used;
    gConf.memBuf[used] = 0;
    return true;
  }
  gConf.memBuf = nullptr;
  gConf.memSize = 0;
  gStat.memUsed = 0;
  return false;
}

// timeMask bit i set: level class i gets the time stamp "%s ".
LogConf makePreset(unsigned timeMask) {
  static const char* const kPrefixes[4] = {"~~ ", "!_ ", "!! ", "~_ "};
  LogConf c{};
  for (int i = 0; i < 4; ++i) {
    LogConfLevel& e = c.levels[i];
    copyField(e.prefix, kPrefixes[i]);
    copyField(e.nameFmt, "%s ");
    // Mask 0x8 stamps only class 3, 0xE stamps classes 1, 2 and 3, and 0xF stamps all four.
    copyField(e.timeFmt, (timeMask >> i) & 1u ? "%s " : "");
    copyField(e.beforeMsg, "| ");
    copyField(e.afterMsg, "\n");
  }
  c.timeKind = eLogFnTimeApp;
  c.timeDecimals = 3;
  // Every preset writes all levels to standard error through fileAll and stamps app time with 3
  // decimals.
  c.fileAll = stderr;
  return c;
}

bool installPreset(unsigned timeMask, const char* appName) {
  LogConf c = makePreset(timeMask);
  // The pass level and the thread setting survive a preset. Layout, sinks and counters do not, and
  // any memory buffer is dropped because the preset has none.
  c.passLevel = gConf.passLevel;
  c.threadSync = gConf.threadSync;
  copyField(c.appName, appName);
  gConf = c;
  gStat = LogStat{};
  recomputeLens();
  return applyMemRule(0);
}

// A line under construction; every addition is cut to the room left.
struct Line {
  char buf[kLineSize];
  long long len = 0;

  void add(const char* s, long long n) {
    // n is cut to the room left below kLineMax, so buf[len] always has a slot for the terminator.
    if (n > kLineMax - len) n = kLineMax - len;
    if (n > 0) memcpy(buf + len, s, static_cast<size_t>(n));
    len += n;
    buf[len] = 0;
  }
  void addv(const char* fmt, va_list ap) {
    // vsnprintf returns the length it wanted, not what it wrote, so len is capped at kLineMax when
    // the output was truncated; a negative return adds nothing.
    int n = vsnprintf(buf + len, static_cast<size_t>(kLineSize - len), fmt, ap);
    if (n > 0) len = (n > kLineMax - len) ? kLineMax : len + n;
    buf[len] = 0;
  }
  [[gnu::format(printf, 2, 3)]] void addf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    addv(fmt, ap);
    va_end(ap);
  }
  void addTime(const char* fmt, const tm& t) {
    size_t n = strftime(buf + len, static_cast<size_t>(kLineSize - len), fmt, &t);
    len += static_cast<long long>(n);  // 0 when it did not fit: nothing added
    buf[len] = 0;
  }
};

// Position just past the first "%S" conversion of a strftime format, or -1.
long long findSecondsEnd(const char* fmt) {
  // "%H:%M:%S" returns 8. In "%%S" the pair %% is skipped, so the S is literal text; a trailing
  // lone % ends the scan.
  for (long long i = 0; fmt[i] != 0; ++i) {
    if (fmt[i] != '%') continue;
    if (fmt[i + 1] == 'S') return i + 2;
    if (fmt[i + 1] == 0) break;
    ++i;  // skip the conversion letter, "%%" included
  }
  return -1;
}

// Splits the format right after %S so the sub-second digits land after the seconds: "%H:%M:%S "
// with 3 decimals gives HH:MM:SS.mmm and then the trailing space.
void addWallClock(Line& line, const char* timeFmt, int decimals) {
  timespec now = timeRealTS();
  tm t{};
  // The time is broken down as UTC; when that fails, nothing is added.
  if (gmtime_r(&now.tv_sec, &t) == nullptr) return;
  long long split = findSecondsEnd(timeFmt);
  if (split < 0) {
    line.addTime(timeFmt, t);
    return;
  }
  // split never exceeds the field's length, which stays below kLogFieldSize, so head fits.
  char head[kLogFieldSize];
  memcpy(head, timeFmt, static_cast<size_t>(split));
  head[split] = 0;
  line.addTime(head, t);
  if (decimals > 0) {
    char nine[16];
    // Nanoseconds are padded to nine digits so leading zeros stay; more than 9 decimals are cut to
    // nine.
    snprintf(nine, sizeof nine, "%09ld", static_cast<long>(now.tv_nsec));
    line.add(".", 1);
    line.add(nine, decimals < 9 ? decimals : 9);
  }
  line.addTime(timeFmt + split, t);
}

void addTimeStamp(Line& line, const char* timeFmt) {
  long long ns = 0;
  // The app, boot and CPU kinds print seconds through the format's %s, the UTC kinds use the
  // format as a strftime pattern, and any other kind adds nothing.
  switch (gConf.timeKind) {
    case eLogFnTimeApp: ns = timeAppNs(); break;
    case eLogFnTimeBoot: ns = timeBootNs(); break;
    case eLogFnTimeCpu: ns = timeCpuNs(); break;
    case eLogFnTimeUtc:
    case eLogFnTimeUtc2: addWallClock(line, timeFmt, gConf.timeDecimals); return;
    default: return;
  }
  char seconds[32];
  long long n = 0;
  // On failure the stamp is empty rather than partial.
  if (!cstrFromIntDecSet(seconds, n, sizeof seconds, ns, 9, gConf.timeDecimals, 0, '0')) n = 0;
  seconds[n] = 0;
  line.addf(timeFmt, seconds);
}

bool writeAllFd(int fd, const char* p, long long n) {
  // count goes in as the byte count and must come back equal to it, so a short write counts as
  // failure.
  long long count = n;
  int err = 0;
  return cbufWriteCopyFd(fd, p, count, err) && count == n;
}

// Emits a finished line to every sink that takes this level.
bool emitLine(int level, const char* line, long long len) {
  bool written = false;
  bool failed = false;
  auto toFile = [&](FILE* f) {
    if (f == nullptr) return;
    written = true;
    logBeforeConsole(f);
    size_t w = fwrite(line, 1, static_cast<size_t>(len), f);
    if (w != static_cast<size_t>(len) || fflush(f) != 0) failed = true;
  };
  auto toFd = [&](int fd) {
    // fd 0 means no descriptor sink, so standard input is never written.
    if (fd == 0) return;
    written = true;
    logBeforeConsoleFd(fd);
    if (!writeAllFd(fd, line, len)) failed = true;
  };
  toFile(gConf.fileAll);
  // Levels 0 and below reach the low sinks and levels 1 and above the high ones; fileAll and fdAll
  // take every level.
  if (level <= 0) toFile(gConf.fileLow);
  if (level >= 1) toFile(gConf.fileHigh);
  toFd(gConf.fdAll);
  if (level <= 0) toFd(gConf.fdLow);
  if (level >= 1) toFd(gConf.fdHigh);
  if (gConf.memBuf != nullptr && gConf.memSize > 0) {
    written = true;
    // room keeps one byte for the terminator. memUsed grows by the full len even when the copy is
    // cut, so overruns are seen: with memSize 10, memUsed 5 and len 8, 4 bytes are copied, memUsed
    // reaches 13, is clamped to 9 and the call fails.
    long long room = gConf.memSize - 1 - gStat.memUsed;
    long long n = len < room ? len : room;
    if (n > 0) memcpy(gConf.memBuf + gStat.memUsed, line, static_cast<size_t>(n));
    gStat.memUsed += len;
    if (gStat.memUsed >= gConf.memSize) {
      gStat.memUsed = gConf.memSize - 1;
      failed = true;
    }
    gConf.memBuf[gStat.memUsed] = 0;
  }
  // A line that reached no sink counts as failure, as does an empty line.
  return len > 0 && written && !failed;
}

}  // namespace

bool logPrint(int level, const char* fmt, ...) {
  if (fmt == nullptr) return false;
  // Levels below the pass level are dropped uncounted and reported as success.
  if (level < gConf.passLevel) return true;
  Line line;
  // An empty format gives a bare newline with no layout and is not counted.
  if (fmt[0] == 0) {
    line.add("\n", 1);
    return emitLine(level, line.buf, line.len);
  }
  const int cls = levelClass(level);
  ++gStat.counts[cls];
  const LogConfLevel& e = gConf.levels[cls];
  const FieldLens& lens = gLens[cls];
  line.add(e.prefix, lens.prefix);
  if (gConf.appName[0] != 0 && lens.nameFmt > 0) line.addf(e.nameFmt, gConf.appName);
  if (e.levelFmt[0] != 0) line.addf(e.levelFmt, level);
  if (lens.timeFmt > 0) addTimeStamp(line, e.timeFmt);
  if (e.levelFmt2[0] != 0) line.addf(e.levelFmt2, level);
  line.add(e.beforeMsg, lens.beforeMsg);
  va_list ap;
  va_start(ap, fmt);
  line.addv(fmt, ap);
  va_end(ap);
  while (line.len > 0 && line.buf[line.len - 1] == ' ') --line.len;
  if (line.len > kLineMax - lens.afterMsg) line.len = kLineMax - lens.afterMsg;
  line.add(e.afterMsg, lens.afterMsg);
  return emitLine(level, line.buf, line.len);
}

// Frames the lines between two empty log lines. Each line gets head, an optional 1-based number
// and tail, and a text that yields no line gives one entry with (-) in place of a number.
bool logPrintLines(int level, const char* head, const char* text, const char* tail, bool noNumbers) {
  if (head == nullptr) head = "";
  if (text == nullptr) text = "";
  if (tail == nullptr) tail = "";
  bool ok = logPrint(level, "");
  CxStr1p all;
  if (!all.setCstr(text)) ok = false;
  CxStr1p line;
  CxStr1p out;
  long long pos = 0;
  long long number = 0;
  char num[32];
  while (strTokenOneNL(line, pos, all)) {
    ++number;
    bool built = out.setCstr(head);
    if (!noNumbers) {
      // The space before the number appears only when head is not empty: head "x" gives "x (1) "
      // and an empty head gives "(1) ".
      snprintf(num, sizeof num, head[0] != 0 ? " (%lli) " : "(%lli) ", number);
      built = out.addCstr(num) && built;
    }
    built = out.addObj(line) && built;
    built = out.addCstr(tail) && built;
    // The built text goes through "%s" so a % in the input is never read as a conversion.
    ok = logPrint(level, "%s", out.cstr()) && built && ok;
  }
  if (number == 0) {
    bool built = out.setCstr(head);
    built = out.addCstr(head[0] != 0 ? " (-) " : "(-) ") && built;
    built = out.addCstr(tail) && built;
    ok = logPrint(level, "%s", out.cstr()) && built && ok;
  }
  ok = logPrint(level, "") && ok;
  return ok;
}

bool logInitTimeNone(const char* appName) { return installPreset(0x0u, appName); }
bool logInitTimeImportant(const char* appName) { return installPreset(0x8u, appName); }
bool logInitTimeErrors(const char* appName) { return installPreset(0xEu, appName); }
bool logInitTimeAlways(const char* appName) { return installPreset(0xFu, appName); }

// Back to the all-zero state: later prints that pass the level reach no sink and return false.
bool logZero() {
  gConf = LogConf{};
  gStat = LogStat{};
  recomputeLens();
  return true;
}

// The counters are cleared but memUsed comes from the caller, so appending to a partly filled
// buffer can continue.
bool logConf(const LogConf& conf, long long memUsed) {
  gConf = conf;
  terminateFields(gConf);
  for (long long& c : gStat.counts) c = 0;
  recomputeLens();
  return applyMemRule(memUsed);
}

bool logConfAppName(const char* appName) {
  copyField(gConf.appName, appName);
  recomputeLens();
  return applyMemRule(gStat.memUsed);
}

bool logConfTimeStamp(ELogFnTime kind, int decimals, const char* timeFmt) {
  gConf.timeKind = kind;
  gConf.timeDecimals = decimals;
  for (LogConfLevel& e : gConf.levels) copyField(e.timeFmt, timeFmt);
  recomputeLens();
  return applyMemRule(gStat.memUsed);
}

bool logConfPassLevel(int level) {
  gConf.passLevel = level;
  recomputeLens();
  return applyMemRule(gStat.memUsed);
}

// A null hook turns the console notifications off.
void logConfBeforeConsole(void (*hook)(int fd)) { gBeforeConsole = hook; }

void logBeforeConsoleFd(int fd) {
  if (gBeforeConsole != nullptr && (fd == 1 || fd == 2)) gBeforeConsole(fd);
}

void logBeforeConsole(FILE* f) {
  // Only the process's own stdout and stderr objects trigger the hook, compared by pointer.
  if (f != nullptr && f == stdout) logBeforeConsoleFd(1);
  if (f != nullptr && f == stderr) logBeforeConsoleFd(2);
}

bool logConfThreadSync(bool on) {
  gConf.threadSync = on;
  recomputeLens();
  return applyMemRule(gStat.memUsed);
}

LogConf logGetConf() { return gConf; }
LogStat logGetStat() { return gStat; }
int logGetPassLevel() { return gConf.passLevel; }
// Any level number maps through levelClass, so -1 and 7 both read the class 3 counter.
long long logGetCount(int levelClassNumber) { return gStat.counts[levelClass(levelClassNumber)]; }
