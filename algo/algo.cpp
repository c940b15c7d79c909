// Action driver: method binding through the hash registry, dispatch, and what the
// actions share (opening the input and output files, reading blocks, verbose hex logging).
#include "algo/algo.h"

#include "algo/actions.h"
#include "app/app.h"
#include "app/conf.h"
#include "app/log.h"
#include "core/conv.h"
#include "core/containers.h"
#include "core/strutil.h"
#include "hash/hash_methods.h"
#include "platform/cleanup.h"
#include "platform/files.h"

HashBufFn* AlgoOps::hashBuf = nullptr;
HashApplyBufCaFn* AlgoOps::applyBuf = nullptr;
const HashMethodKernels* AlgoOps::kernels = nullptr;

bool algoBindMethod(const CxStr1p& method) {
  const HashMethod* row = hashMethodFind(method.cstr(), method.length);
  if (row == nullptr) return false;
  AlgoOps::hashBuf = row->s1c1Buf;
  AlgoOps::applyBuf = row->applyBufS1CaR1;
  AlgoOps::kernels = hashMethodKernelsOf(row);
  return true;
}

namespace {

bool runAction(const Conf& conf) {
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

// The identity of a file as the run names it: the special standard names are
// the descriptors themselves, whatever file they lead to.
bool fileIdOfName(const CxStr1p& name, FsFileId& id) {
  if (name == "/dev/stdin") return fsFileIdOfFd(0, id);
  if (name == "/dev/stdout") return fsFileIdOfFd(1, id);
  if (name == "/dev/stderr") return fsFileIdOfFd(2, id);
  return fsFileIdOfPath(name.cstr(), id);
}

bool isSameRegular(const FsFileId& a, const FsFileId& b) { return fsFileIdIsSameRegular(a, b); }

// Two files to be created: the same when they are one name in one directory
// ("x", "./x" and "d/../x" meet there, and a link that leads to no file yet
// meets the name it would create). Other spellings of one name (letter case
// on Windows) are caught once the output exists, by refuseNextSeedOnOutput.
bool isSameNewFile(const CxStr1p& a, const CxStr1p& b) {
  FsFileId dirA, dirB;
  CxStr1p nameA, nameB;
  return fsFileEntryOfPath(a.cstr(), dirA, nameA) && fsFileEntryOfPath(b.cstr(), dirB, nameB) &&
         nameA == nameB && dirA.volume == dirB.volume && dirA.index == dirB.index;
}

// After the output is opened: a next-seed name that leads to the very file
// the output is, however it is spelled, is refused (the failed run then
// removes the new output through its guard).
bool refuseNextSeedOnOutput(const Conf& conf, int outFd) {
  if (!conf.apply || conf.nextSeedFile.isEmpty()) return true;
  FsFileId outId, nextId;
  if (!fsFileIdOfFd(outFd, outId) || !fileIdOfName(conf.nextSeedFile, nextId) ||
      !isSameRegular(outId, nextId))
    return true;
  logPrint(kLogError, "Output and next-seed file are the same file '%s'", conf.nextSeedFile.cstr());
  return false;
}

struct ReadFile {
  const char* role;  // as it starts the message
  FsFileId id;
};

// Refuses a written file that the run also reads, or that is the other
// written file, before anything is opened for writing: writing it would
// destroy a key, the input or the other result. Devices and pipes may be both.
bool checkWrittenFiles(const Conf& conf, int inFd) {
  Vect1p_Vobj<CxStr1p> names;
  Vect1p_Vobj<ReadFile> reads;
  ReadFile input{"Input", {}};
  if (fsFileIdOfFd(inFd, input.id)) reads.addObj(input);
  auto addRead = [&](const char* role, const CxStr1p& name) {
    ReadFile r{role, {}};
    if (!name.isEmpty() && fileIdOfName(name, r.id)) reads.addObj(r);
  };
  addRead("Seed file", conf.seedFile);
  addRead("Chaos file", conf.chaosFile);
  for (const CxStr1p& name : conf.argFiles) addRead("Argument file", name);

  const bool withNext = conf.apply && !conf.nextSeedFile.isEmpty();
  FsFileId outId, nextId;
  const bool outExists = fileIdOfName(conf.outFile, outId);
  const bool nextExists = withNext && fileIdOfName(conf.nextSeedFile, nextId);
  for (const ReadFile& r : reads) {
    if (outExists && isSameRegular(r.id, outId)) {
      if (r.role == input.role)
        logPrint(kLogError, "Input and output are the same file '%s'", conf.outFile.cstr());
      else
        logPrint(kLogError, "%s and output are the same file '%s'", r.role, conf.outFile.cstr());
      return false;
    }
    if (nextExists && isSameRegular(r.id, nextId)) {
      logPrint(kLogError, "%s and next-seed file are the same file '%s'", r.role,
               conf.nextSeedFile.cstr());
      return false;
    }
  }
  if (withNext && (outExists ? nextExists && isSameRegular(outId, nextId)
                             : !nextExists && isSameNewFile(conf.outFile, conf.nextSeedFile))) {
    logPrint(kLogError, "Output and next-seed file are the same file '%s'", conf.nextSeedFile.cstr());
    return false;
  }
  return true;
}

bool isStandardName(const CxStr1p& name) {
  return name == "/dev/stdin" || name == "/dev/stdout" || name == "/dev/stderr";
}

// The names the file layer maps on every system (Windows has no "/dev").
bool isSpecialName(const CxStr1p& name) { return isStandardName(name) || name == "/dev/null"; }

}  // namespace

bool algoApp() {
  Conf& conf = *Vars::_pConf;
  CxStr1p method(conf.method);
  if (!algoBindMethod(method)) {
    logPrint(kLogError, "unknown method '%s'", method.cstr());
    return false;
  }
  // A failed action leaves no output file that looks complete.
  if (runAction(conf)) {
    fsOutFileGuardDisarm();
    return true;
  }
  if (!fsOutFileGuardRemove())
    logPrint(kLogError, "Cannot remove output file '%s'", conf.outFile.cstr());
  return false;
}

bool algoOpenInOut(FsFile& in, FsFile& out) {
  Conf& conf = *Vars::_pConf;
  if (conf.inFile.isEmpty()) conf.inFile.setCstr("/dev/stdin");
  if (!in.open(conf.inFile, "r")) {
    logPrint(kLogError, "Cannot open input file '%s'", conf.inFile.cstr());
    return false;
  }
  logPrint(kLogInfo, "input file  '%s'", conf.inFile.cstr());
  // An input that cannot be read (a directory, a closed standard input) fails
  // before the output is opened, so an existing output file keeps its data.
  if (!fsCanReadFd(in.fd)) {
    logPrint(kLogError, "Cannot read from file '%s'", conf.inFile.cstr());
    return false;
  }
  if (conf.outFile.isEmpty()) conf.outFile.setCstr("/dev/stdout");
  if (!checkWrittenFiles(conf, in.fd)) return false;
  // A next-seed file that could not be saved at the end (its directory is
  // missing or read-only) fails the run now, while an existing output file
  // still holds its data.
  if (conf.apply && !conf.nextSeedFile.isEmpty() && !isSpecialName(conf.nextSeedFile) &&
      !fsCanWritePath(conf.nextSeedFile.cstr())) {
    logPrint(kLogError, "Cannot save next seed to file '%s'", conf.nextSeedFile.cstr());
    return false;
  }
  if (!out.open(conf.outFile, "w")) {
    logPrint(kLogError, "Cannot open output file '%s'", conf.outFile.cstr());
    return false;
  }
  logPrint(kLogInfo, "output file '%s'", conf.outFile.cstr());
  // A regular file made by this run is removed again if the run fails or is
  // interrupted; standard output, devices and pipes are left alone.
  FsFileId outId;
  if (!isStandardName(conf.outFile) && fsFileIdOfFd(out.fd, outId) && outId.regular &&
      !fsOutFileGuardArm(conf.outFile.cstr(), out.fd)) {
    logPrint(kLogError, "Cannot guard output file '%s'", conf.outFile.cstr());
    return false;
  }
  return refuseNextSeedOnOutput(conf, out.fd);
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
