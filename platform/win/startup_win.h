// Windows-only pieces of the start-up services, open to the tests.
#pragma once

#include "core/cxstr.h"

// The program word of a command line as the system reports it: slash
// converted (a leading quote keeps the drive letter behind it as written),
// then the text between a leading double or single quote and the same quote
// (the whole line when it is not closed), or else up to the first space.
bool exeWordFromCmdLineSet_OnWin(CxStr1p& out, const char* cmdLine);

// Absolute, slash-separated path of p with links (symbolic links and mount
// points) resolved in every component, a bounded number of times. False and
// empty when the path is 260 bytes or longer, a link chain is too long, or the
// result does not exist.
bool realPath_OnWin(CxStr1p& out, const CxStr1p& p);
