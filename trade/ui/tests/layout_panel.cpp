// The scroll panel: children side by side, their commands reaching the target as messages,
// Tab focusing the target.
#include <gtest/gtest.h>
#include <plat/userheadless.h>

#include "GDIMgr.h"
#include "ScrollPanelDlg.h"
#include "SettingMgr.h"
#include "theme_fixture.h"

namespace {

class Target : public CWnd {
 public:
  std::vector<UINT> messages;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Records only 2000 to 2999, a range that holds the button ids 2124 to 2126, so ordinary
    // window messages do not disturb the exact comparison in the test.
    if (message >= 2000 && message < 3000) messages.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ScrollPanel : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    ASSERT_TRUE(host.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 200), nullptr, 0));
    ASSERT_TRUE(target.CreateEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 100, 200, 120), &host, 7));
    ASSERT_TRUE(panel.Create(CScrollPanelDlg::IDD, &host));
    int id = 2124;
    for (int width : {40, 60, 80}) {
      auto b = std::make_unique<CButton>();
      // Only the width matters for the result; position and height are replaced when the panel
      // lays out its children.
      ASSERT_TRUE(b->Create("按钮", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, width, 10), &panel, id++));
      // The panel gets a plain pointer; the fixture's vector owns the button and outlives the
      // windows destroyed in TearDown.
      panel.AddChild(b.get());
      buttons.push_back(std::move(b));
    }
    panel.SetTarget(&target);
    panel.SetWindowPos(nullptr, 0, 0, 400, 40, SWP_NOZORDER | SWP_SHOWWINDOW);
    plat::headless::pump();
  }
  void TearDown() override {
    panel.DestroyWindow();
    host.DestroyWindow();
    plat::headless::pump();
    ThemeFolder::TearDown();
  }
  CWnd host;
  Target target;
  CScrollPanelDlg panel{nullptr};
  std::vector<std::unique_ptr<CButton>> buttons;
};

TEST_F(ScrollPanel, ChildrenSideBySide) {
  CRect c;
  panel.GetClientRect(&c);
  // Left margin 5 and gaps of 5: 5 + 40 + 5 = 50, then 50 + 60 + 5 = 115.
  const int xs[] = {5, 50, 115}, ws[] = {40, 60, 80};
  for (size_t i = 0; i < buttons.size(); ++i) {
    CRect r;
    buttons[i]->GetWindowRect(&r);
    panel.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(xs[i], c.top + 1, xs[i] + ws[i], c.bottom - 1)) << i;
  }
}

TEST_F(ScrollPanel, CommandsReachTheTargetAndTabFocusesIt) {
  buttons[0]->SendMessage(BM_CLICK, 0, 0);
  plat::headless::pump();
  // The button's command id itself becomes the message number sent to the target.
  EXPECT_EQ(target.messages, (std::vector<UINT>{2124}));
  buttons[1]->SetFocus();
  // The message is built by hand and given to PreTranslateMessage directly, since no message loop
  // is running to do it.
  MSG msg{buttons[1]->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(panel.PreTranslateMessage(&msg));
  EXPECT_EQ(::GetFocus(), target.m_hWnd);
}

}  // namespace
