// Short-cut keys: function keys and Alt+letters turned into numbered actions, from
// ShortCutKey.ini or the built-in table, announced by a keyboard hook of the UI thread as
// short_cut_key (wParam the action) to the windows subscribed at clibc_mgr.
#pragma once
#include <windows.h>
#include <pthread.h>

#include <map>
#include <string>

struct ShortCutKeyInfo {
  int nKey = 0;  // virtual key, plus 0x120000 Alt, else 0x110000 Ctrl, else 0x100000 Shift
  std::string strName;
  int nAction = 0;
};

class CShortCutMgr {
 public:
  CShortCutMgr();
  ~CShortCutMgr();

  // The file's table, else the built-in one; then one keyboard hook for the calling thread.
  void Start();
  // Only when the three lists have as many entries; a later equal key code replaces.
  void LoadConfig();
  void LoadDefaults();
  // Any thread. False when the key code is not in the table.
  bool GetAction(int& action, int key);
  // Removes the hook, then empties the table.
  void Stop();
  bool IsHooked() const { return m_hHook != nullptr; }
  size_t GetCount();

  // The key code of a virtual key under the modifier state read now.
  static int MakeKeyCode(UINT vk);

 private:
  CShortCutMgr(const CShortCutMgr&) = delete;
  CShortCutMgr& operator=(const CShortCutMgr&) = delete;
  static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);

  std::map<int, ShortCutKeyInfo> m_map;  // guarded by m_mutex
  pthread_mutex_t m_mutex;
  HHOOK m_hHook = nullptr;
};

extern CShortCutMgr gShortCutMgr;
