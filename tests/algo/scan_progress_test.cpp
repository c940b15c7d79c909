// The scan-chaos progress line with a fake clock and a captured terminal.
#include "algo/scan_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "app/log.h"

namespace {

long long gNow = 0;
std::string gTerm;

long long fakeNow() { return gNow; }
void capture(const char* text, long long n) { gTerm.append(text, static_cast<size_t>(n)); }

constexpr long long kMs = 1'000'000;

class ScanProgressTest : public testing::Test {
protected:
  void SetUp() override {
    gNow = 1000 * kMs;
    gTerm.clear();
  }
  ScanProgressIo io(bool enabled = true, bool stdoutIsTerminal = false) {
    return {enabled, stdoutIsTerminal, fakeNow, capture};
  }
};

TEST_F(ScanProgressTest, DisabledWritesNothing) {
  {
    ScanProgress p(io(false));
    for (int i = 1; i <= 10; ++i) {
      gNow += 500 * kMs;
      p.update(i, 10, 1, 1);
    }
    EXPECT_FALSE(p.shown());
  }
  EXPECT_EQ(gTerm, "");
}

// Seed 2 of 3 half done after one second: 150 of 300 values, 150/s, 1 s left.
TEST_F(ScanProgressTest, LineShowsSeedValuesRateAndTimeLeft) {
  ScanProgress p(io());
  gNow += 1000 * kMs;
  p.update(50, 100, 2, 3);
  EXPECT_EQ(gTerm, "\rscan-chaos seed 2/3 | 50/100 chaos values (50%) | 150/s | 0:01 left");
}

TEST_F(ScanProgressTest, DrawsAtMostFourTimesASecondAndNotAtOnce) {
  ScanProgress p(io());
  gNow += 200 * kMs;
  p.update(1, 1000, 1, 1);  // too early: short scans never show a line
  EXPECT_EQ(gTerm, "");
  int draws = 0;
  for (int ms = 0; ms < 1000; ms += 10) {
    gNow += 10 * kMs;
    const size_t before = gTerm.size();
    p.update(2 + ms, 100000, 1, 1);
    if (gTerm.size() != before) ++draws;
  }
  EXPECT_EQ(draws, 4);
  EXPECT_TRUE(p.shown());
}

TEST_F(ScanProgressTest, ShorterLineBlanksTheRestOfTheLonger) {
  ScanProgress p(io());
  gNow += 1000 * kMs;
  p.update(100000, 1000000, 1, 1);
  EXPECT_EQ(gTerm, "\rscan-chaos seed 1/1 | 100000/1000000 chaos values (10%) | 100000/s | 0:09 left");
  gTerm.clear();
  gNow += 99000 * kMs;  // stalled: the rate falls to 1000/s
  p.update(100000, 1000000, 1, 1);
  EXPECT_EQ(gTerm, "\rscan-chaos seed 1/1 | 100000/1000000 chaos values (10%) | 1000/s | 15:00 left ");
}

// Console output through the log or the echo family erases the line first,
// once; the object going away erases it too.
TEST_F(ScanProgressTest, ErasedBeforeOtherConsoleOutputAndAtTheEnd) {
  const std::string erased = "\r" + std::string(67, ' ') + "\r";
  {
    ScanProgress p(io());
    gNow += 1000 * kMs;
    p.update(50, 100, 2, 3);
    ASSERT_TRUE(p.shown());
    const size_t drawn = gTerm.size();
    ASSERT_EQ(drawn, 68u);
    echof2stream(stderr, "%s", "");
    EXPECT_EQ(gTerm.substr(drawn), erased);
    EXPECT_FALSE(p.shown());
    echof2stream(stderr, "%s", "");
    EXPECT_EQ(gTerm.size(), drawn + erased.size());

    gNow += 1000 * kMs;
    p.update(60, 100, 2, 3);
    ASSERT_TRUE(p.shown());
    gTerm.clear();
  }
  // The second line, 66 characters, follows an erased line: no padding.
  EXPECT_EQ(gTerm, "\r" + std::string(66, ' ') + "\r");
  // Unhooked: later output writes no erase sequence.
  gTerm.clear();
  echof2stream(stderr, "%s", "");
  EXPECT_EQ(gTerm, "");
}

// Standard output erases the line only when it shares the terminal; after an
// erase the line waits for its next turn, so a streaming table cannot make it
// flicker.
TEST_F(ScanProgressTest, StandardOutputErasesOnlyOnTheTerminal) {
  for (bool stdoutIsTerminal : {false, true}) {
    SCOPED_TRACE(stdoutIsTerminal);
    gTerm.clear();
    ScanProgress p(io(true, stdoutIsTerminal));
    gNow += 1000 * kMs;
    p.update(50, 100, 2, 3);
    ASSERT_TRUE(p.shown());
    echof("%s", "");
    EXPECT_EQ(p.shown(), !stdoutIsTerminal);
    gNow += 100 * kMs;
    p.update(51, 100, 2, 3);
    EXPECT_EQ(p.shown(), !stdoutIsTerminal);
    gNow += 150 * kMs;
    p.update(52, 100, 2, 3);
    EXPECT_TRUE(p.shown());
  }
}

}  // namespace
