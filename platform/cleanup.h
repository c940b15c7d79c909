// Removal of a partly written output file when the run fails or is ended by
// SIGINT, SIGTERM or SIGHUP, so that no cut output is left looking complete,
// and the wiping of a line drawn in place on the terminal when such a signal
// ends the process.
#pragma once

// Records the regular file that fd was opened on under path and installs the
// signal handlers. On one of those signals the handler removes the file's
// data (see fsOutFileGuardRemove), restores the signal's default action and
// raises it again, so the caller still sees the signal. A signal ignored when
// the process started (nohup) stays ignored. One file at a time: a second
// call replaces the first. False when the file cannot be recorded.
bool fsOutFileGuardArm(const char* path, int fd);
// Empties the recorded file, so that no name of it (another hard link, a
// symbolic link to it) leads to the partial data, and removes it when path
// (with its links resolved) is the file's only name and still leads to it: a
// link the user made stays a link. Then forgets the file. True when nothing
// was recorded or the data is gone.
bool fsOutFileGuardRemove();
// Forgets the recorded file (the run succeeded); the file stays.
void fsOutFileGuardDisarm();

// Around each write to the output made while other threads run (a writer
// thread): Begin is false once a signal is ending the process (write nothing
// then, and call no End), and the handler waits for the writes under way on
// other threads to End before it empties the file, so no data lands behind
// the emptying.
bool fsOutFileWriteBegin();
void fsOutFileWriteEnd();

// Width of the line drawn in place on standard error (a terminal), 0 when
// none is shown. When one of the signals above ends the process while a line
// is shown, it is wiped first (carriage return, blanks, carriage return), so
// the shell's next output starts on a clean line. A width above zero installs
// the handlers as fsOutFileGuardArm does; safe to call often.
void fsSignalWipeLineSet(int width);
