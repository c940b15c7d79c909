// Names beyond the ANSI code page on Windows: kept as UTF-8 inside, they reach
// the system through its wide calls, so each name opens, identifies, guards
// and resolves its own file, never the look-alike the code page would make of
// it ("a.txt" for an a with a macron). Bytes that are no UTF-8 open nothing.
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "core/fileio.h"
#include "platform/cleanup.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/startup.h"
#include "platform/win/startup_win.h"

namespace fs = std::filesystem;

namespace {

std::string utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// A fresh directory named by wide names, removed at the end.
class WideDir {
public:
  WideDir() {
    static int n = 0;
    root_ = fs::temp_directory_path() /
            (L"quib_names_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++n));
    fs::create_directories(root_);
  }
  ~WideDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path path(const std::wstring& rel = L"") const { return rel.empty() ? root_ : root_ / rel; }
  std::string u8(const std::wstring& rel = L"") const { return utf8Of(path(rel)); }
  void write(const std::wstring& rel, const std::string& content) const {
    std::ofstream(path(rel), std::ios::binary) << content;
  }
  std::string read(const std::wstring& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::wstring& rel) const { return fs::exists(path(rel)); }

private:
  fs::path root_;
};

struct NameCase {
  const wchar_t* name;
  const char* utf8;
  const wchar_t* lookAlike;  // what the ANSI code page made of it, when a legal name
};

const NameCase kNames[] = {
    {L"\u00e9.bin", "\xC3\xA9.bin", L"e.bin"},  // in the code page, but not as UTF-8 bytes
    {L"\u0101.txt", "\xC4\x81.txt", L"a.txt"},
    {L"\uff43.txt", "\xEF\xBD\x83.txt", L"c.txt"},
    {L"\u65e5\u672c.bin", "\xE6\x97\xA5\xE6\x9C\xAC.bin", nullptr},  // became "??.bin"
};

TEST(WinNames, EachNameReachesItsOwnFileOnly) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.utf8);
    WideDir d;
    if (c.lookAlike) d.write(c.lookAlike, "look-alike");
    const CxStr1p path((d.u8() + "/" + c.utf8).c_str());

    ASSERT_TRUE(strFileSaveFd(path, CxStr1p("saved"), nullptr));
    EXPECT_EQ(d.read(c.name), "saved");
    CxStr1p loaded;
    ASSERT_TRUE(strFileLoadFd(path, loaded, nullptr, 0));
    EXPECT_STREQ(loaded.cstr(), "saved");
    FILE* fp = fsOpen(path.cstr(), "r");
    ASSERT_NE(fp, nullptr);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, 5, fp), 5u);
    EXPECT_STREQ(buf, "saved");
    fsClose(fp);

    FsFileId id, other;
    ASSERT_TRUE(fsFileIdOfPath(path.cstr(), id));
    if (c.lookAlike) {
      ASSERT_TRUE(fsFileIdOfPath(d.u8(c.lookAlike).c_str(), other));
      EXPECT_FALSE(id.volume == other.volume && id.index == other.index);
    }
    CxStr1p real;
    ASSERT_TRUE(realPath_OnWin(real, path));
    const std::string r = real.cstr();
    EXPECT_EQ(r.substr(r.size() - strlen(c.utf8) - 1), std::string("/") + c.utf8);

    // The output guard removes the file by the same name, and nothing else.
    const int fd = fdOpen(path.cstr(), "w");
    ASSERT_GE(fd, 3);
    ASSERT_TRUE(fsOutFileGuardArm(path.cstr(), fd));
    EXPECT_TRUE(fsOutFileGuardRemove());
    EXPECT_FALSE(d.exists(c.name));
    if (c.lookAlike) {
      EXPECT_EQ(d.read(c.lookAlike), "look-alike");
    }
  }
}

// A Latin-1 byte (from an argument file written in another encoding) is no
// UTF-8: the name is refused, not read in the code page, where it would be
// the existing e with an acute accent.
TEST(WinNames, BytesThatAreNoUtf8OpenNothing) {
  WideDir d;
  d.write(L"\u00e9.bin", "keep");
  const std::string bad = d.u8() + "/\xE9.bin";
  EXPECT_EQ(fdOpen(bad.c_str(), "r"), -1);
  EXPECT_EQ(fdOpen(bad.c_str(), "w"), -1);
  EXPECT_EQ(fsOpen(bad.c_str(), "w"), nullptr);
  CxStr1p loaded;
  EXPECT_FALSE(strFileLoadFd(CxStr1p(bad.c_str()), loaded, nullptr, 0));
  FsFileId id;
  EXPECT_FALSE(fsFileIdOfPath(bad.c_str(), id));
  EXPECT_EQ(d.read(L"\u00e9.bin"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST(WinNames, MainArgumentsBecomeUtf8Exactly) {
  const wchar_t lone[] = {0xD800, L'x', 0};
  const wchar_t* wargv[] = {L"quib", L"-o", L"\u0101.txt", L"\u65e5\u672c.bin", L"\U0001F600",
                            lone,    L""};
  const char* want[] = {
      "quib",          "-o", "\xC4\x81.txt", "\xE6\x97\xA5\xE6\x9C\xAC.bin", "\xF0\x9F\x98\x80",
      "\xED\xA0\x80x", ""};
  const char* const* argv = nullptr;
  ASSERT_TRUE(fsMainArgsFromWide(7, wargv, argv));
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(argv[i], want[i]) << i;
  EXPECT_EQ(argv[7], nullptr);
}

// Started from a directory with a name beyond the code page: the executable's
// path and the working directory come back as UTF-8.
TEST(WinNames, ProgramInAndWorkingDirectoryBeyondTheCodePage) {
  WideDir d;
  const std::wstring dirName = L"\u65e5\u672c \u0101";
  fs::create_directories(d.path(dirName));
  const fs::path exe = d.path(dirName + L"\\quib.exe");
  fs::copy_file(QUIB_EXE_PROBE, exe);

  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi{};
  std::wstring cmdLine = L"\"" + exe.wstring() + L"\" -h";
  const BOOL started = CreateProcessW(exe.c_str(), cmdLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, d.path(dirName).c_str(), &si, &pi);
  CloseHandle(writeEnd);
  std::string text;
  char buf[4096];
  DWORD got = 0;
  while (started && ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got > 0)
    text.append(buf, got);
  CloseHandle(readEnd);
  ASSERT_TRUE(started);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  std::map<std::string, std::string> r;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
  }
  auto slashed = [](const std::string& p) {
    CxStr1p s(("\"" + p).c_str());  // the quote keeps the drive letter as written
    pathToSlashSet(s);
    return std::string(s.cstr() + 1);
  };
  EXPECT_EQ(r["steps"], "111111") << text;
  EXPECT_EQ(r["path"], slashed(utf8Of(exe)));
  EXPECT_EQ(r["name"], "quib");
  CxStr1p cwd(utf8Of(d.path(dirName)).c_str());
  pathToSlashSet(cwd);
  EXPECT_EQ(r["cwd"], cwd.cstr());
}

}  // namespace
