// A host window with keys routed into its element tree, a list view built from the shipped
// list 1 with 200 rows, and a recording sink.
#pragma once
#include <gtest/gtest.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ListCfgMgr.h"
#include "NormListView.h"
#include "host_fixture.h"

namespace lists_test {

// The constructor swaps in KeyProc once Host has made the window, so key messages reach the
// element tree before Host::Proc sees them.
struct ListHost : host_test::Host {
  ListHost() : Host(100, 100, 660, 420) { SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&KeyProc); }
  static LRESULT CALLBACK KeyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Host*)GetWindowLongPtrA(h, GWLP_USERDATA);
    LRESULT r = 0;
    // A key the tree handles returns the tree's own result; a key it declines goes on to
    // Host::Proc.
    if (self && (m == WM_KEYDOWN || m == WM_KEYUP) && self->HandKeysMessage(m, w, l, &r)) return r;
    return Host::Proc(h, m, w, l);
  }
};

// Each callback appends one short string, so a test can compare the whole sequence of events: "row
// -1 3" is a selection going from none to row 3.
struct Sink : ZYNS::IListEvent {
  std::vector<std::string> log;
  void DoListRowChanged(ZYNS::CListCanvas*, int prev, int row) override {
    log.push_back("row " + std::to_string(prev) + " " + std::to_string(row));
  }
  void DoListClickHeadCol(ZYNS::CListCanvas*, int col) override { log.push_back("head " + std::to_string(col)); }
  void DoListDblclkRow(ZYNS::CListCanvas*, int row) override { log.push_back("dblclk " + std::to_string(row)); }
  void DoListColWidthChanged(ZYNS::CListCanvas*, int, int) override { log.push_back("width"); }
  void DoListMoveColBegin(ZYNS::CListCanvas*, int, int) override { log.push_back("movecol"); }
  void DoListMoveRowBegin(ZYNS::CListCanvas*, int, int) override { log.push_back("moverow"); }
};

// Screen point of a host client point.
inline POINT Screen(int x, int y) { return POINT{100 + x, 100 + y}; }
// The helpers take host client points and add the window's origin, so client (30, 12) is injected
// at screen (130, 112).
inline void Move(int x, int y) { plat::headless::move(100 + x, 100 + y); }
inline void Button(int x, int y, bool down) { plat::headless::button(100 + x, 100 + y, 0, down); }
inline void Click(int x, int y) { plat::headless::click(100 + x, 100 + y); }

class ViewFixture : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this function and list may still be null, so a derived SetUp has
  // to check HasFatalFailure before using it.
  void SetUp() override {
    host_test::LoadShippedTheme();
    // the program folder's list files (another test may have pointed the settings elsewhere)
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
    ZYNS::list_mgr.Clear();
    ASSERT_EQ(ZYNS::list_mgr.Init(), 1);
    ZYNS::st_list_cfg_info* rec = ZYNS::list_mgr.GetListCfg(1);
    ASSERT_NE(rec, nullptr);
    // A copy, because the list writes column moves and widths back into it; the entry in list_mgr
    // stays as loaded.
    record = *rec;
    view = std::make_unique<ZYNS::CNormListView>(host.hwnd, &sink);
    view->SetParent(&host);
    view->InitData(&record);
    list = view->GetListVas();
    list->SetSort(TRUE);
    list->SetListCfg(&record);  // resizes and moves are written back here
    for (int i = 0; i < 200; ++i) {
      ZYNS::CListItem* row = list->InsertItem(-1, (DWORD_PTR)(i + 1));
      ASSERT_NE(row, nullptr);
      char text[64];
      // 7 and 200 share no factor, so every value from 000 to 199 occurs once, out of order: row 1
      // gets 007, and row 29 wraps to 003.
      snprintf(text, sizeof text, "%03d", (i * 7) % 200);
      list->SetItemText(0, i, text);
      snprintf(text, sizeof text, "2026-12-%02d 09:%02d", 1 + i % 28, i % 60);
      list->SetItemText(1, i, text);
      snprintf(text, sizeof text, "交易所公告第%d号：交割安排", i);
      list->SetItemText(2, i, text);
      list->SetItemText(3, i, i % 3 ? "已读" : "未读");
    }
    view->SetRect(CRect(0, 0, 640, 400));
    plat::headless::leave_screen();
    plat::headless::pump();
  }
  void TearDown() override {
    // The view goes first, while the host window and the sink it was given still exist.
    view.reset();
    plat::headless::pump();
  }
  // Client y of the middle of a visible row.
  int RowY(int shown_row) const { return 25 + 28 * shown_row + 14; }
  // Row data starts as row + 1, so the result shows where rows went.
  std::vector<DWORD_PTR> Order(int n) const {
    std::vector<DWORD_PTR> v;
    for (int r = 0; r < n; ++r) v.push_back(list->GetRowData(r));
    return v;
  }

  ListHost host;
  Sink sink;
  ZYNS::st_list_cfg_info record;
  std::unique_ptr<ZYNS::CNormListView> view;
  ZYNS::CNormList* list = nullptr;
};

}  // namespace lists_test
