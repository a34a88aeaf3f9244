// A library with an application object of its own, as a control library has.
#include <windows.h>
#include <afxwin.h>

namespace {
struct LibApp : CWinApp {
  int inits = 0;
  BOOL InitInstance() override {
    ++inits;
    return FALSE;
  }
} lib_app;
}  // namespace

extern "C" __attribute__((visibility("default"))) CWinApp* mfcapp_lib_object() { return &lib_app; }
extern "C" __attribute__((visibility("default"))) int mfcapp_lib_inits() { return lib_app.inits; }
// AfxGetApp() inside and outside the library's own module state.
extern "C" __attribute__((visibility("default"))) CWinApp* mfcapp_lib_managed_app() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp();
}
extern "C" __attribute__((visibility("default"))) CWinApp* mfcapp_lib_plain_app() { return AfxGetApp(); }
extern "C" __attribute__((visibility("default"))) HINSTANCE mfcapp_lib_instance() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetInstanceHandle();
}
