// Number <-> text conversions: 32- and 64-bit readers, fixed-width upper-case hex,
// padded decimals and fixed-point fractions. Byte tables only: results never
// depend on the locale. Failing conversions empty their output strings.
#pragma once

#include "core/cxstr.h"

// Optional + or -, then decimal digits or 0x/0X and hex digits; no white space;
// text after the digits is ignored. Wraps modulo 2^32; '-' gives the two's
// complement (-1 -> 4294967295). out is untouched on failure.
bool toU32(unsigned& out, const CxStr1p& s) noexcept;
unsigned toU32(const CxStr1p& s) noexcept;  // 0 when s is not a number

// Signed 64-bit reader (out = 0 first). Hex when hex is set or after 0x/0X; digits
// wrap without error. With units, the bytes after decimal digits must be a unit
// suffix (see below), whose outcome is the result; otherwise trailing text is ignored.
bool intFromStrSet(long long& out, const CxStr1p& s, bool hex = false, bool units = false) noexcept;
// Multiplies v by the unit named by suffix: "" (x1), b, k, m, g, t, p, e (decimal
// powers of 1000), each optionally followed by i/I for powers of 1024 (bi = b).
// Case-insensitive. An unknown suffix fails and leaves v alone; on overflow the
// wrapped product is stored and false returned.
bool intUnitApplyFromStrSet(long long& v, const CxStr1p& suffix) noexcept;

// Fixed-width upper-case hex, most significant digit first.
bool toHexFromU8(CxStr1p& out, unsigned char v) noexcept;
bool toHexFromU16(CxStr1p& out, unsigned short v) noexcept;
bool toHexFromU32(CxStr1p& out, unsigned v) noexcept;
CxStr1p toHexFromU32(unsigned v) noexcept;
bool toHexFromU32(char* buf, unsigned v) noexcept;  // 8 digits, no terminator; false for null
bool toHexFromU64(CxStr1p& out, unsigned long long v) noexcept;
// Two digits per byte over s's length, plus "00" for the terminator when withZero.
CxStr1p toHexFromStr(const CxStr1p& s, bool withZero = false) noexcept;

// Decimal v padded on the left to width with fill: fill '0' goes between the sign
// and the digits, any other fill before the sign; with signOutsideWidth the sign
// does not count towards width. A zero fill byte pads with blanks. False for a
// negative width.
bool strFromIntSet(CxStr1p& out, long long v, long long width = 0, char fill = ' ',
                   bool signOutsideWidth = false) noexcept;
// "." and exactly decimals digits of |frac| read as a scaleDigits-digit fraction
// (frac 5, scale 9, 3 decimals -> ".000"); empty for 0 decimals. Fails when frac
// has more than scaleDigits digits or an argument is negative.
bool strFromDecimalsSet(CxStr1p& out, long long frac, long long scaleDigits, long long decimals) noexcept;
// The same into buf of room bytes (zero-terminated; needs room >= decimals + 2).
bool cstrFromDecimalsSet(char* buf, long long& outLen, long long room, long long frac, long long scaleDigits,
                         long long decimals) noexcept;
// Fixed-point value with scaleDigits decimal places: optional "-", the integer
// part padded on the left to width with fill (after the sign), then the fraction
// as above (no "." for 0 decimals). 1234567890, 9, 3 decimals -> "1.234".
bool cstrFromIntDecSet(char* buf, long long& outLen, long long room, long long value, long long scaleDigits,
                       long long decimals, long long width, char fill) noexcept;
