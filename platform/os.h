// Operating-system side of the start-up services, internal to platform/.
// startup.cpp keeps the portable caches; each platform supplies these
// functions (POSIX: posix/startup_posix.cpp) together with the descriptor,
// buffering, signal and executable-search services of startup.h.
#pragma once

#include <climits>

#include "core/cxstr.h"

#ifdef _WIN32
// The system's path limit counts 16-bit units; names are kept as UTF-8, which
// takes at most three bytes for each of them.
inline constexpr long long kOsPathUnits = 260;
inline constexpr long long kOsPathArea = 3 * kOsPathUnits;
// Backslash separates directories there: captured paths get forward slashes.
inline constexpr bool kOsBackslashIsSep = true;
#else
inline constexpr long long kOsPathArea = PATH_MAX;
// A backslash is an ordinary file-name byte here: converting it would name
// another file, so captured paths are kept as the system gives them.
inline constexpr bool kOsBackslashIsSep = false;
#endif

// Current working directory; false and empty when it cannot be read.
bool osCwdSet(CxStr1p& out);

// Absolute path of the running executable from the way the process was
// started (origCwd resolves relative names); false and empty when not found.
// Where backslash separates, the command line is slash converted before the
// search; a "PATH" directory in the result is kept as it is written there.
bool osExePathFindSet(CxStr1p& out, const CxStr1p& origCwd);
