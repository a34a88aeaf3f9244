// Delivery varieties (100401) and substitute varieties (100501). The substitute lookup holds its
// own lock while it asks the variety manager (lock order: substitutes, then varieties).
#pragma once
#include <string>
#include <vector>

#include "AlmHtmBase.h"
#include "TradeType.h"

struct VarietyInfo {
  std::string strId;
  std::string strName;  // the account cache's storage key
  std::string strAbbr;
  std::string strType;
  double dMinPickup = 0.0;
  double dPickupBase = 0.0;
  std::string strWeightUnit;
  std::string strDestroyFlag;
};

class CVarietyMgr : public CAlmHtmBase {
 public:
  CVarietyMgr() : CAlmHtmBase("variety", "variety_type", 1024) {}
  bool LoadFromServer() override;
  void ParseNode(const CResultNode& node) override;
  void ParseTable(const CResultTable& table) override;

  // The first record whose id (byId) or name equals the key, or null.
  const VarietyInfo* FindVariety(const std::string& key, bool byId) const;
  std::string GetVarietyName(const std::string& id) const;
  std::string GetVarietyAbbr(const std::string& id) const;
  std::string GetVarietyId(const std::string& name) const;
  const std::vector<VarietyInfo>& GetList() const { return m_list; }
  void Clear();

 private:
  std::vector<VarietyInfo> m_list;
};

class CSubVarietyMgr : public CAlmHtmBase {
 public:
  CSubVarietyMgr() : CAlmHtmBase("variety_substitue", "variety_substitue_type", 1024) {}
  bool LoadFromServer() override;
  // The positional form loads nothing and still counts as loaded.
  void ParseNode(const CResultNode& node) override {}
  void ParseTable(const CResultTable& table) override;

  // The variety name of the first row of the order's instrument with that seq_no; "" when none.
  std::string FindSubstitute(const OrderCommon& order, const std::string& seqNo) const;
  // The substitute of sequence "1", else "2", that has usable storage; empty when neither has.
  std::string GetSubstitute(const OrderCommon& order) const;
  CResultTable GetTable() const;
  void Clear();

 private:
  CResultTable m_table;
};

extern CVarietyMgr gVarietyMgr;
extern CSubVarietyMgr gSubVarietyMgr;
