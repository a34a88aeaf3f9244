/*
 * Carries input from two thread hooks to subscribers and lets observers watch a single window's
 * messages. A hook procedure calls each subscriber under a lock; the CHookMgr subscribers pack the
 * event into st_hook_msg_info and broadcast it through clibc_mgr. Separately, CWndMsgPassHandle
 * replaces a window's procedure and finds its object through a map keyed by HWND. That part needs
 * Init before Start, and Stop before the object goes away or the map is released.
 */
#include "HookMgr.h"

#include <map>
#include <set>

#include "GlobalMsg.h"
#include "LockSection.h"
#include "ZYControlsApp.h"

namespace ZYNS {

namespace {

// One installed thread hook with its subscribers, guarded by the section. Made on first
// use (installing the hook for the calling thread), removed at process exit.
template <class NOTIFY, int KIND>
struct CHookData {
  CHookData() {
    ::InitializeCriticalSection(&lock);
    // The hook covers only the thread that first calls Get, so the first Init call must come from
    // the thread whose input is wanted. A null module is right because that thread and the
    // procedure belong to this process.
    hook = ::SetWindowsHookExA(KIND, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~CHookData() {
    if (hook) ::UnhookWindowsHookEx(hook);
    ::DeleteCriticalSection(&lock);
  }
  static CHookData& Get() {
    // One instance exists per NOTIFY and KIND pair, so keyboard and mouse have separate locks and
    // sets.
    static CHookData data;
    return data;
  }
  // Calls f on every subscriber in set order; each may remove itself meanwhile.
  template <class F>
  void ForEach(F f) {
    CAutoLock guard(&lock);
    for (auto it = subscribers.begin(); it != subscribers.end();) {
      // Steps on before the call, because erasing a set element invalidates only iterators to that
      // element. Removing the following subscriber from inside f would still break the loop. The
      // lock is held during f, and a critical section lets its own thread enter again.
      NOTIFY* n = *it++;
      f(n);
    }
  }
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam);

  HHOOK hook = nullptr;
  CRITICAL_SECTION lock;
  std::set<NOTIFY*> subscribers;
};

using KeyboardData = CHookData<KeyboardHook::Notify, WH_KEYBOARD>;
using MouseData = CHookData<MouseHook::Notify, WH_MOUSE>;

template <>
LRESULT CALLBACK KeyboardData::Proc(int code, WPARAM wParam, LPARAM lParam) {
  KeyboardData& d = Get();
  // Other codes go straight to the next hook. That includes HC_NOREMOVE, sent for messages that
  // were peeked but left in the queue, which would otherwise be reported twice.
  if (code == HC_ACTION) {
    // Bit 31 is the transition state: 0xC01E0001 is a release, 0x001E0001 a press.
    bool up = (lParam & 0x80000000) != 0;
    d.ForEach([&](KeyboardHook::Notify* n) {
      if (up) n->OnKeyUp(wParam, lParam);
      else n->OnKeyDown(wParam, lParam);
    });
  }
  return ::CallNextHookEx(d.hook, code, wParam, lParam);
}

template <>
LRESULT CALLBACK MouseData::Proc(int code, WPARAM wParam, LPARAM lParam) {
  MouseData& d = Get();
  auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  if (code == HC_ACTION && info) {
    int x = info->pt.x, y = info->pt.y;
    void (MouseHook::Notify::*event)(int, int) = nullptr;
    switch (wParam) {
      // Client and non-client messages share one event, so a press on a title bar also arrives as
      // OnLButtonDown. This works because pt is in screen coordinates for both. Messages not
      // listed, such as the wheel, leave event null and are not reported.
      case WM_MOUSEMOVE: case WM_NCMOUSEMOVE: event = &MouseHook::Notify::OnMouseMove; break;
      case WM_LBUTTONDOWN: case WM_NCLBUTTONDOWN: event = &MouseHook::Notify::OnLButtonDown; break;
      case WM_LBUTTONUP: case WM_NCLBUTTONUP: event = &MouseHook::Notify::OnLButtonUp; break;
      case WM_MBUTTONDOWN: case WM_NCMBUTTONDOWN: event = &MouseHook::Notify::OnMButtonDown; break;
      case WM_RBUTTONDOWN: case WM_NCRBUTTONDOWN: event = &MouseHook::Notify::OnRButtonDown; break;
      default: break;
    }
    if (event) d.ForEach([&](MouseHook::Notify* n) { (n->*event)(x, y); });
  }
  return ::CallNextHookEx(d.hook, code, wParam, lParam);
}

void BroadcastHook(UINT message, UINT param1, UINT param2) {
  st_hook_msg_info info{message, param1, param2};
  if (::hook_message) clibc_mgr.Broadcast(::hook_message, (WPARAM)&info, 0, false);
}

// Keeps the low 16 bits of each coordinate: x -5 and y 20 give 0x0014FFFB. Receivers must read
// each half as a signed short to get negative positions back.
UINT ScreenPoint(int x, int y) { return (UINT)MAKELONG(x, y); }

template <class DATA, class HOOK, class NOTIFY>
int AddSubscriber(HOOK*& field) {
  if (field) return 0;
  HOOK* hook = new HOOK;
  DATA& data = DATA::Get();
  CAutoLock guard(&data.lock);
  // The cast yields the NOTIFY base, whose address can differ from that of the hook object because
  // of the two base classes. RemoveSubscriber must use the same cast to find the entry.
  data.subscribers.insert(static_cast<NOTIFY*>(hook));
  field = hook;
  return 1;
}

template <class DATA, class HOOK, class NOTIFY>
int RemoveSubscriber(HOOK*& field) {
  if (!field) return 0;
  DATA& data = DATA::Get();
  {
    CAutoLock guard(&data.lock);
    // Leaves the set under the lock before the delete below, so the hook procedure cannot pick up
    // a freed pointer.
    data.subscribers.erase(static_cast<NOTIFY*>(field));
  }
  delete field;
  field = nullptr;
  return 1;
}

}  // namespace

CHookBase::~CHookBase() {}

// Narrowing to UINT keeps all the key flags, which fit in 32 bits.
void CKeyboardHook::OnKeyDown(WPARAM wParam, LPARAM lParam) { BroadcastHook(WM_KEYDOWN, (UINT)wParam, (UINT)lParam); }
void CKeyboardHook::OnKeyUp(WPARAM wParam, LPARAM lParam) { BroadcastHook(WM_KEYUP, (UINT)wParam, (UINT)lParam); }

void CMouseHook::OnMouseMove(int x, int y) { BroadcastHook(WM_MOUSEMOVE, ScreenPoint(x, y), 0); }
void CMouseHook::OnLButtonDown(int x, int y) { BroadcastHook(WM_LBUTTONDOWN, ScreenPoint(x, y), 0); }
void CMouseHook::OnLButtonUp(int x, int y) { BroadcastHook(WM_LBUTTONUP, ScreenPoint(x, y), 0); }
void CMouseHook::OnMButtonDown(int x, int y) { BroadcastHook(WM_MBUTTONDOWN, ScreenPoint(x, y), 0); }
void CMouseHook::OnRButtonDown(int x, int y) { BroadcastHook(WM_RBUTTONDOWN, ScreenPoint(x, y), 0); }

// The hook singletons may be gone at exit: the subscribers are only freed here.
CHookMgr::~CHookMgr() {
  delete m_pMouse;
  delete m_pKeyboard;
}

int CHookMgr::InitKeyboardHook() { return AddSubscriber<KeyboardData, CKeyboardHook, KeyboardHook::Notify>(m_pKeyboard); }
int CHookMgr::InitMouseHook() { return AddSubscriber<MouseData, CMouseHook, MouseHook::Notify>(m_pMouse); }
int CHookMgr::ReleaseKeyboardHook() {
  return RemoveSubscriber<KeyboardData, CKeyboardHook, KeyboardHook::Notify>(m_pKeyboard);
}
int CHookMgr::ReleaseMouseHook() { return RemoveSubscriber<MouseData, CMouseHook, MouseHook::Notify>(m_pMouse); }

// For example, 0x001E0001 gives true and 0x401E0001 false. Key-up flags have this bit set as well,
// so they give false.
bool IsFirstKeyDown(UINT flags) { return (flags & 0x40000000u) == 0; }

// ---- CWndMsgPassHandle ------------------------------------------------------------------------
namespace {
std::map<HWND, CWndMsgPassHandle*>* sm_pMapProcData = nullptr;
}  // namespace

void CWndMsgPassHandle::Init() {
  if (!sm_pMapProcData) sm_pMapProcData = new std::map<HWND, CWndMsgPassHandle*>;
}

void CWndMsgPassHandle::Release() {
  // Frees the map only, not the handles in it. Stop every handle first, since WindowProc needs the
  // map to find the former procedure.
  delete sm_pMapProcData;
  sm_pMapProcData = nullptr;
}

CWndMsgPassHandle* CWndMsgPassHandle::GetHandle(HWND hwnd) {
  if (!sm_pMapProcData) return nullptr;
  auto it = sm_pMapProcData->find(hwnd);
  return it == sm_pMapProcData->end() ? nullptr : it->second;
}

bool CWndMsgPassHandle::AddHandle(HWND hwnd, CWndMsgPassHandle* handle) {
  if (!sm_pMapProcData) return false;
  // emplace keeps an existing entry and returns false, so a window's first handle is not replaced.
  return sm_pMapProcData->emplace(hwnd, handle).second;
}

void CWndMsgPassHandle::DelHandle(HWND hwnd) {
  if (sm_pMapProcData) sm_pMapProcData->erase(hwnd);
}

int CWndMsgPassHandle::Start(HWND hwnd) {
  if (!::IsWindow(hwnd) || GetHandle(hwnd) || !sm_pMapProcData) return 0;
  // The object remembers one window and one former procedure, so call Stop before starting it on
  // another window.
  m_pOldProc = (WNDPROC)::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&WindowProc);
  m_hWnd = hwnd;
  AddHandle(hwnd, this);
  return 1;
}

void CWndMsgPassHandle::Stop() {
  if (m_hWnd && ::IsWindow(m_hWnd) && m_pOldProc) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pOldProc);
  // Removes the entry only if it is this object's own, so another handle registered for the window
  // survives.
  if (m_hWnd && GetHandle(m_hWnd) == this) DelHandle(m_hWnd);
  m_hWnd = nullptr;
  m_pOldProc = nullptr;
}

void CWndMsgPassHandle::Add(IMsgPassHandleInterface* subscriber) {
  // A duplicate would get each message twice. Subscribers are not owned and must call Del before
  // they are destroyed.
  for (IMsgPassHandleInterface* s : m_subscribers)
    if (s == subscriber) return;
  m_subscribers.push_back(subscriber);
}

void CWndMsgPassHandle::Del(IMsgPassHandleInterface* subscriber) {
  for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it)
    if (*it == subscriber) {
      m_subscribers.erase(it);
      return;
    }
}

LRESULT CALLBACK CWndMsgPassHandle::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWndMsgPassHandle* handle = GetHandle(hwnd);
  if (!handle) return 1;
  std::vector<IMsgPassHandleInterface*> subscribers = handle->m_subscribers;  // one may leave meanwhile
  // Copied before the callbacks, because a subscriber may call Stop, which sets m_pOldProc to
  // null.
  WNDPROC old = handle->m_pOldProc;
  // Return values are ignored, so a subscriber can watch a message but not block it. One removed
  // during this loop is still called from the copy, so it must outlive the dispatch.
  for (IMsgPassHandleInterface* s : subscribers) s->PassMsgProcBegin(hwnd, message, wParam, lParam);
  // The former procedure may be a special handle instead of a plain address, so it has to be
  // called through CallWindowProcA.
  return ::CallWindowProcA(old, hwnd, message, wParam, lParam);
}

}  // namespace ZYNS
