// Shared by the action driver and the three actions; not for use outside algo/.
#pragma once

#include "core/fileio.h"
#include "hash/hash.h"
#include "hash/method_kernels.h"

// The selected method's two operations, bound by algoApp before any action
// runs, and the kernels of the same method row, which the fast loops take.
struct AlgoOps {
  static HashBufFn* hashBuf;           // buffer hash, used by scan-chaos
  static HashApplyBufCaFn* applyBuf;   // chaos-array apply, used by apply
  static const HashMethodKernels* kernels;  // null until a method is bound
};

// Binds the method table row that names `method`: its two operations and its
// kernels; false (slots unchanged) when no row does.
bool algoBindMethod(const CxStr1p& method);

// Which loop hex-key and apply run: reference reads, transforms and writes
// block by block as the plain form of the action; fast moves large chunks
// with the same result. automatic takes the reference for verbose runs,
// which log every block, and fast otherwise.
enum class AlgoPath { automatic, reference, fast };

bool algoScanChaos();
bool algoHexKey(AlgoPath path = AlgoPath::automatic);
bool algoApply(AlgoPath path = AlgoPath::automatic);

// Opens the configured input (default "/dev/stdin") for reading and output
// (default "/dev/stdout") for writing, logging each name. Refuses, before the
// output is opened, when both are the same existing regular file. Logs its
// own failures.
bool algoOpenInOut(FsFile& in, FsFile& out);

// Closes both files after a successful action. The output's close can still
// report a lost write (a full disk, a network file system): that logs
// "Cannot save to file" with the output name and returns false.
bool algoCloseInOut(FsFile& in, FsFile& out);

// Reads up to `want` bytes into buf (room for want + 1; a zero byte is stored
// behind the data). got is 0 at the end of the input. A failed read logs
// "Cannot read from file" with the input name and returns false.
bool algoReadBlock(FsFile& in, char* buf, long long want, long long& got);

// Verbose hex line of a block taken as zero-terminated text; builds the hex
// only when verbose output is on. `out` selects the "data out" wording.
void algoLogData(bool out, const char* block, long long len);

// Apply's progress line on standard error (position >= 1 reports, 0 ends it).
void algo_app_helper(long long position);
