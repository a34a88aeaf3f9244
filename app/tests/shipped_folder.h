// Test support of the main program's window tests: a folder under /tmp with copies of the
// shipped Setting and Res folders, and the UI settings, names and theme loaded from it.
#pragma once
#include <gtest/gtest.h>
#include <plat/paths.h>

#include <filesystem>
#include <string>

#include "GDIMgr.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "temp_dir.h"

namespace app_test {

inline std::filesystem::path ShippedFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path dir = zytest::make_temp_dir(prefix);
  fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting", dir / "Setting", fs::copy_options::recursive);
  fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Res", dir / "Res", fs::copy_options::recursive);
  return dir;
}

// The UI settings pointed at the folder, the names and the theme read from it; call under
// ASSERT_NO_FATAL_FAILURE.
inline void LoadShippedTheme(const std::filesystem::path& dir) {
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
  ZYNS::name_mgr.Clear();
  ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
  ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
}

}  // namespace app_test
