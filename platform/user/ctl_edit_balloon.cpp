// The edit control's balloon tip (EM_SHOWBALLOONTIP): a tracking balloon of the common
// controls' tooltip class (none when that library is not loaded).
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "plat/cc_bars.h"
#include "plat/winnls.h"
#include "plat/winuser.h"

namespace {

std::mutex& balloon_mutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, HWND>& edit_balloons() {  // edit -> its balloon tooltip
  static std::map<HWND, HWND> m;
  return m;
}

std::string to_gbk(LPCWSTR w) {
  if (!w) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string s((size_t)n, '\0');
  WideCharToMultiByte(CP_ACP, 0, w, -1, s.data(), n, nullptr, nullptr);
  if (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

}  // namespace

namespace plat::user {

BOOL edit_hide_balloon(HWND edit) {
  HWND tip = nullptr;
  {
    std::lock_guard<std::mutex> lk(balloon_mutex());
    auto it = edit_balloons().find(edit);
    if (it == edit_balloons().end()) return FALSE;
    tip = it->second;
    edit_balloons().erase(it);
  }
  if (IsWindow(tip)) DestroyWindow(tip);
  return TRUE;
}

// A tracking balloon with the record's icon, title and text, its stem on the edit's
// lower edge at the caret.
BOOL edit_show_balloon(HWND edit, const EDITBALLOONTIP* tip) {
  if (!tip || tip->cbStruct < 16 || !IsWindow(edit)) return FALSE;  // 16: the record's 32-bit size
  edit_hide_balloon(edit);
  HWND tt = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            0, 0, 0, 0, edit, nullptr, nullptr, nullptr);
  if (!tt) return FALSE;
  std::string text = to_gbk(tip->pszText), title = to_gbk(tip->pszTitle);
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
  ti.hwnd = edit;
  ti.uId = (UINT_PTR)edit;
  ti.lpszText = text.data();
  SendMessageA(tt, TTM_ADDTOOLA, 0, (LPARAM)&ti);
  SendMessageA(tt, TTM_SETMAXTIPWIDTH, 0, 300);
  if (!title.empty() || tip->ttiIcon != TTI_NONE) SendMessageA(tt, TTM_SETTITLEA, (WPARAM)tip->ttiIcon, (LPARAM)title.c_str());
  POINT caret{0, 0};
  if (GetFocus() == edit) GetCaretPos(&caret);
  RECT er;
  GetClientRect(edit, &er);
  POINT at{std::clamp<int>(caret.x, 0, std::max(0, (int)er.right - 1)), er.bottom};
  ClientToScreen(edit, &at);
  SendMessageA(tt, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  SendMessageA(tt, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
  std::lock_guard<std::mutex> lk(balloon_mutex());
  edit_balloons()[edit] = tt;
  return TRUE;
}

HWND edit_balloon_window(HWND edit) {
  std::lock_guard<std::mutex> lk(balloon_mutex());
  auto it = edit_balloons().find(edit);
  return it == edit_balloons().end() ? nullptr : it->second;
}

}  // namespace plat::user
