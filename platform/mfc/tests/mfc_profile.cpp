// CWinApp's settings in the registry (after SetRegistryKey) and in the INI file.
#include <gtest/gtest.h>
#include <afxwin.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the same reads, writes and removal against an application's settings twice, first kept in
// an INI file and then in the registry. The switch comes at the end of the first pass, when
// SetRegistryKey replaces the profile name. After the loop the registry is read directly to
// confirm where and in what form the number was stored.
class ProfileApp : public CWinApp {
 public:
  ProfileApp() : CWinApp("Tester") {}
};

TEST(Profile, RegistryAndIniTables) {
  char dir[] = "/tmp/profile_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_CONFIG_HOME", dir, 1);
  ProfileApp app;
  std::string ini = std::string("Z:") + dir + "/tester.ini";
  for (auto& c : ini)
    if (c == '/') c = '\\';
  // This points into ini's own buffer, so ini must stay alive and unchanged while the name is in
  // use.
  app.m_pszProfileName = ini.c_str();
  for (int pass = 0; pass < 2; ++pass) {  // the INI file, then the registry
    SCOPED_TRACE(pass ? "registry" : "ini");
    EXPECT_EQ(app.GetProfileInt("Main", "Count", 7), 7u);
    EXPECT_STREQ(app.GetProfileString("Main", "Name", "none"), "none");
    EXPECT_TRUE(app.WriteProfileInt("Main", "Count", -3));
    EXPECT_TRUE(app.WriteProfileString("Main", "Name", "黄金"));
    // GetProfileInt returns an unsigned value, so -3 arrives as 4294967293 until the cast.
    EXPECT_EQ((int)app.GetProfileInt("Main", "Count", 7), -3);
    EXPECT_STREQ(app.GetProfileString("Main", "Name"), "黄金");
    EXPECT_TRUE(app.WriteProfileString("Main", "Name", nullptr));  // removes the value
    EXPECT_STREQ(app.GetProfileString("Main", "Name", "gone"), "gone");
    if (pass == 0) {
      std::ifstream f(std::string(dir) + "/tester.ini");
      std::stringstream ss;
      ss << f.rdbuf();
      EXPECT_NE(ss.str().find("Count=-3"), std::string::npos) << ss.str();
      // Count is still -3 in the INI file here, so getting the default 7 in the next pass shows
      // that reads have moved to the registry.
      app.SetRegistryKey("ZY Test Company");
      EXPECT_STREQ(app.m_pszProfileName, "Tester");
    }
  }
  // the values sit under HKCU\Software\<key>\<app>\<section>
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ZY Test Company\\Tester\\Main", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD v = 0, size = sizeof v, type = 0;
  EXPECT_EQ(RegQueryValueExA(k, "Count", nullptr, &type, (LPBYTE)&v, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  EXPECT_EQ((int)v, -3);
  RegCloseKey(k);
}

}  // namespace
