/*
 * Implements a growable, zero-terminated byte string over a malloc'd buffer whose capacity counts
 * the terminator, so once data is allocated length stays at most capacity - 1. Every edit that
 * needs room goes through growFor, which sizes the buffer with calcGrowStrCx and copies the old
 * bytes across; appendBytes, insertBytes and setCstr first copy a source lying inside their own
 * buffer, since growth or emptying would destroy it. Copying setters, appenders and inserters stop
 * at the first zero byte through boundedLen. Failures are reported as false and never thrown, and
 * the free comparison operators rank strings by their bytes with empty strings first.
 */
#include "core/cxstr.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Growth beyond the needed size rounds up to a multiple of this step.
constexpr long long kGrowStep = 256;
constexpr long long kGrowLimit = LLONG_MAX;

// Spare byte handed out by out-of-range at(); zeroed on every hand-out.
char g_spare = 0;

// Length up to the first zero byte, never more than max; null or a non-positive max gives 0.
long long boundedLen(const char* s, long long max) {
  if (s == nullptr || max <= 0) return 0;
  return static_cast<long long>(strnlen(s, static_cast<size_t>(max)));
}

}  // namespace

// Returns a buffer size of at least needed, or 0 when needed is not positive or reaches limit. The
// first buffer is exactly needed; later ones get needed * 1.5 rounded up to the next step
// multiple. Example: current 10, needed 100 gives 150 plus 106, so 256; needed 512 gives 768,
// already a multiple, so a whole step more, 1024.
long long calcGrowStrCx(long long current, long long needed, long long step, long long limit) {
  if (needed <= 0 || needed >= limit) return 0;
  if (current <= 0) return needed;
  if (needed / 2 > LLONG_MAX - needed) return needed;  // x1.5 would overflow
  long long e = needed + needed / 2;
  if (step > 1) {
    long long add = step - (e % step);
    // Rounding that would pass limit is clamped to it, and the final check then falls back to
    // needed.
    e = (e > limit - add) ? limit : e + add;
  }
  return (e < limit && e >= needed) ? e : needed;
}

CxStr1p::CxStr1p(const char* s) noexcept { setCstr(s); }
CxStr1p::CxStr1p(const char* s, long long max) noexcept { setCstr(s, max); }
CxStr1p::CxStr1p(char c) noexcept { setChar(c); }
CxStr1p::CxStr1p(const CxStr1p& o) noexcept { setObj(o); }
CxStr1p::CxStr1p(CxStr1p&& o) noexcept { setMove(static_cast<CxStr1p&&>(o)); }
CxStr1p::~CxStr1p() { free(data); }

CxStr1p& CxStr1p::operator=(const CxStr1p& o) noexcept {
  setObj(o);
  return *this;
}
CxStr1p& CxStr1p::operator=(CxStr1p&& o) noexcept {
  setMove(static_cast<CxStr1p&&>(o));
  return *this;
}
CxStr1p& CxStr1p::operator=(char c) noexcept {
  setChar(c);
  return *this;
}

// Releases the buffer outright and zeroes all three fields.
void CxStr1p::destroy() noexcept {
  free(data);
  data = nullptr;
  capacity = 0;
  length = 0;
}

bool CxStr1p::growFor(long long needed) noexcept {
  // capacity already includes the terminator byte, so needed must count it too.
  if (capacity >= needed) return true;
  long long size = calcGrowStrCx(capacity, needed, kGrowStep, kGrowLimit);
  if (size <= 0) return false;
  char* p = static_cast<char*>(malloc(static_cast<size_t>(size)));
  if (p == nullptr) return false;
  // Only the used bytes are copied and a terminator is written, so the new buffer reads as the
  // same string; on any failure the old buffer stays unchanged.
  if (data != nullptr && length > 0) memcpy(p, data, static_cast<size_t>(length));
  p[length > 0 ? length : 0] = 0;
  free(data);
  data = p;
  capacity = size;
  return true;
}

bool CxStr1p::reserve(long long size) noexcept { return growFor(size); }

bool CxStr1p::appendBytes(const char* s, long long n) noexcept {
  if (n <= 0) return true;
  // Written as n > kMaxLen - length so that the sum itself cannot overflow.
  if (n > kMaxLen - length) return false;
  // A source inside our own buffer would be freed by the growth: copy it first.
  if (data != nullptr && s >= data && s < data + capacity) {
    CxStr1p tmp(s, n);
    if (tmp.length != n) return false;
    // tmp.length below n means a zero byte among the n source bytes; the append then fails instead
    // of copying fewer bytes.
    return appendBytes(tmp.data, n);
  }
  // The + 1 reserves the terminator written below.
  if (length + n >= capacity && !growFor(length + n + 1)) return false;
  memcpy(data + length, s, static_cast<size_t>(n));
  length += n;
  data[length] = 0;
  return true;
}

bool CxStr1p::insertBytes(long long pos, const char* s, long long n) noexcept {
  if (pos < 0 || pos > length) return false;
  if (n <= 0) return true;
  if (n > kMaxLen - length) return false;
  if (data != nullptr && s >= data && s < data + capacity) {
    CxStr1p tmp(s, n);
    if (tmp.length != n) return false;
    return insertBytes(pos, tmp.data, n);
  }
  if (length + n >= capacity && !growFor(length + n + 1)) return false;
  // The tail from pos moves right by n before the new bytes fill the gap; the terminator is
  // rewritten after.
  memmove(data + pos + n, data + pos, static_cast<size_t>(length - pos));
  memcpy(data + pos, s, static_cast<size_t>(n));
  length += n;
  data[length] = 0;
  return true;
}

bool CxStr1p::setCstr(const char* s, long long max) noexcept {
  // A source inside this buffer would be lost by makeEmpty below, so it is copied into tmp and
  // taken over by move.
  if (data != nullptr && s >= data && s < data + capacity) {
    CxStr1p tmp(s, max);
    return setMove(static_cast<CxStr1p&&>(tmp));
  }
  makeEmpty();
  if (!appendBytes(s, boundedLen(s, max))) {
    // A failed append leaves an empty string, never a partial one.
    makeEmpty();
    return false;
  }
  return true;
}

bool CxStr1p::setObj(const CxStr1p& o) noexcept {
  if (&o == this) return true;
  // o.length is the bound, so bytes after a zero byte inside o are not copied.
  return setCstr(o.data, o.length);
}

bool CxStr1p::setChar(char c) noexcept {
  // A zero c gives an empty string, since addVal ignores it.
  makeEmpty();
  return addVal(c);
}

bool CxStr1p::setMove(CxStr1p&& o) noexcept {
  if (&o == this) return true;
  // An empty source keeps its own buffer; this string is only emptied.
  if (o.length == 0) {
    makeEmpty();
    return true;
  }
  free(data);
  data = o.data;
  capacity = o.capacity;
  length = o.length;
  // The source is left null and empty, so its destructor frees nothing.
  o.data = nullptr;
  o.capacity = 0;
  o.length = 0;
  return true;
}

bool CxStr1p::addCstr(const char* s, long long max) noexcept { return appendBytes(s, boundedLen(s, max)); }

bool CxStr1p::addObj(const CxStr1p& o) noexcept { return appendBytes(o.data, boundedLen(o.data, o.length)); }

bool CxStr1p::addVal(char c) noexcept {
  if (c == 0) return true;
  // length + 2 bytes hold the new byte and the terminator.
  if (capacity < length + 2 && !growFor(length + 2)) return false;
  data[length++] = c;
  data[length] = 0;
  return true;
}

CxStr1p& CxStr1p::operator+=(const CxStr1p& o) noexcept {
  // Failures are dropped; the string then stays as it was.
  addObj(o);
  return *this;
}
CxStr1p& CxStr1p::operator+=(char c) noexcept {
  addVal(c);
  return *this;
}

bool CxStr1p::insAt(long long pos, const char* s, long long max) noexcept {
  return insertBytes(pos, s, boundedLen(s, max));
}
bool CxStr1p::insAt(long long pos, const CxStr1p& o) noexcept {
  return insertBytes(pos, o.data, boundedLen(o.data, o.length));
}
// Same bounds and growth rules as addVal; the memmove shifts the tail one place to open pos.
bool CxStr1p::insAt(long long pos, char c) noexcept {
  if (pos < 0 || pos > length) return false;
  if (c == 0) return true;
  if (capacity < length + 2 && !growFor(length + 2)) return false;
  memmove(data + pos + 1, data + pos, static_cast<size_t>(length - pos));
  data[pos] = c;
  data[++length] = 0;
  return true;
}

bool CxStr1p::delAt(long long pos) noexcept { return delSpan(pos, 1); }

bool CxStr1p::delSpan(long long pos, long long count) noexcept {
  // pos must name an existing byte, and count is clipped to the tail. Example: length 5, pos 3,
  // count 10 deletes 2 bytes.
  if (count <= 0 || pos < 0 || pos >= length) return false;
  if (count > length - pos) count = length - pos;
  memmove(data + pos, data + pos + count, static_cast<size_t>(length - pos - count));
  length -= count;
  data[length] = 0;
  return true;
}

bool CxStr1p::delEachChar(char c) noexcept {
  // Walks from the end, so a deletion never shifts a byte not yet visited.
  for (long long i = length - 1; i >= 0; --i)
    if (data[i] == c) delSpan(i, 1);
  return true;
}

// Sets length without looking at the bytes, clamped to 0..capacity - 1, and writes a terminator
// there; writers use it after filling data directly.
bool CxStr1p::forceLen(long long n) noexcept {
  if (data == nullptr) {
    length = 0;
    return true;
  }
  if (n < 0) n = 0;
  if (n > capacity - 1) n = capacity - 1;
  length = n;
  data[length] = 0;
  return true;
}

bool CxStr1p::forceValidLen() noexcept { return forceValidLen(capacity - 1); }

// Sets length to the first zero byte within max, again capped to capacity - 1.
bool CxStr1p::forceValidLen(long long max) noexcept {
  if (data == nullptr) {
    length = 0;
    return true;
  }
  if (max > capacity - 1) max = capacity - 1;
  length = boundedLen(data, max);
  data[length] = 0;
  return true;
}

char& CxStr1p::at(long long i) noexcept {
  if (i >= 0 && i < length) return data[i];
  // A write through the returned reference changes no string.
  g_spare = 0;
  return g_spare;
}
const char& CxStr1p::at(long long i) const noexcept {
  if (i >= 0 && i < length) return data[i];
  g_spare = 0;
  return g_spare;
}
void CxStr1p::setAt(long long i, char c) noexcept {
  if (i >= 0 && i < length) data[i] = c;
}
bool CxStr1p::getAt(long long i, char& out) const noexcept {
  if (i >= 0 && i < length) {
    out = data[i];
    return true;
  }
  // out gets 0 on failure, so callers still see a defined value.
  out = 0;
  return false;
}
unsigned char CxStr1p::getAt(long long i) const noexcept {
  return (i >= 0 && i < length) ? static_cast<unsigned char>(data[i]) : 0;
}

bool CxStr1p::findIndex(long long& out, char c, long long start) const noexcept {
  // A start outside the string fails; out changes only on a hit.
  if (start < 0 || start >= length) return false;
  const void* hit = memchr(data + start, c, static_cast<size_t>(length - start));
  if (hit == nullptr) return false;
  // The index counts from the start of data, not from start.
  out = static_cast<const char*>(hit) - data;
  return true;
}

bool CxStr1p::hasVal(char c) const noexcept {
  long long ignored = 0;
  return findIndex(ignored, c, 0);
}

// Exchanges the three fields through t, then clears t.data so that t's destructor frees no buffer
// now owned by a or b.
void swap(CxStr1p& a, CxStr1p& b) noexcept {
  CxStr1p t;
  t.capacity = a.capacity, t.length = a.length, t.data = a.data;
  a.capacity = b.capacity, a.length = b.length, a.data = b.data;
  b.capacity = t.capacity, b.length = t.length, b.data = t.data;
  t.data = nullptr;
}

int cmpCxStr1p(const CxStr1p& a, const CxStr1p& b) noexcept {
  // A null b equals only an empty a and ranks below any non-empty a.
  if (b.data == nullptr) return a.isEmpty() ? 0 : 1;
  bool ea = a.isEmpty(), eb = b.isEmpty();
  // An empty string ranks before any non-empty one.
  if (ea || eb) return (ea && eb) ? 0 : (ea ? -1 : 1);
  // The first byte compares signed; the rest in strncmp's unsigned order.
  signed char fa = static_cast<signed char>(a.data[0]), fb = static_cast<signed char>(b.data[0]);
  if (fa != fb) return fa < fb ? -1 : 1;
  // Comparing one byte past the shorter length takes in its terminator, so a prefix ranks first:
  // "ab" < "abc". A zero byte inside either string ends the comparison there.
  long long n = (a.length < b.length ? a.length : b.length) + 1;
  int r = strncmp(a.data, b.data, static_cast<size_t>(n));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int anyCmp(const CxStr1p& a, const CxStr1p& b) noexcept { return cmpCxStr1p(a, b); }

bool isEqCxStr1p(const CxStr1p& a, const CxStr1p& b) noexcept {
  // Different lengths are unequal at once; equal lengths then compare through the terminator.
  if (a.length != b.length) return false;
  if (b.data == nullptr) return a.isEmpty();
  bool ea = a.isEmpty(), eb = b.isEmpty();
  if (ea || eb) return ea && eb;
  if (a.data[0] != b.data[0]) return false;
  return strncmp(a.data, b.data, static_cast<size_t>(a.length + 1)) == 0;
}

CxStr1p operator+(const CxStr1p& a, const CxStr1p& b) noexcept {
  // Append failures are ignored, so the result can lack b.
  CxStr1p r(a);
  r.addObj(b);
  return r;
}
CxStr1p operator+(const CxStr1p& a, const char* b) noexcept {
  CxStr1p r(a);
  r.addCstr(b);
  return r;
}
CxStr1p operator+(const CxStr1p& a, char b) noexcept {
  CxStr1p r(a);
  r.addVal(b);
  return r;
}
CxStr1p operator+(const char* a, const CxStr1p& b) noexcept {
  CxStr1p r(a);
  r.addObj(b);
  return r;
}
CxStr1p operator+(char a, const CxStr1p& b) noexcept {
  CxStr1p r(a);
  r.addObj(b);
  return r;
}

bool operator==(const CxStr1p& a, const CxStr1p& b) noexcept { return isEqCxStr1p(a, b); }
bool operator!=(const CxStr1p& a, const CxStr1p& b) noexcept { return !isEqCxStr1p(a, b); }
bool operator<(const CxStr1p& a, const CxStr1p& b) noexcept { return cmpCxStr1p(a, b) < 0; }
bool operator>(const CxStr1p& a, const CxStr1p& b) noexcept { return cmpCxStr1p(a, b) > 0; }
bool operator<=(const CxStr1p& a, const CxStr1p& b) noexcept { return cmpCxStr1p(a, b) <= 0; }
bool operator>=(const CxStr1p& a, const CxStr1p& b) noexcept { return cmpCxStr1p(a, b) >= 0; }

// Each mixed comparison builds a temporary CxStr1p from the const char* or char and applies the
// rules above; a char 0 converts to an empty string.
#define QUIB_CXSTR_MIXED_CMP(T)                                                                      \
  bool operator==(const CxStr1p& a, T b) noexcept { return isEqCxStr1p(a, CxStr1p(b)); }            \
  bool operator!=(const CxStr1p& a, T b) noexcept { return !isEqCxStr1p(a, CxStr1p(b)); }           \
  bool operator<(const CxStr1p& a, T b) noexcept { return cmpCxStr1p(a, CxStr1p(b)) < 0; }          \
  bool operator>(const CxStr1p& a, T b) noexcept { return cmpCxStr1p(a, CxStr1p(b)) > 0; }          \
  bool operator<=(const CxStr1p& a, T b) noexcept { return cmpCxStr1p(a, CxStr1p(b)) <= 0; }        \
  bool operator>=(const CxStr1p& a, T b) noexcept { return cmpCxStr1p(a, CxStr1p(b)) >= 0; }        \
  bool operator==(T a, const CxStr1p& b) noexcept { return isEqCxStr1p(CxStr1p(a), b); }            \
  bool operator!=(T a, const CxStr1p& b) noexcept { return !isEqCxStr1p(CxStr1p(a), b); }           \
  bool operator<(T a, const CxStr1p& b) noexcept { return cmpCxStr1p(CxStr1p(a), b) < 0; }          \
  bool operator>(T a, const CxStr1p& b) noexcept { return cmpCxStr1p(CxStr1p(a), b) > 0; }          \
  bool operator<=(T a, const CxStr1p& b) noexcept { return cmpCxStr1p(CxStr1p(a), b) <= 0; }        \
  bool operator>=(T a, const CxStr1p& b) noexcept { return cmpCxStr1p(CxStr1p(a), b) >= 0; }
QUIB_CXSTR_MIXED_CMP(const char*)
QUIB_CXSTR_MIXED_CMP(char)
