// CCmdTarget and message maps, CWnd: handle maps, creation hook, subclassing, routing of
// messages, commands, notifications and their reflection.
#include <map>
#include <mutex>
#include <unordered_map>

#include "plat/afxwin.h"

// Binds window handles to CWnd objects and routes their messages to message-map handlers. Creating
// or subclassing a window installs AfxWndProc and keeps the previous procedure in m_pfnSuper.
// AfxWndProc finds the object in a process-wide map guarded by a mutex, AfxCallWndProc records the
// message for the thread, and WindowProc tries OnWndMsg before DefWindowProc. Command,
// notification and colour messages are offered to the child control first, owner-draw messages
// only after the parent declines. WM_NCDESTROY unbinds the object and ends in PostNcDestroy, after
// which it may no longer exist.
void afx_release_control(const CWnd* wnd);  // olectl.cpp

// ---- CCmdTarget ------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  // The entry with a null pfn ends the scan in DispatchMap, and the null base pointer in the map
  // below ends the walk up the class chain.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches from the most derived map towards the base, taking entries in table order. An entry
// whose pfn returns zero does not stop the search, so later entries and base classes still get
// their turn.
BOOL CCmdTarget::DispatchMap(UINT message, UINT code, UINT id, WPARAM wp, LPARAM lp, LRESULT* result) {
  bool command = message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND ||
                 message == WM_REFLECT_BASE + WM_NOTIFY;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      // Registered messages get their number at run time, so such an entry stores 0xC000 and keeps
      // in nSig the address of the variable holding the real number. It is read at each dispatch.
      if (e->nMessage == 0xC000) {
        if (message < 0xC000 || !e->nSig || *(const UINT*)e->nSig != message) continue;
      } else if (e->nMessage != message) {
        continue;
      }
      // Code and id matter only for commands and notifications; for other messages the callers
      // pass 0 and they are not compared.
      if (command) {
        if (e->nCode != code) continue;
        bool reflect = message >= WM_REFLECT_BASE;
        // A reflected message is already at the control that sent it, so its id is not checked.
        // Otherwise nID to nLastID is an inclusive range, which lets one entry serve several
        // commands.
        if (!reflect && (id < e->nID || id > e->nLastID)) continue;
      }
      LRESULT r = 0;
      if (e->pfn(this, wp, lp, &r, e)) {
        if (result) *result = r;
        return TRUE;
      }
    }
    if (!map->pfnGetBaseMap) break;
  }
  return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (pHandlerInfo && nCode == CN_COMMAND) {
    // only asks whether a handler exists (command-UI updates enable what is handled)
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
      for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
        if (e->nMessage == WM_COMMAND && e->nCode == CN_COMMAND && nID >= e->nID && nID <= e->nLastID) return TRUE;
    return FALSE;
  }
  LRESULT r = 0;
  // The cast undoes the conversion to int made in DoUpdate. The full code travels as its own
  // argument, because the high word of wParam has room for only 16 bits.
  if ((UINT)nCode == CN_UPDATE_COMMAND_UI)
    return DispatchMap(WM_COMMAND, CN_UPDATE_COMMAND_UI, nID, MAKEWPARAM(nID, 0xFFFF), (LPARAM)pExtra, &r);
  return DispatchMap(WM_COMMAND, (UINT)nCode, nID, MAKEWPARAM(nID, nCode), (LPARAM)pExtra, &r);
}

// Begin passes +1, End passes -1 and Restore passes 0, so every Begin needs a matching End.
// Without an application object all three do nothing.
void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

void CCmdUI::Enable(BOOL bOn) {
  m_bEnabled = bOn;
  // Tells DoUpdate that a handler made its own choice, even if that choice equals the old state.
  m_bEnableChanged = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler) {
  // Cleared before the handler runs, so that the flag reflects this update and not an earlier one.
  // The test below looks at the flag and not at handled, so an update handler that left the flag
  // alone still gets the default state.
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    // no update handler: enabled when some target handles the command itself
    int probe = 0;
    // The address of probe only marks the call as a question: OnCmdMsg looks for an entry and does
    // not run the command.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &probe));
  }
  return handled;
}

// ---- handle maps -------------------------------------------------------------------------
namespace {

// Allocated once and never freed, like the map below, so that a static CWnd destroyed at program
// exit can still lock it.
std::mutex& map_mutex() {
  static auto* m = new std::mutex;
  return *m;
}
// Holds at most one object for a handle, shared by all threads. Callers must hold map_mutex()
// while they use it.
std::unordered_map<HWND, CWnd*>& permanent() {
  static auto* m = new std::unordered_map<HWND, CWnd*>;
  return *m;
}
// The thread's temporary objects, deleted at idle time and at the latest when the thread ends.
struct TemporaryWnds {
  std::unordered_map<HWND, CWnd*> map;
  // Clearing m_hWnd first makes ~CWnd skip its handle work: a wrapper does not own the window,
  // which may belong to a permanent object.
  ~TemporaryWnds() {
    for (auto& e : map) {
      e.second->m_hWnd = nullptr;
      delete e.second;
    }
  }
};
// Each thread has its own map, so no lock is needed, and a wrapper must not be passed to another
// thread.
std::unordered_map<HWND, CWnd*>& temporary() {
  thread_local TemporaryWnds t;
  return t.map;
}

// The message being handled on this thread (for Default and GetCurrentMessage).
struct ThreadState {
  MSG last{};
  // The object waiting for its window. AfxHookWindowCreate sets it and cbt_filter clears it on
  // taking the window, so null after creation means the object was attached.
  CWnd* creating = nullptr;
  HHOOK cbt = nullptr;
};
ThreadState& tstate() {
  thread_local ThreadState s;
  return s;
}

}  // namespace

// Invalidates every temporary pointer FromHandle has given out on this thread, so callers must not
// keep one across idle time.
void AfxDeleteTempMaps() {
  auto& t = temporary();
  std::unordered_map<HWND, CWnd*> old;
  // The map is emptied before any destructor runs, so code reached from a destructor cannot find a
  // wrapper that is being deleted.
  old.swap(t);
  for (auto& e : old) {
    e.second->m_hWnd = nullptr;
    delete e.second;
  }
  plat::afx_delete_temp_gdi_maps();
  CMenu::DeleteTempMap();
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd() = default;
// Only stores the handle. The object is not entered in the permanent map, which is how FromHandle
// makes its temporary wrappers.
CWnd::CWnd(HWND h) : m_hWnd(h) {}

CWnd::~CWnd() {
  afx_release_control(this);
  if (m_hWnd) {
    std::lock_guard<std::mutex> lk(map_mutex());
    auto it = permanent().find(m_hWnd);
    // The entry has to be this very object, since a wrapper can carry a handle that the map
    // assigns to another one.
    if (it != permanent().end() && it->second == this) {
      // a C++ object going away before its window: the window stays, unattached
      permanent().erase(it);
      // The old procedure is put back only while AfxWndProc is still on top. If other code has
      // subclassed the window since, writing here would cut that code out of the chain.
      if (m_pfnSuper && (WNDPROC)GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == AfxWndProc)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    }
  }
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lk(map_mutex());
  auto it = permanent().find(h);
  return it == permanent().end() ? nullptr : it->second;
}

// Looks for the permanent object, then for this thread's wrapper, and creates a wrapper as a last
// resort, so only a null handle gives null. The handle itself is not validated. The wrapper
// belongs to the thread's map and must not be deleted by the caller.
CWnd* PASCAL CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  if (CWnd* p = FromHandlePermanent(h)) return p;
  auto& t = temporary();
  auto it = t.find(h);
  if (it != t.end()) return it->second;
  CWnd* w = new CWnd(h);
  t[h] = w;
  return w;
}

// Keeps the pairing one to one: it refuses an object that already has a handle and a handle that
// already has an object. The window procedure is left alone, so attaching by itself brings no
// messages to the object.
BOOL CWnd::Attach(HWND h) {
  if (!h || m_hWnd) return FALSE;
  std::lock_guard<std::mutex> lk(map_mutex());
  if (permanent().count(h)) return FALSE;
  permanent()[h] = this;
  m_hWnd = h;
  return TRUE;
}

// Leaves the window procedure as it is; UnsubclassWindow is the call that restores it as well.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    std::lock_guard<std::mutex> lk(map_mutex());
    auto it = permanent().find(h);
    if (it != permanent().end() && it->second == this) permanent().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

// Attaches before changing the procedure, so that the first message to reach AfxWndProc already
// finds the object. PreSubclassWindow runs in between, with m_hWnd valid but the old procedure
// still in place.
BOOL CWnd::SubclassWindow(HWND h) {
  if (!::IsWindow(h) || !Attach(h)) return FALSE;
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
  // Storing AfxWndProc as its own predecessor would make DefWindowProc call back into this object
  // without end.
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = ::GetDlgItem(pParent ? pParent->m_hWnd : nullptr, (int)nID);
  return h ? SubclassWindow(h) : FALSE;
}

// Restores the procedure before giving up the handle, because both steps need the object's m_hWnd
// and m_pfnSuper.
HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

// ---- the window procedure ------------------------------------------------------------------
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // Handlers can send further messages, which arrive here nested. Saving and restoring the record
  // means that a WM_SIZE handler calling Default after sending another message still passes on
  // WM_SIZE.
  ThreadState& ts = tstate();
  MSG saved = ts.last;
  // Time and cursor position are filled with zeros, so users of GetCurrentMessage can rely only on
  // the window, message and parameters.
  ts.last = MSG{hWnd, nMsg, wParam, lParam, 0, {}};
  LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
  // pWnd may have been deleted by WM_NCDESTROY at this point; only locals and thread state are
  // used from here on.
  ts.last = saved;
  return r;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* p = CWnd::FromHandlePermanent(hwnd);
  // Reached when no permanent object is bound to the window, for instance after Detach left
  // AfxWndProc installed.
  if (!p) return ::DefWindowProcA(hwnd, msg, wp, lp);
  return AfxCallWndProc(p, hwnd, msg, wp, lp);
}
WNDPROC AfxGetAfxWndProc() { return AfxWndProc; }

namespace {
LRESULT CALLBACK cbt_filter(int code, WPARAM wp, LPARAM lp) {
  ThreadState& ts = tstate();
  // The system reports HCBT_CREATEWND before the window gets WM_NCCREATE and WM_CREATE, so
  // attaching here lets the object handle both.
  if (code == HCBT_CREATEWND && ts.creating) {
    CWnd* w = ts.creating;
    // Cleared before PreSubclassWindow and any later step, so child windows made during WM_CREATE
    // are not bound to this object.
    ts.creating = nullptr;  // only the first window created
    HWND h = (HWND)wp;
    w->Attach(h);
    w->PreSubclassWindow();
    WNDPROC old = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (old != AfxWndProc) w->m_pfnSuper = old;
  }
  return CallNextHookEx(ts.cbt, code, wp, lp);
}
}  // namespace

// Must be followed by AfxUnhookWindowCreate once the window call returns. A nested creation on the
// same thread reuses the installed hook.
void AfxHookWindowCreate(CWnd* pWnd) {
  ThreadState& ts = tstate();
  if (!ts.cbt) ts.cbt = SetWindowsHookExA(WH_CBT, cbt_filter, nullptr, 0);
  ts.creating = pWnd;
}

BOOL AfxUnhookWindowCreate() {
  ThreadState& ts = tstate();
  // A nested CreateEx, run from a WM_CREATE handler for example, may already have removed the
  // hook.
  if (ts.cbt) {
    UnhookWindowsHookEx(ts.cbt);
    ts.cbt = nullptr;
  }
  bool was = ts.creating != nullptr;
  // If creation failed before the hook ran, the object is still pending, and leaving it there
  // would bind it to the next unrelated window. The result is TRUE when the object was taken.
  ts.creating = nullptr;
  return !was;
}

// ---- creation ------------------------------------------------------------------------------
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    // When the creation hook replaces this procedure, DefWindowProcA becomes m_pfnSuper, so
    // messages no handler takes still get the standard treatment.
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = AFX_WNDCLASS_NAME;
    AfxRegisterClass(&wc);
    cs.lpszClass = AFX_WNDCLASS_NAME;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // The initializer follows the field order of CREATESTRUCT, which puts height before width and y
  // before x.
  CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
                  (LONG)dwStyle, lpszWindowName, lpszClassName, dwExStyle};
  // An override may change any field of cs or cancel by returning FALSE, which is why the window
  // call below reads its arguments from cs. PostNcDestroy runs on cancelling so that an object
  // that deletes itself there is not leaked.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // a window destroyed while it was being created has had its WM_NCDESTROY (and
  // PostNcDestroy, which may have deleted this object); one never made has not
  BOOL hooked = AfxUnhookWindowCreate();
  if (!h) {
    if (!hooked) PostNcDestroy();
    return FALSE;
  }
  // Compares handles because the object may have been detached, or may have refused the window for
  // already having one.
  return m_hWnd == h;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // The rectangle gives edges while the other overload wants a size: {10, 20, 110, 70} becomes
  // position 10, 20 and size 100 by 50. For a child window the menu argument carries the control
  // id.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  // WS_CHILD is always added, so a top-level window has to go through CreateEx.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  // The window's own object may delete itself in PostNcDestroy (frames, views): then 'this'
  // is gone when ::DestroyWindow returns and must not be read, as MFC takes care of too.
  const bool own = FromHandlePermanent(h) == this;
  BOOL r = ::DestroyWindow(h);
  // a window that was never ours (temporary wrapper) just forgets the handle
  if (r && !own && m_hWnd == h && !FromHandlePermanent(h)) m_hWnd = nullptr;
  return r;
}

// Grows the client rectangle in place to the outer window size for the current styles. The FALSE
// means that no menu bar is counted.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

// ---- message routing ----------------------------------------------------------------------
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  // r holds the handler's result if OnWndMsg took the message. When it reports TRUE the object may
  // already be deleted, so no member is read after it.
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed control keeps its native behaviour through its earlier procedure; the plain
  // default serves windows without one.
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the recorded message with its original parameters. A handler that wants different
// values must call DefWindowProc itself.
LRESULT CWnd::Default() {
  const MSG& m = tstate().last;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Points into the thread's state, so the contents are meaningful only while a message is being
// handled, and should be copied if kept.
const MSG* CWnd::GetCurrentMessage() { return &tstate().last; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  BOOL handled = FALSE;
  if (message == WM_COMMAND) {
    handled = OnCommand(wParam, lParam);
    r = handled ? 0 : r;
  } else if (message == WM_NOTIFY) {
    auto* hdr = (NMHDR*)lParam;
    // A missing header or a code of 0 is left unhandled and goes on to DefWindowProc. OnNotify
    // relies on this test and reads the header without checking it.
    if (hdr && hdr->code != 0) handled = OnNotify(wParam, lParam, &r);
  } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && lParam &&
             ReflectLastMsg((HWND)lParam, &r)) {
    handled = TRUE;  // the control answered its own colour message
  } else {
    // Also reached by colour messages whose control gave no answer, which lets the parent's own
    // handler choose the brush. Owner-draw reflection comes second, so a parent's handler takes
    // precedence over the control's.
    handled = DispatchMap(message, 0, 0, wParam, lParam, &r);
    if (!handled) handled = ReflectOwnerDraw(message, wParam, lParam, &r);
  }
  if (message == WM_NCDESTROY) {
    // the window is gone: the object lets go of it
    if (!handled) r = DefWindowProc(message, wParam, lParam);
    HWND h = m_hWnd;
    if (m_pfnSuper && (WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC) == AfxWndProc)
      SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    Detach();
    afx_release_control(this);
    // Comes last because an override may delete this object; only r and pResult are touched
    // afterwards. Returning TRUE keeps WindowProc from calling DefWindowProc on it.
    PostNcDestroy();
    if (pResult) *pResult = r;
    return TRUE;
  }
  if (handled && pResult) *pResult = r;
  return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the id and the high word the notification code: 0x030003E9 is code 0x300 from
  // control 1001. Overrides that want to see commands before the maps do so here.
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  HWND hCtl = (HWND)lParam;
  if (hCtl) {
    // a control's notification: the control itself may take it (reflection)
    if (ReflectLastMsg(hCtl)) return TRUE;
  }
  LRESULT r = 0;
  return DispatchMap(WM_COMMAND, (UINT)nCode, nID, wParam, lParam, &r);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = (NMHDR*)lParam;
  // The control is asked first, and the parent's map is searched only if it declines.
  if (hdr->hwndFrom && ReflectLastMsg(hdr->hwndFrom, pResult)) return TRUE;
  return DispatchMap(WM_NOTIFY, hdr->code, (UINT)hdr->idFrom, (WPARAM)hdr->idFrom, lParam, pResult);
}

// Forwards the message recorded by AfxCallWndProc, not one passed in, so it is valid only while
// the parent is handling that message. Children without a permanent object have no map of their
// own and are skipped.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* child = FromHandlePermanent(hWndChild);
  if (!child) return FALSE;
  const MSG& m = tstate().last;
  return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

// Owner-draw messages a parent does not handle itself go back to the control they
// describe (CListBox::DrawItem, CComboBox::MeasureItem ...).
BOOL CWnd::ReflectOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!lParam) return FALSE;
  HWND child = nullptr;
  switch (message) {
    case WM_DRAWITEM:
      // For a menu item hwndItem holds a menu handle, so there is no control to forward to.
      if (((DRAWITEMSTRUCT*)lParam)->CtlType == ODT_MENU) return FALSE;
      child = ((DRAWITEMSTRUCT*)lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      if (((MEASUREITEMSTRUCT*)lParam)->CtlType == ODT_MENU) return FALSE;
      // This structure carries no window handle, only the control's id, so the child has to be
      // looked up.
      child = ::GetDlgItem(m_hWnd, (int)((MEASUREITEMSTRUCT*)lParam)->CtlID);
      break;
    case WM_COMPAREITEM: child = ((COMPAREITEMSTRUCT*)lParam)->hwndItem; break;
    case WM_DELETEITEM: child = ((DELETEITEMSTRUCT*)lParam)->hwndItem; break;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: child = (HWND)lParam; break;
    default: return FALSE;
  }
  // Refusing the window itself prevents an object from receiving its own message as if it came
  // from a child.
  if (!child || child == m_hWnd) return FALSE;
  CWnd* w = FromHandlePermanent(child);
  return w ? w->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

// Both ReflectLastMsg and ReflectOwnerDraw come through here, so an override sees every reflected
// message before the control's map does.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Adds WM_REFLECT_BASE to the message so that the control's map can tell a message sent to its
// parent about it from one sent to itself. The id is passed as 0 because DispatchMap ignores it
// for reflected messages.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  BOOL handled = FALSE;
  switch (message) {
    case WM_COMMAND:
      handled = DispatchMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, &r);
      break;
    case WM_NOTIFY: {
      auto* hdr = (NMHDR*)lParam;
      handled = DispatchMap(WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0, wParam, lParam, &r);
      break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The seven colour messages share one map entry, and lParam carries the kind instead of the
      // window: WM_CTLCOLORSTATIC gives 0x138 - 0x132 = 6.
      handled = DispatchMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, wParam, (LPARAM)(message - WM_CTLCOLORMSGBOX), &r);
      break;
    default:
      // An already reflected message is not shifted a second time.
      if (message >= WM_REFLECT_BASE) break;
      handled = DispatchMap(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, &r);
  }
  if (handled && pResult) *pResult = r;
  return handled;
}

// Goes straight to this object's message map, without OnCommand and without offering the command
// to a control. wParam is rebuilt for handlers that read it.
BOOL CWnd::DispatchCommand(UINT nID, int nCode, LPARAM lParam, LRESULT* pResult) {
  return DispatchMap(WM_COMMAND, (UINT)nCode, nID, MAKEWPARAM(nID, nCode), lParam, pResult);
}

// FALSE means the message was not consumed and should be translated and dispatched as usual.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendNotifyMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    // With bOnlyPerm, a child without a permanent object is skipped together with everything below
    // it, since the recursion needs w. Without it, FromHandle may create a wrapper for every child
    // visited. The child must survive the message, because its handle is used to find the next
    // sibling.
    CWnd* w = bOnlyPerm ? FromHandlePermanent(c) : FromHandle(c);
    if (w) ::SendMessageA(c, message, wParam, lParam);
    if (bDeep && w) w->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

// ---- default handlers ------------------------------------------------------------------------
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// These defaults ignore their parameters and let Default() pass on the recorded message, so an
// override that calls its base version with changed arguments does not change what the window
// receives. The casts only fit the result to the handler's return type.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return (BOOL)Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
// For a subclassed control the reply comes from its earlier procedure, so the keys it asks a
// dialog for stay the same.
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return (HCURSOR)Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
// Returns the brush chosen by default processing; an override that returns its own brush must keep
// it alive while the control paints with it.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnNcMouseLeave() { Default(); }
void CWnd::OnNcMouseHover(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }

// CWnd's own map is empty: every message it does not route goes to DefWindowProc.
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* PASCAL CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr}};
  // Links to the map of CCmdTarget, so a search that starts in a derived window class passes
  // through here and ends there.
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}
