// The large-buffer loops of apply and hex-key against their block-by-block
// reference loops: the same output, next seed, result and standard error
// (progress line and messages included), over sizes around the block and
// chunk sizes, every method, files and pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "algo/actions.h"
#include "algo/apply.h"
#include "app/app.h"
#include "app/log.h"
#include "core/fileio_hooks.h"

namespace {

// A file that cannot be opened gives an empty string, which run relies on for the seed file.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

enum class Io { files, pipes };

// What one run of an action left behind.
struct Outcome {
  bool ok = false;
  std::string out;
  std::string err;
  std::string nextSeed;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "ok " << o.ok << ", " << o.out.size() << " bytes out, next seed '" << o.nextSeed
      << "', stderr:\n" << o.err;
}

class StreamLoops : public testing::Test {
protected:
  void SetUp() override {
    logInitTimeNone("quib");
    char tmpl[] = "/tmp/quib_stream_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (const char* f : {"in.bin", "out.bin", "seed.txt"}) unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
  }

  // Runs action(path) on `data` with the configuration set by `configure`.
  template <class Action, class Configure>
  Outcome run(Action action, AlgoPath path, const std::string& data, Io io, Configure configure) {
    Vars vars;
    Conf& conf = vars.conf;
    configure(conf);
    applyProgressReset();
    // The seed file is deleted first, so a run that writes none reads back empty.
    unlink((dir_ + "/seed.txt").c_str());
    Outcome o;
    std::thread feeder;
    std::thread collector;
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (io == Io::files) {
      writeFile(dir_ + "/in.bin", data);
      conf.inFile.setCstr((dir_ + "/in.bin").c_str());
      if (conf.outFile.isEmpty()) conf.outFile.setCstr((dir_ + "/out.bin").c_str());
    } else {
      EXPECT_EQ(pipe(inPipe), 0);
      EXPECT_EQ(pipe(outPipe), 0);
      // The feeder and collector threads keep both pipes moving while the action runs on the
      // calling thread, so neither side blocks the other.
      feeder = std::thread([&] {
        for (size_t pos = 0; pos < data.size();) {
          const ssize_t w = write(inPipe[1], data.data() + pos, std::min<size_t>(data.size() - pos, 70000));
          if (w <= 0) break;
          pos += static_cast<size_t>(w);
        }
        close(inPipe[1]);
      });
      collector = std::thread([&] {
        char buf[65536];
        for (ssize_t r; (r = read(outPipe[0], buf, sizeof buf)) > 0;) o.out.append(buf, static_cast<size_t>(r));
        close(outPipe[0]);
      });
      conf.inFile.setCstr(("/dev/fd/" + std::to_string(inPipe[0])).c_str());
      conf.outFile.setCstr(("/dev/fd/" + std::to_string(outPipe[1])).c_str());
    }
    testing::internal::CaptureStderr();
    o.ok = action(path);
    fflush(stderr);
    o.err = testing::internal::GetCapturedStderr();
    if (io == Io::files) {
      // Output on a /dev/ path, such as /dev/full, is not read back.
      if (std::string(conf.outFile.cstr()).rfind("/dev/", 0) != 0) o.out = readFile(conf.outFile.cstr());
    } else {
      // The write end is closed before joining, so the collector can see end of file once the
      // action is done.
      close(outPipe[1]);
      feeder.join();
      collector.join();
      close(inPipe[0]);
    }
    o.nextSeed = readFile(dir_ + "/seed.txt");
    return o;
  }

  template <class Action, class Configure>
  void expectSame(Action action, const std::string& data, Io io, Configure configure) {
    const Outcome ref = run(action, AlgoPath::reference, data, io, configure);
    const Outcome fast = run(action, AlgoPath::fast, data, io, configure);
    EXPECT_EQ(fast, ref);
  }

  std::string dir_;
};

bool applyAction(AlgoPath path) { return algoApply(path); }
bool hexKeyAction(AlgoPath path) { return algoHexKey(path); }

struct ApplyArgs {
  const char* method = "sma";
  std::vector<uint32_t> chaos;
  uint32_t seed = 0;
  int32_t rounds = 1;
  bool verify = false;
  bool nextSeed = true;
};

// Returns a step holding copies of a and dir, so each of the two runs in expectSame can call it.
auto applyConf(const ApplyArgs& a, const std::string& dir) {
  return [a, dir](Conf& conf) {
    ASSERT_TRUE(algoBindMethod(CxStr1p(a.method)));
    for (uint32_t c : a.chaos) conf.chaosList.addObj(CxStr1p(std::to_string(c).c_str()));
    conf.seeds.addObj(CxStr1p(std::to_string(a.seed).c_str()));
    conf.seed = a.seed;
    conf.rounds = a.rounds;
    conf.verify = a.verify;
    if (a.nextSeed) conf.nextSeedFile.setCstr((dir + "/seed.txt").c_str());
  };
}

TEST_F(StreamLoops, ApplyEqualsTheReferenceForEveryMethodAndSize) {
  std::mt19937 rng(9);
  const char* methods[] = {"ams", "sma", "shams", "smash", "ams4", "sma4", "shams4", "smash4"};
  // chunkBytes rounds the 1 MiB chunk down to whole blocks of b = 4 * n bytes. For n = 3, b = 12
  // and 1048576 / 12 * 12 = 1048572; for n = 1 and 16 it stays 1048576.
  const long long chunk = 1 << 20;
  for (const char* method : methods) {
    for (size_t n : {1u, 3u, 16u}) {
      const long long b = 4 * static_cast<long long>(n);
      const long long chunkBytes = chunk / b * b;
      for (int32_t rounds : {1, 3}) {
        ApplyArgs a;
        a.method = method;
        // Setting the low bit makes every chaos value odd.
        for (size_t i = 0; i < n; ++i) a.chaos.push_back(rng() | 1);
        a.seed = rng();
        a.rounds = rounds;
        // verify is drawn at random, so both settings appear across the cases.
        a.verify = rng() % 2 == 0;
        // Sizes around a chunk cost the reference a write per block: one of
        // them per method and block size, with the input kind alternating.
        std::vector<long long> sizes = {0, 1, b - 1, b, b + 1, static_cast<long long>(rng() % 5000)};
        // Only single-round cases add a size one below or one above the chunk boundary, picked at
        // random.
        if (rounds == 1) sizes.push_back(rng() % 2 == 0 ? chunkBytes - 1 : chunkBytes + 1);
        for (long long size : sizes) {
          for (Io io : {Io::files, Io::pipes}) {
            // Inputs over 5000 bytes run over pipes only for n = 3 (12-byte blocks) and over files
            // otherwise, so each large size runs once.
            if (size > 5000 && (io == Io::pipes) != (n == 3)) continue;
            SCOPED_TRACE(testing::Message() << method << " n " << n << " rounds " << rounds << " size "
                                            << size << (io == Io::pipes ? " pipes" : " files"));
            // A fresh random input each time; expectSame hands the same bytes to both loops.
            expectSame(applyAction, randomBytes(rng, static_cast<size_t>(size)), io, applyConf(a, dir_));
          }
        }
      }
    }
  }
}

// Long inputs draw the progress line; its dots depend on the block size.
TEST_F(StreamLoops, ApplyProgressLineIsTheReferences) {
  std::mt19937 rng(10);
  // 3000007 leaves a partial last block for every block size here: 3 bytes over 4-byte blocks, 7
  // over 12, 64 or 400.
  const std::string data = randomBytes(rng, 3000007);
  // n = 100 gives 400-byte blocks, which do not divide the 1 MiB chunk: 1048576 / 400 = 2621.44.
  for (size_t n : {1u, 3u, 16u, 100u}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    ApplyArgs a;
    for (size_t i = 0; i < n; ++i) a.chaos.push_back(rng() | 1);
    a.seed = 5;
    // The 3-value case runs over pipes, the others over files.
    expectSame(applyAction, data, n == 3 ? Io::pipes : Io::files, applyConf(a, dir_));
  }
}

// Blocks of any size, also over a million bytes, taken a chunk at a time.
TEST_F(StreamLoops, ProgressOverChunksEqualsTwoCallsPerBlock) {
  // One Vars stays alive across all cases while the progress functions are called directly.
  Vars vars;
  // Block sizes go from 4 bytes to 2.5 MB, on both sides of a million.
  for (long long b : {4LL, 12LL, 64LL, 999999LL, 1000000LL, 1000001LL, 2500000LL}) {
    for (long long chunkBlocks : {1LL, 7LL, 100000LL}) {
      SCOPED_TRACE(testing::Message() << "block " << b << " chunk blocks " << chunkBlocks);
      // Adding b / 2 shifts the end off a block boundary; for b = 4, total = 7654323, which ends 3
      // bytes into a block.
      const long long total = 7654321 + b / 2;
      const long long chunk = b * chunkBlocks;
      applyProgressReset();
      testing::internal::CaptureStderr();
      // The reference pattern makes two calls with the same end position after each block, with
      // the last block clipped to total.
      for (long long pos = 0; pos < total;) {
        pos = std::min(pos + b, total);
        algo_app_helper(pos);
        algo_app_helper(pos);
      }
      // A closing call with 0 ends both sequences, so their endings are compared too.
      algo_app_helper(0);
      const std::string perBlock = testing::internal::GetCapturedStderr();
      applyProgressReset();
      testing::internal::CaptureStderr();
      // The chunked form hands over chunkBlocks blocks at a time, the last chunk clipped to total,
      // and must print exactly what the per-block calls printed.
      for (long long pos = 0; pos < total; pos += chunk) applyProgressBlocks(pos, std::min(pos + chunk, total), b);
      algo_app_helper(0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), perBlock);
      // This guards against both sides printing nothing, which would also compare equal.
      EXPECT_NE(perBlock.find("progress ."), std::string::npos);
    }
  }
}

// A block deep in the input whose keystream leaves it unchanged: the blocks
// before it are written, then the verification fails on it.
TEST_F(StreamLoops, ApplyVerifyFailsOnTheSameBlock) {
  const uint32_t chaos[] = {1001};
  // 4 * 300000 + 1 = 1200001 bytes: 300000 four-byte blocks and a final block of one byte.
  const size_t size = 4 * 300000 + 1;  // the last block is one byte
  std::string zeros(size, '\0');
  uint32_t seed = 0;
  // Applying to all zeros exposes the keystream. The loop stops at the first seed for which the
  // last byte comes out as zero.
  for (;; ++seed) {
    std::string ks = zeros;
    hash1Sma_ApplyBuf_S1CaR1(ks.data(), static_cast<int64_t>(size), seed, chaos, 1, 1);
    if (ks.back() == 0) break;
  }
  std::mt19937 rng(11);
  std::string data = randomBytes(rng, size);
  ApplyArgs a;
  a.chaos = {1001};
  a.seed = seed;
  a.verify = true;
  for (Io io : {Io::files, Io::pipes}) {
    const Outcome ref = run(applyAction, AlgoPath::reference, data, io, applyConf(a, dir_));
    EXPECT_FALSE(ref.ok);
    // Everything but the final one-byte block was written before the failure: size - 1 bytes.
    EXPECT_EQ(ref.out.size(), size - 1);
    EXPECT_NE(ref.err.find("Got the same text."), std::string::npos) << ref.err;
    // The fast loop must fail the same way, with the same output and messages, on files and on
    // pipes.
    EXPECT_EQ(run(applyAction, AlgoPath::fast, data, io, applyConf(a, dir_)), ref);
  }
}

// Chaos values whose keystream repeats within the first chunk (period 11312
// for ams with 1000, 5619 for smash with 1..16): the later chunks take the
// stored period, carried across chunks and rounds.
TEST_F(StreamLoops, ApplyPastTheKeystreamPeriodEqualsTheReference) {
  std::mt19937 rng(13);
  struct Case {
    const char* method;
    std::vector<uint32_t> chaos;
    int32_t rounds;
    bool verify;
    Io io;
  };
  // One value and one round over files; sixteen values, three rounds and verify over pipes.
  const Case cases[] = {
      {"ams", {1000}, 1, false, Io::files},
      {"smash4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 3, true, Io::pipes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ApplyArgs a;
    a.method = c.method;
    a.chaos = c.chaos;
    a.seed = 1;
    a.rounds = c.rounds;
    a.verify = c.verify;
    // 2500003 bytes span two full chunks and part of a third, so the stored period crosses two
    // chunk boundaries.
    expectSame(applyAction, randomBytes(rng, 2500003), c.io, applyConf(a, dir_));
  }
}

// Inputs of several chunks: with more than one round a chunk must end on a
// whole block (12-byte blocks do not divide a chunk), and on a regular file
// the reader runs ahead, which must never refill the chunk still being
// applied (six chunks give it room to try).
TEST_F(StreamLoops, ApplyOverSeveralChunksEqualsTheReference) {
  std::mt19937 rng(16);
  struct Case {
    const char* name;
    size_t chaosCount;
    int32_t rounds;
    bool verify;
    size_t size;
  };
  // 1100003 bytes of 12-byte blocks cross one chunk boundary; 6 MiB + 5 gives six full chunks and
  // a 5-byte tail.
  const Case cases[] = {
      {"two rounds over 12-byte blocks", 3, 2, false, 1100003},
      {"read ahead over six chunks", 16, 1, true, 6 * (size_t(1) << 20) + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyArgs a;
    for (size_t i = 0; i < c.chaosCount; ++i) a.chaos.push_back(rng() | 1);
    a.seed = rng();
    a.rounds = c.rounds;
    a.verify = c.verify;
    // Files only, since the read-ahead case needs a regular file.
    expectSame(applyAction, randomBytes(rng, c.size), Io::files, applyConf(a, dir_));
  }
}

// The next seed carries a whole-block first piece over to a second one.
TEST_F(StreamLoops, ApplyNextSeedContinuesAcrossRuns) {
  std::mt19937 rng(12);
  // 1200000 bytes is a whole number of 12-byte blocks for three chaos values, so the second run
  // starts on a block boundary.
  const std::string first = randomBytes(rng, 12 * 100000);
  const std::string second = randomBytes(rng, 777);
  ApplyArgs a;
  a.chaos = {7, 1001, 65537};
  a.seed = 3;
  const Outcome one = run(applyAction, AlgoPath::fast, first, Io::files, applyConf(a, dir_));
  ASSERT_TRUE(one.ok);
  // The seed file holds hexadecimal text, and stoul stops at the first non-hex character such as a
  // line end.
  a.seed = static_cast<uint32_t>(std::stoul(one.nextSeed, nullptr, 16));
  const Outcome two = run(applyAction, AlgoPath::fast, second, Io::pipes, applyConf(a, dir_));
  a.seed = 3;
  // The reference run over the joined input with the first seed must give the same bytes and final
  // seed as the two fast runs together.
  const Outcome joined = run(applyAction, AlgoPath::reference, first + second, Io::files, applyConf(a, dir_));
  EXPECT_EQ(one.out + two.out, joined.out);
  EXPECT_EQ(two.nextSeed, joined.nextSeed);
}

TEST_F(StreamLoops, WriteFailureFailsBothActions) {
  std::mt19937 rng(13);
  const std::string data = randomBytes(rng, 3000000);
  ApplyArgs a;
  a.chaos = {1001};
  // The wrapped step runs first and the output is then forced to /dev/full, whose writes always
  // fail.
  auto toFull = [&](auto configure) {
    return [configure](Conf& conf) {
      configure(conf);
      conf.outFile.setCstr("/dev/full");
    };
  };
  auto hexConf = [](Conf&) {};
  for (AlgoPath path : {AlgoPath::reference, AlgoPath::fast}) {
    const Outcome ap = run(applyAction, path, data, Io::files, toFull(applyConf(a, dir_)));
    EXPECT_FALSE(ap.ok);
    EXPECT_NE(ap.err.find("!! quib | Cannot save to file '/dev/full'\n"), std::string::npos) << ap.err;
    EXPECT_EQ(ap.err.find("data size"), std::string::npos);
    // Since seed.txt is removed before each run, empty means the failed apply left no seed behind.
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
  // Static, because the hook below captures nothing yet must reach the remaining byte count.
  static long long budget;
  const FdReadCall realRead = fdHookRead;
  // Reads pass through until the budget is spent, the last one trimmed to what remains; after that
  // every read fails with EIO.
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
  budget = 2500000;
  const Outcome ap = run(applyAction, AlgoPath::fast, data, Io::files, applyConf(a, dir_));
  // The budget is set again, since apply used it up.
  budget = 2500000;
  const Outcome hk = run(hexKeyAction, AlgoPath::fast, data, Io::files, [](Conf&) {});
  // The real read is put back before the checks, so no later test runs with the failing hook.
  fdHookRead = realRead;
  for (const Outcome& o : {ap, hk}) {
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.err.find("Cannot read from file '" + dir_ + "/in.bin'"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("data size"), std::string::npos);
    EXPECT_EQ(o.nextSeed, "");
  }
  EXPECT_LE(ap.out.size(), 2500000u);
  // Hex-key writes at most 45 bytes for each 16 read: 2500000 / 16 * 45 = 7031250.
  EXPECT_LE(hk.out.size(), 2500000u / 16 * 45);
}

TEST_F(StreamLoops, HexKeyEqualsTheReference) {
  std::mt19937 rng(15);
  struct Case {
    const char* name;
    size_t size;
    int zeroEvery;  // every k-th byte made 0; 0: none
  };
  // Sizes sit around 4096 and 1 MiB, with zeros placed at fixed strides to vary the input.
  const Case cases[] = {
      {"empty", 0, 0},        {"one byte", 1, 0},         {"only zeros", 100, 1},
      {"random", 4095, 0},    {"random", 4096, 0},        {"zeros among", 20001, 5},
      {"sparse zeros", 1048577, 97}, {"around a chunk", 1048576 + 15, 0}, {"long", 3000001, 0},
  };
  for (const Case& c : cases) {
    std::string data = randomBytes(rng, c.size);
    // Bytes 0, k, 2k and so on are zeroed; with zeroEvery 1, every byte is.
    if (c.zeroEvery > 0)
      for (size_t i = 0; i < data.size(); i += static_cast<size_t>(c.zeroEvery)) data[i] = 0;
    for (bool reverse : {false, true}) {
      for (Io io : {Io::files, Io::pipes}) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.size << (reverse ? " rev" : "")
                                        << (io == Io::pipes ? " pipes" : " files"));
        // Each case runs in both directions and on both input kinds; the configure step only sets
        // reverse.
        expectSame(hexKeyAction, data, io, [reverse](Conf& conf) { conf.reverse = reverse; });
      }
    }
  }
}

}  // namespace
