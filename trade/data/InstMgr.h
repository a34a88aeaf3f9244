// The instrument table (transaction 100201): code to record, markets 0 and 1 only, exchange
// types 0 and 1. Pointers handed out stay valid until the table is next cleared (UI thread).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "AlmHtmBase.h"
#include "InsInfo.h"

// 0 spot, 1 deferred, 2 forward, 3 and 5 others, 6 none (as a filter: all markets).
enum EMarketType { MARKET_SPOT = 0, MARKET_DEFER = 1, MARKET_FORWARD = 2, MARKET_NONE = 6 };

struct ProdCodeInfo {
  InsInfo insInfo;
  int nVarietyType = 0;
  int nMarket = MARKET_NONE;
  std::string strName;
  double dMeasureUnit = 0.0;
  double dUnit = 0.0;  // the measure unit / 1,000 for variety type 2
  std::string strExchUnit;
  double dTick = 0.0;
  double dUpperLimit = 0.0;
  double dLowerLimit = 0.0;
  int nActive = 1;
  std::string strVarietyId;
};

class CInstMgr : public CAlmHtmBase {
 public:
  CInstMgr() : CAlmHtmBase("prod_code", "prod_code_type", 20000) {}
  bool LoadFromServer() override;
  void ParseNode(const CResultNode& node) override;
  void ParseTable(const CResultTable& table) override;

  const ProdCodeInfo* FindInst(const InsInfo& ins) const;
  bool GetTick(double& out, const InsInfo& ins) const;
  int GetInstType(const InsInfo& ins) const;
  bool GetMeasureUnit(double& out, const InsInfo& ins, bool derived) const;
  int ToHands(int quantity, const InsInfo& ins) const;
  int ToQuantity(int hands, const InsInfo& ins) const;
  std::string GetInstName(const InsInfo& ins) const;
  void GetInstList(std::vector<InsInfo>& out, int exchType, int market) const;
  void GetMatchInst(std::vector<InsInfo>& out, int exchType, int market, const std::string& text) const;
  const std::map<std::string, ProdCodeInfo>& GetTable() const { return m_table; }
  void Clear();
  // Inserts under the code when the exchange type is 1; a code's first record stays.
  void AddInst(const ProdCodeInfo& info);

 private:
  const ProdCodeInfo* Find(const InsInfo& ins) const;
  static void Derive(ProdCodeInfo& info);

  std::map<std::string, ProdCodeInfo> m_table;
};

extern CInstMgr gInstMgr;
