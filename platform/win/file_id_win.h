// Identity of a file on Windows: the volume serial number and the file index,
// which name one file whatever path, hard link or descriptor reaches it.
#pragma once

struct FileId_OnWin {
  unsigned long volume = 0;
  unsigned long long index = 0;
  bool regular = false;  // a disk file, not a directory, device or pipe

  bool isSameFile(const FileId_OnWin& o) const { return volume == o.volume && index == o.index; }
};

// Identity of the file open on descriptor fd; false for a bad descriptor or
// when the system gives none (console, pipe).
bool fileIdOfFd_OnWin(int fd, FileId_OnWin& id);
// Identity of the file named by path ("/dev/stdin", "/dev/stdout" and
// "/dev/stderr" name the standard descriptors); false when it does not exist.
bool fileIdOfPath_OnWin(const char* path, FileId_OnWin& id);
