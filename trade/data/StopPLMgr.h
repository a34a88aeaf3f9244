// Stop-profit/stop-loss after an opening match: the general setting, the per-instrument
// distances in ticks and the matches already handled, kept in section PreOrder of the user file.
// A deferred opening match of this client becomes a take-profit and a stop-loss pre-order.
#pragma once
#include <pthread.h>

#include <map>
#include <string>
#include <vector>

#include "InsInfo.h"

struct MatchInfo;

struct StopPLInstSetting {
  int nStopLossAjust = 0;    // fixed stop-loss distance; 0 or less: none
  int nStopProfitAjust = 0;  // take-profit distance; 0 or less: none
  int nDysAjust = 0;         // trailing stop-loss distance; 0 or less: none
};

class CStopPLMgr {
 public:
  CStopPLMgr();
  virtual ~CStopPLMgr();
  CStopPLMgr(const CStopPLMgr&) = delete;
  CStopPLMgr& operator=(const CStopPLMgr&) = delete;

  // StopPLSetting (fewer than four parts: nothing changes) and then InstSetting.
  void LoadSettings();
  void WriteStopPLSetting(int basis, int priceFlag, int ticks, int serverMode);
  void WriteStopPLSettingLOG(int basis, int priceFlag, int ticks);
  void WriteInstSetting(const std::map<InsInfo, StopPLInstSetting>& settings);
  std::map<InsInfo, StopPLInstSetting> GetInstSettings() const;
  bool FindInstSetting(const InsInfo& ins, StopPLInstSetting& out) const;
  int GetBasis() const { return m_nBasis; }
  int GetOrderPriceFlag() const { return m_nPriceFlag; }
  int GetTicks() const { return m_nTicks; }
  bool IsServerMode() const { return m_nServerMode == 1; }

  // A new deferred opening match of an order placed in this run (UI thread).
  void HandleOpenPosiMatch(const MatchInfo& match);
  void ClearHandled();
  void Clear();

 private:
  void WriteHandled();

  mutable pthread_mutex_t m_mutex;  // the map
  std::map<InsInfo, StopPLInstSetting> m_settings;
  int m_nBasis = 0, m_nPriceFlag = 0, m_nTicks = 0, m_nServerMode = 0;
  std::vector<std::string> m_handled;
};

extern CStopPLMgr gStopPLMgr;
