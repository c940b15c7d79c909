// The echo family: plain console output of texts, numbers and lines.
#pragma once

#include <cstdio>

#include "core/cxstr.h"

// The echo family: writes the text and "\n" to standard output (2err: standard
// error; 2stream: the given stream) and flushes. True only when the stream
// exists and every write and the flush succeeded. Null strings are skipped.
bool echos();
bool echos(const char* a);
bool echos(const char* a, const char* b);
bool echos(const char* a, const char* b, const char* c);
bool echos(const char* a, const char* b, const char* c, const char* d);
bool echos(const char* a, const char* b, const char* c, const char* d, const char* e);
bool echos2err();
bool echos2err(const char* a);
bool echos2err(const char* a, const char* b);
bool echos2err(const char* a, const char* b, const char* c);
bool echos2err(const char* a, const char* b, const char* c, const char* d);
bool echos2err(const char* a, const char* b, const char* c, const char* d, const char* e);
bool echos2stream(FILE* stream);
bool echos2stream(FILE* stream, const char* a);
bool echos2stream(FILE* stream, const char* a, const char* b);
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c);
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d);
bool echos2stream(FILE* stream, const char* a, const char* b, const char* c, const char* d,
                  const char* e);

bool echof(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool echof2err(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool echof2stream(FILE* stream, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Appends to the named file (binary mode, closed afterwards). "/dev/stdout" or
// an empty path: standard output; "/dev/stderr": standard error; "/dev/null":
// nothing, true. Names compared case-insensitively; PATH_MAX or longer: false.
bool echof2path(const char* path, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// "('c' 0xHH d)", with '?' for a byte that is not printable ASCII.
bool echoc(char ch);
bool echoc2err(char ch);
bool echon(long long n);
bool echon2err(long long n);
bool echod(double x);  // 9 decimals
bool echod2err(double x);
bool echodp(double x, int precision);
bool echodp2err(double x, int precision);
bool echold(long double x);  // 9 decimals
bool echold2err(long double x);
bool echoldp(long double x, int precision);
bool echoldp2err(long double x, int precision);

// To standard error: the C strings of the list up to the first one equal to
// term (or up to a null pointer; the list must end with term or null), then "\n".
bool echosUntilTerm2(const char* term, ...);

// Every line of text as head, [numPre, 1-based number, numPost,] line, tail
// and "\n"; the number is written when numPre or numPost is not null.
bool echoLines(const char* head, const CxStr1p& text, const char* tail,
               const char* numPre = nullptr, const char* numPost = nullptr);
bool echoLines2err(const char* head, const CxStr1p& text, const char* tail,
                   const char* numPre = nullptr, const char* numPost = nullptr);
bool echoLines2stream(FILE* stream, const char* head, const CxStr1p& text, const char* tail,
                      const char* numPre = nullptr, const char* numPost = nullptr);
