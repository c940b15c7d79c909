// Shared by the fuzz harnesses: reading typed values from the fuzz input, a
// quiet log that is reset for every input, the run record, and the file-read
// seam serving fuzz bytes as file contents.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/log.h"
#include "core/cxstr.h"
#include "core/fileio_hooks.h"

// A failed property: print what is known and abort, so libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                  \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace fuzz {

// Consumes the fuzz input front to back; past the end every value is 0.
class Input {
public:
  Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  uint8_t byte() { return pos_ < n_ ? p_[pos_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(p_) + pos_, n_ - pos_);
    pos_ = n_;
    return s;
  }
  size_t left() const { return n_ - pos_; }

private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// The bytes of s, zero bytes included.
inline CxStr1p toCx(const std::string& s) {
  CxStr1p out;
  if (s.empty() || !out.reserve(static_cast<long long>(s.size()) + 1)) return out;
  for (size_t i = 0; i < s.size(); ++i) out.data[i] = s[i];
  out.forceLen(static_cast<long long>(s.size()));
  return out;
}

inline std::string toStd(const CxStr1p& s) { return std::string(s.cstr(), static_cast<size_t>(s.len())); }

// Pieces of text separated by the byte sep.
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Log lines go nowhere and the counters start from zero: no state of one
// input reaches the next.
inline void logQuietReset() {
  LogConf c = logGetConf();
  c.fileAll = c.fileLow = c.fileHigh = nullptr;
  c.fdAll = c.fdLow = c.fdHigh = 0;
  c.memBuf = nullptr;
  c.memSize = 0;
  c.passLevel = 0;
  logConf(c, 0);
}

// Serves the given pieces as the contents of the files read, one piece per
// file in the order the files are read to their end (every reader reads until
// a read returns 0). Installed for the lifetime of the object.
class FileContents {
public:
  explicit FileContents(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
    self_ = this;
    fdHookRead = &readHook;
  }
  ~FileContents() {
    fdHookRead = ::read;
    self_ = nullptr;
  }
  FileContents(const FileContents&) = delete;
  FileContents& operator=(const FileContents&) = delete;

  void restartAt(size_t piece) {
    piece_ = piece;
    pos_ = 0;
    filesEnded_ = 0;
  }
  size_t filesEnded() const { return filesEnded_; }

private:
  static ssize_t readHook(int, void* buf, size_t n) {
    FileContents& f = *self_;
    const std::string* s = f.piece_ < f.pieces_.size() ? &f.pieces_[f.piece_] : nullptr;
    const size_t have = s ? s->size() - f.pos_ : 0;
    if (have == 0) {
      ++f.piece_;
      ++f.filesEnded_;
      f.pos_ = 0;
      return 0;
    }
    const size_t k = have < n ? have : n;
    for (size_t i = 0; i < k; ++i) static_cast<char*>(buf)[i] = (*s)[f.pos_ + i];
    f.pos_ += k;
    return static_cast<ssize_t>(k);
  }

  static inline FileContents* self_ = nullptr;
  std::vector<std::string> pieces_;
  size_t piece_ = 0;
  size_t pos_ = 0;
  size_t filesEnded_ = 0;
};

}  // namespace fuzz
