// Shared by the end-to-end tests of the three actions: the method table as the
// tests see it, models of the expected output computed straight from the hash
// functions, small checks on captured text, and tables of failing runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hash/hash_methods.h"
#include "tests/e2e/run_quib.h"

namespace e2e_actions {

struct Method {
  std::string name;
  HashBufFn* hash;
  HashApplyBufCaFn* apply;
};

inline void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

// Every accepted method name, aliases included, with the functions it selects,
// read from the registry (whose rows tests/hash pins).
inline const std::vector<Method>& allMethods() {
  static const std::vector<Method> methods = [] {
    std::vector<Method> v;
    for (const HashMethod& row : kHashMethods) {
      for (std::string alts = row.names; !alts.empty();) {
        const size_t bar = alts.find('|');
        v.push_back({alts.substr(0, bar), row.s1c1Buf, row.applyBufS1CaR1});
        alts = bar == std::string::npos ? "" : alts.substr(bar + 1);
      }
    }
    return v;
  }();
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

// A run that must fail: its arguments and the error lines it logs, in order.
// {DIR} in either stands for the test directory.
struct FailCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> errLines;
};

inline std::string withDir(std::string s, const std::string& dir) {
  for (size_t p = s.find("{DIR}"); p != std::string::npos; p = s.find("{DIR}", p + dir.size()))
    s.replace(p, 5, dir);
  return s;
}

inline std::vector<std::string> withDir(std::vector<std::string> v, const std::string& dir) {
  for (std::string& s : v) s = withDir(s, dir);
  return v;
}

// Runs fc in dir and checks that it exits with 2 after logging its error lines
// in order. A case of one error line fails before the action starts, so the
// action's closing error line (`closing`) must not follow it.
inline e2e::RunResult runFailCase(const FailCase& fc, const e2e::TempDir& dir, const std::string& closing) {
  const e2e::RunResult r = run(withDir(fc.args, dir.path()));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(hasInOrder(r.err, withDir(fc.errLines, dir.path()))) << r.err;
  if (fc.errLines.size() == 1) {
    EXPECT_FALSE(has(r.err, closing)) << r.err;
  }
  return r;
}

}  // namespace e2e_actions
