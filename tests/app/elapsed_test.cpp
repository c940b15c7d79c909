/*
 * Tests the time helpers. cstrTimeSecNsecSet writes a signed nanosecond count as seconds into a
 * caller's buffer, cutting off extra decimals instead of rounding. strElapsed, strElapsedBig and
 * strElapsedSet format the difference of two nanosecond readings, and echoElapsed prints it to
 * stdout. The clock readers return the same moment as a timespec and as nanoseconds. A process
 * boot reference underlies timeAppNs.
 */
#include "app/elapsed.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Nanoseconds in one second.
constexpr long long kSec = 1000000000LL;

TEST(ElapsedSeconds, NumberIntoABuffer) {
  // The cases fix these rules. A decimals value of 0 gives no point. At most nine decimals appear.
  // The capacity must be at least decimals + 22. Negative counts keep the sign even when the shown
  // digits are all zero, as "-0.000" for -1 ns shows.
  struct Case {
    long long ns, decimals, capacity;
    bool ok;
    const char* want;
  } cases[] = {
      {1234567890, 3, 25, true, "1.234"},
      {5000000, 3, 25, true, "0.005"},
      {59999999999, 0, 22, true, "59"},  // cut, not rounded; no point
      {1999999999, 9, 31, true, "1.999999999"},
      {-1500000000, 1, 23, true, "-1.5"},
      {-1, 3, 25, true, "-0.000"},
      {0, 0, 22, true, "0"},
      {LLONG_MIN, 9, 31, true, "-9223372036.854775808"},
      {LLONG_MAX, 9, 31, true, "9223372036.854775807"},
      {1234567890, 12, 34, true, "1.234567890"},  // a count has nine digits to give
      {1234567890, 3, 24, false, ""},             // needs decimals + 22
      {1234567890, 0, 21, false, ""},
      {1234567890, -1, 64, false, ""},
      {1234567890, LLONG_MAX, 64, false, ""},
      {1234567890, 3, LLONG_MIN, false, ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    // Filling the buffer with 'z' makes a missing terminator or a stray write show up in the
    // checks.
    memset(buf, 'z', sizeof buf);
    long long len = -1;
    const long long cap = c.capacity;  // never above sizeof buf
    EXPECT_EQ(cstrTimeSecNsecSet(buf, len, cap, c.ns, c.decimals), c.ok) << c.ns << " " << c.decimals;
    if (c.ok) {
      EXPECT_STREQ(buf, c.want) << c.ns << " " << c.decimals;
      EXPECT_EQ(len, static_cast<long long>(strlen(c.want)));
    } else {
      // A failure sets len to 0 and, when there is room, leaves an empty string.
      EXPECT_EQ(len, 0);
      if (cap > 0) {
        EXPECT_EQ(buf[0], 0);
      }
    }
  }
  long long len = 5;
  // A null buffer fails and still sets len to 0.
  EXPECT_FALSE(cstrTimeSecNsecSet(nullptr, len, 64, 1, 3));
  EXPECT_EQ(len, 0);
}

TEST(ElapsedText, SecondsFormAndLongForm) {
  struct Case {
    long long from, to, decimals;
    const char* big;   // strElapsedBig
    const char* lng;   // strElapsed
  } cases[] = {
      {0, 1500000000, 3, "1.500 sec", "01.500 s"},
      {0, 75123456789, 3, "75.123 sec == 01 m 15.123 s", "01 m 15.123 s"},
      {0, 59999999999, 3, "59.999 sec", "59.999 s"},
      {0, 60000000000, 3, "60.000 sec == 01 m 00.000 s", "01 m 00.000 s"},
      {0, -61 * kSec, 0, "-61 sec == -01 m 01 s", "-01 m 01 s"},
      {61 * kSec, 0, 0, "-61 sec == -01 m 01 s", "-01 m 01 s"},
      {0, -59999999999, 3, "-59.999 sec", "-59.999 s"},
      {0, 5250000000, 3, "5.250 sec", "05.250 s"},
      {0, 5250000000, 0, "5 sec", "05 s"},
      {0, 3725 * kSec, 3, "3725.000 sec == 01 h 02 m 05.000 s", "01 h 02 m 05.000 s"},
      {0, 90000 * kSec, 3, "90000.000 sec == 1 d 01 h 00 m 00.000 s", "1 d 01 h 00 m 00.000 s"},
      {0, 60 * kSec, 3, "60.000 sec == 01 m 00.000 s", "01 m 00.000 s"},
      {0, 3600 * kSec, 0, "3600 sec == 01 h 00 m 00 s", "01 h 00 m 00 s"},
      {0, 864000 * kSec + 999999999, 9, "864000.999999999 sec == 10 d 00 h 00 m 00.999999999 s",
       "10 d 00 h 00 m 00.999999999 s"},
      {0, 0, 3, "0.000 sec", "00.000 s"},
      {2 * kSec, 3500000000, 1, "1.5 sec", "01.5 s"},
      {0, 1, -2, "0 sec", "00 s"},
      {0, 1234567890, 12, "1.234567890 sec", "01.234567890 s"},
      {0, LLONG_MIN, 3, "-9223372036.854 sec == -106751 d 23 h 47 m 16.854 s", "-106751 d 23 h 47 m 16.854 s"},
      // Readings too far apart saturate instead of overflowing.
      {LLONG_MIN, LLONG_MAX, 0, "9223372036 sec == 106751 d 23 h 47 m 16 s", "106751 d 23 h 47 m 16 s"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(strElapsedBig(c.from, c.to, c.decimals).cstr(), c.big) << c.to;
    EXPECT_STREQ(strElapsed(c.from, c.to, c.decimals).cstr(), c.lng) << c.to;
    // Starting from other text shows that strElapsedSet replaces the old contents.
    CxStr1p out("old text");
    EXPECT_TRUE(strElapsedSet(out, c.from, c.to, c.decimals));
    EXPECT_STREQ(out.cstr(), c.lng);
  }
}

TEST(ElapsedText, EchoWritesTheLongFormWithNineDecimals) {
  fflush(stdout);
  int saved = dup(1);
  // stdout is sent to a temporary file. pread reads from offset 0 whatever the file position is.
  FILE* tmp = tmpfile();
  ASSERT_NE(tmp, nullptr);
  dup2(fileno(tmp), 1);
  bool ok = echoElapsed("took ", 0, 75123456789, "!");
  // With null prefix and suffix, only the long form and the newline are written.
  bool okNull = echoElapsed(nullptr, 0, 5 * kSec, nullptr);
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(okNull);
  char buf[128] = {};
  ssize_t n = pread(fileno(tmp), buf, sizeof buf - 1, 0);
  fclose(tmp);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "took 01 m 15.123456789 s!\n05.000000000 s\n");

  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  saved = dup(1);
  dup2(full, 1);
  // Writes to /dev/full fail, so echoElapsed returns false.
  EXPECT_FALSE(echoElapsed("x", 0, 1, ""));
  // Drops the bytes still in the buffer so they are not flushed to the real stdout after it is
  // restored.
  __fpurge(stdout);
  clearerr(stdout);
  dup2(saved, 1);
  close(saved);
  close(full);
}

TEST(Clocks, ReadingsAgree) {
  struct Clock {
    const char* name;
    timespec (*ts)();
    long long (*ns)();
  } clocks[] = {
      {"real", timeRealTS, timeRealNs},
      {"boot", timeBootTS, timeBootNs},
      {"cpu", timeCpuTS, timeCpuNs},
  };
  for (const Clock& c : clocks) {
    timespec ts = c.ts();
    long long ns = c.ns();
    long long fromTs = static_cast<long long>(ts.tv_sec) * kSec + ts.tv_nsec;
    EXPECT_GT(fromTs, 0) << c.name;
    // The nanosecond reading is taken after the timespec one, so it can only be equal or later.
    EXPECT_GE(ns, fromTs) << c.name;  // read later, never earlier
    EXPECT_GE(ts.tv_nsec, 0) << c.name;
    EXPECT_LT(ts.tv_nsec, kSec) << c.name;
  }
  // The wall clock is an epoch count, the boot clock is not.
  EXPECT_GT(timeRealNs(), 1600000000LL * kSec);
}

TEST(Clocks, ApplicationReference) {
  // The first call fixes a reference if none is set yet.
  EXPECT_TRUE(timeAppInitBootRef(0));
  long long ref = timeAppGetBootRef();
  EXPECT_GT(ref, 0);
  EXPECT_GE(timeAppNs(), 0);
  EXPECT_TRUE(timeAppInitBootRef(0));  // already fixed: unchanged
  EXPECT_EQ(timeAppGetBootRef(), ref);
  // Zero or a negative value leaves a fixed reference unchanged. A positive value, earlier or
  // later, replaces it.
  EXPECT_TRUE(timeAppInitBootRef(-5));
  EXPECT_EQ(timeAppGetBootRef(), ref);

  long long early = ref - 10 * kSec;  // as if the process started ten seconds earlier
  EXPECT_TRUE(timeAppInitBootRef(early));
  EXPECT_EQ(timeAppGetBootRef(), early);
  // timeAppNs counts from the reference, so moving it ten seconds back adds at least ten seconds.
  EXPECT_GE(timeAppNs(), 10 * kSec);
  // The reference persists across calls, so it is set back for other tests.
  EXPECT_TRUE(timeAppInitBootRef(ref));
}

}  // namespace
