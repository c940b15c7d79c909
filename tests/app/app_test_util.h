// Shared by the app tests: argument texts built from lists, and a fixture whose
// log writes into memory only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/log.h"

namespace apptest {

using Args = std::vector<std::string>;

// Joins arguments into an argument text: each followed by "\n".
inline std::string argText(const Args& args) {
  std::string s;
  for (const std::string& a : args) s += a + "\n";
  return s;
}

// A log under the name quib that writes into memory only; log() is what it wrote.
class MemLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    logInitTimeNone("quib");
    LogConf c = logGetConf();
    c.fileAll = nullptr;
    c.passLevel = 0;
    c.memBuf = logBuf_;
    c.memSize = sizeof logBuf_;
    logConf(c, 0);
  }
  void TearDown() override { logZero(); }

  std::string log() const { return logBuf_; }

private:
  char logBuf_[16384] = {};
};

}  // namespace apptest
