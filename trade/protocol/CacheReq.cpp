/*
 * Each item forwards to gDelayReqHandler when the queue runs it; the two that carry a trade type
 * do so only while that type is valid.
 */
#include "CacheReq.h"

#include "DelayReqHandler.h"


void CCacheReqRisk::DoWork() { gDelayReqHandler.ReqRisk(); }
void CCacheReqOrderFlow::DoWork() { gDelayReqHandler.ReqOrderFlow(); }
void CCacheReqMatchFlow::DoWork() { gDelayReqHandler.ReqMatchFlow(); }
void CCacheReqFund::DoWork() { gDelayReqHandler.ReqFundSurplus(); }

void CCacheReqOrderAfterData::DoWork() {
  if (m_type.IsValid()) gDelayReqHandler.ReqAfterOrder(m_type);
}

void CCacheReqMatchAfterData::DoWork() {
  if (m_type.IsValid()) gDelayReqHandler.ReqAfterMatch(m_type);
}
