// A private copy of the shipped setting folder, with the UI settings pointed at it.
#pragma once
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NameMgr.h"
#include "UISettingMgr.h"

namespace zytheme {

namespace fs = std::filesystem;

// Each test may change or delete files freely, because the settings are read from a temporary copy
// that TearDown removes.
class ThemeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zytheme.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting", dir / "Setting", fs::copy_options::recursive);
    fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Res", dir / "Res", fs::copy_options::recursive);
    Reinit();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Call again whenever dir changes: the settings manager is given the path as text and does not
  // follow dir. The names are cleared and read anew from the new folder.
  void Reinit() {
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    ZYNS::name_mgr.Clear();
    ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
  }
  // Creates missing parent folders and replaces any existing content.
  void WriteFile(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& rel) {
    std::ifstream in(dir / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

// Descriptors this process has open now.
inline int OpenDescriptors() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace zytheme
