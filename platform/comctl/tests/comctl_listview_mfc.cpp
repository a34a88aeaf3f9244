// CListCtrl and CHeaderCtrl over the real controls: members, reflection of owner drawing
// and of notifications to the list and its header.
#include "msgrec.h"
#include "plat/afxwin.h"
#include "plat/afxcmn_listview.h"

namespace hl = plat::headless;

namespace {

// The control sends owner-draw, measure and notify messages to its parent, and MFC passes them
// back to the child object. The counters below therefore move only if that round trip through
// CHost works.
class CRowList : public CListCtrl {
 public:
  // Ids in paint order. The list never empties it, so a test clears it before forcing the repaint
  // it wants to check.
  std::vector<UINT> drawn;
  int measured = 0;
  int clicks = 0;
  void DrawItem(LPDRAWITEMSTRUCT di) override {
    drawn.push_back(di->itemID);
    CDC* dc = CDC::FromHandle(di->hDC);
    dc->FillSolidRect(&di->rcItem, (di->itemState & ODS_SELECTED) ? RGB(206, 231, 250) : RGB(255, 255, 255));
  }
  // Not an override: the ON_WM_MEASUREITEM_REFLECT entry in the map finds it, so its name and
  // signature must fit that macro.
  void MeasureItem(LPMEASUREITEMSTRUCT mi) {
    ++measured;
    mi->itemHeight = 24;
  }
  afx_msg void OnClick(NMHDR*, LRESULT* r) {
    ++clicks;
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRowList, CListCtrl)
ON_WM_MEASUREITEM_REFLECT()
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

class CMarkHeader : public CHeaderCtrl {
 public:
  std::vector<UINT> drawn;
  void DrawItem(LPDRAWITEMSTRUCT di) override { drawn.push_back(di->itemID); }
};

// Parent for both tests. Its map answers one code from child id 5; in the second test the list has
// id 6, and CHost serves just to reflect messages.
class CHost : public CWnd {
 public:
  std::vector<UINT> codes;
  afx_msg void OnColumnClick(NMHDR* n, LRESULT* r) {
    codes.push_back(n->code);
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_NOTIFY(LVN_COLUMNCLICK, 5, OnColumnClick)
END_MESSAGE_MAP()

}  // namespace

TEST(CListCtrl, MembersOverTheControl) {
  CHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 400, 300), &host, 5));
  // Without a mask argument SetExtendedStyle replaces the whole set, so the current bits are read
  // and kept.
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  EXPECT_EQ(list.InsertColumn(0, "名称", LVCFMT_LEFT, 90), 0);
  EXPECT_EQ(list.InsertColumn(1, "价格", LVCFMT_RIGHT, 70), 1);
  // No width is passed, so the column starts at 0 and has to be widened before the order and click
  // checks below.
  EXPECT_EQ(list.InsertColumn(2, "数量"), 2);
  EXPECT_EQ(list.GetColumnWidth(2), 0);
  EXPECT_TRUE(list.SetColumnWidth(2, 50));
  const char* names[] = {"黄金T+D", "白银T+D", "Au99.99"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.InsertItem(i, names[i]), i);
    list.SetItemText(i, 1, i == 0 ? "385.50" : "4.21");
    list.SetItemData(i, (DWORD_PTR)(100 + i));
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(0, 0), CString("黄金T+D"));
  EXPECT_EQ(list.GetItemText(0, 1), CString("385.50"));
  // Four bytes leave three for text: 白 takes two, and 银 would need bytes three and four.
  char buf[4];
  EXPECT_EQ(list.GetItemText(1, 0, buf, sizeof buf), 2);  // cut before the half of a double-byte character
  EXPECT_STREQ(buf, "白");
  EXPECT_EQ(list.GetItemData(2), (DWORD_PTR)102);
  // a long text comes back whole
  std::string longtext(700, 'x');
  list.SetItemText(2, 2, longtext.c_str());
  EXPECT_EQ(list.GetItemText(2, 2).GetLength(), 700);
  // selection walk
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Rows 0 and 2 are selected but focus goes to row 2 alone, which separates the selection walk
  // from the focus query.
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<int> sel;
  // GetNextSelectedItem returns the current row and advances pos by reference, turning it null
  // after the last, so the loop has no step of its own.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) sel.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(sel, (std::vector<int>{0, 2}));
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
  // check boxes
  EXPECT_FALSE(list.GetCheck(1));
  list.SetCheck(1);
  EXPECT_TRUE(list.GetCheck(1));
  // rectangles and hit tests
  CRect r;
  // Column 1 starts where column 0 ends, at 90. This must precede the reordering below, after
  // which it would start at 50 + 90 = 140.
  ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, r));
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.Width(), 70);
  UINT flags = 0;
  // The point lies in column 1, and it hits the item because LVS_EX_FULLROWSELECT was set above.
  EXPECT_EQ(list.HitTest(CPoint(r.left + 5, r.top + 2), &flags), 1);
  EXPECT_TRUE(flags & LVHT_ONITEM);
  // columns and order
  LVCOLUMNA col{};
  col.mask = LVCF_FMT;
  ASSERT_TRUE(list.GetColumn(1, &col));
  EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  int order[3] = {2, 0, 1};
  EXPECT_TRUE(list.SetColumnOrderArray(3, order));
  int back[3] = {0};
  EXPECT_TRUE(list.GetColumnOrderArray(back));
  EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 0, 1}));
  CHeaderCtrl* hdr = list.GetHeaderCtrl();
  ASSERT_NE(hdr, nullptr);
  EXPECT_EQ(hdr->GetItemCount(), 3);
  EXPECT_EQ(hdr->OrderToIndex(0), 2);
  // sorting by item data
  EXPECT_TRUE(list.SortItems([](LPARAM a, LPARAM b, LPARAM) -> int { return (int)(b - a); }, 0));
  EXPECT_EQ(list.GetItemText(0, 0), CString("Au99.99"));
  EXPECT_EQ(list.GetItemData(0), (DWORD_PTR)102);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  // a column click reaches the host's map
  hl::pump();
  // Host and list both start at screen 0,0 without borders. Displayed widths are now 50, 90 and
  // 70, so x = 120 falls in column 0's header.
  hl::click(120, 8);
  hl::pump();
  EXPECT_EQ(host.codes, (std::vector<UINT>{LVN_COLUMNCLICK}));
  host.DestroyWindow();
}

TEST(CListCtrl, OwnerDrawnRowsAndHeaderThroughReflection) {
  CHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
  // Created through the API and subclassed afterwards, so a measure request sent during creation
  // cannot reach CRowList. That is why the test provokes another one below.
  HWND raw = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0, 300, 200,
                             host.m_hWnd, (HMENU)(INT_PTR)6, nullptr, nullptr);
  CRowList list;
  ASSERT_TRUE(list.SubclassWindow(raw));
  CMarkHeader header;
  ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
  // Subclassing puts the header in MFC's permanent handle map, so the list now returns this very
  // object instead of a temporary wrapper.
  EXPECT_EQ(list.GetHeaderCtrl(), &header);
  list.InsertColumn(0, "a", LVCFMT_LEFT, 100);
  list.InsertColumn(1, "b", LVCFMT_LEFT, 100);
  HDITEMA hi{};
  hi.mask = HDI_FORMAT;
  // Only item 1 becomes owner-drawn, which is why the header later records {1} and not {0, 1}.
  hi.fmt = HDF_OWNERDRAW;
  header.SetItem(1, &hi);
  for (int i = 0; i < 4; ++i) list.InsertItem(i, "row");
  // the row height is measured again on a position change
  WINDOWPOS wp{};
  wp.hwnd = raw;
  // Same size as at creation, so the message triggers measuring without a real change of layout.
  wp.cx = 300;
  wp.cy = 200;
  wp.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  list.SendMessage(WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  EXPECT_GE(list.measured, 1);
  CRect r;
  list.GetItemRect(0, &r, LVIR_BOUNDS);
  EXPECT_EQ(r.Height(), 24);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.drawn.clear();
  list.Invalidate();
  // UpdateWindow paints before it returns, so no pump is needed. Four rows of 24 take 96 pixels
  // and fit in the height of 200.
  list.UpdateWindow();
  EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1, 2, 3}));
  header.drawn.clear();
  header.Invalidate();
  header.UpdateWindow();
  EXPECT_EQ(header.drawn, (std::vector<UINT>{1}));
  // a click is reflected to the list's own map
  CRect rr;
  list.GetItemRect(2, &rr, LVIR_LABEL);
  hl::click(rr.left + 5, rr.top + 5);
  hl::pump();
  EXPECT_EQ(list.clicks, 1);
  EXPECT_EQ(list.GetSelectionMark(), 2);
  host.DestroyWindow();
}
