// The web-browser control as the layer's control container makes it: found by its class id
// through the class table, a view window over the asked rectangle and id, Navigate by
// dispatch id 104, the window's life with its parent.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxdisp_ole.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <filesystem>
#include <fstream>

#include "support.h"
#include "temp_dir.h"
#include "webvane_impl.h"

namespace fs = std::filesystem;

namespace {

const CLSID kWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

class BrowserControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    AfxEnableControlContainer();
    dir_ = zytest::make_temp_dir("webvane_ctl");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 640, 480, nullptr, nullptr));
  }
  void TearDown() override {
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    zytest::remove_temp_dir(dir_);
    CoUninitialize();
  }
  std::string page(const std::string& name, const std::string& bytes) {
    std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
    return outside_test::win((dir_ / name).string());
  }
  // Navigate as the wrappers call it: the address and four empty optional arguments.
  static HRESULT Navigate(IDispatch* disp, const VARIANT& url) {
    VARIANT empty[4], args[5];
    for (int i = 0; i < 4; ++i) {
      VariantInit(&empty[i]);
      args[i].vt = VT_VARIANT | VT_BYREF;
      args[i].pvarVal = &empty[i];
    }
    args[4] = url;
    DISPPARAMS params{args, nullptr, 5, 0};
    return disp->Invoke(104, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  static VARIANT Text(const char* gbk) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = plat::bstr_from_gbk(gbk);
    return v;
  }
  fs::path dir_;
  CWnd parent;
};

TEST_F(BrowserControl, MadeByClassIdAndNavigatedThroughDispatch104) {
  CWnd ctl;
  ASSERT_TRUE(ctl.CreateControl(kWebBrowser, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 410, 320), &parent, 2220));
  char cls[32] = {};
  ::GetClassNameA(ctl.m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "WebvaneView");
  EXPECT_EQ(::GetParent(ctl.m_hWnd), parent.m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(ctl.m_hWnd), 2220);
  CRect r;
  ctl.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(10, 20, 410, 320));
  EXPECT_EQ(webvane::view_address(ctl.m_hWnd), "about:blank");

  IDispatch* disp = nullptr;
  ASSERT_EQ(ctl.GetControlUnknown()->QueryInterface(IID_IDispatch, (void**)&disp), S_OK);
  LPOLESTR name = (LPOLESTR)u"Navigate";
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 104);

  const std::string url = page("bulletin.html", "<meta charset=gbk><title>公告</title><p>关于调整保证金比例的通知</p>");
  VARIANT v = Text(url.c_str());
  EXPECT_EQ(Navigate(disp, v), S_OK);
  VariantClear(&v);
  EXPECT_EQ(webvane::view_address(ctl.m_hWnd), url);
  EXPECT_EQ(webvane::view_text(ctl.m_hWnd), "关于调整保证金比例的通知\n");

  // the address by reference also does; other arguments are refused and change nothing
  BSTR b = plat::bstr_from_gbk("about:blank");
  VARIANT byref;
  VariantInit(&byref);
  byref.vt = VT_BSTR | VT_BYREF;
  byref.byref = &b;
  EXPECT_EQ(Navigate(disp, byref), S_OK);
  EXPECT_EQ(webvane::view_address(ctl.m_hWnd), "about:blank");
  SysFreeString(b);
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 7;
  EXPECT_EQ(Navigate(disp, number), DISP_E_TYPEMISMATCH);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(disp->Invoke(104, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(disp->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(webvane::view_address(ctl.m_hWnd), "about:blank");

  // sized with its site, gone with its parent; the object outlives the window harmlessly
  ctl.MoveWindow(0, 0, 640, 480);
  ctl.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(640, 480));
  HWND h = ctl.m_hWnd;
  parent.DestroyWindow();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(ctl.GetControlUnknown(), nullptr);
  v = Text(url.c_str());
  EXPECT_EQ(Navigate(disp, v), S_OK);
  VariantClear(&v);
  disp->Release();
}

TEST_F(BrowserControl, ClassTableHasTheClass) {
  IUnknown* unk = nullptr;
  ASSERT_EQ(CoCreateInstance(kWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&unk), S_OK);
  IDispatch* disp = nullptr;
  EXPECT_EQ(unk->QueryInterface(IID_IDispatch, (void**)&disp), S_OK);
  VARIANT v = Text("about:blank");
  EXPECT_EQ(Navigate(disp, v), S_OK);  // no window yet: nothing to show it in
  VariantClear(&v);
  disp->Release();
  unk->Release();
  CLSID byName{};
  EXPECT_EQ(CLSIDFromProgID((LPCOLESTR)u"Shell.Explorer.2", &byName), S_OK);
  EXPECT_TRUE(byName == kWebBrowser);
}

}  // namespace
