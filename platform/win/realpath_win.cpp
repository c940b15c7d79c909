// Resolving links in a Windows path.
#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "core/utf16.h"
#include "platform/os.h"
#include "platform/path.h"
#include "platform/win/startup_win.h"

namespace {

// Links followed for one path; a longer chain counts as a cycle.
constexpr int kMaxLinkFollows = 40;
constexpr DWORD kReparseBufSize = 16 * 1024;
constexpr ULONG kSymlinkFlagRelative = 1;

// The header part of the system's reparse data the code reads; the system
// headers do not declare it for user programs.
struct ReparseHead {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
};

bool failEmpty(CxStr1p& out) {
  out.setCstr("");
  return false;
}

bool fullPathSet(CxStr1p& out, const char* p) {
  const Utf16Name<wchar_t> name(p);
  wchar_t buf[kOsPathUnits];
  const DWORD n = name.ok() ? GetFullPathNameW(name.cstr(), kOsPathUnits, buf, nullptr) : 0;
  if (n == 0 || n >= kOsPathUnits) return failEmpty(out);
  out.setCstr("");
  return strAddUtf16(out, buf, n) && pathToSlashSet(out);
}

DWORD attributesOf(const CxStr1p& p) {
  const Utf16Name<wchar_t> name(p.cstr());
  return name.ok() ? GetFileAttributesW(name.cstr()) : INVALID_FILE_ATTRIBUTES;
}

// The target of the link p as written in it ("\??\" dropped, relative symbolic
// links joined to the link's directory), absolute; false when p is no link
// this code can follow (a volume mount point has no path target).
bool linkTargetSet(CxStr1p& out, const CxStr1p& p) {
  const DWORD attr = attributesOf(p);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  const Utf16Name<wchar_t> wide(p.cstr());
  HANDLE h = CreateFileW(wide.cstr(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  static thread_local unsigned char buf[kReparseBufSize];
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buf, sizeof buf, &got, nullptr);
  CloseHandle(h);
  if (!ok || got < sizeof(ReparseHead)) return false;
  ReparseHead head;
  memcpy(&head, buf, sizeof head);
  size_t pathStart = sizeof head;  // mount points: the names follow the head
  ULONG flags = 0;
  if (head.tag == IO_REPARSE_TAG_SYMLINK) {
    if (got < sizeof head + sizeof flags) return false;
    memcpy(&flags, buf + sizeof head, sizeof flags);
    pathStart += sizeof flags;
  } else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return false;
  }
  const size_t end = pathStart + head.substituteOffset + head.substituteLength;
  if (end > got || head.substituteLength / sizeof(wchar_t) >= kOsPathUnits) return false;
  wchar_t target[kOsPathUnits];
  const size_t chars = head.substituteLength / sizeof(wchar_t);
  memcpy(target, buf + pathStart + head.substituteOffset, chars * sizeof(wchar_t));
  CxStr1p narrow;
  if (chars == 0 || !strAddUtf16(narrow, target, static_cast<long long>(chars))) return false;
  const char* t = narrow.cstr();
  if (strncmp(t, "\\??\\", 4) == 0) t += 4;
  // "Volume{...}" names a volume, not a path.
  if (strncmp(t, "Volume{", 7) == 0) return false;
  CxStr1p joined(t);
  if ((flags & kSymlinkFlagRelative) != 0) {
    CxStr1p dir(p);
    pathDirPartSet(dir);
    pathJoinSet(joined, dir, joined);
  }
  return fullPathSet(out, joined.cstr());
}

// Without its trailing separators, but a root keeps its own ("/", "c:/").
void delEndSep(CxStr1p& p) {
  while (p.len() > 1 && (p.data[p.len() - 1] == '/') && p.data[p.len() - 2] != ':') p.forceLen(p.len() - 1);
}

}  // namespace

bool realPath_OnWin(CxStr1p& out, const CxStr1p& p) {
  CxStr1p cur;
  if (p.isEmpty() || !fullPathSet(cur, p.cstr())) return failEmpty(out);
  CxStr1p rest;  // the components already resolved, behind cur
  int follows = 0;
  for (;;) {
    delEndSep(cur);
    CxStr1p target;
    if (linkTargetSet(target, cur) && !(target == cur)) {
      if (++follows > kMaxLinkFollows) return failEmpty(out);
      cur.setMove(static_cast<CxStr1p&&>(target));
      continue;
    }
    CxStr1p file(cur), dir(cur);
    pathFilePartSet(file);
    pathDirPartSet(dir);
    if (file.isEmpty() || dir.len() >= cur.len()) break;  // the root is left
    if (rest.isEmpty())
      rest.setMove(static_cast<CxStr1p&&>(file));
    else
      pathJoinSet(rest, file, rest);
    cur.setMove(static_cast<CxStr1p&&>(dir));
  }
  CxStr1p r;
  if (rest.isEmpty())
    r.setObj(cur);
  else
    pathJoinSet(r, cur, rest);
  if (!pathIsAbsolute(r) || attributesOf(r) == INVALID_FILE_ATTRIBUTES) return failEmpty(out);
  return out.setMove(static_cast<CxStr1p&&>(r));
}
