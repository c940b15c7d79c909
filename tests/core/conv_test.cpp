/*
 * Checks the conversions between text and numbers against tables of inputs and expected results,
 * and streams each input with its check so a failing row can be found. Parser tests fix which
 * prefixes, signs and unit suffixes are accepted, how overflow wraps or fails, and what the output
 * argument holds afterwards. Formatter tests fix padding, sign placement, cut-off fractions,
 * buffer room and terminators.
 */
#include "core/conv.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/support/test_util.h"

namespace {

// A leading number is read and the rest ignored, so "12abc" gives 12. Results wrap modulo 2^32, so
// 99999999999 - 23 * 4294967296 gives 1215752191, and a minus sign negates within that range, so
// "-0x10" gives 4294967296 - 16 = 4294967280.
TEST(ConvToU32, AcceptsAndWraps) {
  struct Case {
    const char* text;
    unsigned want;
  } cases[] = {
      {"0X1f", 31},       {"+7", 7},           {"007", 7},
      {"0", 0},           {"-0", 0},           {"12abc", 12},
      {"0x1Fz", 31},      {"0xfFfFfFfF", 4294967295u},
      {"4294967295", 4294967295u},             {"4294967296", 0},
      {"99999999999", 1215752191u},            {"0x100000001", 1},
      {"-1", 4294967295u}, {"-0x10", 4294967280u}, {"-4294967295", 1},
  };
  for (const Case& c : cases) {
    unsigned out = 12345;
    EXPECT_TRUE(toU32(out, CxStr1p(c.text))) << c.text;
    EXPECT_EQ(out, c.want) << c.text;
    EXPECT_EQ(toU32(CxStr1p(c.text)), c.want) << c.text;
  }
  unsigned out = 0;
  // The string is three bytes long including the zero, yet only the digit in front of the zero is
  // read.
  EXPECT_TRUE(toU32(out, bytes("1\0" "2", 3)));  // a zero byte ends the digits
  EXPECT_EQ(out, 1u);
}

// A lone sign or prefix, a bad hex digit, leading space or a second sign all fail; the output
// keeps its 12345 sentinel and the value-returning form gives 0.
TEST(ConvToU32, RejectsWithoutTouchingOutput) {
  for (const char* text : {"", "+", "-", "0x", "0xg", " 5", " 1", "x1", "+-1", "--1", "a", "X"}) {
    unsigned out = 12345;
    EXPECT_FALSE(toU32(out, CxStr1p(text))) << "'" << text << "'";
    EXPECT_EQ(out, 12345u) << text;
    EXPECT_EQ(toU32(CxStr1p(text)), 0u) << text;
  }
}

// hex reads bare digits as hexadecimal, and a 0x prefix does so anyway. units allows one suffix
// from b, k, m, g, t, p, e in any case, with an optional i for powers of 1024, as "4Ki" = 4096.
// When the suffix is what fails, out keeps the number without it, so "4kb" leaves 4; with no
// digits out becomes 0.
TEST(ConvIntFromStr, PlainHexAndUnits) {
  const long long kNoValue = 777;  // marks cases whose value is not checked
  struct Case {
    const char* text;
    bool hex, units, ok;
    long long want;
  } cases[] = {
      {"12abc", false, false, true, 12},
      {"-42", false, false, true, -42},
      {"+42", false, false, true, 42},
      {"-9223372036854775808", false, false, true, LLONG_MIN},
      {"99999999999999999999", false, false, true, 7766279631452241919LL},  // wraps mod 2^64
      {"", false, false, false, 0},
      {"-", false, false, false, 0},
      {"x", false, false, false, 0},
      {"10", true, false, true, 16},
      {"0x10", true, false, true, 16},
      {"0X10", false, false, true, 16},
      {"-0x10", false, false, true, -16},
      {"0xffffffffffffffff", false, false, true, -1},
      {"0x10k", false, true, true, 16},  // no units after hex
      {"g", true, false, false, 0},
      {"0x", false, false, false, 0},
      {"5", false, true, true, 5},
      {"4k", false, true, true, 4000},
      {"4Ki", false, true, true, 4096},
      {"2GI", false, true, true, 2147483648LL},
      {"3b", false, true, true, 3},
      {"3BI", false, true, true, 3},
      {"2m", false, true, true, 2000000},
      {"2t", false, true, true, 2000000000000LL},
      {"2P", false, true, true, 2000000000000000LL},
      {"1e", false, true, true, 1000000000000000000LL},
      {"9e", false, true, true, 9000000000000000000LL},
      {"7Ei", false, true, true, 7LL << 60},
      {"-8e", false, true, true, -8000000000000000000LL},
      {"9223372036854775k", false, true, true, 9223372036854775000LL},
      {"-9223372036854774k", false, true, true, -9223372036854774000LL},
      {"4kb", false, true, false, 4},
      {"5 k", false, true, false, 5},
      {"5x", false, true, false, 5},
      {"10e", false, true, false, kNoValue},  // overflow
      {"8Ei", false, true, false, kNoValue},
      {"9223372036854776k", false, true, false, kNoValue},
      // Negative bound: the value must stay above -(2^63 / unit).
      {"-9e", false, true, false, kNoValue},
      {"-9223372036854775k", false, true, false, kNoValue},
      {"-9223372036854775808b", false, true, false, kNoValue},
  };
  // The range checks divide by the unit. For e (10^18) the positive limit is LLONG_MAX / 10^18 =
  // 9, so 9e passes and 10e fails. 2^63 / 10^18 is also 9, so -9e fails while -8e passes. With k
  // the limits are 9223372036854775 and -9223372036854774.
  for (const Case& c : cases) {
    long long out = 555;
    EXPECT_EQ(intFromStrSet(out, CxStr1p(c.text), c.hex, c.units), c.ok) << c.text;
    if (c.want != kNoValue) {
      EXPECT_EQ(out, c.want) << c.text;
    }
  }
}

// The unit is applied to a value already parsed: "KI" turns 5 into 5120, an empty suffix succeeds
// with the value unchanged, and a doubled, unknown or three-letter suffix fails and leaves the
// value untouched.
TEST(ConvIntFromStr, UnitApplyDirectly) {
  struct Case {
    long long v;
    const char* suffix;
    bool ok;
    long long after;
  } cases[] = {
      {5, "", true, 5},
      {5, "KI", true, 5120},
      {-3, "m", true, -3000000},
      {5, "kk", false, 5},
      {5, "q", false, 5},
      {5, "kib", false, 5},
      {0, "e", true, 0},
      {10, "e", false, static_cast<long long>(10ULL * 1000000000000000000ULL)},  // wrapped product kept
  };
  for (const Case& c : cases) {
    long long v = c.v;
    EXPECT_EQ(intUnitApplyFromStrSet(v, CxStr1p(c.suffix)), c.ok) << c.v << c.suffix;
    EXPECT_EQ(v, c.after) << c.v << c.suffix;
  }
}

// Each width writes exactly 2, 4, 8 or 16 upper-case digits with leading zeros and replaces all
// earlier content of the string.
TEST(ConvHex, FixedWidths) {
  CxStr1p s("old contents that are longer");
  EXPECT_TRUE(toHexFromU8(s, 0x0F));
  EXPECT_EQ(str(s), "0F");
  EXPECT_TRUE(toHexFromU8(s, 0xAB));
  EXPECT_EQ(str(s), "AB");
  EXPECT_TRUE(toHexFromU16(s, 1));
  EXPECT_EQ(str(s), "0001");
  EXPECT_TRUE(toHexFromU16(s, 0xBEEF));
  EXPECT_EQ(str(s), "BEEF");
  EXPECT_TRUE(toHexFromU32(s, 0));
  EXPECT_EQ(str(s), "00000000");
  EXPECT_TRUE(toHexFromU64(s, 0x0123456789ABCDEFULL));
  EXPECT_EQ(str(s), "0123456789ABCDEF");
  EXPECT_TRUE(toHexFromU64(s, ~0ULL));
  EXPECT_EQ(str(s), "FFFFFFFFFFFFFFFF");

  CxStr1p fresh;
  EXPECT_TRUE(toHexFromU32(fresh, 3735928559u));
  EXPECT_EQ(str(fresh), "DEADBEEF");
  EXPECT_EQ(fresh.capacity, 9);  // reserved once at the exact size
  EXPECT_EQ(str(toHexFromU32(0xA5u)), "000000A5");

  // The raw-buffer form writes just the eight digits, so the ninth byte keeps its '#' filler; a
  // null buffer gives false.
  char buf[10];
  memset(buf, '#', sizeof buf);
  EXPECT_TRUE(toHexFromU32(buf, 0x1234ABCDu));
  EXPECT_EQ(std::string(buf, 9), "1234ABCD#");  // no terminator written
  EXPECT_FALSE(toHexFromU32(static_cast<char*>(nullptr), 1));
}

// withZero adds the encoding of a terminating zero byte, so "AB" gives 414200 and an empty string
// gives "00". Input is taken by length, so an embedded zero is encoded instead of ending the
// input.
TEST(ConvHex, FromString) {
  struct Case {
    CxStr1p in;
    bool withZero;
    const char* want;
  } cases[] = {
      {CxStr1p("AB"), true, "414200"}, {CxStr1p("AB"), false, "4142"},     {CxStr1p(), false, ""},
      {CxStr1p(), true, "00"},         {bytes("\0\xff\x80", 3), false, "00FF80"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(toHexFromStr(c.in, c.withZero)), c.want) << c.want;
}

// Width counts the sign unless signOutside is set; then the sign goes in front of a field of width
// digits, so -5 at width 4 gives "-005" or "-0005". A '0' fill sits between sign and digits, a ' '
// or '\0' fill goes before the sign, and a width below the digit count never cuts digits.
TEST(ConvDecimal, IntWithFillAndSign) {
  struct Case {
    long long v, width;
    char fill;
    bool signOutside;
    const char* want;
  } cases[] = {
      {-5, 4, '0', false, "-005"},   {-5, 4, ' ', false, "  -5"},  {-5, 4, '0', true, "-0005"},
      {-5, 4, ' ', true, "   -5"},   {42, 1, ' ', false, "42"},    {42, 5, '*', false, "***42"},
      {0, 0, ' ', false, "0"},       {0, 3, '0', false, "000"},    {7, 3, '\0', false, "  7"},
      {123, 3, '0', false, "123"},   {LLONG_MAX, 0, ' ', false, "9223372036854775807"},
      {LLONG_MIN, 21, '0', false, "-09223372036854775808"},
  };
  for (const Case& c : cases) {
    CxStr1p out("stale");
    EXPECT_TRUE(strFromIntSet(out, c.v, c.width, c.fill, c.signOutside)) << c.want;
    EXPECT_EQ(str(out), c.want);
  }
  CxStr1p out("stale");
  EXPECT_FALSE(strFromIntSet(out, 1, -1, ' ', false));
  EXPECT_EQ(out.length, 0);
}

struct DecCase {
  long long frac, scale, decimals;
  bool ok;
  const char* want;
};
// Each row is read as frac / 10^scale with decimals digits shown. 5 at scale 9 is 0.000000005, so
// three decimals give ".000"; 12 at scale 2 is padded to ".1200"; 5 at scale 25 gets 24 zeros,
// then the 5, then one pad zero. Zero decimals give empty text before scale is checked.
const DecCase kDecimals[] = {
    {5, 9, 3, true, ".000"},
    {123456789, 9, 3, true, ".123"},
    {12, 2, 4, true, ".1200"},
    {77, 0, 2, true, ".00"},
    {0, 3, 2, true, ".00"},
    {-123, 3, 3, true, ".123"},  // the sign is dropped
    {99, 3, 0, true, ""},
    {-1, -1, 0, true, ""},
    {LLONG_MIN, 19, 19, true, ".9223372036854775808"},
    {5, 25, 26, true, ".00000000000000000000000050"},
    {1000, 3, 3, false, ""},     // more digits than the scale
    {1, -1, 2, false, ""},
    {1, 2, -1, false, ""},
};

// The raw-buffer form must agree with the string form in result and text; it also terminates the
// text and reports its length, which is 0 after a failure.
TEST(ConvDecimal, FractionText) {
  for (const DecCase& c : kDecimals) {
    CxStr1p out("stale");
    EXPECT_EQ(strFromDecimalsSet(out, c.frac, c.scale, c.decimals), c.ok) << c.frac << "/" << c.scale;
    EXPECT_EQ(str(out), c.want) << c.frac << "/" << c.scale;

    char buf[40];
    memset(buf, '#', sizeof buf);
    long long len = -1;
    EXPECT_EQ(cstrFromDecimalsSet(buf, len, sizeof buf, c.frac, c.scale, c.decimals), c.ok) << c.frac;
    EXPECT_STREQ(buf, c.want);
    EXPECT_EQ(len, static_cast<long long>(strlen(c.want)));
  }
}

// Room counts the terminator: ".123" needs 5 bytes, and with 4 the call fails, leaving an empty
// terminated buffer and length 0.
TEST(ConvDecimal, FractionBufferRoom) {
  char buf[8];
  long long len = -1;
  EXPECT_TRUE(cstrFromDecimalsSet(buf, len, 5, 123, 3, 3));
  EXPECT_STREQ(buf, ".123");
  EXPECT_FALSE(cstrFromDecimalsSet(buf, len, 4, 123, 3, 3));
  EXPECT_EQ(len, 0);
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(cstrFromDecimalsSet(nullptr, len, 5, 1, 1, 1));
}

// value is split by 10^scale into an integer part and a fraction that is cut, not rounded, to
// decimals digits. Width pads only the integer part and the sign stays outside it, so -5 at scale
// 9 and width 3 gives "-000.000". A scale past the value's 19 digits leaves a zero integer part.
TEST(ConvDecimal, FixedPoint) {
  struct Case {
    long long value, scale, decimals, width;
    char fill;
    const char* want;
  } cases[] = {
      {1234567890, 9, 3, 0, '0', "1.234"},
      {-1234567890, 9, 3, 0, '0', "-1.234"},
      {1234567890, 9, 0, 0, '0', "1"},
      {5, 0, 2, 0, '0', "5.00"},
      {1234567890, 9, 3, 4, '0', "0001.234"},
      {1234567890, 9, 3, 4, ' ', "   1.234"},
      {-5, 9, 3, 3, '0', "-000.000"},
      {0, 9, 3, 0, '0', "0.000"},
      {999, 3, 2, 0, '0', "0.99"},  // cut, not rounded
      {LLONG_MIN, 9, 3, 0, '0', "-9223372036.854"},
      {123, 25, 2, 0, '0', "0.00"},
      {LLONG_MAX, 19, 4, 0, '0', "0.9223"},
  };
  for (const Case& c : cases) {
    char buf[32];
    long long len = -1;
    EXPECT_TRUE(cstrFromIntDecSet(buf, len, sizeof buf, c.value, c.scale, c.decimals, c.width, c.fill)) << c.want;
    EXPECT_STREQ(buf, c.want);
    EXPECT_EQ(len, static_cast<long long>(strlen(c.want)));
  }
}

// Room 6 fits "1.234" with its terminator. With 5 the fraction no longer fits and with 1 not even
// the integer part fits, and each failure empties the buffer.
TEST(ConvDecimal, FixedPointRoomAndErrors) {
  char buf[32];
  long long len = -1;
  EXPECT_TRUE(cstrFromIntDecSet(buf, len, 6, 1234567890, 9, 3, 0, '0'));
  EXPECT_STREQ(buf, "1.234");
  for (long long room : {5LL, 1LL}) {  // fraction or integer part does not fit
    len = -1;
    EXPECT_FALSE(cstrFromIntDecSet(buf, len, room, 1234567890, 9, 3, 0, '0')) << room;
    EXPECT_EQ(len, 0);
    EXPECT_STREQ(buf, "");
  }
  EXPECT_TRUE(cstrFromIntDecSet(buf, len, 2, 1234567890, 9, 0, 0, '0'));
  EXPECT_STREQ(buf, "1");
  EXPECT_FALSE(cstrFromIntDecSet(buf, len, 4, 1, 0, 0, 4, '0'));  // padded part too long
  EXPECT_FALSE(cstrFromIntDecSet(buf, len, 32, 1, -1, 2, 0, '0'));
  EXPECT_FALSE(cstrFromIntDecSet(buf, len, 32, 1, 2, -1, 0, '0'));
  EXPECT_FALSE(cstrFromIntDecSet(buf, len, 32, 1, 2, 1, -1, '0'));
  EXPECT_FALSE(cstrFromIntDecSet(nullptr, len, 32, 1, 2, 1, 0, '0'));
}

}  // namespace
