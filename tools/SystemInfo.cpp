/*
 * Gathers facts about the machine from the registry, cpuid, Win32, NetBIOS and Winsock and writes
 * them as text into storage that the caller owns. The getters need no order of calls among
 * themselves. GetComputerUnique draws on two of them, joins the registry values with a MAC
 * address, hashes the text and keeps the result in g_unique for later calls. copy_limited cuts
 * text that is too long for a fixed field.
 */
#include "SystemInfo.h"

#include <winsock2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <scribex.h>

#include "MD5.h"

namespace {

WORD native_architecture() {
  SYSTEM_INFO si;
  memset(&si, 0, sizeof(si));
  typedef void (*NativeInfoFn)(LPSYSTEM_INFO);
  HMODULE k = GetModuleHandleA("kernel32.dll");
  NativeInfoFn fn = k ? (NativeInfoFn)(void*)GetProcAddress(k, "GetNativeSystemInfo") : nullptr;
  if (fn) fn(&si);
  else GetNativeSystemInfo(&si);
  return si.wProcessorArchitecture;
}

bool is_64bit_arch(WORD a) { return a == PROCESSOR_ARCHITECTURE_AMD64 || a == PROCESSOR_ARCHITECTURE_IA64; }

// Copies at most size - 1 bytes and terminates.
void copy_limited(char* dst, size_t size, const char* src, size_t n) {
  // size must be at least 1, since 0 would wrap in size - 1. With size 50 and n 60, 49 bytes are
  // copied and dst[49] gets the zero.
  size_t k = std::min(n, size - 1);
  memcpy(dst, src, k);
  dst[k] = 0;
}

char g_unique[20] = {0};

}  // namespace

// Judges the native architecture of Windows, not the process, so a 64-bit process gets 1 as well.
int PCInfo::IsWow64() {
  SYSTEM_INFO si;
  memset(&si, 0, sizeof(si));
  GetNativeSystemInfo(&si);
  return is_64bit_arch(si.wProcessorArchitecture) ? 1 : 0;
}

namespace ZYNS {

void st_os_info::Clear() {
  memset(szProductName, 0, sizeof(szProductName));
  memset(szCurrentVersion, 0, sizeof(szCurrentVersion));
  dwInstallDate = 0;
}

st_network_info::st_network_info() {
  memset(szName, 0, sizeof(szName));
  memset(szDescription, 0, sizeof(szDescription));
  memset(szIP, 0, sizeof(szIP));
  memset(szMac, 0, sizeof(szMac));
}

bool CSystemInfo::IsWow64Process() { return PCInfo::IsWow64() != 0; }

bool CSystemInfo::GetOsInfo(st_os_info& info) {
  info.Clear();
  REGSAM sam = KEY_READ;  // read-only: nothing here is written
  // Without this flag a 32-bit process would be redirected to the 32-bit view of the registry.
  if (IsWow64Process()) sam |= KEY_WOW64_64KEY;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, sam, &key) !=
      ERROR_SUCCESS)
    return false;
  char buf[512];
  // One byte is held back so that the zeroed buffer ends in a zero even if the stored string has
  // no terminator.
  DWORD type = 0, size = sizeof(buf) - 1;
  memset(buf, 0, sizeof(buf));
  if (RegQueryValueExA(key, "ProductName", nullptr, &type, (LPBYTE)buf, &size) == ERROR_SUCCESS)
    copy_limited(info.szProductName, sizeof(info.szProductName), buf, strnlen(buf, size));
  DWORD date = 0;
  // Each query overwrites size with the length it returned, so it has to be set again before the
  // next one.
  size = sizeof(date);
  if (RegQueryValueExA(key, "InstallDate", nullptr, &type, (LPBYTE)&date, &size) == ERROR_SUCCESS &&
      size == sizeof(date))
    info.dwInstallDate = date;
  memset(buf, 0, sizeof(buf));
  size = sizeof(buf) - 1;
  if (RegQueryValueExA(key, "CurrentVersion", nullptr, &type, (LPBYTE)buf, &size) == ERROR_SUCCESS)
    copy_limited(info.szCurrentVersion, sizeof(info.szCurrentVersion), buf, strnlen(buf, size));
  RegCloseKey(key);
  // True means the key was opened; a value that could not be read keeps the empty text or 0 set by
  // Clear.
  return true;
}

const char* CSystemInfo::OsNameOf(DWORD major, DWORD minor) {
  if (major == 5 && minor == 0) return "Windows 2000";
  if (major == 5 && minor == 1) return "Windows XP";
  if (major == 5 && minor == 2) return "Windows 2003";
  if (major == 6 && minor == 0) return "windows vista";
  if (major == 6 && minor == 1) return "windows 7";
  // GetVersionExA also reports 6.2 on later Windows versions to programs without a matching
  // compatibility manifest, so one name stands for all of them.
  if (major == 6 && minor == 2) return "windows 10";
  return "";
}

void CSystemInfo::getOsInfo(char* name, char* version) {
  OSVERSIONINFOA vi;
  memset(&vi, 0, sizeof(vi));
  vi.dwOSVersionInfoSize = sizeof(vi);
  GetVersionExA(&vi);
  if (name) strcpy(name, OsNameOf(vi.dwMajorVersion, vi.dwMinorVersion));
  if (version)
    snprintf(version, 20, "%d位 %d.%d", is_64bit_arch(native_architecture()) ? 64 : 32, (int)vi.dwMajorVersion,
             (int)vi.dwMinorVersion);
}

void CSystemInfo::getCpuInfo(char* id, char* brand, char* clock) {
  if (id) {
    CString s = GetCPUID();
    copy_limited(id, 50, (const char*)s, strlen((const char*)s));
  }
  if (brand) {
    int regs[4];
    char text[49];
    memset(text, 0, sizeof(text));
    // Leaves 0x80000002 to 0x80000004 each return 16 bytes of the brand string, 48 in all; the
    // 49th byte of text stays zero as terminator.
    for (int i = 0; i < 3; ++i) {
      __cpuid(regs, (int)(0x80000002u + (unsigned)i));
      memcpy(text + 16 * i, regs, 16);
    }
    copy_limited(brand, 100, text, strnlen(text, 48));
  }
  if (clock) {
    // Counter ticks over 50 ms, or 50000 microseconds, divided by 50000 give MHz: 120000000 ticks
    // become 2400MHz. The caller is blocked for that time.
    unsigned long long a = __rdtsc();
    Sleep(50);
    unsigned long long b = __rdtsc();
    snprintf(clock, 50, "%dMHz", (int)((b - a) / 50000ull));
  }
}

void CSystemInfo::FormatMemory(char* text, DWORDLONG total, DWORDLONG avail) {
  // Whole GiB plus the rest in whole MiB as a fraction of 1024: 1610612736 bytes are 1 GiB and 512
  // MiB, so 1.50.
  auto gb = [](DWORDLONG bytes) {
    const DWORDLONG gib = 1ull << 30, mib = 1ull << 20;
    return (double)(bytes / gib) + (double)((bytes % gib) / mib) / 1024.0;
  };
  snprintf(text, 256, "总内存 %.2fGB (%.2fGB 可用)", gb(total), gb(avail));
}

void CSystemInfo::getMemoryInfo(char* text) {
  if (!text) return;
  MEMORYSTATUSEX ms;
  memset(&ms, 0, sizeof(ms));
  ms.dwLength = sizeof(ms);
  if (!GlobalMemoryStatusEx(&ms)) return;
  FormatMemory(text, ms.ullTotalPhys, ms.ullAvailPhys);
}

void CSystemInfo::getNetworkInfo(std::vector<st_network_info>& out) {
  ULONG size = 648;
  std::vector<BYTE> buf(size);
  DWORD r = GetAdaptersInfo((PIP_ADAPTER_INFO)buf.data(), &size);
  if (r == ERROR_BUFFER_OVERFLOW) {
    buf.assign(size, 0);
    r = GetAdaptersInfo((PIP_ADAPTER_INFO)buf.data(), &size);
  }
  if (r != ERROR_SUCCESS) return;
  // The list nodes and their links lie inside buf, so buf must not be resized while the loop runs.
  // Entries are appended to out, which is not cleared first.
  for (PIP_ADAPTER_INFO a = (PIP_ADAPTER_INFO)buf.data(); a; a = a->Next) {
    st_network_info n;
    copy_limited(n.szName, sizeof(n.szName), a->AdapterName, strnlen(a->AdapterName, sizeof(a->AdapterName)));
    copy_limited(n.szDescription, sizeof(n.szDescription), a->Description,
                 strnlen(a->Description, sizeof(a->Description)));
    for (PIP_ADDR_STRING ip = &a->IpAddressList; ip; ip = ip->Next)
      copy_limited(n.szIP, sizeof(n.szIP), ip->IpAddress.String,
                   strnlen(ip->IpAddress.String, sizeof(ip->IpAddress.String)));
    std::string mac;
    UINT len = std::min<UINT>(a->AddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
    for (UINT i = 0; i < len; ++i) {
      char b[4];
      snprintf(b, sizeof(b), "%02X-", a->Address[i]);
      mac += b;
    }
    if (!mac.empty()) mac.pop_back();
    copy_limited(n.szMac, sizeof(n.szMac), mac.c_str(), mac.size());
    out.push_back(n);
  }
}

int CSystemInfo::GetMac(char* text) {
  NCB ncb;
  LANA_ENUM lenum;
  memset(&ncb, 0, sizeof(ncb));
  memset(&lenum, 0, sizeof(lenum));
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = (UCHAR*)&lenum;
  ncb.ncb_length = sizeof(lenum);
  UCHAR rc = Netbios(&ncb);
  if (rc != NRC_GOODRET) return rc;
  if (lenum.length == 0) return NRC_ENVNOTDEF;
  for (int i = 0; i < lenum.length; ++i) {
    memset(&ncb, 0, sizeof(ncb));
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lenum.lana[i];
    rc = Netbios(&ncb);
    if (rc == NRC_GOODRET) break;
  }
  if (rc != NRC_GOODRET) return rc;
  UCHAR status[600];
  memset(status, 0, sizeof(status));
  memset(&ncb, 0, sizeof(ncb));
  ncb.ncb_command = NCBASTAT;
  ncb.ncb_lana_num = lenum.lana[0];
  // NetBIOS names are 16 bytes padded with blanks; the name * asks for the status of the local
  // adapter.
  memset(ncb.ncb_callname, ' ', NCBNAMSZ);
  ncb.ncb_callname[0] = '*';
  ncb.ncb_buffer = status;
  ncb.ncb_length = sizeof(status);
  rc = Netbios(&ncb);
  if (rc != NRC_GOODRET) return rc;
  const UCHAR* m = ((ADAPTER_STATUS*)status)->adapter_address;
  if (text) snprintf(text, 18, "%02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  return 0;
}

// Takes the first address the host name resolves to; on failure text stays as it was. The address
// is copied out before WSACleanup because the hostent storage belongs to Winsock.
void CSystemInfo::GetIP(char* text) {
  WSADATA wd;
  if (WSAStartup(MAKEWORD(2, 0), &wd) != 0) return;
  char host[256];
  memset(host, 0, sizeof(host));
  if (gethostname(host, sizeof(host) - 1) == 0) {
    hostent* he = gethostbyname(host);
    if (he && he->h_addr_list && he->h_addr_list[0] && text) {
      in_addr a;
      memcpy(&a, he->h_addr_list[0], sizeof(a));
      strcpy(text, inet_ntoa(a));
    }
  }
  WSACleanup();
}

int CSystemInfo::test() {
  char name[64] = {0}, version[20] = {0}, id[50] = {0}, brand[100] = {0}, clock[50] = {0}, mem[256] = {0};
  getOsInfo(name, version);
  getCpuInfo(id, brand, clock);
  getMemoryInfo(mem);
  std::vector<st_network_info> nets;
  getNetworkInfo(nets);
  return 0;
}

// EDX, the feature flags, comes before EAX, the processor signature, both from leaf 1. EDX
// BFEBFBFF and EAX 000906EA give BFEBFBFF000906EA; processors of the same model can share the
// value.
CString GetCPUID() {
  int regs[4] = {0, 0, 0, 0};
  __cpuid(regs, 1);
  CString s;
  s.Format("%08X%08X", (unsigned)regs[3], (unsigned)regs[0]);
  return s;
}

// Changing the order, the separators or a source of the hashed text gives machines a different
// identifier. The install date is part of it, so installing Windows again changes it too.
const char* GetComputerUnique() {
  if (g_unique[0]) return g_unique;
  st_os_info os;
  CSystemInfo::GetOsInfo(os);
  char mac[20];
  memset(mac, 0, sizeof(mac));
  // A failed read counts as an empty MAC; if the registry fails too, the text is "--0-".
  if (CSystemInfo::GetMac(mac) != 0) memset(mac, 0, sizeof(mac));
  char text[160];
  snprintf(text, sizeof(text), "%s-%s-%d-%s", os.szProductName, os.szCurrentVersion, (int)os.dwInstallDate, mac);
  SXL_LOG("sys", 3, "计算机标识,%s", text);
  std::string id = MD5::ToMD5_16(text, (UINT)strlen(text));
  copy_limited(g_unique, sizeof(g_unique), id.c_str(), id.size());
  return g_unique;
}

}  // namespace ZYNS
