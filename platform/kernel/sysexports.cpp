// What kernel32 and shell32 offer to GetProcAddress by name.
#include "plat/module.h"
#include "plat/shellapi.h"
#include "windows.h"

namespace {

// shell32's DllGetVersion: the shell of the Windows version the layer reports (6.2).
HRESULT shell32_dll_get_version(DLLVERSIONINFO* info) {
  if (!info || info->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 2;
  info->dwBuildNumber = 9200;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}

struct Register {
  Register() {
    plat::register_system_export("kernel32", "GetNativeSystemInfo", (void*)&GetNativeSystemInfo);
    plat::register_system_export("kernel32", "GetSystemInfo", (void*)&GetSystemInfo);
    // the entry a crash handler overwrites to pin its filter (see WriteProcessMemory)
    plat::register_system_export("kernel32", "SetUnhandledExceptionFilter", (void*)&SetUnhandledExceptionFilter);
    plat::register_system_export("shell32", "DllGetVersion", (void*)&shell32_dll_get_version);
  }
} g_register;

}  // namespace
