#include "TradeThread.h"

#include <sched.h>
#include <windows.h>

#include "OrderText.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "TradeLog.h"
#include "ZYControlsApp.h"


int CThreadInferface::Start() {
  if (IsRunning()) return 0;
  // A thread that stopped itself was detached and may still be leaving its loop: clearing the
  // flag before it has gone would keep it serving beside the new one.
  while (m_nAlive.load() != 0 && !pthread_equal(m_thread, pthread_self())) sched_yield();
  m_nStop.store(0);
  m_nRunning.store(1);
  m_nAlive.store(1);
  const int rc = pthread_create(&m_thread, nullptr, &CThreadInferface::Entry, this);
  m_bCreated = rc == 0;
  if (rc != 0) {  // nothing to stop or wait for
    m_nRunning.store(0);
    m_nAlive.store(0);
  }
  return rc;
}

void CThreadInferface::Stop() {
  if (!IsRunning()) return;
  m_nStop.store(1);
  Notify();
  m_nRunning.store(0);
}

void CThreadInferface::Join() {
  if (!m_bCreated) return;
  m_bCreated = false;
  if (pthread_equal(m_thread, pthread_self()))
    pthread_detach(m_thread);
  else
    pthread_join(m_thread, nullptr);
}

void* CThreadInferface::Entry(void* self) {
  auto* t = static_cast<CThreadInferface*>(self);
  t->OnStart();
  t->Run();
  t->OnExit();
  t->m_nAlive.store(0);
  return nullptr;
}

void CWorkThreadHandler::PostPlaySound(const std::string& name) {
  ActionPara action;
  action.nKind = KIND_PLAY_SOUND;
  action.values[name] = "";
  Post(action);
}

bool CWorkThreadHandler::PostSendPreOrder(int id) {
  if (!gPreOrderMgr.Claim(id)) return false;
  ActionPara action;
  action.nKind = KIND_SEND_PRE_ORDER;
  action.nParam = id;
  Post(action);
  return true;
}

void CWorkThreadHandler::SendOrder(int id, bool byUser) {
  PreOrderInfo p;
  if (!gPreOrderMgr.GetPreOrder(id, p) || p.nState == PreOrderInfo::STATE_SENT) return;
  const bool stop = p.nKind == PreOrderInfo::KIND_LOSS || p.nKind == PreOrderInfo::KIND_PROFIT;
  // Without a usable quotation a stop order waits for the next trigger.
  if (!byUser && stop && !gPreOrderMgr.UpdateOrderPrice(id, p)) {
    gPreOrderMgr.SetState(id, PreOrderInfo::STATE_UNSENT);
    return;
  }
  OrderCommon order = p.order;
  if (!order.tradeType.IsDDAorMA() && !global_func::IsMarketPriceType(order.strOrderType) &&
      gQuotationMgr.CheckLimitPrice(order.dPrice, order.insInfo) == -1) {
    gPreOrderMgr.SetState(id, PreOrderInfo::STATE_UNSENT);
    const std::string price = global_func::FormatPriceByInst(order.dPrice, order.insInfo);
    if (!byUser) {
      SXL_LOG("user", 3, "%s, 报单价格不在涨跌范围之内, 报单价格:%s, 预埋单ID:%d", "预埋单发送失败", price.c_str(), id);
    } else {
      ResultTip tip;
      tip.nShowMode = 1;
      tip.strTitle = "预埋单发送失败";
      char text[512];
      snprintf(text, sizeof text, "\t报单价格不在涨跌范围之内! \r\n报单价格:%s\r\n预埋单ID:%d", price.c_str(), id);
      tip.strMsg = text;
      gTradeContext.ShowTips(tip);
    }
    return;
  }
  const bool tipSuccess = gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderSucceed");
  const int mode = global_func::GetTipsShowMode(
      tipSuccess, byUser && gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderFail"));
  order.strPreOrderId = std::to_string(id);
  Rsp400101 rsp;
  const int result = gTradeHandler.Order(rsp, order, mode);
  if (result != 0 && !byUser && rsp.rsp_code == "ZY4013") {
    gPreOrderMgr.SetState(id, PreOrderInfo::STATE_UNSENT);
    return;
  }
  gPreOrderMgr.SetState(id, result == 0 ? PreOrderInfo::STATE_SENT : PreOrderInfo::STATE_FAILED);
  ZYNS::clibc_mgr.Broadcast(2052, static_cast<WPARAM>(id), CPreOrderMgr::NOTICE_SENT, true);
  if (result == 0 && stop) gPreOrderMgr.CancelPartner(p);
}

void CWorkThreadHandler::PlaySoundFile(const std::string& name) {
  if (name.empty()) return;
  if (name == "s")
    Beep(1000, 500);
  else
    PlaySoundA(name.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

void CWorkThreadHandler::DoAction(ActionPara& action) {
  if (action.nKind == KIND_SEND_PRE_ORDER) {
    SendOrder(action.nParam, false);
    return;
  }
  if (action.nKind != KIND_PLAY_SOUND) return;
  for (const auto& kv : action.values) PlaySoundFile(kv.first);
}

int CThreadBase::Start() {
  if (m_thread.GetThreadld() != 0) return 0;
  m_thread.Set(&CThreadBase::Entry, this, 0);
  m_thread.Start();
  return 1;
}

int CThreadBase::Stop(DWORD ms) {
  if (m_thread.GetThreadld() == 0) return 0;
  m_thread.Stop(ms);
  return 1;
}

unsigned int CThreadBase::Entry(void* self) {
  if (!self) return 0;
  static_cast<CThreadBase*>(self)->Run();
  return 0;
}
