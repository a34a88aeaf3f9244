// The customer's fee rates and large-side margin groups (204101) and the cost of one order:
// fee, margin (or goods payment) and extra charge, each split into a b and an m part.
#pragma once
#include <string>
#include <vector>

#include "InsInfo.h"
#include "LockSection.h"
#include "TradeType.h"

class CResultTable;

struct FareInfo {
  InsInfo insInfo;
  std::string strFareType;  // fee code, e.g. "103"; empty: not found
  int nMode = 3;            // 0 turnover, 1 amount x unit, 2 amount, 3 none
  double dValue = 0.0;
};

struct FareTemplateInfo {
  InsInfo insInfo;
  std::string strGroupId;
};

struct CostPair {
  double b = 0.0;
  double m = 0.0;
};

// The three cost parts of one lot (fee, margin, extra), two amounts each.
struct LotCost {
  CostPair parts[3];
  double GetTotal() const;
};

class CFareTemplateMgr {
 public:
  enum { LIST_B = 0, LIST_M = 1 };
  std::string GetLargeSideGroup(const OrderCommon& order) const;
  // A copy of the first record of the list with the order's code and the fee code, or empty.
  FareInfo FindFare(const OrderCommon& order, const std::string& fareType, int list) const;
  // Empties both fee lists.
  void Clear();
  // Rebuilds the three lists from the 204101 tables.
  void Rebuild(const CResultTable& fares, const CResultTable& groups);

 protected:
  mutable ZYNS::CLockSection m_lock;
  std::vector<FareInfo> m_bList, m_mList;
  std::vector<FareTemplateInfo> m_groups;
};

class CFareMgr : public CFareTemplateMgr {
 public:
  virtual ~CFareMgr() = default;
  // Sends 204101 and rebuilds the lists on success; a failure leaves them.
  bool Load();
  static double CalcFee(double turnover, double unit, int amount, const FareInfo& fare);
  static void CalcFeePair(CostPair& out, double unit, double turnover, int amount, const FareInfo& b, const FareInfo& m);
  // costs[0] fee, [1] margin or goods payment, [2] extra; false for an order without direction.
  bool CalcOrderCost(CostPair costs[3], const OrderCommon& order) const;

 private:
  void PairFrom(CostPair& out, const OrderCommon& order, const char* code, double unit, double turnover) const;
};

class CSGEFareMgr : public CFareMgr {};

extern CSGEFareMgr gFareMgr;
