// Names between 16-bit units and bytes: every unit sequence survives the
// round trip, and byte texts that are no such sequence are refused rather
// than turned into some other name.
#include <gtest/gtest.h>

#include <string>

#include "core/utf16.h"

namespace {

std::string bytesOf(const std::u16string& units) {
  CxStr1p s;
  EXPECT_TRUE(strAddUtf16(s, units.data(), static_cast<long long>(units.size())));
  return std::string(s.cstr(), static_cast<size_t>(s.len()));
}

bool unitsOf(const std::string& bytes, std::u16string& units) {
  units.assign(bytes.size() + 1, u'\0');
  long long n = -1;
  const bool ok =
      utf16FromBytes(units.data(), n, bytes.data(), static_cast<long long>(bytes.size()));
  units.resize(ok ? static_cast<size_t>(n) : 0);
  return ok;
}

TEST(Utf16Names, UnitsAndBytesConvertExactlyBothWays) {
  const struct {
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"a.txt", "a.txt"},
      {u"\u00e9.bin", "\xC3\xA9.bin"},      // e acute: in the ANSI code page
      {u"\u0101.txt", "\xC4\x81.txt"},      // a macron: not in it, "a" is its look-alike
      {u"\uff43.txt", "\xEF\xBD\x83.txt"},  // fullwidth c
      {u"\u65e5\u672c.bin", "\xE6\x97\xA5\xE6\x9C\xAC.bin"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {u"\u07ff\u0800\uffff", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {std::u16string{u'\xD800', u'x'}, "\xED\xA0\x80x"},  // unpaired high surrogate
      {std::u16string{u'x', u'\xDFFF'}, "x\xED\xBF\xBF"},  // unpaired low surrogate
      {std::u16string{u'\xDC00', u'\xD800'},
       "\xED\xB0\x80\xED\xA0\x80"},  // low before high: two units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(bytesOf(c.units), c.bytes);
    std::u16string back;
    ASSERT_TRUE(unitsOf(c.bytes, back));
    EXPECT_EQ(back, c.units);
  }
}

TEST(Utf16Names, BytesThatNameNoUnitsAreRefused) {
  const std::string refused[] = {
      "\xE9.bin",  // a Latin-1 byte
      "\x80",      // a continuation byte first
      "\xC0\xAF",
      "\xE0\x80\xAF",  // longer forms than needed
      "\xF0\x8F\xBF\xBF",
      "\xE6\x97",          // cut sequence
      "a\xC3",             // cut at the end
      "\xC3(",             // no continuation byte
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xED\xA0\xBD\xED\xB8\x80",  // a pair spelled as two surrogate forms
      std::string("a\0b", 3),      // a zero byte inside
  };
  for (const std::string& bytes : refused) {
    SCOPED_TRACE(bytes);
    std::u16string units;
    EXPECT_FALSE(unitsOf(bytes, units));
  }
  Utf16Name<char16_t> bad("\xE9.bin");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.cstr()[0], u'\0');
  Utf16Name<char16_t> good("\xC4\x81.txt");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(std::u16string(good.cstr(), static_cast<size_t>(good.count())), u"\u0101.txt");
}

}  // namespace
