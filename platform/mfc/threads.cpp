// AfxBeginThread and the application's settings in the registry or its INI file.
#include <windows.h>

#include <cstring>
#include <string>

#include "plat/afxwin.h"

namespace {

// Starts worker and message-loop threads around CWinThread objects, and reads and writes
// application settings. AfxBeginThread builds the object, start creates its thread suspended and
// sets the priority, and thread_entry then runs either the plain function or InitInstance and Run
// before AfxEndThread cleans up. The settings calls share one switch: with m_pszRegistryKey set
// they use a section key under HKEY_CURRENT_USER, otherwise an INI file named by profile_file.
// SetRegistryKey therefore has to come before the first settings call that should reach the
// registry.
DWORD WINAPI thread_entry(LPVOID p) {
  auto* t = static_cast<CWinThread*>(p);
  AfxSetThreadObject(t);
  UINT code;
  if (t->m_pfnThreadProc) {
    code = t->m_pfnThreadProc(t->m_pThreadParams);
  } else if (!t->InitInstance()) {
    code = (UINT)t->ExitInstance();
  } else {
    code = (UINT)t->Run();  // runs ExitInstance when the loop ends
  }
  // This may delete t, so the exit code is held in a local and nothing reads the object
  // afterwards.
  AfxEndThread(code, TRUE);
  return code;
}

}  // namespace

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // One object runs one thread: a stored handle makes a second call fail.
  if (m_hThread) return FALSE;
  DWORD id = 0;
  // made suspended so that the handle is stored before the thread can end and delete us
  HANDLE h = ::CreateThread(lpSecurityAttrs, nStackSize, thread_entry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!h) return FALSE;
  m_hThread = h;
  m_nThreadID = id;
  // The caller's own flag decides here, so a thread requested as suspended stays that way until
  // someone resumes it.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(h);
  return TRUE;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  // Fetched before the next line clears the thread's object, since AfxGetThread could not find it
  // afterwards.
  CWinThread* t = AfxGetThread();
  AfxSetThreadObject(nullptr);
  if (t && bDelete && t->m_bAutoDelete && t != AfxGetApp()) {
    // The handle is moved to a local because it has to be closed after the object that held it is
    // gone. The application object is excluded by the test above and is not deleted here.
    HANDLE h = t->m_hThread;
    t->m_hThread = nullptr;
    delete t;
    if (h) ::CloseHandle(h);
  }
  AfxDeleteTempMaps();
  (void)nExitCode;
}

// Starts a thread object's thread with its priority set before it runs.
static CWinThread* start(CWinThread* t, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                         LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // Adding CREATE_SUSPENDED keeps CWinThread::CreateThread from resuming the thread itself, which
  // leaves time to set the priority. On failure no thread exists to delete the object, so it is
  // deleted here.
  if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete t;
    return nullptr;
  }
  t->SetThreadPriority(nPriority);
  // Once resumed, an object with m_bAutoDelete set can be deleted by its own thread before the
  // caller uses the returned pointer. A caller that needs the object should ask for
  // CREATE_SUSPENDED.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) t->ResumeThread();
  return t;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!pfnThreadProc) return nullptr;
  auto* t = new CWinThread;
  t->m_pfnThreadProc = pfnThreadProc;
  t->m_pThreadParams = pParam;
  return start(t, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // The class check makes the static_cast below valid, because CreateObject returns only a base
  // pointer.
  if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  auto* t = static_cast<CWinThread*>(pThreadClass->CreateObject());
  return t ? start(t, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs) : nullptr;
}

// ---- settings -----------------------------------------------------------------------------
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  if (!lpszRegistryKey) return;
  // kept for the program's life, as MFC keeps its copies
  m_pszRegistryKey = strdup(lpszRegistryKey);
  // the profile name becomes the application's name, as in MFC (a caller's own string is
  // not freed: it may not come from the heap)
  m_pszProfileName = strdup(m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString s;
  if (s.LoadString(nIDRegistryKey)) SetRegistryKey((LPCTSTR)s);
}

// Opens or creates Software\key\profile for the current user, for example Software\Key\App. The
// caller closes the returned key.
HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
  std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return k;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
  if (!lpszSection) return nullptr;
  HKEY app = GetAppRegistryKey();
  if (!app) return nullptr;
  HKEY k = nullptr;
  LSTATUS r = RegCreateKeyExA(app, lpszSection, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr);
  // The section key stays usable after its parent is closed, so only k is left for the caller to
  // close. Because the key is created when absent, even reading a setting leaves an empty section
  // behind.
  RegCloseKey(app);
  return r == ERROR_SUCCESS ? k : nullptr;
}

// The INI file of an application without a registry key: the profile name in the
// program's folder (as MFC makes it from the program name).
static std::string profile_file(const CWinApp* app) {
  std::string name = app->m_pszProfileName ? app->m_pszProfileName : (app->m_pszExeName ? app->m_pszExeName : "app");
  // A name with a backslash counts as a path and is used unchanged, without an added extension.
  if (name.find('\\') != std::string::npos) return name;
  // The length test keeps the pointer arithmetic inside the string. "app" becomes "app.ini", while
  // "app.INI" stays as it is because the comparison ignores case.
  if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".ini") != 0) name += ".ini";
  return name;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (!lpszSection || !lpszEntry) return (UINT)nDefault;
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return (UINT)nDefault;
    DWORD v = 0, type = 0, size = sizeof v;
    LSTATUS r = RegQueryValueExA(k, lpszEntry, nullptr, &type, (LPBYTE)&v, &size);
    RegCloseKey(k);
    // A value of another type yields the default. A stored -1 comes back as 4294967295 and is -1
    // again once cast to int.
    return r == ERROR_SUCCESS && type == REG_DWORD ? v : (UINT)nDefault;
  }
  return GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, profile_file(this).c_str());
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  CString def(lpszDefault ? lpszDefault : "");
  if (!lpszSection || !lpszEntry) return def;
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return def;
    DWORD type = 0, size = 0;
    CString out = def;
    if (RegQueryValueExA(k, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
      // The first query gave only the size. The extra zero byte ends the text even when the stored
      // value has no terminator of its own.
      std::string buf(size + 1, '\0');
      DWORD n = size;
      if (RegQueryValueExA(k, lpszEntry, nullptr, &type, (LPBYTE)&buf[0], &n) == ERROR_SUCCESS)
        out = CString(buf.c_str());
    }
    RegCloseKey(k);
    return out;
  }
  // Text from the INI file is cut at 4095 characters plus the terminator; the registry branch has
  // no such limit.
  char buf[4096];
  GetPrivateProfileStringA(lpszSection, lpszEntry, def, buf, sizeof buf, profile_file(this).c_str());
  return CString(buf);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (!lpszSection || !lpszEntry) return FALSE;
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return FALSE;
    DWORD v = (DWORD)nValue;
    LSTATUS r = RegSetValueExA(k, lpszEntry, 0, REG_DWORD, (const BYTE*)&v, sizeof v);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
  }
  // The longest int, -2147483648, needs 11 characters and a terminator, so 16 bytes are enough.
  char buf[16];
  snprintf(buf, sizeof buf, "%d", nValue);
  return WritePrivateProfileStringA(lpszSection, lpszEntry, buf, profile_file(this).c_str());
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (!lpszSection) return FALSE;
  if (m_pszRegistryKey) {
    if (!lpszEntry) {
      // no entry: the whole section goes
      HKEY app = GetAppRegistryKey();
      if (!app) return FALSE;
      LSTATUS r = RegDeleteKeyA(app, lpszSection);
      RegCloseKey(app);
      return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return FALSE;
    // The size written includes the terminating null. A null value deletes the entry, and an entry
    // that was already absent counts as success below.
    LSTATUS r = lpszValue ? RegSetValueExA(k, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, (DWORD)strlen(lpszValue) + 1)
                          : RegDeleteValueA(k, lpszEntry);
    RegCloseKey(k);
    return r == ERROR_SUCCESS || (!lpszValue && r == ERROR_FILE_NOT_FOUND);
  }
  return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, profile_file(this).c_str());
}
