/*
 * Converts between integers and text using 256-entry byte tables built at compile time, so no
 * locale is consulted. Readers wrap the string in a Bytes view, take an optional sign and 0x
 * prefix, then let readDigits accumulate; the 64-bit reader may pass the remaining suffix to
 * unitApply. Writers render digits right-aligned into a 20-byte scratch buffer with decimalDigits,
 * then copy them out with padding, a sign or a fraction from writeFraction. Writers into a CxStr1p
 * start from an empty string and reserve room for the terminator before writing through data and
 * fixing the length with forceLen.
 */
#include "core/conv.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

using ByteTable = std::array<unsigned char, 256>;

// Marks the ten decimal digit bytes with 1; every other byte, including 0, stays 0.
constexpr ByteTable kIsDec = [] {
  ByteTable t{};
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = 1;
  return t;
}();

constexpr ByteTable kIsHex = [] {
  ByteTable t = kIsDec;
  // c + 32 is the ASCII lower-case letter, so both 'A'..'F' and 'a'..'f' are accepted.
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<size_t>(c)] = t[static_cast<size_t>(c + 32)] = 1;
  return t;
}();

// Value of each digit byte in either case; other bytes map to 0, so it is read only after kIsDec
// or kIsHex has accepted the byte.
constexpr ByteTable kDigitValue = [] {
  ByteTable t{};
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c)
    t[static_cast<size_t>(c)] = t[static_cast<size_t>(c + 32)] = static_cast<unsigned char>(c - 'A' + 10);
  return t;
}();

// Upper-case digits indexed by value, shared by decimal (0..9) and hex (0..15) output.
constexpr char kDigits[] = "0123456789ABCDEF";

// Bytes of a string read through a bounds check: past the end reads as 0, which
// no table accepts as a digit.
struct Bytes {
  const char* p;
  long long n;
  explicit Bytes(const CxStr1p& s) : p(s.data), n(s.data ? s.length : 0) {}
  unsigned char operator[](long long i) const { return i >= 0 && i < n ? static_cast<unsigned char>(p[i]) : 0; }
};

bool isHexPrefix(const Bytes& b, long long i) { return b[i] == '0' && (b[i + 1] == 'x' || b[i + 1] == 'X'); }

// Accumulates digits of base from b[i] on, in unsigned arithmetic that wraps;
// with neg every digit is subtracted, giving the two's complement. Needs one digit.
template <class U>
bool readDigits(U& out, const Bytes& b, long long& i, unsigned base, bool neg) {
  const ByteTable& ok = base == 16 ? kIsHex : kIsDec;
  // Fails without touching out or i when the first byte is not a digit, so a bare sign or a "0x"
  // with nothing after it is rejected.
  if (!ok[b[i]]) return false;
  U v = 0;
  for (; ok[b[i]]; ++i) {
    const U d = kDigitValue[b[i]];
    // Example: "-12" in base 10 gives 0 - 1, then (-1) * 10 - 2, which is -12 wrapped, 2^32 - 12
    // for unsigned.
    v = neg ? static_cast<U>(v * base - d) : static_cast<U>(v * base + d);
  }
  out = v;
  return true;
}

// Consumes one leading '+' or '-', advancing i only then; returns true only for '-'.
bool readSign(const Bytes& b, long long& i) {
  if (b[i] != '+' && b[i] != '-') return false;
  return b[i++] == '-';
}

// The suffix is n bytes at p: the first letter picks the power, and an optional second 'i'
// switches the base from 1000 to 1024. Example: "4Ki" gives power 1 and m 1024, so v becomes 4096.
bool unitApply(long long& v, const char* p, long long n) {
  if (n == 0) return true;
  if (n > 2 || (n == 2 && p[1] != 'i' && p[1] != 'I')) return false;
  const bool binary = n == 2;
  int power = 0;  // of 1000 or 1024
  // | 0x20 folds ASCII upper-case letters to lower case.
  switch (p[0] | 0x20) {
    case 'b': power = 0; break;
    case 'k': power = 1; break;
    case 'm': power = 2; break;
    case 'g': power = 3; break;
    case 't': power = 4; break;
    case 'p': power = 5; break;
    case 'e': power = 6; break;
    default: return false;
  }
  unsigned long long m = 1;
  for (int k = 0; k < power; ++k) m *= binary ? 1024 : 1000;
  const unsigned long long u = static_cast<unsigned long long>(v);
  // Positive v fits when v <= LLONG_MAX / m; for negative v its magnitude 0 - u must stay below
  // 2^63 / m. Example: v 10^13 with "m" (m 10^6) exceeds LLONG_MAX / m, about 9.2 * 10^12, and
  // fails.
  const bool fits = v >= 0 ? u <= static_cast<unsigned long long>(LLONG_MAX) / m
                           : 0 - u < (1ULL << 63) / m;  // v > -(2^63 / m)
  // The product is stored even when it does not fit, wrapped in unsigned arithmetic.
  v = static_cast<long long>(u * m);
  return fits;
}

// Decimal digits of v into the end of a 20-byte buffer; returns their count.
int decimalDigits(char (&buf)[20], unsigned long long v) {
  int n = 0;
  do {
    // Writes from index 19 backwards. The do-while yields "0" for v 0, and 20 bytes hold all 20
    // digits of the largest 64-bit value. Example: v 305 fills buf[17..19] with "305" and returns
    // 3.
    buf[19 - n++] = kDigits[v % 10];
    v /= 10;
  } while (v != 0);
  return n;
}

unsigned long long magnitude(long long v) {
  // Negates in unsigned arithmetic, so LLONG_MIN gives 2^63 without signed overflow.
  return v < 0 ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// Writes "." and exactly decimals digits of frac read as a scale-digit fraction
// (arguments already checked). Returns false when frac has more than scale digits.
bool writeFraction(char* dst, unsigned long long frac, long long scale, long long decimals) {
  char digits[20];
  const int nd = decimalDigits(digits, frac);
  // scale 0 skips this check: no digit then has a place, and every written digit is '0'.
  if (scale > 0 && nd > scale) return false;
  const long long lead = scale - nd;  // zeros in front of the digits
  dst[0] = '.';
  for (long long k = 0; k < decimals; ++k) {
    char c = '0';
    // Position k holds a digit of frac only after the leading zeros and before scale. Digits past
    // scale are '0', and extra digits are cut, not rounded. Example: frac 234567890, scale 9, 3
    // decimals: nd 9, lead 0, output ".234".
    if (k < scale && k >= lead) c = digits[20 - nd + (k - lead)];
    dst[k + 1] = c;
  }
  return true;
}

// Same digit-count test as writeFraction, made before any output buffer is touched.
bool fitsFraction(unsigned long long frac, long long scale) {
  char digits[20];
  return scale <= 0 || decimalDigits(digits, frac) <= scale;
}

bool hexInto(CxStr1p& out, unsigned long long v, int width) {
  // Emptied first, so a failed reserve leaves out empty.
  out.forceLen(0);
  if (!out.reserve(width + 1)) return false;
  // Fills from the last digit back, four bits per step; bits above width hex digits are dropped.
  for (int k = width - 1; k >= 0; --k, v >>= 4) out.data[k] = kDigits[v & 15];
  out.forceLen(width);
  return true;
}

}  // namespace

bool toU32(unsigned& out, const CxStr1p& s) noexcept {
  const Bytes b(s);
  long long i = 0;
  const bool neg = readSign(b, i);
  unsigned base = 10;
  // The prefix is checked after the sign, so "-0x10" reads as 0x10 negated, 0xFFFFFFF0.
  if (isHexPrefix(b, i)) {
    base = 16;
    i += 2;
  }
  return readDigits<unsigned>(out, b, i, base, neg);
}

unsigned toU32(const CxStr1p& s) noexcept {
  unsigned v = 0;
  return toU32(v, s) ? v : 0;
}

bool intFromStrSet(long long& out, const CxStr1p& s, bool hex, bool units) noexcept {
  out = 0;
  const Bytes b(s);
  // Empty or null text fails with out already 0.
  if (b.n <= 0) return false;
  long long i = 0;
  const bool neg = readSign(b, i);
  unsigned long long v = 0;
  // With hex set the 0x prefix is optional; the hex path never reads a unit suffix.
  if (hex || isHexPrefix(b, i)) {
    if (isHexPrefix(b, i)) i += 2;
    if (!readDigits(v, b, i, 16, neg)) return false;
    out = static_cast<long long>(v);
    return true;
  }
  if (!readDigits(v, b, i, 10, neg)) return false;
  out = static_cast<long long>(v);
  if (!units) return true;
  // The suffix is the rest of the text up to its end or a zero byte.
  long long end = i;
  while (b[end] != 0) ++end;
  // unitApply starts from the number already stored in out, so an unknown suffix fails with the
  // plain number kept there.
  return unitApply(out, b.p + i, end - i);
}

bool intUnitApplyFromStrSet(long long& v, const CxStr1p& suffix) noexcept {
  // A null suffix counts as empty, which multiplies by one.
  return unitApply(v, suffix.data, suffix.data ? suffix.length : 0);
}

// Each width is two digits per byte of the argument type, so no bits are lost.
bool toHexFromU8(CxStr1p& out, unsigned char v) noexcept { return hexInto(out, v, 2); }
bool toHexFromU16(CxStr1p& out, unsigned short v) noexcept { return hexInto(out, v, 4); }
bool toHexFromU32(CxStr1p& out, unsigned v) noexcept { return hexInto(out, v, 8); }
bool toHexFromU64(CxStr1p& out, unsigned long long v) noexcept { return hexInto(out, v, 16); }

CxStr1p toHexFromU32(unsigned v) noexcept {
  CxStr1p out;
  // A failed reserve returns an empty string.
  hexInto(out, v, 8);
  return out;
}

bool toHexFromU32(char* buf, unsigned v) noexcept {
  if (buf == nullptr) return false;
  // buf must hold 8 bytes; nothing is written after them.
  for (int k = 7; k >= 0; --k, v >>= 4) buf[k] = kDigits[v & 15];
  return true;
}

CxStr1p toHexFromStr(const CxStr1p& s, bool withZero) noexcept {
  CxStr1p out;
  const long long n = (s.data ? s.length : 0) + (withZero ? 1 : 0);
  // n is capped so that 2 * n + 1 stays within kMaxLen; empty input, input that is too long or a
  // failed reserve returns an empty string.
  if (n <= 0 || n > (CxStr1p::kMaxLen - 1) / 2 || !out.reserve(2 * n + 1)) return out;
  for (long long i = 0; i < n; ++i) {
    // Past the length only the terminator is read, which is 0 (or absent).
    const unsigned char c = i < s.length ? static_cast<unsigned char>(s.data[i]) : 0;
    // High nibble first: "A" gives "41".
    out.data[2 * i] = kDigits[c >> 4];
    out.data[2 * i + 1] = kDigits[c & 15];
  }
  out.forceLen(2 * n);
  return out;
}

bool strFromIntSet(CxStr1p& out, long long v, long long width, char fill, bool signOutsideWidth) noexcept {
  out.forceLen(0);
  if (width < 0) return false;
  char digits[20];
  const int nd = decimalDigits(digits, magnitude(v));
  const bool neg = v < 0;
  // A sign counted inside width takes one pad place. Example: -42 with width 5 and fill '0' gives
  // "-0042", with fill ' ' it gives "  -42", and with signOutsideWidth pad is 3, so '0' gives
  // "-00042".
  const long long counted = nd + ((neg && !signOutsideWidth) ? 1 : 0);
  const long long pad = width > counted ? width - counted : 0;
  // total adds the sign back whether or not it counted towards width.
  const long long total = nd + (neg ? 1 : 0) + pad;
  if (!out.reserve(total + 1)) return false;
  if (fill == 0) fill = ' ';
  char* d = out.data;
  if (fill == '0') {
    if (neg) *d++ = '-';
    memset(d, '0', static_cast<size_t>(pad));
  } else {
    memset(d, fill, static_cast<size_t>(pad));
    // Other fills come first, then the sign at d[pad]; d then moves past the sign so the digits
    // land after it.
    if (neg) d[pad] = '-';
    d += neg ? 1 : 0;
  }
  memcpy(d + pad, digits + 20 - nd, static_cast<size_t>(nd));
  out.forceLen(total);
  return true;
}

bool strFromDecimalsSet(CxStr1p& out, long long frac, long long scaleDigits, long long decimals) noexcept {
  out.forceLen(0);
  // 0 decimals succeed with an empty string before any argument is checked.
  if (decimals == 0) return true;
  if (scaleDigits < 0 || decimals < 0 || decimals >= CxStr1p::kMaxLen - 1) return false;
  // The digit count is tested before reserving, so writeFraction's own check cannot fail below.
  // reserve covers '.', the digits and the terminator, and the sign of frac is dropped.
  if (!fitsFraction(magnitude(frac), scaleDigits) || !out.reserve(decimals + 2)) return false;
  writeFraction(out.data, magnitude(frac), scaleDigits, decimals);
  out.forceLen(decimals + 1);
  return true;
}

bool cstrFromDecimalsSet(char* buf, long long& outLen, long long room, long long frac, long long scaleDigits,
                         long long decimals) noexcept {
  outLen = 0;
  if (buf == nullptr) return false;
  // Terminated at once, so every later failure leaves an empty string in buf.
  if (room > 0) buf[0] = 0;
  if (decimals == 0) return true;
  // room must take '.', decimals digits and the terminator: decimals + 2 <= room.
  if (scaleDigits < 0 || decimals < 0 || room < 2 || decimals > room - 2) return false;
  if (!writeFraction(buf, magnitude(frac), scaleDigits, decimals)) return false;
  buf[decimals + 1] = 0;
  outLen = decimals + 1;
  return true;
}

bool cstrFromIntDecSet(char* buf, long long& outLen, long long room, long long value, long long scaleDigits,
                       long long decimals, long long width, char fill) noexcept {
  outLen = 0;
  if (buf == nullptr || room <= 0) return false;
  buf[0] = 0;
  if (scaleDigits < 0 || decimals < 0 || width < 0) return false;
  const unsigned long long mag = magnitude(value);
  // 10^19 is the largest power of ten in 64 bits; beyond it all of mag is fraction.
  unsigned long long intPart = 0, frac = mag;
  // Example: value -1234567890 with scale 9 splits mag by 10^9 into intPart 1 and frac 234567890.
  if (scaleDigits <= 19) {
    unsigned long long scale = 1;
    for (long long k = 0; k < scaleDigits; ++k) scale *= 10;
    intPart = mag / scale;
    frac = mag % scale;
  }
  char digits[20];
  const int nd = decimalDigits(digits, intPart);
  // Unlike strFromIntSet, fill always follows the sign here and pad counts only digits. With width
  // 3 and fill '0', the example above becomes "-001" (w 4).
  const long long pad = width > nd ? width - nd : 0;
  const long long w = (value < 0 ? 1 : 0) + pad + nd;
  // The integer part and its terminator need w + 1 bytes.
  if (room - 1 < w) return false;
  char* d = buf;
  if (value < 0) *d++ = '-';
  memset(d, fill == 0 ? ' ' : fill, static_cast<size_t>(pad));
  memcpy(d + pad, digits + 20 - nd, static_cast<size_t>(nd));
  buf[w] = 0;
  if (decimals > 0) {
    // The fraction needs '.', decimals digits and a terminator after w; when they do not fit, the
    // integer part already written is cleared.
    if (room - w - 2 < decimals) {
      buf[0] = 0;
      return false;
    }
    writeFraction(buf + w, frac, scaleDigits, decimals);  // frac < 10^scaleDigits always fits
    buf[w + decimals + 1] = 0;
    // The example with 3 decimals ends as "-001.234", outLen 8, which needs room >= 9.
    outLen = w + decimals + 1;
    return true;
  }
  outLen = w;
  return true;
}
