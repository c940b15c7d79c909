// The fast conflict count of scan-chaos: the lines are stored once, grouped
// by length and column by column for the hash/ column kernels; each thread
// counts into its own table; a pool of threads shares the chaos values of a
// run. Every result equals scanChaosConflictsRef for the same value.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers.h"
#include "hash/columns.h"
#include "hash/hash.h"

// The outcome of one chaos value, as the reference count gives it: with a
// positive limit a count that exceeds it stops at limit + 1, complete false.
struct ScanValueCount {
  int32_t conflicts = 0;
  bool complete = true;
};

inline constexpr int64_t kScanTileBytes = int64_t(1) << 20;

// Lines a part holds once a file has many lines (40 parts and more): the
// hashes of each value are first spread by their high bits into parts of
// about this many, and each part is counted in tables that stay in the
// first-level cache, instead of one table for all the lines that does not
// fit the second.
inline constexpr int64_t kScanPartLines = 4096;

// Lines up to which, through parts, each thread counts chaos values of its
// own and spreads their hashes into a pool of its own (4 bytes a line: at
// most 8 MiB a thread); with more lines all the threads count one value at
// a time and share one pool, so threads add no memory per line.
inline constexpr int64_t kScanOwnSpreadLines = int64_t(1) << 21;

// How a counter places hashes in its tables: one at a time (any CPU), sixteen
// at a time (AVX-512 with conflict detection), or the best the CPU has. Both
// give the same counts; forcing one lets the tests run each on any machine
// that supports it.
enum class ScanPlacement { kPlain, kWide, kBest };

// True when the running CPU can place hashes that way.
bool scanPlacementSupported(ScanPlacement placement);

// How a pool lays out and counts its lines. The defaults suit the program;
// the tests force each way on small inputs.
struct ScanPoolShape {
  // Once the column store of the lines exceeds tileBytes (it no longer fits
  // the second-level cache) each thread hashes every line for several chaos
  // values at a time, while a block of lines is in cache, then counts them.
  int64_t tileBytes = kScanTileBytes;
  // Must be supported (kPlain always is).
  ScanPlacement placement = ScanPlacement::kBest;
  // With at least 40 parts of partLines lines (partLines > 0) the values are
  // counted through parts (never tiled): by one thread each up to
  // ownSpreadLines lines, by all the threads together past that.
  int64_t partLines = kScanPartLines;
  int64_t ownSpreadLines = kScanOwnSpreadLines;
  // Hashes a thread's overflow list holds through parts; 0: eight parts'
  // worth. A part whose overflow does not fit is counted in several passes.
  int64_t listRoom = 0;
};

class ScanChaosPool {
public:
  // Prepares the lines for hash with its column kernel `columns` (from the
  // method's row; without one every line is hashed on its own) and starts
  // threads - 1 workers; the caller's thread is the last one. The pool keeps
  // no reference to the lines.
  ScanChaosPool(HashBufFn* hash, HashColumnsKernel columns, const Vect1p_Vobj<CxStr1p>& lines,
                int threads, const ScanPoolShape& shape = {});
  // The same for the lines of text as a lines file splits into lines
  // (strForEachLineOneNL), read straight from text: no list of lines.
  ScanChaosPool(HashBufFn* hash, HashColumnsKernel columns, const CxStr1p& text, int threads,
                const ScanPoolShape& shape = {});
  ~ScanChaosPool();
  ScanChaosPool(const ScanChaosPool&) = delete;
  ScanChaosPool& operator=(const ScanChaosPool&) = delete;

  // Counts the count chaos values first, first + 1, ... (count at most
  // kScanChunkValues, all below 2^32) for seed into out[0..count). Blocks
  // until all are done.
  void countChunk(uint32_t seed, uint64_t first, int64_t count, int32_t limit32,
                  ScanValueCount* out);

  int threads() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Chaos values counted between two looks of the output loop: the results of
// one chunk are the only memory that depends on the interval.
inline constexpr int64_t kScanChunkValues = 512;

// Threads for a scan of `values` chaos values: the CPUs the process may use,
// lowered by a positive QUIB_THREADS, at most one per value, at least 1.
int scanChaosThreads(uint64_t values);
