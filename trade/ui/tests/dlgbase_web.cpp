// The web dialog over a test class of the browser's class id, and ShowWebDlg over the theme's
// frame record 15.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxdisp_ole.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <optional>

#include "DialogTemplates.h"
#include "GlobalFunc.h"
#include "IeWebDlg.h"
#include "ResultTable.h"
#include "dlgbase_fixture.h"
#include "own_window.h"
#include "test_control.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

class WebDialog : public dlgbase_trade::TradeDialogs {
 protected:
  void SetUp() override {
    TradeDialogs::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    AfxEnableControlContainer();  // the module's InitInstance does it in the program
  }
  void TearDown() override {
    CoUninitialize();
    TradeDialogs::TearDown();
  }
  struct Seen {
    CRect window, client, browser;
    bool browserChild = false;
    std::string caption;
  };
  // Opens the dialog modally and notes what it shows, then closes it.
  static Seen Open(CIeWebDlg& dlg) {
    Seen s;
    EXPECT_EQ(RunModal(dlg,
                       [&](HWND h) {
                         s = Look(h);
                         ::PostMessageA(h, WM_CLOSE, 0, 0);
                       }),
              IDCANCEL);
    return s;
  }
  static Seen Look(HWND h) {
    Seen s;
    ::GetWindowRect(h, &s.window);
    ::GetClientRect(h, &s.client);
    HWND b = ::GetDlgItem(h, CIeWebDlg::IDC_BROWSER);
    s.browserChild = b != nullptr;
    if (b) {
      ::GetWindowRect(b, &s.browser);
      ::MapWindowPoints(nullptr, h, reinterpret_cast<LPPOINT>(&s.browser), 2);
    }
    s.caption = Text(h);
    return s;
  }
};

TEST_F(WebDialog, OpensAtItsSizeWithTheBrowserFillingItAndNavigates) {
  zytest::TestControlClass browser(CIEExplorer::clsid);
  CIeWebDlg plain(nullptr, trade_ui::IDD_WEB);
  const Seen tmpl = Open(plain);  // 0 x 0: the template's size
  ASSERT_TRUE(tmpl.browserChild);
  EXPECT_TRUE(browser.record.calls.empty());  // no address: nothing navigated
  CIeWebDlg dlg(nullptr, trade_ui::IDD_WEB);
  dlg.SetCaption("帮助中心");
  dlg.SetUrl("https://www.example.com/help");
  dlg.SetSize(900, 600);
  const Seen s = Open(dlg);
  EXPECT_EQ(s.window.Size(), CSize(900, 600));
  EXPECT_NE(tmpl.window.Size(), s.window.Size());
  EXPECT_EQ(s.caption, "帮助中心");
  ASSERT_TRUE(s.browserChild);
  EXPECT_EQ(s.browser, s.client);
  ASSERT_EQ(browser.record.calls.size(), 1u);
  const auto& call = browser.record.calls[0];
  EXPECT_EQ(call.id, 104);
  EXPECT_EQ(call.text, "https://www.example.com/help");
  ASSERT_EQ(call.args.size(), 5u);
  EXPECT_EQ(call.args[4].vt, VT_BSTR);  // the address first, then four empty optional arguments
  for (int i = 0; i < 4; ++i) EXPECT_EQ(call.args[i].vt, VT_VARIANT | VT_BYREF);
  EXPECT_EQ(browser.record.alive, 0);  // the browser went with the dialog
  // the browser follows the dialog's size
  CIeWebDlg sized(nullptr, trade_ui::IDD_WEB);
  CRect after, client;
  RunModal(sized, [&](HWND h) {
    ::SetWindowPos(h, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(h, &client);
    ::GetWindowRect(::GetDlgItem(h, CIeWebDlg::IDC_BROWSER), &after);
    hl::capture_window(h, shots_dir() + "/trade_web_dialog.png");
    ::PostMessageA(h, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(after.Size(), client.Size());
}

TEST_F(WebDialog, WithoutTheBrowserClassItOpensEmpty) {
  // the class table names the browser's library: the class is taken out for this test
  zytest::TableClassRemoved unregistered("Shell.Explorer.2", CIEExplorer::clsid, "Webvane.dll");
  ASSERT_TRUE(unregistered.removed());
  CIeWebDlg dlg(nullptr, trade_ui::IDD_WEB);
  dlg.SetCaption("页面");
  dlg.SetUrl("https://www.example.com/");
  const Seen s = Open(dlg);
  EXPECT_FALSE(s.browserChild);
  EXPECT_EQ(s.caption, "页面");
  EXPECT_EQ(dlg.GetBrowser().GetControlUnknown(), nullptr);
}

TEST_F(WebDialog, ShowWebDlgTakesTheFrameRecordsPage) {
  zytest::TestControlClass browser(CIEExplorer::clsid);
  struct Case {
    const char* name;
    const char* record;  // the frame.cfg line of entry 15, null: none
    int entry;
    bool shown;
    const char* caption;
    const char* url;
    CSize size;  // 0 x 0: the template's
  } cases[] = {
      {"no record", nullptr, 0, false, "", "", {0, 0}},
      {"index without value", "web_pages;15;帮助∧https://a.example/help∧640,480", 3, false, "", "", {0, 0}},
      {"two values", "web_pages;15;帮助∧https://a.example/help", 0, false, "", "", {0, 0}},
      {"one number", "web_pages;15;甲∧https://a.example/x∧700;单数∧https://c.example/c∧700", 1, true, "单数",
       "https://c.example/c", {0, 0}},
      {"full entry", "web_pages;15;帮助中心∧https://a.example/help∧640,480;风险揭示∧https://b.example/risk∧800,500",
       1, true, "风险揭示", "https://b.example/risk", {800, 500}},
  };
  CIeWebDlg probe(nullptr, trade_ui::IDD_WEB);
  const CSize templateSize = Open(probe).window.Size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gdi_mgr.Clear();  // without a record: no theme loaded (a theme file lacking entry 15 does not load)
    if (c.record) {
      std::string cfg = ReadFile("Setting/frame.cfg");
      size_t at = cfg.find("web_pages;15;");
      ASSERT_NE(at, std::string::npos);
      cfg.replace(at, cfg.find('\n', at) - at + 1, std::string(c.record) + "\r\n");
      WriteFile("Setting/frame.cfg", cfg);
      ASSERT_EQ(gdi_mgr.Init(), 1);
    }
    ASSERT_EQ(gdi_mgr.GetFrameCfgInfo(15) != nullptr, c.record != nullptr);
    browser.record.calls.clear();
    std::optional<Seen> seen;
    modal_script::run([&]() -> bool {
      HWND h = zytest::own_window("#32770", nullptr, true);
      if (!h) return false;
      seen = Look(h);
      ::PostMessageA(h, WM_CLOSE, 0, 0);
      return true;
    });
    global_func::ShowWebDlg(c.entry);
    modal_script::step() = nullptr;
    ASSERT_EQ(seen.has_value(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(seen->caption, c.caption);
    EXPECT_EQ(seen->window.Size(), c.size.cx ? c.size : templateSize);
    ASSERT_EQ(browser.record.calls.size(), 1u);
    EXPECT_EQ(browser.record.calls[0].text, c.url);
  }
}

// What the dialogs read from the shipped setting folder, in both themes.
TEST_F(WebDialog, ShippedRecordsColoursAndFonts) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    SwitchTheme(theme);
    for (int id : {0, 1, 28}) EXPECT_NE(gdi_mgr.GetColorProperty(id), nullptr) << "colour " << id;
    for (int id : {0, 24, 25, 26, 27, 28, 29, 31, 40}) {
      const CFontProperty* f = gdi_mgr.GetFontProperty(id);
      EXPECT_TRUE(f && f->GetFont()) << "font " << id;
    }
    const CFrameProperty* layout = gdi_mgr.GetFrameCfgInfo(4);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(std::string((LPCTSTR)layout->GetName()), "auto_layout");
    EXPECT_EQ(layout->Get().size(), 11u);
    const CFrameProperty* web = gdi_mgr.GetFrameCfgInfo(15);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(std::string((LPCTSTR)web->GetName()), "web_pages");
    ASSERT_EQ(web->Get().size(), 2u);
    for (const CString& page : web->Get()) {
      CResultNode node;
      node.Parse(std::string((LPCTSTR)page), 0);
      EXPECT_EQ(node.GetValueCount(), 3) << (LPCTSTR)page;
    }
  }
}

}  // namespace
