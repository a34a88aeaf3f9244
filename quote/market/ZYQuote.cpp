#include "ZYQuote.h"

#include <plat/afxwin.h>
#include <scribex.h>

#include <atomic>

#include "QuoteComm.h"

UINT rsp_data = 0;
UINT req_data = 0;
UINT init_market = 0;
UINT update_custom_market_list = 0;
UINT update_stock = 0;
UINT hide_info_box = 0;
UINT comm_rsp_data = 0;

UINT CQuoteComm::sm_uMsgQuoteComm = RegisterWindowMessageA("CQuoteComm::sm_uMsgQuoteComm");

namespace {
bool g_started = false;
HINSTANCE g_hInstance = nullptr;
CQuoteComm* g_comm = nullptr;
std::atomic<bool> g_testMode{false};

void RegisterMessages() {
  struct {
    UINT* id;
    const char* name;
  } const table[] = {
      {&rsp_data, "global_msg::rsp_data"},
      {&req_data, "global_msg::req_data"},
      {&init_market, "global_msg::init_market"},
      {&update_custom_market_list, "global_msg::update_custom_market_list"},
      {&update_stock, "global_msg::update_stock"},
      {&hide_info_box, "global_msg::hide_info_box"},
      {&comm_rsp_data, "global_msg::comm_rsp_data"},
  };
  for (auto& m : table) *m.id = RegisterWindowMessageA(m.name);
}
}  // namespace

// The module's application object; made when the library loads, it stays the library's.
class CZYQuoteApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    return TRUE;
  }
};

static CZYQuoteApp theApp;

int InitZYQuoteDll() {
  if (g_started) return 1;
  if (!g_hInstance) {
    HMODULE h = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)(const void*)&InitZYQuoteDll, &h))
      g_hInstance = h;
  }
  if (!g_comm) g_comm = new CQuoteComm();
  RegisterMessages();
  g_started = true;
  SXL_LOG("sys", 3, "行情模块初始化完成");
  return 1;
}

void ReleaseZYQuoteDll() {
  if (!g_started) return;
  if (g_comm) {
    g_comm->Clear();
    delete g_comm;
    g_comm = nullptr;
  }
  g_started = false;
}

HINSTANCE GetZYQuoteDllHandle() { return g_hInstance; }
CQuoteComm* GetQuoteComm() { return g_comm; }
int IsTestMode() { return g_testMode ? 1 : 0; }
void SetTestMode() { g_testMode = true; }
void DebugQuoteMemTrack() {}

CString FormatKLineTitle(int period, int customUnit, int customCount) {
  static const char* const names[] = {"1分钟", "5分钟", "15分钟", "30分钟", "60分钟", "180分钟", "日线", "周线", "月线"};
  CString s;
  if (period >= 0 && period <= 8)
    s = names[period];
  else if (period == 9 && customUnit == 1)
    s.Format("%d日", customCount);
  else if (period == 9 && customUnit == 0)
    s.Format("%d分", customCount);
  return s;
}
