// The main dialog's news page (pane 2) and personal-centre window (pane 3), and the personal
// centre in the tips popup, in-process over a copy of the shipped settings with the news peer.
#include <gtest/gtest.h>
#include <plat/afxdisp_ole.h>
#include <plat/userheadless.h>

#include <regex>

#include "ClientWnd.h"
#include "GDIMgr.h"
#include "KWTRDlg.h"
#include "TradeImports.h"
#include "host_fixture.h"
#include "main/GeRenZhongXinDlg.h"
#include "main/ZiXunDlg.h"
#include "peer.h"
#include "protocol/GlobalMsg.h"
#include "shipped_folder.h"
#include "start_fixture.h"

namespace {

using namespace app_test;
namespace hl = plat::headless;

class MainNews : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ShippedFolder("app_news");
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    AfxEnableControlContainer();  // the trading module's start-up does it in the program
    const fs::path cfg = dir / "Setting" / "frame.cfg";
    WriteFile(cfg, std::regex_replace(Slurp(cfg), std::regex("127\\.0\\.0\\.1:19130"),
                                      "127.0.0.1:" + std::to_string(peer.port())));
    ZYNS::gdi_mgr.Clear();
    ASSERT_NO_FATAL_FAILURE(LoadShippedTheme(dir));
    dlg = new CKWTRDlg(nullptr);
    ASSERT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    hl::pump();
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  int Requests(const char* kind) {
    int n = 0;
    for (const std::string& l : peer.lines()) n += l.find(kind) != std::string::npos;
    return n;
  }
  static CRect RectIn(HWND wnd, HWND parent) {
    CRect r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static CSize SizeOf(HWND wnd) {
    CRect r;
    ::GetWindowRect(wnd, &r);
    return r.Size();
  }

  zytest::Peer peer{"news_server.py", {"--total", "2"}};
  fs::path dir;
  CKWTRDlg* dlg = nullptr;
};

TEST_F(MainNews, NewsPageHostsTheNewsWindowOverItsClientArea) {
  CClientWnd* pane = dlg->CreatePane(2, nullptr);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(::GetParent(pane->m_hWnd), dlg->m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(pane->m_hWnd), 2 + 1004);
  ASSERT_NE(hZiXunWnd, nullptr);
  EXPECT_EQ(::GetParent(hZiXunWnd), pane->m_hWnd);
  EXPECT_TRUE(::GetWindowLongA(hZiXunWnd, GWL_STYLE) & WS_VISIBLE);
  pane->SetWindowPos(nullptr, 0, 0, 1000, 560, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(RectIn(hZiXunWnd, pane->m_hWnd), CRect(0, 0, 1000, 560));
  // the first category's list loads from the service, then its first article
  ASSERT_TRUE(host_test::PumpUntil([&] { return Requests("/content\"") == 1; }, 60));
  EXPECT_EQ(Requests("/news/headline/list\""), 1);  // a full first page
  HWND page = ::FindWindowExA(hZiXunWnd, nullptr, nullptr, "要闻");
  ASSERT_NE(page, nullptr);
  HWND list = ::GetDlgItem(page, 1001);
  ASSERT_NE(list, nullptr);
  // the article shows in the page's web view: ink in the view's area
  HWND view = ::FindWindowExA(page, nullptr, "#32770", nullptr);
  ASSERT_NE(view, nullptr);
  std::vector<uint32_t> px;
  auto inked = [&] {
    int w = 0, h = 0;
    ::UpdateWindow(pane->m_hWnd);
    if (!hl::window_pixels(view, &px, &w, &h) || px.empty()) return false;
    for (uint32_t p : px)
      if ((p & 0xFFFFFF) != (px[0] & 0xFFFFFF)) return true;
    return false;
  };
  EXPECT_TRUE(host_test::PumpUntil(inked, 60));
  host_test::Shot(pane->m_hWnd, "app_news_page");
  dlg->DestroyPane(2);
  EXPECT_EQ(dlg->FindPane(2), nullptr);
  EXPECT_EQ(hZiXunWnd, nullptr);
  EXPECT_FALSE(::IsWindow(page));
}

TEST_F(MainNews, PersonalCentreWindowIsANoActivatePictureWindowThatClosesItsPane) {
  CClientWnd* pane = dlg->CreatePane(3, nullptr);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(::GetParent(pane->m_hWnd), nullptr);
  const LONG ex = ::GetWindowLongA(pane->m_hWnd, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_EQ(SizeOf(pane->m_hWnd), CSize(900, 800));
  ASSERT_NE(hGRZXWnd, nullptr);
  EXPECT_EQ(::GetParent(hGRZXWnd), pane->m_hWnd);
  EXPECT_EQ(RectIn(hGRZXWnd, pane->m_hWnd).TopLeft(), CPoint(0, 0));
  // picture mode: laid out to the size of entry 14's value 6 on every update
  ::UpdateGeRenZhongXinInfo();
  EXPECT_EQ(SizeOf(hGRZXWnd), CSize(320, 200));
  pane->SendMessage(WM_CLOSE);
  ASSERT_TRUE(host_test::PumpUntil([&] { return dlg->FindPane(3) == nullptr; }, 60));
  EXPECT_EQ(hGRZXWnd, nullptr);
}

TEST_F(MainNews, PersonalInformationPopupMakesThePanelAndHidingDestroysIt) {
  st_main_tips_info info;
  info.anchor = CRect(20, 100, 120, 140);
  info.kind = 0;
  info.show = 1;
  info.style = 8;
  dlg->SendMessage(CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&info), 0);
  EXPECT_EQ(info.title, "个人信息");
  ASSERT_NE(hGRZXWnd, nullptr);
  EXPECT_EQ(info.wnd, hGRZXWnd);
  EXPECT_EQ(SizeOf(hGRZXWnd), CSize(320, 160));  // information mode: value 5
  HWND popup = ::GetParent(hGRZXWnd);
  ASSERT_TRUE(::IsWindow(popup));
  EXPECT_TRUE(::IsWindowVisible(popup));
  ::UpdateWindow(popup);
  hl::pump();
  host_test::Shot(popup, "app_personal_popup");
  info.show = 0;
  dlg->SendMessage(CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&info), 0);
  EXPECT_EQ(hGRZXWnd, nullptr);
  // shown again, then the dialog's destruction takes the panel
  info.show = 1;
  dlg->SendMessage(CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&info), 0);
  const HWND panel = hGRZXWnd;
  ASSERT_NE(panel, nullptr);
  dlg->DestroyWindow();
  EXPECT_EQ(hGRZXWnd, nullptr);
  EXPECT_FALSE(::IsWindow(panel));
}

}  // namespace
