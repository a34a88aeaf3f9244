// Shared piece of the benchmarks: a private copy of the shipped setting folder (bundle/Setting
// of the source tree, whatever folder the program runs from) with the UI settings pointed at it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "NameMgr.h"
#include "UISettingMgr.h"
#include "plat/paths.h"

namespace zybench {

struct ShippedSettings {
  explicit ShippedSettings(const char* tag) {
    std::string tmpl = std::string("/tmp/") + tag + ".XXXXXX";
    dir = mkdtemp(tmpl.data());
    std::filesystem::copy(std::filesystem::path(ZY_BENCH_SOURCE_DIR) / "bundle" / "Setting", dir / "Setting",
                          std::filesystem::copy_options::recursive);
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    ZYNS::name_mgr.Init();
  }
  // The theme's images beside the settings (bundle/Res).
  void CopyImages() {
    std::filesystem::copy(std::filesystem::path(ZY_BENCH_SOURCE_DIR) / "bundle" / "Res", dir / "Res",
                          std::filesystem::copy_options::recursive);
  }
  ~ShippedSettings() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

}  // namespace zybench
