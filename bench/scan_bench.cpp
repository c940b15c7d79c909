// Scan-chaos benchmark, run by bench/scan_bench.sh:
//   quib_bench_scan write DIR          writes DIR/words.txt, DIR/urls.txt and
//                                      DIR/ids.txt
//   quib_bench_scan run FILE C0 C1 R   times, on the lines of FILE, method sma,
//                                      seed 0, chaos C0..C1, R repetitions:
//     - the column kernel alone on ideal data (one length, lanes full), in
//       byte-steps per second and thread, on one thread and on every thread
//       at once (the rows of one thread and of every thread are compared
//       with the matching one);
//     - the reference count (one hash and one tree insertion per line) on
//       kProbe values spread over the interval (fewer on more than 100,000
//       lines), scaled per value to it, also as nanoseconds per line and
//       value;
//     - the fast count on one thread and on every thread.
//   Each repetition times all four in turn, so a drift of the machine's
//   speed moves them together; the ratios and the shares of the kernel's
//   rate are the medians of each repetition's own.
//   quib_bench_scan memory FILE T      builds the program's pool for the lines
//                                      of FILE on T threads (any number, not
//                                      bound by the CPUs), releases the file
//                                      and counts 16 chaos values: its peak
//                                      memory, read from outside, shows what
//                                      threads add.
// Inputs are generated with a fixed seed, so every run sees the same bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "algo/scan_chaos.h"
#include "algo/scan_fast.h"
#include "core/containers.h"
#include "core/fileio.h"
#include "hash/columns.h"
#include "hash/method_kernels.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Dictionary-like words (about 8.4 bytes, no repeats), URL-like lines
// (about 60 bytes) and a million identifiers (about 16 bytes).
bool writeInputs(const std::string& dir) {
  std::mt19937 rng(20261212);
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  auto word = [&](int lo, int hi) {
    std::string s(static_cast<size_t>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1))), 'a');
    for (char& c : s) c = letters[rng() % 26];
    return s;
  };
  std::vector<std::string> words;
  std::normal_distribution<double> len(8.9, 2.6);
  while (words.size() < 100000) {
    const int n = std::clamp(static_cast<int>(len(rng)), 2, 20);
    words.push_back(word(n, n));
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  while (words.size() < 100000) words.push_back(word(12, 16));
  std::string w;
  for (const std::string& s : words) w.append(s).append("\n");
  std::string u;
  for (int i = 0; i < 100000; ++i) {
    u.append("https://www.").append(word(5, 12)).append(".com/").append(word(3, 9));
    for (int k = static_cast<int>(rng() % 3); k < 4; ++k) u.append("/").append(word(3, 8));
    u.append("?id=").append(std::to_string(rng() % 1000000)).append("\n");
  }
  // Program identifiers like word_abcd123: a word, a short tag, a number
  // (about 16 bytes a line with the line end, few repeats).
  std::string d;
  for (int i = 0; i < 1000000; ++i) {
    d.append(word(3, 8)).append("_").append(word(3, 5));
    d.append(std::to_string(rng() % 100000)).append("\n");
  }
  bool ok = true;
  const std::pair<const char*, const std::string*> files[] = {
      {"/words.txt", &w}, {"/urls.txt", &u}, {"/ids.txt", &d}};
  for (const auto& [name, text] : files) {
    FILE* f = fopen((dir + name).c_str(), "wb");
    ok = f != nullptr && fwrite(text->data(), 1, text->size(), f) == text->size() && ok;
    if (f) ok = fclose(f) == 0 && ok;
  }
  return ok;
}

// The column kernel of sma, taken from its registry row.
HashColumnsKernel smaColumns() {
  return hashColumnsFor(*hashMethodKernelsOf(hashMethodFind("sma")));
}

// Byte-steps per second and thread of the sma kernel over 2048 lines of 64
// bytes, run on `threads` threads at once (each core's rate drops when its
// neighbours work too, and the threaded count is compared with that).
double kernelRate(int threads) {
  const HashColumnsKernel k = smaColumns();
  const int64_t lanes = 2048, steps = 64;
  std::vector<unsigned char> cols(static_cast<size_t>(lanes * steps));
  std::mt19937 rng(1);
  for (auto& b : cols) b = static_cast<unsigned char>(rng());
  const int calls = 2000;
  auto run = [&] {
    std::vector<uint32_t> out(static_cast<size_t>(lanes));
    for (int c = 0; c < calls; ++c)
      k.fn(out.data(), cols.data(), lanes, lanes, steps, 0, 1000u + static_cast<uint32_t>(c));
  };
  std::vector<double> rates;
  for (int rep = 0; rep < 5; ++rep) {
    const double t0 = now();
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t) others.emplace_back(run);
    run();
    for (std::thread& t : others) t.join();
    rates.push_back(double(calls) * lanes * steps / (now() - t0));
  }
  return median(rates);
}

// Reference values timed per repetition: about a second on 100,000 lines.
constexpr int kProbe = 32;

double fastSeconds(const Vect1p_Vobj<CxStr1p>& lines, int threads, uint32_t c0, uint32_t c1) {
  ScanChaosPool pool(hash1Sma_S1C1Buf, smaColumns(), lines, threads);
  ScanValueCount counts[kScanChunkValues];
  const double t0 = now();
  for (uint64_t c = c0; c <= c1; c += kScanChunkValues) {
    const int64_t n = static_cast<int64_t>(std::min<uint64_t>(kScanChunkValues, c1 - c + 1));
    pool.countChunk(0, c, n, 0, counts);
  }
  return now() - t0;
}

int runBench(const char* file, uint32_t c0, uint32_t c1, int reps) {
  CxStr1p text;
  Vect1p_Vobj<CxStr1p> lines;
  if (!strFileLoadFd(CxStr1p(file), text, nullptr, 0) || !convFromTextOneNL(lines, text)) {
    fprintf(stderr, "cannot load %s\n", file);
    return 1;
  }
  int64_t bytes = 0;
  for (const CxStr1p& l : lines) bytes += l.len();
  const double values = double(c1) - c0 + 1;
  const int all = scanChaosThreads(static_cast<uint64_t>(values));

  // The reference on probe values spread evenly over the interval, fewer on
  // files of more than 100,000 lines (at least 3).
  const double probeFor = std::max(3.0, kProbe * 100000.0 / std::max<double>(1, double(lines.count())));
  const int probe = static_cast<int>(std::min<double>(std::min<double>(kProbe, probeFor), values));
  Set_Kobj<long long> set;
  const double work = double(bytes) * values;  // byte-steps of the whole scan
  std::vector<double> refs, one, many, kernel, kernelN, ratio1, ratioN, ofKernelRef, ofKernel1,
      ofKernelN;
  for (int rep = 0; rep < reps; ++rep) {
    const double t0 = now();
    for (int i = 0; i < probe; ++i) {
      bool complete = true;
      scanChaosConflictsRef(set, hash1Sma_S1C1Buf, lines, 0,
                            c0 + static_cast<uint32_t>((values - 1) * i / probe), 0, complete);
    }
    refs.push_back((now() - t0) / probe * values);
    one.push_back(fastSeconds(lines, 1, c0, c1));
    many.push_back(fastSeconds(lines, all, c0, c1));
    kernel.push_back(kernelRate(1));
    kernelN.push_back(kernelRate(all));
    ratio1.push_back(refs.back() / one.back());
    ratioN.push_back(refs.back() / many.back());
    ofKernelRef.push_back(100 * work / refs.back() / kernel.back());
    ofKernel1.push_back(100 * work / one.back() / kernel.back());
    ofKernelN.push_back(100 * work / many.back() / all / kernelN.back());
  }
  const double ref = median(refs);
  const double t1 = median(one), tn = median(many);
  printf("%s: %lld lines, %.1f bytes a line, chaos %u..%u (%.0f values), median of %d\n", file,
         static_cast<long long>(lines.count()), double(bytes) / double(lines.count()), c0, c1, values, reps);
  printf("| count | seconds | x reference | byte-steps/s per thread | of kernel peak |\n");
  printf("|---|---:|---:|---:|---:|\n");
  printf("| reference (tree), scaled from %d values | %.1f | 1 | %.2e | %.1f %% |\n", probe, ref,
         work / ref, median(ofKernelRef));
  printf("| fast, 1 thread | %.2f | %.0f | %.2e | %.1f %% |\n", t1, median(ratio1), work / t1,
         median(ofKernel1));
  printf("| fast, %d threads | %.2f | %.0f | %.2e | %.1f %% |\n", all, tn, median(ratioN),
         work / tn / all, median(ofKernelN));
  printf("| column kernel alone (sma, 64-byte lines), 1 thread | | | %.2e | 100 %% |\n",
         median(kernel));
  printf("| column kernel alone, %d threads at once | | | %.2e | 100 %% |\n\n", all, median(kernelN));
  printf("reference ns per line-value: %.1f\n\n", ref / values / double(lines.count()) * 1e9);
  return 0;
}

int memoryRun(const char* file, int threads) {
  CxStr1p text;
  if (!strFileLoadFd(CxStr1p(file), text, nullptr, 0)) {
    fprintf(stderr, "cannot load %s\n", file);
    return 1;
  }
  ScanChaosPool pool(hash1Sma_S1C1Buf, smaColumns(), text, threads);
  text.destroy();
  ScanValueCount counts[16];
  pool.countChunk(0, 1000, 16, 0, counts);
  printf("%d threads, conflicts of chaos 1000: %d\n", pool.threads(), counts[0].conflicts);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "write") return writeInputs(argv[2]) ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "memory") return memoryRun(argv[2], atoi(argv[3]));
  if (argc == 6 && std::string(argv[1]) == "run")
    return runBench(argv[2], static_cast<uint32_t>(strtoul(argv[3], nullptr, 0)),
                    static_cast<uint32_t>(strtoul(argv[4], nullptr, 0)), atoi(argv[5]));
  fprintf(stderr, "usage: quib_bench_scan write DIR | run FILE C0 C1 REPS | memory FILE THREADS\n");
  return 2;
}
