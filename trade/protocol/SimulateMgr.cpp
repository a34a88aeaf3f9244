#include "SimulateMgr.h"

#include "ConfigMgr.h"
#include "HttpComm.h"
#include "TradeConst.h"
#include "UISettingMgr.h"

CSimulateMgr gSimulateMgr;

std::string CSimulateMgr::SecondSection(const CReqJsonPacket& req) {
  const std::string& code = req.m_strExchCode;
  if (code == "600100" || code == "600200") return req.GetBodyString("query_id");
  if (code == "903001") return code + "_" + req.GetBodyString("para_id");
  return code + "_" + req.GetBodyString("oper_flag");
}

std::string CSimulateMgr::GetRspBody(const std::string& section) const {
  std::string file = ZYNS::ui_setting_mgr.GetSettingPath() + trade_const::kSimulateFolder.GetString() + "\\" +
                     trade_const::kSimulateData.GetString();
  ZYNS::CConfigMgr cfg;
  cfg.Load(file, section);
  return cfg.GetProperty("rsp_body", "");
}

int CSimulateMgr::GetSimRsp(const CReqJsonPacket& req, std::string& answer) const {
  std::string body = GetRspBody(req.m_strExchCode);
  if (body.empty()) body = GetRspBody(SecondSection(req));
  if (body.empty()) return -1;
  answer = body;
  return 0;
}
