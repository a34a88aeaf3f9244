/*
 * Provides Windows-style path and shell-folder calls on a POSIX host. The path editors work purely
 * on text in the caller's buffer: they walk it with gbk_next and share root_len, so that they
 * agree on which leading part of a path must survive. The calls that ask about the disk turn the
 * Windows path into a host path first and then use stat or opendir. Folder lookups go the other
 * way, from HOME, the XDG settings or a fixed drive C: path to a Windows path. Names without the
 * final A forward to their A versions.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kernel1.h"
#include "pathsplit.h"
#include "plat/textconv.h"

using namespace plat;

namespace {

inline bool is_sep(char c) { return c == '\\' || c == '/'; }

// The last separator of a GBK path, or null.
const char* last_sep(const char* s) {
  const char* last = nullptr;
  // Stepping by whole characters matters because the second byte of a GBK character can equal the
  // backslash; a plain strrchr would split such a character.
  for (const char* p = s; *p; p = gbk_next(p))
    if (is_sep(*p)) last = p;
  return last;
}
// Does the GBK path end with a separator (not a trail byte)?
bool ends_with_sep(const char* s) {
  const char* last = nullptr;
  for (const char* p = s; *p; p = gbk_next(p)) last = p;
  return last && is_sep(*last) && gbk_next(last) - last == 1;
}
// Length of the root: "C:\\" 3, "\\" 1, "\\\\server\\share\\" its length, else 0.
size_t root_len(const char* s) {
  // A bare drive such as "C:file" has a root of 2, since no separator belongs to it.
  if (s[0] && s[1] == ':') return is_sep(s[2]) ? 3 : 2;
  if (is_sep(s[0]) && is_sep(s[1])) {
    // Scanning starts after the two leading separators and stops at the second one found. In
    // "\\\\a\\b\\c" that is index 5, so the root is 6 long and includes it. With fewer separators
    // the whole string is the root.
    const char* p = s + 2;
    int seps = 0;
    for (; *p; p = gbk_next(p))
      if (is_sep(*p) && ++seps == 2) return p - s + 1;
    return p - s;
  }
  if (is_sep(s[0])) return 1;
  return 0;
}

std::string host_of(LPCSTR p) { return to_host_path(p); }

}  // namespace

BOOL PathFileExistsA(LPCSTR path) {
  if (!path || !*path) return FALSE;
  struct stat st;
  return stat(host_of(path).c_str(), &st) == 0;
}
BOOL PathFileExists(LPCSTR path) { return PathFileExistsA(path); }

// Windows returns FILE_ATTRIBUTE_DIRECTORY (non-zero) for a folder.
BOOL PathIsDirectoryA(LPCSTR path) {
  if (!path || !*path) return FALSE;
  struct stat st;
  // The && binds tighter than the ?:, so both the stat and the folder test must pass to get the
  // attribute value.
  return stat(host_of(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}
BOOL PathIsDirectory(LPCSTR path) { return PathIsDirectoryA(path); }

BOOL PathIsDirectoryEmptyA(LPCSTR path) {
  if (!path || !*path) return FALSE;
  // A missing path or a plain file fails to open here, so it is reported as FALSE and not as
  // empty.
  DIR* d = opendir(host_of(path).c_str());
  if (!d) return FALSE;
  bool empty = true;
  while (dirent* e = readdir(d)) {
    // readdir also lists the folder itself and its parent, so those two entries must not count as
    // content.
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) {
      empty = false;
      break;
    }
  }
  closedir(d);
  return empty;
}
BOOL PathIsDirectoryEmpty(LPCSTR path) { return PathIsDirectoryEmptyA(path); }

LPSTR PathAddBackslashA(LPSTR path) {
  if (!path) return nullptr;
  size_t n = strlen(path);
  // The result points at the terminating null, so a caller can write a file name straight there.
  if (n && ends_with_sep(path)) return path + n;
  // The longest path accepted is MAX_PATH - 2 characters, which leaves room for the backslash and
  // the null.
  if (n + 1 >= MAX_PATH) return nullptr;
  if (n) {
    path[n] = '\\';
    path[n + 1] = 0;
    return path + n + 1;
  }
  return path;
}
LPSTR PathAddBackslash(LPSTR path) { return PathAddBackslashA(path); }

LPSTR PathRemoveBackslashA(LPSTR path) {
  if (!path) return nullptr;
  size_t n = strlen(path);
  // The root comparison protects "C:\\": its length 3 equals its root, so the separator stays,
  // while "C:\\dir\\" shrinks from 7 to 6 characters.
  if (n && ends_with_sep(path) && n > root_len(path)) {
    path[n - 1] = 0;
    return path + n - 1;
  }
  // Nothing was removed: the result points at the kept separator of a root ("C:\\" gives path + 2)
  // or at the terminating null ("abc" gives path + 3).
  return path + (n ? n - (ends_with_sep(path) ? 1 : 0) : 0);
}
LPSTR PathRemoveBackslash(LPSTR path) { return PathRemoveBackslashA(path); }

// The result is built in separate strings and dst is written last, so dst may be the same buffer
// as dir or file.
LPSTR PathCombineA(LPSTR dst, LPCSTR dir, LPCSTR file) {
  if (!dst || (!dir && !file)) return nullptr;
  std::string r;
  // A file with its own root replaces dir. This includes the drive-relative form "C:x".
  if (file && *file && (root_len(file) > 0 && (is_sep(file[0]) || file[1] == ':'))) {
    if (is_sep(file[0]) && !is_sep(file[1]) && dir && dir[0] && dir[1] == ':')
      r = std::string(dir, 2) + file;  // "\\x" on the drive of dir
    else
      r = file;
  } else {
    r = dir ? dir : "";
    if (file && *file) {
      if (!r.empty() && !ends_with_sep(r.c_str())) r += '\\';
      r += file;
    }
  }
  // collapse "." and ".." the way PathCanonicalize does
  std::string canon = r.empty() ? "\\" : r;
  // The root is split off before collapsing and put back unchanged. "C:\\a\\b" becomes head "C:\\"
  // and rest "a\\b".
  size_t root = root_len(canon.c_str());
  std::string head = canon.substr(0, root), rest = canon.substr(root);
  bool trailing = false;
  std::vector<std::string> comps = collapse_path_components(rest.c_str(), is_sep, &trailing);
  std::string out = head;
  for (size_t i = 0; i < comps.size(); ++i) {
    // Separators go only between components, because head already carries its own; a head of "C:"
    // must stay joined to its component to remain drive-relative.
    if (i) out += '\\';
    out += comps[i];
  }
  // Without the check for components, a bare root such as "C:\\" could end in two separators.
  if (trailing && !comps.empty()) out += '\\';
  if (out.empty()) out = "\\";
  // The null needs one byte too, so at most MAX_PATH - 1 characters fit; a longer result leaves
  // dst empty.
  if (out.size() >= MAX_PATH) {
    dst[0] = 0;
    return nullptr;
  }
  memcpy(dst, out.c_str(), out.size() + 1);
  return dst;
}
LPSTR PathCombine(LPSTR dst, LPCSTR dir, LPCSTR file) { return PathCombineA(dst, dir, file); }

// Unlike PathCombineA, "\\x" is appended below path and does not restart at the drive root. A
// double leading separator is kept, so a network path still replaces path altogether. The buffer
// must hold MAX_PATH bytes; on failure it is unchanged.
BOOL PathAppendA(LPSTR path, LPCSTR more) {
  if (!path || !more) return FALSE;
  while (is_sep(*more) && !(more[0] && is_sep(more[1]))) ++more;  // a leading "\\" is dropped
  char buf[MAX_PATH];
  if (!PathCombineA(buf, path, more)) return FALSE;
  strcpy(path, buf);
  return TRUE;
}
BOOL PathAppend(LPSTR path, LPCSTR more) { return PathAppendA(path, more); }

// Cuts at the last separator, but never inside the root: "C:\\dir\\file" becomes "C:\\dir",
// "C:\\file" becomes "C:\\", and a plain "file" becomes empty.
BOOL PathRemoveFileSpecA(LPSTR path) {
  if (!path || !*path) return FALSE;
  size_t root = root_len(path);
  const char* s = last_sep(path);
  char* cut;
  if (!s) {
    cut = path + (root == 2 ? 2 : 0);  // "C:file" keeps "C:"
  } else if ((size_t)(s - path) < root) {
    cut = path + root;  // the separator of the root stays
  } else {
    cut = (char*)s;
  }
  // Only the root is left, as in "C:\\", so there is nothing to cut and the caller can stop
  // climbing.
  if (*cut == 0) return FALSE;
  *cut = 0;
  return TRUE;
}
BOOL PathRemoveFileSpec(LPSTR path) { return PathRemoveFileSpecA(path); }

LPSTR PathFindFileNameA(LPCSTR path) {
  if (!path) return nullptr;
  const char* r = path;
  for (const char* p = path; *p; p = gbk_next(p)) {
    // A separator starts a new name only when a non-separator follows, so "C:\\dir\\" yields
    // "dir\\" and not an empty string.
    if ((is_sep(*p) || *p == ':') && p[1] && !is_sep(p[1])) r = p + 1;
  }
  return (LPSTR)r;
}
LPSTR PathFindFileName(LPCSTR path) { return PathFindFileNameA(path); }

LPSTR PathFindExtensionA(LPCSTR path) {
  if (!path) return nullptr;
  const char* dot = nullptr;
  const char* p = path;
  for (; *p; p = gbk_next(p)) {
    // A dot counts only in the last component and with no space after it, so "dir.x\\file" and
    // "a.b c" have no extension.
    if (is_sep(*p) || *p == ' ')
      dot = nullptr;
    else if (*p == '.')
      dot = p;
  }
  // Without an extension the result is the terminating null. PathRemoveExtensionA and
  // PathRenameExtensionA rely on this: one then changes nothing, the other appends.
  return (LPSTR)(dot ? dot : p);
}
LPSTR PathFindExtension(LPCSTR path) { return PathFindExtensionA(path); }

void PathRemoveExtensionA(LPSTR path) {
  if (!path) return;
  *PathFindExtensionA(path) = 0;
}
void PathRemoveExtension(LPSTR path) { PathRemoveExtensionA(path); }

BOOL PathRenameExtensionA(LPSTR path, LPCSTR ext) {
  if (!path || !ext) return FALSE;
  char* e = PathFindExtensionA(path);
  // The offset of the old extension plus the new length must leave a byte for the null. ext is
  // written as given, so it has to bring its own dot.
  if ((size_t)(e - path) + strlen(ext) >= MAX_PATH) return FALSE;
  strcpy(e, ext);
  return TRUE;
}
BOOL PathRenameExtension(LPSTR path, LPCSTR ext) { return PathRenameExtensionA(path, ext); }

void PathStripPathA(LPSTR path) {
  if (!path) return;
  char* f = PathFindFileNameA(path);
  // Source and target overlap in the same buffer, hence memmove; the extra byte moves the null
  // along.
  if (f != path) memmove(path, f, strlen(f) + 1);
}
void PathStripPath(LPSTR path) { PathStripPathA(path); }

BOOL PathIsRelativeA(LPCSTR path) {
  if (!path || !*path) return TRUE;
  if (is_sep(path[0])) return FALSE;
  // "C:x" counts as not relative, although it has no separator after the drive.
  if (path[1] == ':') return FALSE;
  return TRUE;
}
BOOL PathIsRelative(LPCSTR path) { return PathIsRelativeA(path); }

BOOL PathIsRootA(LPCSTR path) {
  if (!path || !*path) return FALSE;
  size_t n = strlen(path);
  if (n == 1 && is_sep(path[0])) return TRUE;
  if (n == 3 && path[1] == ':' && is_sep(path[2])) return TRUE;
  if (is_sep(path[0]) && is_sep(path[1])) {  // "\\\\server" or "\\\\server\\share"
    // Separators after the server name count only if something follows. "\\\\srv\\share\\" gives 1
    // and is a root, "\\\\srv\\share\\x" gives 2 and is not.
    int seps = 0;
    for (const char* p = path + 2; *p; p = gbk_next(p))
      if (is_sep(*p) && p[1]) ++seps;
    return seps <= 1;
  }
  return FALSE;
}
BOOL PathIsRoot(LPCSTR path) { return PathIsRootA(path); }

// ---- shell folders -----------------------------------------------------------------------------
namespace {
std::string home() {
  const char* h = getenv("HOME");
  return h && *h ? h : "/tmp";
}
std::string xdg(const char* var, const char* fallback) {
  const char* v = getenv(var);
  // A value that is not an absolute path is ignored, just like an unset one.
  if (v && *v == '/') return v;
  return home() + fallback;
}
// The XDG user folder (~/Documents etc.) from user-dirs.dirs when it names one.
std::string user_dir(const char* key, const char* fallback) {
  std::string cfg = xdg("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs";
  // The parentheses keep a function-like macro named fopen from expanding, so the host path goes
  // to the function itself.
  if (FILE* f = (fopen)(cfg.c_str(), "r")) {
    char line[1024];
    // The quote is part of the prefix, so a matching line looks like KEY="value" from its first
    // column; the first match decides the result.
    std::string want = std::string(key) + "=\"";
    while (fgets(line, sizeof line, f)) {
      if (strncmp(line, want.c_str(), want.size())) continue;
      std::string v = line + want.size();
      size_t q = v.find('"');
      if (q == std::string::npos) break;
      v.resize(q);
      // "$HOME" is 5 characters long, so "$HOME/Docs" becomes the home folder plus "/Docs". Other
      // variables are not expanded, and the value then fails the absolute path test below.
      if (v.rfind("$HOME", 0) == 0) v = home() + v.substr(5);
      fclose(f);
      if (!v.empty() && v[0] == '/') return v;
      return home() + fallback;
    }
    fclose(f);
  }
  return home() + fallback;
}
// host folder for a CSIDL, or a Windows path on drive C: (win), empty when unknown
bool folder_for(int csidl, std::string& host, std::string& win) {
  host.clear();
  win.clear();
  switch (csidl) {
    case CSIDL_APPDATA: host = xdg("XDG_CONFIG_HOME", "/.config"); break;
    case CSIDL_LOCAL_APPDATA: host = xdg("XDG_DATA_HOME", "/.local/share"); break;
    case CSIDL_INTERNET_CACHE: host = xdg("XDG_CACHE_HOME", "/.cache"); break;
    case CSIDL_PERSONAL: host = user_dir("XDG_DOCUMENTS_DIR", "/Documents"); break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: host = user_dir("XDG_DESKTOP_DIR", "/Desktop"); break;
    case CSIDL_MYPICTURES: host = user_dir("XDG_PICTURES_DIR", "/Pictures"); break;
    case CSIDL_PROFILE: host = home(); break;
    case CSIDL_FONTS: win = "C:\\windows\\Fonts"; break;
    case CSIDL_WINDOWS: win = "C:\\windows"; break;
    case CSIDL_SYSTEM: win = "C:\\windows\\system32"; break;
    case CSIDL_PROGRAM_FILES: win = "C:\\Program Files"; break;
    case CSIDL_COMMON_APPDATA: win = "C:\\ProgramData"; break;
    case CSIDL_COMMON_DOCUMENTS: win = "C:\\Users\\Public\\Documents"; break;
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
    case CSIDL_STARTUP:
    case CSIDL_RECENT:
    case CSIDL_FAVORITES: {
      std::string base = xdg("XDG_CONFIG_HOME", "/.config");
      static const char* names[] = {"Programs", "Start Menu", "Startup", "Recent", "Favorites"};
      // The index must follow the order of names above.
      int i = csidl == CSIDL_PROGRAMS ? 0 : csidl == CSIDL_STARTMENU ? 1 : csidl == CSIDL_STARTUP ? 2 : csidl == CSIDL_RECENT ? 3 : 4;
      host = base + "/zy/" + names[i];
      break;
    }
    default: return false;
  }
  return true;
}
}  // namespace

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path) {
  if (!path) return E_INVALIDARG;
  // Cleared first, so the error returns for an unknown folder or an overlong path leave an empty
  // string.
  path[0] = 0;
  std::string host, win;
  if (!folder_for(csidl & ~CSIDL_FLAG_MASK, host, win)) return E_INVALIDARG;
  if (!win.empty()) host = to_host_path(win);
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  if (!exists && (csidl & CSIDL_FLAG_CREATE)) {
    // Creates the parents in turn: "/a/b" gives "/a", then "/a/b". mkdir results are ignored
    // because existing parents fail too; the second stat decides.
    for (size_t i = 1; i <= host.size(); ++i)
      if (i == host.size() || host[i] == '/') mkdir(host.substr(0, i).c_str(), 0700);
    exists = stat(host.c_str(), &st) == 0;
  }
  std::string w = win.empty() ? to_windows_path(host) : win;
  if (w.size() >= MAX_PATH) return E_FAIL;
  strcpy(path, w.c_str());
  // Windows reports a missing folder as "file not found"
  return exists ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path) {
  return SHGetFolderPathA(owner, csidl, token, flags, path);
}
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create) {
  HRESULT hr = SHGetFolderPathA(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path);
  // A missing folder gives FALSE, yet path has still been filled in.
  return hr == S_OK;
}
BOOL SHGetSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create) {
  return SHGetSpecialFolderPathA(owner, path, csidl, create);
}

// Returns a Win32 error code, so success is zero. A target that already exists is reported as an
// error, with separate codes for a folder and a file.
int SHCreateDirectoryExA(HWND, LPCSTR path, const SECURITY_ATTRIBUTES*) {
  if (!path || !*path) return ERROR_BAD_PATHNAME;
  if (PathIsRelativeA(path)) return ERROR_BAD_PATHNAME;
  DWORD a = GetFileAttributesA(path);
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // create each missing folder from the root down
  std::string p = path;
  size_t root = root_len(p.c_str());
  for (const char* c = p.c_str() + root;; c = gbk_next(c)) {
    if (*c == 0 || is_sep(*c)) {
      std::string part(p.c_str(), c);
      // The root itself is never created. For "C:\\a\\b" the parts tried are "C:\\a" and
      // "C:\\a\\b".
      if (!part.empty() && part.size() > root) {
        DWORD pa = GetFileAttributesA(part.c_str());
        if (pa == INVALID_FILE_ATTRIBUTES) {
          // The folder may appear between the check and the creation, so ERROR_ALREADY_EXISTS does
          // not stop the loop.
          if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return (int)GetLastError();
        } else if (!(pa & FILE_ATTRIBUTE_DIRECTORY)) {
          SetLastError(ERROR_PATH_NOT_FOUND);
          return ERROR_PATH_NOT_FOUND;
        }
      }
      if (*c == 0) break;
    }
  }
  // The probes for missing folders leave an error code behind, which would otherwise outlast the
  // success.
  SetLastError(ERROR_SUCCESS);
  return ERROR_SUCCESS;
}
int SHCreateDirectoryEx(HWND owner, LPCSTR path, const SECURITY_ATTRIBUTES* sa) { return SHCreateDirectoryExA(owner, path, sa); }
