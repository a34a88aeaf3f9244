// What the bars take from the shipped settings, in both themes: layouts 4 and 6 with their items,
// and the images, colours, fonts and line they name.
#include <gtest/gtest.h>

#include "GDIMgr.h"
#include "GdiProperty.h"
#include "LayoutCfgInfo.h"
#include "UISettingMgr.h"
#include "shipped_folder.h"

namespace {

class ShippedBars : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = app_test::ShippedFolder("app_bars_shipped");
    ASSERT_NO_FATAL_FAILURE(app_test::LoadShippedTheme(dir));
  }
  void TearDown() override {
    ZYNS::ui_setting_mgr.SetStyleTheme(0);
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  std::filesystem::path dir;
};

TEST_F(ShippedBars, LayoutsFourAndSixHoldTheBarsItems) {
  struct Want {
    int layout;
    std::vector<int> items;
  };
  const Want wants[] = {{4, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10}}, {6, {-1, 1, 2}}};
  for (const Want& w : wants) {
    ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(w.layout);
    ASSERT_NE(layout, nullptr) << w.layout;
    for (int id : w.items) EXPECT_NE(layout->GetItem(id), nullptr) << w.layout << ":" << id;
  }
}

TEST_F(ShippedBars, BothThemesHoldTheImagesColoursFontsAndLine) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    for (int id : {0, 1, 2, 3, 4, 16, 43, 44, 54, 71}) {
      const ZYNS::CImageProperty* image = ZYNS::gdi_mgr.GetImageProperty(id);
      ASSERT_NE(image, nullptr) << "image " << id;
      EXPECT_NE(image->GetImage(), nullptr) << "image " << id << " has its picture";
    }
    for (int id : {1, 2, 3, 5}) EXPECT_NE(ZYNS::gdi_mgr.GetColorProperty(id), nullptr) << "colour " << id;
    for (int id : {0, 1}) EXPECT_NE(ZYNS::gdi_mgr.GetFontProperty(id), nullptr) << "font " << id;
    EXPECT_NE(ZYNS::gdi_mgr.GetLineProperty(15), nullptr);
  }
}

}  // namespace
