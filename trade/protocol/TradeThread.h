// The module's thread bases: CThreadInferface (a POSIX thread with a stop flag),
// CWorkThreadBase<T> (a first-in first-out queue of actions served one at a time by that thread,
// never under the lock), the work thread gWorkThreadHandler (pre-order sends and result sounds)
// and CThreadBase (one ZYNS::CThreadEx run once) for the push and simulation threads.
#pragma once
#include <pthread.h>

#include <atomic>
#include <list>
#include <map>
#include <string>

#include "ThreadEx.h"

class CThreadInferface {
 public:
  CThreadInferface() = default;
  virtual ~CThreadInferface() = default;
  CThreadInferface(const CThreadInferface&) = delete;
  CThreadInferface& operator=(const CThreadInferface&) = delete;

  // 0 when running already; otherwise the result of creating the thread (0 on success).
  virtual int Start();
  // Sets the stop flag and notifies; returns once the thread ended, at once on the thread itself.
  virtual void Stop();
  bool IsRunning() const { return m_nRunning.load() != 0; }

 protected:
  virtual int Run() = 0;
  virtual void Notify() = 0;
  virtual void OnStart() = 0;
  virtual void OnExit() = 0;
  // Waits for the thread unless called on it (then the thread is detached); a thread that was
  // never created is not waited for.
  void Join();
  bool IsStopRequested() const { return m_nStop.load() != 0; }
  void RequestStop() { m_nStop.store(1); }

 private:
  static void* Entry(void* self);

  pthread_t m_thread{};
  bool m_bCreated = false;
  std::atomic<int> m_nStop{0};
  std::atomic<int> m_nRunning{0};
  std::atomic<int> m_nAlive{0};  // the last thread made has not left Entry yet
};

struct ActionPara {
  void SetValue(const std::string& key, const std::string& value) { values[key] = value; }
  // "" for an absent key.
  std::string GetValue(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  int nKind = 0;
  std::map<std::string, std::string> values;
  int nParam = 0;
};

template <class T>
class CWorkThreadBase : public CThreadInferface {
 public:
  CWorkThreadBase() {
    pthread_mutex_init(&m_mutex, nullptr);
    pthread_cond_init(&m_cond, nullptr);
  }
  ~CWorkThreadBase() override {
    CThreadInferface::Stop();
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
  }

  void Post(const T& action) {
    pthread_mutex_lock(&m_mutex);
    m_queue.push_back(action);
    pthread_cond_signal(&m_cond);
    pthread_mutex_unlock(&m_mutex);
  }
  size_t GetQueueSize() {
    pthread_mutex_lock(&m_mutex);
    const size_t n = m_queue.size();
    pthread_mutex_unlock(&m_mutex);
    return n;
  }

 protected:
  virtual void DoAction(T& action) = 0;

  int Run() override {
    while (!IsStopRequested()) {
      pthread_mutex_lock(&m_mutex);
      while (m_queue.empty() && !IsStopRequested()) pthread_cond_wait(&m_cond, &m_mutex);
      if (IsStopRequested()) {
        m_queue.clear();
        pthread_mutex_unlock(&m_mutex);
        break;
      }
      if (m_queue.empty()) {
        pthread_mutex_unlock(&m_mutex);
        continue;
      }
      T action = m_queue.front();
      m_queue.pop_front();
      pthread_mutex_unlock(&m_mutex);
      DoAction(action);
    }
    // Actions still queued when the flag is seen are discarded, also after the last action.
    pthread_mutex_lock(&m_mutex);
    m_queue.clear();
    pthread_mutex_unlock(&m_mutex);
    return 0;
  }
  // The flag is published and signalled under the queue's mutex, so a thread about to wait
  // cannot miss it.
  void Notify() override {
    if (!IsRunning()) return;
    pthread_mutex_lock(&m_mutex);
    RequestStop();
    pthread_cond_signal(&m_cond);
    pthread_mutex_unlock(&m_mutex);
    Join();
  }
  void OnStart() override {}
  void OnExit() override {}

 private:
  std::list<T> m_queue;
  pthread_mutex_t m_mutex;
  pthread_cond_t m_cond;
};

class CWorkThreadHandler : public CWorkThreadBase<ActionPara> {
 public:
  enum { KIND_SEND_PRE_ORDER = 2, KIND_PLAY_SOUND = 3 };
  ~CWorkThreadHandler() override { CThreadInferface::Stop(); }

  // Claims the pre-order (gPreOrderMgr.Claim) and queues its automatic send (kind 2, the id as
  // parameter); false, queueing nothing, when the claim is refused.
  bool PostSendPreOrder(int id);
  // Sends a claimed pre-order as an order: the stop price, the limit check, 400101 with the
  // pre-order id, the state (1 sent, 2 failed, 0 again for "ZY4013" of an automatic send or a
  // price outside the limits), 2052 (id, 1) and the partner of a sent stop order removed.
  void SendOrder(int id, bool byUser);
  // Queues one sound (an action of kind 3 whose only key is the name).
  void PostPlaySound(const std::string& name);
  // "" nothing; "s" a beep of 1000 Hz for 500 ms; otherwise the file, asynchronously (cutting
  // the sound playing).
  static void PlaySoundFile(const std::string& name);

 protected:
  void DoAction(ActionPara& action) override;
};

extern CWorkThreadHandler gWorkThreadHandler;

class CThreadBase {
 public:
  CThreadBase() = default;
  virtual ~CThreadBase() = default;
  CThreadBase(const CThreadBase&) = delete;
  CThreadBase& operator=(const CThreadBase&) = delete;

  // 0 when a thread exists already; otherwise starts Run once on a new thread and returns 1.
  int Start();
  // 0 without a thread; otherwise stops it (waiting up to ms) and returns 1.
  int Stop(DWORD ms);
  bool IsPlanStop() const { return m_thread.IsPlanStop(); }

 protected:
  // Loops until IsPlanStop.
  virtual void Run() = 0;

 private:
  static unsigned int Entry(void* self);
  ZYNS::CThreadEx m_thread;
};
