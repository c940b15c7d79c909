// Column kernels: the buffer hash of many inputs of one length at once, for
// one seed and chaos value. The inputs are stored column by column, so that
// the SIMD lanes run across inputs and each lane is one input's serial chain.
//
// Lane i's input value at step j is cols[j * stride + i]: a byte for the
// one-byte methods (unitBytes 1), a little-endian 32-bit group for the
// four-byte methods (unitBytes 4; a short last group has zero high bytes).
// Then out[i] equals the method's S1C1Buf(seed, chaos, input i, length) for
// every lane i < lanes, with steps = length (one-byte) or ceil(length / 4)
// (four-byte). lanes must be a multiple of kHashColumnsLaneStep and at most
// stride. Pure: no allocation, no I/O.
#pragma once

#include <cstdint>

#include "hash/hash.h"

inline constexpr int64_t kHashColumnsLaneStep = 64;

using HashColumnsFn = void(uint32_t* out, const void* cols, int64_t stride, int64_t lanes,
                           int64_t steps, uint32_t seed, uint32_t chaos);

// Instruction sets a kernel may be built for; kHashIsaBest picks the widest
// one the running CPU supports.
enum class HashIsa { kPortable, kAvx2, kAvx512, kBest };

struct HashColumnsKernel {
  HashColumnsFn* fn = nullptr;  // null: no column kernel for that method
  int unitBytes = 0;            // 1 or 4
};

// True when the running CPU can run kernels of isa.
bool hashIsaSupported(HashIsa isa);

// A method's column kernels are part of its row: hashColumnsFor in
// method_kernels.h picks one of them for an instruction set.
