#include "platform/path.h"

#include "core/strutil.h"

namespace {

bool isPsep(char c) { return c == '/' || c == '\\'; }
bool isSplitSep(char c) { return c == '/' || c == '\\' || c == ':'; }

// Length of p without trailing '/' and backslash bytes, keeping the first byte
// and a separator right after ':' (so "/" and "c:/" keep their root).
long long lenWithoutEndPsep(const CxStr1p& p) {
  long long n = p.len();
  while (n > 1 && isPsep(p.data[n - 1]) && p.data[n - 2] != ':') --n;
  return n;
}

// Last split separator in p[0, n), or -1.
long long lastSplitSep(const CxStr1p& p, long long n) {
  for (long long i = n - 1; i >= 0; --i)
    if (isSplitSep(p.data[i])) return i;
  return -1;
}

bool setDirPart(CxStr1p& out, const CxStr1p& p) {
  long long n = lenWithoutEndPsep(p);
  long long i = lastSplitSep(p, n);
  if (i < 0) return out.setCstr("./");
  if (p.data[i] == ':') return out.setCstr(p.data, i + 1);  // keep the drive: c:x -> c:
  // Cut a whole run of separators so exactly one '/' ends the result.
  while (i > 0 && isPsep(p.data[i - 1])) --i;
  CxStr1p dir(p.data, i);
  if (dir.len() != i) return false;
  if (!dir.addVal('/')) return false;
  return out.setMove(static_cast<CxStr1p&&>(dir));
}

bool setFilePart(CxStr1p& out, const CxStr1p& p) {
  long long n = p.len();
  while (n > 0 && isPsep(p.data[n - 1])) --n;
  const bool trimmed = n < p.len();
  long long i = lastSplitSep(p, n);
  long long start = i + 1;
  // "./" names the current directory, which has no file part.
  if (trimmed && n - start == 1 && p.data[start] == '.') return out.setCstr("");
  return out.setCstr(p.cstr() + start, n - start);
}

}  // namespace

bool pathToSlashSet(CxStr1p& p) {
  if (p.len() >= 2 && chIsUpper(p.data[0]) && p.data[1] == ':') p.data[0] = chToLower(p.data[0]);
  for (long long i = 0; i < p.len(); ++i)
    if (p.data[i] == '\\') p.data[i] = '/';
  return true;
}

bool pathIsAbsolute(const CxStr1p& p) {
  if (p.len() < 1) return false;
  if (isPsep(p.data[0])) return true;
  return p.len() >= 3 && chIsAlpha(p.data[0]) && p.data[1] == ':' && isPsep(p.data[2]);
}

bool pathIsRelative(const CxStr1p& p) { return !pathIsAbsolute(p); }

bool pathDirPartSet(CxStr1p& p) { return setDirPart(p, p); }

bool pathFilePartSet(CxStr1p& p) { return setFilePart(p, p); }

bool pathSplit(CxStr1p& dir, CxStr1p& file, const CxStr1p& p) {
  if (&dir == &file) return false;
  CxStr1p src(p);  // p may be dir or file
  return setDirPart(dir, src) && setFilePart(file, src);
}

CxStr1p pathExtPart(const CxStr1p& p) {
  CxStr1p file;
  setFilePart(file, p);
  long long dot = -1;
  for (long long i = file.len() - 1; i >= 0; --i)
    if (file.data[i] == '.') {
      dot = i;
      break;
    }
  if (dot < 0) return CxStr1p();
  return CxStr1p(file.data + dot + 1, file.len() - dot - 1);
}

bool pathDelExtIcase(CxStr1p& p, const CxStr1p& ext) {
  if (ext.isEmpty() || !strIsEqIcase(pathExtPart(p), ext)) return false;
  // With trailing separators the extension is not at the end of p: leave it.
  if (isPsep(p.data[p.len() - 1])) return false;
  return p.forceLen(p.len() - ext.len() - 1);
}

bool pathJoinSet(CxStr1p& out, const CxStr1p& a, const CxStr1p& b) {
  CxStr1p r;
  long long bStart = (b.len() > 0 && isPsep(b.data[0])) ? 1 : 0;
  if (a.len() == 0) {
    if (!r.setCstr(b.cstr() + bStart, b.len() - bStart)) return false;
  } else if (b.len() == 0) {
    if (!r.setObj(a) || !strDelEndPsep(r)) return false;
  } else {
    if (!r.setObj(a)) return false;
    if (!isPsep(a.data[a.len() - 1]) && !r.addVal('/')) return false;
    if (!r.addCstr(b.cstr() + bStart, b.len() - bStart)) return false;
  }
  return out.setMove(static_cast<CxStr1p&&>(r));
}
