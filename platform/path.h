// Path text helpers: pure text work on CxStr1p, no file-system access.
// Separators are '/' and backslash; ':' also ends a drive prefix when splitting.
// "./" stands for the current directory when a path has no directory part.
#pragma once

#include "core/cxstr.h"

// Lower-cases a leading drive letter followed by ':' and turns every backslash
// into '/'. Always true.
bool pathToSlashSet(CxStr1p& p);

// Starts with '/' or backslash, or with a letter, ':' and a separator.
bool pathIsAbsolute(const CxStr1p& p);
// The opposite of pathIsAbsolute; true for an empty path.
bool pathIsRelative(const CxStr1p& p);

// Replaces p by its directory part with exactly one trailing '/' (a/b/ -> a/,
// /x -> /, c:x -> c:); "./" when there is none (file, a/, empty).
bool pathDirPartSet(CxStr1p& p);
// Replaces p by the part after its last separator, trailing separators ignored
// (a/b/ -> b, c:x -> x); "./" gives the empty text.
bool pathFilePartSet(CxStr1p& p);
// Both parts at once; dir and file must be different objects (false otherwise).
bool pathSplit(CxStr1p& dir, CxStr1p& file, const CxStr1p& p);

// Text after the last '.' of the file part; empty when there is none.
CxStr1p pathExtPart(const CxStr1p& p);
// Removes ".ext" from the end of p when the extension equals ext regardless of
// ASCII case; returns whether it did.
bool pathDelExtIcase(CxStr1p& p, const CxStr1p& ext);

// out = a + '/' + b with exactly one separator between them: an empty a gives
// b without one leading separator, an empty b gives a without its trailing
// separators. out may be a or b.
bool pathJoinSet(CxStr1p& out, const CxStr1p& a, const CxStr1p& b);
