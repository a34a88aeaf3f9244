// What the order entry reads from the shipped folder: menu 3 and the price types' captions of
// menu data 5, the theme's colours, fonts and images in both themes, and the order settings in
// config.ini and config_user.ini read by the settings manager.
#include <gtest/gtest.h>

#include "SettingMgr.h"
#include "main_fixture.h"

namespace main_test {
namespace {

class Shipped : public MainFolder {};

TEST_F(Shipped, PriceTypeMenuAndItsCaptions) {
  ZYNS::CMenuEx* menu = ZYNS::menu_mgr.GetMenu((UINT)3);
  ASSERT_NE(menu, nullptr);
  std::vector<unsigned long> ids;
  for (int i = 0; i < menu->GetItemCount(); ++i)
    if (auto* item = dynamic_cast<ZYNS::CMenuItem*>(menu->GetItem(i))) ids.push_back(item->GetID());
  EXPECT_EQ(ids, (std::vector<unsigned long>{33, 34, 35, 36}));
  ZYNS::CMenuData* data = ZYNS::menu_data_mgr.GetMenu(5);
  ASSERT_NE(data, nullptr);
  const std::pair<UINT, const char*> captions[] = {{33, "对手价"}, {34, "排队价"}, {35, "最新价"}, {36, "指定价"}};
  for (auto [id, text] : captions) {
    ZYNS::CMenuItemData* item = data->GetMenuItemData(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_STREQ(item->GetMenuText().GetString(), text);
  }
}

TEST_F(Shipped, BothThemesHoldTheOrderEntrysLook) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    for (int id : {0, 1, 9, 10, 11, 13, 47, 48, 49, 50, 60, 79, 143, 144})
      EXPECT_NE(ZYNS::gdi_mgr.GetColorProperty(id), nullptr) << "colour " << id;
    for (int id : {0, 8, 9, 10}) EXPECT_NE(ZYNS::gdi_mgr.GetFontProperty(id), nullptr) << "font " << id;
    for (int id : {31, 32, 55, 64, 65}) {
      const ZYNS::CImageProperty* img = ZYNS::gdi_mgr.GetImageProperty(id);
      ASSERT_NE(img, nullptr) << "image " << id;
      EXPECT_NE(img->GetBitmap(), nullptr) << "image " << id;
    }
  }
}

TEST_F(Shipped, OrderSettingsInTheShippedFiles) {
  const std::string sys = (dir / "Setting" / "config.ini").string();
  const std::string user = (dir / "Setting" / "config_user.ini").string();
  for (const char* key : {"CheckTradePrice", "query_delay"})
    EXPECT_NE(::GetPrivateProfileIntA("info", key, -1, plat::to_windows_path(sys).c_str()), -1) << key;
  for (const char* key : {"PosiOFConfirm", "AskConfirm", "ShowDeferMode"})
    EXPECT_NE(::GetPrivateProfileIntA("system", key, -1, plat::to_windows_path(user).c_str()), -1) << key;
  // read by the settings manager from the shipped files (the user file a copy of config_user.ini)
  ASSERT_TRUE(gSettingMgr.Init());
  ASSERT_TRUE(gSettingMgr.SetUserFolder(zytrade::kUser));
  EXPECT_TRUE(gSettingMgr.IsCheckTradePrice());
  EXPECT_EQ(gSettingMgr.GetQueryDelay(), 5);
  EXPECT_EQ(gSettingMgr.GetSystemInt("AskConfirm"), 1);
  EXPECT_EQ(gSettingMgr.GetSystemInt("PosiOFConfirm"), 1);
  EXPECT_EQ(gSettingMgr.GetSystemInt("ShowDeferMode"), 0);
}

}  // namespace
}  // namespace main_test
