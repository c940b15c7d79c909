#include "app/log.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "app/elapsed.h"
#include "core/conv.h"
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
FieldLens gLens[4]{};

int levelClass(int level) { return static_cast<unsigned>(level) < 3u ? level : 3; }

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
  if (gConf.memBuf == nullptr) {
    gStat.memUsed = 0;
    return true;
  }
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
    copyField(e.timeFmt, (timeMask >> i) & 1u ? "%s " : "");
    copyField(e.beforeMsg, "| ");
    copyField(e.afterMsg, "\n");
  }
  c.timeKind = eLogFnTimeApp;
  c.timeDecimals = 3;
  c.fileAll = stderr;
  return c;
}

bool installPreset(unsigned timeMask, const char* appName) {
  LogConf c = makePreset(timeMask);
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
    if (n > kLineMax - len) n = kLineMax - len;
    if (n > 0) memcpy(buf + len, s, static_cast<size_t>(n));
    len += n;
    buf[len] = 0;
  }
  void addv(const char* fmt, va_list ap) {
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
  for (long long i = 0; fmt[i] != 0; ++i) {
    if (fmt[i] != '%') continue;
    if (fmt[i + 1] == 'S') return i + 2;
    if (fmt[i + 1] == 0) break;
    ++i;  // skip the conversion letter, "%%" included
  }
  return -1;
}

void addWallClock(Line& line, const char* timeFmt, int decimals) {
  timespec now = timeRealTS();
  tm t{};
  if (gmtime_r(&now.tv_sec, &t) == nullptr) return;
  long long split = findSecondsEnd(timeFmt);
  if (split < 0) {
    line.addTime(timeFmt, t);
    return;
  }
  char head[kLogFieldSize];
  memcpy(head, timeFmt, static_cast<size_t>(split));
  head[split] = 0;
  line.addTime(head, t);
  if (decimals > 0) {
    char nine[16];
    snprintf(nine, sizeof nine, "%09ld", static_cast<long>(now.tv_nsec));
    line.add(".", 1);
    line.add(nine, decimals < 9 ? decimals : 9);
  }
  line.addTime(timeFmt + split, t);
}

void addTimeStamp(Line& line, const char* timeFmt) {
  long long ns = 0;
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
  if (!cstrFromIntDecSet(seconds, n, sizeof seconds, ns, 9, gConf.timeDecimals, 0, '0')) n = 0;
  seconds[n] = 0;
  line.addf(timeFmt, seconds);
}

void (*gBeforeConsole)(int fd) = nullptr;

void beforeConsoleFd(int fd) {
  if (gBeforeConsole != nullptr && (fd == 1 || fd == 2)) gBeforeConsole(fd);
}

void beforeConsole(FILE* f) {
  if (f != nullptr && f == stdout) beforeConsoleFd(1);
  if (f != nullptr && f == stderr) beforeConsoleFd(2);
}

bool writeAllFd(int fd, const char* p, long long n) {
  while (n > 0) {
    ssize_t w = write(fd, p, static_cast<size_t>(n));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= w;
  }
  return true;
}

// Emits a finished line to every sink that takes this level.
bool emitLine(int level, const char* line, long long len) {
  bool written = false;
  bool failed = false;
  auto toFile = [&](FILE* f) {
    if (f == nullptr) return;
    written = true;
    beforeConsole(f);
    size_t w = fwrite(line, 1, static_cast<size_t>(len), f);
    if (w != static_cast<size_t>(len) || fflush(f) != 0) failed = true;
  };
  auto toFd = [&](int fd) {
    if (fd == 0) return;
    written = true;
    beforeConsoleFd(fd);
    if (!writeAllFd(fd, line, len)) failed = true;
  };
  toFile(gConf.fileAll);
  if (level <= 0) toFile(gConf.fileLow);
  if (level >= 1) toFile(gConf.fileHigh);
  toFd(gConf.fdAll);
  if (level <= 0) toFd(gConf.fdLow);
  if (level >= 1) toFd(gConf.fdHigh);
  if (gConf.memBuf != nullptr && gConf.memSize > 0) {
    written = true;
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
  return len > 0 && written && !failed;
}

// Stream writers of the echo family; each reports whether every write succeeded.
bool putCstr(FILE* f, const char* s) {
  if (s == nullptr || s[0] == 0) return true;
  size_t n = strlen(s);
  return fwrite(s, 1, n, f) == n;
}

bool endLine(FILE* f, bool ok) {
  if (fputc('\n', f) == EOF) ok = false;
  if (fflush(f) != 0) ok = false;
  return ok;
}

bool echoStrings(FILE* f, const char* const* s, int count) {
  if (f == nullptr) return false;
  beforeConsole(f);
  bool ok = true;
  for (int i = 0; i < count; ++i) ok = putCstr(f, s[i]) && ok;
  return endLine(f, ok);
}

bool echoFormatV(FILE* f, const char* fmt, va_list ap) {
  if (f == nullptr) return false;
  beforeConsole(f);
  bool ok = fmt == nullptr || vfprintf(f, fmt, ap) >= 0;
  return endLine(f, ok);
}

bool echoFormat(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
bool echoFormat(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(f, fmt, ap);
  va_end(ap);
  return ok;
}

bool isEqIcaseAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

bool echoChar(FILE* f, char ch) {
  unsigned u = static_cast<unsigned char>(ch);
  char shown = (u >= 0x20 && u < 0x7f) ? ch : '?';
  return echoFormat(f, "('%c' 0x%02X %u)", shown, u, u);
}

int signOf(int v) { return (v > 0) - (v < 0); }

}  // namespace

// ---- log -------------------------------------------------------------------

bool logPrint(int level, const char* fmt, ...) {
  if (fmt == nullptr) return false;
  if (level < gConf.passLevel) return true;
  Line line;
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
      snprintf(num, sizeof num, head[0] != 0 ? " (%lli) " : "(%lli) ", number);
      built = out.addCstr(num) && built;
    }
    built = out.addObj(line) && built;
    built = out.addCstr(tail) && built;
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

bool logZero() {
  gConf = LogConf{};
  gStat = LogStat{};
  recomputeLens();
  return true;
}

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

void logConfBeforeConsole(void (*hook)(int fd)) { gBeforeConsole = hook; }

bool logConfThreadSync(bool on) {
  gConf.threadSync = on;
  recomputeLens();
  return applyMemRule(gStat.memUsed);
}

LogConf logGetConf() { return gConf; }
LogStat logGetStat() { return gStat; }
int logGetPassLevel() { return gConf.passLevel; }
long long logGetCount(int levelClassNumber) { return gStat.counts[levelClass(levelClassNumber)]; }

// ---- echo ------------------------------------------------------------------

bool echos() { return echoStrings(stdout, nullptr, 0); }
bool echos(const char* a) { return echoStrings(stdout, &a, 1); }
bool echos(const char* a, const char* b) {
  const char* s[] = {a, b};
  return echoStrings(stdout, s, 2);
}
bool echos(const char* a, const char* b, const char* c) {
  const char* s[] = {a, b, c};
  return echoStrings(stdout, s, 3);
}
bool echos(const char* a, const char* b, const char* c, const char* d) {
  const char* s[] = {a, b, c, d};
  return echoStrings(stdout, s, 4);
}
bool echos(const char* a, const char* b, const char* c, const char* d, const char* e) {
  const char* s[] = {a, b, c, d, e};
  return echoStrings(stdout, s, 5);
}

bool echos2err() { return echoStrings(stderr, nullptr, 0); }
bool echos2err(const char* a) { return echoStrings(stderr, &a, 1); }
bool echos2err(const char* a, const char* b) {
  const char* s[] = {a, b};
  return echoStrings(stderr, s, 2);
}
bool echos2err(const char* a, const char* b, const char* c) {
  const char* s[] = {a, b, c};
  return echoStrings(stderr, s, 3);
}
bool echos2err(const char* a, const char* b, const char* c, const char* d) {
  const char* s[] = {a, b, c, d};
  return echoStrings(stderr, s, 4);
}
bool echos2err(const char* a, const char* b, const char* c, const char* d, const char* e) {
  const char* s[] = {a, b, c, d, e};
  return echoStrings(stderr, s, 5);
}

bool echos2stream(FILE* stream) { return echoStrings(stream, nullptr, 0); }
bool echos2stream(FILE* stream, const char* a) { return echoStrings(stream, &a, 1); }
bool echos2stream(FILE* stream, const char* a, const char* b) {
  const char* s[] = {a, b};
  return echoStrings(stream, s, 2);
}
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c) {
  const char* s[] = {a, b, c};
  return echoStrings(stream, s, 3);
}
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d) {
  const char* s[] = {a, b, c, d};
  return echoStrings(stream, s, 4);
}
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d,
                  const char* e) {
  const char* s[] = {a, b, c, d, e};
  return echoStrings(stream, s, 5);
}

bool echof(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(stdout, fmt, ap);
  va_end(ap);
  return ok;
}

bool echof2err(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(stderr, fmt, ap);
  va_end(ap);
  return ok;
}

bool echof2stream(FILE* stream, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(stream, fmt, ap);
  va_end(ap);
  return ok;
}

bool echof2path(const char* path, const char* fmt, ...) {
  if (path == nullptr) path = "";
  if (strnlen(path, PATH_MAX) >= PATH_MAX) return false;
  if (isEqIcaseAscii(path, "/dev/null")) return true;
  FILE* f = nullptr;
  bool own = false;
  if (path[0] == 0 || isEqIcaseAscii(path, "/dev/stdout")) {
    f = stdout;
  } else if (isEqIcaseAscii(path, "/dev/stderr")) {
    f = stderr;
  } else {
    f = fopen(path, "ab");
    if (f == nullptr) return false;
    own = true;
  }
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(f, fmt, ap);
  va_end(ap);
  if (own && fclose(f) != 0) ok = false;
  return ok;
}

bool echoc(char ch) { return echoChar(stdout, ch); }
bool echoc2err(char ch) { return echoChar(stderr, ch); }
bool echon(long long n) { return echoFormat(stdout, "%lli", n); }
bool echon2err(long long n) { return echoFormat(stderr, "%lli", n); }
bool echod(double x) { return echoFormat(stdout, "%.9f", x); }
bool echod2err(double x) { return echoFormat(stderr, "%.9f", x); }
bool echodp(double x, int precision) { return echoFormat(stdout, "%.*f", precision, x); }
bool echodp2err(double x, int precision) { return echoFormat(stderr, "%.*f", precision, x); }
bool echold(long double x) { return echoFormat(stdout, "%.9Lf", x); }
bool echold2err(long double x) { return echoFormat(stderr, "%.9Lf", x); }
bool echoldp(long double x, int precision) { return echoFormat(stdout, "%.*Lf", precision, x); }
bool echoldp2err(long double x, int precision) { return echoFormat(stderr, "%.*Lf", precision, x); }

bool echosUntilTerm2(const char* term, ...) {
  FILE* f = stderr;
  if (f == nullptr) return false;
  beforeConsole(f);
  bool ok = true;
  va_list ap;
  va_start(ap, term);
  for (;;) {
    const char* s = va_arg(ap, const char*);
    // A null always ends the list: nothing past it can be read safely.
    if (s == nullptr || (term != nullptr && strcmp(s, term) == 0)) break;
    ok = putCstr(f, s) && ok;
  }
  va_end(ap);
  return endLine(f, ok);
}

bool echoLines2stream(FILE* stream, const char* head, const CxStr1p& text, const char* tail,
                      const char* numPre, const char* numPost) {
  if (stream == nullptr) return false;
  beforeConsole(stream);
  bool ok = true;
  const bool numbered = numPre != nullptr || numPost != nullptr;
  CxStr1p line;
  long long pos = 0;
  long long number = 0;
  while (strTokenOneNL(line, pos, text)) {
    ++number;
    ok = putCstr(stream, head) && ok;
    if (numbered && fprintf(stream, "%s%lli%s", numPre ? numPre : "", number, numPost ? numPost : "") < 0)
      ok = false;
    if (line.len() > 0 && fwrite(line.cstr(), 1, static_cast<size_t>(line.len()), stream) != static_cast<size_t>(line.len()))
      ok = false;
    ok = putCstr(stream, tail) && ok;
    if (fputc('\n', stream) == EOF) ok = false;
  }
  if (fflush(stream) != 0) ok = false;
  return ok;
}

bool echoLines(const char* head, const CxStr1p& text, const char* tail, const char* numPre,
               const char* numPost) {
  return echoLines2stream(stdout, head, text, tail, numPre, numPost);
}

bool echoLines2err(const char* head, const CxStr1p& text, const char* tail, const char* numPre,
                   const char* numPost) {
  return echoLines2stream(stderr, head, text, tail, numPre, numPost);
}

// ---- memory comparison -----------------------------------------------------

int memCmpRef(const void* a, const void* b, long long n) {
  if (n <= 0) return 0;
  return signOf(memcmp(a, b, static_cast<size_t>(n)));
}

int memCmp(const void* a, const void* b, long long n) {
  if (n <= 0) return 0;
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return signOf(memcmp(a, b, static_cast<size_t>(n)));
}

int memCmp4(const void* a, long long na, const void* b, long long nb) {
  if (na < 0 || nb < 0) {
    if (na > 0 && nb <= 0) return 1;
    if (na <= 0 && nb <= 0) return 0;
    return -1;
  }
  int r = memCmp(a, b, na < nb ? na : nb);
  if (r != 0) return r;
  return (na > nb) - (na < nb);
}

bool memIsEqRef(const void* a, const void* b, long long n) {
  return n <= 0 || memcmp(a, b, static_cast<size_t>(n)) == 0;
}

bool memIsExact(const void* a, const void* b, long long n) {
  if (n <= 0) return true;
  if (a == nullptr || b == nullptr) return a == b;
  return memcmp(a, b, static_cast<size_t>(n)) == 0;
}

bool memIsExact4(const void* a, long long na, const void* b, long long nb) {
  if (na < 0 || nb < 0) return na <= 0 && nb <= 0;
  if (na != nb) return false;
  return memIsExact(a, b, na);
}
