// The self-check of one apply block (--verify), kept apart so that it can be
// tested with an operation that is not its own inverse.
#pragma once

#include <cstdint>

#include "hash/hash.h"

enum class ApplyCheck { ok, unchanged, notReversible };

// work: the block after apply; original: the block before, both len bytes
// followed by the zero byte stored behind. Applies work again in `scratch`
// (room for len + 1 bytes) with the same arguments and compares.
ApplyCheck applyVerifyBlock(HashApplyBufCaFn* apply, const char* work, const char* original,
                            char* scratch, long long len, uint32_t seed, const uint32_t* chaos,
                            long long count, int32_t rounds);
