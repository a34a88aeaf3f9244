// The MFC window framework: message maps, reflection, handle maps, subclassing, the
// application's loop with PreTranslateMessage, module state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/afxwin.h"
#include "plat/userheadless.h"

namespace hl = plat::headless;

namespace {

// Drives CWnd-derived windows with sent messages and simulated input, then checks return values,
// handle maps and g_log. Handlers append a line to that log as they run, so it shows which object
// answered and in what order; it has to be cleared before a sequence is compared. CMain serves as
// parent, input target and subclasser, while CChild answers its own notifications when its parent
// reflects them.
std::vector<std::string> g_log;
// The id is assigned at run time, which is why the map uses ON_REGISTERED_MESSAGE with this
// variable and not ON_MESSAGE with a constant.
UINT g_custom = RegisterWindowMessageA("ZY_MFC_TEST_MSG");

class CChild : public CWnd {
 public:
  afx_msg void OnReflectedClick() { g_log.push_back("child reflect click"); }
  afx_msg void OnReflectedNotify(NMHDR* hdr, LRESULT* r) {
    g_log.push_back("child reflect notify " + std::to_string(hdr->code));
    *r = 5;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CChild, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
  ON_NOTIFY_REFLECT(100, OnReflectedNotify)
END_MESSAGE_MAP()

class CMain : public CWnd {
  DECLARE_DYNAMIC(CMain)
 public:
  // Set from PostNcDestroy, the last call a CWnd gets for its window. That override does not
  // delete the object, so a CMain can live on the stack and be inspected afterwards.
  bool destroyed_object = false;
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    g_log.push_back(std::string("create ") + cs->lpszName);
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnLButtonDown(UINT flags, CPoint pt) {
    g_log.push_back("down " + std::to_string(pt.x) + "," + std::to_string(pt.y) + " " + std::to_string(flags));
  }
  afx_msg void OnPaint() {
    // Constructing CPaintDC calls BeginPaint, which validates the update region; without it
    // WM_PAINT would keep coming back.
    CPaintDC dc(this);
    g_log.push_back(dc.m_hDC ? "paint with dc" : "paint");
  }
  afx_msg LRESULT OnUser(WPARAM wp, LPARAM lp) { return (LRESULT)(wp + lp); }
  afx_msg LRESULT OnCustom(WPARAM wp, LPARAM) { return (LRESULT)wp * 3; }
  afx_msg void OnCmd() { g_log.push_back("cmd 200"); }
  afx_msg void OnCmdRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
  afx_msg void OnClicked() { g_log.push_back("parent click"); }
  afx_msg void OnNotifyOther(NMHDR* hdr, LRESULT* r) {
    g_log.push_back("parent notify " + std::to_string(hdr->idFrom));
    *r = 9;
  }
  afx_msg void OnKeyDown(UINT ch, UINT, UINT) { g_log.push_back("key " + std::to_string(ch)); }
  // TRUE stops a message before it is dispatched, so Escape never reaches OnKeyDown; other
  // messages go on to the base class.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) {
      g_log.push_back("pretranslate escape");
      return TRUE;  // swallowed
    }
    return CWnd::PreTranslateMessage(m);
  }
  void PostNcDestroy() override { destroyed_object = true; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNAMIC(CMain, CWnd)
BEGIN_MESSAGE_MAP(CMain, CWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_USER + 1, OnUser)
  ON_REGISTERED_MESSAGE(g_custom, OnCustom)
  ON_COMMAND(200, OnCmd)
  ON_COMMAND_RANGE(300, 310, OnCmdRange)
  ON_BN_CLICKED(11, OnClicked)
  ON_BN_CLICKED(12, OnClicked)
  ON_NOTIFY(100, 12, OnNotifyOther)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("test") {}
};

}  // namespace

TEST(MfcWnd, MessageMapsCommandsAndReflection) {
  g_log.clear();
  CMain main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  char cls[64];
  ::GetClassNameA(main.m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, AFX_WNDCLASS_NAME);
  EXPECT_EQ(CWnd::FromHandlePermanent(main.m_hWnd), &main);
  EXPECT_TRUE(main.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(main.IsKindOf(RUNTIME_CLASS(CMain)));
  EXPECT_EQ(main.SendMessage(WM_USER + 1, 2, 3), 5);
  EXPECT_EQ(main.SendMessage(g_custom, 7, 0), 21);
  EXPECT_EQ(main.SendMessage(WM_USER + 2, 0, 0), 0);  // no entry: DefWindowProc

  CChild reflecting;
  ASSERT_TRUE(reflecting.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 20, 20), &main, 11));
  // No CWnd is attached to this control, unlike the one with id 11, so there is no object to
  // reflect its notifications to and the parent handles them.
  HWND plain = ::CreateWindowExA(0, AFX_WNDCLASS_NAME, "", WS_CHILD, 30, 0, 20, 20, main.m_hWnd, (HMENU)12, nullptr,
                                 nullptr);
  ASSERT_TRUE(plain);
  // a control's notification is reflected to the control when it handles it
  main.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), (LPARAM)reflecting.m_hWnd);
  // CMain's map has a BN_CLICKED entry for id 11 as well, yet "parent click" is logged only for
  // 12: a notification that the control handles itself goes no further.
  main.SendMessage(WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), (LPARAM)plain);
  main.SendMessage(WM_COMMAND, MAKEWPARAM(200, 0), 0);
  main.SendMessage(WM_COMMAND, MAKEWPARAM(305, 0), 0);
  main.SendMessage(WM_COMMAND, MAKEWPARAM(311, 0), 0);  // out of the range
  // The fields are sender, id and code. The 5 that comes back is what CChild wrote through the
  // result pointer; the 9 further down is CMain's.
  NMHDR n1{reflecting.m_hWnd, 11, 100};
  EXPECT_EQ(main.SendMessage(WM_NOTIFY, 11, (LPARAM)&n1), 5);
  NMHDR n2{plain, 12, 100};
  EXPECT_EQ(main.SendMessage(WM_NOTIFY, 12, (LPARAM)&n2), 9);
  // No paint entry is expected although the window is visible, since sent messages bypass the
  // queue and nothing in this test pumps it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"create main", "child reflect click", "parent click", "cmd 200",
                                             "range 305", "child reflect notify 100", "parent notify 12"}));
  CWnd* none = CWnd::FromHandle(nullptr);
  EXPECT_EQ(none, nullptr);
  // a window without a CWnd gets a temporary wrapper
  CWnd* tmp = CWnd::FromHandle(plain);
  ASSERT_TRUE(tmp);
  EXPECT_EQ(tmp->m_hWnd, plain);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  // Deletes the temporary wrapper, so tmp must not be used after this; the window behind it stays.
  AfxDeleteTempMaps();
  // Copied first because destruction resets main.m_hWnd to null.
  HWND h = main.m_hWnd;
  EXPECT_TRUE(main.DestroyWindow());
  EXPECT_TRUE(main.destroyed_object);
  EXPECT_EQ(main.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(reflecting.m_hWnd, nullptr);  // children went too
}

TEST(MfcWnd, AppLoopSeesInputThroughPreTranslateMessage) {
  g_log.clear();
  CTestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  CMain main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "app main", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  app.m_pMainWnd = &main;
  EXPECT_EQ(AfxGetMainWnd(), &main);
  main.SetFocus();
  hl::pump();
  // Creation, focus and the first paint have been logged by now; clearing again leaves only the
  // input below to compare.
  g_log.clear();
  // The popup has its corner at (100, 100) and no border, so the click lands at client point (10,
  // 20). The trailing 1 in the log is MK_LBUTTON.
  hl::click(110, 120);
  hl::press(VK_ESCAPE);
  hl::press('A');
  hl::pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"down 10,20 1", "pretranslate escape", "key 65"}));
  // WM_QUIT ends Run with its code
  ::PostQuitMessage(4);
  // The quit message is already queued, so Run returns at once instead of waiting for input.
  EXPECT_EQ(app.Run(), 4);
  main.DestroyWindow();
}

TEST(MfcWnd, SubclassExistingWindowKeepsItsProcedure) {
  g_log.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 1) return 1000;  // the original procedure answers this one
    if (m == WM_USER + 3) return 77;
    return DefWindowProcA(h, m, wp, lp);
  };
  wc.lpszClassName = "MfcPlain";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND h = CreateWindowExA(0, "MfcPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CMain sub;
  ASSERT_TRUE(sub.SubclassWindow(h));
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC), AfxGetAfxWndProc());
  // OnUser adds the parameters, 1 + 1 = 2. The 1000 of the old procedure shows up again only after
  // UnsubclassWindow.
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 1, 1), 2);   // the map first
  // CMain's map has no entry for this message, so it falls through to the procedure the window had
  // before.
  EXPECT_EQ(SendMessageA(h, WM_USER + 3, 0, 0), 77);  // then the old procedure
  EXPECT_FALSE(sub.SubclassWindow(h));                // already attached
  EXPECT_EQ(sub.UnsubclassWindow(), h);
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 1, 1), 1000);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  // sub is detached by now, so the window has to be destroyed through its raw handle.
  DestroyWindow(h);
}

TEST(MfcWnd, ModuleStateAndWindowClasses) {
  HINSTANCE before = AfxGetResourceHandle();
  AFX_MODULE_STATE other;
  other.m_hCurrentResourceHandle = (HINSTANCE)(uintptr_t)0x400;
  {
    // Makes other the current module state until the block closes, which is why the braces matter:
    // the check after them expects the earlier handle again. The made-up handle values are only
    // compared.
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetResourceHandle(), (HINSTANCE)(uintptr_t)0x400);
    AfxSetResourceHandle((HINSTANCE)(uintptr_t)0x800);
    EXPECT_EQ(other.m_hCurrentResourceHandle, (HINSTANCE)(uintptr_t)0x800);
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
  LPCTSTR a = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  LPCTSTR b = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  LPCTSTR c = AfxRegisterWndClass(0);
  ASSERT_TRUE(a && c);
  // Equal style and cursor must give the same class name, while a different style gives another
  // one.
  EXPECT_STREQ(a, b);
  EXPECT_STRNE(a, c);
  WNDCLASSA wc;
  ASSERT_TRUE(GetClassInfoA(nullptr, a, &wc));
  EXPECT_EQ(wc.style, (UINT)CS_DBLCLKS);
  // a window of such a class created through CWnd is subclassed to the framework
  CMain w;
  ASSERT_TRUE(w.CreateEx(0, a, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(w.SendMessage(WM_USER + 1, 1, 2), 3);
  w.DestroyWindow();
}
