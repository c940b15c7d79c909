#include "platform/startup.h"

#include <cstring>

#include "platform/os.h"
#include "platform/path.h"

namespace {

// A path cached in a fixed area. The length is recorded even when the text
// did not fit (then the area holds the empty text), so it is not computed again.
struct PathCache {
  char text[kOsPathArea] = {};
  long long length = -1;  // -1: not computed yet

  bool isSet() const { return length >= 0; }
  bool fits() const { return length >= 0 && length <= kOsPathArea - 1; }

  void store(const CxStr1p& s) {
    length = s.len();
    if (fits()) {
      if (length > 0) memcpy(text, s.data, static_cast<size_t>(length));
      text[length] = 0;
    } else {
      text[0] = 0;
    }
  }

  bool get(CxStr1p& out) const {
    if (!fits()) return out.setCstr("");
    return out.setCstr(text, length);
  }
};

PathCache g_origCwd;
PathCache g_exePath;
PathCache g_exeDir;
PathCache g_exeName;

void toSlashIfNeeded(CxStr1p& p) {
  if (kOsBackslashIsSep) pathToSlashSet(p);
}

}  // namespace

bool fsInitOrigCwd(const char* dir) {
  CxStr1p t;
  if (dir != nullptr)
    t.setCstr(dir);
  else
    osCwdSet(t);
  toSlashIfNeeded(t);
  g_origCwd.store(t);
  return g_origCwd.fits() && g_origCwd.length > 0;
}

bool fsOrigCwdSet(CxStr1p& out) {
  if (!g_origCwd.isSet()) fsInitOrigCwd(nullptr);
  g_origCwd.get(out);
  return !out.isEmpty();
}

CxStr1p fsOrigCwd() {
  CxStr1p r;
  fsOrigCwdSet(r);
  return r;
}

bool fsCwdSet(CxStr1p& out) {
  osCwdSet(out);
  toSlashIfNeeded(out);
  return !out.isEmpty();
}

CxStr1p fsCwd() {
  CxStr1p r;
  fsCwdSet(r);
  return r;
}

bool fsExePathSet(CxStr1p& out) {
  if (!g_exePath.isSet()) {
    CxStr1p p;
    // Converted by the platform side: only the command line is, and a "PATH"
    // directory in the result stays as it is written there.
    osExePathFindSet(p, fsOrigCwd());
    g_exePath.store(p);
  }
  g_exePath.get(out);
  return pathIsAbsolute(out);
}

CxStr1p fsExePath() {
  CxStr1p r;
  fsExePathSet(r);
  return r;
}

bool fsExeDirSet(CxStr1p& out) {
  if (!g_exeDir.isSet()) {
    CxStr1p p;
    fsExePathSet(p);
    // An executable that was not found leaves the directory empty, not "./".
    if (!p.isEmpty()) pathDirPartSet(p);
    g_exeDir.store(p);
  }
  g_exeDir.get(out);
  return pathIsAbsolute(out);
}

CxStr1p fsExeDir() {
  CxStr1p r;
  fsExeDirSet(r);
  return r;
}

bool fsExeNameSet(CxStr1p& out) {
  if (!g_exeName.isSet()) {
    CxStr1p p;
    fsExePathSet(p);
    if (!p.isEmpty()) {
      pathFilePartSet(p);
      pathDelExtIcase(p, CxStr1p("exe"));
    }
    g_exeName.store(p);
  }
  g_exeName.get(out);
  // An empty name counts as relative, but it is no name: report failure.
  return !out.isEmpty() && pathIsRelative(out);
}

CxStr1p fsExeName() {
  CxStr1p r;
  fsExeNameSet(r);
  return r;
}

bool fsInitExePath() {
  CxStr1p path, name, dir;
  const bool okPath = fsExePathSet(path);
  const bool okName = fsExeNameSet(name);
  const bool okDir = fsExeDirSet(dir);
  return okPath && okName && okDir;
}
