// Action driver: method binding through the hash registry, dispatch, and what the
// actions share (opening the input and output files, reading blocks, verbose hex logging).
#include "algo/algo.h"

#include "algo/actions.h"
#include "app/app.h"
#include "app/conf.h"
#include "app/log.h"
#include "core/conv.h"
#include "hash/hash_methods.h"
#include "platform/files.h"

HashBufFn* AlgoOps::hashBuf = nullptr;
HashApplyBufCaFn* AlgoOps::applyBuf = nullptr;

bool algoBindMethod(const CxStr1p& method) {
  const HashMethod* row = hashMethodFind(method.cstr(), method.length);
  if (row == nullptr) return false;
  AlgoOps::hashBuf = row->s1c1Buf;
  AlgoOps::applyBuf = row->applyBufS1CaR1;
  return true;
}

bool algoApp() {
  Conf& conf = *Vars::_pConf;
  CxStr1p method(conf.method);
  if (!algoBindMethod(method)) {
    logPrint(kLogError, "unknown method '%s'", method.cstr());
    return false;
  }
  if (conf.scanChaos && !algoScanChaos()) {
    logPrint(kLogError, "scan-chaos error");
    return false;
  }
  if (conf.hexKey && !algoHexKey()) {
    logPrint(kLogError, "hex-key error");
    return false;
  }
  if (conf.apply && !algoApply()) {
    logPrint(kLogError, "apply error");
    return false;
  }
  return true;
}

bool algoOpenInOut(FsFile& in, FsFile& out) {
  Conf& conf = *Vars::_pConf;
  if (conf.inFile.isEmpty()) conf.inFile.setCstr("/dev/stdin");
  if (!in.open(conf.inFile, "r")) {
    logPrint(kLogError, "Cannot open input file '%s'", conf.inFile.cstr());
    return false;
  }
  logPrint(kLogInfo, "input file  '%s'", conf.inFile.cstr());
  if (conf.outFile.isEmpty()) conf.outFile.setCstr("/dev/stdout");
  // Opening the output for writing would truncate the input before it is read.
  if (fsIsSameRegularFile(in.fd, conf.outFile.cstr())) {
    logPrint(kLogError, "Input and output are the same file '%s'", conf.outFile.cstr());
    return false;
  }
  if (!out.open(conf.outFile, "w")) {
    logPrint(kLogError, "Cannot open output file '%s'", conf.outFile.cstr());
    return false;
  }
  logPrint(kLogInfo, "output file '%s'", conf.outFile.cstr());
  return true;
}

bool algoCloseInOut(FsFile& in, FsFile& out) {
  in.close();
  if (out.close()) return true;
  logPrint(kLogError, "Cannot save to file '%s'", Vars::_pConf->outFile.cstr());
  return false;
}

bool algoReadBlock(FsFile& in, char* buf, long long want, long long& got) {
  int err = 0;
  got = want;
  if (cbufReadFs(in.fp, buf, got, err)) return true;
  // A failed read is no end of input: going on would report a cut output as a success.
  got = 0;
  logPrint(kLogError, "Cannot read from file '%s'", Vars::_pConf->inFile.cstr());
  return false;
}

void algoLogData(bool out, const char* block, long long len) {
  if (logGetPassLevel() >= 0) return;
  CxStr1p hex = toHexFromStr(CxStr1p(block), false);
  if (out)
    logPrint(kLogVerbose, "data out: >0x%s< len %lli", hex.cstr(), len);
  else
    logPrint(kLogVerbose, "data in : >0x%s< len %lli", hex.cstr(), len);
}
