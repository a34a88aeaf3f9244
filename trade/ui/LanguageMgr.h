// The module's language texts: members loaded from the language file after each login, and
// on-demand lookups that follow the file as it is (section Tips kept while the file is
// unchanged). Members are written only by LoadTexts (UI thread, before the worker threads
// exist) and read directly afterwards.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <mutex>
#include <string>

#include "ConfigMgr.h"

class CLanguageMgr {
 public:
  virtual ~CLanguageMgr() = default;

  // Custom, System, Menu and Tips in this order.
  void LoadTexts();
  void LoadCustomTexts();
  void LoadSystemTexts();  // also sets the comparison symbols
  void LoadMenuTexts();
  void LoadTipsTexts();

  // The key of section Tips as the file holds it now, or def when the file lacks it. The
  // section is read again when the language file or its size or time changes. Any thread.
  std::string GetTips(const std::string& key, std::string def) const;
  // "：" for language index 0, ":" otherwise.
  std::string GetColon() const;
  // The key of section Login through the profile reader (at most 99 bytes; "" when missing).
  CString GetLoginText(const char* key) const;

#define LANG_TEXT(section, member, key, def) std::string member;
#include "TextKeys.inc"
#undef LANG_TEXT

  // Conditional-order comparison kinds 1 to 5: ">=", "<=", "=", "<", ">".
  std::string CompareSymbols[5];

 private:
  // Section Tips of the file as it was at the stamp (size, write time and file node; absent:
  // all 0); host is the file's host path.
  struct TipsCache {
    std::string file, host;
    unsigned long long size = 0, written = 0, node = 0;
    bool loaded = false;
    ZYNS::CConfigMgr section;
  };
  mutable std::mutex m_tipsMutex;  // guards m_tips
  mutable TipsCache m_tips;
};

extern CLanguageMgr gLanguageMgr;
