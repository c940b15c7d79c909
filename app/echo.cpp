/*
 * Writes texts, formatted values and numbered lines to standard output, standard error, a given
 * stream or an appended file, each call ending with a newline and a flush. Every public entry goes
 * through echoStrings, echoFormatV or echoLines2stream. These first call the log's console hook so
 * a progress line can erase itself, then keep one success flag across every write instead of
 * stopping at the first failure. The flag ends false when any write, the newline or the flush
 * failed, so a caller can tell a full disk or a closed pipe from success.
 */
#include "app/echo.h"

#include <climits>
#include <cstdarg>
#include <cstring>

#include "app/console_hook.h"
#include "core/strutil.h"

namespace {

// Stream writers of the echo family; each reports whether every write succeeded.
bool putCstr(FILE* f, const char* s) {
  // A null or empty string writes nothing and counts as success, which is how the echo family
  // skips null arguments.
  if (s == nullptr || s[0] == 0) return true;
  size_t n = strlen(s);
  return fwrite(s, 1, n, f) == n;
}

// The newline and the flush are both tried even after earlier writes failed; ok brings the earlier
// result in and stays false once set.
bool endLine(FILE* f, bool ok) {
  if (fputc('\n', f) == EOF) ok = false;
  if (fflush(f) != 0) ok = false;
  return ok;
}

// count is the number of entries in s; with 0, s is never read, so the no-argument overloads pass
// nullptr and print only the newline.
bool echoStrings(FILE* f, const char* const* s, int count) {
  if (f == nullptr) return false;
  logBeforeConsole(f);
  bool ok = true;
  // putCstr stands before && so each string is still attempted after a failure; with the operands
  // swapped, later writes would be skipped once ok is false.
  for (int i = 0; i < count; ++i) ok = putCstr(f, s[i]) && ok;
  return endLine(f, ok);
}

bool echoFormatV(FILE* f, const char* fmt, va_list ap) {
  if (f == nullptr) return false;
  logBeforeConsole(f);
  // A null format prints only the newline; vfprintf reports failure with a negative count.
  bool ok = fmt == nullptr || vfprintf(f, fmt, ap) >= 0;
  return endLine(f, ok);
}

// The separate declaration carries the printf-format attribute, so the compiler checks each format
// string against its arguments.
bool echoFormat(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
bool echoFormat(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(f, fmt, ap);
  va_end(ap);
  return ok;
}

// ASCII-only case-insensitive equality: only A..Z are folded, by adding 32, so bytes above 0x7F
// compare exactly. The result is true only when both strings end at the same position.
bool isEqIcaseAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

bool echoChar(FILE* f, char ch) {
  unsigned u = static_cast<unsigned char>(ch);
  // Bytes 0x20..0x7E print as themselves and all others as '?', while the hex and decimal still
  // show the real byte: a tab gives ('?' 0x09 9).
  char shown = (u >= 0x20 && u < 0x7f) ? ch : '?';
  return echoFormat(f, "('%c' 0x%02X %u)", shown, u, u);
}

}  // namespace

// Each overload packs its arguments into a local array for echoStrings; the pointers need to live
// only for the call.
bool echos() { return echoStrings(stdout, nullptr, 0); }
bool echos(const char* a) { return echoStrings(stdout, &a, 1); }
bool echos(const char* a, const char* b) {
  const char* s[] = {a, b};
  return echoStrings(stdout, s, 2);
}
bool echos(const char* a, const char* b, const char* c) {
  const char* s[] = {a, b, c};
  return echoStrings(stdout, s, 3);
}
bool echos(const char* a, const char* b, const char* c, const char* d) {
  const char* s[] = {a, b, c, d};
  return echoStrings(stdout, s, 4);
}
bool echos(const char* a, const char* b, const char* c, const char* d, const char* e) {
  const char* s[] = {a, b, c, d, e};
  return echoStrings(stdout, s, 5);
}

bool echos2err() { return echoStrings(stderr, nullptr, 0); }
bool echos2err(const char* a) { return echoStrings(stderr, &a, 1); }
bool echos2err(const char* a, const char* b) {
  const char* s[] = {a, b};
  return echoStrings(stderr, s, 2);
}
bool echos2err(const char* a, const char* b, const char* c) {
  const char* s[] = {a, b, c};
  return echoStrings(stderr, s, 3);
}
bool echos2err(const char* a, const char* b, const char* c, const char* d) {
  const char* s[] = {a, b, c, d};
  return echoStrings(stderr, s, 4);
}
bool echos2err(const char* a, const char* b, const char* c, const char* d, const char* e) {
  const char* s[] = {a, b, c, d, e};
  return echoStrings(stderr, s, 5);
}

bool echos2stream(FILE* stream) { return echoStrings(stream, nullptr, 0); }
bool echos2stream(FILE* stream, const char* a) { return echoStrings(stream, &a, 1); }
bool echos2stream(FILE* stream, const char* a, const char* b) {
  const char* s[] = {a, b};
  return echoStrings(stream, s, 2);
}
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c) {
  const char* s[] = {a, b, c};
  return echoStrings(stream, s, 3);
}
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d) {
  const char* s[] = {a, b, c, d};
  return echoStrings(stream, s, 4);
}
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d,
                  const char* e) {
  const char* s[] = {a, b, c, d, e};
  return echoStrings(stream, s, 5);
}

bool echof(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(stdout, fmt, ap);
  va_end(ap);
  return ok;
}

bool echof2err(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(stderr, fmt, ap);
  va_end(ap);
  return ok;
}

bool echof2stream(FILE* stream, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(stream, fmt, ap);
  va_end(ap);
  return ok;
}

bool echof2path(const char* path, const char* fmt, ...) {
  if (path == nullptr) path = "";
  // A path of PATH_MAX characters or more is refused before any compare or open.
  if (strnlen(path, PATH_MAX) >= PATH_MAX) return false;
  // Checked first: /dev/null succeeds without writing anything and without calling the console
  // hook.
  if (isEqIcaseAscii(path, "/dev/null")) return true;
  FILE* f = nullptr;
  bool own = false;
  if (path[0] == 0 || isEqIcaseAscii(path, "/dev/stdout")) {
    f = stdout;
  } else if (isEqIcaseAscii(path, "/dev/stderr")) {
    f = stderr;
  } else {
    // Append mode keeps earlier content; own marks that only a stream opened here is closed, never
    // stdout or stderr.
    f = fopen(path, "ab");
    if (f == nullptr) return false;
    own = true;
  }
  va_list ap;
  va_start(ap, fmt);
  bool ok = echoFormatV(f, fmt, ap);
  va_end(ap);
  // A failing fclose turns the result false, since buffered data may not have reached the file.
  if (own && fclose(f) != 0) ok = false;
  return ok;
}

bool echoc(char ch) { return echoChar(stdout, ch); }
bool echoc2err(char ch) { return echoChar(stderr, ch); }
bool echon(long long n) { return echoFormat(stdout, "%lli", n); }
bool echon2err(long long n) { return echoFormat(stderr, "%lli", n); }
// Fixed point with nine decimals: 1.5 prints as 1.500000000.
bool echod(double x) { return echoFormat(stdout, "%.9f", x); }
bool echod2err(double x) { return echoFormat(stderr, "%.9f", x); }
// The precision goes to the '*' of the format, so it is passed before x.
bool echodp(double x, int precision) { return echoFormat(stdout, "%.*f", precision, x); }
bool echodp2err(double x, int precision) { return echoFormat(stderr, "%.*f", precision, x); }
bool echold(long double x) { return echoFormat(stdout, "%.9Lf", x); }
bool echold2err(long double x) { return echoFormat(stderr, "%.9Lf", x); }
bool echoldp(long double x, int precision) { return echoFormat(stdout, "%.*Lf", precision, x); }
bool echoldp2err(long double x, int precision) { return echoFormat(stderr, "%.*Lf", precision, x); }

// term is compared by content with strcmp, not by pointer; with a null term only a null pointer
// ends the list.
bool echosUntilTerm2(const char* term, ...) {
  FILE* f = stderr;
  if (f == nullptr) return false;
  logBeforeConsole(f);
  bool ok = true;
  va_list ap;
  va_start(ap, term);
  for (;;) {
    // va_arg reads each argument as const char*, so every variadic argument must be a C string
    // pointer or null.
    const char* s = va_arg(ap, const char*);
    // A null always ends the list: nothing past it can be read safely.
    if (s == nullptr || (term != nullptr && strcmp(s, term) == 0)) break;
    ok = putCstr(f, s) && ok;
  }
  va_end(ap);
  return endLine(f, ok);
}

bool echoLines2stream(FILE* stream, const char* head, const CxStr1p& text, const char* tail,
                      const char* numPre, const char* numPost) {
  if (stream == nullptr) return false;
  logBeforeConsole(stream);
  bool ok = true;
  // Numbering is on when either affix is given; a null affix is then written as empty.
  const bool numbered = numPre != nullptr || numPost != nullptr;
  CxStr1p line;
  long long pos = 0;
  long long number = 0;
  // Lines come from strTokenOneNL, which advances pos, until it returns false; a text that yields
  // no line writes nothing but is still flushed.
  while (strTokenOneNL(line, pos, text)) {
    ++number;
    ok = putCstr(stream, head) && ok;
    if (numbered && fprintf(stream, "%s%lli%s", numPre ? numPre : "", number, numPost ? numPost : "") < 0)
      ok = false;
    // The line is written by its length rather than as a C string, and an empty line writes
    // nothing between head and tail.
    if (line.len() > 0 && fwrite(line.cstr(), 1, static_cast<size_t>(line.len()), stream) != static_cast<size_t>(line.len()))
      ok = false;
    ok = putCstr(stream, tail) && ok;
    if (fputc('\n', stream) == EOF) ok = false;
  }
  // One flush after all lines, not one per line.
  if (fflush(stream) != 0) ok = false;
  return ok;
}

bool echoLines(const char* head, const CxStr1p& text, const char* tail, const char* numPre,
               const char* numPost) {
  return echoLines2stream(stdout, head, text, tail, numPre, numPost);
}

bool echoLines2err(const char* head, const CxStr1p& text, const char* tail, const char* numPre,
                   const char* numPost) {
  return echoLines2stream(stderr, head, text, tail, numPre, numPost);
}
