/*
 * Loads, hands out and releases the theme's resources. Load takes the icon, the frame entries and
 * the six theme files in that order, and a failure in one of them ends it with 0. The placement,
 * tab and layout files come last and may fail with only a log line. Clear releases everything.
 */
#include "GDIMgr.h"

#include <cstdlib>

#include "CfgFile.h"
#include "TextHelper.h"
#include "UISettingMgr.h"
#include "scribex.h"

namespace ZYNS {

namespace {
const int kFrameEntries = 19;
}

// Release happens in Clear (called at library release), not at static destruction.
CGDIMgr::~CGDIMgr() { Clear(); }

// Records the error through SetError and logs it; the caller still has to return or throw.
void CGDIMgr::Fail(int error, const char* text) {
  st_error_info info(static_cast<DWORD>(error), 0, nullptr, -1, nullptr);
  SetError(info);
  SXL_LOG("sys", 1, "%s", text);
}

const CFrameProperty* CGDIMgr::GetFrameCfgInfo(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_frame.size()) return nullptr;
  return m_frame[index];
}

const CColorProperty* CGDIMgr::GetHighLowColorProperty(int which) const {
  return GetColorProperty(which == 0 ? 121 : which == 1 ? 122 : 123);
}

CPopWndRectInfo* CGDIMgr::AddPopWindowRectInfo(int id) {
  CPopWndRectInfo unset;
  unset.Reset(id);
  return SetCfg(unset, m_popup);
}

void CGDIMgr::ReleaseFrameCfg() {
  for (CFrameProperty* f : m_frame) delete f;
  m_frame.clear();
}

int CGDIMgr::Load() {
  if (m_hMainIcon) {
    DestroyIcon(m_hMainIcon);
    m_hMainIcon = nullptr;
  }
  std::string icon = ui_setting_mgr.GetResPath() + "main_frame.ico";
  HICON h = nullptr;
  UINT got = PrivateExtractIconsA(icon.c_str(), 0, 64, 64, &h, nullptr, 1, 0);
  // PrivateExtractIconsA returns 0xFFFFFFFF when the file is not found, so a non-zero result alone
  // does not prove an icon.
  if (got == 0 || got == 0xFFFFFFFFu || !h) {
    Fail(E_GDI_ERROR_ICON, "加载系统图标失败");
    return 0;
  }
  m_hMainIcon = h;

  const char* frameText = "加载框架配置文件失败";
  std::vector<CString> lines;
  if (CCfgFile::ReadConfigSectionEntry(ui_setting_mgr.GetFrameCfgFile().c_str(), "info", lines) == 0) {
    Fail(E_GDI_ERROR_FRAME, frameText);
    return 0;
  }
  // Reached only after a successful read, so an unreadable file leaves the earlier entries in
  // place, while one with under 19 lines loses them.
  ReleaseFrameCfg();
  if (lines.size() < static_cast<size_t>(kFrameEntries)) {
    Fail(E_GDI_ERROR_FRAME, frameText);
    return 0;
  }
  for (int i = 0; i < kFrameEntries; ++i) {
    CFrameProperty* entry = new CFrameProperty;
    // Stored before parsing, so m_frame owns the entry and ReleaseFrameCfg frees it even when its
    // line is rejected.
    m_frame.push_back(entry);
    std::vector<CString> parts;
    GetForamtString(";", lines[i], parts);
    // Name, number and at least one value are required: "main;3;a;b" gives name main, number 3 and
    // values a and b.
    if (parts.size() < 3) {
      Fail(E_GDI_ERROR_FRAME, frameText);
      return 0;
    }
    entry->Set(parts[0], static_cast<int>(atol(parts[1].GetString())),
               std::vector<CString>(parts.begin() + 2, parts.end()));
  }

  try {
    LoadGdi();
  } catch (int) {
    // Fail has already recorded and logged the error that was thrown.
    return 0;
  }

  if (LoadCfg(CString(ui_setting_mgr.GetWindowRectCfgFile().c_str()), m_popup) != 0)
    SXL_LOG("sys", 3, "加载弹出窗口位置信息配置文件失败");
  if (LoadCfg(CString(ui_setting_mgr.GetTabCfgFile().c_str()), m_label) != 0)
    SXL_LOG("sys", 3, "加载Tab信息配置文件失败");
  if (LoadCfg(CString(ui_setting_mgr.GetLayoutCfgFile().c_str()), m_layout) != 0)
    SXL_LOG("sys", 3, "加载布局配置文件失败");
  return 1;
}

int CGDIMgr::LoadGdi() {
  // The enum value arrives as an int and is thrown as one, so a handler must catch int, not
  // E_GDI_ERROR. Files before the failing one stay loaded, and later ones are not attempted.
  auto check = [this](int rc, int error, const char* text) {
    if (rc == 0) return;
    Fail(error, text);
    throw error;
  };
  check(LoadCfg(CString(ui_setting_mgr.GetColorFile().c_str()), m_color), E_GDI_ERROR_COLOR,
        "加载系统颜色配置文件失败");
  check(LoadCfg(CString(ui_setting_mgr.GetFontFile().c_str()), m_font), E_GDI_ERROR_FONT, "加载系统字体配置文件失败");
  check(LoadCfg(CString(ui_setting_mgr.GetLineFile().c_str()), m_line), E_GDI_ERROR_LINE, "加载系统画线配置文件失败");
  check(LoadCfg(CString(ui_setting_mgr.GetTechLineFile().c_str()), m_techLine), E_GDI_ERROR_TECH_LINE,
        "加载指标画线配置文件失败");
  check(LoadCfg(CString(ui_setting_mgr.GetImageCfgFile().c_str()), m_image), E_GDI_ERROR_IMAGE,
        "加载系统图片配置文件失败");
  check(LoadCfg(CString(ui_setting_mgr.GetCursorCfgFile().c_str()), m_cursor), E_GDI_ERROR_CURSOR,
        "加载光标配置文件失败");
  return 1;
}

void CGDIMgr::Save() {
  // Placements are the only records written back.
  if (SaveCfg(CString(ui_setting_mgr.GetWindowRectCfgFile().c_str()), m_popup) != 0)
    SXL_LOG("sys", 3, "保存弹出窗口位置信息配置文件失败");
}

void CGDIMgr::Clear() {
  if (m_hMainIcon) DestroyIcon(m_hMainIcon);
  // Nulled because the destructor calls Clear again after an explicit Clear.
  m_hMainIcon = nullptr;
  ReleaseFrameCfg();
  ClearCfg(m_line);
  ClearCfg(m_font);
  ClearCfg(m_color);
  ClearCfg(m_image);
  ClearCfg(m_cursor);
  ClearCfg(m_techLine);
  ClearCfg(m_popup);
  ClearCfg(m_label);
  ClearCfg(m_layout);
}

}  // namespace ZYNS
