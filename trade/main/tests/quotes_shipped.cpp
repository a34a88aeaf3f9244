// What the quote panels, the tool bar and the pay-direction query read from the shipped folder,
// their templates in the module's resource table and their entries in the trade window's registry.
#include "quotes_fixture.h"

#include <filesystem>

#include "UiKit.h"

namespace quotes_test {
namespace {

class QuotesShipped : public QuotesFolder {};

TEST_F(QuotesShipped, FrameEntriesNameGroupAndSetting) {
  auto values = [](int entry) {
    std::vector<std::string> out;
    if (const ZYNS::CFrameProperty* f = ZYNS::gdi_mgr.GetFrameCfgInfo(entry))
      for (const CString& v : f->Get()) out.push_back(v.GetString());
    return out;
  };
  EXPECT_EQ(values(1), (std::vector<std::string>{"30", "15", "40", "0.5"}));
  EXPECT_EQ(values(2).size(), 20u);
  EXPECT_EQ(values(3), (std::vector<std::string>{"32", "1", "入金", "出金", "提货", "日结单"}));
  const std::vector<std::string> names = {"开盘", "最高", "最低", "昨收", "昨结", "成交量"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(ZYNS::name_mgr.GetName(4, i), names[i].c_str()) << i;
  const std::string user = (dir / "Setting" / "config_user.ini").string();
  EXPECT_EQ(::GetPrivateProfileIntA("system", "MultiQtShowMode", -1, plat::to_windows_path(user).c_str()), 0);
  // the pay-direction list's column file
  const std::string columns = (dir / "Setting" / "List" / "PayDirection.ini").string();
  char ids[256] = {};
  ::GetPrivateProfileStringA("Info", "AllColumnIDs", "", ids, sizeof ids, plat::to_windows_path(columns).c_str());
  EXPECT_STREQ(ids, "exch_date\xA1\xC4prod_code\xA1\xC4pay_direction\xA1\xC4");
}

TEST_F(QuotesShipped, BothThemesHoldThePanelsLook) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    for (int id : {0, 1, 29, 30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60})
      EXPECT_NE(ZYNS::gdi_mgr.GetColorProperty(id), nullptr) << "colour " << id;
    for (int id = 15; id <= 23; ++id) EXPECT_NE(ZYNS::gdi_mgr.GetFontProperty(id), nullptr) << "font " << id;
    for (int id : {34, 35, 38, 40, 64}) {
      const ZYNS::CImageProperty* img = ZYNS::gdi_mgr.GetImageProperty(id);
      ASSERT_NE(img, nullptr) << "image " << id;
      EXPECT_NE(img->GetBitmap(), nullptr) << "image " << id;
    }
  }
}

TEST_F(QuotesShipped, TemplatesAndRegistryEntries) {
  peer = std::make_unique<zytest::Peer>("trade_server.py", std::vector<std::string>{});
  LogIn(*peer);
  CTradeMainDlg* main = Open();
  ASSERT_NE(main, nullptr);
  const struct {
    int id, templ;
    bool (*kind)(CDialog*);
  } entries[] = {
      {4, 103, [](CDialog* d) { return dynamic_cast<CMultiQtDlg*>(d) != nullptr; }},
      {6, 105, [](CDialog* d) { return dynamic_cast<CCardQtDlg*>(d) != nullptr; }},
      {2, 126, [](CDialog* d) { return dynamic_cast<CUserToolDlg*>(d) != nullptr; }},
      {44, 138, [](CDialog* d) { return dynamic_cast<CQueryPayDirection*>(d) != nullptr; }},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.id);
    CWndInfo* info = main->GetRegistry().Find(e.id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTemplateId(), e.templ);
    CDialog* dlg = main->GetChildWnd(e.id);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(e.kind(dlg));
    EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
    EXPECT_NE(::FindResourceA(trade_ui::TemplateModule(), MAKEINTRESOURCEA(e.templ), RT_DIALOG), nullptr);
  }
  // the layout shows the panels in their panes, the query opens on request
  for (int id : {2, 4, 6}) EXPECT_TRUE(main->GetChildWnd(id)->IsWindowVisible()) << id;
}

}  // namespace
}  // namespace quotes_test
