// The web dialog opened from frame configuration 15 shows its page through the browser
// stand-in: the entry's caption and size, the page's text in the browser child.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxdisp_ole.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <optional>

#include "DialogTemplates.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "IeWebDlg.h"
#include "dlgbase_fixture.h"
#include "modal_script.h"
#include "own_window.h"
#include "webvane_impl.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

class WebPageDialog : public dlgbase_trade::TradeDialogs {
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
  // Entry 15 of the theme's frame.cfg replaced by record, and the theme loaded again.
  void SetWebPages(const std::string& record) {
    std::string cfg = ReadFile("Setting/frame.cfg");
    size_t at = cfg.find("web_pages;15;");
    ASSERT_NE(at, std::string::npos);
    cfg.replace(at, cfg.find('\n', at) - at + 1, record + "\r\n");
    WriteFile("Setting/frame.cfg", cfg);
    gdi_mgr.Clear();
    ASSERT_EQ(gdi_mgr.Init(), 1);
  }
  struct Seen {
    std::string caption, text, title, address;
    CRect window, client, browser;
    bool browserChild = false;
  };
  // Runs ShowWebDlg(entry) and notes what the dialog shows once its page is there.
  std::optional<Seen> Show(int entry, const std::string& shot) {
    std::optional<Seen> seen;
    modal_script::run([&]() -> bool {
      HWND h = zytest::own_window("#32770", nullptr, true);
      if (!h) return false;
      HWND b = ::GetDlgItem(h, CIeWebDlg::IDC_BROWSER);
      if (b && webvane::view_loading(b)) return false;
      Seen s;
      s.caption = Text(h);
      ::GetWindowRect(h, &s.window);
      ::GetClientRect(h, &s.client);
      s.browserChild = b != nullptr;
      if (b) {
        ::GetWindowRect(b, &s.browser);
        ::MapWindowPoints(nullptr, h, reinterpret_cast<LPPOINT>(&s.browser), 2);
        s.text = webvane::view_text(b);
        s.title = webvane::view_title(b);
        s.address = webvane::view_address(b);
      }
      ::UpdateWindow(h);
      hl::capture_window(h, shots_dir() + "/" + shot);
      seen = s;
      ::PostMessageA(h, WM_CLOSE, 0, 0);
      return true;
    });
    global_func::ShowWebDlg(entry);
    modal_script::step() = nullptr;
    return seen;
  }
};

TEST_F(WebPageDialog, ShowWebDlgShowsTheEntrysPage) {
  WriteFile("Res/help.html",
            "<html><head><meta charset=\"gbk\"><title>帮助中心</title></head><body>"
            "<h2>开户指南</h2><p>请携带<b>身份证</b>到会员单位办理开户。</p>"
            "<ul><li>现货交易</li><li>延期交收</li></ul></body></html>");
  const std::string page = plat::to_windows_path((dir / "Res/help.html").string());
  SetWebPages("web_pages;15;帮助中心∧" + page + "∧640,480;风险揭示∧" + page + "∧800,500");
  std::optional<Seen> s = Show(0, "webpage_dialog_help.png");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->caption, "帮助中心");
  EXPECT_EQ(s->window.Size(), CSize(640, 480));
  ASSERT_TRUE(s->browserChild);
  EXPECT_EQ(s->browser, s->client);
  EXPECT_EQ(s->address, page);
  EXPECT_EQ(s->title, "帮助中心");
  EXPECT_NE(s->text.find("开户指南"), std::string::npos) << s->text;
  EXPECT_NE(s->text.find("请携带身份证到会员单位办理开户。"), std::string::npos) << s->text;
  EXPECT_NE(s->text.find("延期交收"), std::string::npos) << s->text;
}

// The shipped entries name outside addresses, which a test cannot reach: a page that
// cannot be read shows the view's own page with the address.
TEST_F(WebPageDialog, UnreadablePageShowsTheViewsOwnPage) {
  const std::string missing = plat::to_windows_path((dir / "Res/none.html").string());
  SetWebPages("web_pages;15;风险揭示∧" + missing + "∧700,520");
  std::optional<Seen> s = Show(0, "webpage_dialog_missing.png");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->caption, "风险揭示");
  EXPECT_EQ(s->window.Size(), CSize(700, 520));
  ASSERT_TRUE(s->browserChild);
  EXPECT_EQ(s->title, "无法显示此页");
  EXPECT_NE(s->text.find(missing), std::string::npos) << s->text;
}

}  // namespace
