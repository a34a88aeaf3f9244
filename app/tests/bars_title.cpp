// The title bar inside the main dialog under the headless display: its elements and menu bar,
// the hit test that leaves the empty parts to the main window, the button commands, the style
// menu, the trading menu and the system-message button, the app picture's tip, painting.
#include <gtest/gtest.h>

#include "MenuBar.h"
#include "MenuItem.h"
#include "NameMgr.h"
#include "PrimitiveButton.h"
#include "bars_fixture.h"
#include "host_fixture.h"
#include "BasicPrimitive.h"
#include "protocol/TradeModule.h"
#include "ui/SysMsgBtn.h"

namespace {

using namespace bars_test;

class TitleBar : public MainBars {
 protected:
  ZYNS::CPrimitive* El(int id) { return Title()->GetElement(id); }
  CPoint Centre(int id) { return El(id)->GetRect().CenterPoint(); }
  LRESULT HitAt(CPoint client) {
    const CPoint s = ToScreen(Title()->m_hWnd, client);
    return ::SendMessageA(Title()->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
  }
  // The messages posted to the main dialog so far, taken from its queue.
  std::vector<MSG> TakeSysCommands() {
    std::vector<MSG> out;
    MSG msg;
    while (::PeekMessageA(&msg, dlg->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) out.push_back(msg);
    return out;
  }
  void Click(int id) { ::SendMessageA(Title()->m_hWnd, button_click, static_cast<WPARAM>(id), 0); }
  // The texts of the first items of the root menus of the menu files, in file order.
  static std::vector<std::string> RootTexts() {
    std::vector<std::string> out;
    for (int file = 0; file < 5; ++file) {
      ZYNS::CMenuEx* root = ZYNS::menu_mgr.GetMenu(static_cast<ZYNS::E_MENU_CFG_FILENAME>(file));
      auto* first = root ? dynamic_cast<ZYNS::CMenuItem*>(root->GetItem(0)) : nullptr;
      if (first) out.push_back(first->GetText());
    }
    return out;
  }
  std::vector<std::pair<std::string, bool>> BarItems() {
    std::vector<std::pair<std::string, bool>> out;
    ZYNS::CMenuBar* bar = Title()->GetMenuBar();
    for (int i = 0; i < bar->GetItemCount(); ++i) out.push_back({bar->GetItem(i)->GetText(), !bar->GetItem(i)->IsDisable()});
    return out;
  }
};

TEST_F(TitleBar, ElementsOfTheTableAndTheMenuBarOfTheFiveMenuFiles) {
  Open();
  struct Row {
    int id;
    int image;
    const char* tips;
  };
  const Row buttons[] = {{0, 2, "最小化"}, {1, 1, "最大化"}, {2, 3, "恢复"}, {3, 0, "关闭"}, {7, 4, "改变显示风格"}};
  for (const Row& r : buttons) {
    SCOPED_TRACE(r.id);
    auto* b = dynamic_cast<ZYNS::CImageButton*>(El(r.id));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetTipsText().GetString(), r.tips);
    EXPECT_TRUE(b->IsStyle(ZYNS::em_button_tips_style));
    CSize size;
    ASSERT_TRUE(b->RecalcSize(size));  // the image is there
  }
  // maximise shown, restore hidden while the main window is not maximised
  EXPECT_TRUE(El(1)->IsShow());
  EXPECT_FALSE(El(2)->IsShow());
  auto* product = dynamic_cast<ZYNS::CText*>(El(CTitleBarWnd::IDE_PRODUCT));
  ASSERT_NE(product, nullptr);
  EXPECT_STREQ(product->GetText().GetString(), "Kelvo");
  EXPECT_TRUE(product->GetTextStyle() & ZYNS::em_text_center);
  ASSERT_NE(dynamic_cast<ZYNS::CPicture*>(El(CTitleBarWnd::IDE_LOGO)), nullptr);
  ASSERT_NE(dynamic_cast<ZYNS::CPicture*>(El(CTitleBarWnd::IDE_APP)), nullptr);
  ZYNS::CSysMsgBtn* sysmsg = Title()->GetSysMsgBtn();
  ASSERT_NE(sysmsg, nullptr);
  EXPECT_FALSE(sysmsg->IsShow());
  // one caption per menu file, the trading one (file 3) disabled
  const std::vector<std::string> roots = RootTexts();
  ASSERT_EQ(roots.size(), 5u);
  const auto items = BarItems();
  ASSERT_EQ(items.size(), 5u);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].first, roots[i]);
    EXPECT_EQ(items[i].second, i != 3) << i;
  }
  // the bar lies where layout item 2 puts it, right of the product name
  CRect bar;
  Title()->GetMenuBar()->GetRect(bar);
  EXPECT_EQ(bar.TopLeft(), Title()->GetMenuBar()->ZYNS::CPrimitive::GetRect().TopLeft());
  EXPECT_GT(bar.left, product->GetRect().right);
  EXPECT_LT(bar.right, El(CTitleBarWnd::IDE_APP)->GetRect().left);
  ASSERT_TRUE(host_test::Shot(dlg->m_hWnd, "app_bars_main_window"));
}

TEST_F(TitleBar, HitTestKeepsMenuBarShownButtonsAndTheAppPictureAndPassesTheRest) {
  Open();
  CRect bar;
  Title()->GetMenuBar()->GetRect(bar);
  CRect client;
  Title()->GetClientRect(&client);
  struct Case {
    const char* name;
    CPoint at;
    LRESULT want;
  };
  const Case cases[] = {
      {"menu bar", CPoint(bar.left + 5, bar.CenterPoint().y), HTCLIENT},
      {"minimise", Centre(0), HTCLIENT},
      {"maximise", Centre(1), HTCLIENT},
      {"close", Centre(3), HTCLIENT},
      {"style", Centre(7), HTCLIENT},
      {"app picture", Centre(CTitleBarWnd::IDE_APP), HTCLIENT},
      {"logo", Centre(CTitleBarWnd::IDE_LOGO), HTTRANSPARENT},
      {"product name", Centre(CTitleBarWnd::IDE_PRODUCT), HTTRANSPARENT},
      {"empty middle", CPoint(client.Width() / 2 + 150, client.Height() - 4), HTTRANSPARENT},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.at), c.want) << c.name;
  const CPoint app = Centre(CTitleBarWnd::IDE_APP);
  El(CTitleBarWnd::IDE_APP)->SetShow(FALSE);
  EXPECT_EQ(HitAt(app), HTTRANSPARENT) << "app picture hidden";
  El(CTitleBarWnd::IDE_APP)->SetShow(TRUE);

  // a drag on the empty part moves the main window
  CRect before;
  dlg->GetWindowRect(&before);
  const CPoint from = ToScreen(Title()->m_hWnd, CPoint(client.Width() / 2 + 150, client.Height() / 2));
  hl::drag(from.x, from.y, from.x + 40, from.y + 30, 4);
  ASSERT_TRUE(host_test::PumpUntil([&] {
    CRect now;
    dlg->GetWindowRect(&now);
    return now.TopLeft() == before.TopLeft() + CSize(40, 30);
  }, 60));
}

TEST_F(TitleBar, ButtonCommandsPostTheSystemCommandsToTheMainWindow) {
  Open();
  TakeSysCommands();
  struct Case {
    WPARAM value;
    int want;  // -1: nothing
  };
  const Case cases[] = {{0, SC_MINIMIZE}, {1, SC_MAXIMIZE}, {2, SC_RESTORE}, {3, SC_CLOSE},
                        {0x50001, -1},     {0x10003, -1},   {8, -1},         {9, -1}};
  for (const Case& c : cases) {
    ::SendMessageA(Title()->m_hWnd, button_click, c.value, 0);
    const std::vector<MSG> got = TakeSysCommands();
    if (c.want < 0) {
      EXPECT_TRUE(got.empty()) << std::hex << c.value;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << std::hex << c.value;
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(c.want)) << std::hex << c.value;
  }
}

TEST_F(TitleBar, MaximiseLeavesOnlyRestoreAndRestoreOnlyMaximise) {
  Open();
  auto click = [&](int id) {
    const CPoint s = ToScreen(Title()->m_hWnd, Centre(id));
    hl::click(s.x, s.y);
  };
  click(CTitleBarWnd::IDE_MAX);
  ASSERT_TRUE(host_test::PumpUntil([&] { return ::IsZoomed(dlg->m_hWnd) != 0; }, 60));
  hl::pump();
  EXPECT_FALSE(El(1)->IsShow());
  EXPECT_TRUE(El(2)->IsShow());
  // restore takes the place of the maximise button
  EXPECT_EQ(HitAt(Centre(2)), HTCLIENT);
  ASSERT_TRUE(host_test::Shot(Title()->m_hWnd, "app_title_bar_maximised"));
  click(CTitleBarWnd::IDE_RESTORE);
  ASSERT_TRUE(host_test::PumpUntil([&] { return ::IsZoomed(dlg->m_hWnd) == 0; }, 60));
  hl::pump();
  EXPECT_TRUE(El(1)->IsShow());
  EXPECT_FALSE(El(2)->IsShow());
}

TEST_F(TitleBar, StyleButtonPopsMenuZeroTenPixelsBelowItself) {
  Open();
  ZYNS::CMenuEx* style = ZYNS::menu_mgr.GetMenu(static_cast<UINT>(0));
  ASSERT_NE(style, nullptr);
  CRect button = El(CTitleBarWnd::IDE_STYLE)->GetRect();
  ::MapWindowPoints(Title()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
  CRect menu_rect;
  ZYNS::CMenuEx* shown = nullptr;
  ASSERT_TRUE(WithMenuOpen([&] { Click(CTitleBarWnd::IDE_STYLE); },
                           [&] {
                             shown = ZYNS::CMenuEx::GetCurMenu();
                             if (shown) ::GetWindowRect(shown->GetSafeHwnd(), &menu_rect);
                             if (shown) ::UpdateWindow(shown->GetSafeHwnd());
                             hl::capture_screen(std::string(ZY_TEST_BIN_DIR) + "/shots/app_style_menu.png");
                           }));
  EXPECT_EQ(shown, style);
  EXPECT_EQ(menu_rect.top, button.bottom + 10);
  EXPECT_FALSE(ZYNS::CMenuEx::IsTracking());
}

TEST_F(TitleBar, MenuBarCaptionOpensItsMenuInTheThemeColours) {
  Open();
  CRect bar;
  Title()->GetMenuBar()->GetRect(bar);
  const CPoint first = ToScreen(Title()->m_hWnd, CPoint(bar.left + 8, bar.CenterPoint().y));
  ZYNS::CMenuEx* shown = nullptr;
  ASSERT_TRUE(WithMenuOpen([&] {
                             hl::click(first.x, first.y);
                             hl::pump();
                           },
                           [&] {
                             shown = ZYNS::CMenuEx::GetCurMenu();
                             if (shown) ::UpdateWindow(shown->GetSafeHwnd());
                             ::UpdateWindow(Title()->m_hWnd);
                             hl::capture_screen(std::string(ZY_TEST_BIN_DIR) + "/shots/app_menu_bar_menu.png");
                           }));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, Title()->GetMenuBar()->GetItem(0)->GetChildMenu());
  hl::pump();
}

TEST_F(TitleBar, NoMenuUnderIdZeroMakesTheStyleButtonDoNothing) {
  for (const auto& f : fs::directory_iterator(dir / "Setting" / "Menu"))
    Edit("Menu/" + f.path().filename().string(), "menu_id=\"0\"", "menu_id=\"90\"");
  Open();
  ASSERT_EQ(ZYNS::menu_mgr.GetMenu(static_cast<UINT>(0)), nullptr);
  Click(CTitleBarWnd::IDE_STYLE);  // would not return before the menu closed
  EXPECT_FALSE(ZYNS::CMenuEx::IsTracking());
  EXPECT_EQ(ZYNS::CMenuEx::GetCurMenu() && ZYNS::CMenuEx::GetCurMenu()->IsShow(), false);
}

TEST_F(TitleBar, MissingRootMenuLeavesOutItsCaption) {
  const std::vector<CString> names = [this] {
    LoadSettings();
    return ZYNS::name_mgr.GetVarietyNameGroup(2);
  }();
  ASSERT_GE(names.size(), 5u);
  app_test::WriteFile(dir / "Setting" / "Menu" / names[1].GetString(), "<menu/>");
  Open();
  const auto items = BarItems();
  ASSERT_EQ(items.size(), 4u);
  const auto roots = RootTexts();
  ASSERT_EQ(roots.size(), 4u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].first, roots[i]);
  // the trading caption (file 3) is still the disabled one
  EXPECT_FALSE(items[2].second);
}

TEST_F(TitleBar, OpenTradeEnablesTheTradingCaptionAndShowsTheMessageButton) {
  Open();
  const CString trade = CTitleBarWnd::TradeMenuText();
  ASSERT_FALSE(trade.IsEmpty());
  // a second caption with the same text in other letter case, enabled: it stays as it is
  ZYNS::CMenuBar* bar = Title()->GetMenuBar();
  auto* twin = ZYNS::CMenuBarItem::New(trade.GetString());
  bar->InsertItem(twin, nullptr, -1);
  ::SendMessageA(Title()->m_hWnd, global_msg::open_trade, 0, 0);
  const auto items = BarItems();
  for (size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(items[i].second) << i;
  EXPECT_TRUE(Title()->GetSysMsgBtn()->IsShow());
  // once more: nothing is left to enable
  ::SendMessageA(Title()->m_hWnd, global_msg::open_trade, 0, 0);
  EXPECT_EQ(BarItems(), items);
}

TEST_F(TitleBar, ReLoginAndPageSwitchFollowTheTradeMainWindow) {
  Open();
  ASSERT_EQ(trade_import::TradeMain(), nullptr);
  ::SendMessageA(Title()->m_hWnd, global_msg::open_trade, 0, 0);
  ASSERT_TRUE(BarItems()[3].second);
  // without a trade main window: the trading caption disabled again, the button hidden
  ::SendMessageA(Title()->m_hWnd, WM_USER + 1, 0, 0);
  EXPECT_FALSE(BarItems()[3].second);
  ::SendMessageA(Title()->m_hWnd, WM_USER + 2, 0, 0);
  EXPECT_FALSE(Title()->GetSysMsgBtn()->IsShow());
}

TEST_F(TitleBar, AppPictureHoverAndLeaveAskTheMainDialogForTipsOfKindOne) {
  Open();
  std::vector<st_main_tips_info> seen;
  WindowTap tap(dlg->m_hWnd, [&](UINT m, WPARAM w, LPARAM) {
    if (m == CMainTipsHandle::sm_uMsgShowTipsInfo && w) seen.push_back(*reinterpret_cast<st_main_tips_info*>(w));
  });
  CRect want = El(CTitleBarWnd::IDE_APP)->GetRect();
  ::MapWindowPoints(Title()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&want), 2);
  const CPoint in = want.CenterPoint();
  const CPoint away = ToScreen(Title()->m_hWnd, Centre(CTitleBarWnd::IDE_PRODUCT));
  hl::move(away.x, away.y);
  hl::pump();
  hl::move(in.x, in.y);
  ASSERT_TRUE(host_test::PumpUntil([&] { return seen.size() >= 1; }, 60));
  hl::move(away.x, away.y);
  ASSERT_TRUE(host_test::PumpUntil([&] { return seen.size() >= 2; }, 60));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].anchor, want);
    EXPECT_EQ(seen[i].kind, 1);
    EXPECT_EQ(seen[i].style, 1);
  }
  EXPECT_EQ(seen[0].show, 1);
  EXPECT_EQ(seen[1].show, 0);
}

TEST_F(TitleBar, PaintsColourThreeWithLineFifteenAlongTheBottom) {
  Open();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(Title()->m_hWnd, &px, &w, &h));
  ASSERT_GT(h, 2);
  auto rgb = [&](int x, int y) { return px[y * w + x] & 0xFFFFFFu; };
  auto bgr = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  const COLORREF back = ZYNS::gdi_mgr.GetColorProperty(3)->GetColor() & 0xFFFFFF;
  const COLORREF line = ZYNS::gdi_mgr.GetLineProperty(15)->GetColor() & 0xFFFFFF;
  ASSERT_NE(back, line);
  const int empty_x = w / 2 + 150;
  EXPECT_EQ(rgb(empty_x, h / 2), bgr(back));
  for (int x : {0, empty_x, w - 1}) EXPECT_EQ(rgb(x, h - 1), bgr(line)) << x;
}

// Moving from button to button repaints the two buttons alone, to the picture a repaint of the
// whole bar gives.
TEST_F(TitleBar, HoverRepaintsItsButtonsAsTheWholeBarWould) {
  Open();
  auto pixels = [&] {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(hl::window_pixels(Title()->m_hWnd, &px, &w, &h));
    return px;
  };
  auto whole = [&] {
    Title()->Invalidate(FALSE);
    Title()->UpdateWindow();
    return pixels();
  };
  auto hovered = [&](int id) { return El(id)->IsState(ZYNS::em_state_hover) != 0; };
  int w = 0, h = 0;
  {
    std::vector<uint32_t> px;
    ASSERT_TRUE(hl::window_pixels(Title()->m_hWnd, &px, &w, &h));
  }
  const CPoint away = ToScreen(Title()->m_hWnd, Centre(CTitleBarWnd::IDE_PRODUCT));
  hl::move(away.x, away.y);
  hl::pump();
  const std::vector<uint32_t> normal = whole();
  for (int id : {CTitleBarWnd::IDE_MIN, CTitleBarWnd::IDE_MAX, CTitleBarWnd::IDE_MIN}) {
    SCOPED_TRACE(id);
    const std::vector<uint32_t> before = pixels();
    const CPoint at = ToScreen(Title()->m_hWnd, Centre(id));
    hl::move(at.x, at.y);
    ASSERT_TRUE(host_test::PumpUntil([&] { return hovered(id); }, 60));
    Title()->UpdateWindow();
    const std::vector<uint32_t> after = pixels();
    // only the buttons' rectangles changed, the one under the pointer drawn hot
    CRect buttons = El(CTitleBarWnd::IDE_MIN)->GetRect();
    buttons.UnionRect(&buttons, &El(CTitleBarWnd::IDE_MAX)->GetRect());
    const CRect hot = El(id)->GetRect();
    bool hot_differs = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (size_t)y * w + x;
        if (after[i] != before[i]) EXPECT_TRUE(buttons.PtInRect(CPoint(x, y))) << x << "," << y;
        hot_differs |= hot.PtInRect(CPoint(x, y)) && after[i] != normal[i];
      }
    EXPECT_TRUE(hot_differs);
    EXPECT_EQ(after, whole());
  }
  // the message button alone, drawn after the pictures that leave image stretching smooth
  ::SendMessageA(Title()->m_hWnd, global_msg::open_trade, 0, 0);
  const std::vector<uint32_t> shown = whole();
  ASSERT_TRUE(El(CTitleBarWnd::IDE_SYSMSG)->IsShow());
  El(CTitleBarWnd::IDE_SYSMSG)->Refresh(nullptr);
  Title()->UpdateWindow();
  EXPECT_EQ(pixels(), shown);
}

// The pointer leaving the bar ends the hover and then leaves the queue empty: the leave's
// notice to the elements does not start the menu bar's tracking again.
TEST_F(TitleBar, PointerLeavingTheBarEndsTheHoverAndTheQueueRunsDry) {
  Open();
  ZYNS::CPrimitive* min = El(CTitleBarWnd::IDE_MIN);
  const CPoint at = ToScreen(Title()->m_hWnd, Centre(CTitleBarWnd::IDE_MIN));
  hl::move(at.x, at.y);
  ASSERT_TRUE(host_test::PumpUntil([&] { return min->IsState(ZYNS::em_state_hover) != 0; }, 60));
  for (const CPoint away : {CPoint(-1, -1), ToScreen(dlg->m_hWnd, CPoint(5, 200))}) {
    SCOPED_TRACE(away.y);
    if (away.x < 0) hl::leave_screen();
    else hl::move(away.x, away.y);
    EXPECT_LT(hl::pump(2000), 2000);
    EXPECT_EQ(min->IsState(ZYNS::em_state_hover), 0u);
    EXPECT_LT(hl::pump(2000), 2000);
    // back over the button: hovered again
    hl::move(at.x, at.y);
    ASSERT_TRUE(host_test::PumpUntil([&] { return min->IsState(ZYNS::em_state_hover) != 0; }, 60));
  }
}

TEST_F(TitleBar, WithoutLayoutFourTheBarStaysEmpty) {
  Edit("FrameCfg/layout.xml", "<layout id=\"4\"", "<layout id=\"94\"");
  Open();
  EXPECT_EQ(Title()->GetMenuBar(), nullptr);
  EXPECT_EQ(Title()->get_first_child(), nullptr);
  ::SendMessageA(Title()->m_hWnd, global_msg::open_trade, 0, 0);
  ::SendMessageA(Title()->m_hWnd, global_msg::update_tips, 0, 0);
  ::SendMessageA(Title()->m_hWnd, button_click, 7, 0);
  Title()->Invalidate();
  hl::pump();
  EXPECT_TRUE(::IsWindow(Title()->m_hWnd));
}

}  // namespace

namespace {

using namespace bars_test;

// The other theme: both bars paint with its colours, and go on working.
TEST_F(MainBars, ThemeChangeRestylesBothBars) {
  Open();
  auto pixel = [](HWND wnd, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!hl::window_pixels(wnd, &px, &w, &h) || x >= w || y >= h) return 0u;
    return px[y * w + x] & 0xFFFFFFu;
  };
  auto bgr = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  const COLORREF dark = ZYNS::gdi_mgr.GetColorProperty(CTitleBarWnd::kBackColor)->GetColor() & 0xFFFFFF;
  UpdateStyle(1);
  hl::pump();
  const COLORREF light = ZYNS::gdi_mgr.GetColorProperty(CTitleBarWnd::kBackColor)->GetColor() & 0xFFFFFF;
  ASSERT_NE(dark, light);
  CRect title, stats;
  Title()->GetClientRect(&title);
  Stats()->GetClientRect(&stats);
  const int x = title.Width() / 2 + 150;
  ASSERT_TRUE(host_test::PumpUntil([&] { return pixel(Title()->m_hWnd, x, title.Height() / 2) == bgr(light); }, 60));
  const COLORREF stats_back = ZYNS::gdi_mgr.GetColorProperty(CStatsBarWnd::kBackColor)->GetColor() & 0xFFFFFF;
  EXPECT_TRUE(host_test::PumpUntil([&] { return pixel(Stats()->m_hWnd, stats.Width() - 150, 2) == bgr(stats_back); }, 60));
  // the elements are bound to the new layouts
  EXPECT_TRUE(Title()->GetElement(CTitleBarWnd::IDE_CLOSE)->GetRect().right == title.right);
  ASSERT_NE(Stats()->GetClock(), nullptr);
  const std::string shown = Stats()->GetClock()->GetText().GetString();
  EXPECT_TRUE(host_test::PumpUntil([&] { return std::string(Stats()->GetClock()->GetText().GetString()) != shown; }, 60));
  ASSERT_TRUE(host_test::Shot(dlg->m_hWnd, "app_bars_light_theme"));
  UpdateStyle(0);
  hl::pump();
}

}  // namespace
