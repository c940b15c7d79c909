// Apply: transforms binary data block by block with the selected method's
// chaos-array apply, carrying the seed from block to block. Applying again
// with the same arguments restores the data.
#include "algo/apply.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "algo/actions.h"
#include "algo/apply_progress.h"
#include "algo/stream_io.h"
#include "app/app.h"
#include "app/conf.h"
#include "app/log.h"
#include "core/conv.h"
#include "core/fileio.h"
#include "hash/apply_blocks.h"
#include "hash/keystream.h"

namespace {

bool applyFail(const char* msg) {
  algo_app_helper(0);
  logPrint(kLogError, "%s", msg);
  return false;
}

bool applySaveFail() {
  algo_app_helper(0);
  logPrint(kLogError, "Cannot save to file '%s'", Vars::_pConf->outFile.cstr());
  return false;
}

// Bytes per chunk of the large-buffer loop, before rounding to whole blocks.
constexpr long long kChunk = 1 << 20;
// Keystream states the large-buffer loop may store for one period of the
// keystream (4 bytes and 1 byte each).
constexpr long long kPeriodCapacity = 1 << 20;

// What both block loops share: the transform's arguments and the running
// totals; seed is the seed of the next block.
struct ApplyRun {
  HashApplyBufCaFn* apply;
  const uint32_t* chaos;
  long long n;
  long long blockSize;
  int32_t rounds;
  bool verify;
  uint32_t seed;
  long long bytesIn = 0;
  long long bytesOut = 0;
};

const char* verifyMessage(ApplyCheck check) {
  return check == ApplyCheck::unchanged
             ? "Got the same text. Probably: wrong chaos or text is too short."
             : "Reverse apply will fail.";
}

// One block at a time, each read, transformed, checked and written on its
// own: the plain form of the action, used for verbose runs and as the
// reference the large-buffer loop is tested against.
bool applyLoopReference(FsFile& in, FsFile& out, ApplyRun& run) {
  BufPod work;
  BufPod inCopy;
  BufPod verifyCopy;
  const long long blockSize = run.blockSize;
  if (!work.reserve(blockSize + 1) || !inCopy.reserve(blockSize + 1) ||
      !verifyCopy.reserve(blockSize + 1))
    return false;
  for (;;) {
    long long len = 0;
    if (!algoReadBlock(in, work.data, blockSize, len)) {
      algo_app_helper(0);
      return false;
    }
    if (len < 1) break;
    work.data[len] = 0;
    run.bytesIn += len;
    algo_app_helper(run.bytesIn);
    algoLogData(false, work.data, len);
    memcpy(inCopy.data, work.data, static_cast<size_t>(len + 1));
    const uint32_t next = run.apply(work.data, len, run.seed, run.chaos, run.n, run.rounds);
    algoLogData(true, work.data, len);
    algo_app_helper(run.bytesIn);
    if (run.verify) {
      const ApplyCheck check = applyVerifyBlock(run.apply, work.data, inCopy.data, verifyCopy.data,
                                                len, run.seed, run.chaos, run.n, run.rounds);
      if (check != ApplyCheck::ok) return applyFail(verifyMessage(check));
    }
    long long count = len;
    int err = 0;
    if (!cbufWriteCopyFd(out.fd, work.data, count, err)) return applySaveFail();
    run.bytesOut += len;
    run.seed = next;
  }
  algo_app_helper(0);
  return true;
}

// The first failing block of a transformed chunk: its offset, or len when all
// pass. `again` holds the chunk's output applied once more.
long long firstFailingBlock(const char* original, const char* work, const char* again,
                            long long len, long long blockSize, ApplyCheck& check) {
  for (long long pos = 0; pos < len; pos += blockSize) {
    const size_t blen = static_cast<size_t>(len - pos < blockSize ? len - pos : blockSize);
    if (memcmp(work + pos, original + pos, blen) == 0) {
      check = ApplyCheck::unchanged;
      return pos;
    }
    if (memcmp(again + pos, original + pos, blen) != 0) {
      check = ApplyCheck::notReversible;
      return pos;
    }
  }
  check = ApplyCheck::ok;
  return len;
}

// Many blocks per read and write: chunks of whole blocks go through the
// keystream generator, which carries the state from chunk to chunk and, once
// the keystream repeats, XORs its stored period; the output goes to a writer
// thread. The check of --verify uses the plain block kernel. Output, next
// seed, progress line and messages are those of the reference loop; only the
// progress dots shown before a failed write may differ, as the writes lag
// behind.
bool applyLoopFast(FsFile& in, FsFile& out, ApplyRun& run, HashApplyBlocksFn* blocks,
                   HashKeystreamBlocksFn* keystream) {
  const Conf& conf = *Vars::_pConf;
  const long long blockSize = run.blockSize;
  const long long chunk = kChunk > blockSize ? kChunk / blockSize * blockSize : blockSize;
  StreamReader reader;
  StreamWriter writer;
  BufPod again;
  BufPod periodStates;
  BufPod periodBytes;
  if (!reader.start(in.fd, chunk, streamCanReadAhead(in.fd)) ||
      !writer.start(out.fd, chunk) || (run.verify && !again.reserve(chunk)) ||
      !periodStates.reserve(kPeriodCapacity * 4) || !periodBytes.reserve(kPeriodCapacity))
    return false;
  HashKeystream ks;
  hashKeystreamInit(ks, run.seed, run.chaos, run.n,
                    reinterpret_cast<uint32_t*>(periodStates.data),
                    reinterpret_cast<unsigned char*>(periodBytes.data), kPeriodCapacity);
  for (;;) {
    const char* data = nullptr;
    long long len = 0;
    if (!reader.next(data, len)) {
      if (!writer.finish()) return applySaveFail();
      logPrint(kLogError, "Cannot read from file '%s'", conf.inFile.cstr());
      algo_app_helper(0);
      return false;
    }
    if (len < 1) break;
    char* work = writer.buffer();
    const uint32_t next = keystream(ks, data, work, len, blockSize, run.rounds);
    long long good = len;
    ApplyCheck check = ApplyCheck::ok;
    if (run.verify) {
      blocks(work, again.data, len, blockSize, run.seed, run.chaos, run.n, run.rounds);
      good = firstFailingBlock(data, work, again.data, len, blockSize, check);
    }
    // The failing block is still read and reported on the progress line.
    const long long seen = check == ApplyCheck::ok ? len : std::min(len, good + blockSize);
    applyProgressBlocks(run.bytesIn, run.bytesIn + seen, blockSize);
    run.bytesIn += seen;
    if (!writer.submit(good)) return applySaveFail();
    run.bytesOut += good;
    if (check != ApplyCheck::ok) {
      if (!writer.finish()) return applySaveFail();
      return applyFail(verifyMessage(check));
    }
    run.seed = next;
  }
  if (!writer.finish()) return applySaveFail();
  algo_app_helper(0);
  return true;
}

}  // namespace

ApplyCheck applyVerifyBlock(HashApplyBufCaFn* apply, const char* work, const char* original,
                            char* scratch, long long len, uint32_t seed, const uint32_t* chaos,
                            long long count, int32_t rounds) {
  if (memCmp(work, original, len + 1) == 0) return ApplyCheck::unchanged;
  memcpy(scratch, work, static_cast<size_t>(len + 1));
  apply(scratch, len, seed, chaos, count, rounds);
  if (memCmp(scratch, original, len + 1) != 0) return ApplyCheck::notReversible;
  return ApplyCheck::ok;
}

void applyProgressReset() { applyProgress().reset(); }

void applyProgressBlocks(long long from, long long to, long long blockSize) {
  if (Vars::_pConf->logLevel > 0) return;
  applyProgress().reportBlocks(from, to, blockSize);
}

// The loops call this twice per block with the same position (before and
// after the transform): the first call that reaches a mark prints the header
// without moving the mark, so the second call prints that mark's dot.
void algo_app_helper(long long position) {
  if (Vars::_pConf->logLevel > 0) return;
  applyProgress().report(position);
}

bool algoApply(AlgoPath path) {
  const Conf& conf = *Vars::_pConf;
  const long long n = conf.chaosList.count();
  if (n == 0) {
    logPrint(kLogError, "Need at least one Chaos chunk.");
    return false;
  }
  logPrint(kLogInfo, "apply rounds %lli", static_cast<long long>(conf.rounds));
  if (conf.seeds.count() >= 2) {
    logPrint(kLogError, "Expected exactly one Seed value for Apply action.");
    return false;
  }
  logPrint(kLogInfo, "chaos count %lli", n);

  const long long blockSize = 4 * n;
  BufPod chaosBuf;
  if (!chaosBuf.reserve(blockSize + 1)) return false;
  uint32_t* chaos = reinterpret_cast<uint32_t*>(chaosBuf.data);
  for (long long i = 0; i < n; ++i) {
    unsigned v = 0;
    if (!toU32(v, conf.chaosList[i])) return false;
    if (v == 0) {
      logPrint(kLogError, "Chaos chunk shall not be zero");
      return false;
    }
    chaos[i] = v;
  }

  FsFile in;
  FsFile out;
  if (!algoOpenInOut(in, out)) return false;
  ApplyRun run{AlgoOps::applyBuf, chaos, n, blockSize, conf.rounds, conf.verify, conf.seed};
  const HashMethodKernels* kernels = AlgoOps::kernels;
  HashApplyBlocksFn* blocks = kernels != nullptr ? kernels->applyBlocks : nullptr;
  HashKeystreamBlocksFn* keystream = kernels != nullptr ? kernels->keystreamBlocks : nullptr;
  const bool fastOk = blocks != nullptr && keystream != nullptr;
  // Verbose runs log every block: they keep the block-by-block loop.
  if (path == AlgoPath::automatic)
    path = fastOk && logGetPassLevel() >= 0 ? AlgoPath::fast : AlgoPath::reference;
  if (conf.verify) logPrint(kLogInfo, "Verification is enabled");
  const bool done = path == AlgoPath::fast && fastOk
                        ? applyLoopFast(in, out, run, blocks, keystream)
                        : applyLoopReference(in, out, run);
  if (!done) return false;
  if (!algoCloseInOut(in, out)) return false;

  if (run.bytesIn != run.bytesOut) {
    logPrint(kLogError, "data size in %lli != %lli out", run.bytesIn, run.bytesOut);
    return false;
  }
  logPrint(kLogInfo, "data size %lli", run.bytesIn);

  if (!conf.nextSeedFile.isEmpty()) {
    CxStr1p text("0x");
    text.addObj(toHexFromU32(run.seed));
    if (!strFileSaveFd(conf.nextSeedFile, text, nullptr)) {
      logPrint(kLogError, "Cannot save next seed to file '%s'", conf.nextSeedFile.cstr());
      return false;
    }
    logPrint(kLogInfo, "next seed file '%s'", conf.nextSeedFile.cstr());
  }
  return true;
}
