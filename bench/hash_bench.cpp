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
#include "hash/hash.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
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

template <HashBufFn* F>
void bmS1C1Buf(benchmark::State& state) {
  const int64_t n = state.range(0);
  const auto data = randomBytes(n);
  uint32_t chaos = 1001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    uint32_t h = F(0, chaos, data.data(), n);
    benchmark::DoNotOptimize(h);
  }
  setByteCounters(state, n);
}

using LanesFn = uint32_t(uint32_t*, int64_t, const uint32_t*, const uint32_t*, const void*,
                         int64_t);

// Arguments: buffer length, lane count.
template <LanesFn* F>
void bmHaSaCaBuf(benchmark::State& state) {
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
    uint32_t h = F(out.data(), lanes, seeds.data(), chaos.data(), data.data(), n);
    benchmark::DoNotOptimize(h);
    benchmark::ClobberMemory();
  }
  setByteCounters(state, n);
  state.counters["lane-B/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n * lanes), benchmark::Counter::kIsRate);
}

// Arguments: buffer length, chaos count.
template <HashApplyBufCaFn* F>
void bmApplyBufCa(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t count = state.range(1);
  auto data = randomBytes(n);
  std::vector<uint32_t> chaos(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    chaos[static_cast<size_t>(i)] = static_cast<uint32_t>(1000 + 7 * i);
  for (auto _ : state) {
    uint32_t s = F(data.data(), n, 1, chaos.data(), count, 1);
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

#define BM_BUF(F) BENCHMARK_TEMPLATE(bmS1C1Buf, F)->Arg(kShort)->Arg(kLong)
BM_BUF(hash1Ams_S1C1Buf);
BM_BUF(hash1Sma_S1C1Buf);
BM_BUF(hash1Shams_S1C1Buf);
BM_BUF(hash1Smash_S1C1Buf);
BM_BUF(hash4Ams_S1C1Buf);
BM_BUF(hash4Sma_S1C1Buf);
BM_BUF(hash4Shams_S1C1Buf);
BM_BUF(hash4Smash_S1C1Buf);

#define BM_LANES(F) BENCHMARK_TEMPLATE(bmHaSaCaBuf, F)->Args({kLong, 8})->Args({kLong, 16})
BM_LANES(hash1Ams_HaSaCaBuf);
BM_LANES(hash1Sma_HaSaCaBuf);
BM_LANES(hash1Shams_HaSaCaBuf);
BM_LANES(hash1Smash_HaSaCaBuf);
BM_LANES(hash4Ams_HaSaCaBuf);
BM_LANES(hash4Sma_HaSaCaBuf);
BM_LANES(hash4Shams_HaSaCaBuf);
BM_LANES(hash4Smash_HaSaCaBuf);

#define BM_APPLY(F) BENCHMARK_TEMPLATE(bmApplyBufCa, F)->Args({kLong, 1})->Args({kLong, 16})
BM_APPLY(hash1Ams_ApplyBuf_S1CaR1);
BM_APPLY(hash1Sma_ApplyBuf_S1CaR1);
BM_APPLY(hash1Shams_ApplyBuf_S1CaR1);
BM_APPLY(hash1Smash_ApplyBuf_S1CaR1);

#define BM_BLOCKS(F) BENCHMARK_TEMPLATE(bmApplyBlocks, F)->Args({1 << 20, 1})->Args({1 << 20, 16})
BM_BLOCKS(hash1Ams_ApplyBlocks_S1CaR1);
BM_BLOCKS(hash1Sma_ApplyBlocks_S1CaR1);
BM_BLOCKS(hash1Shams_ApplyBlocks_S1CaR1);
BM_BLOCKS(hash1Smash_ApplyBlocks_S1CaR1);

}  // namespace

BENCHMARK_MAIN();
