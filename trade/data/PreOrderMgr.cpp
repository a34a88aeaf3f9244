/*
 * Keeps orders that wait for a trigger: a user's command, a change of the instrument's trading
 * state, or a price condition. Quotation and state pushes walk the list and post the ids that are
 * due to the work thread, and Claim moves an entry to the sending state so that it is sent once.
 * Stop-profit and stop-loss entries are tied by a match number, through which they are frozen
 * together or one is dropped when the other is sent. Everything runs under one recursive mutex,
 * since methods call each other while holding it. Save and Restore carry the list across a restart
 * within one exchange date.
 */
#include "PreOrderMgr.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataLocks.h"
#include "GbkText.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeLog.h"
#include "TradeThread.h"
#include "ZYControlsApp.h"


namespace {
const UINT kPreOrderNotice = 2052;
const char kSection[] = "PreOrder";
const char kSep[] = "∧";
// Saved keys in the order they are restored, with the kind each holds.
const struct {
  const char* key;
  int kind;
} kKeys[] = {{"Hand", PreOrderInfo::KIND_HAND},
             {"Auto", PreOrderInfo::KIND_AUTO},
             {"Cond", PreOrderInfo::KIND_COND},
             {"Profit", PreOrderInfo::KIND_PROFIT},
             {"Loss", PreOrderInfo::KIND_LOSS}};

// Prices are floating-point, so anything within 0.000001 of zero counts as not set.
bool IsZero(double v) { return std::fabs(v) < 1e-6; }

using Lock = CRecursiveGuard;

std::string Price(double v, const InsInfo& ins) { return global_func::FormatPriceNoComma(v, ins); }

// Pieces of a GBK text between separators (a last piece without one is kept when not empty).
std::vector<std::string> Split(const std::string& text, const char* sep) {
  std::vector<std::string> out;
  const size_t m = strlen(sep);
  size_t from = 0;
  for (;;) {
    // The search has to know GBK: the second byte of a character can equal the code of "|", and a
    // plain byte search would cut such a character in half.
    const size_t at = ZYNS::gbk::find(text.data(), text.size(), sep, m, from, from);
    if (at == static_cast<size_t>(-1)) break;
    out.push_back(text.substr(from, at - from));
    from = at + m;
  }
  // "a|b|" gives two pieces and "a||b" three, the middle one empty, so field positions hold even
  // when a value is missing.
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

std::string ReadKey(const char* key) { return ReadUserCfgText(kSection, key); }
void WriteKey(const char* key, const std::string& value) { WriteUserCfgText(kSection, key, value); }

int ToInt(const std::string& s) { return static_cast<int>(strtol(s.c_str(), nullptr, 10)); }
double ToDouble(const std::string& s) { return strtod(s.c_str(), nullptr); }

// A saved record of the kind back into a pre-order; false when fields are missing.
bool ParseRecord(const std::string& text, int kind, PreOrderInfo& p) {
  // Smallest field count, indexed by kind. The shared head has 12 fields; the kinds with a price
  // condition add to it, and a stop-loss record needs 22, which is checked further down.
  static const size_t kFields[] = {15, 19, 19, 12, 13};
  const std::vector<std::string> f = Split(text, "|");
  // The kind inside the record must agree with the key it was saved under, or the fields after the
  // head would be read with the wrong meaning.
  if (f.size() < kFields[kind] || ToInt(f[8]) != kind) return false;
  // The saved id in f[0] is not used, because AddLocked gives out a new one.
  p.order.insInfo = InsInfo(f[1], ToInt(f[2]));
  p.order.tradeType = TradeType(ToInt(f[3]), ToInt(f[4]));
  p.order.dPrice = ToDouble(f[5]);
  p.order.nAmount = ToInt(f[6]);
  p.order.dPrice2 = ToDouble(f[7]);
  p.nKind = kind;
  p.nState = ToInt(f[9]);
  p.strTime = f[10];
  p.order.strOrderType = f[11];
  if (kind == PreOrderInfo::KIND_AUTO || kind == PreOrderInfo::KIND_HAND) return true;
  PreOrderCondition& c = p.cond;
  c.nTriggerPriceKind = ToInt(f[12]);
  c.dTriggerPrice = ToDouble(f[13]);
  c.nCompare = ToInt(f[14]);
  if (kind == PreOrderInfo::KIND_COND) return true;
  c.nOrderPriceKind = ToInt(f[15]);
  c.bLong = ToInt(f[16]) != 0;
  c.SetRelateMatchNo(f[17]);
  c.nTicks = ToInt(f[18]);
  if (kind == PreOrderInfo::KIND_PROFIT) return true;
  // The trailing fields exist only for stop-loss, so the common minimum of 19 is not enough here.
  if (f.size() < 22) return false;
  c.dRefPrice = ToDouble(f[19]);
  c.dTrailThreshold = ToDouble(f[20]);
  c.dTrailLevel = ToDouble(f[21]);
  return true;
}
}  // namespace

void PreOrderCondition::SetRelateMatchNo(const std::string& no) {
  // A longer number is cut to leave room for the final zero byte, and the buffer is zeroed before
  // the copy so that nothing of an earlier number remains.
  const size_t n = no.size() < sizeof szRelateMatchNo - 1 ? no.size() : sizeof szRelateMatchNo - 1;
  memset(szRelateMatchNo, 0, sizeof szRelateMatchNo);
  memcpy(szRelateMatchNo, no.data(), n);
}

CPreOrderMgr::CPreOrderMgr() {
  InitRecursiveMutex(m_mutex);
}

CPreOrderMgr::~CPreOrderMgr() { pthread_mutex_destroy(&m_mutex); }

void CPreOrderMgr::Notice(int id, int what) {
  // The message carries the id and not a pointer into the list, which would dangle once the entry
  // is erased.
  ZYNS::clibc_mgr.Broadcast(kPreOrderNotice, static_cast<WPARAM>(id), what, true);
}

// The pointer is good only while the caller holds m_mutex and the list is not changed.
PreOrderInfo* CPreOrderMgr::Find(int id) {
  for (PreOrderInfo& p : m_list)
    if (p.nId == id) return &p;
  return nullptr;
}

const PreOrderInfo* CPreOrderMgr::Find(int id) const { return const_cast<CPreOrderMgr*>(this)->Find(id); }

int CPreOrderMgr::Add(const PreOrderInfo& info) {
  Lock lock(m_mutex);
  return AddLocked(info, true);
}

// The caller must hold m_mutex. The entry is taken by value so that the new id can be set on a
// copy; the caller learns it from the return value.
int CPreOrderMgr::AddLocked(PreOrderInfo info, bool tip) {
  info.nId = m_nNextId++;
  m_list.push_back(info);
  if (tip && gSettingMgr.IsSystemFlag("checkAskCreatePreorder")) {
    ResultTip t;
    t.strTitle = gLanguageMgr.GetTips("AddPreOrderSuccess", "添加预埋单成功");
    t.strMsg = Describe(info);
    t.nType = 7;
    t.nShowMode = 1;
    gTradeContext.ShowTips(t);
  }
  if (info.nKind == PreOrderInfo::KIND_COND) {
    QtCommon qt;
    qt.insInfo = info.order.insInfo;
    // A condition may already be met when the entry is added, so the current quotation is tried at
    // once instead of waiting for the next push. This takes the mutex a second time, and it checks
    // the other entries of the instrument too.
    if (gQuotationMgr.GetQuotation(qt)) HandleRevQuotation(qt);
  }
  Notice(info.nId, NOTICE_ADDED);
  WriteLog(info, 1);
  return info.nId;
}

bool CPreOrderMgr::Delete(int id) {
  Lock lock(m_mutex);
  for (auto it = m_list.begin(); it != m_list.end(); ++it)
    if (it->nId == id) {
      // The erase invalidates the iterator, so the loop must be left right away.
      m_list.erase(it);
      return true;
    }
  return false;
}

bool CPreOrderMgr::GetPreOrder(int id, PreOrderInfo& out) const {
  Lock lock(m_mutex);
  const PreOrderInfo* p = Find(id);
  if (!p) return false;
  out = *p;
  return true;
}

bool CPreOrderMgr::SetState(int id, int state) {
  Lock lock(m_mutex);
  PreOrderInfo* p = Find(id);
  if (!p) return false;
  p->nState = state;
  return true;
}

// Checks and changes the state under one lock, so of two threads trying to send the same entry
// only one gets true. A failed entry can be claimed again; a sent or frozen one cannot.
bool CPreOrderMgr::Claim(int id) {
  Lock lock(m_mutex);
  PreOrderInfo* p = Find(id);
  if (!p || (p->nState != PreOrderInfo::STATE_UNSENT && p->nState != PreOrderInfo::STATE_FAILED)) return false;
  p->nState = PreOrderInfo::STATE_SENDING;
  return true;
}

bool CPreOrderMgr::SetTriggerPrice(int id, double price) {
  Lock lock(m_mutex);
  PreOrderInfo* p = Find(id);
  // An id that is no longer listed counts as success; false means that the kind has no trigger
  // price.
  if (!p) return true;
  if (p->nKind != PreOrderInfo::KIND_COND && p->nKind != PreOrderInfo::KIND_LOSS &&
      p->nKind != PreOrderInfo::KIND_PROFIT)
    return false;
  p->cond.dTriggerPrice = price;
  Notice(id, NOTICE_TRIGGER);
  WriteLog(*p, 2);
  return true;
}

void CPreOrderMgr::GetList(std::vector<PreOrderInfo>& out, int filter) const {
  Lock lock(m_mutex);
  out.clear();
  // Filter 5 returns entries in every state; another value is compared with the state itself.
  for (const PreOrderInfo& p : m_list)
    if (filter == 5 || p.nState == filter) out.push_back(p);
}

bool CPreOrderMgr::HasUnsentPreOrder() const {
  Lock lock(m_mutex);
  for (const PreOrderInfo& p : m_list)
    if (p.nState == PreOrderInfo::STATE_UNSENT) return true;
  return false;
}

bool CPreOrderMgr::FreezeByMatch(const std::string& matchNo, bool freeze) {
  Lock lock(m_mutex);
  PreOrderInfo* profit = nullptr;
  PreOrderInfo* other = nullptr;
  for (PreOrderInfo& p : m_list) {
    if (p.cond.GetRelateMatchNo() != matchNo) continue;
    // Entries being sent, already sent or failed keep their state, so thawing cannot make them
    // eligible again.
    if (p.nState != PreOrderInfo::STATE_UNSENT && p.nState != PreOrderInfo::STATE_FROZEN) continue;
    (p.nKind == PreOrderInfo::KIND_PROFIT ? profit : other) = &p;
  }
  for (PreOrderInfo* p : {profit, other})
    if (p) p->nState = freeze ? PreOrderInfo::STATE_FROZEN : PreOrderInfo::STATE_UNSENT;
  // True when at least one of the pair was found, even if it already had the requested state.
  return profit || other;
}

bool CPreOrderMgr::UpdateOrderPrice(int id, PreOrderInfo& out) {
  Lock lock(m_mutex);
  PreOrderInfo* p = Find(id);
  if (!p || (p->nKind != PreOrderInfo::KIND_LOSS && p->nKind != PreOrderInfo::KIND_PROFIT)) return false;
  double value = 0;
  // Without a usable market price the entry keeps its old order price and the caller gets false.
  if (!gQuotationMgr.GetPrice(value, p->cond.nOrderPriceKind, p->order.insInfo) || IsZero(value)) return false;
  double tick = 0;
  // With the tick unknown the offset drops out and the market price is used as it is.
  if (!gInstMgr.GetTick(tick, p->order.insInfo)) tick = 0;
  // With a price of 400.00, a tick of 0.01 and nTicks -2 the order price becomes 399.98.
  p->order.dPrice = value + p->cond.nTicks * tick;
  out = *p;
  return true;
}

bool CPreOrderMgr::IsConditionMet(const QtCommon& qt, const PreOrderCondition& cond) {
  const double value = qt.GetValue(cond.nTriggerPriceKind);
  // A zero value means that there is no price yet; comparing it with the trigger could fire an
  // order on missing data.
  if (IsZero(value)) return false;
  // Result 3 satisfies comparisons 1, 2 and 3. So comparison 1 covers what 3 and 5 cover together,
  // and 2 covers what 3 and 4 cover together.
  switch (global_func::ComparePriceType(value, cond.dTriggerPrice)) {
    case 3: return cond.nCompare == 1 || cond.nCompare == 2 || cond.nCompare == 3;
    case 4: return cond.nCompare == 2 || cond.nCompare == 4;
    default: return cond.nCompare == 1 || cond.nCompare == 5;
  }
}

bool CPreOrderMgr::IsConditionMetNow(const PreOrderInfo& info) const {
  QtCommon qt;
  qt.insInfo = info.order.insInfo;
  return gQuotationMgr.GetQuotation(qt) && IsConditionMet(qt, info.cond);
}

// Moves a stop-loss along with a favourable price and tells whether the trigger changed. Long
// example: reference 400, level 395, threshold 398, trigger 390. A last price of 402 lifts the
// level to 397, still below the threshold, so the trigger stays. At 404 the level is 399 and
// becomes the trigger. A price moving back changes nothing, and a zero level switches trailing
// off.
bool CPreOrderMgr::Trail(PreOrderCondition& c, double last) {
  if (IsZero(c.dTrailLevel)) return false;
  const bool moved = c.bLong ? last - c.dRefPrice > 0.001 : c.dRefPrice - last > 0.001;
  if (!moved) return false;
  // The level shifts by the same distance as the reference, so the gap between them stays
  // constant; for a short position the difference is negative and the level falls.
  c.dTrailLevel += last - c.dRefPrice;
  c.dRefPrice = last;
  const double before = c.dTriggerPrice;
  // A zero threshold lets the trigger follow from the first move on.
  if (IsZero(c.dTrailThreshold) || (c.bLong ? c.dTrailLevel - c.dTrailThreshold > 0.001
                                            : c.dTrailThreshold - c.dTrailLevel > 0.001))
    c.dTriggerPrice = c.dTrailLevel;
  return c.dTriggerPrice != before;
}

void CPreOrderMgr::HandleRevQuotation(const QtCommon& qt) {
  Lock lock(m_mutex);
  for (size_t i = 0; i < m_list.size(); ++i) {
    PreOrderInfo& p = m_list[i];
    if (p.nState != PreOrderInfo::STATE_UNSENT || p.nKind < PreOrderInfo::KIND_COND ||
        p.nKind > PreOrderInfo::KIND_PROFIT || p.order.insInfo != qt.insInfo)
      continue;
    // Trailing comes before the test, so the quotation is compared with the trigger it has just
    // moved. Listeners are told only when the trigger really changed.
    if (p.nKind == PreOrderInfo::KIND_LOSS && Trail(p.cond, qt.last)) Notice(p.nId, NOTICE_TRIGGER);
    if (!IsConditionMet(qt, p.cond)) continue;
    const int id = p.nId;
    const std::string scene = GetTriggerSceneText(p, qt);
    // Posting does not change the state here; the entry stays unsent until it is claimed.
    if (gWorkThreadHandler.PostSendPreOrder(id))
      SXL_LOG("user", 3, "条件预埋单触发，预埋单ID:%d,触发场景:(%s)", id, scene.c_str());
  }
}

void CPreOrderMgr::HandleRevInstStateUpdate(const std::string& instId, const std::string& state) {
  Lock lock(m_mutex);
  // Only the first character of the state is remembered and compared; an empty state counts as
  // character 0.
  const char now = state.empty() ? 0 : state[0];
  for (size_t i = 0; i < m_list.size(); ++i) {
    PreOrderInfo& p = m_list[i];
    if (p.nKind != PreOrderInfo::KIND_AUTO || p.order.insInfo.strCode != instId ||
        (p.nState != PreOrderInfo::STATE_UNSENT && p.nState != PreOrderInfo::STATE_SENDING))
      continue;
    const char before = p.cond.GetLastState();
    if (now == before) continue;
    // Recorded before the permission test, so an entry reacts to a change of state and not to
    // repeats of the same one.
    p.cond.SetLastState(now);
    if (!global_func::IsInstStateAllowed(p.order.tradeType.nKind, state)) continue;
    const int id = p.nId;
    if (gWorkThreadHandler.PostSendPreOrder(id))
      SXL_LOG("user", 3, "自动预埋单触发，ID:%d，上一次交易状态:%c,当前交易状态:%c", id, before, now);
  }
}

// The result says only whether the id exists: an entry that is already being sent gives true as
// well, though nothing is sent again. The mutex is released before the sending starts, so a slow
// request does not hold up quotation handling.
bool CPreOrderMgr::SendNow(int id, bool byUser) {
  {
    Lock lock(m_mutex);
    if (!Find(id)) return false;
  }
  if (!byUser) {
    gWorkThreadHandler.PostSendPreOrder(id);
    return true;
  }
  // The claim must succeed before SendOrder is called, or a trigger firing at the same moment
  // could send the entry twice.
  if (Claim(id)) gWorkThreadHandler.SendOrder(id, true);
  return true;
}

// Once one of a stop-profit and stop-loss pair is sent, the other must not follow, as both serve
// the same match. The first other entry with the same match number and trade type is removed.
void CPreOrderMgr::CancelPartner(const PreOrderInfo& sent) {
  Lock lock(m_mutex);
  const std::string match = sent.cond.GetRelateMatchNo();
  for (auto it = m_list.begin(); it != m_list.end(); ++it) {
    if (it->nId == sent.nId || (it->nKind != PreOrderInfo::KIND_PROFIT && it->nKind != PreOrderInfo::KIND_LOSS))
      continue;
    if (it->cond.GetRelateMatchNo() != match || !(it->order.tradeType == sent.order.tradeType)) continue;
    // Sent before the erase, while the iterator still points at the entry.
    Notice(it->nId, NOTICE_PARTNER);
    m_list.erase(it);
    return;
  }
}

void CPreOrderMgr::Clear() {
  {
    Lock lock(m_mutex);
    m_list.clear();
    // Ids start again from 0, so an id kept from before the call may later name a different entry.
    // The saved records are not touched; ClearSaved handles those.
    m_nNextId = 0;
  }
  TRADE_LOG_CLEARED("CPreOrderMgr::Clear");
}

void CPreOrderMgr::ClearSaved() {
  Lock lock(m_mutex);
  for (const auto& k : kKeys) WriteKey(k.key, "");
  m_list.clear();
  // Id -1 stands for the whole list, since ids given out start at 0.
  Notice(-1, NOTICE_CLEARED);
}

// Writes the field order that ParseRecord reads by index, so both must be changed together. The
// head fills fields 0 to 11 and the tail starts at 12.
std::string CPreOrderMgr::SaveRecord(const PreOrderInfo& p) {
  const InsInfo& ins = p.order.insInfo;
  const PreOrderCondition& c = p.cond;
  char head[1024];
  snprintf(head, sizeof head, "%d|%s|%d|%d|%d|%s|%d|%.3f|%d|%d|%s|%s|", p.nId, ins.strCode.c_str(), ins.nExchType,
           p.order.tradeType.nDirection, p.order.tradeType.nKind, Price(p.order.dPrice, ins).c_str(), p.order.nAmount,
           p.order.dPrice2, p.nKind, p.nState == PreOrderInfo::STATE_SENDING ? 0 : p.nState, p.strTime.c_str(),
           p.order.strOrderType.c_str());
  std::string out = head;
  char tail[1024] = {};
  const std::string trigger = Price(c.dTriggerPrice, ins);
  switch (p.nKind) {
    case PreOrderInfo::KIND_AUTO: snprintf(tail, sizeof tail, "%s|", "B"); break;
    case PreOrderInfo::KIND_COND:
      snprintf(tail, sizeof tail, "%d|%s|%d|", c.nTriggerPriceKind, trigger.c_str(), c.nCompare);
      break;
    case PreOrderInfo::KIND_PROFIT:
    case PreOrderInfo::KIND_LOSS:
      snprintf(tail, sizeof tail, "%d|%s|%d|%d|%d|%s|%d|", c.nTriggerPriceKind, trigger.c_str(), c.nCompare,
               c.nOrderPriceKind, c.bLong, c.szRelateMatchNo, c.nTicks);
      if (p.nKind == PreOrderInfo::KIND_LOSS) {
        // The common part goes out first so that the buffer can be reused for the three trailing
        // fields, 19 to 21.
        out += tail;
        snprintf(tail, sizeof tail, "%s|%s|%s|", Price(c.dRefPrice, ins).c_str(), Price(c.dTrailThreshold, ins).c_str(),
                 Price(c.dTrailLevel, ins).c_str());
      }
      break;
    default: break;
  }
  return out + tail + kSep;
}

void CPreOrderMgr::Save() {
  Lock lock(m_mutex);
  WriteKey("ExchDate", gTradeContext.GetExchDate());
  // Every kind is written even when it has no entries, so records from an earlier save do not come
  // back. Entries marked bServer are left out.
  for (const auto& k : kKeys) {
    std::string text;
    for (const PreOrderInfo& p : m_list)
      if (p.nKind == k.kind && !p.bServer) text += SaveRecord(p);
    WriteKey(k.key, text);
  }
}

void CPreOrderMgr::Restore() {
  // Saved entries are good for one exchange date only; on another date the keys are overwritten
  // and nothing is restored.
  if (ReadKey("ExchDate") != gTradeContext.GetExchDate()) {
    for (const auto& k : kKeys) WriteKey(k.key, "");
    return;
  }
  Lock lock(m_mutex);
  for (const auto& k : kKeys)
    for (const std::string& record : Split(ReadKey(k.key), kSep)) {
      PreOrderInfo p;
      // Damaged records are skipped one by one. No tip is shown, but a conditional entry is
      // checked against the current quotation as soon as it is added.
      if (ParseRecord(record, k.kind, p)) AddLocked(p, false);
    }
}

std::string CPreOrderMgr::GetStateText(int state) {
  switch (state) {
    case PreOrderInfo::STATE_SENT: return gLanguageMgr.GetTips("sended", "已发送");
    case PreOrderInfo::STATE_FAILED: return gLanguageMgr.GetTips("sendfailed", "发送失败");
    case PreOrderInfo::STATE_SENDING: return gLanguageMgr.GetTips("Sending", "发送中");
    case PreOrderInfo::STATE_FROZEN: return gLanguageMgr.GetTips("Freeze", "冻结");
    default: return gLanguageMgr.GetTips("readysend", "未发送");
  }
}

std::string CPreOrderMgr::GetTriggerText(const PreOrderInfo& p) {
  if (p.nKind == PreOrderInfo::KIND_HAND) return "手动";
  if (p.nKind == PreOrderInfo::KIND_AUTO) return "自动";
  return "当" + global_func::GetTriggerPriceTypeText(p.cond.nTriggerPriceKind) +
         global_func::GetCompareTypeText(p.cond.nCompare) +
         global_func::FormatPriceByInst(p.cond.dTriggerPrice, p.order.insInfo) + "时发出";
}

std::string CPreOrderMgr::GetPriceText(const PreOrderInfo& p) {
  if (p.order.tradeType.IsDDAorMA()) return "";
  if (p.nKind != PreOrderInfo::KIND_LOSS && p.nKind != PreOrderInfo::KIND_PROFIT)
    return global_func::FormatPriceByInst(p.order.dPrice, p.order.insInfo);
  std::string text = global_func::GetTriggerPriceTypeText(p.cond.nOrderPriceKind);
  // Three ticks up reads "+3T" and two down "-2T"; the minus sign comes from the number itself.
  if (p.cond.nTicks != 0) text += (p.cond.nTicks > 0 ? "+" : "") + std::to_string(p.cond.nTicks) + "T";
  return text;
}

std::string CPreOrderMgr::GetTriggerSceneText(const PreOrderInfo& p, const QtCommon& qt) {
  // Entries without a price trigger have no scene to describe.
  if (p.nKind < PreOrderInfo::KIND_COND || p.nKind > PreOrderInfo::KIND_PROFIT) return "";
  return global_func::GetTriggerPriceTypeText(p.cond.nTriggerPriceKind) + ":" +
         global_func::FormatPriceByInst(qt.GetValue(p.cond.nTriggerPriceKind), p.order.insInfo);
}

std::string CPreOrderMgr::Describe(const PreOrderInfo& p) {
  const std::string colon = gLanguageMgr.GetColon();
  auto line = [&](const std::string& label, const std::string& value) { return label + colon + value + "\r\n"; };
  std::string text = line(gLanguageMgr.GetTips("PreOrderType", "预埋单类型"),
                          global_func::GetPreOrderKindText(p.nKind, p.bServer != 0)) +
                     line("合约代码", p.order.insInfo.strCode) +
                     line("交易方式", global_func::GetTradeTypeText(p.order.tradeType)) +
                     line("价格", GetPriceText(p)) + line("手数", std::to_string(p.order.nAmount)) +
                     line(gLanguageMgr.GetTips("TriCondition", "触发条件"), GetTriggerText(p));
  // Only these two kinds belong to a match, so only they get the extra line.
  if (p.nKind == PreOrderInfo::KIND_LOSS || p.nKind == PreOrderInfo::KIND_PROFIT)
    text += line(gLanguageMgr.GetTips("RelateMatchNo", "关联成交单号"), p.cond.GetRelateMatchNo());
  return text;
}

// Operation 1 logs an addition and 2 a change, both with full details; any other value logs a
// deletion with the id alone.
void CPreOrderMgr::WriteLog(const PreOrderInfo& p, int operation) {
  if (operation != 1 && operation != 2) {
    SXL_LOG("user", 3, "删除预埋单，ID:%d", p.nId);
    return;
  }
  std::string text = std::string(operation == 1 ? "添加" : "修改") + "预埋单,ID:" + std::to_string(p.nId) +
                     ",预埋单类型:" + global_func::GetPreOrderKindText(p.nKind, p.bServer != 0) +
                     ",合约:" + p.order.insInfo.strCode + ",交易方式:" +
                     global_func::GetTradeTypeText(p.order.tradeType) + ",价格:" + GetPriceText(p) +
                     ",手数:" + std::to_string(p.order.nAmount) + ",触发条件:" + GetTriggerText(p);
  if (p.nKind == PreOrderInfo::KIND_LOSS || p.nKind == PreOrderInfo::KIND_PROFIT)
    text += ",关联成交单:" + p.cond.GetRelateMatchNo();
  SXL_LOG("user", 3, "%s", text.c_str());
}
