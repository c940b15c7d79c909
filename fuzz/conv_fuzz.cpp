// Number conversions against a plain model of their rules: toU32 and
// intFromStrSet (hex and unit suffixes) on any bytes, and the round trips
// through the hex and decimal writers.
#include <climits>
#include <string>

#include "core/conv.h"
#include "fuzz/fuzz_support.h"

namespace {

int digitValue(unsigned char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

struct Parsed {
  bool ok = false;
  unsigned long long value = 0;  // modulo 2^64, negated when signed '-'
  size_t end = 0;                // index after the digits
  bool hexPrefix = false;        // "0x" or "0X" after the sign
};

// Optional sign, "0x"/"0X" (or forceHex) and at least one digit; digits wrap.
Parsed parseModel(const std::string& s, bool forceHex) {
  Parsed p;
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = forceHex ? 16 : 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
    p.hexPrefix = true;
  }
  size_t start = i;
  while (i < s.size() && digitValue(static_cast<unsigned char>(s[i]), base) >= 0)
    p.value = p.value * base + static_cast<unsigned>(digitValue(static_cast<unsigned char>(s[i++]), base));
  if (neg) p.value = 0 - p.value;
  p.ok = i > start;
  p.end = i;
  return p;
}

// Unit suffix: "", or one of b k m g t p e (any case), optionally then i/I.
bool unitModel(const std::string& suffix, long long& v) {
  if (suffix.empty()) return true;
  if (suffix.size() > 2 || (suffix.size() == 2 && suffix[1] != 'i' && suffix[1] != 'I')) return false;
  const std::string units = "bkmgtpe";
  const size_t power = units.find(static_cast<char>(suffix[0] | 0x20));
  if (power == std::string::npos) return false;
  __int128 m = 1;
  for (size_t k = 0; k < power; ++k) m *= suffix.size() == 2 ? 1024 : 1000;
  const __int128 orig = v;
  const __int128 bound = (static_cast<__int128>(1) << 63) / m;  // whole-number division
  v = static_cast<long long>(static_cast<unsigned long long>(v) * static_cast<unsigned long long>(m));
  // The documented bounds: up to 2^63 - 1 for a positive product; a negative
  // value must stay above -(2^63 / unit) taken as whole numbers.
  return orig >= 0 ? orig * m <= LLONG_MAX : -orig < bound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return -1;
  fuzz::Input in(data, size);
  const uint8_t mode = in.byte();
  const std::string text = in.rest();
  const CxStr1p s = fuzz::toCx(text);
  // The readers see the bytes up to a zero byte, as in a zero-terminated text.
  const std::string visible = text.substr(0, text.find('\0'));

  unsigned u = 0x5A5A5A5A;
  const bool okU = toU32(u, s);
  const Parsed pu = parseModel(visible, false);
  FUZZ_CHECK(okU == pu.ok);
  FUZZ_CHECK(u == (pu.ok ? static_cast<unsigned>(pu.value) : 0x5A5A5A5Au));

  const bool hex = mode & 1;
  const bool units = mode & 2;
  long long v = 77;
  const bool okI = intFromStrSet(v, s, hex, units);
  const Parsed pi = parseModel(visible, hex);
  bool okModel = pi.ok;
  long long vModel = okModel ? static_cast<long long>(pi.value) : 0;
  // Units follow decimal digits only.
  if (okModel && units && !hex && !pi.hexPrefix) okModel = unitModel(visible.substr(pi.end), vModel);
  FUZZ_CHECK(okI == okModel);
  if (okI) FUZZ_CHECK(v == vModel);

  // Round trips through the writers.
  const uint32_t x = static_cast<uint32_t>(fuzz::Input(data, size).u32());
  CxStr1p hexText("0x");
  hexText.addObj(toHexFromU32(x));
  unsigned back = 0;
  FUZZ_CHECK(toU32(back, hexText) && back == x);
  CxStr1p dec;
  const long long y = static_cast<long long>(static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL);
  FUZZ_CHECK(strFromIntSet(dec, y));
  long long yBack = 0;
  FUZZ_CHECK(intFromStrSet(yBack, dec) && yBack == y);
  return 0;
}
