// File identity, the readability check and the output file guard (POSIX:
// the cases build their files with POSIX calls).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/cleanup.h"
#include "tests/support/run_program.h"

namespace {

// True when stat succeeds; stat follows symbolic links, so a link whose target is gone counts as
// missing.
bool exists(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}

// An identity is the pair volume and index. A plain path, a path through "..", a hard link in
// another directory and an open descriptor of one file must give equal pairs. A second file on the
// same device differs in index only.
TEST(FsFileId, SameFileByEveryNameOthersDiffer) {
  testsupport::TempDir dir;
  ASSERT_TRUE(dir.write("a", "x"));
  ASSERT_TRUE(dir.write("b", "x"));
  // The hard link sits in a subdirectory, so "sub/../a" and "sub/hard" reach the file by two
  // different routes.
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(link(dir.file("a").c_str(), dir.file("sub/hard").c_str()), 0);
  FsFileId a, viaPath, viaLink, b, fromFd, devNull;
  ASSERT_TRUE(fsFileIdOfPath(dir.file("a").c_str(), a));
  ASSERT_TRUE(fsFileIdOfPath(dir.file("sub/../a").c_str(), viaPath));
  ASSERT_TRUE(fsFileIdOfPath(dir.file("sub/hard").c_str(), viaLink));
  ASSERT_TRUE(fsFileIdOfPath(dir.file("b").c_str(), b));
  const int fd = open(dir.file("a").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(fsFileIdOfFd(fd, fromFd));
  close(fd);
  EXPECT_TRUE(a.regular);
  for (const FsFileId* same : {&viaPath, &viaLink, &fromFd}) {
    EXPECT_EQ(same->volume, a.volume);
    EXPECT_EQ(same->index, a.index);
  }
  // Same device, another file: the index tells them apart.
  EXPECT_EQ(b.volume, a.volume);
  EXPECT_NE(b.index, a.index);
  // /dev/null has an identity but is not a regular file.
  ASSERT_TRUE(fsFileIdOfPath("/dev/null", devNull));
  EXPECT_FALSE(devNull.regular);
  // The failing calls reuse b as output; its earlier values are already checked.
  EXPECT_FALSE(fsFileIdOfPath(dir.file("missing").c_str(), b));
  EXPECT_FALSE(fsFileIdOfPath("", b));
  EXPECT_FALSE(fsFileIdOfFd(-1, b));
}

// Where a write creates a file: the directory's identity and the name in it,
// split at '/' only, with links to no file yet followed.
TEST(FsFileEntryOfPath, DirectoryAndNameOfTheFileAWriteCreates) {
  testsupport::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  // Link targets are resolved from the link's own directory, so "sub/new" means dir/sub/new, which
  // does not exist yet.
  ASSERT_EQ(symlink("sub/new", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(symlink("dangling", dir.file("chain").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("sub/abs").c_str(), dir.file("absolute").c_str()), 0);
  FsFileId top, sub;
  ASSERT_TRUE(fsFileIdOfPath(dir.path().c_str(), top));
  ASSERT_TRUE(fsFileIdOfPath(dir.file("sub").c_str(), sub));
  // Backslash and colon are ordinary name bytes. Each link, whether dangling, chained twice or
  // absolute, is followed to the directory its final target would sit in.
  const struct {
    std::string path;
    const FsFileId* dir;
    const char* name;
  } cases[] = {
      {dir.file("x"), &top, "x"},
      {dir.file("sub/../x"), &top, "x"},
      {dir.file("a\\b"), &top, "a\\b"},
      {dir.file("res:1"), &top, "res:1"},
      {dir.file("dangling"), &sub, "new"},
      {dir.file("chain"), &sub, "new"},
      {dir.file("absolute"), &sub, "abs"},
  };
  for (const auto& c : cases) {
    FsFileId got;
    CxStr1p name;
    ASSERT_TRUE(fsFileEntryOfPath(c.path.c_str(), got, name)) << c.path;
    EXPECT_EQ(got.volume, c.dir->volume) << c.path;
    EXPECT_EQ(got.index, c.dir->index) << c.path;
    EXPECT_STREQ(name.cstr(), c.name) << c.path;
  }
  FsFileId got;
  CxStr1p name;
  // A missing parent, a trailing '/' that leaves no file name, and an empty path all give no
  // entry.
  for (const std::string& bad : {dir.file("missing/x"), dir.file("sub/"), std::string()})
    EXPECT_FALSE(fsFileEntryOfPath(bad.c_str(), got, name)) << bad;
}

// A path is writable when it is an existing file or a new name in an existing directory, also when
// reached through a dangling link. A directory, a missing parent or a link into a missing
// directory is rejected.
TEST(FsCanWritePath, ExistingFileOrADirectoryToMakeItIn) {
  testsupport::TempDir dir;
  ASSERT_TRUE(dir.write("f", "x"));
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub/new", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(symlink("nowhere/new", dir.file("broken").c_str()), 0);
  for (const std::string& ok : {dir.file("f"), dir.file("new"), dir.file("sub/new"), dir.file("dangling")})
    EXPECT_TRUE(fsCanWritePath(ok.c_str())) << ok;
  for (const std::string& bad : {dir.file("sub"), dir.file("missing/new"), dir.file("broken"), std::string()})
    EXPECT_FALSE(fsCanWritePath(bad.c_str())) << bad;
}

TEST(FsCanReadFd, DirectoriesAndWriteOnlyDescriptorsCannotBeRead) {
  testsupport::TempDir dir;
  ASSERT_TRUE(dir.write("f", "data"));
  const int file = open(dir.file("f").c_str(), O_RDONLY);
  const int writeOnly = open(dir.file("f").c_str(), O_WRONLY);
  const int directory = open(dir.path().c_str(), O_RDONLY);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // The pipe holds three bytes before the check, so the read below shows whether the check took
  // any of them.
  ASSERT_EQ(write(p[1], "abc", 3), 3);
  EXPECT_TRUE(fsCanReadFd(file));
  EXPECT_FALSE(fsCanReadFd(writeOnly));
  EXPECT_FALSE(fsCanReadFd(directory));
  EXPECT_FALSE(fsCanReadFd(-1));
  EXPECT_TRUE(fsCanReadFd(p[0]));
  char buf[4] = {};
  EXPECT_EQ(read(p[0], buf, 3), 3);  // the check consumed nothing
  EXPECT_STREQ(buf, "abc");
  for (int fd : {file, writeOnly, directory, p[0], p[1]}) close(fd);
}

// Remove deletes only the file recorded at arm time and clears the record, so a second remove has
// nothing to do and still succeeds. Disarm clears the record and keeps the file.
TEST(FsOutFileGuard, RemovesOnlyTheRecordedFile) {
  testsupport::TempDir dir;
  const std::string out = dir.file("out");
  auto armOn = [&](const std::string& content) {
    EXPECT_TRUE(dir.write("out", content));
    const int fd = open(out.c_str(), O_WRONLY);
    EXPECT_TRUE(fsOutFileGuardArm(out.c_str(), fd));
    // The descriptor is closed right after arming, so remove works from what arm recorded, not
    // from the open descriptor.
    close(fd);
  };
  armOn("partial");
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_FALSE(exists(out));
  EXPECT_TRUE(fsOutFileGuardRemove());  // nothing recorded any more

  armOn("done");
  fsOutFileGuardDisarm();
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_EQ(dir.read("out"), "done");

  // Another file put under the name since is not the one to remove.
  armOn("partial");
  ASSERT_TRUE(dir.write("other", "someone else's"));
  // rename puts a different file under the recorded name; remove leaves it in place.
  ASSERT_EQ(std::rename(dir.file("other").c_str(), out.c_str()), 0);
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_EQ(dir.read("out"), "someone else's");

  // Arming fails for an invalid descriptor or an empty path.
  EXPECT_FALSE(fsOutFileGuardArm(out.c_str(), -1));
  EXPECT_FALSE(fsOutFileGuardArm("", 0));
}

// Through links: no name keeps the data, and the user's links stay links.
TEST(FsOutFileGuard, EmptiesTheFileBehindLinksAndKeepsTheLinks) {
  // When the file has a second hard link, remove empties it instead of deleting it, since deleting
  // one name would leave the data under the other.
  testsupport::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  ASSERT_TRUE(dir.write("real/target", "partial"));
  ASSERT_EQ(symlink("real/target", dir.file("sym").c_str()), 0);
  ASSERT_EQ(link(dir.file("real/target").c_str(), dir.file("hard").c_str()), 0);
  auto arm = [&](const std::string& name) {
    const int fd = open(dir.file(name).c_str(), O_WRONLY);
    EXPECT_TRUE(fsOutFileGuardArm(dir.file(name).c_str(), fd));
    close(fd);
  };
  // Two names: both stay, both empty.
  arm("sym");
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_EQ(dir.read("real/target"), "");
  EXPECT_EQ(dir.read("hard"), "");
  // One name, reached through a symbolic link: the file goes, the link stays.
  ASSERT_EQ(unlink(dir.file("hard").c_str()), 0);
  ASSERT_TRUE(dir.write("real/target", "partial"));
  arm("sym");
  EXPECT_TRUE(fsOutFileGuardRemove());
  EXPECT_FALSE(exists(dir.file("real/target")));
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("sym").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
