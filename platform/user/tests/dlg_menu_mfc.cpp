// CMenu and the menu members of CWnd, through a window with a message map.
#include <functional>
#include <thread>

#include "menu_script.h"
#include "msgrec.h"
#include "plat/afxwin.h"

namespace hl = plat::headless;

namespace {

enum { ID_BUY = 401, ID_SELL, ID_DRAWN, ID_CANCEL_ORDER };

// Owner-drawn menu that logs its callbacks, so a test can check them after the modal menu has
// closed. MeasureItem must give a size, because the system knows nothing of an owner-drawn item's
// extent.
class COwnerDrawMenu : public CMenu {
 public:
  int measured = 0;
  std::vector<UINT> drawn_states;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    mis->itemWidth = 80;
    mis->itemHeight = 22;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn_states.push_back(dis->itemState);
    // FromHandle gives a temporary wrapper that does not own the DC, so nothing is released here.
    CDC* dc = CDC::FromHandle(dis->hDC);
    dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 255));
  }
};

class CMenuWnd : public CWnd {
 public:
  std::vector<UINT> commands;
  std::vector<std::pair<HMENU, UINT>> popups;  // OnInitMenuPopup: menu, index
  // Keeps the handle and not the CMenu pointer, since a handler may be given a temporary wrapper
  // that does not outlast the message.
  void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL) {
    popups.push_back({pMenu->GetSafeHmenu(), nIndex});
    // states set just before the menu shows
    pMenu->EnableMenuItem(ID_SELL, MF_BYCOMMAND | MF_GRAYED);
  }
  void OnBuy() { commands.push_back(ID_BUY); }
  void OnSell() { commands.push_back(ID_SELL); }
  void OnDrawn() { commands.push_back(ID_DRAWN); }
  DECLARE_MESSAGE_MAP()
};
// The class has no measure or draw handler of its own, so those two entries bind to CWnd's
// handlers, which pass the message on to the menu object's MeasureItem and DrawItem.
BEGIN_MESSAGE_MAP(CMenuWnd, CWnd)
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_COMMAND(ID_BUY, OnBuy)
  ON_COMMAND(ID_SELL, OnSell)
  ON_COMMAND(ID_DRAWN, OnDrawn)
END_MESSAGE_MAP()

BOOL track(CMenu& m, UINT flags, CWnd* w, std::function<bool(int)> script) {
  // TrackPopupMenu blocks in its own modal loop, so the keys come from with_script's timer. The
  // BOOL carries success or, with TPM_RETURNCMD, the chosen id.
  return with_script(std::move(script), [&] { return m.TrackPopupMenu(flags, 200, 200, w); });
}

}  // namespace

TEST(MfcMenu, WrapperLifetimeAndQueries) {
  // Declared outside the block so the handle value can still be tested after the wrapper's
  // destructor has run.
  HMENU raw;
  {
    CMenu m;
    ASSERT_TRUE(m.CreatePopupMenu());
    raw = m.GetSafeHmenu();
    EXPECT_EQ((HMENU)m, raw);
    EXPECT_EQ(CMenu::FromHandle(raw), &m);  // the attached object
    EXPECT_FALSE(m.CreatePopupMenu());       // already holds one
    EXPECT_TRUE(m.AppendMenu(MF_STRING, ID_BUY, "买入(&B)"));
    // Position 0 puts Sell ahead of Buy, which is why item 0 is ID_SELL below.
    EXPECT_TRUE(m.InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_SELL, "卖出"));
    EXPECT_TRUE(m.ModifyMenu(ID_SELL, MF_BYCOMMAND | MF_STRING, ID_SELL, "卖出(&S)"));
    EXPECT_EQ(m.GetMenuItemCount(), 2u);
    EXPECT_EQ(m.GetMenuItemID(0), (UINT)ID_SELL);
    CString s;
    // The length is in bytes: two double-byte characters make 4, and "(&S)" adds 4, giving 8.
    EXPECT_EQ(m.GetMenuString(ID_SELL, s, MF_BYCOMMAND), 8);
    EXPECT_STREQ((LPCTSTR)s, "卖出(&S)");
    // CheckMenuItem and EnableMenuItem return the state before the call, so each expectation names
    // the old state.
    EXPECT_EQ(m.CheckMenuItem(ID_BUY, MF_BYCOMMAND | MF_CHECKED), (UINT)MF_UNCHECKED);
    EXPECT_EQ(m.GetMenuState(ID_BUY, MF_BYCOMMAND), (UINT)MF_CHECKED);
    EXPECT_EQ(m.EnableMenuItem(ID_BUY, MF_BYCOMMAND | MF_GRAYED), (UINT)MF_ENABLED);
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 9, "x");
    // Detach passes ownership to the parent menu. Without it, sub's destructor would destroy a
    // popup that m still shows as its item.
    EXPECT_TRUE(m.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), "更多"));
    CMenu* tmp = m.GetSubMenu(2);
    ASSERT_TRUE(tmp);
    EXPECT_NE(CMenu::FromHandlePermanent(tmp->GetSafeHmenu()), tmp);  // a temporary
    EXPECT_EQ(tmp->GetMenuItemID(0), 9u);
    EXPECT_EQ(m.GetSubMenu(0), nullptr);
    // Removing Buy at position 1 moves the popup from 2 to 1, so the next line hits the popup and
    // only Sell is left.
    EXPECT_TRUE(m.RemoveMenu(1, MF_BYPOSITION));
    EXPECT_TRUE(m.DeleteMenu(1, MF_BYPOSITION));  // destroys the sub-menu
    EXPECT_EQ(m.GetMenuItemCount(), 1u);
  }
  EXPECT_FALSE(::IsMenu(raw));  // destroyed with its object

  // Attach / Detach hand the handle over without destroying it
  HMENU h = ::CreatePopupMenu();
  {
    CMenu a;
    // A refused Attach must leave the wrapper empty, or the real Attach on the next line would
    // fail.
    EXPECT_FALSE(a.Attach((HMENU)(uintptr_t)0x1234));
    ASSERT_TRUE(a.Attach(h));
    EXPECT_EQ(a.Detach(), h);
    EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);
  }
  EXPECT_TRUE(::IsMenu(h));
  ::DestroyMenu(h);

  // a menu from the module's resources
  plat::MenuTemplate t;
  t.popup("交易").item("买入", ID_BUY).item("卖出", ID_SELL).end();
  plat::resource_add(nullptr, RT_MENU, MAKEINTRESOURCEA(700), t.bytes());
  CMenu loaded;
  // Only id 700 was registered, so loading 701 must fail.
  ASSERT_TRUE(loaded.LoadMenu(700));
  EXPECT_EQ(loaded.GetSubMenu(0)->GetMenuItemCount(), 2u);
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(701));
}

TEST(MfcMenu, TrackedThroughTheMessageMap) {
  CMenuWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  ::SetForegroundWindow(w.m_hWnd);
  ::SetFocus(w.m_hWnd);
  COwnerDrawMenu m;
  ASSERT_TRUE(m.CreatePopupMenu());
  m.AppendMenu(MF_STRING, ID_BUY, "买入(&B)");
  m.AppendMenu(MF_STRING, ID_SELL, "卖出(&S)");
  // With MF_OWNERDRAW the last argument is item data, not text, so this value is never read as a
  // string.
  m.AppendMenu(MF_OWNERDRAW, ID_DRAWN, (LPCTSTR)(uintptr_t)0x77);

  // Down, Down would land on Sell, but OnInitMenuPopup greyed it: Enter does nothing
  // there; End goes to the drawn item, which Enter chooses (WM_COMMAND to ON_COMMAND)
  BOOL r = track(m, TPM_LEFTALIGN, &w, keys({VK_DOWN, VK_DOWN, VK_RETURN, VK_END, VK_RETURN}));
  EXPECT_TRUE(r);
  hl::pump();
  ASSERT_EQ(w.commands.size(), 1u);
  EXPECT_EQ(w.commands[0], (UINT)ID_DRAWN);
  ASSERT_EQ(w.popups.size(), 1u);
  EXPECT_EQ(w.popups[0].first, m.GetSafeHmenu());
  EXPECT_EQ(m.measured, 1);
  bool selected = false;
  // The item is drawn in several states while the menu is open; one selected drawing is enough.
  for (UINT s : m.drawn_states) selected = selected || (s & ODS_SELECTED);
  EXPECT_TRUE(selected);

  // TPM_RETURNCMD: the id comes back and no command goes out
  w.commands.clear();
  // 'B' is the mnemonic marked by & in Buy's text, so one key both picks and closes.
  EXPECT_EQ(track(m, TPM_RETURNCMD, &w, keys({'B'})), ID_BUY);
  hl::pump();
  EXPECT_TRUE(w.commands.empty());

  // the window's menus
  CMenu* sys = w.GetSystemMenu(FALSE);
  ASSERT_TRUE(sys);
  // The standard system menu: Restore, Move, Size, Minimize, Maximize, a separator and Close.
  EXPECT_EQ(sys->GetMenuItemCount(), 7u);
  EXPECT_EQ(sys->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), (UINT)MF_ENABLED);
  CMenu bar;
  ASSERT_TRUE(bar.CreateMenu());
  bar.AppendMenu(MF_STRING, ID_BUY, "买入");
  EXPECT_EQ(w.GetMenu(), nullptr);
  ASSERT_TRUE(w.SetMenu(&bar));
  // The very same object comes back because bar is attached to the handle; an unattached handle
  // would yield a temporary wrapper.
  EXPECT_EQ(w.GetMenu(), &bar);
  w.DrawMenuBar();
  // Destroying a window also destroys the menu set on it. Taking the bar off first leaves bar as
  // the sole owner, and its destructor frees the menu.
  ASSERT_TRUE(w.SetMenu(nullptr));
  w.DestroyWindow();
  hl::pump();
}

TEST(MfcMenu, TemporaryWrappersNeverDestroyTheirMenus) {
  HMENU h = ::CreatePopupMenu();
  // Handle maps belong to a thread, so the raw handle is passed in and the wrapper is made and
  // used on this thread only.
  std::thread([h] {
    CMenu* tmp = CMenu::FromHandle(h);
    EXPECT_EQ(tmp->GetSafeHmenu(), h);
    EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);
  }).join();  // the thread's temporary map goes with it
  EXPECT_TRUE(::IsMenu(h));
  CMenu::FromHandle(h);
  // Deletes the temporary wrapper made just above; the menu behind it must survive, as the wrapper
  // never owned it.
  CMenu::DeleteTempMap();
  EXPECT_TRUE(::IsMenu(h));
  ::DestroyMenu(h);
}
