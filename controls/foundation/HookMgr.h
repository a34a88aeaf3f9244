// Thread input hooks that rebroadcast key and mouse events as `hook_message` to the
// windows subscribed at clibc_mgr, and the message pass-through that lets subscribers see
// every message of one window before its own procedure. UI thread.
#pragma once
#include <windows.h>

#include <vector>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CHookBase {
 public:
  virtual ~CHookBase();
};

}  // namespace ZYNS

namespace KeyboardHook {
class ZYCONTROLS_API Notify {
 public:
  virtual void OnKeyDown(WPARAM wParam, LPARAM lParam) {}
  virtual void OnKeyUp(WPARAM wParam, LPARAM lParam) {}
};
}  // namespace KeyboardHook

namespace MouseHook {
class ZYCONTROLS_API Notify {
 public:
  virtual void OnMouseMove(int x, int y) {}
  virtual void OnLButtonDown(int x, int y) {}
  virtual void OnLButtonUp(int x, int y) {}
  virtual void OnMButtonDown(int x, int y) {}
  virtual void OnRButtonDown(int x, int y) {}
};
}  // namespace MouseHook

namespace ZYNS {

// wParam of `hook_message` (lParam 0); valid only during the call.
struct st_hook_msg_info {
  UINT message;  // WM_KEYDOWN/WM_KEYUP, or the client mouse message
  UINT param1;   // the virtual key, or MAKELONG(screen x, screen y)
  UINT param2;   // the key flags, or 0
};

class ZYCONTROLS_API CKeyboardHook : public CHookBase, public KeyboardHook::Notify {
 public:
  void OnKeyDown(WPARAM wParam, LPARAM lParam) override;
  void OnKeyUp(WPARAM wParam, LPARAM lParam) override;
};

class ZYCONTROLS_API CMouseHook : public CHookBase, public MouseHook::Notify {
 public:
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnMButtonDown(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
};

class ZYCONTROLS_API CHookMgr {
 public:
  CHookMgr() = default;
  ~CHookMgr();

  // 1 when the subscriber was made (the thread hook is installed on first use); 0 when
  // one exists already.
  int InitKeyboardHook();
  int InitMouseHook();
  // 1 when a subscriber was removed; the hook stays installed until the process ends.
  int ReleaseKeyboardHook();
  int ReleaseMouseHook();

 private:
  CHookMgr(const CHookMgr&) = delete;
  CHookMgr& operator=(const CHookMgr&) = delete;

  CMouseHook* m_pMouse = nullptr;
  CKeyboardHook* m_pKeyboard = nullptr;
};

ZYCONTROLS_API extern CHookMgr hook_mgr;

// True for a first key-down (bit 30 of the key flags clear), false for an auto-repeat.
ZYCONTROLS_API bool IsFirstKeyDown(UINT flags);

// ---- message pass-through ---------------------------------------------------------------
class ZYCONTROLS_API IMsgPassHandleInterface {
 public:
  virtual LRESULT PassMsgProcBegin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT PassMsgProcEnd(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IMsgPassHandleInterface() {}
};

class ZYCONTROLS_API CWndMsgPassHandle {
 public:
  CWndMsgPassHandle() = default;
  ~CWndMsgPassHandle() = default;  // frees only the subscribers: Stop first

  static void Init();
  static void Release();
  // Subclasses the window; 0 when it has a handle already or does not exist.
  int Start(HWND hwnd);
  // Restores the former procedure while the window exists and leaves the map.
  void Stop();
  void Add(IMsgPassHandleInterface* subscriber);
  void Del(IMsgPassHandleInterface* subscriber);
  static CWndMsgPassHandle* GetHandle(HWND hwnd);
  static bool AddHandle(HWND hwnd, CWndMsgPassHandle* handle);
  static void DelHandle(HWND hwnd);

 private:
  CWndMsgPassHandle(const CWndMsgPassHandle&) = delete;
  CWndMsgPassHandle& operator=(const CWndMsgPassHandle&) = delete;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
  WNDPROC m_pOldProc = nullptr;
  std::vector<IMsgPassHandleInterface*> m_subscribers;
};

}  // namespace ZYNS
