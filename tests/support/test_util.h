// Small helpers shared by the unit tests: byte strings with embedded zero bytes
// and their contents as std::string for comparisons and failure messages.
#pragma once

#include <cstring>
#include <string>

#include "core/cxstr.h"

// A string holding exactly the n bytes at p, zero bytes included.
inline CxStr1p bytes(const char* p, long long n) {
  CxStr1p s;
  s.reserve(n + 1);
  if (n > 0) memcpy(s.data, p, static_cast<size_t>(n));
  s.forceLen(n);
  return s;
}

inline CxStr1p bytes(const std::string& b) { return bytes(b.data(), static_cast<long long>(b.size())); }

// All len() bytes of s, zero bytes included.
inline std::string str(const CxStr1p& s) { return std::string(s.cstr(), static_cast<size_t>(s.len())); }
