#include "TradeThread.h"

#include <sched.h>
#include <windows.h>

CWorkThreadHandler gWorkThreadHandler;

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

void CWorkThreadHandler::PlaySoundFile(const std::string& name) {
  if (name.empty()) return;
  if (name == "s")
    Beep(1000, 500);
  else
    PlaySoundA(name.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

void CWorkThreadHandler::DoAction(ActionPara& action) {
  // Kind 2 (a pre-order send) is served once the pre-order manager exists.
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
