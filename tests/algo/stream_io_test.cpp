// Failed writes and reads of the streams under the fast loops of apply and
// hex-key: both actions fail as their reference loops do.
#include "tests/algo/stream_loops.h"

namespace {

using namespace streamtest;

// Runs both loops of both actions against an output where every write fails.
TEST_F(StreamLoops, WriteFailureFailsBothActions) {
  std::mt19937 rng(13);
  const std::string data = randomBytes(rng, 3000000);
  ApplyArgs a;
  a.chaos = {1001};
  // toFull applies a configure step and then points the output at /dev/full, where writes fail for
  // lack of space, so the failure always comes from the output side.
  auto toFull = [&](auto configure) {
    return [configure](Conf& conf) {
      configure(conf);
      conf.outFile.setCstr("/dev/full");
    };
  };
  // Hex-key needs nothing beyond the input and output that run fills in.
  auto hexConf = [](Conf&) {};
  for (AlgoPath path : {AlgoPath::reference, AlgoPath::fast}) {
    const Outcome ap = run(applyAction, path, data, Io::files, toFull(applyConf(a, dir_)));
    EXPECT_FALSE(ap.ok);
    EXPECT_NE(ap.err.find("!! quib | Cannot save to file '/dev/full'\n"), std::string::npos) << ap.err;
    EXPECT_EQ(ap.err.find("data size"), std::string::npos);
    // run deletes seed.txt before each call, so an empty nextSeed means the failed apply wrote no
    // seed.
    EXPECT_EQ(ap.nextSeed, "");
    const Outcome hk = run(hexKeyAction, path, data, Io::files, toFull(hexConf));
    EXPECT_FALSE(hk.ok);
    EXPECT_NE(hk.err.find("!! quib | Cannot save to file '/dev/full'\n"), std::string::npos) << hk.err;
    EXPECT_EQ(hk.err.find("data size"), std::string::npos);
  }
}

// A read error after the first megabytes fails the action instead of ending
// the input early.
TEST_F(StreamLoops, ReadErrorFailsTheFastLoops) {
  // Static so that the capture-less hook lambda below can reach it.
  static long long budget;
  const FdReadCall realRead = fdHookRead;
  // The hook passes reads through until budget bytes have been delivered, trimming the last read
  // to what is left, then fails every later read with EIO.
  fdHookRead = [](int fd, void* buf, size_t n) -> ssize_t {
    if (budget <= 0) {
      errno = EIO;
      return -1;
    }
    const ssize_t r = read(fd, buf, std::min<size_t>(n, static_cast<size_t>(budget)));
    if (r > 0) budget -= r;
    return r;
  };
  std::mt19937 rng(14);
  const std::string data = randomBytes(rng, 5000000);
  ApplyArgs a;
  a.chaos = {1001};
  // Reset before each action, since the run before drains it.
  budget = 2500000;
  const Outcome ap = run(applyAction, AlgoPath::fast, data, Io::files, applyConf(a, dir_));
  budget = 2500000;
  const Outcome hk = run(hexKeyAction, AlgoPath::fast, data, Io::files, [](Conf&) {});
  // Restored right after the two runs, so no later test inherits the failing hook.
  fdHookRead = realRead;
  for (const Outcome& o : {ap, hk}) {
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.err.find("Cannot read from file '" + dir_ + "/in.bin'"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("data size"), std::string::npos);
    EXPECT_EQ(o.nextSeed, "");
  }
  // Apply cannot have written more than the 2500000 bytes read before the error.
  EXPECT_LE(ap.out.size(), 2500000u);
  // Hex-key's output is bounded by 45 bytes per 16 read: 2500000 / 16 * 45 = 7031250.
  EXPECT_LE(hk.out.size(), 2500000u / 16 * 45);
}

}  // namespace
