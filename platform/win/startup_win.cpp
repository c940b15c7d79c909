// Windows side of the start-up services.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/strutil.h"
#include "core/utf16.h"
#include "platform/os.h"
#include "platform/path.h"
#include "platform/startup.h"
#include "platform/win/file_id_win.h"
#include "platform/win/startup_win.h"

namespace {

int g_stdFdSaved[3] = {-1, -1, -1};
char g_stdoutBuf[512];
char g_stderrBuf[512];

// A regular file the runtime marks executable (it does so by the extension).
bool isExeFile(const CxStr1p& p) {
  CxStr1p real;
  if (!realPath_OnWin(real, p)) return false;
  const Utf16Name<wchar_t> name(real.cstr());
  struct _stat64 st;
  return name.ok() && _wstat64(name.cstr(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG &&
         (st.st_mode & _S_IEXEC) != 0;
}

// The running program's own file, as the system loaded it.
bool moduleFileSet(CxStr1p& out) {
  wchar_t buf[kOsPathUnits];
  const DWORD n = GetModuleFileNameW(nullptr, buf, kOsPathUnits);
  out.setCstr("");
  if (n == 0 || n >= kOsPathUnits) return false;
  return strAddUtf16(out, buf, n) && pathToSlashSet(out);
}

// A wide text of the system as the UTF-8 names quib keeps; false and empty
// when memory ran out (a cut name would be another name).
bool fromWideSet(CxStr1p& out, const wchar_t* w) {
  out.setCstr("");
  if (w == nullptr || strAddUtf16(out, w, static_cast<long long>(wcslen(w)))) return true;
  out.setCstr("");
  return false;
}

// A found name is trusted only when it is the running file itself: the
// system searches the program's own and the working directory before "PATH",
// and the command line is chosen by the starting process anyway.
bool isSelfExe(const CxStr1p& p) {
  CxStr1p self;
  FileId_OnWin a, b;
  if (!moduleFileSet(self) || !fileIdOfPath_OnWin(self.cstr(), a)) return true;  // nothing to compare with
  return fileIdOfPath_OnWin(p.cstr(), b) && a.isSameFile(b);
}

}  // namespace

bool exeWordFromCmdLineSet_OnWin(CxStr1p& out, const char* cmdLine) {
  CxStr1p line(cmdLine);
  pathToSlashSet(line);
  long long end = -1;
  if (!line.isEmpty() && (line.data[0] == '"' || line.data[0] == '\'')) {
    if (line.findIndex(end, line.data[0], 1)) return out.setCstr(line.cstr() + 1, end - 1);
    return out.setMove(static_cast<CxStr1p&&>(line));  // not closed: the whole line
  }
  if (line.findIndex(end, ' ')) return out.setCstr(line.cstr(), end);
  return out.setMove(static_cast<CxStr1p&&>(line));
}

bool osCwdSet(CxStr1p& out) {
  wchar_t buf[kOsPathUnits];
  if (_wgetcwd(buf, kOsPathUnits) == nullptr) {
    out.setCstr("");
    return false;
  }
  return fromWideSet(out, buf) && !out.isEmpty();
}

CxStr1p fsFindExeInPathAndDir(const CxStr1p& name, const CxStr1p& dir) {
  if (name.isEmpty()) return CxStr1p();
  CxStr1p cand(name);
  if (!strIsEqIcase(pathExtPart(cand), CxStr1p("exe"))) cand.addCstr(".exe");
  if (pathIsAbsolute(cand)) return isExeFile(cand) ? cand : CxStr1p();

  // "PATH" directories in order, then dir: the original working directory
  // comes last.
  CxStr1p list;
  const DWORD need = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (need > 0) {
    wchar_t* path = static_cast<wchar_t*>(malloc(need * sizeof(wchar_t)));
    const DWORD got = path ? GetEnvironmentVariableW(L"PATH", path, need) : 0;
    if (got > 0 && got < need) strAddUtf16(list, path, got);
    free(path);
  }
  list.addVal(';');
  list.addObj(dir);
  CxStr1p tok, joined;
  long long pos = 0;
  while (strToken(tok, pos, list, CxStr1p(";"), nullptr)) {
    pathJoinSet(joined, tok, cand);
    if (isExeFile(joined)) return joined;
  }
  return CxStr1p();
}

bool osExePathFindSet(CxStr1p& out, const CxStr1p& origCwd) {
  CxStr1p line, word;
  fromWideSet(line, GetCommandLineW());
  exeWordFromCmdLineSet_OnWin(word, line.cstr());
  CxStr1p found = fsFindExeInPathAndDir(word, origCwd);
  if (!found.isEmpty() && isSelfExe(found)) {
    // A relative "PATH" entry gives a relative hit, found from the working
    // directory, which at start-up is the original one.
    if (pathIsRelative(found) && !origCwd.isEmpty()) pathJoinSet(found, origCwd, found);
    return out.setMove(static_cast<CxStr1p&&>(found));
  }
  return moduleFileSet(out);
}

bool fsMainArgsFromWide(int argc, const wchar_t* const* wargv, const char* const*& argv) {
  argv = nullptr;
  if (argc < 0) return false;
  char** texts = static_cast<char**>(calloc(static_cast<size_t>(argc) + 1, sizeof(char*)));
  if (texts == nullptr) return false;
  CxStr1p arg;
  for (int i = 0; i < argc; ++i) {
    if (!fromWideSet(arg, wargv[i])) return false;
    texts[i] = static_cast<char*>(malloc(static_cast<size_t>(arg.len()) + 1));
    if (texts[i] == nullptr) return false;
    memcpy(texts[i], arg.cstr(), static_cast<size_t>(arg.len()) + 1);
  }
  argv = texts;
  return true;
}

bool fsInitStdFdSave() {
  if (g_stdFdSaved[2] > 0) return true;
  for (int i = 0; i < 3; ++i)
    if (g_stdFdSaved[i] < 0) g_stdFdSaved[i] = _dup(i);
  return true;
}

int fsStdFdSaved(int i) { return (i >= 0 && i < 3) ? g_stdFdSaved[i] : -1; }

bool fsInitStd012Binary() {
  fflush(stdout);
  fflush(stderr);
  // _setmode returns the previous mode, or -1 when the descriptor is not open.
  bool ok = true;
  for (int fd = 0; fd < 3; ++fd) ok = _setmode(fd, _O_BINARY) != -1 && ok;
  return ok;
}

bool fsInitStd12BufferedLine() {
  fflush(stdout);
  fflush(stderr);
  const bool okOut = setvbuf(stdout, g_stdoutBuf, _IOLBF, sizeof g_stdoutBuf) == 0;
  const bool okErr = setvbuf(stderr, g_stderrBuf, _IOLBF, sizeof g_stderrBuf) == 0;
  return okOut && okErr;
}

// No broken-pipe signal here: a write to a closed pipe fails with an error.
bool fsInitSigPipeIgnore() { return true; }
