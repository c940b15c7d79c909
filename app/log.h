// The levelled log (logPrint and its configuration). The echo family for plain
// console output (app/echo.h) and the byte-range comparisons (app/memcmp.h)
// come with it, so one include offers the whole log API.
#pragma once

#include <cstdio>

#include "app/echo.h"
#include "app/memcmp.h"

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

