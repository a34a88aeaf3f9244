// Shared piece of the trade window benchmarks: the shipped settings with the theme's images,
// the messages registered, the theme, the system settings and the language texts loaded.
#pragma once
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "SettingMgr.h"
#include "ZYControlsApp.h"
#include "shipped_settings.h"

namespace zybench {

// False when the theme did not load.
inline bool PrepareTradeWindows(ShippedSettings& settings) {
  settings.CopyImages();
  ZYNS::RegisterGlobalMessages();
  global_func::RegisterGlobalMsg();
  if (ZYNS::gdi_mgr.Init() != 1) return false;
  gSettingMgr.Init();
  gLanguageMgr.LoadTexts();
  return true;
}

}  // namespace zybench
