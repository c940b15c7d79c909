// Hex-key: turns any input bytes into lines of four hex 32-bit words with no
// zero byte, for use as a long chaos key.
#include <cstdint>
#include <cstring>

#include "algo/actions.h"
#include "algo/stream_io.h"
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

// Hex-key's counters, shared by both loops: bytes read and non-zero bytes taken.
struct HexCount {
  long long total = 0;
  long long n = 0;
};

// Block by block as the plain form of the action: 4095-byte reads, a text per
// byte, one write per line. Used for verbose runs and as the reference of the
// large-buffer loop.
bool hexLoopReference(FsFile& in, const FsFile& out, HexCount& count) {
  const Conf& conf = *Vars::_pConf;
  BufPod buf;
  if (!buf.reserve(kReadSize + 1)) return false;

  long long& n = count.n;
  long long& total = count.total;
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
  return true;
}

constexpr long long kChunk = 1 << 20;
constexpr int kLineBytes = 16;    // input bytes per full line
constexpr int kLineChars = 45;    // four words of 11 characters and LF

// Two upper-case hex digits per byte value.
struct HexTable {
  char digits[256][2];
  HexTable() {
    const char* hex = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      digits[b][0] = hex[b >> 4];
      digits[b][1] = hex[b & 15];
    }
  }
};

// Writes " 0x" and the word of bytes w[0..3] (reversed with --rev); 11 characters.
char* putWord(char* o, const unsigned char* w, bool reverse, const HexTable& t) {
  o[0] = ' ';
  o[1] = '0';
  o[2] = 'x';
  for (int k = 0; k < 4; ++k) memcpy(o + 3 + 2 * k, t.digits[w[reverse ? 3 - k : k]], 2);
  return o + 11;
}

bool hasZeroByte(const unsigned char* p) {
  uint64_t a;
  uint64_t b;
  memcpy(&a, p, 8);
  memcpy(&b, p + 8, 8);
  constexpr uint64_t lo = 0x0101010101010101u;
  constexpr uint64_t hi = 0x8080808080808080u;
  return (((a - lo) & ~a & hi) | ((b - lo) & ~b & hi)) != 0;
}

// Large chunks in, the text formatted from a table into large buffers that a
// writer thread writes in order. The text is the reference loop's: the lines
// depend only on the sequence of non-zero bytes, not on the read blocks.
bool hexLoopFast(const FsFile& in, const FsFile& out, HexCount& count) {
  const Conf& conf = *Vars::_pConf;
  static const HexTable table;
  StreamReader reader;
  StreamWriter writer;
  if (!reader.start(in.fd, kChunk, streamCanReadAhead(in.fd)) ||
      !writer.start(out.fd, kChunk))
    return false;
  auto saveFail = [&] {
    logPrint(kLogError, "Cannot save to file '%s'", conf.outFile.cstr());
    return false;
  };
  const bool reverse = conf.reverse;
  unsigned char word[4] = {0, 0, 0, 0};
  char* o = writer.buffer();
  char* end = o + writer.capacity();
  long long& n = count.n;
  // Hands a nearly full buffer to the writer: every step below adds at most one line.
  auto ensureRoom = [&] {
    if (end - o >= kLineChars) return true;
    if (!writer.submit(o - writer.buffer())) return false;
    o = writer.buffer();
    end = o + writer.capacity();
    return true;
  };
  for (;;) {
    const unsigned char* p = nullptr;
    long long len = 0;
    {
      const char* data = nullptr;
      if (!reader.next(data, len)) {
        if (!writer.submit(o - writer.buffer()) || !writer.finish()) return saveFail();
        logPrint(kLogError, "Cannot read from file '%s'", conf.inFile.cstr());
        return false;
      }
      p = reinterpret_cast<const unsigned char*>(data);
    }
    if (len < 1) break;
    count.total += len;
    long long i = 0;
    while (i < len) {
      if (!ensureRoom()) return saveFail();
      // A whole line at once while sixteen non-zero bytes start at a line start.
      if (n % kLineBytes == 0 && len - i >= kLineBytes && !hasZeroByte(p + i)) {
        for (int k = 0; k < kLineBytes; k += 4) o = putWord(o, p + i + k, reverse, table);
        *o++ = '\n';
        i += kLineBytes;
        n += kLineBytes;
        continue;
      }
      const unsigned char b = p[i++];
      if (b == 0) continue;
      word[n % 4] = b;
      ++n;
      if (n % 4 == 0) o = putWord(o, word, reverse, table);
      if (n % kLineBytes == 0) *o++ = '\n';
    }
  }
  if (!ensureRoom()) return saveFail();
  if (n % kLineBytes != 0) {
    // The last word is padded with copies of the last non-zero byte.
    if (n % 4 != 0) {
      const unsigned char last = word[(n - 1) % 4];
      while (n % 4 != 0) word[n++ % 4] = last;
      o = putWord(o, word, reverse, table);
    }
    *o++ = '\n';
  }
  if (!writer.submit(o - writer.buffer()) || !writer.finish()) return saveFail();
  return true;
}

}  // namespace

bool algoHexKey(AlgoPath path) {
  FsFile in;
  FsFile out;
  if (!algoOpenInOut(in, out)) return false;
  // Verbose runs log every block: they keep the block-by-block loop.
  if (path == AlgoPath::automatic)
    path = logGetPassLevel() >= 0 ? AlgoPath::fast : AlgoPath::reference;
  HexCount count;
  const bool done =
      path == AlgoPath::fast ? hexLoopFast(in, out, count) : hexLoopReference(in, out, count);
  if (!done) return false;
  const long long n = count.n;
  logPrint(kLogInfo, "data size %lli", count.total);
  logPrint(kLogInfo, "hex bytes %lli", n);
  if (n == 0) {
    logPrint(kLogError, "Input too short after removing zero sequences.");
    return false;
  }
  return algoCloseInOut(in, out);
}
