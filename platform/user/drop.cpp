// File drops: the DROPFILES block, DragAcceptFiles/DragQueryFile/DragQueryPoint/DragFinish,
// and the delivery of a drop (from a display backend or a test) as WM_DROPFILES.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/shellapi.h"
#include "plat/textconv.h"
#include "plat/userdrv.h"
#include "plat/userheadless.h"
#include "windows.h"

namespace {

// The names of a block, read within its size. False for a null or malformed block.
struct DropView {
  DROPFILES head{};
  std::vector<std::string> gbk;      // when !fWide
  std::vector<std::u16string> wide;  // when fWide
};

bool read_drop(HDROP drop, DropView* v) {
  if (!drop) return false;
  SIZE_T size = GlobalSize((HGLOBAL)drop);
  if (size < sizeof(DROPFILES)) return false;
  const unsigned char* p = (const unsigned char*)GlobalLock((HGLOBAL)drop);
  if (!p) return false;
  memcpy(&v->head, p, sizeof v->head);
  bool ok = v->head.pFiles >= sizeof(DROPFILES) && v->head.pFiles <= size;
  if (ok && !v->head.fWide) {
    size_t i = v->head.pFiles;
    while (i < size && p[i]) {
      size_t e = i;
      while (e < size && p[e]) ++e;
      v->gbk.emplace_back((const char*)p + i, e - i);
      i = e + 1;
    }
  } else if (ok) {
    size_t i = v->head.pFiles, n = size - (size - i) % 2;
    auto at = [&](size_t k) { return (char16_t)(p[k] | (p[k + 1] << 8)); };
    while (i + 1 < n && at(i)) {
      std::u16string s;
      while (i + 1 < n && at(i)) {
        s.push_back(at(i));
        i += 2;
      }
      v->wide.push_back(std::move(s));
      i += 2;
    }
  }
  GlobalUnlock((HGLOBAL)drop);
  return ok;
}

// The window that takes a drop at this window: itself or its nearest ancestor with
// WS_EX_ACCEPTFILES (null when none does). A disabled window, or one in a disabled
// top-level window (under a modal dialog), takes none.
HWND accepting_window(HWND h) {
  while (h && IsWindow(h)) {
    LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
    if (ex & WS_EX_ACCEPTFILES)
      return IsWindowEnabled(h) && IsWindowEnabled(GetAncestor(h, GA_ROOT)) ? h : nullptr;
    if (!(GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) return nullptr;
    h = GetParent(h);
  }
  return nullptr;
}

HWND window_under(POINT screen_pt) {
  HWND h = WindowFromPoint(screen_pt);
  return h == GetDesktopWindow() ? nullptr : h;
}

bool post_drop(HWND start, POINT screen_pt, const std::vector<std::string>& gbk_paths) {
  HWND target = accepting_window(start);
  if (!target || gbk_paths.empty()) return false;
  size_t bytes = sizeof(DROPFILES) + 1;
  for (auto& s : gbk_paths) bytes += s.size() + 1;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!g) return false;
  unsigned char* p = (unsigned char*)GlobalLock(g);
  DROPFILES head{};
  head.pFiles = sizeof(DROPFILES);
  POINT c = screen_pt;
  ScreenToClient(target, &c);
  RECT cr;
  GetClientRect(target, &cr);
  head.pt = c;
  head.fNC = !PtInRect(&cr, c);
  head.fWide = FALSE;
  memcpy(p, &head, sizeof head);
  size_t at = sizeof(DROPFILES);
  for (auto& s : gbk_paths) {
    // a name cannot hold a NUL: it would end the list early
    size_t n = strnlen(s.data(), s.size());
    memcpy(p + at, s.data(), n);
    at += n + 1;
  }
  GlobalUnlock(g);
  if (!PostMessageA(target, WM_DROPFILES, (WPARAM)g, 0)) {
    GlobalFree(g);
    return false;
  }
  return true;
}

// Copies a name into a buffer of `size` characters, cut to fit with a terminator (a GBK
// name never ends in half a double-byte character); the length alone without a buffer.
template <class C>
UINT copy_name(const std::basic_string<C>& s, C* buf, UINT size) {
  if (!buf) return (UINT)s.size();
  if constexpr (std::is_same_v<C, char>) {
    return (UINT)plat::user::copy_text_bounded(s, buf, (size_t)size);
  } else {
    if (size == 0) return 0;
    size_t n = std::min<size_t>(s.size(), size - 1);
    memcpy(buf, s.data(), n * sizeof(C));
    buf[n] = 0;
    return (UINT)n;
  }
}

}  // namespace

namespace plat::user {

HWND drop_target_at(POINT screen_pt) { return accepting_window(window_under(screen_pt)); }

bool deliver_drop(POINT screen_pt, const std::vector<std::string>& gbk_paths) {
  return post_drop(window_under(screen_pt), screen_pt, gbk_paths);
}

// Does the top-level window or one of its descendants accept files?
bool tree_accepts_files(HWND top) {
  if (!IsWindow(top)) return false;
  if (GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return true;
  bool found = false;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
          *(bool*)lp = true;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&found);
  return found;
}

}  // namespace plat::user

namespace plat::headless {

bool drop_files(int x, int y, const std::vector<std::string>& gbk_paths) {
  return plat::user::deliver_drop(POINT{x, y}, gbk_paths);
}

bool drop_files(HWND hwnd, POINT client_pt, const std::vector<std::string>& gbk_paths) {
  if (!IsWindow(hwnd)) return false;
  POINT s = client_pt;
  ClientToScreen(hwnd, &s);
  return post_drop(hwnd, s, gbk_paths);
}

}  // namespace plat::headless

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  LONG now = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
  if (now == ex) return;
  SetWindowLongA(hwnd, GWL_EXSTYLE, now);  // the display backend hears of it there
}

UINT DragQueryFileA(HDROP drop, UINT file, LPSTR buf, UINT size) {
  DropView v;
  if (!read_drop(drop, &v)) return 0;
  std::vector<std::string> names = v.gbk;
  if (v.head.fWide)
    for (auto& w : v.wide) names.push_back(plat::utf16_to_gbk(w));
  if (file == 0xFFFFFFFFu) return (UINT)names.size();
  if (file >= names.size()) return 0;
  return copy_name(names[file], buf, size);
}

UINT DragQueryFileW(HDROP drop, UINT file, LPWSTR buf, UINT size) {
  DropView v;
  if (!read_drop(drop, &v)) return 0;
  std::vector<std::u16string> names = v.wide;
  if (!v.head.fWide)
    for (auto& g : v.gbk) names.push_back(plat::gbk_to_utf16(g));
  if (file == 0xFFFFFFFFu) return (UINT)names.size();
  if (file >= names.size()) return 0;
  return copy_name(names[file], (char16_t*)buf, size);
}

UINT DragQueryFile(HDROP drop, UINT file, LPSTR buf, UINT size) { return DragQueryFileA(drop, file, buf, size); }

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
  DropView v;
  if (!pt || !read_drop(drop, &v)) return FALSE;
  *pt = v.head.pt;
  return !v.head.fNC;
}

void DragFinish(HDROP drop) {
  if (drop) GlobalFree((HGLOBAL)drop);
}
