// The private half of a method's row: what the program binds for a method
// besides the public operations of hash_methods.h. Not installed; the public
// registry stays as library users know it.
#pragma once

#include <cstdint>

#include "hash/apply_blocks.h"
#include "hash/columns.h"
#include "hash/hash_methods.h"
#include "hash/keystream.h"

struct HashMethodKernels {
  int unitBytes;                    // bytes per column input value: 1 or 4
  HashColumnsFn* columnsPortable;   // column kernels per instruction set;
  HashColumnsFn* columnsAvx2;       // null where not built (AVX forms on
  HashColumnsFn* columnsAvx512;     // x86-64 only)
  HashApplyBlocksFn* applyBlocks;   // ApplyBlocks_S1CaR1
  HashKeystreamBlocksFn* keystreamBlocks;
};

// Entry i extends kHashMethods[i] to the method's whole row; both are made
// from the one method list of hash_methods.cpp.
extern const HashMethodKernels kHashMethodKernels[kHashMethodCount];

// The kernels of an entry of kHashMethods; null for a null pointer or a
// record that is not one of its entries.
const HashMethodKernels* hashMethodKernelsOf(const HashMethod* method);

// The column kernel of a method for isa (kBest: chosen once per process); fn
// null for an isa the CPU lacks or one the method has no kernel for.
HashColumnsKernel hashColumnsFor(const HashMethodKernels& kernels, HashIsa isa = HashIsa::kBest);
