// The report list view and its header, driven headless through real messages and input.

#include <functional>
#include <random>
#include <set>
#include <string>

#include "msgrec.h"
#include "plat/commctrl.h"
#include "plat/wingdi.h"

namespace hl = plat::headless;

namespace {

// What the parent saw.
struct Note {
  UINT code;
  int item, sub;
  UINT news, olds, changed;
  POINT pt;
  int hdr_width;  // HDN_ width field, -1 when absent
  int hdr_order;
};

struct Parent {
  std::vector<Note> notes;
  std::vector<std::string> stages;  // custom draw, "PRE", "I3", "S3.1", "SP3.1", "IP3", "POST"
  std::function<LRESULT(NMLVCUSTOMDRAW*)> cd;
  std::function<LRESULT(NMHDR*)> on_notify;  // answers other notifications when set
  std::vector<DRAWITEMSTRUCT> draws;
  int measure_height = 0;
  std::function<void(NMLVDISPINFOA*)> dispinfo;
  std::vector<std::string> header_stages;
  std::function<LRESULT(NMCUSTOMDRAW*)> header_cd;
} g;

std::string stage_name(const NMLVCUSTOMDRAW* c) {
  DWORD st = c->nmcd.dwDrawStage;
  std::string i = std::to_string(c->nmcd.dwItemSpec);
  switch (st) {
    case CDDS_PREPAINT: return "PRE";
    case CDDS_POSTPAINT: return "POST";
    case CDDS_ITEMPREPAINT: return "I" + i;
    case CDDS_ITEMPOSTPAINT: return "IP" + i;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return "S" + i + "." + std::to_string(c->iSubItem);
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM: return "SP" + i + "." + std::to_string(c->iSubItem);
  }
  return "?";
}

LRESULT CALLBACK parent_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* hdr = (NMHDR*)lp;
      if (hdr->code == NM_CUSTOMDRAW) {
        char cls[32] = {0};
        GetClassNameA(hdr->hwndFrom, cls, sizeof cls);
        if (std::string(cls) == WC_HEADERA) {
          auto* c = (NMCUSTOMDRAW*)lp;
          g.header_stages.push_back(c->dwDrawStage == CDDS_PREPAINT    ? std::string("PRE")
                                    : c->dwDrawStage == CDDS_POSTPAINT ? std::string("POST")
                                    : c->dwDrawStage == CDDS_ITEMPREPAINT
                                        ? "I" + std::to_string(c->dwItemSpec)
                                        : "IP" + std::to_string(c->dwItemSpec));
          return g.header_cd ? g.header_cd(c) : CDRF_DODEFAULT;
        }
        if (std::string(cls) != WC_LISTVIEWA) return 0;
        auto* c = (NMLVCUSTOMDRAW*)lp;
        g.stages.push_back(stage_name(c));
        return g.cd ? g.cd(c) : CDRF_DODEFAULT;
      }
      if (hdr->code == LVN_GETDISPINFOA) {
        if (g.dispinfo) g.dispinfo((NMLVDISPINFOA*)lp);
        return 0;
      }
      Note n{hdr->code, -1, -1, 0, 0, 0, {0, 0}, -1, -1};
      if (hdr->code >= HDN_LAST && hdr->code <= HDN_FIRST) {
        auto* nm = (NMHEADERA*)lp;
        n.item = nm->iItem;
        if (nm->pitem && (nm->pitem->mask & HDI_WIDTH)) n.hdr_width = nm->pitem->cxy;
        if (nm->pitem && (nm->pitem->mask & HDI_ORDER)) n.hdr_order = nm->pitem->iOrder;
      } else if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK ||
                 hdr->code == LVN_ITEMACTIVATE) {
        auto* nm = (NMITEMACTIVATE*)lp;
        n.item = nm->iItem, n.sub = nm->iSubItem, n.pt = nm->ptAction;
      } else if (hdr->code == LVN_KEYDOWN) {
        n.item = ((NMLVKEYDOWN*)lp)->wVKey;
      } else if (hdr->code >= LVN_LAST && hdr->code <= LVN_FIRST) {
        auto* nm = (NMLISTVIEW*)lp;
        n.item = nm->iItem, n.sub = nm->iSubItem, n.news = nm->uNewState, n.olds = nm->uOldState;
        n.changed = nm->uChanged, n.pt = nm->ptAction;
      }
      g.notes.push_back(n);
      return g.on_notify ? g.on_notify(hdr) : 0;
    }
    case WM_DRAWITEM: {
      auto* di = (DRAWITEMSTRUCT*)lp;
      g.draws.push_back(*di);
      HBRUSH b = CreateSolidBrush((di->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(220, 220, 220));
      FillRect(di->hDC, &di->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    case WM_MEASUREITEM:
      if (g.measure_height) ((MEASUREITEMSTRUCT*)lp)->itemHeight = (UINT)g.measure_height;
      return TRUE;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

constexpr int kListX = 10, kListY = 10;

struct Fixture {
  HWND parent = nullptr;
  HWND list = nullptr;
  HWND header = nullptr;
  Fixture(DWORD style, DWORD ex, int cols, int rows, int w = 400, int h = 300) {
    int measure = g.measure_height;
    g = Parent{};
    g.measure_height = measure;
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "LvTestParent";
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, "LvTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, kListX, kListY, w, h, parent,
                           (HMENU)(INT_PTR)77, nullptr, nullptr);
    header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
    if (ex) SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    for (int c = 0; c < cols; ++c) {
      std::string t = std::string(1, (char)('A' + c));
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = t.data();
      col.cx = 80;
      col.fmt = c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)c, (LPARAM)&col);
    }
    for (int r = 0; r < rows; ++r) add_row(r);
    hl::pump();
    g = Parent{};
  }
  ~Fixture() {
    g = Parent{};  // the handlers may hold references into the finished test
    DestroyWindow(parent);
    hl::pump();
  }
  void add_row(int r) {
    std::string t = "r" + std::to_string(r);
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = r;
    it.pszText = t.data();
    it.lParam = 1000 + r;
    SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&it);
    for (int c = 1; c < 3; ++c) {
      std::string s = t + "c" + std::to_string(c);
      LVITEMA si{};
      si.iSubItem = c;
      si.pszText = s.data();
      SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)r, (LPARAM)&si);
    }
  }
  int header_h() const {
    RECT r;
    GetWindowRect(header, &r);
    return r.bottom - r.top;
  }
  int row_h() const {
    RECT r{LVIR_BOUNDS};
    SendMessageA(list, LVM_GETITEMRECT, 0, (LPARAM)&r);
    return r.bottom - r.top;
  }
  // screen point of a row's cell (list at kListX, kListY)
  POINT cell(int row, int col) const {
    RECT r{};
    r.top = col;
    r.left = col == 0 ? LVIR_LABEL : LVIR_BOUNDS;
    SendMessageA(list, LVM_GETSUBITEMRECT, (WPARAM)row, (LPARAM)&r);
    return POINT{kListX + (r.left + r.right) / 2, kListY + (r.top + r.bottom) / 2};
  }
  int top() const { return (int)SendMessageA(list, LVM_GETTOPINDEX, 0, 0); }
  int page() const { return (int)SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0); }
  int focused() const { return (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED); }
  std::set<int> selected() const {
    std::set<int> s;
    for (int i = -1; (i = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)i, LVNI_SELECTED)) >= 0;) s.insert(i);
    return s;
  }
  std::string text(int row, int col) const {
    char buf[64] = {0};
    LVITEMA it{};
    it.iSubItem = col;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&it);
    return buf;
  }
};

std::vector<Note> of(UINT code) {
  std::vector<Note> r;
  for (auto& n : g.notes)
    if (n.code == code) r.push_back(n);
  return r;
}

uint32_t pixel(HWND h, int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  if (!hl::window_pixels(h, &px, &w, &hh) || x < 0 || y < 0 || x >= w || y >= hh) return 0;
  return px[(size_t)y * w + x] & 0xFFFFFF;
}
uint32_t bgra(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

// ---- scrolling -------------------------------------------------------------------------

TEST(ListView, ThousandRowsScrollByKeyboardWheelAndBar) {
  Fixture f(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 3, 1000);
  const COLORREF even = RGB(250, 220, 220), odd = RGB(220, 250, 220);
  g.cd = [&](NMLVCUSTOMDRAW* c) -> LRESULT {
    if (c->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    c->clrTextBk = (c->nmcd.dwItemSpec % 2) ? odd : even;
    c->nmcd.uItemState &= ~CDIS_SELECTED;
    return CDRF_DODEFAULT;
  };
  ASSERT_TRUE(GetWindowLongA(f.list, GWL_STYLE) & WS_VSCROLL);
  int page = f.page();
  ASSERT_GT(page, 3);
  SetFocus(f.list);
  hl::press(VK_DOWN);
  hl::pump();
  EXPECT_EQ(f.focused(), 0);  // nothing focused yet: the first row
  hl::press(VK_DOWN);
  hl::pump();
  EXPECT_EQ(f.focused(), 1);
  hl::press(VK_END);
  hl::pump();
  EXPECT_EQ(f.focused(), 999);
  EXPECT_EQ(f.top(), 1000 - page);
  hl::press(VK_HOME);
  hl::pump();
  EXPECT_EQ(f.top(), 0);
  hl::press(VK_NEXT);
  hl::pump();
  EXPECT_EQ(f.focused(), page - 1);  // to the bottom of the page first
  EXPECT_EQ(f.top(), 0);
  hl::press(VK_NEXT);
  hl::pump();
  EXPECT_EQ(f.focused(), 2 * (page - 1));
  EXPECT_EQ(f.top(), 2 * (page - 1) - page + 1);
  EXPECT_EQ(f.selected(), std::set<int>{2 * (page - 1)});
  hl::press(VK_PRIOR);
  hl::pump();
  EXPECT_EQ(f.focused(), f.top());
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(f.list, SB_VERT, &si);
  EXPECT_EQ(si.nPos, f.top());
  EXPECT_EQ(si.nMax, 999);
  EXPECT_EQ((int)si.nPage, page);

  // wheel: three rows a notch
  SendMessageA(f.list, WM_VSCROLL, SB_TOP, 0);
  hl::wheel(kListX + 100, kListY + 100, -WHEEL_DELTA);
  hl::pump();
  EXPECT_EQ(f.top(), 3);
  hl::wheel(kListX + 100, kListY + 100, WHEEL_DELTA);
  hl::pump();
  EXPECT_EQ(f.top(), 0);

  // the scroll messages
  struct {
    WPARAM wp;
    int expect;
  } steps[] = {
      {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1 + page}, {SB_LINEUP, page}, {MAKEWPARAM(SB_THUMBPOSITION, 501), 501},
      {SB_BOTTOM, 1000 - page}, {SB_PAGEDOWN, 1000 - page}, {SB_TOP, 0}, {SB_LINEUP, 0},
  };
  for (auto& s : steps) {
    SendMessageA(f.list, WM_VSCROLL, s.wp, 0);
    EXPECT_EQ(f.top(), s.expect) << "wParam " << s.wp;
    GetScrollInfo(f.list, SB_VERT, &si);
    EXPECT_EQ(si.nPos, s.expect);
  }
  SendMessageA(f.list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 501), 0);
  hl::pump();
  // the custom-draw colours follow the rows: row 501 (odd) is the first visible one
  int y0 = f.header_h() + f.row_h() / 2;
  EXPECT_EQ(pixel(f.list, 150, y0), bgra(odd));
  EXPECT_EQ(pixel(f.list, 150, y0 + f.row_h()), bgra(even));
  hl::capture_window(f.parent, shots_dir() + "/listview_scrolled.png");

  // a click on the bar's lower arrow scrolls a line
  SendMessageA(f.list, WM_VSCROLL, SB_TOP, 0);
  hl::pump();
  RECT wr;
  GetWindowRect(f.list, &wr);
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  hl::click(wr.right - sb / 2 - 1, wr.bottom - sb / 2 - 1);
  hl::pump();
  EXPECT_EQ(f.top(), 1);
  // dragging the thumb scrolls and leaves the bar where the rows are
  SendMessageA(f.list, WM_VSCROLL, SB_TOP, 0);
  hl::pump();
  int x = wr.right - sb / 2 - 1;
  hl::drag(x, wr.top + sb + 3, x, wr.top + sb + 120, 6);
  hl::pump();
  EXPECT_GT(f.top(), 100);
  GetScrollInfo(f.list, SB_VERT, &si);
  EXPECT_EQ(si.nPos, f.top());
}

TEST(ListView, EnsureVisibleAndScrollMessage) {
  Fixture f(0, 0, 3, 200);
  int page = f.page();
  EXPECT_TRUE(SendMessageA(f.list, LVM_ENSUREVISIBLE, 150, FALSE));
  EXPECT_EQ(f.top(), 150 - page + 1);
  SendMessageA(f.list, LVM_ENSUREVISIBLE, 10, FALSE);
  EXPECT_EQ(f.top(), 10);
  EXPECT_FALSE(SendMessageA(f.list, LVM_ENSUREVISIBLE, 500, FALSE));
  // LVM_SCROLL in pixels rounds to whole rows
  SendMessageA(f.list, LVM_SCROLL, 0, 3 * f.row_h() + 2);
  EXPECT_EQ(f.top(), 13);
  SendMessageA(f.list, LVM_SCROLL, 0, -2 * f.row_h());
  EXPECT_EQ(f.top(), 11);
  SendMessageA(f.list, LVM_SCROLL, 0, -100000);
  EXPECT_EQ(f.top(), 0);
  // deleting rows until they fit drops the bar and the offset
  SendMessageA(f.list, LVM_ENSUREVISIBLE, 199, FALSE);
  while (SendMessageA(f.list, LVM_GETITEMCOUNT, 0, 0) > 3) SendMessageA(f.list, LVM_DELETEITEM, 0, 0);
  EXPECT_EQ(f.top(), 0);
  EXPECT_FALSE(GetWindowLongA(f.list, GWL_STYLE) & WS_VSCROLL);
}

// ---- custom draw -----------------------------------------------------------------------

TEST(ListView, CustomDrawStageSequence) {
  Fixture f(0, 0, 2, 2);
  struct Case {
    LRESULT r0, r1, r2;
    const char* expect;
  } cases[] = {
      {CDRF_DODEFAULT, 0, 0, "PRE"},
      {CDRF_NOTIFYPOSTPAINT, 0, 0, "PRE POST"},
      {CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT, 0, 0, "PRE POST"},
      {CDRF_NOTIFYITEMDRAW, 0, 0, "PRE I0 I1"},
      {CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT, CDRF_NOTIFYPOSTPAINT, 0, "PRE I0 IP0 I1 IP1 POST"},
      {CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW, 0, "PRE I0 S0.0 S0.1 I1 S1.0 S1.1"},
      {CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT, CDRF_NOTIFYPOSTPAINT,
       "PRE I0 S0.0 SP0.0 S0.1 SP0.1 IP0 I1 S1.0 SP1.0 S1.1 SP1.1 IP1"},
      {CDRF_NOTIFYITEMDRAW, CDRF_SKIPDEFAULT | CDRF_NOTIFYSUBITEMDRAW, 0, "PRE I0 I1"},
      {CDRF_NOTIFYITEMDRAW, CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT, 0, "PRE I0 IP0 I1 IP1"},
  };
  for (const Case& c : cases) {
    g.cd = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
      switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return c.r0;
        case CDDS_ITEMPREPAINT: return c.r1;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return c.r2;
      }
      return 0;
    };
    g.stages.clear();
    InvalidateRect(f.list, nullptr, TRUE);
    UpdateWindow(f.list);
    std::string got;
    for (auto& s : g.stages) got += (got.empty() ? "" : " ") + s;
    EXPECT_EQ(got, c.expect) << "replies " << c.r0 << "/" << c.r1 << "/" << c.r2;
  }
}

TEST(ListView, CustomDrawColoursAndNewFont) {
  Fixture f(0, LVS_EX_FULLROWSELECT, 3, 3);
  HFONT big = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ font_in_post = nullptr, font_next_cell = nullptr, list_font_seen = nullptr;
  RECT item_rc{}, sub_rc{};
  g.cd = [&](NMLVCUSTOMDRAW* c) -> LRESULT {
    DWORD st = c->nmcd.dwDrawStage;
    if (st == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (st == CDDS_ITEMPREPAINT) {
      if (c->nmcd.dwItemSpec == 1) item_rc = c->nmcd.rc;
      return CDRF_NOTIFYSUBITEMDRAW;
    }
    if (st == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && c->nmcd.dwItemSpec == 1) {
      if (c->iSubItem == 1) {
        sub_rc = c->nmcd.rc;
        list_font_seen = GetCurrentObject(c->nmcd.hdc, OBJ_FONT);
        c->clrTextBk = RGB(0, 0, 255);
        c->clrText = RGB(255, 255, 0);
        SelectObject(c->nmcd.hdc, big);
        return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
      }
      if (c->iSubItem == 2) font_next_cell = GetCurrentObject(c->nmcd.hdc, OBJ_FONT);
      return CDRF_DODEFAULT;
    }
    if (st == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM)) font_in_post = GetCurrentObject(c->nmcd.hdc, OBJ_FONT);
    return CDRF_DODEFAULT;
  };
  InvalidateRect(f.list, nullptr, TRUE);
  UpdateWindow(f.list);
  EXPECT_EQ(font_in_post, (HGDIOBJ)big);         // the new font drew the cell
  EXPECT_EQ(font_next_cell, list_font_seen);     // and the next cell is back to the list's font
  EXPECT_NE(font_next_cell, (HGDIOBJ)big);
  EXPECT_EQ(item_rc.top, sub_rc.top);
  EXPECT_EQ(sub_rc.right - sub_rc.left, 80);
  // the blue background covers the cell, the other cells keep the list's colour
  int y = (sub_rc.top + sub_rc.bottom) / 2;
  EXPECT_EQ(pixel(f.list, sub_rc.left + 2, y), bgra(RGB(0, 0, 255)));
  EXPECT_EQ(pixel(f.list, sub_rc.right + 2, y), bgra(GetSysColor(COLOR_WINDOW)));
  DeleteObject(big);
}

// ---- header ----------------------------------------------------------------------------

TEST(ListView, HeaderDragChangesOrderNotIndex) {
  Fixture f(0, LVS_EX_HEADERDRAGDROP, 3, 3);
  int hy = kListY + f.header_h() / 2;
  POINT before = f.cell(0, 0);
  hl::drag(kListX + 40, hy, kListX + 235, hy, 6);
  hl::pump();
  ASSERT_EQ(of(HDN_BEGINDRAG).size(), 1u);
  ASSERT_EQ(of(HDN_ENDDRAG).size(), 1u);
  EXPECT_EQ(of(HDN_ENDDRAG)[0].item, 0);
  EXPECT_EQ(of(HDN_ENDDRAG)[0].hdr_order, 2);
  EXPECT_TRUE(of(HDN_ITEMCLICK).empty());  // a drag is not a click
  int order[3] = {0};
  ASSERT_TRUE(SendMessageA(f.list, LVM_GETCOLUMNORDERARRAY, 3, (LPARAM)order));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 0}));
  // column 0 is still column 0: its title and its texts, now drawn at the right
  char buf[16] = {0};
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_ORDER;
  col.pszText = buf;
  col.cchTextMax = sizeof buf;
  SendMessageA(f.list, LVM_GETCOLUMNA, 0, (LPARAM)&col);
  EXPECT_STREQ(buf, "A");
  EXPECT_EQ(col.iOrder, 2);
  EXPECT_EQ(f.text(1, 0), "r1");
  POINT after = f.cell(0, 0);
  EXPECT_EQ(after.x - before.x, 160);
  EXPECT_EQ((int)SendMessageA(f.header, HDM_ORDERTOINDEX, 0, 0), 1);
  // a refused drag keeps the order
  g.on_notify = [](NMHDR* h) -> LRESULT { return h->code == HDN_ENDDRAG; };
  hl::drag(kListX + 40, hy, kListX + 235, hy, 6);
  hl::pump();
  SendMessageA(f.list, LVM_GETCOLUMNORDERARRAY, 3, (LPARAM)order);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 0}));
  // a bad order array is refused
  int bad[3] = {0, 0, 1};
  EXPECT_FALSE(SendMessageA(f.list, LVM_SETCOLUMNORDERARRAY, 3, (LPARAM)bad));
  EXPECT_FALSE(SendMessageA(f.list, LVM_SETCOLUMNORDERARRAY, 2, (LPARAM)order));
}

TEST(ListView, HeaderDragNeedsTheExtendedStyle) {
  Fixture f(0, 0, 3, 1);
  int hy = kListY + f.header_h() / 2;
  hl::drag(kListX + 40, hy, kListX + 235, hy, 6);
  hl::pump();
  int order[3] = {0};
  SendMessageA(f.list, LVM_GETCOLUMNORDERARRAY, 3, (LPARAM)order);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{0, 1, 2}));
}

TEST(ListView, ColumnClick) {
  Fixture f(0, 0, 3, 2);
  hl::click(kListX + 120, kListY + f.header_h() / 2);
  hl::pump();
  ASSERT_EQ(of(HDN_ITEMCLICK).size(), 1u);
  EXPECT_EQ(of(HDN_ITEMCLICK)[0].item, 1);
  ASSERT_EQ(of(LVN_COLUMNCLICK).size(), 1u);
  EXPECT_EQ(of(LVN_COLUMNCLICK)[0].sub, 1);
  EXPECT_EQ(of(LVN_COLUMNCLICK)[0].item, -1);
}

TEST(ListView, NoSortHeaderSendsNoColumnClick) {
  Fixture f(LVS_NOSORTHEADER, 0, 3, 2);
  hl::click(kListX + 120, kListY + f.header_h() / 2);
  hl::pump();
  EXPECT_TRUE(of(LVN_COLUMNCLICK).empty());
}

TEST(ListView, DividerDragResizesColumn) {
  Fixture f(0, 0, 3, 3);
  int hy = kListY + f.header_h() / 2;
  POINT c1 = f.cell(0, 1);
  // the cursor changes over the divider
  hl::move(kListX + 80, hy);
  hl::pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  hl::drag(kListX + 80, hy, kListX + 110, hy, 3);
  hl::pump();
  EXPECT_EQ(SendMessageA(f.list, LVM_GETCOLUMNWIDTH, 0, 0), 110);
  std::vector<UINT> codes;
  for (auto& n : g.notes)
    if (n.code >= HDN_LAST && n.code <= HDN_FIRST && (codes.empty() || codes.back() != n.code)) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<UINT>{HDN_BEGINTRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED}));
  EXPECT_EQ(of(HDN_ENDTRACK)[0].hdr_width, 110);
  EXPECT_EQ(f.cell(0, 1).x - c1.x, 30);
  // the parent refuses a track
  g.notes.clear();
  g.on_notify = [](NMHDR* h) -> LRESULT { return h->code == HDN_BEGINTRACK; };
  hl::drag(kListX + 110, hy, kListX + 150, hy, 3);
  hl::pump();
  EXPECT_EQ(SendMessageA(f.list, LVM_GETCOLUMNWIDTH, 0, 0), 110);
  EXPECT_TRUE(of(HDN_ENDTRACK).empty());
}

TEST(Header, ItemsOrderHitTestAndLayout) {
  Fixture f(0, 0, 0, 0);
  HWND h = f.header;
  char t1[] = "one", t2[] = "two", t3[] = "three";
  HDITEMA it{};
  it.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM | HDI_FORMAT;
  it.fmt = HDF_STRING | HDF_SORTUP;
  it.cxy = 50, it.pszText = t1, it.lParam = 11;
  EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, 0, (LPARAM)&it), 0);
  it.cxy = 60, it.pszText = t2, it.lParam = 22;
  EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, 5, (LPARAM)&it), 1);  // clamped to the end
  it.cxy = 70, it.pszText = t3, it.lParam = 33;
  it.mask |= HDI_ORDER;
  it.iOrder = 0;
  EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, 2, (LPARAM)&it), 2);
  EXPECT_EQ(SendMessageA(h, HDM_GETITEMCOUNT, 0, 0), 3);
  int order[3];
  SendMessageA(h, HDM_GETORDERARRAY, 3, (LPARAM)order);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 0, 1}));
  RECT r;
  SendMessageA(h, HDM_GETITEMRECT, 0, (LPARAM)&r);
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.right, 120);
  struct {
    int x;
    UINT flags;
    int item;
  } hits[] = {{10, HHT_ONHEADER, 2}, {69, HHT_ONDIVIDER, 2}, {100, HHT_ONHEADER, 0},
              {120, HHT_ONDIVIDER, 0}, {150, HHT_ONHEADER, 1}, {300, HHT_NOWHERE, -1}};
  for (auto& c : hits) {
    HDHITTESTINFO hi{};
    hi.pt = POINT{c.x, 5};
    EXPECT_EQ(SendMessageA(h, HDM_HITTEST, 0, (LPARAM)&hi), c.item) << c.x;
    EXPECT_EQ(hi.flags, c.flags) << c.x;
  }
  char buf[16] = {0};
  HDITEMA q{};
  q.mask = HDI_TEXT | HDI_LPARAM | HDI_ORDER | HDI_FORMAT;
  q.pszText = buf;
  q.cchTextMax = 3;  // truncated
  SendMessageA(h, HDM_GETITEMA, 2, (LPARAM)&q);
  EXPECT_STREQ(buf, "th");
  EXPECT_EQ(q.lParam, 33);
  EXPECT_EQ(q.iOrder, 0);
  EXPECT_TRUE(q.fmt & HDF_SORTUP);
  EXPECT_TRUE(SendMessageA(h, HDM_DELETEITEM, 0, 0));
  SendMessageA(h, HDM_GETORDERARRAY, 2, (LPARAM)order);
  EXPECT_EQ(std::vector<int>(order, order + 2), (std::vector<int>{1, 0}));
  EXPECT_FALSE(SendMessageA(h, HDM_DELETEITEM, 7, 0));
  RECT rc{0, 0, 300, 200};
  WINDOWPOS wp{};
  HDLAYOUT lo{&rc, &wp};
  EXPECT_TRUE(SendMessageA(h, HDM_LAYOUT, 0, (LPARAM)&lo));
  EXPECT_GT(wp.cy, 10);
  EXPECT_EQ(rc.top, wp.cy);
  EXPECT_EQ(wp.cx, 300);
}

TEST(Header, OwnerDrawnItemsReachTheListParent) {
  Fixture f(0, 0, 2, 1);
  HDITEMA it{};
  it.mask = HDI_FORMAT;
  it.fmt = HDF_OWNERDRAW;
  SendMessageA(f.header, HDM_SETITEMA, 1, (LPARAM)&it);
  g.draws.clear();
  InvalidateRect(f.header, nullptr, TRUE);
  UpdateWindow(f.header);
  ASSERT_EQ(g.draws.size(), 1u);
  EXPECT_EQ(g.draws[0].CtlType, (UINT)ODT_HEADER);
  EXPECT_EQ(g.draws[0].itemID, 1u);
  EXPECT_EQ(g.draws[0].hwndItem, f.header);
  EXPECT_EQ(g.draws[0].rcItem.left, 80);
}

// ---- owner draw ------------------------------------------------------------------------

TEST(ListView, OwnerDrawRowsWithMeasuredHeight) {
  g.measure_height = 22;
  Fixture f(LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 3, 50);
  g.measure_height = 22;
  SendMessageA(f.list, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
  EXPECT_EQ(f.row_h(), 22);
  LVITEMA st{};
  st.stateMask = st.state = LVIS_SELECTED;
  SendMessageA(f.list, LVM_SETITEMSTATE, 3, (LPARAM)&st);
  SendMessageA(f.list, LVM_SCROLL, 0, 2 * 22);
  g.draws.clear();
  InvalidateRect(f.list, nullptr, TRUE);
  UpdateWindow(f.list);
  RECT cr;
  GetClientRect(f.list, &cr);
  int visible = (cr.bottom - f.header_h() + 21) / 22;
  ASSERT_EQ((int)g.draws.size(), visible);
  for (size_t k = 0; k < g.draws.size(); ++k) {
    const auto& d = g.draws[k];
    EXPECT_EQ(d.CtlType, (UINT)ODT_LISTVIEW);
    EXPECT_EQ(d.CtlID, 77u);
    EXPECT_EQ(d.itemID, 2 + k);
    EXPECT_EQ(d.itemData, (ULONG_PTR)(1002 + k));
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 3) << d.itemID;
    RECT r{LVIR_BOUNDS};
    SendMessageA(f.list, LVM_GETITEMRECT, d.itemID, (LPARAM)&r);
    EXPECT_EQ(r.top, d.rcItem.top);
    EXPECT_EQ(r.bottom, d.rcItem.bottom);
    EXPECT_EQ(r.right, d.rcItem.right);
  }
  hl::pump();
  hl::capture_window(f.parent, shots_dir() + "/listview_ownerdraw.png");
  EXPECT_EQ(pixel(f.list, 50, f.header_h() + 22 + 11), bgra(RGB(0, 0, 200)));  // row 3 is second
}

// ---- selection -------------------------------------------------------------------------

TEST(ListView, MouseAndKeyboardSelectionNotifications) {
  Fixture f(0, LVS_EX_FULLROWSELECT, 3, 10);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::set<int> selected;
    int focus;
  };
  auto click = [&](int row, WPARAM vk) {
    return [&f, row, vk] {
      if (vk) hl::key_down((UINT)vk);
      POINT p = f.cell(row, 1);
      hl::click(p.x, p.y);
      if (vk) hl::key_up((UINT)vk);
      hl::pump();
    };
  };
  std::vector<Step> steps = {
      {"click", click(2, 0), {2}, 2},
      {"ctrl+click", click(4, VK_CONTROL), {2, 4}, 4},
      {"shift+click", click(6, VK_SHIFT), {4, 5, 6}, 6},
      {"ctrl+click again", click(5, VK_CONTROL), {4, 6}, 5},
      {"down", [] { hl::press(VK_DOWN), hl::pump(); }, {6}, 6},
      {"shift+down", [] { hl::key_down(VK_SHIFT), hl::press(VK_DOWN), hl::key_up(VK_SHIFT), hl::pump(); }, {6, 7}, 7},
      {"ctrl+down", [] { hl::key_down(VK_CONTROL), hl::press(VK_DOWN), hl::key_up(VK_CONTROL), hl::pump(); }, {6, 7}, 8},
      {"ctrl+space", [] { hl::key_down(VK_CONTROL), hl::press(VK_SPACE), hl::key_up(VK_CONTROL), hl::pump(); }, {6, 7, 8}, 8},
  };
  for (auto& s : steps) {
    s.act();
    EXPECT_EQ(f.selected(), s.selected) << s.what;
    EXPECT_EQ(f.focused(), s.focus) << s.what;
  }
  // the first click: one change of row 2 from nothing to selected and focused, then NM_CLICK
  g.notes.clear();
  click(8, 0)();
  std::vector<Note> ch = of(LVN_ITEMCHANGED);
  ASSERT_FALSE(ch.empty());
  bool row8 = false;
  for (auto& n : ch) {
    EXPECT_EQ(n.changed, (UINT)LVIF_STATE);
    if (n.item == 8) {
      row8 = true;
      EXPECT_EQ(n.olds, (UINT)(LVIS_SELECTED | LVIS_FOCUSED));
    }
    if (n.item == 6 || n.item == 7) {
      EXPECT_EQ(n.news & LVIS_SELECTED, 0u);
    }
  }
  EXPECT_FALSE(row8);  // row 8 was selected and focused already: no change
  g.notes.clear();
  click(1, 0)();
  ch = of(LVN_ITEMCHANGED);
  auto it = std::find_if(ch.begin(), ch.end(), [](const Note& n) { return n.item == 1; });
  ASSERT_NE(it, ch.end());
  EXPECT_EQ(it->olds, 0u);
  EXPECT_EQ(it->news, (UINT)(LVIS_SELECTED | LVIS_FOCUSED));
  ASSERT_EQ(of(NM_CLICK).size(), 1u);
  EXPECT_EQ(of(NM_CLICK)[0].item, 1);
  EXPECT_EQ(of(NM_CLICK)[0].sub, 1);
  POINT p = f.cell(1, 1);
  EXPECT_EQ(of(NM_CLICK)[0].pt.x, p.x - kListX);
  EXPECT_EQ(of(NM_CLICK)[0].pt.y, p.y - kListY);
  size_t changed_at = 0, click_at = 0;
  for (size_t k = 0; k < g.notes.size(); ++k) {
    if (g.notes[k].code == LVN_ITEMCHANGED && g.notes[k].item == 1) changed_at = k;
    if (g.notes[k].code == NM_CLICK) click_at = k;
  }
  EXPECT_LT(changed_at, click_at);
  // a refused change leaves the state
  g.on_notify = [](NMHDR* h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
  click(3, 0)();
  EXPECT_EQ(f.selected(), std::set<int>{1});
  g.on_notify = nullptr;
  // keys are reported first
  g.notes.clear();
  hl::press(VK_HOME);
  hl::pump();
  ASSERT_FALSE(of(LVN_KEYDOWN).empty());
  EXPECT_EQ(of(LVN_KEYDOWN)[0].item, VK_HOME);
  EXPECT_EQ(f.selected(), std::set<int>{0});
  // double click and right click
  g.notes.clear();
  p = f.cell(4, 2);
  hl::double_click(p.x, p.y);
  hl::pump();
  ASSERT_EQ(of(NM_DBLCLK).size(), 1u);
  EXPECT_EQ(of(NM_DBLCLK)[0].item, 4);
  EXPECT_EQ(of(NM_DBLCLK)[0].sub, 2);
  EXPECT_EQ(of(LVN_ITEMACTIVATE).size(), 1u);
  p = f.cell(7, 0);
  hl::click(p.x, p.y, 1);
  hl::pump();
  ASSERT_EQ(of(NM_RCLICK).size(), 1u);
  EXPECT_EQ(of(NM_RCLICK)[0].item, 7);
  EXPECT_EQ(f.selected(), std::set<int>{7});
}

TEST(ListView, SingleSelectionAndDragStart) {
  Fixture f(LVS_SINGLESEL, LVS_EX_FULLROWSELECT, 3, 10);
  POINT a = f.cell(2, 1), b = f.cell(5, 1);
  hl::click(a.x, a.y);
  hl::key_down(VK_CONTROL);
  hl::click(b.x, b.y);
  hl::key_up(VK_CONTROL);
  hl::key_down(VK_SHIFT);
  hl::press(VK_DOWN);
  hl::key_up(VK_SHIFT);
  hl::pump();
  EXPECT_EQ(f.selected(), std::set<int>{6});
  g.notes.clear();
  hl::drag(a.x, a.y, a.x + 40, a.y + 40, 4);
  hl::pump();
  ASSERT_EQ(of(LVN_BEGINDRAG).size(), 1u);
  EXPECT_EQ(of(LVN_BEGINDRAG)[0].item, 2);
  EXPECT_TRUE(of(NM_CLICK).empty());
}

TEST(ListView, CheckBoxesToggleByClickAndSpace) {
  Fixture f(0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, 3, 4);
  auto checked = [&](int i) {
    return ((UINT)SendMessageA(f.list, LVM_GETITEMSTATE, (WPARAM)i, LVIS_STATEIMAGEMASK) >> 12) == 2;
  };
  EXPECT_EQ((UINT)SendMessageA(f.list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) >> 12, 1u);
  RECT r{LVIR_BOUNDS};
  SendMessageA(f.list, LVM_GETITEMRECT, 1, (LPARAM)&r);
  hl::click(kListX + r.left + 8, kListY + (r.top + r.bottom) / 2);
  hl::pump();
  EXPECT_TRUE(checked(1));
  hl::press(VK_SPACE);
  hl::pump();
  EXPECT_FALSE(checked(1));
  auto ch = of(LVN_ITEMCHANGED);
  ASSERT_FALSE(ch.empty());
  EXPECT_EQ(ch.back().olds & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(ch.back().news & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

// ---- geometry --------------------------------------------------------------------------

TEST(ListView, HitTestsAndSubItemRects) {
  Fixture f(0, 0, 3, 5);
  int hh = f.header_h(), rh = f.row_h();
  RECT r{};
  r.top = 2;
  r.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageA(f.list, LVM_GETSUBITEMRECT, 3, (LPARAM)&r));
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.top, hh + 3 * rh);
  EXPECT_EQ(r.bottom, hh + 4 * rh);
  r.top = 0;
  r.left = LVIR_BOUNDS;
  SendMessageA(f.list, LVM_GETSUBITEMRECT, 3, (LPARAM)&r);
  EXPECT_EQ(r.right, 240);  // sub-item 0's bounds are the whole row
  r.top = 0;
  r.left = LVIR_LABEL;
  SendMessageA(f.list, LVM_GETSUBITEMRECT, 3, (LPARAM)&r);
  EXPECT_EQ(r.right, 80);
  r.top = 3;
  r.left = LVIR_BOUNDS;
  EXPECT_FALSE(SendMessageA(f.list, LVM_GETSUBITEMRECT, 3, (LPARAM)&r));
  r.left = LVIR_BOUNDS;
  EXPECT_FALSE(SendMessageA(f.list, LVM_GETITEMRECT, 9, (LPARAM)&r));
  struct {
    int x, y;
    bool sub;
    int item, subitem;
    UINT flags;
  } cases[] = {
      {20, hh + 2 * rh + 3, false, 2, 0, LVHT_ONITEMLABEL},
      {100, hh + 2 * rh + 3, false, -1, 0, LVHT_NOWHERE},  // beside column 0, no full-row select
      {100, hh + 2 * rh + 3, true, 2, 1, LVHT_ONITEMLABEL},
      {200, hh + 4 * rh + 1, true, 4, 2, LVHT_ONITEMLABEL},
      {20, hh + 6 * rh, false, -1, 0, LVHT_NOWHERE},  // below the last row
      {300, hh + 1, true, -1, -1, LVHT_NOWHERE},      // right of the columns
      {20, -5, false, -1, 0, LVHT_ABOVE},
      {500, 20, false, -1, 0, LVHT_TORIGHT},
  };
  for (auto& c : cases) {
    LVHITTESTINFO hi{};
    hi.pt = POINT{c.x, c.y};
    int got = (int)SendMessageA(f.list, c.sub ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, (LPARAM)&hi);
    EXPECT_EQ(got, c.item) << c.x << "," << c.y;
    EXPECT_EQ(hi.iItem, c.item);
    EXPECT_EQ(hi.flags, c.flags) << c.x << "," << c.y;
    if (c.sub) {
      EXPECT_EQ(hi.iSubItem, c.subitem);
    }
  }
  // full-row select makes the whole row hit
  SendMessageA(f.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVHITTESTINFO hi{};
  hi.pt = POINT{100, hh + 2 * rh + 3};
  EXPECT_EQ(SendMessageA(f.list, LVM_HITTEST, 0, (LPARAM)&hi), 2);
  // a wide column scrolls sideways and moves the rectangles
  SendMessageA(f.list, LVM_SETCOLUMNWIDTH, 2, 600);
  EXPECT_TRUE(GetWindowLongA(f.list, GWL_STYLE) & WS_HSCROLL);
  SendMessageA(f.list, LVM_SCROLL, 50, 0);
  r.top = 2;
  r.left = LVIR_BOUNDS;
  SendMessageA(f.list, LVM_GETSUBITEMRECT, 3, (LPARAM)&r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(GetScrollPos(f.list, SB_HORZ), 50);
}

// ---- items -----------------------------------------------------------------------------

int CALLBACK by_param_desc(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }

HWND g_sort_list;
int CALLBACK by_text_via_index(LPARAM a, LPARAM b, LPARAM col) {
  char x[32], y[32];
  LVITEMA it{};
  it.iSubItem = (int)col;
  it.cchTextMax = 32;
  it.pszText = x;
  SendMessageA(g_sort_list, LVM_GETITEMTEXTA, (WPARAM)a, (LPARAM)&it);
  it.pszText = y;
  SendMessageA(g_sort_list, LVM_GETITEMTEXTA, (WPARAM)b, (LPARAM)&it);
  return strcmp(x, y);
}

std::mt19937 g_rng(7);
int CALLBACK random_answer(LPARAM, LPARAM, LPARAM) { return (int)(g_rng() % 3) - 1; }

TEST(ListView, SortItemsWithCallback) {
  Fixture f(0, 0, 3, 6);
  SendMessageA(f.list, LVM_SETSELECTIONMARK, 0, 2);
  EXPECT_TRUE(SendMessageA(f.list, LVM_SORTITEMS, 0, (LPARAM)by_param_desc));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.text(i, 0), "r" + std::to_string(5 - i));
  EXPECT_EQ(SendMessageA(f.list, LVM_GETSELECTIONMARK, 0, 0), 3);  // the mark follows its row
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = 0;
  SendMessageA(f.list, LVM_GETITEMA, 0, (LPARAM)&it);
  EXPECT_EQ(it.lParam, 1005);
  // item data replaced by the row index, texts read back during the sort
  for (int i = 0; i < 6; ++i) {
    LVITEMA p{};
    p.mask = LVIF_PARAM;
    p.iItem = i;
    p.lParam = i;
    SendMessageA(f.list, LVM_SETITEMA, 0, (LPARAM)&p);
  }
  g_sort_list = f.list;
  EXPECT_TRUE(SendMessageA(f.list, LVM_SORTITEMS, 1, (LPARAM)by_text_via_index));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.text(i, 1), "r" + std::to_string(i) + "c1");
  EXPECT_TRUE(SendMessageA(f.list, LVM_SORTITEMSEX, 0, (LPARAM)by_text_via_index));
  // answers that make no order still keep every row
  for (int k = 0; k < 5; ++k) SendMessageA(f.list, LVM_SORTITEMS, 0, (LPARAM)random_answer);
  std::set<std::string> texts;
  for (int i = 0; i < 6; ++i) texts.insert(f.text(i, 0));
  EXPECT_EQ(texts.size(), 6u);
  EXPECT_FALSE(SendMessageA(f.list, LVM_SORTITEMS, 0, 0));
}

TEST(ListView, ItemsColumnsAndQueries) {
  Fixture f(0, 0, 3, 4);
  // insert past the end appends; notifications
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  char t[] = "x";
  it.pszText = t;
  it.iItem = 99;
  EXPECT_EQ(SendMessageA(f.list, LVM_INSERTITEMA, 0, (LPARAM)&it), 4);
  it.iSubItem = 1;
  EXPECT_EQ(SendMessageA(f.list, LVM_INSERTITEMA, 0, (LPARAM)&it), -1);
  ASSERT_EQ(of(LVN_INSERTITEM).size(), 1u);
  EXPECT_EQ(of(LVN_INSERTITEM)[0].item, 4);
  EXPECT_TRUE(SendMessageA(f.list, LVM_DELETEITEM, 4, 0));
  EXPECT_FALSE(SendMessageA(f.list, LVM_DELETEITEM, 4, 0));
  ASSERT_EQ(of(LVN_DELETEITEM).size(), 1u);
  // find
  LVFINDINFOA fi{};
  fi.flags = LVFI_STRING;
  fi.psz = "R2";
  EXPECT_EQ(SendMessageA(f.list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&fi), 2);
  EXPECT_EQ(SendMessageA(f.list, LVM_FINDITEMA, 2, (LPARAM)&fi), -1);
  fi.flags = LVFI_STRING | LVFI_WRAP;
  EXPECT_EQ(SendMessageA(f.list, LVM_FINDITEMA, 2, (LPARAM)&fi), 2);
  fi.flags = LVFI_PARAM;
  fi.lParam = 1003;
  EXPECT_EQ(SendMessageA(f.list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&fi), 3);
  fi.flags = LVFI_PARTIAL | LVFI_STRING;
  fi.psz = "r";
  EXPECT_EQ(SendMessageA(f.list, LVM_FINDITEMA, 0, (LPARAM)&fi), 1);
  // next item in both directions
  LVITEMA st{};
  st.stateMask = st.state = LVIS_SELECTED;
  SendMessageA(f.list, LVM_SETITEMSTATE, 1, (LPARAM)&st);
  SendMessageA(f.list, LVM_SETITEMSTATE, 3, (LPARAM)&st);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETNEXTITEM, 1, LVNI_SELECTED), 3);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETNEXTITEM, 3, LVNI_SELECTED | LVNI_ABOVE), 1);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETNEXTITEM, 3, LVNI_ALL), -1);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETSELECTIONMARK, 0, 0), 1);  // the first selected row
  // select none through -1
  st.state = 0;
  EXPECT_TRUE(SendMessageA(f.list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st));
  EXPECT_EQ(SendMessageA(f.list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // columns: the first stays left-aligned, deleting shifts texts
  LVCOLUMNA c{};
  c.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
  c.fmt = LVCFMT_RIGHT;
  char ct[] = "Z";
  c.pszText = ct;
  c.cx = 33;
  EXPECT_EQ(SendMessageA(f.list, LVM_INSERTCOLUMNA, 0, (LPARAM)&c), 0);
  LVCOLUMNA q{};
  q.mask = LVCF_FMT | LVCF_WIDTH;
  SendMessageA(f.list, LVM_GETCOLUMNA, 0, (LPARAM)&q);
  EXPECT_EQ(q.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  EXPECT_EQ(q.cx, 33);
  EXPECT_EQ(f.text(2, 1), "r2");
  EXPECT_TRUE(SendMessageA(f.list, LVM_DELETECOLUMN, 0, 0));
  EXPECT_EQ(f.text(2, 0), "r2");
  SendMessageA(f.list, LVM_GETCOLUMNA, 2, (LPARAM)&q);
  EXPECT_EQ(q.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  // widths
  EXPECT_TRUE(SendMessageA(f.list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE));
  int w = (int)SendMessageA(f.list, LVM_GETSTRINGWIDTHA, 0, (LPARAM) "r0c1");
  EXPECT_GT(w, 0);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETCOLUMNWIDTH, 1, 0), w + 12);
  // extended style by mask
  SendMessageA(f.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(SendMessageA(f.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0),
            LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
  // colours
  EXPECT_TRUE(SendMessageA(f.list, LVM_SETBKCOLOR, 0, RGB(1, 2, 3)));
  EXPECT_EQ(SendMessageA(f.list, LVM_GETBKCOLOR, 0, 0), RGB(1, 2, 3));
  // delete all: one notification, no per-item ones when the parent says so
  g.notes.clear();
  g.on_notify = [](NMHDR* h) -> LRESULT { return h->code == LVN_DELETEALLITEMS; };
  EXPECT_TRUE(SendMessageA(f.list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(of(LVN_DELETEALLITEMS).size(), 1u);
  EXPECT_TRUE(of(LVN_DELETEITEM).empty());
  EXPECT_EQ(SendMessageA(f.list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETSELECTIONMARK, 0, 0), -1);
}

TEST(ListView, CallbackTextsAndOwnerData) {
  Fixture f(LVS_OWNERDATA, 0, 3, 0);
  int asked = 0;
  g.dispinfo = [&](NMLVDISPINFOA* di) {
    ++asked;
    if (di->item.mask & LVIF_TEXT)
      snprintf(di->item.pszText, (size_t)di->item.cchTextMax, "v%d.%d", di->item.iItem, di->item.iSubItem);
  };
  SendMessageA(f.list, LVM_SETITEMCOUNT, 500, 0);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETITEMCOUNT, 0, 0), 500);
  EXPECT_EQ(f.text(321, 2), "v321.2");
  EXPECT_GT(asked, 0);
  // a long answer is cut to the caller's buffer
  char small[4];
  LVITEMA it{};
  it.pszText = small;
  it.cchTextMax = sizeof small;
  EXPECT_EQ(SendMessageA(f.list, LVM_GETITEMTEXTA, 321, (LPARAM)&it), 3);
  EXPECT_STREQ(small, "v32");
}

TEST(ListView, TextCallbackPerItem) {
  Fixture f(0, 0, 3, 0);
  g.dispinfo = [](NMLVDISPINFOA* di) {
    static char answer[] = "from parent";
    di->item.pszText = answer;  // the parent may point at its own text
  };
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  it.pszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(f.list, LVM_INSERTITEMA, 0, (LPARAM)&it);
  EXPECT_EQ(f.text(0, 0), "from parent");
  EXPECT_EQ(f.text(0, 1), "");  // sub-items without callback stay empty
}

// ---- pictures --------------------------------------------------------------------------

TEST(ListView, ScreenshotCustomDrawnGridWithSelection) {
  Fixture f(LVS_SHOWSELALWAYS, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT, 3, 12, 300, 220);
  g.cd = [](NMLVCUSTOMDRAW* c) -> LRESULT {
    if (c->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (c->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      if (c->nmcd.dwItemSpec % 3 == 0) c->clrText = RGB(200, 0, 0);
      return CDRF_NOTIFYSUBITEMDRAW;
    }
    if (c->iSubItem == 2) c->clrTextBk = RGB(255, 255, 200);
    return CDRF_DODEFAULT;
  };
  LVITEMA st{};
  st.stateMask = st.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(f.list, LVM_SETITEMSTATE, 4, (LPARAM)&st);
  SetFocus(f.list);
  hl::pump();
  ASSERT_TRUE(hl::capture_window(f.parent, shots_dir() + "/listview_report.png"));
  int hh = f.header_h(), rh = f.row_h();
  // grid lines at row bottoms and column edges, the selected row in the highlight colour
  EXPECT_EQ(pixel(f.list, 40, hh + rh - 1), bgra(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(pixel(f.list, 79, hh + 2 * rh + rh / 2), bgra(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(pixel(f.list, 120, hh + 4 * rh + 2), bgra(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(pixel(f.list, 120, hh + 5 * rh + 2), bgra(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(pixel(f.list, 230, hh + 5 * rh + 2), bgra(RGB(255, 255, 200)));
  // red text somewhere in row 3
  bool red = false;
  for (int x = 2; x < 78 && !red; ++x)
    for (int y = hh + 3 * rh; y < hh + 4 * rh - 1; ++y)
      if (uint32_t p = pixel(f.list, x, y); ((p >> 16) & 0xFF) > 120 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) red = true;
  EXPECT_TRUE(red);
}

TEST(ListView, DoubleBufferPaintsTheSame) {
  Fixture a(LVS_SHOWSELALWAYS, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT, 3, 8, 300, 200);
  hl::pump();
  std::vector<uint32_t> plain, buffered;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(a.list, &plain, &w, &h));
  SendMessageA(a.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(a.list, &buffered, &w, &h));
  EXPECT_EQ(plain, buffered);
}

TEST(ListView, SmallImagesSetRowHeightAndIconArea) {
  Fixture f(0, 0, 3, 3);
  int plain = f.row_h();
  HIMAGELIST il = ImageList_Create(16, 30, ILC_COLOR32, 1, 1);
  ASSERT_NE(il, nullptr);
  EXPECT_EQ(SendMessageA(f.list, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)il), 0);
  EXPECT_EQ(f.row_h(), std::max(plain, 31));
  EXPECT_EQ((HIMAGELIST)SendMessageA(f.list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), il);
  RECT ic{LVIR_ICON}, lb{LVIR_LABEL};
  SendMessageA(f.list, LVM_GETITEMRECT, 1, (LPARAM)&ic);
  SendMessageA(f.list, LVM_GETITEMRECT, 1, (LPARAM)&lb);
  EXPECT_EQ(ic.right - ic.left, 16);
  EXPECT_EQ(lb.left, ic.right);
  LVHITTESTINFO hi{};
  hi.pt = POINT{ic.left + 3, ic.top + 3};
  EXPECT_EQ(SendMessageA(f.list, LVM_HITTEST, 0, (LPARAM)&hi), 1);
  EXPECT_EQ(hi.flags, (UINT)LVHT_ONITEMICON);
  SendMessageA(f.list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  EXPECT_EQ(f.row_h(), plain);
  ImageList_Destroy(il);
}

TEST(ListView, NoColumnHeaderHidesTheHeader) {
  Fixture f(LVS_NOCOLUMNHEADER, 0, 3, 3);
  EXPECT_FALSE(IsWindowVisible(f.header));
  RECT r{LVIR_BOUNDS};
  SendMessageA(f.list, LVM_GETITEMRECT, 0, (LPARAM)&r);
  EXPECT_EQ(r.top, 0);
  SetWindowLongA(f.list, GWL_STYLE, GetWindowLongA(f.list, GWL_STYLE) & ~LVS_NOCOLUMNHEADER);
  EXPECT_TRUE(IsWindowVisible(f.header));
  SendMessageA(f.list, LVM_GETITEMRECT, 0, (LPARAM)&r);
  EXPECT_EQ(r.top, f.header_h());
}

TEST(ListView, BadInputAndAParentThatChangesTheListWhilePainting) {
  Fixture f(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 3, 20);
  // the parent empties the list from inside the paint
  HWND list = f.list;
  g.cd = [list](NMLVCUSTOMDRAW* c) -> LRESULT {
    if (c->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (c->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && c->nmcd.dwItemSpec == 2) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    return CDRF_NOTIFYSUBITEMDRAW;
  };
  InvalidateRect(f.list, nullptr, TRUE);
  UpdateWindow(f.list);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETITEMCOUNT, 0, 0), 0);
  g.cd = nullptr;
  f.add_row(0);
  LVITEMA it{};
  char t[] = "x";
  it.pszText = t;
  it.iSubItem = 1 << 30;
  EXPECT_FALSE(SendMessageA(f.list, LVM_SETITEMTEXTA, 0, (LPARAM)&it));
  EXPECT_EQ(f.text(0, 1 << 30), "");
  EXPECT_FALSE(SendMessageA(f.list, LVM_GETITEMA, 0, 0));
  EXPECT_EQ(SendMessageA(f.list, LVM_INSERTITEMA, 0, 0), -1);
  EXPECT_EQ(SendMessageA(f.list, LVM_INSERTCOLUMNA, 0, 0), -1);
  EXPECT_FALSE(SendMessageA(f.list, LVM_GETITEMRECT, 0, 0));
  EXPECT_EQ(SendMessageA(f.list, LVM_HITTEST, 0, 0), -1);
  EXPECT_TRUE(SendMessageA(f.list, LVM_SETITEMCOUNT, (WPARAM)-1, 0));  // a hint only
  EXPECT_EQ(SendMessageA(f.list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(f.list, LVM_GETCOLUMNWIDTH, 99, 0), 0);
  EXPECT_FALSE(SendMessageA(f.list, LVM_DELETECOLUMN, 99, 0));
}

TEST(Header, FullDragResizesWhileTracking) {
  Fixture f(0, 0, 0, 0);
  HWND h = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_FULLDRAG, 0, 300, 400, 24,
                           f.parent, (HMENU)(INT_PTR)9, nullptr, nullptr);
  for (int i = 0; i < 2; ++i) {
    HDITEMA it{};
    it.mask = HDI_WIDTH | HDI_TEXT;
    char t[] = "col";
    it.pszText = t;
    it.cxy = 100;
    SendMessageA(h, HDM_INSERTITEMA, (WPARAM)i, (LPARAM)&it);
  }
  hl::pump();
  g.notes.clear();
  hl::drag(100, 312, 160, 312, 3);
  hl::pump();
  HDITEMA q{};
  q.mask = HDI_WIDTH;
  SendMessageA(h, HDM_GETITEMA, 0, (LPARAM)&q);
  EXPECT_EQ(q.cxy, 160);
  size_t first_changed = g.notes.size(), end_track = g.notes.size();
  for (size_t k = 0; k < g.notes.size(); ++k) {
    if (g.notes[k].code == HDN_ITEMCHANGED && first_changed == g.notes.size()) first_changed = k;
    if (g.notes[k].code == HDN_ENDTRACK) end_track = k;
  }
  ASSERT_LT(end_track, g.notes.size());
  EXPECT_LT(first_changed, end_track);  // the width changed before the button came up
  // a double click on the divider is reported, on an item too
  g.notes.clear();
  hl::double_click(160, 312);
  hl::double_click(230, 312);
  hl::pump();
  ASSERT_EQ(of(HDN_DIVIDERDBLCLICK).size(), 1u);
  EXPECT_EQ(of(HDN_DIVIDERDBLCLICK)[0].item, 0);
  ASSERT_EQ(of(HDN_ITEMDBLCLICK).size(), 1u);
  EXPECT_EQ(of(HDN_ITEMDBLCLICK)[0].item, 1);
}

TEST(ListView, ScreenshotCheckBoxesAndSortMark) {
  Fixture f(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, 3, 6, 300, 160);
  SendMessageA(f.list, LVM_SETITEMSTATE, 1, [] {
    static LVITEMA st{};
    st.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED;
    st.state = INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED;
    return (LPARAM)&st;
  }());
  HDITEMA it{};
  it.mask = HDI_FORMAT;
  it.fmt = HDF_STRING | HDF_SORTDOWN;
  SendMessageA(f.header, HDM_SETITEMA, 1, (LPARAM)&it);
  SetFocus(f.list);
  hl::pump();
  ASSERT_TRUE(hl::capture_window(f.parent, shots_dir() + "/listview_checkboxes.png"));
  // the check mark is drawn over the selection colour in row 1
  int y = f.header_h() + f.row_h() + f.row_h() / 2;
  bool mark = false;
  for (int x = 2; x < 14; ++x)
    if (pixel(f.list, x, y) == 0 || pixel(f.list, x, y - 1) == 0) mark = true;
  EXPECT_TRUE(mark);
  EXPECT_EQ(pixel(f.list, 120, y), bgra(GetSysColor(COLOR_HIGHLIGHT)));
}

namespace {
HWND g_dlg_lv = nullptr;
INT_PTR CALLBACK lv_dlg_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
bool lv_dialog_pump_one() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) || m.message == WM_QUIT) return false;
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  if (!g_dlg_lv || !IsDialogMessageA(g_dlg_lv, &m)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}
}  // namespace

TEST(ListView, InADialogTemplateTakesTheArrowKeys) {
  plat::DialogTemplate t(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 200, 120, "lists");
  t.add(WC_LISTVIEWA, "", 1004, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 7, 150, 90)
      .add("Button", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 160, 7, 35, 14);
  std::vector<uint8_t> bytes = t.bytes();
  g_dlg_lv = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), nullptr, lv_dlg_proc, 0);
  ASSERT_NE(g_dlg_lv, nullptr);
  hl::set_pump_one(lv_dialog_pump_one);
  HWND lv = GetDlgItem(g_dlg_lv, 1004);
  char cls[32] = {0};
  GetClassNameA(lv, cls, sizeof cls);
  EXPECT_STREQ(cls, "SysListView32");
  char name[] = "序号";
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = name;
  c.cx = 50;
  SendMessageA(lv, LVM_INSERTCOLUMNA, 0, (LPARAM)&c);
  for (int i = 0; i < 5; ++i) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    char txt[] = "行";
    it.pszText = txt;
    SendMessageA(lv, LVM_INSERTITEMA, 0, (LPARAM)&it);
  }
  SetFocus(lv);
  hl::press(VK_DOWN);
  hl::press(VK_DOWN);
  hl::pump();
  EXPECT_EQ(GetFocus(), lv);
  EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1);
  hl::press(VK_TAB);
  hl::pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(g_dlg_lv, IDOK));
  hl::set_pump_one(hl::default_pump_one());
  DestroyWindow(g_dlg_lv);
  g_dlg_lv = nullptr;
}

TEST(ListView, TypingSelectsByPrefix) {
  Fixture f(0, 0, 3, 0);
  for (const char* t : {"apple", "banana", "blueberry", "cherry"}) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = 99;
    it.pszText = (LPSTR)t;
    SendMessageA(f.list, LVM_INSERTITEMA, 0, (LPARAM)&it);
  }
  SetFocus(f.list);
  hl::type_text("b");
  hl::pump();
  EXPECT_EQ(f.selected(), std::set<int>{1});
  hl::type_text("l");
  hl::pump();
  EXPECT_EQ(f.selected(), std::set<int>{2});  // "bl"
}

TEST(Header, CustomDrawThroughTheListView) {
  Fixture f(0, 0, 3, 1);
  g.header_cd = [](NMCUSTOMDRAW* c) -> LRESULT {
    if (c->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (c->dwDrawStage == CDDS_ITEMPREPAINT && c->dwItemSpec == 1) {
      FillRect(c->hdc, &c->rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
      return CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
    }
    return CDRF_DODEFAULT;
  };
  InvalidateRect(f.header, nullptr, TRUE);
  UpdateWindow(f.header);
  std::string got;
  for (auto& s : g.header_stages) got += (got.empty() ? "" : " ") + s;
  EXPECT_EQ(got, "PRE I0 I1 IP1 I2 POST");
  EXPECT_EQ(pixel(f.header, 120, f.header_h() / 2), 0u);  // item 1 as the parent drew it
  EXPECT_NE(pixel(f.header, 40, f.header_h() / 2), 0u);
}

TEST(ListView, TextChangesAreNotSelectionChanges) {
  Fixture f(0, 0, 3, 3);
  LVITEMA st{};
  st.stateMask = st.state = LVIS_SELECTED;
  SendMessageA(f.list, LVM_SETITEMSTATE, 1, (LPARAM)&st);
  g.notes.clear();
  LVITEMA it{};
  char t[] = "new";
  it.pszText = t;
  SendMessageA(f.list, LVM_SETITEMTEXTA, 1, (LPARAM)&it);
  ASSERT_EQ(of(LVN_ITEMCHANGED).size(), 1u);
  EXPECT_EQ(of(LVN_ITEMCHANGED)[0].changed, (UINT)LVIF_TEXT);
  EXPECT_EQ(of(LVN_ITEMCHANGED)[0].news, 0u);
  it.iSubItem = 2;
  SendMessageA(f.list, LVM_SETITEMTEXTA, 1, (LPARAM)&it);  // sub-items change quietly
  EXPECT_EQ(of(LVN_ITEMCHANGED).size(), 1u);
  EXPECT_EQ(f.text(1, 0), "new");
  EXPECT_EQ(f.text(1, 2), "new");
  // a refused change keeps the text
  g.on_notify = [](NMHDR* h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
  char u[] = "refused";
  it.iSubItem = 0;
  it.pszText = u;
  EXPECT_FALSE(SendMessageA(f.list, LVM_SETITEMTEXTA, 1, (LPARAM)&it));
  EXPECT_EQ(f.text(1, 0), "new");
}

TEST(ListView, ShortTextBufferNeverSplitsADoubleByteCharacter) {
  Fixture f(0, 0, 3, 1);
  std::string t = "黄金T+D";
  LVITEMA si{};
  si.iSubItem = 1;
  si.pszText = t.data();
  SendMessageA(f.list, LVM_SETITEMTEXTA, 0, (LPARAM)&si);
  struct Case {
    int cap;
    std::string want;
  } cases[] = {{1, ""}, {2, ""}, {3, "黄"}, {4, "黄"}, {5, "黄金"}, {6, "黄金T"}, {64, "黄金T+D"}};
  for (const auto& c : cases) {
    char buf[64];
    memset(buf, 'x', sizeof buf);
    LVITEMA it{};
    it.iSubItem = 1;
    it.pszText = buf;
    it.cchTextMax = c.cap;
    int n = (int)SendMessageA(f.list, LVM_GETITEMTEXTA, 0, (LPARAM)&it);
    EXPECT_EQ(std::string(buf), c.want) << c.cap;
    EXPECT_EQ(n, (int)c.want.size()) << c.cap;
  }
}

// ---- bulk changes ----------------------------------------------------------------------

namespace {

// What a list shows of its rows: the vertical bar, its values and the picture.
struct Shown {
  bool vbar = false;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL};
  int top = 0;
  std::vector<uint32_t> px;
  bool operator==(const Shown& o) const {
    return vbar == o.vbar && si.nMin == o.si.nMin && si.nMax == o.si.nMax && si.nPage == o.si.nPage &&
           si.nPos == o.si.nPos && top == o.top && px == o.px;
  }
};

Shown shown(const Fixture& f) {
  Shown s;
  s.vbar = (GetWindowLongA(f.list, GWL_STYLE) & WS_VSCROLL) != 0;
  GetScrollInfo(f.list, SB_VERT, &s.si);
  s.top = f.top();
  int w = 0, h = 0;
  hl::window_pixels(f.list, &s.px, &w, &h);
  return s;
}

}  // namespace

// Rows added and removed while redraw is off: messages asked in between answer from the true
// layout, and once redraw is on the bars, their ranges and the picture are those of a list
// changed row by row with redraw on.
TEST(ListView, RedrawOffChangesEndAsRowByRowChanges) {
  auto change = [](Fixture& f) {
    for (int r = 0; r < 60; ++r) f.add_row(r);
    SendMessageA(f.list, LVM_ENSUREVISIBLE, 59, FALSE);
    for (int r = 0; r < 45; ++r) SendMessageA(f.list, LVM_DELETEITEM, 0, 0);
  };
  Shown plain;
  int plain_page = 0, plain_top = 0;
  {
    Fixture f(0, LVS_EX_GRIDLINES, 3, 0, 300, 200);
    change(f);
    plain_page = f.page();
    plain_top = f.top();
    RedrawWindow(f.list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hl::pump();
    plain = shown(f);
  }
  ASSERT_TRUE(plain.vbar);
  EXPECT_EQ(plain.si.nMax, 14);
  {
    Fixture f(0, LVS_EX_GRIDLINES, 3, 0, 300, 200);
    SendMessageA(f.list, WM_SETREDRAW, FALSE, 0);
    change(f);
    EXPECT_EQ(f.page(), plain_page);  // asked while redraw is off
    EXPECT_EQ(f.top(), plain_top);
    SendMessageA(f.list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(f.list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hl::pump();
    EXPECT_TRUE(shown(f) == plain);
  }
  {  // a fill from empty while redraw is off: the range follows at redraw on, without a repaint asked for
    Fixture f(0, 0, 3, 0, 300, 200);
    SendMessageA(f.list, WM_SETREDRAW, FALSE, 0);
    for (int r = 0; r < 30; ++r) f.add_row(r);
    SendMessageA(f.list, WM_SETREDRAW, TRUE, 0);
    Shown s = shown(f);
    EXPECT_TRUE(s.vbar);
    EXPECT_EQ(s.si.nMax, 29);
    EXPECT_EQ((int)s.si.nPage, f.page());
    hl::pump();
    EXPECT_EQ(f.text(29, 1), "r29c1");
  }
}

// Column extents follow every change of the header, also changes sent to the header itself.
TEST(ListView, RowRectsFollowChangesSentToTheHeader) {
  Fixture f(0, 0, 3, 2);
  auto sub = [&](int col) {
    RECT r{LVIR_BOUNDS, col};
    SendMessageA(f.list, LVM_GETSUBITEMRECT, 1, (LPARAM)&r);
    return std::make_pair((int)r.left, (int)r.right);
  };
  auto bounds = [&] {
    RECT r{LVIR_BOUNDS};
    SendMessageA(f.list, LVM_GETITEMRECT, 1, (LPARAM)&r);
    return (int)(r.right - r.left);
  };
  EXPECT_EQ(sub(1), std::make_pair(80, 160));
  EXPECT_EQ(bounds(), 240);
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = 50;
  SendMessageA(f.header, HDM_SETITEMA, 0, (LPARAM)&hi);
  EXPECT_EQ(sub(1), std::make_pair(50, 130));
  EXPECT_EQ(bounds(), 210);
  int order[3] = {2, 0, 1};
  ASSERT_TRUE(SendMessageA(f.header, HDM_SETORDERARRAY, 3, (LPARAM)order));
  EXPECT_EQ(sub(2), std::make_pair(0, 80));
  EXPECT_EQ(sub(1), std::make_pair(130, 210));
  LVCOLUMNA col{};
  col.mask = LVCF_WIDTH | LVCF_TEXT;
  col.cx = 30;
  char t[] = "D";
  col.pszText = t;
  SendMessageA(f.list, LVM_INSERTCOLUMNA, 3, (LPARAM)&col);
  EXPECT_EQ(bounds(), 240);
  SendMessageA(f.header, HDM_DELETEITEM, 3, 0);  // behind the list's back: the row loses the width
  EXPECT_EQ(bounds(), 210);
}

// A paint into a clipped DC draws only the rows the clip reaches, and inside the clip the
// pixels of a whole paint.
TEST(ListView, PaintIntoAClippedDcDrawsTheRowsItReaches) {
  Fixture f(LVS_OWNERDRAWFIXED, LVS_EX_FULLROWSELECT, 3, 12, 300, 260);
  const int hh = f.header_h(), rh = f.row_h();
  HDC screen = GetDC(f.list);
  auto paint = [&](const RECT* clip, std::vector<uint32_t>& out) {
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 260);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 300, 260};
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    if (clip) IntersectClipRect(mem, clip->left, clip->top, clip->right, clip->bottom);
    g.draws.clear();
    SendMessageA(f.list, WM_PAINT, (WPARAM)mem, 0);
    SelectObject(mem, old);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 300, -260, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    out.assign(300 * 260, 0);
    GetDIBits(mem, bmp, 0, 260, out.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    std::vector<int> rows;
    for (const DRAWITEMSTRUCT& d : g.draws) rows.push_back((int)d.itemID);
    return rows;
  };
  std::vector<uint32_t> whole, part;
  EXPECT_EQ(paint(nullptr, whole).size(), 12u);
  const RECT clip{20, hh + 3 * rh + 2, 250, hh + 5 * rh - 1};  // rows 3 and 4
  EXPECT_EQ(paint(&clip, part), (std::vector<int>{3, 4}));
  int inside = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      if (!in) continue;
      ++inside;
      ASSERT_EQ(part[(size_t)y * 300 + x], whole[(size_t)y * 300 + x]) << x << "," << y;
    }
  EXPECT_GT(inside, 0);
  ReleaseDC(f.list, screen);
}
