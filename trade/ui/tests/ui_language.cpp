// Language texts: the file reader's rules as the text members, the on-demand Tips lookup and the
// Login profile lookup see them.
#include <chrono>
#include <string>

#include "LanguageMgr.h"
#include "UISettingMgr.h"
#include "theme_fixture.h"

namespace {
namespace fs = std::filesystem;

class LanguageFile : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    ZYNS::ui_setting_mgr.SetLanguageType(0);
  }
  void Write(const std::string& text) { WriteFile("Setting/language/chs.ini", text); }
  void Remove() { fs::remove(dir / "Setting/language/chs.ini"); }
  CLanguageMgr mgr;
};

TEST_F(LanguageFile, NoFileGivesDefaults) {
  Remove();
  mgr.LoadTexts();
  EXPECT_EQ(mgr.Inst, "合约代码");
  EXPECT_EQ(mgr.SystemTitle, "交易系统");
  EXPECT_EQ(mgr.MenuPreLiqClearing, "平仓试算");
  EXPECT_EQ(mgr.negetive, "发生金额必须大于0!");
  EXPECT_EQ(mgr.GetTips("UserNameIsNull", ""), "");
  EXPECT_EQ(mgr.GetTips("NetworkErrow", "服务超时"), "服务超时");
  EXPECT_EQ(mgr.GetLoginText("LoginFailTitle"), "");
}

TEST_F(LanguageFile, ReaderRules) {
  const char* eol[] = {"\r\n", "\n", "\r"};
  for (const char* e : eol) {
    std::string t = std::string("[Custom]") + e + "Inst  =  a=b  " + e + "# Hand=comment" + e + "noequals" + e +
                    "Price=" + e + "Kg=one" + e + "Kg=two" + e + "inst=lower" + e + "[]" + e + "[x" + e +
                    "Buy=still custom" + e + "[Tips]" + e + "UserNameIsInvalid=" + e + "Tip=a\\nb" + e +
                    "[System]" + e + "SystemTitle=S" + e + "[Tips]" + e + "Second=never" + e + "[Login]" + e +
                    "loginfailtitle=Fail" + e;
    Write(t);
    mgr.LoadTexts();
    SCOPED_TRACE(e[0] == '\r' && e[1] ? "CR LF" : (e[0] == '\r' ? "CR" : "LF"));
    EXPECT_EQ(mgr.Inst, "a=b");          // spaces around the first "=", second "=" kept
    EXPECT_EQ(mgr.Hand, "手数");         // "#" line skipped
    EXPECT_EQ(mgr.Price, "");            // present and empty
    EXPECT_EQ(mgr.Kg, "two");            // later duplicate wins
    EXPECT_EQ(mgr.Buy, "still custom");  // "[]" and "[x" are no headers
    EXPECT_EQ(mgr.SystemTitle, "S");
    EXPECT_EQ(mgr.GetTips("UserNameIsInvalid", "用户名无效!"), "");
    EXPECT_EQ(mgr.GetTips("Tip", ""), "a\\nb");
    EXPECT_EQ(mgr.GetTips("Second", "d"), "d");  // under the second Tips header
    EXPECT_EQ(mgr.GetTips("inst", "x"), "x");    // Tips has no key inst
    if (std::string(e) == "\r") continue;  // the profile reader cuts lines at line feeds only
    EXPECT_EQ(mgr.GetLoginText("LoginFailTitle"), "Fail");
    EXPECT_EQ(mgr.GetLoginText("LOGINFAILTITLE"), "Fail");
  }
}

TEST_F(LanguageFile, LowerCaseKeyIsNotFound) {
  Write("[Custom]\r\ninst=lower\r\n[Tips]\r\ninst=lower\r\n");
  mgr.LoadTexts();
  EXPECT_EQ(mgr.Inst, "合约代码");
  EXPECT_EQ(mgr.GetTips("Inst", "def"), "def");
}

TEST_F(LanguageFile, LoginTextIsCutAt99Bytes) {
  std::string value(150, 'v');
  Write("[login]\r\nLoginFailTitle=" + value + "\r\n");
  EXPECT_EQ(std::string(mgr.GetLoginText("LoginFailTitle").GetString()), value.substr(0, 99));
  EXPECT_EQ(mgr.GetLoginText("Other"), "");
}

TEST_F(LanguageFile, TipsReadAtEveryCallMembersAtLoad) {
  Write("[Custom]\r\nInst=first\r\n[Tips]\r\nOrder=one\r\n");
  mgr.LoadTexts();
  EXPECT_EQ(mgr.GetTips("Order", "下单"), "one");
  Write("[Custom]\r\nInst=second\r\n[Tips]\r\nOrder=two\r\n");
  EXPECT_EQ(mgr.GetTips("Order", "下单"), "two");
  EXPECT_EQ(mgr.Inst, "first");
  mgr.LoadTexts();
  EXPECT_EQ(mgr.Inst, "second");
}

TEST_F(LanguageFile, ColonByLanguage) {
  EXPECT_EQ(mgr.GetColon(), "\xA3\xBA");
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  EXPECT_EQ(mgr.GetColon(), ":");
}

TEST_F(LanguageFile, ComparisonSymbolsWithAndWithoutFile) {
  const std::string expected[5] = {">=", "<=", "=", "<", ">"};
  Write("[System]\r\nSystemTitle=T\r\n");
  mgr.LoadTexts();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mgr.CompareSymbols[i], expected[i]);
  Remove();
  CLanguageMgr fresh;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh.CompareSymbols[i], "");
  fresh.LoadTexts();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh.CompareSymbols[i], expected[i]);
}

// The Tips lookup keeps the section while the file stays as it was, and reads it again when the
// file is rewritten (even at the same size), removed, or another language is chosen.
class LanguageFileRepairs : public LanguageFile {};

TEST_F(LanguageFileRepairs, TipsFollowTheFileThroughTheirCache) {
  Write("[Tips]\r\nOrder=one\r\n");
  EXPECT_EQ(mgr.GetTips("Order", "d"), "one");
  EXPECT_EQ(mgr.GetTips("Order", "d"), "one");
  const fs::path chs = dir / "Setting/language/chs.ini";
  const auto written = fs::last_write_time(chs);
  Write("[Tips]\r\nOrder=two\r\n");
  fs::last_write_time(chs, written + std::chrono::seconds(1));  // same size, a later time
  EXPECT_EQ(mgr.GetTips("Order", "d"), "two");
  WriteFile("Setting/language/eng.ini", "[Tips]\r\nOrder=english\r\n");
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  EXPECT_EQ(mgr.GetTips("Order", "d"), "english");
  ZYNS::ui_setting_mgr.SetLanguageType(0);
  EXPECT_EQ(mgr.GetTips("Order", "d"), "two");
  Remove();
  EXPECT_EQ(mgr.GetTips("Order", "d"), "d");
}

TEST(LanguageGlobal, StartsEmpty) {
  EXPECT_EQ(gLanguageMgr.Inst, "");
  EXPECT_EQ(gLanguageMgr.SystemTitle, "");
  EXPECT_EQ(gLanguageMgr.CompareSymbols[0], "");
}

}  // namespace
