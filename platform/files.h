// File identity and readability queries the actions need beyond plain reading
// and writing.
#pragma once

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

// True when fd is open for reading and is no directory. Nothing is consumed,
// so a pipe or terminal keeps all of its data.
bool fsCanReadFd(int fd);

// True when the open descriptor fd is a terminal (a console on Windows).
bool fsIsTerminal(int fd);
