/*
 * Numbers tips as they are added, finds and marks them by a walk over the list, and counts them by
 * read mark; GetTipsCount passes the counts out through a C interface, and CAlarmMgr empties its
 * own separate store.
 */
#include "TipsHandler.h"

#include "TradeLog.h"


namespace {
typedef std::lock_guard<std::recursive_mutex> Guard;
}

int CTipsHandler::Add(ResultTip tip) {
  Guard g(m_mutex);
  tip.nId = m_nNextId++;
  m_tips.push_back(std::move(tip));
  return m_tips.back().nId;
}

bool CTipsHandler::GetTip(int id, ResultTip& out) const {
  Guard g(m_mutex);
  for (const ResultTip& t : m_tips) {
    if (t.nId != id) continue;
    out = t;
    return true;
  }
  return false;
}

void CTipsHandler::SetRead(int id) {
  Guard g(m_mutex);
  for (ResultTip& t : m_tips)
    if (t.nId == id) t.bRead = 1;
}

int CTipsHandler::GetCount() const {
  Guard g(m_mutex);
  return static_cast<int>(m_tips.size());
}

int CTipsHandler::GetCountByRead(unsigned char read) const {
  Guard g(m_mutex);
  int n = 0;
  for (const ResultTip& t : m_tips) n += t.bRead == read;
  return n;
}

void CTipsHandler::GetTips(std::vector<ResultTip>& out, int filter) const {
  Guard g(m_mutex);
  out.clear();
  // With filter 2 the left side is false, so a tip passes when its bRead is not 1.
  for (const ResultTip& t : m_tips)
    if (filter == 0 || (filter == 1) == (t.bRead == 1)) out.push_back(t);
}

void CTipsHandler::Clear() {
  Guard g(m_mutex);
  m_tips.clear();
  m_nNextId = 0;
}

void CTipsHandler::GetCounts(int& total, int& unread) const {
  Guard g(m_mutex);
  // Both calls lock again inside this guard, so no Add or SetRead can fall between the two
  // numbers.
  total = GetCount();
  unread = GetCountByRead(0);
}

extern "C" int GetTipsCount(int* total, int* unread) {
  int all = 0, open = 0;
  gTipsHandler.GetCounts(all, open);
  if (total) *total = all;
  if (unread) *unread = open;
  return open;
}

void CAlarmMgr::Clear() {
  {
    Guard g(m_mutex);
    m_map.clear();
    m_nFlag = 0;
  }
  // Logged after the guard's block has ended, so the lock is not held during the write.
  TRADE_LOG_CLEARED("CAlarmMgr::Clear");
}
