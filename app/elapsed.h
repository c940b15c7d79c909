// Clocks, the application time reference and the texts that render a duration.
#pragma once

#include <ctime>

#include "core/cxstr.h"

// Clock readings in nanoseconds (seconds * 1e9 + nanoseconds) or as timespec.
long long timeRealNs();  // wall clock
timespec timeRealTS();
long long timeBootNs();  // monotonic clock
timespec timeBootTS();
long long timeCpuNs();  // CPU time of the process
timespec timeCpuTS();

// A reference above 0 is taken as given; otherwise the reference is fixed to
// the monotonic clock now unless it already is. Always true.
bool timeAppInitBootRef(long long ref);
// The reference, fixed now when it was not yet.
long long timeAppGetBootRef();
// Nanoseconds since the reference.
long long timeAppNs();

// Seconds number of ns: "-", whole seconds, "." and the first `decimals` of the
// nine nanosecond digits (cut, not rounded; more than 9 decimals give the 9
// there are). False with an empty text when decimals < 0 or the capacity is
// below decimals + 22.
bool cstrTimeSecNsecSet(char* buf, long long& outLen, long long capacity, long long ns,
                        long long decimals);

// Long form of to - from: "[-][D d ][HH h ][MM m ]SS[.fff] s".
bool strElapsedSet(CxStr1p& out, long long from, long long to, long long decimals);
CxStr1p strElapsed(long long from, long long to, long long decimals);
// "S.fff sec", followed by " == " and the long form from 60 seconds on.
CxStr1p strElapsedBig(long long from, long long to, long long decimals);
// Writes head, the long form with 9 decimals, tail and "\n" to standard
// output; true when every write and the flush succeeded.
bool echoElapsed(const char* head, long long from, long long to, const char* tail);
