// Apply: transforms binary data block by block with the selected method's
// chaos-array apply, carrying the seed from block to block. Applying again
// with the same arguments restores the data.
#include "algo/apply.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "algo/actions.h"
#include "app/app.h"
#include "app/conf.h"
#include "app/log.h"
#include "core/conv.h"
#include "core/fileio.h"
#include "platform/startup.h"

namespace {

constexpr long long kProgressStep = 1000000;

// Progress line state: shown, and the position of the last mark.
bool gProgressShown = false;
long long gProgressMark = 0;

bool applyFail(const char* msg) {
  algo_app_helper(0);
  logPrint(kLogError, "%s", msg);
  return false;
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

void algo_app_helper(long long position) {
  if (Vars::_pConf->logLevel > 0) return;
  if (position >= 1) {
    if (!gProgressShown && position >= gProgressMark + kProgressStep) {
      fprintf(stderr, "~~ %s | %s progress ", fsExeName().cstr(), "1 MB");
      fflush(stderr);
      gProgressShown = true;
    } else if (gProgressShown && position >= gProgressMark + kProgressStep) {
      gProgressMark += kProgressStep;
      fputc('.', stderr);
      fflush(stderr);
    }
  } else if (gProgressShown) {
    fputc('\n', stderr);
    fflush(stderr);
    gProgressShown = false;
  }
}

bool algoApply() {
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
  BufPod work;
  BufPod inCopy;
  BufPod verifyCopy;
  if (!work.reserve(blockSize + 1) || !inCopy.reserve(blockSize + 1) ||
      !verifyCopy.reserve(blockSize + 1))
    return false;
  if (conf.verify) logPrint(kLogInfo, "Verification is enabled");

  uint32_t seed = conf.seed;
  long long bytesIn = 0;
  long long bytesOut = 0;
  HashApplyBufCaFn* apply = AlgoOps::applyBuf;
  for (;;) {
    long long len = 0;
    if (!algoReadBlock(in, work.data, blockSize, len)) {
      algo_app_helper(0);
      return false;
    }
    if (len < 1) break;
    work.data[len] = 0;
    bytesIn += len;
    algo_app_helper(bytesIn);
    algoLogData(false, work.data, len);
    memcpy(inCopy.data, work.data, static_cast<size_t>(len + 1));
    const uint32_t next = apply(work.data, len, seed, chaos, n, conf.rounds);
    algoLogData(true, work.data, len);
    algo_app_helper(bytesIn);
    if (conf.verify) {
      const ApplyCheck check = applyVerifyBlock(apply, work.data, inCopy.data, verifyCopy.data,
                                                len, seed, chaos, n, conf.rounds);
      if (check == ApplyCheck::unchanged)
        return applyFail("Got the same text. Probably: wrong chaos or text is too short.");
      if (check == ApplyCheck::notReversible) return applyFail("Reverse apply will fail.");
    }
    long long count = len;
    int err = 0;
    if (!cbufWriteCopyFd(out.fd, work.data, count, err)) {
      algo_app_helper(0);
      logPrint(kLogError, "Cannot save to file '%s'", conf.outFile.cstr());
      return false;
    }
    bytesOut += len;
    seed = next;
  }
  algo_app_helper(0);
  if (!algoCloseInOut(in, out)) return false;

  if (bytesIn != bytesOut) {
    logPrint(kLogError, "data size in %lli != %lli out", bytesIn, bytesOut);
    return false;
  }
  logPrint(kLogInfo, "data size %lli", bytesIn);

  if (!conf.nextSeedFile.isEmpty()) {
    CxStr1p text("0x");
    text.addObj(toHexFromU32(seed));
    if (!strFileSaveFd(conf.nextSeedFile, text, nullptr)) {
      logPrint(kLogError, "Cannot save next seed to file '%s'", conf.nextSeedFile.cstr());
      return false;
    }
    logPrint(kLogInfo, "next seed file '%s'", conf.nextSeedFile.cstr());
  }
  return true;
}
