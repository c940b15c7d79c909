// Windows file identity, the readability check, the output file guard and
// the holding of closed standard descriptors, built with the runtime's
// descriptors and the system's own calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cleanup.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "platform/win/cleanup_win.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory with files of given content, removed at the end.
class WinDir {
 public:
  WinDir() {
    static int n = 0;
    root_ = fs::temp_directory_path() / ("quib_files_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++n));
    fs::create_directories(root_);
  }
  ~WinDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string path(const std::string& rel = "") const { return (root_ / rel).make_preferred().string(); }
  std::string write(const std::string& rel, const std::string& content) const {
    std::ofstream(path(rel), std::ios::binary) << content;
    return path(rel);
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& rel) const { return GetFileAttributesA(path(rel).c_str()) != INVALID_FILE_ATTRIBUTES; }

 private:
  fs::path root_;
};

bool sameFile(const FsFileId& a, const FsFileId& b) { return a.volume == b.volume && a.index == b.index; }

TEST(WinFsFileId, SameFileByEveryNameOthersDiffer) {
  WinDir d;
  const std::string a = d.write("a", "x"), b = d.write("b", "x");
  fs::create_directories(d.path("sub"));
  ASSERT_TRUE(CreateHardLinkA(d.path("sub\\hard").c_str(), a.c_str(), nullptr));
  FsFileId idA, idB, other, fromFd, dir, nul;
  ASSERT_TRUE(fsFileIdOfPath(a.c_str(), idA));
  EXPECT_TRUE(idA.regular);
  for (const std::string& name : {d.path("sub\\..\\a"), fs::path(a).generic_string(), d.path("sub\\hard")}) {
    ASSERT_TRUE(fsFileIdOfPath(name.c_str(), other)) << name;
    EXPECT_TRUE(sameFile(other, idA)) << name;
    EXPECT_TRUE(other.regular) << name;
  }
  const int fd = _open(a.c_str(), _O_RDONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(fsFileIdOfFd(fd, fromFd));
  _close(fd);
  EXPECT_TRUE(sameFile(fromFd, idA));
  EXPECT_TRUE(fromFd.regular);

  // Same volume, another file: the index tells them apart.
  ASSERT_TRUE(fsFileIdOfPath(b.c_str(), idB));
  EXPECT_EQ(idB.volume, idA.volume);
  EXPECT_NE(idB.index, idA.index);

  // Directories are compared too (two new files in one directory).
  ASSERT_TRUE(fsFileIdOfPath(d.path().c_str(), dir));
  EXPECT_FALSE(dir.regular);
  ASSERT_TRUE(fsFileIdOfPath(d.path("sub\\..").c_str(), other));
  EXPECT_TRUE(sameFile(other, dir));

  // A device exists but is no regular file.
  ASSERT_TRUE(fsFileIdOfPath("nul", nul));
  EXPECT_FALSE(nul.regular);
  const int nulFd = _open("nul", _O_RDONLY | _O_BINARY);
  ASSERT_GE(nulFd, 0);
  EXPECT_TRUE(fsFileIdOfFd(nulFd, nul));
  EXPECT_FALSE(nul.regular);
  _close(nulFd);

  EXPECT_FALSE(fsFileIdOfPath(d.path("missing").c_str(), other));
  EXPECT_FALSE(fsFileIdOfPath("", other));
  EXPECT_FALSE(fsFileIdOfPath(nullptr, other));
  EXPECT_FALSE(fsFileIdOfFd(-1, other));
  EXPECT_FALSE(fsFileIdOfFd(fd, other));  // closed by now
}

// Where a write creates a file, split at '/', backslash and a drive's ':'.
// Other spellings of one name (letter case, trailing dots) are left to the
// identity check once the file exists.
TEST(WinFsFileEntryOfPath, DirectoryAndNameSplitAtEverySeparator) {
  WinDir d;
  fs::create_directories(d.path("sub"));
  FsFileId top, sub;
  ASSERT_TRUE(fsFileIdOfPath(d.path().c_str(), top));
  ASSERT_TRUE(fsFileIdOfPath(d.path("sub").c_str(), sub));
  const std::string drive = d.path().substr(0, 2);  // "c:" (or "Z:" under Wine)
  ASSERT_EQ(drive[1], ':');
  const struct {
    std::string path;
    const FsFileId* dir;
    const char* name;
  } cases[] = {
      {d.path("x"), &top, "x"},
      {d.path("sub\\x"), &sub, "x"},
      {fs::path(d.path("sub")).generic_string() + "/x", &sub, "x"},
      {d.path("sub\\..\\x"), &top, "x"},
      {d.path() + "\\x:stream", &top, "x:stream"},  // a stream of x
  };
  for (const auto& c : cases) {
    FsFileId got;
    CxStr1p name;
    ASSERT_TRUE(fsFileEntryOfPath(c.path.c_str(), got, name)) << c.path;
    EXPECT_TRUE(sameFile(got, *c.dir)) << c.path;
    EXPECT_STREQ(name.cstr(), c.name) << c.path;
  }
  // "c:\x" is in the root of the drive.
  FsFileId root, got;
  CxStr1p name;
  ASSERT_TRUE(fsFileIdOfPath((drive + "\\").c_str(), root));
  ASSERT_TRUE(fsFileEntryOfPath((drive + "\\x").c_str(), got, name));
  EXPECT_TRUE(sameFile(got, root));
  EXPECT_STREQ(name.cstr(), "x");
  for (const std::string& bad : {d.path("missing\\x"), d.path("sub\\"), std::string()})
    EXPECT_FALSE(fsFileEntryOfPath(bad.c_str(), got, name)) << bad;
}

TEST(WinFsCanWritePath, ExistingFileOrADirectoryToMakeItIn) {
  WinDir d;
  const std::string f = d.write("f", "x");
  fs::create_directories(d.path("sub"));
  for (const std::string& ok : {f, d.path("new"), d.path("sub\\new")})
    EXPECT_TRUE(fsCanWritePath(ok.c_str())) << ok;
  for (const std::string& bad : {d.path("sub"), d.path("missing\\new"), std::string()})
    EXPECT_FALSE(fsCanWritePath(bad.c_str())) << bad;
}

TEST(WinFsCanReadFd, DirectoriesAndWriteOnlyDescriptorsCannotBeRead) {
  WinDir d;
  const std::string f = d.write("f", "data");
  const int readOnly = _open(f.c_str(), _O_RDONLY | _O_BINARY);
  const int readWrite = _open(f.c_str(), _O_RDWR | _O_BINARY);
  const int writeOnly = _open(f.c_str(), _O_WRONLY | _O_BINARY);
  // The runtime refuses to open a directory; a descriptor can still be put on
  // a directory handle.
  EXPECT_EQ(_open(d.path().c_str(), _O_RDONLY | _O_BINARY), -1);
  HANDLE dirHandle = CreateFileA(d.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(dirHandle, INVALID_HANDLE_VALUE);
  const int directory = _open_osfhandle(reinterpret_cast<intptr_t>(dirHandle), _O_RDONLY);
  int p[2];
  ASSERT_EQ(_pipe(p, 64, _O_BINARY), 0);
  ASSERT_EQ(_write(p[1], "abc", 3), 3);
  const struct {
    const char* what;
    int fd;
    bool want;
  } cases[] = {
      {"read-only file", readOnly, true}, {"read-write file", readWrite, true},
      {"write-only file", writeOnly, false}, {"directory", directory, false},
      {"pipe read end", p[0], true}, {"pipe write end", p[1], false},
      {"no descriptor", -1, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.fd >= 0 || c.want == false) << c.what;
    EXPECT_EQ(fsCanReadFd(c.fd), c.want) << c.what;
  }
  char buf[4] = {};
  EXPECT_EQ(_read(p[0], buf, 3), 3);  // the check consumed nothing
  EXPECT_STREQ(buf, "abc");
  for (int fd : {readOnly, readWrite, writeOnly, directory, p[0], p[1]}) _close(fd);
}

// The runtime opens files without letting others delete them, so a file
// still open must be closed by the guard before it can go.
TEST(WinFsOutFileGuard, RemovesOnlyTheRecordedFileOpenOrClosed) {
  WinDir d;
  const std::string out = d.path("out");
  auto armOn = [&](const std::string& content) {
    d.write("out", content);
    const int fd = _open(out.c_str(), _O_WRONLY | _O_BINARY);
    EXPECT_TRUE(fsOutFileGuardArm(out.c_str(), fd));
    return fd;
  };
  for (const bool closeFirst : {true, false}) {
    const int fd = armOn("partial");
    if (closeFirst) _close(fd);
    EXPECT_TRUE(fsOutFileGuardRemove()) << closeFirst;
    EXPECT_FALSE(d.exists("out")) << closeFirst;
    EXPECT_EQ(_get_osfhandle(fd), -1) << closeFirst;  // closed by the guard if not before
    EXPECT_TRUE(fsOutFileGuardRemove());  // nothing recorded any more
  }

  _close(armOn("done"));
  fsOutFileGuardDisarm();
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_EQ(d.read("out"), "done");

  // Another file put under the name since is not the one to remove.
  _close(armOn("partial"));
  d.write("other", "someone else's");
  ASSERT_TRUE(MoveFileExA(d.path("other").c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_EQ(d.read("out"), "someone else's");

  EXPECT_FALSE(fsOutFileGuardArm(out.c_str(), -1));
  EXPECT_FALSE(fsOutFileGuardArm("", 0));
}

// A file of two names keeps both, emptied: removing the given name would
// leave the data under the other.
TEST(WinFsOutFileGuard, EmptiesAFileOfTwoNamesAndKeepsBoth) {
  WinDir d;
  const std::string out = d.write("out", "partial");
  ASSERT_TRUE(CreateHardLinkA(d.path("other").c_str(), out.c_str(), nullptr));
  const int fd = _open(out.c_str(), _O_WRONLY | _O_BINARY);
  ASSERT_TRUE(fsOutFileGuardArm(out.c_str(), fd));
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_TRUE(d.exists("out"));
  EXPECT_TRUE(d.exists("other"));
  EXPECT_EQ(d.read("out"), "");
  EXPECT_EQ(d.read("other"), "");
}

// A real Ctrl-C would end this test process; the handler's work is called
// directly with the events instead.
TEST(WinFsOutFileGuard, ConsoleEventsThatEndTheProcessRemoveTheFile) {
  WinDir d;
  const std::string out = d.path("out");
  for (const unsigned long event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    d.write("out", "partial");
    const int fd = _open(out.c_str(), _O_WRONLY | _O_BINARY);
    ASSERT_TRUE(fsOutFileGuardArm(out.c_str(), fd));
    outFileGuardOnCtrl_OnWin(0x7fff);  // no such event: nothing happens
    EXPECT_TRUE(d.exists("out")) << event;
    outFileGuardOnCtrl_OnWin(event);
    EXPECT_FALSE(d.exists("out")) << event;
    EXPECT_EQ(_get_osfhandle(fd), -1) << event;
  }
  d.write("out", "done");
  const int fd = _open(out.c_str(), _O_WRONLY | _O_BINARY);
  ASSERT_TRUE(fsOutFileGuardArm(out.c_str(), fd));
  fsOutFileGuardDisarm();
  outFileGuardOnCtrl_OnWin(CTRL_C_EVENT);
  _close(fd);
  EXPECT_EQ(d.read("out"), "done");
}

TEST(WinFsInitStdFdHold, OpenDescriptorsAreLeftAlone) {
  intptr_t before[3];
  for (int i = 0; i < 3; ++i) before[i] = _get_osfhandle(i);
  EXPECT_TRUE(fsInitStdFdHold());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(_get_osfhandle(i), before[i]) << i;
}

// Closed here with _close: a program started without a standard handle may
// find the number free or kept by the runtime without a handle; both are held.
TEST(WinFsInitStdFdHold, ClosedDescriptorIsHeldAndFailsLikeAClosedOne) {
  WinDir d;
  const std::string f = d.write("f", "data");
  for (int i = 0; i < 3; ++i) {
    fflush(nullptr);
    const int saved = _dup(i);
    ASSERT_GE(saved, 3);
    _close(i);
    // Nothing is reported until the descriptor is back: it may be the one
    // the report goes to.
    const bool held = fsInitStdFdHold();
    const int next = _open(f.c_str(), _O_RDONLY | _O_BINARY);
    char byte = 0;
    const int moved = i == 0 ? _read(i, &byte, 1) : _write(i, "x", 1);
    const int err = errno;
    _close(next);
    _dup2(saved, i);
    _close(saved);
    EXPECT_TRUE(held) << i;
    EXPECT_GT(next, 2) << i;
    EXPECT_EQ(moved, -1) << i;
    EXPECT_EQ(err, EBADF) << i;
  }
}

}  // namespace
