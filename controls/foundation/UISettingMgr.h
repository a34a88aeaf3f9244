// Folders and files of the user-interface configuration, and the theme and language choice
// kept in Setting\Style.ini.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <string>

#include "ZYControlsDef.h"

namespace ZYNS {

// InitAt fills the path strings, and the setters later change only the theme and language numbers.
// Path getters return copies, which stay valid after the manager changes.
class ZYCONTROLS_API CUISettingMgr {
 public:
  // Sets only the two numbers; the path strings stay empty until Init or InitAt has run.
  CUISettingMgr();

  // Composes every path from the running program's folder; always 1.
  int Init();
  // Same, from a given program folder (ending in a backslash is not required).
  int InitAt(const char* programFolder);

  std::string GetSysPath() const { return m_strSysPath; }
  std::string GetSettingPath() const { return m_strSettingPath; }
  std::string GetUserSettingPath() const { return m_strUserSettingPath; }
  std::string GetMenuCfgPath() const { return m_strMenuPath; }
  std::string GetSoundsPath() const { return m_strSoundsPath; }
  // Gives the cache folder below the program folder, not the system's temporary folder that the
  // Win32 function of this name returns.
  std::string GetTempPathA() const { return m_strCachePath; }
  std::string GetStyleFile() const { return m_strStyleFile; }
  std::string GetNameConvertFile() const { return m_strNameFile; }
  std::string GetFrameCfgFile() const { return m_strFrameFile; }
  std::string GetProxyCfgFile() const { return m_strProxyFile; }
  // This folder and the three after it are composed on each call; nothing here checks that they
  // exist.
  std::string GetMarketFilePath() const { return m_strSettingPath + "Market\\"; }
  std::string GetResPath() const { return m_strSysPath + "Res\\"; }
  std::string GetQuoteCfgPath() const { return m_strSettingPath + "QuoteCfg\\"; }
  std::string GetFrameCfgPath() const { return m_strSettingPath + "FrameCfg\\"; }
  // The layout, tab and popup files lie in the FrameCfg folder, whereas GetFrameCfgFile names
  // frame.cfg directly under Setting.
  std::string GetLayoutCfgFile() const { return GetFrameCfgPath() + m_strLayoutName; }
  std::string GetTabCfgFile() const { return GetFrameCfgPath() + m_strTabName; }
  std::string GetWindowRectCfgFile() const { return GetFrameCfgPath() + m_strPopupName; }
  std::string GetGdiCfgPath() const;
  // The files from here to the cursor file follow the current theme, so a path fetched before
  // SetStyleTheme still points into the old theme's folder.
  std::string GetColorFile() const { return GetGdiCfgPath() + m_strColorName; }
  std::string GetFontFile() const { return GetGdiCfgPath() + m_strFontName; }
  std::string GetLineFile() const { return GetGdiCfgPath() + m_strLineName; }
  std::string GetTechLineFile() const { return GetGdiCfgPath() + m_strTechLineName; }
  std::string GetImageCfgFile() const { return GetGdiCfgPath() + m_strImageName; }
  std::string GetCursorCfgFile() const { return GetGdiCfgPath() + m_strCursorName; }
  std::string GetLanguageFile() const;
  int GetStyleTheme() const { return m_nTheme; }
  int GetLanguageType() const { return m_nLanguage; }

  // Both setters store the number without a range check and write it to the style file at once.
  void SetStyleTheme(int theme);
  void SetLanguageType(int language);
  void SaveELang();

 private:
  std::string m_strSysPath;
  std::string m_strSettingPath;
  std::string m_strUserSettingPath;
  std::string m_strMenuPath;
  std::string m_strSoundsPath;
  std::string m_strGdiRootPath;
  std::string m_strLanguagePath;
  std::string m_strCachePath;
  std::string m_strStyleFile;
  // From here to the technical line name these are bare file names; the getters put the folder in
  // front.
  std::string m_strColorName;
  std::string m_strFontName;
  std::string m_strLineName;
  std::string m_strImageName;
  std::string m_strCursorName;
  std::string m_strPopupName;
  std::string m_strTabName;
  std::string m_strLayoutName;
  std::string m_strTechLineName;
  std::string m_strNameFile;
  std::string m_strFrameFile;
  std::string m_strProxyFile;
  // Both numbers serve as indexes for the name lookup that yields the language file and the theme
  // folder.
  int m_nLanguage;
  int m_nTheme;
};

// Defined in ZYControlsApp.cpp, where the order of definitions sets the order of construction;
// InitZYControlsDll calls its Init.
ZYCONTROLS_API extern CUISettingMgr ui_setting_mgr;

}  // namespace ZYNS
