/*
 * Turns an opening match into closing pre-orders at set tick distances from a base price, and
 * keeps the settings behind them in the user's configuration. LoadSettings must run first, since a
 * match whose instrument has no loaded setting is only recorded as handled. HandleOpenPosiMatch
 * then picks the base price, derives the triggers and hands the orders to the pre-order manager.
 * The mutex covers just the per-instrument map; the general setting and the handled list are read
 * without it.
 */
#include "StopPLMgr.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "DataLocks.h"
#include "CustomInfo.h"
#include "InstMgr.h"
#include "OrderHandler.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "ResultTable.h"
#include "SettingMgr.h"
#include "StringUtil.h"
#include "TextHelper.h"
#include "TradeContext.h"
#include "TradeLog.h"


namespace {
const char kSection[] = "PreOrder";

using Lock = CRecursiveGuard;

std::string ReadKey(const char* key) { return ReadUserCfgText(kSection, key); }
void WriteKey(const char* key, const std::string& value) { WriteUserCfgText(kSection, key, value); }

std::string LocalTime() {
  const time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[16];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}
}  // namespace

CStopPLMgr::CStopPLMgr() {
  InitRecursiveMutex(m_mutex);
}

CStopPLMgr::~CStopPLMgr() { pthread_mutex_destroy(&m_mutex); }

void CStopPLMgr::LoadSettings() {
  Lock lock(m_mutex);
  m_settings.clear();
  const std::vector<std::string> parts = ZYNS::explode("^", ReadKey("StopPLSetting"));
  if (parts.size() < 4) return;
  m_nBasis = std::max(0, ZYNS::StringToInt(parts[0].c_str()));
  m_nPriceFlag = std::max(0, ZYNS::StringToInt(parts[1].c_str()));
  m_nTicks = ZYNS::StringToInt(parts[2].c_str());
  m_nServerMode = ZYNS::StringToInt(parts[3].c_str());
  CResultTable table;
  table.Parse(ReadKey("InstSetting"));
  for (int r = 0; r < table.GetRowCount(); ++r) {
    const std::string code = table.GetString(r, "InsID");
    if (code.empty()) continue;
    StopPLInstSetting s;
    s.nStopLossAjust = table.GetInt(r, "StopLossAjust");
    s.nStopProfitAjust = table.GetInt(r, "StopProfitAjust");
    s.nDysAjust = table.GetInt(r, "DysAjust");
    m_settings[InsInfo(code, 1)] = s;
  }
}

// Changes the file only; the members take the new values at the next LoadSettings.
void CStopPLMgr::WriteStopPLSetting(int basis, int priceFlag, int ticks, int serverMode) {
  basis = std::max(0, basis);
  priceFlag = std::max(0, priceFlag);
  char text[128];
  snprintf(text, sizeof text, "%d^%d^%d^%d^", basis, priceFlag, ticks, serverMode == 1 ? 1 : 0);
  WriteKey("StopPLSetting", text);
  WriteStopPLSettingLOG(basis, priceFlag, ticks);
}

void CStopPLMgr::WriteStopPLSettingLOG(int basis, int priceFlag, int ticks) {
  const std::string text = std::string("止盈止损触发设置：采用（") + (IsServerMode() ? "服务器" : "本地") +
                           "）止盈止损，触发基准价：（" + (basis != 0 ? "持仓均价" : "成交价格") + "），报单信息：（" +
                           (priceFlag != 0 ? "买卖价" : "最新价") + "）调整（" + std::to_string(ticks) + "）个价位";
  SXL_LOG("user", 3, "%s", text.c_str());
}

void CStopPLMgr::WriteInstSetting(const std::map<InsInfo, StopPLInstSetting>& settings) {
  // This is the text form CResultTable parses, with the column names LoadSettings asks for; a
  // rename here has to be made there too. Distances 10, 20 and 6 for code A give the row
  // "Aˇ10ˇ20ˇ6ˇ".
  std::string text = "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧";
  for (const auto& [ins, s] : settings) {
    char row[256];
    snprintf(row, sizeof row, "%sˇ%dˇ%dˇ%dˇ", ins.strCode.c_str(), s.nStopLossAjust, s.nStopProfitAjust,
             s.nDysAjust);
    text += row;
    text += "｜";
  }
  WriteKey("InstSetting", text);
  SXL_LOG("user", 3, "止盈止损品种设置：%s", text.c_str());
}

std::map<InsInfo, StopPLInstSetting> CStopPLMgr::GetInstSettings() const {
  Lock lock(m_mutex);
  return m_settings;
}

bool CStopPLMgr::FindInstSetting(const InsInfo& ins, StopPLInstSetting& out) const {
  Lock lock(m_mutex);
  auto it = m_settings.find(ins);
  if (it == m_settings.end()) return false;
  out = it->second;
  return true;
}

void CStopPLMgr::WriteHandled() {
  std::string text = gTradeContext.GetExchDate() + "∧";
  for (const std::string& k : m_handled) text += k + "^";
  WriteKey("HandledMatchNo", text);
}

void CStopPLMgr::HandleOpenPosiMatch(const MatchInfo& match) {
  const bool isLong = match.tradeType.nDirection == TradeType::DIR_BUY;
  // The side is part of the key, so the two sides of one match number count separately: 1001 gives
  // 10011 for a long and 10010 for a short.
  const std::string key = match.strMatchNo + (isLong ? "1" : "0");
  if (std::find(m_handled.begin(), m_handled.end(), key) != m_handled.end()) return;
  // Recorded and saved before the settings are checked, so a repeated push adds no second pair of
  // orders, and a match without a setting stays skipped even if one is added later.
  m_handled.push_back(key);
  WriteHandled();

  StopPLInstSetting s;
  double tick = 0;
  // A tick of 0 would put both orders at the base price.
  if (!FindInstSetting(match.insInfo, s) || !gInstMgr.GetTick(tick, match.insInfo) || tick <= 0) return;
  double base = 0;
  if (m_nBasis == 0) {
    base = match.dPrice;
  } else if (m_nBasis == 1) {
    PosiInfo posi;
    posi.insInfo = match.insInfo;
    if (!gCustomInfo.GetDeferPosi(posi) && !gCustomInfo.GetForwardPosi(posi)) return;
    base = (isLong ? posi.longSide : posi.shortSide).posiAvgPrice;
  } else {
    return;
  }

  PreOrderInfo tmpl;
  tmpl.order.insInfo = match.insInfo;
  tmpl.order.dPrice = match.dPrice;
  tmpl.order.nAmount = match.nAmount;
  tmpl.order.tradeType = TradeType(isLong ? TradeType::DIR_SELL : TradeType::DIR_BUY, 4);
  tmpl.strTime = LocalTime();
  tmpl.nState = PreOrderInfo::STATE_UNSENT;

  const int P = s.nStopProfitAjust, S = s.nStopLossAjust, T = s.nDysAjust;
  // The stop uses the nearer of the positive distances: S=10 and T=6 give 6, S=0 and T=6 also give
  // 6, and none gives 0, which places no stop-loss.
  const int D = S > 0 && T > 0 ? std::min(S, T) : S > 0 ? S : T > 0 ? T : 0;
  if (IsServerMode()) {
    // Which transaction would place server stop orders is not settled: only the log lines.
    if (P > 0) SXL_LOG("user", 3, "处理服务器止盈单");
    if (D > 0) SXL_LOG("user", 3, "处理服务器处理止损单");
    SXL_LOG("user", 3, "开始服务器止盈止损刷新广播");
    SXL_LOG("user", 3, "结束服务器止盈止损刷新广播");
    return;
  }
  const double sign = isLong ? 1.0 : -1.0;  // towards profit
  tmpl.cond.nTriggerPriceKind = 1;
  tmpl.cond.nOrderPriceKind = m_nPriceFlag == 0 ? 1 : isLong ? 2 : 3;
  tmpl.cond.bLong = isLong;
  // Mirrored by side: a setting of 2 becomes -2 for a long, whose closing order sells, and stays 2
  // for a short.
  tmpl.cond.nTicks = isLong ? -m_nTicks : m_nTicks;
  tmpl.cond.SetRelateMatchNo(match.strMatchNo);
  bool added = false;
  if (P > 0) {
    PreOrderInfo tp = tmpl;
    tp.nKind = PreOrderInfo::KIND_PROFIT;
    tp.cond.dTriggerPrice = base + sign * P * tick;
    tp.cond.nCompare = isLong ? 1 : 2;
    gPreOrderMgr.Add(tp);
    added = true;
  }
  if (D > 0) {
    PreOrderInfo sl = tmpl;
    sl.nKind = PreOrderInfo::KIND_LOSS;
    sl.cond.dTriggerPrice = base - sign * D * tick;
    // Compare 1 goes with a trigger above the base and 2 with one below, so the loss side swaps
    // the two values of the profit side.
    sl.cond.nCompare = isLong ? 2 : 1;
    sl.cond.dRefPrice = base;
    // Both distances are also passed on separately as prices, 0 meaning none: a long at base 400,
    // tick 0.01, S=10 and T=6 gets 399.90 and 399.94.
    sl.cond.dTrailThreshold = S > 0 ? base - sign * S * tick : 0;
    sl.cond.dTrailLevel = T > 0 ? base - sign * T * tick : 0;
    gPreOrderMgr.Add(sl);
    added = true;
  }
  QtCommon qt;
  qt.insInfo = match.insInfo;
  // Hands the cached quotation to the pre-orders at once, so the new ones need not wait for the
  // next push.
  if (added && gQuotationMgr.GetQuotation(qt)) gPreOrderMgr.HandleRevQuotation(qt);
}

void CStopPLMgr::ClearHandled() {
  m_handled.clear();
  WriteKey("HandledMatchNo", "");
}

void CStopPLMgr::Clear() {
  {
    Lock lock(m_mutex);
    m_settings.clear();
  }
  // Empties the list in memory only; ClearHandled also blanks the saved text.
  m_handled.clear();
  TRADE_LOG_CLEARED("CStopPLMgr::Clear");
}
