// Layer-internal registry of modules: the main program and every shared library the
// process uses, each with a small HMODULE table value. The resource loader hangs its
// per-module tables on ModuleInfo::ext.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "wintypes.h"

namespace plat {

struct ModuleInfo {
  HMODULE handle = nullptr;
  std::string host_path;  // UTF-8 Linux path of the file
  std::string win_name;   // "KWTR.exe", "ZYTools.dll" (GBK)
  uintptr_t base = 0;     // load address
  void* dl = nullptr;     // dlopen handle (null for the main program until needed)
  int load_count = 0;     // LoadLibrary references
  bool is_main = false;
  bool is_system = false;  // a system library by name ("user32.dll"): exports from the table
  std::mutex ext_mutex;
  std::shared_ptr<void> ext;  // owner: the resource loader
};

// The module for a handle (null handle: the main program); null when unknown.
std::shared_ptr<ModuleInfo> module_info(HMODULE h);
// The module holding an address (code or data), registering it when first seen.
std::shared_ptr<ModuleInfo> module_for_address(const void* addr);
// The main program.
std::shared_ptr<ModuleInfo> main_module();
// Calls f(shared_ptr<ModuleInfo>) for every registered module.
void for_each_module(void (*f)(const std::shared_ptr<ModuleInfo>&, void*), void* ctx);

// "X.exe" for an executable, "X.dll" for "libX.so" / "X.so"; other names unchanged.
std::string windows_module_name(const std::string& host_file_name);

// Exports of the system libraries that programs look up by name: GetProcAddress on
// LoadLibrary("user32") finds what the layer registered for "user32". The library
// name is lower case without ".dll"; each layer library registers its own when it loads.
void register_system_export(const char* library, const char* name, void* fn);

}  // namespace plat
