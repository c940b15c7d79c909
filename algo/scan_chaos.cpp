// Scan-chaos: for each seed and each chaos value of an interval, count the
// hash conflicts among the lines of a file and print a table of the values
// within the conflicts limit.
#include "algo/scan_chaos.h"

#include <algorithm>
#include <memory>
#include <new>

#include "algo/actions.h"
#include "algo/scan_fast.h"
#include "algo/scan_progress.h"
#include "app/app.h"
#include "app/conf.h"
#include "app/elapsed.h"
#include "app/log.h"
#include "core/conv.h"
#include "core/fileio.h"

namespace {

const char* tagOf(uint32_t v) { return v < 0x8000u ? "s" : "u"; }

// Every line of the table goes through here: a table that cannot be written
// (full disk, closed pipe) must fail the action, not pass as a success.
bool tableOk(bool written) {
  if (!written) logPrint(kLogError, "Cannot write to standard output");
  return written;
}

// Interval from the first two chaos values: one value scans only itself, a
// first value of 0 keeps the default start, and the default is 1000..32767.
void chaosInterval(const Vect1p_Vobj<CxStr1p>& chaosList, uint32_t& start, uint32_t& end) {
  unsigned c0 = 0;
  unsigned c1 = 0;
  if (chaosList.count() > 0 && !toU32(c0, chaosList[0])) c0 = 0;
  if (chaosList.count() > 1 && !toU32(c1, chaosList[1])) c1 = 0;
  start = c0 != 0 ? c0 : 1000u;
  end = c0 != 0 ? (c1 != 0 ? c1 : c0) : c1;
  if (end == 0) end = 0x7FFFu;
}

// One row, with its verbose lines, for a counted chaos value.
bool scanChaosRow(uint32_t seed, uint32_t chaos, ScanValueCount value, int32_t limit32,
                  const char* method, bool verbose, long long& rows) {
  if (verbose) logPrint(kLogVerbose, "%6u Chaos now", chaos);
  if (value.complete && verbose)
    logPrint(kLogVerbose, "was Chaos %6u Conflicts %i", chaos, value.conflicts);
  if (limit32 == 0 || value.conflicts <= limit32) {
    const unsigned n = static_cast<unsigned>(value.conflicts);
    bool written = chaos < 0x10000u
                       ? echof("%3u\t%6u\t0x%04X\t%11u\t0x%08X\t%s", n, chaos, chaos, seed, seed, method)
                       : echof("%3u\t%6u\t0x%08X\t%11u\t0x%08X\t%s", n, chaos, chaos, seed, seed, method);
    if (!tableOk(written)) return false;
    ++rows;
  }
  return true;
}

// One block of the table for one seed: header, a row per chaos value within
// the limit, the closing lines. The pool counts the values chunk by chunk;
// the rows and verbose lines of a chunk are printed here, in interval order,
// once the chunk is counted, and the progress line (seed seedNo of seeds) is
// brought up to date.
bool scanChaosSeed(ScanChaosPool& pool, uint32_t seed, uint32_t start, uint32_t end,
                   int32_t limit32, const char* method, ScanProgress& progress, long long seedNo,
                   long long seeds) {
  if (!tableOk(echos())) return false;
  if (!tableOk(echof("    Chaos init  (%s) 0x%08X %11u", tagOf(start), start, start))) return false;
  if (!tableOk(echof("    Chaos limit (%s) 0x%08X %11u", tagOf(end), end, end))) return false;
  if (!tableOk(echof("    Seed        (%s) 0x%08X %11u", tagOf(seed), seed, seed))) return false;
  if (!tableOk(echof("   Hits/Conflicts Limit %u", static_cast<unsigned>(limit32)))) return false;
  if (!tableOk(echof("   How/Method           %s", method))) return false;
  if (!tableOk(echos())) return false;
  if (!tableOk(echos("  n\t.chaos\tXchaos.\t.......seed\tXseed.....\t.how"))) return false;

  const bool verbose = logGetPassLevel() < 0;
  long long rows = 0;
  ScanValueCount counts[kScanChunkValues];
  // 64-bit walk so that an end of 0xFFFFFFFF still stops.
  const uint64_t total = start <= end ? uint64_t(end) - start + 1 : 0;
  for (uint64_t done = 0; done < total;) {
    const auto n = static_cast<int64_t>(std::min<uint64_t>(kScanChunkValues, total - done));
    pool.countChunk(seed, start + done, n, limit32, counts);
    for (int64_t i = 0; i < n; ++i) {
      const auto chaos = static_cast<uint32_t>(start + done + static_cast<uint64_t>(i));
      if (!scanChaosRow(seed, chaos, counts[i], limit32, method, verbose, rows)) return false;
    }
    done += static_cast<uint64_t>(n);
    progress.update(static_cast<long long>(done), static_cast<long long>(total), seedNo, seeds);
  }

  if (!tableOk(echos("-.-\t-.----\t-.----\t-.---------\t-.--------\t-.-"))) return false;
  if (!tableOk(echos())) return false;
  CxStr1p elapsed = strElapsedBig(0, timeAppNs(), 3);
  if (!tableOk(scanChaosOkCountLine(rows, elapsed.cstr()))) return false;
  return tableOk(echos());
}

}  // namespace

bool scanChaosOkCountLine(long long rows, const char* elapsed) {
  return echof(" %lli ok count | time %s", rows, elapsed);
}

int32_t scanChaosConflictsRef(Set_Kobj<long long>& set, HashBufFn* hash,
                              const Vect1p_Vobj<CxStr1p>& lines, uint32_t seed, uint32_t chaos,
                              int32_t limit32, bool& complete) {
  set.clear();
  int32_t conflicts = 0;
  complete = true;
  for (const CxStr1p& line : lines) {
    const uint32_t h = hash(seed, chaos, line.cstr(), line.len());
    if (!set.add(static_cast<long long>(h))) {
      ++conflicts;
      if (limit32 > 0 && conflicts > limit32) {
        complete = false;
        break;
      }
    }
  }
  set.clear();
  return conflicts;
}

bool algoScanChaos() {
  const Conf& conf = *Vars::_pConf;
  const long long limit = conf.conflictsLimit;
  if (limit < 0 || limit > 2147483647LL) logPrint(kLogError, "Wrong limit %lli", limit);
  if (conf.seeds.count() == 0) {
    logPrint(kLogError, "Scan needs one seed or a seed list.");
    return false;
  }
  if (limit < 0 || limit > 4294967295LL) {
    logPrint(kLogError, "Wrong limit %lli", limit);
    return false;
  }
  const int32_t limit32 = static_cast<int32_t>(static_cast<uint32_t>(limit));

  // The lines file has no size bound: memory that runs out while it is
  // loaded or laid out for the counters ends in this one error.
  CxStr1p text;
  if (!strFileLoadFd(conf.inFile, text, nullptr, 0)) {
    logPrint(kLogError, "Load file '%s'", conf.inFile.cstr());
    return false;
  }
  uint32_t start = 0;
  uint32_t end = 0;
  chaosInterval(conf.chaosList, start, end);
  const uint64_t values = start <= end ? uint64_t(end) - start + 1 : 0;
  // The pool reads the lines straight from the text and keeps its own copy
  // in the form it counts, so the text goes before the counting starts.
  const HashColumnsKernel columns =
      AlgoOps::kernels != nullptr ? hashColumnsFor(*AlgoOps::kernels) : HashColumnsKernel{};
  std::unique_ptr<ScanChaosPool> pool;
  try {
    pool =
        std::make_unique<ScanChaosPool>(AlgoOps::hashBuf, columns, text, scanChaosThreads(values));
  } catch (const std::bad_alloc&) {
    logPrint(kLogError, "Load file '%s'", conf.inFile.cstr());
    return false;
  }
  text.destroy();
  ScanProgress progress(ScanProgress::consoleIo());
  const long long seeds = conf.seeds.count();
  for (long long k = 0; k < seeds; ++k) {
    unsigned seed = 0;
    if (!toU32(seed, conf.seeds[k])) return false;
    if (!scanChaosSeed(*pool, seed, start, end, limit32, conf.method.cstr(), progress, k + 1, seeds))
      return false;
  }
  return true;
}
