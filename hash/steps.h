// The step of each method: the new state from state h, chaos c and input
// value x. Internal to hash/, shared by the buffer operations and the block
// kernels.
#pragma once

#include <cstdint>

namespace hash_steps {

struct Ams {
  static uint32_t step(uint32_t h, uint32_t c, uint32_t x) {
    const uint32_t t = c * (h + x);
    return t + (t >> 4);
  }
};

struct Sma {
  static uint32_t step(uint32_t h, uint32_t c, uint32_t x) { return x + c * (h + (h >> 4)); }
};

struct Shams {
  static uint32_t step(uint32_t h, uint32_t c, uint32_t x) {
    const uint32_t t = c * (h + (h >> 2) + x);
    return t + (t >> 2);
  }
};

struct Smash {
  static uint32_t step(uint32_t h, uint32_t c, uint32_t x) {
    const uint32_t t = x + c * (h + (h >> 2));
    return t + (t >> 2);
  }
};

}  // namespace hash_steps
