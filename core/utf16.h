// Names as 16-bit units (how Windows keeps them) and as bytes (how quib keeps
// every text). A Windows name need not be valid UTF-16: an unpaired surrogate
// is a legal unit of a name. Both directions are exact, so a name taken from
// the system reaches it again unchanged: valid UTF-16 is UTF-8, and an
// unpaired surrogate is the three-byte form of its code point.
#pragma once

#include <cstdlib>

#include "core/cxstr.h"

// Appends the bytes of count units to out; false only when out cannot grow.
template <class Unit>
bool strAddUtf16(CxStr1p& out, const Unit* units, long long count) {
  static_assert(sizeof(Unit) == 2, "16-bit units");
  for (long long i = 0; i < count; ++i) {
    unsigned long c = static_cast<unsigned short>(units[i]);
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < count) {
      const unsigned long next = static_cast<unsigned short>(units[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    char b[4];
    int n = 0;
    if (c < 0x80) {
      b[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      b[n++] = static_cast<char>(0xC0 | (c >> 6));
      b[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      b[n++] = static_cast<char>(0xE0 | (c >> 12));
      b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      b[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      b[n++] = static_cast<char>(0xF0 | (c >> 18));
      b[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      b[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    for (int k = 0; k < n; ++k)
      if (!out.addVal(b[k])) return false;
  }
  return true;
}

// Writes the units of the len bytes at s to out, which holds len + 1 units
// (no text needs more), followed by a zero unit; count gets the units
// without it. False for bytes that name no units: a byte that starts no
// sequence, a cut sequence, a longer form than needed, a value past U+10FFFF,
// a surrogate pair written as two three-byte forms (that pair has its own
// four-byte form, and one name must have one spelling), and a zero byte.
template <class Unit>
bool utf16FromBytes(Unit* out, long long& count, const char* s, long long len) {
  static_assert(sizeof(Unit) == 2, "16-bit units");
  count = 0;
  bool afterHigh = false;  // the last units were an unpaired high surrogate
  for (long long i = 0; i < len;) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    int n = 0;
    unsigned long c = 0, min = 0;
    if (b0 == 0) return false;
    if (b0 < 0x80) {
      n = 1, c = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2, c = b0 & 0x1Fu, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      n = 3, c = b0 & 0x0Fu, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4, c = b0 & 0x07u, min = 0x10000;
    } else {
      return false;
    }
    if (len - i < n) return false;
    for (int k = 1; k < n; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF) return false;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (low && afterHigh) return false;
    afterHigh = c >= 0xD800 && c <= 0xDBFF;
    if (c >= 0x10000) {
      out[count++] = static_cast<Unit>(0xD800 + ((c - 0x10000) >> 10));
      out[count++] = static_cast<Unit>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[count++] = static_cast<Unit>(c);
    }
    i += n;
  }
  out[count] = 0;
  return true;
}

// A zero-terminated name in 16-bit units made from a byte text, for the
// system's wide calls. ok() is false when the text names no units (see
// utf16FromBytes) or memory ran out; cstr() is then an empty name.
template <class Unit>
class Utf16Name {
public:
  explicit Utf16Name(const char* s) noexcept {
    if (s == nullptr) return;
    long long len = 0;
    while (s[len] != 0) ++len;
    data_ = static_cast<Unit*>(malloc(static_cast<size_t>(len + 1) * sizeof(Unit)));
    ok_ = data_ != nullptr && utf16FromBytes(data_, count_, s, len);
  }
  ~Utf16Name() { free(data_); }
  Utf16Name(const Utf16Name&) = delete;
  Utf16Name& operator=(const Utf16Name&) = delete;

  bool ok() const noexcept { return ok_; }
  const Unit* cstr() const noexcept { return ok_ ? data_ : kEmpty; }
  long long count() const noexcept { return ok_ ? count_ : 0; }

private:
  static constexpr Unit kEmpty[1] = {0};
  Unit* data_ = nullptr;
  long long count_ = 0;
  bool ok_ = false;
};
