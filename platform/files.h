// File identity and readability queries the actions need beyond plain reading
// and writing.
#pragma once

#include "core/cxstr.h"

// What makes a file the same file whatever path leads to it: the volume
// (device) and the file's index (inode) on it.
struct FsFileId {
  unsigned long long volume = 0;
  unsigned long long index = 0;
  bool regular = false;  // a regular file, not a device, pipe or directory
  // Set where the system gives only part of a disk file's identity (under
  // Wine, a handle inherited from the host's shell has no volume): the missing
  // part matches any value, so a file that may be the same counts as the same.
  bool volumeUnknown = false;
  bool indexUnknown = false;
};

// True when a and b are, or may be, one regular file.
inline bool fsFileIdIsSameRegular(const FsFileId& a, const FsFileId& b) {
  return a.regular && b.regular && (a.volumeUnknown || b.volumeUnknown || a.volume == b.volume) &&
         (a.indexUnknown || b.indexUnknown || a.index == b.index);
}

// The identity of the file a path names (links followed) or of an open
// descriptor; false when it does not exist or cannot be queried. A disk file
// whose identity the system will not tell in full is reported with the
// unknown parts marked, never as missing.
bool fsFileIdOfPath(const char* path, FsFileId& id);
bool fsFileIdOfFd(int fd, FsFileId& id);

// The directory entry a write to path creates: the identity of the directory
// and the name in it, split at this system's separators. A symbolic link that
// leads to no file yet is followed to the name it would create. False when
// that directory does not exist. Two paths with the same directory and name
// are one file; the converse needs the file system's own rules (letter case,
// trailing dots on Windows), so only an existing file's identity tells it.
bool fsFileEntryOfPath(const char* path, FsFileId& dir, CxStr1p& name);

// True when a file may be written under path: it exists, is no directory and
// may be written, or its directory exists and may take a new file. Checked
// before a run opens anything for writing; the write itself can still fail.
bool fsCanWritePath(const char* path);

// True when fd is open for reading and is no directory. Nothing is consumed,
// so a pipe or terminal keeps all of its data; a regular file also has its
// first byte read in place, so one that opens but cannot be read fails here.
bool fsCanReadFd(int fd);

// True when the open descriptor fd is a terminal (a console on Windows).
bool fsIsTerminal(int fd);
