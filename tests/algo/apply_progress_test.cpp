/*
 * Tests the progress line of ApplyProgress by routing its writes into a global string through a
 * capture hook. Each case feeds positions to report in turn, then compares the captured text with
 * the expected one (each H expanded to the header), along with the shown flag and the mark.
 */
#include "algo/apply_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/startup.h"

namespace {

// Cleared before each case, so it holds only that case's output.
std::string gOut;

void capture(const char* text, long long n) { gOut.append(text, static_cast<size_t>(n)); }

ApplyProgressIo captureIo() {
  ApplyProgressIo io;
  io.write = capture;
  return io;
}

// Each case: the positions reported in turn (0 ends the line), then the
// text written, whether the line is still shown and where the mark is.
struct Case {
  const char* name;
  std::initializer_list<long long> positions;
  const char* text;  // "H" stands for the header
  bool shown;
  long long mark;
};

TEST(ApplyProgress, HeaderDotsAndLineEnd) {
  // The header names the running program, so the expected text is built at run time.
  const std::string header = std::string("~~ ") + fsExeName().cstr() + " | 1 MB progress ";
  const Case cases[] = {
      {"below the first mark", {999999, 999999, 0}, "", false, 0},
      {"header, then the dot of the same block", {1000000, 1000000}, "H.", true, 1000000},
      {"at most one dot per call", {5000000, 5000000, 5000000}, "H..", true, 2000000},
      {"line end keeps the mark", {1000000, 1000000, 0}, "H.\n", false, 1000000},
      {"after the end the header comes back", {1000000, 1000000, 0, 2000000, 2000000}, "H.\nH.", true,
       2000000},
      {"end with no line shown writes nothing", {0, -5}, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOut.clear();
    ApplyProgress p(captureIo());
    for (long long pos : c.positions) p.report(pos);
    std::string want;
    // Example: "H.\n" becomes the header, one dot and a newline.
    for (const char* t = c.text; *t != 0; ++t) want += *t == 'H' ? header : std::string(1, *t);
    EXPECT_EQ(gOut, want);
    EXPECT_EQ(p.shown(), c.shown);
    EXPECT_EQ(p.mark(), c.mark);
    // After reset the line is not shown and the mark is zero, whatever the case reported.
    p.reset();
    EXPECT_FALSE(p.shown());
    EXPECT_EQ(p.mark(), 0);
  }
}

}  // namespace
