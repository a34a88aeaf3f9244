// The main dialog, its bars and the pane bases in-process, over a private copy of the shipped
// settings, under the headless display.
#include <gtest/gtest.h>

#include <plat/userheadless.h>

#include <fstream>
#include <regex>

#include "BarWnd.h"
#include "GDIMgr.h"
#include "HookMgr.h"
#include "KWTR.h"
#include "KWTRDlg.h"
#include "MThreadedJobQ.h"
#include "MainTabWnd.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "protocol/TradeModule.h"
#include "host_fixture.h"
#include "own_window.h"
#include "protocol/GlobalMsg.h"
#include "scribex.h"
#include "shipped_folder.h"
#include "message_box.h"
#include "start_fixture.h"

namespace {

using namespace app_test;

class MainDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ShippedFolder("app_maindlg");
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
    LoadTheme();
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  void LoadTheme() {
    ZYNS::gdi_mgr.Clear();
    ASSERT_NO_FATAL_FAILURE(LoadShippedTheme(dir));
  }
  // The main frame record rewritten in frame.cfg.
  void SetFrameRecord(const std::string& line) {
    const fs::path cfg = dir / "Setting" / "frame.cfg";
    std::string text = Slurp(cfg);
    text = std::regex_replace(text, std::regex("main_window;18;[^\r\n]*"), line);
    WriteFile(cfg, text);
    LoadTheme();
  }
  CKWTRDlg* Open() {
    dlg = new CKWTRDlg(nullptr);
    EXPECT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
    plat::headless::pump();
    return dlg;
  }
  static CRect WindowRectIn(HWND wnd, HWND parent) {
    CRect r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int SelectedItem() {
    ZYNS::CTabPage* page = dlg->GetTabBar()->GetLabel()->GetSelPage();
    auto* item = page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
    return item ? item->get_id() : -1;
  }
  void Hook(UINT message, UINT key, UINT flags) {
    ZYNS::st_hook_msg_info info{message, key, flags};
    ::SendMessage(dlg->m_hWnd, hook_message, reinterpret_cast<WPARAM>(&info), 0);
  }
  fs::path dir;
  CKWTRDlg* dlg = nullptr;
};

TEST_F(MainDialog, OpensAtTheDefaultPlacementWithTheBarsOfRecord18) {
  Open();
  CRect wr;
  dlg->GetWindowRect(&wr);
  EXPECT_EQ(wr, CRect(0, 0, 1200, 750));
  char text[64] = {};
  ::GetWindowTextA(dlg->m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Kelvo");
  EXPECT_EQ(GetMainWindow(), dlg->m_hWnd);
  CRect c;
  dlg->GetClientRect(&c);
  const HWND h = dlg->m_hWnd;
  struct Bar {
    UINT id;
    CRect want;
    const char* name;
  };
  const Bar bars[] = {
      {CKWTRDlg::IDC_TITLE_BAR, CRect(0, 0, c.right, 40), "标题栏"},
      {CKWTRDlg::IDC_TAB_BAR, CRect(0, 40, 100, c.bottom), "导航栏"},
      {CKWTRDlg::IDC_STATS_BAR, CRect(100, c.bottom - 30, c.right, c.bottom), "状态栏"},
  };
  for (const Bar& b : bars) {
    SCOPED_TRACE(b.name);
    HWND bar = ::GetDlgItem(h, b.id);
    ASSERT_TRUE(::IsWindow(bar));
    EXPECT_TRUE(::IsWindowVisible(bar));
    EXPECT_EQ(WindowRectIn(bar, h), b.want);
    ::GetWindowTextA(bar, text, sizeof text);
    EXPECT_STREQ(text, b.name);
  }
  EXPECT_EQ(dlg->GetPageRect(), CRect(100, 40, c.right, c.bottom - 30));
  // without a trading login the quote tab is the default
  EXPECT_EQ(SelectedItem(), 3);
  ASSERT_TRUE(host_test::Shot(h, "app_main_window"));
}

TEST_F(MainDialog, EverySizeChangeAfterInitialisationLaysOut) {
  Open();
  dlg->MoveWindow(0, 0, 1600, 900);
  CRect c;
  dlg->GetClientRect(&c);
  EXPECT_EQ(WindowRectIn(::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_STATS_BAR), dlg->m_hWnd),
            CRect(100, c.bottom - 30, c.right, c.bottom));
  EXPECT_EQ(dlg->GetPageRect(), CRect(100, 40, c.right, c.bottom - 30));
  // the strip fills the tab bar
  CRect tab;
  dlg->GetTabBar()->GetClientRect(&tab);
  EXPECT_EQ(dlg->GetTabBar()->GetLabel()->GetRect(), tab);
}

// A size change while the dialog initialises lays nothing out.
class EarlySizeDlg : public CKWTRDlg {
 public:
  EarlySizeDlg() : CKWTRDlg(nullptr) {}
  CRect page_at_early_size{-1, -1, -1, -1};

 protected:
  BOOL OnInitDialog() override {
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 700));
    page_at_early_size = GetPageRect();
    return CKWTRDlg::OnInitDialog();
  }
};

TEST_F(MainDialog, SizeChangeBeforeInitialisationEndsLaysNothingOut) {
  auto* early = new EarlySizeDlg;
  dlg = early;
  ASSERT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
  EXPECT_EQ(early->page_at_early_size, CRect(0, 0, 0, 0));
  EXPECT_TRUE(dlg->IsLaidOut());
}

TEST_F(MainDialog, FrameRecordWithoutThreeValuesIsLoggedAndMovesNothing) {
  SetFrameRecord("main_window;18;40;100");
  sxl::Capture cap;
  Open();
  EXPECT_GE(cap.count("主窗口配置错误", "sys"), 2);  // construction and layout
  EXPECT_EQ(WindowRectIn(::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_TAB_BAR), dlg->m_hWnd), CRect(0, 0, 0, 0));
  EXPECT_FALSE(dlg->ReSize());
  EXPECT_EQ(dlg->GetPageRect(), CRect(0, 0, 0, 0));
}

TEST_F(MainDialog, OtherRecord18ValuesMoveTheBars) {
  SetFrameRecord("main_window;18;50;120;24");
  Open();
  CRect c;
  dlg->GetClientRect(&c);
  EXPECT_EQ(dlg->GetTitleRect(), CRect(0, 0, c.right, 50));
  EXPECT_EQ(dlg->GetTabRect(), CRect(0, 50, 120, c.bottom));
  EXPECT_EQ(dlg->GetStatsRect(), CRect(120, c.bottom - 24, c.right, c.bottom));
  EXPECT_EQ(dlg->GetPageRect(), CRect(120, 50, c.right, c.bottom - 24));
}

TEST_F(MainDialog, HotKeysThroughTheKeyboardHook) {
  Open();
  ASSERT_EQ(SelectedItem(), 3);
  // F2: the trade tab, which asks for the trading login first (cancelled: tab 3 again)
  int logins = 0;
  host_test::Script script({
      {[&] { return GetLoginWnd() && ::IsWindowVisible(GetLoginWnd()); },
       [&] {
         ++logins;
         ::PostMessage(GetLoginWnd(), WM_CLOSE, 0, 0);
       }},
  });
  Hook(WM_KEYDOWN, VK_F2, 0x003C0001);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(SelectedItem(), 3);
  dlg->SelectTab(4, TRUE);
  ASSERT_EQ(SelectedItem(), 4);
  Hook(WM_KEYDOWN, VK_F6, 0x40400001);  // a repeat (bit 30): ignored
  EXPECT_EQ(SelectedItem(), 4);
  Hook(WM_KEYDOWN, VK_F6, 0x00400001);
  EXPECT_EQ(SelectedItem(), 3);
  Hook(WM_KEYDOWN, 'A', 0x001E0001);  // no pane: nothing
  EXPECT_EQ(SelectedItem(), 3);
  // F1 is not translated by the dialog
  MSG f1{dlg->m_hWnd, WM_KEYDOWN, VK_F1, 0x003B0001};
  EXPECT_FALSE(dlg->PreTranslateMessage(&f1));
}

TEST_F(MainDialog, EnterAndEscDoNothingAndShutdownZeroDestroys) {
  Open();
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
  dlg->SendMessage(global_msg::sys_shutdown, 7, 0);
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
  const HWND bars[] = {::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_TITLE_BAR),
                       ::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_TAB_BAR),
                       ::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_STATS_BAR)};
  dlg->MoveWindow(30, 20, 1000, 700);
  const HWND h = dlg->m_hWnd;
  ::SendMessage(h, global_msg::sys_shutdown, 0, 0);
  EXPECT_FALSE(::IsWindow(h));
  for (HWND bar : bars) EXPECT_FALSE(::IsWindow(bar));
  EXPECT_EQ(dlg->GetTabBar(), nullptr);
  ZYNS::CPopWndRectInfo* rec = ZYNS::gdi_mgr.GetPopWindowRectInfo(0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->GetRect(), CRect(30, 20, 1030, 720));
}

TEST_F(MainDialog, PlacementIsRestoredFromRecordZero) {
  Open();
  dlg->MoveWindow(40, 30, 900, 680);
  dlg->DestroyWindow();
  delete dlg;
  dlg = nullptr;
  Open();
  CRect wr;
  dlg->GetWindowRect(&wr);
  EXPECT_EQ(wr, CRect(40, 30, 940, 710));
}

TEST_F(MainDialog, CopyDataNamingTheWindowBringsItToTheFront) {
  Open();
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
  auto send = [&](ULONG_PTR kind, HWND named) {
    other.SetForegroundWindow();
    plat::headless::pump();
    const uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(named));
    BYTE bytes[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    COPYDATASTRUCT cd{kind, sizeof bytes, bytes};
    ::SendMessage(dlg->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
    plat::headless::pump();
    return ::GetForegroundWindow();
  };
  EXPECT_EQ(send(5, dlg->m_hWnd), other.m_hWnd);  // another kind
  EXPECT_EQ(send(4, other.m_hWnd), other.m_hWnd);  // another window named
  EXPECT_EQ(send(4, dlg->m_hWnd), dlg->m_hWnd);
  other.DestroyWindow();
}

TEST_F(MainDialog, LogInAgainShowsTheLoginAndRefreshesTheBars) {
  Open();
  // the login dialog comes up; closing it cancels, which keeps the guest kind
  bool login_shown = false;
  // a shown dialog of this process other than the main one
  auto other_dialog = [&]() -> HWND {
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid == GetCurrentProcessId() && h != dlg->m_hWnd && IsWindowVisible(h)) return h;
    }
    return nullptr;
  };
  host_test::Script script({
      {[&] { return other_dialog() != nullptr; },
       [&] {
         login_shown = true;
         ::PostMessage(other_dialog(), WM_CLOSE, 0, 0);
       }},
  });
  HWND title = ::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_TITLE_BAR);
  HWND stats = ::GetDlgItem(dlg->m_hWnd, CKWTRDlg::IDC_STATS_BAR);
  dlg->SelectTab(4, TRUE);
  ASSERT_EQ(SelectedItem(), 4);
  dlg->SendMessage(global_msg::sys_shutdown, 1, 0);
  EXPECT_TRUE(login_shown);
  EXPECT_EQ(theApp.GetLoginKind(), 2);
  EXPECT_EQ(SelectedItem(), 3);  // the default tab again (no trading login)
  MSG m;
  EXPECT_TRUE(::PeekMessage(&m, title, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_TRUE(::PeekMessage(&m, stats, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
}

TEST_F(MainDialog, TipsPopupHostsTheWindowBesideTheAnchor) {
  Open();
  st_main_tips_info info;
  info.anchor = CRect(200, 200, 260, 230);
  info.kind = 1;
  info.show = 1;
  info.style = 8;  // to the right of the anchor
  dlg->SendMessage(CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&info), 0);
  EXPECT_EQ(info.title, "手机APP下载");
  // kind 1 hosts the trading module's personal-centre panel in its picture mode
  ASSERT_NE(hGRZXWnd, nullptr);
  EXPECT_EQ(info.wnd, hGRZXWnd);
  const HWND hosted = hGRZXWnd;
  HWND popup = ::GetParent(hosted);
  ASSERT_TRUE(::IsWindow(popup));
  EXPECT_TRUE(::IsWindowVisible(popup));
  CRect pr;
  ::GetWindowRect(popup, &pr);
  EXPECT_EQ(pr.left, 265);  // the anchor's right edge and the offset of 5
  EXPECT_TRUE(::IsWindowVisible(hosted));
  ::UpdateWindow(popup);
  plat::headless::pump();
  host_test::Shot(popup, "app_tips_popup");
  info.show = 0;
  dlg->SendMessage(CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&info), 0);
  EXPECT_FALSE(::IsWindowVisible(popup));
  EXPECT_EQ(hGRZXWnd, nullptr);  // hiding destroys the panel
  EXPECT_FALSE(::IsWindow(hosted));
  dlg->DestroyWindow();
  EXPECT_FALSE(::IsWindow(popup));  // the popup goes with the dialog
}

// The quote-login job runs on a worker and may find its dialog gone: it claims the dialog
// (and its quote lock) first, which only a live dialog grants.
TEST_F(MainDialog, TheQuoteLoginJobClaimsOnlyALiveDialog) {
  auto* dlg = new CKWTRDlg(nullptr);
  ASSERT_TRUE(CKWTRDlg::ClaimLive(dlg));
  CJobEx<CKWTRDlg> other(dlg, 0);
  dlg->JobExecute(&other);  // not the login job: only the claim is given back
  ASSERT_TRUE(CKWTRDlg::ClaimLive(dlg));  // given back, so it can be claimed again
  dlg->JobExecute(&other);
  const CKWTRDlg* gone = dlg;
  delete dlg;
  EXPECT_FALSE(CKWTRDlg::ClaimLive(const_cast<CKWTRDlg*>(gone)));  // compared, never touched
}

TEST_F(MainDialog, CloseAsksAndNoIsTheDefault) {
  CKWTRDlg modal(nullptr);
  HWND main = nullptr;
  bool asked_twice = false;
  host_test::Script script({
      {[&] { return (main = GetMainWindow()) != nullptr && ::IsWindowVisible(main); },
       [&] { ::PostMessage(main, WM_CLOSE, 0, 0); }},
      {[&] { return Box("提示") != nullptr; },
       [&] {
         HWND box = Box("提示");
         ::SetForegroundWindow(box);
         plat::headless::press(VK_RETURN);  // the default button: No
       }},
      {[&] { return Box("提示") == nullptr; }, [&] { ::PostMessage(main, WM_CLOSE, 0, 0); }},
      {[&] { return Box("提示") != nullptr; },
       [&] {
         asked_twice = ::IsWindow(main);
         ClickBoxButton("提示", IDYES);
       }},
  });
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(asked_twice);  // No kept it open
}

TEST(MainTabBar, StripHasNoSelectionAndTheSeparatorIsLine15) {
  host_test::LoadShippedTheme();
  ZYNS::RegisterGlobalMessages();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "tabs", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
  CMainTabWnd bar;
  ASSERT_TRUE(bar.CreateWnd("导航栏", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 400), &parent, CKWTRDlg::IDC_TAB_BAR));
  EXPECT_EQ(bar.GetLabel()->GetSelPage(), nullptr);
  EXPECT_GT(bar.GetLabel()->GetPageCount(), 0);
  bar.MoveWindow(0, 0, 100, 380);
  EXPECT_EQ(bar.GetLabel()->GetRect(), CRect(0, 0, 100, 380));
  bar.Invalidate();
  bar.UpdateWindow();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(bar.m_hWnd, &px, &w, &h));
  ASSERT_EQ(w, 100);
  const ZYNS::CLineProperty* line = ZYNS::gdi_mgr.GetLineProperty(CMainTabWnd::kSeparatorLine);
  ASSERT_NE(line, nullptr);
  const COLORREF c = line->GetColor();
  const uint32_t want = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  for (int y : {0, h / 2, h - 1}) EXPECT_EQ(px[y * w + (w - 1)] | 0xFF000000u, want) << y;
  host_test::Shot(parent.m_hWnd, "app_tab_bar");
  bar.DestroyWindow();
  parent.DestroyWindow();
}

// A pane's visibility reaches its module dialogs ("#32770" children) only.
struct ShowCounter {
  static int& Count(HWND h) {
    static std::map<HWND, int> counts;
    return counts[h];
  }
  static LRESULT CALLBACK Plain(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SHOWWINDOW) ++Count(h);
    return DefWindowProcA(h, m, w, l);
  }
  static INT_PTR CALLBACK Dialog(HWND h, UINT m, WPARAM, LPARAM) {
    if (m == WM_SHOWWINDOW) ++Count(h);
    return m == WM_INITDIALOG;
  }
};

TEST(ClientPane, ShowWindowReachesDialogChildrenOnly) {
  host_test::LoadShippedTheme();
  ZYNS::RegisterGlobalMessages();
  CClientWnd pane(7);
  ASSERT_TRUE(pane.CreateWnd("pane", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
  EXPECT_EQ(pane.GetPane(), 7);
  EXPECT_TRUE(pane.GetStyle() & WS_CLIPCHILDREN);
  EXPECT_TRUE(pane.GetStyle() & WS_CLIPSIBLINGS);
  plat::DialogTemplate t(WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 50, 50, "");
  const std::vector<uint8_t> bytes = t.bytes();
  HWND child_dlg = ::CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), pane.m_hWnd,
                                                &ShowCounter::Dialog, 0);
  ASSERT_TRUE(child_dlg);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ShowCounter::Plain;
  wc.lpszClassName = "AppShowCounter";
  ::RegisterClassA(&wc);
  HWND plain = ::CreateWindowExA(0, "AppShowCounter", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, pane.m_hWnd, nullptr,
                                 nullptr, nullptr);
  ASSERT_TRUE(plain);
  const int dlg_before = ShowCounter::Count(child_dlg), plain_before = ShowCounter::Count(plain);
  pane.ShowWindow(SW_SHOW);
  pane.ShowWindow(SW_HIDE);
  EXPECT_EQ(ShowCounter::Count(child_dlg) - dlg_before, 2);
  EXPECT_EQ(ShowCounter::Count(plain) - plain_before, 0);
  EXPECT_EQ(pane.DoReqData(1, 2), 0);
  EXPECT_EQ(pane.DoRspData(1, 2), 0);
  pane.DestroyWindow();
}

}  // namespace
