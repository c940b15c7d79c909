// Runs the start-up steps in their usual order and prints what they found, one
// "key=value" per line, for the start-up tests to check.
#include <cstdio>

#include "platform/startup.h"

int main() {
  const bool steps[] = {
      fsInitOrigCwd(nullptr), fsInitExePath(),           fsInitStdFdSave(),
      fsInitStd012Binary(),   fsInitStd12BufferedLine(), fsInitSigPipeIgnore(),
  };
  printf("steps=");
  for (bool ok : steps) putchar(ok ? '1' : '0');
  printf("\ncwd=%s\npath=%s\ndir=%s\nname=%s\n", fsOrigCwd().cstr(), fsExePath().cstr(), fsExeDir().cstr(),
         fsExeName().cstr());
  return fflush(stdout) == 0 ? 0 : 1;
}
