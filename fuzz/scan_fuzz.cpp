// Fast scan-chaos counts: for fuzzed lines, methods, seeds, intervals, limits,
// thread counts, values hashed one or several at a time or spread into parts
// by each thread alone or by all together (with overflow lists of the usual
// room or far too small), pools built from the list of lines or straight
// from the text, every chaos value gets exactly the count and the
// completeness of the reference tree count.
#include <algorithm>
#include <string>

#include "algo/scan_chaos.h"
#include "algo/scan_fast.h"
#include "core/containers.h"
#include "fuzz/fuzz_support.h"
#include "hash/hash_methods.h"
#include "hash/method_kernels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return -1;
  fuzz::Input in(data, size);
  const HashMethod& method = kHashMethods[in.byte() % kHashMethodCount];
  const uint32_t seed = in.u32();
  const uint32_t first = in.u32();
  const int64_t count = std::min<int64_t>(1 + in.byte() % 64, int64_t{0x100000000} - first);
  const int32_t limit32 = in.byte() % 6;  // 0: no limit
  const uint8_t shape = in.byte();
  const int threads = 1 + shape % 3;
  const int64_t tileBytes = (shape & 4) != 0 ? 0 : kScanTileBytes;  // 0: always tiled
  const int64_t partLines = (shape & 8) != 0 ? 2 : kScanPartLines;   // 2: parts from 80 lines
  const bool fromText = (shape & 16) != 0;
  const int64_t listRoom = (shape & 32) != 0 ? 16 : 0;  // 16: parts overflow it, more passes
  const int64_t own = (shape & 64) != 0 ? 0 : kScanOwnSpreadLines;  // 0: threads share values
  const std::string text = in.rest();

  Vect1p_Vobj<CxStr1p> lines;
  const CxStr1p cx = fuzz::toCx(text);
  if (!convFromTextOneNL(lines, cx)) return 0;
  const HashColumnsKernel columns = hashColumnsFor(*hashMethodKernelsOf(&method));
  ScanValueCount fast[kScanChunkValues];
  const ScanPoolShape poolShape{.tileBytes = tileBytes,
                                .partLines = partLines,
                                .ownSpreadLines = own,
                                .listRoom = listRoom};
  if (fromText) {
    ScanChaosPool pool(method.s1c1Buf, columns, cx, threads, poolShape);
    pool.countChunk(seed, first, count, limit32, fast);
  } else {
    ScanChaosPool pool(method.s1c1Buf, columns, lines, threads, poolShape);
    pool.countChunk(seed, first, count, limit32, fast);
  }

  Set_Kobj<long long> set;
  for (int64_t i = 0; i < count; ++i) {
    bool complete = true;
    const int32_t ref = scanChaosConflictsRef(set, method.s1c1Buf, lines, seed,
                                              first + static_cast<uint32_t>(i), limit32, complete);
    FUZZ_CHECK(fast[i].conflicts == ref);
    FUZZ_CHECK(fast[i].complete == complete);
  }
  return 0;
}
