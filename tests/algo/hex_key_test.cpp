// The large-buffer loop of hex-key against its block-by-block reference loop.
#include "tests/algo/stream_loops.h"

namespace {

using namespace streamtest;

TEST_F(StreamLoops, HexKeyEqualsTheReference) {
  // A fixed seed gives the same random bytes on every run, so a failing case can be reproduced.
  std::mt19937 rng(15);
  struct Case {
    const char* name;
    size_t size;
    int zeroEvery;  // every k-th byte made 0; 0: none
  };
  // Sizes sit on and one past 4096, and 15 past 1048576, with the empty and one-byte buffers at
  // the low end.
  const Case cases[] = {
      {"empty", 0, 0},        {"one byte", 1, 0},         {"only zeros", 100, 1},
      {"random", 4095, 0},    {"random", 4096, 0},        {"zeros among", 20001, 5},
      {"sparse zeros", 1048577, 97}, {"around a chunk", 1048576 + 15, 0}, {"long", 3000001, 0},
  };
  for (const Case& c : cases) {
    std::string data = randomBytes(rng, c.size);
    if (c.zeroEvery > 0)
      for (size_t i = 0; i < data.size(); i += static_cast<size_t>(c.zeroEvery)) data[i] = 0;
    // Each buffer runs four times: both reverse settings, each through files and pipes.
    for (bool reverse : {false, true}) {
      for (Io io : {Io::files, Io::pipes}) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.size << (reverse ? " rev" : "")
                                        << (io == Io::pipes ? " pipes" : " files"));
        // The lambda copies reverse so that each run sets its own conf.reverse.
        expectSame(hexKeyAction, data, io, [reverse](Conf& conf) { conf.reverse = reverse; });
      }
    }
  }
}

}  // namespace
