// The fast conflict count of scan-chaos.
//
// Hashing: lines of one length are stored column by column, so a column
// kernel runs its SIMD lanes across lines (hash/columns.h). Groups too small
// to fill the lanes with little padding, long lines among them, are hashed
// line by line instead.
//
// Tiling: once the columns outgrow the second-level cache (long lines, many
// of them), streaming them from memory for every value would hold the
// kernel back, so a thread takes kTileValues values at a time, hashes each
// block of kTileLines lines for all of them while the block is in cache, and
// then counts the values' hash arrays one after the other.
//
// Parts: once one table for all the lines would outgrow the second-level
// cache (many lines), the hashes of a value are spread into parts by their
// high bits (Spread) and each part is counted in tables sized for one part,
// which stay in the first-level cache (Counter::countPart). Up to
// kScanOwnSpreadLines lines each thread counts values of its own with a
// spread of its own (Impl::countOwn: no waiting, each thread's hashes stay
// in its caches); past that all the threads work on one value at a time, so
// the spread hashes are one array for all of them and more threads take no
// more memory per line (Impl::workShared).
//
// Counting: direct-mapped tables with epoch tags per thread (Counter). The
// hashes of a block of up to kBlock lines go through a buffer that stays in
// the first-level cache between the kernel and the table.
//
// The conflict count of a value is lines minus distinct hashes, whatever the
// order the lines are counted in; with a limit the count stops at limit + 1
// in any order, so only "exceeded" and the complete count reach the output,
// exactly as in the reference count.
#include "algo/scan_fast.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/conv.h"
#include "core/strutil.h"
#include "hash/columns.h"
#include "platform/cpus.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUIB_SCAN_X86 1
#define QUIB_SCAN_TARGET_WIDE __attribute__((target("avx512f,avx512cd")))
#endif

bool scanPlacementSupported(ScanPlacement placement) {
  switch (placement) {
    case ScanPlacement::kPlain:
    case ScanPlacement::kBest: return true;
    case ScanPlacement::kWide:
#ifdef QUIB_SCAN_X86
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd");
#else
      return false;
#endif
  }
  return false;
}

namespace {

// Whether counters place sixteen hashes at a time.
bool wideFor(ScanPlacement placement) {
  if (placement == ScanPlacement::kBest) return scanPlacementSupported(ScanPlacement::kWide);
  return placement == ScanPlacement::kWide && scanPlacementSupported(placement);
}

constexpr int64_t kBlock = 2048;  // lines per kernel call: 8 KB of hashes
static_assert(kBlock % kHashColumnsLaneStep == 0);
constexpr int64_t kTileLines = 1024;  // lines of a tile: 64 KB at 64 bytes a line

int64_t roundUpLanes(int64_t n) {
  return (n + kHashColumnsLaneStep - 1) / kHashColumnsLaneStep * kHashColumnsLaneStep;
}

struct Group {
  int64_t count;   // lines
  int64_t stride;  // lanes, count rounded up to the kernel's lane step
  int64_t steps;
  int64_t offset;  // in units
};

// A value per line length: an array for the short lengths that lines files
// are made of, an ordered map for the rest.
template <class T>
class LengthMap {
public:
  T& at(int64_t length) {
    if (length < kShort) {
      if (small_.empty()) small_.assign(kShort, T{});
      return small_[static_cast<size_t>(length)];
    }
    return big_[length];
  }
  // f(length, value) for every length whose value is not T{}, ascending.
  template <class F>
  void forEachAscending(F&& f) const {
    for (size_t i = 0; i < small_.size(); ++i)
      if (small_[i] != T{}) f(static_cast<int64_t>(i), small_[i]);
    for (const auto& [length, v] : big_)
      if (v != T{}) f(length, v);
  }

private:
  static constexpr int64_t kShort = 1024;
  std::vector<T> small_;
  std::map<int64_t, T> big_;
};

// The lines as the counters read them; read-only once built, shared by all
// threads. Built from a line source (forEach(f) calls f(bytes, length) for
// every line, the same lines each time) in two passes, so that no list of
// lines is needed: the first counts the lines of each length, the second
// writes each line into its column group. The groups are in ascending length,
// the lines of a group in file order; the lines hashed one by one are copied,
// so nothing refers to the source afterwards.
class Columns {
public:
  template <class Source>
  Columns(HashBufFn* hash, HashColumnsKernel columns, const Source& forEach)
      : hash_(hash), kernel_(columns) {
    LengthMap<int64_t> counts;
    forEach([&](const char*, int64_t length) { ++counts.at(length); });
    const int64_t unit = kernel_.unitBytes;
    int64_t units = 0;
    int64_t singleBytes = 0;
    LengthMap<int64_t> groupOf;  // group index + 1, 0 for lines hashed one by one
    counts.forEachAscending([&](int64_t length, int64_t count) {
      // Padding lanes cost work and memory: worth it while they are fewer
      // than the lines, or the lines are short.
      if (kernel_.fn == nullptr || (roundUpLanes(count) > 2 * count && length > 64)) {
        singleBytes += length * count;
        return;
      }
      const int64_t steps = (length + unit - 1) / (unit > 0 ? unit : 1);
      groups_.push_back({count, roundUpLanes(count), steps, units});
      units += steps * roundUpLanes(count);
      groupOf.at(length) = static_cast<int64_t>(groups_.size());
    });
    store_.assign(static_cast<size_t>((units * unit + 3) / 4), 0);
    singleBytes_.reserve(static_cast<size_t>(singleBytes));
    std::vector<int64_t> filled(groups_.size(), 0);
    auto* bytes = reinterpret_cast<unsigned char*>(store_.data());
    forEach([&](const char* line, int64_t length) {
      const int64_t g = groupOf.at(length) - 1;
      if (g < 0) {
        single_.push_back({static_cast<int64_t>(singleBytes_.size()), length});
        singleBytes_.insert(singleBytes_.end(), line, line + length);
        return;
      }
      const Group& grp = groups_[static_cast<size_t>(g)];
      const auto* p = reinterpret_cast<const unsigned char*>(line);
      const int64_t lane = filled[static_cast<size_t>(g)]++;
      for (int64_t j = 0; j < grp.steps; ++j) {
        const int64_t at = grp.offset + j * grp.stride + lane;
        if (unit == 1) {
          bytes[at] = p[j];
        } else {
          uint32_t w = 0;
          for (int64_t b = 0; b < 4 && 4 * j + b < length; ++b) w |= uint32_t(p[4 * j + b]) << (8 * b);
          store_[static_cast<size_t>(at)] = w;
        }
      }
    });
    for (size_t g = 0; g < groups_.size(); ++g)
      for (int64_t i = 0; i < groups_[g].count; i += kBlock)
        blocks_.push_back({static_cast<int64_t>(g), i, std::min(kBlock, groups_[g].count - i)});
    const auto singles = static_cast<int64_t>(single_.size());
    for (int64_t i = 0; i < singles; i += kBlock) blocks_.push_back({-1, i, std::min(kBlock, singles - i)});
  }

  int64_t lineCount() const {
    int64_t n = static_cast<int64_t>(single_.size());
    for (const Group& g : groups_) n += g.count;
    return n;
  }

  int64_t storeBytes() const { return static_cast<int64_t>(store_.size() * sizeof(uint32_t)); }

  // The hashes of every line for the k chaos values chaos, chaos + 1, ...:
  // value v's go to out[v * stride ...], stride at least lineCount() +
  // kHashColumnsLaneStep (a kernel fills whole lane steps). Each block of
  // lines is hashed for all k values while it is in cache.
  void hashValues(uint32_t seed, uint32_t chaos, int64_t k, uint32_t* out, int64_t stride) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(store_.data());
    int64_t at = 0;
    for (const Group& g : groups_) {
      for (int64_t i = 0; i < g.count; i += kTileLines) {
        const int64_t real = std::min(kTileLines, g.count - i);
        for (int64_t v = 0; v < k; ++v)
          kernel_.fn(out + v * stride + at, bytes + (g.offset + i) * kernel_.unitBytes, g.stride,
                     roundUpLanes(real), g.steps, seed, chaos + static_cast<uint32_t>(v));
        at += real;
      }
    }
    for (const Span& line : single_) {
      for (int64_t v = 0; v < k; ++v)
        out[v * stride + at] = hash_(seed, chaos + static_cast<uint32_t>(v), singleBytes_.data() + line.at, line.length);
      ++at;
    }
  }

  // The lines in blocks of at most kBlock, in the order forEachBlock hands
  // them out: each block is hashed by hashBlock alone, so that threads can
  // share the blocks of one value.
  struct Block {
    int64_t group;  // in groups_, or -1 for lines hashed one by one
    int64_t first;  // in the group, or in single_
    int64_t count;
  };
  const std::vector<Block>& blocks() const { return blocks_; }

  // The hashes of block b's lines into buf (room for kBlock: a kernel fills
  // whole lane steps).
  void hashBlock(const Block& b, uint32_t seed, uint32_t chaos, uint32_t* buf) const {
    if (b.group >= 0) {
      const Group& g = groups_[static_cast<size_t>(b.group)];
      const auto* bytes = reinterpret_cast<const unsigned char*>(store_.data());
      kernel_.fn(buf, bytes + (g.offset + b.first) * kernel_.unitBytes, g.stride,
                 roundUpLanes(b.count), g.steps, seed, chaos);
      return;
    }
    for (int64_t k = 0; k < b.count; ++k) {
      const Span& line = single_[static_cast<size_t>(b.first + k)];
      buf[k] = hash_(seed, chaos, singleBytes_.data() + line.at, line.length);
    }
  }

  // Hands the hashes of every line to add in blocks of at most kBlock; stops
  // as soon as add returns true (the limit is exceeded) and returns true then.
  template <class Add>
  bool forEachBlock(uint32_t seed, uint32_t chaos, uint32_t* buf, Add&& add) const {
    for (const Block& b : blocks_) {
      hashBlock(b, seed, chaos, buf);
      if (add(buf, b.count)) return true;
    }
    return false;
  }

private:
  HashBufFn* hash_;
  HashColumnsKernel kernel_;
  std::vector<uint32_t> store_;
  std::vector<Group> groups_;
  struct Span {
    int64_t at;  // in singleBytes_
    int64_t length;
  };
  std::vector<Span> single_;
  std::vector<char> singleBytes_;
  std::vector<Block> blocks_;
};

// The placement of hashes in one table of a Counter (below), of 32-bit or
// 16-bit slots.
template <class Slot>
struct Placement {
  Slot* table;
  uint32_t* list;
  uint32_t mult;
  int low;
  uint32_t lowMask;
  uint32_t index;  // the slot is (m >> low) & index
  bool fetch;      // fetch slots ahead: the table is larger than the first-level cache
  uint32_t tag;
  int64_t equal;
  int64_t out;

  [[gnu::always_inline]] inline void one(uint32_t hv) {
    const uint32_t m = hv * mult;
    Slot& slot = table[(m >> low) & index];
    const uint32_t key = tag | (m & lowMask);
    const uint32_t old = slot;
    const bool live = (old & ~lowMask) == tag;
    const bool same = old == key;
    equal += same;
    slot = static_cast<Slot>(live ? old : key);
    list[out] = hv;
    out += live & !same;
  }

  void run(const uint32_t* h, int64_t n) {
    constexpr int64_t kAhead = 16;
    for (int64_t i = 0; i < n; ++i) {
      // The slots of later hashes are fetched while this one is placed.
      if (fetch && i + kAhead < n) __builtin_prefetch(table + (((h[i + kAhead] * mult) >> low) & index), 1);
      one(h[i]);
    }
  }

#ifdef QUIB_SCAN_X86
  // Sixteen hashes at a time: gather their slots, scatter the new keys,
  // compress the overflow into the list. Lanes that share a slot would see
  // each other's writes in order, so such a group is placed one by one.
  // 16-bit slots are read and written as the 32-bit pair that holds them, so
  // lanes that share a pair are placed one by one too.
  QUIB_SCAN_TARGET_WIDE void runWide(const uint32_t* h, int64_t n) {
    constexpr bool kNarrow = sizeof(Slot) == 2;
    const __m512i vMult = _mm512_set1_epi32(static_cast<int>(mult));
    const __m512i vTag = _mm512_set1_epi32(static_cast<int>(tag));
    const __m512i vLow = _mm512_set1_epi32(static_cast<int>(lowMask));
    const __m512i vHigh = _mm512_set1_epi32(static_cast<int>(~lowMask));
    const __m512i vSlot = _mm512_set1_epi32(0xFFFF);
    const __m128i shift = _mm_cvtsi32_si128(kNarrow ? low + 1 : low);
    const __m128i byShift = _mm_cvtsi32_si128(low - 4);
    const __m512i v16 = _mm512_set1_epi32(16);
    const __m512i vIndex = _mm512_set1_epi32(static_cast<int>(kNarrow ? index >> 1 : index));
    constexpr int64_t kAhead = 48;
    // The table, the list and the counts in registers: the scatter could
    // write over members, so the compiler would reload them every group.
    Slot* const slots = table;
    uint32_t* const to = list;
    int64_t found = equal;
    int64_t end = out;
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
      if (fetch && i + kAhead + 16 <= n) {
        // The slots of the hashes three groups on are fetched meanwhile;
        // their indexes are computed with scalar instructions, which is
        // cheaper than extracting sixteen lanes from a vector.
        for (int64_t j = i + kAhead; j < i + kAhead + 16; ++j)
          __builtin_prefetch(table + (((h[j] * mult) >> low) & index), 1);
      }
      const __m512i hv = _mm512_loadu_si512(h + i);
      const __m512i m = _mm512_mullo_epi32(hv, vMult);
      // The 32-bit word of the slot.
      const __m512i at = _mm512_and_si512(_mm512_maskz_srl_epi32(0xFFFF, m, shift), vIndex);
      const __m512i conflict = _mm512_conflict_epi32(at);
      if (_mm512_test_epi32_mask(conflict, conflict) != 0) {
        equal = found;
        out = end;
        // Sixteen equal hashes (a line repeated many times): the first is
        // placed, and the other fifteen are conflicts wherever it goes.
        const uint32_t first = h[i];
        if (_mm512_cmpeq_epi32_mask(hv, _mm512_set1_epi32(static_cast<int>(first))) == 0xFFFF) {
          one(first);
          equal += 15;
        } else {
          for (int64_t j = i; j < i + 16; ++j) one(h[j]);
        }
        found = equal;
        end = out;
        continue;
      }
      const __m512i key = _mm512_or_si512(vTag, _mm512_and_si512(m, vLow));
      const __m512i word = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, at, slots, 4);
      __m512i old = word;
      __m512i put = key;
      if constexpr (kNarrow) {
        // Bit low of m picks the half, 0 the low one (little-endian): the
        // slot is shifted by 16 times that bit (low >= 6).
        const __m512i by = _mm512_and_si512(_mm512_maskz_srl_epi32(0xFFFF, m, byShift), v16);
        old = _mm512_and_si512(_mm512_maskz_srlv_epi32(0xFFFF, word, by), vSlot);
        // The pair with key in place of old.
        put = _mm512_xor_si512(word, _mm512_maskz_sllv_epi32(0xFFFF, _mm512_xor_si512(old, key), by));
      }
      const __mmask16 live = _mm512_cmpeq_epi32_mask(_mm512_and_si512(old, vHigh), vTag);
      const __mmask16 same = _mm512_cmpeq_epi32_mask(old, key);
      found += __builtin_popcount(same);
      _mm512_mask_i32scatter_epi32(slots, static_cast<__mmask16>(~live), at, put, 4);
      const auto over = static_cast<__mmask16>(live & ~same);
      // Compressed in a register and stored whole: a compressing store to
      // memory is slow on some CPUs. The lanes past the overflow land on
      // room the list keeps behind out (kListSlack), or on hashes of this
      // group already read, when the list is where h is read.
      _mm512_storeu_si512(to + end, _mm512_maskz_compress_epi32(over, hv));
      end += __builtin_popcount(over);
    }
    equal = found;
    out = end;
    for (; i < n; ++i) one(h[i]);
  }
#endif
};

// Room an overflow list keeps behind its last hash for whole-vector stores.
constexpr size_t kListSlack = 16;

// Tables up to this size stay in the first-level cache: their slots are not
// fetched ahead.
constexpr size_t kFirstLevelBytes = size_t(32) << 10;

// The multiplier whose high bits pick a hash's part.
constexpr uint32_t kPartMultiplier = 0x165667B1u;

// The hashes of one value spread into parts by the high bits of h *
// kPartMultiplier, one thread's own or shared by all the threads that count
// the value: the threads hash the blocks of lines and add the hashes, then
// count the parts. The hashes are kept in chunks of kChunk from one pool;
// each thread fills a chunk of its own per part and links its full chunks of
// the part behind it, so adding needs no lock and no exact sizes. The pool
// holds the lines plus one open chunk per thread and part: threads add
// memory per part, never per line.
class Spread {
public:
  Spread(int64_t lines, int partBits, size_t threads)
      : shift_(32 - partBits), parts_(size_t(1) << partBits), threads_(threads) {
    const size_t chunks = static_cast<size_t>(lines / kChunk + 1) + threads * parts_;
    // Not cleared: a chunk is read only as far as it was filled, and the
    // pages of chunks no thread opens are never touched.
    pool_ = std::make_unique_for_overwrite<uint32_t[]>(chunks * kChunk);
    link_.assign(chunks, -1);
    at_.assign(threads * parts_, 0);
    head_.assign(threads * parts_, -1);
  }

  size_t parts() const { return parts_; }

  // Thread t's parts are empty again: for a new value.
  void clear(size_t t) {
    std::fill_n(at_.begin() + static_cast<std::ptrdiff_t>(t * parts_), parts_, 0);
    std::fill_n(head_.begin() + static_cast<std::ptrdiff_t>(t * parts_), parts_, -1);
  }

  // The pool is free again once every thread has cleared its parts.
  void restart() { taken_.store(0, std::memory_order_relaxed); }

  // Thread t adds h[0..n), except each hash equal to the one before it:
  // that one's hash is in its part already, so it is a conflict wherever it
  // goes, and is only counted. Returns those conflicts. A file of one line
  // repeated, or with runs of equal lines, thus spreads little.
  int64_t add(size_t t, const uint32_t* h, int64_t n) {
    int64_t* at = at_.data() + t * parts_;
    int64_t* head = head_.data() + t * parts_;
    uint32_t* pool = pool_.get();
    const int shift = shift_;
    int64_t repeats = 0;
    uint32_t before = n > 0 ? ~h[0] : 0;
    for (int64_t i = 0; i < n; ++i) {
      if (h[i] == before) [[unlikely]] {
        ++repeats;
        continue;
      }
      before = h[i];
      const uint32_t p = (h[i] * kPartMultiplier) >> shift;
      int64_t a = at[p];
      // No chunk yet, or a full one (0 is never the next place of an open
      // chunk: a chunk is opened to take a hash).
      if ((a & (kChunk - 1)) == 0) [[unlikely]] {
        const int64_t c = taken_.fetch_add(1, std::memory_order_relaxed);
        link_[static_cast<size_t>(c)] = head[p];
        head[p] = c;
        a = c * kChunk;
      }
      pool[a] = h[i];
      at[p] = a + 1;
    }
    return repeats;
  }

  // f(hashes, n) for every run of hashes in part p, once all threads have
  // added theirs: a thread's open chunk, then its full ones.
  template <class F>
  void forEachRun(size_t p, F&& f) const {
    for (size_t t = 0; t < threads_; ++t) {
      int64_t c = head_[t * parts_ + p];
      if (c < 0) continue;
      f(pool_.get() + c * kChunk, at_[t * parts_ + p] - c * kChunk);
      for (c = link_[static_cast<size_t>(c)]; c >= 0; c = link_[static_cast<size_t>(c)])
        f(pool_.get() + c * kChunk, kChunk);
    }
  }

private:
  static constexpr int64_t kChunk = 512;  // hashes, 2 KiB; a power of 2

  int shift_;
  size_t parts_;
  size_t threads_;
  std::unique_ptr<uint32_t[]> pool_;
  std::vector<int64_t> link_;  // per chunk: the chunk of the same thread and part before it
  std::vector<int64_t> at_;    // per thread and part: the next place in its open chunk
  std::vector<int64_t> head_;  // per thread and part: its open chunk, -1 none
  std::atomic<int64_t> taken_{0};
};

// One thread's tables, direct-mapped, one 32-bit slot each: a hash h goes to
// slot m >> (32 - b) of a table of 2^b slots, m = h * (an odd multiplier),
// which keeps the low 32 - b bits of m and the value's epoch in its high b
// bits. The slot and the kept bits give back m and so h exactly. A slot of
// another epoch counts as empty, so moving to the next chaos value costs one
// increment instead of clearing. Placing a hash takes no branch that depends
// on the data: a hash whose slot holds another hash of this value is appended
// to an overflow list, and equal hashes always meet in the same slot or all
// go to the list. The list goes through smaller tables with other multipliers
// the same way, and what is left at the end is sorted.
//
// The tables and the columns of the lines are read again for every value, so
// they should stay in the second-level cache together: from 2^kNarrowMinBits
// slots on, the first table has 16-bit slots (the 32 - b kept bits of m under
// b - 16 bits of epoch; cleared whenever those run out), and the tables of
// the list are 4, 16 and 64 times smaller than the first: a sixth to a third
// of the hashes reach the second.
//
// Through parts the first table holds the hashes of one part, and its
// multiplier is the one that picks the part: the high f bits of m are the
// part's, so the slot is the b bits under them, and a slot keeps the low
// 32 - f - b bits of m, 16-bit slots from f + b >= kNarrowMinBits on (a
// 16 KB table for parts of 4,096 in 256 parts, in the first-level cache).
class Counter {
public:
  // partBits > 0: the hashes of a value are spread into 2^partBits parts
  // first (countPart), the tables are sized for one part, and the overflow
  // list holds listRoom hashes.
  Counter(int64_t lines, bool wide, int partBits, int64_t listRoom) : wide_(wide) {
    const int64_t perTable = partBits > 0 ? (lines >> partBits) + 1 : lines;
    int bits = kMinBits;
    while (bits < kMaxBits && (int64_t(1) << bits) < perTable * 3 / 2) ++bits;
    // Through parts the first level places by the multiplier that picks the
    // part, so the high bits of m are the part's, the same for every hash
    // of the table: the slot index is taken under them, and a slot keeps
    // only the bits below.
    const int fixed = partBits > 0 ? std::min(partBits, 32 - bits) : 0;
    size_t at = 0;
    for (int k = 0; k < kLevels; ++k) {
      const int b = std::max(bits - kShrink[k], kMinBits);
      if (k == 0) {
        const bool narrow = bits + fixed >= kNarrowMinBits && bits + fixed <= kMaxBits;
        levels_[k] = {b, fixed, partBits > 0 ? kPartMultiplier : kMultipliers[0], at, narrow};
      } else {
        levels_[k] = {b, 0, kMultipliers[k], at, false};
      }
      if (levels_[k].narrow) {
        narrow_.assign(size_t(1) << bits, 0);
      } else {
        at += size_t(1) << levels_[k].bits;
      }
    }
    table_.assign(at, 0);
    // Through parts the list has a fixed room: a sixth to a third of a
    // part overflows, and a part whose overflow does not fit is counted in
    // several passes (countPart).
    room_ = partBits > 0 ? std::max<int64_t>(listRoom, 16) : lines;
    overflow_.resize(static_cast<size_t>(room_) + kListSlack);
  }

  ScanValueCount count(const Columns& cols, uint32_t seed, uint32_t chaos, int32_t limit32) {
    nextEpoch();
    int64_t conflicts = 0;
    int64_t over = 0;
    const bool stopped = cols.forEachBlock(seed, chaos, buf_, [&](const uint32_t* h, int64_t n) {
      conflicts += place(levels_[0], h, n, over);
      return limit32 > 0 && conflicts > limit32;
    });
    return finish(stopped, conflicts, over, limit32);
  }

  // Room for countValues of up to k values, taken while the pool is built:
  // memory that runs out on a counting thread could not be reported.
  void reserveValues(int64_t k, int64_t lines) {
    hashes_.resize(static_cast<size_t>(k * (lines + kHashColumnsLaneStep)));
  }

  // Counts the k values chaos, chaos + 1, ... into out[0..k), hashing them
  // together (Columns::hashValues).
  void countValues(const Columns& cols, uint32_t seed, uint32_t chaos, int64_t k, int32_t limit32,
                   ScanValueCount* out) {
    const int64_t lines = cols.lineCount();
    const int64_t stride = lines + kHashColumnsLaneStep;
    if (hashes_.size() < static_cast<size_t>(k * stride)) hashes_.resize(static_cast<size_t>(k * stride));
    cols.hashValues(seed, chaos, k, hashes_.data(), stride);
    for (int64_t v = 0; v < k; ++v) {
      nextEpoch();
      const uint32_t* h = hashes_.data() + v * stride;
      int64_t conflicts = 0;
      int64_t over = 0;
      bool stopped = false;
      for (int64_t i = 0; i < lines && !stopped; i += kBlock) {
        conflicts += place(levels_[0], h + i, std::min(kBlock, lines - i), over);
        stopped = limit32 > 0 && conflicts > limit32;
      }
      out[v] = finish(stopped, conflicts, over, limit32);
    }
  }

  // Conflicts among the hashes of part p of spread. Equal hashes always meet
  // in one part, so the conflicts of a value are the sum of its parts'.
  int64_t countPart(const Spread& spread, size_t p) {
    // A part whose overflow outgrows the list even without repeats (its
    // hashes far more than expected) is counted in 2, 4, ... passes, each
    // over the hashes of one range of a third multiplier: equal hashes meet
    // in one range, and the memory stays the same.
    for (int rangeBits = 0;; ++rangeBits) {
      int64_t conflicts = 0;
      bool fits = true;
      const uint64_t ranges = uint64_t(1) << rangeBits;
      for (uint64_t r = 0; r < ranges && fits; ++r) {
        nextEpoch();
        int64_t over = 0;
        spread.forEachRun(p, [&](const uint32_t* h, int64_t n) {
          if (!fits) return;
          if (rangeBits > 0) {
            int64_t kept = 0;
            for (int64_t i = 0; i < n; ++i) {
              buf_[kept] = h[i];
              kept += ((h[i] * kRangeMultiplier) >> (32 - rangeBits)) == r;
            }
            h = buf_;
            n = kept;
          }
          for (int64_t i = 0; i < n && fits;) {
            // A list too full for the next slice keeps one of each hash; one
            // still more than half full takes more passes.
            if (over + std::min(n - i, room_ / 2) > room_) {
              conflicts += dropRepeats(over);
              fits = over <= room_ / 2;
            }
            if (fits) {
              const int64_t k = std::min(n - i, room_ - over);
              conflicts += place(levels_[0], h + i, k, over);
              i += k;
            }
          }
        });
        if (fits) conflicts += countOverflow(over);
      }
      if (fits) return conflicts;
    }
  }

  // Room for the hashes of a block (Spread::add's input).
  uint32_t* blockBuffer() { return buf_; }

private:
  static constexpr int kLevels = 4;
  static constexpr int kMinBits = 10;
  static constexpr int kMaxBits = 26;
  static constexpr int kShrink[kLevels] = {0, 2, 4, 6};  // log2 of the size below the first
  static constexpr int kNarrowMinBits = 18;
  static_assert(kNarrowMinBits > 16 && kMaxBits - kNarrowMinBits < 16);
  static constexpr uint32_t kMultipliers[kLevels] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du,
                                                     0x27D4EB2Fu};
  static constexpr uint32_t kRangeMultiplier = 0x61C88647u;

  struct Level {
    int bits;       // 2^bits slots
    int fixed;      // high bits of m the same for every hash placed
    uint32_t mult;  // m = h * mult
    size_t offset;  // in table_, unless narrow
    bool narrow;    // the 16-bit table narrow_
  };

  void nextEpoch() {
    // Clearing every 2^kMinBits values keeps every live epoch distinct in
    // the b >= kMinBits bits a slot keeps of it.
    if ((++epoch_ & ((1u << kMinBits) - 1)) == 0) {
      std::fill(table_.begin(), table_.end(), 0);
      ++epoch_;
    }
    if (!narrow_.empty() && ++narrowEpoch_ == (1u << (levels_[0].bits + levels_[0].fixed - 16))) {
      std::fill(narrow_.begin(), narrow_.end(), 0);
      narrowEpoch_ = 1;
    }
  }

  // The outcome of a value whose first level is placed (or stopped early).
  ScanValueCount finish(bool stopped, int64_t conflicts, int64_t over, int32_t limit32) {
    if (!stopped) conflicts += countOverflow(over);
    if (stopped || (limit32 > 0 && conflicts > limit32)) return {limit32 + 1, false};
    return {static_cast<int32_t>(conflicts), true};
  }

  // Places h[0..n) in the table of level lv; returns the hashes found equal
  // to a placed one, appends the others that found their slot taken to the
  // overflow list at over (which may be where h is read, behind it).
  int64_t place(const Level& lv, const uint32_t* h, int64_t n, int64_t& over) {
    const int kept = lv.bits + lv.fixed;  // bits of m the slot index and the table stand for
    const int low = 32 - kept;
    const uint32_t index = (1u << lv.bits) - 1;
    if (lv.narrow) return placeIn(narrow_.data(), lv.mult, low, index, narrowEpoch_ << low, h, n, over);
    const uint32_t epochMask = kept >= 32 ? ~0u : (1u << kept) - 1;
    return placeIn(table_.data() + lv.offset, lv.mult, low, index, (epoch_ & epochMask) << low, h,
                   n, over);
  }

  template <class Slot>
  int64_t placeIn(Slot* table, uint32_t mult, int low, uint32_t index, uint32_t tag, const uint32_t* h,
                  int64_t n, int64_t& over) {
    const bool fetch = (size_t(index) + 1) * sizeof(Slot) > kFirstLevelBytes;
    Placement<Slot> p{table, overflow_.data(), mult, low, (1u << low) - 1, index, fetch, tag, 0, over};
#ifdef QUIB_SCAN_X86
    if (wide_) {
      p.runWide(h, n);
    } else {
      p.run(h, n);
    }
#else
    p.run(h, n);
#endif
    over = p.out;
    return p.equal;
  }

  // Leaves one of each hash in the overflow list of n and returns the
  // repeats dropped. A hash in the list met a slot of level 0 taken by
  // another hash, and so will all its later repeats: they join the one kept.
  int64_t dropRepeats(int64_t& n) {
    std::sort(overflow_.begin(), overflow_.begin() + n);
    const int64_t kept = std::unique(overflow_.begin(), overflow_.begin() + n) - overflow_.begin();
    const int64_t dropped = n - kept;
    n = kept;
    return dropped;
  }

  // Conflicts among the n hashes of the overflow list.
  int64_t countOverflow(int64_t n) {
    int64_t equal = 0;
    for (int k = 1; k < kLevels && n > 64; ++k) {
      int64_t next = 0;
      equal += place(levels_[k], overflow_.data(), n, next);
      n = next;
    }
    std::sort(overflow_.begin(), overflow_.begin() + n);
    for (int64_t i = 1; i < n; ++i) equal += overflow_[static_cast<size_t>(i)] == overflow_[static_cast<size_t>(i - 1)];
    return equal;
  }

  std::vector<uint32_t> table_;
  std::vector<uint16_t> narrow_;
  Level levels_[kLevels];
  std::vector<uint32_t> overflow_;
  std::vector<uint32_t> hashes_;  // countValues' hashes, value by value
  uint32_t epoch_ = 0;
  uint32_t narrowEpoch_ = 0;  // 1 .. 2^(b - 16) - 1 while narrow_ is in use
  bool wide_;
  int64_t room_;  // hashes the overflow list holds
  uint32_t buf_[kBlock];
};

// Chaos values a thread hashes together when the lines do not fit the cache:
// the lines stream from memory once for all of them.
constexpr int64_t kTileValues = 8;

}  // namespace

// log2 of the parts for lines counted partLines a part: 0 (no parts) below
// kMinParts parts, or for partLines <= 0. Up to 160k lines (at 4096 a part)
// one table fits the second-level cache, and counting straight into it
// costs less than spreading the hashes first. At most 2^kMaxPartBits parts,
// so that what a thread keeps per part stays a fixed amount; past 16M lines
// (at 4096 a part) the parts grow instead, and their tables move from the
// first-level cache to the second.
int partBitsFor(int64_t lines, int64_t partLines) {
  constexpr int kMinParts = 40;
  constexpr int kMaxPartBits = 12;
  if (partLines <= 0 || lines < kMinParts * partLines) return 0;
  int bits = 1;
  while (bits < kMaxPartBits && (partLines << bits) < lines) ++bits;
  return bits;
}

// Threads that wait for each other between the steps of a value. A step
// takes about a millisecond, so a thread spins a little before it sleeps.
class Barrier {
public:
  void setCount(size_t n) { count_ = n; }

  // The last thread to arrive runs last() before any goes on.
  template <class Last>
  void wait(Last&& last) {
    const uint64_t generation = generation_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
      last();
      arrived_.store(0, std::memory_order_relaxed);
      {
        std::lock_guard<std::mutex> lock(m_);
        generation_.store(generation + 1, std::memory_order_release);
      }
      all_.notify_all();
      return;
    }
    for (int spin = 0; spin < kSpins; ++spin) {
      if (generation_.load(std::memory_order_acquire) != generation) return;
      std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(m_);
    all_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != generation; });
  }

private:
  static constexpr int kSpins = 64;
  size_t count_ = 1;
  std::atomic<size_t> arrived_{0};
  std::atomic<uint64_t> generation_{0};
  std::mutex m_;
  std::condition_variable all_;
};

struct ScanChaosPool::Impl {
  Columns cols;
  int partBits;
  int64_t valuesAtOnce;  // 1, or kTileValues once the lines are tiled
  int64_t listRoom;      // hashes a counter's overflow list holds through parts
  std::vector<std::unique_ptr<Counter>> counters;  // the caller's is the last
  std::vector<std::thread> workers;

  // Through parts all the threads count one value at a time (workShared):
  // they hash and spread its blocks of lines, wait for each other, count its
  // parts, and wait again. The spread hashes are one pool for all of them.
  bool sharedValues;  // through parts, all the threads on one value at a time
  std::unique_ptr<Spread> spread;  // shared, or the caller's own
  std::vector<std::unique_ptr<Spread>> ownSpreads;  // the workers' own, by counter
  Barrier step;
  std::atomic<int64_t> nextBlock{0};
  std::atomic<int64_t> nextPart{0};
  std::atomic<int64_t> valueConflicts{0};
  std::atomic<bool> exceeded{false};

  std::mutex m;
  std::condition_variable wake;
  std::condition_variable done;
  uint64_t generation = 0;
  size_t busy = 0;
  bool stop = false;

  // The current chunk, set under m before generation changes.
  uint32_t seed = 0;
  uint64_t first = 0;
  int64_t count = 0;
  int32_t limit32 = 0;
  ScanValueCount* out = nullptr;
  std::atomic<int64_t> next{0};

  template <class Source>
  Impl(HashBufFn* hash, HashColumnsKernel columns, const Source& forEach, const ScanPoolShape& shape)
      : cols(hash, columns, forEach),
        partBits(partBitsFor(cols.lineCount(), shape.partLines)),
        valuesAtOnce(partBits == 0 && cols.storeBytes() > shape.tileBytes ? kTileValues : 1),
        listRoom(shape.listRoom > 0 ? shape.listRoom : 8 * shape.partLines),
        sharedValues(partBits > 0 && cols.lineCount() > shape.ownSpreadLines) {}

  void start(int threads, ScanPlacement placement) {
    const int n = std::max(threads, 1);
    const bool wide = wideFor(placement);
    for (int t = 0; t < n; ++t) {
      counters.push_back(std::make_unique<Counter>(cols.lineCount(), wide, partBits, listRoom));
      if (valuesAtOnce > 1) counters.back()->reserveValues(valuesAtOnce, cols.lineCount());
    }
    if (partBits > 0) {
      const size_t rows = sharedValues ? static_cast<size_t>(n) : 1;
      spread = std::make_unique<Spread>(cols.lineCount(), partBits, rows);
      for (int t = 0; !sharedValues && t + 1 < n; ++t)
        ownSpreads.push_back(std::make_unique<Spread>(cols.lineCount(), partBits, 1));
    }
    workers.reserve(static_cast<size_t>(n));
    for (int t = 0; t + 1 < n; ++t) {
      // A worker the system cannot start (no memory for its stack) leaves its
      // share to the threads already running; the caller's thread always counts.
      try {
        workers.emplace_back([this, t] { workerLoop(static_cast<size_t>(t)); });
      } catch (const std::system_error&) {
        break;
      }
    }
    step.setCount(workers.size() + 1);
  }

  // The values of the chunk, one at a time with all the other threads;
  // member is this thread's row in spread and counters.
  void workShared(size_t member, Counter& counter) {
    const std::vector<Columns::Block>& blocks = cols.blocks();
    const auto blockCount = static_cast<int64_t>(blocks.size());
    const auto parts = static_cast<int64_t>(spread->parts());
    for (int64_t i = 0; i < count; ++i) {
      const auto chaos = static_cast<uint32_t>(first + static_cast<uint64_t>(i));
      spread->clear(member);
      uint32_t* buf = counter.blockBuffer();
      for (int64_t b; (b = nextBlock.fetch_add(1, std::memory_order_relaxed)) < blockCount;) {
        const Columns::Block& block = blocks[static_cast<size_t>(b)];
        cols.hashBlock(block, seed, chaos, buf);
        const int64_t repeats = spread->add(member, buf, block.count);
        if (repeats > 0) {
          const int64_t sum = valueConflicts.fetch_add(repeats, std::memory_order_relaxed) + repeats;
          if (limit32 > 0 && sum > limit32) exceeded.store(true, std::memory_order_relaxed);
        }
      }
      step.wait([] {});
      for (int64_t p; !exceeded.load(std::memory_order_relaxed) &&
                      (p = nextPart.fetch_add(1, std::memory_order_relaxed)) < parts;) {
        const int64_t c = counter.countPart(*spread, static_cast<size_t>(p));
        const int64_t sum = valueConflicts.fetch_add(c, std::memory_order_relaxed) + c;
        if (limit32 > 0 && sum > limit32) exceeded.store(true, std::memory_order_relaxed);
      }
      step.wait([&] {
        const int64_t sum = valueConflicts.load(std::memory_order_relaxed);
        out[i] = exceeded.load(std::memory_order_relaxed) ? ScanValueCount{limit32 + 1, false}
                                                          : ScanValueCount{static_cast<int32_t>(sum), true};
        nextBlock.store(0, std::memory_order_relaxed);
        nextPart.store(0, std::memory_order_relaxed);
        valueConflicts.store(0, std::memory_order_relaxed);
        exceeded.store(false, std::memory_order_relaxed);
        spread->restart();
      });
    }
  }

  // One value through parts on this thread alone, with its own spread.
  ScanValueCount countOwn(Spread& own, Counter& counter, uint32_t chaos) {
    own.clear(0);
    own.restart();
    uint32_t* buf = counter.blockBuffer();
    int64_t sum = 0;
    for (const Columns::Block& block : cols.blocks()) {
      cols.hashBlock(block, seed, chaos, buf);
      sum += own.add(0, buf, block.count);
    }
    if (limit32 > 0 && sum > limit32) return {limit32 + 1, false};
    for (size_t p = 0; p < own.parts(); ++p) {
      sum += counter.countPart(own, p);
      if (limit32 > 0 && sum > limit32) return {limit32 + 1, false};
    }
    return {static_cast<int32_t>(sum), true};
  }

  void work(size_t member, Counter& counter) {
    if (sharedValues) {
      workShared(member, counter);
      return;
    }
    for (int64_t i; (i = next.fetch_add(valuesAtOnce, std::memory_order_relaxed)) < count;) {
      const auto chaos = static_cast<uint32_t>(first + static_cast<uint64_t>(i));
      if (partBits > 0) {
        // Worker t has ownSpreads[t]; the caller (member workers.size())
        // has spread, or an unused worker's when a worker did not start.
        Spread& own = member < ownSpreads.size() ? *ownSpreads[member] : *spread;
        out[i] = countOwn(own, counter, chaos);
      } else if (valuesAtOnce == 1) {
        out[i] = counter.count(cols, seed, chaos, limit32);
      } else {
        counter.countValues(cols, seed, chaos, std::min(valuesAtOnce, count - i), limit32, out + i);
      }
    }
  }

  void workerLoop(size_t t) {
    Counter& counter = *counters[t];
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [&] { return stop || generation != seen; });
      if (stop) return;
      seen = generation;
      lock.unlock();
      work(t, counter);
      lock.lock();
      if (--busy == 0) done.notify_one();
    }
  }
};

ScanChaosPool::ScanChaosPool(HashBufFn* hash, HashColumnsKernel columns,
                             const Vect1p_Vobj<CxStr1p>& lines, int threads,
                             const ScanPoolShape& shape) {
  const auto forEach = [&lines](auto&& f) {
    for (const CxStr1p& line : lines) f(line.cstr(), static_cast<int64_t>(line.len()));
  };
  impl_ = std::make_unique<Impl>(hash, columns, forEach, shape);
  impl_->start(threads, shape.placement);
}

ScanChaosPool::ScanChaosPool(HashBufFn* hash, HashColumnsKernel columns, const CxStr1p& text,
                             int threads, const ScanPoolShape& shape) {
  const auto forEach = [&text](auto&& f) {
    strForEachLineOneNL(text, [&f](const char* p, long long n) { f(p, static_cast<int64_t>(n)); });
  };
  impl_ = std::make_unique<Impl>(hash, columns, forEach, shape);
  impl_->start(threads, shape.placement);
}

ScanChaosPool::~ScanChaosPool() {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->stop = true;
  }
  impl_->wake.notify_all();
  for (std::thread& w : impl_->workers) w.join();
}

int ScanChaosPool::threads() const { return static_cast<int>(impl_->counters.size()); }

void ScanChaosPool::countChunk(uint32_t seed, uint64_t first, int64_t count, int32_t limit32,
                               ScanValueCount* out) {
  Impl& p = *impl_;
  {
    std::lock_guard<std::mutex> lock(p.m);
    p.seed = seed;
    p.first = first;
    p.count = count;
    p.limit32 = limit32;
    p.out = out;
    p.next.store(0, std::memory_order_relaxed);
    p.busy = p.workers.size();
    ++p.generation;
  }
  p.wake.notify_all();
  p.work(p.workers.size(), *p.counters.back());
  std::unique_lock<std::mutex> lock(p.m);
  p.done.wait(lock, [&] { return p.busy == 0; });
}

int scanChaosThreads(uint64_t values) {
  int n = osCpuCount();
  CxStr1p text;
  unsigned wanted = 0;
  if (osEnvSet(text, "QUIB_THREADS") && toU32(wanted, text) && wanted > 0 &&
      wanted < static_cast<unsigned>(n))
    n = static_cast<int>(wanted);
  if (values < static_cast<uint64_t>(n)) n = static_cast<int>(std::max<uint64_t>(values, 1));
  return n;
}
