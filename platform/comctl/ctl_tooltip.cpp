// The tooltip control ("tooltips_class32"): a topmost popup that shows a tool's text
// after the pointer rests on the tool (relayed or subclassed mouse messages), tracking
// tips placed by the application, and balloon tips with an icon, a title and a stem.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/cc_bars.h"
#include "plat/winnls.h"
#include "plat/winuser_dlg.h"

using namespace plat::user;

namespace {

// show waits for the delay over a tool, pop ends a tip that has been up long enough, and leave
// polls whether the pointer is still on the tool.
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2, kLeaveTimer = 3;
constexpr UINT kLeavePoll = 100;
constexpr int kStem = 12;       // balloon stem height
constexpr int kStemOffset = 18;  // stem tip from the balloon's left edge
constexpr size_t kTextCopyMax = 80;  // what TTM_GETTEXT / TTM_GETTOOLINFO copy without a size

// One registered tool, identified by hwnd and id together. With TTF_IDISHWND the id is itself a
// window handle and that window's rectangle counts; otherwise rect applies, in client coordinates
// of hwnd.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  // Set when the text was given as LPSTR_TEXTCALLBACKA; text is then empty until a reply to
  // TTN_GETDISPINFO asks for it to be kept.
  bool callback = false;
  std::string text;
  LPARAM lparam = 0;
};

// State of one tooltip window. candidate, shown and tracking are indices into tools, with -1 for
// none, so deleting a tool has to correct all three. A hovering pointer moves a tool from
// candidate to shown by way of the show timer.
struct Tip {
  std::vector<Tool> tools;
  bool active = true;
  int initial = -1, autopop = -1, reshow = -1;  // -1: derived from the double-click time
  COLORREF bk = CLR_DEFAULT, fg = CLR_DEFAULT;
  // Negative keeps the text on one line; zero or more turns on word wrapping at that width.
  int max_width = -1;
  RECT margin{};
  std::string title;
  // Either one of the TTI_ values or an icon handle; title_icon() tells them apart.
  UINT_PTR icon = TTI_NONE;
  HFONT font = nullptr;
  int candidate = -1;  // the tool the pointer rests on, waiting for the delay
  int shown = -1;      // the tool shown
  int tracking = -1;   // the tool of an active tracking tip
  POINT track_pt{};
  std::string text;  // the shown text
  // Balloons only: true when the stem points up from a body below the target. place() decides it,
  // and layout(), the window region and paint() must all use the same value.
  bool stem_top = true;
  // Tick count of the last hide; a tool entered soon after it gets the short delay.
  DWORD popped_at = 0;
  bool clicked = false;  // a button went down on the candidate: no tip until it is left
};
CtlStates<Tip>& states() {
  static CtlStates<Tip> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
bool balloon(HWND h) { return style_of(h) & TTS_BALLOON; }

// Unset delays follow the system's double-click time: at 500 ms they are 500 before the first tip,
// 5000 for its stay and 100 when moving on to another tool.
int delay(const Tip& s, int which) {
  int base = (int)GetDoubleClickTime();
  switch (which) {
    case TTDT_INITIAL: return s.initial >= 0 ? s.initial : base;
    case TTDT_AUTOPOP: return s.autopop >= 0 ? s.autopop : base * 10;
    case TTDT_RESHOW: return s.reshow >= 0 ? s.reshow : base / 5;
  }
  return base;
}

bool same_tool(const Tool& t, HWND hwnd, UINT_PTR id) { return t.hwnd == hwnd && t.id == id; }

// Returns the index of the tool with the same hwnd and id, or -1; a null pointer also gives -1, so
// callers may pass lParam on unchecked.
int find_tool(const Tip& s, const TTTOOLINFOA* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < s.tools.size(); ++i)
    if (same_tool(s.tools[i], ti->hwnd, ti->uId)) return (int)i;
  return -1;
}

std::string resource_text(HINSTANCE inst, LPSTR p) {
  char buf[1024] = {0};
  LoadStringA(inst, (UINT)(UINT_PTR)p, buf, sizeof buf);
  return buf;
}

// Takes the three forms of text: the callback marker, a string resource loaded at once from inst,
// or a string that is copied. Null leaves the text empty.
void set_text(Tool& t, HINSTANCE inst, LPSTR p) {
  t.callback = p == LPSTR_TEXTCALLBACKA;
  t.text.clear();
  if (t.callback || !p) return;
  if (IS_INTRESOURCE(p)) t.text = resource_text(inst, p);
  else t.text = p;
}

// The caller sets cbSize and lpszText beforehand. Text is copied only into a real buffer, which
// must hold 80 bytes, and lParam is written only if the caller's structure is large enough to have
// it.
void fill_info(const Tool& t, TTTOOLINFOA* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  if (t.callback) ti->lpszText = LPSTR_TEXTCALLBACKA;
  else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText)) copy_text_bounded(t.text, ti->lpszText, kTextCopyMax);
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = t.lparam;
}

// The window that hears about a tool: its own window, else the tooltip's owner.
HWND notify_target(HWND tip, const Tool& t) { return t.hwnd ? t.hwnd : GetWindow(tip, GW_OWNER); }

LRESULT notify(HWND tip, const Tool& t, UINT code) {
  NMHDR nm{tip, t.id, code};
  HWND to = notify_target(tip, t);
  return to ? SendMessageA(to, WM_NOTIFY, t.id, (LPARAM)&nm) : 0;
}

// The text of a tool; callback tools ask with TTN_GETDISPINFO.
std::string tool_text(HWND tip, Tool& t) {
  if (!t.callback) return t.text;
  NMTTDISPINFOA di{};
  di.hdr.hwndFrom = tip;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOA;
  // The reply may fill szText, point lpszText at its own string, or name a string resource through
  // hinst. Starting at szText makes the first form work without touching the pointer.
  di.lpszText = di.szText;
  di.hinst = nullptr;
  di.uFlags = (int)t.flags;
  di.lParam = t.lparam;
  HWND to = notify_target(tip, t);
  if (to) SendMessageA(to, WM_NOTIFY, t.id, (LPARAM)&di);
  std::string out;
  if (di.hinst && IS_INTRESOURCE(di.lpszText)) out = resource_text(di.hinst, di.lpszText);
  else if (di.lpszText == di.szText) out.assign(di.szText, strnlen(di.szText, sizeof di.szText));
  else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(di.lpszText)) out = di.lpszText;
  // The owner asked to keep this answer: the tool becomes an ordinary text tool and is not asked
  // again.
  if (di.uFlags & TTF_DI_SETITEM) {
    t.callback = false;
    t.text = out;
  }
  return out;
}

// A tool with neither a window id nor an hwnd gives an empty rectangle, which contains no point,
// so it is never hit by the pointer.
RECT tool_screen_rect(const Tool& t) {
  RECT r{};
  if (t.flags & TTF_IDISHWND) {
    GetWindowRect((HWND)t.id, &r);
  } else if (t.hwnd) {
    r = t.rect;
    // A RECT is passed as two points, which converts both corners from client to screen
    // coordinates in one call.
    MapWindowPoints(t.hwnd, nullptr, (POINT*)&r, 2);
  }
  return r;
}

// The tool under a point (screen) for a message of window `from`.
int hit(const Tip& s, HWND from, POINT screen) {
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < s.tools.size(); ++i) {
      const Tool& t = s.tools[i];
      // Tracking tools are shown only on request, never because the pointer is over them.
      if (t.flags & TTF_TRACK) continue;
      if (t.flags & TTF_IDISHWND) {
        HWND tw = (HWND)t.id;
        bool mine = pass == 0 ? tw == from : IsChild(tw, from);
        if (!mine) continue;
      } else if (pass != 0 || t.hwnd != from) {
        continue;
      }
      RECT r = tool_screen_rect(t);
      if (PtInRect(&r, screen)) return (int)i;
    }
  }
  return -1;
}

HFONT tip_font(const Tip& s) { return control_font(s.font); }

// Creates a new font at each call, which the caller must delete after selecting another one into
// the device context.
HFONT bold_font(HFONT base) {
  LOGFONTA lf{};
  GetObjectA(base, sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  return CreateFontIndirectA(&lf);
}

HICON title_icon(UINT_PTR icon) {
  switch (icon) {
    case TTI_NONE: return nullptr;
    case TTI_INFO: case TTI_INFO_LARGE: return LoadIconA(nullptr, IDI_ASTERISK);
    case TTI_WARNING: case TTI_WARNING_LARGE: return LoadIconA(nullptr, IDI_EXCLAMATION);
    case TTI_ERROR: case TTI_ERROR_LARGE: return LoadIconA(nullptr, IDI_HAND);
  }
  return (HICON)icon;
}

// Shared by measuring in layout() and drawing in paint(), so that prefix handling and wrapping
// agree between the two.
UINT text_format(HWND h, const Tip& s) {
  UINT f = DT_LEFT | DT_NOCLIP;
  if (style_of(h) & TTS_NOPREFIX) f |= DT_NOPREFIX;
  f |= s.max_width >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
  return f;
}

// Where the parts go, in client coordinates of the tip window of the returned size.
struct Layout {
  SIZE size{};
  RECT body{};   // the rectangle (balloon: without the stem)
  RECT text{};
  RECT title{};
  POINT icon{};
  bool has_title = false;
};

// Computes the window size and the place of each part. A text of 100 by 13 pixels without margins
// gives a 108 by 19 window; as a balloon without title the body is 118 by 31, and the stem makes
// the window 43 high.
Layout layout(HWND h, const Tip& s, const std::string& text) {
  Layout l;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, tip_font(s));
  // DT_CALCRECT needs a width to wrap at, so a maximum of 0 is raised to 1.
  RECT tr{0, 0, s.max_width >= 0 ? std::max(1, s.max_width) : 0, 0};
  if (!text.empty())
    DrawTextA(dc, text.c_str(), (int)text.size(), &tr, text_format(h, s) | DT_CALCRECT);
  else
    tr = RECT{0, 0, 0, 0};
  bool bal = balloon(h);
  int pad = bal ? 8 : 3;
  int tw = tr.right - tr.left, th = tr.bottom - tr.top;
  int title_w = 0, title_h = 0, icon = 0;
  // Only balloons show a title; a plain tip ignores both title and icon.
  if (bal && !s.title.empty()) {
    HFONT bf = bold_font(tip_font(s));
    SelectObject(dc, bf);
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, s.title.c_str(), (int)s.title.size(), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // The bold font has to leave the device context before it is deleted.
    SelectObject(dc, tip_font(s));
    DeleteObject(bf);
    icon = title_icon(s.icon) ? 16 : 0;
    // The icon takes 16 pixels and a gap of 6, so a 60-pixel title with an icon needs 82.
    title_w = (r.right - r.left) + (icon ? icon + 6 : 0);
    title_h = std::max<int>(r.bottom - r.top, icon);
    l.has_title = true;
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  int inner_w = std::max(tw, title_w), inner_h = th + (l.has_title ? title_h + 4 : 0);
  int w = inner_w + 2 * pad + 2 + s.margin.left + s.margin.right;
  int hh = inner_h + 2 * (bal ? pad : 2) + 2 + s.margin.top + s.margin.bottom;
  int top = bal && s.stem_top ? kStem : 0;
  l.body = RECT{0, top, w, top + hh};
  // The stem's height is added on either side alike, so the size does not depend on stem_top;
  // place() relies on that when it picks the side.
  l.size = SIZE{w, hh + (bal ? kStem : 0)};
  int x = 1 + pad + s.margin.left, y = top + 1 + (bal ? pad : 2) + s.margin.top;
  if (l.has_title) {
    l.icon = POINT{x, y};
    l.title = RECT{x + (icon ? icon + 6 : 0), y, x + title_w, y + title_h};
    y += title_h + 4;
  }
  l.text = RECT{x, y, x + std::max(tw, inner_w), y + th};
  return l;
}

// Returns a region the caller owns: a rounded body joined with the triangle of the stem. With the
// stem on top the corners are (18, 0), (18, 14) and (34, 14), two pixels into the body so that no
// gap shows.
HRGN balloon_region(const Layout& l, bool stem_top) {
  // The region leaves out its right and bottom edges, hence the extra pixel on both.
  HRGN body = CreateRoundRectRgn(l.body.left, l.body.top, l.body.right + 1, l.body.bottom + 1, 14, 14);
  POINT tri[3];
  if (stem_top) {
    tri[0] = POINT{kStemOffset, 0};
    tri[1] = POINT{kStemOffset, l.body.top + 2};
    tri[2] = POINT{kStemOffset + kStem + 4, l.body.top + 2};
  } else {
    tri[0] = POINT{kStemOffset, l.size.cy};
    tri[1] = POINT{kStemOffset, l.body.bottom - 2};
    tri[2] = POINT{kStemOffset + kStem + 4, l.body.bottom - 2};
  }
  HRGN stem = CreatePolygonRgn(tri, 3, WINDING);
  CombineRgn(body, body, stem, RGN_OR);
  DeleteObject(stem);
  return body;
}

COLORREF bk_color(const Tip& s) { return s.bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s.bk; }
COLORREF fg_color(const Tip& s) { return s.fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s.fg; }

void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  // Laid out again from the stored text and stem side, which show() and place() set, so the parts
  // match the window as it was sized.
  Layout l = layout(h, *s, s->text);
  HBRUSH bk = CreateSolidBrush(bk_color(*s));
  HBRUSH edge = CreateSolidBrush(fg_color(*s));
  if (balloon(h)) {
    HRGN rgn = balloon_region(l, s->stem_top);
    FillRgn(dc, rgn, bk);
    FrameRgn(dc, rgn, edge, 1, 1);
    DeleteObject(rgn);
  } else {
    RECT rc{0, 0, l.size.cx, l.size.cy};
    FillRect(dc, &rc, bk);
    FrameRect(dc, &rc, edge);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg_color(*s));
  HGDIOBJ old = SelectObject(dc, tip_font(*s));
  if (l.has_title) {
    HICON ic = title_icon(s->icon);
    if (ic) DrawIconEx(dc, l.icon.x, l.icon.y, ic, 16, 16, 0, nullptr, DI_NORMAL);
    HFONT bf = bold_font(tip_font(*s));
    SelectObject(dc, bf);
    DrawTextA(dc, s->title.c_str(), (int)s->title.size(), &l.title, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, tip_font(*s));
    DeleteObject(bf);
  }
  DrawTextA(dc, s->text.c_str(), (int)s->text.size(), &l.text, text_format(h, *s));
  SelectObject(dc, old);
  DeleteObject(bk);
  DeleteObject(edge);
}

// Places the tip: tracking tips at the track point, centred tips below the tool,
// others below the pointer; balloons put their stem's tip on that point.
POINT place(HWND h, Tip& s, const Tool& t, Layout& l) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  POINT target;
  bool track = s.tracking >= 0;
  if (track) {
    target = s.track_pt;
  } else if (t.flags & TTF_CENTERTIP) {
    RECT r = tool_screen_rect(t);
    target = POINT{(r.left + r.right) / 2, r.bottom};
  } else {
    GetCursorPos(&target);
    if (!balloon(h)) target.y += 20;  // below the pointer's arrow
  }
  POINT at;
  if (balloon(h)) {
    // The balloon goes above the target only if it does not fit below and does fit above. With a
    // screen height of 1080, a target at 1060 and a 43-pixel balloon, 1103 is too low and 1017 is
    // not negative, so it goes up.
    s.stem_top = !(target.y + l.size.cy > sh && target.y - l.size.cy >= 0);
    // The body lies at another height when the stem changes sides, so the parts are placed anew.
    l = layout(h, s, s.text);
    at = POINT{target.x - kStemOffset, s.stem_top ? target.y : target.y - l.size.cy};
  } else if ((t.flags & TTF_CENTERTIP) && !track) {
    at = POINT{target.x - l.size.cx / 2, target.y};
  } else {
    at = target;
  }
  // Only an active tracking tip with TTF_ABSOLUTE may leave the screen. The inner max keeps the
  // clamp's upper bound from falling below its lower one when the tip is larger than the screen.
  if (!(track && (t.flags & TTF_ABSOLUTE))) {
    at.x = std::clamp<int>(at.x, 0, std::max(0, sw - (int)l.size.cx));
    at.y = std::clamp<int>(at.y, 0, std::max(0, sh - (int)l.size.cy));
  }
  return at;
}

void hide(HWND h, Tip& s) {
  KillTimer(h, kPopTimer);
  KillTimer(h, kLeaveTimer);
  if (s.shown < 0) return;
  int was = s.shown;
  // Cleared before the notification, so a handler that makes the tip hide again ends at the test
  // above and sends no second TTN_POP.
  s.shown = -1;
  ShowWindow(h, SW_HIDE);
  s.popped_at = GetTickCount();
  if (was < (int)s.tools.size()) notify(h, s.tools[was], TTN_POP);
}

// Brings up the tip of one tool: fetch the text, end any other tip, compute size and place, shape
// the window, notify, and only then make it visible. Tracking must be set beforehand, as it
// decides the position and whether timers run.
void show(HWND h, int idx) {
  auto s = states().get(h);
  if (idx < 0 || idx >= (int)s->tools.size()) return;
  Tool& t = s->tools[idx];
  std::string text = tool_text(h, t);
  if (idx >= (int)s->tools.size()) return;  // the callback deleted it
  // A tool without text has no tip, and one that is already up goes away.
  if (text.empty()) {
    hide(h, *s);
    return;
  }
  if (s->shown >= 0 && s->shown != idx) hide(h, *s);
  // Stored before place() and paint() run, as both work from the saved text and not from the tool.
  s->text = text;
  s->shown = idx;
  s->stem_top = true;
  Layout l = layout(h, *s, text);
  POINT at = place(h, *s, s->tools[idx], l);
  SetWindowPos(h, HWND_TOPMOST, at.x, at.y, l.size.cx, l.size.cy, SWP_NOACTIVATE);
  // The system owns the region after this call, so it is not deleted here. A plain tip clears the
  // region a former balloon may have left.
  if (balloon(h)) SetWindowRgn(h, balloon_region(l, s->stem_top), FALSE);
  else SetWindowRgn(h, nullptr, FALSE);
  // TTN_SHOW: a non-zero reply means the owner placed the tip itself
  notify(h, s->tools[idx], TTN_SHOW);
  // Shows the window without moving or sizing it, so a position the owner chose while handling
  // TTN_SHOW stays.
  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  // A tracking tip stays until the application ends it, so it gets neither the time limit nor the
  // polling.
  if (s->tracking < 0) {
    SetTimer(h, kPopTimer, (UINT)delay(*s, TTDT_AUTOPOP), nullptr);
    SetTimer(h, kLeaveTimer, kLeavePoll, nullptr);
  }
}

// Without TTS_ALWAYSTIP a tip appears only if the active window is the top-level window of the
// tooltip's owner or is owned by that window. A tooltip without an owner is not restricted.
bool may_show(HWND h) {
  if (style_of(h) & TTS_ALWAYSTIP) return true;
  HWND own = GetWindow(h, GW_OWNER);
  if (!own) return true;
  HWND act = GetActiveWindow();
  return act && (GetAncestor(own, GA_ROOT) == act || GetWindow(act, GW_OWNER) == GetAncestor(own, GA_ROOT));
}

// Turns mouse messages of the tools' windows into tips. A move onto a new tool makes it the
// candidate and starts the show timer, a move off all tools hides the tip, and a button press or
// release silences the tool until the pointer leaves it.
void relay(HWND h, const MSG* m) {
  if (!m) return;
  auto s = states().get(h);
  if (!s->active || s->tracking >= 0) return;
  bool button = m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN || m->message == WM_MBUTTONDOWN ||
                m->message == WM_LBUTTONUP || m->message == WM_RBUTTONUP || m->message == WM_MBUTTONUP ||
                m->message == WM_NCLBUTTONDOWN || m->message == WM_NCRBUTTONDOWN;
  bool move = m->message == WM_MOUSEMOVE || m->message == WM_NCMOUSEMOVE;
  if (!button && !move) return;
  POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
  // Client mouse messages carry client coordinates and are converted; the non-client ones already
  // carry screen coordinates.
  if (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST) ClientToScreen(m->hwnd, &pt);
  int tool = hit(*s, m->hwnd, pt);
  if (button) {
    KillTimer(h, kShowTimer);
    hide(h, *s);
    s->candidate = tool;
    s->clicked = tool >= 0;
    return;
  }
  // Nothing changes while the pointer stays on a clicked tool, on the tool being shown, or outside
  // all tools when nothing is up.
  if (tool == s->candidate && (s->clicked || s->shown == tool)) return;
  if (tool != s->candidate) s->clicked = false;
  if (tool < 0) {
    KillTimer(h, kShowTimer);
    s->candidate = -1;
    hide(h, *s);
    return;
  }
  if (tool == s->candidate) return;  // already waiting for this one
  // Moving on from a visible or just hidden tip uses the short delay. The unsigned difference of
  // the tick counts stays right when the counter wraps.
  bool recent = s->shown >= 0 || (GetTickCount() - s->popped_at) < (DWORD)delay(*s, TTDT_INITIAL);
  if (s->shown >= 0) hide(h, *s);
  s->candidate = tool;
  if (!may_show(h)) return;
  SetTimer(h, kShowTimer, (UINT)std::max(1, delay(*s, recent ? TTDT_RESHOW : TTDT_INITIAL)), nullptr);
}

// ---- TTF_SUBCLASS: the tool's window relays its own mouse messages ----------------
struct Sub {
  WNDPROC orig = nullptr;
  std::vector<HWND> tips;
};
std::mutex& sub_mutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, Sub>& subs() {
  static std::map<HWND, Sub> m;
  return m;
}

LRESULT CALLBACK sub_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC orig;
  // The list is copied under the lock and used after it is released. Relaying can add or delete
  // tools, and that takes the same mutex, which a thread must not lock twice.
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> lk(sub_mutex());
    auto it = subs().find(w);
    if (it == subs().end()) return DefWindowProcA(w, msg, wp, lp);
    orig = it->second.orig;
    tips = it->second.tips;
    // Last message of the window: the entry goes now, so a later window with the same handle value
    // does not inherit it. The old procedure still gets this message below.
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)orig);
      subs().erase(it);
    }
  }
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_NCMOUSEMOVE) {
    MSG m{w, msg, wp, lp, GetTickCount(), {}};
    GetCursorPos(&m.pt);
    for (HWND t : tips)
      if (IsWindow(t)) SendMessageA(t, TTM_RELAYEVENT, 0, (LPARAM)&m);
  }
  return CallWindowProcA(orig, w, msg, wp, lp);
}

HWND sub_window(const Tool& t) { return (t.flags & TTF_IDISHWND) ? (HWND)t.id : t.hwnd; }

void subclass(HWND tip, const Tool& t) {
  HWND w = sub_window(t);
  if (!(t.flags & TTF_SUBCLASS) || !IsWindow(w)) return;
  std::lock_guard<std::mutex> lk(sub_mutex());
  auto it = subs().find(w);
  if (it == subs().end()) {
    Sub s;
    s.orig = (WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC);
    s.tips.push_back(tip);
    // The entry is stored before the procedure is replaced, so sub_proc finds it from the first
    // message on.
    subs()[w] = s;
    SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)sub_proc);
  } else if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end()) {
    it->second.tips.push_back(tip);
  }
}

// Drops a tip's relaying from a window when no tool of that tip needs it any more.
void unsubclass(HWND tip, const Tip& s, HWND w) {
  for (const Tool& t : s.tools)
    if ((t.flags & TTF_SUBCLASS) && sub_window(t) == w) return;
  std::lock_guard<std::mutex> lk(sub_mutex());
  auto it = subs().find(w);
  if (it == subs().end()) return;
  auto& v = it->second.tips;
  v.erase(std::remove(v.begin(), v.end(), tip), v.end());
  // The old procedure is put back only while sub_proc is still the outermost one. If someone else
  // has subclassed on top, the entry stays, because their chain still calls sub_proc.
  if (v.empty() && IsWindow(w) && (WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC) == sub_proc) {
    SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)it->second.orig);
    subs().erase(it);
  }
}

// Runs show() again for the tool that is up, which asks for the text anew, recomputes size and
// place, and restarts the display time.
void refresh_shown(HWND h, Tip& s) {
  if (s.shown < 0) return;
  int idx = s.shown;
  s.shown = -1;
  KillTimer(h, kPopTimer);
  show(h, idx);
}

LRESULT CALLBACK tooltip_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      // always an unframed, non-activating popup
      DWORD st = style_of(h);
      st = (st & ~(WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) | WS_POPUP;
      SetWindowLongA(h, GWL_STYLE, (LONG)st);
      SetWindowLongA(h, GWL_EXSTYLE, (LONG)(GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_TOOLWINDOW));
      break;
    }
    case WM_CREATE:
      states().get(h);
      return 0;
    case WM_DESTROY: {
      auto s = states().get(h);
      std::vector<HWND> ws;
      for (const Tool& t : s->tools)
        if (t.flags & TTF_SUBCLASS) ws.push_back(sub_window(t));
      // The tools are cleared before the loop so that unsubclass() finds none in need of a window.
      // A window listed twice does no harm, as the second call finds nothing to remove.
      s->tools.clear();
      for (HWND w : ws) unsubclass(h, *s, w);
      break;
    }
    case WM_NCDESTROY:
      states().drop(h);
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST: {
      auto s = states().get(h);
      // Reports the tip as transparent so that the mouse reaches the window of the tool beneath
      // it.
      if (s->shown >= 0 && s->shown < (int)s->tools.size() && (s->tools[s->shown].flags & TTF_TRANSPARENT))
        return HTTRANSPARENT;
      return HTCLIENT;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      auto s = states().get(h);
      if (s->tracking < 0) hide(h, *s);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_SETFONT:
      states().get(h)->font = (HFONT)wp;
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)states().get(h)->font;
    case WM_TIMER: {
      auto s = states().get(h);
      if (wp == kShowTimer) {
        // Windows timers repeat, so each one-shot use ends its timer first.
        KillTimer(h, kShowTimer);
        POINT p;
        GetCursorPos(&p);
        int idx = s->candidate;
        if (idx >= 0 && idx < (int)s->tools.size()) {
          RECT r = tool_screen_rect(s->tools[idx]);
          // The pointer may have left, or the activation changed, during the delay without a
          // relayed message, so everything is tested again.
          if (PtInRect(&r, p) && s->active && may_show(h)) show(h, idx);
        }
        return 0;
      }
      if (wp == kPopTimer) {
        KillTimer(h, kPopTimer);
        if (s->tracking < 0) {
          hide(h, *s);
          s->clicked = true;  // no new tip until the pointer leaves the tool
        }
        return 0;
      }
      if (wp == kLeaveTimer) {
        // Leaving a window sends it no further moves, so while a tip is up the pointer is compared
        // with the tool's rectangle every 100 ms.
        if (s->shown < 0 || s->tracking >= 0) {
          KillTimer(h, kLeaveTimer);
          return 0;
        }
        POINT p;
        GetCursorPos(&p);
        RECT r = tool_screen_rect(s->tools[s->shown]);
        if (!PtInRect(&r, p)) {
          hide(h, *s);
          s->candidate = -1;
        }
        return 0;
      }
      break;
    }
    case TTM_ACTIVATE: {
      auto s = states().get(h);
      s->active = wp != 0;
      if (!s->active) {
        KillTimer(h, kShowTimer);
        // Deactivating ends an ordinary tip but leaves a tracking tip alone.
        if (s->tracking < 0) hide(h, *s);
      }
      return 0;
    }
    case TTM_ADDTOOLA: {
      auto* ti = (const TTTOOLINFOA*)lp;
      if (!ti || ti->cbSize < TTTOOLINFOA_V1_SIZE) return FALSE;
      auto s = states().get(h);
      // The pair of hwnd and id must stay unique, since the other messages find a tool by it; a
      // duplicate is refused.
      if (find_tool(*s, ti) >= 0) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) t.lparam = ti->lParam;
      set_text(t, ti->hinst, ti->lpszText);
      s->tools.push_back(t);
      subclass(h, t);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      auto s = states().get(h);
      int i = find_tool(*s, (const TTTOOLINFOA*)lp);
      if (i < 0) return 0;
      // Hidden while the tool still exists, because TTN_POP is sent with its id and window.
      if (s->shown == i) hide(h, *s);
      if (s->tracking == i) s->tracking = -1;
      HWND w = sub_window(s->tools[i]);
      bool sub = s->tools[i].flags & TTF_SUBCLASS;
      s->tools.erase(s->tools.begin() + i);
      // Keeps the indices on the same tools after the erase: with tool 2 deleted, 3 becomes 2, 1
      // stays and 2 becomes -1.
      auto fix = [i](int& v) {
        if (v == i) v = -1;
        else if (v > i) --v;
      };
      fix(s->shown);
      fix(s->candidate);
      fix(s->tracking);
      if (sub) unsubclass(h, *s, w);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      auto s = states().get(h);
      auto* ti = (const TTTOOLINFOA*)lp;
      int i = find_tool(*s, ti);
      if (i < 0) return 0;
      s->tools[i].rect = ti->rect;
      if (s->shown == i && (s->tools[i].flags & TTF_CENTERTIP)) refresh_shown(h, *s);  // follows the tool
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      auto s = states().get(h);
      auto* ti = (const TTTOOLINFOA*)lp;
      int i = find_tool(*s, ti);
      if (i < 0) return 0;
      s->tools[i].hinst = ti->hinst;
      set_text(s->tools[i], ti->hinst, ti->lpszText);
      if (s->shown == i) refresh_shown(h, *s);
      return 0;
    }
    case TTM_GETTEXTA: {
      auto s = states().get(h);
      auto* ti = (TTTOOLINFOA*)lp;
      int i = find_tool(*s, ti);
      if (i < 0 || !ti->lpszText) return 0;
      std::string text = tool_text(h, s->tools[i]);
      // wp is the size of the caller's buffer; zero means the caller relies on the fixed 80 bytes.
      copy_text_bounded(text, ti->lpszText, wp ? (size_t)wp : kTextCopyMax);
      return 0;
    }
    case TTM_GETTOOLINFOA: {
      auto s = states().get(h);
      auto* ti = (TTTOOLINFOA*)lp;
      int i = find_tool(*s, ti);
      if (i < 0) return FALSE;
      fill_info(s->tools[i], ti);
      return TRUE;
    }
    case TTM_SETTOOLINFOA: {
      auto s = states().get(h);
      auto* ti = (const TTTOOLINFOA*)lp;
      int i = find_tool(*s, ti);
      if (i < 0) return 0;
      Tool& t = s->tools[i];
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) t.lparam = ti->lParam;
      set_text(t, ti->hinst, ti->lpszText);
      subclass(h, t);
      if (s->shown == i) refresh_shown(h, *s);
      return 0;
    }
    case TTM_HITTESTA: {
      auto* hi = (TTHITTESTINFOA*)lp;
      if (!hi) return FALSE;
      auto s = states().get(h);
      POINT p = hi->pt;
      ClientToScreen(hi->hwnd, &p);
      int i = hit(*s, hi->hwnd, p);
      if (i < 0) return FALSE;
      if (hi->ti.cbSize >= TTTOOLINFOA_V1_SIZE) fill_info(s->tools[i], &hi->ti);
      return TRUE;
    }
    case TTM_GETTOOLCOUNT:
      return (LRESULT)states().get(h)->tools.size();
    case TTM_ENUMTOOLSA: {
      auto s = states().get(h);
      auto* ti = (TTTOOLINFOA*)lp;
      if (!ti || wp >= s->tools.size()) return FALSE;
      fill_info(s->tools[wp], ti);
      return TRUE;
    }
    case TTM_GETCURRENTTOOLA: {
      auto s = states().get(h);
      int i = s->shown;
      if (i < 0) return FALSE;
      if (lp) fill_info(s->tools[i], (TTTOOLINFOA*)lp);
      return TRUE;
    }
    case TTM_WINDOWFROMPOINT:
      return lp ? (LRESULT)WindowFromPoint(*(const POINT*)lp) : 0;
    case TTM_RELAYEVENT:
      relay(h, (const MSG*)lp);
      return 0;
    case TTM_TRACKACTIVATE: {
      auto s = states().get(h);
      int i = find_tool(*s, (const TTTOOLINFOA*)lp);
      if (wp) {
        if (i < 0 || !(s->tools[i].flags & TTF_TRACK)) return 0;
        KillTimer(h, kShowTimer);
        if (s->shown >= 0 && s->shown != i) hide(h, *s);
        // Set before show(), which then uses the track point and starts no timers.
        s->tracking = i;
        s->shown = -1;
        show(h, i);
      } else if (s->tracking >= 0 && (i < 0 || i == s->tracking)) {
        s->tracking = -1;
        hide(h, *s);
      }
      return 0;
    }
    case TTM_TRACKPOSITION: {
      auto s = states().get(h);
      // Kept even while no tip is up, so the application can set the position before it activates
      // tracking.
      s->track_pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (s->tracking >= 0 && s->shown == s->tracking) {
        Layout l = layout(h, *s, s->text);
        bool stem = s->stem_top;
        POINT at = place(h, *s, s->tools[s->tracking], l);
        SetWindowPos(h, HWND_TOPMOST, at.x, at.y, l.size.cx, l.size.cy, SWP_NOACTIVATE);
        // The window region depends on the side of the stem, so it is rebuilt only when the move
        // has flipped the balloon.
        if (balloon(h) && stem != s->stem_top) {
          SetWindowRgn(h, balloon_region(l, s->stem_top), TRUE);
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    }
    case TTM_SETDELAYTIME: {
      auto s = states().get(h);
      // The low word is signed, and any negative delay means derived again. TTDT_AUTOMATIC with
      // 500 sets 500, 5000 and 100, the same ratios as delay() uses.
      int v = (int)(SHORT)LOWORD(lp);
      switch (wp) {
        case TTDT_AUTOMATIC:
          if (v < 0) s->initial = s->autopop = s->reshow = -1;
          else s->initial = v, s->autopop = v * 10, s->reshow = v / 5;
          break;
        case TTDT_INITIAL: s->initial = v; break;
        case TTDT_AUTOPOP: s->autopop = v; break;
        case TTDT_RESHOW: s->reshow = v; break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return delay(*states().get(h), (int)wp);
    case TTM_SETTIPBKCOLOR:
      states().get(h)->bk = (COLORREF)wp;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      states().get(h)->fg = (COLORREF)wp;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return bk_color(*states().get(h));
    case TTM_GETTIPTEXTCOLOR:
      return fg_color(*states().get(h));
    case TTM_SETMAXTIPWIDTH: {
      auto s = states().get(h);
      int old = s->max_width;
      s->max_width = (int)lp;
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return states().get(h)->max_width;
    case TTM_SETMARGIN:
      if (lp) states().get(h)->margin = *(const RECT*)lp;
      return 0;
    case TTM_GETMARGIN:
      if (lp) *(RECT*)lp = states().get(h)->margin;
      return 0;
    case TTM_POP: {
      auto s = states().get(h);
      KillTimer(h, kShowTimer);
      s->tracking = -1;
      hide(h, *s);
      return 0;
    }
    case TTM_POPUP: {
      auto s = states().get(h);
      POINT p;
      GetCursorPos(&p);
      // Looks under the pointer first and falls back to the tool last entered.
      int i = hit(*s, WindowFromPoint(p), p);
      if (i < 0) i = s->candidate;
      if (i >= 0 && s->active) show(h, i);
      return 0;
    }
    case TTM_UPDATE: {
      auto s = states().get(h);
      refresh_shown(h, *s);
      return 0;
    }
    case TTM_GETBUBBLESIZE: {
      auto s = states().get(h);
      int i = find_tool(*s, (const TTTOOLINFOA*)lp);
      if (i < 0) return 0;
      std::string text = tool_text(h, s->tools[i]);
      Layout l = layout(h, *s, text);
      return MAKELONG(l.size.cx, l.size.cy);
    }
    case TTM_ADJUSTRECT: {
      auto* r = (RECT*)lp;
      if (!r) return FALSE;
      auto s = states().get(h);
      // The border pixel plus the padding of layout(): 8 + 1 for a balloon, otherwise 3 + 1 across
      // and 2 + 1 down.
      int pad = balloon(h) ? 9 : 4;
      int dx = pad + s->margin.left, dy = (balloon(h) ? 9 : 3) + s->margin.top;
      if (wp) InflateRect(r, dx, dy);
      else InflateRect(r, -dx, -dy);
      return TRUE;
    }
    case TTM_SETTITLEA: {
      auto s = states().get(h);
      s->icon = wp;
      // The title is cut to 99 characters; null clears it.
      s->title = lp ? std::string((const char*)lp).substr(0, 99) : std::string();
      if (s->shown >= 0) refresh_shown(h, *s);
      return TRUE;
    }
    case TTM_GETTITLE: {
      auto* gt = (TTGETTITLE*)lp;
      if (!gt) return 0;
      auto s = states().get(h);
      gt->uTitleBitmap = (UINT)s->icon;
      if (gt->pszTitle && gt->cch) {
        int n = MultiByteToWideChar(CP_ACP, 0, s->title.c_str(), -1, gt->pszTitle, (int)gt->cch);
        // A failed conversion, including one for lack of room, gives an empty title; the last
        // position is zeroed in any case.
        if (n <= 0) gt->pszTitle[0] = 0;
        gt->pszTitle[gt->cch - 1] = 0;
      }
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_tooltip_class() {
  register_control_class(TOOLTIPS_CLASSA, tooltip_proc, CS_DBLCLKS | CS_SAVEBITS);
}
// Registers the window class during static initialisation.
ControlClassRegistrar reg(register_tooltip_class);

}  // namespace
