// What the shipped setting folder holds for the news pages and the personal centre.
#include "news_fixture.h"

#include "NameMgr.h"

namespace news_test {
namespace {

class NewsShipped : public NewsFolder {};

TEST_F(NewsShipped, CategoriesPointAtTheLocalNewsServiceWithTheirTemplates) {
  const ZYNS::CFrameProperty* news = ZYNS::gdi_mgr.GetFrameCfgInfo(13);
  ASSERT_NE(news, nullptr);
  ASSERT_EQ(news->Get().size(), 3u);
  const char* names[] = {"要闻", "市场", "公告"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string v = news->Get()[i].GetString();
    std::vector<std::string> pieces(1);
    for (char ch : v) {
      if (ch == ',')
        pieces.emplace_back();
      else
        pieces.back().push_back(ch);
    }
    ASSERT_EQ(pieces.size(), 3u) << v;
    EXPECT_EQ(pieces[0], names[i]);
    EXPECT_EQ(pieces[1].rfind("http://127.0.0.1:19130/", 0), 0u) << pieces[1];
    EXPECT_EQ(pieces[2].rfind("http://127.0.0.1:19130/", 0), 0u) << pieces[2];
    // the request templates: numbers "count" and "page", a string "news_id"
    const std::string folder = ZYNS::ui_setting_mgr.GetSettingPath() + "Json\\" + pieces[0] + "\\";
    ZYNS::CcJSON list, content;
    ASSERT_TRUE(list.Parse(Slurp(plat::to_host_path(folder + "list.json")).c_str())) << folder;
    EXPECT_TRUE(ZYNS::CcJSONNode(list.FindItem("count")).IsNumber());
    EXPECT_TRUE(ZYNS::CcJSONNode(list.FindItem("page")).IsNumber());
    ASSERT_TRUE(content.Parse(Slurp(plat::to_host_path(folder + "content.json")).c_str()));
    EXPECT_TRUE(ZYNS::CcJSONNode(content.FindItem("news_id")).IsString());
  }
  const std::string page = ReadFile("Setting/zixun_template.dat");
  for (const char* key : {"%title%", "%datetime%", "%content%"}) EXPECT_NE(page.find(key), std::string::npos) << key;
  // the customer-service page is served by the same peer
  EXPECT_NE(ReadFile("Setting/Other.xml").find("http://127.0.0.1:19130/kefu"), std::string::npos);
}

TEST_F(NewsShipped, PersonalCentreEntriesNamesAndThemeRecords) {
  const ZYNS::CFrameProperty* personal = ZYNS::gdi_mgr.GetFrameCfgInfo(14);
  ASSERT_NE(personal, nullptr);
  std::vector<std::string> values;
  for (const CString& v : personal->Get()) values.push_back(v.GetString());
  // margin, row offset, caption width, pitch, caption margin, mode 0 size, mode 1 size, unused,
  // picture area: three rows of 30 from y = 15 fit the 160-pixel window, the picture area the
  // 320 x 200 one
  EXPECT_EQ(values, (std::vector<std::string>{"10", "10", "80", "30", "4", "320,160", "320,200", "0", "300,120"}));
  EXPECT_STREQ(ZYNS::name_mgr.GetName(8, 2), "客户姓名");
  EXPECT_STREQ(ZYNS::name_mgr.GetName(8, 3), "客户账号");
  EXPECT_STREQ(ZYNS::name_mgr.GetName(8, 4), "手机号码");
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    for (int c : {17, 18, 22, 23, 24, 107, 108}) EXPECT_NE(ZYNS::gdi_mgr.GetColorProperty(c), nullptr) << c;
    for (int f : {29, 42}) EXPECT_NE(ZYNS::gdi_mgr.GetFontProperty(f), nullptr) << f;
    const ZYNS::CImageProperty* image = ZYNS::gdi_mgr.GetImageProperty(59);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetImage(), nullptr);
  }
}

}  // namespace
}  // namespace news_test
