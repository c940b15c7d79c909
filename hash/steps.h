// The step of each method, internal to hash/: the new state from state h,
// chaos c and input value x, all modulo 2^32. apply works in place on one
// 32-bit value or on a vector of lanes (GCC/Clang vector types); it takes
// references, so no vector crosses a call between code built for different
// instruction sets. step is the same on one value.
#pragma once

#include <cstdint>

#define QUIB_STEP_INLINE [[gnu::always_inline]] static inline

namespace hash_steps {

template <class M>
struct StepOf {
  static uint32_t step(uint32_t h, uint32_t c, uint32_t x) {
    M::apply(h, c, x);
    return h;
  }
};

struct Ams : StepOf<Ams> {
  template <class T, class C>
  QUIB_STEP_INLINE void apply(T& h, const C& c, const T& x) {
    const T t = c * (h + x);
    h = t + (t >> 4);
  }
};

struct Sma : StepOf<Sma> {
  template <class T, class C>
  QUIB_STEP_INLINE void apply(T& h, const C& c, const T& x) {
    h = x + c * (h + (h >> 4));
  }
};

struct Shams : StepOf<Shams> {
  template <class T, class C>
  QUIB_STEP_INLINE void apply(T& h, const C& c, const T& x) {
    const T t = c * (h + (h >> 2) + x);
    h = t + (t >> 2);
  }
};

struct Smash : StepOf<Smash> {
  template <class T, class C>
  QUIB_STEP_INLINE void apply(T& h, const C& c, const T& x) {
    const T t = x + c * (h + (h >> 2));
    h = t + (t >> 2);
  }
};

// One advance of the apply keystream with one chaos value: one step.
template <class M>
struct Advance1 {
  uint32_t c;
  uint32_t operator()(uint32_t s) const { return M::step(s, c, c); }
};

// One advance with a chaos array: one step per value, in order.
template <class M>
struct AdvanceA {
  const uint32_t* chaos;
  int64_t count;
  uint32_t operator()(uint32_t s) const {
    for (int64_t i = 0; i < count; ++i) s = M::step(s, chaos[i], chaos[i]);
    return s;
  }
};

}  // namespace hash_steps
