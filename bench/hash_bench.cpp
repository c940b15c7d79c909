// Microbenchmarks of the hash method family:
//   build/release/bench/quib_bench_hash
//
// Every benchmark reports bytes of buffer per second. The counter "cycles/B"
// is elapsed time times the clock the core actually runs at, measured once at
// start-up with a chain of dependent 64-bit multiplies (3 cycles each on
// current x86-64 cores), because the nominal "cpu MHz" of /proc/cpuinfo misses
// turbo; elsewhere the nominal figure is used. (Printed with an "s" suffix by
// the benchmark library; it is cycles per byte.)
#include "hash/apply_blocks.h"
#include "hash/hash_methods.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> randomBytes(int64_t n) {
  std::mt19937 rng(12345);
  std::vector<unsigned char> v(static_cast<size_t>(n));
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// Nominal clock in Hz from /proc/cpuinfo, 0 when unknown.
double nominalHz() {
  double mhz = 0;
  if (FILE* f = fopen("/proc/cpuinfo", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f)) {
      if (strncmp(line, "cpu MHz", 7) == 0) {
        if (const char* colon = strchr(line, ':')) mhz = strtod(colon + 1, nullptr);
        break;
      }
    }
    fclose(f);
  }
  return mhz * 1e6;
}

double cpuHz() {
  static const double hz = [] {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    double best = 0;
    for (int rep = 0; rep < 5; ++rep) {
      int64_t n = 50000000;
      uint64_t x = 3;
      const auto t0 = std::chrono::steady_clock::now();
      asm volatile(
          "1: imul %0, %0\n imul %0, %0\n imul %0, %0\n imul %0, %0\n"
          " sub $4, %1\n jnz 1b"
          : "+r"(x), "+r"(n));
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double hz = 50000000.0 * 3 / s;
      if (hz > best) best = hz;
    }
    return best;
#else
    return nominalHz();
#endif
  }();
  return hz;
}

void setByteCounters(benchmark::State& state, int64_t bytesPerIteration) {
  state.SetBytesProcessed(state.iterations() * bytesPerIteration);
  if (cpuHz() > 0) {
    // An inverted rate counter gives seconds per unit; scaled by the clock,
    // cycles per byte.
    state.counters["cycles/B"] = benchmark::Counter(
        static_cast<double>(state.iterations() * bytesPerIteration) / cpuHz(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}

void bmS1C1Buf(benchmark::State& state, HashBufFn* fn) {
  const int64_t n = state.range(0);
  const auto data = randomBytes(n);
  uint32_t chaos = 1001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    uint32_t h = fn(0, chaos, data.data(), n);
    benchmark::DoNotOptimize(h);
  }
  setByteCounters(state, n);
}

// Arguments: buffer length, lane count.
void bmHaSaCaBuf(benchmark::State& state, HashLanesFn* fn) {
  const int64_t n = state.range(0);
  const int64_t lanes = state.range(1);
  const auto data = randomBytes(n);
  std::vector<uint32_t> seeds(static_cast<size_t>(lanes)), chaos(seeds.size()), out(seeds.size());
  for (int64_t k = 0; k < lanes; ++k) {
    seeds[static_cast<size_t>(k)] = static_cast<uint32_t>(k);
    chaos[static_cast<size_t>(k)] = static_cast<uint32_t>(1000 + k);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    uint32_t h = fn(out.data(), lanes, seeds.data(), chaos.data(), data.data(), n);
    benchmark::DoNotOptimize(h);
    benchmark::ClobberMemory();
  }
  setByteCounters(state, n);
  state.counters["lane-B/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n * lanes), benchmark::Counter::kIsRate);
}

// Arguments: buffer length, chaos count.
void bmApplyBufCa(benchmark::State& state, HashApplyBufCaFn* fn) {
  const int64_t n = state.range(0);
  const int64_t count = state.range(1);
  auto data = randomBytes(n);
  std::vector<uint32_t> chaos(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    chaos[static_cast<size_t>(i)] = static_cast<uint32_t>(1000 + 7 * i);
  for (auto _ : state) {
    uint32_t s = fn(data.data(), n, 1, chaos.data(), count, 1);
    benchmark::DoNotOptimize(s);
    benchmark::ClobberMemory();
  }
  setByteCounters(state, n);
}

// The block kernel over 1 MiB in 4-byte blocks, input and output apart as
// apply's large-buffer loop uses it. Arguments: buffer length, chaos count.
template <HashApplyBlocksFn* F>
void bmApplyBlocks(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t count = state.range(1);
  const auto in = randomBytes(n);
  auto out = in;
  std::vector<uint32_t> chaos(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    chaos[static_cast<size_t>(i)] = static_cast<uint32_t>(1000 + 7 * i);
  for (auto _ : state) {
    uint32_t s = F(in.data(), out.data(), n, 4 * count, 1, chaos.data(), count, 1);
    benchmark::DoNotOptimize(s);
    benchmark::ClobberMemory();
  }
  setByteCounters(state, n);
}

// Shown in the report header, so the cycles/B figures say which clock they use.
const bool kClockNoted = [] {
  char clock[96];
  snprintf(clock, sizeof clock, "%.2f GHz measured, %.2f GHz nominal", cpuHz() / 1e9,
           nominalHz() / 1e9);
  benchmark::AddCustomContext("clock for cycles/B", clock);
  return true;
}();

constexpr int64_t kShort = 8;
constexpr int64_t kLong = 64 * 1024;

// Every method of the registry; apply only for the one-byte methods, since a
// four-byte method's apply is the same function of the same step.
const bool kRegistered = [] {
  for (const HashMethod& m : kHashMethods) {
    const std::string p = m.prefix;
    benchmark::RegisterBenchmark(("S1C1Buf/" + p).c_str(), bmS1C1Buf, m.s1c1Buf)
        ->Arg(kShort)
        ->Arg(kLong);
    benchmark::RegisterBenchmark(("HaSaCaBuf/" + p).c_str(), bmHaSaCaBuf, m.haSaCaBuf)
        ->Args({kLong, 8})
        ->Args({kLong, 16});
    if (m.width == 1)
      benchmark::RegisterBenchmark(("ApplyBuf_S1CaR1/" + p).c_str(), bmApplyBufCa,
                                   m.applyBufS1CaR1)
          ->Args({kLong, 1})
          ->Args({kLong, 16});
  }
  return true;
}();

#define BM_BLOCKS(F) BENCHMARK_TEMPLATE(bmApplyBlocks, F)->Args({1 << 20, 1})->Args({1 << 20, 16})
BM_BLOCKS(hash1Ams_ApplyBlocks_S1CaR1);
BM_BLOCKS(hash1Sma_ApplyBlocks_S1CaR1);
BM_BLOCKS(hash1Shams_ApplyBlocks_S1CaR1);
BM_BLOCKS(hash1Smash_ApplyBlocks_S1CaR1);

}  // namespace

BENCHMARK_MAIN();
