// The index bar's shipped theme records: layout 7 with its four items and the arrow's field,
// no size of its own (the bar's defaults apply), and its colours, fonts and separator line in
// both themes.
#include <GDIMgr.h>

#include "theme_fixture.h"

using namespace zytheme;

TEST_F(ThemeFolder, IndexBarAndTickViewRecordsShipInBothThemes) {
  ZYNS::CGDIMgr& mgr = ZYNS::gdi_mgr;
  ASSERT_EQ(mgr.Init(), 1);
  ZYNS::CLayoutCfgInfo* layout = mgr.GetLayoutInfo(7);
  ASSERT_NE(layout, nullptr);
  for (int id : {-1, 0, 1, 2, 3}) EXPECT_NE(layout->GetItem(id), nullptr) << id;
  EXPECT_EQ(layout->GetItem(2)->GetAttrib("field", ""), "10083");
  EXPECT_EQ(layout->GetAttrib("width", "200"), "200");
  EXPECT_EQ(layout->GetAttrib("height", "30"), "30");
  for (int theme : {0, 1}) {
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ASSERT_EQ(mgr.LoadGdi(), 1) << theme;
    for (int id : {130, 131, 132}) EXPECT_NE(mgr.GetColorProperty(id), nullptr) << theme << " colour " << id;
    for (int id : {54, 55}) {
      ASSERT_NE(mgr.GetFontProperty(id), nullptr) << theme << " font " << id;
      EXPECT_NE(mgr.GetFontProperty(id)->GetFont(), nullptr) << theme << " font " << id;
    }
    EXPECT_NE(mgr.GetLineProperty(18), nullptr) << theme;
    // rise, flat and fall colours of the price texts differ
    const ZYNS::CColorProperty *rise = mgr.GetHighLowColorProperty(1), *flat = mgr.GetHighLowColorProperty(0),
                               *fall = mgr.GetHighLowColorProperty(-1);
    ASSERT_TRUE(rise && flat && fall) << theme;
    EXPECT_NE(rise->GetColor(), fall->GetColor()) << theme;
    EXPECT_NE(rise->GetColor(), flat->GetColor()) << theme;
  }
  mgr.Clear();
}
