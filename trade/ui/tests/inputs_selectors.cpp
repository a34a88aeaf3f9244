// The trade selectors: one mark at any time, the notices to the parent, the opposite side, the
// layout, focus and arrow keys, open/close following the picked instrument, the themed forms.
#include "TradeTypeCtrl.h"
#include "inputs_fixture.h"

namespace inputs_test {
namespace {

// Places selectors on parent and reads them back: InParent gives the layout, and Marks adds up the
// check states, where 1 is a proper choice and 0 is none.
class Selectors : public InputsFolder {
 protected:
  template <class T>
  void Place(T& ctl, const char* cls, int x, int y, int w, int h, int id) {
    // The control object is constructed before it is passed in, and its constructor registers the
    // class; CreateWindowExA fails for a class name that is not registered.
    HWND wnd = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent.m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(wnd, nullptr) << cls;
    ASSERT_TRUE(ctl.SubclassWindow(wnd));
  }
  static RECT InParent(CWnd& w) {
    RECT r;
    w.GetWindowRect(&r);
    // A RECT is laid out as two POINTs, hence the count of 2. The parent of a button is its row,
    // so a button's result is in the row's coordinates.
    MapWindowPoints(nullptr, w.GetParent()->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static int Marks(CRadioRowCtrl& row) {
    int n = 0;
    for (int i = 0; i < row.GetButtonCount(); ++i) n += row.GetButton(i).GetCheck();
    return n;
  }
};

TEST_F(Selectors, BuySellClicksAndOppositeSide) {
  CMyBSCtrl bs;
  Place(bs, "BSCtrl", 10, 10, 150, 30, 1013);
  hl::pump();
  EXPECT_EQ(Text(bs.GetButton(0).m_hWnd), "买入");
  EXPECT_EQ(Text(bs.GetButton(1).m_hWnd), "卖出");
  POINT sell = Centre(bs.GetButton(1).m_hWnd);
  hl::click(sell.x, sell.y);
  hl::pump();
  EXPECT_EQ(bs.GetBSFlag(), 2);
  EXPECT_EQ(bs.GetButton(1).GetCheck(), 1);
  EXPECT_EQ(Marks(bs), 1);
  EXPECT_EQ(GetFocus(), bs.GetButton(1).m_hWnd);
  // Exactly one notice is expected: wParam is the address of the selector object, lParam the new
  // flag.
  EXPECT_EQ(parent.Of(2025), (std::vector<Notice>{{2025, reinterpret_cast<WPARAM>(&bs), 2}}));
  // A second press on the marked button keeps it marked.
  hl::click(sell.x, sell.y);
  hl::pump();
  EXPECT_EQ(bs.GetButton(1).GetCheck(), 1);
  EXPECT_EQ(Marks(bs), 1);
  parent.seen.clear();
  // Sent to a selector, the same message carries the other side's flag, and the selector takes the
  // opposite: 2 gives 1. It does so without a notice of its own to the parent. A value such as 7
  // has no opposite and clears the choice.
  bs.SendMessage(2025, 0, 2);
  hl::pump();
  EXPECT_EQ(bs.GetBSFlag(), 1);
  EXPECT_EQ(bs.GetButton(0).GetCheck(), 1);
  EXPECT_EQ(Marks(bs), 1);
  EXPECT_TRUE(parent.Of(2025).empty());
  bs.SendMessage(2025, 0, 7);
  EXPECT_EQ(bs.GetBSFlag(), 0);
  EXPECT_EQ(Marks(bs), 0);
  // Layout: 150 pixels give two 50-pixel buttons and an empty third.
  RECT b0 = InParent(bs.GetButton(0)), b1 = InParent(bs.GetButton(1));
  EXPECT_EQ(b0.right - b0.left, 50);
  EXPECT_EQ(b1.left - b0.left, 50);
  EXPECT_EQ(b1.right - b1.left, 50);
}

TEST_F(Selectors, ArrowKeysMoveOnlyTheFocus) {
  CMyBSCtrl bs;
  Place(bs, "BSCtrl", 10, 10, 150, 30, 1013);
  bs.SetBSFlag(2);
  hl::pump();
  EXPECT_EQ(GetFocus(), bs.GetButton(1).m_hWnd);  // the selector passes the focus on
  // The marked button is the last one and the focus does not wrap around, so it stays. Left then
  // moves the focus while flag 2 and its mark remain.
  hl::press(VK_RIGHT);
  hl::pump();
  EXPECT_EQ(GetFocus(), bs.GetButton(1).m_hWnd);
  hl::press(VK_LEFT);
  hl::pump();
  EXPECT_EQ(GetFocus(), bs.GetButton(0).m_hWnd);
  EXPECT_EQ(bs.GetBSFlag(), 2);
  EXPECT_EQ(bs.GetButton(1).GetCheck(), 1);
  MSG right{bs.GetButton(0).m_hWnd, WM_KEYDOWN, VK_RIGHT, 0};
  // TRUE means the arrow key is consumed here and is not dispatched to the button.
  EXPECT_TRUE(bs.PreTranslateMessage(&right));

  CMyTradeTypeCtrl kind;
  // 301 does not divide by three: two buttons of 100 pixels leave 101 for the last.
  Place(kind, "TradeTypeCtrl", 10, 50, 301, 30, 1014);
  kind.SetTradeFlag(3);
  kind.SetFocus();
  hl::pump();
  EXPECT_EQ(GetFocus(), kind.GetButton(0).m_hWnd);
  hl::press(VK_RIGHT);
  hl::pump();
  EXPECT_EQ(GetFocus(), kind.GetButton(1).m_hWnd);
  EXPECT_EQ(kind.GetTradeFlag(), 3);
  kind.SetTradeFlag(0);
  kind.SetFocus();
  hl::pump();
  EXPECT_EQ(GetFocus(), kind.GetButton(0).m_hWnd);  // none marked: the first
  // The last trade-kind button takes the rest of the width.
  RECT k2 = InParent(kind.GetButton(2));  // in the row's coordinates
  EXPECT_EQ(k2.left, 200);
  EXPECT_EQ(k2.right - k2.left, 101);
}

TEST_F(Selectors, TradeKindAndOpenCloseNotices) {
  CMyTradeTypeCtrl kind;
  CMyKPCtrl kp;
  Place(kind, "TradeTypeCtrl", 10, 10, 300, 30, 1014);
  Place(kp, "KPCtrl", 10, 50, 300, 30, 1109);
  hl::pump();
  EXPECT_EQ(Text(kind.GetButton(2).m_hWnd), "中立仓");
  EXPECT_EQ(Text(kp.GetButton(0).m_hWnd), "开仓");
  EXPECT_FALSE(kp.GetMode());
  EXPECT_FALSE(IsWindowVisible(kp.GetButton(2).m_hWnd));
  POINT delivery = Centre(kind.GetButton(1).m_hWnd);
  hl::click(delivery.x, delivery.y);
  hl::pump();
  // The flags are not button positions: the second trade kind is 8, while open is 3 and close is
  // 4.
  EXPECT_EQ(parent.Of(2027), (std::vector<Notice>{{2027, reinterpret_cast<WPARAM>(&kind), 8}}));
  EXPECT_EQ(kind.GetTradeFlag(), 8);
  POINT close = Centre(kp.GetButton(1).m_hWnd);
  hl::click(close.x, close.y);
  hl::pump();
  EXPECT_EQ(parent.Of(2026), (std::vector<Notice>{{2026, reinterpret_cast<WPARAM>(&kp), 4}}));
  POINT open = Centre(kp.GetButton(0).m_hWnd);
  hl::click(open.x, open.y);
  hl::pump();
  EXPECT_EQ(kp.GetKPFlag(), 3);
  EXPECT_EQ(Marks(kp), 1);
  kp.SetKPFlag(0);
  EXPECT_EQ(kp.GetKPFlag(), 0);
  EXPECT_EQ(Marks(kp), 0);
  kind.EnableDDAandMACtrl(0);
  EXPECT_TRUE(IsWindowEnabled(kind.GetButton(0).m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(kind.GetButton(2).m_hWnd));
}

TEST_F(Selectors, OpenCloseFollowsTheInstrument) {
  CMyKPCtrl kp;
  RecordingWnd related;
  Place(kp, "KPCtrl", 10, 50, 300, 30, 1109);
  // Created without WS_VISIBLE, so its showing further down can only come from the message that kp
  // handles.
  ASSERT_TRUE(related.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd, nullptr));
  kp.Init(&related);
  kp.SetKPFlag(3);
  // wParam is the exchange and lParam tells whether to show the selector. The message also clears
  // the flag 3 set just before, so a choice made for one instrument does not carry over to the
  // next.
  kp.SendMessage(global_msg::exchange_sel_change, 1, 1);
  EXPECT_TRUE(kp.IsWindowVisible());
  EXPECT_TRUE(related.IsWindowVisible());
  EXPECT_EQ(kp.GetKPFlag(), 0);
  EXPECT_FALSE(IsWindowVisible(kp.GetButton(2).m_hWnd));
  kp.SendMessage(global_msg::exchange_sel_change, 2, 1);  // another exchange: close today shown
  EXPECT_TRUE(kp.GetMode());
  EXPECT_TRUE(IsWindowVisible(kp.GetButton(2).m_hWnd));
  // An lParam of 0 hides the selector and the window given to Init together.
  kp.SendMessage(global_msg::exchange_sel_change, 1, 0);
  EXPECT_FALSE(kp.IsWindowVisible());
  EXPECT_FALSE(related.IsWindowVisible());
  kp.SendMessage(global_msg::exchange_sel_change, 0, 1);  // no exchange: nothing
  EXPECT_FALSE(kp.IsWindowVisible());
  related.DestroyWindow();
}

TEST_F(Selectors, OpenCloseWidthsUnderAutoSize) {
  CKPCtrl kp;
  Place(kp, "KPCtrl", 10, 10, 300, 30, 1109);
  kp.Init();
  RECT b1 = InParent(kp.GetButton(1));
  EXPECT_EQ(b1.right - b1.left, 100);  // close today shown: three columns
  // SetMode lays the buttons out again at once, so the new width, 300 / 2, can be read without a
  // pump.
  kp.SetMode(false);
  b1 = InParent(kp.GetButton(1));
  EXPECT_EQ(b1.right - b1.left, 150);  // two columns
  // Without auto size a button keeps a third of the row even while the third one is hidden, so the
  // width is 100 again in the two-button mode.
  kp.InitAutoSize(false);
  b1 = InParent(kp.GetButton(1));
  EXPECT_EQ(b1.right - b1.left, 100);
  EXPECT_EQ(Text(kp.GetButton(2).m_hWnd), "平今");  // the built-in captions
}

TEST_F(Selectors, ThemedColoursFollowTheStyle) {
  CMyBSCtrl bs;
  Place(bs, "BSCtrl", 10, 10, 150, 30, 1013);
  EXPECT_EQ(bs.GetBackColor(), Theme(0));
  EXPECT_EQ(bs.GetTextColor(), Theme(1));
  SwitchTheme(0);
  // Theme now reads the new theme, so this compares it with the colour the selector took up on the
  // broadcast in SwitchTheme.
  EXPECT_EQ(bs.GetBackColor(), Theme(0));
  CTradeTypeCtrl kind;  // the constructors register the classes
  CKPCtrl kp;
  WNDCLASSA wc{};
  for (const char* cls : {"TradeTypeCtrl", "KPCtrl", "BSCtrl"})
    EXPECT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), cls, &wc)) << cls;
}

}  // namespace
}  // namespace inputs_test
