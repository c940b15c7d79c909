// The fixture of the loop tests of apply and hex-key: runs an action's
// large-buffer or block-by-block loop over files or POSIX pipes and collects
// what it left behind (output, next seed, result, standard error).
#pragma once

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

namespace streamtest {

// Reads the whole file as bytes. A missing file yields an empty string, which is how run tells
// that no next seed was written.
inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Creates or truncates the file; binary mode keeps zero and line-end bytes as they are.
inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Takes the low byte of each generator draw, so a fixed seed gives the same data on every run.
inline std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

enum class Io { files, pipes };

// What one run of an action left behind.
struct Outcome {
  // ok is the action's return value; out, err and nextSeed hold the output bytes, the captured
  // standard error and the text of the next-seed file.
  bool ok = false;
  std::string out;
  std::string err;
  std::string nextSeed;
  // The defaulted equality compares all four fields, which is how expectSame demands that the fast
  // loop match the reference byte for byte.
  bool operator==(const Outcome&) const = default;
};

// Lets gtest report a failed comparison as the output's size and the stderr text, not as a dump of
// megabytes.
inline void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "ok " << o.ok << ", " << o.out.size() << " bytes out, next seed '" << o.nextSeed
      << "', stderr:\n" << o.err;
}

class StreamLoops : public testing::Test {
protected:
  // mkdtemp replaces the XXXXXX in place, giving each test a fresh directory. The log is named
  // quib, which the expected error lines begin with.
  void SetUp() override {
    logInitTimeNone("quib");
    char tmpl[] = "/tmp/quib_stream_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Only the three names run can create are removed; rmdir then succeeds only if nothing else
    // was left behind.
    for (const char* f : {"in.bin", "out.bin", "seed.txt"}) unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
  }

  // Runs action(path) on `data` with the configuration set by `configure`.
  template <class Action, class Configure>
  Outcome run(Action action, AlgoPath path, const std::string& data, Io io, Configure configure) {
    // The Vars lives for the whole call, so the conf set here is the one the action reads while it
    // runs.
    Vars vars;
    Conf& conf = vars.conf;
    configure(conf);
    // Progress state is reset and the old seed file removed, so a run never shows an earlier run's
    // progress or reads back its seed.
    applyProgressReset();
    unlink((dir_ + "/seed.txt").c_str());
    Outcome o;
    std::thread feeder;
    std::thread collector;
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (io == Io::files) {
      writeFile(dir_ + "/in.bin", data);
      conf.inFile.setCstr((dir_ + "/in.bin").c_str());
      // A configure step that chose its own output, such as /dev/full, keeps it.
      if (conf.outFile.isEmpty()) conf.outFile.setCstr((dir_ + "/out.bin").c_str());
    } else {
      EXPECT_EQ(pipe(inPipe), 0);
      EXPECT_EQ(pipe(outPipe), 0);
      // The feeder writes in 70000-byte pieces on its own thread, so a full pipe blocks it and not
      // the action. Closing the write end gives the action end of input.
      feeder = std::thread([&] {
        for (size_t pos = 0; pos < data.size();) {
          const ssize_t w = write(inPipe[1], data.data() + pos, std::min<size_t>(data.size() - pos, 70000));
          if (w <= 0) break;
          pos += static_cast<size_t>(w);
        }
        close(inPipe[1]);
      });
      // The collector drains the output pipe while the action runs, so the action's writes never
      // wait on a full pipe.
      collector = std::thread([&] {
        char buf[65536];
        for (ssize_t r; (r = read(outPipe[0], buf, sizeof buf)) > 0;) o.out.append(buf, static_cast<size_t>(r));
        close(outPipe[0]);
      });
      // /dev/fd/N lets the action open the pipe ends by path, as it would any file.
      conf.inFile.setCstr(("/dev/fd/" + std::to_string(inPipe[0])).c_str());
      conf.outFile.setCstr(("/dev/fd/" + std::to_string(outPipe[1])).c_str());
    }
    // Stderr is captured only around the action and flushed before it is read, so buffered
    // progress text is included.
    testing::internal::CaptureStderr();
    o.ok = action(path);
    fflush(stderr);
    o.err = testing::internal::GetCapturedStderr();
    if (io == Io::files) {
      if (std::string(conf.outFile.cstr()).rfind("/dev/", 0) != 0) o.out = readFile(conf.outFile.cstr());
    } else {
      // Closing this end first lets the collector reach end of file. The threads are joined before
      // o is returned because the collector appends to o.out.
      close(outPipe[1]);
      feeder.join();
      collector.join();
      close(inPipe[0]);
    }
    o.nextSeed = readFile(dir_ + "/seed.txt");
    return o;
  }

  // Runs the reference loop, then the fast loop, on the same input and settings.
  template <class Action, class Configure>
  void expectSame(Action action, const std::string& data, Io io, Configure configure) {
    const Outcome ref = run(action, AlgoPath::reference, data, io, configure);
    const Outcome fast = run(action, AlgoPath::fast, data, io, configure);
    EXPECT_EQ(fast, ref);
  }

  std::string dir_;
};

inline bool applyAction(AlgoPath path) { return algoApply(path); }
inline bool hexKeyAction(AlgoPath path) { return algoHexKey(path); }

struct ApplyArgs {
  const char* method = "sma";
  std::vector<uint32_t> chaos;
  uint32_t seed = 0;
  int32_t rounds = 1;
  bool verify = false;
  bool nextSeed = true;
};

// The step holds copies of a and dir, so it outlives the caller's a and can run once per call. A
// failed ASSERT_TRUE returns only from this lambda, and run goes on.
inline auto applyConf(const ApplyArgs& a, const std::string& dir) {
  return [a, dir](Conf& conf) {
    ASSERT_TRUE(algoBindMethod(CxStr1p(a.method)));
    for (uint32_t c : a.chaos) conf.chaosList.addObj(CxStr1p(std::to_string(c).c_str()));
    conf.seeds.addObj(CxStr1p(std::to_string(a.seed).c_str()));
    conf.seed = a.seed;
    conf.rounds = a.rounds;
    conf.verify = a.verify;
    // Without nextSeed the action is given no seed path, and nextSeed reads back empty.
    if (a.nextSeed) conf.nextSeedFile.setCstr((dir + "/seed.txt").c_str());
  };
}

}  // namespace streamtest
