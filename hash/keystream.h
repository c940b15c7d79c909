// Keystream generator of the chaos-array apply that notices when the
// keystream repeats. Each advance maps the 32-bit state through H1C1Ca, a
// fixed map of a finite set, so the sequence of states runs into a cycle,
// and for these maps the cycle is short. The generator runs the plain chain
// while it looks for the cycle (Brent's method: the state is compared with a
// saved one that moves to the current state at every power of two), then
// records one period of states and keystream bytes in the caller's buffers,
// and from then on XORs the recorded bytes at memory speed. The output is
// exactly that of the plain chain. When no cycle turns up within the buffer
// capacity the plain chain simply goes on.
//
// A generator serves one method and one chaos array for its whole life; the
// chaos array and the buffers must stay valid while it is used. Pure: no
// allocation, no I/O.
#pragma once

#include <cstdint>

#include "hash/hash.h"

enum HashKeystreamPhase : int32_t {
  kKeystreamSearching = 0,  // plain chain, looking for the cycle
  kKeystreamRecording = 1,  // plain chain, storing one period
  kKeystreamPeriodic = 2,   // bytes taken from the stored period
  kKeystreamPlain = 3,      // no cycle within the capacity: plain chain only
};

// The fields are the kernels' own; callers read `phase` and `period` only.
struct HashKeystream {
  const uint32_t* chaos = nullptr;
  int64_t count = 0;
  uint32_t* states = nullptr;      // capacity entries: the states of one period
  unsigned char* bytes = nullptr;  // capacity entries: the period's bytes, repeated
  int64_t capacity = 0;
  int32_t phase = kKeystreamPlain;
  uint32_t state = 0;  // the state after the last advance (not kept while periodic)
  uint32_t saved = 0;  // the state compared against while searching
  int64_t power = 1;
  int64_t steps = 0;   // advances since `saved` was taken
  int64_t period = 0;  // the cycle length once found
  int64_t recorded = 0;
  int64_t span = 0;    // bytes in use: whole periods
  int64_t index = 0;   // the next byte of `bytes` while periodic
};

// A generator starting at `seed`. states and bytes hold `capacity` entries
// each; with no buffers (or capacity < 1) it runs the plain chain only.
void hashKeystreamInit(HashKeystream& ks, uint32_t seed, const uint32_t* chaos, int64_t count,
                       uint32_t* states, unsigned char* bytes, int64_t capacity);

// Block kernel on the generator: gives exactly what the method's
// ApplyBlocks_S1CaR1 gives for the generator's current state as seed, and
// leaves the generator at the returned state. Degenerate arguments (null
// pointer, length < 0, block <= 0, rounds <= 0, a generator without chaos)
// give 0 and change nothing.
using HashKeystreamBlocksFn = uint32_t(HashKeystream& ks, const void* in, void* out,
                                       int64_t length, int64_t block, int32_t rounds);

uint32_t hash1Ams_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                  int64_t block, int32_t rounds);
uint32_t hash1Sma_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                  int64_t block, int32_t rounds);
uint32_t hash1Shams_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                    int64_t block, int32_t rounds);
uint32_t hash1Smash_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                    int64_t block, int32_t rounds);
uint32_t hash4Ams_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                  int64_t block, int32_t rounds);
uint32_t hash4Sma_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                  int64_t block, int32_t rounds);
uint32_t hash4Shams_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                    int64_t block, int32_t rounds);
uint32_t hash4Smash_KeystreamBlocks(HashKeystream& ks, const void* in, void* out, int64_t length,
                                    int64_t block, int32_t rounds);
