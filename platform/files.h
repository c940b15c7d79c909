// File identity and readability queries the actions need beyond plain reading
// and writing.
#pragma once

// What makes a file the same file whatever path leads to it: the volume
// (device) and the file's index (inode) on it.
struct FsFileId {
  unsigned long long volume = 0;
  unsigned long long index = 0;
  bool regular = false;  // a regular file, not a device, pipe or directory
};

// The identity of the file a path names (links followed) or of an open
// descriptor; false when it does not exist or cannot be queried.
bool fsFileIdOfPath(const char* path, FsFileId& id);
bool fsFileIdOfFd(int fd, FsFileId& id);

// True when fd is open for reading and is no directory. Nothing is consumed,
// so a pipe or terminal keeps all of its data.
bool fsCanReadFd(int fd);
