// The log's console hook as the echo family sees it: called before any text
// goes to standard output or standard error, so a progress line can erase
// itself first. Installed with logConfBeforeConsole (app/log.h).
#pragma once

#include <cstdio>

// Calls the installed hook when fd is 1 or 2.
void logBeforeConsoleFd(int fd);
// Calls the installed hook when f is stdout or stderr.
void logBeforeConsole(FILE* f);
