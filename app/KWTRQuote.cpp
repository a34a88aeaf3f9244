// The main dialog's quote connection: the login job at start-up, the server switch, the reconnect
// rotation, the restart after a break and the data relays. One lock serialises the chosen server
// and SetServer, Start and Stop across the job's worker and the UI thread.
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "AppCfg.h"
#include "BarWnd.h"
#include "KWTRDlg.h"
#include "LongComm.h"
#include "MThreadedJobQ.h"
#include "Proxy.h"
#include "QuoteComm.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "protocol/GlobalMsg.h"
#include "scribex.h"

namespace {
constexpr int kQuoteLoginJob = 10;
// A switch waits at most the connect time-out (and a margin) for a running login.
constexpr auto kLockWait = std::chrono::milliseconds(7000);
std::mutex g_liveLock;
std::set<const CKWTRDlg*>& LiveDialogs() {
  static std::set<const CKWTRDlg*> dialogs;
  return dialogs;
}

// The login job never calls into a dialog that is gone: it claims the dialog first and
// frees itself.
class CQuoteLoginJob : public CJobEx<CKWTRDlg> {
 public:
  explicit CQuoteLoginJob(CKWTRDlg* owner) : CJobEx<CKWTRDlg>(owner, kQuoteLoginJob) {}
  void execute() override {
    if (CKWTRDlg::ClaimLive(GetOwner())) GetOwner()->JobExecute(this);
  }
  void Delete() override { delete this; }
};
}  // namespace

CKWTRDlg::QuoteLock::QuoteLock(std::timed_mutex& m, bool serve) : m_mutex(m) {
  if (!serve) {
    m_mutex.lock();
    m_bLocked = true;
    return;
  }
  // UI thread: the connection's threads send to this thread while it connects or stops
  const auto end = std::chrono::steady_clock::now() + kLockWait;
  while (!(m_bLocked = m_mutex.try_lock_for(std::chrono::milliseconds(10)))) {
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (std::chrono::steady_clock::now() > end) break;
  }
}

CKWTRDlg::QuoteLock::~QuoteLock() {
  if (m_bLocked) m_mutex.unlock();
}

void CKWTRDlg::QueueQuoteLogin() {
  if (IsTestMode()) return;
  threadedJobQ.addJob(new CQuoteLoginJob(this));
}

void CKWTRDlg::SetLive(bool live) {
  {
    std::lock_guard<std::mutex> guard(g_liveLock);
    if (live)
      LiveDialogs().insert(this);
    else
      LiveDialogs().erase(this);
  }
  // gone: a job that found the dialog alive has ended before the dialog goes
  if (!live) {
    QuoteLock wait(m_quoteLock, true);
  }
}

bool CKWTRDlg::ClaimLive(CKWTRDlg* dlg) {
  std::lock_guard<std::mutex> guard(g_liveLock);
  if (!LiveDialogs().count(dlg)) return false;
  dlg->m_quoteLock.lock();
  return true;
}

void CKWTRDlg::JobExecute(CJobEx<CKWTRDlg>* job) {
  std::lock_guard<std::timed_mutex> lock(m_quoteLock, std::adopt_lock);
  if (!job || job->GetParam() != kQuoteLoginJob) return;
  if (!::IsWindow(m_hWnd)) return;
  if (!LoginQuote()) SXL_LOG("sys", 3, "行情服务连接失败!可能是没有联网");
}

void CKWTRDlg::JobDelete(CJobEx<CKWTRDlg>* job) { delete job; }

bool CKWTRDlg::LoginQuote() {
  CServerCfg* list = app_cfg_mgr ? app_cfg_mgr->GetServerCfg() : nullptr;
  if (!list) return false;
  CServerInfo* server = nullptr;
  if (list->GetSel() == -1) server = list->RandomServer();
  if (!server) server = list->GetSel() == -1 ? list->GetServerAt(0) : list->GetServerById(list->GetSel());
  if (!server) {
    SXL_LOG("sys", 1, "没有可用的行情服务");
    return false;
  }
  CQuoteComm* comm = GetQuoteComm();
  if (!comm) return false;
  comm->Init();
  comm->SetMsgWnd(m_hWnd);
  comm->SetServer(server->GetAddr().c_str(), server->GetPort());
  ZYNS::ST_PROXY_INFO proxy;
  if (ZYNS::CProxy::ReadProxyCfg(ZYNS::ui_setting_mgr.GetProxyCfgFile().c_str(), proxy)) comm->SetProxy(proxy);
  if (comm->Start()) return true;
  comm->Stop();
  return false;
}

LRESULT CKWTRDlg::OnSwitchServer(WPARAM wParam, LPARAM) {
  CWaitCursor wait;
  QuoteLock lock(m_quoteLock, true);
  CServerCfg* list = app_cfg_mgr ? app_cfg_mgr->GetServerCfg() : nullptr;
  CQuoteComm* comm = GetQuoteComm();
  if (!list || !comm) return 0;
  const bool connected = comm->IsConnect();
  CServerInfo* wanted = list->GetServerAt(static_cast<int>(wParam));
  if (connected && wanted && wanted->get_id() == list->GetSel()) return 0;
  if (connected) comm->Stop();
  list->SetSel(static_cast<int>(wParam));
  LoginQuote();
  return 0;
}

LRESULT CKWTRDlg::OnQuoteCommRetry(WPARAM wParam, LPARAM) {
  CQuoteComm* comm = GetQuoteComm();
  if (!comm || wParam != 0) return 0;
  // sent from the connection's reconnect thread: never wait here for the lock holder, which may be
  // joining that thread
  std::unique_lock<std::timed_mutex> lock(m_quoteLock, std::try_to_lock);
  CServerCfg* list = app_cfg_mgr ? app_cfg_mgr->GetServerCfg() : nullptr;
  if (!list) return 0;
  if (CServerInfo* server = list->NextServer()) comm->SetServer(server->GetAddr().c_str(), server->GetPort());
  return 0;
}

LRESULT CKWTRDlg::OnSysStatChange(WPARAM, LPARAM) {
  if (m_pStatsBar && ::IsWindow(m_pStatsBar->m_hWnd)) m_pStatsBar->PostMessage(::sys_stat_change, 0, 0);
  CQuoteComm* comm = GetQuoteComm();
  if (comm && comm->GetStat() == ZYNS::COMM_STAT_BROKEN) {
    QuoteLock lock(m_quoteLock, true);
    comm->Stop();
    comm->StartRetryConnect();
  }
  return 0;
}

LRESULT CKWTRDlg::OnCommRspData(WPARAM wParam, LPARAM lParam) {
  if (CQuoteComm* comm = GetQuoteComm()) comm->HandRecvData(wParam, lParam);
  return 0;
}

LRESULT CKWTRDlg::OnRspData(WPARAM wParam, LPARAM) {
  CQuoteComm* comm = GetQuoteComm();
  const auto* packet = reinterpret_cast<const ZYNS::COMM_BUF*>(wParam);
  if (comm && packet && m_pCurPane && ::IsWindow(m_pCurPane->m_hWnd))
    comm->TestCommRecvData(*packet, m_pCurPane->m_hWnd);
  return 0;
}
