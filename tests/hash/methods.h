// Test helpers: the eight hash methods as a table of their operations, exact-
// size heap copies of test data and a fixed-seed random source.
#pragma once

#include "hash/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace hashtest {

using H1C1C1Fn = uint32_t(uint32_t, uint32_t);
using H1C1CaFn = uint32_t(uint32_t, const uint32_t*, int64_t);
using LanesFn = uint32_t(uint32_t*, int64_t, const uint32_t*, const uint32_t*, const void*,
                         int64_t);
using AliasFn = uint32_t(const void*, int64_t);
using ApplyBuf1Fn = uint32_t(void*, int64_t, uint32_t, uint32_t, int32_t);
using ApplyNr1Fn = uint32_t(uint32_t&, uint32_t, uint32_t, int32_t);
using ApplyNrAFn = uint32_t(uint32_t&, uint32_t, const uint32_t*, int64_t, int32_t);

struct Method {
  const char* name;
  int width;  // input bytes per step: 1 or 4
  H1C1C1Fn* h1c1c1;
  H1C1CaFn* h1c1ca;
  HashBufFn* s1c1Buf;
  LanesFn* haSaCaBuf;
  HashBufFn* sx2Cx2Buf;  // one-byte methods only, else null
  AliasFn* alias1Buf;
  ApplyBuf1Fn* applyBuf1;
  HashApplyBufCaFn* applyBufA;
  ApplyNr1Fn* applyNr1;
  ApplyNrAFn* applyNrA;
};

#define QUIB_TEST_METHOD(P, W, SX2)                                                          \
  Method {                                                                                   \
    #P, W, P##_H1C1C1, P##_H1C1Ca, P##_S1C1Buf, P##_HaSaCaBuf, SX2, P##_Alias1_Buf,          \
        P##_ApplyBuf_S1C1R1, P##_ApplyBuf_S1CaR1, P##_ApplyNr_S1C1R1, P##_ApplyNr_S1CaR1 \
  }

// One-byte methods first, then the four-byte methods in the same order, so
// kMethods[i] and kMethods[i + 4] share their step.
inline const Method kMethods[] = {
    QUIB_TEST_METHOD(hash1Ams, 1, hash1Ams_Sx2Cx2Buf),
    QUIB_TEST_METHOD(hash1Sma, 1, hash1Sma_Sx2Cx2Buf),
    QUIB_TEST_METHOD(hash1Shams, 1, hash1Shams_Sx2Cx2Buf),
    QUIB_TEST_METHOD(hash1Smash, 1, hash1Smash_Sx2Cx2Buf),
    QUIB_TEST_METHOD(hash4Ams, 4, nullptr),
    QUIB_TEST_METHOD(hash4Sma, 4, nullptr),
    QUIB_TEST_METHOD(hash4Shams, 4, nullptr),
    QUIB_TEST_METHOD(hash4Smash, 4, nullptr),
};

#undef QUIB_TEST_METHOD

// Shown by the test runner in place of the raw bytes of the record.
inline void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

// Test name suffix for value-parameterised suites over kMethods.
inline std::string methodName(const testing::TestParamInfo<Method>& info) {
  return info.param.name;
}

// The entry of kMethods with the given name; a test failure when there is none.
inline const Method& method(const char* name) {
  for (const Method& m : kMethods)
    if (std::string(m.name) == name) return m;
  ADD_FAILURE() << "no method " << name;
  return kMethods[0];
}

// A heap copy of exactly n bytes, so that the sanitizer build reports any
// read or write past the end.
class ExactBuf {
public:
  ExactBuf(const void* src, int64_t n) : n_(n), p_(new unsigned char[static_cast<size_t>(n)]) {
    if (n > 0) memcpy(p_.get(), src, static_cast<size_t>(n));
  }
  explicit ExactBuf(const std::vector<unsigned char>& v)
      : ExactBuf(v.data(), static_cast<int64_t>(v.size())) {}
  explicit ExactBuf(const char* s) : ExactBuf(s, static_cast<int64_t>(strlen(s))) {}

  unsigned char* data() { return p_.get(); }
  int64_t len() const { return n_; }
  std::vector<unsigned char> bytes() const { return {p_.get(), p_.get() + n_}; }

private:
  int64_t n_;
  std::unique_ptr<unsigned char[]> p_;
};

// Fixed-seed source of random test data; raw engine output only, so the cases
// are the same with every standard library.
class Rng {
public:
  uint32_t u32() { return static_cast<uint32_t>(e_()); }
  int64_t below(int64_t n) { return static_cast<int64_t>(e_() % static_cast<uint64_t>(n)); }
  std::vector<unsigned char> bytes(int64_t n) {
    std::vector<unsigned char> v(static_cast<size_t>(n));
    for (auto& b : v) b = static_cast<unsigned char>(e_());
    return v;
  }
  std::vector<uint32_t> words(int64_t n) {
    std::vector<uint32_t> v(static_cast<size_t>(n));
    for (auto& w : v) w = u32();
    return v;
  }

private:
  std::mt19937 e_{20240611u};
};

constexpr int kRandomCases = 300;

}  // namespace hashtest
