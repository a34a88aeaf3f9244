/*
 * Composes the configuration paths from the program folder and keeps the theme and language
 * numbers in step with the style file. InitAt must run before the getters or setters are used,
 * because it builds the path strings and loads both numbers. The setters change the number in
 * memory and then write it to the same file, and the theme and language paths are worked out anew
 * on each call.
 */
#include "UISettingMgr.h"

#include <cstdlib>
#include <cstring>

#include "ConfigMgr.h"
#include "FileManage.h"
#include "IniFile.h"
#include "NameMgr.h"
#include "ProcessHelper.h"

namespace ZYNS {

namespace {
const char kScheme[] = "scheme";
const char kThemeKey[] = "style_theme";
// InitAt reads and SaveELang writes under this exact spelling; changing it would lose the choice
// stored in existing files.
const char kLangKey[] = "langugae";
}  // namespace

CUISettingMgr::CUISettingMgr() : m_nLanguage(0), m_nTheme(0) {}

int CUISettingMgr::Init() {
  char folder[MAX_PATH + 1] = {0};
  GetCurrentPath(nullptr, folder, nullptr);
  return InitAt(folder);
}

int CUISettingMgr::InitAt(const char* programFolder) {
  m_strSysPath = programFolder ? programFolder : "";
  // The paths below are made by plain appending, so the base must end in exactly this separator:
  // "C:\App" becomes "C:\App\" and then "C:\App\Setting\".
  if (m_strSysPath.empty() || m_strSysPath.back() != '\\') m_strSysPath += '\\';
  m_strSettingPath = m_strSysPath + "Setting\\";
  m_strUserSettingPath = m_strSettingPath + "user\\";
  m_strMenuPath = m_strSettingPath + "Menu\\";
  m_strSoundsPath = m_strSettingPath + "Sounds\\";
  m_strGdiRootPath = m_strSettingPath + "GdiCfg\\";
  m_strLanguagePath = m_strSettingPath + "language\\";
  m_strCachePath = m_strSysPath + "cache\\";
  m_strStyleFile = m_strSettingPath + "Style.ini";
  m_strColorName = "color.xml";
  m_strFontName = "font.xml";
  m_strLineName = "line.xml";
  m_strImageName = "image.xml";
  m_strCursorName = "cursor.xml";
  m_strPopupName = "popup_window_info.xml";
  m_strTabName = "tab.xml";
  m_strLayoutName = "layout.xml";
  m_strTechLineName = "line_tech.xml";
  m_strNameFile = m_strSettingPath + "NameConvert.cfg";
  m_strFrameFile = m_strSettingPath + "frame.cfg";
  m_strProxyFile = m_strSettingPath + "proxy.ini";

  // Creates the cache folder only when nothing with that path can be found.
  if (GetFileAttributesA(m_strCachePath.c_str()) == INVALID_FILE_ATTRIBUTES) CFileManage::CreateFolder(m_strCachePath.c_str(), nullptr);

  CConfigMgr reader;
  reader.Load(m_strStyleFile, kScheme);
  m_nTheme = atoi(reader.GetProperty(kThemeKey, "0").c_str());
  m_nLanguage = atoi(reader.GetProperty(kLangKey, "0").c_str());
  return 1;
}

std::string CUISettingMgr::GetGdiCfgPath() const {
  // Names of kind 0 belong to themes and those of kind 1 to languages. A null name is replaced by
  // empty text, since appending a null pointer to a string is undefined.
  const char* name = name_mgr.GetName(0, m_nTheme);
  return m_strGdiRootPath + (name ? name : "") + "\\";
}

std::string CUISettingMgr::GetLanguageFile() const {
  const char* name = name_mgr.GetName(1, m_nLanguage);
  return m_strLanguagePath + (name ? name : "");
}

void CUISettingMgr::SetStyleTheme(int theme) {
  m_nTheme = theme;
  CIniFile ini(m_strStyleFile.c_str());
  ini.SetIniInt(kScheme, kThemeKey, theme);
}

void CUISettingMgr::SetLanguageType(int language) {
  m_nLanguage = language;
  SaveELang();
}

void CUISettingMgr::SaveELang() {
  CIniFile ini(m_strStyleFile.c_str());
  ini.SetIniInt(kScheme, kLangKey, m_nLanguage);
}

}  // namespace ZYNS
