// Windows side of holding the closed standard descriptors.
#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "platform/startup.h"

bool fsInitStdFdHold() {
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    // -1: the number is free; -2: the runtime found no standard handle at
    // start-up and keeps the number without one.
    const intptr_t h = _get_osfhandle(i);
    if (h != -1 && h != -2 && h != 0) continue;
    // Standard input may only be written, standard output and error only
    // read: either way the wrong direction fails as on a closed descriptor.
    const int fd = _open("nul", (i == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY | _O_NOINHERIT);
    if (fd == i) continue;
    if (fd < 0 || _dup2(fd, i) != 0) ok = false;
    if (fd >= 0) _close(fd);
  }
  return ok;
}
