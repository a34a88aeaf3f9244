// The quote configuration manager: the record lists of the quote-configuration folder.
// Holds so far the lists the market store reads: contract-code extensions (stock_exten.xml)
// and old trading times (old_trade_time.xml).
#pragma once
#include <XmlCfgBase.h>

#include <string>

#include "QuoteCfgBase.h"

class ZYQUOTE_API CQuoteCfgMgr {
 public:
  typedef ZYNS::CMapArray<int, quote_stock_exten_cfg_info*, int, quote_stock_exten_cfg_info> ExtenList;
  typedef ZYNS::CMapArray<int, old_market_trade_time_cfg_info*, int, old_market_trade_time_cfg_info> OldTimeList;

  CQuoteCfgMgr() = default;
  ~CQuoteCfgMgr() { Release(); }

  // Loads the lists from the quote-configuration folder; a missing file leaves its list
  // empty (logged). 1.
  int Init();
  void Release();

  quote_stock_exten_cfg_info* GetStockExtenCfg(WORD market) { return m_exten.Find(market); }
  ExtenList& GetStockExtenList() { return m_exten; }
  old_market_trade_time_cfg_info* GetOldTradeTimeCfg(WORD market) { return m_oldTimes.Find(market); }

 private:
  CQuoteCfgMgr(const CQuoteCfgMgr&) = delete;
  CQuoteCfgMgr& operator=(const CQuoteCfgMgr&) = delete;

  ExtenList m_exten;
  OldTimeList m_oldTimes;
};

ZYQUOTE_API CQuoteCfgMgr* GetQuoteCfgMgr();
