// CWinApp's settings: the registry under the application's key, or its INI file.
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "plat/afxwin.h"

namespace {

// Stores and reads an application's integers and strings by section and entry, choosing the
// storage on each call. A non-empty registry key selects HKEY_CURRENT_USER, where GetSectionKey
// opens the section below the application's key; otherwise the private profile functions work on
// the file named here. SetRegistryKey therefore has to run before the first read or write, or
// earlier values end up in the INI file. Readers fall back to the caller's default on failure, and
// writers report success as a BOOL.
std::string ini_path(const CWinApp* app) {
  if (app->m_pszProfileName && *app->m_pszProfileName) return app->m_pszProfileName;
  return std::string(app->m_pszExeName ? app->m_pszExeName : "app") + ".INI";
}

bool uses_registry(const CWinApp* app) { return app->m_pszRegistryKey && *app->m_pszRegistryKey; }

}  // namespace

void CWinApp::SetRegistryKey(LPCTSTR key) {
  if (!key) return;
  m_pszRegistryKey = strdup(key);  // released with free(), as MFC's callers expect
  // The application name, or else the executable name, becomes the last part of the registry path.
  m_pszProfileName = strdup(m_pszAppName ? m_pszAppName : (m_pszExeName ? m_pszExeName : ""));
}

void CWinApp::SetRegistryKey(UINT id) {
  char text[256];
  // A string that is missing or empty leaves the settings as they were.
  if (LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) > 0) SetRegistryKey(text);
}

// The caller closes the returned key. Key "Vendor" and profile name "Editor" give
// Software\Vendor\Editor.
HKEY CWinApp::GetAppRegistryKey() {
  if (!uses_registry(this)) return nullptr;
  std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + (m_pszProfileName ? m_pszProfileName : "");
  HKEY k = nullptr;
  DWORD disp;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, &disp) != ERROR_SUCCESS)
    return nullptr;
  return k;
}

HKEY CWinApp::GetSectionKey(LPCTSTR section) {
  if (!section) return nullptr;
  HKEY app = GetAppRegistryKey();
  if (!app) return nullptr;
  HKEY k = nullptr;
  DWORD disp;
  // Opens the section or creates it, so even a read leaves an empty section behind.
  LSTATUS st = RegCreateKeyExA(app, section, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, &disp);
  // The section handle does not depend on its parent's, so the parent is closed on success and
  // failure alike.
  RegCloseKey(app);
  return st == ERROR_SUCCESS ? k : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def) {
  if (!section || !entry) return (UINT)def;
  if (!uses_registry(this)) return ::GetPrivateProfileIntA(section, entry, def, ini_path(this).c_str());
  HKEY k = GetSectionKey(section);
  if (!k) return (UINT)def;
  DWORD type = 0, value = 0, size = sizeof value;
  LSTATUS st = RegQueryValueExA(k, entry, nullptr, &type, (LPBYTE)&value, &size);
  RegCloseKey(k);
  // A value of another type, such as a number saved as a string, counts as absent.
  return st == ERROR_SUCCESS && type == REG_DWORD ? (UINT)value : (UINT)def;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) {
  CString fallback = def ? def : "";
  if (!section || !entry) return fallback;
  if (!uses_registry(this)) {
    // Values from an INI file are cut to 4095 characters plus the terminator.
    char buf[4096];
    ::GetPrivateProfileStringA(section, entry, fallback, buf, sizeof buf, ini_path(this).c_str());
    return CString(buf);
  }
  HKEY k = GetSectionKey(section);
  if (!k) return fallback;
  DWORD type = 0, size = 0;
  CString out = fallback;
  // The first query fetches only type and size, so the buffer can be made to fit.
  if (RegQueryValueExA(k, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The registry may hold a string without its terminator; the extra zero byte ends it in that
    // case.
    std::string v(size + 1, '\0');
    if (RegQueryValueExA(k, entry, nullptr, &type, (LPBYTE)v.data(), &size) == ERROR_SUCCESS) out = v.c_str();
  }
  RegCloseKey(k);
  return out;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  if (!section || !entry) return FALSE;
  if (!uses_registry(this)) {
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return ::WritePrivateProfileStringA(section, entry, text, ini_path(this).c_str());
  }
  HKEY k = GetSectionKey(section);
  if (!k) return FALSE;
  DWORD v = (DWORD)value;
  LSTATUS st = RegSetValueExA(k, entry, 0, REG_DWORD, (const BYTE*)&v, sizeof v);
  RegCloseKey(k);
  return st == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  if (!section) return FALSE;
  // The INI call treats nulls alike: a null entry removes the section, a null value removes the
  // entry.
  if (!uses_registry(this)) return ::WritePrivateProfileStringA(section, entry, value, ini_path(this).c_str());
  if (!entry) {  // a null entry removes the section
    HKEY app = GetAppRegistryKey();
    if (!app) return FALSE;
    LSTATUS st = RegDeleteKeyA(app, section);
    RegCloseKey(app);
    return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND;
  }
  HKEY k = GetSectionKey(section);
  if (!k) return FALSE;
  // The stored size includes the terminator, so "abc" is written as 4 bytes.
  LSTATUS st = value ? RegSetValueExA(k, entry, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1)
                     : RegDeleteValueA(k, entry);
  RegCloseKey(k);
  // Deleting an entry that does not exist counts as success.
  return st == ERROR_SUCCESS || (!value && st == ERROR_FILE_NOT_FOUND);
}
