// String matching, tokenizing and in-place editing over CxStr1p and C strings.
// Every function is total: empty strings, strings without a buffer and bad
// positions are handled without harm, and success is reported as a bool.
// Character-set arguments are strings whose bytes are the members.
#pragma once

#include "core/cxstr.h"

// Byte classes (ASCII only; bytes 0x80-0xFF are never letters and never folded).
bool chIsAlpha(char c) noexcept;
bool chIsDigit(char c) noexcept;
bool chIsUpper(char c) noexcept;
bool chIsQuote(char c) noexcept;     // double or single quote
bool chInCmdStart(char c) noexcept;  // may begin a command word: quotes . / \ _ digits letters 0x80-0xFF
char chToLower(char c) noexcept;

// Equality.
bool strIsEq(const CxStr1p& a, const CxStr1p& b) noexcept;       // same length, same bytes
bool strIsEqIcase(const CxStr1p& a, const CxStr1p& b) noexcept;  // ASCII letters fold
// True when s equals one of the alternatives in alts separated by sep ("-s|--seed").
// Exact and case-sensitive; an empty s matches only an empty alternative.
bool strIsEqAlt(const CxStr1p& s, const char* alts, char sep = '|') noexcept;
bool strIsEqAlt(const CxStr1p& s, const CxStr1p& alts, char sep = '|') noexcept;
bool cstrIsEq(const char* a, const char* b) noexcept;  // null equals ""
bool cstrIsEqRef(const char* a, const char* b, long long n) noexcept;       // first n bytes
bool cstrIsEqIcaseRef(const char* a, const char* b, long long n) noexcept;  // same, ASCII folded

// Finding and testing. Finders fail for c = 0, an empty text or a start outside the text.
bool strFindIndex(const CxStr1p& s, long long& out, char c, long long start = 0) noexcept;
// Last position >= limit holding c, searching back from the end; a zero byte stops the search.
bool strFindLastIndex(const CxStr1p& s, long long& out, char c, long long limit = 0) noexcept;
bool cstrFindIndex(const char* p, long long len, long long& out, char c, long long start = 0) noexcept;
bool cstrFindIndex(const char* p, long long len, long long& out, const char* sub, long long sublen,
                   long long start = 0) noexcept;
bool strHas(const CxStr1p& s, char c) noexcept;
bool strHas(const CxStr1p& s, const CxStr1p& sub) noexcept;  // false when either is empty
bool cstrHas(const char* p, char c) noexcept;
bool cstrHas(const char* p, const char* sub) noexcept;
bool strHasStart(const CxStr1p& s, char c) noexcept;
bool strHasEnd(const CxStr1p& s, char c) noexcept;
bool strHasStartAnyChar(const CxStr1p& s, const CxStr1p& set) noexcept;
bool strHasEndPsep(const CxStr1p& s) noexcept;  // ends with / or backslash
long long cstrLen(const char* p) noexcept;
long long cstrLen(const char* p, long long max) noexcept;
bool cstrIsNonEmpty(const char* p) noexcept;

// Next token of text at or after pos; pos is left on the byte after the token.
// Empty delims means "|\r\n \t". With the letter e in flags a delimiter other than
// space at the start or end of text, or repeating the byte before it, yields an
// empty token (true). Otherwise true only for a non-empty token; tok and text must
// be different objects.
bool strToken(CxStr1p& tok, long long& pos, const CxStr1p& text, const CxStr1p& delims,
              const char* flags = nullptr) noexcept;
// Next line of text from pos, without its line end; true while pos was inside text.
// CR LF, LF and CR each end a line (LF CR ends one and starts an empty one). A zero
// byte also ends a line and is stepped over by itself, like a lone LF, so a caller
// reading until false always gets to the end. line and text must be different objects.
bool strTokenOneNL(CxStr1p& line, long long& pos, const CxStr1p& text) noexcept;
// The line of t[0..len) that starts at pos, as strTokenOneNL splits: returns
// where it ends and sets next to where the next one starts. A line ends at
// CR LF, LF or CR, or at a zero byte, which is a one-byte line end of its
// own: stepping over it keeps readers that loop until the end from stalling
// on binary input.
inline long long cstrLineEndOneNL(const char* t, long long len, long long pos, long long& next) noexcept {
  long long i = pos;
  while (i < len && t[i] != '\n' && t[i] != '\r' && t[i] != 0) ++i;
  const long long end = i;
  if (i < len && t[i] == 0) {
    ++i;
  } else {
    if (i < len && t[i] == '\r') ++i;
    if (i < len && t[i] == '\n') ++i;
  }
  next = i;
  return end;
}

// Calls f(bytes, length) for each line of text in order, split as by
// strTokenOneNL, without copying: bytes points into text.
template <class F>
void strForEachLineOneNL(const CxStr1p& text, F&& f) {
  const char* t = text.data;
  const long long len = t != nullptr ? text.length : 0;
  for (long long pos = 0, next = 0; pos < len; pos = next) {
    const long long end = cstrLineEndOneNL(t, len, pos, next);
    f(t + pos, end - pos);
  }
}

// Editing in place.
bool strPrepend(CxStr1p& s, const CxStr1p& p) noexcept;
bool strDelStartCount(CxStr1p& s, long long n) noexcept;  // false for n < 0
bool strDelEndCount(CxStr1p& s, long long n) noexcept;    // false for n < 0
// Drops a UTF-8 byte-order mark (EF BB BF) at the start, as editors write it
// into text files; true when there was one.
bool strDelStartBom(CxStr1p& s) noexcept;
// out = count bytes of s from pos, cut at the end; empty and false for bad pos/count.
bool strSpanSet(const CxStr1p& s, CxStr1p& out, long long pos, long long count) noexcept;
CxStr1p strSpan(const CxStr1p& s, long long pos, long long count) noexcept;
bool strReplaceAll(CxStr1p& s, char from, char to) noexcept;
// Replaces every occurrence of from, left to right, never searching inserted text.
// Returns whether from is non-empty (false too when the string cannot grow).
bool strReplaceAll(CxStr1p& s, const CxStr1p& from, const CxStr1p& to) noexcept;
bool strAddUniqAnyChar(CxStr1p& s, const CxStr1p& set) noexcept;      // false for empty set
bool strPrependUniqAnyChar(CxStr1p& s, const CxStr1p& set) noexcept;  // false for empty set
bool strDelStartAnyChar(CxStr1p& s, const CxStr1p& set) noexcept;
// Drops trailing / and backslash, never the first byte nor one right after ':'.
bool strDelEndPsep(CxStr1p& s) noexcept;
bool strAddNL(CxStr1p& s, const CxStr1p& t) noexcept;  // s += t + LF
bool strAddUniqNL(CxStr1p& s) noexcept;                // LF unless s ends with LF or CR
// CR LF and lone CR become LF. Conversion stops at an embedded zero byte; the bytes
// from there on are kept unchanged.
bool strReplaceNL2LF(CxStr1p& s) noexcept;
bool strIsQuoted(const CxStr1p& s, const CxStr1p& quotes) noexcept;
bool strAddQuoteSet(CxStr1p& s, char q) noexcept;  // s = q + s + q
bool strToLowerSet(CxStr1p& s) noexcept;           // up to the first zero byte
// Trim members of set (empty set: space, tab, CR, LF) from the left, right or both.
bool strTrimLSet(CxStr1p& s, const CxStr1p& set) noexcept;
bool strTrimRSet(CxStr1p& s, const CxStr1p& set) noexcept;
bool strTrimLRSet(CxStr1p& s, const CxStr1p& set) noexcept;
