#include "QuoteCfgMgr.h"

#include <UISettingMgr.h>

int CQuoteCfgMgr::Init() {
  std::string dir = ZYNS::ui_setting_mgr.GetQuoteCfgPath();
  ZYNS::LoadCfg(CString((dir + "stock_exten.xml").c_str()), m_exten);
  ZYNS::LoadCfg(CString((dir + "old_trade_time.xml").c_str()), m_oldTimes);
  return 1;
}

void CQuoteCfgMgr::Release() {
  ZYNS::ClearCfg(m_exten);
  ZYNS::ClearCfg(m_oldTimes);
}

CQuoteCfgMgr* GetQuoteCfgMgr() {
  static CQuoteCfgMgr mgr;
  return &mgr;
}
