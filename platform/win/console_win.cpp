// Windows side of the terminal query: a console is the terminal there.
#include <io.h>

#include "platform/files.h"

bool fsIsTerminal(int fd) { return fd >= 0 && _isatty(fd) != 0; }
