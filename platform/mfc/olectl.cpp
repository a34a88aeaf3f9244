// The control container: CWnd::CreateControl, GetControlUnknown, and the dialog templates'
// controls given by class id.
#include <map>
#include <mutex>

#include "plat/afxdisp_ole.h"
#include "plat/afxwin.h"
#include "plat/olecontrol.h"
#include "plat/textconv.h"
#include "plat/winuser_dlg.h"

namespace {
// The control object of each hosting CWnd, one reference held. Guarded by controls_mutex().
std::mutex& controls_mutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<const CWnd*, IUnknown*>& controls() {
  static auto* m = new std::map<const CWnd*, IUnknown*>;
  return *m;
}

// The framework object of a template's control: it goes with its window.
class DialogControl : public CWnd {
 protected:
  void PostNcDestroy() override { delete this; }
};

HWND make_dialog_control(const char* clsid_text, HWND dlg, const RECT& rect, UINT id, DWORD style, const char* text) {
  CLSID clsid{};
  std::u16string wide = plat::gbk_to_utf16(clsid_text ? clsid_text : "");
  if (FAILED(CLSIDFromString((LPCOLESTR)wide.c_str(), &clsid))) return nullptr;
  auto* ctl = new DialogControl;
  if (!ctl->CreateControl(clsid, text, style, rect, CWnd::FromHandle(dlg), id)) {
    delete ctl;
    return nullptr;
  }
  return ctl->m_hWnd;
}

const bool g_factory_installed = [] {
  plat::set_dialog_control_factory(&make_dialog_control);
  return true;
}();
}  // namespace

// Hands a template's control over to the framework object a dialog binds to it (DDX_Control):
// the template's own wrapper lets go of the window, which the new one subclasses with the
// control's object. FALSE when the window is not a template's control or cannot be taken.
BOOL afx_take_dialog_control(HWND h, CWnd& to) {
  auto* from = dynamic_cast<DialogControl*>(CWnd::FromHandlePermanent(h));
  if (!from || to.m_hWnd) return FALSE;
  IUnknown* unk = nullptr;
  {
    std::lock_guard<std::mutex> lk(controls_mutex());
    auto it = controls().find(from);
    if (it != controls().end()) unk = it->second, controls().erase(it);
  }
  from->UnsubclassWindow();
  delete from;
  if (!to.SubclassWindow(h)) {
    if (unk) unk->Release();
    return FALSE;
  }
  if (unk) {
    std::lock_guard<std::mutex> lk(controls_mutex());
    controls()[&to] = unk;
  }
  return TRUE;
}

// Lets go of the control object of a window that is gone (or of an object going away).
void afx_release_control(const CWnd* wnd) {
  IUnknown* unk = nullptr;
  {
    std::lock_guard<std::mutex> lk(controls_mutex());
    auto it = controls().find(wnd);
    if (it == controls().end()) return;
    unk = it->second;
    controls().erase(it);
  }
  unk->Release();
}

BOOL CWnd::CreateControl(const CLSID& clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID) {
  if (!AfxOleControlContainerEnabled() || m_hWnd) return FALSE;
  IUnknown* unk = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&unk)) || !unk)
    return FALSE;
  IPlatControlWindow* site = nullptr;
  HWND h = nullptr;
  if (SUCCEEDED(unk->QueryInterface(IID_IPlatControlWindow, (void**)&site)) && site) {
    h = site->CreateControlWindow(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, rect, nID, dwStyle,
                                  lpszWindowName ? lpszWindowName : "");
    site->Release();
  }
  if (!h || !::IsWindow(h) || !SubclassWindow(h)) {
    if (h && ::IsWindow(h)) ::DestroyWindow(h);
    unk->Release();
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(controls_mutex());
  controls()[this] = unk;
  return TRUE;
}

IUnknown* CWnd::GetControlUnknown() {
  std::lock_guard<std::mutex> lk(controls_mutex());
  auto it = controls().find(this);
  return it == controls().end() ? nullptr : it->second;
}
