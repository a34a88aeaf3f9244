// The trading module's settings: section info of config.ini, section system of the user file,
// the push servers, the proxy, the offline flag, the log print mask and the write test. Values
// are written on the UI thread (start-up, login, options) and read by every thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Exception.h"
#include "Proxy.h"

class CSettingMgr : public ZYNS::CException {
 public:
  CSettingMgr();
  virtual ~CSettingMgr() = default;

  // Reads everything; false when the user declined the write-test warning.
  bool Init();
  void InitSysCfg();
  void LoadUserCfg();
  // Makes Setting\user\<user>\ the user folder (first login: a copy of config_user.ini).
  bool SetUserFolder(const std::string& user);
  bool CheckConfigWritable(const std::string& file);

  void SelRandomSvr();
  bool GetBroadcastSvr(ZYNS::ST_SERVER_INFO& out) const;
  void SelNextSvrInfo();
  void SaveCurSvr();
  bool ReadProxy();
  void SetLogUser(const std::string& name);
  void ClearServerDataCache();
  void Release() {}

  bool IsOffline() const { return m_bOffline; }
  void SetOffline(bool offline) { m_bOffline = offline; }
  // bit 0: the mask is 0; otherwise the bit is set.
  bool IsPrint(int bit) const { return bit == 0 ? m_nPrint == 0 : (m_nPrint & bit) != 0; }
  bool IsConfigWritable() const { return m_bWritable; }

  const std::string& GetTradeSvr() const { return m_strTradeSvr; }
  const std::string& GetTradeRoute() const { return m_strTradeRoute; }
  const std::string& GetCheckKey() const { return m_strCheckKey; }
  const std::string& GetCAFile() const { return m_strCAFile; }
  int GetTimeOut() const { return m_nTimeOut; }
  int GetQueryDelay() const { return m_nQueryDelay; }
  bool IsShowOffLine() const { return m_bShowOffLine; }
  bool IsDebugWindow() const { return m_bDebugWindow; }
  bool IsSetListcfg() const { return m_bSetListcfg; }
  bool IsLocalMatchHis() const { return m_bLocalMatchHis; }
  bool IsCheckTradePrice() const { return m_bCheckTradePrice; }
  int GetOrderFlowTimer() const { return m_nOrderFlowTimer; }
  int GetQueryOrderMatchDelay() const { return m_nQueryOrderMatchDelay; }
  int GetQueryOrderMatchCount() const { return m_nQueryOrderMatchCount; }
  int GetModifyOrderDelay() const { return m_nModifyOrderDelay; }
  int GetFundRefreshInterval() const { return 3; }
  int GetAfterOrderRefreshInterval() const { return 2; }
  int GetResolutionX() const { return m_nResX; }
  int GetResolutionY() const { return m_nResY; }
  bool IsStopPLDys() const { return m_bStopPLDys; }
  void SetStopPLDys(bool on) { m_bStopPLDys = on; }
  const ZYNS::ST_PROXY_INFO& GetProxy() const { return m_proxy; }
  void SetProxy(const ZYNS::ST_PROXY_INFO& proxy) { m_proxy = proxy; }
  const std::vector<ZYNS::ST_SERVER_INFO>& GetServers() const { return m_servers; }
  int GetCurSvrIndex() const { return m_nCurSvr; }

  // Section system of the user file: an integer key (flags are on when not 0) and a text key.
  int GetSystemInt(const std::string& key) const;
  bool IsSystemFlag(const std::string& key) const { return GetSystemInt(key) != 0; }
  void SetSystemInt(const std::string& key, int value) { m_system[key] = value; }
  std::string GetSystemText(const std::string& key) const;
  void SetSystemText(const std::string& key, const std::string& value) { m_systemText[key] = value; }

  std::string GetSysCfgFile() const { return m_strSysCfg; }
  std::string GetDefUserCfgFile() const { return m_strDefUserCfg; }
  std::string GetUserCfgFile() const { return m_strUserCfg; }
  std::string GetCertFile(const std::string& name) const;
  std::string GetSettingFile(const std::string& name) const;
  std::string GetIniFile(const std::string& name) const;
  std::string GetListCfgFile(const std::string& name) const;
  std::string GetServerDataFile() const;
  std::string GetReportPath() const;

 private:
  std::string m_strSysCfg;
  std::string m_strDefUserCfg;
  std::string m_strUserCfg;
  int m_nPrint = 11;
  bool m_bOffline = false;
  bool m_bShowOffLine = false, m_bDebugWindow = false, m_bSetListcfg = false, m_bLocalMatchHis = false;
  int m_nTimeOut = 5, m_nQueryDelay = 5;
  std::map<std::string, int> m_system;
  std::map<std::string, std::string> m_systemText;
  bool m_bStopPLDys = false;
  bool m_bWritable = false;
  std::string m_strTradeRoute, m_strTradeSvr, m_strCheckKey, m_strCAFile;
  std::vector<ZYNS::ST_SERVER_INFO> m_servers;
  int m_nCurSvr = -1;
  ZYNS::ST_PROXY_INFO m_proxy;
  int m_nResX = 96, m_nResY = 96;
  int m_nOrderFlowTimer = 5, m_nQueryOrderMatchDelay = 2, m_nQueryOrderMatchCount = 20;
  bool m_bCheckTradePrice = true;
  int m_nModifyOrderDelay = 5000;
};

extern CSettingMgr gSettingMgr;

namespace global_func {
// Splits "host:port,host:port": entries of another shape and hosts over 15 characters are
// skipped; the list is then shuffled. Returns 1.
int ParseServerList(const std::string& text, std::vector<ZYNS::ST_SERVER_INFO>& out);
}  // namespace global_func
