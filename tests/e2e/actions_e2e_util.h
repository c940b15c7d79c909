// Shared by the end-to-end tests of the three actions: the method table as the
// tests see it, models of the expected output computed straight from the hash
// functions, and small checks on captured text.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hash/hash.h"
#include "tests/e2e/run_quib.h"

namespace e2e_actions {

struct Method {
  const char* name;
  HashBufFn* hash;
  HashApplyBufCaFn* apply;
};

inline void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

// Every accepted method name, aliases included, with the functions it selects.
inline const std::vector<Method>& allMethods() {
  static const std::vector<Method> methods = {
      {"ams", hash1Ams_S1C1Buf, hash1Ams_ApplyBuf_S1CaR1},
      {"ams1", hash1Ams_S1C1Buf, hash1Ams_ApplyBuf_S1CaR1},
      {"sma", hash1Sma_S1C1Buf, hash1Sma_ApplyBuf_S1CaR1},
      {"sma1", hash1Sma_S1C1Buf, hash1Sma_ApplyBuf_S1CaR1},
      {"shams", hash1Shams_S1C1Buf, hash1Shams_ApplyBuf_S1CaR1},
      {"shams1", hash1Shams_S1C1Buf, hash1Shams_ApplyBuf_S1CaR1},
      {"smash", hash1Smash_S1C1Buf, hash1Smash_ApplyBuf_S1CaR1},
      {"smash1", hash1Smash_S1C1Buf, hash1Smash_ApplyBuf_S1CaR1},
      {"ams4", hash4Ams_S1C1Buf, hash4Ams_ApplyBuf_S1CaR1},
      {"sma4", hash4Sma_S1C1Buf, hash4Sma_ApplyBuf_S1CaR1},
      {"shams4", hash4Shams_S1C1Buf, hash4Shams_ApplyBuf_S1CaR1},
      {"smash4", hash4Smash_S1C1Buf, hash4Smash_ApplyBuf_S1CaR1},
  };
  return methods;
}

inline std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
inline std::string fmt(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// The log line of quib at a level: "~~ " info, "!! " error, "~_ " verbose.
inline std::string info(const std::string& msg) { return "~~ quib | " + msg + "\n"; }
inline std::string error(const std::string& msg) { return "!! quib | " + msg + "\n"; }
inline std::string verbose(const std::string& msg) { return "~_ quib | " + msg + "\n"; }

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// True when every part occurs in text, in the given order, without overlap.
inline bool hasInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t pos = 0;
  for (const std::string& p : parts) {
    pos = text.find(p, pos);
    if (pos == std::string::npos) return false;
    pos += p.size();
  }
  return true;
}

inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

inline std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// The apply action's output computed here: blocks of 4 bytes per chaos value,
// the seed returned by one block starting the next.
inline std::string applyModel(HashApplyBufCaFn* apply, std::string data, uint32_t seed,
                              const std::vector<uint32_t>& chaos, int32_t rounds,
                              uint32_t* nextSeed = nullptr) {
  const size_t block = 4 * chaos.size();
  for (size_t pos = 0; pos < data.size(); pos += block) {
    const size_t len = data.size() - pos < block ? data.size() - pos : block;
    seed = apply(&data[pos], static_cast<int64_t>(len), seed, chaos.data(),
                 static_cast<int64_t>(chaos.size()), rounds);
  }
  if (nextSeed) *nextSeed = seed;
  return data;
}

inline e2e::RunResult run(std::vector<std::string> args, const std::string& stdinBytes = "") {
  e2e::RunOptions o;
  o.args = std::move(args);
  o.stdinBytes = stdinBytes;
  return e2e::runQuib(o);
}

}  // namespace e2e_actions
