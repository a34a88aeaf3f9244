// The view window: one document laid out in lines, painted in the theme's fonts, scrolled by
// the wheel and the scroll bar; links are coloured and handed to the system browser.
#include <GDIMgr.h>
#include <GdiProperty.h>
#include <Proxy.h>
#include <plat/textconv.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <thread>

#include "webvane_impl.h"

namespace webvane {

namespace {

const char kViewClass[] = "WebvaneView";
const UINT kMsgLoaded = WM_APP + 0x2F0;  // wParam: the load's generation
const int kMargin = 12;
const int kIndent = 24;
const int kThemeBodyFont = 0;  // the theme's font of dialog texts
const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kTextColour = RGB(34, 34, 34);
const COLORREF kLinkColour = RGB(0, 102, 204);

enum FontKind { F_BODY, F_BOLD, F_TITLE, F_H1, F_H2, F_H3, F_H4, F_H5, F_H6, F_COUNT };

// One piece of a line: a part of a run, placed at (x, y) in document coordinates.
struct Piece {
  const char16_t* text;
  int len;
  int x, y, w, h;
  FontKind font;
  int link;
};

// A web load in flight: the worker fills it, the view takes it on kMsgLoaded.
struct Pending {
  std::mutex m;
  bool done = false;  // guarded by m
  Loaded result;      // guarded by m
};

// The view's state; UI thread only. pieces point into doc's runs (and marker texts).
struct View {
  HWND hwnd = nullptr;
  std::string address;  // GBK
  Document doc;
  std::vector<std::u16string> markers;  // list markers and the title, owned for pieces
  std::vector<Piece> pieces;
  int laid_width = -1;
  int height = 0;  // document height
  int scroll = 0;
  int line_step = 20;
  int pressed_link = -1;
  HFONT fonts[F_COUNT] = {};
  int font_height[F_COUNT] = {};
  std::shared_ptr<Pending> pending;
  WPARAM generation = 0;
};

View* view_of(HWND h) {
  if (!h || !::IsWindow(h)) return nullptr;
  char cls[32] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  if (strcmp(cls, kViewClass) != 0) return nullptr;
  return reinterpret_cast<View*>(::GetWindowLongPtrA(h, 0));
}

void make_fonts(View& v) {
  LOGFONTA base{};
  base.lfHeight = -14;
  base.lfWeight = FW_NORMAL;
  base.lfCharSet = GB2312_CHARSET;
  strcpy(base.lfFaceName, "微软雅黑");
  if (const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(kThemeBodyFont))
    if (f->GetFont()) ::GetObjectA(f->GetFont(), sizeof base, &base);
  const int body = std::max(10, std::abs(base.lfHeight));
  struct Spec {
    double scale;
    bool bold;
  } specs[F_COUNT] = {{1, false}, {1, true}, {1.5, true}, {2, true},     {1.5, true},
                      {1.17, true}, {1, true}, {0.83, true}, {0.67, true}};
  HDC dc = ::GetDC(v.hwnd);
  for (int k = 0; k < F_COUNT; ++k) {
    LOGFONTA lf = base;
    lf.lfHeight = -std::max(9, (int)(body * specs[k].scale + 0.5));
    lf.lfWeight = specs[k].bold ? FW_BOLD : std::min<LONG>(base.lfWeight, FW_NORMAL);
    v.fonts[k] = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, v.fonts[k]);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    v.font_height[k] = tm.tmHeight + tm.tmExternalLeading;
    ::SelectObject(dc, old);
  }
  ::ReleaseDC(v.hwnd, dc);
  v.line_step = v.font_height[F_BODY] * 3 / 2;
}

void free_fonts(View& v) {
  for (HFONT& f : v.fonts)
    if (f) ::DeleteObject(f), f = nullptr;
}

bool is_cjk(char16_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF) && c < 0xFF00; }
// Punctuation that never starts a line, and that never ends one.
bool is_closing(char16_t c) { return std::u16string_view(u"，。、；：？！）》」』】〉”’,.;:?!)]%").find(c) != std::u16string_view::npos; }
bool is_opening(char16_t c) { return std::u16string_view(u"（《「『【〈“‘([").find(c) != std::u16string_view::npos; }
bool breakable_before(const char16_t* t, int i) {
  if (is_closing(t[i]) || is_opening(t[i - 1])) return false;
  return t[i - 1] == u' ' || is_cjk(t[i]) || is_cjk(t[i - 1]) || (is_closing(t[i - 1]) && t[i - 1] > 0xFF);
}

// Lays the document out for a content width; pieces in reading order.
class Layout {
 public:
  Layout(View& v, HDC dc, int width) : v_(v), dc_(dc), left_(kMargin), right_(std::max(kMargin + 40, width - kMargin)) {}

  void run() {
    v_.pieces.clear();
    v_.markers.clear();
    v_.markers.reserve(v_.doc.blocks.size() + 1);
    y_ = kMargin;
    if (!v_.doc.title.empty()) {
      v_.markers.push_back(v_.doc.title);
      block_start(F_TITLE, left_);
      place_text(v_.markers.back().data(), (int)v_.markers.back().size(), F_TITLE, -1);
      block_end(v_.font_height[F_BODY]);
    }
    for (const Block& b : v_.doc.blocks) block(b);
    v_.height = y_ + kMargin;
  }

 private:
  void block(const Block& b) {
    FontKind body = F_BODY;
    int indent = left_;
    if (b.kind == BlockKind::Heading) {
      body = (FontKind)(F_H1 + std::clamp(b.level, 1, 6) - 1);
      y_ += v_.font_height[body] / 3;
    }
    if (b.kind == BlockKind::Item) {
      indent = left_ + kIndent * std::max(1, b.level);
      v_.markers.push_back(b.number ? plat::gbk_to_utf16(std::to_string(b.number) + ".") : std::u16string(u"\u2022"));
      const std::u16string& m = v_.markers.back();
      SIZE sz{};
      ::SelectObject(dc_, v_.fonts[F_BODY]);
      ::GetTextExtentPoint32W(dc_, (LPCWSTR)m.data(), (int)m.size(), &sz);
      v_.pieces.push_back({m.data(), (int)m.size(), indent - 6 - sz.cx, y_, sz.cx, v_.font_height[F_BODY], F_BODY, -1});
    }
    block_start(body, indent);
    for (const Run& r : b.runs) {
      if (r.text == u"\n") {
        new_line();
        continue;
      }
      FontKind f = body == F_BODY && r.bold ? F_BOLD : body;
      place_text(r.text.data(), (int)r.text.size(), f, r.link);
    }
    block_end(b.kind == BlockKind::Item ? v_.font_height[F_BODY] / 4 : v_.font_height[F_BODY] * 2 / 3);
  }

  void block_start(FontKind f, int indent) {
    indent_ = indent;
    x_ = indent;
    line_h_ = v_.font_height[f] + v_.font_height[f] / 4;
  }
  void block_end(int gap) { y_ += line_h_ + gap; }
  void new_line() {
    y_ += line_h_;
    x_ = indent_;
  }

  void place_text(const char16_t* t, int n, FontKind f, int link) {
    if (n <= 0) return;
    ::SelectObject(dc_, v_.fonts[f]);
    dx_.resize((size_t)n);
    int fit = 0;
    SIZE sz{};
    ::GetTextExtentExPointW(dc_, (LPCWSTR)t, n, INT_MAX, &fit, dx_.data(), &sz);
    int pos = 0;
    const int h = v_.font_height[f];
    while (pos < n) {
      if (x_ == indent_)
        while (pos < n && t[pos] == u' ') ++pos;  // no space at a line's start
      if (pos >= n) break;
      const int base = pos ? dx_[pos - 1] : 0;
      const int avail = right_ - x_;
      // the most characters from pos that fit
      int k = (int)(std::upper_bound(dx_.begin() + pos, dx_.end(), base + avail) - (dx_.begin() + pos));
      if (k >= n - pos) {
        v_.pieces.push_back({t + pos, n - pos, x_, y_, dx_[n - 1] - base, h, f, link});
        x_ += dx_[n - 1] - base;
        return;
      }
      int cut = -1;
      for (int b = pos + k; b > pos; --b)
        if (breakable_before(t, b)) {
          cut = b;
          break;
        }
      if (cut < 0 && x_ > indent_) {
        new_line();
        continue;
      }
      if (cut < 0) cut = pos + std::max(1, k);
      if (cut < n && t[cut] >= 0xDC00 && t[cut] <= 0xDFFF) ++cut;  // keep a surrogate pair whole
      int end = cut;
      while (end > pos && t[end - 1] == u' ') --end;
      if (end > pos) v_.pieces.push_back({t + pos, end - pos, x_, y_, dx_[end - 1] - base, h, f, link});
      new_line();
      pos = cut;
    }
  }

  View& v_;
  HDC dc_;
  int left_, right_;
  int x_ = 0, y_ = 0, indent_ = 0, line_h_ = 0;
  std::vector<int> dx_;
};

int client_height(HWND h) {
  RECT rc{};
  ::GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}

void update_scroll_bar(View& v) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, v.height - 1);
  si.nPage = (UINT)std::max(0, client_height(v.hwnd));
  si.nPos = v.scroll;
  ::SetScrollInfo(v.hwnd, SB_VERT, &si, TRUE);
}

void scroll_to(View& v, int y) {
  int most = std::max(0, v.height - client_height(v.hwnd));
  y = std::clamp(y, 0, most);
  if (y == v.scroll) return;
  v.scroll = y;
  update_scroll_bar(v);
  ::InvalidateRect(v.hwnd, nullptr, FALSE);
}

void relayout(View& v, bool keep_scroll) {
  RECT rc{};
  ::GetClientRect(v.hwnd, &rc);
  HDC dc = ::GetDC(v.hwnd);
  HGDIOBJ old = ::SelectObject(dc, v.fonts[F_BODY]);
  Layout(v, dc, rc.right - rc.left).run();
  ::SelectObject(dc, old);
  ::ReleaseDC(v.hwnd, dc);
  v.laid_width = rc.right - rc.left;
  if (!keep_scroll) v.scroll = 0;
  v.scroll = std::clamp(v.scroll, 0, std::max(0, v.height - (int)(rc.bottom - rc.top)));
  update_scroll_bar(v);
  ::InvalidateRect(v.hwnd, nullptr, FALSE);
}

void show(View& v, Document doc) {
  v.pieces.clear();
  v.markers.clear();
  v.doc = std::move(doc);
  v.pressed_link = -1;
  relayout(v, false);
}

void show_error(View& v, const std::string& reason) {
  std::vector<std::string> lines = {"无法打开以下地址：", v.address};
  if (!reason.empty()) lines.push_back(reason);
  show(v, own_page("无法显示此页", lines));
}

void paint(View& v) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(v.hwnd, &ps);
  HBRUSH bg = ::CreateSolidBrush(kBackground);
  ::FillRect(dc, &ps.rcPaint, bg);
  ::DeleteObject(bg);
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, v.fonts[F_BODY]);
  const int top = ps.rcPaint.top + v.scroll, bottom = ps.rcPaint.bottom + v.scroll;
  FontKind cur = F_BODY;
  COLORREF colour = kTextColour;
  ::SetTextColor(dc, colour);
  for (const Piece& p : v.pieces) {
    if (p.y + p.h <= top || p.y >= bottom) continue;
    if (p.font != cur) ::SelectObject(dc, v.fonts[cur = p.font]);
    COLORREF want = p.link >= 0 ? kLinkColour : kTextColour;
    if (want != colour) ::SetTextColor(dc, colour = want);
    ::ExtTextOutW(dc, p.x, p.y - v.scroll, 0, nullptr, (LPCWSTR)p.text, (UINT)p.len, nullptr);
  }
  ::SelectObject(dc, old);
  ::EndPaint(v.hwnd, &ps);
}

int link_at(const View& v, int x, int y) {
  y += v.scroll;
  for (const Piece& p : v.pieces)
    if (p.link >= 0 && x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) return p.link;
  return -1;
}

void activate_link(View& v, int link) {
  if (link < 0 || link >= (int)v.doc.links.size()) return;
  const std::string& url = v.doc.links[(size_t)link];
  if (is_web_link(url)) hand_to_system_browser(plat::utf8_to_gbk(url));
  // any other link (a page of its own, a script, a mail address) does nothing
}

void on_vscroll(View& v, int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(v.hwnd, SB_VERT, &si);
  const int page = std::max(v.line_step, client_height(v.hwnd) - v.line_step);
  switch (code) {
    case SB_LINEUP: scroll_to(v, v.scroll - v.line_step); break;
    case SB_LINEDOWN: scroll_to(v, v.scroll + v.line_step); break;
    case SB_PAGEUP: scroll_to(v, v.scroll - page); break;
    case SB_PAGEDOWN: scroll_to(v, v.scroll + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scroll_to(v, si.nTrackPos); break;
    case SB_TOP: scroll_to(v, 0); break;
    case SB_BOTTOM: scroll_to(v, v.height); break;
    default: break;
  }
}

void on_loaded(View& v, WPARAM generation) {
  if (generation != v.generation || !v.pending) return;
  Loaded r;
  {
    std::lock_guard<std::mutex> lk(v.pending->m);
    if (!v.pending->done) return;
    r = std::move(v.pending->result);
  }
  v.pending.reset();
  if (r.ok)
    show(v, parse_html(decode_page(r.bytes)));
  else
    show_error(v, r.error);
}

LRESULT CALLBACK view_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  View* v = reinterpret_cast<View*>(::GetWindowLongPtrA(h, 0));
  switch (msg) {
    case WM_NCCREATE: {
      auto* nv = new View;
      nv->hwnd = h;
      ::SetWindowLongPtrA(h, 0, reinterpret_cast<LONG_PTR>(nv));
      return ::DefWindowProcA(h, msg, wp, lp);
    }
    case WM_CREATE:
      make_fonts(*v);
      return 0;
    case WM_NCDESTROY:
      if (v) {
        free_fonts(*v);
        ::SetWindowLongPtrA(h, 0, 0);
        delete v;
      }
      return ::DefWindowProcA(h, msg, wp, lp);
    default: break;
  }
  if (!v) return ::DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_SIZE:
      if (LOWORD(lp) != v->laid_width)
        relayout(*v, true);
      else
        scroll_to(*v, v->scroll), update_scroll_bar(*v);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(*v); return 0;
    case WM_VSCROLL: on_vscroll(*v, LOWORD(wp)); return 0;
    case WM_MOUSEWHEEL: {
      int notches = (SHORT)HIWORD(wp) / WHEEL_DELTA;
      if (!notches) notches = (SHORT)HIWORD(wp) > 0 ? 1 : -1;
      scroll_to(*v, v->scroll - notches * 3 * v->line_step);
      return 0;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
      if (::GetFocus() != h) ::SetFocus(h);
      v->pressed_link = link_at(*v, (SHORT)LOWORD(lp), (SHORT)HIWORD(lp));
      return 0;
    case WM_LBUTTONUP: {
      int link = link_at(*v, (SHORT)LOWORD(lp), (SHORT)HIWORD(lp));
      if (link >= 0 && link == v->pressed_link) activate_link(*v, link);
      v->pressed_link = -1;
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(h, &pt);
        ::SetCursor(::LoadCursorA(nullptr, link_at(*v, pt.x, pt.y) >= 0 ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_UP: on_vscroll(*v, SB_LINEUP); return 0;
        case VK_DOWN: on_vscroll(*v, SB_LINEDOWN); return 0;
        case VK_PRIOR: on_vscroll(*v, SB_PAGEUP); return 0;
        case VK_NEXT: on_vscroll(*v, SB_PAGEDOWN); return 0;
        case VK_HOME: on_vscroll(*v, SB_TOP); return 0;
        case VK_END: on_vscroll(*v, SB_BOTTOM); return 0;
        default: break;
      }
      break;
    case kMsgLoaded: on_loaded(*v, wp); return 0;
    default: break;
  }
  return ::DefWindowProcA(h, msg, wp, lp);
}

void register_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = &view_proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewClass;
    ::RegisterClassExA(&wc);
  });
}

}  // namespace

HWND create_view(HWND parent, const RECT& r, UINT id, DWORD style) {
  if (!parent || !::IsWindow(parent)) return nullptr;
  register_class();
  return ::CreateWindowExA(0, kViewClass, "", style | WS_CHILD | WS_VSCROLL | WS_CLIPSIBLINGS, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, (HMENU)(UINT_PTR)id, nullptr, nullptr);
}

void navigate(HWND h, const std::string& url) {
  View* v = view_of(h);
  if (!v) return;
  v->address = url;
  ++v->generation;
  v->pending.reset();
  switch (address_kind(url)) {
    case AddressKind::Empty: show(*v, own_page("没有页面", {"没有配置页面地址。"})); return;
    case AddressKind::Blank: show(*v, Document{}); return;
    case AddressKind::Other: show_error(*v, "不支持这种地址"); return;
    case AddressKind::File: {
      Loaded r = load_file(local_path(url));
      if (r.ok)
        show(*v, parse_html(decode_page(r.bytes)));
      else
        show_error(*v, r.error);
      return;
    }
    case AddressKind::Http: break;
  }
  show(*v, Document{});
  auto pending = std::make_shared<Pending>();
  v->pending = pending;
  const WPARAM generation = v->generation;
  std::thread([pending, url, h, generation, proxy = proxy_settings()] {
    Loaded r = load_http(url, proxy);
    {
      std::lock_guard<std::mutex> lk(pending->m);
      pending->result = std::move(r);
      pending->done = true;
    }
    ::PostMessageA(h, kMsgLoaded, generation, 0);  // fails harmlessly once the view is gone
  }).detach();
}

std::string view_address(HWND h) {
  View* v = view_of(h);
  return v ? v->address : std::string();
}

std::string view_title(HWND h) {
  View* v = view_of(h);
  return v ? plat::utf16_to_gbk(v->doc.title) : std::string();
}

std::string view_text(HWND h) {
  View* v = view_of(h);
  if (!v) return "";
  std::u16string all;
  for (const Block& b : v->doc.blocks) {
    for (const Run& r : b.runs) all += r.text;
    all += u'\n';
  }
  return plat::utf16_to_gbk(all);
}

bool view_loading(HWND h) {
  View* v = view_of(h);
  return v && v->pending;
}

}  // namespace webvane
