// Instruction set selection of the column kernels; the kernels themselves
// are in columns_kernels.h, bound per method in the method table. The binary
// itself is built for the baseline instruction set, so it runs on any x86-64
// CPU, and the widest kernel the running CPU supports is chosen at run time.
#include "hash/columns.h"

#include "hash/method_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUIB_COLUMNS_X86 1
#endif

namespace {

HashIsa bestIsa() {
  static const HashIsa best = hashIsaSupported(HashIsa::kAvx512) ? HashIsa::kAvx512
                              : hashIsaSupported(HashIsa::kAvx2) ? HashIsa::kAvx2
                                                                 : HashIsa::kPortable;
  return best;
}

}  // namespace

bool hashIsaSupported(HashIsa isa) {
  switch (isa) {
    case HashIsa::kPortable:
    case HashIsa::kBest: return true;
#ifdef QUIB_COLUMNS_X86
    case HashIsa::kAvx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2");
    case HashIsa::kAvx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw");
#endif
    default: return false;
  }
}

HashColumnsKernel hashColumnsFor(const HashMethodKernels& kernels, HashIsa isa) {
  if (isa == HashIsa::kBest) isa = bestIsa();
  if (!hashIsaSupported(isa)) return {};
  HashColumnsFn* fn = isa == HashIsa::kAvx512 ? kernels.columnsAvx512
                      : isa == HashIsa::kAvx2 ? kernels.columnsAvx2
                                              : kernels.columnsPortable;
  if (fn == nullptr) return {};
  return {fn, kernels.unitBytes};
}
