/*
 * Implements the byte-level helpers declared in strutil.h over CxStr1p values (a data pointer and
 * a length, edited through members such as forceLen, delSpan, insAt and setCstr) and over plain C
 * strings. Byte classes and case folding come from three 256-entry tables built at compile time,
 * so each test is one indexed load of the byte read as unsigned. Substring search funnels through
 * the length-based cstrFindIndex, which the CxStr1p finders, strHas and strReplaceAll call, so
 * embedded zero bytes are searched too. Set arguments become membership tests either through
 * memchr (inSet) or through a ByteSet table that falls back to a default set when empty.
 */
#include "core/strutil.h"

#include <array>
#include <cstring>

namespace {

using ByteTable = std::array<unsigned char, 256>;

// Bit flags stored per byte in kClass; one byte may carry several, e.g. 'A' gets kAlpha, kUpper
// and kCmdStart, 1|4|16 = 21.
enum : unsigned char { kAlpha = 1, kDigit = 2, kUpper = 4, kQuote = 8, kCmdStart = 16 };

// Bytes 0x80 and above get only kCmdStart: they may begin a command word but are never letters or
// digits.
constexpr ByteTable kClass = [] {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) {
    unsigned char f = 0;
    bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    bool quote = c == '"' || c == '\'';
    if (upper || lower) f |= kAlpha;
    if (upper) f |= kUpper;
    if (digit) f |= kDigit;
    if (quote) f |= kQuote;
    if (upper || lower || digit || quote || c == '.' || c == '/' || c == '\\' || c == '_' || c >= 0x80)
      f |= kCmdStart;
    t[static_cast<size_t>(c)] = f;
  }
  return t;
}();

// Adds 32 only to 'A'..'Z', e.g. 'Q' (81) becomes 'q' (113); every other byte maps to itself.
constexpr ByteTable kToLower = [] {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return t;
}();

// Case-insensitive comparison folds both sides to upper case.
constexpr ByteTable kToUpper = [] {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}();

// Reading char as unsigned keeps bytes 0x80-0xFF at indexes 128-255 instead of going negative
// where char is signed.
inline unsigned char ub(char c) { return static_cast<unsigned char>(c); }
inline bool hasClass(char c, unsigned char f) { return (kClass[ub(c)] & f) != 0; }

constexpr char kDefaultTokenDelims[] = "|\r\n \t";
constexpr char kDefaultTrimSet[] = " \t\r\n";

// Membership table for a character set (its bytes over its length), or for the
// fallback members when the set is empty.
struct ByteSet {
  bool has[256];
  ByteSet(const CxStr1p& set, const char* fallback) {
    memset(has, 0, sizeof has);
    // A null buffer or zero length counts as empty and uses the fallback; a given set replaces the
    // defaults entirely rather than adding to them.
    if (set.data != nullptr && set.length > 0) {
      for (long long i = 0; i < set.length; ++i) has[ub(set.data[i])] = true;
    } else {
      for (const char* p = fallback; *p; ++p) has[ub(*p)] = true;
    }
  }
  bool operator()(char c) const { return has[ub(c)]; }
};

// Uses the set's length, so a zero byte can be a member; an empty set matches nothing, with no
// fallback as in ByteSet.
bool inSet(const CxStr1p& set, char c) {
  return set.length > 0 && memchr(set.data, c, static_cast<size_t>(set.length)) != nullptr;
}

bool isPsep(char c) { return c == '/' || c == '\\'; }

bool hasText(const CxStr1p& s) { return s.data != nullptr && s.length > 0; }

}  // namespace

bool chIsAlpha(char c) noexcept { return hasClass(c, kAlpha); }
bool chIsDigit(char c) noexcept { return hasClass(c, kDigit); }
bool chIsUpper(char c) noexcept { return hasClass(c, kUpper); }
bool chIsQuote(char c) noexcept { return hasClass(c, kQuote); }
bool chInCmdStart(char c) noexcept { return hasClass(c, kCmdStart); }
char chToLower(char c) noexcept { return static_cast<char>(kToLower[ub(c)]); }

bool strIsEq(const CxStr1p& a, const CxStr1p& b) noexcept {
  if (a.length != b.length) return false;
  // Two empty strings are equal even when one has no buffer, because memcmp is never reached.
  if (a.length <= 0) return true;
  return memcmp(a.data, b.data, static_cast<size_t>(a.length)) == 0;
}

bool strIsEqIcase(const CxStr1p& a, const CxStr1p& b) noexcept {
  if (a.length != b.length) return false;
  for (long long i = 0; i < a.length; ++i)
    if (kToUpper[ub(a.data[i])] != kToUpper[ub(b.data[i])]) return false;
  return true;
}

// p is the start of the current alternative and r the bytes left from p. An alternative matches
// when its first n bytes equal s and the byte after them is the terminator or sep. For s "--se"
// and alts "-s|--seed", p[4] is '-' in the first try and 'e' in "--seed", so a mere prefix is
// rejected.
bool strIsEqAlt(const CxStr1p& s, const char* alts, char sep) noexcept {
  if (alts == nullptr) alts = "";
  const long long n = s.length > 0 ? s.length : 0;
  const char* p = alts;
  long long r = static_cast<long long>(strlen(alts));
  while (r >= n) {
    // p[n] is inside alts or its terminator because r >= n.
    if ((p[n] == 0 || p[n] == sep) && (n == 0 || memcmp(p, s.data, static_cast<size_t>(n)) == 0))
      return true;
    const char* q = static_cast<const char*>(memchr(p, sep, static_cast<size_t>(r)));
    if (q == nullptr) break;
    // Skips the alternative and its separator: r drops by the bytes from p through sep.
    r -= q + 1 - p;
    p = q + 1;
  }
  return false;
}

bool strIsEqAlt(const CxStr1p& s, const CxStr1p& alts, char sep) noexcept {
  return strIsEqAlt(s, alts.cstr(), sep);
}

bool cstrIsEq(const char* a, const char* b) noexcept { return strcmp(a ? a : "", b ? b : "") == 0; }

bool cstrIsEqRef(const char* a, const char* b, long long n) noexcept {
  if (n <= 0) return true;
  return strncmp(a ? a : "", b ? b : "", static_cast<size_t>(n)) == 0;
}

// Once both strings end at the same byte the loop stops, so nothing past the terminators is read;
// "ab" against "AB" with n 10 is true after three steps.
bool cstrIsEqIcaseRef(const char* a, const char* b, long long n) noexcept {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (long long i = 0; i < n; ++i) {
    if (kToUpper[ub(a[i])] != kToUpper[ub(b[i])]) return false;
    if (a[i] == 0) break;  // both ended here
  }
  return true;
}

bool strFindIndex(const CxStr1p& s, long long& out, char c, long long start) noexcept {
  if (!hasText(s)) return false;
  return cstrFindIndex(s.data, s.length, out, c, start);
}

// Scans back from the last byte to limit; a zero byte met first ends with false, so only bytes
// after the last embedded zero are searched.
bool strFindLastIndex(const CxStr1p& s, long long& out, char c, long long limit) noexcept {
  if (!hasText(s) || c == 0 || limit < 0 || limit >= s.length) return false;
  for (long long i = s.length - 1; i >= limit; --i) {
    if (s.data[i] == 0) return false;
    if (s.data[i] == c) {
      out = i;
      return true;
    }
  }
  return false;
}

bool cstrFindIndex(const char* p, long long len, long long& out, char c, long long start) noexcept {
  if (p == nullptr || c == 0 || start < 0 || start >= len) return false;
  const void* hit = memchr(p + start, c, static_cast<size_t>(len - start));
  if (hit == nullptr) return false;
  // out is the offset from p, not from start.
  out = static_cast<const char*>(hit) - p;
  return true;
}

bool cstrFindIndex(const char* p, long long len, long long& out, const char* sub, long long sublen,
                   long long start) noexcept {
  if (p == nullptr || sub == nullptr || sublen <= 0 || start < 0 || sublen > len) return false;
  // e.g. len 10 and sublen 3 give last 7; a start past last runs no loop and fails.
  const long long last = len - sublen;  // no match may start after this
  for (long long i = start; i <= last; ++i) {
    // Jumps to the next byte equal to sub[0] among the starts still possible and confirms with
    // memcmp; on a mismatch the loop's ++i resumes one byte past that candidate.
    const void* hit = memchr(p + i, sub[0], static_cast<size_t>(last - i + 1));
    if (hit == nullptr) return false;
    i = static_cast<const char*>(hit) - p;
    if (memcmp(p + i, sub, static_cast<size_t>(sublen)) == 0) {
      out = i;
      return true;
    }
  }
  return false;
}

bool strHas(const CxStr1p& s, char c) noexcept {
  long long ignored = 0;
  return strFindIndex(s, ignored, c, 0);
}

bool strHas(const CxStr1p& s, const CxStr1p& sub) noexcept {
  long long ignored = 0;
  if (!hasText(s) || !hasText(sub)) return false;
  return cstrFindIndex(s.data, s.length, ignored, sub.data, sub.length, 0);
}

bool cstrHas(const char* p, char c) noexcept { return p != nullptr && c != 0 && strchr(p, c) != nullptr; }

bool cstrHas(const char* p, const char* sub) noexcept {
  // strstr searches only up to p's terminator, and an empty sub is refused.
  return p != nullptr && sub != nullptr && sub[0] != 0 && strstr(p, sub) != nullptr;
}

bool strHasStart(const CxStr1p& s, char c) noexcept { return hasText(s) && c != 0 && s.data[0] == c; }

bool strHasEnd(const CxStr1p& s, char c) noexcept { return hasText(s) && c != 0 && s.data[s.length - 1] == c; }

bool strHasStartAnyChar(const CxStr1p& s, const CxStr1p& set) noexcept { return hasText(s) && inSet(set, s.data[0]); }

bool strHasEndPsep(const CxStr1p& s) noexcept { return hasText(s) && isPsep(s.data[s.length - 1]); }

long long cstrLen(const char* p) noexcept { return p ? static_cast<long long>(strlen(p)) : 0; }

long long cstrLen(const char* p, long long max) noexcept {
  return (p && max > 0) ? static_cast<long long>(strnlen(p, static_cast<size_t>(max))) : 0;
}

bool cstrIsNonEmpty(const char* p) noexcept { return p != nullptr && p[0] != 0; }

// Skips leading delimiters, then takes bytes up to a delimiter or zero byte. With flag e on
// "a||b", the calls give "a" (pos 1), then an empty token because the second '|' repeats the first
// (pos 3), then "b".
bool strToken(CxStr1p& tok, long long& pos, const CxStr1p& text, const CxStr1p& delims, const char* flags) noexcept {
  if (&tok == &text) return false;
  const ByteSet isDelim(delims, kDefaultTokenDelims);  // before tok is emptied: delims may be tok
  tok.forceLen(0);
  const long long len = text.length;
  if (!hasText(text) || pos < 0 || pos >= len) return false;
  const bool emptyTokens = flags != nullptr && strchr(flags, 'e') != nullptr;
  const char* t = text.data;
  long long i = pos;
  for (; i < len && isDelim(t[i]); ++i) {
    if (emptyTokens && t[i] != ' ' && (i == 0 || i == len - 1 || t[i - 1] == t[i])) {
      pos = i + 1;
      return true;
    }
  }
  const long long start = i;
  while (i < len && t[i] != 0 && !isDelim(t[i])) ++i;
  pos = i;
  // Only delimiters or a zero byte were left, so there is no token.
  if (i == start) return false;
  return tok.setCstr(t + start, i - start);
}

bool strTokenOneNL(CxStr1p& line, long long& pos, const CxStr1p& text) noexcept {
  if (&line == &text) return false;
  line.forceLen(0);
  const long long len = text.length;
  if (!hasText(text) || pos < 0 || pos >= len) return false;
  long long next = 0;
  // e.g. "ab" CR LF "cd" gives "ab" with pos 4, then "cd" with pos 6, then false.
  const long long end = cstrLineEndOneNL(text.data, len, pos, next);
  const bool ok = line.setCstr(text.data + pos, end - pos);
  pos = next;
  return ok;
}

bool strPrepend(CxStr1p& s, const CxStr1p& p) noexcept { return s.insAt(0, p); }

bool strDelStartCount(CxStr1p& s, long long n) noexcept {
  if (n < 0) return false;
  if (n == 0 || s.length <= 0) return true;
  // Cutting n or more bytes empties s rather than calling delSpan past the end.
  if (n >= s.length) return s.forceLen(0);
  return s.delSpan(0, n);
}

bool strDelStartBom(CxStr1p& s) noexcept {
  static const char kBom[] = "\xEF\xBB\xBF";
  return s.length >= 3 && std::memcmp(s.data, kBom, 3) == 0 && s.delSpan(0, 3);
}

bool strDelEndCount(CxStr1p& s, long long n) noexcept {
  if (n < 0) return false;
  if (n == 0 || s.length <= 0) return true;
  // e.g. length 5 and n 2 leave 3 bytes; n past the length empties s.
  return s.forceLen(n >= s.length ? 0 : s.length - n);
}

bool strSpanSet(const CxStr1p& s, CxStr1p& out, long long pos, long long count) noexcept {
  if (pos < 0 || count < 0 || pos >= s.length) {
    out.forceLen(0);
    return false;
  }
  // Clamps count to what remains, e.g. length 10, pos 8, count 5 copies 2 bytes.
  if (count > s.length - pos) count = s.length - pos;
  return out.setCstr(s.data + pos, count);
}

CxStr1p strSpan(const CxStr1p& s, long long pos, long long count) noexcept {
  CxStr1p out;
  strSpanSet(s, out, pos, count);
  return out;
}

bool strReplaceAll(CxStr1p& s, char from, char to) noexcept {
  for (long long i = 0; i < s.length; ++i)
    if (s.data[i] == from) s.data[i] = to;
  return true;
}

bool strReplaceAll(CxStr1p& s, const CxStr1p& from, const CxStr1p& to) noexcept {
  if (!hasText(from)) return false;
  if (!hasText(s) || strIsEq(from, to)) return true;
  const long long fn = from.length, tn = to.length > 0 ? to.length : 0;
  // First count the hits so the result is built in one exact allocation.
  long long hits = 0, at = 0;
  // Each search resumes after the previous hit, so overlapping hits are not counted: "aaa" with
  // from "aa" counts one.
  for (long long i = 0; cstrFindIndex(s.data, s.length, at, from.data, fn, i); i = at + fn) ++hits;
  if (hits == 0) return true;
  // The division keeps hits * (tn - fn) from overflowing while still refusing a result longer than
  // CxStr1p::kMaxLen.
  if (tn > fn && hits > (CxStr1p::kMaxLen - s.length) / (tn - fn)) return false;
  const long long newLen = s.length + hits * (tn - fn);
  if (newLen == 0) return s.forceLen(0);
  CxStr1p r;
  if (!r.reserve(newLen + 1)) return false;
  long long w = 0, i = 0;
  // Repeats the counting pass's searches, copying the gap before each hit and then to.
  while (cstrFindIndex(s.data, s.length, at, from.data, fn, i)) {
    if (at > i) memcpy(r.data + w, s.data + i, static_cast<size_t>(at - i));
    w += at - i;
    if (tn > 0) memcpy(r.data + w, to.data, static_cast<size_t>(tn));
    w += tn;
    i = at + fn;
  }
  if (s.length > i) memcpy(r.data + w, s.data + i, static_cast<size_t>(s.length - i));
  r.forceLen(newLen);
  // s is replaced only once r is complete, so a failed reserve leaves s unchanged.
  swap(s, r);
  return true;
}

bool strAddUniqAnyChar(CxStr1p& s, const CxStr1p& set) noexcept {
  if (!hasText(set)) return false;
  // Appends set's first byte unless s already ends with any member.
  if (hasText(s) && inSet(set, s.data[s.length - 1])) return true;
  return s.addVal(set.data[0]);
}

bool strPrependUniqAnyChar(CxStr1p& s, const CxStr1p& set) noexcept {
  if (!hasText(set)) return false;
  if (hasText(s) && inSet(set, s.data[0])) return true;
  return s.insAt(0, set.data[0]);
}

bool strDelStartAnyChar(CxStr1p& s, const CxStr1p& set) noexcept {
  if (hasText(s) && inSet(set, s.data[0])) s.delSpan(0, 1);
  return true;
}

bool strDelEndPsep(CxStr1p& s) noexcept {
  long long n = s.length;
  while (n > 1 && isPsep(s.data[n - 1]) && s.data[n - 2] != ':') --n;
  if (n != s.length) s.forceLen(n);
  return true;
}

bool strAddNL(CxStr1p& s, const CxStr1p& t) noexcept {
  // Room for both first, so a failure leaves s unchanged.
  const long long tn = t.length > 0 ? t.length : 0;
  if (!s.reserve(s.length + tn + 2)) return false;
  return s.addObj(t) && s.addVal('\n');
}

bool strAddUniqNL(CxStr1p& s) noexcept {
  // A trailing CR counts as a line end, so no LF is added after it.
  if (strHasEnd(s, '\n') || strHasEnd(s, '\r')) return true;
  return s.addVal('\n');
}

bool strReplaceNL2LF(CxStr1p& s) noexcept {
  if (!hasText(s)) return true;
  char* d = s.data;
  const long long len = s.length;
  // r reads and w writes in the same buffer; w falls behind r only when a CR LF pair merges, e.g.
  // "a" CR LF "b" ends with r 4 and w 3, giving "a" LF "b".
  long long r = 0, w = 0;
  bool changed = false;
  while (r < len && d[r] != 0) {
    char c = d[r++];
    if (c == '\r') {
      c = '\n';
      changed = true;
      if (r < len && d[r] == '\n') ++r;
    }
    // Before the first CR nothing has moved, so bytes are only counted, not rewritten.
    if (changed) d[w] = c;
    ++w;
  }
  if (changed) {
    // Whatever follows an embedded zero byte moves down unchanged rather than
    // being cut off: binary content must not lose data here.
    if (r < len) memmove(d + w, d + r, static_cast<size_t>(len - r));
    s.forceLen(w + (len - r));
  }
  return true;
}

bool strIsQuoted(const CxStr1p& s, const CxStr1p& quotes) noexcept {
  // Needs two bytes or more, so a lone quote is not quoted; first and last byte must be the same
  // member of quotes.
  return s.data != nullptr && s.length >= 2 && s.data[0] == s.data[s.length - 1] && inSet(quotes, s.data[0]);
}

bool strAddQuoteSet(CxStr1p& s, char q) noexcept {
  // A zero quote leaves s unchanged and counts as success.
  if (q == 0) return true;
  if (!s.reserve(s.length + 3)) return false;
  return s.insAt(0, q) && s.addVal(q);
}

bool strToLowerSet(CxStr1p& s) noexcept {
  for (long long i = 0; i < s.length && s.data[i] != 0; ++i) s.data[i] = chToLower(s.data[i]);
  return true;
}

bool strTrimLSet(CxStr1p& s, const CxStr1p& set) noexcept {
  const ByteSet trim(set, kDefaultTrimSet);
  long long k = 0;
  while (k < s.length && trim(s.data[k])) ++k;
  // Counts the leading members first, then removes them with one delSpan.
  if (k > 0) s.delSpan(0, k);
  return true;
}

bool strTrimRSet(CxStr1p& s, const CxStr1p& set) noexcept {
  const ByteSet trim(set, kDefaultTrimSet);
  long long n = s.length;
  while (n > 0 && trim(s.data[n - 1])) --n;
  if (n != s.length) s.forceLen(n);
  return true;
}

// The right trim runs first, so the left trim shifts fewer bytes.
bool strTrimLRSet(CxStr1p& s, const CxStr1p& set) noexcept { return strTrimRSet(s, set) && strTrimLSet(s, set); }
