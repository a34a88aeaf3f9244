// The customer account cache: positions, storage, funds, risk and margin groups as the trading
// server last answered them, with the floating P/L of every position kept current with the
// quotations. Every record lives under its own mutex and is handed out as a copy. Lock order:
// the fund mutex may be held while a position mutex is taken, never the other way round.
#pragma once
#include <map>
#include <mutex>
#include <string>

#include "AccountTrans.h"
#include "InsInfo.h"
#include "QtCommon.h"
#include "TradeType.h"

struct PosiSide {
  InsInfo insInfo;
  bool bLong = false;  // the long side; a position record sets both sides' flags
  int amount = 0;
  int oldAmount = 0;
  int todayOpen = 0;
  int canUse = 0;
  double posiAvgPrice = 0;
  double openAvgPrice = 0;
  double floatSurplus = 0;
  double margin = 0;
  // The open average for a bank e-account customer, else the position average.
  double GetCostPrice() const;
};

struct PosiInfo {
  PosiInfo() : PosiInfo(InsInfo()) {}
  // The key copied, then Reset.
  explicit PosiInfo(const InsInfo& key) : insInfo(key) { Reset(); }
  // unit -1 and lastPrice 0; both sides take the key, the long side flagged long, the short
  // side short; amounts and prices untouched.
  void Reset();

  InsInfo insInfo;
  PosiSide longSide;
  PosiSide shortSide;
  double unit = -1;
  double lastPrice = 0;
};

struct StorageInfo {
  InsInfo insInfo;
  int s_curr_amt = 0, s_can_use_amt = 0, s_entr_sell_amt = 0, s_offset_froz = 0;
  int s_other_amt[4] = {};
};

struct FundInfo {
  double curr_bal = 0, curr_can_use = 0, exch_froz_bal = 0, curr_can_get = 0, float_surplus = 0;
  double reserved1 = 0, reserved2 = 0;
  double posi_margin = 0;
  double reserved3 = 0, reserved4 = 0, reserved5 = 0, reserved6 = 0;
  double extra_can_use = 0;

  // Usable balance: the usable value, a negative floating P/L and the extra value.
  double GetCanUseBal() const { return curr_can_use + (float_surplus < 0 ? float_surplus : 0) + extra_can_use; }
  double GetCanGetBal() const { return curr_can_get; }
  double GetFloatSurplus() const { return float_surplus; }
  double GetCurrBal() const { return curr_bal; }
};

struct RiskInfo {
  std::string AcctNos;
  double risk_degree = 0;
  double risk_degree2 = -999.0;
  std::string risk_grade;
  double debt_call = 0, risk_curr_can_use = 0, risk_deg_yda = 0, debt_call_yda = 0, risk_days = 0;
};

struct MarginPair {
  double sum_b_margin = 0, sum_m_margin = 0;
  double Sum() const { return sum_b_margin + sum_m_margin; }
};

struct MarginGroup {
  std::string ls_group_id;
  MarginPair longPair, shortPair;
};

using PosiMap = std::map<InsInfo, PosiInfo>;
using StorageMap = std::map<InsInfo, StorageInfo>;

class CCustomInfoBase {
 public:
  explicit CCustomInfoBase(int exchType) : m_nExchType(exchType) {}
  virtual ~CCustomInfoBase() = default;
  virtual void Clear();

  void OnRiskAnswer(const Rsp309901& rsp);
  void OnQuotation(QtCommon qt);

  FundInfo GetFund() const;
  double GetUsableFund() const { return GetFund().GetCanUseBal(); }
  RiskInfo GetRisk() const;
  PosiMap GetDeferPosiMap() const;
  PosiMap GetForwardPosiMap() const;
  StorageMap GetStorageMap() const;
  bool GetPosi(PosiInfo& posi) const;
  bool GetDeferPosi(PosiInfo& posi) const;
  bool GetForwardPosi(PosiInfo& posi) const;
  bool GetCanUsePosi(int& out, const InsInfo& ins, bool bLong) const;
  int GetCanUseOfSide(const OrderCommon& order, bool bLong) const;
  bool GetStorageCanUse(int& out, const InsInfo& variety) const;
  double GetStorageUsable(const InsInfo& variety) const;
  double GetStorageOffsetFrozen(const InsInfo& variety) const;
  bool GetMarginGroup(const std::string& id, MarginGroup& out) const;
  int GetExchType() const { return m_nExchType; }

  // The most lots the order can have: by funds, usable positions or storage per its market.
  int GetMaxOrderAmount(OrderCommon order) const;
  // Writes r only on the paths that decide it (no fee manager or no cost: 0).
  void MaxAmountByFund(int& r, OrderCommon& order, double usable) const;
  int MaxAmountByStorage(const OrderCommon& order, double unit) const;

  static double CalcFloatSurplus(double price, double cost, int amount, double unit, bool bLong);
  static void UpdateSurplus(PosiInfo& posi, double price);

 protected:
  void ParseFund(const FundBlock& fund);
  void ParseRisk(const Rsp309901& rsp);
  void ParseMarginGroups(const CResultTable& table);
  void ParseDeferPosi(const CResultTable& table);
  void ParseStorage(const CResultTable& table);
  double CalcTotalSurplus() const;
  void UpdateTotalSurplus();
  void Post(unsigned msg, long wp) const;

  const int m_nExchType;

 private:
  static bool FindIn(const PosiMap& map, std::mutex& mutex, PosiInfo& posi);

  PosiMap m_deferPosi, m_forwardPosi;
  StorageMap m_storage;
  FundInfo m_fund;
  RiskInfo m_risk;
  std::map<std::string, MarginGroup> m_marginGroups;
  mutable std::mutex m_deferMutex, m_forwardMutex, m_storageMutex, m_fundMutex, m_riskMutex, m_marginMutex;
};

class CCustomInfo : public CCustomInfoBase {
 public:
  explicit CCustomInfo(int exchType) : CCustomInfoBase(exchType) {}
  void Clear() override;

  int GetMaxAmount(const OrderCommon& order) const { return GetMaxOrderAmount(order); }

  void OnFundAnswer(const Rsp102001& rsp);
  void OnPosiAnswer(const Rsp102000& rsp);
  void OnStorageAnswer(const Rsp102002& rsp);
  Rsp102001 GetLastFundAnswer() const;
  Rsp102000 GetLastPosiAnswer() const;
  Rsp102002 GetLastStorageAnswer() const;

 private:
  Rsp102001 m_lastFund;
  Rsp102000 m_lastPosi;
  Rsp102002 m_lastStorage;
  mutable std::mutex m_answerMutex;
};

class CSGECustomInfo : public CCustomInfo {
 public:
  CSGECustomInfo() : CCustomInfo(1) {}
};

extern CSGECustomInfo gCustomInfo;
