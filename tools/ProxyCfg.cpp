// The proxy settings file: section "proxy" of an INI file, the password kept protected by the
// platform's per-user data protection.
#include <cstring>
#include <scribex.h>
#include <string>

#include "IniFile.h"
#include "Proxy.h"
#include "StringUtil.h"

namespace ZYNS {

namespace {
const char kSection[] = "proxy";
// A protected password is this marker followed by the Base64 of the protected bytes.
const char kProtectedMark[] = "dpapi1:";

bool IsProtected(const std::string& value) { return value.compare(0, sizeof(kProtectedMark) - 1, kProtectedMark) == 0; }

bool Protect(const std::string& clear, std::string& text) {
  DATA_BLOB in{static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  text = kProtectedMark + base64Encode(std::string(reinterpret_cast<const char*>(out.pbData), out.cbData));
  LocalFree(out.pbData);
  return true;
}

bool Unprotect(const std::string& text, std::string& clear) {
  std::string bytes = base64Decode(text.substr(sizeof(kProtectedMark) - 1));
  if (bytes.empty()) return false;
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
  DATA_BLOB out{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  clear.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return true;
}

// Writes the password protected; an empty password is written empty. False when it cannot be protected.
bool WritePassword(CIniFile& ini, const std::string& password) {
  std::string text;
  if (!password.empty() && !Protect(password, text)) {
    SXL_LOG("sys", 2, "代理密码无法加密保存");
    return false;
  }
  ini.SetIniString(kSection, "password", text.c_str());
  return true;
}
}  // namespace

bool CProxy::ReadProxyCfg(const char* path, ST_PROXY_INFO& info) {
  CIniFile ini(path);
  CString enabled = ini.GetIniStringEx(kSection, "proxy", "0");
  info.type = (std::strcmp(enabled.GetString(), "1") == 0) ? ini.GetIniInt(kSection, "proxytype", 0) : 0;

  CString ip = ini.GetIniStringEx(kSection, "ip", "");
  if (ip.IsEmpty() || ip.GetLength() > 15) return false;
  std::memset(info.ip, 0, sizeof(info.ip));
  std::memcpy(info.ip, ip.GetString(), ip.GetLength());
  info.port = ini.GetIniInt(kSection, "port", 0);
  info.user = ini.GetIniStringEx(kSection, "usr", "").GetString();

  std::string stored = ini.GetIniStringEx(kSection, "password", "").GetString();
  info.password.clear();
  if (stored.empty()) return true;
  if (IsProtected(stored)) {
    // protected by another user or machine: no usable password
    if (!Unprotect(stored, info.password)) {
      info.password.clear();
      SXL_LOG("sys", 2, "代理密码无法解密,%s", path ? path : "");
    }
    return true;
  }
  // a clear password of an earlier version: used as it is and stored protected from now on
  info.password = stored;
  WritePassword(ini, stored);
  return true;
}

void CProxy::WriteProxyCfg(const char* path, const ST_PROXY_INFO& info) {
  CIniFile ini(path);
  ini.SetIniString(kSection, "proxy", info.type != 0 ? "1" : "0");
  if (info.type == 0) return;
  ini.SetIniInt(kSection, "proxytype", info.type);
  char ip[16];
  std::memcpy(ip, info.ip, sizeof(ip));
  ip[15] = '\0';
  ini.SetIniString(kSection, "ip", ip);
  ini.SetIniInt(kSection, "port", info.port);
  ini.SetIniString(kSection, "usr", info.user.c_str());
  if (!WritePassword(ini, info.password)) ini.SetIniString(kSection, "password", "");
}

}  // namespace ZYNS
