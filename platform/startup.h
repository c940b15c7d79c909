// Process start-up services: run once by the start-up sequence before any
// option is read. None of them prints; each reports success as a bool and the
// caller records the failed step and carries on.
//
// Paths are cached once in fixed process-wide areas of the platform's path
// limit (PATH_MAX on POSIX); a longer text is cached as empty and its accessor
// reports failure. The caches are filled at start-up or on first use and are
// read-only afterwards (single-threaded start-up, no lock).
#pragma once

#include "core/cxstr.h"

// Stores dir, or the current working directory when dir is null, as the
// original working directory. True when the stored text is not empty.
bool fsInitOrigCwd(const char* dir);
// The stored original working directory (fsInitOrigCwd(nullptr) runs first if
// nothing was stored yet). The Set form returns whether it is non-empty.
bool fsOrigCwdSet(CxStr1p& out);
CxStr1p fsOrigCwd();

// The current working directory now (not cached); Set: whether non-empty.
bool fsCwdSet(CxStr1p& out);
CxStr1p fsCwd();

// Computes and caches the executable path, name and directory; true when all
// three accessors below report success.
bool fsInitExePath();
// Absolute path of the running executable, found from the way the process was
// started; empty when it cannot be located. Set: whether it is absolute.
bool fsExePathSet(CxStr1p& out);
CxStr1p fsExePath();
// Directory part of the executable path, ending with '/'. Set: whether absolute.
bool fsExeDirSet(CxStr1p& out);
CxStr1p fsExeDir();
// File name of the executable without a trailing ".exe" (any case), e.g. quib.
// Set: whether the name is a non-empty relative (bare) name.
bool fsExeNameSet(CxStr1p& out);
CxStr1p fsExeName();

// Locates an executable file named name the way the platform starts programs:
// an absolute name is used as it is; a bare name is searched in every "PATH"
// directory in order and then in dir; a relative name with a directory is
// taken from dir. The result is the first hit as joined (not resolved), or
// empty. A hit must resolve (link cycles fail) to a regular file with the
// owner-execute permission.
CxStr1p fsFindExeInPathAndDir(const CxStr1p& name, const CxStr1p& dir);

#ifdef _WIN32
// The arguments of wmain as the UTF-8 texts the program works with: the
// arguments of a narrow main went through the ANSI code page, which swaps
// characters it lacks for look-alikes (an a with a macron became a plain a). An
// unpaired surrogate keeps its own three-byte form, so every name survives.
// The texts live until the process ends. False when memory ran out.
bool fsMainArgsFromWide(int argc, const wchar_t* const* wargv, const char* const*& argv);
#endif

// Holds every closed descriptor among 0, 1 and 2 with a placeholder that fails
// each read or write the way a closed descriptor does (the null device opened
// in the direction that cannot be used), so that no file opened later gets one
// of those numbers and data or log lines land where they do not belong. Open
// descriptors are left alone. False when a placeholder could not be set up.
bool fsInitStdFdHold();
// Saves duplicates of descriptors 0, 1 and 2 once (numbers above 2, closed on
// exec). Always true.
bool fsInitStdFdSave();
// The saved duplicate of standard descriptor i (0..2), or -1.
int fsStdFdSaved(int i);
// Flushes stdout and stderr and puts descriptors 0-2 in binary mode (no
// line-end translation); nothing to switch on POSIX.
bool fsInitStd012Binary();
// Flushes stdout and stderr and gives each its own 512-byte line buffer.
bool fsInitStd12BufferedLine();
// Ignores the broken-pipe signal, so writing to a closed pipe fails with EPIPE
// instead of ending the process.
bool fsInitSigPipeIgnore();
