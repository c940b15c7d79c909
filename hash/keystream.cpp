// The keystream generator: the plain chain while searching and recording,
// the stored period afterwards. One chaos value keeps the multiplier in a
// register; the cycle test sits beside the chain, not in it.
#include "hash/keystream.h"

#include <cstring>

#include "hash/steps.h"

namespace {

using namespace hash_steps;

inline uint32_t load4(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

inline unsigned char keyByte(uint32_t s) { return static_cast<unsigned char>(s >> 4); }

// len bytes from the stored period, wrapping at the end of the span.
void xorPeriod(HashKeystream& k, const unsigned char* in, unsigned char* out, int64_t len) {
  while (len > 0) {
    const int64_t room = k.span - k.index;
    const int64_t n = len < room ? len : room;
    const unsigned char* key = k.bytes + k.index;
    for (int64_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(in[i] ^ key[i]);
    in += n;
    out += n;
    len -= n;
    k.index = n == room ? 0 : k.index + n;
  }
}

// Several rounds from the stored period: each block XORs `rounds` runs of
// its length. Blocks whose runs do not wrap go in one sweep each.
void periodicRounds(HashKeystream& k, const unsigned char* in, unsigned char* out,
                    int64_t length, int64_t block, int32_t rounds) {
  const int64_t need = block * rounds;
  int64_t pos = 0;
  while (pos < length) {
    const int64_t whole = (length - pos) / block;
    const int64_t fit = (k.span - k.index) / need;
    const int64_t blocks = whole < fit ? whole : fit;
    const unsigned char* key = k.bytes + k.index;
    if (block % 4 == 0) {
      // apply's blocks: four bytes at a time.
      for (int64_t b = 0; b < blocks; ++b, pos += block, key += need) {
        for (int64_t i = 0; i < block; i += 4) {
          uint32_t x = load4(in + pos + i) ^ load4(key + i);
          for (int32_t r = 1; r < rounds; ++r) x ^= load4(key + r * block + i);
          memcpy(out + pos + i, &x, 4);
        }
      }
    } else {
      for (int64_t b = 0; b < blocks; ++b, pos += block, key += need) {
        for (int64_t i = 0; i < block; ++i) {
          unsigned char x = static_cast<unsigned char>(in[pos + i] ^ key[i]);
          for (int32_t r = 1; r < rounds; ++r) x = static_cast<unsigned char>(x ^ key[r * block + i]);
          out[pos + i] = x;
        }
      }
    }
    k.index += blocks * need;
    if (k.index == k.span) k.index = 0;
    if (pos == length) break;
    // A block that wraps, or the short last block.
    const int64_t len = length - pos < block ? length - pos : block;
    xorPeriod(k, in + pos, out + pos, len);
    for (int32_t r = 1; r < rounds; ++r) xorPeriod(k, out + pos, out + pos, len);
    pos += len;
  }
}

// The state after the last advance.
uint32_t current(const HashKeystream& k) {
  if (k.phase != kKeystreamPeriodic) return k.state;
  const int64_t last = (k.index == 0 ? k.span : k.index) - 1;
  return k.states[last % k.period];
}

// The recorded period is repeated over the byte buffer so that short
// periods still give long runs to XOR.
void startPeriodic(HashKeystream& k) {
  k.span = k.capacity / k.period * k.period;
  for (int64_t i = k.period; i < k.span; ++i) k.bytes[i] = k.bytes[i - k.period];
  k.index = 0;
  k.phase = kKeystreamPeriodic;
}

// The next len keystream bytes XORed from in to out.
template <class A>
void run(HashKeystream& k, const unsigned char* in, unsigned char* out, int64_t len,
         const A& advance) {
  if (k.phase == kKeystreamPeriodic) return xorPeriod(k, in, out, len);
  uint32_t s = k.state;
  int64_t j = 0;
  while (j < len && k.phase != kKeystreamPeriodic) {
    if (k.phase == kKeystreamSearching) {
      const int64_t room = k.power - k.steps;
      const int64_t end = len - j < room ? len : j + room;
      const uint32_t saved = k.saved;
      const int64_t from = j;
      bool found = false;
      while (j < end) {
        s = advance(s);
        out[j] = static_cast<unsigned char>(in[j] ^ keyByte(s));
        ++j;
        if (s == saved) {
          found = true;
          break;
        }
      }
      k.steps += j - from;
      if (found) {
        // s lies on the cycle: the next `period` states are one period.
        k.period = k.steps;
        k.recorded = 0;
        k.phase = kKeystreamRecording;
      } else if (k.steps == k.power) {
        k.saved = s;
        k.power *= 2;
        k.steps = 0;
        if (k.power > k.capacity) k.phase = kKeystreamPlain;
      }
    } else if (k.phase == kKeystreamRecording) {
      const int64_t room = k.period - k.recorded;
      const int64_t end = len - j < room ? len : j + room;
      for (; j < end; ++j) {
        s = advance(s);
        k.states[k.recorded] = s;
        k.bytes[k.recorded] = keyByte(s);
        ++k.recorded;
        out[j] = static_cast<unsigned char>(in[j] ^ keyByte(s));
      }
      if (k.recorded == k.period) startPeriodic(k);
    } else {
      for (; j < len; ++j) {
        s = advance(s);
        out[j] = static_cast<unsigned char>(in[j] ^ keyByte(s));
      }
    }
  }
  k.state = s;
  if (j < len) xorPeriod(k, in + j, out + j, len - j);
}

template <class A>
uint32_t blocksWith(HashKeystream& k, const unsigned char* in, unsigned char* out, int64_t length,
                    int64_t block, int32_t rounds, const A& advance) {
  // With one round the blocks are one continuous keystream.
  if (rounds == 1) {
    run(k, in, out, length, advance);
    return current(k);
  }
  int64_t pos = 0;
  for (; pos < length && k.phase != kKeystreamPeriodic; pos += block) {
    const int64_t len = length - pos < block ? length - pos : block;
    // Later rounds work on what the first one wrote.
    run(k, in + pos, out + pos, len, advance);
    for (int32_t r = 1; r < rounds; ++r) run(k, out + pos, out + pos, len, advance);
  }
  if (pos < length) periodicRounds(k, in + pos, out + pos, length - pos, block, rounds);
  return current(k);
}

template <class M>
uint32_t keystreamBlocks(HashKeystream& k, const void* inData, void* outData, int64_t length,
                         int64_t block, int32_t rounds) {
  if (inData == nullptr || outData == nullptr || k.chaos == nullptr || k.count <= 0 ||
      length < 0 || block <= 0 || rounds <= 0)
    return 0;
  const auto* in = static_cast<const unsigned char*>(inData);
  auto* out = static_cast<unsigned char*>(outData);
  if (k.count == 1) return blocksWith(k, in, out, length, block, rounds, Advance1<M>{k.chaos[0]});
  return blocksWith(k, in, out, length, block, rounds, AdvanceA<M>{k.chaos, k.count});
}

}  // namespace

void hashKeystreamInit(HashKeystream& ks, uint32_t seed, const uint32_t* chaos, int64_t count,
                       uint32_t* states, unsigned char* bytes, int64_t capacity) {
  ks = HashKeystream{};
  ks.chaos = chaos;
  ks.count = count;
  ks.states = states;
  ks.bytes = bytes;
  ks.capacity = capacity;
  ks.state = seed;
  ks.saved = seed;
  const bool room = states != nullptr && bytes != nullptr && capacity >= 1;
  ks.phase = room ? kKeystreamSearching : kKeystreamPlain;
}

#define QUIB_KEYSTREAM_BLOCKS(P, M)                                                           \
  uint32_t P##_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length, \
                               int64_t block, int32_t rounds) {                              \
    return keystreamBlocks<M>(ks, in, out, length, block, rounds);                           \
  }

QUIB_KEYSTREAM_BLOCKS(hash1Ams, Ams)
QUIB_KEYSTREAM_BLOCKS(hash1Sma, Sma)
QUIB_KEYSTREAM_BLOCKS(hash1Shams, Shams)
QUIB_KEYSTREAM_BLOCKS(hash1Smash, Smash)
QUIB_KEYSTREAM_BLOCKS(hash4Ams, Ams)
QUIB_KEYSTREAM_BLOCKS(hash4Sma, Sma)
QUIB_KEYSTREAM_BLOCKS(hash4Shams, Shams)
QUIB_KEYSTREAM_BLOCKS(hash4Smash, Smash)
