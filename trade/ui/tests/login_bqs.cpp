// The device-fingerprint page host: its external object as a page's script calls it (names,
// the token, the result), the wait that nothing arms, the page it navigates to, and its life
// with the login window. The browser control is a test class of the browser's class id.
#include <plat/afxdisp_ole.h>

#include <cctype>
#include <ctime>

#include "BqsDlg.h"
#include "SystemInfo.h"
#include "login_fixture.h"
#include "test_control.h"

namespace zytrade {
namespace {

class PageHost : public LoginFolder {
 protected:
  void SetUp() override {
    LoginFolder::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    AfxEnableControlContainer();  // the module's InitInstance does it in the program
    Configure("ShowOffLine=0\r\n");
  }
  void TearDown() override {
    CoUninitialize();
    LoginFolder::TearDown();
  }
  // A plain window that counts the page host's result messages.
  struct Notified {
    HWND wnd = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ~Notified() { DestroyWindow(wnd); }
    std::vector<int> Results() {
      std::vector<int> codes;
      MSG m;
      while (PeekMessageA(&m, wnd, CBqsDlg::WM_BQS_RESULT, CBqsDlg::WM_BQS_RESULT, PM_REMOVE))
        codes.push_back(static_cast<int>(m.wParam));
      return codes;
    }
  };
};

HRESULT IdOf(IDispatch& d, std::vector<std::u16string> names, DISPID* id) {
  std::vector<LPOLESTR> p;
  for (auto& n : names) p.push_back(reinterpret_cast<LPOLESTR>(n.data()));
  return d.GetIDsOfNames(IID_NULL, p.data(), static_cast<UINT>(p.size()), 0, id);
}

HRESULT Call(IDispatch& d, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr) {
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  return d.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

std::string Token(IDispatch& d) {
  VARIANT r;
  VariantInit(&r);
  EXPECT_EQ(Call(d, CBqsDlg::DISPID_GETTOKEN, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  std::string t = r.vt == VT_BSTR ? plat::gbk_from_bstr(r.bstrVal) : "";
  VariantClear(&r);
  return t;
}

TEST_F(PageHost, TheExternalObject) {
  CBqsDlg host;
  IDispatch& d = host;
  DISPID id = 0;
  struct Case {
    std::vector<std::u16string> names;
    HRESULT hr;
    DISPID id;
  } cases[] = {
      {{u"GetToken"}, S_OK, 1},      {{u"LoginBQSRet"}, S_OK, 2},         {{u"gettoken"}, E_NOTIMPL, 0},
      {{u"GetTokens"}, E_NOTIMPL, 0}, {{u"GetToken", u"LoginBQSRet"}, E_NOTIMPL, 0}, {{}, E_NOTIMPL, 0},
  };
  for (const Case& c : cases) {
    id = 0;
    EXPECT_EQ(IdOf(d, c.names, &id), c.hr) << c.names.size();
    EXPECT_EQ(id, c.id);
  }
  void* out = nullptr;
  EXPECT_EQ(d.QueryInterface(IID_IDispatch, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(&host));
  EXPECT_EQ(d.QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(d.QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(d.AddRef(), 1u);
  EXPECT_EQ(d.Release(), 1u);
  UINT count = 7;
  EXPECT_EQ(d.GetTypeInfoCount(&count), E_NOTIMPL);

  // the token: this computer's 16 hexadecimal digits, "82", the seconds since 1970
  const long long before = static_cast<long long>(time(nullptr));
  const std::string token = Token(d);
  const long long after = static_cast<long long>(time(nullptr));
  const std::string unique = ZYNS::GetComputerUnique();
  ASSERT_EQ(unique.size(), 16u);
  for (char ch : unique) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(ch))) << unique;
  ASSERT_GT(token.size(), 18u);
  EXPECT_EQ(token.substr(0, 16), unique);
  EXPECT_EQ(token.substr(16, 2), "82");
  const std::string seconds = token.substr(18);
  for (char ch : seconds) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch))) << token;
  EXPECT_GE(std::stoll(seconds), before);
  EXPECT_LE(std::stoll(seconds), after);

  // the result: one integer only
  Notified notified;
  host.SetNotifyWnd(notified.wnd);
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = plat::bstr_from_gbk("0");
  EXPECT_EQ(Call(d, 2, {text}), E_NOTIMPL);
  VariantClear(&text);
  VARIANT code;
  VariantInit(&code);
  code.vt = VT_I4;
  code.lVal = 0;
  EXPECT_EQ(Call(d, 2, {code}), S_OK);
  EXPECT_EQ(Call(d, 2, {code, code}), E_NOTIMPL);
  EXPECT_EQ(Call(d, 2, {}), E_NOTIMPL);
  EXPECT_EQ(Call(d, 3, {}), E_NOTIMPL);
  EXPECT_TRUE(notified.Results().empty());  // no wait is armed
}

// The forwarding of a wait, armed here by a test host since nothing in the program arms one:
// the page's code once, the host's own time-out as -2, nothing after the wait ended.
TEST_F(PageHost, AnArmedWaitForwardsOnce) {
  struct Armed : CBqsDlg {
    void Arm() { m_nWaiting = 1; }
  } host;
  Notified notified;
  host.SetNotifyWnd(notified.wnd);
  host.OnBqsResult(7);
  EXPECT_TRUE(notified.Results().empty());
  host.Arm();
  host.OnBqsResult(7);
  host.OnBqsResult(0);
  EXPECT_EQ(notified.Results(), std::vector<int>{7});

  zytest::TestControlClass browser(CIEExplorer::clsid);
  ASSERT_TRUE(host.Create(CBqsDlg::IDD, nullptr));
  host.SendMessage(WM_TIMER, CBqsDlg::TIMER_WAIT, 0);
  EXPECT_TRUE(notified.Results().empty());  // timer without a wait
  host.Arm();
  host.SendMessage(WM_TIMER, CBqsDlg::TIMER_WAIT, 0);
  host.SendMessage(WM_TIMER, CBqsDlg::TIMER_WAIT, 0);
  EXPECT_EQ(notified.Results(), std::vector<int>{-2});
  host.Arm();
  host.SetNotifyWnd(reinterpret_cast<HWND>(0x7ffe));  // gone: nothing posted, no fault
  host.OnBqsResult(0);
  host.DestroyWindow();
}

// The login window makes the hidden host over its browser, which opens bqs.html of the
// resource folder; both go with the login window. Without the browser class the login
// window opens all the same.
TEST_F(PageHost, LivesWithTheLoginWindow) {
  {
    zytest::TestControlClass browser(CIEExplorer::clsid);
    CLoginDlg dlg(nullptr);
    ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
    CBqsDlg& host = dlg.GetBqsDlg();
    ASSERT_TRUE(::IsWindow(host.m_hWnd));
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_EQ(::GetParent(host.m_hWnd), nullptr);
    EXPECT_EQ(host.GetBrowser().m_hWnd, ::GetDlgItem(host.m_hWnd, CBqsDlg::IDC_BROWSER));
    ASSERT_EQ(browser.record.calls.size(), 1u);
    EXPECT_EQ(browser.record.calls[0].id, CIEExplorer::em_dispid_navigate);
    EXPECT_EQ(browser.record.calls[0].text, ZYNS::ui_setting_mgr.GetResPath() + "bqs.html");
    char caption[32] = {};
    ::GetWindowTextA(host.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Dialog");
    HWND h = host.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(browser.record.alive, 0);
  }
  // the class table names the browser's library: the class is taken out here
  zytest::TableClassRemoved unregistered("Shell.Explorer.2", CIEExplorer::clsid, "Webvane.dll");
  ASSERT_TRUE(unregistered.removed());
  CLoginDlg plain(nullptr);
  ASSERT_TRUE(plain.Create(CLoginDlg::IDD, nullptr));
  EXPECT_EQ(plain.GetBqsDlg().m_hWnd, nullptr);
  plain.DestroyWindow();
}

}  // namespace
}  // namespace zytrade
