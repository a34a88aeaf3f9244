// Machine facts as texts, the computer identifier and the 64-bit Windows test.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <vector>

#include "ZYToolsDef.h"

namespace PCInfo {
// 1 when the native processor architecture is AMD64 or IA64.
ZYTOOLS_API int IsWow64();
}  // namespace PCInfo

namespace ZYNS {

struct ZYTOOLS_API st_os_info {
  char szProductName[50];
  char szCurrentVersion[22];
  DWORD dwInstallDate;
  st_os_info() { Clear(); }
  void Clear();
};

struct ZYTOOLS_API st_network_info {
  char szName[300];
  char szDescription[300];
  char szIP[128];
  char szMac[128];
  st_network_info();
};

class ZYTOOLS_API CSystemInfo {
 public:
  static bool IsWow64Process();
  static bool GetOsInfo(st_os_info& info);
  // name: at least 20 bytes; version: 20 bytes.
  static void getOsInfo(char* name, char* version);
  // id: 50 bytes, brand: 100 bytes, clock: 50 bytes.
  static void getCpuInfo(char* id, char* brand, char* clock);
  // text: 256 bytes.
  static void getMemoryInfo(char* text);
  static void getNetworkInfo(std::vector<st_network_info>& out);
  // text: at least 18 bytes. 0, or the NetBIOS return code.
  static int GetMac(char* text);
  static void GetIP(char* text);
  static int test();

  // Windows name for a major.minor version; empty when unknown.
  static const char* OsNameOf(DWORD major, DWORD minor);
  // "总内存 %.2fGB (%.2fGB 可用)" of two byte counts, whole MiB counted.
  static void FormatMemory(char* text, DWORDLONG total, DWORDLONG avail);
};

ZYTOOLS_API CString GetCPUID();
// 16 lower-case hex characters, made once per process.
ZYTOOLS_API const char* GetComputerUnique();

}  // namespace ZYNS
