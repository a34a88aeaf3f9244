// Text keys: the shipped language files against the built-in defaults.
#include <map>
#include <string>
#include <vector>

#include "ConfigMgr.h"
#include "LanguageMgr.h"
#include "UISettingMgr.h"
#include "theme_fixture.h"

namespace {

struct Key {
  const char* section;
  std::string CLanguageMgr::*member;
  const char* key;
  const char* def;
};
const Key kKeys[] = {
#define LANG_TEXT(section, member, key, def) {#section, &CLanguageMgr::member, key, def},
#include "TextKeys.inc"
#undef LANG_TEXT
};

class ShippedLanguage : public zytheme::ThemeFolder {};

TEST_F(ShippedLanguage, ChineseFileGivesEveryDefault) {
  ZYNS::ui_setting_mgr.SetLanguageType(0);
  CLanguageMgr mgr;
  mgr.LoadTexts();
  ZYNS::CConfigMgr2 all;
  for (const Key& k : kKeys) {
    EXPECT_EQ(mgr.*k.member, k.def) << k.section << "." << k.key;
    ZYNS::CConfigMgr sec;
    sec.Load(ZYNS::ui_setting_mgr.GetLanguageFile(), k.section);
    std::string v;
    EXPECT_TRUE(sec.GetProperty2(v, k.key)) << k.section << "." << k.key << " missing from chs.ini";
  }
}

TEST_F(ShippedLanguage, EnglishFileHasEveryKeyInEnglish) {
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  CLanguageMgr mgr;
  mgr.LoadTexts();
  for (const Key& k : kKeys) {
    ZYNS::CConfigMgr sec;
    sec.Load(ZYNS::ui_setting_mgr.GetLanguageFile(), k.section);
    std::string v;
    EXPECT_TRUE(sec.GetProperty2(v, k.key)) << k.section << "." << k.key << " missing from eng.ini";
    EXPECT_EQ(mgr.*k.member, v);
    for (unsigned char c : v) EXPECT_LT(c, 0x80) << k.key << " is not English: " << v;
  }
  EXPECT_EQ(mgr.Inst, "Contract");
}

// Every section and key of chs.ini also exists in eng.ini.
TEST_F(ShippedLanguage, EnglishHasEveryChineseKey) {
  auto sections = [&](const char* file) {
    std::map<std::string, std::map<std::string, std::string>> out;
    ZYNS::CConfigMgr2 lines;
    lines.Load((ZYNS::ui_setting_mgr.GetSettingPath() + "language\\" + file).c_str(), "");
    std::vector<std::string> all;
    lines.GetSection(all, "");
    std::string cur;
    for (const std::string& l : all) {
      if (ZYNS::CConfigBase::bIsSection(l)) {
        cur = l.substr(1, l.size() - 2);
        out[cur];
        continue;
      }
      size_t eq = l.find('=');
      if (eq != std::string::npos) out[cur][l.substr(0, eq)] = l.substr(eq + 1);
    }
    return out;
  };
  auto chs = sections("chs.ini");
  auto eng = sections("eng.ini");
  EXPECT_TRUE(chs.count("Login"));
  for (const auto& [sec, keys] : chs)
    for (const auto& kv : keys) EXPECT_TRUE(eng[sec].count(kv.first)) << sec << "." << kv.first;
  // Keys with several call-site defaults stay out of section Tips.
  for (const char* k : {"CancelSus", "ForwardNoCovPosi", "Tips"}) {
    EXPECT_FALSE(chs["Tips"].count(k)) << k;
    EXPECT_FALSE(eng["Tips"].count(k)) << k;
  }
}

}  // namespace
