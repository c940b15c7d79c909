/*
 * Tests the byte-string helpers of core/strutil: byte classifiers, exact, case-folded and
 * alternative-list equality, forward and backward search, tokenizing, line splitting and in-place
 * edits on CxStr1p values and C strings. The helpers readAll, lines and tokens drive a reader from
 * position 0 until it returns false and collect each item through str(), so token and line tests
 * compare whole sequences at once. Many cases build texts with bytes(text, n) so that zero bytes
 * sit inside them, which checks where each helper stops at, passes or keeps such a byte. Several
 * edit tests pass one object as both source and target to check aliasing.
 */
#include "core/strutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_util.h"

namespace {

// Reads tokens or lines until false; a cap turns a reader that stalls into a failure.
template <class Reader>
std::vector<std::string> readAll(const CxStr1p& text, Reader read, size_t cap = 32) {
  std::vector<std::string> out;
  CxStr1p item;
  // One position shared by all calls; the reader advances it and readAll never touches it.
  long long pos = 0;
  while (read(item, pos, text)) {
    out.push_back(str(item));
    // The loop stops once out holds cap + 1 items (33 by default), so a reader that never returns
    // false yields a too-long vector and a failed comparison instead of a hang.
    if (out.size() > cap) break;
  }
  return out;
}

std::vector<std::string> lines(const CxStr1p& text) {
  // Wrapped in a lambda so readAll sees the same call shape for lines and tokens.
  return readAll(text, [](CxStr1p& l, long long& p, const CxStr1p& t) { return strTokenOneNL(l, p, t); });
}

std::vector<std::string> tokens(const CxStr1p& text, const char* delims, const char* flags = nullptr) {
  return readAll(text, [&](CxStr1p& tok, long long& p, const CxStr1p& t) {
    // An empty delims string selects the default set; the cases below show it splits on blanks,
    // '|', CR, LF and tab.
    return strToken(tok, p, t, CxStr1p(delims), flags);
  });
}

using V = std::vector<std::string>;

TEST(StrUtilBytes, ClassifiersAndFolding) {
  // Covers all 256 byte values; values of 128 and up become negative chars, so the classifiers
  // must treat them as plain non-ASCII bytes.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    EXPECT_EQ(chIsAlpha(ch), upper || lower) << c;
    EXPECT_EQ(chIsUpper(ch), upper) << c;
    EXPECT_EQ(chIsDigit(ch), digit) << c;
    EXPECT_EQ(chIsQuote(ch), c == '"' || c == '\'') << c;
    // Only A to Z fold, by adding 32: 'A' (65) becomes 'a' (97); every other byte comes back
    // unchanged.
    EXPECT_EQ(chToLower(ch), upper ? static_cast<char>(c + 32) : ch) << c;
    const bool cmd = upper || lower || digit || c >= 0x80 || std::strchr("\"'./\\_", c) != nullptr;
    // strchr also matches the terminator when c is 0, so the model excludes zero by hand.
    EXPECT_EQ(chInCmdStart(ch), cmd && c != 0) << c;
  }
}

TEST(StrUtilEq, ExactAndCaseFolded) {
  CxStr1p emptied("x");
  // forceLen(0) gives an empty string that still holds storage, which must equal a
  // default-constructed one.
  emptied.forceLen(0);
  EXPECT_TRUE(strIsEq(CxStr1p(), emptied));
  EXPECT_TRUE(strIsEq(bytes("ab\0cd", 5), bytes("ab\0cd", 5)));
  EXPECT_FALSE(strIsEq(bytes("ab\0cd", 5), bytes("ab\0ce", 5)));  // bytes past a zero count
  EXPECT_FALSE(strIsEq(CxStr1p("ab"), CxStr1p("abc")));

  EXPECT_TRUE(strIsEqIcase(CxStr1p("aBc-1"), CxStr1p("AbC-1")));
  EXPECT_FALSE(strIsEqIcase(CxStr1p("["), CxStr1p("{")));  // 0x5B and 0x7B are not letters
  // 0xE4 and 0xC4 differ by 32 like a case pair, yet only ASCII letters fold.
  EXPECT_FALSE(strIsEqIcase(CxStr1p("\xE4"), CxStr1p("\xC4")));
  EXPECT_FALSE(strIsEqIcase(CxStr1p("ab"), CxStr1p("ABC")));
}

TEST(StrUtilEq, AlternativesTable) {
  struct Case {
    const char* s;
    const char* alts;
    bool want;
  } cases[] = {
      {"-s", "-s|--seed", true},   {"--seed", "-s|--seed", true}, {"--Seed", "-s|--seed", false},
      {"-", "-s|--seed", false},   {"-se", "-s|--seed", false},   {"--seeds", "-s|--seed", false},
      {"", "a|b", false},          {"", "a|", true},              {"", "|a", true},
      {"", "a||b", true},          {"", "", true},                {"a|b", "a|b|c", true},
      {"c", "a|b|c", true},        {"b", "a|bb", false},          {"abc", "ab", false},
      {"ams1", "ams|ams1", true},  {"ams", "ams|ams1", true},     {"am", "ams|ams1", false},
  };
  // Each case runs through both the const char* and the CxStr1p overload of the list.
  for (const Case& c : cases) {
    EXPECT_EQ(strIsEqAlt(CxStr1p(c.s), c.alts), c.want) << c.s << " in " << c.alts;
    EXPECT_EQ(strIsEqAlt(CxStr1p(c.s), CxStr1p(c.alts)), c.want) << c.s << " in " << c.alts;
  }
  // The third argument replaces '|' as the separator, so "a|b" is then a single alternative.
  EXPECT_TRUE(strIsEqAlt(CxStr1p("b"), "a,b", ','));
  EXPECT_FALSE(strIsEqAlt(CxStr1p("b"), "a|b", ','));
  // A null list matches the empty string only.
  EXPECT_TRUE(strIsEqAlt(CxStr1p(), nullptr));
  EXPECT_FALSE(strIsEqAlt(CxStr1p("a"), nullptr));
}

TEST(StrUtilEq, CStrings) {
  EXPECT_TRUE(cstrIsEq(nullptr, ""));
  EXPECT_TRUE(cstrIsEq("ab", "ab"));
  EXPECT_FALSE(cstrIsEq("ab", "abc"));
  EXPECT_TRUE(cstrIsEqRef("abX", "abY", 2));
  EXPECT_FALSE(cstrIsEqRef("abX", "abY", 3));
  EXPECT_TRUE(cstrIsEqRef("ab", "ab", 10));  // stops at the common zero
  EXPECT_FALSE(cstrIsEqRef("ab", "abc", 10));
  // A count of 0 compares nothing and so reports equal.
  EXPECT_TRUE(cstrIsEqRef("a", "b", 0));
  EXPECT_TRUE(cstrIsEqIcaseRef("HeLLo!", "hEllO?", 5));
  EXPECT_FALSE(cstrIsEqIcaseRef("HeLLo!", "hEllO?", 6));
  EXPECT_TRUE(cstrIsEqIcaseRef("ab", "AB", 10));
  EXPECT_FALSE(cstrIsEqIcaseRef("ab", "ABC", 10));
  EXPECT_TRUE(cstrIsEqIcaseRef(nullptr, "", 3));
}

TEST(StrUtilFind, ByteSearchForwardAndBackward) {
  const CxStr1p s("abcabc");
  // The -7 sentinel shows that every failing search below leaves out untouched, as checked after
  // the last one.
  long long out = -7;
  EXPECT_TRUE(strFindIndex(s, out, 'c', 0));
  EXPECT_EQ(out, 2);
  EXPECT_TRUE(strFindIndex(s, out, 'c', 3));
  EXPECT_EQ(out, 5);
  out = -7;
  EXPECT_FALSE(strFindIndex(s, out, 'x', 0));
  EXPECT_FALSE(strFindIndex(s, out, 'a', 6));
  EXPECT_FALSE(strFindIndex(s, out, 'a', -1));
  // A zero byte is never a search target.
  EXPECT_FALSE(strFindIndex(s, out, 0, 0));
  EXPECT_FALSE(strFindIndex(CxStr1p(), out, 'a', 0));
  EXPECT_EQ(out, -7);

  EXPECT_TRUE(strFindLastIndex(s, out, 'a', 0));
  EXPECT_EQ(out, 3);
  // The last argument is a lower bound: from 4 the 'a' at index 3 lies outside the range.
  EXPECT_FALSE(strFindLastIndex(s, out, 'a', 4));
  EXPECT_FALSE(strFindLastIndex(s, out, 'a', 6));
  // The backward search stops at a zero byte.
  EXPECT_FALSE(strFindLastIndex(bytes("ab\0cd", 5), out, 'a', 0));
  // The backward scan from the end meets 'c' at index 3 before it reaches the zero byte at 2.
  EXPECT_TRUE(strFindLastIndex(bytes("ab\0cd", 5), out, 'c', 0));
  EXPECT_EQ(out, 3);
}

TEST(StrUtilFind, SubstringsAndPredicates) {
  long long out = -1;
  // Start 1 skips the "ab" at 0, so the next one, at 3, is found.
  EXPECT_TRUE(cstrFindIndex("abcab", 5, out, "ab", 2, 1));
  EXPECT_EQ(out, 3);
  EXPECT_FALSE(cstrFindIndex("abcdef", 4, out, "de", 2, 0));  // would end past len
  EXPECT_TRUE(cstrFindIndex("abcdef", 5, out, "de", 2, 0));
  EXPECT_EQ(out, 3);
  EXPECT_FALSE(cstrFindIndex("ab", 2, out, "abc", 3, 0));
  // A needle of length 0 never matches.
  EXPECT_FALSE(cstrFindIndex("aab", 3, out, "ab", 0, 0));
  // Character overload: from start 2 the 'a' at index 1 is skipped.
  EXPECT_TRUE(cstrFindIndex("xaab", 4, out, 'a', 2));
  EXPECT_EQ(out, 2);

  EXPECT_TRUE(strHas(CxStr1p("hello"), CxStr1p("llo")));
  // An empty needle counts as absent.
  EXPECT_FALSE(strHas(CxStr1p("hello"), CxStr1p("")));
  EXPECT_FALSE(strHas(CxStr1p("lo"), CxStr1p("llo")));
  EXPECT_TRUE(strHas(CxStr1p("hello"), 'o'));
  EXPECT_FALSE(strHas(CxStr1p("hello"), '\0'));
  EXPECT_TRUE(cstrHas("hello", "ell"));
  EXPECT_FALSE(cstrHas(nullptr, "a"));
  EXPECT_FALSE(cstrHas("a", '\0'));
  EXPECT_TRUE(cstrHas("abc", 'c'));

  EXPECT_TRUE(strHasStart(CxStr1p("ab"), 'a'));
  EXPECT_TRUE(strHasEnd(CxStr1p("ab"), 'b'));
  EXPECT_FALSE(strHasEnd(CxStr1p(), 'b'));
  EXPECT_FALSE(strHasStart(CxStr1p("ab"), '\0'));
  EXPECT_TRUE(strHasStartAnyChar(CxStr1p("'x'"), CxStr1p("\"'")));
  EXPECT_FALSE(strHasStartAnyChar(CxStr1p("x"), CxStr1p("")));
  EXPECT_TRUE(strHasEndPsep(CxStr1p("a\\")));
  EXPECT_TRUE(strHasEndPsep(CxStr1p("a/")));
  EXPECT_FALSE(strHasEndPsep(CxStr1p("a")));

  // The optional second argument caps the result: "abc" with cap 2 gives 2.
  EXPECT_EQ(cstrLen(nullptr), 0);
  EXPECT_EQ(cstrLen("abc"), 3);
  EXPECT_EQ(cstrLen("abc", 2), 2);
  EXPECT_EQ(cstrLen("abc", 0), 0);
  EXPECT_TRUE(cstrIsNonEmpty("a"));
  EXPECT_FALSE(cstrIsNonEmpty(""));
  EXPECT_FALSE(cstrIsNonEmpty(nullptr));
}

TEST(StrUtilToken, SplitsAtDelimiters) {
  EXPECT_EQ(tokens(CxStr1p("  a  b "), ""), (V{"a", "b"}));
  EXPECT_EQ(tokens(CxStr1p("1|2\r\n3\t 0x4\n"), ""), (V{"1", "2", "3", "0x4"}));
  EXPECT_EQ(tokens(CxStr1p("| \r\n\t|"), ""), V{});
  // An explicit set replaces the default one, so the space in "a b" below stays inside the token.
  EXPECT_EQ(tokens(CxStr1p("/bin;;/usr/bin;"), ";"), (V{"/bin", "/usr/bin"}));
  EXPECT_EQ(tokens(CxStr1p("a b"), ";"), (V{"a b"}));
  // A zero byte ends the token and the reading.
  EXPECT_EQ(tokens(bytes("a b\0c", 5), ""), (V{"a", "b"}));
}

TEST(StrUtilToken, EmptyTokensWithFlagE) {
  // Flag "e" keeps the empty tokens between, before and after '|' delimiters.
  EXPECT_EQ(tokens(CxStr1p("a||b"), "|", "e"), (V{"a", "", "b"}));
  EXPECT_EQ(tokens(CxStr1p("|a"), "|", "e"), (V{"", "a"}));
  EXPECT_EQ(tokens(CxStr1p("a|"), "|", "e"), (V{"a", ""}));
  EXPECT_EQ(tokens(CxStr1p("a  b"), " |", "e"), (V{"a", "b"}));  // blanks never make empty tokens
  // An empty flag string behaves like no flags: runs of delimiters collapse.
  EXPECT_EQ(tokens(CxStr1p("a||b"), "|", ""), (V{"a", "b"}));
}

TEST(StrUtilToken, PositionRulesAndOutput) {
  const CxStr1p text("ab cd");
  // Starts as "stale" to show that a successful call overwrites the token.
  CxStr1p tok("stale");
  long long pos = 0;
  ASSERT_TRUE(strToken(tok, pos, text, CxStr1p()));
  EXPECT_EQ(str(tok), "ab");
  EXPECT_EQ(pos, 2);  // left on the delimiter
  ASSERT_TRUE(strToken(tok, pos, text, CxStr1p()));
  EXPECT_EQ(str(tok), "cd");
  EXPECT_EQ(pos, 5);
  EXPECT_FALSE(strToken(tok, pos, text, CxStr1p()));
  // A failed call also clears the token to length 0.
  EXPECT_EQ(tok.length, 0);
  pos = -1;
  EXPECT_FALSE(strToken(tok, pos, text, CxStr1p()));
  pos = 0;
  EXPECT_FALSE(strToken(tok, pos, CxStr1p(), CxStr1p()));
  // The token may also serve as its own delimiter set.
  CxStr1p d(";");
  pos = 0;
  // The delimiter set is read before the token is written, so d can be both.
  EXPECT_TRUE(strToken(d, pos, CxStr1p("x;y"), d));
  EXPECT_EQ(str(d), "x");
}

TEST(StrUtilLines, LineEnds) {
  // CRLF, lone CR and lone LF each end one line; a final line end adds no empty line.
  EXPECT_EQ(lines(CxStr1p("x\r\ny\rz\n")), (V{"x", "y", "z"}));
  EXPECT_EQ(lines(CxStr1p("\n\n")), (V{"", ""}));
  EXPECT_EQ(lines(CxStr1p("a\n\rb")), (V{"a", "", "b"}));  // LF CR: an empty line between
  // Two CRs in a row are two line ends, not one pair.
  EXPECT_EQ(lines(CxStr1p("a\r\rb")), (V{"a", "", "b"}));
  EXPECT_EQ(lines(CxStr1p("last")), (V{"last"}));
  EXPECT_EQ(lines(CxStr1p()), V{});

  const CxStr1p text("ab\r\ncd");
  CxStr1p line;
  long long pos = 0;
  ASSERT_TRUE(strTokenOneNL(line, pos, text));
  // Unlike strToken, the position moves past the whole CRLF, here to 4.
  EXPECT_EQ(pos, 4);
  ASSERT_TRUE(strTokenOneNL(line, pos, text));
  EXPECT_EQ(str(line), "cd");
  EXPECT_EQ(pos, 6);
  EXPECT_FALSE(strTokenOneNL(line, pos, text));
  // At the end the line is cleared to length 0 and false returned.
  EXPECT_EQ(line.length, 0);
  pos = -1;
  EXPECT_FALSE(strTokenOneNL(line, pos, text));
}

// A zero byte ends its line and is stepped over like a lone LF; before this a
// reader looping until false never got past it.
TEST(StrUtilLines, ZeroByteEndsALineAndIsPassed) {
  struct Case {
    const char* text;
    long long n;
    V want;
  } cases[] = {
      {"a\0b\n", 4, {"a", "b"}},
      {"a\0", 2, {"a"}},
      {"\0", 1, {""}},
      {"a\0\nb", 4, {"a", "", "b"}},
      {"a\0\r\nb", 5, {"a", "", "b"}},
      {"a\n\0b", 4, {"a", "", "b"}},
      {"a\0\0b", 4, {"a", "", "b"}},
  };
  // The explicit length keeps the zero bytes: in "a\0\0b" the first zero ends "a", the second ends
  // an empty line, and "b" follows.
  for (const Case& c : cases) EXPECT_EQ(lines(bytes(c.text, c.n)), c.want) << c.n;
}

TEST(StrUtilEdit, ReplaceNL2LF) {
  struct Case {
    const char* in;
    long long inLen;
    const char* want;
    long long wantLen;
  } cases[] = {
      {"a\r\nb\rc\n", 7, "a\nb\nc\n", 6},
      {"\r\r\n\n\r", 5, "\n\n\n\n", 4},
      {"plain\ntext", 10, "plain\ntext", 10},
      // Conversion stops at a zero byte; the rest is kept, not cut off.
      {"a\r\nb\0c\r\nd", 9, "a\nb\0c\r\nd", 8},
      {"ab\0\r", 4, "ab\0\r", 4},
  };
  for (const Case& c : cases) {
    CxStr1p s = bytes(c.in, c.inLen);
    // CRLF and lone CR both become LF, so each CRLF shortens the text by one: 7 bytes give 6 in
    // the first case.
    EXPECT_TRUE(strReplaceNL2LF(s));
    EXPECT_EQ(str(s), std::string(c.want, static_cast<size_t>(c.wantLen))) << c.inLen;
  }
  CxStr1p none;
  EXPECT_TRUE(strReplaceNL2LF(none));
  // An empty string with no storage is still a success and stays without storage.
  EXPECT_EQ(none.data, nullptr);
}

TEST(StrUtilEdit, PrependCutAndSpan) {
  CxStr1p s("ab");
  EXPECT_TRUE(strPrepend(s, CxStr1p("x")));
  EXPECT_EQ(str(s), "xab");
  // The source is read before the target changes: "xab" prepended to itself gives "xabxab".
  EXPECT_TRUE(strPrepend(s, s));
  EXPECT_EQ(str(s), "xabxab");

  struct Case {
    long long n;
    bool ok;
    const char* start;
    const char* end;
  } cuts[] = {{0, true, "abcd", "abcd"}, {1, true, "bcd", "abc"}, {4, true, "", ""},
              {9, true, "", ""},         {-1, false, "abcd", "abcd"}};
  // A count past the length empties the string and succeeds; a negative count fails and leaves the
  // text as it was.
  for (const Case& c : cuts) {
    CxStr1p a("abcd"), b("abcd");
    EXPECT_EQ(strDelStartCount(a, c.n), c.ok);
    EXPECT_EQ(strDelEndCount(b, c.n), c.ok);
    EXPECT_EQ(str(a), c.start) << c.n;
    EXPECT_EQ(str(b), c.end) << c.n;
  }

  const CxStr1p t("abcdef");
  EXPECT_EQ(str(strSpan(t, 1, 3)), "bcd");
  // The count is clipped at the end: from 4, 100 bytes of "abcdef" give "ef".
  EXPECT_EQ(str(strSpan(t, 4, 100)), "ef");
  CxStr1p out("old");
  EXPECT_TRUE(strSpanSet(t, out, 2, 0));
  EXPECT_EQ(out.length, 0);
  struct Bad {
    long long pos, count;
  } bads[] = {{-1, 1}, {6, 1}, {0, -1}};
  for (const Bad& b : bads) {
    // Reset each round so every failure is shown to clear the output.
    out = "old";
    EXPECT_FALSE(strSpanSet(t, out, b.pos, b.count));
    EXPECT_EQ(out.length, 0);
  }
  CxStr1p self("abcdef");
  // Source and output may be the same object.
  EXPECT_TRUE(strSpanSet(self, self, 2, 2));
  EXPECT_EQ(str(self), "cd");
}

// Only a whole mark at the very start goes; a second one stays.
TEST(StrUtilEdit, DelStartBom) {
  struct Case {
    std::string in;
    bool had;
    std::string out;
  } const cases[] = {
      {"\xEF\xBB\xBF-s 42", true, "-s 42"},
      {"\xEF\xBB\xBF", true, ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "7",
       true,
       "\xEF\xBB\xBF"
       "7"},
      {"\xEF\xBB", false, "\xEF\xBB"},
      {" \xEF\xBB\xBF", false, " \xEF\xBB\xBF"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // c_str() is enough here because no case holds a zero byte.
    CxStr1p s(c.in.c_str());
    EXPECT_EQ(strDelStartBom(s), c.had) << c.in;
    EXPECT_EQ(str(s), c.out) << c.in;
  }
}

TEST(StrUtilEdit, ReplaceAll) {
  struct Case {
    const char* s;
    const char* from;
    const char* to;
    bool ret;
    const char* want;
  } cases[] = {
      {"aaa", "a", "aa", true, "aaaaaa"},  // inserted text is not searched again
      {"abcabc", "bc", "", true, "aa"},
      {"xxx", "x", "", true, ""},
      {"whole", "whole", "part", true, "part"},
      {"aaaa", "aa", "b", true, "bb"},     // no overlaps
      {"abc", "zz", "y", true, "abc"},
      {"abc", "", "y", false, "abc"},
      {"", "a", "b", true, ""},
      {"abab", "ab", "ab", true, "abab"},
      {"a.b.c", ".", "::", true, "a::b::c"},
  };
  for (const Case& c : cases) {
    CxStr1p s(c.s);
    EXPECT_EQ(strReplaceAll(s, CxStr1p(c.from), CxStr1p(c.to)), c.ret) << c.s;
    EXPECT_EQ(str(s), c.want) << c.s;
  }
  CxStr1p self("ab");
  EXPECT_TRUE(strReplaceAll(self, CxStr1p("b"), self));
  EXPECT_EQ(str(self), "aab");

  CxStr1p b = bytes("a\0a", 3);
  EXPECT_TRUE(strReplaceAll(b, 'a', 'z'));
  EXPECT_EQ(str(b), std::string("z\0z", 3));
}

TEST(StrUtilEdit, UniqueCharsAndPathSeparators) {
  const CxStr1p seps("/\\");
  CxStr1p d("dir");
  // With no separator at the end, the first byte of the set, '/', is appended.
  EXPECT_TRUE(strAddUniqAnyChar(d, seps));
  EXPECT_EQ(str(d), "dir/");
  CxStr1p bs("dir\\");
  EXPECT_TRUE(strAddUniqAnyChar(bs, seps));
  EXPECT_EQ(str(bs), "dir\\");
  CxStr1p e;
  EXPECT_TRUE(strAddUniqAnyChar(e, seps));
  EXPECT_EQ(str(e), "/");
  // An empty set has no byte to add, so the call fails.
  EXPECT_FALSE(strAddUniqAnyChar(e, CxStr1p()));
  CxStr1p p("x");
  EXPECT_TRUE(strPrependUniqAnyChar(p, seps));
  // The second call finds '/' already at the start and adds nothing.
  EXPECT_TRUE(strPrependUniqAnyChar(p, seps));
  EXPECT_EQ(str(p), "/x");
  EXPECT_TRUE(strDelStartAnyChar(p, seps));
  // The second call finds no leading separator and still succeeds, leaving "x".
  EXPECT_TRUE(strDelStartAnyChar(p, seps));
  EXPECT_EQ(str(p), "x");

  struct Case {
    const char* in;
    const char* want;
  } cases[] = {{"/", "/"},         {"C:/", "C:/"}, {"C:\\", "C:\\"}, {"dir\\\\", "dir"}, {"a/b//", "a/b"},
               {"//", "/"},        {"C://", "C:/"}, {"abc", "abc"},   {"", ""}};
  // All trailing separators go, except a lone root separator or the one after a drive such as
  // "C:".
  for (const Case& c : cases) {
    CxStr1p s(c.in);
    EXPECT_TRUE(strDelEndPsep(s));
    EXPECT_EQ(str(s), c.want) << c.in;
  }
}

TEST(StrUtilEdit, LineEndsQuotesCaseAndTrim) {
  CxStr1p s("ab");
  // Appends the second argument and then LF, here "ab" to itself: "abab\n".
  EXPECT_TRUE(strAddNL(s, s));
  EXPECT_EQ(str(s), "abab\n");
  EXPECT_TRUE(strAddUniqNL(s));
  EXPECT_EQ(str(s), "abab\n");
  CxStr1p cr("x\r"), empty;
  // A final CR already counts as a line end, so no LF is added.
  EXPECT_TRUE(strAddUniqNL(cr));
  EXPECT_EQ(str(cr), "x\r");
  EXPECT_TRUE(strAddUniqNL(empty));
  EXPECT_EQ(str(empty), "\n");

  const CxStr1p quotes("\"'");
  EXPECT_TRUE(strIsQuoted(CxStr1p("\"x\""), quotes));
  EXPECT_TRUE(strIsQuoted(CxStr1p("''"), quotes));
  // A single quote byte is not quoted text; it takes at least two bytes with the same quote at
  // both ends.
  EXPECT_FALSE(strIsQuoted(CxStr1p("\""), quotes));
  EXPECT_FALSE(strIsQuoted(CxStr1p("\"x'"), quotes));
  EXPECT_FALSE(strIsQuoted(CxStr1p("xax"), quotes));
  CxStr1p q("a b");
  EXPECT_TRUE(strAddQuoteSet(q, '\''));
  EXPECT_EQ(str(q), "'a b'");

  CxStr1p low = bytes("AbC\xC4Z\0QQ", 8);
  EXPECT_TRUE(strToLowerSet(low));
  // The byte 0xC4 is not folded, and the 'Q's after the zero stay upper case.
  EXPECT_EQ(str(low), std::string("abc\xC4z\0QQ", 8));  // stops at the zero byte

  struct Trim {
    const char* in;
    const char* set;
    const char* l;
    const char* r;
    const char* lr;
  } trims[] = {
      {"  x \n", "", "x \n", "  x", "x"},
      {"--x-", "-", "x-", "--x", "x"},
      {" \t\r\n", "", "", "", ""},
      {"x", "", "x", "x", "x"},
      {" x ", "-", " x ", " x ", " x "},
  };
  // An empty set trims the default blanks; an explicit set such as "-" replaces them, so spaces
  // stay.
  for (const Trim& t : trims) {
    CxStr1p l(t.in), r(t.in), lr(t.in);
    EXPECT_TRUE(strTrimLSet(l, CxStr1p(t.set)));
    EXPECT_TRUE(strTrimRSet(r, CxStr1p(t.set)));
    EXPECT_TRUE(strTrimLRSet(lr, CxStr1p(t.set)));
    EXPECT_EQ(str(l), t.l) << t.in;
    EXPECT_EQ(str(r), t.r) << t.in;
    EXPECT_EQ(str(lr), t.lr) << t.in;
  }
}

}  // namespace
