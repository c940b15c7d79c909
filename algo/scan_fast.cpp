// The fast conflict count of scan-chaos.
//
// Hashing: lines of one length are stored column by column, so a column
// kernel runs its SIMD lanes across lines (hash/columns.h). Groups too small
// to fill the lanes with little padding, long lines among them, are hashed
// line by line instead.
//
// Counting: an open-addressing table of (epoch, hash) slots per thread. A
// slot whose epoch is not the current value's counts as empty, so moving to
// the next chaos value costs one increment instead of clearing the table.
// The hashes of a block of up to kBlock lines go through a buffer that stays
// in the first-level cache between the kernel and the table.
//
// The conflict count of a value is lines minus distinct hashes, whatever the
// order the lines are counted in; with a limit the count stops at limit + 1
// in any order, so only "exceeded" and the complete count reach the output,
// exactly as in the reference count.
#include "algo/scan_fast.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/conv.h"
#include "hash/columns.h"
#include "platform/cpus.h"

namespace {

constexpr int64_t kBlock = 2048;  // lines per kernel call: 8 KB of hashes
static_assert(kBlock % kHashColumnsLaneStep == 0);

int64_t roundUpLanes(int64_t n) {
  return (n + kHashColumnsLaneStep - 1) / kHashColumnsLaneStep * kHashColumnsLaneStep;
}

struct Group {
  int64_t count;   // lines
  int64_t stride;  // lanes, count rounded up to the kernel's lane step
  int64_t steps;
  int64_t offset;  // in units
};

// The lines as the counters read them; read-only once built, shared by all
// threads.
class Columns {
public:
  Columns(HashBufFn* hash, const Vect1p_Vobj<CxStr1p>& lines)
      : hash_(hash), kernel_(hashColumnsFor(hash)) {
    std::vector<std::pair<int64_t, int64_t>> byLength;  // (length, line index)
    byLength.reserve(static_cast<size_t>(lines.count()));
    for (int64_t i = 0; i < lines.count(); ++i) byLength.emplace_back(lines[i].len(), i);
    std::sort(byLength.begin(), byLength.end());
    const int64_t unit = kernel_.unitBytes;
    int64_t units = 0;
    std::vector<std::pair<size_t, size_t>> runs;  // [begin, end) in byLength
    for (size_t b = 0, e = 0; b < byLength.size(); b = e) {
      for (e = b; e < byLength.size() && byLength[e].first == byLength[b].first;) ++e;
      const int64_t length = byLength[b].first;
      const auto count = static_cast<int64_t>(e - b);
      // Padding lanes cost work and memory: worth it while they are fewer
      // than the lines, or the lines are short.
      if (kernel_.fn == nullptr || (roundUpLanes(count) > 2 * count && length > 64)) {
        for (size_t k = b; k < e; ++k) single_.push_back(&lines[byLength[k].second]);
        continue;
      }
      const int64_t steps = (length + unit - 1) / (unit > 0 ? unit : 1);
      groups_.push_back({count, roundUpLanes(count), steps, units});
      units += steps * roundUpLanes(count);
      runs.emplace_back(b, e);
    }
    store_.assign(static_cast<size_t>((units * unit + 3) / 4), 0);
    auto* bytes = reinterpret_cast<unsigned char*>(store_.data());
    for (size_t g = 0; g < groups_.size(); ++g) {
      const Group& grp = groups_[g];
      for (size_t k = runs[g].first; k < runs[g].second; ++k) {
        const CxStr1p& line = lines[byLength[k].second];
        const auto* p = reinterpret_cast<const unsigned char*>(line.cstr());
        const int64_t lane = static_cast<int64_t>(k - runs[g].first);
        for (int64_t j = 0; j < grp.steps; ++j) {
          const int64_t at = grp.offset + j * grp.stride + lane;
          if (unit == 1) {
            bytes[at] = p[j];
          } else {
            uint32_t w = 0;
            for (int64_t b = 0; b < 4 && 4 * j + b < line.len(); ++b) w |= uint32_t(p[4 * j + b]) << (8 * b);
            store_[static_cast<size_t>(at)] = w;
          }
        }
      }
    }
  }

  int64_t lineCount() const {
    int64_t n = static_cast<int64_t>(single_.size());
    for (const Group& g : groups_) n += g.count;
    return n;
  }

  // Hands the hashes of every line to add in blocks of at most kBlock; stops
  // as soon as add returns true (the limit is exceeded) and returns true then.
  template <class Add>
  bool forEachBlock(uint32_t seed, uint32_t chaos, uint32_t* buf, Add&& add) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(store_.data());
    for (const Group& g : groups_) {
      for (int64_t i = 0; i < g.count; i += kBlock) {
        const int64_t real = std::min(kBlock, g.count - i);
        kernel_.fn(buf, bytes + (g.offset + i) * kernel_.unitBytes, g.stride, roundUpLanes(real),
                   g.steps, seed, chaos);
        if (add(buf, real)) return true;
      }
    }
    for (size_t i = 0; i < single_.size(); i += kBlock) {
      const size_t real = std::min(single_.size() - i, static_cast<size_t>(kBlock));
      for (size_t k = 0; k < real; ++k) {
        const CxStr1p& line = *single_[i + k];
        buf[k] = hash_(seed, chaos, line.cstr(), line.len());
      }
      if (add(buf, static_cast<int64_t>(real))) return true;
    }
    return false;
  }

private:
  HashBufFn* hash_;
  HashColumnsKernel kernel_;
  std::vector<uint32_t> store_;
  std::vector<Group> groups_;
  std::vector<const CxStr1p*> single_;
};

// One thread's table: at most half full, (epoch << 32 | hash) in each slot.
class Counter {
public:
  explicit Counter(int64_t lines) {
    int bits = 10;
    while (bits < 31 && (int64_t(1) << bits) < 2 * lines) ++bits;
    shift_ = 32 - bits;
    mask_ = (size_t(1) << bits) - 1;
    table_.assign(mask_ + 1, 0);
  }

  ScanValueCount count(const Columns& cols, uint32_t seed, uint32_t chaos, int32_t limit32) {
    if (++epoch_ == 0) {
      std::fill(table_.begin(), table_.end(), 0);
      epoch_ = 1;
    }
    const uint64_t tag = uint64_t(epoch_) << 32;
    int32_t conflicts = 0;
    const bool stopped = cols.forEachBlock(seed, chaos, buf_, [&](const uint32_t* h, int64_t n) {
      for (int64_t i = 0; i < n; ++i) {
        // The slots of later hashes are fetched while this one is placed.
        if (i + kAhead < n) __builtin_prefetch(&table_[slotOf(h[i + kAhead])], 1);
        const uint64_t key = tag | h[i];
        for (size_t s = slotOf(h[i]);; s = (s + 1) & mask_) {
          const uint64_t e = table_[s];
          if (e == key) {
            if (++conflicts > limit32 && limit32 > 0) return true;
            break;
          }
          if ((e & ~uint64_t(0xFFFFFFFFu)) != tag) {
            table_[s] = key;
            break;
          }
        }
      }
      return false;
    });
    return {conflicts, !stopped};
  }

private:
  static constexpr int64_t kAhead = 16;

  size_t slotOf(uint32_t h) const { return (h * 0x9E3779B1u) >> shift_; }

  std::vector<uint64_t> table_;
  size_t mask_ = 0;
  int shift_ = 0;
  uint32_t epoch_ = 0;
  uint32_t buf_[kBlock];
};

}  // namespace

struct ScanChaosPool::Impl {
  Columns cols;
  std::vector<std::unique_ptr<Counter>> counters;  // the caller's is the last
  std::vector<std::thread> workers;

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

  Impl(HashBufFn* hash, const Vect1p_Vobj<CxStr1p>& lines) : cols(hash, lines) {}

  void work(Counter& counter) {
    for (int64_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
      out[i] = counter.count(cols, seed, static_cast<uint32_t>(first + static_cast<uint64_t>(i)), limit32);
  }

  void workerLoop(Counter& counter) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [&] { return stop || generation != seen; });
      if (stop) return;
      seen = generation;
      lock.unlock();
      work(counter);
      lock.lock();
      if (--busy == 0) done.notify_one();
    }
  }
};

ScanChaosPool::ScanChaosPool(HashBufFn* hash, const Vect1p_Vobj<CxStr1p>& lines, int threads)
    : impl_(std::make_unique<Impl>(hash, lines)) {
  const int n = std::max(threads, 1);
  for (int t = 0; t < n; ++t) impl_->counters.push_back(std::make_unique<Counter>(impl_->cols.lineCount()));
  for (int t = 0; t + 1 < n; ++t)
    impl_->workers.emplace_back([this, t] { impl_->workerLoop(*impl_->counters[static_cast<size_t>(t)]); });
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
  p.work(*p.counters.back());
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
