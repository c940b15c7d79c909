// The self-check of one apply block (--verify), kept apart so that it can be
// tested with an operation that is not its own inverse, and the progress line
// helpers of the large-buffer loop.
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

// The progress line as the block loop draws it: algo_app_helper called twice
// with the end of every block in (from, to], blocks of blockSize bytes from
// `from` on (the last one may end short at `to`). Only the calls that can
// print are made, so a long stretch costs a few steps per mark.
void applyProgressBlocks(long long from, long long to, long long blockSize);

// Puts the progress line state back to its start (not shown, mark 0), for
// runs of the action one after the other in one process.
void applyProgressReset();
