// System information texts and the computer identifier.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "ZYTools.h"
#include "sys_support.h"

using namespace ZYNS;

namespace {
// Accepts an empty string, so the caller has to check the length as well. The cast keeps isdigit
// defined for bytes above 127.
bool is_lower_hex(const std::string& s) {
  for (char c : s)
    if (!(isdigit((unsigned char)c) || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
}  // namespace

TEST(ComputerUnique, SixteenLowerHexStableInProcess) {
  // Copied into a string at once, so the later comparison is between two texts and not between two
  // pointers to the same buffer.
  std::string first = GetComputerUnique();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_TRUE(is_lower_hex(first)) << first;
  EXPECT_EQ(std::string(GetComputerUnique()), first);
}

TEST(ComputerUnique, MadeFromThisMachinesFacts) {
  st_os_info os;
  ASSERT_TRUE(CSystemInfo::GetOsInfo(os));
  char mac[20] = {0};
  // Without a MAC the text still ends in the third dash, followed by nothing.
  if (CSystemInfo::GetMac(mac) != 0) mac[0] = 0;
  char text[160];
  snprintf(text, sizeof(text), "%s-%s-%d-%s", os.szProductName, os.szCurrentVersion, (int)os.dwInstallDate, mac);
  // Takes the middle 16 of the 32 hex digits, leaving out eight at either end. The field order and
  // separators in the format above are part of the identifier: changing them changes it.
  EXPECT_EQ(std::string(GetComputerUnique()), MD5::ToMD5(text, (UINT)strlen(text)).substr(8, 16));
}

TEST(ComputerUnique, EqualAcrossRuns) {
  std::string one = systest::run_capture(std::string(ZY_SYS_CHILD) + " unique");
  std::string two = systest::run_capture(std::string(ZY_SYS_CHILD) + " unique");
  // Sixteen digits and the newline the child prints.
  EXPECT_EQ(one.size(), 17u);
  EXPECT_EQ(one, two);
  EXPECT_EQ(one, std::string(GetComputerUnique()) + "\n");
}

TEST(SystemInfo, OsRecordFitsItsFields) {
  st_os_info os;
  memset((void*)&os, 'X', sizeof(os));  // GetOsInfo must clear what it does not fill
  ASSERT_TRUE(CSystemInfo::GetOsInfo(os));
  // strnlen stops at the field's size, so a field without a terminator fails the check instead of
  // being read past its end.
  EXPECT_LT(strnlen(os.szProductName, sizeof(os.szProductName)), sizeof(os.szProductName));
  EXPECT_GT(strlen(os.szProductName), 0u);
  EXPECT_LT(strnlen(os.szCurrentVersion, sizeof(os.szCurrentVersion)), sizeof(os.szCurrentVersion));
  EXPECT_GT(strlen(os.szCurrentVersion), 0u);
}

TEST(SystemInfo, WindowsNames) {
  EXPECT_STREQ(CSystemInfo::OsNameOf(5, 1), "Windows XP");
  EXPECT_STREQ(CSystemInfo::OsNameOf(6, 1), "windows 7");
  EXPECT_STREQ(CSystemInfo::OsNameOf(6, 2), "windows 10");
  EXPECT_STREQ(CSystemInfo::OsNameOf(6, 3), "");
  char name[64] = {0}, version[20] = {0};
  CSystemInfo::getOsInfo(name, version);
  std::string v = version;
  std::string bits = PCInfo::IsWow64() ? "64位 " : "32位 ";
  // rfind with position 0 tests for a prefix; the rest of the text depends on the machine.
  EXPECT_EQ(v.rfind(bits, 0), 0u) << v;
}

TEST(SystemInfo, MemoryText) {
  char text[256];
  const unsigned long long gib = 1ull << 30, mib = 1ull << 20;
  CSystemInfo::FormatMemory(text, 8 * gib, gib + gib / 2);
  EXPECT_STREQ(text, "总内存 8.00GB (1.50GB 可用)");
  // The total is 1 KiB short of 2 GiB, so it must round to 2.00 and not be cut to 1.99.
  CSystemInfo::FormatMemory(text, gib + 1023 * mib + 1023 * 1024, 512 * mib);
  EXPECT_STREQ(text, "总内存 2.00GB (0.50GB 可用)");
  // Cleared so that the text of the previous call cannot satisfy the prefix check.
  memset(text, 0, sizeof(text));
  CSystemInfo::getMemoryInfo(text);
  EXPECT_EQ(std::string(text).rfind("总内存 ", 0), 0u);
}

TEST(SystemInfo, CpuTexts) {
  CString id = GetCPUID();
  EXPECT_EQ(id.GetLength(), 16);
  char cid[50] = {0}, brand[100] = {0}, clock[50] = {0};
  CSystemInfo::getCpuInfo(cid, brand, clock);
  EXPECT_STREQ(cid, (const char*)id);
  std::string c = clock;
  // Needs at least one digit before "MHz"; the assertion also keeps the substr position below from
  // wrapping around.
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c.substr(c.size() - 3), "MHz");
  EXPECT_GT(atoi(clock), 0);
}

TEST(SystemInfo, AdaptersHaveMacTexts) {
  std::vector<st_network_info> nets;
  CSystemInfo::getNetworkInfo(nets);
  for (const auto& n : nets) {
    std::string mac = n.szMac;
    if (mac.empty()) continue;
    // Pairs joined by dashes take 3n - 1 characters, so the remainder is 2: six bytes give 17. The
    // dashes then stand at 2, 5, 8 and so on.
    EXPECT_EQ(mac.size() % 3, 2u) << mac;
    for (size_t i = 2; i < mac.size(); i += 3) EXPECT_EQ(mac[i], '-') << mac;
  }
  char ip[64] = {0};
  CSystemInfo::GetIP(ip);  // may be empty without a resolvable host name; never overrun
  EXPECT_LT(strlen(ip), sizeof(ip));
  EXPECT_EQ(CSystemInfo::test(), 0);
}
