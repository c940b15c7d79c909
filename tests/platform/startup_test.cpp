/*
 * Tests the POSIX startup helpers: the executable search in PATH and then in a given directory,
 * the program's own path worked out from how it was started, the stored original working
 * directory, and the setup of the standard descriptors and streams. Files are made under a mkdtemp
 * tree with chosen modes and links. PathEnv and CwdGuard put back the process-wide PATH, working
 * directory and stored original directory. The exe-path cases fork, exec a probe program with a
 * chosen argv[0], working directory and PATH, and read the key=value lines it writes to a pipe.
 */
#include "platform/startup.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string realPathOf(const std::string& p) {
  // With a null buffer realpath allocates the result, which is freed here. A path that cannot be
  // resolved, such as a missing one, gives "".
  char* r = realpath(p.c_str(), nullptr);
  std::string s = r ? r : "";
  free(r);
  return s;
}

// A temporary directory (its real path, so getcwd results compare equal),
// removed with everything in it at the end.
class TempTree {
 public:
  TempTree() {
    std::string tmpl = (fs::temp_directory_path() / "quib_platform_XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure root_ stays empty, which every test asserts
    // against. The resolved path is stored so results from getcwd match even when the temp
    // directory is reached through a link.
    if (mkdtemp(tmpl.data()) != nullptr) root_ = realPathOf(tmpl);
  }
  ~TempTree() {
    std::error_code ec;
    // An empty root means mkdtemp failed, so there is nothing to remove.
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }
  // A plain text join, used both to make files and to spell the wanted results.
  std::string operator/(const std::string& rel) const { return root_ + "/" + rel; }

  void dir(const std::string& rel) const {
    std::error_code ec;
    fs::create_directories(*this / rel, ec);
  }
  void file(const std::string& rel, mode_t mode) const {
    // Only the mode matters to the search; chmod sets it exactly, whatever the umask is.
    std::ofstream(*this / rel) << "#!/bin/sh\n";
    chmod((*this / rel).c_str(), mode);
  }
  void link(const std::string& rel, const std::string& target) const {
    std::error_code ec;
    fs::create_symlink(target, *this / rel, ec);
  }

 private:
  std::string root_;
};

// Sets (or unsets, for null) PATH for one test and restores it afterwards.
class PathEnv {
 public:
  explicit PathEnv(const char* value) {
    // The old value is copied into old_ before setenv, which may invalidate the pointer that
    // getenv returned.
    const char* old = getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv("PATH", value, 1);
    else
      unsetenv("PATH");
  }
  ~PathEnv() {
    if (had_)
      setenv("PATH", old_.c_str(), 1);
    else
      unsetenv("PATH");
  }

 private:
  bool had_ = false;
  std::string old_;
};

std::string findExe(const std::string& name, const std::string& dir) {
  // An empty result means nothing was found.
  return fsFindExeInPathAndDir(CxStr1p(name.c_str()), CxStr1p(dir.c_str())).cstr();
}

TEST(FindExe, BareNameSearchesPathInOrderThenDir) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  for (const char* d : {"b1", "b2", "d", "a:b"}) t.dir(d);
  t.file("b1/y", 0755);
  t.file("d/y", 0755);
  t.file("d/z", 0755);
  t.file("b1/x", 0644);  // not executable: skipped
  t.file("b2/x", 0755);
  t.dir("b1/sub");       // a directory is no executable file
  t.file("b2/sub", 0755);
  t.file("a:b/w", 0755);
  // PATH is ":b1::b2:", with empty entries at the start, the middle and the end, and they must not
  // stop the search.
  const std::string path = ":" + (t / "b1") + "::" + (t / "b2") + ":";
  PathEnv env(path.c_str());

  EXPECT_EQ(findExe("y", t / "d"), t / "b1/y");  // first PATH dir wins over dir
  EXPECT_EQ(findExe("z", t / "d"), t / "d/z");   // dir is searched last
  // b1/x is 0644, so the search goes on to b2/x. In the same way the directory b1/sub gives way to
  // the file b2/sub.
  EXPECT_EQ(findExe("x", t / "d"), t / "b2/x");
  EXPECT_EQ(findExe("sub", t / "d"), t / "b2/sub");
  // The dir argument is taken whole, so the ':' in "a:b" does not split it the way PATH is split.
  EXPECT_EQ(findExe("w", t / "a:b"), t / "a:b/w");  // ':' inside dir does not split it
  EXPECT_EQ(findExe("none", t / "d"), "");
  EXPECT_EQ(findExe("", t / "d"), "");
  EXPECT_EQ(findExe("z", ""), "");
}

TEST(FindExe, EmptyPathEntriesAreNotTheWorkingDirectory) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  t.file("z", 0755);
  const std::string before = fs::current_path().string();
  // Inside the tree, an empty entry treated as the working directory would find z, so an empty
  // result shows it is not.
  ASSERT_EQ(chdir(t.root().c_str()), 0);
  {
    PathEnv env("::");
    EXPECT_EQ(findExe("z", ""), "");
    EXPECT_EQ(findExe("z", t.root()), t / "z");
  }
  {
    PathEnv env(nullptr);  // no PATH at all: only dir
    EXPECT_EQ(findExe("z", t.root()), t / "z");
  }
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(FindExe, OwnerExecuteBitOnARegularFileDecides) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  PathEnv env(t.root().c_str());
  // 0755 has the others-execute bit set, as every ordinary executable does.
  const struct {
    mode_t mode;
    bool found;
  } cases[] = {{0755, true}, {0700, true}, {0100, true}, {0754, true},
               {0644, false}, {0011, false}, {0655, false}, {0000, false}};
  int i = 0;
  for (const auto& c : cases) {
    std::string name = std::to_string(i++);
    t.file(name, c.mode);
    EXPECT_EQ(findExe(name, ""), c.found ? t / name : "") << std::oct << c.mode;
  }
}

TEST(FindExe, AbsoluteAndRelativeNamesWithADirectory) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  t.dir("b1/sub");
  t.dir("d/sub");
  t.file("b1/sub/v", 0755);
  t.file("b1/sub/u", 0755);
  t.file("d/sub/v", 0755);
  t.file("b1/plain", 0644);
  PathEnv env((t / "b1").c_str());

  EXPECT_EQ(findExe(t / "b1/sub/v", t / "d"), t / "b1/sub/v");
  EXPECT_EQ(findExe(t / "b1/plain", t / "d"), "");
  EXPECT_EQ(findExe(t / "b1/none", t / "d"), "");
  // A name with a directory comes from dir only, never from PATH.
  EXPECT_EQ(findExe("sub/v", t / "d"), t / "d/sub/v");
  EXPECT_EQ(findExe("./sub/v", t / "d"), t / "d/sub/v");
  EXPECT_EQ(findExe("sub/u", t / "d"), "");
  // The result is the joined name, not the resolved one.
  t.link("d/ln", t / "b1/sub/v");
  // The link is followed to check the target, but the joined name is returned, not the link's
  // target.
  EXPECT_EQ(findExe("ln", t / "d"), t / "d/ln");
}

TEST(FindExe, LinkCyclesFailInsteadOfLooping) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  t.dir("b1");
  t.dir("d");
  t.link("b1/loop", t / "b1/loop2");
  t.link("b1/loop2", t / "b1/loop");
  // b1/self is a relative link to its own name; loop and loop2 point at each other.
  t.link("b1/self", "self");
  t.link("b1/cyc", t / "b1/cyc");
  t.file("d/loop", 0755);
  PathEnv env((t / "b1").c_str());

  EXPECT_EQ(findExe("loop", t / "d"), t / "d/loop");  // the cycle is skipped, the search goes on
  EXPECT_EQ(findExe("self", t / "d"), "");
  EXPECT_EQ(findExe(t / "b1/cyc/x", t / "d"), "");  // a cycle in a directory component
}

TEST(FindExe, NameWithHiddenZeroByteIsRejected) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  t.file("z", 0755);
  PathEnv env(t.root().c_str());
  CxStr1p name("zjunk");
  // The CxStr1p still holds "zjunk" but now has a zero byte after "z"; the test expects the name
  // refused, not matched with the existing z.
  name.data[1] = 0;  // the system would see "z"
  EXPECT_STREQ(fsFindExeInPathAndDir(name, CxStr1p("")).cstr(), "");
}

TEST(ExePath, OfThisTestBinary) {
  // The getters below read what this call stores, so it runs first. The real path is compared with
  // /proc/self/exe, and dir + name must rebuild path exactly.
  EXPECT_TRUE(fsInitExePath());
  const std::string self = realPathOf("/proc/self/exe");
  const std::string path = fsExePath().cstr();
  const std::string dir = fsExeDir().cstr();
  const std::string name = fsExeName().cstr();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(realPathOf(path), self);
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(name, fs::path(self).filename().string());
  EXPECT_EQ(dir + name, path);

  CxStr1p out;
  EXPECT_TRUE(fsExePathSet(out));
  EXPECT_TRUE(fsExeDirSet(out));
  EXPECT_TRUE(fsExeNameSet(out));
}

struct ProbeResult {
  // Stays -1 when pipe or fork fails, which then fails the exit check of the caller.
  int status = -1;
  std::map<std::string, std::string> kv;
};

// Starts the probe program as `exec` with the given argv[0], working directory
// and PATH (null: unset), and collects its key=value lines.
ProbeResult runProbe(const std::string& exec, const std::string& argv0, const std::string& cwd, const char* path) {
  ProbeResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout goes to the pipe; both original ends are closed after the dup so the
    // parent alone holds the read end.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    // Exit 126 for a failed chdir and 127 for a failed exec tell the two apart in the status.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (path)
      setenv("PATH", path, 1);
    else
      unsetenv("PATH");
    // The probe is always the file run, but it sees the argv[0] chosen for the case.
    char* argv[] = {const_cast<char*>(argv0.c_str()), nullptr};
    execv(exec.c_str(), argv);
    _exit(127);
  }
  // Closing the write end here lets read return 0 once the child exits.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  // A read cut short by a signal is retried; the loop ends at EOF or any other error.
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  // After a failed fork the read above still ends at once, since no child holds the write end.
  if (pid < 0) return r;
  waitpid(pid, &r.status, 0);
  // Lines are split at '\n' and a last line without one is kept; the key is the text before the
  // first '=', and lines without '=' are skipped.
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    std::string line = out.substr(pos, nl - pos);
    size_t eq = line.find('=');
    if (eq != std::string::npos) r.kv[line.substr(0, eq)] = line.substr(eq + 1);
    pos = nl + 1;
  }
  return r;
}

TEST(ExePath, FromTheWayTheProcessWasStarted) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  const std::string probe = realPathOf(QUIB_EXE_PROBE);
  ASSERT_FALSE(probe.empty());
  for (const char* d : {"b1", "b2", "work", "none"}) t.dir(d);
  // Every link points at the probe, so whichever one the search picks still runs it. b1/nx is a
  // plain 0644 file that the search must skip.
  for (const char* l : {"b1/qq", "b2/qq", "work/qq", "b2/nx", "b1/tool.EXE"}) t.link(l, probe);
  t.file("b1/nx", 0644);
  const std::string b1 = t / "b1", b2 = t / "b2", work = t / "work";
  const std::string both = ":" + b1 + "::" + b2;
  const std::string b1b2 = b1 + ":" + b2;
  const std::string probeName = fs::path(probe).filename().string();

  const struct {
    const char* what;
    std::string argv0, cwd, path, want, wantName;
    bool unsetPath;
  } cases[] = {
      {"bare name: first PATH dir", "qq", work, both, t / "b1/qq", "qq", false},
      {"bare name: working dir last", "qq", work, t / "none", t / "work/qq", "qq", false},
      {"bare name without PATH", "qq", work, "", t / "work/qq", "qq", true},
      {"non-executable file skipped", "nx", work, b1b2, t / "b2/nx", "nx", false},
      {"dot-slash name from the working dir", "./work/qq", t.root(), b1, t / "work/qq", "qq", false},
      {"relative name from the working dir", "work/qq", t.root(), b1, t / "work/qq", "qq", false},
      {"name ending in .EXE", "tool.EXE", work, b1, t / "b1/tool.EXE", "tool", false},
      {"absolute name", probe, work, t / "none", probe, probeName, false},
      {"name of another program", "sh", work, "/bin:/usr/bin", probe, probeName, false},
      {"name found nowhere", "nosuch", work, b1, probe, probeName, false},
      {"empty name", "", work, b1, probe, probeName, false},
  };
  for (const auto& c : cases) {
    ProbeResult r = runProbe(probe, c.argv0, c.cwd, c.unsetPath ? nullptr : c.path.c_str());
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << c.what << " status " << r.status;
    EXPECT_EQ(r.kv["steps"], "111111") << c.what;
    EXPECT_EQ(r.kv["cwd"], c.cwd) << c.what;
    EXPECT_EQ(r.kv["path"], c.want) << c.what;
    // The directory is the parent of the wanted path, with one trailing '/'.
    EXPECT_EQ(r.kv["dir"], fs::path(c.want).parent_path().string() + "/") << c.what;
    EXPECT_EQ(r.kv["name"], c.wantName) << c.what;
  }
}

// Restores the working directory and the stored original one.
class CwdGuard {
 public:
  // Both values are read before the test changes them. The destructor passes the stored one back
  // to fsInitOrigCwd, which replaces what the test set.
  CwdGuard() : cwd_(fs::current_path().string()), orig_(fsOrigCwd().cstr()) {}
  ~CwdGuard() {
    if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
    fsInitOrigCwd(orig_.c_str());
  }

 private:
  std::string cwd_, orig_;
};

TEST(OrigCwd, DeepDirectoryIsKept) {
  TempTree t;
  ASSERT_FALSE(t.root().empty());
  CwdGuard guard;
  std::string rel = "d";
  // Thirty 33-byte levels make a path of over 900 bytes.
  for (int i = 0; i < 30; ++i) rel += "/level_abcdefghijklmnopqrstuvwxyz";
  t.dir(rel);
  const std::string deep = t / rel;
  ASSERT_GT(deep.size(), 900u);
  ASSERT_EQ(chdir(deep.c_str()), 0);

  // A null argument takes the current working directory.
  EXPECT_TRUE(fsInitOrigCwd(nullptr));
  EXPECT_EQ(std::string(fsOrigCwd().cstr()), deep);
  CxStr1p now;
  EXPECT_TRUE(fsCwdSet(now));
  EXPECT_EQ(std::string(now.cstr()), deep);

  // Leaving the directory does not change the original one.
  ASSERT_EQ(chdir(t.root().c_str()), 0);
  // The stored original stays put after chdir, while fsCwd follows the new directory.
  EXPECT_EQ(std::string(fsOrigCwd().cstr()), deep);
  EXPECT_EQ(std::string(fsCwd().cstr()), t.root());
}

TEST(OrigCwd, TextLimitIsThePathLimit) {
  CwdGuard guard;
  // PATH_MAX - 1 bytes fit with room for the terminating zero.
  const std::string longest(PATH_MAX - 1, 'a');
  EXPECT_TRUE(fsInitOrigCwd(longest.c_str()));
  EXPECT_EQ(std::string(fsOrigCwd().cstr()), longest);

  // One byte more is stored as empty, and stays so: no second computation.
  const std::string tooLong(PATH_MAX, 'b');
  EXPECT_FALSE(fsInitOrigCwd(tooLong.c_str()));
  CxStr1p out("x");
  // After the failed init, the Set call returns false and empties its output rather than leaving
  // "x".
  EXPECT_FALSE(fsOrigCwdSet(out));
  EXPECT_STREQ(out.cstr(), "");

  EXPECT_FALSE(fsInitOrigCwd(""));
  // Here a backslash is kept as an ordinary byte.
  EXPECT_TRUE(fsInitOrigCwd("/a\\b"));  // a backslash is a file-name byte here
  EXPECT_STREQ(fsOrigCwd().cstr(), "/a\\b");
}

bool sameFile(int a, int b) {
  struct stat sa, sb;
  // Two descriptors are the same file when fstat gives the same device and inode.
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TEST(StdStreams, DescriptorsSavedOnceAboveTwo) {
  // The saved copies must be above 2, refer to the same files as 0 to 2, and be close-on-exec. A
  // second call keeps the same numbers, and indexes outside 0 to 2 give -1.
  EXPECT_TRUE(fsInitStdFdSave());
  int saved[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = fsStdFdSaved(i);
    EXPECT_GT(saved[i], 2) << i;
    EXPECT_TRUE(sameFile(saved[i], i)) << i;
    EXPECT_NE(fcntl(saved[i], F_GETFD) & FD_CLOEXEC, 0) << i;
  }
  EXPECT_TRUE(fsInitStdFdSave());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fsStdFdSaved(i), saved[i]) << i;
  EXPECT_EQ(fsStdFdSaved(3), -1);
  EXPECT_EQ(fsStdFdSaved(-1), -1);
}

TEST(StdStreams, BinaryAndLineBuffered) {
  EXPECT_TRUE(fsInitStd012Binary());
  EXPECT_TRUE(fsInitStd12BufferedLine());
  for (FILE* f : {stdout, stderr}) {
    // __flbf and __fbufsize come from glibc's stdio_ext.h; they report line buffering and a
    // 512-byte buffer.
    EXPECT_NE(__flbf(f), 0);
    EXPECT_EQ(__fbufsize(f), 512u);
  }
}

TEST(StdStreams, BrokenPipeGivesAnErrorInsteadOfASignal) {
  EXPECT_TRUE(fsInitSigPipeIgnore());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  errno = 0;
  // With SIGPIPE ignored, a write to a pipe with no reader returns -1 with EPIPE.
  EXPECT_EQ(write(fds[1], "x", 1), -1);  // without the ignore this process would end here
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
}

}  // namespace
