// System libraries loaded by name and the functions looked up in them.
#include <gtest/gtest.h>
#include <shellapi.h>
#include <windows.h>

#include <string>

namespace {

// Each row goes through load, handle lookup, export lookup and free. The later blocks use user32
// and shell32 after these frees, so their handles must still resolve then.
TEST(SystemLibraries, NamesHandlesAndExports) {
  char sysdir[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(sysdir, MAX_PATH), 0u);
  struct Case {
    // The names vary on purpose: without an extension, in upper case, and as a full path under the
    // system folder.
    std::string name;
    const char* proc;
    // Null means the address is not compared. DllGetVersion has no declaration to take an address
    // from, so finding it is enough.
    void* want;
  } cases[] = {
      {"user32", "SwitchToThisWindow", (void*)&SwitchToThisWindow},
      {"USER32.DLL", "SwitchToThisWindow", (void*)&SwitchToThisWindow},
      {"kernel32.dll", "GetNativeSystemInfo", (void*)&GetNativeSystemInfo},
      {"kernel32.dll", "SetUnhandledExceptionFilter", (void*)&SetUnhandledExceptionFilter},
      {std::string(sysdir) + "\\Shell32.dll", "DllGetVersion", nullptr},
  };
  for (auto& c : cases) {
    HMODULE m = LoadLibraryA(c.name.c_str());
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(GetModuleHandleA(c.name.c_str()), m) << c.name;
    FARPROC p = GetProcAddress(m, c.proc);
    ASSERT_NE(p, nullptr) << c.name << " " << c.proc;
    if (c.want) { EXPECT_EQ((void*)p, c.want) << c.name; }
    // Cleared first, so that the code checked below must come from the failed lookup and not from
    // an earlier call.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, "NoSuchFunction"), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND) << c.name;
    EXPECT_TRUE(FreeLibrary(m));
  }
  // A missing extension and different letter case must still lead to one and the same handle.
  EXPECT_EQ(LoadLibraryA("user32"), GetModuleHandleA("User32.dll"));
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(GetModuleHandleA("shell32"), path, MAX_PATH), 0u);
  EXPECT_STREQ(path, "C:\\windows\\system32\\shell32.dll");
  // only the system folder's libraries are the system's
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("D:\\elsewhere\\user32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  // shell32's version: the Windows the layer stands for
  typedef HRESULT (*DllGetVersionFn)(DLLVERSIONINFO*);
  auto get = (DllGetVersionFn)(void*)GetProcAddress(GetModuleHandleA("shell32"), "DllGetVersion");
  // cbSize has to be filled in before the call, because the function checks it.
  DLLVERSIONINFO info = {sizeof info, 0, 0, 0, 0};
  ASSERT_EQ(get(&info), S_OK);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 2u);
  // Four bytes cannot hold the structure, so the call must refuse it rather than write past the
  // stated size.
  info.cbSize = 4;
  EXPECT_EQ(get(&info), E_INVALIDARG);
}

TEST(SystemLibraries, SwitchToThisWindowRestoresAndActivates) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SysDllTest";
  RegisterClassA(&wc);
  HWND a = CreateWindowA("SysDllTest", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowA("SysDllTest", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  ShowWindow(a, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(a));
  // b is put in front first, so the check that a is in the foreground proves the switch did it.
  SetForegroundWindow(b);
  SwitchToThisWindow(a, TRUE);
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(GetForegroundWindow(), a);
  DestroyWindow(a);
  SwitchToThisWindow(a, TRUE);  // a destroyed window: nothing happens
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(b);
}

}  // namespace
