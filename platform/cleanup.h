// Removal of a partly written output file when the run fails or is ended by
// SIGINT, SIGTERM or SIGHUP, so that no cut output is left looking complete.
#pragma once

// Records the regular file that fd was opened on under path and installs the
// signal handlers. On one of those signals the handler removes the file (when
// path still names it), restores the signal's default action and raises it
// again, so the caller still sees the signal. One file at a time: a second
// call replaces the first. False when the file cannot be recorded.
bool fsOutFileGuardArm(const char* path, int fd);
// Removes the recorded file when path still names the file recorded, and
// forgets it. True when nothing was recorded or the file is gone.
bool fsOutFileGuardRemove();
// Forgets the recorded file (the run succeeded); the file stays.
void fsOutFileGuardDisarm();
