// The page history and its open request to the main window.
#include <gtest/gtest.h>

#include "GlobalMsg.h"
#include "PageMgr.h"
#include "host_fixture.h"

namespace {

// Treats the page history as a stack that owns its records: what New returns is handed over with
// AddPage, GetBackPage gives the newest record itself, and DeleteCurPage, Clear or the destructor
// frees it. The last test uses the shared page_mgr, where OpenEndPage makes the main window
// receive open_page and the receiver then asks page_mgr for the page.
TEST(PageHistory, RegisteredAtLoadBeforeAnyStartUp) {
  EXPECT_NE(::open_page, 0u);
  EXPECT_EQ(::open_page, RegisterWindowMessageA("global_msg::open_page"));
}

TEST(PageHistory, StackOrderAndOwnership) {
  ZYNS::COpenPageMgr mgr;
  EXPECT_EQ(mgr.GetBackPage(), nullptr);
  // Going back needs a page beneath the current one: false with 0 or 1 records, true with 2.
  EXPECT_FALSE(mgr.IsGoBack());
  mgr.DeleteCurPage();  // nothing
  auto* a = ZYNS::st_quote_list_page_info::New();
  a->kind = 0;
  a->code = "AU9999";
  auto* b = ZYNS::st_kline_page_info::New();
  b->kind = 4;
  mgr.AddPage(a);
  EXPECT_FALSE(mgr.IsGoBack());
  mgr.AddPage(b);
  EXPECT_TRUE(mgr.IsGoBack());
  EXPECT_EQ(mgr.GetBackPage(), b);
  // told apart by class: the two chart records share kind 4
  EXPECT_NE(dynamic_cast<ZYNS::st_kline_page_info*>(mgr.GetBackPage()), nullptr);
  EXPECT_EQ(dynamic_cast<ZYNS::st_fenshi_page_info*>(mgr.GetBackPage()), nullptr);
  mgr.DeleteCurPage();
  EXPECT_EQ(mgr.GetBackPage(), a);
  mgr.AddPage(ZYNS::st_fenshi_page_info::New());
  mgr.AddPage(ZYNS::st_quote_jsfx_page_info::New());
  mgr.Clear();  // deletes every record (ASan)
  EXPECT_EQ(mgr.GetBackPage(), nullptr);
  mgr.AddPage(ZYNS::st_page_info::New());  // left for the destructor
}

TEST(PageHistory, RecordsCopy) {
  ZYNS::st_quote_list_page_info a;
  a.kind = 0;
  a.tab_item_id = 3;
  a.code = "AG";
  ZYNS::st_quote_list_page_info b(a);
  // Changed after the copy: b must keep AG, so it may not follow its source.
  a.code = "AU";
  EXPECT_EQ(b.tab_item_id, 3);
  EXPECT_STREQ((const char*)b.code, "AG");
  ZYNS::st_quote_list_page_info c;
  c = a;
  EXPECT_STREQ((const char*)c.code, "AU");
}

TEST(PageHistory, OpenEndPageReachesTheMainWindow) {
  static int opened = 0;
  static ZYNS::st_page_info* got = nullptr;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == ::open_page) {
      ++opened;
      got = ZYNS::page_mgr.GetBackPage();
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "host_pages_main";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "host_pages_main", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ZYNS::page_mgr.OpenEndPage();  // no main window yet: nothing
  plat::headless::pump();
  EXPECT_EQ(opened, 0);
  SetMainWindow(main);
  auto* page = ZYNS::st_fenshi_page_info::New();
  page->kind = 4;
  ZYNS::page_mgr.AddPage(page);
  ZYNS::page_mgr.OpenEndPage();
  plat::headless::pump();
  // One, not two: the request made without a main window was dropped, not kept for later.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(got, page);
  // This deletes page, so got must not be followed afterwards.
  ZYNS::page_mgr.Clear();
  SetMainWindow(nullptr);
  DestroyWindow(main);
}

}  // namespace
