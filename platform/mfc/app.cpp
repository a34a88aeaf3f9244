// CWinThread, CWinApp, module state and resource switching, AfxRegisterWndClass, the
// window DCs and the wait cursor.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "plat/winbase.h"
#include "plat/afxwin.h"
#include "plat/userheadless.h"


// Decides which application object and module handles the calling thread works with, and drives
// that thread's message loop. Each thread may select a module state; without one it uses the
// program's, filled in on first use. A program CWinApp enters itself there when constructed, while
// one living in a library's image goes into a locked map instead. AfxWinMain expects the
// application object to exist already, hands it the start parameters, then calls InitInstance and
// Run. Run alternates idle work with PumpMessage, which offers a message to PreTranslateMessage
// before dispatching it.
HINSTANCE zy_module_of_address(const void* addr) {
  HMODULE h = nullptr;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, (LPCSTR)addr, &h)) return h;
  return nullptr;
}

// ---- module state ------------------------------------------------------------------------
namespace {
// Application objects constructed inside a library, by the library's module; guarded by
// lib_apps_mutex(). They belong to that library's module state, never to the program's.
std::mutex& lib_apps_mutex() {
  // Allocated and never deleted, like the map below, so a static CWinApp destroyed during program
  // exit can still lock and search them.
  static auto* m = new std::mutex;
  return *m;
}
std::map<HINSTANCE, CWinApp*>& lib_apps() {
  static auto* m = new std::map<HINSTANCE, CWinApp*>;
  return *m;
}
// The library whose image holds the object, or null for the program (or the heap).
HINSTANCE library_of_object(const void* obj) {
  HINSTANCE h = zy_module_of_address(obj);
  return h && h != GetModuleHandleA(nullptr) ? h : nullptr;
}
AFX_MODULE_STATE& app_state() {
  // Built on first use, because a global CWinApp constructor may need it before this file's own
  // globals would be ready.
  static AFX_MODULE_STATE s;
  return s;
}
AFX_MODULE_STATE*& current_state() {
  // Null means the thread has chosen no state and works with the program's.
  thread_local AFX_MODULE_STATE* s = nullptr;
  return s;
}
CWinThread*& current_thread() {
  thread_local CWinThread* t = nullptr;
  return t;
}
}  // namespace

void AfxSetThreadObject(CWinThread* t) { current_thread() = t; }

CWinApp* zy_module_app(HINSTANCE module) {
  if (!module) return nullptr;
  std::lock_guard<std::mutex> lk(lib_apps_mutex());
  auto it = lib_apps().find(module);
  return it == lib_apps().end() ? nullptr : it->second;
}

AFX_MODULE_STATE* AfxGetAppModuleState() {
  AFX_MODULE_STATE& s = app_state();
  if (!s.m_hCurrentInstanceHandle) {
    s.m_hCurrentInstanceHandle = GetModuleHandleA(nullptr);
    // A resource handle that was set earlier is kept; otherwise resources come from the program
    // itself.
    if (!s.m_hCurrentResourceHandle) s.m_hCurrentResourceHandle = s.m_hCurrentInstanceHandle;
  }
  return &s;
}
AFX_MODULE_STATE* AfxGetModuleState() {
  AFX_MODULE_STATE* s = current_state();
  return s ? s : AfxGetAppModuleState();
}
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
  // The state in effect is returned, not the raw slot, so the result is never null and can be
  // passed back later to restore it.
  AFX_MODULE_STATE* prev = AfxGetModuleState();
  current_state() = state;
  return prev;
}
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
// Changes the state itself, so every thread using the same module state sees the new resource
// handle.
void AfxSetResourceHandle(HINSTANCE h) { AfxGetModuleState()->m_hCurrentResourceHandle = h; }
CWinApp* AfxGetApp() {
  CWinApp* a = AfxGetModuleState()->m_pCurrentWinApp;
  // A module state without an application of its own falls back to the program's, which may also
  // be null.
  return a ? a : AfxGetAppModuleState()->m_pCurrentWinApp;
}
CWinThread* AfxGetThread() {
  CWinThread* t = current_thread();
  // A thread that registered no object is treated as the application's thread.
  return t ? t : AfxGetApp();
}
CWnd* AfxGetMainWnd() {
  CWinThread* t = AfxGetThread();
  return t ? t->GetMainWnd() : nullptr;
}

// ---- window classes ----------------------------------------------------------------------
BOOL AfxRegisterClass(WNDCLASSA* wc) {
  WNDCLASSA old;
  // Only the name and instance are compared; an existing class keeps its old style and handles.
  if (::GetClassInfoA(wc->hInstance, wc->lpszClassName, &old)) return TRUE;  // already there
  return ::RegisterClassA(wc) != 0;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // one name per combination, kept for the life of the program
  static std::mutex m;
  // Elements of a set do not move when it grows, so the returned name pointers stay valid and
  // equal requests get the same pointer.
  static auto* names = new std::set<std::string>;
  char buf[128];
  HINSTANCE inst = AfxGetInstanceHandle();
  // Style 11 without any handles gives a name ending in ":b"; with a handle, all three are
  // appended so that different combinations get different names.
  if (!hCursor && !hbrBackground && !hIcon)
    snprintf(buf, sizeof buf, "Afx:%p:%x", (void*)inst, nClassStyle);
  else
    snprintf(buf, sizeof buf, "Afx:%p:%x:%p:%p:%p", (void*)inst, nClassStyle, (void*)hCursor, (void*)hbrBackground,
             (void*)hIcon);
  // Held until the class is registered, so two threads asking for the same combination cannot both
  // find it missing and register it twice.
  std::lock_guard<std::mutex> lk(m);
  auto it = names->insert(buf).first;
  WNDCLASSA wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = inst;
  wc.hIcon = hIcon;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = it->c_str();
  if (!AfxRegisterClass(&wc)) return nullptr;
  return it->c_str();
}

// ---- CWinThread ------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() { m_nThreadID = ::GetCurrentThreadId(); }
CWinThread::~CWinThread() {
  // The slot is per thread, so this clears only that of the thread running the destructor.
  if (current_thread() == this) current_thread() = nullptr;
}
BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() {
  AfxDeleteTempMaps();
  // PumpMessage leaves WM_QUIT in m_msgCur, so after PostQuitMessage(3) Run returns 3.
  return (int)m_msgCur.wParam;
}
CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  return m_pMainWnd;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // the windows from the message's window up to the main window, innermost first
  CWnd* main = GetMainWnd();
  HWND stop = main ? main->m_hWnd : nullptr;
  // Windows without a permanent CWnd are passed over, and a message with no window skips the loop
  // entirely.
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(pMsg)) return TRUE;
    if (h == stop) break;
    // GetParent returns the owner of a popup, so the walk has to end at the first window that is
    // not a child.
    if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  // For a message in another top-level window, such as a dialog, the walk ended before the main
  // window, which gets its turn here.
  if (main && pMsg->hwnd && stop && ::GetAncestor(pMsg->hwnd, GA_ROOT) != stop && main->PreTranslateMessage(pMsg))
    return TRUE;
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  // repeated mouse moves and caret blinks do not restart idle processing
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // Two WM_MOUSEMOVE messages at (10,20) in a row: the first returns TRUE and is remembered, the
    // second returns FALSE.
    if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast) return FALSE;
    m_ptCursorLast = pMsg->pt;
    m_nMsgLast = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // WM_SYSTIMER
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // command-UI updates of the main window
    CWnd* main = GetMainWnd();
    if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd))
      main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  }
  if (lCount >= 1) AfxDeleteTempMaps();
  // TRUE asks for another pass: pass 0 updates the command UI and returns TRUE, pass 1 deletes the
  // temporary maps and returns FALSE.
  return lCount < 1;
}

namespace {
void dispatch(CWinThread* t, MSG& m) {
  // WM_KICKIDLE is neither translated nor dispatched; it only gets the loop moving.
  if (m.message != WM_KICKIDLE && !t->PreTranslateMessage(&m)) {
    ::TranslateMessage(&m);
    ::DispatchMessageA(&m);
  }
}
}  // namespace

BOOL CWinThread::PumpMessage() {
  // GetMessage gives 0 for WM_QUIT and -1 on failure, and both end the loop.
  if (::GetMessageA(&m_msgCur, nullptr, 0, 0) <= 0) return FALSE;
  dispatch(this, m_msgCur);
  return TRUE;
}

BOOL CWinThread::PumpReadyMessage() {
  MSG m;
  if (!::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return FALSE;
  // The peek has already removed WM_QUIT, so it is posted again with its exit code; otherwise the
  // outer loop would never end.
  if (m.message == WM_QUIT) {
    ::PostQuitMessage((int)m.wParam);  // left for Run
    return FALSE;
  }
  m_msgCur = m;
  dispatch(this, m_msgCur);
  return TRUE;
}

int CWinThread::Run() {
  current_thread() = this;
  BOOL idle = TRUE;
  LONG count = 0;
  MSG m;
  for (;;) {
    // PM_NOREMOVE leaves the message in the queue for PumpMessage. On an empty queue OnIdle(0) and
    // OnIdle(1) run, idle turns FALSE, and PumpMessage then blocks without using the processor.
    while (idle && !::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(count++)) idle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        // Idle passes start again from 0 once the queue has been drained.
        count = 0;
      }
    } while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// ---- CWinApp ---------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
bool pump_through_app() {
  CWinThread* t = AfxGetThread();
  // With no thread object, the headless display's own pump does the work.
  return t ? t->PumpReadyMessage() != FALSE : plat::headless::default_pump_one()();
}
}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) {
  if (HINSTANCE lib = library_of_object(this)) {
    // a library's application: the library's module state sees it, the program never does
    std::lock_guard<std::mutex> lk(lib_apps_mutex());
    // emplace keeps the first application recorded for a library; a later one does not replace it.
    lib_apps().emplace(lib, this);
    m_hInstance = lib;
    return;
  }
  AFX_MODULE_STATE* s = AfxGetAppModuleState();
  // The first application constructed in the program stays the current one.
  if (!s->m_pCurrentWinApp) s->m_pCurrentWinApp = this;
  m_hInstance = s->m_hCurrentInstanceHandle;
  current_thread() = this;
  // tests pumping the headless display go through this application's loop
  plat::headless::set_pump_one(&pump_through_app);
}

CWinApp::~CWinApp() {
  {
    std::lock_guard<std::mutex> lk(lib_apps_mutex());
    for (auto it = lib_apps().begin(); it != lib_apps().end(); ++it)
      if (it->second == this) {
        lib_apps().erase(it);
        // A library's application leaves here, so the program's state and the pump stay untouched.
        return;
      }
  }
  AFX_MODULE_STATE* s = AfxGetAppModuleState();
  if (s->m_pCurrentWinApp == this) s->m_pCurrentWinApp = nullptr;
  plat::headless::set_pump_one(nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }
int CWinApp::Run() {
  if (!m_pMainWnd) ::PostQuitMessage(0);  // nothing to run for
  return CWinThread::Run();
}
BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

// Calls nest through a counter: two nested waits count 1, 2, 1, 0, and only the first step saves
// the old cursor and only the last puts it back. Code 0 shows the wait cursor again if a wait is
// still in progress.
void CWinApp::DoWaitCursor(int nCode) {
  if (nCode == 0) {
    if (m_nWaitCursorCount > 0) ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return;
  }
  m_nWaitCursorCount += nCode > 0 ? 1 : -1;
  if (m_nWaitCursorCount < 0) m_nWaitCursorCount = 0;
  if (nCode > 0 && m_nWaitCursorCount == 1) {
    m_hcurWaitCursorRestore = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  } else if (nCode < 0 && m_nWaitCursorCount == 0) {
    ::SetCursor(m_hcurWaitCursorRestore);
  }
}

HCURSOR CWinApp::LoadCursor(LPCTSTR name) const { return ::LoadCursorA(AfxGetResourceHandle(), name); }

CWaitCursor::CWaitCursor() {
  // Without an application object the wait cursor does nothing.
  if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
  if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(-1);
}
void CWaitCursor::Restore() {
  if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(0);
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  AFX_MODULE_STATE* s = AfxGetAppModuleState();
  // A null instance keeps the handles that AfxGetAppModuleState found.
  if (hInstance) s->m_hCurrentInstanceHandle = s->m_hCurrentResourceHandle = hInstance;
  if (CWinApp* app = s->m_pCurrentWinApp) {
    app->m_hInstance = s->m_hCurrentInstanceHandle;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
  }
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrev, LPTSTR lpCmdLine, int nCmdShow) {
  if (!AfxWinInit(hInstance, hPrev, lpCmdLine, nCmdShow)) return -1;
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  int code;
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    // CWinThread::Run calls ExitInstance itself before returning, so it is called explicitly only
    // on the failed InitInstance path.
    code = app->Run();
  }
  return code;
}

// ---- window DCs ----------------------------------------------------------------------------
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  // The handle is taken from the base class first, since EndPaint is what gives it back.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}
// A null window yields a DC for the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
