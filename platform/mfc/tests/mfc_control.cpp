// The control container: CWnd::CreateControl over a test class, its window's life with its
// parent, the object's life with its window, and a dialog template's control by class id.
#include <gtest/gtest.h>

#include "plat/afxdisp_ole.h"
#include "plat/afxwin.h"
#include "plat/olecontrol.h"
#include "plat/userheadless.h"
#include "plat/winuser_dlg.h"
#include "test_control.h"

namespace {

// The dialog templates below name this class in text form, {1D2C3B4A-5E6F-4071-8293-A4B5C6D7E8F9},
// so a change here has to be made there too.
const CLSID kClass = {0x1D2C3B4A, 0x5E6F, 0x4071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// No test sets up a class under this id; its text form is used in the template that has to fail.
const CLSID kUnknown = {0x0BADC0DE, 0x0001, 0x0002, {3, 4, 5, 6, 7, 8, 9, 10}};

// Gives each test COM and a fresh visible popup as the parent for its controls. The window is
// destroyed before CoUninitialize, so that a control still living in it is released while COM is
// up.
class Container : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // A test may have destroyed the parent itself to see what happens to its control.
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    CoUninitialize();
  }
  CWnd parent;
};

// Runs first in this file's order: before AfxEnableControlContainer nothing is made.
TEST_F(Container, RefusedUntilTheContainerIsEnabled) {
  // Enabling holds for the whole process and isn't undone here, so this case can be tested only
  // before another test has done it.
  if (AfxOleControlContainerEnabled()) GTEST_SKIP() << "enabled by an earlier test of this program";
  zytest::TestControlClass cls(kClass);
  CWnd ctl;
  EXPECT_FALSE(ctl.CreateControl(kClass, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 7));
  EXPECT_EQ(ctl.m_hWnd, nullptr);
  // A count of zero shows that the refusal comes before any object is made, not after making and
  // releasing one.
  EXPECT_EQ(cls.record.created, 0);
  EXPECT_EQ(::GetWindow(parent.m_hWnd, GW_CHILD), nullptr);
}

TEST_F(Container, MakesTheControlsWindowAndKeepsItsObject) {
  AfxEnableControlContainer();
  zytest::TestControlClass cls(kClass);
  {
    CWnd ctl;
    ASSERT_TRUE(ctl.CreateControl(kClass, "页面", WS_CHILD | WS_VISIBLE, CRect(5, 6, 105, 86), &parent, 1234));
    EXPECT_EQ(ctl.m_hWnd, cls.record.last);
    EXPECT_EQ(CWnd::FromHandlePermanent(ctl.m_hWnd), &ctl);
    EXPECT_EQ(::GetParent(ctl.m_hWnd), parent.m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(ctl.m_hWnd), 1234);
    CRect r;
    ctl.GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while CreateControl took them relative to the
    // parent: with the parent at 10,10 and no border, 15,16 comes back to 5,6.
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(5, 6, 105, 86));
    IUnknown* unk = ctl.GetControlUnknown();
    ASSERT_NE(unk, nullptr);
    IDispatch* disp = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IDispatch, (void**)&disp), S_OK);
    // Gives back the reference from QueryInterface; kept, it would hold the object alive past its
    // window and alive would not drop to 0 below.
    disp->Release();
    EXPECT_EQ(cls.record.alive, 1);
    // sized with its parent's layout, destroyed with it: the object goes with the window
    ctl.MoveWindow(0, 0, 400, 300);
    ctl.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(400, 300));
    // Saved because the wrapper's own handle is null once the window is gone.
    HWND h = ctl.m_hWnd;
    parent.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(ctl.m_hWnd, nullptr);
    EXPECT_EQ(ctl.GetControlUnknown(), nullptr);
    EXPECT_EQ(cls.record.alive, 0);
  }
  // a second object on the same class: the object goes with its CWnd too
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr));
  {
    CWnd ctl;
    ASSERT_TRUE(ctl.CreateControl(kClass, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
    // The refusal has to come before an object is made: created stays at 2 in the check below, one
    // for each successful call.
    EXPECT_FALSE(ctl.CreateControl(kClass, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 2));  // has a window
    ctl.DestroyWindow();
  }
  EXPECT_EQ(cls.record.created, 2);
  EXPECT_EQ(cls.record.alive, 0);
}

TEST_F(Container, RefusesUnknownClassesAndObjectsWithoutWindow) {
  AfxEnableControlContainer();
  zytest::TestControlClass cls(kClass);
  CWnd unknown;
  EXPECT_FALSE(unknown.CreateControl(kUnknown, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
  EXPECT_EQ(unknown.m_hWnd, nullptr);
  EXPECT_EQ(unknown.GetControlUnknown(), nullptr);
  // From here the class makes objects that have no window, so CreateControl gets as far as
  // creating one and then has to release it.
  cls.makeWindow = false;
  CWnd none;
  EXPECT_FALSE(none.CreateControl(kClass, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
  EXPECT_EQ(none.m_hWnd, nullptr);
  // One object only: the unknown class above never got as far as making one.
  EXPECT_EQ(cls.record.created, 1);
  EXPECT_EQ(cls.record.alive, 0);  // released at once
  EXPECT_EQ(::GetWindow(parent.m_hWnd, GW_CHILD), nullptr);
}

TEST_F(Container, DialogTemplateControlByClassId) {
  AfxEnableControlContainer();
  zytest::TestControlClass cls(kClass);
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 200, 120, "页面");
  t.add("{1D2C3B4A-5E6F-4071-8293-A4B5C6D7E8F9}", "", 2220, WS_CHILD | WS_VISIBLE, 10, 10, 100, 60);
  t.add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 120, 90, 50, 14);
  plat::resource_add(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCEA(543), t.bytes());
  {
    CDialog dlg(543, nullptr);
    ASSERT_TRUE(dlg.Create(543, nullptr));
    HWND ctl = ::GetDlgItem(dlg.m_hWnd, 2220);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl, cls.record.last);
    // The test made no CWnd for this control, so the wrapper found here was made with the dialog.
    CWnd* wrapper = CWnd::FromHandlePermanent(ctl);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(wrapper->GetControlUnknown(), nullptr);
    EXPECT_EQ(cls.record.alive, 1);
    dlg.DestroyWindow();
    EXPECT_EQ(cls.record.alive, 0);
  }
  // an unknown class id fails the dialog as an unknown window class does
  plat::DialogTemplate bad(WS_POPUP | DS_SETFONT, 0, 0, 0, 100, 60, "");
  bad.add("{0BADC0DE-0001-0002-0304-05060708090A}", "", 1, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50);
  plat::resource_add(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCEA(544), bad.bytes());
  CDialog refused(544, nullptr);
  EXPECT_FALSE(refused.Create(544, nullptr));
}

// A dialog that binds the template's control to its own wrapper: the wrapper gets the window
// and the control's object, which go with the dialog.
TEST_F(Container, DataExchangeBindsTheTemplateControl) {
  AfxEnableControlContainer();
  zytest::TestControlClass cls(kClass);
  plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 200, 120, "");
  t.add("{1D2C3B4A-5E6F-4071-8293-A4B5C6D7E8F9}", "", 2220, WS_CHILD | WS_VISIBLE, 10, 10, 100, 60);
  plat::resource_add(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCEA(545), t.bytes());
  // Create runs the data exchange while the dialog starts up, so browser is bound before Create
  // returns. Being a member, it lives as long as the dialog object.
  struct Bound : CDialog {
    Bound() : CDialog(545, nullptr) {}
    CWnd browser;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 2220, browser); }
  } dlg;
  ASSERT_TRUE(dlg.Create(545, nullptr));
  HWND ctl = ::GetDlgItem(dlg.m_hWnd, 2220);
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(dlg.browser.m_hWnd, ctl);
  EXPECT_EQ(CWnd::FromHandlePermanent(ctl), &dlg.browser);
  IUnknown* unk = dlg.browser.GetControlUnknown();
  ASSERT_NE(unk, nullptr);
  IDispatch* disp = nullptr;
  ASSERT_EQ(unk->QueryInterface(IID_IDispatch, (void**)&disp), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // A call through the bound wrapper has to reach the test object, which records it.
  disp->Invoke(104, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
  disp->Release();
  EXPECT_EQ(cls.record.calls.size(), 1u);
  EXPECT_EQ(cls.record.alive, 1);
  ::SetWindowTextA(ctl, "x");  // the control's own procedure still answers
  char text[8] = {};
  ::GetWindowTextA(ctl, text, sizeof text);
  EXPECT_STREQ(text, "x");
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.browser.m_hWnd, nullptr);
  EXPECT_EQ(cls.record.alive, 0);
}

}  // namespace
