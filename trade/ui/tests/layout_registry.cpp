// The trade window's lazy dialog registry: one entry's lifecycle, replacing entries, shared
// templates, a window that fails to be made, the debug-only test dialog, destroying all.
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include "ConfirmDlg.h"
#include "GDIMgr.h"
#include "SettingMgr.h"
#include "TestDlg.h"
#include "WndInfo.h"
#include "theme_fixture.h"

namespace {

std::string zytest_caption(HWND wnd) {
  char text[64] = {};
  ::GetWindowTextA(wnd, text, sizeof text);
  return text;
}

// A pane made from a template of the test's own.
class PaneDlg : public CDialog {
 public:
  explicit PaneDlg(CWnd* parent) : CDialog() { (void)parent; ++made; }
  ~PaneDlg() override { --made; }
  static int made;
};
int PaneDlg::made = 0;

const UINT kPaneTemplate = 139;

class Registry : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    Configure("");
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    static const bool added = [] {
      plat::DialogTemplate t(WS_CHILD | DS_SETFONT, 0, 0, 0, 100, 60, "", 9, "宋体");
      plat::resource_add(plat::resource_module_for((const void*)&Registry::Dummy), RT_DIALOG,
                         MAKEINTRESOURCEA(kPaneTemplate), t.bytes());
      return true;
    }();
    (void)added;
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override {
    registry.DestroyAll();
    main.DestroyWindow();
    plat::headless::pump();
    ThemeFolder::TearDown();
  }
  static void Dummy() {}
  void Configure(const std::string& info) {
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\n" + info);
    ASSERT_TRUE(gSettingMgr.Init());
  }
  // What the trade main window's registration does for the classes there are so far.
  void RegisterKnown() {
    registry.Add(new CDialogWndInfo<CTipsDlg>(14, 127));
    if (gSettingMgr.IsDebugWindow()) registry.Add(new CDialogWndInfo<CTestDlg>(43, CTestDlg::IDD));
  }

  CWnd main;
  CChildWndRegistry registry;
};

TEST_F(Registry, EntryLifecycle) {
  RegisterKnown();
  CWndInfo* tips = registry.Find(14);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->GetTemplateId(), 127);
  EXPECT_EQ(tips->GetWndPtr(), nullptr);  // no object
  CDialog* dlg = registry.GetOrCreate(14, main.m_hWnd);
  ASSERT_NE(dlg, nullptr);  // object and window
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
  EXPECT_EQ(registry.GetOrCreate(14, main.m_hWnd), dlg);
  const HWND first = dlg->m_hWnd;
  registry.DestroyByObject(dlg);  // destroyed, the entry stays
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(registry.Find(14), tips);
  EXPECT_EQ(tips->GetWndPtr(), nullptr);
  CDialog* again = registry.GetOrCreate(14, main.m_hWnd);  // a fresh one
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(::IsWindow(again->m_hWnd));
  EXPECT_NE(again->m_hWnd, first);
  // a window destroyed without the entry: the object stays and gets a new window
  again->DestroyWindow();
  EXPECT_EQ(registry.GetOrCreate(14, main.m_hWnd), again);
  EXPECT_TRUE(::IsWindow(again->m_hWnd));
  EXPECT_EQ(registry.GetOrCreate(99, main.m_hWnd), nullptr);
  EXPECT_EQ(registry.Find(99), nullptr);
  registry.DestroyByObject(nullptr);
  registry.DestroyByObject(&main);
  EXPECT_EQ(tips->GetWndPtr(), again);
}

TEST_F(Registry, AddReplacesAndSharedTemplatesStayApart) {
  registry.Add(new CDialogWndInfo<PaneDlg>(7, kPaneTemplate));
  registry.Add(new CDialogWndInfo<PaneDlg>(45, kPaneTemplate));
  EXPECT_EQ(registry.size(), 2u);
  CDialog* timeShare = registry.GetOrCreate(7, main.m_hWnd);
  CDialog* kline = registry.GetOrCreate(45, main.m_hWnd);
  ASSERT_TRUE(timeShare && kline);
  EXPECT_NE(timeShare, kline);
  EXPECT_EQ(PaneDlg::made, 2);
  auto* replacement = new CDialogWndInfo<PaneDlg>(7, kPaneTemplate);
  registry.Add(replacement);
  EXPECT_EQ(registry.Find(7), replacement);
  EXPECT_EQ(PaneDlg::made, 1);  // the replaced entry went with its dialog
  registry.DestroyAll();
  EXPECT_EQ(registry.size(), 0u);
  EXPECT_EQ(PaneDlg::made, 0);
}

TEST_F(Registry, WindowThatFailsIsTriedAgain) {
  registry.Add(new CDialogWndInfo<PaneDlg>(30, 9999));  // no such template
  CDialog* dlg = registry.GetOrCreate(30, main.m_hWnd);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(::IsWindow(dlg->m_hWnd));
  EXPECT_EQ(registry.GetOrCreate(30, main.m_hWnd), dlg);
  EXPECT_EQ(PaneDlg::made, 1);
  EXPECT_FALSE(registry.Find(30)->Create(nullptr));
}

TEST_F(Registry, TestDialogOnlyWithDebugWindow) {
  RegisterKnown();
  EXPECT_EQ(registry.GetOrCreate(43, main.m_hWnd), nullptr);
  registry.DestroyAll();
  Configure("DebugWindow=1\r\n");
  RegisterKnown();
  CDialog* test = registry.GetOrCreate(43, main.m_hWnd);
  ASSERT_NE(test, nullptr);
  EXPECT_TRUE(::IsWindow(test->m_hWnd));
  EXPECT_EQ(zytest_caption(test->m_hWnd), "测试");
}

}  // namespace
