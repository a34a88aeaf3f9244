/*
 * Checks how the settings folder is read and written: composed paths, the saved theme and
 * language, the name groups and the language texts. The tests change files under the fixture's
 * folder and then make the managers read again, with InitAt for ui_setting_mgr and Clear followed
 * by Init for name_mgr. Setting the theme or language also writes Style.ini, so several tests put
 * 0 back at the end.
 */
#include "theme_fixture.h"

using namespace ZYNS;
using zytheme::OpenDescriptors;
using zytheme::ThemeFolder;
namespace fs = std::filesystem;

namespace {

// Folder paths end in a backslash, so longer paths are built by plain joining. Theme 0 picks the
// dark folder and language 0 picks chs.ini.
TEST_F(ThemeFolder, PathsComposeFromProgramFolder) {
  std::string sys = ui_setting_mgr.GetSysPath();
  ASSERT_FALSE(sys.empty());
  EXPECT_EQ(sys.back(), '\\');
  EXPECT_EQ(ui_setting_mgr.GetSettingPath(), sys + "Setting\\");
  EXPECT_EQ(ui_setting_mgr.GetTempPathA(), sys + "cache\\");
  EXPECT_EQ(ui_setting_mgr.GetLayoutCfgFile(), sys + "Setting\\FrameCfg\\layout.xml");
  EXPECT_EQ(ui_setting_mgr.GetColorFile(), sys + "Setting\\GdiCfg\\dark\\color.xml");
  EXPECT_EQ(ui_setting_mgr.GetLanguageFile(), sys + "Setting\\language\\chs.ini");
  EXPECT_TRUE(fs::is_directory(dir / "cache"));
}

TEST_F(ThemeFolder, StyleIniAbsentGivesZeroAndSaveCreatesIt) {
  fs::remove(dir / "Setting" / "Style.ini");
  ui_setting_mgr.InitAt(plat::to_windows_path(dir.string()).c_str());
  EXPECT_EQ(ui_setting_mgr.GetStyleTheme(), 0);
  EXPECT_EQ(ui_setting_mgr.GetLanguageType(), 0);
  ui_setting_mgr.SetLanguageType(1);
  std::string text = ReadFile("Setting/Style.ini");
  EXPECT_NE(text.find("[scheme]"), std::string::npos);
  // langugae is the key as stored, and it is also read under this spelling; another spelling would
  // leave saved languages unread.
  EXPECT_NE(text.find("langugae=1"), std::string::npos);
}

// Reading the number stops at the first non-digit: 2abc gives 2, while abc has no leading digit
// and gives 0.
TEST_F(ThemeFolder, StyleThemeReadsLeadingDigits) {
  struct Case {
    const char* value;
    int theme;
  } cases[] = {{"2abc", 2}, {"abc", 0}, {"1", 1}};
  for (const Case& c : cases) {
    WriteFile("Setting/Style.ini", std::string("[scheme]\r\nstyle_theme=") + c.value + "\r\nlangugae=1\r\n");
    ui_setting_mgr.InitAt(plat::to_windows_path(dir.string()).c_str());
    EXPECT_EQ(ui_setting_mgr.GetStyleTheme(), c.theme) << c.value;
    EXPECT_EQ(ui_setting_mgr.GetLanguageType(), 1);
  }
}

TEST_F(ThemeFolder, SetStyleThemeSwitchesFolderAndPersists) {
  ui_setting_mgr.SetStyleTheme(1);
  EXPECT_EQ(ui_setting_mgr.GetGdiCfgPath(), ui_setting_mgr.GetSettingPath() + "GdiCfg\\light\\");
  // Reading the folder anew makes the answer come from Style.ini, which shows that SetStyleTheme
  // stored the 1.
  ui_setting_mgr.InitAt(plat::to_windows_path(dir.string()).c_str());
  EXPECT_EQ(ui_setting_mgr.GetStyleTheme(), 1);
  ui_setting_mgr.SetStyleTheme(0);
}

TEST_F(ThemeFolder, ShippedNameGroups) {
  EXPECT_STREQ(name_mgr.GetName(0, 0), "dark");
  EXPECT_STREQ(name_mgr.GetName(0, 1), "light");
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(2).size(), 7u);
  EXPECT_EQ(name_mgr.GetName(3, 99), nullptr);
  EXPECT_EQ(name_mgr.GetName(-1, 0), nullptr);
  EXPECT_TRUE(name_mgr.GetVarietyNameGroup(-1).empty());
  EXPECT_GE(name_mgr.GetVarietyNameGroup(8).size(), 1u);
}

// The number in an entry must equal its position among the lines of the section. theme;0 is at 0,
// the bare # and noseparator use up 1 and 2, so lang;3 fits at 3; it is the second group made and
// is read as group 1. The empty name between two separators is kept, the one after the last is
// not.
TEST_F(ThemeFolder, NameGroupEntriesFollowTheirPositions) {
  WriteFile("Setting/NameConvert.cfg",
            "[other]\r\nx;0;no\r\n[名词转换]\r\n# note\r\n:: note\r\ntheme;0;blue;;red;\r\n#\r\nnoseparator\r\n"
            "lang;3;a\r\n[next]\r\nz;3;q\r\n");
  name_mgr.Clear();
  EXPECT_EQ(name_mgr.Init(), 1);
  const auto& g0 = name_mgr.GetVarietyNameGroup(0);
  ASSERT_EQ(g0.size(), 3u);
  EXPECT_EQ(g0[0], CString("blue"));
  EXPECT_EQ(g0[1], CString(""));
  EXPECT_EQ(g0[2], CString("red"));
  // "#" alone is an entry line without separator; it and "noseparator" take positions 1 and 2.
  // and the next group sits one place lower than its index.
  ASSERT_EQ(name_mgr.GetVarietyNameGroup(1).size(), 1u);
  EXPECT_STREQ(name_mgr.GetName(1, 0), "a");
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(2).size(), 0u);

  // b claims 2 but stands at position 1, so Init reports 0; group a, read before it, stays usable.
  WriteFile("Setting/NameConvert.cfg", "[名词转换]\r\na;0;x\r\nb;2;y\r\n");
  name_mgr.Clear();
  EXPECT_EQ(name_mgr.Init(), 0);
  EXPECT_STREQ(name_mgr.GetName(0, 0), "x");
  EXPECT_EQ(name_mgr.GetName(1, 0), nullptr);

  fs::remove(dir / "Setting" / "NameConvert.cfg");
  name_mgr.Clear();
  EXPECT_EQ(name_mgr.Init(), 0);
  fs::copy_file(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "NameConvert.cfg", dir / "Setting" / "NameConvert.cfg",
                fs::copy_options::overwrite_existing);
  Reinit();
}

TEST_F(ThemeFolder, LanguageSectionLookup) {
  // title also occurs under [other], so the result shows that the lookup keeps to the loaded
  // section. The blanks around key and value are trimmed.
  WriteFile("Setting/language/chs.ini", "[dlg]\r\n# c\r\n title = 登录 \r\n[other]\r\ntitle=x\r\n");
  CConfigMgrVC vc;
  EXPECT_EQ(vc.Load2("dlg"), 0);
  EXPECT_EQ(vc.GetProperty("title", "d"), CString("登录"));
  EXPECT_EQ(vc.GetProperty("missing", "d"), CString("d"));
  fs::remove(dir / "Setting" / "language" / "chs.ini");
  CConfigMgrVC none;
  EXPECT_EQ(none.Load2("dlg"), -1);
  EXPECT_EQ(none.GetProperty("title", "d"), CString("d"));
}

// A descriptor left open on a setting file keeps its share state alive: a file written later
// under the same inode would then refuse to open.
TEST_F(ThemeFolder, ReadingAndWritingSettingsLeavesNoFileOpen) {
  const std::string folder = plat::to_windows_path(dir.string());
  ui_setting_mgr.InitAt(folder.c_str());
  ui_setting_mgr.SetStyleTheme(0);
  // Counted after a first read and save, so something opened once and kept is not mistaken for a
  // leak; five rounds then make a loss per round add up.
  int before = OpenDescriptors();
  for (int round = 0; round < 5; ++round) {
    ui_setting_mgr.InitAt(folder.c_str());
    ui_setting_mgr.SetStyleTheme(round % 2);
    ui_setting_mgr.SetLanguageType(round % 2);
    name_mgr.Clear();
    ASSERT_EQ(name_mgr.Init(), 1);
    CConfigMgrVC vc;
    vc.Load2("LockScreen");
  }
  ui_setting_mgr.SetStyleTheme(0);
  ui_setting_mgr.SetLanguageType(0);
  EXPECT_EQ(OpenDescriptors(), before);
  // The files rewritten and re-created under their names read back.
  fs::remove(dir / "Setting" / "Style.ini");
  fs::copy_file(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "Style.ini", dir / "Setting" / "Style.ini");
  ui_setting_mgr.SetStyleTheme(1);
  ui_setting_mgr.InitAt(folder.c_str());
  EXPECT_EQ(ui_setting_mgr.GetStyleTheme(), 1);
  ui_setting_mgr.SetStyleTheme(0);
}

}  // namespace
