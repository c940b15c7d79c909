// The step of each method, internal to hash/: the new state from state h,
// chaos c and input value x, all modulo 2^32. Templates so that the same step
// runs on one 32-bit value or on a vector of lanes (GCC/Clang vector types).
#pragma once

#include <cstdint>

#define QUIB_STEP_INLINE [[gnu::always_inline]] static inline

struct Ams {
  template <class T>
  QUIB_STEP_INLINE T step(T h, T c, T x) {
    const T t = c * (h + x);
    return t + (t >> 4);
  }
};

struct Sma {
  template <class T>
  QUIB_STEP_INLINE T step(T h, T c, T x) {
    return x + c * (h + (h >> 4));
  }
};

struct Shams {
  template <class T>
  QUIB_STEP_INLINE T step(T h, T c, T x) {
    const T t = c * (h + (h >> 2) + x);
    return t + (t >> 2);
  }
};

struct Smash {
  template <class T>
  QUIB_STEP_INLINE T step(T h, T c, T x) {
    const T t = x + c * (h + (h >> 2));
    return t + (t >> 2);
  }
};
