/*
 * Maps key presses of the hooked thread to action numbers and broadcasts them. Start fills the
 * table and installs the hook; KeyboardProc then builds a key code with MakeKeyCode, looks it up
 * through the global manager and broadcasts the action found. The table is shared between threads
 * under a mutex, while the hook handle is used without it.
 */
#include "ShortCutMgr.h"

#include <cstdlib>
#include <vector>

#include "GlobalMsg.h"
#include "IniFile.h"
#include "SettingMgr.h"
#include "StrHandler.h"
#include "ZYControlsApp.h"


namespace {

struct BuiltIn {
  int key;
  const char* name;
  int action;
};

// Codes above 0xFFFF carry a modifier as MakeKeyCode builds it: 0x120046 is the letter F (0x46)
// with the Alt bits 0x120000.
const BuiltIn kBuiltIn[] = {
    {112, "F1", 0},       {113, "F2", 1},       {114, "F3", 10},      {115, "F4", 9},       {116, "F5", 7},
    {117, "F6", 2},       {118, "F7", 4},       {119, "F8", 3},       {120, "F9", 5},       {121, "F10", 6},
    {122, "F11", 8},      {123, "F12", 11},     {0x120046, "F", 12},  {0x120050, "P", 13},  {0x120051, "Q", 14},
    {0x120053, "S", 15},  {0x120048, "H", 16},
};

// The tick count of the last announcement; the module's load time at first. Hook thread only.
DWORD g_lastAnnounce = ::GetTickCount();

// Releases the mutex on every way out of a scope, early returns included.
class MutexLock {
 public:
  explicit MutexLock(pthread_mutex_t& m) : m_(m) { pthread_mutex_lock(&m_); }
  ~MutexLock() { pthread_mutex_unlock(&m_); }

 private:
  pthread_mutex_t& m_;
};

}  // namespace

CShortCutMgr::CShortCutMgr() { pthread_mutex_init(&m_mutex, nullptr); }

CShortCutMgr::~CShortCutMgr() {
  Stop();
  pthread_mutex_destroy(&m_mutex);
}

int CShortCutMgr::MakeKeyCode(UINT vk) {
  int code = static_cast<int>(vk & 0xFFFF);
  // GetKeyState is negative while the key is down. The first match wins, so Ctrl+Alt counts as
  // Alt.
  if (::GetKeyState(VK_MENU) < 0) return code | 0x120000;
  if (::GetKeyState(VK_CONTROL) < 0) return code | 0x110000;
  if (::GetKeyState(VK_SHIFT) < 0) return code | 0x100000;
  return code;
}

void CShortCutMgr::LoadConfig() {
  MutexLock lock(m_mutex);
  ZYNS::CIniFile ini(gSettingMgr.GetIniFile("ShortCutKey").c_str());
  std::vector<std::string> ids, names, types;
  const std::string sep = "\xA1\xC4";  // "∧"
  strHandler::SplitStrToVector(std::string(ini.GetIniStringEx("Info", "AllColumnIDs", "")), sep, ids, true, true);
  strHandler::SplitStrToVector(std::string(ini.GetIniStringEx("Info", "AllColumnNames", "")), sep, names, true, true);
  strHandler::SplitStrToVector(std::string(ini.GetIniStringEx("Info", "AllTypes", "")), sep, types, true, true);
  if (ids.size() != names.size() || ids.size() != types.size()) return;
  for (size_t i = 0; i < ids.size(); ++i) {
    ShortCutKeyInfo info;
    info.nKey = std::atoi(ids[i].c_str());
    info.strName = names[i];
    info.nAction = std::atoi(types[i].c_str());
    m_map[info.nKey] = info;
  }
}

void CShortCutMgr::LoadDefaults() {
  MutexLock lock(m_mutex);
  for (const BuiltIn& b : kBuiltIn) m_map[b.key] = ShortCutKeyInfo{b.key, b.name, b.action};
}

size_t CShortCutMgr::GetCount() {
  MutexLock lock(m_mutex);
  return m_map.size();
}

void CShortCutMgr::Start() {
  LoadConfig();
  // Each of these calls takes and releases the mutex itself; it is not set up as recursive, so
  // Start must not hold it around them.
  if (GetCount() == 0) LoadDefaults();
  if (!m_hHook) m_hHook = ::SetWindowsHookExA(WH_KEYBOARD, &CShortCutMgr::KeyboardProc, nullptr, ::GetCurrentThreadId());
}

bool CShortCutMgr::GetAction(int& action, int key) {
  MutexLock lock(m_mutex);
  auto it = m_map.find(key);
  if (it == m_map.end()) return false;
  action = it->second.nAction;
  return true;
}

void CShortCutMgr::Stop() {
  if (m_hHook) {
    ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
  }
  MutexLock lock(m_mutex);
  m_map.clear();
}

LRESULT CALLBACK CShortCutMgr::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  // Negative codes must be passed on untouched, and bit 31 of lParam marks a key release, so only
  // presses, auto-repeats included, get through.
  if (code >= 0 && !(static_cast<DWORD>(lParam) & 0x80000000u)) {
    const int key = MakeKeyCode(static_cast<UINT>(wParam));
    HWND main = ZYNS::GetMainWindow();
    int action = 0;
    if ((!main || ::IsWindowEnabled(main)) && gShortCutMgr.GetAction(action, key)) {
      DWORD now = ::GetTickCount();
      // The unsigned difference stays right when the tick count wraps: 5 minus 0xFFFFFFFB is 10.
      // The 100 ms gap is common to all keys.
      if (now - g_lastAnnounce > 100) {
        g_lastAnnounce = now;
        ZYNS::clibc_mgr.Broadcast(global_msg::short_cut_key, static_cast<WPARAM>(action), 0, true);
      }
    }
  }
  return ::CallNextHookEx(gShortCutMgr.m_hHook, code, wParam, lParam);
}
