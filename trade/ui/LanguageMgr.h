// The module's language texts: members loaded from the language file after each login, and
// on-demand lookups that read the file at every call. Members are written only by LoadTexts
// (UI thread, before the worker threads exist) and read directly afterwards.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <string>

class CLanguageMgr {
 public:
  virtual ~CLanguageMgr() = default;

  // Custom, System, Menu and Tips in this order.
  void LoadTexts();
  void LoadCustomTexts();
  void LoadSystemTexts();  // also sets the comparison symbols
  void LoadMenuTexts();
  void LoadTipsTexts();

  // The key of section Tips read now, or def when the file lacks it.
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
};

extern CLanguageMgr gLanguageMgr;
