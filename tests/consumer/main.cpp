// Uses the installed hash library through its public headers only; exit code
// 0 when a known hash comes out, through the function and through the registry.
#include <quib/hash.h>
#include <quib/hash_methods.h>

#include <cstdio>

int main() {
  const uint32_t direct = hash1Sma_S1C1Buf(0, 1001, "abc", 3);
  const HashMethod* m = hashMethodFind("sma");
  const uint32_t viaName = m ? m->s1c1Buf(0, 1001, "abc", 3) : 0;
  std::printf("0x%08X 0x%08X\n", static_cast<unsigned>(direct), static_cast<unsigned>(viaName));
  return direct == 0x3F28999F && viaName == 0x3F28999F ? 0 : 1;
}
