// The option pages' test setting: a private setting folder with a user file written by the
// test, the theme and the module's messages, a dialog standing in for the options window
// (recording 2043 and whether it closed), a window subscribed to the pages' broadcasts, and a
// script of steps run inside modal loops.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientBroadcastMgr.h"
#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "IniFile.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "OptionBaseDlg.h"
#include "SettingMgr.h"
#include "StopPLMgr.h"
#include "ZYControlsApp.h"
#include "own_window.h"
#include "trade_fixture.h"

namespace options_test {

namespace hl = plat::headless;
namespace fs = std::filesystem;

inline std::string ShotsDir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(d.c_str(), 0755);
  return d;
}

// Stands in for the options window: a modeless dialog that counts 2043 and records its end.
class HostDlg : public CDialog {
 public:
  enum { IDD = 9840 };
  int modified = 0;
  bool closed = false;
  static void AddTemplate() {
    static const bool done = [] {
      plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 20, 20, 440, 270, "设置");
      t.add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 300, 250, 50, 14);
      plat::resource_add(AfxGetInstanceHandle(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
      return true;
    }();
    (void)done;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_OPTION_PAGE_MODIFIED) {
      ++modified;
      return 0;
    }
    return CDialog::WindowProc(msg, wp, lp);
  }
  void OnOK() override { closed = true; }
  void OnCancel() override { closed = true; }
};

// A window subscribed to the options broadcasts; it keeps every message it got.
class Receiver : public CWnd {
 public:
  std::vector<UINT> got;
  std::vector<UINT> Subscribed() const {
    return {WM_OPTION_DEFER_MODE_CHANGED, WM_OPTION_ACTIVE_ORDER_CHANGED, global_msg::sel_inst_change,
            global_msg::change_multi_qt_show_mode};
  }
  int Count(UINT msg) const {
    int n = 0;
    for (UINT m : got) n += m == msg;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    for (UINT m : Subscribed())
      if (m == msg) got.push_back(msg);
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// Steps run one after another on a thread timer, also inside modal loops; each returns true
// when it is done.
class Script {
 public:
  explicit Script(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    Current() = this;
    m_timer = SetTimer(nullptr, 0, 20, &Script::Tick);
  }
  ~Script() {
    KillTimer(nullptr, m_timer);
    Current() = nullptr;
  }
  bool Done() const { return m_next >= m_steps.size(); }

 private:
  static Script*& Current() {
    static Script* s = nullptr;
    return s;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    static bool busy = false;
    Script* s = Current();
    if (!s || busy || s->Done()) return;
    busy = true;
    if (s->m_steps[s->m_next]()) ++s->m_next;
    busy = false;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  UINT_PTR m_timer;
};

inline std::string WindowText(HWND h) {
  char t[1024] = {};
  GetWindowTextA(h, t, sizeof t);
  return t;
}

// The shown dialog windows of this process, newest first where the display keeps that order.
inline std::vector<HWND> ShownDialogs() {
  std::vector<HWND> out;
  for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(h)) out.push_back(h);
  }
  return out;
}

// A shown and enabled dialog window of this process other than except, or null.
inline HWND ShownDialog(HWND except) {
  for (HWND h : ShownDialogs())
    if (h != except && IsWindowEnabled(h)) return h;
  return nullptr;
}

// A shown dialog window with a child of the id, or (id 0) a message box: a shown dialog with
// a static text whose owner is disabled.
inline HWND ShownDialogWith(int id) {
  for (HWND h : ShownDialogs()) {
    if (id && GetDlgItem(h, id)) return h;
    HWND owner = GetWindow(h, GW_OWNER);
    if (!id && GetDlgItem(h, 0xFFFF) && owner && !IsWindowEnabled(owner)) return h;
  }
  return nullptr;
}

// The texts of a window's children joined by "|".
inline std::string ChildTexts(HWND box) {
  std::string all;
  EnumChildWindows(
      box,
      [](HWND c, LPARAM lp) -> BOOL {
        *reinterpret_cast<std::string*>(lp) += WindowText(c) + "|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

class OptionsFolder : public zytrade::TradeFolder {
 public:
  void SetUp() override {
    zytrade::TradeFolder::SetUp();
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
    ZYNS::dui_mgr.Init();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    Configure("");
    gLanguageMgr.LoadTexts();
    HostDlg::AddTemplate();
    ASSERT_TRUE(host.Create(HostDlg::IDD, nullptr));
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(receiver.CreateEx(0, nullptr, "receiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    for (UINT m : receiver.Subscribed()) ZYNS::clibc_mgr.Subscribe(m, receiver.m_hWnd);
  }
  void TearDown() override {
    for (UINT m : receiver.Subscribed()) ZYNS::clibc_mgr.Unsubscribe(m, receiver.m_hWnd);
    receiver.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
    hl::pump();
    gInstMgr.Clear();
    gStopPLMgr.Clear();
    zytrade::TradeFolder::TearDown();
  }
  // Makes the user file hold text and logs the user in on it.
  void UseUserFile(const std::string& text) {
    WriteFile("Setting/user/tester/user_config.ini", text);
    ASSERT_TRUE(gSettingMgr.SetUserFolder("tester"));
    gStopPLMgr.LoadSettings();
  }
  std::string UserFile() { return ReadFile("Setting/user/tester/user_config.ini"); }
  // The key as the user file holds it (section and key names without case), "<none>" when
  // missing.
  std::string Key(const char* section, const char* key) {
    const std::string text = UserFile();
    auto lower = [](std::string v) {
      for (char& c : v) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      return v;
    };
    bool inside = false;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        inside = lower(line) == "[" + lower(section) + "]";
        continue;
      }
      const size_t eq = line.find('=');
      if (inside && eq != std::string::npos && lower(line.substr(0, eq)) == lower(key)) return line.substr(eq + 1);
    }
    return "<none>";
  }
  // Creates the page as a child of the host, placed and shown as the options window does.
  template <class Page>
  std::unique_ptr<Page> Open() {
    auto page = std::make_unique<Page>(&host);
    EXPECT_TRUE(page->Create(Page::IDD, &host));
    page->SetWindowPos(nullptr, 10, 10, 700, 400, SWP_NOZORDER);
    page->ShowWindow(SW_SHOW);
    hl::pump();
    return page;
  }
  template <class Page>
  void Close(std::unique_ptr<Page>& page) {
    if (page && page->m_hWnd) page->DestroyWindow();
    page.reset();
    hl::pump();
  }
  bool Shot(HWND wnd, const std::string& name) {
    hl::pump();
    return hl::capture_window(wnd, ShotsDir() + "/" + name + ".png");
  }
  // A click on a child control through the injected pointer, queued only (for a step inside a
  // modal loop: the click may open the next one).
  static void Click(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    hl::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The same, handled before it returns.
  static void ClickChild(HWND child) {
    Click(child);
    hl::pump();
  }
  // Focus on the window, its text selected and replaced by typing (empty: deleted).
  static void TypeInto(HWND edit, const char* text) {
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    if (*text)
      hl::type_text(text);
    else
      hl::press(VK_DELETE);
    hl::pump();
  }
  // The combo's selection moved by a key (VK_DOWN, VK_UP, VK_HOME, VK_END).
  static void ComboKey(HWND combo, UINT vk) {
    SetFocus(combo);
    hl::press(vk);
    hl::pump();
  }
  static void AddDeferInst(const std::string& code) {
    ProdCodeInfo info;
    info.insInfo = InsInfo(code, 1);
    info.nMarket = MARKET_DEFER;
    gInstMgr.AddInst(info);
  }

  // Saves the page; no broadcast may have arrived when the save returns, then the posted ones
  // are delivered.
  void Save(COptionBaseDlg& page) {
    const size_t before = receiver.got.size();
    page.SaveSetting();
    EXPECT_EQ(receiver.got.size(), before) << "a broadcast arrived before the save returned";
    hl::pump();
  }

  HostDlg host;
  Receiver receiver;
};

}  // namespace options_test
