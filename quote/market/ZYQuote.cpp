#include "ZYQuote.h"

#include <plat/afxwin.h>
#include <scribex.h>

#include <atomic>
#include <cstring>
#include <strings.h>
#include <string>

#include "MarketData.h"
#include "QuoteCfgMgr.h"
#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "QuoteTestDlg.h"
#include "ViewSetting.h"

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
  SXL_LOG("sys", 3, "读取本地市场文件");
  GetMarketData()->LoadMarketFiles();
  SXL_LOG("sys", 3, "读取行情配置");
  if (!GetQuoteCfgMgr()->Init()) {
    SXL_LOG("sys", 1, "读取行情配置失败");
    return 0;
  }
  GetViewSettingMgr()->Load();
  g_started = true;
  SXL_LOG("sys", 3, "行情模块初始化完成");
  return 1;
}

void ReleaseZYQuoteDll() {
  if (!g_started) return;
  GetQuoteCfgMgr()->Save();
  GetViewSettingMgr()->Save();
  GetMarketData()->Clear();
  GetQuoteCfgMgr()->Release();
  GetQuoteDataMgr()->Clear();
  GetViewSettingMgr()->Release();
  if (g_comm) {
    g_comm->Clear();
    delete g_comm;
    g_comm = nullptr;
  }
  ReleaseTestDlg();
  g_started = false;
}

HINSTANCE GetZYQuoteDllHandle() { return g_hInstance; }
CQuoteComm* GetQuoteComm() { return g_comm; }
int IsTestMode() { return g_testMode ? 1 : 0; }
void SetTestMode() { g_testMode = true; }
void DebugQuoteMemTrack() {}

int GetMarketInfo(st_stock_market_info* info) {
  if (!info || info->strCode.IsEmpty()) return 0;
  std::string code = info->strCode.GetString();
  CQuoteCfgMgr::MarketList& list = GetQuoteCfgMgr()->GetMarketList();
  for (int i = 0; i < list.GetCount(); ++i) {
    market_cfg_info* m = list.GetAt(i);
    if (m->GetMarketId() == -1 || !m->FindStock(code)) continue;
    info->nMarket = m->GetMarketId();
    return 1;
  }
  return 0;
}

int StockCheck(char* code, unsigned int* market) {
  if (!code || !*code) return 0;
  std::string text(code);
  CQuoteCfgMgr::ExtenList& list = GetQuoteCfgMgr()->GetStockExtenList();
  for (int i = 0; i < list.GetCount(); ++i) {
    quote_stock_exten_cfg_info* cfg = list.GetAt(i);
    for (auto& kv : cfg->GetItems()) {
      const quote_stock_exten_item_info* item = kv.second.get();
      // codes compare ignoring case: the trading side writes "Au(T+D)" for the shown "AU(T+D)"
      if (strcasecmp(item->GetShowCode().c_str(), text.c_str()) != 0 || item->code.size() > 19) continue;
      if (market) *market = (unsigned int)cfg->get_id();
      memcpy(code, item->code.c_str(), item->code.size() + 1);
      return 1;
    }
  }
  return 0;
}

int GetMarketInfoEx(st_stock_market_info* info) {
  if (!info || info->strCode.IsEmpty()) return 0;
  char code[20] = {};
  strncpy(code, info->strCode.GetString(), sizeof code - 1);
  unsigned int market = 0;
  if (!StockCheck(code, &market)) return 0;
  info->strCode = code;
  info->nMarket = (int)market;
  return GetMarketInfo(info);
}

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
