#include "TipsHandle.h"

#include <atomic>
#include <set>

#include "DuiMgr.h"
#include "GlobalMsg.h"
#include "TipsWnd.h"

namespace ZYNS {

namespace {
// The live tips handles, guarded by the section (the host tests membership on the UI thread).
struct LiveHandles {
  LiveHandles() { ::InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::set<const CTipsHandle*> handles;
};
LiveHandles& live() {
  static auto* l = new LiveHandles;  // outlives every handle
  return *l;
}
}  // namespace

CTipsHandle::CTipsHandle() : m_timer(this, &CTipsHandle::OnTimer) {
  CAutoLock guard(&live().lock);
  live().handles.insert(this);
}

CTipsHandle::~CTipsHandle() {
  {
    CAutoLock guard(&live().lock);
    live().handles.erase(this);
  }
  if (CTipsWndBase* shared = dui_mgr.GetTipsWnd())
    if (::IsWindow(shared->GetSafeHwnd())) shared->ShowTips(FALSE, CRect());
  m_timer.Stop();
}

void CTipsHandle::DelayTips(BOOL start) {
  if (!start) {
    m_timer.Stop();
    return;
  }
  if (m_timer.GetId()) return;
  m_hTarget = GetWnd();
  m_timer.Start(300, TIME_ONESHOT);
}

void CTipsHandle::OnTimer(UINT timer_id) {
  if (!timer_id || timer_id != m_timer.GetId()) return;
  m_timer.Stop();
  HWND target = m_hTarget;
  // the send is the last use of this handle on this thread
  if (::show_ctrl_tips) ::SendMessageA(target, ::show_ctrl_tips, (WPARAM)this, 0);
}

int CTipsHandle::ShowLiveTips(WPARAM handle) {
  auto* h = reinterpret_cast<CTipsHandle*>(handle);
  {
    CAutoLock guard(&live().lock);
    if (!live().handles.count(h)) return 0;
  }
  h->ShowTips(em_show_tips);
  return 1;
}

void CTipsHandle::ShowTips(E_SHOW_MODE mode) {
  CAutoLock guard(m_lock);
  TIPS_INFO info;
  info.tips_wnd = dui_mgr.GetTipsWnd();
  info.show = mode == em_show_tips ? 1 : 0;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  info.anchor = CRect(cursor, cursor);
  DoShowTips(info);
  CTipsWndBase* wnd = info.tips_wnd;
  if (!wnd || !::IsWindow(wnd->GetSafeHwnd())) return;
  // hiding tips that do not show: the next showing sets them afresh
  if (mode == em_hide_tips && !::IsWindowVisible(wnd->GetSafeHwnd())) return;
  if (mode == em_refresh_tips) info.show = ::IsWindowVisible(wnd->GetSafeHwnd()) ? 1 : 0;
  if (info.text.IsEmpty()) wnd->GetWindowText(info.text);
  wnd->SetStyle((DWORD)info.style);
  wnd->SetShowOffset(info.offset);
  wnd->SetTipsText(info.text);
  wnd->ShowTips(info.show, info.anchor);
}

}  // namespace ZYNS
