// OLE drag and drop within the program: the registered drop targets and the drag loop.
#include <map>
#include <mutex>

#include "plat/oleidl.h"
#include "windows.h"

namespace {

// Keeps a map from windows to drop targets and runs each drag as a nested message loop on the
// calling thread. DoDragDrop captures the mouse, asks the source before each message whether to go
// on, and feeds pointer and key changes to Drag::track, which finds the target and sends it enter,
// over and leave calls. The map owns one reference per target and a running drag another, so a
// target revoked in mid-drag lives until the drag lets go of it. The mutex guards the map and is
// not held during the drag callbacks.
std::mutex g_targets_mutex;
std::map<HWND, IDropTarget*>& targets() {  // one reference held per entry; guarded by g_targets_mutex
  // Never deleted, so the map stays usable while other statics are destroyed at exit.
  static auto* m = new std::map<HWND, IDropTarget*>;
  return *m;
}

// The registered target of the window under pt or of its nearest ancestor (one reference).
IDropTarget* target_at(POINT pt, HWND* owner) {
  HWND w = WindowFromPoint(pt);
  std::lock_guard<std::mutex> lk(g_targets_mutex);
  for (; w; w = GetParent(w)) {
    auto it = targets().find(w);
    if (it != targets().end()) {
      if (!IsWindow(w)) continue;
      // The reference is taken under the lock, so a RevokeDragDrop on another thread cannot free
      // the target before the caller uses it.
      it->second->AddRef();
      *owner = w;
      return it->second;
    }
  }
  *owner = nullptr;
  return nullptr;
}

DWORD key_state() {
  DWORD k = 0;
  if (GetKeyState(VK_LBUTTON) & 0x8000) k |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) & 0x8000) k |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) & 0x8000) k |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
  if (GetKeyState(VK_MENU) & 0x8000) k |= 0x20;  // MK_ALT
  return k;
}

LRESULT CALLBACK tracker_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// One drag: the target under the pointer and its last answer.
struct Drag {
  // data and source are borrowed; DoDragDrop holds the references for as long as this object is in
  // use.
  IDataObject* data;
  IDropSource* source;
  DWORD ok;
  HWND target_wnd = nullptr;
  // Owns the reference that target_at returned; it is given up in leave() or after the drop.
  IDropTarget* target = nullptr;
  DWORD effect = DROPEFFECT_NONE;

  void leave() {
    if (!target) return;
    target->DragLeave();
    target->Release();
    target = nullptr;
    target_wnd = nullptr;
  }

  void track(POINT pt, DWORD keys) {
    HWND w;
    IDropTarget* t = target_at(pt, &w);
    POINTL p{pt.x, pt.y};
    DWORD e = ok;
    // Both target and window must match: one object registered for two windows still gets a leave
    // and an enter between them. The extra reference from target_at is dropped, as one is already
    // held.
    if (t && t == target && w == target_wnd) {
      t->Release();
      target->DragOver(keys, p, &e);
    } else {
      leave();
      target = t;
      target_wnd = w;
      if (target) target->DragEnter(data, keys, p, &e);
    }
    // The target's answer is limited to what the source allows: if ok is only DROPEFFECT_COPY and
    // the target answers DROPEFFECT_MOVE, the effect becomes none.
    effect = target ? (e & (ok | DROPEFFECT_SCROLL)) : DROPEFFECT_NONE;
    source->GiveFeedback(effect);
  }
};

}  // namespace

HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET target) {
  if (!target) return E_INVALIDARG;
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  std::lock_guard<std::mutex> lk(g_targets_mutex);
  auto& m = targets();
  auto it = m.find(hwnd);
  if (it != m.end()) {
    if (IsWindow(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    it->second->Release();  // a destroyed window's handle: its entry goes
    m.erase(it);
  }
  target->AddRef();
  m[hwnd] = target;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  IDropTarget* t = nullptr;
  {
    std::lock_guard<std::mutex> lk(g_targets_mutex);
    auto it = targets().find(hwnd);
    if (it == targets().end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
    t = it->second;
    targets().erase(it);
  }
  // Released outside the lock, because a last release can run the target's own code, and calling
  // back into this map would deadlock on the non-recursive mutex.
  t->Release();
  return S_OK;
}

void ReleaseStgMedium(LPSTGMEDIUM m) {
  if (!m) return;
  // When pUnkForRelease is set, that object is responsible for the storage, so nothing is freed
  // directly.
  if (m->pUnkForRelease) {
    m->pUnkForRelease->Release();
  } else if (m->tymed == TYMED_HGLOBAL) {
    GlobalFree(m->hGlobal);
  } else if (m->tymed == TYMED_ISTREAM && m->pstm) {
    m->pstm->Release();
  } else if (m->tymed == TYMED_FILE) {
    CoTaskMemFree(m->lpszFileName);
  }
  // Cleared so that a second call on the same medium frees nothing.
  m->tymed = TYMED_NULL;
  m->hGlobal = nullptr;
  m->pUnkForRelease = nullptr;
}

HRESULT DoDragDrop(LPDATAOBJECT data, LPDROPSOURCE source, DWORD ok, LPDWORD effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  static ATOM cls = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = tracker_proc;
    wc.lpszClassName = "OleDragTracker";
    return RegisterClassA(&wc);
  }();
  (void)cls;
  HWND tracker = CreateWindowExA(WS_EX_TOOLWINDOW, "OleDragTracker", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (tracker) SetCapture(tracker);
  data->AddRef();
  source->AddRef();
  Drag d{data, source, ok};
  POINT pt;
  GetCursorPos(&pt);
  // Tracked once before the loop, so a target under a motionless pointer is entered too.
  d.track(pt, key_state());
  HRESULT result = S_OK;
  BOOL escape = FALSE;
  while (result == S_OK) {
    DWORD keys = key_state();
    // Asked before waiting for a message, so a button release or Escape handled in one round is
    // judged at the start of the next.
    result = source->QueryContinueDrag(escape, keys);
    if (result == DRAGDROP_S_DROP) {
      if (d.target && d.effect != DROPEFFECT_NONE) {
        DWORD e = ok;
        d.target->Drop(data, keys, POINTL{pt.x, pt.y}, &e);
        *effect = e & ok;
        // Drop takes the place of DragLeave, so the reference is released here and not through
        // leave().
        d.target->Release();
        d.target = nullptr;
      } else {
        d.leave();
      }
      break;
    }
    if (result != S_OK) {  // cancelled
      d.leave();
      // Any other answer, failure codes included, is reported as a cancelled drag.
      result = DRAGDROP_S_CANCEL;
      break;
    }
    MSG m;
    int got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) {  // WM_QUIT ends the drag and stays for the application's loop
      if (got == 0) PostQuitMessage((int)m.wParam);
      d.leave();
      result = DRAGDROP_S_CANCEL;
      break;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
      pt = m.pt;
      d.track(pt, key_state());
    } else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
      if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) escape = TRUE;
      // Tracked without movement as well, so the target sees modifier changes such as Ctrl at
      // once. Mouse and key messages are not dispatched during the drag.
      d.track(pt, key_state());
    } else {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  if (tracker) {
    // The capture is released only if the tracker still has it; another window may have taken it
    // meanwhile.
    if (GetCapture() == tracker) ReleaseCapture();
    DestroyWindow(tracker);
  }
  source->Release();
  data->Release();
  return result;
}
