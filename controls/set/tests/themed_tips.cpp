// Tips buttons with their own tips windows, the link button and the client tips window.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <vector>

#include "DrawFunc.h"
#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "TipsButton.h"
#include "dlgbase_theme.h"
#include "host_fixture.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// A host that records the posted button_click values.
struct ClickHost : host_test::Host {
  std::vector<WPARAM> clicks;
  // The base constructor has already made the window here, so its own creation messages went
  // through the base procedure. The swap is needed because Proc would otherwise receive the posted
  // clicks and the vector would stay empty.
  ClickHost() : Host(100, 100, 400, 200) { SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&ClickProc); }
  static LRESULT CALLBACK ClickProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (ClickHost*)GetWindowLongPtrA(h, GWLP_USERDATA);
    // button_click is a variable and can still be zero. Without the test for that, an ordinary
    // message number 0 (WM_NULL) would be counted as a click.
    if (self && ::button_click && m == ::button_click) {
      self->clicks.push_back(w);
      return 0;
    }
    return Proc(h, m, w, l);
  }
};

struct Sink : IButtonEvent {
  int clicks = 0;
  void DoButtonClicked(CButtonBase*) override { ++clicks; }
};

class Tips : public dlgbase_test::Themed {
 protected:
  // The theme comes first because the tests fetch images and fonts from gdi_mgr. Moving the cursor
  // off the screen and pumping then drops hover state left by the test before.
  void SetUp() override {
    dlgbase_test::Themed::SetUp();
    dui_mgr.Init();
    hl::leave_screen();
    hl::pump();
  }
  // Injected input takes screen coordinates while the button rectangles are in client coordinates,
  // so test points pass through here.
  POINT At(ClickHost& h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h.hwnd, &p);
    return p;
  }
  // A null window counts as hidden, so a tips window that was not made fails an EXPECT_TRUE
  // instead of crashing the test.
  static bool Visible(CWnd* w) { return w && ::IsWindowVisible(w->GetSafeHwnd()); }
};

TEST_F(Tips, TipsButtonShowsItsOwnWindowAfterTheHoverDelay) {
  ClickHost host;
  CTipsButton b;
  b.SetIcon(gdi_mgr.GetImageProperty(54));
  b.SetRect(CRect(40, 50, 80, 80));
  b.SetParent(&host);
  b.SetTipsStyle(1);
  b.SetTitle("查询");
  b.SetTipsGdi(gdi_mgr.GetImageProperty(54));
  CTipsWndBase* own = b.GetTipInfoWnd();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, dui_mgr.GetTipsWnd());
  EXPECT_NE(dynamic_cast<CTitleTipsWnd*>(own), nullptr);
  b.SetTipsText("");  // an empty text shows no tips
  b.ShowTips(em_show_tips);
  EXPECT_FALSE(Visible(own));
  b.SetTipsText("按条件查询");
  POINT p = At(host, 60, 60);
  hl::move(p.x, p.y);
  // The hover delay needs messages to be dispatched while time passes, so this waits in a pumping
  // loop rather than pumping once.
  ASSERT_TRUE(host_test::PumpUntil([&] { return Visible(own); }));
  EXPECT_FALSE(Visible(dui_mgr.GetTipsWnd()));
  RECT wr;
  ::GetWindowRect(own->GetSafeHwnd(), &wr);
  CRect anchor;
  b.GetRectEx(anchor);
  EXPECT_EQ(wr.left, anchor.left - 10);  // style 1 (below), offset (-10, 10)
  EXPECT_EQ(wr.top, anchor.bottom + 10);
  hl::capture_screen(shots_dir() + "/tips_button.png");
  // This is client point (260, 160), well outside the button's 40..80 by 50..80, so the button
  // sees the cursor leave.
  hl::move(p.x + 200, p.y + 100);
  hl::pump();
  EXPECT_FALSE(Visible(own));
  b.SetTipsText("新的说明");
  b.UpdateTipsInfo();  // hidden stays hidden
  EXPECT_FALSE(Visible(own));
  // A direct call skips the hover delay, and the cursor does not have to be on the button.
  b.ShowTips(em_show_tips);
  ASSERT_TRUE(Visible(own));
  b.SetTipsText("再次更新");
  b.UpdateTipsInfo();  // shown stays shown, with the new text
  EXPECT_TRUE(Visible(own));
  CString text;
  // The tips text doubles as the window text, which lets the test read back what is shown.
  own->GetWindowText(text);
  EXPECT_STREQ((const char*)text, "再次更新");
}

TEST_F(Tips, PictureTipsShowWithoutTipsText) {
  ClickHost host;
  CPicTipsButton b;
  CTipsWndBase* own = b.GetTipInfoWnd();
  ASSERT_NE(dynamic_cast<CPictureTipsWnd*>(own), nullptr);
  EXPECT_TRUE(::IsWindow(own->GetSafeHwnd()));  // made at construction
  b.SetRect(CRect(40, 50, 80, 80));
  b.SetParent(&host);
  b.SetPicture(gdi_mgr.GetImageProperty(54));
  // For CTipsButton an empty text suppresses the tips; here the picture alone is enough to show
  // the window.
  b.SetTipsText("");
  b.ShowTips(em_show_tips);
  EXPECT_TRUE(Visible(own));
  EXPECT_FALSE(Visible(dui_mgr.GetTipsWnd()));
  RECT wr;
  ::GetWindowRect(own->GetSafeHwnd(), &wr);
  CRect anchor;
  b.GetRectEx(anchor);
  EXPECT_EQ(wr.left, anchor.left - 10);
  EXPECT_EQ(wr.top, anchor.bottom + 10);
  b.ShowTips(em_hide_tips);
  EXPECT_FALSE(Visible(own));
}

TEST_F(Tips, LinkSizeIsTheCaptionPlusTheMargins) {
  CLinkButton link;
  CSize bare(7, 8);
  // The margins are added to the size passed in: 7 + 10 gives 17, and the height stays 8.
  link.RecalcSize(bare);  // without a font only the margins are added
  EXPECT_EQ(bare, CSize(17, 8));
  link.SetFont(gdi_mgr.GetFontProperty(0));
  link.SetText("忘记密码");
  SIZE text{0, 0};
  ASSERT_TRUE(GetTextSizeEx("忘记密码", gdi_mgr.GetFontProperty(0)->GetFont(), nullptr, text, 0));
  // Starting from zero keeps leftovers out of the result, so the width must be the measured text
  // plus 10.
  CSize size(0, 0);
  link.RecalcSize(size);
  EXPECT_EQ(size, CSize(text.cx + 10, text.cy));
}

TEST_F(Tips, LinkReportsOneClickOnThePress) {
  ClickHost host;
  CLinkButton link;
  link.SetFont(gdi_mgr.GetFontProperty(0));
  link.SetText("关于");
  link.SetRect(CRect(10, 10, 90, 30));
  link.SetParent(&host);
  link.SetId(12);
  POINT p = At(host, 30, 20);
  hl::move(p.x, p.y);
  hl::button(p.x, p.y, 0, true);
  // The click is posted, not sent, so it reaches the host when the queue is pumped.
  hl::pump();
  ASSERT_EQ(host.clicks.size(), 1u);  // on the press
  EXPECT_EQ(host.clicks[0], (WPARAM)12);
  EXPECT_EQ(link.GetButtonStat(), CButtonBase::em_down);
  hl::button(p.x, p.y, 0, false);
  hl::pump();
  EXPECT_EQ(host.clicks.size(), 1u);  // the release reports nothing
  EXPECT_EQ(link.GetButtonStat(), CButtonBase::em_normal);
  Sink sink;
  link.SetButtonEvent(&sink);
  POINT q = At(host, 80, 25);  // away from the first press: no double click
  hl::click(q.x, q.y);
  hl::pump();
  EXPECT_EQ(sink.clicks, 1);
  // With a sink set, the click goes to DoButtonClicked in place of the posted message, so the
  // host's count stays at 1.
  EXPECT_EQ(host.clicks.size(), 1u);
}

TEST_F(Tips, ClientTipsWindowHostsItsClient) {
  CTitleTipsWnd plain;
  CClientTipsWnd bare;
  ASSERT_TRUE(plain.Create());
  ASSERT_TRUE(bare.Create());
  // The cast gives both list elements the same pointer type, without which the initializer list
  // could not be deduced.
  for (CTitleTipsWnd* w : {&plain, static_cast<CTitleTipsWnd*>(&bare)}) {
    w->SetTitleText("标题");
    w->SetTipsText("没有客户窗口的说明");
  }
  CRect a, b;
  plain.GetWindowRect(&a);
  bare.GetWindowRect(&b);
  EXPECT_EQ(a.Size(), b.Size());  // without a client it sizes like a title tips window
  EXPECT_GT(b.Width(), 0);

  CClientTipsWnd tips;
  ASSERT_TRUE(tips.Create());
  // Created without WS_VISIBLE and under another parent, so the checks below prove that SetClient
  // moves it and that it is made visible along with the tips.
  HWND client = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 80, 40, dlgbase_test::Themed::host, nullptr,
                                nullptr, nullptr);
  tips.SetClient(client);
  EXPECT_EQ(::GetParent(client), tips.m_hWnd);
  tips.SetTitleText("标题");
  tips.SetTipsText("");
  tips.ShowTips(TRUE, CRect(300, 300, 320, 320));
  ASSERT_TRUE(::IsWindowVisible(tips.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(client));
  CRect content, placed;
  tips.GetContentRect(content);
  ::GetWindowRect(client, &placed);
  // The client's rectangle was read in screen coordinates; it must be mapped into the tips window
  // before it can be compared with the content rectangle.
  tips.ScreenToClient(&placed);
  EXPECT_EQ(placed, content);
  EXPECT_EQ(content.Size(), CSize(80, 40));  // the window was sized for the client
  tips.ShowTips(FALSE, CRect());
  ::DestroyWindow(client);
  // The windows are destroyed while their objects still exist, and after the client, which was a
  // child of one of them.
  for (CPopupWnd* w : {static_cast<CPopupWnd*>(&plain), static_cast<CPopupWnd*>(&bare), static_cast<CPopupWnd*>(&tips)})
    w->Destroy();
}

}  // namespace
