// BSTR, VARIANT conversions, GUID texts and the class table's registration.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <string>

namespace {

TEST(Bstr, LengthsAndEmptyStrings) {
  BSTR b = SysAllocString(u"黄金");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 2u);
  EXPECT_EQ(SysStringByteLen(b), 4u);
  EXPECT_EQ(b[2], 0);
  SysFreeString(b);
  BSTR e = SysAllocString(u"");
  ASSERT_NE(e, nullptr);  // a BSTR of length 0 is a real string
  EXPECT_EQ(SysStringLen(e), 0u);
  SysFreeString(e);
  EXPECT_EQ(SysStringLen(nullptr), 0u);  // null counts as empty
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  BSTR z = SysAllocStringLen(u"a\0b", 3);  // embedded zero kept
  EXPECT_EQ(SysStringLen(z), 3u);
  EXPECT_TRUE(SysReAllocString(&z, u"xyz1"));
  EXPECT_EQ(SysStringLen(z), 4u);
  SysFreeString(z);
  BSTR g = plat::bstr_from_gbk("名称");
  EXPECT_EQ(std::u16string(g, SysStringLen(g)), u"名称");
  EXPECT_EQ(plat::gbk_from_bstr(g), "名称");
  SysFreeString(g);
}

VARIANT from_text(const char16_t* s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}

TEST(Variant, ChangeTypeTable) {
  struct Case {
    VARIANT in;
    VARTYPE to;
    HRESULT hr;
    double number;        // for numeric results
    const char16_t* text;  // for VT_BSTR results
  };
  VARIANT i4, r8, b, empty, disp;
  VariantInit(&i4), VariantInit(&r8), VariantInit(&b), VariantInit(&empty), VariantInit(&disp);
  i4.vt = VT_I4, i4.lVal = -42;
  r8.vt = VT_R8, r8.dblVal = 2.5;
  b.vt = VT_BOOL, b.boolVal = VARIANT_TRUE;
  disp.vt = VT_DISPATCH;
  Case cases[] = {
      {i4, VT_BSTR, S_OK, 0, u"-42"},
      {r8, VT_BSTR, S_OK, 0, u"2.5"},
      {r8, VT_I4, S_OK, 2, nullptr},  // banker's rounding
      {b, VT_I4, S_OK, -1, nullptr},
      {b, VT_BSTR, S_OK, 0, u"-1"},
      {empty, VT_I4, S_OK, 0, nullptr},
      {empty, VT_BSTR, S_OK, 0, u""},
      {from_text(u" 12.75 "), VT_R8, S_OK, 12.75, nullptr},
      {from_text(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {from_text(u""), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {from_text(u"3000000000"), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
      {from_text(u"70000"), VT_I2, DISP_E_OVERFLOW, 0, nullptr},
      {from_text(u"true"), VT_BOOL, S_OK, -1, nullptr},
      {disp, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
  };
  int k = 0;
  for (auto& c : cases) {
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, &c.in, 0, c.to), c.hr) << "case " << k;
    if (c.hr == S_OK) {
      EXPECT_EQ(out.vt, c.to) << "case " << k;
      if (c.text) { EXPECT_EQ(std::u16string(out.bstrVal, SysStringLen(out.bstrVal)), c.text) << "case " << k; }
      else if (c.to == VT_I4) { EXPECT_EQ(out.lVal, (LONG)c.number) << "case " << k; }
      else if (c.to == VT_R8) { EXPECT_EQ(out.dblVal, c.number) << "case " << k; }
      else if (c.to == VT_BOOL) { EXPECT_EQ(out.boolVal, (VARIANT_BOOL)c.number) << "case " << k; }
    } else {
      EXPECT_EQ(out.vt, VT_EMPTY) << "case " << k;  // the destination stays untouched
    }
    VariantClear(&out);
    if (c.in.vt == VT_BSTR) VariantClear(&c.in);
    ++k;
  }
  // in place
  VARIANT v = from_text(u"7");
  EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 7);
}

TEST(Guid, TextRoundTripAndBadTexts) {
  CLSID c;
  ASSERT_EQ(CLSIDFromString(u"{8856F961-340A-11D0-A96B-00C04FD705A2}", &c), S_OK);
  EXPECT_EQ(c.Data1, 0x8856F961u);
  EXPECT_EQ(c.Data4[7], 0xA2);
  OLECHAR text[39];
  EXPECT_EQ(StringFromGUID2(c, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{8856F961-340A-11D0-A96B-00C04FD705A2}");
  EXPECT_EQ(StringFromGUID2(c, text, 38), 0);
  for (const char16_t* bad : {u"8856F961-340A-11D0-A96B-00C04FD705A2", u"{8856F961-340A-11D0-A96B-00C04FD705AZ}", u"{}"})
    EXPECT_EQ(CLSIDFromString(bad, &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"excel.application", &c), S_OK);  // ProgIDs ignore case
  EXPECT_EQ(c.Data1, 0x00024500u);
}

// A class registered at run time, as the embedded-browser stand-in registers its own.
struct Obj : IUnknown {
  ULONG refs = 1;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IID_IUnknown) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};
struct Factory : IClassFactory {
  Obj obj;
  ULONG refs = 1;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    return outer ? CLASS_E_NOAGGREGATION : obj.QueryInterface(iid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

TEST(ClassTable, RegisterCreateRevoke) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  const CLSID clsid = {0xAABBCCDD, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  Factory f;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(clsid, &f, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(f.refs, 2u);
  IUnknown* u = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&u), S_OK);
  EXPECT_EQ(u, &f.obj);
  u->Release();
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&u), E_NOINTERFACE);
  EXPECT_EQ(u, nullptr);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, (void**)&u), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(f.refs, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&u), REGDB_E_CLASSNOTREG);
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
