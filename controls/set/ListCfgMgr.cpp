/*
 * Ties the two record maps to their XML files: both paths are built from the folder the UI
 * settings give, and the field file is handled before the list file.
 */
#include "ListCfgMgr.h"

#include "scribex.h"

#include <string>

#include "UISettingMgr.h"

namespace ZYNS {

namespace {
const char kFieldFile[] = "other_list_field.xml";
const char kListFile[] = "other_list.xml";

// The format must hold exactly one %s, which receives the path.
void LogPath(const char* fmt, const std::string& path) {
  if (sxl_enabled("sys", 3)) sxl_write("sys", 3, fmt, path.c_str());
}
}  // namespace

CListCfgMgr::~CListCfgMgr() { Clear(); }

int CListCfgMgr::Init() {
  const std::string folder = ui_setting_mgr.GetQuoteCfgPath();
  std::string path = folder + kFieldFile;
  // Any result other than 0 counts as failure, and the list file is then not tried.
  if (LoadCfg(CString(path.c_str()), m_fields) != 0) {
    LogPath("加载列表字段配置文件失败,%s", path);
    return 0;
  }
  path = folder + kListFile;
  if (LoadCfg(CString(path.c_str()), m_lists) != 0) {
    LogPath("加载列表配置文件失败,%s", path);
    return 0;
  }
  return 1;
}

void CListCfgMgr::Save() {
  const std::string folder = ui_setting_mgr.GetQuoteCfgPath();
  std::string path = folder + kFieldFile;
  if (SaveCfg(CString(path.c_str()), m_fields) != 0) LogPath("保存列表字段配置文件失败,%s", path);
  path = folder + kListFile;
  if (SaveCfg(CString(path.c_str()), m_lists) != 0) LogPath("保存列表配置文件失败,%s", path);
}

void CListCfgMgr::Clear() {
  ClearCfg(m_fields);
  ClearCfg(m_lists);
}

}  // namespace ZYNS
