// The MFC wrappers of the tree, date-time picker, month calendar and tab control on a
// dialog made from a template, with a subclassed tree that paints through a memory DC.
#include <string>

#include "msgrec.h"
#include "plat/afxwin.h"
#include "plat/winbase.h"
#include <afxcmn.h>

namespace hl = plat::headless;

namespace {

// Puts a tree, a date picker and a tab control on a dialog built in memory and checks the MFC
// wrappers against them. The fixture creates the dialog from the template bytes, and
// DoDataExchange attaches the member objects to the controls by these ids, so the template and the
// exchange must use the same ones. The tree member is a subclass that handles its own painting and
// counts paints and selection changes, which the tree test reads back. Each test gets a fresh
// dialog, and the month calendar is created as an extra child by its own test.
enum { ID_TREE = 1510, ID_DATE = 1432, ID_TAB = 300 };

std::vector<uint8_t> options_template() {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 260, 160, "选项");
  t.add("SysTreeView32", "", ID_TREE, WS_VISIBLE | WS_TABSTOP | WS_BORDER | 0x27, 5, 5, 90, 140)
      .add("SysDateTimePick32", "", ID_DATE, WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT | DTS_SHOWNONE, 105, 5,
           100, 14)
      .add("SysTabControl32", "", ID_TAB, WS_VISIBLE | WS_TABSTOP, 105, 30, 150, 80);
  return t.bytes();
}

// A tree that is never erased: it paints itself into a memory DC through the control's
// own procedure, then copies the result, as the options page tree does.
class CBufferedTree : public CTreeCtrl {
 public:
  int paints = 0;
  int selchanged = 0;
  void OnPaint() {
    // CPaintDC begins the paint and its destructor ends it, which validates the update region.
    // Without it WM_PAINT would keep coming back. It is declared first so that it outlives the
    // memory DC and the bitmap.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* old = mem.SelectObject(&bmp);
    // A DC handle in wParam makes the control draw into that DC instead of starting a paint of its
    // own, so the window receives only the finished picture from BitBlt.
    DefWindowProc(WM_PAINT, (WPARAM)mem.GetSafeHdc(), 0);
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // The old bitmap goes back before the destructors run: bmp is destroyed before mem, and a
    // bitmap still selected into a DC cannot be deleted.
    mem.SelectObject(old);
    ++paints;
  }
  // TRUE reports the background as erased, so the default fill does not run. That works because
  // OnPaint copies the whole client area.
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  // Runs when the dialog reflects the tree's own notification back to it.
  void OnSelChanged(NMHDR*, LRESULT* r) {
    ++selchanged;
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBufferedTree, CTreeCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

class COptionsDlg : public CDialog {
 public:
  CBufferedTree m_tree;
  CDateTimeCtrl m_date;
  CTabCtrl m_tab;
  // MFC calls this while the dialog initialises, inside CreateIndirect, so the three members have
  // window handles by the time SetUp goes on.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, ID_TREE, m_tree);
    DDX_Control(pDX, ID_DATE, m_date);
    DDX_Control(pDX, ID_TAB, m_tab);
  }
};

class MfcControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bytes live in a member because CreateIndirect receives only a pointer into them.
    bytes_ = options_template();
    ASSERT_TRUE(dlg_.CreateIndirect((LPCDLGTEMPLATE)bytes_.data(), nullptr));
    dlg_.ShowWindow(SW_SHOW);
    hl::pump();
  }
  void TearDown() override {
    dlg_.DestroyWindow();
    hl::pump();
  }
  std::vector<uint8_t> bytes_;
  COptionsDlg dlg_;
};

}  // namespace

TEST_F(MfcControls, TreeWrappers) {
  CTreeCtrl& t = dlg_.m_tree;
  ASSERT_TRUE(t.GetSafeHwnd());
  EXPECT_TRUE(t.IsKindOf(RUNTIME_CLASS(CTreeCtrl)));
  // With no parent given an item goes to the root. The tree becomes sys with the children snd and
  // pop, followed by trade.
  HTREEITEM sys = t.InsertItem("系统设置");
  HTREEITEM snd = t.InsertItem("声音提示", sys);
  HTREEITEM pop = t.InsertItem("弹出提示", sys);
  HTREEITEM trade = t.InsertItem("交易设置");
  t.SetItemData(pop, 42);
  // The check value is the state image index minus one: no image gives -1, image 1 gives 0
  // (unchecked) and image 2 gives 1 (checked).
  EXPECT_EQ(t.GetCheck(pop), -1);  // no check boxes
  t.SetCheck(pop);
  EXPECT_EQ(t.GetCheck(pop), 1);
  t.SetCheck(pop, FALSE);
  EXPECT_EQ(t.GetCheck(pop), 0);
  EXPECT_EQ(t.GetItemData(pop), 42u);
  EXPECT_EQ(t.GetItemText(snd), "声音提示");
  // 600 characters are more than a small fixed buffer holds, so a wrapper that cut the text short
  // would fail the comparison.
  std::string long_text(600, 'x');
  t.SetItemText(trade, long_text.c_str());
  EXPECT_EQ(std::string((LPCSTR)t.GetItemText(trade)), long_text);
  EXPECT_TRUE(t.ItemHasChildren(sys));
  EXPECT_FALSE(t.ItemHasChildren(trade));
  EXPECT_EQ(t.GetRootItem(), sys);
  EXPECT_EQ(t.GetChildItem(sys), snd);
  EXPECT_EQ(t.GetNextSiblingItem(snd), pop);
  EXPECT_EQ(t.GetParentItem(pop), sys);
  EXPECT_EQ(t.GetNextVisibleItem(sys), trade);  // collapsed
  t.Expand(sys, TVE_EXPAND);
  // Once sys is expanded, its first child comes before trade in the visible order.
  EXPECT_EQ(t.GetNextVisibleItem(sys), snd);
  EXPECT_EQ(t.GetFirstVisibleItem(), sys);
  t.SetItemState(snd, TVIS_BOLD, TVIS_BOLD);
  EXPECT_EQ(t.GetItemState(snd, TVIS_BOLD), (UINT)TVIS_BOLD);
  EXPECT_TRUE(t.SelectItem(pop));
  EXPECT_EQ(t.GetSelectedItem(), pop);
  EXPECT_EQ(dlg_.m_tree.selchanged, 1);  // reflected to the control
  CRect r;
  // TRUE asks for the rectangle of the label alone, so a point two pixels inside it must hit the
  // label and not the indent or the button.
  ASSERT_TRUE(t.GetItemRect(pop, &r, TRUE));
  UINT flags = 0;
  EXPECT_EQ(t.HitTest(CPoint(r.left + 2, r.top + 2), &flags), pop);
  EXPECT_EQ(flags, (UINT)TVHT_ONITEMLABEL);
  EXPECT_GT(t.GetVisibleCount(), 3u);
  EXPECT_EQ(t.GetCount(), 4u);
  // the subclassed paint: the control drew into the memory DC and the copy reached the window
  dlg_.m_tree.paints = 0;
  t.RedrawWindow();
  hl::pump();
  // At least one is asked for, not exactly one, because the pump may deliver a further paint.
  EXPECT_GE(dlg_.m_tree.paints, 1);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(t.GetSafeHwnd(), &px, &w, &h));
  CRect wr;
  t.GetWindowRect(&wr);
  CPoint o(0, 0);
  t.ClientToScreen(&o);
  // the selection's colour: the dialog gave the tree the focus
  ASSERT_EQ(::GetFocus(), t.GetSafeHwnd());
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF keeps red in the low byte while the pixels keep it in bits 16 to 23. RGB(10, 20,
  // 30) is 0x1E140A and becomes 0x0A141E.
  uint32_t want = (uint32_t)((GetRValue(hi) << 16) | (GetGValue(hi) << 8) | GetBValue(hi));
  // The pixels cover the whole window, borders included, while r is in client coordinates. Adding
  // o minus wr shifts by the border: with a one-pixel border, client row r.top + 1 is pixel row
  // r.top + 2. The mask drops the alpha byte.
  EXPECT_EQ(px[(size_t)(r.top + 1 + o.y - wr.top) * w + (r.left + 1 + o.x - wr.left)] & 0xFFFFFF, want);
  EXPECT_TRUE(t.DeleteAllItems());
  EXPECT_EQ(t.GetCount(), 0u);
}

TEST_F(MfcControls, DateTimeWrappers) {
  CDateTimeCtrl& d = dlg_.m_date;
  ASSERT_TRUE(d.SetTime(CTime(2026, 3, 5, 0, 0, 0)));
  CTime got(0);
  EXPECT_EQ(d.GetTime(got), (DWORD)GDT_VALID);
  EXPECT_EQ(got.Format("%Y%m%d"), "20260305");
  COleDateTime ole;
  ASSERT_TRUE(d.GetTime(ole));
  EXPECT_EQ(ole.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(ole.GetDay(), 5);
  ASSERT_TRUE(d.SetTime(COleDateTime(2026, 12, 15, 10, 30, 0)));
  SYSTEMTIME st{};
  EXPECT_EQ(d.GetTime(&st), (DWORD)GDT_VALID);
  // The time of day survives too, although the control shows only a short date.
  EXPECT_EQ(st.wHour, 10);
  // no date: the value handed in stays as it was
  ASSERT_TRUE(d.SetTime((const CTime*)nullptr));
  CTime none(0);
  EXPECT_EQ(d.GetTime(none), (DWORD)GDT_NONE);
  EXPECT_EQ(none.GetTime(), 0);
  // This overload returns TRUE even when no date is set and reports that through the status; the
  // CTime overload reports it through its return value.
  ASSERT_TRUE(d.GetTime(ole));
  EXPECT_EQ(ole.GetStatus(), COleDateTime::null);
  // a range from CTime values
  CTime lo(2026, 1, 1, 0, 0, 0), hi(2026, 6, 30, 0, 0, 0);
  ASSERT_TRUE(d.SetRange(&lo, &hi));
  CTime a, b;
  EXPECT_EQ(d.GetRange(&a, &b), (DWORD)(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(a, lo);
  EXPECT_EQ(b, hi);
  d.SetTime(CTime(2026, 12, 15, 0, 0, 0));
  d.GetTime(got);
  // 15 December lies beyond the upper end of the range, so the control holds 30 June instead.
  EXPECT_EQ(got, hi);
  d.SetMonthCalColor(MCSC_TEXT, RGB(1, 2, 3));
  EXPECT_EQ(d.GetMonthCalColor(MCSC_TEXT), RGB(1, 2, 3));
  // The calendar exists only while it is dropped down, so there is nothing to return here.
  EXPECT_EQ(d.GetMonthCalCtrl(), nullptr);
  EXPECT_TRUE(d.SetFormat("yyyy-MM-dd"));
  // Four digits, two digits and two digits with two dashes make 10 characters, which shows that
  // the new format reached the window text.
  EXPECT_EQ(d.GetWindowTextLength(), 10);
}

TEST_F(MfcControls, MonthCalWrappers) {
  CMonthCalCtrl cal;
  ASSERT_TRUE(cal.Create(WS_CHILD | WS_VISIBLE, CPoint(10, 10), &dlg_, 900));
  CRect need, wr;
  ASSERT_TRUE(cal.GetMinReqRect(&need));
  cal.GetWindowRect(&wr);
  EXPECT_EQ(wr.Width(), need.Width());
  ASSERT_TRUE(cal.SetCurSel(CTime(2026, 12, 15, 8, 0, 0)));
  CTime sel;
  ASSERT_TRUE(cal.GetCurSel(sel));
  // The selection is a whole day: the hour 8 that was passed in comes back as 00.
  EXPECT_EQ(sel.Format("%Y-%m-%d %H"), "2026-12-15 00");
  BOOL local = FALSE;
  // Days count from 0 for Monday, so 6 is Sunday. The flag is TRUE while no day has been set and
  // FALSE after SetFirstDayOfWeek.
  EXPECT_EQ(cal.GetFirstDayOfWeek(&local), 6);
  EXPECT_TRUE(local);
  int old = -1;
  cal.SetFirstDayOfWeek(0, &old);
  EXPECT_EQ(old, 6);
  EXPECT_EQ(cal.GetFirstDayOfWeek(&local), 0);
  EXPECT_FALSE(local);
  // The calendar is a local object and a child of the dialog, so its window is destroyed before
  // the object goes out of scope.
  cal.DestroyWindow();
}

TEST_F(MfcControls, TabWrappers) {
  CTabCtrl& t = dlg_.m_tab;
  EXPECT_EQ(t.InsertItem(0, "持仓"), 0);
  EXPECT_EQ(t.InsertItem(1, "委托"), 1);
  // The mask names text and parameter only, so the image argument 0 is ignored and 77 is stored.
  EXPECT_EQ(t.InsertItem(TCIF_TEXT | TCIF_PARAM, 2, "成交", 0, 77), 2);
  EXPECT_EQ(t.GetItemCount(), 3);
  EXPECT_EQ(t.GetCurSel(), 0);
  t.SetCurSel(2);
  EXPECT_EQ(t.GetCurSel(), 2);
  TCITEMA it{};
  it.mask = TCIF_PARAM;
  ASSERT_TRUE(t.GetItem(2, &it));
  EXPECT_EQ(it.lParam, 77);
  ASSERT_TRUE(t.SetItemState(1, TCIS_HIGHLIGHTED, TCIS_HIGHLIGHTED));
  // Two state bits are asked for and only the one that was set comes back.
  EXPECT_EQ(t.GetItemState(1, TCIS_HIGHLIGHTED | TCIS_BUTTONPRESSED), (DWORD)TCIS_HIGHLIGHTED);
  CRect r;
  ASSERT_TRUE(t.GetItemRect(1, &r));
  CSize old = t.SetItemSize(CSize(60, 22));
  // SetItemSize returns the previous size, so its height must equal that of the rectangle read
  // just before.
  EXPECT_EQ(old.cy, r.Height());
  CRect body;
  t.GetClientRect(&body);
  t.AdjustRect(FALSE, &body);
  // FALSE turned the client rectangle into the display area. For whole pixels, greater than bottom
  // - 1 means at or below the tab's bottom edge.
  EXPECT_GT(body.top, r.bottom - 1);
}
