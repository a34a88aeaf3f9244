// An export whose spreadsheet refuses a call half-way: a class factory registered for the
// CLSID of "Excel.Application" hands out the stand-in's objects behind a wrapper that fails
// the first NumberFormat write with a description.
#include <gtest/gtest.h>
#include <plat/afxcmn_listview.h>
#include <plat/afxwin.h>
#include <plat/paths.h>
#include <plat/userheadless.h>

#include <atomic>

#include "ExcelAutomation.h"
#include "ListBase.h"
#include "export_fixture.h"
#include "query_fixture.h"

namespace {

// Forwards every call; a returned object is wrapped again. The first NumberFormat write fails.
class FailingDispatch : public IDispatch {
 public:
  // Takes over the caller's reference to inner, without an AddRef, and gives it back in the last
  // Release. The failure counter is shared by all wrappers of one export and must outlive them.
  FailingDispatch(IDispatch* inner, std::atomic<int>* failures) : m_inner(inner), m_failures(failures) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    // Other interfaces are refused instead of passed to the inner object, since a pointer from
    // there would bypass the wrapper and its failure.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // Kept in a local, because after the delete the member can no longer be read.
    const ULONG n = --m_refs;
    if (n == 0) {
      m_inner->Release();
      delete this;
    }
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* count) override { return m_inner->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override { return m_inner->GetTypeInfo(index, lcid, out); }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return m_inner->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* arg_err) override {
    // The counter is the last condition, so it moves on NumberFormat writes alone. The first sees
    // 0 and fails; later ones are forwarded but still counted.
    if (id == xl_dispid::NumberFormat && (flags & DISPATCH_PROPERTYPUT) && m_failures->fetch_add(1) == 0) {
      if (excep) {
        *excep = EXCEPINFO{};
        // The caller owns the string and has to free it. DISP_E_EXCEPTION is what tells it to look
        // into this structure for the description.
        excep->bstrDescription = SysAllocString(u"单元格格式写入失败");
        excep->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    }
    const HRESULT hr = m_inner->Invoke(id, iid, lcid, flags, params, result, excep, arg_err);
    // Cells, fonts and sheets are reached through returned objects, so these must be wrapped too
    // or the write would miss the check. The reference held by the result moves into the wrapper,
    // and the count stays right.
    if (SUCCEEDED(hr) && result && result->vt == VT_DISPATCH && result->pdispVal)
      result->pdispVal = new FailingDispatch(result->pdispVal, m_failures);
    return hr;
  }

 private:
  IDispatch* m_inner;
  std::atomic<int>* m_failures;
  std::atomic<ULONG> m_refs{1};
};

class Factory : public IClassFactory {
 public:
  Factory(IClassFactory* inner, std::atomic<int>* failures) : m_inner(inner), m_failures(failures) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }  // lives on the test's stack
  // Asks the inner factory for IDispatch whatever the caller wants, as that is what the wrapper
  // forwards. The wrapper starts with one reference, QueryInterface makes it two and Release
  // leaves the caller's one; if the query fails, the same Release frees everything.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    IDispatch* app = nullptr;
    const HRESULT hr = m_inner->CreateInstance(outer, IID_IDispatch, reinterpret_cast<void**>(&app));
    if (FAILED(hr)) return hr;
    FailingDispatch* wrapped = new FailingDispatch(app, m_failures);
    const HRESULT q = wrapped->QueryInterface(iid, out);
    wrapped->Release();
    return q;
  }
  HRESULT LockServer(BOOL lock) override { return m_inner->LockServer(lock); }

 private:
  IClassFactory* m_inner;
  std::atomic<int>* m_failures;
  std::atomic<ULONG> m_refs{1};
};

class ExportedList : public CListBase {
 public:
  void LayoutControls(int, int) override {}
};

class ExportFailure : public zyquery::QueryFolder {};

TEST_F(ExportFailure, ADispatchErrorHalfWayIsShownAndNothingIsWritten) {
  zyexport::ClearDocs();
  WriteDefs({});
  // Describes the one column that the list below gets, and must be written before
  // LoadColumnFormats reads the definition of that list name.
  WriteColumnFile("Failing", "AllColumnIDs=cust_id∧\r\nAllColumnNames=客户∧\r\nUserColumnIndexs=0∧\r\n");
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, "Static", "导出", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 1100));
  list.InsertColumn(0, "客户", LVCFMT_LEFT, 80);
  list.InsertItem(0, "0100000001");
  ExportedList base;
  base.SetListName("Failing");
  ASSERT_EQ(base.LoadColumnFormats(), 0);

  HMODULE lib = LoadLibraryA("XlsAuto.dll");  // the program's folder, else beside the layer
  if (!lib) lib = LoadLibraryA((plat::to_windows_path(ZY_DIST_DIR) + "\\XlsAuto.dll").c_str());
  ASSERT_NE(lib, nullptr);
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
  // The inner factory is taken straight from the library, not through COM, where the class id is
  // about to lead to the wrapping factory.
  auto get = reinterpret_cast<GetClassObject>(GetProcAddress(lib, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
  IClassFactory* inner = nullptr;
  ASSERT_EQ(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&inner)), S_OK);
  std::atomic<int> failures{0};
  Factory factory(inner, &failures);
  DWORD cookie = 0;
  // From here on, creating this class in the process goes through the wrapper. The factory lives
  // on the stack, so it has to be revoked before the test returns.
  ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

  std::vector<std::string> texts;
  HWND owner = nullptr;
  {
    zytrade::BoxAnswerer answer([&](HWND box) {
      texts.push_back(zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF)));
      // Read while the box is open; the handle is no use for this once Return has closed it.
      owner = GetWindow(box, GW_OWNER);
      plat::headless::press(VK_RETURN);
      return true;
    });
    base.ExportToExcel(&list);
  }
  // Revoked before inner is released, because the registered factory still calls it.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  inner->Release();
  // Exactly one write was tried, so the export stopped at the error instead of going on with
  // further formats.
  EXPECT_EQ(failures.load(), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"单元格格式写入失败"}));
  EXPECT_EQ(owner, host.m_hWnd);
  EXPECT_TRUE(zyexport::Books().empty());  // released while invisible
  // the next export, through the stand-in itself, writes its book
  base.ExportToExcel(&list);
  EXPECT_EQ(zyexport::Books().size(), 1u);
  host.DestroyWindow();
  plat::headless::pump();
}

}  // namespace
