#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

#include "plat/kernel2.h"

namespace {

class Kernel2Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/k2regXXXXXX";
    dir_ = mkdtemp(t);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  std::string dir_;
};

TEST_F(Kernel2Registry, RoundTripOfEveryType) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KWTR\\Test", 0, nullptr, 0,
                                           KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &k, &disp));
  EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disp);
  const char text[] = "中文 text";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Sz", 0, REG_SZ, (const BYTE*)text, sizeof(text)));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Exp", 0, REG_EXPAND_SZ, (const BYTE*)"%HOME%", 7));
  const char multi[] = "a\0bc\0";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Multi", 0, REG_MULTI_SZ, (const BYTE*)multi, sizeof(multi)));
  DWORD dw = 0xDEADBEEF;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Dw", 0, REG_DWORD, (const BYTE*)&dw, 4));
  const BYTE bin[] = {0, 1, 0xFF, 0x0A, 0x20};
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Bin", 0, REG_BINARY, bin, sizeof(bin)));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, nullptr, 0, REG_SZ, (const BYTE*)"def", 4));
  RegCloseKey(k);

  // Read back through a fresh open, names case-insensitively.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "software\\kwtr\\TEST", 0, KEY_READ, &k));
  BYTE buf[64];
  DWORD type = 0, size = sizeof(buf);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "sz", nullptr, &type, buf, &size));
  EXPECT_EQ((DWORD)REG_SZ, type);
  EXPECT_EQ(sizeof(text), size);
  EXPECT_STREQ(text, (char*)buf);
  size = sizeof(buf);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Multi", nullptr, &type, buf, &size));
  EXPECT_EQ((DWORD)REG_MULTI_SZ, type);
  EXPECT_EQ(0, memcmp(multi, buf, sizeof(multi)));
  size = sizeof(buf);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Dw", nullptr, &type, buf, &size));
  EXPECT_EQ((DWORD)REG_DWORD, type);
  EXPECT_EQ(4u, size);
  EXPECT_EQ(0, memcmp(&dw, buf, 4));
  size = sizeof(buf);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Bin", nullptr, &type, buf, &size));
  EXPECT_EQ((DWORD)REG_BINARY, type);
  ASSERT_EQ(sizeof(bin), size);
  EXPECT_EQ(0, memcmp(bin, buf, sizeof(bin)));
  size = sizeof(buf);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "", nullptr, &type, buf, &size));
  EXPECT_STREQ("def", (char*)buf);
  // Size query, short buffer, missing value, read-only handle.
  size = 0;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Sz", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(sizeof(text), size);
  size = 3;
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(k, "Sz", nullptr, nullptr, buf, &size));
  EXPECT_EQ(sizeof(text), size);
  size = sizeof(buf);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(k, "Nope", nullptr, nullptr, buf, &size));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(k, "X", 0, REG_DWORD, (const BYTE*)&dw, 4));
  RegCloseKey(k);

  // Another process (a fresh store load) sees the same values.
  pid_t pid = fork();
  if (pid == 0) {
    HKEY c;
    DWORD v = 0, sz = 4;
    int ok = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KWTR\\Test", 0, KEY_READ, &c) == ERROR_SUCCESS &&
             RegQueryValueExA(c, "Dw", nullptr, nullptr, (BYTE*)&v, &sz) == ERROR_SUCCESS && v == 0xDEADBEEF;
    _exit(ok ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

TEST_F(Kernel2Registry, EnumerateDeleteAndErrors) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "Software\\E\\B", &k));
  RegCloseKey(k);
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "Software\\E\\A\\Deep", &k));
  RegCloseKey(k);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\E", 0, KEY_ALL_ACCESS, &k));
  DWORD one = 1;
  RegSetValueExA(k, "v1", 0, REG_DWORD, (const BYTE*)&one, 4);
  RegSetValueExA(k, "v2", 0, REG_SZ, (const BYTE*)"x", 2);
  char name[32];
  DWORD len = sizeof(name);
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("A", name);
  EXPECT_EQ(1u, len);
  len = sizeof(name);
  ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExA(k, 1, name, &len, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("B", name);
  len = sizeof(name);
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExA(k, 2, name, &len, nullptr, nullptr, nullptr, nullptr));
  DWORD type, size;
  BYTE data[8];
  len = sizeof(name);
  size = sizeof(data);
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 1, name, &len, nullptr, &type, data, &size));
  EXPECT_STREQ("v2", name);
  EXPECT_EQ((DWORD)REG_SZ, type);
  len = sizeof(name);
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 2, name, &len, nullptr, nullptr, nullptr, nullptr));

  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "V1"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(k, "v1"));
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(k, "A"));  // has a sub-key
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(k, "A\\Deep"));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(k, "A"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(k, "A"));
  RegCloseKey(k);
  HKEY gone;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\E\\A", 0, KEY_READ, &gone));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey((HKEY)(uintptr_t)0x12340));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegSetValueExA((HKEY)(uintptr_t)0x12340, "v", 0, REG_DWORD, (const BYTE*)&one, 4));
}

TEST_F(Kernel2Registry, WindowsOwnKeysAnswerWithThisSystem) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                                         0x2001F | KEY_WOW64_64KEY, &k));
  char buf[128];
  DWORD size = sizeof(buf), type;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "ProductName", nullptr, &type, (BYTE*)buf, &size));
  EXPECT_EQ((DWORD)REG_SZ, type);
  EXPECT_GT(strlen(buf), 0u);
  size = sizeof(buf);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "CurrentVersion", nullptr, &type, (BYTE*)buf, &size));
  EXPECT_STREQ("6.3", buf);
  DWORD date = 0;
  size = 4;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "InstallDate", nullptr, &type, (BYTE*)&date, &size));
  EXPECT_EQ((DWORD)REG_DWORD, type);
  RegCloseKey(k);
}

// A writer killed at random moments never leaves a store that loses or tears a value.
// The store file is the user's to edit: a key or value line whose name holds a NUL byte is
// dropped at load, so every name read back is a whole C string.
TEST_F(Kernel2Registry, NamesWithANulInTheFileAreDropped) {
  auto hex = [](const std::string& s) {
    std::string r;
    char b[3];
    for (unsigned char c : s) {
      snprintf(b, sizeof b, "%02x", c);
      r += b;
    }
    return r;
  };
  const std::string key = "HKEY_CURRENT_USER\\Software\\KWTR\\Nul";
  ASSERT_EQ(0, mkdir((dir_ + "/kwtr").c_str(), 0700));
  {
    std::ofstream f(dir_ + "/kwtr/registry", std::ios::binary);
    f << "KWTRREG 1\n";
    f << "K " << hex(key) << "\n";
    f << "V " << hex(std::string("ab\0cd", 5)) << " 4 01000000\n";
    f << "V " << hex("good") << " 4 02000000\n";
    f << "K " << hex(key + std::string("\\Bad\0x", 6)) << "\n";
    f << "V " << hex("lost") << " 4 03000000\n";
  }
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KWTR\\Nul", 0, KEY_READ, &k));
  char name[64];
  DWORD nl = sizeof name, type = 0;
  BYTE data[8];
  DWORD size = sizeof data;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 0, name, &nl, nullptr, &type, data, &size));
  EXPECT_STREQ(name, "good");
  EXPECT_EQ(nl, strlen(name));
  nl = sizeof name;
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 1, name, &nl, nullptr, nullptr, nullptr, nullptr));
  nl = sizeof name;
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExA(k, 0, name, &nl, nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(k);
}

TEST_F(Kernel2Registry, WritesAreAtomic) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Atomic", &k));
  std::string big(20000, 'a');
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "blob", 0, REG_BINARY, (const BYTE*)big.data(), (DWORD)big.size()));
  RegCloseKey(k);
  for (int round = 0; round < 8; ++round) {
    pid_t pid = fork();
    if (pid == 0) {
      HKEY c;
      RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Atomic", 0, KEY_ALL_ACCESS, &c);
      for (int i = 0;; ++i) {
        std::string v(20000, (char)('a' + i % 26));
        RegSetValueExA(c, "blob", 0, REG_BINARY, (const BYTE*)v.data(), (DWORD)v.size());
      }
    }
    usleep(20000 + round * 7000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Atomic", 0, KEY_READ, &k));
    std::string got(30000, '\0');
    DWORD size = (DWORD)got.size();
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "blob", nullptr, nullptr, (BYTE*)got.data(), &size));
    RegCloseKey(k);
    ASSERT_EQ(20000u, size);
    got.resize(size);
    EXPECT_EQ(std::string(20000, got[0]), got) << "torn value in round " << round;
  }
  struct stat st;
  std::string file = plat::registry_path();
  ASSERT_EQ(0, stat(file.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

}  // namespace
