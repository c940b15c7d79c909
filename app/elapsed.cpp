/*
 * Reads the real, monotonic and CPU clocks as nanosecond counts and turns the difference between
 * two readings into text. An application reference, kept in one file-level value, is fixed on
 * first use or by timeAppInitBootRef, and timeAppNs measures from it. Differences saturate instead
 * of overflowing. The small writers putDecimal, putFraction and putUnit build both the short
 * seconds form and the long day-hour-minute form in fixed buffers.
 */
#include "app/elapsed.h"

#include <climits>

#include "app/log.h"
#include "platform/clock.h"

namespace {

constexpr unsigned long long kNsPerSec = 1000000000ULL;
constexpr long long kMaxDecimals = 9;  // a nanosecond count has nine fraction digits

long long gAppRefNs = 0;  // monotonic reading at start-up; 0 or less: not fixed

// Seconds times 1e9 stays within long long for about 292 years of seconds.
long long toNs(const timespec& ts) {
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + static_cast<long long>(ts.tv_nsec);
}

// to - from, saturated instead of overflowing for readings far apart.
long long diffNs(long long from, long long to) {
  long long d = 0;
  // On overflow the sign of the true difference is kept: a later reading gives LLONG_MAX, an
  // earlier one LLONG_MIN.
  if (__builtin_sub_overflow(to, from, &d)) return to > from ? LLONG_MAX : LLONG_MIN;
  return d;
}

// Magnitude of a count without the overflow of negating LLONG_MIN.
unsigned long long magnitude(long long v) {
  // Negation happens in unsigned arithmetic, so LLONG_MIN gives 9223372036854775808, which fits in
  // unsigned long long.
  return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// Writes v in decimal, at least minDigits digits; returns the characters written.
int putDecimal(char* out, unsigned long long v, int minDigits) {
  // Digits are produced least significant first into rev, then copied in reverse. The 24 slots
  // cover the 20 digits of the largest unsigned long long, and callers keep minDigits at 9 or
  // below.
  char rev[24];
  int n = 0;
  do {
    rev[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < minDigits) rev[n++] = '0';
  for (int i = 0; i < n; ++i) out[i] = rev[n - 1 - i];
  return n;
}

// "." and the first `decimals` digits of the nine-digit remainder; nothing for 0.
int putFraction(char* out, unsigned long long fracNs, long long decimals) {
  if (decimals <= 0) return 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  char nine[9];
  // The remainder is padded to nine digits first so leading zeros survive: 5000000 ns with 3
  // decimals gives .005.
  putDecimal(nine, fracNs, 9);
  out[0] = '.';
  for (long long i = 0; i < decimals; ++i) out[1 + i] = nine[i];
  return static_cast<int>(decimals) + 1;
}

// " d ", " h " or " m " after a number of the long form.
int putUnit(char* out, char unit) {
  out[0] = ' ';
  out[1] = unit;
  out[2] = ' ';
  return 3;
}

}  // namespace

long long timeRealNs() { return toNs(clockRealTS()); }
timespec timeRealTS() { return clockRealTS(); }
long long timeBootNs() { return toNs(clockBootTS()); }
timespec timeBootTS() { return clockBootTS(); }
long long timeCpuNs() { return toNs(clockCpuTS()); }
timespec timeCpuTS() { return clockCpuTS(); }

// A positive ref replaces any earlier reference; 0 or a negative ref fixes the reference only
// once.
bool timeAppInitBootRef(long long ref) {
  if (ref > 0)
    gAppRefNs = ref;
  else if (gAppRefNs <= 0)
    gAppRefNs = timeBootNs();
  return true;
}

long long timeAppGetBootRef() {
  if (gAppRefNs <= 0) gAppRefNs = timeBootNs();
  return gAppRefNs;
}

long long timeAppNs() {
  long long ref = timeAppGetBootRef();
  return diffNs(ref, timeBootNs());
}

bool cstrTimeSecNsecSet(char* buf, long long& outLen, long long capacity, long long ns,
                        long long decimals) {
  outLen = 0;
  if (buf == nullptr) return false;
  // The capacity must be at least decimals + 22, so 3 decimals need 25 bytes and 9 need 31. A
  // larger decimals value passes when there is room, but putFraction still writes only nine
  // digits.
  if (decimals < 0 || capacity < 22 || capacity - 22 < decimals) {
    if (capacity > 0) buf[0] = 0;
    return false;
  }
  unsigned long long mag = magnitude(ns);
  long long n = 0;
  if (ns < 0) buf[n++] = '-';
  // Whole seconds come from the magnitude and the sign is written separately: -1500000000 ns with
  // 3 decimals gives -1.500.
  n += putDecimal(buf + n, mag / kNsPerSec, 1);
  n += putFraction(buf + n, mag % kNsPerSec, decimals);
  buf[n] = 0;
  outLen = n;
  return true;
}

bool strElapsedSet(CxStr1p& out, long long from, long long to, long long decimals) {
  long long d = diffNs(from, to);
  unsigned long long mag = magnitude(d);
  const unsigned long long secs = mag / kNsPerSec;
  // Example: 93784.5 s splits into days 1, hours 2, minutes 3 and seconds 4, shown with 1 decimal
  // as 1 d 02 h 03 m 04.5 s.
  const unsigned long long days = secs / 86400;
  const unsigned long long hours = secs / 3600 % 24;
  const unsigned long long minutes = secs / 60 % 60;
  // "-", 6 day digits, " d ", "HH h ", "MM m ", "SS", ".fffffffff", " s": well below 64.
  char text[64];
  int n = 0;
  if (d < 0) text[n++] = '-';
  if (days > 0) {
    n += putDecimal(text + n, days, 1);
    n += putUnit(text + n, 'd');
  }
  // Once a larger unit is shown, each smaller one follows even at zero, so exactly one day prints
  // 1 d 00 h 00 m 00 s.
  if (days > 0 || hours != 0) {
    n += putDecimal(text + n, hours, 2);
    n += putUnit(text + n, 'h');
  }
  if (days > 0 || hours != 0 || minutes != 0) {
    n += putDecimal(text + n, minutes, 2);
    n += putUnit(text + n, 'm');
  }
  // Seconds always appear, two digits wide: 7 s with 0 decimals gives 07 s.
  n += putDecimal(text + n, secs % 60, 2);
  n += putFraction(text + n, mag % kNsPerSec, decimals);
  text[n++] = ' ';
  text[n++] = 's';
  // text is never terminated; setCstr is given the explicit length n.
  return out.setCstr(text, n);
}

CxStr1p strElapsed(long long from, long long to, long long decimals) {
  CxStr1p out;
  strElapsedSet(out, from, to, decimals);
  return out;
}

CxStr1p strElapsedBig(long long from, long long to, long long decimals) {
  // decimals is clamped to 0..9 so cstrTimeSecNsecSet needs at most 31 bytes and fits the 40-byte
  // buffer.
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  long long d = diffNs(from, to);
  char secText[40];
  long long secLen = 0;
  cstrTimeSecNsecSet(secText, secLen, sizeof secText, d, decimals);
  CxStr1p out(secText, secLen);
  out.addCstr(" sec");
  // 59999999999 ns is just under 60 s, so from a full minute on the long form follows: 75 s with 0
  // decimals gives 75 sec == 01 m 15 s.
  if (magnitude(d) > 59999999999ULL) {
    out.addCstr(" == ");
    out.addObj(strElapsed(from, to, decimals));
  }
  return out;
}

bool echoElapsed(const char* head, long long from, long long to, const char* tail) {
  CxStr1p text;
  if (!strElapsedSet(text, from, to, 9)) return false;
  return echos(head, text.cstr(), tail);
}
