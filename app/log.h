// The levelled log (logPrint and its configuration), the echo family for plain
// console output, and the byte-range comparisons kept with them.
#pragma once

#include <cstdio>

#include "core/cxstr.h"

// Levels used by the program; any level below 0 or above 2 logs in class 3.
constexpr int kLogVerbose = -1;
constexpr int kLogInfo = 0;
constexpr int kLogWarning = 1;
constexpr int kLogError = 2;

// Which clock the time stamp of a log line shows.
enum ELogFnTime : int {
  eLogFnTimeNone = 0,  // no time stamp
  eLogFnTimeApp = 1,   // seconds since the application time reference
  eLogFnTimeBoot = 2,  // monotonic clock
  eLogFnTimeUtc = 3,   // wall clock as UTC through strftime
  eLogFnTimeUtc2 = 4,  // same as eLogFnTimeUtc
  eLogFnTimeCpu = 5,   // process CPU time
};

constexpr int kLogFieldSize = 41;  // 40 characters and the terminator

// Formatting of one level class; every field is a zero-terminated text.
struct LogConfLevel {
  char prefix[kLogFieldSize];     // literal start of the line
  char nameFmt[kLogFieldSize];    // printf format for the application name (one %s)
  char levelFmt[kLogFieldSize];   // printf format for the level number (one int)
  char timeFmt[kLogFieldSize];    // time-stamp format
  char levelFmt2[kLogFieldSize];  // like levelFmt, after the time stamp
  char beforeMsg[kLogFieldSize];  // literal text before the message
  char afterMsg[kLogFieldSize];   // literal end of the line, kept whole when cutting
};

struct LogConf {
  LogConfLevel levels[4];  // level classes 0, 1, 2 and 3 (all other levels)
  char appName[kLogFieldSize];
  ELogFnTime timeKind;
  int timeDecimals;
  int passLevel;  // lines below this level are dropped
  bool threadSync;  // carried only; output is not serialised
  FILE* fileAll;   // every line
  FILE* fileLow;   // lines of level <= 0
  FILE* fileHigh;  // lines of level >= 1
  int fdAll;       // 0 = none
  int fdLow;
  int fdHigh;
  char* memBuf;  // caller-owned, receives every line, kept zero-terminated
  long long memSize;
};

struct LogStat {
  long long memUsed;    // bytes of memBuf in use
  long long counts[4];  // lines printed per level class
};

// Formats one line "prefix name [time] | message\n" and writes it to every
// configured sink. False for a null format, for a line no sink received and
// for any failed write; true without output below the pass level.
bool logPrint(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Logs an empty line, each line of text as head, " (n) ", line, tail (numbers
// left out with noNumbers), and another empty line. Null arguments count as "".
bool logPrintLines(int level, const char* head, const char* text, const char* tail, bool noNumbers);

// Install a preset (time stamps on no class, class 3, classes 1-3, all
// classes), keeping the pass level and threadSync; clear the statistics.
bool logInitTimeNone(const char* appName);
bool logInitTimeImportant(const char* appName);
bool logInitTimeErrors(const char* appName);
bool logInitTimeAlways(const char* appName);

bool logZero();
// Installs a whole configuration with memUsed bytes of its memory buffer in use.
// False when memBuf is set but memUsed does not lie in 0..memSize-1 (the buffer
// is then dropped).
bool logConf(const LogConf& conf, long long memUsed);
bool logConfAppName(const char* appName);
bool logConfTimeStamp(ELogFnTime kind, int decimals, const char* timeFmt);
bool logConfPassLevel(int level);
bool logConfThreadSync(bool on);
// Installs a function called with descriptor 1 or 2 before every log line or
// echo text that goes to standard output or standard error (a progress line
// erases itself there); null removes it. The hook must not write through the
// log or the echo family.
void logConfBeforeConsole(void (*hook)(int fd));

LogConf logGetConf();
LogStat logGetStat();
int logGetPassLevel();
// Lines printed in a level class; any class other than 0, 1 or 2 reads class 3.
long long logGetCount(int levelClass);

// The echo family: writes the text and "\n" to standard output (2err: standard
// error; 2stream: the given stream) and flushes. True only when the stream
// exists and every write and the flush succeeded. Null strings are skipped.
bool echos();
bool echos(const char* a);
bool echos(const char* a, const char* b);
bool echos(const char* a, const char* b, const char* c);
bool echos(const char* a, const char* b, const char* c, const char* d);
bool echos(const char* a, const char* b, const char* c, const char* d, const char* e);
bool echos2err();
bool echos2err(const char* a);
bool echos2err(const char* a, const char* b);
bool echos2err(const char* a, const char* b, const char* c);
bool echos2err(const char* a, const char* b, const char* c, const char* d);
bool echos2err(const char* a, const char* b, const char* c, const char* d, const char* e);
bool echos2stream(FILE* stream);
bool echos2stream(FILE* stream, const char* a);
bool echos2stream(FILE* stream, const char* a, const char* b);
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c);
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d);
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d,
                  const char* e);

bool echof(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool echof2err(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool echof2stream(FILE* stream, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Appends to the named file (binary mode, closed afterwards). "/dev/stdout" or
// an empty path: standard output; "/dev/stderr": standard error; "/dev/null":
// nothing, true. Names compared case-insensitively; PATH_MAX or longer: false.
bool echof2path(const char* path, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// "('c' 0xHH d)", with '?' for a byte that is not printable ASCII.
bool echoc(char ch);
bool echoc2err(char ch);
bool echon(long long n);
bool echon2err(long long n);
bool echod(double x);  // 9 decimals
bool echod2err(double x);
bool echodp(double x, int precision);
bool echodp2err(double x, int precision);
bool echold(long double x);  // 9 decimals
bool echold2err(long double x);
bool echoldp(long double x, int precision);
bool echoldp2err(long double x, int precision);

// To standard error: the C strings of the list up to the first one equal to
// term (or up to a null pointer; the list must end with term or null), then "\n".
bool echosUntilTerm2(const char* term, ...);

// Every line of text as head, [numPre, 1-based number, numPost,] line, tail
// and "\n"; the number is written when numPre or numPost is not null.
bool echoLines(const char* head, const CxStr1p& text, const char* tail,
               const char* numPre = nullptr, const char* numPost = nullptr);
bool echoLines2err(const char* head, const CxStr1p& text, const char* tail,
                   const char* numPre = nullptr, const char* numPost = nullptr);
bool echoLines2stream(FILE* stream, const char* head, const CxStr1p& text, const char* tail,
                      const char* numPre = nullptr, const char* numPost = nullptr);

// Byte-range comparisons: -1, 0 or 1 by the first differing byte (unsigned).
// memCmpRef and memIsEqRef need valid pointers when n > 0; the others accept
// null (two nulls are equal, a null orders first).
int memCmpRef(const void* a, const void* b, long long n);
int memCmp(const void* a, const void* b, long long n);
int memCmp4(const void* a, long long na, const void* b, long long nb);
bool memIsEqRef(const void* a, const void* b, long long n);
bool memIsExact(const void* a, const void* b, long long n);
bool memIsExact4(const void* a, long long na, const void* b, long long nb);
