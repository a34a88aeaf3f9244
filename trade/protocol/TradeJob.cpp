#include "TradeJob.h"


CTradeJobQueue::~CTradeJobQueue() { delete m_pQueue; }

CMThreadedJobQ* CTradeJobQueue::GetQueue() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_pQueue) m_pQueue = new CMThreadedJobQ;
  return m_pQueue;
}

void CTradeJobQueue::Start() { GetQueue()->Start(); }

void CTradeJobQueue::Stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pQueue) m_pQueue->Stop();
}

void CTradeJobQueue::addJob(CJob* job) { GetQueue()->addJob(job); }
