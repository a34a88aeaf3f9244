// Version, processor, memory, user and computer names, network adapters and the
// NetBIOS adapter status, answered with facts of this Linux system.
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <winsock2.h>

// Answers Windows system queries from /proc, /sys, libc and the cpuid instruction, apart from the
// version numbers, which are fixed. Small readers return an empty string for a missing file or
// field, and their callers turn that into a fallback or a zero. adapters() builds a fresh
// interface list on each call; GetAdaptersInfo and Netbios both draw on it, and a NetBIOS adapter
// number is a position in that list. The queries that fill a caller's buffer check its size before
// writing results.
DWORD GetLastError();
void SetLastError(DWORD);

namespace {

// A file that cannot be opened gives an empty string, the same as an empty first line.
std::string read_first_line(const std::string& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

// "key : value" lines of /proc files.
std::string proc_field(const char* file, const char* key) {
  std::ifstream in(file);
  std::string line;
  size_t kl = strlen(key);
  while (std::getline(in, line)) {
    // The prefix test is a quick filter. The name before the colon is then trimmed and compared in
    // full, so a key "model" would not match "model name". The first match wins, which in
    // /proc/cpuinfo is the first processor listed.
    if (line.compare(0, kl, key) != 0) continue;
    size_t c = line.find(':');
    if (c == std::string::npos) continue;
    std::string k = line.substr(0, c);
    while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.pop_back();
    if (k != key) continue;
    size_t v = line.find_first_not_of(" \t", c + 1);
    return v == std::string::npos ? "" : line.substr(v);
  }
  return "";
}

struct Adapter {
  std::string name;  // Linux interface name
  unsigned index = 0;
  BYTE mac[6] = {};
  bool wireless = false;
  std::vector<std::pair<std::string, std::string>> addrs;  // address, mask
};

// Succeeds when six hex parts are read and at least one is not zero, so an interface with an
// all-zero hardware address is dropped by adapters().
bool parse_mac(const std::string& s, BYTE out[6]) {
  unsigned v[6];
  if (sscanf(s.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return false;
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    out[i] = (BYTE)v[i];
    any |= v[i] != 0;
  }
  return any;
}

// Non-loopback interfaces with a hardware address, in interface-index order.
std::vector<Adapter> adapters() {
  // The map gives both the index order of the result and the lookup by index when the addresses
  // are added.
  std::map<unsigned, Adapter> by_index;
  if (struct if_nameindex* ni = if_nameindex()) {
    // The array ends with an entry whose if_index is 0.
    for (auto* p = ni; p->if_index; ++p) {
      std::string base = std::string("/sys/class/net/") + p->if_name;
      Adapter a;
      a.name = p->if_name;
      a.index = p->if_index;
      if (read_first_line(base + "/type") != "1") continue;  // ARPHRD_ETHER only
      if (!parse_mac(read_first_line(base + "/address"), a.mac)) continue;
      struct stat st;
      a.wireless = stat((base + "/wireless").c_str(), &st) == 0;
      by_index[a.index] = a;
    }
    if_freenameindex(ni);
  }
  ifaddrs* ifa = nullptr;
  if (getifaddrs(&ifa) == 0) {
    for (ifaddrs* p = ifa; p; p = p->ifa_next) {
      // getifaddrs gives one entry per address, and ifa_addr can be null. Only IPv4 is kept, as
      // the Windows records filled from this hold IPv4 text.
      if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET) continue;
      unsigned idx = if_nametoindex(p->ifa_name);
      auto it = by_index.find(idx);
      // Interfaces the first pass refused, such as loopback, have addresses too and are passed
      // over here.
      if (it == by_index.end()) continue;
      char a[INET_ADDRSTRLEN] = {}, m[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &((sockaddr_in*)p->ifa_addr)->sin_addr, a, sizeof(a));
      if (p->ifa_netmask) inet_ntop(AF_INET, &((sockaddr_in*)p->ifa_netmask)->sin_addr, m, sizeof(m));
      it->second.addrs.emplace_back(a, m);
    }
    freeifaddrs(ifa);
  }
  std::vector<Adapter> v;
  for (auto& [i, a] : by_index) v.push_back(a);
  return v;
}

// Cuts the text to fit and always terminates it: with cap 16, a 20-character string keeps 15. cap
// must be at least 1, because cap - 1 would wrap around at 0.
void put_str(char* dst, size_t cap, const std::string& s) {
  size_t n = std::min(cap - 1, s.size());
  memcpy(dst, s.data(), n);
  dst[n] = 0;
}

void fill_system_info(LPSYSTEM_INFO si) {
  memset(si, 0, sizeof(*si));
#if defined(__x86_64__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  si->dwProcessorType = 8664;
#elif defined(__aarch64__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__i386__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  si->dwProcessorType = 586;
#else
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
  si->dwPageSize = (DWORD)sysconf(_SC_PAGESIZE);
  si->lpMinimumApplicationAddress = (LPVOID)0x10000;
  si->lpMaximumApplicationAddress = (LPVOID)(uintptr_t)0x7FFFFFFEFFFFull;
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it cannot tell; at least one processor is reported.
  si->dwNumberOfProcessors = n > 0 ? (DWORD)n : 1;
  // One bit per processor: 8 give 0xFF. From 64 on the mask is full, since shifting a 64-bit value
  // by 64 is undefined.
  si->dwActiveProcessorMask = si->dwNumberOfProcessors >= 64 ? ~(DWORD_PTR)0 : (((DWORD_PTR)1 << si->dwNumberOfProcessors) - 1);
  si->dwAllocationGranularity = 65536;
  int regs[4] = {};
  __cpuid(regs, 1);
  // Takes the base family from bits 8 to 11 and the low word as revision: a signature of 0x906EA
  // gives level 6 and revision 0x06EA. On processors without cpuid both are 0.
  si->wProcessorLevel = (WORD)((regs[0] >> 8) & 0xF);
  si->wProcessorRevision = (WORD)(regs[0] & 0xFFFF);
}

}  // namespace

namespace plat {

std::string cpu_brand_string() {
  int r[4] = {};
  __cpuid(r, 0x80000000);
  // Leaf 0x80000000 returns the highest extended leaf. The comparison is unsigned because such
  // values are negative as int. Where __cpuid yields zeros the test fails and /proc/cpuinfo is
  // used.
  if ((unsigned)r[0] >= 0x80000004u) {
    // Three leaves of 16 bytes each, plus a terminator in case the text fills all 48.
    char b[49] = {};
    for (int i = 0; i < 3; ++i) {
      __cpuid(r, 0x80000002 + i);
      memcpy(b + 16 * i, r, 16);
    }
    std::string s = b;
    size_t f = s.find_first_not_of(' ');
    return f == std::string::npos ? "" : s.substr(f);
  }
  return proc_field("/proc/cpuinfo", "model name");
}

DWORD cpu_mhz() {
  std::string s = proc_field("/proc/cpuinfo", "cpu MHz");
  if (!s.empty()) return (DWORD)atof(s.c_str());
  s = read_first_line("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  // cpufreq gives kHz, so 3600000 becomes 3600. The result is 0 when neither source has a value.
  return s.empty() ? 0 : (DWORD)(atol(s.c_str()) / 1000);
}

std::string os_pretty_name() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 12, "PRETTY_NAME=") == 0) {
      std::string v = line.substr(12);
      // Drops the first and last character of a quoted value: eight characters with quotes leave
      // the six between them.
      if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'')) v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return "Linux";
}

DWORD os_install_time() {
  struct statx sx;
  for (const char* p : {"/etc/machine-id", "/etc/hostname", "/"}) {
    if (statx(AT_FDCWD, p, 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
      // Not every filesystem records a birth time, so the returned mask is checked before the
      // field is used. Next comes the modification time, then the next path; 0 means that no path
      // gave a time.
      if ((sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec > 0) return (DWORD)sx.stx_btime.tv_sec;
      if (sx.stx_mtime.tv_sec > 0) return (DWORD)sx.stx_mtime.tv_sec;
    }
  }
  return 0;
}

}  // namespace plat

void __cpuidex(int regs[4], int leaf, int subleaf) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  // Some leaves select their data by ECX, so it is always loaded; __cpuid passes 0 rather than
  // leaving whatever the register held.
  __asm__ __volatile__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(subleaf));
  regs[0] = (int)a;
  regs[1] = (int)b;
  regs[2] = (int)c;
  regs[3] = (int)d;
#else
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#endif
}
void __cpuid(int regs[4], int leaf) { __cpuidex(regs, leaf, 0); }

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  // The caller sets the size field beforehand, and it tells which of the two structures was
  // passed. The extended fields are written further down only for the larger one, as they would
  // lie past the end of the smaller.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // What Windows 8 and later report to programs without a compatibility manifest.
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 2;
  info->dwBuildNumber = 9200;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = (LPOSVERSIONINFOEXA)info;
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x100;  // single user
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}
BOOL GetVersionEx(LPOSVERSIONINFOA info) { return GetVersionExA(info); }

// Reports 10.0 build 19045, unlike GetVersionExA with its 6.2. On Windows, too, this call is not
// tied to the program's compatibility manifest.
NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW info) {
  if (!info) return (NTSTATUS)0xC000000Du;  // STATUS_INVALID_PARAMETER
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  return 0;
}

// Major version in the low byte, minor in the next, build in the high word: 0x23F00206.
DWORD GetVersion() { return (9200u << 16) | (2u << 8) | 6u; }

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (info) fill_system_info(info);
}
void GetNativeSystemInfo(LPSYSTEM_INFO info) {
  if (info) fill_system_info(info);
}

BOOL IsWow64Process(HANDLE, PBOOL wow64) {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wow64 = FALSE;  // a native 64-bit process
  return TRUE;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX st) {
  if (!st || st->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The fields read like "16384000 kB": strtoull stops at the space and the factor turns the
  // number into bytes. A missing field gives 0.
  auto kb = [](const char* key) -> DWORDLONG {
    std::string v = proc_field("/proc/meminfo", key);
    return (DWORDLONG)strtoull(v.c_str(), nullptr, 10) * 1024;
  };
  DWORDLONG total = kb("MemTotal"), avail = kb("MemAvailable");
  // A zero total means /proc/meminfo could not be used. sysinfo() counts in units of mem_unit
  // bytes, hence the multiplication.
  if (!total) {
    struct sysinfo si;
    if (sysinfo(&si) != 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    total = (DWORDLONG)si.totalram * si.mem_unit;
    avail = (DWORDLONG)si.freeram * si.mem_unit;
  }
  // The values are unsigned, so an avail above total would make the subtraction below wrap to a
  // huge load.
  if (avail > total) avail = total;
  DWORDLONG swap = kb("SwapTotal"), swap_free = kb("SwapFree");
  // With 16 GiB in total and 4 GiB available the load is 75.
  st->dwMemoryLoad = total ? (DWORD)((total - avail) * 100 / total) : 0;
  st->ullTotalPhys = total;
  st->ullAvailPhys = avail;
  // The page file figures mean RAM and swap together, not swap alone.
  st->ullTotalPageFile = total + swap;
  st->ullAvailPageFile = avail + swap_free;
  st->ullTotalVirtual = 0x7FFFFFFE0000ull;
  st->ullAvailVirtual = 0x7FFFFFFE0000ull;
  st->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS st) {
  if (!st) return;
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof(ex);
  // There is no return value to report a failure, so the caller's structure is left untouched.
  if (!GlobalMemoryStatusEx(&ex)) return;
  st->dwLength = sizeof(*st);
  st->dwMemoryLoad = ex.dwMemoryLoad;
  st->dwTotalPhys = (SIZE_T)ex.ullTotalPhys;
  st->dwAvailPhys = (SIZE_T)ex.ullAvailPhys;
  st->dwTotalPageFile = (SIZE_T)ex.ullTotalPageFile;
  st->dwAvailPageFile = (SIZE_T)ex.ullAvailPageFile;
  st->dwTotalVirtual = (SIZE_T)ex.ullTotalVirtual;
  st->dwAvailVirtual = (SIZE_T)ex.ullAvailVirtual;
}

namespace {
// Copies a name for the Get*Name family: *size counts characters with the terminator.
BOOL copy_name(const std::string& n, LPSTR buf, LPDWORD size, DWORD too_small_error, bool size_with_nul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Also serves the size query with a null buffer. "ROOT" needs 5 in either case, but on success
  // *size becomes 5 or 4 depending on size_with_nul, as the user name and computer name calls
  // count differently.
  if (!buf || *size < n.size() + 1) {
    *size = (DWORD)n.size() + 1;
    SetLastError(too_small_error);
    return FALSE;
  }
  memcpy(buf, n.c_str(), n.size() + 1);
  *size = (DWORD)n.size() + (size_with_nul ? 1 : 0);
  return TRUE;
}
}  // namespace

BOOL GetUserNameA(LPSTR buf, LPDWORD size) {
  std::string n;
  struct passwd pw, *res = nullptr;
  char tmp[4096];
  // A user id without a passwd entry returns 0 with res null, so both are tested before falling
  // back to USER. The name is copied into n because pw_name points into tmp.
  if (getpwuid_r(getuid(), &pw, tmp, sizeof(tmp), &res) == 0 && res) n = res->pw_name;
  if (n.empty()) {
    const char* u = getenv("USER");
    n = u ? u : "";
  }
  if (n.empty()) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  return copy_name(n, buf, size, ERROR_INSUFFICIENT_BUFFER, true);
}
BOOL GetUserName(LPSTR buf, LPDWORD size) { return GetUserNameA(buf, size); }

BOOL GetComputerNameA(LPSTR buf, LPDWORD size) {
  char h[256] = {};
  gethostname(h, sizeof(h));
  std::string n = h;
  size_t dot = n.find('.');
  // Reduces the host name to NetBIOS form by cutting the domain, then the length, then converting
  // to capitals: "build7.lan" becomes "BUILD7".
  if (dot != std::string::npos) n.resize(dot);
  if (n.size() > MAX_COMPUTERNAME_LENGTH) n.resize(MAX_COMPUTERNAME_LENGTH);
  for (auto& c : n) c = (char)toupper((unsigned char)c);
  return copy_name(n, buf, size, ERROR_BUFFER_OVERFLOW, false);
}
BOOL GetComputerName(LPSTR buf, LPDWORD size) { return GetComputerNameA(buf, size); }

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  auto list = adapters();
  if (list.empty()) return ERROR_NO_DATA;
  size_t extra = 0;
  // Each adapter record has room for its first address; the others need a separate entry. Two
  // adapters with one and three addresses take two records and two extra entries. The test keeps
  // an adapter without addresses from wrapping to a huge count.
  for (auto& a : list) extra += a.addrs.size() > 1 ? a.addrs.size() - 1 : 0;
  ULONG need = (ULONG)(list.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING));
  // Callers usually ask once for the size and call again with a buffer. The list is rebuilt each
  // time, so the second call can fail again if an address was added meanwhile.
  if (!info || *size < need) {
    *size = need;
    return ERROR_BUFFER_OVERFLOW;
  }
  memset(info, 0, need);
  // The extra entries start right behind the last record, and the loop below takes exactly as many
  // as were counted in extra. Next and CurrentIpAddress point inside this buffer, so the records
  // are not valid if copied elsewhere as raw bytes.
  auto* more = (IP_ADDR_STRING*)(info + list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const Adapter& a = list[i];
    IP_ADAPTER_INFO& r = info[i];
    r.Next = i + 1 < list.size() ? &info[i + 1] : nullptr;
    r.ComboIndex = a.index;
    // Windows names adapters by a GUID text; ours is stable per interface.
    char guid[64];
    snprintf(guid, sizeof(guid), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", 0x4B575452u, a.index & 0xFFFF,
             0x4000, a.mac[0], a.mac[1], a.mac[0], a.mac[1], a.mac[2], a.mac[3], a.mac[4], a.mac[5]);
    put_str(r.AdapterName, sizeof(r.AdapterName), guid);
    put_str(r.Description, sizeof(r.Description), a.name);
    r.AddressLength = 6;
    memcpy(r.Address, a.mac, 6);
    r.Index = a.index;
    r.Type = a.wireless ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
    IP_ADDR_STRING* prev = nullptr;
    if (a.addrs.empty()) {
      put_str(r.IpAddressList.IpAddress.String, 16, "0.0.0.0");
      put_str(r.IpAddressList.IpMask.String, 16, "0.0.0.0");
    }
    for (size_t k = 0; k < a.addrs.size(); ++k) {
      IP_ADDR_STRING* s = k == 0 ? &r.IpAddressList : more++;
      put_str(s->IpAddress.String, 16, a.addrs[k].first);
      put_str(s->IpMask.String, 16, a.addrs[k].second);
      // Links the addresses in order; the last Next stays null from the memset.
      if (prev) prev->Next = s;
      prev = s;
    }
    r.CurrentIpAddress = &r.IpAddressList;
    put_str(r.GatewayList.IpAddress.String, 16, "0.0.0.0");
    put_str(r.GatewayList.IpMask.String, 16, "0.0.0.0");
  }
  return ERROR_SUCCESS;
}

UCHAR Netbios(PNCB ncb) {
  if (!ncb) return NRC_ILLCMD;
  auto list = adapters();
  UCHAR rc = NRC_GOODRET;
  switch (ncb->ncb_command) {
    case NCBENUM: {
      if (!ncb->ncb_buffer || ncb->ncb_length < 1) {
        rc = NRC_BUFLEN;
        break;
      }
      auto* le = (LANA_ENUM*)ncb->ncb_buffer;
      // One byte goes to the length field, so a 4-byte buffer lists at most three adapters.
      // MAX_LANA limits larger buffers.
      size_t cap = std::min<size_t>(ncb->ncb_length - 1, MAX_LANA);
      size_t n = std::min(cap, list.size());
      memset(ncb->ncb_buffer, 0, ncb->ncb_length);
      le->length = (UCHAR)n;
      // These numbers are what NCBRESET and NCBASTAT expect in ncb_lana_num. They can shift if
      // interfaces come or go between calls.
      for (size_t i = 0; i < n; ++i) le->lana[i] = (UCHAR)i;
      break;
    }
    case NCBRESET:
      // There is no session state to reset; the command just confirms that the adapter number
      // exists.
      rc = ncb->ncb_lana_num < list.size() ? NRC_GOODRET : NRC_BRIDGE;
      break;
    case NCBASTAT: {
      if (ncb->ncb_lana_num >= list.size()) {
        rc = NRC_BRIDGE;
        break;
      }
      if (!ncb->ncb_buffer || ncb->ncb_length < sizeof(ADAPTER_STATUS)) {
        rc = NRC_BUFLEN;
        break;
      }
      // Clearing the buffer leaves the counters and the name count at zero, so no name entries are
      // expected after the structure.
      memset(ncb->ncb_buffer, 0, ncb->ncb_length);
      auto* as = (ADAPTER_STATUS*)ncb->ncb_buffer;
      memcpy(as->adapter_address, list[ncb->ncb_lana_num].mac, 6);
      as->rev_major = 3;
      as->adapter_type = 0xFE;  // Ethernet
      as->max_dgram_size = 1464;
      ncb->ncb_length = sizeof(ADAPTER_STATUS);
      break;
    }
    default:
      rc = NRC_ILLCMD;
  }
  // Commands finish before the call returns. Both fields get the final code, so a caller that
  // polls ncb_cmd_cplt also sees completion.
  ncb->ncb_retcode = rc;
  ncb->ncb_cmd_cplt = rc;
  return rc;
}
