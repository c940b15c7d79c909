// File identity queries the actions need beyond plain reading and writing.
#pragma once

// True when the open descriptor fd and the file named by path are one and the
// same regular file (the same name, another path to it, or a hard link).
// Devices, pipes and names that do not exist are never "the same file".
bool fsIsSameRegularFile(int fd, const char* path);

// True when the open descriptor fd is a terminal (a console on Windows).
bool fsIsTerminal(int fd);
