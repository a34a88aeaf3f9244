// The column chooser's check list: moving items with their check and data, the row under
// the cursor, the held-press drag over OLE drag and drop within the box, and the drop
// target's events sent to a window that is not a view.
#include <gtest/gtest.h>
#include <windows.h>
#include <afxole.h>
#include <plat/afxdocview.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <cstring>
#include <string>
#include <vector>

#include "GDIMgr.h"
#include "MyCheckListBox.h"
#include "dlgbase_fixture.h"

namespace hl = plat::headless;

namespace {

// Counts the drops that reach the box.
class CountingBox : public MyCheckListBox {
 public:
  int drops = 0;
  LRESULT DropText(COleDropInfo* info) override {
    ++drops;  // the extended drop's slot comes here too
    return MyCheckListBox::DropText(info);
  }
};

struct Row {
  std::string text;
  DWORD_PTR data;
  int check;
  bool operator==(const Row& o) const { return text == o.text && data == o.data && check == o.check; }
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.text << "/" << r.data << "/" << r.check; }

HGLOBAL TextBlock(const char* text) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  memcpy(::GlobalLock(h), text, strlen(text) + 1);
  ::GlobalUnlock(h);
  return h;
}

CountingBox* g_box = nullptr;
POINT g_drop{};

// Runs in the drag loop: once the box drags, the pointer goes to the drop point and lets go.
void CALLBACK ReleaseWhenDragging(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_box || !g_box->IsDragging()) return;
  ::KillTimer(nullptr, id);
  hl::move(g_drop.x, g_drop.y);
  hl::button(g_drop.x, g_drop.y, 0, false);
}

// The column chooser page: its list's empty part in the theme's background, as a themed dialog gives it.
class Page : public CWnd {
 public:
  ~Page() override {
    if (brush) ::DeleteObject(brush);
  }
  HBRUSH brush = nullptr;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_CTLCOLORLISTBOX) {
      const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(0);
      if (!brush && c) brush = ::CreateSolidBrush(c->GetColor());
      if (brush) return (LRESULT)brush;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class CheckList : public dlgbase_trade::TradeDialogs {
 protected:
  void SetUp() override {
    TradeDialogs::SetUp();
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(host.CreateEx(0, nullptr, "列设置", WS_POPUP | WS_VISIBLE, 60, 60, 260, 200, nullptr, nullptr));
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                           CRect(10, 10, 210, 190), &host, 1515));
    ASSERT_TRUE(box.RegisterAsDropTarget());
    box.InitSkin();
    const char* names[] = {"合约", "买卖", "价格", "数量"};
    for (int i = 0; i < 4; ++i) {
      box.AddString(names[i]);
      box.SetItemData(i, 100 + i);
      box.SetCheck(i, i % 2 == 0);
    }
    hl::pump();
    itemH = (int)box.SendMessage(LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(itemH, 0);
  }
  void TearDown() override {
    g_box = nullptr;
    host.DestroyWindow();
    hl::pump();
    AfxOleTerm();
    TradeDialogs::TearDown();
  }
  std::vector<Row> Rows() {
    std::vector<Row> out;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString t;
      box.GetText(i, t);
      out.push_back({(const char*)t, box.GetItemData(i), box.GetCheck(i)});
    }
    return out;
  }
  // The screen point over a row of the box (client row, not counting the scroll position).
  POINT OverRow(int row) {
    POINT p{40, row * itemH + itemH / 2};
    box.ClientToScreen(&p);
    return p;
  }
  const Row r0{"合约", 100, 1}, r1{"买卖", 101, 0}, r2{"价格", 102, 1}, r3{"数量", 103, 0};
  Page host;
  CountingBox box;
  int itemH = 0;
};

TEST_F(CheckList, MoveListItemKeepsTextDataAndCheck) {
  box.MoveListItem(2, 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{r2, r0, r1, r3}));
  box.MoveListItem(0, 3);
  EXPECT_EQ(Rows(), (std::vector<Row>{r0, r1, r3, r2}));
  for (auto [from, to] : {std::pair{-1, 0}, {0, 4}, {4, 0}, {1, 1}}) box.MoveListItem(from, to);
  EXPECT_EQ(Rows(), (std::vector<Row>{r0, r1, r3, r2}));
  box.ResetContent();
  box.MoveListItem(0, 1);
  box.MoveSelectionToCursor();
  EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(CheckList, MoveSelectionToCursorTable) {
  struct Case {
    int sel, row;
    std::vector<Row> want;
  } cases[] = {
      {1, 3, {r0, r2, r1, r3}},  // below: the row above the cursor's
      {2, 0, {r2, r0, r1, r3}},  // above: the cursor's row
      {1, 1, {r0, r1, r2, r3}},  // the same row
      {3, 5, {r0, r1, r2, r3}},  // the last item and a row beyond it
      {0, 6, {r1, r2, r3, r0}},  // a row beyond the last item: the last
      {-1, 2, {r0, r1, r2, r3}},  // no selection
  };
  for (const Case& c : cases) {
    box.ResetContent();
    for (const Row& r : {r0, r1, r2, r3}) {
      const int i = box.AddString(r.text.c_str());
      box.SetItemData(i, r.data);
      box.SetCheck(i, r.check);
    }
    box.SetCurSel(c.sel);
    const POINT p = OverRow(c.row);
    hl::move(p.x, p.y);
    hl::pump();
    box.MoveSelectionToCursor();
    EXPECT_EQ(Rows(), c.want) << c.sel << " over " << c.row;
  }
}

TEST_F(CheckList, ScrolledListDropsUnderTheCursor) {
  for (int i = 4; i < 20; ++i) box.AddString(("列" + std::to_string(i)).c_str());
  box.SetCurSel(0);
  box.SetTopIndex(3);
  ASSERT_EQ(box.GetTopIndex(), 3);
  const POINT p = OverRow(2);  // shows item 5
  hl::move(p.x, p.y);
  hl::pump();
  EXPECT_EQ(box.RowAt(2 * itemH + 1), 5);
  box.MoveSelectionToCursor();
  CString t;
  box.GetText(4, t);
  EXPECT_EQ(std::string(t), "合约");
}

TEST_F(CheckList, HeldPressDragsTheItemToTheRow) {
  g_box = &box;
  g_drop = OverRow(2);
  const POINT p = OverRow(0);
  hl::move(p.x, p.y);
  hl::button(p.x, p.y, 0, true);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, ReleaseWhenDragging);
  hl::pump();  // the press waits, finds no button-up and drags until the release
  ::KillTimer(nullptr, timer);
  EXPECT_FALSE(box.IsDragging());
  EXPECT_EQ(box.drops, 1);  // the extended drop answered, the plain drop never came
  EXPECT_EQ(Rows(), (std::vector<Row>{r1, r0, r2, r3}));
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  hl::pump();
  hl::capture_window(host.m_hWnd, shots_dir() + "/trade_checklist_after_drag.png");
  // drawn in the theme's colours
  EXPECT_EQ(ClientPixel(box.m_hWnd, 150, 3 * itemH + itemH / 2), Theme(0));
}

TEST_F(CheckList, QuickClickMovesNothing) {
  const POINT p = OverRow(0), q = OverRow(2);
  hl::move(p.x, p.y);
  hl::button(p.x, p.y, 0, true);
  hl::button(p.x, p.y, 0, false);
  hl::move(q.x, q.y);
  hl::pump();
  EXPECT_EQ(box.drops, 0);
  EXPECT_EQ(box.GetCurSel(), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{r0, r1, r2, r3}));
}

TEST_F(CheckList, DropMessagesWithAndWithoutText) {
  COleDataSource withText, without;
  withText.CacheGlobalData(CF_TEXT, TextBlock("合约"));
  without.CacheGlobalData(CF_BITMAP, TextBlock("x"));
  COleDataObject text, none;
  text.Attach(withText.GetInterface(), FALSE);
  none.Attach(without.GetInterface(), FALSE);
  COleDropInfo onText(&text, MK_LBUTTON, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 5));
  COleDropInfo onNone(&none, MK_LBUTTON, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 5));
  EXPECT_EQ(box.SendMessage(DROPM_DRAGOVER, (WPARAM)&onText), (LRESULT)DROPEFFECT_COPY);
  EXPECT_EQ(box.SendMessage(DROPM_DRAGOVER, (WPARAM)&onNone), 0);
  EXPECT_EQ(box.SendMessage(DROPM_DRAGENTER, (WPARAM)&onText), 0);
  EXPECT_EQ(box.SendMessage(DROPM_DRAGLEAVE, 0), 0);
  EXPECT_EQ(box.AcceptsText(nullptr), 0);
  box.SetCurSel(3);
  const POINT p = OverRow(0);
  hl::move(p.x, p.y);
  hl::pump();
  EXPECT_EQ(box.SendMessage(DROPM_DROP, (WPARAM)&onNone), 0);
  EXPECT_EQ(box.SendMessage(DROPM_DROPEX, (WPARAM)&onNone), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{r0, r1, r2, r3}));
  EXPECT_EQ(box.SendMessage(DROPM_DROPEX, (WPARAM)&onText), 1);
  EXPECT_EQ(Text(box.m_hWnd), "合约");
  EXPECT_EQ(Rows(), (std::vector<Row>{r3, r0, r1, r2}));
}

// A window that records the drop events it is sent.
class Recorder : public CWnd {
 public:
  std::vector<std::string> got;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg >= DROPM_DRAGENTER && msg <= DROPM_DRAGLEAVE) {
      const COleDropInfo* i = (const COleDropInfo*)wp;
      std::string s = std::to_string(msg);
      if (i)
        s += " " + std::to_string(i->m_dwKeyState) + " " + std::to_string(i->m_dropEffect) + " " +
             std::to_string(i->m_dropEffectList) + " " + std::to_string(i->m_point.x) + "," + std::to_string(i->m_point.y) +
             (i->m_pDataObject ? " data" : "");
      got.push_back(s);
      return 7;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class DropView : public CView {
 public:
  int overs = 0;
  void OnDraw(CDC*) override {}
  DROPEFFECT OnDragOver(COleDataObject*, DWORD, CPoint) override {
    ++overs;
    return DROPEFFECT_LINK;
  }
};

TEST_F(CheckList, DropTargetSendsTheFiveEventsToAWindowThatIsNotAView) {
  Recorder rec;
  ASSERT_TRUE(rec.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  COleDataObject data;
  COleDropTargetEx t;
  EXPECT_EQ(t.OnDragEnter(&rec, &data, MK_LBUTTON, CPoint(1, 2)), 7u);
  EXPECT_EQ(t.OnDragOver(&rec, &data, MK_LBUTTON | MK_CONTROL, CPoint(3, 4)), 7u);
  EXPECT_EQ(t.OnDrop(&rec, &data, DROPEFFECT_COPY, CPoint(5, 6)), 7);
  EXPECT_EQ(t.OnDropEx(&rec, &data, DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, CPoint(7, 8)), 7u);
  t.OnDragLeave(&rec);
  const std::vector<std::string> want = {"3000 1 0 0 1,2 data", "3001 9 0 0 3,4 data", "3002 0 1 0 5,6 data",
                                         "3003 0 2 3 7,8 data", "3004"};
  EXPECT_EQ(rec.got, want);
  // a view keeps the platform's handling
  auto* view = new DropView;  // deletes itself with its window
  ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(t.OnDragOver(view, &data, 0, CPoint(1, 1)), (DROPEFFECT)DROPEFFECT_LINK);
  EXPECT_EQ(view->overs, 1);
  view->DestroyWindow();
  // a window that is gone answers nothing
  rec.DestroyWindow();
  EXPECT_EQ(t.OnDragOver(&rec, &data, 0, CPoint(1, 1)), 0u);
  EXPECT_FALSE(t.OnDrop(&rec, &data, DROPEFFECT_COPY, CPoint(1, 1)));
  t.OnDragLeave(&rec);
  EXPECT_EQ(rec.got.size(), want.size());
}

}  // namespace
