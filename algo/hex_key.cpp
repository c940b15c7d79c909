// Hex-key: turns any input bytes into lines of four hex 32-bit words with no
// zero byte, for use as a long chaos key.
#include "algo/actions.h"
#include "app/app.h"
#include "app/conf.h"
#include "app/log.h"
#include "core/conv.h"
#include "core/fileio.h"
#include "core/strutil.h"

namespace {

constexpr long long kReadSize = 4095;  // one byte of the 4096 buffer holds the zero behind

// Ends the line, writes it to the output descriptor and empties it.
bool writeLine(const FsFile& out, CxStr1p& line) {
  strAddUniqNL(line);
  long long count = 0;
  int err = 0;
  if (!strWriteCopyFd(out.fd, line, count, err)) {
    logPrint(kLogError, "Cannot save to file '%s'", Vars::_pConf->outFile.cstr());
    return false;
  }
  line.setCstr("");
  return true;
}

// Puts the byte's digits into the word: in front with --rev, so that the word
// reads as the four bytes taken little-endian.
bool addToGroup(CxStr1p& group, const CxStr1p& byteText, bool reverse) {
  return reverse ? strPrepend(group, byteText) : group.addObj(byteText);
}

}  // namespace

bool algoHexKey() {
  const Conf& conf = *Vars::_pConf;
  FsFile in;
  FsFile out;
  if (!algoOpenInOut(in, out)) return false;
  BufPod buf;
  if (!buf.reserve(kReadSize + 1)) return false;

  long long n = 0;
  long long total = 0;
  CxStr1p byteText;
  CxStr1p group;
  CxStr1p line;
  for (;;) {
    long long len = 0;
    if (!algoReadBlock(in, buf.data, kReadSize, len)) return false;
    if (len < 1) break;
    buf.data[len] = 0;
    total += len;
    algoLogData(false, buf.data, len);
    for (long long i = 0; i < len; ++i) {
      const unsigned char b = static_cast<unsigned char>(buf.data[i]);
      if (b == 0) continue;
      if (!toHexFromU8(byteText, b)) return false;
      if (!addToGroup(group, byteText, conf.reverse)) return false;
      ++n;
      if (n % 4 == 0) {
        line.addCstr(" 0x");
        line.addObj(group);
        group.setCstr("");
      }
      if (n % 16 == 0 && !writeLine(out, line)) return false;
    }
  }

  if (!group.isEmpty() || !line.isEmpty()) {
    // The last word is padded with copies of the last non-zero byte, never with zeros.
    while (n % 4 != 0) {
      if (!addToGroup(group, byteText, conf.reverse)) return false;
      ++n;
    }
    if (!group.isEmpty()) {
      line.addCstr(" 0x");
      line.addObj(group);
      group.setCstr("");
    }
    if (!writeLine(out, line)) return false;
  }

  logPrint(kLogInfo, "data size %lli", total);
  logPrint(kLogInfo, "hex bytes %lli", n);
  if (n == 0) {
    logPrint(kLogError, "Input too short after removing zero sequences.");
    return false;
  }
  return algoCloseInOut(in, out);
}
