// The delayed-query worker: account refresh requests queue as actions, actions of one kind
// merge, and the thread runs the needed queries at least the delay after a batch's first action.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>

#include "TradeThread.h"
#include "TradeType.h"

struct CancelInfo;

template <class T>
class CDelayReqBase : public CThreadInferface {
 public:
  ~CDelayReqBase() override { CThreadInferface::Stop(); }

  void SetDelay(int ms) {
    if (ms > 0) m_nDelay = ms;
  }
  int GetDelay() const { return m_nDelay; }
  // Merges into the first queued action of its kind that absorbs it, else appends.
  void AddAction(const T& action) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool absorbed = false;
    for (T& queued : m_queue)
      if (queued.nKind == action.nKind && !MergeAction(queued, action)) {
        absorbed = true;
        break;
      }
    if (!absorbed) m_queue.push_back(action);
    if (!m_queue.empty()) m_cond.notify_one();
  }
  size_t GetQueueSize() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_queue.size();
  }

 protected:
  // True keeps both actions.
  virtual bool MergeAction(T& queued, const T& action) { return true; }
  virtual void DoAction(std::deque<T>& batch) = 0;

  int Run() override {
    for (;;) {
      std::unique_lock<std::recursive_mutex> lock(m_mutex);
      m_cond.wait(lock, [this] { return !m_queue.empty() || IsStopRequested(); });
      if (IsStopRequested()) break;
      // The delay; actions added meanwhile join the batch.
      m_cond.wait_for(lock, std::chrono::milliseconds(m_nDelay), [this] { return IsStopRequested(); });
      if (IsStopRequested()) break;
      std::deque<T> batch;
      batch.swap(m_queue);
      lock.unlock();
      DoAction(batch);
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_queue.clear();
    return 0;
  }
  void Notify() override {
    if (!IsRunning()) {
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      m_queue.clear();
      return;
    }
    {
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      RequestStop();
      m_cond.notify_all();
    }
    Join();
  }
  void OnStart() override {}
  void OnExit() override {}

 private:
  std::deque<T> m_queue;
  std::recursive_mutex m_mutex;
  std::condition_variable_any m_cond;
  int m_nDelay = 500;
};

class CDelayReqHandler : public CDelayReqBase<ActionPara> {
 public:
  enum { KIND_ACCOUNT = 1, KIND_FUND = 4, KIND_STORAGE = 5, KIND_DEFER_FORWARD = 6, KIND_RISK = 7,
         KIND_ORDER_FLOW = 8, KIND_MATCH_FLOW = 9 };
  ~CDelayReqHandler() override { CThreadInferface::Stop(); }

  // False, starting nothing, for a negative delay; otherwise at least 700 ms.
  bool Start(int delayMs);
  void ReqInitial();
  void ReqAfterOrder(const TradeType& type);
  void ReqAfterMatch(const TradeType& type);
  // Queues the after-order work item (slot 4 of gWorkCache) with the trade type of the order the
  // store knows by the cancel's order number; nothing for an unknown order.
  void ReqOrderAfterData(const CancelInfo& cancel);
  void ReqFundSurplus();
  void ReqStorage();
  void ReqDeferForward();
  void ReqRisk();
  void ReqOrderFlow();
  void ReqMatchFlow();

 protected:
  bool MergeAction(ActionPara& queued, const ActionPara& action) override;
  void DoAction(std::deque<ActionPara>& batch) override;

 private:
  void Queue(int kind, std::initializer_list<const char*> flags);
  static void AfterTradeFlags(ActionPara& a, const TradeType& type);
};

extern CDelayReqHandler gDelayReqHandler;
