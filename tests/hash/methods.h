// Test helpers: the eight hash methods from the registry, exact-size heap
// copies of test data and a fixed-seed random source.
#pragma once

#include "hash/hash_methods.h"
#include "hash/method_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace hashtest {

using Method = HashMethod;

// The registry's rows: one-byte methods first, then the four-byte methods in
// the same order, so kMethods[i] and kMethods[i + 4] share their step.
inline const std::span<const Method> kMethods(kHashMethods);

// Shown by the test runner in place of the raw bytes of the record.
inline void PrintTo(const Method& m, std::ostream* os) { *os << m.prefix; }

// Test name suffix for value-parameterised suites over kMethods.
inline std::string methodName(const testing::TestParamInfo<Method>& info) {
  return info.param.prefix;
}

// The entry of kMethods with the given function prefix ("hash1Ams"); a test
// failure when there is none.
inline const Method& method(const char* prefix) {
  for (const Method& m : kMethods)
    if (std::string(m.prefix) == prefix) return m;
  ADD_FAILURE() << "no method " << prefix;
  return kMethods[0];
}

// The kernels of the registry row with m's prefix (parameterised suites hold
// copies of the rows); a test failure, and an empty row, when there are none.
inline const HashMethodKernels& kernelsOf(const Method& m) {
  static const HashMethodKernels kNone{};
  const HashMethodKernels* k = hashMethodKernelsOf(&method(m.prefix));
  if (k == nullptr) ADD_FAILURE() << "no kernels for " << m.prefix;
  return k != nullptr ? *k : kNone;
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

// Data through one ApplyBuf_S1CaR1 call per block of `block` bytes, the
// returned state carried to the next block; the last state.
inline uint32_t applyPerBlock(const Method& m, std::vector<unsigned char>& data, int64_t block,
                              uint32_t seed, const std::vector<uint32_t>& chaos, int32_t rounds) {
  const auto n = static_cast<int64_t>(data.size());
  for (int64_t pos = 0; pos < n; pos += block) {
    const int64_t len = n - pos < block ? n - pos : block;
    seed = m.applyBufS1CaR1(data.data() + pos, len, seed, chaos.data(),
                            static_cast<int64_t>(chaos.size()), rounds);
  }
  return seed;
}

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
