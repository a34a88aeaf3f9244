// The header control ("SysHeader32"): items with text, width, format, image, order and
// item data; divider tracking, column drag and drop, button clicks, owner-drawn items.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "plat/ctl_common.h"
#include "plat/cc_listview.h"
#include "ctl_header_internal.h"

using namespace plat::user;

namespace {

constexpr int kDivider = 4;  // pixels each side of a divider that grab it
constexpr int kTextMargin = 6;

struct HItem {
  int cxy = 0;
  std::string text;
  bool callback = false;
  HBITMAP hbm = nullptr;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lparam = 0;
  int image = 0;
};

enum class Mode { none, track, press, drag };

// Layout versions are unique across headers, so a reader never takes a new header's for an old one's.
uint64_t next_version() {
  static std::atomic<uint64_t> v{0};
  return ++v;
}

struct Hdr {
  uint64_t version = next_version();  // changes with every change of the item extents or order
  std::vector<HItem> items;
  std::vector<int> order;  // display position -> item index
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  Mode mode = Mode::none;
  int item = -1;        // item being tracked, pressed or dragged
  int track_off = 0;    // pointer minus divider at the start of a track
  int track_width = 0;  // width while tracking
  bool pressed = false;
  POINT down{};
  int drag_x = 0;
};
CtlStates<Hdr>& states() {
  static CtlStates<Hdr> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

// Item rectangles in display order.
RECT item_rect(HWND h, const Hdr& s, int index) {
  RECT cr;
  GetClientRect(h, &cr);
  int x = 0;
  for (int idx : s.order) {
    int w = std::max(0, s.items[(size_t)idx].cxy);
    if (idx == index) return RECT{x, 0, x + w, cr.bottom};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

int position_of(const Hdr& s, int index) {
  auto it = std::find(s.order.begin(), s.order.end(), index);
  return it == s.order.end() ? -1 : (int)(it - s.order.begin());
}

LRESULT notify(HWND h, UINT code, int item, HDITEMA* pitem, int button = 0) {
  NMHEADERA nm{};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return send_notify(h, &nm.hdr, code);
}

HDHITTESTINFO hit_test(HWND h, const Hdr& s, POINT pt) {
  HDHITTESTINFO hi{};
  hi.pt = pt;
  hi.iItem = -1;
  RECT cr;
  GetClientRect(h, &cr);
  if (pt.y < cr.top) hi.flags |= HHT_ABOVE;
  if (pt.y >= cr.bottom) hi.flags |= HHT_BELOW;
  if (pt.x < cr.left) hi.flags |= HHT_TOLEFT;
  if (pt.x >= cr.right) hi.flags |= HHT_TORIGHT;
  if (hi.flags) return hi;
  // dividers first: the right edge of each item, the last item in display order winning
  int x = 0;
  int div_item = -1;
  bool open = false;
  for (int idx : s.order) {
    int w = std::max(0, s.items[(size_t)idx].cxy);
    x += w;
    if (pt.x >= x - kDivider && pt.x < x + kDivider) {
      div_item = idx;
      open = w == 0;
    }
  }
  if (div_item >= 0) {
    hi.iItem = div_item;
    hi.flags = open ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
    return hi;
  }
  x = 0;
  for (int idx : s.order) {
    int w = std::max(0, s.items[(size_t)idx].cxy);
    if (pt.x >= x && pt.x < x + w) {
      hi.iItem = idx;
      hi.flags = HHT_ONHEADER;
      return hi;
    }
    x += w;
  }
  hi.flags = HHT_NOWHERE;
  return hi;
}

std::string item_text(HWND h, const Hdr& s, int index) {
  const HItem& it = s.items[(size_t)index];
  if (!it.callback) return it.text;
  HWND p = GetParent(h);
  if (!p) return {};
  char buf[260] = {0};
  NMHDDISPINFOA di{};
  di.iItem = index;
  di.mask = HDI_TEXT;
  di.pszText = buf;
  di.cchTextMax = sizeof buf;
  di.lParam = it.lparam;
  send_notify(h, &di.hdr, HDN_GETDISPINFOA, p);
  if (!di.pszText || di.pszText == LPSTR_TEXTCALLBACKA) return {};
  return std::string(di.pszText, strnlen(di.pszText, di.pszText == buf ? sizeof buf - 1 : 4096));
}

void draw_sort_arrow(HDC dc, RECT r, bool up) {
  int cx = r.right - 8, cy = (r.top + r.bottom) / 2;
  POINT pts[3];
  if (up) {
    pts[0] = {cx - 4, cy + 2};
    pts[1] = {cx + 4, cy + 2};
    pts[2] = {cx, cy - 2};
  } else {
    pts[0] = {cx - 4, cy - 2};
    pts[1] = {cx + 4, cy - 2};
    pts[2] = {cx, cy + 2};
  }
  HBRUSH br = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
  Polygon(dc, pts, 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(br);
  DeleteObject(pen);
}

LRESULT custom_draw(HWND h, NMCUSTOMDRAW* cd, DWORD stage) {
  HWND p = GetParent(h);
  if (!p) return CDRF_DODEFAULT;
  cd->dwDrawStage = stage;
  return send_notify(h, &cd->hdr, NM_CUSTOMDRAW, p);
}

void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  RECT cr;
  GetClientRect(h, &cr);
  FillRect(dc, &cr, GetSysColorBrush(COLOR_BTNFACE));
  DWORD style = style_of(h);
  HFONT font = control_font(s->font);
  HGDIOBJ oldf = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  NMCUSTOMDRAW cd{};
  cd.hdc = dc;
  cd.rc = cr;
  LRESULT r0 = custom_draw(h, &cd, CDDS_PREPAINT);
  if (r0 & CDRF_SKIPDEFAULT) {
    if (r0 & CDRF_NOTIFYPOSTPAINT) custom_draw(h, &cd, CDDS_POSTPAINT);
    SelectObject(dc, oldf);
    return;
  }
  int x = 0;
  for (int idx : std::vector<int>(s->order)) {
    if ((size_t)idx >= s->items.size()) break;
    const HItem it = s->items[(size_t)idx];
    int w = std::max(0, it.cxy);
    RECT r{x, 0, x + w, cr.bottom};
    x += w;
    if (w == 0 || r.left >= cr.right) continue;
    bool pressed = s->mode == Mode::press && s->item == idx && s->pressed;
    LRESULT r1 = 0;
    NMCUSTOMDRAW icd{};
    if (r0 & CDRF_NOTIFYITEMDRAW) {
      SelectObject(dc, font);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      icd.hdc = dc;
      icd.rc = r;
      icd.dwItemSpec = (DWORD_PTR)idx;
      icd.uItemState = pressed ? CDIS_SELECTED : 0;
      icd.lItemlParam = it.lparam;
      r1 = custom_draw(h, &icd, CDDS_ITEMPREPAINT);
      if (!(r1 & CDRF_NEWFONT)) SelectObject(dc, font);
      if (r1 & CDRF_SKIPDEFAULT) {
        if (r1 & CDRF_NOTIFYPOSTPAINT) custom_draw(h, &icd, CDDS_ITEMPOSTPAINT);
        continue;
      }
    }
    if (it.fmt & HDF_OWNERDRAW) {
      send_draw_item(GetParent(h), h, ODT_HEADER, (UINT)GetDlgCtrlID(h), (UINT)idx, ODA_DRAWENTIRE,
                     pressed ? ODS_SELECTED : 0, dc, r, (ULONG_PTR)it.lparam);
      if (r1 & CDRF_NOTIFYPOSTPAINT) custom_draw(h, &icd, CDDS_ITEMPOSTPAINT);
      continue;
    }
    if (style & HDS_BUTTONS) {
      frame3d(dc, r, pressed, false);
    } else {
      line(dc, r.right - 1, r.top + 2, r.right - 1, r.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
    }
    RECT tr{r.left + kTextMargin, r.top, r.right - kTextMargin, r.bottom};
    if (pressed) OffsetRect(&tr, 1, 1);
    if ((it.fmt & HDF_IMAGE) && s->images) {
      int iw = 0, ih = 0;
      ImageList_GetIconSize(s->images, &iw, &ih);
      int iy = (r.top + r.bottom - ih) / 2;
      if (it.fmt & HDF_BITMAP_ON_RIGHT) {
        ImageList_Draw(s->images, it.image, dc, tr.right - iw, iy, ILD_TRANSPARENT);
        tr.right -= iw + 2;
      } else {
        ImageList_Draw(s->images, it.image, dc, tr.left, iy, ILD_TRANSPARENT);
        tr.left += iw + 2;
      }
    }
    if (it.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      draw_sort_arrow(dc, r, (it.fmt & HDF_SORTUP) != 0);
      tr.right -= 14;
    }
    if (it.fmt & HDF_STRING || !(it.fmt & (HDF_BITMAP | HDF_IMAGE))) {
      std::string t = item_text(h, *s, idx);
      UINT just = it.fmt & HDF_JUSTIFYMASK;
      UINT f = (just == HDF_RIGHT ? DT_RIGHT : just == HDF_CENTER ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_VCENTER |
               DT_NOPREFIX | DT_END_ELLIPSIS;
      DrawTextA(dc, t.c_str(), (int)t.size(), &tr, f);
    }
    if (r1 & CDRF_NOTIFYPOSTPAINT) custom_draw(h, &icd, CDDS_ITEMPOSTPAINT);
  }
  if (r0 & CDRF_NOTIFYPOSTPAINT) {
    cd.rc = cr;
    custom_draw(h, &cd, CDDS_POSTPAINT);
  }
  if (s->mode == Mode::drag) {
    // where the dragged item would land
    int px = std::clamp(s->drag_x, 0, (int)cr.right - 1);
    line(dc, px, 0, px, cr.bottom, GetSysColor(COLOR_HIGHLIGHT));
  }
  SelectObject(dc, oldf);
}

int header_height(const Hdr& s) {
  TEXTMETRICA tm = font_metrics(nullptr, control_font(s.font));
  return tm.tmHeight + 6;
}

// Applies an HDITEM to an item; the order is handled by the caller.
void apply_item(HItem& it, const HDITEMA& hi) {
  if (hi.mask & HDI_WIDTH) it.cxy = hi.cxy;
  if (hi.mask & HDI_TEXT) {
    it.callback = hi.pszText == LPSTR_TEXTCALLBACKA;
    it.text = (!it.callback && hi.pszText) ? std::string(hi.pszText) : std::string();
  }
  if (hi.mask & HDI_FORMAT) it.fmt = hi.fmt;
  if (hi.mask & HDI_LPARAM) it.lparam = hi.lParam;
  if (hi.mask & HDI_IMAGE) it.image = hi.iImage;
  if (hi.mask & HDI_BITMAP) it.hbm = hi.hbm;
}

void move_to_position(Hdr& s, int index, int pos) {
  auto it = std::find(s.order.begin(), s.order.end(), index);
  if (it == s.order.end()) return;
  s.version = next_version();
  s.order.erase(it);
  pos = std::clamp(pos, 0, (int)s.order.size());
  s.order.insert(s.order.begin() + pos, index);
}

// HDM_SETITEM and the width changes of tracking: asks first, then tells.
bool set_item(HWND h, int index, HDITEMA hi) {
  {
    auto s = states().get(h);
    if (index < 0 || (size_t)index >= s->items.size()) return false;
  }
  if (notify(h, HDN_ITEMCHANGINGA, index, &hi)) return false;
  {
    auto s = states().get(h);
    if (index < 0 || (size_t)index >= s->items.size()) return false;
    apply_item(s->items[(size_t)index], hi);
    if (hi.mask & HDI_WIDTH) s->version = next_version();
    if (hi.mask & HDI_ORDER) move_to_position(*s, index, hi.iOrder);
  }
  notify(h, HDN_ITEMCHANGEDA, index, &hi);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

bool set_width(HWND h, int index, int width) {
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = width;
  return set_item(h, index, hi);
}

int drop_position(HWND h, const Hdr& s, int x) {
  int pos = 0;
  int left = 0;
  for (int idx : s.order) {
    int w = std::max(0, s.items[(size_t)idx].cxy);
    if (x < left + w / 2) return pos;
    left += w;
    ++pos;
  }
  (void)h;
  return std::max(0, (int)s.order.size() - 1);
}

void end_mode(HWND h) {
  auto s = states().get(h);
  s->mode = Mode::none;
  s->item = -1;
  s->pressed = false;
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT on_button_down(HWND h, POINT pt) {
  auto s = states().get(h);
  HDHITTESTINFO hi = hit_test(h, *s, pt);
  DWORD style = style_of(h);
  if (hi.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    int idx = hi.iItem;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = s->items[(size_t)idx].cxy;
    RECT r = item_rect(h, *s, idx);
    s = nullptr;
    if (notify(h, HDN_BEGINTRACKA, idx, &item)) return 0;  // refused
    s = states().get(h);
    if ((size_t)idx >= s->items.size()) return 0;
    s->mode = Mode::track;
    s->item = idx;
    s->track_off = pt.x - r.right;
    s->track_width = s->items[(size_t)idx].cxy;
    SetCapture(h);
    return 0;
  }
  if ((hi.flags & HHT_ONHEADER) && (style & (HDS_BUTTONS | HDS_DRAGDROP))) {
    s->mode = Mode::press;
    s->item = hi.iItem;
    s->pressed = (style & HDS_BUTTONS) != 0;
    s->down = pt;
    s->drag_x = pt.x;
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

void on_mouse_move(HWND h, POINT pt) {
  auto s = states().get(h);
  DWORD style = style_of(h);
  if (s->mode == Mode::track) {
    int idx = s->item;
    RECT r = item_rect(h, *s, idx);
    int w = std::max(0, (int)(pt.x - s->track_off - r.left));
    if (w == s->track_width) return;
    s->track_width = w;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = w;
    s = nullptr;
    if (notify(h, HDN_TRACKA, idx, &item)) {
      // the parent ends the track
      HDITEMA fin{};
      fin.mask = HDI_WIDTH;
      fin.cxy = w;
      notify(h, HDN_ENDTRACKA, idx, &fin);
      end_mode(h);
      return;
    }
    if (style & HDS_FULLDRAG) set_width(h, idx, w);
    return;
  }
  if (s->mode == Mode::press) {
    if ((style & HDS_DRAGDROP) && std::abs(pt.x - s->down.x) > GetSystemMetrics(SM_CXDRAG)) {
      int idx = s->item;
      s = nullptr;
      if (!notify(h, HDN_BEGINDRAG, idx, nullptr)) {
        s = states().get(h);
        if (s->mode != Mode::press) return;
        s->mode = Mode::drag;
        s->pressed = false;
        s->drag_x = pt.x;
        InvalidateRect(h, nullptr, TRUE);
        return;
      }
      s = states().get(h);
    }
    if (style & HDS_BUTTONS) {
      RECT r = item_rect(h, *s, s->item);
      bool in = PtInRect(&r, pt) != 0;
      if (in != s->pressed) {
        s->pressed = in;
        InvalidateRect(h, nullptr, TRUE);
      }
    }
    return;
  }
  if (s->mode == Mode::drag) {
    s->drag_x = pt.x;
    InvalidateRect(h, nullptr, TRUE);
  }
}

void on_button_up(HWND h, POINT pt) {
  auto s = states().get(h);
  Mode mode = s->mode;
  int idx = s->item;
  if (mode == Mode::track) {
    int w = s->track_width;
    s = nullptr;
    end_mode(h);
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = w;
    notify(h, HDN_ENDTRACKA, idx, &item);
    auto s2 = states().get(h);
    if ((size_t)idx < s2->items.size() && s2->items[(size_t)idx].cxy != w) {
      s2 = nullptr;
      set_width(h, idx, w);
    }
    return;
  }
  if (mode == Mode::press) {
    bool click = s->pressed && (style_of(h) & HDS_BUTTONS);
    s = nullptr;
    end_mode(h);
    if (click) notify(h, HDN_ITEMCLICKA, idx, nullptr, 0);
    return;
  }
  if (mode == Mode::drag) {
    int target = drop_position(h, *s, pt.x);
    s = nullptr;
    end_mode(h);
    HDITEMA item{};
    item.mask = HDI_ORDER;
    item.iOrder = target;
    if (!notify(h, HDN_ENDDRAG, idx, &item)) {
      auto s2 = states().get(h);
      if ((size_t)idx < s2->items.size()) move_to_position(*s2, idx, item.iOrder);
      s2 = nullptr;
      InvalidateRect(h, nullptr, TRUE);
      if (HWND p = GetParent(h)) InvalidateRect(p, nullptr, TRUE);
    }
  }
}

LRESULT CALLBACK header_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: states().get(h); return 0;
    case WM_NCDESTROY: states().drop(h); break;
    case HDM_GETITEMCOUNT: return (LRESULT)states().get(h)->items.size();
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW: {
      auto* hi = (HDITEMA*)lp;
      if (!hi || msg == HDM_INSERTITEMW) return -1;
      auto s = states().get(h);
      int n = (int)s->items.size();
      int i = std::clamp((int)wp, 0, n);
      HItem it;
      apply_item(it, *hi);
      s->items.insert(s->items.begin() + i, it);
      for (int& o : s->order)
        if (o >= i) ++o;
      int pos = (hi->mask & HDI_ORDER) && hi->iOrder >= 0 ? std::min(hi->iOrder, n) : std::min(i, n);
      s->order.insert(s->order.begin() + pos, i);
      s->version = next_version();
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case HDM_DELETEITEM: {
      auto s = states().get(h);
      int i = (int)wp;
      if (i < 0 || (size_t)i >= s->items.size()) return FALSE;
      s->items.erase(s->items.begin() + i);
      s->order.erase(std::find(s->order.begin(), s->order.end(), i));
      for (int& o : s->order)
        if (o > i) --o;
      s->version = next_version();
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMA: {
      auto* hi = (HDITEMA*)lp;
      auto s = states().get(h);
      int i = (int)wp;
      if (!hi || i < 0 || (size_t)i >= s->items.size()) return FALSE;
      const HItem& it = s->items[(size_t)i];
      if (hi->mask & HDI_WIDTH) hi->cxy = it.cxy;
      if (hi->mask & HDI_FORMAT) hi->fmt = it.fmt;
      if (hi->mask & HDI_LPARAM) hi->lParam = it.lparam;
      if (hi->mask & HDI_IMAGE) hi->iImage = it.image;
      if (hi->mask & HDI_BITMAP) hi->hbm = it.hbm;
      if (hi->mask & HDI_ORDER) hi->iOrder = position_of(*s, i);
      if (hi->mask & HDI_TEXT) {
        if (it.callback) {
          hi->pszText = LPSTR_TEXTCALLBACKA;
        } else {
          copy_text_bounded(it.text, hi->pszText, hi->cchTextMax);
        }
      }
      return TRUE;
    }
    case HDM_SETITEMA: {
      auto* hi = (HDITEMA*)lp;
      if (!hi) return FALSE;
      return set_item(h, (int)wp, *hi);
    }
    case HDM_LAYOUT: {
      auto* lo = (HDLAYOUT*)lp;
      if (!lo || !lo->prc || !lo->pwpos) return FALSE;
      auto s = states().get(h);
      int height = (style_of(h) & HDS_HIDDEN) ? 0 : header_height(*s);
      WINDOWPOS* wpos = lo->pwpos;
      wpos->hwnd = h;
      wpos->hwndInsertAfter = nullptr;
      wpos->x = lo->prc->left;
      wpos->y = lo->prc->top;
      wpos->cx = lo->prc->right - lo->prc->left;
      wpos->cy = height;
      wpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
      lo->prc->top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* hi = (HDHITTESTINFO*)lp;
      if (!hi) return -1;
      auto s = states().get(h);
      *hi = hit_test(h, *s, hi->pt);
      return hi->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* r = (RECT*)lp;
      auto s = states().get(h);
      int i = (int)wp;
      if (!r || i < 0 || (size_t)i >= s->items.size()) return FALSE;
      *r = item_rect(h, *s, i);
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      auto s = states().get(h);
      HIMAGELIST old = s->images;
      s->images = (HIMAGELIST)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case HDM_GETIMAGELIST: return (LRESULT)states().get(h)->images;
    case HDM_ORDERTOINDEX: {
      auto s = states().get(h);
      int pos = (int)wp;
      if (pos < 0 || (size_t)pos >= s->order.size()) return pos;
      return s->order[(size_t)pos];
    }
    case HDM_GETORDERARRAY: {
      auto s = states().get(h);
      auto* a = (int*)lp;
      if (!a || (size_t)wp != s->order.size()) return FALSE;
      std::copy(s->order.begin(), s->order.end(), a);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      auto s = states().get(h);
      const int* a = (const int*)lp;
      size_t n = s->order.size();
      if (!a || (size_t)wp != n) return FALSE;
      std::vector<int> next(a, a + n);
      std::vector<int> check = next;
      std::sort(check.begin(), check.end());
      for (size_t k = 0; k < n; ++k)
        if (check[k] != (int)k) return FALSE;  // not a permutation of the items
      s->order = next;
      s->version = next_version();
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case HDM_SETHOTDIVIDER: return 0;
    case HDM_SETBITMAPMARGIN:
    case HDM_GETBITMAPMARGIN: return kTextMargin;
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, true);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    case WM_SETCURSOR: {
      auto s = states().get(h);
      if ((HWND)wp == h) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(h, &pt);
        HDHITTESTINFO hi = hit_test(h, *s, pt);
        if (s->mode == Mode::track || (hi.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
          SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      break;
    }
    case WM_LBUTTONDOWN: return on_button_down(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_MOUSEMOVE: on_mouse_move(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_LBUTTONUP: on_button_up(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_LBUTTONDBLCLK: {
      auto s = states().get(h);
      HDHITTESTINFO hi = hit_test(h, *s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      s = nullptr;
      if (hi.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) notify(h, HDN_DIVIDERDBLCLICKA, hi.iItem, nullptr);
      else if (hi.flags & HHT_ONHEADER) notify(h, HDN_ITEMDBLCLICKA, hi.iItem, nullptr);
      return 0;
    }
    case WM_RBUTTONUP: send_notify_code(h, NM_RCLICK); break;
    case WM_CAPTURECHANGED: {
      auto s = states().get(h);
      if (s->mode != Mode::none && (HWND)lp != h) {
        s->mode = Mode::none;
        s->item = -1;
        s->pressed = false;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE && states().get(h)->mode != Mode::none) end_mode(h);
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

uint64_t plat::user::header_layout_version(HWND header) { return states().get(header)->version; }

namespace {

void register_header_class() {
  register_control_class(WC_HEADERA, header_proc, CS_DBLCLKS);
}

ControlClassRegistrar reg(register_header_class);

}  // namespace
