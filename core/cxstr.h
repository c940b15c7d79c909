// CxStr1p: the growable byte string used for all text and loaded file data.
// Always zero-terminated when it has a buffer; never throws; heap from malloc.
#pragma once

#include <cstddef>

// Growth policy shared by the string: 0 means "cannot grow to that size".
long long calcGrowStrCx(long long current, long long needed, long long step, long long limit);

class CxStr1p {
public:
  long long capacity = 0;  // bytes allocated at data, 0 without a buffer
  long long length = 0;    // bytes in use, terminator not counted
  char* data = nullptr;    // malloc'ed buffer or null

  CxStr1p() noexcept = default;
  CxStr1p(const char* s) noexcept;  // NOLINT: implicit on purpose, like a C string
  CxStr1p(const char* s, long long max) noexcept;
  explicit CxStr1p(char c) noexcept;
  CxStr1p(const CxStr1p& o) noexcept;
  CxStr1p(CxStr1p&& o) noexcept;
  ~CxStr1p();

  CxStr1p& operator=(const CxStr1p& o) noexcept;
  CxStr1p& operator=(CxStr1p&& o) noexcept;
  CxStr1p& operator=(char c) noexcept;

  const char* cstr() const noexcept { return data ? data : ""; }
  long long len() const noexcept { return length; }
  // Empty in the sense of comparisons: no buffer, no length or a zero first byte.
  bool isEmpty() const noexcept { return data == nullptr || length <= 0 || data[0] == 0; }

  void destroy() noexcept;
  bool reserve(long long size) noexcept;

  bool setCstr(const char* s, long long max = kMaxLen) noexcept;
  bool setObj(const CxStr1p& o) noexcept;
  bool setChar(char c) noexcept;
  bool setMove(CxStr1p&& o) noexcept;

  bool addCstr(const char* s, long long max = kMaxLen) noexcept;
  bool addObj(const CxStr1p& o) noexcept;
  bool addVal(char c) noexcept;
  CxStr1p& operator+=(const CxStr1p& o) noexcept;
  CxStr1p& operator+=(char c) noexcept;

  bool insAt(long long pos, const char* s, long long max = kMaxLen) noexcept;
  bool insAt(long long pos, const CxStr1p& o) noexcept;
  bool insAt(long long pos, char c) noexcept;
  bool delAt(long long pos) noexcept;
  bool delSpan(long long pos, long long count) noexcept;
  bool delEachChar(char c) noexcept;

  // For callers that wrote into the buffer directly (binary reads).
  bool forceLen(long long n) noexcept;
  bool forceValidLen() noexcept;
  bool forceValidLen(long long max) noexcept;

  // Out-of-range access yields a shared spare byte that is zeroed before use.
  char& at(long long i) noexcept;
  const char& at(long long i) const noexcept;
  void setAt(long long i, char c) noexcept;
  bool getAt(long long i, char& out) const noexcept;
  unsigned char getAt(long long i) const noexcept;
  bool findIndex(long long& out, char c, long long start = 0) const noexcept;
  bool hasVal(char c) const noexcept;
  long long countFree() const noexcept { return data ? capacity - length - 1 : 0; }
  bool isOk() const noexcept { return length >= 0; }
  bool isValid() const noexcept { return capacity >= 0 && length >= 0 && length <= capacity; }

  static constexpr long long kMaxLen = 0x7ffffffffffffffeLL;

private:
  bool growFor(long long needed) noexcept;
  bool appendBytes(const char* s, long long n) noexcept;
  bool insertBytes(long long pos, const char* s, long long n) noexcept;
  void makeEmpty() noexcept {
    length = 0;
    if (data) data[0] = 0;
  }
};

void swap(CxStr1p& a, CxStr1p& b) noexcept;

int cmpCxStr1p(const CxStr1p& a, const CxStr1p& b) noexcept;
int anyCmp(const CxStr1p& a, const CxStr1p& b) noexcept;
bool isEqCxStr1p(const CxStr1p& a, const CxStr1p& b) noexcept;

CxStr1p operator+(const CxStr1p& a, const CxStr1p& b) noexcept;
CxStr1p operator+(const CxStr1p& a, const char* b) noexcept;
CxStr1p operator+(const CxStr1p& a, char b) noexcept;
CxStr1p operator+(const char* a, const CxStr1p& b) noexcept;
CxStr1p operator+(char a, const CxStr1p& b) noexcept;

bool operator==(const CxStr1p& a, const CxStr1p& b) noexcept;
bool operator!=(const CxStr1p& a, const CxStr1p& b) noexcept;
bool operator<(const CxStr1p& a, const CxStr1p& b) noexcept;
bool operator>(const CxStr1p& a, const CxStr1p& b) noexcept;
bool operator<=(const CxStr1p& a, const CxStr1p& b) noexcept;
bool operator>=(const CxStr1p& a, const CxStr1p& b) noexcept;
#define QUIB_CXSTR_MIXED_CMP(T)                                                             \
  bool operator==(const CxStr1p& a, T b) noexcept;                                          \
  bool operator!=(const CxStr1p& a, T b) noexcept;                                          \
  bool operator<(const CxStr1p& a, T b) noexcept;                                           \
  bool operator>(const CxStr1p& a, T b) noexcept;                                           \
  bool operator<=(const CxStr1p& a, T b) noexcept;                                          \
  bool operator>=(const CxStr1p& a, T b) noexcept;                                          \
  bool operator==(T a, const CxStr1p& b) noexcept;                                          \
  bool operator!=(T a, const CxStr1p& b) noexcept;                                          \
  bool operator<(T a, const CxStr1p& b) noexcept;                                           \
  bool operator>(T a, const CxStr1p& b) noexcept;                                           \
  bool operator<=(T a, const CxStr1p& b) noexcept;                                          \
  bool operator>=(T a, const CxStr1p& b) noexcept;
QUIB_CXSTR_MIXED_CMP(const char*)
QUIB_CXSTR_MIXED_CMP(char)
#undef QUIB_CXSTR_MIXED_CMP
