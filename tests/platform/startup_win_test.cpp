// Windows rules of the start-up services: the program word of the command
// line, the executable search with ".exe", links and file identity.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/strutil.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/startup.h"
#include "platform/win/file_id_win.h"
#include "platform/win/startup_win.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory under the temporary directory, removed at the end. Paths
// are handed out as the system writes them (backslashes, drive letter).
class TempTree {
 public:
  TempTree() {
    static int n = 0;
    root_ = fs::temp_directory_path() / ("quib_win_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++n));
    fs::create_directories(root_);
  }
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string operator/(const std::string& rel) const { return (root_ / rel).make_preferred().string(); }
  std::string file(const std::string& rel) const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(*this / rel, std::ios::binary) << "MZ";
    return *this / rel;
  }

 private:
  fs::path root_;
};

class PathEnv {
 public:
  explicit PathEnv(const std::string& value) {
    const char* old = getenv("PATH");
    old_ = old ? old : "";
    _putenv_s("PATH", value.c_str());
  }
  ~PathEnv() { _putenv_s("PATH", old_.c_str()); }

 private:
  std::string old_;
};

std::string slashed(std::string p) {
  CxStr1p s(p.c_str());
  pathToSlashSet(s);
  return s.cstr();
}

std::string find(const std::string& name, const std::string& dir) {
  return fsFindExeInPathAndDir(CxStr1p(name.c_str()), CxStr1p(dir.c_str())).cstr();
}

TEST(WinCommandLine, ProgramWordIsCutAndSlashConverted) {
  const struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"\"C:\\Tools\\quib.exe\" -a -i x", "C:/Tools/quib.exe"},  // the quote keeps the drive letter
      {"C:\\Tools\\quib.exe -a", "c:/Tools/quib.exe"},
      {"\"C:\\Program Files\\quib.exe\"", "C:/Program Files/quib.exe"},
      {"'d:\\a b\\quib' -V", "d:/a b/quib"},
      {"quib -V", "quib"},
      {"quib", "quib"},
      {"\"C:\\no end -V", "\"C:/no end -V"},  // not closed: the whole line
      {"", ""},
  };
  for (const auto& c : cases) {
    CxStr1p word;
    exeWordFromCmdLineSet_OnWin(word, c.line);
    EXPECT_STREQ(word.cstr(), c.want) << c.line;
  }
}

TEST(WinCommandLine, QuotedToolsPathGivesPathDirectoryAndName) {
  CxStr1p path;
  exeWordFromCmdLineSet_OnWin(path, "\"C:\\Tools\\quib.exe\" -h");
  CxStr1p dir(path), name(path);
  pathDirPartSet(dir);
  pathFilePartSet(name);
  pathDelExtIcase(name, CxStr1p("exe"));
  EXPECT_STREQ(path.cstr(), "C:/Tools/quib.exe");
  EXPECT_STREQ(dir.cstr(), "C:/Tools/");
  EXPECT_STREQ(name.cstr(), "quib");
}

TEST(WinFindExe, BareNameSearchesPathInOrderThenTheDirectory) {
  TempTree t;
  const std::string a = t.file("a\\quib.exe"), b = t.file("b\\quib.exe"), cwd = t.file("cwd\\quib.exe");
  const std::string cwdDir = slashed(t / "cwd");
  {
    PathEnv env(t / "none" + ";;" + t / "b" + ";" + t / "a");
    // Joined with '/', the "PATH" part written as it is there; the directory
    // is searched last even though it holds the program too.
    EXPECT_EQ(find("quib", cwdDir), t / "b" + "/quib.exe");
    EXPECT_EQ(find("quib.exe", cwdDir), t / "b" + "/quib.exe");
    EXPECT_EQ(find("quib.EXE", cwdDir), t / "b" + "/quib.EXE");  // no second extension
  }
  {
    PathEnv env(t / "none");
    EXPECT_EQ(find("quib", cwdDir), cwdDir + "/quib.exe");
    EXPECT_EQ(find("other", cwdDir), "");
    EXPECT_EQ(find("", cwdDir), "");
  }
}

TEST(WinFindExe, AbsoluteNameIsTakenAsWrittenWhenItIsAProgram) {
  TempTree t;
  const std::string exe = t.file("Tools\\quib.exe");
  t.file("Tools\\notes.txt");
  PathEnv env(t / "none");
  EXPECT_EQ(find(exe, ""), exe);
  EXPECT_EQ(find(t / "Tools\\quib", ""), t / "Tools\\quib.exe");
  EXPECT_EQ(find(slashed(exe), ""), slashed(exe));
  EXPECT_EQ(find(t / "Tools\\notes.txt", ""), "");  // becomes notes.txt.exe: no such file
  EXPECT_EQ(find(t / "Tools", ""), "");             // a directory is no program
}

TEST(WinStartup, OwnExecutablePathDirectoryAndName) {
  char module[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, module, sizeof module), 0u);
  ASSERT_TRUE(fsInitExePath());
  CxStr1p path = fsExePath();
  // The test runner starts the program by its full name.
  EXPECT_TRUE(strIsEqIcase(path, CxStr1p(slashed(module).c_str()))) << path.cstr() << " vs " << module;
  EXPECT_STREQ(fsExeName().cstr(), "platform_tests");
  CxStr1p dir = fsExeDir();
  EXPECT_TRUE(pathIsAbsolute(dir));
  EXPECT_EQ(dir.data[dir.len() - 1], '/');
}

// Starts program with the given command line in cwd (PATH as now) and
// returns the "key=value" lines the start-up probe prints.
std::map<std::string, std::string> runProbe(const std::string& program, std::string cmdLine, const std::string& cwd) {
  std::map<std::string, std::string> out;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return out;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessA(program.c_str(), cmdLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      cwd.c_str(), &si, &pi);
  CloseHandle(writeEnd);
  std::string text;
  char buf[4096];
  DWORD got = 0;
  while (started && ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  CloseHandle(readEnd);
  if (!started) return out;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

TEST(WinStartupProcess, QuotedFullNameAndBareNameThroughPath) {
  TempTree t;
  fs::create_directories(t / "Tools");
  fs::create_directories(t / "cwd");
  fs::copy_file(QUIB_EXE_PROBE, t / "Tools\\quib.exe");
  fs::copy_file(QUIB_EXE_PROBE, t / "cwd\\quib.exe");
  const std::string tools = t / "Tools\\quib.exe";

  // Quoted: taken as written, drive letter included; cwd is slash converted.
  std::map<std::string, std::string> r = runProbe(tools, "\"" + tools + "\" -h", t / "cwd");
  ASSERT_EQ(r["steps"], "111111");
  EXPECT_EQ(r["path"], slashed("\"" + tools).substr(1));
  EXPECT_EQ(r["dir"], slashed("\"" + t / "Tools\\").substr(1));
  EXPECT_EQ(r["name"], "quib");
  EXPECT_EQ(r["cwd"], slashed(t / "cwd"));

  // A bare name: the first "PATH" directory that holds it, even though the
  // working directory holds one too (the program started is that one).
  {
    PathEnv env(t / "none" + ";" + t / "Tools");
    r = runProbe(tools, "quib -h", t / "cwd");
  }
  EXPECT_EQ(r["path"], t / "Tools" + "/quib.exe");
  EXPECT_EQ(r["name"], "quib");

  // The program found first is not the one running: the system's own name of
  // the running file is taken instead.
  {
    PathEnv env(t / "Tools");
    r = runProbe(t / "cwd\\quib.exe", "quib -h", t / "cwd");
  }
  EXPECT_EQ(r["path"], slashed(t / "cwd\\quib.exe"));
}

TEST(WinRealPath, RelativePathsBecomeAbsoluteAndMissingFilesFail) {
  TempTree t;
  const std::string f = t.file("d\\f.bin");
  CxStr1p out;
  ASSERT_TRUE(realPath_OnWin(out, CxStr1p(f.c_str())));
  EXPECT_EQ(std::string(out.cstr()), slashed(f));
  EXPECT_TRUE(realPath_OnWin(out, CxStr1p((t / "d\\..\\d\\.\\f.bin").c_str())));
  EXPECT_EQ(std::string(out.cstr()), slashed(f));
  EXPECT_FALSE(realPath_OnWin(out, CxStr1p((t / "d\\missing").c_str())));
  EXPECT_STREQ(out.cstr(), "");
  EXPECT_FALSE(realPath_OnWin(out, CxStr1p("")));
  EXPECT_FALSE(realPath_OnWin(out, CxStr1p((t / std::string(300, 'x')).c_str())));  // beyond 259 bytes

  CxStr1p cwd;
  ASSERT_TRUE(fsCwdSet(cwd));
  ASSERT_TRUE(realPath_OnWin(out, CxStr1p(".")));
  EXPECT_TRUE(pathIsAbsolute(out));
}

TEST(WinRealPath, SymbolicLinksInEveryComponentAndCyclesEnd) {
  TempTree t;
  const std::string f = t.file("real\\f.exe");
  std::error_code ec;
  fs::create_directory_symlink(t / "real", t / "dirlink", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  fs::create_symlink(t / "real\\f.exe", t / "filelink.exe", ec);
  ASSERT_FALSE(ec) << ec.message();
  fs::create_symlink(t / "loop1", t / "loop2", ec);
  fs::create_symlink(t / "loop2", t / "loop1", ec);

  CxStr1p out;
  ASSERT_TRUE(realPath_OnWin(out, CxStr1p((t / "dirlink\\f.exe").c_str())));
  EXPECT_EQ(std::string(out.cstr()), slashed(f));
  ASSERT_TRUE(realPath_OnWin(out, CxStr1p((t / "filelink.exe").c_str())));
  EXPECT_EQ(std::string(out.cstr()), slashed(f));
  EXPECT_FALSE(realPath_OnWin(out, CxStr1p((t / "loop1").c_str())));
  PathEnv env(t / "dirlink");
  EXPECT_EQ(find("f", ""), t / "dirlink" + "/f.exe");  // the hit as joined, not resolved
}

}  // namespace
