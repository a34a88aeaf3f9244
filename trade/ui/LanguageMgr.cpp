#include "LanguageMgr.h"

#include <plat/paths.h>
#include <sys/stat.h>

#include <cstring>

#include "NameMgr.h"
#include "UISettingMgr.h"


namespace {
const DWORD kLoginTextSize = 100;

struct TextKey {
  const char* section;
  std::string CLanguageMgr::*member;
  const char* key;
  const char* def;
};

const TextKey kTextKeys[] = {
#define LANG_TEXT(section, member, key, def) {#section, &CLanguageMgr::member, key, def},
#include "TextKeys.inc"
#undef LANG_TEXT
};

// Fresh reader of one section of the current language file.
CConfigMgrVC LoadSection(const char* section) {
  CConfigMgrVC reader;
  reader.Load2(section);
  return reader;
}

// Every member of the section, in table order: the file's value when the key is present.
void LoadMembers(CLanguageMgr& mgr, const char* section) {
  CConfigMgrVC reader = LoadSection(section);
  for (const TextKey& k : kTextKeys)
    if (strcmp(k.section, section) == 0) reader.m_cfg.GetProperty(mgr.*k.member, k.key, k.def);
}
}  // namespace

void CLanguageMgr::LoadTexts() {
  LoadCustomTexts();
  LoadSystemTexts();
  LoadMenuTexts();
  LoadTipsTexts();
}

void CLanguageMgr::LoadCustomTexts() { LoadMembers(*this, "Custom"); }

void CLanguageMgr::LoadSystemTexts() {
  LoadMembers(*this, "System");
  static const char* const kSymbols[5] = {">=", "<=", "=", "<", ">"};
  for (int i = 0; i < 5; ++i) CompareSymbols[i] = kSymbols[i];
}

void CLanguageMgr::LoadMenuTexts() { LoadMembers(*this, "Menu"); }

void CLanguageMgr::LoadTipsTexts() { LoadMembers(*this, "Tips"); }

std::string CLanguageMgr::GetTips(const std::string& key, std::string def) const {
  const std::string file = ZYNS::ui_setting_mgr.GetLanguageFile();
  std::lock_guard<std::mutex> lock(m_tipsMutex);
  if (!m_tips.loaded || m_tips.file != file) {
    m_tips.host = plat::to_host_path(file);  // resolved once per file name: one stat a call
    m_tips.loaded = false;
  }
  struct stat st {};
  const bool present = stat(m_tips.host.c_str(), &st) == 0;
  const unsigned long long size = present ? static_cast<unsigned long long>(st.st_size) : 0;
  const unsigned long long written =
      present ? static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull + st.st_mtim.tv_nsec : 0;
  const unsigned long long node = present ? static_cast<unsigned long long>(st.st_ino) : 0;
  if (!m_tips.loaded || m_tips.size != size || m_tips.written != written || m_tips.node != node) {
    m_tips.section = LoadSection("Tips").m_cfg;
    m_tips.file = file;
    m_tips.size = size;
    m_tips.written = written;
    m_tips.node = node;
    m_tips.loaded = true;
  }
  std::string out;
  m_tips.section.GetProperty(out, key, def);
  return out;
}

std::string CLanguageMgr::GetColon() const { return ZYNS::ui_setting_mgr.GetLanguageType() == 0 ? "：" : ":"; }

CString CLanguageMgr::GetLoginText(const char* key) const {
  char buf[kLoginTextSize] = {};
  std::string file = ZYNS::ui_setting_mgr.GetLanguageFile();
  GetPrivateProfileStringA("Login", key, "", buf, kLoginTextSize, file.c_str());
  return CString(buf);
}
